#include "USysSetEasyKCForm.h"

#include <algorithm>

#include "UDinDB.h"
#include "UPublicFunc.h"
#include "UTypedNumber.h"
#include "UWriteConflicts.h"
#include "UUserRights.h"
#include "db/JetSql.h"
#include "rtl/SysUtils.h"
#include "win/WinUser.h"

QUILLA_PUBLISHED(TSysSetEasyKCForm,
  Field("suiPCSysSet", &Self::suiPCSysSet),
  Field("suiTabSheet2", &Self::suiTabSheet2),
  Field("suiTabSheet5", &Self::suiTabSheet5),
  Field("tbServiceEMP", &Self::tbServiceEMP),
  Field("tbOPEMP", &Self::tbOPEMP),
  Field("tbCharge", &Self::tbCharge),
  Field("tbPrinterSet", &Self::tbPrinterSet),
  Field("suiPCMenu", &Self::suiPCMenu),
  Field("tsMenuType", &Self::tsMenuType),
  Field("tsMenuList", &Self::tsMenuList),
  Field("suiPCAdditional", &Self::suiPCAdditional),
  Field("tsAdditional", &Self::tsAdditional),
  Field("tsDiscount", &Self::tsDiscount),
  Field("tsExitOrder", &Self::tsExitOrder),
  Field("suiPCCharge", &Self::suiPCCharge),
  Field("tsCharge", &Self::tsCharge),
  Field("dbgMenuType", &Self::dbgMenuType),
  Field("dbgMenuList", &Self::dbgMenuList),
  Field("suiDGAdditional", &Self::suiDGAdditional),
  Field("suiDGDiscount", &Self::suiDGDiscount),
  Field("suiDGExitOrder", &Self::suiDGExitOrder),
  Field("suiDGEmployee", &Self::suiDGEmployee),
  Field("dbgOPEMP", &Self::dbgOPEMP),
  Field("mmEmployeeDescript", &Self::mmEmployeeDescript),
  Field("mmOPEMPDescript", &Self::mmOPEMPDescript),
  Field("btCreateMenu", &Self::btCreateMenu),
  Field("cbStartupDiscount", &Self::cbStartupDiscount),
  Field("etDiscount", &Self::etDiscount),
  Field("cbStartupCusShow", &Self::cbStartupCusShow),
  Field("cbCusDevIF", &Self::cbCusDevIF),
  Field("cbStartupClientHH", &Self::cbStartupClientHH),
  Field("frClientInfoList", &Self::frClientInfoList),
  Field("cbAutoTruncInt", &Self::cbAutoTruncInt),
  Field("cbAutodRound", &Self::cbAutodRound),
  Field("cbAutoBackupDB", &Self::cbAutoBackupDB),
  Field("etAutoBackupTime", &Self::etAutoBackupTime),
  Field("cbFreewillDiscount", &Self::cbFreewillDiscount),
  Field("cbStartupFrontPrinter", &Self::cbStartupFrontPrinter),
  Field("cbPrinterIF", &Self::cbPrinterIF),
  Field("etRepTitle1", &Self::etRepTitle1),
  Field("etRepTitle2", &Self::etRepTitle2),
  Field("etRepTail1", &Self::etRepTail1),
  Field("etRepTail2", &Self::etRepTail2),
  Field("cbRepSize", &Self::cbRepSize),
  Field("etPrintNum", &Self::etPrintNum),
  Field("cbAutoCutPaper", &Self::cbAutoCutPaper),
  Field("cbCheckoutPrint", &Self::cbCheckoutPrint),
  Field("cbAutoOpenMoneyBox", &Self::cbAutoOpenMoneyBox),
  Field("cbSoundPromptCheckout", &Self::cbSoundPromptCheckout),
  Field("cbStartupCookroomSys", &Self::cbStartupCookroomSys),
  Field("cbStartupCookroomPrinter", &Self::cbStartupCookroomPrinter),
  Field("cbPrinterIFCookroom", &Self::cbPrinterIFCookroom),
  Field("etRepTitleCookroom", &Self::etRepTitleCookroom),
  Field("cbRepSizeCookroom", &Self::cbRepSizeCookroom),
  Field("etPrintNumCookroom", &Self::etPrintNumCookroom),
  Field("cbAutoCutPaperCookroom", &Self::cbAutoCutPaperCookroom),
  Field("alSysSet", &Self::alSysSet),
  Field("atAddMenuTypeInfo", &Self::atAddMenuTypeInfo),
  Field("atEditMenuTypeInfo", &Self::atEditMenuTypeInfo),
  Field("atDeleteMenuTypeInfo", &Self::atDeleteMenuTypeInfo),
  Field("atAddMenuInfo", &Self::atAddMenuInfo),
  Field("atEditMenuInfo", &Self::atEditMenuInfo),
  Field("atDeleteMenuInfo", &Self::atDeleteMenuInfo),
  Field("atAddMemoInfo", &Self::atAddMemoInfo),
  Field("atEditMemoInfo", &Self::atEditMemoInfo),
  Field("atDeleteMemoInfo", &Self::atDeleteMemoInfo),
  Field("atAddDiscountInfo", &Self::atAddDiscountInfo),
  Field("atEditDiscountInfo", &Self::atEditDiscountInfo),
  Field("atDeleteDiscountInfo", &Self::atDeleteDiscountInfo),
  Field("atAddExitReason", &Self::atAddExitReason),
  Field("atEditExitReason", &Self::atEditExitReason),
  Field("atDeleteExitReason", &Self::atDeleteExitReason),
  Field("atAddEmpInfo", &Self::atAddEmpInfo),
  Field("atEditEmpInfo", &Self::atEditEmpInfo),
  Field("atDeleteEmpInfo", &Self::atDeleteEmpInfo),
  Field("atAddEmpInfoOP", &Self::atAddEmpInfoOP),
  Field("atEditEmpInfoOP", &Self::atEditEmpInfoOP),
  Field("atDeleteEmpInfoOP", &Self::atDeleteEmpInfoOP),
  Field("atSaveClientSet", &Self::atSaveClientSet),
  Field("atCreateMenu", &Self::atCreateMenu),
  Method("FormCreate", &Self::FormCreate),
  Method("FormShow", &Self::FormShow),
  Method("FormClose", &Self::FormClose),
  Method("suiPCSysSetChange", &Self::suiPCSysSetChange),
  Method("cbStartupFrontPrinterClick", &Self::cbStartupFrontPrinterClick),
  Method("cbStartupCookroomPrinterClick", &Self::cbStartupCookroomPrinterClick),
  Method("atSaveClientSetExecute", &Self::atSaveClientSetExecute),
  Method("atAddMenuTypeInfoExecute", &Self::atAddMenuTypeInfoExecute),
  Method("atEditMenuTypeInfoExecute", &Self::atEditMenuTypeInfoExecute),
  Method("atDeleteMenuTypeInfoExecute", &Self::atDeleteMenuTypeInfoExecute),
  Method("atAddMenuInfoExecute", &Self::atAddMenuInfoExecute),
  Method("atEditMenuInfoExecute", &Self::atEditMenuInfoExecute),
  Method("atDeleteMenuInfoExecute", &Self::atDeleteMenuInfoExecute),
  Method("atAddMemoInfoExecute", &Self::atAddMemoInfoExecute),
  Method("atEditMemoInfoExecute", &Self::atEditMemoInfoExecute),
  Method("atDeleteMemoInfoExecute", &Self::atDeleteMemoInfoExecute),
  Method("atAddDiscountInfoExecute", &Self::atAddDiscountInfoExecute),
  Method("atEditDiscountInfoExecute", &Self::atEditDiscountInfoExecute),
  Method("atDeleteDiscountInfoExecute", &Self::atDeleteDiscountInfoExecute),
  Method("atAddExitReasonExecute", &Self::atAddExitReasonExecute),
  Method("atEditExitReasonExecute", &Self::atEditExitReasonExecute),
  Method("atDeleteExitReasonExecute", &Self::atDeleteExitReasonExecute),
  Method("atAddEmpInfoExecute", &Self::atAddEmpInfoExecute),
  Method("atEditEmpInfoExecute", &Self::atEditEmpInfoExecute),
  Method("atDeleteEmpInfoExecute", &Self::atDeleteEmpInfoExecute),
  Method("atAddEmpInfoOPExecute", &Self::atAddEmpInfoOPExecute),
  Method("atEditEmpInfoOPExecute", &Self::atEditEmpInfoOPExecute),
  Method("atDeleteEmpInfoOPExecute", &Self::atDeleteEmpInfoOPExecute))

