// Class tests, published properties by name and the small helpers.
#include "Wwcommon.h"

#include "Wwintl.h"
#include "Wwstr.h"
#include "wwframe.h"
#include "gdi/Gdi.h"
#include "rtl/Utf8.h"
#include "win/WinUser.h"

#include <algorithm>
#include <iterator>

namespace {

// Visual themes are not drawn by this platform: every control takes the
// classic look.
bool PlatformThemesEnabled() { return false; }

// Gives null both for a null component and for a property of the right name but the wrong kind, so
// the helpers below need just one test before they fall back to their default.
PPropInfo PropOfKind(TObject* Component, const String& Name, TTypeKinds Kinds) {
  return Component ? GetPropInfo(Component, Name, Kinds) : nullptr;
}

const TTypeKinds kStringKinds{tkString, tkLString, tkWString};
const TTypeKinds kOrdinalKinds{tkInteger, tkChar, tkEnumeration, tkSet, tkWChar, tkInt64};

TMethod MethodProp(TObject* Component, const String& Name) {
  PPropInfo info = PropOfKind(Component, Name, TTypeKinds{tkMethod});
  return info ? GetMethodProp(Component, info) : TMethod{};
}

TObject* ObjectProp(TObject* Component, const String& Name) {
  PPropInfo info = PropOfKind(Component, Name, TTypeKinds{tkClass});
  return info ? GetObjectProp(Component, info) : nullptr;
}

String StringProp(TObject* Component, const String& Name) {
  PPropInfo info = PropOfKind(Component, Name, kStringKinds);
  return info ? GetStrProp(Component, info) : String();
}

// Any nonzero ordinal counts as true, so enumerations can be asked as well as booleans. Absent is
// the answer when there is no such property, which lets each caller choose its own default.
bool BoolProp(TObject* Component, const String& Name, bool Absent) {
  PPropInfo info = PropOfKind(Component, Name, kOrdinalKinds);
  return info ? GetOrdProp(Component, info) != 0 : Absent;
}

// Returns whether the value was handed to the property. A missing, read-only or differently typed
// property leaves the component untouched and gives false; WriteString and WriteObject follow the
// same rule.
bool WriteOrd(TObject* Component, const String& Name, int64_t Value) {
  PPropInfo info = PropOfKind(Component, Name, kOrdinalKinds);
  if (!info || !info->IsWritable()) return false;
  SetOrdProp(Component, info, Value);
  return true;
}

bool WriteString(TObject* Component, const String& Name, const String& Value, TTypeKinds Kinds = kStringKinds) {
  PPropInfo info = PropOfKind(Component, Name, Kinds);
  if (!info || !info->IsWritable()) return false;
  SetStrProp(Component, info, Value);
  return true;
}

bool WriteObject(TObject* Component, const String& Name, TObject* Value) {
  PPropInfo info = PropOfKind(Component, Name, TTypeKinds{tkClass});
  if (!info || !info->IsWritable()) return false;
  SetObjectProp(Component, info, Value);
  return true;
}

}  // namespace

namespace {
// The typable characters of a text, in order: no control characters, no
// malformed bytes.
template <typename Each>
void ForEachTypableChar(const String& Text, Each each) {
  // The step is whatever Utf8Decode returns, so the loop ends only because each call consumes at
  // least one byte. Starting cp at -1 makes a sequence that yields no character fail the test
  // below; tabs and line breaks fail it too.
  for (std::size_t pos = 0; pos < Text.size();) {
    long cp = -1;
    pos += Utf8Decode(Text, pos, cp);
    if (cp >= 32 && cp != 0x7F && !each(static_cast<char32_t>(cp))) return;
  }
}
}  // namespace

void TypePastedText(TWinControl* Edit, const String& Text) {
  ForEachTypableChar(Text, [Edit](char32_t c) {
    // The handle is tested anew for each character, since handling the previous WM_CHAR may have
    // destroyed the window.
    if (Edit->HandleAllocated()) Edit->Perform(WM_CHAR, static_cast<WPARAM>(c), 0);
    return true;
  });
}

