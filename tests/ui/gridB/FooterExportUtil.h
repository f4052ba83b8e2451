// The footer rows an export of a grid computes (the rows of the exported
// records summed, counted and averaged, as the rich-text export writes
// them), one line per footer row, cells separated by tabs.
#pragma once

#include "gridB/DBGridEhImpExp.h"

class TFooterRowsExport : public TDBGridEhExport {
 public:
  String Rows;

 protected:
  void EmitFooterCell(int DataCol, int /*Row*/, const String& Text) override {
    if (DataCol > 0) Rows += "\t";
    else if (!Rows.empty()) Rows += "\r\n";
    Rows += Text;
  }
};

// The footer rows of an export of the grid (the selection, or everything
// with IsExportAll).
inline String ExportedFooterRows(TCustomDBGridEh* Grid, bool IsExportAll) {
  TFooterRowsExport e;
  e.DBGrid = Grid;
  TMemoryStream none;
  e.ExportStream(&none, IsExportAll);
  return e.Rows;
}
