// The two refusals of a write that another counter or the office can cause
// on a shared database, told to the user in words of the shop: a value that
// must be unique (a member's code, a dish's name) stored by another PC
// between the window's check and its write, and a row changed by another PC
// since the window read it.
#pragma once

#include <exception>
#include <functional>

#include "rtl/System.h"

// Whether E is the database's refusal of a second row holding the value of
// a key or of a unique index, on either engine.
bool IsDuplicateKey(const std::exception& E);
// Whether E is the refusal of a row written back with the values read
// (TCustomADODataSet::ucChangedColumns) that another writer changed since.
bool IsRowChangedSinceRead(const std::exception& E);

// What the user is told of a value another PC stored first: Label names the
// value ("会员编号"), Value is the value typed.
String DuplicateValueText(const String& Label, const String& Value);
// What the user is told of a row another PC changed since the window read it.
extern const char* const kRowChangedText;

// Runs Write. When the database refuses it as a duplicate of Value, the
// user is told (DuplicateValueText in a message box) and false answered;
// every other failure goes on.
bool WriteOrTellDuplicate(const String& Label, const String& Value, const std::function<void()>& Write);
// Runs Write. When another PC changed the row since it was read, the user is
// told (kRowChangedText), Reread reads the row again for the window, and
// false is answered; every other failure goes on.
bool WriteOrTellChanged(const std::function<void()>& Write, const std::function<void()>& Reread);
