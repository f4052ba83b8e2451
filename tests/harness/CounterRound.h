// The cashier window, its checkout and split dialogs and their questions,
// driven headless by seeded random sequences of what a cashier presses:
// codes of real and unknown dishes, Enter, F2, F3, F5, F9, Escape, Delete,
// digits and quantities (decimals too, and a line's quantity changed in its
// dialog), pastes, Yes and No, Space and Tab through the dialogs (a box
// reached by Tab and ticked by Space: on account, free, returned, and the
// split's cash, vouchers and card, in every order), with a receipt printer
// that answers, is out of paper, or hangs.
// At the cashier window the cashier also chooses a line of the order in its
// grid (a click on its first row, then the arrows) and returns it (退菜: Del
// or its button), gives it free (赠菜: Num- or its button), gives it a memo
// (修改备注: Num* or its button, a memo typed or rubbed out, OK or 关闭) or
// changes its quantity (修改: Num/ or its button; a quantity typed, or OK
// at once, which keeps it). Now and then the cashier changes the order's
// remark after its first dish (typed on at its end, typed at its start,
// shortened, cleared) and settles or holds the order.
// At the take-away entry the cashier also chooses the order's member (typed
// into the member field, or read from a card), types its delivery address
// and finishes the order, which is then settled from the take-away list;
// now and then the order is first opened again there (修改), its address
// typed on or over and a dish added, and finished again (or left).
// Keys come in bursts, one burst each time the window on top waits for
// input; the keys of one burst are typed quickly, so that some arrive while
// the program is still busy (printing, say). Once a sequence has run out,
// what is still open is closed with No and Escape.
//
// The harness keeps a model of its own of what the keys asked for: what the
// dish-code and quantity fields may hold (the focus each burst starts in is
// read from the window, what the keys then do is modelled), every add key
// with the dishes and quantities it may add, and the fixture's prices and
// whole-bill discount. After each sequence the database, read by SQL, must
// agree with that model, whatever was pressed:
//  - every line was put there by an add key: lines and add keys are
//    matched one to one, dish by dish, at a quantity typed for the order
//    (or the default 1); a code typed for one order adds nothing to the next;
//  - every add the model is certain of (the code field holding exactly a
//    dish's code, the quantity field a number known to the character, the
//    order open on screen) left a line of its own, at that dish and
//    quantity (or one a line's dialog set afterwards on that line, the one
//    the grid had chosen when the dialog was asked for, and on no other),
//    unless a Delete or a void came after it;
//  - an action on the line the grid had chosen as its key was pressed
//    changed that line and no other: 退菜 took it away and left every other
//    line the order held; 赠菜 made it a gift (its dish's name and "(赠)",
//    MenuState2 2, 打折 0) or, pressed again, no gift (the name, 打折 1);
//    修改备注 OK'd stored the memo typed (rubbed out: none) on it; every
//    line no action reached is no gift and holds no memo (but one its
//    dish's price dialog took);
//  - every line's price is the fixture's, every stored order's amount is
//    the sum of its lines at the fixture's prices, each rounded to the fen,
//    a gift's at nothing (the model's own lines where it is certain of
//    every add and no line was acted on since);
//  - an order is stored for a member the keys chose (a stopped or expired
//    member is refused: the walk-in guest's), with the fixture's name and
//    factor; the walk-in guest makes no member order;
//  - a settled order's due is the amount with the whole-bill factor and the
//    member's factor, then rounded to whole yuan (half up), cut to whole
//    yuan or rounded to the fen as the sequence's settings say (each money
//    setting of the checkout is drawn per sequence, and has a fixed case);
//    the whole-bill factor applied is stored, a held order's due is its
//    amount made whole yuan by the settings; tendered - change = due, and the
//    incomes add up to it, none of it from a member's card; each income
//    apart: paid in one sum all of it cash (tendered - change), split as
//    one of the splits OK'd for the order typed it (cash less the change,
//    vouchers, card and the card's number as its field held it); an order
//    in any other state (open, held, on account, free, returned) books no
//    income at all, and an order not split stores no card number;
//  - the take-away order's delivery address (送餐地址) is what the field held
//    when the order was finished, followed key by key from what the entry
//    opened with; opened again from the list (修改) and finished again, what
//    the field held then, followed from the address stored before (an edit
//    left unfinished leaves it);
//  - the take-away order's customer (客户信息, 联系方式): the member's name
//    and level and phones where a member was looked up and nothing typed
//    there since, unless 客户信息 held a text typed by hand before, which
//    the member leaves as it is; the text typed by hand where no member was
//    looked up, or each was replaced by the walk-in guest (what a member
//    filled in goes with it);
//  - an order's memo holds only what was typed (or the window's own
//    remark) and is kept once the order left the screen;
//  - a member's points and consumption grow by what the member's paid
//    orders earn (a point per PaySumCoef whole yuan of the due, nothing
//    while MemberPaySum is off), the stored value
//    stays, and no card transaction is written;
//  - no order is settled twice (no more "settled" messages than settled
//    orders: paid, on account, free or returned);
//  - every open order is the one on screen (or held); a held order (by F2,
//    or in the place of one recalled) keeps every line it had when it left
//    the screen; held orders are recalled with lines on screen, with none
//    and with none held (fixed cases, and a third of the recalls each);
//  - a receipt the program did not report as unprinted reached the printer;
//  - nothing raised out of a key or click handler.
// Every column the counter writes is compared above, but for these, which
// the model does not follow: OrderInfo's AreaID, TableName6, SequenceID,
// SlaveAddress, MasterAddress and Tables (the window's constants, the same
// for every order), EMPID, EMPName, COEMPID and COEMPName (the operator,
// one for the whole round), BeginDatetime, EndDatetime, ArriveTime and the
// PrintOrder and MakeInvoice stamps (moments of the clock; PrintOrder's
// being set is compared), CustomHumans and CustomTel (written as constants
// the keys never change); MakeInvoice and AppendCheckout (开具发票 is
// ticked only by a Space that happens to reach it, which the model does not
// follow, and no sequence appends); OrderList's ExitNum,
// MenuUnit, EMPName, OrderTime and the kitchen columns (the fixture's and
// the clock's, not the keys').
// A failing sequence is shortened to the fewest bursts that still fail and
// printed with its seed, so that it can be run again alone. Each rule has a
// case of its own (RulesFindTheirFaults) that puts the fault it exists for
// into the stored rows of a short sequence and expects it named.
//
// The harness lives in three parts: what a cashier presses and the window
// driven (CounterDriver.cpp), what the model expects of the keys
// (CounterModel.cpp), and the rules that compare the stored rows with it
// (CounterRules.cpp reads the rows; CounterRules<group>.cpp, each group with
// its own test beside it).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "../devices/TestPrinterServer.h"
#include "HarnessSupport.h"
#include "HarnessText.h"
#include "IdleScript.h"
#include "PosTestSupport.h"
#include "UDeviceLibraries.h"
#include "UKCGLMDMainForm.h"
#include "UOrderLineDialogs.h"
#include "UOthCheckOutForm.h"
#include "UOtherOrderForm.h"
#include "UTempOrderAppendForm.h"
#include "UToGoMainForm.h"
#include "UUnionCheckoutForm.h"
#include "db/JetSql.h"
#include "rtl/Gbk.h"
#include "rtl/Utf8.h"
#include "vcl/Clipbrd.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace counter_harness {

