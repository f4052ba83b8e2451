// The rich edit of grid family A: find and replace with wrap-around, fonts,
// paragraph formats and tab stops, measures, a blob field loaded and stored,
// untrusted rich text, and printing many pages with margins, header and
// footer to the PDF printer.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "../../platform/print/PrintTestUtil.h"
#include "../../pos/IdleScript.h"
#include "GridATestSupport.h"
#include "classes/Streaming.h"
#include "classes/TypInfo.h"
#include "print/Printers.h"
#include "vcl/Forms.h"
#include "vcl/DBCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"
#include "Wwdbgrid.h"
#include "wwDateTimePicker.h"
#include "wwriched.h"

namespace {

struct EditHost {
  EditHost() {
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(60, 60, 420, 300);
    Form->SetCaption("备注");
    Edit = new TwwDBRichEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(8, 8, 390, 240);
    Form->Show();
    Application->ProcessMessages();
  }
  // Runs a search step that may end in the "no more matches" box: the box
  // is answered (OK) as soon as it is activated, and counted.
  static inline int Boxes = 0;
  static LRESULT CloseBoxes(int Code, WPARAM W, LPARAM L) {
    if (Code == HCBT_ACTIVATE) {
      char cls[32] = {};
      GetClassName(reinterpret_cast<HWND>(W), cls, sizeof cls);
      if (String(cls) == "#32770") {
        ++Boxes;
        PostMessage(reinterpret_cast<HWND>(W), WM_KEYDOWN, VK_RETURN, 0);
      }
    }
    return CallNextHookEx(nullptr, Code, W, L);
  }
  template <class F>
  void Answered(F f) {
    HHOOK hook = SetWindowsHookEx(WH_CBT, CloseBoxes, nullptr, GetCurrentThreadId());
    f();
    UnhookWindowsHookEx(hook);
  }
  std::unique_ptr<TForm> Form;
  TwwDBRichEdit* Edit = nullptr;
};

// The found text stays visible while the find dialog is open, also when the
// dialog has the focus; closing it hides the selection again. The dialog
// offers no search direction (searches go forward and wrap).
TEST(RichEditTest, TheSelectionShowsWhileTheFindDialogIsOpen) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  e->SetText("one two");
  ASSERT_TRUE(e->HideSelection());
  e->FindDialog();
  Application->ProcessMessages();
  EXPECT_FALSE(e->HideSelection());
  ASSERT_NE(e->FindDialogWindow(), nullptr);
  EXPECT_TRUE(e->FindDialogWindow()->Options().Contains(frHideUpDown));
  e->FindDialogWindow()->CloseDialog();
  Application->ProcessMessages();
  EXPECT_TRUE(e->HideSelection());
}

TEST(RichEditTest, FindWrapsAroundAndReplaceAllSkipsNothing) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  e->SetText("one two one two");
  e->SetSelStart(5);
  e->StartSearch();
  e->LastFindText = "one";
  e->FindNext();
  EXPECT_EQ(e->SelStart(), 8);
  // The next match lies before the start: found after the wrap.
  e->FindNext();
  EXPECT_EQ(e->SelStart(), 0);
  // Searching again: no more matches, the message box shows once.
  h.Answered([&] { e->FindNext(); });
  EXPECT_EQ(e->NoMatchCount, 1);
  EXPECT_EQ(EditHost::Boxes, 1);

  struct Case {
    const char* text;
    const char* find;
    const char* with;
    int start;
    const char* result;
  } cases[] = {
      {"aaa", "a", "b", 0, "bbb"},  // a match right behind a replacement is not skipped
      {"aaa", "a", "bb", 0, "bbbbbb"},
      {"x a y a z a", "a", "A", 6, "x A y A z A"},  // also the matches before the start
      {"abcabc", "abc", "", 0, ""},
      {"no match here", "zz", "y", 0, "no match here"},
      // Lengths count characters, not bytes.
      {"少辣少辣，多葱", "少辣", "微辣", 0, "微辣微辣，多葱"},
      {"加辣", "辣", "麻辣", 0, "加麻辣"},
  };
  for (const auto& c : cases) {
    e->SetText(c.text);
    e->SetSelStart(c.start);
    e->SetSelLength(0);
    e->StartSearch();
    e->LastFindText = c.find;
    e->ReplaceWith = c.with;
    e->FindOptions = TwwFindOptions{wfoReplaceAll};
    int before = e->NoMatchCount;
    h.Answered([&] { e->ReplaceNextMatch(); });
    EXPECT_EQ(e->GetText(), c.result) << c.text << " " << c.find;
    EXPECT_EQ(e->NoMatchCount, before + 1) << c.text;
  }
  e->FindOptions = {};
  // Match case and whole words.
  e->SetText("Word sword word");
  e->SetSelStart(0);
  EXPECT_EQ(e->FindTextPlain("word", 0, 15, TwwFindOptions{wfoMatchCase, wfoWholeWord}), 11);
  EXPECT_EQ(e->FindTextPlain("word", 0, 15, TwwFindOptions{wfoWholeWord}), 0);
  EXPECT_EQ(e->FindTextPlain("word", 1, 14, {}), 6);
  EXPECT_TRUE(e->ReplaceText("sword", "blade", {}));
  EXPECT_EQ(e->GetText(), "Word blade word");
  // The dialogs open with the selection unless it spans lines.
  e->SetText("少辣\n多葱");
  e->LastFindText = "葱";
  const struct {
    int start, length;
    const char* offered;
  } offers[] = {{0, 2, "少辣"}, {1, 3, "葱"}, {1, 0, "葱"}};
  for (const auto& o : offers) {
    e->SetSelStart(o.start);
    e->SetSelLength(o.length);
    EXPECT_EQ(e->InitialFindText(), o.offered) << o.start << "+" << o.length;
  }
  // A found match is selected whole.
  e->SetText("汤：酸辣汤");
  e->SetSelStart(0);
  e->StartSearch();
  e->LastFindText = "酸辣";
  e->FindNext();
  EXPECT_EQ(e->SelText(), "酸辣");
}

TEST(RichEditTest, FontsParagraphsAndTabStops) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  e->SetText("Title\n正文 Body text\tafter a tab\nA third paragraph with enough words to wrap across the line.");
  e->SetSelStart(0);
  e->SetSelLength(5);
  e->ApplySelectionFont("Arial", 16, clRed, TFontStyles{fsBold});
  EXPECT_EQ(e->SelAttributes()->Name(), "Arial");
  EXPECT_EQ(e->SelAttributes()->Size(), 16);
  EXPECT_EQ(ColorToRGB(e->SelAttributes()->Color()), ColorToRGB(clRed));
  EXPECT_TRUE(e->SelAttributes()->Style().Contains(fsBold));
  e->SetSelectionItalic(true);
  e->SetSelectionBold(false);
  EXPECT_TRUE(e->SelAttributes()->Style().Contains(fsItalic));
  EXPECT_FALSE(e->SelAttributes()->Style().Contains(fsBold));
  // clNone keeps the selection's own colour.
  e->ApplySelectionFont("Arial", 12, clNone, {});
  EXPECT_EQ(ColorToRGB(e->SelAttributes()->Color()), ColorToRGB(clRed));
  EXPECT_EQ(e->SelAttributes()->Size(), 12);

  // Paragraph formats of the second paragraph.
  e->SetSelStart(8);
  e->SetSelLength(0);
  e->SetParaFormat({paAlignment, paStartIndent, paRightIndent, paOffset, paTabStops}, "Right", false, 360, 720,
                   1440, 3, {720, 1440, 2880});
  PARAFORMAT2 pf;
  e->GetParaFormat(pf);
  EXPECT_EQ(pf.wAlignment, PFA_RIGHT);
  EXPECT_EQ(pf.dxStartIndent, 1440);
  EXPECT_EQ(pf.dxRightIndent, 720);
  EXPECT_EQ(pf.dxOffset, 360);
  ASSERT_EQ(pf.cTabCount, 3);
  EXPECT_EQ(pf.rgxTabs[2], 2880);
  e->SetBullets(true);
  e->GetParaFormat(pf);
  EXPECT_EQ(pf.wNumbering, PFN_BULLET);
  EXPECT_EQ(pf.dxOffset, 720);
  e->SetBullets(false);
  e->GetParaFormat(pf);
  EXPECT_EQ(pf.wNumbering, 0);
  Application->ProcessMessages();
  ASSERT_TRUE(SaveWindowPng(h.Form->Handle(), String(QUILLA_TEST_TMP) + "/richedit_formatted.png"));
  // More than 32 tab stops are cut to 32.
  std::vector<int> many(40);
  for (int i = 0; i < 40; ++i) many[i] = (i + 1) * 100;
  e->SetParaFormat({paTabStops}, "", false, 0, 0, 0, 40, many);
  e->GetParaFormat(pf);
  EXPECT_EQ(pf.cTabCount, 32);
  // The formats survive a round trip through rich text.
  std::string rtf = e->RichText();
  e->SetText("");
  e->LoadRichText(rtf);
  e->SetSelStart(0);
  e->SetSelLength(5);
  EXPECT_EQ(e->SelAttributes()->Name(), "Arial");
  EXPECT_EQ(ColorToRGB(e->SelAttributes()->Color()), ColorToRGB(clRed));
}

