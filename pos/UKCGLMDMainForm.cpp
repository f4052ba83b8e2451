#include "UKCGLMDMainForm.h"

#include "UOtherOrderForm.h"
#include "UShopServer.h"
#include "UToGoMainForm.h"

#include <memory>
#include <vector>

#include "UBaseForm.h"
#include "UCounterSession.h"
#include "UDinDB.h"
#include "ULoginListKCForm.h"
#include "UOrderLineDialogs.h"
#include "UOthCheckOutForm.h"
#include "UPublicFunc.h"
#include "UTempOrderAppendForm.h"
#include "UTransaction.h"
#include "ZTPrinterIF.h"
#include "db/JetSql.h"
#include "db/SqliteEngine.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "rtl/Utf8.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TKCGLMDMainForm,
  Field("miOutSell", &Self::miOutSell),
  Field("miTempOrderAppend", &Self::miTempOrderAppend),
  Field("btTempOrderAppend", &Self::btTempOrderAppend),
  Field("btGZCheckout", &Self::btGZCheckout),
  Field("btMemberInfo", &Self::btMemberInfo),
  Field("plOrderTop", &Self::plOrderTop),
  Field("Label1", &Self::Label1),
  Field("lbOrderID", &Self::lbOrderID),
  Field("Label2", &Self::Label2),
  Field("etOrderMeno", &Self::etOrderMeno),
  Field("cbAutoMeno", &Self::cbAutoMeno),
  Field("etAutoEdit1", &Self::etAutoEdit1),
  Field("spAutoNum", &Self::spAutoNum),
  Field("etAutoEdit2", &Self::etAutoEdit2),
  Field("btCheckout", &Self::btCheckout),
  Field("btDeleteOrExit", &Self::btDeleteOrExit),
  Field("btEditMenu", &Self::btEditMenu),
  Field("btPrinter", &Self::btPrinter),
  Field("btBlankOut", &Self::btBlankOut),
  Field("btStartOrder", &Self::btStartOrder),
  Field("btPresent", &Self::btPresent),
  Field("btMemoInfo", &Self::btMemoInfo),
  Field("gbOrderList", &Self::gbOrderList),
  Field("dbgOrderList", &Self::dbgOrderList),
  Field("pmOrderList", &Self::pmOrderList),
  Field("plTotals", &Self::plTotals),
  Field("Label3", &Self::Label3),
  Field("lbSumTotal", &Self::lbSumTotal),
  Field("Label4", &Self::Label4),
  Field("lbMenuNum", &Self::lbMenuNum),
  Field("plDish", &Self::plDish),
  Field("Label5", &Self::Label5),
  Field("etMenuID", &Self::etMenuID),
  Field("Label6", &Self::Label6),
  Field("etOrderNum", &Self::etOrderNum),
  Field("Label7", &Self::Label7),
  Field("MenuSumTotal", &Self::MenuSumTotal),
  Field("lbMenuName30", &Self::lbMenuName30),
  Field("btAddMenu", &Self::btAddMenu),
  Field("gbProjectList", &Self::gbProjectList),
  Field("dbgProjectList", &Self::dbgProjectList),
  Field("dbgTempOrderAppend", &Self::dbgTempOrderAppend),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("FormCloseQuery", &Self::FormCloseQuery),
  Method("atQuickInputBaseExecute", &Self::atQuickInputBaseExecute),
  Method("atDeleteOrExitBaseExecute", &Self::atDeleteOrExitBaseExecute),
  Method("atPresentBaseExecute", &Self::atPresentBaseExecute),
  Method("atEditMenuBaseExecute", &Self::atEditMenuBaseExecute),
  Method("atMemoInfoBaseExecute", &Self::atMemoInfoBaseExecute),
  Method("atBlankOutBaseExecute", &Self::atBlankOutBaseExecute),
  Method("atTempOrderAppendBaseExecute", &Self::atTempOrderAppendBaseExecute),
  Method("atAddMenuBaseExecute", &Self::atAddMenuBaseExecute),
  Method("atPrinterBaseExecute", &Self::atPrinterBaseExecute),
  Method("dbgTempOrderAppendDblClick", &Self::dbgTempOrderAppendDblClick),
  Method("etQuickInputBaseChange", &Self::etQuickInputBaseChange),
  Method("etQuickInputBaseKeyDown", &Self::etQuickInputBaseKeyDown),
  Method("plDoQuickInputBaseClick", &Self::plDoQuickInputBaseClick),
  Method("dbgOrderListKeyDown", &Self::dbgOrderListKeyDown),
  Method("etMenuIDChange", &Self::etMenuIDChange),
  Method("etMenuIDKeyDown", &Self::etMenuIDKeyDown),
  Method("etOrderNumChange", &Self::etOrderNumChange),
  Method("etOrderNumKeyDown", &Self::etOrderNumKeyDown),
  Method("dbgProjectListKeyDown", &Self::dbgProjectListKeyDown),
  Method("dbgProjectListDblClick", &Self::dbgProjectListDblClick))

namespace {

const char* const CounterTable = "快餐收银";
String LinesBaseSql() {
  return " select  AreaID, Discount, EMPID,EMPName, ExitNum, HurryTick, HurryTime, IsOrder, IsSetMenu, IsUp, MenuID, "
         "MenuMemo, MenuName, MenuNum,  " + String(LineAmountSql) + " as ARTotal,  MenuState, MenuState2, MenuUnit, "
         "OrderID, OrderTime, OtherNum, OtherPrice, PieceNO, Price, PrintTick, PrintTime, SequenceID, SortID, "
         "SubTableName6, TableName6, TypeID, TypeName,SysID  from OrderList ";
}
const char* const GiftMark = "(赠)";
// The order's head and table link, read with the order's values bound: the
// statements stay prepared and the fields stay from one order to the next.
const char* const HeadSql = " select * from OrderInfo  where TableName6 = :TableName6 and OrderID = :OrderID";
const char* const HeadByIDSql = "select * from OrderInfo where OrderID=:OrderID";
const char* const LinkSql =
    "select * from OrderTable where OrderID=:OrderID and TableName6 = :TableName6 and SubTableName6 = :SubTableName6";
const char* const LinesWhere = " where TableName6 = :TableName6 and OrderID = :OrderID Order by SortID ";
const char* const NextSortSql = "select Max(SortID) as IDcount from OrderList  where OrderID = ? and TableName6 = ?";

String Money(const Currency& v) { return CurrToStrF(v, ffCurrency, 2); }

String Stamp(TDateTime t) { return FormatDateTime("yyyy-MM-dd HH:mm:ss", t); }

void Warn(const String& Text) { Application->MessageBox(Text, "警告", MB_OK | MB_ICONWARNING); }

void FocusAndSelect(TCustomEdit* Edit) {
  if (Edit->CanFocus()) Edit->SetFocus();
  // An empty field with the caret at its start has all of its text selected
  // already: the edit is not asked to place its caret again.
  if (Edit->Text().empty() && Edit->SelStart() == 0 && Edit->SelLength() == 0) return;
  Edit->SelectAll();
}

// A new caption repaints the label (and makes an auto-sized one measure
// itself): the same text is left alone.
void SetLabelText(TLabel* Label, const String& Text) {
  if (Label->Caption() != Text) Label->SetCaption(Text);
}

void Focus(TWinControl* Control) {
  if (Control->CanFocus()) Control->SetFocus();
}

// Reads a query again with the values now bound to its statement: in place
// (the same prepared statement, the same fields) when it is open and not
// being edited, else opened afresh.
void ReadAgain(TADOQuery* Query) {
  if (Query->Active() && Query->State() == dsBrowse) {
    Query->Refresh();
    return;
  }
  Query->Close();
  Query->Open();
}

// The width in characters of a text column of the order tables.
int ColumnWidth(TDataSet* DataSet, const char* FieldName) {
  TField* f = DataSet->FindField(FieldName);
  return f ? f->Size() : 0;
}

// Money with two decimals, quantities as typed, yes/no flags in words.
void ShowFields(TDataSet* DataSet) {
  // The grid lays its columns out once for all the formats set.
  DataSet->DisableControls();
  for (const char* name : {"Price", "ARTotal", "Price1"})
    if (auto* f = dynamic_cast<TNumericField*>(DataSet->FindField(name))) f->SetDisplayFormat("0.00");
  for (const char* name : {"AllowPriceChangeFlag", "InputModel"})
    if (auto* f = dynamic_cast<TBooleanField*>(DataSet->FindField(name))) f->SetDisplayValues("是;否");
  DataSet->EnableControls();
}

}  // namespace

