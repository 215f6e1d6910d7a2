// The chunked storage of large buffers and the pool of chunks that wait for the next store.
#include "rt/bulk.h"

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <malloc.h>
#include <mutex>
#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

namespace rt {

namespace {
constexpr std::size_t kPage = 4096;
constexpr std::size_t kGranule = 8;  // bytes of memory that one byte of the sanitizer's shadow describes
constexpr std::size_t kLargePage = std::size_t(2) << 20;

std::size_t RoundToPages(std::size_t bytes)
{
    return bytes == 0 ? kPage : (bytes + kPage - 1) / kPage * kPage;
}

// Returns a mapping to the system. Its bytes are unpoisoned first: the addresses may be mapped again by
// anyone, who must not find them poisoned.
void Unmap(char* base, std::size_t bytes)
{
    ASAN_UNPOISON_MEMORY_REGION(base, bytes);
    munmap(base, bytes);
}

std::size_t RoundToLargePages(std::size_t bytes)
{
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

// A mapping of `bytes` (whole large pages) on a large-page boundary, which the system is asked to back with
// large pages; nullptr when the system gives none. Where large pages are off, it is made of small pages as
// any other mapping.
char* MapLargePages(std::size_t bytes)
{
    void* p = mmap(nullptr, bytes + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    char* const base = static_cast<char*>(p);
    char* const start = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(base) + kLargePage - 1) &
                                                ~std::uintptr_t(kLargePage - 1));
    // Only the aligned middle stays.
    if (start > base)
        munmap(base, std::size_t(start - base));
    char* const end = base + bytes + kLargePage;
    if (end > start + bytes)
        munmap(start + bytes, std::size_t(end - (start + bytes)));
    madvise(start, bytes, MADV_HUGEPAGE);
    return start;
}

struct Pool {
    std::mutex lock;
    std::vector<char*> chunks;
};

Pool& ThePool()
{
    // Never destroyed: stores that end during the process's own exit still hand their chunks back.
    static Pool* pool = new Pool;
    return *pool;
}
}  // namespace

namespace chunkpool {

char* Take()
{
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> hold(pool.lock);
    if (pool.chunks.empty())
        return nullptr;
    char* chunk = pool.chunks.back();
    pool.chunks.pop_back();
    return chunk;
}

bool Give(char* chunk)
{
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> hold(pool.lock);
    if ((pool.chunks.size() + 1) * ByteChunks::kDefaultChunk > kKeepBytes)
        return false;
    try {
        pool.chunks.push_back(chunk);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Nothing in a waiting chunk may be read.
    ASAN_POISON_MEMORY_REGION(chunk, ByteChunks::kDefaultChunk);
    return true;
}

std::size_t Held()
{
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> hold(pool.lock);
    return pool.chunks.size() * ByteChunks::kDefaultChunk;
}

void Drain()
{
    Pool& pool = ThePool();
    const std::lock_guard<std::mutex> hold(pool.lock);
    for (char* chunk : pool.chunks)
        Unmap(chunk, ByteChunks::kDefaultChunk);
    pool.chunks.clear();
    pool.chunks.shrink_to_fit();
}

}  // namespace chunkpool

ByteChunks::ByteChunks(std::size_t chunkBytes) : chunk_(RoundToPages(chunkBytes))
{
}

std::size_t ByteChunks::mapped() const
{
    return mapped_;
}

void* ByteChunks::Place(std::size_t bytes, std::size_t align, std::size_t guard, std::uint64_t* position)
{
    // A sanitized build starts every guarded piece on a granule of the sanitizer's shadow (8 bytes), so that
    // the bytes after the piece can be poisoned up to the next one.
    if (guard && align < kGranule)
        align = kGranule;
    if (bytes + guard > chunk_) {
        const std::size_t mapped = RoundToPages(bytes + guard);
        slots_.reserve(slots_.size() + (mapped + chunk_ - 1) / chunk_);
        char* base = Map(mapped);
        used_ = chunk_;  // the chunk before it takes nothing more: positions stay in order
        *position = std::uint64_t(slots_.size()) * chunk_;
        for (std::size_t at = 0; at < mapped; at += chunk_)
            slots_.push_back(base + at);
        ASAN_UNPOISON_MEMORY_REGION(base, bytes);
        return base;
    }
    std::size_t at = (used_ + align - 1) & ~(align - 1);
    // A piece that does not fit, and an empty piece right at the end of a chunk (its position would name the
    // chunk after it), go into a new chunk.
    if (slots_.empty() || at + bytes + guard > chunk_ || at >= chunk_) {
        slots_.reserve(slots_.size() + 1);
        slots_.push_back(Map(chunk_));
        at = 0;
    }
    used_ = at + bytes + guard;
    // The sanitizer can only make a granule's first bytes readable: a piece that started in the granule of a
    // guard byte would make the guard readable with it. The next piece, of whatever kind, starts on a granule
    // of its own.
    if (guard)
        used_ = (used_ + kGranule - 1) & ~(kGranule - 1);
    *position = std::uint64_t(slots_.size() - 1) * chunk_ + at;
    char* piece = slots_.back() + at;
    ASAN_UNPOISON_MEMORY_REGION(piece, bytes);
    return piece;
}

char* ByteChunks::Map(std::size_t bytes)
{
    // The rest of the current large-page region first: it is mapped already.
    if (bytes == chunk_ && regionNext_ != regionEnd_) {
        char* chunk = regionNext_;
        regionNext_ += chunk_;
        return chunk;
    }
    mappings_.reserve(mappings_.size() + 1);  // before the mapping: nothing to hand back when this fails
    char* chunk = bytes == kDefaultChunk ? chunkpool::Take() : nullptr;
    // A store past the pool's size is a large one: its next chunks come from a large-page region.
    if (!chunk && bytes == chunk_ && kLargePage % chunk_ == 0 &&
        mapped_ >= std::max(kLargePage, chunkpool::kKeepBytes)) {
        if (char* region = MapLargePages(kLargePage)) {
            ASAN_POISON_MEMORY_REGION(region, kLargePage);
            mappings_.push_back({region, kLargePage});
            mapped_ += kLargePage;
            regionNext_ = region + chunk_;
            regionEnd_ = region + kLargePage;
            return region;
        }
    }
    if (!chunk) {
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        chunk = static_cast<char*>(p);
        // Only what is handed out may be read.
        ASAN_POISON_MEMORY_REGION(chunk, bytes);
    }
    mappings_.push_back({chunk, bytes});
    mapped_ += bytes;
    return chunk;
}

void ByteChunks::Clear()
{
    for (const Mapping& m : mappings_) {
        if (m.bytes == kDefaultChunk && chunkpool::Give(m.base))
            continue;
        Unmap(m.base, m.bytes);
    }
    mappings_.clear();
    mappings_.shrink_to_fit();
    mapped_ = 0;
    regionNext_ = regionEnd_ = nullptr;
    slots_.clear();
    slots_.shrink_to_fit();
    used_ = 0;
}

namespace detail {

void* MapLargeArray(std::size_t bytes)
{
    char* array = MapLargePages(RoundToLargePages(bytes));
    if (!array)
        throw std::bad_alloc();
    return array;
}

void UnmapLargeArray(void* array, std::size_t bytes) noexcept
{
    munmap(array, RoundToLargePages(bytes));
}

}  // namespace detail

void ReturnFreeHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

bool ReturnFreeHeapSoon()
{
    static std::atomic<bool> waiting{false};
    if (waiting.exchange(true))
        return false;
    QTimer::singleShot(0, [] {
        waiting = false;
        ReturnFreeHeap();
    });
    return true;
}

}  // namespace rt
