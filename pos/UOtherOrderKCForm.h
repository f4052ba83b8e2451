// Take-away order entry: the customer, the delivery employee, time and
// address, an optional member (by code, part of a name, or the member's
// card), and the dishes of one take-away order. A new order is stored with
// the state "外卖" when its first dish is added; completing it updates the
// head and can print the kitchen slip; closing a new order before
// completing it deletes it.
#pragma once

#include <utility>
#include <vector>

#include "UDLLBaseForm.h"
#include "USharedRecords.h"
#include "ZTPrinterIF.h"
#include "Wwdbgrid.h"
#include "skin/SUIButton.h"
#include "skin/SUICheckBox.h"
#include "skin/SUIEdit.h"
#include "vcl/ComCtrlsDate.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

// A drop-down list of employees: the names as items, their ids and
// passwords kept at the same index.
class TEmpComBoxList : public TComboBox {
  QUILLA_CLASS(TEmpComBoxList, TComboBox)
 public:
  explicit TEmpComBoxList(TComponent* AOwner);
  ~TEmpComBoxList() override;

  void SetConnection(TADOConnection* Value) { FConnection = Value; }
  // Fills the list with the employees whose IsOP is the value; the first
  // one is chosen.
  void LoadEmployees(int IsOP);
  const String& EMPID() const { return FEMPID; }
  const String& EMPPassword() const { return FPassword; }
  int EntryCount() const { return FCount; }

 private:
  void SelfChange(TObject* Sender);
  TADOConnection* FConnection = nullptr;
  int FCount = 0;
  String FEMPID;
  String FPassword;
  TStringList* FIDs = nullptr;
  TStringList* FPasswords = nullptr;
};

class TOtherOrderKCForm : public TDLLBaseForm {
  QUILLA_CLASS(TOtherOrderKCForm, TDLLBaseForm)
 public:
  explicit TOtherOrderKCForm(TComponent* AOwner) : TDLLBaseForm(AOwner, FormLayer) { InitForm(); }

  TGroupBox* gbOrder = nullptr;
  TGroupBox* gbCustomer = nullptr;
  TGroupBox* gbList = nullptr;
  TsuiEdit* etOrderID = nullptr;
  TsuiEdit* etMenuID = nullptr;
  TsuiNumberEdit* etOrderNum = nullptr;
  TLabel* MenuSumTotal = nullptr;
  TLabel* lbMenuName30 = nullptr;
  TLabel* lbSumTotal = nullptr;
  TLabel* lbMenuNum = nullptr;
  TPanel* plProjectList = nullptr;
  TwwDBGrid* dbgProjectList = nullptr;
  TwwDBGrid* dbgOrderList = nullptr;
  TsuiEdit* etOrderMeno = nullptr;
  TsuiCheckBox* cbFinishPrinter = nullptr;
  TsuiButton* btReadCard = nullptr;
  TsuiEdit* etMemberName = nullptr;
  TsuiEdit* etCurPaySum = nullptr;
  TsuiEdit* etMemberDiscount = nullptr;
  TMemo* mmMemberRemark = nullptr;
  TsuiEdit* etMemberCode = nullptr;
  TsuiEdit* etCustomInfo = nullptr;
  TsuiEdit* etCustomMob = nullptr;
  TEmpComBoxList* cbEmpList = nullptr;
  TDateTimePicker* dtArriveTime_CancelTime = nullptr;
  TsuiEdit* etMemoInfo = nullptr;
  TsuiButton* btAddMenu = nullptr;
  TAction* atAddMenu = nullptr;
  TAction* atDeleteOrExit = nullptr;
  TAction* atMemoInfo = nullptr;
  TAction* atPrint = nullptr;
  TAction* atEditMenuNum = nullptr;
  TAction* atFindMemberInfo = nullptr;
  TAction* atOpenMoneyBox = nullptr;

