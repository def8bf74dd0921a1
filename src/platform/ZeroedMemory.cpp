#include "platform/ZeroedMemory.h"

#include <cstdlib>

#include <sys/mman.h>

namespace ulv {

namespace {

// Smaller blocks come from the heap, cleared by calloc; from this size on
// they are mapped anew, and the system gives them as untouched zero pages.
constexpr size_t kMappedFrom = size_t{64} << 10;

}  // namespace

void* AllocateZeroed(size_t bytes)
{
    if (bytes < kMappedFrom) return std::calloc(bytes ? bytes : 1, 1);
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void FreeZeroed(void* block, size_t bytes)
{
    if (!block) return;
    if (bytes < kMappedFrom)
        std::free(block);
    else
        ::munmap(block, bytes);
}

}  // namespace ulv
