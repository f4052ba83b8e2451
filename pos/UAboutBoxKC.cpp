/*
 * Shows the about box with the edition text from FUIf, and closes it on a click. FormShow fills
 * the image from AboutPictureBitmap when the form brings no picture of its own.
 */
#include "UAboutBoxKC.h"

QUILLA_PUBLISHED(TAboutBoxKC,
  Field("imgAbout", &Self::imgAbout),
  Field("lbProduct", &Self::lbProduct),
  Field("AboutVersion", &Self::AboutVersion),
  Field("lbCopyright", &Self::lbCopyright),
  Field("btClose", &Self::btClose),
  Method("FormShow", &Self::FormShow),
  Method("suBaseFormClick", &Self::suBaseFormClick))

TBitmap* AboutPictureBitmap() {
  // The static makes the drawing run on the first call only. Later calls get the same bitmap, so a
  // caller must not delete or repaint it.
  static TBitmap* picture = [] {
    auto* b = new TBitmap();
    const int w = 120, h = 120;
    b->SetWidth(w);
    b->SetHeight(h);
    TCanvas* c = b->Canvas();
    // A warm square tile with a bowl and chopsticks.
    for (int y = 0; y < h; ++y) {
      // Dividing by h - 1 lets t run the full range: row 0 gives 0 and RGB(250, 170, 40), row 119
      // gives 255 and RGB(210, 100, 40).
      const int t = y * 255 / (h - 1);
      c->Brush()->SetColor(static_cast<TColor>(RGB(250 - t * 40 / 255, 170 - t * 70 / 255, 40)));
      c->FillRect(Rect(0, y, w, y + 1));
    }
    c->Pen()->SetColor(clWhite);
    c->Pen()->SetWidth(4);
    c->MoveTo(70, 18);
    c->LineTo(96, 56);
    c->MoveTo(82, 14);
    c->LineTo(104, 52);
    c->Brush()->SetColor(clWhite);
    c->Pen()->SetWidth(1);
    c->Chord(18, 30, 102, 100, 102, 65, 18, 65);
    c->Brush()->SetColor(static_cast<TColor>(RGB(200, 60, 30)));
    c->Pen()->SetColor(static_cast<TColor>(RGB(200, 60, 30)));
    c->Rectangle(30, 70, 90, 74);
    return b;
  }();
  return picture;
}

void TAboutBoxKC::FormShow(TObject* Sender) {
  TBaseForm::FormShow(Sender);
  if (imgAbout && imgAbout->Picture()->Graphic() == nullptr) imgAbout->Picture()->Assign(AboutPictureBitmap());
  AboutVersion->SetCaption(FUIf.EditionText);
}

void TAboutBoxKC::suBaseFormClick(TObject*) { Close(); }
