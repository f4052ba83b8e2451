// Grid family A's filter dialog, driven by keys: a grid over a small table
// of texts, whole numbers and money (rows with nulls, empty texts, upper and lower
// case, Chinese, the words "or", "and" and "null" inside stored values), its
// filter dialog opened, a field chosen by the arrow keys, values typed into
// the value field (texts, lists joined by "or" and "and", the null word,
// numbers and signs, letters for a number), the caret moved and the value
// rubbed out, the match type and the case box clicked, the value cleared by
// its button, then OK (its button, or Enter) or Escape (or Cancel); some
// sequences open the dialog a second time on what the first left.
// The harness follows what the value field holds for each field, key by
// key, and works out itself which of the fixture's rows match, from the
// rows as it inserted them, never from the program. Money is shown as the
// program's lists show it ("#0.00"), so that a stored amount with three or
// four decimals shows another amount than it holds: a value matched at the
// start or anywhere is found in the shown text, an exact value by the amount
// stored. After each opening:
//  - OK'd, the rows the grid shows are exactly those whose stored values
//    match every field's value as typed ("rows after OK");
//  - left with Escape or Cancel, the grid shows the rows it showed before
//    ("rows after cancel");
//  - a value a whole-number field cannot hold keeps the dialog open at OK,
//    a value it can hold never does ("OK refused", "OK took");
//  - it closes without OK when asked ("closes": a window that will not is
//    let go, not waited for); no box appeared and nothing raised.
// The matching, by the record matcher's rules: a value is read as words
// (blanks between them); from its second word on, the first word "or" or
// "and" (case ignored) makes it a list whose tokens lie between such words,
// else it is one token, its words joined by single blanks; a token "null"
// (case ignored) matches an empty value; any other token matches the
// value's text (a whole number in its digits, money as shown), both
// upper-cased unless the case box is ticked, at its start, anywhere in it,
// or exactly (a whole number or an amount exactly by its value); an OR list matches when a token does, an
// AND list when every token does; a row is shown when every field's value
// matches. Where the model cannot say for certain (the caret not followed,
// keys typed off the value field, a token a whole-number field may or may
// not take, a list with an empty token) the sequence is checked no further;
// the round counts those.
#include "ShownStoredRound.h"
#include "wwfltdlg.h"
#include "wwfltfrm.h"

