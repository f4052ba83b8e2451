// The money and number fields of the back office and the cashier's dialogs,
// entered with Tab as a person does: the field selects its whole text, so
// that a typed 15 is 15.00, not the old value with 15 for its decimals.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "FmShiftInfo.h"
#include "IdleScript.h"
#include "PosTestSupport.h"
#include "UBasicDataDialogs.h"
#include "UKCGLMDMainForm.h"
#include "UMemberCZZYForm.h"
#include "UMemberTypeForm.h"
#include "UOrderLineDialogs.h"
#include "UOthCheckOutForm.h"
#include "UOtherOrderKCForm.h"
#include "UTakenIncomAddEditForm.h"
#include "UUnionCheckoutForm.h"
#include "skin/SUIEdit.h"

namespace {

// Shows Form as its opener does: the operator's context, then what Prepare
// sets.
template <class T, class P>
T* Shown(T* Form, const TUIf& UIf, P Prepare) {
  Form->SetUIf(UIf);
  Prepare(Form);
  Form->Show();
  Application->ProcessMessages();
  return Form;
}
template <class T>
T* Shown(T* Form, const TUIf& UIf) {
  return Shown(Form, UIf, [](T*) {});
}

}  // namespace

class NumberEntryTest : public PosTest {
 protected:
  void TearDown() override {
    script.Detach();
    Close();
    PosTest::TearDown();
  }
  void Close() {
    if (!Form) return;
    Form->Hide();
    delete Form;
    Form = nullptr;
    Pump();
  }
  // Presses Tab until Field has the focus (entered anew when it has it
  // already, as the dialog opened with it).
  static bool TabInto(TsuiNumberEdit* Field) {
    if (Field->Focused()) {
      Press(VK_TAB);
      Pump();
    }
    for (int i = 0; i < 20 && !Field->Focused(); ++i) {
      Press(VK_TAB);
      Pump();
    }
    return Field->Focused();
  }

  TCustomForm* Form = nullptr;
  TIdleScript script;

  // A number field of a window: how the window is opened, the field, and
  // what a person does first to make the field take input, if anything.
  struct Case {
    const char* Window;
    std::function<TCustomForm*()> Open;
    std::function<TsuiNumberEdit*(TCustomForm*)> Field;
    std::function<void(TCustomForm*)> Ready = nullptr;
  };
  // The money, price, quantity and discount fields of the back office and
  // of the cashier's dialogs.
  std::vector<Case> NumberFields();
  // Opens the window of Field, makes it ready and tabs into the field set
  // to Value; the field, or nullptr when it took no focus.
  TsuiNumberEdit* Enter(const Case& Field, double Value);
};

