// The settings window end to end on a copy of the staged installation: its
// pages and the settings row, the add, edit and delete actions of the basic
// data with their dialogs driven by injected keys and clicks, the rows
// stored, the messages shown, and what the cashier window sees afterwards.
#include <gtest/gtest.h>

#include "IdleScript.h"
#include "PosTestSupport.h"
#include "TestEngine.h"
#include "UKCGLMDMainForm.h"
#include "UOthCheckOutForm.h"
#include "USysSetEasyKCForm.h"
#include "UTypedNumber.h"
#include "UWriteConflicts.h"
#include "UBasicDataDialogs.h"
#include "skin/SUIEdit.h"
#include "vcl/Clipbrd.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "win/Simulate.h"

namespace {

const char kDeleteQuestion[] = "删除之后将不能恢复，真的要删除！";

template <class T>
T* Active() {
  return dynamic_cast<T*>(Screen->ActiveForm());
}

// Runs the queued input: what was typed lands before the focus moves on.
void Settle() {
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
}

// A click in the middle of a control, as the mouse gives it; a control
// without a window of its own is clicked on its parent.
void Click(TControl* Control) {
  if (auto* w = dynamic_cast<TWinControl*>(Control))
    SimulateClick(w->Handle(), w->Width() / 2, w->Height() / 2);
  else
    SimulateClick(Control->Parent()->Handle(), Control->Left() + Control->Width() / 2,
                  Control->Top() + Control->Height() / 2);
  Settle();
}

// Empties the edit and types Text into it.
void Retype(TWinControl* Edit, const String& Text) {
  Settle();
  Edit->SetFocus();
  SimulateKey(VK_HOME);
  SimulateKey(VK_END, SIM_SHIFT);
  SimulateKey(VK_DELETE);
  SimulateText(Text);
  Settle();
}

std::vector<String> Words(const String& Text) {
  std::vector<String> out;
  size_t start = 0;
  while (start < Text.size()) {
    size_t end = Text.find(' ', start);
    if (end == String::npos) end = Text.size();
    if (end > start) out.push_back(Text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

class SysSetTest : public PosTest {
 protected:
  void TearDown() override {
    script.Detach();
    delete Form;
    Form = nullptr;
    delete Main;
    Main = nullptr;
    Pump();
    PosTest::TearDown();
  }
  void Open() {
    Form = new TSysSetEasyKCForm(nullptr);
    Form->SetUIf(MakeUIf());
    Form->Show();
    Pump();
  }
  // Turns to a page as a click on its tab does.
  void Turn(TsuiPageControl* Pages, TsuiTabSheet* Page) {
    Pages->SetActivePage(Page);
    if (Pages->OnChange) Pages->OnChange(Pages);
    Pump();
  }
  // Runs an action; each step runs on one idle pass of the modal windows it
  // opens, in order.
  void Run(TAction* Action, std::vector<std::function<void()>> Steps) {
    script.Set(std::move(Steps));
    script.Attach();
    Action->Execute();
    Pump();
    script.Detach();
  }
  String BoxesText() {
    String out;
    for (const TShownBox& b : Boxes()) out += b.Text + ";";
    Boxes().clear();
    return out;
  }
  std::vector<String> Column(const String& Sql) {
    std::vector<String> out;
    auto q = Query(Sql);
    for (q->First(); !q->Eof(); q->Next()) out.push_back(Trim(q->Fields()->Fields(0)->AsString()));
    return out;
  }
  String Value(const String& Sql) { return Trim(Scalar(Sql).AsString()); }
  // Picks entry Index of a drop-down list with the keys: Home, then Down.
  void Pick(TWinControl* List, int Index) {
    List->SetFocus();
    Press(VK_HOME);
    for (int i = 0; i < Index; ++i) Press(VK_DOWN);
    Pump();
  }
  // 保存设置 on the settings page shown, its message answered; the texts
  // of the boxes it showed.
  String SaveSettings() {
    Boxes().clear();
    Press(VK_RETURN);  // answers "设置保存完成！"
    Form->atSaveClientSet->Execute();
    Pump();
    return BoxesText();
  }
  // The settings row's value of one column.
  String Setting(const String& Column) { return Value("select " + Column + " from SysConfigure"); }
  // Puts categories 1 .. Count named 类1 .. with one dish each in 1 .. Used.
  void Categories(int Count, int Used) {
    Exec("delete from SetMenuList");
    Exec("delete from Menu");
    Exec("delete from MenuType where TypeID > 0");
    for (int t = 1; t <= Count; ++t) {
      Exec("insert into MenuType (TypeID, TypeName) values (" + IntToStr(t) + ", '类" + IntToStr(t) + "')");
      if (t <= Used)
        Exec("insert into Menu (MenuID, MenuName30, MenuName10, Price1, SortID, TypeID, IsWithout) values ('" +
             IntToStr(100 + t) + "', '菜" + IntToStr(t) + "', 'c" + IntToStr(t) + "', 10, " + IntToStr(t) + ", " +
             IntToStr(t) + ", 0)");
    }
  }

  TSysSetEasyKCForm* Form = nullptr;
  TKCGLMDMainForm* Main = nullptr;
  TIdleScript script;
};

// ---------------------------------------------------------------------------
// The settings pages.

TEST_F(SysSetTest, SettingsPagesShowTheStoredRow) {
  struct Case {
    int CusShowDev;
    int RepSize;
    const char* Device;
    const char* Width;
  } cases[] = {{-1, 58, "TCPIP客显设备", "58"}, {0, 80, "USB接口客显设备", "80"}, {6, 76, "COM6接客显设备", "80"}};
  Open();
  EXPECT_EQ(Form->suBaseForm->GetCaption(), "快餐系统设置");
  EXPECT_EQ(Form->suiPCSysSet->ActivePage(), Form->suiTabSheet2);
  EXPECT_FALSE(Form->atOK->Enabled()) << "确定 is inert here";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Device);
    Exec("update SysConfigure set CusShowDev = " + IntToStr(c.CusShowDev) + ", RepSize = " + IntToStr(c.RepSize) +
         ", RepSizeCookroom = " + IntToStr(c.RepSize));
    Turn(Form->suiPCSysSet, Form->tbCharge);
    EXPECT_EQ(Form->cbCusDevIF->Text(), c.Device);
    Turn(Form->suiPCSysSet, Form->tbPrinterSet);
    EXPECT_EQ(Form->cbRepSize->Text(), c.Width);
    EXPECT_EQ(Form->cbRepSizeCookroom->Text(), c.Width);
  }
  // A stored 76 is saved as the 80 shown; the save does not pretend a backup.
  Boxes().clear();
  auto* save = dynamic_cast<TWinControl*>(Form->FindComponent("btSavePrinter"));
  ASSERT_NE(save, nullptr);
  SimulateClick(save->Handle(), save->Width() / 2, save->Height() / 2);
  Press(VK_RETURN);  // answers the message the save shows
  Pump();
  EXPECT_EQ(BoxesText(), "设置保存完成！;");
  EXPECT_EQ(Setting("RepSize"), "80");
  EXPECT_EQ(Setting("RepSizeCookroom"), "80");
  EXPECT_EQ(Setting("CusShowDev"), "6");
  EXPECT_EQ(Setting("UpBackupTime"), "2013-11-26");
  EXPECT_EQ(Db->SysConfigure.RepSize, 80) << "the program's copy is reloaded";
}

// A terminal type stored that the list does not offer (none of that id, or
// one since gone) is shown as stored and saved as it stands; one the list
// offers is shown as its entry and another picked is saved.
TEST_F(SysSetTest, ATerminalTypeTheListDoesNotOfferIsShownAndKeptAsStored) {
  Exec("delete from ClientHHType");
  Exec("insert into ClientHHType (ClientHHTypeID, ClientHHTypeName) values (1, '无线点菜宝')");
  Exec("insert into ClientHHType (ClientHHTypeID, ClientHHTypeName) values (2, '掌上点菜机')");
  struct Case {
    int StoredID;
    const char* StoredName;
    int Picked;  // the entry picked with the keys (Down from the top), -1 for none
    const char* Shown;
    int SavedID;
    const char* SavedName;
  } cases[] = {
      {7, "旧款点菜机", -1, "旧款点菜机", 7, "旧款点菜机"},
      {0, "", -1, "", 0, ""},
      {2, "掌上点菜机", -1, "掌上点菜机", 2, "掌上点菜机"},
      {7, "旧款点菜机", 1, "旧款点菜机", 2, "掌上点菜机"},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(IntToStr(c.StoredID) + " " + IntToStr(c.Picked));
    Exec("update SysConfigure set ClientHHTypeID = " + IntToStr(c.StoredID) + ", ClientHHTypeName = " +
         SqlQuoted(c.StoredName));
    Turn(Form->suiPCSysSet, Form->tbCharge);
    TsuiComboBox* combo = Form->frClientInfoList->cbClientInfoList;
    EXPECT_EQ(combo->Text(), c.Shown);
    if (c.Picked >= 0) Pick(combo, c.Picked);
    EXPECT_EQ(SaveSettings(), "设置保存完成！;");
    EXPECT_EQ(Setting("ClientHHTypeID"), IntToStr(c.SavedID));
    EXPECT_EQ(Setting("ClientHHTypeName"), c.SavedName);
    Turn(Form->suiPCSysSet, Form->suiTabSheet2);
  }
}

// A display device or printer port stored that the lists do not offer (a
// serial port beyond COM6, a parallel port) is shown as stored and kept as
// it is by a save of the page; another one picked with the keys is saved.
TEST_F(SysSetTest, PortsTheListsDoNotOfferAreShownAndKeptAsStored) {
  struct Case {
    int StoredDevice;
    const char* StoredPort;
    const char* StoredKitchenPort;
    bool PickFirst;  // Home in the device and the front port lists
    const char* ShownDevice;
    const char* ShownPort;
    const char* ShownKitchenPort;
    int SavedDevice;
    const char* SavedPort;
  } cases[] = {
      {9, "LPT1", "COM9", false, "COM9接客显设备", "LPT1", "COM9", 9, "LPT1"},
      {-3, "", "COM9", false, "-3", "", "COM9", -3, ""},
      {3, "TCP", "COM2", false, "COM3接客显设备", "TCP", "COM2", 3, "TCP"},
      {9, "LPT1", "COM9", true, "COM9接客显设备", "LPT1", "COM9", -1, "USB"},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.ShownDevice) + " " + c.StoredPort + (c.PickFirst ? " picked" : ""));
    Exec("update SysConfigure set StartupFrontPrinter = 1, StartupCookroomPrinter = 1, CusShowDev = " +
         IntToStr(c.StoredDevice) + ", PrinterIF = " + SqlQuoted(c.StoredPort) +
         ", PrinterIFCookroom = " + SqlQuoted(c.StoredKitchenPort));
    Turn(Form->suiPCSysSet, Form->tbCharge);
    EXPECT_EQ(Form->cbCusDevIF->Text(), c.ShownDevice);
    if (c.PickFirst) Pick(Form->cbCusDevIF, 0);
    // Saved on this page (turning the page reads the row again).
    EXPECT_EQ(SaveSettings(), "设置保存完成！;");
    Turn(Form->suiPCSysSet, Form->tbPrinterSet);
    EXPECT_EQ(Form->cbPrinterIF->Text(), c.ShownPort);
    EXPECT_EQ(Form->cbPrinterIFCookroom->Text(), c.ShownKitchenPort);
    if (c.PickFirst) Pick(Form->cbPrinterIF, 0);
    // The page's own switch changed and saved: the rest goes as it stands.
    Click(Form->cbAutoCutPaperCookroom);
    const String cut = Setting("AutoCutPaperCookroom") == "True" ? "False" : "True";
    EXPECT_EQ(SaveSettings(), "设置保存完成！;");
    EXPECT_EQ(Setting("AutoCutPaperCookroom"), cut);
    EXPECT_EQ(Setting("CusShowDev"), IntToStr(c.SavedDevice));
    EXPECT_EQ(Setting("PrinterIF"), c.SavedPort);
    EXPECT_EQ(Setting("PrinterIFCookroom"), c.StoredKitchenPort);
    Turn(Form->suiPCSysSet, Form->suiTabSheet2);
  }
}

