// The database module: the one connection, the datasets the windows bind
// to, the in-memory settings row and printer rows, and the order and member
// operations on the database.
#pragma once

#include <functional>
#include <memory>
#include <initializer_list>
#include <utility>
#include <vector>

#include "USharedRecords.h"
#include "UShopServer.h"
#include "classes/DataModule.h"
#include "db/ADODB.h"
#include "rtl/DateUtils.h"

class TPrinterSetupDialog;

// Writes a settlement into an order head (edit, the checkout's fields in
// their order, post); the member-card income only where asked.
void WriteCheckoutHead(TDataSet* Head, const TOrderCheckOutXHV& Checkout, bool WithMemberCardIncome);

// Writes the remark an order window shows into the order's head, the row
// current in Head (edit, post), where it is not the one stored: a remark
// typed after the head was made is kept by whatever stores the order next.
void WriteOrderRemark(TDataSet* Head, const String& Remark);

class TDinDB : public TDataModule {
  QUILLA_CLASS(TDinDB, TDataModule)
 public:
  // Reads the module's form file, then opens the connection on
  // <program folder>DataBase/ZTHVKCDB.dat and loads the settings; a database
  // that cannot be opened raises out of the constructor.
  explicit TDinDB(TComponent* AOwner);
  ~TDinDB() override;

  TADOConnection* ADOMainC = nullptr;
  TADOQuery* asOrderInfo = nullptr;
  TADOQuery* asOrderListFind = nullptr;
  TADOQuery* asOthOrderInfo = nullptr;
  TADOQuery* asOthOrderListFind = nullptr;
  TADOQuery* asOthOrderTable = nullptr;
  TADOQuery* asOthOrderListSet = nullptr;
  TADOQuery* asOthOrderInfoGD = nullptr;
  TADOQuery* asMenuType = nullptr;
  TADOQuery* asMenu = nullptr;
  TADOQuery* asMenuList = nullptr;
  TADOQuery* asMenuListAll = nullptr;
  TADOQuery* asTypeMenuList = nullptr;
  TADOQuery* asSetMenu = nullptr;
  TADOQuery* asSetMenuList = nullptr;
  TADOQuery* asSetMenuListAll = nullptr;
  TADOQuery* asAdditional = nullptr;
  TADOQuery* asAdditionalSysSet = nullptr;
  TADOQuery* asDiscountSysSet = nullptr;
  TADOQuery* asExitOrderSysSet = nullptr;
  TADOQuery* asMenuSysSet = nullptr;
  TADOQuery* asEmployee = nullptr;
  TADOQuery* asEmployeeSysSet = nullptr;
  TADOQuery* asOPEMPSysSet = nullptr;
  TADOQuery* asPriceStandardSysSet = nullptr;
  TADOQuery* asTableInfo = nullptr;
  TADOQuery* asMemberInfo = nullptr;
  TADOQuery* asMemInfoType = nullptr;
  TADOQuery* asMemberRec = nullptr;
  TADOQuery* asShiftInfo = nullptr;
  TADOQuery* asShiftInfoFind = nullptr;
  TADOQuery* asSysConfigure = nullptr;
  TADOQuery* asFTCPPrinter = nullptr;
  TADOQuery* asBTCPPrinter = nullptr;
  TDataSource* dsOrderInfo = nullptr;
  TDataSource* dsOrderListFind = nullptr;
  TDataSource* dsOthOrderInfo = nullptr;
  TDataSource* dsOthOrderListFind = nullptr;
  TDataSource* dsOthOrderTable = nullptr;
  TDataSource* dsOthOrderListSet = nullptr;
  TDataSource* dsOthOrderInfoGD = nullptr;
  TDataSource* dsMenuType = nullptr;
  TDataSource* dsMenu = nullptr;
  TDataSource* dsMenuList = nullptr;
  TDataSource* dsMenuListAll = nullptr;
  TDataSource* dsTypeMenuList = nullptr;
  TDataSource* dsSetMenu = nullptr;
  TDataSource* dsSetMenuList = nullptr;
  TDataSource* dsSetMenuListAll = nullptr;
  TDataSource* dsAdditional = nullptr;
  TDataSource* dsAdditionalSysSet = nullptr;
  TDataSource* dsDiscountSysSet = nullptr;
  TDataSource* dsExitOrderSysSet = nullptr;
  TDataSource* dsMenuSysSet = nullptr;
  TDataSource* dsEmployee = nullptr;
  TDataSource* dsEmployeeSysSet = nullptr;
  TDataSource* dsOPEMPSysSet = nullptr;
  TDataSource* dsPriceStandardSysSet = nullptr;
  TDataSource* dsTableInfo = nullptr;
  TDataSource* dsMemberInfo = nullptr;
  TDataSource* dsMemInfoType = nullptr;
  TDataSource* dsMemberRec = nullptr;
  TDataSource* dsShiftInfo = nullptr;
  TDataSource* dsShiftInfoFind = nullptr;
  TDataSource* dsSysConfigure = nullptr;
  TDataSource* dsFTCPPrinter = nullptr;
  TDataSource* dsBTCPPrinter = nullptr;
  // The printer set-up dialog that the main window opens.
  TPrinterSetupDialog* PosPrinterSetup = nullptr;