using harness::TPick;

constexpr std::uint32_t kSuiteSeed = 20261214;
constexpr int kSuiteCount = 120;

const char kPrinting[] = "结账成功，准备打印账单！";
const char kDone[] = "结账成功！";
const char kNotPrinted[] = "订单已经结账，账单没有打印！";

// --- what a cashier presses --------------------------------------------------

// One key, or typed text, or a paste.
struct TPress {
  BYTE Vk = 0;
  UINT Mods = 0;
  String Text;    // typed (Vk 0) or pasted (Vk 'V' with Ctrl)
  String Click;   // a click on a control of the window (Vk 0): its name
  bool Double = false;
};

// The check boxes of the checkout and of its split that a cashier reaches
// by Tab (a press "tab to" a box: Tab, or Shift+Tab where Tab never gets
// there, until the box has the focus) and ticks by Space.
struct TBox {
  const char* Name;
  const char* Caption;
};
const TBox kBoxes[] = {{"cbCashIncome", "用现金支付"}, {"cbTokenIncome", "代金券支付"},
                       {"cbCreditCardIncome", "信用卡支付"}, {"cbGZ", "订单挂账"},
                       {"cbMF", "订单免费"},         {"cbTD", "订单退单"}};
// The split's parts: cash, vouchers, the card (their boxes' order above).
enum TPart { kCash, kToken, kCard };
const char* const kPartNames[] = {"cash", "vouchers", "card"};
inline String BoxCaption(const String& name) {
  for (const TBox& b : kBoxes)
    if (name == b.Name) return b.Caption;
  return name;
}
// Clicks that are not on a control of the window: a box reached by Tab,
// the balance the split shows typed into the part that has the focus.
const char kTabTo[] = "tab to";
const char kTypeBalance[] = "type balance";
// What is left open over the window closed: a message box answered No and
// Escape, a dialog Escape; nothing when nothing is open.
const char kCloseBoxes[] = "close boxes";

// Keys typed in one go.
struct TBurst {
  std::vector<TPress> Keys;
};

inline String KeyName(const TPress& p) {
  if (p.Click == kTabTo) return "Tab to " + BoxCaption(p.Text);
  if (p.Click == kTypeBalance) return "type the balance shown";
  if (p.Click == kCloseBoxes) return "close what is open";
  if (p.Click == "read card") return p.Text.empty() ? String("click 读卡 (no card)") : "click 读卡 (card " + p.Text + ")";
  if (!p.Click.empty()) return String(p.Double ? "double-click " : "click ") + p.Click;
  if (p.Vk == 0) return "type \"" + p.Text + "\"";
  if (p.Vk == 'V' && (p.Mods & SIM_CONTROL)) return "paste \"" + p.Text + "\"";
  String n;
  if (p.Mods & SIM_CONTROL) n += "Ctrl+";
  if (p.Mods & SIM_SHIFT) n += "Shift+";
  if (p.Mods & SIM_ALT) n += "Alt+";
  switch (p.Vk) {
    case VK_RETURN: return n + "Enter";
    case VK_ESCAPE: return n + "Esc";
    case VK_TAB: return n + "Tab";
    case VK_SPACE: return n + "Space";
    case VK_DELETE: return n + "Del";
    case VK_BACK: return n + "Backspace";
    case VK_UP: return n + "Up";
    case VK_DOWN: return n + "Down";
    case VK_MULTIPLY: return n + "Num*";
    case VK_SUBTRACT: return n + "Num-";
    case VK_DIVIDE: return n + "Num/";
    case VK_HOME: return n + "Home";
    case VK_END: return n + "End";
    default:
      if (p.Vk >= VK_F1 && p.Vk <= VK_F12) return n + "F" + IntToStr(p.Vk - VK_F1 + 1);
      if (p.Vk >= 'A' && p.Vk <= 'Z') return n + String(1, static_cast<char>(p.Vk));
      return n + "key " + IntToStr(p.Vk);
  }
}

inline String Describe(const std::vector<TBurst>& bursts) {
  String out;
  for (const TBurst& b : bursts) {
    String one;
    for (const TPress& p : b.Keys) one += (one.empty() ? "" : " ") + KeyName(p);
    out += (out.empty() ? "" : " | ") + one;
  }
  return out.empty() ? String("(nothing)") : out;
}

const std::vector<String> kRealCodes = {"01001", "01002", "01003", "01004", "02001", "02006", "01021", "02015"};
const std::vector<String> kOtherCodes = {"99999", "010", "0", "01 001", "０１００１", "'", "宫保", "01001'--"};
const std::vector<String> kAmounts = {"100", "20", "17.5", "0", "0.01", "1000", "5", "17.555", "-5", "１００"};
const std::vector<String> kPastes = {"01003", "01001\r\n01002", "100.00", "abc", "'; delete from OrderList;--",
                                     "13800001", String(200, '9')};

