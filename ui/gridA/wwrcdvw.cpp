/*
 * Builds a window that shows one record of a dataset as labels and edit controls. Execute creates
 * the form and its panels, lets one of two layouts create or borrow a control for each shown
 * field, then sizes, places and shows it. Controls borrowed from elsewhere are noted in FBorrowed
 * and must go back to their parents before the form is deleted. FCloseReason (0 OK, 1 Cancel, 2
 * closed otherwise) and the form's modal result steer the closing: the query step settles the
 * result, and the close step then posts or cancels the record.
 */
#include "wwrcdvw.h"

#include <algorithm>

#include "Wwcommon.h"
#include "Wwintl.h"
#include "Wwstr.h"
#include "comctl/StdCtrlsApi.h"
#include "vcl/Dialogs.h"
#include "win/WinUser.h"
#include "wwDateTimePicker.h"
#include "wwriched.h"

namespace {

// The parts of a list entry split at a separator character.
std::vector<String> Parts(const String& Line, char Sep) {
  // Gives at least one part, even for an empty line, and keeps empty parts: "a;;b" split at ";"
  // gives "a", "" and "b".
  std::vector<String> out;
  for (std::size_t start = 0;;) {
    const std::size_t at = Line.find(Sep, start);
    out.push_back(Line.substr(start, at == String::npos ? String::npos : at - start));
    if (at == String::npos) return out;
    start = at + 1;
  }
}

// An index past the end reads as an empty string, so short list entries need no length check by
// the caller.
String Part(const std::vector<String>& P, std::size_t I) { return I < P.size() ? P[I] : String(); }

}  // namespace

// ---------------------------------------------------------------------------
// Spacing

QUILLA_PUBLISHED(TwwMargin,
  Property("BottomOffset", &Self::BottomOffset),
  Property("TopOffset", &Self::TopOffset),
  Property("LeftOffset", &Self::LeftOffset),
  Property("RightOffset", &Self::RightOffset))

void TwwMargin::Assign(TPersistent* Source) {
  // Only another TwwMargin is copied here; a source of another type, or null, is left to the base
  // class.
  if (auto* s = dynamic_cast<TwwMargin*>(Source)) {
    BottomOffset = s->BottomOffset;
    TopOffset = s->TopOffset;
    LeftOffset = s->LeftOffset;
    RightOffset = s->RightOffset;
    return;
  }
  TPersistent::Assign(Source);
}

QUILLA_PUBLISHED(TwwVertEditSpacing,
  Property("BetweenLabelEdit", &Self::BetweenLabelEdit),
  Property("BetweenRow", &Self::BetweenRow))

QUILLA_PUBLISHED(TwwHorzEditSpacing,
  Property("BetweenLabelEdit", &Self::BetweenLabelEdit),
  Property("BetweenEditsInRow", &Self::BetweenEditsInRow),
  Property("BetweenRow", &Self::BetweenRow),
  Property("LabelIndent", &Self::LabelIndent))

QUILLA_PUBLISHED(TwwEditSpacing,
  Property("HorizontalView", &Self::HorizontalView),
  Property("VerticalView", &Self::VerticalView))

// ---------------------------------------------------------------------------
// Controls

QUILLA_PUBLISHED(TwwLabel)
QUILLA_PUBLISHED(TwwDBCheckBox)
QUILLA_PUBLISHED(TwwDBMemo)
QUILLA_PUBLISHED(TwwDBEditMemo)
QUILLA_PUBLISHED(TwwMemoDialogPopup)

void TwwLabel::Paint() {
  // The frame is drawn over the finished label, and only while the linked control has the focus.
  // TwwDBCheckBox repaints the label when it is entered and left, so the frame appears and
  // vanishes in time.
  TLabel::Paint();
  TWinControl* focus = FocusControl();
  if (!focus || !focus->Focused()) return;
  TCanvas* c = Canvas();
  c->Pen()->SetColor(static_cast<TColor>(8421504));
  c->Pen()->SetStyle(psDot);
  c->Pen()->SetWidth(1);
  c->Brush()->SetStyle(bsClear);
  const TRect r = ClientRect();
  // Four points give three lines, left, bottom and right; the top stays open because the polyline
  // does not return to its start.
  const TPoint points[] = {{r.left, r.top}, {r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}, {r.right - 1, r.top}};
  c->Polyline(points, 4);
}

void TwwDBCheckBox::DoEnter() {
  TDBCheckBox::DoEnter();
  if (Label) Label->Invalidate();
}

void TwwDBCheckBox::DoExit() {
  TDBCheckBox::DoExit();
  if (Label) Label->Invalidate();
}

// Opens the popup on the field behind a memo control; without a data source, dataset or field of
// that name it does nothing. Commit is the caller's way of writing the control's text to the
// field, and it is called only when Modified is true.
void OpenMemoPopup(TWinControl* Control, TDataSource* Source, const String& FieldName, bool Modified,
                   const std::function<void()>& Commit) {
  TDataSet* ds = Source ? Source->DataSet() : nullptr;
  TField* field = ds ? ds->FindField(FieldName) : nullptr;
  if (!field) return;
  std::unique_ptr<TwwMemoDialogPopup> popup(new TwwMemoDialogPopup(Control));
  popup->Field = field;
  popup->Control = Control;
  popup->SetDataSource(Source);
  popup->DataField = FieldName;
  popup->Caption = FieldName;
  // The popup is view-only when the field is read-only or when the dataset is a TTable whose
  // ReadOnly property is set.
  if (field->ReadOnly) popup->MemoAttributes << mViewOnly;
  else if (ClassNameInherits(ds, "TTable") && IsPublishedProp(ds, "ReadOnly") && GetOrdProp(ds, "ReadOnly") != 0)
    popup->MemoAttributes << mViewOnly;
  if (Modified) {
    // Writing the field reloads the control, which puts its caret at the
    // start: the memo window and the control keep where the person was.
    auto* edit = dynamic_cast<TCustomEdit*>(Control);
    const int caret = edit ? edit->SelStart() : 0;
    // The pending text goes into the field before the popup opens, so the popup starts from what
    // was typed and not from the older field value.
    Commit();
    if (edit) {
      edit->SetSelStart(caret);
      edit->SetSelLength(0);
    }
  }
  popup->Execute();
}

void TwwDBMemo::KeyDown(WORD& Key, TShiftState Shift) {
  TDBMemo::KeyDown(Key, Shift);
  // The inherited handler runs first; if it clears or changes the key, the popup does not open.
  if (Key != VK_F2) return;
  OpenMemoPopup(this, DataSource(), DataField(), Modified(), [this] {
    if (TField* f = Field()) {
      // Only a browsing dataset has to be put into edit mode; one already editing or inserting
      // keeps its state.
      if (DataSource()->DataSet()->State() == dsBrowse) DataSource()->DataSet()->Edit();
      // The text as the memo holds it: its line breaks as they came, and
      // no break added after the last line.
      f->SetAsString(Text());
    }
  });
  Key = 0;
}

TwwDBEditMemo::TwwDBEditMemo(TComponent* AOwner) : TwwDBCustomEdit(AOwner) {
  // Automatic sizing is off so that the height of several lines given later by
  // PrepareCreatedControl stands. That method also turns WantReturns off again when Enter is to
  // move between the controls.
  SetAutoSize(false);
  SetWantReturns(true);
  SetWordWrap(true);
  SetAutoSelect(false);
}

void TwwDBEditMemo::KeyDown(WORD& Key, TShiftState Shift) {
  TwwDBCustomEdit::KeyDown(Key, Shift);
  if (Key != VK_F2) return;
  OpenMemoPopup(this, DataSource(), DataField(), Modified(), [this] { CommitEdit(); });
  Key = 0;
}

void TwwMemoDialogPopup::DoInitDialog(TwwMemoDlg* Dialog) {
  if (auto* edit = dynamic_cast<TCustomEdit*>(Control)) {
    // The popup starts with the caret where it stood in the control, which is why OpenMemoPopup
    // restores the caret after its commit.
    Dialog->Memo->SetSelStart(edit->SelStart());
    Dialog->Memo->Font()->Assign(edit->Font());
  }
  if (Field) Dialog->SetCaption(Field->DisplayLabel());
}

