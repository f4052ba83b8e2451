#include "UDinDB.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "UCounterSession.h"
#include "UDatabaseServer.h"
#include "UHVSysDM.h"
#include "UPublicFunc.h"
#include "USchemaIndexes.h"
#include "UShopServer.h"
#include "UTransaction.h"
#include "db/JetSql.h"
#include "db/SqliteEngine.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "vcl/CommDlg.h"

TDinDB* DinDB = nullptr;

QUILLA_PUBLISHED(TDinDB,
  Field("ADOMainC", &Self::ADOMainC),
  Field("asOrderInfo", &Self::asOrderInfo), Field("dsOrderInfo", &Self::dsOrderInfo),
  Field("asOrderListFind", &Self::asOrderListFind), Field("dsOrderListFind", &Self::dsOrderListFind),
  Field("asOthOrderInfo", &Self::asOthOrderInfo), Field("dsOthOrderInfo", &Self::dsOthOrderInfo),
  Field("asOthOrderListFind", &Self::asOthOrderListFind), Field("dsOthOrderListFind", &Self::dsOthOrderListFind),
  Field("asOthOrderTable", &Self::asOthOrderTable), Field("dsOthOrderTable", &Self::dsOthOrderTable),
  Field("asOthOrderListSet", &Self::asOthOrderListSet), Field("dsOthOrderListSet", &Self::dsOthOrderListSet),
  Field("asOthOrderInfoGD", &Self::asOthOrderInfoGD), Field("dsOthOrderInfoGD", &Self::dsOthOrderInfoGD),
  Field("asMenuType", &Self::asMenuType), Field("dsMenuType", &Self::dsMenuType),
  Field("asMenu", &Self::asMenu), Field("dsMenu", &Self::dsMenu),
  Field("asMenuList", &Self::asMenuList), Field("dsMenuList", &Self::dsMenuList),
  Field("asMenuListAll", &Self::asMenuListAll), Field("dsMenuListAll", &Self::dsMenuListAll),
  Field("asTypeMenuList", &Self::asTypeMenuList), Field("dsTypeMenuList", &Self::dsTypeMenuList),
  Field("asSetMenu", &Self::asSetMenu), Field("dsSetMenu", &Self::dsSetMenu),
  Field("asSetMenuList", &Self::asSetMenuList), Field("dsSetMenuList", &Self::dsSetMenuList),
  Field("asSetMenuListAll", &Self::asSetMenuListAll), Field("dsSetMenuListAll", &Self::dsSetMenuListAll),
  Field("asAdditional", &Self::asAdditional), Field("dsAdditional", &Self::dsAdditional),
  Field("asAdditionalSysSet", &Self::asAdditionalSysSet), Field("dsAdditionalSysSet", &Self::dsAdditionalSysSet),
  Field("asDiscountSysSet", &Self::asDiscountSysSet), Field("dsDiscountSysSet", &Self::dsDiscountSysSet),
  Field("asExitOrderSysSet", &Self::asExitOrderSysSet), Field("dsExitOrderSysSet", &Self::dsExitOrderSysSet),
  Field("asMenuSysSet", &Self::asMenuSysSet), Field("dsMenuSysSet", &Self::dsMenuSysSet),
  Field("asEmployee", &Self::asEmployee), Field("dsEmployee", &Self::dsEmployee),
  Field("asEmployeeSysSet", &Self::asEmployeeSysSet), Field("dsEmployeeSysSet", &Self::dsEmployeeSysSet),
  Field("asOPEMPSysSet", &Self::asOPEMPSysSet), Field("dsOPEMPSysSet", &Self::dsOPEMPSysSet),
  Field("asPriceStandardSysSet", &Self::asPriceStandardSysSet), Field("dsPriceStandardSysSet", &Self::dsPriceStandardSysSet),
  Field("asTableInfo", &Self::asTableInfo), Field("dsTableInfo", &Self::dsTableInfo),
  Field("asMemberInfo", &Self::asMemberInfo), Field("dsMemberInfo", &Self::dsMemberInfo),
  Field("asMemInfoType", &Self::asMemInfoType), Field("dsMemInfoType", &Self::dsMemInfoType),
  Field("asMemberRec", &Self::asMemberRec), Field("dsMemberRec", &Self::dsMemberRec),
  Field("asShiftInfo", &Self::asShiftInfo), Field("dsShiftInfo", &Self::dsShiftInfo),
  Field("asShiftInfoFind", &Self::asShiftInfoFind), Field("dsShiftInfoFind", &Self::dsShiftInfoFind),
  Field("asSysConfigure", &Self::asSysConfigure), Field("dsSysConfigure", &Self::dsSysConfigure),
  Field("asFTCPPrinter", &Self::asFTCPPrinter), Field("dsFTCPPrinter", &Self::dsFTCPPrinter),
  Field("asBTCPPrinter", &Self::asBTCPPrinter), Field("dsBTCPPrinter", &Self::dsBTCPPrinter),
  Field("PosPrinterSetup", &Self::PosPrinterSetup),
  Method("DataModuleCreate", &Self::DataModuleCreate))

namespace {

const char* const MomentFormat = "yyyy-MM-dd HH:mm:ss";

String Moment(TDateTime When) { return FormatDateTime(MomentFormat, When); }

}  // namespace

TDinDB::TDinDB(TComponent* AOwner) : TDataModule(AOwner) {
  DinDB = this;
  try {
    InitFromResource();
  } catch (...) {
    if (DinDB == this) DinDB = nullptr;
    throw;
  }
}

TDinDB::~TDinDB() {
  DoDestroy();
  if (DinDB == this) DinDB = nullptr;
}

String TDinDB::ConnectionStringFor(const String& DatabaseFile) {
  const std::pair<const char*, String> items[] = {
      {"Provider", "Microsoft.Jet.OLEDB.4.0"},
      {"User ID", "Admin"},
      {"Data Source", DatabaseFile},
      {"Mode", "Share Deny Read|Share Deny Write"},
      {"Extended Properties", "\"\""},
      {"Jet OLEDB:System database", "\"\""},
      {"Jet OLEDB:Registry Path", "\"\""},
      {"Jet OLEDB:Database Password", "PLUMAV_837204"},
      {"Jet OLEDB:Engine Type", "5"},
      {"Jet OLEDB:Database Locking Mode", "0"},
      {"Jet OLEDB:Global Partial Bulk Ops", "2"},
      {"Jet OLEDB:Global Bulk Transactions", "1"},
      {"Jet OLEDB:New Database Password", "\"\""},
      {"Jet OLEDB:Create System Database", "False"},
      {"Jet OLEDB:Encrypt Database", "False"},
      {"Jet OLEDB:Don't Copy Locale on Compact", "False"},
      {"Jet OLEDB:Compact Without Replica Repair", "False"},
      {"Jet OLEDB:SFP", "False"},
  };
  String text;
  for (const auto& [key, value] : items) {
    if (!text.empty()) text += ';';
    text += String(key) + "=" + value;
  }
  return text;
}