// The members the round puts into its copy of the database: one at a
// factor of 0.85, one with stored value on a card at 0.92, one stopped and
// one past its valid date (both would give a large discount if taken);
// factors of three and four decimals (0.875, 0.8765), which money keeps
// to the last decimal; and members valid until yesterday, today and
// tomorrow, their date counted from the clock as the round starts (a
// member is in use through the last day of its valid date).
struct TFixtureMember {
  const char* Code;
  const char* Name;
  const char* Level;
  long long Factor;  // ten-thousandths
  int Points;
  long long Consumed;  // ten-thousandths
  long long Stored;    // ten-thousandths
  const char* State;
  const char* Valid;
  const char* Mobile;
  const char* Tel;
  int ValidDays = 0;  // with no valid date above: valid until today and this many days
};
const TFixtureMember kMembers[] = {
    {"88000001", "林小满", "金卡会员", 8500, 10, 0, 0, "使用", "2099-12-31", "13800001111", ""},
    {"88000002", "周储值", "充值金卡", 9200, 0, 1234500, 3000000, "使用", "2099-12-31", "13900002222", "88880000"},
    {"88000003", "吴停用", "普通会员", 5000, 7, 0, 500000, "停用", "2099-12-31", "13700003333", ""},
    {"88000004", "郑过期", "老主顾", 6000, 3, 0, 0, "使用", "2001-01-01", "", "44440000"},
    // A name holding a staged member's whole name (张伟明 beside 张伟,
    // 13800001), and a code inside another member's (660001 in 19660001):
    // the whole name and the whole code take their own member, never the
    // other.
    {"19660001", "赵敏", "金卡会员", 8800, 0, 0, 0, "使用", "2099-12-31", "13600006666", ""},
    {"660001", "张伟明", "普通会员", 9500, 2, 0, 0, "使用", "2099-12-31", "13500005555", "66660000"},
    {"88000005", "钱三分", "银卡会员", 8750, 0, 0, 0, "使用", "2099-12-31", "13300007777", ""},
    {"88000006", "孙四厘", "银卡会员", 8765, 4, 0, 0, "使用", "2099-12-31", "", "55550000"},
    {"88000007", "李昨日", "金卡会员", 7000, 0, 0, 0, "使用", nullptr, "13200008888", "", -1},
    {"88000008", "冯今日", "银卡会员", 8125, 1, 0, 0, "使用", nullptr, "13100009999", "", 0},
    {"88000009", "陈明日", "普通会员", 9375, 0, 0, 0, "使用", nullptr, "", "77770000", 1},
};
const char kWalkIn[] = "--------";
const char kWalkInName[] = "普通宾客";
// What a cashier types into the member field: codes, parts of codes and
// names, the stopped and the expired member, a text naming several members,
// one naming none; a whole name inside another's (张伟, the staged
// member, beside 张伟明), a code inside another's (660001), a part of both
// codes (6600) and of both names (张), a part of one name (伟明). And the
// cards put on the reader (empty: no card).
const std::vector<String> kMemberTexts = {"88000001", "林小满", "小满", "88000002", "周储值", "00002",
                                          "88000003", "吴停用", "88000004", "郑过期", "8800000", "77777",
                                          "张伟",     "张伟明", "660001", "6600",   "张",     "伟明",
                                          "88000005", "孙四厘", "88000006", "李昨日", "88000007", "冯今日",
                                          "88000008", "陈明日", "88000009", "钱三分"};
// (The reader reads a card's serial as eight hexadecimal digits: the
// eight-digit codes.)
const std::vector<String> kCards = {"88000001", "88000002", "88000003", "88000004", "", "19660001",
                                    "88000005", "88000006", "88000007", "88000008", "88000009"};

