// The pocket calculator and its popup.
#include "gridB/CalculatorEh.h"

#include <cmath>

#include "classes/TypInfo.h"
#include "rtl/FormatSettings.h"
#include "rtl/SysUtils.h"
#include "vcl/Clipbrd.h"
#include "vcl/Forms.h"

QUILLA_PUBLISHED(TCalculatorEh,
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsNone),
  Method("SpeedButtonClick", &Self::SpeedButtonClick))

QUILLA_PUBLISHED(TPopupCalculatorEh)

namespace {

// The buttons: caption, the key each sends (by its Tag), place and colour.
struct ButtonSpec {
  const char* name;
  const char* caption;
  char key;
  int left, top, width, height;
  TColor color;
};
// Cancel first and C last, so that C lies over Cancel.
const ButtonSpec Buttons[] = {
    {"SpeedButton24", "Cancel", 'A', 151, 52, 27, 23, clRed},
    {"SpeedButton1", "7", '7', 6, 29, 27, 22, clBlue},
    {"SpeedButton12", "8", '8', 35, 29, 27, 22, clBlue},
    {"SpeedButton11", "9", '9', 64, 29, 27, 22, clBlue},
    {"SpeedButton16", "/", '/', 93, 29, 27, 22, clRed},
    {"SpeedButton20", "sqrt", 'S', 122, 29, 27, 22, clBlue},
    {"SpeedButton10", "4", '4', 6, 53, 27, 22, clBlue},
    {"SpeedButton9", "5", '5', 35, 53, 27, 22, clBlue},
    {"SpeedButton8", "6", '6', 64, 53, 27, 22, clBlue},
    {"SpeedButton15", "*", '*', 93, 53, 27, 22, clRed},
    {"SpeedButton19", "%", '%', 122, 53, 27, 22, clBlue},
    {"SpeedButton7", "1", '1', 6, 77, 27, 22, clBlue},
    {"SpeedButton6", "2", '2', 35, 77, 27, 22, clBlue},
    {"SpeedButton5", "3", '3', 64, 77, 27, 22, clBlue},
    {"SpeedButton14", "-", '-', 93, 77, 27, 22, clRed},
    {"SpeedButton18", "1/x", 'R', 122, 77, 27, 22, clBlue},
    {"SpeedButton22", "<-", '\b', 151, 77, 27, 22, clRed},
    {"SpeedButton4", "0", '0', 6, 101, 27, 22, clBlue},
    {"SpeedButton3", "+/-", 'I', 35, 101, 27, 22, clBlue},
    {"SpeedButton2", ".", '.', 64, 101, 27, 22, clBlue},
    {"SpeedButton13", "+", '+', 93, 101, 27, 22, clRed},
    {"spEqual", "Ok", '=', 122, 101, 56, 22, clRed},
    {"SpeedButton23", "C", 'C', 151, 29, 27, 46, clRed},
};

// The keys '=', '%' and Enter are also stored as the last operator, but they leave nothing pending
// and so do not count here.
bool IsOperator(char Key) { return Key == '*' || Key == '+' || Key == '-' || Key == '/'; }

}  // namespace

TCalculatorEh::TCalculatorEh(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clBtnFace);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  SetBounds(0, 0, 184, 127);
  Panel1 = new TPanel(this);
  Panel1->SetParent(this);
  Panel1->SetBounds(6, 4, 171, 19);
  Panel1->SetBevelOuter(bvNone);
  Panel1->SetBorderWidth(2);
  Panel1->SetColor(clWindow);
  TextBox = new TLabel(this);
  TextBox->SetParent(Panel1);
  TextBox->SetAutoSize(false);
  TextBox->SetBounds(2, 1, 166, 17);
  TextBox->SetAlignment(taRightJustify);
  TextBox->SetLayout(tlCenter);
  TextBox->SetCaption("0");
  for (const ButtonSpec& b : Buttons) {
    auto* button = new TSpeedButton(this);
    button->SetName(b.name);
    button->SetParent(this);
    button->SetBounds(b.left, b.top, b.width, b.height);
    button->SetCaption(b.caption);
    button->SetFlat(true);
    button->Font()->Assign(Font());
    // The colour is set after Assign, which would otherwise overwrite it with the control's own
    // font colour.
    button->Font()->SetColor(b.color);
    button->Tag = static_cast<unsigned char>(b.key);
    button->OnClick = TNotifyEvent(this, &TCalculatorEh::SpeedButtonClick);
    // RefreshEqualsCaption uses spEqual without a test, so the table must keep an entry of this
    // name.
    if (String(b.name) == "spEqual") spEqual = button;
  }
}

void TCalculatorEh::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  // The border is a window style applied in CreateParams, so the window has to be made anew for it
  // to show.
  RecreateWnd();
}

