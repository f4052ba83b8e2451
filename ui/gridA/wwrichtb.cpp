/*
 * Lets the user edit the tab stops of a rich edit's paragraph format in a modal dialog. The stops
 * are read into a list box as formatted measures, and adding or clearing changes that list alone.
 * Only an accepted dialog turns the list back into twips and writes it to the control. Typed
 * positions go through one range check and one insertion routine, whether they come from the set
 * button, Enter or OK.
 */
#include "wwrichtb.h"

#include <memory>

#include "Wwintl.h"
#include "Wwscan.h"
#include "comctl/RichEditApi.h"
#include "wwriched.h"

QUILLA_PUBLISHED(TwwRichTabDialog,
  Field("OKButton", &Self::OKButton),
  Field("GroupBox1", &Self::GroupBox1),
  Field("Edit1", &Self::Edit1),
  Field("ListBox1", &Self::ListBox1),
  Field("Button1", &Self::Button1),
  Field("Button2", &Self::Button2),
  Field("Button3", &Self::Button3),
  Field("Button4", &Self::Button4),
  Method("OKButtonClick", &Self::OKButtonClick),
  Method("SetButtonClick", &Self::SetButtonClick),
  Method("Button2Click", &Self::Button2Click),
  Method("Button4Click", &Self::Button4Click),
  Method("Edit1Enter", &Self::Edit1Enter),
  Method("Edit1Exit", &Self::Edit1Exit),
  Method("Edit1KeyPress", &Self::Edit1KeyPress))

namespace {


// Accepts a number, with or without units, that comes to 0 through 31680 twips; at 1440 twips to
// the inch the upper end is 22 inches.
bool IsValidMeasure(TwwCustomRichEdit* RichEdit, const String& Text) {
  String number = StripMeasureUnits(Text);
  while (!number.empty() && number.front() == ' ') number.erase(0, 1);
  if (!IsFloatText(number)) return false;
  if (number.empty()) return true;
  int twips = RichEdit->MeasureToTwips(Text);
  return twips >= 0 && twips <= 31680;
}

}  // namespace

bool IsValidTabPosition(TwwCustomRichEdit* RichEdit, const String& Text) { return IsValidMeasure(RichEdit, Text); }
bool IsValidIndent(TwwCustomRichEdit* RichEdit, const String& Text) { return IsValidMeasure(RichEdit, Text); }

TwwRichTabDialog::TwwRichTabDialog(TComponent* AOwner) : TForm(AOwner) { InitForm(); }

void TwwRichTabDialog::ApplyIntlTexts() {
  const TwwRichEditTabDlg* texts = GlobalIntl->RichEdit()->TabDialog();
  HelpContext = texts->HelpContext;
  SetCaption(texts->TabDlgCaption);
  GroupBox1->SetCaption(texts->TabGroupBoxCaption);
  Button1->SetCaption(texts->SetTabButtonCaption);
  Button2->SetCaption(texts->ClearTabButtonCaption);
  Button4->SetCaption(texts->ClearAllButtonCaption);
  OKButton->SetCaption(GlobalIntl->BtnOKCaption);
  Button3->SetCaption(GlobalIntl->BtnCancelCaption);
  // Hints need the control's options, so without a RichEdit only the captions are set.
  if (RichEdit && RichEdit->EditorOptions.Contains(reoShowHints)) {
    const std::pair<TControl*, String> hints[] = {{Edit1, texts->TabPositionEditHint},
                                                  {ListBox1, texts->ListBoxHint},
                                                  {Button1, texts->SetButtonHint},
                                                  {Button2, texts->ClearButtonHint},
                                                  {Button4, texts->ClearAllButtonHint}};
    for (const auto& [control, hint] : hints) {
      control->SetHint(hint);
      control->SetShowHint(true);
    }
  }
}

