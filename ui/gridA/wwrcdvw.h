// The record view of grid family A: a dialog component that shows the current
// record of a dataset as a form, one label and one data-aware control per
// field, in one column (rvsVertical) or in flowing rows (rvsHorizontal), with
// a navigator above and OK and Cancel below, in a window it builds when it
// runs. Controls named in ControlType may be borrowed from the owner's form
// for the time the window is open; they are given back when it closes.
//
// The unit also holds the small classes the dialog uses: its spacing
// settings, the label and check box pair of check-box fields and the two
// memo controls whose F2 opens the memo dialog.
#pragma once

#include <memory>
#include <vector>

#include "Wwmemo.h"
#include "Wwtypes.h"
#include "db/DB.h"
#include "vcl/DBCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "wwDBNavigator.h"
#include "wwdbedit.h"
#include "wwframe.h"
#include "wwriched.h"

class TwwController;
class TwwRecordViewDialog;

// ---------------------------------------------------------------------------
// Spacing

class TwwMargin : public TPersistent {
  QUILLA_CLASS(TwwMargin, TPersistent)
 public:
  int BottomOffset = 5;
  int TopOffset = 5;
  int LeftOffset = 5;
  int RightOffset = 5;
  void Assign(TPersistent* Source) override;
};

class TwwVertEditSpacing : public TPersistent {
  QUILLA_CLASS(TwwVertEditSpacing, TPersistent)
 public:
  int BetweenLabelEdit = 5;
  int BetweenRow = 2;
};

class TwwHorzEditSpacing : public TPersistent {
  QUILLA_CLASS(TwwHorzEditSpacing, TPersistent)
 public:
  int BetweenLabelEdit = 1;
  int BetweenEditsInRow = 5;
  int BetweenRow = 2;
  int LabelIndent = 1;
};

class TwwEditSpacing : public TPersistent {
  QUILLA_CLASS(TwwEditSpacing, TPersistent)
 public:
  TwwHorzEditSpacing* HorizontalView() const { return FHorizontalView.get(); }
  TwwVertEditSpacing* VerticalView() const { return FVerticalView.get(); }

 private:
  std::unique_ptr<TwwHorzEditSpacing> FHorizontalView = std::make_unique<TwwHorzEditSpacing>();
  std::unique_ptr<TwwVertEditSpacing> FVerticalView = std::make_unique<TwwVertEditSpacing>();
};

// ---------------------------------------------------------------------------
// Controls

// A label that shows its control's focus with a dotted grey frame (the check
// box of a check-box field has no caption of its own).
class TwwLabel : public TLabel {
  QUILLA_CLASS(TwwLabel, TLabel)
 public:
  explicit TwwLabel(TComponent* AOwner) : TLabel(AOwner) {}

 protected:
  void Paint() override;
};

class TwwDBCheckBox : public TDBCheckBox {
  QUILLA_CLASS(TwwDBCheckBox, TDBCheckBox)
 public:
  explicit TwwDBCheckBox(TComponent* AOwner) : TDBCheckBox(AOwner) {}
  TLabel* Label = nullptr;

 protected:
  void DoEnter() override;
  void DoExit() override;
};

class TwwDBMemo : public TDBMemo {
  QUILLA_CLASS(TwwDBMemo, TDBMemo)
 public:
  explicit TwwDBMemo(TComponent* AOwner) : TDBMemo(AOwner) {}

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;
};

// A multi-line masked edit for memo fields of a window with an edit frame.
class TwwDBEditMemo : public TwwDBCustomEdit {
  QUILLA_CLASS(TwwDBEditMemo, TwwDBCustomEdit)
 public:
  explicit TwwDBEditMemo(TComponent* AOwner);

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;
};

// The memo dialog that F2 opens over a memo control: it starts where the
// control's caret is, in the control's font, captioned with the field.
class TwwMemoDialogPopup : public TwwMemoDialog {
  QUILLA_CLASS(TwwMemoDialogPopup, TwwMemoDialog)
 public:
  explicit TwwMemoDialogPopup(TComponent* AOwner) : TwwMemoDialog(AOwner) {}
  void DoInitDialog(TwwMemoDlg* Dialog) override;
  TField* Field = nullptr;
  TWinControl* Control = nullptr;
};

// Opens the memo dialog for a memo control's field (F2); the control's
// pending text reaches the field first. Commit writes that text.
void OpenMemoPopup(TWinControl* Control, TDataSource* Source, const String& FieldName, bool Modified,
                   const std::function<void()>& Commit);

// ---------------------------------------------------------------------------
// The dialog

QUILLA_ENUM(TwwRecordViewStyle, rvsVertical, rvsHorizontal)
QUILLA_ENUM(TwwRecordViewOption, rvoHideReadOnly, rvoHideCalculated, rvoHideNavigator, rvoUseCustomControls,
            rvoShortenEditBox, rvoModalForm, rvoStayOnTopForm, rvoConsistentEditWidth, rvoEnterToTab,
            rvoConfirmCancel, rvoCloseIsCancel, rvoMaximizeMemoWidth, rvoSetControlMinWidth, rvoUseDateTimePicker,
            rvoLabelsBeneathControl)
