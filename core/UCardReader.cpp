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

// The read of the models with a single card call.
String ReadWithCard(int model, int32_t initPort, int32_t baud) {
  const TCardReaderLibrary& lib = TDeviceLibraries::Instance().Reader(model);
  int32_t handle = lib.Init(initPort, baud);
  uint32_t serial = 0;
  String result = NoCardSerial;
  if (lib.Card(handle, 0, &serial) == 0) {
    lib.Beep(handle, 30);
    result = SerialText(serial);
  } else {
    FailureBeeps(lib, handle);
  }
  lib.Exit(handle);
  return result;
}

}  // namespace

String ReadZTD100(int port) {
  const TCardReaderLibrary& lib = TDeviceLibraries::Instance().Reader(100);
  int32_t handle = lib.Init(port, 115200);
  uint16_t cardType = 0;
  uint32_t serial = 0;
  String result = NoCardSerial;
  if (lib.Request(handle, 0, &cardType) != 1 && lib.Anticoll(handle, 0, &serial) != 1) {
    lib.Beep(handle, 30);
    result = SerialText(serial);
  } else {
    FailureBeeps(lib, handle);
  }
  lib.Exit(handle);
  return result;
}

String ReadZTD101(int port) { return ReadWithCard(101, port == 0 ? 0 : port - 1, 9600); }

String ReadZTD102(int port) { return port == 0 ? ReadWithCard(102, 100, 0) : ReadWithCard(102, port - 1, 9600); }

String ReadZTD103(int port) { return port == 0 ? ReadWithCard(103, 100, 0) : ReadWithCard(103, port - 1, 9600); }

String ReadZTD104(int port) {
  const TCardReaderLibrary& lib = TDeviceLibraries::Instance().Reader(104);
  int32_t handle = lib.Init(port == 0 ? 0 : port - 1, 115200);
  String result = NoCardSerial;
  uint8_t status[ZT_READER_STATUS_SIZE + 12] = {};
  uint32_t serial = 0;
  // A reader that does not open or does not report ready gets no beep.
  if (handle > 0 && lib.GetStatus(handle, status) == 0) {
    if (lib.Card(handle, 1, &serial) == 0) {
      lib.Beep(handle, 30);
      result = SerialText(serial);
    } else {
      FailureBeeps(lib, handle);
    }
  }
  lib.Exit(handle);
  return result;
}

void ReadCardSerial(int port, const String& readerType, String& serial) {
  serial = NoCardSerial;
  try {
    if (readerType == "ZTD100")
      serial = ReadZTD100(port);
    else if (readerType == "ZTD101")
      serial = ReadZTD101(port);
    else if (readerType == "ZTD102")
      serial = ReadZTD102(port);
    else if (readerType == "ZTD103")
      serial = ReadZTD103(port);
    else if (readerType == "ZTD104")
      serial = ReadZTD104(port);
  } catch (...) {
    serial = NoCardSerial;
  }
}