void TwwRichTabDialog::FillTabs() {
  ListBox1->Items()->Clear();
  PARAFORMAT2 pf;
  RichEdit->GetParaFormat(pf);
  // The low 24 bits of an entry hold the position and the high byte its alignment and leader:
  // 0x010005A0 gives 0x5A0, which is 1440 twips.
  for (int i = 0; i < pf.cTabCount && i < MAX_TAB_STOPS; ++i)
    ListBox1->Items()->Add(RichEdit->FormatMeasure(RichEdit->TwipsToMeasure(pf.rgxTabs[i] & 0x00FFFFFF)));
}

// Returns false only for text that is no valid position; empty text and a stop already listed
// count as success, so OK may still close the dialog.
bool TwwRichTabDialog::AddPendingTab() {
  const String text = Edit1->Text();
  if (text.empty()) return true;
  if (!IsValidTabPosition(RichEdit, text)) return false;
  const int twips = RichEdit->MeasureToTwips(text);
  const String shown = RichEdit->FormatMeasure(RichEdit->TwipsToMeasure(twips));
  TStrings* items = ListBox1->Items();
  // Duplicates are matched by their formatted text, so two inputs that display alike are one stop.
  if (items->IndexOf(shown) >= 0) return true;
  int at = items->Count();
  // The new stop goes before the first larger one, which keeps an ascending list in order: 1440
  // added to 720 and 2160 lands at index 1.
  for (int i = 0; i < items->Count(); ++i)
    if (RichEdit->MeasureToTwips(items->Strings(i)) > twips) {
      at = i;
      break;
    }
  items->Insert(at, shown);
  Edit1->SetText("");
  return true;
}

// Positions are converted from the displayed text, and entries beyond MAX_TAB_STOPS are dropped
// from the end of the list.
void TwwRichTabDialog::ApplyTabs() {
  std::vector<int> tabs;
  TStrings* items = ListBox1->Items();
  for (int i = 0; i < items->Count() && static_cast<int>(tabs.size()) < MAX_TAB_STOPS; ++i)
    tabs.push_back(RichEdit->MeasureToTwips(items->Strings(i)));
  RichEdit->SetParaFormat(TwwParaAttributes{paTabStops}, "", false, 0, 0, 0, static_cast<int>(tabs.size()), tabs);
}

void TwwRichTabDialog::SetButtonClick(TObject*) { AddPendingTab(); }

void TwwRichTabDialog::Button2Click(TObject*) {
  // Runs backwards because each deletion shifts the items after it.
  for (int i = ListBox1->Items()->Count() - 1; i >= 0; --i)
    if (ListBox1->Selected(i)) ListBox1->Items()->Delete(i);
}

void TwwRichTabDialog::Button4Click(TObject*) { ListBox1->Items()->Clear(); }

void TwwRichTabDialog::OKButtonClick(TObject*) {
  if (AddPendingTab()) return;
  // A position that cannot be set keeps the dialog open on the edit.
  SetModalResult(mrNone);
  if (Edit1->CanFocus()) Edit1->SetFocus();
}

// While the edit has the focus Enter belongs to it, not to the OK button.
void TwwRichTabDialog::Edit1Enter(TObject*) { OKButton->SetDefault(false); }
void TwwRichTabDialog::Edit1Exit(TObject*) { OKButton->SetDefault(true); }

void TwwRichTabDialog::Edit1KeyPress(TObject*, char& Key) {
  if (Key != '\r') return;
  // Clearing the key keeps the Enter from reaching the edit as a character.
  Key = 0;
  if (Edit1->Text().empty())
    SetModalResult(mrOk);
  else
    AddPendingTab();
}

bool ShowTabDialog(TwwCustomRichEdit* RichEdit) {
  std::unique_ptr<TwwRichTabDialog> dialog(new TwwRichTabDialog(Application));
  // The control must be set before the next two calls, which read its options and paragraph
  // format.
  dialog->RichEdit = RichEdit;
  dialog->ApplyIntlTexts();
  dialog->FillTabs();
  if (dialog->ShowModal() != mrOk) return false;
  dialog->ApplyTabs();
  return true;
}

bool TwwCustomRichEdit::TabDialog() { return ShowTabDialog(this); }
