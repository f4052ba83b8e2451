// Skinned edits on a headless screen: the border, the number edit's key
// filter, value and mask, the spin edit's buttons, keys and limits.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "../../WaitLimit.h"
#include <vector>

#include "classes/Streaming.h"
#include "rtl/SysUtils.h"
#include "skin/SUIEdit.h"
#include "skin/SUIMgr.h"
#include "skin/SUIPublic.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace {

void Pump() { Application->ProcessMessages(); }

template <class F>
bool PumpUntil(F done, int ms = kWaitLimitMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    Pump();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// Types a key sequence: digits, '.', '-', letters, ' ', '\b' (backspace)
// '^' (Ctrl+V), '@' (Ctrl+A), '<' (Home), '>' (End), '[' (up), ']' (down).
void Type(const String& keys) {
  for (char c : keys) {
    if (c >= '0' && c <= '9') SimulateKey(static_cast<BYTE>(c));
    else if (c >= 'a' && c <= 'z') SimulateKey(static_cast<BYTE>(c - 'a' + 'A'));
    else if (c == '.') SimulateKey(VK_OEM_PERIOD);
    else if (c == '-') SimulateKey(VK_OEM_MINUS);
    else if (c == ' ') SimulateKey(VK_SPACE);
    else if (c == '\b') SimulateKey(VK_BACK);
    else if (c == '^') SimulateKey('V', SIM_CONTROL);
    else if (c == '@') SimulateKey('A', SIM_CONTROL);
    else if (c == '<') SimulateKey(VK_HOME);
    else if (c == '>') SimulateKey(VK_END);
    else if (c == '[') SimulateKey(VK_UP);
    else if (c == ']') SimulateKey(VK_DOWN);
    Pump();
  }
}

// Message boxes shown, each answered with Enter as it comes up.
std::vector<String> BoxTexts;
BOOL CollectBoxText(HWND Wnd, LPARAM Out) {
  char text[512] = {};
  GetWindowText(Wnd, text, sizeof text);
  auto* s = reinterpret_cast<String*>(Out);
  if (text[0] && String(text) != "OK" && String(text) != "确定") *s += text;
  return TRUE;
}
LRESULT AnswerBoxes(int Code, WPARAM W, LPARAM L) {
  if (Code == HCBT_ACTIVATE) {
    HWND wnd = reinterpret_cast<HWND>(W);
    char cls[32] = {};
    GetClassName(wnd, cls, sizeof cls);
    if (String(cls) == "#32770") {
      String text;
      EnumChildWindows(wnd, CollectBoxText, reinterpret_cast<LPARAM>(&text));
      BoxTexts.push_back(text);
      PostMessage(wnd, WM_KEYDOWN, VK_RETURN, 0);
    }
  }
  return CallNextHookEx(nullptr, Code, W, L);
}

struct Counter : TObject {
  int Changes = 0, Ups = 0, Downs = 0;
  std::vector<String> Errors;
  void Error(TObject*, Exception* E) { Errors.push_back(E->ClassName() + ": " + E->Message); }
  void Change(TObject*) { ++Changes; }
  void Up(TObject*) { ++Ups; }
  void Down(TObject*) { ++Downs; }
};

class SuiEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    form = new TForm(nullptr);
    form->SetBounds(30, 30, 420, 260);
    other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(220, 200, 120, 24);
    form->Show();
    Pump();
    // Errors raised inside window messages land here instead of a box.
    Application->OnException = TExceptionEvent(&count, &Counter::Error);
  }
  void TearDown() override {
    Application->OnException = TExceptionEvent();
    delete form;
    for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
    SimulateMouseMove(1000, 700);
    Pump();
  }
  template <class E>
  E* Make(int x, int y, TsuiUIStyle style = DeepBlue) {
    auto* e = new E(form);
    e->SetParent(form);
    e->SetBounds(x, y, 121, 25);
    e->SetUIStyle(style);
    return e;
  }
  void Focus(TWinControl* c) {
    c->SetFocus();
    Pump();
  }
  COLORREF At(TControl* c, int x, int y) {
    Pump();
    ComposeScreen();
    TPoint p = c->ClientToScreen(TPoint{x, y});
    return GetScreenPixel(p.x, p.y);
  }
  TForm* form = nullptr;
  TEdit* other = nullptr;
  Counter count;
};

TEST_F(SuiEditTest, EditDrawsItsBorderInTheStyleColour) {
  for (TsuiUIStyle style : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    SCOPED_TRACE(GetEnumName(style));
    auto* e = Make<TsuiEdit>(20, 20, style);
    e->SetText("abc");
    TColor border = GetThemeColor(style, SUI_THEME_CONTROL_BORDER_COLOR);
    EXPECT_EQ(e->BorderColor(), border);
    EXPECT_EQ(e->BorderStyle(), bsNone);
    // The client area sits two pixels inside the window on every side.
    EXPECT_EQ(e->ClientWidth(), e->Width() - 4);
    // Screen pixels: the outer line in the border colour, then the edit's own colour.
    TPoint origin = e->ClientToScreen(TPoint{0, 0});
    Pump();
    ComposeScreen();
    EXPECT_EQ(GetScreenPixel(origin.x - 2, origin.y + 5), static_cast<COLORREF>(ColorToRGB(border)));
    EXPECT_EQ(GetScreenPixel(origin.x - 1, origin.y + 5), static_cast<COLORREF>(ColorToRGB(e->Color())));
    delete e;
  }
}

