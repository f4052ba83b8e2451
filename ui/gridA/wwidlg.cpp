// The search dialog window and the search dialog component.
#include "wwidlg.h"

#include <algorithm>

#include "Wwcommon.h"
#include "Wwintl.h"
#include "classes/ComponentRefProperty.h"
#include "classes/TypInfo.h"
#include "vcl/Dialogs.h"
#include "wwdblook.h"

namespace {
void Warn(const String& Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}, 0); }
// Serves both as the component's starting GridOptions and as the replacement for an empty set in
// ExecuteSearchDialog, so a caller cannot get a grid without options by passing none.
TwwDBGridOptions InitialGridOptions() {
  using namespace wwgrid;
  return TwwDBGridOptions{dgTitles,   dgIndicator, dgColumnResize,        dgColLines,      dgRowLines,
                          dgTabs,     dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgPerfectRowFit};
}

// Shrinks a grid's height so that its client area holds whole rows: the
// titles and as many data rows as fit, the horizontal scroll bar (outside
// the client area) kept.
void TrimHeightToRows(TwwCustomDBGrid* Grid) {
  // The client height below is only meaningful once the window exists.
  if (!Grid->HandleAllocated()) Grid->HandleNeeded();
  int line = Grid->GridLineWidth();
  int titles = Grid->Options().Contains(wwgrid::dgTitles) ? 1 : 0;
  int titleHeight = 0;
  for (int r = 0; r < titles && r < Grid->RowCount(); ++r) titleHeight += Grid->RowHeights(r) + line;
  // The first data row stands for all of them; without a data row the default height is used. The
  // grid line belongs to each row.
  int rowHeight = (Grid->RowCount() > titles ? Grid->RowHeights(titles) : Grid->DefaultRowHeight()) + line;
  if (rowHeight <= 0) return;
  int client = Grid->ClientHeight();
  // With a client height of 200, titles of 18 and rows of 18, this gives (200 - 18) / 18 = 10 rows
  // and a wanted height of 198, so the grid shrinks by 2. When not even one row fits, wanted
  // exceeds the client height and the grid keeps its size.
  int rows = std::max(1, (client - titleHeight) / rowHeight);
  int wanted = titleHeight + rows * rowHeight;
  if (wanted < client) Grid->SetHeight(Grid->Height() - (client - wanted));
}
}  // namespace

// ---------------------------------------------------------------------------
// The order combo of the dialog

QUILLA_PUBLISHED(TwwTempKeyCombo)

void TwwTempKeyCombo::Change() {
  // The base class updates its own state first, so the dialog's handler reads the new choice.
  // Dialog is null once the form's destructor has run.
  TwwKeyCombo::Change();
  if (Dialog) Dialog->wwKeyCombo1Change(this);
}

void TwwTempKeyCombo::KeyDown(WORD& Key, TShiftState Shift) {
  // Plain Down opens the list; a negative GetKeyState means Alt is held, and that combination is
  // left to the base class. Clearing Key stops the same press from also moving the selection.
  if (Key == VK_DOWN && GetKeyState(VK_MENU) >= 0 && !ListIsOpen()) {
    if (CanFocus()) SetFocus();
    OpenList();
    Key = 0;
    return;
  }
  TwwKeyCombo::KeyDown(Key, Shift);
}

// ---------------------------------------------------------------------------
// The window

QUILLA_PUBLISHED(TwwLookupDlg,
  Field("SearchCharacterLabel", &Self::SearchCharacterLabel),
  Field("SortByLabel", &Self::SortByLabel),
  Field("wwDBGrid1", &Self::wwDBGrid1),
  Field("wwIncrementalSearch1", &Self::wwIncrementalSearch1),
  Field("StatusHeader", &Self::StatusHeader),
  Field("UserButtonPanel", &Self::UserButtonPanel),
  Field("UserButton1", &Self::UserButton1),
  Field("UserButton2", &Self::UserButton2),
  Field("DataSource1", &Self::DataSource1),
  Method("FormShow", &Self::FormShow),
  Method("FormKeyDown", &Self::FormKeyDown),
  Method("FormKeyUp", &Self::FormKeyUp),
  Method("FormCloseQuery", &Self::FormCloseQuery),
  Method("wwKeyCombo1Change", &Self::wwKeyCombo1Change),
  Method("wwDBGrid1DblClick", &Self::wwDBGrid1DblClick),
  Method("UserButton1Click", &Self::UserButton1Click),
  Method("UserButton2Click", &Self::UserButton2Click),
  Method("DataSource1DataChange", &Self::DataSource1DataChange))

