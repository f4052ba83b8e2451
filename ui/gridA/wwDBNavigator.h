// The data navigator of grid family A: a panel of buttons that move through
// and edit the records of a dataset. Every button is a child control of its
// own (TwwNavButton) with a Style saying what it does, its own index,
// visibility, line break, hint, dialog and events; the navigator lays the
// visible buttons out in rows or columns and sizes itself to them, or them to
// itself. The buttons follow the dataset through a data link: each one is
// enabled or disabled again whenever the data, the editing state or the
// active state changes.
#pragma once

#include <memory>
#include <vector>

#include "Wwtypes.h"
#include "db/DB.h"
#include "vcl/Timer.h"
#include "wwSpeedButton.h"

QUILLA_ENUM(TwwNavButtonStyle, nbsFirst, nbsPrior, nbsNext, nbsLast, nbsInsert, nbsDelete, nbsEdit, nbsPost,
            nbsCancel, nbsRefresh, nbsPriorPage, nbsNextPage, nbsSaveBookmark, nbsRestoreBookmark, nbsFilterDialog,
            nbsRecordViewDialog, nbsLocateDialog, nbsSearchDialog, nbsCustom)
using TwwNavButtonNavStylesEx = Set<TwwNavButtonStyle>;
// The styles that open a dialog (nbsFilterDialog .. nbsSearchDialog).
using TwwNavButtonDlgStyle = TwwNavButtonStyle;
QUILLA_ENUM(TwwNavAutoSizeStyle, asSizeNavigator, asSizeNavButtons, asNone)
QUILLA_ENUM(TwwNavLayout, nlHorizontal, nlVertical)
QUILLA_ENUM(TwwNavOption, noConfirmDelete, noUseInternationalText)
using TwwNavOptions = Set<TwwNavOption>;
QUILLA_ENUM(TwwUpdateCause, usDataChanged, usEditingChanged, usActiveChanged, usOther)

class TwwDBNavigator;
class TwwNavButton;
class TwwNavButtons;

using TwwCustomDialogEvent = TClosure<void(TwwCustomDialog* Dialog)>;
using TwwUpdateStateEvent = TClosure<void(TwwDBNavigator* Navigator, TwwNavButton* Button, TwwUpdateCause Cause)>;

// The style's name ("nbsFirst"), and the glyph stem ("WW_DBN_FIRST") and hint
// property ("FirstHint") derived from it.
String NavButtonStyleName(TwwNavButtonStyle Style);
String NavButtonGlyphStem(TwwNavButtonStyle Style);
String NavButtonHintProperty(TwwNavButtonStyle Style);
bool IsNavDialogStyle(TwwNavButtonStyle Style);
bool IsNavRepeatStyle(TwwNavButtonStyle Style);

// The glyphs shared by every navigator: 18 x 18 images, 2·s the enabled and
// 2·s + 1 the disabled glyph of style s (s = 0 .. 17). Built on first use from
// the program's bitmap resources "<stem>_ENABLED" and "<stem>_DISABLED".
TCustomImageList* DefaultNavGlyphs();

class TwwNavRepeatInterval : public TPersistent {
  QUILLA_CLASS(TwwNavRepeatInterval, TPersistent)
 public:
  int InitialDelay = 500;
  int Interval = 100;
  void Assign(TPersistent* Source) override;
};

// A saved position of one dataset.
class TwwNavBookmark : public TObject {
 public:
  TwwNavBookmark(TDataSet* ADataSet, const TBookmark& ABookmark) : DataSet(ADataSet), Bookmark(ABookmark) {}
  ~TwwNavBookmark() override {
    if (DataSet) DataSet->FreeBookmark(Bookmark);
  }
  TDataSet* DataSet;
  TBookmark Bookmark;
};

class TwwNavButton : public TwwSpeedButton {
  QUILLA_CLASS(TwwNavButton, TwwSpeedButton)
 public:
  explicit TwwNavButton(TComponent* AOwner);
  ~TwwNavButton() override;