namespace shown_stored {
namespace {

constexpr std::uint32_t kFilterSeed = 20261214;
constexpr int kFilterCount = 400;

// The fixture: Id and Qty whole numbers, Name and Code texts, Price money
// (nullptr: null). The amounts have two, three and four decimals, one that
// shows rounded up to the next whole amount, a negative one and zero.
struct TFilterRow {
  int Id;
  const char* Name;
  const char* Code;
  const char* Qty;
  const char* Price;
};
const TFilterRow kFilterRows[] = {
    {1, "Cola", "C01", "2", "12.5"},          {2, "cola zero", "c02", "12", "12.05"},
    {3, "可乐", "K1", nullptr, "1.2345"},     {4, "宫保鸡丁", "GB", "21", "21.999"},
    {5, "Tea or Coffee", "T1", "0", "0"},     {6, "", "E", "1", "-3.2"},
    {7, nullptr, nullptr, "120", nullptr},    {8, "COLA", "C10", "-3", "100"},
    {9, "Juice and Tea", "J%", "5", "0.05"},  {10, "Ice_Tea", "I_1", "11", "2"},
    {11, "王小明", "null", "100", "1234.5678"}, {12, "cola", "2", "2", "12.5"},
};
// The fields in the order the dialog lists them.
const std::vector<String> kFilterFields = {"Id", "Name", "Code", "Qty", "Price"};
bool WholeNumberField(const String& field) { return field == "Id" || field == "Qty"; }
bool MoneyField(const String& field) { return field == "Price"; }

// An amount written plainly ("-12.5", "3"), in ten-thousandths of a yuan
// when it has at most four decimals and fits: the harness's own reading.
std::optional<long long> PlainAmount(const String& t) {
  const std::size_t digits = t[0] == '-' ? 1 : 0, point = t.find('.');
  const String whole = t.substr(digits, point == String::npos ? String::npos : point - digits);
  const String decimals = point == String::npos ? String() : t.substr(point + 1);
  auto allDigits = [](const String& d) { return !d.empty() && d.find_first_not_of("0123456789") == String::npos; };
  if (!allDigits(whole) || (point != String::npos && !allDigits(decimals)) || whole.size() > 12 ||
      decimals.size() > 4)
    return std::nullopt;
  long long v = std::stoll(whole) * 10000 + (decimals.empty() ? 0 : std::stoll((decimals + "000").substr(0, 4)));
  return t[0] == '-' ? -v : v;
}

// An amount shown as the lists show money ("#0.00"): rounded to the fen,
// half away from zero (the fixture has no amount half-way between two).
String ShownAmount(long long tenThousandths) {
  const long long a = tenThousandths < 0 ? -tenThousandths : tenThousandths, fen = (a + 50) / 100;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", tenThousandths < 0 && fen != 0 ? "-" : "", fen / 100, fen % 100);
  return buf;
}

// A row's value of a field as the matcher reads it: a whole number in its
// digits, money as shown, a text as stored; empty for null.
String ValueText(const TFilterRow& r, const String& field) {
  if (field == "Id") return IntToStr(r.Id);
  if (MoneyField(field)) return r.Price ? ShownAmount(*PlainAmount(r.Price)) : String();
  const char* v = field == "Name" ? r.Name : field == "Code" ? r.Code : r.Qty;
  return v ? String(v) : String();
}

// Texts typed into the value field: names, codes, whole numbers, a few
// amounts.
const std::vector<String> kFilterTexts = {"Cola", "cola", "C", "c0", "可", "乐", "可乐", "Tea", "tea or cola",
                                          "Cola or 可乐", "Tea and Ice", "null", "NULL", "1", "2", "12", "0",
                                          "-3", "%", "_", "or", "x", "1 or 2", "2 or null", "王", "Ice_", "C1",
                                          " 2", "and", "a", "12.5", "1.23"};
// Texts typed mostly where the amount is chosen: amounts as stored, as
// shown, rounded otherwise and with a decimal less; lists, the null word,
// parts of a shown amount, and what no amount is.
const std::vector<String> kMoneyTexts = {"12.5", "12.50", "1.23", "1.2345", "22", "22.00", "21.999", "2.0",
                                         "0.05", "-3.2", "-3", "0", "100", "1234.57", "1234.5678", "12.05 or 100",
                                         "1.2345 and 1.23", "2 or null", "null", ".", "1.2", "5", "12x", "￥12"};

// --- steps -----------------------------------------------------------------

enum class TFAct { Open, Type, Key, Click };
struct TFStep {
  TFAct Act;
  String Text;  // typed, or the control clicked
  BYTE Vk = 0;
  UINT Mods = 0;
};
// The controls clicked: the match types, the case box, the value field,
// the value's clear button, OK and Cancel.
const char* const kMatchNames[] = {"exact", "start", "anywhere"};

TFStep OpenDialog() { return {TFAct::Open, String()}; }
TFStep Typed(const String& t) { return {TFAct::Type, t}; }
TFStep Press(BYTE vk, UINT mods = 0) { return {TFAct::Key, "", vk, mods}; }
TFStep ClickOn(const String& control) { return {TFAct::Click, control}; }

String Describe(const TFStep& s) {
  switch (s.Act) {
    case TFAct::Open: return "open the filter dialog";
    case TFAct::Type: return "type " + Quoted(s.Text);
    case TFAct::Click: return "click " + s.Text;
    case TFAct::Key: break;
  }
  const String shift = (s.Mods & SIM_SHIFT) ? "Shift+" : "";
  switch (s.Vk) {
    case VK_RETURN: return "Enter";
    case VK_ESCAPE: return "Escape";
    case VK_BACK: return "Backspace";
    case VK_DELETE: return "Delete";
    case VK_HOME: return shift + "Home";
    case VK_END: return shift + "End";
    case VK_UP: return "Up";
    case VK_DOWN: return "Down";
    default: return "key " + IntToStr(s.Vk);
  }
}
String Describe(const std::vector<TFStep>& steps) {
  String out;
  for (const TFStep& s : steps) out += (out.empty() ? "" : ", ") + Describe(s);
  return out.empty() ? String("(nothing)") : out;
}

// One or two openings of the dialog: the arrows to a field, keys in the
// value field, arrows to another field, the match type and the case box
// clicked (the focus then clicked back into the value, its caret put at
// the end), the clear button; then OK, Enter, Escape or Cancel.
std::vector<TFStep> MakeFilterSequence(TPick& pick) {
  std::vector<TFStep> steps;
  const int openings = pick.Chance(40) ? 2 : 1;
  auto back = [&] {
    if (pick.Chance(85)) {
      steps.push_back(ClickOn("value"));
      steps.push_back(Press(VK_END));
    }
  };
  for (int o = 0; o < openings; ++o) {
    steps.push_back(OpenDialog());
    // (The dialog opens on the first field listed: mostly on to another.)
    // The field the arrows are on, as far as the draw knows (a second
    // opening lists only the fields with criteria): amounts are typed
    // mostly where the amount is.
    int field = pick.Below(static_cast<int>(kFilterFields.size()));
    for (int k = field; k > 0; --k) steps.push_back(Press(VK_DOWN));
    // An amount is found by its shown text or its stored value as the
    // match type says: the type is mostly chosen there first.
    if (MoneyField(kFilterFields[static_cast<std::size_t>(field)]) && pick.Chance(60)) {
      steps.push_back(ClickOn(kMatchNames[pick.Below(3)]));
      back();
    }
    const int actions = 1 + pick.Below(7);
    for (int i = 0; i < actions; ++i) {
      const int r = pick.Below(100);
      if (r < 36) {
        const bool money = MoneyField(kFilterFields[static_cast<std::size_t>(field)]) && pick.Chance(75);
        steps.push_back(Typed(pick.One(money ? kMoneyTexts : kFilterTexts)));
      } else if (r < 52) {
        const bool down = pick.Chance(65);
        steps.push_back(Press(down ? VK_DOWN : VK_UP));
        field = std::clamp(field + (down ? 1 : -1), 0, static_cast<int>(kFilterFields.size()) - 1);
      } else if (r < 72) {
        static const std::vector<std::pair<BYTE, UINT>> kEditKeys = {
            {VK_HOME, 0}, {VK_END, 0}, {VK_HOME, SIM_SHIFT}, {VK_END, SIM_SHIFT}, {VK_BACK, 0}, {VK_DELETE, 0}};
        const auto& k = pick.One(kEditKeys);
        steps.push_back(Press(k.first, k.second));
      } else if (r < 84) {
        steps.push_back(ClickOn(kMatchNames[pick.Below(3)]));
        back();
      } else if (r < 91) {
        steps.push_back(ClickOn("case"));
        back();
      } else if (r < 96) {
        steps.push_back(ClickOn("clear"));
        back();
      } else {
        steps.push_back(Press(VK_RETURN));
      }
    }
    const int end = pick.Below(100);
    steps.push_back(end < 50 ? ClickOn("OK") : end < 75 ? Press(VK_RETURN) : end < 90 ? Press(VK_ESCAPE)
                                                                                    : ClickOn("Cancel"));
  }
  return steps;
}

// --- the model -------------------------------------------------------------

struct TCriterion {
  String Value;
  unsigned char Match = mtStart;
  bool Case = false;
};
using TCriteria = std::map<String, TCriterion>;

String Upper(String s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}
bool SameWord(const String& a, const char* b) { return Upper(a) == Upper(b); }

// The tokens of a value as the matcher reads them, and whether it is a
// list (0 one value, 1 an OR list, 2 an AND list); false where the model
// cannot say (a double quote, an empty token).
bool TokensOf(const String& value, std::vector<String>& tokens, int& op) {
  tokens.clear();
  op = 0;
  if (value.find('"') != String::npos) return false;
  std::vector<String> words;
  String word;
  for (char c : value + " ") {
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  for (std::size_t i = 1; i < words.size() && op == 0; ++i)
    op = SameWord(words[i], "or") ? 1 : SameWord(words[i], "and") ? 2 : 0;
  String token;
  for (const String& w : words) {
    if (op != 0 && SameWord(w, op == 1 ? "or" : "and")) {
      if (token.empty()) return false;
      tokens.push_back(token);
      token.clear();
      continue;
    }
    token += (token.empty() ? "" : " ") + w;
  }
  if (token.empty()) return false;
  tokens.push_back(token);
  return true;
}

// Whether a number field takes a value: 1 it does, 0 it refuses it, -1 not
// known to the model. Texts take any value; money any plain amount, none
// with a letter or a sign of its own.
int Fits(const String& field, const String& value) {
  if (value.empty() || !(WholeNumberField(field) || MoneyField(field))) return 1;
  std::vector<String> tokens;
  int op = 0;
  if (!TokensOf(value, tokens, op)) return -1;
  int fits = 1;
  for (const String& t : tokens) {
    if (SameWord(t, "null")) continue;
    if (MoneyField(field)) {
      if (PlainAmount(t)) continue;
      if (t.find_first_not_of("0123456789.-+eE") != String::npos) return 0;
      fits = -1;
      continue;
    }
    const std::size_t digits = t.find_first_not_of("0123456789", t[0] == '-' ? 1 : 0);
    const std::size_t count = t.size() - (t[0] == '-' ? 1 : 0);
    if (digits == String::npos && count >= 1 && count <= 9) continue;
    if (t.find_first_not_of("0123456789+- ") != String::npos) return 0;
    fits = -1;
  }
  return fits;
}

// Whether a row's value matches a criterion (whose value the model is sure
// of: TokensOf and Fits said so).
bool Matches(const TFilterRow& row, const String& field, const TCriterion& c) {
  std::vector<String> tokens;
  int op = 0;
  TokensOf(c.Value, tokens, op);
  const String text = ValueText(row, field);
  auto one = [&](const String& t) {
    if (SameWord(t, "null")) return text.empty();
    const String a = c.Case ? text : Upper(text), b = c.Case ? t : Upper(t);
    if (c.Match == mtStart) return a.compare(0, b.size(), b) == 0;
    if (c.Match == mtAnywhere) return a.find(b) != String::npos;
    // Money exactly by the amount stored, whatever it shows.
    if (MoneyField(field)) return row.Price && *PlainAmount(row.Price) == *PlainAmount(t);
    if (a == b) return true;
    if (!WholeNumberField(field) || text.empty()) return false;
    return std::stoll(text) == std::stoll(t);
  };
  bool all = true, any = false;
  for (const String& t : tokens) {
    const bool m = one(t);
    all = all && m;
    any = any || m;
  }
  return op == 1 ? any : all;
}

std::set<int> RowsMatching(const TCriteria& criteria) {
  std::set<int> rows;
  for (const TFilterRow& r : kFilterRows) {
    bool all = true;
    for (const auto& [field, c] : criteria) all = all && Matches(r, field, c);
    if (all) rows.insert(r.Id);
  }
  return rows;
}

String RowsText(const std::set<int>& rows) {
  String out;
  for (int id : rows) out += (out.empty() ? "" : ", ") + IntToStr(id);
  return "{" + out + "}";
}
String CriteriaText(const TCriteria& criteria) {
  String out;
  for (const auto& [field, c] : criteria)
    out += (out.empty() ? "" : "; ") + field + " " + kMatchNames[c.Match == mtExact ? 0 : c.Match == mtStart ? 1 : 2] +
           (c.Case ? " (case)" : "") + " " + Quoted(c.Value);
  return out.empty() ? String("no criteria") : out;
}

// The dialog as the keys left it: the criteria it holds, the field list it
// shows and the field chosen, and that field's value (none: not followed),
// caret, match type and case.
struct TDialogModel {
  TCriteria Working;
  std::vector<String> List;
  int Index = 0;
  std::optional<String> Value;
  enum class TCaret { End, Start, All, Unknown } Caret = TCaret::Unknown;
  unsigned char Match = mtStart;
  bool Case = false;
  bool Typed = false;  // a key changed the value since the dialog opened
  const String& Field() const { return List[static_cast<std::size_t>(Index)]; }
  // The chosen field's criterion shown (its value, match type and case, or
  // an empty value matched at the start); the caret where the text was put.
  void Load() {
    const auto c = Working.find(Field());
    Value = c == Working.end() ? String() : c->second.Value;
    Match = c == Working.end() ? static_cast<unsigned char>(mtStart) : c->second.Match;
    Case = c != Working.end() && c->second.Case;
    Caret = TCaret::Unknown;
  }
  // The chosen field's criterion kept (an empty value drops it): 1 kept,
  // 0 refused (the value selected), -1 not known.
  int Save() {
    if (!Value) return -1;
    const int fits = Fits(Field(), *Value);
    if (fits == 0) Caret = TCaret::All;
    if (fits != 1) return fits;
    std::vector<String> tokens;
    int op = 0;
    if (!Value->empty() && !TokensOf(*Value, tokens, op)) return -1;
    if (Value->empty()) Working.erase(Field());
    else Working[Field()] = {*Value, Match, Case};
    return 1;
  }
};

// Runs the steps' openings of the filter dialog in the hook that the dialog
// calls once it is on the screen.
struct TFilterHook : TObject {
  std::function<void(TwwFilterDlg*)> Run;
  void Act(TwwFilterDlg* Form) { Run(Form); }
};

}  // namespace

class ShownStoredFilter : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("create table Dishes (Id integer primary key, Name TEXT(20), Code TEXT(10), Qty LONG, Price CURRENCY)");
    auto quoted = [](const char* v) { return v ? "'" + String(v) + "'" : String("null"); };
    auto number = [](const char* v) { return v ? String(v) : String("null"); };
    for (const TFilterRow& r : kFilterRows)
      Run("insert into Dishes values (" + IntToStr(r.Id) + ", " + quoted(r.Name) + ", " + quoted(r.Code) + ", " +
          number(r.Qty) + ", " + number(r.Price) + ")");
    Query = Open("select * from Dishes order by Id");
    // The fields the dataset's own, money shown as the program's lists show
    // it.
    Query->Close();
    for (const String& f : kFilterFields) {
      TField* field = f == "Name" || f == "Code" ? static_cast<TField*>(new TStringField(Owner.get()))
                      : MoneyField(f)            ? static_cast<TField*>(new TCurrencyField(Owner.get()))
                                                 : new TIntegerField(Owner.get());
      if (auto* text = dynamic_cast<TStringField*>(field)) text->SetSize(f == "Name" ? 20 : 10);
      if (auto* money = dynamic_cast<TCurrencyField*>(field)) money->SetDisplayFormat("#0.00");
      field->SetFieldName(f);
      field->SetDataSet(Query);
    }
    Query->Open();
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Query);
  }

  // Runs one sequence from a fresh start (the rows unfiltered, a new
  // dialog); answers the first rule broken, empty when all held. Tamper,
  // when set, acts on the dialog and its dataset after each opening (OK'd
  // or not), as a faulty program would leave them.
  String RunSequence(const std::vector<TFStep>& steps) {
    Findings.clear();
    String failure;
    auto fail = [&](const String& what) {
      if (failure.empty()) failure = what;
      Findings.push_back(what);
    };
    Query->Close();
    Query->SetFiltered(false);
    Query->SetFilter("");
    Query->OnFilterRecord = TFilterRecordEvent();
    Query->Open();
    TForm form(nullptr);
    form.SetBounds(60, 40, 520, 520);
    auto* grid = new TwwDBGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(8, 8, 480, 460);
    grid->SetDataSource(Source);
    auto* dialog = new TwwFilterDialog(&form);
    dialog->SetDataSource(Source);
    // Every field opens on its value, never on a range.
    dialog->DefaultFilterBy = fdFilterByValue;
    form.Show();
    Pump();

    TCriteria committed;
    std::set<int> shown;
    for (const TFilterRow& r : kFilterRows) shown.insert(r.Id);
    bool certain = true;
    // What ended the model's following of the sequence.
    auto unsure = [&](const char* why) {
      certain = false;
      ++Unsure[why];
    };
    std::size_t at = 0;
    while (at < steps.size() && steps[at].Act != TFAct::Open) ++at;
    while (at < steps.size() && failure.empty()) {
      // One opening: its steps up to the next.
      std::size_t end = at + 1;
      while (end < steps.size() && steps[end].Act != TFAct::Open) ++end;
      TDialogModel m;
      m.Working = committed;
      for (const String& f : kFilterFields)
        if (committed.empty() || committed.count(f)) m.List.push_back(f);
      m.Load();
      bool okd = false;
      TFilterHook hook;
      hook.Run = [&](TwwFilterDlg* d) {
        if (DialogFault) DialogFault(d);
        auto focusIn = [](TWinControl* w) {
          const HWND f = GetFocus();
          return f && w->HandleAllocated() && (w->Handle() == f || IsChild(w->Handle(), f));
        };
        for (std::size_t k = at + 1; k < end; ++k) {
          const TFStep& s = steps[k];
          const bool inValue = focusIn(d->FilterValueEdit);
          const bool onChoice = focusIn(d->MatchTypeGroup) || focusIn(d->CaseSensitive);
          using TCaret = TDialogModel::TCaret;
          bool sureOk = false;
          if (certain) {
            if (s.Act == TFAct::Type) {
              if (!inValue || !m.Value) {
                unsure("typed with the focus off the value field, or its text not followed");
              } else if (!s.Text.empty()) {
                // (In an empty value the caret is at its end, wherever.)
                if (m.Caret == TCaret::End || m.Value->empty()) *m.Value += s.Text;
                else if (m.Caret == TCaret::All) *m.Value = s.Text;
                else m.Value.reset();
                m.Caret = TCaret::End;
                m.Typed = true;
              }
            } else if (s.Act == TFAct::Key && (s.Vk == VK_UP || s.Vk == VK_DOWN)) {
              const int next = std::clamp(m.Index + (s.Vk == VK_DOWN ? 1 : -1), 0, static_cast<int>(m.List.size()) - 1);
              if (next != m.Index) {
                const int saved = m.Save();
                if (saved < 0) unsure("a value the field may or may not take, or a list with an empty token");
                if (saved == 1) {
                  m.Index = next;
                  m.Load();
                }
              }
            } else if (s.Act == TFAct::Key && s.Vk == VK_RETURN) {
              // (The default button, OK: whether it closes is read below.)
              if (!inValue && !onChoice) unsure("Enter with the focus off the value field and the choices");
            } else if (s.Act == TFAct::Key && s.Vk != VK_ESCAPE) {
              if (!inValue) {
                unsure("an editing key with the focus off the value field");
              } else if (m.Value) {
                const std::vector<String> chars = harness::Characters(*m.Value);
                const bool empty = chars.empty();
                const bool shift = (s.Mods & SIM_SHIFT) != 0;
                if (s.Vk == VK_END && !shift) m.Caret = TCaret::End;
                else if (s.Vk == VK_HOME && !shift) m.Caret = TCaret::Start;
                else if (s.Vk == VK_END || s.Vk == VK_HOME)
                  m.Caret = empty || (s.Vk == VK_END ? m.Caret == TCaret::Start : m.Caret == TCaret::End)
                                ? TCaret::All
                                : TCaret::Unknown;
                else if (empty)
                  ;  // nothing to rub out
                else if (m.Caret == TCaret::All) {
                  m.Value = String();
                  m.Caret = TCaret::End;
                  m.Typed = true;
                } else if (s.Vk == VK_BACK && m.Caret == TCaret::End) {
                  m.Value = m.Value->substr(0, m.Value->size() - chars.back().size());
                  m.Typed = true;
                } else if (s.Vk == VK_DELETE && m.Caret == TCaret::Start) {
                  m.Value = m.Value->substr(chars.front().size());
                  m.Typed = true;
                } else if (m.Caret == TCaret::Unknown) {
                  m.Value.reset();
                }
              }
            } else if (s.Act == TFAct::Click) {
              for (int i = 0; i < 3; ++i)
                if (s.Text == kMatchNames[i]) m.Match = i == 0 ? mtExact : i == 1 ? mtStart : mtAnywhere;
              if (s.Text == "case") m.Case = !m.Case;
              if (s.Text == "value") m.Caret = TCaret::Unknown;
              if (s.Text == "clear" && m.Value && !m.Value->empty()) {
                m.Value = String();
                m.Typed = true;
              }
              if (s.Text == "clear" && !m.Value) unsure("the clear button on a value not followed");
              sureOk = s.Text == "OK";
            }
          }
          // The keys, through the injected input.
          if (s.Act == TFAct::Type) {
            SimulateText(s.Text);
          } else if (s.Act == TFAct::Key) {
            SimulateKey(s.Vk, s.Mods);
          } else {
            TWinControl* w = nullptr;
            for (int i = 0; i < 3; ++i)
              if (s.Text == kMatchNames[i]) w = d->MatchTypeGroup->Buttons(i);
            if (s.Text == "case") w = d->CaseSensitive;
            if (s.Text == "value") w = d->FilterValueEdit;
            if (s.Text == "clear") w = d->FilterValueClearButton;
            if (s.Text == "OK") w = d->OKBtn;
            if (s.Text == "Cancel") w = d->CancelBtn;
            if (w && w->HandleAllocated() && IsWindowVisible(w->Handle()) && IsWindowEnabled(w->Handle()))
              SimulateClick(w->Handle(), w == d->FilterValueEdit ? 6 : std::min(6, w->Width() / 2), w->Height() / 2);
          }
          Pump();
          if (d->ModalResult() == mrOk) {
            // OK, as the window's own loop asks it: the value shown must
            // save before the window closes.
            const bool closes = d->CloseQuery();
            if (!closes) d->SetModalResult(mrNone);
            Refused += !closes;
            if (certain) {
              const int saved = m.Save();
              if (saved < 0) unsure("a value the field may or may not take at OK, or a list with an empty token");
              else if (saved == 0 && closes)
                fail("OK took: the filter dialog closed with OK on " + Quoted(*m.Value) + " in the whole-number field " +
                     m.Field() + ", which it cannot hold");
              else if (saved == 1 && !closes)
                fail("OK refused: the filter dialog stayed open at OK on " + Quoted(*m.Value) + " in the field " +
                     m.Field() + ", which it holds");
            }
            if (closes) {
              okd = true;
              return;
            }
          } else if (d->ModalResult() != mrNone) {
            break;
          } else if (certain && sureOk && m.Typed && (!m.Value || Fits(m.Field(), *m.Value) == 1)) {
            fail("OK refused: OK did nothing after a value was typed (" + CriteriaText(m.Working) + ", " +
                 m.Field() + " " + Quoted(m.Value ? *m.Value : String("?")) + ")");
          }
        }
        // What is still open is left with Escape, at last cancelled; a
        // window that will not close so is a finding, and is let go rather
        // than waited for.
        if (d->ModalResult() == mrNone) {
          SimulateKey(VK_ESCAPE);
          Pump();
        }
        if (d->ModalResult() == mrNone) d->SetModalResult(mrCancel);
        if (d->ModalResult() != mrOk && !d->CloseQuery()) {
          fail("closes: the filter dialog refused to close without OK");
          d->OnCloseQuery = TCloseQueryEvent();
        }
      };
      dialog->OnShown = TwwOnInitFilterDlgEvent(&hook, &TFilterHook::Act);
      String raised;
      const std::vector<String> boxes = AnsweringBoxes([&] {
        try {
          dialog->Execute();
        } catch (const Exception& e) {
          raised = e.Message;
        }
      });
      dialog->OnShown = TwwOnInitFilterDlgEvent();
      if (!raised.empty()) fail("raised out of the filter dialog: " + raised);
      if (!boxes.empty()) fail("box: the filter dialog showed \"" + boxes.front() + "\"");
      if (Tamper) Tamper(okd, dialog);
      Pump();
      // The rows the grid shows, by the record each painted row is of.
      std::set<int> painted;
      for (const auto& row : GridACells(grid))
        for (const auto& [name, text] : row)
          if (name == kRecordId && !text.empty()) painted.insert(std::atoi(text.c_str()));
      if (certain && okd) {
        committed = m.Working;
        if (const auto price = committed.find("Price"); price != committed.end()) ++MoneyOkd[price->second.Match];
        const std::set<int> want = RowsMatching(committed);
        if (painted != want)
          fail("rows after OK: the filter dialog was OK'd with " + CriteriaText(committed) + ", and the grid shows the rows " +
               RowsText(painted) + ", but the rows whose stored values match are " + RowsText(want));
        shown = want;
      } else if (certain) {
        if (painted != shown)
          fail("rows after cancel: the filter dialog was left without OK, and the grid shows the rows " +
               RowsText(painted) + ", but it showed " + RowsText(shown) + " before");
      }
      if (certain) {
        ++Followed;
        Okd += okd && !committed.empty();
        Cancelled += !okd;
      } else {
        ++Unfollowed;
      }
      at = end;
    }
    form.Hide();
    Pump();
    return failure;
  }

  std::vector<String> Findings;
  std::function<void(bool, TwwFilterDialog*)> Tamper;
  // Run on the dialog's window as it comes up, as a faulty window would be.
  std::function<void(TwwFilterDlg*)> DialogFault;
  int Followed = 0, Unfollowed = 0;  // openings checked, and not
  int Okd = 0, Cancelled = 0, Refused = 0;  // of those: OK'd with criteria, left without OK; OKs refused
  std::map<unsigned char, int> MoneyOkd;    // OK'd with an amount, by its match type
  std::map<String, int> Unsure;      // why sequences were not followed to their end
  TListedQuery* Query = nullptr;
  TDataSource* Source = nullptr;
};