TwwLookupDlg::TwwLookupDlg(TComponent* AOwner) : TForm(AOwner) {
  // Must come first: the code below dereferences SortByLabel and wwDBGrid1, which nothing else in
  // this constructor assigns.
  InitForm();
  OKBtn = CreateDialogButton(this, bkOK);
  OKBtn->SetTabOrder(4);
  // A temporary position; LayoutSearchDialog sets the final one when the form is shown.
  OKBtn->SetTop(600);
  OKBtn->SetVisible(true);
  CancelBtn = CreateDialogButton(this, bkCancel);
  CancelBtn->SetTabOrder(5);
  CancelBtn->SetTop(600);
  CancelBtn->SetVisible(true);
  wwKeyCombo1 = new TwwTempKeyCombo(this);
  wwKeyCombo1->Dialog = this;
  wwKeyCombo1->SetParent(this);
  wwKeyCombo1->SetVisible(false);
  wwKeyCombo1->SetShowHint(true);
  SortByLabel->SetFocusControl(wwKeyCombo1);
  // The grid's own procedure is kept because GridWindowProc passes each message on to it and the
  // destructor puts it back.
  FGridWindowProc = wwDBGrid1->WindowProc;
  wwDBGrid1->WindowProc = TWndMethod(this, &TwwLookupDlg::GridWindowProc);
}

// Undoes the links made to this form, so that no later grid message, combo change or dataset event
// reaches it while it is being destroyed.
TwwLookupDlg::~TwwLookupDlg() {
  if (wwDBGrid1) wwDBGrid1->WindowProc = FGridWindowProc;
  if (wwKeyCombo1) wwKeyCombo1->Dialog = nullptr;
  if (DataSource1) DataSource1->SetDataSet(nullptr);
}

void TwwLookupDlg::FormShow(TObject* /*Sender*/) {
  // While this is set, wwKeyCombo1Change does not clear the search text, so a change raised during
  // the setup below cannot wipe it. The local struct resets the flag on an exception as well.
  FInShow = true;
  struct Reset {
    bool& f;
    ~Reset() { f = false; }
  } reset{FInShow};
  TDataSet* ds = SearchDataSet;
  // A dataset that offers no indexes to choose from gets no search-by combo, whatever the caller
  // asked for.
  if (ds && !ClassNameInherits(ds, "TTable") && !ClassNameInherits(ds, "TClientDataSet") &&
      !IsPublishedProp(ds, "IndexDefs") && !wwKeyCombo1->UsesFieldIndexes(ds))
    Options.Exclude(opShowSearchBy);
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // Zero means no limit of the caller's own. On a 1920 by 1080 screen, zeros become 1880 and 880,
  // while a MaxWidth of 600 stays 600.
  MaxWidth = MaxWidth == 0 ? sw - 40 : std::min(MaxWidth, sw - 40);
  MaxHeight = MaxHeight == 0 ? sh - 200 : std::min(MaxHeight, sh - 200);
  if (auto* combo = dynamic_cast<TwwDBCustomLookupCombo*>(OwnerComponent))
    wwIncrementalSearch1->SearchDelay = combo->SearchDelay;
  wwIncrementalSearch1->PictureMaskFromField = PictureMaskFromField;
  if (GlobalIntl) {
    Font()->SetStyle(GlobalIntl->DialogFontStyle);
    SearchCharacterLabel->SetCaption(GlobalIntl->SearchDialog()->SearchCharLabel);
    SortByLabel->SetCaption(GlobalIntl->SearchDialog()->SearchByLabel);
    wwIncrementalSearch1->SetHint(GlobalIntl->SearchDialog()->SearchCharHint);
    wwKeyCombo1->SetHint(GlobalIntl->SearchDialog()->SearchByHint);
  }
  // Runs on the first showing only, and before the options are read and the dataset is attached,
  // so a handler's changes to Options still take effect.
  if (OnInitDialog && !FActivated) OnInitDialog(this);
  if (!Options.Contains(opShowSearchBy)) wwKeyCombo1->SetKeySource(nullptr);
  DataSource1->SetDataSet(ds);
  ApplySearchIndex();
  LayoutSearchDialog(false);
  if (Options.Contains(opShowSearchBy)) {
    wwKeyCombo1->SetKeySource(DataSource1);
    wwKeyCombo1->RefreshIndexList(wwDBGrid1);
  }
  // Focus and initial text are applied only once, so showing the form again keeps what the user
  // has. The text either starts a search at once or just gets the caret behind it, ready for more
  // typing.
  if (!FActivated) {
    FActivated = true;
    if (wwIncrementalSearch1->CanFocus()) wwIncrementalSearch1->SetFocus();
    if (!InitialText.empty()) wwIncrementalSearch1->SetText(InitialText);
    if (!wwIncrementalSearch1->Text().empty()) {
      if (wwIncrementalSearch1->ShowMatchText)
        wwIncrementalSearch1->PerformSearch();
      else
        wwIncrementalSearch1->SetSelStart(Length(wwIncrementalSearch1->Text()));
    }
  }
}

