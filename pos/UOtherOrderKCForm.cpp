#include "UOtherOrderKCForm.h"

#include <cmath>
#include <memory>

#include "UCardReader.h"
#include "UDinDB.h"
#include "UOrderLineDialogs.h"
#include "UShopServer.h"
#include "UTransaction.h"
#include "ZTPrinterIF.h"
#include "db/JetSql.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TEmpComBoxList)

QUILLA_PUBLISHED(TOtherOrderKCForm,
  Field("gbOrder", &Self::gbOrder),
  Field("gbCustomer", &Self::gbCustomer),
  Field("gbList", &Self::gbList),
  Field("etOrderID", &Self::etOrderID),
  Field("etMenuID", &Self::etMenuID),
  Field("etOrderNum", &Self::etOrderNum),
  Field("MenuSumTotal", &Self::MenuSumTotal),
  Field("lbMenuName30", &Self::lbMenuName30),
  Field("lbSumTotal", &Self::lbSumTotal),
  Field("lbMenuNum", &Self::lbMenuNum),
  Field("plProjectList", &Self::plProjectList),
  Field("dbgProjectList", &Self::dbgProjectList),
  Field("dbgOrderList", &Self::dbgOrderList),
  Field("etOrderMeno", &Self::etOrderMeno),
  Field("cbFinishPrinter", &Self::cbFinishPrinter),
  Field("btReadCard", &Self::btReadCard),
  Field("etMemberName", &Self::etMemberName),
  Field("etCurPaySum", &Self::etCurPaySum),
  Field("etMemberDiscount", &Self::etMemberDiscount),
  Field("mmMemberRemark", &Self::mmMemberRemark),
  Field("etMemberCode", &Self::etMemberCode),
  Field("etCustomInfo", &Self::etCustomInfo),
  Field("etCustomMob", &Self::etCustomMob),
  Field("cbEmpList", &Self::cbEmpList),
  Field("dtArriveTime_CancelTime", &Self::dtArriveTime_CancelTime),
  Field("etMemoInfo", &Self::etMemoInfo),
  Field("btAddMenu", &Self::btAddMenu),
  Field("atAddMenu", &Self::atAddMenu),
  Field("atDeleteOrExit", &Self::atDeleteOrExit),
  Field("atMemoInfo", &Self::atMemoInfo),
  Field("atPrint", &Self::atPrint),
  Field("atEditMenuNum", &Self::atEditMenuNum),
  Field("atFindMemberInfo", &Self::atFindMemberInfo),
  Field("atOpenMoneyBox", &Self::atOpenMoneyBox),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("FormCloseQuery", &Self::FormCloseQuery),
  Method("FormClose", &Self::FormClose),
  Method("atOKExecute", &Self::atOKExecute),
  Method("atAddMenuExecute", &Self::atAddMenuExecute),
  Method("atDeleteOrExitExecute", &Self::atDeleteOrExitExecute),
  Method("atMemoInfoExecute", &Self::atMemoInfoExecute),
  Method("atPrintExecute", &Self::atPrintExecute),
  Method("atEditMenuNumExecute", &Self::atEditMenuNumExecute),
  Method("atCloseExecute", &Self::atCloseExecute),
  Method("atFindMemberInfoExecute", &Self::atFindMemberInfoExecute),
  Method("atOpenMoneyBoxExecute", &Self::atOpenMoneyBoxExecute),
  Method("btReadCardClick", &Self::btReadCardClick),
  Method("etMemberNameChange", &Self::etMemberNameChange),
  Method("etMemberCodeEnter", &Self::etMemberCodeEnter),
  Method("etMemberCodeExit", &Self::etMemberCodeExit),
  Method("etMenuIDChange", &Self::etMenuIDChange),
  Method("etMenuIDKeyDown", &Self::etMenuIDKeyDown),
  Method("etOrderNumChange", &Self::etOrderNumChange),
  Method("etOrderNumKeyDown", &Self::etOrderNumKeyDown),
  Method("CustomerKeyDown", &Self::CustomerKeyDown),
  Method("etMemoInfoKeyDown", &Self::etMemoInfoKeyDown),
  Method("dbgProjectListRowChanged", &Self::dbgProjectListRowChanged),
  Method("dbgProjectListDblClick", &Self::dbgProjectListDblClick),
  Method("dbgProjectListKeyDown", &Self::dbgProjectListKeyDown),
  Method("dbgOrderListKeyDown", &Self::dbgOrderListKeyDown),
  Method("dbgOrderListDblClick", &Self::dbgOrderListDblClick),
  Method("gbOrderClick", &Self::gbOrderClick))