TEST_F(SuiEditTest, EditPublishesItsStyleAfterThePlatformProperties) {
  auto* e = Make<TsuiEdit>(20, 20, WinXP);
  e->SetName("edtName");
  e->SetBorderColor(clRed);
  e->SetReadOnly(true);
  String text = WriteComponentText(e);
  EXPECT_NE(text.find("UIStyle = WinXP"), String::npos) << text;
  EXPECT_NE(text.find("BorderColor = clRed"), String::npos) << text;
  EXPECT_LT(text.find("ReadOnly"), text.find("UIStyle"));
}

TEST_F(SuiEditTest, NumberEditStartsAtZeroRightAligned) {
  auto* n = Make<TsuiNumberEdit>(20, 20);
  EXPECT_EQ(n->Mask(), "0.00");
  EXPECT_EQ(n->Value(), 0.0);
  EXPECT_EQ(n->Text(), "0.00");
  EXPECT_EQ(n->AutoSelectSigns(), 2);
  n->HandleNeeded();
  EXPECT_TRUE(GetWindowLong(n->Handle(), GWL_STYLE) & ES_RIGHT);
}

TEST_F(SuiEditTest, NumberEditKeyFilter) {
  struct Case {
    const char* mask;
    const char* keys;
    const char* text;
    double value;
  } cases[] = {
      {"0.00", "12.5", "12.5", 12.5},
      {"0.00", ".", "0.", 0},        // a first separator brings its zero
      {"0.00", ".5", "0.5", 0.5},
      {"0.00", "1..2", "1.2", 1.2},  // a second separator is dropped
      {"0.00", "1a 2", "12", 12},    // letters and spaces are dropped
      {"0.00", "-1", "1", 1},        // no sign without "-" in the mask
      {"0.00;-0.00", "-1.5", "-1.5", -1.5},
      {"0.00;-0.00", "-.5", "-0.5", -0.5},
      {"0.00;-0.00", "--1", "-1", -1},  // one sign only
      {"0.00;-0.00", "1-", "1", 1},     // the sign only at the start
      {"0", "1.5", "15", 15},        // no separator without "." in the mask
      {"0.00", "12\b3", "13", 13},
      {"0.00", "4^", "499", 499},    // Ctrl+V pastes the clipboard (99) through the filter
      {"0.00", "1.00@5", "5", 5},    // Ctrl+A selects all: digits replace
      {"0.00", "15.00@20", "20", 20},
  };
  other->SetText("99");
  other->SelectAll();
  other->CopyToClipboard();
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.mask) + " / " + c.keys);
    auto* n = Make<TsuiNumberEdit>(20, 20);
    n->SetMask(c.mask);
    Focus(n);
    n->SetText("");
    EXPECT_NO_THROW(Type(c.keys));
    EXPECT_EQ(n->Text(), c.text);
    EXPECT_DOUBLE_EQ(n->Value(), c.value);
    Focus(other);
    delete n;
  }
  EXPECT_TRUE(count.Errors.empty()) << count.Errors.front();
}

