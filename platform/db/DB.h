// Datasets, fields, data sources and data links: the class library's data
// access layer. A dataset here holds its records in memory (a client-side
// cursor); descendants fill it and write the changes back (see ADODB.h).
#pragma once

#include <bitset>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "classes/Component.h"
#include "classes/Sets.h"
#include "rtl/Currency.h"
#include "rtl/DateUtils.h"
#include "rtl/Lists.h"
#include "rtl/Strings.h"
#include "rtl/SysUtils.h"
#include "Variants.h"

class TDataSet;
class TField;
class TDataSource;
class TDataLink;
class TMasterDataLink;
class TStream;

// ---------------------------------------------------------------------------
// Enumerations, in the platform's order (the programs test ranges of them).

QUILLA_ENUM(TFieldType, ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
            ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo,
            ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT,
            ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid,
            ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo)

QUILLA_ENUM(TFieldKind, fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate)

QUILLA_ENUM(TDataSetState, dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
            dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening)

QUILLA_ENUM(TDataEvent, deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
            deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange, deFocusControl,
            deParentScroll, deConnectChange, deReconcileError, deDisabledStateChange)

QUILLA_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)

QUILLA_ENUM(TLocateOption, loCaseInsensitive, loPartialKey)
using TLocateOptions = Set<TLocateOption>;

QUILLA_ENUM(TDataAction, daFail, daAbort, daRetry)
QUILLA_ENUM(TUpdateMode, upWhereAll, upWhereChanged, upWhereKeyOnly)
QUILLA_ENUM(TBlobStreamMode, bmRead, bmWrite, bmReadWrite)
QUILLA_ENUM(TResyncMode, rmExact, rmCenter)
using TResyncModes = Set<TResyncMode>;
QUILLA_ENUM(TIndexOption, ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained)
using TIndexOptions = Set<TIndexOption>;
QUILLA_ENUM(TFilterOption, foCaseInsensitive, foNoPartialCompare)
using TFilterOptions = Set<TFilterOption>;
QUILLA_ENUM(TGetMode, gmCurrent, gmNext, gmPrior)
QUILLA_ENUM(TParamType, ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult)

using TBlobType = TFieldType;

// A bookmark names a record for as long as the dataset is open; it is kept
// as a string, so copies compare and store freely.
using TBookmark = String;
using TBookmarkStr = String;

// Raises EDatabaseError with the component's name in front ("asMenu: ...").
[[noreturn]] void DatabaseError(const String& Message, TComponent* Component = nullptr);

// ---------------------------------------------------------------------------
// Events.

using TDataSetNotifyEvent = TClosure<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = TClosure<void(TDataSet* DataSet, EDatabaseError* E, TDataAction& Action)>;
using TFilterRecordEvent = TClosure<void(TDataSet* DataSet, bool& Accept)>;
using TFieldNotifyEvent = TClosure<void(TField* Sender)>;
using TFieldGetTextEvent = TClosure<void(TField* Sender, String& Text, bool DisplayText)>;
using TFieldSetTextEvent = TClosure<void(TField* Sender, const String& Text)>;
using TDataChangeEvent = TClosure<void(TObject* Sender, TField* Field)>;

// ---------------------------------------------------------------------------
// Field and index definitions.

class TFieldDefs;

class TFieldDef : public TPersistent {
  QUILLA_CLASS(TFieldDef, TPersistent)
 public:
  String Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
  int Precision = 0;
  bool Required = false;
  bool ReadOnly = false;
  // Position in the record, from 1.
  int FieldNo = 0;
  // The class of field made for this definition.
  TClass FieldClass() const;
  TField* CreateField(TComponent* Owner, TDataSet* DataSet) const;
  // Where the column comes from, for writing back ("" for computed columns).
  String BaseTable;
  String BaseColumn;
  bool AutoIncrement = false;
  bool InPrimaryKey = false;
  // The engine's reading rule (internal to the dataset that filled it).
  int ReadKind = 0;
};

class TFieldDefs : public TPersistent {
  QUILLA_CLASS(TFieldDefs, TPersistent)
 public:
  explicit TFieldDefs(TDataSet* DataSet) : FDataSet(DataSet) {}
  int Count() const { return static_cast<int>(FItems.size()); }
  TFieldDef* Items(int Index) const;
  TFieldDef* operator[](int Index) const { return Items(Index); }
  TFieldDef* AddFieldDef();
  void Add(const String& Name, TFieldType DataType, int Size = 0, bool Required = false);
  TFieldDef* Find(const String& Name) const;  // raises "Field 'X' not found"
  int IndexOf(const String& Name) const;
  void Clear();
  // Reads the definitions from the dataset without opening it.
  void Update();
  bool Updated = false;

 private:
  TDataSet* FDataSet;
  std::vector<std::unique_ptr<TFieldDef>> FItems;
};

class TIndexDef : public TPersistent {
  QUILLA_CLASS(TIndexDef, TPersistent)
 public:
  String Name;
  String Fields;
  String DescFields;
  String CaseInsFields;
  String Expression;
  TIndexOptions Options;
};

class TIndexDefs : public TPersistent {
  QUILLA_CLASS(TIndexDefs, TPersistent)
 public:
  explicit TIndexDefs(TDataSet* DataSet) : FDataSet(DataSet) {}
  int Count() const { return static_cast<int>(FItems.size()); }
  TIndexDef* Items(int Index) const;
  TIndexDef* operator[](int Index) const { return Items(Index); }
  TIndexDef* AddIndexDef();
  void Add(const String& Name, const String& Fields, TIndexOptions Options);
  TIndexDef* Find(const String& Name) const;
  TIndexDef* FindIndexForFields(const String& Fields) const;
  int IndexOf(const String& Name) const;
  void Clear();
  void Update();
  bool Updated = false;

 private:
  TDataSet* FDataSet;
  std::vector<std::unique_ptr<TIndexDef>> FItems;
};

// ---------------------------------------------------------------------------
// Fields.

class TFields {
 public:
  explicit TFields(TDataSet* DataSet) : FDataSet(DataSet) {}
  int Count() const { return static_cast<int>(FList.size()); }
  TField* Fields(int Index) const;
  TField* operator[](int Index) const { return Fields(Index); }
  TDataSet* DataSet() const { return FDataSet; }
  void Add(TField* Field);
  void Remove(TField* Field);
  void Clear();
  int IndexOf(const TField* Field) const;
  TField* FindField(const String& FieldName) const;
  TField* FieldByName(const String& FieldName) const;
  TField* FieldByNumber(int FieldNo) const;
  void SetFieldIndex(TField* Field, int Value);
  std::vector<TField*>::const_iterator begin() const { return FList.begin(); }
  std::vector<TField*>::const_iterator end() const { return FList.end(); }

