// The field link of the family's data-aware controls and the data-aware
// edit: binding, the text and value it shows and posts, read-only state,
// focus and keys.
#include <algorithm>

#include "classes/TypInfo.h"
#include "gridB/DBCtrlsEh.h"
#include "gridB/DBGridEhUtils.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

// Carries data between a dataset field, or a value the control keeps itself, and the text of an
// edit box. A record change runs from the link's RecordChanged through OnDataChange into
// LinkDataChanged, which sets mask, length limit and text while FLinkSetting keeps Change from
// marking that as typing. A key goes the other way: KeyPress or KeyDown calls StartEdit, the
// link's editing state lifts the box's read-only flag, Change marks the link modified, and DoExit
// has the link post through PostToLink and WriteText. Posting has to come before the focus flag
// drops, because SetHasFocus reloads a bound edit from its record. FPosting stops setters called
// inside OnUpdateData from posting again.
QUILLA_PUBLISHED(TEditImageEh,
  Property("ImageIndex", &Self::ImageIndex, &Self::SetImageIndex).Default(-1),
  Property("Images", &Self::Images, &Self::SetImages),
  Property("UseImageHeight", &Self::UseImageHeight, &Self::SetUseImageHeight).Default(true),
  Property("Visible", &Self::Visible, &Self::SetVisible).Default(false),
  Property("Width", &Self::Width, &Self::SetWidth).Default(0))

QUILLA_IMPLEMENT_CLASS(TFieldDataLinkEh)
QUILLA_PUBLISHED(TCustomDBEditEh)

QUILLA_PUBLISHED(TDBEditEh,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Stored(&Self::AlignmentStored),
  Property("AlwaysShowBorder", &Self::AlwaysShowBorder, &Self::SetAlwaysShowBorder).Default(false),
  Property("AutoSelect", &Self::AutoSelect, &Self::SetAutoSelect).Default(true),
  Property("AutoSize", &Self::EditAutoSize, &Self::SetEditAutoSize).Default(true),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("EditButton", &Self::EditButton, &Self::SetEditButton),
  Property("EditButtons", &Self::EditButtons, &Self::SetEditButtons),
  Property("EditImage", &Self::EditImage, &Self::SetEditImage),
  Property("EditMask", &Self::EditMask, &Self::SetEditMask).Stored(&Self::EditMaskStored),
  Property("Flat", &Self::Flat, &Self::SetFlat).Default(false),
  Property("HighlightRequired", &Self::HighlightRequired, &Self::SetHighlightRequired).Default(false),
  Property("MaxLength", &Self::MaxLength, &Self::SetMaxLength).Default(0),
  Property("MRUList", &Self::MRUList, &Self::SetMRUList),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("ShowHint", &Self::ShowHint, &Self::SetShowHint).Default(false),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("Text", &Self::EditTextValue, &Self::SetText).Stored(&Self::TextStored),
  Property("Tooltips", &Self::Tooltips, &Self::SetTooltips).Default(false),
  Property("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false),
  Property("OnButtonClick", &Self::OnButtonClick),
  Property("OnButtonDown", &Self::OnButtonDown),
  Property("OnChange", &Self::OnChange),
  Property("OnCheckDrawRequiredState", &Self::OnCheckDrawRequiredState),
  Property("OnGetImageIndex", &Self::OnGetImageIndex),
  Property("OnUpdateData", &Self::OnUpdateData))

String SafeVarToStr(const Variant& V) {
  // An array has no single text, so it is answered here instead of relying on the conversion to
  // fail.
  if (V.IsArray()) return String();
  try {
    return VarToStr(V);
  } catch (Exception&) {
    return String();
  }
}

// ===========================================================================
// The field link.

TFieldDataLinkEh::TFieldDataLinkEh() { VisualControl = true; }

// An unbound link needs no dataset; a bound one is ready once its dataset is active and the field
// has been found.
bool TFieldDataLinkEh::IsReady() const { return FUnbound || (Active() && Field()); }

// The link's ReadOnly is left out here; StartEdit tests it separately.
bool TFieldDataLinkEh::CanWrite() const { return (Field() && Field()->CanModify()) || FUnbound; }

// The result tells whether editing really began. A bound link does not set FEditing here: Edit
// asks the dataset, and the flag follows when EditingChanged comes back, so a refused edit returns
// false.
bool TFieldDataLinkEh::StartEdit() {
  if (FUnbound) {
    // With no dataset to report a state change, the unbound link switches its own state and tells
    // the control itself. Repeated keys find FEditing set and leave FModified alone.
    if (!FEditing && !ReadOnly()) {
      FEditing = true;
      FModified = false;
      OnEditingChange(this);
    }
  } else if (CanWrite() && !ReadOnly()) {
    Edit();
  }
  return FEditing;
}

namespace {

// A format section's literal text before its first digit placeholder and
// after its last one, quotes taken off; whether its value shows in percent.
struct FormatFrame {
  // For the section "$"#,##0.00" USD" these become "$" and " USD".
  String Prefix, Suffix;
  bool Percent = false;
  bool Digits = false;  // whether the section shows digits at all
};

// Gathers literal characters as it walks the section. The first placeholder saves them as Prefix,
// and every placeholder empties the buffer, so what is left at the end is the text after the last
// one. Literals standing between two placeholders are dropped.
FormatFrame FrameOf(const String& Section) {
  FormatFrame frame;
  bool seenDigits = false;
  String literal;
  char quote = 0;
  for (size_t i = 0; i < Section.size(); ++i) {
    const char c = Section[i];
    if (quote) {
      if (c == quote) quote = 0;
      else literal += c;
      continue;
    }
    // An E counts as a placeholder only with a sign right after it, and that sign is skipped
    // below; any other E is literal text.
    const bool exponent = (c == 'E' || c == 'e') && i + 1 < Section.size() &&
                          (Section[i + 1] == '+' || Section[i + 1] == '-');
    if (c == '0' || c == '#' || c == '.' || c == ',' || exponent) {
      if (!seenDigits) frame.Prefix = literal;
      seenDigits = true;
      literal.clear();
      if (exponent) ++i;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      continue;
    }
    // The sign also stays in the literal, so the text must show it to match. A quoted percent sign
    // never gets here and does not set the flag.
    if (c == '%') frame.Percent = true;
    literal += c;
  }
  // A section without placeholders has its whole literal in Prefix, which is where the zero
  // section's own text is looked for.
  if (seenDigits) frame.Suffix = literal;
  else frame.Prefix = literal;
  frame.Digits = seenDigits;
  return frame;
}

// The format's sections (';' outside quotes parts them).
std::vector<String> FormatSections(const String& Format) {
  // Starts with one section, so an empty format still gives one empty entry. Quotes are kept in
  // the pieces because FrameOf strips them itself.
  std::vector<String> sections(1);
  char quote = 0;
  for (char c : Format) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';') {
      sections.emplace_back();
      continue;
    }
    sections.back() += c;
  }
  return sections;
}

