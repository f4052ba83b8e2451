/*
 * Publishes the texts and options of the grid family by name and keeps the global set of them
 * filled. One TwwIntl is created at start-up as GlobalIntl; another one that is connected copies
 * its values into it, once when Connected is set and again after its form has loaded. The nested
 * text holders are copied by walking their published properties, while the options directly on
 * TwwIntl are copied one by one. CreateDialogButton reads the global object each time it makes a
 * button, so later changes affect new buttons only. TwwController keeps its list free of controls
 * that have been destroyed.
 */
#include "Wwintl.h"

#include "gdi/Gdi.h"
#include "win/WinUser.h"

// CopyTexts finds the texts of a holder through these published lists. A String added to one of
// the classes but not listed here would keep its default in GlobalIntl, whatever a connected
// TwwIntl says.
QUILLA_PUBLISHED(TwwUserMessagesIntl,
  Property("wwDBGridDiscardChanges", &Self::wwDBGridDiscardChanges),
  Property("PictureValidateError", &Self::PictureValidateError),
  Property("LocateNoMatches", &Self::LocateNoMatches),
  Property("LocateNoMoreMatches", &Self::LocateNoMoreMatches),
  Property("MemoChangesWarning", &Self::MemoChangesWarning),
  Property("RichEditExitWarning", &Self::RichEditExitWarning),
  Property("RichEditClearWarning", &Self::RichEditClearWarning),
  Property("RichEditSpellCheckComplete", &Self::RichEditSpellCheckComplete),
  Property("RichEditMSWordNotFound", &Self::RichEditMSWordNotFound),
  Property("FilterDlgNoCriteria", &Self::FilterDlgNoCriteria),
  Property("RecordViewExitWarning", &Self::RecordViewExitWarning))

QUILLA_PUBLISHED(TwwLocateDialogIntl,
  Property("FieldValueLabel", &Self::FieldValueLabel),
  Property("SearchTypeLabel", &Self::SearchTypeLabel),
  Property("CaseSensitiveLabel", &Self::CaseSensitiveLabel),
  Property("MatchExactLabel", &Self::MatchExactLabel),
  Property("MatchStartLabel", &Self::MatchStartLabel),
  Property("MatchAnyLabel", &Self::MatchAnyLabel),
  Property("FieldsLabel", &Self::FieldsLabel),
  Property("BtnFirst", &Self::BtnFirst),
  Property("BtnNext", &Self::BtnNext),
  Property("BtnCancel", &Self::BtnCancel),
  Property("BtnClose", &Self::BtnClose),
  Property("FieldValueHint", &Self::FieldValueHint),
  Property("CaseSensitiveHint", &Self::CaseSensitiveHint),
  Property("MatchExactHint", &Self::MatchExactHint),
  Property("MatchStartHint", &Self::MatchStartHint),
  Property("MatchAnyHint", &Self::MatchAnyHint),
  Property("BtnFirstHint", &Self::BtnFirstHint),
  Property("BtnNextHint", &Self::BtnNextHint),
  Property("FieldNameHint", &Self::FieldNameHint))

QUILLA_PUBLISHED(TwwSearchDialogIntl,
  Property("SearchCharLabel", &Self::SearchCharLabel),
  Property("SearchCharShortLabel", &Self::SearchCharShortLabel),
  Property("SearchByLabel", &Self::SearchByLabel),
  Property("StatusRecLabel", &Self::StatusRecLabel),
  Property("StatusOfLabel", &Self::StatusOfLabel),
  Property("SearchCharHint", &Self::SearchCharHint),
  Property("SearchByHint", &Self::SearchByHint))

QUILLA_PUBLISHED(TwwMonthCalendarIntl,
  Property("PopupYearLabel", &Self::PopupYearLabel),
  Property("EnterYearPrompt", &Self::EnterYearPrompt))

