/*
 * Runs the common dialogs through simulated keyboard and mouse input and checks what they return,
 * and tests the file filter and printer name block helpers without a dialog. Execute blocks until
 * the dialog closes, so input is either queued before the call or produced by probe.Action, which
 * the application's idle event runs inside the modal loop. The fixture rebuilds a small folder of
 * files for each test and hooks the probe into that event. The printer object is shared between
 * tests, so those that change its copies or orientation set them back at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "classes/Streaming.h"
#include "../../ModalWaitLimit.h"
#include "print/Printers.h"
#include "vcl/CommDlg.h"
#include "vcl/StdCtrls.h"
#include "win/Display.h"
#include "win/Simulate.h"

namespace fs = std::filesystem;

namespace {

// Runs a callback once while a dialog waits for input (the application's
// idle time inside the modal loop). A dialog still waiting when the keys of
// a test have run out is cancelled, so that the test fails instead of
// waiting for ever.
struct TIdleProbe : TObject {
  // Serves for one dialog run only, so a test sets it again before each Execute that needs it.
  // While it is empty, an idle moment in a modal form sends Escape.
  std::function<void()> Action;
  void Idle(TObject*, bool& Done) {
    // Done tells the application that there is no more idle work, so that it waits for the next
    // message.
    Done = true;
    if (!Action) {
      if (Screen->ActiveForm() && Screen->ActiveForm()->Modal()) SimulateKey(VK_ESCAPE);
      return;
    }
    // The action is taken out before it runs, so an Idle call nested in it does not start it a
    // second time. The explicit null is needed because a moved-from std::function has no defined
    // content.
    auto action = std::move(Action);
    Action = nullptr;
    action();
  }
};

// nth counts from 0 and only components of type T, or derived from it, use it up. With nth 1 the
// first match lowers it to 0 and the second is returned. The tests therefore depend on the order
// in which a dialog owns its controls.
template <class T>
T* FindChild(TComponent* owner, int nth = 0) {
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (auto* c = dynamic_cast<T*>(owner->Components(i)); c && nth-- == 0) return c;
  return nullptr;
}

// Copies the strings, so that a list read while the dialog is open can be compared after it has
// closed.
std::vector<String> ItemsOf(TStrings* items) {
  std::vector<String> out;
  for (int i = 0; i < items->Count(); ++i) out.push_back(items->Strings(i));
  return out;
}

// Creates the file or cuts an existing one down to a single character. The folder must exist
// already, since a failed open goes unnoticed.
void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

class CommDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    MsgDlgLanguage = mlChinese;
    folder = fs::path(QUILLA_TEST_TMP) / "files";
    // Files saved or created by an earlier test would change the lists and the overwrite
    // questions, so the folder is built anew each time.
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    Touch(folder / "a.dat");
    // The upper-case extension shows that a "*.dat" filter ignores case, and ".hidden.dat" below
    // shows that a dot file is left out of the list.
    Touch(folder / "b.DAT");
    Touch(folder / "notes.txt");
    Touch(folder / ".hidden.dat");
    Touch(folder / "sub" / "c.dat");
    Application->OnIdle = TIdleEvent(&probe, &TIdleProbe::Idle);
    Limit = std::make_unique<TModalWaitLimit>("the dialogs of this test to close");
  }
  void TearDown() override {
    Limit.reset();
    // The event points into the probe, a member of this fixture, so it must be unhooked before the
    // fixture is destroyed.
    Application->OnIdle = nullptr;
    MsgDlgLanguage = mlChinese;
  }
  String Path(const String& rel) const { return (folder / rel).string(); }

  fs::path folder;
  TIdleProbe probe;
  std::unique_ptr<TModalWaitLimit> Limit;
};

TEST(FileFilterTest, ParsesPairsAndMatchesPatterns) {
  // Five parts give two pairs; the last one has a description but no pattern and is dropped.
  auto filters = ParseFileFilter("说明|*.ext;*.EX2|*.dat|*.dat|dangling");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].Description, "说明");
  EXPECT_EQ(filters[0].Patterns, "*.ext;*.EX2");
  EXPECT_EQ(filters[1].Patterns, "*.dat");
  EXPECT_TRUE(ParseFileFilter("").empty());
  // A pair whose pattern is present but empty is kept and matches everything, unlike the dangling
  // description above.
  EXPECT_EQ(ParseFileFilter("所有文件|").at(0).Patterns, "*");

  // A pattern must cover the whole name, so "backup.dat.bak" fails "*.dat". "*.*" also takes a
  // name without a dot, "?" stands for one character and not one byte, as the Chinese names show,
  // and an empty pattern list matches nothing.
  struct Case {
    const char* name;
    const char* patterns;
    bool match;
  } cases[] = {
      {"backup.dat", "*.dat", true},       {"BACKUP.DAT", "*.dat", true},   {"backup.dat.bak", "*.dat", false},
      {"backup.data", "*.dat", false},     {"a.rtf", "*.RTF;*.TXT", true},  {"a.txt", "*.RTF;*.TXT", true},
      {"a.doc", "*.RTF;*.TXT", false},     {"noext", "*.*", true},          {"x1.bmp", "x?.bmp", true},
      {"数据.bmp", "??.bmp", true},        {"数据库.bmp", "??.bmp", false}, {"abc", "a*c*", true},
      {"abd", "a*c", false},               {"anything", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesFilePatterns(c.name, c.patterns), c.match) << c.name << " " << c.patterns;
}

TEST_F(CommDlgTest, FormFilesDeclareTheDialogs) {
  // The second dialog asks for filter index 2 although its filter has one pair. The value is
  // expected back unchanged, so loading does not limit it to the pairs present.
  const char* text = R"(object Form1: TForm
  Caption = 'Backup'
  object odRestoreFiles: TOpenDialog
    DefaultExt = 'dat'
    Filter = '*.dat|*.dat'
    Options = [ofHideReadOnly, ofFileMustExist, ofEnableSizing]
    Title = '选择恢复文件'
  end
  object SavePicD: TSaveDialog
    Filter = 'Bitmaps (*.bmp)|*.bmp'
    FilterIndex = 2
    InitialDir = '/tmp'
  end
  object PrintDialog1: TPrintDialog
    Collate = True
    MaxPage = 9
    Options = [poPageNums]
  end
  object PosPrinterSetup: TPrinterSetupDialog
  end
  object FontDialog1: TFontDialog
    Font.Name = '宋体'
    Font.Style = [fsBold]
    Options = [fdEffects, fdLimitSize]
    MaxFontSize = 20
  end
  object ColorDialog1: TColorDialog
    Color = clRed
  end
end
)";
  // The form owns the dialogs read into it, so the pointers found by name below are only borrowed
  // and are not deleted here.
  std::unique_ptr<TForm> form(new TForm(nullptr));
  ReadComponentText(text, form.get());
  auto* od = dynamic_cast<TOpenDialog*>(form->FindComponent("odRestoreFiles"));
  ASSERT_NE(od, nullptr);
  EXPECT_EQ(od->Filter(), "*.dat|*.dat");
  EXPECT_EQ(od->Title(), "选择恢复文件");
  EXPECT_EQ(od->DefaultExt(), "dat");
  // The sets are compared as a whole, so an option left over from the defaults would fail the test
  // just as a missing one would.
  EXPECT_EQ(od->Options(), (TOpenOptions{ofHideReadOnly, ofFileMustExist, ofEnableSizing}));
  auto* sd = dynamic_cast<TSaveDialog*>(form->FindComponent("SavePicD"));
  ASSERT_NE(sd, nullptr);
  EXPECT_EQ(sd->FilterIndex(), 2);
  EXPECT_EQ(sd->InitialDir(), "/tmp");
  auto* pd = dynamic_cast<TPrintDialog*>(form->FindComponent("PrintDialog1"));
  ASSERT_NE(pd, nullptr);
  EXPECT_TRUE(pd->Collate());
  EXPECT_EQ(pd->MaxPage(), 9);
  EXPECT_EQ(pd->Options(), TPrintDialogOptions{poPageNums});
  EXPECT_NE(dynamic_cast<TPrinterSetupDialog*>(form->FindComponent("PosPrinterSetup")), nullptr);
  auto* fd = dynamic_cast<TFontDialog*>(form->FindComponent("FontDialog1"));
  ASSERT_NE(fd, nullptr);
  EXPECT_EQ(fd->Font()->Name(), "宋体");
  EXPECT_EQ(fd->Font()->Style(), TFontStyles{fsBold});
  EXPECT_EQ(fd->MaxFontSize(), 20);
  auto* cd = dynamic_cast<TColorDialog*>(form->FindComponent("ColorDialog1"));
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->Color(), clRed);
}

TEST_F(CommDlgTest, FilterLimitsTheListAndFoldersComeFirst) {
  TOpenDialog dialog(nullptr);
  dialog.SetFilter("*.dat|*.dat|文本文件 (*.txt)|*.txt|所有文件|*.*");
  dialog.SetInitialDir(folder.string());
  std::vector<std::vector<String>> seen;
  std::vector<String> captions;
  TComboBox* types = nullptr;
  probe.Action = [&] {
    TForm* form = dialog.DialogForm();
    // A failed ASSERT leaves only this lambda, not the test. The dialog is then still open, and
    // the next idle moment cancels it.
    ASSERT_NE(form, nullptr);
    captions.push_back(form->Caption());
    for (int i = 0; i < form->ComponentCount(); ++i)
      if (auto* l = dynamic_cast<TLabel*>(form->Components(i))) captions.push_back(l->Caption());
    auto* list = FindChild<TListBox>(form);
    // The first combo box is the folder box; the file types are in the second.
    types = FindChild<TComboBox>(form, 1);
    seen.push_back(ItemsOf(list->Items()));
    EXPECT_EQ(ItemsOf(types->Items()), (std::vector<String>{"*.dat", "文本文件 (*.txt)", "所有文件"}));
    // Choosing the second type with the keyboard shows the text files.
    types->SetFocus();
    SimulateKey(VK_DOWN);
    // The simulated key is only queued. It has to be processed before the list is read, or the old
    // type's files would be seen again.
    Application->ProcessMessages();
    seen.push_back(ItemsOf(list->Items()));
    SimulateKey(VK_ESCAPE);
  };
  EXPECT_FALSE(dialog.Execute());
  ASSERT_EQ(seen.size(), 2u);
  // The folder is listed although it does not match the filter. "notes.txt" and the hidden file
  // are missing, and "b.DAT" matches "*.dat".
  EXPECT_EQ(seen[0], (std::vector<String>{"sub", "a.dat", "b.DAT"}));
  EXPECT_EQ(seen[1], (std::vector<String>{"sub", "notes.txt"}));
  EXPECT_EQ(captions, (std::vector<String>{"打开", "查找范围(&I):", "文件名(&N):", "文件类型(&T):"}));
  EXPECT_EQ(dialog.FilterIndex(), 1) << "a cancelled dialog keeps the filter index";
}

// The focus starts in the name box, and Shift+Tab leads from there to the list. The first row,
// "sub", is highlighted at the start, so one Down reaches "a.dat".
TEST_F(CommDlgTest, OpenDialogDrivenByKeyboard) {
  struct Case {
    const char* name;
    std::function<void()> keys;
    String expected;
  };
  const Case cases[] = {
      {"pick in the list", [] { SimulateKey(VK_TAB, SIM_SHIFT); SimulateKey(VK_DOWN); SimulateKey(VK_RETURN); },
       "a.dat"},
      {"typed name", [] { SimulateText("b.DAT"); SimulateKey(VK_RETURN); }, "b.DAT"},
      {"Enter on a folder opens it",
       [] {
         // Enter on the highlighted folder must open it without closing the dialog. The name typed
         // afterwards is then looked up inside "sub".
         SimulateKey(VK_TAB, SIM_SHIFT);
         SimulateKey(VK_RETURN);
         SimulateKey(VK_TAB);
         SimulateText("c.dat");
         SimulateKey(VK_RETURN);
       },
       "sub/c.dat"},
      {"typed folder then Backspace goes back up",
       [] {
         SimulateText("sub");
         SimulateKey(VK_RETURN);
         SimulateKey(VK_TAB, SIM_SHIFT);
         // Backspace goes up a folder only with the focus in the list, hence the Shift+Tab before
         // it and the Tab back to the name box.
         SimulateKey(VK_BACK);
         SimulateKey(VK_TAB);
         SimulateText("a.dat");
         SimulateKey(VK_RETURN);
       },
       "a.dat"},
      {"the folder box goes up a level",
       [] {
         // Three steps back reach the folder box, where Up picks the parent. The typed path
         // therefore has to name "files" again, and the result is still "sub/c.dat" below the
         // fixture's folder.
         for (int i = 0; i < 3; ++i) SimulateKey(VK_TAB, SIM_SHIFT);
         SimulateKey(VK_UP);
         for (int i = 0; i < 3; ++i) SimulateKey(VK_TAB);
         SimulateText("files/sub/c.dat");
         SimulateKey(VK_RETURN);
       },
       "sub/c.dat"},
      {"typed ..", [] {
         // The result must come back with the ".." resolved, as "sub/c.dat" and not as it was
         // typed.
         SimulateText("sub/../sub/c.dat");
         SimulateKey(VK_RETURN);
       },
       "sub/c.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOpenDialog dialog(nullptr);
    dialog.SetTitle("选择恢复文件");
    dialog.SetFilter("*.dat|*.dat");
    dialog.SetInitialDir(folder.string());
    dialog.SetOptions(dialog.Options() + TOpenOptions{ofFileMustExist});
    // The keys must be queued first because Execute does not return while the dialog is open. If
    // they fail to close it, the probe's Escape makes Execute return false.
    c.keys();
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), Path(c.expected));
    EXPECT_EQ(ItemsOf(dialog.Files()), (std::vector<String>{Path(c.expected)}));
  }
}

// The name box holds the highlighted entry after the dialog opens, after a
// key or a click in the list (also on the row already highlighted) and
// after a change of folder; a name typed or proposed stays until the
// highlight is moved, and is highlighted where the folder lists it.
TEST_F(CommDlgTest, TheNameBoxHoldsTheHighlightedEntry) {
  struct TDialogParts {
    TListBox* list;
    TEdit* name;
    TButton* up;
    TComboBox* types;
  };
  // Finds the row by its text and clicks a point 20 pixels right of and 4 below its top left
  // corner, in screen coordinates. A row that is not listed fails the test and sends no click.
  auto clickRow = [](TListBox* list, const String& row, bool twice) {
    const std::vector<String> rows = ItemsOf(list->Items());
    const auto at = std::find(rows.begin(), rows.end(), row);
    ASSERT_NE(at, rows.end()) << row;
    const TRect r = list->ItemRect(static_cast<int>(at - rows.begin()));
    const TPoint p = list->ClientToScreen(TPoint{r.left + 20, r.top + 4});
    if (twice) SimulateDblClick(p.x, p.y);
    else SimulateClick(p.x, p.y);
  };
  auto clickUp = [](TButton* up) { SimulateClick(up->Handle(), up->Width() / 2, up->Height() / 2); };
  struct Case {
    const char* name;
    const char* start;     // the folder the dialog opens in, under the fixture's
    const char* proposed;  // the file name the program gives the dialog
    std::function<void(const TDialogParts&)> actions;
    String named, highlighted;  // what the name box holds and the list highlights
  };
  // In the fixture's folder the first type lists "sub", "a.dat" and "b.DAT", so two Downs from the
  // top reach "b.DAT". With "new.dat" proposed no row is highlighted, and the first Down lands on
  // row 0, "sub".
  const Case cases[] = {
      {"opened", "", "", [](const TDialogParts&) {}, "sub", "sub"},
      {"a key in the list", "", "", [](const TDialogParts&) { SimulateKey(VK_TAB, SIM_SHIFT); SimulateKey(VK_DOWN); SimulateKey(VK_DOWN); },
       "b.DAT", "b.DAT"},
      {"up a folder", "sub", "", [&](const TDialogParts& d) { clickUp(d.up); }, "sub", "sub"},
      {"into a folder by a double click", "", "", [&](const TDialogParts& d) { clickRow(d.list, "sub", true); },
       "c.dat", "c.dat"},
      {"a click on the highlighted row replaces a typed name", "", "",
       [&](const TDialogParts& d) {
         SimulateText("zz.dat");
         clickRow(d.list, "sub", false);
       },
       "sub", "sub"},
      {"a typed name stays up a folder", "sub", "",
       [&](const TDialogParts& d) {
         SimulateText("a.dat");
         clickUp(d.up);
       },
       "a.dat", "a.dat"},
      {"a typed name stays over a change of type", "", "",
       [&](const TDialogParts& d) {
         SimulateText("notes.txt");
         // The typed characters must reach the name box before the focus moves, or the type box
         // would receive them.
         Application->ProcessMessages();
         d.types->SetFocus();
         SimulateKey(VK_DOWN);
       },
       "notes.txt", "notes.txt"},
      {"a proposed name is highlighted", "", "b.DAT", [](const TDialogParts&) {}, "b.DAT", "b.DAT"},
      {"a proposed new name stays", "", "new.dat", [](const TDialogParts&) {}, "new.dat", ""},
      {"a key replaces the proposed name (nothing was highlighted)", "", "new.dat",
       [](const TDialogParts&) { SimulateKey(VK_TAB, SIM_SHIFT); SimulateKey(VK_DOWN); }, "sub", "sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOpenDialog dialog(nullptr);
    dialog.SetFilter("*.dat|*.dat|所有文件|*.*");
    dialog.SetInitialDir((folder / c.start).string());
    if (*c.proposed) dialog.SetFileName(c.proposed);
    // Neither value can come from the dialog, so a run in which the action never got this far
    // cannot pass by chance.
    String named = "(not seen)", highlighted = "(not seen)";
    probe.Action = [&] {
      TForm* form = dialog.DialogForm();
      ASSERT_NE(form, nullptr);
      const TDialogParts d{FindChild<TListBox>(form), FindChild<TEdit>(form), FindChild<TButton>(form),
                           FindChild<TComboBox>(form, 1)};
      c.actions(d);
      // The action's keys and clicks are still queued at this point and must take effect before
      // the name and highlight are read.
      Application->ProcessMessages();
      named = d.name->Text();
      // ItemIndex is negative when no row is highlighted; the cases expect an empty string for
      // that.
      highlighted = d.list->ItemIndex() < 0 ? String() : d.list->Items()->Strings(d.list->ItemIndex());
      SimulateKey(VK_ESCAPE);
    };
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(named, c.named);
    EXPECT_EQ(highlighted, c.highlighted);
  }
}

TEST_F(CommDlgTest, CancelAndMissingFilesReturnFalse) {
  TOpenDialog dialog(nullptr);
  dialog.SetFilter("*.dat|*.dat");
  dialog.SetInitialDir(folder.string());
  dialog.SetFileName("old.dat");
  SimulateKey(VK_ESCAPE);
  EXPECT_FALSE(dialog.Execute());
  // Cancel leaves the proposed name alone, without adding the folder to it.
  EXPECT_EQ(dialog.FileName(), "old.dat");

  // A file that must exist and does not: a warning (closed with Enter) and
  // the dialog stays open until cancelled.
  dialog.SetFileName("");
  dialog.SetOptions(dialog.Options() + TOpenOptions{ofFileMustExist});
  SimulateText("missing.dat");
  // The first Enter accepts the name and brings up the warning, the second closes the warning, and
  // Escape then cancels the dialog. The refused name must not show up in FileName.
  SimulateKey(VK_RETURN);
  SimulateKey(VK_RETURN);
  SimulateKey(VK_ESCAPE);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), "");

  // The same name without the option is accepted as it is (a new file).
  dialog.SetOptions(TOpenOptions{ofHideReadOnly});
  SimulateText("missing.dat");
  SimulateKey(VK_RETURN);
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), Path("missing.dat"));
}

TEST_F(CommDlgTest, SaveDialogAsksBeforeOverwriting) {
  TSaveDialog dialog(nullptr);
  dialog.SetFilter("Rich Text Files (*.RTF)|*.RTF|Text Files (*.TXT)|*.TXT");
  // The default extension turns the typed "doc" into "doc.rtf", the file created below, so the
  // overwrite question must appear.
  dialog.SetDefaultExt("rtf");
  dialog.SetInitialDir(folder.string());
  dialog.SetOptions(dialog.Options() + TOpenOptions{ofOverwritePrompt});
  Touch(folder / "doc.rtf");
  String caption;
  // No: the dialog stays open (then cancelled).
  probe.Action = [&] {
    caption = dialog.DialogForm()->Caption();
    SimulateText("doc");
    SimulateKey(VK_RETURN);
    // The letter answers the question box. The Escape after it goes to the file dialog, which No
    // has left open.
    SimulateKey('N');
    SimulateKey(VK_ESCAPE);
  };
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(caption, "另存为");
  // Yes: the existing file is chosen.
  SimulateText("doc");
  SimulateKey(VK_RETURN);
  SimulateKey('Y');
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), Path("doc.rtf"));
  // A new name needs no question; the second type is remembered.
  SimulateKey(VK_TAB);
  // Tab has moved to the type box, where Down picks the second type; Shift+Tab then returns to the
  // name box.
  SimulateKey(VK_DOWN);
  SimulateKey(VK_TAB, SIM_SHIFT);
  SimulateText("new");
  SimulateKey(VK_RETURN);
  ASSERT_TRUE(dialog.Execute());
  // The extension comes from DefaultExt even though the text type is selected, so the name ends in
  // ".rtf" and not ".txt".
  EXPECT_EQ(dialog.FileName(), Path("new.rtf"));
  EXPECT_EQ(dialog.FilterIndex(), 2);
  // Saving into a folder that does not exist is refused.
  SimulateText("nowhere/x.rtf");
  SimulateKey(VK_RETURN);
  // Closes the warning about the missing folder; the dialog is still open and needs the Escape.
  SimulateKey(VK_RETURN);
  SimulateKey(VK_ESCAPE);
  EXPECT_FALSE(dialog.Execute());
}

TEST_F(CommDlgTest, InputQueryReturnsTheTypedTextAndFalseOnEscape) {
  // The variable is both the proposed text and the result. Typing replaces the proposal, and a
  // cancelled query leaves the variable as it was.
  String value = "现金";
  SimulateText("支付宝");
  SimulateKey(VK_RETURN);
  EXPECT_TRUE(InputQuery("支付方式", "名称:", value));
  EXPECT_EQ(value, "支付宝");
  SimulateText("不要");
  SimulateKey(VK_ESCAPE);
  EXPECT_FALSE(InputQuery("支付方式", "名称:", value));
  EXPECT_EQ(value, "支付宝");
  SimulateKey(VK_ESCAPE);
  EXPECT_EQ(InputBox("支付方式", "名称:", "默认"), "默认");
  // End puts the caret behind the proposed text, so the typed character is added to it: "会员"
  // becomes "会员卡".
  SimulateKey(VK_END);
  SimulateText("卡");
  SimulateKey(VK_RETURN);
  EXPECT_EQ(InputBox("支付方式", "名称:", "会员"), "会员卡");
}

TEST_F(CommDlgTest, DialogPictures) {
  // The printer dialogs need a printer to show, whatever the machine has installed. Refresh comes
  // after the switch so that the printer list takes it in.
  PrintSetPdfPrinterEnabled(true);
  Printer()->Refresh();
  TOpenDialog open(nullptr);
  open.SetTitle("选择恢复文件");
  open.SetFilter("*.dat|*.dat");
  open.SetInitialDir(folder.string());
  TPrintDialog print(nullptr);
  print.SetOptions(TPrintDialogOptions{poPageNums});
  TPrinterSetupDialog setup(nullptr);
  TFontDialog font(nullptr);
  font.Font()->SetName("宋体");
  TColorDialog color(nullptr);
  const std::pair<const char*, TCommonDialog*> dialogs[] = {
      {"open-dialog", &open}, {"print-dialog", &print}, {"printer-setup-dialog", &setup},
      {"font-dialog", &font}, {"color-dialog", &color}};
  for (auto [name, dialog] : dialogs) {
    SCOPED_TRACE(name);
    const String png = String(QUILLA_TEST_TMP) + "/" + name + ".png";
    // Removes the picture of an earlier run, so that the check for the file at the end proves that
    // this run wrote it.
    fs::remove(png);
    probe.Action = [&] {
      TForm* form = dialog->DialogForm();
      // The window must have painted its contents before it is saved, so the repaint and the
      // waiting messages come first.
      form->Repaint();
      Application->ProcessMessages();
      EXPECT_TRUE(SaveWindowPng(form->Handle(), png));
      SimulateKey(VK_ESCAPE);
    };
    EXPECT_FALSE(dialog->Execute());
    EXPECT_TRUE(fs::exists(png));
  }
}

TEST_F(CommDlgTest, PrintDialogChecksThePageRangeAndSetsCopies) {
  PrintSetPdfPrinterEnabled(true);
  Printer()->Refresh();
  TPrintDialog dialog(nullptr);
  dialog.SetOptions(TPrintDialogOptions{poPageNums});
  dialog.SetMinPage(1);
  dialog.SetMaxPage(5);
  std::vector<String> printers;
  probe.Action = [&] {
    TForm* form = dialog.DialogForm();
    printers = ItemsOf(FindChild<TComboBox>(form)->Items());
    // The second radio button selects the page range. The three edits that follow are the first
    // page, the last page and the copies.
    FindChild<TRadioButton>(form, 1)->SetChecked(true);
    FindChild<TEdit>(form, 0)->SetText("2");
    // With MaxPage 5 the range 2 to 9 is refused. The 4 typed after the warning replaces the 9,
    // which gives 2 to 4.
    FindChild<TEdit>(form, 1)->SetText("9");  // beyond the last page
    FindChild<TEdit>(form, 2)->SetText("3");
    SimulateKey(VK_RETURN);  // OK: refused with a warning
    SimulateKey(VK_RETURN);  // closes the warning; the focus is on "to"
    SimulateText("4");
    SimulateKey(VK_RETURN);
  };
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(printers, ItemsOf(Printer()->Printers()));
  EXPECT_EQ(dialog.PrintRange(), prPageNums);
  EXPECT_EQ(dialog.FromPage(), 2);
  EXPECT_EQ(dialog.ToPage(), 4);
  EXPECT_EQ(dialog.Copies(), 3);
  // OK also passes the copies on to the shared printer, which is why the test sets them back to 1
  // at the end.
  EXPECT_EQ(Printer()->Copies(), 3);

  // Cancel changes nothing.
  SimulateKey(VK_ESCAPE);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.ToPage(), 4);
  Printer()->SetCopies(1);
}

TEST_F(CommDlgTest, PrinterSetupChangesPaperAndOrientation) {
  PrintSetPdfPrinterEnabled(true);
  Printer()->Refresh();
  // Chosen by name because the printer's place in the list depends on what else is installed.
  Printer()->SetPrinterIndex(Printer()->Printers()->IndexOf(kPdfPrinterName));
  Printer()->SetOrientation(poPortrait);
  TPrinterSetupDialog dialog(nullptr);
  // A cancelled setup must leave the printer alone; this is checked before the run that changes
  // it.
  SimulateKey(VK_ESCAPE);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(Printer()->Orientation(), poPortrait);

  std::vector<String> papers;
  probe.Action = [&] {
    TForm* form = dialog.DialogForm();
    TComboBox* paper = FindChild<TComboBox>(form, 1);
    papers = ItemsOf(paper->Items());
    // The first combo box lists printers and this one papers. IndexOf gives -1 for an unknown
    // name, and the check for "Letter" after the dialog tells that case apart.
    paper->SetItemIndex(paper->Items()->IndexOf("Letter"));
    FindChild<TRadioButton>(form, 1)->SetChecked(true);
    SimulateKey(VK_RETURN);
  };
  ASSERT_TRUE(dialog.Execute());
  ASSERT_NE(std::find(papers.begin(), papers.end(), "Letter"), papers.end());
  EXPECT_EQ(Printer()->Orientation(), poLandscape);
  String device, driver, port;
  HANDLE mode = nullptr;
  Printer()->GetPrinter(device, driver, port, mode);
  ASSERT_NE(mode, nullptr);
  // Orientation can be read from the printer directly, but the paper is checked in the device mode
  // that GetPrinter hands out.
  EXPECT_EQ(static_cast<const DEVMODE*>(mode)->dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(device, kPdfPrinterName);
  Printer()->SetOrientation(poPortrait);
}

// Paper and orientation chosen in the print setup are still the printer's
// after the print dialog has run, when OK prints on the same printer.
TEST_F(CommDlgTest, PrintDialogKeepsThePaperAndOrientationSetUp) {
  PrintSetPdfPrinterEnabled(true);
  Printer()->Refresh();
  Printer()->SetPrinterIndex(Printer()->Printers()->IndexOf(kPdfPrinterName));
  Printer()->SetOrientation(poPortrait);
  TPrinterSetupDialog setup(nullptr);
  probe.Action = [&] {
    TComboBox* paper = FindChild<TComboBox>(setup.DialogForm(), 1);
    paper->SetItemIndex(paper->Items()->IndexOf("Letter"));
    FindChild<TRadioButton>(setup.DialogForm(), 1)->SetChecked(true);
    SimulateKey(VK_RETURN);
  };
  ASSERT_TRUE(setup.Execute());
  ASSERT_EQ(Printer()->Orientation(), poLandscape);

  TPrintDialog print(nullptr);
  // OK is pressed with nothing changed, so a different paper or orientation afterwards could only
  // come from the dialog itself.
  probe.Action = [] { SimulateKey(VK_RETURN); };
  ASSERT_TRUE(print.Execute());
  EXPECT_EQ(Printer()->Orientation(), poLandscape);
  String device, driver, port;
  HANDLE mode = nullptr;
  Printer()->GetPrinter(device, driver, port, mode);
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(static_cast<const DEVMODE*>(mode)->dmPaperSize, DMPAPER_LETTER);
  EXPECT_EQ(device, kPdfPrinterName);
  Printer()->SetPrinterIndex(Printer()->Printers()->IndexOf(kPdfPrinterName));
  Printer()->SetOrientation(poPortrait);
}

TEST_F(CommDlgTest, FontDialogTakesTheChoiceAndRefusesBadSizes) {
  TFontDialog dialog(nullptr);
  dialog.Font()->SetName("宋体");
  dialog.Font()->SetSize(9);
  probe.Action = [&] {
    TForm* form = dialog.DialogForm();
    TListBox* styles = FindChild<TListBox>(form, 1);
    styles->SetFocus();
    SimulateKey(VK_DOWN);
    SimulateKey(VK_DOWN);  // 粗体
    // The two Down keys must move the style highlight before the other controls are changed and
    // Enter is queued.
    Application->ProcessMessages();
    // The third edit holds the size. Once the warning is closed the focus is back on it, so the
    // typed 14 replaces "abc".
    FindChild<TEdit>(form, 2)->SetText("abc");
    FindChild<TCheckBox>(form, 1)->SetChecked(true);    // underline
    FindChild<TComboBox>(form)->SetItemIndex(9);        // red
    SimulateKey(VK_RETURN);  // refused: not a number
    SimulateKey(VK_RETURN);  // closes the warning
    SimulateText("14");
    SimulateKey(VK_RETURN);
  };
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.Font()->Name(), "宋体");
  EXPECT_EQ(dialog.Font()->Size(), 14);
  // Bold comes from the style list and underline from the check box; the result has to join the
  // two.
  EXPECT_EQ(dialog.Font()->Style(), (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(dialog.Font()->Color(), clRed);

  // Outside the allowed sizes: refused, and Cancel keeps the font.
  dialog.SetOptions(dialog.Options() + TFontDialogOptions{fdLimitSize});
  // With limits of 8 to 12 the size 13 is refused. The font keeps 14, which is itself outside the
  // limits, because Cancel does not adjust the old font.
  dialog.SetMinFontSize(8);
  dialog.SetMaxFontSize(12);
  probe.Action = [&] {
    FindChild<TEdit>(dialog.DialogForm(), 2)->SetText("13");
    SimulateKey(VK_RETURN);
    SimulateKey(VK_RETURN);
    SimulateKey(VK_ESCAPE);
  };
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.Font()->Size(), 14);
}

TEST_F(CommDlgTest, ColorDialogPicksWithArrowsAndChecksTheParts) {
  TColorDialog dialog(nullptr);
  dialog.SetColor(clBlack);
  // Black is the first of the last row; Up picks the one above it.
  SimulateKey(VK_UP);
  SimulateKey(VK_RETURN);
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.Color(), static_cast<TColor>(RGB(64, 0, 0)));

  probe.Action = [&] {
    // The first edit is the red part, which ends at 255. The typed 10 replaces the refused 300,
    // and green and blue stay 0 from the colour picked before.
    FindChild<TEdit>(dialog.DialogForm(), 0)->SetText("300");
    SimulateKey(VK_RETURN);  // refused
    SimulateKey(VK_RETURN);  // warning closed, red selected
    SimulateText("10");
    SimulateKey(VK_RETURN);
  };
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.Color(), static_cast<TColor>(RGB(10, 0, 0)));
  SimulateKey(VK_ESCAPE);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.Color(), static_cast<TColor>(RGB(10, 0, 0)));
}

TEST(DevNamesTest, BlocksNamePrintersAndBadOnesAreRefused) {
  // The caller owns the block that is made here and releases it with GlobalFree, the refused ones
  // below included.
  HANDLE block = MakeDevNames("PDF", "PDF", "/tmp/out", true);
  String driver, device, port;
  ASSERT_TRUE(ReadDevNames(block, driver, device, port));
  EXPECT_EQ(driver, "PDF");
  EXPECT_EQ(device, "PDF");
  EXPECT_EQ(port, "/tmp/out");
  auto* dn = static_cast<DEVNAMES*>(GlobalLock(block));
  EXPECT_EQ(dn->wDefault, DN_DEFAULTPRN);
  // The driver name comes first, directly behind the header. Offsets count from the start of the
  // block.
  EXPECT_EQ(dn->wDriverOffset, sizeof(DEVNAMES));
  GlobalUnlock(block);

  // Offsets outside the block, or a name without its end, are refused.
  struct Case {
    WORD offset;
    bool cutEnd;
  };
  // Offset 2 points into the 8-byte header, and 400 lies far behind the 21 bytes that header and
  // names need (8 + 4 + 4 + 5). The third case leaves the offset alone and overwrites the last
  // terminator instead.
  for (const Case& c : {Case{2, false}, Case{400, false}, Case{0, true}}) {
    HANDLE bad = MakeDevNames("drv", "dev", "port", false);
    auto* d = static_cast<DEVNAMES*>(GlobalLock(bad));
    if (c.cutEnd) {
      char* base = reinterpret_cast<char*>(d);
      base[GlobalSize(bad) - 1] = 'x';  // the port name loses its end
    } else {
      d->wDeviceOffset = c.offset;
    }
    GlobalUnlock(bad);
    // A refused block must leave the caller's string as it was, so it starts with a value that can
    // be recognised.
    String a = "keep", b, e;
    EXPECT_FALSE(ReadDevNames(bad, a, b, e)) << c.offset;
    EXPECT_EQ(a, "keep");
    GlobalFree(bad);
  }
  EXPECT_FALSE(ReadDevNames(nullptr, driver, device, port));
  GlobalFree(block);
}

TEST_F(CommDlgTest, PageSetupSetsPaperOrientationAndMargins) {
  PrintSetPdfPrinterEnabled(true);
  Printer()->Refresh();
  Printer()->SetPrinterIndex(Printer()->Printers()->IndexOf(kPdfPrinterName));
  Printer()->SetOrientation(poPortrait);

  // Without a window: the current printer's paper and default margins.
  PAGESETUPDLG psd;
  // This flag makes the call fill in the structure and return without showing a dialog. The two
  // handles it returns belong to the caller and are freed below.
  psd.Flags = PSD_RETURNDEFAULT;
  ASSERT_TRUE(PageSetupDlg(&psd));
  String driver, device, port;
  ASSERT_TRUE(ReadDevNames(psd.hDevNames, driver, device, port));
  EXPECT_EQ(device, kPdfPrinterName);
  EXPECT_EQ(psd.ptPaperSize.x, 21000);  // A4 in hundredths of a millimetre
  EXPECT_EQ(psd.ptPaperSize.y, 29700);
  EXPECT_EQ(psd.rtMargin.left, 2540);
  GlobalFree(psd.hDevMode);
  GlobalFree(psd.hDevNames);

  TPageSetupDialog dialog(nullptr);
  // Margins are kept in hundredths of a millimetre and shown in millimetres: 1500 appears as
  // "15.0", and "12.5" typed into the last box comes back as 1250.
  dialog.SetMarginLeft(1500);
  std::vector<String> margins;
  probe.Action = [&] {
    TCustomForm* form = Screen->ActiveForm();
    // The four edits have to be read before the action changes them. The first is the left margin
    // and the last the bottom one.
    for (int i = 0; i < 4; ++i) margins.push_back(FindChild<TEdit>(form, i)->Text());
    const String png = String(QUILLA_TEST_TMP) + "/page-setup-dialog.png";
    EXPECT_TRUE(SaveWindowPng(form->Handle(), png));
    FindChild<TRadioButton>(form, 1)->SetChecked(true);  // landscape
    FindChild<TEdit>(form, 0)->SetText("200");           // more than half the paper: refused
    FindChild<TEdit>(form, 3)->SetText("12.5");
    SimulateKey(VK_RETURN);
    SimulateKey(VK_RETURN);  // closes the warning; the focus is on "left"
    SimulateText("20");
    SimulateKey(VK_RETURN);
  };
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(margins, (std::vector<String>{"15.0", "25.0", "25.0", "25.0"}));
  EXPECT_EQ(dialog.MarginLeft(), 2000);
  EXPECT_EQ(dialog.MarginBottom(), 1250);
  // The paper chosen is still A4, but landscape swaps its sides, so the page is 29700 wide and
  // 21000 high.
  EXPECT_EQ(dialog.PageWidth(), 29700);
  EXPECT_EQ(dialog.PageHeight(), 21000);
  EXPECT_EQ(Printer()->Orientation(), poLandscape);

  // In inches; Cancel changes nothing.
  dialog.SetUnits(pmInches);
  SimulateKey(VK_ESCAPE);
  EXPECT_FALSE(dialog.Execute());
  // Changing the units does not convert the stored margin; it still reads 2000 after the cancelled
  // run in inches.
  EXPECT_EQ(dialog.MarginLeft(), 2000);
  Printer()->SetOrientation(poPortrait);

  TSavePictureDialog pictures(nullptr);
  EXPECT_TRUE(pictures.IsSaveDialog());
  // Index 1 is the second filter pair, since the parsed list counts from 0.
  EXPECT_EQ(ParseFileFilter(pictures.Filter()).at(1).Patterns, "*.bmp");
}

}  // namespace
