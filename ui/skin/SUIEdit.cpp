#include "SUIEdit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "SUI2Define.h"
#include "SUIMgr.h"
#include "SUIPublic.h"
#include "rtl/FormatSettings.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"
#include "vcl/Forms.h"

const char* const PasteRefusedText = "粘贴的内容不是这里可以输入的数字，没有粘贴！";

namespace {

// The text without the regional thousands separators.
String WithoutThousands(const String& Text) {
  String s;
  for (char c : Text)
    if (c != FormatSettings.ThousandSeparator) s += c;
  return s;
}

// The character a number field reads a character as: ASCII as it is; the
// full-width digits and point that an input method types in full-width
// mode as the digits and the decimal separator; 0 for anything else.
char NumberChar(UINT Code, char Point) {
  if (Code < 0x80) return static_cast<char>(Code);
  if (Code >= 0xFF10 && Code <= 0xFF19) return static_cast<char>('0' + (Code - 0xFF10));
  if (Code == 0xFF0E) return Point;
  return 0;
}

// A number field's filter of a character beyond ASCII: the full-width digits
// and point go through the field's own filter; everything else is refused
// with a beep.
void NumberWideKeyPress(UINT& Key, char Point, const std::function<void(char&)>& Filter) {
  char ch = NumberChar(Key, Point);
  if (ch == 0) {
    MessageBeep(0);
    Key = 0;
    return;
  }
  Filter(ch);
  Key = static_cast<unsigned char>(ch);
}

// The text of a number field that shows no number yet, on the way to one:
// nothing, a sign, a point. It reads as 0, as it does once the field is left.
bool NumberUnderway(const String& Text) {
  const char sep = FormatSettings.DecimalSeparator;
  return Text.empty() || Text == "-" || Text == String(1, sep) || Text == String("-") + sep;
}

// Reads a number field's text: a plain decimal number (a sign, digits, one
// decimal separator), no exponent, finite.
bool ReadNumber(const String& Text, double& Value) {
  double v = 0;
  if (Text.find_first_of("eE") != String::npos || !TryStrToFloat(Text, v) || !std::isfinite(v)) return false;
  Value = v;
  return true;
}

// A plain decimal number's text (a sign, digits, a separator) reduced to the
// digits that make its value: no leading zeros before the point, no
// trailing ones after it, no sign on zero. Two texts of one number reduce
// to the same text; digits a double could not hold are kept.
String DecimalDigits(const String& Text) {
  const char sep = FormatSettings.DecimalSeparator;
  String t = Text;
  const bool negative = !t.empty() && t[0] == '-';
  if (negative || (!t.empty() && t[0] == '+')) t.erase(0, 1);
  const std::size_t point = t.find(sep);
  String whole = t.substr(0, point), frac = point == String::npos ? String() : t.substr(point + 1);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  frac.erase(std::min(frac.find_last_not_of('0') + 1, frac.size()));
  if (whole.empty() && frac.empty()) return "0";
  return (negative ? "-" : "") + (whole.empty() ? String("0") : whole) + (frac.empty() ? String() : sep + frac);
}

// How many zeros stand before the first digit of a plain decimal number's
// whole part and are not that part's last digit: the 2 of "007", "-007.5"
// and "000", none in "7" or "0.5".
std::size_t LeadingZeros(const String& Text) {
  const std::size_t first = !Text.empty() && (Text[0] == '-' || Text[0] == '+') ? 1 : 0;
  std::size_t n = 0;
  while (first + n + 1 < Text.size() && Text[first + n] == '0' && Text[first + n + 1] >= '0' &&
         Text[first + n + 1] <= '9')
    ++n;
  return n;
}

// Tells that a paste into a number field was refused; the field keeps what it showed.
void RefusePaste() {
  MessageBeep(0);
  Application->MessageBox(PasteRefusedText, "提示", MB_OK | MB_ICONWARNING);
}

}  // namespace

// ---------------------------------------------------------------------------
// TsuiEdit

