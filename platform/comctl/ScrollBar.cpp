#include "CommCtrlInternal.h"

void RegisterScrollBarClass() {}