// ---------------------------------------------------------------------------
// The window

QUILLA_PUBLISHED(TwwRecordViewForm,
  Method("FormActivate", &Self::FormActivate),
  Method("FormDeactivate", &Self::FormDeactivate))

TwwRecordViewForm::TwwRecordViewForm(TComponent* AOwner) : TForm(AOwner) { InitForm(); }

void TwwRecordViewForm::KeyDown(WORD& Key, TShiftState Shift) {
  TForm::KeyDown(Key, Shift);
  // A key already consumed arrives as 0 and is not passed on. Dialog is null once the dialog
  // component has let go of the form in its destructor.
  if (Dialog && Key) Dialog->KeyDownInForm(Key, Shift);
}

void TwwRecordViewForm::FormDeactivate(TObject*) {
  // Runs when the window loses activation: with rvoStayOnTopForm it is raised above the other
  // windows without moving, resizing or activating it. MadeTopmost remembers this for
  // FormActivate.
  if (!Dialog || !Dialog->Options.Contains(rvoStayOnTopForm) || !HandleAllocated()) return;
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  MadeTopmost = true;
  if (ActiveControl()) ActiveControl()->Invalidate();
}

void TwwRecordViewForm::FormActivate(TObject*) {
  // Undoes only a topmost state set by FormDeactivate, so a window that was never raised is left
  // alone.
  if (!MadeTopmost || !HandleAllocated()) return;
  SetWindowPos(Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  MadeTopmost = false;
}

// ---------------------------------------------------------------------------
// The dialog

QUILLA_PUBLISHED(TwwRecordViewDialog,
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("Caption", &Self::Caption),
  Property("Style", &Self::Style).Default(rvsVertical),
  Property("Options", &Self::Options)
      .Default(TwwRecordViewOptions{rvoUseCustomControls, rvoShortenEditBox, rvoModalForm, rvoConfirmCancel,
                                    rvoCloseIsCancel, rvoMaximizeMemoWidth, rvoUseDateTimePicker}),
  Property("ControlOptions", &Self::ControlOptions).Default(TwwRecordViewControlOptions{}),
  Property("OKCancelOptions", &Self::OKCancelOptions)
      .Default(TwwRecordViewOKCancelOptions{rvokShowOKCancel, rvokAutoPostRec, rvokAutoCancelRec}),
  Property("Font", &Self::Font, &Self::SetFont),
  Property("LabelFont", &Self::LabelFont, &Self::SetLabelFont),
  Property("ReadOnlyColor", &Self::ReadOnlyColor).Default(clInactiveCaptionText),
  Property("BorderStyle", &Self::BorderStyle).Default(bsSizeable),
  Property("FormPosition", &Self::FormPosition),
  Property("Margin", &Self::Margin),
  Property("EditSpacing", &Self::EditSpacing),
  Property("LinesPerMemoControl", &Self::LinesPerMemoControl).Default(2),
  Property("Selected", &Self::Selected, &Self::SetSelected),
  Property("ControlType", &Self::ControlType, &Self::SetControlType),
  Property("ControlInfoInDataset", &Self::ControlInfoInDataset).Default(true),
  Property("PictureMasks", &Self::PictureMasks, &Self::SetPictureMasks),
  Property("PictureMaskFromDataSet", &Self::PictureMaskFromDataSet).Default(true),
  Property("EditFrame", &Self::EditFrame),
  Property("Controller", &Self::Controller, &Self::SetController),
  Property("Navigator", &Self::Navigator, &Self::SetNavigator),
  Property("NavigatorFlat", &Self::NavigatorFlat).Default(true),
  Property("NavigatorButtons", &Self::NavigatorButtons),
  Property("NavigatorVisibleButtons", &Self::NavigatorVisibleButtons, &Self::SetNavigatorVisibleButtons).Stored(false),
  Property("Menu", &Self::Menu, &Self::SetMenu),
  Property("OnBeforeCreateControl", &Self::OnBeforeCreateControl),
  Property("OnAfterCreateControl", &Self::OnAfterCreateControl),
  Property("OnSetControlEffects", &Self::OnSetControlEffects),
  Property("OnInitDialog", &Self::OnInitDialog),
  Property("OnCloseDialog", &Self::OnCloseDialog),
  Property("OnResizeDialog", &Self::OnResizeDialog),
  Property("OnCancelWarning", &Self::OnCancelWarning))

TwwRecordViewDialog::TwwRecordViewDialog(TComponent* AOwner)
    : TwwCustomDialog(AOwner), FDataLink(std::make_unique<TDataLink>()), FEditFrame(std::make_unique<TwwEditFrame>(nullptr)) {}

TwwRecordViewDialog::~TwwRecordViewDialog() {
  // A form still open here must first give back the borrowed controls and the navigator, since
  // deleting it would destroy the controls parented to it.
  if (FForm) {
    ReturnBorrowedControls();
    if (FNavigator && FNavigatorParent) {
      FNavigator->SetVisible(false);
      FNavigator->SetParent(FNavigatorParent);
    }
    // Application owns the form, so while Application itself is being destroyed the form is left
    // to it. Otherwise Dialog is cleared first, so that no key event reaches this object during
    // the deletion.
    if (Application && !Application->ComponentState().Contains(csDestroying)) {
      FForm->Dialog = nullptr;
      delete FForm;
    }
  }
}

TDataSource* TwwRecordViewDialog::DataSource() const { return FDataLink->DataSource(); }

void TwwRecordViewDialog::SetDataSource(TDataSource* Value) {
  // The free notification lets Notification drop the link when the data source is destroyed before
  // this dialog.
  if (Value) Value->FreeNotification(this);
  FDataLink->SetDataSource(Value);
}

TDataSet* TwwRecordViewDialog::GetPrimaryDataSet() { return DataSource() ? DataSource()->DataSet() : nullptr; }

void TwwRecordViewDialog::SetController(TwwController* Value) {
  SetControllerLink(FController, Value, this);
  // The controller's frame settings are assigned to the dialog's own frame, which
  // DoAfterCreateControl hands to the controls. Setting a null controller leaves the present frame
  // settings in place.
  if (FController) FEditFrame->Assign(FController->Frame());
}

void TwwRecordViewDialog::SetNavigator(TwwDBNavigator* Value) {
  FNavigator = Value;
  if (Value) {
    Value->FreeNotification(this);
    // At run time the navigator stays hidden until Execute moves it into the window; in the
    // designer it remains visible.
    if (!ComponentState().Contains(csDesigning)) Value->SetVisible(false);
  }
}

void TwwRecordViewDialog::SetMenu(TMainMenu* Value) {
  FMenu = Value;
  if (Value) Value->FreeNotification(this);
}

void TwwRecordViewDialog::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomDialog::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == DataSource()) FDataLink->SetDataSource(nullptr);
  if (AComponent == FMenu) FMenu = nullptr;
  if (AComponent == FNavigator) {
    FNavigator = nullptr;
    FNavigatorParent = nullptr;
  }
  if (AComponent == FController) FController = nullptr;
  // A borrowed control whose old parent is destroyed will go to this dialog's owner instead, or to
  // no parent if the owner is not a window control. A destroyed control leaves an empty entry,
  // which ReturnBorrowedControls skips.
  for (TBorrowed& b : FBorrowed) {
    if (b.Parent == AComponent) b.Parent = dynamic_cast<TWinControl*>(Owner());
    if (b.Control == AComponent) b.Control = nullptr;
  }
  // FormResized and AnyControlModified walk FControls, so a destroyed control must leave the list
  // at once.
  std::erase(FControls, static_cast<TControl*>(dynamic_cast<TControl*>(AComponent)));
}

// --- overridable steps ------------------------------------------------------

bool TwwRecordViewDialog::IsSingleLineEdit(TControl* Control) {
  return dynamic_cast<TwwDBEdit*>(Control) || dynamic_cast<TwwDBDateTimePicker*>(Control);
}