QUILLA_PUBLISHED(TsuiEdit,
  Property("AutoSelect", &Self::AutoSelect, &Self::SetAutoSelect).Default(true),
  Property("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(true),
  Property("CharCase", &Self::CharCase, &Self::SetCharCase).Default(ecNormal),
  Property("HideSelection", &Self::HideSelection, &Self::SetHideSelection).Default(true),
  Property("MaxLength", &Self::MaxLength, &Self::SetMaxLength).Default(0),
  Property("OEMConvert", &Self::OEMConvert, &Self::SetOEMConvert).Default(false),
  Property("PasswordChar", &Self::PasswordChar, &Self::SetPasswordChar).Default(0),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("Text", &Self::Text, &Self::SetText),
  Property("OnChange", &Self::OnChange),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle),
  Property("BorderColor", &Self::BorderColor, &Self::SetBorderColor).Idents(TColorTypeInfo()))

TsuiEdit::TsuiEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  // The skinned border replaces the platform's frame.
  SetBorderStyle(bsNone);
  SetUIStyle(GetOwnerUIStyle(AOwner));
}

void TsuiEdit::SetUIStyle(TsuiUIStyle Value) {
  FUIStyle = Value;
  TsuiUIStyle effective = DeepBlue;
  if (UsesFileTheme(FFileTheme, FUIStyle, effective))
    FBorderColor = FFileTheme->GetColor(SKIN2_CONTROLBORDERCOLOR);
  else
    FBorderColor = GetThemeColor(effective, SUI_THEME_CONTROL_BORDER_COLOR);
  UIStyleChanged();
  Invalidate();
}

void TsuiEdit::SetFileTheme(TsuiFileTheme* Value) {
  if (FFileTheme) FFileTheme->RemoveFreeNotification(this);
  FFileTheme = Value;
  if (FFileTheme) FFileTheme->FreeNotification(this);
  SetUIStyle(FUIStyle);
}

void TsuiEdit::SetBorderColor(TColor Value) {
  FBorderColor = Value;
  Invalidate();
}

void TsuiEdit::Notification(TComponent* AComponent, TOperation Operation) {
  bool fileThemeGone = Operation == opRemove && AComponent && AComponent == FFileTheme;
  if (fileThemeGone) FFileTheme = nullptr;
  TCustomEdit::Notification(AComponent, Operation);
  if (fileThemeGone) SetUIStyle(DeepBlue);
}

void TsuiEdit::DrawBorder() {
  DrawControlBorder(this, FBorderColor, Color(), true);
  FDrawnBorder = {};
  RECT r{};
  if (!HandleAllocated() || !IsWindowVisible(Handle()) || !GetWindowRect(Handle(), &r)) return;
  FDrawnBorder = {true, ColorToRGB(FBorderColor), ColorToRGB(Color()), r.right - r.left, r.bottom - r.top};
}

// The frame is painted again (WM_NCPAINT) whenever its pixels may have been
// lost, so the border drawn last still shows unless its colours or the
// window's size changed since.
bool TsuiEdit::BorderOwed() {
  RECT r{};
  if (!FDrawnBorder.shown || !HandleAllocated() || !GetWindowRect(Handle(), &r)) return true;
  return FDrawnBorder.outer != ColorToRGB(FBorderColor) || FDrawnBorder.inner != ColorToRGB(Color()) ||
         FDrawnBorder.width != r.right - r.left || FDrawnBorder.height != r.bottom - r.top;
}

void TsuiEdit::WMPaint(TMessage& Message) {
  // The platform edit paints its text itself also when it holds windowed
  // children (the spin buttons); only graphic children need the control's
  // own paint handler.
  bool graphicChildren = std::any_of(ControlList().begin(), ControlList().end(),
                                     [](TControl* c) { return !c->IsWindowed(); });
  if (!graphicChildren && !ControlList().empty()) {
    if (Message.WParam) {
      PaintWindow(reinterpret_cast<HDC>(Message.WParam));
    } else {
      TMessage m(WM_PAINT, 0, 0);
      DefaultHandler(m);
    }
  } else {
    TCustomEdit::Dispatch(Message);
  }
  if (BorderOwed()) DrawBorder();
}