// Picks the field the search box works on and, unless the options forbid it, moves that field's
// column to the front. The choice goes from the first grid column to the field named in the combo,
// or else the first field of the dataset's index; a later choice overrides an earlier one.
void TwwLookupDlg::ApplySearchIndex() {
  TDataSet* ds = SearchDataSet;
  if (!ds) return;
  if (!wwDBGrid1->UseTFields() && wwDBGrid1->Selected()->Count() > 0) {
    // A column entry is tab-separated with the field name first, so "City\t15\tTown" gives "City";
    // an entry without a tab is taken whole.
    String first = wwDBGrid1->Selected()->Strings(0);
    wwIncrementalSearch1->AssignSearchField(first.substr(0, first.find('\t')));
  }
  bool fieldMode = wwKeyCombo1->UsesFieldIndexes(ds) || ClassNameInherits(ds, "TClientDataSet");
  // A dataset without index support stops here and keeps the first column as its search field.
  if (!ClassNameInherits(ds, "TTable") && !fieldMode && !IsPublishedProp(ds, "IndexDefs")) return;
  std::vector<String> fields;
  if (fieldMode || Options.Contains(opShowSearchBy)) {
    String name = FieldNameForDisplayLabel(ds, wwKeyCombo1->Text());
    if (!name.empty()) fields.push_back(name);
  }
  if (fields.empty()) {
    String first = FirstIndexFieldOf(ds);
    if (!first.empty()) fields.push_back(first);
  }
  if (fields.empty()) return;
  wwIncrementalSearch1->AssignSearchField(fields[0]);
  if (Options.Contains(opDisableReorderColumns)) return;
  // Keeps the bound controls still while the columns move. Both the normal path and the catch
  // block must enable them again, or the grid would stay frozen.
  ds->DisableControls();
  try {
    if (wwDBGrid1->UseTFields()) {
      if (TField* f = ds->FindField(fields[0]); f && f->Visible) f->SetIndex(0);
    } else {
      TStrings* sel = wwDBGrid1->Selected();
      int at;
      // A column that is absent or already first needs no move. Otherwise the whole entry is
      // moved, so its width and title go with it, and the grid rebuilds its columns.
      if (SelectedIndexOf(sel, fields[0], at) && at > 0) {
        String entry = sel->Strings(at);
        sel->Delete(at);
        sel->Insert(0, entry);
        wwDBGrid1->ApplySelected();
      }
    }
  } catch (...) {
    ds->EnableControls();
    throw;
  }
  ds->EnableControls();
}