bool FilterRefusesAnyChar(const String& Text, const std::function<bool(char32_t)>& Refuses) {
  bool refused = false;
  // The callback returns false at the first refused character, which ends the walk. For "12a4" and
  // a filter that refuses letters, Refuses sees 1, 2 and a, but not 4.
  ForEachTypableChar(Text, [&](char32_t c) { return !(refused = Refuses(c)); });
  return refused;
}

// Judges the text as a whole: one refused character refuses all of it, with a beep. A null field
// or a field of a type not listed gives false without asking the filter.
bool NumberPasteRefused(TField* Field, const String& Text, const std::function<bool(char32_t)>& Refuses) {
  if (!Field) return false;
  switch (Field->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftAutoInc:
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: break;
    default: return false;
  }
  if (!FilterRefusesAnyChar(Text, Refuses)) return false;
  MessageBeep(0);
  return true;
}

// Looks at the direct parent only, so a control on a panel that itself lies in a grid does not
// count.
bool ParentIsGrid(TControl* Control) {
  return Control && Control->Parent() && ClassNameInherits(Control->Parent()->ClassType(), "TCustomGrid");
}

// csPaintCopy is set while a control is being painted as a copy of itself, as a grid does for rows
// that have no live control.
bool PaintingInGrid(TControl* Control) {
  return ParentIsGrid(Control) && Control->ControlState().Contains(csPaintCopy);
}

bool ParentIsInspector(TControl* Control) {
  return Control && Control->Parent() && ClassNameInherits(Control->Parent()->ClassType(), "TwwDataInspector");
}

bool PaintingInInspector(TControl* Control) {
  return ParentIsInspector(Control) && Control->ControlState().Contains(csPaintCopy);
}

bool InPaintCopy(TControlState State) { return State.Contains(csPaintCopy); }

// The form's design state decides whenever the control stands on one; the control's own state is
// asked only when there is no form.
bool IsDesigning(TControl* Control) {
  if (!Control) return false;
  TCustomForm* form = GetParentForm(Control);
  return (form ? static_cast<TComponent*>(form) : Control)->ComponentState().Contains(csDesigning);
}

// The nearest DisableThemes decides: the control's own property if it has one, even when it is
// off, and the direct parent's only if the control lacks it.
bool ThemesEnabledFor(TControl* Control) {
  const bool enabled = PlatformThemesEnabled();
  if (!Control) return enabled;
  if (PPropInfo info = PropOfKind(Control, "DisableThemes", kOrdinalKinds))
    return GetOrdProp(Control, info) ? false : enabled;
  if (TWinControl* parent = Control->Parent())
    if (PPropInfo info = PropOfKind(parent, "DisableThemes", kOrdinalKinds))
      return GetOrdProp(parent, info) ? false : enabled;
  return enabled;
}

// Follows owners, not parents, and starts with the component itself, so a form passed in is
// returned as it is. Null in, or no form among the owners, gives null.
TCustomForm* OwnerFormOf(TComponent* Component) {
  for (TComponent* c = Component; c; c = c->Owner())
    if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
  return nullptr;
}

TWinControl* OwnerFormOrFrameOf(TComponent* Component) {
  for (TComponent* c = Component; c; c = c->Owner()) {
    if (auto* form = dynamic_cast<TCustomForm*>(c)) return form;
    if (auto* frame = dynamic_cast<TCustomFrame*>(c)) return frame;
  }
  return nullptr;
}

bool IsCalcOrLookupField(TField* Field) {
  return Field && (Field->FieldKind == fkCalculated || Field->FieldKind == fkLookup);
}

// Besides calculated and lookup fields this counts every field whose dataset does not descend from
// TBDEDataSet. A plain field with no dataset is not virtual.
bool IsVirtualField(TField* Field) {
  if (!Field) return false;
  if (IsCalcOrLookupField(Field)) return true;
  TDataSet* dataSet = Field->DataSet();
  return dataSet && !ClassNameInherits(dataSet->ClassType(), "TBDEDataSet");
}

bool DataSetAssigned(TDataSet* DataSet) { return DataSet != nullptr; }

// While the record is in edit the link's Edit changes nothing; it answers
// whether the field may change.
bool LinkEditsField(TFieldDataLink* Link) { return Link->Editing() && Link->Edit(); }