// A number as a numeric field's format writes it ("¥1,234.50", "-¥6.50",
// "(¥6.50)", the zero section's "零") as plain digits the field reads
// ("1234.50"); false when the text is not in that format.
bool PlainNumberOfFormat(const String& Format, const String& Text, String& Plain) {
  // Tries the positive, negative and zero sections in turn and takes the first whose frame fits.
  // With "$"0.00;("$"0.00) the text "($6.50)" fails the first section for lack of a leading "$",
  // then fits the second with prefix "($" and suffix ")", leaving 6.50 and giving "-6.50".
  const std::vector<String> sections = FormatSections(Format);
  for (size_t s = 0; s < std::min<size_t>(sections.size(), 3); ++s) {
    // An empty section has an empty frame that would fit any bare number; as the second section it
    // would turn "5" into "-5".
    if (s > 0 && sections[s].empty()) continue;
    const FormatFrame frame = FrameOf(sections[s]);
    String t = Trim(Text);
    // A zero section without digits is a text of its own that stands for 0.
    if (s == 2 && !frame.Digits) {
      // The test for empty text keeps a cleared edit from being read as 0 when the zero section's
      // literal is itself blank.
      if (t.empty() || t != Trim(frame.Prefix)) continue;
      Plain = "0";
      return true;
    }
    // One section writes a minus sign before the whole text; the second
    // section is the negative values' own.
    bool negative = s == 1;
    // Only the first section strips a minus: "-$6.50" becomes "$6.50" with the sign remembered for
    // the result.
    if (s == 0 && !t.empty() && t[0] == '-') {
      negative = true;
      t.erase(0, 1);
    }
    // The length test must come first: it keeps prefix and suffix from overlapping in a short text
    // and the unsigned subtractions below from wrapping round.
    if (t.size() < frame.Prefix.size() + frame.Suffix.size() || t.compare(0, frame.Prefix.size(), frame.Prefix) != 0 ||
        t.compare(t.size() - frame.Suffix.size(), frame.Suffix.size(), frame.Suffix) != 0)
      continue;
    String body = t.substr(frame.Prefix.size(), t.size() - frame.Prefix.size() - frame.Suffix.size());
    // Separators go wherever they stand, without a check of the grouping: "1,234.50" and
    // "12,34.50" both give "1234.50". A separator of zero means there is none.
    if (FormatSettings.ThousandSeparator) std::erase(body, FormatSettings.ThousandSeparator);
    double value = 0;
    if (body.empty() || !TryStrToFloat(body, value)) continue;
    // A percent format shows the value times 100, so "12.5%" goes back as 0.125. Without percent
    // the digits stay as typed and do not pass through a double.
    if (frame.Percent) body = FloatToStr(value / 100);
    Plain = negative ? "-" + body : body;
    return true;
  }
  return false;
}

}  // namespace