void TCalculatorEh::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCalculatorEh::SpeedButtonClick(TObject* Sender) {
  auto* b = dynamic_cast<TComponent*>(Sender);
  if (!b) return;
  const char key = static_cast<char>(b->Tag);
  // The Cancel button sends a key that does nothing.
  if (key != 'A') HandleCalcKey(key);
}

String TCalculatorEh::ShownText() const { return TextBox->Caption(); }

double TCalculatorEh::ShownValue() const {
  // The error text is no number, so it is answered with 0 before StrToFloat could raise on it.
  if (FState == EntryError) return 0;
  return StrToFloat(Trim(TextBox->Caption()));
}

// The display is the only store of the shown number, and later steps read it back from there. A
// result therefore goes on with at most 15 significant digits, so 1/3 continues as
// 0.333333333333333.
void TCalculatorEh::SetShownValue(double Value) { TextBox->SetCaption(FloatToStrF(Value, ffGeneral, 15, 0)); }

String TCalculatorEh::EqualsCaption() const { return spEqual->Caption(); }

void TCalculatorEh::RefreshEqualsCaption() {
  // "=" whenever an operation waits for the number being typed, also when
  // its operand is 0: 0 - 5 must compute -5, not accept the 5 typed.
  spEqual->SetCaption(FState == EntryTyping && IsOperator(FOperator) ? "=" : "Ok");
}

void TCalculatorEh::ResetCalculator() {
  FState = EntryStart;
  SetShownValue(0);
  FOperator = '=';
  FOperand = 0;
  // Comes last because the caption depends on the state and operator set above.
  RefreshEqualsCaption();
}

void TCalculatorEh::ShowError() {
  FState = EntryError;
  TextBox->SetCaption("Error");
}

void TCalculatorEh::CopyDisplay() { Clipboard()->SetAsText(ShownText()); }

void TCalculatorEh::PasteDisplay() {
  if (!Clipboard()->HasFormat(CF_TEXT)) return;
  // Text that is no number makes StrToFloat raise before the display is changed.
  SetShownValue(StrToFloat(Trim(Clipboard()->AsText())));
}

void TCalculatorEh::BeginEntry() {
  // Only the first key of a new number clears the display; while typing goes on this does nothing.
  if (FState != EntryStart) return;
  FState = EntryTyping;
  TextBox->SetCaption("0");
}

// Runs the calculator as a state machine over FState, FOperator and FOperand, working strictly
// from left to right. For 2 + 3 = the plus stores operand 2, the digit 3 starts a new entry, and
// the equals key shows 5 and stores it as the next operand. So 2 + 3 * 4 = gives 20, not 14.
void TCalculatorEh::HandleCalcKey(char Key) {
  char k = static_cast<char>(std::toupper(static_cast<unsigned char>(Key)));
  // After an error only C works; any other key becomes 0, which no case below acts on.
  if (FState == EntryError && k != 'C') k = 0;
  const char separator = FormatSettings.DecimalSeparator;
  // Comma, point and the regional separator all enter the regional one, and a second one in the
  // same number is ignored. As the first key it gives "0" followed by the separator.
  if (k == separator || k == ',' || k == '.') {
    BeginEntry();
    const String text = TextBox->Caption();
    if (text.find(separator) == String::npos) TextBox->SetCaption(text + separator);
    return;
  }
  String text = TextBox->Caption();
  switch (k) {
    case 3: CopyDisplay(); break;
    case 22: PasteDisplay(); break;
    case 27:
    case 'C': ResetCalculator(); break;
    case '\b':
      BeginEntry();
      text = TextBox->Caption();
      // The last digit leaves "0" and never an empty text or a lone minus, which could not be read
      // back as a number: "-5" becomes "0", "12" becomes "1".
      if (text.size() == 1 || (text.size() == 2 && text[0] == '-')) text = "0";
      else text.pop_back();
      TextBox->SetCaption(text);
      break;
    case 'I': SetShownValue(-ShownValue()); break;
    case 'R':
    case 'S':
      if (FState == EntryError) break;
      // Set before the calculation, since ShowError may replace it with the error state, which a
      // later assignment would wipe out.
      FState = EntryStart;
      if (k == 'R') {
        const double v = ShownValue();
        if (v == 0) ShowError();
        else SetShownValue(1 / v);
      } else {
        const double v = ShownValue();
        if (v < 0) ShowError();
        else SetShownValue(std::sqrt(v));
      }
      break;
    case '\r':
    case '%':
    case '*':
    case '+':
    case '-':
    case '/':
    case '=':
      // A pending operation is computed only when a second number was typed. Pressing + and then *
      // just replaces the operator.
      if (FState == EntryTyping) {
        FState = EntryStart;
        double r = ShownValue();
        // With * or / the percentage is a plain fraction: 200 * 10 % uses 0.1 and gives 20. With +
        // or - it is taken of the operand: 200 + 10 % uses 20 and gives 220.
        if (k == '%') r = FOperator == '*' || FOperator == '/' ? r / 100 : FOperand * r / 100;
        switch (FOperator) {
          case '*': SetShownValue(FOperand * r); break;
          case '+': SetShownValue(FOperand + r); break;
          case '-': SetShownValue(FOperand - r); break;
          case '/':
            if (r == 0) ShowError();
            else SetShownValue(FOperand / r);
            break;
          default: break;
        }
      }
      FOperator = k;
      FOperand = ShownValue();
      break;
    default:
      if (k >= '0' && k <= '9') {
        BeginEntry();
        text = TextBox->Caption();
        if (text == "0") text.clear();
        const size_t minus = text.find('-');
        // Up to 15 characters are taken, not counting a leading minus, so "-" raises the limit to
        // 16; a separator does count. A number shown with an exponent takes no further digits.
        const size_t limit = 15 + (minus == String::npos ? 0 : minus + 1);
        if (text.find('E') == String::npos && text.size() < limit) text += k;
        TextBox->SetCaption(text);
      }
      break;
  }
  RefreshEqualsCaption();
}

