/* Member-card reader libraries: the C entry points the point-of-sale program
   imports by name from LibaryDir/libZTD100.so .. libZTD104.so.

   ZTD100: rf_init, rf_request, rf_anticoll, rf_beep, rf_exit
   ZTD101: rf_init, rf_card, rf_beep, rf_exit
   ZTD102: fw_init, fw_card, fw_beep, fw_exit
   ZTD103: dc_init, dc_card, dc_beep, dc_exit
   ZTD104: rf_init, rf_get_status, rf_card, rf_beep, rf_exit

   The init call returns a handle (> 0) or a negative value when the reader
   cannot be opened; the other calls return 0 on success. */
#ifndef ZTD10X_H
#define ZTD10X_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The status buffer of rf_get_status holds at least this many bytes. */
#define ZT_READER_STATUS_SIZE 20

typedef int32_t (*ZTReaderInitFn)(int32_t port, int32_t baud);
typedef int32_t (*ZTReaderRequestFn)(int32_t handle, uint8_t mode, uint16_t* cardType);
typedef int32_t (*ZTReaderAnticollFn)(int32_t handle, uint8_t bcnt, uint32_t* serial);
typedef int32_t (*ZTReaderCardFn)(int32_t handle, uint8_t mode, uint32_t* serial);
typedef int32_t (*ZTReaderBeepFn)(int32_t handle, uint16_t ms);
typedef int32_t (*ZTReaderExitFn)(int32_t handle);
typedef int32_t (*ZTReaderStatusFn)(int32_t handle, uint8_t* status);

#ifdef __cplusplus
}
#endif

#endif