TEST(RichEditTest, Measures) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  struct Case {
    TwwMeasurementUnits units;
    const char* text;
    int twips;
  } cases[] = {{muCentimeters, "1cm", 567}, {muCentimeters, "1", 567}, {muInches, "1''", 1440},
               {muInches, "0.5", 720},      {muInches, "0", 0},        {muCentimeters, "0 cm", 0},
               {muInches, "-0.5", -720}};
  for (const auto& c : cases) {
    e->SetMeasurementUnits(c.units);
    EXPECT_EQ(e->MeasureToTwips(c.text), c.twips) << c.text;
  }
  // Without a number there is no measure, not a measure of nothing.
  for (const char* none : {"abc", "", "cm", " cm", "''", "   "})
    EXPECT_THROW(e->MeasureToTwips(none), EConvertError) << none;
  e->SetMeasurementUnits(muInches);
  EXPECT_EQ(e->FormatMeasureRounded(0, 0.05), "0.125''");
  EXPECT_DOUBLE_EQ(e->TwipsToMeasure(720), 0.5);
  e->SetMeasurementUnits(muCentimeters);
  EXPECT_EQ(e->FormatMeasureRounded(0, 1.0), "1 cm");
}

// Rich text from files and fields is untrusted: malformed input shows what
// it can and never crashes or hangs.
TEST(RichEditTest, MalformedRichTextIsShownAsFarAsItGoes) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  const char* inputs[] = {
      "{\\rtf1 unclosed group {\\b bold",
      "{\\rtf1}}}}}}} trailing",
      "{\\rtf1 \\fonttbl{\\f0 x;}\\f99999999999 big font index}",
      "{\\rtf1 \\'zz \\'4 \\u-99999999999? \\bin999999999 x}",
      "{\\rtf1 {{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{deep}",
      "{\\rtf",
      "plain text, not rich",
      "",
  };
  for (const char* in : inputs) {
    EXPECT_NO_THROW(e->LoadRichText(in)) << in;
    Application->ProcessMessages();
  }
  std::string deep = "{\\rtf1 ";
  for (int i = 0; i < 100000; ++i) deep += "{";
  deep += "x";
  EXPECT_NO_THROW(e->LoadRichText(deep));
  e->LoadRichText("plain text, not rich");
  EXPECT_EQ(e->GetText(), "plain text, not rich");
}

class RichEditDbTest : public GridADbTest {
 protected:
  // A note table whose first body is rich text, and a second plain one when
  // given; the source reads them in order.
  TDataSource* NoteSource(const String& SecondBody = "") {
    Run("CREATE TABLE Note (Id LONG, Body MEMO)");
    Run("INSERT INTO Note VALUES (1, '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello {\\b world}\\par}')");
    if (!SecondBody.empty()) Run("INSERT INTO Note VALUES (2, '" + SecondBody + "')");
    Notes = Open("SELECT * FROM Note ORDER BY Id");
    auto* ds = new TDataSource(Owner.get());
    ds->SetDataSet(Notes);
    return ds;
  }
  // Binds the edit to a field of the query through a new data source.
  TDataSource* Bind(TwwDBRichEdit* Edit, TDataSet* Query, const String& FieldName) {
    auto* ds = new TDataSource(Owner.get());
    ds->SetDataSet(Query);
    Edit->SetDataSource(ds);
    Edit->SetDataField(FieldName);
    Application->ProcessMessages();
    return ds;
  }
  TListedQuery* Notes = nullptr;
};

TEST_F(RichEditDbTest, LoadsAndStoresABlobFieldAndADateField) {
  Run("CREATE TABLE Note (Id LONG, Day DATETIME, Body MEMO)");
  Run("INSERT INTO Note VALUES (1, NULL, '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello {\\b world}\\par}')");
  Run("INSERT INTO Note VALUES (2, NULL, 'just text')");
  TListedQuery* q = Open("SELECT * FROM Note ORDER BY Id");
  q->Edit();
  q->FieldByName("Day")->SetAsDateTime(EncodeDate(2024, 3, 5));
  q->Post();
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  TDataSource* ds = Bind(e, q, "Body");
  EXPECT_TRUE(e->ContentLoaded());
  EXPECT_EQ(e->GetText(), "Hello world");
  e->SetSelStart(6);
  e->SetSelLength(5);
  EXPECT_TRUE(e->SelAttributes()->Style().Contains(fsBold));

  // The date picker on the same record.
  auto* picker = new TwwDBDateTimePicker(h.Form.get());
  picker->SetParent(h.Form.get());
  picker->SetBounds(8, 250, 150, 24);
  picker->SetDisplayFormat("yyyy-MM-dd");
  picker->SetDataSource(ds);
  picker->SetDataField("Day");
  Application->ProcessMessages();
  EXPECT_EQ(picker->Text(), "2024-03-05");

  // Typing into the rich edit puts the record into edit state; leaving
  // stores rich text into the blob.
  e->SetFocus();
  Application->ProcessMessages();
  e->SetSelStart(0);
  e->SetSelLength(0);
  SimulateText("New ");
  Application->ProcessMessages();
  EXPECT_EQ(q->State(), dsEdit);
  // The picker: the day field typed as a new date.
  picker->SetFocus();
  Application->ProcessMessages();
  SimulateKey('2'), SimulateKey('0'), SimulateKey('2'), SimulateKey('5');
  Application->ProcessMessages();
  e->SetFocus();
  Application->ProcessMessages();
  q->Post();
  String body = q->FieldByName("Body")->AsString();
  EXPECT_EQ(body.compare(0, 5, "{\\rtf"), 0);
  EXPECT_NE(body.find("New Hello"), String::npos);
  EXPECT_EQ(static_cast<double>(q->FieldByName("Day")->AsDateTime()), static_cast<double>(EncodeDate(2025, 3, 5)));

  // A blob that is not rich text shows as text; a null date shows nothing.
  q->Next();
  Application->ProcessMessages();
  EXPECT_EQ(e->GetText(), "just text");
  EXPECT_EQ(picker->Text(), "");
  // Without AutoDisplay the blob shows its label until Enter loads it.
  e->SetAutoDisplay(false);
  q->Prior();
  Application->ProcessMessages();
  EXPECT_EQ(e->GetText(), "(Body)");
  e->SetFocus();
  Application->ProcessMessages();
  SimulateKey(VK_RETURN);  // loads the content
  Application->ProcessMessages();
  EXPECT_TRUE(e->ContentLoaded());
  EXPECT_EQ(e->GetText(), "New Hello world");
  // Enter without WantReturns moves the caret to the start and inserts nothing.
  e->SetWantReturns(false);
  e->SetSelStart(6);
  SimulateKey(VK_RETURN);
  Application->ProcessMessages();
  EXPECT_EQ(e->GetText(), "New Hello world");
  EXPECT_EQ(e->SelStart(), 0);
}

// A hidden control puts off loading its blob until it is painted; while
// painting is suspended the window keeps what it showed.
TEST_F(RichEditDbTest, LoadingWaitsForTheFirstPaintAndSuspendedPaintingDrawsNothing) {
  TDataSource* ds = NoteSource();
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  e->SetVisible(false);
  e->SetDataSource(ds);
  e->SetDataField("Body");
  Application->ProcessMessages();
  EXPECT_FALSE(e->ContentLoaded()) << "nothing is loaded for a hidden control";
  e->SetVisible(true);
  Application->ProcessMessages();
  EXPECT_TRUE(e->ContentLoaded());
  EXPECT_EQ(e->GetText(), "Hello world");

  // Dark pixels of the text's first line.
  auto inked = [&] {
    int n = 0;
    for (int y = 2; y < 24; ++y)
      for (int x = 2; x < 120; ++x) {
        const TPoint p = e->ClientToScreen(TPoint{x, y});
        const COLORREF c = GetScreenPixel(p.x, p.y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 300) ++n;
      }
    return n;
  };
  ASSERT_GT(inked(), 20);
  e->PaintSuspended = true;
  e->SetSelStart(0);
  e->SetSelLength(11);
  e->SetSelText("");
  e->Invalidate();
  Application->ProcessMessages();
  EXPECT_GT(inked(), 20) << "the suspended control drew nothing";
  e->PaintSuspended = false;
  e->Invalidate();
  Application->ProcessMessages();
  EXPECT_EQ(inked(), 0);
}