// SelStart counts from 0 but Copy from 1, hence the s + l + 1. With "abcdef", start 2, length 3
// and "X", the pieces are "ab", "X" and "f". Positions outside the text are clamped, so a start of
// 9 there appends.
String ReplaceSelection(const String& Text, int SelStart, int SelLength, const String& With) {
  const int n = Length(Text);
  const int s = std::clamp(SelStart, 0, n);
  const int l = std::clamp(SelLength, 0, n - s);
  return Copy(Text, 1, s) + With + Copy(Text, s + l + 1, n);
}

TMethod GetOnInvalidValueProp(TObject* Component) { return MethodProp(Component, "OnInvalidValue"); }
TMethod GetOnPerformCustomSearchProp(TObject* Component) { return MethodProp(Component, "OnPerformCustomSearch"); }
TMethod GetOnCalcCellColorsProp(TObject* Component) { return MethodProp(Component, "OnCalcCellColors"); }
// The cast gives null when the property holds an object of another class, just as for a missing
// property; the other getters that cast behave alike.
TStrings* GetPictureMasksProp(TObject* Component) {
  return dynamic_cast<TStrings*>(ObjectProp(Component, "PictureMasks"));
}
TStrings* GetControlTypeProp(TObject* Component) {
  return dynamic_cast<TStrings*>(ObjectProp(Component, "ControlType"));
}
// A component without this property counts as having it switched on, unlike the getters below that
// pass false.
bool GetControlInfoInDataSetProp(TObject* Component) { return BoolProp(Component, "ControlInfoInDataSet", true); }
bool GetPictureMaskFromDataSetProp(TObject* Component) {
  return BoolProp(Component, "PictureMaskFromDataSet", true);
}
TStrings* GetLookupFieldsProp(TObject* Component) {
  return dynamic_cast<TStrings*>(ObjectProp(Component, "LookupFields"));
}
TStrings* GetLookupLinksProp(TObject* Component) {
  return dynamic_cast<TStrings*>(ObjectProp(Component, "LookupLinks"));
}
int GetCursorLocationProp(TObject* Component) { return GetOrdPropByName(Component, "CursorLocation"); }
String GetDatabaseNameProp(TObject* Component) { return StringProp(Component, "DatabaseName"); }
TObject* GetConnectionProp(TObject* Component) { return ObjectProp(Component, "Connection"); }
String GetConnectionStringProp(TObject* Component) { return StringProp(Component, "ConnectionString"); }
TObject* GetDataBaseProp(TObject* Component) { return ObjectProp(Component, "DataBase"); }
String GetTableNameProp(TObject* Component) { return StringProp(Component, "TableName"); }
String GetSessionNameProp(TObject* Component) { return StringProp(Component, "SessionName"); }
TDataSet* GetDataSetProp(TObject* Component) { return dynamic_cast<TDataSet*>(ObjectProp(Component, "DataSet")); }
TParams* GetParamsProp(TObject* Component) { return dynamic_cast<TParams*>(ObjectProp(Component, "Params")); }
TDataSource* GetMasterSourceProp(TObject* Component) {
  return dynamic_cast<TDataSource*>(ObjectProp(Component, "MasterSource"));
}
TDataSource* GetDataSourceProp(TObject* Component) {
  return dynamic_cast<TDataSource*>(ObjectProp(Component, "DataSource"));
}
// Only windowed controls are asked; any other component gives an empty string even if it publishes
// a DataField.
String GetDataFieldProp(TObject* Component) {
  return dynamic_cast<TWinControl*>(Component) ? StringProp(Component, "DataField") : String();
}
bool GetWantReturnsProp(TObject* Component) { return BoolProp(Component, "WantReturns", false); }
// Reads an enumeration as a boolean: bsNone has ordinal 0, so every other style counts as a
// border.
bool HasBorderProp(TObject* Component) { return BoolProp(Component, "BorderStyle", false); }
bool GetEditCalculatedProp(TObject* Component) { return BoolProp(Component, "EditCalculated", false); }
TList* GetControlListProp(TwwController* Controller) {
  return Controller ? dynamic_cast<TList*>(ObjectProp(Controller, "ControlList")) : nullptr;
}

