// The text of a key press arrives apart from its key-down. While the key-down
// last retrieved is being handled (HoldKeyText .. ReleaseKeyText, nested as
// message loops nest) its text waits; DropKeyText, called when a handler
// consumed the key, discards that text, so that it never reaches a window the
// handler opened or focused meanwhile.
#pragma once

void HoldKeyText();
void ReleaseKeyText();
void DropKeyText();
