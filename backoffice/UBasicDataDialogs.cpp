#include "UBasicDataDialogs.h"

#include <memory>

#include "Pinyin.h"
#include "UDinDB.h"
#include "UTypedNumber.h"
#include "db/JetSql.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TMenuInfoEasyForm,
  Field("frMenuTypeList", &Self::frMenuTypeList),
  Field("etMenuID", &Self::etMenuID),
  Field("etStoredMenuID", &Self::etStoredMenuID),
  Field("cbAutoMenuID", &Self::cbAutoMenuID),
  Field("etMenuName30", &Self::etMenuName30),
  Field("etMenuName10", &Self::etMenuName10),
  Field("etUnit1", &Self::etUnit1),
  Field("etPrice1", &Self::etPrice1),
  Field("cbAllowPriceChangeFlag", &Self::cbAllowPriceChangeFlag),
  Field("cbInputModel", &Self::cbInputModel),
  Method("FormShow", &Self::FormShow),
  Method("etMenuName30Change", &Self::etMenuName30Change),
  Method("etUnit1Change", &Self::etUnit1Change),
  Method("cbAutoMenuIDClick", &Self::cbAutoMenuIDClick),
  Method("lbUnitClick", &Self::lbUnitClick),
  Method("atOKExecute", &Self::atOKExecute))

QUILLA_PUBLISHED(TMenuTypeInfoForm,
  Field("etMenuTypeName", &Self::etMenuTypeName),
  Method("FormShow", &Self::FormShow),
  Method("atOKExecute", &Self::atOKExecute))

QUILLA_PUBLISHED(TMemoInfoForm,
  Field("etAdditionalName20", &Self::etAdditionalName20),
  Field("etAdditionalName10", &Self::etAdditionalName10),
  Method("FormCreate", &Self::FormCreate),
  Method("etAdditionalName20Change", &Self::etAdditionalName20Change),
  Method("atOKExecute", &Self::atOKExecute))

QUILLA_PUBLISHED(TDiscountInfoForm,
  Field("etDiscountName16", &Self::etDiscountName16),
  Field("etDiscount", &Self::etDiscount),
  Method("FormCreate", &Self::FormCreate),
  Method("atOKExecute", &Self::atOKExecute))

QUILLA_PUBLISHED(TExitReasonForm,
  Field("etExitOrderName16", &Self::etExitOrderName16),
  Field("etExitOrderName10", &Self::etExitOrderName10),
  Method("FormCreate", &Self::FormCreate),
  Method("etExitOrderName16Change", &Self::etExitOrderName16Change),
  Method("atOKExecute", &Self::atOKExecute))

QUILLA_PUBLISHED(TEmpInfoForm,
  Field("etEMPID", &Self::etEMPID),
  Field("etEMPName", &Self::etEMPName),
  Field("etDepartment", &Self::etDepartment),
  Field("etPassword", &Self::etPassword),
  Field("etSex", &Self::etSex),
  Field("lbMale", &Self::lbMale),
  Field("lbFemale", &Self::lbFemale),
  Field("etDescript", &Self::etDescript),
  Method("FormShow", &Self::FormShow),
  Method("lbSexClick", &Self::lbSexClick),
  Method("atOKExecute", &Self::atOKExecute))

void BasicDataTell(const String& Text) { Application->MessageBox(Text, "提示", MB_OK | MB_ICONINFORMATION); }

void BasicDataNoRows() { Application->MessageBox("没有记录可以操作！", "提示", MB_OK | MB_ICONQUESTION); }

