// What the counter harness expects of the keys pressed: the dish entry,
// the member and customer fields, the split and the line dialogs as the
// keys left them, each order's add keys and actions on its lines, and what
// the stored rows must then hold (amounts, dues, members).
#include "CounterRound.h"

namespace counter_harness {

// The keys of a burst as they reach the customer fields, from the focus
// the burst starts in (`inInfo`: in 客户信息). Typing there goes on at
// the caret; keys typed where the focus is not known may reach either
// field, or the member's; a key that moves the focus leaves it unknown.
void CounterRound::ModelCustomer(const TBurst& b, TFocus focus, bool inInfo, bool inMob, bool inAddress) {
  TCustomerEntry& c = Customer;
  for (const TPress& p : b.Keys) {
    const bool text = (p.Vk == 0 && p.Click.empty()) || (p.Vk == 'V' && (p.Mods & SIM_CONTROL));
    const bool changes =
        text || p.Vk == 'Y' || p.Vk == 'N' || p.Vk == VK_BACK || p.Vk == VK_DELETE || p.Vk == VK_SPACE;
    if (!p.Click.empty()) {
      // The member field entered, or a card read: the member looked up (a
      // read with no card on the reader looks nobody up).
      if (p.Click == "member" || (p.Click == "read card" && !p.Text.empty())) c.MemberLooked = true;
      // A click into 客户信息 (or 送餐地址) puts its caret at the end only
      // of an empty text; the next burst finds the focus there.
      if (p.Click == "customer") c.CaretAtEnd = c.Info && c.Info->empty();
      if (p.Click == "address") {
        c.AddressAtEnd = c.Address && c.Address->empty();
        c.AddressSelected = false;
      }
      focus = TFocus::Unknown;
      inInfo = inMob = inAddress = false;
      continue;
    }
    if (inAddress) {
      // Typed text goes on at the end, or replaces the text selected (End,
      // then Shift+Home); Enter goes on to the dish code.
      if (p.Vk == 0 && c.Address && (c.AddressAtEnd || c.AddressSelected)) {
        c.Address = (c.AddressSelected ? String() : *c.Address) + p.Text;
        c.AddressAtEnd = true;
        c.AddressSelected = false;
        continue;
      }
      if (changes) {
        c.Address.reset();
        continue;
      }
      if (p.Vk == VK_END && p.Mods == 0) {
        c.AddressAtEnd = true;
        c.AddressSelected = false;
        continue;
      }
      if (p.Vk == VK_HOME) {
        c.AddressSelected = p.Mods == SIM_SHIFT && c.AddressAtEnd;
        c.AddressAtEnd = false;
        continue;
      }
      focus = TFocus::Unknown;
      inAddress = false;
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
      c.Address.reset();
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

std::set<String> CounterRound::MembersFound(const String& text) const {
  const String t = Trim(text);
  if (t.empty() || t == kWalkIn) return {kWalkIn};
  if (const TMember* m = MemberOf(t)) return {m->InUse ? m->Code : String(kWalkIn)};
  // The whole name, then a part of the code, then a part of the name.
  enum { kWholeName, kPartOfCode, kPartOfName };
  for (const int step : {kWholeName, kPartOfCode, kPartOfName}) {
    std::vector<const TMember*> hits;
    for (const TMember& m : Members)
      if (step == kWholeName ? m.Name == t : (step == kPartOfName ? m.Name : m.Code).find(t) != String::npos)
        hits.push_back(&m);
    if (hits.size() == 1) return {hits[0]->InUse ? hits[0]->Code : String(kWalkIn)};
    if (hits.size() > 1) return {kWalkIn};
  }
  return {kWalkIn};
}

void CounterRound::ReadMembers() {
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

void CounterRound::ReadDishes() {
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

// The dishes a text in the code field finds: its code or quick code
// holds the text (the search's rule, which takes the first found when no
// code is the text itself).
std::set<String> CounterRound::Found(const String& text) const {
  std::set<String> out;
  for (const String& t0 : {Lower(Trim(text)), Lower(Trim(Narrow(text)))}) {
    if (t0.empty()) continue;
    for (const TDish& d : Dishes)
      if (Lower(d.Id).find(t0) != String::npos || Lower(d.Quick).find(t0) != String::npos) out.insert(d.Id);
  }
  return out;
}

CounterRound::TLineWant CounterRound::LineWant(const String& id, int sort, const String& dish) const {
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

// The add keys of a burst, modelled from the focus it starts in.
void CounterRound::Model(const String& order, const TBurst& b, std::size_t from, TFocus focus) {
  TOrderLog& log = Logs[order];
  // The order's texts (its memo, its customer) hold only what was typed or
  // pasted while it was on screen.
  for (std::size_t k = from; k < b.Keys.size(); ++k) {
    const TPress& p = b.Keys[k];
    if ((p.Vk == 0 && p.Click.empty()) || (p.Vk == 'V' && (p.Mods & SIM_CONTROL))) {
      log.Typed += p.Text;
      SequenceTyped += p.Text;
    }
    // Y and N answer a question, or type themselves into a text field.
    if ((p.Vk == 'Y' || p.Vk == 'N' || p.Vk == VK_SPACE) && p.Mods == 0) {
      const String typed = p.Vk == VK_SPACE ? String(" ") : p.Vk == 'Y' ? String("yY") : String("nN");
      log.Typed += typed;
      SequenceTyped += typed;
    }
  }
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
    // members' codes); with no card it changes nothing (a box says so).
    if (p.Click == "member") {
      focus = TFocus::Unknown;
      continue;
    }
    if (p.Click == "read card") {
      const String serial = p.Text;
      if (serial.empty()) {
        focus = TFocus::Unknown;
        continue;
      }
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
              const std::vector<String> points = harness::Characters(c);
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
void CounterRound::LineAction(const String& order, TLineKind kind, const String& key, bool sure) {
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
void CounterRound::NoteReturn(const String& order, const String& key, bool sure) {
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
CounterRound::TPendingLine CounterRound::TakePending() {
  TPendingLine l = Pending;
  Pending = TPendingLine{};
  if (l.Feed != Feeds - 1) l = TPendingLine{Feeds, FedOrder, kAnyLine, false, "a key not followed"};
  return l;
}

// The keys of a burst typed into the split dialog, from the control that
// has the focus: Space on a part's box ticks it (its amount 0, selected,
// the focus in it) or unticks it (0 again); typing goes into the part's
// amount (over it while selected), Tab from the card's amount on to the
// card's number; F5, or Enter or Space on OK, OKs what the parts hold.
// Keys whose effect is not followed leave the split unknown.
void CounterRound::ModelSplit(TUnionCheckoutForm* f, const TBurst& b) {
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
void CounterRound::NoteSplit() {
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
void CounterRound::ModelEdit(TMenuNumFrom* f, const TBurst& b) {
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
void CounterRound::ModelMemo(TOrderMemoForm* f, const TBurst& b) {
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

// --- what the stored rows must hold ------------------------------------------

long long CounterRound::FixturePrice(const String& dish) const {
  for (const TDish& d : Dishes)
    if (d.Id == dish) return d.Price;
  return -1;
}

long long CounterRound::AmountOf(const TStored& s, const String& id) const {
  long long fen = 0;
  const auto list = s.Lines.find(id);
  if (list == s.Lines.end()) return 0;
  for (const TLine& l : list->second) {
    const TLineWant& w = s.Wants.at({id, l.Sort});
    const bool gift = w.Gift.size() == 1 ? *w.Gift.begin() : l.State2 == 2;
    if (l.Quantity > 0 && !gift) fen += RoundDiv(l.Quantity * FixturePrice(l.Dish), 10000);
  }
  return fen;
}

long long CounterRound::ModelAmount(const TStored& s, const String& id) const {
  const auto found = Logs.find(id);
  if (found == Logs.end() || found->second.Adds.empty() || !found->second.Removals.empty() ||
      !found->second.Edits.empty() || !found->second.Acts.empty())
    return AmountOf(s, id);
  long long fen = 0;
  for (const TAdd& a : found->second.Adds) {
    if (!a.Certain) return AmountOf(s, id);
    fen += RoundDiv(a.Quantity * FixturePrice(a.Dish), 10000);
  }
  return fen;
}

std::set<String> CounterRound::ChosenMembers() const {
  std::set<String> chosen;
  if (Window != TWindow::TakeAway) chosen.insert(kWalkIn);
  else if (MemberEntry.Wild)
    for (const TMember& m : Members) chosen.insert(m.InUse ? m.Code : String(kWalkIn));
  else
    for (const String& t : MemberEntry.Texts)
      for (const String& c : MembersFound(t)) chosen.insert(c);
  return chosen;
}

long long CounterRound::FactorOf(const TStored& s, const String& code, const String& state) const {
  const TMember* member = MemberOf(code);
  if (!Stored(state) || !member || s.Chosen.count(code) == 0 || code == kWalkIn) return 10000;
  return member->Factor;
}

// A factor the checkout takes: above 0 and at most 1, whatever its
// decimals; any other gives no discount.
static bool FactorTaken(long long factor) { return factor > 0 && factor <= 10000; }

long long CounterRound::WholeBillOf() const {
  return Discounted && FactorTaken(Settings.WholeBill) ? Settings.WholeBill : 10000;
}

// An amount in ten-thousandths of a yuan made the due, in fen: whole-yuan
// rounding takes the next yuan from a half up (and truncation then changes
// nothing), truncation alone cuts to the yuan, and with neither the due is
// rounded to the fen (halves away from zero).
static long long DueFen(long long raw, const TMoneySettings& s) {
  if (s.AutodRound) return (raw / 10000 + (raw % 10000 >= 5000 ? 1 : 0)) * 100;
  if (s.AutoTruncInt) return raw / 10000 * 100;
  long long fen = raw / 100;
  if (raw % 100 >= 50) ++fen;
  return fen;
}

// The amount, with the whole-bill factor when it is on and taken and the
// member's factor, each to the four decimals money holds (halves to even),
// then made whole yuan or fen by the settings.
long long CounterRound::DueOf(long long amount, long long factor) const {
  long long raw = amount * 100;
  raw = RoundEven(raw * WholeBillOf(), 10000);
  if (FactorTaken(factor)) raw = RoundEven(raw * factor, 10000);
  return DueFen(raw, Settings);
}

long long CounterRound::HeldDueOf(long long amount) const {
  if (!Settings.AutodRound && !Settings.AutoTruncInt) return amount;
  return DueFen(amount * 100, Settings);
}

// One point per PaySumCoef whole yuan of the due (none below 1); points
// and consumption only while MemberPaySum is on.
std::pair<int, long long> CounterRound::EarnedOf(long long due) const {
  if (!Settings.MemberPaySum) return {0, 0};
  return {Settings.PaySumCoef >= 1 ? static_cast<int>(due / 100 / Settings.PaySumCoef) : 0, due * 100};
}
}  // namespace counter_harness