std::vector<NumberEntryTest::Case> NumberEntryTest::NumberFields() {
  const TUIf u = MakeUIf();
  const String order = NewOneLineOrder(TableTakeAway, Currency(36), Now());
  const Case cases[] = {
      {"菜品信息[增加] 价格", [=, this] { return Shown(new TMenuInfoEasyForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TMenuInfoEasyForm*>(f)->etPrice1; }},
      {"菜品信息[增加] 编号", [=, this] { return Shown(new TMenuInfoEasyForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TMenuInfoEasyForm*>(f)->etMenuID; },
       [](TCustomForm* f) {
         static_cast<TMenuInfoEasyForm*>(f)->cbAutoMenuID->SetFocus();
         Press(VK_SPACE);
       }},
      {"菜品信息[修改] 价格",
       [=, this] {
         return Shown(new TMenuInfoEasyForm(nullptr), u, [](TMenuInfoEasyForm* d) { d->SetEditMode(1); });
       },
       [](TCustomForm* f) { return static_cast<TMenuInfoEasyForm*>(f)->etPrice1; }},
      {"会员等级 折扣", [=, this] { return Shown(new TMemberTypeForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TMemberTypeForm*>(f)->neMemDiscount; }},
      {"交班 上交金额", [=, this] { return Shown(new TShiftInfoForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TShiftInfoForm*>(f)->etBusinessSumUp; },
       [](TCustomForm* f) { static_cast<TShiftInfoForm*>(f)->etPassword->SetFocus(); }},
      {"交班 下放金额", [=, this] { return Shown(new TShiftInfoForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TShiftInfoForm*>(f)->etBusinessSumDown; },
       [](TCustomForm* f) { static_cast<TShiftInfoForm*>(f)->etBusinessSumUp->SetFocus(); }},
      {"时价商品 价格", [=, this] { return Shown(new TTimeMenuForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TTimeMenuForm*>(f)->etTimePrice; }},
      {"时价商品 数量", [=, this] { return Shown(new TTimeMenuForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TTimeMenuForm*>(f)->etMenuNum; }},
      {"修改数量", [=, this] { return Shown(new TMenuNumFrom(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TMenuNumFrom*>(f)->etMenuNum; }},
      {"输入份数", [=, this] { return Shown(new TOtherNumForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TOtherNumForm*>(f)->etOtherNum; }},
      {"代金券 面值", [=, this] { return Shown(new TTakenIncomAddEditForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TTakenIncomAddEditForm*>(f)->etTokenIncome; }},
      {"代金券 编号", [=, this] { return Shown(new TTakenIncomAddEditForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TTakenIncomAddEditForm*>(f)->etTokenIncomeID; },
       [](TCustomForm* f) {
         static_cast<TTakenIncomAddEditForm*>(f)->cbAutoCode->SetFocus();
         Press(VK_SPACE);
       }},
      {"外卖 数量",
       [=, this] {
         return Shown(new TOtherOrderKCForm(nullptr), u, [](TOtherOrderKCForm* d) {
           d->SetTableName(TableTakeAway);
           d->SetSubTableName(TableTakeAway);
           d->SetOrderTableName(TableTakeAway);
           d->SetDefaultNum(1);
         });
       },
       [](TCustomForm* f) { return static_cast<TOtherOrderKCForm*>(f)->etOrderNum; }},
      {"结账 实收金额", [=, this]() -> TCustomForm* { return OpenTakeAwayCheckout(TableTakeAway, order); },
       [](TCustomForm* f) { return static_cast<TOthCheckOutForm*>(f)->etCusPayment; }},
  };
  const std::pair<const char*, int> split[] = {{"联合结账 现金", 0}, {"联合结账 代金券", 1}, {"联合结账 信用卡", 2}};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (const auto& [window, means] : split) {
    auto box = [means = means](TCustomForm* f) {
      auto* s = static_cast<TUnionCheckoutForm*>(f);
      TsuiCheckBox* boxes[] = {s->cbCashIncome, s->cbTokenIncome, s->cbCreditCardIncome};
      return boxes[means];
    };
    all.push_back({window,
                   [=, this] {
                     return Shown(new TUnionCheckoutForm(nullptr), u,
                                  [](TUnionCheckoutForm* s) { s->SetUnionDue(Currency(100)); });
                   },
                   [means = means](TCustomForm* f) {
                     auto* s = static_cast<TUnionCheckoutForm*>(f);
                     TsuiNumberEdit* fields[] = {s->etCashIncome, s->etTokenIncome, s->etCreditCardIncome};
                     return fields[means];
                   },
                   [box](TCustomForm* f) {
                     // Checked by keys; the focus then goes back to the box.
                     box(f)->SetFocus();
                     Press(VK_SPACE);
                     box(f)->SetFocus();
                   }});
  }
  all.push_back({"会员卡充值 金额",
                 [=, this] {
                   return Shown(new TMemberCZZYForm(nullptr), u, [](TMemberCZZYForm* d) {
                     d->SetExchangeType("充值");
                     d->SetMode("CZ");
                   });
                 },
                 [](TCustomForm* f) { return static_cast<TMemberCZZYForm*>(f)->suiStoreMoney; }});
  return all;
}

TsuiNumberEdit* NumberEntryTest::Enter(const Case& c, double Value) {
  Boxes().clear();
  Form = c.Open();
  Pump(10);
  if (!Form) return nullptr;
  if (c.Ready) {
    c.Ready(Form);
    Pump();
  }
  TsuiNumberEdit* field = c.Field(Form);
  field->SetValue(Value);
  return TabInto(field) ? field : nullptr;
}

TEST_F(NumberEntryTest, TabSelectsTheWholeNumberSoThatTypingReplacesIt) {
  for (const Case& c : NumberFields()) {
    SCOPED_TRACE(c.Window);
    // A value of three digits before its point: selecting only the last two
    // characters would leave one of them.
    TsuiNumberEdit* field = Enter(c, 100);
    ASSERT_NE(field, nullptr) << "the field takes the focus by Tab";
    EXPECT_EQ(field->Text(), FormatFloat(field->Mask(), 100));
    Type("15");
    Pump();
    EXPECT_EQ(field->Text(), "15");
    EXPECT_EQ(field->Value(), 15);
    EXPECT_EQ(FormatFloat(field->Mask(), field->Value()), field->Mask() == "0" ? "15" : "15.00");
    EXPECT_TRUE(Boxes().empty()) << Boxes().size() << " message boxes, the first: " << Boxes()[0].Text;
    Close();
  }
}

// A character a number field cannot take (a minus, a letter, a second
// point) is refused with a message that says why, and nothing typed after
// it until the message is answered goes into the field: "-100" typed is
// never read as 100, nor "1a00" as 100.
TEST_F(NumberEntryTest, ACharacterAFieldRefusesIsSaidAndTheTextIsNotReadAsAnother) {
  struct Typing {
    const char* keys;     // typed into the field, its whole text selected
    const char* said;     // the message
  };
  const Typing typings[] = {
      {"-100", RefusedMinusText},
      {"1a00", nullptr},  // the field's message for a letter
  };
  for (const Case& c : NumberFields()) {
    for (const Typing& t : typings) {
      SCOPED_TRACE(String(c.Window) + ": " + t.keys);
      TsuiNumberEdit* field = Enter(c, 0);
      ASSERT_NE(field, nullptr) << "the field takes the focus by Tab";
      field->SelectAll();
      Type(t.keys);
      Press(VK_RETURN);  // answers the message
      Pump(10);
      ASSERT_EQ(Boxes().size(), 1u);
      if (t.said) {
        EXPECT_EQ(Boxes()[0].Text, t.said);
      } else {
        EXPECT_EQ(Boxes()[0].Text, field->Mask().find('.') != String::npos ? "这里只能输入数字和小数点！"
                                                                          : "这里只能输入数字！");
      }
      EXPECT_NE(field->Value(), 100) << field->Text();
      EXPECT_NE(field->Value(), -100) << field->Text();
      Close();
    }
  }
}