void TFieldDataLinkEh::WriteText(const String& Text) {
  // RecordChanged brings the stored value back into the control and clears the modified mark, as a
  // dataset would after a change.
  if (FUnbound) {
    UnboundValue = Variant(Text);
    RecordChanged(nullptr);
    return;
  }
  TField* f = Field();
  if (!f) return;
  // Memo text goes through AsString in both directions; LinkDataChanged reads it the same way.
  if (dynamic_cast<TMemoField*>(f)) {
    f->SetAsString(Text);
    return;
  }
  try {
    // The field's own reading comes first; the formats are tried only after it has refused the
    // text.
    f->SetText(Text);
  } catch (Exception&) {
    // A number field shows its edit text in its own format ("¥12.50"):
    // that text, shown or pasted back, is read with the same format.
    auto* n = dynamic_cast<TNumericField*>(f);
    String plain;
    // A field with its own OnSetText has decided for itself, so its exception goes on unchanged,
    // as does that of a field that is not numeric.
    if (!n || f->OnSetText.Assigned()) throw;
    for (const String* format : {&n->EditFormat, &n->DisplayFormat})
      if (!format->empty() && PlainNumberOfFormat(*format, Text, plain)) {
        // A refusal of the plain number, for example one out of range, leaves from here as its own
        // exception; the rethrow below is for text that fits neither format.
        f->SetText(plain);
        return;
      }
    throw;
  }
}

void TFieldDataLinkEh::WriteValue(const Variant& Value) {
  if (FUnbound) {
    UnboundValue = Value;
    RecordChanged(nullptr);
    return;
  }
  // With several fields Null clears them all, and an array gives element i to field i. Fields past
  // the array's end keep their values: two elements for three fields leave the third as it was. A
  // single value that is neither Null nor an array changes nothing.
  if (FFields.size() > 1) {
    for (size_t i = 0; i < FFields.size(); ++i) {
      if (Value.IsNull()) FFields[i]->SetAsVariant(Null());
      else if (Value.IsArray() && static_cast<int>(i) < Value.ArrayCount()) FFields[i]->SetAsVariant(Value[static_cast<int>(i)]);
    }
    return;
  }
  if (TField* f = Field()) f->SetAsVariant(Value);
}

void TFieldDataLinkEh::SetLinkDataSource(TDataSource* Value) {
  if (Value == DataSource()) return;
  SetDataSource(Value);
  CheckUnbound();
}

// The name is stored before the lookup, and RefreshFields searches only an active dataset. A name
// given earlier is therefore kept and resolved when ActiveChanged runs.
void TFieldDataLinkEh::SetFieldName(const String& Value) {
  if (Value == FFieldName) return;
  FFieldName = Value;
  RefreshFields();
  CheckUnbound();
}

bool TFieldDataLinkEh::ContainsField(TField* F) const {
  return std::find(FFields.begin(), FFields.end(), F) != FFields.end();
}

// An inactive dataset or an empty name gives an empty list, which is still assigned, so that old
// field pointers are dropped and the control reloads.
void TFieldDataLinkEh::RefreshFields() {
  std::vector<TField*> list;
  if (Active() && !FFieldName.empty()) {
    if (MultiFieldMode) {
      if (Control) CollectFields(&list, DataSet(), Control, FFieldName);
      else DataSet()->GetFieldList(list, FFieldName);
    } else {
      TField* f = DataSet()->FindField(FFieldName);
      if (!f) {
        // The missing field is reported with the control that asked for it.
        const String who = Control && !Control->Name().empty() ? Control->Name() + ": " : String();
        throw EDatabaseError(who + "Field '" + FFieldName + "' not found");
      }
      list.push_back(f);
    }
  }
  AssignFields(list);
}

void TFieldDataLinkEh::AssignFields(const std::vector<TField*>& List) {
  FFields = List;
  // The editing state is worked out for the new fields first, because the reload that follows
  // makes the control's read-only flag from it.
  EditingChanged();
  RecordChanged(nullptr);
}

void TFieldDataLinkEh::ActiveChanged() {
  try {
    RefreshFields();
  } catch (...) {
    // When a field is missing, the fields are emptied and the control is still told before the
    // exception goes on, so it does not keep working with fields of the earlier layout.
    FFields.clear();
    OnActiveChange(this);
    throw;
  }
  OnActiveChange(this);
}

void TFieldDataLinkEh::LayoutChanged() { RefreshFields(); }

// A null F stands for the whole record; a change to a field outside the list is ignored. The
// modified mark is cleared after the handler has run, since text loaded from the record is not the
// person's input.
void TFieldDataLinkEh::RecordChanged(TField* F) {
  if (!F || ContainsField(F)) {
    OnDataChange(this);
    FModified = false;
  }
}

// A dataset in edit mode counts as editing only when this link's field can be modified, so a
// control on a read-only field stays closed while its neighbours are edited.
void TFieldDataLinkEh::EditingChanged() { SetEditingState(Editing() && CanWrite()); }

