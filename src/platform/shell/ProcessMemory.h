#pragma once

// How the process's allocator treats large blocks. Pixel buffers (window surfaces, decoded
// pictures) are the program's only large blocks, and some live briefly: each is to go back to the
// system when freed instead of staying resident in the heap after it is gone.

// Call once at start, before the first large allocation.
void ReturnLargeBlocksWhenFreed();
