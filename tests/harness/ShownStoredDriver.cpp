// What a user presses into the shown-equals-stored harness's controls, and
// the round: seeded random sequences of steps on each control, each run
// from a fresh table and checked by the rules, a failing one shortened and
// printed with its seed.
#include "ShownStoredRound.h"
#include "../CheckedBuild.h"

String DateOnlyText(TWinControl*, TField* Stored) { return shown_stored::StoredDateText(Stored, FormatSettings.ShortDateFormat); }

namespace shown_stored {


constexpr std::uint32_t kSuiteSeed = 20261214;
constexpr int kSuiteCount = 200;

void Pump() {
  for (int i = 0; i < 3; ++i) Application->ProcessMessages();
}

// --- steps -----------------------------------------------------------------


String Quoted(const String& s) {
  String out = "\"";
  for (unsigned char c : s) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else out += static_cast<char>(c);
  }
  if (out.size() > 60) {
    // Cut at a character's start, never inside an escape.
    std::size_t cut = 50;
    while (cut > 1 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    while (cut > 1 && out[cut - 1] == '\\') --cut;
    out = out.substr(0, cut) + "...(" + IntToStr(static_cast<int>(s.size())) + " bytes)";
  }
  return out + "\"";
}

String KeyName(BYTE vk, UINT mods) {
  String n;
  if (mods & SIM_CONTROL) n += "Ctrl+";
  if (mods & SIM_ALT) n += "Alt+";
  if (mods & SIM_SHIFT) n += "Shift+";
  switch (vk) {
    case VK_BACK: return n + "Backspace";
    case VK_DELETE: return n + "Delete";
    case VK_HOME: return n + "Home";
    case VK_END: return n + "End";
    case VK_LEFT: return n + "Left";
    case VK_RIGHT: return n + "Right";
    case VK_UP: return n + "Up";
    case VK_DOWN: return n + "Down";
    case VK_F2: return n + "F2";
    case VK_F4: return n + "F4";
    case VK_SPACE: return n + "Space";
    case VK_INSERT: return n + "Insert";
    case 'A': return n + "A";
    default: return n + "key " + IntToStr(vk);
  }
}

String Describe(const TStep& s) {
  switch (s.Act) {
    case TAct::Type: return (s.ByKeys ? "keys " : "type ") + Quoted(s.Text) + (s.Cell ? String(" into ") + s.Cell : String());
    case TAct::Key: return KeyName(s.Vk, s.Mods);
    case TAct::Paste: return String(s.Mods & SIM_SHIFT ? "Shift+Insert" : "Ctrl+V") + " of " + Quoted(s.Text);
    case TAct::Escape: return "Escape";
    case TAct::LeaveAndBack: return "Tab away, click back";
    case TAct::NavPost: return "navigator Post";
    case TAct::NavCancel: return "navigator Cancel";
    case TAct::PostInPlace: return "dataset posts with the focus in the control";
    case TAct::Enter: return "Enter";
    case TAct::ClickItem: return "click on item " + IntToStr(s.Vk);
  }
  return "?";
}

String Describe(const std::vector<TStep>& steps) {
  String out;
  for (const TStep& s : steps) out += (out.empty() ? "" : ", ") + Describe(s);
  return out.empty() ? String("(nothing typed)") : out;
}

// --- what is typed ---------------------------------------------------------

const std::vector<String> kDigits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "12", "2024", "07", "31"};
// Signs on both sides of 0 and of -1 (a minus lost between them passes a
// check of the whole part), and numbers to their fifteenth digit (a digit
// lost there passes a loose comparison).
const std::vector<String> kNumberParts = {".5", "-3", "5-", "-", ".", "0.5", "+1", "1,000", "3.25", "0.75", "12.34", "7.05",
                                          "-0.5", "-0.05", "-1", "-1.5", "0.123456789012345", "-0.999999999999999",
                                          "12345.6789012345"};
const std::vector<String> kDates = {"2024-02-29", "2023-12-31 23:59", "2025-01-01", "2024-03-15 08:30:00",
                                    "2026-07-04 12:05", "1999-11-30"};
const std::vector<String> kSigns = {"-", "+", ".", ",", "/", ":", " ", "e", "E", "$", "%"};
const std::vector<String> kAscii = {"a", "Z", "x", "ab", "Q9", "'", "\"", ";", "\\"};
const std::vector<String> kChinese = {"少", "辣", "少辣", "宫保", "汉堡包", "元", "年"};
const std::vector<String> kWide = {"１", "２", "９", "１２", "．", "－", "＋", "，"};
const std::vector<String> kOther = {"😀", "é", "ß", "\xE2\x80\x8B"};
// Lines longer than a memo is wide, which it wraps at their blanks (or
// cuts, a word longer than the memo).
const std::vector<String> kLongLines = {"cola with ice and lemon, no straw please",
                                        "宫保鸡丁 汉堡包 少辣 宫保鸡丁 汉堡包 少辣",
                                        "a b c d e f g h i j k l m n o p q r s t u v w x y z",
                                        "twentyfourcharacterwordsx and more"};
const std::vector<String> kPastes = {"12.5", "-3", ".5", "5-", "2024-02-29", "2024-13-45", "2024-03-15 23:59",
                                     "0001-01-01", "12:30", "abc", "汉字", "１２．５", "1e999", "-0", "  7  ",
                                     "'; drop table Items;--", "a\tb", "line\r\nline", "", "¥12.50", "99999999999",
                                     String(300, 'x'), "宫保鸡丁宫保鸡丁宫保鸡丁", "Cola", "Juice", "TRUE"};

String TypedText(TPick& pick, TValueKind kind) {
  const int r = pick.Below(100);
  switch (kind) {
    case TValueKind::Number:
      if (r < 50) return pick.One(kDigits);
      if (r < 65) return pick.One(kNumberParts);
      if (r < 80) return pick.One(kSigns);
      if (r < 90) return pick.One(kWide);
      return r < 95 ? pick.One(kAscii) : pick.One(kChinese);
    case TValueKind::Date:
      if (r < 75) return pick.One(kDigits).substr(0, 1);
      if (r < 88) return pick.One(kSigns);
      return r < 94 ? pick.One(kWide) : pick.One(kAscii);
    case TValueKind::Bool:
      return r < 60 ? String(" ") : pick.One(kAscii);
    case TValueKind::Memo:
      if (r < 10) return pick.One(kLongLines);
      [[fallthrough]];
    default:
      if (r < 30) return pick.One(kAscii);
      if (r < 60) return pick.One(kChinese);
      if (r < 72) return pick.One(kDigits);
      if (r < 82) return pick.One(kWide);
      if (r < 92) return pick.One(kSigns);
      return pick.One(kOther);
  }
}

