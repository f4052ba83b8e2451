// The paragraph and tab-stop dialogs of the rich edit: measures shown and
// read back in the rich edit's units, ordering and limits of tab stops,
// validation that keeps the dialog open, and what OK writes to the
// paragraph.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "../../pos/IdleScript.h"
#include "Wwintl.h"
#include "comctl/RichEditApi.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "print/Printers.h"
#include "print/WinSpool.h"
#include "win/Simulate.h"
#include "wwrchdlg.h"
#include "wwrich.h"
#include "wwrichtb.h"
#include "RichEditHost.h"
#include "wwriched.h"

namespace {


// Runs the page setup dialog for the host's rich edit; InDialog acts in it.
bool RunPageSetup(RichHost& h, std::function<void()> InDialog) {
  TIdleScript script;
  script.Attach();
  script.Add(std::move(InDialog));
  script.Add([] {});
  std::unique_ptr<TwwPageSetupDialog> d(new TwwPageSetupDialog(h.Form.get()));
  d->RichEdit = h.Edit;
  const bool ok = d->Execute();
  script.Detach();
  return ok;
}

std::vector<String> Items(TStrings* s) {
  std::vector<String> out;
  for (int i = 0; i < s->Count(); ++i) out.push_back(s->Strings(i));
  return out;
}

}  // namespace

TEST(RichTabDialogTest, OrdersStopsRefusesOutOfRangeAndAppliesOnOK) {
  RichHost h;
  std::unique_ptr<TwwRichTabDialog> d(new TwwRichTabDialog(Application));
  d->RichEdit = h.Edit;
  d->ApplyIntlTexts();
  d->FillTabs();
  EXPECT_EQ(d->ListBox1->Items()->Count(), 0);

  // Typed in any order, with or without the unit; a repeat adds nothing
  // and stays in the edit.
  for (const char* typed : {"2", "0.5''", "1"}) {
    d->Edit1->SetText(typed);
    d->SetButtonClick(nullptr);
    EXPECT_EQ(d->Edit1->Text(), "") << typed;
  }
  d->Edit1->SetText("1");
  d->SetButtonClick(nullptr);
  EXPECT_EQ(d->Edit1->Text(), "1");
  EXPECT_EQ(Items(d->ListBox1->Items()), (std::vector<String>{"0.5''", "1''", "2''"}));

  // Beyond 22 inches, negative or not a number: ignored and kept in the edit.
  for (const char* bad : {"23", "-1", "abc", "1,5x"}) {
    d->Edit1->SetText(bad);
    d->SetButtonClick(nullptr);
    EXPECT_EQ(d->Edit1->Text(), bad);
  }
  d->Edit1->SetText("22");
  d->SetButtonClick(nullptr);
  EXPECT_EQ(d->ListBox1->Items()->Count(), 4);

  // OK with an invalid pending entry keeps the dialog open.
  d->Edit1->SetText("99");
  d->SetModalResult(mrOk);
  d->OKButtonClick(nullptr);
  EXPECT_EQ(d->ModalResult(), mrNone);

  d->Edit1->SetText("");
  d->ApplyTabs();
  PARAFORMAT2 pf = h.Format();
  ASSERT_EQ(pf.cTabCount, 4);
  EXPECT_EQ(pf.rgxTabs[0], 720);
  EXPECT_EQ(pf.rgxTabs[1], 1440);
  EXPECT_EQ(pf.rgxTabs[2], 2880);
  EXPECT_EQ(pf.rgxTabs[3], 31680);

  // The stops come back as the list; Clear removes the selected ones only.
  d->FillTabs();
  EXPECT_EQ(Items(d->ListBox1->Items()), (std::vector<String>{"0.5''", "1''", "2''", "22''"}));
  d->ListBox1->SetSelected(1, true);
  d->ListBox1->SetSelected(3, true);
  d->Button2Click(nullptr);
  EXPECT_EQ(Items(d->ListBox1->Items()), (std::vector<String>{"0.5''", "2''"}));
  d->Button4Click(nullptr);
  EXPECT_EQ(d->ListBox1->Items()->Count(), 0);
}