void TCalculatorEh::KeyPress(char& Key) {
  TCustomControl::KeyPress(Key);
  // The call is virtual, so in the popup Enter first reaches the override that may close it.
  HandleCalcKey(Key);
}

void TCalculatorEh::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // Delete is handled here because it produces no character for KeyPress. It acts as C and so also
  // ends the error state.
  if (Key == VK_DELETE) HandleCalcKey('C');
}

bool TCalculatorEh::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  if (FState != EntryError) SetShownValue(ShownValue() + (WheelDelta > 0 ? 1 : -1));
  // The wheel counts as handled even in the error state, where the display stays as it is.
  return true;
}

// ===========================================================================
// The popup.

TPopupCalculatorEh::TPopupCalculatorEh(TComponent* AOwner) : TCalculatorEh(AOwner) {
  FControlStyle.Include(csReplicatable);
  SetTabStop(false);
  SetVisible(false);
  // A window of its own on the desktop, so that showing it shows the
  // display and the buttons in it.
  SetParentWindow(GetDesktopWindow());
}

void TPopupCalculatorEh::CreateParams(TCreateParams& Params) {
  TCalculatorEh::CreateParams(Params);
  // WS_CHILD and WS_POPUP exclude each other, so the first is removed. WS_VISIBLE goes too, so
  // that creating the window does not show it.
  Params.Style = (Params.Style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP | WS_BORDER;
  // Assigned rather than added, so an edge from BorderStyle is dropped. WS_EX_NOACTIVATE keeps a
  // click from activating the popup.
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  Params.WindowClass.style |= CS_SAVEBITS;
  Params.WndParent = nullptr;
}

// The caption itself is the test, so what the button shows and what Enter does cannot drift apart.
bool TPopupCalculatorEh::EnterAccepts() { return EqualsCaption() == "Ok"; }

Variant TPopupCalculatorEh::GetValue() {
  // An empty Variant tells an error from a real 0, which ShownValue would return in both cases.
  if (EntryState() == EntryError) return Variant();
  return Variant(ShownValue());
}

void TPopupCalculatorEh::SetValue(const Variant& Value) {
  // The reset drops any pending operation from the last use and leaves the entry state at its
  // start, so the first digit typed replaces the given value. Null and empty values leave 0.
  ResetCalculator();
  if (!Value.IsNull() && !Value.IsEmpty()) SetShownValue(Value.AsDouble());
}

void TPopupCalculatorEh::SetFlat(bool Value) {
  if (Value == FFlat) return;
  FFlat = Value;
  // The buttons are owned by this control, so walking its components reaches them.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TSpeedButton*>(Components(i))) b->SetFlat(Value);
}

void TPopupCalculatorEh::HandleCalcKey(char Key) {
  // Enter or = on "Ok" hands the value over; on "=" they compute.
  if ((Key == '\r' || Key == '=') && EnterAccepts() && DropDownOwner) {
    DropDownOwner->CloseUp(true);
    return;
  }
  TCalculatorEh::HandleCalcKey(Key);
}

void TPopupCalculatorEh::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE && DropDownOwner) {
    DropDownOwner->CloseUp(false);
    // Zeroing the key marks it as used.
    Key = 0;
    return;
  }
  TCalculatorEh::KeyDown(Key, Shift);
}

void TPopupCalculatorEh::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEACTIVATE: Message.Result = MA_NOACTIVATE; return;
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS; return;
    case CM_WANTSPECIALKEY:
      if ((Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) && DropDownOwner) {
        // Escape closes without handing over the value, while Enter takes the same route as a
        // typed one and may only compute.
        if (Message.WParam == VK_ESCAPE) DropDownOwner->CloseUp(false);
        else HandleCalcKey('\r');
        Message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TCalculatorEh::WndProc(Message);
}