void TsuiEdit::WMNCPaint(TMessage& Message) {
  TCustomEdit::Dispatch(Message);
  DrawBorder();
}

void TsuiEdit::WMEraseBkgnd(TMessage& Message) {
  TCustomEdit::Dispatch(Message);
  if (BorderOwed()) DrawBorder();
}

// A border of two pixels on every side, which DrawBorder fills.
void TsuiEdit::WMNCCalcSize(TMessage& Message) {
  TCustomEdit::Dispatch(Message);
  auto* r = reinterpret_cast<RECT*>(Message.LParam);
  if (!r) return;
  InflateRect(r, -2, -2);
  if (r->right < r->left) r->right = r->left;
  if (r->bottom < r->top) r->bottom = r->top;
}

// ---------------------------------------------------------------------------
// TsuiNumberEdit

QUILLA_PUBLISHED(TsuiNumberEdit,
  Property("Mask", &Self::Mask, &Self::SetMask),
  Property("Value", &Self::Value, &Self::SetValue),
  Property("AutoSelectSigns", &Self::AutoSelectSigns, &Self::SetAutoSelectSigns).Default(2),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsNone))

TsuiNumberEdit::TsuiNumberEdit(TComponent* AOwner) : TsuiEdit(AOwner) { SetValue(0); }

String TsuiNumberEdit::Formatted(double V) const { return FormatFloat(FMask, static_cast<long double>(V)); }

namespace {
// The largest magnitude the field keeps: 18 digits before the point. Past
// it a double no longer holds every digit the mask would show, so the text
// on screen would not be the value read back.
constexpr double NumberEditLimit = 1e18;
}  // namespace

bool TsuiNumberEdit::Holds(const String& Text) const {
  double v = 0, shown = 0;
  return NumberUnderway(Text) || (ReadNumber(WithoutThousands(Text), v) && std::fabs(v) < NumberEditLimit &&
                                  ReadNumber(WithoutThousands(Formatted(v)), shown));
}

void TsuiNumberEdit::SetMask(const String& Value) {
  FMask = Value;
  SetValue(FValue);
}

void TsuiNumberEdit::SetValue(double Value) {
  // A value the mask cannot show exactly (not finite, or past the field's
  // limit) is refused to the caller; the field keeps what it showed and
  // held.
  const String text = Formatted(Value);
  double shown = 0;
  if (!std::isfinite(Value) || std::fabs(Value) >= NumberEditLimit || !ReadNumber(WithoutThousands(text), shown))
    throw EConvertError("'" + text + "' is not a valid floating point value");
  FValue = Value;
  SetText(text);
}

void TsuiNumberEdit::CreateParams(TCreateParams& Params) {
  TsuiEdit::CreateParams(Params);
  Params.Style |= ES_RIGHT;
}

bool TsuiNumberEdit::Takes(char Key, const String& Text, int Start, String& Insert) const {
  const char sep = FormatSettings.DecimalSeparator;
  Start = std::clamp(Start, 0, static_cast<int>(Text.size()));
  Insert = String(1, Key);
  if (Key >= '0' && Key <= '9') return true;
  if (Key == sep && FMask.find('.') != String::npos && Text.find(sep) == String::npos) {
    // A separator with no digit before it would leave a text that is no
    // number (".", "-."): it comes with a leading zero instead.
    const String before = Text.substr(0, static_cast<std::size_t>(Start));
    if (before.empty() || before == "-") Insert = String("0") + sep;
    return true;
  }
  return Key == '-' && FMask.find('-') != String::npos && Start == 0 && Text.find('-') == String::npos;
}

