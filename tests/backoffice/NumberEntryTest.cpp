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
};

TEST_F(NumberEntryTest, TabSelectsTheWholeNumberSoThatTypingReplacesIt) {
  const TUIf u = MakeUIf();
  const String order = NewOneLineOrder(TableTakeAway, Currency(36), Now());
  struct Case {
    const char* Window;
    std::function<TCustomForm*()> Open;
    std::function<TsuiNumberEdit*(TCustomForm*)> Field;
    // What a person does first to make the field take input, if anything.
    std::function<void(TCustomForm*)> Ready = nullptr;
  };
  const Case cases[] = {
      {"菜品信息[增加] 价格", [&] { return Shown(new TMenuInfoEasyForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TMenuInfoEasyForm*>(f)->etPrice1; }},
      {"菜品信息[增加] 编号", [&] { return Shown(new TMenuInfoEasyForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TMenuInfoEasyForm*>(f)->etMenuID; },
       [](TCustomForm* f) {
         static_cast<TMenuInfoEasyForm*>(f)->cbAutoMenuID->SetFocus();
         Press(VK_SPACE);
       }},
      {"菜品信息[修改] 价格",
       [&] {
         return Shown(new TMenuInfoEasyForm(nullptr), u, [](TMenuInfoEasyForm* d) { d->SetEditMode(1); });
       },
       [](TCustomForm* f) { return static_cast<TMenuInfoEasyForm*>(f)->etPrice1; }},
      {"会员等级 折扣", [&] { return Shown(new TMemberTypeForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TMemberTypeForm*>(f)->neMemDiscount; }},
      {"交班 上交金额", [&] { return Shown(new TShiftInfoForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TShiftInfoForm*>(f)->etBusinessSumUp; },
       [](TCustomForm* f) { static_cast<TShiftInfoForm*>(f)->etPassword->SetFocus(); }},
      {"交班 下放金额", [&] { return Shown(new TShiftInfoForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TShiftInfoForm*>(f)->etBusinessSumDown; },
       [](TCustomForm* f) { static_cast<TShiftInfoForm*>(f)->etBusinessSumUp->SetFocus(); }},
      {"时价商品 价格", [&] { return Shown(new TTimeMenuForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TTimeMenuForm*>(f)->etTimePrice; }},
      {"时价商品 数量", [&] { return Shown(new TTimeMenuForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TTimeMenuForm*>(f)->etMenuNum; }},
      {"修改数量", [&] { return Shown(new TMenuNumFrom(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TMenuNumFrom*>(f)->etMenuNum; }},
      {"输入份数", [&] { return Shown(new TOtherNumForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TOtherNumForm*>(f)->etOtherNum; }},
      {"代金券 面值", [&] { return Shown(new TTakenIncomAddEditForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TTakenIncomAddEditForm*>(f)->etTokenIncome; }},
      {"代金券 编号", [&] { return Shown(new TTakenIncomAddEditForm(nullptr), u); },
       [](TCustomForm* f) { return static_cast<TTakenIncomAddEditForm*>(f)->etTokenIncomeID; },
       [](TCustomForm* f) {
         static_cast<TTakenIncomAddEditForm*>(f)->cbAutoCode->SetFocus();
         Press(VK_SPACE);
       }},
      {"外卖 数量",
       [&] {
         return Shown(new TOtherOrderKCForm(nullptr), u, [](TOtherOrderKCForm* d) {
           d->SetTableName(TableTakeAway);
           d->SetSubTableName(TableTakeAway);
           d->SetOrderTableName(TableTakeAway);
           d->SetDefaultNum(1);
         });
       },
       [](TCustomForm* f) { return static_cast<TOtherOrderKCForm*>(f)->etOrderNum; }},
      {"结账 实收金额", [&]() -> TCustomForm* { return OpenTakeAwayCheckout(TableTakeAway, order); },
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
                   [&] {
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

  for (const Case& c : all) {
    SCOPED_TRACE(c.Window);
    Boxes().clear();
    Form = c.Open();
    Pump(10);
    ASSERT_NE(Form, nullptr);
    if (c.Ready) {
      c.Ready(Form);
      Pump();
    }
    TsuiNumberEdit* field = c.Field(Form);
    // A value of three digits before its point: selecting only the last two
    // characters would leave one of them.
    field->SetValue(100);
    const String before = field->Text();
    ASSERT_TRUE(TabInto(field)) << "the field takes the focus by Tab";
    EXPECT_EQ(field->Text(), before);
    Type("15");
    Pump();
    EXPECT_EQ(field->Text(), "15");
    EXPECT_EQ(field->Value(), 15);
    EXPECT_EQ(FormatFloat(field->Mask(), field->Value()), field->Mask() == "0" ? "15" : "15.00");
    EXPECT_TRUE(Boxes().empty()) << Boxes().size() << " message boxes, the first: " << Boxes()[0].Text;
    Close();
  }
}
