#include "UMemberTypeForm.h"

#include <algorithm>
#include <memory>

#include "UTypedNumber.h"
#include "db/ADODB.h"
#include "db/JetSql.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TMemberTypeForm,
  Field("etMemTypeID", &Self::etMemTypeID),
  Field("etMemTypeName", &Self::etMemTypeName),
  Field("spInitCurPaySum", &Self::spInitCurPaySum),
  Field("neMemDiscount", &Self::neMemDiscount),
  Field("lb88", &Self::lb88),
  Field("lb99", &Self::lb99),
  Field("lb90", &Self::lb90),
  Field("atReadCard", &Self::atReadCard),
  Method("lb88Click", &Self::lb88Click),
  Method("lb99Click", &Self::lb99Click),
  Method("lb90Click", &Self::lb90Click),
  Method("neMemDiscountDblClick", &Self::neMemDiscountDblClick),
  Method("atOKExecute", &Self::atOKExecute))

namespace {

void Refuse(const String& Text, TWinControl* Control) {
  Application->MessageBox(Text, "提示", MB_OK | MB_ICONINFORMATION);
  if (Control->CanFocus()) Control->SetFocus();
}

}  // namespace

void TMemberTypeForm::KeepTypedPoints() {
  spInitCurPaySum->OnExit = TNotifyEvent(this, &TMemberTypeForm::spInitCurPaySumExit);
  spInitCurPaySum->OnChange = TNotifyEvent(this, &TMemberTypeForm::spInitCurPaySumChange);
}

void TMemberTypeForm::spInitCurPaySumExit(TObject*) {
  // The spin edit puts a number out of its range back within it once the
  // focus has left: what was typed is what the save checks.
  const TsuiSpinEdit* spin = spInitCurPaySum;
  const int value = spin->Value();
  FPointsClamping = spin->MinValue() != spin->MaxValue() &&
                    (value < std::min(spin->MinValue(), spin->MaxValue()) ||
                     value > std::max(spin->MinValue(), spin->MaxValue()));
  if (FPointsClamping)
    FTypedPoints = spin->Text();
  else
    FTypedPoints.reset();
}

void TMemberTypeForm::spInitCurPaySumChange(TObject*) {
  if (FPointsClamping) {
    FPointsClamping = false;
    return;
  }
  FTypedPoints.reset();
}

void TMemberTypeForm::ChooseDiscount(double Value) {
  FStoredDiscount.Forget();
  neMemDiscount->SetValue(Value);
}

void TMemberTypeForm::lb88Click(TObject*) { ChooseDiscount(0.88); }
void TMemberTypeForm::lb99Click(TObject*) { ChooseDiscount(0.99); }
void TMemberTypeForm::lb90Click(TObject*) { ChooseDiscount(0.9); }
void TMemberTypeForm::neMemDiscountDblClick(TObject*) { neMemDiscount->SelectAll(); }

void TMemberTypeForm::atOKExecute(TObject*) {
  const String id = Trim(etMemTypeID->Text());
  if (FEditMode == 0 && id.empty()) {
    Refuse("请输入等级编号！", etMemTypeID);
    return;
  }
  if (Trim(etMemTypeName->Text()).empty()) {
    Refuse("请输入会员等级！", etMemTypeName);
    return;
  }
  if (FEditMode == 0) {
    auto q = std::make_unique<TADOQuery>(nullptr);
    q->SetConnection(FUIf.Connection);
    q->SQL()->SetText("select Count(*) as uCount from MemInfoType where MemTypeID=" + SqlQuoted(id));
    q->Open();
    if (q->FieldByName("uCount")->AsInteger() > 0) {
      Refuse("等级编号！", etMemTypeID);
      return;
    }
  }
  // The spin edit reads text that is no number as its least value: what
  // is typed is checked, so that it is stored as typed or refused.
  // Left by a click or Tab, the spin edit shows its range's end instead of
  // what was typed: that is checked, and shown again over the message.
  const String typedPoints = FTypedPoints.value_or(spInitCurPaySum->Text());
  const String points = WholeNumberRefusal(typedPoints, spInitCurPaySum->MinValue(), spInitCurPaySum->MaxValue());
  if (!points.empty()) {
    if (spInitCurPaySum->CanFocus()) spInitCurPaySum->SetFocus();
    if (spInitCurPaySum->Text() != typedPoints) spInitCurPaySum->SetText(typedPoints);
    spInitCurPaySum->SelectAll();
    Refuse(points, spInitCurPaySum);
    spInitCurPaySum->SelectAll();
    return;
  }
  // An edited level's discount left as shown is written back as stored.
  Currency factor = FStoredDiscount.Stored();
  const String discount = FStoredDiscount.Untouched() ? String() : DiscountRefusal(neMemDiscount->Text(), factor);
  if (!discount.empty()) {
    Refuse(discount, neMemDiscount);
    neMemDiscount->SelectAll();
    return;
  }
  FDiscount = factor;
  SetModalResult(mrOk);
}
