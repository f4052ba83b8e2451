// Wrappers of the standard controls.
#include "vcl/StdCtrls.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "rtl/Utf8.h"

// Selects the font into a private DC and reads the line height from its metrics. The previous font
// goes back before DeleteDC, so the font is not left selected in a DC being destroyed. The metrics
// start zeroed, so if GetTextMetrics fills nothing in, the fallback 13 is returned.
int FontHeight(TFont* Font) {
  // Measured on a memory DC: the screen's would compose the whole screen
  // first, for a figure that does not depend on what it shows.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font->Handle());
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  DeleteDC(dc);
  return tm.tmHeight > 0 ? static_cast<int>(tm.tmHeight) : 13;
}

namespace {

// Shift and Ctrl come from the keyboard state, where a negative value means the key is down; Alt
// comes from the message's own key data. TButton uses the result to ignore Enter and Escape
// pressed with a modifier.
TShiftState ShiftOfKeyData(LPARAM KeyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
  if (KeyData & KF_ALTDOWN_BIT) s.Include(ssAlt);
  return s;
}

// The text of a string item from a list or combo box message pair.
String ItemText(HWND h, UINT lenMsg, UINT textMsg, int Index) {
  LRESULT n = SendMessage(h, lenMsg, static_cast<WPARAM>(Index), 0);
  if (n < 0) throw EStringListError("List index out of bounds (" + IntToStr(Index) + ")");
  String s(static_cast<std::size_t>(n) + 1, '\0');
  n = SendMessage(h, textMsg, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(s.data()));
  s.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return s;
}


}  // namespace

// Generates the same forwarding handler for the classes listed below it, so a change here reaches
// them together.
#define STDCTL_NATIVE_MOUSE(Cls) \
  void Cls::WMNativeMouse(TMessage& Message) { DispatchNativeMouse(Message); }

STDCTL_NATIVE_MOUSE(TCustomEdit)
STDCTL_NATIVE_MOUSE(TButtonControl)
STDCTL_NATIVE_MOUSE(TCustomListBox)
STDCTL_NATIVE_MOUSE(TCustomComboBox)
STDCTL_NATIVE_MOUSE(TStaticText)
STDCTL_NATIVE_MOUSE(TScrollBar)

TOwnerDrawState OwnerDrawStateOf(UINT s) {
  // The bits are tested independently, so an item can come out selected, focused and disabled at
  // once.
  TOwnerDrawState r;
  if (s & ODS_SELECTED) r.Include(odSelected);
  if (s & ODS_GRAYED) r.Include(odGrayed);
  if (s & ODS_DISABLED) r.Include(odDisabled);
  if (s & ODS_CHECKED) r.Include(odChecked);
  if (s & ODS_FOCUS) r.Include(odFocused);
  if (s & ODS_DEFAULT) r.Include(odDefault);
  if (s & ODS_HOTLIGHT) r.Include(odHotLight);
  if (s & ODS_INACTIVE) r.Include(odInactive);
  if (s & ODS_NOACCEL) r.Include(odNoAccel);
  if (s & ODS_NOFOCUSRECT) r.Include(odNoFocusRect);
  if (s & ODS_COMBOBOXEDIT) r.Include(odComboBoxEdit);
  return r;
}

// ---------------------------------------------------------------------------
// TCustomEdit

QUILLA_PUBLISHED(TCustomEdit)

QUILLA_PUBLISHED(TEdit,
  Property("AutoSelect", &Self::AutoSelect, &Self::SetAutoSelect).Default(true),
  Property("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(true),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("CharCase", &Self::CharCase, &Self::SetCharCase).Default(ecNormal),
  Property("HideSelection", &Self::HideSelection, &Self::SetHideSelection).Default(true),
  Property("MaxLength", &Self::MaxLength, &Self::SetMaxLength).Default(0),
  Property("OEMConvert", &Self::OEMConvert, &Self::SetOEMConvert).Default(false),
  Property("PasswordChar", &Self::PasswordChar, &Self::SetPasswordChar).Default(0),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("Text", &Self::Text, &Self::SetText),
  Property("OnChange", &Self::OnChange))

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
  SetBounds(0, 0, 121, 25);
  SetTabStop(true);
  FParentColor = false;
  // Must be set before AdjustHeight, which returns at once when automatic sizing is off.
  FAutoSize = true;
  AdjustHeight();
}

// Turns the properties into creation styles. Those without a message to change them later, such as
// the letter case, are applied by recreating the window in their setters; read-only, password
// character and length limit are sent to a live window instead.
void TCustomEdit::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, "EDIT");
  Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
  if (FBorderStyle == bsSingle) {
    // The border takes one of two forms: a sunken client edge for the 3D look, a plain line
    // otherwise.
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  if (FPasswordChar) Params.Style |= ES_PASSWORD;
  if (FReadOnly) Params.Style |= ES_READONLY;
  if (FCharCase == ecUpperCase) Params.Style |= ES_UPPERCASE;
  if (FCharCase == ecLowerCase) Params.Style |= ES_LOWERCASE;
  if (FOEMConvert) Params.Style |= ES_OEMCONVERT;
  if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
}

void TCustomEdit::CreateWnd() {
  // The window may report a change while it is being created with its initial text. CNCommand
  // ignores such reports while this flag is set, so OnChange does not fire for text the user never
  // touched. The flag is cleared on an exception as well; otherwise later changes would stay
  // silent.
  FCreating = true;
  try {
    TWinControl::CreateWnd();
  } catch (...) {
    FCreating = false;
    throw;
  }
  FCreating = false;
  // From here on the state kept without a window is put into the new one. A limit of 0 stands for
  // the edit's own maximum.
  SendMessage(FHandle, EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
  if (FPasswordChar) SendMessage(FHandle, EM_SETPASSWORDCHAR, static_cast<unsigned char>(FPasswordChar), 0);
  SendMessage(FHandle, EM_SETMODIFY, FModified, 0);
  // Saved positions are byte offsets, the unit the window uses, so they go in unconverted: start 3
  // and length 2 select 3 to 5.
  if (FSaveSelStart || FSaveSelLength) SendMessage(FHandle, EM_SETSEL, static_cast<WPARAM>(FSaveSelStart), FSaveSelStart + FSaveSelLength);
  AdjustHeight();
}

void TCustomEdit::DestroyWnd() {
  if (FHandle) {
    // Read before the inherited call, while the window can still answer. CreateWnd restores these
    // values, which is what carries the selection and the modified flag through RecreateWnd.
    FModified = SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0;
    DWORD a = 0, b = 0;
    SendMessage(FHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    FSaveSelStart = static_cast<int>(a);
    FSaveSelLength = static_cast<int>(b - a);
  }
  TWinControl::DestroyWnd();
}

void TCustomEdit::AdjustHeight() {
  // Only an automatically sized edit with a single border follows its font. Switching the border
  // off therefore leaves the height as it was.
  if (!FAutoSize || FBorderStyle != bsSingle) return;
  // While the TCustomEdit constructor runs for a memo, the object is not yet a TCustomMemo and
  // this test does not stop it; the memo's constructor sets its own bounds afterwards.
  if (dynamic_cast<TCustomMemo*>(this)) return;
  // Adds room for the border and margins: a 16-pixel font gives 24 with the 3D edge and 22
  // without.
  int h = FontHeight(FFont.get()) + (Ctl3D() ? 8 : 6);
  if (h != FHeight) SetHeight(h);
}

void TCustomEdit::Change() { OnChange(this); }

void TCustomEdit::DoEnter() {
  // Selects the text when focus arrives other than by a left click, since a click is about to
  // place the caret itself. Multi-line edits are left alone.
  if (FAutoSelect && !FControlState.Contains(csLButtonDown) && FHandle && !(GetWindowLong(FHandle, GWL_STYLE) & ES_MULTILINE))
    SelectAll();
  TWinControl::DoEnter();
}

void TCustomEdit::CNCommand(TWMCommand& Message) {
  if (Message.NotifyCode == EN_CHANGE && !FCreating) Change();
}

void TCustomEdit::CMFontChanged(TMessage& Message) {
  // The inherited handling comes first, so the height is adjusted after the control has processed
  // the font change.
  TWinControl::Dispatch(Message);
  AdjustHeight();
}

void TCustomEdit::CMTextChanged(TMessage& Message) {
  TWinControl::Dispatch(Message);
  // With a window, the edit's own change notification reports it (once).
  if (!FHandle) Change();
}

void TCustomEdit::CMCtl3DChanged(TMessage& Message) {
  // The border style depends on Ctl3D and is fixed at creation, hence a new window; the height
  // differs by two pixels between the two looks.
  RecreateWnd();
  AdjustHeight();
  TWinControl::Dispatch(Message);
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  AdjustHeight();
  RecreateWnd();
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool Value) {
  if (FHideSelection == Value) return;
  FHideSelection = Value;
  RecreateWnd();
}

void TCustomEdit::SetOEMConvert(bool Value) {
  if (FOEMConvert == Value) return;
  FOEMConvert = Value;
  RecreateWnd();
}

void TCustomEdit::SetMaxLength(int Value) {
  // Negative lengths count as 0. The value is stored even with a window, because CreateWnd sends
  // it again to the next one.
  if (Value < 0) Value = 0;
  FMaxLength = Value;
  if (FHandle) SendMessage(FHandle, EM_LIMITTEXT, static_cast<WPARAM>(Value), 0);
}

bool TCustomEdit::Modified() const {
  // A live window holds the true flag, since typing changes it there. The field answers only
  // without a window.
  return FHandle ? SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0 : FModified;
}

void TCustomEdit::SetModified(bool Value) {
  FModified = Value;
  if (FHandle) SendMessage(FHandle, EM_SETMODIFY, Value, 0);
}

void TCustomEdit::SetPasswordChar(char Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  if (FHandle) {
    // The cast to unsigned char stops a character above 127 from being sign-extended into a huge
    // WPARAM. The repaint is needed because the same text now looks different.
    SendMessage(FHandle, EM_SETPASSWORDCHAR, static_cast<unsigned char>(Value), 0);
    Invalidate();
  }
}

void TCustomEdit::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  if (FHandle) SendMessage(FHandle, EM_SETREADONLY, Value, 0);
}

// The edit window counts positions in bytes of its UTF-8 text; the
// properties count characters, as typed text and Length of a String in
// characters do. A character position past the end is the end.
namespace {

// Turns a byte offset into a character count, limiting it to the text first. In "aéb", where é
// takes two bytes, offset 3 gives 2 characters.
int CharsBefore(const String& Text, std::size_t Bytes) {
  return static_cast<int>(Utf8Count(std::string_view(Text).substr(0, std::min(Bytes, Text.size()))));
}

// The reverse of CharsBefore: in "aéb", 2 characters give byte offset 3. Zero and negative
// positions give 0.
std::size_t BytesBefore(const String& Text, int Chars) {
  return Chars <= 0 ? 0 : Utf8Offset(Text, static_cast<std::size_t>(Chars));
}

}  // namespace

int TCustomEdit::SelStart() {
  // Without a window the saved byte offset is converted in the same way, so the property reads
  // alike on both sides of window creation.
  if (!FHandle) return CharsBefore(Text(), static_cast<std::size_t>(std::max(FSaveSelStart, 0)));
  DWORD a = 0;
  SendMessage(FHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&a), 0);
  return CharsBefore(Text(), a);
}

