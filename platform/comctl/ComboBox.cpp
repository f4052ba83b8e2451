#include "CommCtrlInternal.h"

void RegisterComboBoxClass() {}