TEST(RichTabDialogTest, CentimetresAndAtMost32StopsThroughTheModalDialog) {
  RichHost h;
  h.Edit->SetMeasurementUnits(muCentimeters);
  TIdleScript script;
  script.Attach();
  script.Add([] {
    auto* d = dynamic_cast<TwwRichTabDialog*>(Screen->ActiveForm());
    ASSERT_NE(d, nullptr);
    for (int i = 1; i <= 34; ++i) {
      d->Edit1->SetText(IntToStr(i) + " cm");
      d->SetButtonClick(nullptr);
    }
    EXPECT_EQ(d->ListBox1->Items()->Strings(0), "1 cm");
  });
  script.Add([] {
    // A pass later, once the list has painted.
    auto* d = dynamic_cast<TwwRichTabDialog*>(Screen->ActiveForm());
    ASSERT_NE(d, nullptr);
    SaveWindowPng(d->Handle(), String(QUILLA_TEST_TMP) + "/rich_tab_dialog.png");
    d->OKButton->Click();
  });
  script.Add([] {});  // lets the modal loop see its result
  EXPECT_TRUE(h.Edit->TabDialog());
  script.Detach();
  PARAFORMAT2 pf = h.Format();
  EXPECT_EQ(pf.cTabCount, MAX_TAB_STOPS) << "stops after the 32nd are dropped";
  EXPECT_EQ(pf.rgxTabs[0], static_cast<LONG>(1440 / 2.537));
}

TEST(RichParagraphDialogTest, ShowsIndentsAndWritesThemBackUnchanged) {
  RichHost h;
  // First line 0.5 inch further in than the 1-inch left indent.
  h.Edit->SetParaFormat(TwwParaAttributes{paStartIndent, paOffset, paRightIndent}, "", false, -720, 360, 2160, 0, {});
  std::unique_ptr<TwwRichParagraphDialog> d(new TwwRichParagraphDialog(Application));
  d->RichEdit = h.Edit;
  d->ApplyIntlTexts();
  d->FillFormat();
  EXPECT_EQ(d->LeftEdit->Text(), "1''");
  EXPECT_EQ(d->FirstLineEdit->Text(), "0.5''");
  EXPECT_EQ(d->RightEdit->Text(), "0.25''");
  EXPECT_EQ(d->AlignmentCombo->Items()->Count(), 3) << "no justify entry without its option";
  d->ApplyFormat();
  PARAFORMAT2 pf = h.Format();
  EXPECT_EQ(pf.dxStartIndent, 2160);
  EXPECT_EQ(pf.dxOffset, -720);
  EXPECT_EQ(pf.dxRightIndent, 360);

  // A negative first line is refused, also one that would stay on the page
  // (left indent 1 inch); it, or a bad spacing value, keeps the dialog open
  // on the first invalid edit.
  for (const char* hanging : {"-0.5", "-1.5''", "-0.25 cm"}) {
    d->FirstLineEdit->SetText(hanging);
    d->SetModalResult(mrOk);
    d->OKClick(nullptr);
    EXPECT_EQ(d->ModalResult(), mrNone) << hanging;
    EXPECT_EQ(d->FirstInvalidEdit(), d->FirstLineEdit) << hanging;
  }
  // The first line is checked before the right indent.
  d->RightEdit->SetText("23");
  EXPECT_EQ(d->FirstInvalidEdit(), d->FirstLineEdit);
  d->FirstLineEdit->SetText("0");
  EXPECT_EQ(d->FirstInvalidEdit(), d->RightEdit);
  d->RightEdit->SetText("0");
  d->WithinParagraphEdit->SetText("x");
  EXPECT_EQ(d->FirstInvalidEdit(), d->WithinParagraphEdit);

  // Only a unit, or nothing, passes the check as an empty entry but is no
  // measure: applying it is a conversion error and the paragraph keeps its
  // indents.
  d->WithinParagraphEdit->SetText("");
  for (const char* none : {"cm", "''", ""}) {
    d->LeftEdit->SetText(none);
    EXPECT_EQ(d->FirstInvalidEdit(), nullptr) << none;
    EXPECT_THROW(d->ApplyFormat(), EConvertError) << none;
    EXPECT_EQ(h.Format().dxStartIndent, 2160) << none;
  }
}

// A bulleted paragraph's first line hangs out half an inch: the dialog shows
// it, and OK asks for a first line that is not negative before it closes.
TEST(RichParagraphDialogTest, BulletedParagraphShowsItsHangingFirstLine) {
  RichHost h;
  h.Edit->SetBullets(true);
  std::unique_ptr<TwwRichParagraphDialog> d(new TwwRichParagraphDialog(Application));
  d->RichEdit = h.Edit;
  d->ApplyIntlTexts();
  d->FillFormat();
  EXPECT_EQ(d->FirstLineEdit->Text(), "-0.5''");
  d->SetModalResult(mrOk);
  d->OKClick(nullptr);
  EXPECT_EQ(d->ModalResult(), mrNone);
  EXPECT_EQ(d->FirstInvalidEdit(), d->FirstLineEdit);
  d->FirstLineEdit->SetText("0");
  d->SetModalResult(mrOk);
  d->OKClick(nullptr);
  EXPECT_EQ(d->ModalResult(), mrOk);
  d->ApplyFormat();
  PARAFORMAT2 pf = h.Format();
  EXPECT_EQ(pf.dxStartIndent, 720) << "the first line starts at the half-inch left indent";
  EXPECT_EQ(pf.dxOffset, 0);
}

