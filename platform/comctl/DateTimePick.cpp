#include "CommCtrlInternal.h"

void RegisterDateTimePickClass() {}