namespace {

// Sequences kept as fixed cases: a road each, and what the rules are most
// likely to miss.
struct TFilterCase {
  const char* Name;
  std::vector<TFStep> Steps;
};
std::vector<TFilterCase> FilterCases() {
  const TFStep back[] = {ClickOn("value"), Press(VK_END)};
  auto with = [&](std::vector<TFStep> steps, std::initializer_list<TFStep> more) {
    steps.insert(steps.end(), more);
    return steps;
  };
  const std::vector<TFStep> toPrice = {OpenDialog(), Press(VK_DOWN), Press(VK_DOWN), Press(VK_DOWN), Press(VK_DOWN)};
  return {
      // A name at its start, case ignored (the dialog opens on Id).
      {"a name at its start", {OpenDialog(), Press(VK_DOWN), Typed("cola"), ClickOn("OK")}},
      // Anywhere and case-sensitive: COLA is left out.
      {"anywhere, case-sensitive",
       {OpenDialog(), Press(VK_DOWN), ClickOn("anywhere"), back[0], back[1], Typed("ola"), ClickOn("case"), back[0],
        back[1], ClickOn("OK")}},
      // An OR list and an AND list on the name, a stored name holding the
      // word "or" itself.
      {"an OR list", {OpenDialog(), Press(VK_DOWN), Typed("tea or 可"), Press(VK_RETURN)}},
      {"a value holding the OR word, exact",
       {OpenDialog(), Press(VK_DOWN), ClickOn("exact"), back[0], back[1], Typed("Tea or Coffee"), ClickOn("OK")}},
      {"an AND list anywhere",
       {OpenDialog(), Press(VK_DOWN), ClickOn("anywhere"), back[0], back[1], Typed("Tea and Ice"), ClickOn("OK")}},
      // The null word matches an empty code, never the stored text "null".
      {"the null word", {OpenDialog(), Press(VK_DOWN), Press(VK_DOWN), Typed("null"), ClickOn("OK")}},
      // Whole numbers: at the start of their digits, exactly by value, a
      // minus; a letter refused at OK and at an arrow, then Escape.
      {"a number at its start", {OpenDialog(), Typed("1"), ClickOn("OK")}},
      {"a number exactly",
       with({OpenDialog(), Press(VK_DOWN), Press(VK_DOWN), Press(VK_DOWN), ClickOn("exact")},
            {back[0], back[1], Typed("2 or -3"), ClickOn("OK")})},
      {"a letter for a number refused",
       {OpenDialog(), Press(VK_DOWN), Press(VK_DOWN), Press(VK_DOWN), Typed("x"), ClickOn("OK"), Press(VK_UP),
        Press(VK_ESCAPE)}},
      // Money: at the start of the amount shown (12.5 finds both 12.50s),
      // exactly by the amount stored (21.999 shows 22.00, 1.2345 shows
      // 1.23: neither shown amount finds its row), a letter refused.
      {"an amount at its start", with(toPrice, {Typed("12.5"), ClickOn("OK")})},
      {"amounts exactly as stored",
       with(toPrice, {ClickOn("exact"), back[0], back[1], Typed("21.999 or 1.2345 or -3.2"), ClickOn("OK")})},
      {"amounts exactly as shown", with(toPrice, {ClickOn("exact"), back[0], back[1], Typed("22 or 1.23"), ClickOn("OK")})},
      {"a letter for an amount refused", with(toPrice, {Typed("12x"), ClickOn("OK"), Press(VK_ESCAPE)})},
      // Two fields, the value rubbed out and typed over.
      {"two fields",
       {OpenDialog(), Press(VK_DOWN), Typed("co"), Press(VK_DOWN), Typed("c0"), Press(VK_BACK),
        Press(VK_HOME, SIM_SHIFT), Typed("C1"), ClickOn("OK")}},
      // A second opening on what the first left: changed and cancelled,
      // then cleared and OK'd.
      {"a second opening cancelled",
       {OpenDialog(), Press(VK_DOWN), Typed("cola"), ClickOn("OK"), OpenDialog(), Press(VK_END), Typed(" zero"),
        Press(VK_ESCAPE)}},
      {"a second opening cleared",
       {OpenDialog(), Press(VK_DOWN), Typed("c"), ClickOn("OK"), OpenDialog(), ClickOn("clear"), ClickOn("OK")}},
  };
}

}  // namespace