// A lookup of the list of names.
bool IsLookup(const TShownControl& c) {
  return c.Kind == TValueKind::List && String(c.Name).find("Lookup") != String::npos;
}
// A lookup that is a list of its own (a grid of the names): it is made
// high enough to show them, and nothing drops down from it.
bool IsLookupList(const TShownControl& c) {
  const String name = c.Name;
  return name.find("LookupGrid") != String::npos || name.find("LookupList") != String::npos;
}
// The names of the lookup list, in its order.
// list opened by F4 and taken by Enter, or (`ClosedMoves`) with the list
// closed: false when the sequence has other steps, starts from no name, or
// the closed list does not move.
bool LookupChoice(std::vector<TStep> steps, const String& From, bool ClosedMoves, String& Chosen) {
  auto at = std::find(kLookupNames.begin(), kLookupNames.end(), From);
  const bool open = steps.size() >= 2 && steps.front().Act == TAct::Key && steps.front().Vk == VK_F4 &&
                    steps.back().Act == TAct::Enter;
  if (open) steps = std::vector<TStep>(steps.begin() + 1, steps.end() - 1);
  // The beginning of a name typed: the first name it begins, in any case.
  if (steps.size() == 1 && steps[0].Act == TAct::Type && (open || ClosedMoves)) {
    auto lower = [](String t) {
      for (char& ch : t)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      return t;
    };
    const String typed = lower(steps[0].Text);
    for (const String& name : kLookupNames)
      if (lower(name).rfind(typed, 0) == 0) {
        Chosen = name;
        return true;
      }
    return false;
  }
  if (at == kLookupNames.end() || steps.empty() || (!open && !ClosedMoves)) return false;
  int i = static_cast<int>(at - kLookupNames.begin());
  for (const TStep& s : steps) {
    if (s.Act != TAct::Key || s.Mods != 0 || (s.Vk != VK_UP && s.Vk != VK_DOWN)) return false;
    i = std::clamp(i + (s.Vk == VK_DOWN ? 1 : -1), 0, static_cast<int>(kLookupNames.size()) - 1);
  }
  Chosen = kLookupNames[static_cast<std::size_t>(i)];
  return true;
}


// Money at its edges, typed over the whole text of an edit whose display
// format writes the minus after the number: in that shape (read through the
// format) on both sides of 0 and of -1 and to the last fen of eleven whole
// digits, and as plain numbers.
const std::vector<String> kMinusAfterMoney = {"0.50-", "0.05-", "0.01-", "1.00-", "1.50-", "0.29-", "99999999999.99-",
                                              "12345678901.23-", "0.29", "0.99", "99999999999.99", "-0.5"};

// What a text typed into a money field means as a plain number: a text in
// the shape of the negative section of the field's display format (the
// minus after it) is that number below zero; any other text as typed.
String TypedMoney(TField* f, const String& Typed) {
  auto* money = dynamic_cast<TCurrencyField*>(f);
  if (!money || money->GetDisplayFormat().find(';') == String::npos || Typed.size() < 2 || Typed.back() != '-')
    return Typed;
  const String number = Typed.substr(0, Typed.size() - 1);
  long long digits = 0;
  int scale = 0;
  if (number.find_first_of("+-") != String::npos || !ReadDecimal(number, digits, scale) || scale > 4) return Typed;
  for (int i = scale; i < 4; ++i) digits *= 10;
  const String format = money->GetDisplayFormat();
  return MoneyText(-digits, format) == Typed ? "-" + number : Typed;
}