namespace {

const char* const kDeleteQuestion = "删除之后将不能恢复，真的要删除！";
// The entries the display-device list and the two printer-port lists offer.
constexpr int kListedDevices = 8;
constexpr int kListedPorts = 8;

bool HasRows(TDataSet* Set) { return Set->Active() && !Set->IsEmpty(); }

void Reopen(TDataSet* Set) {
  Set->Close();
  Set->Open();
}

// The dish list shows prices with two decimals.
void ReopenDishes() {
  TADOQuery* dishes = DinDB->asMenuSysSet;
  Reopen(dishes);
  if (auto* price = dynamic_cast<TNumericField*>(dishes->FindField("Price1"))) price->SetDisplayFormat("#0.00");
}

// Yes/no columns are never empty: a new row's unset ones are No, so that a
// new dish is not taken for sold out by the lists that ask for IsWithout = 0.
void ClearEmptyFlags(TDataSet* Set) {
  for (int i = 0; i < Set->FieldCount(); ++i) {
    TField* f = Set->Fields()->Fields(i);
    if (dynamic_cast<TBooleanField*>(f) && f->IsNull()) f->SetAsBoolean(false);
  }
}

// The last row's value of Field, 0 for an empty list; the list is left on
// its last row.
int LastValue(TDataSet* List, const char* Field) {
  if (!List->Active()) List->Open();
  if (List->IsEmpty()) return 0;
  List->Last();
  return List->FieldByName(Field)->AsInteger();
}

// Runs Steps in one transaction of Connection: all of them are stored, or
// none when one fails.
void InOneTransaction(TADOConnection* Connection, const std::function<void()>& Steps) {
  Connection->BeginTrans();
  try {
    Steps();
  } catch (...) {
    Connection->RollbackTrans();
    throw;
  }
  Connection->CommitTrans();
}

// Posts the row of List edited in a dialog, written only where another PC
// has not changed what the dialog changes since the list was read (the
// list's rows are written back with the values read): otherwise the user
// is told, and the list read again on the same row.
void PostKeepingOthersChanges(TADOQuery* List) {
  const int r = List->RecNo();
  WriteOrTellChanged([List] { PostOrCancel(List); },
                     [List, r] {
                       Reopen(List);
                       List->MoveBy(r - 1);
                     });
}

// Posts a new staff row of List; an id another PC stored since the check
// is refused by the database, and the user told.
void StoreNewStaff(TADOQuery* List) {
  const String id = Trim(List->FieldByName("EMPID")->AsString());
  if (!WriteOrTellDuplicate("员工工号", id, [List] { PostOrCancel(List); })) Reopen(List);
}

}  // namespace