  void SetOrderTableName(const String& Value) { FOrderTableName = Value; }
  void SetOrderID(const String& Value) { FOrderID = Value; }
  const String& OrderID() const { return FOrderID; }
  void SetEditOrder(bool Value) { FEditOrder = Value; }
  bool Done() const { return FDone; }

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void atOKExecute(TObject* Sender);
  // The add keys (增加商品, Enter on the code, a double click in the dish
  // list): the dish the window shows, at the quantity shown.
  void atAddMenuExecute(TObject* Sender);
  void atDeleteOrExitExecute(TObject* Sender);
  void atMemoInfoExecute(TObject* Sender);
  void atPrintExecute(TObject* Sender);
  void atEditMenuNumExecute(TObject* Sender);
  void atCloseExecute(TObject* Sender);
  void atFindMemberInfoExecute(TObject* Sender);
  // F7, as the help line says: the cash drawer, as the cashier window's key.
  void atOpenMoneyBoxExecute(TObject* Sender);
  void btReadCardClick(TObject* Sender);
  void etMemberNameChange(TObject* Sender);
  void etMemberCodeEnter(TObject* Sender);
  void etMemberCodeExit(TObject* Sender);
  void etMenuIDChange(TObject* Sender);
  void etMenuIDKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void etOrderNumChange(TObject* Sender);
  void etOrderNumKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void CustomerKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void etMemoInfoKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void dbgProjectListRowChanged(TObject* Sender);
  void dbgProjectListDblClick(TObject* Sender);
  void dbgProjectListKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void dbgOrderListKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void dbgOrderListDblClick(TObject* Sender);
  // A click on the order area collapses the dish list.
  void gbOrderClick(TObject* Sender);

  // A row as stored: its columns by name with their values.
  using TStoredRow = std::vector<std::pair<String, Variant>>;

  virtual void InitOrder();
  bool PickMenu(bool Take);
  bool InsertToGoOrderInfo();
  bool FinishToGoOrder();

 protected:
  TOtherOrderKCForm(TComponent* AOwner, TFormLayer) : TDLLBaseForm(AOwner, FormLayer) {}
  void ShowSum();
  // The dish list: hidden, or shown over the lines.
  void CollapseDishes();
  void OpenDishes();
  // The pending dish is complete and the dish datasets hold dishes.
  bool CanAdd() const;
  // A dish code is typed (blanks and "--" are none).
  // Whether the search has found a dish: by the code typed, or chosen in
  // the dish grid.
  bool DishFound() const;
  // The found dish's name and its amount at the quantity shown; no name
  // and 0.00 while none is found.
  void ShowFoundDish();
  // An empty code field for the next dish or order.
  void ClearDishEntry();
  void NoDishMessage();
  // Picks the dish the window shows and stores it (Enter on the code, a
  // double click in the dish list; 增加商品 after its quantity check).
  void AddShownDish();
  // Stores the dish picked (FMenu) as a line of the order.
  virtual void StoreMenu();

  String FOrderTableName;
  String FOrderID;
  TDateTime FMoment = 0;
  TOrderMenuXHV FMenu;

 private:
  void ShowMember();
  void FindWalkIn();
  // Takes the member Text names (its code, else with ByPart its whole name,
  // else part of a code or a name), refuses one not in use, else the
  // walk-in guest (listing the members when Text names several); shows it.
  void TakeMember(const String& Text, bool ByPart);
  // The customer and contact texts the member of the dataset's current row
  // fills, each fitting its column; none for the walk-in guest.
  static void MemberTexts(TDataSet* Member, String& CustomInfo, String& CustomMob);
  // The customer texts follow the member now in the member dataset when it
  // is another than the one shown.
  void FollowMember();
  // The member is in use and not past the valid date.
  static bool MemberInUse(const String& Code);
  // False, with a message, when a typed text is longer than its column.
  bool TextsFit();
  Currency MemberDiscount() const;
  // The rows of Table of the order OrderID as stored now.
  static std::vector<TStoredRow> StoredRows(const String& Table, const String& OrderID);
  // Stores the order's lines and set-menu parts as they were when the window
  // opened the stored order.
  void PutLinesBack();
  // The dishes added (加菜) and taken away (退菜) since the window opened
  // the stored order, by what is stored now.
  std::vector<TZTPrinterIF::TChangedLine> ChangedLines();
  // The kitchen slip: the order's lines, or only Changes when there are any.
  void PrintKitchen(const std::vector<TZTPrinterIF::TChangedLine>& Changes);

  bool FGridChosen = false;
  bool FEditOrder = false;
  bool FDone = false;
  // A stored order's lines and set-menu parts as the window opened it.
  std::vector<TStoredRow> FLinesBefore;
  std::vector<TStoredRow> FPartsBefore;
  // The member shown, and the customer and contact texts it fills: a field
  // holding them holds the member's and goes with it.
  String FShownMemberCode;
  String FMemberCustomInfo;
  String FMemberCustomMob;
};
