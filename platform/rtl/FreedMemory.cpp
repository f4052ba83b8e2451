#include "rtl/FreedMemory.h"

#include <malloc.h>

#include <cstddef>

void ReturnFreedMemory() {
  // Giving back costs the next windows their pages again (each touched
  // anew): worth it only when a long list or preview left much behind.
  constexpr std::size_t kWorthReturning = 8u << 20;
  if (mallinfo2().fordblks < kWorthReturning) return;
  malloc_trim(0);
}
