#include "CommCtrlInternal.h"

void RegisterProgressClass() {}
