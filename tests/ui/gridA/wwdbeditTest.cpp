// The data-aware masked edit of grid family A through injected keys: picture
// masks refusing and completing input, the current date and time on Space,
// fields that refuse characters, paste, Escape, blocked data sources, and its
// painting of unfocused aligned text.
#include <gtest/gtest.h>

#include <memory>

#include "GridATestSupport.h"
#include "rtl/DateUtils.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"
#include "vcl/Clipbrd.h"
#include "wwdbedit.h"

namespace {

void Pump() { Application->ProcessMessages(); }

class EditTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(100, 100, 360, 220);
    Form->SetCaption("编辑");
    Edit = new TwwDBEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(16, 16, 180, 24);
    Other = new TEdit(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(16, 120, 120, 24);
  }
  void TearDown() override {
    for (BYTE vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) SimulateKeyUp(vk);
    Pump();
    FormatSettings = Saved;
    Form.reset();
    GridADbTest::TearDown();
  }
  void Show() {
    Form->Show();
    Pump();
    Edit->SetFocus();
    Pump();
  }
  void Type(const String& keys) {
    for (char c : keys) {
      if (c >= 'a' && c <= 'z')
        SimulateKey(static_cast<BYTE>(c - 'a' + 'A'));
      else if (c >= 'A' && c <= 'Z')
        SimulateKey(static_cast<BYTE>(c), SIM_SHIFT);
      else if (c == '.')
        SimulateKey(VK_OEM_PERIOD);
      else if (c == '-')
        SimulateKey(VK_OEM_MINUS);
      else if (c == ' ')
        SimulateKey(VK_SPACE);
      else
        SimulateKey(static_cast<BYTE>(c));
      Pump();
    }
  }
  TDataSource* Bind(TListedQuery* q, const String& field) {
    auto* ds = new TDataSource(Owner.get());
    ds->SetDataSet(q);
    Edit->SetDataSource(ds);
    Edit->SetDataField(field);
    return ds;
  }
  std::unique_ptr<TForm> Form;
  TwwDBEdit* Edit = nullptr;
  TEdit* Other = nullptr;
  TFormatSettings Saved = FormatSettings;
};

TEST_F(EditTest, PictureMaskRefusesAndCompletes) {
  Edit->SetReadOnly(false);
  Edit->Picture()->SetPictureMask("###-####");
  Show();
  struct Case {
    const char* keys;
    const char* text;
  } cases[] = {
      {"1234567", "123-4567"},  // the literal is filled in
      {"12a", "12"},            // a letter is refused at the end
      {"123-", "123-"},         // the literal may be typed too
  };
  for (const auto& c : cases) {
    Edit->SetText("");
    Type(c.keys);
    EXPECT_EQ(Edit->Text(), c.text) << c.keys;
  }
  // An incomplete text keeps the focus; a complete or empty one leaves.
  Edit->SetText("");
  Type("12");
  Other->SetFocus();
  Pump();
  EXPECT_TRUE(Edit->Focused());
  EXPECT_EQ(Edit->SelText(), "12");  // all the text is selected for correction
  Edit->SetSelStart(2);
  Type("34567");
  Other->SetFocus();
  Pump();
  EXPECT_TRUE(Other->Focused());
  EXPECT_EQ(Edit->Text(), "123-4567");
  // With AllowInvalidExit an incomplete text may leave.
  Edit->Picture()->SetAllowInvalidExit(true);
  Edit->SetFocus();
  Pump();
  Edit->SelectAll();
  Type("9");
  Other->SetFocus();
  Pump();
  EXPECT_TRUE(Other->Focused());
}

// A picture mask places typed characters where the caret or the selection
// is, also after and inside Chinese text.
TEST_F(EditTest, PictureMaskTypesInPlaceInChineseText) {
  Edit->Picture()->SetPictureMask("*@");
  Show();
  SimulateText("汉堡包");
  Pump();
  Type("12");
  EXPECT_EQ(Edit->Text(), "汉堡包12");
  Edit->SetSelStart(1);
  Edit->SetSelLength(1);
  EXPECT_EQ(Edit->SelText(), "堡");
  Type("X");
  EXPECT_EQ(Edit->Text(), "汉X包12");
  Edit->SetSelStart(3);
  Edit->SetSelLength(0);
  Type("7");
  EXPECT_EQ(Edit->Text(), "汉X包712");
}