  // The database file's base name and the select of order lines that the
  // line operations extend with their where and order clauses.
  String DBFileName;
  String OrderListSQL;

  TSysConfigure_CY SysConfigure;
  TPrinterInfo FrontPrinterInfo;
  TPrinterInfo CookroomPrinterInfo;

  void DataModuleCreate(TObject* Sender);
  // Every opening of the connection (at start, after a restore or an
  // initialisation) gives the database the indexes of the schema it lacks,
  // and the columns the schema gained since the database was made.
  void ADOMainCAfterConnect(TObject* Sender);
  // Every session with a server (the opening, a reconnection) takes this
  // counter's number (ClaimCounterNumber).
  void ADOMainCAfterSessionStart(TObject* Sender);

  // The connection string the module opens its database with.
  static String ConnectionStringFor(const String& DatabaseFile);

  // --- settings and printers -----------------------------------------------
  void LoadSysConfigure();
  void SetSysConfigure(const TSysConfigure_CY& Value) { SysConfigure = Value; }
  void LoadPrinterInfo();
  void SetFrontPrinterInfo(const TPrinterInfo& Value) { FrontPrinterInfo = Value; }
  void SetCookroomPrinterInfo(const TPrinterInfo& Value) { CookroomPrinterInfo = Value; }
  // On a server, where the office and the other counters change the
  // settings and rights meanwhile: reads the shop's change numbers (one
  // small read) and loads the settings and printers again when they moved
  // since this counter last read them, and the held orders' list when
  // another counter held, took or settled one. Answers whether the operators'
  // rights changed, for the window that keeps them to read them again.
  // Nothing on the file, or in the middle of a unit of work.
  bool FollowShopChanges();
  // The dish MenuID as the shop holds it at this moment, for the price, name
  // and unit a line takes when it is added: on a server, where the office
  // changes dishes while a window shows its list, its row of VMenuFindList
  // read now (none, Eof, when it was deleted or is sold out); null on the
  // file, where the lists a window keeps are read again after any change.
  std::unique_ptr<TADOQuery> DishNow(const String& MenuID);
  // Why a dish the list showed is not added: it is gone or sold out now.
  static constexpr const char* DishGoneText = "该项目已被删除或已停售，请重新选择！";

  // --- the order store --------------------------------------------------------
  // The id of an order opened at `Moment` at this counter: "KC" +
  // "yyMMddHHmmss" + the counter's number (CounterNumber), 16 characters.
  // Counters taking orders in the same second take different ids, and the
  // ids still sort by time.
  static String OrderIDAt(TDateTime Moment);
  bool DeleteOrder(const String& OrderID);
  // Deletes the current line of asOthOrderListFind, with its set-menu parts.
  bool DeleteOrderLine();
  bool DeleteSetMenuParts(const String& TableName, const String& OrderID, int SortID, const String& SubTableName);
  bool SetLineMemo(const String& Memo, bool AllLines);
  bool OpenTableOrderLines(const String& TableName, const String& OrderID);
  bool AddOrderLine(const String& TableName, const String& OrderID, const TOrderMenuXHV& Menu,
                    const String& SubTableName);
  bool ExpandSetMenu(const String& TableName, const String& OrderID, const String& SetMenuName,
                     const String& SetMenuID, int SortID, const String& SubTableName, int SequenceID);
  // Runs `Writes` on the current order (a new order's head and its first
  // line) as one unit of work: when they fail, nothing of them stays on file,
  // the current-order datasets drop what they were writing, the order's
  // lines are read again and the failure goes on.
  void StoreOrderWrites(const String& TableName, const String& OrderID, const std::function<void()>& Writes);
  // Stores a new order's head with the id of `Moment` (OrderIDAt). A head
  // stored with that id already is left as it is: `Moment` moves on a
  // second at a time to the first free id.
  bool NewOrderInfo(const String& TableName, int SequenceID, const Currency& LowPrice, const Currency& SumTotal,
                    int Tables, const String& OrderState, const String& Remark, int Guests, int MasterAddress,
                    int SlaveAddress, const String& EMPID, TDateTime& Moment);
  bool NewOrderTable(const String& TableName, int SequenceID, const String& SubTableName, const String& OrderID);
  // The operator's name, or the id itself when there is no such operator.
  String GetEmpName(const String& EMPID, String& EMPName);
  void SumOrder(const String& TableName, const String& OrderID, TSumOrderXHV& Sum);
  bool OpenOrderInfo(const String& TableName, const String& OrderID);
  bool IsOrderInfoOpen() const;
  bool HasOrderLines() const;
  // Settles the open head of asOthOrderInfo and credits the member's points.
  bool WriteCheckout(const TOrderCheckOutXHV& Checkout);
  // Books the points and the amount to the member, when the member may be
  // used (MemberUsable); false, and nothing booked, otherwise.
  bool AddMemberPoints(const TMemberSum& MemberSum);
  // Whether the member of MemberCode may be used for an order now: one row,
  // in use and still valid today. A stopped, expired or deleted member gets
  // neither a discount nor points nor consumption at any settlement.
  bool MemberUsable(const String& MemberCode);
  void RefreshHeldOrders();
  void SetOrderSetsActive(bool Active);
  void SetMenuSetsActive(bool Active);
  void SetMenuListsActive(bool Active);

