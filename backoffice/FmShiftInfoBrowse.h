// One earlier handover shown read-only: the current row of the handover
// list.
#pragma once

#include "UDBEditBaseForm.h"
#include "skin/SUIDBCtrls.h"
#include "vcl/StdCtrls.h"

class TShiftInfoBrowseForm : public TDBEditBaseForm {
  QUILLA_CLASS(TShiftInfoBrowseForm, TDBEditBaseForm)
 public:
  explicit TShiftInfoBrowseForm(TComponent* AOwner) : TDBEditBaseForm(AOwner, FormLayer) { InitForm(); }

  void FormShow(TObject* Sender);
  // The edit that shows a column of the row.
  TsuiDBEdit* EditOf(const String& Field) const;

 protected:
  TShiftInfoBrowseForm(TComponent* AOwner, TFormLayer) : TDBEditBaseForm(AOwner, FormLayer) {}
};