QUILLA_PUBLISHED(TwwDBNavigatorIntlHints,
  Property("FirstHint", &Self::FirstHint),
  Property("PriorHint", &Self::PriorHint),
  Property("NextHint", &Self::NextHint),
  Property("LastHint", &Self::LastHint),
  Property("InsertHint", &Self::InsertHint),
  Property("DeleteHint", &Self::DeleteHint),
  Property("EditHint", &Self::EditHint),
  Property("PostHint", &Self::PostHint),
  Property("CancelHint", &Self::CancelHint),
  Property("RefreshHint", &Self::RefreshHint),
  Property("PriorPageHint", &Self::PriorPageHint),
  Property("NextPageHint", &Self::NextPageHint),
  Property("SaveBookmarkHint", &Self::SaveBookmarkHint),
  Property("RestoreBookmarkHint", &Self::RestoreBookmarkHint),
  Property("RecordViewDialogHint", &Self::RecordViewDialogHint),
  Property("LocateDialogHint", &Self::LocateDialogHint),
  Property("FilterDialogHint", &Self::FilterDialogHint),
  Property("SearchDialogHint", &Self::SearchDialogHint))

QUILLA_PUBLISHED(TwwDBNavigatorIntl,
  Property("ConfirmDeleteMessage", &Self::ConfirmDeleteMessage),
  Property("Hints", &Self::Hints))

TwwDBNavigatorIntl::TwwDBNavigatorIntl() : FHints(std::make_unique<TwwDBNavigatorIntlHints>()) {}
// The hints object goes with its owner, so a pointer taken from Hints() must not be kept longer
// than this object.
TwwDBNavigatorIntl::~TwwDBNavigatorIntl() = default;

// The summary view takes its titles, ByRangeLabel, the three match labels and ViewSummaryNotText
// from this holder. The range and match labels may contain '&', because SummaryRow removes it.
QUILLA_PUBLISHED(TwwFilterDialogIntl,
  Property("BtnViewSummary", &Self::BtnViewSummary),
  Property("BtnViewSummaryHint", &Self::BtnViewSummaryHint),
  Property("BtnNewSearch", &Self::BtnNewSearch),
  Property("BtnNewSearchHint", &Self::BtnNewSearchHint),
  Property("FieldOrderLabel", &Self::FieldOrderLabel),
  Property("FieldOrderHint", &Self::FieldOrderHint),
  Property("AlphabeticLabel", &Self::AlphabeticLabel),
  Property("LogicalLabel", &Self::LogicalLabel),
  Property("AllFieldsLabel", &Self::AllFieldsLabel),
  Property("SearchedFieldsLabel", &Self::SearchedFieldsLabel),
  Property("StartingRangeLabel", &Self::StartingRangeLabel),
  Property("EndingRangeLabel", &Self::EndingRangeLabel),
  Property("StartingRangeHint", &Self::StartingRangeHint),
  Property("EndingRangeHint", &Self::EndingRangeHint),
  Property("BtnClearMin", &Self::BtnClearMin),
  Property("BtnClearMax", &Self::BtnClearMax),
  Property("BtnClearFilterValue", &Self::BtnClearFilterValue),
  Property("BtnClearMinHint", &Self::BtnClearMinHint),
  Property("BtnClearMaxHint", &Self::BtnClearMaxHint),
  Property("BtnClearFilterValueHint", &Self::BtnClearFilterValueHint),
  Property("ByValueLabel", &Self::ByValueLabel),
  Property("ByRangeLabel", &Self::ByRangeLabel),
  Property("FieldValueLabel", &Self::FieldValueLabel),
  Property("FieldValueHint", &Self::FieldValueHint),
  Property("SearchTypeLabel", &Self::SearchTypeLabel),
  Property("SearchTypeHint", &Self::SearchTypeHint),
  Property("MatchExactLabel", &Self::MatchExactLabel),
  Property("MatchStartLabel", &Self::MatchStartLabel),
  Property("MatchAnyLabel", &Self::MatchAnyLabel),
  Property("CaseSensitiveLabel", &Self::CaseSensitiveLabel),
  Property("CaseSensitiveHint", &Self::CaseSensitiveHint),
  Property("NonMatchingLabel", &Self::NonMatchingLabel),
  Property("NonMatchingHint", &Self::NonMatchingHint),
  Property("SummaryFieldLabel", &Self::SummaryFieldLabel),
  Property("SummarySearchLabel", &Self::SummarySearchLabel),
  Property("SummaryValueLabel", &Self::SummaryValueLabel),
  Property("SummaryCaption", &Self::SummaryCaption),
  Property("FieldsLabel", &Self::FieldsLabel),
  Property("ValueRangeTabHint", &Self::ValueRangeTabHint),
  Property("AllSearchedTabHint", &Self::AllSearchedTabHint),
  Property("ViewSummaryNotText", &Self::ViewSummaryNotText))

