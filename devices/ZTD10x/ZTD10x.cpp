// Entry points of one card-reader library. The file is built once per
// model with ZTD_MODEL set to 100 .. 104; each model offers the calls of its
// own reader family and all of them share the backend in CardReader.cpp.
#include "ZTD10x.h"

#include <string>

#include "CardReader.h"
#include "../support/DeviceSupport.h"

#define ZT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string LibraryFolder();

int32_t InitReader(int32_t port, int32_t baud) { return cardreader::Open(LibraryFolder(), port, baud); }

[[maybe_unused]] int32_t ReadCard(int32_t handle, uint32_t* serial) {
  if (serial == nullptr) return -1;
  return cardreader::Read(handle, *serial);
}

}  // namespace

#if ZTD_MODEL == 100 || ZTD_MODEL == 101 || ZTD_MODEL == 104
ZT_EXPORT int32_t rf_init(int32_t port, int32_t baud) { return InitReader(port, baud); }
ZT_EXPORT int32_t rf_beep(int32_t handle, uint16_t) { return cardreader::Beep(handle); }
ZT_EXPORT int32_t rf_exit(int32_t handle) { return cardreader::Close(handle); }
#endif

#if ZTD_MODEL == 100
// This family reports every failure of these two calls as 1, a bad handle
// included, so a reader that did not open never yields a serial.
ZT_EXPORT int32_t rf_request(int32_t handle, uint8_t, uint16_t* cardType) {
  if (cardType == nullptr) return 1;
  return cardreader::Request(handle, *cardType) == 0 ? 0 : 1;
}
ZT_EXPORT int32_t rf_anticoll(int32_t handle, uint8_t, uint32_t* serial) {
  if (serial == nullptr) return 1;
  return cardreader::TakeRequested(handle, *serial) == 0 ? 0 : 1;
}
#endif

#if ZTD_MODEL == 101 || ZTD_MODEL == 104
ZT_EXPORT int32_t rf_card(int32_t handle, uint8_t, uint32_t* serial) { return ReadCard(handle, serial); }
#endif

#if ZTD_MODEL == 104
ZT_EXPORT int32_t rf_get_status(int32_t handle, uint8_t* status) {
  return cardreader::Status(handle, status, ZT_READER_STATUS_SIZE);
}
#endif

#if ZTD_MODEL == 102
ZT_EXPORT int32_t fw_init(int32_t port, int32_t baud) { return InitReader(port, baud); }
ZT_EXPORT int32_t fw_card(int32_t handle, uint8_t, uint32_t* serial) { return ReadCard(handle, serial); }
ZT_EXPORT int32_t fw_beep(int32_t handle, uint16_t) { return cardreader::Beep(handle); }
ZT_EXPORT int32_t fw_exit(int32_t handle) { return cardreader::Close(handle); }
#endif

#if ZTD_MODEL == 103
ZT_EXPORT int32_t dc_init(int32_t port, int32_t baud) { return InitReader(port, baud); }
ZT_EXPORT int32_t dc_card(int32_t handle, uint8_t, uint32_t* serial) { return ReadCard(handle, serial); }
ZT_EXPORT int32_t dc_beep(int32_t handle, uint16_t) { return cardreader::Beep(handle); }
ZT_EXPORT int32_t dc_exit(int32_t handle) { return cardreader::Close(handle); }
#endif

namespace {
std::string LibraryFolder() { return devsupport::FolderOfAddress(reinterpret_cast<const void*>(&InitReader)); }
}  // namespace
