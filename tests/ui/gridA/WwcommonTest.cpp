// The common routines: properties by name, field layout strings applied to a
// dataset, picture checks of a record, value checks, the locate engine and
// incremental find, cell drawing and the filters' dataset helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "GridATestSupport.h"
#include "wwtable.h"
#include "Wwcommon.h"
#include "Wwintl.h"
#include "Wwlocate.h"
#include "Wwstr.h"
#include "gdi/Gdi.h"
#include "vcl/DBCtrls.h"
#include "vcl/Dialogs.h"
#include "vcl/Graphics.h"
#include "classes/Streaming.h"
#include "win/WinUser.h"


namespace {


// The rows are picked for the searches below: three names differ only in case (M01, M02, M05), one
// is empty (M03) and one is Chinese (M04). The phones include one that fits ###-#### and some that
// do not. Q is ordered by Code, so First and Next walk from M01 to M05.
class CommonTest : public GridADbTest {
 protected:
  void SetUp() override {
    GridADbTest::SetUp();
    Run("CREATE TABLE Member (Code TEXT(10), Name TEXT(20), Phone TEXT(20), Points LONG, Money CURRENCY,"
        " Note MEMO)");
    Run("INSERT INTO Member VALUES ('M01', 'abc', '555-1234', 10, 12.5, 'first note')");
    Run("INSERT INTO Member VALUES ('M02', 'ABC', '5551234', 20, 30, '')");
    Run("INSERT INTO Member VALUES ('M03', '', '555-12', 30, 7.25, 'note with 中文')");
    Run("INSERT INTO Member VALUES ('M04', '张三丰', '', 40, 12.5, NULL)");
    Run("INSERT INTO Member VALUES ('M05', 'aBc', '555-9999', 50, 0, 'last')");
    Q = Open("select * from Member order by Code");
  }
  String Code() { return Q->FieldByName("Code")->AsString(); }
  TListedQuery* Q = nullptr;
};

TEST(CommonRoutinesTest, PropertiesByName) {
  InitApplication();
  auto owner = std::make_unique<TComponent>(nullptr);
  auto* source = new TDataSource(owner.get());
  auto* edit = new TDBEdit(owner.get());
  auto* text = new TDBText(owner.get());
  EXPECT_TRUE(SetDataSourceProp(edit, source));
  EXPECT_EQ(GetDataSourceProp(edit), source);
  EXPECT_TRUE(SetDataFieldProp(edit, "Name"));
  EXPECT_EQ(GetDataFieldProp(edit), "Name");
  EXPECT_FALSE(SetDataFieldProp(text, "Name"));  // publishes DataField, but has no window
  EXPECT_EQ(GetDataFieldProp(text), "");
  EXPECT_FALSE(SetDataFieldProp(source, "Name"));
  // Absent properties answer their fixed defaults.
  EXPECT_TRUE(GetControlInfoInDataSetProp(source));
  EXPECT_TRUE(GetPictureMaskFromDataSetProp(source));
  // A null component is accepted and answers null, just as a component without the property does
  // in the next line.
  EXPECT_EQ(GetPictureMasksProp(nullptr), nullptr);
  EXPECT_EQ(GetControlTypeProp(source), nullptr);
  EXPECT_FALSE(GetWantReturnsProp(source));
  EXPECT_EQ(GetOrdPropByName(source, "Nothing"), 0);
  EXPECT_FALSE(SetCursorLocationProp(source, 2));
  // Class names compare without regard to case. The check runs from a class up to its ancestors,
  // so TDBEdit inherits from TWinControl but not the reverse, and a null class inherits from
  // nothing.
  EXPECT_TRUE(ClassNameInherits(edit->ClassType(), "twincontrol"));
  EXPECT_FALSE(ClassNameInherits(TWinControl::StaticClass(), "TDBEdit"));
  EXPECT_FALSE(ClassNameInherits(static_cast<TClass>(nullptr), "TObject"));
  EXPECT_FALSE(ParentIsGrid(edit));
  EXPECT_FALSE(ThemesEnabledFor(nullptr));
}

// Stores each key with a flag that is true only if the event's shift set and GetKeyState both
// report Ctrl. A modifier passed in just one of the two ways would show up as false.
class TKeyRecorder : public TObject {
 public:
  void KeyDown(TObject*, WORD& Key, TShiftState Shift) {
    Keys.push_back(Key);
    WithCtrl.push_back(Shift.Contains(ssCtrl) && GetKeyState(VK_CONTROL) < 0);
  }
  std::vector<WORD> Keys;
  std::vector<bool> WithCtrl;
};

// The receiver sees the modifier while it handles the key, and the keyboard
// is as it was afterwards.
TEST(CommonRoutinesTest, KeyWithAModifierArrivesWithIt) {
  InitApplication();
  auto form = std::make_unique<TForm>(nullptr);
  TKeyRecorder recorder;
  form->OnKeyDown = TKeyEvent(&recorder, &TKeyRecorder::KeyDown);
  form->HandleNeeded();
  PostKeyWithShift(form->Handle(), 'C', VK_CONTROL);
  Application->ProcessMessages();
  ASSERT_EQ(recorder.Keys, std::vector<WORD>{'C'});
  EXPECT_TRUE(recorder.WithCtrl[0]);
  EXPECT_FALSE(GetKeyState(VK_CONTROL) < 0);
}

TEST(CommonRoutinesTest, SmallHelpers) {
  // 17 * 120 / 96 is 21.25 and gives 21. The negative value gives -21, where rounding down would
  // give -22, so the sign does not change the size.
  EXPECT_EQ(ScaleFrom96(17, 120), 21);
  EXPECT_EQ(ScaleFrom96(-17, 120), -21);
  EXPECT_EQ(ClampInt(5, 0, 3), 3);
  EXPECT_EQ(ClampInt(-1, 0, 3), 0);
  // The pairs sit at the edges of ranges: 0x6F, the numpad's divide key, still counts as an edit
  // key, while 0x70, which is F1, does not. Backspace and Delete edit; Enter and Escape do not.
  const std::pair<WORD, bool> keys[] = {{VK_RETURN, false}, {VK_ESCAPE, false}, {VK_BACK, true},
                                        {VK_SPACE, true},   {VK_DELETE, true},  {0x30, true},
                                        {0x60, true},       {0x6F, true},       {0x70, false},
                                        {0x91, false},      {0xBA, true}};
  for (const auto& [key, edit] : keys) EXPECT_EQ(IsEditKey(key), edit) << key;
  EXPECT_FALSE(IsTextualFieldType(ftBlob));
  EXPECT_TRUE(IsTextualFieldType(ftMemo));
  EXPECT_EQ(TableNameBeforeDot("member.db"), "member");
  EXPECT_EQ(TableNameBeforeDot("member"), "member");
  TStringList six;
  // Six parts with N as the last answer true; the same entry without its sixth part answers false.
  SplitToList("Calc;DB;member.db;Name;Code;N", ";", &six);
  EXPECT_TRUE(LookupEntryStripsExtension(&six));
  SplitToList("Calc;DB;member.db;Name;Code", ";", &six);
  EXPECT_FALSE(LookupEntryStripsExtension(&six));
  TStringList lines;
  lines.Add("ab");
  lines.Add("cd");
  // The caller owns the returned buffer and frees it with StrDisposeText. The flag chooses a blank
  // or CR LF between the lines, and no separator follows the last one.
  char* blanks = StringsToPChar(&lines, true);
  EXPECT_STREQ(blanks, "ab cd");
  StrDisposeText(blanks);
  char* crlf = StringsToPChar(&lines, false);
  EXPECT_STREQ(crlf, "ab\r\ncd");
  StrDisposeText(crlf);
}

TEST_F(CommonTest, SelectedListAppliedAndReadBack) {
  TStringList selected;
  // A line holds field name, width and title, separated by tabs. The order of the lines becomes
  // the order of the fields, and a field without a line, such as Phone, is hidden.
  selected.Add("Name\t10\tBee");
  selected.Add("Code\t5\tAy");
  ApplySelectedToFields(Q, &selected);
  EXPECT_EQ(Q->FieldByName("Name")->Index(), 0);
  EXPECT_EQ(Q->FieldByName("Code")->Index(), 1);
  EXPECT_EQ(Q->FieldByName("Name")->DisplayWidth(), 10);
  EXPECT_EQ(Q->FieldByName("Code")->DisplayLabel(), "Ay");
  EXPECT_FALSE(Q->FieldByName("Phone")->Visible);
  EXPECT_TRUE(Q->FieldByName("Code")->Visible);
  TStringList back;
  // The old line has to vanish: FieldsToSelected replaces the list's content, so the text read
  // back equals the text applied.
  back.Add("stale");
  FieldsToSelected(Q, &back);
  EXPECT_EQ(back.Text(), selected.Text());
  int index = -1;
  EXPECT_TRUE(SelectedIndexOf(&back, "code", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(SelectedIndexOf(nullptr, "code", index));

  // A width that is no number raises, and the dataset's controls come back.
  TStringList bad;
  // The good line comes first on purpose. It has already taken effect when the second one raises,
  // so Phone is visible below and keeps the title Tel, which the last check of this test finds as
  // TEL.
  bad.Add("Phone\t8\tTel");
  bad.Add("Code\twide\tX");
  EXPECT_THROW(ApplySelectedToFields(Q, &bad), EConvertError);
  EXPECT_FALSE(Q->ControlsDisabled());
  EXPECT_TRUE(Q->FieldByName("Phone")->Visible);
  // A line without width or title keeps the field's own.
  TStringList shortLine;
  shortLine.Add("Points");
  ApplySelectedToFields(Q, &shortLine);
  EXPECT_TRUE(Q->FieldByName("Points")->Visible);
  EXPECT_EQ(Q->FieldByName("Points")->DisplayLabel(), "Points");
  EXPECT_EQ(FieldNameForDisplayLabel(Q, "TEL"), "Phone");
}

TEST_F(CommonTest, ControlTypeLinesAndRichText) {
  // Name has two lines, and GetControlTypeEntry answers with the later one, the CheckBox. It
  // compares names with regard to case, so "name" finds nothing and leaves the type empty.
  Q->ControlType()->Add("Name;Combo;cbName;T");
  Q->ControlType()->Add("Name;CheckBox;Y;N");
  Q->ControlType()->Add("Note;RichEdit;reNote;F");
  Q->ControlType()->Add("Gone;CheckBox;1;0");
  String type, params;
  GetControlTypeEntry(Q, "Name", type, params);
  EXPECT_EQ(type, "CheckBox");
  EXPECT_EQ(params, "Y;N");
  GetControlTypeEntry(Q, "name", type, params);
  EXPECT_EQ(type, "");
  // Parameters stop after 255 characters, never inside one.
  String longParams;
  // Each character takes three bytes in UTF-8, so the limit of 255 characters falls at byte 765 of
  // 900. Counting bytes instead would cut the text much earlier.
  for (int i = 0; i < 300; ++i) longParams += "选";
  Q->ControlType()->Add("Phone;Combo;" + longParams);
  GetControlTypeEntry(Q, "Phone", type, params);
  EXPECT_EQ(params, longParams.substr(0, 255 * 3));
  Q->ControlType()->Delete(Q->ControlType()->Count() - 1);
  EXPECT_TRUE(IsRichTextField(Q->FieldByName("Note"), false));
  // With the line's name in lower case the field Note no longer counts as rich text, as this
  // lookup also respects case.
  Q->ControlType()->SetStrings(2, "note;RichEdit;reNote;F");
  EXPECT_FALSE(IsRichTextField(Q->FieldByName("Note"), false));

  auto* form = new TForm(Owner.get());
  auto* combo = new TComboBox(form);
  combo->SetName("cbName");
  TWinControl* control = nullptr;
  // The control is found on the form by the name in the Combo line, although the later CheckBox
  // line for the same field is the one GetControlTypeEntry returns.
  EXPECT_TRUE(FindCustomEditControl(Q, form, Q->FieldByName("Name"), control));
  EXPECT_EQ(control, combo);
  EXPECT_TRUE(IsCustomControlType("lookupcombo"));
  EXPECT_FALSE(IsCustomControlType("CheckBox"));

  // Four lines are left at this point and Gone is the one that names no field. The line "note"
  // stays although its case differs from the field's, so this check ignores case.
  DropMissingFieldEntries(Q, nullptr, nullptr, Q->ControlType());
  EXPECT_EQ(Q->ControlType()->Count(), 3);
}

TEST_F(CommonTest, PictureMaskLinesAndRecordCheck) {
  bool autoFill = false, second = false;
  // The starting value shows that the mask is overwritten even when the field has no line; both
  // flags then come back true.
  String mask = "x";
  GetFieldPictureMask(Q, "Phone", true, autoFill, second, mask);
  EXPECT_EQ(mask, "");
  EXPECT_TRUE(autoFill);
  EXPECT_TRUE(second);

  // The last three arguments choose which of mask, AutoFill and second flag are written. The call
  // after this one passes an empty mask and a true second flag with their switches off, so both
  // keep their stored values.
  SetPictureMaskEntry(Q, "Phone", "###-####", true, false, true, true, true);
  EXPECT_EQ(Q->PictureMasks()->Strings(0), "Phone\t###-####\tT\tF");
  // Keeps the mask and the second flag, changes AutoFill; the line takes the name as given.
  SetPictureMaskEntry(Q, "PHONE", "", false, true, false, true, false);
  EXPECT_EQ(Q->PictureMasks()->Strings(0), "PHONE\t###-####\tF\tF");
  GetFieldPictureMask(Q, "phone", true, autoFill, second, mask);
  EXPECT_EQ(mask, "###-####");
  EXPECT_FALSE(autoFill);

  // An empty text fits the mask, while a started but incomplete one such as 555 does not.
  EXPECT_TRUE(TextMatchesPicture("###-####", ""));
  EXPECT_TRUE(TextMatchesPicture("###-####", "555-1234"));
  EXPECT_FALSE(TextMatchesPicture("###-####", "555"));

  // M01 passes, M02's phone fails with the field's name in the message.
  GlobalIntl->UserMessages()->PictureValidateError = "无效字符。字段:";
  // The mask line now reads PHONE and still applies to the field Phone. M01 has 555-1234, which
  // fits; M02 has 5551234, which lacks the dash.
  Q->First();
  EXPECT_NO_THROW(ValidateRecordMasks(Q, {}));
  Q->Next();
  try {
    ValidateRecordMasks(Q, {});
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_NE(e.Message.find("无效字符。字段:Phone"), String::npos) << e.Message;
  }
  // A read-only field is left out of the check, so the record that has just failed passes now.
  Q->FieldByName("Phone")->ReadOnly = true;
  EXPECT_NO_THROW(ValidateRecordMasks(Q, {}));
  Q->FieldByName("Phone")->ReadOnly = false;
  // An empty mask deletes the line.
  SetPictureMaskEntry(Q, "Phone", "", true, true, true, true, true);
  EXPECT_EQ(Q->PictureMasks()->Count(), 0);
  // GlobalIntl outlives this test, so the message is set once more for whatever runs later in the
  // process.
  GlobalIntl->UserMessages()->PictureValidateError = "无效字符。字段：";
}

TEST(ValueCheckTest, TextsAgainstFieldTypes) {
  // The edges matter here: an empty text passes for an integer but a lone minus does not, ftDate
  // refuses a time part, and ftDateTime takes a date with or without one. Boolean and string
  // fields accept these texts unchecked.
  const struct {
    TFieldType Type;
    const char* Text;
    bool Ok;
  } cases[] = {
      {ftInteger, "-", false},        {ftInteger, "-5", true},        {ftInteger, "5-", false},
      {ftInteger, "", true},          {ftSmallint, "1.5", false},     {ftFloat, "1.5", true},
      {ftCurrency, "abc", false},     {ftDate, "2024-03-05", true},   {ftDate, "2024-03-05 10:00", false},
      {ftTime, "10:00", true},        {ftDateTime, "2024-03-05", true}, {ftDateTime, "2024-03-05 10:00", true},
      {ftBoolean, "whatever", true},  {ftString, "x';drop", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidTextForFieldType(c.Type, c.Text), c.Ok) << c.Text;
  EXPECT_TRUE(IsNumericFieldType(ftAutoInc));
  EXPECT_FALSE(IsNumericFieldType(ftBCD));
}

TEST_F(CommonTest, SearchTextOfAField) {
  // Searching is stricter than the value check above: an empty text is valid for an integer field
  // there, but is no search text for one here. A text field takes it, and a null field answers
  // false.
  EXPECT_FALSE(IsValidSearchText(Q->FieldByName("Points"), ""));
  EXPECT_TRUE(IsValidSearchText(Q->FieldByName("Name"), ""));
  EXPECT_FALSE(IsValidSearchText(nullptr, "1"));
  EXPECT_FALSE(IsValidSearchText(Q->FieldByName("Points"), "1x"));
}

TEST_F(CommonTest, LocateFieldValueMatchesCaseAndPlace) {
  // An empty value matches the empty name of M03 exactly, but as a partial match it finds nothing,
  // although every text contains it. "Abc" with case finds no record, while three names equal it
  // without case. The partial search for 7.250 does not find the 7.25 that the exact search for
  // 7.25 finds.
  const struct {
    const char* Field;
    const char* Value;
    TwwLocateMatchType Match;
    bool Case;
    const char* Found;  // the record's code, or nullptr
  } cases[] = {
      {"Name", "abc", mtExactMatch, false, "M01"},
      {"Name", "ABC", mtExactMatch, true, "M02"},
      {"Name", "Abc", mtExactMatch, true, nullptr},
      {"Name", "ab", mtPartialMatchStart, false, "M01"},
      {"Name", "bc", mtPartialMatchAny, false, "M01"},
      {"Name", "Bc", mtPartialMatchAny, true, "M05"},
      {"Name", "三", mtPartialMatchAny, false, "M04"},
      {"Name", "", mtExactMatch, false, "M03"},
      {"Name", "", mtPartialMatchStart, false, nullptr},
      {"Name", "", mtPartialMatchAny, false, nullptr},
      {"Money", "7.25", mtExactMatch, false, "M03"},
      {"Money", "7.250", mtPartialMatchAny, false, nullptr},
      {"Money", "abc", mtExactMatch, false, nullptr},  // not a number: no match, no error
      {"Points", "x1", mtExactMatch, false, nullptr},
      {"Points", "40", mtExactMatch, false, "M04"},
      {"Note", "中文", mtPartialMatchAny, false, "M03"},
      {"Note", "LAST", mtExactMatch, false, "M05"},
  };
  for (const auto& c : cases) {
    // Start on M05, so that finding M01 proves the search begins at the top and not at the current
    // record. It also makes M05 the expected record after a miss, since a failed search must not
    // move the dataset.
    Q->Last();
    const bool found = LocateFieldValue(true, Q, c.Field, c.Value, c.Match, c.Case, false);
    EXPECT_EQ(found, c.Found != nullptr) << c.Field << " " << c.Value;
    EXPECT_EQ(Code(), c.Found ? c.Found : "M05") << c.Field << " " << c.Value;
    EXPECT_FALSE(Q->ControlsDisabled());
  }
}

TEST_F(CommonTest, LocateNextFromTheCurrentRecord) {
  // With true the search starts at the top; with false it starts after the current record. The
  // calls step through abc, ABC and aBc, and the last one neither wraps round to M01 nor leaves
  // M05.
  ASSERT_TRUE(LocateFieldValue(true, Q, "Name", "abc", mtExactMatch, false, false));
  EXPECT_EQ(Code(), "M01");
  ASSERT_TRUE(LocateFieldValue(false, Q, "Name", "abc", mtExactMatch, false, false));
  EXPECT_EQ(Code(), "M02");
  ASSERT_TRUE(LocateFieldValue(false, Q, "Name", "abc", mtExactMatch, false, false));
  EXPECT_EQ(Code(), "M05");
  EXPECT_FALSE(LocateFieldValue(false, Q, "Name", "abc", mtExactMatch, false, false));
  EXPECT_EQ(Code(), "M05");
  // The helper of the incremental searches: the current record first.
  EXPECT_TRUE(LocateFieldText(Q, "ABC", "Name", false, mtExactMatch));
  EXPECT_EQ(Code(), "M05");
  EXPECT_TRUE(LocateFieldText(Q, "张三", "Name", false, mtPartialMatchStart));
  EXPECT_EQ(Code(), "M04");
}

TEST_F(CommonTest, IncrementalFindOnAnIndex) {
  Q->SetIndexFieldNames("Name");
  const struct {
    const char* Text;
    bool Found;
    const char* Name;
  } cases[] = {
      {"ab", true, "abc"},
      {"张", true, "张三丰"},
      {"zz", false, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TableIncrementalFind(Q, c.Text, 0), c.Found) << c.Text;
    if (c.Name) {
      // Three names begin with "ab" when case is ignored, and the index may put any of them first,
      // so the comparison ignores case as well.
      EXPECT_TRUE(AnsiSameText(Q->FieldByName("Name")->AsString(), c.Name)) << c.Text;
    }
  }
  Q->SetIndexFieldNames("Points");
  Q->First();
  // "4x" is no number, so the search in a numeric index fails without an error and the dataset
  // stays on M01.
  EXPECT_FALSE(TableIncrementalFind(Q, "4x", 0));
  EXPECT_EQ(Code(), "M01");
  EXPECT_TRUE(TableIncrementalFind(Q, "30", 0));
  EXPECT_EQ(Code(), "M03");
  EXPECT_EQ(FirstIndexFieldOf(Q), "Points");
}

TEST_F(CommonTest, NativeParametersAndEscape) {
  unsigned char buffer[kNativeParamBufferSize] = {};
  TParam param("p");
  Q->First();
  // The value lands in the buffer in binary form: a LONG as four bytes, a text with a closing
  // zero. memcpy reads it back without relying on the buffer's alignment.
  FieldToNativeParam(Q->FieldByName("Points"), &param, buffer);
  int32_t points = 0;
  std::memcpy(&points, buffer, 4);
  EXPECT_EQ(points, 10);
  FieldToNativeParam(Q->FieldByName("Name"), &param, buffer);
  EXPECT_STREQ(reinterpret_cast<char*>(buffer), "abc");
  // The buffer still begins with the "a" of "abc", so the zero shows that a null field writes an
  // empty value and does not leave the old one.
  FieldToNativeParam(nullptr, &param, buffer);
  EXPECT_EQ(buffer[0], 0);
  Run("CREATE TABLE Flag (Vip BOOLEAN, Seen DATETIME)");
  Run("INSERT INTO Flag VALUES (1, '1900-01-01 00:00:01')");
  TListedQuery* flags = Open("select * from Flag");
  FieldToNativeParam(flags->FieldByName("Vip"), &param, buffer);
  // True is two bytes with all bits set, so both are checked; a plain 1 would fail.
  EXPECT_EQ(buffer[0], 0xFF);
  EXPECT_EQ(buffer[1], 0xFF);
  FieldToNativeParam(flags->FieldByName("Seen"), &param, buffer);
  // A date and time is a double counting milliseconds. Day 1 stands for no days passed, so day
  // 693596 gives 693595 days of 86400000 each, and the one second after midnight adds 1000.
  double msecs = 0;
  std::memcpy(&msecs, buffer, 8);
  // 1900-01-01 is day 693596 counted from 1 January of year 1 as day 1.
  EXPECT_DOUBLE_EQ(msecs, 693595.0 * 86400000.0 + 1000.0);

  // Keys other than Escape stay queued for the window they were typed into.
  auto* form = new TForm(Owner.get());
  form->HandleNeeded();
  MSG msg;
  // Keys left over from earlier input would be taken for the ones posted below, so the queue is
  // emptied first.
  while (PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  PostMessage(form->Handle(), WM_KEYDOWN, 'A', 1);
  EXPECT_FALSE(CheckFilterEscape(Q));
  EXPECT_TRUE(PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 'A');
  PostMessage(form->Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
  EXPECT_TRUE(CheckFilterEscape(Q));
  // This peek finds nothing because the check has already taken the Escape off the queue.
  EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
}

// Looking for the Escape takes it, and only it, off the queue: whatever else
// was typed or clicked stays, in the order it came.
TEST_F(CommonTest, EscapeCheckLeavesTheRestOfTheQueueInOrder) {
  auto* form = new TForm(Owner.get());
  form->HandleNeeded();
  struct Posted {
    UINT Message;
    WPARAM Vk;
  };
  const Posted A{WM_KEYDOWN, 'A'}, B{WM_KEYDOWN, 'B'}, Esc{WM_KEYDOWN, VK_ESCAPE}, Click{WM_LBUTTONDOWN, 0},
      EnterUp{WM_KEYUP, VK_RETURN}, CharA{WM_CHAR, 'a'};
  // Each case lists what is posted, the expected answer and what must remain. With two Escapes
  // queued a single call takes just the first, and a click before the Escape does not hide it.
  struct Case {
    std::vector<Posted> Queue;
    bool Escape;
    std::vector<Posted> Left;
  } cases[] = {
      {{A, Esc, B}, true, {A, B}},
      {{A, Click, Esc, B}, true, {A, Click, B}},
      {{A, Click, B}, false, {A, Click, B}},
      {{EnterUp, A, CharA, Click, Esc}, true, {EnterUp, A, CharA, Click}},
      {{Esc, Esc, A}, true, {Esc, A}},
      {{Click}, false, {Click}},
  };
  // The range that is read back also covers messages the test never posted, such as timers and
  // mouse moves. They are skipped so that the count compares posted input alone.
  auto isInput = [](const MSG& m) { return (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) || m.message == WM_LBUTTONDOWN; };
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(n);
    MSG msg;
    while (PeekMessage(&msg, form->Handle(), WM_KEYFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    for (const Posted& p : c.Queue) PostMessage(form->Handle(), p.Message, p.Vk, 1);
    EXPECT_EQ(CheckFilterEscape(Q), c.Escape);
    std::vector<Posted> left;
    while (PeekMessage(&msg, form->Handle(), WM_KEYFIRST, WM_MOUSELAST, PM_REMOVE))
      if (isInput(msg)) left.push_back({msg.message, msg.wParam});
    // A fatal check, because the loop below indexes both lists up to the same length.
    ASSERT_EQ(left.size(), c.Left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
      EXPECT_EQ(left[i].Message, c.Left[i].Message) << i;
      EXPECT_EQ(left[i].Vk, c.Left[i].Vk) << i;
    }
  }
}

TEST_F(CommonTest, LookupFieldsPositionTheirTable) {
  Run("CREATE TABLE Kind (Points LONG, Title TEXT(20))");
  Run("INSERT INTO Kind VALUES (20, '银卡')");
  Run("INSERT INTO Kind VALUES (40, '金卡')");
  TListedQuery* kinds = Open("select * from Kind order by Points");
  // This field belongs to no dataset and only carries the link: Points of the record is looked up
  // in Points of Kind, and Title is the answer.
  TStringField lookup(nullptr);
  lookup.FieldName = "KindTitle";
  lookup.FieldKind = fkLookup;
  lookup.LookupDataSet = kinds;
  lookup.KeyFields = "Points";
  lookup.LookupKeyFields = "Points";
  lookup.LookupResultField = "Title";
  Q->First();
  Q->Next();  // M02, 20 points
  // Without a callback the key comes from the current record of Q. Its 20 points move the Kind
  // query to 银卡, and the returned field is read from that row.
  TField* result = LookupLinkResultField(Q, &lookup, nullptr);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->AsString(), "银卡");
  // The values of another record come from the callback.
  TParam forty("Points");
  forty.SetAsInteger(40);
  // Q still stands on M02 with 20 points, so the answer 金卡 proves that the callback's value
  // replaces the record's. The link has one key field, so the lambda can ignore the name it is
  // given.
  result = LookupLinkResultField(Q, &lookup, [&](const String&) { return &forty; });
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->AsString(), "金卡");
  Q->First();  // 10 points: no kind
  EXPECT_EQ(LookupLinkResultField(Q, &lookup, nullptr), nullptr);
  // A plain dataset keeps no lookup tables.
  EXPECT_EQ(LookupTableListOf(Q), nullptr);
}

// The lookup code makes its tables by the class name "TwwTable"; this class
// of that name counts them.
int gLookupTablesMade = 0;
// Passes its owner on, so a table made by the lookup code belongs to whichever component asked for
// it, exactly as without the counting.
TObject* MakeCountedTable(TObject* Owner) {
  ++gLookupTablesMade;
  return new TwwTable(static_cast<TComponent*>(Owner));
}

TEST_F(CommonTest, ALookupTableThatCannotOpenIsFreedAndNotTriedAgain) {
  // Both objects are static because the class registry is given a pointer to the class info, which
  // must stay valid while the class is registered.
  static const TClassExt countedExt(TwwTable::StaticClass(), {}, &MakeCountedTable);
  static const TClassInfo counted{"TwwTable", TwwTable::StaticClass(), &countedExt};
  // Remembered so that the end of the test can put the real class back just when it was there
  // before.
  const bool registered = GetClass("TwwTable") == TwwTable::StaticClass();
  UnRegisterClass(TwwTable::StaticClass());
  RegisterClass(&counted);
  // Makes sure the name now leads to a usable table. This creation counts as well, which is why
  // the counter is set to zero after it.
  std::unique_ptr<TObject> probe(CreateObjectOf(GetClass("TwwTable"), nullptr));
  ASSERT_NE(dynamic_cast<TwwTable*>(probe.get()), nullptr);
  TStringList fields;
  fields.Add("Name;NoDatabase;kind.db;Title;ByPoints");
  TStringList links;
  links.Add("Points;Points");
  TList tables;
  // A table that fails to open must not stay behind as a component of Q, so the number of
  // components has to be the same after all passes.
  const int before = Q->ComponentCount();
  gLookupTablesMade = 0;
  for (int pass = 0; pass < 3; ++pass) OpenLookupTables(Q, &fields, &links, &tables);
  EXPECT_EQ(tables.Count(), 0);
  EXPECT_EQ(Q->ComponentCount(), before);
  EXPECT_EQ(gLookupTablesMade, 1);  // once, not once per record
  // A changed lookup is tried again (once).
  fields.SetStrings(0, "Name;NoDatabase;kind2.db;Title;ByPoints");
  for (int pass = 0; pass < 3; ++pass) OpenLookupTables(Q, &fields, &links, &tables);
  EXPECT_EQ(gLookupTablesMade, 2);
  // Another dataset with the same lookup tries for itself.
  TListedQuery* other = Open("select * from Member");
  OpenLookupTables(other, &fields, &links, &tables);
  EXPECT_EQ(gLookupTablesMade, 3);
  UnRegisterClass(&counted);
  if (registered) RegisterClass(TwwTable::StaticClass());
}

// Long text in a cell two lines high: word wrap uses the second line, the
// end ellipsis never does.
TEST(CellDrawingTest, WrapAndEllipsis) {
  InitApplication();
  // Draws sixteen characters, far too many for 60 pixels, and counts the pixels that are not white
  // in rows 22 to 39. The first line does not reach those rows, so any ink there belongs to a
  // second line. The mask drops the top byte, which is not part of the colour.
  auto inkBelow = [](unsigned char flags) {
    TBitmap bmp;
    bmp.SetSize(60, 40);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->Font()->SetColor(clBlack);
    DrawCellText(bmp.Canvas(), TRect{0, 0, 60, 40}, 2, 2, "一二三四五六七八九十一二三四五六", taLeftJustify, flags);
    int ink = 0;
    for (int y = 22; y < 40; ++y)
      for (int x = 0; x < 60; ++x)
        if ((bmp.Canvas()->Pixels(x, y) & 0xFFFFFF) != 0xFFFFFF) ++ink;
    return ink;
  };
  EXPECT_GT(inkBelow(dctWordWrap), 0);
  EXPECT_EQ(inkBelow(dctWordWrap | dctEllipsis), 0);
  EXPECT_EQ(inkBelow(0), 0);
}

// Black squares of the ellipsis button: their size and pitch follow the width.
TEST(CellDrawingTest, EllipsisDotsAndSingleLineCells) {
  InitApplication();
  // The dots start at X - 2 * Size, X and X + 2 * Size. A width of 17 gives two-pixel dots at 3, 7
  // and 11; a width of 7 gives single pixels at 0, 2 and 4. State 2 moves the drawing one pixel
  // right and down, hence X 8 and row 6.
  struct TCase {
    int Right;
    int State;
    int Size;
    int X;  // left of the middle dot
  } cases[] = {{7, 0, 1, 2}, {17, 0, 2, 7}, {17, 2, 2, 8}};
  for (const auto& c : cases) {
    TBitmap bmp;
    bmp.SetSize(20, 12);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(TRect{0, 0, 20, 12});
    DrawEllipsisButton(bmp.Canvas(), TRect{0, 0, c.Right, 11}, c.State, true, true, true, TControlState{});
    const int y = 5 + (c.State == 2 ? 1 : 0);
    for (int dot : {-2, 0, 2}) {
      const int x = c.X + dot * c.Size;
      EXPECT_EQ(bmp.Canvas()->Pixels(x, y) & 0xFFFFFF, 0) << c.Right << " dot " << dot;
      EXPECT_EQ(bmp.Canvas()->Pixels(x + c.Size - 1, y) & 0xFFFFFF, 0) << c.Right << " dot " << dot;
    }
    // The pixel right after the middle dot, 9 for the width of 17, must not be black, or the dots
    // would have run together into a bar.
    EXPECT_NE(bmp.Canvas()->Pixels(c.X + c.Size, y) & 0xFFFFFF, 0) << c.Right;
  }
  TBitmap bmp;
  bmp.SetSize(100, 40);
  // The flags allow word wrap in both calls, so the height decides: 16 pixels have room for one
  // line, 40 for more.
  EXPECT_TRUE(IsSingleLineCell(bmp.Canvas()->Handle(), TRect{0, 0, 100, 16}, DT_LEFT | DT_WORDBREAK));
  EXPECT_FALSE(IsSingleLineCell(bmp.Canvas()->Handle(), TRect{0, 0, 100, 40}, DT_LEFT | DT_WORDBREAK));
  // Right and bottom lie just outside the rectangle, so the sizes are plain differences: 10 - 3 is
  // 7 and 20 - 4 is 16.
  EXPECT_EQ(RectWidth(TRect{3, 4, 10, 20}), 7);
  EXPECT_EQ(RectHeight(TRect{3, 4, 10, 20}), 16);
}

}  // namespace
