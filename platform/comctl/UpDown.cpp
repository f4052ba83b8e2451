#include "CommCtrlInternal.h"

void RegisterUpDownClass() {}
