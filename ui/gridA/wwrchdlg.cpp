/*
 * Shows a modal form with the current paragraph's format as measures in the rich edit's unit and
 * writes them back when the user confirms. ShowParagraphDialog drives it in a fixed order:
 * RichEdit is set, ApplyIntlTexts fills the lists, FillFormat reads the paragraph, the form runs,
 * and ApplyFormat writes. FillFormat finds the alignment by its caption, so the list must be
 * filled first. While the form is open, the line-spacing handlers keep the rule and its value in
 * step, and OKClick holds the form open as long as FirstInvalidEdit finds bad text.
 */
#include "wwrchdlg.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Wwintl.h"
#include "comctl/RichEditApi.h"
#include "wwrichtb.h"
#include "wwriched.h"

QUILLA_PUBLISHED(TwwRichParagraphDialog,
  Field("OKBtn", &Self::OKBtn),
  Field("CancelBtn", &Self::CancelBtn),
  Field("Panel1", &Self::Panel1),
  Field("Label4", &Self::Label4),
  Field("AlignmentCombo", &Self::AlignmentCombo),
  Field("GroupBox1", &Self::GroupBox1),
  Field("Bevel1", &Self::Bevel1),
  Field("Label1", &Self::Label1),
  Field("LeftEdit", &Self::LeftEdit),
  Field("Label2", &Self::Label2),
  Field("RightEdit", &Self::RightEdit),
  Field("Label3", &Self::Label3),
  Field("FirstLineEdit", &Self::FirstLineEdit),
  Field("SpacingGroup", &Self::SpacingGroup),
  Field("Bevel2", &Self::Bevel2),
  Field("BeforeParagraphLabel", &Self::BeforeParagraphLabel),
  Field("BeforeParagraphEdit", &Self::BeforeParagraphEdit),
  Field("AfterParagraphLabel", &Self::AfterParagraphLabel),
  Field("AfterParagraphEdit", &Self::AfterParagraphEdit),
  Field("WithinParagraphLabel", &Self::WithinParagraphLabel),
  Field("LineSpacingComboBox", &Self::LineSpacingComboBox),
  Field("WithinParagraphAt", &Self::WithinParagraphAt),
  Field("WithinParagraphEdit", &Self::WithinParagraphEdit),
  Method("FormCreate", &Self::FormCreate),
  Method("OKClick", &Self::OKClick),
  Method("LineSpacingComboBoxChange", &Self::LineSpacingComboBoxChange),
  Method("LineSpacingComboBoxClick", &Self::LineSpacingComboBoxClick),
  Method("WithinParagraphEditKeyPress", &Self::WithinParagraphEditKeyPress))

namespace {

// Line-spacing rules as the list shows them.
enum { kSingle, kOneAndHalf, kDouble, kAtLeast, kExactly, kMultiple };


}  // namespace

TwwRichParagraphDialog::TwwRichParagraphDialog(TComponent* AOwner) : TForm(AOwner) { InitForm(); }

void TwwRichParagraphDialog::FormCreate(TObject*) {}

// Needs RichEdit set beforehand: its options decide on the hints and the justify entry. With a
// null RichEdit the option set is empty, so neither appears.
void TwwRichParagraphDialog::ApplyIntlTexts() {
  const TwwRichEditParagraphDlg* t = GlobalIntl->RichEdit()->ParagraphDialog();
  HelpContext = t->HelpContext;
  SetCaption(t->ParagraphDlgCaption);
  OKBtn->SetCaption(GlobalIntl->BtnOKCaption);
  CancelBtn->SetCaption(GlobalIntl->BtnCancelCaption);
  GroupBox1->SetCaption(t->IndentationGroupBoxCaption);
  Label1->SetCaption(t->LeftEditCaption);
  Label2->SetCaption(t->RightEditCaption);
  Label3->SetCaption(t->FirstLineEditCaption);
  Label4->SetCaption(t->AlignmentCaption);
  SpacingGroup->SetCaption(t->SpacingGroupCaption);
  BeforeParagraphLabel->SetCaption(t->BeforeParagraphCaption);
  AfterParagraphLabel->SetCaption(t->AfterParagraphCaption);
  WithinParagraphLabel->SetCaption(t->WithinParagraphCaption);
  WithinParagraphAt->SetCaption(t->WithinParagraphAtCaption);
  const TwwRichEditOptions options = RichEdit ? RichEdit->EditorOptions : TwwRichEditOptions{};
  if (options.Contains(reoShowHints)) {
    const std::pair<TControl*, String> hints[] = {{LeftEdit, t->LeftEditHint},
                                                  {RightEdit, t->RightEditHint},
                                                  {FirstLineEdit, t->FirstLineEditHint},
                                                  {AlignmentCombo, t->AlignmentHint}};
    for (const auto& [control, hint] : hints) {
      control->SetHint(hint);
      control->SetShowHint(true);
    }
  }
  TStrings* align = AlignmentCombo->Items();
  align->Clear();
  align->Add(t->AlignLeft);
  align->Add(t->AlignCenter);
  align->Add(t->AlignRight);
  if (options.Contains(reoShowJustifyButton)) align->Add(t->AlignJustify);
  AlignmentCombo->FillDropDownList();
  // The order must match the enum at the top, because the list index is used directly as the
  // paragraph's line-spacing rule: index 4 is both Exactly and rule 4. An empty translation falls
  // back to the English text.
  const std::pair<String, const char*> spacing[] = {{t->SpacingSingle, "Single"},   {t->Spacing1_5, "1.5 Lines"},
                                                    {t->SpacingDouble, "Double"},   {t->SpacingAtLeast, "At least"},
                                                    {t->SpacingExactly, "Exactly"}, {t->SpacingMultiple, "Multiple"}};
  TStrings* rules = LineSpacingComboBox->Items();
  rules->Clear();
  for (const auto& [text, fallback] : spacing) rules->Add(text.empty() ? String(fallback) : text);
}

