// Every text that grid family A shows and a few library-wide options live in
// one TwwIntl, the global GlobalIntl. A TwwIntl placed on a form keeps its
// own values and, when Connected, copies them all into GlobalIntl. The unit
// also makes the family's dialog buttons, reports a picture-mask failure and
// holds TwwController, which hands one edit frame to the controls that
// register with it.
#pragma once

#include <memory>

#include "classes/Component.h"
#include "db/DB.h"
#include "vcl/Buttons.h"
#include "vcl/Forms.h"
#include "wwframe.h"

// These questions and messages are kept apart from the dialog texts, and their defaults are
// Chinese. The comments below give the sense where the answer expected from the user matters.
class TwwUserMessagesIntl : public TPersistent {
  QUILLA_CLASS(TwwUserMessagesIntl, TPersistent)
 public:
  // Asks whether to give up the changes to this record, so yes means discard.
  String wwDBGridDiscardChanges = "放弃对这条记录的修改吗？";
  // Says that a character is invalid and ends with "field:" and a colon, so the text is only
  // complete with a field name after it.
  String PictureValidateError = "无效字符。字段：";
  String LocateNoMatches = "没有找到匹配的数据";
  String LocateNoMoreMatches = "没有更多匹配的数据";
  // Asks whether the changes should really be discarded, so yes loses them. The two exit warnings
  // below ask the opposite question.
  String MemoChangesWarning = "内容已经修改！确实要放弃修改吗？";
  // Asks whether to save the changes, so yes keeps them. A translation must not turn the question
  // round, or the answers would change their meaning.
  String RichEditExitWarning = "内容已经修改！要保存修改吗？";
  // Asks whether to clear all of the text.
  String RichEditClearWarning = "清除全部文字吗？";
  String RichEditSpellCheckComplete = "拼写检查已完成。";
  // Says that the spelling checker could not be started, without naming a program, although the
  // member's name does.
  String RichEditMSWordNotFound = "无法启动拼写检查程序。";
  String FilterDlgNoCriteria = "没有选择任何查询条件";
  // The same wording as RichEditExitWarning, but a separate property, so a translation has to be
  // set in both places.
  String RecordViewExitWarning = "内容已经修改！要保存修改吗？";
};

// An '&' marks the accelerator letter of a label. The labels and buttons here use different
// letters, V, S, C, E, P, A, F, R and N, and a translation should keep them distinct so that each
// key reaches one control.
class TwwLocateDialogIntl : public TPersistent {
  QUILLA_CLASS(TwwLocateDialogIntl, TPersistent)
 public:
  String FieldValueLabel = "Field &Value";
  String SearchTypeLabel = "&Search Type";
  String CaseSensitiveLabel = "&Case-sensitive";
  String MatchExactLabel = "&Exact Match";
  String MatchStartLabel = "&Partial Match at Beginning";
  String MatchAnyLabel = "Partial Match &Anywhere";
  String FieldsLabel = "&Fields";
  String BtnFirst = "Fi&rst";
  String BtnNext = "&Next";
  String BtnCancel = "Cancel";
  String BtnClose = "Close";
  String FieldValueHint = "Enter field's search value";
  String CaseSensitiveHint = "Searching is case-sensitive";
  String MatchExactHint = "Match occurs only if there is an exact match";
  String MatchStartHint = "Match occurs if the start of the field's value matches";
  String MatchAnyHint = "Match occurs if any part of the field matches";
  String BtnFirstHint = "Find first match";
  String BtnNextHint = "Find next match from current record";
  String FieldNameHint = "Select the field to search on";
};

// SearchCharLabel and SearchCharShortLabel share the accelerator S, being a long and a short
// wording of the same label.
class TwwSearchDialogIntl : public TPersistent {
  QUILLA_CLASS(TwwSearchDialogIntl, TPersistent)
 public:
  String SearchCharLabel = "&Search Characters";
  String SearchCharShortLabel = "&Search Char";
  String SearchByLabel = "Search &By";
  String StatusRecLabel = "Rec #";
  String StatusOfLabel = "of";
  String SearchCharHint = "Enter characters for incremental search";
  String SearchByHint = "Incremental searching and sorting order";
};

// The first text means "change the year", the second asks for a valid year.
class TwwMonthCalendarIntl : public TPersistent {
  QUILLA_CLASS(TwwMonthCalendarIntl, TPersistent)
 public:
  String PopupYearLabel = "修改年份";
  String EnterYearPrompt = "请输入有效的年份";
};