// Lays the window out from top to bottom, with y holding the lower edge of what has been placed so
// far. With ColumnsOnly it stops after fitting the column widths, which is what a change of sort
// order needs.
void TwwLookupDlg::LayoutSearchDialog(bool ColumnsOnly) {
  int frame = 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) + 9;
  // A caption equal to the component's own name counts as not set, so that button stays out of the
  // layout.
  bool b1 = !UserButton1->Caption().empty() && UserButton1->Caption() != "UserButton1";
  bool b2 = !UserButton2->Caption().empty() && UserButton2->Caption() != "UserButton2";
  int minW = SortByLabel->Left() + SortByLabel->Width() + 3;
  if (Options.Contains(opShowOKCancel)) {
    minW = OKBtn->Width() + CancelBtn->Width() + 18;
    if (b1) minW += UserButton1->Width() + 30;
    if (b2) minW += UserButton2->Width() + 30;
  } else if (b1 && b2) {
    minW = std::max(minW, UserButton1->Width() + UserButton2->Width() + 35);
  } else if (b1 || b2) {
    minW = std::max(minW, UserButton1->Width() + 35);
  }
  int total = GetSystemMetrics(SM_CXHTHUMB) + 4;
  for (int c = 0; c < wwDBGrid1->ColCount(); ++c) total += wwDBGrid1->ColWidths(c) + wwDBGrid1->GridLineWidth();
  // Keeps the width the columns need before any stretching; the scroll bar decision below compares
  // against it.
  int c0 = total;
  // The last column takes up the slack: with minW at 300 and columns totalling 240, it grows by
  // 60.
  if (total < minW && wwDBGrid1->ColCount() > 0) {
    int last = wwDBGrid1->ColCount() - 1;
    wwDBGrid1->SetColWidths(last, wwDBGrid1->ColWidths(last) + minW - total);
    total = minW;
  }
  if (ColumnsOnly) return;
  // The minimum wins over MaxWidth, so the buttons always have room. A total of 900 with a
  // MaxWidth of 600 and a minW of 300 gives 600; with a MaxWidth of 200 it gives 300.
  int gridW = std::max(std::min(total, MaxWidth), minW);
  int oldW = wwDBGrid1->Width();
  // The grid starts at the full allowed height and is then trimmed to whole rows. The scroll bar
  // is dealt with in between, because it takes client height away from the rows.
  wwDBGrid1->SetHeight(MaxHeight);
  wwDBGrid1->SetWidth(gridW);
  if (gridW >= c0) wwDBGrid1->SetShowHorzScrollBar(false);
  TrimHeightToRows(wwDBGrid1);
  // The form changes by the same amount as the grid, which keeps the side margins as they were
  // designed.
  SetClientWidth(ClientWidth() + (gridW - oldW));
  SearchCharacterLabel->SetTop(8);
  // Leaves 13 pixels for the label at 96 pixels per inch, scaled in whole numbers: at 120 it is
  // 16.
  wwIncrementalSearch1->SetTop(PixelsPerInch * 13 / 96 + SearchCharacterLabel->Top() + 3);
  wwDBGrid1->SetTop(wwIncrementalSearch1->Top() + wwIncrementalSearch1->Height() + 8);
  int y = wwDBGrid1->Top() + wwDBGrid1->Height();
  // The status header: the record position of the search table (this data
  // layer gives every open dataset a record number and count).
  StatusHeader->SetVisible(Options.Contains(opShowStatusBar) && SearchDataSet && SearchDataSet->Active());
  if (StatusHeader->Visible()) {
    bool buttons = Options.Contains(opShowOKCancel) || b1 || b2;
    // With a button row below, the header overlaps the grid's bottom edge by one pixel; otherwise
    // it stands 10 pixels clear.
    StatusHeader->SetBounds(wwDBGrid1->Left(), buttons ? y - 1 : y + 10, gridW, StatusHeader->Height());
    StatusHeader->SetSectionWidth(0, gridW / 2);
    y = StatusHeader->Top() + StatusHeader->Height();
    UpdateStatusHeader();
  }
  // There are three arrangements: the search box alone, search box and combo side by side, or the
  // combo below the grid. Only the last one moves y further down.
  if (!Options.Contains(opShowSearchBy)) {
    wwIncrementalSearch1->SetWidth(gridW);
  } else if (Options.Contains(opGroupControls)) {
    // A grid width of 420 gives two boxes of 200 with a gap of 20.
    int half = (gridW - 20) / 2;
    wwIncrementalSearch1->SetWidth(half);
    SortByLabel->SetVisible(true);
    wwKeyCombo1->SetVisible(true);
    SortByLabel->SetTop(SearchCharacterLabel->Top());
    SortByLabel->SetLeft(SearchCharacterLabel->Left() + half + 20);
    wwKeyCombo1->SetBounds(wwIncrementalSearch1->Left() + half + 20, wwIncrementalSearch1->Top(), half,
                           wwKeyCombo1->Height());
    wwKeyCombo1->SetTabOrder(1);
  } else {
    wwIncrementalSearch1->SetWidth(gridW);
    SortByLabel->SetVisible(true);
    wwKeyCombo1->SetVisible(true);
    SortByLabel->SetTop(y + 8);
    SortByLabel->SetLeft(SearchCharacterLabel->Left());
    wwKeyCombo1->SetBounds(wwDBGrid1->Left(), SortByLabel->Top() + SortByLabel->Height() + 3, gridW,
                           wwKeyCombo1->Height());
    y = wwKeyCombo1->Top() + wwKeyCombo1->Height();
  }
  if (b1 || b2) {
    UserButtonPanel->SetVisible(true);
    UserButtonPanel->SetTop(y + 5);
    int right = 0;
    if (b1) {
      UserButton1->SetLeft(10);
      UserButton1->SetVisible(true);
      right = UserButton1->Left() + UserButton1->Width();
    }
    if (b2) {
      // The second button follows 15 pixels after the first, or takes the left margin of 10 when
      // it is the only one.
      UserButton2->SetLeft(right + (b1 ? 15 : 10));
      UserButton2->SetVisible(true);
      right = UserButton2->Left() + UserButton2->Width();
    }
    UserButtonPanel->SetWidth(Options.Contains(opShowOKCancel) ? right + 10 : gridW);
  }
  if (Options.Contains(opShowOKCancel)) {
    int extra = gridW == minW ? 5 : 0;
    OKBtn->SetTop(y + 13);
    CancelBtn->SetTop(y + 13);
    // Placed from the form's outer width.
    OKBtn->SetLeft(Width() - 2 * OKBtn->Width() - 36 + extra);
    CancelBtn->SetLeft(Width() - OKBtn->Width() - 23 + extra);
    OKBtn->SetVisible(true);
    CancelBtn->SetVisible(true);
    SetClientHeight(OKBtn->Top() + OKBtn->Height() + 8);
  } else {
    OKBtn->SetVisible(false);
    CancelBtn->SetVisible(false);
    SetClientHeight((b1 || b2 ? UserButtonPanel->Top() + UserButtonPanel->Height() : y) + 8);
  }
  (void)frame;
  // Comes after the widths are final: a side-by-side search box narrower than its label would let
  // the label run into the combo's, so the shorter caption is used.
  if (Options.Contains(opShowSearchBy) && Options.Contains(opGroupControls) &&
      wwIncrementalSearch1->Width() < SearchCharacterLabel->Width() && GlobalIntl)
    SearchCharacterLabel->SetCaption(GlobalIntl->SearchDialog()->SearchCharShortLabel);
  SetLeft((GetSystemMetrics(SM_CXSCREEN) - Width()) / 2);
}