class RichEditPrintTest : public printtest::PrintFolderTest {};

TEST_F(RichEditPrintTest, TwentyPagesWithMarginsHeaderAndFooter) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  String text;
  const int lines = 1060;
  for (int i = 1; i <= lines; ++i) text += "Line " + IntToStr(i) + " of the long text\n";
  e->SetText(text);
  e->PrintMargins()->Top = 1.5;
  e->PrintMargins()->Bottom = 1.5;
  e->PrintMargins()->Left = 1;
  e->PrintMargins()->Right = 1;
  e->PrintHeader()->CenterText = "Daily notes";
  e->PrintHeader()->LineSeparator = true;
  e->PrintFooter()->RightText = "footer text";
  struct PageNumbers : TObject {
    void Footer(TwwCustomRichEdit*, TRect, int page, String& l, String&, String&, bool&) { l = "Page " + IntToStr(page); }
  } numbers;
  e->OnPrintFooter = TwwRTFDrawHeaderFooter(&numbers, &PageNumbers::Footer);
  TRect body = e->MarginRect();
  EXPECT_GT(body.left, 0);
  EXPECT_LT(body.right, body.left + 1440 * 8);
  int pages = e->CountPages();
  e->PrintRichText("notes");
  EXPECT_EQ(e->PageCount, pages);
  EXPECT_GE(pages, 20);
  auto pdf = dir / "notes.pdf";
  ASSERT_TRUE(printtest::fs::exists(pdf));
  EXPECT_EQ(printtest::ReadPdfPages(pdf).count, pages);
  if (!printtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  std::string all = printtest::RunCommand("pdftotext -layout '" + pdf.string() + "' -");
  EXPECT_EQ(printtest::CountOf(all, "Daily notes"), static_cast<size_t>(pages));
  EXPECT_EQ(printtest::CountOf(all, "footer text"), static_cast<size_t>(pages));
  EXPECT_NE(all.find("Page 20"), std::string::npos);
  EXPECT_NE(all.find("Line 1 of"), std::string::npos);
  EXPECT_NE(all.find("Line " + std::to_string(lines) + " of"), std::string::npos);
  // Every line printed exactly once (no line lost or doubled at page ends).
  EXPECT_EQ(printtest::CountOf(all, " of the long text"), static_cast<size_t>(lines));
  // The left margin: the body text starts about one inch from the page edge.
  std::string bbox = printtest::RunCommand("pdftotext -f 2 -l 2 -bbox '" + pdf.string() + "' -");
  auto at = bbox.find(">Line<");
  ASSERT_NE(at, std::string::npos);
  auto xpos = bbox.rfind("xMin=\"", at);
  double xMin = std::stod(bbox.substr(xpos + 6));
  EXPECT_NEAR(xMin, 72, 12);
}

TEST_F(RichEditPrintTest, AShortChineseNotePrintsOnePage) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  e->SetText("今天的备注：少辣，多葱，不要香菜。\n第二行：打包带走。");
  e->PrintHeader()->CenterText = "备注";
  EXPECT_EQ(e->CountPages(), 1);
  e->PrintRichText("note");
  EXPECT_EQ(e->PageCount, 1);
  EXPECT_EQ(printtest::ReadPdfPages(dir / "note.pdf").count, 1) << "no page with only a header";
}

// A page rectangle set on the control replaces the margins: a body two
// inches wide and three inches high needs more pages than the margins' body.
TEST_F(RichEditPrintTest, APageRectangleReplacesTheMargins) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  String text;
  for (int i = 1; i <= 60; ++i) text += "第" + IntToStr(i) + "行：今天的特价菜是红烧肉和清蒸鱼。\n";
  e->SetText(text);
  const int byMargins = e->CountPages();
  HDC dc = Printer()->Handle();
  const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
  e->PageRect = TRect{0, 0, 2 * dpiX, 3 * dpiY};
  const TRect body = e->PrintBodyRect();
  EXPECT_EQ(body.right - body.left, 2 * 1440);
  EXPECT_EQ(body.bottom - body.top, 3 * 1440);
  const int byPage = e->CountPages();
  EXPECT_GT(byPage, 2 * byMargins);
  e->PrintRichText("narrow");
  EXPECT_EQ(e->PageCount, byPage);
  EXPECT_EQ(printtest::ReadPdfPages(dir / "narrow.pdf").count, byPage);
}

}  // namespace

// ---------------------------------------------------------------------------
// The built-in popup menu, links, storage in a form, painting as a copy.

namespace {

std::vector<String> VisibleCaptions(TwwCustomRichEdit* e) {
  std::vector<String> out;
  TMenuItem* items = e->BuiltInPopup()->Items();
  for (int i = 0; i < items->Count(); ++i)
    if (items->Items(i)->Visible()) out.push_back(items->Items(i)->Caption());
  return out;
}

// A right click on the edit with the keys the open menu is to receive.
void RightClickMenu(TwwCustomRichEdit* e, std::initializer_list<BYTE> keys) {
  SimulateClick(e->Handle(), 40, 10, 1);
  for (BYTE k : keys) SimulateKey(k);
  Application->ProcessMessages();
}

}  // namespace

TEST(RichEditTest, PopupMenuFollowsTheControlState) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  e->SetText("Hello world");
  ASSERT_EQ(e->PopupMenu(), e->BuiltInPopup());
  struct Case {
    bool readOnly;
    std::vector<String> captions;
    bool cutEnabled;
  };
  const Case cases[] = {
      {false,
       {"&Edit", "-", "Cu&t", "&Copy", "&Paste", "-", "&Font", "&Bullet Style", "P&aragraph", "&Tabs", "-", "Fin&d",
        "&Replace"},
       true},
      // Read-only: viewing, copying and finding only; no spelling item ever.
      {true, {"&View", "-", "Cu&t", "&Copy", "&Paste", "-", "Fin&d"}, false},
  };
  for (const Case& c : cases) {
    e->SetReadOnly(c.readOnly);
    e->SetSelStart(0);
    e->SetSelLength(5);
    RightClickMenu(e, {VK_ESCAPE});
    EXPECT_EQ(VisibleCaptions(e), c.captions) << c.readOnly;
    EXPECT_EQ(e->PopupItem(2)->Enabled(), c.cutEnabled);
    EXPECT_TRUE(e->PopupItem(3)->Enabled()) << "a selection can be copied";
  }

  // The style items act on the selection and show its state.
  e->SetReadOnly(false);
  e->PopupOptions << rpoPopupBold;
  e->SetSelStart(0);
  e->SetSelLength(5);
  RightClickMenu(e, {'O'});
  EXPECT_TRUE(e->SelAttributes()->Style().Contains(fsBold));
  RightClickMenu(e, {VK_ESCAPE});
  EXPECT_TRUE(e->PopupItem(6)->Checked());
  RightClickMenu(e, {'O'});
  EXPECT_FALSE(e->SelAttributes()->Style().Contains(fsBold));
  // Bullets through the menu, read back from the paragraph.
  RightClickMenu(e, {'B'});
  PARAFORMAT2 pf;
  e->GetParaFormat(pf);
  EXPECT_NE(pf.wNumbering, 0);
  EXPECT_EQ(pf.dxOffset, 720);
}

TEST(RichEditTest, AutoSelectSelectsEverythingOnEntry) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  auto* other = new TEdit(h.Form.get());
  other->SetParent(h.Form.get());
  other->SetBounds(8, 260, 100, 20);
  e->SetText("少辣多葱");
  for (bool autoSelect : {false, true}) {
    e->AutoSelect = autoSelect;
    other->SetFocus();
    e->SetSelStart(1);
    e->SetSelLength(0);
    e->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(e->SelText(), autoSelect ? "少辣多葱" : "") << autoSelect;
  }
}

// No word processor to hand the text to: the user is told (the box is
// answered with Enter) and nothing is printed.
TEST(RichEditTest, PrintingWithTheWordProcessorSaysItIsNotFound) {
  EditHost h;
  h.Edit->SetText("菜单");
  SimulateKey(VK_RETURN);
  EXPECT_FALSE(h.Edit->PrintWithWord(""));
  SimulateKey(VK_RETURN);
  EXPECT_FALSE(h.Edit->PrintWithWord(String(QUILLA_TEST_TMP) + "/menu.doc"));
  EXPECT_EQ(h.Edit->PageCount, 0);
}

TEST(RichEditTest, AFontConfirmedWithItsColourUnchangedKeepsTheSelectionsColours) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  e->LoadRichText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                  "\\f0\\fs20 \\cf1 red \\cf2 blue\\par}");
  e->SelectAll();
  TIdleScript script;
  script.Add([] { SimulateKey(VK_RETURN); });
  script.Add([] {});
  script.Add([] {});
  script.Attach();
  e->FontDialog();
  script.Detach();
  auto colourAt = [&](int at) {
    e->SetSelStart(at);
    e->SetSelLength(1);
    return ColorToRGB(e->SelAttributes()->Color());
  };
  EXPECT_EQ(colourAt(0), ColorToRGB(clRed));
  EXPECT_EQ(colourAt(5), ColorToRGB(clBlue));
}