TEST(RichParagraphDialogTest, LineSpacingRulesAndTheirDefaults) {
  RichHost h;
  std::unique_ptr<TwwRichParagraphDialog> d(new TwwRichParagraphDialog(Application));
  d->RichEdit = h.Edit;
  d->ApplyIntlTexts();
  d->FillFormat();
  struct Case {
    TwwMeasurementUnits Units;
    int Rule;
    const char* Shown;
  } cases[] = {{muInches, 3, "0.16''"}, {muCentimeters, 4, "0.42 cm"}, {muInches, 5, "1"}, {muInches, 1, ""}};
  for (const Case& c : cases) {
    h.Edit->SetMeasurementUnits(c.Units);
    d->WithinParagraphEdit->SetText("9");
    d->LineSpacingComboBox->SetItemIndex(c.Rule);
    d->LineSpacingComboBoxClick(nullptr);
    d->LineSpacingComboBoxChange(nullptr);
    EXPECT_EQ(d->WithinParagraphEdit->Text(), c.Shown) << c.Rule;
  }
  // Typing a value under a fixed rule switches to multiple.
  h.Edit->SetMeasurementUnits(muInches);
  d->LineSpacingComboBox->SetItemIndex(0);
  char key = '2';
  d->WithinParagraphEditKeyPress(nullptr, key);
  EXPECT_EQ(d->LineSpacingComboBox->ItemIndex(), 5);

  // Exactly 0.5 inch, 0.25 inch before; then two and a half lines.
  d->LineSpacingComboBox->SetItemIndex(4);
  d->WithinParagraphEdit->SetText("0.5''");
  d->BeforeParagraphEdit->SetText("0.25");
  d->ApplyFormat();
  PARAFORMAT2 pf = h.Format();
  EXPECT_EQ(pf.bLineSpacingRule, 4);
  EXPECT_EQ(pf.dyLineSpacing, 720);
  EXPECT_EQ(pf.dySpaceBefore, 360);
  d->LineSpacingComboBox->SetItemIndex(5);
  d->WithinParagraphEdit->SetText("2.5");
  d->ApplyFormat();
  pf = h.Format();
  EXPECT_EQ(pf.bLineSpacingRule, 5);
  EXPECT_EQ(pf.dyLineSpacing, 50);
  d->FillFormat();
  EXPECT_EQ(d->WithinParagraphEdit->Text(), "2.5");
  EXPECT_EQ(d->BeforeParagraphEdit->Text(), "0.25''");
}

TEST(RichParagraphDialogTest, OldControlOffersOnlyAlignmentAndIndents) {
  RichHost h;
  h.Edit->SetParaFormat(TwwParaAttributes{paSpaceBefore, paAlignment}, "Right", false, 0, 0, 0, 0, {}, 240);
  h.Edit->RichEditVersion = 1;
  TIdleScript script;
  script.Attach();
  script.Add([] {
    auto* d = dynamic_cast<TwwRichParagraphDialog*>(Screen->ActiveForm());
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->BeforeParagraphEdit->Enabled());
    EXPECT_FALSE(d->LineSpacingComboBox->Enabled());
    EXPECT_EQ(d->BeforeParagraphEdit->Text(), "0");
    EXPECT_EQ(d->AlignmentCombo->Text(), "Right");
    d->LeftEdit->SetText("0.5");
  });
  script.Add([] {
    auto* d = dynamic_cast<TwwRichParagraphDialog*>(Screen->ActiveForm());
    ASSERT_NE(d, nullptr);
    SaveWindowPng(d->Handle(), String(QUILLA_TEST_TMP) + "/rich_paragraph_dialog.png");
    d->OKBtn->Click();
  });
  script.Add([] {});  // lets the modal loop see its result
  EXPECT_TRUE(h.Edit->ParagraphDialog());
  script.Detach();
  PARAFORMAT2 pf = h.Format();
  EXPECT_EQ(pf.dySpaceBefore, 240) << "spacing is left as it was";
  EXPECT_EQ(pf.dxStartIndent, 720);
  EXPECT_EQ(pf.wAlignment, PFA_RIGHT);
}

