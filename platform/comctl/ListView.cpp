#include "CommCtrlInternal.h"

void RegisterListViewClass() {}
