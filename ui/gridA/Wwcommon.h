// The common routines of grid family A: class tests by name and published
// properties by name (so that the units need not link each other), the field
// layout strings (Selected, ControlType and PictureMasks lists) and picture
// checks, the lookup tables of a dataset, value checks and locate helpers,
// cell text and button drawing, and the dataset helpers of the filters.
#pragma once

#include <functional>

#include "Wwtypes.h"
#include "db/DB.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"
#include "vcl/StdCtrls.h"

class TwwController;
class TwwEditFrame;

// --- class tests and surroundings -------------------------------------------
// (ClassNameInherits(class, name) is the platform's: case-insensitive, false
// for a nil class.)
bool ParentIsGrid(TControl* Control);
bool PaintingInGrid(TControl* Control);
bool ParentIsInspector(TControl* Control);
bool PaintingInInspector(TControl* Control);
bool InPaintCopy(TControlState State);
bool IsDesigning(TControl* Control);
bool ThemesEnabledFor(TControl* Control);
TCustomForm* OwnerFormOf(TComponent* Component);
TWinControl* OwnerFormOrFrameOf(TComponent* Component);
bool IsVirtualField(TField* Field);
bool IsCalcOrLookupField(TField* Field);
bool DataSetAssigned(TDataSet* DataSet);
// The record is in edit and the link's field may change in it: a record put
// into edit through another field leaves a read-only field read-only.
bool LinkEditsField(TFieldDataLink* Link);
// The text as it becomes when With replaces the selection; positions count
// characters, as an edit's SelStart and SelLength do.
String ReplaceSelection(const String& Text, int SelStart, int SelLength, const String& With);
// Hands a pasted text to an edit character by character as typed keys, so
// that its key filters judge each one; line breaks and other control
// characters are left out.
void TypePastedText(TWinControl* Edit, const String& Text);
// Whether a key filter refuses one of the characters of a pasted text (its
// control characters aside).
bool FilterRefusesAnyChar(const String& Text, const std::function<bool(char32_t)>& Refuses);
// A paste into a number field is taken whole or not at all: when the field
// refuses one of its characters (a typographic minus, a comma, a digit of
// another script) the paste is refused with a beep, so that it never
// changes the number's sign or scale. True when refused.
bool NumberPasteRefused(TField* Field, const String& Text, const std::function<bool(char32_t)>& Refuses);

// --- readers of published properties (a fixed answer when absent) -----------
TMethod GetOnInvalidValueProp(TObject* Component);
TMethod GetOnPerformCustomSearchProp(TObject* Component);
TMethod GetOnCalcCellColorsProp(TObject* Component);
TStrings* GetPictureMasksProp(TObject* Component);
TStrings* GetControlTypeProp(TObject* Component);
bool GetControlInfoInDataSetProp(TObject* Component);
bool GetPictureMaskFromDataSetProp(TObject* Component);
TStrings* GetLookupFieldsProp(TObject* Component);
TStrings* GetLookupLinksProp(TObject* Component);
int GetCursorLocationProp(TObject* Component);
String GetDatabaseNameProp(TObject* Component);
TObject* GetConnectionProp(TObject* Component);
String GetConnectionStringProp(TObject* Component);
TObject* GetDataBaseProp(TObject* Component);
String GetTableNameProp(TObject* Component);
String GetSessionNameProp(TObject* Component);
TDataSet* GetDataSetProp(TObject* Component);
TParams* GetParamsProp(TObject* Component);
TDataSource* GetMasterSourceProp(TObject* Component);
TDataSource* GetDataSourceProp(TObject* Component);
String GetDataFieldProp(TObject* Component);
bool GetWantReturnsProp(TObject* Component);
bool HasBorderProp(TObject* Component);
bool GetEditCalculatedProp(TObject* Component);
TList* GetControlListProp(TwwController* Controller);
bool GetTransparentProp(TObject* Component);
TwwOnFilterOptions GetOnFilterOptionsProp(TDataSet* DataSet);
int GetOrdPropByName(TObject* Component, const String& Name);

// --- writers of published properties (true when written) ---------------------
bool SetDataSourceProp(TComponent* Component, TDataSource* DataSource);
bool SetDataFieldProp(TComponent* Component, const String& FieldName);
bool SetCursorLocationProp(TObject* Component, int Value);
bool SetMaxRecordsProp(TObject* Component, int Value);
bool SetDatabaseProp(TObject* Component, TObject* Value);
bool SetConnectionProp(TObject* Component, TObject* Value);
bool SetConnectionStringProp(TObject* Component, const String& Value);
bool SetDatabaseNameProp(TObject* Component, const String& Value);
bool SetSessionNameProp(TObject* Component, const String& Value);
bool SetBorderStyleProp(TObject* Component, bool Border);
bool AssignParamsProp(TObject* DataSet, TParams* Params);
bool SetStringsPropByName(TObject* DataSet, TStrings* Lines, const String& PropName);
bool SetFilterEnabledOption(TDataSet* DataSet, bool Enabled);
// Keeps a control's controller reference and the controller's ControlList in step.
void SetControllerLink(TwwController*& Link, TwwController* Controller, TComponent* Control);
// A control's Controller setter: the link, then the controller's frame
// given to the control's Frame (its window made anew for it).
void SetControllerFrame(TwwController*& Link, TwwController* Controller, TWinControl* Control, TwwEditFrame* Frame);
// Sets the text rectangle of an edit with a button, ending at Right: its
// left and top by where the edit sits (an inspector, a borderless cell
// editor of Grid, whose rows may have lines, an active frame's margins, a
// border).
void SetButtonEditRect(TCustomEdit* Edit, TwwEditFrame* Frame, int Right, TWinControl* Grid, bool RowLines);