TKCGLMDMainForm::~TKCGLMDMainForm() {
  // The side panel's grid shows a dataset of the data module: let go of it
  // before the module outlives the window.
  if (dbgTempOrderAppend) dbgTempOrderAppend->SetDataSource(nullptr);
}

void TKCGLMDMainForm::FormCreate(TObject* Sender) {
  TInitMainBaseForm::FormCreate(Sender);
  // The cashier's own menu items sit second under the guests and fourth
  // under the checkout.
  if (miOutSell) miOutSell->SetMenuIndex(1);
  if (miTempOrderAppend) miTempOrderAppend->SetMenuIndex(3);

  TADOConnection* connection = DinDB ? DinDB->ADOMainC : nullptr;
  auto query = [this, connection](const String& sql) {
    auto* q = new TADOQuery(this);
    q->SetConnection(connection);
    q->SQL()->SetText(sql);
    return q;
  };
  asOLFKC = query(LinesBaseSql());
  asOIKC = query(HeadSql);
  asOTKC = query(LinkSql);
  FHeadByID = query(HeadByIDSql);
  asOLSKC = query("select * from OrderListSet");
  asTMVKC = query("select * from VMenuFindList");
  asTMVKC->AfterScroll = TDataSetNotifyEvent(this, &TKCGLMDMainForm::asTMVKCAfterScroll);
  dbgProjectList->OnMouseDown = TMouseEvent(this, &TKCGLMDMainForm::dbgProjectListMouseDown);
  // Every add empties the search box and lists every dish again: those rows
  // come back from the reading before while the dishes did not change.
  asTMVKC->KeepReadings = true;
  FOrderListSQL = LinesBaseSql();
  dsOLFKC = new TDataSource(this);
  dsOLFKC->SetDataSet(asOLFKC);
  dsTMVKC = new TDataSource(this);
  dsTMVKC->SetDataSet(asTMVKC);
  dbgOrderList->SetDataSource(dsOLFKC);
  dbgProjectList->SetDataSource(dsTMVKC);
  if (DinDB) dbgTempOrderAppend->SetDataSource(DinDB->dsOthOrderInfoGD);
  if (atPresentBase) FGiftCaption = atPresentBase->Caption();
  // The key help names the keys of this window: 收银结算 is F5 here, which
  // takes the base's F6 (SetShortCuts).
  if (fcStatusBarBase) fcStatusBarBase->Panels()->GetItem(0)->SetText("F1-快速输入；F2-挂单；F3-增加消费；F5-订单结账；F7-打开钱箱");
}

void TKCGLMDMainForm::FormShow(TObject* Sender) {
  TInitMainBaseForm::FormShow(Sender);
  std::unique_ptr<TLoginListKCForm> login(new TLoginListKCForm(Application));
  if (RunLogin(login.get())) {
    WriteSysLog("登陆:" + Caption());
    fcStatusBarBase->Panels()->GetItem(2)->SetText("操作员:" + FUIf.EMPName);
  } else {
    FQuietClose = true;
    Close();
  }
  login.reset();
  SetShortCuts();
  FAutoMemoCounter = "1";
  if (!FQuietClose) {
    HoldOrdersLeftOpen();
    RefreshOrder();
  }
}

void TKCGLMDMainForm::FormCloseQuery(TObject* Sender, bool& CanClose) {
  TInitMainBaseForm::FormCloseQuery(Sender, CanClose);
  if (!CanClose || !asOLFKC || !asOLFKC->Active() || !DinDB) return;
  // An open order on screen goes with the window; a recalled held order
  // stays held, with the remark it shows, and an order without a head has
  // nothing stored.
  if (!OpenOrderHead(FTableName, FOrderID)) return;
  if (asOIKC->FieldByName("OrderState")->AsString() != OrderStateHeld) {
    DinDB->DeleteOrder(FOrderID);
  } else {
    WriteOrderRemark(asOIKC, etOrderMeno->Text());
    ReleaseOrder(DinDB->ADOMainC, FOrderID);
  }
}

String TKCGLMDMainForm::CloseQuestion() {
  const String question = TInitMainBaseForm::CloseQuestion();
  if (!asOLFKC || !DinDB || !HasLines() || !OpenOrderHead(FTableName, FOrderID) ||
      asOIKC->FieldByName("OrderState")->AsString() != OrderStateOpen)
    return question;
  return "当前订单 " + FOrderID + " 有 " + IntToStr(asOLFKC->RecordCount()) + " 个菜，退出后将删除。\n" +
         "要保留这个订单，请选“否”，再按 F2 挂单。\n\n" + question;
}

void TKCGLMDMainForm::atQuickInputBaseExecute(TObject*) {
  if (etQuickInputBase && etQuickInputBase->CanFocus()) etQuickInputBase->SetFocus();
}

void TKCGLMDMainForm::SetShortCuts() {
  TInitMainBaseForm::SetShortCuts();
  atDeleteOrExitBase->SetShortCut(VK_DELETE);
  atCheckoutBase->SetShortCut(VK_F5);
  atBlankOutBase->SetShortCut(VK_F4);
  atPrinterBase->SetShortCut(VK_F9);
}

void TKCGLMDMainForm::ClearShortCuts() {
  TInitMainBaseForm::ClearShortCuts();
  for (TAction* a : {atDeleteOrExitBase, atCheckoutBase, atBlankOutBase, atPrinterBase})
    if (a) a->SetShortCut(0);
}

void TKCGLMDMainForm::BlockShortCuts() {
  TInitMainBaseForm::BlockShortCuts();
  for (TAction* a : {atDeleteOrExitBase, atCheckoutBase, atBlankOutBase, atPrinterBase})
    if (a) a->SetShortCut(BlockedKey);
}

// ---------------------------------------------------------------------------
// The window's datasets and writers.

bool TKCGLMDMainForm::LinesReadInPlace() const {
  return asOLFKC->Active() && asOLFKC->SQL()->Text() == FLinesText &&
         dynamic_cast<TFloatField*>(asOLFKC->FindField("ARTotal"));
}

void TKCGLMDMainForm::OpenOrderLines(const String& TableName, const String& OrderID) {
  // An order's lines (this order's or the next one's) are read in place
  // with the order bound to the statement, the fields and the grid's columns
  // kept, the first line current as after an opening. The amount is
  // computed by the statement and its field takes the kind of the values
  // read at the opening: it must already be a decimal one (lines opened
  // without lines, or with whole amounts only, are opened again).
  FLinesStamp = -1;
  auto bind = [&] {
    asOLFKC->Parameters()->SetParamValues("TableName6", Variant(TableName));
    asOLFKC->Parameters()->SetParamValues("OrderID", Variant(OrderID));
  };
  if (LinesReadInPlace()) {
    asOLFKC->DisableControls();
    bind();
    asOLFKC->Refresh();
    FLinesStamp = asOLFKC->ReadingStamp();
    FLinesTable = TableName;
    FLinesOrder = OrderID;
    asOLFKC->First();
    asOLFKC->EnableControls();
    return;
  }
  asOLFKC->Close();
  asOLFKC->SQL()->SetText(FOrderListSQL + LinesWhere);
  bind();
  asOLFKC->Open();
  FLinesStamp = asOLFKC->ReadingStamp();
  FLinesTable = TableName;
  FLinesOrder = OrderID;
  ShowFields(asOLFKC);
  FLinesText = asOLFKC->SQL()->Text();
}