namespace {

const char* const kWalkIn = "--------";
const char* const kWalkInName = "普通宾客";
// The words for a member not in use or past the valid date, taken for a sale.
const char* const kMemberNotInUse = "会员已停用或已过期，不能用于本单！";
// The widths of the customer and contact columns, in characters.
constexpr int kCustomInfoWidth = 48;
constexpr int kCustomMobWidth = 20;

void Warn(const String& text) { Application->MessageBox(text, "警告", MB_OK | MB_ICONWARNING); }
void Tell(const String& text) { Application->MessageBox(text, "提示", MB_OK | MB_ICONINFORMATION); }
bool Ask(const String& text) { return Application->MessageBox(text, "提示", MB_YESNO | MB_ICONQUESTION) == IDYES; }

// Characters of a UTF-8 text (a column's width counts characters).
int CharCount(const String& s) {
  int n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

void Reopen(TADOQuery* ds, const String& sql) {
  ds->Close();
  ds->SQL()->SetText(sql);
  ds->Open();
}

bool Empty(TDataSet* ds) { return !ds->Active() || ds->IsEmpty(); }

// A line of the order as the kitchen knows it: the same line stored, the
// same dish at the same moment.
Variant RowValue(const TOtherOrderKCForm::TStoredRow& Row, const char* Name);

bool SameLine(const TOtherOrderKCForm::TStoredRow& Row, TDataSet* Lines) {
  for (const char* name : {"SortID", "MenuID", "OrderTime"})
    if (VarToStr(RowValue(Row, name)) != Lines->FieldByName(name)->AsString()) return false;
  return true;
}

Variant RowValue(const TOtherOrderKCForm::TStoredRow& Row, const char* Name) {
  for (const auto& [field, value] : Row)
    if (SameText(field, Name)) return value;
  return Null();
}

double NumberOf(const Variant& Value) { return Value.IsNull() || Value.IsEmpty() ? 0 : Value.AsDouble(); }

}  // namespace

// --- a stored order changed ---------------------------------------------------

std::vector<TOtherOrderKCForm::TStoredRow> TOtherOrderKCForm::StoredRows(const String& Table, const String& OrderID) {
  std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
  q->SetConnection(DinDB->ADOMainC);
  q->SQL()->SetText("select * from " + Table + " where OrderID = " + SqlQuoted(OrderID));
  q->Open();
  std::vector<TStoredRow> rows;
  for (q->First(); !q->Eof(); q->Next()) {
    TStoredRow row;
    for (int i = 0; i < q->FieldCount(); ++i) {
      TField* f = q->Fields()->Fields(i);
      row.emplace_back(f->FieldName, f->Value());
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void TOtherOrderKCForm::PutLinesBack() {
  // The lines and set-menu parts the change added, removed or altered go
  // back to what they were, in one unit of work: the order is as it was
  // before the window opened it.
  TADOConnection* c = DinDB->ADOMainC;
  const String id = SqlQuoted(FOrderID);
  TTransaction work(c);
  c->Execute("Delete  From OrderList  where OrderID = " + id);
  c->Execute("Delete  From OrderListSet  where OrderID = " + id);
  for (const auto& [table, rows] : {std::pair<const char*, const std::vector<TStoredRow>*>{"OrderList", &FLinesBefore},
                                    {"OrderListSet", &FPartsBefore}}) {
    std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(c);
    q->SQL()->SetText(String("select * from ") + table + " where 1 = 0");
    q->Open();
    for (const TStoredRow& row : *rows) {
      q->Insert();
      for (const auto& [field, value] : row) q->FieldByName(field)->SetValue(value);
      q->Post();
    }
  }
  work.Commit();
  DinDB->OpenTableOrderLines(FOrderTableName, FOrderID);
}

std::vector<TZTPrinterIF::TChangedLine> TOtherOrderKCForm::ChangedLines() {
  // What the kitchen has to cook more (加菜) or no longer (退菜): the lines
  // added, the lines taken away, and the difference of a quantity changed.
  std::vector<TZTPrinterIF::TChangedLine> changes;
  TDataSet* lines = DinDB->asOthOrderListFind;
  auto change = [&](const char* Mark, const Variant& ID, const Variant& Name, const Variant& Unit, const Variant& Memo,
                    double Num) {
    changes.push_back({Mark, VarToStr(ID), VarToStr(Name), VarToStr(Unit), VarToStr(Memo), StoredQuantity(Num)});
  };
  std::vector<bool> kept(FLinesBefore.size(), false);
  if (lines->Active()) {
    for (lines->First(); !lines->Eof(); lines->Next()) {
      const double now = lines->FieldByName("MenuNum")->AsFloat();
      double before = 0;
      for (std::size_t i = 0; i < FLinesBefore.size(); ++i)
        if (!kept[i] && SameLine(FLinesBefore[i], lines)) {
          kept[i] = true;
          before = NumberOf(RowValue(FLinesBefore[i], "MenuNum"));
          break;
        }
      const double more = StoredQuantity(now) - StoredQuantity(before);
      if (more == 0) continue;
      change(more > 0 ? "加菜" : "退菜", lines->FieldByName("MenuID")->Value(), lines->FieldByName("MenuName")->Value(),
             lines->FieldByName("MenuUnit")->Value(), lines->FieldByName("MenuMemo")->Value(), std::fabs(more));
    }
  }
  for (std::size_t i = 0; i < FLinesBefore.size(); ++i) {
    if (kept[i]) continue;
    const TStoredRow& row = FLinesBefore[i];
    change("退菜", RowValue(row, "MenuID"), RowValue(row, "MenuName"), RowValue(row, "MenuUnit"),
           RowValue(row, "MenuMemo"), NumberOf(RowValue(row, "MenuNum")));
  }
  return changes;
}

// ---------------------------------------------------------------------------

TEmpComBoxList::TEmpComBoxList(TComponent* AOwner)
    : TComboBox(AOwner), FIDs(new TStringList), FPasswords(new TStringList) {
  OnChange = TNotifyEvent(this, &TEmpComBoxList::SelfChange);
}

TEmpComBoxList::~TEmpComBoxList() {
  delete FIDs;
  delete FPasswords;
}

void TEmpComBoxList::LoadEmployees(int IsOP) {
  std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
  q->SetConnection(FConnection);
  q->SQL()->SetText("select EMPID,EMPName,Password from Employee where  IsOP=" + IntToStr(IsOP) +
                    " order by AutoSortID asc");
  q->Open();
  Items()->Clear();
  FIDs->Clear();
  FPasswords->Clear();
  FCount = q->RecordCount();
  for (q->First(); !q->Eof(); q->Next()) {
    Items()->Add(q->FieldByName("EMPName")->AsString());
    FIDs->Add(q->FieldByName("EMPID")->AsString());
    FPasswords->Add(q->FieldByName("Password")->AsString());
  }
  if (FCount > 0) {
    SetItemIndex(0);
    FEMPID = FIDs->Strings(0);
    FPassword = FPasswords->Strings(0);
  }
}

void TEmpComBoxList::SelfChange(TObject*) {
  const int i = ItemIndex();
  if (i >= 0 && i < FCount) {
    FEMPID = FIDs->Strings(i);
    FPassword = FPasswords->Strings(i);
  }
}

// ---------------------------------------------------------------------------

void TOtherOrderKCForm::FormCreate(TObject* Sender) {
  TBaseForm::FormCreate(Sender);
  dbgProjectList->SetDataSource(DinDB->dsTypeMenuList);
  dbgOrderList->SetDataSource(DinDB->dsOthOrderListFind);
  CollapseDishes();
  dtArriveTime_CancelTime->SetDateTime(Now());
  btReadCard->SetEnabled(DinDB->SysConfigure.IsICMember);
}

void TOtherOrderKCForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  DinDB->asTypeMenuList->Close();
  DinDB->asTypeMenuList->Open();
  cbEmpList->SetConnection(DinDB->ADOMainC);
  cbEmpList->LoadEmployees(1);
  InitOrder();
  ShowSum();
  atFindMemberInfoExecute(this);
}

void TOtherOrderKCForm::ShowSum() {
  TSumOrderXHV sum;
  DinDB->SumOrder(FOrderTableName, FOrderID, sum);
  lbSumTotal->SetCaption(FormatCurr("0.00", sum.SumTotal));
  lbMenuNum->SetCaption(sum.CountText);
}

void TOtherOrderKCForm::InitOrder() {
  DinDB->SetMenuListsActive(true);
  etOrderNum->SetValue(FDefaultNum);
  if (FEditOrder) {
    if (DinDB->OpenOrderInfo(FOrderTableName, FOrderID)) {
      TDataSet* h = DinDB->asOthOrderInfo;
      const String code = h->FieldByName("MemberCode")->AsString();
      etMemberCode->SetText(code);
      etCustomInfo->SetText(h->FieldByName("CustomInfo")->AsString());
      etCustomMob->SetText(h->FieldByName("CustomMob")->AsString());
      // The stored member is the one shown: its texts stored as it fills
      // them are its own and go with it; others were typed and stay.
      FShownMemberCode = Trim(code);
      if (DinDB->FindMember(FShownMemberCode, false)) {
        MemberTexts(DinDB->asMemberInfo, FMemberCustomInfo, FMemberCustomMob);
      } else if (FShownMemberCode != kWalkIn) {
        // A member deleted since the order was taken has no row left to say
        // what it filled: a customer text of the name the order was stored
        // under with a level in brackets is that fill, and the phone stored
        // beside it too.
        const String name = h->FieldByName("MemberName")->AsString();
        const String gone = name + "[";
        const String customer = etCustomInfo->Text();
        if (!name.empty() && name != kWalkInName && customer.size() > gone.size() &&
            customer.compare(0, gone.size(), gone) == 0 && customer.back() == ']') {
          FMemberCustomInfo = customer;
          FMemberCustomMob = etCustomMob->Text();
        }
      }
      cbEmpList->SetText(h->FieldByName("EMPName")->AsString());
      const String t = h->FieldByName("ArriveTime")->AsString();
      TDateTime at;
      if (TryStrToTime(t, at)) dtArriveTime_CancelTime->SetTime(at);
      etMemoInfo->SetText(h->FieldByName("MemoInfo")->AsString());
    } else {
      Application->MessageBox("此订单不存在！", "提示", MB_OK | MB_ICONINFORMATION);
    }
    etOrderID->SetText(FOrderID);
    DinDB->OpenTableOrderLines(FOrderTableName, FOrderID);
    FLinesBefore = StoredRows("OrderList", FOrderID);
    FPartsBefore = StoredRows("OrderListSet", FOrderID);
    return;
  }
  FMoment = ShopNow(DinDB->ADOMainC);
  FOrderID = FreeOrderIDOn(DinDB->ADOMainC, FMoment, FOrderID);
  etOrderID->SetText(FOrderID);
  DinDB->OpenTableOrderLines(FOrderTableName, FOrderID);
  if (etCustomInfo->CanFocus()) etCustomInfo->SetFocus();
  ClearDishEntry();
  lbSumTotal->SetCaption("0.00");
  lbMenuNum->SetCaption("0");
}

// --- member -----------------------------------------------------------------

void TOtherOrderKCForm::FindWalkIn() {
  etMemberCode->SetText(kWalkIn);
  Reopen(DinDB->asMemberInfo, "select * from MemberInfo where  MemberCode = " + SqlQuoted(kWalkIn));
}

void TOtherOrderKCForm::atFindMemberInfoExecute(TObject*) {
  // The code shown (a stored order's member, a card's, a member found
  // before) is looked up as a code alone; a text typed may also be part of a
  // code or a name, once no member has it as its code.
  const String t = Trim(etMemberCode->Text());
  TakeMember(t, t != FShownMemberCode);
}

void TOtherOrderKCForm::TakeMember(const String& Text, bool ByPart) {
  TADOQuery* m = DinDB->asMemberInfo;
  TDinDB::TSeveralMembers several;
  if (Text.empty() || Text == kWalkIn || !DinDB->FindMember(Text, ByPart, &several)) {
    FindWalkIn();
    if (several.Count > 0) {
      // A text naming several members names none of them.
      ShowMember();
      Tell(TDinDB::SeveralMembersText(Text, several));
      return;
    }
  } else if (!MemberInUse(m->FieldByName("MemberCode")->AsString())) {
    // A stopped or expired member gets neither the discount nor points:
    // refused as the card check refuses such a card.
    FindWalkIn();
    ShowMember();
    Tell(kMemberNotInUse);
    return;
  } else {
    etMemberCode->SetText(m->FieldByName("MemberCode")->AsString());
  }
  ShowMember();
}

bool TOtherOrderKCForm::MemberInUse(const String& Code) { return DinDB->MemberUsable(Code); }

void TOtherOrderKCForm::atOpenMoneyBoxExecute(TObject*) { OpenCashDrawerAsking(this, &DinDB->SysConfigure); }

void TOtherOrderKCForm::ShowMember() {
  TDataSet* m = DinDB->asMemberInfo;
  const bool has = !Empty(m);
  etCurPaySum->SetText(has ? m->FieldByName("CurPaySum")->AsString() : String());
  etMemberDiscount->SetText(has ? m->FieldByName("MemDiscount")->AsString() : String());
  mmMemberRemark->SetText(has ? m->FieldByName("Remark")->AsString() : String());
  etMemberName->SetText(has ? m->FieldByName("MemberName")->AsString() : String());
  // Another member of the same name changes no name, and is another member.
  FollowMember();
}

void TOtherOrderKCForm::MemberTexts(TDataSet* Member, String& CustomInfo, String& CustomMob) {
  CustomInfo.clear();
  CustomMob.clear();
  if (Empty(Member)) return;
  const String name = Member->FieldByName("MemberName")->AsString();
  const String code = Member->FieldByName("MemberCode")->AsString();
  if (name.empty() || name == kWalkInName || code.empty() || code == kWalkIn) return;
  // What is filled from the member's row fits its field, so that a
  // member's own data never blocks the order: the name with its level is
  // cut at the field, and the mobile number goes alone when the two
  // numbers do not fit together.
  CustomInfo = LeftStr(name + "[" + Member->FieldByName("MemTypeName")->AsString() + "]", kCustomInfoWidth);
  const String mobile = Member->FieldByName("MobilePhone")->AsString();
  const String tel = Member->FieldByName("MemberTel")->AsString();
  if (mobile.empty() && tel.empty()) return;
  CustomMob = tel.empty() ? mobile : mobile + "\\" + tel;
  if (Length(CustomMob) > kCustomMobWidth) CustomMob = LeftStr(mobile.empty() ? tel : mobile, kCustomMobWidth);
}

void TOtherOrderKCForm::FollowMember() {
  TDataSet* m = DinDB->asMemberInfo;
  const String code = Empty(m) ? String(kWalkIn) : m->FieldByName("MemberCode")->AsString();
  if (code == FShownMemberCode) return;
  // What the member shown before put into the customer fields goes with it
  // (a refused member, the walk-in guest, another member, also one of the
  // same name): the order would otherwise go out under one customer's name
  // and phone for another. An empty field takes the new member's text; one
  // typed by hand, or stored different from the member's, stays.
  String info, mob;
  MemberTexts(m, info, mob);
  const auto follow = [](TsuiEdit* Edit, String& Was, const String& Now) {
    if (Edit->Text().empty() || Edit->Text() == Was) Edit->SetText(Now);
    Was = Now;
  };
  follow(etCustomInfo, FMemberCustomInfo, info);
  follow(etCustomMob, FMemberCustomMob, mob);
  FShownMemberCode = code;
}

void TOtherOrderKCForm::etMemberNameChange(TObject*) { FollowMember(); }

void TOtherOrderKCForm::etMemberCodeEnter(TObject* Sender) { atFindMemberInfoExecute(Sender); }
void TOtherOrderKCForm::etMemberCodeExit(TObject* Sender) { atFindMemberInfoExecute(Sender); }

void TOtherOrderKCForm::btReadCardClick(TObject*) {
  const int port = DinDB->SysConfigure.ReaderIF;
  if (port < 0) return;
  String serial;
  const TCardRead read = ReadCard(port, DinDB->SysConfigure.ReaderType, serial);
  serial = Trim(serial);
  // No card on the reader, one it could not read, or no reader: the member
  // and the customer stay as they were, and the cashier is told which.
  if (read != TCardRead::Card || serial.empty() || serial == NoCardSerial) {
    Tell(CardReadFailureText(read == TCardRead::Card ? TCardRead::NoCard : read));
    return;
  }
  etMemberCode->SetText(serial);
  // A card is its member's by the code alone, or nobody's: a card of no
  // member is said so, as the top-up says it, and the order is the walk-in
  // guest's.
  if (!DinDB->FindMember(serial, false)) {
    FindWalkIn();
    ShowMember();
    Tell(UnknownCardText);
    return;
  }
  TakeMember(serial, false);
}

Currency TOtherOrderKCForm::MemberDiscount() const {
  TDataSet* m = DinDB->asMemberInfo;
  return Empty(m) ? Currency(1) : m->FieldByName("MemDiscount")->AsCurrency();
}

// --- dishes -----------------------------------------------------------------

void TOtherOrderKCForm::etMenuIDChange(TObject*) {
  const String raw = etMenuID->Text();
  const String t = Trim(raw);
  TADOQuery* s = DinDB->asTypeMenuList;
  if (t.empty())
    Reopen(s, "select * from VMenuFindList ");
  else
    Reopen(s, "select * from VMenuFindList where  MenuID like " + SqlLikePattern(t) + " or  MenuName10  like " +
                  SqlLikePattern(t));
  if (!t.empty()) OpenDishes();
  // The search placed its row itself: a row chosen in the grid before is
  // gone with the rows it was among.
  FGridChosen = false;
  if (s->IsEmpty()) {
    ShowFoundDish();
    return;
  }
  bool found = false;
  for (const char* key : {"MenuID", "MenuName10"}) {
    for (s->First(); !s->Eof(); s->Next())
      if (SameText(s->FieldByName(key)->AsString(), raw)) {
        found = true;
        break;
      }
    if (found) break;
  }
  if (!found) s->First();
  ShowFoundDish();
}

void TOtherOrderKCForm::dbgProjectListRowChanged(TObject*) {
  // A row moved to in the grid (keys or the mouse) is a dish chosen there.
  if (dbgProjectList->Focused() && !Empty(DinDB->asTypeMenuList)) FGridChosen = true;
  ShowFoundDish();
}

bool TOtherOrderKCForm::DishFound() const {
  return !Empty(DinDB->asTypeMenuList) && (FGridChosen || !Trim(etMenuID->Text()).empty());
}

void TOtherOrderKCForm::ShowFoundDish() {
  // The dish found now, by its code or chosen in the grid, with its amount
  // at the quantity shown: no name and 0.00 while none is found, and no
  // amount for a quantity the add would refuse.
  if (!DishFound()) {
    lbMenuName30->SetCaption("");
    MenuSumTotal->SetCaption(FormatCurr("0.00", Currency()));
    return;
  }
  TDataSet* s = DinDB->asTypeMenuList;
  lbMenuName30->SetCaption(s->FieldByName("MenuName30")->AsString());
  MenuSumTotal->SetCaption(QuantityFieldRefusal(etOrderNum).empty()
                               ? FormatCurr("0.00", OrderLineAmount(etOrderNum->Value(), 0,
                                                                    s->FieldByName("Price1")->AsCurrency(), 1))
                               : String());
}

void TOtherOrderKCForm::ClearDishEntry() {
  FGridChosen = false;
  // Emptying the code searches again and shows what it finds; an empty code
  // searches again too: the dish list may still hold the search of a code
  // typed in an entry closed before.
  if (!etMenuID->Text().empty())
    etMenuID->SetText("");
  else
    etMenuIDChange(etMenuID);
}

void TOtherOrderKCForm::NoDishMessage() {
  Application->MessageBox("没有项目信息，请输入！", "提示", MB_OK | MB_ICONWARNING);
  etMenuID->SetFocus();
  etMenuID->SelectAll();
}

void TOtherOrderKCForm::dbgProjectListDblClick(TObject*) {
  if (DishFound()) AddShownDish();
}

bool TOtherOrderKCForm::PickMenu(bool Take) {
  const String name = lbMenuName30->Caption();
  if (name.empty() || name == "--") {
    etMenuID->SetFocus();
    etMenuID->SelectAll();
    return false;
  }
  if (etOrderNum->Value() == 0) {
    etOrderNum->SetFocus();
    etOrderNum->SelectAll();
    return false;
  }
  if (!QuantityFits(etOrderNum)) return false;
  FMenu = TOrderMenuXHV();
  FMenu.MenuState = "即起";
  FMenu.Reserved2 = true;
  FMenu.Reserved1 = false;
  FMenu.TableName = FTableName;
  FMenu.EMPID = FUIf.EMPID;
  FMenu.EMPName = FUIf.EMPName;
  if (Take) {
    TDataSet* s = DinDB->asTypeMenuList;
    // The price and name as the office holds them now, not as the list was read.
    const std::unique_ptr<TADOQuery> now = DinDB->DishNow(s->FieldByName("MenuID")->AsString());
    if (now && now->Eof()) {
      Application->MessageBox(TDinDB::DishGoneText, "提示", MB_OK | MB_ICONWARNING);
      return false;
    }
    if (now) s = now.get();
    FMenu.MenuID = s->FieldByName("MenuID")->AsString();
    FMenu.MenuName = s->FieldByName("MenuName30")->AsString();
    FMenu.TypeID = static_cast<WORD>(s->FieldByName("TypeID")->AsInteger());
    FMenu.TypeName = s->FieldByName("TypeName")->AsString();
    FMenu.MenuNum = static_cast<float>(etOrderNum->Value());
    FMenu.Price = s->FieldByName("Price1")->AsCurrency();
    FMenu.MenuUnit = s->FieldByName("Unit1")->AsString();
    FMenu.OtherPrice = Currency();
    FMenu.OtherNum = 1;
    MenuSumTotal->SetCaption(FormatCurr("0.00", OrderLineAmount(etOrderNum->Value(), 0, FMenu.Price, 1)));
    const bool marketPrice = s->FieldByName("AllowPriceChangeFlag")->AsBoolean();
    const bool portions = s->FieldByName("InputModel")->AsBoolean();
    if (marketPrice) {
      if (!AskMarketPrice(FUIf, FMenu)) return false;
      etOrderNum->SetValue(StoredQuantity(FMenu.MenuNum));
    }
    if (portions) return AskPortions(FUIf, FMenu);
  }
  return true;
}

void TOtherOrderKCForm::etMenuIDKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_RETURN) {
    Key = 0;
    // Enter on an empty code names no dish, whatever row the list shows: an
    // Enter too many after an add adds nothing.
    AddShownDish();
  } else if (Key == VK_DOWN) {
    Key = 0;
    etOrderNum->SetFocus();
    etOrderNum->SelectAll();
  }
}

void TOtherOrderKCForm::etOrderNumChange(TObject*) {
  if (lbMenuName30->Caption() != "--") FMenu.MenuNum = static_cast<float>(etOrderNum->Value());
  ShowFoundDish();
}

void TOtherOrderKCForm::etOrderNumKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_DOWN) {
    Key = 0;
    OpenDishes();
    if (dbgProjectList->CanFocus()) dbgProjectList->SetFocus();
  } else if (Key == VK_UP) {
    Key = 0;
    etMenuID->SetFocus();
    etMenuID->SelectAll();
  } else if (Key == VK_RETURN) {
    Key = 0;
    if (btAddMenu->CanFocus()) btAddMenu->SetFocus();
  }
}