// The button hints form a holder of their own, nested in TwwDBNavigatorIntl, and appear there as
// one property that can be expanded.
class TwwDBNavigatorIntlHints : public TPersistent {
  QUILLA_CLASS(TwwDBNavigatorIntlHints, TPersistent)
 public:
  String FirstHint = "Move to first record";
  String PriorHint = "Move to prior record";
  String NextHint = "Move to next record";
  String LastHint = "Move to last record";
  String InsertHint = "Insert new record";
  String DeleteHint = "Delete current record";
  String EditHint = "Edit current record";
  String PostHint = "Post changes of current record";
  String CancelHint = "Cancel changes made to current record";
  String RefreshHint = "Refresh the contents of the dataset";
  // The %d is a format placeholder for the number of records. A replacement text has to keep
  // exactly one in this hint and in the next.
  String PriorPageHint = "Move backward %d records";
  String NextPageHint = "Move forward %d records";
  String SaveBookmarkHint = "Bookmark current record";
  String RestoreBookmarkHint = "Go back to saved bookmark";
  String RecordViewDialogHint = "View current record";
  String LocateDialogHint = "Locate a specific record";
  String FilterDialogHint = "Filter the dataset";
  String SearchDialogHint = "Search the dataset";
};

// Its texts sit on two levels, the question here and the hints in the nested holder. CopyTexts
// covers both because Hints is published as an object.
class TwwDBNavigatorIntl : public TPersistent {
  QUILLA_CLASS(TwwDBNavigatorIntl, TPersistent)
 public:
  TwwDBNavigatorIntl();
  ~TwwDBNavigatorIntl() override;
  // Asks whether to delete this record.
  String ConfirmDeleteMessage = "删除这条记录吗？";
  // The holder is created in the constructor, so the result is not null. The caller may change its
  // texts but must not delete it.
  TwwDBNavigatorIntlHints* Hints() const { return FHints.get(); }
 private:
  std::unique_ptr<TwwDBNavigatorIntlHints> FHints;
};

// The texts serve both the filter dialog and its summary view. Some accelerators occur twice, such
// as S in "&Searched" and "&Starting Range", so letters have to be checked among the controls that
// are visible together and not over the whole class.
class TwwFilterDialogIntl : public TPersistent {
  QUILLA_CLASS(TwwFilterDialogIntl, TPersistent)
 public:
  String BtnViewSummary = "View Su&mmary";
  String BtnViewSummaryHint = "View summary of current search criteria";
  String BtnNewSearch = "&New Search";
  String BtnNewSearchHint = "Start a new search";
  String FieldOrderLabel = "Field Order";
  String FieldOrderHint = "Sort field list alphabetically or in their natural logical order";
  String AlphabeticLabel = "Alpha&betic";
  String LogicalLabel = "&Logical";
  String AllFieldsLabel = "&All";
  String SearchedFieldsLabel = "&Searched";
  String StartingRangeLabel = "&Starting Range";
  String EndingRangeLabel = "En&ding Range";
  String StartingRangeHint = "Enter starting range for field";
  String EndingRangeHint = "Enter ending range for field";
  // The two range buttons read the same but use different accelerators, C here and E in
  // BtnClearMax. BtnClearFilterValue uses C again.
  String BtnClearMin = "&Clear";
  String BtnClearMax = "Cl&ear";
  String BtnClearFilterValue = "&Clear";
  String BtnClearMinHint = "Clear starting range for field";
  String BtnClearMaxHint = "Clear ending range for field";
  String BtnClearFilterValueHint = "Clear the current field's search value";
  String ByValueLabel = "By &Value";
  String ByRangeLabel = "By &Range";
  String FieldValueLabel = "Field &Value";
  String FieldValueHint = "Enter field's search value";
  String SearchTypeLabel = "Search Type";
  String SearchTypeHint = "Specify how the Field Value should be compared";
  // This label, the two below it and ByRangeLabel are shown in the summary as well, where
  // "&Partial Match at Beginning" appears as "Partial Match at Beginning".
  String MatchExactLabel = "&Exact Match";
  String MatchStartLabel = "&Partial Match at Beginning";
  String MatchAnyLabel = "Partial Match Any&where";
  String CaseSensitiveLabel = "Case Sensi&tive";
  String CaseSensitiveHint = "Searching is case-sensitive";
  String NonMatchingLabel = "N&on-matching records";
  String NonMatchingHint = "Show records that do not match the field value criteria";
  // This text and the next two are the titles of summary columns 0, 1 and 2.
  String SummaryFieldLabel = "Field";
  String SummarySearchLabel = "Search Type";
  String SummaryValueLabel = "Value";
  // Empty by default, which means that the summary view keeps the caption of its form.
  String SummaryCaption;
  String FieldsLabel = "&Fields";
  String ValueRangeTabHint = "Search fields by value or by range";
  String AllSearchedTabHint = "Show all fields or only currently searched fields";
  // Put in front of a negated value with a space added by SummaryRow, so the text needs no
  // trailing space.
  String ViewSummaryNotText = "NOT";
};

