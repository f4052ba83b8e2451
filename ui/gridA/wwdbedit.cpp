// The data-aware masked edit: picture masks, the field link, keys and focus.
// Its painting is in wwdbeditPaint.cpp.
#include "wwdbedit.h"

#include <algorithm>
#include <cstring>

#include "Wwcommon.h"
#include "Wwscan.h"
#include "Wwstr.h"
#include "classes/TypInfo.h"
#include "gdi/Gdi.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"
#include "vcl/Clipbrd.h"
#include "vcl/Dialogs.h"
#include "vcl/Grids.h"

// ---------------------------------------------------------------------------
// The picture mask object

QUILLA_PUBLISHED(TwwDBPicture,
  Property("PictureMaskFromDataSet", &Self::PictureMaskFromDataSet, &Self::SetPictureMaskFromDataSet).Default(true),
  Property("PictureMask", &Self::PictureMask, &Self::SetPictureMask),
  Property("AutoFill", &Self::AutoFill, &Self::SetAutoFill).Default(true),
  Property("AllowInvalidExit", &Self::AllowInvalidExit, &Self::SetAllowInvalidExit).Default(false))

bool TwwDBPicture::MaskFromDataSet() const {
  auto* e = dynamic_cast<TwwDBCustomEdit*>(FEdit);
  if (!FPictureMaskFromDataSet || !e || !e->DataSource() || !e->DataSource()->DataSet()) return false;
  if (e->DataField().empty()) return false;
  return GetPictureMasksProp(e->DataSource()->DataSet()) != nullptr;
}

String TwwDBPicture::PictureMask() const {
  if (!MaskFromDataSet()) return FPictureMask;
  bool autoFill = true, second = false;
  String mask;
  auto* e = static_cast<TwwDBCustomEdit*>(FEdit);
  GetFieldPictureMask(e->DataSource()->DataSet(), e->DataField(), false, autoFill, second, mask);
  return mask;
}

void TwwDBPicture::SetPictureMask(const String& Value) {
  FPictureMask = Value;
  StoreToDataSet(true, false);
}

bool TwwDBPicture::AutoFill() const {
  if (!MaskFromDataSet()) return FAutoFill;
  bool autoFill = FAutoFill, second = false;
  String mask;
  auto* e = static_cast<TwwDBCustomEdit*>(FEdit);
  GetFieldPictureMask(e->DataSource()->DataSet(), e->DataField(), false, autoFill, second, mask);
  return mask.empty() ? FAutoFill : autoFill;
}

void TwwDBPicture::SetAutoFill(bool Value) {
  FAutoFill = Value;
  StoreToDataSet(false, true);
}

bool TwwDBPicture::AllowInvalidExit() const { return MaskFromDataSet() ? false : FAllowInvalidExit; }

void TwwDBPicture::SetAllowInvalidExit(bool Value) {
  if (!MaskFromDataSet()) FAllowInvalidExit = Value;
}

void TwwDBPicture::StoreToDataSet(bool MaskChanged, bool AutoFillChanged) {
  if (!MaskFromDataSet()) return;
  auto* e = static_cast<TwwDBCustomEdit*>(FEdit);
  SetPictureMaskEntry(e->DataSource()->DataSet(), e->DataField(), FPictureMask, FAutoFill, false, MaskChanged,
                      AutoFillChanged, false);
  if (IsDesigning(e)) NotifyDesignerModified(e);
}

void TwwDBPicture::RefreshFromDataSet() {
  if (!MaskFromDataSet()) return;
  auto* e = static_cast<TwwDBCustomEdit*>(FEdit);
  bool autoFill = FAutoFill, second = false;
  String mask;
  GetFieldPictureMask(e->DataSource()->DataSet(), e->DataField(), false, autoFill, second, mask);
  FPictureMask = mask;
  FAutoFill = autoFill;
  FAllowInvalidExit = false;
}

