/*
 * Checks TRichEdit as a line list, as a formatted document and as an input window. Text goes in
 * through Lines, through files or through simulated typing, and comes back through Lines, the
 * selection's attributes or the raw bytes on disk. For file round trips a second editor on the
 * same form loads what the first one saved, so nothing can be left over from the first.
 * TRichEvents counts notifications and decides whether protected text may change.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "comctl/RichEditApi.h"
#include "vcl/ComCtrlsRich.h"
#include "vcl/Forms.h"
#include "win/Simulate.h"

namespace {

// Binary mode keeps \r\n as it is on disk, which the plain text test compares. A file that cannot
// be opened gives an empty string.
std::string FileBytes(const String& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

class TRichEvents : public TObject {
 public:
  int Changes = 0;
  int SelChanges = 0;
  int Protects = 0;
  // Protected text is refused until a test sets this to true.
  bool Allow = false;
  void Change(TObject*) { ++Changes; }
  void SelChange(TObject*) { ++SelChanges; }
  void Protect(TObject*, int, int, bool& AllowChange) {
    ++Protects;
    AllowChange = Allow;
  }
};

class RichEditVclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitApplication();
    Form = new TForm(Application);
    Form->SetBounds(30, 30, 480, 360);
    Form->Show();
    Rich = Make();
    Pump();
  }
  void TearDown() override {
    delete Form;
    Pump();
  }
  // Editors made here belong to Form and go with it in TearDown. They share the same bounds, so a
  // second one lies over the first.
  TRichEdit* Make() {
    auto* r = new TRichEdit(Form);
    static_cast<TControl*>(r)->SetParent(Form);
    r->SetBounds(10, 10, 300, 200);
    return r;
  }
  static void Pump() { Application->ProcessMessages(); }
  TForm* Form = nullptr;
  TRichEdit* Rich = nullptr;
  TRichEvents Events;
};

TEST_F(RichEditVclTest, LinesAddInsertDeleteAndText) {
  TRichEditStrings* l = Rich->Lines();
  EXPECT_EQ(l->Count(), 0);
  l->Add("first");
  l->Add("second");
  l->Add("third");
  EXPECT_EQ(l->Count(), 3);
  EXPECT_EQ(l->Strings(1), "second");
  l->Insert(1, "inserted");
  // Lines gives \n after each line, the last one too, while the editor's own Text uses \r\n
  // between lines and has none at the end.
  EXPECT_EQ(l->Text(), "first\ninserted\nsecond\nthird\n");
  l->Delete(3);
  l->Delete(0);
  EXPECT_EQ(l->Text(), "inserted\nsecond\n");
  l->SetStrings(0, "replaced");
  EXPECT_EQ(Rich->Text(), "replaced\r\nsecond");
  l->SetText("a\r\nb\r\n");
  EXPECT_EQ(l->Count(), 2);
  l->Clear();
  EXPECT_EQ(l->Count(), 0);
  EXPECT_THROW(l->Strings(5), EStringListError);
}

TEST_F(RichEditVclTest, RichTextFileKeepsTextAndFormats) {
  Rich->Lines()->Add("标题 Title");
  Rich->Lines()->Add("body line");
  Rich->SetSelStart(0);
  // Positions count characters, not bytes: 2 covers both Chinese characters of the title.
  Rich->SetSelLength(2);
  Rich->SelAttributes()->SetStyle(TFontStyles{fsBold, fsUnderline});
  Rich->SelAttributes()->SetColor(clRed);
  Rich->SelAttributes()->SetSize(16);
  Rich->SelAttributes()->SetName("Arial");
  Rich->Paragraph()->SetAlignment(taCenter);
  Rich->Paragraph()->SetFirstIndent(12);
  // The title has 8 characters, so position 12 falls inside "body line". Counted in UTF-8 bytes,
  // it would still be the end of the title.
  Rich->SetSelStart(12);
  Rich->Paragraph()->SetNumbering(nsBullet);
  String path = QUILLA_TEST_TMP "/note.rtf";
  Rich->Lines()->SaveToFile(path);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // file begins with the rich text header.
  EXPECT_EQ(FileBytes(path).rfind("{\\rtf1", 0), 0u);

  TRichEdit* other = Make();
  other->Lines()->LoadFromFile(path);
  EXPECT_EQ(other->Lines()->Text(), "标题 Title\nbody line\n");
  other->SetSelStart(0);
  other->SetSelLength(2);
  TTextAttributes* a = other->SelAttributes();
  EXPECT_TRUE(a->Style() == (TFontStyles{fsBold, fsUnderline}));
  EXPECT_EQ(a->Color(), clRed);
  EXPECT_EQ(a->Size(), 16);
  EXPECT_EQ(a->Name(), "Arial");
  // Bold is consistent when the whole selection has it, not just its first character.
  EXPECT_TRUE(a->ConsistentAttributes().Contains(caBold));
  EXPECT_EQ(other->Paragraph()->Alignment(), taCenter);
  EXPECT_EQ(other->Paragraph()->FirstIndent(), 12);
  other->SetSelStart(12);
  EXPECT_EQ(other->Paragraph()->Numbering(), nsBullet);
  // The second line was never centred; the title's alignment must not spread to it.
  EXPECT_EQ(other->Paragraph()->Alignment(), taLeftJustify);
}

TEST_F(RichEditVclTest, LoadsTheGbkNoteOfTheOldSystem) {
  Rich->Lines()->LoadFromFile(QUILLA_TEST_DATA "/comctl/note-gbk.rtf");
  // A wrong count ends the test here, before the lookups below can run past the last line.
  ASSERT_EQ(Rich->Lines()->Count(), 2);
  EXPECT_EQ(Rich->Lines()->Strings(0), "店铺备忘：今天盘点");
  EXPECT_EQ(Rich->Lines()->Strings(1), "早班Tel 12345 — 交接");
  // Loading a file is not an edit, so the editor must not ask to be saved.
  EXPECT_FALSE(Rich->Modified());
}

TEST_F(RichEditVclTest, PlainTextSavesAndLoadsText) {
  Rich->SetPlainText(true);
  Rich->Lines()->Add("plain 文本");
  Rich->Lines()->Add("two");
  String path = QUILLA_TEST_TMP "/note.txt";
  Rich->Lines()->SaveToFile(path);
  // Plain text is written as UTF-8 with \r\n between lines and nothing after the last.
  EXPECT_EQ(FileBytes(path), "plain 文本\r\ntwo");
  TRichEdit* other = Make();
  other->SetPlainText(true);
  other->Lines()->LoadFromFile(path);
  EXPECT_EQ(other->Lines()->Count(), 2);
  // A file that is not rich text loads as text even when rich is expected.
  TRichEdit* third = Make();
  third->Lines()->LoadFromFile(path);
  EXPECT_EQ(third->Lines()->Strings(0), "plain 文本");
}

TEST_F(RichEditVclTest, RecreatingTheWindowKeepsTheText) {
  Rich->Lines()->Add("kept line");
  Rich->SetSelStart(0);
  Rich->SetSelLength(4);
  Rich->SelAttributes()->SetStyle(TFontStyles{fsItalic});
  // Set by hand, so that the flag has to be carried over to the new window together with text and
  // formats.
  Rich->SetModified(true);
  Rich->SetScrollBars(ssVertical);  // re-creates the window
  EXPECT_TRUE(Rich->Modified());
  Rich->SetHideScrollBars(false);  // the bar shows even when not needed
  Rich->SetWordWrap(false);
  EXPECT_TRUE(GetWindowLong(Rich->Handle(), GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(Rich->Lines()->Strings(0), "kept line");
  Rich->SetSelStart(0);
  Rich->SetSelLength(4);
  EXPECT_TRUE(Rich->SelAttributes()->Style().Contains(fsItalic));
  EXPECT_TRUE(Rich->Modified());
  // Leaving the parent (the window goes) and coming back keeps it too.
  static_cast<TControl*>(Rich)->SetParent(nullptr);
  // Without a parent there is no window to hold the text, so the control must keep it until it has
  // a parent again.
  EXPECT_FALSE(Rich->HandleAllocated());
  static_cast<TControl*>(Rich)->SetParent(Form);
  EXPECT_EQ(Rich->Lines()->Strings(0), "kept line");
}

TEST_F(RichEditVclTest, EventsSelectionAndFind) {
  Rich->OnChange = TNotifyEvent(&Events, &TRichEvents::Change);
  Rich->OnSelectionChange = TNotifyEvent(&Events, &TRichEvents::SelChange);
  Rich->OnProtectChange = TRichEditProtectChange(&Events, &TRichEvents::Protect);
  Rich->Lines()->Add("Find the word, then the Word.");
  // How many notifications one Add causes is left open; at least one is required.
  EXPECT_GT(Events.Changes, 0);
  Rich->SetSelStart(5);
  Rich->SetSelLength(3);
  EXPECT_GT(Events.SelChanges, 0);
  EXPECT_EQ(Rich->SelText(), "the");
  // In this sentence "word" starts at 9 and "Word" at 24. Without stMatchCase the first is found,
  // with it the second.
  EXPECT_EQ(Rich->FindText("word", 0, 100, TSearchTypes{}), 9);
  EXPECT_EQ(Rich->FindText("Word", 0, 100, TSearchTypes{stMatchCase}), 24);
  EXPECT_EQ(Rich->FindText("wor", 0, 100, TSearchTypes{stWholeWord}), -1);
  // The range starts at 10, one past the start of "word", and is too short to reach the later one.
  EXPECT_EQ(Rich->FindText("word", 10, 5, TSearchTypes{}), -1);
  // Protected text asks OnProtectChange.
  Rich->SetSelStart(0);
  Rich->SetSelLength(4);
  Rich->SelAttributes()->SetProtected(true);
  // Characters 1 and 2 are the "in" of "Find", inside the protected part. Once allowed, "X"
  // replaces them and gives "FXd".
  Rich->SetSelStart(1);
  Rich->SetSelLength(2);
  Rich->SetSelText("X");
  EXPECT_EQ(Rich->Lines()->Strings(0), "Find the word, then the Word.");
  Events.Allow = true;
  Rich->SetSelText("X");
  EXPECT_EQ(Rich->Lines()->Strings(0), "FXd the word, then the Word.");
  // One question for the refused attempt and one for the allowed one.
  EXPECT_EQ(Events.Protects, 2);
  Rich->SelectAll();
  // The sentence had 29 characters; two were replaced by one, leaving 28. The line break that Add
  // put at the end is not counted.
  EXPECT_EQ(Rich->SelLength(), 28);
}

TEST_F(RichEditVclTest, TypingGoesIntoTheLines) {
  // Simulated keys go to the window with the focus, so the editor needs it first.
  Rich->SetFocus();
  Pump();
  SimulateText("typed");
  SimulateKey(VK_RETURN);
  SimulateText("next");
  Pump();
  EXPECT_EQ(Rich->Lines()->Text(), "typed\nnext\n");
  EXPECT_TRUE(Rich->Modified());
  EXPECT_TRUE(Rich->CanUndo());
}

TEST_F(RichEditVclTest, PrintOntoPagesOfADc) {
  for (int i = 0; i < 150; ++i) Rich->Lines()->Add("Printed line " + IntToStr(i));
  HDC screen = GetDC(nullptr);
  std::vector<HDC> pages{CreateEnhMetaFile(screen, nullptr, nullptr, nullptr)};
  // The first page's DC exists before the call and the callback adds one for each further page.
  // The vector's size therefore equals the page count only if the callback runs between pages and
  // not after the last.
  int n = Rich->PrintOnto(pages.back(), TRect{720, 720, 720 + 6 * 1440, 720 + 4 * 1440}, [&] {
    pages.push_back(CreateEnhMetaFile(screen, nullptr, nullptr, nullptr));
  });
  EXPECT_EQ(n, static_cast<int>(pages.size()));
  EXPECT_GT(n, 2);
  // Closing turns the DC into a metafile handle, which then has to be deleted as well.
  for (HDC p : pages) DeleteEnhMetaFile(CloseEnhMetaFile(p));
  ReleaseDC(nullptr, screen);
  // Print makes one document on the current printer: here the PDF printer
  // writing into the test's own folder.
  const String dir = String(QUILLA_TEST_TMP) + "/printed";
  ForceDirectories(dir);
  // Has to be set before Print, which takes no folder of its own. The document title becomes the
  // file name, "Note.pdf".
  setenv("QUILLA_PRINT_DIR", dir.c_str(), 1);
  Rich->Print("Note");
  EXPECT_TRUE(FileExists(dir + "/Note.pdf"));
}

}  // namespace