// The '&' in a caption marks its accelerator. Letters may repeat in this list, for instance F in
// "&File", "&Find" and "&Font"; what counts is that they differ within one menu.
class TwwRichEditMenuLabels : public TPersistent {
  QUILLA_CLASS(TwwRichEditMenuLabels, TPersistent)
 public:
  String FileCaption = "&File";
  String LoadCaption = "&Load";
  String SaveAsCaption = "Save &As";
  String SaveExitCaption = "&Save and Exit";
  String PrintCaption = "&Print";
  String PageSetupCaption = "Page Set&up";
  String ExitCaption = "E&xit";
  String EditCaption = "&Edit";
  String UndoCaption = "&Undo";
  String CutCaption = "Cu&t";
  String CopyCaption = "&Copy";
  String PasteCaption = "&Paste";
  String ClearCaption = "Cle&ar";
  String SelectallCaption = "Select A&ll";
  String FindCaption = "&Find";
  String FindNextCaption = "Find &Next";
  String ReplaceCaption = "R&eplace";
  String InsertObjectCaption = "&Object...";
  String ToolCaption = "&Tools";
  String SpellCheckCaption = "Check &Spelling";
  String InsertCaption = "&Insert";
  String RulerCaption = "&Ruler";
  // The only caption here without a default text.
  String RedoCaption;
  String ViewCaption = "&View";
  String ToolbarCaption = "&Toolbar";
  String FormatBarCaption = "&Format Bar";
  String ViewStatusBarCaption = "&Status Bar";
  String OptionsCaption = "&Options";
  String FormatCaption = "F&ormat";
  String FontCaption = "&Font";
  String BulletStyleCaption = "&Bullet Style";
  String ParagraphCaption = "&Paragraph";
  String TabsCaption = "&Tabs";
  String HelpCaption = "Help";
};

// A separate set from TwwRichEditMenuLabels, even where the wording agrees, so a translation has
// to be entered in both. The letters differ in places: "Fin&d" and "P&aragraph" here, "&Find" and
// "&Paragraph" there.
class TwwRichEditPopupMenuLabels : public TPersistent {
  QUILLA_CLASS(TwwRichEditPopupMenuLabels, TPersistent)
 public:
  String EditCaption = "&Edit";
  String ViewCaption = "&View";
  String CutCaption = "Cu&t";
  String CopyCaption = "&Copy";
  String PasteCaption = "&Paste";
  String FontCaption = "&Font";
  String BulletStyleCaption = "&Bullet Style";
  String BoldCaption = "B&old";
  String ItalicCaption = "&Italic";
  String UnderlineCaption = "&Underline";
  String ParagraphCaption = "P&aragraph";
  String TabsCaption = "&Tabs";
  String FindCaption = "Fin&d";
  String ReplaceCaption = "&Replace";
  String InsertObjectCaption = "Insert &Object...";
  String ObjectPropertiesCaption = "Object P&roperties";
  String SpellCheckCaption = "Check &Spelling";
};