void TFieldDataLinkEh::SetEditingState(bool Value) {
  if (Value == FEditing) return;
  FEditing = Value;
  FModified = false;
  OnEditingChange(this);
}

// Posts only what was marked modified. If the handler throws, the lines after it are skipped and
// the mark stays, so the typed text is still pending for another try. An unbound link also leaves
// its editing state here, and the next key starts it again.
void TFieldDataLinkEh::UpdateData() {
  if (FUnbound) {
    if (FModified) OnWriteRequest(this);
    FEditing = false;
  } else if (FModified && Field()) {
    OnWriteRequest(this);
  }
  FModified = false;
}

// Answers a request to focus a field's control. It is taken only for a field of this link and a
// control that can take the focus; setting the caller's pointer to null tells it that the request
// is done.
void TFieldDataLinkEh::FocusControl(TField** F) {
  if (!F || !*F || !ContainsField(*F)) return;
  auto* w = dynamic_cast<TWinControl*>(Control);
  if (w && w->CanFocus()) {
    *F = nullptr;
    w->SetFocus();
  }
}

void TFieldDataLinkEh::CheckUnbound() {
  // Both must be absent: a DataField without a DataSource already counts as bound, and the control
  // then shows nothing instead of a value of its own.
  const bool unbound = DataSource() == nullptr && FFieldName.empty();
  if (unbound == FUnbound) return;
  FUnbound = unbound;
  // Cleared on a switch in either direction, so a value kept from an earlier unbound time does not
  // come back.
  UnboundValue = Null();
  if (!unbound) FEditing = false;
  LayoutChanged();
  if (unbound) RecordChanged(nullptr);
}

// ===========================================================================
// The edit image.

void TEditImageEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TEditImageEh*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  SetImages(s->FImages);
  SetImageIndex(s->FImageIndex);
  SetVisible(s->FVisible);
  SetWidth(s->FWidth);
}

void TEditImageEh::ImageChanged() {
  // Before the edit has a window no message is sent; the settings are simply kept in the fields.
  if (FEditControl && FEditControl->HandleAllocated())
    FEditControl->Perform(ImageChangedMessageEh, reinterpret_cast<WPARAM>(this), 0);
}

// Another picture needs only a repaint, whereas the setters that send ImageChanged can alter the
// room the image takes.
void TEditImageEh::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  if (FEditControl) FEditControl->Invalidate();
}

void TEditImageEh::SetImages(TCustomImageList* Value) {
  if (Value == FImages) return;
  FImages = Value;
  // The list is not owned here. This request makes the edit's Notification hear of its destruction
  // and set Images back to null.
  if (Value && FEditControl) Value->FreeNotification(FEditControl);
  ImageChanged();
}

void TEditImageEh::SetUseImageHeight(bool Value) {
  if (Value == FUseImageHeight) return;
  FUseImageHeight = Value;
  ImageChanged();
}

void TEditImageEh::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  ImageChanged();
}

void TEditImageEh::SetWidth(int Value) {
  if (Value == FWidth) return;
  FWidth = Value;
  ImageChanged();
}

// ===========================================================================
// The edit: construction, binding and value.

TCustomDBEditEh::TCustomDBEditEh(TComponent* AOwner)
    : TCustomMaskEdit(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
  FControlStyle.Include(csCaptureMouse);
  FControlStyle.Include(csReplicatable);
  FCanvas->SetControl(this);
  FDataLink = std::make_unique<TFieldDataLinkEh>();
  // The link uses this to name the control in a missing-field error and to give it the focus on
  // request.
  FDataLink->Control = this;
  FDataLink->OnDataChange = TNotifyEvent(this, &TCustomDBEditEh::LinkDataChange);
  FDataLink->OnEditingChange = TNotifyEvent(this, &TCustomDBEditEh::LinkEditingChange);
  FDataLink->OnWriteRequest = TNotifyEvent(this, &TCustomDBEditEh::LinkWriteRequest);
  FDataLink->OnActiveChange = TNotifyEvent(this, &TCustomDBEditEh::LinkActiveChange);
  FEditImage = std::make_unique<TEditImageEh>(this);
  FMRUList = std::make_unique<TMRUListEh>(this);
  FMRUList->OnDropDownNotify = TNotifyEvent(this, &TCustomDBEditEh::MRUDropDown);
  FMRUList->OnCloseUpNotify = TMRUCloseUpEventEh(this, &TCustomDBEditEh::MRUCloseUp);
  // While this constructor runs, virtual calls resolve to this class, so the buttons made here are
  // of the base kinds.
  InitButtons();
  SyncReadOnly();
}

// The handlers are taken off first, so that nothing the link does while being destroyed calls back
// into an edit that is going away. The link then goes explicitly, while the other members still
// exist.
TCustomDBEditEh::~TCustomDBEditEh() {
  FDataLink->OnDataChange = TNotifyEvent();
  FDataLink->OnEditingChange = TNotifyEvent();
  FDataLink->OnWriteRequest = TNotifyEvent();
  FDataLink->OnActiveChange = TNotifyEvent();
  FDataLink.reset();
  if (FEditButtons) FEditButtons->OnChangeNotify = TNotifyEvent();
}

