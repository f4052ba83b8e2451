// The data navigator over a scratch table, driven with the mouse as a person
// would: moving, editing, deleting with its question, bookmarks, the dialog
// buttons and holding a button down; the button states that follow the
// dataset; the layouts; and how it looks in several button styles.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "../../WaitLimit.h"
#include "../../platform/vcl/LaterTestUtil.h"
#include "../../pos/IdleScript.h"
#include "GridATestSupport.h"
#include "Wwintl.h"
#include "Wwlocate.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "wwDBNavigator.h"

namespace {

void Pump() { Application->ProcessMessages(); }

class NavigatorTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("create table Dishes (Id integer primary key, Name varchar(20), Price currency)");
    for (int i = 1; i <= 20; ++i)
      Run("insert into Dishes values (" + std::to_string(i) + ", '菜" + std::to_string(i) + "', " +
          std::to_string(i * 2) + ")");
    Query = Open("select * from Dishes order by Id");
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Query);
    Form = std::make_unique<TForm>(Application);
    Form->SetBounds(40, 40, 520, 260);
    Form->SetCaption("导航条");
    Nav = new TwwDBNavigator(Form.get());
    Nav->SetName("Nav");
    Nav->SetParent(Form.get());
    Nav->SetLeft(10);
    Nav->SetTop(10);
    Nav->SetDataSource(Source);
    Form->Show();
    Pump();
  }
  void TearDown() override {
    Form.reset();
    GridADbTest::TearDown();
  }
  TwwNavButton* Button(TwwNavButtonStyle style) {
    for (int i = 0; i < Nav->Buttons()->Count(); ++i)
      if (Nav->Buttons()->Items(i)->Style() == style) return Nav->Buttons()->Items(i);
    return nullptr;
  }
  POINT Middle(TControl* c) {
    POINT p{c->Left() + c->Width() / 2, c->Top() + c->Height() / 2};
    ClientToScreen(c->Parent()->Handle(), &p);
    return p;
  }
  void Click(TwwNavButtonStyle style) {
    POINT p = Middle(Button(style));
    SimulateClick(p.x, p.y);
    Pump();
  }
  // The enabled buttons, as letters in button order ("-" for a disabled one).
  String States() {
    String s;
    for (int i = 0; i < Nav->Buttons()->Count(); ++i) s += Nav->Buttons()->Items(i)->Enabled() ? "x" : "-";
    return s;
  }
  int Id() { return Query->FieldByName("Id")->AsInteger(); }

  TListedQuery* Query = nullptr;
  TDataSource* Source = nullptr;
  std::unique_ptr<TForm> Form;
  TwwDBNavigator* Nav = nullptr;
};

TEST_F(NavigatorTest, FirstPaintMakesTheFourteenButtonsAndSizesToThem) {
  ASSERT_EQ(Nav->Buttons()->Count(), 14);
  const TwwNavButtonStyle order[] = {nbsFirst, nbsPriorPage, nbsPrior,  nbsNext,   nbsNextPage,
                                     nbsLast,  nbsInsert,    nbsDelete, nbsEdit,   nbsPost,
                                     nbsCancel, nbsRefresh,  nbsSaveBookmark, nbsRestoreBookmark};
  for (int i = 0; i < 14; ++i) {
    TwwNavButton* b = Nav->Buttons()->Items(i);
    EXPECT_EQ(b->Style(), order[i]);
    EXPECT_EQ(b->Index(), i);
    EXPECT_EQ(b->Left(), 25 * i);
    EXPECT_EQ(b->Top(), 0);
    EXPECT_EQ(b->ImageIndex(), -1) << "draws its default glyph";
    EXPECT_EQ(b->StateImageIndex(), 2 * order[i] + (b->Enabled() ? 0 : 1));
    EXPECT_TRUE(b->Flat());
  }
  EXPECT_EQ(Nav->Width(), 14 * 25);
  EXPECT_EQ(Nav->Height(), 25);
  EXPECT_EQ(Button(nbsNextPage)->Hint(), "Move forward 10 records");
  Nav->SetMoveBy(5);
  EXPECT_EQ(Button(nbsNextPage)->Hint(), "Move forward 5 records");
  EXPECT_EQ(Button(nbsFirst)->Hint(), "Move to first record");
  EXPECT_EQ(Nav->ButtonStyleSet(), (TwwNavButtonNavStylesEx{nbsFirst, nbsPrior, nbsNext, nbsLast, nbsInsert,
                                                            nbsDelete, nbsEdit, nbsPost, nbsCancel, nbsRefresh,
                                                            nbsPriorPage, nbsNextPage, nbsSaveBookmark,
                                                            nbsRestoreBookmark}));
  EXPECT_THROW(Nav->Buttons()->Items(14), EInvalidOperation);
  auto* stranger = new TPanel(Form.get());
  EXPECT_THROW(stranger->SetParent(Nav), EInvalidOperation);
  EXPECT_EQ(stranger->Parent(), nullptr);
}