bool BasicDataAsk(const String& Text) {
  return Application->MessageBox(Text, "提示", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void BasicDataFocus(TWinControl* Control) {
  if (Control && Control->CanFocus()) Control->SetFocus();
}

namespace {

// Characters, not bytes: text columns count characters.
int CharCount(const String& Text) {
  int n = 0;
  for (unsigned char c : Text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// The first Count characters of Text.
String FirstChars(const String& Text, int Count) {
  size_t i = 0;
  for (int n = 0; i < Text.size(); ++i) {
    if ((static_cast<unsigned char>(Text[i]) & 0xC0) != 0x80 && n++ == Count) break;
  }
  return Text.substr(0, i);
}

// A generated quick code, cut to what the edit's column can hold.
String QuickCodeFor(const String& Name, TDBEdit* CodeEdit) {
  String code = Trim(PinyinInitials(Name));
  TField* f = CodeEdit->Field();
  if (f && dynamic_cast<TStringField*>(f) && f->Size() > 0 && CharCount(code) > f->Size())
    code = FirstChars(code, f->Size());
  return code;
}

// Whether the list holds a row whose Field equals Value without regard to
// case; the list's current row stays where it was.
bool ListHolds(TDataSet* List, const char* Field, const String& Value) {
  if (!List->Active() || List->IsEmpty()) return false;
  const int here = List->RecNo();
  const bool found = List->Locate(Field, Variant(Value), TLocateOptions() << loCaseInsensitive);
  if (List->RecNo() != here) List->SetRecNo(here);
  return found;
}

// The unit words the capital letters J, L, F, P, H, G, Z, W, T, C stand for.
String UnitWordFor(const String& Letters) {
  static const struct {
    const char* Letter;
    const char* Word;
  } kUnits[] = {{"J", "斤"}, {"L", "例"}, {"F", "份"}, {"P", "瓶"}, {"H", "盒"},
                {"G", "个"}, {"Z", "只"}, {"W", "碗"}, {"T", "条"}, {"C", "串"}};
  for (const auto& u : kUnits)
    if (Letters == u.Letter) return u.Word;
  return String();
}

}  // namespace

// ---------------------------------------------------------------------------
// The dish dialog.

void TMenuInfoEasyForm::FormShow(TObject* Sender) {
  TDBEditBaseForm::FormShow(Sender);
  frMenuTypeList->SetConnection(FUIf.Connection);
  frMenuTypeList->LoadMenuTypes();
  if (FEditMode == 0) {
    etMenuID->SetValue(FProposedMenuID);
    BasicDataFocus(etMenuName30);
    return;
  }
  etMenuID->SetEnabled(false);
  cbAutoMenuID->SetEnabled(false);
  etMenuID->SetValue(FProposedMenuID);
  TDataSet* dishes = DinDB->asMenuSysSet;
  if (dishes->Active() && !dishes->IsEmpty()) {
    // Shown as stored: "01001" keeps its leading 0, a set menu's id its
    // letters. The id never changes here.
    etStoredMenuID->SetText(dishes->FieldByName("MenuID")->AsString());
    etMenuID->SetVisible(false);
    etStoredMenuID->SetVisible(true);
    // The category as stored, also one the list does not offer; a set menu
    // (category 0) stays one: its category is not changed here.
    const int type = dishes->FieldByName("TypeID")->AsInteger();
    frMenuTypeList->SelectType(type);
    frMenuTypeList->cbMenuTypeList->SetEnabled(type != 0);
  }
  BasicDataFocus(etMenuName30);
}

void TMenuInfoEasyForm::etMenuName30Change(TObject*) { etMenuName10->SetText(PinyinInitials(etMenuName30->Text())); }

void TMenuInfoEasyForm::etUnit1Change(TObject*) {
  const String word = UnitWordFor(UpperCase(etUnit1->Text()));
  if (!word.empty()) {
    etUnit1->SetText(word);
    etUnit1->SetSelStart(Length(word));
  }
}

void TMenuInfoEasyForm::cbAutoMenuIDClick(TObject*) {
  if (cbAutoMenuID->Checked()) {
    etMenuID->SetReadOnly(true);
    etMenuID->SetValue(FProposedMenuID);
  } else {
    etMenuID->SetReadOnly(false);
  }
}

String TMenuInfoEasyForm::MenuID() const { return Trim(etMenuID->Text()); }

void TMenuInfoEasyForm::lbUnitClick(TObject* Sender) {
  if (auto* label = dynamic_cast<TLabel*>(Sender)) etUnit1->SetText(label->Caption());
}

bool TMenuInfoEasyForm::CheckAdd() {
  TDataSet* dishes = DinDB->asMenuSysSet;
  const String name = Trim(etMenuName30->Text());
  const String code = Trim(etMenuName10->Text());
  const String id = MenuID();
  // Evaluated one after the other: a later lookup runs only when the
  // earlier checks passed.
  if (frMenuTypeList->Count() == 0) return BasicDataTell("请增加菜品类别！"), BasicDataFocus(frMenuTypeList->cbMenuTypeList), false;
  if (name.empty()) return BasicDataTell("请输入菜品名称！"), BasicDataFocus(etMenuName30), false;
  if (ListHolds(dishes, "MenuName30", name)) return BasicDataTell("菜品名称重复！"), BasicDataFocus(etMenuName30), false;
  if (code.empty()) return BasicDataTell("请输入拼音缩写！"), BasicDataFocus(etMenuName10), false;
  if (ListHolds(dishes, "MenuName10", code)) return BasicDataTell("拼音缩写重复！"), BasicDataFocus(etMenuName10), false;
  // A typed id is a whole number: an empty one would store a dish that no
  // later proposal or edit can read.
  int number = 0;
  if (!TryStrToInt(id, number) || number < 0) return BasicDataTell("请输入菜品编号！"), BasicDataFocus(etMenuID), false;
  if (ListHolds(dishes, "MenuID", id)) return BasicDataTell("菜品编码重复！"), BasicDataFocus(etMenuID), false;
  return CheckPrice(false);
}

bool TMenuInfoEasyForm::CheckPrice(bool AllowZero) {
  // An edited dish's price left as shown is written back as stored.
  if (FStoredPrice.Untouched()) {
    FPrice = FStoredPrice.Stored();
    return true;
  }
  // Prices are money with two decimals: a third one would be sold rounded
  // and stored unrounded.
  Currency price;
  String refusal = PriceRefusal(etPrice1->Text(), price);
  if (refusal.empty() && !AllowZero && price <= Currency()) refusal = "价格不能为0.00！";
  if (refusal.empty()) {
    FPrice = price;
    return true;
  }
  BasicDataTell(refusal);
  BasicDataFocus(etPrice1);
  etPrice1->SelectAll();
  return false;
}

bool TMenuInfoEasyForm::CheckEdit() {
  TDataSet* dishes = DinDB->asMenuSysSet;
  const String name = Trim(etMenuName30->Text());
  const String code = Trim(etMenuName10->Text());
  // The dish's own name or code, even in other letter case, is no duplicate.
  if (name.empty()) return BasicDataTell("请输入菜品名称！"), BasicDataFocus(etMenuName30), false;
  if (!SameText(name, Trim(FOldMenuName30)) && ListHolds(dishes, "MenuName30", name))
    return BasicDataTell("菜品名称重复！"), BasicDataFocus(etMenuName30), false;
  if (code.empty()) return BasicDataTell("请输入拼音缩写！"), BasicDataFocus(etMenuName10), false;
  if (!SameText(code, Trim(FOldMenuName10)) && ListHolds(dishes, "MenuName10", code))
    return BasicDataTell("拼音缩写重复！"), BasicDataFocus(etMenuName10), false;
  return CheckPrice(true);
}

void TMenuInfoEasyForm::atOKExecute(TObject*) {
  if (FEditMode == 0 ? CheckAdd() : CheckEdit()) SetModalResult(mrOk);
}

// ---------------------------------------------------------------------------
// The category dialog.

void TMenuTypeInfoForm::FormShow(TObject* Sender) {
  TDBEditBaseForm::FormShow(Sender);
  if (FEditMode == 1) etMenuTypeName->SetText(FOldTypeName);
  BasicDataFocus(etMenuTypeName);
}

void TMenuTypeInfoForm::atOKExecute(TObject*) {
  const String name = Trim(etMenuTypeName->Text());
  if (name.empty()) {
    BasicDataTell("请输入类别名称！");
    BasicDataFocus(etMenuTypeName);
    return;
  }
  const bool own = FEditMode == 1 && SameText(name, Trim(FOldTypeName));
  if (!own && ListHolds(DinDB->asMenuType, "TypeName", name)) {
    BasicDataTell("类别名称重复！");
    BasicDataFocus(etMenuTypeName);
    return;
  }
  SetModalResult(mrOk);
}

// ---------------------------------------------------------------------------
// The bound dialogs.

bool CheckBoundEdits(TComponent* Owner, TNumberFieldWatch* Numbers) {
  String refusal;
  if (TDBEdit* edit = Numbers ? Numbers->Refused(refusal) : RefusedNumberEdit(Owner, refusal)) {
    // The edit shows the refused text before the message about it: leaving
    // the edit put the stored value back into it, a valid number the
    // message would seem to be about.
    BasicDataFocus(edit);
    if (Numbers)
      Numbers->ShowTyped(edit);
    else
      edit->SelectAll();
    BasicDataTell(refusal);
    return false;
  }
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    auto* edit = dynamic_cast<TDBEdit*>(Owner->Components(i));
    TField* f = edit ? edit->Field() : nullptr;
    if (dynamic_cast<TStringField*>(f) && f->Size() > 0 && CharCount(edit->Text()) > f->Size()) {
      BasicDataTell("输入的内容过长，最多" + IntToStr(f->Size()) + "个字符！");
      BasicDataFocus(edit);
      return false;
    }
  }
  return true;
}

void TMemoInfoForm::FormCreate(TObject* Sender) {
  TDBEditBaseForm::FormCreate(Sender);
  etAdditionalName20->SetDataSource(DinDB->dsAdditionalSysSet);
  etAdditionalName10->SetDataSource(DinDB->dsAdditionalSysSet);
}

void TMemoInfoForm::etAdditionalName20Change(TObject*) {
  // Only for what the user typed (the edit is modified), also the first keys
  // after the dialog opens: the dialog's own filling of the edits from the
  // row must leave the stored code as it is.
  if (etAdditionalName20->Modified()) etAdditionalName10->SetText(QuickCodeFor(Trim(etAdditionalName20->Text()), etAdditionalName10));
}

void TMemoInfoForm::atOKExecute(TObject*) {
  const String name = Trim(etAdditionalName20->Text());
  if (name.empty()) return BasicDataTell("请输入备注名称！"), BasicDataFocus(etAdditionalName20);
  if (Trim(etAdditionalName10->Text()).empty()) return BasicDataTell("请输入拼音缩写！"), BasicDataFocus(etAdditionalName10);
  if (!CheckBoundEdits(this)) return;
  if (FEditMode == 0) {
    auto q = std::make_unique<TADOQuery>(nullptr);
    q->SetConnection(FUIf.Connection);
    q->SQL()->SetText("select Count(*) as uCount from Additional where AdditionalName20=" + SqlQuoted(name));
    q->Open();
    if (q->FieldByName("uCount")->AsInteger() > 0) return BasicDataTell("备注名称重复！"), BasicDataFocus(etAdditionalName20);
  }
  SetModalResult(mrOk);
}

void TDiscountInfoForm::FormCreate(TObject* Sender) {
  TDBEditBaseForm::FormCreate(Sender);
  etDiscountName16->SetDataSource(DinDB->dsDiscountSysSet);
  etDiscount->SetDataSource(DinDB->dsDiscountSysSet);
  // The opener has the row open for the dialog.
  FNumbers.Watch(true);
}

void TDiscountInfoForm::atOKExecute(TObject*) {
  if (Trim(etDiscountName16->Text()).empty()) return BasicDataTell("请输入打折名称！"), BasicDataFocus(etDiscountName16);
  if (CheckBoundEdits(this, &FNumbers)) SetModalResult(mrOk);
}

void TExitReasonForm::FormCreate(TObject* Sender) {
  TDBEditBaseForm::FormCreate(Sender);
  etExitOrderName16->SetDataSource(DinDB->dsExitOrderSysSet);
  etExitOrderName10->SetDataSource(DinDB->dsExitOrderSysSet);
}

void TExitReasonForm::etExitOrderName16Change(TObject*) {
  if (etExitOrderName16->Modified()) etExitOrderName10->SetText(QuickCodeFor(Trim(etExitOrderName16->Text()), etExitOrderName10));
}

void TExitReasonForm::atOKExecute(TObject*) {
  if (Trim(etExitOrderName16->Text()).empty()) return BasicDataTell("请输入退单名称！"), BasicDataFocus(etExitOrderName16);
  if (CheckBoundEdits(this)) SetModalResult(mrOk);
}

void TEmpInfoForm::BindDataSource() {
  TDataSource* source = FIsOperator == 1 ? DinDB->dsOPEMPSysSet : DinDB->dsEmployeeSysSet;
  for (TDBEdit* e : {etEMPID, etEMPName, etDepartment, etPassword, etSex}) e->SetDataSource(source);
  etDescript->SetDataSource(source);
}

void TEmpInfoForm::FormShow(TObject* Sender) {
  TDBEditBaseForm::FormShow(Sender);
  if (FEditMode == 1) {
    etEMPID->SetEnabled(false);
    BasicDataFocus(etEMPName);
  } else {
    BasicDataFocus(etEMPID);
  }
}

void TEmpInfoForm::lbSexClick(TObject* Sender) {
  if (auto* label = dynamic_cast<TLabel*>(Sender)) etSex->SetText(label->Caption());
}

void TEmpInfoForm::atOKExecute(TObject*) {
  if (FEditMode == 0) {
    auto q = std::make_unique<TADOQuery>(nullptr);
    q->SetConnection(FUIf.Connection);
    q->SQL()->SetText("select count(*) as FindCount From Employee where EMPID = " + SqlQuoted(Trim(etEMPID->Text())));
    q->Open();
    if (q->FieldByName("FindCount")->AsInteger() > 0) return BasicDataTell("员工工号重复！"), BasicDataFocus(etEMPID);
  }
  if (Trim(etEMPName->Text()).empty()) return BasicDataTell("请输入员工姓名！"), BasicDataFocus(etEMPName);
  if (CheckBoundEdits(this)) SetModalResult(mrOk);
}
