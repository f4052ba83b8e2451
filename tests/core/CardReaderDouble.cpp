// A reader library that writes each call to the file named by
// QUILLA_CARD_LOG and answers as the environment says:
//   QUILLA_CARD_SERIAL  hex serial of the card on the reader (none: no card)
//   QUILLA_CARD_HANDLE  what the init call returns (default 7)
//   QUILLA_CARD_STATUS  what rf_get_status returns (default 0)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ZTD10x.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void Log(const std::string& line) {
  const char* path = std::getenv("QUILLA_CARD_LOG");
  if (path == nullptr) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

int32_t EnvInt(const char* name, int32_t def) {
  const char* v = std::getenv(name);
  return v ? static_cast<int32_t>(std::strtol(v, nullptr, 10)) : def;
}

// The card call's answer without a card: QUILLA_CARD_RESULT (a reader
// that failed in the read answers below 0), else 1.
int32_t Card(uint32_t* serial) {
  const char* v = std::getenv("QUILLA_CARD_SERIAL");
  if (v == nullptr) return EnvInt("QUILLA_CARD_RESULT", 1);
  *serial = static_cast<uint32_t>(std::strtoul(v, nullptr, 16));
  return 0;
}

std::string S(long v) { return std::to_string(v); }

}  // namespace

#if ZTD_MODEL == 102
#define CALL(name) fw_##name
#define PREFIX "fw_"
#elif ZTD_MODEL == 103
#define CALL(name) dc_##name
#define PREFIX "dc_"
#else
#define CALL(name) rf_##name
#define PREFIX "rf_"
#endif

EXPORT int32_t CALL(init)(int32_t port, int32_t baud) {
  Log(PREFIX "init " + S(port) + " " + S(baud));
  return EnvInt("QUILLA_CARD_HANDLE", 7);
}
EXPORT int32_t CALL(beep)(int32_t h, uint16_t ms) {
  Log(PREFIX "beep " + S(h) + " " + S(ms));
  return 0;
}
EXPORT int32_t CALL(exit)(int32_t h) {
  Log(PREFIX "exit " + S(h));
  return 0;
}

#if ZTD_MODEL == 100
EXPORT int32_t rf_request(int32_t h, uint8_t mode, uint16_t* type) {
  Log("rf_request " + S(h) + " " + S(mode));
  *type = 4;
  return std::getenv("QUILLA_CARD_SERIAL") ? 0 : 1;
}
EXPORT int32_t rf_anticoll(int32_t h, uint8_t mode, uint32_t* serial) {
  Log("rf_anticoll " + S(h) + " " + S(mode));
  return Card(serial);
}
#else
EXPORT int32_t CALL(card)(int32_t h, uint8_t mode, uint32_t* serial) {
  Log(PREFIX "card " + S(h) + " " + S(mode));
  return Card(serial);
}
#endif

#if ZTD_MODEL == 104
EXPORT int32_t rf_get_status(int32_t h, uint8_t* status) {
  Log("rf_get_status " + S(h));
  for (int i = 0; i < ZT_READER_STATUS_SIZE; ++i) status[i] = 0;
  return EnvInt("QUILLA_CARD_STATUS", 0);
}
#endif