void TOtherOrderKCForm::CustomerKeyDown(TObject* Sender, WORD& Key, TShiftState) {
  if (Key != VK_RETURN) return;
  Key = 0;
  SelectNext(static_cast<TWinControl*>(Sender), true, true);
}

void TOtherOrderKCForm::etMemoInfoKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key != VK_RETURN) return;
  Key = 0;
  etMenuID->SetFocus();
  etMenuID->SelectAll();
}

bool TOtherOrderKCForm::TextsFit() {
  struct Check {
    TWinControl* Control;
    String Text;
    int Width;
    const char* Name;
  };
  // The delivery employee is typed freely as well as chosen: its text is
  // stored as the head's employee name.
  for (const Check& c : {Check{etCustomInfo, etCustomInfo->Text(), kCustomInfoWidth, "客户信息"},
                         Check{etCustomMob, etCustomMob->Text(), kCustomMobWidth, "联系方式"},
                         Check{cbEmpList, cbEmpList->Text(), 20, "送餐员工"},
                         Check{etMemoInfo, etMemoInfo->Text(), 50, "送餐地址"}}) {
    if (CharCount(c.Text) > c.Width) {
      Warn(String(c.Name) + "不能超过" + IntToStr(c.Width) + "个字！");
      if (c.Control->CanFocus()) c.Control->SetFocus();
      return false;
    }
  }
  return true;
}

