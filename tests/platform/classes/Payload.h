// The bytes of the test payload: a xorshift sequence, so that a byte out of
// place or a block repeated shows.
#pragma once

#include <cstddef>
#include <cstdint>

inline void FillPayload(unsigned char* data, std::size_t size, std::size_t offset = 0) {
  // Each 8-byte word depends on its index only, so any part can be made alone.
  for (std::size_t i = 0; i < size; ++i) {
    std::size_t at = offset + i;
    std::uint64_t x = (at / 8) * 0x9E3779B97F4A7C15ull + 1;
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 29;
    data[i] = static_cast<unsigned char>(x >> ((at % 8) * 8));
  }
}
