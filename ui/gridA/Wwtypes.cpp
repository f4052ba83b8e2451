/*
 * Holds the class implementation macro that TwwCustomDialog's declaration needs.
 */
#include "Wwtypes.h"

QUILLA_IMPLEMENT_CLASS(TwwCustomDialog)