 private:
  friend class TDataSet;
  void Rehash() const;
  TDataSet* FDataSet;
  std::vector<TField*> FList;
  // Names compared without regard to ASCII case, found without copying.
  struct TNameHash {
    std::size_t operator()(const String& s) const noexcept;
  };
  struct TNameEqual {
    bool operator()(const String& a, const String& b) const noexcept;
  };
  mutable std::unordered_map<String, TField*, TNameHash, TNameEqual> FByName;
  mutable bool FHashValid = false;
  // Names found lately, spelt as they were asked for: a program asks for
  // the same few names row after row. Each name has one place, chosen by
  // its length and end letters, so a dozen names asked in turn stay found.
  struct TRecentName {
    String Name;
    TField* Field = nullptr;
  };
  static constexpr std::size_t RecentPlaces = 32;
  static std::size_t RecentPlace(const String& Name) noexcept;
  mutable TRecentName FRecent[RecentPlaces];
};

using TFieldChars = std::bitset<256>;

class TField : public TComponent {
  QUILLA_CLASS(TField, TComponent)
 public:
  explicit TField(TComponent* AOwner);
  ~TField() override;

 protected:
  // The set ValidChars answer for Ch, when one was set and Ch is a byte.
  bool SetValidChar(char32_t Ch, bool& Valid) const {
    if (!FValidCharsSet || Ch > 255) return false;
    Valid = FValidChars[Ch];
    return true;
  }
  TFieldChars FValidChars;
  bool FValidCharsSet = false;

 public:

  // Identity.
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  String FieldName;
  const String& GetFieldName() const { return FieldName; }
  void SetFieldName(const String& Value);
  int FieldNo() const { return FFieldNo; }
  TFieldKind FieldKind = fkData;
  void SetFieldKind(TFieldKind Value) { FieldKind = Value; }
  TFieldKind GetFieldKind() const { return FieldKind; }
  TFieldType DataType() const { return FDataType; }
  int Size() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }
  bool Calculated() const { return FieldKind == fkCalculated || FieldKind == fkInternalCalc; }
  bool Lookup() const { return FieldKind == fkLookup; }
  virtual bool IsBlob() const { return false; }
  int Index() const;
  void SetIndex(int Value);
  String Origin;

  // Display.
  String DisplayLabel() const { return FDisplayLabel.empty() ? FieldName : FDisplayLabel; }
  void SetDisplayLabel(const String& Value);
  String GetDisplayLabelRaw() const { return FDisplayLabel; }
  String DisplayName() const { return DisplayLabel(); }
  int DisplayWidth() const;
  void SetDisplayWidth(int Value);
  int GetDisplayWidthRaw() const { return FDisplayWidth; }
  String DisplayText() { return TextOf(true); }
  TAlignment Alignment = taLeftJustify;
  void SetAlignment(TAlignment Value);
  TAlignment GetAlignment() const { return Alignment; }
  bool Visible = true;
  void SetVisible(bool Value);
  bool GetVisible() const { return Visible; }
  String EditMask;
  bool ReadOnly = false;
  bool Required = false;
  bool CanModify() const;
  TComponent* FocusControlTarget = nullptr;
  void FocusControl();

  // Values. Null reads as 0, "" or false through the As* accessors.
  String Text() { return TextOf(false); }
  void SetText(const String& Value);
  String AsString() { return GetAsString(); }
  void SetAsString(const String& Value) { SetAsStringValue(Value); }
  String AsWideString() { return GetAsString(); }
  void SetAsWideString(const String& Value) { SetAsStringValue(Value); }
  int AsInteger() { return GetAsInteger(); }
  void SetAsInteger(int Value) { SetAsIntegerValue(Value); }
  std::int64_t AsLargeInt() { return GetAsLargeInt(); }
  void SetAsLargeInt(std::int64_t Value) { SetAsLargeIntValue(Value); }
  double AsFloat() { return GetAsFloat(); }
  void SetAsFloat(double Value) { SetAsFloatValue(Value); }
  Currency AsCurrency() { return GetAsCurrency(); }
  void SetAsCurrency(const Currency& Value) { SetAsCurrencyValue(Value); }
  bool AsBoolean() { return GetAsBoolean(); }
  void SetAsBoolean(bool Value) { SetAsBooleanValue(Value); }
  TDateTime AsDateTime() { return GetAsDateTime(); }
  void SetAsDateTime(TDateTime Value) { SetAsDateTimeValue(Value); }
  Variant AsVariant() { return GetAsVariant(); }
  void SetAsVariant(const Variant& Value) { SetAsVariantValue(Value); }
  Variant Value() { return GetAsVariant(); }
  void SetValue(const Variant& Value) { SetAsVariantValue(Value); }
  Variant OldValue();
  bool IsNull();
  void Clear() { SetAsVariantValue(Null()); }
  // True when the character may be typed into a field of this kind (or is
  // in ValidChars, once they are set).
  virtual bool IsValidChar(char32_t Ch) const;
  // The single-byte characters the field takes: the kind's own unless set.
  TFieldChars ValidChars() const;
  void SetValidChars(const TFieldChars& Value);

  // Lookup fields.
  TDataSet* LookupDataSet = nullptr;
  void SetLookupDataSet(TDataSet* Value);
  TDataSet* GetLookupDataSet() const { return LookupDataSet; }
  String KeyFields;
  String LookupKeyFields;
  String LookupResultField;
  bool LookupCache = false;

  // Events.
  TFieldNotifyEvent OnChange;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;
  TFieldNotifyEvent OnValidate;

  // Streaming: a field sits inside its dataset in the form files.
  bool HasParent() const override { return true; }
  void ReadState(TReader* Reader) override;
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void Assign(TPersistent* Source) override;

  // Binds to the record position of a definition (the dataset calls this).
  void Bind(int FieldNo, int Slot) {
    FFieldNo = FieldNo;
    FSlot = Slot;
  }
  int Slot() const { return FSlot; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // The stored value of the active record, and writing one through the
  // dataset's edit rules.
  const Variant& GetData() const;
  // The same value read plainly, where the dataset can (see
  // TDataSet::PlainFieldData).
  TPlainValue PlainData() const;
  void SetData(Variant v);
  [[noreturn]] void AccessError(const char* TypeName) const;
  String TextOf(bool display);

  virtual String GetText(bool DisplayText);
  virtual String GetAsString();
  virtual int GetAsInteger();
  virtual std::int64_t GetAsLargeInt() { return GetAsInteger(); }
  virtual double GetAsFloat();
  virtual Currency GetAsCurrency() { return Currency::FromDouble(GetAsFloat()); }
  virtual bool GetAsBoolean();
  virtual TDateTime GetAsDateTime();
  virtual Variant GetAsVariant();
  virtual void SetAsStringValue(const String& Value);
  virtual void SetAsIntegerValue(int Value);
  virtual void SetAsLargeIntValue(std::int64_t Value) { SetAsIntegerValue(static_cast<int>(Value)); }
  virtual void SetAsFloatValue(double Value);
  virtual void SetAsCurrencyValue(const Currency& Value) { SetAsFloatValue(Value.ToDouble()); }
  virtual void SetAsBooleanValue(bool Value);
  virtual void SetAsDateTimeValue(TDateTime Value);
  virtual void SetAsVariantValue(const Variant& Value);
  virtual int DefaultDisplayWidth() const { return 10; }

  TFieldType FDataType = ftUnknown;
  int FSize = 0;

 private:
  friend class TDataSet;
  friend class TFields;
  friend class TFieldDef;
  TDataSet* FDataSet = nullptr;
  int FFieldNo = 0;
  int FSlot = -1;
  String FDisplayLabel;
  int FDisplayWidth = 0;
  bool FDefaultField = false;
};

