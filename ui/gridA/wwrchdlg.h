// The paragraph dialog of the rich edit: alignment, indents, spacing before
// and after, and line spacing of the current paragraph, as measures in the
// rich edit's units.
#pragma once

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "Wwdbcomb.h"

class TwwCustomRichEdit;

class TwwRichParagraphDialog : public TForm {
  QUILLA_CLASS(TwwRichParagraphDialog, TForm)
 public:
  explicit TwwRichParagraphDialog(TComponent* AOwner);

  TButton* OKBtn = nullptr;
  TButton* CancelBtn = nullptr;
  TPanel* Panel1 = nullptr;
  TLabel* Label4 = nullptr;
  TwwDBComboBox* AlignmentCombo = nullptr;
  TLabel* GroupBox1 = nullptr;
  TBevel* Bevel1 = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* LeftEdit = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* RightEdit = nullptr;
  TLabel* Label3 = nullptr;
  TEdit* FirstLineEdit = nullptr;
  TLabel* SpacingGroup = nullptr;
  TBevel* Bevel2 = nullptr;
  TLabel* BeforeParagraphLabel = nullptr;
  TEdit* BeforeParagraphEdit = nullptr;
  TLabel* AfterParagraphLabel = nullptr;
  TEdit* AfterParagraphEdit = nullptr;
  TLabel* WithinParagraphLabel = nullptr;
  TComboBox* LineSpacingComboBox = nullptr;
  TLabel* WithinParagraphAt = nullptr;
  TEdit* WithinParagraphEdit = nullptr;
  // The rich edit being formatted.
  TwwCustomRichEdit* RichEdit = nullptr;

  void ApplyIntlTexts();
  // Shows the current paragraph's format.
  void FillFormat();
  // The first edit whose text is not a valid measure, or null.
  TEdit* FirstInvalidEdit();
  // Writes the dialog's values to the paragraph.
  void ApplyFormat();

  void FormCreate(TObject* Sender);
  void OKClick(TObject* Sender);
  void LineSpacingComboBoxChange(TObject* Sender);
  void LineSpacingComboBoxClick(TObject* Sender);
  void WithinParagraphEditKeyPress(TObject* Sender, char& Key);
};

// Runs the dialog for the rich edit; true when the user confirmed.
bool ShowParagraphDialog(TwwCustomRichEdit* RichEdit);
