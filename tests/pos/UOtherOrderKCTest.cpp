// Take-away order entry, end to end through injected keys on a copy of the
// built database: the member lookup, the head of a new order, completing it
// with the kitchen slip, the checkout of the order with the member's points,
// the member's card, bad texts and closing an unfinished order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../devices/TestPrinterServer.h"
#include "EscPosDump.h"
#include "PosTestSupport.h"
#include "TestEngine.h"
#include "PrintingNotice.h"
#include "UDeviceLibraries.h"
#include "UOrderLineDialogs.h"
#include "UOthCheckOutForm.h"
#include "UOtherOrderKCForm.h"
#include "UToGoMainForm.h"
#include "StatementPlans.h"
#include "UOtherOrderForm.h"
#include "IdleScript.h"
#include "db/JetSql.h"
#include "rtl/DateUtils.h"
#include "rtl/SysUtils.h"
#include "win/Display.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace {

const char kTakeAway[] = "快餐外卖";
const char kWalkIn[] = "--------";
// What 读卡 tells when no card was read, and for a card of no member.
const char kNoCardRead[] = "没有读到会员卡，请把卡放好后重新读卡！";
const char kUnknownCard[] = "会员编号不存在或者停用，不能充值！";

Currency M(const char* text) { return StrToCurr(text); }

// Saves the screen as <scratch>/<Name>.png once, when the first message box
// shown while it lives waits for its answer: the box as the cashier reads it.
class TBoxPng {
 public:
  explicit TBoxPng(String Name) : FName(std::move(Name)) {
    Current = this;
    FHook = SetWindowsHookEx(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
  }
  ~TBoxPng() {
    UnhookWindowsHookEx(FHook);
    Current = nullptr;
  }
  TBoxPng(const TBoxPng&) = delete;
  TBoxPng& operator=(const TBoxPng&) = delete;
  bool Saved() const { return FSaved; }

 private:
  static LRESULT Hook(int Code, WPARAM W, LPARAM L) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(L);
    TBoxPng* self = Current;
    if (self && !self->FSaved && Code == HC_ACTION && call->message == WM_ENTERIDLE &&
        call->wParam == MSGF_MESSAGEBOX)
      self->FSaved = SaveScreenPng(String(QUILLA_TEST_TMP) + "/" + self->FName + ".png");
    return self ? CallNextHookEx(self->FHook, Code, W, L) : 0;
  }
  static inline TBoxPng* Current = nullptr;
  String FName;
  HHOOK FHook = nullptr;
  bool FSaved = false;
};

}  // namespace

class TakeAwayTest : public PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    StagePrinterLibrary();
    fs::copy_file(ZTD100_LIBRARY, Folder + "LibaryDir/" + fs::path(ZTD100_LIBRARY).filename().string());
    fs::copy_file(CARDREADER_INI, Folder + "LibaryDir/CardReader.ini");
    Exec("update SysConfigure set MemberPaySum = 1, PaySumCoef = 2, StartupFrontPrinter = 1, "
         "StartupCookroomPrinter = 0, PrinterIF = 'USB', PrintNum = 1, PrintNumCookroom = 1, "
         "StartupDiscount = 0, Discount = 1, AutodRound = 0, AutoTruncInt = 0, "
         "IsICMember = 1, ReaderIF = 0, ReaderType = 'ZTD100'");
    Db->LoadSysConfigure();
    Exec("insert into Employee (EMPID, EMPName, Password, IsOP, AutoSortID) values ('S01', '送餐小王', '', 1, 2)");
    Exec("insert into Employee (EMPID, EMPName, Password, IsOP, AutoSortID) values ('S02', '送餐小李', '', 1, 3)");
    auto dish = Query("select MenuID, Price1 from VMenuFindList order by MenuID");
    DishID = dish->FieldByName("MenuID")->AsString();
    DishPrice = dish->FieldByName("Price1")->AsCurrency();
  }
  void TearDown() override {
    delete Checkout;
    Checkout = nullptr;
    if (Form) {
      Form->Hide();
      delete Form;
      Form = nullptr;
    }
    TDeviceLibraries::Instance().SetLibaryDir("");
    PosTest::TearDown();
  }

  // The entry window as the take-away list opens it for a new order.
  void OpenNew() { OpenEntry(false, String()); }
  // Types the dish code and Enter while a text is too long: the warning
  // it brings is answered with Enter.
  void AddDishOverTheWarning() {
    Form->etMenuID->SetFocus();
    Pump();
    Type(DishID);
    Press(VK_RETURN);
    Press(VK_RETURN);  // answers the warning
    Pump(10);
  }
  // A new order whose contact text is one character too long, and a dish
  // typed: the warning about the contact text.
  void OpenWithTheContactWarning() {
    OpenNew();
    Form->etCustomMob->SetText(String(21, '1'));
    AddDishOverTheWarning();
  }
  // The entry window as the take-away list opens it for 修改 of order `Id`.
  void OpenStored(const String& Id) { OpenEntry(true, Id); }
  void OpenEntry(bool Edit, const String& Id) {
    Boxes().clear();
    Form = new TOtherOrderKCForm(nullptr);
    Form->SetUIf(MakeUIf());
    Form->SetTableName(kTakeAway);
    Form->SetSubTableName(kTakeAway);
    Form->SetOrderTableName(kTakeAway);
    if (Edit) Form->SetOrderID(Id);
    Form->SetEditOrder(Edit);
    Form->SetDefaultNum(1);
    Form->Show();
    Pump(10);
  }
  void CloseForm() {
    Form->Hide();
    delete Form;
    Form = nullptr;
  }
  // Adds a member in use of the level and phones given, valid to 2030.
  void AddMember(const String& Code, const String& Name, const String& Level, const String& Mobile,
                 const char* Discount, const String& Tel = String()) {
    Exec("insert into MemberInfo (MemberCode, MemberName, MobilePhone, MemberTel, UserState, ValidDate, ConsumeSum, "
         "CurPaySum, StoreMoney, MemDiscount, MemTypeID, MemTypeName) values (" +
         SqlQuoted(Code) + ", " + SqlQuoted(Name) + ", " + SqlQuoted(Mobile) + ", " + SqlQuoted(Tel) +
         ", '使用', '2030-12-31', 0, 0, 0, " + Discount + ", '100', " + SqlQuoted(Level) + ")");
  }
  // Puts a card on the reader (its text as the reader reads it; empty: no
  // card at all) and clicks 读卡.
  void ReadCard(const String& Card) {
    fs::remove(Folder + "CardOnReader.txt");
    if (!Card.empty()) std::ofstream(Folder + "CardOnReader.txt") << Card << "\n";
    SimulateClick(Form->btReadCard->Handle(), Form->btReadCard->Width() / 2, Form->btReadCard->Height() / 2);
    Pump(10);
  }
  // What a member fills into 客户信息 and 联系方式, from its row: the name
  // with its level in brackets, and its mobile number.
  std::pair<String, String> Fills(const String& Code) {
    auto m = Query("select * from MemberInfo where MemberCode = " + SqlQuoted(Code));
    return {m->FieldByName("MemberName")->AsString() + "[" + m->FieldByName("MemTypeName")->AsString() + "]",
            m->FieldByName("MobilePhone")->AsString()};
  }
  // Types a member text into the member code field and leaves it.
  void TypeMember(const String& text) {
    Form->etMemberCode->SetFocus();
    Form->etMemberCode->SetText("");
    Pump();
    Type(text);
    Press(VK_RETURN);
    Pump(10);
  }
  // Adds the dish and completes the order (F5) without the kitchen slip;
  // whether the order was completed.
  bool CompleteWithADish() {
    AddDish();
    Form->cbFinishPrinter->SetChecked(false);
    Press(VK_F5);
    Pump(10);
    return Form->Done();
  }
  // Types the dish code and presses Enter: the dish is added.
  void AddDish(const String& id = String()) {
    Form->etMenuID->SetFocus();
    Form->etMenuID->SetText("");
    Pump();
    Type(id.empty() ? DishID : id);
    Press(VK_RETURN);
    Pump(10);
  }
  std::unique_ptr<TADOQuery> Head() {
    return Query("select * from OrderInfo where OrderID = '" + Form->OrderID() + "'");
  }
  int Count(const String& table) {
    return Scalar("select count(*) from " + table + " where OrderID = '" + Form->OrderID() + "'").AsInteger();
  }
  // Settles the order as the take-away list does, through the checkout
  // dialog with the order's member, tendering 100.
  void Settle() {
    Checkout = OpenTakeAwayCheckout(kTakeAway, Form->OrderID());
    ASSERT_NE(Checkout, nullptr);
    Type("100");
    Press(VK_F5);
    Press('Y');
    Press(VK_RETURN);
    Pump(10);
    ASSERT_EQ(Checkout->ModalResult(), mrOk);
  }
  // The order is the walk-in guest's, undiscounted: settled, it is paid
  // in full, and the member `Code` keeps its `Points` and earns nothing.
  void ExpectSettledAsWalkIn(const String& Code, int Points) {
    auto h = Head();
    EXPECT_EQ(h->FieldByName("MemberCode")->AsString(), kWalkIn);
    EXPECT_FALSE(h->FieldByName("IsMemberOrder")->AsBoolean());
    EXPECT_EQ(h->FieldByName("MemberDiscount")->AsCurrency(), M("1"));
    EXPECT_EQ(h->FieldByName("Discount")->AsCurrency(), M("1"));
    Settle();
    EXPECT_EQ(Head()->FieldByName("PaidUpM")->AsCurrency(), DishPrice);
    auto m = Query("select CurPaySum, ConsumeSum from MemberInfo where MemberCode = " + SqlQuoted(Code));
    EXPECT_EQ(m->FieldByName("CurPaySum")->AsInteger(), Points);
    EXPECT_EQ(m->FieldByName("ConsumeSum")->AsCurrency(), Currency());
  }
  std::string PrinterBytes() {
    std::ifstream in(Folder + "PrinterUSB.bin", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static bool HasLine(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // The front printer, which prints the kitchen slips while no kitchen
  // printer is installed, is a serial printer at 4800 baud on `Line`, and
  // a kitchen slip has `Copies` copies.
  void UseSlowSlipPrinter(const SerialLinePrinter& Line, int Copies) {
    std::ofstream(Folder + "LibaryDir/ZTPrintIF.ini", std::ios::app) << "LINE=serial:" << Line.Path() << ":4800\n";
    Db->SysConfigure.PrinterIF = "LINE";
    Db->SysConfigure.PrintNumCookroom = Copies;
  }
  // Presses Key in Window, whose slip prints on Line, and Meanwhile while
  // the window says that it is printing (the screen is saved then as
  // <Png>.png): the window shows which copy of Copies is printing until
  // the printer has answered, and nothing is asked. Answers what Line
  // received, as paper.
  std::vector<std::string> PrintSlowly(TForm* Window, BYTE Key, std::initializer_list<BYTE> Meanwhile, int Copies,
                                       const String& Png, SerialLinePrinter& Line) {
    String saved;
    TPrintingNoticeWatch watch([&](TForm*) {
      saved = SaveWindowPng(Window, Png);
      for (BYTE k : Meanwhile) Press(k);
    });
    Press(Key);
    Pump(20);
    watch.ExpectCopiesShownIn(Window, Copies);
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(NoticeOn(Window), "") << "the notice goes with the printing";
    EXPECT_TRUE(Boxes().empty());
    return DecodeEscPos(Line.Received());
  }
  int TakeAwayOrders() {
    return Scalar(String("select count(*) from OrderInfo where TableName6 = '") + kTakeAway + "'").AsInteger();
  }

  TOtherOrderKCForm* Form = nullptr;
  TOthCheckOutForm* Checkout = nullptr;
  String DishID;
  Currency DishPrice;
};

// A text that is part of a code takes that member; else part of a name;
// anything else, quotes and wildcards included, is the walk-in guest.
// The take-away entry's quantity takes two decimals, as the cashier's does:
// a third is refused with a message before anything is stored; 1.01 of
// 16.50 is stored as 1.01 and comes to 16.67 on the line and in the total.
TEST_F(TakeAwayTest, AQuantityKeepsTwoDecimalsAndItsLineAddsUp) {
  Exec("update Menu set Price1 = 16.5 where MenuID = '" + DishID + "'");
  OpenNew();
  Form->etMenuID->SetFocus();
  Type(DishID);
  Press(VK_DOWN);
  Type("1.005");
  Press(VK_UP);
  Press(VK_RETURN);  // picks the dish and adds it
  Press(VK_RETURN);  // the refusal
  Pump(10);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "数量最多只能有两位小数！");
  EXPECT_EQ(Scalar("select count(*) from OrderInfo where OrderID = '" + Form->OrderID() + "'").AsInteger(), 0);
  EXPECT_TRUE(Form->etOrderNum->Focused());
  Type("1.01");
  Press(VK_UP);
  Press(VK_RETURN);
  Pump(10);
  EXPECT_EQ(Scalar("select MenuNum from OrderList where OrderID = '" + Form->OrderID() + "'").AsString(), "1.01");
  EXPECT_EQ(FormatFloat("0.00", Db->asOthOrderListFind->FieldByName("ARTotal")->AsFloat()), "16.67");
  EXPECT_EQ(Form->lbSumTotal->Caption(), "16.67");
}

TEST_F(TakeAwayTest, MemberLookupByCodeNameOrWalkIn) {
  OpenNew();
  EXPECT_EQ(Form->etMemberCode->Text(), kWalkIn);
  EXPECT_EQ(Form->etMemberName->Text(), "普通宾客");
  const std::pair<String, String> cases[] = {
      {"800001", "13800001"}, {"王芳", "13800002"}, {"nobody", kWalkIn}, {"O'Brien", kWalkIn},
      {"%", kWalkIn},         {"_", kWalkIn},       {String(200, 'x'), kWalkIn}, {"😀", kWalkIn}, {"", kWalkIn},
  };
  for (const auto& [text, code] : cases) {
    TypeMember(text);
    EXPECT_EQ(Form->etMemberCode->Text(), code) << text;
  }
  // The member fills the customer and the phone.
  Form->etCustomMob->SetText("");
  TypeMember("800001");
  EXPECT_EQ(Form->etMemberName->Text(), "张伟");
  EXPECT_EQ(Form->etCustomInfo->Text(), "张伟[金卡会员]");
  EXPECT_EQ(Form->etCustomMob->Text(), "13812345678");
  EXPECT_TRUE(Boxes().empty());
}

// A member order: the head carries the member's 0.88 as both discounts; the
// lines keep 1; completing prints the kitchen slip; the checkout credits the
// points once.
TEST_F(TakeAwayTest, MemberOrderIsSettledWithItsDiscountAndPointsOnce) {
  Exec("update MemberInfo set CurPaySum = 10 where MemberCode = '13800001'");
  OpenNew();
  TypeMember("13800001");
  Form->etMemoInfo->SetText("幸福路1号");
  AddDish();
  ASSERT_EQ(Count("OrderList"), 1);
  auto h = Head();
  ASSERT_FALSE(h->IsEmpty());
  EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "外卖");
  EXPECT_EQ(h->FieldByName("TableName6")->AsString(), kTakeAway);
  EXPECT_EQ(h->FieldByName("MemberCode")->AsString(), "13800001");
  EXPECT_TRUE(h->FieldByName("IsMemberOrder")->AsBoolean());
  EXPECT_EQ(h->FieldByName("Discount")->AsCurrency(), M("0.88"));
  EXPECT_EQ(h->FieldByName("MemberDiscount")->AsCurrency(), M("0.88"));
  EXPECT_FALSE(h->FieldByName("IsSend")->AsBoolean());
  EXPECT_EQ(h->FieldByName("EMPName")->AsString(), "送餐小王");
  EXPECT_EQ(Scalar("select Discount from OrderList where OrderID = '" + Form->OrderID() + "'").AsCurrency(), M("1"));
  EXPECT_EQ(Count("OrderTable"), 1);

  Press(VK_F5);
  Pump(10);
  EXPECT_TRUE(Form->Done());
  EXPECT_EQ(Form->ModalResult(), mrOk);
  EXPECT_EQ(Head()->FieldByName("SumTotal")->AsCurrency(), DishPrice);
  const auto slip = DecodeEscPos(PrinterBytes());
  EXPECT_TRUE(HasLine(slip, "客户信息:张伟[金卡会员]"));
  EXPECT_TRUE(HasLine(slip, "送餐地址:幸福路1号"));
  EXPECT_TRUE(HasLine(slip, "送餐人:送餐小王 送餐时间:"));
  EXPECT_TRUE(HasLine(slip, "联系方式:13812345678"));

  fs::remove(Folder + "PrinterUSB.bin");
  Settle();
  const int earned = static_cast<int>((DishPrice * M("0.88")).Trunc() / 2);
  EXPECT_EQ(Scalar("select CurPaySum from MemberInfo where MemberCode = '13800001'").AsInteger(), 10 + earned);
  EXPECT_EQ(Head()->FieldByName("OrderState")->AsString(), "结账");
}