QUILLA_PUBLISHED(TwwRichEditMenuLabels,
  Property("FileCaption", &Self::FileCaption),
  Property("LoadCaption", &Self::LoadCaption),
  Property("SaveAsCaption", &Self::SaveAsCaption),
  Property("SaveExitCaption", &Self::SaveExitCaption),
  Property("PrintCaption", &Self::PrintCaption),
  Property("PageSetupCaption", &Self::PageSetupCaption),
  Property("ExitCaption", &Self::ExitCaption),
  Property("EditCaption", &Self::EditCaption),
  Property("UndoCaption", &Self::UndoCaption),
  Property("CutCaption", &Self::CutCaption),
  Property("CopyCaption", &Self::CopyCaption),
  Property("PasteCaption", &Self::PasteCaption),
  Property("ClearCaption", &Self::ClearCaption),
  Property("SelectallCaption", &Self::SelectallCaption),
  Property("FindCaption", &Self::FindCaption),
  Property("FindNextCaption", &Self::FindNextCaption),
  Property("ReplaceCaption", &Self::ReplaceCaption),
  Property("InsertObjectCaption", &Self::InsertObjectCaption),
  Property("ToolCaption", &Self::ToolCaption),
  Property("SpellCheckCaption", &Self::SpellCheckCaption),
  Property("InsertCaption", &Self::InsertCaption),
  Property("RulerCaption", &Self::RulerCaption),
  Property("RedoCaption", &Self::RedoCaption),
  Property("ViewCaption", &Self::ViewCaption),
  Property("ToolbarCaption", &Self::ToolbarCaption),
  Property("FormatBarCaption", &Self::FormatBarCaption),
  Property("ViewStatusBarCaption", &Self::ViewStatusBarCaption),
  Property("OptionsCaption", &Self::OptionsCaption),
  Property("FormatCaption", &Self::FormatCaption),
  Property("FontCaption", &Self::FontCaption),
  Property("BulletStyleCaption", &Self::BulletStyleCaption),
  Property("ParagraphCaption", &Self::ParagraphCaption),
  Property("TabsCaption", &Self::TabsCaption),
  Property("HelpCaption", &Self::HelpCaption))

QUILLA_PUBLISHED(TwwRichEditPopupMenuLabels,
  Property("EditCaption", &Self::EditCaption),
  Property("ViewCaption", &Self::ViewCaption),
  Property("CutCaption", &Self::CutCaption),
  Property("CopyCaption", &Self::CopyCaption),
  Property("PasteCaption", &Self::PasteCaption),
  Property("FontCaption", &Self::FontCaption),
  Property("BulletStyleCaption", &Self::BulletStyleCaption),
  Property("BoldCaption", &Self::BoldCaption),
  Property("ItalicCaption", &Self::ItalicCaption),
  Property("UnderlineCaption", &Self::UnderlineCaption),
  Property("ParagraphCaption", &Self::ParagraphCaption),
  Property("TabsCaption", &Self::TabsCaption),
  Property("FindCaption", &Self::FindCaption),
  Property("ReplaceCaption", &Self::ReplaceCaption),
  Property("InsertObjectCaption", &Self::InsertObjectCaption),
  Property("ObjectPropertiesCaption", &Self::ObjectPropertiesCaption),
  Property("SpellCheckCaption", &Self::SpellCheckCaption))

