#pragma once
// Storage for the large buffers of a read or a list (the rows a statement gave, the texts of a list): memory
// mapped from the system in chunks of a fixed size that never move and are never copied. When a store is
// emptied or ends, its chunks of the usual size wait in a small pool of the process for the next store (so
// the next list or read does not fault them in afresh), up to a few megabytes; every other chunk goes back
// to the system. A store that has grown past the pool's size takes its further chunks from regions of 2 MB
// that the system may back with large pages: the system then sets up one page where it would set up 512,
// which is most of what filling fresh memory costs. In a build with AddressSanitizer every byte of a chunk that no
// piece holds is poisoned, and a guard byte follows every piece that Append stores, so a read past a stored text is
// caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace rt {

// Chunks of ByteChunks::kDefaultChunk bytes that wait, mapped, for their next store. Their bytes are what
// their last store left in them.
namespace chunkpool {
constexpr std::size_t kKeepBytes = std::size_t(4) << 20;  // at most this much waits
// A chunk from the pool, or nullptr when none waits.
char* Take();
// Keeps `chunk` for the next store; false (the caller unmaps it) when the pool is full.
bool Give(char* chunk);
// Bytes waiting in the pool now.
std::size_t Held();
// Unmaps every waiting chunk.
void Drain();
}  // namespace chunkpool

// Hands the heap's free pages back to the system (where the C library can), once many blocks have been freed.
void ReturnFreeHeap();
// Hands them back once the event loop of this thread next turns: what is freed meanwhile (a window's own
// arrays as it goes) goes back with them. The calls of one turn hand back once; false when a hand-back is
// already waiting.
bool ReturnFreeHeapSoon();
// Stores that held this many bytes or more have left many blocks on the heap: the reads and lists that
// filled them hand its free pages back as they end.
constexpr std::size_t kManyStoredBytes = std::size_t(1) << 20;

// Bytes in chunks. Every piece stands whole in one chunk; a piece larger than a chunk gets a mapping of its
// own that counts as as many chunks as it covers. A piece is found again by its position: its chunk's number
// times the chunk size plus its place in the chunk.
class ByteChunks {
public:
    static constexpr std::size_t kDefaultChunk = std::size_t(256) << 10;

    // `chunkBytes` is rounded up to whole pages.
    explicit ByteChunks(std::size_t chunkBytes = kDefaultChunk);
    ~ByteChunks() { Clear(); }
    ByteChunks(const ByteChunks&) = delete;
    ByteChunks& operator=(const ByteChunks&) = delete;

    std::size_t chunkBytes() const { return chunk_; }
    // The chunks that positions name (a piece larger than a chunk covers several).
    std::size_t chunks() const { return slots_.size(); }
    // The position the next piece would have if it fitted in the current chunk; the number of positions used.
    std::uint64_t size() const { return std::uint64_t(slots_.size() - (slots_.empty() ? 0 : 1)) * chunk_ + used_; }
    // Bytes this store holds mapped now (its chunks, whether fresh from the system or from the pool).
    std::size_t mapped() const;

    // Room for `bytes` (at `align`, a power of two up to the page size), right after the room reserved before
    // it when that fits; its bytes are undefined (fresh chunks hold zeros, chunks from the pool what their last
    // store left). `position` receives where it is. Raises std::bad_alloc when the system gives no memory.
    void* Reserve(std::size_t bytes, std::size_t align, std::uint64_t* position)
    {
        return Place(bytes, align, 0, position);
    }
    // A copy of `bytes` bytes at `data` (at `align`); its position. A sanitized build keeps the byte after it
    // unused and poisoned, whatever is placed after it: the next piece starts past the sanitizer's granule (8
    // bytes) that holds that byte.
    std::uint64_t Append(const void* data, std::size_t bytes, std::size_t align = 1)
    {
        std::uint64_t position = 0;
        void* to = Place(bytes, align, kGuard, &position);
        if (bytes)
            std::memcpy(to, data, bytes);
        return position;
    }
    // The piece at `position` (a position Reserve or Append gave).
    char* At(std::uint64_t position) const { return slots_[std::size_t(position / chunk_)] + position % chunk_; }