TEST_F(ShownStoredFilter, ValuesTypedFindTheRowsShown) {
  const harness::TRound round = harness::RoundFromEnvironment(kFilterSeed, kFilterCount);
  if (round.Only < 0 && round.First == 0)
    for (const TFilterCase& c : FilterCases()) {
      const String failure = RunSequence(c.Steps);
      EXPECT_EQ(failure, "") << "fixed case (" << c.Name << ")\n  keys: " << Describe(c.Steps);
    }
  // Each kind of failure is shortened and reported once (up to Failures
  // kinds); further sequences failing the same way are counted.
  std::map<String, int> broken;
  auto kindOf = [](const String& failure) { return failure.substr(0, failure.find(':')); };
  for (int n = round.First; n < round.End(); ++n) {
    std::mt19937 random = harness::SequenceRandom(round.Seed, "gridA_filter", n);
    TPick pick(random);
    const std::vector<TFStep> steps = MakeFilterSequence(pick);
    const String failure = RunSequence(steps);
    if (failure.empty()) continue;
    const String kind = kindOf(failure);
    if (broken[kind]++ > 0 || static_cast<int>(broken.size()) > round.Failures) {
      std::printf("gridA_filter sequence %d fails again: %s\n", n, failure.c_str());
      continue;
    }
    const std::vector<TFStep> shortest = harness::Shorten<TFStep>(
        steps, [&](const std::vector<TFStep>& candidate) { return kindOf(RunSequence(candidate)) == kind; }, 200);
    const String last = RunSequence(shortest);
    ADD_FAILURE() << "gridA_filter: " << (last.empty() ? failure : last) << "\n  seed " << round.Seed
                  << ", sequence " << n << "\n  keys: " << Describe(shortest) << "\n  (" << steps.size()
                  << " steps before shortening: " << Describe(steps) << ")\n  again alone: "
                  << harness::RunAgain("harness_shown_stored", "ShownStoredFilter.*", round.Seed, n);
  }
  for (const auto& [kind, times] : broken) std::printf("gridA_filter: %d sequences: %s\n", times, kind.c_str());
  std::printf("gridA_filter: %d openings of the dialog checked (%d OK'd with criteria, %d left without OK; %d OKs "
              "refused), %d not followed to the end\n",
              Followed, Okd, Cancelled, Refused, Unfollowed);
  for (const auto& [why, times] : Unsure) std::printf("  not followed %d times: %s\n", times, why.c_str());
  std::printf("gridA_filter: OK'd with an amount: %d exact, %d at the start, %d anywhere\n", MoneyOkd[mtExact],
              MoneyOkd[mtStart], MoneyOkd[mtAnywhere]);
}

