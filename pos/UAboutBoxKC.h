// The about box: the product picture and the version label; a click on the
// frame or the picture, or F4, closes it.
#pragma once

#include "UBaseForm.h"
#include "skin/SUIButton.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

class TAboutBoxKC : public TBaseForm {
  QUILLA_CLASS(TAboutBoxKC, TBaseForm)
 public:
  explicit TAboutBoxKC(TComponent* AOwner) : TBaseForm(AOwner, FormLayer) { InitForm(); }

  TImage* imgAbout = nullptr;
  TLabel* lbProduct = nullptr;
  TLabel* AboutVersion = nullptr;
  TLabel* lbCopyright = nullptr;
  TsuiButton* btClose = nullptr;

  void FormShow(TObject* Sender);
  void suBaseFormClick(TObject* Sender);
};

// The picture of the about box, drawn once.
TBitmap* AboutPictureBitmap();