bool TKCGLMDMainForm::OpenOrderHead(const String& TableName, const String& OrderID) {
  asOIKC->Parameters()->SetParamValues("TableName6", Variant(TableName));
  asOIKC->Parameters()->SetParamValues("OrderID", Variant(OrderID));
  ReadAgain(asOIKC);
  return !asOIKC->IsEmpty();
}

bool TKCGLMDMainForm::HasLines() const { return asOLFKC->Active() && !asOLFKC->IsEmpty(); }

bool TKCGLMDMainForm::InsertOrderInfo(const String& TableName, int SequenceID, const Currency& LowPrice,
                                      const Currency& SumTotal, int Tables, const String& OrderState,
                                      const String& Remark, int Guests, int MasterAddress, int SlaveAddress,
                                      const String& EMPID, TDateTime Moment) {
  // A head of this id on any table gives way. (The head as the window shows
  // it is read again, with its table, before it is used.) The id carries
  // this counter's number and was free when the order opened: a head stored
  // under it since is this counter's own.
  TADOQuery* head = FHeadByID;
  head->Parameters()->SetParamValues("OrderID", Variant(FOrderID));
  ReadAgain(head);
  if (!head->IsEmpty()) head->Delete();
  String empName;
  DinDB->GetEmpName(EMPID, empName);
  auto f = [head](const char* name) { return head->FieldByName(name); };
  head->Insert();
  f("AreaID")->SetAsInteger(0);
  f("OrderID")->SetAsString(FOrderID);
  f("TableName6")->SetAsString(TableName);
  f("SequenceID")->SetAsInteger(SequenceID);
  f("EMPID")->SetAsString(EMPID);
  f("EMPName")->SetAsString(empName);
  f("SlaveAddress")->SetAsInteger(SlaveAddress);
  f("MasterAddress")->SetAsInteger(MasterAddress);
  f("BeginDatetime")->SetAsString(Stamp(Moment));
  f("CustomHumans")->SetAsInteger(Guests);
  f("MemoInfo")->SetAsString(Remark);
  f("OrderState")->SetAsString(OrderState);
  f("FrontID")->SetAsString(CounterNumber());
  f("Discount")->SetAsFloat(1);
  f("Tables")->SetAsInteger(Tables);
  f("SumTotal")->SetAsCurrency(SumTotal);
  f("LowPrice")->SetAsCurrency(LowPrice);
  f("IsBook")->SetAsBoolean(false);
  f("SysID")->SetAsInteger(7);
  // The order is this counter's while it is on its screen.
  f("TakenBy")->SetAsString(CounterNumber());
  head->Post();
  return InsertOrderTable(TableName, SequenceID, TableName);
}

bool TKCGLMDMainForm::InsertOrderTable(const String& TableName, int SequenceID, const String& SubTableName) {
  TADOQuery* link = asOTKC;
  link->Parameters()->SetParamValues("OrderID", Variant(FOrderID));
  link->Parameters()->SetParamValues("TableName6", Variant(TableName));
  link->Parameters()->SetParamValues("SubTableName6", Variant(SubTableName));
  ReadAgain(link);
  if (!link->IsEmpty()) link->Delete();
  link->Insert();
  link->FieldByName("AreaID")->SetAsInteger(0);
  link->FieldByName("OrderID")->SetAsString(FOrderID);
  link->FieldByName("TableName6")->SetAsString(TableName);
  link->FieldByName("SubTableName6")->SetAsString(SubTableName);
  link->FieldByName("SequenceID")->SetAsInteger(SequenceID);
  link->FieldByName("SysID")->SetAsInteger(7);
  link->Post();
  return true;
}

bool TKCGLMDMainForm::LinesCurrent(const String& TableName, const String& OrderID) {
  // The lines held are all of this order's lines as a reading now would give
  // them: read with this order's statement, shown whole and in their order,
  // and nothing the statement reads written since.
  TADOQuery* lines = asOLFKC;
  return FLinesStamp >= 0 && LinesReadInPlace() && FLinesTable == TableName && FLinesOrder == OrderID &&
         lines->State() == dsBrowse &&
         !lines->Filtered() && lines->Sort().empty() && lines->IndexFieldNames().empty() &&
         lines->IndexName().empty() && !lines->MasterSource() && lines->MaxRecords == 0 && !lines->IsEmpty() &&
         lines->ReadingStamp() == FLinesStamp;
}

bool TKCGLMDMainForm::AppendOrderLine(const String& TableName, const String& OrderID, bool Ordered,
                                      const TOrderMenuXHV& Menu, const String& SubTableName, int SequenceID) {
  TADOQuery* lines = asOLFKC;
  // When the lines held are current, the next sort number is the last
  // line's plus one (they are in sort order: the greatest is last), and the
  // stored line joins them as a reading would bring it, its amount computed
  // as the statement computes it; they are not read again.
  const bool current = LinesCurrent(TableName, OrderID);
  int sortId = 1;
  if (!current) {
    // The engine keeps the statement: no order prepares it again.
    TADOConnection* connection = asOLFKC->Connection();
    connection->CheckConnected();
    TDbStatement& next = connection->Engine()->PrepareKept(NextSortSql);
    next.BindText(1, OrderID);
    next.BindText(2, TableName);
    if (next.Step()) sortId = static_cast<int>(next.ColumnInt(0)) + 1;
    next.Reset();
  }
  if (!lines->Active()) {
    lines->SQL()->SetText(FOrderListSQL + " where OrderID = " + SqlQuoted(OrderID));
    lines->Open();
  }
  // The lines grid hears of the new line once, when it is stored and read
  // back, not of every value set on the way; only a reopening of the lines
  // (new fields) is shown to it as it happens.
  const bool inPlace = current || LinesReadInPlace();
  lines->DisableControls();
  struct TEnableAfter {
    TDataSet* DataSet;
    bool Enabled = false;
    void Enable() {
      if (!Enabled) {
        Enabled = true;
        DataSet->EnableControls();
      }
    }
    // Reached with controls still off only when a write failed: they come
    // back on, and the failure is the one reported.
    ~TEnableAfter() {
      try {
        Enable();
      } catch (...) {
      }
    }
  } enable{lines};
  auto f = [lines](const char* name) { return lines->FieldByName(name); };
  if (current) {
    lines->Last();
    sortId = f("SortID")->AsInteger() + 1;
    lines->Append();
  } else {
    lines->Insert();
  }
  f("AreaID")->SetAsInteger(0);
  f("OrderID")->SetAsString(OrderID);
  f("TableName6")->SetAsString(TableName);
  f("SubTableName6")->SetAsString(SubTableName);
  f("SortID")->SetAsInteger(sortId);
  f("SequenceID")->SetAsInteger(SequenceID);
  f("TypeID")->SetAsInteger(Menu.TypeID);
  f("TypeName")->SetAsString(Menu.TypeName);
  f("MenuName")->SetAsString(Menu.MenuName);
  f("IsSetMenu")->SetAsBoolean(Menu.TypeID == 0);
  f("MenuID")->SetAsString(Menu.MenuID);
  f("MenuNum")->SetAsFloat(StoredQuantity(Menu.MenuNum));
  f("ExitNum")->SetAsFloat(0);
  f("MenuUnit")->SetAsString(Menu.MenuUnit);
  f("Price")->SetAsCurrency(Menu.Price);
  f("OtherPrice")->SetAsCurrency(Menu.OtherPrice);
  f("OtherNum")->SetAsInteger(Menu.OtherNum);
  f("OrderTime")->SetAsString(Stamp(ShopNow(asOIKC->Connection())));
  f("MenuState")->SetAsString(Menu.MenuState);
  f("MenuState2")->SetAsInteger(Ordered ? 1 : 0);
  f("IsOrder")->SetAsBoolean(Ordered);
  f("Discount")->SetAsFloat(1);
  f("HurryTick")->SetAsInteger(0);
  f("IsUp")->SetAsBoolean(false);
  f("PrintTick")->SetAsInteger(0);
  f("MenuMemo")->SetAsString(Menu.MenuMemo);
  f("EMPID")->SetAsString(Menu.EMPID);
  f("EMPName")->SetAsString(Menu.EMPName);
  f("SysID")->SetAsInteger(7);
  if (current) {
    // The line's amount on the values stored, as the statement computes it.
    f("ARTotal")->SetAsFloat(OrderLineAmount(f("MenuNum")->AsFloat(), f("ExitNum")->AsFloat(),
                                             f("Price")->AsCurrency(), f("Discount")->AsFloat())
                                 .ToDouble());
  }
  lines->Post();
  if (Menu.TypeID == 0 && !Ordered)
    ExpandSetMenu(TableName, OrderID, Menu.MenuName, Menu.MenuID, sortId, SubTableName, SequenceID);
  if (current) {
    // The line just stored is the only change to what the lines read.
    FLinesStamp = lines->ReadingStamp();
    enable.Enable();
    return true;
  }
  if (!inPlace) enable.Enable();
  OpenOrderLines(TableName, OrderID);
  lines->Last();
  enable.Enable();
  return true;
}