void TCustomEdit::SetSelStart(int Value) {
  const auto at = static_cast<int>(BytesBefore(Text(), Value));
  if (!FHandle) {
    // Setting the start collapses the selection to a caret, with or without a window. A length
    // must therefore be set after the start.
    FSaveSelStart = at;
    FSaveSelLength = 0;
    return;
  }
  SendMessage(FHandle, EM_SETSEL, static_cast<WPARAM>(at), at);
}

int TCustomEdit::SelLength() {
  const String t = Text();
  if (!FHandle) {
    const auto a = static_cast<std::size_t>(std::max(FSaveSelStart, 0));
    // The length is the difference of two character counts, as the byte difference would count é
    // as two.
    return CharsBefore(t, a + static_cast<std::size_t>(std::max(FSaveSelLength, 0))) - CharsBefore(t, a);
  }
  DWORD a = 0, b = 0;
  SendMessage(FHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  return CharsBefore(t, b) - CharsBefore(t, a);
}

void TCustomEdit::SetSelLength(int Value) {
  const String t = Text();
  if (!FHandle) {
    const int start = CharsBefore(t, static_cast<std::size_t>(std::max(FSaveSelStart, 0)));
    // Goes through characters to find the end, then back to bytes. In "aéb" with the start at byte
    // 1 and Value 1, the end is character 2, which is byte 3, so a length of 2 bytes is saved.
    FSaveSelLength = static_cast<int>(BytesBefore(t, start + Value)) - FSaveSelStart;
    return;
  }
  DWORD a = 0;
  SendMessage(FHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&a), 0);
  // The same conversion against the window's current start; the selection is then set from that
  // start to the new end and scrolled into view.
  const auto end = static_cast<LPARAM>(BytesBefore(t, CharsBefore(t, a) + Value));
  SendMessage(FHandle, EM_SETSEL, static_cast<WPARAM>(a), end);
  SendMessage(FHandle, EM_SCROLLCARET, 0, 0);
}

String TCustomEdit::SelText() {
  String t = Text();
  // The saved selection is the starting value, and a live window overwrites both ends with its
  // own.
  DWORD a = static_cast<DWORD>(std::max(FSaveSelStart, 0)), b = a + static_cast<DWORD>(std::max(FSaveSelLength, 0));
  if (FHandle) SendMessage(FHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  // A start past the end would make substr throw, so it gives an empty string, as does a reversed
  // pair. An end past the text is cut by substr.
  if (a > t.size() || b < a) return {};
  return t.substr(a, b - a);
}

void TCustomEdit::SetSelText(const String& Value) {
  // Creates the window if need be, since the replacement is done by the native edit. The 0 passed
  // for the undo flag makes the replacement one that cannot be undone.
  HandleNeeded();
  SendMessage(FHandle, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(Value.c_str()));
}

void TCustomEdit::Clear() { SetText(""); }
// The clipboard commands go through Perform and so through the control's own message handling.
// That lets a descendant refuse them, as TSpinEdit does for cut and paste; sending to the native
// edit's procedure alone would go round it.
void TCustomEdit::ClearSelection() { Perform(WM_CLEAR, 0, 0); }
void TCustomEdit::CopyToClipboard() { Perform(WM_COPY, 0, 0); }
void TCustomEdit::CutToClipboard() { Perform(WM_CUT, 0, 0); }
void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE, 0, 0); }
void TCustomEdit::Undo() {
  // Undo history belongs to the window, so without one there is nothing to undo or clear, and
  // CanUndo is false.
  if (FHandle) SendMessage(FHandle, WM_UNDO, 0, 0);
}
void TCustomEdit::ClearUndo() {
  if (FHandle) SendMessage(FHandle, EM_EMPTYUNDOBUFFER, 0, 0);
}
bool TCustomEdit::CanUndo() { return FHandle && SendMessage(FHandle, EM_CANUNDO, 0, 0) != 0; }
void TCustomEdit::SelectAll() {
  // An end of -1 selects to the end of the text, whatever its length.
  if (FHandle) SendMessage(FHandle, EM_SETSEL, 0, -1);
}

// ---------------------------------------------------------------------------
// TCustomMemo: Lines are the text's hard lines.

namespace {

// Shows a memo's text as a string list without storing lines of its own. Reads split the text
// again, and changes to a line split it, edit the list and write the whole text back, so the cost
// of one call grows with the size of the memo. A loop over many lines does better on a copy.
class TMemoStrings : public TStrings {
 public:
  explicit TMemoStrings(TCustomMemo* Memo) : FMemo(Memo) {}
  int Count() const override { return static_cast<int>(Split().size()); }
  String Strings(int Index) const override {
    auto lines = Split();
    if (Index < 0 || Index >= static_cast<int>(lines.size())) Error("List index out of bounds (%d)", Index);
    return lines[static_cast<std::size_t>(Index)];
  }
  void SetStrings(int Index, const String& S) override {
    auto lines = Split();
    if (Index < 0 || Index >= static_cast<int>(lines.size())) Error("List index out of bounds (%d)", Index);
    lines[static_cast<std::size_t>(Index)] = S;
    Join(lines);
  }
  void Insert(int Index, const String& S) override {
    auto lines = Split();
    // Unlike the other index checks this one admits an index equal to the count, which appends.
    if (Index < 0 || Index > static_cast<int>(lines.size())) Error("List index out of bounds (%d)", Index);
    lines.insert(lines.begin() + Index, S);
    Join(lines);
  }
  void Delete(int Index) override {
    auto lines = Split();
    if (Index < 0 || Index >= static_cast<int>(lines.size())) Error("List index out of bounds (%d)", Index);
    lines.erase(lines.begin() + Index);
    Join(lines);
  }
  void Clear() override { FMemo->SetText(""); }
  void SetText(const String& Text) override {
    // Line ends become CR LF, as the edit keeps them.
    String out;
    for (std::size_t i = 0; i < Text.size(); ++i) {
      char c = Text[i];
      if (c == '\r') {
        out += "\r\n";
        // Skips the LF of a CR LF pair, which would otherwise produce a second line end.
        if (i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      } else if (c == '\n') {
        out += "\r\n";
      } else {
        out += c;
      }
    }
    // Drops one final line end, so "a\nb\n" is stored as "a\r\nb".
    if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0) out.resize(out.size() - 2);
    FMemo->SetText(out);
  }

 protected:
  void SetUpdateState(bool Updating) override {
    if (FMemo->HandleAllocated()) {
      // Redrawing stops for the length of a batch of changes. What was changed meanwhile was not
      // painted, so the end of the batch invalidates the memo.
      SendMessage(FMemo->Handle(), WM_SETREDRAW, !Updating, 0);
      if (!Updating) FMemo->Invalidate();
    }
  }

 private:
  // Cuts the text at CR LF, a lone CR or a lone LF. "a\r\n\r\nb" gives "a", an empty line and "b".
  // A final line end starts no further line, since the loop stops at the end of the text: "a\r\n"
  // gives one line, and empty text gives none.
  std::vector<String> Split() const {
    std::vector<String> out;
    String t = FMemo->Text();
    std::size_t p = 0;
    while (p < t.size()) {
      std::size_t e = t.find_first_of("\r\n", p);
      if (e == String::npos) {
        out.push_back(t.substr(p));
        break;
      }
      out.push_back(t.substr(p, e - p));
      p = e + ((t[e] == '\r' && e + 1 < t.size() && t[e + 1] == '\n') ? 2 : 1);
    }
    return out;
  }
  // Line ends go between the lines, with none after the last.
  void Join(const std::vector<String>& lines) {
    String t;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i) t += "\r\n";
      t += lines[i];
    }
    FMemo->SetText(t);
  }
  // Not owned. The memo owns this object through FLines, so the pointer lasts as long as the list
  // does.
  TCustomMemo* FMemo;
};

}  // namespace

QUILLA_PUBLISHED(TCustomMemo)

QUILLA_PUBLISHED(TMemo,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taLeftJustify),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("HideSelection", &Self::HideSelection, &Self::SetHideSelection).Default(true),
  Property("Lines", &Self::Lines, &Self::SetLines),
  Property("MaxLength", &Self::MaxLength, &Self::SetMaxLength).Default(0),
  Property("OEMConvert", &Self::OEMConvert, &Self::SetOEMConvert).Default(false),
  Property("ReadOnly", &Self::ReadOnly, &Self::SetReadOnly).Default(false),
  Property("ScrollBars", &Self::ScrollBars, &Self::SetScrollBars).Default(ssNone),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("WantReturns", &Self::WantReturns, &Self::SetWantReturns).Default(true),
  Property("WantTabs", &Self::WantTabs, &Self::SetWantTabs).Default(false),
  Property("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(true),
  Property("OnChange", &Self::OnChange))

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(std::make_unique<TMemoStrings>(this)) {
  // Undoes what the edit's constructor set up for a single line: a memo's height is free and does
  // not follow its font.
  FControlStyle.Exclude(csFixedHeight);
  FAutoSize = false;
  SetBounds(0, 0, 185, 89);
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::SetLines(TStrings* Value) { FLines->Assign(Value); }

void TCustomMemo::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  // The edit base class asked for automatic horizontal scrolling, which turns word wrap off in a
  // multi-line edit. The style is removed here and returns below only when WordWrap is false.
  Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
  Params.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
  // Lets Enter start a new line in the edit rather than act as a dialog key.
  if (FWantReturns) Params.Style |= ES_WANTRETURN;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
  if (!FWordWrap) Params.Style |= ES_AUTOHSCROLL;
  if (FAlignment == taCenter) Params.Style |= ES_CENTER;
  if (FAlignment == taRightJustify) Params.Style |= ES_RIGHT;
}

void TCustomMemo::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  // Alignment, scroll bars and wrapping are creation styles, so changing them replaces the window.
  // DestroyWnd and CreateWnd of the edit carry the selection and the modified flag over.
  RecreateWnd();
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  RecreateWnd();
}

// Gives the caret's column in characters and its line. The line is one as displayed: with word
// wrap a long hard line counts several times here, so the result is not an index into Lines.
// Without a window the answer is 0, 0.
TPoint TCustomMemo::CaretPos() {
  if (!FHandle) return TPoint{0, 0};
  DWORD a = 0;
  SendMessage(FHandle, EM_GETSEL, reinterpret_cast<WPARAM>(&a), 0);
  auto line = static_cast<int>(SendMessage(FHandle, EM_LINEFROMCHAR, a, 0));
  auto start = static_cast<int>(SendMessage(FHandle, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
  const String t = Text();
  // The column is the difference of two counts from the start of the text. For a line that begins
  // "éa", a caret after both letters lies 3 bytes in and gives column 2.
  return TPoint{CharsBefore(t, a) - CharsBefore(t, static_cast<std::size_t>(std::max(start, 0))), line};
}

void TCustomMemo::WMGetDlgCode(TMessage& Message) {
  // The native edit answers first and its answer is then corrected. Without the tab bit, Tab moves
  // on to the next control; without the all-keys bit, Enter is left to the form.
  DefaultHandler(Message);
  if (FWantTabs) Message.Result |= DLGC_WANTTAB;
  else Message.Result &= ~DLGC_WANTTAB;
  if (!FWantReturns) Message.Result &= ~DLGC_WANTALLKEYS;
}

void TCustomMemo::KeyPress(char& Key) {
  // The inherited call comes first, so a key handler still sees Enter or Tab before they are
  // dropped here.
  TCustomEdit::KeyPress(Key);
  if (Key == VK_RETURN && !FWantReturns) Key = 0;
  if (Key == VK_TAB && !FWantTabs) Key = 0;
}

// ---------------------------------------------------------------------------
// Buttons

QUILLA_PUBLISHED(TButtonControl)

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {}

void TButtonControl::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  RecreateWnd();
}

void TButtonControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
  // The button paints its whole face.
  Message.Result = 1;
}

