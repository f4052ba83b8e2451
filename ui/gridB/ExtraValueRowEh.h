// The special row: one extra row that a lookup list or a grid column shows
// above its data rows, standing for a value of its own (typically "no
// value"). The owner draws and selects it; this object describes it.
#pragma once

#include "classes/Classes.h"
#include "db/Variants.h"
#include "vcl/Graphics.h"

class TSpecRowEh : public TPersistent {
  QUILLA_CLASS(TSpecRowEh, TPersistent)
 public:
  explicit TSpecRowEh(TPersistent* Owner);
  ~TSpecRowEh() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() const override { return FOwner; }

  // The cell texts as entered: cells separated by ";", a cell in double
  // quotes may hold ";".
  const String& CellsText() const { return FCellsText; }
  void SetCellsText(const String& Value);
  // The text of cell Index, empty outside the cells.
  String CellTextAt(int Index) const;
  int CellCount() const { return FCellStrings->Count(); }
  // The own colour once set, else the owning control's.
  TColor Color() const;
  void SetColor(TColor Value);
  bool ColorIsOwn() const { return FColorIsOwn; }
  // The own font once changed, else a copy of the owning control's.
  TFont* Font() const;
  void SetFont(TFont* Value);
  bool FontIsOwn() const { return FFontIsOwn; }
  int ShortCut() const { return FShortCut; }
  void SetShortCut(int Value) { FShortCut = Value; }
  bool ShowIfNotInKeyList() const { return FShowIfNotInKeyList; }
  void SetShowIfNotInKeyList(bool Value);
  // The value the row stands for (Null by default; a form file writes it
  // only when it is not Null).
  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Kept by the owning control.
  bool Selected = false;

  TNotifyEvent OnChangeNotify;
  // Changes between HoldChanges and the matching ReleaseChanges notify once.
  void HoldChanges() { ++FChangeHoldCount; }
  void ReleaseChanges();
  void NotifyRowChange();

  // Splits Text into cells as CellsText does.
  static void ParseCellsText(TStrings* Strings, const String& Text);

 private:
  TFont* OwnerFont() const;
  void FontChanged(TObject*);
  TPersistent* FOwner;
  std::unique_ptr<TStringList> FCellStrings;
  String FCellsText;
  TColor FColor = clWindow;
  std::unique_ptr<TFont> FFont;
  int FShortCut = 32814;  // Alt+Delete
  bool FShowIfNotInKeyList = true;
  int FChangeHoldCount = 0;
  Variant FValue;
  bool FVisible = false;
  bool FColorIsOwn = false;
  bool FFontIsOwn = false;
};