TEST_F(NavigatorTest, ButtonsMoveAndEditAndFollowTheDataset) {
  // First, prior page, prior, next, next page, last, insert, delete, edit,
  // post, cancel, refresh, save and restore bookmark.
  EXPECT_EQ(States(), "---xxxxxx--xx-");
  Click(nbsNext);
  EXPECT_EQ(Id(), 2);
  EXPECT_EQ(States(), "xxxxxxxxx--xx-");
  Click(nbsNextPage);
  EXPECT_EQ(Id(), 12);
  Click(nbsLast);
  EXPECT_EQ(Id(), 20);
  EXPECT_EQ(States(), "xxx---xxx--xx-");
  Click(nbsPriorPage);
  EXPECT_EQ(Id(), 10);
  Click(nbsPrior);
  EXPECT_EQ(Id(), 9);
  Click(nbsFirst);
  EXPECT_EQ(Id(), 1);

  // Editing: Edit off, Post and Cancel on; posting writes the record.
  Click(nbsEdit);
  EXPECT_EQ(Query->State(), dsEdit);
  EXPECT_EQ(States(), "---xxxxx-xxxx-");
  Query->FieldByName("Name")->SetAsString("红烧肉");
  Click(nbsPost);
  EXPECT_EQ(Query->State(), dsBrowse);
  EXPECT_EQ(Query->FieldByName("Name")->AsString(), "红烧肉");
  Click(nbsEdit);
  Query->FieldByName("Name")->SetAsString("不要");
  Click(nbsCancel);
  EXPECT_EQ(Query->FieldByName("Name")->AsString(), "红烧肉");
  Click(nbsInsert);
  EXPECT_EQ(Query->State(), dsInsert);
  Query->FieldByName("Id")->SetAsInteger(21);
  Query->FieldByName("Name")->SetAsString("新菜");
  Click(nbsPost);
  EXPECT_EQ(Query->RecordCount(), 21);

  // A failing post reaches the caller.
  Query->Edit();
  Query->FieldByName("Id")->SetAsInteger(2);
  EXPECT_ANY_THROW(Button(nbsPost)->Click());
  Query->Cancel();

  // A handler that decides the state wins for that update only.
  struct Decider : TObject {
    void Update(TwwDBNavigator*, TwwNavButton* b, TwwUpdateCause) { b->SetEnabled(true); }
  } decider;
  Button(nbsFirst)->OnUpdateState = TwwUpdateStateEvent(&decider, &Decider::Update);
  Query->First();
  EXPECT_TRUE(Button(nbsFirst)->Enabled());
  Button(nbsFirst)->OnUpdateState = TwwUpdateStateEvent();
  Query->Last();
  Query->First();
  EXPECT_FALSE(Button(nbsFirst)->Enabled());

  // An empty dataset: nothing to move to or delete; insert and refresh stay.
  Query->Close();
  EXPECT_EQ(States(), "--------------");
  Query->SQL()->SetText("select * from Dishes where Id < 0");
  Query->Open();
  EXPECT_EQ(States(), "------x-x--xx-");
  // Disabling the navigator disables every button; enabling evaluates again.
  Nav->SetEnabled(false);
  EXPECT_EQ(States(), "--------------");
  Nav->SetEnabled(true);
  EXPECT_EQ(States(), "------x-x--xx-");
  // Without a data source every button is off, and a click raises after the
  // button's own OnClick.
  Nav->SetDataSource(nullptr);
  EXPECT_EQ(States(), "--------------");
  TwwNavButton* custom = Nav->Buttons()->AddButton(nbsCustom, nullptr);
  int clicks = 0;
  struct Counter : TObject {
    int* N;
    void Click(TObject*) { ++*N; }
  } counter;
  counter.N = &clicks;
  custom->OnClick = TNotifyEvent(&counter, &Counter::Click);
  try {
    custom->Click();
    ADD_FAILURE() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Error, DataSource not assigned");
  }
  EXPECT_EQ(clicks, 1);
}