// A stopped member, and one past the valid date, typed by code or by name as
// the take-away order's member: refused with the card check's message, the
// order is the walk-in guest's, settled at its price, and the member gains
// neither consumption nor points.
TEST_F(TakeAwayTest, AStoppedOrExpiredMemberIsRefused) {
  const String refusal = "会员已停用或已过期，不能用于本单！";
  const String yesterday = FormatDateTime("yyyy-mm-dd", Date() - 1);
  const std::pair<const char*, String> members[] = {
      {"stopped", "UserState = '停用'"},
      {"expired", "ValidDate = '" + yesterday + "'"},
  };
  for (const auto& [name, state] : members) {
    SCOPED_TRACE(name);
    Exec("update MemberInfo set MemDiscount = 0.5, CurPaySum = 7, ConsumeSum = 0, UserState = '使用', "
         "ValidDate = '2030-12-31' where MemberCode = '13800002'");
    Exec("update MemberInfo set " + state + " where MemberCode = '13800002'");
    OpenNew();
    for (const char* typed : {"13800002", "王芳"}) {
      Boxes().clear();
      TAnswerWhenShown answer(refusal, VK_RETURN);
      TypeMember(typed);
      EXPECT_EQ(answer.Answered(), 1) << typed;
      ASSERT_EQ(Boxes().size(), 1u) << typed;
      EXPECT_EQ(Boxes()[0].Caption, "提示");
      EXPECT_EQ(Boxes()[0].Text, refusal);
      EXPECT_EQ(Form->etMemberCode->Text(), kWalkIn);
      EXPECT_EQ(Form->etMemberName->Text(), "普通宾客");
      EXPECT_EQ(Form->etMemberDiscount->Text(), Scalar("select MemDiscount from MemberInfo where MemberCode = '" +
                                                       String(kWalkIn) + "'").AsString());
    }
    Boxes().clear();
    ASSERT_TRUE(CompleteWithADish());
    EXPECT_TRUE(Boxes().empty());
    ExpectSettledAsWalkIn("13800002", 7);
    delete Checkout;
    Checkout = nullptr;
    Form->Hide();
    delete Form;
    Form = nullptr;
  }
  // The same member in use is taken.
  Exec("update MemberInfo set UserState = '使用', ValidDate = '2030-12-31' where MemberCode = '13800002'");
  OpenNew();
  TypeMember("13800002");
  EXPECT_EQ(Form->etMemberCode->Text(), "13800002");
  EXPECT_TRUE(Boxes().empty());
}

// A member read from the card fills the customer and the contact. When the
// member then falls back to the walk-in guest (a stopped member, or one
// past its valid date, typed or read from the card) or another member
// takes its place, what the first one filled goes with
// it; a customer or a phone typed by hand stays. The order is stored with
// what the window shows, at the discount of the member taken (none for the
// walk-in guest). A refusal says the member cannot be used for this order.
TEST_F(TakeAwayTest, AMemberGoneTakesTheCustomerItFilledAlong) {
  Exec("update MemberInfo set UserState = '停用' where MemberCode = '13800003'");
  // Another 王芳, of another level and phone.
  AddMember("20001", "王芳", "金卡会员", "13700020001", "0.88");
  // A member in use whose valid date was yesterday.
  AddMember("30000001", "赵敏", "银卡会员", "13700030001", "0.5");
  Exec("update MemberInfo set ValidDate = " + SqlQuoted(FormatDateTime("yyyy-mm-dd", Date() - 1)) +
       " where MemberCode = '30000001'");
  const String refusal = "会员已停用或已过期，不能用于本单！";
  const auto readCard = [this](const char* serial) {
    if (*serial) {
      std::ofstream card(Folder + "CardOnReader.txt");
      card << serial << "\n";
    } else {
      fs::remove(Folder + "CardOnReader.txt");
    }
    SimulateClick(Form->btReadCard->Handle(), Form->btReadCard->Width() / 2, Form->btReadCard->Height() / 2);
    Pump(10);
  };
  // Del is the window's delete key: the field is emptied, then typed into.
  const auto retype = [](TsuiEdit* edit, const char* text) {
    edit->SetFocus();
    edit->SetText("");
    Pump();
    Type(text);
    Pump();
  };
  struct Case {
    const char* name;
    const char* phoneBefore;  // typed before the card is read
    const char* customerAfter;  // typed over the member's after the card was read
    std::function<void()> then;
    bool refused;
    const char* member;
    const char* customer;
    const char* phone;
    const char* told = nullptr;  // the message instead of the refusal
  };
  const Case cases[] = {
      {"stopped member typed", "", "", [&] { TypeMember("13800003"); }, true, kWalkIn, "", ""},
      {"stopped card read", "", "", [&] { readCard("13800003"); }, true, kWalkIn, "", ""},
      {"expired member typed", "", "", [&] { TypeMember("30000001"); }, true, kWalkIn, "", ""},
      {"expired card read", "", "", [&] { readCard("30000001"); }, true, kWalkIn, "", ""},
      {"no card", "", "", [&] { readCard(""); }, false, "13800002", "王芳[银卡会员]", "13923456789", kNoCardRead},
      {"phone typed before", "13000000000", "", [&] { TypeMember("李娜"); }, true, kWalkIn, "", "13000000000"},
      {"customer typed after", "", "李先生", [&] { TypeMember("13800003"); }, true, kWalkIn, "李先生", ""},
      {"another member", "", "", [&] { TypeMember("13800001"); }, false, "13800001", "张伟[金卡会员]",
       "13812345678"},
      {"another member of the same name", "", "", [&] { TypeMember("20001"); }, false, "20001", "王芳[金卡会员]",
       "13700020001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenNew();
    if (*c.phoneBefore) retype(Form->etCustomMob, c.phoneBefore);
    readCard("13800002");
    ASSERT_EQ(Form->etMemberName->Text(), "王芳");
    EXPECT_EQ(Form->etCustomInfo->Text(), "王芳[银卡会员]");
    EXPECT_EQ(Form->etCustomMob->Text(), *c.phoneBefore ? c.phoneBefore : "13923456789");
    if (*c.customerAfter) retype(Form->etCustomInfo, c.customerAfter);
    Boxes().clear();
    {
      TAnswerWhenShown answer(c.told ? String(c.told) : refusal, VK_RETURN);
      c.then();
    }
    std::vector<String> shown;
    for (const TShownBox& b : Boxes()) shown.push_back(b.Caption + "|" + b.Text);
    EXPECT_EQ(shown, c.refused ? std::vector<String>{"提示|" + refusal}
                     : c.told  ? std::vector<String>{"提示|" + String(c.told)}
                               : std::vector<String>{});
    EXPECT_EQ(Form->etMemberCode->Text(), c.member);
    EXPECT_EQ(Form->etCustomInfo->Text(), c.customer);
    EXPECT_EQ(Form->etCustomMob->Text(), c.phone);
    ASSERT_TRUE(CompleteWithADish());
    auto h = Head();
    // The walk-in guest pays the full price.
    const Currency discount =
        String(c.member) == kWalkIn
            ? M("1")
            : Scalar("select MemDiscount from MemberInfo where MemberCode = " + SqlQuoted(c.member)).AsCurrency();
    EXPECT_EQ(h->FieldByName("MemberCode")->AsString(), c.member);
    EXPECT_EQ(h->FieldByName("IsMemberOrder")->AsBoolean(), String(c.member) != kWalkIn);
    EXPECT_EQ(h->FieldByName("MemberDiscount")->AsCurrency(), discount);
    EXPECT_EQ(h->FieldByName("Discount")->AsCurrency(), discount);
    EXPECT_EQ(h->FieldByName("CustomInfo")->AsString(), c.customer);
    EXPECT_EQ(h->FieldByName("CustomMob")->AsString(), c.phone);
    Form->Hide();
    delete Form;
    Form = nullptr;
  }
}

// A member's factor, the whole-bill factor and the points rate, each stored
// at a value its dialog refuses (0, 0.005, -1, 88), for a take-away of 12.50
// by a member: one that is no factor (0, -1, 88) or no rate (below 1 yuan)
// is not applied and the cashier is told so when the checkout opens; the
// others still are. 0.005, with more decimals than a dialog takes, is a
// factor and is charged as stored; 88 yuan a point is a rate the settings
// take.
TEST_F(TakeAwayTest, AStoredFactorTheDialogsRefuseIsNotUsedAsMoney) {
  Exec("update Menu set Price1 = 12.5 where MenuID = '" + DishID + "'");
  const String memberWarning = "会员打折比率设置有误(须大于0且不大于1)，本单不打折！\n请在会员管理中改正。";
  const String wholeBillWarning = "全场打折比率设置有误(须大于0且不大于1)，本单不打折！\n请在系统设置的计费设置中改正。";
  const String pointsWarning = "会员积分设置有误(每消费须不少于1元积一分)，本单不积分！\n请在会员管理中改正。";
  enum Kind { kMember, kWholeBill, kPoints };
  for (Kind kind : {kMember, kWholeBill, kPoints}) {
    for (const char* stored : {"0", "0.005", "-1", "88"}) {
      const String what = kind == kMember ? "member" : kind == kWholeBill ? "whole bill" : "points";
      SCOPED_TRACE(what + " " + stored);
      const double value = StrToFloat(stored);
      const bool refused = kind == kPoints ? value < 1 : !(value > 0 && value <= 1);
      Exec(String("update MemberInfo set CurPaySum = 0, ConsumeSum = 0, MemDiscount = ") +
           (kind == kMember ? stored : "0.8") + " where MemberCode = '13800001'");
      Exec(String("update SysConfigure set StartupDiscount = 1, Discount = ") + (kind == kWholeBill ? stored : "0.9") +
           ", PaySumCoef = " + (kind == kPoints ? stored : "2"));
      Db->LoadSysConfigure();
      // What the cashier is due: 12.50 times the factors that stand, to the
      // fen.
      const char* wholeBill = kind != kWholeBill ? "0.9" : refused ? "1" : stored;
      const char* member = kind != kMember ? "0.8" : refused ? "1" : stored;
      Currency due = M("12.50") * M(wholeBill) * M(member);
      due = Currency::FromRaw((due.Val + 50) / 100 * 100);
      const int coefficient = kind == kPoints ? (refused ? 0 : 88) : 2;
      const int points = coefficient ? static_cast<int>(due.Trunc() / coefficient) : 0;
      const String warning = !refused ? String() : kind == kMember ? memberWarning
                                                 : kind == kWholeBill ? wholeBillWarning : pointsWarning;

      OpenNew();
      TypeMember("13800001");
      AddDish();
      Form->cbFinishPrinter->SetChecked(false);
      Press(VK_F5);
      Pump(10);
      ASSERT_TRUE(Form->Done());
      Boxes().clear();
      {
        TAnswerWhenShown answer(warning.empty() ? String("no such box") : warning.substr(0, warning.find('\n')),
                                VK_RETURN);
        Settle();
      }
      std::vector<String> shown;
      for (const TShownBox& b : Boxes()) {
        if (b.Caption != "警告") continue;
        String text;
        for (char c : b.Text)
          if (c != '\r') text += c;
        shown.push_back(text);
      }
      EXPECT_EQ(shown, warning.empty() ? std::vector<String>{} : std::vector<String>{warning});
      EXPECT_EQ(Checkout->lbDiscountPaidUpM->Caption(), FormatCurr("0.00", due));
      auto h = Head();
      EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "结账");
      EXPECT_EQ(h->FieldByName("PaidUpM")->AsCurrency(), due);
      EXPECT_EQ(h->FieldByName("MemberDiscount")->AsCurrency(), M(member));
      EXPECT_EQ(h->FieldByName("AllDiscount")->AsCurrency(), M(wholeBill));
      auto m = Query("select CurPaySum, ConsumeSum from MemberInfo where MemberCode = '13800001'");
      EXPECT_EQ(m->FieldByName("CurPaySum")->AsInteger(), points);
      EXPECT_EQ(m->FieldByName("ConsumeSum")->AsCurrency(), due);
      delete Checkout;
      Checkout = nullptr;
      Form->Hide();
      delete Form;
      Form = nullptr;
    }
  }
}

