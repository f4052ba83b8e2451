// Record-by-record filtering by an application event: the rows it leaves, the
// hourglass while it rejects, Escape switching it off, and reading fields of
// the record under test.
#include <gtest/gtest.h>

#include "GridATestSupport.h"
#include "gridA/wwLocalFilter.h"
#include "vcl/Forms.h"

namespace {

// Each test starts with three rows that differ where it matters: Qty is 3, NULL and 7, and one
// Note is NULL. Ordering by ID fixes their sequence, so the tests can index what the handler saw
// by row.
class LocalFilterTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("CREATE TABLE Dish (ID COUNTER, Name TEXT(30), Qty LONG, Price CURRENCY, Note MEMO)");
    Run("INSERT INTO Dish (Name, Qty, Price, Note) VALUES ('Cola', 3, 5.5, 'cold')");
    Run("INSERT INTO Dish (Name, Qty, Price, Note) VALUES ('Fries', NULL, 8, NULL)");
    Run("INSERT INTO Dish (Name, Qty, Price, Note) VALUES ('Tea', 7, 4, 'hot 中文')");
    Q = Open("select * from Dish order by ID");
    Filter = std::make_unique<TwwLocalFilter>(Q);
  }
  void TearDown() override {
    // The filter was built on Q, so it goes before the base fixture is torn down. The cursor
    // belongs to the shared Screen and is reset so that no state leaks into the next test.
    Filter.reset();
    Screen->SetCursor(crDefault);
    GridADbTest::TearDown();
  }
  String Names() {
    String r;
    // Starting from First makes the result independent of where the query stood; the walk leaves
    // it at Eof.
    for (Q->First(); !Q->Eof(); Q->Next()) r += (r.empty() ? "" : ",") + Q->FieldByName("Name")->AsString();
    return r;
  }
  // 250 more rows, and a window to queue keys for.
  TForm* LongRun() {
    // Reopening makes the new rows visible, 3 + 250 = 253 in all. The form belongs to Owner, so
    // callers don't delete it, and HandleNeeded gives it a window that PostMessage can address.
    Q->Close();
    for (int i = 0; i < 250; ++i) Run("INSERT INTO Dish (Name, Qty) VALUES ('R', 1)");
    Q->Open();
    auto* form = new TForm(Owner.get());
    form->HandleNeeded();
    return form;
  }
  TListedQuery* Q = nullptr;
  std::unique_ptr<TwwLocalFilter> Filter;
};

TEST_F(LocalFilterTest, EventDecidesRowsAndOptionsSwitchItOff) {
  std::vector<TCursor> seen;
  Filter->SetOnFilter([&](TDataSet*, bool& accept) {
    seen.push_back(Screen->Cursor());
    accept = Filter->FilterFieldParam("Qty")->AsInteger() > 5;
  });
  EXPECT_EQ(Names(), "Tea");
  // The hourglass from the first rejection until the read is over.
  ASSERT_GE(seen.size(), 3u);
  // The handler records the cursor before it decides. Cola (3 > 5 is false) is the first
  // rejection, so the change shows only from the second call, for Fries.
  EXPECT_NE(seen[0], crHourGlass);
  EXPECT_EQ(seen[1], crHourGlass);
  EXPECT_EQ(Screen->Cursor(), crArrow);

  // Without ofoEnabled the handler stays set but no longer decides, so all three rows return.
  Filter->SetOnFilterOptions({ofoShowHourGlass});
  EXPECT_EQ(Names(), "Cola,Fries,Tea");
  Filter->SetOnFilterOptions({ofoEnabled, ofoShowHourGlass});
  Q->Refresh();
  EXPECT_EQ(Names(), "Tea");
  Filter->SetOnFilter(nullptr);
  EXPECT_EQ(Names(), "Cola,Fries,Tea");
}