class TStringField : public TField {
  QUILLA_CLASS(TStringField, TField)
 public:
  explicit TStringField(TComponent* AOwner);
  bool FixedChar = false;
  bool Transliterate = true;
  String Value() { return GetAsString(); }

 protected:
  String GetAsString() override;
  int GetAsInteger() override;
  double GetAsFloat() override;
  bool GetAsBoolean() override;
  TDateTime GetAsDateTime() override;
  void SetAsStringValue(const String& Value) override;
  void SetAsIntegerValue(int Value) override { SetAsStringValue(std::to_string(Value)); }
  void SetAsFloatValue(double Value) override;
  void SetAsVariantValue(const Variant& Value) override;
  int DefaultDisplayWidth() const override { return FSize > 0 ? FSize : 20; }
};

class TWideStringField : public TStringField {
  QUILLA_CLASS(TWideStringField, TStringField)
 public:
  explicit TWideStringField(TComponent* AOwner);
};

class TNumericField : public TField {
  QUILLA_CLASS(TNumericField, TField)
 public:
  explicit TNumericField(TComponent* AOwner);
  String DisplayFormat;
  String EditFormat;
  void SetDisplayFormat(const String& Value);
  const String& GetDisplayFormat() const { return DisplayFormat; }
  bool IsValidChar(char32_t Ch) const override;
};

class TIntegerField : public TNumericField {
  QUILLA_CLASS(TIntegerField, TNumericField)
 public:
  explicit TIntegerField(TComponent* AOwner);
  int MinValue = 0;
  int MaxValue = 0;
  int Value() { return GetAsInteger(); }
  // Digits and signs only: a whole number has no decimal point or exponent.
  bool IsValidChar(char32_t Ch) const override;

 protected:
  String GetText(bool DisplayText) override;
  String GetAsString() override;
  int GetAsInteger() override;
  std::int64_t GetAsLargeInt() override;
  double GetAsFloat() override { return GetAsInteger(); }
  bool GetAsBoolean() override { return GetAsInteger() != 0; }
  Variant GetAsVariant() override;
  void SetAsStringValue(const String& Value) override;
  void SetAsIntegerValue(int Value) override;
  void SetAsLargeIntValue(std::int64_t Value) override;
  void SetAsFloatValue(double Value) override;
  void SetAsBooleanValue(bool Value) override { SetAsIntegerValue(Value ? 1 : 0); }
  void SetAsVariantValue(const Variant& Value) override;
  // The range a value must lie in (the type's own unless MinValue/MaxValue set).
  virtual void Range(std::int64_t& lo, std::int64_t& hi) const;
  void CheckRange(std::int64_t v);
  int DefaultDisplayWidth() const override { return 10; }
};

class TSmallintField : public TIntegerField {
  QUILLA_CLASS(TSmallintField, TIntegerField)
 public:
  explicit TSmallintField(TComponent* AOwner);

 protected:
  void Range(std::int64_t& lo, std::int64_t& hi) const override;
  int DefaultDisplayWidth() const override { return 6; }
};

class TWordField : public TIntegerField {
  QUILLA_CLASS(TWordField, TIntegerField)
 public:
  explicit TWordField(TComponent* AOwner);

 protected:
  void Range(std::int64_t& lo, std::int64_t& hi) const override;
  int DefaultDisplayWidth() const override { return 5; }
};

class TAutoIncField : public TIntegerField {
  QUILLA_CLASS(TAutoIncField, TIntegerField)
 public:
  explicit TAutoIncField(TComponent* AOwner);
};

class TLargeintField : public TIntegerField {
  QUILLA_CLASS(TLargeintField, TIntegerField)
 public:
  explicit TLargeintField(TComponent* AOwner);
  std::int64_t Value() { return GetAsLargeInt(); }

 protected:
  void Range(std::int64_t& lo, std::int64_t& hi) const override;
  int DefaultDisplayWidth() const override { return 15; }
};

class TFloatField : public TNumericField {
  QUILLA_CLASS(TFloatField, TNumericField)
 public:
  explicit TFloatField(TComponent* AOwner);
  // Shown as money (two decimals) when no display format is set.
  bool Currency = false;
  void SetCurrency(bool Value);
  bool GetCurrency() const { return Currency; }
  int Precision = 15;
  double MinValue = 0;
  double MaxValue = 0;
  double Value() { return GetAsFloat(); }

 protected:
  String GetText(bool DisplayText) override;
  String GetAsString() override;
  int GetAsInteger() override;
  double GetAsFloat() override;
  ::Currency GetAsCurrency() override;
  bool GetAsBoolean() override { return GetAsFloat() != 0; }
  Variant GetAsVariant() override;
  void SetAsStringValue(const String& Value) override;
  void SetAsIntegerValue(int Value) override { SetAsFloatValue(Value); }
  void SetAsLargeIntValue(std::int64_t Value) override { SetAsFloatValue(static_cast<double>(Value)); }
  void SetAsFloatValue(double Value) override;
  void SetAsCurrencyValue(const ::Currency& Value) override { SetAsFloatValue(Value.ToDouble()); }
  void SetAsVariantValue(const Variant& Value) override;
  int DefaultDisplayWidth() const override { return 10; }
};