TEST(RichParagraphDialogTest, JustifiedParagraphKeepsItsAlignmentWithoutTheJustifyEntry) {
  RichHost h;
  h.Edit->SetParaFormat(TwwParaAttributes{paAlignment}, "Justify", false, 0, 0, 0, 0, {});
  ASSERT_EQ(h.Format().wAlignment, PFA_JUSTIFY);
  std::unique_ptr<TwwRichParagraphDialog> d(new TwwRichParagraphDialog(Application));
  d->RichEdit = h.Edit;
  d->ApplyIntlTexts();
  d->FillFormat();
  d->ApplyFormat();
  EXPECT_EQ(h.Format().wAlignment, PFA_JUSTIFY);
  h.Edit->EditorOptions << reoShowJustifyButton;
  d->ApplyIntlTexts();
  d->FillFormat();
  EXPECT_EQ(d->AlignmentCombo->Text(), "Justify");
}

TEST(RichPageSetupDialogTest, MarginsRoundTripAndThePaperComesBack) {
  RichHost h;
  h.Edit->PrintMargins()->Left = 1.25;
  h.Edit->PrintMargins()->Top = 0.5;
  int shownLeft = 0;
  TRect place;
  ASSERT_TRUE(RunPageSetup(h, [&] {
    TCustomForm* f = Screen->ActiveForm();
    ASSERT_NE(f, nullptr);
    place = f->BoundsRect();
    // The margin edits show the margins in thousandths of an inch.
    for (int i = 0; i < f->ComponentCount(); ++i)
      if (auto* e = dynamic_cast<TEdit*>(f->Components(i)); e && e->Text().find("1.25") != String::npos) ++shownLeft;
    SaveWindowPng(f->Handle(), String(QUILLA_TEST_TMP) + "/rich_page_setup.png");
    SimulateKey(VK_RETURN);
  }));
  EXPECT_EQ(shownLeft, 1);
  EXPECT_DOUBLE_EQ(h.Edit->PrintMargins()->Left, 1.25);
  EXPECT_DOUBLE_EQ(h.Edit->PrintMargins()->Top, 0.5);
  EXPECT_DOUBLE_EQ(h.Edit->PrintMargins()->Right, 1.0);
  // Without printer-width layout the paper is not offered, yet the paper the
  // dialog returns is kept.
  String device, driver, port;
  HANDLE mode = nullptr;
  Printer()->GetPrinter(device, driver, port, mode);
  EXPECT_EQ(h.Edit->PrintPageSize(), static_cast<const DEVMODE*>(mode)->dmPaperSize);
  // Centred across the screen, a third of the way down.
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_NEAR(place.left, (sw - (place.right - place.left)) / 2, 1);
  EXPECT_NEAR(place.top, (sh - (place.bottom - place.top)) / 3, 1);
}

// What the dialog shows is what OK keeps: margins given to the thousandth
// of an inch or the hundredth of a millimetre come back unchanged from an
// untouched OK, and landscape chosen by its key stays the printer's, also
// after the paper is applied again as the editor window's OK does.
TEST(RichPageSetupDialogTest, OKKeepsTheMarginsAndTheOrientationShown) {
  struct Case {
    TwwMeasurementUnits Units;
    double Left, Top;
    bool PrinterWidth;
  } cases[] = {
      {muInches, 1.125, 0.875, false},
      {muCentimeters, 1.234, 1.005, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Left);
    RichHost h;
    Printer()->SetOrientation(poPortrait);
    h.Edit->SetMeasurementUnits(c.Units);
    h.Edit->EditWidth = c.PrinterWidth ? rewPrinterSize : rewWindowSize;
    h.Edit->PrintMargins()->Left = c.Left;
    h.Edit->PrintMargins()->Top = c.Top;
    ASSERT_TRUE(RunPageSetup(h, [] {
      SimulateKey('A', SIM_ALT);  // landscape
      SimulateKey(VK_RETURN);
    }));
    EXPECT_DOUBLE_EQ(h.Edit->PrintMargins()->Left, c.Left);
    EXPECT_DOUBLE_EQ(h.Edit->PrintMargins()->Top, c.Top);
    EXPECT_EQ(Printer()->Orientation(), poLandscape);
    h.Edit->SetPrintPageSize(h.Edit->PrintPageSize());
    h.Edit->ApplyPrintPageSize();
    EXPECT_EQ(Printer()->Orientation(), poLandscape);
    Printer()->SetOrientation(poPortrait);
  }
}

TEST(RichPageSetupDialogTest, CancelChangesNothing) {
  RichHost h;
  h.Edit->SetMeasurementUnits(muCentimeters);
  h.Edit->PrintMargins()->Left = 2.5;
  EXPECT_FALSE(RunPageSetup(h, [] { SimulateKey(VK_ESCAPE); }));
  EXPECT_DOUBLE_EQ(h.Edit->PrintMargins()->Left, 2.5);
  EXPECT_EQ(h.Edit->PrintPageSize(), 1);
}