void TwwRichParagraphDialog::FillFormat() {
  int offset = 0, right = 0, start = 0;
  RichEdit->GetParaIndents(offset, right, start);
  auto rounded = [this](int Steps, int Twips) {
    return RichEdit->FormatMeasureRounded(Steps, RichEdit->TwipsToMeasure(Twips));
  };
  LeftEdit->SetText(rounded(0, start + offset));
  FirstLineEdit->SetText(rounded(0, -offset));
  RightEdit->SetText(rounded(0, right));

  PARAFORMAT2 pf;
  RichEdit->GetParaFormat(pf);
  // The spacing members came with version 2 of the control; below that the four spacing controls
  // show neutral values and are disabled.
  if (RichEdit->RichEditVersion > 1) {
    BeforeParagraphEdit->SetText(rounded(100, pf.dySpaceBefore));
    AfterParagraphEdit->SetText(rounded(100, pf.dySpaceAfter));
    // Keeps the rule within the list's six entries; a stored 7 would select Multiple.
    const int rule = std::clamp<int>(pf.bLineSpacingRule, kSingle, kMultiple);
    LineSpacingComboBox->SetItemIndex(rule);
    // Multiple counts in twentieths of a line, so a stored 30 shows as 1.5. At least and Exactly
    // hold twips and are shown as measures.
    if (rule == kMultiple)
      WithinParagraphEdit->SetText(FloatToStr(pf.dyLineSpacing / 20.0));
    else if (rule == kAtLeast || rule == kExactly)
      WithinParagraphEdit->SetText(rounded(100, pf.dyLineSpacing));
    else
      WithinParagraphEdit->SetText("");
  } else {
    BeforeParagraphEdit->SetText("0");
    AfterParagraphEdit->SetText("0");
    WithinParagraphEdit->SetText("");
    LineSpacingComboBox->SetItemIndex(kSingle);
    for (TWinControl* c : std::initializer_list<TWinControl*>{BeforeParagraphEdit, AfterParagraphEdit,
                                                               WithinParagraphEdit, LineSpacingComboBox})
      c->SetEnabled(false);
  }

  const TwwRichEditParagraphDlg* t = GlobalIntl->RichEdit()->ParagraphDialog();
  // Centre is the starting choice, so it also stands for an alignment the tests below do not name.
  // A value of 0, no alignment given, counts as left.
  String align = t->AlignCenter;
  if (pf.wAlignment == PFA_JUSTIFY)
    align = t->AlignJustify;
  else if (pf.wAlignment == PFA_LEFT || pf.wAlignment == 0)
    align = t->AlignLeft;
  else if (pf.wAlignment == PFA_RIGHT)
    align = t->AlignRight;
  AlignmentCombo->SetItemIndex(AlignmentCombo->Items()->IndexOf(align));
}

void TwwRichParagraphDialog::LineSpacingComboBoxClick(TObject*) { WithinParagraphEdit->SetText(""); }