// ---------------------------------------------------------------------------
// The window and its pages.

void TSysSetEasyKCForm::FormCreate(TObject* Sender) {
  TBaseForm::FormCreate(Sender);
  FUIf.AppHandle = Application->Handle();
  FUIf.Connection = nullptr;
  FUIf.EMPID = "0001";
  FUIf.EMPName = "操作员";
  FNumbers.SetFactorFields({"Discount"});
  // Days between backups and copies of a receipt: none below 0; copies at
  // most MaxPrintCopies (0 prints nothing but still opens the drawer).
  FNumbers.SetCountFields({"AutoBackupTime"});
  FNumbers.SetCountFields({"PrintNum", "PrintNumCookroom"}, MaxPrintCopies);
  atOK->SetEnabled(false);
  dbgMenuType->SetDataSource(DinDB->dsMenuType);
  dbgMenuList->SetDataSource(DinDB->dsMenuSysSet);
  suiDGAdditional->SetDataSource(DinDB->dsAdditionalSysSet);
  suiDGDiscount->SetDataSource(DinDB->dsDiscountSysSet);
  suiDGExitOrder->SetDataSource(DinDB->dsExitOrderSysSet);
  suiDGEmployee->SetDataSource(DinDB->dsEmployeeSysSet);
  dbgOPEMP->SetDataSource(DinDB->dsOPEMPSysSet);
  mmEmployeeDescript->SetDataSource(DinDB->dsEmployeeSysSet);
  mmOPEMPDescript->SetDataSource(DinDB->dsOPEMPSysSet);
  // Every other data-aware control edits the settings row.
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    if (auto* e = dynamic_cast<TDBEdit*>(c)) e->SetDataSource(DinDB->dsSysConfigure);
    if (auto* b = dynamic_cast<TDBCheckBox*>(c)) b->SetDataSource(DinDB->dsSysConfigure);
    if (auto* cb = dynamic_cast<TDBComboBox*>(c)) cb->SetDataSource(DinDB->dsSysConfigure);
  }
}

void TSysSetEasyKCForm::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  FShown = true;
  suiPCSysSet->SetActivePage(suiTabSheet2);
  suiPCMenu->SetActivePage(tsMenuType);
  suiPCAdditional->SetActivePage(tsAdditional);
  suiPCCharge->SetActivePage(tsCharge);
  Reopen(DinDB->asMenuType);
  ReopenDishes();
  Reopen(DinDB->asEmployeeSysSet);
  Reopen(DinDB->asOPEMPSysSet);
  Reopen(DinDB->asAdditionalSysSet);
  Reopen(DinDB->asDiscountSysSet);
  // The discounts list their factor as it is charged, as the settings do.
  ShowFactorFields(DinDB->asDiscountSysSet, {"Discount"});
  Reopen(DinDB->asExitOrderSysSet);
}

void TSysSetEasyKCForm::FormClose(TObject* Sender, TCloseAction& Action) {
  TBaseForm::FormClose(Sender, Action);
  // Unsaved changes of a settings page go with the window: left pending,
  // the next writer of the settings row would store them.
  TADOQuery* settings = DinDB->asSysConfigure;
  if (settings->Active() && (settings->State() == dsEdit || settings->State() == dsInsert)) settings->Cancel();
  FNumbers.Watch(false);
  CloseDataSets();
}

void TSysSetEasyKCForm::CloseDataSets() {
  for (TDataSet* set : std::initializer_list<TDataSet*>{DinDB->asMenuType, DinDB->asMenuSysSet, DinDB->asEmployeeSysSet,
                                                        DinDB->asOPEMPSysSet, DinDB->asAdditionalSysSet,
                                                        DinDB->asDiscountSysSet, DinDB->asExitOrderSysSet,
                                                        DinDB->asPriceStandardSysSet})
    set->Close();
}