void TDinDB::DataModuleCreate(TObject*) {
  ADOMainC->Close();
  DBFileName = "ZTHVKCDB";
  // The options file may name a server instead of the database file.
  const bool server = HVSysDM && UsesServer(HVSysDM->HVOption);
  // On a server the session goes by this counter's name, and holds its
  // number while it lasts (a second counter of the number is refused).
  ADOMainC->SetConnectionString(server ? ServerConnectionString(HVSysDM->HVOption) + ";Application Name=" +
                                             ConnectionStringValue(CounterSessionName())
                                       : ConnectionStringFor(ProgramFolder() + "DataBase\\" + DBFileName + ".dat"));
  ADOMainC->AfterSessionStart = TNotifyEvent(this, &TDinDB::ADOMainCAfterSessionStart);
  // The rows the back office's windows read, edit and write back (the
  // settings, members and their levels, and the settings window's lists)
  // are written with the values read: a value another counter or the
  // office changed since is not written over (the window tells the user).
  for (TADOQuery* edited : {asSysConfigure, asMemberInfo, asMemInfoType, asMenuType, asAdditionalSysSet,
                            asDiscountSysSet, asExitOrderSysSet, asEmployeeSysSet, asOPEMPSysSet,
                            asPriceStandardSysSet})
    edited->UpdateCriteria = TCustomADODataSet::ucChangedColumns;
  ADOMainC->Mode = cmShareExclusive;
  ADOMainC->KeepConnection = false;
  ADOMainC->LoginPrompt = false;
  ADOMainC->CursorLocation = clUseClient;
  ADOMainC->ConnectOptions = coConnectUnspecified;
  ADOMainC->IsolationLevel = ilCursorStability;
  ADOMainC->Provider = server ? "PostgreSQL" : "Microsoft.Jet.OLEDB.4.0";
  ADOMainC->AfterConnect = TNotifyEvent(this, &TDinDB::ADOMainCAfterConnect);
  ADOMainC->Open();
  // What a counter of this number, or a counter no longer connected, had
  // on screen is free to be taken again.
  FreeOrdersOfGoneCounters(ADOMainC, true);
  OrderListSQL =
      " select  AreaID, Discount, EMPID,EMPName, ExitNum, HurryTick, HurryTime, IsOrder, IsSetMenu, IsUp, MenuID, "
      "MenuMemo, MenuName, MenuNum,  " + String(LineAmountSql) + " as ARTotal,  MenuState, MenuState2, "
      "MenuUnit, OrderID, OrderTime, OtherNum, OtherPrice, PieceNO, Price, PrintTick, PrintTime, SequenceID, "
      "SortID, SubTableName6, TableName6, TypeID, TypeName,SysID  from OrderList ";
  asFTCPPrinter->Close();
  asFTCPPrinter->SQL()->SetText("select * from PrinterInfo where IFType = -3 and  PrinterOption='前台' and SysID= " +
                                String("7"));
  asBTCPPrinter->Close();
  asBTCPPrinter->SQL()->SetText("select * from PrinterInfo where IFType = -3 and  PrinterOption='后厨' and SysID= " +
                                String("7"));
  // Taken before the settings are read: a change in between is read again.
  FSeenChanges = ReadShopChanges(ADOMainC);
  LoadSysConfigure();
}

void TDinDB::ADOMainCAfterConnect(TObject*) {
  AddMissingColumns(ADOMainC);
  AddMissingIndexes(ADOMainC);
  if (!IsServerConnection(ADOMainC)) return;
  // The server's database is made whole by the database builder; one made
  // or restored by an older program gets the shop's change numbers here.
  try {
    EnsureShopState(ADOMainC);
  } catch (const Exception&) {
    // A user the server gives no right to make them: the counter works on
    // and reads the settings and rights again only where it always did.
  }
}

std::unique_ptr<TADOQuery> TDinDB::DishNow(const String& MenuID) {
  if (!IsServerConnection(ADOMainC)) return nullptr;
  std::unique_ptr<TADOQuery> q(TempQuery("select * from VMenuFindList where MenuID = :id", {{"id", Variant(MenuID)}}));
  q->Open();
  return q;
}

bool TDinDB::FollowShopChanges() {
  const TShopChanges now = ReadShopChanges(ADOMainC);
  // A window that holds the settings row open (to edit it) loads them
  // itself when it stores them; until it lets go they wait.
  if (now.Settings != FSeenChanges.Settings && !asSysConfigure->Active()) {
    FSeenChanges.Settings = now.Settings;
    LoadSysConfigure();
  }
  // The held orders listed beside the order: another counter held, took,
  // gave back or settled one. The list is read again on the row it was on.
  if (now.Held != FSeenChanges.Held) {
    FSeenChanges.Held = now.Held;
    if (asOthOrderInfoGD->Active()) {
      const String on = asOthOrderInfoGD->IsEmpty() ? String() : asOthOrderInfoGD->FieldByName("OrderID")->AsString();
      RefreshHeldOrders();
      if (!on.empty()) asOthOrderInfoGD->Locate("OrderID", Variant(on), TLocateOptions());
    }
  }
  const bool rights = now.Rights != FSeenChanges.Rights;
  FSeenChanges.Rights = now.Rights;
  return rights;
}

void TDinDB::ADOMainCAfterSessionStart(TObject*) { ClaimCounterNumber(ADOMainC); }

// ---------------------------------------------------------------------------
// Settings and printers.