QUILLA_PUBLISHED(TButton,
  Property("Cancel", &Self::Cancel, &Self::SetCancel).Default(false),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("Default", &Self::Default, &Self::SetDefault).Default(false),
  Property("ModalResult", &Self::ModalResult, &Self::SetModalResult).Idents(TModalResultTypeInfo()).Default(mrNone),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false))

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

void TButton::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, "BUTTON");
  // The heavier default look is chosen at creation; later focus changes switch it through
  // SetButtonStyle.
  Params.Style |= FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  if (FWordWrap) Params.Style |= BS_MULTILINE;
}

void TButton::CreateWnd() {
  TButtonControl::CreateWnd();
  // FActive marks the button that answers Enter at the moment. It starts as the form's default and
  // is changed by CMFocusChanged.
  FActive = FDefault;
}

void TButton::SetButtonStyle(bool ADefault) {
  if (!FHandle) return;
  DWORD style = ADefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  // Only the type bits are compared, and the style is sent only when it differs, which spares a
  // repaint on focus changes that do not affect this button.
  if ((static_cast<DWORD>(GetWindowLong(FHandle, GWL_STYLE)) & BS_TYPEMASK) != style)
    SendMessage(FHandle, BM_SETSTYLE, style, 1);
}

void TButton::SetDefault(bool Value) {
  FDefault = Value;
  if (FHandle) {
    // Announces the present active control once more, so that buttons told of it work out anew
    // which one is active. Without this, the change would show only at the next move of the focus.
    if (TCustomForm* form = GetParentForm(this))
      form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form->ActiveControl()));
  }
}

void TButton::Click() {
  if (TCustomForm* form = GetParentForm(this))
    if (FModalResult != mrNone) form->SetModalResult(FModalResult);
  TButtonControl::Click();
}

void TButton::CNCommand(TWMCommand& Message) {
  if (Message.NotifyCode == BN_CLICKED) Click();
}

void TButton::CMDialogKey(TWMKey& Message) {
  // Enter belongs to the active button and Escape to the one marked Cancel, in both cases without
  // a modifier and only when the button can take focus. Setting the result to 1 reports the key as
  // used.
  if (((Message.CharCode == VK_RETURN && FActive) || (Message.CharCode == VK_ESCAPE && FCancel)) &&
      ShiftOfKeyData(Message.KeyData).Empty() && CanFocus()) {
    Click();
    Message.Result = 1;
    return;
  }
  // An unused key is packed into a general message for the inherited dispatch, and the result is
  // copied back because the two are separate objects.
  TMessage m(Message.Msg, Message.CharCode, Message.KeyData);
  TButtonControl::Dispatch(m);
  Message.Result = m.Result;
}

void TButton::CMDialogChar(TWMKey& Message) {
  // Answers the caption's accelerator: with "&Save", S clicks the button without moving the focus
  // to it.
  if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
    Click();
    Message.Result = 1;
    return;
  }
  TMessage m(Message.Msg, Message.CharCode, Message.KeyData);
  TButtonControl::Dispatch(m);
  Message.Result = m.Result;
}

void TButton::CMFocusChanged(TCMFocusChanged& Message) {
  // When the focus is on some TButton, that one is active and the others are not; otherwise the
  // default is. With OK as default, focusing Cancel gives Enter to Cancel, and moving on to an
  // edit gives it back to OK.
  if (auto* b = dynamic_cast<TButton*>(Message.Sender)) FActive = b == this;
  else FActive = FDefault;
  SetButtonStyle(FActive);
  TMessage m(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Message.Sender));
  TButtonControl::Dispatch(m);
}

// --- check box

QUILLA_PUBLISHED(TCustomCheckBox)

QUILLA_PUBLISHED(TCheckBox,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taRightJustify),
  Property("AllowGrayed", &Self::AllowGrayed, &Self::SetAllowGrayed).Default(false),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("Checked", &Self::Checked, &Self::SetChecked).Default(false),
  Property("State", &Self::State, &Self::SetState).Default(cbUnchecked),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false))

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
}

void TCustomCheckBox::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, "BUTTON");
  // This is the style that does not change its check by itself. A click merely notifies, and
  // Toggle decides the next state, so FState stays the authority and the window follows it.
  Params.Style |= BS_3STATE;
  if (FAlignment == taLeftJustify) Params.Style |= BS_LEFTTEXT;
  if (FWordWrap) Params.Style |= BS_MULTILINE;
}

void TCustomCheckBox::CreateWnd() {
  TButtonControl::CreateWnd();
  // The state is sent as its plain number, so the order of TCheckBoxState has to agree with the
  // values BM_SETCHECK takes.
  SendMessage(FHandle, BM_SETCHECK, static_cast<WPARAM>(FState), 0);
}

void TCustomCheckBox::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  RecreateWnd();
}

// Both a user's click and an assignment in code end here, so setting the state from code also
// raises Click unless ClicksDisabled is set. Assigning the present state does nothing.
void TCustomCheckBox::SetState(TCheckBoxState Value) {
  if (FState == Value) return;
  FState = Value;
  if (FHandle) SendMessage(FHandle, BM_SETCHECK, static_cast<WPARAM>(FState), 0);
  if (!ClicksDisabled) Click();
}

void TCustomCheckBox::Toggle() {
  // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it, unchecked and
  // checked alternate. A box set to grayed from code goes to checked in either case.
  switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::CNCommand(TWMCommand& Message) {
  if (Message.NotifyCode == BN_CLICKED) Toggle();
}

void TCustomCheckBox::CMDialogChar(TWMKey& Message) {
  if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
    SetFocus();
    // The state changes only if the focus really arrived, since leaving the previous control can
    // fail or send the focus elsewhere.
    if (Focused()) Toggle();
    Message.Result = 1;
    return;
  }
  TMessage m(Message.Msg, Message.CharCode, Message.KeyData);
  TButtonControl::Dispatch(m);
  Message.Result = m.Result;
}

// --- radio button

QUILLA_PUBLISHED(TRadioButton,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taRightJustify),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("Checked", &Self::Checked, &Self::SetChecked).Default(false),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(false),
  Property("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false))

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 113, 17);
}

void TRadioButton::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, "BUTTON");
  // As with the check box, the window does not check itself or clear its neighbours; SetChecked
  // does both.
  Params.Style |= BS_RADIOBUTTON;
  if (FAlignment == taLeftJustify) Params.Style |= BS_LEFTTEXT;
  if (FWordWrap) Params.Style |= BS_MULTILINE;
}

void TRadioButton::CreateWnd() {
  TButtonControl::CreateWnd();
  SendMessage(FHandle, BM_SETCHECK, FChecked, 0);
}

void TRadioButton::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  RecreateWnd();
}

// Keeps at most one radio button checked among those sharing a parent when a button is checked
// through here, so separate groups need separate parents. If A is checked and B is set, B stores
// its state, the loop clears A, and then B alone clicks.
void TRadioButton::SetChecked(bool Value) {
  // Returning on an unchanged value also keeps the loop below cheap, as buttons already clear do
  // nothing.
  if (FChecked == Value) return;
  FChecked = Value;
  // The checked button is the group's tab stop, so Tab enters the group at the current choice.
  SetTabStop(Value);
  if (FHandle) SendMessage(FHandle, BM_SETCHECK, Value, 0);
  // A button being cleared stops here: it neither searches its neighbours nor raises Click, which
  // also ends the recursion from the loop.
  if (!Value) return;
  if (FParent) {
    for (int i = 0; i < FParent->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(FParent->Controls(i)); other && other != this) other->SetChecked(false);
  }
  if (!ClicksDisabled) Click();
}

void TRadioButton::CNCommand(TWMCommand& Message) {
  if (Message.NotifyCode == BN_CLICKED) SetChecked(true);
  else if (Message.NotifyCode == BN_DOUBLECLICKED) DblClick();
}

void TRadioButton::CMDialogChar(TWMKey& Message) {
  if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
    SetFocus();
    // As in the check box, the accelerator takes effect only once the focus has arrived.
    if (Focused()) SetChecked(true);
    Message.Result = 1;
    return;
  }
  TMessage m(Message.Msg, Message.CharCode, Message.KeyData);
  TButtonControl::Dispatch(m);
  Message.Result = m.Result;
}

// ---------------------------------------------------------------------------
// Group box

QUILLA_PUBLISHED(TCustomGroupBox)

QUILLA_PUBLISHED(TGroupBox,
  Property("Caption", &Self::Caption, &Self::SetCaption))

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
  FColor = clBtnFace;
  SetBounds(0, 0, 185, 105);
}

void TCustomGroupBox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Without these class bits a change of size does not by itself invalidate the whole window.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  // Keeps aligned children clear of the caption and the frame. If the inherited call leaves 0, 0,
  // 185, 105 and the font is 16 high, the 3D look gives 2, 18, 183, 103: the caption height at the
  // top, then one pixel all round, twice.
  Rect.top += FontHeight(FFont.get());
  InflateRect(&Rect, -1, -1);
  if (Ctl3D()) InflateRect(&Rect, -1, -1);
}

void TCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  c->Font()->Assign(FFont.get());
  c->Brush()->SetColor(FColor);
  c->Brush()->SetStyle(bsSolid);
  HDC dc = c->Handle();
  // Measuring also selects the canvas font into the DC, which the direct DrawText calls below
  // depend on.
  int h = c->TextHeight("0");
  TRect all = ClientRect();
  c->FillRect(all);
  // The frame's top line runs through the middle of the caption: a text height of 16 puts it at 7.
  TRect r = Rect(0, h / 2 - 1, Width(), Height());
  if (Ctl3D()) {
    DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
  } else {
    c->Brush()->SetColor(clWindowFrame);
    c->FrameRect(r);
    c->Brush()->SetColor(FColor);
  }
  String text = Text();
  if (text.empty()) return;
  TRect t = Rect(8, 0, 0, h);
  // This pass only measures. The right edge is then limited so that a long caption stays 8 pixels
  // short of the box's right side.
  DrawText(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_CALCRECT);
  t.right = std::min<LONG>(t.right, Width() - 8);
  // Wipes the frame line behind the caption, one pixel wider on both sides, before the text is
  // drawn transparently over the gap.
  c->FillRect(Rect(t.left - 1, t.top, t.right + 1, t.bottom));
  SetBkMode(dc, TRANSPARENT);
  if (Enabled()) {
    SetTextColor(dc, ColorToRGB(FFont->Color()));
    DrawText(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_LEFT);
  } else {
    // A disabled caption is drawn twice, a light copy one pixel down and right and a dark one over
    // it, which gives an engraved look.
    TRect t2 = t;
    OffsetRect(&t2, 1, 1);
    SetTextColor(dc, ColorToRGB(clBtnHighlight));
    DrawText(dc, text.c_str(), -1, &t2, DT_SINGLELINE | DT_LEFT);
    SetTextColor(dc, ColorToRGB(clBtnShadow));
    DrawText(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_LEFT);
  }
}

