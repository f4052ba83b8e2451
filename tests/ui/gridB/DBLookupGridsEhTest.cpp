// The lookup grid and the popup data grid on a copy of the staged database:
// the chosen key and its record, the special row, keys, clicks, the wheel and
// type-ahead through injected input, sizing to whole rows, the special-row
// cells of the columns, and the popup's hover, release and close-up.
#include <gtest/gtest.h>

#include <filesystem>

#include "GridTestUtil.h"
#include "StagedDbUtil.h"
#include "classes/Streaming.h"
#include "gridB/DBLookupGridsEh.h"
#include "gridB/ToolCtrlsEhValueList.h"
#include "rtl/SysUtils.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"

namespace {

struct CloseUps : TObject {
  std::vector<bool> accepts;
  void CloseUp(TObject*, bool Accept) { accepts.push_back(Accept); }
};

}  // namespace

class DBLookupGridsEhTest : public GridFormTest {
 protected:
  void SetUp() override {
    GridFormTest::SetUp();
    form->SetBounds(20, 20, 520, 320);
    owner = std::make_unique<TComponent>(nullptr);
    conn = OpenStagedCopy(owner.get(), path);
    areas_ = OpenAreas(owner.get(), conn, {"Hall", "Hotel", "Bar", "包间", "雅座"});
    source = new TDataSource(owner.get());
    source->SetDataSet(areas_);
  }
  void TearDown() override {
    GridFormTest::TearDown();
    form = nullptr;
    owner.reset();
    std::filesystem::remove(path);
  }
  // A lookup grid of the areas showing their names, focused.
  TDBLookupGridEh* Grid(int rows = 4) {
    auto* g = Make<TDBLookupGridEh>(10, 10, 200, 100);
    g->SetListSource(source);
    g->SetKeyField("AreaID");
    g->SetListField("AreaName");
    // Columns fitted to the width: no horizontal bar, so Left and Right
    // move the choice.
    g->SetAutoFitColWidths(true);
    g->FitToRows(rows);
    g->SetTabStop(true);
    g->SetFocus();
    PumpVcl();
    return g;
  }
  // The client y of the middle of data row i (0 = first record shown).
  static int RowY(TDBLookupGridEh* g, int i) {
    const TRect r = g->CellBounds(g->IndicatorOffset(), g->TopDataOffset() + i);
    return (r.top + r.bottom) / 2;
  }

  String path;
  std::unique_ptr<TComponent> owner;
  TADOConnection* conn = nullptr;
  TADOQuery* areas_ = nullptr;
  TDataSource* source = nullptr;
};

TEST_F(DBLookupGridsEhTest, TheKeyValueSelectsItsRecordAndKeysMoveTheChoice) {
  auto* g = Grid();
  ASSERT_TRUE(g->ListActive());
  EXPECT_TRUE(g->KeyValue().IsNull());
  EXPECT_EQ(g->Columns()->Count(), 1) << "only the list field is shown";
  g->SetKeyValue(Variant(2));
  EXPECT_EQ(g->SelectedText(), "Hotel");
  EXPECT_TRUE(g->KeyRowVisible());
  EXPECT_TRUE(g->CanFocusWholeRow()) << "the key's row shows as focused";
  EXPECT_EQ(g->CurrentRow(), g->TopDataOffset() + 1);
  // Keys move the choice through the list, as a person would press them.
  struct Step {
    BYTE key;
    int key_after;
  } steps[] = {{VK_DOWN, 3}, {VK_DOWN, 4}, {VK_UP, 3}, {VK_HOME, 1}, {VK_END, 5}, {VK_PRIOR, 2}, {VK_NEXT, 5},
               {VK_LEFT, 4}, {VK_RIGHT, 5}, {VK_DOWN, 5}};
  for (const Step& s : steps) {
    Press(s.key);
    EXPECT_EQ(g->KeyValue(), Variant(s.key_after)) << "key " << int(s.key);
  }
  EXPECT_EQ(g->SelectedText(), "雅座");
  // A key the list lacks selects nothing and shows the list from its start.
  g->SetKeyValue(Variant(9));
  EXPECT_FALSE(g->KeyRowVisible());
  EXPECT_FALSE(g->CanFocusWholeRow());
  EXPECT_TRUE(areas_->Bof());
  EXPECT_EQ(g->SelectedText(), "Hall") << "the list field of the record shown first";
  // A read-only grid does not change the key.
  g->SetListReadOnly(true);
  Press(VK_DOWN);
  EXPECT_EQ(g->KeyValue(), Variant(9));
  ComposeScreen();
  EXPECT_TRUE(SaveWindowPng(g->Handle(), String(QUILLA_TEST_TMP) + "/lookupgrid_nokey.png"));
}