void TsuiNumberEdit::KeyPress(char& Key) {
  // OnKeyPress sees every key first; a key it swallowed is not filtered.
  TsuiEdit::KeyPress(Key);
  if (Key == 0) return;
  // Backspace; Ctrl+A selects the whole text, as in the other edits, so
  // that what is typed next replaces it; Ctrl+V pastes, through the filter
  // of a paste (WMPaste).
  if (Key == 8 || Key == 1 || Key == 0x16) return;
  // The key replaces the selection: it is judged by the text that stays
  // (a point typed over a selected "12.50" is the only point there).
  String insert;
  String text = Text();
  // The edit's positions count characters; the text is worked on in bytes.
  const int first = static_cast<int>(Utf8Offset(text, static_cast<std::size_t>(std::max(0, SelStart()))));
  const int length =
      static_cast<int>(Utf8Offset(text, static_cast<std::size_t>(std::max(0, SelStart() + SelLength())))) - first;
  text.erase(static_cast<std::size_t>(first), static_cast<std::size_t>(length));
  if (!Takes(Key, text, first, insert) || !Holds(text.insert(static_cast<std::size_t>(first), insert))) {
    const char refused = Key;
    Key = 0;
    Refuse(refused);
    return;
  }
  if (insert.size() > 1) {
    Key = 0;
    SetSelText(insert);
  }
}

void TsuiNumberEdit::WideKeyPress(UINT& Key) {
  if (OnKeyRefused && NumberChar(Key, FormatSettings.DecimalSeparator) == 0) {
    Key = 0;
    Refuse(0);
    return;
  }
  NumberWideKeyPress(Key, FormatSettings.DecimalSeparator, [this](char& c) { KeyPress(c); });
}

void TsuiNumberEdit::Refuse(char Key) {
  // Control keys (Enter, Esc, Tab) are no typing: they only beep.
  if (OnKeyRefused && (Key == 0 || static_cast<unsigned char>(Key) >= ' '))
    OnKeyRefused(this, Key);
  else
    MessageBeep(0);
}

bool NumberTextOrUnderway(const String& Text) {
  double v = 0;
  return NumberUnderway(Text) || ReadNumber(WithoutThousands(Text), v);
}

bool TypedPaste(TCustomEdit* Edit, const TTypedKeyTest& Takes, const std::function<bool(const String&)>& Shows,
                String& Typed) {
  if (!IsClipboardFormatAvailable(CF_TEXT)) return false;
  const String pasted = GetClipboardText();
  if (pasted.empty()) return false;
  const char sep = FormatSettings.DecimalSeparator;
  String text = Edit->Text();
  // The edit's positions count characters; the text is worked on in bytes.
  const int start = std::max(0, Edit->SelStart());
  const int first = static_cast<int>(Utf8Offset(text, static_cast<std::size_t>(start)));
  const int last = static_cast<int>(Utf8Offset(text, static_cast<std::size_t>(start + std::max(0, Edit->SelLength()))));
  text.erase(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first));
  int at = first;
  for (std::size_t pos = 0; pos < pasted.size();) {
    // A malformed byte reads as -1, which no number field takes.
    long code = 0;
    pos += Utf8Decode(pasted, pos, code);
    String insert;
    const char ch = code < 0 ? 0 : NumberChar(static_cast<UINT>(code), sep);
    if (ch == 0 || !Takes(ch, text, at, insert)) {
      RefusePaste();
      return false;
    }
    text.insert(static_cast<std::size_t>(at), insert);
    at += static_cast<int>(insert.size());
  }
  const bool fits = Edit->MaxLength() <= 0 || static_cast<int>(text.size()) <= Edit->MaxLength();
  if (!fits || !Shows(text)) {
    RefusePaste();
    return false;
  }
  Typed = text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(at - first));
  return true;
}

// A paste goes through the filter of typing (TypedPaste): in whole when the
// text then reads as a number (or is on the way to one).
void TsuiNumberEdit::WMPaste(TMessage& /*Message*/) {
  if (ReadOnly()) return;
  String typed;
  const TTypedKeyTest takes = [this](char Key, const String& Text, int At, String& Insert) {
    return Takes(Key, Text, At, Insert);
  };
  // The whole text must read as a number the mask shows again as one.
  const auto holds = [this](const String& Text) { return Holds(Text); };
  if (TypedPaste(this, takes, holds, typed)) SetSelText(typed);
}

bool TsuiNumberEdit::ShowsNumber() const {
  double v = 0;
  const String text = Text();
  return !NumberUnderway(text) && ReadNumber(WithoutThousands(text), v);
}

