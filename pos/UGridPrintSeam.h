// Where the windows that print a grid hand it to the grid print preview:
// the grid, the title centred in the page header and the line at the left
// of the page footer, previewed in a modal window owned by Owner.
//
// A handler installed with SetGridPrintPreviewProc takes the place of the
// window (tests look at what would be previewed).
#pragma once

#include <functional>

#include "classes/Classes.h"
#include "gridB/DBGridEh.h"

using TGridPrintPreviewProc =
    std::function<void(TComponent* Owner, TDBGridEh* Grid, const String& Title, const String& FooterLine)>;

void ShowGridPrintPreview(TComponent* Owner, TDBGridEh* Grid, const String& Title, const String& FooterLine);

// Replaces what ShowGridPrintPreview does (an empty one restores it);
// answers the one it replaced.
TGridPrintPreviewProc SetGridPrintPreviewProc(TGridPrintPreviewProc Proc);