void TwwRecordViewDialog::DoBeforeCreateControl(TForm* Form, TField* curField, bool& Accept) {
  if (OnBeforeCreateControl) OnBeforeCreateControl(Form, curField, Accept);
}

void TwwRecordViewDialog::DoSetControlEffects(TForm* Form, TField* curField, TControl* Control, TwwEditFrame* Frame,
                                              TwwButtonEffects* ButtonEffects) {
  if (OnSetControlEffects) OnSetControlEffects(Form, curField, Control, Frame, ButtonEffects);
}

// The layouts call this first for a field's label and then for its control, after setting
// FCurrentLabel. It applies the common button effects and frame, and then lets the event handlers
// change them.
void TwwRecordViewDialog::DoAfterCreateControl(TForm* Form, TField* curField, TControl* Control) {
  // The layouts add a control to FControls just before this call, so pushing its label here keeps
  // both lists in step. PlaceLabelsBeneath pairs them by index.
  if (!dynamic_cast<TLabel*>(Control)) FLabels.push_back(FCurrentLabel);
  TwwButtonEffects* effects = nullptr;
  if (IsPublishedProp(Control, "ButtonEffects"))
    effects = dynamic_cast<TwwButtonEffects*>(GetObjectProp(Control, "ButtonEffects"));
  if (effects) {
    effects->SetTransparent(ControlOptions.Contains(rvcTransparentButtons));
    effects->SetFlat(ControlOptions.Contains(rvcFlatButtons));
  }
  TwwEditFrame* frame = nullptr;
  if (IsPublishedProp(Control, "Frame")) frame = dynamic_cast<TwwEditFrame*>(GetObjectProp(Control, "Frame"));
  if (frame) {
    // The dialog's frame settings are copied first, so OnSetControlEffects can override them for
    // one control. The event is raised only for controls that have a frame.
    frame->Assign(FEditFrame.get());
    DoSetControlEffects(Form, curField, Control, frame, effects);
  }
  if (OnAfterCreateControl) OnAfterCreateControl(Form, curField, Control);
  if (!dynamic_cast<TLabel*>(Control) && Style == rvsHorizontal && Options.Contains(rvoLabelsBeneathControl) &&
      FCurrentLabel) {
    // The control takes the label's place and the label moves below it. With a label at 10, a
    // control 21 high and a gap of 2, the control goes to 10 and the label to 10 + 21 + 2 - 1 =
    // 32. The control must move first, because the label's position is computed from it.
    Control->SetTop(FCurrentLabel->Top());
    FCurrentLabel->SetTop(Control->Top() + Control->Height() + EditSpacing()->HorizontalView()->BetweenLabelEdit - 1);
  }
}

void TwwRecordViewDialog::DoInitDialog(TForm* Form) {
  if (OnInitDialog) OnInitDialog(Form);
}

void TwwRecordViewDialog::DoCloseDialog(TForm* Form) {
  if (OnCloseDialog) OnCloseDialog(Form);
}

void TwwRecordViewDialog::DoCancelWarning(TForm* Form, bool& CanClose) {
  if (OnCancelWarning) OnCancelWarning(Form, CanClose);
}

void TwwRecordViewDialog::CloseWithOK(TObject*) {
  // Reason 0 makes FormCloseQuery set mrOk again, whatever the modal result is by then. A window
  // that is not modal clears FForm while closing, so nothing may use FForm after Close.
  FCloseReason = 0;
  FForm->SetModalResult(mrOk);
  FForm->Close();
}

void TwwRecordViewDialog::CloseWithCancel(TObject*) {
  // Reason 1 keeps FormCloseQuery from treating this as a plain window close, which counts as OK
  // when rvoCloseIsCancel is off.
  FCloseReason = 1;
  FForm->SetModalResult(mrCancel);
  FForm->Close();
}

// --- fields and controls ------------------------------------------------------

std::vector<TwwRecordViewDialog::TShownField> TwwRecordViewDialog::FieldsToShow() {
  std::vector<TShownField> list;
  TDataSet* ds = GetPrimaryDataSet();
  // A Selected entry is name, width, label and read-only flag, separated by tabs: "Name", "20",
  // "Dish", "T" gives a read-only field 20 characters wide labelled Dish. Without such entries the
  // dataset's own fields are listed in their order.
  if (FSelected->Count() > 0) {
    for (int i = 0; i < FSelected->Count(); ++i) {
      const std::vector<String> parts = Parts(FSelected->Strings(i), '\t');
      TShownField f{ds->FindField(Part(parts, 0)), 0, Part(parts, 2), Part(parts, 3) == "T"};
      // The width is read only for a field that exists, as StrToInt raises on an empty text. An
      // entry without a field stays in the list, because the horizontal layout uses it as a row
      // break.
      if (f.Field) f.DisplayWidth = StrToInt(Part(parts, 1));
      list.push_back(f);
    }
    return list;
  }
  for (int i = 0; i < ds->FieldCount(); ++i) {
    TField* f = ds->Fields()->Fields(i);
    list.push_back({f, f->DisplayWidth(), f->DisplayLabel(), f->ReadOnly});
  }
  return list;
}

bool TwwRecordViewDialog::ShowsField(const TShownField& F) {
  if (!F.Field) return false;
  // Either flag hides the field: the one in its Selected entry or the one on the field itself.
  if (Options.Contains(rvoHideReadOnly) && (F.ReadOnly || F.Field->ReadOnly)) return false;
  if (Options.Contains(rvoHideCalculated) && F.Field->Calculated()) return false;
  return true;
}

int TwwRecordViewDialog::StandardWidth(const TShownField& F) {
  // The font is set on each call because LabelTextWidth leaves the label font on the same canvas.
  // With a "0" of 7 pixels and a display width of 10, the result is 7 * 11 + 3 = 80.
  FForm->Canvas()->SetFont(FForm->Font());
  return FForm->Canvas()->TextWidth("0") * (F.DisplayWidth + 1) + 3;
}

TLabel* TwwRecordViewDialog::CreateLabel(const TShownField& F, bool ForCheckBox) {
  // A check box gets a TwwLabel, which draws the focus frame for it.
  TLabel* label = ForCheckBox ? new TwwLabel(FForm->ScrollBox) : new TLabel(FForm->ScrollBox);
  label->SetParent(FForm->ScrollBox);
  label->Font()->Assign(FLabelFont.get());
  String caption = F.Label;
  // A "~" in the label is shown as a blank, so "Unit~price" reads "Unit price". LabelTextWidth
  // makes the same replacement, so the measured width fits the caption.
  std::replace(caption.begin(), caption.end(), '~', ' ');
  label->SetCaption(caption);
  label->SetAutoSize(false);
  label->SetTransparent(ControlOptions.Contains(rvcTransparentLabels));
  return label;
}

// Moves an existing control into the scroll box and binds it to the field. Returns false when the
// control lacks a data source or field property; the layout then skips it, but it still goes home
// later because it is already recorded in FBorrowed.
bool TwwRecordViewDialog::BorrowControl(TWinControl* Control, const TShownField& F) {
  // Parent, bounds and visibility are noted before anything is changed, as ReturnBorrowedControls
  // can restore only what is recorded here.
  TBorrowed b{Control, Control->Parent(), Control->BoundsRect(), Control->Visible(), false, false, false};
  if (IsPublishedProp(Control, "ButtonEffects"))
    if (auto* e = dynamic_cast<TwwButtonEffects*>(GetObjectProp(Control, "ButtonEffects"))) {
      b.HasEffects = true;
      b.EffectsTransparent = e->Transparent();
      b.EffectsFlat = e->Flat();
    }
  // Both the parent and the control may be destroyed while the window is open; Notification then
  // corrects the entry.
  if (b.Parent) b.Parent->FreeNotification(this);
  Control->FreeNotification(this);
  FBorrowed.push_back(b);
  Control->SetParent(FForm->ScrollBox);
  Control->SetVisible(true);
  if (!SetDataSourceProp(Control, DataSource()) || !SetDataFieldProp(Control, F.Field->FieldName)) return false;
  Control->SetCtl3D(true);
  TwwEditFrame* frame = IsPublishedProp(Control, "Frame") ? dynamic_cast<TwwEditFrame*>(GetObjectProp(Control, "Frame")) : nullptr;
  // A control with an active edit frame draws its own edge, so the normal border is switched on
  // only without one.
  if (!EditFrameActive(frame)) SetBorderStyleProp(Control, true);
  Control->HandleNeeded();
  FControls.push_back(Control);
  return true;
}