bool TKCGLMDMainForm::ExpandSetMenu(const String& TableName, const String& OrderID, const String& SetMenuName,
                                    const String& SetMenuID, int SortID, const String& SubTableName,
                                    int SequenceID) {
  TADOQuery* parts = asOLSKC;
  parts->Close();
  parts->SQL()->SetText("select * from OrderListSet where 1 = 0");
  parts->Open();
  auto q = std::make_unique<TADOQuery>(nullptr);
  q->SetConnection(asOLFKC->Connection());
  q->SQL()->SetText(
      " select b.MenuID as BMenuID,b.Number as BNumber,  b.SetMenuID as BSetMenuID , b.Unit1 as BUnit1,  "
      "c.MenuName30 as CMenuName30 from SetMenuList as b, Menu as c where   b.MenuID = c.MenuID and b.SetMenuID=" +
      SqlQuoted(SetMenuID));
  q->Open();
  int count = 1;
  for (q->First(); !q->Eof(); q->Next(), ++count) {
    auto f = [parts](const char* name) { return parts->FieldByName(name); };
    parts->Insert();
    f("AreaID")->SetAsInteger(0);
    f("OrderID")->SetAsString(OrderID);
    f("TableName6")->SetAsString(TableName);
    f("SubTableName6")->SetAsString(SubTableName);
    f("SortID")->SetAsInteger(SortID);
    f("SubSortID")->SetAsInteger(count);
    f("SequenceID")->SetAsInteger(SequenceID);
    f("SetMenuID")->SetAsString(SetMenuID);
    f("SetMenuName30")->SetAsString(SetMenuName);
    f("MenuID")->SetAsString(q->FieldByName("BMenuID")->AsString());
    f("MenuName30")->SetAsString(q->FieldByName("CMenuName30")->AsString());
    f("Unit1")->SetAsString(q->FieldByName("BUnit1")->AsString());
    f("Number")->SetAsFloat(q->FieldByName("BNumber")->AsFloat());
    f("SysID")->SetAsInteger(7);
    parts->Post();
  }
  parts->Close();
  return true;
}

bool TKCGLMDMainForm::WriteOrderState(const TOrderCheckOutXHV& c) {
  TADOQuery* head = asOIKC;
  if (!head->Active() || head->IsEmpty()) return false;
  TADOConnection* connection = head->Connection();
  TTransaction work(connection);
  MarkOrderHeld(connection, head->FieldByName("TableName6")->AsString(), head->FieldByName("OrderID")->AsString());
  // As the checkout writes it, without the member-card income (and without
  // points: a hold earns none).
  WriteCheckoutHead(head, c, false);
  work.Commit();
  return true;
}

// ---------------------------------------------------------------------------
// The order lifecycle.

void TKCGLMDMainForm::ResetOrderState() {
  FLowPrice = Currency();
  FTotal = Currency();
  FSubTableName = CounterTable;
  FCheckSubTableName = CounterTable;
  FTableName = CounterTable;
  FDefaultNum = 1;
}

void TKCGLMDMainForm::NewOrder() {
  // The id is made from the second. A second order opened in the second of
  // the last one (a hold or a checkout followed at once by a new order)
  // would take a stored order's id, and its first dish would replace that
  // order's head: the moment moves on until the id is free.
  TDateTime moment = ShopNow(asOIKC->Connection());
  const String id = FreeOrderIDOn(asOIKC->Connection(), moment, FOrderID);
  FOrderMoment = moment;
  FOrderID = id;
  lbOrderID->SetCaption(FOrderID);
  ResetOrderState();
  ClearDishEntry();
  OpenOrderHead(FTableName, FOrderID);
  OpenOrderLines(FTableName, FOrderID);
  // No head stored under the new id: the order has no minimum charge, and
  // when no lines are stored under it either its totals are kept from here.
  FKeptSum.Forget();
  if (asOIKC->IsEmpty() && asOLFKC->IsEmpty() && FLinesStamp >= 0) {
    FKeptSum.Start(Currency());
    KeepTotalsStamps();
  }
  FocusAndSelect(etMenuID);
  ShowDishAmount();
  lbSumTotal->SetCaption(Money(Currency()));
  lbMenuNum->SetCaption("0");
}

void TKCGLMDMainForm::ClearDishEntry() {
  // A code typed and never added belongs to the customer on screen before:
  // the order that becomes the current one (new, or recalled) starts with
  // an empty code (emptying it searches again).
  FGridChosen = false;
  if (!etMenuID->Text().empty())
    etMenuID->SetText("");
  else
    ReopenDishSearch();
  etOrderNum->SetValue(1);
  // The caption a gift on or off gave names what the next press does to a
  // line of the order before.
  if (atPresentBase) atPresentBase->SetCaption(FGiftCaption);
}

void TKCGLMDMainForm::RefreshOrder() {
  DinDB->RefreshHeldOrders();
  NewOrder();
}

bool TKCGLMDMainForm::CreateOrderHead() {
  return InsertOrderInfo(FSubTableName, 0, FLowPrice, FTotal, FDefaultNum, OrderStateOpen, etOrderMeno->Text(), 0, 0,
                         0, FUIf.EMPID, FOrderMoment);
}

Currency TKCGLMDMainForm::HeldPaidUpM(const Currency& Total, bool AutodRound, bool AutoTruncInt) {
  if (AutodRound) {
    // RoundHalfUp gives whole yuan already; the cut changes nothing then.
    return Currency(static_cast<long long>(RoundHalfUp(Total.ToDouble())));
  }
  if (AutoTruncInt) return Currency(static_cast<long long>(Total.Trunc()));
  return Total;
}