// Characters as an input method commits them: every one meets the key
// filter. Full-width digits and point are digits; anything else that is no
// part of a number changes nothing, and nothing reaches the error handling.
TEST_F(SuiEditTest, NumberEditFiltersCommittedCharacters) {
  struct Case {
    const char* name;
    const char* before;  // digits typed with keys first
    const char* text;    // committed through the text input
    const char* shown;
    double value;
    int beeps;
  } cases[] = {
      {"ASCII digits", "", "18", "18", 18, 0},
      {"full-width digits", "", "１８", "18", 18, 0},
      {"full-width point", "18", "．５", "18.5", 18.5, 0},
      {"full-width point first brings its zero", "", "．５", "0.5", 0.5, 0},
      {"Chinese after digits", "18", "元", "18", 18, 1},
      {"Chinese then a digit goes at the end", "18", "元5", "185", 185, 1},
      {"letters", "1", "ab", "1", 1, 2},
      {"emoji", "2", "\U0001F600", "2", 2, 1},
      {"ideographic space", "3", "\u3000", "3", 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* n = Make<TsuiNumberEdit>(20, 20);
    Focus(n);
    n->SetText("");
    Type(c.before);
    const int beepsBefore = BeepCount();
    SimulateText(c.text);
    Pump();
    EXPECT_EQ(n->Text(), c.shown);
    EXPECT_DOUBLE_EQ(n->Value(), c.value);
    EXPECT_EQ(n->SelStart(), static_cast<int>(n->Text().size())) << "the caret stays after the text";
    EXPECT_EQ(BeepCount() - beepsBefore, c.beeps);
    Focus(other);
    delete n;
  }
  EXPECT_TRUE(count.Errors.empty()) << count.Errors.front();
}

// Text of any plane is kept exactly as committed.
TEST_F(SuiEditTest, EditsKeepCharactersBeyondTheBasicPlane) {
  auto* e = Make<TsuiEdit>(20, 20);
  auto* plain = new TEdit(form);
  plain->SetParent(form);
  plain->SetBounds(20, 60, 200, 24);
  for (TCustomEdit* edit : std::vector<TCustomEdit*>{e, plain}) {
    Focus(edit);
    edit->SetText("");
    SimulateText("炒饭\U0001F600加蛋\U00020BB7");
    Pump();
    EXPECT_EQ(edit->Text(), "炒饭\U0001F600加蛋\U00020BB7");
    SimulateKey(VK_BACK);
    Pump();
    EXPECT_EQ(edit->Text(), "炒饭\U0001F600加蛋") << "one key takes the whole character";
  }
}

TEST_F(SuiEditTest, NumberEditReformatsOnLeaving) {
  struct Case {
    const char* mask;
    const char* keys;
    const char* shown;
    double value;
  } cases[] = {
      {"0.00", "12.5", "12.50", 12.5},
      {"0.00", "3", "3.00", 3},
      {"0.00;-0.00", "-", "0.00", 0},
      {"0.00", "", "0.00", 0},
      {"0", "7", "7", 7},
      // More decimals than the mask shows stay as typed: the window refuses them.
      {"0.00", "1.005", "1.005", 1.005},
      // Sixteen digits a double holds show whole; seventeen nines, which a
      // double holds as 1 and seventeen zeros, stay as typed.
      {"#,##0.00", "1234567890123456", "1,234,567,890,123,456.00", 1234567890123456.0},
      {"#,##0.00", "99999999999999999", "99999999999999999", 1e17},
      // Zeros typed before the first digit stay: a code such as a dish
      // number keeps them; the mask formats the rest.
      {"0", "00008", "00008", 8},
      {"0", "01001", "01001", 1001},
      {"0", "000", "000", 0},
      {"0.00", "007.5", "007.50", 7.5},
      {"0.00;-0.00", "-05", "-05.00", -5},
      {"0.00", ".5", "0.50", 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.mask) + " / " + c.keys);
    auto* n = Make<TsuiNumberEdit>(20, 20);
    n->SetMask(c.mask);
    Focus(n);
    n->SetText("");
    Type(c.keys);
    Focus(other);
    EXPECT_EQ(n->Text(), c.shown);
    EXPECT_DOUBLE_EQ(n->Value(), c.value);
    // Entered and left again, the field shows what it showed.
    Focus(n);
    Focus(other);
    EXPECT_EQ(n->Text(), c.shown) << "left again";
    EXPECT_DOUBLE_EQ(n->Value(), c.value);
    delete n;
  }
  // A "-" set by the program with a mask without a sign also becomes 0.
  auto* n = Make<TsuiNumberEdit>(20, 20);
  n->SetValue(8);
  Focus(n);
  n->SetText("-");
  Focus(other);
  EXPECT_EQ(n->Text(), "0.00");
  EXPECT_TRUE(count.Errors.empty());
}

TEST_F(SuiEditTest, NumberEditEnteringSelectsTheDecimals) {
  auto* n = Make<TsuiNumberEdit>(20, 20);
  n->SetValue(12.5);
  Focus(n);
  EXPECT_EQ(n->SelStart(), 3);
  EXPECT_EQ(n->SelLength(), 2);
  // Typing replaces the decimals.
  Type("7");
  EXPECT_EQ(n->Text(), "12.7");
  Focus(other);
  n->SetAutoSelectSigns(0);
  Focus(n);
  EXPECT_EQ(n->SelLength(), static_cast<int>(n->Text().size()));  // the platform's select-all
}