  // --- order searches (on asOrderInfo; true when a row was found) -----------
  bool FindOrdersByEndTimeAndState(const String& State, TDateTime From, TDateTime To);
  bool FindOrdersByEndTime(TDateTime From, TDateTime To);
  bool FindOrderByIDAndState(const String& OrderID, const String& State);
  bool FindOrderByID(const String& OrderID);
  bool FindOrdersByTable(const String& TableName);
  bool FindMemberOrdersByEndTime(TDateTime From, TDateTime To);
  bool FindMemberOrderByID(const String& OrderID);
  bool OpenOrderLines(const String& OrderID);

  // --- members ---------------------------------------------------------------
  // Members in use and still valid: the member whose code is the text, else
  // those whose code, else name, else mobile number contains it; asMemberInfo
  // is left open on the result. A text that is a member's code names that
  // member alone, also when it is stopped or expired (then none is found).
  bool FindMembers(const String& Text);
  // The members one text names when it names more than one: the first
  // few of them by code, and how many there are.
  struct TSeveralMembers {
    std::vector<TMemberBaseInfo> First;
    int Count = 0;
  };
  // How many of several members the message lists.
  static constexpr int SeveralMembersListed = 5;
  // The one member a text typed at the counter names, whatever its state:
  // the member whose code is the text; with ByPart, when no member has that
  // code, the member whose whole name is the text, else the member whose
  // code, else name, contains it. asMemberInfo is left open on it. A text
  // that names more than one member (two of one name as well) names none:
  // false, asMemberInfo closed, and Several (when given) holds them, so that
  // the cashier can type the member number.
  bool FindMember(const String& Text, bool ByPart, TSeveralMembers* Several = nullptr);
  // The message telling the cashier that a text names several members,
  // listing them (code, name and level) and how many more there are.
  static String SeveralMembersText(const String& Text, const TSeveralMembers& Several);
  // The member a card names: the member in use and still valid whose code
  // is the serial, and no other. Its code goes into MemberCode; false, and
  // MemberCode empty, when there is none.
  bool FindCardMember(const String& Serial, String& MemberCode);
  // The condition on MemberInfo of a member in use and still valid today.
  static String MemberInUseWhere();
  Currency GetStoreMoney(const String& MemberCode);
  void GetMemberBaseInfo(const String& MemberCode, TMemberBaseInfo& Info);
  bool SetStoreMoney(const String& MemberCode, const Currency& Amount);

  // The condition of the counter chosen in an order search (" and ...",
  // ChosenCounterSql), added to each search's own; empty: every counter.
  String OrderCounterFilter;

 private:
  // A query on the connection, owned by the caller for one operation.
  TADOQuery* TempQuery(const String& Sql);
  void Reopen(TADOQuery* DataSet, const String& Sql);
  // Opens asMemberInfo on the member whose code is the text, else on the
  // members whose column of PartColumns (tried in turn) contains it.
  bool OpenMembersNamed(const String& Text, bool InUse, std::initializer_list<const char*> PartColumns);
  // The same with values bound to the text's named parameters: one text
  // for every value, its statement prepared once.
  using TBoundValues = std::initializer_list<std::pair<const char*, Variant>>;
  TADOQuery* TempQuery(const String& Sql, TBoundValues Values);
  void Reopen(TADOQuery* DataSet, const String& Sql, TBoundValues Values);
  bool FindOrders(const String& Sql);
  // The change numbers the settings and rights this counter holds were read at.
  TShopChanges FSeenChanges;
};

