// The edit dialogs of the back office write back what the user did not
// change as it is stored: a value stored with more decimals than the dialog
// shows (by an older version, an import) stays as it was after an edit that
// did not touch it, also when the focus passed through its field; what the
// user types is what is stored.
#include <gtest/gtest.h>

#include <functional>

#include "IdleScript.h"
#include "MemberTestSupport.h"
#include "UBasicDataDialogs.h"
#include "UMemberEditZYForm.h"
#include "UMemberMainForm.h"
#include "UMemberTypeForm.h"
#include "USysSetEasyKCForm.h"
#include "UTakenIncomAddEditForm.h"
#include "UTakenIncomForm.h"
#include "UTypedNumber.h"
#include "USysSetDM.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "skin/SUIEdit.h"
#include "skin/SUIGroupBox.h"
#include "win/Simulate.h"

class UntouchedEditTest : public MemberTest {
 protected:
  void SetUp() override {
    MemberTest::SetUp();
    // Links the group box, which the settings window's form file names by
    // its class alone.
    delete new TsuiGroupBox(nullptr);
  }
  void TearDown() override {
    script.Detach();
    if (Window) Window->Close();
    delete Window;
    Window = nullptr;
    Pump();
    MemberTest::TearDown();
  }
  template <class T>
  T* OpenWindow() {
    auto* form = new T(nullptr);
    form->SetUIf(MakeUIf());
    form->Show();
    Pump();
    Window = form;
    return form;
  }
  // Runs Action; Step runs in the dialog it opens.
  void InDialog(TAction* Action, std::function<void()> Step) {
    script.Set({std::move(Step)});
    script.Attach();
    Action->Execute();
    Pump();
    script.Detach();
  }
  // The field of the dialog shown, when that dialog is a T.
  template <class T, class F>
  static std::function<TWinControl*()> FieldOf(F T::*Field) {
    return [Field]() -> TWinControl* {
      auto* dialog = dynamic_cast<T*>(Screen->ActiveForm());
      return dialog ? dialog->*Field : nullptr;
    };
  }
  static void Retype(TWinControl* Edit, const String& Text) {
    Edit->SetFocus();
    Pump();
    ClearFocusedEdit();
    Type(Text);
    Pump();
  }

  TCustomForm* Window = nullptr;
  TIdleScript script;
};

