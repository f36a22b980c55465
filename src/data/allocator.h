#pragma once

// Tunes the C library's allocator for lists of a million rows; called once, as the program starts.
//
// Such lists allocate and free work arrays of many megabytes (a sort's keys, the reordered rows). The
// allocator hands those blocks back to the system when they are freed and takes fresh ones at the next use,
// whose every page then costs a fault when first written: on a virtual machine, most of a sort's time. Freed
// blocks are kept in the process, up to a bound, for the next list or sort.
//
// Such a list is also a million small blocks. Freed, they would wait in the allocator's "fast" bins, to be
// merged all at once by the next large allocation of the thread that takes over their arena: the next
// search's reading thread, which then spent a hundred milliseconds and more there before it even connected.
// Without fast bins each block is merged as it is freed, by whoever frees it: the list is released aside, off
// the window's and the reading's way.
void tune_allocator_for_long_lists();