void TwwDBPicture::Assign(TPersistent* Source) {
  if (auto* p = dynamic_cast<TwwDBPicture*>(Source)) {
    FPictureMask = p->PictureMask();
    FAutoFill = p->AutoFill();
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// The masked edit with a picture

QUILLA_PUBLISHED(TwwCustomMaskEdit,
  Property("Picture", &Self::Picture, &Self::SetPicture),
  Property("UsePictureMask", &Self::UsePictureMask, &Self::SetUsePictureMask).Default(true),
  Property("Frame", &Self::Frame, &Self::SetFrame),
  Property("MaskStoreLiteralTemplate", &Self::MaskStoreLiteralTemplate, &Self::SetMaskStoreLiteralTemplate)
      .Default(false),
  Property("OnCheckValue", &Self::OnCheckValue))

TwwCustomMaskEdit::TwwCustomMaskEdit(TComponent* AOwner)
    : TCustomMaskEdit(AOwner), FFrame(std::make_unique<TwwEditFrame>(this)),
      FPicture(std::make_unique<TwwDBPicture>(this)) {
  FFrame->Control = this;
}

TwwCustomMaskEdit::~TwwCustomMaskEdit() { SetController(nullptr); }

TwwDBPicture* TwwCustomMaskEdit::Picture() {
  FPicture->RefreshFromDataSet();
  return FPicture.get();
}

void TwwCustomMaskEdit::SetPicture(TwwDBPicture* Value) {
  FPicture->Assign(Value);
  auto* e = dynamic_cast<TwwDBCustomEdit*>(this);
  if (HasPictureMask() || !e || !e->Field())
    SetEditMask("");
  else
    SetEditMask(e->Field()->EditMask);
  if (Value && !Value->PictureMask().empty() && FPicture->MaskFromDataSet()) {
    SetPictureMaskEntry(e->DataSource()->DataSet(), e->DataField(), FPicture->FPictureMask, FPicture->FAutoFill,
                        false, true, true, true);
    if (IsDesigning(this)) NotifyDesignerModified(this);
  }
}

void TwwCustomMaskEdit::SetController(TwwController* Value) {
  SetControllerFrame(FController, Value, this, FFrame.get());
}

void TwwCustomMaskEdit::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TwwCustomMaskEdit::SetShowVertScrollBar(bool Value) {
  if (Value == FShowVertScrollBar) return;
  FShowVertScrollBar = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TwwCustomMaskEdit::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  Params.Style &= ~(ES_AUTOVSCROLL | ES_WANTRETURN);
  if (BorderStyle() == bsNone || FWordWrap) Params.Style |= ES_MULTILINE;
  if (FWordWrap) Params.Style = (Params.Style & ~ES_AUTOHSCROLL) | ES_AUTOVSCROLL;
  if (FWantReturns) Params.Style |= ES_WANTRETURN;
  if (FShowVertScrollBar) Params.Style |= WS_VSCROLL;
}

void TwwCustomMaskEdit::CreateWnd() {
  TCustomMaskEdit::CreateWnd();
  ApplyEditRect();
}

void TwwCustomMaskEdit::ApplyEditRect() {
  if (!HandleAllocated()) return;
  int left = 1, top = 1;
  TControl* p = Parent();
  bool inGrid = p && ClassNameInherits(p, "TCustomGrid");
  if (BorderStyle() == bsNone && ParentIsInspector(this)) {
    left = top = 1;
  } else if (BorderStyle() == bsNone && inGrid) {
    left = 2;
    top = 2;
    if (ClassNameInherits(p, "TwwDBGrid")) top = 1;
  } else if (EditFrameActive(FFrame.get())) {
    TRect m{};
    FFrame->GetTextMargins(m);
    left = m.left;
    top = m.top;
  } else if (BorderStyle() != bsNone) {
    left = top = 0;
  }
  RECT r{left, top, ClientWidth() - 1, ClientHeight() + 1};
  SendMessage(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TwwCustomMaskEdit::DoCheckValue(bool PassesPictureTest) {
  if (OnCheckValue) OnCheckValue(this, PassesPictureTest);
}

bool TwwCustomMaskEdit::HasPictureMask() { return FUsePictureMask && !FPicture->PictureMask().empty(); }

bool TwwCustomMaskEdit::PictureTextValid(const String& Text) {
  bool ok = true;
  if (!Text.empty() && HasPictureMask()) {
    TwwPictureValidator v(FPicture->PictureMask(), FPicture->AutoFill());
    String t = Text;
    ok = v.MatchPicture(t, false) == prComplete;
  }
  DoCheckValue(ok);
  return ok;
}

void TwwCustomMaskEdit::SetTextFromPicture(const String& Text) {
  FSettingPictureText = true;
  try {
    SetText(Text);
  } catch (...) {
    FSettingPictureText = false;
    throw;
  }
  FSettingPictureText = false;
}

void TwwCustomMaskEdit::ReformatWithPicture() {
  if (!HasPictureMask()) return;
  TwwPictureValidator v(FPicture->PictureMask(), FPicture->AutoFill());
  String t = Text();
  v.MatchPicture(t, true);
  if (t != Text()) SetTextFromPicture(t);
}

String TwwCustomMaskEdit::TextWithKey(const String& Ch) { return ReplaceSelection(Text(), SelStart(), SelLength(), Ch); }

void TwwCustomMaskEdit::KeyPress(char& Key) {
  TCustomMaskEdit::KeyPress(Key);
  FKeyConsumed = false;
  if (Key == 0) return;
  if (HasPictureMask()) {
    auto* dbe = dynamic_cast<TwwDBCustomEdit*>(this);
    bool readOnly = dbe ? dbe->ReadOnly() : TCustomEdit::ReadOnly();
    if (Key == 8) {
      EditIfNeeded();
      if (OnCheckValue && !readOnly) {
        String t = Text();
        const int s = SelStart();
        if (SelLength() > 0)
          t = ReplaceSelection(t, s, SelLength(), "");
        else if (s > 0)
          t = ReplaceSelection(t, s - 1, 1, "");
        PictureTextValid(t);
      }
      return;
    }
    if (static_cast<unsigned char>(Key) < 32) {
      if (Key == 13 && !FWantReturns) Key = 0;
      return;
    }
    if (PictureChar(String(1, Key))) Key = 0;
  }
  if (Key == 13 && !FWantReturns) Key = 0;
}

void TwwCustomMaskEdit::WideKeyPress(UINT& Key) {
  TCustomMaskEdit::WideKeyPress(Key);
  FKeyConsumed = false;
  if (Key >= 0x80 && HasPictureMask() && PictureChar(Utf8Encode(static_cast<char32_t>(Key)))) Key = 0;
}

bool TwwCustomMaskEdit::PictureChar(const String& Key) {
  auto* dbe = dynamic_cast<TwwDBCustomEdit*>(this);
  bool readOnly = dbe ? dbe->ReadOnly() : TCustomEdit::ReadOnly();
  bool consumed = false;
  String old = Text();
  String next = TextWithKey(Key);
  if (MaxLength() > 0 && static_cast<int>(Utf8Count(next)) > MaxLength() &&
      Utf8Count(old) < Utf8Count(next))
    return false;
  TwwPictureValidator v(FPicture->PictureMask(), FPicture->AutoFill());
  String candidate = next;
  TwwPicResult r = v.MatchPicture(candidate, FPicture->AutoFill());
  if (FPicture->AutoFill() && !EditOptions[0] && r == prError) {
    // A literal of the pattern may be missing before the key.
    String t = Text();
    int s = std::clamp(SelStart(), 0, Length(t));
    String blank = Copy(t, 1, s) + " ";
    String retry = blank;
    if (v.MatchPicture(retry, true) != prError) {
      retry += Key;
      String again = retry;
      TwwPicResult r2 = v.MatchPicture(again, true);
      if (r2 != prError) {
        candidate = again + Copy(t, s + std::max(0, SelLength()) + 1, Length(t));
        r = v.MatchPicture(candidate, true);
      }
    }
  }
  bool wholeSelected = SelLength() > 0 && SelLength() >= Length(old);
  bool hadSelection = SelLength() > 0;
  int caret = SelStart();
  bool passes = true, beeped = false;
  if (r == prComplete || r == prIncomplete) {
    EditIfNeeded();
    if (!readOnly) {
      int growth = Length(candidate) - Length(old);
      SetTextFromPicture(candidate);
      int pos;
      if (wholeSelected)
        pos = Length(candidate);
      else if (r == prComplete)
        pos = growth > 0 ? caret + growth : caret + 1;
      else
        pos = !hadSelection ? caret + std::max(growth, 1) : caret + 1;
      SetSelStart(std::min(pos, Length(candidate)));
      SetSelLength(0);
    }
    consumed = true;
    FKeyConsumed = true;
    if (r == prIncomplete) passes = false;
  } else if (r == prError) {
    if (SelStart() + SelLength() < Length(old)) {
      passes = false;
    } else {
      consumed = true;
      MessageBeep(0);
      beeped = true;
    }
  }
  if (!beeped && !readOnly) DoCheckValue(passes);
  return consumed;
}

void TwwCustomMaskEdit::KeyUp(WORD& Key, TShiftState Shift) {
  TCustomMaskEdit::KeyUp(Key, Shift);
  if (Key == VK_DELETE && OnCheckValue) PictureTextValid(Text());
}

void TwwCustomMaskEdit::DoExit() {
  TCustomMaskEdit::DoExit();
  FStayInControl = false;
  if (HasPictureMask() && Modified() && !PictureTextValid(Text()) && !FPicture->AllowInvalidExit()) {
    SelectAll();
    SetFocus();
    SetModified(true);
    MessageBeep(0);
    FStayInControl = true;
  }
}

String TwwCustomMaskEdit::StripMaskLiterals(const String& Text) const {
  const String& mask = EditMask();
  String out = Text;
  size_t tp = 0;
  size_t end = mask.find(';');
  if (end == String::npos) end = mask.size();
  for (size_t i = 0; i < end; ++i) {
    char m = mask[i];
    if (m == '!' || m == '<' || m == '>') continue;
    if (m == '\\') {
      ++i;
      if (tp < out.size()) out.erase(tp, 1);
      continue;
    }
    if (std::strchr("0ALC#9alc", m)) {
      if (tp < out.size()) tp += std::max<size_t>(1, Utf8CharSize(out, tp));
      continue;
    }
    if (tp < out.size()) out.erase(tp, 1);
  }
  char blank = '_';
  size_t last = mask.rfind(';');
  if (last != String::npos && last + 1 < mask.size() && mask.find(';') != last) blank = mask[last + 1];
  bool rtl = mask.find('!') != String::npos && mask.find('!') < end;
  if (rtl) {
    size_t k = 0;
    while (k < out.size() && out[k] == blank) ++k;
    out.erase(0, k);
  } else {
    while (!out.empty() && out.back() == blank) out.pop_back();
  }
  if (blank != ' ') std::replace(out.begin(), out.end(), blank, ' ');
  return out;
}

bool TwwCustomMaskEdit::IsMaskedTextEmpty() {
  if (FMaskStoreLiteralTemplate) return false;
  if (HasPictureMask() || EditMask().empty()) return false;
  String s = StripMaskLiterals(EditText());
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s.empty();
}

// ---------------------------------------------------------------------------
// The data-aware edit

QUILLA_PUBLISHED(TwwDBCustomEdit,
  Property("AutoSelect", &Self::AutoSelect, &Self::SetAutoSelect).Default(true),
  Property("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(true),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("CharCase", &Self::CharCase, &Self::SetCharCase).Default(ecNormal),
  Property("MaxLength", &Self::MaxLength, &Self::SetMaxLength).Default(0),
  Property("PasswordChar", &Self::PasswordChar, &Self::SetPasswordChar).Default(0),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("OnChange", &Self::OnChange),
  Property("Controller", &Self::Controller, &Self::SetController),
  Property("AutoFillDate", &Self::AutoFillDate, &Self::SetAutoFillDate).Default(true),
  Property("DataField", &Self::DataField, &Self::SetDataField),
  Property("DataSource", &Self::DataSource, &Self::SetDataSource),
  Property("EditAlignment", &Self::EditAlignment, &Self::SetEditAlignment).Default(eaLeftAlignEditing),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("UnboundDataType", &Self::UnboundDataType, &Self::SetUnboundDataType).Default(wwDefault),
  Property("UnboundAlignment", &Self::UnboundAlignment, &Self::SetUnboundAlignment).Default(taLeftJustify),
  Property("OnMouseEnter", &Self::OnMouseEnter),
  Property("OnMouseLeave", &Self::OnMouseLeave))

QUILLA_PUBLISHED(TwwDBEdit,
  Property("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false),
  Property("ShowVertScrollBar", &Self::ShowVertScrollBar, &Self::SetShowVertScrollBar).Default(false),
  Property("WantReturns", &Self::WantReturns, &Self::SetWantReturns).Default(false))

TwwDBCustomEdit::TwwDBCustomEdit(TComponent* AOwner)
    : TwwCustomMaskEdit(AOwner), FDataLink(std::make_unique<TFieldDataLink>()) {
  SetEditReadOnly(true);
  FControlStyle.Include(csReplicatable);
  FDataLink->Control = this;
  FDataLink->OnDataChange = TNotifyEvent(this, &TwwDBCustomEdit::DataChange);
  FDataLink->OnEditingChange = TNotifyEvent(this, &TwwDBCustomEdit::EditingChange);
  FDataLink->OnUpdateData = TNotifyEvent(this, &TwwDBCustomEdit::UpdateData);
}

TwwDBCustomEdit::~TwwDBCustomEdit() {
  FDataLink->OnDataChange = TNotifyEvent();
  FDataLink->OnEditingChange = TNotifyEvent();
  FDataLink->OnUpdateData = TNotifyEvent();
}

void TwwDBCustomEdit::Loaded() {
  TwwCustomMaskEdit::Loaded();
  ClearMaxLengthIfFieldSize();
  if (!DataSource() && !ReadOnly()) SetEditReadOnly(false);
}

void TwwDBCustomEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomMaskEdit::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (FDataLink && AComponent == DataSource()) SetDataSource(nullptr);
  if (AComponent == FController) FController = nullptr;
}

void TwwDBCustomEdit::SetDataSource(TDataSource* Value) {
  if (Value != DataSource() && Value) SetEditReadOnly(true);
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TwwDBCustomEdit::SetDataField(const String& Value) {
  if (!IsDesigning(this)) ClearMaxLengthIfFieldSize();
  FDataLink->SetFieldName(Value);
}

void TwwDBCustomEdit::SetReadOnly(bool Value) {
  FDataLink->SetReadOnly(Value);
  if (!(Value && FDataLink->DataSource() && FDataLink->DataSource()->DataSet()) &&
      !ComponentState().Contains(csLoading))
    SetEditReadOnly(Value);
}

void TwwDBCustomEdit::SetUnboundAlignment(TAlignment Value) {
  if (Value == FUnboundAlignment) return;
  FUnboundAlignment = Value;
  Invalidate();
}

void TwwDBCustomEdit::SetEditAlignment(TwwEditAlignment Value) {
  if (Value == FEditAlignment) return;
  FEditAlignment = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TwwDBCustomEdit::ClearMaxLengthIfFieldSize() {
  if (MaxLength() <= 0 || !DataSource() || !DataSource()->DataSet()) return;
  TField* f = DataSource()->DataSet()->FindField(DataField());
  if (f && (f->DataType() == ftString || f->DataType() == ftWideString) && f->Size() == MaxLength()) SetMaxLength(0);
}

String TwwDBCustomEdit::GetDisplayFormat() {
  if (!FDisplayFormat.empty()) return FDisplayFormat;
  if (auto* n = dynamic_cast<TNumericField*>(Field())) return n->DisplayFormat;
  return "";
}

bool TwwDBCustomEdit::DataSourceBlocksEdit() {
  TDataSource* ds = DataSource();
  return ds && !ds->AutoEdit && ds->State() != dsEdit && ds->State() != dsInsert;
}

bool TwwDBCustomEdit::IsMemoField() {
  TField* f = Field();
  return f && dynamic_cast<TBlobField*>(f) &&
         (f->DataType() == ftMemo || f->DataType() == ftOraBlob || f->DataType() == ftOraClob);
}

void TwwDBCustomEdit::GetEditRect(TRect& Rect) {
  Rect = ClientRect();
  if (ButtonWidth() > 0 && QueryShowButton()) Rect.right -= ButtonWidth();
  if (FFrame->Enabled()) Rect.right -= 1;
}

void TwwDBCustomEdit::PaintFrame(TCanvas* Canvas) { PaintEditFrame(this, FFrame.get(), Canvas, FFocusedState); }

void TwwDBCustomEdit::DoValidationError(TField* Field) { GlobalIntl->DoValidationErrorUsingMask(this, Field); }

TCustomGrid* TwwDBCustomEdit::ParentGrid() { return dynamic_cast<TCustomGrid*>(Parent()); }

// --- the field link -----------------------------------------------------------

void TwwDBCustomEdit::DataChange(TObject* /*Sender*/) {
  TField* f = Field();
  if (!f) {
    FAlignment = taLeftJustify;
    SetEditMask("");
    SetEditText(IsDesigning(this) ? Name() : String());
    return;
  }
  FInDataChange = true;
  try {
    if (f->Alignment != FAlignment) {
      SetEditText("");
      FAlignment = f->Alignment;
    }
    if (!HasPictureMask()) SetEditMask(f->EditMask);
    if (!IsDesigning(this) && (f->DataType() == ftString || f->DataType() == ftWideString) && MaxLength() == 0)
      SetMaxLength(f->Size());
    String text;
    if ((FFocusedState || IsMemoField()) && FDataLink->CanModify())
      text = IsMemoField() ? f->AsString() : f->Text();
    else
      text = IsMemoField() ? f->AsString() : f->DisplayText();
    String mapped;
    if (!FFocusedState && MapDisplayText(f->AsString(), mapped)) text = mapped;
    SetEditText(text);
    SetModified(false);
  } catch (...) {
    FInDataChange = false;
    throw;
  }
  FInDataChange = false;
}

// A field that cannot change stays read-only while the record is in edit.
void TwwDBCustomEdit::EditingChange(TObject* /*Sender*/) { SetEditReadOnly(!LinkEditsField(FDataLink.get())); }

void TwwDBCustomEdit::UpdateData(TObject* /*Sender*/) {
  if (ReadOnly()) return;
  TField* f = Field();
  if (!f) return;
  if (HasPictureMask()) {
    if (!PictureTextValid(Text())) {
      TMethod handler = GetOnInvalidValueProp(f->DataSet());
      if (handler.Code) {
        const TwwInvalidValueEvent onInvalid(handler);
        onInvalid(f->DataSet(), f);
      } else {
        DoValidationError(f);
      }
    }
  } else if (!IsMaskedTextEmpty()) {
    ValidateEdit();
  }
  if (!Modified()) return;
  if (IsMemoField()) {
    f->SetAsString(GetFieldText());
    return;
  }
  if (!FDataLink->Editing() && !f->Calculated() && !f->Lookup()) return;
  String text = GetFieldText();
  if (text.empty()) {
    f->SetText("");
    return;
  }
  if (dynamic_cast<TDateTimeField*>(f) && IsDateText(text)) {
    TDateTime d;
    if (DateFromTextEpoch(text, d, FEpochYear == 0 ? 1950 : FEpochYear)) {
      double t = 0;
      try {
        TDateTime full = DateTimeFromText(text);
        t = static_cast<double>(full) - static_cast<double>(static_cast<long long>(static_cast<double>(full)));
        if (t < 0) t = -t;
      } catch (const Exception&) {
      }
      f->SetAsDateTime(static_cast<double>(d) + t);
      return;
    }
  }
  if (IsMaskedTextEmpty()) {
    f->Clear();
    return;
  }
  if (IsNumericFieldType(f->DataType()) && !GetDisplayFormat().empty()) {
    // A number as typed ("1.5E3") is read whole; only a text in the display
    // format's shape is read through the format.
    double n;
    char* end = nullptr;
    n = std::strtod(text.c_str(), &end);
    bool plain = end && *end == 0 && !text.empty() && FormatSettings.DecimalSeparator == '.';
    // Money typed as a plain number is read from its digits, as money is.
    if (plain && dynamic_cast<TCurrencyField*>(f)) return f->SetText(text);
    if (plain || TextToNumberWithFormat(text, n, GetDisplayFormat())) {
      if (f->DataType() == ftFloat || f->DataType() == ftBCD || f->DataType() == ftCurrency)
        f->SetAsFloat(n);
      else
        f->SetAsInteger(static_cast<int>(n < 0 ? n - 0.5 : n + 0.5));
      return;
    }
  }
  f->SetText(text);
}

void TwwDBCustomEdit::CommitEdit() {
  bool wasModified = Modified();
  try {
    FDataLink->UpdateRecord();
  } catch (...) {
    SelectAll();
    if (CanFocus()) SetFocus();
    SetModified(wasModified);
    throw;
  }
}

void TwwDBCustomEdit::SetModifiedState(bool Value) {
  if (Value && Field() && (FDataLink->ReadOnly() || Field()->ReadOnly)) return;
  if (Value && DataSource() && DataSource()->State() != dsBrowse) FDataLink->Modify();
  SetModified(Value);
}

void TwwDBCustomEdit::Change() {
  if (!ComponentState().Contains(csLoading) && !FInDataChange) {
    if (!DataSource())
      SetModifiedState(true);
    else if (FSettingPictureText)
      SetModified(true);
    else if (DataSource()->State() == dsEdit || DataSource()->State() == dsInsert)
      SetModifiedState(true);
  }
  TwwCustomMaskEdit::Change();
}

bool TwwDBCustomEdit::EditIfNeeded() {
  if (DataSourceBlocksEdit()) return true;
  return FDataLink->Edit();
}

bool TwwDBCustomEdit::EditCanModify() {
  if (!Field()) return true;
  if (FDataLink->Edit()) return true;
  TField* f = Field();
  if (!ReadOnly() && (f->Calculated() || f->Lookup()) && !f->ReadOnly) return f->DataSet()->CanModify();
  return false;
}

void TwwDBCustomEdit::Reset() {
  if (Field())
    FDataLink->Reset();
  else
    SetText(FUnboundText);
  SelectAll();
  SetModifiedState(false);
  if (OnCheckValue) PictureTextValid(Text());
}

void TwwDBCustomEdit::SetFocusedState(bool Value) {
  if (Value == FFocusedState) return;
  FFocusedState = Value;
  if (EffectiveAlignment() != taLeftJustify && !IsMasked()) Invalidate();
  if (Field())
    FDataLink->Reset();
  else if (Value)
    FUnboundText = Text();
}

TAlignment TwwDBCustomEdit::EffectiveAlignment() {
  if (ParentIsInspector(this)) return taLeftJustify;
  return Field() ? Field()->Alignment : FUnboundAlignment;
}

// --- keys -------------------------------------------------------------------------

void TwwDBCustomEdit::PassKeyToGrid(WORD& Key, TShiftState Shift) {
  TCustomGrid* g = ParentGrid();
  if (!g) return;
  if (g->Visible() && g->CanFocus()) g->SetFocus();
  if (g->Focused()) {
    WORD k = Key;
    TMessage m(WM_KEYDOWN, k, 0);
    (void)Shift;
    g->Perform(WM_KEYDOWN, k, 0);
  }
  Key = 0;
}

void TwwDBCustomEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomGrid* grid = ParentGrid();
  if (grid && !(IsMemoField() && SelLength() < Length(Text()))) {
    bool alwaysShow = false;
    if (ClassNameInherits(grid, "TwwDBGrid")) {
      // The grid's Options hold dgAlwaysShowEditor.
      if (PPropInfo p = GetPropInfo(grid, "Options")) {
        String opts = GetSetProp(grid, p, false);
        alwaysShow = opts.find("dgAlwaysShowEditor") != String::npos;
      }
    }
    int len = Length(Text());
    int ss = SelStart(), se = SelStart() + SelLength();
    bool atStart = ss == 0 && (se == 0 || se == len || (IsMasked() && se == 1));
    bool atEnd = (SelLength() == 0 || ss == 0) && se == len;
    bool ctrl = Shift.Contains(ssCtrl), alt = Shift.Contains(ssAlt);
    bool inspector = ParentIsInspector(this);
    bool pass = false;
    switch (Key) {
      case VK_ESCAPE: pass = !Modified(); break;
      case VK_PRIOR:
      case VK_NEXT:
      case VK_UP:
      case VK_DOWN: pass = !alt; break;
      case VK_LEFT: pass = alwaysShow && (ctrl || atStart) && !inspector; break;
      case VK_HOME: pass = alwaysShow && (ctrl || atStart); break;
      case VK_RIGHT: pass = alwaysShow && (ctrl || atEnd) && !inspector; break;
      case VK_END: pass = alwaysShow && (ctrl || atEnd); break;
      case VK_INSERT: pass = !Shift.Contains(ssShift); break;
      case VK_DELETE: pass = ctrl; break;
      case VK_F2:
        if (grid->OnKeyDown) grid->OnKeyDown(grid, Key, Shift);
        if (Key == VK_F2 && HasEditText()) {
          SetSelStart(Length(Text()));
          SetSelLength(0);
          return;
        }
        break;
      default: break;
    }
    if (pass) PassKeyToGrid(Key, Shift);
    if (Key && !HasEditText() && (Key == VK_HOME || Key == VK_END || Key == VK_LEFT || Key == VK_RIGHT))
      PassKeyToGrid(Key, Shift);
    if (Key && grid->OnKeyDown && !((Key == VK_RETURN || Key == VK_TAB) && Screen->ActiveControl() != this))
      grid->OnKeyDown(grid, Key, Shift);
  }
  if (Key == 0) return;
  if (Key == VK_INSERT && Shift.Contains(ssShift)) {
    Perform(WM_PASTE, 0, 0);
    Key = 0;
    return;
  }
  TwwCustomMaskEdit::KeyDown(Key, Shift);
  if (Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) {
    if (Field()) {
      if (DataSourceBlocksEdit())
        Key = 0;
      else {
        FDataLink->Edit();
        SetModifiedState(true);
      }
    } else if (!ReadOnly()) {
      SetEditReadOnly(false);
    }
  }
}

bool TwwDBCustomEdit::IsDateEdit() {
  return dynamic_cast<TDateField*>(Field()) || (!Field() && FUnboundDataType == wwEdtDate);
}
bool TwwDBCustomEdit::IsTimeEdit() {
  return dynamic_cast<TTimeField*>(Field()) || (!Field() && FUnboundDataType == wwEdtTime);
}
bool TwwDBCustomEdit::IsDateTimeEdit() {
  return dynamic_cast<TDateTimeField*>(Field()) || (!Field() && FUnboundDataType == wwEdtDateTime) || IsDateEdit() ||
         IsTimeEdit();
}

void TwwDBCustomEdit::KeyPress(char& Key) {
  // Ctrl+V and Ctrl+X go through the edit's own paste and cut.
  if (Key == 22 || Key == 24) {
    Perform(Key == 22 ? WM_PASTE : WM_CUT, 0, 0);
    Key = 0;
    return;
  }
  TCustomGrid* grid = ParentGrid();
  if (grid && grid->OnKeyPress) grid->OnKeyPress(grid, Key);
  if (Key == 9) Key = 0;
  if (Key == 0) return;
  unsigned char k = static_cast<unsigned char>(Key);
  bool printable = k >= 32;
  if (printable || Key == 8 || (Key == 13 && FWantReturns)) {
    if (DataSourceBlocksEdit()) {
      Key = 0;
      return;
    }
    if (!Field()) {
      if (ReadOnly()) return;
      SetEditReadOnly(false);
    } else if (!ReadOnly() && (Field()->Calculated() || Field()->Lookup())) {
      if (!Field()->CanModify() || !Field()->DataSet()->CanModify()) {
        Key = 0;
        return;
      }
      Field()->DataSet()->Edit();
      SetEditReadOnly(false);
    }
  }
  if (Key == ' ' && FAutoFillDate && !(HasPictureMask() && Picture()->AutoFill()) && GetKeyState(VK_CONTROL) >= 0) {
    EditIfNeeded();
    if (CompleteDateOnSpace(Key)) return;
  }
  TwwCustomMaskEdit::KeyPress(Key);
  if (Key == 0) {
    if (FKeyConsumed) {
      FDataLink->Edit();
      SetModifiedState(true);
    }
    return;
  }
  k = static_cast<unsigned char>(Key);
  if (k >= 32 && FieldRefusesChar(k)) {
    MessageBeep(0);
    Key = 0;
    return;
  }
  if (k >= 32 || Key == 8 || Key == 22 || Key == 24) {
    if (Field() && !FDataLink->Edit()) {
      Key = 0;
      return;
    }
    SetModifiedState(true);
    if (!HasEditText()) Key = 0;
  } else if (Key == 13) {
    if (FWantReturns) {
      FDataLink->Edit();
      SetModifiedState(true);
    } else if (grid && ClassNameInherits(grid, "TwwCustomDBGrid")) {
      Key = 0;
    }
  } else if (Key == 27) {
    Reset();
    Invalidate();
    Key = 0;
    if (grid && ClassNameInherits(grid, "TwwCustomDBGrid") && grid->CanFocus()) grid->SetFocus();
  }
}

void TwwDBCustomEdit::KeyUp(WORD& Key, TShiftState Shift) { TwwCustomMaskEdit::KeyUp(Key, Shift); }

// A character the field does not take, judged by what it is: a number
// field takes ASCII digits and signs (with a display format also the
// exponent and the decimal separator of a float), never 汉, ３ or ½.
bool TwwDBCustomEdit::FieldRefusesChar(char32_t Key) {
  String mapped;
  if (!Field() || MapDisplayText(Text(), mapped)) return false;
  TFieldType t = Field()->DataType();
  bool isInt = t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftAutoInc;
  bool isFloat = t == ftFloat || t == ftCurrency || t == ftBCD;
  if ((isInt || isFloat) && !GetDisplayFormat().empty()) {
    bool ok = Key == '+' || Key == '-' || (Key >= '0' && Key <= '9');
    if (isFloat)
      ok = ok || Key == 'E' || Key == 'e' || Key == static_cast<unsigned char>(FormatSettings.DecimalSeparator);
    return !ok;
  }
  return !Field()->IsValidChar(Key);
}

// A character beyond ASCII (an input method's text) meets the rules an
// ASCII one does: the picture mask, then what the field takes.
void TwwDBCustomEdit::WideKeyPress(UINT& Key) {
  if (Key == 0) return;
  if (DataSourceBlocksEdit()) {
    Key = 0;
    return;
  }
  TwwCustomMaskEdit::WideKeyPress(Key);
  if (Key == 0) {
    // The picture mask wrote it into the text.
    if (FKeyConsumed && Field()) {
      FDataLink->Edit();
      SetModifiedState(true);
    }
    return;
  }
  if (FieldRefusesChar(static_cast<char32_t>(Key))) {
    MessageBeep(0);
    Key = 0;
    return;
  }
  if (!Field()) {
    if (!ReadOnly()) SetEditReadOnly(false);
    return;
  }
  if (!FDataLink->Edit()) {
    Key = 0;
    return;
  }
  SetModifiedState(true);
}

// --- the current date or time on Space --------------------------------------------

bool TwwDBCustomEdit::CompleteDateOnSpace(char& Key) {
  if (!IsDateTimeEdit() && !IsDateEdit() && !IsTimeEdit()) return false;
  String text = Text();
  bool allSelected = SelLength() > 0 && SelLength() >= Length(text);
  bool atEnd = SelStart() >= Length(text);
  if (!allSelected && !atEnd) return false;
  if (TCustomEdit::ReadOnly() && ReadOnly()) {
    MessageBeep(0);
    return false;
  }
  Key = 0;
  String s = allSelected ? String() : text;
  if (DataSourceBlocksEdit()) return true;
  FDataLink->Edit();
  TDateTime now = Now();
  int year = YearOf(now), month = MonthOf(now), day = DayOf(now);
  int hour = HourOf(now), minute = MinuteOf(now), second = SecondOf(now);
  const String& fmt = FormatSettings.ShortDateFormat;
  String lower = LowerCase(fmt);
  char dsep = FormatSettings.DateSeparator, tsep = FormatSettings.TimeSeparator;
  auto count = [](const String& t, char c) { return static_cast<int>(std::count(t.begin(), t.end(), c)); };
  auto finish = [&](const String& t) {
    SetText(t);
    SetSelStart(Length(t));
    SetSelLength(0);
    SetModifiedState(true);
  };
  // The part to fill: dpDay .. dpAmPm.
  int part;
  bool timeEdit = IsTimeEdit();
  int seps = count(s, dsep);
  if (timeEdit) {
    part = TimePartAtCaret(static_cast<int>(s.size()), s);
  } else if (s.empty()) {
    int order = DateOrderOfFormat(fmt);
    part = order == doDMY ? dpDay : order == doYMD ? dpYear : dpMonth;
  } else {
    if (seps < 2 && s.back() != dsep) {
      finish(s + String(1, dsep));
      return true;
    }
    part = DatePartAtCaret(static_cast<int>(s.size()), s, false);
  }
  bool dateComplete = seps >= 2 && !s.empty() && s.back() != dsep;
  if ((dateComplete || timeEdit) && part <= dpYear) part = dpHour;
  auto two = [](int v) { return (v < 10 ? String("0") : String()) + std::to_string(v); };
  if (part <= dpYear) {
    if (part == dpDay) s += lower.find("dd") != String::npos ? two(day) : std::to_string(day);
    if (part == dpMonth) s += lower.find("mm") != String::npos ? two(month) : std::to_string(month);
    if (part == dpYear) s += fmt.find("yyyy") != String::npos ? std::to_string(year) : two(year % 100);
    if (!s.empty() && s.back() != dsep && count(s, dsep) < 2) s += String(1, dsep);
    finish(s);
    return true;
  }
  if (IsDateEdit()) return true;
  bool ampm = !FormatSettings.TimeAMString.empty() && FormatSettings.ShortTimeFormat.find_first_of("aA") != String::npos;
  if (ampm && !s.empty() &&
      (s.find(FormatSettings.TimeAMString.substr(0, 1)) != String::npos ||
       s.find(FormatSettings.TimePMString.substr(0, 1)) != String::npos))
    return true;
  String timePart = timeEdit ? s : s.substr(s.rfind(' ') == String::npos ? s.size() : s.rfind(' ') + 1);
  bool timeComplete = count(timePart, tsep) >= 2 && !timePart.empty() && timePart.back() != tsep;
  if (!ampm && timeComplete) return true;
  if (timeComplete && part == dpSecond) part = dpAmPm;
  if (part == dpHour && !timeEdit && !s.empty() && s.back() != ' ') {
    finish(s + " ");
    return true;
  }
  if (part == dpMinute && !timePart.empty() && timePart.back() != tsep) {
    finish(s + String(1, tsep));
    return true;
  }
  if (part == dpHour) {
    int h = hour;
    if (ampm) {
      h %= 12;
      if (h == 0) h = 12;
      s += std::to_string(h);
    } else {
      s += two(h);
    }
    s += String(1, tsep);
  } else if (part == dpMinute) {
    s += two(minute) + String(1, tsep);
  } else if (part == dpSecond) {
    s += two(second);
  } else if (part == dpAmPm) {
    if (!s.empty() && s.back() != ' ') s += " ";
    s += hour < 12 ? FormatSettings.TimeAMString : FormatSettings.TimePMString;
  }
  finish(s);
  return true;
}

// --- focus, clipboard and messages -----------------------------------------------

void TwwDBCustomEdit::DoEnter() {
  TwwCustomMaskEdit::DoEnter();
  Picture();
  if (Parent() && ClassNameInherits(Parent(), "TwwDBGrid")) SelectAll();
  if (!Field()) SetModified(false);
}

void TwwDBCustomEdit::CMEnter() {
  ApplyEditRect();
  SetFocusedState(true);
  if (AutoSelect() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
}

void TwwDBCustomEdit::CMExit() {
  try {
    CommitEdit();
  } catch (...) {
    throw;
  }
}

// A paste meets the key filters when the edit has one that judges it: a
// picture mask, or a field that refuses one of its characters.
bool TwwDBCustomEdit::PasteIsTyped(const String& Clip) {
  return HasPictureMask() || FilterRefusesAnyChar(Clip, [this](char32_t c) { return FieldRefusesChar(c); });
}

// The first line of the clipboard text goes in without the clipboard being
// touched, so a failing edit never leaves the person's clipboard changed.
void TwwDBCustomEdit::DoPaste() {
  if (!Field()) {
    if (ReadOnly()) return;
    SetEditReadOnly(false);
  }
  if (DataSourceBlocksEdit()) return;
  String clip = Clipboard()->AsText();
  if (BorderStyle() == bsNone && !WordWrap() && PasswordChar() == 0) {
    size_t cr = clip.find_first_of("\r\n");
    if (cr != String::npos) clip = clip.substr(0, cr);
  }
  if (NumberPasteRefused(Field(), clip, [this](char32_t c) { return FieldRefusesChar(c); })) return;
  if (PasteIsTyped(clip)) {
    // Each character as a key: the picture mask and what the field takes
    // judge it as they judge a typed one, and refuse it with a beep.
    TypePastedText(this, clip);
    return;
  }
  int oldLen = Length(Text()), oldCaret = SelStart();
  EditIfNeeded();
  if (TCustomEdit::ReadOnly()) return;
  SetSelText(clip);
  SetModifiedState(true);
  if (HasPictureMask()) {
    ReformatWithPicture();
    if (SelStart() == 0) SetSelStart(Length(Text()) + oldCaret - oldLen);
  }
  if (OnCheckValue) PictureTextValid(Text());
}

void TwwDBCustomEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PASTE:
      DoPaste();
      Message.Result = 0;
      return;
    case WM_CUT:
    case WM_UNDO:
      if (DataSourceBlocksEdit()) return;
      EditIfNeeded();
      TwwCustomMaskEdit::WndProc(Message);
      SetModifiedState(true);
      if (Message.Msg == WM_CUT && OnCheckValue) PictureTextValid(Text());
      return;
    case CM_GETDATALINK:
      Message.Result = reinterpret_cast<LRESULT>(FDataLink.get());
      return;
    case CM_ENTER:
      CMEnter();
      TwwCustomMaskEdit::WndProc(Message);
      if (!HasEditText() || FFrame->Enabled()) Invalidate();
      return;
    case CM_EXIT:
      CMExit();
      TwwCustomMaskEdit::WndProc(Message);
      if (!FStayInControl) {
        SetFocusedState(false);
        if (HandleAllocated()) SendMessage(Handle(), EM_SETSEL, 0, 0);
        if (!HasEditText() || FFrame->Enabled()) Invalidate();
      }
      return;
    case WM_SETFOCUS:
      TwwCustomMaskEdit::WndProc(Message);
      if (!HasEditText()) HideCaret(Handle());
      return;
    case CM_MOUSEENTER:
      TwwCustomMaskEdit::WndProc(Message);
      DoMouseEnter();
      return;
    case CM_MOUSELEAVE: {
      POINT p;
      GetCursorPos(&p);
      TPoint c = ScreenToClient(TPoint{p.x, p.y});
      TRect r = ClientRect();
      if (HandleAllocated() && PtInRect(&r, POINT{c.x, c.y})) return;
      TwwCustomMaskEdit::WndProc(Message);
      DoMouseLeave();
      return;
    }
    case WM_PAINT:
      if (NeedsCustomPaint()) {
        PAINTSTRUCT ps;
        HDC dc = reinterpret_cast<HDC>(Message.WParam);
        bool began = !dc;
        if (began) dc = BeginPaint(Handle(), &ps);
        CustomPaint(dc);
        if (began) EndPaint(Handle(), &ps);
        Message.Result = 0;
        return;
      }
      TwwCustomMaskEdit::WndProc(Message);
      return;
    default: break;
  }
  TwwCustomMaskEdit::WndProc(Message);
}

void TwwDBCustomEdit::DoMouseEnter() {
  if (FireFrameMouseEvent(OnMouseEnter, this, FFrame.get(), FFocusedState)) Invalidate();
}

void TwwDBCustomEdit::DoMouseLeave() {
  if (FireFrameMouseEvent(OnMouseLeave, this, FFrame.get(), FFocusedState)) Invalidate();
}