QUILLA_PUBLISHED(TwwRichEditParagraphDlg,
  Property("ParagraphDlgCaption", &Self::ParagraphDlgCaption),
  Property("IndentationGroupBoxCaption", &Self::IndentationGroupBoxCaption),
  Property("LeftEditHint", &Self::LeftEditHint),
  Property("RightEditHint", &Self::RightEditHint),
  Property("FirstLineEditHint", &Self::FirstLineEditHint),
  Property("AlignmentHint", &Self::AlignmentHint),
  Property("LeftEditCaption", &Self::LeftEditCaption),
  Property("RightEditCaption", &Self::RightEditCaption),
  Property("FirstLineEditCaption", &Self::FirstLineEditCaption),
  Property("SpacingGroupCaption", &Self::SpacingGroupCaption),
  Property("BeforeParagraphCaption", &Self::BeforeParagraphCaption),
  Property("AfterParagraphCaption", &Self::AfterParagraphCaption),
  Property("WithinParagraphCaption", &Self::WithinParagraphCaption),
  Property("WithinParagraphAtCaption", &Self::WithinParagraphAtCaption),
  Property("AlignmentCaption", &Self::AlignmentCaption),
  Property("AlignLeft", &Self::AlignLeft),
  Property("AlignRight", &Self::AlignRight),
  Property("AlignCenter", &Self::AlignCenter),
  Property("AlignJustify", &Self::AlignJustify),
  Property("SpacingSingle", &Self::SpacingSingle),
  Property("Spacing1_5", &Self::Spacing1_5),
  Property("SpacingDouble", &Self::SpacingDouble),
  Property("SpacingAtLeast", &Self::SpacingAtLeast),
  Property("SpacingExactly", &Self::SpacingExactly),
  Property("SpacingMultiple", &Self::SpacingMultiple),
  Property("HelpContext", &Self::HelpContext).Default(0))

QUILLA_PUBLISHED(TwwRichEditTabDlg,
  Property("TabDlgCaption", &Self::TabDlgCaption),
  Property("HelpContext", &Self::HelpContext).Default(0),
  Property("TabGroupBoxCaption", &Self::TabGroupBoxCaption),
  Property("SetTabButtonCaption", &Self::SetTabButtonCaption),
  Property("ClearTabButtonCaption", &Self::ClearTabButtonCaption),
  Property("ClearAllButtonCaption", &Self::ClearAllButtonCaption),
  Property("TabPositionEditHint", &Self::TabPositionEditHint),
  Property("ListBoxHint", &Self::ListBoxHint),
  Property("SetButtonHint", &Self::SetButtonHint),
  Property("ClearButtonHint", &Self::ClearButtonHint),
  Property("ClearAllButtonHint", &Self::ClearAllButtonHint))

QUILLA_PUBLISHED(TwwDBRichEditIntl,
  Property("FontNameComboHint", &Self::FontNameComboHint),
  Property("FontSizeComboHint", &Self::FontSizeComboHint),
  Property("NewButtonHint", &Self::NewButtonHint),
  Property("LoadButtonHint", &Self::LoadButtonHint),
  Property("SaveAsButtonHint", &Self::SaveAsButtonHint),
  Property("PrintButtonHint", &Self::PrintButtonHint),
  Property("FindButtonHint", &Self::FindButtonHint),
  Property("CutButtonHint", &Self::CutButtonHint),
  Property("CopyButtonHint", &Self::CopyButtonHint),
  Property("UndoButtonHint", &Self::UndoButtonHint),
  Property("RedoButtonHint", &Self::RedoButtonHint),
  Property("PasteButtonHint", &Self::PasteButtonHint),
  Property("BoldButtonHint", &Self::BoldButtonHint),
  Property("ColorButtonHint", &Self::ColorButtonHint),
  Property("UnderlineButtonHint", &Self::UnderlineButtonHint),
  Property("ItalicButtonHint", &Self::ItalicButtonHint),
  Property("LeftButtonHint", &Self::LeftButtonHint),
  Property("CenterButtonHint", &Self::CenterButtonHint),
  Property("RightButtonHint", &Self::RightButtonHint),
  Property("JustifyButtonHint", &Self::JustifyButtonHint),
  Property("BulletButtonHint", &Self::BulletButtonHint),
  Property("HighlightButtonHint", &Self::HighlightButtonHint),
  Property("SaveExitHint", &Self::SaveExitHint),
  Property("PageSetupHint", &Self::PageSetupHint),
  Property("ExitHint", &Self::ExitHint),
  Property("ClearHint", &Self::ClearHint),
  Property("SelectAllHint", &Self::SelectAllHint),
  Property("FindNextHint", &Self::FindNextHint),
  Property("ReplaceHint", &Self::ReplaceHint),
  Property("InsertObjectHint", &Self::InsertObjectHint),
  Property("SpellCheckHint", &Self::SpellCheckHint),
  Property("ToolbarHint", &Self::ToolbarHint),
  Property("FormatBarHint", &Self::FormatBarHint),
  Property("ViewStatusBarHint", &Self::ViewStatusBarHint),
  Property("OptionsHint", &Self::OptionsHint),
  Property("FontHint", &Self::FontHint),
  Property("ParagraphHint", &Self::ParagraphHint),
  Property("TabsHint", &Self::TabsHint),
  Property("CAPLockCaption", &Self::CAPLockCaption),
  Property("NUMLockCaption", &Self::NUMLockCaption),
  Property("MenuLabels", &Self::MenuLabels),
  Property("PopupMenuLabels", &Self::PopupMenuLabels),
  Property("ParagraphDialog", &Self::ParagraphDialog),
  Property("TabDialog", &Self::TabDialog))