TEST_F(DBLookupGridsEhTest, TheSpecialRowStandsForItsValueAndForKeysNotInTheList) {
  auto* g = Grid();
  g->SpecialRow()->SetCellsText("无区域");
  g->SpecialRow()->SetVisible(true);
  EXPECT_EQ(g->TopDataOffset(), 1) << "the special row sits above the records";
  // Null is the special row's value: it is selected.
  g->SetKeyValue(Variant(1));
  g->SetKeyValue(Null());
  EXPECT_TRUE(g->SpecialRow()->Selected);
  EXPECT_EQ(g->SelectedText(), "无区域");
  // Down from the special row takes the first record; Up on it goes back.
  Press(VK_DOWN);
  EXPECT_EQ(g->KeyValue(), Variant(1));
  EXPECT_FALSE(g->SpecialRow()->Selected);
  Press(VK_UP);
  EXPECT_TRUE(g->KeyValue().IsNull());
  EXPECT_TRUE(g->SpecialRow()->Selected);
  // A key not in the list: the special row, unless it stands for its value
  // only.
  g->SetKeyValue(Variant(9));
  EXPECT_TRUE(g->SpecialRow()->Selected);
  g->SpecialRow()->SetShowIfNotInKeyList(false);
  g->SetKeyValue(Variant(2));
  g->SetKeyValue(Variant(8));
  EXPECT_FALSE(g->SpecialRow()->Selected);
  EXPECT_FALSE(g->KeyRowVisible());
  g->SetKeyValue(Null());
  PumpVcl();
  ComposeScreen();
  EXPECT_TRUE(SaveWindowPng(g->Handle(), String(QUILLA_TEST_TMP) + "/lookupgrid_special_row.png"));
}

TEST_F(DBLookupGridsEhTest, AClickChoosesTheRowUnderTheMouseAndTheWheelOnlyScrolls) {
  auto* g = Grid(3);
  g->SpecialRow()->SetCellsText("全部");
  g->SpecialRow()->SetValue(Variant(0));
  g->SpecialRow()->SetVisible(true);
  PumpVcl();
  g->SetKeyValue(Variant(1));
  ClickAt(g, 20, RowY(g, 2));
  EXPECT_EQ(g->KeyValue(), Variant(3));
  // The special row's cells take the click too.
  const TRect specialCells = g->CellBounds(0, g->TopDataOffset() - 1);
  ClickAt(g, 20, (specialCells.top + specialCells.bottom) / 2);
  EXPECT_EQ(g->KeyValue(), Variant(0));
  EXPECT_TRUE(g->SpecialRow()->Selected);
  // The wheel moves the list, never the key.
  g->SetKeyValue(Variant(1));
  const POINT p = At(g, 20, RowY(g, 0));
  SimulateWheel(p.x, p.y, -120);
  PumpVcl();
  EXPECT_EQ(g->KeyValue(), Variant(1));
  EXPECT_GT(areas_->RecNo(), 3);
}

