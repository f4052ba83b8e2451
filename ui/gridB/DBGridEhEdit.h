// The data grid's in-place editor: the base grid's editor with the current
// column's buttons at its right edge (the drop-down button of a pick-list
// column and the column's visible edit buttons) and the pick list that drops
// down under the cell.
#pragma once

#include <vector>

#include "gridB/DBGridEh.h"
#include "vcl/StdCtrls.h"

class TDBGridInplaceEdit;

// The dropped list: a top-most tool window that never takes the focus.
// A press selects and captures the mouse; a release inside takes the entry.
class TPopupListboxEh : public TCustomListBox {
  QUILLA_CLASS(TPopupListboxEh, TCustomListBox)
 public:
  TPopupListboxEh(TComponent* AOwner, TDBGridInplaceEdit* Editor);
  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  TDBGridInplaceEdit* FEditor;
};

class TDBGridInplaceEdit : public TInplaceEditEh {
  QUILLA_CLASS(TDBGridInplaceEdit, TInplaceEditEh)
 public:
  explicit TDBGridInplaceEdit(TComponent* AOwner);
  TCustomDBGridEh* DBGrid() const { return static_cast<TCustomDBGridEh*>(Grid()); }
  // The current column of the grid (the one being edited).
  TColumnEh* Column() const;

  // The width kept at the right for the buttons.
  int ButtonsWidth() const { return FButtonsWidth; }
  // The main (drop-down) button: a pick list, or the list of a lookup
  // column that has one, to choose from.
  bool HasDropDownButton() const;
  // Button Index (-1 the main one) in client coordinates.
  TRect ButtonRect(int Index) const;
  // -1 the main button, 0.. a visible edit button, -2 none.
  int ButtonAt(int X, int Y) const;

  bool ListVisible() const { return FListVisible; }
  TPopupListboxEh* PickListBox() const { return FList; }
  void DropDown();
  // Hides the list; with Accept its chosen entry becomes the editor's text.
  void CloseUp(bool Accept);

  void AdjustEditRect() override;
  void LoadFromGrid() override;
  // The key of the lookup entry last taken from the list, while the editor
  // still holds that entry's Text: entries of the same text keep their own
  // keys.
  bool ChosenKey(const String& Text, Variant& Key) const;

 protected:
  void WndProc(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;

 private:
  void PaintButtons();
  void ButtonPressed(int Index);
  // The texts the list offers, and for a lookup column the key of each.
  void FillList(TColumnEh* Column);
  bool LookupKeyDown(WORD Key, TShiftState Shift);
  std::vector<Variant> FListKeys;
  bool FHasChosenKey = false;
  Variant FChosenKey;
  String FChosenText;
  // The press that opened the list keeps the click that ends it from
  // closing the list again.
  bool FSuppressClickCloseUp = false;
  TPopupListboxEh* FList = nullptr;
  bool FListVisible = false;
  int FButtonsWidth = 0;
  int FPressedButton = -2;
  // The character of a key that closed the list is not typed.
  bool FSwallowChar = false;
};