void TCustomGroupBox::CMDialogChar(TWMKey& Message) {
  if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
    // The box passes its accelerator on to the controls inside it instead of keeping the focus
    // itself.
    SelectFirst();
    Message.Result = 1;
    return;
  }
  TMessage m(Message.Msg, Message.CharCode, Message.KeyData);
  TCustomControl::Dispatch(m);
  Message.Result = m.Result;
}

void TCustomGroupBox::CMTextChanged(TMessage& /*Message*/) {
  Invalidate();
  Realign();
}

// ---------------------------------------------------------------------------
// List box

// The items of a list box or a combo box: held by the native window while it
// exists and by a string list while it does not. Both windows speak the same
// item protocol under their own message numbers.
struct TItemMessages {
  // The tables below fill these fields by position, so a new or moved field has to be matched in
  // both of them.
  UINT GetCount, GetTextLen, GetText, GetItemData, SetItemData, AddString, InsertString, DeleteString,
      ResetContent, FindStringExact;
  // The value the window returns for a bad index when item data is asked for.
  LRESULT Err;
  const char* OutOfMemory;
};

// Methods that touch the items ask Wnd() afresh and go either to the native window or to the saved
// list, so callers need not know which exists. The items live on one side at a time: MoveKeptItems
// empties the saved list into a new window, and KeepWindowItems fills it before the window goes.
class TNativeItemStrings : public TStrings {
 public:
  TNativeItemStrings(TWinControl* Control, const TItemMessages& Msgs) : FControl(Control), FMsgs(Msgs) {}
  // Tests for a window first, because asking for Handle() would create one.
  HWND Wnd() const { return FControl->HandleAllocated() ? FControl->Handle() : nullptr; }
  // The items kept while the control has no window, and the index of the
  // one chosen among them.
  virtual TStringList* Saved() const = 0;
  virtual int& SavedIndex() const = 0;

  int Count() const override {
    if (HWND h = Wnd()) return static_cast<int>(SendMessage(h, FMsgs.GetCount, 0, 0));
    return Saved()->Count();
  }
  String Strings(int Index) const override {
    if (HWND h = Wnd()) return ItemText(h, FMsgs.GetTextLen, FMsgs.GetText, Index);
    return Saved()->Strings(Index);
  }
  TObject* Objects(int Index) const override {
    if (HWND h = Wnd()) {
      LRESULT r = SendMessage(h, FMsgs.GetItemData, static_cast<WPARAM>(Index), 0);
      if (r == FMsgs.Err) Error("List index out of bounds (%d)", Index);
      return reinterpret_cast<TObject*>(r);
    }
    return Saved()->Objects(Index);
  }
  void SetObjects(int Index, TObject* Obj) override {
    if (HWND h = Wnd()) SendMessage(h, FMsgs.SetItemData, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(Obj));
    else Saved()->SetObjects(Index, Obj);
  }
  int Add(const String& S) override {
    if (HWND h = Wnd()) {
      LRESULT r = SendMessage(h, FMsgs.AddString, 0, reinterpret_cast<LPARAM>(S.c_str()));
      // Negative answers cover both a general error and lack of space. Otherwise the answer is the
      // item's place.
      if (r < 0) throw EOutOfResources(FMsgs.OutOfMemory);
      return static_cast<int>(r);
    }
    const int at = Saved()->Add(S);
    KeptInserted(at);
    return at;
  }
  int AddObject(const String& S, TObject* Obj) override {
    // The object has to go to the index Add returns: in a sorted list the new item can land
    // anywhere, not just at the end.
    int i = Add(S);
    SetObjects(i, Obj);
    return i;
  }
  void Insert(int Index, const String& S) override {
    if (HWND h = Wnd()) {
      if (SendMessage(h, FMsgs.InsertString, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(S.c_str())) < 0)
        throw EOutOfResources(FMsgs.OutOfMemory);
      return;
    }
    Saved()->Insert(Index, S);
    KeptInserted(Index);
  }
  void Delete(int Index) override {
    if (HWND h = Wnd()) {
      SendMessage(h, FMsgs.DeleteString, static_cast<WPARAM>(Index), 0);
      return;
    }
    Saved()->Delete(Index);
    // As the window does: the chosen item deleted leaves none chosen, one
    // before it moves it up.
    if (Loading()) return;
    int& chosen = SavedIndex();
    // With item 3 chosen, deleting 1 makes it 2, deleting 3 leaves -1, and deleting 5 changes
    // nothing.
    if (chosen == Index) chosen = -1;
    else if (chosen > Index) --chosen;
  }
  void Clear() override {
    if (HWND h = Wnd()) SendMessage(h, FMsgs.ResetContent, 0, 0);
    else {
      Saved()->Clear();
      if (!Loading()) SavedIndex() = -1;
    }
  }
  int IndexOf(const String& S) const override {
    if (HWND h = Wnd())
      return static_cast<int>(
          SendMessage(h, FMsgs.FindStringExact, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(S.c_str())));
    return Saved()->IndexOf(S);
  }

 protected:
  // A form being read sets the chosen item and the items in any order: the
  // index read stays as it was read.
  bool Loading() const { return FControl->ComponentState().Contains(csLoading); }
  // An item kept at At moves the chosen one down when it stands there or
  // after, as the window does.
  void KeptInserted(int At) const {
    if (Loading()) return;
    int& chosen = SavedIndex();
    // With item 2 chosen, an insertion at 2 makes it 3, while one at 3 leaves it. With none
    // chosen, the index stays -1.
    if (chosen >= 0 && At >= 0 && At <= chosen) ++chosen;
  }
  void SetUpdateState(bool Updating) override {
    if (HWND h = Wnd()) {
      SendMessage(h, WM_SETREDRAW, !Updating, 0);
      // Painting was off during the changes, so the window is repainted in full once it is on
      // again.
      if (!Updating) InvalidateRect(h, nullptr, TRUE);
    }
  }

 private:
  TWinControl* FControl;
  TItemMessages FMsgs;
};

// The entries stand in the field order of TItemMessages, and a swapped pair would still compile
// since most are plain message numbers.
constexpr TItemMessages kListBoxMessages{LB_GETCOUNT,     LB_GETTEXTLEN,    LB_GETTEXT,     LB_GETITEMDATA,
                                         LB_SETITEMDATA,  LB_ADDSTRING,     LB_INSERTSTRING, LB_DELETESTRING,
                                         LB_RESETCONTENT, LB_FINDSTRINGEXACT, LB_ERR,       "Insufficient memory for list box"};
constexpr TItemMessages kComboBoxMessages{CB_GETCOUNT,     CB_GETLBTEXTLEN,  CB_GETLBTEXT,   CB_GETITEMDATA,
                                          CB_SETITEMDATA,  CB_ADDSTRING,     CB_INSERTSTRING, CB_DELETESTRING,
                                          CB_RESETCONTENT, CB_FINDSTRINGEXACT, CB_ERR,     "Insufficient memory for combo box"};

// A sorted list or combo box keeps one order, in the items it keeps while it
// has no window and in its window: that of the kept string list
// (AnsiCompareText, a new item before its equals), which the window's own
// sorting follows. The item chosen is the same item on either side.
namespace {

// Sorts the kept items; returns where the chosen item (by index) now stands.
int SortKeptItems(TStringList* Kept, int Chosen) {
  // A list already sorted will not move its items, so the index holds.
  if (Kept->Sorted()) return Chosen;
  // The string list's sort is stable: the same sort of the indexes tells
  // where each item goes.
  std::vector<int> order(static_cast<std::size_t>(Kept->Count()));
  // Traced with "pear", "apple", "fig" and item 0 chosen: the indexes sort to 1, 2, 0, and 0 is
  // found at place 2, where "pear" now stands.
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(),
                   [Kept](int a, int b) { return AnsiCompareText(Kept->Strings(a), Kept->Strings(b)) < 0; });
  // The index order has to be worked out before this call, which rearranges the strings that the
  // comparison reads by old index.
  Kept->SetSorted(true);
  auto at = std::find(order.begin(), order.end(), Chosen);
  // An index not among the items, such as -1 for none chosen, is returned unchanged.
  return at == order.end() ? Chosen : static_cast<int>(at - order.begin());
}

// Keeps the window's items, in the window's order (sorted after it when the
// control is sorted); returns the chosen item's index among them.
int KeepWindowItems(HWND h, const TItemMessages& M, TStringList* Kept, bool Sorted, int Chosen) {
  Kept->Clear();
  // Sorting has to be off while the items are read, so that they are appended in the window's
  // order and Chosen still names the right one. SortKeptItems then orders them if needed.
  Kept->SetSorted(false);
  const int n = static_cast<int>(SendMessage(h, M.GetCount, 0, 0));
  for (int i = 0; i < n; ++i)
    Kept->AddObject(ItemText(h, M.GetTextLen, M.GetText, i),
                    reinterpret_cast<TObject*>(SendMessage(h, M.GetItemData, static_cast<WPARAM>(i), 0)));
  return Sorted ? SortKeptItems(Kept, Chosen) : Chosen;
}

// Puts the kept items into a new window and empties the kept list; returns
// where the chosen item stands in the window. Kept items already in the
// window's order go in as they are; others through the window's sorting,
// the chosen item followed.
int MoveKeptItems(HWND h, const TItemMessages& M, TStringList* Kept, bool Sorted, int Chosen) {
  // True when the kept order is already the one the window should have.
  const bool asKept = !Sorted || Kept->Sorted();
  int chosen = Chosen;
  for (int i = 0; i < Kept->Count(); ++i) {
    const String item = Kept->Strings(i);
    const LPARAM text = reinterpret_cast<LPARAM>(item.c_str());
    // Inserting at -1 appends without sorting, whereas AddString lets a sorted window pick the
    // place.
    const LRESULT at = asKept ? SendMessage(h, M.InsertString, static_cast<WPARAM>(-1), text)
                              : SendMessage(h, M.AddString, 0, text);
    // An item the window refuses is passed over and the rest still go in.
    if (at < 0) continue;
    SendMessage(h, M.SetItemData, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(Kept->Objects(i)));
    if (i == Chosen) chosen = static_cast<int>(at);
    else if (i > Chosen && Chosen >= 0 && at <= chosen) ++chosen;
  }
  Kept->Clear();
  return chosen;
}

}  // namespace

// Connects the shared item code to a list box by naming its saved list and saved index, and
// answers texts itself for the virtual styles, whose window stores none.
class TListBoxStrings : public TNativeItemStrings {
 public:
  explicit TListBoxStrings(TCustomListBox* ListBox) : TNativeItemStrings(ListBox, kListBoxMessages), FListBox(ListBox) {}
  TStringList* Saved() const override { return FListBox->FSaveItems.get(); }
  int& SavedIndex() const override { return FListBox->FSaveItemIndex; }
  // A virtual list box asks its owner for the texts.
  String Strings(int Index) const override {
    if (FListBox->IsVirtual()) {
      String s;
      FListBox->OnData(FListBox, Index, s);
      return s;
    }
    return TNativeItemStrings::Strings(Index);
  }

 private:
  TCustomListBox* FListBox;
};

QUILLA_PUBLISHED(TCustomListBox)