// AlwaysTransparent takes precedence wherever it exists: if it is false, Transparent is not
// consulted.
bool GetTransparentProp(TObject* Component) {
  if (PropOfKind(Component, "AlwaysTransparent", kOrdinalKinds)) return BoolProp(Component, "AlwaysTransparent", false);
  return BoolProp(Component, "Transparent", false);
}

// A set property travels as an ordinal with one bit per member. Datasets without the property are
// described by Filtered instead, which maps to ofoEnabled alone; a null dataset gives the empty
// set.
TwwOnFilterOptions GetOnFilterOptionsProp(TDataSet* DataSet) {
  if (PPropInfo info = PropOfKind(DataSet, "OnFilterOptions", TTypeKinds{tkSet}))
    return TwwOnFilterOptions::FromBits(static_cast<uint64_t>(GetOrdProp(DataSet, info)));
  return DataSet && DataSet->Filtered() ? TwwOnFilterOptions{ofoEnabled} : TwwOnFilterOptions{};
}

int GetOrdPropByName(TObject* Component, const String& Name) {
  PPropInfo info = PropOfKind(Component, Name, kOrdinalKinds + TTypeKinds{tkClass});
  if (!info) return 0;
  if (info->Kind() == tkClass) return static_cast<int>(reinterpret_cast<intptr_t>(GetObjectProp(Component, info)));
  return static_cast<int>(GetOrdProp(Component, info));
}

bool SetDataSourceProp(TComponent* Component, TDataSource* DataSource) {
  return dynamic_cast<TWinControl*>(Component) && WriteObject(Component, "DataSource", DataSource);
}

// Accepts fewer string kinds than WriteString does by default: a wide string property is left
// alone and the answer is false.
bool SetDataFieldProp(TComponent* Component, const String& FieldName) {
  return dynamic_cast<TWinControl*>(Component) && WriteString(Component, "DataField", FieldName, {tkLString, tkString});
}

bool SetCursorLocationProp(TObject* Component, int Value) { return WriteOrd(Component, "CursorLocation", Value); }
bool SetMaxRecordsProp(TObject* Component, int Value) { return WriteOrd(Component, "MaxRecords", Value); }
bool SetDatabaseProp(TObject* Component, TObject* Value) { return WriteObject(Component, "Database", Value); }
bool SetConnectionProp(TObject* Component, TObject* Value) { return WriteObject(Component, "Connection", Value); }
bool SetConnectionStringProp(TObject* Component, const String& Value) {
  return WriteString(Component, "ConnectionString", Value);
}
bool SetDatabaseNameProp(TObject* Component, const String& Value) {
  return WriteString(Component, "DatabaseName", Value, {tkLString, tkString});
}
bool SetSessionNameProp(TObject* Component, const String& Value) {
  return WriteString(Component, "SessionName", Value, {tkLString, tkString});
}
bool SetBorderStyleProp(TObject* Component, bool Border) { return WriteOrd(Component, "BorderStyle", Border ? 1 : 0); }

// Copies the values into the TParams the dataset already has, so the caller keeps its own Params.
bool AssignParamsProp(TObject* DataSet, TParams* Params) {
  auto* target = dynamic_cast<TParams*>(ObjectProp(DataSet, "Params"));
  if (!target) return false;
  target->Assign(Params);
  return true;
}

bool SetStringsPropByName(TObject* DataSet, TStrings* Lines, const String& PropName) {
  TObject* target = DataSet;
  // For this class the lines go to the object in its DataSet property. If that object is null, the
  // function returns false below.
  if (DataSet && ClassNameInherits(DataSet->ClassType(), "TSimpleDataSet")) target = ObjectProp(DataSet, "DataSet");
  PPropInfo info = target ? GetPropInfo(target, PropName) : nullptr;
  if (!info) return false;
  TStringList copy;
  // Working from a copy keeps the lines intact even if Lines is the very list about to be
  // overwritten. A null Lines leaves the copy empty, which empties the property.
  if (Lines) copy.Assign(Lines);
  if (info->Kind() == tkClass) {
    if (auto* strings = dynamic_cast<TStrings*>(GetObjectProp(target, info))) strings->Assign(&copy);
    else SetObjectProp(target, info, &copy);
    return true;
  }
  if (kStringKinds.Contains(info->Kind())) {
    String joined;
    // The break goes before each line except the first, so "a" and "b" become "a\r\nb" with none
    // at the end.
    for (int i = 0; i < copy.Count(); ++i) joined += (i ? "\r\n" : "") + copy[i];
    SetStrProp(target, info, joined);
  }
  return false;
}