void TDinDB::LoadSysConfigure() {
  asSysConfigure->Close();
  asSysConfigure->Open();
  auto b = [this](const char* name) { return asSysConfigure->FieldByName(name)->AsBoolean(); };
  auto i = [this](const char* name) { return asSysConfigure->FieldByName(name)->AsInteger(); };
  auto s = [this](const char* name) { return asSysConfigure->FieldByName(name)->AsString(); };
  auto m = [this](const char* name) { return asSysConfigure->FieldByName(name)->AsCurrency(); };
  TSysConfigure_CY c;
  c.IsICMember = b("IsICMember");
  c.ReaderIF = i("ReaderIF");
  c.ReaderType = s("ReaderType");
  c.MemberPaySum = b("MemberPaySum");
  c.PaySumCoef = i("PaySumCoef");
  c.AllowInput = b("AllowInput");
  c.AllowNameFind = b("AllowNameFind");
  c.MemberDiscount = m("MemberDiscount");
  c.BirthdayPrompt = b("BirthdayPrompt");
  c.PromptDay = i("PromptDay");
  c.ShowBirthPrompt = b("ShowBirthPrompt");
  c.StartupDiscount = b("StartupDiscount");
  c.Discount = m("Discount");
  c.StartupCusShow = b("StartupCusShow");
  c.CusShowDev = i("CusShowDev");
  c.TableState3To0 = b("TableState3To0");
  c.TableState3To0Time = i("TableState3To0Time");
  c.StartupClientHH = b("StartupClientHH");
  c.ClientHHTypeID = i("ClientHHTypeID");
  c.ClientHHTypeName = s("ClientHHTypeName");
  c.AutoTruncInt = b("AutoTruncInt");
  c.AutodRound = b("AutodRound");
  c.AutoBackupDB = b("AutoBackupDB");
  c.AutoBackupTime = i("AutoBackupTime");
  c.UpBackupTime = s("UpBackupTime");
  c.FreewillDiscount = b("FreewillDiscount");
  c.StartupFrontPrinter = b("StartupFrontPrinter");
  c.PrinterIF = s("PrinterIF");
  c.RepTitle1 = s("RepTitle1");
  c.RepTitle2 = s("RepTitle2");
  c.RepTail1 = s("RepTail1");
  c.RepTail2 = s("RepTail2");
  c.RepSize = i("RepSize");
  c.AutoCutPaper = b("AutoCutPaper");
  c.CheckoutPrint = b("CheckoutPrint");
  c.PrintNum = i("PrintNum");
  c.AutoOpenMoneyBox = b("AutoOpenMoneyBox");
  c.SoundPromptCheckout = b("SoundPromptCheckout");
  c.StartupCookroomSys = b("StartupCookroomSys");
  c.StartupCookroomPrinter = b("StartupCookroomPrinter");
  c.PrinterIFCookroom = s("PrinterIFCookroom");
  c.RepTitleCookroom = s("RepTitleCookroom");
  c.RepSizeCookroom = i("RepSizeCookroom");
  c.AutoCutPaperCookroom = b("AutoCutPaperCookroom");
  c.PrintNumCookroom = i("PrintNumCookroom");
  c.AutoAccount = b("AutoAccount");
  c.AutoAccountTime = s("AutoAccountTime");
  SetSysConfigure(c);
  asSysConfigure->Close();
  LoadPrinterInfo();
}

namespace {

// The first row of an open printer query; an empty query gives zeros and
// empty texts (its fields read as null).
TPrinterInfo ReadPrinterRow(TADOQuery* q) {
  auto f = [q](const char* name) { return q->FieldByName(name); };
  TPrinterInfo p;
  p.IFType = f("IFType")->AsInteger();
  p.IFString = f("IFString")->AsString();
  p.PortID = static_cast<short>(f("PortID")->AsInteger());
  p.PrinterName = f("PrinterName")->AsString();
  p.PrinterType = f("PrinterType")->AsString();
  p.PrinterOption = f("PrinterOption")->AsString();
  p.AreaID = f("AreaID")->AsInteger();
  p.SysID = f("SysID")->AsInteger();
  p.RepSize = f("RepSize")->AsInteger();
  p.HostName = f("HostName")->AsString();
  p.HostIP = f("HostIP")->AsString();
  p.HostPortID = static_cast<short>(f("HostPortID")->AsInteger());
  return p;
}

}  // namespace

void TDinDB::LoadPrinterInfo() {
  asFTCPPrinter->Open();
  SetFrontPrinterInfo(ReadPrinterRow(asFTCPPrinter));
  asFTCPPrinter->Close();
  asBTCPPrinter->Open();
  SetCookroomPrinterInfo(ReadPrinterRow(asBTCPPrinter));
  asBTCPPrinter->Close();
}

// ---------------------------------------------------------------------------
// Helpers.

TADOQuery* TDinDB::TempQuery(const String& Sql) {
  auto* q = new TADOQuery(nullptr);
  q->SetConnection(ADOMainC);
  q->SQL()->SetText(Sql);
  return q;
}

void TDinDB::Reopen(TADOQuery* DataSet, const String& Sql) {
  DataSet->Close();
  DataSet->SQL()->SetText(Sql);
  DataSet->Open();
}

TADOQuery* TDinDB::TempQuery(const String& Sql, TBoundValues Values) {
  TADOQuery* q = TempQuery(Sql);
  for (const auto& [name, value] : Values) q->Parameters()->SetParamValues(name, value);
  return q;
}

void TDinDB::Reopen(TADOQuery* DataSet, const String& Sql, TBoundValues Values) {
  DataSet->Close();
  DataSet->SQL()->SetText(Sql);
  for (const auto& [name, value] : Values) DataSet->Parameters()->SetParamValues(name, value);
  DataSet->Open();
}

// ---------------------------------------------------------------------------
// The order store.

const char* const OrderChangedElsewhereText = "此单已在其他收银台结账或改动，本次结账没有完成！";

String CounterNumber() { return CounterNumberOf(HVSysDM ? HVSysDM->HVOption.FrontID : String()); }

String CounterNumberOf(const String& FrontID) {
  // Two digits: "1" is counter 01; anything else (blank, letters, three
  // digits) is the default counter, as an options file without the key is.
  const String number = Trim(FrontID);
  const bool digits = !number.empty() && number.size() <= 2 &&
                      std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) return "01";
  return number.size() == 1 ? "0" + number : number;
}

String TDinDB::OrderIDAt(TDateTime Moment) {
  return OrderIDPrefix + FormatDateTime(OrderIDTimeFormat, Moment) + CounterNumber();
}

bool TDinDB::DeleteOrder(const String& OrderID) {
  // One unit of work: a head without its lines, or lines without their head,
  // is never left behind.
  const String id = SqlQuoted(OrderID);
  TTransaction work(ADOMainC);
  // An order another counter has on screen is left to it, and one closed
  // at a checkout meanwhile (at another counter) keeps what it booked.
  if (ADOMainC->Execute("Delete  From OrderInfo where OrderID = " + id + " and " + NotTakenElsewhereWhere() +
                        " and (OrderState is null or OrderState not in (" + SqlQuoted(OrderStatePaid) + ", " + SqlQuoted(OrderStateOnAccount) +
                        ", " + SqlQuoted(OrderStateFree) + ", " + SqlQuoted(OrderStateReturned) + "))") == 0) {
    std::unique_ptr<TADOQuery> q(TempQuery("select OrderState, TakenBy from OrderInfo where OrderID = " + id));
    q->Open();
    if (!q->IsEmpty()) {
      const String holder = Trim(q->FieldByName("TakenBy")->AsString());
      throw Exception(TakenByAnother(holder) ? OrderTakenText(OrderID, holder)
                                             : "订单 " + OrderID + " 已在其他收银台" +
                                                   q->FieldByName("OrderState")->AsString() + "，不能删除！");
    }
  }
  ADOMainC->Execute("Delete  From OrderList  where OrderID = " + id);
  ADOMainC->Execute("Delete  From OrderListSet  where OrderID = " + id);
  ADOMainC->Execute("Delete  From OrderTable where OrderID = " + id);
  work.Commit();
  return true;
}