// The module, created at start-up after the system module.
extern TDinDB* DinDB;

// An order's total and item count on a given connection: the sum of its
// lines (quantity above 0), less the order's minimum charge unless that is
// larger.
void SumOrderOn(TADOConnection* Connection, const String& TableName, const String& OrderID, TSumOrderXHV& Sum);
// The sums of an order's line amounts (OrderLineAmount) and of their
// quantities (OrderQuantity), over the lines with a quantity above 0 or
// over all of them.
void SumOrderLinesOn(TADOConnection* Connection, const String& TableName, const String& OrderID, bool PositiveOnly,
                     Currency& Amounts, Currency& Quantities);
// The total and count shown for an order from the sum of its lines' amounts,
// the sum of their quantities and the order's minimum charge.
void MakeOrderSum(const Currency& LinesTotal, const Currency& Count, const Currency& LowPrice, TSumOrderXHV& Sum);

// Quantities of order lines have two decimals. The quantity a stored or
// typed number stands for (the nearest hundredth), exactly.
Currency OrderQuantity(double Value);
// The number a quantity is stored as: the one nearest to its two-decimal
// value, so that it reads back as the decimal typed.
double StoredQuantity(double Value);
// One line's amount, ((MenuNum + ExitNum) x Price) x Discount, from the exact
// values the stored numbers stand for (quantities of two decimals, a
// discount factor of four), rounded to the fen, half away from zero. Every
// line, total, receipt and report of an order is made of these amounts.
Currency OrderLineAmount(double MenuNum, double ExitNum, const Currency& Price, double Discount);
// The same in the order statements' SQL, on a line's columns.
extern const char* const LineAmountSql;

// An order's totals kept by a window from one reading of SumOrderOn (or from
// an order known to have no lines) to the next, so that a line it adds
// updates them without reading them again: the lines' amounts and
// quantities are exact, so the kept sums are what a reading gives.
class TKeptOrderSum {
 public:
  // An order without lines, with its minimum charge.
  void Start(const Currency& LowPrice);
  void Forget() { FKnown = false; }
  bool Known() const { return FKnown; }
  void SetLowPrice(const Currency& LowPrice) { FLowPrice = LowPrice; }
  // Adds one stored line; false when nothing is kept.
  bool Add(double MenuNum, double ExitNum, const Currency& Price, double Discount);
  void Get(TSumOrderXHV& Sum) const { MakeOrderSum(FLines, FCount, FLowPrice, Sum); }

 private:
  bool FKnown = false;
  Currency FLowPrice;
  Currency FLines;
  Currency FCount;
};
// This counter's number, FrontID of the options file as two digits ("01"
// when the file has none): part of the ids and slip numbers it makes.
String CounterNumber();
// The counter's number a FrontID of the options stands for: two digits,
// "1" is "01"; blank or anything else is "01".
String CounterNumberOf(const String& FrontID);

// Why a checkout was not stored: the order was settled, held or voided at
// another counter since it was read.
extern const char* const OrderChangedElsewhereText;

// The id of a new order opened at `Moment` (see TDinDB::OrderIDAt). Ids are
// stamped to the second, so a second order opened within the second of a
// stored one would take its id: while the id is stored
// already, or is `Current` (the order on screen), the moment moves on by a
// second. `Moment` is left at the moment of the answered id.
String FreeOrderIDOn(TADOConnection* Connection, TDateTime& Moment, const String& Current = String());
// Deletes the head of order OrderID on table TableName when no line is
// stored for it: an order's own head left without lines when they were all
// taken back, written anew with its next first dish.
void DropEmptyHead(TADOConnection* Connection, const String& OrderID, const String& TableName);

// The start of the order lists' statement: every column of OrderInfo, then
// NetPayment, what was paid less the change handed back (the takings, as
// the sales chart and the handover count them), TakenPaidUpM, the amount
// due of a paid order (none of an order given free, returned, put on account
// or not settled yet), and SettleTime and SettleEMPName, the checkout's
// time and operator of the orders the checkout closed (none for an open,
// held or booked order). The reports and the order searches list their
// orders through it.
String OrderListSelect();