// A walk-in order is no member order: the walk-in row is unchanged by its
// checkout. Completing without the kitchen slip prints nothing.
TEST_F(TakeAwayTest, WalkInOrderLeavesTheWalkInRowUnchanged) {
  auto before = Query("select CurPaySum, ConsumeSum from MemberInfo where MemberCode = '--------'");
  const int points = before->FieldByName("CurPaySum")->AsInteger();
  const Currency consumed = before->FieldByName("ConsumeSum")->AsCurrency();
  OpenNew();
  AddDish();
  auto h = Head();
  EXPECT_EQ(h->FieldByName("MemberCode")->AsString(), kWalkIn);
  EXPECT_EQ(h->FieldByName("MemberName")->AsString(), "普通宾客");
  EXPECT_FALSE(h->FieldByName("IsMemberOrder")->AsBoolean());
  EXPECT_EQ(h->FieldByName("Discount")->AsCurrency(), M("1"));
  EXPECT_EQ(h->FieldByName("MemberDiscount")->AsCurrency(), M("1"));
  Form->cbFinishPrinter->SetChecked(false);
  Press(VK_F5);
  Pump(10);
  EXPECT_TRUE(Form->Done());
  EXPECT_FALSE(fs::exists(Folder + "PrinterUSB.bin"));
  Settle();
  auto after = Query("select CurPaySum, ConsumeSum from MemberInfo where MemberCode = '--------'");
  EXPECT_EQ(after->FieldByName("CurPaySum")->AsInteger(), points);
  EXPECT_EQ(after->FieldByName("ConsumeSum")->AsCurrency(), consumed);
}

// A member typed after the first dish is written on completion and gets the
// discount and the points.
TEST_F(TakeAwayTest, MemberTypedAfterTheFirstDishCounts) {
  Exec("update MemberInfo set CurPaySum = 0 where MemberCode = '13800001'");
  OpenNew();
  AddDish();
  EXPECT_EQ(Head()->FieldByName("MemberCode")->AsString(), kWalkIn);
  TypeMember("张伟");
  Form->cbFinishPrinter->SetChecked(false);
  Press(VK_F5);
  Pump(10);
  auto h = Head();
  EXPECT_EQ(h->FieldByName("MemberCode")->AsString(), "13800001");
  EXPECT_EQ(h->FieldByName("MemberName")->AsString(), "张伟");
  EXPECT_TRUE(h->FieldByName("IsMemberOrder")->AsBoolean());
  EXPECT_EQ(h->FieldByName("MemberDiscount")->AsCurrency(), M("0.88"));
  EXPECT_EQ(h->FieldByName("Discount")->AsCurrency(), M("0.88"));
  Settle();
  const int earned = static_cast<int>((DishPrice * M("0.88")).Trunc() / 2);
  EXPECT_EQ(Scalar("select CurPaySum from MemberInfo where MemberCode = '13800001'").AsInteger(), earned);
}

// The member's card on the reader (the staged reader reads CardOnReader.txt).
TEST_F(TakeAwayTest, MemberReadFromTheCard) {
  {
    std::ofstream card(Folder + "CardOnReader.txt");
    card << "13800002\n";
  }
  OpenNew();
  ASSERT_TRUE(Form->btReadCard->Enabled());
  Form->btReadCard->Click();
  Pump(10);
  EXPECT_EQ(Form->etMemberCode->Text(), "13800002");
  EXPECT_EQ(Form->etMemberName->Text(), "王芳");
  // No card: the member stays, and the cashier is told.
  fs::remove(Folder + "CardOnReader.txt");
  {
    TAnswerWhenShown answer(kNoCardRead, VK_RETURN);
    Form->btReadCard->Click();
    Pump(10);
  }
  EXPECT_EQ(Form->etMemberCode->Text(), "13800002");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, kNoCardRead);
}

// The member typed is the member taken: a code that is a member's whole
// takes that member, though it is part of another's code (800001 in
// 13800001); only a text that is no member's code is looked up as part of a
// code or a name. A card read takes the member whose code it is or nobody: a
// serial that is part of another member's code takes no one, and says so.
TEST_F(TakeAwayTest, TheMemberTypedOrReadIsTheMemberTaken) {
  AddMember("800001", "赵六", "普通会员", "13700000001", "0.99");
  AddMember("X23456789", "卡号会员", "金卡会员", "13700000002", "0.5");
  const auto readCard = [this](const char* serial) {
    std::ofstream(Folder + "CardOnReader.txt") << serial << "\n";
    Form->btReadCard->Click();
    Pump(10);
  };
  struct Case {
    const char* name;
    std::function<void()> take;
    const char* member;
    const char* told = nullptr;
  };
  const Case cases[] = {
      {"code typed whole", [&] { TypeMember("800001"); }, "800001"},
      {"part of a code typed", [&] { TypeMember("00002"); }, "13800002"},
      {"card of a member", [&] { readCard("13800002"); }, "13800002"},
      {"card that is part of a code", [&] { readCard("23456789"); }, kWalkIn, kUnknownCard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenNew();
    {
      TAnswerWhenShown answer(kUnknownCard, VK_RETURN);
      c.take();
    }
    std::vector<String> shown;
    for (const TShownBox& b : Boxes()) shown.push_back(b.Caption + "|" + b.Text);
    EXPECT_EQ(shown, c.told ? std::vector<String>{"提示|" + String(c.told)} : std::vector<String>{});
    Boxes().clear();
    EXPECT_EQ(Form->etMemberCode->Text(), c.member);
    const auto discount = Query("select * from MemberInfo where MemberCode = " + SqlQuoted(c.member));
    EXPECT_EQ(Form->etMemberName->Text(), discount->FieldByName("MemberName")->AsString());
    EXPECT_EQ(Form->etMemberDiscount->Text(), discount->FieldByName("MemDiscount")->AsString());
    ASSERT_TRUE(CompleteWithADish());
    auto h = Head();
    EXPECT_EQ(h->FieldByName("MemberCode")->AsString(), c.member);
    EXPECT_EQ(h->FieldByName("MemberDiscount")->AsCurrency(), discount->FieldByName("MemDiscount")->AsCurrency());
    EXPECT_TRUE(Boxes().empty());
    CloseForm();
  }
}

// A text that is no member's code and part of several members' codes, or
// of several names, takes none of them: the cashier is asked for the whole
// member number, shown the members it names (code, name and level), the
// member shown before goes with what it filled, and the order is the
// walk-in guest's at its price. A part of one member's code alone still
// takes that member.
TEST_F(TakeAwayTest, APartOfSeveralMembersTakesNone) {
  AddMember("20001", "王芳", "金卡会员", "13700020001", "0.88");
  struct Case {
    const char* typed;
    std::vector<const char*> named;  // the members it names, by code
    const char* member;
    bool refused = !named.empty();
  };
  const auto several = [this](const Case& c) {
    String text = "提示|有多个会员与[" + String(c.typed) + "]相符，请输入完整的会员编号！";
    for (const char* code : c.named) text += "\n" + String(code) + "  " + Fills(code).first;
    return text;
  };
  const Case cases[] = {
      // part of the five codes 13800001 .. 13800005
      {"1380000", {"13800001", "13800002", "13800003", "13800004", "13800005"}, kWalkIn},
      {"王芳", {"13800002", "20001"}, kWalkIn},  // the name of 13800002 and of 20001
      {"00003", {}, "13800003"},                  // part of one code alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    OpenNew();
    TypeMember("13800001");
    ASSERT_EQ(Form->etCustomInfo->Text(), Fills("13800001").first);
    Boxes().clear();
    {
      TAnswerWhenShown answer("请输入完整的会员编号", VK_RETURN);
      TBoxPng png(String("takeaway_several_members_") + (c.refused ? "refused" : "taken"));
      TypeMember(c.typed);
      EXPECT_EQ(answer.Answered(), c.refused ? 1 : 0);
      EXPECT_EQ(png.Saved(), c.refused);
    }
    std::vector<String> shown;
    for (const TShownBox& b : Boxes()) shown.push_back(b.Caption + "|" + b.Text);
    EXPECT_EQ(shown, c.refused ? std::vector<String>{several(c)} : std::vector<String>{});
    const auto member = Query("select * from MemberInfo where MemberCode = " + SqlQuoted(c.member));
    const auto [info, mob] = c.refused ? std::pair<String, String>() : Fills(c.member);
    EXPECT_EQ(Form->etMemberCode->Text(), c.member);
    EXPECT_EQ(Form->etMemberName->Text(), member->FieldByName("MemberName")->AsString());
    EXPECT_EQ(Form->etCustomInfo->Text(), info);
    EXPECT_EQ(Form->etCustomMob->Text(), mob);
    Boxes().clear();
    ASSERT_TRUE(CompleteWithADish());
    EXPECT_TRUE(Boxes().empty());
    auto h = Head();
    EXPECT_EQ(h->FieldByName("MemberCode")->AsString(), c.member);
    EXPECT_EQ(h->FieldByName("IsMemberOrder")->AsBoolean(), !c.refused);
    EXPECT_EQ(h->FieldByName("MemberDiscount")->AsCurrency(), member->FieldByName("MemDiscount")->AsCurrency());
    EXPECT_EQ(h->FieldByName("Discount")->AsCurrency(), member->FieldByName("MemDiscount")->AsCurrency());
    EXPECT_EQ(h->FieldByName("CustomInfo")->AsString(), info);
    EXPECT_EQ(h->FieldByName("CustomMob")->AsString(), mob);
    CloseForm();
  }
}

// An order's customer and phone follow its member when the order is changed
// (修改) as when it is taken. What the member fills is its own, stored or
// not: a member stopped or expired since is refused as the window opens,
// and what it filled goes with it; so does what a member deleted since
// filled, as the order falls back to the walk-in guest; another member,
// also one of the same name, brings its own; the walk-in guest fills
// nothing. A customer typed by hand stays, also when the order is saved
// untouched (and for a member deleted since, the phone stored beside it:
// no row is left to say whose it was). The head, and the kitchen slip,
// carry what the window shows.
TEST_F(TakeAwayTest, ACustomerFollowsItsMemberWhenTheOrderIsChanged) {
  AddMember("20001", "王芳", "金卡会员", "13700020001", "0.88");
  const String refusal = "会员已停用或已过期，不能用于本单！";
  const String yesterday = FormatDateTime("yyyy-mm-dd", Date() - 1);
  struct Case {
    const char* name;
    const char* taken;     // the member of the new order
    const char* customer;  // typed by hand over the member's, when not empty
    String since;          // done to the member before 修改 (its code appended)
    const char* typed;     // the member typed in 修改; null: none
    bool refused;
    const char* member;    // the member stored
    const char* filledBy;  // whose texts are stored; null: none (or those typed)
    bool phoneKept = false;  // the taken member's phone stays
  };
  const String stop = "update MemberInfo set UserState = '停用'";
  const String expire = "update MemberInfo set ValidDate = '" + yesterday + "'";
  const String remove = "delete from MemberInfo";
  const Case cases[] = {
      {"untouched", "13800001", "", "", nullptr, false, "13800001", "13800001"},
      {"stopped since", "13800003", "", stop, nullptr, true, kWalkIn, nullptr},
      {"expired since", "13800003", "", expire, nullptr, true, kWalkIn, nullptr},
      {"deleted since", "13800005", "", remove, nullptr, false, kWalkIn, nullptr},
      {"deleted since, customer typed", "13800003", "李女士", remove, nullptr, false, kWalkIn, nullptr, true},
      {"customer typed", "13800004", "刘先生", "", nullptr, false, "13800004", "13800004"},
      {"same name", "13800002", "", "", "20001", false, "20001", "20001"},
      {"same name, customer typed", "13800002", "王女士", "", "20001", false, "20001", "20001"},
      {"walk-in", "13800001", "", "", "", false, kWalkIn, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenNew();
    TypeMember(c.taken);
    if (*c.customer) {
      Form->etCustomInfo->SetFocus();
      Form->etCustomInfo->SetText("");
      Pump();
      Type(c.customer);
      Pump();
    }
    ASSERT_TRUE(CompleteWithADish());
    const String id = Form->OrderID();
    CloseForm();
    // The member's row as it is, put back after the case.
    String columns, values;
    {
      const auto taken = Query("select * from MemberInfo where MemberCode = " + SqlQuoted(c.taken));
      for (int i = 0; i < taken->Fields()->Count(); ++i) {
        TField* f = taken->Fields()->Fields(i);
        if (f->FieldName == "AutoID") continue;
        columns += (columns.empty() ? "" : ", ") + f->FieldName;
        values += (values.empty() ? "" : ", ") + (f->IsNull() ? String("Null") : SqlQuoted(f->AsString()));
      }
    }
    const auto takenFills = Fills(c.taken);
    if (!c.since.empty()) Exec(c.since + " where MemberCode = " + SqlQuoted(c.taken));

    {
      TAnswerWhenShown answer(refusal, VK_RETURN);
      OpenStored(id);
      if (c.typed) TypeMember(c.typed);
    }
    std::vector<String> shown;
    for (const TShownBox& b : Boxes()) shown.push_back(b.Caption + "|" + b.Text);
    EXPECT_EQ(shown, c.refused ? std::vector<String>{"提示|" + refusal} : std::vector<String>{});
    const auto [info, filledMob] = c.filledBy ? Fills(c.filledBy) : std::pair<String, String>();
    const String mob = c.phoneKept ? takenFills.second : filledMob;
    const String customer = *c.customer ? String(c.customer) : info;
    EXPECT_EQ(Form->etMemberCode->Text(), c.member);
    EXPECT_EQ(Form->etCustomInfo->Text(), customer);
    EXPECT_EQ(Form->etCustomMob->Text(), mob);
    fs::remove(Folder + "PrinterUSB.bin");
    AddDish();     // a dish more: the kitchen gets a slip of the change
    Press(VK_F5);  // completes and prints the kitchen slip
    Pump(10);
    ASSERT_TRUE(Form->Done());
    auto h = Head();
    EXPECT_EQ(h->FieldByName("MemberCode")->AsString(), c.member);
    EXPECT_EQ(h->FieldByName("CustomInfo")->AsString(), customer);
    EXPECT_EQ(h->FieldByName("CustomMob")->AsString(), mob);
    const auto slip = DecodeEscPos(PrinterBytes());
    EXPECT_TRUE(HasLine(slip, "客户信息:" + customer)) << customer;
    EXPECT_TRUE(HasLine(slip, "联系方式:" + mob)) << mob;
    if (!c.filledBy) {
      EXPECT_FALSE(HasLine(slip, takenFills.first));
    }
    CloseForm();
    // The member as it was, for the cases after.
    Exec("delete from MemberInfo where MemberCode = " + SqlQuoted(c.taken));
    Exec("insert into MemberInfo (" + columns + ") values (" + values + ")");
  }
}

// Quotes, % and emoji are stored as typed; a text longer than its column is
// refused with a message and nothing is stored.
// Pastes at the take-away entry: an address on several lines keeps every
// line, joined by blanks; a quantity goes in as typed or a message refuses
// it and the quantity shown stays; the order stores what was shown.
TEST_F(TakeAwayTest, PastesAreStoredAsShownOrRefused) {
  OpenNew();
  Form->etMemoInfo->SetFocus();
  Pump();
  SetClipboardText("路1号\n3楼\t左");
  Press('V', SIM_CONTROL);
  Pump();
  EXPECT_EQ(Form->etMemoInfo->Text(), "路1号 3楼 左");

  Form->etMenuID->SetFocus();
  Pump();
  Type(DishID);
  Press(VK_DOWN);
  Pump();
  ASSERT_TRUE(Form->etOrderNum->Focused());
  for (const char* pasted : {"12abc", "NaN", "1\n2"}) {
    SCOPED_TRACE(pasted);
    Boxes().clear();
    Form->etOrderNum->SelectAll();
    SetClipboardText(pasted);
    Press(VK_INSERT, SIM_SHIFT);
    Press(VK_RETURN);  // the refusal
    Pump();
    EXPECT_EQ(Form->etOrderNum->Text(), "1.00");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Text, PasteRefusedText);
  }
  Form->etOrderNum->SelectAll();
  SetClipboardText("２");
  Press('V', SIM_CONTROL);
  Pump();
  EXPECT_EQ(Form->etOrderNum->Text(), "2");
  Press(VK_UP);
  Press(VK_RETURN);  // picks the dish and adds it
  Pump(10);
  EXPECT_EQ(Scalar("select MenuNum from OrderList where OrderID = '" + Form->OrderID() + "'").AsString(), "2");
  EXPECT_EQ(Head()->FieldByName("MemoInfo")->AsString(), "路1号 3楼 左");
}

TEST_F(TakeAwayTest, CustomerTextsAreStoredAsTypedOrRefused) {
  OpenNew();
  Form->etCustomInfo->SetText("O'Brien 100% 😀");
  Form->etCustomMob->SetText("'; drop table x;--");
  Form->etMemoInfo->SetText("路\"口\" 50%_");
  AddDish();
  auto h = Head();
  ASSERT_FALSE(h->IsEmpty());
  EXPECT_EQ(h->FieldByName("CustomInfo")->AsString(), "O'Brien 100% 😀");
  EXPECT_EQ(h->FieldByName("CustomMob")->AsString(), "'; drop table x;--");
  EXPECT_EQ(h->FieldByName("MemoInfo")->AsString(), "路\"口\" 50%_");
  Form->Hide();
  delete Form;
  Form = nullptr;

  const std::pair<int, String> fields[] = {{0, "客户信息不能超过48个字！"}, {1, "联系方式不能超过20个字！"},
                                           {2, "送餐地址不能超过50个字！"}};
  for (const auto& [field, message] : fields) {
    OpenNew();
    TsuiEdit* edits[] = {Form->etCustomInfo, Form->etCustomMob, Form->etMemoInfo};
    edits[field]->SetText(String(200, 'a'));
    AddDishOverTheWarning();
    ASSERT_EQ(Boxes().size(), 1u) << field;
    EXPECT_EQ(Boxes()[0].Text, message);
    EXPECT_TRUE(Head()->IsEmpty());
    EXPECT_EQ(Count("OrderList"), 0);
    Form->Hide();
    delete Form;
    Form = nullptr;
  }
}

// Each customer text typed one character longer than its column (with an
// emoji, a quote and a semicolon), then dish YXRSGF with quantity 2 and
// Enter: a message names the field and nothing is stored. Typed at its
// column's width, the same text is stored as typed, with the dish.
TEST_F(TakeAwayTest, TypedCustomerTextsTooLongAreRefusedByName) {
  struct Case {
    int field;  // 0 客户信息, 1 联系方式, 2 送餐员工, 3 送餐地址
    int width;
    const char* column;
    const char* message;
  };
  const Case cases[] = {
      {0, 48, "CustomInfo", "客户信息不能超过48个字！"},
      {1, 20, "CustomMob", "联系方式不能超过20个字！"},
      {2, 20, "EMPName", "送餐员工不能超过20个字！"},
      {3, 50, "MemoInfo", "送餐地址不能超过50个字！"},
  };
  // Typed through the dish code: Down to the quantity, 2, Up, Enter.
  const auto addTwo = [this] {
    Form->etMenuID->SetFocus();
    Pump();
    Type("YXRSGF");
    Press(VK_DOWN);
    Type("2");
    Press(VK_UP);
    Press(VK_RETURN);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    String fits = "😀'138;";
    while (static_cast<int>(fits.size()) - 3 < c.width) fits += "9";  // the emoji is one character of four bytes
    for (const bool tooLong : {true, false}) {
      OpenNew();
      TWinControl* fields[] = {Form->etCustomInfo, Form->etCustomMob, Form->cbEmpList, Form->etMemoInfo};
      fields[c.field]->SetFocus();
      fields[c.field]->SetText("");
      Pump();
      const String typed = tooLong ? fits + "9" : fits;
      Type(typed);
      Pump();
      ASSERT_EQ(fields[c.field]->Text(), typed);
      addTwo();
      if (tooLong) Press(VK_RETURN);  // answers the message
      Pump(10);
      if (tooLong) {
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].Caption, "警告");
        EXPECT_EQ(Boxes()[0].Text, c.message);
        EXPECT_TRUE(Head()->IsEmpty());
        EXPECT_EQ(Count("OrderList"), 0);
      } else {
        EXPECT_TRUE(Boxes().empty());
        ASSERT_FALSE(Head()->IsEmpty());
        EXPECT_EQ(Head()->FieldByName(c.column)->AsString(), typed);
        auto line = Query("select MenuName, MenuNum from OrderList where OrderID = '" + Form->OrderID() + "'");
        EXPECT_EQ(line->FieldByName("MenuName")->AsString(), "鱼香肉丝盖饭");
        EXPECT_EQ(line->FieldByName("MenuNum")->AsFloat(), 2);
      }
      Form->Hide();
      delete Form;
      Form = nullptr;
    }
  }
}