QUILLA_PUBLISHED(TListBox,
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(bsSingle),
  Property("Columns", &Self::Columns, &Self::SetColumns).Default(0),
  Property("ExtendedSelect", &Self::ExtendedSelect, &Self::SetExtendedSelect).Default(true),
  Property("IntegralHeight", &Self::IntegralHeight, &Self::SetIntegralHeight).Default(false),
  Property("ItemHeight", &Self::ItemHeight, &Self::SetItemHeight).Default(16),
  Property("Items", &Self::Items, &Self::SetItems),
  Property("MultiSelect", &Self::MultiSelect, &Self::SetMultiSelect).Default(false),
  Property("Sorted", &Self::Sorted, &Self::SetSorted).Default(false),
  Property("Style", &Self::Style, &Self::SetStyle).Default(lbStandard),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("OnData", &Self::OnData),
  Property("OnDrawItem", &Self::OnDrawItem),
  Property("OnMeasureItem", &Self::OnMeasureItem))

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner), FSaveItems(std::make_unique<TStringList>()), FItems(std::make_unique<TListBoxStrings>(this)),
      FCanvas(std::make_unique<TControlCanvas>()) {
  // The window takes every item added, equal ones too: so do the kept items.
  FSaveItems->SetDuplicates(dupAccept);
  // The next lines give the default size and a tab stop, and keep the list from taking its
  // parent's colour.
  FControlStyle = TControlStyle{csSetCaption, csDoubleClicks};
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  FParentColor = false;
  FCanvas->SetControl(this);
}

TCustomListBox::~TCustomListBox() {
  // The window is destroyed here rather than in a base destructor, because DestroyWnd of this
  // class still uses the saved list, which is gone by then.
  if (FHandle) DestroyHandle();
}

void TCustomListBox::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, "LISTBOX");
  Params.Style |= WS_VSCROLL | LBS_NOTIFY;
  switch (FStyle) {
    case lbStandard: Params.Style |= LBS_HASSTRINGS; break;
    case lbOwnerDrawFixed: Params.Style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS; break;
    case lbOwnerDrawVariable: Params.Style |= LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS; break;
    case lbVirtual:
    // Virtual styles hold a count but no data, and Windows requires such a list to be owner-drawn
    // with a fixed height.
    case lbVirtualOwnerDraw: Params.Style |= LBS_OWNERDRAWFIXED | LBS_NODATA; break;
  }
  // A list without data has nothing to compare, so the sort style is left out for the virtual
  // styles.
  if (FSorted && !IsVirtual()) Params.Style |= LBS_SORT;
  // ExtendedSelect matters only with MultiSelect: it chooses Shift and Ctrl selection over plain
  // toggling.
  if (FMultiSelect) Params.Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (!FIntegralHeight) Params.Style |= LBS_NOINTEGRALHEIGHT;
  if (FBorderStyle == bsSingle) {
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomListBox::CreateWnd() {
  TWinControl::CreateWnd();
  if (FStyle != lbStandard) SendMessage(FHandle, LB_SETITEMHEIGHT, 0, FItemHeight);
  if (IsVirtual()) {
    // A virtual list box gets its number of rows; the texts are asked for when needed.
    SendMessage(FHandle, LB_SETCOUNT, static_cast<WPARAM>(FCount), 0);
  } else if (FSaveItems->Count()) {
    // Redrawing is off while the items go in, so a long list is not painted item by item.
    SendMessage(FHandle, WM_SETREDRAW, FALSE, 0);
    FSaveItemIndex = MoveKeptItems(FHandle, kListBoxMessages, FSaveItems.get(), FSorted, FSaveItemIndex);
    SendMessage(FHandle, WM_SETREDRAW, TRUE, 0);
  }
  // Selecting comes after the items, since the index must exist in the window. The saved index is
  // then reset because the window now holds the choice.
  if (FSaveItemIndex >= 0) SetItemIndex(FSaveItemIndex);
  FSaveItemIndex = -1;
}

void TCustomListBox::DestroyWnd() {
  if (FHandle && !IsVirtual())
    FSaveItemIndex = KeepWindowItems(FHandle, kListBoxMessages, FSaveItems.get(), FSorted, ItemIndex());
  TWinControl::DestroyWnd();
}

void TCustomListBox::SetItems(TStrings* Value) { FItems->Assign(Value); }

int TCustomListBox::ItemIndex() {
  if (!FHandle) return FSaveItemIndex;
  // With multiple selection there is no single selected item, so the item with the caret stands
  // for it.
  return static_cast<int>(SendMessage(FHandle, FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(int Value) {
  if (!FHandle) {
    FSaveItemIndex = Value;
    return;
  }
  // Skips the message when nothing would change. In a single-selection box, -1 clears the
  // selection.
  if (ItemIndex() == Value) return;
  if (FMultiSelect) SendMessage(FHandle, LB_SETCARETINDEX, static_cast<WPARAM>(Value), 0);
  else SendMessage(FHandle, LB_SETCURSEL, static_cast<WPARAM>(Value), 0);
}

int TCustomListBox::ItemHeight() {
  // A standard list box takes its row height from the font in the window; owner-drawn ones use the
  // stored height, as do lists without a window.
  if (FHandle && FStyle == lbStandard) return static_cast<int>(SendMessage(FHandle, LB_GETITEMHEIGHT, 0, 0));
  return FItemHeight;
}

void TCustomListBox::SetItemHeight(int Value) {
  // Zero and negative heights are ignored, leaving the old one.
  if (Value <= 0 || FItemHeight == Value) return;
  FItemHeight = Value;
  RecreateWnd();
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  RecreateWnd();
}

void TCustomListBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  // Turning sorting off keeps the present order and merely stops keeping it. Turning it on without
  // a window sorts the saved items now; with a window, recreating it does the sorting on the way,
  // in KeepWindowItems.
  if (!Value) FSaveItems->SetSorted(false);
  else if (!FHandle) FSaveItemIndex = SortKeptItems(FSaveItems.get(), FSaveItemIndex);
  RecreateWnd();
}

void TCustomListBox::SetMultiSelect(bool Value) {
  if (FMultiSelect == Value) return;
  FMultiSelect = Value;
  RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool Value) {
  if (FExtendedSelect == Value) return;
  FExtendedSelect = Value;
  RecreateWnd();
}

void TCustomListBox::SetIntegralHeight(bool Value) {
  if (FIntegralHeight == Value) return;
  FIntegralHeight = Value;
  RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

bool TCustomListBox::Selected(int Index) {
  // Selection flags exist only in the window, so Handle() is used, which creates it when needed.
  LRESULT r = SendMessage(Handle(), LB_GETSEL, static_cast<WPARAM>(Index), 0);
  if (r == LB_ERR) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return r != 0;
}

void TCustomListBox::SetSelected(int Index, bool Value) {
  if (FMultiSelect) {
    if (SendMessage(Handle(), LB_SETSEL, Value, Index) == LB_ERR)
      throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  } else if (Value) {
    SetItemIndex(Index);
  } else if (ItemIndex() == Index) {
    SetItemIndex(-1);
  }
}

// A single-selection list box answers this message with the error value, so the result is -1
// there.
int TCustomListBox::SelCount() { return static_cast<int>(SendMessage(Handle(), LB_GETSELCOUNT, 0, 0)); }
int TCustomListBox::TopIndex() { return static_cast<int>(SendMessage(Handle(), LB_GETTOPINDEX, 0, 0)); }
void TCustomListBox::SetTopIndex(int Value) {
  if (TopIndex() != Value) SendMessage(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(Value), 0);
}

int TCustomListBox::Count() { return IsVirtual() ? FCount : FItems->Count(); }

void TCustomListBox::SetCount(int Value) {
  if (!IsVirtual()) throw EListError("Setting the count requires a virtual list box");
  // Negative counts become 0. The count is stored so that CreateWnd can give it to the next
  // window.
  FCount = std::max(0, Value);
  if (FHandle) SendMessage(FHandle, LB_SETCOUNT, static_cast<WPARAM>(FCount), 0);
}

void TCustomListBox::Clear() { FItems->Clear(); }

void TCustomListBox::ClearSelection() {
  // Index -1 addresses the items together instead of one by one.
  if (FMultiSelect) SendMessage(Handle(), LB_SETSEL, FALSE, -1);
  else SetItemIndex(-1);
}

void TCustomListBox::SelectAll() {
  if (FMultiSelect) SendMessage(Handle(), LB_SETSEL, TRUE, -1);
}

void TCustomListBox::DeleteSelected() {
  if (FMultiSelect) {
    // Runs from the last item to the first, because deleting an item shifts those after it and a
    // forward loop would skip one.
    for (int i = FItems->Count() - 1; i >= 0; --i)
      if (Selected(i)) FItems->Delete(i);
  } else if (int i = ItemIndex(); i >= 0) {
    FItems->Delete(i);
  }
}

int TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) {
  auto r = static_cast<DWORD>(SendMessage(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(static_cast<WORD>(Pos.x), static_cast<WORD>(Pos.y))));
  // A nonzero high word means the point is outside the list. Existing then chooses the answer: -1
  // for no item, or the count, which suits an insertion at the end.
  if (HIWORD(r)) return Existing ? -1 : Count();
  return LOWORD(r);
}

TRect TCustomListBox::ItemRect(int Index) {
  TRect r{};
  SendMessage(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r));
  return r;
}

void TCustomListBox::CNCommand(TWMCommand& Message) {
  if (Message.NotifyCode == LBN_SELCHANGE) {
    // The control is told of the change before Click, so click handlers run after that.
    Changed();
    Click();
  } else if (Message.NotifyCode == LBN_DBLCLK) {
    DblClick();
  }
}

void TCustomListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  // A handler replaces the drawing below entirely, including the background.
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  FCanvas->FillRect(Rect);
  if (Index < Count()) {
    TRect t = Rect;
    t.left += 2;
    String s = FItems->Strings(Index);
    // DT_NOPREFIX shows an ampersand in an item as it is instead of underlining the next letter.
    DrawText(FCanvas->Handle(), s.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

void TCustomListBox::MeasureItem(int Index, int& Height) { OnMeasureItem(this, Index, Height); }

void TCustomListBox::CNDrawItem(TMessage& Message) {
  auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
  TOwnerDrawState state = OwnerDrawStateOf(dis->itemState);
  // The canvas borrows the DC supplied with the message; the last step gives it up again, because
  // that DC is valid only while the message is handled.
  FCanvas->SetHandle(dis->hDC);
  FCanvas->Font()->Assign(FFont.get());
  FCanvas->Brush()->Assign(FBrush.get());
  // An item number of -1 stands for an empty list box that still has to show focus. It has no
  // text, so just the background is filled.
  if (static_cast<int>(dis->itemID) >= 0 && state.Contains(odSelected)) {
    // The selection colours go over the control's own, and before the font is selected into the DC
    // below.
    FCanvas->Brush()->SetColor(clHighlight);
    FCanvas->Font()->SetColor(clHighlightText);
  }
  FCanvas->TextHeight("0");  // selects the font and its colour
  SetBkMode(dis->hDC, TRANSPARENT);
  if (static_cast<int>(dis->itemID) >= 0) DrawItem(static_cast<int>(dis->itemID), dis->rcItem, state);
  else FCanvas->FillRect(dis->rcItem);
  // Drawn last, because a focus rectangle inverts what is under it and would be lost beneath a
  // later fill.
  if (state.Contains(odFocused)) DrawFocusRect(dis->hDC, &dis->rcItem);
  FCanvas->SetHandle(nullptr);
  Message.Result = 1;
}

void TCustomListBox::CNMeasureItem(TMessage& Message) {
  auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
  int h = FItemHeight;
  // The variable style offers the stored height to MeasureItem as a starting value; other styles
  // use it as it is. The result is at least 1.
  if (FStyle == lbOwnerDrawVariable) MeasureItem(static_cast<int>(mis->itemID), h);
  mis->itemHeight = static_cast<UINT>(std::max(1, h));
  Message.Result = 1;
}

// ---------------------------------------------------------------------------
// Combo box

class TComboBoxStrings : public TNativeItemStrings {
 public:
  explicit TComboBoxStrings(TCustomComboBox* Combo) : TNativeItemStrings(Combo, kComboBoxMessages), FCombo(Combo) {}
  TStringList* Saved() const override { return FCombo->FSaveItems.get(); }
  int& SavedIndex() const override { return FCombo->FSaveItemIndex; }
  void Clear() override {
    if (HWND h = Wnd()) {
      // Clearing the items keeps the text of an editable combo box.
      String text = FCombo->Text();
      // Resetting also empties the edit, so the text is read before this and written back after
      // it, for the two styles that have an edit.
      SendMessage(h, CB_RESETCONTENT, 0, 0);
      if (FCombo->Style() == csDropDown || FCombo->Style() == csSimple) SetWindowText(h, text.c_str());
    } else {
      TNativeItemStrings::Clear();
    }
  }

 private:
  TCustomComboBox* FCombo;
};

namespace {

// The edit of an editable combo box belongs to the combo box: its focus is
// the combo box's focus for the form.
std::unordered_map<HWND, WNDPROC>& EditProcs() {
  // Maps a combo box's edit window to the window procedure it had before EditHook. CreateWnd adds
  // the entry and WM_NCDESTROY removes it.
  static std::unordered_map<HWND, WNDPROC> m;
  return m;
}

}  // namespace

// Stands in front of the native edit inside a combo box. It reports focus and keys to the
// TCustomComboBox that is the window's parent, then passes the message to the original procedure
// unless a key was handled.
LRESULT TCustomComboBox::EditHook(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = EditProcs().find(hwnd);
  if (it == EditProcs().end()) return DefWindowProc(hwnd, msg, wParam, lParam);
  // Copied out of the map now, since WM_NCDESTROY erases the entry and the call at the end still
  // needs it.
  WNDPROC prev = it->second;
  // Gives null when the parent is not a combo box of this kind; the messages then pass through
  // untouched.
  auto* combo = dynamic_cast<TCustomComboBox*>(FindControl(GetParent(hwnd)));
  switch (msg) {
    case WM_SETFOCUS:
      if (combo)
        if (TCustomForm* form = GetParentForm(combo)) form->SetFocusedControl(combo);
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (combo) {
        TMessage m(msg, wParam, lParam);
        TWMKey key(m);
        // A handled key ends here. Otherwise the code is taken back from key, because a handler
        // may have changed it to another.
        if (combo->DoKeyDown(key)) return 0;
        wParam = key.CharCode;
      }
      break;
    case WM_CHAR:
      if (combo) {
        TMessage m(msg, wParam, lParam);
        TWMKey key(m);
        if (combo->DoKeyPress(key)) return 0;
        wParam = key.CharCode;
      }
      break;
    case WM_NCDESTROY:
      // This is the last message a window receives. Windows may reuse the handle value, so a stale
      // entry could catch an unrelated window.
      EditProcs().erase(hwnd);
      break;
    default:
      break;
  }
  return CallWindowProc(prev, hwnd, msg, wParam, lParam);
}

QUILLA_PUBLISHED(TCustomComboBox)

QUILLA_PUBLISHED(TComboBox,
  Property("AutoComplete", &Self::AutoComplete, &Self::SetAutoComplete).Default(true),
  Property("AutoDropDown", &Self::AutoDropDown, &Self::SetAutoDropDown).Default(false),
  Property("Style", &Self::Style, &Self::SetStyle).Default(csDropDown),
  Property("CharCase", &Self::CharCase, &Self::SetCharCase).Default(ecNormal),
  Property("DropDownCount", &Self::DropDownCount, &Self::SetDropDownCount).Default(8),
  Property("ItemHeight", &Self::ItemHeight, &Self::SetItemHeight).Default(16),
  Property("ItemIndex", &Self::ItemIndex, &Self::SetItemIndex).Default(-1),
  Property("MaxLength", &Self::MaxLength, &Self::SetMaxLength).Default(0),
  Property("Sorted", &Self::Sorted, &Self::SetSorted).Default(false),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("Text", &Self::Text, &Self::SetText),
  Property("OnChange", &Self::OnChange),
  Property("OnCloseUp", &Self::OnCloseUp),
  Property("OnDrawItem", &Self::OnDrawItem),
  Property("OnDropDown", &Self::OnDropDown),
  Property("OnMeasureItem", &Self::OnMeasureItem),
  Property("OnSelect", &Self::OnSelect),
  Property("Items", &Self::Items, &Self::SetItems))

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner), FSaveItems(std::make_unique<TStringList>()), FItems(std::make_unique<TComboBoxStrings>(this)),
      FCanvas(std::make_unique<TControlCanvas>()) {
  // Equal texts are accepted, as the native window accepts them; otherwise the items and their
  // indexes would change when the window is recreated.
  FSaveItems->SetDuplicates(dupAccept);
  FControlStyle = TControlStyle{csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight};
  SetBounds(0, 0, 145, 21);
  SetTabStop(true);
  FParentColor = false;
  FCanvas->SetControl(this);
}

TCustomComboBox::~TCustomComboBox() {
  // Done here for the same reason as in the list box: DestroyWnd of this class needs members that
  // a base destructor no longer has.
  if (FHandle) DestroyHandle();
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, "COMBOBOX");
  // The window keeps strings in the owner-drawn styles too, so texts can still be read back and
  // searched.
  Params.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL;
  switch (FStyle) {
    case csDropDown: Params.Style |= CBS_DROPDOWN; break;
    case csSimple: Params.Style |= CBS_SIMPLE; break;
    case csDropDownList: Params.Style |= CBS_DROPDOWNLIST; break;
    // Both owner-drawn styles are drop-down lists, so they have no edit to type in.
    case csOwnerDrawFixed: Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED; break;
    case csOwnerDrawVariable: Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE; break;
  }
  if (FSorted) Params.Style |= CBS_SORT;
  if (FCharCase == ecUpperCase) Params.Style |= CBS_UPPERCASE;
  if (FCharCase == ecLowerCase) Params.Style |= CBS_LOWERCASE;
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomComboBox::CreateWnd() {
  // A copy taken before the window exists, since creating and filling it may alter the control's
  // text.
  String text = FText;
  TWinControl::CreateWnd();
  SendMessage(FHandle, CB_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
  if (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable) SendMessage(FHandle, CB_SETITEMHEIGHT, 0, FItemHeight);
  if (FSaveItems->Count())
    FSaveItemIndex = MoveKeptItems(FHandle, kComboBoxMessages, FSaveItems.get(), FSorted, FSaveItemIndex);
  // A chosen item wins over the saved text, because selecting it sets the text as well. The text
  // is put back only for the editable styles and only when no item was chosen.
  if (FSaveItemIndex >= 0) {
    SendMessage(FHandle, CB_SETCURSEL, static_cast<WPARAM>(FSaveItemIndex), 0);
    FSaveItemIndex = -1;
  } else if (!text.empty() && (FStyle == csDropDown || FStyle == csSimple)) {
    SetWindowText(FHandle, text.c_str());
  }
  if (HWND edit = EditHandle()) {
    // The old procedure is stored before the hook goes in: EditHook looks it up for the messages
    // it gets and would fall back to DefWindowProc without it.
    EditProcs()[edit] = reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWLP_WNDPROC));
    SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TCustomComboBox::EditHook));
  }
}

