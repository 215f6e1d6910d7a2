#pragma once
// An allocator for large buffers that are filled once and read many times (the rows of a read, the texts
// of a list): a buffer of some megabytes is placed on huge pages where the system offers them, so filling
// it does not stop at every fresh page.
#include <cstddef>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace rt {

template <class T>
struct BulkAllocator {
    using value_type = T;
    static constexpr std::size_t kHugePage = std::size_t(2) << 20;

    BulkAllocator() = default;
    template <class U>
    BulkAllocator(const BulkAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        void* p = nullptr;
        if (bytes >= kHugePage) {
            const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
            if (posix_memalign(&p, kHugePage, rounded) != 0)
                throw std::bad_alloc();
            madvise(p, rounded, MADV_HUGEPAGE);  // a hint: without huge pages the buffer works as well
        } else if (!(p = std::malloc(bytes ? bytes : 1))) {
            throw std::bad_alloc();
        }
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    template <class U>
    bool operator==(const BulkAllocator<U>&) const noexcept
    {
        return true;
    }
};

}  // namespace rt
