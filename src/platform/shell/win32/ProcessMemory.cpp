#include "platform/shell/ProcessMemory.h"

// Nothing to set on Windows: the process heap hands blocks past its threshold (about 1 MB on
// 64-bit) to VirtualAlloc and gives them back with VirtualFree when freed, and it decommits the
// free pages of smaller ones past its decommit threshold by itself.
void ReturnLargeBlocksWhenFreed() {}
