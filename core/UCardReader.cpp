#include "UCardReader.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "UDeviceLibraries.h"

namespace {

String SerialText(uint32_t serial) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", serial);
  return text;
}

// A failed read: two beeps 50 ms apart.
void FailureBeeps(const TCardReaderLibrary& lib, int32_t handle) {
  lib.Beep(handle, 30);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  lib.Beep(handle, 30);
}

// What one read found: the serial of a card, no card, or a reader that did
// not open or failed in the read (unplugged).
struct TRead {
  TCardRead What = TCardRead::NoCard;
  String Serial = NoCardSerial;
};

TRead Found(uint32_t serial) { return {TCardRead::Card, SerialText(serial)}; }

// The read of the models with a single card call. A card call that answers
// below 0 is the reader's fault, as an init that gives no handle.
TRead ReadWithCard(int model, int32_t initPort, int32_t baud) {
  const TCardReaderLibrary& lib = TDeviceLibraries::Instance().Reader(model);
  int32_t handle = lib.Init(initPort, baud);
  uint32_t serial = 0;
  TRead result;
  const int32_t rc = lib.Card(handle, 0, &serial);
  if (rc == 0) {
    lib.Beep(handle, 30);
    result = Found(serial);
  } else {
    FailureBeeps(lib, handle);
    if (handle <= 0 || rc < 0) result.What = TCardRead::NoReader;
  }
  lib.Exit(handle);
  return result;
}

TRead ReadOfZTD100(int port) {
  const TCardReaderLibrary& lib = TDeviceLibraries::Instance().Reader(100);
  int32_t handle = lib.Init(port, 115200);
  uint16_t cardType = 0;
  uint32_t serial = 0;
  TRead result;
  if (lib.Request(handle, 0, &cardType) != 1 && lib.Anticoll(handle, 0, &serial) != 1) {
    lib.Beep(handle, 30);
    result = Found(serial);
  } else {
    FailureBeeps(lib, handle);
    if (handle <= 0) result.What = TCardRead::NoReader;
  }
  lib.Exit(handle);
  return result;
}

TRead ReadOfZTD101(int port) { return ReadWithCard(101, port == 0 ? 0 : port - 1, 9600); }
TRead ReadOfZTD102(int port) { return port == 0 ? ReadWithCard(102, 100, 0) : ReadWithCard(102, port - 1, 9600); }
TRead ReadOfZTD103(int port) { return port == 0 ? ReadWithCard(103, 100, 0) : ReadWithCard(103, port - 1, 9600); }

TRead ReadOfZTD104(int port) {
  const TCardReaderLibrary& lib = TDeviceLibraries::Instance().Reader(104);
  int32_t handle = lib.Init(port == 0 ? 0 : port - 1, 115200);
  TRead result;
  uint8_t status[ZT_READER_STATUS_SIZE + 12] = {};
  uint32_t serial = 0;
  // A reader that does not open or does not report ready gets no beep.
  if (handle > 0 && lib.GetStatus(handle, status) == 0) {
    const int32_t rc = lib.Card(handle, 1, &serial);
    if (rc == 0) {
      lib.Beep(handle, 30);
      result = Found(serial);
    } else {
      FailureBeeps(lib, handle);
      if (rc < 0) result.What = TCardRead::NoReader;
    }
  } else {
    result.What = TCardRead::NoReader;
  }
  lib.Exit(handle);
  return result;
}

}  // namespace

String ReadZTD100(int port) { return ReadOfZTD100(port).Serial; }
String ReadZTD101(int port) { return ReadOfZTD101(port).Serial; }
String ReadZTD102(int port) { return ReadOfZTD102(port).Serial; }
String ReadZTD103(int port) { return ReadOfZTD103(port).Serial; }
String ReadZTD104(int port) { return ReadOfZTD104(port).Serial; }

TCardRead ReadCard(int port, const String& readerType, String& serial) {
  TRead read;
  try {
    if (readerType == "ZTD100")
      read = ReadOfZTD100(port);
    else if (readerType == "ZTD101")
      read = ReadOfZTD101(port);
    else if (readerType == "ZTD102")
      read = ReadOfZTD102(port);
    else if (readerType == "ZTD103")
      read = ReadOfZTD103(port);
    else if (readerType == "ZTD104")
      read = ReadOfZTD104(port);
    else
      read.What = TCardRead::NoReader;
  } catch (...) {
    read = TRead{TCardRead::NoReader, NoCardSerial};
  }
  serial = read.Serial;
  return read.What;
}

void ReadCardSerial(int port, const String& readerType, String& serial) { ReadCard(port, readerType, serial); }

const char* CardReadFailureText(TCardRead What) { return What == TCardRead::NoReader ? NoReaderText : NoCardReadText; }
