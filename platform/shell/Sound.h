// Sounds: a sound file played through the sound player installed here when a
// sound device exists, silence otherwise. Nothing waits for the sound, and a
// missing device or player is not an error anybody sees. (MessageBeep is the
// window system's.)
#pragma once

#include "rtl/System.h"
#include "rtl/WinTypes.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_PURGE = 0x0040;
constexpr DWORD SND_APPLICATION = 0x0080;
constexpr DWORD SND_NOWAIT = 0x00002000;
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_FILENAME = 0x00020000;
constexpr DWORD SND_RESOURCE = 0x00040004;

// Plays a sound file (SND_FILENAME, or a name that is an existing file);
// aliases, resources and memory images play the system's bell. TRUE when a
// sound was started. Always returns at once (SND_SYNC is played
// asynchronously as well: the user-interface thread never waits for sound).
BOOL PlaySound(const char* pszSound, HMODULE hmod, DWORD fdwSound);
// The bell; frequency and duration are not kept.
BOOL Beep(DWORD dwFreq, DWORD dwDuration);
// True when this system can make sounds now: not headless
// (QUILLA_DISPLAY=headless), a sound device or sound server, and a player.
bool SoundAvailable();