// Reads the whole set, changes one member and writes it back, so the other options survive. There
// is no fallback to Filtered here: without the property nothing changes and the answer is false.
bool SetFilterEnabledOption(TDataSet* DataSet, bool Enabled) {
  PPropInfo info = PropOfKind(DataSet, "OnFilterOptions", TTypeKinds{tkSet});
  if (!info) return false;
  auto options = TwwOnFilterOptions::FromBits(static_cast<uint64_t>(GetOrdProp(DataSet, info)));
  if (Enabled) options += TwwOnFilterOptions{ofoEnabled};
  else options -= TwwOnFilterOptions{ofoEnabled};
  SetOrdProp(DataSet, info, static_cast<int64_t>(options.ToBits()));
  return true;
}

void SetControllerLink(TwwController*& Link, TwwController* Controller, TComponent* Control) {
  // Asks the controller to notify Control when it is destroyed, so that Control gets the chance to
  // clear Link before it dangles. This happens even when the link stays the same.
  if (Controller) Controller->FreeNotification(Control);
  if (Controller == Link) return;
  TwwController* old = Link;
  Link = Controller;
  if (Controller) {
    if (TList* list = GetControlListProp(Controller)) list->Add(Control);
  } else if (old) {
    if (TList* list = GetControlListProp(old)) list->Remove(Control);
  }
}

void SetControllerFrame(TwwController*& Link, TwwController* Controller, TWinControl* Control, TwwEditFrame* Frame) {
  // This comparison must come before SetControllerLink, which overwrites Link; afterwards the two
  // would always be equal.
  if (Controller == Link) return;
  SetControllerLink(Link, Controller, Control);
  // Only a new controller that has a frame changes the control's look; unlinking keeps the frame
  // settings it had.
  if (Link && Link->Frame()) {
    Frame->Assign(Link->Frame());
    if (Control->HandleAllocated()) Control->Perform(CM_RECREATEWND, 0, 0);
  }
}

