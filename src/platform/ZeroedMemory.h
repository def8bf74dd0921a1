// Memory that starts as zeros without being written: large blocks come
// straight from the system's zero pages, which cost nothing until they are
// touched. Picture buffers that start empty (work surfaces, the back
// buffer) use it, so that a start-up does not fill megabytes it may never
// draw to.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace ulv {

// A block of `bytes` zero bytes; nullptr when there is no memory.
void* AllocateZeroed(size_t bytes);
// Gives back a block of AllocateZeroed with its size.
void FreeZeroed(void* block, size_t bytes);

// A vector allocator on zeroed memory. Elements made without a value are
// left as the zeros they are, so a vector of n such elements is never
// written to when it is made. Growing a vector within the capacity it
// already has would leave old contents in the new elements: such vectors
// are made at their size (or assigned a value), never resized.
template <class T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        void* p = AllocateZeroed(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept { FreeZeroed(p, n * sizeof(T)); }
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept
    {
        return true;
    }
};

}  // namespace ulv
