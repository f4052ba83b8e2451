// The record view dialog over a scratch table, driven while it is on the
// screen as a person would: one record edited through each kind of control,
// the question when closing with changes, a control borrowed from the form
// and given back, the F2 memo window, the navigator button that opens it,
// and both layouts saved as pictures.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "../../platform/vcl/LaterTestUtil.h"
#include "../../pos/IdleScript.h"
#include "GridATestSupport.h"
#include "Wwdbcomb.h"
#include "Wwmemo.h"
#include "rtl/Utf8.h"
#include "vcl/Forms.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "wwDateTimePicker.h"
#include "wwrcdvw.h"

namespace {

void Pump() { Application->ProcessMessages(); }

POINT Middle(TControl* c) {
  POINT p{c->Width() / 2, c->Height() / 2};
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    ClientToScreen(w->Handle(), &p);
    return p;
  }
  p.x += c->Left();
  p.y += c->Top();
  ClientToScreen(c->Parent()->Handle(), &p);
  return p;
}

void ClickOn(TControl* c) {
  POINT p = Middle(c);
  SimulateClick(p.x, p.y);
  Pump();
}

// A click that closes a modal window: the window's own loop takes it.
void ClickToClose(TControl* c) {
  POINT p = Middle(c);
  SimulateClick(p.x, p.y);
}

class RecordViewTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("create table Members (Id LONG primary key, Name TEXT(20), Joined DATETIME, Vip TEXT(1), Level TEXT(10), "
        "Remark MEMO, Balance CURRENCY)");
    Run("insert into Members values (1, '张三', 45000, 'Y', '金卡', '老顾客', 12.5)");
    Run("insert into Members values (2, '李四', 45100, 'N', '银卡', '', 0)");
    Query = Open("select * from Members order by Id");
    Query->FieldByName("Name")->SetDisplayLabel("姓名");
    Query->FieldByName("Joined")->SetDisplayLabel("入会日期");
    Query->FieldByName("Vip")->SetDisplayLabel("贵宾");
    Query->FieldByName("Level")->SetDisplayLabel("等级");
    Query->FieldByName("Remark")->SetDisplayLabel("备注");
    Query->FieldByName("Balance")->SetDisplayLabel("余额");
    Query->FieldByName("Id")->SetDisplayLabel("编号");
    Query->FieldByName("Id")->ReadOnly = true;
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Query);
    Form = std::make_unique<TForm>(Application);
    Form->SetBounds(20, 20, 360, 200);
    Form->SetCaption("会员");
    Combo = new TwwDBComboBox(Form.get());
    Combo->SetName("cbLevel");
    Combo->SetParent(Form.get());
    Combo->SetBounds(30, 40, 90, 21);
    for (const char* level : {"金卡", "银卡", "普通"}) Combo->Items()->Add(level);
    Dialog = new TwwRecordViewDialog(Form.get());
    Dialog->SetDataSource(Source);
    Dialog->Caption = "会员资料";
    Dialog->ControlType()->Add("Vip;CheckBox;Y;N");
    Dialog->ControlType()->Add("Level;Combo;cbLevel");
    Dialog->ControlInfoInDataset = false;
    Form->Show();
    Pump();
  }
  void TearDown() override {
    Script.Detach();
    Form.reset();
    GridADbTest::TearDown();
  }
  // The control made for a field while the window is open.
  TControl* ControlOf(const String& field) {
    for (TControl* c : Dialog->ControlList())
      if (IsPublishedProp(c, "DataField") && GetStrProp(c, "DataField") == field) return c;
    return nullptr;
  }
  String Png(const String& name) { return String(QUILLA_TEST_TMP) + "/" + name; }
  // Opens the window, clicks into the date's picker, goes to its first
  // field, presses the keys and OK (Ctrl+Enter, or a click on the button,
  // which takes the focus first); the picker's text before OK.
  String KeysInJoinedThenOK(const std::function<void()>& Keys, bool ClickOK = false) {
    String shown;
    Script.Set({
        [] { Pump(); },
        [&] {
          auto* picker = static_cast<TwwDBDateTimePicker*>(ControlOf("Joined"));
          ASSERT_NE(picker, nullptr);
          ClickOn(picker);
          for (int i = 0; i < 4; ++i) SimulateKey(VK_LEFT);
          Keys();
          Pump();
          shown = picker->Text();
          if (ClickOK) ClickToClose(Dialog->OKButton());
          else SimulateKey(VK_RETURN, SIM_CONTROL);
        },
    });
    Script.Attach();
    EXPECT_TRUE(Dialog->Execute());
    Script.Detach();
    return shown;
  }

  TListedQuery* Query = nullptr;
  TDataSource* Source = nullptr;
  std::unique_ptr<TForm> Form;
  TwwDBComboBox* Combo = nullptr;
  TwwRecordViewDialog* Dialog = nullptr;
  TIdleScript Script;
};