// The buttons come from overridable factories, which a constructor cannot
// reach yet: they are made on the first use that needs them.
TEditButtonEh* TCustomDBEditEh::NewEditButton() {
  auto* b = new TEditButtonEh(nullptr);
  b->EditControl = this;
  return b;
}

TEditButtonsEh* TCustomDBEditEh::NewEditButtons() {
  return new TEditButtonsEh(this, classid(TVisibleEditButtonEh));
}

bool TCustomDBEditEh::HasActiveButton() { return Enabled() && FDataLink->IsReady(); }

TAlignment TCustomDBEditEh::FieldAlignment() const { return Field() ? Field()->Alignment : taLeftJustify; }

String TCustomDBEditEh::FieldEditMask() const { return Field() ? Field()->EditMask : String(); }

Variant TCustomDBEditEh::ReadValue() { return Variant(Text()); }

bool TCustomDBEditEh::AcceptsChar(char32_t Ch) { return !Field() || Field()->IsValidChar(Ch); }

void TCustomDBEditEh::AssignAndPost(const std::function<void()>& Assign) {
  // At design time a bound edit must not change the data, so the setter does nothing; an unbound
  // one still takes its value.
  if (ComponentState().Contains(csDesigning) && !IsUnbound()) return;
  // The dataset enters edit mode before the text changes; if it refuses with an exception, the
  // shown text is untouched.
  if (!IsUnbound() && DataSource() && DataSource()->DataSet()) DataSource()->DataSet()->Edit();
  Assign();
  // True while OnUpdateData runs: a handler that sets Text changes what is shown, and the post
  // already under way carries on without a second one nested in it.
  if (FPosting) return;
  try {
    PostToLink();
  } catch (...) {
    FDataLink->RestoreRecord();
    throw;
  }
}

void TCustomDBEditEh::SetText(const String& Value) {
  AssignAndPost([&] { AssignTextOnly(Value); });
}

void TCustomDBEditEh::AssignValue(const Variant& V) {
  AssignAndPost([&] { PutValue(V); });
}

// An unbound edit stores the text with its mask's literals, matching LinkDataChanged, which loads
// it back through SetEditText. A field gets Text, where the mask decides whether literals are
// kept.
void TCustomDBEditEh::WriteToLink() { FDataLink->WriteText(IsUnbound() ? EditText() : Text()); }

bool TCustomDBEditEh::FireUpdateData() {
  bool handled = false;
  // Cleared on both ways out; left set after an exception, it would keep later setters from
  // posting.
  FPosting = true;
  try {
    if (OnUpdateData) OnUpdateData(this, handled);
  } catch (...) {
    FPosting = false;
    throw;
  }
  FPosting = false;
  return handled;
}

void TCustomDBEditEh::PostToLink() {
  // The mask is checked before anything is written, so an incomplete entry raises its error with
  // the field unchanged.
  if (FFocused) ValidateEdit();
  if (!FireUpdateData()) WriteToLink();
  SetModified(false);
  // Reached only after a successful post, so refused texts are not remembered.
  if (FMRUList->AutoAdd && FMRUList->Active() && Showing()) FMRUList->Remember(Text());
}

void TCustomDBEditEh::LinkDataChange(TObject*) {
  LinkDataChanged();
  SyncButtonControls();
}

void TCustomDBEditEh::LinkEditingChange(TObject*) { LinkEditingChanged(); }

void TCustomDBEditEh::LinkWriteRequest(TObject*) { PostToLink(); }

void TCustomDBEditEh::LinkActiveChange(TObject*) { LinkActiveChanged(); }

void TCustomDBEditEh::LinkActiveChanged() {
  ClearFieldMaxLength();
  SyncButtonControls();
}

void TCustomDBEditEh::LinkDataChanged() {
  // While this is set, Change does not mark the link modified. The local struct clears it even
  // when a field's text handler throws.
  FLinkSetting = true;
  struct Done {
    bool& f;
    ~Done() { f = false; }
  } done{FLinkSetting};
  if (TField* f = Field()) {
    if (f->Alignment != FAlignment) Invalidate();
    // The mask is set before the text, because the text is laid out by the mask in force. A mask
    // given explicitly is left alone.
    if (!FEditMaskSet) TCustomMaskEdit::SetEditMask(f->EditMask);
    // A text field lends its size as the limit when the edit has none: size 20 stops typing at 20
    // characters. This is skipped at design time, where the borrowed number would become the
    // control's own MaxLength.
    if (!ComponentState().Contains(csDesigning) && (f->DataType() == ftString || f->DataType() == ftWideString) &&
        MaxLength() == 0)
      SetMaxLength(f->Size());
    const bool memo = dynamic_cast<TMemoField*>(f) != nullptr;
    // A focused edit on a writable field shows the text to be edited, otherwise the formatted one:
    // 1234.5 while typing may read "1,234.50" after leaving.
    if (FFocused && FDataLink->CanWrite()) AssignTextOnly(memo ? f->AsString() : f->Text());
    else SetEditText(memo ? f->AsString() : f->DisplayText());
  } else if (IsUnbound()) {
    if (!FEditMaskSet) TCustomMaskEdit::SetEditMask(String());
    SetEditText(SafeVarToStr(FDataLink->UnboundValue));
  } else {
    if (!FEditMaskSet) TCustomMaskEdit::SetEditMask(String());
    SetEditText(String());
  }
  SyncReadOnly();
  SetModified(false);
}