bool TDinDB::DeleteOrderLine() {
  TADOQuery* lines = asOthOrderListFind;
  if (!lines->Active() || lines->IsEmpty()) return false;
  // A set menu's parts go with its line, in one unit of work.
  TTransaction work(lines->Connection());
  if (lines->FieldByName("TypeID")->AsInteger() == 0)
    DeleteSetMenuParts(lines->FieldByName("TableName6")->AsString(), lines->FieldByName("OrderID")->AsString(),
                       lines->FieldByName("SortID")->AsInteger(), lines->FieldByName("SubTableName6")->AsString());
  lines->Delete();
  work.Commit();
  return true;
}

bool TDinDB::DeleteSetMenuParts(const String& TableName, const String& OrderID, int SortID,
                                const String& SubTableName) {
  std::unique_ptr<TADOQuery> q(TempQuery(
      " Select * from OrderListSet Where  OrderID=:OrderID and TableName6 =:TableName6 and SubTableName6 "
      "=:SubTableName6 and SortID =:SortID",
      {{"OrderID", Variant(OrderID)},
       {"TableName6", Variant(TableName)},
       {"SubTableName6", Variant(SubTableName)},
       {"SortID", Variant(SortID)}}));
  q->Open();
  q->First();
  while (!q->IsEmpty()) q->Delete();
  q->Close();
  return true;
}

bool TDinDB::SetLineMemo(const String& Memo, bool AllLines) {
  TADOQuery* lines = asOthOrderListFind;
  if (!lines->Active() || lines->IsEmpty()) return false;
  auto setOne = [&] {
    lines->Edit();
    lines->FieldByName("MenuMemo")->SetAsString(Memo);
    lines->Post();
  };
  if (AllLines) {
    const TBookmark here = lines->GetBookmark();
    lines->DisableControls();
    lines->First();
    while (!lines->Eof()) {
      setOne();
      lines->Next();
    }
    lines->GotoBookmark(here);
    lines->EnableControls();
  } else {
    setOne();
  }
  return true;
}

bool TDinDB::OpenTableOrderLines(const String& TableName, const String& OrderID) {
  Reopen(asOthOrderListFind, OrderListSQL + " where  TableName6 = " + SqlQuoted(TableName) +
                                 " and OrderID =" + SqlQuoted(OrderID) + " Order by SortID ");
  return true;
}

bool TDinDB::AddOrderLine(const String& TableName, const String& OrderID, const TOrderMenuXHV& Menu,
                          const String& SubTableName) {
  // A set menu's line and its parts go on file together.
  TTransaction work(ADOMainC);
  int sortId = 1;
  {
    std::unique_ptr<TADOQuery> q(TempQuery("select Max(SortID) as IDcount from OrderList  where  OrderID = " +
                                           SqlQuoted(OrderID) + " and TableName6 =" + SqlQuoted(TableName)));
    q->Open();
    sortId = q->FieldByName("IDcount")->AsInteger() + 1;
  }
  TADOQuery* lines = asOthOrderListFind;
  if (!lines->Active()) Reopen(lines, OrderListSQL + " where  OrderID = " + SqlQuoted(OrderID));
  auto f = [lines](const char* name) { return lines->FieldByName(name); };
  lines->Insert();
  f("AreaID")->SetAsInteger(0);
  f("OrderID")->SetAsString(OrderID);
  f("TableName6")->SetAsString(TableName);
  f("SubTableName6")->SetAsString(SubTableName);
  f("SortID")->SetAsInteger(sortId);
  f("SequenceID")->SetAsInteger(0);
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
  f("OrderTime")->SetAsString(Moment(ShopNow(ADOMainC)));
  f("MenuState")->SetAsString(Menu.MenuState);
  f("MenuState2")->SetAsInteger(0);
  f("IsOrder")->SetAsBoolean(false);
  f("Discount")->SetAsFloat(1);
  f("HurryTick")->SetAsInteger(0);
  f("IsUp")->SetAsBoolean(false);
  f("PrintTick")->SetAsInteger(0);
  f("MenuMemo")->SetAsString(Menu.MenuMemo);
  f("EMPID")->SetAsString(Menu.EMPID);
  f("EMPName")->SetAsString(Menu.EMPName);
  f("SysID")->SetAsInteger(7);
  lines->Post();
  if (Menu.TypeID == 0)
    ExpandSetMenu(TableName, OrderID, Menu.MenuName, Menu.MenuID, sortId, SubTableName, 0);
  work.Commit();
  OpenTableOrderLines(TableName, OrderID);
  lines->Last();
  return true;
}

void TDinDB::StoreOrderWrites(const String& TableName, const String& OrderID, const std::function<void()>& Writes) {
  StoreAsOneUnit(ADOMainC, {asOthOrderInfo, asOthOrderListFind, asOthOrderTable, asOthOrderListSet}, Writes,
                 [&] { OpenTableOrderLines(TableName, OrderID); });
}

bool TDinDB::ExpandSetMenu(const String& TableName, const String& OrderID, const String& SetMenuName,
                           const String& SetMenuID, int SortID, const String& SubTableName, int SequenceID) {
  TADOQuery* parts = asOthOrderListSet;
  parts->Close();
  parts->Open();
  std::unique_ptr<TADOQuery> q(TempQuery(
      " select b.MenuID as BMenuID,b.Number as BNumber,  b.SetMenuID as BSetMenuID , b.Unit1 as BUnit1,  "
      "c.MenuName30 as CMenuName30 from SetMenuList as b, Menu as c where   b.MenuID = c.MenuID and b.SetMenuID=" +
      SqlQuoted(SetMenuID)));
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
  q->Close();
  parts->Close();
  return true;
}

bool TDinDB::NewOrderInfo(const String& TableName, int SequenceID, const Currency& LowPrice,
                          const Currency& SumTotal, int Tables, const String& OrderState, const String& Remark,
                          int Guests, int MasterAddress, int SlaveAddress, const String& EMPID, TDateTime& Moment) {
  // This order's own head, stored with its first dish and left without
  // lines when they were all taken back, is written anew. A stored head of
  // another order of the id (this counter's, opened in the same second) is
  // never replaced: the new order takes the next free second.
  DropEmptyHead(ADOMainC, OrderIDAt(Moment), TableName);
  const String orderId = FreeOrderIDOn(ADOMainC, Moment);
  TADOQuery* head = asOthOrderInfo;
  Reopen(head, "select * from OrderInfo where OrderID=" + SqlQuoted(orderId));
  String empName;
  GetEmpName(EMPID, empName);
  auto f = [head](const char* name) { return head->FieldByName(name); };
  head->Insert();
  f("AreaID")->SetAsInteger(0);
  f("OrderID")->SetAsString(orderId);
  f("TableName6")->SetAsString(TableName);
  f("SequenceID")->SetAsInteger(SequenceID);
  f("EMPID")->SetAsString(EMPID);
  f("EMPName")->SetAsString(empName);
  f("SlaveAddress")->SetAsInteger(SlaveAddress);
  f("MasterAddress")->SetAsInteger(MasterAddress);
  f("BeginDatetime")->SetAsString(::Moment(Moment));
  f("CustomHumans")->SetAsInteger(Guests);
  f("MemoInfo")->SetAsString(Remark);
  f("OrderState")->SetAsString(OrderState);
  f("Discount")->SetAsFloat(1);
  f("Tables")->SetAsInteger(Tables);
  f("SumTotal")->SetAsCurrency(SumTotal);
  f("LowPrice")->SetAsCurrency(LowPrice);
  f("IsBook")->SetAsBoolean(false);
  f("SysID")->SetAsInteger(7);
  // The order is this counter's while it is on its screen.
  f("TakenBy")->SetAsString(CounterNumber());
  f("FrontID")->SetAsString(CounterNumber());
  head->Post();
  NewOrderTable(TableName, SequenceID, TableName, orderId);
  return true;
}

