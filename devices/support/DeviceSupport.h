// Small helpers shared by the device libraries: their own folder, a plain
// INI reader and raw serial ports. The device libraries link nothing of the
// platform layer, so these stay self-contained.
#pragma once

#include <cstddef>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace devsupport {

// Folder (with a trailing '/') of the shared object that holds `address`,
// so a library finds the files placed beside it wherever it is installed.
std::string FolderOfAddress(const void* address);

// Resolves `path` against `folder` unless it is absolute.
std::string ResolvePath(const std::string& folder, const std::string& path);

// Reads the whole of fileName into bytes: the platform's one rule for a
// file the program reads, kept here once as these libraries link nothing
// of the platform. The open never waits (a FIFO or a device in the file's
// place would hold the printing or the card reading for ever), a link at
// the name is not followed (the device settings are the account's own
// files, never written as links), and anything but a plain file is refused
// and said on standard error, naming it. False when nothing was read.
bool ReadPlainFile(const std::string& fileName, std::string& bytes);

// An INI file read once (by ReadPlainFile); sections and keys are found
// without regard to case, values are trimmed. Missing or refused file = no
// sections.
class IniText {
 public:
  static IniText Load(const std::string& fileName);
  static IniText Parse(const std::string& text);
  // Empty when the section or key is missing.
  std::string Value(const std::string& section, const std::string& key) const;
  bool Has(const std::string& section, const std::string& key) const;

 private:
  std::map<std::string, std::string> values_;  // "section\nkey" in upper case
};

std::string Upper(std::string s);
std::string Trim(const std::string& s);
// Whole decimal number; false for anything else.
bool ParseInt(const std::string& s, long& value);

// Opens the device a port names (`accessMode` O_RDONLY, O_WRONLY or
// O_RDWR), without blocking and kept so: -1 unless it is a character device
// (a printer device, a serial line, a pseudo-terminal). A FIFO, a file, a
// folder or a socket at the name is refused, so that no other account's
// reader or file gets what the port sends. A link at the name is followed
// only when root put it in a folder of root's no other account may change
// (the device names under /dev/serial/); any other link is refused.
int OpenCharDevice(const std::string& path, int accessMode);

// Opens a serial device raw (8 data bits, no parity, one stop bit) at
// `baud`, by the rule of OpenCharDevice; -1 when the device cannot be
// opened or configured.
int OpenSerial(const std::string& device, long baud, bool forReading);

// The bytes a second the line of the terminal `fd` carries at its output
// speed (ten bits a byte: start, eight data bits, stop); 0 for a
// descriptor that is no terminal.
long LineBytesPerSecond(int fd);

// How long `bytes` take on the line of the terminal `fd` at its output
// speed, in milliseconds, rounded up; 0 for a descriptor that is no
// terminal.
int LineTimeMs(int fd, std::size_t bytes);

// The bytes written to `fd` that the port still holds: on a socket those
// its peer has not yet acknowledged (taken into its own buffer), on a
// terminal its output queue; 0 for anything else, which holds nothing of
// its own once written (and for a pseudo-terminal, whose queue cannot be
// seen).
std::size_t Unsent(int fd);

// What a port shows of a printer's pace while it takes a job: the bytes it
// has taken, its buffer (what it had taken when its port was first full: a
// network printer's window shut, a device taking no more writes; until then
// all it took) and the slowest speed it took bytes at from one moment its
// port was full to the next (its buffer full at both, what it took between
// is what it printed). Until a speed is seen the printer is taken for one
// of `assumedBytesPerSecond`. Read by other threads while the job goes.
class PortPace {
 public:
  using Clock = std::chrono::steady_clock;
  explicit PortPace(long assumedBytesPerSecond, Clock::time_point started = Clock::now());
  // The job's bytes handed to the port so far.
  void Wrote(std::size_t bytes);
  std::size_t Written() const;
  // The printer has taken `taken` bytes by `at`; `full`: its port takes
  // nothing more now.
  void Saw(std::size_t taken, bool full, Clock::time_point at);
  std::size_t Taken() const;
  Clock::time_point TakenLast() const;  // when it last took a byte (the start before)
  std::size_t Buffer() const;
  long SlowestBytesPerSecond() const;
  // The time `bytes` take at the slowest speed seen.
  std::chrono::milliseconds TimeAtSlowest(std::size_t bytes) const;
  // How far the printer has come on paper by `at`, as far as the port can
  // tell: once its buffer was full, what it had taken then less its buffer,
  // and since then its latest speed; before, its taking at the assumed
  // speed. Never more than it has taken.
  std::size_t Printed(Clock::time_point at) const;

 private:
  mutable std::mutex lock_;
  long assumed_;
  Clock::time_point started_;
  std::size_t written_ = 0;
  std::size_t taken_ = 0;
  Clock::time_point takenAt_;
  bool full_ = false;           // a full moment was seen
  std::size_t buffer_ = 0;      // taken at the first full moment
  std::size_t fullTaken_ = 0;   // taken at the latest full moment
  Clock::time_point fullAt_;
  long slowest_ = 0, latest_ = 0;  // bytes a second seen; 0: none yet
};

// Waits while the port passes on what it holds, for as long as it keeps
// taking bytes: true once it holds nothing (a socket whose peer has
// acknowledged every byte, a terminal that has sent its output queue, a
// device ready for more; a file at once), false once it has taken nothing
// more for `stallMs` (a printer that stopped taking bytes, a line held by
// its flow control) or the port failed. A network peer that keeps its
// window shut and answers the connection's probes (see PeerBusy), and a
// device that has not yet taken the last write, count as taking bytes: a
// printer with a full buffer that prints what it holds. With `pace` that
// lasts, from the last byte it took, the time its buffer needs at the
// slowest speed seen (and `pace` learns what the port shows); without, it
// lasts until `busyUntil`.
bool WaitDrained(int fd, int stallMs, std::chrono::steady_clock::time_point busyUntil = {}, PortPace* pace = nullptr);

// Writes all of `data`, for as long as the port keeps taking bytes; false
// on any error or when the port has taken nothing more for `stallMs`
// (neither written bytes nor passed on any it held), a busy network peer
// or device counted as taking bytes as WaitDrained says. `written`, when
// given, is told the bytes written so far after each write.
bool WriteAll(int fd, const std::string& data, int stallMs, const std::function<void(std::size_t)>& written = {},
              std::chrono::steady_clock::time_point busyUntil = {}, PortPace* pace = nullptr);

// Drops what the port still holds of what was written to it and closes
// it: a socket is reset, so that its unsent bytes never go; a terminal's
// output queue is discarded first. A job given up this way prints no more
// than the printer had already taken.
void CloseDiscarding(int fd);

// Whether the peer of the network connection `fd` is busy: its receive
// window is shut (its buffer is full) and it answers the probes the
// connection sends meanwhile, as a network printer does while it prints
// what it holds. Such a printer shows nothing taken for seconds at a time
// (it opens its window again only once half its buffer is free), and one
// that stopped printing with a full buffer looks the same: callers bound
// the wait. False for anything that is no such connection.
bool PeerBusy(int fd);

}  // namespace devsupport