// Puts in a starting value that fits the chosen rule: a measure for At least and Exactly, a line
// count for Multiple, nothing for the fixed rules.
void TwwRichParagraphDialog::LineSpacingComboBoxChange(TObject*) {
  const int rule = LineSpacingComboBox->ItemIndex();
  if (rule == kAtLeast || rule == kExactly) {
    // One sixth of an inch, cut to hundredths of the unit.
    double sixth = 1.0 / 6;
    if (RichEdit->MeasurementUnits() == muCentimeters) sixth *= 2.537;
    // A sixth is 0.1667 inch, shown as 0.16; in centimetres it comes to 0.42.
    WithinParagraphEdit->SetText(RichEdit->FormatMeasure(std::trunc(sixth * 100) / 100));
  } else if (rule == kMultiple) {
    WithinParagraphEdit->SetText("1");
  } else {
    WithinParagraphEdit->SetText("");
  }
}

// Typing a value under Single, 1.5 Lines or Double, which take none, switches the rule to
// Multiple. Control characters such as backspace lie below the space and leave the rule alone.
void TwwRichParagraphDialog::WithinParagraphEditKeyPress(TObject*, char& Key) {
  if (Key >= ' ' && LineSpacingComboBox->ItemIndex() <= kDouble) LineSpacingComboBox->SetItemIndex(kMultiple);
}

// The edits are checked in the order Left, First line, Right, Before,
// After and (when filled) the line-spacing value.
TEdit* TwwRichParagraphDialog::FirstInvalidEdit() {
  // A measure is never negative, the first line's indent included.
  for (TEdit* edit : {LeftEdit, FirstLineEdit, RightEdit, BeforeParagraphEdit, AfterParagraphEdit})
    if (!IsValidIndent(RichEdit, edit->Text())) return edit;
  // An empty value passes, since ApplyFormat has a substitute for it.
  if (!WithinParagraphEdit->Text().empty() && !IsValidIndent(RichEdit, WithinParagraphEdit->Text()))
    return WithinParagraphEdit;
  return nullptr;
}

// The button sets the form's modal result before this handler runs, so putting it back to mrNone
// keeps the form open, with the focus on the rejected edit. Valid input needs no action here.
void TwwRichParagraphDialog::OKClick(TObject*) {
  TEdit* invalid = FirstInvalidEdit();
  if (!invalid) return;
  SetModalResult(mrNone);
  if (invalid->CanFocus()) invalid->SetFocus();
}

void TwwRichParagraphDialog::ApplyFormat() {
  const int left = RichEdit->MeasureToTwips(LeftEdit->Text());
  const int first = RichEdit->MeasureToTwips(FirstLineEdit->Text());
  const int right = RichEdit->MeasureToTwips(RightEdit->Text());
  const int offset = std::min(-first, left);
  const int start = first + left;
  TwwParaAttributes mask{paStartIndent, paRightIndent, paOffset};
  // A paragraph whose alignment the list cannot show (justified without the
  // justify entry) keeps its alignment instead of turning centred.
  const String align = AlignmentCombo->ItemIndex() >= 0 ? AlignmentCombo->Text() : String();
  if (!align.empty()) mask << paAlignment;
  int before = 0, after = 0, spacing = 0;
  const int rule = std::max(0, LineSpacingComboBox->ItemIndex());
  // Below version 2 the spacing values stay 0 and their attributes stay out of the mask, so the
  // paragraph's spacing is not asked to change.
  if (RichEdit->RichEditVersion > 1) {
    mask << paSpaceBefore << paSpaceAfter << paLineSpacing;
    before = RichEdit->MeasureToTwips(BeforeParagraphEdit->Text());
    after = RichEdit->MeasureToTwips(AfterParagraphEdit->Text());
    const String value = WithinParagraphEdit->Text();
    if (rule == kMultiple) {
      double lines = 0;
      // 1.5 lines become 30 twentieths; text that is not a number counts as one line, 20.
      spacing = TryStrToFloat(StripMeasureUnits(value), lines) ? static_cast<int>(std::trunc(lines * 20)) : 20;
    } else {
      spacing = value.empty() ? 0 : RichEdit->MeasureToTwips(value);
    }
  }
  RichEdit->SetParaFormat(mask, align, false, offset, right, start, 0, {}, before, after, spacing, rule);
}

// RichEdit must not be null, as FillFormat uses it unchecked. Cancelling returns false with the
// paragraph untouched, because nothing is written before ApplyFormat.
bool ShowParagraphDialog(TwwCustomRichEdit* RichEdit) {
  std::unique_ptr<TwwRichParagraphDialog> dialog(new TwwRichParagraphDialog(Application));
  dialog->RichEdit = RichEdit;
  dialog->ApplyIntlTexts();
  dialog->FillFormat();
  if (dialog->ShowModal() != mrOk) return false;
  dialog->ApplyFormat();
  return true;
}

bool TwwCustomRichEdit::ParagraphDialog() { return ShowParagraphDialog(this); }