bool TDinDB::NewOrderTable(const String& TableName, int SequenceID, const String& SubTableName,
                           const String& OrderID) {
  TADOQuery* link = asOthOrderTable;
  Reopen(link, "select * from OrderTable where OrderID=" + SqlQuoted(OrderID) + " and TableName6 = " +
                   SqlQuoted(TableName) + " and SubTableName6 =" + SqlQuoted(SubTableName));
  if (!link->IsEmpty()) link->Delete();
  link->Insert();
  link->FieldByName("AreaID")->SetAsInteger(0);
  link->FieldByName("OrderID")->SetAsString(OrderID);
  link->FieldByName("TableName6")->SetAsString(TableName);
  link->FieldByName("SubTableName6")->SetAsString(SubTableName);
  link->FieldByName("SequenceID")->SetAsInteger(SequenceID);
  link->FieldByName("SysID")->SetAsInteger(7);
  link->Post();
  return true;
}

namespace {

// A kept statement of the connection's engine with one text bound, stepped
// once: whether it gave a row, and its first column's text.
bool FirstText(TADOConnection* Connection, const char* Sql, const String& Value, String& Text) {
  Connection->CheckConnected();
  TDbStatement& st = Connection->Engine()->PrepareKept(Sql);
  struct TResetAfter {
    TDbStatement& Stmt;
    ~TResetAfter() { Stmt.Reset(); }
  } reset{st};
  st.BindText(1, Value);
  if (!st.Step()) return false;
  Text = st.ColumnType(0) == 5 ? String() : st.ColumnText(0);
  return true;
}

}  // namespace

String TDinDB::GetEmpName(const String& EMPID, String& EMPName) {
  // Read for every new order's head: a statement kept by the engine.
  String name;
  EMPName = FirstText(ADOMainC, " Select EMPName From Employee Where EMPID = ? order by AutoSortID asc", EMPID, name)
                ? name
                : EMPID;
  return EMPName;
}

void TDinDB::SumOrder(const String& TableName, const String& OrderID, TSumOrderXHV& Sum) {
  SumOrderOn(ADOMainC, TableName, OrderID, Sum);
}

void DropEmptyHead(TADOConnection* Connection, const String& OrderID, const String& TableName) {
  std::unique_ptr<TADOQuery> q(new TADOQuery(nullptr));
  q->SetConnection(Connection);
  q->SQL()->SetText(
      "delete from OrderInfo where OrderID = :OrderID and TableName6 = :TableName6 and "
      "not exists (select 1 from OrderList where OrderList.OrderID = :LineOrderID)");
  q->Parameters()->ParamByName("OrderID")->Value = Variant(OrderID);
  q->Parameters()->ParamByName("TableName6")->Value = Variant(TableName);
  q->Parameters()->ParamByName("LineOrderID")->Value = Variant(OrderID);
  q->ExecSQL();
}

String FreeOrderIDOn(TADOConnection* Connection, TDateTime& Moment, const String& Current) {
  // Asked for at every new order: a statement kept by the engine.
  auto stored = [Connection](const String& id) {
    String found;
    return FirstText(Connection, "select OrderID from OrderInfo where OrderID = ?", id, found);
  };
  String id = TDinDB::OrderIDAt(Moment);
  while (id == Current || stored(id)) {
    Moment = IncSecond(Moment, 1);
    id = TDinDB::OrderIDAt(Moment);
  }
  return id;
}

void SumOrderOn(TADOConnection* Connection, const String& TableName, const String& OrderID, TSumOrderXHV& Sum) {
  Currency total, count;
  SumOrderLinesOn(Connection, TableName, OrderID, true, total, count);
  // Asked for after every change to an order: a statement kept by the
  // connection's engine, the table and the order bound to it.
  Currency lowPrice;
  TDbStatement& st =
      Connection->Engine()->PrepareKept("select LowPrice  from OrderInfo where TableName6 = ? and OrderID = ?");
  st.BindText(1, TableName);
  st.BindText(2, OrderID);
  if (st.Step()) {
    const Variant low = st.ColumnValue(0, TJetKind::Currency);
    if (!low.IsNull()) lowPrice = low.AsCurrency();
  }
  st.Reset();
  MakeOrderSum(total, count, lowPrice, Sum);
}

void SumOrderLinesOn(TADOConnection* Connection, const String& TableName, const String& OrderID, bool PositiveOnly,
                     Currency& Amounts, Currency& Quantities) {
  // Each line's amount is rounded to the fen as it is shown and printed, and
  // the amounts are added exactly: the total is the sum of the lines shown.
  Connection->CheckConnected();
  TDbStatement& st = Connection->Engine()->PrepareKept(
      PositiveOnly ? "select MenuNum, ExitNum, Price, Discount from OrderList where MenuNum > 0 and TableName6 = ? "
                     "and OrderID = ?"
                   : "select MenuNum, ExitNum, Price, Discount from OrderList where TableName6 = ? and OrderID = ?");
  st.BindText(1, TableName);
  st.BindText(2, OrderID);
  Amounts = Quantities = Currency();
  struct TResetAfter {
    TDbStatement& Stmt;
    ~TResetAfter() { Stmt.Reset(); }
  } reset{st};
  while (st.Step()) {
    const Variant num = st.ColumnValue(0, TJetKind::Single), exit = st.ColumnValue(1, TJetKind::Single);
    const Variant price = st.ColumnValue(2, TJetKind::Currency), discount = st.ColumnValue(3, TJetKind::Single);
    // As in the statements' arithmetic, a line missing one of them counts
    // for nothing.
    if (num.IsNull() || exit.IsNull()) continue;
    Quantities += OrderQuantity(num.AsDouble()) + OrderQuantity(exit.AsDouble());
    if (price.IsNull() || discount.IsNull()) continue;
    Amounts += OrderLineAmount(num.AsDouble(), exit.AsDouble(), price.AsCurrency(), discount.AsDouble());
  }
}

void MakeOrderSum(const Currency& LinesTotal, const Currency& Count, const Currency& LowPrice, TSumOrderXHV& Sum) {
  Sum.Count = static_cast<float>(Count.ToDouble());
  Sum.CountText = FormatCurr("0.00", Count);
  Sum.SumTotal = LowPrice > LinesTotal - LowPrice ? LowPrice : LinesTotal - LowPrice;
}

