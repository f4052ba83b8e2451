#include "UOrderLineDialogs.h"

#include <memory>

#include "UTypedNumber.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TMenoInfoFrame,
  Field("cbMemoInfo", &Self::cbMemoInfo),
  Field("etMemoInfo", &Self::etMemoInfo),
  Method("cbMemoInfoSelect", &Self::cbMemoInfoSelect))

QUILLA_PUBLISHED(TOrderMemoForm,
  Field("gbMemo", &Self::gbMemo),
  Field("Label1", &Self::Label1),
  Field("Label2", &Self::Label2),
  Field("lbMenuName", &Self::lbMenuName),
  Field("MenoFr", &Self::MenoFr),
  Field("btClear", &Self::btClear),
  Field("cbAllApp", &Self::cbAllApp),
  Method("FormShow", &Self::FormShow),
  Method("btClearClick", &Self::btClearClick),
  Method("atOKExecute", &Self::atOKExecute))

QUILLA_PUBLISHED(TTimeMenuForm,
  Field("Label1", &Self::Label1),
  Field("Label2", &Self::Label2),
  Field("Label3", &Self::Label3),
  Field("Label4", &Self::Label4),
  Field("etMenuName", &Self::etMenuName),
  Field("etTimePrice", &Self::etTimePrice),
  Field("etMenuNum", &Self::etMenuNum),
  Field("MenoFr", &Self::MenoFr),
  Field("btClear", &Self::btClear),
  Method("FormShow", &Self::FormShow),
  Method("etTimePriceKeyDown", &Self::etTimePriceKeyDown),
  Method("atOKExecute", &Self::atOKExecute))

QUILLA_PUBLISHED(TMenuNumFrom,
  Field("Label1", &Self::Label1),
  Field("lbMenuName", &Self::lbMenuName),
  Field("etMenuNum", &Self::etMenuNum),
  Method("FormShow", &Self::FormShow),
  Method("atOKExecute", &Self::atOKExecute))

QUILLA_PUBLISHED(TOtherNumForm,
  Field("Label1", &Self::Label1),
  Field("etOtherNum", &Self::etOtherNum),
  Method("FormShow", &Self::FormShow),
  Method("atOKExecute", &Self::atOKExecute))

const char* const QuantityNotPositiveText = "数量不能等于小于0！";

namespace {

void FocusAndSelect(TCustomEdit* Edit) {
  if (Edit->CanFocus()) Edit->SetFocus();
  Edit->SelectAll();
}

}  // namespace

String QuantityFieldRefusal(TsuiNumberEdit* Edit) {
  // The quantity checked is the number the field shows: an empty field
  // reads as 0 and is asked for as such.
  if (!Edit->ShowsNumber()) return "请输入数量！";
  if (!(Edit->Value() > 0)) return QuantityNotPositiveText;
  return QuantityRefusal(Edit->Value());
}

bool QuantityFits(TsuiNumberEdit* Edit) {
  const String refusal = QuantityFieldRefusal(Edit);
  if (refusal.empty()) return true;
  Application->MessageBox(refusal, "提示", MB_OK | MB_ICONWARNING);
  FocusAndSelect(Edit);
  return false;
}

void TMenoInfoFrame::LoadMemos() {
  cbMemoInfo->Items()->Clear();
  if (!FConnection) return;
  auto q = std::make_unique<TADOQuery>(nullptr);
  q->SetConnection(FConnection);
  q->SQL()->SetText("select AdditionalName20 from Additional Order by SortID");
  q->Open();
  for (q->First(); !q->Eof(); q->Next()) cbMemoInfo->Items()->Add(q->FieldByName("AdditionalName20")->AsString());
  q->Close();
}

void TMenoInfoFrame::cbMemoInfoSelect(TObject*) {
  const int i = cbMemoInfo->ItemIndex();
  if (i < 0) return;
  const String memo = cbMemoInfo->Items()->Strings(i);
  String text = etMemoInfo->Text().empty() ? memo : etMemoInfo->Text() + ";" + memo;
  // The field takes no more than its limit, as typing would.
  const int limit = etMemoInfo->MaxLength();
  if (limit > 0) text = text.substr(0, Utf8Offset(text, static_cast<std::size_t>(limit)));
  etMemoInfo->SetText(text);
}

void TOrderMemoForm::FormShow(TObject* Sender) {
  TDBEditBaseForm::FormShow(Sender);
  MenoFr->SetConnection(FUIf.Connection);
  MenoFr->LoadMemos();
  FocusAndSelect(MenoFr->etMemoInfo);
}

void TOrderMemoForm::btClearClick(TObject*) { MenoFr->etMemoInfo->SetText(""); }