TEST_F(SuiEditTest, NumberEditValueAndMask) {
  auto* n = Make<TsuiNumberEdit>(20, 20);
  // The value read back is the number the text shows.
  struct Case {
    const char* mask;
    double value;
    const char* text;
    double shown;
  } cases[] = {
      {"0.00", 3, "3.00", 3},
      {"0.00", 2.675, "2.68", 2.68},
      {"0", 0, "0", 0},
      {"0", 2.6, "3", 3},
      {"#,##0.00", 1234.5, "1,234.50", 1234.5},
      {"0.00;-0.00", -4.25, "-4.25", -4.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    n->SetMask(c.mask);
    n->SetValue(c.value);
    EXPECT_EQ(n->Text(), c.text);
    EXPECT_DOUBLE_EQ(n->Value(), c.shown);
  }
  // A text set by the program with thousands separators still reads.
  n->SetText("2,345.10");
  EXPECT_DOUBLE_EQ(n->Value(), 2345.1);
}

TEST_F(SuiEditTest, NumberEditRefusesTextThatIsNoNumber) {
  auto* n = Make<TsuiNumberEdit>(20, 20);
  n->SetValue(5);
  // The error leaves the text change as a conversion error, which the
  // application's error handling reports.
  n->SetText("abc");
  Pump();
  EXPECT_EQ(n->Text(), "5.00");
  EXPECT_DOUBLE_EQ(n->Value(), 5);
  ASSERT_EQ(count.Errors.size(), 1u);
  EXPECT_EQ(count.Errors[0].rfind("EConvertError", 0), 0u) << count.Errors[0];
  // A mask that shows no number: the value is refused to the caller, and
  // the field does not try to restore itself forever.
  count.Errors.clear();
  n->SetMask("-0.00");
  EXPECT_THROW(n->SetValue(-1), EConvertError);
  Pump();
  EXPECT_TRUE(count.Errors.empty());
  n->SetText("--1.00");
  Pump();
  EXPECT_FALSE(count.Errors.empty());
}

// A paste, with Ctrl+V or Shift+Insert, goes through the filter of typing:
// it goes in whole, as typed, or a message refuses it and the field keeps
// what it showed. What the field then holds is the number it shows.
TEST_F(SuiEditTest, NumberEditPastesThroughItsFilter) {
  const char* kRefused = PasteRefusedText;
  const std::string nines(400, '9');
  struct Case {
    const char* mask;
    const char* pasted;
    const char* shown;  // nullptr: refused, the field keeps "5.00"
  } cases[] = {
      {"0.00", "12", "12"},
      {"0.00", "12.5", "12.5"},
      {"0.00", "１２．５", "12.5"},
      {"0.00", ".5", "0.5"},
      {"0.00", "000", "000"},
      {"0.00;-0.00", "-5", "-5"},
      {"0", "7", "7"},
      {"0.00", "NaN", nullptr},
      {"0.00", "inf", nullptr},
      {"0.00", "1e309", nullptr},
      {"0.00", "1e5", nullptr},
      {"0.00", "12abc", nullptr},
      {"0.00", "1\t2", nullptr},
      {"0.00", "1\n2", nullptr},
      {"0.00", "12\r\n", nullptr},
      {"0.00", " 12", nullptr},
      {"0.00", "١٢", nullptr},   // Arabic-Indic digits
      {"0.00", "\U0001F600", nullptr},
      {"0.00", "1'; delete from OrderList; --", nullptr},
      {"0.00", "1,234", nullptr},
      {"0.00", "1.2.3", nullptr},
      {"0.00", "-5", nullptr},   // no sign without "-" in the mask
      {"0", "1.5", nullptr},     // no separator either
      {"0.00", "\xFF", nullptr},  // no character at all
      {"0.00", nines.c_str(), nullptr},  // beyond any number
  };
  const HHOOK hook = SetWindowsHookEx(WH_CBT, AnswerBoxes, nullptr, GetCurrentThreadId());
  for (const Case& c : cases) {
    for (bool shiftInsert : {false, true}) {
      SCOPED_TRACE(String(c.mask) + " / " + c.pasted + (shiftInsert ? " / Shift+Insert" : " / Ctrl+V"));
      auto* n = Make<TsuiNumberEdit>(20, 20);
      n->SetMask(c.mask);
      n->SetText("5.00");
      Focus(n);
      n->SelectAll();
      SetClipboardText(c.pasted);
      BoxTexts.clear();
      if (shiftInsert) SimulateKey(VK_INSERT, SIM_SHIFT);
      else SimulateKey('V', SIM_CONTROL);
      Pump();
      if (c.shown) {
        EXPECT_EQ(n->Text(), c.shown);
        EXPECT_TRUE(BoxTexts.empty());
      } else {
        EXPECT_EQ(n->Text(), "5.00");
        EXPECT_EQ(BoxTexts, std::vector<String>{kRefused});
      }
      EXPECT_TRUE(n->ShowsNumber());
      EXPECT_DOUBLE_EQ(n->Value(), StrToFloat(n->Text()));
      Focus(other);
      delete n;
    }
  }
  // Pasted beside what is kept, the rest of the text counts: a second
  // separator is refused, digits go in at the caret.
  auto* n = Make<TsuiNumberEdit>(20, 20);
  n->SetText("1.00");
  Focus(n);
  n->SetSelStart(2);
  n->SetSelLength(2);
  SetClipboardText(".5");
  BoxTexts.clear();
  n->PasteFromClipboard();
  EXPECT_EQ(n->Text(), "1.00");
  EXPECT_EQ(BoxTexts.size(), 1u);
  n->SetSelStart(2);
  n->SetSelLength(2);
  SetClipboardText("25");
  n->PasteFromClipboard();
  EXPECT_EQ(n->Text(), "1.25");
  EXPECT_DOUBLE_EQ(n->Value(), 1.25);
  // Nothing to paste changes nothing and says nothing.
  SetClipboardText("");
  BoxTexts.clear();
  n->PasteFromClipboard();
  EXPECT_EQ(n->Text(), "1.25");
  EXPECT_TRUE(BoxTexts.empty());
  UnhookWindowsHookEx(hook);
  EXPECT_TRUE(count.Errors.empty()) << count.Errors.front();
}

// A number too large for the mask to show but as an exponent ("1E300")
// would not read again once the field is left: a paste of one is refused
// with the message, a digit typed that would make one is refused with a
// beep, and leaving the field raises nothing.
TEST_F(SuiEditTest, NumberEditRefusesANumberTooLargeForItsMask) {
  const std::string exact = "1" + std::string(300, '0'), nines(300, '9'), over = "1" + std::string(18, '0');
  const HHOOK hook = SetWindowsHookEx(WH_CBT, AnswerBoxes, nullptr, GetCurrentThreadId());
  for (const char* mask : {"0.00", "0"}) {
    for (const std::string& pasted : {exact, nines, over, "12" + exact}) {
      SCOPED_TRACE(String(mask) + " / paste of " + std::to_string(pasted.size()) + " digits");
      auto* n = Make<TsuiNumberEdit>(20, 20);
      n->SetMask(mask);
      n->SetValue(5);
      Focus(n);
      n->SelectAll();
      SetClipboardText(pasted);
      BoxTexts.clear();
      SimulateKey('V', SIM_CONTROL);
      Pump();
      EXPECT_EQ(BoxTexts, std::vector<String>{PasteRefusedText});
      EXPECT_EQ(n->Text(), mask == std::string("0") ? "5" : "5.00");
      Focus(other);
      EXPECT_DOUBLE_EQ(n->Value(), 5);
      delete n;
    }
  }
  UnhookWindowsHookEx(hook);
  // Typed: the digits stop where the next would make a number the mask
  // cannot show (19 digits); decimals after a point still go in.
  auto* n = Make<TsuiNumberEdit>(20, 20);
  Focus(n);
  n->SetText("");
  Type(String(320, '1'));
  EXPECT_EQ(n->Text(), String(18, '1'));
  n->SetText("");
  Type(String(18, '1') + "." + String(20, '1'));
  EXPECT_EQ(n->Text(), String(18, '1') + "." + String(20, '1'));
  Focus(other);
  EXPECT_DOUBLE_EQ(n->Value(), 111111111111111111.11);
  // A point deleted from a long number leaves one the mask cannot show:
  // leaving keeps it as typed, for the window to refuse as too large.
  Focus(n);
  n->SetText("");
  Type("100000000000000000.0");
  SimulateKey(VK_END);
  SimulateKey(VK_LEFT);
  SimulateKey(VK_LEFT);
  SimulateKey(VK_DELETE);
  Pump();
  EXPECT_EQ(n->Text(), "1000000000000000000");
  Focus(other);
  EXPECT_EQ(n->Text(), "1000000000000000000");
  EXPECT_DOUBLE_EQ(n->Value(), 1e18);
  EXPECT_TRUE(count.Errors.empty()) << count.Errors.front();
}

// Keys that leave a text on its way to a number (nothing, a point) keep it
// as it is: it reads as 0, as it does once the field is left, never as a
// number shown before.
TEST_F(SuiEditTest, NumberEditTextOnItsWayToANumberReadsAsZero) {
  auto* n = Make<TsuiNumberEdit>(20, 20);
  Focus(n);
  n->SetText("");
  Type("0.5");
  SimulateKey(VK_HOME);
  SimulateKey(VK_DELETE);
  Pump();
  EXPECT_EQ(n->Text(), ".5");
  EXPECT_DOUBLE_EQ(n->Value(), 0.5);
  SimulateKey(VK_END);
  Type("\b");
  EXPECT_EQ(n->Text(), ".");
  EXPECT_EQ(n->Value(), 0.0);
  EXPECT_FALSE(n->ShowsNumber());
  Type("@\b");
  EXPECT_EQ(n->Text(), "");
  EXPECT_EQ(n->Value(), 0.0);
  EXPECT_FALSE(n->ShowsNumber());
  Focus(other);
  EXPECT_EQ(n->Text(), "0.00");
  EXPECT_TRUE(n->ShowsNumber());
  EXPECT_TRUE(count.Errors.empty()) << count.Errors.front();
}

TEST_F(SuiEditTest, NumberEditOnKeyPressSeesKeysFirst) {
  struct Swallow : TObject {
    void KeyPress(TObject*, char& Key) {
      if (Key == '5') Key = '6';
    }
  } swallow;
  auto* n = Make<TsuiNumberEdit>(20, 20);
  n->OnKeyPress = TKeyPressEvent(&swallow, &Swallow::KeyPress);
  Focus(n);
  n->SetText("");
  Type("15");
  EXPECT_EQ(n->Text(), "16");
}

TEST_F(SuiEditTest, NumberEditFromFormText) {
  const char* text = R"(object Form1: TForm
  Left = 0
  Top = 0
  Width = 300
  Height = 200
  object edtPrice: TsuiNumberEdit
    Left = 10
    Top = 10
    Width = 100
    Height = 21
    UIStyle = WinXP
    Mask = '0'
    Value = 12.000000000000000000
    AutoSelectSigns = 0
  end
end
)";
  auto* loaded = new TForm(nullptr);
  ReadComponentText(text, loaded);
  auto* n = dynamic_cast<TsuiNumberEdit*>(loaded->FindComponent("edtPrice"));
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->Mask(), "0");
  EXPECT_EQ(n->Text(), "12");
  EXPECT_EQ(n->UIStyle(), WinXP);
  EXPECT_EQ(n->AutoSelectSigns(), 0);
  delete loaded;
}

