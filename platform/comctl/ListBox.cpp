#include "CommCtrlInternal.h"

void RegisterListBoxClass() {}