using TwwRecordViewOptions = Set<TwwRecordViewOption>;
QUILLA_ENUM(TwwRecordViewControlOption, rvcTransparentLabels, rvcTransparentButtons, rvcFlatButtons)
using TwwRecordViewControlOptions = Set<TwwRecordViewControlOption>;
QUILLA_ENUM(TwwRecordViewOKCancelOption, rvokShowOKCancel, rvokAutoPostRec, rvokAutoCancelRec)
using TwwRecordViewOKCancelOptions = Set<TwwRecordViewOKCancelOption>;

class TwwRecordViewForm;

using TwwOnBeforeCreateControlEvent = TClosure<void(TForm* Form, TField* curField, bool& Accept)>;
using TwwOnAfterCreateControlEvent = TClosure<void(TForm* Form, TField* curField, TControl* Control)>;
using TwwOnSetControlEffectsEvent =
    TClosure<void(TForm* Form, TField* curField, TControl* Control, TwwEditFrame* Frame, TwwButtonEffects* ButtonEffects)>;
using TwwOnInitFormEvent = TClosure<void(TForm* Form)>;
using TwwCancelEvent = TClosure<void(TForm* Form, bool& CanClose)>;

class TwwRecordViewForm : public TForm {
  QUILLA_CLASS(TwwRecordViewForm, TForm)
 public:
  explicit TwwRecordViewForm(TComponent* AOwner);
  bool MadeTopmost = false;
  TwwRecordViewDialog* Dialog = nullptr;
  TPanel* RecordPanel = nullptr;
  TPanel* NavigatorPanel = nullptr;
  TPanel* OKCancelPanel = nullptr;
  TwwDBNavigator* Navigator = nullptr;
  TScrollBox* ScrollBox = nullptr;
  void FormActivate(TObject* Sender);
  void FormDeactivate(TObject* Sender);

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;
};

class TwwRecordViewDialog : public TwwCustomDialog {
  QUILLA_CLASS(TwwRecordViewDialog, TwwCustomDialog)
 public:
  explicit TwwRecordViewDialog(TComponent* AOwner);
  ~TwwRecordViewDialog() override;

