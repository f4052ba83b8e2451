// Writes the test payload: make_test_payload <file> <size>.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Payload.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::size_t size = std::strtoull(argv[2], nullptr, 10);
  std::vector<unsigned char> data(size);
  FillPayload(data.data(), size);
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) return 1;
  bool ok = std::fwrite(data.data(), 1, size, f) == size;
  // The close runs before ok is looked at, so the file is closed after a short write too, and a
  // failed close also returns 1.
  return std::fclose(f) == 0 && ok ? 0 : 1;
}
