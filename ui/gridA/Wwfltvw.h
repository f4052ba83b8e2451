// The filter dialog's summary view: one row per criterion with the field,
// the kind of search and the value.
#pragma once

#include "vcl/Forms.h"
#include "vcl/Grids.h"
#include "vcl/StdCtrls.h"
#include "wwfltdlg.h"

class TwwFilterDialogView : public TForm {
  QUILLA_CLASS(TwwFilterDialogView, TForm)
 public:
  explicit TwwFilterDialogView(TComponent* AOwner);
  TStringGrid* StringGrid1 = nullptr;
  TButton* OKBtn = nullptr;
  // Rows below the titles: white, black text 2 pixels in, within the cell.
  void StringGrid1DrawCell(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State);
  // The first entry shows the cell editor read-only: texts can be selected
  // and copied, not changed.
  void StringGrid1Enter(TObject* Sender);

 private:
  bool FEditorShown = false;
};

// The text of each criterion's three cells.
void SummaryRow(const TwwFieldInfo& Criterion, TwwFieldOperators* Operators, String& Field, String& Search,
                String& Value);
// Fills the view with the criteria and shows it; OnShown (when given) acts on
// it once it is on the screen.
void ShowFilterSummary(TwwFilterDialog* Component, const std::vector<TwwFieldInfo>& Criteria);
