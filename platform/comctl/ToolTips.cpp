#include "CommCtrlInternal.h"

void RegisterToolTipsClass() {}