// Money columns: the value is kept exactly, in ten-thousandths. A value the
// database cannot hold exactly (dbtext::MoneyStoredExactly), or a nonzero
// amount typed below a ten-thousandth that would become 0, is refused with
// a database error; a double is rounded to the ten-thousandth. A stored number past the money range (another program
// wrote it) reads as a text: the field shows it marked with
// OutOfRangeMoneyMark in front and raises when it is asked for as a number,
// while the record's other fields read as usual.
class TCurrencyField : public TFloatField {
  QUILLA_CLASS(TCurrencyField, TFloatField)
 public:
  explicit TCurrencyField(TComponent* AOwner);
  static constexpr const char* OutOfRangeMoneyMark = "#";
  // True when the current record holds a number past the money range.
  bool StoredOutOfRange();

 protected:
  String GetText(bool DisplayText) override;
  double GetAsFloat() override;
  ::Currency GetAsCurrency() override;
  Variant GetAsVariant() override;
  String GetAsString() override;
  // Whole yuan are kept exactly up to ::Currency::MaxWholeYuan either way.
  void SetAsIntegerValue(int Value) override { SetAsLargeIntValue(Value); }
  void SetAsLargeIntValue(std::int64_t Value) override;
  void SetAsFloatValue(double Value) override;
  void SetAsCurrencyValue(const ::Currency& Value) override;
  void SetAsStringValue(const String& Value) override;
  void SetAsVariantValue(const Variant& Value) override;

 private:
  void RefuseLostAmount(const String& Text, const ::Currency& Value);
  // An amount past the money range, named as it was given.
  [[noreturn]] void RefusePastRange(const String& Amount);
};

class TBCDField : public TCurrencyField {
  QUILLA_CLASS(TBCDField, TCurrencyField)
 public:
  explicit TBCDField(TComponent* AOwner);
};

class TFMTBCDField : public TBCDField {
  QUILLA_CLASS(TFMTBCDField, TBCDField)
 public:
  explicit TFMTBCDField(TComponent* AOwner);
};

// What a program shows, in its own words, for fields given no display text
// of their own: the two words of boolean fields ("True;False" when empty) and
// the format of money fields that are not marked Currency (the plain number
// when empty). Only display texts follow them; AsString and the text being
// edited keep the values' own forms.
struct TFieldDisplayDefaults {
  String BooleanValues;
  String MoneyFormat;
};
TFieldDisplayDefaults& FieldDisplayDefaults();

class TBooleanField : public TField {
  QUILLA_CLASS(TBooleanField, TField)
 public:
  explicit TBooleanField(TComponent* AOwner);
  // "True;False" unless set: the texts shown and read for the two values.
  String DisplayValues;
  void SetDisplayValues(const String& Value);
  bool Value() { return GetAsBoolean(); }

 protected:
  String GetText(bool DisplayText) override;
  String GetAsString() override;
  int GetAsInteger() override { return GetAsBoolean() ? 1 : 0; }
  bool GetAsBoolean() override;
  double GetAsFloat() override { return GetAsBoolean() ? 1 : 0; }
  Variant GetAsVariant() override;
  void SetAsStringValue(const String& Value) override;
  void SetAsIntegerValue(int Value) override { SetAsBooleanValue(Value != 0); }
  void SetAsBooleanValue(bool Value) override;
  void SetAsVariantValue(const Variant& Value) override;
  int DefaultDisplayWidth() const override { return 5; }
};

class TDateTimeField : public TField {
  QUILLA_CLASS(TDateTimeField, TField)
 public:
  explicit TDateTimeField(TComponent* AOwner);
  String DisplayFormat;
  void SetDisplayFormat(const String& Value);
  const String& GetDisplayFormat() const { return DisplayFormat; }
  TDateTime Value() { return GetAsDateTime(); }
  // The column may hold a text that is no date (written by another program,
  // or '2026-02-29 00:00:00'): the field then holds that text, shows it and
  // gives it as its value; reading it as a date is an error. StoredText is
  // that text, or nullptr for a date or NULL; SetStoredText writes a text
  // back as the column held it (a date text as the date it reads as).
  const String* StoredText() const;
  void SetStoredText(const String& Value);

 protected:
  String GetText(bool DisplayText) override;
  String GetAsString() override { return GetText(false); }
  double GetAsFloat() override { return GetAsDateTime(); }
  TDateTime GetAsDateTime() override;
  Variant GetAsVariant() override;
  void SetAsStringValue(const String& Value) override;
  void SetAsFloatValue(double Value) override { SetAsDateTimeValue(Value); }
  void SetAsDateTimeValue(TDateTime Value) override;
  void SetAsVariantValue(const Variant& Value) override;
  int DefaultDisplayWidth() const override { return 18; }
  // The format used when DisplayFormat is empty.
  virtual String DefaultFormat() const;
};

class TSQLTimeStampField : public TDateTimeField {
  QUILLA_CLASS(TSQLTimeStampField, TDateTimeField)
 public:
  explicit TSQLTimeStampField(TComponent* AOwner);
};

class TDateField : public TDateTimeField {
  QUILLA_CLASS(TDateField, TDateTimeField)
 public:
  explicit TDateField(TComponent* AOwner);

 protected:
  String DefaultFormat() const override;
  int DefaultDisplayWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
  QUILLA_CLASS(TTimeField, TDateTimeField)
 public:
  explicit TTimeField(TComponent* AOwner);

 protected:
  String DefaultFormat() const override;
  int DefaultDisplayWidth() const override { return 8; }
};

class TBlobField : public TField {
  QUILLA_CLASS(TBlobField, TField)
 public:
  explicit TBlobField(TComponent* AOwner);
  bool IsBlob() const override { return true; }
  TBlobType BlobType() const { return FDataType; }
  void SetBlobType(TBlobType Value) { FDataType = Value; }
  bool Transliterate = false;
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream);
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName);
  void Assign(TPersistent* Source) override;
  int BlobSize();

 protected:
  String GetText(bool DisplayText) override;
  String GetAsString() override;
  Variant GetAsVariant() override;
  void SetAsStringValue(const String& Value) override;
  void SetAsVariantValue(const Variant& Value) override;
  void AssignTo(TPersistent* Dest) override;
};