TEST_F(EditTest, SpaceCompletesTheCurrentDateAndTime) {
  Edit->SetReadOnly(false);
  Show();
  TDateTime now = Now();
  auto two = [](int v) { return (v < 10 ? String("0") : String()) + std::to_string(v); };
  String y = std::to_string(YearOf(now)), m = two(MonthOf(now)), d = two(DayOf(now));
  String h = two(HourOf(now));
  // A date edit in "yyyy-MM-dd": year, month, day in turn.
  Edit->SetUnboundDataType(wwEdtDate);
  Type(" ");
  EXPECT_EQ(Edit->Text(), y + "-");
  Type(" ");
  EXPECT_EQ(Edit->Text(), y + "-" + m + "-");
  Type(" ");
  EXPECT_EQ(Edit->Text(), y + "-" + m + "-" + d);
  // A format that starts with the day gives the two-digit day first.
  FormatSettings.ShortDateFormat = "dd/MM/yyyy";
  FormatSettings.DateSeparator = '/';
  Edit->SetText("");
  Type(" ");
  EXPECT_EQ(Edit->Text(), d + "/");
  // Space in the middle of the text types a blank.
  Edit->SetText("12/05/2024");
  Edit->SetSelStart(2);
  Edit->SetSelLength(0);
  Type(" ");
  EXPECT_EQ(Edit->Text(), "12 /05/2024");
  // A time edit: the hour and the separator; with AM/PM designators the hour
  // has no leading zero.
  Edit->SetUnboundDataType(wwEdtTime);
  Edit->SetText("");
  Type(" ");
  EXPECT_EQ(Edit->Text(), h + ":");
  FormatSettings.ShortTimeFormat = "h:mm AMPM";
  Edit->SetText("");
  Type(" ");
  int h12 = HourOf(now) % 12 == 0 ? 12 : HourOf(now) % 12;
  EXPECT_EQ(Edit->Text(), std::to_string(h12) + ":");
}

TEST_F(EditTest, FieldsRefuseCharacters) {
  Run("create table Prices (Id integer primary key, Price float, Qty integer, Name varchar(20))");
  Run("insert into Prices values (1, 2.5, 3, '薯条')");
  TListedQuery* q = Open("select * from Prices");
  static_cast<TNumericField*>(q->FieldByName("Price"))->DisplayFormat = "0.00";
  Bind(q, "Price");
  Show();
  Edit->SelectAll();
  Type("1.5E3x");
  EXPECT_EQ(Edit->Text(), "1.5E3");  // x is refused
  Other->SetFocus();
  Pump();
  q->Post();
  EXPECT_DOUBLE_EQ(q->FieldByName("Price")->AsFloat(), 1500.0);
  // An integer field takes digits and signs only.
  Edit->SetDataField("Qty");
  Edit->SetFocus();
  Pump();
  Edit->SelectAll();
  Type("4a.5");
  EXPECT_EQ(Edit->Text(), "45");
  // Escape with a changed text gives the field's value back.
  Type("9");
  SimulateKey(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Edit->Text(), "3");
  q->Cancel();
  // Changing DataField away from a string field of size MaxLength resets it.
  Edit->SetDataField("Name");
  EXPECT_EQ(Edit->MaxLength(), 20);
  Edit->SetDataField("Qty");
  EXPECT_EQ(Edit->MaxLength(), 0);
}

// A character is judged by what it is, not by its bytes: a number field and
// a ### mask refuse 汉, a full-width ３ or １ and ½ at the key as they refuse
// a letter, and take the ASCII digit typed next; a ??? mask takes letters of
// any script but no digit or fraction of one. A paste of the same text meets
// the same filters and leaves the same text, but for a number field, which
// refuses a paste with a character it cannot take whole.
TEST_F(EditTest, ACharacterIsRefusedByWhatItIsWhateverItsScript) {
  Run("create table Counts (Id integer primary key, Qty integer, Price float, Name varchar(20))");
  Run("insert into Counts values (1, 7, 2.5, 'x')");
  TListedQuery* q = Open("select * from Counts");
  static_cast<TNumericField*>(q->FieldByName("Price"))->DisplayFormat = "0.00";
  const struct {
    const char* Field;  // nullptr: unbound
    const char* Mask;
    const char* Typed;
    const char* Text;
  } cases[] = {
      {"Qty", "", "5汉３½１a3", "53"},
      {"Price", "", "1汉５.½5", "1.5"},
      {"Name", "###", "１汉３½3a12", "312"},
      {nullptr, "###", "１汉３½3a12", "312"},
      {nullptr, "???", "汉½３1a", "汉a"},
      {nullptr, "&&", "é½ä", "ÉÄ"},
  };
  TDataSource* source = Bind(q, "Qty");
  Show();
  for (const bool paste : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(String(paste ? "pasted " : "typed ") + (c.Field ? c.Field : "unbound") + " " + c.Mask);
      Edit->SetDataSource(c.Field ? source : nullptr);
      Edit->SetDataField(c.Field ? c.Field : "");
      Edit->Picture()->SetPictureMask(c.Mask);
      Edit->SetFocus();
      Pump();
      Edit->SelectAll();
      const String before = Edit->Text(), stored = c.Field ? q->FieldByName(c.Field)->AsString() : String();
      const bool refusedWhole = paste && c.Field && String(c.Mask).empty();
      TypeOrPaste(c.Typed, paste);
      Pump();
      EXPECT_EQ(Edit->Text(), refusedWhole ? before : String(c.Text));
      if (refusedWhole) {
        EXPECT_EQ(q->FieldByName(c.Field)->AsString(), stored);
      } else if (c.Field) {
        // The record takes the text without a complaint.
        int boxes = 0;
        auto texts = AnsweringBoxes([&] {
          Other->SetFocus();
          Pump();
          if (q->State() == dsEdit) q->Post();
        });
        boxes = static_cast<int>(texts.size());
        EXPECT_EQ(boxes, 0);
        EXPECT_EQ(q->FieldByName(c.Field)->AsString(), String(c.Field) == "Price" ? "1.5" : c.Text);
      }
    }
  }
}

