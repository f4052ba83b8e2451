// Where a port text of the open record sends the job's bytes.
#pragma once

#include <string>

#include "../support/DeviceSupport.h"

struct PrinterTarget {
  enum Kind { None, Device, Tcp, Serial, File };
  Kind kind = None;
  std::string path;  // device, serial device or file; host for Tcp
  int port = 9100;   // Tcp
  long baud = 9600;  // Serial
  // Whether the printer answers status requests, as its settings say
  // ([AnswersStatus]); a port that cannot bring an answer back (a file, a
  // device that takes bytes only) is not asked in any case.
  bool answersStatus = true;
};

// Looks the port text up in [Ports] of the library's ini (keys without
// regard to case); relative file and device paths are taken from `folder`.
// Without a key: "USB" is /dev/usb/lp0, "LPTn" /dev/lp(n-1), "COMn"
// /dev/ttyS(n-1) at 9600; anything else has no target. The same key in
// [AnswersStatus] set to "no" (or "0", "off", "false") says the printer
// does not answer status requests; missing or anything else, it does.
PrinterTarget ResolvePrinterTarget(const std::string& portText, const devsupport::IniText& ini,
                                   const std::string& folder);

// Parses one ini value: "dev:PATH", "tcp:HOST[:PORT]", "serial:DEVICE[:BAUD]",
// "file:PATH". Kind None for anything else.
PrinterTarget ParsePrinterTarget(const std::string& value, const std::string& folder);

// Opens the target for writing; -1 on failure. A network printer that does
// not answer within `timeoutMs` fails.
int OpenPrinterTarget(const PrinterTarget& target, int timeoutMs);

// Whether the printer is to be asked for its status: its settings say it
// answers, and the port can bring an answer back (a network or serial
// printer, a character device opened for reading and writing).
bool PrinterTargetAnswers(const PrinterTarget& target, int fd);

// The printer's real-time status as it answers the ESC/POS status requests
// (DLE EOT 1, 2 and 4).
enum class PrinterStatus { Ready, Offline, PaperEnd, CoverOpen, NoAnswer };

// Asks the status and waits up to `timeoutMs` for the three answers; bytes
// that are no status answer count as none.
PrinterStatus AskPrinterStatus(int fd, int timeoutMs);