class TMemoField : public TBlobField {
  QUILLA_CLASS(TMemoField, TBlobField)
 public:
  explicit TMemoField(TComponent* AOwner);

 protected:
  String GetText(bool DisplayText) override;
};

class TWideMemoField : public TMemoField {
  QUILLA_CLASS(TWideMemoField, TMemoField)
 public:
  explicit TWideMemoField(TComponent* AOwner);
};

class TGraphicField : public TBlobField {
  QUILLA_CLASS(TGraphicField, TBlobField)
 public:
  explicit TGraphicField(TComponent* AOwner);
};

// ---------------------------------------------------------------------------
// Parameters of a statement (the class library's TParam/TParams).

class TParam : public TPersistent {
  QUILLA_CLASS(TParam, TPersistent)
 public:
  TParam() = default;
  TParam(const String& Name, TFieldType DataType = ftUnknown) : Name(Name), DataType(DataType) {}
  String Name;
  TFieldType DataType = ftUnknown;
  TParamType ParamType = ptInput;
  Variant Value;
  int Size = 0;
  bool IsNull() const { return Value.IsNull() || Value.IsEmpty(); }
  void Clear() { Value = Null(); }
  String AsString() const { return VarToStr(Value); }
  void SetAsString(const String& v) { Value = v, DataType = DataType == ftUnknown ? ftString : DataType; }
  int AsInteger() const { return IsNull() ? 0 : Value.AsInteger(); }
  void SetAsInteger(int v) { Value = v, DataType = DataType == ftUnknown ? ftInteger : DataType; }
  double AsFloat() const { return IsNull() ? 0 : Value.AsDouble(); }
  void SetAsFloat(double v) { Value = v, DataType = DataType == ftUnknown ? ftFloat : DataType; }
  Currency AsCurrency() const { return IsNull() ? Currency() : Value.AsCurrency(); }
  void SetAsCurrency(const Currency& v) { Value = v, DataType = DataType == ftUnknown ? ftCurrency : DataType; }
  bool AsBoolean() const { return !IsNull() && Value.AsBoolean(); }
  void SetAsBoolean(bool v) { Value = v, DataType = DataType == ftUnknown ? ftBoolean : DataType; }
  TDateTime AsDateTime() const { return IsNull() ? TDateTime() : Value.AsDateTime(); }
  void SetAsDateTime(TDateTime v) { Value = v, DataType = DataType == ftUnknown ? ftDateTime : DataType; }
  // Takes the value and type of a field.
  void AssignField(TField* Field);
  void Assign(TPersistent* Source) override;
};

class TParams : public TPersistent {
  QUILLA_CLASS(TParams, TPersistent)
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TParam* Items(int Index) const;
  TParam* operator[](int Index) const { return Items(Index); }
  TParam* CreateParam(TFieldType DataType, const String& Name, TParamType ParamType);
  TParam* FindParam(const String& Name) const;
  TParam* ParamByName(const String& Name) const;  // raises "Parameter 'X' not found"
  void Clear() { FItems.clear(); }
  void Assign(TPersistent* Source) override;
  // Builds the list from the ":name" markers of a SQL text (texts in quotes skipped).
  void ParseSQL(const String& SQL, bool DoCreate = true);

 private:
  std::vector<std::unique_ptr<TParam>> FItems;
};

// ---------------------------------------------------------------------------
// Datasets.

// Where the values of a dataset's records live: large blocks handed out in
// order and given back all at once when the records go. Reading a query
// then costs a few allocations instead of one per record.
class TRecordArena {
 public:
  TRecordArena() = default;
  TRecordArena(const TRecordArena&) = delete;
  TRecordArena& operator=(const TRecordArena&) = delete;
  void* Allocate(std::size_t bytes);
  // The free room at the end, at least `bytes` of it (`available` tells
  // how much): a caller may write there and keep what it wrote with Commit.
  unsigned char* Room(std::size_t bytes, std::size_t* available);
  void Commit(std::size_t bytes);
  // Starts over in the blocks it has (kept for the next reading); nothing
  // allocated before may be used after.
  void Reset();
  // Gives the blocks back to the system.
  void Release();
  // Trades blocks with another arena: what was allocated in either stays
  // where it is and now belongs to the other.
  void Swap(TRecordArena& Other) noexcept;

 private:
  std::vector<std::unique_ptr<unsigned char[]>> FBlocks;
  std::vector<std::size_t> FSizes;
  std::size_t FCurrent = 0;
  std::size_t FUsed = 0;
};

// Allocates from an arena when given one, else from the heap. Containers
// keep their own allocator when assigned, so a record's values stay where
// they were made.
template <class T>
struct TRecordAllocator {
  using value_type = T;
  using propagate_on_container_copy_assignment = std::false_type;
  using propagate_on_container_move_assignment = std::false_type;
  using propagate_on_container_swap = std::false_type;
  using is_always_equal = std::false_type;

  TRecordArena* Arena = nullptr;
  TRecordAllocator() = default;
  explicit TRecordAllocator(TRecordArena* arena) : Arena(arena) {}
  template <class U>
  TRecordAllocator(const TRecordAllocator<U>& o) : Arena(o.Arena) {}