// A paste into a number field never changes the number's sign or scale:
// one character the field cannot take (a typographic minus, a comma, a
// full-width digit, a point in a whole number) refuses the whole paste, and
// the record keeps its value; a paste the field takes is the number pasted.
TEST_F(EditTest, APasteIntoANumberFieldIsTakenWholeOrNotAtAll) {
  Run("create table Stock (Id integer primary key, Qty integer, Amount currency)");
  Run("insert into Stock values (1, 7, 2.5)");
  TListedQuery* q = Open("select * from Stock");
  const struct {
    const char* Field;
    const char* Pasted;
    double Stored;  // the value the record then holds
  } cases[] = {
      {"Qty", "\u221212", 7},   {"Qty", "1,5", 7},    {"Qty", "\uFF11\uFF12", 7}, {"Qty", "1.5", 7},
      {"Qty", "-12", -12},      {"Amount", "\u22121.5", 2.5}, {"Amount", "1,5", 2.5}, {"Amount", "-1.5", -1.5},
      {"Amount", "12", 12},
  };
  TDataSource* source = Bind(q, "Qty");
  Show();
  for (const auto& c : cases) {
    SCOPED_TRACE(String(c.Field) + " " + c.Pasted);
    Edit->SetDataSource(source);
    Edit->SetDataField(c.Field);
    Edit->SetFocus();
    Pump();
    Edit->SelectAll();
    TypeOrPaste(c.Pasted, true);
    Pump();
    Other->SetFocus();
    Pump();
    if (q->State() == dsEdit) q->Post();
    EXPECT_DOUBLE_EQ(q->FieldByName(c.Field)->AsFloat(), c.Stored);
    // The next case starts from the record as it was.
    q->Edit();
    q->FieldByName("Qty")->SetAsInteger(7);
    q->FieldByName("Amount")->SetAsFloat(2.5);
    q->Post();
  }
}

// Money the database cannot hold exactly (past 549755813887.9999 with a
// fraction, past the money type's range, or a nonzero amount that would be
// 0) is refused with a box, pasted or typed, with and without a display
// format, on a decimal field and on a money field, and the record keeps its
// amount; what the database holds is taken, and reopened the record has
// the amount typed.
TEST_F(EditTest, MoneyTheDatabaseCannotHoldIsRefusedWithABox) {
  Run("create table Till (Id integer primary key, Amount currency)");
  Run("insert into Till values (1, 2.5)");
  for (const bool moneyField : {false, true}) {
    SCOPED_TRACE(moneyField ? "money field" : "decimal field");
    TListedQuery* q = Open("select * from Till");
    if (moneyField) {
      q->Close();
      auto* id = new TIntegerField(Owner.get());
      id->SetFieldName("Id");
      id->SetDataSet(q);
      auto* amount = new TCurrencyField(Owner.get());
      amount->SetFieldName("Amount");
      amount->SetDataSet(q);
      q->Open();
    }
    const struct {
      const char* Text;
      bool Taken;
      std::int64_t Raw;  // ten-thousandths the record then holds
    } cases[] = {
        {"922337203685477.58", false, 25000},  {"-922337203685477.5808", false, 25000},
        {"549755813888.0003", false, 25000},   {"0.00005", false, 25000},
        {"1e-5", false, 25000},                {"549755813887.9999", true, 5497558138879999},
        {"-549755813887.9999", true, -5497558138879999}, {"922337203685477", true, 9223372036854770000},
    };
    Bind(q, "Amount");
    Show();
    for (const char* format : {"", "0.00"})
      for (const bool paste : {true, false})
        for (const auto& c : cases) {
          SCOPED_TRACE(String(paste ? "pasted " : "typed ") + c.Text + " format '" + format + "'");
          static_cast<TNumericField*>(q->FieldByName("Amount"))->DisplayFormat = format;
          // Entered afresh, as after a refusal the edit keeps the focus.
          Other->SetFocus();
          Pump();
          Edit->SetFocus();
          Pump();
          Edit->SelectAll();
          TypeOrPaste(c.Text, paste);
          Pump();
          const std::vector<String> boxes = AnsweringBoxes([&] {
            Other->SetFocus();
            Pump();
          });
          EXPECT_EQ(boxes.size(), c.Taken ? 0u : 1u);
          if (q->State() == dsEdit) {
            if (c.Taken) q->Post();
            else q->Cancel();
          }
          q->Close();
          q->Open();
          EXPECT_EQ(q->FieldByName("Amount")->AsCurrency().Val, c.Raw);
          Run("update Till set Amount = 2.5");
          q->Close();
          q->Open();
        }
  }
}

