// The standard edit actions find the focused edit and act on it.
#include "StdCtrlsTestUtil.h"
#include "vcl/Clipbrd.h"
#include "vcl/StdActns.h"

namespace {

class StdActnsTest : public VclFormTest {
 protected:
  void SetUp() override {
    VclFormTest::SetUp();
    list = new TActionList(form);
    edit = Make<TEdit>(10, 10, 200, 24);
    edit->SetText("宫保鸡丁");
    other = Make<TEdit>(10, 50, 200, 24);
    edit->SetFocus();
    PumpVcl();
    // Set after the focus change has been handled, so this selection is the one the actions meet.
    edit->SetSelStart(0);
    edit->SetSelLength(2);  // the first two characters
  }
  void TearDown() override {
    // The clipboard outlives the fixture, and text left there would enable Paste in a later test.
    Clipboard()->Clear();
    VclFormTest::TearDown();
  }
  template <class A>
  A* Action() {
    // The form owns the action, so a test need not free it.
    auto* a = new A(form);
    a->SetActionList(list);
    return a;
  }
  TActionList* list = nullptr;
  TEdit* edit = nullptr;
  TEdit* other = nullptr;
};

}  // namespace

TEST_F(StdActnsTest, CopyCutPasteAndDeleteActOnTheFocusedEdit) {
  auto* copy = Action<TEditCopy>();
  auto* cut = Action<TEditCut>();
  auto* paste = Action<TEditPaste>();
  auto* del = Action<TEditDelete>();
  Clipboard()->Clear();
  // Update returns whether the action found an edit to act on; Enabled then tells whether there is
  // something to do there.
  ASSERT_TRUE(copy->Update());
  EXPECT_TRUE(copy->Enabled());
  paste->Update();
  EXPECT_FALSE(paste->Enabled()) << "nothing to paste";
  ASSERT_TRUE(copy->Execute());
  EXPECT_EQ(Clipboard()->AsText(), "宫保");
  paste->Update();
  EXPECT_TRUE(paste->Enabled());
  // Read-only: copying still works, cutting does not.
  edit->SetReadOnly(true);
  cut->Update();
  EXPECT_FALSE(cut->Enabled());
  copy->Update();
  EXPECT_TRUE(copy->Enabled());
  edit->SetReadOnly(false);
  // Cut takes the two selected characters and leaves 鸡丁. Paste adds them back at the end because
  // the caret was moved there, and Delete then removes only the first character.
  ASSERT_TRUE(cut->Execute());
  EXPECT_EQ(edit->Text(), "鸡丁");
  edit->SetSelStart(Length(edit->Text()));
  ASSERT_TRUE(paste->Execute());
  EXPECT_EQ(edit->Text(), "鸡丁宫保");
  edit->SetSelStart(0);
  edit->SetSelLength(1);
  ASSERT_TRUE(del->Execute());
  EXPECT_EQ(edit->Text(), "丁宫保");
  // The other edit is not the target until it has the focus.
  other->SetText("拍黄瓜");
  other->SetFocus();
  PumpVcl();
  // Made and run after the focus has moved, it selects the three characters of other and leaves
  // the first edit's text as it was.
  auto* all = Action<TEditSelectAll>();
  ASSERT_TRUE(all->Execute());
  EXPECT_EQ(other->SelLength(), 3);
  EXPECT_EQ(edit->Text(), "丁宫保");
}

TEST_F(StdActnsTest, AnActionBoundToAControlIgnoresTheFocus) {
  auto* undo = Action<TEditUndo>();
  auto* all = Action<TEditSelectAll>();
  // Control takes precedence over the focus, which is still in edit with its two characters
  // selected.
  all->SetControl(other);
  other->SetText("水煮鱼");
  all->Update();
  EXPECT_TRUE(all->Enabled());
  ASSERT_TRUE(all->Execute());
  EXPECT_EQ(other->SelLength(), 3);
  EXPECT_EQ(edit->SelLength(), 2) << "the focused edit is left alone";
  undo->Update();
  EXPECT_FALSE(undo->Enabled());
  // Without a focused edit nobody takes the action.
  delete other;
  // Deleting the control clears the reference, so the action looks for a focused edit again; the
  // button is none, and Execute returns false.
  EXPECT_EQ(all->Control(), nullptr);
  auto* button = Make<TButton>(10, 90, 80, 24);
  button->SetFocus();
  PumpVcl();
  EXPECT_FALSE(all->Execute());
}