// Full-width digits read as the digits they show.
inline String Narrow(const String& s) {
  String out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xEF && static_cast<unsigned char>(s[i + 1]) == 0xBC &&
        static_cast<unsigned char>(s[i + 2]) >= 0x90 && static_cast<unsigned char>(s[i + 2]) <= 0x99) {
      out += static_cast<char>('0' + static_cast<unsigned char>(s[i + 2]) - 0x90);
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

inline TPress Key(BYTE vk, UINT mods = 0) { return TPress{vk, mods, "", "", false}; }
inline TPress Typed(const String& t) { return TPress{0, 0, t, "", false}; }
inline TPress Click(const char* control, bool twice = false) { return TPress{0, 0, "", control, twice}; }
inline TPress TabTo(const char* box) { return TPress{0, 0, box, kTabTo, false}; }

// Quantities as a cashier types them, decimals too; the amounts of a split's
// parts (the last part takes the balance the dialog shows, or more in cash).
const std::vector<String> kQuantities = {"0.5", "1.25", "2.5", "2", "3", "0.75"};
const std::vector<String> kPartAmounts = {"5", "2.5", "10", "0.01", "100", "1.25", "-5"};
// Typed into a line's quantity dialog: a minus sign too, which it takes
// no more than the quantity field does.
const std::vector<String> kEditQuantities = {"0.5", "1.25", "2.5", "2", "3", "0.75", "-2"};
// A bank card number of 19 digits, as many cards carry: longer than the 16
// of most cards, within the 24 the column and the field take.
const char kCardNumber[] = "6222020012345678901";

// The step that goes from the take-away entry, its order finished, to the
// take-away list, where the order is settled.
const char kListClick[] = "take-away list";

// The window driven: the cashier window (F5 settles, F2 holds, F1 and the
// list recall a held order), the counter sale (F6 settles, F4 cancels and
// closes it) or the take-away entry on its own (F3 adds, 完成订餐 stores).
enum class TWindow { Cashier, CounterSale, TakeAway };

inline TBurst One(TPress p) { return TBurst{{std::move(p)}}; }

// The bursts a shortened key list names, as Describe writes them ("type
// \"01001\" | Enter Enter | click code"): failures found once are kept as

// The printer a sequence runs with.
enum class TPrinter { Answers, OutOfPaper, Hangs };

// The settings the checkout reads that change money: the whole-bill
// factor (in ten-thousandths; used when the whole-bill discount is on and
// it is a factor of at most two decimals above 0 and up to 1), whole-yuan
// rounding (half up) and truncation of the due, and the points a paid
// member order earns (one per PaySumCoef whole yuan of its due, booked with
// the due as consumption only when MemberPaySum is on).
struct TMoneySettings {
  long long WholeBill = 8500;
  bool AutodRound = false, AutoTruncInt = false;
  bool MemberPaySum = true;
  int PaySumCoef = 2;
};
// What a report names of them, with the whole-bill discount on or off.
inline String SettingsName(bool discounted, const TMoneySettings& s) {
  String out = discounted ? ", the whole-bill discount on at " + CurrToStr(Currency::FromRaw(s.WholeBill)) : String();
  if (s.AutodRound) out += ", AutodRound";
  if (s.AutoTruncInt) out += ", AutoTruncInt";
  if (!s.MemberPaySum) out += ", no points";
  else if (s.PaySumCoef != 2) out += ", a point per " + IntToStr(s.PaySumCoef) + " yuan";
  return out;
}

// The bursts a shortened key list names, as Describe writes them ("type
// \"01001\" | Enter Enter | click code"): failures found once are kept as
// fixed cases in that form.
std::vector<TBurst> ParseKeys(const String& text);

// A rule's own test: a short sequence whose stored rows every rule passes,
// then the same with one stored value made wrong as a faulty program would
// store it; the rule must name it.
struct TRuleCase {
  const char* Rule;  // what the finding must hold
  TWindow Window;
  bool Discounted;
  const char* Keys;
  const char* Fault;  // SQL putting the fault into the stored rows
  TMoneySettings Settings = {};
};

// --- the round ---------------------------------------------------------------

class CounterRound : public PosTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  int FolderLock = -1;

  static constexpr long long kAnyQuantity = -2;
  // One add key: the dishes it may add (any, once a dish may have been
  // chosen in the list) at the quantities the quantity field may hold.
  struct TAdd {
    std::set<String> Dishes;
    bool Any = false;
    std::set<long long> Quantities;  // hundredths; kAnyQuantity: any
    String Key;
    int Epoch = 0;  // the time on screen the key was pressed in
    // An add the model is certain of: a dish named by its exact code (one
    // that asks nothing more), a quantity known to the character, the
    // order open on screen. It must leave its line.
    bool Certain = false;
    String Dish;
    long long Quantity = 0;  // hundredths
    int Serial = 0;          // its place among the order's events
  };
  // A line's quantity changed in its dialog (修改数量): the quantities it
  // may have set (any, when what the dialog held is not followed).
  struct TEdit {
    int Serial = 0;
    std::set<long long> Quantities;
    bool Any = false;
    int Sort = -1;  // the line chosen (its sort number) when the dialog opened; -1 not known
  };
  // An action of the cashier window on the line its order's grid has
  // chosen (the cursor's row as the key was pressed): 退菜 deletes the
  // line, 赠菜 makes it a gift (名称 + "(赠)", MenuState2 2, 打折 0, so
  // that it costs nothing) or, on a gift, takes that back (name, 0, 1),
  // 修改备注 stores the memo OK'd (菜品备注).
  enum class TLineKind { Return, Gift, Memo, Quantity };
  static constexpr int kAnyLine = -2;
  struct TLineAct {
    TLineKind Kind = TLineKind::Gift;
    String Key;
    int Serial = 0;
    int Sort = kAnyLine;    // the line chosen; kAnyLine: any line may have changed
    bool Certain = false;   // it happened on that line (else it may have)
    std::optional<String> Memo;  // the memo OK'd (none: any)
    std::set<int> Before;   // a return: the order's lines as it was pressed
  };
  // A split OK'd: what each part held, in fen (each a text typed, read as
  // the dialog reads it).
  struct TSplitOffer {
    long long Part[3] = {0, 0, 0};
    String Card;  // the card's number as typed (kAnyCard: not followed)
  };
  static inline const String kAnyCard = "\x01any";
  // What happened to an order while the sequence ran.
  struct TOrderLog {
    std::vector<TAdd> Adds;
    bool Space = false;  // a box may have been ticked
    // The times the order was on screen (held and recalled, it comes back):
    // the lines (by their sort number) it held each time it left.
    int Epoch = 0;
    std::vector<std::set<int>> Left;
    int Serial = 0;                    // events counted as they come
    std::vector<int> Removals;         // keys that may remove a line (Delete, a void)
    bool MayVoid = false;              // a key that may delete the whole order
    std::vector<TEdit> Edits;
    std::vector<TLineAct> Acts;        // actions on a line chosen in the grid
    std::vector<TSplitOffer> Splits;   // the splits OK'd for the order
    bool SplitsUnknown = false;        // a split OK'd that the model did not follow
    String Typed;                      // every text typed or pasted while it was on screen
    std::optional<String> MemoLast;    // its memo stored as it last left the screen (none: nothing stored)
    std::optional<String> RemarkLeft;  // the remark on screen as it last left it stored (none: not known)
  };
  // Where a key goes: the dish-code field, the quantity field, the dish
  // list, another control of the window, a dialog or box, or not known.
  // (Lines: the order's grid, where the cursor chooses a line.)
  enum class TFocus { Code, Quantity, List, Lines, Member, Other, Elsewhere, Unknown };
  // The order's grid as a burst was fed: the line its cursor had chosen
  // (-1: none) and the order's lines then; Known when the burst's first
  // key surely reaches the window on screen (no dialog, no click's
  // handler still to run).
  struct TCursor {
    bool Known = false;
    int Sort = -1;
    std::set<int> Lines;
  };
  TCursor Cursor;
  // A dialog asked for on the line chosen (修改[/], 修改备注): the burst
  // that asked (counted by Feeds), its order and line.
  struct TPendingLine {
    int Feed = -1;
    String Order;
    int Sort = kAnyLine;
    bool Certain = false;
    String Key;
  };
  TPendingLine Pending;
  int Feeds = 0;
  // The window's dish entry as the keys left it, for the order on screen:
  // the texts the code field may hold, those of the quantity field, and
  // whether a dish may have been chosen in the list. A new order starts
  // with an empty code and the quantity 1.
  struct TEntry {
    std::set<String> Codes{""};
    std::set<String> Quantities;
    bool Chosen = false;
    bool Wild = false;  // too many texts to follow: any dish
    bool AnyQuantity = false;  // too many quantity texts to follow
    // The texts the code and quantity fields hold for certain (none: not
    // known), and whether typing replaces them (their text selected),
    // goes on at their end, or may do either.
    std::optional<String> ExactCode = String();
    std::optional<String> ExactQuantity = String("1");
    enum class TCaret { Selected, AtEnd, Unknown };
    TCaret CodeCaret = TCaret::AtEnd, QuantityCaret = TCaret::Unknown;
  };
  // Where the model left the focus after the burst before.
  TFocus LastFocus = TFocus::Unknown;
  // The split dialog on screen as the keys left it: the boxes ticked (a
  // part not ticked is 0) and the texts each part may hold.
  struct TSplitEntry {
    const TCustomForm* Form = nullptr;
    bool Ticked[3] = {false, false, false};
    bool TickKnown = true;
    std::set<String> Texts[3];
    // The texts the card's number may hold; not followed once a key may
    // have changed it otherwise than by typing at its end.
    std::set<String> CardTexts{""};
    bool CardKnown = true;
  };
  TSplitEntry Split;

  // The take-away entry's member field as the keys left it: the texts it
  // may hold (the member the order is stored with is the one the lookup
  // finds for the text), where its caret is known to be.
  struct TMemberEntry {
    std::set<String> Texts{kWalkIn};
    bool Wild = false;  // typing may have reached it unfollowed: any member
    bool AtEnd = false, AllSelected = false;
  };
  TMemberEntry MemberEntry;

  // The take-away entry's customer fields (客户信息, 联系方式) as the keys
  // left them: the text typed by hand into 客户信息 (none: not followed),
  // whether its caret is at its end, whether a member may have been looked
  // up (the member's name and level then fill an empty 客户信息 and the
  // member's phones an empty 联系方式; a text typed by hand stays), whether
  // 客户信息 may hold a text typed by hand before that, whether a key may
  // have changed 客户信息 after that, and whether one may have changed
  // 联系方式.
  // The delivery address (送餐地址) alike: the text the field holds (none:
  // not followed), starting with what the entry opened with, and whether
  // typing goes on at its end or replaces it all.
  struct TCustomerEntry {
    std::optional<String> Info = String();
    bool CaretAtEnd = true;
    bool MemberLooked = false, HandTyped = false, TouchedAfterMember = false, MobTouched = false;
    std::optional<String> Address = String();
    bool AddressAtEnd = true, AddressSelected = false;
  };
  TCustomerEntry Customer;
  // The keys of a burst as they reach the customer fields, from the focus
  // the burst starts in (`inInfo`: in 客户信息, `inAddress`: in 送餐地址).
  // Typing there goes on at the caret; keys typed where the focus is not
  // known may reach either field, or the member's; a key that moves the
  // focus leaves it unknown.
  void ModelCustomer(const TBurst& b, TFocus focus, bool inInfo, bool inMob, bool inAddress);

  // The members of the fixture (the staged ones and the round's own), as
  // each sequence starts: factor, points, consumption, stored value (money
  // in ten-thousandths), and whether the member is in use today.
  struct TMember {
    String Code, Name, Level, Phones;
    long long Factor = 10000;
    int Points = 0;
    long long Consumed = 0, Stored = 0;
    bool InUse = true;
  };
  std::vector<TMember> Members;
  int CardRecords = 0;  // card transaction rows as the sequence starts
  const TMember* MemberOf(const String& code) const {
    for (const TMember& m : Members)
      if (m.Code == code) return &m;
    return nullptr;
  }
  // The members a text in the member field finds when it is looked up:
  // the member whose code it is, else those whose whole name it is, else
  // those whose code holds it, else those whose name holds it, else the
  // walk-in guest; a member stopped or past its valid date is refused and
  // the order stays the walk-in guest's. The whole name of one member, a
  // part of one member's code, else name, takes that member; a whole name
  // of several members, or a part of several members' codes (else names),
  // takes none of them (a box lists them).
  std::set<String> MembersFound(const String& text) const;

  void ReadMembers();

  // The fixture's dishes: code, quick code and price (ten-thousandths).
  struct TDish {
    String Id, Quick;
    long long Price = 0;
    String Name;  // as a line names it
  };
  std::vector<TDish> Dishes;
  // The dishes an add takes with nothing more asked (no price of the day,
  // no portions), among those the search shows.
  std::set<String> SimpleDishes;
  void ReadDishes();
  static String Lower(String s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  }
  // The dishes a text in the code field finds: its code or quick code
  // holds the text (the search's rule, which takes the first found when no
  // code is the text itself).
  std::set<String> Found(const String& text) const;
  // What the keys made of an order's line (by its sort number): whether
  // it is a gift (either, where an action may or may not have reached it)
  // and the memos it may hold (AnyMemo: any). A line starts as no gift
  // with no memo (a dish that asks its price may have been given one
  // there); 退菜 on it, or a removal the model did not follow, may end it,
  // and a line added later may take its number.
  struct TLineWant {
    std::set<bool> Gift;
    std::set<String> Memos;
    bool AnyMemo = false;
    int Gifts = 0, MemosOkd = 0;  // the actions that surely reached it
  };
  TLineWant LineWant(const String& id, int sort, const String& dish) const;

  // A quantity text as the quantity field reads it, in hundredths; -1 for
  // none.
  static long long QuantityOf(const String& text) {
    const String t = Trim(Narrow(text));
    if (t.empty() || t.find_first_not_of("0123456789.") != String::npos || t.find('.') != t.rfind('.')) return -1;
    if (t == ".") return -1;
    return std::llround(std::strtod(t.c_str(), nullptr) * 100);
  }

  // The add keys of a burst, modelled from the focus it starts in.
  void Model(const String& order, const TBurst& b, std::size_t from, TFocus focus);
  // An action on the line the order's grid has chosen (`sure`: the key
  // surely reached the window as the cursor was read): a gift noted; a
  // dialog asked for (修改[/], 修改备注) left for the dialog, which notes
  // what it does. Where it is not sure, any line may have changed. With no
  // line chosen nothing changes (a message says so).
  void LineAction(const String& order, TLineKind kind, const String& key, bool sure);
  // 退菜 pressed (its removal already counted): where it is sure, the line
  // chosen goes and every other line of the order stays.
  void NoteReturn(const String& order, const String& key, bool sure);
  // The line a dialog opened now was asked for on: the one the burst fed
  // just before asked for; else not known (any line of the order on screen).
  TPendingLine TakePending();

  // Where the focus is now.
  TFocus FocusNow() const;

  // The controls the clicks and the focus name, of an entry window.
  void Controls(TOtherOrderKCForm* w);

  // An amount typed into a part of the split as the dialog takes it, in
  // fen: empty is 0; a number of at most two decimals from 0 up; false for
  // any other text (the dialog refuses it).
  static bool PartAmount(const String& text, long long& fen) {
    const String t = Trim(Narrow(text));
    if (t.empty()) {
      fen = 0;
      return true;
    }
    const std::size_t point = t.find('.');
    if (t.find_first_not_of("0123456789.") != String::npos || point != t.rfind('.') || t == "." ||
        (point != String::npos && t.size() - point - 1 > 2) || t.size() > 12)
      return false;
    fen = std::llround(std::strtod(t.c_str(), nullptr) * 100);
    return true;
  }

  // The keys of a burst typed into the split dialog, from the control that
  // has the focus: Space on a part's box ticks it (its amount 0, selected,
  // the focus in it) or unticks it (0 again); typing goes into the part's
  // amount (over it while selected), Tab from the card's amount on to the
  // card's number; F5, or Enter or Space on OK, OKs what the parts hold.
  // Keys whose effect is not followed leave the split unknown.
  void ModelSplit(TUnionCheckoutForm* f, const TBurst& b);
  // A split OK'd for the order on screen: every sum of what its parts may
  // hold.
  void NoteSplit();
  // The keys typed into the line-quantity dialog (its number selected at
  // first): every quantity the dialog may hold, a change of one of the
  // lines of the order whose dialog it is.
  void ModelEdit(TMenuNumFrom* f, const TBurst& b);

  // The keys typed into the memo dialog (修改备注; the line's memo shown
  // selected at first): typing replaces it or goes on at its end,
  // Backspace rubs the selection out; F5 OKs (the memo stored on the line
  // chosen as the dialog was asked for), 关闭 (F4) stores nothing. Any
  // other key is not followed: any line may then get any memo.
  void ModelMemo(TOrderMemoForm* f, const TBurst& b);

  // The line the order's grid has chosen (its cursor's row, as the
  // cashier sees it highlighted) by its sort number; -1 when none is.
  int ChosenLine() const;

  // Runs one sequence from a fresh start (no orders stored) and answers the
  // first rule that broke, empty when all held.
  String RunSequence(const std::vector<TBurst>& bursts, TPrinter printer);

  void Fail(const String& what) {
    if (Failure.empty()) Failure = what;
    Findings.push_back(what);
  }

  // Types the next burst, noting what it may add to the order on screen.
  void Feed();
  // A click on a control of the window by its name, when it is shown and
  // takes clicks (a modal dialog over it takes none).
  TWinControl* Clicked(const String& name) const;
  // Whether a click on it now reaches it: shown, taking clicks, no dialog
  // over the window.
  bool Clickable(const String& name) const;
  void ClickOn(const String& name, bool twice);
  // A burst whose keys ran into the next order counts for both (all but
  // its first key, which is the one that ended the order); the next order
  // starts with an empty entry.
  void Note();

  // The modal dialogs' idle passes: the next burst, or, once the sequence
  // has run out, Escape (and at last a cancel) for what is still open.
  void Idle(TObject*, bool& Done);
  // A message box waiting for input: the next burst, or No, then Escape,
  // then Enter once the sequence has run out.
  static LRESULT BoxIdle(int Code, WPARAM W, LPARAM L);

  // --- the rules ---
  // A money column in fen, as the harness reckons: -1 when it holds
  // fractions of a fen.
  static long long Fen(TField* f) {
    const long long raw = f->AsCurrency().Val;
    return raw % 100 == 0 ? raw / 100 : -1;
  }
  static String Yuan(long long fen) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld", fen < 0 ? "-" : "", std::llabs(fen) / 100, std::llabs(fen) % 100);
    return buf;
  }
  // Half a unit away from zero.
  static long long RoundDiv(long long n, long long d) { return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d); }
  // Halves to even (how money keeps four decimals after a product).
  static long long RoundEven(long long n, long long d) {
    long long q = n / d, r = n % d;
    if (r < 0) {
      r += d;
      --q;
    }
    if (2 * r > d || (2 * r == d && (q & 1))) ++q;
    return q;
  }

  // --- the stored rows, as the rules read them ---
  // A line by SQL.
  struct TLine {
    String Dish;
    long long Quantity;  // hundredths
    long long Price;     // ten-thousandths, as stored
    int Sort;
    String Name, Memo;
    int State2;          // MenuState2 (2: a gift)
    long long Discount;  // 打折, ten-thousandths
  };
  // What every rule reads: the lines of each order, what the keys made of
  // each line, the order on screen, the members the keys may have chosen
  // and the receipt printer.
  struct TStored {
    std::map<String, std::vector<TLine>> Lines;
    std::map<std::pair<String, int>, TLineWant> Wants;
    String Current;
    std::set<String> Chosen;
    StatusPrinterServer* Server = nullptr;
  };
  static bool Closed(const String& state) {
    return state == OrderStatePaid || state == OrderStateOnAccount || state == OrderStateFree ||
           state == OrderStateReturned;
  }
  // An order whose amount and member are stored: settled, or a take-away
  // order finished.
  bool Stored(const String& state) const { return Closed(state) || (state == "外卖" && Finished); }

  // --- what the model expects of the stored rows (CounterModel.cpp) ---
  long long FixturePrice(const String& dish) const;
  // The amount of an order's lines as the harness reckons it: the
  // fixture's price times the quantity, each line rounded to the fen; a
  // line the keys made a gift costs nothing (one that may be either, as
  // it is stored: the gift rule holds it to one of them).
  long long AmountOf(const TStored& s, const String& id) const;
  // The amount as the model's lines give it: each add it is certain of
  // at its dish's price and quantity, when every add of the order was
  // certain and no line may have been deleted or changed since; else the
  // lines as stored, which the matching holds to the add keys (every line
  // to a key that may add it, every certain key to its line).
  long long ModelAmount(const TStored& s, const String& id) const;
  // The members the keys may have chosen for the order: the take-away
  // entry's member field looked up; the walk-in guest elsewhere.
  std::set<String> ChosenMembers() const;
  // The factor a stored order of the member `code` is paid at: the
  // member's, when the keys chose that member; else none (1).
  long long FactorOf(const TStored& s, const String& code, const String& state) const;
  // The due of an amount (fen) at a member's factor, in fen, by the
  // checkout's money settings.
  long long DueOf(long long amount, long long factor) const;
  // The whole-bill factor applied (ten-thousandths; 10000 for none).
  long long WholeBillOf() const;
  // A held order's due: its amount, whole-yuan rounded or cut by the
  // settings (no discount, no member).
  long long HeldDueOf(long long amount) const;
  // The points and consumption (ten-thousandths) a paid member order of
  // this due earns.
  std::pair<int, long long> EarnedOf(long long due) const;

  // --- the rules (CounterRules.cpp and one file each group) ---
  void CheckRules(const String& current, StatusPrinterServer* server);
  // An order's money: its amount, due, what was tendered and given back,
  // each income, the card's number.
  void CheckMoneyRules(const TStored& s);
  // An order's member and customer, the members' accounts.
  void CheckMemberRules(const TStored& s);
  // Each line: its price, the key that put it there, gifts, memos, returns.
  void CheckLineRules(const TStored& s);
  // The orders' states: settled once, by a box ticked, none left open,
  // held ones whole, receipts printed.
  void CheckOrderRules(const TStored& s);
  // Runs each case of a rule's own test.
  void ExpectRulesFind(const TRuleCase* cases, std::size_t count);
  template <std::size_t N>
  void ExpectRulesFind(const TRuleCase (&cases)[N]) {
    ExpectRulesFind(cases, N);
  }


  // Runs the round of sequences on one window.
  void RunRound(TWindow window, const char* name);

  static inline CounterRound* Instance = nullptr;
  TWindow Window = TWindow::Cashier;
  TCustomForm* Main = nullptr;
  std::function<String()> CurrentOrder;
  const std::vector<TBurst>* Bursts = nullptr;
  std::size_t Next = 0;
  bool Draining = false;
  const TBurst* Fed = nullptr;
  String FedOrder;
  std::map<String, TOrderLog> Logs;
  TEntry Entry;
  TToGoMainForm* List = nullptr;  // the take-away list, once the sequence went there
  std::size_t SettleFrom = 0;     // the burst the take-away list starts at (0: none)
  std::vector<String> Raised;
  TWinControl *CodeField = nullptr, *QuantityField = nullptr, *DishList = nullptr, *AddButton = nullptr,
              *CustomerField = nullptr, *OkButton = nullptr, *HeldList = nullptr, *MemberField = nullptr,
              *ReadCardButton = nullptr, *CustomMobField = nullptr, *AddressField = nullptr;
  // The cashier window's order grid and its buttons 赠菜, 修改备注, 退菜.
  TWinControl *OrderLines = nullptr, *GiftButton = nullptr, *MemoButton = nullptr, *ReturnButton = nullptr;
  bool Discounted = false;  // the whole-bill discount is on
  TMoneySettings Settings;  // the checkout's money settings
  bool FocusOnAdd = false;  // the burst fed starts with the focus on 增加
  int Tabs = 0;             // Tabs pressed so far to reach a box
  bool FeedingBox = false;  // the burst goes to a message box
  int RemarkChars = 0;      // characters typing may have put into the remark or customer fields
  String EditFor;           // the order whose line-quantity dialog was asked for
  const TCustomForm* EditForm = nullptr;  // that dialog, and what its keys typed
  std::set<String> EditTexts;
  int EditSort = -1;  // the line that dialog changes
  // The memo dialog being typed into, the line it was asked for on, the
  // text it holds (none: as it was), whether that is selected, and whether
  // it has been OK'd or closed.
  const TCustomForm* MemoForm = nullptr;
  TPendingLine MemoLine;
  std::optional<String> MemoText;
  bool MemoSelected = true, MemoDone = false;
  TWinControl* EditButton = nullptr;  // 修改数量
  bool Finished = false;    // the take-away entry's order was finished
  // The take-away entry opened again by 修改 from the take-away list on the
  // stored order (none while it is not open): its keys are modelled as the
  // first entry's were (its dish entry fresh, its 送餐地址 starting from the
  // address the order was stored with); the address before it opened, what
  // the order keeps when the edit is left unfinished; whether an edit was
  // finished (the address compared is then the edited one).
  TOtherOrderKCForm* EditEntry = nullptr;
  std::optional<String> AddressBeforeEdit;
  bool EditFinished = false;
  void StartEdit(TOtherOrderKCForm* entry);
  void EndEdit(TModalResult result);
  // Told when the edit's entry closes, with its result (its own close
  // handler runs first).
  struct TCloseWatch : public TObject {
    TCloseEvent Old;
    std::function<void(TModalResult)> Closed;
    void Close(TObject* Sender, TCloseAction& Action) {
      if (Old) Old(Sender, Action);
      if (Action != caNone && Closed) Closed(static_cast<TCustomForm*>(Sender)->ModalResult());
    }
  };
  TCloseWatch EditWatch;
  bool AfterClick = false;  // the burst fed last clicked
  TCustomForm* Escaped = nullptr;
  int Escapes = 0;
  HWND DrainedBox = nullptr;
  int BoxTries = 0;
  String Failure;
  std::vector<String> Findings;  // every rule broken, the first being Failure
  std::function<void()> Tamper;  // run on the stored rows before the rules read them
  // A fault a rule's own test puts into what the cashier window shows of
  // a recalled order's memo ("screen: remark <text>", "screen: checkout
  // <text>", "screen: slip"): the remark after the recall, the checkout's
  // memo as it opens, the slips printed; empty for none.
  String ShownFault;
  // The memo a recalled order must show (the cashier window): its memo as
  // it last left the screen, while no key may have changed the remark
  // since the recall; the order it is of.
  std::optional<String> RecalledMemo;
  String RecalledOrder;
  // The cashier window's remark as the burst fed last found it, and the
  // order then on screen.
  String RemarkAtFeed, RemarkAtFeedOrder;
  const TCustomForm* CheckoutSeen = nullptr;  // the checkout whose memo was compared
  // The order slips (F9) printed for recalled orders, with the title (the
  // memo) each must carry.
  std::vector<std::pair<String, String>> SlipsWanted;
  // Whether the keys of a burst fed from `focus` may change the cashier
  // window's remark.
  static bool MayTypeRemark(const TBurst& b, TFocus focus);
  // The recalled order's memo compared where the cashier reads it: on
  // screen once recalled (Note), in the checkout as it opens and on the
  // order slip printed by F9 (Feed), on the slip's paper (the order
  // rules).
  void CheckRecalledMemo();
  void CheckCheckoutMemo();
  // What an order's memo may hold that nobody typed: the window's remark
  // as it opened (and the cashier window's automatic one, "送" + a count
  // + "号桌").
  String MemoStart;
  String SequenceTyped;  // every text typed or pasted in the sequence
  struct {
    int Sequences = 0, Settled = 0, Held = 0, Lines = 0, MemberOrders = 0;
    int SplitCash = 0, SplitToken = 0, SplitCard = 0, OnAccount = 0, Free = 0, Returned = 0, Certain = 0;
    int Returns = 0, Gifts = 0, Memos = 0, Edits = 0;  // on a line the model knew
    int Addresses = 0;  // take-away orders finished with a delivery address compared
    int EditsOpened = 0, EditsFinished = 0;  // take-away orders opened again by 修改, and finished again
    int RecalledMemos = 0, CheckoutMemos = 0, Slips = 0;  // memos of recalled orders compared
  } Stats;
};