TEST_F(RecordViewTest, EditsOneRecordWithEveryKindOfControl) {
  const TRect comboPlace = Combo->BoundsRect();
  struct Seen {
    String Kinds;
    bool ComboBorrowed = false;
    String LabelOfRemark;
    double Date = 0;
  } seen;
  Script.Set({
      [] { Pump(); },
      [&] {
        TwwRecordViewForm* f = Dialog->Form();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Caption(), "会员资料");
        for (const char* field : {"Id", "Name", "Joined", "Vip", "Level", "Remark", "Balance"}) {
          TControl* c = ControlOf(field);
          seen.Kinds += String(field) + "=" + (c ? String(c->ClassName()) : String("-")) + " ";
        }
        seen.ComboBorrowed = Combo->Parent() == f->ScrollBox;
        EXPECT_EQ(Dialog->LabelList().size(), Dialog->ControlList().size());
        for (std::size_t i = 0; i < Dialog->ControlList().size(); ++i)
          if (Dialog->ControlList()[i] == ControlOf("Remark")) seen.LabelOfRemark = Dialog->LabelList()[i]->Caption();
        EXPECT_FALSE(ControlOf("Id")->Enabled()) << "a read-only field is shown disabled";
        // The name: typed over.
        ClickOn(ControlOf("Name"));
        SimulateKey(VK_HOME);
        SimulateKey(VK_END, SIM_SHIFT);
        SimulateText("王五");
        Pump();
        EXPECT_EQ(static_cast<TwwDBEdit*>(ControlOf("Name"))->Text(), "王五");
        // The check box: a click.
        ClickOn(ControlOf("Vip"));
        // The borrowed combo: typed.
        ClickOn(Combo);
        SimulateKey(VK_HOME);
        SimulateKey(VK_END, SIM_SHIFT);
        SimulateText("普通");
        Pump();
        // The memo: a second line.
        ClickOn(ControlOf("Remark"));
        SimulateKey(VK_END, SIM_CONTROL);
        SimulateKey(VK_RETURN);
        SimulateText("爱吃辣");
        Pump();
        // The balance.
        ClickOn(ControlOf("Balance"));
        SimulateKey(VK_HOME);
        SimulateKey(VK_END, SIM_SHIFT);
        SimulateText("30.25");
        Pump();
        // The date: a click on the picker, then the arrow key steps the field.
        auto* picker = static_cast<TwwDBDateTimePicker*>(ControlOf("Joined"));
        ClickOn(picker);
        SimulateKey(VK_UP);
        Pump();
        seen.Date = picker->DateTime();
        EXPECT_TRUE(SaveWindowPng(f->Handle(), Png("record_view_vertical.png")));
        SimulateKey(VK_RETURN, SIM_CONTROL);  // OK from the keyboard
      },
  });
  Script.Attach();
  EXPECT_TRUE(Dialog->Execute());
  Script.Detach();
  EXPECT_EQ(seen.Kinds,
            "Id=TwwDBEdit Name=TwwDBEdit Joined=TwwDBDateTimePicker Vip=TwwDBCheckBox Level=TwwDBComboBox "
            "Remark=TwwDBMemo Balance=TwwDBEdit ");
  EXPECT_TRUE(seen.ComboBorrowed);
  EXPECT_EQ(seen.LabelOfRemark, "备注");
  EXPECT_EQ(Dialog->Form(), nullptr);
  EXPECT_EQ(Query->State(), dsBrowse) << "OK posts the record";
  EXPECT_EQ(Query->FieldByName("Name")->AsString(), "王五");
  EXPECT_EQ(Query->FieldByName("Vip")->AsString(), "N");
  EXPECT_EQ(Query->FieldByName("Level")->AsString(), "普通");
  EXPECT_EQ(Query->FieldByName("Remark")->AsString(), "老顾客\r\n爱吃辣");
  EXPECT_EQ(Query->FieldByName("Balance")->AsString(), "30.25");
  EXPECT_NE(seen.Date, 45000);
  EXPECT_EQ(Query->FieldByName("Joined")->AsDateTime(), seen.Date);
  // The borrowed combo is back where it was.
  EXPECT_EQ(Combo->Parent(), Form.get());
  EXPECT_EQ(Combo->BoundsRect(), comboPlace);
  EXPECT_TRUE(Combo->Visible());
}

