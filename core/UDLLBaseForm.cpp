/*
 * Publishes the dialog base class, listing no fields or methods for it.
 */
#include "UDLLBaseForm.h"

QUILLA_PUBLISHED(TDLLBaseForm)