void TCustomComboBox::DestroyWnd() {
  if (FHandle)
    FSaveItemIndex = KeepWindowItems(FHandle, kComboBoxMessages, FSaveItems.get(), FSorted,
                                     static_cast<int>(SendMessage(FHandle, CB_GETCURSEL, 0, 0)));
  TWinControl::DestroyWnd();
}

HWND TCustomComboBox::EditHandle() {
  if (!FHandle) return nullptr;
  COMBOBOXINFO info;
  if (!GetComboBoxInfo(FHandle, &info) || info.hwndItem == FHandle) return nullptr;
  return info.hwndItem;
}

HWND TCustomComboBox::ListHandle() {
  COMBOBOXINFO info;
  if (!GetComboBoxInfo(Handle(), &info)) return nullptr;
  return info.hwndList;
}

void TCustomComboBox::SetItems(TStrings* Value) { FItems->Assign(Value); }

int TCustomComboBox::ItemIndex() {
  if (!FHandle) return FSaveItemIndex;
  return static_cast<int>(SendMessage(FHandle, CB_GETCURSEL, 0, 0));
}

void TCustomComboBox::SetItemIndex(int Value) {
  if (!FHandle) {
    // Without a window the text follows the item chosen, as it will show.
    FSaveItemIndex = Value;
    // An index outside the kept items is stored but leaves the text alone, which allows for an
    // index being read before the items it refers to.
    if (Value >= 0 && Value < FSaveItems->Count()) FText = FSaveItems->Strings(Value);
    return;
  }
  // Selecting by message raises no selection notification, so Click and OnSelect do not follow
  // from setting the index in code.
  if (ItemIndex() != Value) SendMessage(FHandle, CB_SETCURSEL, static_cast<WPARAM>(Value), 0);
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  RecreateWnd();
}

void TCustomComboBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  // Works as in the list box: off keeps the order, on sorts the kept items here or, with a window,
  // while it is recreated.
  if (!Value) FSaveItems->SetSorted(false);
  else if (!FHandle) FSaveItemIndex = SortKeptItems(FSaveItems.get(), FSaveItemIndex);
  RecreateWnd();
}

void TCustomComboBox::SetMaxLength(int Value) {
  FMaxLength = std::max(0, Value);
  if (FHandle) SendMessage(FHandle, CB_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
}

void TCustomComboBox::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  RecreateWnd();
}

int TCustomComboBox::ItemHeight() {
  // The ordinary styles take their height from the window's font, so the window is asked;
  // owner-drawn styles and a missing window give the stored value.
  if (FHandle && FStyle != csOwnerDrawFixed && FStyle != csOwnerDrawVariable)
    return static_cast<int>(SendMessage(FHandle, CB_GETITEMHEIGHT, 0, 0));
  return FItemHeight;
}

void TCustomComboBox::SetItemHeight(int Value) {
  // Unlike most setters here this one does not compare with the old value; it only turns away
  // heights of zero or less.
  if (Value <= 0) return;
  FItemHeight = Value;
  if (FHandle && (FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable)) {
    SendMessage(FHandle, CB_SETITEMHEIGHT, 0, Value);
    RecreateWnd();
  }
}

bool TCustomComboBox::DroppedDown() { return FHandle && SendMessage(FHandle, CB_GETDROPPEDSTATE, 0, 0) != 0; }

void TCustomComboBox::SetDroppedDown(bool Value) { SendMessage(Handle(), CB_SHOWDROPDOWN, Value, 0); }

// The edit of the combo box counts bytes of its UTF-8 text; the properties
// count characters, as an edit's do.
int TCustomComboBox::SelStart() {
  DWORD a = 0;
  SendMessage(Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), 0);
  return CharsBefore(Text(), a);
}