TEST_F(EditTest, BlockedDataSourceAndPaste) {
  Run("create table Notes (Id integer primary key, Note varchar(40))");
  Run("insert into Notes values (1, '加辣')");
  TListedQuery* q = Open("select * from Notes");
  TDataSource* ds = Bind(q, "Note");
  ds->AutoEdit = false;
  Show();
  Type("abc");
  EXPECT_EQ(Edit->Text(), "加辣");
  EXPECT_EQ(q->State(), dsBrowse);
  // Pasting two lines into a borderless edit takes the first line and
  // leaves the clipboard as it was.
  ds->AutoEdit = true;
  Edit->SetBorderStyle(bsNone);
  Edit->SetFocus();
  Pump();
  SetClipboardText("少冰\r\n第二行");
  Edit->SetSelStart(static_cast<int>(Edit->Text().size()));
  SimulateKey('V', SIM_CONTROL);
  Pump();
  EXPECT_EQ(Edit->Text(), "加辣少冰");
  EXPECT_EQ(Clipboard()->AsText(), "少冰\r\n第二行");
  Other->SetFocus();
  Pump();
  q->Post();
  EXPECT_EQ(q->FieldByName("Note")->AsString(), "加辣少冰");
}

TEST_F(EditTest, UnfocusedRightAlignedTextIsPainted) {
  Run("create table Totals (Id integer primary key, Amount float)");
  Run("insert into Totals values (1, 128.5)");
  TListedQuery* q = Open("select * from Totals");
  q->FieldByName("Amount")->SetAlignment(taRightJustify);
  Bind(q, "Amount");
  Edit->SetFrame(Edit->Frame());
  Show();
  Other->SetFocus();
  Pump();
  String dir = QUILLA_TEST_TMP;
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), dir + "/edit_right_aligned.png"));
  // The text's right end lies near the right edge, its left half is blank.
  HDC dc = GetDC(Edit->Handle());
  int w = Edit->ClientWidth(), h = Edit->ClientHeight();
  bool inkLeft = false, inkRight = false;
  for (int x = 2; x < w - 2; ++x)
    for (int y = 2; y < h - 2; ++y)
      if (GetPixel(dc, x, y) == RGB(0, 0, 0)) (x < w / 2 ? inkLeft : inkRight) = true;
  // The client area's outer ring is background: nothing the focused edit
  // drew there (its selection) is left behind.
  int stale = 0;
  for (int x = 0; x < w; ++x) stale += GetPixel(dc, x, 0) != ColorToRGB(Edit->Color());
  for (int y = 0; y < h; ++y) stale += GetPixel(dc, 0, y) != ColorToRGB(Edit->Color());
  EXPECT_EQ(stale, 0);
  ReleaseDC(Edit->Handle(), dc);
  EXPECT_FALSE(inkLeft);
  EXPECT_TRUE(inkRight);
  // A disabled edit paints grey text.
  Edit->SetEnabled(false);
  Pump();
  ASSERT_TRUE(SaveWindowPng(Form->Handle(), dir + "/edit_disabled.png"));
}

// A transparent edit takes the clip-children style from its parent, so the
// parent paints beneath it: once left, nothing of the focused edit's
// selection stays behind its text.
TEST_F(EditTest, ATransparentEditShowsItsParentBeneath) {
  Form->SetColor(clWhite);
  Edit->Frame()->SetEnabled(true);
  Edit->Frame()->SetTransparent(true);
  Edit->SetText("桌号 12");
  Show();
  EXPECT_FALSE(GetWindowLong(Form->Handle(), GWL_STYLE) & WS_CLIPCHILDREN);
  Edit->SelectAll();
  Pump();
  Other->SetFocus();
  Form->Invalidate();
  Pump();
  int highlight = 0;
  for (int y = 2; y < Edit->ClientHeight() - 2; ++y)
    for (int x = 2; x < Edit->ClientWidth() - 2; ++x) {
      const TPoint at = Edit->ClientToScreen(TPoint{x, y});
      highlight += GetScreenPixel(at.x, at.y) == ColorToRGB(clHighlight);
    }
  EXPECT_EQ(highlight, 0);
}

}  // namespace