TEST_F(SuiEditTest, SpinEditStartsWithButtonsInside) {
  auto* s = Make<TsuiSpinEdit>(20, 60, MacOS);
  Pump();
  EXPECT_EQ(s->Text(), "0");
  EXPECT_EQ(s->Value(), 0);
  EXPECT_TRUE(s->EditorEnabled());
  EXPECT_EQ(s->Increment(), 1);
  TsuiSpinButtons* b = s->Button();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Parent(), s);
  EXPECT_EQ(b->Width(), 15);
  EXPECT_EQ(b->Left(), s->Width() - 15 - 4);
  EXPECT_EQ(b->Top(), 0);
  EXPECT_EQ(b->Height(), s->Height() - 4);
  EXPECT_EQ(b->UIStyle(), MacOS);
  EXPECT_EQ(b->UpButton()->UIStyle(), MacOS);
  s->SetUIStyle(Protein);
  EXPECT_EQ(b->DownButton()->UIStyle(), Protein);
  // The up button takes the top half plus one, the down button the rest,
  // overlapping by one pixel.
  int h = b->Height();
  EXPECT_EQ(b->UpButton()->BoundsRect(), (TRect{0, 0, 15, h / 2 + 1}));
  EXPECT_EQ(b->DownButton()->BoundsRect(), (TRect{0, h / 2, 15, h}));
  // The text stops before the buttons.
  RECT r{};
  SendMessage(s->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.right, s->ClientWidth() - 15 - 2);
  // The buttons are not stored with the form.
  s->SetName("spnCount");
  EXPECT_EQ(WriteComponentText(s).find("TsuiSpinButtons"), String::npos);
}

