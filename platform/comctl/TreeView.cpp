#include "CommCtrlInternal.h"

void RegisterTreeViewClass() {}
