// Voucher management end to end: vouchers and their use records on a copy
// of the built database, the window and its dialog driven by injected keys,
// then the rows stored, the messages shown, the footers and what is handed
// to the grid print preview.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "IdleScript.h"
#include "PosTestSupport.h"
#include "UGridPrintSeam.h"
#include "UTakenIncomAddEditForm.h"
#include "UTakenIncomForm.h"
#include "UWriteConflicts.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"

namespace {

// Gives the day as yyyy-MM-dd text, the form these tests store in RelDateTime, so a result can be
// compared with the column as a plain string: Day(0) is today, Day(1) yesterday.
String Day(int daysAgo) { return FormatDateTime("yyyy-MM-dd", Date() - daysAgo); }

// Filled by the preview procedure that SetUp installs. Calls adds up over the whole test, while
// the other fields hold the latest call's arguments. The pointers are borrowed from the window.
struct Printed {
  int Calls = 0;
  TComponent* Owner = nullptr;
  TDBGridEh* Grid = nullptr;
  String Title;
  String Footer;
};

// The footer texts as the grid paints them, after the window's own handler.
struct FooterSpy : TObject {
  // The grid's present handler is copied to inner in the initialiser list, before the body
  // replaces it; taken afterwards, inner would be the spy itself and Get would call itself without
  // end.
  explicit FooterSpy(TDBGridEh* Grid) : grid(Grid), inner(Grid->OnGetFooterParams) {
    grid->OnGetFooterParams = TGetFooterParamsEventEh(this, &FooterSpy::Get);
  }
  // Writes to the grid, so a spy has to go before its window does. The tests keep spies as locals,
  // which end with the test body, before TearDown deletes the form.
  ~FooterSpy() override { grid->OnGetFooterParams = inner; }
  void Get(TObject* Sender, int DataCol, int Row, TColumnEh* Column, TFont* Font, TColor& Background,
           TAlignment& Alignment, TGridDrawState State, String& Text) {
    // Text is passed by reference and filled in by the window's handler, so that handler has to
    // run before the text is recorded.
    inner(Sender, DataCol, Row, Column, Font, Background, Alignment, State, Text);
    texts[Column->FieldName()] = Text;
  }
  // Repaints the grid and answers the footer text painted for that field. Clearing first means an
  // earlier paint cannot supply the answer: a column that was not painted this time gives an empty
  // string.
  String operator[](const String& field) {
    texts.clear();
    grid->Invalidate();
    grid->Update();
    Application->ProcessMessages();
    return texts[field];
  }
  TDBGridEh* grid;
  TGetFooterParamsEventEh inner;
  std::map<String, String> texts;
};

}  // namespace

class TakenIncomTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    // Both tables are emptied so that the tests can state exact counts, sums and the first
    // proposed number, whatever rows the copied database came with.
    Exec("delete from TakenIncomTable");
    Exec("delete from TakenIncomTableRec");
    // The procedure that was installed before is kept in saved for TearDown. The lambda holds
    // this, so it must not stay installed after the fixture is gone.
    saved = SetGridPrintPreviewProc([this](TComponent* owner, TDBGridEh* grid, const String& title,
                                           const String& footer) {
      ++printed.Calls;
      printed.Owner = owner;
      printed.Grid = grid;
      printed.Title = title;
      printed.Footer = footer;
    });
  }
  // The order matters: the preview procedure and the script go first, so that neither can reach a
  // window being deleted, and the form goes before the base class takes down its own set-up. A
  // test that has already deleted its form leaves Form null, which delete accepts.
  void TearDown() override {
    SetGridPrintPreviewProc(saved);
    script.Detach();
    delete Form;
    Form = nullptr;
    Pump();
    PosTest::TearDown();
  }

  // The value goes into the SQL unquoted, as a number, so it needs a point for decimals ("20.5");
  // the number, date and state are quoted as texts. The row is written behind the window's back,
  // so an open list shows it after a refresh.
  void Voucher(const String& id, const char* value, int daysAgo, const char* state = "有效") {
    Exec("insert into TakenIncomTable (TokenIncomeID, TokenIncome, RelDateTime, TokenIncomeState, Remarks, SysID) "
         "values (" + SqlQuoted(id) + ", " + value + ", " + SqlQuoted(Day(daysAgo)) + ", " + SqlQuoted(state) +
         ", '*', 7)");
  }
  // Puts the use at 12:30 on its day, so a period ending today has to reach past midday to include
  // a record made with daysAgo 0. Member and order are the same fixed texts for every record.
  void Use(const String& id, const char* value, int daysAgo) {
    Exec("insert into TakenIncomTableRec (TokenIncomeID, TokenIncome, MemberCode, MemberName, UseDateTime, "
         "Remarks, OrderID, SysID) values (" + SqlQuoted(id) + ", " + value + ", '13800001', '张伟', " +
         SqlQuoted(Day(daysAgo) + " 12:30:00") + ", '*', 'KC261212123000', 7)");
  }
  // Overwrites Form without deleting an earlier window, so a test that opens more than once must
  // delete the previous one itself, as the last test does in its loop.
  void Open() {
    Form = new TTakenIncomForm(nullptr);
    Form->SetUIf(MakeUIf());
    Form->Show();
    Pump();
  }
  // Walks the data set the window shows and ends on its first row. The current row is therefore
  // lost: a test that picks a voucher with Locate has to do so after its last call of this.
  std::vector<String> Listed(TDataSet* set, const char* field) {
    std::vector<String> out;
    for (set->First(); !set->Eof(); set->Next()) out.push_back(set->FieldByName(field)->AsString());
    set->First();
    return out;
  }
  std::vector<String> Vouchers() { return Listed(SetDM->asTakenIncomTable, "TokenIncomeID"); }
  // Joins the boxes in the order shown, as "caption|text;" for each, so one comparison checks
  // their number, order and wording. With no box shown the result is empty.
  String BoxesText() {
    String out;
    for (const TShownBox& b : Boxes()) out += b.Caption + "|" + b.Text + ";";
    return out;
  }
  // Runs an action that opens the dialog; `steps` run on the dialog.
  void WithDialog(TAction* action, std::vector<std::function<void(TTakenIncomAddEditForm*)>> steps) {
    // The script is attached before the action is executed because the steps need the dialog on
    // screen, and it closes again before the test goes on. Each step must therefore leave the
    // dialog saved, cancelled or ready for the next step. Anything a test wants to check later is
    // copied to its locals, as the dialog is no longer there to ask.
    std::vector<std::function<void()>> wrapped;
    for (auto& step : steps)
      wrapped.push_back([step] {
        auto* dialog = dynamic_cast<TTakenIncomAddEditForm*>(Screen->ActiveForm());
        // ASSERT_NE returns from this step's lambda alone: the step is skipped and the failure
        // recorded, but the test itself continues after the action.
        ASSERT_NE(dialog, nullptr);
        step(dialog);
      });
    script.Set(std::move(wrapped));
    script.Attach();
    action->Execute();
    Pump();
    script.Detach();
  }

  TTakenIncomForm* Form = nullptr;
  TIdleScript script;
  Printed printed;
  TGridPrintPreviewProc saved;
};

TEST_F(TakenIncomTest, ProposedNumberIsTheNumericMaximumPlusOne) {
  // A number is proposed by value and not by text order. For "9" and "10" text order would give 9
  // + 1 = 10, which is taken; by value it is 11. In the last case "007" counts as 7 and gives 8,
  // and "A7" does not raise it.
  struct Case {
    std::vector<String> ids;
    int next;
  };
  const Case cases[] = {
      {{}, 1},
      {{"1", "2", "3", "4", "5"}, 6},
      {{"9", "10"}, 11},  // as texts "9" is the largest
      {{"A7", "3", "007"}, 8},
  };
  // Opened once, before the rows of the cases exist, and not refreshed between them, so
  // NextTokenID has to answer from the stored rows and not from the list loaded here.
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    Exec("delete from TakenIncomTable");
    for (const String& id : c.ids) Voucher(id, "10", 0);
    EXPECT_EQ(Form->NextTokenID(), c.next);
  }
  // With "9" and "10" the dialog shows 11 and adding it succeeds.
  Exec("delete from TakenIncomTable");
  Voucher("9", "10", 0);
  Voucher("10", "10", 0);
  String shown;
  bool readOnly = false;
  // The fields are read before F5 is pressed, since a successful save closes the dialog.
  WithDialog(Form->atAdd, {[&](TTakenIncomAddEditForm* d) {
                             shown = d->etTokenIncomeID->Text();
                             readOnly = d->etTokenIncomeID->ReadOnly();
                             Press(VK_F5);
                           }});
  EXPECT_EQ(shown, "11");
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(Count("TakenIncomTable", "TokenIncomeID = '11'"), 1);
}