void TsuiNumberEdit::Change() {
  const String text = Text();
  double v = 0;
  if (NumberUnderway(text)) {
    FValue = 0;
  } else if (ReadNumber(WithoutThousands(text), v)) {
    FValue = v;
  } else {
    // Only the program sets a text that is no number: the text shown
    // before comes back, so that the field never shows, nor holds, a
    // number nobody typed.
    if (FRestoring) return;
    FRestoring = true;
    try {
      SetText(FShown);
    } catch (...) {
      FRestoring = false;
      throw;
    }
    FRestoring = false;
    throw EConvertError("'" + text + "' is not a valid floating point value");
  }
  FShown = text;
  TsuiEdit::Change();
}

void TsuiNumberEdit::DoEnter() {
  TsuiEdit::DoEnter();
  if (FAutoSelectSigns > 0 && AutoSelect() && HandleAllocated()) {
    int len = Length(Text());
    SetSelStart(std::max(0, len - FAutoSelectSigns));
    SetSelLength(std::min(len, FAutoSelectSigns));
  }
}

void TsuiNumberEdit::WMLButtonUp(TMessage& Message) {
  TsuiEdit::Dispatch(Message);
  if (Focused()) DoEnter();
}

void TsuiNumberEdit::DoExit() {
  TsuiEdit::DoExit();
  if (NumberUnderway(Text())) SetText("0");
  double typed = 0;
  if (!ReadNumber(WithoutThousands(Text()), typed))
    throw EConvertError("'" + Text() + "' is not a valid floating point value");
  // A number with more decimals than the mask shows stays as typed: shown
  // by the mask it would read as another number than the one typed, which
  // the window refuses with a message rather than take silently. So does one
  // past the field's limit (a point deleted from a long number), which the
  // window refuses as too large.
  // Digits a double cannot hold (17 nines are held as 1 and 17 zeros) make
  // such a number too: the text shown is compared digit for digit with the
  // text typed, not by the double both read as.
  double shown = 0;
  const String shownText = WithoutThousands(Formatted(typed));
  if (std::fabs(typed) >= NumberEditLimit || !ReadNumber(shownText, shown) ||
      DecimalDigits(shownText) != DecimalDigits(WithoutThousands(Text()))) {
    FValue = typed;
    return;
  }
  // Zeros typed before the first digit stay, however often the field is
  // left: a field that holds a code (a dish number "00008") shows and gives
  // the text typed; the mask formats the rest.
  const std::size_t zeros = LeadingZeros(WithoutThousands(Text()));
  SetValue(typed);
  if (zeros == 0) return;
  String text = Text();
  text.insert(!text.empty() && text[0] == '-' ? 1 : 0, String(zeros, '0'));
  SetText(text);
}

// ---------------------------------------------------------------------------
// TsuiSpinButtons

QUILLA_PUBLISHED(TsuiSpinButtons,
  Property("OnUpClick", &Self::OnUpClick),
  Property("OnDownClick", &Self::OnDownClick),
  Property("FileTheme", &Self::FileTheme, &Self::SetFileTheme),
  Property("UIStyle", &Self::UIStyle, &Self::SetUIStyle))

TsuiSpinButtons::TsuiSpinButtons(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle.Exclude(csAcceptsControls);
  FControlStyle.Exclude(csSetCaption);
  FControlStyle.Include(csFramed);
  FControlStyle.Include(csOpaque);
  auto make = [this](TsuiArrowButtonType Arrow, void (TsuiSpinButtons::*Handler)(TObject*)) {
    auto* b = new TsuiArrowButton(this);
    b->SetArrow(Arrow);
    b->SetTabStop(false);
    b->SetMouseContinuouslyDownInterval(400);
    b->OnClick = TNotifyEvent(this, Handler);
    b->OnMouseContinuouslyDown = TNotifyEvent(this, Handler);
    b->SetParent(this);
    return b;
  };
  FUpButton = make(suiUp, &TsuiSpinButtons::UpClicked);
  FDownButton = make(suiDown, &TsuiSpinButtons::DownClicked);
  SetBounds(Left(), Top(), 20, 25);
}

