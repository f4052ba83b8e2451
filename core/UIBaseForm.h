// The base of the query and report windows: no skinned frame; the operator's
// context, the operation log rows on opening and closing (with the window's
// own caption) and the application's error handler.
#pragma once

#include "USharedRecords.h"
#include "vcl/Forms.h"

class TIBaseForm : public TForm {
  QUILLA_CLASS(TIBaseForm, TForm)
 public:
  explicit TIBaseForm(TComponent* AOwner) : TIBaseForm(AOwner, FormLayer) { InitForm(); }
  ~TIBaseForm() override;

  void SetUIf(const TUIf& UIf) { FUIf = UIf; }
  void GetUIf(TUIf& UIf) const { UIf = FUIf; }
  const TUIf& UIf() const { return FUIf; }
  void SetParentHandle(HWND Value) { FParentHandle = Value; }
  HWND ParentHandle() const { return FParentHandle; }

  void WriteSysLog(const String& Remarks);
  void LogException(TObject* Sender, Exception* E);

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);

 protected:
  TIBaseForm(TComponent* AOwner, TFormLayer) : TForm(AOwner) {}

  TUIf FUIf;
  HWND FParentHandle = nullptr;
};
