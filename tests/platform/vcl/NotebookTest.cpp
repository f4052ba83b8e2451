/*
 * Loads a form with a two-page notebook from text and follows its pages through switching, saving
 * and renaming. One form carries its state through the whole test, so each part starts from the
 * page and names the part before left behind. Controls placed on a page have that page as parent
 * but are found through the form by name.
 */
#include <gtest/gtest.h>

#include <memory>

#include "classes/Streaming.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

namespace {

// The pages have no component names, so they are told apart by caption and order. PageIndex stands
// before the pages it refers to and must still hold once they have been read.
const char* const kBookForm = R"(object BookHost: TForm
  Left = 10
  Top = 10
  Width = 400
  Height = 300
  object Book: TNotebook
    Left = 0
    Top = 0
    Width = 380
    Height = 240
    PageIndex = 1
    object TPage
      Left = 0
      Top = 0
      Caption = 'Welcome'
      object lbScan: TLabel
        Left = 10
        Top = 10
        Caption = 'hello'
      end
    end
    object TPage
      Left = 0
      Top = 0
      Caption = 'Path'
      object EditRootPath: TEdit
        Left = 10
        Top = 10
        Width = 200
      end
    end
  end
end
)";

struct PageLog : TObject {
  int changes = 0;
  void Changed(TObject*) { ++changes; }
};

TEST(NotebookTest, PagesFromTheFormFileShowOneAtATime) {
  InitApplication();
  auto* form = new TForm(Application);
  ReadComponentText(kBookForm, form);
  auto* book = static_cast<TNotebook*>(form->FindComponent("Book"));
  ASSERT_NE(book, nullptr);
  // The form file's pages replace the default one; their controls belong to the form.
  ASSERT_EQ(book->PageCount(), 2);
  EXPECT_EQ(book->Pages()->CommaText(), "Welcome,Path");
  auto* label = dynamic_cast<TLabel*>(form->FindComponent("lbScan"));
  auto* edit = dynamic_cast<TEdit*>(form->FindComponent("EditRootPath"));
  ASSERT_TRUE(label && edit);
  EXPECT_EQ(label->Parent(), book->Page(0));
  EXPECT_EQ(edit->Parent(), book->Page(1));
  EXPECT_EQ(book->PageIndex(), 1);
  EXPECT_EQ(book->ActivePage(), "Path");
  EXPECT_FALSE(book->Page(0)->Visible());
  EXPECT_TRUE(book->Page(1)->Visible());
  EXPECT_EQ(book->Page(1)->Width(), 380);  // a page fills the notebook

  PageLog log;
  book->OnPageChanged = TNotifyEvent(&log, &PageLog::Changed);
  struct Step {
    const char* byName;  // else by index
    int index;
    int wantIndex;
  };
  // The start is page 1. The steps give 0, 1, then 1 three times, as 5, -1 and an unknown name are
  // ignored, and at last 0, which makes three changes. Names match without regard to case.
  for (const Step& s : {Step{"welcome", 0, 0}, Step{nullptr, 1, 1}, Step{nullptr, 5, 1}, Step{nullptr, -1, 1},
                        Step{"Nowhere", 0, 1}, Step{"Welcome", 0, 0}}) {
    if (s.byName)
      book->SetActivePage(s.byName);
    else
      book->SetPageIndex(s.index);
    EXPECT_EQ(book->PageIndex(), s.wantIndex) << (s.byName ? s.byName : "index");
    EXPECT_EQ(book->Page(s.wantIndex)->Visible(), true);
    // With two pages, 1 minus the wanted index is the other page.
    EXPECT_EQ(book->Page(1 - s.wantIndex)->Visible(), false);
  }
  EXPECT_EQ(log.changes, 3);

  // Written back and read into another form, the pages and their controls stay.
  {
    // The copy has no owner, so the unique_ptr alone frees it at the end of the block.
    String text = WriteComponentText(form);
    std::unique_ptr<TForm> copy(new TForm(nullptr));
    ReadComponentText(text, copy.get());
    auto* book2 = static_cast<TNotebook*>(copy->FindComponent("Book"));
    ASSERT_NE(book2, nullptr) << text;
    EXPECT_EQ(book2->Pages()->CommaText(), "Welcome,Path") << text;
    auto* edit2 = dynamic_cast<TEdit*>(copy->FindComponent("EditRootPath"));
    ASSERT_NE(edit2, nullptr) << text;
    EXPECT_EQ(edit2->Parent(), book2->Page(1));
  }

  // New page names: the first pages keep their controls, a third page comes.
  TStringList names;
  // Pages are matched by position, not by name: the first is now called Start and still holds the
  // label.
  names.SetCommaText("Start,Folder,Copy");
  book->SetPages(&names);
  ASSERT_EQ(book->PageCount(), 3);
  EXPECT_EQ(label->Parent(), book->Page(0));
  book->SetActivePage("Copy");
  EXPECT_EQ(book->PageIndex(), 2);
  names.SetCommaText("Only");
  book->SetPages(&names);
  EXPECT_EQ(book->PageCount(), 1);
  // Page 2 was showing and is gone, so the notebook falls back to page 0 and makes it visible.
  EXPECT_EQ(book->PageIndex(), 0);
  EXPECT_TRUE(book->Page(0)->Visible());
  // Deleted while log still exists, since OnPageChanged points to it.
  delete form;
}

}  // namespace