TsuiUIStyle TsuiSpinButtons::UIStyle() const { return FUpButton ? FUpButton->UIStyle() : DeepBlue; }

void TsuiSpinButtons::SetUIStyle(TsuiUIStyle Value) {
  if (FUpButton) FUpButton->SetUIStyle(Value);
  if (FDownButton) FDownButton->SetUIStyle(Value);
}

TsuiFileTheme* TsuiSpinButtons::FileTheme() const { return FUpButton ? FUpButton->FileTheme() : nullptr; }

void TsuiSpinButtons::SetFileTheme(TsuiFileTheme* Value) {
  if (FUpButton) FUpButton->SetFileTheme(Value);
  if (FDownButton) FDownButton->SetFileTheme(Value);
}

void TsuiSpinButtons::AdjustButtons(int W, int H) {
  if (!FUpButton || !FDownButton) return;
  int upHeight = H / 2 + 1;
  FUpButton->SetBounds(0, 0, W, upHeight);
  FDownButton->SetBounds(0, upHeight - 1, W, H - upHeight + 1);
}

void TsuiSpinButtons::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  AWidth = std::max(AWidth, 15);
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  AdjustButtons(Width(), Height());
}

void TsuiSpinButtons::Loaded() {
  TWinControl::Loaded();
  AdjustButtons(Width(), Height());
}

void TsuiSpinButtons::Resize() {
  TWinControl::Resize();
  AdjustButtons(Width(), Height());
}

void TsuiSpinButtons::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_UP && FUpButton) FUpButton->Click();
  else if (Key == VK_DOWN && FDownButton) FDownButton->Click();
  TWinControl::KeyDown(Key, Shift);
}

void TsuiSpinButtons::UpClicked(TObject* /*Sender*/) { OnUpClick(this); }
void TsuiSpinButtons::DownClicked(TObject* /*Sender*/) { OnDownClick(this); }

// ---------------------------------------------------------------------------
// TsuiSpinEdit

QUILLA_PUBLISHED(TsuiSpinEdit,
  Property("EditorEnabled", &Self::EditorEnabled, &Self::SetEditorEnabled).Default(true),
  Property("Increment", &Self::Increment, &Self::SetIncrement).Default(1),
  Property("MaxValue", &Self::MaxValue, &Self::SetMaxValue),
  Property("MinValue", &Self::MinValue, &Self::SetMinValue),
  Property("Value", &Self::Value, &Self::SetValue))

TsuiSpinEdit::TsuiSpinEdit(TComponent* AOwner) : TsuiEdit(AOwner) {
  FControlStyle.Exclude(csSetCaption);
  FButton = new TsuiSpinButtons(this);
  FButton->SetBounds(0, 0, 15, 20);
  FButton->SetVisible(true);
  FButton->SetParent(this);
  FButton->OnUpClick = TNotifyEvent(this, &TsuiSpinEdit::UpClick);
  FButton->OnDownClick = TNotifyEvent(this, &TsuiSpinEdit::DownClick);
  UIStyleChanged();
  SetText("0");
}

void TsuiSpinEdit::UIStyleChanged() {
  if (!FButton) return;
  FButton->SetUIStyle(FUIStyle);
  FButton->SetFileTheme(FFileTheme);
}

void TsuiSpinEdit::GetChildren(TGetChildProc /*Proc*/, TComponent* /*Root*/) {}

int TsuiSpinEdit::CheckValue(int NewValue) const {
  if (FMaxValue != FMinValue) NewValue = std::clamp(NewValue, std::min(FMinValue, FMaxValue), std::max(FMinValue, FMaxValue));
  return NewValue;
}

int TsuiSpinEdit::Value() const {
  int v = 0;
  if (!TryStrToInt(Trim(Text()), v)) return FMinValue;
  return v;
}

void TsuiSpinEdit::SetValue(int NewValue) { SetText(IntToStr(CheckValue(NewValue))); }