// --- small helpers -----------------------------------------------------------
int IntMax(int A, int B);
int IntMin(int A, int B);
int ClampInt(int Value, int Low, int High);
int ScaleFrom96(int A, int B);
int CompareBookmarksOf(TDataSet* DataSet, const TBookmark& B1, const TBookmark& B2);
void GetWorkArea(TRect& Rect);
void ClearClipChildren(TWinControl* Control);
bool ChildOutsideClientArea(TWinControl* Control);
bool IsEditKey(WORD Key);
bool IsTextualFieldType(TFieldType Type);
// Delivers a key with a modifier held: the receiver handles it while the
// modifier is down.
void PostKeyWithShift(HWND Window, WORD Key, WORD Modifier);
void PostMouseUpToActiveControl();
bool ReturnsFalse();

// --- field layout strings -----------------------------------------------------
void ApplySelectedToFields(TDataSet* DataSet, TStrings* List);
void FieldsToSelected(TDataSet* DataSet, TStrings* List);
bool SelectedIndexOf(TStrings* List, const String& FieldName, int& Index);
bool DataSetHasField(TObject* DataSet, const String& Name);
// A field's entry in a list of the dataset's fields: its label ("~" shown
// as a blank), with the field's name after it where another field has the
// same label, so that each field is an entry of its own.
String FieldEntryLabel(TDataSet* DataSet, TField* Field);
// The field an entry or a label names (a label equal but for case too).
String FieldNameForDisplayLabel(TDataSet* DataSet, const String& Label);
int IndexOfTextNoCase(TStrings* Lines, const String& Text);
void DropMissingFieldEntries(TDataSet* DataSet, TStrings* List1, TStrings* List2, TStrings* List3);
TComponent* ControlInfoSource(TComponent* Control, TDataSet* DataSet);
TComponent* PictureMaskSource(TComponent* Control, TDataSet* DataSet);
void GetControlTypeEntry(TObject* Component, const String& FieldName, String& Type, String& Parameters);
bool IsCustomControlType(const String& Keyword);
bool IsRichTextField(TField* Field, bool CheckContents);
bool FindCustomEditControl(TComponent* Dialog, TComponent* Owner, TField* Field, TWinControl*& Control);
void GetFieldPictureMask(TObject* Component, const String& FieldName, bool UseTableMask, bool& AutoFill,
                         bool& SecondFlag, String& Mask);
void SetPictureMaskEntry(TObject* DataSet, const String& FieldName, const String& Mask, bool AutoFill,
                         bool SecondFlag, bool SetMask, bool SetAutoFill, bool SetSecondFlag);
bool TextMatchesPicture(const String& Mask, const String& Text);
using TwwInvalidValueEvent = TClosure<void(TDataSet* DataSet, TField* Field)>;
void ValidateRecordMasks(TDataSet* DataSet, TwwInvalidValueEvent OnInvalidValue);
bool ApplyPictureToKey(TCustomEdit* Edit, const String& Mask, bool AutoFill, char32_t& Key);
void NotifyDesignerModified(TComponent* Component);

// --- lookup tables of a dataset ------------------------------------------------
// The value of a field of the record under consideration (a filter's record).
using TwwFieldParamCallback = std::function<TParam*(const String& FieldName)>;
void OpenLookupTables(TDataSet* DataSet, TStrings* LookupFields, TStrings* LookupLinks, TList* TableList);
bool PositionLookupTable(TDataSet* Table, TDataSet* Master, TStrings* LinkItems);
bool PositionLookupTableByCallback(TDataSet* DataSet, TDataSet* LookupDataSet, TStrings* LinkItems,
                                   const TwwFieldParamCallback& Callback);
TField* LookupLinkResultField(TDataSet* DataSet, TField* Field, const TwwFieldParamCallback& Callback);
bool LookupResultOfField(TField* Field, String& Text, TField*& ResultField);
void LookupDefinitionOf(TField* Field, String& Database, String& Table, String& Links, String& ResultField);
bool SyncLookupTableForField(TDataSet* DataSet, TDataSet* LookupTable, const String& FieldName,
                             String& MasterField);
String LookupLinksEntryFor(TDataSet* DataSet, const String& FieldName);
String LookupResultFieldNameFor(TDataSet* DataSet, const String& FieldName);
bool LookupEntryMatchesTable(TDataSet* Table, TStrings* LineItems);
bool LookupEntryStripsExtension(TStrings* LineItems);
String TableNameBeforeDot(const String& Text);
TList* LookupTableListOf(TDataSet* DataSet);
TParam* CallFieldParamCallback(const TwwFieldParamCallback& Callback, const String& FieldName);
// The lookup-table list of a grid-family dataset is found under this
// published name.
constexpr const char* kLookupTableListProp = "LookupTables";