TEST_F(SysSetTest, UnsavedChangesAreDroppedWhenThePageChanges) {
  Open();
  const bool stored = Db->SysConfigure.AutodRound;
  // Charging page: change, leave to the dishes and come back.
  Turn(Form->suiPCSysSet, Form->tbCharge);
  EXPECT_EQ(Form->cbAutodRound->Checked(), stored);
  Click(Form->cbAutodRound);
  Pump();
  EXPECT_NE(Form->cbAutodRound->Checked(), stored);
  Turn(Form->suiPCSysSet, Form->suiTabSheet2);
  Turn(Form->suiPCSysSet, Form->tbCharge);
  EXPECT_EQ(Form->cbAutodRound->Checked(), stored) << "read again";
  // Charging then printing: the row is read again as well.
  Click(Form->cbAutodRound);
  Turn(Form->suiPCSysSet, Form->tbPrinterSet);
  Turn(Form->suiPCSysSet, Form->tbCharge);
  EXPECT_EQ(Form->cbAutodRound->Checked(), stored);
  EXPECT_EQ(Scalar("select AutodRound from SysConfigure").AsBoolean(), stored);
  // Closing the window with a change pending drops it too.
  Click(Form->cbAutodRound);
  Form->Close();
  Pump();
  Db->asSysConfigure->Close();
  Db->asSysConfigure->Open();
  EXPECT_EQ(Db->asSysConfigure->FieldByName("AutodRound")->AsBoolean(), stored);
}

// Settings the database refuses to store are not called saved: a warning
// says that nothing was stored, and the change is still there to save once
// the database takes writes again.
TEST_F(SysSetTest, SettingsTheDatabaseRefusesAreNotCalledSaved) {
  Open();
  const bool stored = Db->SysConfigure.AutodRound;
  Turn(Form->suiPCSysSet, Form->tbCharge);
  Click(Form->cbAutodRound);
  Pump();
  Boxes().clear();
  const TestWriteFault readOnly = ReadOnlyFault();
  Db->ADOMainC->ExecuteNative(readOnly.Put);
  Press(VK_RETURN);  // answers the message the save shows
  Form->atSaveClientSet->Execute();
  Pump();
  Db->ADOMainC->ExecuteNative(readOnly.Take);
  ASSERT_EQ(Boxes().size(), 1u) << BoxesText();
  EXPECT_EQ(Boxes()[0].Caption, "警告");
  EXPECT_EQ(Boxes()[0].Text.rfind(NotBookedText, 0), 0u) << Boxes()[0].Text;
  EXPECT_EQ(Scalar("select AutodRound from SysConfigure").AsBoolean(), stored);
  EXPECT_EQ(Db->SysConfigure.AutodRound, stored);
  EXPECT_FALSE(Db->ADOMainC->InTransaction());
  Boxes().clear();
  Press(VK_RETURN);
  Form->atSaveClientSet->Execute();
  Pump();
  EXPECT_EQ(BoxesText(), "设置保存完成！;");
  EXPECT_NE(Scalar("select AutodRound from SysConfigure").AsBoolean(), stored);
}

TEST_F(SysSetTest, PrinterSwitchesEnableTheirControlsOnly) {
  Exec("update SysConfigure set StartupFrontPrinter = 1, StartupCookroomPrinter = 1");
  Open();
  Turn(Form->suiPCSysSet, Form->tbPrinterSet);
  EXPECT_TRUE(Form->cbPrinterIF->Enabled());
  Click(Form->cbStartupFrontPrinter);
  Click(Form->cbStartupCookroomPrinter);
  Pump();
  for (TControl* c : std::initializer_list<TControl*>{Form->cbPrinterIF, Form->cbCheckoutPrint, Form->etPrintNum,
                                                      Form->cbRepSize, Form->cbAutoCutPaper, Form->etRepTitle1,
                                                      Form->etRepTail2, Form->cbPrinterIFCookroom,
                                                      Form->cbRepSizeCookroom, Form->etPrintNumCookroom,
                                                      Form->etRepTitleCookroom, Form->cbAutoCutPaperCookroom})
    EXPECT_FALSE(c->Enabled()) << c->Name();
  for (TControl* c : std::initializer_list<TControl*>{Form->cbAutoOpenMoneyBox, Form->cbSoundPromptCheckout,
                                                      Form->cbStartupCookroomSys})
    EXPECT_TRUE(c->Enabled()) << c->Name();
  SaveWindowPng(Form, "settings_printer");
}

