#include "frmInput.h"

#include "SUITitleBar.h"

QUILLA_PUBLISHED(TfrmInput,
  Field("suiForm1", &Self::suiForm1),
  Field("lbl_prompt", &Self::lbl_prompt),
  Field("edt_value", &Self::edt_value),
  Field("btn1", &Self::btn1),
  Field("btn2", &Self::btn2),
  Method("FormShow", &Self::FormShow))

void TfrmInput::FormShow(TObject* /*Sender*/) {
  // A long prompt leaves room on the right: the edit takes it, and the two
  // buttons are centred again below it.
  int right = edt_value->Left() + edt_value->Width();
  if (ClientWidth() - right > 50) {
    edt_value->SetWidth(ClientWidth() - 50 - edt_value->Left());
    int both = btn1->Width() + btn2->Width();
    btn1->SetLeft((Width() - both - 16) / 2);
    btn2->SetLeft(btn1->Left() + btn1->Width() + 16);
  }
  int border = static_cast<int>(Perform(SUIM_GETBORDERWIDTH, 0, 0));
  if (border > 6) SetBounds(Left(), Top(), Width() + 2 * border, Height() + 2 * border);
}