// A dish the store refuses to write is not added, and the cashier is told
// why; the order stays as it was.
TEST_F(TakeAwayTest, AWriteTheStoreRefusesSaysWhy) {
  RefuseWrites("RefuseLine", "insert", "OrderList", "line refused");
  OpenNew();
  Form->etMenuID->SetFocus();
  Pump();
  Type("YXRSGF");
  Press(VK_RETURN);
  Press(VK_RETURN);  // answers the message
  Pump(10);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Caption, "警告");
  EXPECT_NE(Boxes()[0].Text.find("line refused"), String::npos) << Boxes()[0].Text;
  EXPECT_TRUE(Head()->IsEmpty());
  EXPECT_EQ(Count("OrderList"), 0);
}

// The contact text one character too long, a dish, the warning; then clicks
// into the address and into the dish search while the warning comes back
// during the press: the window keeps working and the order is still there
// to finish.
TEST_F(TakeAwayTest, ClicksWhileTheWarningComesBackKeepTheOrder) {
  OpenWithTheContactWarning();
  EXPECT_EQ(Count("OrderList"), 0);
  for (TWinControl* target : std::vector<TWinControl*>{Form->etMemoInfo, Form->etMenuID}) {
    const TPoint p = target->ClientToScreen(TPoint{10, 8});
    SimulateMouseDown(p.x, p.y);
    SimulateMouseUp(p.x, p.y);
    // Each warning shown meanwhile is answered; a key left over moves on.
    for (int i = 0; i < 3; ++i) Press(VK_ESCAPE);
    Pump(10);
    ASSERT_TRUE(Form->Visible());
  }
  for (const TShownBox& b : Boxes()) EXPECT_EQ(b.Text, "联系方式不能超过20个字！");
  Form->etCustomMob->SetText(String(20, '1'));
  AddDish();
  EXPECT_EQ(Head()->FieldByName("CustomMob")->AsString(), String(20, '1'));
  EXPECT_EQ(Count("OrderList"), 1);
}

// After the warning about a contact text too long, shown when a dish is
// added, a click into 联系方式 puts the focus there (the first click as well
// as later ones, coming from other fields): what is typed next goes into
// it, and the window system and the form agree where the focus is.
TEST_F(TakeAwayTest, AClickAfterTheWarningPutsTheFocusWhereItClicked) {
  const auto focusIs = [](TWinControl* c) {
    return GetFocus() == c->Handle() && Screen->ActiveControl() == c;
  };
  const auto clickInto = [this](TWinControl* c) {
    const TPoint p = c->ClientToScreen(TPoint{10, 8});
    SimulateClick(p.x, p.y);
    Pump(10);
  };
  OpenWithTheContactWarning();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "联系方式不能超过20个字！");
  // The entry goes back to the dish code, as after every dish.
  EXPECT_TRUE(focusIs(Form->etMenuID));
  for (TWinControl* away : std::vector<TWinControl*>{Form->etCustomMob, Form->etMemoInfo, Form->etCustomInfo}) {
    clickInto(away);
    EXPECT_TRUE(focusIs(away)) << "the click into " << away->Name();
    clickInto(Form->etCustomMob);
    EXPECT_TRUE(focusIs(Form->etCustomMob)) << "the click into 联系方式 after " << away->Name();
  }
  SimulateKey(VK_END);
  SimulateKey(VK_BACK);
  Pump(10);
  EXPECT_EQ(Form->etCustomMob->Text(), String(20, '1')) << "the key went elsewhere";
  EXPECT_EQ(Form->etMenuID->Text(), DishID);
  EXPECT_EQ(Boxes().size(), 1u);
}

// Closing a new order before completing it deletes its head, lines and link;
// the picture of the window with a member and one dish.
TEST_F(TakeAwayTest, ClosingAnUnfinishedOrderDeletesIt) {
  OpenNew();
  TypeMember("13800001");
  Form->etMemoInfo->SetText("幸福路1号");
  AddDish();
  ASSERT_EQ(Count("OrderList"), 1);
  SaveWindowPng(Form, "takeaway_entry");
  Press(VK_F4);
  Pump(10);
  EXPECT_TRUE(Head()->IsEmpty());
  EXPECT_EQ(Count("OrderList"), 0);
  EXPECT_EQ(Count("OrderTable"), 0);
}

// A code typed in a take-away entry closed without adding it: the next
// take-away order starts with an empty code, no dish named, 0.00 and every
// dish listed; 增加商品 names no dish.
TEST_F(TakeAwayTest, ACodeTypedIsNotCarriedToTheNextTakeAwayOrder) {
  const int dishes = Scalar("select count(*) from VMenuFindList").AsInteger();
  OpenNew();
  Form->etMenuID->SetFocus();
  Pump();
  Type("01003");
  Pump();
  ASSERT_EQ(Form->lbMenuName30->Caption(), "青椒肉丝盖饭");
  ASSERT_LT(Db->asTypeMenuList->RecordCount(), dishes);
  const String first = Form->OrderID();
  Press(VK_F4);
  Pump(10);
  ASSERT_FALSE(Form->Visible());
  delete Form;
  Form = nullptr;

  OpenNew();
  EXPECT_EQ(Form->etMenuID->Text(), "");
  EXPECT_EQ(Form->lbMenuName30->Caption(), "");
  EXPECT_EQ(Form->MenuSumTotal->Caption(), "0.00");
  EXPECT_EQ(Db->asTypeMenuList->RecordCount(), dishes);
  Press(VK_RETURN);  // the message
  Form->btAddMenu->Click();
  Pump(10);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "没有项目信息，请输入！");
  EXPECT_EQ(Count("OrderList"), 0);
  EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = '" + first + "'").AsInteger(), 0);
}

// F7, which the help line offers, opens the cash drawer as the cashier
// window's key does; a drawer that does not open asks whether to try again.
TEST_F(TakeAwayTest, F7OpensTheCashDrawer) {
  OpenNew();
  Form->etMenuID->SetFocus();
  Press(VK_F7);
  Pump(10);
  EXPECT_EQ(DecodeEscPos(PrinterBytes()),
            (std::vector<std::string>{"<drawer pin 2 on 100ms off 100ms>", "<drawer pin 5 on 100ms off 100ms>"}));
  EXPECT_TRUE(Boxes().empty());
  Db->SysConfigure.StartupFrontPrinter = false;
  TAnswerWhenShown no("钱箱没连接好", 'N');
  Press(VK_F7);
  Pump(10);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "钱箱没连接好，\r\n或者没有接打印机!\r\n准备好了按[是]再次打开,否则不打开。");
  // Keys typed on while the drawer was tried answer nothing: the question
  // waits for the answer given once it is shown.
  Boxes().clear();
  Press(VK_F7);
  Press('Y');
  Press('Y');
  Pump(10);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(no.Answered(), 2);
}

// A kitchen slip that did not reach the printer (a printer file that takes
// no bytes, a network printer that answers its status and hangs up) brings
// the question; yes prints the whole slip once the printer takes it. A
// printer that takes it and answers asks nothing.
TEST_F(TakeAwayTest, KitchenSlipThatDidNotPrintIsAskedForAgain) {
  const char kRetry[] = "小票打印机没连接好，\r\n或者没有打印纸!\r\n准备好了按[是]再次打印,否则不打印。";
  for (const RetryPrinter& printer : RetryPrinters()) {
    SCOPED_TRACE(printer.port);
    StatusPrinterServer server(printer.connections);
    AddPrinterPort(Folder + "LibaryDir/ZTPrintIF.ini", printer, server);
    Db->SysConfigure.PrinterIF = printer.port;
    if (Form) Form->Hide();
    delete Form;
    OpenNew();
    AddDish();
    TAnswerWhenShown answers("小票打印机没连接好", printer.answers);
    Press(VK_F5);
    Pump(20);
    EXPECT_TRUE(Form->Done());
    std::vector<String> asked;
    for (const TShownBox& b : Boxes()) asked.push_back(b.Text);
    EXPECT_EQ(asked, std::vector<String>(std::strlen(printer.answers), kRetry));
    const std::vector<std::string> jobs = server.Jobs();
    ASSERT_EQ(jobs.size(), printer.connections.size());
    if (jobs.empty()) continue;
    const auto slip = DecodeEscPos(jobs.back());
    EXPECT_EQ(SlipCopies(slip), 1);
    EXPECT_TRUE(HasLine(slip, "客户信息:"));
    EXPECT_TRUE(HasLine(slip, "订单编号:" + std::string(Form->OrderID())));
  }
}

// 完成订餐 (F5) whose kitchen slip takes a while, three copies on a serial
// printer taking some 480 bytes a second, says so in the entry window
// itself: which copy of the three is printing, the window repainted, until
// the printer has answered; then the notice is gone. 完成订餐 and the cash
// drawer key (F7) pressed again meanwhile do nothing: one order, completed
// once, its slip printed once, the drawer not opened.
TEST_F(TakeAwayTest, ASlowKitchenSlipSaysInTheEntryWhichCopyIsPrinting) {
  SerialLinePrinter line(480, SerialLinePrinter::AnswersAll);
  if (!line.Made()) GTEST_SKIP() << "no pseudo-terminal";
  UseSlowSlipPrinter(line, 3);
  const int orders = TakeAwayOrders();
  OpenNew();
  AddDish();
  ASSERT_TRUE(Form->cbFinishPrinter->Checked());
  const auto slip = PrintSlowly(Form, VK_F5, {VK_F5, VK_F7}, 3, "takeaway_entry_printing", line);
  EXPECT_TRUE(Form->Done());
  EXPECT_EQ(TakeAwayOrders(), orders + 1);
  EXPECT_EQ(Head()->FieldByName("SumTotal")->AsCurrency(), DishPrice);
  EXPECT_EQ(SlipCopies(slip), 3);
  EXPECT_TRUE(HasLine(slip, "订单编号:" + std::string(Form->OrderID())));
  EXPECT_FALSE(HasLine(slip, "<drawer")) << "the drawer key pressed while the slip printed";
}