void TCustomDBEditEh::ClearFieldMaxLength() {
  if (MaxLength() <= 0 || !DataSource() || !DataSource()->DataSet()) return;
  TField* f = DataSource()->DataSet()->FindField(DataField());
  // Takes back a limit equal to the field's size, the mark of a borrowed one. With a field of size
  // 20, a MaxLength of 20 is dropped and an explicit 10 stays.
  if (f && (f->DataType() == ftString || f->DataType() == ftWideString) && f->Size() == MaxLength()) SetMaxLength(0);
}

// Sets the box's own read-only flag. FReadOnly is the person's setting and wins; otherwise the box
// is closed until the link is editing. KeyPress starts that editing before the window handles the
// character, so the first key typed is not lost.
void TCustomDBEditEh::SyncReadOnly() {
  bool ro = FReadOnly;
  if (!ro) {
    ro = !FDataLink->LinkEditing();
    // With an OnUpdateData handler the posting can be the handler's work, so typing is let in
    // during dsEdit even if the link itself cannot write the field.
    if (ro && OnUpdateData && DataSource() && DataSource()->DataSet() &&
        DataSource()->DataSet()->State() == dsEdit)
      ro = false;
    // An unbound edit takes typing until its link is made read-only.
    if (ro && IsUnbound() && !FDataLink->ReadOnly()) ro = false;
  }
  // The host has the last word and can only close the box, not open one closed by the rules above.
  if (!ro && FInplaceMode && FHolder && !FHolder->HolderCanModify(this)) ro = true;
  TCustomMaskEdit::SetReadOnly(ro);
}

void TCustomDBEditEh::WriteDataSource(TDataSource* Value) {
  // A link whose source is fixed keeps it while the form loads, whatever the stored property says.
  if (!(FDataLink->DataSourceFixed && ComponentState().Contains(csLoading))) {
    if (FDataLink->DataSource()) FDataLink->DataSource()->RemoveFreeNotification(this);
    FDataLink->SetLinkDataSource(Value);
  }
  // Lets Notification set the source to null when it is destroyed before the edit.
  if (Value) Value->FreeNotification(this);
  LinkDataChanged();
  SyncButtonControls();
  Invalidate();
}

void TCustomDBEditEh::WriteDataField(const String& Value) {
  // Must run before the name changes: it looks up DataField, which still names the old field whose
  // size was borrowed.
  if (!ComponentState().Contains(csDesigning)) ClearFieldMaxLength();
  FDataLink->SetFieldName(Value);
  SyncButtonControls();
  Invalidate();
}

TAlignment TCustomDBEditEh::Alignment() const { return FAlignmentSet ? FAlignment : FieldAlignment(); }

void TCustomDBEditEh::SetAlignment(TAlignment Value) {
  // The first explicit setting counts even if it equals the default: setting taLeftJustify on a
  // right-aligned field pins the edit to the left.
  if (FAlignmentSet && Value == FAlignment) return;
  FAlignment = Value;
  FAlignmentSet = true;
  if (FWordWrap) RecreateWnd();
  else Invalidate();
}

void TCustomDBEditEh::SetEditMask(const String& Value) {
  if (FEditMaskSet && Value == EditMask()) return;
  const bool loading = ComponentState().Contains(csLoading);
  // While a form loads, an unbound edit may get its text before its mask. The text is saved here
  // because applying the mask can alter it, and is put back under the new mask.
  const String saved = loading && IsUnbound() ? Text() : String();
  TCustomMaskEdit::SetEditMask(Value);
  // Set before the reload below; otherwise LinkDataChanged would replace the new mask with the
  // field's or an empty one.
  FEditMaskSet = true;
  if (loading && !saved.empty()) AssignTextOnly(saved);
  if (IsUnbound()) WriteToLink();
  else LinkDataChange(this);
}

void TCustomDBEditEh::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  LinkEditingChanged();
}