// A click, wheel turn or scroll means the user is choosing a record by hand. A search still
// waiting to run would then jump away from it, so it is dropped before the grid handles the
// message.
void TwwLookupDlg::GridWindowProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
      wwIncrementalSearch1->CancelPendingSearch();
      break;
    default: break;
  }
  FGridWindowProc(Message);
}

void TwwLookupDlg::FormKeyDown(TObject* /*Sender*/, WORD& Key, TShiftState Shift) {
  // The combo handles its own keys; FormKeyUp deals with Enter and Escape there.
  if (ActiveControl() == wwKeyCombo1) return;
  // A key the grid takes moves from the record a pending search finds.
  if (ActiveControl() == wwDBGrid1) wwIncrementalSearch1->FinishPendingSearch();
  if (Key == VK_RETURN) {
    // Moving the focus lets the control being left finish its exit handling before the dialog
    // closes. A search still pending is completed in FormCloseQuery.
    if (OKBtn->CanFocus()) OKBtn->SetFocus();
    SetModalResult(mrOk);
    Key = 0;
    return;
  }
  if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) {
    // A search still waiting for the pause in typing runs first: the move
    // starts from the record it finds, and the one moved to is the one taken.
    wwIncrementalSearch1->FinishPendingSearch();
    // The move goes to the grid even while the search box has the focus, so the user can type and
    // browse without switching. Key is cleared so that the focused control does not act on it too.
    wwDBGrid1->GridKeyDown(Key, Shift);
    Key = 0;
  }
}