namespace {

// The whole number of hundredths nearest to a stored quantity; numbers far
// beyond any quantity count as none.
std::int64_t Hundredths(double Value) {
  const double scaled = Value * 100;
  return std::isfinite(scaled) && std::fabs(scaled) < 1e15 ? std::llround(scaled) : 0;
}

// The amount of a line in the order statements' SQL: its arguments are the
// columns MenuNum, ExitNum, Price and Discount.
double LineAmountInSql(const double* Args, int) {
  return OrderLineAmount(Args[0], Args[1], Currency::FromDouble(Args[2]), Args[3]).ToDouble();
}

const bool LineAmountInSqlRegistered = (RegisterSqlNumberFunction("LineAmount", 4, LineAmountInSql), true);

}  // namespace

const char* const LineAmountSql = "LineAmount(MenuNum,ExitNum,Price,Discount)";

Currency OrderQuantity(double Value) { return Currency::FromRaw(Hundredths(Value) * 100); }

double StoredQuantity(double Value) { return static_cast<double>(Hundredths(Value)) / 100; }

Currency OrderLineAmount(double MenuNum, double ExitNum, const Currency& Price, double Discount) {
  (void)LineAmountInSqlRegistered;
  // Hundredths x ten-thousandths x ten-thousandths: the exact amount in
  // 10^-10 yuan, rounded to whole fen (10^8 of them).
  const double factor = std::isfinite(Discount) && std::fabs(Discount) < 1e6 ? Discount : 0;
  const __int128 number = Hundredths(MenuNum) + Hundredths(ExitNum);
  const __int128 discount = Currency::FromDouble(factor).Val;
  const __int128 limit = std::numeric_limits<std::int64_t>::max() / 100;
  // Amounts beyond any money column are held at its end, never wrapped.
  const long double size = std::fabs(static_cast<long double>(number) * Price.Val * static_cast<long double>(discount));
  if (size > 1e36L) {
    const bool negative = ((number < 0) != (Price.Val < 0)) != (discount < 0);
    return Currency::FromRaw(static_cast<std::int64_t>(negative ? -limit : limit) * 100);
  }
  const __int128 exact = number * Price.Val * discount;
  const __int128 unit = 100000000;
  const __int128 fen = (exact >= 0 ? exact + unit / 2 : exact - unit / 2) / unit;
  return Currency::FromRaw(static_cast<std::int64_t>(std::clamp(fen, -limit, limit)) * 100);
}

void TKeptOrderSum::Start(const Currency& LowPrice) {
  *this = TKeptOrderSum();
  FKnown = true;
  FLowPrice = LowPrice;
}

bool TKeptOrderSum::Add(double MenuNum, double ExitNum, const Currency& Price, double Discount) {
  if (!FKnown) return false;
  // The sum leaves out the lines without a quantity above 0.
  if (!(MenuNum > 0)) return true;
  FLines += OrderLineAmount(MenuNum, ExitNum, Price, Discount);
  FCount += OrderQuantity(MenuNum) + OrderQuantity(ExitNum);
  return true;
}

bool TDinDB::OpenOrderInfo(const String& TableName, const String& OrderID) {
  Reopen(asOthOrderInfo, " select * from OrderInfo  where  TableName6 = :TableName6 and OrderID =:OrderID",
         {{"TableName6", Variant(TableName)}, {"OrderID", Variant(OrderID)}});
  return !asOthOrderInfo->IsEmpty();
}

bool TDinDB::IsOrderInfoOpen() const { return asOthOrderInfo->Active() && !asOthOrderInfo->IsEmpty(); }

bool TDinDB::HasOrderLines() const { return asOthOrderListFind->Active() && !asOthOrderListFind->IsEmpty(); }

void WriteCheckoutHead(TDataSet* head, const TOrderCheckOutXHV& c, bool WithMemberCardIncome) {
  auto f = [head](const char* name) { return head->FieldByName(name); };
  // The cash that stays in the drawer: what was tendered in cash less the
  // change handed back. A negative change (too little tendered) books the
  // cash handed over, never more.
  const Currency cash = (c.IsUnionCheckout ? c.CashIncome : c.CusPayment) - std::max(c.OddChange, Currency());
  const String now = Moment(ShopNow(DinDB ? DinDB->ADOMainC : nullptr));
  head->Edit();
  f("OrderState")->SetAsString(c.OrderState);
  f("SumTotal")->SetAsCurrency(c.SumTotal);
  f("COEMPID")->SetAsString(c.COEMPID);
  f("COEMPName")->SetAsString(c.COEMPName);
  f("MemberCode")->SetAsString(c.MemberCode);
  f("MemberName")->SetAsString(c.MemberName);
  f("IsMemberOrder")->SetAsBoolean(c.IsMemberOrder);
  f("MemberDiscount")->SetAsCurrency(c.MemberDiscount);
  f("IsDiscount")->SetAsBoolean(c.IsDiscount);
  f("Discount")->SetAsFloat(c.Discount);
  f("IsPreferential")->SetAsBoolean(c.IsPreferential);
  f("PreferentialPrice")->SetAsCurrency(c.PreferentialPrice);
  f("TotalPreferential")->SetAsCurrency(c.TotalPreferential);
  f("AR")->SetAsCurrency(c.AR);
  f("PaidUpM")->SetAsCurrency(c.PaidUpM);
  f("CusPayment")->SetAsCurrency(c.CusPayment);
  f("OddChange")->SetAsCurrency(c.OddChange);
  f("IsUnionCheckout")->SetAsBoolean(c.IsUnionCheckout);
  f("CashIncome")->SetAsCurrency(cash);
  f("TokenIncome")->SetAsCurrency(c.TokenIncome);
  f("CreditCardIncome")->SetAsCurrency(c.CreditCardIncome);
  f("CreditCardID")->SetAsString(c.CreditCardID);
  if (WithMemberCardIncome) f("MemberCardInCome")->SetAsCurrency(c.MemberCardInCome);
  f("EndDatetime")->SetAsString(now);
  if (c.PrintOrder) f("PrintOrder")->SetAsString(now);
  if (c.MakeInvoice) f("MakeInvoice")->SetAsString(now);
  if (c.AppendCheckout) f("AppendCheckout")->SetAsString(now);
  f("StartupDiscount")->SetAsBoolean(c.StartupDiscount);
  f("AllDiscount")->SetAsCurrency(c.AllDiscount);
  // The counter that settled it: its handover counts the money.
  f("FrontID")->SetAsString(CounterNumber());
  head->Post();
}

void WriteOrderRemark(TDataSet* Head, const String& Remark) {
  TField* memo = Head->FieldByName("MemoInfo");
  if (memo->AsString() == Remark) return;
  Head->Edit();
  memo->SetAsString(Remark);
  Head->Post();
}

