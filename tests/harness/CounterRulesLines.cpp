// The counter's rules on lines: every line at the fixture's price and put
// there by an add key (lines and add keys matched one to one), every add
// the model is certain of left its line; a line chosen in the grid and
// given free, a memo or returned changed that line and no other.
#include "CounterRound.h"

namespace counter_harness {

void CounterRound::CheckLineRules(const TStored& s) {
  // Each line as the actions on the line chosen left it (赠菜: a gift,
  // or none again; 修改备注: the memo OK'd), and no other line changed by
  // them: a gift's name ends in "(赠)" and its 打折 is 0, any other line
  // holds its dish's name and 打折 1.
  for (const auto& [id, list] : s.Lines) {
    for (const TLine& l : list) {
      const TLineWant& w = s.Wants.at({id, l.Sort});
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
    if (const auto held = s.Lines.find(id); held != s.Lines.end())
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
  for (const auto& [id, list] : s.Lines) {
    for (const TLine& l : list)
      if (FixturePrice(l.Dish) >= 0 && l.Price != FixturePrice(l.Dish)) {
        Fail("order " + id + " holds dish " + l.Dish + " at the price " + CurrToStr(Currency::FromRaw(l.Price)) +
             ", not the dish's " + CurrToStr(Currency::FromRaw(FixturePrice(l.Dish))));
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
    const auto held = s.Lines.find(id);
    if (id.empty() || (held != s.Lines.end() && !held->second.empty()) || log.MayVoid) continue;
    for (const TAdd& a : log.Adds)
      if (a.Certain) {
        Fail("lost line: order " + id + " holds no line, but the add key " + a.Key + " (" + a.Dish + " at " +
             Yuan(a.Quantity) + ", the order open) left no line of its own");
        break;
      }
  }
}

// Each rule on lines finds the fault it exists for.
const TRuleCase kLineRuleCases[] = {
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
    // The gift's columns one at a time: its state, its 打折, its name; a
    // line no action reached made a gift in one column only.
    {"gift line", TWindow::Cashier, false, kGiftSecond, "update OrderList set MenuState2 = 0 where SortID = 2"},
    {"gift line", TWindow::Cashier, false, kGiftSecond, "update OrderList set Discount = 1 where SortID = 2"},
    {"gift line", TWindow::Cashier, false, kGiftSecond,
     "update OrderList set MenuName = '宫保鸡丁盖饭' where SortID = 2"},
    {"gift line", TWindow::Cashier, false, kGiftSecond, "update OrderList set Discount = 0 where SortID = 1"},
    {"gift line", TWindow::Cashier, false, kGiftSecond,
     "update OrderList set MenuName = '青椒肉丝盖饭(赠)' where SortID = 3"},
    // A line's quantity alone.
    {"lost line", TWindow::Cashier, false, kSettle, "update OrderList set MenuNum = 2 where MenuID = '01002'"},
    // The dish added in the take-away entry opened again from the list (修改)
    // not stored.
    {"lost line", TWindow::TakeAway, false, kEditedAddress, "delete from OrderList where MenuID = '01002'"},
    // The memo on the first line, not the one chosen.
    {"line memo", TWindow::Cashier, false, kMemoSecond,
     "update OrderList set MenuMemo = case SortID when 1 then '少辣' else '' end"},
    // 退菜 on the line after the one chosen.
    {"returned line", TWindow::Cashier, false, kReturnFirst,
     "update OrderList set SortID = 1, MenuID = '01001', MenuName = '鱼香肉丝盖饭', Price = 17.5 where SortID = 2"},
};

TEST_F(CounterRound, LineRulesFindTheirFaults) { ExpectRulesFind(kLineRuleCases); }

}  // namespace counter_harness