  bool Execute() override;
  TDataSet* GetPrimaryDataSet() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  String Caption = "Record View";
  TwwRecordViewStyle Style = rvsVertical;
  TwwRecordViewOptions Options{rvoUseCustomControls, rvoShortenEditBox,    rvoModalForm,        rvoConfirmCancel,
                               rvoCloseIsCancel,     rvoMaximizeMemoWidth, rvoUseDateTimePicker};
  TwwRecordViewControlOptions ControlOptions;
  TwwRecordViewOKCancelOptions OKCancelOptions{rvokShowOKCancel, rvokAutoPostRec, rvokAutoCancelRec};
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TFont* LabelFont() const { return FLabelFont.get(); }
  void SetLabelFont(TFont* Value) { FLabelFont->Assign(Value); }
  TColor ReadOnlyColor = clInactiveCaptionText;
  TFormBorderStyle BorderStyle = bsSizeable;
  TwwFormPosition* FormPosition() const { return FFormPosition.get(); }
  TwwMargin* Margin() const { return FMargin.get(); }
  TwwEditSpacing* EditSpacing() const { return FEditSpacing.get(); }
  int LinesPerMemoControl = 2;
  TStrings* Selected() const { return FSelected.get(); }
  void SetSelected(TStrings* Value) { FSelected->Assign(Value); }
  TStrings* ControlType() const { return FControlType.get(); }
  void SetControlType(TStrings* Value) { FControlType->Assign(Value); }
  bool ControlInfoInDataset = true;
  TStrings* PictureMasks() const { return FPictureMasks.get(); }
  void SetPictureMasks(TStrings* Value) { FPictureMasks->Assign(Value); }
  bool PictureMaskFromDataSet = true;
  TwwEditFrame* EditFrame() const { return FEditFrame.get(); }
  TwwController* Controller() const { return FController; }
  void SetController(TwwController* Value);
  TwwDBNavigator* Navigator() const { return FNavigator; }
  void SetNavigator(TwwDBNavigator* Value);
  bool NavigatorFlat = true;
  TwwNavButtonNavStylesEx NavigatorButtons{nbsFirst, nbsPrior,  nbsNext,         nbsLast,           nbsInsert,
                                           nbsDelete, nbsEdit,  nbsPost,         nbsCancel,         nbsRefresh,
                                           nbsPriorPage, nbsNextPage, nbsSaveBookmark, nbsRestoreBookmark};
  // Accepted and ignored.
  TButtonSet NavigatorVisibleButtons() const { return {}; }
  void SetNavigatorVisibleButtons(TButtonSet) {}
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);

  TwwOnBeforeCreateControlEvent OnBeforeCreateControl;
  TwwOnAfterCreateControlEvent OnAfterCreateControl;
  TwwOnSetControlEffectsEvent OnSetControlEffects;
  TwwOnInitFormEvent OnInitDialog;
  TwwOnInitFormEvent OnCloseDialog;
  TwwOnInitFormEvent OnResizeDialog;
  TwwCancelEvent OnCancelWarning;

  // The window while it is open.
  TwwRecordViewForm* Form() const { return FForm; }
  // The controls made or borrowed for the fields, in order, and their labels.
  const std::vector<TControl*>& ControlList() const { return FControls; }
  const std::vector<TLabel*>& LabelList() const { return FLabels; }
  TButton* OKButton() const { return FOKButton; }
  TButton* CancelButton() const { return FCancelButton; }

  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Overridable steps.
  virtual bool IsSingleLineEdit(TControl* Control);
  virtual void DoBeforeCreateControl(TForm* Form, TField* curField, bool& Accept);
  virtual void DoAfterCreateControl(TForm* Form, TField* curField, TControl* Control);
  virtual void DoSetControlEffects(TForm* Form, TField* curField, TControl* Control, TwwEditFrame* Frame,
                                   TwwButtonEffects* ButtonEffects);
  virtual void DoInitDialog(TForm* Form);
  virtual void DoCloseDialog(TForm* Form);
  virtual void DoCancelWarning(TForm* Form, bool& CanClose);
  virtual void CloseWithOK(TObject* Sender);
  virtual void CloseWithCancel(TObject* Sender);

 private:
  friend class TwwRecordViewForm;
  // A borrowed control's place before the window took it.
  struct TBorrowed {
    TWinControl* Control;
    TWinControl* Parent;
    TRect Bounds;
    bool Visible;
    bool HasEffects;
    bool EffectsTransparent;
    bool EffectsFlat;
  };
  // One field to show: its field (nil for a Selected entry naming none), its
  // display width, label and read-only flag.
  struct TShownField {
    TField* Field;
    int DisplayWidth;
    String Label;
    bool ReadOnly;
  };
  std::vector<TShownField> FieldsToShow();
  bool ShowsField(const TShownField& F);
  int StandardWidth(const TShownField& F);
  // Makes the control for a field (not placed): nil when the handler refused
  // it; Borrowed is set for a control of the owner's form.
  TControl* CreateFieldControl(const TShownField& F, bool& Borrowed);
  void PrepareCreatedControl(TControl* Control, const TShownField& F);
  bool BorrowControl(TWinControl* Control, const TShownField& F);
  TLabel* CreateLabel(const TShownField& F, bool ForCheckBox);
  void ApplyPictureMask(TControl* Control, TField* Field);
  int ControlHeight(TControl* Control);
  void LimitWidth(TControl* Control, int Available);
  void BuildVerticalLayout();
  void BuildHorizontalLayout();
  void PlaceLabelsBeneath();
  bool AnyControlModified();
  void ReturnBorrowedControls();
  void SizeForm(int Width, int Height);
  void FinishWindowSize(int NeededHeight, int Y, int Increment, int NeededWidth, int HorzRange, bool Horizontal);
  void KeyDownInForm(WORD& Key, TShiftState Shift);
  void FormShown(TObject* Sender);
  void FormClosed(TObject* Sender, TCloseAction& Action);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormResized(TObject* Sender);

  TwwController* FController = nullptr;
  TWinControl* FNavigatorParent = nullptr;
  std::unique_ptr<TStringList> FSelected = std::make_unique<TStringList>();
  std::vector<TControl*> FControls;
  std::vector<TLabel*> FLabels;
  std::unique_ptr<TwwEditSpacing> FEditSpacing = std::make_unique<TwwEditSpacing>();
  std::unique_ptr<TwwMargin> FMargin = std::make_unique<TwwMargin>();
  std::unique_ptr<TwwFormPosition> FFormPosition = std::make_unique<TwwFormPosition>();
  std::unique_ptr<TDataLink> FDataLink;
  std::unique_ptr<TFont> FFont = std::make_unique<TFont>();
  std::unique_ptr<TFont> FLabelFont = std::make_unique<TFont>();
  TMainMenu* FMenu = nullptr;
  TwwDBNavigator* FNavigator = nullptr;
  int FControlLeft = 0;
  int FNeededWidth = 0;
  int FNeededHeight = 0;
  int FCloseReason = 2;  // 0 OK button, 1 Cancel button or Esc, 2 undecided
  std::vector<TBorrowed> FBorrowed;
  std::unique_ptr<TStringList> FControlType = std::make_unique<TStringList>();
  std::unique_ptr<TStringList> FPictureMasks = std::make_unique<TStringList>();
  std::unique_ptr<TwwEditFrame> FEditFrame;
  TLabel* FCurrentLabel = nullptr;
  TButton* FOKButton = nullptr;
  TButton* FCancelButton = nullptr;
  TwwRecordViewForm* FForm = nullptr;
  bool FTooTall = false;
};