    // Hands every chunk back: those of the usual size to the pool while it has room, the rest to the system.
    void Clear();

#if defined(__SANITIZE_ADDRESS__)
    static constexpr std::size_t kGuard = 1;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr std::size_t kGuard = 1;
#else
    static constexpr std::size_t kGuard = 0;
#endif
#else
    static constexpr std::size_t kGuard = 0;
#endif

private:
    struct Mapping {
        char* base;
        std::size_t bytes;
    };
    void* Place(std::size_t bytes, std::size_t align, std::size_t guard, std::uint64_t* position);
    char* Map(std::size_t bytes);

    std::size_t chunk_;
    std::vector<char*> slots_;  // the start of each chunk, by number
    std::vector<Mapping> mappings_;
    std::size_t mapped_ = 0;      // the bytes of mappings_
    std::size_t used_ = 0;        // bytes taken in the last chunk
    char* regionNext_ = nullptr;  // the next chunk of the current large-page region
    char* regionEnd_ = nullptr;   // its end
};

// Arrays that may grow large (a list's rows in their order, its sort keys): an array of a megabyte or more is
// mapped from the system in large-page regions, as a large store's chunks are, and goes back to the system
// as it is freed; a smaller one comes from the heap, as every array does in a sanitized build.
namespace detail {
constexpr std::size_t kLargeArrayBytes = std::size_t(1) << 20;
void* MapLargeArray(std::size_t bytes);                         // raises std::bad_alloc when the system gives none
void UnmapLargeArray(void* array, std::size_t bytes) noexcept;  // `bytes` as it was mapped with
}  // namespace detail

template <class T>
struct BulkAllocator {
    using value_type = T;
    BulkAllocator() noexcept = default;
    template <class U>
    BulkAllocator(const BulkAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        if (Large(count))
            return static_cast<T*>(detail::MapLargeArray(count * sizeof(T)));
        return std::allocator<T>().allocate(count);
    }
    void deallocate(T* array, std::size_t count) noexcept
    {
        if (Large(count))
            detail::UnmapLargeArray(array, count * sizeof(T));
        else
            std::allocator<T>().deallocate(array, count);
    }
    friend bool operator==(const BulkAllocator&, const BulkAllocator&) noexcept { return true; }

private:
    static bool Large(std::size_t count)
    {
        return ByteChunks::kGuard == 0 && alignof(T) <= 4096 && count * sizeof(T) >= detail::kLargeArrayBytes;
    }
};

// Records of one type in chunks: each Append gives room for some records side by side, which keep their
// address until Clear. The records are trivially destructible; they start default-initialized (a record
// with member initializers gets them; plain numbers and characters are left as the memory holds them).
template <class T>
class Chunks {
public:
    static_assert(std::is_trivially_destructible_v<T>, "chunks end without running destructors");
    explicit Chunks(std::size_t chunkBytes = ByteChunks::kDefaultChunk) : bytes_(chunkBytes) { }

    T* Append(std::size_t count)
    {
        std::uint64_t position = 0;
        T* at = static_cast<T*>(bytes_.Reserve(count * sizeof(T), alignof(T), &position));
        std::uninitialized_default_construct_n(at, count);
        return at;
    }
    // A copy of `count` records at `data`; in a sanitized build, a read past its end is caught.
    T* AppendCopy(const T* data, std::size_t count)
    {
        static_assert(std::is_trivially_copyable_v<T>, "records are copied as bytes");
        return reinterpret_cast<T*>(bytes_.At(bytes_.Append(data, count * sizeof(T), alignof(T))));
    }
    void Clear() { bytes_.Clear(); }
    std::size_t mapped() const { return bytes_.mapped(); }

private:
    ByteChunks bytes_;
};

}  // namespace rt