  T* allocate(std::size_t n) {
    if (Arena) return static_cast<T*>(Arena->Allocate(n * sizeof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) {
    if (!Arena) std::allocator<T>().deallocate(p, n);
  }
  // Copies of a record made for editing live on the heap.
  TRecordAllocator select_on_container_copy_construction() const { return TRecordAllocator(); }
  template <class U>
  friend bool operator==(const TRecordAllocator& a, const TRecordAllocator<U>& b) {
    return a.Arena == b.Arena;
  }
};

using TRecordValues = std::vector<Variant, TRecordAllocator<Variant>>;

class TDataSet : public TComponent {
  QUILLA_CLASS(TDataSet, TComponent)
 public:
  explicit TDataSet(TComponent* AOwner);
  ~TDataSet() override;

  // Opening and state.
  void Open();
  void Close();
  bool Active() const { return FState != dsInactive; }
  void SetActive(bool Value);
  TDataSetState State() const { return FState; }
  bool Modified() const { return FModified; }
  virtual bool CanModify() const { return Active() && !FReadOnlyView; }
  void CheckActive() const;
  void CheckInactive() const;
  void CheckBrowseMode();
  bool IsEmpty() const;
  bool ControlsDisabled() const { return FDisableCount > 0; }
  bool DefaultFields() const { return FDefaultFields; }

  // Navigation.
  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int Distance);
  bool Bof() const { return FBof; }
  bool Eof() const { return FEof; }
  bool FindFirst();
  bool FindNext();
  bool FindPrior();
  bool FindLast();
  virtual int RecordCount() const;
  virtual int RecNo() const;
  virtual void SetRecNo(int Value);
  virtual bool IsSequenced() const { return true; }
  void Refresh();
  void Resync(TResyncModes Mode);
  void UpdateCursorPos() {}
  void CursorPosChanged() {}

  // Editing.
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  void UpdateRecord();
  // A run of many writes (an import): the posts and deletes until EndWrites
  // go to the database together, in one transaction of the dataset's
  // connection, instead of each waiting for the disk on its own.
  // EndWrites(true) keeps them; EndWrites(false) undoes them all, drops an
  // edit not posted and reads the rows again, as they were before. Answers
  // false (and EndWrites must not follow) when the dataset has no such
  // unit: its writes stand as each is made.
  virtual bool BeginWrites() { return false; }
  virtual void EndWrites(bool /*Keep*/) {}
  void ClearFields();
  void InsertRecord(std::initializer_list<Variant> Values);
  void AppendRecord(std::initializer_list<Variant> Values);
  void SetFields(std::initializer_list<Variant> Values);

  // Bookmarks.
  TBookmark GetBookmark() const;
  TBookmark Bookmark() const { return GetBookmark(); }
  void SetBookmark(const TBookmark& Value) { GotoBookmark(Value); }
  void GotoBookmark(const TBookmark& Bookmark);
  void FreeBookmark(TBookmark&) {}
  bool BookmarkValid(const TBookmark& Bookmark) const;
  // Negative, 0 or positive by the records' order; 0 for the same record.
  int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const;

  // Searching.
  bool Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options);
  Variant Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields);

  // Controls.
  void DisableControls();
  void EnableControls();

  // Fields.
  TFields* Fields() const { return FFields.get(); }
  int FieldCount() const { return FFields->Count(); }
  TFieldDefs* FieldDefs() const { return FFieldDefs.get(); }
  TField* FindField(const String& FieldName) const { return FFields->FindField(FieldName); }
  TField* FieldByName(const String& FieldName) const;
  TField* FieldByNumber(int FieldNo) const { return FFields->FieldByNumber(FieldNo); }
  Variant FieldValues(const String& FieldNames);
  void SetFieldValues(const String& FieldNames, const Variant& Value);
  void GetFieldList(std::vector<TField*>& List, const String& FieldNames) const;
  void GetFieldList(TList* List, const String& FieldNames) const;
  void GetFieldNames(TStrings* List) const;
  bool AutoCalcFields = true;

  // Filters.
  String Filter;
  void SetFilter(const String& Value);
  const String& GetFilter() const { return Filter; }
  bool Filtered() const { return FFiltered; }
  void SetFiltered(bool Value);
  TFilterOptions FilterOptions;
  void SetFilterOptions(TFilterOptions Value);
  // Record filters of the engine: asked for every record the dataset reads
  // (true shows it) whether Filtered is on or not, before the Filter text
  // and OnFilterRecord. A handle of 0 is none.
  using TCursorFilter = std::function<bool(TDataSet* DataSet)>;
  int AddCursorFilter(TCursorFilter Callback);
  void DropCursorFilter(int Handle);
  // The records held are passed through the filters again, the current one
  // kept where it still shows.
  void RefilterRecords();

  // Indexes, ranges and keys (client side: the records are sorted in memory).
  TIndexDefs* IndexDefs() const { return FIndexDefs.get(); }
  String IndexFieldNames() const { return FIndexFieldNames; }
  void SetIndexFieldNames(const String& Value);
  String IndexName() const { return FIndexName; }
  void SetIndexName(const String& Value);
  int IndexFieldCount() const;
  TField* IndexFields(int Index) const;
  void SetKey();
  void EditKey();
  bool GotoKey();
  void GotoNearest();
  bool FindKey(std::initializer_list<Variant> KeyValues);
  void FindNearest(std::initializer_list<Variant> KeyValues);
  void SetRangeStart();
  void SetRangeEnd();
  void EditRangeStart();
  void EditRangeEnd();
  void ApplyRange();
  void CancelRange();
  void SetRange(std::initializer_list<Variant> StartValues, std::initializer_list<Variant> EndValues);
  void GotoCurrent(TDataSet* DataSet);

  // Master-detail.
  TDataSource* MasterSource() const { return FMasterSource; }
  void SetMasterSource(TDataSource* Value);
  String MasterFields() const { return FMasterFields; }
  void SetMasterFields(const String& Value);
  bool IsLinkedTo(TDataSource* DataSource) const;

  // Blobs.
  TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode);

  // Events.
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnCalcFields, OnNewRecord;
  TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;
  TFilterRecordEvent OnFilterRecord;

  // --- services for fields, data links and data sources ---------------------
  // The stored value of a field in the record being read (the current one,
  // or the one a data link, a filter or a calculation has made active).
  const Variant& FieldData(const TField* Field) const;
  // The same value read plainly, without making a Variant, where the record
  // holds it packed and it is plainly a text, a whole number or a currency
  // amount; Other otherwise (read FieldData then).
  TPlainValue PlainFieldData(const TField* Field) const;
  // Writes a field's value into the edit buffer (or key buffer) and notifies.
  void SetFieldData(TField* Field, Variant Value);
  // The value a field had before the current edit.
  Variant FieldOldData(const TField* Field) const;
  void DataEvent(TDataEvent Event, std::intptr_t Info);
  int ActiveRecordIndex() const { return FCur; }
  // Makes another record of the view active for reading (a link reading
  // rows out of turn); -1 restores the current record.
  void SetTempRecord(int ViewIndex);
  int ViewCount() const { return static_cast<int>(FView.size()); }
  void RegisterDataSource(TDataSource* Source, bool Add);
  // NamesChanged: a field was renamed or moved, not just added or removed.
  void FieldListChanged(bool NamesChanged = true);
  bool IsFieldsRebinding() const { return FBinding; }

  // Streaming: persistent fields are children of their dataset.
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, int Order) override;
  void Loaded() override;

 protected:
  // One record of the client-side store: the data fields by FieldNo - 1,
  // then the calculated and lookup fields.
  // A value unpacked from a packed record. It stays where it was made while
  // its record lives, so references to it stay good.
  struct TUnpacked {
    TUnpacked* Next;
    int Slot;
    Variant Value;
  };
  struct TRecord {
    TRecord() = default;
    explicit TRecord(TRecordArena* Arena) : Values(TRecordAllocator<Variant>(Arena)) {}
    // A copy shares the packed row but unpacks its own values.
    TRecord(const TRecord& o) : Values(o.Values), Packed(o.Packed), Id(o.Id), Pending(o.Pending), Deleted(o.Deleted) {}
    TRecord(TRecord&& o) noexcept
        : Values(std::move(o.Values)), Packed(o.Packed), Id(o.Id), Pending(o.Pending), Deleted(o.Deleted) {}
    TRecord& operator=(const TRecord& o);
    TRecord& operator=(TRecord&& o) noexcept;
    ~TRecord() { DropUnpacked(); }
    // The values by slot. A record read from a data source may hold them
    // packed (Packed, see UnpackSlot) until they are first read: each data
    // value is then unpacked on its first read into Unpacked (a short chain,
    // with a table by slot once it grows), and Values holds only what the
    // dataset writes itself (calculated fields), until Materialize moves
    // every value into Values.
    mutable TRecordValues Values;
    const unsigned char* Packed = nullptr;
    mutable TUnpacked* Unpacked = nullptr;
    mutable TUnpacked** UnpackedBySlot = nullptr;
    mutable int UnpackedCount = 0;
    int Id = 0;
    bool Pending = false;  // inserted and not yet posted
    bool Deleted = false;

    // The unpacked value of a slot, or null when not unpacked yet.
    const Variant* FindUnpacked(int Slot) const;
    const Variant& AddUnpacked(int Slot, Variant&& Value, int Width) const;
    void DropUnpacked();
  };

  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Descendants fill the field definitions and the records, and write changes.
  virtual void InternalInitFieldDefs() {}
  // Reads all records; AddRecord for each.
  virtual void InternalOpen() {}
  virtual void InternalClose() {}
  // Writes a posted record; Inserted tells an insert from an edit. May
  // change Values (autonumbers, defaults read back).
  virtual void InternalPost(TRecord& NewRecord, const TRecord* OldRecord, bool Inserted);
  virtual void InternalDelete(const TRecord& Record);
  virtual void InternalRefresh();
  virtual void InternalHandleException() {}
  virtual void OpenCursor(bool InfoQuery);
  // The value of a data slot of a packed record.
  virtual Variant UnpackSlot(const TRecord& /*Record*/, int /*Slot*/) const { return Null(); }
  // The same value read plainly (see PlainFieldData).
  virtual TPlainValue PlainSlot(const TRecord& /*Record*/, int /*Slot*/) const { return {}; }
  // Turns every value of a packed record into Values.
  void Materialize(TRecord& Record) const;
  // Empties the edit buffer after a post.
  void ClearEditBuffer();
  // The edit buffer for a record just added by Insert or Append.
  void NewEditBuffer(const TRecord& Fresh);
  // Fills IndexDefs from what the data source knows of its indexes.
  virtual void UpdateIndexDefs() {}
  virtual void CloseCursor();
  virtual void DoOnNewRecord();
  virtual bool PSIsReadOnlyLayout() const { return false; }
  // The application's BeforePost and OnCalcFields, called through these so
  // that a descendant can do its own checks or calculations first.
  virtual void DoBeforePost() { BeforePost(this); }
  virtual void DoOnCalcFields() { OnCalcFields(this); }

  // A new record; Sized false leaves Values empty for the caller to fill.
  TRecord& AddRecord(bool Sized = true);
  // The arena of the open records' values.
  TRecordArena* RecordArena() { return &FArena; }
  void ClearRecords();
  // Reads the records again (InternalOpen) and keeps the cursor's position.
  // The reading before the present one is kept when ReadingKey names it:
  // a reading under the same key gives its records back instead.
  void ReloadRecords();
  // A key that names the rows a reading would give now (the statement, its
  // values and the state of what it reads), or "" when the rows are not to
  // be kept and used again.
  virtual String ReadingKey() { return String(); }
  void SetReadOnlyView(bool Value) { FReadOnlyView = Value; }
  void SetState(TDataSetState Value);
  void CreateFields();
  void BindFields(bool Binding);
  void DestroyDefaultFields();
  int DataFieldCount() const { return FDataSlots; }
  // Values per record: the data fields, then the calculated and lookup ones.
  int RecordWidth() const { return FDataSlots + FCalcSlots; }
  [[noreturn]] void Error(const String& Message) const;

  void DoAfterOpen();
  void DoBeforeScroll();
  void DoAfterScroll();

 private:
  friend class TField;
  friend class TDataLink;
  friend class TDataSource;
  friend class TFieldDefs;
  friend class TIndexDefs;
  friend class TFilterExpr;
  friend class TMasterDataLink;

  struct TSortKey {
    TField* Field;
    bool Descending;
    bool CaseInsensitive;
  };

  // A reading kept for use again: its records, their order and the arena
  // they live in.
  struct TKeptReading;
  void SwapReading(TKeptReading& Kept);
  // The records held now were changed, or the way they are shown: no
  // reading is kept or used again.
  void ForgetReadings();

  TRecord* CurrentRecord() const;
  // The record fields read from in the current state (nullptr when none).
  const TRecord* ReadingRecord() const;
  TRecord* RecordAt(int viewIndex) const;
  void RebuildView(bool keepPosition = true);
  bool RecordAccepted(TRecord& r);
  std::vector<TSortKey> SortKeys() const;
  int CompareRecords(const TRecord& a, const TRecord& b, const std::vector<TSortKey>& keys) const;
  int CompareKey(const TRecord& r, const std::vector<Variant>& key, const std::vector<TSortKey>& keys,
                 std::size_t count, bool partial = false) const;
  void CalculateFields(TRecord& r);
  void MoveTo(int viewIndex, bool notify = true);
  void SetCur(int viewIndex);
  void CheckCanModify() const;
  bool MatchKeys(TRecord& r, const std::vector<TField*>& fields, const Variant& values, TLocateOptions options);
  int FindRecordByKeys(const std::vector<TField*>& fields, const Variant& values, TLocateOptions options);
  void NotifySources(TDataEvent Event, std::intptr_t Info);
  void MasterChanged();
  std::vector<Variant> KeyOfRecord(const TRecord& r, const std::vector<TSortKey>& keys) const;
  void DoPostAttempt(const std::function<void()>& action, TDataSetErrorEvent& handler);
  const Variant& SlotValue(const TRecord& r, int slot) const;
  void EnsureSized(const TRecord& r) const;

  TDataSetState FState = dsInactive;
  std::unique_ptr<TFields> FFields;
  std::unique_ptr<TFieldDefs> FFieldDefs;
  std::unique_ptr<TIndexDefs> FIndexDefs;
  TRecordArena FArena;
  // Records live in FArena; going, they only give back what they hold.
  struct TRecordEnd {
    void operator()(TRecord* r) const noexcept { r->~TRecord(); }
  };
  std::vector<std::unique_ptr<TRecord, TRecordEnd>> FRecords;  // by Id
  std::vector<int> FView;                          // ids in the order shown
  std::unique_ptr<TKeptReading> FKeptReading;
  String FReadingKey;      // the key of the records held now, "" when not to be kept
  bool FReloading = false;
  int FCur = -1;                                   // view index of the current record
  bool FBof = true;
  bool FEof = true;
  int FNextId = 0;
  TRecord FEditBuffer;                 // the record being edited or inserted
  std::unique_ptr<TRecord> FKeyBuffers[3];  // search key, range start, range end
  int FKeyIndex = 0;
  bool FRangeActive = false;
  std::vector<Variant> FRangeStart, FRangeEnd;
  TRecord* FTempRecord = nullptr;
  bool FModified = false;
  bool FDefaultFields = false;
  // The default field DestroyDefaultFields is freeing now, while the
  // dataset owns nothing but default fields.
  TField* FDroppingField = nullptr;
  bool FReadOnlyView = false;
  bool FFiltered = false;
  std::vector<std::pair<int, TCursorFilter>> FCursorFilters;
  int FNextCursorFilter = 1;
  bool FBinding = false;
  bool FInCalc = false;
  int FDataSlots = 0;
  int FCalcSlots = 0;
  int FDisableCount = 0;
  TDataEvent FEnableEvent = deDataSetChange;
  bool FEnablePending = false;
  TDataSetState FDisabledState = dsInactive;
  String FIndexFieldNames;
  String FIndexName;
  TDataSource* FMasterSource = nullptr;
  String FMasterFields;
  std::unique_ptr<TMasterDataLink> FMasterLink;
  std::vector<TDataSource*> FDataSources;
  std::unique_ptr<class TFilterExpr> FFilterExpr;
  bool FStreamedActive = false;
  static Variant FNullValue;
};