bool TOtherOrderKCForm::CanAdd() const {
  const String name = lbMenuName30->Caption();
  return !name.empty() && name != "--" && !Empty(DinDB->asMenu) && !Empty(DinDB->asMenuList) &&
         !Empty(DinDB->asTypeMenuList) && !FMenu.MenuID.empty() && !FMenu.MenuName.empty() &&
         !FMenu.MenuState.empty();
}

void TOtherOrderKCForm::CollapseDishes() { plProjectList->SetVisible(false); }

// The opened list lies over the order lines it shares its place with, in
// every window built on this one, whatever order their handles were made in:
// what the cashier sees there is what a click reaches.
void TOtherOrderKCForm::OpenDishes() {
  plProjectList->SetVisible(true);
  plProjectList->BringToFront();
}

void TOtherOrderKCForm::gbOrderClick(TObject*) { CollapseDishes(); }

void TOtherOrderKCForm::atAddMenuExecute(TObject*) {
  if (!DishFound()) {
    NoDishMessage();
    return;
  }
  // 增加商品 says why it refuses a quantity.
  if (!QuantityFits(etOrderNum)) return;
  AddShownDish();
}

void TOtherOrderKCForm::AddShownDish() {
  // Only the dish the window shows is added, picked now from the search: a
  // dish picked before and no longer shown is never stored. Focus moving
  // between the fields adds nothing. A dish chosen in the list is shown
  // and added with the code field empty; an empty code with nothing chosen
  // names no dish.
  if (!DishFound()) {
    NoDishMessage();
    return;
  }
  if (!PickMenu(true)) return;
  if (!CanAdd()) {
    NoDishMessage();
    return;
  }
  // The pending quantity is the field's, typed after the pick too.
  if (!QuantityFits(etOrderNum)) return;
  StoreMenu();
  etMenuID->SetFocus();
  etMenuID->SelectAll();
}