TEST_F(NavigatorTest, DeleteAsksWhenConfirmDeleteIsSet) {
  Click(nbsNext);
  // The default options ask; Escape keeps the record, Enter deletes it.
  {
    Later answer([] { SimulateKey(VK_ESCAPE); });
    Click(nbsDelete);
  }
  EXPECT_EQ(Query->RecordCount(), 20);
  EXPECT_EQ(Id(), 2);
  {
    Later answer([] { SimulateKey(VK_RETURN); });
    Click(nbsDelete);
  }
  EXPECT_EQ(Query->RecordCount(), 19);
  // Without the option the record goes at once.
  Nav->SetOptions({});
  Click(nbsDelete);
  EXPECT_EQ(Query->RecordCount(), 18);
}

TEST_F(NavigatorTest, BookmarksAreSavedRestoredAndForgotten) {
  TwwNavButton* restore = Button(nbsRestoreBookmark);
  EXPECT_FALSE(restore->Enabled());
  Query->MoveBy(4);
  Click(nbsSaveBookmark);
  EXPECT_TRUE(restore->Enabled());
  Query->MoveBy(3);
  Click(nbsSaveBookmark);  // a second save replaces the first
  EXPECT_EQ(Nav->BookmarkCount(), 1);
  Click(nbsLast);
  Click(nbsRestoreBookmark);
  EXPECT_EQ(Id(), 8);
  // Editing leaves the restore button as it is.
  Query->Edit();
  EXPECT_TRUE(restore->Enabled());
  Query->Cancel();
  // Closing the dataset forgets its bookmarks.
  Query->Close();
  EXPECT_EQ(Nav->BookmarkCount(), 0);
  Query->Open();
  EXPECT_FALSE(restore->Enabled());
  // A saved record that was deleted: nothing to go back to.
  Query->MoveBy(2);
  Click(nbsSaveBookmark);
  Nav->SetOptions({});
  Click(nbsDelete);
  EXPECT_FALSE(restore->Enabled());
  EXPECT_EQ(Nav->BookmarkCount(), 1);
}

TEST_F(NavigatorTest, HoldingNextRepeatsUntilTheEnd) {
  Nav->RepeatInterval()->InitialDelay = 200;
  Nav->RepeatInterval()->Interval = 20;
  TwwNavButton* next = Button(nbsNext);
  POINT p = Middle(next);
  SimulateMouseMove(p.x, p.y);
  SimulateMouseDown(p.x, p.y);
  Pump();
  EXPECT_NE(next->RepeatTimer(), nullptr);
  EXPECT_EQ(Id(), 1) << "nothing before the first delay";
  const auto until = std::chrono::steady_clock::now() + kWaitLimit;
  while (!Query->Eof() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Pump();
  }
  EXPECT_EQ(Id(), 20);
  EXPECT_FALSE(next->Enabled());
  SimulateMouseUp(p.x, p.y);
  Pump();
  EXPECT_EQ(next->RepeatTimer(), nullptr);
  EXPECT_EQ(Id(), 20);
}

TEST_F(NavigatorTest, DialogButtonsFindOrCreateTheirDialog) {
  Nav->Buttons()->AddDialogButtons();
  ASSERT_EQ(Nav->Buttons()->Count(), 18);
  TwwNavButton* locate = Button(nbsLocateDialog);
  EXPECT_EQ(locate->Hint(), "Locate a specific record");
  EXPECT_TRUE(locate->Enabled());
  TwwCustomDialog* created = nullptr;
  struct Watch : TObject {
    TwwCustomDialog** Seen;
    void After(TwwCustomDialog* d) { *Seen = d; }
  } watch;
  watch.Seen = &created;
  locate->OnAfterCreateDialog = TwwCustomDialogEvent(&watch, &Watch::After);
  TIdleScript script({[] { Pump(); }, [] {
                        TCustomForm* f = Screen->ActiveForm();
                        ASSERT_NE(f, nullptr);
                        EXPECT_EQ(f->Caption(), "Locate Field Value");
                        SimulateKey(VK_ESCAPE);
                      }});
  script.Attach();
  Click(nbsLocateDialog);
  script.Detach();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(locate->Dialog(), created);
  EXPECT_EQ(created->Owner(), Nav);
  EXPECT_EQ(created->GetPrimaryDataSet(), Query);
  // A dialog assigned to a button names its style; the button forgets it
  // when it goes.
  TwwNavButton* custom = Nav->Buttons()->AddButton(nbsCustom, nullptr);
  auto* given = new TwwLocateDialog(Form.get());
  custom->SetDialog(given);
  EXPECT_EQ(custom->Style(), nbsLocateDialog);
  delete given;
  EXPECT_EQ(custom->Dialog(), nullptr);
}