bool TDinDB::WriteCheckout(const TOrderCheckOutXHV& c) {
  if (!IsOrderInfoOpen()) return false;
  // The settled head and the member's points go on file together.
  TTransaction work(ADOMainC);
  TADOQuery* head = asOthOrderInfo;
  // The order is settled only from the state it had when it was read, and
  // only from a state still open to a checkout (not settled, given free or
  // returned): one settled, held or voided meanwhile (at another counter) is
  // not settled a second time, also when it was read after that. Nor is an
  // order another counter has on screen; settled, it is no counter's. The
  // statement also holds the head until the unit ends.
  const String id = head->FieldByName("OrderID")->AsString();
  std::unique_ptr<TADOQuery> claim(TempQuery(
      "update OrderInfo set OrderState = :NewState, TakenBy = null where OrderID = :OrderID and TableName6 = "
      ":TableName6 and OrderState = :ReadState and OrderState not in (" + SqlQuoted(OrderStatePaid) + ", " +
          SqlQuoted(OrderStateFree) + ", " + SqlQuoted(OrderStateReturned) + ") and " + NotTakenElsewhereWhere(),
      {{"NewState", Variant(c.OrderState)},
       {"OrderID", Variant(id)},
       {"TableName6", Variant(head->FieldByName("TableName6")->AsString())},
       {"ReadState", Variant(head->FieldByName("OrderState")->AsString())}}));
  if (claim->ExecSQL() != 1) {
    const String holder = OrderTakenBy(ADOMainC, id);
    throw Exception(TakenByAnother(holder) ? OrderTakenText(id, holder) : String(OrderChangedElsewhereText));
  }
  WriteCheckoutHead(head, c, true);

  if (c.IsMemberOrder && SysConfigure.MemberPaySum && c.OrderState == OrderStatePaid) {
    TMemberSum sum;
    sum.MemberCode = c.MemberCode;
    // One point per PaySumCoef whole yuan; a coefficient below 1 earns no
    // points, the amount still counts as the member's consumption.
    sum.Points = SysConfigure.PaySumCoef >= 1 ? static_cast<int>(c.PaidUpM.Trunc() / SysConfigure.PaySumCoef) : 0;
    sum.PaidUpM = c.PaidUpM;
    AddMemberPoints(sum);
  }
  work.Commit();
  return true;
}

bool TDinDB::MemberUsable(const String& MemberCode) {
  std::unique_ptr<TADOQuery> q(TempQuery("select MemberCode from MemberInfo where  MemberCode = " +
                                         SqlQuoted(MemberCode) + " and " + MemberInUseWhere()));
  q->Open();
  return q->RecordCount() == 1;
}

bool TDinDB::AddMemberPoints(const TMemberSum& MemberSum) {
  // Added by the database in one statement, so that points and consumption
  // booked meanwhile by another counter stay. A member stopped, expired or
  // deleted since the order was taken earns nothing, whichever window
  // settles it.
  std::unique_ptr<TADOQuery> q(TempQuery(
      "update MemberInfo set CurPaySum = CurPaySum + :Points, ConsumeSum = ConsumeSum + :PaidUpM "
      "where MemberCode = :MemberCode and " + MemberInUseWhere(),
      {{"Points", Variant(MemberSum.Points)},
       {"PaidUpM", Variant(MemberSum.PaidUpM)},
       {"MemberCode", Variant(MemberSum.MemberCode)}}));
  return q->ExecSQL() == 1;
}

void TDinDB::RefreshHeldOrders() {
  asOthOrderInfoGD->Close();
  asOthOrderInfoGD->Open();
}

void TDinDB::SetOrderSetsActive(bool Active) {
  for (TADOQuery* ds : {asOthOrderInfo, asOthOrderListFind, asOthOrderTable, asOthOrderListSet}) {
    ds->Close();
    if (Active) ds->Open();
  }
}

void TDinDB::SetMenuSetsActive(bool Active) {
  for (TADOQuery* ds : {asSetMenu, asSetMenuList, asMenuType, asMenu, asMenuList, asTypeMenuList}) {
    ds->Close();
    ds->SetActive(Active);
  }
}

void TDinDB::SetMenuListsActive(bool Active) {
  for (TADOQuery* ds : {asMenuType, asMenu, asMenuList, asTypeMenuList}) {
    ds->Close();
    ds->SetActive(Active);
  }
}

// ---------------------------------------------------------------------------
// Order searches.

String OrderListSelect() {
  const String closed = " OrderState in (" + SqlQuoted(OrderStatePaid) + "," + SqlQuoted(OrderStateOnAccount) + "," +
                        SqlQuoted(OrderStateFree) + "," + SqlQuoted(OrderStateReturned) + ")";
  // PaidUpM keeps the amount due of a bill given free, returned or put on
  // account: only a paid bill took it.
  return " select *, CusPayment - IIf(OddChange Is Null, 0, OddChange) as NetPayment, IIf(OrderState = " +
         SqlQuoted(OrderStatePaid) + ", PaidUpM, 0) as TakenPaidUpM, IIf(" + closed +
         ", EndDatetime, Null) as SettleTime, IIf(" + closed + ", COEMPName, Null) as SettleEMPName from OrderInfo ";
}

bool TDinDB::FindOrders(const String& Sql) {
  const String ordered = " Order by OrderID ";
  String sql = Sql;
  if (!OrderCounterFilter.empty() && AnsiEndsStr(ordered, sql))
    sql.insert(sql.size() - ordered.size(), OrderCounterFilter);
  Reopen(asOrderInfo, sql);
  return !asOrderInfo->IsEmpty();
}

bool TDinDB::FindOrdersByEndTimeAndState(const String& State, TDateTime From, TDateTime To) {
  return FindOrders(OrderListSelect() + " where  EndDatetime>=" + SqlQuoted(Moment(From)) +
                    " and EndDatetime<=" + SqlQuoted(Moment(To)) + " and OrderState=" + SqlQuoted(State) +
                    " Order by OrderID ");
}

bool TDinDB::FindOrdersByEndTime(TDateTime From, TDateTime To) {
  return FindOrders(OrderListSelect() + " where   EndDatetime>=" + SqlQuoted(Moment(From)) +
                    " and EndDatetime<=" + SqlQuoted(Moment(To)) + " Order by OrderID ");
}

bool TDinDB::FindOrderByIDAndState(const String& OrderID, const String& State) {
  return FindOrders(OrderListSelect() + " where OrderID =" + SqlQuoted(OrderID) +
                    " and OrderState=" + SqlQuoted(State) + " Order by OrderID ");
}

bool TDinDB::FindOrderByID(const String& OrderID) {
  return FindOrders(OrderListSelect() + " where  OrderID =" + SqlQuoted(OrderID) + " Order by OrderID ");
}

bool TDinDB::FindOrdersByTable(const String& TableName) {
  return FindOrders(OrderListSelect() + " where  TableName6 =" + SqlQuoted(TableName) + " Order by OrderID ");
}

