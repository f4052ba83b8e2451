// The masked edit: an edit whose text follows an edit mask.
//
// A mask is "format;save;blank". In the format, 0 is a required digit, 9 an
// optional digit, # an optional digit or sign, L/l a required/optional
// letter, A/a a required/optional letter or digit, C/c a required/optional
// character; > and < turn what follows to upper or lower case (<> ends it);
// \ makes the next character a literal, _ stands for a blank; ! is accepted
// and ignored; anything else is a literal. save is 1 when Text keeps the
// literals (0 leaves them out), blank the character shown in empty places
// ('_' by default).
#pragma once

#include <vector>

#include "vcl/StdCtrls.h"

// The error of a masked edit left with a required place empty.
QUILLA_EXCEPTION(EDBEditError, Exception)

// Puts Value (the characters that go in the places, or a text with the
// literals when the mask saves them) through the mask.
String FormatMaskText(const String& EditMask, const String& Value);

// One place of a parsed mask: a literal, or a place for a typed character.
struct TMaskPlace {
  bool literal = false;
  String ch;         // the literal, or what was typed (empty: blank)
  char kind = 0;     // 0 9 # L l A a C c
  int caseMode = 0;  // 1 upper, -1 lower
};

class TCustomMaskEdit : public TCustomEdit {
  QUILLA_CLASS(TCustomMaskEdit, TCustomEdit)
 public:
  explicit TCustomMaskEdit(TComponent* AOwner);

  String EditMask() const { return FEditMask; }
  void SetEditMask(const String& Value);
  bool IsMasked() const { return !FPlaces.empty(); }
  // The text as shown, blanks included.
  String EditText() const;
  void SetEditText(const String& Value);
  // The text without blanks, and without the literals unless the mask saves them.
  String GetText() const override;
  // Raises EDBEditError when a required place is empty.
  virtual void ValidateEdit();
  // Gives back the text the edit had when it got the focus.
  void Reset();

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoEnter() override;
  void DoExit() override;
  void CreateWnd() override;

 private:
  using Place = TMaskPlace;
  void Show(int caretPlace);
  int CaretPlace();
  int NextPlace(int from) const;
  void TypeAt(int place, const String& ch);
  void ClearPlaces(int from, int to);
  int ByteOfPlace(int place) const;
  void SetFromValue(const String& Value);
  void WMSetText(TMessage& Message);
  void WMCharMask(TWMKey& Message);
  void WMPaste(TMessage& Message);
  void WMCutClear(TMessage& Message);

  String FEditMask;
  std::vector<Place> FPlaces;
  bool FSaveLiterals = true;
  String FBlank = "_";
  String FOldText;
  bool FShowing = false;

 public:
  BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_SETTEXT, TMessage, WMSetText)
    VCL_MESSAGE_HANDLER(WM_CHAR, TWMKey, WMCharMask)
    VCL_MESSAGE_HANDLER(WM_PASTE, TMessage, WMPaste)
    VCL_MESSAGE_HANDLER(WM_CUT, TMessage, WMCutClear)
    VCL_MESSAGE_HANDLER(WM_CLEAR, TMessage, WMCutClear)
  END_MESSAGE_MAP(TCustomEdit)
};

class TMaskEdit : public TCustomMaskEdit {
  QUILLA_CLASS(TMaskEdit, TCustomMaskEdit)
 public:
  explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
};
