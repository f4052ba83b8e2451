/*
 * Plays a sound by handing a file to an installed command-line player. Requests end in Play, which
 * checks for a sound device, the file and a player before WinExec starts it. PlaySound falls back
 * to the bell when its file cannot be played, unless SND_NODEFAULT is set.
 */
#include "shell/Sound.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "shell/ShellApi.h"
#include "shell/SysInfo.h"

namespace {

bool Exists(const String& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

String Player() {
  for (const char* p : {"paplay", "pw-play", "aplay"}) {
    String found = FindProgram(p);
    if (!found.empty()) return found;
  }
  return {};
}

bool Play(const String& file) {
  if (!SoundAvailable() || !Exists(file)) return false;
  String player = Player();
  if (player.empty()) return false;
  // Started like any document opener: detached, never waited for.
  String line = "\"" + player + "\" \"" + file + "\"";
  return WinExec(line.c_str(), 0) > 31;
}

const char* const kBell = "/usr/share/sounds/freedesktop/stereo/bell.oga";

}  // namespace

bool SoundAvailable() {
  const char* display = std::getenv("QUILLA_DISPLAY");
  if (display && std::strcmp(display, "headless") == 0) return false;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A sound server's socket or the device folder is enough, but without a player neither counts.
  bool server = runtime && (Exists(String(runtime) + "/pulse/native") || Exists(String(runtime) + "/pipewire-0"));
  return (server || Exists("/dev/snd")) && !Player().empty();
}

BOOL PlaySound(const char* pszSound, HMODULE, DWORD fdwSound) {
  if (!pszSound || (fdwSound & SND_PURGE)) return TRUE;  // stopping: nothing keeps playing here
  // With SND_MEMORY or SND_RESOURCE pszSound need not be text, so these are answered before
  // LocalPath reads it as a path.
  if ((fdwSound & SND_MEMORY) || (fdwSound & SND_ALIAS) || (fdwSound & SND_RESOURCE) == SND_RESOURCE)
    return (fdwSound & SND_NODEFAULT) ? FALSE : Play(kBell);
  String file = LocalPath(pszSound);
  if (Play(file)) return TRUE;
  return (fdwSound & SND_NODEFAULT) ? FALSE : Play(kBell);
}

BOOL Beep(DWORD, DWORD) {
  Play(kBell);
  return TRUE;
}