// ---------------------------------------------------------------------------
// Data sources and data links.

class TDataSource : public TComponent {
  QUILLA_CLASS(TDataSource, TComponent)
 public:
  explicit TDataSource(TComponent* AOwner = nullptr);
  ~TDataSource() override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool AutoEdit = true;
  TDataSetState State() const;
  void Edit();
  bool IsLinkedTo(TDataSet* DataSet) const;

  TDataChangeEvent OnDataChange;
  TNotifyEvent OnStateChange;
  TNotifyEvent OnUpdateData;

  void DataEvent(TDataEvent Event, std::intptr_t Info);
  void AddDataLink(TDataLink* Link);
  void RemoveDataLink(TDataLink* Link);
  const std::vector<TDataLink*>& DataLinks() const { return FLinks; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TDataSet* FDataSet = nullptr;
  bool FEnabled = true;
  TDataSetState FLastState = dsInactive;
  std::vector<TDataLink*> FLinks;
};

class TDataLink : public TPersistent {
  QUILLA_CLASS(TDataLink, TPersistent)
 public:
  TDataLink() = default;
  ~TDataLink() override;
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* Value);
  bool DataSourceFixed = false;
  TDataSet* DataSet() const;
  bool Active() const { return FActive; }
  bool Editing() const { return FEditing; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  // Puts the dataset into edit (when its source allows it); answers whether
  // the link is editing now.
  virtual bool Edit();
  void UpdateRecord();
  // The row of the link's window that is the dataset's active record.
  int ActiveRecord() const;
  void SetActiveRecord(int Value);
  int BufferCount() const { return FBufferCount; }
  void SetBufferCount(int Value);
  // The rows filled in the window.
  int RecordCount() const;
  int FirstRecordIndex() const { return FFirst; }
  bool VisualControl = false;
  // A standard action aimed at the control reaches its data source.
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);
  virtual int MoveBy(int Distance);