TwwDBRichEditIntl::TwwDBRichEditIntl() : FMenuLabels(std::make_unique<TwwRichEditMenuLabels>()), FPopupMenuLabels(std::make_unique<TwwRichEditPopupMenuLabels>()), FParagraphDialog(std::make_unique<TwwRichEditParagraphDlg>()), FTabDialog(std::make_unique<TwwRichEditTabDlg>()) {}
// The four nested holders are freed with this object, and pointers got from its getters end with
// it.
TwwDBRichEditIntl::~TwwDBRichEditIntl() = default;

// A Default value has to equal the member's initialiser in the header. The VCL leaves a property
// at its default out of the form file, so if the two differed, a value equal to Default would come
// back as the initialiser.
QUILLA_PUBLISHED(TwwADOIntl,
  Property("UseLocateWhenFindingValue", &Self::UseLocateWhenFindingValue).Default(true))

QUILLA_PUBLISHED(TwwIntl,
  Property("ADO", &Self::ADO),
  Property("Navigator", &Self::Navigator),
  Property("SearchDialog", &Self::SearchDialog),
  Property("LocateDialog", &Self::LocateDialog),
  Property("MonthCalendar", &Self::MonthCalendar),
  Property("FilterDialog", &Self::FilterDialog),
  Property("RichEdit", &Self::RichEdit),
  Property("UserMessages", &Self::UserMessages),
  Property("OKCancelBitmapped", &Self::OKCancelBitmapped).Default(true),
  Property("BtnOKCaption", &Self::BtnOKCaption),
  Property("BtnCancelCaption", &Self::BtnCancelCaption),
  Property("CheckBoxInGridStyle", &Self::CheckBoxInGridStyle, &Self::SetCheckBoxInGridStyle).Default(cbStyleAuto),
  Property("GridPaintStyle", &Self::GridPaintStyle, &Self::SetGridPaintStyle).Default(gpsDynamicDeviceContext),
  Property("VersionInfo", &Self::VersionInfo, &Self::SetVersionInfo),
  Property("FilterMemoSize", &Self::FilterMemoSize).Default(65536),
  Property("IniFileName", &Self::IniFileName),
  Property("UseLocateMethodForSearch", &Self::UseLocateMethodForSearch).Default(true),
  Property("DialogFontStyle", &Self::DialogFontStyle).Default(TFontStyles{}),
  Property("DefaultEpochYear", &Self::DefaultEpochYear).Default(1950),
  Property("OnValidationErrorUsingMask", &Self::OnValidationErrorUsingMask),
  Property("Connected", &Self::Connected, &Self::SetConnected).Default(false))

QUILLA_PUBLISHED(TwwController,
  Property("Frame", &Self::Frame, &Self::SetFrame),
  Property("ControlList", &Self::ControlList))

TwwIntl* GlobalIntl = nullptr;