void TSysSetEasyKCForm::suiPCSysSetChange(TObject*) {
  if (!FShown) return;
  TADOQuery* settings = DinDB->asSysConfigure;
  TsuiTabSheet* page = suiPCSysSet->ActivePage();
  FNumbers.Watch(false);
  settings->Close();
  if (page != tbCharge && page != tbPrinterSet) return;
  settings->Open();
  ShowFactorFields(settings, {"Discount"});
  settings->Edit();
  FNumbers.Watch(true);
  frClientInfoList->SetConnection(FUIf.Connection);
  frClientInfoList->LoadClientTypes();
  // The display device and the printer ports as stored, also one the lists
  // do not offer (kept as it is by a save).
  FStoredCusShowDev = settings->FieldByName("CusShowDev")->AsInteger();
  ShowStoredNumber(cbCusDevIF, kListedDevices, 1, FStoredCusShowDev, "接客显设备");
  ShowStoredEntry(cbPrinterIF, kListedPorts, settings->FieldByName("PrinterIF")->AsString());
  ShowStoredEntry(cbPrinterIFCookroom, kListedPorts, settings->FieldByName("PrinterIFCookroom")->AsString());
  frClientInfoList->SelectID(settings->FieldByName("ClientHHTypeID")->AsInteger(),
                             settings->FieldByName("ClientHHTypeName")->AsString());
  cbRepSize->SetItemIndex(settings->FieldByName("RepSize")->AsInteger() == 58 ? 0 : 1);
  cbRepSizeCookroom->SetItemIndex(settings->FieldByName("RepSizeCookroom")->AsInteger() == 58 ? 0 : 1);
  ApplyFrontPrinterRule();
  ApplyCookroomPrinterRule();
}

void TSysSetEasyKCForm::ApplyFrontPrinterRule() {
  const bool on = cbStartupFrontPrinter->Checked();
  for (TControl* c : std::initializer_list<TControl*>{cbPrinterIF, cbCheckoutPrint, etPrintNum, cbRepSize, cbAutoCutPaper,
                                                      etRepTitle1, etRepTitle2, etRepTail1, etRepTail2})
    c->SetEnabled(on);
}

void TSysSetEasyKCForm::ApplyCookroomPrinterRule() {
  const bool on = cbStartupCookroomPrinter->Checked();
  for (TControl* c : std::initializer_list<TControl*>{cbPrinterIFCookroom, cbAutoCutPaperCookroom, cbRepSizeCookroom,
                                                      etPrintNumCookroom, etRepTitleCookroom})
    c->SetEnabled(on);
}

void TSysSetEasyKCForm::cbStartupFrontPrinterClick(TObject*) { ApplyFrontPrinterRule(); }

void TSysSetEasyKCForm::cbStartupCookroomPrinterClick(TObject*) { ApplyCookroomPrinterRule(); }

void TSysSetEasyKCForm::atSaveClientSetExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  TADOQuery* settings = DinDB->asSysConfigure;
  if (!settings->Active()) return;
  if (settings->State() != dsEdit) settings->Edit();
  // What the focused edit holds goes through the same check as what was
  // left in the others; nothing is saved while a number is refused.
  settings->UpdateRecord();
  if (!CheckBoundEdits(this, &FNumbers)) return;
  settings->FieldByName("CusShowDev")->SetAsInteger(ChosenNumber(cbCusDevIF, kListedDevices, 1, FStoredCusShowDev));
  settings->FieldByName("ClientHHTypeID")->SetAsInteger(frClientInfoList->ChosenID());
  settings->FieldByName("ClientHHTypeName")->SetAsString(frClientInfoList->cbClientInfoList->Text());
  // UpBackupTime stays as the backup code wrote it: a save of the settings
  // is no backup, and must not put the next automatic one off.
  settings->FieldByName("RepSize")->SetAsInteger(StrToIntDef(cbRepSize->Text(), 80));
  settings->FieldByName("RepSizeCookroom")->SetAsInteger(StrToIntDef(cbRepSizeCookroom->Text(), 80));
  // A setting another PC changed since the page read it is not written
  // over: the user is told and the page shows the settings as stored.
  bool stored = false;
  if (!WriteOrTellNotBooked(Caption(), [&] {
        stored = WriteOrTellChanged([settings] { settings->Post(); }, [settings] { settings->Cancel(); });
      }))
    return;
  if (!stored) {
    DinDB->LoadSysConfigure();
    suiPCSysSetChange(nullptr);
    return;
  }
  DinDB->LoadSysConfigure();
  if (!settings->Active()) settings->Open();
  settings->Edit();
  FNumbers.Watch(true);
  BasicDataTell("设置保存完成！");
}

// ---------------------------------------------------------------------------
// Dialogs of the basic-data actions.