TEST(RichEditTest, AClickOnAnAddressOpensItThroughTheEvent) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  struct Opener : TObject {
    std::vector<String> urls;
    void Open(TwwCustomRichEdit*, const String& url, bool& useDefault) {
      urls.push_back(url);
      useDefault = false;
    }
  } opener;
  e->OnURLOpen = TwwRichURLOpenEvent(&opener, &Opener::Open);
  e->SetText("菜单见 http://example.com/menu 谢谢");
  auto clickAt = [&](int index) {
    POINT p{};
    SendMessage(e->Handle(), EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), index);
    SimulateClick(e->Handle(), p.x + 3, p.y + 5);
    Application->ProcessMessages();
  };
  clickAt(8);
  EXPECT_TRUE(opener.urls.empty()) << "no links without detection";
  e->SetAutoURLDetect(true);
  Application->ProcessMessages();
  EXPECT_EQ(e->GetText(), "菜单见 http://example.com/menu 谢谢") << "recreating the window keeps the text";
  clickAt(8);
  EXPECT_EQ(opener.urls, std::vector<String>{"http://example.com/menu"});
  clickAt(1);
  EXPECT_EQ(opener.urls.size(), 1u) << "plain text is no link";
}

TEST(RichEditTest, FormStorageKeepsTheContentAndTheVersion) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  e->SetName("Note");
  e->LoadRichText("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Plain {\\b bold}\\par}");
  e->Title = "备注";
  e->MSVersion = 4;
  e->WantNavigationKeys = true;
  e->EditorCaption = "编辑备注";
  e->EditorPosition()->Left = 30;
  e->EditorPosition()->Width = 700;
  e->HighlightColor = clAqua;
  e->GutterWidth = 8;
  e->EditWidth = rewPrinterSize;
  e->SetPrintPageSize(9);
  const String text = WriteComponentText(e);
  EXPECT_NE(text.find("RichEditVersion = 2"), String::npos) << text;
  EXPECT_NE(text.find("Data = {"), String::npos) << text;
  e->SetName("");

  auto* copy = new TwwDBRichEdit(h.Form.get());
  copy->SetParent(h.Form.get());
  ReadComponentText(text, copy);
  EXPECT_EQ(copy->GetText(), "Plain bold");
  EXPECT_EQ(copy->Title, "备注");
  EXPECT_EQ(copy->MSVersion, 4);
  EXPECT_TRUE(copy->WantNavigationKeys);
  EXPECT_EQ(copy->EditorCaption, "编辑备注");
  EXPECT_EQ(copy->EditorPosition()->Left, 30);
  EXPECT_EQ(copy->EditorPosition()->Width, 700);
  EXPECT_EQ(copy->EditorPosition()->Top, 0);
  EXPECT_EQ(copy->HighlightColor, clAqua);
  EXPECT_EQ(copy->GutterWidth, 8);
  EXPECT_EQ(copy->EditWidth, rewPrinterSize);
  EXPECT_EQ(copy->PrintPageSize(), 9);
  copy->SetSelStart(6);
  copy->SetSelLength(4);
  EXPECT_TRUE(copy->SelAttributes()->Style().Contains(fsBold));
  EXPECT_EQ(copy->RichEditVersion, 2);

  // A form without the entry holds a first-version control; stored data
  // whose length claims more than is there shows what is there.
  auto* old = new TwwDBRichEdit(h.Form.get());
  old->SetParent(h.Form.get());
  ReadComponentText("object Old: TwwDBRichEdit\n  Data = {\n    FFFFFF7F7B5C727466312068697D\n  }\nend\n", old);
  EXPECT_EQ(old->RichEditVersion, 1);
  EXPECT_EQ(old->GetText(), "hi");
}

// A form may set the platform rich edit's own properties and events on the
// control, and may give its content as lines of rich text; the lines are not
// written back (the content is kept as Data).
TEST(RichEditTest, AFormSetsThePlatformPropertiesAndReadsLinesAsRichText) {
  EditHost h;
  auto* e = new TwwDBRichEdit(h.Form.get());
  e->SetParent(h.Form.get());
  ReadComponentText(
      "object Note: TwwDBRichEdit\n"
      "  ScrollBars = ssVertical\n"
      "  WordWrap = False\n"
      "  HideSelection = False\n"
      "  MaxLength = 100\n"
      "  WantTabs = True\n"
      "  Lines.Strings = (\n"
      "    '{\\rtf1\\ansi Plain {\\b bold}'\n"
      "    '\\par}')\n"
      "end\n",
      e);
  EXPECT_EQ(e->ScrollBars(), ssVertical);
  EXPECT_FALSE(e->WordWrap());
  EXPECT_FALSE(e->HideSelection());
  EXPECT_EQ(e->MaxLength(), 100);
  EXPECT_TRUE(e->WantTabs());
  EXPECT_EQ(e->GetText(), "Plain bold");
  e->SetSelStart(6);
  e->SetSelLength(4);
  EXPECT_TRUE(e->SelAttributes()->Style().Contains(fsBold));
  for (const char* event : {"OnChange", "OnSelectionChange", "OnProtectChange", "OnSaveClipboard"})
    EXPECT_TRUE(IsPublishedProp(e, event)) << event;
  const String written = WriteComponentText(e);
  EXPECT_EQ(written.find("Lines.Strings"), String::npos) << written;
  EXPECT_NE(written.find("ScrollBars = ssVertical"), String::npos) << written;
}

TEST_F(RichEditDbTest, PaintingAsACopyDrawsEachRecordsOwnField) {
  TDataSource* ds = NoteSource("second note");
  TListedQuery* q = Notes;
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  e->SetAutoDisplay(false);
  e->SetDataSource(ds);
  e->SetDataField("Body");
  Application->ProcessMessages();
  ASSERT_EQ(e->GetText(), "(Body)");
  // A bound control keeps no content of its own in a form.
  EXPECT_EQ(WriteComponentText(e).find("Data = {"), String::npos);

  auto inked = [&] {
    std::unique_ptr<TBitmap> bmp(new TBitmap());
    bmp->SetSize(e->Width(), e->Height());
    bmp->Canvas()->Brush()->SetColor(clWhite);
    bmp->Canvas()->FillRect(Rect(0, 0, e->Width(), e->Height()));
    e->PaintTo(bmp->Canvas(), 0, 0);
    int dark = 0;
    for (int y = 0; y < e->Height(); y += 2)
      for (int x = 0; x < e->Width(); x += 2)
        if ((ColorToRGB(bmp->Canvas()->Pixels(x, y)) & 0xFF) < 0x80) ++dark;
    return dark;
  };
  EXPECT_GT(inked(), 0);
  ASSERT_NE(e->PaintEditor(), nullptr);
  EXPECT_EQ(e->PaintEditor()->GetText(), "Hello world");
  q->Next();
  Application->ProcessMessages();
  EXPECT_GT(inked(), 0);
  EXPECT_EQ(e->PaintEditor()->GetText(), "second note");
  EXPECT_EQ(e->GetText(), "(Body)") << "the control itself is unchanged";
  // A picture: the control above, its copy for the first record below.
  q->First();
  h.Form->SetHeight(540);
  Application->ProcessMessages();
  HDC dc = GetDC(h.Form->Handle());
  e->PaintTo(dc, 8, 256);
  ReleaseDC(h.Form->Handle(), dc);
  SaveWindowPng(h.Form->Handle(), String(QUILLA_TEST_TMP) + "/rich_paint_copy.png");
}

