#include "allocator.h"

#include <malloc.h>

void tune_allocator_for_long_lists() {
    // Blocks up to 32 MiB come from the heap rather than from their own mapping; the heap is given back to
    // the system only when 256 MiB lie free at its end, and then 64 MiB of them stay.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    // No fast bins: small blocks are merged as they are freed.
    mallopt(M_MXFAST, 0);
}
