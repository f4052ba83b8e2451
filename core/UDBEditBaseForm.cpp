/*
 * Publishes both buttons and the click handler by name; the handler only calls Close.
 */
#include "UDBEditBaseForm.h"

QUILLA_PUBLISHED(TDBEditBaseForm,
  Field("btOK", &Self::btOK),
  Field("btClose", &Self::btClose),
  Method("suiButton6Click", &Self::suiButton6Click))

void TDBEditBaseForm::suiButton6Click(TObject* /*Sender*/) { Close(); }
