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
// changes its quantity (修改: Num/ or its button).
// At the take-away entry the cashier also chooses the order's member (typed
// into the member field, or read from a card) and finishes the order, which
// is then settled from the take-away list.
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
//  - a paid order's due is the amount with the whole-bill discount and the
//    member's factor, rounded to the fen; tendered - change = due, and the
//    incomes add up to it, none of it from a member's card; each income
//    apart: paid in one sum all of it cash (tendered - change), split as
//    one of the splits OK'd for the order typed it (cash less the change,
//    vouchers, card and the card's number as its field held it); an order
//    in any other state (open, held, on account, free, returned) books no
//    income at all, and an order not split stores no card number;
//  - the take-away order's customer (客户信息, 联系方式): the member's name
//    and level and phones where a member was looked up and nothing typed
//    there since, unless 客户信息 held a text typed by hand before, which
//    the member leaves as it is; the text typed by hand where no member was
//    looked up;
//  - a member's points and consumption grow by what the member's paid
//    orders earn (a point per 2 whole yuan of the due), the stored value
//    stays, and no card transaction is written;
//  - no order is settled twice (no more "settled" messages than settled
//    orders: paid, on account, free or returned);
//  - every open order is the one on screen (or held); a held order (by F2,
//    or in the place of one recalled) keeps every line it had when it left
//    the screen; held orders are recalled with lines on screen, with none
//    and with none held (fixed cases, and a third of the recalls each);
//  - a receipt the program did not report as unprinted reached the printer;
//  - nothing raised out of a key or click handler.
// A failing sequence is shortened to the fewest bursts that still fail and
// printed with its seed, so that it can be run again alone. Each rule has a
// case of its own (RulesFindTheirFaults) that puts the fault it exists for
// into the stored rows of a short sequence and expects it named.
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
#include "UOtherOrderForm.h"
#include "UToGoMainForm.h"
#include "UUnionCheckoutForm.h"
#include "db/JetSql.h"
#include "rtl/Utf8.h"
#include "vcl/Clipbrd.h"
#include "win/Simulate.h"
#include "win/WinUser.h"

namespace fs = std::filesystem;