// A controller's frame reaches the rich edit: without the focus it shows the
// frame's non-focus colour, a click gives it its own colour back, and its text
// starts inside the frame's margins past the gutter. Removing the controller
// leaves no dangling reference.
TEST(RichEditTest, AControllersFrameGivesTheFocusAndNonFocusLooks) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  e->SetText("加辣");
  auto* other = new TEdit(h.Form.get());
  other->SetParent(h.Form.get());
  other->SetBounds(8, 260, 100, 20);
  auto* controller = new TwwController(h.Form.get());
  controller->Frame()->SetEnabled(true);
  controller->Frame()->NonFocusColor = clYellow;
  e->SetController(controller);
  EXPECT_TRUE(e->Frame()->Enabled());
  other->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(e->Color(), clYellow);
  ASSERT_TRUE(SaveWindowPng(h.Form->Handle(), String(QUILLA_TEST_TMP) + "/rich_frame_unfocused.png"));
  HDC dc = GetDC(e->Handle());
  EXPECT_EQ(GetPixel(dc, e->ClientWidth() / 2, e->ClientHeight() / 2), ColorToRGB(clYellow));
  ReleaseDC(e->Handle(), dc);

  const TPoint at = e->ClientToScreen(TPoint{e->ClientWidth() / 2, e->ClientHeight() / 2});
  SimulateClick(at.x, at.y);
  Application->ProcessMessages();
  ASSERT_TRUE(e->HasFocus());
  EXPECT_EQ(e->Color(), clWindow);
  ASSERT_TRUE(SaveWindowPng(h.Form->Handle(), String(QUILLA_TEST_TMP) + "/rich_frame_focused.png"));
  RECT r{};
  SendMessage(e->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  TRect margins{0, 0, 0, 0};
  e->Frame()->GetTextMargins(margins);
  EXPECT_EQ(r.left, margins.left + e->GutterWidth - 2);
  EXPECT_EQ(r.top, margins.top);

  other->SetFocus();
  Application->ProcessMessages();
  EXPECT_EQ(e->Color(), clYellow);
  delete controller;
  EXPECT_EQ(e->Controller(), nullptr);
}

// Removing the highlight clears the background of highlighted characters in
// the selection only, keeps the text (a typed "\highlight" is text, not a
// mark) and keeps the selection; the highlight button's "off" does the same.
TEST(RichEditTest, RemoveHighlightClearsMarksButNotText) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  const String text = "甲乙\\highlight2 丙丁";
  e->SetText(text);
  auto backAt = [&](int pos, bool& automatic) {
    e->SetSelStart(pos);
    e->SetSelLength(1);
    CHARFORMAT2 cf;
    cf.dwMask = CFM_BACKCOLOR;
    SendMessage(e->Handle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    automatic = (cf.dwEffects & CFE_AUTOBACKCOLOR) != 0;
    return static_cast<COLORREF>(cf.crBackColor);
  };
  const int last = 14;  // the final character
  for (int pos : {1, last}) {
    e->SetSelStart(pos);
    e->SetSelLength(1);
    e->SetSelBackColor(clYellow);
  }
  bool automatic = true;
  EXPECT_EQ(backAt(1, automatic), ColorToRGB(clYellow));
  EXPECT_FALSE(automatic);

  e->SetSelStart(0);
  e->SetSelLength(5);
  e->RemoveHighlight();
  EXPECT_EQ(e->SelStart(), 0);
  EXPECT_EQ(e->SelLength(), 5);
  EXPECT_EQ(e->GetText(), text);
  backAt(1, automatic);
  EXPECT_TRUE(automatic);
  // Outside the selection the mark stays.
  EXPECT_EQ(backAt(last, automatic), ColorToRGB(clYellow));
  EXPECT_FALSE(automatic);

  e->SetSelStart(last);
  e->SetSelLength(1);
  e->SetSelBackColor(-1);
  EXPECT_EQ(backAt(last, automatic), ColorToRGB(e->Color()));
  EXPECT_EQ(e->GetText(), text);
}

// What the clipboard offers decides Paste: text can be pasted, also into a
// read-only control (the callers check that themselves); a metafile can,
// whatever follows it; a bitmap cannot, even beside text.
TEST(RichEditTest, CanPasteWalksTheClipboardFormats) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  struct Case {
    std::vector<UINT> formats;
    bool readOnly;
    bool expected;
  };
  const Case cases[] = {
      {{}, false, false},
      {{CF_TEXT}, false, true},
      {{CF_TEXT}, true, true},
      {{CF_TEXT, CF_BITMAP}, false, false},
      {{CF_ENHMETAFILE, CF_BITMAP}, false, true},
      {{CF_BITMAP, CF_METAFILEPICT}, false, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(OpenClipboard(h.Form->Handle()));
    EmptyClipboard();
    for (UINT format : c.formats) {
      HANDLE data = nullptr;
      if (format == CF_TEXT) {
        data = GlobalAlloc(GMEM_MOVEABLE, 8);
        std::memcpy(GlobalLock(data), "pasted", 7);
        GlobalUnlock(data);
      }
      SetClipboardData(format, data);  // other formats only promised
    }
    CloseClipboard();
    e->SetReadOnly(c.readOnly);
    EXPECT_EQ(e->CanPaste(), c.expected) << c.formats.size() << " formats, read-only " << c.readOnly;
    EXPECT_EQ(e->ReadOnly(), c.readOnly);
  }
  e->SetReadOnly(false);
  OpenClipboard(h.Form->Handle());
  EmptyClipboard();
  CloseClipboard();
}

// Searches sent to the window go forward unless the control's own search has
// set the first switch; a face applied to the selection brings its own
// character set unless the fifth switch asks for the control font's.
TEST(RichEditTest, SwitchesForSearchDirectionAndCharacterSet) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  ASSERT_EQ(e->Switches.size(), 7u);
  e->SetText("甲乙甲乙");
  for (bool own : {false, true}) {
    e->Switches[0] = own;
    FINDTEXT ft;
    ft.chrg = {1, -1};
    ft.lpstrText = "甲";
    EXPECT_EQ(SendMessage(e->Handle(), EM_FINDTEXT, 0, reinterpret_cast<LPARAM>(&ft)), own ? 0 : 2) << own;
  }
  e->Switches[0] = false;

  // A face whose listed character set differs from the control font's.
  struct Pick {
    int Own;
    String Face;
    int Charset = 0;
  } pick{e->Font()->Charset(), {}};
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesEx(
      dc, nullptr,
      [](const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM data) {
        auto* p = reinterpret_cast<Pick*>(data);
        if (lf->lfCharSet == p->Own) return 1;
        p->Face = lf->lfFaceName;
        p->Charset = lf->lfCharSet;
        return 0;
      },
      reinterpret_cast<LPARAM>(&pick), 0);
  ReleaseDC(nullptr, dc);
  if (pick.Face.empty()) GTEST_SKIP() << "every face has the control font's character set";
  for (bool useOwn : {false, true}) {
    e->Switches[4] = useOwn;
    e->SelectAll();
    e->ApplySelectionFont(pick.Face, 12, clNone, {});
    CHARFORMAT2 cf;
    cf.dwMask = CFM_CHARSET;
    SendMessage(e->Handle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    EXPECT_EQ(cf.bCharSet, useOwn ? pick.Own : pick.Charset) << pick.Face << " " << useOwn;
  }
}

// A framed control whose text scrolls because the selection moved (Ctrl+End,
// then Ctrl+Home) keeps its frame and the clear strip between the frame and
// the text: no piece of the scrolled text is left in the strip.
TEST(RichEditTest, TheFrameAndItsStripStayDrawnWhenTheSelectionScrollsTheText) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  e->Frame()->SetEnabled(true);
  e->GutterWidth = 14;  // a strip wide enough to see
  e->SetBounds(8, 8, 300, 70);
  String text;
  for (int i = 1; i <= 40; ++i) text += "第" + IntToStr(i) + "行菜品备注文字\r\n";
  e->SetText(text);
  e->UpdateFormatRect();
  const TPoint at = e->ClientToScreen(TPoint{e->ClientWidth() / 2, 20});
  SimulateClick(at.x, at.y);
  Application->ProcessMessages();
  ASSERT_TRUE(e->HasFocus());
  RECT format{};
  SendMessage(e->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  ASSERT_GT(format.left, 4);
  auto firstVisible = [&] {
    POINT corner{format.left + 1, format.top + 1};
    return static_cast<int>(SendMessage(e->Handle(), EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&corner)));
  };
  // The frame's left edge and the strip, read from the screen.
  auto look = [&](COLORREF& edge, int& inkInStrip) {
    HDC dc = GetDC(e->Handle());
    const COLORREF back = ColorToRGB(e->Color());
    edge = GetPixel(dc, 0, e->ClientHeight() / 2);
    inkInStrip = 0;
    for (int y = 3; y < e->ClientHeight() - 3; ++y)
      for (int x = 2; x < format.left; ++x)
        if (GetPixel(dc, x, y) != back) ++inkInStrip;
    ReleaseDC(e->Handle(), dc);
  };
  COLORREF edgeBefore = 0;
  int ink = -1;
  look(edgeBefore, ink);
  EXPECT_NE(edgeBefore, ColorToRGB(e->Color())) << "the frame is drawn";
  EXPECT_EQ(ink, 0);

  for (UINT step : {0u, 1u}) {
    const int before = firstVisible();
    SimulateKey(step == 0 ? VK_END : VK_HOME, SIM_CONTROL);
    Application->ProcessMessages();
    EXPECT_NE(firstVisible(), before) << "the text scrolled, step " << step;
    COLORREF edge = 0;
    look(edge, ink);
    EXPECT_EQ(edge, edgeBefore) << "step " << step;
    EXPECT_EQ(ink, 0) << "step " << step;
  }
  SaveWindowPng(h.Form->Handle(), String(QUILLA_TEST_TMP) + "/rich_frame_scrolled.png");
}