void TOtherOrderKCForm::StoreMenu() {
  CollapseDishes();
  bool ok = true;
  // A new order's head and its first line are one unit of work; a write
  // the store refuses is undone and the cashier is told why.
  ok = WriteOrTellNotBooked(Caption(), [&] {
    DinDB->StoreOrderWrites(FOrderTableName, FOrderID, [&] {
      // A stored order keeps its head when its lines were all taken away.
      if (!DinDB->HasOrderLines() && !FEditOrder) ok = InsertToGoOrderInfo();
      if (ok) DinDB->AddOrderLine(FOrderTableName, FOrderID, FMenu, FTableName);
    });
  }) && ok;
  if (ok) {
    ShowSum();
    ClearDishEntry();
  }
}

bool TOtherOrderKCForm::InsertToGoOrderInfo() {
  if (!TextsFit()) return false;
  // This order's own head left without lines is written anew; a head of the
  // id stored since it was shown that is another order's (this counter's
  // own, opened in the same second) is left as it is: the order takes the
  // next free second's id, and the window shows it.
  DropEmptyHead(DinDB->ADOMainC, FOrderID, FOrderTableName);
  const String id = FreeOrderIDOn(DinDB->ADOMainC, FMoment);
  if (id != FOrderID) {
    FOrderID = id;
    etOrderID->SetText(FOrderID);
  }
  TADOQuery* h = DinDB->asOthOrderInfo;
  Reopen(h, "select * from OrderInfo where OrderID=" + SqlQuoted(id));
  TDataSet* m = DinDB->asMemberInfo;
  const Currency discount = MemberDiscount();
  h->Insert();
  h->FieldByName("AreaID")->SetAsInteger(0);
  h->FieldByName("OrderID")->SetAsString(id);
  h->FieldByName("TableName6")->SetAsString(FOrderTableName);
  h->FieldByName("SequenceID")->SetAsInteger(0);
  h->FieldByName("EMPID")->SetAsString("");
  h->FieldByName("EMPName")->SetAsString(cbEmpList->Text());
  h->FieldByName("COEMPID")->SetAsString(FUIf.EMPID);
  h->FieldByName("COEMPName")->SetAsString(FUIf.EMPName);
  h->FieldByName("SlaveAddress")->SetAsInteger(0);
  h->FieldByName("MasterAddress")->SetAsInteger(0);
  h->FieldByName("BeginDatetime")->SetAsString(FormatDateTime("yyyy-MM-dd HH:mm:ss", FMoment));
  h->FieldByName("OrderState")->SetAsString("外卖");
  h->FieldByName("FrontID")->SetAsString(CounterNumber());
  h->FieldByName("IsDiscount")->SetAsBoolean(true);
  h->FieldByName("Discount")->SetAsCurrency(discount);
  h->FieldByName("MemoInfo")->SetAsString(etMemoInfo->Text());
  h->FieldByName("CustomInfo")->SetAsString(etCustomInfo->Text());
  h->FieldByName("CustomHumans")->SetAsInteger(1);
  h->FieldByName("CustomMob")->SetAsString(etCustomMob->Text());
  h->FieldByName("Tables")->SetAsInteger(1);
  h->FieldByName("SumTotal")->SetAsCurrency(Currency());
  h->FieldByName("LowPrice")->SetAsCurrency(Currency());
  h->FieldByName("IsBook")->SetAsBoolean(false);
  h->FieldByName("ArriveTime")->SetAsString(FormatDateTime("HH:mm:ss", dtArriveTime_CancelTime->DateTime()));
  h->FieldByName("IsSend")->SetAsBoolean(false);
  const String code = Empty(m) ? String(kWalkIn) : m->FieldByName("MemberCode")->AsString();
  h->FieldByName("MemberCode")->SetAsString(code);
  h->FieldByName("MemberName")->SetAsString(Empty(m) ? String(kWalkInName) : m->FieldByName("MemberName")->AsString());
  // Only a real member makes a member order; the walk-in guest earns nothing.
  h->FieldByName("IsMemberOrder")->SetAsBoolean(code != kWalkIn);
  h->FieldByName("MemberDiscount")->SetAsCurrency(discount);
  h->FieldByName("SysID")->SetAsInteger(7);
  h->Post();
  DinDB->NewOrderTable(FOrderTableName, 0, FOrderTableName, id);
  return true;
}