// One step from the value read: it stops at the integer range, and the
// limits then hold it (no wrapping round past the largest integer).
void TsuiSpinEdit::Step(long long By) {
  const long long next = std::clamp(static_cast<long long>(Value()) + By, static_cast<long long>(INT_MIN),
                                     static_cast<long long>(INT_MAX));
  SetValue(static_cast<int>(next));
}

void TsuiSpinEdit::UpClick(TObject* /*Sender*/) {
  if (ReadOnly()) MessageBeep(0);
  else Step(FIncrement);
}

void TsuiSpinEdit::DownClick(TObject* /*Sender*/) {
  if (ReadOnly()) MessageBeep(0);
  else Step(-static_cast<long long>(FIncrement));
}

void TsuiSpinEdit::CreateParams(TCreateParams& Params) {
  TsuiEdit::CreateParams(Params);
  Params.Style |= ES_MULTILINE | WS_CLIPCHILDREN;
}

void TsuiSpinEdit::CreateWnd() {
  TsuiEdit::CreateWnd();
  SetEditRect();
}

void TsuiSpinEdit::SetEditRect() {
  if (!HandleAllocated() || !FButton) return;
  TRect client = ClientRect();
  RECT r{0, 0, client.right - FButton->Width() - 2, client.bottom + 1};
  SendMessage(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

void TsuiSpinEdit::Resize() {
  TsuiEdit::Resize();
  if (FButton) FButton->SetBounds(Width() - FButton->Width() - 4, 0, FButton->Width(), std::max(0, Height() - 4));
  SetEditRect();
}

bool TsuiSpinEdit::IsValidChar(char Key) const {
  auto c = static_cast<unsigned char>(Key);
  bool valid = c == '-' || (c >= '0' && c <= '9') || (c < 32 && c != 13);
  if (!FEditorEnabled && (c == 8 || c == 46 || c >= 32)) valid = false;
  return valid;
}

void TsuiSpinEdit::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_UP) UpClick(this);
  else if (Key == VK_DOWN) DownClick(this);
  TsuiEdit::KeyDown(Key, Shift);
}

void TsuiSpinEdit::KeyPress(char& Key) {
  // The edit is made multi-line (to hold its buttons), and a multi-line edit
  // keeps Ctrl+A to itself: select the whole number here, as the single-line
  // edits do, so that what is typed next replaces it.
  if (Key == 1) {
    SelectAll();
    Key = 0;
    return;
  }
  if (!IsValidChar(Key)) {
    Key = 0;
    MessageBeep(0);
  }
  if (Key != 0) TsuiEdit::KeyPress(Key);
}

void TsuiSpinEdit::WideKeyPress(UINT& Key) {
  NumberWideKeyPress(Key, FormatSettings.DecimalSeparator, [this](char& c) { KeyPress(c); });
}

void TsuiSpinEdit::DoEnter() {
  if (AutoSelect() && !(GetKeyState(VK_LBUTTON) < 0)) SelectAll();
  TsuiEdit::DoEnter();
}

// Leaving shows the value the program reads: a text that is no whole
// number ("5-", "-", nothing) reads as MinValue and so shows it; a value
// beyond the limits shows the limit.
void TsuiSpinEdit::DoExit() {
  TsuiEdit::DoExit();
  const int read = Value();
  if (Text() != IntToStr(CheckValue(read))) SetValue(read);
}

void TsuiSpinEdit::WMCutPaste(TMessage& Message) {
  if (!FEditorEnabled || ReadOnly()) return;
  if (Message.Msg != WM_PASTE) {
    TsuiEdit::Dispatch(Message);
    return;
  }
  // A paste goes in whole when each of its characters could be typed and
  // the text then reads as a whole number (or is still a sign).
  const TTypedKeyTest takes = [this](char Key, const String&, int, String& Insert) {
    Insert = String(1, Key);
    return static_cast<unsigned char>(Key) >= 32 && IsValidChar(Key);
  };
  const auto whole = [](const String& Text) {
    int v = 0;
    return Text == "-" || TryStrToInt(Text, v);
  };
  String typed;
  if (TypedPaste(this, takes, whole, typed)) SetSelText(typed);
}