// In the combo, Enter closes an open list by accepting the choice and Escape without accepting it;
// either way the focus returns to the search box.
void TwwLookupDlg::FormKeyUp(TObject* /*Sender*/, WORD& Key, TShiftState /*Shift*/) {
  if (ActiveControl() == wwKeyCombo1 && (Key == VK_RETURN || Key == VK_ESCAPE)) {
    if (wwKeyCombo1->ListIsOpen()) wwKeyCombo1->CloseList(Key == VK_RETURN);
    if (wwIncrementalSearch1->CanFocus()) wwIncrementalSearch1->SetFocus();
  }
}

void TwwLookupDlg::FormCloseQuery(TObject* /*Sender*/, bool& CanClose) {
  // While the list is open, Enter and Escape are meant for the list, so the dialog refuses to
  // close.
  if (wwKeyCombo1->ListIsOpen()) {
    CanClose = false;
    return;
  }
  // The pending search runs before the handler, so OnCloseDialog and the caller see the record
  // that matches the typed text.
  wwIncrementalSearch1->FinishPendingSearch();
  if (OnCloseDialog) OnCloseDialog(this);
}

void TwwLookupDlg::wwKeyCombo1Change(TObject* /*Sender*/) {
  // Text typed for the old field means nothing for the new one, except during FormShow, where it
  // may be the initial text.
  if (!FInShow) wwIncrementalSearch1->Clear();
  ApplySearchIndex();
  LayoutSearchDialog(true);
  // The focus stays in the combo while its list is open, so that browsing through the choices is
  // not interrupted.
  if (!wwKeyCombo1->ListIsOpen() && wwIncrementalSearch1->CanFocus()) wwIncrementalSearch1->SetFocus();
  if (OnSortChange) OnSortChange(this);
}

void TwwLookupDlg::wwDBGrid1DblClick(TObject* /*Sender*/) {
  // A double click accepts the record only when the grid cannot be edited; otherwise it belongs to
  // editing the cell.
  if (!wwDBGrid1->Options().Contains(wwgrid::dgEditing) || wwDBGrid1->ReadOnly()) SetModalResult(mrOk);
}

void TwwLookupDlg::DataSource1DataChange(TObject* /*Sender*/, TField* /*Field*/) {
  if (StatusHeader && StatusHeader->Visible()) UpdateStatusHeader();
}

void TwwLookupDlg::UpdateStatusHeader() {
  TDataSet* ds = SearchDataSet;
  if (!ds || !ds->Active()) return;
  // A dataset without a TableName property is shown under its component name.
  String table = GetPropInfo(ds, "TableName") ? GetTableNameProp(ds) : ds->Name();
  while (!table.empty() && table.back() == ' ') table.pop_back();
  String rec = GlobalIntl ? GlobalIntl->SearchDialog()->StatusRecLabel : String("Rec #");
  String of = GlobalIntl ? GlobalIntl->SearchDialog()->StatusOfLabel : String("of");
  StatusHeader->Sections()->SetStrings(0, table);
  // With the built-in labels, record 5 of 120 reads "Rec # 5 of 120".
  StatusHeader->Sections()->SetStrings(1, rec + " " + std::to_string(ds->RecNo()) + " " + of + " " +
                                              std::to_string(ds->RecordCount()));
  StatusHeader->Invalidate();
}

void TwwLookupDlg::UserButton1Click(TObject* /*Sender*/) {
  if (OnUserButton1Click) OnUserButton1Click(this, SearchDataSet);
}

void TwwLookupDlg::UserButton2Click(TObject* /*Sender*/) {
  if (OnUserButton2Click) OnUserButton2Click(this, SearchDataSet);
}

