#include "CommCtrlInternal.h"

void RegisterStatusBarClass() {}