TEST_F(UntouchedEditTest, AValueTheUserLeftAsShownIsWrittenBackAsStored) {
  // A voucher issued today, which the vouchers window lists.
  Exec("insert into TakenIncomTable (TokenIncomeID, TokenIncome, RelDateTime, TokenIncomeState, Remarks, SysID) "
       "values ('88', 50, " + SqlQuoted(FormatDateTime("yyyy-MM-dd", Date())) + ", '有效', '', 7)");
  struct Case {
    const char* Dialog;
    const char* Row;  // table, column and the row's condition
    const char* Stored;
    const char* Typed;
    // Opens the dialog's window on the row; answers the edit action.
    std::function<TAction*()> Open;
    // The dialog's field of the value.
    std::function<TWinControl*()> Field;
  };
  const Case cases[] = {
      {"菜品信息[修改] 价格", "Menu.Price1 where MenuID = '01001'", "12.345", "12.34",
       [&] {
         auto* w = OpenWindow<TSysSetEasyKCForm>();
         EXPECT_TRUE(Db->asMenuSysSet->Locate("MenuID", Variant(String("01001")), TLocateOptions{}));
         return w->atEditMenuInfo;
       },
       FieldOf(&TMenuInfoEasyForm::etPrice1)},
      {"会员等级[编辑] 折扣", "MemInfoType.MemDiscount where MemTypeID = '101'", "0.875", "0.86",
       [&] {
         auto* w = OpenWindow<TMemberMainForm>();
         EXPECT_TRUE(Db->asMemInfoType->Locate("MemTypeID", Variant(String("101")), TLocateOptions{}));
         return w->atEditType;
       },
       FieldOf(&TMemberTypeForm::neMemDiscount)},
      {"会员[编辑] 折扣", "MemberInfo.MemDiscount where MemberCode = '13800002'", "0.875", "0.86",
       [&] {
         auto* w = OpenWindow<TMemberMainForm>();
         EXPECT_TRUE(Db->asMemberInfo->Locate("MemberCode", Variant(String("13800002")), TLocateOptions{}));
         return w->atEditMemberInfo;
       },
       FieldOf(&TMemberEditZYForm::etMemDiscount)},
      {"打折设置[修改] 折扣", "Discount.Discount where SortID = 1", "0.875", "0.86",
       [&] {
         auto* w = OpenWindow<TSysSetEasyKCForm>();
         EXPECT_TRUE(Db->asDiscountSysSet->Locate("SortID", Variant(1), TLocateOptions{}));
         return w->atEditDiscountInfo;
       },
       FieldOf(&TDiscountInfoForm::etDiscount)},
      {"代金劵信息[修改] 面值", "TakenIncomTable.TokenIncome where TokenIncomeID = '88'", "12.345", "12.34",
       [&] {
         auto* w = OpenWindow<TTakenIncomForm>();
         EXPECT_TRUE(SetDM->asTakenIncomTable->Locate("TokenIncomeID", Variant(String("88")), TLocateOptions{}));
         return w->atEdit;
       },
       FieldOf(&TTakenIncomAddEditForm::etTokenIncome)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Dialog);
    const String row = c.Row;
    const size_t dot = row.find('.'), where = row.find(' ');
    const String table = row.substr(0, dot), column = row.substr(dot + 1, where - dot - 1), condition = row.substr(where);
    auto stored = [&] { return Scalar("select " + column + " from " + table + condition).AsCurrency(); };
    Exec("update " + table + " set " + column + " = " + c.Stored + condition);
    ASSERT_EQ(stored(), StrToCurr(c.Stored));
    // Nothing changed: F5 at once, and again with the focus passed through
    // the field (entered, left by Tab).
    for (bool through : {false, true}) {
      SCOPED_TRACE(through ? "through the field" : "at once");
      Boxes().clear();
      bool shown = false;
      InDialog(c.Open(), [&] {
        TWinControl* field = c.Field();
        shown = field != nullptr;
        if (field && through) {
          field->SetFocus();
          Pump();
          Press(VK_TAB);
        }
        Press(VK_F5);
      });
      EXPECT_TRUE(shown);
      EXPECT_TRUE(Boxes().empty()) << Boxes().front().Text;
      EXPECT_EQ(stored(), StrToCurr(c.Stored));
      delete Window;
      Window = nullptr;
      Pump();
    }
    // A value typed is what is stored.
    InDialog(c.Open(), [&] {
      if (TWinControl* field = c.Field()) Retype(field, c.Typed);
      Press(VK_F5);
    });
    EXPECT_EQ(stored(), StrToCurr(c.Typed));
    delete Window;
    Window = nullptr;
    Pump();
  }
}

// A level discount chosen with its button is the one chosen, also over a
// stored one with more decimals that rounds to it (shown with its decimals).
TEST_F(UntouchedEditTest, ADiscountChosenByItsButtonIsStoredAsChosen) {
  Exec("update MemInfoType set MemDiscount = 0.875 where MemTypeID = '101'");
  auto* w = OpenWindow<TMemberMainForm>();
  ASSERT_TRUE(Db->asMemInfoType->Locate("MemTypeID", Variant(String("101")), TLocateOptions{}));
  String shown;
  InDialog(w->atEditType, [&] {
    auto* dialog = dynamic_cast<TMemberTypeForm*>(Screen->ActiveForm());
    ASSERT_NE(dialog, nullptr);
    shown = dialog->neMemDiscount->Text();
    dialog->lb88->Click();
    Press(VK_F5);
  });
  EXPECT_EQ(shown, "0.875");
  EXPECT_EQ(Scalar("select MemDiscount from MemInfoType where MemTypeID = '101'").AsCurrency(), StrToCurr("0.88"));
}