// Puts each borrowed control back under its parent with its earlier bounds and visibility. FForm
// must still be set, and the form must not yet be deleted. The list is emptied at the end, so a
// second call does nothing.
void TwwRecordViewDialog::ReturnBorrowedControls() {
  for (TBorrowed& b : FBorrowed) {
    // Skips destroyed controls and those that something else has already moved out of the scroll
    // box.
    if (!b.Control || !FForm || b.Control->Parent() != FForm->ScrollBox) continue;
    // The control is hidden while it changes parent and bounds, so it does not show at its old
    // place inside the new parent; its former visibility comes last.
    b.Control->SetVisible(false);
    b.Control->SetParent(b.Parent);
    b.Control->SetBoundsRect(b.Bounds);
    b.Control->SetVisible(b.Visible);
    // A control going back to a grid loses the 3-D look and border that it was given for this
    // window, and gets its former button effects back.
    if (b.Parent && ClassNameInherits(b.Parent, "TwwDBGrid") && !b.Control->ComponentState().Contains(csDesigning)) {
      b.Control->SetCtl3D(false);
      SetBorderStyleProp(b.Control, false);
      if (b.HasEffects)
        if (auto* e = dynamic_cast<TwwButtonEffects*>(GetObjectProp(b.Control, "ButtonEffects"))) {
          e->SetTransparent(b.EffectsTransparent);
          e->SetFlat(b.EffectsFlat);
        }
    }
    b.Control->RemoveFreeNotification(this);
  }
  FBorrowed.clear();
}

// Picks the control for a field: first a check box named in the control types, then a custom
// control that exists already, and last a new one by field type. Borrowed tells the layout that
// the control belongs elsewhere and must go through BorrowControl; the others are owned by the
// scroll box.
TControl* TwwRecordViewDialog::CreateFieldControl(const TShownField& F, bool& Borrowed) {
  Borrowed = false;
  TField* field = F.Field;
  TDataSet* ds = GetPrimaryDataSet();
  TComponent* infoSource = ControlInfoSource(this, ds);
  if (Options.Contains(rvoUseCustomControls)) {
    if (TStrings* types = GetControlTypeProp(infoSource)) {
      for (int i = 0; i < types->Count(); ++i) {
        const std::vector<String> parts = Parts(types->Strings(i), ';');
        // An entry such as "Active;CheckBox;Yes;No" makes a check box that stores Yes and No for
        // the field Active. Entries with fewer than four parts are passed over.
        if (parts.size() >= 4 && parts[0] == field->FieldName && parts[1] == "CheckBox") {
          auto* box = new TwwDBCheckBox(FForm->ScrollBox);
          box->SetParent(FForm->ScrollBox);
          box->SetValueChecked(parts[2]);
          box->SetValueUnchecked(parts[3]);
          // The box carries no caption of its own, because the layout places a separate label for
          // it.
          box->SetCaption("");
          box->SetWidth(17);
          if (F.ReadOnly || field->Calculated()) box->SetTabStop(false);
          return box;
        }
      }
    }
    TWinControl* custom = nullptr;
    if (FindCustomEditControl(this, OwnerFormOrFrameOf(this), field, custom) && custom) {
      Borrowed = true;
      return custom;
    }
  }
  // The first match decides, so a field that IsRichTextField accepts gets the rich edit even if
  // its type is a memo type. Memo fields get TwwDBEditMemo when the edit frame is active and
  // TwwDBMemo otherwise; whatever is left over gets a plain edit.
  TWinControl* control = nullptr;
  if (dynamic_cast<TDateTimeField*>(field) && Options.Contains(rvoUseDateTimePicker))
    control = new TwwDBDateTimePicker(FForm->ScrollBox);
  else if (IsRichTextField(field, true))
    control = new TwwDBRichEdit(FForm->ScrollBox);
  else if (field->DataType() == ftMemo || field->DataType() == ftFmtMemo || field->DataType() == ftWideMemo)
    control = EditFrameActive(FEditFrame.get()) ? static_cast<TWinControl*>(new TwwDBEditMemo(FForm->ScrollBox))
                                                : static_cast<TWinControl*>(new TwwDBMemo(FForm->ScrollBox));
  else if (field->DataType() == ftGraphic)
    control = new TDBImage(FForm->ScrollBox);
  else
    control = new TwwDBEdit(FForm->ScrollBox);
  control->SetParent(FForm->ScrollBox);
  return control;
}

// Binds a newly created control to its field and sets its colour, length limit and height.
// Borrowed controls and check boxes do not pass through here.
void TwwRecordViewDialog::PrepareCreatedControl(TControl* Control, const TShownField& F) {
  TField* field = F.Field;
  SetDataSourceProp(Control, DataSource());
  SetDataFieldProp(Control, field->FieldName);
  auto* win = dynamic_cast<TWinControl*>(Control);
  if (F.ReadOnly || field->Calculated()) {
    Control->SetColor(ReadOnlyColor);
    if (win) win->SetTabStop(false);
  }
  // Typing is limited to the size of the string field, 30 characters for a size of 30; a field
  // with an edit mask gets no limit here.
  if (auto* edit = dynamic_cast<TwwDBEdit*>(Control))
    if (field->DataType() == ftString && field->EditMask.empty()) edit->SetMaxLength(field->Size());
  // A memo that takes Enter for itself would stop KeyDownInForm from moving on, as that method
  // leaves Enter to controls that want returns.
  if (Options.Contains(rvoEnterToTab)) {
    if (auto* memo = dynamic_cast<TCustomMemo*>(Control)) memo->SetWantReturns(false);
    if (auto* memo = dynamic_cast<TwwDBEditMemo*>(Control)) memo->SetWantReturns(false);
  }
  if (!IsSingleLineEdit(Control)) {
    FForm->Canvas()->SetFont(FForm->Font());
    // The height covers the configured number of text lines: with text 13 pixels high and 2 lines,
    // 13 * 2 + 8 = 34.
    Control->SetHeight(FForm->Canvas()->TextHeight("0") * LinesPerMemoControl + 8);
  }
  // A calculated field is coloured and left out of the tab order but stays enabled; only the
  // read-only flag of the shown entry disables the control.
  if (F.ReadOnly && !field->Calculated()) Control->SetEnabled(false);
}

void TwwRecordViewDialog::ApplyPictureMask(TControl* Control, TField* Field) {
  auto* edit = dynamic_cast<TwwCustomMaskEdit*>(Control);
  if (!edit) return;
  bool autoFill = true, second = true;
  String mask;
  GetFieldPictureMask(PictureMaskSource(this, GetPrimaryDataSet()), Field->FieldName, true, autoFill, second, mask);
  // Without a mask for the field the control's own picture settings stay untouched.
  if (mask.empty()) return;
  edit->Picture()->SetPictureMask(mask);
  edit->Picture()->SetAutoFill(autoFill);
  edit->Picture()->SetAllowInvalidExit(false);
}

void TwwRecordViewDialog::LimitWidth(TControl* Control, int Available) {
  // With 300 available, rvoShortenEditBox cuts 400 to 300 and leaves 200, while
  // rvoConsistentEditWidth widens 200 to 300 and leaves 400. With both options the width is
  // exactly 300.
  if (Options.Contains(rvoShortenEditBox) && Control->Width() > Available) Control->SetWidth(Available);
  if (Options.Contains(rvoConsistentEditWidth) && Control->Width() < Available) Control->SetWidth(Available);
}

// --- layouts ------------------------------------------------------------------

namespace {

int LabelTextWidth(TCanvas* Canvas, TFont* Font, const String& Text) {
  Canvas->SetFont(Font);
  String s = Text;
  std::replace(s.begin(), s.end(), '~', ' ');
  return Canvas->TextWidth(s);
}

}  // namespace

