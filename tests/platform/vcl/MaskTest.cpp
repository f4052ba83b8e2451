/*
 * Checks mask handling on two levels: the free function FormatMaskText, and TMaskEdit controls on
 * a test form that get assigned, typed and pasted text. Where keys are simulated, focus and caret
 * are set first and the messages are pumped before EditText is read. EditText shows blanks and
 * literals alike, while Text depends on the middle field of the mask: 1 keeps the literals, 0
 * drops them.
 */
#include "StdCtrlsTestUtil.h"
#include "vcl/Mask.h"

namespace {

using MaskTest = VclFormTest;

TEST(MaskFormat, FormatMaskText) {
  struct Case {
    const char* mask;
    const char* value;
    const char* want;
  };
  // In the (999)000 row five digits fill the places from the left, so 123 goes inside the
  // brackets, 45 follows, and the unfilled last place leaves no blank behind.
  const Case cases[] = {
      {"0000-00-00;1;_", "20130601", "2013-06-01"},
      {"0000-00-00;1;_", "2013-06-01", "2013-06-01"},
      {"(999)000;0;_", "12345", "(123)45"},
      {">LL-00;1;_", "ab12", "AB-12"},
      {">LL<LL;1;_", "äéÖΩ", "ÄÉöω"},  // letters beyond ASCII take the case too
      {"\\A00;1;_", "42", "A42"},
      {"000;1;_", "1x3", "1 3"},  // a character the place refuses leaves it blank
  };
  for (const Case& c : cases) EXPECT_EQ(FormatMaskText(c.mask, c.value), c.want) << c.mask << " " << c.value;
}

TEST_F(MaskTest, TypingFillsThePlacesAndSkipsLiterals) {
  auto* m = Make<TMaskEdit>(10, 10);
  m->SetEditMask("0000-00-00;1;_");
  EXPECT_EQ(m->EditText(), "____-__-__");
  m->SetFocus();
  m->SetSelStart(0);
  // The x is refused without moving the caret and each hyphen is stepped over, so the eight digits
  // land in the eight places.
  SimulateText("2013x0601");
  PumpVcl();
  EXPECT_EQ(m->EditText(), "2013-06-01");
  EXPECT_EQ(m->Text(), "2013-06-01");
  SimulateKey(VK_BACK);
  SimulateKey(VK_BACK);
  PumpVcl();
  // Two backspaces blank the last 1 and 0 and leave the caret at 8, just behind the second hyphen.
  EXPECT_EQ(m->EditText(), "2013-06-__");
  EXPECT_EQ(m->SelStart(), 8);
  m->SetEditMask("0000-00-00;0;_");
  EXPECT_EQ(m->Text(), "201306");
}

// A place takes a character by what it is, whatever its script: digit
// places take 0 to 9 only, letter places letters of any script but no digit
// (full-width ３) or fraction (½) of one.
TEST_F(MaskTest, PlacesJudgeACharacterByWhatItIs) {
  auto* m = Make<TMaskEdit>(10, 10);
  m->SetFocus();
  const struct {
    const char* Mask;
    const char* Typed;
    const char* Shown;
  } cases[] = {
      {"000;1;_", "１汉½3", "3__"},
      {"LLL;1;_", "汉½３a１", "汉a_"},
      {"AAA;1;_", "½３é7", "é7_"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mask);
    m->SetEditMask(c.Mask);
    m->SetText("");
    m->SetSelStart(0);
    SimulateText(c.Typed);
    PumpVcl();
    EXPECT_EQ(m->EditText(), c.Shown);
  }
}

TEST_F(MaskTest, RequiredPlacesAreValidatedAndEscapeResets) {
  auto* m = Make<TMaskEdit>(10, 10);
  m->SetEditMask("000;1;_");
  m->SetText("12");
  EXPECT_EQ(m->EditText(), "12_");
  EXPECT_THROW(m->ValidateEdit(), EDBEditError);
  m->SetText("123");
  EXPECT_NO_THROW(m->ValidateEdit());
  m->SetFocus();
  m->SetSelStart(0);
  SimulateText("9");
  PumpVcl();
  // Typing replaces the character at the caret instead of pushing the rest along, so 123 becomes
  // 923.
  EXPECT_EQ(m->EditText(), "923");
  SimulateKey(VK_ESCAPE);
  PumpVcl();
  EXPECT_EQ(m->EditText(), "123");
}

TEST_F(MaskTest, PasteGoesThroughTheMaskAndUnmaskedIsPlain) {
  auto* m = Make<TMaskEdit>(10, 10);
  m->SetEditMask(">LLL;1;_");
  m->SetFocus();
  m->SetSelStart(0);
  SetClipboardText("a1bc");
  m->PasteFromClipboard();
  EXPECT_EQ(m->EditText(), "ABC");
  auto* plain = Make<TMaskEdit>(10, 40);
  plain->SetText("free text");
  EXPECT_FALSE(plain->IsMasked());
  EXPECT_EQ(plain->Text(), "free text");
}

}  // namespace
