// The cashier window: the program's main window, on the main-window base.
// It logs the operator in at its first showing, adds the cashier's own
// short-cut keys (Del, F5, F4, F9) to the base's, and keeps exactly one
// current counter order on screen: dish search and entry, the lines with
// their totals, hold, recall, void, line changes, the hand-over to checkout
// and the kitchen slip.
#pragma once

#include <memory>
#include <optional>

#include "UDinDB.h"
#include "UInitMainBaseForm.h"
#include "db/ADODB.h"
#include "skin/SUICheckBox.h"
#include "skin/SUIEdit.h"
#include "skin/SUIGroupBox.h"
#include "Wwdbgrid.h"

class TKCGLMDMainForm : public TInitMainBaseForm {
  QUILLA_CLASS(TKCGLMDMainForm, TInitMainBaseForm)
 public:
  explicit TKCGLMDMainForm(TComponent* AOwner) : TInitMainBaseForm(AOwner, FormLayer) { InitForm(); }
  ~TKCGLMDMainForm() override;

  TMenuItem* miOutSell = nullptr;
  TMenuItem* miTempOrderAppend = nullptr;
  TsuiButton* btTempOrderAppend = nullptr;
  TsuiButton* btGZCheckout = nullptr;
  TsuiButton* btMemberInfo = nullptr;

  // The order's head row.
  TPanel* plOrderTop = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* lbOrderID = nullptr;
  TLabel* Label2 = nullptr;
  TsuiEdit* etOrderMeno = nullptr;
  TsuiCheckBox* cbAutoMeno = nullptr;
  TsuiEdit* etAutoEdit1 = nullptr;
  TsuiSpinEdit* spAutoNum = nullptr;
  TsuiEdit* etAutoEdit2 = nullptr;
  TsuiButton* btCheckout = nullptr;
  TsuiButton* btDeleteOrExit = nullptr;
  TsuiButton* btEditMenu = nullptr;
  TsuiButton* btPrinter = nullptr;
  TsuiButton* btBlankOut = nullptr;
  TsuiButton* btStartOrder = nullptr;
  TsuiButton* btPresent = nullptr;
  TsuiButton* btMemoInfo = nullptr;
  // The lines and the totals.
  TsuiGroupBox* gbOrderList = nullptr;
  TwwDBGrid* dbgOrderList = nullptr;
  TPopupMenu* pmOrderList = nullptr;
  TPanel* plTotals = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* lbSumTotal = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* lbMenuNum = nullptr;
  // The dish search and entry.
  TPanel* plDish = nullptr;
  TLabel* Label5 = nullptr;
  TsuiEdit* etMenuID = nullptr;
  TLabel* Label6 = nullptr;
  TsuiNumberEdit* etOrderNum = nullptr;
  TLabel* Label7 = nullptr;
  TLabel* MenuSumTotal = nullptr;
  TLabel* lbMenuName30 = nullptr;
  TsuiButton* btAddMenu = nullptr;
  TsuiGroupBox* gbProjectList = nullptr;
  TwwDBGrid* dbgProjectList = nullptr;
  // The held orders on the side panel.
  TwwDBGrid* dbgTempOrderAppend = nullptr;

  // The window's own datasets on the one connection.
  TADOQuery* asOLFKC = nullptr;
  TADOQuery* asOIKC = nullptr;
  TADOQuery* asOTKC = nullptr;
  TADOQuery* asOLSKC = nullptr;
  TADOQuery* asTMVKC = nullptr;
  TDataSource* dsOLFKC = nullptr;
  TDataSource* dsTMVKC = nullptr;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  // Names the open order on screen with its dishes, which closing deletes.
  String CloseQuestion() override;
  void atQuickInputBaseExecute(TObject* Sender);

  void SetShortCuts() override;
  void ClearShortCuts() override;
  void BlockShortCuts() override;

  // The counter of the automatic held-order remarks.
  const String& AutoMemoCounter() const { return FAutoMemoCounter; }
  const String& OrderID() const { return FOrderID; }
  const TOrderMenuXHV& PendingDish() const { return FMenu; }

  // --- the order lifecycle --------------------------------------------------
  void NewOrder();
  void RefreshOrder();
  bool CreateOrderHead();
  // 0 held, 1 failed, 2 declined.
  int HoldOrder();
  // Holds the orders of this window's table that a program which did not
  // close left open with their lines (start-up, after the login).
  void HoldOrdersLeftOpen();
  void StartOrder() override;
  void LoadHeldOrder(const String& HeldOrderID);
  void RecallHeldOrder() override;
  void DeleteLine();
  void SetGift();
  bool SetLineMemo(const String& Memo, bool AllLines);
  // The amount a hold stores as paid: the total rounded or cut to whole
  // yuan as the settings ask.
  static Currency HeldPaidUpM(const Currency& Total, bool AutodRound, bool AutoTruncInt);

  // --- dish entry, totals, checkout, slip -------------------------------------
  void AddDish() override;
  bool PickDish(bool Take);
  bool AskMarketPrice();
  bool AskPortions();
  void ShowCheckout() override;
  // 系统设置, after which the dish list shows the dishes as they are now.
  void ShowSettings() override;
  void ShowTakeAwayList() override;
  void ShowCounterSale() override;
  // Reads the order's totals and shows them.
  void RefreshTotals();
  // Whether the totals shown are kept so that an added line updates them
  // without reading them: nothing the order's sum reads was written since
  // they were made but by this window's adds.
  bool TotalsKept();
  // The dish search's statement, and the pattern its parameter takes for a
  // typed text.
  static String DishSearchSql();
  static String DishSearchPattern(const String& Text);