// --- completing ---------------------------------------------------------------

void TOtherOrderKCForm::atOKExecute(TObject* Sender) {
  // The changes of a stored order, worked out before its lines are stored
  // as they are now: the kitchen gets those alone.
  std::vector<TZTPrinterIF::TChangedLine> changes;
  if (FEditOrder) changes = ChangedLines();
  if (!FinishToGoOrder()) return;
  if (!cbFinishPrinter->Checked()) return;
  if (FEditOrder) {
    if (!changes.empty()) PrintKitchen(changes);
  } else {
    atPrintExecute(Sender);
  }
}

bool TOtherOrderKCForm::FinishToGoOrder() {
  if (!DinDB->HasOrderLines()) {
    Warn("没有内容，请输入！");
    return false;
  }
  if (!TextsFit()) return false;
  // The member as chosen now, so that a member typed after the first dish
  // counts for the discount and the points.
  atFindMemberInfoExecute(this);
  if (!DinDB->OpenOrderInfo(FOrderTableName, FOrderID)) {
    Warn("订单:[" + FOrderID + "] 不存在，不能进行操作");
    return false;
  }
  TSumOrderXHV sum;
  DinDB->SumOrder(FOrderTableName, FOrderID, sum);
  TDataSet* h = DinDB->asOthOrderInfo;
  TDataSet* m = DinDB->asMemberInfo;
  const Currency discount = MemberDiscount();
  const String code = Empty(m) ? String(kWalkIn) : m->FieldByName("MemberCode")->AsString();
  h->Edit();
  h->FieldByName("EMPName")->SetAsString(cbEmpList->Text());
  h->FieldByName("IsDiscount")->SetAsBoolean(true);
  h->FieldByName("MemberCode")->SetAsString(code);
  h->FieldByName("MemberName")->SetAsString(Empty(m) ? String(kWalkInName) : m->FieldByName("MemberName")->AsString());
  h->FieldByName("IsMemberOrder")->SetAsBoolean(code != kWalkIn);
  h->FieldByName("MemberDiscount")->SetAsCurrency(discount);
  h->FieldByName("Discount")->SetAsCurrency(discount);
  h->FieldByName("MemoInfo")->SetAsString(etMemoInfo->Text());
  h->FieldByName("CustomInfo")->SetAsString(etCustomInfo->Text());
  h->FieldByName("CustomHumans")->SetAsInteger(1);
  h->FieldByName("CustomMob")->SetAsString(etCustomMob->Text());
  h->FieldByName("Tables")->SetAsInteger(1);
  h->FieldByName("ArriveTime")->SetAsString(FormatDateTime("HH:mm:ss", dtArriveTime_CancelTime->DateTime()));
  h->FieldByName("BeginDatetime")->SetAsString(FormatDateTime("yyyy-MM-dd HH:mm:ss", ShopNow(DinDB->ADOMainC)));
  h->FieldByName("SumTotal")->SetAsCurrency(sum.SumTotal);
  h->Post();
  SetModalResult(mrOk);
  FDone = true;
  return true;
}