TEST_F(RecordViewTest, F2OpensTheMemoWindowWithTheTypedText) {
  String memoText, memoCaption;
  Script.Set({
      [] { Pump(); },
      [&] {
              ClickOn(ControlOf("Remark"));
              SimulateKey(VK_END, SIM_CONTROL);
        SimulateText("，常客");
        SimulateKey(VK_F2);
      },
      // In the memo window's own loop.
      [&] {
              if (auto* memo = dynamic_cast<TwwMemoDlg*>(Screen->ActiveForm())) {
          memoText = memo->Memo->Text();
          memoCaption = memo->Caption();
        }
        SimulateKey(VK_ESCAPE);
      },
      [&] { ClickToClose(Dialog->CancelButton()); },
  });
  Dialog->Options << rvoEnterToTab;
  Dialog->Options >> rvoConfirmCancel;
  Script.Attach();
  EXPECT_FALSE(Dialog->Execute());
  Script.Detach();
  EXPECT_EQ(memoText, "老顾客，常客");
  EXPECT_EQ(memoCaption, "备注");
  EXPECT_EQ(Query->FieldByName("Remark")->AsString(), "老顾客") << "Cancel drops the record's changes";
}

// F2 hands the memo's text to the field as the memo holds it (the field's
// own line breaks, no break added at the end), however often it is pressed,
// and the memo window opens with the caret where the person left it. OK in
// the memo window writes its text the same way. OK posts the record.
TEST_F(RecordViewTest, F2AndOKStoreTheMemoTextAsShown) {
  struct Case {
    String Stored;              // the field before the dialog opens
    std::vector<String> Typed;  // each round: Ctrl+End, this text, F2, Escape
    String InMemoWindow;        // typed at the end of the memo window in the last round, then F2
  } cases[] = {
      {"老顾客", {"，常客"}, ""},
      {"两行\r\n第二行", {"x", "x", "x"}, ""},
      {"两行\n第二行", {"x"}, "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Stored);
    Query->First();
    Query->Edit();
    Query->FieldByName("Remark")->SetAsString(c.Stored);
    Query->Post();
    std::vector<int> carets, expectedCarets;
    std::vector<String> shown, expectedShown;
    String expected = c.Stored;
    std::vector<std::function<void()>> steps{[] { Pump(); }};
    for (std::size_t round = 0; round < c.Typed.size(); ++round) {
      expected += c.Typed[round];
      expectedShown.push_back(expected);
      expectedCarets.push_back(static_cast<int>(Utf8Count(expected)));
      const bool last = round + 1 == c.Typed.size();
      steps.push_back([&, round] {
        ClickOn(ControlOf("Remark"));
        SimulateKey(VK_END, SIM_CONTROL);
        SimulateText(c.Typed[round]);
        SimulateKey(VK_F2);
      });
      // In the memo window's own loop.
      steps.push_back([&, last] {
        if (auto* memo = dynamic_cast<TwwMemoDlg*>(Screen->ActiveForm())) {
          shown.push_back(memo->Memo->Text());
          carets.push_back(memo->Memo->SelStart());
        }
        if (last && !c.InMemoWindow.empty()) {
          SimulateText(c.InMemoWindow);
          SimulateKey(VK_F2);
        } else {
          SimulateKey(VK_ESCAPE);
        }
      });
    }
    expected += c.InMemoWindow;
    steps.push_back([&] { ClickToClose(Dialog->OKButton()); });
    Script.Set(steps);
    Script.Attach();
    EXPECT_TRUE(Dialog->Execute());
    Script.Detach();
    EXPECT_EQ(shown, expectedShown);
    EXPECT_EQ(carets, expectedCarets) << "the memo window opens with the caret at the end of the typed text";
    EXPECT_EQ(Query->State(), dsBrowse);
    EXPECT_EQ(Query->FieldByName("Remark")->AsString(), expected);
  }
}

TEST_F(RecordViewTest, HorizontalLayoutFlowsInRows) {
  Dialog->Style = rvsHorizontal;
  Dialog->Selected()->Add("Name\t10\t姓名\tF");
  Dialog->Selected()->Add("Joined\t12\t入会日期\tF");
  Dialog->Selected()->Add("Vip\t1\t贵宾\tF");
  Dialog->Selected()->Add("-");  // names no field: a new row
  Dialog->Selected()->Add("Level\t8\t等级\tF");
  Dialog->Selected()->Add("Balance\t10\t余额\tT");
  Dialog->Selected()->Add("Remark\t30\t备注\tF");
  std::vector<std::pair<int, int>> places;
  Script.Set({[] { Pump(); },
              [&] {
                for (TControl* c : Dialog->ControlList()) places.push_back({c->Left(), c->Top()});
                EXPECT_TRUE(SaveWindowPng(Dialog->Form()->Handle(), Png("record_view_horizontal.png")));
                ClickToClose(Dialog->OKButton());
              }});
  Script.Attach();
  EXPECT_TRUE(Dialog->Execute());
  Script.Detach();
  ASSERT_EQ(places.size(), 6u);
  EXPECT_EQ(places[0].second, places[1].second) << "name and date share the first row";
  EXPECT_EQ(places[1].second, places[2].second);
  EXPECT_GT(places[3].second, places[0].second) << "the entry without a field breaks the row";
  EXPECT_EQ(places[3].first, 5);
  EXPECT_EQ(places[3].second, places[4].second);
  EXPECT_GT(places[5].second, places[4].second) << "the memo takes a row of its own";
  EXPECT_EQ(places[5].first, 5);
}

TEST_F(RecordViewTest, WarnsWithoutAnActiveDataSetAndOpensFromTheNavigator) {
  std::vector<std::unique_ptr<Later>> answers;
  Query->Close();
  answers.push_back(std::make_unique<Later>([] { SimulateKey(VK_RETURN); }));
  EXPECT_FALSE(Dialog->Execute());
  Dialog->SetDataSource(nullptr);
  answers.push_back(std::make_unique<Later>([] { SimulateKey(VK_RETURN); }));
  EXPECT_FALSE(Dialog->Execute());
  Query->Open();

  // The navigator's record view button makes a dialog of its own.
  auto* nav = new TwwDBNavigator(Form.get());
  nav->SetParent(Form.get());
  nav->SetBounds(10, 100, 300, 25);
  nav->SetDataSource(Source);
  nav->SetButtonStyleSet({nbsFirst, nbsNext, nbsRecordViewDialog});
  Pump();
  TwwNavButton* view = nullptr;
  for (int i = 0; i < nav->Buttons()->Count(); ++i)
    if (nav->Buttons()->Items(i)->Style() == nbsRecordViewDialog) view = nav->Buttons()->Items(i);
  ASSERT_NE(view, nullptr);
  String caption;
  Script.Set({[] { Pump(); }, [&] {
                if (Screen->ActiveForm()) caption = Screen->ActiveForm()->Caption();
                SimulateKey(VK_ESCAPE);
              }});
  Script.Attach();
  ClickOn(view);
  Script.Detach();
  EXPECT_EQ(caption, "Record View");
  ASSERT_NE(dynamic_cast<TwwRecordViewDialog*>(view->Dialog()), nullptr);
  EXPECT_EQ(view->Dialog()->GetPrimaryDataSet(), Query);
}

TEST_F(RecordViewTest, AsksBeforeThrowingChangesAway) {
  // Cancel with changes asks; "Cancel" in the question keeps the window,
  // "No" closes it and the record keeps its old values.
  std::vector<std::unique_ptr<Later>> answers;
  bool stillOpen = false;
  Script.Set({
      [] { Pump(); },
      [&] {
        ClickOn(ControlOf("Name"));
        SimulateKey(VK_HOME);
        SimulateKey(VK_END, SIM_SHIFT);
        SimulateText("改名");
        Pump();
        answers.push_back(std::make_unique<Later>([] { SimulateKey(VK_ESCAPE); }));  // the question's Cancel
        ClickToClose(Dialog->CancelButton());
      },
      [&] {
        stillOpen = Dialog->Form() != nullptr;
        answers.push_back(std::make_unique<Later>([] { SimulateKey('N'); }));
        ClickToClose(Dialog->CancelButton());
      },
  });
  Script.Attach();
  EXPECT_FALSE(Dialog->Execute());
  Script.Detach();
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(Query->State(), dsBrowse);
  EXPECT_EQ(Query->FieldByName("Name")->AsString(), "张三");
  EXPECT_EQ(Combo->Parent(), Form.get());

  // Escape in a changed edit first undoes the typing; the window's close box
  // then asks (the record is in edit mode) and "Yes" keeps the changes.
  String afterFirstEscape;
  Script.Set({
      [] { Pump(); },
      [&] {
        ClickOn(ControlOf("Balance"));
        SimulateKey(VK_HOME);
        SimulateKey(VK_END, SIM_SHIFT);
        SimulateText("99");
        Pump();
        SimulateKey(VK_ESCAPE);
        Pump();
        afterFirstEscape = static_cast<TwwDBEdit*>(ControlOf("Balance"))->Text();
        ClickOn(ControlOf("Name"));
        SimulateKey(VK_HOME);
        SimulateKey(VK_END, SIM_SHIFT);
        SimulateText("赵六");
        Pump();
        answers.push_back(std::make_unique<Later>([] { SimulateKey('Y'); }));
        Dialog->Form()->Close();
      },
  });
  Script.Attach();
  EXPECT_TRUE(Dialog->Execute());
  Script.Detach();
  EXPECT_EQ(afterFirstEscape, "12.5");
  EXPECT_EQ(Query->FieldByName("Name")->AsString(), "赵六");
  EXPECT_EQ(Query->FieldByName("Balance")->AsString(), "12.5");

  // Without changes Escape closes at once, without a question.
  Script.Set({[] { Pump(); }, [&] {
                ClickOn(ControlOf("Name"));
                SimulateKey(VK_ESCAPE);
              }});
  Script.Attach();
  EXPECT_FALSE(Dialog->Execute());
  Script.Detach();
  // A handler may take the question over.
  struct Warn : TObject {
    int Calls = 0;
    void Ask(TForm*, bool& CanClose) {
      ++Calls;
      CanClose = true;
    }
  } warn;
  Dialog->OnCancelWarning = TwwCancelEvent(&warn, &Warn::Ask);
  Script.Set({[] { Pump(); }, [&] {
                ClickOn(ControlOf("Name"));
                SimulateText("x");
                Pump();
                ClickToClose(Dialog->CancelButton());
              }});
  Script.Attach();
  EXPECT_FALSE(Dialog->Execute());
  Script.Detach();
  EXPECT_EQ(warn.Calls, 1);
  EXPECT_EQ(Query->FieldByName("Name")->AsString(), "赵六");
}

// Without rvoModalForm the window stays open beside the caller: Execute
// returns at once, the person edits and moves on with Enter (rvoEnterToTab),
// and OK posts the record and closes the window. With rvoStayOnTopForm the
// window stays above the others while another window is active.
TEST_F(RecordViewTest, ModelessWindowStaysOnTopAndEnterMovesOn) {
  Dialog->Options >> rvoModalForm;
  Dialog->Options << rvoEnterToTab << rvoStayOnTopForm;
  ASSERT_TRUE(Dialog->Execute());
  Pump();
  TwwRecordViewForm* f = Dialog->Form();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(IsWindowVisible(f->Handle()));
  EXPECT_FALSE(f->Modal());
  // Enter moves from the name to the next control that takes the focus.
  ClickOn(ControlOf("Name"));
  SimulateKey(VK_HOME);
  SimulateKey(VK_END, SIM_SHIFT);
  SimulateText("周九");
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_EQ(f->ActiveControl(), ControlOf("Joined"));
  EXPECT_TRUE(f->Visible()) << "Enter does not close the window";
  // The memo gives Enter up to moving on as well.
  ClickOn(ControlOf("Remark"));
  SimulateKey(VK_RETURN);
  Pump();
  EXPECT_NE(f->ActiveControl(), ControlOf("Remark"));
  EXPECT_EQ(Query->FieldByName("Remark")->AsString(), "老顾客");
  // Another window takes the activation: the record view stays on top.
  Form->SetFocus();
  Pump();
  EXPECT_NE(GetWindowLong(f->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  ClickOn(ControlOf("Name"));
  EXPECT_EQ(GetWindowLong(f->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "active again: an ordinary window";
  EXPECT_TRUE(SaveScreenPng(Png("record_view_modeless.png")));
  ClickOn(Dialog->OKButton());
  Pump();
  EXPECT_EQ(Dialog->Form(), nullptr);
  EXPECT_EQ(Query->State(), dsBrowse);
  EXPECT_EQ(Query->FieldByName("Name")->AsString(), "周九");
}

// rvoLabelsBeneathControl in the horizontal layout: each label sits under
// its control instead of above it.
TEST_F(RecordViewTest, LabelsBeneathTheirControls) {
  Dialog->Style = rvsHorizontal;
  Dialog->Options << rvoLabelsBeneathControl;
  Dialog->Selected()->Add("Name\t10\t姓名\tF");
  Dialog->Selected()->Add("Joined\t12\t入会日期\tF");
  Dialog->Selected()->Add("Balance\t10\t余额\tF");
  std::vector<std::pair<TRect, TRect>> pairs;  // control, label
  Script.Set({[] { Pump(); },
              [&] {
                for (std::size_t i = 0; i < Dialog->ControlList().size(); ++i)
                  pairs.push_back({Dialog->ControlList()[i]->BoundsRect(), Dialog->LabelList()[i]->BoundsRect()});
                EXPECT_TRUE(SaveWindowPng(Dialog->Form()->Handle(), Png("record_view_labels_beneath.png")));
                ClickToClose(Dialog->OKButton());
              }});
  Script.Attach();
  EXPECT_TRUE(Dialog->Execute());
  Script.Detach();
  ASSERT_EQ(pairs.size(), 3u);
  for (const auto& [control, label] : pairs) {
    EXPECT_GE(label.top, control.bottom) << "the label is beneath";
    EXPECT_LT(label.top - control.bottom, 10);
    EXPECT_NEAR(label.left, control.left, 1);
  }
  EXPECT_EQ(pairs[0].first.top, pairs[1].first.top) << "the controls share a row";
}

// A memo field whose text is rich text gets a rich edit (a plain one keeps
// the memo: see the test of every kind of control).
TEST_F(RecordViewTest, RichTextMemoGetsARichEdit) {
  Run("update Members set Remark = '{\\rtf1\\ansi {\\b VIP} customer}' where Id = 1");
  Query->Close();
  Query->Open();
  Dialog->Options >> rvoConfirmCancel;
  String kind;
  Script.Set({[] { Pump(); },
              [&] {
                TControl* c = ControlOf("Remark");
                kind = c ? String(c->ClassName()) : String("-");
                ClickToClose(Dialog->CancelButton());
              }});
  Script.Attach();
  EXPECT_FALSE(Dialog->Execute());
  Script.Detach();
  EXPECT_EQ(kind, "TwwDBRichEdit");
}

// A rich-text memo counts as changed only once something is typed into it:
// Cancel without typing closes at once, after typing it asks first.
TEST_F(RecordViewTest, RichTextMemoAsksOnCancelOnlyAfterTyping) {
  Run("update Members set Remark = '{\\rtf1\\ansi {\\b VIP} customer}' where Id = 1");
  Query->Close();
  Query->Open();
  ASSERT_TRUE(Dialog->Options.Contains(rvoConfirmCancel));
  struct Warn : TObject {
    int Calls = 0;
    void Ask(TForm*, bool& CanClose) {
      ++Calls;
      CanClose = true;
    }
  } warn;
  Dialog->OnCancelWarning = TwwCancelEvent(&warn, &Warn::Ask);
  struct Case {
    bool ClickInto;
    const char* Typed;
    int Questions;
  } cases[] = {{false, "", 0}, {true, "", 0}, {true, "好", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    warn.Calls = 0;
    String kind;
    Script.Set({[] { Pump(); },
                [&] {
                  TControl* memo = ControlOf("Remark");
                  kind = memo ? String(memo->ClassName()) : String("-");
                  if (c.ClickInto) ClickOn(memo);
                  SimulateText(c.Typed);
                  Pump();
                  ClickToClose(Dialog->CancelButton());
                }});
    Script.Attach();
    EXPECT_FALSE(Dialog->Execute());
    Script.Detach();
    EXPECT_EQ(kind, "TwwDBRichEdit");
    EXPECT_EQ(warn.Calls, c.Questions);
    EXPECT_EQ(Query->State(), dsBrowse);
    EXPECT_EQ(Query->FieldByName("Remark")->AsString(), "{\\rtf1\\ansi {\\b VIP} customer}");
  }
}

// F2 in a memo bound to a read-only field opens the memo window to read
// only: its text cannot be changed and it has no Cancel button.
TEST_F(RecordViewTest, F2OnAReadOnlyFieldOpensTheMemoWindowToReadOnly) {
  auto* memo = new TwwDBMemo(Form.get());
  memo->SetParent(Form.get());
  memo->SetBounds(150, 40, 180, 60);
  memo->SetDataSource(Source);
  memo->SetDataField("Remark");
  Query->FieldByName("Remark")->ReadOnly = true;
  Pump();
  bool readOnly = false, cancelShown = true;
  String text;
  Script.Set({[] { Pump(); },
              [&] {
                if (auto* dlg = dynamic_cast<TwwMemoDlg*>(Screen->ActiveForm())) {
                  readOnly = dlg->Memo->ReadOnly();
                  cancelShown = dlg->CancelBtn->Visible();
                  text = dlg->Memo->Text();
                  SimulateText("x");
                  Pump();
                  text += "|" + dlg->Memo->Text();
                }
                SimulateKey(VK_ESCAPE);
              }});
  ClickOn(memo);
  ASSERT_TRUE(memo->Focused());
  Script.Attach();
  SimulateKey(VK_F2);
  Pump();
  Script.Detach();
  EXPECT_TRUE(readOnly);
  EXPECT_FALSE(cancelShown);
  EXPECT_EQ(text, "老顾客|老顾客");
  EXPECT_EQ(Query->State(), dsBrowse);
}

}  // namespace

// A day typed in part (one digit of two) into the date's picker is posted
// with Ctrl+Enter, the focus still in the picker.
TEST_F(RecordViewTest, APartlyTypedDayIsPostedWithTheRecord) {
  const String shown = KeysInJoinedThenOK([] {
    SimulateKey(VK_RIGHT);
    SimulateKey(VK_RIGHT);  // the day
    SimulateKey('2');
  });
  EXPECT_EQ(Query->State(), dsBrowse);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Query->FieldByName("Joined")->AsDateTime()), "2023-03-02") << shown;
}

// F2 in the date's picker finishes a year typed in part with the whole
// date's check, as a key that leaves the field does, and OK (clicked)
// posts it: two digits are a year of the epoch's century, three the year as
// written (018, the year 18, is refused and the record keeps its date).
TEST_F(RecordViewTest, F2FinishesAYearTypedInPart) {
  const struct {
    const char* Digits;
    const char* Stored;
  } cases[] = {{"25", "2025-03-15"}, {"7", "2007-03-15"}, {"018", "2023-03-15"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Digits);
    Query->First();
    Query->Edit();
    Query->FieldByName("Joined")->SetAsDateTime(EncodeDate(2023, 3, 15));
    Query->Post();
    const String shown = KeysInJoinedThenOK([&] {
      for (const char* d = c.Digits; *d; ++d) SimulateKey(static_cast<BYTE>(*d));  // the year
      SimulateKey(VK_F2);
    }, true);
    EXPECT_EQ(Query->State(), dsBrowse);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Query->FieldByName("Joined")->AsDateTime()), c.Stored) << shown;
  }
}
