#include "platform/shell/ProcessMemory.h"

#include <malloc.h>

void ReturnLargeBlocksWhenFreed() {
    // A fixed threshold keeps every large block in its own mapping, returned to the system when
    // freed; the allocator's default would raise the threshold past the first one freed and keep
    // the next ones in the heap, resident after they are gone.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}