TEST_F(TakenIncomTest, AddStoresTheDialogsValues) {
  Open();
  String caption, date;
  WithDialog(Form->atAdd, {[&](TTakenIncomAddEditForm* d) {
                             caption = d->suBaseForm->GetCaption();
                             date = FormatDateTime("yyyy-MM-dd", d->dtRelDateTime->Date());
                             EXPECT_EQ(d->etTokenIncome->Text(), "1.00");
                             EXPECT_EQ(d->etRemarks->Text(), "*");
                             EXPECT_EQ(d->cbTokenIncomeState->Text(), "有效");
                             // The face value has the focus: 0 is accepted on adding.
                             ClearFocusedEdit();
                             Type("0");
                             Press(VK_F5);
                           }});
  EXPECT_EQ(caption, "代金劵信息[增加]");
  EXPECT_EQ(date, Day(0));
  auto row = Query("select * from TakenIncomTable");
  ASSERT_EQ(row->RecordCount(), 1);
  EXPECT_EQ(row->FieldByName("TokenIncomeID")->AsString(), "1");
  // Currency() is zero, the face value typed above. Adding accepts it, while changing a voucher to
  // 0 is refused, as a later test checks.
  EXPECT_EQ(row->FieldByName("TokenIncome")->AsCurrency(), Currency());
  EXPECT_EQ(row->FieldByName("RelDateTime")->AsString(), Day(0));
  EXPECT_EQ(row->FieldByName("TokenIncomeState")->AsString(), "有效");
  EXPECT_EQ(row->FieldByName("Remarks")->AsString(), "*");
  // The dialog step never enters a SysID; 7 is also what the rows inserted by Voucher and Use
  // carry.
  EXPECT_EQ(row->FieldByName("SysID")->AsInteger(), 7);
  EXPECT_EQ(Vouchers(), std::vector<String>{"1"}) << "listed at once";

  // A typed number: an empty one and a taken one are refused, the dialog
  // stays open; closing it drops the new row.
  Boxes().clear();
  bool stillOpen = false;
  WithDialog(Form->atAdd, {[&](TTakenIncomAddEditForm* d) {
                             // Turning automatic numbering off is what makes the number field
                             // writable; with it on, the field is read-only and shows the proposed
                             // number.
                             d->cbAutoCode->SetChecked(false);
                             EXPECT_FALSE(d->etTokenIncomeID->ReadOnly());
                             d->etTokenIncomeID->SetFocus();
                             ClearFocusedEdit();
                             // The first F5 meets an empty number and Return answers that message.
                             // The "1" then typed must land in the same field, and the second F5
                             // is refused because voucher 1 was stored in the first half of the
                             // test. The second Return answers that message.
                             Press(VK_F5);
                             Press(VK_RETURN);
                             Type("1");
                             Press(VK_F5);
                             Press(VK_RETURN);
                           },
                           [&](TTakenIncomAddEditForm* d) {
                             // A separate step, so that the keys of the first one have been
                             // handled before this is read. mrNone means that neither refusal has
                             // ended the dialog; F4 then leaves it without saving.
                             stillOpen = d->Visible() && d->ModalResult() == mrNone;
                             Press(VK_F4);
                           }});
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(BoxesText(), "提示|请代金劵编号！;提示|代金劵编号重复！;");
  EXPECT_EQ(Count("TakenIncomTable"), 1);
  EXPECT_EQ(Vouchers(), std::vector<String>{"1"});
}