// A rich edit placed in a data grid's cell draws a highlight frame with a
// dotted focus rectangle over it round its client area while the grid itself
// has the focus; once the grid loses the focus the edge is plain again.
TEST(RichEditTest, InsideAFocusedDataGridTheEditShowsTheGridsFocusFrame) {
  EditHost h;
  h.Edit->SetVisible(false);
  auto* grid = new TwwDBGrid(h.Form.get());
  grid->SetParent(h.Form.get());
  grid->SetBounds(8, 8, 390, 200);
  auto* other = new TEdit(h.Form.get());
  other->SetParent(h.Form.get());
  other->SetBounds(8, 220, 100, 20);
  auto* cell = new TwwDBRichEdit(h.Form.get());
  cell->SetParent(grid);
  cell->SetBorderStyle(bsNone);
  cell->SetBounds(40, 40, 200, 40);
  cell->SetText("加辣 少盐");
  Application->ProcessMessages();
  const COLORREF highlight = ColorToRGB(clHighlight), dotted = highlight ^ 0xFFFFFF;
  // The pixels of the left and top edges in the highlight colour and in its
  // inverse (the focus rectangle's dots).
  auto edges = [&](int& plain, int& dots) {
    cell->Repaint();
    HDC dc = GetDC(cell->Handle());
    plain = dots = 0;
    auto count = [&](int x, int y) {
      const COLORREF c = GetPixel(dc, x, y);
      plain += c == highlight;
      dots += c == dotted;
    };
    for (int y = 0; y < cell->ClientHeight(); ++y) count(0, y);
    for (int x = 1; x < cell->ClientWidth(); ++x) count(x, 0);
    ReleaseDC(cell->Handle(), dc);
  };
  grid->SetFocus();
  Application->ProcessMessages();
  ASSERT_TRUE(grid->Focused());
  int plain = 0, dots = 0;
  edges(plain, dots);
  const int edgeLength = cell->ClientHeight() + cell->ClientWidth() - 1;
  EXPECT_GT(plain, edgeLength / 3);
  EXPECT_GT(dots, edgeLength / 3);
  EXPECT_EQ(plain + dots, edgeLength) << "the whole edge is the grid's frame";
  SaveWindowPng(h.Form->Handle(), String(QUILLA_TEST_TMP) + "/rich_in_focused_grid.png");

  other->SetFocus();
  Application->ProcessMessages();
  edges(plain, dots);
  EXPECT_EQ(plain + dots, 0);
}

namespace {
// A panel that counts the layout requests made for one control.
class CountingPanel : public TPanel {
 public:
  using TPanel::TPanel;
  TControl* Watched = nullptr;
  int Requests = 0;
  void AlignControls(TControl* AControl, TRect& Rect) override {
    if (AControl && AControl == Watched) ++Requests;
    TPanel::AlignControls(AControl, Rect);
  }
};
}  // namespace

// Shown inside an aligned parent that has no height yet, the control asks
// its parent for one more layout, unless the third switch says not to; in a
// parent with a size nothing more is asked.
TEST(RichEditTest, ShowingInAnAlignedParentOfNoSizeRealignsUnlessSwitchedOff) {
  EditHost h;
  struct Case {
    int PanelHeight;
    bool Switch2;
    int ExtraRequests;
  };
  const Case cases[] = {{0, false, 1}, {0, true, 0}, {50, false, 0}};
  for (const Case& c : cases) {
    auto* panel = new CountingPanel(h.Form.get());
    panel->SetParent(h.Form.get());
    panel->SetAlign(alTop);
    panel->SetHeight(c.PanelHeight);
    auto* e = new TwwDBRichEdit(h.Form.get());
    e->SetVisible(false);
    e->SetParent(panel);
    e->SetAlign(alClient);
    e->Switches[2] = c.Switch2;
    Application->ProcessMessages();
    panel->Watched = e;
    e->SetVisible(true);
    Application->ProcessMessages();
    ASSERT_TRUE(e->Showing());
    // Showing a control always lays it out once; the rule asks once more.
    EXPECT_EQ(panel->Requests, 1 + c.ExtraRequests) << c.PanelHeight << " " << c.Switch2;
    delete panel;
  }
}

// A field that is not a blob shows its display text while the control has
// no focus and its edit text while it has; a character the field cannot hold
// is refused; what is typed reaches the field when the focus leaves, which
// shows the display text again.
TEST_F(RichEditDbTest, AFieldThatIsNotABlobShowsItsEditTextOnlyWithTheFocus) {
  Run("CREATE TABLE Dish (Id LONG, Price CURRENCY)");
  Run("INSERT INTO Dish VALUES (1, 12.5)");
  TListedQuery* q = Open("SELECT * FROM Dish");
  auto* price = static_cast<TNumericField*>(q->FieldByName("Price"));
  price->SetDisplayFormat("0.00元");
  price->EditFormat = "0.0#";
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  auto* other = new TEdit(h.Form.get());
  other->SetParent(h.Form.get());
  other->SetBounds(8, 256, 100, 20);
  other->SetFocus();
  Bind(e, q, "Price");
  EXPECT_EQ(e->GetText(), "12.50元");

  const TPoint at = e->ClientToScreen(TPoint{40, 20});
  SimulateClick(at.x, at.y);
  Application->ProcessMessages();
  ASSERT_TRUE(e->HasFocus());
  EXPECT_EQ(e->GetText(), "12.5");

  SimulateKey(VK_END, SIM_CONTROL);
  SimulateKey(VK_BACK);
  SimulateKey('X');  // no letter in a price
  SimulateText("8");
  Application->ProcessMessages();
  other->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(e->HasFocus());
  EXPECT_EQ(q->FieldByName("Price")->AsString(), "12.8");
  EXPECT_EQ(e->GetText(), "12.80元");
}

// Laid out to the printer's page, the text is as wide as the page between
// the print margins, whatever the control's width: a wider control keeps the
// same formatting rectangle, an inch more of margins takes an inch off it. Laid
// out to the window, the rectangle follows the control.
TEST(RichEditTest, TextLaidOutToThePrintersPageIgnoresTheControlsWidth) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  ASSERT_GT(Printer()->Printers()->Count(), 0);
  auto formatRect = [&] {
    RECT r{};
    SendMessage(e->Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
  };
  e->SetWidth(300);
  const RECT window = formatRect();
  EXPECT_LT(window.right, 300);

  e->EditWidth = rewPrinterSize;
  ASSERT_TRUE(e->UsesPrinterWidth());
  e->UpdateFormatRect();
  const RECT page = formatRect();
  EXPECT_EQ(page.left, e->GutterWidth + 10);
  EXPECT_EQ(page.top, 0);
  // A4 or letter, less two inches of margins, at 96 pixels an inch.
  EXPECT_GT(page.right - page.left, 6 * 96 - 20);
  EXPECT_LT(page.right - page.left, 7 * 96);
  e->SetWidth(500);
  Application->ProcessMessages();
  EXPECT_EQ(formatRect().right, page.right) << "resizing keeps the page's width";
  e->PrintMargins()->Left = 1.5;
  e->PrintMargins()->Right = 1.5;
  e->UpdateFormatRect();
  EXPECT_NEAR(formatRect().right, page.right - e->ScreenPixelsPerInch, 1);
  e->SetMeasurementUnits(muCentimeters);  // the margins count in their unit
  e->UpdateFormatRect();
  EXPECT_NEAR(formatRect().right, page.right + 2 * e->ScreenPixelsPerInch - 3 * e->ScreenPixelsPerInch / 2.537, 1);
}

// Moving from a bulleted, centred, red note to an empty one leaves none of
// those formats behind: the empty note starts a plain paragraph in the
// control's own colour.
TEST_F(RichEditDbTest, AnEmptyFieldStartsAPlainParagraph) {
  std::string formatted;
  {
    EditHost scratch;
    TwwDBRichEdit* s = scratch.Edit;
    s->SetText("红烧肉");
    s->SelectAll();
    s->SetBullets(true);
    s->Paragraph()->SetAlignment(taCenter);
    s->SelAttributes()->SetColor(clRed);
    formatted = s->RichText();
  }
  String quoted;
  for (char c : formatted) quoted += c == '\'' ? String("''") : String(1, c);
  Run("CREATE TABLE Note (Id LONG, Body MEMO)");
  Run("INSERT INTO Note VALUES (1, '" + quoted + "')");
  Run("INSERT INTO Note VALUES (2, '')");
  TListedQuery* q = Open("SELECT * FROM Note ORDER BY Id");
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  Bind(e, q, "Body");
  PARAFORMAT2 pf;
  e->GetParaFormat(pf);
  ASSERT_EQ(pf.wNumbering, PFN_BULLET);
  ASSERT_EQ(pf.wAlignment, PFA_CENTER);

  q->Next();
  Application->ProcessMessages();
  EXPECT_EQ(e->GetText(), "");
  e->GetParaFormat(pf);
  EXPECT_EQ(pf.wNumbering, 0);
  EXPECT_EQ(pf.wAlignment, PFA_LEFT);
  EXPECT_EQ(e->DefAttributes()->Color(), e->Font()->Color());
  EXPECT_NE(ColorToRGB(e->SelAttributes()->Color()), ColorToRGB(clRed));
}