int TKCGLMDMainForm::HoldOrder() {
  if (Application->MessageBox("确定挂单吗？", "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return 2;
  return WriteHeld(FOrderID, FUIf.EMPID, FUIf.EMPName, etOrderMeno->Text()) ? 0 : 1;
}

bool TKCGLMDMainForm::WriteHeld(const String& OrderID, const String& EMPID, const String& EMPName,
                                const std::optional<String>& Remark) {
  TSumOrderXHV sum;
  DinDB->SumOrder(FTableName, OrderID, sum);
  TOrderCheckOutXHV c;
  c.TableName6 = FTableName;
  c.OrderID = OrderID;
  c.OrderState = OrderStateHeld;
  c.SumTotal = sum.SumTotal;
  c.AR = sum.SumTotal;
  c.COEMPID = EMPID;
  c.COEMPName = EMPName;
  c.MemberCode = "--------";
  c.MemberName = "普通宾客";
  c.IsMemberOrder = false;
  c.MemberDiscount = Currency(1LL);
  c.IsDiscount = false;
  c.Discount = 1;
  c.AllDiscount = Currency(1LL);
  c.PaidUpM = HeldPaidUpM(sum.SumTotal, DinDB->SysConfigure.AutodRound, DinDB->SysConfigure.AutoTruncInt);
  c.CustomTel = "--------";
  c.CustomMob = "--------";
  // The order leaves the screen with the remark it shows, which the cashier
  // may have typed after its first dish made the head.
  if (Remark && asOIKC->Active() && !asOIKC->IsEmpty()) WriteOrderRemark(asOIKC, *Remark);
  return WriteOrderState(c);
}

void TKCGLMDMainForm::HoldOrdersLeftOpen() {
  // Closing the window deletes the order on screen unless it is held; a
  // program that never closed (killed, or the power gone) leaves its order
  // open, which no list shows and no key reaches. Such an order with lines
  // is held, as F2 would have held it, in the name of the operator who
  // opened it: the cashier finds it among the held orders, to recall and
  // settle it or to delete it. Nothing is lost. The open orders other
  // counters have on screen are theirs (those of a counter no longer
  // connected were freed at the start).
  std::vector<String> ids;
  {
    std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
    q->SetConnection(DinDB->ADOMainC);
    q->SQL()->SetText("select OrderID from OrderInfo where TableName6 = " + SqlQuoted(CounterTable) +
                      " and OrderState = " + SqlQuoted(OrderStateOpen) + " and " + NotTakenElsewhereWhere() +
                      " order by OrderID");
    q->Open();
    for (q->First(); !q->Eof(); q->Next()) ids.push_back(q->FieldByName("OrderID")->AsString());
  }
  for (const String& id : ids) {
    if (!OpenOrderHead(FTableName, id)) continue;
    OpenOrderLines(FTableName, id);
    if (!HasLines()) continue;
    const String empId = asOIKC->FieldByName("EMPID")->AsString();
    const String empName = asOIKC->FieldByName("EMPName")->AsString();
    if (WriteHeld(id, empId, empName, std::nullopt)) WriteSysLog("未关闭订单转为挂单:" + id);
  }
}

void TKCGLMDMainForm::StartOrder() {
  if (!Allowed(atStartOrderBase, "挂单")) return;
  if (!OpenOrderHead(FTableName, FOrderID)) {
    Warn("订单:[" + FOrderID + "] 不存在，不能进行挂单操作");
    return;
  }
  // What is held is the order on screen: held when it has dishes, whatever
  // the dish search holds, and never without any.
  if (!HasLines()) {
    Warn("没有消费内容，请输入！");
    return;
  }
  const String held = FOrderID;
  switch (HoldOrder()) {
    case 0: {
      DinDB->RefreshHeldOrders();
      DinDB->asOthOrderInfoGD->Locate("OrderID", Variant(held), TLocateOptions());
      NewOrder();
      FAutoMemoCounter = IntToStr(StrToIntDef(FAutoMemoCounter, 1) + 1);
      if (cbAutoMeno->Checked())
        etOrderMeno->SetText(Trim(etAutoEdit1->Text()) + FAutoMemoCounter + Trim(etAutoEdit2->Text()));
      break;
    }
    case 1:
      Application->MessageBox("挂单失败,请重试。", "提示", MB_OK | MB_ICONERROR);
      break;
    default:
      break;
  }
}

void TKCGLMDMainForm::LoadHeldOrder(const String& HeldOrderID) {
  // The order on screen is held to make way for the recalled one: that hold
  // is 挂单's, refused to an operator without it before anything is asked
  // or written (the order stays on screen, the held one held).
  if (OpenOrderHead(FTableName, FOrderID) && HasLines() && !Allowed(atStartOrderBase, "挂单")) return;
  if (Application->MessageBox("调用暂存单吗？正在操作的单将作挂单处理！", "提示", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The held order is taken for this counter first: one another counter
  // has recalled meanwhile is refused, naming that counter, and the order
  // on screen stays as it is.
  const bool take = HeldOrderID != FOrderID;
  if (take) {
    String holder;
    if (!TakeHeldOrder(DinDB->ADOMainC, FTableName, HeldOrderID, holder)) {
      DinDB->RefreshHeldOrders();
      Warn(OrderTakenText(HeldOrderID, holder));
      return;
    }
  }
  // Given back when the order on screen does not make way for it.
  auto giveBack = [&] {
    if (take) ReleaseOrder(DinDB->ADOMainC, HeldOrderID);
  };
  int result = 0;
  try {
    if (OpenOrderHead(FTableName, FOrderID)) {
      if (!HasLines()) {
        DinDB->DeleteOrder(FOrderID);
      } else {
        result = HoldOrder();
        DinDB->RefreshHeldOrders();
        DinDB->asOthOrderInfoGD->Locate("OrderID", Variant(HeldOrderID), TLocateOptions());
      }
    }
  } catch (...) {
    giveBack();
    throw;
  }
  if (result == 1) {
    giveBack();
    Application->MessageBox("挂单失败,请重试。", "提示", MB_OK | MB_ICONERROR);
    return;
  }
  if (result == 2) {
    giveBack();
    return;
  }
  FOrderID = HeldOrderID;
  lbOrderID->SetCaption(FOrderID);
  ResetOrderState();
  ClearDishEntry();
  OpenOrderHead(FTableName, FOrderID);
  OpenOrderLines(FTableName, FOrderID);
  etOrderMeno->SetText(asOIKC->IsEmpty() ? String() : asOIKC->FieldByName("MemoInfo")->AsString());
  RefreshTotals();
  Focus(etMenuID);
}

void TKCGLMDMainForm::OpenHeldList(const String& Filter) {
  TADOQuery* held = DinDB->asOthOrderInfoGD;
  held->Close();
  held->SQL()->SetText(TTempOrderAppendForm::HeldOrdersSql(Filter));
  held->Open();
}

void TKCGLMDMainForm::RecallHeldOrder() {
  String chosen;
  {
    std::unique_ptr<TTempOrderAppendForm> picker(new TTempOrderAppendForm(Application));
    picker->SetUIf(FUIf);
    picker->SetPickTableName(CounterTable);
    picker->SetPickDefaultNum(1);
    if (picker->ShowModal() == mrOk) chosen = picker->PickOrderID();
  }
  OpenHeldList("");
  // The picker may have deleted the held order on screen: its lines are
  // gone with its head, and what the window still shows of it gives way to
  // a new order (whose first dish makes its head again).
  if (HasLines() && !OpenOrderHead(FTableName, FOrderID)) NewOrder();
  if (!chosen.empty() && DinDB->asOthOrderInfoGD->Locate("OrderID", Variant(chosen), TLocateOptions()))
    LoadHeldOrder(chosen);
}

void TKCGLMDMainForm::atTempOrderAppendBaseExecute(TObject*) {
  RecallHeldOrder();
  // The hold that follows is 挂单's: an operator without it is not asked.
  if (!atStartOrderBase || atStartOrderBase->Enabled()) StartOrder();
}

bool TKCGLMDMainForm::Allowed(TAction* Guard, const char* Right) {
  if (!Guard || Guard->Enabled()) return true;
  Warn("没有" + String(Right) + "的权限！");
  return false;
}

void TKCGLMDMainForm::dbgTempOrderAppendDblClick(TObject*) {
  TADOQuery* held = DinDB->asOthOrderInfoGD;
  if (held->Active() && !held->IsEmpty() && Allowed(atTempOrderAppendBase, "提取暂挂单"))
    LoadHeldOrder(held->FieldByName("OrderID")->AsString());
}

void TKCGLMDMainForm::etQuickInputBaseChange(TObject*) {
  if (!DinDB || !FUIf.Connection) return;
  OpenHeldList(etQuickInputBase->Text());
}

void TKCGLMDMainForm::etQuickInputBaseKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_UP || Key == VK_DOWN) {
    Focus(dbgTempOrderAppend);
    Key = 0;
  } else if (Key == VK_RETURN) {
    Key = 0;
    TADOQuery* held = DinDB->asOthOrderInfoGD;
    if (!held->Active() || held->IsEmpty() || !Allowed(atTempOrderAppendBase, "提取暂挂单")) return;
    const String id = held->FieldByName("OrderID")->AsString();
    LoadHeldOrder(id);
    etQuickInputBase->SetText("");
    held->Locate("OrderID", Variant(id), TLocateOptions());
    Focus(btCheckout);
  }
}

void TKCGLMDMainForm::plDoQuickInputBaseClick(TObject* Sender) {
  const String text = etQuickInputBase->Text();
  if (!text.empty() && text == AccessCode) {
    TInitMainBaseForm::plDoQuickInputBaseClick(Sender);
    return;
  }
  WORD key = VK_RETURN;
  etQuickInputBaseKeyDown(Sender, key, TShiftState());
}

void TKCGLMDMainForm::atBlankOutBaseExecute(TObject*) {
  if (!Allowed(atBlankOutBase, "作废")) return;
  if (Application->MessageBox("确定作废？", "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  if (asOLFKC->Active()) DinDB->DeleteOrder(FOrderID);
  DinDB->RefreshHeldOrders();
  NewOrder();
}

// ---------------------------------------------------------------------------
// Line operations.

void TKCGLMDMainForm::NoLinesMessage(const String& Caption) {
  Warn("数据表没有打开，[" + Caption + "]操作失败！");
}

void TKCGLMDMainForm::DeleteLine() {
  if (!Allowed(atDeleteOrExitBase, "退菜")) return;
  if (!HasLines()) {
    NoLinesMessage(atDeleteOrExitBase->Caption());
    return;
  }
  {
    // A set menu's parts go with its line, in one unit of work.
    TTransaction work(asOLFKC->Connection());
    if (asOLFKC->FieldByName("TypeID")->AsInteger() == 0) {
      DinDB->DeleteSetMenuParts(asOLFKC->FieldByName("TableName6")->AsString(),
                                asOLFKC->FieldByName("OrderID")->AsString(),
                                asOLFKC->FieldByName("SortID")->AsInteger(),
                                asOLFKC->FieldByName("SubTableName6")->AsString());
    }
    asOLFKC->Delete();
    work.Commit();
  }
  RefreshTotals();
}

void TKCGLMDMainForm::SetGift() {
  if (!Allowed(atPresentBase, "赠菜")) return;
  if (!HasLines()) {
    NoLinesMessage(atPresentBase->Caption());
    return;
  }
  const String caption = atPresentBase->Caption();
  const int sortId = asOLFKC->FieldByName("SortID")->AsInteger();
  try {
    asOLFKC->Edit();
    if (asOLFKC->FieldByName("MenuState2")->AsInteger() == 2) {
      String name = asOLFKC->FieldByName("MenuName")->AsString();
      const auto at = name.find(GiftMark);
      if (at != String::npos) name = name.substr(0, at);
      asOLFKC->FieldByName("MenuName")->SetAsString(name);
      asOLFKC->FieldByName("MenuState2")->SetAsInteger(0);
      asOLFKC->FieldByName("Discount")->SetAsFloat(1);
      asOLFKC->Post();
      atPresentBase->SetCaption("赠送[-]");
    } else {
      String name = asOLFKC->FieldByName("MenuName")->AsString() + GiftMark;
      // A name at its column's width would lose the mark when stored; the
      // mark is what gift off looks for, so the name gives way instead.
      const int width = ColumnWidth(asOLFKC, "MenuName");
      if (width > 0 && Utf8Count(name) > static_cast<std::size_t>(width)) {
        const String base = asOLFKC->FieldByName("MenuName")->AsString();
        const std::size_t keep = static_cast<std::size_t>(width) - Utf8Count(GiftMark);
        name = base.substr(0, Utf8Offset(base, keep)) + GiftMark;
      }
      asOLFKC->FieldByName("MenuName")->SetAsString(name);
      asOLFKC->FieldByName("MenuState2")->SetAsInteger(2);
      asOLFKC->FieldByName("Discount")->SetAsFloat(0);
      asOLFKC->Post();
      atPresentBase->SetCaption("不赠[-]");
    }
  } catch (Exception&) {
    if (asOLFKC->State() != dsBrowse) asOLFKC->Cancel();
    Warn("[" + caption + "]操作失败，请检查数据库！");
  }
  // The lines are read again so that the amount shows the new discount.
  OpenOrderLines(FTableName, FOrderID);
  asOLFKC->Locate("SortID", Variant(sortId), TLocateOptions());
  RefreshTotals();
}

void TKCGLMDMainForm::atEditMenuBaseExecute(TObject*) {
  if (!Allowed(atEditMenuBase, "修改[/]")) return;
  if (!HasLines()) return;
  double num = StoredQuantity(asOLFKC->FieldByName("MenuNum")->AsFloat());
  if (!AskLineQuantity(FUIf, asOLFKC->FieldByName("MenuName")->AsString(), num)) return;
  const int sortId = asOLFKC->FieldByName("SortID")->AsInteger();
  asOLFKC->Edit();
  asOLFKC->FieldByName("MenuNum")->SetAsFloat(StoredQuantity(num));
  asOLFKC->Post();
  OpenOrderLines(FTableName, FOrderID);
  asOLFKC->Locate("SortID", Variant(sortId), TLocateOptions());
  RefreshTotals();
}

bool TKCGLMDMainForm::SetLineMemo(const String& Memo, bool AllLines) {
  if (!HasLines()) return false;
  const int sortId = asOLFKC->FieldByName("SortID")->AsInteger();
  auto one = [this, &Memo] {
    asOLFKC->Edit();
    asOLFKC->FieldByName("MenuMemo")->SetAsString(Memo);
    asOLFKC->Post();
  };
  if (AllLines) {
    asOLFKC->DisableControls();
    for (asOLFKC->First(); !asOLFKC->Eof(); asOLFKC->Next()) one();
    asOLFKC->EnableControls();
    asOLFKC->Locate("SortID", Variant(sortId), TLocateOptions());
  } else {
    one();
  }
  return true;
}

void TKCGLMDMainForm::atMemoInfoBaseExecute(TObject*) {
  if (!Allowed(atMemoInfoBase, "修改备注")) return;
  const String caption = "修改备注";
  if (!HasLines()) {
    NoLinesMessage(caption);
    return;
  }
  String memo = asOLFKC->FieldByName("MenuMemo")->AsString();
  bool allLines = false;
  bool done = false;
  if (AskLineMemo(FUIf, asOLFKC->FieldByName("MenuName")->AsString(), memo, allLines)) {
    const int width = ColumnWidth(asOLFKC, "MenuMemo");
    if (width > 0 && Utf8Count(memo) > static_cast<std::size_t>(width)) {
      // Never cut a remark silently: say how long it may be.
      Warn("备注太长，最多" + IntToStr(width) + "个字，请缩短后再试！");
      return;
    }
    try {
      done = SetLineMemo(memo, allLines);
    } catch (Exception&) {
      if (asOLFKC->State() != dsBrowse) asOLFKC->Cancel();
      done = false;
    }
  }
  if (!done) Warn("[" + caption + "]操作失败,操作失败！");
}

void TKCGLMDMainForm::dbgOrderListKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_DIVIDE) {
    Key = 0;
    atEditMenuBaseExecute(this);
  } else if (Key == VK_MULTIPLY) {
    Key = 0;
    atMemoInfoBaseExecute(this);
  } else if (Key == VK_SUBTRACT) {
    Key = 0;
    SetGift();
  }
}

// ---------------------------------------------------------------------------
// Dish search and entry.

String TKCGLMDMainForm::DishSearchSql() {
  // Every dish not sold out when nothing is typed, else the dishes whose
  // code or quick code holds the typed text anywhere. The text is a
  // parameter: the statement and the grid's columns stay while the cashier
  // types, and quotes, % and _ are searched for literally.
  return "select * from VMenuFindList where  :all <> 0 or  MenuID like :p ESCAPE '\\' or  MenuName10  like :p "
         "ESCAPE '\\'";
}

String TKCGLMDMainForm::DishSearchPattern(const String& Text) { return "%" + SqlLikeEscape(Trim(Text)) + "%"; }

void TKCGLMDMainForm::ReopenDishSearch() {
  FSearching = true;
  const String text = etMenuID->Text();
  const bool opening = !asTMVKC->Active();
  if (opening) asTMVKC->SQL()->SetText(DishSearchSql());
  asTMVKC->Parameters()->SetParamValues("all", Variant(text.empty() ? 1 : 0));
  asTMVKC->Parameters()->SetParamValues("p", Variant(DishSearchPattern(text)));
  if (opening) {
    // The grid lays its columns out on the new fields when it sees the
    // search open: the opening is not hidden from it.
    asTMVKC->SetSort("TypeID");
    asTMVKC->Open();
    ShowFields(asTMVKC);
  }
  asTMVKC->DisableControls();
  if (!opening) {
    // Read again with the new text, the fields kept; the first row is
    // current unless the text names a dish.
    asTMVKC->Refresh();
    asTMVKC->First();
  }
  if (!asTMVKC->IsEmpty() && !text.empty()) {
    if (!asTMVKC->Locate("MenuID", Variant(text), TLocateOptions() << loCaseInsensitive))
      asTMVKC->Locate("MenuName10", Variant(text), TLocateOptions() << loCaseInsensitive);
  }
  asTMVKC->EnableControls();
  FSearching = false;
  // The search placed its row itself: a row chosen in the grid before is
  // gone with the rows it was among.
  FGridChosen = false;
  ShowDishAmount();
}

void TKCGLMDMainForm::asTMVKCAfterScroll(TDataSet*) {
  if (FSearching || !asTMVKC->Active() || asTMVKC->IsEmpty()) return;
  // A row moved to in the grid (keys or the mouse) is a dish chosen there.
  if (dbgProjectList->Focused()) FGridChosen = true;
  ShowDishAmount();
}

void TKCGLMDMainForm::dbgProjectListMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
  // A click on a dish row chooses it, the row current already included.
  const TGridCoord cell = dbgProjectList->MouseCell(X, Y);
  if (!dbgProjectList->IsDataCell(cell.X, cell.Y) || cell.Y != dbgProjectList->Row()) return;
  if (!asTMVKC->Active() || asTMVKC->IsEmpty()) return;
  FGridChosen = true;
  ShowDishAmount();
}

bool TKCGLMDMainForm::DishChosen() const {
  return asTMVKC->Active() && !asTMVKC->IsEmpty() && (FGridChosen || !Trim(etMenuID->Text()).empty());
}

void TKCGLMDMainForm::ShowDishAmount() {
  // The quantity field may change while the window is being read.
  if (!asTMVKC || !etMenuID || !etOrderNum || !MenuSumTotal || !lbMenuName30) return;
  // The dish found now, by its code or chosen in the grid, with its amount
  // at the quantity shown: no name and ￥0.00 while none is found (an
  // earlier dish's name would say the code found it), and no amount for a
  // quantity the add would refuse.
  if (!DishChosen()) {
    SetLabelText(lbMenuName30, "--");
    SetLabelText(MenuSumTotal, Money(Currency()));
    return;
  }
  SetLabelText(lbMenuName30, asTMVKC->FieldByName("MenuName30")->AsString());
  if (!QuantityFieldRefusal(etOrderNum).empty()) {
    SetLabelText(MenuSumTotal, "");
    return;
  }
  SetLabelText(MenuSumTotal,
               Money(OrderLineAmount(etOrderNum->Value(), 0, asTMVKC->FieldByName("Price1")->AsCurrency(), 1)));
}

void TKCGLMDMainForm::NoDishMessage() {
  Application->MessageBox("没有项目信息，请输入！", "提示", MB_OK | MB_ICONWARNING);
  FocusAndSelect(etMenuID);
}

void TKCGLMDMainForm::etMenuIDChange(TObject*) {
  if (!asTMVKC) return;
  ReopenDishSearch();
}

void TKCGLMDMainForm::etMenuIDKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_DOWN) {
    Key = 0;
    FocusAndSelect(etOrderNum);
  } else if (Key == VK_RETURN) {
    Key = 0;
    // Enter on an empty code names no dish, whatever row the list shows: an
    // Enter too many after an add or a checkout adds nothing.
    if (Trim(etMenuID->Text()).empty()) {
      NoDishMessage();
      return;
    }
    AddDish();
  }
}