// A voucher number typed with leading zeros is shown, checked and stored as
// typed, however often its field is left: 01, a stored voucher's number, is
// refused as taken, 00012 is stored as 00012.
TEST_F(TakenIncomTest, ATypedNumberKeepsItsLeadingZeros) {
  Voucher("01", "10", 0);
  Open();
  for (const String id : {"01", "00012"}) {
    SCOPED_TRACE(id);
    // Decides what this round expects: for "01" a message, a dialog that stays open and a second
    // look at the field; for "00012" a plain save.
    const bool taken = id == "01";
    Boxes().clear();
    std::vector<String> shown;
    WithDialog(Form->atAdd, {[&](TTakenIncomAddEditForm* d) {
                               d->cbAutoCode->SetChecked(false);
                               d->etTokenIncomeID->SetFocus();
                               ClearFocusedEdit();
                               Type(id);
                               // Left for the check box, back, and left again.
                               Press(VK_TAB);
                               // Tab, Shift+Tab and Tab again leave the number field twice, so a
                               // conversion to a number on leaving, 00012 to 12, would show in the
                               // text read below.
                               Press(VK_TAB, SIM_SHIFT);
                               Press(VK_TAB);
                               // The keys are still queued at this point; without this the field
                               // would be read before it had been left.
                               Pump();
                               EXPECT_FALSE(d->etTokenIncomeID->Focused());
                               shown.push_back(d->etTokenIncomeID->Text());
                               Press(VK_F5);
                               // Return is pressed just for the round that expects a message; with
                               // no box to take it, the key would go to whichever window has the
                               // focus.
                               if (taken) Press(VK_RETURN);
                             },
                             [&](TTakenIncomAddEditForm* d) {
                               if (!taken) return;
                               shown.push_back(d->etTokenIncomeID->Text());
                               Press(VK_F4);
                             }});
    // "01" is read twice, before saving and after the refusal, and "00012" once, so the expected
    // list has two copies or one of the typed text.
    EXPECT_EQ(shown, std::vector<String>(taken ? 2 : 1, id));
    EXPECT_EQ(BoxesText(), taken ? "提示|代金劵编号重复！;" : "");
  }
  EXPECT_EQ(Count("TakenIncomTable"), 2);
  EXPECT_EQ(Count("TakenIncomTable", "TokenIncomeID = '00012'"), 1);
}

// A face value with cents is stored as typed, whichever digits the input
// method gives.
TEST_F(TakenIncomTest, FaceValueKeepsItsCents) {
  Open();
  struct Typing {
    const char* typed;
    const char* after;  // typed once the refusal of a character is answered
  };
  // Three ways to the same 20.50: plain characters, full-width digits and point, and "20元", where
  // the 20 stays, the 元 is refused with a message, and ".50" is typed after the message is
  // answered.
  for (const Typing& t : {Typing{"20.50", nullptr}, Typing{"２０．５０", nullptr}, Typing{"20元", ".50"}}) {
    SCOPED_TRACE(t.typed);
    Exec("delete from TakenIncomTable");
    WithDialog(Form->atAdd, {[&](TTakenIncomAddEditForm*) {
                               ClearFocusedEdit();
                               Type(t.typed);
                               if (t.after) {
                                 Press(VK_RETURN);  // the field says it takes no 元
                                 Type(t.after);
                               }
                               Press(VK_F5);
                             }});
    auto row = Query("select TokenIncome from TakenIncomTable");
    ASSERT_EQ(row->RecordCount(), 1);
    EXPECT_EQ(row->FieldByName("TokenIncome")->AsCurrency(), StrToCurr("20.50"));
  }
  // The stored amounts could be right and an error still have been logged on the way, so the log
  // must not exist either.
  EXPECT_FALSE(std::filesystem::exists(Folder + "EventLog/Error.txt"));
}

// Editing only a voucher's state keeps its face value to the cent.
TEST_F(TakenIncomTest, EditingTheStateKeepsTheCents) {
  Voucher("7", "20.50", 0);
  Open();
  // The edit action works on the list's current row, so the voucher is made current first.
  ASSERT_TRUE(SetDM->asTakenIncomTable->Locate("TokenIncomeID", Variant(String("7")), TLocateOptions{}));
  String shown;
  WithDialog(Form->atEdit, {[&](TTakenIncomAddEditForm* d) {
                              shown = d->etTokenIncome->Text();
                              d->cbTokenIncomeState->SetFocus();
                              // Down moves the state from 有效 to 无效. The face value is not touched,
                              // so what is saved for it comes from the text the dialog loaded,
                              // which must keep the .50.
                              Press(VK_DOWN);
                              Press(VK_F5);
                            }});
  EXPECT_EQ(shown, "20.50");
  auto row = Query("select * from TakenIncomTable where TokenIncomeID = '7'");
  ASSERT_EQ(row->RecordCount(), 1);
  EXPECT_EQ(row->FieldByName("TokenIncomeState")->AsString(), "无效");
  EXPECT_EQ(row->FieldByName("TokenIncome")->AsCurrency(), StrToCurr("20.50"));
}