// Places one field per row, with right-aligned labels in a column at the left. A first pass
// measures labels and fields to fix the column and the window width; a second pass creates the
// controls and moves y down by one row each.
void TwwRecordViewDialog::BuildVerticalLayout() {
  TwwMargin* m = FMargin.get();
  TwwVertEditSpacing* sp = FEditSpacing->VerticalView();
  TCanvas* canvas = FForm->Canvas();
  std::vector<TShownField> fields = FieldsToShow();
  int labelWidth = 0, widest = 0;
  for (const TShownField& f : fields) {
    if (!ShowsField(f)) continue;
    labelWidth = std::max(labelWidth, LabelTextWidth(canvas, FLabelFont.get(), f.Label));
    widest = std::max(widest, StandardWidth(f));
  }
  // With a left offset of 8, a widest label of 60 and a gap of 6, the controls start at 74.
  // FormResized uses the same value later to stretch them.
  FControlLeft = m->LeftOffset + labelWidth + sp->BetweenLabelEdit;
  TRect work;
  GetWorkArea(work);
  const int navigatorWidth = FForm->Navigator ? 8 + FForm->Navigator->ButtonsWidth() : 0;
  int width = FFormPosition->Width >= 1 ? FFormPosition->Width
                                        : FForm->RecordPanel->Left() + 6 + FControlLeft + widest + m->RightOffset + 14;
  // The navigator's buttons set a lower limit even for a width fixed in FormPosition. The limit of
  // the work area comes after it and so wins on a narrow screen.
  width = std::max(width, navigatorWidth + m->RightOffset + 14);
  width = std::min(width, RectWidth(work) - m->RightOffset - 14);
  SizeForm(width, FForm->Height());
  const int available = width - FControlLeft - m->RightOffset - 20;

  int y = m->TopOffset;
  int widestPlaced = 0;
  TControl* last = nullptr;
  for (const TShownField& f : fields) {
    if (!ShowsField(f)) continue;
    bool accept = true;
    // The handler is asked before anything is created, so a refused field leaves no control, no
    // label and no empty row.
    DoBeforeCreateControl(FForm, f.Field, accept);
    if (!accept) continue;
    bool borrowed = false;
    TControl* control = CreateFieldControl(f, borrowed);
    const bool checkBox = dynamic_cast<TwwDBCheckBox*>(control) != nullptr;
    TLabel* label = CreateLabel(f, checkBox);
    // The label sits a little below the control's top, so that its text lines up: 4 pixels for
    // edits and 1 for check boxes.
    label->SetBounds(m->LeftOffset, y + (checkBox ? 1 : 4), labelWidth, label->Height());
    label->SetAlignment(taRightJustify);
    FCurrentLabel = label;
    DoAfterCreateControl(FForm, f.Field, label);
    if (borrowed) {
      auto* win = static_cast<TWinControl*>(control);
      // On failure the row is not advanced, so the next field takes this position.
      if (!BorrowControl(win, f)) continue;
      label->SetFocusControl(win);
      int w = ClassNameInherits(win, "TwwCustomRichEdit") ? available : StandardWidth(f);
      if (Options.Contains(rvoSetControlMinWidth)) w = std::max(w, label->Width() + 1);
      win->SetBounds(FControlLeft, y, w, win->Height());
      LimitWidth(win, available);
      DoAfterCreateControl(FForm, f.Field, win);
      // The width is limited again because an event handler may have changed it in the call
      // before.
      LimitWidth(win, available);
    } else if (checkBox) {
      auto* box = static_cast<TwwDBCheckBox*>(control);
      box->SetDataSource(DataSource());
      box->SetDataField(f.Field->FieldName);
      // The check box needs its label to repaint it whenever the focus comes or goes.
      box->Label = label;
      label->SetFocusControl(box);
      box->SetLeft(FControlLeft);
      box->SetTop(y);
      FControls.push_back(box);
      DoAfterCreateControl(FForm, f.Field, box);
    } else {
      label->SetFocusControl(dynamic_cast<TWinControl*>(control));
      PrepareCreatedControl(control, f);
      int w = StandardWidth(f);
      if (!IsSingleLineEdit(control) && Options.Contains(rvoMaximizeMemoWidth)) w = available;
      // The drop-down button takes part of the picker's width, so its width is added to keep room
      // for the text.
      if (auto* picker = dynamic_cast<TwwDBDateTimePicker*>(control)) w += picker->ButtonWidth();
      control->SetBounds(FControlLeft, y, w, control->Height());
      LimitWidth(control, available);
      ApplyPictureMask(control, f.Field);
      FControls.push_back(control);
      DoAfterCreateControl(FForm, f.Field, control);
      LimitWidth(control, available);
    }
    widestPlaced = std::max(widestPlaced, control->Width());
    y += control->Height() + sp->BetweenRow;
    last = control;
  }
  if (FMenu && FMenu->Items()->Count() > 0) FForm->SetMenu(FMenu);
  // The loop added a row gap after the last control too, and it is taken back here. With a top
  // offset of 8, two controls 21 high, gaps of 5 and a bottom offset of 8, y goes from 60 to 63.
  y += m->BottomOffset - sp->BetweenRow;
  FinishWindowSize(y, y, sp->BetweenRow + (last ? last->Height() : 0),
                   FForm->RecordPanel->Left() + 6 + FControlLeft + widestPlaced + m->RightOffset + 14,
                   Options.Contains(rvoConsistentEditWidth) ? widestPlaced : FControlLeft + widest + m->RightOffset,
                   false);
}

// The window's size; its panels follow at once (a window not yet shown gets
// no size messages).
void TwwRecordViewDialog::SizeForm(int Width, int Height) {
  // Both layouts and FinishWindowSize rely on the panel sizes being up to date right after this
  // call.
  FForm->SetBounds(FForm->Left(), FForm->Top(), Width, Height);
  FForm->Realign();
}