// --- value checks, locate helpers and incremental find ----------------------
bool IsValidTextForFieldType(TFieldType Type, const String& Text);
bool IsValidTextForField(TField* Field, const String& Text);
bool IsValidSearchText(TField* Field, const String& Text);
bool IsNumericFieldType(TFieldType Type);
bool LocateFieldText(TDataSet* DataSet, const String& Text, const String& FieldName, bool CaseSensitive,
                     TwwLocateMatchType MatchType);
// Case-insensitive exact search of one field; true when found.
bool LocateValueCounted(TDataSet* DataSet, const String& FieldName, const String& Value);
bool TableIncrementalFind(TDataSet* Table, const String& Text, int Position);
void SwitchTableIndex(TDataSet* DataSet, TIndexDef* IndexDef);
void SetIndexForFields(TDataSet* Table, const String& FieldNames);
String FirstIndexFieldOf(TDataSet* Table);
bool IndexIsCaseInsensitive(TDataSet* Table);
bool TableHasIndex(TDataSet* DataSet);
bool TableHasQuery(TDataSet* DataSet);

// --- cell text and button drawing ------------------------------------------------
enum : unsigned char {
  dctPrefix = 0x01,       // "&" marks an accelerator
  dctEllipsis = 0x02,     // end ellipsis, never wraps
  dctWordWrap = 0x04,     // word wrap unless the cell holds one line
  dctTransparent = 0x10,  // the background is not filled
  dctSingleLine = 0x20,   // one line, centred vertically
};
void DrawCellText(TCanvas* Canvas, const TRect& Cell, int LeftMargin, int TopMargin, const String& Text,
                  TAlignment Alignment, unsigned char Flags);
void DrawEllipsisButton(TCanvas* Canvas, const TRect& Rect, int ButtonState, bool Enabled, bool Flat,
                        bool Transparent, TControlState ControlState);
void DrawComboArrowButton(TCanvas* Canvas, const TRect& Rect, int ButtonState, bool Enabled,
                          TControlState ControlState);
void DrawFocusFrame(TCanvas* Canvas, const TRect& Rect);
bool IsSingleLineCell(HDC DC, const TRect& Rect, UINT Format);
int RectWidth(const TRect& Rect);
int RectHeight(const TRect& Rect);

// --- dataset helpers of the filters -----------------------------------------------
// The buffer of FieldToNativeParam holds this many bytes.
constexpr int kNativeParamBufferSize = 32768;
void FieldToNativeParam(TField* Field, TParam* Param, unsigned char* Buffer);
int ReadBlobText(TDataSet* DataSet, TField* BlobField, char* TextBuffer, int MaxLength);
bool CheckFilterEscape(TDataSet* DataSet);
char* StringsToPChar(TStrings* Lines, bool Blanks);
void StrDisposeText(char* Text);
String AliasPath(const String& Alias);
bool SetQBEAnswerTable(TDataSet* DataSet, const String& Statement, const String& AnswerName);

// --- the names the grid's own units use for the same routines ---------------------
inline bool FindSelectedEntry(TStrings* List, const String& FieldName, int& Index) {
  return SelectedIndexOf(List, FieldName, Index);
}
inline void RemoveStaleFieldEntries(TDataSet* DataSet, TStrings* LookupFields, TStrings* LookupLinks,
                                    TStrings* ControlType) {
  DropMissingFieldEntries(DataSet, LookupFields, LookupLinks, ControlType);
}
inline void GetControlTypeInfo(TObject* Component, const String& FieldName, String& Kind, String& Parameters) {
  GetControlTypeEntry(Component, FieldName, Kind, Parameters);
}
inline bool IsEditingKey(WORD Key) { return IsEditKey(Key); }
inline void PostShiftedKey(HWND Window, WORD Key, WORD Modifier) { PostKeyWithShift(Window, Key, Modifier); }
inline bool HasDroppedChild(TWinControl* Control) { return ChildOutsideClientArea(Control); }
inline bool WantReturnsProp(TObject* Control) { return GetWantReturnsProp(Control); }
inline TDataSource* MasterSourceProp(TObject* DataSet) { return GetMasterSourceProp(DataSet); }
inline bool IsDataSetAssigned(TDataSet* DataSet) { return DataSetAssigned(DataSet); }
inline int Clamp(int Value, int Low, int High) { return ClampInt(Value, Low, High); }
inline bool FitsOneLine(HDC DC, const TRect& Rect, UINT Format) { return IsSingleLineCell(DC, Rect, Format); }
inline void PaintFocusFrame(TCanvas* Canvas, const TRect& Rect) { DrawFocusFrame(Canvas, Rect); }
inline bool CalcLookupResultField(TField* Field, String& Text, TField*& ResultField) {
  return LookupResultOfField(Field, Text, ResultField);
}
