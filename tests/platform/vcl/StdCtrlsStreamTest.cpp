/*
 * Reads a form's text description into the live form the fixture has already shown, then checks
 * the resulting controls through their C++ getters. The same form is then written back to text and
 * searched for a few fragments, so reading and writing are both exercised on one set of controls.
 */
#include "StdCtrlsTestUtil.h"
#include "classes/Streaming.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Mask.h"

namespace {

using StdCtrlsStream = VclFormTest;

// A form file may declare every wrapper with its published properties.
TEST_F(StdCtrlsStream, FormTextDeclaresTheControls) {
  // lbName names edName as its FocusControl before edName is declared, so the reference can only
  // be settled once the later object exists.
  const char* text = R"(object Form1: TForm
  Left = 40
  Top = 40
  Width = 420
  Height = 320
  Caption = 'Members'
  object lbName: TLabel
    Left = 8
    Top = 12
    Caption = '&Name'
    FocusControl = edName
  end
  object edName: TEdit
    Left = 60
    Top = 8
    Width = 120
    MaxLength = 6
    PasswordChar = '*'
    TabOrder = 0
    Text = 'abc'
  end
  object cbKind: TComboBox
    Left = 60
    Top = 36
    Style = csDropDownList
    Items.Strings = (
      'Cash'
      'Card')
    ItemIndex = 1
    TabOrder = 1
  end
  object pnTop: TPanel
    Left = 200
    Top = 8
    BevelOuter = bvLowered
    Caption = 'Panel'
    object ckVip: TCheckBox
      Left = 4
      Top = 4
      Caption = 'VIP'
      Checked = True
    end
  end
  object rgPay: TRadioGroup
    Left = 8
    Top = 70
    Width = 180
    Height = 80
    Caption = 'Pay'
    Columns = 2
    Items.Strings = (
      'One'
      'Two'
      'Three')
    ItemIndex = 2
  end
  object btOK: TBitBtn
    Left = 8
    Top = 160
    Kind = bkOK
  end
  object meDate: TMaskEdit
    Left = 8
    Top = 200
    EditMask = '0000-00-00;1;_'
    Text = '20130601'
  end
  object mmNote: TMemo
    Left = 200
    Top = 60
    Lines.Strings = (
      'first'
      'second')
    ScrollBars = ssVertical
  end
end
)";
  ReadComponentText(text, form);
  // The lookup goes through the form even for ckVip, which is nested in pnTop. A missing name or a
  // different class gives null here.
  auto* ed = dynamic_cast<TEdit*>(form->FindComponent("edName"));
  auto* cb = dynamic_cast<TComboBox*>(form->FindComponent("cbKind"));
  auto* lb = dynamic_cast<TLabel*>(form->FindComponent("lbName"));
  auto* ck = dynamic_cast<TCheckBox*>(form->FindComponent("ckVip"));
  auto* rg = dynamic_cast<TRadioGroup*>(form->FindComponent("rgPay"));
  auto* bt = dynamic_cast<TBitBtn*>(form->FindComponent("btOK"));
  auto* me = dynamic_cast<TMaskEdit*>(form->FindComponent("meDate"));
  auto* mm = dynamic_cast<TMemo*>(form->FindComponent("mmNote"));
  // ASSERT rather than EXPECT, since the lines below dereference these pointers.
  ASSERT_TRUE(ed && cb && lb && ck && rg && bt && me && mm);
  EXPECT_EQ(ed->Text(), "abc");
  EXPECT_EQ(ed->MaxLength(), 6);
  EXPECT_EQ(ed->PasswordChar(), '*');
  EXPECT_EQ(lb->FocusControl(), ed);
  EXPECT_EQ(cb->Items()->Count(), 2);
  EXPECT_EQ(cb->ItemIndex(), 1);
  // Indexes count from 0, so ItemIndex 1 of Cash, Card shows Card.
  EXPECT_EQ(cb->Text(), "Card");
  EXPECT_EQ(ck->Parent()->Name(), "pnTop");
  EXPECT_TRUE(ck->Checked());
  EXPECT_EQ(rg->ItemIndex(), 2);
  EXPECT_TRUE(rg->Buttons(2)->Checked());
  // The text sets only Kind for btOK; the caption and the modal result both follow from bkOK.
  EXPECT_EQ(bt->Caption(), "OK");
  EXPECT_EQ(bt->ModalResult(), mrOk);
  // The mask puts its dashes into the eight digits: 20130601 reads back as 2013-06-01.
  EXPECT_EQ(me->Text(), "2013-06-01");
  EXPECT_EQ(mm->Lines()->Count(), 2);
  // Written back, the form text keeps what differs from the defaults.
  String out = WriteComponentText(form);
  EXPECT_NE(out.find("MaxLength = 6"), String::npos);
  EXPECT_NE(out.find("Kind = bkOK"), String::npos);
  EXPECT_NE(out.find("Style = csDropDownList"), String::npos);
  // The radio group's buttons come from its Items, so they must not appear as objects of their
  // own.
  EXPECT_EQ(out.find("object TGroupButton"), String::npos);
}

}  // namespace