// Order ids are stamped to the second. Orders stored under the ids of the
// coming seconds (orders opened in the same second, here or at another
// station) are passed over: the new order takes a free id and the stored
// ones keep their heads and lines.
TEST_F(TakeAwayTest, NewOrderPassesOverIdsOfTheSameSecond) {
  std::vector<String> taken;
  for (int s = 0; s < 10; ++s) {
    const String id = TDinDB::OrderIDAt(IncSecond(Now(), s));
    taken.push_back(id);
    // Every column of the rows' keys given, as every counter writes them (a
    // key column holds no Null).
    Exec("insert into OrderInfo (AreaID, OrderID, TableName6, OrderState, CustomInfo) values (0, '" + id +
         "', '快餐外卖', '外卖', '先到的客户')");
    Exec("insert into OrderList (AreaID, OrderID, TableName6, SubTableName6, SortID, MenuID, MenuName, MenuNum, "
         "Price) values (0, '" + id + "', '快餐外卖', '快餐外卖', 1, 'X', '先到的菜', 1, 1)");
  }
  for (int round = 0; round < 2; ++round) {
    OpenNew();
    const String id = Form->OrderID();
    EXPECT_EQ(std::find(taken.begin(), taken.end(), id), taken.end()) << id;
    AddDish();
    Form->cbFinishPrinter->SetChecked(false);
    Press(VK_F5);
    Pump(10);
    EXPECT_TRUE(Form->Done());
    EXPECT_EQ(Count("OrderList"), 1);
    Form->Hide();
    delete Form;
    Form = nullptr;
    taken.push_back(id);  // the next order opened at once passes over it too
  }
  EXPECT_EQ(Scalar("select count(*) from OrderInfo where CustomInfo = '先到的客户'").AsInteger(), 10);
  EXPECT_EQ(Scalar("select count(*) from OrderList where MenuName = '先到的菜'").AsInteger(), 10);
}

// The order-line dialogs: a market-price dish asks its price once, a
// portions dish its portions; 修改商品 ("/" in the lines) and 修改备注 write
// the current line, or every line; a cancelled remark says so.
TEST_F(TakeAwayTest, LineDialogsPriceQuantityAndRemark) {
  OpenNew();
  int priceDialogs = 0;
  TIdleScript script;
  auto countPriceDialog = [&] {
    if (dynamic_cast<TTimeMenuForm*>(Screen->ActiveForm())) ++priceDialogs;
  };
  script.Set({[&] {
                countPriceDialog();
                Type("88.8");
              },
              [] {
                auto* d = dynamic_cast<TTimeMenuForm*>(Screen->ActiveForm());
                ASSERT_NE(d, nullptr);
                d->etMenuNum->SetFocus();
                d->etMenuNum->SelectAll();
              },
              [] { Type("2"); }, [] { Press(VK_F5); }, countPriceDialog});
  script.Attach();
  AddDish("18002");
  script.Detach();
  EXPECT_EQ(priceDialogs, 1);
  auto line = [this](const char* menu) {
    return Query("select * from OrderList where OrderID = '" + Form->OrderID() + "' and MenuID = '" + menu + "'");
  };
  auto goose = line("18002");
  ASSERT_EQ(goose->RecordCount(), 1);
  EXPECT_EQ(goose->FieldByName("Price")->AsCurrency(), M("88.8"));
  EXPECT_EQ(goose->FieldByName("OtherPrice")->AsCurrency(), M("88.8"));
  EXPECT_EQ(goose->FieldByName("MenuNum")->AsFloat(), 2);
  EXPECT_EQ(Form->lbSumTotal->Caption(), "177.60");

  // Cancelling the price takes nothing.
  script.Set({[] { Press(VK_F4); }});
  script.Attach();
  AddDish("18002");
  script.Detach();
  EXPECT_EQ(Count("OrderList"), 1);

  script.Set({[] { Type("3"); }, [] { Press(VK_F5); }});
  script.Attach();
  AddDish("07001");
  script.Detach();
  auto portions = line("07001");
  ASSERT_EQ(portions->RecordCount(), 1);
  EXPECT_EQ(portions->FieldByName("OtherNum")->AsInteger(), 3);
  // The quantity typed in the price dialog stays in the quantity field.
  EXPECT_EQ(portions->FieldByName("MenuNum")->AsFloat(), 2);

  // "/" in the lines: a new quantity for the current line, which stays current.
  Form->dbgOrderList->SetFocus();
  Db->asOthOrderListFind->Locate("MenuID", Variant("18002"), TLocateOptions());
  script.Set({[] { Type("1.5"); }, [] { Press(VK_F5); }});
  script.Attach();
  Press(VK_DIVIDE);
  Pump(10);
  script.Detach();
  EXPECT_EQ(line("18002")->FieldByName("MenuNum")->AsFloat(), 1.5);
  EXPECT_EQ(Db->asOthOrderListFind->FieldByName("MenuID")->AsString(), "18002");
  EXPECT_EQ(Form->lbSumTotal->Caption(), FormatCurr("0.00", M("133.2") + portions->FieldByName("Price")->AsCurrency() * 2));

  // The remark of the current line, then of every line; quotes kept.
  script.Set({[] { Type("少辣'多葱"); }, [] { Press(VK_F5); }});
  script.Attach();
  Form->atMemoInfo->Execute();
  Pump(10);
  script.Detach();
  EXPECT_EQ(line("18002")->FieldByName("MenuMemo")->AsString(), "少辣'多葱");
  EXPECT_EQ(line("07001")->FieldByName("MenuMemo")->AsString(), "");
  script.Set({[] {
                auto* d = dynamic_cast<TOrderMemoForm*>(Screen->ActiveForm());
                ASSERT_NE(d, nullptr);
                d->MenoFr->etMemoInfo->SetText("打包");
                d->cbAllApp->SetChecked(true);
              },
              [] { PosTest::SaveWindowPng(Screen->ActiveForm(), "takeaway_remark"); },
              [] { Press(VK_F5); }});
  script.Attach();
  Form->atMemoInfo->Execute();
  Pump(10);
  script.Detach();
  EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = '" + Form->OrderID() + "' and MenuMemo = '打包'")
                .AsInteger(),
            2);
  Boxes().clear();
  script.Set({[] {
    Press(VK_F4);
    Press(VK_RETURN);  // answers the message
  }});
  script.Attach();
  Form->atMemoInfo->Execute();
  Pump(10);
  script.Detach();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "[修改备注]操作失败,操作失败！");
}

// The keys of the dish area: Down from the code to the quantity, Enter there
// goes to 增加商品 (nothing picked yet: nothing added); Enter in the code
// picks and adds with the quantity; 增加商品 adds the dish picked last, even
// when the code field shows another dish;
// in the dish grid "+" goes back to the quantity; focus entering the order
// area from outside runs the add step.
// Part portions as a cashier types them: the dish code, Down to the
// quantity (entered from the code field, not from outside the order area,
// whose entry would run the add step and go back to the code), the quantity
// over the selected 1.00, Up back to the code and Enter. The line stores the quantity as typed and the order sums price ×
// quantity (1.5 × 12.00 is 18.00, neither 12.00 nor 24.00).
TEST_F(TakeAwayTest, PartPortionsAreStoredAndSummed) {
  struct Case {
    const char* Typed;
    double Stored;
    const char* Sum;
  };
  for (const Case& c : {Case{"1.5", 1.5, "18.00"}, Case{"0.5", 0.5, "6.00"}, Case{"2.25", 2.25, "27.00"}}) {
    SCOPED_TRACE(c.Typed);
    OpenNew();
    ASSERT_EQ(Scalar("select Price1 from Menu where MenuID = '02006'").AsCurrency(), M("12"));
    // Entering the order area selects the code field's text: typing replaces
    // it (Delete would be the window's delete-line key).
    Form->etMenuID->SetFocus();
    Pump();
    Type("02006");
    Press(VK_DOWN);
    Pump();
    ASSERT_TRUE(Form->etOrderNum->Focused());
    Type(c.Typed);
    Press(VK_UP);
    Pump();
    ASSERT_TRUE(Form->etMenuID->Focused());
    Press(VK_RETURN);
    Pump(10);
    auto line = Query("select * from OrderList where OrderID = '" + Form->OrderID() + "'");
    ASSERT_EQ(line->RecordCount(), 1);
    EXPECT_EQ(line->FieldByName("MenuID")->AsString(), "02006");
    EXPECT_EQ(line->FieldByName("MenuNum")->AsFloat(), c.Stored);
    EXPECT_EQ(line->FieldByName("Price")->AsCurrency(), M("12"));
    EXPECT_EQ(Form->lbSumTotal->Caption(), c.Sum);
    EXPECT_TRUE(Boxes().empty());
    Form->cbFinishPrinter->SetChecked(false);
    Press(VK_F5);
    Pump(10);
    ASSERT_TRUE(Form->Done());
    EXPECT_EQ(Head()->FieldByName("SumTotal")->AsCurrency(), M(c.Sum));
    Form->Hide();
    delete Form;
    Form = nullptr;
  }
}

TEST_F(TakeAwayTest, KeysWalkFromCodeToQuantityToAdd) {
  OpenNew();
  Form->etMenuID->SetFocus();
  Pump();
  Press(VK_DOWN);
  Pump();
  EXPECT_TRUE(Form->etOrderNum->Focused());
  Type("3");
  Press(VK_RETURN);
  Pump();
  EXPECT_TRUE(Form->btAddMenu->Focused());
  Press(VK_RETURN);
  Press(VK_RETURN);  // the message: no dish is named
  Pump(10);
  EXPECT_EQ(Count("OrderList"), 0);
  EXPECT_EQ(Boxes().size(), 1u);
  AddDish();
  ASSERT_EQ(Count("OrderList"), 1);
  // The code field shows another dish: 增加商品 adds the one shown.
  Form->etMenuID->SetText("01003");
  Pump();
  Form->btAddMenu->Click();
  Pump(10);
  ASSERT_EQ(Count("OrderList"), 2);
  for (const String& id : {DishID, String("01003")})
    EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = '" + Form->OrderID() + "' and MenuID = '" + id +
                     "' and MenuNum = 3")
                  .AsInteger(),
              1)
        << id;
  Form->etOrderNum->SetFocus();
  Press(VK_DOWN);
  Pump();
  EXPECT_TRUE(Form->dbgProjectList->Focused());
  Press(VK_ADD);
  Pump();
  EXPECT_TRUE(Form->etOrderNum->Focused());
  EXPECT_EQ(Count("OrderList"), 2) << "back from the dish list is no entry into the order area";
  // Focus coming into the order area from the customer fields adds nothing.
  Form->etMenuID->SetText(DishID);
  Form->etCustomInfo->SetFocus();
  Pump();
  Form->etOrderNum->SetFocus();
  Pump(10);
  EXPECT_EQ(Count("OrderList"), 2);
  EXPECT_TRUE(Form->etOrderNum->Focused());
  EXPECT_EQ(Boxes().size(), 1u);
}

// 01001 added, 01003 typed without Enter (the window shows 青椒肉丝盖饭 at
// 15.50), a click into 送餐地址 and a click back into 项目查询: nothing is
// added. 增加商品 then adds the dish shown, 01003 at 15.50.
TEST_F(TakeAwayTest, AFocusChangeAddsNothingAndTheAddAddsTheDishShown) {
  const auto clickInto = [](TWinControl* c) {
    const TPoint p = c->ClientToScreen(TPoint{10, 8});
    SimulateClick(p.x, p.y);
    Pump(10);
  };
  OpenNew();
  AddDish("01001");
  ASSERT_EQ(Count("OrderList"), 1);
  Form->etMenuID->SetFocus();
  Pump();
  Type("01003");
  Pump();
  ASSERT_EQ(Form->lbMenuName30->Caption(), "青椒肉丝盖饭");
  ASSERT_EQ(Form->MenuSumTotal->Caption(), "15.50");
  clickInto(Form->etMemoInfo);
  ASSERT_TRUE(Form->etMemoInfo->Focused());
  clickInto(Form->etMenuID);
  EXPECT_TRUE(Form->etMenuID->Focused());
  EXPECT_EQ(Count("OrderList"), 1);
  EXPECT_EQ(Form->lbSumTotal->Caption(), "17.50");
  EXPECT_TRUE(Boxes().empty());
  clickInto(Form->btAddMenu);
  ASSERT_EQ(Count("OrderList"), 2);
  EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = '" + Form->OrderID() + "' and MenuID = '01003'")
                .AsInteger(),
            1);
  EXPECT_EQ(Form->lbSumTotal->Caption(), "33.00");
}

// With the code field empty, a dish chosen in the list by keys (Down from
// the quantity opens the list, Down again takes its second row) is the dish
// the window shows, and the add keys add it at its fixture price: Enter
// leaves the list for the quantity, Enter goes on to 增加商品 and F3 adds.
TEST_F(TakeAwayTest, ADishChosenInTheListWithNoCodeIsAdded) {
  auto dishes = Query("select MenuID, MenuName30, Price1 from VMenuFindList");
  ASSERT_FALSE(dishes->IsEmpty());
  dishes->Next();
  ASSERT_FALSE(dishes->Eof());
  const String id = dishes->FieldByName("MenuID")->AsString();
  const String name = dishes->FieldByName("MenuName30")->AsString();
  const Currency price = dishes->FieldByName("Price1")->AsCurrency();
  OpenNew();
  Form->etOrderNum->SetFocus();
  Pump();
  Press(VK_DOWN);
  Pump();
  ASSERT_TRUE(Form->dbgProjectList->Focused());
  Press(VK_DOWN);
  Pump();
  ASSERT_EQ(Form->lbMenuName30->Caption(), name);
  ASSERT_TRUE(Form->etMenuID->Text().empty());
  Press(VK_RETURN);
  Press(VK_RETURN);
  Press(VK_F3);
  Pump(10);
  EXPECT_TRUE(Boxes().empty());
  ASSERT_EQ(Count("OrderList"), 1);
  auto line = Query("select MenuID, Price, MenuNum from OrderList where OrderID = '" + Form->OrderID() + "'");
  EXPECT_EQ(line->FieldByName("MenuID")->AsString(), id);
  EXPECT_EQ(line->FieldByName("Price")->AsCurrency(), price);
  EXPECT_EQ(line->FieldByName("MenuNum")->AsFloat(), 1.0);
  EXPECT_EQ(Form->lbSumTotal->Caption(), FormatCurr("0.00", price));
  // The entry is empty again: one Enter more on the code adds nothing.
  Form->etMenuID->SetFocus();
  Press(VK_RETURN);
  Press(VK_RETURN);  // answers the message
  Pump(10);
  EXPECT_EQ(Count("OrderList"), 1);
}

