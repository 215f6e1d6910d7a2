#pragma once
// Storage for the large buffers of a read or a list (the rows a statement gave, the texts of a list): memory
// mapped from the system in chunks of a fixed size that never move and are never copied, each handed back
// to the system on its own when the store is emptied or ends, so nothing of a closed list or an ended read
// stays behind in the heap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <sys/mman.h>
#include <utility>
#include <vector>

namespace rt {

// Bytes in chunks. Every piece stands whole in one chunk; a piece larger than a chunk gets a mapping of its
// own that counts as as many chunks as it covers. A piece is found again by its position: its chunk's number
// times the chunk size plus its place in the chunk.
class ByteChunks {
public:
    static constexpr std::size_t kDefaultChunk = std::size_t(256) << 10;

    // `chunkBytes` is rounded up to whole pages.
    explicit ByteChunks(std::size_t chunkBytes = kDefaultChunk) : chunk_(RoundToPages(chunkBytes)) { }
    ~ByteChunks() { Clear(); }
    ByteChunks(const ByteChunks&) = delete;
    ByteChunks& operator=(const ByteChunks&) = delete;

    std::size_t chunkBytes() const { return chunk_; }
    // The position the next piece would have if it fitted in the current chunk; the number of positions used.
    std::uint64_t size() const { return std::uint64_t(slots_.size() - (slots_.empty() ? 0 : 1)) * chunk_ + used_; }
    // Bytes mapped from the system now.
    std::size_t mapped() const
    {
        std::size_t total = 0;
        for (const Mapping& m : mappings_)
            total += m.bytes;
        return total;
    }

    // Room for `bytes` (at `align`, a power of two up to the page size), zeroed; `position` receives where it
    // is. Raises std::bad_alloc when the system gives no memory.
    void* Reserve(std::size_t bytes, std::size_t align, std::uint64_t* position)
    {
        if (bytes > chunk_) {
            const std::size_t mapped = RoundToPages(bytes);
            char* base = Map(mapped);
            used_ = chunk_;  // the chunk before it takes nothing more: positions stay in order
            *position = std::uint64_t(slots_.size()) * chunk_;
            for (std::size_t at = 0; at < mapped; at += chunk_)
                slots_.push_back(base + at);
            return base;
        }
        std::size_t at = (used_ + align - 1) & ~(align - 1);
        if (slots_.empty() || at + bytes > chunk_) {
            slots_.push_back(Map(chunk_));
            at = 0;
        }
        used_ = at + bytes;
        *position = std::uint64_t(slots_.size() - 1) * chunk_ + at;
        return slots_.back() + at;
    }
    // A copy of `bytes` bytes at `data`; its position.
    std::uint64_t Append(const void* data, std::size_t bytes)
    {
        std::uint64_t position = 0;
        void* to = Reserve(bytes, 1, &position);
        if (bytes)
            std::memcpy(to, data, bytes);
        return position;
    }
    // The piece at `position` (a position Reserve or Append gave).
    char* At(std::uint64_t position) const { return slots_[std::size_t(position / chunk_)] + position % chunk_; }

    // Hands every chunk back to the system.
    void Clear()
    {
        for (const Mapping& m : mappings_)
            munmap(m.base, m.bytes);
        mappings_.clear();
        mappings_.shrink_to_fit();
        slots_.clear();
        slots_.shrink_to_fit();
        used_ = 0;
    }

private:
    struct Mapping {
        char* base;
        std::size_t bytes;
    };
    static std::size_t RoundToPages(std::size_t bytes)
    {
        constexpr std::size_t kPage = 4096;
        return bytes == 0 ? kPage : (bytes + kPage - 1) / kPage * kPage;
    }
    char* Map(std::size_t bytes)
    {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        mappings_.reserve(mappings_.size() + 1);
        mappings_.push_back({static_cast<char*>(p), bytes});
        return static_cast<char*>(p);
    }

    std::size_t chunk_;
    std::vector<char*> slots_;  // the start of each chunk, by number
    std::vector<Mapping> mappings_;
    std::size_t used_ = 0;  // bytes taken in the last chunk
};

// Records of one type in chunks: each Append gives room for some records side by side, which keep their
// address until Clear. The records are trivially destructible; they start as the type's value-initialized
// records.
template <class T>
class Chunks {
public:
    static_assert(std::is_trivially_destructible_v<T>, "chunks end without running destructors");
    explicit Chunks(std::size_t chunkBytes = ByteChunks::kDefaultChunk) : bytes_(chunkBytes) { }

    T* Append(std::size_t count)
    {
        std::uint64_t position = 0;
        T* at = static_cast<T*>(bytes_.Reserve(count * sizeof(T), alignof(T), &position));
        for (std::size_t i = 0; i < count; ++i)
            new (at + i) T();
        return at;
    }
    void Clear() { bytes_.Clear(); }
    std::size_t mapped() const { return bytes_.mapped(); }

private:
    ByteChunks bytes_;
};

}  // namespace rt