void TOtherOrderKCForm::atPrintExecute(TObject*) {
  if (!DinDB->HasOrderLines()) {
    Warn("没有打印内容！");
    return;
  }
  PrintKitchen({});
}

void TOtherOrderKCForm::PrintKitchen(const std::vector<TZTPrinterIF::TChangedLine>& Changes) {
  std::unique_ptr<TZTPrinterIF> printer(new TZTPrinterIF(nullptr));
  printer->ChangedLines = Changes;
  printer->OrderID = FOrderID;
  printer->CashierID = FUIf.EMPID;
  printer->Lines = DinDB->asOthOrderListFind;
  printer->SetConfig(DinDB->SysConfigure);
  printer->NoticeWindow = this;
  const String time = FormatDateTime("HH:mm:ss", dtArriveTime_CancelTime->DateTime());
  while (!printer->PrintKitchenSlip(etOrderMeno->Text(), "客户信息:" + etCustomInfo->Text(),
                                    "送餐地址:" + etMemoInfo->Text(),
                                    "送餐人:" + cbEmpList->Text() + " " + "送餐时间:" + time,
                                    "联系方式:" + etCustomMob->Text())) {
    if (!AskPrintAgain()) break;
  }
}

// --- lines --------------------------------------------------------------------

void TOtherOrderKCForm::atDeleteOrExitExecute(TObject*) {
  if (!DinDB->HasOrderLines()) {
    Warn("数据表没有打开，[" + atDeleteOrExit->Caption() + "]操作失败！");
    return;
  }
  if (DinDB->DeleteOrderLine()) ShowSum();
}