// An issue date stored as a text the dialog cannot read as a date (a time
// of day after it, from an import) opens as an empty field, and a voucher
// edited for its state keeps that text as stored.
TEST_F(TakenIncomTest, AnIssueDateTheDialogCannotReadIsKeptAsStored) {
  // Inserted with its own SQL because Voucher writes a bare day, which the dialog can read.
  const String stored = Day(0) + " 08:00";
  Exec("insert into TakenIncomTable (TokenIncomeID, TokenIncome, RelDateTime, TokenIncomeState, Remarks, SysID) "
       "values ('9', 30, " + SqlQuoted(stored) + ", '有效', '*', 7)");
  Open();
  ASSERT_TRUE(SetDM->asTakenIncomTable->Locate("TokenIncomeID", Variant(String("9")), TLocateOptions{}));
  // Starts as true, so the check below also fails if the dialog step never ran.
  bool dated = true;
  WithDialog(Form->atEdit, {[&](TTakenIncomAddEditForm* d) {
                              dated = d->dtRelDateTime->Checked();
                              d->cbTokenIncomeState->SetFocus();
                              Press(VK_DOWN);
                              Press(VK_F5);
                            }});
  EXPECT_FALSE(dated) << "an empty field";
  auto row = Query("select * from TakenIncomTable where TokenIncomeID = '9'");
  ASSERT_EQ(row->RecordCount(), 1);
  EXPECT_EQ(row->FieldByName("TokenIncomeState")->AsString(), "无效");
  EXPECT_EQ(row->FieldByName("RelDateTime")->AsString(), stored);
}

TEST_F(TakenIncomTest, EditRefusesAZeroFaceValueAndKeepsTheNumber) {
  Voucher("4", "40", 0);
  Voucher("5", "50", 0);
  Open();
  ASSERT_TRUE(SetDM->asTakenIncomTable->Locate("TokenIncomeID", Variant(String("5")), TLocateOptions{}));
  Boxes().clear();
  String caption, number;
  bool numberEnabled = true, autoEnabled = true;
  WithDialog(Form->atEdit, {[&](TTakenIncomAddEditForm* d) {
                              caption = d->suBaseForm->GetCaption();
                              number = d->etTokenIncomeID->Text();
                              numberEnabled = d->etTokenIncomeID->Enabled();
                              autoEnabled = d->cbAutoCode->Enabled();
                              EXPECT_EQ(d->etTokenIncome->Text(), "50.00");
                              // The state is changed before the refused save, and the 无效 checked
                              // at the end shows that the choice outlives the refusal.
                              d->cbTokenIncomeState->SetItemIndex(1);
                              ClearFocusedEdit();
                              Type("0");
                              Press(VK_F5);
                              Press(VK_RETURN);
                            },
                            [&](TTakenIncomAddEditForm* d) {
                              EXPECT_EQ(d->ModalResult(), mrNone) << "refused";
                              // After the refusal the face value must have the focus again or
                              // still, since the 0 is cleared and 20 typed without setting it.
                              ClearFocusedEdit();
                              Type("20");
                              Press(VK_F5);
                            }});
  EXPECT_EQ(caption, "代金劵信息[修改]");
  EXPECT_EQ(number, "5");
  EXPECT_FALSE(numberEnabled);
  EXPECT_FALSE(autoEnabled);
  EXPECT_EQ(BoxesText(), "提示|请输入代金劵面值！;");
  auto row = Query("select * from TakenIncomTable where TokenIncomeID = '5'");
  ASSERT_EQ(row->RecordCount(), 1);
  EXPECT_EQ(row->FieldByName("TokenIncome")->AsCurrency(), StrToCurr("20"));
  EXPECT_EQ(Scalar("select TokenIncome from TakenIncomTable where TokenIncomeID = '4'").AsCurrency(),
            StrToCurr("40"))
      << "only the chosen voucher changed";
  EXPECT_EQ(row->FieldByName("TokenIncomeState")->AsString(), "无效");
}