// Sets the final window size and the scroll ranges once the fields are placed. Height is settled
// first, because it decides whether a vertical scroll bar takes up width; the width then decides
// whether a horizontal one takes up height.
void TwwRecordViewDialog::FinishWindowSize(int NeededHeight, int Y, int Increment, int NeededWidth, int HorzRange,
                                           bool Horizontal) {
  TRect work;
  GetWorkArea(work);
  const int okPanel = FForm->OKCancelPanel ? FForm->OKCancelPanel->Height() : 0;
  int needed = GetSystemMetrics(SM_CYCAPTION) + FForm->RecordPanel->Top() + NeededHeight + okPanel + 21;
  if (FMenu && BorderStyle != bsDialog) needed += GetSystemMetrics(SM_CYMENU);
  // Kept before any limit is applied: FormResized compares the window's height with it to leave
  // room for the vertical scroll bar.
  FNeededHeight = needed;
  // A height set in FormPosition only limits the window: with 300 needed, a setting of 400 still
  // gives 300, while 200 gives 200.
  int height = FFormPosition->Height >= 1 ? std::min(needed, FFormPosition->Height) : needed;
  FTooTall = height > RectHeight(work) - 12;
  if (FTooTall) height = RectHeight(work) - 12;
  SizeForm(FForm->Width(), height);
  TScrollBox* box = FForm->ScrollBox;
  box->VertScrollBar()->SetMargin(6);
  box->VertScrollBar()->SetIncrement(Increment);
  box->VertScrollBar()->SetRange(Y);
  int width = FForm->Width();
  // The fields do not fit the panel's height, so the window grows by the width of the vertical
  // scroll bar instead of losing that space.
  if (FForm->RecordPanel->Height() - 12 < Y) width += GetSystemMetrics(SM_CXVSCROLL);
  FNeededWidth = NeededWidth;
  // Only the horizontal layout shrinks the window to its widest row, as it started from a width of
  // at least 400 unless one was set.
  if (Horizontal && width >= NeededWidth)
    width = NeededWidth + (FForm->RecordPanel->Height() - 12 < Y ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  width = std::min(width, RectWidth(work));
  // If the fields still do not fit across, the window gets higher by the horizontal scroll bar, so
  // the bar does not cover the last row.
  if (width < NeededWidth) SizeForm(FForm->Width(), FForm->Height() + GetSystemMetrics(SM_CYHSCROLL));
  SizeForm(width, FForm->Height());
  box->HorzScrollBar()->SetMargin(6);
  box->HorzScrollBar()->SetRange(HorzRange - (FTooTall ? GetSystemMetrics(SM_CXVSCROLL) : 0));
}

// Places fields side by side, each label above its control, and starts a new row when the next
// field does not fit. x is the offset within the row, y the top of the row's labels, and tallest
// the highest control of the row so far.
void TwwRecordViewDialog::BuildHorizontalLayout() {
  TwwMargin* m = FMargin.get();
  TwwHorzEditSpacing* sp = FEditSpacing->HorizontalView();
  TCanvas* canvas = FForm->Canvas();
  std::vector<TShownField> fields = FieldsToShow();
  FControlLeft = m->LeftOffset;
  int widest = 0;
  for (const TShownField& f : fields)
    if (ShowsField(f)) widest = std::max(widest, StandardWidth(f));
  TRect work;
  GetWorkArea(work);
  const int navigatorWidth = FForm->Navigator ? 8 + FForm->Navigator->ButtonsWidth() : 0;
  int width = FFormPosition->Width >= 1
                  ? FFormPosition->Width
                  : std::max(400, FForm->RecordPanel->Left() + 6 + FControlLeft + widest + m->RightOffset + 14);
  width = std::max(width, navigatorWidth + m->RightOffset + 14);
  width = std::min(width, RectWidth(work) - m->RightOffset - 14);
  SizeForm(width, FForm->Height());
  const int rowWidth = width - 6 - FControlLeft - m->RightOffset - 20;
  canvas->SetFont(FLabelFont.get());
  const int labelHeight = canvas->TextHeight("0");

  int y = m->TopOffset, x = 0, tallest = 0, widestRow = 0, widestControl = 0;
  auto newRow = [&] {
    x = 0;
    // A row takes a label line, the gap, its tallest control and the row gap: 13 + 2 + 21 + 5
    // moves y down by 41.
    y += sp->BetweenLabelEdit + tallest + sp->BetweenRow + labelHeight;
    tallest = 0;
  };
  for (const TShownField& f : fields) {
    // This test must come before ShowsField, which would drop the entry without breaking the row.
    if (!f.Field) {
      // A Selected entry naming no field breaks the row.
      newRow();
      continue;
    }
    if (!ShowsField(f)) continue;
    const int labelText = LabelTextWidth(canvas, FLabelFont.get(), f.Label);
    const bool blob = f.Field->IsBlob();
    int planned = blob && Options.Contains(rvoMaximizeMemoWidth) ? rowWidth : StandardWidth(f);
    // With a row of 400, x at 300 and a gap of 10, a field of 80 needs 390 and stays, while one of
    // 100 needs 410 and wraps. At x = 0 it never wraps, so a field wider than the row leaves no
    // empty row above it.
    if (x > 0 && rowWidth < std::max(planned, sp->LabelIndent + labelText) + sp->BetweenEditsInRow + x) newRow();
    bool accept = true;
    DoBeforeCreateControl(FForm, f.Field, accept);
    if (!accept) continue;
    bool borrowed = false;
    TControl* control = CreateFieldControl(f, borrowed);
    const bool checkBox = dynamic_cast<TwwDBCheckBox*>(control) != nullptr;
    TLabel* label = CreateLabel(f, checkBox);
    label->SetBounds(m->LeftOffset + x + sp->LabelIndent, y, labelText, labelHeight);
    label->SetAlignment(taLeftJustify);
    FCurrentLabel = label;
    DoAfterCreateControl(FForm, f.Field, label);
    const int controlTop = y + sp->BetweenLabelEdit + labelHeight;
    if (borrowed) {
      auto* win = static_cast<TWinControl*>(control);
      if (!BorrowControl(win, f)) continue;
      label->SetFocusControl(win);
      int w = ClassNameInherits(win, "TwwCustomRichEdit") && Options.Contains(rvoMaximizeMemoWidth)
                  ? std::max(widest, rowWidth)
                  : (Options.Contains(rvoSetControlMinWidth) ? labelText + 1 : StandardWidth(f));
      if (Options.Contains(rvoShortenEditBox)) w = std::min(w, rowWidth);
      win->SetBounds(FControlLeft + x, controlTop, w, win->Height());
      DoAfterCreateControl(FForm, f.Field, win);
    } else if (checkBox) {
      auto* box = static_cast<TwwDBCheckBox*>(control);
      box->SetDataSource(DataSource());
      box->SetDataField(f.Field->FieldName);
      box->Label = label;
      label->SetFocusControl(box);
      // A check box takes the height of the tallest control so far in its row, so that it lines up
      // with its neighbours.
      box->SetBounds(FControlLeft + x, controlTop, 17, std::max(box->Height(), tallest));
      FControls.push_back(box);
      DoAfterCreateControl(FForm, f.Field, box);
    } else {
      label->SetFocusControl(dynamic_cast<TWinControl*>(control));
      PrepareCreatedControl(control, f);
      int left = FControlLeft + x;
      int w = StandardWidth(f);
      if (!IsSingleLineEdit(control) && Options.Contains(rvoMaximizeMemoWidth)) {
        w = std::max(widest, rowWidth);
        // A memo of full width starts its own row unless it is already first. Its label was placed
        // in the old row and has to move along.
        if (x > 0) {
          newRow();
          label->SetBounds(m->LeftOffset + sp->LabelIndent, y, labelText, labelHeight);
        }
        left = FControlLeft;
      }
      if (auto* picker = dynamic_cast<TwwDBDateTimePicker*>(control)) w += picker->ButtonWidth();
      // The top is computed again from y instead of using controlTop, because the new row started
      // for a wide memo has changed y.
      control->SetBounds(left, y + sp->BetweenLabelEdit + labelHeight, w, control->Height());
      if (Options.Contains(rvoShortenEditBox) && control->Width() > rowWidth) control->SetWidth(rowWidth);
      FControls.push_back(control);
      DoAfterCreateControl(FForm, f.Field, control);
      if (Options.Contains(rvoSetControlMinWidth)) control->SetWidth(std::max(control->Width(), labelText + 1));
      ApplyPictureMask(control, f.Field);
    }
    tallest = std::max(tallest, control->Height());
    widestControl = std::max(widestControl, control->Width());
    // The wider of control and indented label decides where the next field starts. With a control
    // of 80, a label of 54 including its indent and a gap of 10, x grows by 90, but the row's
    // width counts only 80.
    x += std::max(control->Width(), labelText + sp->LabelIndent) + sp->BetweenEditsInRow;
    widestRow = std::max(widestRow, x - sp->BetweenEditsInRow);
  }
  if (FMenu && FMenu->Items()->Count() > 0) FForm->SetMenu(FMenu);
  // Closes the last row, which newRow has not added to y, with the bottom offset in place of a row
  // gap.
  y += sp->BetweenLabelEdit + tallest + labelHeight + m->BottomOffset;
  FinishWindowSize(y, y, tallest + sp->BetweenRow,
                   FForm->RecordPanel->Left() + 6 + FControlLeft + widestRow + m->RightOffset + 14,
                   FControlLeft + widestControl + m->RightOffset, true);
}

void TwwRecordViewDialog::PlaceLabelsBeneath() {
  if (Style != rvsHorizontal || !Options.Contains(rvoLabelsBeneathControl)) return;
  const int gap = FEditSpacing->HorizontalView()->BetweenLabelEdit;
  for (std::size_t i = 0; i < FControls.size() && i < FLabels.size(); ++i) {
    TControl* c = FControls[i];
    TLabel* l = FLabels[i];
    // Pairs that DoAfterCreateControl has already swapped have the control above the label and are
    // left alone, so running this on each show does not swap them back.
    if (!c || !l || c->Top() < l->Top()) continue;
    c->SetTop(l->Top());
    l->SetTop(c->Top() + c->Height() + gap - 1);
  }
}

// --- running ------------------------------------------------------------------

bool TwwRecordViewDialog::Execute() {
  // Builds and shows the window. A modal window returns true only when it ended with mrOk; a
  // window that is not modal returns true as soon as it is shown. Without an active dataset, or
  // when the window is already open, the result is false.
  TDataSet* ds = GetPrimaryDataSet();
  if (!DataSource() || !ds) {
    MessageDlg("没有设置数据源，或数据源没有数据集。", mtWarning, {mbOK});
    return false;
  }
  if (!ds->Active()) {
    MessageDlg("数据集须先打开。", mtWarning, {mbOK});
    return false;
  }
  FCloseReason = 2;
  // A window that is still open is only brought up again, with the close reason reset, and no
  // second one is built.
  if (FForm) {
    FForm->Show();
    return false;
  }
  FForm = new TwwRecordViewForm(Application);
  TwwRecordViewForm* form = FForm;
  try {
    form->SetBorderStyle(BorderStyle);
    // The panels fill the window; only the record panel's box scrolls.
    form->SetAutoScroll(false);
    form->Dialog = this;
    FControls.clear();
    FLabels.clear();
    form->SetCaption(Caption);
    form->Font()->Assign(FFont.get());
    // The form must see keys before the focused control does, or KeyDownInForm could not handle
    // Escape, Enter and Tab for the whole window.
    form->KeyPreview = true;
    form->OnShow = TNotifyEvent(this, &TwwRecordViewDialog::FormShown);
    form->OnClose = TCloseEvent(this, &TwwRecordViewDialog::FormClosed);
    form->OnCloseQuery = TCloseQueryEvent(this, &TwwRecordViewDialog::FormCloseQuery);

    if (!Options.Contains(rvoHideNavigator)) {
      auto* panel = new TPanel(form);
      panel->SetParent(form);
      panel->SetAlign(alTop);
      panel->SetCaption("");
      panel->SetHeight(41);
      panel->SetTabOrder(0);
      form->NavigatorPanel = panel;
      TwwDBNavigator* nav = FNavigator;
      if (nav) {
        // The former parent is kept, since the navigator must leave the form again before the form
        // is deleted.
        FNavigatorParent = nav->Parent();
        nav->SetParent(panel);
        nav->SetVisible(true);
      } else {
        nav = new TwwDBNavigator(form);
        nav->SetParent(panel);
        nav->SetAutosizeStyle(asNone);
        nav->SetNavShowHint(true);
        nav->SetFlat(NavigatorFlat);
        nav->SetButtonStyleSet(NavigatorButtons);
      }
      nav->SetBounds(8, 8, nav->Width(), 25);
      nav->SetDataSource(DataSource());
      nav->SetTabOrder(0);
      // A flat navigator gets a tighter panel: with a height of 25 it sits at 1 in a panel 27
      // high.
      if (nav->Flat()) {
        nav->SetTop(1);
        panel->SetHeight(nav->Height() + 2);
      }
      form->Navigator = nav;
    }

    auto* record = new TPanel(form);
    record->SetName("RecordPanel");
    record->SetParent(form);
    record->SetTop(41);
    record->SetAlign(alClient);
    record->SetBevelInner(bvLowered);
    record->SetBorderWidth(4);
    record->SetCaption("");
    record->SetTabOrder(1);
    form->RecordPanel = record;

    if (OKCancelOptions.Contains(rvokShowOKCancel)) {
      auto* user = new TPanel(form);
      user->SetName("UserPanel");
      user->SetParent(form);
      user->SetAlign(alBottom);
      user->SetCaption("");
      user->SetTabOrder(0);
      form->OKCancelPanel = user;
      FOKButton = CreateDialogButton(form, bkOK);
      FCancelButton = CreateDialogButton(form, bkCancel);
      for (TButton* b : {FOKButton, FCancelButton}) {
        b->SetParent(user);
        b->SetTabStop(false);
        b->SetVisible(true);
      }
      // OK is not the default button when Enter moves between fields, as Enter would then close
      // the window instead.
      FOKButton->SetDefault(!Options.Contains(rvoEnterToTab));
      // Escape is left to KeyDownInForm, which first undoes a changed edit and only then cancels
      // the window.
      FCancelButton->SetCancel(false);
      FOKButton->OnClick = TNotifyEvent(this, &TwwRecordViewDialog::CloseWithOK);
      FCancelButton->OnClick = TNotifyEvent(this, &TwwRecordViewDialog::CloseWithCancel);
      const int frame = GetSystemMetrics(SM_CYDLGFRAME);
      // The height uses the OK button's top as it was created, so it has to be computed before the
      // next two lines move the buttons.
      user->SetHeight(2 * frame + FOKButton->Top() + FOKButton->Height() + 10);
      FOKButton->SetTop(frame + 5);
      FCancelButton->SetTop(frame + 5);
    }

    auto* box = new TScrollBox(form);
    box->SetParent(record);
    box->SetBounds(6, 6, box->Width(), box->Height());
    box->SetAlign(alClient);
    box->SetAutoScroll(false);
    box->SetBorderStyle(bsNone);
    box->SetTabOrder(0);
    form->ScrollBox = box;

    if (Style == rvsHorizontal) BuildHorizontalLayout();
    else BuildVerticalLayout();

    // Filling the controls may have marked them as changed. The marks are cleared so that
    // AnyControlModified reports only what is typed later.
    for (TControl* c : FControls) {
      if (auto* edit = dynamic_cast<TCustomEdit*>(c)) edit->SetModified(false);
      else if (auto* win = dynamic_cast<TWinControl*>(c)) win->Perform(EM_SETMODIFY, 0, 0);
    }

    TRect work;
    GetWorkArea(work);
    // A position below 1 means centred: a window 800 wide in a work area from 0 to 1920 gets left
    // = 560.
    const int left = FFormPosition->Left >= 1 ? FFormPosition->Left : work.left + (RectWidth(work) - form->Width()) / 2;
    const int top = FFormPosition->Top >= 1 ? FFormPosition->Top : work.top + (RectHeight(work) - form->Height()) / 2;
    form->SetPosition(poDesigned);
    form->SetBounds(left, top, form->Width(), form->Height());
    form->Realign();
    if (form->Navigator) form->Navigator->SetWidth(form->NavigatorPanel->Width() - 10);
    // The resize handler is attached only after the layout, since it needs the control column and
    // the needed height. It is then called once by hand for the first arrangement.
    form->OnResize = TNotifyEvent(this, &TwwRecordViewDialog::FormResized);
    FormResized(form);
  } catch (...) {
    // On a failure halfway, foreign controls leave the form before it is deleted. FForm is cleared
    // only after ReturnBorrowedControls, which needs it to recognise them.
    ReturnBorrowedControls();
    if (FNavigator && FNavigatorParent) FNavigator->SetParent(FNavigatorParent);
    FForm = nullptr;
    delete form;
    throw;
  }

  // The window outlives this call, so FormClosed returns the navigator and has the form freed when
  // it closes.
  if (!Options.Contains(rvoModalForm)) {
    form->Show();
    form->SetModalResult(mrCancel);
    return true;
  }
  int result = mrCancel;
  try {
    result = form->ShowModal();
  } catch (...) {
    ReturnBorrowedControls();
    if (FNavigator && FNavigatorParent) {
      FNavigator->SetVisible(false);
      FNavigator->SetParent(FNavigatorParent);
    }
    FForm = nullptr;
    delete form;
    throw;
  }
  // For a modal window FormClosed has already returned the borrowed controls; the navigator and
  // the form are left for this place.
  if (FNavigator && FNavigatorParent) {
    FNavigator->SetVisible(false);
    FNavigator->SetParent(FNavigatorParent);
  }
  FForm = nullptr;
  delete form;
  return result == mrOk;
}

bool TwwRecordViewDialog::AnyControlModified() {
  for (TControl* c : FControls) {
    if (auto* edit = dynamic_cast<TCustomEdit*>(c)) {
      if (edit->Modified()) return true;
    } else if (auto* win = dynamic_cast<TWinControl*>(c)) {
      // Controls that are not edits are asked by window message, and only if they have a window,
      // so that the question does not create one.
      if (win->HandleAllocated() && win->Perform(EM_GETMODIFY, 0, 0) != 0) return true;
    }
  }
  return false;
}

// Handles Ctrl+Enter, Escape, Enter and Tab for the window. Setting Key to 0 marks the key as
// used; other keys and combinations with Alt go on unchanged.
void TwwRecordViewDialog::KeyDownInForm(WORD& Key, TShiftState Shift) {
  if (Shift.Contains(ssAlt) || !FForm) return;
  TWinControl* focused = FForm->ActiveControl();
  if (Key == VK_RETURN && Shift.Contains(ssCtrl)) {
    // Ctrl+Enter accepts a modal window unless Enter is set to move between fields. FormCloseQuery
    // lets this mrOk pass whatever the close reason is.
    if (FForm->Modal() && !Options.Contains(rvoEnterToTab)) {
      FForm->SetModalResult(mrOk);
      Key = 0;
    }
    return;
  }
  if (!focused) return;
  if (Key == VK_ESCAPE) {
    // A control with changed text takes the key first and undoes them.
    auto* edit = dynamic_cast<TCustomEdit*>(focused);
    if (edit && edit->Modified()) {
      if (auto* db = dynamic_cast<TwwDBCustomEdit*>(edit)) {
        db->Reset();
        db->SelectAll();
      } else {
        focused->Perform(WM_CHAR, VK_ESCAPE, 0);
      }
      // If the undo worked, Escape is used up and the window stays open; a second Escape then
      // closes it.
      if (!edit->Modified()) {
        Key = 0;
        return;
      }
    }
    Key = 0;
    TWinControl* now = FForm->ActiveControl();
    auto* nowEdit = dynamic_cast<TCustomEdit*>(now);
    if (!now || !nowEdit || !nowEdit->Modified()) {
      FForm->SetModalResult(mrCancel);
      FCloseReason = 1;
      // A modal window ends by its modal result alone, while one that is not modal has to be
      // closed here.
      if (!FForm->Modal()) FForm->Close();
    }
    return;
  }
  const bool shift = Shift.Contains(ssShift);
  const bool wantsTabs = IsPublishedProp(focused, "WantTabs") && GetOrdProp(focused, "WantTabs") != 0;
  // Enter moves on only with rvoEnterToTab and only from a control that does not want returns; Tab
  // moves unless the control wants tabs. Shift reverses the direction.
  if ((Key == VK_RETURN && Options.Contains(rvoEnterToTab) && !GetWantReturnsProp(focused)) ||
      (Key == VK_TAB && !wantsTabs)) {
    FForm->SelectNext(focused, !shift, true);
    Key = 0;
  }
}

void TwwRecordViewDialog::FormCloseQuery(TObject*, bool& CanClose) {
  // Settles the modal result that FormClosed acts on, and asks the user when changes would be
  // lost. OK, or a plain close without rvoCloseIsCancel, passes without a question.
  CanClose = true;
  if ((FCloseReason == 2 && !Options.Contains(rvoCloseIsCancel)) || FCloseReason == 0) FForm->SetModalResult(mrOk);
  if (FForm->ModalResult() == mrOk) return;
  TDataSet* ds = GetPrimaryDataSet();
  const bool browsing = !ds || ds->State() == dsBrowse;
  // Nothing is asked if confirmation is off. Nothing is asked either if no control has changed and
  // there is no pending record to cancel; an unchanged window over a dataset in edit state still
  // asks when rvokAutoCancelRec is set.
  if ((!AnyControlModified() && (!OKCancelOptions.Contains(rvokAutoCancelRec) || browsing)) ||
      !Options.Contains(rvoConfirmCancel)) {
    FForm->SetModalResult(mrCancel);
    return;
  }
  if (OnCancelWarning) {
    DoCancelWarning(FForm, CanClose);
    if (CanClose) FForm->SetModalResult(mrCancel);
    return;
  }
  switch (MessageDlg(GlobalIntl->UserMessages()->RecordViewExitWarning, mtConfirmation, {mbYes, mbNo, mbCancel})) {
    // Yes turns the cancel into an OK, so FormClosed posts the record if rvokAutoPostRec is set.
    case mrYes: FForm->SetModalResult(mrOk); break;
    case mrNo: FForm->SetModalResult(mrCancel); break;
    default:
      CanClose = false;
      // The window stays open, so the reason of this attempt is reset and the next close is judged
      // afresh.
      FCloseReason = 2;
      break;
  }
}

void TwwRecordViewDialog::FormClosed(TObject*, TCloseAction& Action) {
  try {
    DoCloseDialog(FForm);
  } catch (Exception& e) {
    Application->ShowException(&e);
    // An exception from the close handler keeps the window open, before the record or the borrowed
    // controls are touched.
    Action = caNone;
    return;
  }
  TDataSet* ds = GetPrimaryDataSet();
  const bool ok = FForm->ModalResult() == mrOk;
  if (OKCancelOptions.Contains(rvokAutoCancelRec) && !ok) {
    if (ds) ds->Cancel();
  } else {
    try {
      // The focused control has not been left yet; CM_EXIT lets it write its text to the field
      // before the record is posted.
      if (TWinControl* focused = FForm->ActiveControl()) focused->Perform(CM_EXIT, 0, 0);
      if (OKCancelOptions.Contains(rvokAutoPostRec) && ok && ds && (ds->State() == dsEdit || ds->State() == dsInsert))
        ds->Post();
    } catch (Exception& e) {
      // The record could not be written: the window stays open with what
      // was typed, so that nothing is lost.
      Application->ShowException(&e);
      Action = caNone;
      FCloseReason = 2;
      return;
    }
  }
  // The menu belongs to the owner of the dialog and is detached before the form goes away.
  FForm->SetMenu(nullptr);
  if (!FForm->Modal()) {
    if (FNavigator && FNavigatorParent) {
      FNavigator->SetVisible(false);
      FNavigator->SetParent(FNavigatorParent);
    }
    Action = caFree;
  }
  ReturnBorrowedControls();
  // FForm is cleared last, because ReturnBorrowedControls needs it. For a modal window Execute
  // still has to clear it and delete the form.
  if (!FForm->Modal()) FForm = nullptr;
}

void TwwRecordViewDialog::FormShown(TObject*) {
  // Labels are moved first, so an OnInitDialog handler finds the controls at their final places.
  PlaceLabelsBeneath();
  DoInitDialog(FForm);
  Screen->SetCursor(crDefault);
}

void TwwRecordViewDialog::FormResized(TObject*) {
  if (!FForm) return;
  const int width = FForm->Width();
  if (Options.Contains(rvoConsistentEditWidth) && Style == rvsVertical) {
    // Repeats the width calculation of the vertical layout for the new window width: 500 wide with
    // the column at 74 and a right offset of 8 gives 398. When the window is lower than its fields
    // need, the scroll bar's width is taken off too.
    int w = width - FControlLeft - FMargin->RightOffset - 20;
    if (FForm->Height() < FNeededHeight) w -= GetSystemMetrics(SM_CXVSCROLL);
    for (TControl* c : FControls) c->SetWidth(w);
  }
  if (FOKButton && FCancelButton && FForm->OKCancelPanel) {
    const int panel = FForm->OKCancelPanel->Width();
    const int ok = FOKButton->Width();
    // Too narrow a window gets the buttons from the left edge, otherwise they stand at the right.
    // With buttons 75 wide and a panel of 300 they go to 114 and 202; below a window width of 191
    // they go to 5 and 93.
    if (width < FOKButton->Width() + FCancelButton->Width() + 41) {
      FOKButton->SetLeft(5);
      FCancelButton->SetLeft(ok + 18);
    } else {
      FOKButton->SetLeft(panel - 2 * ok - 36);
      FCancelButton->SetLeft(panel - ok - 23);
    }
  }
  if (FForm->Navigator && FForm->NavigatorPanel) FForm->Navigator->SetWidth(FForm->NavigatorPanel->Width() - 10);
  if (OnResizeDialog) OnResizeDialog(FForm);
}
