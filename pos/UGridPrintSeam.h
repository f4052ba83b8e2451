// Where the windows that print a grid hand it to the grid print preview:
// the grid, the title centred in the page header and the line at the left
// of the page footer, previewed in a modal window owned by Owner.
//
// SEAM: the grid print preview window is joined in UGridPrintSeam.cpp; until
// then printing a grid goes to the handler installed here, when there is one.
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