// The short sequences the rules' own tests run.
const char kSettle[] = "type \"01001\" | Enter | type \"01002\" | Enter | F5 | F5 | Y | Enter";
// One dish of 17.50: a due of half a yuan.
const char kSettleOne[] = "type \"01001\" | Enter | F5 | F5 | Y | Enter";
const char kHold[] = "type \"01001\" | Enter | F2 | Y";
const char kOnAccount[] = "type \"01001\" | Enter | F5 | Tab to 订单挂账 | Space | F5 | Y | Enter";
const char kSplitCard[] =
    "type \"01001\" | Enter | F5 | F9 | Tab to 信用卡支付 | Space | type the balance shown | Tab | "
    "type \"6222020012345678\" | F5 | Y | Enter";
const char kMemberOrder[] =
    "click code | type \"01001\" | Enter | click member | End Shift+Home type \"88000002\" Enter | click code | F5";
const char kMemberSettled[] =
    "click code | type \"01001\" | Enter | click member | End Shift+Home type \"88000002\" Enter | click code | F5 | "
    "click take-away list | F5 | F5 | Y | Enter";
// An order held with a memo typed at the end of the window's remark,
// another on screen given a memo of its own; the first recalled (the
// second held in its place), its order slip printed (F9) and its checkout
// opened and settled.
const char kRecallMemoShown[] =
    "type \"01001\" | Enter | click customer | End type \"少辣\" | click code | F2 | Y | type \"01002\" | Enter | "
    "click customer | End type \"走冰\" | click code | F1 | Enter | Y | Y | click code | F9 | F5 | F5 | Y | Enter";
