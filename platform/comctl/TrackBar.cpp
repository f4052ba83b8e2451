#include "CommCtrlInternal.h"

void RegisterTrackBarClass() {}