void TKCGLMDMainForm::etOrderNumChange(TObject*) {
  if (lbMenuName30->Caption() != "--") FMenu.MenuNum = static_cast<float>(etOrderNum->Value());
  ShowDishAmount();
}

void TKCGLMDMainForm::etOrderNumKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_DOWN) {
    Key = 0;
    Focus(dbgProjectList);
  } else if (Key == VK_UP) {
    Key = 0;
    FocusAndSelect(etMenuID);
  } else if (Key == VK_RETURN) {
    Key = 0;
    Focus(btAddMenu);
  }
}

void TKCGLMDMainForm::dbgProjectListKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_RETURN || Key == VK_ADD) {
    Key = 0;
    FocusAndSelect(etOrderNum);
  }
}

void TKCGLMDMainForm::dbgProjectListDblClick(TObject*) {
  if (asTMVKC->Active() && !asTMVKC->IsEmpty()) AddDish();
}

bool TKCGLMDMainForm::AskMarketPrice() {
  if (!::AskMarketPrice(FUIf, FMenu)) return false;
  etOrderNum->SetValue(StoredQuantity(FMenu.MenuNum));
  return true;
}

bool TKCGLMDMainForm::AskPortions() { return ::AskPortions(FUIf, FMenu); }

bool TKCGLMDMainForm::PickDish(bool Take) {
  if (!Take) return false;
  FMenu.Reserved1 = false;
  MenuStateName(1, FMenu.MenuState);
  FMenu.TableName = FSubTableName;
  FMenu.EMPID = FUIf.EMPID;
  FMenu.EMPName = FUIf.EMPName;
  if (!asTMVKC->Active() || asTMVKC->IsEmpty()) return true;
  std::function<TField*(const char*)> f = [this](const char* name) { return asTMVKC->FieldByName(name); };
  // Setting the code field searches again; the row stays the one chosen.
  const String menuId = f("MenuID")->AsString();
  if (etMenuID->Text() != menuId) {
    const TBookmark here = asTMVKC->GetBookmark();
    etMenuID->SetText(menuId);
    if (asTMVKC->BookmarkValid(here)) asTMVKC->GotoBookmark(here);
  }
  // The price and name as the office holds them now, not as the list was read.
  const std::unique_ptr<TADOQuery> now = DinDB->DishNow(menuId);
  if (now && now->Eof()) {
    Warn(TDinDB::DishGoneText);
    return false;
  }
  TDataSet* row = now ? static_cast<TDataSet*>(now.get()) : asTMVKC;
  f = [row](const char* name) { return row->FieldByName(name); };
  lbMenuName30->SetCaption(f("MenuName30")->AsString());
  FMenu.TypeID = static_cast<WORD>(f("TypeID")->AsInteger());
  FMenu.TypeName = f("TypeName")->AsString();
  FMenu.MenuID = f("MenuID")->AsString();
  FMenu.MenuName = f("MenuName30")->AsString();
  FMenu.MenuNum = static_cast<float>(etOrderNum->Value());
  FMenu.Price = f("Price1")->AsCurrency();
  FMenu.MenuUnit = f("Unit1")->AsString();
  FMenu.OtherPrice = Currency();
  FMenu.Reserved4 = true;
  FMenu.OtherNum = 1;
  FMenu.MenuMemo = "";
  ShowDishAmount();
  if (f("AllowPriceChangeFlag")->AsBoolean() && !AskMarketPrice()) return false;
  if (f("InputModel")->AsBoolean()) return AskPortions();
  return true;
}

