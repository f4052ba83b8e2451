// Helpers shared by the forms of the common dialogs: a dialog-style form
// and one-line creation of its labels, edits, buttons and lists.
#pragma once

#include "vcl/CommDlg.h"
#include "vcl/StdCtrls.h"

namespace commdlg {

// True when the dialogs speak Chinese (the program's language).
inline bool Chinese() { return MsgDlgLanguage == mlChinese; }
inline String Tr(const char* chinese, const char* english) { return Chinese() ? chinese : english; }

// A fixed-size dialog form of the given client size, centred on the screen.
class TDialogForm : public TForm {
 public:
  TDialogForm(const String& Caption, int ClientW, int ClientH);

  TLabel* AddLabel(const String& Caption, int X, int Y, int W = -1);
  TEdit* AddEdit(int X, int Y, int W, const String& Text = "");
  TButton* AddButton(const String& Caption, int X, int Y, int W, int H, TModalResult Result = mrNone);
  TComboBox* AddCombo(int X, int Y, int W, TComboBoxStyle Style = csDropDownList);
  TListBox* AddList(int X, int Y, int W, int H);
  TCheckBox* AddCheck(const String& Caption, int X, int Y, int W, bool Checked = false);
  TRadioButton* AddRadio(const String& Caption, int X, int Y, int W, bool Checked = false);
  // The OK (default) and Cancel buttons, side by side from (X, Y).
  void AddOkCancel(int X, int Y, const String& OkCaption = "");
  TButton* OkButton = nullptr;
  TButton* CancelButton = nullptr;
};

// A warning box over the dialog; it stays open.
void Warn(const String& Text);

}  // namespace commdlg