TEST_F(TakenIncomTest, EmptyListsAnswerAndDeletesAsk) {
  Open();
  struct Case {
    TAction* action;
    int page;
    const char* box;
  };
  // The table takes its actions from Form, so the window has to be open first. atPrint1 stands
  // here twice because the same action serves both pages and goes by the active one.
  const Case cases[] = {
      {Form->atEdit, 0, "提示|没有记录可以操作！;"},
      {Form->atDelete, 0, "提示|没有记录可以操作！;"},
      {Form->atPrint1, 0, "提示|没有信息可供打印;"},
      {Form->atDeleteTRec, 1, "提示|没有记录可以删除操作！;"},
      {Form->atPrint1, 1, "提示|没有信息可供打印;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    Form->pcTakenIncom->SetActivePageIndex(c.page);
    Boxes().clear();
    // Queued ahead of the action because the box holds Execute until it is answered; a key pressed
    // on the following line would come too late.
    Press(VK_RETURN);  // waits in the queue for the message box
    c.action->Execute();
    Pump();
    EXPECT_EQ(BoxesText(), c.box);
  }
  EXPECT_EQ(printed.Calls, 0) << "nothing to print opens no preview";

  Voucher("1", "10", 0);
  Voucher("2", "20", 0);
  Use("1", "10", 0);
  Form->pcTakenIncom->SetActivePageIndex(0);
  // The rows were inserted by SQL after the window had loaded its empty list; without this refresh
  // Locate would not find voucher 2.
  Press(VK_F5);
  Pump();
  ASSERT_TRUE(SetDM->asTakenIncomTable->Locate("TokenIncomeID", Variant(String("2")), TLocateOptions{}));
  // No keeps the chosen voucher, yes deletes it.
  for (BYTE answer : {BYTE('N'), BYTE('Y')}) {
    Boxes().clear();
    Press(answer);
    Form->atDelete->Execute();
    Pump();
    EXPECT_EQ(BoxesText(), "提示|删除之后将不能恢复，真的要删除！;");
  }
  EXPECT_EQ(Vouchers(), std::vector<String>{"1"});
  EXPECT_EQ(Count("TakenIncomTable"), 1);
  Form->pcTakenIncom->SetActivePageIndex(1);
  // Lets the page change take effect, so the use record is loaded and current before its delete
  // action runs.
  Pump();
  Press('Y');
  Form->atDeleteTRec->Execute();
  Pump();
  EXPECT_EQ(Count("TakenIncomTableRec"), 0);
}

TEST_F(TakenIncomTest, ListsThePeriodWithCountsAndSums) {
  // The default period starts yesterday, so vouchers 1 and 2 are in it and voucher 3, three days
  // old, is not: 2 vouchers, 10 + 20.5 = 30.50. Amounts are shown with two decimals although 20.5
  // was stored.
  Voucher("1", "10", 0);
  Voucher("2", "20.5", 1);  // the first day of the default period
  Voucher("3", "30", 3);
  Use("1", "10", 0);
  Use("2", "20.5", 1);
  Use("3", "30", 2);
  Open();
  EXPECT_EQ(Form->Caption(), "代金劵管理");
  EXPECT_EQ(Form->pcTakenIncom->GetActivePageIndex(), 0);
  EXPECT_EQ(Vouchers(), (std::vector<String>{"1", "2"}));
  TDBGridEh* g = Form->TakenIncomTableGrid;
  FooterSpy vouchers(g);
  EXPECT_EQ(vouchers["TokenIncomeID"], "数量:2张");
  EXPECT_EQ(vouchers["TokenIncome"], "30.50");
  PosTest::SaveWindowPng(Form, "voucher_window");

  // The use records follow the page change.
  Form->pcTakenIncom->SetActivePageIndex(1);
  Pump();
  EXPECT_EQ(Listed(SetDM->asTakenIncomTableRec, "TokenIncomeID"), (std::vector<String>{"1", "2"}));
  TDBGridEh* r = Form->TakenIncomTableRecGrid;
  FooterSpy records(r);
  EXPECT_EQ(records["AutoID"], "记录:2条");
  EXPECT_EQ(records["TokenIncome"], "30.50");
  PosTest::SaveWindowPng(Form, "voucher_use_window");
  // Starting two days back brings in the third use record: 3 records, 30.50 + 30 = 60.50. The spy
  // repaints on each lookup, so it reads the new footers.
  Form->dtBeginDateRec->SetDateTime(Date() - 2);
  Press(VK_F5);
  Pump();
  EXPECT_EQ(records["AutoID"], "记录:3条");
  EXPECT_EQ(records["TokenIncome"], "60.50");

  // Printing hands the page's grid, title and footer line to the preview.
  Press(VK_F3);
  Pump();
  EXPECT_EQ(printed.Calls, 1);
  EXPECT_EQ(printed.Owner, Form);
  EXPECT_EQ(printed.Grid, r);
  EXPECT_EQ(printed.Title, "代金卷使用明细表");
  EXPECT_EQ(printed.Footer, "打印:超级用户 时间:" + Day(0));
  Form->pcTakenIncom->SetActivePageIndex(0);
  Pump();
  Press(VK_F3);
  Pump();
  // Calls is not reset between the two prints, so 2 means one more preview for the voucher page.
  EXPECT_EQ(printed.Calls, 2);
  EXPECT_EQ(printed.Grid, g);
  EXPECT_EQ(printed.Title, "代金劵管理明细表");

  // The dialog as it shows a voucher being changed.
  WithDialog(Form->atEdit, {[](TTakenIncomAddEditForm* d) {
                              PosTest::SaveWindowPng(d, "voucher_dialog");
                              Press(VK_F4);
                            }});
}

// A voucher edited in its dialog while another PC of the shop changes it:
// a face value the other PC changed is not written over (the user is told,
// and the list shows the voucher as stored); a change of another column
// meanwhile is no conflict, and both stay.
TEST_F(TakenIncomTest, AnEditIsNotWrittenOverWhatAnotherPCChangedMeanwhile) {
  // Elsewhere is the SQL the other PC runs, Told whether the user gets the conflict message, and
  // Stored the condition the row must meet afterwards.
  struct Case {
    const char* What;
    const char* Elsewhere;
    bool Told;
    const char* Stored;
  };
  // The dialog opens on 20.50 and the user types 25. If the other PC has stored 30 meanwhile, 30
  // stays and 25 is dropped; if it changed the remarks, the new remarks and the 25 are both
  // stored.
  const Case cases[] = {
      {"the face value", "update TakenIncomTable set TokenIncome = 30 where TokenIncomeID = '7'", true,
       "TokenIncome = 30"},
      {"the remarks", "update TakenIncomTable set Remarks = '他处备注' where TokenIncomeID = '7'", false,
       "TokenIncome = 25 and Remarks = '他处备注'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Exec("delete from TakenIncomTable");
    Voucher("7", "20.50", 0);
    Open();
    ASSERT_TRUE(SetDM->asTakenIncomTable->Locate("TokenIncomeID", Variant(String("7")), TLocateOptions{}));
    Boxes().clear();
    WithDialog(Form->atEdit, {[&](TTakenIncomAddEditForm* d) {
                                // Runs once the dialog is open, so the dialog holds the values
                                // from before the other PC's change, which is what makes the
                                // conflict possible.
                                AtAnotherPC(c.Elsewhere);
                                d->etTokenIncome->SetFocus();
                                ClearFocusedEdit();
                                Type("25");
                                Press(VK_F5);
                                if (c.Told) Press(VK_RETURN);
                              }});
    EXPECT_EQ(BoxesText(), c.Told ? String("提示|") + kRowChangedText + ";" : String());
    EXPECT_EQ(Count("TakenIncomTable", String("TokenIncomeID = '7' and ") + c.Stored), 1);
    // Compares the list's current row with a fresh read of the table, so a list still showing 25
    // or 20.50 after the refused save would fail.
    EXPECT_EQ(SetDM->asTakenIncomTable->FieldByName("TokenIncome")->AsCurrency(),
              Scalar("select TokenIncome from TakenIncomTable where TokenIncomeID = '7'").AsCurrency())
        << "the list shows the voucher as stored";
    // The next round opens a window of its own, so this one is deleted here and its remaining
    // messages are handled before the voucher is replaced.
    delete Form;
    Form = nullptr;
    Pump();
  }
}