namespace {

// The global object exists from start-up; the application's forms may copy
// into it before any of them is read.
struct TGlobalIntlHolder {
  // GlobalIntl is set to null by constant initialisation, which comes before this constructor, so
  // the assignment holds. The object has no owner, so no component frees it. The order of static
  // initialisers across source files is not fixed, so one in another file may still find the
  // pointer null.
  TGlobalIntlHolder() { GlobalIntl = new TwwIntl(nullptr); }
} GlobalIntlHolder;

// Copies every published text and number of one text holder into the same
// holder of another, descending into the holders it owns.
void CopyTexts(TObject* source, TObject* target) {
  // This also ends the descent where a nested holder is missing on either side.
  if (!source || !target) return;
  // The list comes from the source alone and each entry is applied to both objects, so the two
  // must be of the same class.
  for (PPropInfo info : GetPropList(source)) {
    switch (info->Kind()) {
      case tkString:
      case tkLString:
      case tkWString:
        // An empty string is copied like any other and replaces the text in the target. No test
        // for writability is needed, as the strings of the holders passed in are plain data
        // members.
        SetStrProp(target, info, GetStrProp(source, info));
        break;
      case tkInteger:
      case tkEnumeration:
        // HelpContext of the paragraph and tab dialogs takes this way.
        if (info->IsWritable()) SetOrdProp(target, info, GetOrdProp(source, info));
        break;
      case tkClass:
        // The contents are copied and not the pointer, because each side owns its nested holder
        // through a unique_ptr. For the rich edit this reaches MenuLabels, PopupMenuLabels,
        // ParagraphDialog and TabDialog.
        CopyTexts(GetObjectProp(source, info), GetObjectProp(target, info));
        break;
      // Properties of other kinds, such as events, are passed over without a message. CopyToGlobal
      // copies the one event of TwwIntl itself.
      default:
        break;
    }
  }
}

}  // namespace

// All holders are made here and not replaced later, which is why callers use the getters without a
// null check. The list follows the declaration order in the header, the order in which C++
// initialises members whatever is written here.
TwwIntl::TwwIntl(TComponent* AOwner)
    : TComponent(AOwner),
      FADO(std::make_unique<TwwADOIntl>()),
      FNavigator(std::make_unique<TwwDBNavigatorIntl>()),
      FSearchDialog(std::make_unique<TwwSearchDialogIntl>()),
      FLocateDialog(std::make_unique<TwwLocateDialogIntl>()),
      FMonthCalendar(std::make_unique<TwwMonthCalendarIntl>()),
      FUserMessages(std::make_unique<TwwUserMessagesIntl>()),
      FFilterDialog(std::make_unique<TwwFilterDialogIntl>()),
      FRichEdit(std::make_unique<TwwDBRichEditIntl>()) {}

TwwIntl::~TwwIntl() {
  // Only the global object clears the pointer. When a form's TwwIntl goes, the values it copied
  // stay in GlobalIntl. Code that tests GlobalIntl, such as CreateDialogButton, falls back to
  // built-in values once it is null.
  if (GlobalIntl == this) GlobalIntl = nullptr;
}

// SetConnected may run while the form is still being read, and properties that follow Connected in
// the file would then miss the copy. Copying again here, after everything has been read, brings
// them across.
void TwwIntl::Loaded() {
  TComponent::Loaded();
  if (FConnected) CopyToGlobal();
}

// There is no test for an unchanged value, so setting true again repeats the copy. Setting false
// stops further forwarding but does not bring back the earlier global values.
void TwwIntl::SetConnected(bool Value) {
  FConnected = Value;
  if (Value) CopyToGlobal();
}

// A connected object passes the new style on at once. The call on the global object ends there,
// because GlobalIntl is then the object itself, so it does not call itself again.
void TwwIntl::SetCheckBoxInGridStyle(TwwCheckBoxInGridStyle Value) {
  FCheckBoxInGridStyle = Value;
  if (FConnected && GlobalIntl && GlobalIntl != this) GlobalIntl->SetCheckBoxInGridStyle(Value);
}