// The dish list a typed code opens lies over the order lines in the
// take-away entry and the counter sale alike: it is what the cashier sees
// and what a double click on a dish reaches, adding that dish once (17.50 +
// 15.50), never the line-quantity dialog of the order list beneath it.
TEST_F(TakeAwayTest, TheDishListOpenedByACodeIsOnTopAndItsDoubleClickAddsTheDish) {
  for (const bool counterSale : {false, true}) {
    SCOPED_TRACE(counterSale ? "counter sale" : "take-away entry");
    if (counterSale) {
      Boxes().clear();
      auto* bar = new TOtherOrderForm(nullptr);
      bar->SetUIf(MakeUIf());
      bar->SetTableName("快餐吧台");
      bar->SetSubTableName("快餐吧台");
      bar->SetOrderTableName("快餐吧台");
      bar->SetDefaultNum(1);
      Form = bar;
      Form->Show();
      Pump(10);
    } else {
      OpenNew();
    }
    AddDish("01001");
    ASSERT_EQ(Count("OrderList"), 1);
    Form->etMenuID->SetFocus();
    Pump();
    Type("01003");
    Pump();
    ASSERT_TRUE(Form->plProjectList->Visible());
    // The first data row of the dish list, below its title row.
    const TPoint row = Form->dbgProjectList->ClientToScreen(TPoint{30, 30});
    ASSERT_EQ(WindowFromPoint(POINT{row.x, row.y}), Form->dbgProjectList->Handle());
    SimulateDblClick(row.x, row.y);
    Pump(10);
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(Count("OrderList"), 2);
    EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = '" + Form->OrderID() + "' and MenuID = '01003'")
                  .AsInteger(),
              1);
    EXPECT_EQ(Form->lbSumTotal->Caption(), "33.00");
    Form->Hide();
    delete Form;
    Form = nullptr;
  }
}

// The take-away list: a paid order refuses changes; 送餐 marks delivered;
// the state filter; the checkout from the list passes the member's 0.88 and
// marks the order delivered.
class ToGoListTest : public TakeAwayTest {
 protected:
  void TearDown() override {
    delete List;
    List = nullptr;
    TakeAwayTest::TearDown();
  }
  // A completed take-away order of the given member; answers its id.
  String NewCompletedOrder(const String& member) {
    OpenNew();
    if (!member.empty()) TypeMember(member);
    AddDish();
    Form->cbFinishPrinter->SetChecked(false);
    Press(VK_F5);
    Pump(10);
    const String id = Form->OrderID();
    Form->Hide();
    delete Form;
    Form = nullptr;
    return id;
  }
  void OpenList() {
    Boxes().clear();
    List = new TToGoMainForm(nullptr);
    List->SetUIf(MakeUIf());
    List->SetTableName(kTakeAway);
    List->SetSubTableName(kTakeAway);
    List->SetDefaultNum(1);
    List->SetListTableName(kTakeAway);
    List->Show();
    Pump(10);
  }
  bool Locate(const String& id) {
    const bool found = Db->asOthOrderInfo->Locate("OrderID", Variant(id), TLocateOptions{});
    List->dbgOrderListRowChanged(List);
    return found;
  }
  // Settles the current order through the list's checkout: `Keys` in the
  // checkout dialog, then OK, yes and Enter on the message that follows.
  void CheckOutFromList(const std::function<void()>& Keys) {
    TIdleScript script({[&Keys] {
                          Keys();
                          Press(VK_F5);
                          Press('Y');
                          Press(VK_RETURN);
                        },
                        [] {}, [] {}});
    script.Attach();
    List->atOKExecute(List);
    script.Detach();
  }
  TToGoMainForm* List = nullptr;
};

// Every choice of the list finds the take-away orders of its period through
// an index, not by reading every order of the file.
TEST_F(ToGoListTest, EveryChoiceOfTheListReadsOnlyItsPeriod) {
  if (TestOnServer()) GTEST_SKIP() << "the statements and plans read are the file engine's";
  NewCompletedOrder("");
  TStatementLog log(Db->ADOMainC);
  OpenList();
  EXPECT_EQ(Db->asOthOrderInfo->RecordCount(), 1);
  for (int i = 0; i < 5; ++i) {
    List->cbOrderState->SetItemIndex(i);
    List->atFindInfoExecute(List);
  }
  EXPECT_GE(log.Reading("OrderInfo").size(), 6u);
  EXPECT_EQ(log.Scans("OrderInfo"), std::vector<String>{});
}

TEST_F(ToGoListTest, ListFiltersDeliversRefusesPaidOrdersAndSettles) {
  const String member = NewCompletedOrder("13800001");
  const String walkIn = NewCompletedOrder("");
  OpenList();
  // The first delivery employee's orders: both were taken by 送餐小王.
  EXPECT_EQ(Db->asOthOrderInfo->RecordCount(), 2);
  ASSERT_TRUE(Locate(walkIn));
  EXPECT_EQ(List->CurrentOrderID(), walkIn);
  EXPECT_EQ(List->lbSumTotal->Caption(), FormatCurr("￥0.00", DishPrice));
  Press(VK_F2);
  Pump(10);
  EXPECT_TRUE(Scalar("select IsSend from OrderInfo where OrderID = '" + walkIn + "'").AsBoolean());
  // 已送餐 shows only the delivered one.
  List->cbOrderState->SetItemIndex(4);
  List->atFindInfoExecute(List);
  EXPECT_EQ(Db->asOthOrderInfo->RecordCount(), 1);
  List->cbOrderState->SetItemIndex(0);
  // Another employee's name finds nothing; an emptied name finds all.
  List->cbEmpList->SetText("O'Neil 100%");
  List->atFindInfoExecute(List);
  EXPECT_EQ(Db->asOthOrderInfo->RecordCount(), 0);
  List->cbEmpList->SetText("");
  List->atFindInfoExecute(List);
  EXPECT_EQ(Db->asOthOrderInfo->RecordCount(), 2);
  // The list's grid shows the flag in words and money with two decimals,
  // the count below it as the order sums give it.
  struct Shown {
    String Id;
    const char* Sent;
  };
  for (const Shown& s : {Shown{walkIn, "是"}, Shown{member, "否"}}) {
    ASSERT_TRUE(Locate(s.Id));
    EXPECT_EQ(Db->asOthOrderInfo->FieldByName("IsSend")->DisplayText(), s.Sent);
    EXPECT_EQ(Db->asOthOrderInfo->FieldByName("SumTotal")->DisplayText(),
              FormatCurr("0.00", Db->asOthOrderInfo->FieldByName("SumTotal")->AsCurrency()));
    EXPECT_EQ(List->lbMenuNum->Caption(), "1.00");
  }
  ASSERT_TRUE(Locate(walkIn));
  SaveWindowPng(List, "takeaway_list");

  // Checkout of the member order: 0.88 reaches the dialog (100 × … due).
  ASSERT_TRUE(Locate(member));
  CheckOutFromList([] { Type("100"); });
  auto h = Query("select * from OrderInfo where OrderID = '" + member + "'");
  EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "结账");
  EXPECT_TRUE(h->FieldByName("IsSend")->AsBoolean());
  EXPECT_EQ(h->FieldByName("PaidUpM")->AsCurrency(), StrToCurr(FormatCurr("0.00", DishPrice * M("0.88"))));

  // A paid order refuses 送餐, 修改, 退订 and 结账.
  ASSERT_TRUE(Locate(member));
  TToGoMainForm* list = List;
  const std::vector<std::function<void()>> actions = {
      [list] { list->atDoOrderExecute(list); }, [list] { list->atEditOrderExecute(list); },
      [list] { list->atCancelOrderExecute(list); }, [list] { list->atOKExecute(list); }};
  for (const auto& action : actions) {
    Boxes().clear();
    Press(VK_RETURN);  // answers the message
    action();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].Text, "已经回款结账，不能修改!");
  }
  EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = '" + member + "'").AsInteger(), 1);
}

// A take-away order another counter is changing is not changed here: 修改
// is refused, naming that counter, and no entry opens. Given back there, it
// is this counter's while its entry is open, and no counter's after.
TEST_F(ToGoListTest, AnOrderAnotherCounterIsChangingIsNotChangedHere) {
  const String id = NewCompletedOrder("13800001");
  const String match = " where OrderID = '" + id + "'";
  const String where = " from OrderInfo" + match;
  auto counter02 = TakenAtOtherCounter("02", id);  // being changed there
  OpenList();
  ASSERT_TRUE(Locate(id));
  String during = "no entry";
  TIdleScript entry({[&] {
    if (!Screen->ActiveForm() || !Screen->ActiveForm()->Modal()) return;
    during = Scalar("select TakenBy" + where).AsString();
    Press(VK_F4);
  }});
  entry.Attach();
  Boxes().clear();
  Press(VK_RETURN);  // answers the message
  List->atEditOrderExecute(List);
  Pump();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "订单 " + id + " 正在 02 号机操作，不能在本机同时操作！");
  EXPECT_EQ(during, "no entry");

  Exec("update OrderInfo set TakenBy = null" + match);
  ASSERT_TRUE(Locate(id));
  List->atEditOrderExecute(List);
  Pump();
  entry.Detach();
  EXPECT_EQ(during, "01");
  EXPECT_TRUE(Scalar("select TakenBy" + where).IsNull());
}

// An order the checkout closed on account, free or returned keeps its lines
// and its row: 修改 and 退订 refuse it (an on-account bill is still owed), and
// so do 结账 (F5) and 送餐 (F2), typed in the list: settled again it would be
// charged, and its cash and points booked, a second time.
TEST_F(ToGoListTest, AnOrderClosedAtTheCheckoutIsNeitherChangedNorCancelledNorSettledAgain) {
  struct Case {
    int tabs;  // from the amount to the option of the checkout
    const char* state;
  };
  for (const Case& c : {Case{4, "挂账"}, Case{5, "免费"}, Case{6, "退单"}}) {
    SCOPED_TRACE(c.state);
    const String id = NewCompletedOrder("13800001");
    OpenList();
    ASSERT_TRUE(Locate(id));
    CheckOutFromList([&c] {
      for (int i = 0; i < c.tabs; ++i) Press(VK_TAB);
      Press(VK_SPACE);
    });
    ASSERT_EQ(Scalar("select OrderState from OrderInfo where OrderID = '" + id + "'").AsString(), c.state);
    // Not delivered yet, so that a 送餐 taken would show.
    Exec("update OrderInfo set IsSend = 0 where OrderID = '" + id + "'");
    List->atFindInfoExecute(List);
    ASSERT_TRUE(Locate(id));
    const auto head = [&id, this] { return Query("select * from OrderInfo where OrderID = '" + id + "'"); };
    const String endedAt = head()->FieldByName("EndDatetime")->AsString();
    const Currency cash = head()->FieldByName("CashIncome")->AsCurrency();
    const int points = Scalar("select CurPaySum from MemberInfo where MemberCode = '13800001'").AsInteger();
    TToGoMainForm* list = List;
    struct Refused {
      std::function<void()> action;
      String text;
    };
    // A window opened after all (the checkout, the order entry) is closed
    // again, so that the test goes on to say so.
    const auto closeWhatOpens = [] {
      return std::make_unique<TIdleScript>(std::vector<std::function<void()>>{[] {
        if (Screen->ActiveForm() && Screen->ActiveForm()->Modal()) Press(VK_F4);
      }});
    };
    const auto typed = [closeWhatOpens](BYTE key) {
      return [key, closeWhatOpens] {
        auto close = closeWhatOpens();
        close->Attach();
        Press(key);
        Press(VK_RETURN);  // answers the message
        Pump(10);
        close->Detach();
      };
    };
    const auto run = [list, closeWhatOpens](void (TToGoMainForm::*action)(TObject*)) {
      return [list, action, closeWhatOpens] {
        auto close = closeWhatOpens();
        close->Attach();
        Press(VK_RETURN);  // answers the message
        (list->*action)(list);
        Pump();
        close->Detach();
      };
    };
    const Refused refused[] = {
        {run(&TToGoMainForm::atEditOrderExecute), String("订单已经") + c.state + "，不能修改!"},
        {run(&TToGoMainForm::atCancelOrderExecute), String("订单已经") + c.state + "，不能退订!"},
        {typed(VK_F5), String("订单已经") + c.state + "，不能结账!"},
        {typed(VK_F2), String("订单已经") + c.state + "，不能送餐!"}};
    for (const Refused& r : refused) {
      SCOPED_TRACE(r.text);
      Boxes().clear();
      r.action();
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_EQ(Boxes()[0].Text, r.text);
    }
    EXPECT_EQ(Scalar("select count(*) from OrderInfo where OrderID = '" + id + "'").AsInteger(), 1);
    EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = '" + id + "'").AsInteger(), 1);
    const auto after = head();
    EXPECT_EQ(after->FieldByName("OrderState")->AsString(), c.state);
    EXPECT_EQ(after->FieldByName("EndDatetime")->AsString(), endedAt);
    EXPECT_EQ(after->FieldByName("CashIncome")->AsCurrency(), cash);
    EXPECT_FALSE(after->FieldByName("IsSend")->AsBoolean());
    EXPECT_EQ(Scalar("select CurPaySum from MemberInfo where MemberCode = '13800001'").AsInteger(), points);
    delete List;
    List = nullptr;
  }
}