void TCustomComboBox::SetSelStart(int Value) {
  // Both ends of the selection travel in one LPARAM as 16-bit halves, hence the WORD. Equal ends
  // place the caret without selecting.
  const auto at = static_cast<WORD>(BytesBefore(Text(), Value));
  SendMessage(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(at, at));
}

int TCustomComboBox::SelLength() {
  DWORD a = 0, b = 0;
  SendMessage(Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  const String t = Text();
  return CharsBefore(t, b) - CharsBefore(t, a);
}

void TCustomComboBox::SetSelLength(int Value) {
  DWORD a = 0;
  SendMessage(Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), 0);
  const String t = Text();
  // The start is taken to characters, the length added and the end taken back to bytes. In "aéb"
  // with the start at byte 1 and Value 1, the end is byte 3.
  const auto end = static_cast<WORD>(BytesBefore(t, CharsBefore(t, a) + Value));
  SendMessage(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(a), end));
}

String TCustomComboBox::SelText() {
  String t = Text();
  DWORD a = 0, b = 0;
  SendMessage(Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  // substr throws for a start past the end, so that case and a reversed pair give an empty string.
  if (a > t.size() || b < a) return {};
  return t.substr(a, std::min<std::size_t>(b, t.size()) - a);
}

void TCustomComboBox::SetSelText(const String& Value) {
  // Styles without an edit have no selected text to replace, and the call does nothing for them.
  if (HWND edit = EditHandle()) SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(Value.c_str()));
}

void TCustomComboBox::SelectAll() { SendMessage(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(0, static_cast<WORD>(-1))); }

void TCustomComboBox::Clear() {
  // The text is emptied separately, because clearing the items deliberately keeps the text of an
  // editable combo box.
  SetText("");
  FItems->Clear();
  if (FHandle) SendMessage(FHandle, CB_RESETCONTENT, 0, 0);
}

void TCustomComboBox::Change() { OnChange(this); }

void TCustomComboBox::Select() {
  // OnSelect takes the place of OnChange for a choice from the list; without a handler for it,
  // Change runs instead.
  if (OnSelect) OnSelect(this);
  else Change();
}

void TCustomComboBox::DropDown() { OnDropDown(this); }
void TCustomComboBox::CloseUp() { OnCloseUp(this); }