void TKCGLMDMainForm::AddDish() {
  // Enter in the dish code and a double click in the dish list add as
  // 增加[F3] does: not for an operator without 增加消费.
  if (!Allowed(atAddOrderBase, "增加消费")) return;
  // Only a dish the cashier named (by its code, or chosen in the grid) is
  // added, never the row the list happens to show.
  if (!DishChosen()) {
    NoDishMessage();
    return;
  }
  if (!PickDish(true)) return;
  const String name = lbMenuName30->Caption();
  const String code = etMenuID->Text();
  if (!name.empty() && name != "--" && !code.empty() && code != "--" && asTMVKC->Active() && !asTMVKC->IsEmpty() &&
      !FMenu.MenuID.empty() && !FMenu.MenuName.empty() && !FMenu.MenuState.empty()) {
    // A line without a quantity would reach the kitchen slip and the
    // receipt while nothing is charged for it: the quantity is asked again.
    if (!QuantityFits(etOrderNum)) return;
    if (!(FMenu.MenuNum > 0)) {
      Application->MessageBox(QuantityNotPositiveText, "提示", MB_OK | MB_ICONWARNING);
      FocusAndSelect(etOrderNum);
      return;
    }
    const bool withHead = !HasLines() && !OpenOrderHead(FTableName, FOrderID);
    if (withHead) {
      // The remark goes into the head: a text longer than its column is
      // refused before anything is stored, never cut.
      const int width = ColumnWidth(asOIKC, "MemoInfo");
      if (width > 0 && Utf8Count(etOrderMeno->Text()) > static_cast<std::size_t>(width)) {
        Warn("订单备注太长，最多" + IntToStr(width) + "个字，请缩短后再试！");
        FocusAndSelect(etOrderMeno);
        return;
      }
    }
    // The totals kept are those of the lines stored until now only while
    // nothing the order's sum reads was written since they were made; they
    // are given up until the line is stored.
    const bool kept = TotalsKept();
    const TKeptOrderSum before = FKeptSum;
    FKeptSum.Forget();
    // A line the store refuses is undone with its head, and the cashier is
    // told why; the code stays for another try.
    if (!WriteOrTellNotBooked(Caption(), [&] { StoreDish(withHead); })) {
      FocusAndSelect(etMenuID);
      return;
    }
    if (kept) {
      // The line just stored, with the values it was stored with, is the
      // only change to the order's sum since (and the head, when it was
      // written now, carries the window's minimum charge).
      FKeptSum = before;
      if (withHead) FKeptSum.SetLowPrice(FLowPrice);
      if (FKeptSum.Add(FMenu.MenuNum, 0, FMenu.Price, 1)) {
        KeepTotalsStamps();
        TSumOrderXHV sum;
        FKeptSum.Get(sum);
        ShowTotals(sum);
      }
    }
    if (!FKeptSum.Known()) RefreshTotals();
    // The code was not empty: emptying the box leaves its caret at the start
    // with nothing selected, so focusing it is enough (selecting again would
    // only lay out and repaint the box once more).
    etMenuID->SetText("");
    FGridChosen = false;
    ShowDishAmount();
    Focus(etMenuID);
    return;
  }
  NoDishMessage();
}