// Both grids of the list share the context menu of the list's actions; its
// items run them.
TEST_F(ToGoListTest, ContextMenuRunsTheListActions) {
  const String id = NewCompletedOrder("");
  OpenList();
  ASSERT_EQ(List->dbgOrderList->PopupMenu(), List->pmOrderList);
  EXPECT_EQ(List->dbgOrderLines->PopupMenu(), List->pmOrderList);
  TMenuItem* items = List->pmOrderList->Items();
  const char* const captions[] = {"修改[/]", "增加[F3]", "结账(F5)", "-", "查询", "打印[F7]", "送餐[F2]", "退订[F4]"};
  ASSERT_EQ(items->Count(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(items->Items(i)->Caption(), captions[i]) << i;
  ASSERT_TRUE(Locate(id));
  items->Items(6)->Click();  // 送餐
  Pump();
  EXPECT_TRUE(Scalar("select IsSend from OrderInfo where OrderID = '" + id + "'").AsBoolean());
  Press('Y');  // confirms 退订
  items->Items(7)->Click();
  Pump();
  EXPECT_EQ(Scalar("select count(*) from OrderInfo where OrderID = '" + id + "'").AsInteger(), 0);
}

// 打印 (F7) in the take-away list, whose kitchen slip takes a while (two
// copies on a serial printer taking some 480 bytes a second), says so in
// the list itself: which copy of the two is printing, the window
// repainted, until the printer has answered; then the notice is gone. 打印
// and 送餐 (F2) pressed meanwhile do nothing: the slip is printed once and
// the order is not marked delivered.
TEST_F(ToGoListTest, ASlowKitchenSlipSaysInTheListWhichCopyIsPrinting) {
  SerialLinePrinter line(480, SerialLinePrinter::AnswersAll);
  if (!line.Made()) GTEST_SKIP() << "no pseudo-terminal";
  const String id = NewCompletedOrder("");
  UseSlowSlipPrinter(line, 2);
  OpenList();
  ASSERT_TRUE(Locate(id));
  const auto slip = PrintSlowly(List, VK_F7, {VK_F7, VK_F2}, 2, "takeaway_list_printing", line);
  EXPECT_EQ(SlipCopies(slip), 2);
  EXPECT_TRUE(HasLine(slip, "订单编号:" + std::string(id)));
  EXPECT_FALSE(Scalar("select IsSend from OrderInfo where OrderID = '" + id + "'").AsBoolean())
      << "送餐 pressed while the slip printed";
}

// The counter-sale window: F3 with nothing picked; a settled order opens the
// next one; closing removes the order still open.
TEST_F(TakeAwayTest, CounterSaleSettlesAndStartsTheNextOrder) {
  const char kBar[] = "快餐吧台";
  auto* bar = new TOtherOrderForm(nullptr);
  bar->SetUIf(MakeUIf());
  bar->SetTableName(kBar);
  bar->SetSubTableName(kBar);
  bar->SetOrderTableName(kBar);
  bar->SetDefaultNum(1);
  bar->SetCaption("吧台销售");
  bar->suBaseForm->SetCaption("吧台销售");
  Boxes().clear();
  bar->Show();
  Pump(10);
  Press(VK_F3);
  Press(VK_RETURN);  // answers the message
  Pump(10);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "没有项目信息，请输入！");

  bar->etMenuID->SetFocus();
  Type(DishID);
  Press(VK_RETURN);
  Pump(10);
  const String first = bar->OrderID();
  // A code typed and never added goes with this customer.
  Type("01003");
  Pump();
  auto h = Query("select * from OrderInfo where OrderID = '" + first + "'");
  ASSERT_FALSE(h->IsEmpty());
  EXPECT_EQ(h->FieldByName("OrderState")->AsString(), "消费");
  EXPECT_EQ(h->FieldByName("TableName6")->AsString(), kBar);
  SaveWindowPng(bar, "counter_sale");

  // Settle through the checkout: cash 100, yes, the message.
  TIdleScript script({[] {
                        Type("100");
                        Press(VK_F5);
                        Press('Y');
                        Press(VK_RETURN);
                      },
                      [] {}, [] {}});
  script.Attach();
  Press(VK_F6);
  Pump(10);
  script.Detach();
  EXPECT_EQ(Scalar("select OrderState from OrderInfo where OrderID = '" + first + "'").AsString(), "结账");
  const String second = bar->OrderID();
  EXPECT_NE(second, first);
  EXPECT_EQ(bar->etOrderMeno->Text(), "Harvo系统开单");
  EXPECT_EQ(bar->etMenuID->Text(), "");
  EXPECT_EQ(bar->lbMenuName30->Caption(), "");
  EXPECT_EQ(bar->MenuSumTotal->Caption(), "0.00");
  EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = '" + first + "' and MenuID = '01003'").AsInteger(), 0);
  Boxes().clear();
  bar->etMenuID->SetFocus();
  Press(VK_RETURN);
  Press(VK_RETURN);  // the message
  Pump(10);
  EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = '" + second + "'").AsInteger(), 0);
  ASSERT_EQ(Boxes().size(), 1u);

  bar->etMenuID->SetFocus();
  Type(DishID);
  Press(VK_RETURN);
  Pump(10);
  EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = '" + second + "'").AsInteger(), 1);
  Press(VK_F4);
  Pump(10);
  EXPECT_EQ(Scalar("select count(*) from OrderInfo where OrderID = '" + second + "'").AsInteger(), 0);
  EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = '" + second + "'").AsInteger(), 0);
  // The settled order is kept.
  EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = '" + first + "'").AsInteger(), 1);
  delete bar;
}

// The counter sale's remark typed after the order's first dish (a click into
// 订单备注, End, the text) is shown in the checkout and stored with the
// settled order.
TEST_F(TakeAwayTest, CounterSaleSettlesWithTheRemarkTypedAfterTheFirstDish) {
  const char kBar[] = "快餐吧台";
  std::unique_ptr<TOtherOrderForm> bar(new TOtherOrderForm(nullptr));
  bar->SetUIf(MakeUIf());
  bar->SetTableName(kBar);
  bar->SetSubTableName(kBar);
  bar->SetOrderTableName(kBar);
  bar->SetDefaultNum(1);
  bar->Show();
  Pump(10);
  ASSERT_EQ(bar->etOrderMeno->Text(), "Harvo系统开单");
  bar->etMenuID->SetFocus();
  Type(DishID);
  Press(VK_RETURN);
  Pump(10);
  const String id = bar->OrderID();
  ASSERT_EQ(Scalar("select count(*) from OrderList where OrderID = '" + id + "'").AsInteger(), 1);
  SimulateClick(bar->etOrderMeno->Handle(), bar->etOrderMeno->Width() / 2, bar->etOrderMeno->Height() / 2);
  Pump();
  Press(VK_END);
  Type("少辣");
  Pump();
  String inCheckout;
  SettleInCheckoutByKeys(VK_F6, [&](TOthCheckOutForm* checkout) { inCheckout = checkout->etMemoInfo->Text(); });
  EXPECT_EQ(inCheckout, "Harvo系统开单少辣");
  EXPECT_EQ(Scalar("select OrderState from OrderInfo where OrderID = '" + id + "'").AsString(), "结账");
  EXPECT_EQ(Scalar("select MemoInfo from OrderInfo where OrderID = '" + id + "'").AsString(), "Harvo系统开单少辣");
  EXPECT_NE(bar->OrderID(), id) << "the next order follows the settled one";
}

// Enter on the empty dish code after an add, as a hurried cashier presses
// it, adds nothing in the take-away entry and in the counter sale (whose add
// step would take the row the list shows) and says why.
TEST_F(TakeAwayTest, AnEnterOnAnEmptyCodeAddsNothing) {
  for (bool counterSale : {false, true}) {
    SCOPED_TRACE(counterSale ? "counter sale" : "take-away");
    std::unique_ptr<TOtherOrderForm> bar;
    TOtherOrderKCForm* window = nullptr;
    if (counterSale) {
      bar.reset(new TOtherOrderForm(nullptr));
      bar->SetUIf(MakeUIf());
      bar->SetTableName("快餐吧台");
      bar->SetSubTableName("快餐吧台");
      bar->SetOrderTableName("快餐吧台");
      bar->SetDefaultNum(1);
      bar->Show();
      Pump(10);
      window = bar.get();
    } else {
      OpenNew();
      window = Form;
    }
    window->etMenuID->SetFocus();
    Pump();
    Type(DishID);
    Press(VK_RETURN);
    Pump(10);
    const String lines = "select count(*) from OrderList where OrderID = '" + window->OrderID() + "'";
    ASSERT_EQ(Scalar(lines).AsInteger(), 1);
    ASSERT_TRUE(window->etMenuID->Focused());
    ASSERT_EQ(window->etMenuID->Text(), "");
    Boxes().clear();
    for (int i = 0; i < 4; ++i) Press(VK_RETURN);  // every second one answers the message
    Pump(10);
    EXPECT_EQ(Scalar(lines).AsInteger(), 1);
    ASSERT_EQ(Boxes().size(), 2u);
    for (const TShownBox& b : Boxes()) EXPECT_EQ(b.Text, "没有项目信息，请输入！");
    if (bar) {
      Press(VK_F4);
      Pump(10);
    }
  }
}

// The take-away entry shows the dish found as the cashier window does: its
// name and its price times the quantity while the code finds it; no name
// and 0.00 once an add has emptied the code, or for a code that finds
// nothing; no amount for a quantity the add would refuse. F3 and 增加商品
// with no dish named say so, as Enter does.
TEST_F(TakeAwayTest, TheSubtotalAndTheNameAreThoseOfTheDishFound) {
  const String name = Scalar("select MenuName30 from Menu where MenuID = " + SqlQuoted(DishID)).AsString();
  OpenNew();
  Form->etMenuID->SetFocus();
  Pump();
  Type(DishID);
  Press(VK_DOWN);
  Press('A', SIM_CONTROL);
  Type("2");
  Pump();
  EXPECT_EQ(Form->lbMenuName30->Caption(), name);
  EXPECT_EQ(Form->MenuSumTotal->Caption(), FormatCurr("0.00", DishPrice * 2));
  Press('A', SIM_CONTROL);
  Type("1.005");
  Pump();
  EXPECT_EQ(Form->MenuSumTotal->Caption(), "");
  Press('A', SIM_CONTROL);
  Type("1");
  Press(VK_UP);
  Press(VK_RETURN);
  Pump(10);
  ASSERT_EQ(Count("OrderList"), 1);
  EXPECT_EQ(Form->etMenuID->Text(), "");
  EXPECT_EQ(Form->lbMenuName30->Caption(), "");
  EXPECT_EQ(Form->MenuSumTotal->Caption(), "0.00");
  Type("zzzz");
  Pump();
  EXPECT_EQ(Form->lbMenuName30->Caption(), "");
  EXPECT_EQ(Form->MenuSumTotal->Caption(), "0.00");
  // Nothing named: F3 and a click on 增加商品 say so, as Enter does.
  for (const char* code : {"zzzz", ""}) {
    SCOPED_TRACE(code);
    Form->etMenuID->SetText(code);
    Boxes().clear();
    Press(VK_F3);
    Press(VK_RETURN);  // the message
    Pump(10);
    SimulateClick(Form->btAddMenu->Handle(), Form->btAddMenu->Width() / 2, Form->btAddMenu->Height() / 2);
    Press(VK_RETURN);  // the message
    Pump(10);
    Press(VK_RETURN);
    Press(VK_RETURN);  // the message
    Pump(10);
    ASSERT_EQ(Boxes().size(), 3u);
    for (const TShownBox& b : Boxes()) EXPECT_EQ(b.Text, "没有项目信息，请输入！");
    EXPECT_EQ(Count("OrderList"), 1);
  }
}

// Return pressed through the checkout of a take-away order, seven times as
// at the counter, moves the focus over the check boxes and ticks none; the
// order is then settled in cash with its receipt.
TEST_F(TakeAwayTest, ReturnsThroughTheTakeAwayCheckoutTickNoBox) {
  OpenNew();
  AddDish();
  Form->cbFinishPrinter->SetChecked(false);
  Press(VK_F5);
  Pump(10);
  const String id = Form->OrderID();
  Checkout = OpenTakeAwayCheckout(kTakeAway, id);
  ASSERT_NE(Checkout, nullptr);
  const std::map<String, bool> before = CheckBoxStates(Checkout);
  ASSERT_EQ(before.size(), 5u);
  for (int i = 0; i < 7; ++i) Press(VK_RETURN);
  Pump(10);
  EXPECT_EQ(CheckBoxStates(Checkout), before);
  EXPECT_TRUE(Boxes().empty());
  Press(VK_F5);
  Press('Y');
  Press(VK_RETURN);  // "结账成功，准备打印账单！"
  Pump(10);
  ASSERT_EQ(Checkout->ModalResult(), mrOk);
  auto head = Head();
  EXPECT_EQ(head->FieldByName("OrderState")->AsString(), "结账");
  EXPECT_EQ(head->FieldByName("CashIncome")->AsCurrency(), head->FieldByName("PaidUpM")->AsCurrency());
  EXPECT_FALSE(PrinterBytes().empty()) << "the receipt";
}

// A quantity the take-away entry refuses adds nothing, typed before Enter
// on the code (which picks the dish and adds it) or before 增加商品 (F3, which
// adds the dish picked last); the refusal says why where the quantity is
// checked with a message. A right quantity then adds the dish.
TEST_F(TakeAwayTest, RefusedQuantitiesAddNothing) {
  OpenNew();
  AddDish();
  const String lines = "select count(*) from OrderList where OrderID = '" + Form->OrderID() + "'";
  ASSERT_EQ(Scalar(lines).AsInteger(), 1);
  struct Case {
    const char* typed;  // nullptr: the field emptied
    bool f3;
    String box;  // empty: refused without a message
  } cases[] = {
      {"0", false, ""},
      {"0", true, QuantityNotPositiveText},
      {"0.00", false, ""},
      {"0.00", true, QuantityNotPositiveText},
      {nullptr, false, ""},
      {nullptr, true, "请输入数量！"},
      {"1.005", false, "数量最多只能有两位小数！"},
      {"1.005", true, "数量最多只能有两位小数！"},
      {"100000", false, "数量不能大于99999.99！"},
      {"100000", true, "数量不能大于99999.99！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(String(c.typed ? c.typed : "(empty)") + (c.f3 ? " F3" : " Enter"));
    Boxes().clear();
    Form->etMenuID->SetFocus();
    Form->etMenuID->SetText("");
    Pump();
    Type(DishID);
    Press(VK_DOWN);
    Pump();
    ASSERT_TRUE(Form->etOrderNum->Focused());
    Press('A', SIM_CONTROL);
    if (c.typed) {
      Type(c.typed);
    } else {
      Press(VK_BACK);
    }
    if (c.f3) {
      Press(VK_F3);
    } else {
      Press(VK_UP);
      Press(VK_RETURN);
    }
    if (!c.box.empty()) Press(VK_RETURN);  // the message
    Pump(10);
    EXPECT_EQ(Scalar(lines).AsInteger(), 1);
    if (c.box.empty()) {
      EXPECT_TRUE(Boxes().empty());
    } else {
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_EQ(Boxes()[0].Text, c.box);
    }
    EXPECT_TRUE(Form->etOrderNum->Focused());
  }
  Form->etOrderNum->SelectAll();
  Type("2");
  Press(VK_UP);
  Press(VK_RETURN);
  Pump(10);
  EXPECT_EQ(Scalar(lines).AsInteger(), 2);
  EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = '" + Form->OrderID() + "' and MenuNum <> 1 and "
                   "MenuNum <> 2")
                .AsInteger(),
            0);
}