bool TDinDB::FindMemberOrdersByEndTime(TDateTime From, TDateTime To) {
  return FindOrders(OrderListSelect() + " where  IsMemberOrder = true  and EndDatetime>=" +
                    SqlQuoted(Moment(From)) + " and EndDatetime<=" + SqlQuoted(Moment(To)) + " Order by OrderID ");
}

bool TDinDB::FindMemberOrderByID(const String& OrderID) {
  // Booleans are stored as 1 and 0, so "= 1" picks the member orders.
  return FindOrders(OrderListSelect() + " where IsMemberOrder = 1 and OrderID =" + SqlQuoted(OrderID) +
                    " Order by OrderID ");
}

bool TDinDB::OpenOrderLines(const String& OrderID) {
  Reopen(asOrderListFind, OrderListSQL + " where OrderID = " + SqlQuoted(OrderID) + " Order by SortID ");
  return true;
}

// ---------------------------------------------------------------------------
// Members.

String TDinDB::MemberInUseWhere() {
  return " UserState = " + SqlQuoted("使用") + " and ValidDate >= " + SqlQuoted(FormatDateTime("yyyy-mm-dd", Date()));
}

bool TDinDB::OpenMembersNamed(const String& Text, bool InUse, std::initializer_list<const char*> PartColumns) {
  // Blanks alone are no search: they would match every member.
  const String text = Trim(Text);
  if (text.empty()) return false;
  const String head = "select * from MemberInfo where " + (InUse ? MemberInUseWhere() + " and " : String());
  // A member's code typed whole or read from its card is that member, never
  // another whose code, name or phone merely contains it: the discount,
  // points and stored money would go to the wrong member.
  Reopen(asMemberInfo, head + " MemberCode = " + SqlQuoted(text));
  if (!asMemberInfo->IsEmpty()) return true;
  if (InUse) {
    std::unique_ptr<TADOQuery> q(TempQuery("select MemberCode from MemberInfo where  MemberCode = " + SqlQuoted(text)));
    q->Open();
    if (!q->IsEmpty()) return false;
  }
  for (const char* column : PartColumns) {
    Reopen(asMemberInfo, head + " " + column + " like " + SqlLikePattern(text));
    if (!asMemberInfo->IsEmpty()) return true;
  }
  return false;
}

bool TDinDB::FindMembers(const String& Text) {
  return OpenMembersNamed(Text, true, {"MemberCode", "MemberName", "MobilePhone"});
}

bool TDinDB::FindMember(const String& Text, bool ByPart, TSeveralMembers* Several) {
  if (Several) *Several = TSeveralMembers();
  const String text = Trim(Text);
  bool found = OpenMembersNamed(text, false, {});
  if (!found && ByPart && !text.empty()) {
    // A whole name is its member's before it is part of another's (张伟
    // inside 张伟明): otherwise a name inside a longer one names no one.
    Reopen(asMemberInfo, "select * from MemberInfo where  MemberName = " + SqlQuoted(text));
    found = !asMemberInfo->IsEmpty() || OpenMembersNamed(text, false, {"MemberCode", "MemberName"});
  }
  if (!found) return false;
  if (asMemberInfo->RecordCount() == 1) return true;
  // Several members (of one name, or holding the text in their codes or
  // names): taking the first would give the discount and the points to a
  // member the cashier may not mean. They are listed for the cashier to
  // choose the code from.
  if (Several) {
    std::vector<TMemberBaseInfo> all;
    for (asMemberInfo->First(); !asMemberInfo->Eof(); asMemberInfo->Next()) {
      TMemberBaseInfo m;
      m.MemberCode = asMemberInfo->FieldByName("MemberCode")->AsString();
      m.MemberName = asMemberInfo->FieldByName("MemberName")->AsString();
      m.MemTypeID = asMemberInfo->FieldByName("MemTypeID")->AsString();
      m.MemTypeName = asMemberInfo->FieldByName("MemTypeName")->AsString();
      all.push_back(m);
    }
    std::sort(all.begin(), all.end(),
              [](const TMemberBaseInfo& a, const TMemberBaseInfo& b) { return a.MemberCode < b.MemberCode; });
    Several->Count = static_cast<int>(all.size());
    if (Several->Count > SeveralMembersListed) all.resize(SeveralMembersListed);
    Several->First = std::move(all);
  }
  asMemberInfo->Close();
  return false;
}

String TDinDB::SeveralMembersText(const String& Text, const TSeveralMembers& Several) {
  String text = "有多个会员与[" + Text + "]相符，请输入完整的会员编号！";
  for (const TMemberBaseInfo& m : Several.First)
    text += "\n" + m.MemberCode + "  " + m.MemberName + "[" + m.MemTypeName + "]";
  const int more = Several.Count - static_cast<int>(Several.First.size());
  if (more > 0) text += "\n……另有" + IntToStr(more) + "个会员";
  return text;
}

bool TDinDB::FindCardMember(const String& Serial, String& MemberCode) {
  MemberCode.clear();
  // A card is its member's, found by the code alone: a serial registered to
  // nobody is no member's, whoever's code, name or phone contains it.
  if (!OpenMembersNamed(Serial, true, {})) return false;
  MemberCode = asMemberInfo->FieldByName("MemberCode")->AsString();
  return true;
}

Currency TDinDB::GetStoreMoney(const String& MemberCode) {
  if (MemberCode.empty()) return Currency();
  Reopen(asMemberInfo, "select * from MemberInfo where  MemberCode = " + SqlQuoted(Trim(MemberCode)));
  const Currency money = asMemberInfo->IsEmpty() ? Currency() : asMemberInfo->FieldByName("StoreMoney")->AsCurrency();
  asMemberInfo->Close();
  return money;
}

void TDinDB::GetMemberBaseInfo(const String& MemberCode, TMemberBaseInfo& Info) {
  Info = TMemberBaseInfo();
  if (MemberCode.empty()) return;
  std::unique_ptr<TADOQuery> q(
      TempQuery("select * from MemberInfo where  MemberCode = " + SqlQuoted(Trim(MemberCode))));
  q->Open();
  if (q->IsEmpty()) return;
  Info.MemberCode = q->FieldByName("MemberCode")->AsString();
  Info.MemberName = q->FieldByName("MemberName")->AsString();
  Info.MemTypeID = q->FieldByName("MemTypeID")->AsString();
  Info.MemTypeName = q->FieldByName("MemTypeName")->AsString();
}

bool TDinDB::SetStoreMoney(const String& MemberCode, const Currency& Amount) {
  if (MemberCode.empty()) return false;
  Reopen(asMemberInfo, "select * from MemberInfo where  MemberCode = " + SqlQuoted(Trim(MemberCode)));
  bool updated = false;
  if (!asMemberInfo->IsEmpty()) {
    asMemberInfo->Edit();
    asMemberInfo->FieldByName("StoreMoney")->SetAsCurrency(Amount);
    asMemberInfo->Post();
    updated = true;
  }
  asMemberInfo->Close();
  return updated;
}