TEST_F(SysSetTest, NumberFieldsRefuseWhatIsNotANumber) {
  Open();
  Turn(Form->suiPCSysSet, Form->tbCharge);
  SaveWindowPng(Form, "settings_charge");
  struct Case {
    TWinControl* Edit;
    const char* Typed;
    const char* Column;
  } cases[] = {{Form->etDiscount, "0.9-", "Discount"}, {Form->etDiscount, "", "Discount"},
               {Form->etAutoBackupTime, "-", "AutoBackupTime"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    const String before = Setting(c.Column);
    Retype(c.Edit, c.Typed);
    Boxes().clear();
    Press(VK_RETURN);
    Form->atSaveClientSet->Execute();
    Pump();
    EXPECT_EQ(BoxesText(), "请输入正确的数字！;");
    EXPECT_EQ(Setting(c.Column), before);
    EXPECT_TRUE(c.Edit->Focused());
    Turn(Form->suiPCSysSet, Form->suiTabSheet2);
    Turn(Form->suiPCSysSet, Form->tbCharge);
  }
  // A whole value is stored, and the rounding switch reaches the program.
  Retype(Form->etDiscount, "0.85");
  Retype(Form->etAutoBackupTime, "7");
  const bool round = Db->SysConfigure.AutodRound;
  Click(Form->cbAutodRound);
  Press(VK_RETURN);
  Form->atSaveClientSet->Execute();
  Pump();
  EXPECT_EQ(Setting("Discount"), "0.85");
  EXPECT_EQ(Setting("AutoBackupTime"), "7");
  EXPECT_EQ(Db->SysConfigure.AutodRound, !round);
  EXPECT_EQ(Db->SysConfigure.Discount, StrToCurr("0.85"));
}

// A number the column cannot hold, or a whole-bill discount that is no
// factor (0 gives the goods away, 88 after the "%" label charges 88 times,
// -5 pays the guest), typed and then saved with a click on "保存设置" (the
// focus leaves the edit on the way): a message, nothing saved, the typed
// text still there, and no "设置保存完成！" until it is right.
TEST_F(SysSetTest, NumbersTheColumnCannotHoldAreRefusedOnSave) {
  Open();
  struct Case {
    TsuiTabSheet* Page;
    TWinControl* Edit;
    const char* Typed;
    const char* Column;
    const char* Box;
    const char* Right;
  } cases[] = {
      {Form->tbCharge, Form->etDiscount, "1e309", "Discount", "请输入正确的数字！", "0.5"},
      {Form->tbCharge, Form->etAutoBackupTime, "99999999999", "AutoBackupTime", "输入的数字超出允许范围！", "2"},
      {Form->tbPrinterSet, Form->etPrintNum, "99999999999", "PrintNum", "输入的数字超出允许范围！", "2"},
      {Form->tbCharge, Form->etDiscount, "0", "Discount", DiscountRefusalText, "0.88"},
      {Form->tbCharge, Form->etDiscount, "88", "Discount", DiscountRefusalText, "1"},
      {Form->tbCharge, Form->etDiscount, "-5", "Discount", DiscountRefusalText, "0.9"},
      {Form->tbCharge, Form->etDiscount, "-0", "Discount", DiscountRefusalText, "0.95"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    Turn(Form->suiPCSysSet, c.Page);
    auto* save = dynamic_cast<TWinControl*>(
        Form->FindComponent(c.Page == Form->tbCharge ? "btSaveCharge" : "btSavePrinter"));
    ASSERT_NE(save, nullptr);
    const String before = Setting(c.Column);
    auto clickSave = [&] {
      Boxes().clear();
      SimulateClick(save->Handle(), save->Width() / 2, save->Height() / 2);
      Press(VK_RETURN);  // answers the message the save shows
      Pump();
    };
    Retype(c.Edit, c.Typed);
    WatchedWindow() = c.Edit->Handle();
    clickSave();
    // The message is about the text the edit shows, not a stored valid one.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Watched, c.Typed);
    EXPECT_EQ(BoxesText(), String(c.Box) + ";");
    EXPECT_EQ(Setting(c.Column), before);
    EXPECT_EQ(dynamic_cast<TCustomEdit*>(c.Edit)->Text(), c.Typed);
    EXPECT_TRUE(c.Edit->Focused());
    clickSave();
    EXPECT_EQ(BoxesText(), String(c.Box) + ";") << "still refused";
    // Put right, the same click saves.
    Retype(c.Edit, c.Right);
    clickSave();
    EXPECT_EQ(BoxesText(), "设置保存完成！;");
    EXPECT_EQ(Setting(c.Column), c.Right);
  }
  EXPECT_EQ(Db->SysConfigure.Discount, StrToCurr("0.95")) << "what the checkout multiplies by";
}

// Every number of the two settings pages, typed or pasted and saved with a
// click on "保存设置": the days between backups are a count, 0 or more, up
// to what its column holds; the copies of each receipt 0 to 99; the whole-bill
// discount is a factor of at most the two decimals it is shown with. A value
// outside is refused with a message over the typed text in the focused
// field and nothing is saved; one inside is saved as typed.
TEST_F(SysSetTest, SettingsAreSavedAsTypedOrRefused) {
  Exec("update SysConfigure set StartupFrontPrinter = 1, StartupCookroomPrinter = 1");
  Open();
  const char* const range = "输入的数字超出允许范围！";
  struct Case {
    TsuiTabSheet* Page;
    TCustomEdit* Edit;
    const char* Column;
    const char* Typed;
    const char* Box;  // nullptr: saved as typed
    bool Pasted = false;
  } cases[] = {
      {Form->tbCharge, Form->etAutoBackupTime, "AutoBackupTime", "-1", range},
      {Form->tbCharge, Form->etAutoBackupTime, "AutoBackupTime", "-5", range, true},
      {Form->tbCharge, Form->etAutoBackupTime, "AutoBackupTime", "0", nullptr},
      {Form->tbCharge, Form->etAutoBackupTime, "AutoBackupTime", "2147483647", nullptr},
      {Form->tbCharge, Form->etAutoBackupTime, "AutoBackupTime", "2147483648", range},
      {Form->tbPrinterSet, Form->etPrintNum, "PrintNum", "-1", range},
      {Form->tbPrinterSet, Form->etPrintNum, "PrintNum", "0", nullptr},
      {Form->tbPrinterSet, Form->etPrintNum, "PrintNum", "99", nullptr},
      {Form->tbPrinterSet, Form->etPrintNum, "PrintNum", "100", range},
      {Form->tbPrinterSet, Form->etPrintNum, "PrintNum", "2147483647", range},
      {Form->tbPrinterSet, Form->etPrintNum, "PrintNum", "2147483648", range},
      {Form->tbPrinterSet, Form->etPrintNumCookroom, "PrintNumCookroom", "-1", range},
      {Form->tbPrinterSet, Form->etPrintNumCookroom, "PrintNumCookroom", "0", nullptr},
      {Form->tbPrinterSet, Form->etPrintNumCookroom, "PrintNumCookroom", "99", nullptr},
      {Form->tbPrinterSet, Form->etPrintNumCookroom, "PrintNumCookroom", "100", range},
      {Form->tbPrinterSet, Form->etPrintNumCookroom, "PrintNumCookroom", "2147483647", range},
      {Form->tbPrinterSet, Form->etPrintNumCookroom, "PrintNumCookroom", "2147483648", range},
      {Form->tbCharge, Form->etDiscount, "Discount", "0.01", nullptr},
      {Form->tbCharge, Form->etDiscount, "Discount", "-1", DiscountRefusalText},
      {Form->tbCharge, Form->etDiscount, "Discount", "0", DiscountRefusalText},
      {Form->tbCharge, Form->etDiscount, "Discount", "1", nullptr},
      {Form->tbCharge, Form->etDiscount, "Discount", "1.01", DiscountRefusalText},
      {Form->tbCharge, Form->etDiscount, "Discount", "0.005", DiscountDecimalsText},
      {Form->tbCharge, Form->etDiscount, "Discount", "0.885", DiscountDecimalsText, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.Column) + " " + c.Typed + (c.Pasted ? " pasted" : " typed"));
    Turn(Form->suiPCSysSet, c.Page);
    auto* save = dynamic_cast<TWinControl*>(
        Form->FindComponent(c.Page == Form->tbCharge ? "btSaveCharge" : "btSavePrinter"));
    ASSERT_NE(save, nullptr);
    const Currency before = Scalar(String("select ") + c.Column + " from SysConfigure").AsCurrency();
    if (c.Pasted) {
      Clipboard()->SetAsText(c.Typed);
      Settle();
      c.Edit->SetFocus();
      c.Edit->SelectAll();
      Press('V', SIM_CONTROL);
      Settle();
    } else {
      Retype(c.Edit, c.Typed);
    }
    Boxes().clear();
    SimulateClick(save->Handle(), save->Width() / 2, save->Height() / 2);
    Press(VK_RETURN);  // answers the message the save shows
    Pump();
    EXPECT_EQ(BoxesText(), String(c.Box ? c.Box : "设置保存完成！") + ";");
    const Currency after = Scalar(String("select ") + c.Column + " from SysConfigure").AsCurrency();
    if (c.Box) {
      EXPECT_EQ(after, before);
      EXPECT_EQ(c.Edit->Text(), c.Typed);
      EXPECT_TRUE(c.Edit->Focused());
      Turn(Form->suiPCSysSet, Form->suiTabSheet2);  // drops what was refused
    } else {
      EXPECT_EQ(after, StrToCurr(c.Typed));
    }
  }
  EXPECT_EQ(Db->SysConfigure.Discount, Currency(1)) << "what the checkout multiplies by";
  EXPECT_EQ(Db->SysConfigure.AutoBackupTime, 2147483647);
}

// A paste (Ctrl+V, Shift+Insert) into a number of the settings pages goes
// through the filter of typing, as into the counter's number fields: what
// is no number, or could not be typed there, is refused with a message and
// the field keeps what it showed; a number goes in.
TEST_F(SysSetTest, PastesIntoSettingsNumbersGoThroughTheFilterOfTyping) {
  Exec("update SysConfigure set StartupFrontPrinter = 1, StartupCookroomPrinter = 1");
  Open();
  const String digits(10240, '9');
  struct Paste {
    const char* Text;
    bool Refused;
  } pastes[] = {{"NaN", true}, {digits.c_str(), true}, {"1;DROP TABLE x", true}, {"1e309", true}, {"12", false}};
  const std::pair<TsuiTabSheet*, TCustomEdit*> fields[] = {{Form->tbCharge, Form->etDiscount},
                                                           {Form->tbCharge, Form->etAutoBackupTime},
                                                           {Form->tbPrinterSet, Form->etPrintNum},
                                                           {Form->tbPrinterSet, Form->etPrintNumCookroom}};
  for (const auto& [page, edit] : fields) {
    Turn(Form->suiPCSysSet, page);
    for (const Paste& p : pastes) {
      for (bool shiftInsert : {false, true}) {
        SCOPED_TRACE(edit->Name() + " <- " + String(p.Text).substr(0, 16) + (shiftInsert ? " Shift+Insert" : ""));
        Retype(edit, "3");
        Clipboard()->SetAsText(p.Text);
        edit->SelectAll();
        Boxes().clear();
        if (shiftInsert) Press(VK_INSERT, SIM_SHIFT);
        else Press('V', SIM_CONTROL);
        if (p.Refused) Press(VK_RETURN);  // answers the refusal
        Settle();
        EXPECT_EQ(edit->Text(), p.Refused ? "3" : "12");
        EXPECT_EQ(BoxesText(), p.Refused ? String(PasteRefusedText) + ";" : String());
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Categories.

TEST_F(SysSetTest, CategoriesAreAddedRenamedAndRenumberedOnDelete) {
  Categories(5, 5);
  Exec("insert into Menu (MenuID, MenuName30, MenuName10, Price1, SortID, TypeID, IsWithout) "
       "values ('999', '五号二', 'whe', 8, 9, 5, 0)");
  Open();
  // Add: the next number; a name that differs only in letter case is refused.
  String caption;
  Run(Form->atAddMenuTypeInfo, {[&] {
                                  auto* d = Active<TMenuTypeInfoForm>();
                                  caption = d->suBaseForm->GetCaption();
                                  Type("Drinks");
                                  Press(VK_F5);
                                }});
  EXPECT_EQ(caption, "类别[增加]");
  EXPECT_EQ(Value("select TypeName from MenuType where TypeID = 6"), "Drinks");
  Run(Form->atAddMenuTypeInfo, {[] {
                                  Type("dRINKS");
                                  Press(VK_F5);
                                  Press(VK_RETURN);
                                },
                                [] { Press(VK_F4); }});
  EXPECT_EQ(BoxesText(), "类别名称重复！;");
  EXPECT_EQ(Count("MenuType", "TypeID > 0"), 6);

  // Edit: keeping its own name passes, another category's name is refused.
  ASSERT_TRUE(Db->asMenuType->Locate("TypeID", Variant(6), TLocateOptions{}));
  Run(Form->atEditMenuTypeInfo, {[&] {
                                   caption = Active<TMenuTypeInfoForm>()->suBaseForm->GetCaption();
                                   EXPECT_EQ(Active<TMenuTypeInfoForm>()->etMenuTypeName->Text(), "Drinks");
                                   Press(VK_F5);
                                 }});
  EXPECT_EQ(caption, "类别[修改]");
  Run(Form->atEditMenuTypeInfo, {[] {
                                   ClearFocusedEdit();
                                   Type("类2");
                                   Press(VK_F5);
                                   Press(VK_RETURN);
                                 },
                                 [] {
                                   ClearFocusedEdit();
                                   Type("饮品");
                                   Press(VK_F5);
                                 }});
  EXPECT_EQ(BoxesText(), "类别名称重复！;");
  EXPECT_EQ(Value("select TypeName from MenuType where TypeID = 6"), "饮品");

  // Delete: refused while a dish uses it.
  ASSERT_TRUE(Db->asMenuType->Locate("TypeID", Variant(3), TLocateOptions{}));
  Press(VK_RETURN);
  Form->atDeleteMenuTypeInfo->Execute();
  Pump();
  EXPECT_EQ(BoxesText(), "此类别已使用中，不能删除！;");
  // Category 3 unused: the last category (6) takes its number, with the
  // dish that was moved into it.
  Exec("update Menu set TypeID = 6 where TypeID = 3");
  Press('Y');
  Form->atDeleteMenuTypeInfo->Execute();
  Pump();
  EXPECT_EQ(BoxesText(), String(kDeleteQuestion) + ";");
  EXPECT_EQ(Column("select TypeName from MenuType where TypeID > 0 order by TypeID"),
            (std::vector<String>{"类1", "类2", "饮品", "类4", "类5"}));
  EXPECT_EQ(Column("select TypeID from Menu order by SortID"), (std::vector<String>{"1", "2", "3", "4", "5", "5"}));
  EXPECT_EQ(Db->asMenuType->RecordCount(), 5) << "the list is read again";
}

TEST_F(SysSetTest, CategoryMovesIntoTheFreedNumberWithItsDishes) {
  Categories(5, 0);
  Exec("insert into Menu (MenuID, MenuName30, MenuName10, Price1, SortID, TypeID, IsWithout) values "
       "('501', '五一', 'wy', 8, 1, 5, 0)");
  Exec("insert into Menu (MenuID, MenuName30, MenuName10, Price1, SortID, TypeID, IsWithout) values "
       "('502', '五二', 'we', 8, 2, 5, 0)");
  Open();
  // Answer No first: nothing changes.
  ASSERT_TRUE(Db->asMenuType->Locate("TypeID", Variant(3), TLocateOptions{}));
  Press('N');
  Form->atDeleteMenuTypeInfo->Execute();
  Pump();
  EXPECT_EQ(Count("MenuType", "TypeID > 0"), 5);
  Press('Y');
  Form->atDeleteMenuTypeInfo->Execute();
  Pump();
  EXPECT_EQ(Column("select TypeName from MenuType where TypeID > 0 order by TypeID"),
            (std::vector<String>{"类1", "类2", "类5", "类4"}));
  EXPECT_EQ(Column("select TypeID from Menu order by MenuID"), (std::vector<String>{"3", "3"}));
  // The last category alone.
  ASSERT_TRUE(Db->asMenuType->Locate("TypeID", Variant(4), TLocateOptions{}));
  Press('Y');
  Form->atDeleteMenuTypeInfo->Execute();
  Pump();
  EXPECT_EQ(Column("select TypeID from MenuType where TypeID > 0 order by TypeID"),
            (std::vector<String>{"1", "2", "3"}));
  EXPECT_EQ(Value("select TypeName from MenuType where TypeID = 0"), "套餐") << "set menus are never touched";
}

// ---------------------------------------------------------------------------
// Dishes.

TEST_F(SysSetTest, DishIdIsProposedFromTheHighestSortNumber) {
  struct Case {
    const char* Rows;  // MenuID:SortID pairs
    int Proposed;
    int MaxSortID;
  } cases[] = {
      {"", 1, 0},
      {"100302:5 200000:4", 100303, 5},  // higher ids elsewhere do not count
      {"7:1 TC003:2", 8, 2},             // a set menu added last is passed over
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Rows);
    Exec("delete from SetMenuList");
    Exec("delete from Menu");
    for (const String& pair : Words(c.Rows)) {
      const auto colon = pair.find(':');
      Exec("insert into Menu (MenuID, MenuName30, MenuName10, SortID, TypeID) values (" +
           SqlQuoted(pair.substr(0, colon)) + ", " + SqlQuoted("菜" + pair.substr(0, colon)) + ", " +
           SqlQuoted("c" + pair.substr(0, colon)) + ", " + pair.substr(colon + 1) + ", 1)");
    }
    int m = -1;
    EXPECT_EQ(Form->ProposedMenuID(m), c.Proposed);
    EXPECT_EQ(m, c.MaxSortID);
  }
}

TEST_F(SysSetTest, DishIsAddedWithKeysAndChecked) {
  Exec("delete from SetMenuList");
  Exec("delete from Menu");
  Open();
  Turn(Form->suiPCMenu, Form->tsMenuList);
  // The first dish of an empty table: id 1, SortID 1. Keys only: name,
  // Tab to the quick code, the unit letter, the price.
  String caption, code, unit, id;
  Run(Form->atAddMenuInfo, {[&] {
                              auto* d = Active<TMenuInfoEasyForm>();
                              caption = d->suBaseForm->GetCaption();
                              id = d->etMenuID->Text();
                              EXPECT_TRUE(d->etMenuID->ReadOnly());
                              EXPECT_EQ(d->etPrice1->Text(), "1.00");
                              EXPECT_EQ(d->frMenuTypeList->ChosenID(), 1);
                              Type("宫保鸡丁");
                              Settle();
                              code = d->etMenuName10->Text();
                              d->etUnit1->SetFocus();
                              Type("j");
                              Settle();
                              unit = d->etUnit1->Text();
                              Retype(d->etPrice1, "12.5");
                              Settle();
                              d->frMenuTypeList->cbMenuTypeList->SetFocus();
                              Press(VK_DOWN);
                              Press(VK_F5);
                            }});
  EXPECT_EQ(caption, "菜品信息[增加]");
  EXPECT_EQ(id, "1");
  EXPECT_EQ(code, "GBJD");
  EXPECT_EQ(unit, "斤");
  auto row = Query("select * from Menu");
  ASSERT_EQ(row->RecordCount(), 1);
  EXPECT_EQ(row->FieldByName("MenuID")->AsString(), "1");
  EXPECT_EQ(row->FieldByName("MenuName30")->AsString(), "宫保鸡丁");
  EXPECT_EQ(row->FieldByName("MenuName10")->AsString(), "GBJD");
  EXPECT_EQ(row->FieldByName("Unit1")->AsString(), "斤");
  EXPECT_EQ(row->FieldByName("Price1")->AsCurrency(), StrToCurr("12.5"));
  EXPECT_EQ(row->FieldByName("SortID")->AsInteger(), 1);
  EXPECT_EQ(row->FieldByName("TypeID")->AsInteger(), 2);
  EXPECT_FALSE(row->FieldByName("IsWithout")->AsBoolean());
  EXPECT_FALSE(row->FieldByName("IsWithout")->IsNull());
  EXPECT_EQ(Db->asMenuSysSet->RecordCount(), 1) << "listed at once";

  // Refusals in their order; each leaves the dialog open.
  struct Case {
    const char* Name;
    const char* Code;
    const char* Price;
    const char* Box;
  } cases[] = {
      {"", "x", "5", "请输入菜品名称！"},
      {"宫保鸡丁", "x", "5", "菜品名称重复！"},
      {"Cola", "", "5", "请输入拼音缩写！"},
      {"Cola", "GBJD", "5", "拼音缩写重复！"},
      {"Cola", "kl", "0", "价格不能为0.00！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Box);
    bool open = false;
    Run(Form->atAddMenuInfo, {[&] {
                                auto* d = Active<TMenuInfoEasyForm>();
                                Retype(d->etMenuName30, c.Name);
                                Retype(d->etMenuName10, c.Code);
                                Retype(d->etPrice1, c.Price);
                                Press(VK_F5);
                                Press(VK_RETURN);
                              },
                              [&] {
                                open = Active<TMenuInfoEasyForm>() != nullptr;
                                Press(VK_F4);
                              }});
    EXPECT_TRUE(open);
    EXPECT_EQ(BoxesText(), String(c.Box) + ";");
  }
  // A typed id that is taken.
  Run(Form->atAddMenuInfo, {[&] {
                              auto* d = Active<TMenuInfoEasyForm>();
                              Click(d->cbAutoMenuID);
                              Settle();
                              Retype(d->etMenuID, "1");
                              Retype(d->etMenuName30, "Cola");
                              Press(VK_F5);
                              Press(VK_RETURN);
                            },
                            [] { Press(VK_F4); }});
  EXPECT_EQ(BoxesText(), "菜品编码重复！;");
  EXPECT_EQ(Count("Menu"), 1);

  // Names with a quote, % and _ are stored and found as typed.
  Run(Form->atAddMenuInfo, {[&] {
                              auto* d = Active<TMenuInfoEasyForm>();
                              Type("O'Neil 50%_x");
                              Retype(d->etMenuName10, "o'n%_");
                              Press(VK_F5);
                            }});
  EXPECT_EQ(BoxesText(), "");
  EXPECT_EQ(Value("select MenuName30 from Menu where MenuID = '2'"), "O'Neil 50%_x");
  Run(Form->atAddMenuInfo, {[&] {
                              Type("o'neil 50%_X");
                              Press(VK_F5);
                              Press(VK_RETURN);
                            },
                            [] { Press(VK_F4); }});
  EXPECT_EQ(BoxesText(), "菜品名称重复！;");
  SaveWindowPng(Form, "settings_dishes");
}

// A dish number is kept as typed, leading zeros and all: 01001 is the
// number of a stored dish and is refused, 00007 is stored as 00007.
TEST_F(SysSetTest, DishNumberIsKeptAsTyped) {
  Categories(1, 0);
  Exec("insert into Menu (MenuID, MenuName30, MenuName10, Price1, SortID, TypeID, IsWithout) "
       "values ('01001', '鱼香肉丝盖饭', 'YXRSGF', 17.5, 1, 1, 0)");
  Open();
  Turn(Form->suiPCMenu, Form->tsMenuList);
  enum Then { kOK, kBackToNumber, kAutoAgain };
  struct Case {
    const char* id;
    const char* name;
    const char* boxes;
    std::vector<String> stored;  // the dish numbers afterwards, by SortID
    Then then = kOK;
    const char* retyped = "";  // typed over the number, back in its field, before F5 there
  };
  const Case cases[] = {
      {"01001", "宫保鸡丁盖饭", "菜品编码重复！;", {"01001"}},
      {"00007", "咖喱鸡盖饭", "", {"01001", "00007"}},
      // Back in the number field, its text now is the number.
      {"00009", "咖喱牛肉盖饭", "", {"01001", "00007", "00010"}, kBackToNumber, "00010"},
      // 自动 ticked again after a number was typed: the proposal, the
      // number after the latest dish's (00010), 11.
      {"00012", "番茄鸡蛋盖饭", "", {"01001", "00007", "00010", "11"}, kAutoAgain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const bool refused = *c.boxes != 0;
    Run(Form->atAddMenuInfo, {[&] {
                                auto* d = Active<TMenuInfoEasyForm>();
                                ASSERT_NE(d, nullptr);
                                Click(d->cbAutoMenuID);
                                Retype(d->etMenuID, c.id);
                                // Leaving the number field for the name.
                                Retype(d->etMenuName30, c.name);
                                Retype(d->etPrice1, "16");
                                if (c.then == kBackToNumber) Retype(d->etMenuID, c.retyped);
                                if (c.then == kAutoAgain) Click(d->cbAutoMenuID);
                                Press(VK_F5);
                                if (refused) Press(VK_RETURN);
                              },
                              [&] {
                                if (refused) {
                                  EXPECT_NE(Active<TMenuInfoEasyForm>(), nullptr) << "the dialog stays open";
                                  Press(VK_F4);
                                }
                              }});
    EXPECT_EQ(BoxesText(), c.boxes);
    EXPECT_EQ(Column("select MenuID from Menu order by SortID"), c.stored);
  }
}

// A dish number typed with leading zeros is shown, checked and stored as
// typed however the manager leaves the field (a click, Tab, Enter, F5 in the
// field) and however often: left, entered again and left again. 01001,
// the number of a stored dish, is refused on every way; the edit of a dish
// shows its number as stored and keeps it.
TEST_F(SysSetTest, DishNumberStaysAsTypedOnEveryWayOfLeaving) {
  Categories(1, 0);
  Exec("insert into Menu (MenuID, MenuName30, MenuName10, Price1, SortID, TypeID, IsWithout) "
       "values ('01001', '鱼香肉丝盖饭', 'YXRSGF', 17.5, 1, 1, 0)");
  Open();
  Turn(Form->suiPCMenu, Form->tsMenuList);
  // Each way leaves the number field, enters it again and leaves it again;
  // F5 follows where the focus is then (the last way in the number field).
  struct Way {
    const char* name;
    std::function<void(TMenuInfoEasyForm*)> leaveTwice;
  };
  const Way ways[] = {
      {"click", [](TMenuInfoEasyForm* d) {
         Click(d->etMenuName30);
         Click(d->etMenuID);
         Click(d->etMenuName30);
       }},
      {"Tab", [](TMenuInfoEasyForm* d) {
         d->etMenuID->SetFocus();
         Press(VK_TAB);
         Press(VK_TAB, SIM_SHIFT);
         Press(VK_TAB);
         Settle();
         EXPECT_FALSE(d->etMenuID->Focused());
       }},
      {"Enter", [](TMenuInfoEasyForm* d) {
         d->etMenuID->SetFocus();
         Press(VK_RETURN);
         Settle();
         EXPECT_FALSE(d->etMenuID->Focused());
         Click(d->etMenuID);
         Press(VK_RETURN);
         Settle();
       }},
      {"F5 in the field", [](TMenuInfoEasyForm* d) {
         Click(d->etMenuName30);
         Click(d->etMenuID);
         Click(d->etMenuName30);
         Click(d->etMenuID);
       }},
  };
  const char* const names[] = {"咖喱鸡盖饭", "番茄炒蛋饭", "红烧牛肉面", "宫保鸡丁盖饭"};
  const char* const ids[] = {"00008", "00010", "00700", "00009"};
  std::vector<String> stored = {"01001"};
  for (size_t i = 0; i < std::size(ways); ++i) {
    for (const char* id : {"01001", ids[i]}) {
      SCOPED_TRACE(String(ways[i].name) + " " + id);
      const bool taken = String(id) == "01001";
      std::vector<String> shown;
      Run(Form->atAddMenuInfo, {[&] {
                                  auto* d = Active<TMenuInfoEasyForm>();
                                  ASSERT_NE(d, nullptr);
                                  Retype(d->etMenuName30, names[i]);
                                  Retype(d->etPrice1, "16");
                                  Click(d->cbAutoMenuID);
                                  Retype(d->etMenuID, id);
                                  ways[i].leaveTwice(d);
                                  shown.push_back(d->etMenuID->Text());
                                  Press(VK_F5);
                                  if (taken) Press(VK_RETURN);
                                },
                                [&] {
                                  if (!taken) return;
                                  auto* d = Active<TMenuInfoEasyForm>();
                                  ASSERT_NE(d, nullptr) << "the dialog stays open";
                                  shown.push_back(d->etMenuID->Text());
                                  Press(VK_F4);
                                }});
      EXPECT_EQ(shown, std::vector<String>(taken ? 2 : 1, id)) << "the field shows the number typed";
      EXPECT_EQ(BoxesText(), taken ? "菜品编码重复！;" : "");
      if (!taken) stored.push_back(id);
      EXPECT_EQ(Column("select MenuID from Menu order by SortID"), stored);
    }
  }
  // The edit of a dish shows its number as stored and keeps it.
  ASSERT_TRUE(Db->asMenuSysSet->Locate("MenuID", Variant(String("00008")), TLocateOptions{}));
  String shown;
  Run(Form->atEditMenuInfo, {[&] {
                               auto* d = Active<TMenuInfoEasyForm>();
                               ASSERT_NE(d, nullptr);
                               shown = d->etStoredMenuID->Text();
                               Retype(d->etMenuName30, "咖喱牛肉盖饭");
                               Press(VK_F5);
                             }});
  EXPECT_EQ(shown, "00008");
  EXPECT_EQ(BoxesText(), "");
  EXPECT_EQ(Value("select MenuName30 from Menu where MenuID = '00008'"), "咖喱牛肉盖饭");
  EXPECT_EQ(Column("select MenuID from Menu order by SortID"), stored);
}

// Prices are money with two decimals: what has a third decimal or lies
// beyond any dish's price is refused with a message when adding and when
// editing; the dialog stays open and no row is stored or changed. The
// price edit refuses "e" and "-" with its message, and what is typed while
// the message is shown goes nowhere: "e5" typed after the price shown
// leaves it as it was.
TEST_F(SysSetTest, DishPriceKeepsTwoDecimals) {
  Categories(1, 1);
  Open();
  Turn(Form->suiPCMenu, Form->tsMenuList);
  const int dishes = Count("Menu");
  struct Case {
    const char* Typed;
    bool Whole;  // the whole text replaced, else typed after the text shown
    const char* Box;
  } cases[] = {
      {"12.345", true, "价格最多只能有两位小数！"},
      {"0.001", true, "价格最多只能有两位小数！"},
      {"e5", false, "这里只能输入数字和小数点！"},
      {"99999999999", true, "价格不能大于999999.99！"},
      {"1000000", true, "价格不能大于999999.99！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    bool open = false;
    String shown;
    Run(Form->atAddMenuInfo, {[&] {
                                auto* d = Active<TMenuInfoEasyForm>();
                                Type("价格菜");
                                Settle();
                                if (c.Whole) {
                                  Retype(d->etPrice1, c.Typed);
                                } else {
                                  d->etPrice1->SetFocus();
                                  Press(VK_END);
                                  Type(c.Typed);
                                }
                                Press(VK_F5);
                                Press(VK_RETURN);
                              },
                              [&] {
                                auto* d = Active<TMenuInfoEasyForm>();
                                open = d != nullptr;
                                if (d) shown = d->etPrice1->Text();
                                Press(VK_F4);
                              }});
    EXPECT_TRUE(open);
    EXPECT_EQ(BoxesText(), String(c.Box) + ";");
    EXPECT_EQ(Count("Menu"), dishes);
    if (!c.Whole) {
      EXPECT_EQ(shown, "1.00") << "the letter is refused, the digit typed while it is said goes nowhere";
    }
  }
  // Two decimals are stored exactly; an edit to three decimals is refused.
  Run(Form->atAddMenuInfo, {[&] {
                              auto* d = Active<TMenuInfoEasyForm>();
                              Type("价格菜");
                              Retype(d->etPrice1, "12.34");
                              Press(VK_F5);
                            }});
  EXPECT_EQ(BoxesText(), "");
  EXPECT_EQ(Scalar("select Price1 from Menu where MenuName30 = '价格菜'").AsCurrency(), StrToCurr("12.34"));
  ASSERT_TRUE(Db->asMenuSysSet->Locate("MenuName30", Variant(String("价格菜")), TLocateOptions{}));
  Run(Form->atEditMenuInfo, {[&] {
                               Retype(Active<TMenuInfoEasyForm>()->etPrice1, "12.345");
                               Press(VK_F5);
                               Press(VK_RETURN);
                             },
                             [] { Press(VK_F4); }});
  EXPECT_EQ(BoxesText(), "价格最多只能有两位小数！;");
  EXPECT_EQ(Scalar("select Price1 from Menu where MenuName30 = '价格菜'").AsCurrency(), StrToCurr("12.34"));
}

TEST_F(SysSetTest, DishEditKeepsItsIdCategoryAndStoredCode) {
  Categories(3, 3);
  Exec("update Menu set MenuName10 = 'mine', Unit1 = '份', AllowPriceChangeFlag = 1 where MenuID = '102'");
  Open();
  ASSERT_TRUE(Db->asMenuSysSet->Locate("MenuID", Variant(String("102")), TLocateOptions{}));
  String caption, id, code, price;
  bool idEnabled = true, allow = false;
  int category = 0;
  Run(Form->atEditMenuInfo, {[&] {
                               auto* d = Active<TMenuInfoEasyForm>();
                               caption = d->suBaseForm->GetCaption();
                               id = d->etStoredMenuID->Text();
                               idEnabled = d->etStoredMenuID->Enabled() || d->etMenuID->Visible();
                               code = d->etMenuName10->Text();
                               price = d->etPrice1->Text();
                               allow = d->cbAllowPriceChangeFlag->Checked();
                               category = d->frMenuTypeList->ChosenID();
                               // Another dish's name in other letter case is refused.
                               Retype(d->etMenuName30, "菜3");
                               Press(VK_F5);
                               Press(VK_RETURN);
                             },
                             [&] {
                               auto* d = Active<TMenuInfoEasyForm>();
                               Retype(d->etMenuName30, "鱼香肉丝");
                               Retype(d->etPrice1, "0");
                               Press(VK_F5);
                             }});
  EXPECT_EQ(caption, "菜品信息[修改]");
  EXPECT_EQ(id, "102");
  EXPECT_FALSE(idEnabled);
  EXPECT_EQ(code, "mine") << "the stored code, not the generated one";
  EXPECT_EQ(price, "10.00");
  EXPECT_TRUE(allow);
  EXPECT_EQ(category, 2);
  EXPECT_EQ(BoxesText(), "菜品名称重复！;");
  auto row = Query("select * from Menu where MenuID = '102'");
  EXPECT_EQ(row->FieldByName("MenuName30")->AsString(), "鱼香肉丝");
  EXPECT_EQ(row->FieldByName("MenuName10")->AsString(), "YXRS") << "the name replaced the code";
  EXPECT_EQ(row->FieldByName("TypeID")->AsInteger(), 2);
  EXPECT_EQ(row->FieldByName("SortID")->AsInteger(), 2);
  EXPECT_EQ(row->FieldByName("Price1")->AsCurrency(), Currency()) << "the price is not checked on editing";
  EXPECT_EQ(Db->asMenuSysSet->FieldByName("MenuID")->AsString(), "102") << "back on the edited row";

  // Cancelling changes nothing; a dish in a set menu cannot be deleted.
  Run(Form->atEditMenuInfo, {[] {
                               Type("x");
                               Press(VK_F4);
                             }});
  EXPECT_EQ(Value("select MenuName30 from Menu where MenuID = '102'"), "鱼香肉丝");
  Exec("insert into SetMenuList (SetMenuID, MenuID, Number) values ('TC001', '102', 1)");
  Press(VK_RETURN);
  Form->atDeleteMenuInfo->Execute();
  Pump();
  EXPECT_EQ(BoxesText(), "菜品使用中，不能删除！;");
  Exec("delete from SetMenuList");
  Press('Y');
  Form->atDeleteMenuInfo->Execute();
  Pump();
  EXPECT_EQ(Column("select MenuID from Menu order by SortID"), (std::vector<String>{"101", "103"}));
}

// ---------------------------------------------------------------------------
// Remarks, discounts, return reasons.

TEST_F(SysSetTest, RemarksAreNumberedWithTheirCodes) {
  Exec("delete from Additional");
  Open();
  Turn(Form->suiPCSysSet, Form->suiTabSheet5);
  // Twelve remarks through the dialog: numbers 1 .. 12, codes "01" .. "12".
  for (int k = 1; k <= 12; ++k) {
    Run(Form->atAddMemoInfo, {[k] {
                                Type("备注" + IntToStr(k));
                                Press(VK_F5);
                              }});
  }
  EXPECT_EQ(BoxesText(), "");
  EXPECT_EQ(Value("select AdditionalNameID from Additional where SortID = 1"), "01");
  EXPECT_EQ(Value("select AdditionalNameID from Additional where SortID = 10"), "10");
  EXPECT_EQ(Value("select AdditionalName10 from Additional where SortID = 10"), "BZ10");
  EXPECT_EQ(Value("select Operators from Additional where SortID = 3"), "+");
  // A stored name is refused on adding only.
  Run(Form->atAddMemoInfo, {[] {
                              Type("备注3");
                              Press(VK_F5);
                              Press(VK_RETURN);
                            },
                            [] { Press(VK_F4); }});
  EXPECT_EQ(BoxesText(), "备注名称重复！;");
  EXPECT_EQ(Count("Additional"), 12) << "the cancelled row is dropped";
  ASSERT_TRUE(Db->asAdditionalSysSet->Locate("SortID", Variant(5), TLocateOptions{}));
  String caption;
  Run(Form->atEditMemoInfo, {[&] {
                               auto* d = Active<TMemoInfoForm>();
                               caption = d->suBaseForm->GetCaption();
                               Retype(d->etAdditionalName20, "备注3");
                               Press(VK_F5);
                             }});
  EXPECT_EQ(caption, "菜品备注[修改]");
  EXPECT_EQ(BoxesText(), "");
  EXPECT_EQ(Value("select AdditionalName20 from Additional where SortID = 5"), "备注3");
  // Deleting remark 4 of 12: the twelfth takes number 4 and code "04".
  ASSERT_TRUE(Db->asAdditionalSysSet->Locate("SortID", Variant(4), TLocateOptions{}));
  Press('Y');
  Form->atDeleteMemoInfo->Execute();
  Pump();
  EXPECT_EQ(BoxesText(), String(kDeleteQuestion) + ";");
  auto row = Query("select * from Additional where SortID = 4");
  ASSERT_EQ(row->RecordCount(), 1);
  EXPECT_EQ(row->FieldByName("AdditionalName20")->AsString(), "备注12");
  EXPECT_EQ(row->FieldByName("AdditionalName10")->AsString(), "BZ12");
  EXPECT_EQ(Trim(row->FieldByName("AdditionalNameID")->AsString()), "04");
  EXPECT_EQ(Value("select max(SortID) from Additional"), "11");
  EXPECT_EQ(Db->asAdditionalSysSet->FieldByName("SortID")->AsInteger(), 4) << "back on the same row number";
  SaveWindowPng(Form, "settings_remarks");
}

// A manager who types the remark the moment its dialog opens (the keys
// waiting before the dialog shows) gets its quick code as well.
TEST_F(SysSetTest, ARemarkTypedStraightAwayGetsItsQuickCode) {
  Exec("delete from Additional");
  Open();
  Turn(Form->suiPCSysSet, Form->suiTabSheet5);
  SimulateText("少冰");
  SimulateKey(VK_F5);
  Form->atAddMemoInfo->Execute();
  Pump();
  EXPECT_EQ(BoxesText(), "");
  EXPECT_EQ(Value("select AdditionalName10 from Additional where AdditionalName20 = '少冰'"), "SB");
  // Editing: the dialog's own filling keeps a code the user chose; typing
  // over the name makes a new one.
  Exec("update Additional set AdditionalName10 = 'XB' where AdditionalName20 = '少冰'");
  Db->asAdditionalSysSet->Close();
  Db->asAdditionalSysSet->Open();
  ASSERT_TRUE(Db->asAdditionalSysSet->Locate("AdditionalName20", Variant(String("少冰")), TLocateOptions{}));
  Run(Form->atEditMemoInfo, {[] { Press(VK_F5); }});
  EXPECT_EQ(Value("select AdditionalName10 from Additional where AdditionalName20 = '少冰'"), "XB");
  Run(Form->atEditMemoInfo, {[&] {
                               Retype(Active<TMemoInfoForm>()->etAdditionalName20, "多冰");
                               Press(VK_F5);
                             }});
  EXPECT_EQ(BoxesText(), "");
  EXPECT_EQ(Value("select AdditionalName10 from Additional where AdditionalName20 = '多冰'"), "DB");
}

TEST_F(SysSetTest, DiscountsAndReturnReasonsKeepTheirNumbers) {
  Open();
  Turn(Form->suiPCSysSet, Form->suiTabSheet5);
  Turn(Form->suiPCAdditional, Form->tsDiscount);
  // A discount: any factor passes, 0 too; a factor that is no number does not.
  Run(Form->atAddDiscountInfo, {[] {
                                  auto* d = Active<TDiscountInfoForm>();
                                  EXPECT_EQ(d->suBaseForm->GetCaption(), "打折设置[增加]");
                                  Press(VK_F5);
                                  Press(VK_RETURN);
                                  Retype(d->etDiscountName16, "员工价");
                                  Retype(d->etDiscount, "0.7.");
                                  Press(VK_F5);
                                  Press(VK_RETURN);
                                  Retype(d->etDiscount, "0");
                                  Press(VK_F5);
                                }});
  EXPECT_EQ(BoxesText(), "请输入打折名称！;请输入正确的数字！;");
  auto row = Query("select * from Discount where SortID = 3");
  ASSERT_EQ(row->RecordCount(), 1);
  EXPECT_EQ(row->FieldByName("DiscountName16")->AsString(), "员工价");
  EXPECT_EQ(row->FieldByName("Discount")->AsCurrency(), Currency());
  // Left by Tab, a factor that is no number is refused at the save as well,
  // over the typed text: the stored one is never saved in its place.
  ASSERT_TRUE(Db->asDiscountSysSet->Locate("SortID", Variant(3), TLocateOptions{}));
  Boxes().clear();
  String shown;
  Run(Form->atEditDiscountInfo, {[] {
                                   auto* d = Active<TDiscountInfoForm>();
                                   Retype(d->etDiscount, "0.7.");
                                   Press(VK_TAB);
                                   Press(VK_F5);
                                   Press(VK_RETURN);
                                 },
                                 [&] {
                                   auto* d = Active<TDiscountInfoForm>();
                                   if (!d) return ADD_FAILURE() << "the dialog closed";
                                   shown = d->etDiscount->Text();
                                   Retype(d->etDiscount, "0.75");
                                   Press(VK_TAB);
                                   Press(VK_F5);
                                 }});
  EXPECT_EQ(BoxesText(), "请输入正确的数字！;");
  EXPECT_EQ(shown, "0.7.");
  EXPECT_EQ(Scalar("select Discount from Discount where SortID = 3").AsCurrency(), StrToCurr("0.75"));
  // Deleting the first of three: the third becomes number 1.
  ASSERT_TRUE(Db->asDiscountSysSet->Locate("SortID", Variant(1), TLocateOptions{}));
  Press('Y');
  Form->atDeleteDiscountInfo->Execute();
  Pump();
  EXPECT_EQ(Column("select DiscountName16 from Discount order by SortID"), (std::vector<String>{"员工价", "55折"}));

  // A return reason: its quick code follows the typed name.
  EXPECT_EQ(BoxesText(), String(kDeleteQuestion) + ";");
  Turn(Form->suiPCAdditional, Form->tsExitOrder);
  const int before = Count("ExitOrder");
  Run(Form->atAddExitReason, {[] {
                                Press(VK_F5);
                                Press(VK_RETURN);
                                Type("上错菜");
                                Press(VK_F5);
                              }});
  EXPECT_EQ(BoxesText(), "请输入退单名称！;");
  auto reason = Query("select * from ExitOrder where SortID = " + IntToStr(before + 1));
  ASSERT_EQ(reason->RecordCount(), 1);
  EXPECT_EQ(reason->FieldByName("ExitOrderName16")->AsString(), "上错菜");
  EXPECT_EQ(reason->FieldByName("ExitOrderName10")->AsString(), "SCC");
  // Deleting the last one only deletes it.
  Press('Y');
  Form->atDeleteExitReason->Execute();
  Pump();
  EXPECT_EQ(Count("ExitOrder"), before);
  EXPECT_EQ(Value("select max(SortID) from ExitOrder"), IntToStr(before));
}

TEST_F(SysSetTest, EmptyListsAnswerAndOpenNoDialog) {
  for (const char* table : {"MenuType where TypeID > 0", "SetMenuList", "Menu", "Additional", "Discount", "ExitOrder",
                            "Employee where EMPID <> 'Admin'"})
    Exec(String("delete from ") + table);
  Open();
  for (TAction* a : {Form->atEditMenuTypeInfo, Form->atDeleteMenuTypeInfo, Form->atEditMenuInfo,
                     Form->atDeleteMenuInfo, Form->atEditMemoInfo, Form->atDeleteMemoInfo, Form->atEditDiscountInfo,
                     Form->atDeleteDiscountInfo, Form->atEditExitReason, Form->atDeleteExitReason,
                     Form->atEditEmpInfo, Form->atDeleteEmpInfo, Form->atEditEmpInfoOP, Form->atDeleteEmpInfoOP}) {
    SCOPED_TRACE(a->Name());
    Press(VK_RETURN);
    a->Execute();
    Pump();
    EXPECT_EQ(Screen->ActiveForm(), Form) << "no dialog";
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Caption, "提示");
    EXPECT_EQ(BoxesText(), "没有记录可以操作！;");
  }
  // A dish needs a category first.
  Run(Form->atAddMenuInfo, {[] {
                              Type("可乐");
                              Press(VK_F5);
                              Press(VK_RETURN);
                            },
                            [] { Press(VK_F4); }});
  EXPECT_EQ(BoxesText(), "请增加菜品类别！;");
  EXPECT_EQ(Count("Menu"), 0);
}

// ---------------------------------------------------------------------------
// Staff.

TEST_F(SysSetTest, WaitersAndOperatorsAreKeptApart) {
  Open();
  Turn(Form->suiPCSysSet, Form->tbServiceEMP);
  SaveWindowPng(Form, "settings_waiters");
  String caption;
  // An id that any staff member has, the built-in Admin included, is refused.
  Run(Form->atAddEmpInfo, {[&] {
                             auto* d = Active<TEmpInfoForm>();
                             caption = d->suBaseForm->GetCaption();
                             Type("admin");
                             Press(VK_F5);
                             Press(VK_RETURN);
                             Retype(d->etEMPID, "W01");
                             Press(VK_F5);
                             Press(VK_RETURN);
                             Retype(d->etEMPName, "李娜");
                             Click(d->lbFemale);
                             Retype(d->etPassword, "123");
                             Press(VK_F5);
                           }});
  EXPECT_EQ(caption, "服务员信息[增加]");
  EXPECT_EQ(BoxesText(), "员工工号重复！;请输入员工姓名！;");
  auto row = Query("select * from Employee where EMPID = 'W01'");
  ASSERT_EQ(row->RecordCount(), 1);
  EXPECT_EQ(row->FieldByName("EMPName")->AsString(), "李娜");
  EXPECT_EQ(row->FieldByName("Sex")->AsString(), "女");
  EXPECT_EQ(row->FieldByName("IsOP")->AsInteger(), 1);
  EXPECT_TRUE(Db->asEmployeeSysSet->Locate("EMPID", Variant(String("W01")), TLocateOptions{}));

  Turn(Form->suiPCSysSet, Form->tbOPEMP);
  Run(Form->atAddEmpInfoOP, {[&] {
                               auto* d = Active<TEmpInfoForm>();
                               caption = d->suBaseForm->GetCaption();
                               Type("W01");
                               Retype(d->etEMPName, "重复");
                               Press(VK_F5);
                               Press(VK_RETURN);
                               Retype(d->etEMPID, "0002");
                               Press(VK_F5);
                             }});
  EXPECT_EQ(caption, "操作员信息[增加]");
  EXPECT_EQ(BoxesText(), "员工工号重复！;");
  EXPECT_EQ(Value("select IsOP from Employee where EMPID = '0002'"), "0");
  EXPECT_FALSE(Db->asOPEMPSysSet->Locate("EMPID", Variant(String("Admin")), TLocateOptions{})) << "Admin is not listed";
  // Edit: the id cannot be changed; a name is needed.
  ASSERT_TRUE(Db->asOPEMPSysSet->Locate("EMPID", Variant(String("0002")), TLocateOptions{}));
  bool idEnabled = true;
  Run(Form->atEditEmpInfoOP, {[&] {
                                auto* d = Active<TEmpInfoForm>();
                                idEnabled = d->etEMPID->Enabled();
                                Retype(d->etEMPName, "");
                                Press(VK_F5);
                                Press(VK_RETURN);
                                Retype(d->etEMPName, "王芳");
                                Press(VK_F5);
                              }});
  EXPECT_FALSE(idEnabled);
  EXPECT_EQ(BoxesText(), "请输入员工姓名！;");
  EXPECT_EQ(Value("select EMPName from Employee where EMPID = '0002'"), "王芳");
  Press('Y');
  Form->atDeleteEmpInfoOP->Execute();
  Pump();
  EXPECT_EQ(Count("Employee", "EMPID = '0002'"), 0);
  EXPECT_EQ(Count("Employee", "EMPID = 'W01'"), 1);
}

// ---------------------------------------------------------------------------
// The main window opens the window; the cashier window sees its changes.

class SysSetCashierTest : public SysSetTest {
 protected:
  void Start() {
    Main = new TKCGLMDMainForm(nullptr);
    script.Set({[] { Press(VK_TAB); }, [] { Type("583160"); }, [] { Press(VK_F5); }});
    script.Attach();
    Main->Show();
    Pump();
    script.Detach();
    ASSERT_TRUE(Main->Visible());
  }
  // Opens 系统设置 with a click on its button, as quickly after the last
  // time as a test runs; OnWindow runs on the window, Nested on the dialogs
  // it opens.
  void WithSettings(std::function<void(TSysSetEasyKCForm*)> OnWindow, std::vector<std::function<void()>> Nested = {}) {
    auto* button = dynamic_cast<TWinControl*>(Main->FindComponent("btSysSetBase"));
    ASSERT_NE(button, nullptr);
    std::vector<std::function<void()>> steps{[this, OnWindow] {
      auto* f = Active<TSysSetEasyKCForm>();
      ASSERT_NE(f, nullptr);
      OnWindow(f);
      f->Close();
    }};
    for (auto& n : Nested) steps.push_back(n);
    script.Set(std::move(steps));
    script.Attach();
    Click(button);
    Pump();
    script.Detach();
  }
  // Adds the dish of that code to the cashier's order, as typed.
  void Sell(const String& Code) {
    Main->etOrderNum->SetValue(1);
    Main->etMenuID->SetText("");
    Main->etMenuID->SetFocus();
    Type(Code);
    Press(VK_RETURN);
    Pump();
  }
  String LastLinePrice(const String& OrderID) {
    return Value("select Price from OrderList where OrderID = " + SqlQuoted(OrderID) + " order by SortID desc");
  }
  // The amount due the checkout dialog shows for the order on screen.
  String AmountDue() {
    String due;
    script.Set({[&] {
                  if (auto* c = Active<TOthCheckOutForm>()) due = c->lbDiscountPaidUpM->Caption();
                },
                [] { Press(VK_F4); }});
    script.Attach();
    Main->atCheckoutBase->Execute();
    Pump();
    script.Detach();
    return due;
  }
};

TEST_F(SysSetCashierTest, DishesPricesAndRoundingReachTheCashierAtOnce) {
  Exec("update SysConfigure set AutodRound = 0, AutoTruncInt = 0");
  Db->LoadSysConfigure();
  Start();
  const int before = Main->atStartOrderBase->ShortCut();
  String caption, id;
  WithSettings(
      [&](TSysSetEasyKCForm* f) {
        caption = f->Caption();
        Turn(f->suiPCMenu, f->tsMenuList);
        f->atAddMenuInfo->Execute();
        id = Db->asMenuSysSet->Locate("MenuName30", Variant(String("七号测试菜")), TLocateOptions{})
                 ? Db->asMenuSysSet->FieldByName("MenuID")->AsString()
                 : String();
      },
      {[] {
        auto* d = Active<TMenuInfoEasyForm>();
        ASSERT_NE(d, nullptr);
        Type("七号测试菜");
        Retype(d->etPrice1, "12.5");
        Press(VK_F5);
      }});
  EXPECT_EQ(caption, "快餐系统设置");
  EXPECT_EQ(Main->atStartOrderBase->ShortCut(), before) << "the keys are on again";
  ASSERT_FALSE(id.empty());
  // Found by its quick code and sold at its price.
  const String order = Main->OrderID();
  const String code = Value("select MenuName10 from Menu where MenuID = " + SqlQuoted(id));
  EXPECT_EQ(code, "QHCSC");
  Sell(code);
  EXPECT_EQ(Count("OrderList", "OrderID = " + SqlQuoted(order) + " and MenuID = " + SqlQuoted(id)), 1);
  EXPECT_EQ(LastLinePrice(order), "12.5");

  // A new price, and rounding switched on.
  WithSettings(
      [&](TSysSetEasyKCForm* f) {
        Turn(f->suiPCMenu, f->tsMenuList);
        ASSERT_TRUE(Db->asMenuSysSet->Locate("MenuID", Variant(id), TLocateOptions{}));
        f->atEditMenuInfo->Execute();
        Turn(f->suiPCSysSet, f->tbCharge);
        Click(f->cbAutodRound);
        Press(VK_RETURN);  // answers "设置保存完成！"
        f->atSaveClientSet->Execute();
      },
      {[] {
        auto* d = Active<TMenuInfoEasyForm>();
        ASSERT_NE(d, nullptr);
        Retype(d->etPrice1, "15");
        Press(VK_F5);
      }});
  Sell(id);
  EXPECT_EQ(LastLinePrice(order), "15");
  EXPECT_EQ(AmountDue(), "28.00") << "27.50 rounded";
  WithSettings([&](TSysSetEasyKCForm* f) {
    Turn(f->suiPCSysSet, f->tbCharge);
    Click(f->cbAutodRound);
    Press(VK_RETURN);
    f->atSaveClientSet->Execute();
  });
  EXPECT_EQ(AmountDue(), "27.50");
}

// A dish's name and price edited in the settings are what the cashier's
// dish list shows as soon as the settings close, nothing typed since.
TEST_F(SysSetCashierTest, ADishEditedInTheSettingsIsListedAsEditedAtOnce) {
  Start();
  auto listed = [this] {
    EXPECT_TRUE(Main->asTMVKC->Locate("MenuID", Variant(String("01001")), TLocateOptions{}));
    return Main->asTMVKC->FieldByName("MenuName30")->AsString() + " " +
           FormatCurr("0.00", Main->asTMVKC->FieldByName("Price1")->AsCurrency());
  };
  ASSERT_EQ(listed(), "鱼香肉丝盖饭 17.50");
  WithSettings(
      [&](TSysSetEasyKCForm* f) {
        Turn(f->suiPCMenu, f->tsMenuList);
        ASSERT_TRUE(Db->asMenuSysSet->Locate("MenuID", Variant(String("01001")), TLocateOptions{}));
        f->atEditMenuInfo->Execute();
      },
      {[] {
        auto* d = Active<TMenuInfoEasyForm>();
        ASSERT_NE(d, nullptr);
        Retype(d->etMenuName30, "鱼香茄子盖饭");
        Retype(d->etPrice1, "18.5");
        Press(VK_F5);
      }});
  ASSERT_EQ(Value("select Price1 from Menu where MenuID = '01001'"), "18.5");
  EXPECT_EQ(Main->etMenuID->Text(), "");
  EXPECT_EQ(listed(), "鱼香茄子盖饭 18.50");
}

// A set menu (category 0, not in the category list) edited through the
// dialog: it shows its category and id as stored, may not change its
// category, and saves the new price while it stays a set menu; sold at the
// cashier it is a set-menu line with its parts.
TEST_F(SysSetCashierTest, ASetMenuEditedStaysASetMenuAndSellsWithItsParts) {
  Start();
  const int parts = Count("SetMenuList", "SetMenuID = 'TC003'");
  ASSERT_GT(parts, 0);
  String category, id;
  bool categoryEnabled = true;
  WithSettings(
      [&](TSysSetEasyKCForm* f) {
        Turn(f->suiPCMenu, f->tsMenuList);
        ASSERT_TRUE(Db->asMenuSysSet->Locate("MenuID", Variant(String("TC003")), TLocateOptions{}));
        f->atEditMenuInfo->Execute();
      },
      {[&] {
        auto* d = Active<TMenuInfoEasyForm>();
        ASSERT_NE(d, nullptr);
        category = d->frMenuTypeList->cbMenuTypeList->Text();
        categoryEnabled = d->frMenuTypeList->cbMenuTypeList->Enabled();
        id = d->etStoredMenuID->Text();
        Retype(d->etPrice1, "11");
        Press(VK_F5);
      }});
  EXPECT_EQ(category, Value("select TypeName from MenuType where TypeID = 0"));
  EXPECT_FALSE(categoryEnabled);
  EXPECT_EQ(id, "TC003");
  auto dish = Query("select * from Menu where MenuID = 'TC003'");
  EXPECT_EQ(dish->FieldByName("TypeID")->AsInteger(), 0);
  EXPECT_EQ(dish->FieldByName("Price1")->AsCurrency(), StrToCurr("11"));
  EXPECT_EQ(dish->FieldByName("MenuName30")->AsString(), "早餐套餐");

  const String order = Main->OrderID();
  Sell("TC003");
  auto line = Query("select * from OrderList where OrderID = " + SqlQuoted(order) + " and MenuID = 'TC003'");
  ASSERT_FALSE(line->IsEmpty());
  EXPECT_TRUE(line->FieldByName("IsSetMenu")->AsBoolean());
  EXPECT_EQ(line->FieldByName("Price")->AsCurrency(), StrToCurr("11"));
  EXPECT_EQ(Count("OrderListSet", "OrderID = " + SqlQuoted(order) + " and SetMenuID = 'TC003'"), parts);
}

TEST_F(SysSetCashierTest, PagesAndDishDialogLookFinished) {
  Start();
  WithSettings(
      [&](TSysSetEasyKCForm* f) {
        const std::pair<TsuiTabSheet*, const char*> pages[] = {
            {f->suiTabSheet2, "settings_page_dishes"}, {f->suiTabSheet5, "settings_page_extras"},
            {f->tbServiceEMP, "settings_page_waiters"}, {f->tbOPEMP, "settings_page_operators"},
            {f->tbCharge, "settings_page_charge"},     {f->tbPrinterSet, "settings_page_printer"}};
        for (const auto& [page, name] : pages) {
          Turn(f->suiPCSysSet, page);
          SaveWindowPng(f, name);
        }
        Turn(f->suiPCSysSet, f->suiTabSheet2);
        Turn(f->suiPCMenu, f->tsMenuList);
        SaveWindowPng(f, "settings_page_dish_list");
        f->atEditMenuInfo->Execute();
      },
      {[] {
        SaveWindowPng(Screen->ActiveForm(), "settings_dish_dialog");
        Press(VK_F4);
      }});
}

// A whole-bill factor stored with more decimals than two (an older
// version's 0.865) is shown with them on the charging page, so that what
// the manager reads is what the checkout charges, and a save that did not
// touch it keeps it.
TEST_F(SysSetTest, AStoredWholeBillFactorIsShownWithItsDecimals) {
  Exec("update SysConfigure set StartupDiscount = 1, Discount = 0.865");
  Open();
  Turn(Form->suiPCSysSet, Form->tbCharge);
  EXPECT_EQ(Form->etDiscount->Text(), "0.865");
  auto* save = dynamic_cast<TWinControl*>(Form->FindComponent("btSaveCharge"));
  ASSERT_NE(save, nullptr);
  Boxes().clear();
  SimulateClick(save->Handle(), save->Width() / 2, save->Height() / 2);
  Press(VK_RETURN);  // answers the message the save shows
  Pump();
  EXPECT_EQ(BoxesText(), "设置保存完成！;");
  EXPECT_EQ(Scalar("select Discount from SysConfigure").AsCurrency(), StrToCurr("0.865"));
}

// ---------------------------------------------------------------------------
// Another PC of the shop writing meanwhile.

// A row the window read and the user changed is not written over what
// another PC changed in it since: the user is told, and the window shows
// the row as stored. The settings page, a dish, a category and a remark.
TEST_F(SysSetTest, AnEditIsNotWrittenOverWhatAnotherPCChangedMeanwhile) {
  Categories(3, 3);
  Exec("delete from Additional");
  Exec("insert into Additional (AdditionalNameID, AdditionalName20, AdditionalName10, Operators, Price1, SortID, "
       "IsUse) values ('01', '少辣', 'SL', '+', 0, 1, 1)");
  Open();
  const String told = String(kRowChangedText) + ";";
  struct Case {
    const char* What;
    std::function<void()> Show;  // the page and the row
    const char* Elsewhere;       // the other PC's statement while the user types
    std::function<void()> Edit;  // the user's change, saved
    const char* Stored;          // the condition of the row holding the other PC's value
  };
  const Case cases[] = {
      {"the settings page", [&] { Turn(Form->suiPCSysSet, Form->tbCharge); }, "update SysConfigure set Discount = 0.9",
       [&] {
         Retype(Form->etDiscount, "0.85");
         Press(VK_RETURN);
         Form->atSaveClientSet->Execute();
         Pump();
       },
       "abs(Discount - 0.9) < 0.00005"},
      {"a dish", [&] { ASSERT_TRUE(Db->asMenuSysSet->Locate("MenuID", Variant(String("102")), TLocateOptions{})); },
       "update Menu set Price1 = 18 where MenuID = '102'",
       [&] {
         Run(Form->atEditMenuInfo, {[] {
                                      Retype(Active<TMenuInfoEasyForm>()->etPrice1, "20");
                                      Press(VK_F5);
                                      Press(VK_RETURN);
                                    }});
       },
       "MenuID = '102' and Price1 = 18"},
      {"a category", [&] { ASSERT_TRUE(Db->asMenuType->Locate("TypeID", Variant(2), TLocateOptions{})); },
       "update MenuType set TypeName = '他处类别' where TypeID = 2",
       [&] {
         Run(Form->atEditMenuTypeInfo, {[] {
                                          Retype(Active<TMenuTypeInfoForm>()->etMenuTypeName, "新类名");
                                          Press(VK_F5);
                                          Press(VK_RETURN);
                                        }});
       },
       "TypeID = 2 and TypeName = '他处类别'"},
      {"a remark",
       [&] {
         Turn(Form->suiPCSysSet, Form->suiTabSheet5);
         ASSERT_TRUE(Db->asAdditionalSysSet->Locate("SortID", Variant(1), TLocateOptions{}));
       },
       "update Additional set AdditionalName20 = '他处备注' where SortID = 1",
       [&] {
         Run(Form->atEditMemoInfo, {[] {
                                      Retype(Active<TMemoInfoForm>()->etAdditionalName20, "多辣");
                                      Press(VK_F5);
                                      Press(VK_RETURN);
                                    }});
       },
       "SortID = 1 and AdditionalName20 = '他处备注'"},
  };
  const char* const tables[] = {"SysConfigure", "Menu", "MenuType", "Additional"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.What);
    c.Show();
    AtAnotherPC(c.Elsewhere);
    Boxes().clear();
    c.Edit();
    EXPECT_EQ(BoxesText(), told);
    EXPECT_EQ(Count(tables[i], c.Stored), 1);
  }
  EXPECT_EQ(Db->SysConfigure.Discount, StrToCurr("0.9")) << "the settings read again";
}

// A category or a dish the user asked to delete while it was unused, and
// that another PC put into use while the question was shown, stays; the
// user is told why, as when it was in use before.
TEST_F(SysSetTest, ADeletionOfWhatAnotherPCPutIntoUseMeanwhileIsRefused) {
  Categories(3, 2);
  Open();
  struct Case {
    const char* What;
    std::function<void()> Locate;
    TAction* Action;
    const char* Elsewhere;
    const char* Told;
    const char* Table;
    const char* Kept;
  };
  const Case cases[] = {
      {"a category", [&] { ASSERT_TRUE(Db->asMenuType->Locate("TypeID", Variant(3), TLocateOptions{})); },
       Form->atDeleteMenuTypeInfo,
       "insert into Menu (MenuID, MenuName30, MenuName10, Price1, SortID, TypeID, IsWithout) values "
       "('109', '新菜', 'XC', 10, 9, 3, 0)",
       "此类别已使用中，不能删除！", "MenuType", "TypeID = 3"},
      {"a dish", [&] { ASSERT_TRUE(Db->asMenuSysSet->Locate("MenuID", Variant(String("101")), TLocateOptions{})); },
       Form->atDeleteMenuInfo, "insert into SetMenuList (SetMenuID, MenuID, Number) values ('TC009', '101', 1)",
       "菜品使用中，不能删除！", "Menu", "MenuID = '101'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    c.Locate();
    Boxes().clear();
    {
      TAnswerWhenShown yes("真的要删除", 'Y', [&] { AtAnotherPC(c.Elsewhere); });
      TAnswerWhenShown ok(c.Told, VK_RETURN);
      c.Action->Execute();
      Pump();
    }
    EXPECT_EQ(BoxesText(), String("删除之后将不能恢复，真的要删除！;") + c.Told + ";");
    EXPECT_EQ(Count(c.Table, c.Kept), 1);
  }
}

// A category name another PC stores while the add dialog is open passes the
// dialog's check of the list; the database refuses the second category of
// the name, and the user is told which name exists.
TEST_F(SysSetTest, ACategoryNameAnotherPCStoredFirstIsRefusedByName) {
  Categories(2, 0);
  Open();
  Boxes().clear();
  Run(Form->atAddMenuTypeInfo, {[&] {
                                  Retype(Active<TMenuTypeInfoForm>()->etMenuTypeName, "饮料");
                                  Press(VK_F5);
                                  Pump();  // the dialog's check passes: no such name yet
                                  AtAnotherPC("insert into MenuType (TypeID, TypeName) values (3, '饮料')");
                                  Press(VK_RETURN);
                                }});
  EXPECT_EQ(BoxesText(), DuplicateValueText("类别名称", "饮料") + ";");
  EXPECT_EQ(Count("MenuType", "TypeName = '饮料'"), 1);
  EXPECT_EQ(Count("MenuType", "TypeID = 4"), 0);
}