// Replaces the list with one entry for each visible field, in field order: name, width, title and
// a closing F, such as "City\t15\tTown\tF". With no open dataset the user is told and the list is
// left empty.
void FillSelectedFromFields(TStrings* List, TDataSet* DataSet) {
  List->Clear();
  if (!DataSet || !DataSet->Active()) {
    MessageDlg("此组件的数据集须先打开。", mtInformation, TMsgDlgButtons{mbOK}, 0);
    return;
  }
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField* f = DataSet->Fields()->Fields(i);
    if (f->Visible)
      List->Add(f->FieldName + "\t" + std::to_string(f->DisplayWidth()) + "\t" + f->DisplayLabel() + "\tF");
  }
}

// Fills a new form from the settings and runs it modally. Everything must be set before the last
// line, because FormShow reads the dataset, options, limits and initial text. The form is freed on
// return, and only mrOk counts as success.
bool ExecuteSearchDialog(TCustomForm* ActiveForm, const TwwSearchDialogSettings& S) {
  std::unique_ptr<TwwLookupDlg> form(new TwwLookupDlg(Application));
  form->SetCaption(S.Caption);
  // Without this the dialog could open behind a stay-on-top form and seem to hang the program.
  if (ActiveForm && ActiveForm->FormStyle() == fsStayOnTop) form->SetFormStyle(fsStayOnTop);
  bool hasSelected = S.Selected && S.Selected->Count() > 0;
  if (hasSelected)
    form->wwDBGrid1->SetSelected(S.Selected);
  else
    FillSelectedFromFields(form->wwDBGrid1->Selected(), S.SearchTable);
  form->PictureMaskFromField = S.PictureMaskFromField;
  form->OwnerComponent = S.Component;
  if (TComponent* info = ControlInfoSource(S.Component, S.SearchTable)) {
    if (TStrings* masks = GetPictureMasksProp(info)) form->wwDBGrid1->SetPictureMasks(masks);
    if (TStrings* types = GetControlTypeProp(info)) form->wwDBGrid1->SetControlType(types);
  }
  form->wwDBGrid1->SetUseTFields(S.UseTFields);
  form->wwDBGrid1->SetOptions(S.GridOptions.Empty() ? InitialGridOptions() : S.GridOptions);
  form->wwDBGrid1->SetColor(S.GridColor);
  form->wwDBGrid1->SetTitleAlignment(S.GridTitleAlignment);
  form->SearchDataSet = S.SearchTable;
  // In this mode the columns come from the dataset's fields, so the caller's selection has to be
  // carried over to them.
  if (hasSelected && S.UseTFields && S.SearchTable) ApplySelectedToFields(S.SearchTable, S.Selected);
  form->Options = S.Options;
  form->MaxWidth = S.MaxWidth;
  form->MaxHeight = S.MaxHeight;
  form->wwIncrementalSearch1->SetCharCase(S.CharCase);
  form->InitialText = S.InitialText;
  form->wwDBGrid1->SetFixedCols(S.Options.Contains(opFixFirstColumn) ? 1 : 0);
  form->OnSortChange = S.OnSortChange;
  form->OnCloseDialog = S.OnCloseDialog;
  form->OnInitDialog = S.OnInitDialog;
  form->OnUserButton1Click = S.OnUserButton1Click;
  form->OnUserButton2Click = S.OnUserButton2Click;
  form->UserButton1->SetCaption(S.UserButton1Caption);
  form->UserButton2->SetCaption(S.UserButton2Caption);
  return ShowModalWithHook(form.get(), S.OnShown) == mrOk;
}

// ---------------------------------------------------------------------------
// The component

