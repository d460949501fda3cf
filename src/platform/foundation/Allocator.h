// Tessaly worker client — how the process's memory allocator treats freed memory.
#pragma once

namespace plat {

// Call first in main(), before anything starts a thread. Freed memory up to 32 MiB stays with the process
// instead of going back to the system at once, and blocks below 4 MiB come from the heap rather than from
// mappings of their own: an answer's records or a photo's buffers, freed and made again request after request,
// then reuse pages already mapped instead of faulting fresh zeroed ones in every time (which cost mapping 1,000
// orders four times its work). The peak is unchanged; what the process holds between requests is at most that
// much higher.
// glibc's allocator settings (mallopt) may only change while no other thread runs: with another thread alive
// nothing is changed, a warning says so, and false is returned.
bool keepFreedMemoryForReuse();

} // namespace plat