  // --- handlers -------------------------------------------------------------------
  void atDeleteOrExitBaseExecute(TObject*) { DeleteLine(); }
  void atPresentBaseExecute(TObject*) { SetGift(); }
  void atEditMenuBaseExecute(TObject* Sender);
  void atMemoInfoBaseExecute(TObject* Sender);
  void atBlankOutBaseExecute(TObject* Sender);
  void atTempOrderAppendBaseExecute(TObject* Sender);
  void atAddMenuBaseExecute(TObject*) { AddDish(); }
  void atPrinterBaseExecute(TObject* Sender);
  void dbgTempOrderAppendDblClick(TObject* Sender);
  void etQuickInputBaseChange(TObject* Sender);
  void etQuickInputBaseKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void plDoQuickInputBaseClick(TObject* Sender);
  void dbgOrderListKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void etMenuIDChange(TObject* Sender);
  void etMenuIDKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void etOrderNumChange(TObject* Sender);
  void etOrderNumKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void dbgProjectListKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void dbgProjectListDblClick(TObject* Sender);
  void dbgProjectListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void asTMVKCAfterScroll(TDataSet* DataSet);

 protected:
  TKCGLMDMainForm(TComponent* AOwner, TFormLayer) : TInitMainBaseForm(AOwner, FormLayer) {}

  // The window's copies of the order writers, on its own datasets.
  bool InsertOrderInfo(const String& TableName, int SequenceID, const Currency& LowPrice, const Currency& SumTotal,
                       int Tables, const String& OrderState, const String& Remark, int Guests, int MasterAddress,
                       int SlaveAddress, const String& EMPID, TDateTime Moment);
  bool InsertOrderTable(const String& TableName, int SequenceID, const String& SubTableName);
  bool AppendOrderLine(const String& TableName, const String& OrderID, bool Ordered, const TOrderMenuXHV& Menu,
                       const String& SubTableName, int SequenceID);
  bool ExpandSetMenu(const String& TableName, const String& OrderID, const String& SetMenuName,
                     const String& SetMenuID, int SortID, const String& SubTableName, int SequenceID);
  bool WriteOrderState(const TOrderCheckOutXHV& Checkout);
  // Writes the order, whose head is the one read, as held by the operator,
  // with the remark shown for it when it is the order on screen.
  bool WriteHeld(const String& OrderID, const String& EMPID, const String& EMPName,
                 const std::optional<String>& Remark);
  void OpenOrderLines(const String& TableName, const String& OrderID);
  // Writes the pending dish as a new line, and first the order's head when
  // WithHead, in one transaction.
  void StoreDish(bool WithHead);
  // Whether the lines open now can be read again in place with an order
  // bound to their statement (the same statement, the same fields).
  bool LinesReadInPlace() const;
  bool LinesCurrent(const String& TableName, const String& OrderID);
  bool OpenOrderHead(const String& TableName, const String& OrderID);
  void ReopenDishSearch();
  // The dish entry as every order that becomes the current one starts: an
  // empty code (no dish named, "--" and ￥0.00), quantity 1, the gift
  // action under its own caption.
  void ClearDishEntry();
  // Whether a dish is chosen for the next add: one the typed code found, or
  // one the cashier moved to or clicked in the dish grid since the search
  // last placed its row (an add empties the code and searches again).
  bool DishChosen() const;
  // 小计金额: the chosen dish's price times the quantity, 0 when none is
  // chosen.
  void ShowDishAmount();
  void NoDishMessage();
  void OpenHeldList(const String& Filter);
  // Whether the operator's rights leave Guard on, as its button shows them;
  // otherwise false after "没有<Right>的权限！". Each guarded step asks here
  // where it writes, so that every key, click and button reaching it (the
  // held list, the quick-input box, Enter in the dish code, the numeric
  // pad in the lines) is refused as the greyed button is.
  bool Allowed(TAction* Guard, const char* Right);
  bool HasLines() const;
  void NoLinesMessage(const String& Caption);
  void ResetOrderState();
  void ShowTotals(const TSumOrderXHV& Sum);
  // The readings of the lines and the head the totals are kept at.
  void KeepTotalsStamps();

  String FAutoMemoCounter = "1";
  String FOrderListSQL;
  // The query's text when the lines were last opened, and the order they
  // were last read for.
  String FLinesText;
  String FLinesTable;
  String FLinesOrder;
  // The heads of an order id on any table (the head's writer).
  TADOQuery* FHeadByID = nullptr;
  // The reading stamp of the lines when they were last read (or a line was
  // added to them as stored); -1 when unknown.
  std::int64_t FLinesStamp = -1;
  String FOrderID;
  TDateTime FOrderMoment = 0;
  String FTableName = "快餐收银";
  String FSubTableName = "快餐收银";
  String FCheckSubTableName = "快餐收银";
  int FDefaultNum = 1;
  Currency FLowPrice;
  Currency FTotal;
  TOrderMenuXHV FMenu;
  // The order's totals as its lines and head were stored when the lines and
  // the head were last known unchanged by anyone but this window's adds.
  TKeptOrderSum FKeptSum;
  String FKeptTable;
  String FKeptOrder;
  std::int64_t FKeptLinesStamp = -1;
  std::int64_t FKeptHeadStamp = -1;
  bool FSearching = false;
  // The cashier moved to or clicked a row of the dish grid since the search
  // last placed its row.
  bool FGridChosen = false;
  // The gift action's caption as the window was made.
  String FGiftCaption;
};