// A delivery address typed in two goes, around the first dish.
const char kAddress[] =
    "click address | End type \"幸福路8号\" | click code | type \"01001\" | Enter | click address | "
    "End type \"3单元\" Enter | F5 | click take-away list | F5 | F5 | Y | Enter";
// The order finished with an address, opened again from the take-away list
// (修改), a dish added, its address typed on at its end (Enter on to the
// dish code), finished again and settled.
const char kEditedAddress[] =
    "click address | End type \"幸福路8号\" | click code | type \"01001\" | Enter | F5 | click take-away list | "
    "click edit order | click code | type \"01002\" | Enter | click address | End type \"3单元\" Enter | F5 | F5 | F5 | "
    "Y | Enter";
// 读卡 with no card on the reader after a member was typed, the order
// finished and settled.
const char kNoCardAfterMember[] =
    "click code | type \"01001\" | Enter | click member | End Shift+Home type \"88000002\" Enter | "
    "click 读卡 (no card) | close what is open | click code | F5 | click take-away list | F5 | F5 | Y | Enter";
// A member typed by its whole name, which is inside another member's (a
// box a lookup may show, listing members, closed before the keys go on).
const char kWholeName[] =
    "click code | type \"01001\" | Enter | click member | End Shift+Home type \"张伟\" Enter | close what is open | click code | F5 | "
    "click take-away list | F5 | F5 | Y | Enter";
