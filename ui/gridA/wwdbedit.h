// The data-aware masked edit of grid family A: one field of a dataset shown
// and edited with a picture mask (checked and auto-filled as the person
// types), the current date or time completed on Space, an edit frame, its
// own painting of unfocused and highlighted text, and the key protocol of a
// grid's cell editor. Unbound it is a plain edit with its own read-only state.
// It is the base of the drop-down edits.
#pragma once

#include <memory>

#include "Wwintl.h"
#include "db/DB.h"
#include "vcl/Grids.h"
#include "vcl/Mask.h"
#include "wwPictureValidator.h"
#include "wwframe.h"

QUILLA_ENUM(TwwEditDataType, wwDefault, wwEdtDate, wwEdtTime, wwEdtDateTime)
QUILLA_ENUM(TwwEditAlignment, eaLeftAlignEditing, eaRightAlignEditing)

using TwwValidateEvent = TClosure<void(TObject* Sender, bool PassesPictureTest)>;

class TwwCustomMaskEdit;

class TwwDBPicture : public TPersistent {
  QUILLA_CLASS(TwwDBPicture, TPersistent)
 public:
  explicit TwwDBPicture(TwwCustomMaskEdit* Edit) : FEdit(Edit) {}
  void Assign(TPersistent* Source) override;

  bool PictureMaskFromDataSet() const { return FPictureMaskFromDataSet; }
  void SetPictureMaskFromDataSet(bool Value) { FPictureMaskFromDataSet = Value; }
  String PictureMask() const;
  void SetPictureMask(const String& Value);
  bool AutoFill() const;
  void SetAutoFill(bool Value);
  bool AllowInvalidExit() const;
  void SetAllowInvalidExit(bool Value);
  // The mask is kept in the dataset's PictureMasks list.
  bool MaskFromDataSet() const;
  // Copies the dataset's entry for the field into this object.
  void RefreshFromDataSet();

 private:
  friend class TwwCustomMaskEdit;
  void StoreToDataSet(bool MaskChanged, bool AutoFillChanged);
  TwwCustomMaskEdit* FEdit;
  bool FPictureMaskFromDataSet = true;
  String FPictureMask;
  bool FAutoFill = true;
  bool FAllowInvalidExit = false;
};

class TwwCustomMaskEdit : public TCustomMaskEdit {
  QUILLA_CLASS(TwwCustomMaskEdit, TCustomMaskEdit)
 public:
  explicit TwwCustomMaskEdit(TComponent* AOwner);
  ~TwwCustomMaskEdit() override;

  virtual bool IsOwnerDraw() { return false; }
  virtual void ApplyEditRect();
  virtual void DoCheckValue(bool PassesPictureTest);
  virtual bool EditIfNeeded() { return true; }

  TwwDBPicture* Picture();
  void SetPicture(TwwDBPicture* Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool ShowVertScrollBar() const { return FShowVertScrollBar; }
  void SetShowVertScrollBar(bool Value);
  bool UsePictureMask() const { return FUsePictureMask; }
  void SetUsePictureMask(bool Value) { FUsePictureMask = Value; }
  bool MaskStoreLiteralTemplate() const { return FMaskStoreLiteralTemplate; }
  void SetMaskStoreLiteralTemplate(bool Value) { FMaskStoreLiteralTemplate = Value; }
  TwwEditFrame* Frame() const { return FFrame.get(); }
  void SetFrame(TwwEditFrame* Value) { FFrame->Assign(Value); }
  TwwController* Controller() const { return FController; }
  void SetController(TwwController* Value);

  bool HasPictureMask();
  bool PictureTextValid(const String& Text);
  void ReformatWithPicture();
  String StripMaskLiterals(const String& Text) const;
  bool IsMaskedTextEmpty();

  TwwValidateEvent OnCheckValue;
  // 0: no blank retry after a picture error; 3: Enter and Esc stay in a
  // multi-line edit; 1 and 2 belong to the combo edits.
  bool EditOptions[4] = {false, false, true, false};

 protected:
  friend class TwwDBPicture;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void KeyPress(char& Key) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void DoExit() override;
  // The text with the key put in place of the selection.
  String TextWithKey(const String& Ch);
  // Characters beyond ASCII pass the picture mask as ASCII ones do.
  void WideKeyPress(UINT& Key) override;
  // Filters a printable character (UTF-8) through the picture mask; true
  // when the mask wrote it into the text or refused it.
  bool PictureChar(const String& Ch);
  void SetTextFromPicture(const String& Text);
  bool FStayInControl = false;
  bool FSettingPictureText = false;
  bool FKeyConsumed = false;
  bool FWantReturns = false;
  std::unique_ptr<TwwEditFrame> FFrame;
  TwwController* FController = nullptr;

 private:
  std::unique_ptr<TwwDBPicture> FPicture;
  bool FWordWrap = false;
  bool FShowVertScrollBar = false;
  bool FUsePictureMask = true;
  bool FMaskStoreLiteralTemplate = false;
};

class TwwDBCustomEdit : public TwwCustomMaskEdit {
  QUILLA_CLASS(TwwDBCustomEdit, TwwCustomMaskEdit)
 public:
  explicit TwwDBCustomEdit(TComponent* AOwner);
  ~TwwDBCustomEdit() override;

