// The classes registered for the form reader, all of them: for walking every
// class a program knows (a check of every published property, say).
#pragma once

#include <vector>

#include "classes/TypInfo.h"

// Every registered class, ordered by name.
std::vector<TClass> RegisteredClasses();