// A member typed by its code, which is inside another member's.
const char kCodeInside[] =
    "click code | type \"01003\" | Enter | click member | End Shift+Home type \"660001\" Enter | close what is open | click code | F5 | "
    "click take-away list | F5 | F5 | Y | Enter";
const char kHandTyped[] = "type \"王先生\" | click code | type \"01001\" | Enter | F5";
// A name typed by hand, then a member: the name stays, the member's phones
// fill the empty 联系方式.
const char kHandTypedMember[] =
    "type \"王先生\" | click code | type \"01001\" | Enter | click member | End Shift+Home type \"88000002\" Enter | "
    "click code | F5";
const char kEditSecond[] =
    "type \"01001\" | Enter | type \"01002\" | Enter | click edit quantity | type \"2.5\" | F5";
// Three lines, the second chosen in the grid (a click on the first row,
// Down), then 赠菜, 修改备注 or 退菜 on it, the order settled.
const char kGiftSecond[] =
    "type \"01001\" | Enter | type \"01002\" | Enter | type \"01003\" | Enter | click order list | Down | Num- | "
    "click code | F5 | F5 | Y | Enter";
const char kMemoSecond[] =
    "type \"01001\" | Enter | type \"01002\" | Enter | type \"01003\" | Enter | click order list | Down | Num* | "
    "type \"少辣\" | F5 | click code | F5 | F5 | Y | Enter";
const char kReturnFirst[] =
    "type \"01001\" | Enter | type \"01002\" | Enter | type \"01003\" | Enter | click order list | Del | "
    "click code | F5 | F5 | Y | Enter";
}  // namespace counter_harness