// Gives the native window a height that includes the opened list, which is how a combo box learns
// how far to drop. Three items of 16 with a closed height of 21 make 48 + 21 + 2 = 71. The row
// count is held between 1 and DropDownCount, so an empty list still shows one row.
void TCustomComboBox::AdjustDropDown() {
  int count = std::clamp(FItems->Count(), 1, std::max(1, FDropDownCount));
  int ih = static_cast<int>(SendMessage(FHandle, CB_GETITEMHEIGHT, 0, 0));
  // Rows of the variable style differ in height, so the stored height serves as an estimate for
  // them.
  if (FStyle == csOwnerDrawVariable) ih = FItemHeight;
  SetWindowPos(FHandle, nullptr, 0, 0, FWidth, ih * count + FHeight + 2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void TCustomComboBox::CNCommand(TWMCommand& Message) {
  switch (Message.NotifyCode) {
    case CBN_DBLCLK: DblClick(); break;
    case CBN_EDITCHANGE: Change(); break;
    case CBN_DROPDOWN:
      // The handler runs first, so it may fill the list and have its items counted in the size.
      // The handle is tested again because the handler may have done away with the window.
      DropDown();
      if (FHandle) AdjustDropDown();
      break;
    case CBN_SELCHANGE:
      // Click comes before Select, the same order as in AutoCompleteChar, so a handler sees one
      // sequence for mouse and keyboard.
      Click();
      Select();
      break;
    case CBN_CLOSEUP: CloseUp(); break;
    default: break;
  }
}

void TCustomComboBox::KeyPress(char& Key) {
  TWinControl::KeyPress(Key);
  // Leaves out control characters such as Backspace, and also a key that a handler has set to 0.
  // The cast keeps bytes above 127 from counting as negative.
  if (static_cast<unsigned char>(Key) < 0x20) return;
  if (AutoCompleteChar(String(1, Key))) Key = 0;
}

// Characters beyond ASCII (an input method's text) complete the text and
// search the list as ASCII ones do.
void TCustomComboBox::WideKeyPress(UINT& Key) {
  TWinControl::WideKeyPress(Key);
  if (Key < 0x80) return;
  // The key is encoded first, as the text and the items are UTF-8; one character may thus add
  // several bytes.
  if (AutoCompleteChar(Utf8Encode(static_cast<char32_t>(Key)))) Key = 0;
}

bool TCustomComboBox::AutoCompleteChar(const String& Ch) {
  // The result tells the caller whether the key was used up. False leaves it to the native
  // control.
  if (!FAutoComplete || !FHandle) return false;
  if (FStyle == csDropDown || FStyle == csSimple) {
    // Completes the typed text with the rest of the first item it begins.
    String text = Text();
    DWORD a = 0, b = 0;
    SendMessage(FHandle, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    // The offsets are held within the text, with the end not before the start, so the substr below
    // cannot throw.
    const std::size_t s = std::min<std::size_t>(a, text.size()), e = std::clamp<std::size_t>(b, s, text.size());
    if (e != text.size()) return false;  // typing inside the text
    // Typing replaces the selected rest left by the previous completion. With the item "Apple",
    // typing A shows "Apple" with "pple" selected; typing p then makes "Ap", and "ple" is
    // selected.
    String typed = text.substr(0, s) + Ch;
    auto i = static_cast<int>(SendMessage(FHandle, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(typed.c_str())));
    if (i < 0) return false;
    // Selecting the item writes its full text into the edit, so the typed text has to be set after
    // this.
    SendMessage(FHandle, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    String item = FItems->Strings(i);
    // The typed part is kept as typed and only the remainder comes from the item: the search
    // ignores case, so "ap" finds "Apple" and shows "apple".
    SetWindowText(FHandle, (typed + item.substr(std::min(typed.size(), item.size()))).c_str());
    // Selects from the end of the typed part to the end of the text, ready to be replaced by the
    // next key.
    SendMessage(FHandle, CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(typed.size()), static_cast<WORD>(-1)));
    Click();
    Select();
    return true;
  }
  // A drop-down list searches by the characters typed in quick succession.
  DWORD now = GetTickCount();
  // A pause of 500 ms or more starts a new search. The unsigned subtraction stays right when the
  // tick count wraps: from 0xFFFFFF00 to 0x10 it gives 272.
  if (now - FLastTime >= 500) FFilter.clear();
  FLastTime = now;
  FFilter += Ch;
  auto i = static_cast<int>(SendMessage(FHandle, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(FFilter.c_str())));
  // Events are raised only when the found item differs from the present one, so typing on within
  // the same match stays quiet.
  if (i >= 0 && i != ItemIndex()) {
    SetItemIndex(i);
    Click();
    Select();
  }
  // The key counts as used even without a match, so the native list does not run a search of its
  // own on it.
  return true;
}

void TCustomComboBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  FCanvas->FillRect(Rect);
  // The index may be -1 for an empty selection field; the background above is then the whole
  // drawing.
  if (Index >= 0 && Index < FItems->Count()) {
    TRect t = Rect;
    t.left += 2;
    String s = FItems->Strings(Index);
    DrawText(FCanvas->Handle(), s.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

void TCustomComboBox::MeasureItem(int Index, int& Height) { OnMeasureItem(this, Index, Height); }

void TCustomComboBox::CNDrawItem(TMessage& Message) {
  auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
  TOwnerDrawState state = OwnerDrawStateOf(dis->itemState);
  // Follows the list box's routine: borrow the DC, set the colours, draw, add the focus rectangle
  // and give the DC back.
  FCanvas->SetHandle(dis->hDC);
  FCanvas->Font()->Assign(FFont.get());
  FCanvas->Brush()->Assign(FBrush.get());
  if (static_cast<int>(dis->itemID) >= 0 && state.Contains(odSelected)) {
    FCanvas->Brush()->SetColor(clHighlight);
    FCanvas->Font()->SetColor(clHighlightText);
  }
  FCanvas->TextHeight("0");  // selects the font and its colour
  SetBkMode(dis->hDC, TRANSPARENT);
  if (static_cast<int>(dis->itemID) >= 0) DrawItem(static_cast<int>(dis->itemID), dis->rcItem, state);
  else FCanvas->FillRect(dis->rcItem);
  if (state.Contains(odFocused)) DrawFocusRect(dis->hDC, &dis->rcItem);
  FCanvas->SetHandle(nullptr);
  Message.Result = 1;
}

void TCustomComboBox::CNMeasureItem(TMessage& Message) {
  auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
  int h = FItemHeight;
  // Windows passes -1 when it asks for the height of the selection field. That is no item, so the
  // handler is not asked and the stored height is used.
  if (FStyle == csOwnerDrawVariable && static_cast<int>(mis->itemID) >= 0) MeasureItem(static_cast<int>(mis->itemID), h);
  mis->itemHeight = static_cast<UINT>(std::max(1, h));
  Message.Result = 1;
}

void TCustomComboBox::CMFontChanged(TMessage& Message) {
  TWinControl::Dispatch(Message);
  if (FHandle) {
    RECT r;
    GetWindowRect(FHandle, &r);
    // A combo box chooses its own height for a font, so the actual height is read back. Writing
    // the field directly avoids resizing the window again.
    FHeight = r.bottom - r.top;
  }
}

// ---------------------------------------------------------------------------
// Labels

QUILLA_PUBLISHED(TCustomLabel)

QUILLA_PUBLISHED(TLabel,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taLeftJustify),
  Property("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(true),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("FocusControl", &Self::FocusControl, &Self::SetFocusControl),
  Property("Layout", &Self::Layout, &Self::SetLayout).Default(tlTop),
  Property("ShowAccelChar", &Self::ShowAccelChar, &Self::SetShowAccelChar).Default(true),
  Property("Transparent", &Self::Transparent, &Self::SetTransparent).Default(false),
  Property("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false))

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // Matches the default, non-transparent label, which fills its whole area; SetTransparent keeps
  // the flag in step later.
  FControlStyle.Include(csOpaque);
  FControlStyle.Include(csReplicatable);
  FAutoSize = true;
  SetBounds(0, 0, 65, 17);
}

void TCustomLabel::DoDrawText(TRect& R, UINT Flags) {
  String text = Caption();
  // When measuring, an empty caption or a lone "&" becomes one with a space, so the result has the
  // height of one line instead of none.
  if ((Flags & DT_CALCRECT) && (text.empty() || (FShowAccelChar && text == "&"))) text += " ";
  if (!FShowAccelChar) Flags |= DT_NOPREFIX;
  TCanvas* c = Canvas();
  c->Font()->Assign(FFont.get());
  c->TextHeight("0");  // selects the font into the DC
  HDC dc = c->Handle();
  SetBkMode(dc, TRANSPARENT);
  // Measuring takes the single-pass branch even for a disabled label, as colours do not affect the
  // size.
  if (Enabled() || (Flags & DT_CALCRECT)) {
    SetTextColor(dc, ColorToRGB(FFont->Color()));
    DrawText(dc, text.c_str(), -1, &R, Flags);
    return;
  }
  // The light copy is drawn one pixel down and right, then the rectangle is moved back for the
  // dark copy, so the caller's rectangle ends where it was.
  OffsetRect(&R, 1, 1);
  SetTextColor(dc, ColorToRGB(clBtnHighlight));
  DrawText(dc, text.c_str(), -1, &R, Flags);
  OffsetRect(&R, -1, -1);
  SetTextColor(dc, ColorToRGB(clBtnShadow));
  DrawText(dc, text.c_str(), -1, &R, Flags);
}

void TCustomLabel::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  if (!FTransparent) {
    c->Brush()->SetColor(FColor);
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
  }
  // Set after the fill, so the text is drawn without a background of its own.
  c->Brush()->SetStyle(bsClear);
  UINT flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0);
  if (FAlignment == taCenter) flags |= DT_CENTER;
  else if (FAlignment == taRightJustify) flags |= DT_RIGHT;
  if (FLayout != tlTop) {
    // Measured on a copy, because DT_CALCRECT changes the rectangle. In a client height of 50 with
    // text 16 high, bottom layout starts at 34 and centred layout at 17.
    TRect calc = r;
    DoDrawText(calc, flags | DT_CALCRECT);
    int h = calc.bottom - calc.top;
    if (FLayout == tlBottom) r.top = r.bottom - h;
    else r.top = (r.top + r.bottom - h) / 2;
  }
  DoDrawText(r, flags);
}

void TCustomLabel::AdjustBounds() {
  // While the form loads, the caption, font and alignment may not all be set, so sizing waits for
  // Loaded.
  if (ComponentState().Contains(csLoading) || !FAutoSize) return;
  String text = Caption();
  if (text.empty() || (FShowAccelChar && text == "&")) text += " ";
  // Measured on a memory DC: the screen's DC would compose the whole screen
  // for a text that is only measured, never drawn there.
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FFont->Handle());
  // With word wrap the present width is kept as the wrapping width and the height follows from it;
  // without it the width starts at 0 and grows to fit the text.
  TRect r = Rect(0, 0, FWordWrap ? std::max(1, FWidth) : 0, 0);
  DrawText(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) | (FShowAccelChar ? 0 : DT_NOPREFIX));
  SelectObject(dc, old);
  DeleteDC(dc);
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = FLeft;
  // Keeps the aligned edge in place as the width changes. With left 10, width 65 and text 40 wide,
  // right alignment moves left to 35, so the right edge stays at 75; centring moves it to 22.
  if (FAlignment == taRightJustify) x += FWidth - w;
  else if (FAlignment == taCenter) x += (FWidth - w) / 2;
  // Sets the bounds only when something changed, which avoids needless moves and repaints.
  if (x != FLeft || w != FWidth || h != FHeight) SetBounds(x, FTop, w, h);
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::SetAutoSize(bool Value) {
  TGraphicControl::SetAutoSize(Value);
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  // The size does not depend on alignment, so a repaint is enough.
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (FShowAccelChar == Value) return;
  FShowAccelChar = Value;
  Invalidate();
  // An ampersand is either drawn or turned into an underline, so the text's width can change with
  // this setting.
  AdjustBounds();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  // An opaque control promises to cover its area. A transparent one must not, or what lies behind
  // it would not be painted.
  if (Value) FControlStyle.Exclude(csOpaque);
  else FControlStyle.Include(csOpaque);
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // The label does not own the control it points to, so the pointer is dropped as that control
  // goes.
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::CMTextChanged(TMessage& /*Message*/) {
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::CMFontChanged(TMessage& Message) {
  TGraphicControl::Dispatch(Message);
  // Runs after the inherited handling, so the measurement uses the new font.
  AdjustBounds();
}

void TCustomLabel::CMDialogChar(TWMKey& Message) {
  // A label cannot take the focus itself, so its accelerator serves the linked control. With
  // ShowAccelChar off, "&" is plain text and there is no accelerator.
  if (FFocusControl && Enabled() && FShowAccelChar && IsAccel(Message.CharCode, Caption()) && FFocusControl->CanFocus()) {
    FFocusControl->SetFocus();
    Message.Result = 1;
  }
}

// --- static text

QUILLA_PUBLISHED(TStaticText,
  Property("Alignment", &Self::Alignment, &Self::SetAlignment).Default(taLeftJustify),
  Property("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(true),
  Property("BorderStyle", &Self::BorderStyle, &Self::SetBorderStyle).Default(sbsNone),
  Property("Caption", &Self::Caption, &Self::SetCaption),
  Property("FocusControl", &Self::FocusControl, &Self::SetFocusControl),
  Property("ShowAccelChar", &Self::ShowAccelChar, &Self::SetShowAccelChar).Default(true))

TStaticText::TStaticText(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csReplicatable, csDoubleClicks};
  SetBounds(0, 0, 65, 17);
  FAutoSize = true;
}

void TStaticText::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, "STATIC");
  // Without this style a static window lets the mouse through to its parent, and clicks on the
  // text would not reach the control.
  Params.Style |= SS_NOTIFY;
  if (FAlignment == taCenter) Params.Style |= SS_CENTER;
  else if (FAlignment == taRightJustify) Params.Style |= SS_RIGHT;
  // Keeps ampersands literal in the window, in step with CMDialogChar, which then looks for no
  // accelerator.
  if (!FShowAccelChar) Params.Style |= SS_NOPREFIX;
  if (FBorderStyle == sbsSingle) Params.Style |= WS_BORDER;
  else if (FBorderStyle == sbsSunken) Params.ExStyle |= WS_EX_STATICEDGE;
}

void TStaticText::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  // Alignment, border and prefix handling are styles given in CreateParams, so the setters make a
  // new window to apply them.
  RecreateWnd();
}

void TStaticText::SetBorderStyle(TStaticBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TStaticText::SetFocusControl(TWinControl* Value) {
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TStaticText::SetShowAccelChar(bool Value) {
  if (FShowAccelChar == Value) return;
  FShowAccelChar = Value;
  RecreateWnd();
}

void TStaticText::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  // Clears the link when the control it names is destroyed, so that CMDialogChar does not use a
  // dead pointer.
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TStaticText::CMDialogChar(TWMKey& Message) {
  if (FFocusControl && Enabled() && FShowAccelChar && IsAccel(Message.CharCode, Caption()) && FFocusControl->CanFocus()) {
    FFocusControl->SetFocus();
    Message.Result = 1;
  }
}

void TStaticText::CNCommand(TWMCommand& /*Message*/) {
  // Clicks arrive as mouse messages; the notifications add nothing.
}

// ---------------------------------------------------------------------------
// Scroll bar

QUILLA_PUBLISHED(TScrollBar,
  Property("Kind", &Self::Kind, &Self::SetKind).Default(sbHorizontal),
  Property("LargeChange", &Self::LargeChange, &Self::SetLargeChange).Default(1),
  Property("Max", &Self::Max, &Self::SetMax).Default(100),
  Property("Min", &Self::Min, &Self::SetMin).Default(0),
  Property("PageSize", &Self::PageSize, &Self::SetPageSize).Default(0),
  Property("Position", &Self::Position, &Self::SetPosition).Default(0),
  Property("SmallChange", &Self::SmallChange, &Self::SetSmallChange).Default(1),
  Property("TabStop", &Self::TabStop, &Self::SetTabStop).Default(true),
  Property("OnChange", &Self::OnChange),
  Property("OnScroll", &Self::OnScroll))

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = TControlStyle{csFramed, csDoubleClicks, csOpaque};
  // The default height is the system's height for a horizontal scroll bar, matching the default
  // kind.
  SetBounds(0, 0, 121, GetSystemMetrics(SM_CYHSCROLL));
  SetTabStop(true);
}

void TScrollBar::CreateParams(TCreateParams& Params) {
  InitCommonControls();
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, "SCROLLBAR");
  Params.Style |= FKind == sbVertical ? SBS_VERT : SBS_HORZ;
}

void TScrollBar::CreateWnd() {
  TWinControl::CreateWnd();
  UpdateWindow();
}

void TScrollBar::UpdateWindow() {
  if (!FHandle) return;
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  si.nMin = FMin;
  si.nMax = FMax;
  si.nPage = static_cast<UINT>(FPageSize);
  si.nPos = FPosition;
  SendMessage(FHandle, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
}

void TScrollBar::SetKind(TScrollBarKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  // Turning the bar swaps width and height, so 121 by 17 becomes 17 by 121. While loading, the
  // size read already belongs to the kind read, and swapping would spoil it.
  if (!ComponentState().Contains(csLoading)) SetBounds(FLeft, FTop, FHeight, FWidth);
  RecreateWnd();
}

void TScrollBar::SetPageSize(int Value) {
  if (FPageSize == Value) return;
  // A page may cover at most the whole range: for 0 to 100 that is 101 positions. Values outside 0
  // to that limit throw and leave the old page.
  if (Value < 0 || Value > FMax - FMin + 1) throw EInvalidOperation("Scrollbar property out of range");
  FPageSize = Value;
  UpdateWindow();
}

void TScrollBar::SetParams(int APosition, int AMin, int AMax) {
  if (AMax < AMin) throw EInvalidOperation("Scrollbar property out of range");
  // With a page size the thumb covers several positions, so the last reachable one is lower: a
  // maximum of 100 and a page of 10 give 91.
  int top = FPageSize > 0 ? AMax - FPageSize + 1 : AMax;
  // The upper bound is raised to AMin if needed, as std::clamp requires ordered bounds. A page of
  // 50 in a range of 0 to 20 gives -29, and the position becomes 0.
  APosition = std::clamp(APosition, AMin, std::max(AMin, top));
  bool changed = APosition != FPosition;
  FMin = AMin;
  FMax = AMax;
  FPosition = APosition;
  UpdateWindow();
  // Raised last, after the fields and the window are set, so a handler reads the new values. A
  // change of range that leaves the position alone raises nothing.
  if (changed) Change();
}

void TScrollBar::Change() {
  Changed();
  OnChange(this);
}

void TScrollBar::Scroll(TScrollCode ScrollCode, int& ScrollPos) { OnScroll(this, ScrollCode, ScrollPos); }

void TScrollBar::CNScroll(TMessage& Message) {
  // The scroll code is used directly as a TScrollCode, so the enumeration must follow the Windows
  // numbering. Larger numbers are treated as the end of scrolling.
  auto code = static_cast<TScrollCode>(std::min<int>(LOWORD(Message.WParam), scEndScroll));
  int pos = FPosition;
  switch (code) {
    case scLineUp: pos -= FSmallChange; break;
    case scLineDown: pos += FSmallChange; break;
    case scPageUp: pos -= FLargeChange; break;
    case scPageDown: pos += FLargeChange; break;
    case scPosition:
    case scTrack: {
      SCROLLINFO si;
      si.fMask = SIF_TRACKPOS;
      SendMessage(FHandle, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&si));
      pos = code == scTrack ? si.nTrackPos : static_cast<int>(static_cast<SHORT>(HIWORD(Message.WParam)));
      if (code == scPosition) pos = si.nTrackPos;
      break;
    }
    case scTop: pos = FMin; break;
    case scBottom: pos = FMax; break;
    case scEndScroll: break;
  }
  int top = FPageSize > 0 ? FMax - FPageSize + 1 : FMax;
  // The same limits as in SetParams, so a line or page step stops at the last reachable position
  // instead of running past it.
  pos = std::clamp(pos, FMin, std::max(FMin, top));
  // The position is passed by reference before it is applied, so an OnScroll handler can change
  // where the bar ends up.
  Scroll(code, pos);
  SetPosition(pos);
}