TEST_F(DBLookupGridsEhTest, TypingFindsTheFirstRecordBeginningWithTheText) {
  auto* g = Grid();
  g->SetKeyValue(Variant(5));
  TDBLookupGridEh::LastSearchTick = GetTickCount();
  Type("h");
  EXPECT_EQ(g->KeyValue(), Variant(1));
  Type("O");
  EXPECT_EQ(g->KeyValue(), Variant(2)) << "case aside, ho finds Hotel";
  EXPECT_EQ(g->SearchText(), "hO");
  // After a pause of more than two seconds a new search begins.
  TDBLookupGridEh::LastSearchTick -= 3000;
  Type("b");
  EXPECT_EQ(g->KeyValue(), Variant(3));
  EXPECT_EQ(g->SearchText(), "b");
  // Backspace clears the search; a text no record begins with moves nothing.
  Press(VK_BACK);
  EXPECT_EQ(g->SearchText(), "");
  Type("zz");
  EXPECT_EQ(g->KeyValue(), Variant(3));
  // Chinese text is searched as whole characters; the 33rd is ignored.
  TDBLookupGridEh::LastSearchTick -= 3000;
  Type("雅");
  EXPECT_EQ(g->KeyValue(), Variant(5));
  conn->Execute("INSERT INTO AreaInfoCL (AreaID, AreaName, IsUse, SysID) VALUES (6, '" + String(40, 'x') +
                "', 1, 7)");
  areas_->Close();
  areas_->Open();
  TDBLookupGridEh::LastSearchTick -= 3000;
  for (int i = 0; i < 34; ++i) Type("x");
  EXPECT_EQ(g->SearchText(), String(32, 'x'));
  EXPECT_EQ(g->KeyValue(), Variant(6));
}

TEST_F(DBLookupGridsEhTest, TheHeightSnapsToWholeRows) {
  auto* g = Grid();
  const int row = g->ListRowHeight();
  const int frame = g->FrameHeight();
  ASSERT_GT(row, 0);
  struct Case {
    int ask, rows;
  } cases[] = {{0, 1}, {1, 1}, {5, 5}, {500, 100}};
  for (const Case& c : cases) {
    g->FitToRows(c.ask);
    EXPECT_EQ(g->RowCount(), c.rows) << c.ask;
    EXPECT_EQ(g->Height(), frame + c.rows * row) << c.ask;
  }
  // A height between rows shrinks to whole rows, and to one row at least.
  g->SetBounds(10, 10, 200, frame + 3 * row + row / 2);
  EXPECT_EQ(g->Height(), frame + 3 * row);
  g->SetBounds(10, 10, 200, 2);
  EXPECT_EQ(g->Height(), frame + row);
  // Titles and the special row add their heights.
  g->FitToRows(3);
  g->SetTitlesVisible(true);
  EXPECT_GT(g->Height(), frame + 3 * row);
  EXPECT_EQ(g->RowCount(), 3);
}

TEST_F(DBLookupGridsEhTest, ColumnsShowTheSpecialRowsCellsAndMoveThemAlong) {
  auto* g = Grid();
  g->SetListField("AreaID;AreaName");
  g->SpecialRow()->SetCellsText("0;无区域");
  g->SpecialRow()->SetVisible(true);
  ASSERT_EQ(g->Columns()->Count(), 2);
  auto* id = static_cast<TDBLookupGridColumnEh*>(g->Columns()->Items(0));
  auto* name = static_cast<TDBLookupGridColumnEh*>(g->Columns()->Items(1));
  EXPECT_EQ(id->SpecCell()->Text(), "0");
  EXPECT_EQ(name->SpecCell()->Text(), "无区域");
  EXPECT_FALSE(name->SpecCell()->TextAssigned());
  // The cell's font follows the row's without becoming its own.
  g->SpecialRow()->Font()->SetSize(15);
  EXPECT_EQ(name->SpecCell()->Font()->Size(), 15);
  EXPECT_FALSE(name->SpecCell()->FontAssigned());
  // Moving the name column first reorders the list fields and the texts.
  g->SetListFieldIndex(1);
  name->SetIndex(0);
  EXPECT_EQ(g->ListField(), "AreaName;AreaID");
  EXPECT_EQ(g->SpecialRow()->CellsText(), "无区域;0");
  EXPECT_EQ(g->ListFieldIndex(), 0) << "it still names AreaName";
  EXPECT_EQ(g->ListFieldObject()->FieldName, "AreaName");
  // A text of its own makes the cell independent.
  auto* first = static_cast<TDBLookupGridColumnEh*>(g->Columns()->Items(0));
  first->SpecCell()->SetText("（无）");
  g->SpecialRow()->SetCellsText("x;y");
  EXPECT_EQ(first->SpecCell()->Text(), "（无）");
  EXPECT_TRUE(first->SpecCell()->TextAssigned());
}

