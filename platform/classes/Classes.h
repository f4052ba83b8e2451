// The component model in one include: RTTI by name, TComponent,
// TCollection, sets, and reading and writing form files.
#pragma once

#include "classes/Component.h"
#include "classes/ComponentRef.h"
#include "classes/DataModule.h"
#include "classes/Sets.h"
#include "classes/Streaming.h"
#include "classes/TypInfo.h"