// Sets the rectangle in which the edit lays out its text, ending at Right. The cases are ordered
// by precedence: the inspector first, then a borderless edit in a grid, then an active frame, and
// last the edit's own border.
void SetButtonEditRect(TCustomEdit* Edit, TwwEditFrame* Frame, int Right, TWinControl* Grid, bool RowLines) {
  if (!Edit->HandleAllocated()) return;
  RECT r;
  r.bottom = Edit->ClientHeight() + 1;
  r.right = Right;
  if (ParentIsInspector(Edit)) {
    r.left = r.top = 1;
  } else if (Edit->BorderStyle() == bsNone && Grid) {
    r.left = 2;
    // The top margin is 1 only in a TwwDBGrid without row lines; with row lines, or in another
    // grid, it is 2.
    r.top = ClassNameInherits(Grid, "TwwDBGrid") && !RowLines ? 1 : 2;
  } else if (EditFrameActive(Frame)) {
    TRect m{};
    Frame->GetTextMargins(m);
    r.left = m.left;
    r.top = m.top;
  } else if (Edit->BorderStyle() != bsNone) {
    r.left = r.top = 0;
  } else {
    r.left = r.top = 1;
  }
  // EM_SETRECTNP does not redraw the edit, and Windows honours it only for multiline edits.
  SendMessage(Edit->Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

int IntMax(int A, int B) { return A > B ? A : B; }
int IntMin(int A, int B) { return A < B ? A : B; }
// Low is tested first, so bounds in the wrong order still give a defined result, unlike
// std::clamp: ClampInt(4, 5, 3) is 5.
int ClampInt(int Value, int Low, int High) { return Value < Low ? Low : Value > High ? High : Value; }
// Multiplies before dividing to keep the fraction: 10 at 120 gives 1200 / 96 = 12, while 120 / 96
// first would round to 1 and give 10.
int ScaleFrom96(int A, int B) { return A * B / 96; }

int CompareBookmarksOf(TDataSet* DataSet, const TBookmark& B1, const TBookmark& B2) {
  return DataSet->CompareBookmarks(B1, B2);
}

// With several monitors this is the work area of the primary one.
void GetWorkArea(TRect& Rect) { SystemParametersInfo(SPI_GETWORKAREA, 0, &Rect, 0); }

// Without WS_CLIPCHILDREN the window's own painting also covers the area under its children. The
// style is changed on the present window only, so a recreated window needs the call again.
void ClearClipChildren(TWinControl* Control) {
  if (!Control || !Control->HandleAllocated()) return;
  HWND wnd = Control->Handle();
  SetWindowLong(wnd, GWL_STYLE, GetWindowLong(wnd, GWL_STYLE) & ~static_cast<LONG>(WS_CLIPCHILDREN));
}

bool ChildOutsideClientArea(TWinControl* Control) {
  if (!Control) return false;
  const TRect client = Control->ClientRect();
  for (int i = 0; i < Control->ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(Control->Controls(i));
    if (!child || !child->HandleAllocated() || !IsWindowVisible(child->Handle())) continue;
    const POINT p{child->Left(), child->Top()};
    // Only the child's top left corner is tested. PtInRect leaves out the right and bottom edges,
    // so in a client area 100 wide a child at 100 is outside, while one at 99 is inside however
    // far it sticks out.
    if (!PtInRect(&client, p)) return true;
  }
  return false;
}

bool IsEditKey(WORD Key) {
  // The range from 0x30 begins with the digits and letters and stops just before F1 at 0x70, so
  // arrow and function keys do not count.
  return Key == VK_BACK || Key == VK_SPACE || Key == VK_DELETE || (Key >= 0x30 && Key <= 0x6F) || Key > 0x91;
}

// Works by exclusion: a type not named here, ftMemo or a number for instance, counts as textual.
bool IsTextualFieldType(TFieldType Type) {
  return Type != ftBytes && Type != ftVarBytes && Type != ftBlob && Type != ftGraphic;
}

void PostKeyWithShift(HWND Window, WORD Key, WORD Modifier) {
  // The key is handled while the modified keyboard state is installed; a
  // posted key would be read after the state was put back and lose the
  // modifier.
  BYTE saved[256] = {};
  GetKeyboardState(saved);
  BYTE state[256];
  std::copy(std::begin(saved), std::end(saved), std::begin(state));
  // In a keyboard state the high bit means down and the low bit toggled; the mask keeps the index
  // inside the 256 entries.
  state[Modifier & 0xFF] = 0x81;
  state[Key & 0xFF] = 0x81;
  SetKeyboardState(state);
  SendMessage(Window, WM_KEYDOWN, Key, 1);
  // The key is released before WM_KEYUP while the modifier stays down, the order a real keystroke
  // would have.
  state[Key & 0xFF] = 0;
  SetKeyboardState(state);
  SendMessage(Window, WM_KEYUP, Key, 1);
  SetKeyboardState(saved);
}

void PostMouseUpToActiveControl() {
  TCustomForm* form = Screen ? Screen->ActiveForm() : nullptr;
  if (!form) return;
  TWinControl* target = nullptr;
  // The form itself is preferred; otherwise the first direct child holding the button is taken.
  // Controls nested deeper are not searched.
  if (form->ControlState().Contains(csLButtonDown)) {
    target = form;
  } else {
    for (int i = 0; i < form->ControlCount() && !target; ++i)
      if (auto* child = dynamic_cast<TWinControl*>(form->Controls(i));
          child && child->ControlState().Contains(csLButtonDown))
        target = child;
  }
  // Posted rather than sent, so the button release is handled only after the current message has
  // been dealt with.
  if (target && target->HandleAllocated()) PostMessage(target->Handle(), WM_LBUTTONUP, 0, 0);
}

bool ReturnsFalse() { return false; }
