/*
 * Fills one form with many kinds of control in different states, saves the window as a PNG and
 * reads it back. The controls are placed in three columns, with the focus set last so that the
 * picture shows it. Messages are pumped and the screen composed before saving, as the file and the
 * sampled pixel depend on finished drawing. The checks cover the width of the picture and the
 * highlight of one list row.
 */
#include <cstdint>

#include "StdCtrlsTestUtil.h"
#include "vcl/Buttons.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Mask.h"

namespace {

using StdCtrlsGallery = VclFormTest;

// The wrappers on one form in their normal, focused and disabled states, as
// a picture to look at; the checks only make sure that it was drawn.
TEST_F(StdCtrlsGallery, ClassicFormPicture) {
  form->SetBounds(30, 30, 600, 420);
  form->SetCaption("Gallery");
  // Returns the label too, though the calls below only need it to be placed.
  auto label = [&](const char* text, int x, int y) {
    auto* l = Make<TLabel>(x, y);
    l->SetCaption(text);
    return l;
  };
  label("&Member:", 10, 14);
  auto* name = Make<TEdit>(80, 10, 150, -1);
  name->SetText("张三 focused");
  label("Disabled:", 10, 42);
  auto* off = Make<TEdit>(80, 38, 150, -1);
  off->SetText("Cannot edit");
  off->SetEnabled(false);
  label("Password:", 10, 70);
  auto* pw = Make<TEdit>(80, 66, 150, -1);
  pw->SetPasswordChar('*');
  pw->SetText("secret");
  label("Date:", 10, 98);
  auto* date = Make<TMaskEdit>(80, 94, 150, -1);
  date->SetEditMask("0000-00-00;1;_");
  // The date stops after the month, so the day places remain blank and show the mask's
  // underscores.
  date->SetText("2013-06");
  auto* memo = Make<TMemo>(10, 124, 220, 60);
  memo->SetScrollBars(ssVertical);
  memo->Lines()->Add("备注: a memo whose words wrap at the edge of the control");
  memo->Lines()->Add("Second line");

  auto* group = Make<TGroupBox>(10, 192, 220, 90);
  group->SetCaption("Options");
  // The controls of the group are built by hand because their parent is the group, not the form.
  // Their positions count from the group's corner, and the form still owns them.
  auto* c1 = new TCheckBox(form);
  c1->SetParent(group);
  c1->SetBounds(10, 18, 120, 17);
  c1->SetCaption("Checked");
  c1->SetChecked(true);
  auto* c2 = new TCheckBox(form);
  c2->SetParent(group);
  c2->SetBounds(10, 38, 120, 17);
  c2->SetCaption("Disabled");
  c2->SetEnabled(false);
  auto* r1 = new TRadioButton(form);
  r1->SetParent(group);
  r1->SetBounds(10, 58, 90, 17);
  r1->SetCaption("Dine in");
  r1->SetChecked(true);
  // Shares its parent with r1, so the two exclude each other, and r1 stays the checked one.
  auto* r2 = new TRadioButton(form);
  r2->SetParent(group);
  r2->SetBounds(110, 58, 90, 17);
  r2->SetCaption("Take away");

  auto* ok = Make<TButton>(10, 292, 75, 25);
  ok->SetCaption("OK");
  ok->SetDefault(true);
  auto* dis = Make<TButton>(95, 292, 75, 25);
  dis->SetCaption("Disabled");
  dis->SetEnabled(false);
  auto* bit = Make<TBitBtn>(10, 325, 90, 28);
  bit->SetKind(bkOK);
  auto* bit2 = Make<TBitBtn>(110, 325, 90, 28);
  bit2->SetKind(bkCancel);
  auto* sp1 = Make<TSpeedButton>(10, 360, 40, 24);
  sp1->SetCaption("B");
  // sp1 and sp2 have the same group number, so only one of them is down at a time; sp3 is left out
  // of the group.
  sp1->SetGroupIndex(1);
  sp1->SetDown(true);
  auto* sp2 = Make<TSpeedButton>(52, 360, 40, 24);
  sp2->SetCaption("I");
  sp2->SetGroupIndex(1);
  auto* sp3 = Make<TSpeedButton>(94, 360, 40, 24);
  sp3->SetCaption("Flat");
  sp3->SetFlat(true);

  auto* list = Make<TListBox>(250, 10, 150, 110);
  for (int i = 0; i < 12; ++i) list->Items()->Add("菜品 " + IntToStr(i));
  // Row 2 is the one whose highlight is sampled at the end, so a change here must be followed
  // there.
  list->SetItemIndex(2);
  auto* combo = Make<TComboBox>(250, 130, 150, -1);
  combo->SetStyle(csDropDownList);
  combo->Items()->Add("现金");
  combo->Items()->Add("银行卡");
  combo->SetItemIndex(0);
  auto* combo2 = Make<TComboBox>(250, 160, 150, -1);
  combo2->SetText("Editable");
  auto* combo3 = Make<TComboBox>(250, 190, 150, -1);
  combo3->SetText("Disabled");
  combo3->SetEnabled(false);
  auto* rg = Make<TRadioGroup>(250, 220, 150, 70);
  rg->SetCaption("Radio group");
  rg->SetColumns(2);
  for (const char* s : {"One", "Two", "Three"}) rg->Items()->Add(s);
  rg->SetItemIndex(1);
  auto* sb = Make<TScrollBar>(250, 300, 150, -1);
  sb->SetParams(30, 0, 100);
  auto* st = Make<TStaticText>(250, 325, 150, 20);
  st->SetBorderStyle(sbsSunken);
  st->SetCaption("Static text");

  auto* panel = Make<TPanel>(420, 10, 160, 60);
  panel->SetCaption("Panel");
  panel->SetBevelInner(bvLowered);
  auto* bevel = Make<TBevel>(420, 80, 160, 40);
  bevel->SetShape(bsFrame);
  auto* shape = Make<TShape>(420, 130, 70, 50);
  shape->SetShape(stEllipse);
  shape->Brush()->SetColor(clYellow);
  auto* img = Make<TImage>(500, 130, 80, 50);
  img->SetStretch(true);
  TBitmap bmp;
  bmp.SetSize(8, 8);
  // Draws a chequerboard: (0,0) has an even sum and becomes aqua, (1,0) an odd one and becomes
  // navy. Stretching then enlarges the 8 by 8 bitmap to the 80 by 50 image.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) bmp.Canvas()->SetPixels(x, y, ((x + y) % 2) ? clNavy : clAqua);
  img->Picture()->SetGraphic(&bmp);
  auto* big = Make<TLabel>(420, 190);
  big->SetCaption("88折");
  big->Font()->SetSize(18);
  big->Font()->SetColor(clRed);
  big->Font()->SetStyle(TFontStyles{fsBold});

  // Comes after all controls exist, so none made later takes the focus, and the selection covers
  // the two characters of the name.
  name->SetFocus();
  name->SetSelStart(0);
  name->SetSelLength(2);  // the name
  // The order matters: pumping lets the controls paint, composing brings that onto the screen, and
  // only then is the window saved.
  PumpVcl();
  ComposeScreen();
  String file = String(QUILLA_TEST_TMP) + "/StdCtrlsGallery.png";
  ASSERT_TRUE(SaveWindowPng(form->Handle(), file));
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(LoadPngPixels(file, &px, &w, &h));
  // The picture covers the whole window, so its width is the form's outer width.
  EXPECT_EQ(w, form->Width());
  // The list's client origin is turned into screen coordinates, and the middle of row 2 is added
  // to the height. At 60 pixels from the left the point is inside the row but beside its short
  // text, so it shows plain highlight colour.
  TPoint p = list->ClientToScreen(TPoint{60, 0});
  TRect ir = list->ItemRect(2);
  p.y += (ir.top + ir.bottom) / 2;
  // clHighlight names a system colour, so it is turned into its actual RGB value before it is
  // compared with the pixel.
  EXPECT_EQ(GetScreenPixel(p.x, p.y), ColorToRGB(clHighlight));
}

}  // namespace
