// What a cashier presses at the counter and the windows it is pressed
// into: the keys a sequence is made of, the window opened on a copy of the
// staged installation, each burst fed when the window on top waits for
// input, and the rounds of seeded sequences with their fixed cases.
#include "CounterRound.h"

namespace counter_harness {

std::vector<TBurst> ParseKeys(const String& text) {
  // ("address" before "add", which starts it.)
  static const std::vector<String> kClickNames = {"dish list", "held list", "code", "address", "add", "customer", "ok",
                                                  "member", "edit quantity", "take-away list", "order list",
                                                  "gift button", "memo button", "return button", "edit order"};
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
    } else if (starts("click 读卡 (")) {
      // A card read: "(card <serial>)" put on the reader first, or "(no
      // card)".
      at += std::strlen("click 读卡 (");
      p = Click("read card");
      const std::size_t end = text.find(')', at);
      if (starts("card ")) p.Text = text.substr(at + 5, end - at - 5);
      at = end + 1;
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

// A line's quantity dialog (修改) answered: a quantity typed over the one
// it shows, or, in a third of them, OK'd at once, which keeps the line's
// quantity; OK by F5 or Enter.
void AddEditQuantity(TPick& pick, std::vector<TBurst>& bursts) {
  if (!pick.Chance(33)) bursts.push_back(One(Typed(pick.One(kEditQuantities))));
  bursts.push_back(One(Key(pick.Chance(60) ? VK_F5 : VK_RETURN)));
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
      AddEditQuantity(pick, bursts);
      break;
  }
}

// The kinds of change a cashier makes to the cashier window's remark
// (订单备注), each as the keys make it: typed on at its end, edited (typed
// in at its start), shortened (rubbed out at its end), cleared (all of it
// selected and rubbed out).
enum TRemarkChange { kRemarkTyped, kRemarkEdited, kRemarkShortened, kRemarkCleared };

// The cashier window's remark changed after the order's first dish: now and
// then a remark typed before the dish (so that the order's head is written
// with it), the dish added, the remark changed in one of the four ways, then
// the order settled (F5, OK, yes, Enter on the message), held (F2, yes) or
// left on screen.
void AddRemark(TPick& pick, std::vector<TBurst>& bursts) {
  bursts.push_back(One(Click(kCloseBoxes)));
  if (pick.Chance(60)) {
    bursts.push_back(One(Click("customer")));
    bursts.push_back(TBurst{{Key(VK_END), Typed(pick.One(kMemos))}});
  }
  bursts.push_back(One(Click("code")));
  bursts.push_back(One(Typed(pick.One(kRealCodes))));
  bursts.push_back(One(Key(VK_RETURN)));
  bursts.push_back(One(Click("customer")));
  TBurst change;
  switch (pick.Below(4)) {
    case kRemarkTyped:
      change.Keys = {Key(VK_END), Typed(pick.One(kMemos))};
      break;
    case kRemarkEdited:
      change.Keys = {Key(VK_HOME), Typed(pick.One(kMemos))};
      break;
    case kRemarkShortened: {
      change.Keys = {Key(VK_END)};
      const int n = 1 + pick.Below(3);
      for (int k = 0; k < n; ++k) change.Keys.push_back(Key(VK_BACK));
      break;
    }
    default:
      change.Keys = {Key(VK_END), Key(VK_HOME, SIM_SHIFT), Key(pick.Chance(50) ? VK_DELETE : VK_BACK)};
      break;
  }
  bursts.push_back(change);
  bursts.push_back(One(Click("code")));
  const int then = pick.Below(100);
  if (then < 45) {
    bursts.push_back(One(Key(VK_F5)));
    bursts.push_back(One(Key(VK_F5)));
    bursts.push_back(One(Key('Y')));
    bursts.push_back(One(Key(VK_RETURN)));
  } else if (then < 85) {
    bursts.push_back(One(Key(VK_F2)));
    bursts.push_back(One(Key('Y')));
  }
}

// Delivery addresses a cashier types at the take-away entry.
const std::vector<String> kAddresses = {"幸福路8号3单元", "中山北路100号", "A座1201室", "北门自取", " 2楼"};

// The take-away entry's 送餐地址: clicked, the caret put at its end (and
// the text selected now and then), an address typed, perhaps Enter on to
// the dish code.
void AddAddress(TPick& pick, std::vector<TBurst>& bursts) {
  bursts.push_back(One(Click("address")));
  TBurst typed{{Key(VK_END)}};
  if (pick.Chance(30)) typed.Keys.push_back(Key(VK_HOME, SIM_SHIFT));
  typed.Keys.push_back(Typed(pick.One(kAddresses)));
  bursts.push_back(typed);
  if (pick.Chance(50)) bursts.push_back(One(Key(VK_RETURN)));
}

// The stored take-away order opened again from the take-away list (修改):
// now and then a dish added first (its code typed into the empty code
// field), its 送餐地址 typed on or over what the entry opened with, the
// order finished again (完成订餐, F5 or a click), or, now and then where no
// dish was added, the entry left by 取消退出 (F4: nothing of its head is
// stored then).
void AddEditOrder(TPick& pick, std::vector<TBurst>& bursts) {
  bursts.push_back(One(Click("edit order")));
  const bool dish = pick.Chance(40);
  if (dish) {
    bursts.push_back(One(Click("code")));
    bursts.push_back(One(Typed(pick.One(kRealCodes))));
    bursts.push_back(One(Key(VK_RETURN)));
  }
  AddAddress(pick, bursts);
  if (!dish && pick.Chance(20)) bursts.push_back(One(Key(VK_F4)));
  else bursts.push_back(One(pick.Chance(70) ? Key(VK_F5) : Click("ok")));
}

// What a cashier does next: a dish added, a code typed and left, the order
// settled or held as the dialogs ask, or any one key; each key of an
// action waits for the window it is meant for.
void AddAction(TPick& pick, std::vector<TBurst>& bursts, TWindow window, TPick& extra) {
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
      AddEditQuantity(pick, bursts);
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
      // The order on screen held first, in half of them with a memo
      // typed at the end of its remark after its first dish.
      bursts.push_back(One(Typed(pick.One(kRealCodes))));
      bursts.push_back(One(Key(VK_RETURN)));
      if (extra.Chance(50)) {
        bursts.push_back(One(Click("customer")));
        bursts.push_back(TBurst{{Key(VK_END), Typed(extra.One(kMemos))}});
        bursts.push_back(One(Click("code")));
      }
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
    // Its order slip printed (F9), the memo its title.
    if (extra.Chance(40)) bursts.push_back(One(Key(VK_F9)));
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


// Sequences kept as fixed cases, run before a round's own: failures found
// once, in the shortened form their report gave.
struct TFixedCase {
  TWindow Window;
  const char* Name;
  TPrinter Printer;
  bool Discounted;
  const char* Keys;
  TMoneySettings Settings = {};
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
    // Each money setting of the checkout on its own: 17.50 is 18 rounded (a
    // half), 17 cut, 18 with both; at 0.85 it is 14.875, 14.88 to the fen
    // (a half) and 15 rounded, 14 cut; 34.00 at 0.88 is 29.92; a whole-bill
    // factor of three decimals is refused (no discount, the cashier told
    // so); an order held is held at its amount made whole yuan.
    {TWindow::Cashier, "whole-yuan rounding", TPrinter::Answers, false, kSettleOne, {8500, true, false}},
    {TWindow::Cashier, "whole-yuan truncation", TPrinter::Answers, false, kSettleOne, {8500, false, true}},
    {TWindow::Cashier, "whole-yuan rounding and truncation", TPrinter::Answers, false, kSettleOne,
     {8500, true, true}},
    {TWindow::Cashier, "whole-bill discount rounded to the fen", TPrinter::Answers, true, kSettleOne},
    {TWindow::Cashier, "whole-bill discount rounded to whole yuan", TPrinter::Answers, true, kSettleOne,
     {8500, true, false}},
    {TWindow::Cashier, "whole-bill discount cut to whole yuan", TPrinter::Answers, true, kSettleOne,
     {8500, false, true}},
    {TWindow::Cashier, "a whole-bill factor of its own", TPrinter::Answers, true, kSettle, {8800, false, false}},
    {TWindow::Cashier, "a whole-bill factor refused", TPrinter::Answers, true,
     "type \"01001\" | Enter | type \"01002\" | Enter | F5 | Enter | F5 | Y | Enter", {8550, false, false}},
    {TWindow::Cashier, "held at whole yuan", TPrinter::Answers, false,
     "type \"01001\" | Enter | F2 | Y | type \"01002\" | Enter | F2 | Y", {8500, true, false}},
    {TWindow::Cashier, "held cut to whole yuan", TPrinter::Answers, false, "type \"01001\" | Enter | F2 | Y",
     {8500, false, true}},
    {TWindow::CounterSale, "counter sale at whole yuan", TPrinter::Answers, true,
     "type \"01001\" | Enter | F6 | F5 | Y | Enter", {8500, false, true}},
    // A member's order at the take-away entry settled with each points
    // setting: a point per 3 yuan of a due cut to whole yuan, and none
    // booked at all.
    {TWindow::TakeAway, "a member's points per 3 yuan", TPrinter::Answers, true, kMemberSettled,
     {8500, false, true, true, 3}},
    {TWindow::TakeAway, "a member's order earning nothing", TPrinter::Answers, false, kMemberSettled,
     {8500, true, false, false, 2}},
    // Members valid until yesterday (refused: the walk-in guest's), today
    // and tomorrow (taken), by code and by card; factors of four and three
    // decimals, the due to the fen. (A box the lookup may show is closed
    // before the keys go on.)
    {TWindow::TakeAway, "a member valid until yesterday", TPrinter::Answers, false,
     "click code | type \"01001\" | Enter | click member | End Shift+Home type \"88000007\" Enter | close what is open | "
     "click code | F5 | click take-away list | F5 | F5 | Y | Enter"},
    {TWindow::TakeAway, "a member valid until today", TPrinter::Answers, false,
     "click code | type \"01001\" | Enter | click member | End Shift+Home type \"88000008\" Enter | close what is open | "
     "click code | F5 | click take-away list | F5 | F5 | Y | Enter"},
    {TWindow::TakeAway, "a member valid until today by card", TPrinter::Answers, true,
     "click code | type \"01002\" | Enter | click 读卡 (card 88000008) | close what is open | click code | "
     "F5 | click take-away list | F5 | F5 | Y | Enter"},
    {TWindow::TakeAway, "a member valid until tomorrow", TPrinter::Answers, false,
     "click code | type \"01003\" | Enter | click member | End Shift+Home type \"陈明日\" Enter | close what is open | "
     "click code | F5 | click take-away list | F5 | F5 | Y | Enter"},
    {TWindow::TakeAway, "a member's factor of four decimals", TPrinter::Answers, false,
     "click code | type \"01001\" | Enter | click member | End Shift+Home type \"88000006\" Enter | close what is open | "
     "click code | F5 | click take-away list | F5 | F5 | Y | Enter"},
    {TWindow::TakeAway, "a member's factor of three decimals", TPrinter::Answers, true,
     "click code | type \"01002\" | Enter | click member | End Shift+Home type \"钱三分\" Enter | close what is open | "
     "click code | F5 | click take-away list | F5 | F5 | Y | Enter"},
    // A member's order split with change: more cash than the balance.
    {TWindow::TakeAway, "a member's order split with change", TPrinter::Answers, true,
     "click code | type \"01002\" | Enter | click member | End Shift+Home type \"88000001\" Enter | click code | "
     "F5 | click take-away list | F5 | F9 | Tab to 用现金支付 | Space | type \"100\" | F5 | Y | Enter"},
    {TWindow::TakeAway, "a member's order split between vouchers and cash with change", TPrinter::Answers, false,
     "click code | type \"01001\" | Enter | click member | End Shift+Home type \"88000002\" Enter | click code | "
     "F5 | click take-away list | F5 | F9 | Tab to 代金券支付 | Space | type \"5\" | Tab to 用现金支付 | Space | "
     "type \"20\" | F5 | Y | Enter"},
    // A delivery address typed, part of it after the first dish, then
    // typed over (End, Shift+Home), and left with Enter; the order
    // finished and settled.
    {TWindow::TakeAway, "a delivery address", TPrinter::Answers, false, kAddress},
    {TWindow::TakeAway, "a delivery address typed over", TPrinter::Answers, true,
     "click address | End type \"幸福路8号\" | click code | type \"01002\" | Enter | click address | "
     "End Shift+Home type \"北门自取\" | Enter | type \"01001\" | Enter | F5 | click take-away list | F5 | F5 | "
     "Y | Enter"},
    // The stored order opened again from the take-away list (修改): its
    // address typed on at its end and a dish added, the order finished
    // again and settled; the address typed over and the entry left by
    // 取消退出 (F4: the address the order was stored with stays), then
    // settled.
    {TWindow::TakeAway, "a delivery address edited from the list", TPrinter::Answers, false, kEditedAddress},
    {TWindow::TakeAway, "an edit of the delivery address left unfinished", TPrinter::Answers, true,
     "click address | End type \"幸福路8号\" | click code | type \"01002\" | Enter | F5 | click take-away list | "
     "click edit order | click address | End Shift+Home type \"北门自取\" | F4 | F5 | F5 | Y | Enter"},
    // 读卡 with no card on the reader after a member was typed: the member,
    // its factor and the customer's texts stay; a card of a member after
    // that takes the card's member.
    {TWindow::TakeAway, "a card read with no card after a member", TPrinter::Answers, true, kNoCardAfterMember},
    {TWindow::TakeAway, "a card read after no card", TPrinter::Answers, false,
     "click code | type \"01002\" | Enter | click member | End Shift+Home type \"林小满\" Enter | "
     "click 读卡 (no card) | close what is open | click 读卡 (card 19660001) | close what is open | click code | "
     "F5 | click take-away list | F5 | F5 | Y | Enter"},
    // A whole name inside another member's name takes its own member (张伟
    // beside 张伟明), a code inside another's its own (660001 in
    // 19660001); a text of both names or both codes takes none of them (a
    // box lists them).
    {TWindow::TakeAway, "a whole name inside another's", TPrinter::Answers, false, kWholeName},
    {TWindow::TakeAway, "a code inside another's", TPrinter::Answers, true, kCodeInside},
    {TWindow::TakeAway, "a part of two members' codes", TPrinter::Answers, false,
     "click code | type \"01001\" | Enter | click member | End Shift+Home type \"6600\" Enter | close what is open | "
     "click code | F5 | click take-away list | F5 | F5 | Y | Enter"},
    // A member typed over another member and the order finished without
    // leaving the field; a member replaced by the walk-in guest.
    {TWindow::TakeAway, "a member typed over a member", TPrinter::Answers, false,
     "click code | type \"01001\" | Enter | click member | End Shift+Home type \"88000001\" Enter | "
     "click code | click member | End Shift+Home type \"88000002\" | F5 | click take-away list | F5 | F5 | Y | "
     "Enter"},
    {TWindow::TakeAway, "a member replaced by the walk-in guest", TPrinter::Answers, true,
     "click code | type \"01001\" | Enter | click member | End Shift+Home type \"88000002\" Enter | "
     "click code | click member | End Shift+Home type \"77777\" Enter | click code | F5 | click take-away list | F5 | F5 | Y | "
     "Enter"},
    // Money typed at the edges: a minus tendered between 0 and -1, a split
    // part of minus a fen, the last fen of a part (the dialogs refuse a
    // minus; the order is settled once the balance is typed).
    {TWindow::Cashier, "a minus tendered below a yuan", TPrinter::Answers, false,
     "type \"01001\" | Enter | F5 | type \"-0.5\" | F5 | Y | Enter | Enter | Esc | F5 | F5 | Y | Enter"},
    {TWindow::Cashier, "a split part of minus a fen", TPrinter::Answers, true,
     "type \"01001\" | Enter | F5 | F9 | Tab to 用现金支付 | Space | type \"-0.01\" | F5 | Enter | "
     "type the balance shown | F5 | Y | Enter"},
    {TWindow::Cashier, "a split to the last fen", TPrinter::Answers, true,
     "type \"01001\" | Enter | F5 | F9 | Tab to 代金券支付 | Space | type \"14.87\" | Tab to 用现金支付 | Space | "
     "type \"0.01\" | F5 | Y | Enter"},
    // An order held, another on screen, the first recalled: its memo on
    // screen, on its order slip (F9) and in its checkout.
    {TWindow::Cashier, "memos of a recalled order shown and printed", TPrinter::Answers, false, kRecallMemoShown},
    // The remark changed after the order's first dish (its head written
    // with the remark typed before): cleared and the order settled or
    // held, shortened and the order held, edited at its start and settled;
    // each order stores the remark it showed as it left the screen.
    {TWindow::Cashier, "a remark cleared after the first dish, settled", TPrinter::Answers, false,
     "click customer | End type \"少辣\" | click code | type \"01001\" | Enter | click customer | "
     "End Shift+Home Del | click code | F5 | F5 | Y | Enter"},
    {TWindow::Cashier, "a remark cleared after the first dish, held", TPrinter::Answers, true,
     "click customer | End type \"多放醋\" | click code | type \"01004\" | Enter | click customer | "
     "End Shift+Home Backspace | click code | F2 | Y"},
    {TWindow::Cashier, "a remark shortened after the first dish, held", TPrinter::Answers, true,
     "click customer | End type \"不要葱花\" | click code | type \"01002\" | Enter | click customer | "
     "End Backspace Backspace | click code | F2 | Y"},
    {TWindow::Cashier, "a remark edited after the first dish, settled", TPrinter::Answers, false,
     "click customer | End type \"走冰\" | click code | type \"01003\" | Enter | click customer | "
     "Home type \"多放醋\" | click code | F5 | F5 | Y | Enter"},
    // 修改 OK'd at once: the line keeps the quantity it was added at.
    {TWindow::Cashier, "a line's quantity dialog OK'd at once", TPrinter::Answers, false,
     "type \"01002\" | Down type \"2.5\" | Up | Enter | click edit quantity | F5 | F5 | F5 | Y | Enter"},
    // A memo typed at the cashier window for an order held, another order
    // given its own, the first recalled and settled.
    {TWindow::Cashier, "memos of held orders", TPrinter::Answers, false,
     "click customer | type \"少辣\" | click code | type \"01001\" | Enter | F2 | Y | click customer | "
     "type \"走冰\" | click code | type \"01002\" | Enter | F1 | Enter | Y | Y | click code | F5 | F5 | Y | Enter"},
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

void CounterRound::SetUp() {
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
  // (A valid date counted from today is written by the harness's own
  // calendar from the system clock.)
  const long long today = [] {
    const std::time_t t = std::time(nullptr);
    std::tm d{};
    localtime_r(&t, &d);
    return harness::DayNumber(d.tm_year + 1900, d.tm_mon + 1, d.tm_mday);
  }();
  for (const TFixtureMember& m : kMembers) {
    String valid = m.Valid ? String(m.Valid) : String();
    if (!m.Valid) {
      int y = 0, mo = 0, d = 0;
      harness::FromDayNumber(today + m.ValidDays, y, mo, d);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, mo, d);
      valid = buf;
    }
    Exec(String("insert into MemberInfo (MemberCode, MemberName, MemDiscount, CurPaySum, ConsumeSum, StoreMoney, "
                "UserState, ValidDate, MemTypeName, MobilePhone, MemberTel, Remark) values ('") +
         m.Code + "', '" + m.Name + "', " + CurrToStr(Currency::FromRaw(m.Factor)) + ", " + IntToStr(m.Points) +
         ", " + CurrToStr(Currency::FromRaw(m.Consumed)) + ", " + CurrToStr(Currency::FromRaw(m.Stored)) + ", '" +
         m.State + "', '" + valid + "', '" + m.Level + "', '" + m.Mobile + "', '" + m.Tel + "', '')");
  }
  Instance = this;
}

void CounterRound::TearDown() {
  if (FolderLock < 0) return;
  Instance = nullptr;
  TDeviceLibraries::Instance().SetLibaryDir("");
  PosTest::TearDown();
  ::close(FolderLock);
  FolderLock = -1;
}

// Where the focus is now.
CounterRound::TFocus CounterRound::FocusNow() const {
  // (The take-away entry opened again from the list is the window typed
  // into while it is open.)
  TCustomForm* on = EditEntry ? EditEntry : Main;
  if (WaitingModalForm() != nullptr && WaitingModalForm() != on) return TFocus::Elsewhere;
  HWND f = GetFocus();
  if (!f || !on || !on->HandleAllocated()) return TFocus::Unknown;
  auto in = [f](TWinControl* w) { return w && w->HandleAllocated() && (w->Handle() == f || IsChild(w->Handle(), f)); };
  if (in(CodeField)) return TFocus::Code;
  if (in(QuantityField)) return TFocus::Quantity;
  if (in(DishList)) return TFocus::List;
  if (in(OrderLines)) return TFocus::Lines;
  if (in(MemberField)) return TFocus::Member;
  if (in(on)) return TFocus::Other;
  return TFocus::Elsewhere;
}

// The controls the clicks and the focus name, of an entry window.
void CounterRound::Controls(TOtherOrderKCForm* w) {
  CodeField = w->etMenuID;
  QuantityField = w->etOrderNum;
  DishList = w->dbgProjectList;
  AddButton = w->btAddMenu;
  CustomerField = w->etCustomInfo;
  CustomMobField = w->etCustomMob;
  AddressField = Window == TWindow::TakeAway ? w->etMemoInfo : nullptr;
  OkButton = dynamic_cast<TWinControl*>(w->FindComponent("btOK"));
  HeldList = nullptr;
  MemberField = w->etMemberCode;
  ReadCardButton = w->btReadCard;
  EditButton = dynamic_cast<TWinControl*>(w->FindComponent("btEditMenu"));
  OrderLines = GiftButton = MemoButton = ReturnButton = nullptr;
}

// The line the order's grid has chosen (its cursor's row, as the
// cashier sees it highlighted) by its sort number; -1 when none is.
int CounterRound::ChosenLine() const {
  TDataSet* lines = nullptr;
  if (auto* cashier = dynamic_cast<TKCGLMDMainForm*>(Main)) lines = cashier->asOLFKC;
  else if (DinDB) lines = DinDB->asOthOrderListFind;
  if (!lines || !lines->Active() || lines->IsEmpty()) return -1;
  return lines->FieldByName("SortID")->AsInteger();
}

// Runs one sequence from a fresh start (no orders stored) and answers the
// first rule that broke, empty when all held.
String CounterRound::RunSequence(const std::vector<TBurst>& bursts, TPrinter printer) {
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
  // The checkout's money settings of the sequence: the whole-bill discount
  // (a due with fractions of a fen), whole-yuan rounding or truncation,
  // the points paid member orders earn.
  Exec(String("update SysConfigure set StartupDiscount = ") +
       (Discounted ? "1" : "0") + ", Discount = " + CurrToStr(Currency::FromRaw(Settings.WholeBill)) +
       ", AutodRound = " + (Settings.AutodRound ? "1" : "0") + ", AutoTruncInt = " +
       (Settings.AutoTruncInt ? "1" : "0") + ", MemberPaySum = " + (Settings.MemberPaySum ? "1" : "0") +
       ", PaySumCoef = " + IntToStr(Settings.PaySumCoef));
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
  // The order slips' printer (the kitchen's port).
  fs::remove(Folder + "PrinterCOM1.bin");
  RecalledMemo.reset();
  RecalledOrder.clear();
  CheckoutSeen = nullptr;
  SlipsWanted.clear();
  SettleFrom = 0;
  EditEntry = nullptr;
  AddressBeforeEdit.reset();
  EditFinished = false;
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
    MemberField = ReadCardButton = CustomMobField = AddressField = nullptr;
    TIdleScript login({[] { Press(VK_TAB); }, [] { Type("583160"); }, [] { Press(VK_F5); }});
    login.Attach();
    Main->Show();
    Pump();
    login.Detach();
    // The held list lives in the data module the windows share: a search
    // typed into the window of the sequence before (its quick input, F1)
    // would still filter it. Each sequence starts with every held order
    // listed, as the program's one cashier window starts.
    TADOQuery* held = DinDB->asOthOrderInfoGD;
    held->Close();
    held->SQL()->SetText(TTempOrderAppendForm::HeldOrdersSql(""));
    held->Open();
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
  MemoStart.clear();
  SequenceTyped.clear();
  // (The take-away entry stores its 送餐地址; its 订单备注 is the kitchen
  // slip's title, never stored.)
  if (auto* w = dynamic_cast<TWinControl*>(Main->FindComponent(Window == TWindow::TakeAway ? "etMemoInfo" : "etOrderMeno")))
    MemoStart = w->Text();
  // (送餐地址 starts with what the entry opened with.)
  if (Window == TWindow::TakeAway) Customer.Address = MemoStart;
  if (Window == TWindow::Cashier) MemoStart += "送号桌0123456789";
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

// Types the next burst, noting what it may add to the order on screen.
void CounterRound::Feed() {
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
  // The take-away entry 修改 opened from the list on the stored order: its
  // keys are modelled from here as the first entry's were, until it closes.
  if (List && !FeedingBox && !EditEntry)
    if (auto* entry = dynamic_cast<TOtherOrderKCForm*>(WaitingModalForm())) StartEdit(entry);
  // (Keys typed into an entry are modelled; the list's keys add nothing.)
  const bool entryKeys = !List || EditEntry;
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
  // A recalled order's memo in the checkout as it opens, on the order
  // slip F9 prints; a key that may change the remark ends what the model
  // knows of it.
  if (Window == TWindow::Cashier && Main) {
    RemarkAtFeed = CustomerField->Text();
    RemarkAtFeedOrder = CurrentOrder();
    CheckCheckoutMemo();
    if (RecalledMemo && MayTypeRemark(b, startsIn)) RecalledMemo.reset();
    if (RecalledMemo && CurrentOrder() == RecalledOrder && !b.Keys.empty() && b.Keys[0].Vk == VK_F9 &&
        b.Keys[0].Mods == 0 && !FeedingBox && startsIn != TFocus::Unknown && startsIn != TFocus::Elsewhere &&
        Count("OrderList", "OrderID = '" + RecalledOrder + "'") > 0) {
      SlipsWanted.emplace_back(RecalledOrder, *RecalledMemo);
      Stats.Slips++;
    }
  }
  // The line the order's grid has chosen, and the order's lines, for a
  // burst that may act on it.
  Cursor = TCursor{};
  if (entryKeys && !b.Keys.empty() && !FeedingBox && startsIn != TFocus::Unknown && startsIn != TFocus::Elsewhere) {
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
  if (entryKeys && Window == TWindow::TakeAway) {
    const HWND f = GetFocus();
    auto in = [f](TWinControl* w) {
      return f && w && w->HandleAllocated() && (w->Handle() == f || IsChild(w->Handle(), f));
    };
    ModelCustomer(b, startsIn, startsIn == TFocus::Other && in(CustomerField),
                  startsIn == TFocus::Other && in(CustomMobField), startsIn == TFocus::Other && in(AddressField));
  }
  if (entryKeys) Model(FedOrder, b, 0, startsIn);
  for (const TPress& p : b.Keys)
    if (!entryKeys && p.Vk == VK_SPACE) Logs[FedOrder].Space = true;
  AfterClick = false;
  for (const TPress& p : b.Keys)
    AfterClick = AfterClick || (!p.Click.empty() && (p.Double || (p.Click != "code" && p.Click != "customer" &&
                                                                    p.Click != "member" && p.Click != "address" &&
                                                                    p.Click != kTabTo &&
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

// The take-away entry opened again from the list: its controls are the ones
// clicked and its focus the one read; its dish entry starts empty at the
// quantity 1, its 送餐地址 with the address the order was stored with (as
// the keys left it when the order was finished, else as stored).
void CounterRound::StartEdit(TOtherOrderKCForm* entry) {
  EditEntry = entry;
  Controls(entry);
  Stats.EditsOpened++;
  Entry = TEntry{};
  LastFocus = TFocus::Unknown;
  AddressBeforeEdit = Customer.Address;
  if (!Customer.Address) {
    auto h = Query("select MemoInfo from OrderInfo where OrderID = '" + CurrentOrder() + "'");
    if (!h->Eof()) Customer.Address = h->FieldByName("MemoInfo")->AsString();
  }
  Customer.AddressAtEnd = Customer.AddressSelected = false;
  EditWatch.Old = entry->OnClose;
  EditWatch.Closed = [this](TModalResult result) { EndEdit(result); };
  entry->OnClose = TCloseEvent(&EditWatch, &TCloseWatch::Close);
}

// The edit's entry closes: finished (完成订餐), the address it held is the
// order's; left otherwise, its head is not written again and the order
// keeps the address it had. The list is typed into again.
void CounterRound::EndEdit(TModalResult result) {
  EditEntry->OnClose = EditWatch.Old;
  if (result == mrOk) {
    EditFinished = true;
    Stats.EditsFinished++;
  } else {
    Customer.Address = AddressBeforeEdit;
  }
  EditEntry = nullptr;
  if (auto* first = dynamic_cast<TOtherOrderKCForm*>(Main)) Controls(first);
  LastFocus = TFocus::Unknown;
}

// A click on a control of the window by its name, when it is shown and
// takes clicks (a modal dialog over it takes none).
TWinControl* CounterRound::Clicked(const String& name) const {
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
         : name == "address"       ? AddressField
         : name == "edit order" && List ? dynamic_cast<TWinControl*>(List->FindComponent("btEdit"))
                                   : nullptr;
}

// Whether a click on it now reaches it: shown, taking clicks, no dialog
// over the window.
bool CounterRound::Clickable(const String& name) const {
  TWinControl* w = Clicked(name);
  if (!w || !w->HandleAllocated() || !IsWindowVisible(w->Handle()) || !IsWindowEnabled(w->Handle())) return false;
  // (The take-away list's 修改 while nothing is open over the list; the
  // take-away entry it opens takes clicks as the first entry did.)
  if (name == "edit order") return WaitingModalForm() == nullptr;
  return (WaitingModalForm() == nullptr || WaitingModalForm() == EditEntry) && FocusNow() != TFocus::Elsewhere;
}

void CounterRound::ClickOn(const String& name, bool twice) {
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
void CounterRound::Note() {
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
    // Its memo stored as it left the screen (none: nothing stored, and a
    // later order may take its id).
    auto h = Query("select MemoInfo from OrderInfo where OrderID = '" + FedOrder + "'");
    left.MemoLast.reset();
    if (!h->Eof()) left.MemoLast = h->FieldByName("MemoInfo")->AsString();
    // The cashier window's remark as the order left the screen with a
    // head: what the burst that took it away found there, where that burst
    // was one key that types nothing (an answer, a click, Enter, an
    // F-key).
    left.RemarkLeft.reset();
    if (Window == TWindow::Cashier && left.MemoLast && Fed && Fed->Keys.size() == 1 && RemarkAtFeedOrder == FedOrder) {
      const TPress& k = Fed->Keys[0];
      if (!(k.Vk == 0 && k.Click.empty()) && k.Vk != 'V' && k.Vk != VK_BACK && k.Vk != VK_DELETE && k.Vk != VK_SPACE)
        left.RemarkLeft = RemarkAtFeed;
    }
  }
  if (Main && CurrentOrder() != FedOrder) CheckRecalledMemo();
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

bool CounterRound::MayTypeRemark(const TBurst& b, TFocus focus) {
  bool moved = focus != TFocus::Code && focus != TFocus::Quantity && focus != TFocus::List &&
               focus != TFocus::Lines && focus != TFocus::Elsewhere;
  for (const TPress& p : b.Keys) {
    const bool changes = (p.Vk == 0 && p.Click.empty()) || (p.Vk == 'V' && (p.Mods & SIM_CONTROL)) ||
                         p.Vk == 'Y' || p.Vk == 'N' || p.Vk == VK_BACK || p.Vk == VK_DELETE || p.Vk == VK_SPACE;
    if (p.Click == "customer" || (changes && moved)) return true;
    // Any other key may take the focus to the remark (Tab, a dialog
    // closed, a click).
    if (!changes) moved = true;
  }
  return false;
}

// A held order back on screen (the cashier window) shows the remark it
// left with, where the keys that brought it back typed nothing after. A
// new order may take the id of an order that left the screen and is no
// longer stored (never given a dish, voided, deleted in the picker): only
// an order held now is one recalled.
void CounterRound::CheckRecalledMemo() {
  RecalledMemo.reset();
  if (Window != TWindow::Cashier || !CustomerField) return;
  const String now = CurrentOrder();
  const auto log = Logs.find(now);
  if (log == Logs.end() || !log->second.RemarkLeft || (Fed && Fed->Keys.size() != 1)) return;
  if (Count("OrderInfo", "OrderID = '" + now + "' and OrderState = '" + OrderStateHeld + "'") == 0) return;
  RecalledMemo = log->second.RemarkLeft;
  RecalledOrder = now;
  if (ShownFault.rfind("screen: remark ", 0) == 0) CustomerField->SetText(ShownFault.substr(15));
  Stats.RecalledMemos++;
  const String shown = CustomerField->Text();
  if (shown == *RecalledMemo) return;
  Fail("memo shown: order " + now + " recalled shows the remark \"" + shown + "\", but it left the screen with \"" +
       *RecalledMemo + "\"");
}

// The checkout opened on a recalled order shows the order's memo.
void CounterRound::CheckCheckoutMemo() {
  auto* checkout = dynamic_cast<TOthCheckOutForm*>(WaitingModalForm());
  if (FeedingBox) return;
  if (!checkout) {
    CheckoutSeen = nullptr;
    return;
  }
  if (checkout == CheckoutSeen) return;
  CheckoutSeen = checkout;
  if (!RecalledMemo || CurrentOrder() != RecalledOrder) return;
  if (ShownFault.rfind("screen: checkout ", 0) == 0) checkout->etMemoInfo->SetText(ShownFault.substr(17));
  Stats.CheckoutMemos++;
  if (checkout->etMemoInfo->Text() != *RecalledMemo)
    Fail("memo in the checkout: order " + RecalledOrder + " recalled shows the memo \"" +
         checkout->etMemoInfo->Text() + "\" in its checkout, but it left the screen with \"" + *RecalledMemo + "\"");
}

// The modal dialogs' idle passes: the next burst, or, once the sequence
// has run out, Escape (and at last a cancel) for what is still open.
void CounterRound::Idle(TObject*, bool& Done) {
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
LRESULT CounterRound::BoxIdle(int Code, WPARAM W, LPARAM L) {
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

// The rule a failure names: the words before its colon where it names its
// rule so ("order memo: order ..."), else its first two words past the
// order's id, the numbers left out ("settled 2 times" and "settled 3
// times" are one rule).
String RuleOf(const String& failure) {
  if (const std::size_t colon = failure.find(": "); colon != String::npos && colon < 40 &&
                                                     failure.find_first_of("0123456789") > colon)
    return failure.substr(0, colon);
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
      Settings = c.Settings;
      const String failure = RunSequence(ParseKeys(c.Keys), c.Printer);
      if (!failure.empty())
        ADD_FAILURE() << failure << "\n  fixed case (" << c.Name << "), " << PrinterName(c.Printer)
                      << SettingsName(c.Discounted, c.Settings) << "\n  keys: " << c.Keys;
    }
  for (int n = round.First; n < round.End(); ++n) {
    std::mt19937 random = harness::SequenceRandom(round.Seed, name, n);
    TPick pick(random);
    std::mt19937 lineRandom = harness::SequenceRandom(round.Seed, String(name) + " lines", n);
    TPick linePick(lineRandom);
    const int r = pick.Below(100);
    const TPrinter printer = r < 78 ? TPrinter::Answers : r < 94 ? TPrinter::OutOfPaper : TPrinter::Hangs;
    Discounted = pick.Chance(50);
    // The other money settings from a stream of their own (the keys stay
    // what they were): whole-yuan rounding, truncation or both in some
    // sequences, a whole-bill factor of its own, points per 1, 2 or 3 yuan
    // or none.
    std::mt19937 settingsRandom = harness::SequenceRandom(round.Seed, String(name) + " settings", n);
    TPick settingsPick(settingsRandom);
    Settings = TMoneySettings{};
    const int whole = settingsPick.Below(100);
    Settings.AutodRound = whole < 20 || whole >= 90;
    Settings.AutoTruncInt = (whole >= 20 && whole < 40) || whole >= 90;
    Settings.WholeBill = settingsPick.One(std::vector<long long>{8500, 8800, 9500, 10000});
    Settings.MemberPaySum = settingsPick.Chance(85);
    Settings.PaySumCoef = 1 + settingsPick.Below(3);
    std::vector<TBurst> bursts;
    // Roads added later draw from a stream of their own too: the take-away
    // entry's delivery address, a memo for an order held and recalled and
    // its order slip.
    std::mt19937 extraRandom = harness::SequenceRandom(round.Seed, String(name) + " extra", n);
    TPick extraPick(extraRandom);
    const int actions = 4 + pick.Below(14);
    // At the cashier window an action on a line chosen in the order's grid
    // follows now and then, drawn from a stream of its own, so that the
    // other actions stay what they were.
    // The cashier window's remark changed after a dish, from a stream of
    // its own too.
    std::mt19937 remarkRandom = harness::SequenceRandom(round.Seed, String(name) + " remarks", n);
    TPick remarkPick(remarkRandom);
    for (int i = 0; i < actions; ++i) {
      AddAction(pick, bursts, window, extraPick);
      if (window == TWindow::Cashier && linePick.Chance(15)) AddLineAction(linePick, bursts);
      if (window == TWindow::Cashier && remarkPick.Chance(10)) AddRemark(remarkPick, bursts);
      if (window == TWindow::TakeAway && extraPick.Chance(12)) AddAddress(extraPick, bursts);
    }
    if (window == TWindow::TakeAway && pick.Chance(70)) {
      // A box left open closed, a dish added in the code field (over
      // what it holds), the order finished (完成订餐, F5 or a click) and
      // settled from the take-away list as its cashier does: F5 on the
      // order, perhaps an amount, OK, yes, Enter on the message.
      bursts.push_back(One(Key(VK_ESCAPE)));
      // More orders of members: a member typed into the member field
      // (over what it holds), drawn from a stream of its own.
      std::mt19937 memberRandom = harness::SequenceRandom(round.Seed, String(name) + " members", n);
      TPick memberPick(memberRandom);
      if (memberPick.Chance(60)) {
        bursts.push_back(One(Click("member")));
        bursts.push_back(
            TBurst{{Key(VK_END), Key(VK_HOME, SIM_SHIFT), Typed(memberPick.One(kMemberTexts)), Key(VK_RETURN)}});
        // (A box the lookup shows, listing several members, is closed
        // before the keys go on: keys fed to it leave the model unsure of
        // the member.)
        bursts.push_back(One(Click(kCloseBoxes)));
        // Then now and then 读卡, half of the times with no card on the
        // reader (the member and the customer stay), and the box it may
        // show closed.
        if (memberPick.Chance(40)) {
          TPress card = Click("read card");
          card.Text = memberPick.Chance(50) ? String() : memberPick.One(kCards);
          bursts.push_back(One(card));
          bursts.push_back(One(Click(kCloseBoxes)));
        }
      }
      if (extraPick.Chance(45)) AddAddress(extraPick, bursts);
      if (pick.Chance(85)) {
        bursts.push_back(One(Click("code")));
        bursts.push_back(TBurst{{Key(VK_END), Key(VK_HOME, SIM_SHIFT), Typed(pick.One(kRealCodes))}});
        bursts.push_back(One(Key(VK_RETURN)));
      }
      bursts.push_back(One(pick.Chance(70) ? Key(VK_F5) : Click("ok")));
      bursts.push_back(One(Click(kListClick)));
      // Now and then the order opened again from the list (修改) before it
      // is settled.
      if (extraPick.Chance(30)) AddEditOrder(extraPick, bursts);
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
                  << PrinterName(printer) << SettingsName(Discounted, Settings) << "\n  keys: " << Describe(shortest) << "\n  (" << bursts.size()
                  << " bursts before shortening: " << Describe(bursts) << ")\n  again alone: "
                  << harness::RunAgain("harness_counter", String("CounterRound.") + name, round.Seed, n);
  }
  for (const auto& [rule, times] : broken) std::printf("broken %d times: %s\n", times, rule.c_str());
  std::printf("%d sequences run (with shortening), %d orders settled (%d of members), %d held, %d lines stored "
              "(%d adds the model was certain of); split checkouts: %d with cash, %d with vouchers, %d with a "
              "card; %d on account, %d free, %d returned; on the line chosen: %d 退菜, %d 赠菜, %d memos OK'd, "
              "%d quantities typed; %d delivery addresses compared; %d take-away orders opened again by 修改 (%d "
              "finished again); memos of recalled orders compared: %d on "
              "screen, %d in the checkout, %d on the slip\n",
              Stats.Sequences, Stats.Settled, Stats.MemberOrders, Stats.Held, Stats.Lines, Stats.Certain,
              Stats.SplitCash, Stats.SplitToken, Stats.SplitCard, Stats.OnAccount, Stats.Free, Stats.Returned,
              Stats.Returns, Stats.Gifts, Stats.Memos, Stats.Edits, Stats.Addresses, Stats.EditsOpened, Stats.EditsFinished,
              Stats.RecalledMemos, Stats.CheckoutMemos, Stats.Slips);
}


TEST_F(CounterRound, CashierWindow) { RunRound(TWindow::Cashier, "CashierWindow"); }

TEST_F(CounterRound, CounterSale) { RunRound(TWindow::CounterSale, "CounterSale"); }

TEST_F(CounterRound, TakeAway) { RunRound(TWindow::TakeAway, "TakeAway"); }

}  // namespace counter_harness