// Works like SetCheckBoxInGridStyle: the own field is stored first, connected or not, and the
// value is forwarded only from a connected object that is not the global one.
void TwwIntl::SetGridPaintStyle(TwwGridPaintStyle Value) {
  FGridPaintStyle = Value;
  if (FConnected && GlobalIntl && GlobalIntl != this) GlobalIntl->SetGridPaintStyle(Value);
}

void TwwIntl::CopyToGlobal() {
  TwwIntl* g = GlobalIntl;
  // With no global object there is nowhere to copy to, and the global object has nothing to gain
  // from copying onto itself. The values are replaced without merging, so with several connected
  // objects the last one to copy wins.
  if (!g || g == this) return;
  CopyTexts(FFilterDialog.get(), g->FilterDialog());
  CopyTexts(FRichEdit.get(), g->RichEdit());
  CopyTexts(FSearchDialog.get(), g->SearchDialog());
  CopyTexts(FMonthCalendar.get(), g->MonthCalendar());
  CopyTexts(FLocateDialog.get(), g->LocateDialog());
  CopyTexts(FNavigator.get(), g->Navigator());
  CopyTexts(FUserMessages.get(), g->UserMessages());
  // The ADO holder does not go through CopyTexts, so its option is copied by hand, and a further
  // one would need a line of its own.
  g->ADO()->UseLocateWhenFindingValue = FADO->UseLocateWhenFindingValue;
  g->OKCancelBitmapped = OKCancelBitmapped;
  g->BtnOKCaption = BtnOKCaption;
  g->BtnCancelCaption = BtnCancelCaption;
  // A name given with its extension keeps it ("Settings.ini" stays as it is).
  const bool hasExtension = IniFileName.size() >= 4 && SameText(IniFileName.substr(IniFileName.size() - 4), ".ini");
  // "Grid" becomes "Grid.ini", "Grid.INI" stays as it is because SameText ignores case, and both
  // an empty name and a bare ".ini" become empty. The length test above has to come first: for a
  // shorter name the unsigned size() - 4 would wrap round and substr would throw.
  g->IniFileName = IniFileName.empty() || IniFileName == ".ini" ? String()
                   : hasExtension                             ? IniFileName
                                                              : IniFileName + ".ini";
  // The two styles go through their setters, which store the value in g and forward no further.
  g->SetCheckBoxInGridStyle(FCheckBoxInGridStyle);
  g->SetGridPaintStyle(FGridPaintStyle);
  // With the handler copied, a mask failure reported through GlobalIntl reaches the handler set on
  // the connected object.
  g->OnValidationErrorUsingMask = OnValidationErrorUsingMask;
  g->DialogFontStyle = DialogFontStyle;
  g->UseLocateMethodForSearch = UseLocateMethodForSearch;
  // This option is not in the published list, so a form file cannot carry it and its value comes
  // from code.
  g->ReopenOnClearRange = ReopenOnClearRange;
  g->DefaultEpochYear = DefaultEpochYear;
  g->FilterMemoSize = FilterMemoSize;
}

// The message and the flag are set before the handler is called, so a handler that touches neither
// gets the standard refusal. Without a handler the result is the same.
void TwwIntl::DoValidationErrorUsingMask(TObject* Sender, TField* Field) {
  String msg = InvalidInputText;
  bool doDefault = true;
  if (OnValidationErrorUsingMask) OnValidationErrorUsingMask(Sender, Field, msg, doDefault);
  // A handler that clears the flag takes over the report: there is no beep and no exception, and
  // the caller carries on after the call.
  if (!doDefault) return;
  MessageBeep(0);
  // The text thrown is the one the handler left in msg, which may differ from InvalidInputText.
  throw EInvalidOperation(msg);
}

