#include "CommCtrlInternal.h"

void RegisterMonthCalClass() {}
