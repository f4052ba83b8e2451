/*
 * Registers the cashier's login dialog, which publishes no members of its own.
 */
#include "ULoginListKCForm.h"

QUILLA_PUBLISHED(TLoginListKCForm)
