#include "CommCtrlInternal.h"

void RegisterRichEditClass() {}
