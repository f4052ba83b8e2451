// Which keys the action lists hold as short-cuts changes rarely; a key
// pressed is looked up often. This counts the changes, so that what a
// look-up found for a key can be kept while the count stays the same.
#pragma once

#include <cstdint>

// Changes with every action list made, freed or given to another owner (or
// whose owner is), every action joining or leaving a list and every
// short-cut or secondary short-cut of an action set.
std::uint64_t ActionShortCutsGeneration();
