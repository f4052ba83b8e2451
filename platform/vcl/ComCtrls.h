// The wrappers of the platform's common controls, as one unit for the code
// that uses them: tree view, list view, status bar, progress and track bars,
// up-down, tab and page controls, rich edit, month calendar and date picker.
#pragma once

#if __has_include("vcl/ComCtrlsTree.h")
#include "vcl/ComCtrlsTree.h"
#endif
#if __has_include("vcl/ComCtrlsList.h")
#include "vcl/ComCtrlsList.h"
#endif
#if __has_include("vcl/ComCtrlsBars.h")
#include "vcl/ComCtrlsBars.h"
#endif
#if __has_include("vcl/ComCtrlsTabs.h")
#include "vcl/ComCtrlsTabs.h"
#endif
#if __has_include("vcl/ComCtrlsRich.h")
#include "vcl/ComCtrlsRich.h"
#endif
#if __has_include("vcl/ComCtrlsDate.h")
#include "vcl/ComCtrlsDate.h"
#endif