  TwwCustomDialog* Dialog() const { return FDialog; }
  virtual void SetDialog(TwwCustomDialog* Value);
  virtual int Index() const;
  virtual void SetIndex(int Value);
  bool LineBreak() const { return FLineBreak; }
  virtual void SetLineBreak(bool Value);
  TwwNavButtonStyle Style() const { return FStyle; }
  virtual void SetStyle(TwwNavButtonStyle Value);
  // -1 while the button draws from DefaultNavGlyphs.
  int ImageIndex() const override;
  void SetImageIndex(int Value) override;

  TwwCustomDialogEvent OnAfterCreateDialog;
  TNotifyEvent OnRowChanged;
  TwwUpdateStateEvent OnUpdateState;

  virtual TwwNavButtons* NavButtonsOf();
  virtual TwwDBNavigator* NavigatorOf();
  virtual String GetHintText();
  virtual void StopRepeat();
  virtual void StartRepeat();
  virtual void RepeatTick(TObject* Sender);
  virtual void GenerateButtonName();
  virtual void SetDefaultGlyph();
  virtual void UpdateState(TwwUpdateCause Cause);
  virtual bool FitsInNavigator();
  virtual void RefreshTransparent();
  // The repeat timer while the button is held down, else nil.
  TTimer* RepeatTimer() const { return FRepeatTimer && FRepeatTimer->Enabled() ? FRepeatTimer : nullptr; }

  void Click() override;
  void SetParent(TWinControl* AParent) override;
  void Loaded() override;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);

 private:
  friend class TwwNavButtons;
  friend class TwwDBNavigator;
  // The dialog of a dialog button: the assigned one, else one found among
  // the components of its owner, else a new one.
  TwwCustomDialog* GetButtonDialog(TDataSet* DataSet);
  TwwNavButtons* FButtons = nullptr;
  TTimer* FRepeatTimer = nullptr;
  TwwCustomDialog* FDialog = nullptr;
  bool FLineBreak = false;
  TwwNavButtonStyle FStyle = nbsFirst;
  // Drawing from DefaultNavGlyphs rather than the navigator's ImageList.
  bool FDefaultGlyph = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_MOUSEENTER, TMessage, CMMouseEnter)
    VCL_MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
    VCL_MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
  END_MESSAGE_MAP(TwwSpeedButton)
};

// The navigator's list of buttons: its child controls, in child order.
class TwwNavButtons : public TPersistent {
  QUILLA_CLASS(TwwNavButtons, TPersistent)
 public:
  explicit TwwNavButtons(TwwDBNavigator* ANavigator) : FNavigator(ANavigator) {}

  virtual void BeginLayoutUpdate() { ++FUpdateCount; }
  virtual void EndLayoutUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
  }
  bool Updating() const { return FUpdateCount > 0; }
  virtual TwwNavButton* LowestButton();
  virtual TwwNavButton* ButtonAtPoint(TwwNavButton* Exclude, int X, int Y);
  virtual bool IsSkipped(TwwNavButton* Button);
  virtual TwwNavButton* RightmostButton();
  virtual void ShowButton(TwwNavButtonStyle Style);
  virtual void HideButton(TwwNavButtonStyle Style);
  virtual int Count();
  virtual TwwNavButton* Items(int Index);
  virtual TwwDBNavigator* Navigator() const { return FNavigator; }
  virtual TwwNavButton* VisibleItems(int Index);
  virtual int VisibleCount();
  virtual TwwNavButton* AddButton(TwwNavButtonStyle Style, TwwCustomDialog* Dialog);
  virtual void AddDialogButtons();
  virtual void ClearButtons();
  virtual void AddDefaultButtons();
  virtual void Realign();
  virtual void Arrange();
  virtual void UpdateButtonStates(TwwUpdateCause Cause);

 private:
  TwwDBNavigator* FNavigator;
  int FUpdateCount = 0;
};

