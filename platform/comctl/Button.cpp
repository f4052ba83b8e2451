#include "CommCtrlInternal.h"

void RegisterButtonClass() {}
