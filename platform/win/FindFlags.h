// Search flags shared by the find dialog and the rich edit's search.
#pragma once

#include "rtl/WinTypes.h"

constexpr DWORD FR_DOWN = 0x1;
constexpr DWORD FR_WHOLEWORD = 0x2;
constexpr DWORD FR_MATCHCASE = 0x4;