// A transparent control takes the focus when it is scrolled (and then drops
// its see-through style); an opaque one is scrolled without taking it.
TEST(RichEditTest, ScrollingATransparentControlGivesItTheFocus) {
  for (bool transparent : {true, false}) {
    EditHost h;
    TwwDBRichEdit* e = h.Edit;
    auto* other = new TEdit(h.Form.get());
    other->SetParent(h.Form.get());
    other->SetBounds(8, 256, 100, 20);
    e->Frame()->SetEnabled(true);
    e->Frame()->SetTransparent(transparent);
    e->SetScrollBars(ssVertical);
    e->SetHeight(60);
    String text;
    for (int i = 0; i < 30; ++i) text += "第" + IntToStr(i) + "行\r\n";
    e->SetText(text);
    other->SetFocus();
    Application->ProcessMessages();
    ASSERT_EQ(e->IsTransparent(), transparent);
    EXPECT_EQ((GetWindowLong(e->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0, transparent);
    SendMessage(e->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
    Application->ProcessMessages();
    EXPECT_EQ(e->Focused(), transparent);
    EXPECT_EQ(GetWindowLong(e->Handle(), GWL_EXSTYLE) & WS_EX_TRANSPARENT, 0) << transparent;
  }
}

// A transparent control takes the clip-children style from its parent, not
// from itself, so the parent paints beneath it: once left, nothing of the
// focused control's selection stays behind its text. An opaque one leaves
// its parent's style alone.
TEST(RichEditTest, ATransparentControlShowsItsParentBeneath) {
  for (bool transparent : {true, false}) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(60, 60, 420, 300);
    form->SetColor(clWhite);
    auto* e = new TwwDBRichEdit(form.get());
    e->SetParent(form.get());
    e->SetBounds(8, 8, 390, 200);
    e->Frame()->SetEnabled(true);
    e->Frame()->SetTransparent(transparent);
    auto* other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(8, 240, 100, 20);
    form->HandleNeeded();
    ASSERT_TRUE(GetWindowLong(form->Handle(), GWL_STYLE) & WS_CLIPCHILDREN);
    form->Show();
    Application->ProcessMessages();
    ASSERT_EQ(e->IsTransparent(), transparent);
    EXPECT_EQ((GetWindowLong(form->Handle(), GWL_STYLE) & WS_CLIPCHILDREN) == 0, transparent);
    e->SetText("第一段文字 第二段文字");
    e->SetFocus();
    e->SelectAll();
    Application->ProcessMessages();
    other->SetFocus();
    form->Invalidate();
    Application->ProcessMessages();
    if (!transparent) continue;
    int highlight = 0;
    for (int y = 2; y < e->ClientHeight() - 2; ++y)
      for (int x = 2; x < e->ClientWidth() - 2; ++x) {
        const TPoint at = e->ClientToScreen(TPoint{x, y});
        highlight += GetScreenPixel(at.x, at.y) == ColorToRGB(clHighlight);
      }
    EXPECT_EQ(highlight, 0);
  }
}

// Reading from a stream in blocks: a limit of 2 reads one block of half the
// room the window asks for and stops; a limit of 3 reads a second block cut
// before its first group after the paragraph start; bare LF and CR line ends
// become line breaks, also at the end of a block, and a CR LF split between
// two blocks is one break.
TEST(RichEditTest, StreamingInBlocks) {
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  auto streamIn = [&](const std::string& bytes, bool plain, int limit) {
    TStringStream stream(bytes);
    e->SetPlainText(plain);
    e->StreamInText(&stream, false, limit);
    e->SetPlainText(false);
    return e->GetText();
  };
  const std::string long10k(10000, 'x');
  EXPECT_EQ(streamIn(long10k, true, 2).size(), 2047u);
  EXPECT_EQ(streamIn(long10k, true, 0).size(), 10000u);

  std::string rtf = "{\\rtf1\\ansi ";
  rtf += std::string(2047 - rtf.size(), 'a');
  rtf += " \\par\\pard second {\\b bold} more}";
  const String two = streamIn(rtf, false, 3);
  EXPECT_NE(two.find("second"), String::npos);
  EXPECT_EQ(two.find("bold"), String::npos);
  EXPECT_EQ(two.find("more"), String::npos);
  EXPECT_NE(streamIn(rtf, false, 0).find("bold more"), String::npos);

  EXPECT_EQ(streamIn("甲\n乙\r丙", true, 0), "甲\r\n乙\r\n丙");
  // A CR ending the first block, with or without its LF in the next.
  const std::string first(2046, 'y');
  EXPECT_EQ(streamIn(first + "\r\nz", true, 0), first + "\r\nz");
  EXPECT_EQ(streamIn(first + "\rz", true, 0), first + "\r\nz");
}

// The grid's way of showing a long note: the start of the blob only, read as
// text and then as rich text, and the content not counted as loaded. A bound
// control offers its link to containers that show it for other records.
TEST_F(RichEditDbTest, AFieldStreamShowsTheStartOfALongNote) {
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
  for (int i = 1; i <= 400; ++i) rtf += "Line " + std::to_string(i) + "\\par ";
  rtf += "}";
  Run("CREATE TABLE Note (Id LONG, Body MEMO)");
  Run("INSERT INTO Note VALUES (1, '" + rtf + "')");
  TListedQuery* q = Open("SELECT * FROM Note");
  EditHost h;
  TwwDBRichEdit* e = h.Edit;
  EXPECT_EQ(GetControlDataLink(e), nullptr) << "no field, no link to offer";
  Bind(e, q, "Body");
  ASSERT_NE(GetControlDataLink(e), nullptr);
  EXPECT_EQ(GetControlDataLink(e)->Field(), q->FieldByName("Body"));
  EXPECT_TRUE(e->ControlStyle().Contains(csReplicatable));
  e->LoadFromFieldStream(q->FieldByName("Body"), 2);
  EXPECT_FALSE(e->ContentLoaded());
  const String start = e->GetText();
  EXPECT_EQ(start.rfind("Line 1\r\nLine 2\r\n", 0), 0u) << start.substr(0, 40);
  EXPECT_EQ(start.find("Line 400"), String::npos);
  EXPECT_EQ(start.find("\\par"), String::npos) << "read as rich text";
  e->LoadFromFieldStream(q->FieldByName("Body"), 0);
  EXPECT_NE(e->GetText().find("Line 400"), String::npos);
}

// A bound control set read-only stays so when it shows other records; a
// field that cannot be changed makes the control read-only too, and in both
// cases typing neither changes the text nor starts editing the record.
TEST_F(RichEditDbTest, ReadOnlyHoldsForTheControlAndForTheField) {
  TDataSource* ds = NoteSource("second note");
  for (bool fieldReadOnly : {false, true}) {
    EditHost h;
    TwwDBRichEdit* e = h.Edit;
    e->SetDataSource(ds);
    e->SetDataField("Body");
    Notes->First();
    Notes->FieldByName("Body")->ReadOnly = fieldReadOnly;
    if (!fieldReadOnly) e->SetReadOnly(true);
    Notes->Next();
    Application->ProcessMessages();
    ASSERT_EQ(e->GetText(), "second note");
    EXPECT_TRUE(e->ReadOnly()) << fieldReadOnly;
    e->SetFocus();
    e->SetSelStart(0);
    SimulateText("新");
    SimulateKey(VK_DELETE);
    Application->ProcessMessages();
    EXPECT_EQ(e->GetText(), "second note") << fieldReadOnly;
    EXPECT_EQ(Notes->State(), dsBrowse) << fieldReadOnly;
    Notes->FieldByName("Body")->ReadOnly = false;
  }
  // Bound in the order a form gives (field name first), a field that can
  // change takes typing.
  {
    EditHost h;
    h.Edit->SetDataField("Body");
    h.Edit->SetDataSource(ds);
    Application->ProcessMessages();
    EXPECT_FALSE(h.Edit->ReadOnly());
    h.Edit->SetFocus();
    h.Edit->SetSelStart(0);
    SimulateText("新");
    Application->ProcessMessages();
    EXPECT_EQ(h.Edit->GetText().rfind("新", 0), 0u) << h.Edit->GetText();
    EXPECT_EQ(Notes->State(), dsEdit);
    Notes->Cancel();
  }
  // Unbound again, the control keeps the read-only state it was given.
  EditHost h;
  h.Edit->SetDataSource(ds);
  h.Edit->SetDataField("Body");
  h.Edit->SetReadOnly(true);
  h.Edit->SetDataField("");
  EXPECT_TRUE(h.Edit->ReadOnly());
  h.Edit->SetReadOnly(false);
  EXPECT_FALSE(h.Edit->ReadOnly());
}

// In a data grid's cell a format change that starts editing the record marks
// it changed at once, so that posting the record writes the new format
// (outside a grid, the format change itself does: see the test below).
TEST_F(RichEditDbTest, InAGridsCellStartingToEditMarksTheRecordChanged) {
  NoteSource();
  EditHost h;
  Bind(h.Edit, Notes, "Body");
  h.Edit->BeginFieldEdit();
  EXPECT_EQ(Notes->State(), dsEdit);
  EXPECT_FALSE(GetControlDataLink(h.Edit)->Modified());
  Notes->Cancel();
  auto* grid = new TwwDBGrid(h.Form.get());
  grid->SetParent(h.Form.get());
  grid->SetBounds(8, 8, 390, 200);
  h.Edit->SetVisible(false);
  auto* cell = new TwwDBRichEdit(h.Form.get());
  cell->SetParent(grid);
  cell->SetBounds(40, 40, 200, 40);
  Bind(cell, Notes, "Body");
  ASSERT_EQ(cell->GetText(), "Hello world");
  cell->BeginFieldEdit();
  EXPECT_EQ(Notes->State(), dsEdit);
  EXPECT_TRUE(GetControlDataLink(cell)->Modified());
  cell->SetSelStart(0);
  cell->SetSelLength(5);
  cell->SetSelectionItalic(true);
  Notes->Post();
  EXPECT_NE(Notes->FieldByName("Body")->AsString().find("\\i"), std::string::npos);
}

// A change of format alone on a browsing record (no character typed) puts
// the record into edit and is stored when the control is left and the record
// posted: bullets from the popup's command, bold, italic, alignment, a
// highlight and a font.
TEST_F(RichEditDbTest, AFormatChangeAloneIsStored) {
  NoteSource();
  struct Case {
    const char* Name;
    std::function<void(TwwDBRichEdit*)> Change;
    const char* Stored;
  };
  const std::vector<Case> cases = {
      {"bullets", [](TwwDBRichEdit* e) { e->SetBullets(true); }, "\\pnlvlblt"},
      {"bold", [](TwwDBRichEdit* e) { e->SetSelectionBold(true); }, "\\b Hello"},
      {"italic", [](TwwDBRichEdit* e) { e->SetSelectionItalic(true); }, "\\i"},
      {"alignment", [](TwwDBRichEdit* e) { e->SetParaFormat({paAlignment}, "", false, 0, 0, 0, 0, {}); }, "\\qc"},
      {"highlight", [](TwwDBRichEdit* e) { e->SetSelBackColor(clYellow); }, "\\highlight"},
      {"font",
       [](TwwDBRichEdit* e) {
         e->BeginFieldEdit();
         e->ApplySelectionFont("Courier New", 20, clNone, {});
       },
       "Courier New"},
  };
  const String original = Notes->FieldByName("Body")->AsString();
  for (const Case& c : cases) {
    EditHost h;
    auto* other = new TEdit(h.Form.get());
    other->SetParent(h.Form.get());
    other->SetBounds(8, 260, 100, 22);
    Bind(h.Edit, Notes, "Body");
    ASSERT_EQ(Notes->State(), dsBrowse) << c.Name;
    h.Edit->SetFocus();
    h.Edit->SetSelStart(0);
    h.Edit->SetSelLength(5);
    c.Change(h.Edit);
    EXPECT_EQ(Notes->State(), dsEdit) << c.Name;
    other->SetFocus();
    Application->ProcessMessages();
    if (Notes->State() == dsEdit) Notes->Post();
    const String stored = Notes->FieldByName("Body")->AsString();
    EXPECT_NE(stored, original) << c.Name;
    EXPECT_NE(stored.find(c.Stored), std::string::npos) << c.Name << ": " << stored;
    // The next case starts from the original note.
    Notes->Edit();
    Notes->FieldByName("Body")->SetAsString(original);
    Notes->Post();
  }
}

// The first character typed into a bound control is kept, whatever the
// field held (nothing, an empty text, a text), whether the character is
// Chinese, a Latin-1 letter or an emoji and whether it goes before the text
// or after it: starting the edit does not load the field over it (nor move
// the caret). The same for text put in from code.
TEST_F(RichEditDbTest, TheFirstCharacterTypedIsKept) {
  Run("CREATE TABLE Memo (Id LONG, Body MEMO, Name TEXT(20))");
  Run("INSERT INTO Memo VALUES (1, NULL, NULL)");
  Run("INSERT INTO Memo VALUES (2, '', '')");
  Run("INSERT INTO Memo VALUES (3, 'ab', 'ab')");
  TListedQuery* q = Open("SELECT * FROM Memo ORDER BY Id");
  for (const char* field : {"Body", "Name"}) {
    for (int id = 1; id <= 3; ++id) {
      const std::vector<std::pair<String, bool>> inputs = {{"少辣", false}, {"é", false}, {"😀", false}, {"少辣", true}};
      for (const auto& [typed, fromCode] : inputs) {
        for (const bool atEnd : {false, true}) {
          const String what = String(field) + " #" + IntToStr(id) + " " + typed + (fromCode ? " (code)" : "") +
                              (atEnd ? " at the end" : " at the start");
          q->Locate("Id", id, {});
          const String before = q->FieldByName(field)->AsString();
          const String after = atEnd ? before + typed : typed + before;
          {
            EditHost h;
            h.Edit->SetWordWrap(false);
            Bind(h.Edit, q, field);
            h.Edit->SetFocus();
            Application->ProcessMessages();
            h.Edit->SetSelStart(atEnd ? Length(before) : 0);
            h.Edit->SetSelLength(0);
            if (fromCode)
              h.Edit->SetSelText(typed);
            else
              SimulateText(typed);
            Application->ProcessMessages();
            EXPECT_EQ(h.Edit->GetText(), after) << what;
            ASSERT_EQ(q->State(), dsEdit) << what;
            q->Post();
          }
          // Read back as a new control shows the field.
          EditHost back;
          Bind(back.Edit, q, field);
          EXPECT_EQ(back.Edit->GetText(), after) << what;
          q->Edit();
          if (before.empty() && id == 1)
            q->FieldByName(field)->Clear();
          else
            q->FieldByName(field)->SetAsString(before);
          q->Post();
        }
      }
    }
  }
}

// A character beyond ASCII that the field does not take (a Chinese
// character in a number field) is refused as any other typed character is:
// the text stays and the record does not go into edit.
TEST_F(RichEditDbTest, ACharacterBeyondAsciiTheFieldRefusesIsNotTyped) {
  Run("CREATE TABLE Counted (Id LONG, Amount LONG)");
  Run("INSERT INTO Counted VALUES (1, 12)");
  TListedQuery* q = Open("SELECT * FROM Counted");
  EditHost h;
  h.Edit->SetWordWrap(false);
  Bind(h.Edit, q, "Amount");
  h.Edit->SetFocus();
  Application->ProcessMessages();
  h.Edit->SetSelStart(0);
  h.Edit->SetSelLength(0);
  for (const char* typed : {"少", "é", "😀"}) {
    SimulateText(typed);
    Application->ProcessMessages();
    EXPECT_EQ(h.Edit->GetText(), "12") << typed;
    EXPECT_EQ(q->State(), dsBrowse) << typed;
  }
}

// A field that cannot be changed takes no typing while another field has
// put the record into edit: the text stays and so does the stored value.
TEST_F(RichEditDbTest, AReadOnlyFieldRefusesTypingWhileTheRecordIsInEdit) {
  NoteSource("second");
  Notes->Last();
  TField* body = Notes->FieldByName("Body");
  body->ReadOnly = true;
  EditHost h;
  Bind(h.Edit, Notes, "Body");
  Notes->Edit();
  Notes->FieldByName("Id")->SetAsInteger(22);
  Application->ProcessMessages();
  EXPECT_TRUE(h.Edit->ReadOnly());
  h.Edit->SetFocus();
  h.Edit->SetSelStart(0);
  SimulateText("X");
  SimulateKey(VK_DELETE);
  SimulateText("少");
  Application->ProcessMessages();
  EXPECT_EQ(h.Edit->GetText(), "second");
  Notes->Post();
  body->ReadOnly = false;
  EXPECT_EQ(body->AsString(), "second");
  EXPECT_EQ(Notes->FieldByName("Id")->AsInteger(), 22);
}