TEST_F(DBLookupGridsEhTest, BadFieldNamesAreRefusedAndTheListStaysInactive) {
  auto* g = Grid();
  EXPECT_THROW(g->SetListField("Nope"), EDatabaseError);
  EXPECT_FALSE(g->ListActive());
  // An empty list field shows the key fields; a list field index beyond
  // the fields falls back to the first.
  g->SetListField("");
  EXPECT_TRUE(g->ListActive());
  EXPECT_EQ(g->ListFieldObject()->FieldName, "AreaID");
  g->SetListFieldIndex(7);
  g->SetListField("AreaName");
  EXPECT_EQ(g->ListFieldObject()->FieldName, "AreaName");
}

class PopupDataGridTest : public DBLookupGridsEhTest {
 protected:
  // A popup of the areas under a point of the form, shown without the focus.
  TPopupDataGridEh* Popup(CloseUps& log) {
    edit = Make<TEdit>(10, 10, 160, 24);
    edit->SetFocus();
    auto* p = new TPopupDataGridEh(owner.get());
    p->SetListSource(source);
    p->SetKeyField("AreaID");
    p->SetListField("AreaName");
    p->SpecialRow()->SetCellsText("无区域");
    p->SpecialRow()->SetVisible(true);
    p->SetAutoFitColWidths(true);
    p->HandleNeeded();
    p->SetBounds(0, 0, 160, 100);
    p->FitToRows(4);
    p->OnListCloseUp = TListCloseUpEventEh(&log, &CloseUps::CloseUp);
    const TPoint at = PlaceDropDownWindow(edit, p, paLeft);
    SetWindowPos(p->Handle(), HWND_TOPMOST, at.x, at.y, p->Width(), p->Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
    p->SetVisible(true);
    p->SizeGrip()->ShowGrip(true);
    PumpVcl();
    return p;
  }
  TEdit* edit = nullptr;
};

TEST_F(PopupDataGridTest, HoverFollowsThePointerReleaseChoosesAndOutsideCancels) {
  CloseUps log;
  auto* p = Popup(log);
  p->SetKeyValue(Variant(1));
  PumpVcl();
  ComposeScreen();
  EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/popupdatagrid_dropped.png"));
  // The pointer over a row chooses it without a button held.
  POINT over = At(p, 30, RowY(p, 2));
  SimulateMouseMove(over.x, over.y);
  PumpVcl();
  EXPECT_EQ(p->KeyValue(), Variant(3));
  EXPECT_TRUE(log.accepts.empty());
  // A release on a row accepts; the focus stays with the edit.
  ClickAt(p, 30, RowY(p, 1));
  EXPECT_EQ(p->KeyValue(), Variant(2));
  ASSERT_EQ(log.accepts, std::vector<bool>{true});
  EXPECT_TRUE(edit->Focused());
  // The special row is a choice as well.
  const TRect specialCells = p->CellBounds(0, p->TopDataOffset() - 1);
  ClickAt(p, 30, (specialCells.top + specialCells.bottom) / 2);
  EXPECT_TRUE(p->KeyValue().IsNull());
  EXPECT_EQ(log.accepts.size(), 2u);
  // Pressed inside and released outside the window: cancelled.
  const POINT a = At(p, 30, RowY(p, 0)), b = At(p, 30, p->Height() + 40);
  SimulateDrag(a.x, a.y, b.x, b.y, 3);
  PumpVcl();
  ASSERT_EQ(log.accepts.size(), 3u);
  EXPECT_FALSE(log.accepts.back());
  // Keys the owner hands over move the choice.
  p->SetKeyValue(Variant(2));
  WORD key = VK_DOWN;
  p->ForwardKeyDown(key, TShiftState{});
  EXPECT_EQ(p->KeyValue(), Variant(3));
}

TEST_F(PopupDataGridTest, AReadOnlyPopupDoesNotFollowThePointer) {
  CloseUps log;
  auto* p = Popup(log);
  p->SetListReadOnly(true);
  p->SetKeyValue(Variant(1));
  POINT over = At(p, 30, RowY(p, 3));
  SimulateMouseMove(over.x, over.y);
  PumpVcl();
  EXPECT_EQ(p->KeyValue(), Variant(1));
}

TEST_F(DBLookupGridsEhTest, AFieldValueListIsSortedCaseAsideAndKeptUntilTheDataChanges) {
  conn->Execute("INSERT INTO AreaInfoCL (AreaID, AreaName, IsUse, SysID) VALUES (6, 'hall', 1, 7)");
  conn->Execute("INSERT INTO AreaInfoCL (AreaID, AreaName, IsUse, SysID) VALUES (7, 'Bar', 1, 7)");
  areas_->Close();
  areas_->Open();
  areas_->Locate("AreaID", Variant(3), TLocateOptions{});
  auto list = std::make_shared<TDatasetFieldValueListEh>();
  list->SetDataSet(areas_);
  list->SetFieldName("AreaName");
  auto texts = [&] {
    std::vector<String> v;
    TStrings* s = list->ValueStrings();
    for (int i = 0; i < s->Count(); ++i) v.push_back(s->Strings(i));
    return v;
  };
  // Sorted, each text once regardless of case (the first met stays).
  const std::vector<String> first = texts();
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first[0], "Bar");
  EXPECT_EQ(first[1], "Hall");
  EXPECT_EQ(first[2], "Hotel");
  EXPECT_TRUE(areas_->Eof()) << "the walk leaves the dataset at its end";
  EXPECT_FALSE(list->Stale());
  // Scrolling keeps the list; the same field name again too.
  areas_->Next();
  list->SetFieldName("AreaName");
  EXPECT_FALSE(list->Stale());
  // A posted change makes the next call gather again.
  areas_->Edit();
  areas_->FieldByName("AreaName")->SetAsString("Attic");
  areas_->Post();
  EXPECT_TRUE(list->Stale());
  EXPECT_EQ(texts().front(), "Attic");
  // A field the dataset lacks gives an empty list on every call.
  list->SetFieldName("Nope");
  EXPECT_TRUE(texts().empty());
  EXPECT_TRUE(list->Stale());
}