void TKCGLMDMainForm::StoreDish(bool WithHead) {
  // The head, its table link and the line are one unit of work (and one
  // write to the disk for the add): a failure or a kill on the way leaves
  // none of them on file, never a head without its first line.
  StoreAsOneUnit(
      asOLFKC->Connection(), {asOLFKC, FHeadByID, asOTKC, asOLSKC},
      [&] {
        if (WithHead) CreateOrderHead();
        AppendOrderLine(FTableName, FOrderID, false, FMenu, FSubTableName, 0);
      },
      [this] { OpenOrderLines(FTableName, FOrderID); });
}

void TKCGLMDMainForm::RefreshTotals() {
  TSumOrderXHV sum;
  DinDB->SumOrder(FTableName, FOrderID, sum);
  ShowTotals(sum);
}

void TKCGLMDMainForm::ShowTotals(const TSumOrderXHV& Sum) {
  SetLabelText(lbSumTotal, Money(Sum.SumTotal));
  SetLabelText(lbMenuNum, Sum.CountText);
}

void TKCGLMDMainForm::KeepTotalsStamps() {
  FKeptTable = FTableName;
  FKeptOrder = FOrderID;
  FKeptLinesStamp = asOLFKC->ReadingStamp();
  FKeptHeadStamp = asOIKC->ReadingStamp();
}

bool TKCGLMDMainForm::TotalsKept() {
  // The order's sum reads its lines and its head's minimum charge: the lines'
  // and the head's statements read the same tables.
  return FKeptSum.Known() && FKeptTable == FTableName && FKeptOrder == FOrderID && FKeptLinesStamp >= 0 &&
         FKeptHeadStamp >= 0 && asOLFKC->Active() && asOIKC->Active() &&
         asOLFKC->ReadingStamp() == FKeptLinesStamp && asOIKC->ReadingStamp() == FKeptHeadStamp;
}

// ---------------------------------------------------------------------------
// Checkout and the order slip.

void TKCGLMDMainForm::ShowCheckout() {
  if (!Allowed(atCheckoutBase, "收银结算")) return;
  if (!OpenOrderHead(FTableName, FOrderID)) {
    Warn("订单:[" + FOrderID + "] 不存在，不能进行结账操作");
    return;
  }
  // The order is settled with the remark it shows (the checkout writes the
  // head it reads next).
  WriteOrderRemark(asOIKC, etOrderMeno->Text());
  DinDB->OpenOrderInfo(FTableName, FOrderID);
  {
    std::unique_ptr<TOthCheckOutForm> dialog(new TOthCheckOutForm(Application));
    dialog->SetUIf(FUIf);
    dialog->SetCheckTableName(FTableName);
    dialog->SetCheckOrderID(FOrderID);
    dialog->etMemoInfo->SetText(etOrderMeno->Text());
    dialog->SetTableName(FSubTableName);
    dialog->SetSubTableName(FCheckSubTableName);
    dialog->SetDefaultNum(1);
    dialog->SetMemberLevelName("");
    dialog->SetMemberPoints(String());
    dialog->SetCheckMemberDiscount(Currency(1LL));
    dialog->SetLinesDataSet(asOLFKC);
    dialog->SetIsMemberOrder(false);
    if (dialog->ShowModal() == mrOk) {
      DinDB->RefreshHeldOrders();
      NewOrder();
    }
  }
  DinDB->asOthOrderInfo->Close();
  DinDB->asOthOrderListFind->Close();
}

void TKCGLMDMainForm::ShowSettings() {
  TInitMainBaseForm::ShowSettings();
  // A dish's name or price may have changed there: the list shows it now,
  // as the add charges it.
  ReopenDishSearch();
}

void TKCGLMDMainForm::atPrinterBaseExecute(TObject*) {
  // An order without lines has no slip: that is said, and no printer is
  // blamed for it (asking to print again would never end).
  if (!HasLines()) {
    Warn("没有打印内容！");
    return;
  }
  std::unique_ptr<TZTPrinterIF> printer(new TZTPrinterIF(this));
  printer->OrderID = FOrderID;
  printer->CashierID = FUIf.EMPID;
  printer->Lines = asOLFKC;
  printer->SetConfig(DinDB->SysConfigure);
  printer->NoticeWindow = this;
  while (!printer->PrintOrderSlip(etOrderMeno->Text())) {
    if (!AskPrintAgain()) break;
  }
}

// The take-away list and the counter sale are opened without switching the
// keys off; they work on the data module's current-order datasets.
void TKCGLMDMainForm::ShowTakeAwayList() {
  std::unique_ptr<TToGoMainForm> list(new TToGoMainForm(this));
  list->SetUIf(FUIf);
  list->SetTableName("快餐外卖");
  list->SetSubTableName("快餐外卖");
  list->SetDefaultNum(1);
  list->SetListTableName("快餐外卖");
  list->ShowModal();
}

void TKCGLMDMainForm::ShowCounterSale() {
  std::unique_ptr<TOtherOrderForm> sale(new TOtherOrderForm(this));
  sale->SetUIf(FUIf);
  sale->SetTableName("快餐吧台");
  sale->SetSubTableName("快餐吧台");
  sale->SetDefaultNum(1);
  sale->SetOrderTableName("快餐吧台");
  sale->SetCaption(atFronTableSellBase->Caption());
  sale->suBaseForm->SetCaption(atFronTableSellBase->Caption());
  sale->ShowModal();
}
