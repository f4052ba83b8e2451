#include "CommCtrlInternal.h"

void RegisterEditClass() {}