// Holds the texts of the paragraph dialog and its help number. It is reached through
// TwwDBRichEditIntl and copied along with it.
class TwwRichEditParagraphDlg : public TPersistent {
  QUILLA_CLASS(TwwRichEditParagraphDlg, TPersistent)
 public:
  String ParagraphDlgCaption = "Paragraph";
  String IndentationGroupBoxCaption = "Indentation";
  String LeftEditHint = "Left Indentation";
  String RightEditHint = "Right Indentation";
  String FirstLineEditHint = "First Line of Paragraph Indentation";
  String AlignmentHint = "Changes Alignment of Paragraph";
  String LeftEditCaption = "Left:";
  String RightEditCaption = "Right:";
  String FirstLineEditCaption = "First line:";
  String SpacingGroupCaption = "Spacing";
  String BeforeParagraphCaption = "&Before";
  String AfterParagraphCaption = "Aft&er";
  String WithinParagraphCaption = "Li&ne Spacing";
  String WithinParagraphAtCaption = "&At";
  String AlignmentCaption = "Alignment";
  String AlignLeft = "Left";
  String AlignRight = "Right";
  String AlignCenter = "Center";
  String AlignJustify = "Justify";
  // The six spacing names start empty. CopyTexts copies empty strings too, so a connected TwwIntl
  // that leaves them unset also empties the ones in GlobalIntl.
  String SpacingSingle;
  String Spacing1_5;
  String SpacingDouble;
  String SpacingAtLeast;
  String SpacingExactly;
  String SpacingMultiple;
  // Published with Default(0), which has to stay equal to this initialiser. In the VCL a help
  // context of 0 means that no topic is assigned.
  int HelpContext = 0;
};

// Works like the paragraph holder: it is nested in TwwDBRichEditIntl, and its texts and help
// number are copied by CopyTexts.
class TwwRichEditTabDlg : public TPersistent {
  QUILLA_CLASS(TwwRichEditTabDlg, TPersistent)
 public:
  String TabDlgCaption = "Tab";
  int HelpContext = 0;
  String TabGroupBoxCaption = "&Tab Stop Position";
  String SetTabButtonCaption = "Set";
  String ClearTabButtonCaption = "Clear";
  String ClearAllButtonCaption = "Clear All";
  String TabPositionEditHint = "Tab Position Edit Box";
  String ListBoxHint = "List of tabs and their positions";
  String SetButtonHint = "Set a new tab position";
  String ClearButtonHint = "Clear the selected tab position";
  String ClearAllButtonHint = "Clear all the tabs";
};

// Many of these hints have two parts. The VCL shows the part before the '|' as the tip at the
// mouse pointer and offers the part after it as the long hint, usually for a status bar, so a
// translation should keep the bar.
class TwwDBRichEditIntl : public TPersistent {
  QUILLA_CLASS(TwwDBRichEditIntl, TPersistent)
 public:
  TwwDBRichEditIntl();
  ~TwwDBRichEditIntl() override;
  String FontNameComboHint = "Font | Changes the font of the selection";
  String FontSizeComboHint = "Font Size | Changes the font size of the selection";
  String NewButtonHint = "New | Creates a new document";
  String LoadButtonHint = "Load | Load from file";
  String SaveAsButtonHint = "Save As | Save to file";
  String PrintButtonHint = "Print | Prints the active document";
  String FindButtonHint = "Find | Finds the specified text";
  String CutButtonHint = "Cut | Cuts the selection and puts it on the Clipboard";
  String CopyButtonHint = "Copy | Copies the selection and puts it on the Clipboard";
  String UndoButtonHint = "Undo | Reverses the last action";
  String RedoButtonHint = "Redo | Reverses the last undo action";
  String PasteButtonHint = "Paste | Inserts Clipboard contents";
  String BoldButtonHint = "Bold | Makes the selection bold (toggle)";
  String ColorButtonHint = "Color | Formats the selection with a color";
  String UnderlineButtonHint = "Underline | Formats the selection with a continuous underline (toggle)";
  String ItalicButtonHint = "Italic | Makes the selection italic (toggle)";
  String LeftButtonHint = "Align Left | Left-justifies paragraph (toggle)";
  String CenterButtonHint = "Center | Center-justifies paragraph (toggle)";
  String RightButtonHint = "Align Right | Right-justifies paragraph (toggle)";
  String JustifyButtonHint = "Justify | Full Justification for paragraph (toggle)";
  String BulletButtonHint = "Bullets | Inserts a bullet on this line (toggle)";
  String HighlightButtonHint = "Highlight Text | Makes the selection highlighted";
  String SaveExitHint = "Save And Exit | Saves changes and exits editor";
  String PageSetupHint = "Page Setup | Changes page layout settings";
  // From here on the hints have no bar, and the VCL then uses the whole text both as the short and
  // as the long hint.
  String ExitHint = "Exit";
  String ClearHint = "Erases the Selection";
  String SelectAllHint = "Selects all of the text";
  String FindNextHint = "Repeats the last find";
  String ReplaceHint = "Replaces specific text with different text";
  String InsertObjectHint = "Inserts new embedded object";
  String SpellCheckHint = "Check spelling";
  String ToolbarHint = "Shows or hides the toolbar";
  String FormatBarHint = "Shows or hides the format bar";
  String ViewStatusBarHint = "Shows or hides the status bar";
  String OptionsHint = "Sets options";
  String FontHint = "Selects font for current selection";
  String ParagraphHint = "Formats current or selected paragraph(s)";
  String TabsHint = "Sets tabs";
  String CAPLockCaption = "CAP";
  String NUMLockCaption = "NUM";
  // The four nested holders are made in the constructor and belong to this object. The getters
  // have no setters beside them, so a holder's texts can be changed but the holder itself cannot
  // be exchanged.
  TwwRichEditMenuLabels* MenuLabels() const { return FMenuLabels.get(); }
  TwwRichEditPopupMenuLabels* PopupMenuLabels() const { return FPopupMenuLabels.get(); }
  TwwRichEditParagraphDlg* ParagraphDialog() const { return FParagraphDialog.get(); }
  TwwRichEditTabDlg* TabDialog() const { return FTabDialog.get(); }
 private:
  std::unique_ptr<TwwRichEditMenuLabels> FMenuLabels;
  std::unique_ptr<TwwRichEditPopupMenuLabels> FPopupMenuLabels;
  std::unique_ptr<TwwRichEditParagraphDlg> FParagraphDialog;
  std::unique_ptr<TwwRichEditTabDlg> FTabDialog;
};

