#include "CommCtrlInternal.h"

void RegisterTabControlClass() {}
