#include "CommCtrlInternal.h"

void RegisterHeaderClass() {}