  // Hooks the combo edits override.
  virtual String GetDisplayFormat();
  virtual void SetDisplayFormat(const String& Value) { FDisplayFormat = Value; }
  virtual bool DataSourceBlocksEdit();
  virtual bool IsMemoField();
  virtual bool HasEditText() { return true; }
  virtual void GetEditRect(TRect& Rect);
  virtual String GetFieldText() { return Text(); }
  virtual void DrawOwnerText(TCanvas* Canvas, const TRect& Rect, const String& Text, int X, int Y);
  virtual bool QueryShowButton() { return false; }
  virtual void ApplyShowButton(bool /*Value*/) {}
  virtual void PaintFrame(TCanvas* Canvas);
  virtual void DoValidationError(TField* Field);
  virtual bool IsDroppedDown() { return false; }
  virtual void DoMouseEnter();
  virtual void DoMouseLeave();
  virtual bool MapDisplayText(const String& /*Value*/, String& /*Text*/) { return false; }
  virtual int ButtonWidth() { return 0; }
  virtual int TextRightEdge() { return ClientWidth() - 1; }

  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value);
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLink* DataLink() const { return FDataLink.get(); }
  bool ReadOnly() const { return FDataLink->ReadOnly(); }
  void SetReadOnly(bool Value);
  bool AutoFillDate() const { return FAutoFillDate; }
  void SetAutoFillDate(bool Value) { FAutoFillDate = Value; }
  TwwEditDataType UnboundDataType() const { return FUnboundDataType; }
  void SetUnboundDataType(TwwEditDataType Value) { FUnboundDataType = Value; }
  TAlignment UnboundAlignment() const { return FUnboundAlignment; }
  void SetUnboundAlignment(TAlignment Value);
  TwwEditAlignment EditAlignment() const { return FEditAlignment; }
  void SetEditAlignment(TwwEditAlignment Value);
  int EpochYear() const { return FEpochYear; }
  void SetEpochYear(int Value) { FEpochYear = Value; }
  bool FocusedState() const { return FFocusedState; }

  void ClearMaxLengthIfFieldSize();
  // Writes the text to the record; on failure the edit keeps the focus, all
  // text selected and Modified as it was, and the error passes on.
  void CommitEdit();
  void SetModifiedState(bool Value);
  void Reset();
  bool IsDateEdit();
  bool IsTimeEdit();
  bool IsDateTimeEdit();
  bool CompleteDateOnSpace(char& Key);
  TAlignment EffectiveAlignment();

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  bool EditIfNeeded() override;
  virtual bool EditCanModify();
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  // A character from an input method (beyond ASCII) edits the record as a
  // typed letter does.
  void WideKeyPress(UINT& Key) override;
  // True for a printable character the field does not take.
  bool FieldRefusesChar(char32_t Key);
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void Change() override;
  void DoEnter() override;
  virtual void DataChange(TObject* Sender);
  virtual void EditingChange(TObject* Sender);
  virtual void UpdateData(TObject* Sender);
  void SetFocusedState(bool Value);
  bool NeedsCustomPaint();
  void CustomPaint(HDC DC);
  TCustomGrid* ParentGrid();
  // Sets the platform edit's own read-only state.
  void SetEditReadOnly(bool Value) { TCustomEdit::SetReadOnly(Value); }
  bool FInDataChange = false;

 private:
  void PassKeyToGrid(WORD& Key, TShiftState Shift);
  void DoPaste();
  bool PasteIsTyped(const String& Clip);
  void CMEnter();
  void CMExit();
  std::unique_ptr<TFieldDataLink> FDataLink;
  std::unique_ptr<TControlCanvas> FCanvas;
  TAlignment FAlignment = taLeftJustify;
  TAlignment FUnboundAlignment = taLeftJustify;
  String FUnboundText;
  bool FAutoFillDate = true;
  TwwEditDataType FUnboundDataType = wwDefault;
  int FEpochYear = 0;
  TwwEditAlignment FEditAlignment = eaLeftAlignEditing;
  String FDisplayFormat;
  bool FFocusedState = false;
};

class TwwDBEdit : public TwwDBCustomEdit {
  QUILLA_CLASS(TwwDBEdit, TwwDBCustomEdit)
 public:
  explicit TwwDBEdit(TComponent* AOwner) : TwwDBCustomEdit(AOwner) {}
};
