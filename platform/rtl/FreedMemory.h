// Memory the program has freed, given back to the system.
#pragma once

// Gives the memory the program freed back to the system (the pages of a
// closed preview) when it is much; the allocator would otherwise keep it for
// the program.
void ReturnFreedMemory();