TEST_F(NavigatorTest, LayoutRowsColumnsAndSharedSizes) {
  TwwNavButtons* b = Nav->Buttons();
  // A line break on the fifth visible button starts a second row.
  b->Items(4)->SetLineBreak(true);
  EXPECT_EQ(b->Items(3)->Left(), 75);
  EXPECT_EQ(b->Items(4)->Left(), 0);
  EXPECT_EQ(b->Items(4)->Top(), 25);
  EXPECT_EQ(Nav->Height(), 50);
  b->Items(4)->SetLineBreak(false);
  // Hidden buttons take no room.
  Nav->SetButtonStyleSet({nbsFirst, nbsLast});
  EXPECT_EQ(b->VisibleCount(), 2);
  EXPECT_EQ(Nav->Width(), 50);
  EXPECT_EQ(Button(nbsLast)->Left(), 25);
  // A dialog style is added at its own index, or last when there are fewer.
  // The navigator keeps its width and grows a row for it.
  Nav->SetButtonStyleSet({nbsFirst, nbsLast, nbsSearchDialog});
  EXPECT_EQ(Button(nbsSearchDialog)->Index(), 14);
  EXPECT_EQ(Button(nbsSearchDialog)->Top(), 25);
  EXPECT_EQ(Nav->Width(), 50);
  EXPECT_EQ(Nav->Height(), 50);
  // The buttons share the navigator: spare pixels go to the first ones.
  struct Case {
    TwwNavLayout Layout;
    int Width, Height;
    bool BreakSecond;
    std::vector<std::pair<int, int>> Sizes;
  } cases[] = {
      {nlHorizontal, 100, 25, false, {{34, 25}, {33, 25}, {33, 25}}},
      {nlHorizontal, 60, 51, true, {{60, 26}, {30, 25}, {30, 25}}},
      {nlVertical, 30, 90, false, {{30, 30}, {30, 30}, {30, 30}}},
  };
  Nav->SetAutosizeStyle(asSizeNavButtons);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Width);
    Nav->SetLayout(c.Layout);
    Button(nbsLast)->SetLineBreak(c.BreakSecond);
    Nav->SetBounds(10, 10, c.Width, c.Height);
    for (int i = 0; i < 3; ++i) {
      TwwNavButton* v = b->VisibleItems(i);
      EXPECT_EQ(std::make_pair(v->Width(), v->Height()), c.Sizes[i]) << i;
    }
  }
  EXPECT_THROW(b->VisibleItems(3), EInvalidOperation);
}

TEST_F(NavigatorTest, LooksFinishedInSeveralButtonStyles) {
  Nav->Buttons()->AddDialogButtons();
  Query->MoveBy(3);
  Click(nbsSaveBookmark);
  // A raised navigator with bigger buttons in two rows.
  auto* raised = new TwwDBNavigator(Form.get());
  raised->SetParent(Form.get());
  raised->SetBounds(10, 60, 270, 60);
  raised->SetFlat(false);
  raised->SetAutosizeStyle(asSizeNavButtons);
  raised->SetDataSource(Source);
  raised->SetButtonStyleSet({nbsFirst, nbsPrior, nbsNext, nbsLast, nbsInsert, nbsDelete, nbsEdit, nbsPost, nbsCancel,
                             nbsRefresh});
  raised->Buttons()->Items(6)->SetLineBreak(true);  // Insert starts the second row
  // A vertical one, and a disabled one.
  auto* vertical = new TwwDBNavigator(Form.get());
  vertical->SetParent(Form.get());
  vertical->SetBounds(470, 10, 25, 200);
  vertical->SetLayout(nlVertical);
  vertical->SetDataSource(Source);
  vertical->SetButtonStyleSet({nbsFirst, nbsPrior, nbsNext, nbsLast});
  auto* off = new TwwDBNavigator(Form.get());
  off->SetParent(Form.get());
  off->SetBounds(10, 140, 300, 25);
  off->SetBevelOuter(bvRaised);
  off->SetDataSource(Source);
  off->SetButtonStyleSet({nbsFirst, nbsPrior, nbsNext, nbsLast, nbsPost, nbsSearchDialog});
  off->SetEnabled(false);
  Pump();
  EXPECT_EQ(raised->Buttons()->Items(0)->Width(), 68);  // 270 / 4, the spare pixels first
  EXPECT_EQ(vertical->Buttons()->Items(5)->Top(), 75);
  POINT p = Middle(Button(nbsNext));
  SimulateMouseMove(p.x, p.y);  // one button hot
  Pump();
  EXPECT_TRUE(SaveWindowPng(Form->Handle(), String(QUILLA_TEST_TMP) + "/navigators.png"));
}

}  // namespace