template <class Dialog>
std::unique_ptr<Dialog> TSysSetEasyKCForm::NewDialog(int Mode, const String& Caption, TAction* Action) {
  std::unique_ptr<Dialog> dialog(new Dialog(this));
  dialog->SetUIf(FUIf);
  dialog->SetEditMode(Mode);
  dialog->suBaseForm->SetCaption(Caption + "[" + Action->Caption() + "]");
  return dialog;
}

template <class Dialog>
void TSysSetEasyKCForm::AddBound(TADOQuery* List, const String& Caption, TAction* Action,
                                 const std::function<void(TDataSet*)>& Preset,
                                 const std::function<void(Dialog*)>& Prepare, const std::function<void()>& Store) {
  if (!List->Active()) List->Open();
  List->Append();
  if (Preset) Preset(List);
  auto dialog = NewDialog<Dialog>(0, Caption, Action);
  if (Prepare) Prepare(dialog.get());
  if (dialog->ShowModal() != mrOk) {
    List->Cancel();
    return;
  }
  ClearEmptyFlags(List);
  if (Store)
    Store();
  else
    PostOrCancel(List);
}

template <class Dialog>
void TSysSetEasyKCForm::AddNumbered(TADOQuery* List, const String& Table, const String& Caption, TAction* Action,
                                    const std::function<void(TDataSet*, int)>& Number) {
  const int s = LastValue(List, "SortID");
  // The number after the last listed, or, when another PC took it since the
  // list was read, the next one free.
  AddBound<Dialog>(
      List, Caption, Action, [&](TDataSet* row) { Number(row, s + 1); }, nullptr,
      [&] {
        PostNumbered(
            List, s + 1, [&](int n) { Number(List, n); },
            [&] { return NextStoredNumber(FUIf.Connection, Table, "SortID"); });
      });
}

template <class Dialog>
void TSysSetEasyKCForm::EditBound(TADOQuery* List, const String& Caption, TAction* Action,
                                  const std::function<void(Dialog*)>& Prepare) {
  if (!HasRows(List)) return BasicDataNoRows();
  List->Edit();
  auto dialog = NewDialog<Dialog>(1, Caption, Action);
  if (Prepare) Prepare(dialog.get());
  if (dialog->ShowModal() != mrOk) {
    List->Cancel();
    return;
  }
  PostKeepingOthersChanges(List);
}

// ---------------------------------------------------------------------------
// Categories.

void TSysSetEasyKCForm::atAddMenuTypeInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  TADOQuery* types = DinDB->asMenuType;
  const int t = LastValue(types, "TypeID");
  auto dialog = NewDialog<TMenuTypeInfoForm>(0, "类别", atAddMenuTypeInfo);
  if (dialog->ShowModal() != mrOk) return;
  types->Append();
  types->FieldByName("TypeName")->SetAsString(dialog->etMenuTypeName->Text());
  ClearEmptyFlags(types);
  // The number after the last listed, or, when another PC took it since the
  // list was read, the next one free.
  // A name another PC stored since the check is refused by the database.
  const String name = Trim(dialog->etMenuTypeName->Text());
  if (!WriteOrTellDuplicate("类别名称", name, [&] {
        PostNumbered(
            types, t + 1, [types](int n) { types->FieldByName("TypeID")->SetAsInteger(n); },
            [this] { return NextStoredNumber(FUIf.Connection, "MenuType", "TypeID"); });
      })) {
    Reopen(types);
    return;
  }
  types->Last();
}

void TSysSetEasyKCForm::atEditMenuTypeInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  TADOQuery* types = DinDB->asMenuType;
  if (!HasRows(types)) return BasicDataNoRows();
  auto dialog = NewDialog<TMenuTypeInfoForm>(1, "类别", atEditMenuTypeInfo);
  dialog->SetOldTypeName(types->FieldByName("TypeName")->AsString());
  const Variant id(types->FieldByName("TypeID")->AsInteger());
  if (dialog->ShowModal() != mrOk) return;
  // The dialog's duplicate check looks through the list: back on the row.
  if (types->FieldByName("TypeID")->AsInteger() != id.AsInteger() && !types->Locate("TypeID", id, TLocateOptions{}))
    return;
  types->Edit();
  types->FieldByName("TypeName")->SetAsString(dialog->etMenuTypeName->Text());
  WriteOrTellDuplicate("类别名称", Trim(dialog->etMenuTypeName->Text()), [types] { PostKeepingOthersChanges(types); });
}