namespace {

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
String BoxCaption(const String& name) {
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

String KeyName(const TPress& p) {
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

String Describe(const std::vector<TBurst>& bursts) {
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
// one past its valid date (both would give a large discount if taken).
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
};
const TFixtureMember kMembers[] = {
    {"88000001", "林小满", "金卡会员", 8500, 10, 0, 0, "使用", "2099-12-31", "13800001111", ""},
    {"88000002", "周储值", "充值金卡", 9200, 0, 1234500, 3000000, "使用", "2099-12-31", "13900002222", "88880000"},
    {"88000003", "吴停用", "普通会员", 5000, 7, 0, 500000, "停用", "2099-12-31", "13700003333", ""},
    {"88000004", "郑过期", "老主顾", 6000, 3, 0, 0, "使用", "2001-01-01", "", "44440000"},
};
const char kWalkIn[] = "--------";
const char kWalkInName[] = "普通宾客";
// What a cashier types into the member field: codes, parts of codes and
// names, the stopped and the expired member, a text naming several members,
// one naming none. And the cards put on the reader (empty: no card).
const std::vector<String> kMemberTexts = {"88000001", "林小满", "小满", "88000002", "周储值", "00002",
                                          "88000003", "吴停用", "88000004", "郑过期", "8800000", "77777"};
const std::vector<String> kCards = {"88000001", "88000002", "88000003", "88000004", ""};

// Full-width digits read as the digits they show.
String Narrow(const String& s) {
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

TPress Key(BYTE vk, UINT mods = 0) { return TPress{vk, mods, "", "", false}; }
TPress Typed(const String& t) { return TPress{0, 0, t, "", false}; }
TPress Click(const char* control, bool twice = false) { return TPress{0, 0, "", control, twice}; }
TPress TabTo(const char* box) { return TPress{0, 0, box, kTabTo, false}; }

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

TBurst One(TPress p) { return TBurst{{std::move(p)}}; }

// The bursts a shortened key list names, as Describe writes them ("type
// \"01001\" | Enter Enter | click code"): failures found once are kept as
// fixed cases in that form.
std::vector<TBurst> ParseKeys(const String& text) {
  static const std::vector<String> kClickNames = {"dish list", "held list", "code", "add", "customer", "ok",
                                                  "member", "edit quantity", "take-away list", "order list",
                                                  "gift button", "memo button", "return button"};
  std::vector<TBurst> bursts(1);
  std::size_t at = 0;
  auto starts = [&](const String& w) { return text.compare(at, w.size(), w) == 0; };
  auto quoted = [&]() {
    const std::size_t end = text.find('"', at);
    const String t = text.substr(at, end - at);
    at = end + 1;
    return t;
  };
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    if (starts("| ")) {
      bursts.emplace_back();
      at += 2;
      continue;
    }
    TPress p;
    if (starts("type \"")) {
      at += 6;
      p = Typed(quoted());
    } else if (starts("paste \"")) {
      at += 7;
      p = Typed(quoted());
      p.Vk = 'V';
      p.Mods = SIM_CONTROL;
    } else if (starts("type the balance shown")) {
      at += 22;
      p = Click(kTypeBalance);
    } else if (starts("close what is open")) {
      at += 18;
      p = Click(kCloseBoxes);
    } else if (starts("Tab to ")) {
      at += 7;
      for (const TBox& b : kBoxes)
        if (starts(b.Caption)) {
          p = TabTo(b.Name);
          at += std::strlen(b.Caption);
        }
    } else if (starts("click ") || starts("double-click ")) {
      const bool twice = starts("double-click ");
      at += twice ? 13 : 6;
      for (const String& n : kClickNames)
        if (starts(n)) {
          p.Click = n;
          p.Double = twice;
          at += n.size();
          break;
        }
    } else {
      std::size_t end = text.find(' ', at);
      if (end == String::npos) end = text.size();
      String word = text.substr(at, end - at);
      at = end;
      for (const auto& [prefix, mod] : {std::pair<const char*, UINT>{"Ctrl+", SIM_CONTROL}, {"Shift+", SIM_SHIFT},
                                        {"Alt+", SIM_ALT}})
        if (word.rfind(prefix, 0) == 0) {
          p.Mods |= mod;
          word = word.substr(std::strlen(prefix));
        }
      static const std::map<String, BYTE> kNamed = {
          {"Enter", VK_RETURN}, {"Esc", VK_ESCAPE}, {"Tab", VK_TAB},   {"Space", VK_SPACE}, {"Del", VK_DELETE},
          {"Backspace", VK_BACK}, {"Up", VK_UP},    {"Down", VK_DOWN}, {"Num*", VK_MULTIPLY}, {"Home", VK_HOME},
          {"End", VK_END},      {"Num-", VK_SUBTRACT}, {"Num/", VK_DIVIDE}};
      if (kNamed.count(word)) p.Vk = kNamed.at(word);
      else if (word.size() > 1 && word[0] == 'F') p.Vk = static_cast<BYTE>(VK_F1 + std::atoi(word.c_str() + 1) - 1);
      else if (word.size() == 1) p.Vk = static_cast<BYTE>(word[0]);
    }
    bursts.back().Keys.push_back(p);
  }
  return bursts;
}

// One key or a few typed at once.
TBurst MakeBurst(TPick& pick) {
  TBurst b;
  const int r = pick.Below(100);
  if (r < 22) {
    b.Keys.push_back(Typed(pick.Chance(80) ? pick.One(kRealCodes) : pick.One(kOtherCodes)));
  } else if (r < 40) {
    b.Keys.push_back(Key(VK_RETURN));
  } else if (r < 50) {
    b.Keys.push_back(Key(VK_F5));
  } else if (r < 57) {
    b.Keys.push_back(Key('Y'));
  } else if (r < 60) {
    b.Keys.push_back(Key('N'));
  } else if (r < 64) {
    b.Keys.push_back(Key(VK_ESCAPE));
  } else if (r < 67) {
    b.Keys.push_back(Key(VK_F2));
  } else if (r < 69) {
    b.Keys.push_back(Key(VK_F3));
  } else if (r < 72) {
    b.Keys.push_back(Typed(pick.One(kAmounts)));
  } else if (r < 75) {
    // A quantity: down to the quantity field, a number.
    b.Keys.push_back(Key(VK_DOWN));
    b.Keys.push_back(Typed(pick.One(std::vector<String>{"2", "3", "1.5", "0", "10", "0.001"})));
  } else if (r < 78) {
    b.Keys.push_back(Key(VK_F9));
  } else if (r < 80) {
    b.Keys.push_back(Key(VK_DELETE));
  } else if (r < 83) {
    b.Keys.push_back(Key(VK_TAB));
  } else if (r < 85) {
    b.Keys.push_back(Key(VK_SPACE));
  } else if (r < 87) {
    b.Keys.push_back(Typed(pick.One(kPastes)));
    b.Keys.back().Vk = 'V';
    b.Keys.back().Mods = SIM_CONTROL;
  } else if (r < 89) {
    b.Keys.push_back(Key(VK_BACK));
  } else if (r < 90) {
    b.Keys.push_back(Key(VK_F4));
  } else if (r < 91) {
    b.Keys.push_back(Key(pick.Chance(50) ? VK_UP : VK_DOWN));
  } else {
    // A hurried cashier: several Enters (or a code and Enter) at once.
    const int n = 2 + pick.Below(3);
    if (pick.Chance(40)) b.Keys.push_back(Typed(pick.One(kRealCodes)));
    for (int i = 0; i < n; ++i) b.Keys.push_back(Key(VK_RETURN));
  }
  return b;
}

// The checkout split between cash, vouchers and the card, as a cashier does
// it: F9 in the checkout, then for each part, in an order of its own, its
// box reached by Tab and ticked by Space and its amount typed (the last
// part's the balance the dialog shows, now and then more in cash), the
// card's number after a Tab; OK (F5), yes, Enter on the message.
void AddSplit(TPick& pick, std::vector<TBurst>& bursts, BYTE settle) {
  bursts.push_back(One(Key(settle)));
  bursts.push_back(One(Key(VK_F9)));
  std::vector<int> parts = {kCash, kToken, kCard};
  for (int i = 2; i > 0; --i) std::swap(parts[static_cast<std::size_t>(i)], parts[static_cast<std::size_t>(pick.Below(i + 1))]);
  parts.resize(static_cast<std::size_t>(1 + pick.Below(3)));
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const int part = parts[k];
    bursts.push_back(One(TabTo(kBoxes[part].Name)));
    bursts.push_back(One(Key(VK_SPACE)));
    if (k + 1 == parts.size() && pick.Chance(75))
      bursts.push_back(One(Click(kTypeBalance)));
    else
      bursts.push_back(One(Typed(pick.One(kPartAmounts))));
    if (part == kCard && pick.Chance(90)) {
      bursts.push_back(One(Key(VK_TAB)));
      bursts.push_back(One(Typed(kCardNumber)));
    }
  }
  // Enter in an amount works the figures out again.
  if (pick.Chance(20)) bursts.push_back(One(Key(VK_RETURN)));
  bursts.push_back(One(Key(VK_F5)));
  bursts.push_back(One(Key('Y')));
  bursts.push_back(One(Key(VK_RETURN)));
}

// The checkout with one of its boxes ticked: on account, free, returned;
// reached by Tab, ticked by Space, OK, yes, Enter on the message.
void AddBoxTicked(TPick& pick, std::vector<TBurst>& bursts, BYTE settle) {
  static const std::vector<const char*> kStates = {"cbGZ", "cbMF", "cbTD"};
  bursts.push_back(One(Key(settle)));
  bursts.push_back(One(TabTo(pick.One(kStates))));
  bursts.push_back(One(Key(VK_SPACE)));
  bursts.push_back(One(Key(VK_F5)));
  bursts.push_back(One(Key('Y')));
  bursts.push_back(One(Key(VK_RETURN)));
}

// Memos a cashier types for a line.
const std::vector<String> kMemos = {"少辣", "不要葱花", "加一份米饭 打包", "走冰", "多放醋"};

// The cashier window's actions on a line of the order: what is left open
// closed, a dish or two added in the code field (mostly), the line chosen
// in the order's grid (a click on its first row, then the arrows), then
// 退菜 (Del), 赠菜 (Num-), 修改备注 (Num*: a memo typed, or the one shown
// rubbed out, then OK, or 关闭 and Enter on the message) or 修改 (Num/: a
// quantity, OK), by the grid's key or the window's button.
void AddLineAction(TPick& pick, std::vector<TBurst>& bursts) {
  bursts.push_back(One(Click(kCloseBoxes)));
  if (pick.Chance(80)) {
    // (At a quantity typed: the quantity field keeps what the keys before
    // left there, which may be none the add takes.)
    bursts.push_back(One(Click("code")));
    const int dishes = 1 + pick.Below(2);
    for (int k = 0; k < dishes; ++k) {
      bursts.push_back(One(Typed(pick.One(kRealCodes))));
      if (k == 0) {
        bursts.push_back(TBurst{{Key(VK_DOWN), Typed(pick.One(kQuantities))}});
        bursts.push_back(One(Key(VK_UP)));
      }
      bursts.push_back(One(Key(VK_RETURN)));
    }
  }
  bursts.push_back(One(Click("order list")));
  const int moves = pick.Below(4);
  if (moves > 0) {
    TBurst arrows;
    for (int k = 0; k < moves; ++k) arrows.Keys.push_back(Key(pick.Chance(80) ? VK_DOWN : VK_UP));
    bursts.push_back(arrows);
  }
  const bool button = pick.Chance(35);
  switch (pick.Below(4)) {
    case 0:
      bursts.push_back(One(button ? Click("return button") : Key(VK_DELETE)));
      break;
    case 1:
      bursts.push_back(One(button ? Click("gift button") : Key(VK_SUBTRACT)));
      break;
    case 2:
      bursts.push_back(One(button ? Click("memo button") : Key(VK_MULTIPLY)));
      bursts.push_back(One(pick.Chance(85) ? Typed(pick.One(kMemos)) : Key(VK_BACK)));
      if (pick.Chance(85)) {
        bursts.push_back(One(Key(VK_F5)));
      } else {
        bursts.push_back(One(Key(VK_F4)));
        bursts.push_back(One(Key(VK_RETURN)));
      }
      break;
    default:
      bursts.push_back(One(button ? Click("edit quantity") : Key(VK_DIVIDE)));
      bursts.push_back(One(Typed(pick.One(kEditQuantities))));
      bursts.push_back(One(Key(pick.Chance(60) ? VK_F5 : VK_RETURN)));
      break;
  }
}

// What a cashier does next: a dish added, a code typed and left, the order
// settled or held as the dialogs ask, or any one key; each key of an
// action waits for the window it is meant for.
void AddAction(TPick& pick, std::vector<TBurst>& bursts, TWindow window) {
  const BYTE settle = window == TWindow::Cashier ? VK_F5 : VK_F6;
  if (window == TWindow::TakeAway && pick.Chance(14)) {
    // The order's member: typed into the member field over what it shows
    // and left with Enter, or read from the card on the reader.
    if (pick.Chance(65)) {
      // (Typed once the click is taken: a click that closes a list
      // dropped down elsewhere does not reach the field.)
      bursts.push_back(One(Click("member")));
      bursts.push_back(
          TBurst{{Key(VK_END), Key(VK_HOME, SIM_SHIFT), Typed(pick.One(kMemberTexts)), Key(VK_RETURN)}});
    } else {
      TPress card = Click("read card");
      card.Text = pick.One(kCards);
      bursts.push_back(One(card));
    }
    return;
  }
  if (window != TWindow::TakeAway && pick.Chance(6)) {
    AddSplit(pick, bursts, settle);
    return;
  }
  if (window != TWindow::TakeAway && pick.Chance(4)) {
    AddBoxTicked(pick, bursts, settle);
    return;
  }
  if (pick.Chance(9)) {
    // A dish at a quantity typed as a cashier types it: its code, Down to
    // the quantity and the number (decimals too), then Up back to the code
    // and Enter, or Enter on to 增加 and Enter there; now and then the
    // line's quantity changed afterwards in its dialog (修改数量). (At the
    // take-away entry, whose focus starts in the customer's fields, the
    // code field clicked first.)
    if (window == TWindow::TakeAway || pick.Chance(30)) bursts.push_back(One(Click("code")));
    bursts.push_back(One(Typed(pick.One(kRealCodes))));
    bursts.push_back(TBurst{{Key(VK_DOWN), Typed(pick.One(kQuantities))}});
    if (pick.Chance(60)) {
      bursts.push_back(One(Key(VK_UP)));
      bursts.push_back(One(Key(VK_RETURN)));
    } else {
      bursts.push_back(One(Key(VK_RETURN)));
      bursts.push_back(One(Key(VK_RETURN)));
    }
    if (pick.Chance(35)) {
      bursts.push_back(One(Click("edit quantity")));
      bursts.push_back(One(Typed(pick.One(kEditQuantities))));
      bursts.push_back(One(Key(pick.Chance(60) ? VK_F5 : VK_RETURN)));
    }
    return;
  }
  if (pick.Chance(6)) {
    // A dish found by its code, or chosen in the list, and left with
    // Escape: nothing is added.
    if (pick.Chance(60)) {
      bursts.push_back(One(Typed(pick.One(kRealCodes))));
    } else {
      bursts.push_back(One(Click("code")));
      bursts.push_back(TBurst{{Key(VK_DOWN), Key(VK_DOWN), Key(VK_DOWN)}});
    }
    bursts.push_back(One(Key(VK_ESCAPE)));
    return;
  }
  const int r = pick.Below(100);
  if (r < 24) {
    bursts.push_back(One(Typed(pick.One(kRealCodes))));
    bursts.push_back(One(Key(VK_RETURN)));
  } else if (r < 34) {
    bursts.push_back(One(Typed(pick.One(kRealCodes))));
  } else if (r < 48) {
    // The checkout (F5, or F6 in the counter sale), perhaps an amount, OK
    // (F5 or Enter), yes, Enter on the message.
    bursts.push_back(One(Key(settle)));
    if (pick.Chance(40)) bursts.push_back(One(Typed(pick.One(kAmounts))));
    bursts.push_back(One(Key(pick.Chance(70) ? VK_F5 : VK_RETURN)));
    bursts.push_back(One(Key('Y')));
    bursts.push_back(One(Key(VK_RETURN)));
    // The cashier's habitual Enter for the next customer.
    if (pick.Chance(50)) bursts.push_back(One(Key(VK_RETURN)));
  } else if (r < 53) {
    AddSplit(pick, bursts, settle);
  } else if (r < 58 && window == TWindow::Cashier) {
    bursts.push_back(One(Key(VK_F2)));
    bursts.push_back(One(Key('Y')));
    if (pick.Chance(50)) bursts.push_back(One(Key(VK_RETURN)));
  } else if (r < 64 && window == TWindow::Cashier) {
    // A held order recalled, by F1 and Enter in the held list's search or
    // by a double-click on the list, perhaps with a code typed and not
    // added before; yes to recalling, and yes to holding the order on
    // screen when it has lines; back to the code, perhaps Enter there and
    // the order settled. A third of the recalls find an order held just
    // before and lines on screen, a third an order held just before and
    // nothing on screen, a third whatever is held (often nothing).
    const int how = pick.Below(3);
    if (how >= 1) {
      // The order on screen held first.
      bursts.push_back(One(Typed(pick.One(kRealCodes))));
      bursts.push_back(One(Key(VK_RETURN)));
      bursts.push_back(One(Key(VK_F2)));
      bursts.push_back(One(Key('Y')));
    }
    if (how == 2) {
      // A line on the order on screen.
      bursts.push_back(One(Typed(pick.One(kRealCodes))));
      bursts.push_back(One(Key(VK_RETURN)));
    }
    if (pick.Chance(50)) bursts.push_back(One(Typed(pick.One(kRealCodes))));
    // (The search asks first; the list's double-click recalls at once.)
    if (pick.Chance(60)) {
      bursts.push_back(One(Key(VK_F1)));
      bursts.push_back(One(Key(VK_RETURN)));
    } else {
      bursts.push_back(One(Click("held list", true)));
    }
    bursts.push_back(One(Key('Y')));
    if (how == 2 && pick.Chance(80)) bursts.push_back(One(Key('Y')));
    bursts.push_back(One(Click("code")));
    if (pick.Chance(75)) bursts.push_back(One(Key(VK_RETURN)));
    if (pick.Chance(50)) {
      // The recalled order settled at once.
      bursts.push_back(One(Key(VK_F5)));
      bursts.push_back(One(Key(VK_F5)));
      bursts.push_back(One(Key('Y')));
      bursts.push_back(One(Key(VK_RETURN)));
    }
  } else if (r < 64 && window == TWindow::TakeAway) {
    // A dish added, the next one's code typed, and a click out of the
    // order area and back into the code field.
    bursts.push_back(One(Typed(pick.One(kRealCodes))));
    bursts.push_back(One(Key(VK_RETURN)));
    bursts.push_back(One(Typed(pick.One(kRealCodes))));
    bursts.push_back(One(Click("customer")));
    bursts.push_back(One(Click("code")));
  } else if (r < 70) {
    // The mouse: 增加 after a code, a double-click on a dish, the code
    // field, or (the take-away entry) out of the order area and back.
    const int m = pick.Below(4);
    if (m == 0) {
      bursts.push_back(One(Typed(pick.One(kRealCodes))));
      bursts.push_back(One(Click("add")));
    } else if (m == 1) {
      bursts.push_back(One(Click("dish list", true)));
    } else if (m == 2 || window != TWindow::TakeAway) {
      if (pick.Chance(50)) bursts.push_back(One(Typed(pick.One(kRealCodes))));
      bursts.push_back(One(Click(pick.Chance(50) ? "customer" : "code")));
      bursts.push_back(One(Click("code")));
    } else {
      bursts.push_back(One(Click("ok")));
    }
  } else {
    TBurst b = MakeBurst(pick);
    for (TPress& p : b.Keys) {
      // The counter sale's F4 closes it, and F6 is its checkout.
      if (window == TWindow::CounterSale && p.Vk == VK_F4) p.Vk = VK_F6;
      if (window == TWindow::CounterSale && p.Vk == VK_F2) p.Vk = VK_F7;
      // The take-away entry settles elsewhere: its F3 adds, F5 and F2 are
      // keys like others.
    }
    bursts.push_back(b);
  }
}

enum class TPrinter { Answers, OutOfPaper, Hangs };


// Sequences kept as fixed cases, run before a round's own: failures found
// once, in the shortened form their report gave.
struct TFixedCase {
  TWindow Window;
  const char* Name;
  TPrinter Printer;
  bool Discounted;
  const char* Keys;
};
const TFixedCase kFixedCases[] = {
    // The checkout left open while Enter moved its focus on to 订单退单,
    // which a Space ticked: the order is stored returned (a settled state),
    // with the message of a settled order.
    {TWindow::Cashier, "seed 20261214, sequence 495", TPrinter::Answers, false,
     "double-click dish list | F5 | Enter | Y | Enter | Enter | F2 | Y | Enter | type \"02015\" | Enter | "
     "type \"01004\" | Enter | type \"02001\" | Space | Y | Enter Enter Enter | type \"01003\" | Enter | "
     "type \"02015\" | Esc | F5 | F9 | type \"0.01\" | Tab"},
    // A quantity typed into the quantity field and shortened by Backspace
    // ("01003" to "0100"), the dish chosen in the list added at it.
    {TWindow::TakeAway, "seed 20261214, sequence 246", TPrinter::OutOfPaper, true,
     "click code | Down Down Down | Enter | type \"01003\" | Backspace | F5 | type \"02015\" Enter Enter Enter"},
    // A member with a mobile and a telephone chosen at the take-away entry,
    // by code with nothing typed into the customer's fields (its name and
    // level and both phones fill them, in that order), and by name after
    // a name typed by hand (the name stays, the phones fill 联系方式); each
    // finished and settled from the take-away list. The rounds' own keys
    // seldom leave both fields untouched after a member.
    {TWindow::TakeAway, "a member's phones", TPrinter::Answers, true,
     "click code | type \"01001\" | Enter | click member | End Shift+Home type \"88000002\" Enter | click code | "
     "F5 | click take-away list | F5 | F5 | Y | Enter"},
    {TWindow::TakeAway, "a member's phones after a name typed", TPrinter::Answers, false,
     "type \"王先生\" | click code | type \"01002\" | Enter | click member | End Shift+Home type \"周储值\" Enter | "
     "click code | F5 | click take-away list | F5 | F5 | Y | Enter"},
    // A held order recalled with lines on screen (held in its place, yes
    // to both questions), with nothing on screen (the empty order goes),
    // and with nothing held (the list's search finds none); each settled.
    {TWindow::Cashier, "recall with lines on screen", TPrinter::Answers, false,
     "type \"01001\" | Enter | F2 | Y | type \"01002\" | Enter | F1 | Enter | Y | Y | click code | "
     "type \"01003\" | Enter | F5 | F5 | Y | Enter"},
    {TWindow::Cashier, "recall with lines on screen, no to holding them", TPrinter::Answers, false,
     "type \"01001\" | Enter | F2 | Y | type \"01002\" | Enter | double-click held list | Y | N | click code | "
     "type \"01003\" | Enter"},
    {TWindow::Cashier, "recall with nothing on screen", TPrinter::Answers, true,
     "type \"01004\" | Enter | F2 | Y | double-click held list | Y | click code | type \"01001\" | Enter | "
     "F5 | F5 | Y | Enter"},
    {TWindow::Cashier, "recall with nothing held", TPrinter::Answers, false,
     "type \"01002\" | Enter | F1 | Enter | Y | Esc | click code | type \"01001\" | Enter | F5 | F5 | Y | Enter"},
    // Lines chosen in the order's grid (a click on the first row, the
    // arrows; the grid keeps the focus): the second given free, the first
    // given free by the button, the second taken back and given a memo,
    // the third returned by the button; the order settled.
    {TWindow::Cashier, "actions on lines chosen in the grid", TPrinter::Answers, true,
     "type \"01001\" | Enter | type \"01002\" | Enter | type \"01003\" | Enter | click order list | Up Up Down | "
     "Num- | Up | click gift button | Down | Num- | Num* | type \"走冰\" | F5 | Down | click return button | "
     "click code | F5 | F5 | Y | Enter"},
};

const char* PrinterName(TPrinter p) {
  return p == TPrinter::Answers ? "a printer that answers"
                                : p == TPrinter::OutOfPaper ? "a printer out of paper" : "a printer that hangs";
}

// An application idle handler calling a function.
class TIdleForwarder : public TObject {
 public:
  std::function<void(bool&)> Call;
  void Idle(TObject*, bool& Done) { Call(Done); }
  // An exception out of a handler: noted, and shown as the program would.
  std::vector<String>* Raised = nullptr;
  void Raise(TObject*, Exception* E) {
    if (Raised) Raised->push_back(E->Message);
    Application->ShowException(E);
  }
};

// --- the round ---------------------------------------------------------------

class CounterRound : public PosTest {
 protected:
  void SetUp() override {
    // The round's scratch folder (database, printer files) is named after
    // the test alone: a second run of the same round from this build tree
    // would empty it and take its receipts while this one runs, and the
    // rules would report faults of neither. The second run stops at once.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string lock =
        std::string(QUILLA_TEST_TMP) + "/" + info->test_suite_name() + "_" + info->name() + ".lock";
    fs::create_directories(QUILLA_TEST_TMP);
    FolderLock = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (FolderLock < 0 || ::flock(FolderLock, LOCK_EX | LOCK_NB) != 0) {
      if (FolderLock >= 0) ::close(FolderLock);
      FolderLock = -1;
      GTEST_FAIL() << "another run of this round works in its scratch folder (" << lock
                   << " is held): run one round at a time per build tree, a long run from a second build tree";
    }
    PosTest::SetUp();
    StagePrinterLibrary();
    fs::copy_file(Folder + "LibaryDir/ZTPrintIF.ini", Folder + "LibaryDir/ZTPrintIF.ini.staged");
    // The card reader, reading the card put on it; the round's members;
    // paid member orders earn a point per 2 yuan.
    fs::copy_file(ZTD100_LIBRARY, Folder + "LibaryDir/" + fs::path(ZTD100_LIBRARY).filename().string());
    fs::copy_file(CARDREADER_INI, Folder + "LibaryDir/CardReader.ini");
    Exec("update SysConfigure set MemberPaySum = 1, PaySumCoef = 2, IsICMember = 1, ReaderIF = 0, "
         "ReaderType = 'ZTD100'");
    for (const TFixtureMember& m : kMembers)
      Exec(String("insert into MemberInfo (MemberCode, MemberName, MemDiscount, CurPaySum, ConsumeSum, StoreMoney, "
                  "UserState, ValidDate, MemTypeName, MobilePhone, MemberTel, Remark) values ('") +
           m.Code + "', '" + m.Name + "', " + CurrToStr(Currency::FromRaw(m.Factor)) + ", " + IntToStr(m.Points) +
           ", " + CurrToStr(Currency::FromRaw(m.Consumed)) + ", " + CurrToStr(Currency::FromRaw(m.Stored)) + ", '" +
           m.State + "', '" + m.Valid + "', '" + m.Level + "', '" + m.Mobile + "', '" + m.Tel + "', '')");
    Instance = this;
  }
  void TearDown() override {
    if (FolderLock < 0) return;
    Instance = nullptr;
    TDeviceLibraries::Instance().SetLibaryDir("");
    PosTest::TearDown();
    ::close(FolderLock);
    FolderLock = -1;
  }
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
  struct TCustomerEntry {
    std::optional<String> Info = String();
    bool CaretAtEnd = true;
    bool MemberLooked = false, HandTyped = false, TouchedAfterMember = false, MobTouched = false;
  };
  TCustomerEntry Customer;
  // The keys of a burst as they reach the customer fields, from the focus
  // the burst starts in (`inInfo`: in 客户信息). Typing there goes on at
  // the caret; keys typed where the focus is not known may reach either
  // field, or the member's; a key that moves the focus leaves it unknown.
  void ModelCustomer(const TBurst& b, TFocus focus, bool inInfo, bool inMob) {
    TCustomerEntry& c = Customer;
    for (const TPress& p : b.Keys) {
      const bool text = (p.Vk == 0 && p.Click.empty()) || (p.Vk == 'V' && (p.Mods & SIM_CONTROL));
      const bool changes =
          text || p.Vk == 'Y' || p.Vk == 'N' || p.Vk == VK_BACK || p.Vk == VK_DELETE || p.Vk == VK_SPACE;
      if (!p.Click.empty()) {
        // The member field entered, or a card read: the member looked up.
        if (p.Click == "member" || p.Click == "read card") c.MemberLooked = true;
        // A click into 客户信息 puts its caret at the end only of an empty
        // text; the next burst finds the focus there.
        if (p.Click == "customer") c.CaretAtEnd = c.Info && c.Info->empty();
        focus = TFocus::Unknown;
        inInfo = inMob = false;
        continue;
      }
      if (inMob) {
        if (changes) {
          c.MobTouched = true;
          continue;
        }
        if (p.Vk == VK_HOME || p.Vk == VK_END) continue;
        focus = TFocus::Unknown;
        inMob = false;
        continue;
      }
      if (inInfo) {
        if (changes) {
          if (text && p.Vk == 0 && c.Info && c.CaretAtEnd) *c.Info += p.Text;
          else c.Info.reset();
          if (c.MemberLooked) c.TouchedAfterMember = true;
          else c.HandTyped = !(c.Info && c.Info->empty());
          continue;
        }
        if (p.Vk == VK_HOME || p.Vk == VK_END) {
          c.CaretAtEnd = p.Vk == VK_END && p.Mods == 0;
          continue;
        }
        // Enter, Tab, the arrows, F-keys move on.
        focus = TFocus::Unknown;
        inInfo = false;
        continue;
      }
      if (focus == TFocus::Unknown && changes) {
        c.Info.reset();
        c.MobTouched = c.MemberLooked = c.HandTyped = c.TouchedAfterMember = true;
        continue;
      }
      if (focus == TFocus::Elsewhere && (changes || p.Vk == VK_RETURN || p.Vk == VK_ESCAPE)) {
        // An answer closes what asked; the focus goes back where it was,
        // or on.
        focus = TFocus::Unknown;
        continue;
      }
      // Within the dish entry, Enter and the arrows keep the focus there
      // (Enter in the quantity moves on to 增加, which Enter and Space add
      // on); the member field's Enter and Tab look the member up.
      if (focus == TFocus::Member && (p.Vk == VK_RETURN || p.Vk == VK_TAB)) c.MemberLooked = true;
      if ((focus == TFocus::Code || focus == TFocus::Quantity) &&
          (p.Vk == VK_RETURN || p.Vk == VK_UP || p.Vk == VK_DOWN || changes || p.Vk == VK_HOME || p.Vk == VK_END))
        continue;
      if (focus == TFocus::Member && (changes || p.Vk == VK_HOME || p.Vk == VK_END)) continue;
      if (focus == TFocus::Other && changes) continue;  // another field of the window
      focus = TFocus::Unknown;
    }
  }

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
  // the member whose code it is, else those whose code holds it, else those
  // whose name holds it, else the walk-in guest; a member stopped or past
  // its valid date is refused and the order stays the walk-in guest's. A
  // part of one member's code, else name, takes that member; a part of
  // several members' takes none of them.
  std::set<String> MembersFound(const String& text) const {
    const String t = Trim(text);
    if (t.empty() || t == kWalkIn) return {kWalkIn};
    if (const TMember* m = MemberOf(t)) return {m->InUse ? m->Code : String(kWalkIn)};
    for (const bool byName : {false, true}) {
      std::vector<const TMember*> hits;
      for (const TMember& m : Members)
        if ((byName ? m.Name : m.Code).find(t) != String::npos) hits.push_back(&m);
      if (hits.size() == 1) return {hits[0]->InUse ? hits[0]->Code : String(kWalkIn)};
      if (hits.size() > 1) return {kWalkIn};
    }
    return {kWalkIn};
  }

  void ReadMembers() {
    if (!Members.empty()) return;
    // Today's day, from the system clock, and each member's valid date, from
    // the stored value, counted by the harness's own calendar: a member
    // valid through today is in use.
    const long long today = [] {
      const std::time_t t = std::time(nullptr);
      std::tm d{};
      localtime_r(&t, &d);
      return harness::DayNumber(d.tm_year + 1900, d.tm_mon + 1, d.tm_mday);
    }();
    auto q = Query("select MemberCode, MemberName, MemDiscount, CurPaySum, ConsumeSum, StoreMoney, UserState, "
                   "ValidDate, MemTypeName, MobilePhone, MemberTel from MemberInfo");
    for (q->First(); !q->Eof(); q->Next()) {
      auto f = [&](const char* n) { return q->FieldByName(n); };
      TMember m;
      m.Code = f("MemberCode")->AsString();
      m.Name = f("MemberName")->AsString();
      m.Level = f("MemTypeName")->AsString();
      // The phones a member fills in: the mobile, a backslash and the
      // telephone when there is one.
      const String mobile = f("MobilePhone")->AsString(), tel = f("MemberTel")->AsString();
      m.Phones = tel.empty() ? mobile : mobile + "\\" + tel;
      m.Factor = f("MemDiscount")->AsCurrency().Val;
      m.Points = f("CurPaySum")->AsInteger();
      m.Consumed = f("ConsumeSum")->AsCurrency().Val;
      m.Stored = f("StoreMoney")->AsCurrency().Val;
      m.InUse = f("UserState")->AsString() == "使用" && !f("ValidDate")->IsNull() &&
                [](const harness::TDateParts& v) { return harness::DayNumber(v.Y, v.M, v.D); }(
                    harness::DateParts(static_cast<double>(f("ValidDate")->AsDateTime()))) >= today;
      Members.push_back(m);
    }
  }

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
  void ReadDishes() {
    if (!Dishes.empty()) return;
    {
      auto q = Query("select MenuID, AllowPriceChangeFlag, InputModel from VMenuFindList");
      for (q->First(); !q->Eof(); q->Next())
        if (!q->FieldByName("AllowPriceChangeFlag")->AsBoolean() && !q->FieldByName("InputModel")->AsBoolean())
          SimpleDishes.insert(q->FieldByName("MenuID")->AsString());
    }
    auto q = Query("select MenuID, MenuName10, Price1, MenuName30 from Menu");
    for (q->First(); !q->Eof(); q->Next())
      Dishes.push_back({q->FieldByName("MenuID")->AsString(), q->FieldByName("MenuName10")->AsString(),
                        static_cast<long long>(q->FieldByName("Price1")->AsCurrency().Val),
                        q->FieldByName("MenuName30")->AsString()});
  }
  static String Lower(String s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  }
  // The dishes a text in the code field finds: its code or quick code
  // holds the text (the search's rule, which takes the first found when no
  // code is the text itself).
  std::set<String> Found(const String& text) const {
    std::set<String> out;
    for (const String& t0 : {Lower(Trim(text)), Lower(Trim(Narrow(text)))}) {
      if (t0.empty()) continue;
      for (const TDish& d : Dishes)
        if (Lower(d.Id).find(t0) != String::npos || Lower(d.Quick).find(t0) != String::npos) out.insert(d.Id);
    }
    return out;
  }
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
  TLineWant LineWant(const String& id, int sort, const String& dish) const {
    static const TOrderLog none;
    const auto found = Logs.find(id);
    const TOrderLog& log = found == Logs.end() ? none : found->second;
    // The points the line stored may have started from: the last 退菜
    // surely on its number, and each removal not followed since.
    std::set<int> followed;
    int from = 0;
    for (const TLineAct& a : log.Acts)
      if (a.Kind == TLineKind::Return) {
        followed.insert(a.Serial);
        if (a.Sort == sort) from = std::max(from, a.Serial);
      }
    std::vector<int> starts{from};
    for (const int r : log.Removals)
      if (r > from && followed.count(r) == 0) starts.push_back(r);
    TLineWant out;
    for (const int start : starts) {
      std::set<bool> gift{false};
      std::set<String> memos{""};
      bool anyMemo = SimpleDishes.count(dish) == 0;
      int gifts = 0, memosOkd = 0;
      for (const TLineAct& a : log.Acts) {
        if (a.Serial <= start || (a.Sort != sort && a.Sort != kAnyLine)) continue;
        const bool sure = a.Certain && a.Sort == sort;
        if (a.Kind == TLineKind::Gift) {
          std::set<bool> next;
          for (const bool g : gift) {
            next.insert(!g);
            if (!sure) next.insert(g);
          }
          gift = std::move(next);
          gifts += sure;
        } else if (a.Kind == TLineKind::Memo) {
          if (!a.Memo) {
            anyMemo = true;
          } else if (sure) {
            memos = {*a.Memo};
            anyMemo = false;
          } else {
            memos.insert(*a.Memo);
          }
          memosOkd += sure;
        }
      }
      out.Gift.insert(gift.begin(), gift.end());
      out.Memos.insert(memos.begin(), memos.end());
      out.AnyMemo = out.AnyMemo || anyMemo;
      out.Gifts = std::max(out.Gifts, gifts);
      out.MemosOkd = std::max(out.MemosOkd, memosOkd);
    }
    return out;
  }

  // A quantity text as the quantity field reads it, in hundredths; -1 for
  // none.
  static long long QuantityOf(const String& text) {
    const String t = Trim(Narrow(text));
    if (t.empty() || t.find_first_not_of("0123456789.") != String::npos || t.find('.') != t.rfind('.')) return -1;
    if (t == ".") return -1;
    return std::llround(std::strtod(t.c_str(), nullptr) * 100);
  }

  // The add keys of a burst, modelled from the focus it starts in.
  void Model(const String& order, const TBurst& b, std::size_t from, TFocus focus) {
    TOrderLog& log = Logs[order];
    TEntry& e = Entry;
    auto addText = [&](const String& t) {
      std::set<String> next = e.Codes;
      next.insert(t);
      for (const String& c : e.Codes) next.insert(c + t);
      e.Codes = std::move(next);
      if (e.Codes.size() > 48 || e.Wild) {
        // Too many texts to follow (any dish from here): the texts are no
        // longer kept.
        e.Wild = true;
        e.Codes = {""};
      }
    };
    auto addQuantity = [&](const String& t) {
      // The quantity field takes no minus sign: "-5" types 5.
      String unsigned_;
      for (char c : t)
        if (c != '-') unsigned_ += c;
      std::set<String> next = e.Quantities;
      for (const String& v : {t, unsigned_}) {
        next.insert(v);
        next.insert("1" + v);
        for (const String& c : e.Quantities) next.insert(c + v);
      }
      e.Quantities = std::move(next);
      // Too many texts to follow: any quantity.
      if (e.Quantities.size() > 48) {
        e.AnyQuantity = true;
        e.Quantities = {t};
      }
    };
    using TCaret = TEntry::TCaret;
    // A burst that starts in a field the model did not leave the focus in
    // may find the field's text selected, or not.
    if (focus != LastFocus) {
      if (focus == TFocus::Code) e.CodeCaret = e.ExactCode && e.ExactCode->empty() ? TCaret::AtEnd : TCaret::Unknown;
      if (focus == TFocus::Quantity) e.QuantityCaret = TCaret::Unknown;
    }
    // The focus is on 增加 (Enter moved it there from the quantity).
    bool onAdd = from == 0 && FocusOnAdd;
    auto typeInto = [](std::optional<String>& exact, TCaret& caret, const String& t) {
      if (!exact || caret == TCaret::Unknown) exact.reset();
      else exact = caret == TCaret::Selected ? t : *exact + t;
      caret = TCaret::AtEnd;
    };
    auto notFollowed = [&] {
      e.ExactCode.reset();
      e.ExactQuantity.reset();
    };
    // An add is certain when the code field holds exactly a dish's code
    // (one that asks no price or portions), the quantity field a number
    // the add takes, and no dish may have been chosen in the list.
    auto certain = [&](String& dish, long long& quantity) {
      // (The first line of an order writes its head too, which refuses a
      // remark or customer text too long for it: the keys may have typed
      // one. An order holding a line of a certain add has its head.)
      const bool headed = std::any_of(log.Adds.begin(), log.Adds.end(), [&](const TAdd& a) {
        return a.Certain && a.Epoch == log.Epoch &&
               std::none_of(log.Removals.begin(), log.Removals.end(), [&](int r) { return r > a.Serial; });
      });
      if (!e.ExactCode || !e.ExactQuantity || e.Chosen || e.Wild || SimpleDishes.count(*e.ExactCode) == 0 ||
          (RemarkChars > 20 && !headed))
        return false;
      const String q = *e.ExactQuantity;
      const std::size_t point = q.find('.');
      if (q.empty() || q.find_first_not_of("0123456789.") != String::npos ||
          (point != String::npos && q.size() - point - 1 > 2))
        return false;
      quantity = QuantityOf(q);
      dish = *e.ExactCode;
      return quantity > 0 && quantity <= 9999999;
    };
    auto add = [&](const String& key, bool sure = false) {
      TAdd a;
      a.Key = key;
      a.Epoch = log.Epoch;
      a.Serial = ++log.Serial;
      a.Any = e.Chosen || e.Wild;
      for (const String& c : e.Codes)
        for (const String& d : Found(c)) a.Dishes.insert(d);
      a.Quantities.insert(100);
      if (e.AnyQuantity) a.Quantities.insert(kAnyQuantity);
      for (const String& q : e.Quantities) {
        const long long h = QuantityOf(q);
        if (h >= 0) a.Quantities.insert(h);
      }
      a.Certain = sure && certain(a.Dish, a.Quantity);
      if (a.Certain) a.Quantities.insert(a.Quantity);
      const bool done = a.Certain;
      // A dish that asks its price sets the quantity field too.
      bool asks = a.Any;
      for (const String& d : a.Dishes) asks = asks || SimpleDishes.count(d) == 0;
      if (!done && asks) e.ExactQuantity.reset();
      log.Adds.push_back(std::move(a));
      if (done) {
        // The add empties the code field and puts the focus back there.
        e.ExactCode = String();
        e.CodeCaret = TCaret::AtEnd;
      } else if (!(e.ExactCode && e.ExactCode->empty())) {
        e.ExactCode.reset();
      }
      return done;
    };
    TMemberEntry& me = MemberEntry;
    for (std::size_t i = from; i < b.Keys.size(); ++i) {
      TPress p = b.Keys[i];
      // Only the first key of a burst fed acts on the line the cursor had
      // chosen as it was fed.
      const bool firstKey = from == 0 && i == 0;
      // The order's grid: the arrows move its cursor; its keys act on the
      // line chosen (Num- 赠菜, Num* 修改备注, Num/ 修改); other keys there
      // are not followed. Elsewhere those keys type their character; where
      // the focus is not known they may have reached the grid too.
      if (p.Vk == VK_SUBTRACT || p.Vk == VK_MULTIPLY || p.Vk == VK_DIVIDE) {
        const TLineKind kind = p.Vk == VK_SUBTRACT   ? TLineKind::Gift
                               : p.Vk == VK_MULTIPLY ? TLineKind::Memo
                                                     : TLineKind::Quantity;
        if (focus == TFocus::Lines || focus == TFocus::Unknown)
          LineAction(order, kind, KeyName(p), firstKey && focus == TFocus::Lines);
        if (focus == TFocus::Lines) {
          focus = TFocus::Unknown;
          continue;
        }
        p = Typed(p.Vk == VK_SUBTRACT ? "-" : p.Vk == VK_MULTIPLY ? "*" : "/");
      }
      if (focus == TFocus::Lines) {
        if (p.Vk == VK_UP || p.Vk == VK_DOWN || p.Vk == VK_HOME || p.Vk == VK_END) continue;
        if (p.Vk != VK_DELETE) focus = TFocus::Unknown;
      }
      const bool text = (p.Vk == 0 && p.Click.empty()) || (p.Vk == 'V' && (p.Mods & SIM_CONTROL));
      // The member field: a click may put the focus there (the burst after
      // it reads where the focus is; the caret is where it was clicked);
      // End, then Shift+Home selects all it shows, and what is typed then
      // replaces it; Enter or Tab leaves it (the lookup runs).
      // Other keys that change a text there, or typing with the focus not
      // known, leave its text unfollowed. A card read puts the card's number
      // there (the reader reads eight hexadecimal digits, the round's
      // members' codes); no card is the walk-in guest's number.
      if (p.Click == "member") {
        focus = TFocus::Unknown;
        continue;
      }
      if (p.Click == "read card") {
        const String serial = p.Text.empty() ? String(kWalkIn) : p.Text;
        if (focus == TFocus::Unknown) me.Texts.insert(serial);
        if (focus != TFocus::Unknown && focus != TFocus::Elsewhere) me.Texts = {serial};
        focus = TFocus::Unknown;
        continue;
      }
      if (p.Click == kListClick || p.Click == kTabTo || p.Click == kTypeBalance) {
        focus = TFocus::Unknown;
        continue;
      }
      const bool changesText = text || p.Vk == 'Y' || p.Vk == 'N' || p.Vk == VK_BACK || p.Vk == VK_DELETE ||
                               p.Vk == VK_SPACE;
      if (focus == TFocus::Member && i == from) me.AtEnd = me.AllSelected = false;
      if (focus == TFocus::Member) {
        if (text && (me.AllSelected || me.AtEnd)) {
          std::set<String> next;
          if (me.AllSelected) next.insert(p.Text);
          else
            for (const String& t : me.Texts) next.insert(t + p.Text);
          me.Texts = std::move(next);
          me.AllSelected = false;
          me.AtEnd = true;
          continue;
        }
        if (p.Vk == VK_END && p.Mods == 0) {
          me.AtEnd = true;
          me.AllSelected = false;
          continue;
        }
        if (p.Vk == VK_HOME && p.Mods == SIM_SHIFT) {
          me.AllSelected = me.AtEnd;
          continue;
        }
        if (p.Vk == VK_RETURN || p.Vk == VK_TAB) {
          focus = TFocus::Unknown;
          continue;
        }
        if (changesText) {
          me.Wild = true;
          continue;
        }
      } else if (focus == TFocus::Unknown && changesText) {
        me.Wild = true;
      }
      if (me.Texts.size() > 16) me.Wild = true;
      if (!p.Click.empty()) {
        // 增加 adds what the entry names; a double-click on a dish adds
        // that dish (any); a click on the code field puts the focus there.
        if (p.Click == "add") add("click 增加");
        if (p.Click == "dish list") {
          e.Chosen = true;
          add("double-click on a dish");
        }
        if (p.Click == "code") e.CodeCaret = e.ExactCode && e.ExactCode->empty() ? TCaret::AtEnd : TCaret::Unknown;
        // The buttons act on the line chosen, as the grid's keys do.
        if ((p.Click == "edit quantity" || p.Click == "memo button" || p.Click == "gift button" ||
             p.Click == "return button") &&
            Clickable(p.Click)) {
          if (p.Click == "return button") {
            log.Removals.push_back(++log.Serial);
            log.MayVoid = true;
            NoteReturn(order, KeyName(p), firstKey);
          } else {
            LineAction(order,
                       p.Click == "edit quantity" ? TLineKind::Quantity
                       : p.Click == "memo button" ? TLineKind::Memo
                                                  : TLineKind::Gift,
                       KeyName(p), firstKey);
          }
        }
        focus = p.Click == "code" ? TFocus::Code : TFocus::Unknown;
        onAdd = false;
        continue;
      }
      if (text) {
        // The dish list hands typing on to the entry.
        const bool list = focus == TFocus::List;
        const bool paste = p.Vk == 'V';
        // Text that may have gone into the order's remark or the customer's
        // fields (each takes 20 characters at least): the first add may
        // refuse a text too long for them.
        if (focus == TFocus::Unknown || focus == TFocus::Other)
          RemarkChars += static_cast<int>(Utf8Count(p.Text));
        if (focus == TFocus::Code && !paste)
          typeInto(e.ExactCode, e.CodeCaret, p.Text);
        else if (focus == TFocus::Code || focus == TFocus::Unknown || focus == TFocus::Other || list)
          e.ExactCode.reset();
        if (focus == TFocus::Quantity && !paste && p.Text.find_first_not_of("0123456789.") == String::npos)
          typeInto(e.ExactQuantity, e.QuantityCaret, p.Text);
        else if (focus == TFocus::Quantity || focus == TFocus::Unknown || focus == TFocus::Other || list)
          e.ExactQuantity.reset();
        if (focus == TFocus::Code || focus == TFocus::Unknown || focus == TFocus::Other || list) addText(p.Text);
        if (focus == TFocus::Quantity || focus == TFocus::Unknown || focus == TFocus::Other || list)
          addQuantity(p.Text);
        continue;
      }
      switch (p.Vk) {
        case 'Y':
        case 'N':
          if (focus == TFocus::Code) typeInto(e.ExactCode, e.CodeCaret, String(1, static_cast<char>(p.Vk)));
          else if (focus != TFocus::Elsewhere) notFollowed();
          if (focus == TFocus::Unknown || focus == TFocus::Other) ++RemarkChars;
          if (focus != TFocus::Elsewhere) addText(String(1, static_cast<char>(p.Vk)));
          if (focus == TFocus::Elsewhere) focus = TFocus::Unknown;  // an answer closes what asked
          break;
        case VK_BACK:
        case VK_DELETE:
          if (focus != TFocus::Elsewhere) notFollowed();
          // Delete is the key that deletes a line (the cashier window's
          // shortcut, wherever the focus is in it).
          if (focus != TFocus::Elsewhere && p.Vk == VK_DELETE) {
            log.Removals.push_back(++log.Serial);
            log.MayVoid = true;
            // (退菜 on the line chosen, where the key surely reached the
            // cashier window.)
            if (Window == TWindow::Cashier) NoteReturn(order, KeyName(p), firstKey && focus != TFocus::Unknown);
          }
          if (focus != TFocus::Elsewhere) {
            // A character taken off either end (the caret at the end or
            // the start), or all of it (selected).
            auto shorten = [](const std::set<String>& texts) {
              std::set<String> next = texts;
              for (const String& c : texts) {
                std::vector<String> points;
                for (std::size_t k = 0; k < c.size();) {
                  const unsigned char ch = static_cast<unsigned char>(c[k]);
                  const std::size_t n = ch < 0x80 ? 1 : ch < 0xE0 ? 2 : ch < 0xF0 ? 3 : 4;
                  points.push_back(c.substr(k, n));
                  k += n;
                }
                String head, tail;
                for (std::size_t k = 0; k + 1 < points.size(); ++k) head += points[k];
                for (std::size_t k = 1; k < points.size(); ++k) tail += points[k];
                next.insert(head);
                next.insert(tail);
              }
              next.insert("");
              return next;
            };
            e.Codes = shorten(e.Codes);
            if (e.Codes.size() > 48 || e.Wild) {
        // Too many texts to follow (any dish from here): the texts are no
        // longer kept.
        e.Wild = true;
        e.Codes = {""};
      }
            // The quantity field, where the keys may have gone there.
            if (focus != TFocus::Code && !e.Quantities.empty()) {
              e.Quantities = shorten(e.Quantities);
              if (e.Quantities.size() > 48) {
                e.AnyQuantity = true;
                e.Quantities.clear();
              }
            }
          }
          if (focus == TFocus::Elsewhere) focus = TFocus::Unknown;
          break;
        case VK_RETURN:
          // Enter adds in the code field (and on 增加, where Enter in the
          // quantity field moves); it answers a box or a dialog, after
          // which the focus may be back in the entry: it may add what the
          // entry names.
          {
            // (Enter in the quantity adds nothing: the code stays.)
            const std::optional<String> code = e.ExactCode;
            if (add("Enter", focus == TFocus::Code || (onAdd && focus == TFocus::Other))) {
              focus = TFocus::Code;
              onAdd = false;
              break;
            }
            if (focus == TFocus::Quantity) e.ExactCode = code;
          }
          // Enter in the quantity moves on to 增加.
          onAdd = focus == TFocus::Quantity;
          focus = focus == TFocus::Quantity ? TFocus::Other : TFocus::Unknown;
          break;
        case VK_F3:
          // The take-away entry's F3 is 增加; the cashier's adds what is
          // chosen.
          add("F3");
          focus = TFocus::Unknown;
          onAdd = false;
          break;
        case VK_SPACE:
          log.Space = true;
          if (focus == TFocus::Unknown || focus == TFocus::Other) ++RemarkChars;
          // Space on 增加 adds.
          if (focus == TFocus::Code) typeInto(e.ExactCode, e.CodeCaret, " ");
          if (focus == TFocus::Quantity) e.ExactQuantity.reset();
          if (focus != TFocus::Code && focus != TFocus::Quantity && add("Space", onAdd && focus == TFocus::Other)) {
            focus = TFocus::Code;
            onAdd = false;
          }
          break;
        case VK_HOME:
        case VK_END:
          // They move the caret in a field, the row in the dish list.
          if (focus == TFocus::List) e.Chosen = true;
          if (focus == TFocus::Unknown) e.Chosen = true;
          // End puts the caret at the end, Shift+Home then selects it all.
          if (focus == TFocus::Code && p.Vk == VK_END && p.Mods == 0)
            e.CodeCaret = TCaret::AtEnd;
          else if (focus == TFocus::Code && p.Vk == VK_HOME && p.Mods == SIM_SHIFT && e.CodeCaret == TCaret::AtEnd)
            e.CodeCaret = TCaret::Selected;
          else if (focus == TFocus::Code || focus == TFocus::Unknown)
            e.CodeCaret = TCaret::Unknown;
          if (focus == TFocus::Quantity || focus == TFocus::Unknown) e.QuantityCaret = TCaret::Unknown;
          break;
        case VK_DOWN:
        case VK_UP:
          // Down moves from the code to the quantity and on to the list,
          // where the keys choose a dish.
          // Up from the quantity goes back to the code, its text selected.
          if (focus == TFocus::Code && p.Vk == VK_DOWN) {
            focus = TFocus::Quantity;
            e.QuantityCaret = TCaret::Selected;
          } else if (focus == TFocus::Quantity && p.Vk == VK_UP) {
            focus = TFocus::Code;
            e.CodeCaret = TCaret::Selected;
          } else {
            if (focus != TFocus::Elsewhere) e.Chosen = true;
            focus = TFocus::Unknown;
          }
          break;
        default:
          // F-keys open dialogs or move the focus; Escape and Tab too.
          // F4 voids the order; Escape may close the window, which deletes
          // an order not finished.
          if (focus != TFocus::Elsewhere && p.Vk == VK_F4) {
            log.Removals.push_back(++log.Serial);
            log.MayVoid = true;
          }
          if (p.Vk == VK_ESCAPE) log.MayVoid = true;
          focus = TFocus::Unknown;
          break;
      }
      if (p.Vk != VK_RETURN && p.Vk != VK_SPACE) onAdd = false;
    }
    LastFocus = focus;
  }
  // An action on the line the order's grid has chosen (`sure`: the key
  // surely reached the window as the cursor was read): a gift noted; a
  // dialog asked for (修改[/], 修改备注) left for the dialog, which notes
  // what it does. Where it is not sure, any line may have changed. With no
  // line chosen nothing changes (a message says so).
  void LineAction(const String& order, TLineKind kind, const String& key, bool sure) {
    const bool known = sure && Cursor.Known && order == FedOrder;
    if (kind == TLineKind::Memo || kind == TLineKind::Quantity) {
      Pending = TPendingLine{Feeds, order, known ? Cursor.Sort : kAnyLine, known, key};
      return;
    }
    if (known && Cursor.Sort < 0) return;
    TOrderLog& log = Logs[order];
    TLineAct a;
    a.Kind = kind;
    a.Key = key;
    a.Serial = ++log.Serial;
    a.Sort = known ? Cursor.Sort : kAnyLine;
    a.Certain = known;
    log.Acts.push_back(std::move(a));
  }
  // 退菜 pressed (its removal already counted): where it is sure, the line
  // chosen goes and every other line of the order stays.
  void NoteReturn(const String& order, const String& key, bool sure) {
    if (!sure || !Cursor.Known || order != FedOrder || Cursor.Sort < 0) return;
    TOrderLog& log = Logs[order];
    TLineAct a;
    a.Kind = TLineKind::Return;
    a.Key = key;
    a.Serial = log.Serial;
    a.Sort = Cursor.Sort;
    a.Certain = true;
    a.Before = Cursor.Lines;
    log.Acts.push_back(std::move(a));
  }
  // The line a dialog opened now was asked for on: the one the burst fed
  // just before asked for; else not known (any line of the order on screen).
  TPendingLine TakePending() {
    TPendingLine l = Pending;
    Pending = TPendingLine{};
    if (l.Feed != Feeds - 1) l = TPendingLine{Feeds, FedOrder, kAnyLine, false, "a key not followed"};
    return l;
  }

  // Where the focus is now.
  TFocus FocusNow() const {
    if (WaitingModalForm() != nullptr && WaitingModalForm() != Main) return TFocus::Elsewhere;
    HWND f = GetFocus();
    if (!f || !Main || !Main->HandleAllocated()) return TFocus::Unknown;
    auto in = [f](TWinControl* w) { return w && w->HandleAllocated() && (w->Handle() == f || IsChild(w->Handle(), f)); };
    if (in(CodeField)) return TFocus::Code;
    if (in(QuantityField)) return TFocus::Quantity;
    if (in(DishList)) return TFocus::List;
    if (in(OrderLines)) return TFocus::Lines;
    if (in(MemberField)) return TFocus::Member;
    if (in(Main)) return TFocus::Other;
    return TFocus::Elsewhere;
  }

  // The controls the clicks and the focus name, of an entry window.
  void Controls(TOtherOrderKCForm* w) {
    CodeField = w->etMenuID;
    QuantityField = w->etOrderNum;
    DishList = w->dbgProjectList;
    AddButton = w->btAddMenu;
    CustomerField = w->etCustomInfo;
    CustomMobField = w->etCustomMob;
    OkButton = dynamic_cast<TWinControl*>(w->FindComponent("btOK"));
    HeldList = nullptr;
    MemberField = w->etMemberCode;
    ReadCardButton = w->btReadCard;
    EditButton = dynamic_cast<TWinControl*>(w->FindComponent("btEditMenu"));
    OrderLines = GiftButton = MemoButton = ReturnButton = nullptr;
  }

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
  void ModelSplit(TUnionCheckoutForm* f, const TBurst& b) {
    TSplitEntry& sp = Split;
    if (sp.Form != f) {
      sp = TSplitEntry{};
      sp.Form = f;
      for (auto& t : sp.Texts) t = {""};
    }
    TWinControl* const boxes[3] = {f->cbCashIncome, f->cbTokenIncome, f->cbCreditCardIncome};
    TWinControl* const edits[3] = {f->etCashIncome, f->etTokenIncome, f->etCreditCardIncome};
    const HWND h = GetFocus();
    auto is = [h](TWinControl* w) { return w && w->HandleAllocated() && w->Handle() == h; };
    int box = -1, edit = -1;
    for (int k = 0; k < 3; ++k) {
      if (is(boxes[k])) box = k;
      if (is(edits[k])) edit = k;
    }
    bool card = is(f->etCardID), ok = is(f->btOK);
    // A burst that finds the focus in the card's number (reached by Tab,
    // its text selected, or left there by the burst before) may type over
    // it or on at its end.
    bool cardMaySelect = card;
    // A control whose typing changes no amount (a box, the remark, a button).
    bool known = box >= 0 || edit >= 0 || card || ok || is(f->etMemoInfo) || is(f->btClose);
    bool selected = false;
    for (TPress p : b.Keys) {
      // Space in the card's number is a character of it (no amount
      // changes); in an amount, not followed.
      if (p.Vk == VK_SPACE && card) p = Typed(" ");
      if (p.Vk == VK_SPACE && edit >= 0) sp.TickKnown = false;
      const bool text = p.Vk == 0 && p.Click.empty();
      if (p.Vk == VK_SPACE && box >= 0) {
        sp.Ticked[box] = !sp.Ticked[box];
        sp.Texts[box] = {"0"};
        if (sp.Ticked[box]) {
          edit = box;
          box = -1;
          selected = true;
        }
        continue;
      }
      if (text && edit >= 0) {
        // An amount takes no minus sign: "-5" types 5.
        String unsigned_;
        for (char c : p.Text)
          if (c != '-') unsigned_ += c;
        std::set<String> next{p.Text, unsigned_};
        if (!selected)
          for (const String& t : sp.Texts[edit]) {
            next.insert(t + p.Text);
            next.insert(t + unsigned_);
          }
        sp.Texts[edit] = std::move(next);
        selected = false;
        continue;
      }
      if (text && card) {
        std::set<String> next;
        for (const String& t : sp.CardTexts) next.insert(t + p.Text);
        if (cardMaySelect) next.insert(p.Text);
        cardMaySelect = false;
        sp.CardTexts = std::move(next);
        continue;
      }
      if (text && known) continue;
      if (card && (p.Vk == VK_BACK || p.Vk == VK_DELETE || (p.Vk == 'V' && (p.Mods & SIM_CONTROL))))
        sp.CardKnown = false;
      if (p.Vk == VK_TAB && p.Mods == 0 && edit == kCard && sp.Ticked[kCard]) {
        edit = -1;
        card = true;
        cardMaySelect = true;
        continue;
      }
      if (p.Vk == VK_F5 || ((p.Vk == VK_RETURN || p.Vk == VK_SPACE) && ok)) {
        NoteSplit();
        known = false;
        continue;
      }
      if (p.Vk == VK_SPACE && !known) sp.TickKnown = false;
      if (text && !known) sp.TickKnown = sp.CardKnown = false;
      box = edit = -1;
      card = ok = known = false;
    }
  }
  // A split OK'd for the order on screen: every sum of what its parts may
  // hold.
  void NoteSplit() {
    TOrderLog& log = Logs[FedOrder];
    TSplitEntry& sp = Split;
    std::size_t combos = 1;
    for (int k = 0; k < 3; ++k) combos *= sp.Ticked[k] ? sp.Texts[k].size() : 1;
    combos *= sp.CardKnown ? sp.CardTexts.size() : 1;
    if (!sp.TickKnown || combos > 256) {
      log.SplitsUnknown = true;
      return;
    }
    std::vector<TSplitOffer> offers{TSplitOffer{}};
    for (int k = 0; k < 3; ++k) {
      if (!sp.Ticked[k]) continue;
      std::vector<TSplitOffer> next;
      for (const TSplitOffer& o : offers)
        for (const String& t : sp.Texts[k]) {
          TSplitOffer more = o;
          if (PartAmount(t, more.Part[k])) next.push_back(more);
        }
      offers = std::move(next);
    }
    // The card's number goes with the split whether its part is ticked or
    // not: what its field holds.
    std::vector<TSplitOffer> carded;
    for (const TSplitOffer& o : offers)
      for (const String& c : sp.CardKnown ? sp.CardTexts : std::set<String>{kAnyCard}) {
        TSplitOffer more = o;
        more.Card = c == kAnyCard ? c : Trim(c);
        carded.push_back(more);
      }
    log.Splits.insert(log.Splits.end(), carded.begin(), carded.end());
  }
  // The keys typed into the line-quantity dialog (its number selected at
  // first): every quantity the dialog may hold, a change of one of the
  // lines of the order whose dialog it is.
  void ModelEdit(TMenuNumFrom* f, const TBurst& b) {
    if (EditForm != f) {
      // The line chosen as the dialog was asked for (not known: any).
      EditForm = f;
      EditTexts.clear();
      const TPendingLine line = TakePending();
      EditFor = line.Order;
      EditSort = line.Certain ? line.Sort : -1;
    }
    TOrderLog& log = Logs[EditFor];
    for (const TPress& p : b.Keys) {
      if (p.Vk != 0 || !p.Click.empty()) continue;
      // The quantity takes no minus sign: "-5" types 5.
      String unsigned_;
      for (char c : p.Text)
        if (c != '-') unsigned_ += c;
      std::set<String> next{p.Text, unsigned_};
      for (const String& t : EditTexts) {
        next.insert(t + p.Text);
        next.insert(t + unsigned_);
      }
      EditTexts = std::move(next);
      TEdit edit;
      edit.Serial = ++log.Serial;
      edit.Sort = EditSort;
      edit.Any = EditTexts.size() > 16 || !GetFocus() || GetFocus() != f->etMenuNum->Handle();
      for (const String& t : EditTexts)
        if (QuantityOf(t) > 0) edit.Quantities.insert(QuantityOf(t));
      log.Edits.push_back(edit);
    }
  }

  // The keys typed into the memo dialog (修改备注; the line's memo shown
  // selected at first): typing replaces it or goes on at its end,
  // Backspace rubs the selection out; F5 OKs (the memo stored on the line
  // chosen as the dialog was asked for), 关闭 (F4) stores nothing. Any
  // other key is not followed: any line may then get any memo.
  void ModelMemo(TOrderMemoForm* f, const TBurst& b) {
    if (MemoForm != f) {
      MemoForm = f;
      MemoLine = TakePending();
      MemoText.reset();
      MemoSelected = true;
      MemoDone = false;
    }
    if (MemoDone) return;
    TOrderLog& log = Logs[MemoLine.Order];
    auto note = [&](bool followed) {
      TLineAct a;
      a.Kind = TLineKind::Memo;
      a.Key = MemoLine.Key;
      a.Serial = ++log.Serial;
      a.Certain = followed && MemoLine.Certain;
      a.Sort = a.Certain ? MemoLine.Sort : kAnyLine;
      if (followed) a.Memo = MemoText;
      // OK'd with nothing typed: the memo stays as it was.
      if (!followed || MemoText) log.Acts.push_back(std::move(a));
      MemoDone = true;
    };
    const bool inText = GetFocus() && f->MenoFr->etMemoInfo->HandleAllocated() &&
                        GetFocus() == f->MenoFr->etMemoInfo->Handle();
    for (const TPress& p : b.Keys) {
      const bool text = p.Vk == 0 && p.Click.empty();
      if (inText && text && (MemoSelected || MemoText)) {
        MemoText = MemoSelected ? p.Text : *MemoText + p.Text;
        MemoSelected = false;
      } else if (inText && p.Vk == VK_BACK && MemoSelected) {
        MemoText = String();
        MemoSelected = false;
      } else if (p.Vk == VK_F5) {
        note(true);
        return;
      } else if (p.Vk == VK_F4) {
        MemoDone = true;
        return;
      } else {
        note(false);
        return;
      }
    }
  }

  // The line the order's grid has chosen (its cursor's row, as the
  // cashier sees it highlighted) by its sort number; -1 when none is.
  int ChosenLine() const {
    TDataSet* lines = nullptr;
    if (auto* cashier = dynamic_cast<TKCGLMDMainForm*>(Main)) lines = cashier->asOLFKC;
    else if (DinDB) lines = DinDB->asOthOrderListFind;
    if (!lines || !lines->Active() || lines->IsEmpty()) return -1;
    return lines->FieldByName("SortID")->AsInteger();
  }

  // Runs one sequence from a fresh start (no orders stored) and answers the
  // first rule that broke, empty when all held.
  String RunSequence(const std::vector<TBurst>& bursts, TPrinter printer) {
    Exec("delete from OrderList");
    Exec("delete from OrderInfo");
    fs::remove(Folder + "PrinterUSB.bin");
    fs::copy_file(Folder + "LibaryDir/ZTPrintIF.ini.staged", Folder + "LibaryDir/ZTPrintIF.ini",
                  fs::copy_options::overwrite_existing);
    std::unique_ptr<StatusPrinterServer> server;
    if (printer == TPrinter::Answers) {
      Exec("update SysConfigure set StartupFrontPrinter = 1, PrinterIF = 'USB', PrintNum = 1, "
           "StartupCookroomPrinter = 1, PrinterIFCookroom = 'COM1', PrintNumCookroom = 1");
    } else {
      const std::vector<std::string> one =
          printer == TPrinter::OutOfPaper
              ? std::vector<std::string>{StatusPrinterServer::PaperEnd, StatusPrinterServer::PaperEnd,
                                         StatusPrinterServer::PaperEnd}
              : std::vector<std::string>{StatusPrinterServer::ReadsNothing};
      // A hung printer comes back after its first hang: each hang waits out
      // a status request's three seconds, and the round keeps its time.
      std::vector<std::vector<std::string>> scripts(40, one);
      if (printer == TPrinter::Hangs)
        for (std::size_t k = 1; k < scripts.size(); ++k)
          scripts[k] = {StatusPrinterServer::Ready, StatusPrinterServer::Ready};
      server = std::make_unique<StatusPrinterServer>(scripts);
      std::ofstream(Folder + "LibaryDir/ZTPrintIF.ini", std::ios::app)
          << "NET=tcp:127.0.0.1:" << server->Port() << "\n";
      Exec("update SysConfigure set StartupFrontPrinter = 1, PrinterIF = 'NET', PrintNum = 1, "
           "StartupCookroomPrinter = 1, PrinterIFCookroom = 'COM1', PrintNumCookroom = 1");
    }
    // The whole-bill discount of the fixture, on in some sequences: a due
    // with fractions of a fen, rounded to the fen.
    Exec(String("update SysConfigure set AutodRound = 0, AutoTruncInt = 0, StartupDiscount = ") +
         (Discounted ? "1" : "0") + ", Discount = 0.85");
    Db->LoadSysConfigure();
    ReadDishes();
    Boxes().clear();
    Logs.clear();
    Entry = TEntry{};
    MemberEntry = TMemberEntry{};
    Customer = TCustomerEntry{};
    LastFocus = TFocus::Unknown;
    Split = TSplitEntry{};
    EditForm = nullptr;
    EditTexts.clear();
    EditFor.clear();
    MemoForm = nullptr;
    Pending = TPendingLine{};
    Cursor = TCursor{};
    Tabs = 0;
    RemarkChars = 0;
    // The members as the fixture has them, no card on the reader.
    ReadMembers();
    for (const TMember& m : Members)
      Exec("update MemberInfo set CurPaySum = " + IntToStr(m.Points) +
           ", ConsumeSum = " + CurrToStr(Currency::FromRaw(m.Consumed)) +
           ", StoreMoney = " + CurrToStr(Currency::FromRaw(m.Stored)) + " where MemberCode = '" + m.Code + "'");
    CardRecords = Count("MemberRec");
    fs::remove(Folder + "CardOnReader.txt");
    SettleFrom = 0;
    AfterClick = false;
    Raised.clear();
    Bursts = &bursts;
    Next = 0;
    Draining = false;
    Failure.clear();
    Findings.clear();

    if (Window == TWindow::Cashier) {
      auto* cashier = new TKCGLMDMainForm(nullptr);
      Main = cashier;
      CurrentOrder = [cashier] { return cashier->OrderID(); };
      CodeField = cashier->etMenuID;
      QuantityField = cashier->etOrderNum;
      DishList = cashier->dbgProjectList;
      AddButton = cashier->btAddMenu;
      CustomerField = cashier->etOrderMeno;
      OkButton = nullptr;
      HeldList = cashier->dbgTempOrderAppend;
      EditButton = cashier->btEditMenu;
      OrderLines = cashier->dbgOrderList;
      GiftButton = cashier->btPresent;
      MemoButton = cashier->btMemoInfo;
      ReturnButton = cashier->btDeleteOrExit;
      MemberField = ReadCardButton = CustomMobField = nullptr;
      TIdleScript login({[] { Press(VK_TAB); }, [] { Type("583160"); }, [] { Press(VK_F5); }});
      login.Attach();
      Main->Show();
      Pump();
      login.Detach();
    } else if (Window == TWindow::TakeAway) {
      // The take-away entry, as the take-away list opens it for a new order.
      auto* entry = new TOtherOrderKCForm(nullptr);
      Main = entry;
      CurrentOrder = [entry] { return entry->OrderID(); };
      Controls(entry);
      entry->SetUIf(MakeUIf());
      entry->SetTableName("快餐外卖");
      entry->SetSubTableName("快餐外卖");
      entry->SetOrderTableName("快餐外卖");
      entry->SetEditOrder(false);
      entry->SetDefaultNum(1);
      entry->Show();
      Pump(10);
    } else {
      // The counter sale, as the program opens it.
      auto* bar = new TOtherOrderForm(nullptr);
      Main = bar;
      CurrentOrder = [bar] { return bar->OrderID(); };
      Controls(bar);
      bar->SetUIf(MakeUIf());
      bar->SetTableName("快餐吧台");
      bar->SetSubTableName("快餐吧台");
      bar->SetOrderTableName("快餐吧台");
      bar->SetDefaultNum(1);
      bar->SetCaption("吧台销售");
      bar->suBaseForm->SetCaption("吧台销售");
      bar->Show();
      Pump(10);
    }
    // The order on screen as the sequence starts, its entry as the window
    // opened it.
    FedOrder = CurrentOrder();
    Fed = nullptr;
    if (!Main->Visible()) {
      delete Main;
      Main = nullptr;
      return "the cashier window did not open";
    }
    // Every window that waits for input gets the next burst: the cashier
    // window from here, a modal dialog from its idle passes, a message box
    // when it goes idle.
    const TIdleEvent savedIdle = Application->OnIdle;
    TIdleForwarder forwarder;
    forwarder.Call = [this](bool& Done) { Idle(nullptr, Done); };
    Application->OnIdle = TIdleEvent(&forwarder, &TIdleForwarder::Idle);
    forwarder.Raised = &Raised;
    const TExceptionEvent savedException = Application->OnException;
    Application->OnException = TExceptionEvent(&forwarder, &TIdleForwarder::Raise);
    HHOOK hook = SetWindowsHookEx(WH_CALLWNDPROC, BoxIdle, nullptr, GetCurrentThreadId());
    // Types the bursts from Next on, then closes what is left open.
    auto typeAll = [this] {
      Draining = false;
      while (Next < Bursts->size()) {
        Feed();
        Pump();
      }
      Draining = true;
      Pump(10);
      Note();
    };
    try {
      typeAll();
      if (SettleFrom > 0 && Window == TWindow::TakeAway && Main->ModalResult() == mrOk) {
        // The finished order in the take-away list, as its cashier opens
        // it: the rest of the sequence is typed there.
        List = new TToGoMainForm(nullptr);
        List->SetUIf(MakeUIf());
        List->SetTableName("快餐外卖");
        List->SetSubTableName("快餐外卖");
        List->SetDefaultNum(1);
        List->SetListTableName("快餐外卖");
        List->Show();
        Pump(10);
        Next = SettleFrom;
        typeAll();
      }
    } catch (const Exception& e) {
      Fail("raised past the window: " + e.Message);
    }
    UnhookWindowsHookEx(hook);
    Application->OnIdle = savedIdle;
    Application->OnException = savedException;
    if (!Raised.empty()) Fail("raised out of a handler: " + Raised.front());

    const String current = CurrentOrder();
    // The take-away entry stores its amount when its order is finished.
    Finished = Window == TWindow::TakeAway && Main->ModalResult() == mrOk;
    Stats.Sequences++;
    Stats.Settled += Count("OrderInfo", "OrderState in ('结账', '挂账', '免费', '退单')");
    Stats.SplitCash += Count("OrderInfo", "IsUnionCheckout = true and OrderState = '结账' and CashIncome > 0");
    Stats.SplitToken += Count("OrderInfo", "IsUnionCheckout = true and OrderState = '结账' and TokenIncome > 0");
    Stats.SplitCard += Count("OrderInfo", "IsUnionCheckout = true and OrderState = '结账' and CreditCardIncome > 0");
    Stats.OnAccount += Count("OrderInfo", "OrderState = '挂账'");
    Stats.Free += Count("OrderInfo", "OrderState = '免费'");
    Stats.Returned += Count("OrderInfo", "OrderState = '退单'");
    for (const auto& [id, log] : Logs) {
      for (const TAdd& a : log.Adds) Stats.Certain += a.Certain;
      for (const TLineAct& a : log.Acts) {
        Stats.Returns += a.Certain && a.Kind == TLineKind::Return;
        Stats.Gifts += a.Certain && a.Kind == TLineKind::Gift;
        Stats.Memos += a.Certain && a.Kind == TLineKind::Memo;
      }
      for (const TEdit& e : log.Edits) Stats.Edits += e.Sort >= 0;
    }
    Stats.Held += Count("OrderInfo", "OrderState = '挂单'");
    Stats.Lines += Count("OrderList");
    Stats.MemberOrders += Count("OrderInfo", "IsMemberOrder = true and OrderState = '结账'");
    // (A rule's own test puts a fault into what is stored here.)
    if (Tamper) Tamper();
    CheckRules(current, server.get());
    delete List;
    List = nullptr;
    delete Main;
    Main = nullptr;
    Pump();
    return Failure;
  }

  void Fail(const String& what) {
    if (Failure.empty()) Failure = what;
    Findings.push_back(what);
  }

  // Types the next burst, noting what it may add to the order on screen.
  void Feed() {
    if (!Bursts || Next >= Bursts->size()) return;
    Note();
    // A finished take-away order closes its entry: nothing more is typed
    // there. The sequence goes on in the take-away list from its step to
    // the list, once what is open over the entry is closed.
    if (Window == TWindow::TakeAway && !List && Main && Main->ModalResult() == mrOk) {
      for (std::size_t k = Next; k < Bursts->size() && SettleFrom == 0; ++k)
        if (!(*Bursts)[k].Keys.empty() && (*Bursts)[k].Keys[0].Click == kListClick) SettleFrom = k + 1;
      Next = Bursts->size();
      if (Main->HandleAllocated()) PostMessage(Main->Handle(), WM_NULL, 0, 0);
      return;
    }
    const TBurst& b = (*Bursts)[Next];
    // A box reached by Tab: one Tab (or Shift+Tab, once Tab went round
    // without reaching it) each time the window waits, until the box has
    // the focus; then the burst is done.
    if (!b.Keys.empty() && b.Keys[0].Click == kTabTo) {
      TCustomForm* form = WaitingModalForm();
      auto* box = form ? dynamic_cast<TWinControl*>(form->FindComponent(b.Keys[0].Text)) : nullptr;
      const bool there = box && box->HandleAllocated() && GetFocus() == box->Handle();
      if (!there && box && box->HandleAllocated() && IsWindowVisible(box->Handle()) &&
          IsWindowEnabled(box->Handle()) && Tabs < 24) {
        SimulateKey(VK_TAB, Tabs++ < 12 ? 0 : SIM_SHIFT);
        return;
      }
      Tabs = 0;
      ++Next;
      if (Main && Main->HandleAllocated()) PostMessage(Main->Handle(), WM_NULL, 0, 0);
      return;
    }
    ++Next;
    FedOrder = Main ? CurrentOrder() : String();
    Fed = &b;
    FocusOnAdd = AddButton && AddButton->HandleAllocated() && GetFocus() == AddButton->Handle();
    // The balance the split shows, typed as the cashier reads it.
    TBurst resolved = b;
    for (TPress& p : resolved.Keys)
      if (p.Click == kTypeBalance) {
        auto* split = dynamic_cast<TUnionCheckoutForm*>(WaitingModalForm());
        p = Typed(split ? Trim(split->lbPaidUpMbalance->Caption()) : String());
      }
    if (!resolved.Keys.empty() && resolved.Keys[0].Click == kCloseBoxes)
      resolved.Keys = FeedingBox           ? std::vector<TPress>{Key('N'), Key(VK_ESCAPE)}
                      : WaitingModalForm() ? std::vector<TPress>{Key(VK_ESCAPE)}
                                           : std::vector<TPress>{Typed("")};
    // (A burst fed to another window, not a message box over the dialog,
    // ends what the model knew of a split or a line-quantity dialog: the
    // next one is a new dialog, wherever it lies.)
    if (auto* split = dynamic_cast<TUnionCheckoutForm*>(WaitingModalForm())) ModelSplit(split, resolved);
    else if (!FeedingBox) Split.Form = nullptr;
    ++Feeds;
    if (auto* edit = dynamic_cast<TMenuNumFrom*>(WaitingModalForm())) ModelEdit(edit, resolved);
    else if (!FeedingBox) EditForm = nullptr;
    if (auto* memo = dynamic_cast<TOrderMemoForm*>(WaitingModalForm())) ModelMemo(memo, resolved);
    else if (!FeedingBox) MemoForm = nullptr;
    // Where a click left the focus is not certain when the next burst
    // comes (a double-click's or a button's handler may still move it); a
    // click into a field leaves it there.
    // The take-away list has no dish entry: its keys add nothing.
    const TFocus startsIn = Main && !AfterClick ? FocusNow() : TFocus::Unknown;
    // The line the order's grid has chosen, and the order's lines, for a
    // burst that may act on it.
    Cursor = TCursor{};
    if (!List && !b.Keys.empty() && !FeedingBox && startsIn != TFocus::Unknown && startsIn != TFocus::Elsewhere) {
      const TPress& k = b.Keys[0];
      if (k.Vk == VK_DELETE || k.Vk == VK_SUBTRACT || k.Vk == VK_MULTIPLY || k.Vk == VK_DIVIDE ||
          k.Click == "edit quantity" || k.Click == "gift button" || k.Click == "memo button" ||
          k.Click == "return button") {
        Cursor.Known = true;
        Cursor.Sort = ChosenLine();
        auto q = Query("select SortID from OrderList where OrderID = '" + FedOrder + "'");
        for (q->First(); !q->Eof(); q->Next()) Cursor.Lines.insert(q->FieldByName("SortID")->AsInteger());
      }
    }
    if (!List && Window == TWindow::TakeAway) {
      const HWND f = GetFocus();
      auto in = [f](TWinControl* w) {
        return f && w && w->HandleAllocated() && (w->Handle() == f || IsChild(w->Handle(), f));
      };
      ModelCustomer(b, startsIn, startsIn == TFocus::Other && in(CustomerField),
                    startsIn == TFocus::Other && in(CustomMobField));
    }
    if (!List) Model(FedOrder, b, 0, startsIn);
    for (const TPress& p : b.Keys)
      if (List && p.Vk == VK_SPACE) Logs[FedOrder].Space = true;
    AfterClick = false;
    for (const TPress& p : b.Keys)
      AfterClick = AfterClick || (!p.Click.empty() && (p.Double || (p.Click != "code" && p.Click != "customer" &&
                                                                      p.Click != "member" && p.Click != kTabTo &&
                                                                      p.Click != kTypeBalance &&
                                                                      p.Click != "edit quantity" &&
                                                                      p.Click != "order list")));
    for (const TPress& p : resolved.Keys) {
      if (p.Click == kListClick) {
        // Not finished: there is no list to go to.
        if (Main && Main->HandleAllocated()) PostMessage(Main->Handle(), WM_NULL, 0, 0);
      } else if (p.Click == "read card") {
        // The card on the reader, then 读卡.
        if (p.Text.empty())
          fs::remove(Folder + "CardOnReader.txt");
        else
          std::ofstream(Folder + "CardOnReader.txt") << p.Text << "\n";
        ClickOn(p.Click, p.Double);
      } else if (!p.Click.empty()) {
        ClickOn(p.Click, p.Double);
      } else if (p.Vk == 0) {
        if (!p.Text.empty()) SimulateText(p.Text);
        else if (Main && Main->HandleAllocated()) PostMessage(Main->Handle(), WM_NULL, 0, 0);
      } else if (p.Vk == 'V' && (p.Mods & SIM_CONTROL)) {
        Clipboard()->SetAsText(p.Text);
        SimulateKey('V', SIM_CONTROL);
      } else {
        SimulateKey(p.Vk, p.Mods);
      }
    }
  }
  // A click on a control of the window by its name, when it is shown and
  // takes clicks (a modal dialog over it takes none).
  TWinControl* Clicked(const String& name) const {
    return name == "code"            ? CodeField
           : name == "add"           ? AddButton
           : name == "dish list"     ? DishList
           : name == "customer"      ? CustomerField
           : name == "ok"            ? OkButton
           : name == "held list"     ? HeldList
           : name == "member"        ? MemberField
           : name == "read card"     ? ReadCardButton
           : name == "edit quantity" ? EditButton
           : name == "order list"    ? OrderLines
           : name == "gift button"   ? GiftButton
           : name == "memo button"   ? MemoButton
           : name == "return button" ? ReturnButton
                                     : nullptr;
  }
  // Whether a click on it now reaches it: shown, taking clicks, no dialog
  // over the window.
  bool Clickable(const String& name) const {
    TWinControl* w = Clicked(name);
    return w && w->HandleAllocated() && IsWindowVisible(w->Handle()) && IsWindowEnabled(w->Handle()) &&
           WaitingModalForm() == nullptr && FocusNow() != TFocus::Elsewhere;
  }
  void ClickOn(const String& name, bool twice) {
    TWinControl* w = Clicked(name);
    if (!Clickable(name)) {
      // Nothing to click: a message wakes the loop waiting (a box's), so
      // that its next idle pass takes the next burst.
      if (Main && Main->HandleAllocated()) PostMessage(Main->Handle(), WM_NULL, 0, 0);
      return;
    }
    // A list is clicked on its first data row, an edit or button inside.
    const bool list = w == DishList || w == HeldList || w == OrderLines;
    const int x = list ? 30 : 8, y = list ? 30 : 8;
    if (twice) {
      POINT at{x, y};
      ClientToScreen(w->Handle(), &at);
      SimulateDblClick(at.x, at.y);
    } else {
      SimulateClick(w->Handle(), x, y);
    }
  }
  // A burst whose keys ran into the next order counts for both (all but
  // its first key, which is the one that ended the order); the next order
  // starts with an empty entry.
  void Note() {
    if (Main && CurrentOrder() != FedOrder && !FedOrder.empty()) {
      // The order left the screen: the lines it holds now were put there
      // by keys pressed while it was on screen, none by a key pressed once
      // it is back.
      TOrderLog& left = Logs[FedOrder];
      std::set<int> sorts;
      auto q = Query("select SortID from OrderList where OrderID = '" + FedOrder + "'");
      for (q->First(); !q->Eof(); q->Next()) sorts.insert(q->FieldByName("SortID")->AsInteger());
      left.Left.push_back(std::move(sorts));
      left.Epoch++;
    }
    // The cashier window's next order starts with the quantity 1; what
    // the other windows' quantity field then holds is not followed.
    auto fresh = [this] {
      Entry = TEntry{};
      if (Window != TWindow::Cashier) Entry.ExactQuantity.reset();
      LastFocus = TFocus::Unknown;
    };
    if (Fed && Main && CurrentOrder() != FedOrder) {
      fresh();
      Model(CurrentOrder(), *Fed, 1, TFocus::Unknown);
    } else if (Main && CurrentOrder() != FedOrder) {
      fresh();
    }
    Fed = nullptr;
  }

  // The modal dialogs' idle passes: the next burst, or, once the sequence
  // has run out, Escape (and at last a cancel) for what is still open.
  void Idle(TObject*, bool& Done) {
    TCustomForm* form = WaitingModalForm();
    if (!Draining) {
      Done = false;
      Feed();
      if (Next >= Bursts->size()) Draining = true;
      return;
    }
    Done = true;
    if (!form) {
      Escaped = nullptr;
      return;
    }
    if (form != Escaped) {
      Escaped = form;
      Escapes = 0;
    }
    Done = false;
    if (++Escapes <= 3) {
      SimulateKey(VK_ESCAPE);
      return;
    }
    if (Escapes > 40) {
      std::fprintf(stderr, "The window %s refuses to close; the round ends here\n", form->Caption().c_str());
      std::fflush(stderr);
      std::_Exit(3);
    }
    form->SetModalResult(mrCancel);
  }
  // A message box waiting for input: the next burst, or No, then Escape,
  // then Enter once the sequence has run out.
  static LRESULT BoxIdle(int Code, WPARAM W, LPARAM L) {
    const auto* call = reinterpret_cast<const CWPSTRUCT*>(L);
    if (Code == HC_ACTION && call->message == WM_ENTERIDLE && call->wParam == MSGF_MESSAGEBOX && Instance) {
      CounterRound& r = *Instance;
      HWND box = reinterpret_cast<HWND>(call->lParam);
      if (!r.Draining && r.Next < r.Bursts->size()) {
        r.FeedingBox = true;
        r.Feed();
        r.FeedingBox = false;
        return 0;
      }
      r.Draining = true;
      if (box != r.DrainedBox) {
        r.DrainedBox = box;
        r.BoxTries = 0;
      }
      const int t = r.BoxTries++;
      if (t > 40) {
        std::fprintf(stderr, "A message box refuses to close; the round ends here\n");
        std::fflush(stderr);
        std::_Exit(3);
      }
      SimulateKey(t % 3 == 0 ? 'N' : t % 3 == 1 ? VK_ESCAPE : VK_RETURN);
      return 0;
    }
    return CallNextHookEx(nullptr, Code, W, L);
  }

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

  void CheckRules(const String& current, StatusPrinterServer* server) {
    // The lines by SQL, with the fixture's price of each dish.
    struct TLine {
      String Dish;
      long long Quantity;  // hundredths
      long long Price;     // ten-thousandths, as stored
      int Sort;
      String Name, Memo;
      int State2;         // MenuState2 (2: a gift)
      long long Discount;  // 打折, ten-thousandths
    };
    std::map<String, std::vector<TLine>> lines;
    {
      auto q = Query("select OrderID, MenuID, MenuNum, Price, SortID, MenuName, MenuMemo, MenuState2, Discount "
                     "from OrderList order by OrderID, SortID");
      for (q->First(); !q->Eof(); q->Next()) {
        auto f = [&](const char* n) { return q->FieldByName(n); };
        lines[f("OrderID")->AsString()].push_back(
            {f("MenuID")->AsString(), std::llround(f("MenuNum")->AsFloat() * 100),
             static_cast<long long>(f("Price")->AsCurrency().Val), f("SortID")->AsInteger(), f("MenuName")->AsString(),
             f("MenuMemo")->AsString(), f("MenuState2")->AsInteger(), std::llround(f("Discount")->AsFloat() * 10000)});
      }
    }
    auto fixturePrice = [this](const String& dish) -> long long {
      for (const TDish& d : Dishes)
        if (d.Id == dish) return d.Price;
      return -1;
    };
    // What the keys made of each stored line: a gift or not, its memo.
    std::map<std::pair<String, int>, TLineWant> wants;
    for (const auto& [id, list] : lines)
      for (const TLine& l : list) wants[{id, l.Sort}] = LineWant(id, l.Sort, l.Dish);
    // The amount of an order's lines as the harness reckons it: the
    // fixture's price times the quantity, each line rounded to the fen; a
    // line the keys made a gift costs nothing (one that may be either, as
    // it is stored: the gift rule holds it to one of them).
    auto amountOf = [&](const String& id) {
      long long fen = 0;
      for (const TLine& l : lines[id]) {
        const TLineWant& w = wants[{id, l.Sort}];
        const bool gift = w.Gift.size() == 1 ? *w.Gift.begin() : l.State2 == 2;
        if (l.Quantity > 0 && !gift) fen += RoundDiv(l.Quantity * fixturePrice(l.Dish), 10000);
      }
      return fen;
    };
    // The amount as the model's lines give it: each add it is certain of
    // at its dish's price and quantity, when every add of the order was
    // certain and no line may have been deleted or changed since; else the
    // lines as stored, which the matching below holds to the add keys
    // (every line to a key that may add it, every certain key to its line).
    auto modelAmount = [&](const String& id) {
      const auto found = Logs.find(id);
      if (found == Logs.end() || found->second.Adds.empty() || !found->second.Removals.empty() ||
          !found->second.Edits.empty() || !found->second.Acts.empty())
        return amountOf(id);
      long long fen = 0;
      for (const TAdd& a : found->second.Adds) {
        if (!a.Certain) return amountOf(id);
        fen += RoundDiv(a.Quantity * fixturePrice(a.Dish), 10000);
      }
      return fen;
    };

    auto heads = Query(
        "select OrderID, TableName6, OrderState, SumTotal, PaidUpM, CusPayment, OddChange, CashIncome, TokenIncome, "
        "CreditCardIncome, MemberCardInCome, PrintOrder, LowPrice, MemberCode, MemberName, IsMemberOrder, "
        "MemberDiscount, Discount, IsUnionCheckout, CreditCardID, CustomInfo, CustomMob from OrderInfo order by OrderID");
    int settled = 0;
    std::vector<String> printedIds;
    // The members the keys may have chosen for the order: the take-away
    // entry's member field looked up; the walk-in guest elsewhere.
    std::set<String> chosen;
    if (Window != TWindow::TakeAway) chosen.insert(kWalkIn);
    else if (MemberEntry.Wild)
      for (const TMember& m : Members) chosen.insert(m.InUse ? m.Code : String(kWalkIn));
    else
      for (const String& t : MemberEntry.Texts)
        for (const String& c : MembersFound(t)) chosen.insert(c);
    // What paid member orders earn: points and consumption per member.
    std::map<String, std::pair<int, long long>> earned;
    for (heads->First(); !heads->Eof(); heads->Next()) {
      auto f = [&](const char* n) { return heads->FieldByName(n); };
      const String id = f("OrderID")->AsString(), state = f("OrderState")->AsString();
      const bool closed = state == OrderStatePaid || state == OrderStateOnAccount || state == OrderStateFree ||
                          state == OrderStateReturned;
      if (closed) ++settled;
      // The counter's tables have no minimum charge: an order's amount is
      // its lines'.
      if (Fen(f("LowPrice")) != 0)
        Fail("order " + id + " has a minimum charge of " + CurrToStr(f("LowPrice")->AsCurrency()) +
             ", though its table has none");
      // A stored amount (settled, held, a finished take-away order) is the
      // harness's own sum of the lines.
      // (A held order recalled to the screen keeps the amount it was held
      // with until it is held or settled again.)
      if (closed || (state == OrderStateHeld && id != current) || (state == "外卖" && Finished)) {
        const long long want = modelAmount(id);
        if (Fen(f("SumTotal")) != want)
          Fail("order " + id + " (" + state + ") stores the amount " + CurrToStr(f("SumTotal")->AsCurrency()) +
               " but its lines at the dishes' prices add up to " + Yuan(want));
      }
      // The order's member: one the keys chose, stored with the fixture's
      // name and factor; the walk-in guest makes no member order and has no
      // discount. (A member not chosen, a refused one taken, a factor not
      // the member's are caught here.)
      const String code = Trim(f("MemberCode")->AsString());
      const TMember* member = MemberOf(code);
      long long factor = 10000;
      if (closed || (state == "外卖" && Finished)) {
        String names;
        for (const String& c : chosen) names += (names.empty() ? "" : ", ") + c;
        if (!member || chosen.count(code) == 0) {
          Fail("member taken: order " + id + " (" + state + ") is stored for the member \"" + code +
               "\", but the keys chose " + names);
        } else {
          const bool isMember = code != kWalkIn;
          factor = isMember ? member->Factor : 10000;
          const long long storedFactor = f("MemberDiscount")->AsCurrency().Val;
          if (Trim(f("MemberName")->AsString()) != member->Name || f("IsMemberOrder")->AsBoolean() != isMember ||
              storedFactor != factor ||
              (state == "外卖" && std::llround(f("Discount")->AsFloat() * 10000) != factor))
            Fail("member columns: order " + id + " (" + state + ") of " + code + " stores the name \"" +
                 f("MemberName")->AsString() + "\", member order " + (f("IsMemberOrder")->AsBoolean() ? "yes" : "no") +
                 ", factor " + CurrToStr(f("MemberDiscount")->AsCurrency()) + " (discount " +
                 FloatToStr(f("Discount")->AsFloat()) + "), not \"" + member->Name + "\", " +
                 (isMember ? "yes" : "no") + ", " + CurrToStr(Currency::FromRaw(factor)));
        }
        // Stored value is never paid at the counter: no member-card income.
        if (f("MemberCardInCome")->AsCurrency().Val != 0)
          Fail("card income: order " + id + " books " + CurrToStr(f("MemberCardInCome")->AsCurrency()) +
               " as paid from a member's card, which the counter never takes");
      }
      // Every order's incomes, whatever its state: only a paid order
      // books any, an order held, open, on account, free or returned none
      // (nor anything tendered or given back).
      if (state != OrderStatePaid) {
        for (const char* column :
             {"CashIncome", "TokenIncome", "CreditCardIncome", "MemberCardInCome", "CusPayment", "OddChange"})
          if (f(column)->AsCurrency().Val != 0) {
            Fail("income of an unpaid order: order " + id + " (" + state + ") books " + column + " " +
                 CurrToStr(f(column)->AsCurrency()) + ", not 0");
            break;
          }
      }
      if (state == OrderStatePaid) {
        // The due: the amount, with the whole-bill discount when it is on
        // and the member's factor, each to the four decimals money holds
        // (halves to even), then rounded to the fen.
        const long long amount = modelAmount(id);
        long long raw = amount * 100;
        if (Discounted) raw = RoundEven(raw * 8500, 10000);
        raw = RoundEven(raw * factor, 10000);
        const long long due = RoundDiv(raw, 100);
        if (Fen(f("PaidUpM")) != due)
          Fail("order " + id + " stores the due " + CurrToStr(f("PaidUpM")->AsCurrency()) + " but its amount " +
               Yuan(amount) + (Discounted ? " at 0.85" : "") +
               (factor != 10000 ? " at the member's " + CurrToStr(Currency::FromRaw(factor)) : String()) +
               " is a due of " + Yuan(due));
        // A member's paid order earns a point per 2 whole yuan of its due
        // and adds the due to the member's consumption.
        if (member && code != kWalkIn) {
          earned[code].first += static_cast<int>(due / 100 / 2);
          earned[code].second += due * 100;
        }
        const long long tendered = Fen(f("CusPayment")), change = Fen(f("OddChange"));
        if (tendered < 0 || change < 0 || tendered - change != due)
          Fail("order " + id + ": tendered " + CurrToStr(f("CusPayment")->AsCurrency()) + " - change " +
               CurrToStr(f("OddChange")->AsCurrency()) + " is not the due " + Yuan(due));
        const Currency incomes = f("CashIncome")->AsCurrency() + f("TokenIncome")->AsCurrency() +
                                 f("CreditCardIncome")->AsCurrency() + f("MemberCardInCome")->AsCurrency();
        if (incomes.Val != due * 100)
          Fail("order " + id + ": the incomes add up to " + CurrToStr(incomes) + ", not the due " + Yuan(due));
        // Each income apart, to the fen. A single payment is cash: the cash
        // income is what was tendered less the change. A split books each
        // part as one of the splits OK'd for the order held it: cash its
        // cash part less the change (the change is what the parts pay over
        // the due), vouchers and the card as typed.
        const long long cash = Fen(f("CashIncome")), token = Fen(f("TokenIncome")),
                        card = Fen(f("CreditCardIncome"));
        const String cardId = Trim(f("CreditCardID")->AsString());
        const String booked = "cash " + CurrToStr(f("CashIncome")->AsCurrency()) + ", vouchers " +
                              CurrToStr(f("TokenIncome")->AsCurrency()) + ", card " +
                              CurrToStr(f("CreditCardIncome")->AsCurrency()) + " (tendered " +
                              CurrToStr(f("CusPayment")->AsCurrency()) + ", change " +
                              CurrToStr(f("OddChange")->AsCurrency()) + ")";
        const auto log = Logs.find(id);
        if (!f("IsUnionCheckout")->AsBoolean()) {
          if (cash != tendered - change || token != 0 || card != 0)
            Fail("incomes apart: order " + id + ", paid in one sum, books " + booked + ", not all of it cash");
        } else if (log == Logs.end() || (log->second.Splits.empty() && !log->second.SplitsUnknown)) {
          Fail("incomes apart: order " + id + " is stored as split (" + booked + "), but no split was OK'd for it");
        } else if (!log->second.SplitsUnknown) {
          bool one = false;
          String typed;
          std::set<String> named;
          for (const TSplitOffer& o : log->second.Splits) {
            const long long paid = o.Part[kCash] + o.Part[kToken] + o.Part[kCard];
            const long long over = std::max(0LL, paid - due);
            one = one || (cash == o.Part[kCash] - over && token == o.Part[kToken] && card == o.Part[kCard] &&
                          tendered == paid && change == over && (o.Card == kAnyCard || o.Card == cardId));
            const String offer = Yuan(o.Part[kCash]) + " cash, " + Yuan(o.Part[kToken]) + " vouchers, " +
                                 Yuan(o.Part[kCard]) + " card" +
                                 (o.Card == kAnyCard ? String() : " number \"" + o.Card + "\"");
            if (typed.size() < 300 && named.insert(offer).second) typed += (typed.empty() ? "" : "; ") + offer;
          }
          if (!one)
            Fail("incomes apart: order " + id + ", split, books " + booked + " card number \"" + cardId +
                 "\", which no split typed for it gives (due " + Yuan(due) + "; typed: " + typed + ")");
        }
      }
      // A card's number is stored only with a split that took it: an order
      // paid in one sum, or not paid, holds none.
      if (!f("IsUnionCheckout")->AsBoolean() && !Trim(f("CreditCardID")->AsString()).empty())
        Fail("card number: order " + id + " (" + state + ", not split) stores the card number \"" +
             f("CreditCardID")->AsString() + "\", which no split typed for it");
      // The take-away order's customer: the member's name and level and
      // phones where a member was chosen and nothing was typed into the
      // customer's fields since (a name typed by hand before the member
      // stays), the text typed by hand where no member was ever looked up.
      if (Window == TWindow::TakeAway && (closed || (state == "外卖" && Finished))) {
        const String info = f("CustomInfo")->AsString(), mob = f("CustomMob")->AsString();
        String wantInfo, wantMob;
        bool checkInfo = false, checkMob = false;
        if (member && code != kWalkIn && Customer.MemberLooked && !Customer.TouchedAfterMember) {
          wantInfo = member->Name + "[" + member->Level + "]";
          wantMob = member->Phones;
          checkInfo = true;
          if (Customer.HandTyped) {
            checkInfo = Customer.Info.has_value();
            if (checkInfo) wantInfo = *Customer.Info;
          }
          checkMob = !Customer.MobTouched;
        } else if (code == kWalkIn && !Customer.MemberLooked) {
          checkInfo = Customer.Info.has_value();
          if (checkInfo) wantInfo = *Customer.Info;
          checkMob = !Customer.MobTouched;
        }
        if ((checkInfo && info != wantInfo) || (checkMob && mob != wantMob))
          Fail("customer text: order " + id + " (" + state + ") of " + code + " stores the customer \"" + info +
               "\", phone \"" + mob + "\", not " + (checkInfo ? "\"" + wantInfo + "\"" : String("(any)")) + ", " +
               (checkMob ? "\"" + wantMob + "\"" : String("(any)")));
      }
      if (closed && !Trim(f("PrintOrder")->AsString()).empty()) {
        printedIds.push_back(id);
      }
      // The checkout's boxes (on account, free, returned; print the
      // receipt, ticked at first) change only by Space, the key that
      // ticks a box.
      if (closed && (state != OrderStatePaid || Trim(f("PrintOrder")->AsString()).empty())) {
        const auto log = Logs.find(id);
        if (log == Logs.end() || !log->second.Space)
          Fail("order " + id + " was stored " + state +
               (Trim(f("PrintOrder")->AsString()).empty() ? String(" without its receipt") : String()) +
               ", though no box was ticked (no Space pressed)");
      }
      if (state == OrderStateOpen && id != current)
        Fail("order " + id + " is left open but is neither on screen (" + current + ") nor held");
      // An order held (by F2, or in the place of one recalled) keeps every
      // line it held when it last left the screen.
      if (state == OrderStateHeld && id != current) {
        const auto log = Logs.find(id);
        if (log != Logs.end() && !log->second.Left.empty()) {
          std::set<int> now;
          for (const TLine& l : lines[id]) now.insert(l.Sort);
          for (const int sort : log->second.Left.back())
            if (now.count(sort) == 0) {
              Fail("held order " + id + " lost its line " + IntToStr(sort) + ": it held " +
                   IntToStr(static_cast<int>(log->second.Left.back().size())) + " line(s) when it left the screen, " +
                   IntToStr(static_cast<int>(now.size())) + " now");
              break;
            }
        }
      }
    }
    // Each member's points, consumption and stored value: as the fixture
    // had them, plus what the member's paid orders earned; no card
    // transaction is written.
    {
      auto q = Query("select MemberCode, CurPaySum, ConsumeSum, StoreMoney from MemberInfo");
      for (q->First(); !q->Eof(); q->Next()) {
        const TMember* m = MemberOf(q->FieldByName("MemberCode")->AsString());
        if (!m) continue;
        const auto e = earned.find(m->Code);
        const int points = m->Points + (e == earned.end() ? 0 : e->second.first);
        const long long consumed = m->Consumed + (e == earned.end() ? 0 : e->second.second);
        if (q->FieldByName("CurPaySum")->AsInteger() != points ||
            q->FieldByName("ConsumeSum")->AsCurrency().Val != consumed ||
            q->FieldByName("StoreMoney")->AsCurrency().Val != m->Stored) {
          Fail("member account: " + m->Code + " holds " + IntToStr(q->FieldByName("CurPaySum")->AsInteger()) +
               " points, consumption " + CurrToStr(q->FieldByName("ConsumeSum")->AsCurrency()) + ", stored value " +
               CurrToStr(q->FieldByName("StoreMoney")->AsCurrency()) + ", not " + IntToStr(points) + ", " +
               CurrToStr(Currency::FromRaw(consumed)) + ", " + CurrToStr(Currency::FromRaw(m->Stored)));
          break;
        }
      }
      if (Count("MemberRec") != CardRecords)
        Fail("card transactions: " + IntToStr(Count("MemberRec") - CardRecords) +
             " written at the counter, which takes no stored value");
    }
    int settledBoxes = 0, notPrinted = 0;
    for (const TShownBox& b : Boxes()) {
      settledBoxes += b.Text == kPrinting || b.Text == kDone;
      notPrinted += b.Text == kNotPrinted;
    }
    if (settledBoxes > settled)
      Fail("settled " + IntToStr(settledBoxes) + " times, but " + IntToStr(settled) + " orders are settled");

    // Each line as the actions on the line chosen left it (赠菜: a gift,
    // or none again; 修改备注: the memo OK'd), and no other line changed by
    // them: a gift's name ends in "(赠)" and its 打折 is 0, any other line
    // holds its dish's name and 打折 1.
    for (const auto& [id, list] : lines) {
      for (const TLine& l : list) {
        const TLineWant& w = wants[{id, l.Sort}];
        String name;
        for (const TDish& d : Dishes)
          if (d.Id == l.Dish) name = d.Name;
        static const String kGiftMark = "(赠)";
        const String giftName =
            Utf8Count(name) + Utf8Count(kGiftMark) > 30 ? name.substr(0, Utf8Offset(name, 27)) + kGiftMark : name + kGiftMark;
        const bool gift = l.State2 == 2;
        const bool named = name.empty() ? (l.Name.find(kGiftMark) != String::npos) == gift
                                        : l.Name == (gift ? giftName : name);
        auto acts = [&](int n, const char* what) {
          return IntToStr(n) + " " + what + " surely on it";
        };
        if (w.Gift.count(gift) == 0 || !named || l.Discount != (gift ? 0 : 10000)) {
          Fail("gift line: order " + id + " stores its line " + IntToStr(l.Sort) + " (" + l.Dish + ") as " +
               (gift ? "a gift" : "no gift") + " (MenuState2 " + IntToStr(l.State2) + ", 打折 " +
               CurrToStr(Currency::FromRaw(l.Discount)) + ", name \"" + l.Name + "\"), but the keys made it " +
               (w.Gift.size() > 1 ? String("either") : *w.Gift.begin() ? "a gift named \"" + giftName + "\", 打折 0"
                                                                        : "no gift named \"" + name + "\", 打折 1") +
               " (" + acts(w.Gifts, "赠菜") + ")");
          break;
        }
        if (!w.AnyMemo && w.Memos.count(l.Memo) == 0) {
          String want;
          for (const String& m : w.Memos) want += (want.empty() ? "\"" : " or \"") + m + "\"";
          Fail("line memo: order " + id + " stores the memo \"" + l.Memo + "\" on its line " + IntToStr(l.Sort) +
               " (" + l.Dish + "), not " + want + " (" + acts(w.MemosOkd, "修改备注 OK'd") + ")");
          break;
        }
      }
    }
    // 退菜 surely on a line: that line is gone, unless a line added since
    // took its number, and every other line the order held then is still
    // there, unless a removal the model did not follow (or 退菜 on it) came
    // after, or the whole order may have gone.
    for (const auto& [id, log] : Logs) {
      std::set<int> now;
      if (const auto held = lines.find(id); held != lines.end())
        for (const TLine& l : held->second) now.insert(l.Sort);
      std::set<int> followed;
      for (const TLineAct& a : log.Acts)
        if (a.Kind == TLineKind::Return) followed.insert(a.Serial);
      for (const TLineAct& r : log.Acts) {
        if (r.Kind != TLineKind::Return) continue;
        const bool addedAfter =
            std::any_of(log.Adds.begin(), log.Adds.end(), [&](const TAdd& a) { return a.Serial > r.Serial; });
        auto removedAfter = [&](int sort) {
          for (const int x : log.Removals)
            if (x > r.Serial && followed.count(x) == 0) return true;
          for (const TLineAct& a : log.Acts)
            if (a.Kind == TLineKind::Return && a.Serial > r.Serial && a.Sort == sort) return true;
          return false;
        };
        if (now.count(r.Sort) > 0 && !addedAfter) {
          Fail("returned line: order " + id + " still holds its line " + IntToStr(r.Sort) + ", which " + r.Key +
               " returned (the line chosen in the grid)");
          break;
        }
        bool lost = false;
        for (const int sort : r.Before)
          if (sort != r.Sort && now.count(sort) == 0 && !removedAfter(sort) && !(now.empty() && log.MayVoid)) {
            Fail("returned line: order " + id + " lost its line " + IntToStr(sort) + " when " + r.Key +
                 " returned its line " + IntToStr(r.Sort) + " (the line chosen in the grid)");
            lost = true;
            break;
          }
        if (lost) break;
      }
    }

    // Every line at the fixture's price, and put there by an add key: the
    // lines and the add keys are matched one to one (a line to a key that
    // may add its dish at its quantity).
    for (const auto& [id, list] : lines) {
      for (const TLine& l : list)
        if (fixturePrice(l.Dish) >= 0 && l.Price != fixturePrice(l.Dish)) {
          Fail("order " + id + " holds dish " + l.Dish + " at the price " + CurrToStr(Currency::FromRaw(l.Price)) +
               ", not the dish's " + CurrToStr(Currency::FromRaw(fixturePrice(l.Dish))));
          break;
        }
      static const TOrderLog none;
      const auto found = Logs.find(id);
      const TOrderLog& log = found == Logs.end() ? none : found->second;
      std::vector<int> keyOf(log.Adds.size(), -1);
      // The quantity field keeps its number from add to add: a quantity
      // typed for the order at any time (or set in a line's dialog).
      std::set<long long> quantities;
      for (const TAdd& a : log.Adds) quantities.insert(a.Quantities.begin(), a.Quantities.end());
      // A key pressed in an earlier time on screen put there only a line
      // the order held each time it left the screen since (a sort number
      // freed by a delete may come back).
      auto inTime = [&](const TLine& l, const TAdd& a) {
        for (std::size_t k = static_cast<std::size_t>(a.Epoch); k < log.Left.size(); ++k)
          if (log.Left[k].count(l.Sort) == 0) return false;
        return true;
      };
      // A line's dialog, opened after the add on the line the add left,
      // may have set the line's quantity to one typed into it: the line
      // chosen when it opened, and no other.
      auto editedAfter = [&](const TAdd& a, const TLine& l) {
        for (const TEdit& ed : log.Edits)
          if (ed.Serial > a.Serial && (ed.Sort < 0 || ed.Sort == l.Sort) &&
              (ed.Any || ed.Quantities.count(l.Quantity) > 0))
            return true;
        return false;
      };
      // A certain add's line holds its dish at its quantity, or at one a
      // line's dialog set after it; another add's line a quantity typed for
      // the order.
      auto fits = [&](const TLine& l, const TAdd& a) {
        if (!inTime(l, a)) return false;
        if (a.Certain) return l.Dish == a.Dish && (l.Quantity == a.Quantity || editedAfter(a, l));
        return (a.Any || a.Dishes.count(l.Dish) > 0) &&
               (quantities.count(l.Quantity) > 0 || quantities.count(kAnyQuantity) > 0 || editedAfter(a, l));
      };
      // Augmenting paths (a key takes a line, or a line's key moves on).
      // Vertices once matched stay matched: the certain keys are matched
      // first, then every line.
      std::vector<int> lineOf(list.size(), -1);
      std::function<bool(std::size_t, std::vector<bool>&)> byKey = [&](std::size_t k, std::vector<bool>& seen) {
        for (std::size_t li = 0; li < list.size(); ++li) {
          if (seen[li] || !fits(list[li], log.Adds[k])) continue;
          seen[li] = true;
          if (lineOf[li] < 0 || byKey(static_cast<std::size_t>(lineOf[li]), seen)) {
            lineOf[li] = static_cast<int>(k);
            keyOf[k] = static_cast<int>(li);
            return true;
          }
        }
        return false;
      };
      std::function<bool(std::size_t, std::vector<bool>&)> byLine = [&](std::size_t li, std::vector<bool>& seen) {
        for (std::size_t k = 0; k < log.Adds.size(); ++k) {
          if (seen[k] || !fits(list[li], log.Adds[k])) continue;
          seen[k] = true;
          if (keyOf[k] < 0 || byLine(static_cast<std::size_t>(keyOf[k]), seen)) {
            keyOf[k] = static_cast<int>(li);
            lineOf[li] = static_cast<int>(k);
            return true;
          }
        }
        return false;
      };
      auto keysText = [&] {
        String keys;
        for (const TAdd& a : log.Adds) {
          String dishes = a.Certain ? a.Dish + " at " + Yuan(a.Quantity) : a.Any ? String("any dish") : String();
          if (!a.Any && !a.Certain && a.Dishes.size() > 6)
            dishes = IntToStr(static_cast<int>(a.Dishes.size())) + " dishes";
          else if (!a.Any && !a.Certain)
            for (const String& d : a.Dishes) dishes += (dishes.empty() ? "" : " ") + d;
          keys += (keys.empty() ? "" : "; ") + a.Key + " (" + (dishes.empty() ? String("no dish") : dishes) + ")";
        }
        return keys.empty() ? String("none") : keys;
      };
      bool lost = false;
      for (std::size_t k = 0; k < log.Adds.size() && !lost; ++k) {
        const TAdd& a = log.Adds[k];
        // A line may have gone with a Delete or a void after the key.
        const bool removed = std::any_of(log.Removals.begin(), log.Removals.end(), [&](int r) { return r > a.Serial; });
        if (!a.Certain || removed || keyOf[k] >= 0) continue;
        std::vector<bool> seen(list.size(), false);
        if (byKey(k, seen)) continue;
        int same = 0;
        for (const TLine& l : list) same += l.Dish == a.Dish;
        Fail("lost line: order " + id + " holds " + IntToStr(same) + " line(s) of dish " + a.Dish +
             ", but the add key " + a.Key + " (" + a.Dish + " at " + Yuan(a.Quantity) +
             ", the order open) left no line of its own (add keys: " + keysText() + ")");
        lost = true;
      }
      // (Lines no key can have put there are looked for all the same.)
      for (std::size_t li = 0; li < list.size(); ++li) {
        if (lineOf[li] >= 0) continue;
        std::vector<bool> seen(log.Adds.size(), false);
        if (byLine(li, seen)) continue;
        int same = 0;
        for (const TLine& l : list) same += l.Dish == list[li].Dish;
        Fail("order " + id + " holds " + IntToStr(same) + " line(s) of dish " + list[li].Dish + " (quantity " +
             Yuan(list[li].Quantity) + "), more than the add keys pressed for it can have put there (add keys: " +
             keysText() + ")");
        break;
      }
    }
    // An order with certain adds and no line at all: its lines are lost
    // (unless a key may have voided it).
    for (const auto& [id, log] : Logs) {
      const auto held = lines.find(id);
      if (id.empty() || (held != lines.end() && !held->second.empty()) || log.MayVoid) continue;
      for (const TAdd& a : log.Adds)
        if (a.Certain) {
          Fail("lost line: order " + id + " holds no line, but the add key " + a.Key + " (" + a.Dish + " at " +
               Yuan(a.Quantity) + ", the order open) left no line of its own");
          break;
        }
    }

    // Receipts counted as printed reached the printer.
    std::string paper;
    if (server) {
      for (const std::string& job : server->Jobs()) paper += job;
    } else if (fs::exists(Folder + "PrinterUSB.bin")) {
      std::ifstream in(Folder + "PrinterUSB.bin", std::ios::binary);
      paper.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    int missing = 0;
    String missingId;
    for (const String& id : printedIds)
      if (paper.find(id) == std::string::npos) {
        ++missing;
        missingId = id;
      }
    if (missing > notPrinted)
      Fail("the receipt of order " + missingId + " counts as printed but never reached the printer (" +
           IntToStr(missing) + " missing, " + IntToStr(notPrinted) + " reported unprinted)");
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
              *ReadCardButton = nullptr, *CustomMobField = nullptr;
  // The cashier window's order grid and its buttons 赠菜, 修改备注, 退菜.
  TWinControl *OrderLines = nullptr, *GiftButton = nullptr, *MemoButton = nullptr, *ReturnButton = nullptr;
  bool Discounted = false;  // the fixture's whole-bill discount of 0.85 is on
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
  bool AfterClick = false;  // the burst fed last clicked
  TCustomForm* Escaped = nullptr;
  int Escapes = 0;
  HWND DrainedBox = nullptr;
  int BoxTries = 0;
  String Failure;
  std::vector<String> Findings;  // every rule broken, the first being Failure
  std::function<void()> Tamper;  // run on the stored rows before the rules read them
  struct {
    int Sequences = 0, Settled = 0, Held = 0, Lines = 0, MemberOrders = 0;
    int SplitCash = 0, SplitToken = 0, SplitCard = 0, OnAccount = 0, Free = 0, Returned = 0, Certain = 0;
    int Returns = 0, Gifts = 0, Memos = 0, Edits = 0;  // on a line the model knew
  } Stats;
};

// The rule a failure names: its first two words past the order's id, the
// numbers left out ("settled 2 times" and "settled 3 times" are one rule).
String RuleOf(const String& failure) {
  String s = failure;
  if (s.rfind("order ", 0) == 0) {
    const std::size_t sp = s.find(' ', 6);
    s = sp == String::npos ? s : s.substr(sp + 1);
  }
  String rule;
  int words = 0;
  std::size_t at = 0;
  while (words < 2 && at < s.size()) {
    std::size_t end = s.find(' ', at);
    if (end == String::npos) end = s.size();
    const String word = s.substr(at, end - at);
    if (!word.empty() && word.find_first_not_of("0123456789.()") != String::npos) {
      rule += (rule.empty() ? "" : " ") + word;
      ++words;
    }
    at = end + 1;
  }
  return rule;
}

void CounterRound::RunRound(TWindow window, const char* name) {
  Window = window;
  const harness::TRound round = harness::RoundFromEnvironment(kSuiteSeed, kSuiteCount);
  // Each rule broken is shortened and reported once (up to Failures rules);
  // further sequences breaking it are counted.
  std::map<String, int> broken;
  if (round.Only < 0 && round.First == 0)
    for (const TFixedCase& c : kFixedCases) {
      if (c.Window != window) continue;
      Discounted = c.Discounted;
      const String failure = RunSequence(ParseKeys(c.Keys), c.Printer);
      if (!failure.empty())
        ADD_FAILURE() << failure << "\n  fixed case (" << c.Name << "), " << PrinterName(c.Printer)
                      << (c.Discounted ? ", the whole-bill discount on" : "") << "\n  keys: " << c.Keys;
    }
  for (int n = round.First; n < round.End(); ++n) {
    std::mt19937 random = harness::SequenceRandom(round.Seed, name, n);
    TPick pick(random);
    std::mt19937 lineRandom = harness::SequenceRandom(round.Seed, String(name) + " lines", n);
    TPick linePick(lineRandom);
    const int r = pick.Below(100);
    const TPrinter printer = r < 78 ? TPrinter::Answers : r < 94 ? TPrinter::OutOfPaper : TPrinter::Hangs;
    Discounted = pick.Chance(50);
    std::vector<TBurst> bursts;
    const int actions = 4 + pick.Below(14);
    // At the cashier window an action on a line chosen in the order's grid
    // follows now and then, drawn from a stream of its own, so that the
    // other actions stay what they were.
    for (int i = 0; i < actions; ++i) {
      AddAction(pick, bursts, window);
      if (window == TWindow::Cashier && linePick.Chance(15)) AddLineAction(linePick, bursts);
    }
    if (window == TWindow::TakeAway && pick.Chance(70)) {
      // A box left open closed, a dish added in the code field (over
      // what it holds), the order finished (完成订餐, F5 or a click) and
      // settled from the take-away list as its cashier does: F5 on the
      // order, perhaps an amount, OK, yes, Enter on the message.
      bursts.push_back(One(Key(VK_ESCAPE)));
      if (pick.Chance(85)) {
        bursts.push_back(One(Click("code")));
        bursts.push_back(TBurst{{Key(VK_END), Key(VK_HOME, SIM_SHIFT), Typed(pick.One(kRealCodes))}});
        bursts.push_back(One(Key(VK_RETURN)));
      }
      bursts.push_back(One(pick.Chance(70) ? Key(VK_F5) : Click("ok")));
      bursts.push_back(One(Click(kListClick)));
      const int how = pick.Below(100);
      if (how < 20) {
        AddSplit(pick, bursts, VK_F5);
      } else if (how < 35) {
        AddBoxTicked(pick, bursts, VK_F5);
      } else {
        bursts.push_back(One(Key(VK_F5)));
        if (pick.Chance(40)) bursts.push_back(One(Typed(pick.One(kAmounts))));
        if (pick.Chance(10)) bursts.push_back(One(Key(VK_SPACE)));
        bursts.push_back(One(Key(pick.Chance(70) ? VK_F5 : VK_RETURN)));
        bursts.push_back(One(Key('Y')));
        bursts.push_back(One(Key(VK_RETURN)));
      }
    }
    const String failure = RunSequence(bursts, printer);
    if (failure.empty()) continue;
    const String rule = RuleOf(failure);
    if (broken[rule]++ > 0 || static_cast<int>(broken.size()) > round.Failures) {
      std::printf("sequence %d breaks again: %s\n", n, failure.c_str());
      continue;
    }
    const std::vector<TBurst> shortest = harness::Shorten<TBurst>(
        bursts,
        [&](const std::vector<TBurst>& candidate) {
          const String again = RunSequence(candidate, printer);
          return !again.empty() && RuleOf(again) == rule;
        },
        80);
    const String last = RunSequence(shortest, printer);
    ADD_FAILURE() << (last.empty() ? failure : last) << "\n  seed " << round.Seed << ", sequence " << n << ", "
                  << PrinterName(printer) << (Discounted ? ", the whole-bill discount on" : "") << "\n  keys: " << Describe(shortest) << "\n  (" << bursts.size()
                  << " bursts before shortening: " << Describe(bursts) << ")\n  again alone: "
                  << harness::RunAgain("harness_counter", String("CounterRound.") + name, round.Seed, n);
  }
  for (const auto& [rule, times] : broken) std::printf("broken %d times: %s\n", times, rule.c_str());
  std::printf("%d sequences run (with shortening), %d orders settled (%d of members), %d held, %d lines stored "
              "(%d adds the model was certain of); split checkouts: %d with cash, %d with vouchers, %d with a "
              "card; %d on account, %d free, %d returned; on the line chosen: %d 退菜, %d 赠菜, %d memos OK'd, "
              "%d quantities typed\n",
              Stats.Sequences, Stats.Settled, Stats.MemberOrders, Stats.Held, Stats.Lines, Stats.Certain,
              Stats.SplitCash, Stats.SplitToken, Stats.SplitCard, Stats.OnAccount, Stats.Free, Stats.Returned,
              Stats.Returns, Stats.Gifts, Stats.Memos, Stats.Edits);
}

// Each rule of the round finds the fault it exists for: a short sequence
// whose stored rows every rule passes, then the same with one stored value
// made wrong as a faulty program would store it; the rule must name it.
struct TRuleCase {
  const char* Rule;  // what the finding must hold
  TWindow Window;
  bool Discounted;
  const char* Keys;
  const char* Fault;  // SQL putting the fault into the stored rows
};
const char kSettle[] = "type \"01001\" | Enter | type \"01002\" | Enter | F5 | F5 | Y | Enter";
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
const TRuleCase kRuleCases[] = {
    {"income of an unpaid order", TWindow::Cashier, false, kHold, "update OrderInfo set CashIncome = 8.5"},
    {"income of an unpaid order", TWindow::Cashier, false, kOnAccount,
     "update OrderInfo set CusPayment = 8.5, CashIncome = 8.5"},
    {"stores the amount", TWindow::Cashier, false, kSettle, "update OrderInfo set SumTotal = SumTotal + 0.01"},
    {"stores the due", TWindow::Cashier, true, kSettle, "update OrderInfo set PaidUpM = PaidUpM - 0.01"},
    {"is not the due", TWindow::Cashier, false, kSettle, "update OrderInfo set OddChange = OddChange + 1"},
    {"the incomes add up", TWindow::Cashier, false, kSettle, "update OrderInfo set CashIncome = CashIncome - 1"},
    {"incomes apart", TWindow::Cashier, false, kSettle,
     "update OrderInfo set CashIncome = CashIncome - 1, TokenIncome = 1"},
    {"incomes apart", TWindow::Cashier, false, kSplitCard, "update OrderInfo set CreditCardID = '6222020012345679'"},
    {"card number", TWindow::Cashier, false, kSettle, "update OrderInfo set CreditCardID = '6222020012345678'"},
    {"at the price", TWindow::Cashier, false, kSettle, "update OrderList set Price = Price + 1 where MenuID = '01002'"},
    {"lost line", TWindow::Cashier, false, kSettle, "delete from OrderList where MenuID = '01002'"},
    {"more than the add keys", TWindow::Cashier, false, kSettle,
     "update OrderList set MenuID = '01003' where MenuID = '01002'"},
    // The quantity typed into the dialog of the second line put on the
    // first.
    {"lost line", TWindow::Cashier, false, kEditSecond,
     "update OrderList set MenuNum = case MenuID when '01001' then 2.5 else 1 end"},
    // 赠菜 on the line after the one chosen; the gift charged.
    {"gift line", TWindow::Cashier, false, kGiftSecond,
     "update OrderList set MenuState2 = case SortID when 3 then 2 else 0 end, "
     "Discount = case SortID when 3 then 0 else 1 end, "
     "MenuName = case SortID when 2 then '宫保鸡丁盖饭' when 3 then '青椒肉丝盖饭(赠)' else MenuName end"},
    {"stores the amount", TWindow::Cashier, false, kGiftSecond, "update OrderInfo set SumTotal = 49.5"},
    // The memo on the first line, not the one chosen.
    {"line memo", TWindow::Cashier, false, kMemoSecond,
     "update OrderList set MenuMemo = case SortID when 1 then '少辣' else '' end"},
    // 退菜 on the line after the one chosen.
    {"returned line", TWindow::Cashier, false, kReturnFirst,
     "update OrderList set SortID = 1, MenuID = '01001', MenuName = '鱼香肉丝盖饭', Price = 17.5 where SortID = 2"},
    {"held order", TWindow::Cashier, false, kHold, "delete from OrderList"},
    {"left open", TWindow::Cashier, false, kHold, "update OrderInfo set OrderState = '消费'"},
    {"though no box was ticked", TWindow::Cashier, false, kSettle, "update OrderInfo set PrintOrder = ''"},
    {"though no box was ticked", TWindow::Cashier, false, kSettle, "update OrderInfo set OrderState = '免费'"},
    {"minimum charge", TWindow::Cashier, false, kSettle, "update OrderInfo set LowPrice = 5"},
    {"card income", TWindow::TakeAway, false, kMemberOrder, "update OrderInfo set MemberCardInCome = 1"},
    {"member columns", TWindow::TakeAway, false, kMemberOrder, "update OrderInfo set MemberName = '林小满'"},
    {"member taken", TWindow::TakeAway, false, kMemberOrder, "update OrderInfo set MemberCode = '88000001'"},
    {"member account", TWindow::TakeAway, false, kMemberSettled,
     "update MemberInfo set CurPaySum = CurPaySum + 1 where MemberCode = '88000002'"},
    {"card transactions", TWindow::Cashier, false, kSettle,
     "insert into MemberRec (MemberCode) values ('88000001')"},
    {"customer text", TWindow::TakeAway, false, kMemberOrder, "update OrderInfo set CustomInfo = '周储值'"},
    {"customer text", TWindow::TakeAway, false, kMemberOrder, "update OrderInfo set CustomMob = '13900002222'"},
    {"customer text", TWindow::TakeAway, false, kHandTyped, "update OrderInfo set CustomInfo = '王'"},
    {"customer text", TWindow::TakeAway, false, kHandTypedMember,
     "update OrderInfo set CustomInfo = '周储值[充值金卡]'"},
    {"customer text", TWindow::TakeAway, false, kHandTypedMember, "update OrderInfo set CustomMob = ''"},
};

TEST_F(CounterRound, RulesFindTheirFaults) {
  for (const TRuleCase& c : kRuleCases) {
    Window = c.Window;
    Discounted = c.Discounted;
    const std::vector<TBurst> keys = ParseKeys(c.Keys);
    Tamper = nullptr;
    const String clean = RunSequence(keys, TPrinter::Answers);
    EXPECT_EQ(clean, "") << "the stored rows break a rule before any fault is put in: " << c.Keys;
    Tamper = [this, &c] { Exec(c.Fault); };
    RunSequence(keys, TPrinter::Answers);
    Tamper = nullptr;
    String found;
    for (const String& f : Findings) found += (found.empty() ? "" : "; ") + f;
    EXPECT_NE(found.find(c.Rule), String::npos)
        << "the rule \"" << c.Rule << "\" did not find: " << c.Fault << "\n  keys: " << c.Keys
        << "\n  found: " << (found.empty() ? String("nothing") : found);
  }
}

TEST_F(CounterRound, CashierWindow) { RunRound(TWindow::Cashier, "CashierWindow"); }

TEST_F(CounterRound, CounterSale) { RunRound(TWindow::CounterSale, "CounterSale"); }

TEST_F(CounterRound, TakeAway) { RunRound(TWindow::TakeAway, "TakeAway"); }

}  // namespace