QUILLA_PUBLISHED(TwwCustomLookupDialog,
  Property("OnUserButton1Click", &Self::OnUserButton1Click),
  Property("OnUserButton2Click", &Self::OnUserButton2Click),
  Property("OnInitDialog", &Self::OnInitDialog),
  Property("OnSyncDataSets", &Self::OnSyncDataSets),
  Property("OnCloseDialog", &Self::OnCloseDialog),
  Property("OnSortChange", &Self::OnSortChange),
  Property("UserButton1Caption", &Self::UserButton1Caption),
  Property("UserButton2Caption", &Self::UserButton2Caption),
  Property("UseTFields", &Self::UseTFields).Default(true),
  Property("PictureMaskFromField", &Self::PictureMaskFromField).Default(false),
  Property("ControlType", &Self::ControlType, &Self::SetControlType),
  Property("ControlInfoInDataset", &Self::ControlInfoInDataset).Default(true),
  Property("PictureMasks", &Self::PictureMasks, &Self::SetPictureMasks),
  Property("PictureMaskFromDataset", &Self::PictureMaskFromDataset).Default(true),
  Property("OnPerformCustomSearch", &Self::OnPerformCustomSearch),
  Property("MaxWidth", &Self::MaxWidth),
  Property("MaxHeight", &Self::MaxHeight),
  Property("GridTitleAlignment", &Self::GridTitleAlignment),
  Property("Selected", &Self::Selected, &Self::SetSelected),
  Property("ShadowSearchTable", &Self::ShadowSearchTable),
  Property("SearchTable", &Self::SearchTable),
  Property("Options", &Self::Options),
  Property("GridOptions", &Self::GridOptions),
  Property("GridColor", &Self::GridColor),
  Property("Caption", &Self::Caption),
  Property("CharCase", &Self::CharCase))

QUILLA_PUBLISHED(TwwSearchDialog)

TwwCustomLookupDialog::TwwCustomLookupDialog(TComponent* AOwner)
    : TwwCustomDialog(AOwner), GridOptions(InitialGridOptions()) {}

// A derived class that does not override this fails at the first call, not when it is compiled.
TDataSet* TwwCustomLookupDialog::GetPrimaryDataSet() {
  throw EInvalidOperation(
      "Derived classes of \"TwwCustomLookupDialog\" must implement function \"GetPrimaryDataSet\"");
}

// Does nothing without a handler, so a shadow table follows the search table only if the
// application supplies one.
void TwwCustomLookupDialog::SyncDataSets(TDataSet* MoveDataSet, TDataSet* BaseDataSet) {
  if (OnSyncDataSets) OnSyncDataSets(this, MoveDataSet, BaseDataSet);
}

TwwSearchDialogSettings TwwCustomLookupDialog::Settings(TDataSet* Table) {
  TwwSearchDialogSettings s;
  TakeDialogSettings(s, this);
  s.Component = this;
  // Only a pointer to this component's list is passed, so the settings must not be used after the
  // component is gone.
  s.Selected = FSelected.get();
  s.UseTFields = UseTFields;
  s.CharCase = CharCase;
  s.SearchTable = Table;
  s.OnShown = OnShown;
  return s;
}

// Without a shadow table the user browses SearchTable itself, so its current record moves even if
// the dialog is cancelled. With one, the browsing happens in the shadow, and SearchTable follows
// only after OK. A shadow table on its own is accepted too.
bool TwwCustomLookupDialog::Execute() {
  TCustomForm* active = Screen ? Screen->ActiveCustomForm() : nullptr;
  TDataSet* s = ShadowSearchTable;
  TDataSet* t = SearchTable;
  if (!s) {
    if (!t) {
      Warn("必须指定查找表（SearchTable）。");
      return false;
    }
    return ExecuteSearchDialog(active, Settings(t));
  }
  if (t == s) {
    Warn("SearchTable 和 ShadowSearchTable 必须是两个不同的数据集，但要指向同一张表。");
    return false;
  }
  // The two must name the same database and table, compared without regard to case, since a
  // position found in one is carried over to the other.
  if (t && (!SameText(GetDatabaseNameProp(s), GetDatabaseNameProp(t)) ||
            !SameText(GetTableNameProp(s), GetTableNameProp(t)))) {
    Warn("SearchTable 和 ShadowSearchTable 必须是两个不同的数据集，但要指向同一张表。");
    return false;
  }
  if (!s->Active() || (t && !t->Active())) {
    Warn("查找表没有打开。");
    return false;
  }
  if (t) {
    // Failing to position the shadow table only means the dialog opens on another record, so the
    // error is ignored. The sync after OK is not guarded, and its exception reaches the caller.
    try {
      SyncDataSets(s, t);
    } catch (const Exception&) {
    }
  }
  bool ok = ExecuteSearchDialog(active, Settings(s));
  if (!ok || !t) return ok;
  // Bof and Eof together mean an empty table, which has no record to carry over; the result is
  // still true.
  if (!(s->Bof() && s->Eof())) SyncDataSets(t, s);
  return true;
}