void TOrderMemoForm::atOKExecute(TObject*) { SetModalResult(mrOk); }

void TTimeMenuForm::FormShow(TObject* Sender) {
  TDBEditBaseForm::FormShow(Sender);
  MenoFr->SetConnection(FUIf.Connection);
  MenoFr->LoadMemos();
  FocusAndSelect(etTimePrice);
}

void TTimeMenuForm::etTimePriceKeyDown(TObject*, WORD& Key, TShiftState) {
  // The window takes Enter on to the next field, the quantity: its text is
  // selected for it, so that the quantity typed replaces it. (Moving the
  // focus here as well would take it one field too far, to the remark.)
  if (Key == VK_RETURN) etMenuNum->SelectAll();
}

void TTimeMenuForm::atOKExecute(TObject*) {
  // A market price of 0.00 is taken; a third decimal or a price beyond any
  // dish's is not.
  const String refusal = PriceRefusal(etTimePrice->Text(), FPrice);
  if (!refusal.empty()) {
    Application->MessageBox(refusal, "提示", MB_OK | MB_ICONINFORMATION);
    FocusAndSelect(etTimePrice);
    return;
  }
  // The dish is stored with this quantity: none at all would be a line the
  // kitchen reads and nobody pays.
  if (!QuantityFits(etMenuNum)) return;
  FQuantity = etMenuNum->Value();
  SetModalResult(mrOk);
}

void TMenuNumFrom::FormShow(TObject* Sender) {
  TDBEditBaseForm::FormShow(Sender);
  FocusAndSelect(etMenuNum);
}

void TMenuNumFrom::atOKExecute(TObject*) {
  if (!QuantityFits(etMenuNum)) return;
  FQuantity = etMenuNum->Value();
  SetModalResult(mrOk);
}

void TOtherNumForm::FormShow(TObject* Sender) {
  TDBEditBaseForm::FormShow(Sender);
  FocusAndSelect(etOtherNum);
}

void TOtherNumForm::atOKExecute(TObject*) {
  // The number goes into the line's short whole-number column: an empty or
  // oversized text would lose the dish at the add, 0 would order none.
  int portions = 0;
  if (TryStrToInt(Trim(etOtherNum->Text()), portions) && portions >= 1 && portions <= 32767) {
    SetModalResult(mrOk);
    return;
  }
  Application->MessageBox("份数不正确，请输入1至32767之间的整数！", "提示", MB_OK | MB_ICONWARNING);
  FocusAndSelect(etOtherNum);
}

// ---------------------------------------------------------------------------

bool AskMarketPrice(const TUIf& UIf, TOrderMenuXHV& Menu) {
  std::unique_ptr<TTimeMenuForm> dialog(new TTimeMenuForm(Application));
  dialog->SetUIf(UIf);
  dialog->etMenuName->SetText(Menu.MenuName);
  dialog->etMenuNum->SetValue(Menu.MenuNum);
  dialog->etTimePrice->SetValue(Menu.Price.ToDouble());
  if (dialog->ShowModal() != mrOk) return false;
  Menu.MenuNum = static_cast<float>(dialog->Quantity());
  Menu.Price = dialog->Price();
  Menu.OtherPrice = Menu.Price;
  Menu.MenuMemo = dialog->MenoFr->etMemoInfo->Text();
  return true;
}

bool AskPortions(const TUIf& UIf, TOrderMenuXHV& Menu) {
  std::unique_ptr<TOtherNumForm> dialog(new TOtherNumForm(Application));
  dialog->SetUIf(UIf);
  if (dialog->ShowModal() != mrOk) return false;
  Menu.OtherNum = StrToInt(Trim(dialog->etOtherNum->Text()));
  return true;
}

bool AskLineQuantity(const TUIf& UIf, const String& Name, double& Num) {
  std::unique_ptr<TMenuNumFrom> dialog(new TMenuNumFrom(Application));
  dialog->SetUIf(UIf);
  dialog->lbMenuName->SetCaption(Name);
  dialog->etMenuNum->SetValue(Num);
  if (dialog->ShowModal() != mrOk) return false;
  Num = dialog->Quantity();
  return true;
}

bool AskLineMemo(const TUIf& UIf, const String& Name, String& Memo, bool& AllLines) {
  std::unique_ptr<TOrderMemoForm> dialog(new TOrderMemoForm(Application));
  dialog->SetUIf(UIf);
  dialog->MenoFr->etMemoInfo->SetText(Memo);
  dialog->lbMenuName->SetCaption(Name);
  if (dialog->ShowModal() != mrOk) return false;
  Memo = dialog->MenoFr->etMemoInfo->Text();
  AllLines = dialog->cbAllApp->Checked();
  return true;
}