// 读卡 with no card on the reader, or with a card it cannot read, on a new
// order and on 修改 of a stored one: the member, its discount and the
// customer's name and phone stay, and the cashier is told no card was read.
// A card that is no member's is told as the top-up tells it, and the order
// is the walk-in guest's at full price without the member's texts.
TEST_F(TakeAwayTest, ACardNotReadChangesNothingAndACardOfNobodyIsSaid) {
  AddMember("50001", "李娜", "普通会员", "13634567890", "0.99");
  const String customer = "李娜[普通会员]";
  const String phone = "13634567890";
  struct Case {
    const char* name;
    bool stored;       // on 修改 of the order stored with the member
    const char* card;  // what lies on the reader; empty: nothing
    const char* told;
    bool kept;         // the member stays
  };
  const Case cases[] = {
      {"no card, new order", false, "", kNoCardRead, true},
      {"unreadable card, new order", false, "not a card", kNoCardRead, true},
      {"card of nobody, new order", false, "ABCD1234", kUnknownCard, false},
      {"no card, stored order", true, "", kNoCardRead, true},
      {"unreadable card, stored order", true, "12345678Z", kNoCardRead, true},
      {"card of nobody, stored order", true, "0000FFFF", kUnknownCard, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenNew();
    TypeMember("50001");
    ASSERT_EQ(Form->etCustomMob->Text(), phone);
    if (c.stored) {
      ASSERT_TRUE(CompleteWithADish());
      const String id = Form->OrderID();
      CloseForm();
      OpenStored(id);
      ASSERT_EQ(Form->etMemberCode->Text(), "50001");
    }
    Boxes().clear();
    {
      TAnswerWhenShown answer(c.told, VK_RETURN);
      ReadCard(c.card);
    }
    std::vector<String> shown;
    for (const TShownBox& b : Boxes()) shown.push_back(b.Caption + "|" + b.Text);
    EXPECT_EQ(shown, std::vector<String>{"提示|" + String(c.told)});
    const String member = c.kept ? "50001" : kWalkIn;
    const Currency discount = c.kept ? M("0.99") : M("1");
    EXPECT_EQ(Form->etMemberCode->Text(), member);
    EXPECT_EQ(Form->etMemberName->Text(), c.kept ? "李娜" : "普通宾客");
    EXPECT_EQ(Form->etCustomInfo->Text(), c.kept ? customer : String());
    EXPECT_EQ(Form->etCustomMob->Text(), c.kept ? phone : String());
    Boxes().clear();
    if (c.stored) {
      Form->cbFinishPrinter->SetChecked(false);
      Press(VK_F5);
      Pump(10);
      ASSERT_TRUE(Form->Done());
    } else {
      ASSERT_TRUE(CompleteWithADish());
    }
    EXPECT_TRUE(Boxes().empty());
    auto h = Head();
    EXPECT_EQ(h->FieldByName("MemberCode")->AsString(), member);
    EXPECT_EQ(h->FieldByName("IsMemberOrder")->AsBoolean(), c.kept);
    EXPECT_EQ(h->FieldByName("MemberDiscount")->AsCurrency(), discount);
    EXPECT_EQ(h->FieldByName("Discount")->AsCurrency(), discount);
    EXPECT_EQ(h->FieldByName("CustomInfo")->AsString(), c.kept ? customer : String());
    EXPECT_EQ(h->FieldByName("CustomMob")->AsString(), c.kept ? phone : String());
    CloseForm();
  }
}

// A member's own data never blocks its order: the member's code typed,
// Tab, a dish code and Enter add the dish, and F5 stores the order and
// prints the slip. Its phone goes as mobile\telephone when the two fit the
// 20 characters of 联系方式, else the mobile alone; its name with the level
// in brackets is cut at the 48 characters of 客户信息, by characters.
TEST_F(TakeAwayTest, AMembersOwnDataFitsTheCustomerFields) {
  String name46, name47;
  for (int i = 0; i < 46; ++i) name46 += "长";
  name47 = name46 + "名";
  struct Case {
    const char* code;
    String name;
    const char* level;
    const char* mobile;
    const char* tel;
    String customer;  // 客户信息 as filled
    const char* phone;  // 联系方式 as filled
  };
  const Case cases[] = {
      {"30001", "赵磊", "金卡会员", "13712345678", "010-88886666", "赵磊[金卡会员]", "13712345678"},
      {"30002", "钱多", "普通会员", "13712345678", "6688", "钱多[普通会员]", "13712345678\\6688"},
      {"30003", "孙立", "银卡会员", "13712345678", "010-8888", "孙立[银卡会员]", "13712345678\\010-8888"},
      {"30004", name46, "金卡会员", "13712345678", "", name46 + "[金", "13712345678"},
      {"30005", name47, "普通会员", "", "", name47 + "[", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    AddMember(c.code, c.name, c.level, c.mobile, "0.9", c.tel);
    OpenNew();
    Boxes().clear();
    Form->etMemberCode->SetFocus();
    Form->etMemberCode->SetText("");
    Pump();
    Type(c.code);
    Press(VK_TAB);
    Pump(10);
    EXPECT_EQ(Form->etCustomInfo->Text(), c.customer);
    EXPECT_EQ(Form->etCustomMob->Text(), c.phone);
    Form->etMenuID->SetFocus();
    Pump();
    Type(DishID);
    Press(VK_RETURN);
    Pump(10);
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(Count("OrderList"), 1);
    fs::remove(Folder + "PrinterUSB.bin");
    Press(VK_F5);
    Pump(10);
    ASSERT_TRUE(Form->Done());
    EXPECT_TRUE(Boxes().empty());
    auto h = Head();
    EXPECT_EQ(h->FieldByName("MemberCode")->AsString(), c.code);
    EXPECT_EQ(h->FieldByName("CustomInfo")->AsString(), c.customer);
    EXPECT_EQ(h->FieldByName("CustomMob")->AsString(), c.phone);
    const auto slip = DecodeEscPos(PrinterBytes());
    EXPECT_TRUE(HasLine(slip, "联系方式:" + String(c.phone)));
    CloseForm();
  }
}

// A member's whole name takes that member, though the name lies inside
// another's; a part of one member's name takes it too. A text naming
// several members (two of one name, or part of several names) takes none:
// the message lists them by code with name and level, and the order is the
// walk-in guest's.
TEST_F(TakeAwayTest, AWholeNameTakesItsMember) {
  AddMember("31001", "欧阳锋", "金卡会员", "13700031001", "0.88");
  AddMember("39009", "欧阳锋华", "银卡会员", "13700039009", "0.9");
  AddMember("41001", "慕容复", "普通会员", "13700041001", "0.95");
  AddMember("41002", "慕容复", "老主顾", "13700041002", "0.8");
  struct Case {
    const char* typed;
    const char* member;  // the member taken
    const char* listed;  // the members listed, as the message lists them
  };
  const Case cases[] = {
      {"欧阳锋", "31001", ""},
      {"欧阳锋华", "39009", ""},
      {"锋华", "39009", ""},
      {"慕容复", kWalkIn, "\n41001  慕容复[普通会员]\n41002  慕容复[老主顾]"},
      {"欧阳", kWalkIn, "\n31001  欧阳锋[金卡会员]\n39009  欧阳锋华[银卡会员]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    OpenNew();
    Boxes().clear();
    {
      TAnswerWhenShown answer("请输入完整的会员编号", VK_RETURN);
      TypeMember(c.typed);
    }
    std::vector<String> shown;
    for (const TShownBox& b : Boxes()) shown.push_back(b.Caption + "|" + b.Text);
    EXPECT_EQ(shown, *c.listed ? std::vector<String>{"提示|有多个会员与[" + String(c.typed) +
                                                      "]相符，请输入完整的会员编号！" + c.listed}
                               : std::vector<String>{});
    EXPECT_EQ(Form->etMemberCode->Text(), c.member);
    Boxes().clear();
    ASSERT_TRUE(CompleteWithADish());
    const auto member = Query("select MemDiscount from MemberInfo where MemberCode = " + SqlQuoted(c.member));
    auto h = Head();
    EXPECT_EQ(h->FieldByName("MemberCode")->AsString(), c.member);
    EXPECT_EQ(h->FieldByName("MemberDiscount")->AsCurrency(), member->FieldByName("MemDiscount")->AsCurrency());
    CloseForm();
  }
}

// A stored order's member deleted before 修改, whose code lies inside
// another member's: the order does not go to the other member. It is the
// walk-in guest's, at full price, and the other member earns nothing at
// the settlement.
TEST_F(TakeAwayTest, AStoredOrdersMemberDeletedSinceIsNoOtherWhoseCodeHoldsIt) {
  AddMember("660001", "孙七", "普通会员", "13700066001", "0.95");
  AddMember("19660001", "周八", "金卡会员", "13700066002", "0.8");
  Exec("update MemberInfo set CurPaySum = 5 where MemberCode = '19660001'");
  OpenNew();
  TypeMember("660001");
  ASSERT_EQ(Form->etMemberCode->Text(), "660001");
  ASSERT_TRUE(CompleteWithADish());
  const String id = Form->OrderID();
  CloseForm();
  Exec("delete from MemberInfo where MemberCode = '660001'");

  OpenStored(id);
  EXPECT_EQ(Form->etMemberCode->Text(), kWalkIn);
  Form->cbFinishPrinter->SetChecked(false);
  Press(VK_F5);
  Pump(10);
  ASSERT_TRUE(Form->Done());
  EXPECT_TRUE(Boxes().empty());
  ExpectSettledAsWalkIn("19660001", 5);
}

// A stored order changed in the entry window and left with 取消退出 (F4):
// whatever the change added, took away or altered is undone, the order's
// price is its lines' again, and the kitchen is sent nothing.
TEST_F(TakeAwayTest, AChangeLeftWithCancelLeavesTheOrderAsItWas) {
  auto second = Query("select MenuID, Price1 from VMenuFindList where MenuID <> " + SqlQuoted(DishID) +
                      " order by MenuID");
  const String otherID = second->FieldByName("MenuID")->AsString();
  const Currency otherPrice = second->FieldByName("Price1")->AsCurrency();
  OpenNew();
  AddDish();
  AddDish(otherID);
  ASSERT_TRUE(CompleteWithADish());  // a third line: the first dish again
  const String id = Form->OrderID();
  CloseForm();
  const Currency total = DishPrice + otherPrice + DishPrice;
  const String lines = "select SortID, MenuID, MenuNum, OrderTime from OrderList where OrderID = " + SqlQuoted(id) +
                       " order by SortID";
  auto rows = [&] {
    std::vector<String> out;
    for (auto q = Query(lines); !q->Eof(); q->Next())
      out.push_back(q->FieldByName("SortID")->AsString() + "|" + q->FieldByName("MenuID")->AsString() + "|" +
                    q->FieldByName("MenuNum")->AsString() + "|" + q->FieldByName("OrderTime")->AsString());
    return out;
  };
  const std::vector<String> before = rows();
  ASSERT_EQ(before.size(), 3u);
  auto price = [&] {
    return Scalar("select SumTotal from OrderInfo where OrderID = " + SqlQuoted(id)).AsCurrency();
  };
  ASSERT_EQ(price(), total);

  struct Case {
    const char* name;
    std::function<void()> change;
    Currency shown;  // the total the window shows after the change
  };
  const Case cases[] = {
      {"a dish added", [&] { AddDish(otherID); }, total + otherPrice},
      {"the first line taken away",
       [&] {
         Form->dbgOrderList->SetFocus();
         Pump();
         Press(VK_DELETE);
         Pump(10);
       },
       total - DishPrice},
      {"every line taken away and a dish added",
       [&] {
         for (int i = 0; i < 3; ++i) {
           Form->dbgOrderList->SetFocus();
           Pump();
           Press(VK_DELETE);
           Pump(10);
         }
         AddDish(otherID);
       },
       otherPrice},
  };
  fs::remove(Folder + "PrinterUSB.bin");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenStored(id);
    c.change();
    EXPECT_EQ(Form->lbSumTotal->Caption(), FormatCurr("0.00", c.shown)) << "the change was made";
    Press(VK_F4);
    Pump(10);
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(price(), total);
    EXPECT_FALSE(fs::exists(Folder + "PrinterUSB.bin")) << "nothing printed";
    EXPECT_TRUE(Boxes().empty());
    CloseForm();
  }
}

// 完成订餐 after a change stores the order as it now is with its new price,
// and the kitchen slip carries the changed dishes alone, each marked as an
// addition (加菜) or a removal (退菜); the dishes left as they were are not
// sent again.
TEST_F(TakeAwayTest, AChangeCompletedSendsTheKitchenOnlyWhatChanged) {
  auto second = Query("select MenuID, MenuName30, Price1 from VMenuFindList where MenuID <> " + SqlQuoted(DishID) +
                      " order by MenuID");
  const String otherID = second->FieldByName("MenuID")->AsString();
  const String otherName = second->FieldByName("MenuName30")->AsString();
  const String dishName = Scalar("select MenuName30 from Menu where MenuID = " + SqlQuoted(DishID)).AsString();
  OpenNew();
  AddDish(otherID);
  ASSERT_TRUE(CompleteWithADish());  // the other dish, then the dish
  const String id = Form->OrderID();
  CloseForm();

  // The other dish taken away (the first line), the dish added once more.
  OpenStored(id);
  Form->dbgOrderList->SetFocus();
  Pump();
  Press(VK_DELETE);
  Pump(10);
  AddDish();
  fs::remove(Folder + "PrinterUSB.bin");
  Press(VK_F5);  // completes and prints the kitchen slip
  Pump(10);
  ASSERT_TRUE(Form->Done());
  EXPECT_EQ(Scalar("select SumTotal from OrderInfo where OrderID = " + SqlQuoted(id)).AsCurrency(), DishPrice * 2);
  EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = " +
                   SqlQuoted(DishID)).AsInteger(), 2);
  EXPECT_EQ(Scalar("select count(*) from OrderList where OrderID = " + SqlQuoted(id) + " and MenuID = " +
                   SqlQuoted(otherID)).AsInteger(), 0);
  const auto slip = DecodeEscPos(PrinterBytes());
  // The slip's dish lines, each after its mark.
  std::vector<std::string> marked;
  for (std::size_t i = 0; i + 1 < slip.size(); ++i)
    for (const char* mark : {"[加菜]", "[退菜]"})
      if (slip[i] == std::string("L|") + mark) marked.push_back(mark + slip[i + 1].substr(2));
  ASSERT_EQ(marked.size(), 2u) << "one dish added, one taken away, the dish kept not sent again";
  EXPECT_NE(marked[0].find("[加菜]1 " + DishID), std::string::npos) << marked[0];
  EXPECT_NE(marked[0].find(dishName.substr(0, 6)), std::string::npos) << marked[0];
  EXPECT_NE(marked[1].find("[退菜]2 " + otherID), std::string::npos) << marked[1];
  EXPECT_NE(marked[1].find(otherName.substr(0, 6)), std::string::npos) << marked[1];
  EXPECT_TRUE(HasLine(slip, "订单编号:" + std::string(id)));
  CloseForm();

  // Left at once, then completed with nothing changed: nothing to send.
  OpenStored(id);
  fs::remove(Folder + "PrinterUSB.bin");
  Press(VK_F5);
  Pump(10);
  ASSERT_TRUE(Form->Done());
  EXPECT_FALSE(fs::exists(Folder + "PrinterUSB.bin"));
}