// The form is both owner and parent, so it frees the button and callers must not delete it. The
// common size is set first, then the bitmapped kind gets its extra settings, and last the caption
// and modal result are set by Kind.
TButton* CreateDialogButton(TCustomForm* Form, TBitBtnKind Kind) {
  // Without a global object the button is bitmapped, the same as the default of OKCancelBitmapped.
  const bool bitmapped = !GlobalIntl || GlobalIntl->OKCancelBitmapped;
  TButton* button = bitmapped ? new TBitBtn(Form) : new TButton(Form);
  // Without a Screen object 96 is used, which leaves the sizes below unscaled.
  const int ppi = Screen ? Screen->PixelsPerInch() : 96;
  button->SetParent(Form);
  // Hiding the button right after it gets its parent keeps it from appearing at a wrong place; the
  // caller positions it and then shows it.
  button->SetVisible(false);
  // The product is formed before the integer division, so at 120 pixels per inch 77 becomes 96 and
  // 24 becomes 30. Dividing first would round the scale down to 1.
  button->SetWidth(ppi * 77 / 96);
  button->SetHeight(ppi * 24 / 96);
  if (auto* bitButton = dynamic_cast<TBitBtn*>(button)) {
    bitButton->SetMargin(2);
    // In the VCL, setting the kind also sets the caption and the modal result. It therefore has to
    // come before the switch below, which puts the translated caption in place.
    bitButton->SetKind(Kind);
    bitButton->SetLayout(blGlyphLeft);
    bitButton->SetNumGlyphs(2);
    // In the VCL a spacing of -1 centres the text between the glyph and the edge of the button,
    // while the margin above keeps the glyph 2 pixels from the left edge.
    bitButton->SetSpacing(-1);
    bitButton->SetWidth(ppi * 77 / 96);
    // Bitmapped buttons are taller than plain ones: 27 against 24 at 96 pixels per inch, 33
    // against 30 at 120. Layout code should read the height from the button, as the summary view
    // does.
    bitButton->SetHeight(ppi * 27 / 96);
    bitButton->Font()->SetColor(clWindowText);
    // A negative height gives the size of the characters without the internal leading. At 96
    // pixels per inch 11 pixels are about 8 points.
    bitButton->Font()->SetHeight(-11);
    bitButton->Font()->SetName("MS Sans Serif");
    // The dialog font style is set here for bitmapped buttons; a plain button gets no font
    // settings from this function.
    bitButton->Font()->SetStyle(GlobalIntl ? GlobalIntl->DialogFontStyle : TFontStyles{});
  }
  switch (Kind) {
    case bkOK:
      button->SetCaption(GlobalIntl ? GlobalIntl->BtnOKCaption : String("&OK"));
      // The modal result is what closes a modal dialog on a click and tells its caller which
      // button was used.
      button->SetModalResult(mrOk);
      break;
    case bkCancel:
      button->SetCaption(GlobalIntl ? GlobalIntl->BtnCancelCaption : String("Cancel"));
      button->SetModalResult(mrCancel);
      // This makes the Esc key act as a click on the button.
      button->SetCancel(true);
      break;
    case bkHelp:
      // No modal result is set here, and the caption is a fixed text, as TwwIntl has no property
      // for it.
      button->SetCaption("Help");
      break;
    // Other kinds keep the common settings, and on a bitmapped button whatever SetKind gave them.
    default:
      break;
  }
  return button;
}

// The frame and the button effects are created without an owner, so the unique_ptr members alone
// free them. Both exist from here on, and so does the empty control list.
TwwController::TwwController(TComponent* AOwner)
    : TComponent(AOwner),
      FFrame(std::make_unique<TwwEditFrame>(nullptr)),
      FButtonEffects(std::make_unique<TwwButtonEffects>(nullptr, nullptr)),
      FControlList(std::make_unique<TList>()) {}

TwwController::~TwwController() = default;

// The settings are copied into the existing frame, so pointers that controls took from Frame()
// stay valid. Value still belongs to the caller.
void TwwController::SetFrame(TwwEditFrame* Value) { FFrame->Assign(Value); }

// The list holds bare pointers, and this is where a control that is being destroyed is taken out
// before its pointer goes stale. In the VCL such notice comes from components with the same owner;
// a control owned elsewhere has to be linked by FreeNotification.
void TwwController::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Insertions are ignored, and a controller that is itself being destroyed leaves its list alone.
  if (Operation != opRemove || ComponentState().Contains(csDestroying)) return;
  for (int i = FControlList->Count() - 1; i >= 0; --i)
    if (FControlList->Items(i) == AComponent) {
      // Only one entry is removed per notice, the last one found, so a control should be in the
      // list no more than once.
      FControlList->Delete(i);
      break;
    }
}