void TCustomDBEditEh::SetInplaceEditHolder(TWinControl* Value) {
  if (Value == FInplaceEditHolder) return;
  FInplaceEditHolder = Value;
  // The old hosting ends before the new holder is checked, so null or a control without the
  // interface leaves the edit unhosted.
  FHolder = nullptr;
  FInplaceMode = false;
  if (!Value) return;
  FHolder = dynamic_cast<IInplaceEditHolderEh*>(Value);
  if (!FHolder) {
    FInplaceEditHolder = nullptr;
    throw Exception("InplaceEditHolder have to support IInplaceEditHolderEh interface");
  }
  FInplaceMode = true;
}

void TCustomDBEditEh::MoveTo(const TRect& R) {
  if (FInplaceMode) MoveInplace(R, true);
  else SetBoundsRect(R);
}

void TCustomDBEditEh::MoveInplace(const TRect& R, bool Redraw) {
  // An empty rectangle means the cell is out of sight, so the edit is hidden rather than given no
  // size.
  if (R.right <= R.left || R.bottom <= R.top) {
    HideInplace();
    return;
  }
  HandleNeeded();
  // An edit that was hidden has nothing on screen yet and is repainted even if the caller did not
  // ask.
  Redraw = Redraw || !IsWindowVisible(Handle());
  Invalidate();
  // Whatever the edit has dropped down closes when it moves.
  Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(FInplaceEditHolder));
  // Shows and places the window in one step, since a hosted edit's visibility is that of its
  // window; SetBoundsRect then brings the control's own bounds into line.
  SetWindowPos(Handle(), nullptr, R.left, R.top, R.right - R.left, R.bottom - R.top, SWP_SHOWWINDOW | SWP_NOZORDER);
  SetBoundsRect(R);
  if (Redraw) Invalidate();
  // The focus is taken over only from the host itself, so moving the edit does not pull it from
  // another control.
  if (FInplaceEditHolder && FInplaceEditHolder->Focused()) ::SetFocus(Handle());
}

void TCustomDBEditEh::HideInplace() {
  if (!FInplaceMode) {
    SetVisible(false);
    return;
  }
  if (!HandleAllocated() || !IsWindowVisible(Handle())) return;
  // Read before the window is hidden, when the answer still holds; the focus then returns to the
  // host.
  const bool hadFocus = Focused();
  Invalidate();
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER);
  if (hadFocus && FInplaceEditHolder && FInplaceEditHolder->HandleAllocated())
    ::SetFocus(FInplaceEditHolder->Handle());
}

void TCustomDBEditEh::SetFocus() {
  if (!FInplaceMode) {
    TCustomMaskEdit::SetFocus();
    return;
  }
  if (HandleAllocated() && IsWindowVisible(Handle())) ::SetFocus(Handle());
}

bool TCustomDBEditEh::Visible() const {
  if (!FInplaceMode) return TCustomMaskEdit::Visible();
  return HandleAllocated() && IsWindowVisible(const_cast<TCustomDBEditEh*>(this)->Handle());
}

void TCustomDBEditEh::SetVisible(bool Value) {
  // Making a hosted edit visible does nothing here, because showing it needs a rectangle, which
  // MoveInplace brings.
  if (!FInplaceMode) TCustomMaskEdit::SetVisible(Value);
  else if (!Value) HideInplace();
}

bool TCustomDBEditEh::ExecuteAction(TBasicAction* Action) {
  return TCustomMaskEdit::ExecuteAction(Action) || FDataLink->ExecuteAction(Action);
}

bool TCustomDBEditEh::UpdateAction(TBasicAction* Action) {
  return TCustomMaskEdit::UpdateAction(Action) || FDataLink->UpdateAction(Action);
}

// ===========================================================================
// Focus and life cycle.

void TCustomDBEditEh::SetHasFocus(bool Value) {
  if (Value == FFocused) return;
  // Set before the reload, as LinkDataChanged picks the edit text or the display text by it. The
  // reload discards text not yet posted, so DoExit posts first.
  FFocused = Value;
  if (FAlignmentSet && FAlignment != taLeftJustify && !IsMasked()) Invalidate();
  // Switches between the field's edit text and its display text. An
  // unbound edit has one text only: what it shows stays.
  if (!IsUnbound()) FDataLink->RestoreRecord();
}