namespace {
struct ImageChoice : TObject {
  std::vector<TObject*> senders;
  void GetImage(TObject* Sender, int ItemIndex, int& ImageIndex) {
    senders.push_back(Sender);
    ImageIndex = ItemIndex % 2;  // two pictures, alternating
  }
};
}  // namespace

TEST_F(DBLookupGridsEhTest, ThePopupListSearchesAsCharactersComeAndShowsImages) {
  auto* edit = Make<TEdit>(10, 10, 160, 24);
  edit->SetFocus();
  auto* list = new TPopupListboxEh(edit, [](bool) {});
  const char* entries[] = {"Apple", "apricot", "Banana", "Cherry", "雅座", "包间"};
  for (const char* e : entries) list->Items()->Add(e);
  auto* images = new TImageList(form);
  for (TColor colour : {clRed, clBlue}) {
    TBitmap picture;
    picture.SetWidth(16);
    picture.SetHeight(16);
    picture.Canvas()->Brush()->SetColor(colour);
    picture.Canvas()->FillRect(TRect{0, 0, 16, 16});
    images->AddMasked(&picture, clFuchsia);
  }
  ImageChoice choice;
  list->SetImages(images);
  list->OnGetItemImageIndex = TClosure<void(TObject*, int, int&)>(&choice, &ImageChoice::GetImage);
  list->HandleNeeded();
  list->SetFont(edit->Font());
  list->SetBounds(0, 0, 160, 6 * list->ItemHeight() + list->BorderSize());
  const TPoint at = PlaceDropDownWindow(edit, list, paLeft);
  SetWindowPos(list->Handle(), HWND_TOPMOST, at.x, at.y, list->Width(), list->Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  list->SetVisible(true);
  PumpVcl();
  // The owner hands typed characters to the list as its WM_CHAR.
  auto typed = [&](const String& text) {
    size_t i = 0;
    while (i < text.size()) {
      size_t n = 1;
      const auto b = static_cast<unsigned char>(text[i]);
      UINT code = b;
      if (b >= 0xE0) {
        n = 3;
        code = ((b & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F);
      }
      SendMessage(list->Handle(), WM_CHAR, code, 0);
      i += n;
    }
    PumpVcl();
    return list->ItemIndex();
  };
  list->SearchTick = GetTickCount();
  EXPECT_EQ(typed("a"), 0);
  EXPECT_EQ(typed("PR"), 1) << "case aside, apr finds apricot";
  EXPECT_EQ(list->SearchText(), "aPR");
  list->SearchTick -= 3000;  // a pause of three seconds starts anew
  EXPECT_EQ(typed("b"), 2);
  EXPECT_EQ(list->SearchText(), "b");
  SendMessage(list->Handle(), WM_CHAR, VK_BACK, 0);
  EXPECT_EQ(list->SearchText(), "");
  EXPECT_EQ(typed("雅"), 4);
  list->SearchTick -= 3000;
  typed(String(40, 'c'));
  EXPECT_EQ(list->SearchText(), String(32, 'c')) << "the 33rd character no longer extends the search";
  EXPECT_TRUE(edit->Focused());
  // Entries show their images left of the text; the owner picks them.
  list->SetItemIndex(2);
  list->Invalidate();
  PumpVcl();
  ComposeScreen();
  EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/popuplist_images.png"));
  ASSERT_FALSE(choice.senders.empty());
  EXPECT_EQ(choice.senders.front(), edit);
  const auto pixelOfRow = [&](int row) {
    const POINT p = At(list, 1 + 2 + 8, row * list->ItemHeight() + list->ItemHeight() / 2);
    return GetScreenPixel(p.x, p.y);
  };
  EXPECT_EQ(pixelOfRow(0), static_cast<COLORREF>(ColorToRGB(clRed)));
  EXPECT_EQ(pixelOfRow(1), static_cast<COLORREF>(ColorToRGB(clBlue)));
}

TEST_F(DBLookupGridsEhTest, DraggingBelowTheListScrollsFasterTheFartherTheMouseIs) {
  auto* g = Grid(3);
  g->SetKeyValue(Variant(1));
  const POINT press = At(g, 20, RowY(g, 0));
  SimulateMouseDown(press.x, press.y);
  PumpVcl();
  // Within the rows the dragged row is the choice and nothing scrolls.
  const POINT inside = At(g, 20, RowY(g, 2));
  SimulateMouseMove(inside.x, inside.y);
  PumpVcl();
  EXPECT_EQ(g->KeyValue(), Variant(3));
  EXPECT_EQ(g->AutoScrollInterval(), -1);
  // Below the list: a step down each time, the interval shrinking with the
  // distance, never below nothing.
  for (int distance : {4, 10, 30}) {
    const POINT below = At(g, 20, g->ClientHeight() - 1 + distance);
    SimulateMouseMove(below.x, below.y);
    PumpVcl();
    EXPECT_EQ(g->AutoScrollInterval(), std::max(200 - 15 * distance, 0)) << distance;
  }
  EXPECT_GT(g->KeyValue().AsInteger(), 3);
  const POINT back = At(g, 20, RowY(g, 1));
  SimulateMouseUp(back.x, back.y);
  PumpVcl();
  EXPECT_EQ(g->AutoScrollInterval(), -1);
}

TEST_F(DBLookupGridsEhTest, TheScrollBarMovesTheListAndNotTheKey) {
  auto* g = Grid(2);
  g->SetKeyValue(Variant(1));
  struct Case {
    int code;
    int first_recno;  // the first record shown afterwards
  } cases[] = {{SB_LINEDOWN, 2}, {SB_PAGEDOWN, 3}, {SB_LINEUP, 2}, {SB_TOP, 1}, {SB_BOTTOM, 4}, {SB_PAGEUP, 3}};
  for (const Case& c : cases) {
    SendMessage(g->Handle(), WM_VSCROLL, static_cast<WPARAM>(c.code), 0);
    PumpVcl();
    EXPECT_EQ(areas_->RecNo() - g->DataLink()->ActiveRecord(), c.first_recno) << c.code;
    EXPECT_EQ(g->KeyValue(), Variant(1)) << c.code;
  }
  SCROLLINFO si{};
  si.cbSize = sizeof(si);
  si.fMask = SIF_ALL;
  GetScrollInfo(g->Handle(), SB_VERT, &si);
  EXPECT_EQ(si.nMax, 4) << "a sequenced list: one position per record";
  EXPECT_EQ(static_cast<int>(si.nPage), 2);
}

TEST_F(DBLookupGridsEhTest, AWidthSetOnAnAutomaticColumnSurvivesTheNextLayout) {
  auto* g = Grid();
  ASSERT_EQ(g->Columns()->Count(), 1);
  TColumnEh* c = g->Columns()->Items(0);
  ASSERT_TRUE(c->IsAutoColumn());
  g->SetAutoFitColWidths(false);
  c->SetWidth(77);
  g->RequestLayout();
  g->SetListField("AreaName");  // the same list again
  EXPECT_EQ(g->Columns()->Items(0)->Width(), 77);
  EXPECT_EQ(g->ColWidths(g->IndicatorOffset()), 77);
}

class LookupModeTest : public DBLookupGridsEhTest {
 protected:
  void SetUp() override {
    DBLookupGridsEhTest::SetUp();
    conn->Execute("delete from OrderInfo");
    conn->Execute("INSERT INTO OrderInfo (AreaID, OrderID, TableName6, SysID) VALUES (2, 'KC01', 'A1', 7)");
    orders = OpenOrdersWithAreaName(owner.get(), conn, areas_);
    ordersSource = new TDataSource(owner.get());
    ordersSource->SetDataSet(orders);
  }
  TADOQuery* orders = nullptr;
  TDataSource* ordersSource = nullptr;
};

TEST_F(LookupModeTest, ALookupFieldLendsItsListAndReceivesTheChosenKey) {
  auto* g = Make<TDBLookupGridEh>(10, 10, 200, 100);
  g->SetDataSourceOfKey(ordersSource);
  g->SetDataField("AreaName");
  PumpVcl();
  ASSERT_TRUE(g->LookupMode());
  EXPECT_TRUE(g->ListActive());
  EXPECT_EQ(g->KeyField(), "") << "the key belongs to the field";
  EXPECT_EQ(g->KeyValue(), Variant(2)) << "the record's key";
  EXPECT_EQ(g->SelectedText(), "Hotel");
  EXPECT_THROW(g->SetKeyField("AreaID"), EDatabaseError);
  EXPECT_THROW(g->SetListSource(source), EDatabaseError);
  // A click writes the row's key into the record's key field.
  g->SetTabStop(true);
  g->FitToRows(5);
  PumpVcl();
  ClickAt(g, 20, RowY(g, 2));
  EXPECT_EQ(orders->State(), dsEdit);
  EXPECT_EQ(orders->FieldByName("AreaID")->AsInteger(), 3);
  EXPECT_EQ(g->KeyValue(), Variant(3));
  orders->Post();
  // Without a data field the grid leaves lookup mode.
  g->SetDataField("");
  EXPECT_FALSE(g->LookupMode());
  EXPECT_FALSE(g->ListActive());
}

TEST_F(LookupModeTest, AListLinkedBackToTheKeysSourceIsRefused) {
  // The orders as their own list: choosing would move the record that
  // receives the key.
  auto* g = Make<TDBLookupGridEh>(10, 10, 200, 100);
  g->SetListSource(ordersSource);
  g->SetDataSourceOfKey(ordersSource);
  EXPECT_THROW(g->SetKeyField("OrderID"), EDatabaseError);
  EXPECT_FALSE(g->ListActive());
}

TEST_F(PopupDataGridTest, AListOpenedAboveItsEditKeepsItsGripAwayFromIt) {
  CloseUps log;
  // The form low on the screen: there is no room below the edit.
  form->SetBounds(20, GetSystemMetrics(SM_CYSCREEN) - 80, 520, 70);
  PumpVcl();
  auto* p = Popup(log);
  EXPECT_LT(p->Top(), edit->ClientToScreen(TPoint{0, 0}).y) << "placed above the edit";
  EXPECT_EQ(p->SizeGrip()->Corner(), GripTopRight);
  ComposeScreen();
  EXPECT_TRUE(SaveScreenPng(String(QUILLA_TEST_TMP) + "/popupdatagrid_above.png"));
  // Never smaller than a scroll bar's width and arrow.
  SetWindowPos(p->Handle(), nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpVcl();
  EXPECT_GE(p->Width(), GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_GE(p->Height(), GetSystemMetrics(SM_CYVSCROLL));
}

TEST_F(DBLookupGridsEhTest, SizingAColumnOfAFittedListSizesTheWholeList) {
  auto* g = Grid();
  g->SetListField("AreaID;AreaName");
  g->SetTitlesVisible(true);
  g->SetLookupOptions(TDBLookupGridEhOptions{dlgColLinesEh, dlgColumnResizeEh});
  g->Columns()->Items(0)->SetWidth(40);
  g->Columns()->Items(1)->SetWidth(100);
  g->SetAutoFitColWidths(true);
  g->SetClientWidth(g->ColumnsWidthToFit());
  PumpVcl();
  const int before = g->Width();
  // The border right of the first title, dragged 30 pixels to the right.
  const TRect title = g->CellBounds(g->IndicatorOffset(), 0);
  const POINT a = At(g, title.right - 1, (title.top + title.bottom) / 2);
  SimulateDrag(a.x, a.y, a.x + 30, a.y, 6);
  PumpVcl();
  ComposeScreen();
  EXPECT_TRUE(SaveWindowPng(g->Handle(), String(QUILLA_TEST_TMP) + "/lookupgrid_titles.png"));
  EXPECT_GT(g->Columns()->Items(0)->Width(), 40);
  EXPECT_GT(g->Width(), before) << "the list grows with its column";
}

// The lookup grid writes its columns only when they are its own, not the
// ones it built from the list fields.
TEST_F(DBLookupGridsEhTest, OnlyCustomisedColumnsAreWrittenToTheForm) {
  auto* g = Grid();
  ASSERT_EQ(g->Columns()->Count(), 1);
  EXPECT_FALSE(g->Columns()->IsCustomized());
  EXPECT_EQ(WriteComponentText(g).find("Columns = <"), String::npos);
  g->Columns()->Add()->SetFieldName("AreaName");
  PumpVcl();
  EXPECT_TRUE(g->Columns()->IsCustomized());
  EXPECT_NE(WriteComponentText(g).find("Columns = <"), String::npos);
}