void TOtherOrderKCForm::atMemoInfoExecute(TObject*) {
  const String caption = "修改备注";
  if (!DinDB->HasOrderLines()) {
    Warn("数据表没有打开，[" + caption + "]操作失败！");
    return;
  }
  TDataSet* lines = DinDB->asOthOrderListFind;
  String memo = lines->FieldByName("MenuMemo")->AsString();
  bool all = false;
  bool done = false;
  if (AskLineMemo(FUIf, lines->FieldByName("MenuName")->AsString(), memo, all)) {
    try {
      done = DinDB->SetLineMemo(memo, all);
    } catch (const Exception&) {
      if (lines->State() != dsBrowse) lines->Cancel();
    }
  }
  if (!done) Warn("[" + caption + "]操作失败,操作失败！");
}

void TOtherOrderKCForm::atEditMenuNumExecute(TObject*) {
  if (!DinDB->HasOrderLines()) return;
  TADOQuery* lines = DinDB->asOthOrderListFind;
  double num = StoredQuantity(lines->FieldByName("MenuNum")->AsFloat());
  if (!AskLineQuantity(FUIf, lines->FieldByName("MenuName")->AsString(), num)) return;
  const int sortId = lines->FieldByName("SortID")->AsInteger();
  lines->Edit();
  lines->FieldByName("MenuNum")->SetAsFloat(StoredQuantity(num));
  lines->Post();
  DinDB->OpenTableOrderLines(FOrderTableName, FOrderID);
  DinDB->asOthOrderListFind->Locate("SortID", Variant(sortId), TLocateOptions());
  ShowSum();
}

void TOtherOrderKCForm::dbgOrderListKeyDown(TObject* Sender, WORD& Key, TShiftState) {
  if (Key != VK_DIVIDE) return;
  Key = 0;
  atEditMenuNumExecute(Sender);
}

void TOtherOrderKCForm::dbgOrderListDblClick(TObject* Sender) { atEditMenuNumExecute(Sender); }

void TOtherOrderKCForm::dbgProjectListKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key != VK_RETURN && Key != VK_ADD) return;
  Key = 0;
  etOrderNum->SetFocus();
  etOrderNum->SelectAll();
}

// --- closing ------------------------------------------------------------------

void TOtherOrderKCForm::atCloseExecute(TObject*) { Close(); }

void TOtherOrderKCForm::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  if (!DinDB->asOthOrderListFind->Active()) return;
  if (!FEditOrder) {
    if (!FDone) DinDB->DeleteOrder(FOrderID);
    return;
  }
  if (FDone) return;
  if (!DinDB->HasOrderLines()) {
    if (Ask("没有内容，删除这个订单吗？！")) {
      DinDB->DeleteOrder(FOrderID);
    } else {
      CanClose = false;
      etMenuID->SetFocus();
    }
    return;
  }
  // Left without 完成订餐: the order stays as it was before the change,
  // nothing added or taken away, and the kitchen was sent nothing.
  PutLinesBack();
}

void TOtherOrderKCForm::FormClose(TObject* Sender, TCloseAction& Action) {
  TBaseForm::FormClose(Sender, Action);
  DinDB->SetMenuSetsActive(false);
}