TEST_F(LocalFilterTest, FieldParamsOfTheRecordUnderTest) {
  struct Row {
    String Name, Note;
    TFieldType IdType, QtyType;
    bool QtyNull;
    double Price;
  };
  std::vector<Row> rows;
  Filter->SetOnFilter([&](TDataSet*, bool&) {
    Row r;
    // The lower-case name still finds the column Name, so the lookup ignores case.
    r.Name = Filter->FilterFieldParam("name")->AsString();
    r.Note = Filter->FilterFieldParam("Note")->AsString();
    r.IdType = Filter->FilterFieldParam("ID")->DataType;
    // Type and null state are copied out before Price is asked for, because the next call refills
    // the same TParam and the pointer would then describe another field.
    TParam* qty = Filter->FilterFieldParam("Qty");
    r.QtyType = qty->DataType;
    r.QtyNull = qty->IsNull();
    r.Price = Filter->FilterFieldParam("Price")->AsFloat();
    EXPECT_EQ(qty, Filter->FilterFieldParam("Name"));  // one parameter, reused
    rows.push_back(r);
  });
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Note, "cold");
  EXPECT_EQ(rows[2].Note, "hot 中文");
  EXPECT_EQ(rows[1].Name, "Fries");
  EXPECT_TRUE(rows[1].QtyNull);
  EXPECT_EQ(rows[1].QtyType, ftInteger);  // blank, but typed
  EXPECT_EQ(rows[0].IdType, ftInteger);   // auto-increment comes back as integer
  EXPECT_DOUBLE_EQ(rows[0].Price, 5.5);
  EXPECT_THROW(Filter->FilterFieldParam("Nothing"), EDatabaseError);
  // The check above already proves that the call throws; without it, this block would pass
  // silently if nothing were thrown.
  try {
    Filter->FilterFieldParam("Nothing");
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.Message.find("Field 'Nothing' not found"), String::npos);
  }
}

TEST_F(LocalFilterTest, EscapeSwitchesFilteringOffAtTheHundredthCall) {
  TForm* form = LongRun();
  MSG msg;
  // Key messages left in the queue are drained first, so the only Escape the filter can find is
  // the one posted below.
  while (PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  int escapes = 0, calls = 0;
  Filter->OnFilterEscape = [&](TDataSet*) { ++escapes; };
  Filter->SetOnFilterOptions({ofoEnabled, ofoCancelOnEscape});
  // Posted, not sent, the key waits in the queue until the filter looks for it. It must be there
  // before SetOnFilter, which runs the handler over the rows.
  PostMessage(form->Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
  Filter->SetOnFilter([&](TDataSet*, bool& accept) {
    ++calls;
    accept = false;
  });
  EXPECT_EQ(escapes, 1);
  EXPECT_EQ(calls, 100);
  EXPECT_FALSE(Filter->OnFilterOptions().Contains(ofoEnabled));
  // The 100 rows rejected before the stop stay out, which leaves 153.
  EXPECT_EQ(Q->RecordCount(), 253 - 100);  // the rest shown unfiltered
}

// The Escape pressed right after OK stands behind the release of the Enter
// (or behind keys typed while the filter runs): it still stops the run, and
// the other keys stay queued in their order.
TEST_F(LocalFilterTest, EscapeBehindOtherKeyMessagesStopsALongFilter) {
  TForm* form = LongRun();
  struct Key {
    UINT Message;
    WPARAM Vk;
  };
  const std::vector<std::vector<Key>> ahead = {
      {{WM_KEYUP, VK_RETURN}},
      {{WM_KEYUP, VK_RETURN}, {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}},
  };
  for (const std::vector<Key>& keys : ahead) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    Filter->SetOnFilterOptions({ofoEnabled, ofoCancelOnEscape});
    for (const Key& k : keys) PostMessage(form->Handle(), k.Message, k.Vk, 1);
    PostMessage(form->Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
    int calls = 0;
    Filter->SetOnFilter([&](TDataSet*, bool& accept) {
      ++calls;
      accept = false;
    });
    EXPECT_EQ(calls, 100) << keys.size();
    EXPECT_FALSE(Filter->OnFilterOptions().Contains(ofoEnabled)) << keys.size();
    // Removing the messages one by one checks both that they survived and their order. The final
    // peek then finds nothing, so the Escape itself was taken off the queue.
    for (const Key& k : keys) {
      ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) << keys.size();
      EXPECT_EQ(msg.message, k.Message);
      EXPECT_EQ(msg.wParam, k.Vk);
    }
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
  }
}

TEST_F(LocalFilterTest, ShortFormIgnoresTheOptions) {
  TwwLocalFilter proc(Q, true);
  // Dropping the fixture's filter leaves proc as the only one on Q. Its options are empty, without
  // ofoEnabled, yet rejecting every record still gives a count of 0.
  Filter.reset();
  proc.SetOnFilterOptions({});
  proc.SetOnFilter([](TDataSet*, bool& accept) { accept = false; });
  EXPECT_EQ(Q->RecordCount(), 0);
  EXPECT_NE(Screen->Cursor(), crHourGlass);
}

}  // namespace