void TSysSetEasyKCForm::atDeleteMenuTypeInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  TADOQuery* types = DinDB->asMenuType;
  if (!HasRows(types)) return BasicDataNoRows();
  const int d = types->FieldByName("TypeID")->AsInteger();
  TADOConnection* conn = FUIf.Connection;
  if (OpenQuery(conn, "select count(*) as UseCount from Menu where TypeID = " + IntToStr(d))
          ->FieldByName("UseCount")
          ->AsInteger() > 0) {
    BasicDataTell("此类别已使用中，不能删除！");
    return;
  }
  if (!BasicDataAsk(kDeleteQuestion)) return;
  // The last category moves into the freed number with its dishes, so that
  // the numbers run 1, 2, ... without a gap; all of it or nothing is stored.
  bool inUse = false;
  InOneTransaction(conn, [&] {
    // The last category as stored now, also one another PC added since the
    // list was read.
    const int t = NextStoredNumber(conn, "MenuType", "TypeID") - 1;
    // Deleted only while no dish is of it as stored at this moment, in one
    // statement: a dish another PC added to it since the check keeps it.
    const String type = IntToStr(d);
    if (conn->Execute("delete from MenuType where TypeID = " + type +
                      " and not exists (select MenuID from Menu where TypeID = " + type + ")") == 0) {
      inUse = !OpenQuery(conn, "select TypeID from MenuType where TypeID = " + type)->IsEmpty();
      return;
    }
    if (d != t) {
      auto last = OpenQuery(conn, "Select * from MenuType where TypeID = " + IntToStr(t));
      if (!last->IsEmpty()) {
        last->Edit();
        last->FieldByName("TypeID")->SetAsInteger(d);
        last->Post();
      }
      auto dishes = OpenQuery(conn, "Select * from Menu where TypeID = " + IntToStr(t));
      for (dishes->First(); !dishes->Eof(); dishes->Next()) {
        dishes->Edit();
        dishes->FieldByName("TypeID")->SetAsInteger(d);
        dishes->Post();
      }
    }
  });
  if (inUse) BasicDataTell("此类别已使用中，不能删除！");
  Reopen(types);
  ReopenDishes();
}

// ---------------------------------------------------------------------------
// Dishes.

int TSysSetEasyKCForm::ProposedMenuID(int& MaxSortID) {
  TADOConnection* conn = FUIf.Connection;
  MaxSortID = OpenQuery(conn, "Select Max(SortID) as MaxSortID from Menu")->FieldByName("MaxSortID")->AsInteger();
  // Set menus are listed among the dishes with ids such as "TC003": the
  // proposal follows the latest dish whose id is a whole number, so that
  // a set menu added last does not stop the adding of dishes.
  auto q = OpenQuery(conn, "Select MenuID from Menu where SortID<=" + IntToStr(MaxSortID) + " order by SortID desc");
  for (q->First(); !q->Eof(); q->Next()) {
    int id = 0;
    if (TryStrToInt(Trim(q->FieldByName("MenuID")->AsString()), id) && id >= 0) return id + 1;
  }
  return 1;
}

namespace {

// The dish's columns the dish dialog shows and writes.
const char* const kDishDialogFields[] = {"MenuName30", "MenuName10", "Price1",    "Unit1",
                                         "TypeID",     "InputModel", "AllowPriceChangeFlag"};

// The dialog's values that an add and an edit both write.
void WriteDish(TDataSet* Dish, TMenuInfoEasyForm* Dialog) {
  Dish->FieldByName("Price1")->SetAsCurrency(Dialog->Price());
  Dish->FieldByName("TypeID")->SetAsInteger(Dialog->frMenuTypeList->ChosenID());
  Dish->FieldByName("Unit1")->SetAsString(Dialog->etUnit1->Text());
  Dish->FieldByName("MenuName10")->SetAsString(Dialog->etMenuName10->Text());
  Dish->FieldByName("AllowPriceChangeFlag")->SetAsBoolean(Dialog->cbAllowPriceChangeFlag->Checked());
  Dish->FieldByName("InputModel")->SetAsBoolean(Dialog->cbInputModel->Checked());
}

}  // namespace

void TSysSetEasyKCForm::atAddMenuInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  int m = 0;
  const int proposed = ProposedMenuID(m);
  auto dialog = NewDialog<TMenuInfoEasyForm>(0, "菜品信息", atAddMenuInfo);
  dialog->SetProposedMenuID(proposed);
  if (dialog->ShowModal() != mrOk) return;
  const String id = dialog->MenuID();
  auto dish = OpenQuery(FUIf.Connection, " Select * from Menu where MenuID=" + SqlQuoted(id));
  dish->Append();
  dish->FieldByName("MenuName30")->SetAsString(dialog->etMenuName30->Text());
  dish->FieldByName("MenuID")->SetAsString(id);
  WriteDish(dish.get(), dialog.get());
  // Listed after the dishes stored now, also one another PC added while the
  // dialog was open.
  dish->FieldByName("SortID")->SetAsInteger(std::max(m + 1, NextStoredNumber(FUIf.Connection, "Menu", "SortID")));
  ClearEmptyFlags(dish.get());
  // An id another PC stored since the check is refused by the database.
  const bool stored = WriteOrTellDuplicate("菜品编码", id, [&dish] { PostOrCancel(dish.get()); });
  dish->Close();
  ReopenDishes();
  if (!stored) return;
  // The list shows the new dish, where the user looks for it next.
  DinDB->asMenuSysSet->Locate("MenuID", Variant(id), TLocateOptions{});
}

