// The tab-stop dialog of the rich edit: lists the current paragraph's tab
// stops as measures, sets and clears them, and applies them on OK.
#pragma once

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TwwCustomRichEdit;

class TwwRichTabDialog : public TForm {
  QUILLA_CLASS(TwwRichTabDialog, TForm)
 public:
  explicit TwwRichTabDialog(TComponent* AOwner);

  TButton* OKButton = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TEdit* Edit1 = nullptr;
  TListBox* ListBox1 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;
  TButton* Button3 = nullptr;
  TButton* Button4 = nullptr;
  // The rich edit being formatted.
  TwwCustomRichEdit* RichEdit = nullptr;

  void ApplyIntlTexts();
  // Lists the tab stops of the rich edit's current paragraph.
  void FillTabs();
  // Writes the listed stops (at most 32, in list order) to the paragraph.
  void ApplyTabs();
  // Adds the edit's measure in its place in the list; false when the text is
  // not a valid position (it then stays in the edit).
  bool AddPendingTab();

  void OKButtonClick(TObject* Sender);
  void SetButtonClick(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void Edit1Enter(TObject* Sender);
  void Edit1Exit(TObject* Sender);
  void Edit1KeyPress(TObject* Sender, char& Key);
};

// Runs the dialog for the rich edit; true when the user confirmed.
bool ShowTabDialog(TwwCustomRichEdit* RichEdit);

// Measure texts accepted by the tab and paragraph dialogs: empty, or a number
// with an optional unit suffix whose twips lie in 0..31680 (22 inches).
bool IsValidTabPosition(TwwCustomRichEdit* RichEdit, const String& Text);
bool IsValidIndent(TwwCustomRichEdit* RichEdit, const String& Text);