TEST_F(SuiEditTest, SpinButtonsKeepTheirMinimumWidth) {
  auto* b = new TsuiSpinButtons(form);
  b->SetParent(form);
  EXPECT_EQ(b->Width(), 20);
  EXPECT_EQ(b->Height(), 25);
  b->SetBounds(0, 0, 5, 30);
  EXPECT_EQ(b->Width(), 15);
  EXPECT_EQ(b->UpButton()->Height(), 16);
  EXPECT_EQ(b->DownButton()->Top(), 15);
  EXPECT_EQ(b->DownButton()->Height(), 15);
  EXPECT_FALSE(b->UpButton()->TabStop());
  delete b;
  auto* bare = new TsuiSpinButtons(nullptr);
  EXPECT_EQ(bare->UIStyle(), DeepBlue);
  delete bare;
}

TEST_F(SuiEditTest, SpinEditArrowKeysStayWithinLimits) {
  struct Case {
    int min, max, start;
    BYTE key;
    int presses;
    int expected;
  } cases[] = {
      {1, 10, 10, VK_UP, 1, 10},
      {1, 10, 10, VK_DOWN, 2, 8},
      {1, 10, 2, VK_DOWN, 3, 1},
      {0, 0, 500, VK_UP, 2, 502},  // equal limits: no limit
      {0, 0, -5, VK_DOWN, 1, -6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    auto* s = Make<TsuiSpinEdit>(20, 60);
    s->SetMinValue(c.min);
    s->SetMaxValue(c.max);
    s->SetValue(c.start);
    Focus(s);
    for (int i = 0; i < c.presses; ++i) SimulateKey(c.key);
    Pump();
    EXPECT_EQ(s->Value(), c.expected);
    Focus(other);
    delete s;
  }
}

TEST_F(SuiEditTest, SpinEditButtonsStepByIncrement) {
  auto* s = Make<TsuiSpinEdit>(20, 60);
  s->SetIncrement(5);
  s->SetMaxValue(100);
  Pump();
  TsuiArrowButton* up = s->Button()->UpButton();
  TsuiArrowButton* down = s->Button()->DownButton();
  TPoint pu = up->ClientToScreen(TPoint{up->Width() / 2, up->Height() / 2});
  TPoint pd = down->ClientToScreen(TPoint{down->Width() / 2, down->Height() / 2});
  SimulateClick(pu.x, pu.y);
  Pump();
  EXPECT_EQ(s->Value(), 5);
  SimulateClick(pd.x, pd.y);
  SimulateClick(pd.x, pd.y);
  Pump();
  EXPECT_EQ(s->Value(), 0);  // MinValue 0
  // Held down, the up button repeats.
  SimulateMouseMove(pu.x, pu.y);
  SimulateMouseDown(pu.x, pu.y);
  EXPECT_TRUE(PumpUntil([&] { return s->Value() >= 10; }));
  SimulateMouseUp(pu.x, pu.y);
  Pump();
}

TEST_F(SuiEditTest, SpinButtonsFireTheirEventsWithThemselvesAsSender) {
  auto* b = new TsuiSpinButtons(form);
  b->SetParent(form);
  b->SetBounds(10, 10, 20, 30);
  b->OnUpClick = TNotifyEvent(&count, &Counter::Up);
  b->OnDownClick = TNotifyEvent(&count, &Counter::Down);
  b->Perform(WM_KEYDOWN, VK_UP, 0);
  b->Perform(WM_KEYDOWN, VK_DOWN, 0);
  b->Perform(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(count.Ups, 1);
  EXPECT_EQ(count.Downs, 2);
}

TEST_F(SuiEditTest, SpinEditReadOnlyAndEditorDisabled) {
  auto* s = Make<TsuiSpinEdit>(20, 60);
  s->SetValue(3);
  s->SetReadOnly(true);
  Focus(s);
  SimulateKey(VK_UP);
  SimulateKey(VK_DOWN);
  Pump();
  EXPECT_EQ(s->Value(), 3);
  s->SetReadOnly(false);
  s->SetEditorEnabled(false);
  s->SelectAll();
  Type("7");
  Pump();
  EXPECT_EQ(s->Text(), "3");
  SimulateKey(VK_UP);
  Pump();
  EXPECT_EQ(s->Value(), 4);  // the buttons and arrows still work
}

TEST_F(SuiEditTest, SpinEditPastesOnlyWhenEditable) {
  other->SetText("77");
  other->SelectAll();
  other->CopyToClipboard();
  auto* s = Make<TsuiSpinEdit>(20, 60);
  s->SetEditorEnabled(false);
  s->SelectAll();
  s->Perform(WM_PASTE, 0, 0);
  EXPECT_EQ(s->Text(), "0");
  s->SetEditorEnabled(true);
  s->SetReadOnly(true);
  s->Perform(WM_PASTE, 0, 0);
  EXPECT_EQ(s->Text(), "0");
  s->SetReadOnly(false);
  s->SelectAll();
  s->Perform(WM_PASTE, 0, 0);
  EXPECT_EQ(s->Text(), "77");
}

// A paste into a spin edit, with Ctrl+V or Shift+Insert, goes in whole
// when its characters could be typed and give a whole number; otherwise a
// message refuses it and the edit keeps its number.
TEST_F(SuiEditTest, SpinEditPastesOnlyWholeNumbers) {
  struct Case {
    const char* pasted;
    const char* shown;  // nullptr: refused, the edit keeps "4"
  } cases[] = {
      {"12", "12"}, {"１２", "12"}, {"-3", "-3"},
      {"1a", nullptr}, {"1-2", nullptr}, {"1\n2", nullptr}, {"2.5", nullptr}, {"NaN", nullptr},
      {"99999999999", nullptr},
  };
  const HHOOK hook = SetWindowsHookEx(WH_CBT, AnswerBoxes, nullptr, GetCurrentThreadId());
  for (const Case& c : cases) {
    for (bool shiftInsert : {false, true}) {
      SCOPED_TRACE(String(c.pasted) + (shiftInsert ? " / Shift+Insert" : " / Ctrl+V"));
      auto* s = Make<TsuiSpinEdit>(20, 60);
      s->SetValue(4);
      Focus(s);
      s->SelectAll();
      SetClipboardText(c.pasted);
      BoxTexts.clear();
      if (shiftInsert) SimulateKey(VK_INSERT, SIM_SHIFT);
      else SimulateKey('V', SIM_CONTROL);
      Pump();
      EXPECT_EQ(s->Text(), c.shown ? c.shown : "4");
      EXPECT_EQ(BoxTexts.size(), c.shown ? 0u : 1u);
      Focus(other);
      delete s;
    }
  }
  UnhookWindowsHookEx(hook);
}

TEST_F(SuiEditTest, RemovedFileThemeFallsBackToDeepBlue) {
  auto* theme = new TsuiFileTheme(form);
  auto* e = Make<TsuiSpinEdit>(20, 60, FromThemeFile);
  e->SetFileTheme(theme);
  EXPECT_EQ(e->Button()->FileTheme(), theme);
  // A theme that loaded nothing gives the built-in DeepBlue colours.
  EXPECT_EQ(e->BorderColor(), GetThemeColor(DeepBlue, SUI_THEME_CONTROL_BORDER_COLOR));
  delete theme;
  EXPECT_EQ(e->FileTheme(), nullptr);
  EXPECT_EQ(e->UIStyle(), DeepBlue);
  EXPECT_EQ(e->Button()->FileTheme(), nullptr);
}

TEST_F(SuiEditTest, SpinEditTypingAndLeaving) {
  auto* s = Make<TsuiSpinEdit>(20, 60);
  s->SetMinValue(1);
  s->SetMaxValue(50);
  Focus(s);
  s->SetText("");
  Type("1a.2 ");
  EXPECT_EQ(s->Text(), "12");
  EXPECT_EQ(s->Value(), 12);
  SimulateKey(VK_RETURN);  // no new line in the text
  Pump();
  EXPECT_EQ(s->Text(), "12");
  Type("0");
  EXPECT_EQ(s->Text(), "120");
  Type("@3");  // Ctrl+A selects all: the digit replaces the number
  EXPECT_EQ(s->Text(), "3");
  Type("00");
  Focus(other);
  EXPECT_EQ(s->Text(), "50");  // limited on leaving
  s->SetText("x");
  EXPECT_EQ(s->Value(), 1);  // no integer reads as MinValue
}

// What a number edit and a spin edit show once left is what the program
// reads from them: each row is a text on screen, the keys typed (after
// entering, which selects the decimals of a number edit and the whole text
// of a spin edit), the text shown after leaving and Value.
TEST_F(SuiEditTest, NumberAndSpinEditsShowWhatTheyHold) {
  struct NumberRow {
    const char* mask;
    const char* onScreen;
    const char* keys;
    const char* shown;
    double value;
  } numberRows[] = {
      // Typed over a selection, a key is judged by the text that stays.
      {"0.00", "12.50", "@.5", "0.50", 0.5},
      {"0.00", "12.50", "@.", "0.00", 0},
      {"0.00", "12.50", "@7", "7.00", 7},
      {"0.00", "12.50", "<.", "12.50", 12.5},  // a second point is refused
      {"0.00;-0.00", "-12.50", "@-3", "-3.00", -3},
      {"0.00;-0.00", "-12.50", "@-", "0.00", 0},
      {"0.00", "12.50", "1", "12.10", 12.1},
      {"0.00", "12.50", "@\b", "0.00", 0},
      {"0", "8", "@.5", "5", 5},  // no separator in the mask
  };
  for (const NumberRow& r : numberRows) {
    SCOPED_TRACE(String("number ") + r.mask + " / " + r.onScreen + " / " + r.keys);
    auto* n = Make<TsuiNumberEdit>(20, 20);
    n->SetMask(r.mask);
    n->SetText(r.onScreen);
    Focus(n);
    Type(r.keys);
    Focus(other);
    EXPECT_EQ(n->Text(), r.shown);
    EXPECT_DOUBLE_EQ(n->Value(), r.value);
    double shown = 0;
    EXPECT_TRUE(TryStrToFloat(n->Text(), shown) && shown == n->Value()) << "shown and read disagree";
    delete n;
  }
  struct SpinRow {
    int min, max, increment;
    const char* onScreen;
    const char* keys;
    const char* shown;
    int value;
  } spinRows[] = {
      {1, 10, 1, "5", ">-", "1", 1},            // "5-": no whole number, read as MinValue
      {1, 10, 1, "5", "\b", "1", 1},            // nothing
      {1, 10, 1, "5", "-", "1", 1},             // "-"
      {1, 10, 1, "5", ">-5", "1", 1},           // "5-5"
      {-10, 10, 1, "3", "<--", "-10", -10},     // "--3"
      {0, 0, 1, "0", "99999999999", "0", 0},    // beyond the integer range
      {1, 10, 1, "5", "42", "10", 10},          // beyond the limit
      {1, 10, 1, "5", "007", "7", 7},
      {-10, 10, 1, "5", "-4", "-4", -4},
      // Stepping stops at the limits and at the integer range.
      {0, 0, 1, "2147483647", "[", "2147483647", 2147483647},
      {0, 0, 1, "-2147483648", "]", "-2147483648", -2147483647 - 1},
      {0, 100, 2147483647, "50", "[", "100", 100},
      {0, 100, 2147483647, "50", "]", "0", 0},
      {-100, 0, 2147483647, "-50", "]", "-100", -100},
  };
  for (const SpinRow& r : spinRows) {
    SCOPED_TRACE(String("spin ") + IntToStr(r.min) + ".." + IntToStr(r.max) + " / " + r.onScreen + " / " + r.keys);
    auto* sp = Make<TsuiSpinEdit>(20, 60);
    sp->SetMinValue(r.min);
    sp->SetMaxValue(r.max);
    sp->SetIncrement(r.increment);
    sp->SetText(r.onScreen);
    Focus(sp);
    Type(r.keys);
    Focus(other);
    EXPECT_EQ(sp->Text(), r.shown);
    EXPECT_EQ(sp->Value(), r.value);
    int shown = 0;
    EXPECT_TRUE(TryStrToInt(sp->Text(), shown) && shown == sp->Value()) << "shown and read disagree";
    delete sp;
  }
  EXPECT_TRUE(count.Errors.empty()) << count.Errors.front();
}

// A value the program sets that the mask cannot show as a number is refused
// to the caller; the edit keeps what it showed and held.
TEST_F(SuiEditTest, NumberEditRefusesAValueItsMaskCannotShow) {
  auto* n = Make<TsuiNumberEdit>(20, 20);
  n->SetValue(12.5);
  for (double v : {1e18, 1e20, -1e300, std::nan(""), HUGE_VAL}) {
    SCOPED_TRACE(v);
    EXPECT_THROW(n->SetValue(v), EConvertError);
    EXPECT_EQ(n->Text(), "12.50");
    EXPECT_DOUBLE_EQ(n->Value(), 12.5);
  }
  n->SetValue(999999999999.99);
  EXPECT_EQ(n->Text(), "999999999999.99");
  EXPECT_TRUE(count.Errors.empty()) << count.Errors.front();
}

// A read-only number edit takes no paste, whichever way it comes.
TEST_F(SuiEditTest, ReadOnlyNumberEditTakesNoPaste) {
  auto* n = Make<TsuiNumberEdit>(20, 20);
  n->SetValue(5);
  n->SetReadOnly(true);
  Focus(n);
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    SetClipboardText("12");
    n->SelectAll();
    if (way == 0) SimulateKey('V', SIM_CONTROL);
    else if (way == 1) SimulateKey(VK_INSERT, SIM_SHIFT);
    else n->PasteFromClipboard();
    Pump();
    EXPECT_EQ(n->Text(), "5.00");
    EXPECT_DOUBLE_EQ(n->Value(), 5);
  }
  // Editable again, the same paste goes in.
  n->SetReadOnly(false);
  n->SelectAll();
  SimulateKey('V', SIM_CONTROL);
  Pump();
  EXPECT_EQ(n->Text(), "12");
}

TEST_F(SuiEditTest, PngOfTheEditsInEveryStyle) {
  int y = 10;
  for (TsuiUIStyle style : {MacOS, WinXP, DeepBlue, Protein, BlueGlass}) {
    auto* e = Make<TsuiEdit>(10, y, style);
    e->SetText(GetEnumName(style));
    auto* n = Make<TsuiNumberEdit>(140, y, style);
    n->SetValue(1234.5);
    auto* s = Make<TsuiSpinEdit>(270, y, style);
    s->SetValue(42);
    y += 34;
  }
  other->SetVisible(false);
  Pump();
  ComposeScreen();
  String path = String(QUILLA_TEST_TMP) + "/skin_edits.png";
  EXPECT_TRUE(SaveWindowPng(form->Handle(), path));
}

}  // namespace