void TSysSetEasyKCForm::atEditMenuInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  TADOQuery* dishes = DinDB->asMenuSysSet;
  if (!HasRows(dishes)) return BasicDataNoRows();
  const String id = dishes->FieldByName("MenuID")->AsString();
  // The id only shows in the dialog and never changes: a set menu's id,
  // which is no number, shows as it is stored.
  const int number = StrToIntDef(Trim(id), 1);
  auto dialog = NewDialog<TMenuInfoEasyForm>(1, "菜品信息", atEditMenuInfo);
  dialog->SetProposedMenuID(number);
  dialog->SetOldMenuName30(dishes->FieldByName("MenuName30")->AsString());
  dialog->SetOldMenuName10(dishes->FieldByName("MenuName10")->AsString());
  // The quick code follows the name: the stored code is shown, not the one
  // the name would give.
  dialog->etMenuName30->SetText(dishes->FieldByName("MenuName30")->AsString());
  dialog->ShowStoredPrice(dishes->FieldByName("Price1")->AsCurrency());
  dialog->etUnit1->SetText(dishes->FieldByName("Unit1")->AsString());
  dialog->etMenuName10->SetText(dishes->FieldByName("MenuName10")->AsString());
  dialog->cbAllowPriceChangeFlag->SetChecked(dishes->FieldByName("AllowPriceChangeFlag")->AsBoolean());
  dialog->cbInputModel->SetChecked(dishes->FieldByName("InputModel")->AsBoolean());
  const int r = dishes->RecNo();
  // What the dialog showed, as the list read it: the dish is written only
  // while the office or a counter has not changed it since.
  std::vector<String> shown;
  for (const char* f : kDishDialogFields) shown.push_back(dishes->FieldByName(f)->AsString());
  if (dialog->ShowModal() != mrOk) return;
  auto dish = OpenQuery(FUIf.Connection, "select * from Menu where MenuID =" + SqlQuoted(id));
  dish->UpdateCriteria = TCustomADODataSet::ucChangedColumns;
  bool unchanged = true;
  for (std::size_t i = 0; i < shown.size() && !dish->IsEmpty(); ++i)
    unchanged = unchanged && dish->FieldByName(kDishDialogFields[i])->AsString() == shown[i];
  if (!unchanged) {
    BasicDataTell(kRowChangedText);
  } else if (!dish->IsEmpty()) {
    // Written with the values just read: a change in between is refused too.
    WriteOrTellChanged(
        [&] {
          dish->Edit();
          dish->FieldByName("MenuName30")->SetAsString(dialog->etMenuName30->Text());
          WriteDish(dish.get(), dialog.get());
          PostOrCancel(dish.get());
        },
        nullptr);
  }
  dish->Close();
  ReopenDishes();
  dishes->MoveBy(r - 1);
}

void TSysSetEasyKCForm::atDeleteMenuInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  TADOQuery* dishes = DinDB->asMenuSysSet;
  if (!HasRows(dishes)) return BasicDataNoRows();
  const String id = dishes->FieldByName("MenuID")->AsString();
  auto uses = OpenQuery(FUIf.Connection, "select count(*) as UseCount from  SetMenuList where MenuID=" + SqlQuoted(id));
  if (uses->FieldByName("UseCount")->AsInteger() > 0) {
    BasicDataTell("菜品使用中，不能删除！");
    return;
  }
  if (!BasicDataAsk(kDeleteQuestion)) return;
  // Deleted only while no set menu holds it as stored at this moment, in
  // one statement: a set menu another PC made of it since the check keeps it.
  const int r = dishes->RecNo();
  const bool deleted = FUIf.Connection->Execute("delete from Menu where MenuID = " + SqlQuoted(id) +
                                                " and not exists (select MenuID from SetMenuList where MenuID = " +
                                                SqlQuoted(id) + ")") > 0;
  ReopenDishes();
  dishes->MoveBy(r - 1);
  if (!deleted && dishes->Locate("MenuID", Variant(id), TLocateOptions{})) BasicDataTell("菜品使用中，不能删除！");
}

// ---------------------------------------------------------------------------
// Remarks, discounts and return reasons.

void TSysSetEasyKCForm::DeleteRenumbered(TADOQuery* List, const String& Table, bool WithCode) {
  if (!HasRows(List)) return BasicDataNoRows();
  const int d = List->FieldByName("SortID")->AsInteger();
  const int r = List->RecNo();
  const String c = WithCode ? List->FieldByName("AdditionalNameID")->AsString() : String();
  if (!BasicDataAsk(kDeleteQuestion)) {
    List->SetRecNo(r);
    return;
  }
  TADOConnection* conn = FUIf.Connection;
  InOneTransaction(conn, [&] {
    // The last row as stored now, also one another PC added since the list
    // was read.
    const int t = NextStoredNumber(conn, Table, "SortID") - 1;
    auto gone = OpenQuery(conn, "Select * from " + Table + " where SortID = " + IntToStr(d));
    if (!gone->IsEmpty()) gone->Delete();
    if (d != t) {
      auto last = OpenQuery(conn, "Select * from " + Table + " where SortID = " + IntToStr(t));
      if (!last->IsEmpty()) {
        last->Edit();
        last->FieldByName("SortID")->SetAsInteger(d);
        if (WithCode) last->FieldByName("AdditionalNameID")->SetAsString(c);
        last->Post();
      }
    }
  });
  Reopen(List);
  List->MoveBy(r - 1);
}