// Holds an option and no text. Unlike the text holders it is not walked by CopyTexts, so a new
// member also needs a line in CopyToGlobal to reach GlobalIntl.
class TwwADOIntl : public TPersistent {
  QUILLA_CLASS(TwwADOIntl, TPersistent)
 public:
  bool UseLocateWhenFindingValue = true;
};

// The member initialisers in TwwIntl and the Default values of the published properties both name
// one of these values, so a changed default has to be changed in both places.
QUILLA_ENUM(TwwCheckBoxInGridStyle, cbStyleAuto, cbStyleCheckmark, cbStyleXmark, cbStyleCheckmarkFlat)
QUILLA_ENUM(TwwGridPaintStyle, gpsBitmapCanvas, gpsDynamicDeviceContext)

using TwwPictureValidationError = TClosure<void(TObject* Sender, TField* Field, String& Msg, bool& DoDefault)>;

// One class plays two parts, the global object that is read and the objects on forms that feed it.
// A new option directly on this class needs three things: a member here, an entry in the published
// list if a form file is to store it, and a line in CopyToGlobal. A new text in a nested holder
// needs only the member and its published entry.
class TwwIntl : public TComponent {
  QUILLA_CLASS(TwwIntl, TComponent)
 public:
  explicit TwwIntl(TComponent* AOwner);
  ~TwwIntl() override;
  // Runs after the form file has been read and repeats the copy for a connected object, whose
  // values are complete only then.
  void Loaded() override;

  // The getters return holders that live as long as this object, so the results need no null check
  // and must not be deleted.
  TwwADOIntl* ADO() const { return FADO.get(); }
  TwwDBNavigatorIntl* Navigator() const { return FNavigator.get(); }
  TwwSearchDialogIntl* SearchDialog() const { return FSearchDialog.get(); }
  TwwLocateDialogIntl* LocateDialog() const { return FLocateDialog.get(); }
  TwwMonthCalendarIntl* MonthCalendar() const { return FMonthCalendar.get(); }
  TwwUserMessagesIntl* UserMessages() const { return FUserMessages.get(); }
  TwwFilterDialogIntl* FilterDialog() const { return FFilterDialog.get(); }
  TwwDBRichEditIntl* RichEdit() const { return FRichEdit.get(); }

