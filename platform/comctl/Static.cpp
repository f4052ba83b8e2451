#include "CommCtrlInternal.h"

void RegisterStaticClass() {}