// Each rule of the filter round finds the fault it exists for, put into the
// dialog's criteria as a faulty dialog would leave them.
class ShownStoredFilterRules : public ShownStoredFilter {};

// A window that closes at OK whatever its value holds, never closes at OK
// (Escape still closes it), or never closes at all.
struct TCloseFault : TObject {
  enum { kTakes, kRefusesOK, kRefuses } Refuse = kTakes;
  void CloseQuery(TObject* Sender, bool& CanClose) {
    CanClose = Refuse == kTakes || (Refuse == kRefusesOK && static_cast<TCustomForm*>(Sender)->ModalResult() != mrOk);
  }
};

TEST_F(ShownStoredFilterRules, RulesFindTheirFaults) {
  struct TCase {
    const char* Rule;
    std::vector<TFStep> Steps;
    std::function<void(bool, TwwFilterDialog*)> Fault;
    std::function<void(TwwFilterDlg*)> WindowFault = nullptr;
  };
  static TCloseFault takes, refuses, stays;
  refuses.Refuse = TCloseFault::kRefusesOK;
  stays.Refuse = TCloseFault::kRefuses;
  const std::vector<TCase> cases = {
      // The value OK'd matched anywhere, not at its start ("tea" then finds
      // Juice and Tea, Ice_Tea).
      {"rows after OK",
       {OpenDialog(), Press(VK_DOWN), Typed("tea"), ClickOn("OK")},
       [](bool okd, TwwFilterDialog* d) {
         if (!okd) return;
         d->FieldInfo()[0].MatchType = mtAnywhere;
         d->ApplyCriteria();
       }},
      // An amount OK'd to match exactly matched as shown: 1.23 then finds
      // the amount 1.2345.
      {"rows after OK",
       {OpenDialog(), Press(VK_DOWN), Press(VK_DOWN), Press(VK_DOWN), Press(VK_DOWN), ClickOn("exact"), ClickOn("value"),
        Press(VK_END), Typed("1.23"), ClickOn("OK")},
       [](bool okd, TwwFilterDialog* d) {
         if (!okd) return;
         d->FieldInfo()[0].MatchType = mtStart;
         d->ApplyCriteria();
       }},
      // A second opening left with Escape that still applied what was typed.
      {"rows after cancel",
       {OpenDialog(), Press(VK_DOWN), Typed("tea"), ClickOn("OK"), OpenDialog(), Press(VK_END), Press(VK_BACK), Typed("x"), Press(VK_ESCAPE)},
       [](bool okd, TwwFilterDialog* d) {
         if (okd) return;
         d->FieldInfo()[0].FilterValue = "tex";
         d->ApplyCriteria();
       }},
      // OK closing on a letter for a number, and refusing a name.
      {"OK took",
       {OpenDialog(), Press(VK_DOWN), Press(VK_DOWN), Press(VK_DOWN), Typed("x"), ClickOn("OK")},
       nullptr,
       [](TwwFilterDlg* d) { d->OnCloseQuery = TCloseQueryEvent(&takes, &TCloseFault::CloseQuery); }},
      {"OK refused",
       {OpenDialog(), Press(VK_DOWN), Typed("cola"), ClickOn("OK")},
       nullptr,
       [](TwwFilterDlg* d) { d->OnCloseQuery = TCloseQueryEvent(&refuses, &TCloseFault::CloseQuery); }},
      // A window that will not close: named, not waited for.
      {"closes",
       {OpenDialog(), Press(VK_DOWN), Typed("cola"), Press(VK_ESCAPE)},
       nullptr,
       [](TwwFilterDlg* d) { d->OnCloseQuery = TCloseQueryEvent(&stays, &TCloseFault::CloseQuery); }},
  };
  for (const TCase& c : cases) {
    Tamper = nullptr;
    EXPECT_EQ(RunSequence(c.Steps), "") << "the rows break a rule before any fault is put in: " << Describe(c.Steps);
    Tamper = c.Fault;
    DialogFault = c.WindowFault;
    RunSequence(c.Steps);
    Tamper = nullptr;
    DialogFault = nullptr;
    String found;
    for (const String& f : Findings) found += (found.empty() ? "" : "; ") + f;
    EXPECT_NE(found.find(c.Rule), String::npos) << "the rule \"" << c.Rule << "\" did not find its fault\n  keys: "
                                                << Describe(c.Steps) << "\n  found: "
                                                << (found.empty() ? String("nothing") : found);
  }
}

}  // namespace shown_stored
