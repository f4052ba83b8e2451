// A connection to the print server for one piece of work (listing the
// queues, sending a job), with a time limit on connecting and on every
// answer: a server that does not answer is given up on after
// kPrintServerTimeoutSeconds, and the work fails instead of waiting.
#pragma once

#include <cups/cups.h>

#include "print/PrintSystem.h"
#include "rtl/System.h"

class TPrintServerConnection {
 public:
  TPrintServerConnection();
  ~TPrintServerConnection();
  TPrintServerConnection(const TPrintServerConnection&) = delete;
  TPrintServerConnection& operator=(const TPrintServerConnection&) = delete;

  // nullptr when the server could not be reached in time.
  http_t* Http() const { return FHttp; }
  // True once a request ran out of time on this connection.
  bool TimedOut() const { return FTimedOut; }
  // The server is not asked again for a little while: connections made in
  // that time give up at once, as timed out.
  static void KeepQuiet();
  // Why the last request on this connection failed, in the user's words,
  // for the queue `queue`.
  String Failure(const String& queue) const;

 private:
  static int GiveUp(http_t* http, void* self);
  http_t* FHttp = nullptr;
  bool FTimedOut = false;
};

// Sends the PDF document `file` to `queue` as one job on `http` (so within
// the connection's time limit); the job's number, or 0 (cupsLastError then
// says why).
int PrintServerSubmit(http_t* http, const String& queue, const String& file, const String& title, int numOptions,
                      cups_option_t* options);

// The server's name of the paper that `mode` asks for on `printer` (empty
// when none of its papers fits).
String PrintServerMedia(const TPrintDeviceInfo& printer, const DEVMODE& mode);


// Why the printer `name` is not in the list just read: the server did not
// answer, or the printer is gone.
String PrintMissingPrinter(const String& name);
