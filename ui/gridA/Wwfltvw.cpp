// The filter dialog's summary view.
#include "Wwfltvw.h"

#include "Wwintl.h"
#include "Wwstr.h"

// The constructor uses the grid straight after InitForm without creating it. As in the VCL,
// publishing the field under its name lets the form loader fill in the pointer, so the name here
// must match the component on the form.
QUILLA_PUBLISHED(TwwFilterDialogView, Field("StringGrid1", &Self::StringGrid1))

TwwFilterDialogView::TwwFilterDialogView(TComponent* AOwner) : TForm(AOwner) {
  InitForm();
  auto ScaleFrom96Value = [this](int v) { return v * PixelsPerInch / 96; };
  // The 8 is taken off after scaling: at 96 pixels per inch the client is 481 wide, at 120 it is
  // 611 - 8 = 603, with a grid of 464 and 580.
  SetClientWidth(ScaleFrom96Value(489) - 8);
  StringGrid1->SetWidth(ScaleFrom96Value(464));
  const int widths[] = {120, 140, 197};
  // The columns add up to 457 of the grid's 464 units, which leaves a little room for lines and
  // border.
  for (int i = 0; i < 3; ++i) StringGrid1->SetColWidths(i, ScaleFrom96Value(widths[i]));
  StringGrid1->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing});
  StringGrid1->OnDrawCell = TDrawCellEvent(this, &TwwFilterDialogView::StringGrid1DrawCell);
  StringGrid1->OnEnter = TNotifyEvent(this, &TwwFilterDialogView::StringGrid1Enter);
  // The button comes back sized but hidden, so its place can be worked out from its own width and
  // height before it is shown.
  OKBtn = CreateDialogButton(this, bkOK);
  OKBtn->SetTabOrder(0);
  OKBtn->SetTop(StringGrid1->Top() + StringGrid1->Height() + ScaleFrom96Value(9));
  OKBtn->SetLeft((ClientWidth() - OKBtn->Width()) / 2);
  OKBtn->SetVisible(true);
  SetClientHeight(OKBtn->Top() + OKBtn->Height() + 8);
  if (GlobalIntl) {
    TwwFilterDialogIntl* t = GlobalIntl->FilterDialog();
    StringGrid1->SetCells(0, 0, t->SummaryFieldLabel);
    StringGrid1->SetCells(1, 0, t->SummarySearchLabel);
    StringGrid1->SetCells(2, 0, t->SummaryValueLabel);
    // An empty SummaryCaption leaves the caption the form already has.
    if (!t->SummaryCaption.empty()) SetCaption(t->SummaryCaption);
    Font()->SetStyle(GlobalIntl->DialogFontStyle);
  }
}

// The title row returns early and gets no drawing here. State is ignored, so a selected cell looks
// like the others.
void TwwFilterDialogView::StringGrid1DrawCell(TObject* /*Sender*/, int ACol, int ARow, const TRect& Rect,
                                              TGridDrawState /*State*/) {
  if (ARow < StringGrid1->FixedRows()) return;
  TCanvas* c = StringGrid1->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWhite);
  c->FillRect(Rect);
  c->Font()->SetColor(clBlack);
  c->TextRect(Rect, Rect.left + 2, Rect.top + 2, StringGrid1->Cells(ACol, ARow));
}

void TwwFilterDialogView::StringGrid1Enter(TObject* /*Sender*/) {
  // The flag belongs to the view, so later entries into the same grid change nothing.
  if (FEditorShown) return;
  FEditorShown = true;
  StringGrid1->SetEditorMode(true);
  // The editor is asked for only after editor mode is on, and a null result is allowed for.
  if (TInplaceEdit* editor = StringGrid1->InplaceEditor()) editor->SetReadOnly(true);
}

// A range from 10 to 20 gives ">=10, <=20", with only the upper bound "<=20", and with neither an
// empty value.
void SummaryRow(const TwwFieldInfo& C, TwwFieldOperators* Operators, String& Field, String& Search, String& Value) {
  TwwFilterDialogIntl* t = GlobalIntl->FilterDialog();
  Field = C.DisplayName.empty() ? C.FieldName : C.DisplayName;
  if (C.MatchType == mtRange) {
    // The labels are written for dialog controls and carry an accelerator mark, which would show
    // up as a stray '&' in a grid cell.
    Search = RemoveChar(t->ByRangeLabel, '&');
    Value.clear();
    if (!C.MinValue.empty()) Value = ">=" + C.MinValue;
    if (!C.MinValue.empty() && !C.MaxValue.empty()) Value += ", ";
    if (!C.MaxValue.empty()) Value += "<=" + C.MaxValue;
    return;
  }
  // A match type other than exact or anywhere takes the label for a match at the start.
  const String& label = C.MatchType == mtExact ? t->MatchExactLabel
                        : C.MatchType == mtAnywhere ? t->MatchAnyLabel
                                                    : t->MatchStartLabel;
  Search = RemoveChar(label, '&');
  // A negated single value reads "NOT Smith". A value that holds an operator is put in brackets,
  // so that NOT is seen to cover the whole expression and not just its first part.
  if (!C.NonMatching)
    Value = C.FilterValue;
  else if (FindValueOperator(C.FilterValue, Operators) != voSingle)
    Value = t->ViewSummaryNotText + " (" + C.FilterValue + ")";
  else
    Value = t->ViewSummaryNotText + " " + C.FilterValue;
}

void ShowFilterSummary(TwwFilterDialog* Component, const std::vector<TwwFieldInfo>& Criteria) {
  std::unique_ptr<TwwFilterDialogView> view(new TwwFilterDialogView(Application));
  // The extra row is for the titles, so criterion 0 lands in row 1 and an empty list shows the
  // titles alone.
  view->StringGrid1->SetRowCount(static_cast<int>(Criteria.size()) + 1);
  for (size_t i = 0; i < Criteria.size(); ++i) {
    String f, s, v;
    SummaryRow(Criteria[i], Component->FieldOperators(), f, s, v);
    int row = static_cast<int>(i) + 1;
    view->StringGrid1->SetCells(0, row, f);
    view->StringGrid1->SetCells(1, row, s);
    view->StringGrid1->SetCells(2, row, v);
  }
  // RunModal gets a plain pointer; the view stays owned here and is destroyed when the function
  // returns.
  Component->RunModal(view.get());
}