void TSysSetEasyKCForm::atAddMemoInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  AddNumbered<TMemoInfoForm>(DinDB->asAdditionalSysSet, "Additional", "菜品备注", atAddMemoInfo, [](TDataSet* row, int n) {
    row->FieldByName("SortID")->SetAsInteger(n);
    row->FieldByName("AdditionalNameID")->SetAsString((n < 10 ? "0" : "") + IntToStr(n));
    row->FieldByName("Operators")->SetAsString("+");
  });
}

void TSysSetEasyKCForm::atEditMemoInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  EditBound<TMemoInfoForm>(DinDB->asAdditionalSysSet, "菜品备注", atEditMemoInfo);
}

void TSysSetEasyKCForm::atDeleteMemoInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  DeleteRenumbered(DinDB->asAdditionalSysSet, "Additional", true);
}

void TSysSetEasyKCForm::atAddDiscountInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  AddNumbered<TDiscountInfoForm>(DinDB->asDiscountSysSet, "Discount", "打折设置", atAddDiscountInfo,
                                 [](TDataSet* row, int n) {
                                   row->FieldByName("SortID")->SetAsInteger(n);
                                   row->FieldByName("Discount")->SetAsCurrency(Currency());
                                 });
}

void TSysSetEasyKCForm::atEditDiscountInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  EditBound<TDiscountInfoForm>(DinDB->asDiscountSysSet, "打折设置", atEditDiscountInfo);
}

void TSysSetEasyKCForm::atDeleteDiscountInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  DeleteRenumbered(DinDB->asDiscountSysSet, "Discount", false);
}

void TSysSetEasyKCForm::atAddExitReasonExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  AddNumbered<TExitReasonForm>(DinDB->asExitOrderSysSet, "ExitOrder", "退菜原因", atAddExitReason,
                               [](TDataSet* row, int n) { row->FieldByName("SortID")->SetAsInteger(n); });
}

void TSysSetEasyKCForm::atEditExitReasonExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  EditBound<TExitReasonForm>(DinDB->asExitOrderSysSet, "退菜原因", atEditExitReason);
}

void TSysSetEasyKCForm::atDeleteExitReasonExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  DeleteRenumbered(DinDB->asExitOrderSysSet, "ExitOrder", false);
}

// ---------------------------------------------------------------------------
// Waiters and operators.

namespace {

std::function<void(TEmpInfoForm*)> BindStaff(int IsOperator) {
  return [IsOperator](TEmpInfoForm* dialog) {
    dialog->SetIsOperator(IsOperator);
    dialog->BindDataSource();
  };
}

}  // namespace

void TSysSetEasyKCForm::DeleteStaff(TADOQuery* List) {
  if (!HasRows(List)) return BasicDataNoRows();
  if (BasicDataAsk(kDeleteQuestion)) List->Delete();
}

void TSysSetEasyKCForm::atAddEmpInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  AddBound<TEmpInfoForm>(
      DinDB->asEmployeeSysSet, "服务员信息", atAddEmpInfo,
      [](TDataSet* row) { row->FieldByName("IsOP")->SetAsInteger(1); }, BindStaff(0),
      [] { StoreNewStaff(DinDB->asEmployeeSysSet); });
}

void TSysSetEasyKCForm::atEditEmpInfoExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  EditBound<TEmpInfoForm>(DinDB->asEmployeeSysSet, "服务员信息", atEditEmpInfo, BindStaff(0));
}

void TSysSetEasyKCForm::atDeleteEmpInfoExecute(TObject*) {
  if (CheckUserRight(FUIf, RightSysSet)) DeleteStaff(DinDB->asEmployeeSysSet);
}

void TSysSetEasyKCForm::atAddEmpInfoOPExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  AddBound<TEmpInfoForm>(
      DinDB->asOPEMPSysSet, "操作员信息", atAddEmpInfoOP,
      [](TDataSet* row) { row->FieldByName("IsOP")->SetAsInteger(0); }, BindStaff(1),
      [] { StoreNewStaff(DinDB->asOPEMPSysSet); });
}

void TSysSetEasyKCForm::atEditEmpInfoOPExecute(TObject*) {
  if (!CheckUserRight(FUIf, RightSysSet)) return;
  EditBound<TEmpInfoForm>(DinDB->asOPEMPSysSet, "操作员信息", atEditEmpInfoOP, BindStaff(1));
}

void TSysSetEasyKCForm::atDeleteEmpInfoOPExecute(TObject*) {
  if (CheckUserRight(FUIf, RightSysSet)) DeleteStaff(DinDB->asOPEMPSysSet);
}