  // Read when a dialog button is made, so a change does not affect buttons that already exist.
  bool OKCancelBitmapped = true;
  // Used for the bitmapped dialog buttons and for the font of the summary view. The default is an
  // empty set, that is, plain text.
  TFontStyles DialogFontStyle;
  // The '&' makes O the accelerator. CreateDialogButton uses the same text when there is no global
  // object.
  String BtnOKCaption = "&OK";
  String BtnCancelCaption = "Cancel";
  bool Connected() const { return FConnected; }
  // Setting true copies all values at once. Members without a setter, such as BtnOKCaption, are
  // not forwarded when they change afterwards, so they need another CopyToGlobal or another
  // SetConnected(true).
  void SetConnected(bool Value);
  // Keeps the name as it was given. The ".ini" extension is added only in the copy that goes to
  // GlobalIntl, so the two objects may hold different strings.
  String IniFileName;
  // Not published, yet copied by CopyToGlobal.
  bool ReopenOnClearRange = true;
  TwwCheckBoxInGridStyle CheckBoxInGridStyle() const { return FCheckBoxInGridStyle; }
  // Unlike the plain members, the two style setters pass a change on to GlobalIntl at once while
  // the object is connected.
  void SetCheckBoxInGridStyle(TwwCheckBoxInGridStyle Value);
  TwwGridPaintStyle GridPaintStyle() const { return FGridPaintStyle; }
  void SetGridPaintStyle(TwwGridPaintStyle Value);
  bool UseLocateMethodForSearch = true;
  // This initialiser and the one of FilterMemoSize are repeated as Default values in the published
  // list and must agree with them.
  int DefaultEpochYear = 1950;
  int FilterMemoSize = 65536;
  // The handler gets the message by reference and may reword it, or clear DoDefault to suppress
  // the beep and the exception.
  TwwPictureValidationError OnValidationErrorUsingMask;
  // The version text; assignments (also from a form file) are ignored.
  String VersionInfo() const { return "4000.0.2"; }
  // The empty setter makes the property writable, so a form file that holds a version text can
  // still be loaded; the VCL reports an error when it reads a value for a read-only property.
  void SetVersionInfo(const String&) {}

  // Copies in one direction, from this object to GlobalIntl, and does nothing when called on the
  // global object or when there is none.
  void CopyToGlobal();
  // Reports a value that fails its picture mask: beeps and raises
  // EInvalidOperation unless the handler clears DoDefault.
  virtual void DoValidationErrorUsingMask(TObject* Sender, TField* Field);

 private:
  // The constructor initialises the members in this order, so its initialiser list should be kept
  // in step when a holder is added.
  std::unique_ptr<TwwADOIntl> FADO;
  std::unique_ptr<TwwDBNavigatorIntl> FNavigator;
  std::unique_ptr<TwwSearchDialogIntl> FSearchDialog;
  std::unique_ptr<TwwLocateDialogIntl> FLocateDialog;
  std::unique_ptr<TwwMonthCalendarIntl> FMonthCalendar;
  std::unique_ptr<TwwUserMessagesIntl> FUserMessages;
  std::unique_ptr<TwwFilterDialogIntl> FFilterDialog;
  std::unique_ptr<TwwDBRichEditIntl> FRichEdit;
  // False in the global object too unless it is set there, and the style setters then only store
  // their value.
  bool FConnected = false;
  TwwCheckBoxInGridStyle FCheckBoxInGridStyle = cbStyleAuto;
  TwwGridPaintStyle FGridPaintStyle = gpsDynamicDeviceContext;
};

// The one global settings object every dialog and control reads.
extern TwwIntl* GlobalIntl;
// The refusal of a value a picture mask does not take, typed into an edit
// or a grid cell.
inline const char* const InvalidInputText = "输入的值无效。按 Esc 键可以放弃修改。";

// The OK (bkOK), Cancel (bkCancel) or Help (bkHelp) button of a dialog of the
// family, owned and parented by Form, returned invisible.
TButton* CreateDialogButton(TCustomForm* Form, TBitBtnKind Kind);

// Hands one shared edit frame to the edit controls registered with it.
class TwwController : public TComponent {
  QUILLA_CLASS(TwwController, TComponent)
 public:
  explicit TwwController(TComponent* AOwner);
  ~TwwController() override;
  // Drops a destroyed control from the control list.
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // The same frame is returned for the life of the controller, so controls may keep the pointer as
  // long as the controller exists.
  TwwEditFrame* Frame() const { return FFrame.get(); }
  // Copies the settings of Value into the shared frame and does not take over Value itself.
  void SetFrame(TwwEditFrame* Value);
  // Shared like the frame, but neither published nor given a setter; changes are made through the
  // returned object.
  TwwButtonEffects* ButtonEffects() const { return FButtonEffects.get(); }
  // A TList of bare pointers that does not own the controls. Whoever adds one relies on
  // Notification to remove it again.
  TList* ControlList() const { return FControlList.get(); }

 private:
  std::unique_ptr<TwwEditFrame> FFrame;
  std::unique_ptr<TwwButtonEffects> FButtonEffects;
  std::unique_ptr<TList> FControlList;
};
