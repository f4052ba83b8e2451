// The card-reader backend shared by the five reader libraries.
//
// A port number is configured in CardReader.ini beside the library:
//   [Port3]
//   Device=/dev/ttyUSB0   ; a desk reader that sends the serial as a hex line
//   Baud=9600             ; optional; else the baud of the init call, else 9600
//   CardFile=card.txt     ; or: the card on the reader is the serial in this file
// CardFile wins over Device. A port without a section cannot be opened.
// A card file that is missing or empty means no card on the reader.
#pragma once

#include <cstdint>
#include <string>

namespace cardreader {

// Handle > 0, or -1 when the port is not configured or cannot be opened.
int32_t Open(const std::string& libraryFolder, int32_t port, int32_t baud);
// 0 and the serial when a card is on the reader; 1 when there is none;
// -1 for a handle that is not open and for a reader whose line hung up (it
// was unplugged). A reader on a serial line takes the first whole line
// that starts after the read does.
int32_t Read(int32_t handle, uint32_t& serial);
int32_t Beep(int32_t handle);
int32_t Close(int32_t handle);
// Fills `size` bytes with a zero-padded status text; 0, or -1 for a bad handle.
int32_t Status(int32_t handle, uint8_t* buffer, size_t size);

// Remembers the serial read by a request until the anticollision call takes it.
int32_t Request(int32_t handle, uint16_t& cardType);
int32_t TakeRequested(int32_t handle, uint32_t& serial);

// "1A2B", "0x1a2b", " 00001A2B\n" -> serial; false for empty or invalid text
// or more than 8 digits.
bool ParseSerial(const std::string& text, uint32_t& serial);

}  // namespace cardreader
