// What the form files may say about the data classes: their published
// properties and events, in the order the class library publishes them.
#include "DB.h"

// Builds one table per data class, pairing each name a form file may use with the member that
// serves it. An entry goes straight to a field when given one member pointer (`EditMask`), and
// through a getter and setter when given two, so assigning `Active` or `TableName`-style
// properties runs the setter's side effects. `Republish` restates a property under an existing
// name with a different default: `Alignment` is `taLeftJustify` on `TField` but `taRightJustify`
// on `TNumericField`, and `Transliterate` turns from false on `TBlobField` to true on
// `TMemoField`. Classes listed with no entries add nothing of their own.
QUILLA_PUBLISHED(TField,
  Property("Alignment", &Self::GetAlignment, &Self::SetAlignment).Default(taLeftJustify),
  Property("DisplayLabel", &Self::GetDisplayLabelRaw, &Self::SetDisplayLabel),
  Property("DisplayWidth", &Self::GetDisplayWidthRaw, &Self::SetDisplayWidth).Default(0),
  Property("EditMask", &Self::EditMask),
  Property("FieldKind", &Self::GetFieldKind, &Self::SetFieldKind).Default(fkData),
  Property("FieldName", &Self::GetFieldName, &Self::SetFieldName),
  Property("KeyFields", &Self::KeyFields),
  Property("LookupCache", &Self::LookupCache).Default(false),
  Property("LookupDataSet", &Self::GetLookupDataSet, &Self::SetLookupDataSet),
  Property("LookupKeyFields", &Self::LookupKeyFields),
  Property("LookupResultField", &Self::LookupResultField),
  Property("Origin", &Self::Origin),
  Property("ReadOnly", &Self::ReadOnly).Default(false),
  Property("Required", &Self::Required).Default(false),
  Property("Visible", &Self::GetVisible, &Self::SetVisible).Default(true),
  Property("OnChange", &Self::OnChange),
  Property("OnGetText", &Self::OnGetText),
  Property("OnSetText", &Self::OnSetText),
  Property("OnValidate", &Self::OnValidate))

QUILLA_PUBLISHED(TStringField,
  Property("FixedChar", &Self::FixedChar).Default(false),
  Property("Size", &Self::Size, &Self::SetSize).Default(20),
  Property("Transliterate", &Self::Transliterate).Default(true))

QUILLA_PUBLISHED(TWideStringField)

QUILLA_PUBLISHED(TNumericField,
  Republish("Alignment").Default(taRightJustify),
  Property("DisplayFormat", &Self::GetDisplayFormat, &Self::SetDisplayFormat),
  Property("EditFormat", &Self::EditFormat))

QUILLA_PUBLISHED(TIntegerField,
  Property("MaxValue", &Self::MaxValue).Default(0),
  Property("MinValue", &Self::MinValue).Default(0))

QUILLA_PUBLISHED(TSmallintField)
QUILLA_PUBLISHED(TWordField)
QUILLA_PUBLISHED(TAutoIncField)
QUILLA_PUBLISHED(TLargeintField)

QUILLA_PUBLISHED(TFloatField,
  Property("Currency", &Self::GetCurrency, &Self::SetCurrency).Default(false),
  Property("MaxValue", &Self::MaxValue),
  Property("MinValue", &Self::MinValue),
  Property("Precision", &Self::Precision).Default(15))

QUILLA_PUBLISHED(TCurrencyField,
  Republish("Currency").Default(true))

QUILLA_PUBLISHED(TBCDField,
  Republish("Currency").Default(false),
  Republish("Precision").Default(19),
  Property("Size", &Self::Size, &Self::SetSize).Default(4))

QUILLA_PUBLISHED(TFMTBCDField)

QUILLA_PUBLISHED(TBooleanField,
  Property("DisplayValues", &Self::DisplayValues, &Self::SetDisplayValues))

QUILLA_PUBLISHED(TDateTimeField,
  Property("DisplayFormat", &Self::GetDisplayFormat, &Self::SetDisplayFormat))

QUILLA_PUBLISHED(TSQLTimeStampField)
QUILLA_PUBLISHED(TDateField)
QUILLA_PUBLISHED(TTimeField)

QUILLA_PUBLISHED(TBlobField,
  Property("Size", &Self::Size, &Self::SetSize).Default(0),
  Property("Transliterate", &Self::Transliterate).Default(false))

QUILLA_PUBLISHED(TMemoField,
  Republish("Transliterate").Default(true))

QUILLA_PUBLISHED(TWideMemoField)
QUILLA_PUBLISHED(TGraphicField)

QUILLA_PUBLISHED(TDataSet,
  Property("Active", &Self::Active, &Self::SetActive).Default(false),
  Property("AutoCalcFields", &Self::AutoCalcFields).Default(true),
  Property("Filter", &Self::GetFilter, &Self::SetFilter),
  Property("Filtered", &Self::Filtered, &Self::SetFiltered).Default(false),
  Property("FilterOptions", &Self::FilterOptions, &Self::SetFilterOptions),
  Property("BeforeOpen", &Self::BeforeOpen),
  Property("AfterOpen", &Self::AfterOpen),
  Property("BeforeClose", &Self::BeforeClose),
  Property("AfterClose", &Self::AfterClose),
  Property("BeforeInsert", &Self::BeforeInsert),
  Property("AfterInsert", &Self::AfterInsert),
  Property("BeforeEdit", &Self::BeforeEdit),
  Property("AfterEdit", &Self::AfterEdit),
  Property("BeforePost", &Self::BeforePost),
  Property("AfterPost", &Self::AfterPost),
  Property("BeforeCancel", &Self::BeforeCancel),
  Property("AfterCancel", &Self::AfterCancel),
  Property("BeforeDelete", &Self::BeforeDelete),
  Property("AfterDelete", &Self::AfterDelete),
  Property("BeforeScroll", &Self::BeforeScroll),
  Property("AfterScroll", &Self::AfterScroll),
  Property("BeforeRefresh", &Self::BeforeRefresh),
  Property("AfterRefresh", &Self::AfterRefresh),
  Property("OnCalcFields", &Self::OnCalcFields),
  Property("OnDeleteError", &Self::OnDeleteError),
  Property("OnEditError", &Self::OnEditError),
  Property("OnFilterRecord", &Self::OnFilterRecord),
  Property("OnNewRecord", &Self::OnNewRecord),
  Property("OnPostError", &Self::OnPostError))

QUILLA_PUBLISHED(TDataSource,
  Property("AutoEdit", &Self::AutoEdit).Default(true),
  Property("DataSet", &Self::DataSet, &Self::SetDataSet),
  Property("Enabled", &Self::Enabled, &Self::SetEnabled).Default(true),
  Property("OnStateChange", &Self::OnStateChange),
  Property("OnDataChange", &Self::OnDataChange),
  Property("OnUpdateData", &Self::OnUpdateData))
