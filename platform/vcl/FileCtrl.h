// Choosing a folder: a modal dialog that shows the folders under a root as
// a tree, opened level by level, and returns the one chosen.
#pragma once

#include "rtl/SysUtils.h"

// Shows the folders under Root ("/" when empty), with Directory opened and
// selected when it lies under Root. True and the chosen folder's full path
// (without a trailing '/', except for "/" itself) in Directory on OK; false
// and Directory unchanged on Cancel.
bool SelectDirectory(const String& Caption, const String& Root, String& Directory);