std::vector<TStep> MakeSequence(TPick& pick, const TShownControl& c) {
  std::vector<TStep> steps;
  const int n = 1 + pick.Below(12);
  const bool grid = c.Kind == TValueKind::Grid;
  const bool bound = grid || c.Field[0];
  if (grid && pick.Chance(40)) {
    // Typing into one cell, a character taken back now and then: of the
    // text column, a number column (a number with at most one point) or a
    // date column (a whole date, its last digit typed again).
    const int column = pick.Below(100);
    const char* cell = column < 40 ? "Name" : column < 55 ? "Qty" : column < 68 ? "Price" : column < 76 ? "Rate"
                     : column < 90 ? "Born" : "Day";
    const String kind = cell;
    if (kind == "Born" || kind == "Day") {
      steps.push_back({TAct::Type, pick.One(kDates), 0, 0, false, cell});
      if (pick.Chance(40)) {
        steps.push_back({TAct::Key, "", VK_BACK, 0, false, cell});
        steps.push_back({TAct::Type, pick.One(kDigits).substr(0, 1), 0, 0, pick.Chance(60), cell});
      }
      return steps;
    }
    static const std::vector<String> kCellNumbers = {"12", "7", "2024", "0.5", "3.25", "0.75", "7.05", "12.34"};
    bool point = false;
    for (int i = 0; i < n; ++i) {
      TStep s{TAct::Type, "", 0, 0, false, cell};
      const int r = pick.Below(100);
      if (kind == "Name") s.Text = r < 40 ? pick.One(kAscii) : r < 75 ? pick.One(kChinese) : pick.One(kDigits);
      else if (kind == "Qty" || point) s.Text = pick.One(kDigits);
      else s.Text = i == 0 ? pick.One(kCellNumbers) : r < 15 ? String(".5") : pick.One(kDigits);
      // Numbers of at most eight characters: whole numbers in range, money
      // with few decimals.
      if (kind != "Name" && CellText(steps).size() + s.Text.size() > 8) break;
      point = point || s.Text.find('.') != String::npos;
      if (s.Text.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz") == String::npos) s.ByKeys = pick.Chance(60);
      steps.push_back(s);
      if (pick.Chance(20)) steps.push_back({TAct::Key, "", VK_BACK, 0, false, cell});
    }
    // Now and then Escape takes the typing back.
    if (pick.Chance(15)) steps.push_back({TAct::Escape, "", 0, 0, false, cell});
    // Grid family B's text and whole-number cells are opened by F2 half
    // the time, what is typed going on after the text the cell held, and
    // now and then one of the typings pasted instead.
    if (String(c.Name).rfind("gridB_", 0) == 0 && (kind == "Name" || (kind == "Qty" && CellText(steps).size() <= 6)) &&
        pick.Chance(50)) {
      steps.insert(steps.begin(), {TAct::Key, "", VK_F2, 0, false, cell});
      if (pick.Chance(50)) {
        std::vector<std::size_t> typings;
        for (std::size_t i = 1; i < steps.size(); ++i)
          if (steps[i].Act == TAct::Type) typings.push_back(i);
        TStep& pasted = steps[typings[static_cast<std::size_t>(pick.Below(static_cast<int>(typings.size())))]];
        pasted.Act = TAct::Paste;
        pasted.ByKeys = false;
        pasted.Mods = pick.Chance(50) ? SIM_SHIFT : SIM_CONTROL;
      }
    }
    return steps;
  }
  if (IsDatePickerControl(c.Name) && pick.Chance(60)) return DatePickerSequence<TStep>(pick);
  // Grid family A's lookup list on its own takes only the arrow keys: a
  // character typed into it edits the list's table, which it does not
  // store.
  if (IsLookup(c) && (pick.Chance(40) || c.Name == String("gridA_lookup_wwDBLookupList_Name"))) {
    // A record chosen in a lookup by the arrow keys, in its list opened
    // by F4 and taken by Enter (or with the list closed).
    // A lookup grid is its own list: nothing opens.
    const bool open = pick.Chance(70) && !IsLookupList(c);
    if (open) steps.push_back({TAct::Key, "", VK_F4, 0});
    // Or the beginning of a name typed, into grid family A's combo's
    // list or grid family B's lookup grid, which search the list by it.
    static const std::vector<String> kSearches = {"J", "j", "T", "te", "C", "Co", "ju", "x"};
    const String name = c.Name;
    if ((name == "gridA_lookup_wwDBCustomLookupCombo_Name" || name == "gridB_DBLookupGridEh_Name") &&
        pick.Chance(35))
      steps.push_back({TAct::Type, pick.One(kSearches)});
    else
      for (int i = 0; i < n && i < 4; ++i) steps.push_back({TAct::Key, "", pick.Chance(60) ? VK_DOWN : VK_UP, 0});
    if (open) steps.push_back({TAct::Enter, ""});
    return steps;
  }
  // A radio group's items clicked (the names, in their order): the last
  // one clicked is chosen.
  if (String(c.Name).find("RadioGroup") != String::npos && pick.Chance(50)) {
    for (int i = 0; i < n && i < 3; ++i) steps.push_back({TAct::ClickItem, "", static_cast<BYTE>(pick.Below(3))});
    return steps;
  }
  // A combo with a list of its own now and then only steps through its
  // closed list by Up and Down, from the item it shows (a step that goes
  // too far shows once left, before further steps hide it at the list's
  // end); grid family B's, whose list has two items, more often.
  const bool gridBCombo = String(c.Name) == "gridB_DBComboBoxEh_Name";
  if (c.Kind == TValueKind::List && c.Typed && pick.Chance(gridBCombo ? 25 : 15)) {
    for (int i = 0; i < n && i < (gridBCombo ? 4 : 3); ++i)
      steps.push_back({TAct::Key, "", pick.Chance(gridBCombo ? 50 : 60) ? VK_DOWN : VK_UP, 0});
    return steps;
  }
  // Money at its edges typed over, half the time, then the edit left or
  // the record posted.
  if (String(c.Name) == "gridA_wwDBEdit_PriceMinusAfter" && pick.Chance(50)) {
    steps.push_back({TAct::Key, "", VK_HOME, 0});
    steps.push_back({TAct::Key, "", VK_END, SIM_SHIFT});
    steps.push_back({TAct::Type, pick.One(kMinusAfterMoney)});
    if (pick.Chance(50)) steps.push_back({pick.Chance(50) ? TAct::NavPost : TAct::LeaveAndBack, ""});
    return steps;
  }
  static const BYTE moves[] = {VK_BACK, VK_DELETE, VK_HOME, VK_END, VK_LEFT, VK_RIGHT};
  static const BYTE shifted[] = {VK_LEFT, VK_RIGHT, VK_HOME, VK_END};
  for (int i = 0; i < n; ++i) {
    const int r = pick.Below(100);
    TStep s{TAct::Type, ""};
    if (r < 38) {
      s.Text = TypedText(pick, c.Kind);
    } else if (r < 58) {
      s.Act = TAct::Key;
      s.Vk = moves[pick.Below(6)];
      // A combo with a list of its own steps through it by Up and Down
      // while closed.
      if (c.Kind == TValueKind::List && c.Typed && pick.Chance(40)) s.Vk = pick.Chance(60) ? VK_DOWN : VK_UP;
    } else if (r < 66) {
      s.Act = TAct::Key;
      s.Vk = shifted[pick.Below(4)];
      s.Mods = SIM_SHIFT;
    } else if (r < 70 || ((c.Kind == TValueKind::Number || c.Kind == TValueKind::Date) && pick.Chance(10))) {
      // Select all, then type over it (a number or a whole date, half the
      // time).
      if (c.Kind != TValueKind::Memo && pick.Chance(30)) {
        steps.push_back({TAct::Key, "", 'A', SIM_CONTROL});
      } else {
        steps.push_back({TAct::Key, "", VK_HOME, 0});
        steps.push_back({TAct::Key, "", VK_END, SIM_SHIFT});
      }
      s.Text = c.Kind == TValueKind::Number && pick.Chance(50) ? pick.One(kNumberParts)
               : c.Kind == TValueKind::Date && pick.Chance(50) ? pick.One(kDates)
                                                               : TypedText(pick, c.Kind);
    } else if (r < 77) {
      s.Act = TAct::Paste;
      s.Text = pick.Chance(50) ? pick.One(kPastes) : TypedText(pick, c.Kind) + TypedText(pick, c.Kind);
      s.Mods = pick.Chance(50) ? SIM_SHIFT : SIM_CONTROL;
    } else if (r < 80) {
      s.Act = TAct::Escape;
    } else if (r < 84) {
      s.Act = TAct::LeaveAndBack;
    } else if (r < 87 && bound) {
      s.Act = TAct::NavPost;
    } else if (r < 89 && bound) {
      s.Act = TAct::NavCancel;
    } else if (r < 91 && bound) {
      s.Act = TAct::PostInPlace;
    } else if (r < 95 && (c.Lists || grid)) {
      s.Act = TAct::Key;
      const int k = pick.Below(3);
      s.Vk = k == 0 ? VK_F2 : k == 1 ? VK_F4 : VK_DOWN;
      s.Mods = k == 2 ? SIM_ALT : 0;
    } else if (r < 97) {
      s.Act = TAct::Key;
      s.Vk = pick.Chance(50) ? VK_UP : VK_DOWN;
      // The arrows up and down select too, with Shift, in an edit.
      if ((c.Kind == TValueKind::Text || c.Kind == TValueKind::Memo || c.Kind == TValueKind::Number) &&
          pick.Chance(25))
        s.Mods = SIM_SHIFT;
    } else {
      s.Act = TAct::Enter;
    }
    // Digits and small letters come as key presses too, as a keyboard
    // types them.
    if (s.Act == TAct::Type && !s.Text.empty() &&
        s.Text.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz") == String::npos)
      s.ByKeys = pick.Chance(60);
    // A check box takes Space as a key press.
    if (s.Act == TAct::Type && c.Kind == TValueKind::Bool && s.Text == " ") s.ByKeys = true;
    steps.push_back(s);
  }
  return steps;
}


class TModalCloser : public TObject {
 public:
  TModalCloser() {
    FSaved = Application->OnIdle;
    Application->OnIdle = TIdleEvent(this, &TModalCloser::Idle);
  }
  ~TModalCloser() override { Application->OnIdle = FSaved; }

 private:
  void Idle(TObject*, bool& Done) {
    TCustomForm* form = WaitingModalForm();
    Done = form == nullptr;
    if (!form) return;
    if (form != FLast) {
      FLast = form;
      FTries = 0;
    }
    if (++FTries <= 3) SimulateKey(VK_ESCAPE);
    else form->SetModalResult(mrCancel);
  }
  TIdleEvent FSaved;
  TCustomForm* FLast = nullptr;
  int FTries = 0;
};


class TRaisedNoter : public TObject {
 public:
  TRaisedNoter() {
    FSaved = Application->OnException;
    Application->OnException = TExceptionEvent(this, &TRaisedNoter::Raise);
  }
  ~TRaisedNoter() override { Application->OnException = FSaved; }
  std::vector<String> Raised;

 private:
  void Raise(TObject*, Exception* E) {
    if (!dynamic_cast<EConvertError*>(E) && !dynamic_cast<EDatabaseError*>(E)) Raised.push_back(E->Message);
    Application->ShowException(E);
  }
  TExceptionEvent FSaved;
};

// The field name of the column a grid's current cell is in (empty when
// the control is no grid or has none).
String GridColumn(TWinControl* w) {
  TField* f = nullptr;
  if (auto* g = dynamic_cast<TCustomDBGrid*>(w)) f = g->SelectedField();
  else if (auto* a = dynamic_cast<TwwCustomDBGrid*>(w)) f = a->SelectedField();
  else return GridBColumn(w);
  return f ? f->FieldName : String();
}


void ShownStoredRound::SetUp() {
  // The scratch database is named after the test, whose name holds
  // slashes: its folders are made first.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path db =
      std::filesystem::path(QUILLA_TEST_TMP) / (String(info->test_suite_name()) + "_" + info->name());
  std::filesystem::create_directories(db.parent_path());
  GridADbTest::SetUp();
  Run("create table Items (Id integer primary key, Name TEXT(100), Qty LONG, Price CURRENCY, Rate DOUBLE, "
      "Day DATETIME, Note MEMO, Flag BOOLEAN, Born DATE)");
  Run("insert into Items values (1, 'Cola', 12, 12.5, 0.25, '2024-03-15 08:30:00', 'cold', 1, '2024-03-15'), "
      "(2, null, null, null, null, null, null, null, null), (3, '', null, null, null, null, '', 0, null)");
  Run("create table Names (Name TEXT(20))");
  Run("insert into Names values ('Cola'), ('Juice'), ('Tea')");
  Run("create table Labels (Name TEXT(20), Label TEXT(40))");
  Run("insert into Labels values ('Cola', 'Cola 可乐'), ('Juice', 'Juice 果汁'), ('Tea', 'Tea 茶')");
  Items = Open("select * from Items order by Id");
  Items->Close();
  MakeItemsFields();
  Items->Open();
  Names = Open("select * from Names order by Name");
  Source = new TDataSource(Owner.get());
  Source->SetDataSet(Items);
  Context.Names = Names;
  Context.NamesSource = new TDataSource(Owner.get());
  Context.NamesSource->SetDataSet(Names);
  Context.LabelsSource = new TDataSource(Owner.get());
  Context.LabelsSource->SetDataSet(Open("select * from Labels order by Name"));
}

// The fields of the closed Items afresh, the dataset's own so that the
// DATE column is a field of dates only (a default field would take it as
// a date and time).
void ShownStoredRound::MakeItemsFields() {
  while (Items->FieldCount() > 0) delete Items->Fields()->Fields(0);
  for (int i = 0; i < Items->FieldDefs()->Count(); ++i) {
    TFieldDef* d = Items->FieldDefs()->Items(i);
    if (d->Name != "Born") {
      d->CreateField(Items, Items);
      continue;
    }
    auto* born = new TDateField(Items);
    born->FieldName = "Born";
    born->SetDataSet(Items);
  }
}

// Runs one sequence from a fresh start: the table as above, the record
// `Record`, the field read-only when `ReadOnlyField`, the whole dataset
// when `ReadOnlyDataSet`. Answers what failed, empty when every rule held.
String ShownStoredRound::RunSequence(const TShownControl& c, const std::vector<TStep>& steps, int Record, bool ReadOnlyField,
                   bool ReadOnlyDataSet) {
  if (Items->State() != dsBrowse) Items->Cancel();
  // The three records afresh (a grid's sequence may have typed over an
  // Id, or added a record).
  Run("delete from Items");
  Run("insert into Items values (1, 'Cola', 12, 12.5, 0.25, '2024-03-15 08:30:00', 'cold', 1, '2024-03-15'), "
      "(2, null, null, null, null, null, null, null, null), (3, '', null, null, null, null, '', 0, null)");
  Items->Close();
  MakeItemsFields();
  Items->LockType = ReadOnlyDataSet ? ltReadOnly : ltOptimistic;
  Items->Open();
  // A grid given only typing goes to one cell, of the column typed
  // into, among every column of the table: the arrow keys take the
  // grid there first, and every other cell must keep what it held.
  const bool cell = IsCellSequence(c, steps);
  Items->MoveBy(Record - 1);
  TField* field = c.Field[0] ? Items->FieldByName(c.Field) : nullptr;
  for (int i = 0; i < Items->FieldCount(); ++i) Items->Fields()->Fields(i)->ReadOnly = false;
  dynamic_cast<TCurrencyField*>(Items->FieldByName("Price"))->SetDisplayFormat("");
  dynamic_cast<TCurrencyField*>(Items->FieldByName("Price"))->SetCurrency(false);
  if (field && c.PrepareField) c.PrepareField(field);
  if (field) field->ReadOnly = ReadOnlyField;
  // A number field edited as text: what is typed is what is stored.
  const bool valued = IsNumberField(c);
  // A date field edited as text: the date typed is what is stored.
  const bool dated = IsDateEdit(c);
  const bool modelled = c.Typed || valued || dated;
  // A check box: the number of times it was toggled (Space, a click)
  // decides what it stores; CheckKnown goes false after anything whose
  // effect is not modelled.
  const bool checkBox = c.Kind == TValueKind::Bool && c.Field[0];
  int toggles = 0;
  bool checkKnown = checkBox;
  // Whether nothing may change, and what then must stay.
  const bool fixed = ReadOnlyField || ReadOnlyDataSet;
  // What is stored, read again from the database, each value written by
  // the harness.
  auto recordText = [&] {
    std::unique_ptr<TListedQuery> q(Open("select * from Items order by Id"));
    String all;
    for (; !q->Eof(); q->Next())
      for (int i = 0; i < q->FieldCount(); ++i) all += StoredValueText(q->Fields()->Fields(i)) + "|";
    return all;
  };
  const String before = recordText();
  // Every cell of the table by record and column, read by SQL.
  auto tableCells = [&] {
    std::map<std::pair<String, String>, String> cells;
    std::unique_ptr<TListedQuery> q(Open("select * from Items order by Id"));
    for (int row = 1; !q->Eof(); q->Next(), ++row)
      for (int i = 0; i < q->FieldCount(); ++i) {
        TField* f = q->Fields()->Fields(i);
        cells[{IntToStr(row), f->FieldName}] = StoredValueText(f);
      }
    return cells;
  };
  const auto cellsBefore = tableCells();
  // The text a cell opened by F2 starts from: the record's value of its
  // column, as typed (a null as nothing).
  String cellHeld;
  if (cell && OpensCell(steps)) {
    std::unique_ptr<TListedQuery> q(Open("select " + CellColumn(steps) + " from Items where Id = " + IntToStr(Record)));
    TField* f = q->Fields()->Fields(0);
    cellHeld = f->IsNull() ? String() : f->AsString();
  }
  const String cellText = cell ? CellText(steps, cellHeld) : String();

  String failure;
  Findings.clear();
  auto fail = [this, &failure](const String& what) {
    if (failure.empty()) failure = what;
    Findings.push_back(what);
  };
  std::vector<String> boxes;
  std::vector<String> refusals;
  // An exception out of a handler other than a field's refusal of a text
  // (a conversion or database error, shown in a box) is a fault.
  TRaisedNoter raised;
  {
    TForm form(nullptr);
    form.SetBounds(100, 100, 460, 360);
    TWinControl* control = c.Make(&form, Context);
    control->SetParent(&form);
    control->SetBounds(16, 16, 220,
                       c.Kind == TValueKind::Grid || c.Kind == TValueKind::Memo || IsLookupList(c) ||
                               dynamic_cast<TCustomRadioGroup*>(control)
                           ? 120
                           : 24);
    if (c.Kind == TValueKind::Grid || c.Field[0]) SetObjectProp(control, "DataSource", Source);
    if (c.Field[0]) SetStrProp(control, "DataField", c.Field);
    auto* other = new TEdit(&form);
    other->SetParent(&form);
    other->SetBounds(16, 160, 100, 24);
    auto* nav = new TDBNavigator(&form);
    nav->SetParent(&form);
    nav->SetBounds(16, 300, 400, 25);
    nav->SetDataSource(Source);
    form.Show();
    Pump();
    auto clickOn = [](TWinControl* w, int x, int y) {
      SimulateClick(w->Handle(), x, y);
      Pump();
    };
    auto navClick = [&](TNavigateBtn b) {
      const TRect r = nav->ButtonRect(b);
      clickOn(nav, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    TModalCloser closer;
    TEditModel model;
    // A date picker: the date its keys ask for, from the row as stored.
    const auto picker =
        MakeDatePickerModel(c.Name, fixed, Record, [this](const String& s) { return Open(s); }, control);
    if (c.Typing)
      model.Filter = [&](const String& text, int at, const String& ch, String& insert) {
        return c.Typing(control, text, at, ch, insert);
      };
    else if (valued && (String(c.Name).rfind("platform_", 0) == 0 || String(c.Name).rfind("skin_", 0) == 0)) {
      // A number field takes digits and signs as typed (a whole number
      // no point nor exponent); other keys change nothing.
      const bool whole = String(c.Field) == "Qty";
      model.Filter = [whole](const String&, int, const String& ch, String& insert) {
        insert = ch;
        if (ch.size() != 1) return 0;
        const char k = ch[0];
        if ((k >= '0' && k <= '9') || k == '+' || k == '-') return 1;
        return !whole && (k == '.' || k == 'e' || k == 'E') ? 1 : 0;
      };
      model.PastesAnyText = true;
    } else if (valued) {
      // The other families' number edits take digits, a minus sign and a
      // point (in a whole number, not the point); which other keys they
      // refuse is not modelled.
      const bool whole = String(c.Field) == "Qty";
      model.Filter = [whole](const String&, int, const String& ch, String& insert) {
        insert = ch;
        const char k = ch.size() == 1 ? ch[0] : 0;
        return (k >= '0' && k <= '9') || k == '-' || (k == '.' && !whole) ? 1 : -1;
      };
    } else if (dated && String(c.Name).rfind("gridA_", 0) == 0) {
      // Grid family A's date edit completes the date on a blank (the
      // current year, month or day), which is not modelled.
      model.Filter = [](const String&, int, const String& ch, String& insert) {
        insert = ch;
        return ch == " " ? -1 : 1;
      };
    }
    // Memos and rich edits, not one-line edits of a memo field.
    model.MultiLine = c.Kind == TValueKind::Memo && (String(c.Name).find("Memo") != String::npos ||
                                                     String(c.Name).find("RichEdit") != String::npos);
    // The field's size: a text of 100 characters, a memo of any length
    // (followed to its end); numbers up to 16 characters.
    model.Limit = String(c.Field) == "Name" ? 100 : c.Kind == TValueKind::Memo ? 1 << 30 : 16;
    model.FollowsPastLimit = String(c.Field) == "Name" || String(c.Field) == "Note";
    // The data-aware one-line edits keep a text to the field's size.
    model.CutsAtLimit = String(c.Field) == "Name" && String(c.Name).find("DBEdit_") != String::npos;
    if (c.Kind == TValueKind::List && c.Typed) {
      if (auto* items = dynamic_cast<TStrings*>(GetObjectProp(control, "Items")))
        for (int i = 0; i < items->Count(); ++i) model.Items.push_back(items->Strings(i));
      model.StepSelectsOnlyWhenMoved =
          String(c.Name).rfind("gridA_", 0) == 0 || String(c.Name).rfind("gridB_", 0) == 0;
    }
    // The caret's lines and keys by the kind of window: a rich edit, an
    // edit of several lines (a memo, which wraps its long lines), or of
    // one; a memo and a rich edit take Enter as a line break, a one-line
    // edit and a combo change nothing on it.
    const bool rich = dynamic_cast<TCustomRichEdit*>(control) != nullptr;
    const bool lines = rich || (model.Items.empty() && (GetWindowLong(control->Handle(), GWL_STYLE) & ES_MULTILINE));
    if (rich) {
      model.ScreenLines = [control](std::vector<int>& starts, std::vector<int>& ends) {
        return RichScreenLines(control->Handle(), starts, ends);
      };
      model.EndBeforeWrapBlank = true;
      model.UpDown = TEditModel::TUpDown::TextEnds;
    } else if (lines) {
      model.ScreenLines = [control](std::vector<int>& starts, std::vector<int>& ends) {
        return EditScreenLines(control->Handle(), control->Text(), starts, ends);
      };
      model.PlaceOnLine = [control](int place, int line) {
        return EditPlaceOnLine(control->Handle(), control->Text(), place, line);
      };
      model.UpDown = TEditModel::TUpDown::Lines;
    } else if (model.Items.empty()) {
      model.UpDown = TEditModel::TUpDown::LikeLeftRight;
    }
    // The spin edit steps its number on Up and Down, which is not
    // modelled.
    if (dynamic_cast<TsuiSpinEdit*>(control)) model.UpDown = TEditModel::TUpDown::NotModelled;
    model.Enter = rich || String(c.Name).find("Memo") != String::npos ? TEditModel::TEnter::Break
                                                                       : TEditModel::TEnter::Nothing;
    // The model starts from the text shown, line breaks and all, with
    // the caret at its end: End for one line, Ctrl+End past every line
    // (and every line a memo wraps).
    auto startModel = [&] {
      const String shown = c.Shown(control);
      SimulateKey(VK_END, shown.find_first_of("\r\n") == String::npos && !lines ? 0 : SIM_CONTROL);
      Pump();
      model.Start(shown);
    };
    auto focus = [&] {
      control->SetFocus();
      Pump();
      if (cell) {
        // To the column typed into, by Left and Right as a user moves
        // there, the columns in the table's order.
        const String want = CellColumn(steps);
        auto place = [&](const String& name) {
          for (int i = 0; i < Items->FieldCount(); ++i)
            if (Items->Fields()->Fields(i)->FieldName == name) return i;
          return -1;
        };
        for (int tries = 0; tries < 2 * Items->FieldCount(); ++tries) {
          const String at = GridColumn(control);
          if (at == want || place(at) < 0) break;
          SimulateKey(place(at) < place(want) ? VK_RIGHT : VK_LEFT);
          Pump();
        }
        if (GridColumn(control) != want)
          fail("the arrow keys did not take the grid to the column " + want + " (it is on " +
               GridColumn(control) + ")");
      }
      if (modelled && c.Shown) startModel();
    };
    try {
      boxes = AnsweringBoxes([&] {
        focus();
        // Focused, a number field's edit shows its number as it is typed:
        // plain digits that read as the row's value (a field with a
        // display format and no edit format edits in its display format).
        // (A field in its currency form, no display format, edits as
        // plain digits.)
        auto* numeric = dynamic_cast<TNumericField*>(field);
        const bool displayFormatted = c.PrepareField && (!numeric || !numeric->GetDisplayFormat().empty());
        if (valued && !fixed && c.Shown && !displayFormatted) {
          String stored;
          const String shown = c.Shown(control);
          if (ShowsStored(c, control, shown, Record, stored) != 1)
            fail("focused, shows " + Quoted(shown) + " for the number the row holds, " + Quoted(stored));
        } else if (valued && !fixed && c.Shown && field) {
          // A field with a display format and no edit format edits in its
          // display format: the row's value so written, worked out here.
          std::unique_ptr<TListedQuery> row(Open("select * from Items where Id = " + IntToStr(Record)));
          TField* stored = row->FieldByName(c.Field);
          if (auto* money = dynamic_cast<TCurrencyField*>(stored)) money->SetDisplayFormat("");
          c.PrepareField(stored);
          const String shown = c.Shown(control);
          if (const std::optional<String> want = ExpectedFieldText(stored); want && shown != *want)
            fail("focused, shows " + Quoted(shown) + " for the number the row holds, " + Quoted(*want) +
                 " in its display format");
        }
        bool dropped = false;
        // Whether a step so far may have written the field or stored the
        // record.
        bool wrote = false;
        for (const TStep& s : steps) {
          try {
            // Space toggles a check box that has the focus (an arrow key
          // may have moved it on).
          if (s.Act == TAct::Type && s.ByKeys && s.Text == " " && control->Focused()) ++toggles;
          switch (s.Act) {
              case TAct::Type:
                if (s.ByKeys)
                  for (char ch : s.Text) SimulateKey(static_cast<BYTE>(ch >= 'a' ? ch - 'a' + 'A' : ch));
                else
                  SimulateText(s.Text);
                break;
              case TAct::Key: SimulateKey(s.Vk, s.Mods); break;
              case TAct::Paste:
                Clipboard()->SetAsText(s.Text);
                if (s.Mods & SIM_SHIFT) SimulateKey(VK_INSERT, SIM_SHIFT);
                else SimulateKey('V', SIM_CONTROL);
                break;
              case TAct::Escape: SimulateKey(VK_ESCAPE); break;
              case TAct::Enter: SimulateKey(VK_RETURN); break;
              case TAct::ClickItem:
                if (auto* group = dynamic_cast<TCustomRadioGroup*>(control)) clickOn(group->Buttons(s.Vk), 6, 8);
                break;
              case TAct::LeaveAndBack:
                SimulateKey(VK_TAB);
                Pump();
                if (!control->Focused()) {
                  clickOn(control, 6, 8);
                  ++toggles;  // a check box clicked back toggles
                }
                break;
              case TAct::NavPost: navClick(nbPost); break;
              case TAct::NavCancel: navClick(nbCancel); break;
              case TAct::PostInPlace:
                // The program's own post: a text the field cannot take is
                // refused with the field's message, as a box would say it.
                if (Items->State() == dsEdit || Items->State() == dsInsert) {
                  try {
                    Items->Post();
                  } catch (const Exception& e) {
                    refusals.push_back(e.Message);
                    if (model.Unchanged())
                      fail("refused the text it showed itself, " + Quoted(model.Started) + ": " + e.Message);
                  }
                }
                break;
            }
            Pump();
          } catch (const Exception& e) {
            fail("raised past the control: " + e.Message);
          }
          model.Apply(s);
          if (picker) picker->Apply(AsPickerStep(s));
          if (s.Act == TAct::Escape || s.Act == TAct::NavCancel) checkKnown = false;
          // After Escape, the navigator's Post or Cancel or the dataset's
          // post, the model starts again from what the control shows when
          // that is the row as stored, read by SQL; after Cancel the
          // control must show it.
          if (modelled && c.Shown && field && !dropped &&
              (s.Act == TAct::Escape || s.Act == TAct::NavCancel || s.Act == TAct::NavPost ||
               s.Act == TAct::PostInPlace)) {
            const String shown = c.Shown(control);
            String stored;
            const int agrees = ShowsStored(c, control, shown, Record, stored);
            if (agrees == 1 && control->Focused()) startModel();
            if (agrees == 0 && s.Act == TAct::NavCancel && Items->State() == dsBrowse)
              fail("navigator Cancel left " + Quoted(shown) + " shown but the row holds " + Quoted(stored));
            // Escape, with nothing written to the field before it, takes
            // back what was typed: the control shows the row as stored.
            if (agrees == 0 && s.Act == TAct::Escape && !wrote && control->Focused())
              fail("Escape left " + Quoted(shown) + " shown but the row holds " + Quoted(stored));
          }
          wrote = wrote || StoresOnTheWay({s});
          // A list or calendar the control dropped may still be open
          // after a post: the model waits until Escape, Enter or leaving
          // has closed it.
          if (s.Act == TAct::Escape || s.Act == TAct::Enter || s.Act == TAct::LeaveAndBack) dropped = false;
          if (c.Lists && s.Act == TAct::Key &&
              (s.Vk == VK_F2 || s.Vk == VK_F4 || ((s.Vk == VK_DOWN || s.Vk == VK_UP) && (s.Mods & SIM_ALT))))
            dropped = true;
          if (s.Act == TAct::LeaveAndBack && modelled && c.Shown && control->Focused()) {
            startModel();
            // A text the field refused when left stays shown: the control
            // did not show it of itself.
            if (field && model.Started != field->Text()) model.Started = "\x01";
          }
          // A refusal stops the model: what the control then holds is
          // its own business until left.
          if (!refusals.empty()) model.Known = checkKnown = false;
        }
      });
    } catch (const Exception& e) {
      fail("raised past the control: " + e.Message);
    }
    // Leave the control by a click on another; a control that refuses to
    // let go has said why, and Escape takes the field's value back. It
    // never refuses the text it showed itself.
    const bool ownText = model.Unchanged();
    std::vector<String> leaving;
    try {
      leaving = AnsweringBoxes([&] {
        clickOn(other, 10, 10);
        if (control->Focused() || (GetFocus() && IsChild(control->Handle(), GetFocus()))) {
          model.Known = false;
          SimulateKey(VK_ESCAPE);
          Pump();
          clickOn(other, 10, 10);
        }
      });
    } catch (const Exception& e) {
      fail("raised past the control when left: " + e.Message);
    }
    if (ownText && !leaving.empty())
      fail("refused the text it showed itself, " + Quoted(model.Started) + ", when left: " + leaving[0]);
    boxes.insert(boxes.end(), leaving.begin(), leaving.end());
    // (A rule's own test puts a fault into the stored row here, the
    // record posted first; the control shows it again when asked.)
    if (Tamper) {
      if (Items->State() == dsEdit || Items->State() == dsInsert) {
        try {
          Items->Post();
        } catch (const Exception&) {
          Items->Cancel();
        }
      }
      Tamper();
      if (TamperReloads) {
        Items->Close();
        Items->Open();
        Items->MoveBy(Record - 1);
        Pump();
      }
    }
    const bool refused = !boxes.empty() || !refusals.empty();
    if (!failure.empty()) return failure;
    if (picker && !refused) fail(picker->Left());
    // A message about the dataset's state refuses nothing the user typed:
    // the control wrote where it could not.
    for (const String& b : boxes)
      if (b.find("not in edit or insert mode") != String::npos) fail("dataset-state box: " + b);
    if (fixed) {
      if (!boxes.empty()) fail("box over a field that cannot change: " + boxes[0]);
      if (!refusals.empty()) fail("a field that cannot change had a text to post: " + refusals[0]);
      if (recordText() != before) fail("unchangeable record changed from " + Quoted(before) + " to " +
                                            Quoted(recordText()));
    }
    // What the control shows against the row as stored, read again by
    // SQL (not the field the control has just loaded), formatted as the
    // control's field formats it; a control with no field against its
    // own value.
    auto shownAgainstStored = [&](const char* when) {
      if (!c.Shown) return;
      std::unique_ptr<TListedQuery> row;
      TField* stored = nullptr;
      if (field) {
        row.reset(Open("select * from Items where Id = " + IntToStr(Record)));
        if (row->Eof()) return fail(String("the record is gone (") + when + ")");
        stored = row->FieldByName(c.Field);
        if (auto* money = dynamic_cast<TCurrencyField*>(stored)) money->SetDisplayFormat("");
        if (c.PrepareField) c.PrepareField(stored);
      }
      const String shown = c.Shown(control);
      std::optional<String> want = c.Expected ? c.Expected(control, stored) : ExpectedFieldText(stored);
      // (Money in its currency form edits to the currency's decimals.)
      if (control->Focused() && CurrencyEditText(stored)) want = CurrencyEditText(stored);
      if (!want) return;
      const String expected = *want;
      if (shown != expected)
        fail(String("shown ") + Quoted(shown) + " but stored " + Quoted(expected) + " (" + when + ")");
    };
    // Once left with the record stored (or nothing to store); a record
    // still being edited is compared once posted below.
    if (Items->State() == dsBrowse) shownAgainstStored("left");
    if (c.Typed && model.Known && !refused && !(fixed)) {
      String want = model.Joined();
      bool certain = true;
      if (c.AfterLeave) certain = c.AfterLeave(control, want, want);
      const String shown = c.Shown(control);
      if (certain && shown != want) fail("typed " + Quoted(want) + " but shows " + Quoted(shown) + " once left");
    }
    // The navigator's Post writes the record; the control shows it as
    // stored.
    if (failure.empty() && (Items->State() == dsEdit || Items->State() == dsInsert)) {
      std::vector<String> more;
      try {
        more = AnsweringBoxes([&] { navClick(nbPost); });
      } catch (const Exception& e) {
        fail("raised past the navigator: " + e.Message);
      }
      if (Items->State() != dsBrowse) {
        Items->Cancel();
        Pump();
      }
      if (fixed && !more.empty()) fail("box over a field that cannot change, at Post: " + more[0]);
      if (!more.empty()) model.Known = false;
      shownAgainstStored("posted");
    }
    if (failure.empty() && picker && !refused) fail(picker->Stored());
    if (fixed && recordText() != before)
      fail("unchangeable record stored as " + Quoted(recordText()));
    // A number the control holds of its own is the number typed.
    if (c.Held && model.Known && !refused && !fixed) {
      double held = 0, typed = 0;
      const bool holds = c.Held(control, held);
      if (ReadDecimal(model.Joined(), typed) && (!holds || held != typed))
        fail("typed " + Quoted(model.Joined()) + " but holds " +
             (holds ? Quoted(FloatText(held)) : String("no number")) + " once left");
    }
    // The stored row, read by SQL, holds the number typed into a number
    // field, the text typed into a grid's cell.
    // (A text left as the control showed it in its display format is
    // that format's rounding of the row, not a number typed.)
    const bool asShown = c.PrepareField && (!model.Changed || model.Joined() == model.Started);
    if (valued && model.Known && !refused && !fixed && !asShown) {
      const String want = StoredNumberFault(c.Field, TypedMoney(field, model.Joined()), Record);
      if (!want.empty()) fail(want);
    }
    // The date typed into a date field, as the row holds it.
    if (dated && model.Known && !refused && !fixed) {
      const String want = StoredDateFault(c.Field, model.Joined(), Record);
      if (!want.empty()) fail(want);
    }
    // The text typed into a text or memo field, as the row holds it.
    // (A rich edit's field holds rich text, read by the harness.)
    const bool richText = String(c.Name).find("RichEdit_Note") != String::npos;
    const String storedText = c.Field;
    if (c.Typed && model.Known && !refused && !fixed &&
        (storedText == "Name" || storedText == "Note")) {
      std::unique_ptr<TListedQuery> q(Open("select " + storedText + " from Items where Id = " + IntToStr(Record)));
      TField* f = q->Fields()->Fields(0);
      String malformed;
      const String stored = f->IsNull()  ? String()
                            : richText ? WithoutClosingParagraph(RichPlainText(f->AsString(), &malformed))
                                       : f->AsString();
      if (!malformed.empty())
        fail("typed " + Quoted(model.Joined()) + " into " + storedText + " but stored rich text the reader cannot read: " +
             malformed + " (" + Quoted(f->AsString()) + ")");
      const String typed = model.Joined();
      if (malformed.empty() && stored != typed)
        fail("typed " + Quoted(typed) + " into " + storedText + " but stored " + Quoted(stored));
    }
    // A lookup stores the record the arrow keys chose.
    String chosen;
    if (IsLookup(c) && !refused && !fixed &&
        LookupChoice(steps, Record == 1 ? String("Cola") : String(),
                     String(c.Name).rfind("platform_", 0) == 0 || IsLookupList(c),
                     chosen)) {
      std::unique_ptr<TListedQuery> q(Open("select Name from Items where Id = " + IntToStr(Record)));
      const String stored = q->Fields()->Fields(0)->AsString();
      if (stored != chosen) fail("chose " + Quoted(chosen) + " but stored " + Quoted(stored));
    }
    // A radio group stores the name of the item clicked last.
    if (!refused && !fixed && !steps.empty() &&
        std::all_of(steps.begin(), steps.end(), [](const TStep& s) { return s.Act == TAct::ClickItem; })) {
      const String clicked = kLookupNames[steps.back().Vk];
      std::unique_ptr<TListedQuery> q(Open("select Name from Items where Id = " + IntToStr(Record)));
      const String stored = q->Fields()->Fields(0)->AsString();
      if (stored != clicked) fail("clicked " + Quoted(clicked) + " but stored " + Quoted(stored));
    }
    // A check box stores its first state toggled as often as it was
    // toggled; untouched, the row keeps what it held (a null too).
    if (checkBox && checkKnown && !refused && !fixed) {
      std::unique_ptr<TListedQuery> q(Open("select Flag from Items where Id = " + IntToStr(Record)));
      TField* f = q->Fields()->Fields(0);
      const String stored = f->IsNull() ? String("null") : f->AsBoolean() ? String("true") : String("false");
      const String first = Record == 1 ? "true" : Record == 2 ? "null" : "false";
      const String want = toggles == 0 ? first : ((Record == 1) != (toggles % 2 == 1)) ? "true" : "false";
      if (stored != want)
        fail("toggled " + IntToStr(toggles) + " times from " + first + " but stored " + stored + ", not " + want);
    }
    // What was typed into a cell is what the row stores: the text, the
    // number with the field's decimals, the date (the day alone in a
    // column of dates).
    const String cellColumn = CellColumn(steps);
    // Escape after the typing leaves the row as it was.
    const bool cellEscaped = cell && CellEscaped(steps);
    if (cellEscaped && !refused && !fixed && recordText() != before)
      fail("typed " + Quoted(cellText) + " into the cell, then Escape, but stored " + Quoted(recordText()) +
           ", not " + Quoted(before));
    // Typing into one cell changes no other cell of the table (a cell
    // written into the column beside it, another record's).
    if (cell && !cellEscaped && !refused && !fixed) {
      const auto cellsAfter = tableCells();
      for (const auto& [at, was] : cellsBefore) {
        if (at.first == IntToStr(Record) && at.second == cellColumn) continue;
        const auto now = cellsAfter.find(at);
        const String is = now == cellsAfter.end() ? String("(gone)") : now->second;
        if (is != was) {
          fail("typed " + Quoted(cellText) + " into " + cellColumn + " of record " + IntToStr(Record) +
               ", but " + at.second + " of record " + at.first + " changed from " + Quoted(was) + " to " +
               Quoted(is));
          break;
        }
      }
    }
    if (cell && !cellEscaped && !refused && !fixed && cellColumn == "Name") {
      const String typed = cellText;
      std::unique_ptr<TListedQuery> q(Open("select Name from Items where Id = " + IntToStr(Record)));
      const String stored = q->Fields()->Fields(0)->IsNull() ? String() : q->Fields()->Fields(0)->AsString();
      if (!typed.empty() && stored != typed)
        fail("typed " + Quoted(typed) + " into the cell but stored " + Quoted(stored) + " (the table holds " +
             Quoted(recordText()) + ")");
    } else if (cell && !cellEscaped && !refused && !fixed && !cellText.empty() &&
               !(String(c.Name).rfind("gridA_", 0) == 0 && (cellColumn == "Born" || cellColumn == "Day"))) {
      // (Grid family A edits a date cell in its date picker, part by
      // part: what typed text makes of that is not modelled here.)
      const bool date = cellColumn == "Born" || cellColumn == "Day";
      const String want = date ? StoredDateFault(cellColumn, cellText, Record)
                               : StoredNumberFault(cellColumn, cellText, Record);
      if (!want.empty()) fail(want + " (in the cell)");
    }
    // Every data cell the grid shows, read through the text path that
    // paints it, is the row as stored.
    if (failure.empty() && c.Cells && Items->State() == dsBrowse) {
      const String wrong = CellsFault(c, control);
      if (!wrong.empty()) fail(wrong);
    }
    // A text the field refused when the control was left leaves the
    // record as it was (nothing was stored on the way).
    if (failure.empty() && !fixed && modelled && !leaving.empty() && refusals.empty() &&
        boxes.size() == leaving.size() && !StoresOnTheWay(steps) && recordText() != before)
      fail("refused when left (" + leaving[0] + ") but stored " + Quoted(recordText()) + ", not " + Quoted(before));
    if (failure.empty() && !raised.Raised.empty()) fail("raised out of a handler: " + raised.Raised[0]);
    form.Hide();
  }
  Pump();
  return failure;
}

// Stops the program when one sequence runs far too long (a modal loop that
// nothing closes), naming it, instead of waiting for the suite's limit.
constexpr std::chrono::seconds kNoProgressLimit{60 * kCheckedBuildSlowdown};
class TWatchdog {
 public:
  TWatchdog() {
    FThread = std::thread([this] {
      std::unique_lock<std::mutex> l(FLock);
      while (!FDone) {
        const int seen = FBeat.load();
        if (FWake.wait_for(l, kNoProgressLimit, [this] { return FDone; })) return;
        if (seen == FBeat.load()) {
          std::fprintf(stderr, "No progress for %lld s in %s\n", static_cast<long long>(kNoProgressLimit.count()),
                       FWhere.c_str());
          std::fflush(stderr);
          std::_Exit(3);
        }
      }
    });
  }
  ~TWatchdog() {
    {
      std::lock_guard<std::mutex> l(FLock);
      FDone = true;
    }
    FWake.notify_all();
    FThread.join();
  }
  void Beat(const String& where) {
    {
      std::lock_guard<std::mutex> l(FLock);
      FWhere = where;
    }
    ++FBeat;
  }

 private:
  std::mutex FLock;
  std::condition_variable FWake;
  bool FDone = false;
  std::atomic<int> FBeat{0};
  String FWhere;
  std::thread FThread;
};

// The kind of a failure: its words without the texts it quotes, up to its
// first colon ("shown _ but stored _ (left)", "dataset-state box").
String KindOf(const String& failure) {
  String kind;
  bool quoted = false;
  for (std::size_t i = 0; i < failure.size(); ++i) {
    const char ch = failure[i];
    if (quoted) {
      if (ch == '\\') ++i;
      else if (ch == '"') quoted = false;
      continue;
    }
    if (ch == '"') {
      quoted = true;
      kind += '_';
    } else if (ch == ':') {
      break;
    } else if (ch >= '0' && ch <= '9') {
      // A count is no part of the kind: "toggled 2 times" and "toggled 3
      // times" are one kind.
      if (kind.empty() || kind.back() != '#') kind += '#';
    } else {
      kind += ch;
    }
  }
  return kind;
}

// The texts a failure quotes, unescaped.
std::vector<String> QuotedTexts(const String& failure) {
  std::vector<String> out;
  bool quoted = false;
  for (std::size_t i = 0; i < failure.size(); ++i) {
    const char ch = failure[i];
    if (!quoted) {
      if (ch == '"') {
        quoted = true;
        out.emplace_back();
      }
      continue;
    }
    if (ch == '"') {
      quoted = false;
    } else if (ch == '\\' && i + 1 < failure.size()) {
      const char next = failure[++i];
      out.back() += next == 'r' ? '\r' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
    } else {
      out.back() += ch;
    }
  }
  return out;
}
// A whole text read as a number.
bool WholeNumber(const String& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

// Faults of the product the harness has found and that are being mended
// elsewhere: a failure that is one of them is counted and named, not
// reported, so that the rest of the round still binds. Answers the fault's
// name, empty for any other failure. Take a fault out once it is mended.
String KnownProductFault(const TShownControl& c, const std::vector<TStep>& /*steps*/, const String& failure) {
  const std::vector<String> texts = QuotedTexts(failure);
  if (texts.size() < 2) return String();
  const String &a = texts[0], &b = texts[1];
  const String field = c.Field;
  double x = 0, y = 0;
  // A money column keeps its value as a double: past eleven whole digits
  // the fourth decimal is lost.
  if (field == "Price" && WholeNumber(a, x) && WholeNumber(b, y) && std::fabs(x) >= 1e11 &&
      std::fabs(x - y) < 1e-3)
    return "money past eleven whole digits stored through a double";
  return String();
}

TEST_P(ShownStoredRound, ShowsWhatItStores) {
  const TShownControl& c = Controls()[static_cast<std::size_t>(GetParam())];
  const harness::TRound round = harness::RoundFromEnvironment(kSuiteSeed, kSuiteCount);
  TWatchdog watchdog;
  // Each kind of failure is shortened and reported once (up to Failures
  // kinds); further sequences failing the same way are counted.
  std::map<String, int> broken;
  for (int n = round.First; n < round.End(); ++n) {
    std::mt19937 random = harness::SequenceRandom(round.Seed, c.Name, n);
    TPick pick(random);
    const int record = 1 + pick.Below(3);
    const bool readOnly = c.Field[0] && pick.Chance(12);
    const std::vector<TStep> steps = MakeSequence(pick, c);
    watchdog.Beat(String(c.Name) + " sequence " + IntToStr(n) + ": " + Describe(steps));
    String failure = RunSequence(c, steps, record, readOnly);
    // Some sequences again over a dataset that cannot be modified.
    std::mt19937 again = harness::SequenceRandom(round.Seed, String(c.Name) + "/read-only dataset", n);
    const bool bound = c.Field[0] || c.Kind == TValueKind::Grid;
    const bool readOnlySet = failure.empty() && bound && !readOnly && TPick(again).Chance(8);
    if (readOnlySet) failure = RunSequence(c, steps, record, false, true);
    if (failure.empty()) continue;
    if (const String known = KnownProductFault(c, steps, failure); !known.empty()) {
      std::printf("%s sequence %d: known fault (%s): %s\n", c.Name, n, known.c_str(), failure.c_str());
      continue;
    }
    // The same kind of failure is kept while shortening.
    const String kind = KindOf(failure);
    if (broken[kind]++ > 0 || static_cast<int>(broken.size()) > round.Failures) {
      std::printf("%s sequence %d fails again: %s\n", c.Name, n, failure.c_str());
      continue;
    }
    const std::vector<TStep> shortest = harness::Shorten<TStep>(
        steps,
        [&](const std::vector<TStep>& candidate) {
          watchdog.Beat(String(c.Name) + " shortening " + IntToStr(n));
          const String again = RunSequence(c, candidate, record, readOnly, readOnlySet);
          return KindOf(again) == kind;
        },
        300);
    const String last = RunSequence(c, shortest, record, readOnly, readOnlySet);
    ADD_FAILURE() << c.Name << ": " << (last.empty() ? failure : last) << "\n  seed " << round.Seed << ", sequence "
                  << n << ", record " << record << (readOnly ? " (field read-only)" : readOnlySet ? " (dataset read-only)" : "") << "\n  keys: "
                  << Describe(shortest) << "\n  (" << steps.size() << " steps before shortening: "
                  << Describe(steps) << ")\n  again alone: "
                  << harness::RunAgain("harness_shown_stored", String("*") + c.Name + "*", round.Seed, n);
  }
  for (const auto& [kind, times] : broken) std::printf("%s: %d sequences: %s\n", c.Name, times, kind.c_str());
}


INSTANTIATE_TEST_SUITE_P(Every, ShownStoredRound,
                         ::testing::Range(0, static_cast<int>(Controls().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(Controls()[static_cast<std::size_t>(i.param)].Name);
                         });


}  // namespace shown_stored