class TwwNavDataLink;

class TwwDBNavigator : public TwwCustomTransparentPanel {
  QUILLA_CLASS(TwwDBNavigator, TwwCustomTransparentPanel)
 public:
  explicit TwwDBNavigator(TComponent* AOwner);
  ~TwwDBNavigator() override;

  TwwNavAutoSizeStyle AutosizeStyle() const { return FAutosizeStyle; }
  virtual void SetAutosizeStyle(TwwNavAutoSizeStyle Value);
  TwwNavButtons* Buttons() const { return FButtons.get(); }
  TDataSource* DataSource() const;
  virtual void SetDataSource(TDataSource* Value);
  bool DisableThemes = false;
  bool Flat() const { return FFlat; }
  virtual void SetFlat(bool Value);
  TCustomImageList* ImageList() const { return FImageList; }
  virtual void SetImageList(TCustomImageList* Value);
  TwwNavLayout Layout() const { return FLayout; }
  virtual void SetLayout(TwwNavLayout Value);
  int MoveBy() const { return FMoveBy; }
  virtual void SetMoveBy(int Value);
  TwwNavOptions Options() const { return FOptions; }
  virtual void SetOptions(TwwNavOptions Value);
  TwwNavRepeatInterval* RepeatInterval() const { return FRepeatInterval.get(); }
  void SetRepeatInterval(TwwNavRepeatInterval* Value) { FRepeatInterval->Assign(Value); }
  virtual bool GetShowHint() const { return ShowHint(); }
  virtual void SetNavShowHint(bool Value);
  bool TransparentClearsBackground = false;
  virtual TwwNavButtonNavStylesEx ButtonStyleSet();
  virtual void SetButtonStyleSet(TwwNavButtonNavStylesEx Value);

  virtual int BevelCount();
  virtual int ButtonsWidth();
  // The data source's dataset; without one, EInvalidOperation when Raise is
  // set, else nil.
  virtual TDataSet* GetDataSet(bool Raise);
  virtual void AutoSizeNavigator();
  virtual void LinkToComponent(TComponent* Component, bool Force);
  void GrowToFit();

  // Saved bookmarks: the newest entry of the dataset (saving the current
  // position into it first when Save is set); nil when there is none.
  TwwNavBookmark* FindBookmark(TDataSet* DataSet, bool Save);
  void RemoveBookmarks(TDataSet* DataSet);
  int BookmarkCount() const { return static_cast<int>(FBookmarks.size()); }

  void SetEnabled(bool Value) override;
  void Loaded() override;
  void SetName(const String& NewName) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  virtual void DataChanged();
  virtual void EditingChanged();
  virtual void ActiveChanged();
  void Paint() override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void CreateWnd() override;
  void CMControlListChange(TMessage& Message);
  void CMDialogChar(TMessage& Message);

 private:
  friend class TwwNavDataLink;
  friend class TwwNavButton;
  friend class TwwNavButtons;
  std::unique_ptr<TwwNavButtons> FButtons;
  std::unique_ptr<TwwNavDataLink> FDataLink;
  std::unique_ptr<TwwNavRepeatInterval> FRepeatInterval;
  std::vector<std::unique_ptr<TwwNavBookmark>> FBookmarks;
  TwwNavAutoSizeStyle FAutosizeStyle = asSizeNavigator;
  TCustomImageList* FImageList = nullptr;
  TwwNavLayout FLayout = nlHorizontal;
  int FMoveBy = 10;
  TwwNavOptions FOptions{noConfirmDelete};
  bool FFlat = true;
  bool FCreatingDefaults = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(CM_CONTROLLISTCHANGE, TMessage, CMControlListChange)
    VCL_MESSAGE_HANDLER(CM_DIALOGCHAR, TMessage, CMDialogChar)
  END_MESSAGE_MAP(TwwCustomTransparentPanel)
};