  // Dispatches a data event; overridable for codes the base does not handle.
  virtual void DataEvent(TDataEvent Event, std::intptr_t Info);

 protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int /*Distance*/) { DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void FocusControl(TField** /*Field*/) {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* /*Field*/) {}
  virtual void UpdateData() {}

 private:
  friend class TDataSource;
  friend class TDataSet;
  void UpdateState();
  int AdjustWindow();  // answers how far the window moved

  TDataSource* FDataSource = nullptr;
  bool FActive = false;
  bool FEditing = false;
  bool FReadOnly = false;
  bool FUpdating = false;
  int FBufferCount = 1;
  int FFirst = 0;
};

// Installed by the control library: gives a control the focus when it can
// take it (answers false otherwise). A field's FocusControl reaches the
// control bound to it through this.
using TDBFocusControlProc = bool (*)(TComponent* Control);
extern TDBFocusControlProc DBFocusControlProc;

class TFieldDataLink : public TDataLink {
  QUILLA_CLASS(TFieldDataLink, TDataLink)
 public:
  TComponent* Control = nullptr;
  String FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  TField* Field() const { return FField; }
  bool CanModify() const;
  // Asks first whether the field may change: a read-only link, dataset or
  // field leaves the record alone and answers false, so that a control drops
  // the key instead of raising.
  bool Edit() override;
  bool Modified() const { return FModified; }
  void Modify() { FModified = true; }
  void Reset();

  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnUpdateData;
  TNotifyEvent OnActiveChange;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField** Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  void UpdateField();
  String FFieldName;
  TField* FField = nullptr;
  bool FModified = false;
};

// A dataset's link to its master: follows the master's record.
class TMasterDataLink : public TDataLink {
  QUILLA_CLASS(TMasterDataLink, TDataLink)
 public:
  explicit TMasterDataLink(TDataSet* DataSet) : FDetail(DataSet) {}
  std::vector<TField*> Fields;
  String FieldNames;
  TNotifyEvent OnMasterChange;
  TNotifyEvent OnMasterDisable;

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;

 private:
  void Refill();
  TDataSet* FDetail;
};

// Text helpers the data layer uses: "A;B;C" field lists.
std::vector<String> SplitFieldNames(const String& Names);