void TCustomDBEditEh::DoEnter() {
  // Comes before SelectAll, so that the selection covers the edit text and is not lost when that
  // text replaces the display text.
  SetHasFocus(true);
  TCustomMaskEdit::DoEnter();
  // A result of zero or more means the left button is up. On entry by a click the selection is
  // left to the mouse.
  if (AutoSelect() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
  UpdateBorderActive();
}

void TCustomDBEditEh::CaretCheck() {
  if (!HandleAllocated() || !IsMasked()) return;
  // With nothing selected the caret goes back two places but not below the start: from 5 to 3,
  // from 1 to 0.
  if (SelLength() == 0) SetSelStart(std::max(SelStart() - 2, 0));
}

void TCustomDBEditEh::DoExit() {
  if (IsMasked() && !ComponentState().Contains(csDesigning)) {
    // Raises on text that does not fill the mask, which ends the exit before anything is posted.
    ValidateEdit();
    CaretCheck();
  }
  // Goes past TCustomMaskEdit::DoExit to its base; the mask check was made just above.
  TCustomEdit::DoExit();
  try {
    // Posts the typed text while the edit still counts as focused; after SetHasFocus(false) the
    // reload would already have replaced it.
    FDataLink->UpdateRecord();
  } catch (...) {
    // After a refused post the person is brought back to the selected text. FFocused is still
    // true, so the typed text is not exchanged for the display text.
    SelectAll();
    if (CanFocus()) SetFocus();
    throw;
  }
  SetHasFocus(false);
  CaretCheck();
  UpdateBorderActive();
}

void TCustomDBEditEh::Loaded() {
  TCustomMaskEdit::Loaded();
  ClearFieldMaxLength();
  if (ComponentState().Contains(csDesigning)) LinkDataChange(this);
  UpdateBorderActive();
}

void TCustomDBEditEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMaskEdit::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The pointers are tested because the destructor empties FDataLink while the rest of the edit is
  // still there and may be notified.
  if (FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
  if (FEditImage && AComponent == FEditImage->Images()) FEditImage->SetImages(nullptr);
  if (auto* menu = dynamic_cast<TPopupMenu*>(AComponent)) {
    if (FEditButton && FEditButton->DropdownMenu() == menu) FEditButton->SetDropdownMenu(nullptr);
    if (FEditButtons)
      for (int i = 0; i < FEditButtons->Count(); ++i)
        if (FEditButtons->Items(i)->DropdownMenu() == menu) FEditButtons->Items(i)->SetDropdownMenu(nullptr);
  }
}

void TCustomDBEditEh::Change() {
  // Only changes that do not come from the link count as input; without the test, moving to
  // another record would mark it modified.
  if (!FLinkSetting) FDataLink->MarkModified();
  TCustomMaskEdit::Change();
  RefreshImageIndex();
}

// ===========================================================================
// Keys.

void TCustomDBEditEh::KeyDown(WORD& Key, TShiftState Shift) {
  // The host sees the key first and takes it by setting it to 0; the inherited handling can do the
  // same before the shortcuts are compared.
  if (FInplaceMode && FHolder) FHolder->HolderKeyDown(this, Key, Shift);
  if (Key == 0) return;
  TCustomMaskEdit::KeyDown(Key, Shift);
  if (Key == 0) return;
  const int shortCut = ::ShortCut(Key, Shift);
  // The main button first, then the extra ones in order.
  for (int i = 0; i < ButtonControlCount(); ++i) {
    TEditButtonEh* b = i == 0 ? EditButton() : EditButtons()->Items(i - 1);
    // A shortcut of 0 means none is set, so it must not match.
    if (!b->Visible() || b->ShortCut() == 0 || b->ShortCut() != shortCut) continue;
    bool autoRepeat = false;
    // Plays the button's press and click in the order the mouse gives them, so handlers of both
    // run; the repeat answer has no use for a key.
    ButtonControl(i)->FireButtonDown(false, autoRepeat);
    ButtonControl(i)->Click();
    Key = 0;
    return;
  }
  if (Key == 'A' && Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt)) {
    SelectAll();
    Key = 0;
  } else if ((Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) && !FReadOnly) {
    // These keys alter the text without giving KeyPress a character, so editing starts here,
    // before the window handles the key and finds the box read-only.
    FDataLink->StartEdit();
  }
}

void TCustomDBEditEh::KeyUp(WORD& Key, TShiftState Shift) {
  if (FInplaceMode && FHolder) FHolder->HolderKeyUp(this, Key, Shift);
  if (Key != 0) TCustomMaskEdit::KeyUp(Key, Shift);
}

void TCustomDBEditEh::KeyPress(char& Key) {
  if (FInplaceMode && FHolder) FHolder->HolderKeyPress(this, Key);
  if (Key == 0) return;
  TCustomMaskEdit::KeyPress(Key);
  // Taken as unsigned: where char is signed, bytes from 128 up would be negative and fail the test
  // for 32 and above.
  const auto c = static_cast<unsigned char>(Key);
  if (!IsUnbound() && c >= 32 && Field() && !AcceptsChar(c)) {
    MessageBeep(0);
    Key = 0;
  }
  // Backspace (8), Ctrl+V (22) and Ctrl+X (24) alter the text as printable characters do; Ctrl+C
  // (3) does not and starts no edit.
  if (Key == 8 || Key == 22 || Key == 24 || c >= 32) {
    if (!FReadOnly) FDataLink->StartEdit();
  } else if (Key == 27) {
    // Escape reloads the field's or the stored unbound value, which also clears the modified mark,
    // so leaving the edit afterwards posts nothing.
    FDataLink->RestoreRecord();
    SelectAll();
    Key = 0;
  }
  // Backspace in an empty edit offers every remembered text.
  if (Key == 8 && Text().empty() && FMRUList->Active() && Showing() && !FDroppedDown) FMRUList->NotifyDropDown();
}
