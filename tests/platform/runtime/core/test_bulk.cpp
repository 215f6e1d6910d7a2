// Chunked storage: pieces that never move, positions that find them again, pieces larger than a chunk, chunks
// handed back to the pool of the process or to the system, large stores and arrays, and, in the sanitized
// build, a read past a stored piece caught.
#include "rt/bulk.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cerrno>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uintptr_t kLargePage = uintptr_t(2) << 20;

// Whether the page at `p` is mapped in this process.
bool Mapped(const void* p)
{
    const long page = sysconf(_SC_PAGESIZE);
    void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(p) & ~uintptr_t(page - 1));
    unsigned char resident = 0;
    return mincore(start, size_t(page), &resident) == 0 || errno != ENOMEM;
}

TEST(ByteChunks, PiecesStayPutAndAreFoundByPosition)
{
    rt::ByteChunks store(8192);
    struct Piece {
        std::string text;
        std::uint64_t position;
        const char* address;
    };
    std::vector<Piece> pieces;
    // Small pieces over several chunks; pieces larger than a chunk among them, each followed by an empty one
    // (which once got a position past the last chunk); an empty one at the start.
    for (int n = 0; n < 400; ++n) {
        std::string text = (n == 150 || n == 300) ? std::string(20000, 'L') + "end"
                           : (n == 0 || n == 151 || n == 301)
                               ? std::string()
                               : "piece " + std::to_string(n) + std::string(size_t(n % 90), '.');
        const std::uint64_t position = store.Append(text.data(), text.size());
        pieces.push_back({text, position, store.At(position)});
    }
    std::uint64_t previous = 0;
    for (const Piece& p : pieces) {
        EXPECT_GE(p.position, previous);  // in order of appending
        previous = p.position;
        EXPECT_LT(p.position / store.chunkBytes(), store.chunks());  // a chunk the store has
        EXPECT_EQ(store.At(p.position), p.address);                  // never moved
        EXPECT_EQ(std::string(store.At(p.position), p.text.size()), p.text);
    }
}

TEST(ByteChunks, ReservedRoomIsAlignedWithinOneChunkAndNextToTheRoomBefore)
{
    rt::ByteChunks store(4096);
    char* before = nullptr;
    for (int n = 0; n < 100; ++n) {
        std::uint64_t position = 0;
        const size_t bytes = 8 * (12 + size_t(n % 5));
        auto* p = static_cast<char*>(store.Reserve(bytes, 8, &position));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        EXPECT_EQ(position / 4096, (position + bytes - 1) / 4096);  // not across two chunks
        if (before && position % 4096 != 0) {
            EXPECT_EQ(p, before);  // records side by side, with no room between them
        }
        std::memset(p, 0x5a, bytes);
        before = p + bytes;
    }
}

// A store's chunks of the usual size wait in the pool of the process, up to its bound, and the next store takes
// them again; the rest go back to the system. The store itself holds none once it is emptied.
TEST(ByteChunks, ChunksGoToThePoolUpToItsBoundAndTheRestToTheSystem)
{
    rt::chunkpool::Drain();
    std::vector<const char*> first;
    {
        rt::ByteChunks store;
        const std::string piece(100000, 'p');
        for (int n = 0; n < 200; ++n)  // about 20 MB: more than the pool keeps
            first.push_back(store.At(store.Append(piece.data(), piece.size())));
        const std::string big(3 * rt::ByteChunks::kDefaultChunk, 'b');
        first.push_back(store.At(store.Append(big.data(), big.size())));
        EXPECT_GE(store.mapped(), size_t(20) << 20);
        store.Clear();
        EXPECT_EQ(store.mapped(), 0u);
        EXPECT_EQ(rt::chunkpool::Held(), rt::chunkpool::kKeepBytes);
        // Two pieces to a chunk: only the pieces of the chunks that wait are still mapped.
        int mapped = 0;
        for (const char* p : first)
            mapped += Mapped(p) ? 1 : 0;
        EXPECT_LE(mapped, 2 * int(rt::chunkpool::kKeepBytes / rt::ByteChunks::kDefaultChunk));
        EXPECT_FALSE(Mapped(first.back()));  // larger than a chunk: never kept

        const char* again = store.At(store.Append("again", 5));
        EXPECT_EQ(std::string(again, 5), "again");
        EXPECT_EQ(rt::chunkpool::Held(), rt::chunkpool::kKeepBytes - rt::ByteChunks::kDefaultChunk);
    }
    EXPECT_EQ(rt::chunkpool::Held(), rt::chunkpool::kKeepBytes);  // its one chunk back at its end
    rt::chunkpool::Drain();
    EXPECT_EQ(rt::chunkpool::Held(), 0u);
    for (const char* p : first)
        EXPECT_FALSE(Mapped(p));

    // A store of another chunk size keeps nothing back.
    const char* small = nullptr;
    {
        rt::ByteChunks store(4096);
        small = store.At(store.Append("abc", 3));
    }
    EXPECT_FALSE(Mapped(small));
    EXPECT_EQ(rt::chunkpool::Held(), 0u);
}

// A store that grows well past the pool's size keeps every piece where it put it, wherever its chunks come
// from, and hands all of them back when it is emptied.
TEST(ByteChunks, ALargeStoreKeepsEveryPieceWhereverItsChunksComeFrom)
{
    rt::chunkpool::Drain();
    rt::ByteChunks store;
    struct Piece {
        std::uint64_t position;
        const char* address;
        size_t size;
        char fill;
    };
    std::vector<Piece> pieces;
    for (int n = 0; n < 3000; ++n) {  // over 32 MB, a piece larger than a chunk now and then
        const size_t size = n % 500 == 250 ? 3 * rt::ByteChunks::kDefaultChunk + 17 : 9000 + size_t(n % 4000);
        const std::string text(size, char('a' + n % 26));
        const std::uint64_t position = store.Append(text.data(), text.size());
        pieces.push_back({position, store.At(position), size, text[0]});
    }
    int wrong = 0;
    for (const Piece& p : pieces) {
        const char* at = store.At(p.position);
        wrong += at != p.address || at[0] != p.fill || at[p.size - 1] != p.fill ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(store.mapped(), size_t(32) << 20);
    // Past the pool's size the chunks come in large-page regions: a chunk on a large-page boundary, and the
    // chunks after it filling its region one after the other.
    const size_t chunk = store.chunkBytes();
    const size_t perRegion = kLargePage / chunk;
    int regions = 0;
    for (size_t n = rt::chunkpool::kKeepBytes / chunk; n + perRegion <= store.chunks(); ++n) {
        const char* start = store.At(n * chunk);
        if (reinterpret_cast<uintptr_t>(start) % kLargePage != 0)
            continue;
        size_t next = 1;
        while (next < perRegion && store.At((n + next) * chunk) == start + next * chunk)
            ++next;
        regions += next == perRegion ? 1 : 0;
    }
    EXPECT_GE(regions, 1);
    store.Clear();
    EXPECT_EQ(store.mapped(), 0u);
    EXPECT_LE(rt::chunkpool::Held(), rt::chunkpool::kKeepBytes);
    rt::chunkpool::Drain();
    int mapped = 0;
    for (const Piece& p : pieces)
        mapped += Mapped(p.address) ? 1 : 0;
    EXPECT_EQ(mapped, 0);
}

using LargeArray = std::vector<std::uint64_t, rt::BulkAllocator<std::uint64_t>>;

TEST(BulkAllocator, ArraysKeepTheirValuesAsTheyGrowLarge)
{
    LargeArray values;
    for (std::uint64_t n = 0; n < 600000; ++n)  // small, then about 5 MB
        values.push_back(n * 7 + 1);
    int wrong = 0;
    for (std::uint64_t n = 0; n < values.size(); ++n)
        wrong += values[n] != n * 7 + 1 ? 1 : 0;
    EXPECT_EQ(wrong, 0);
    LargeArray copy(values.begin() + 10, values.begin() + 20);  // and a small one
    EXPECT_EQ(copy.front(), 71u);
    values.assign(300000, 5);
    EXPECT_EQ(values.back(), 5u);
}

// An array of a megabyte or more starts on a large page of its own and goes back to the system as it is freed;
// a smaller one comes from the heap (in a sanitized build every array is the heap's).
TEST(BulkAllocator, ALargeArrayStartsOnALargePageAndASmallOneComesFromTheHeap)
{
    if (rt::ByteChunks::kGuard != 0)
        GTEST_SKIP() << "a sanitized build keeps every array on the heap";
    const std::size_t large = rt::detail::kLargeArrayBytes / sizeof(std::uint64_t);
    for (const std::size_t count : {large, large * 3 + 5}) {
        LargeArray values(count, 3);
        const void* data = values.data();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % kLargePage, 0u) << count;
        EXPECT_EQ(values.back(), 3u);
        LargeArray().swap(values);
        EXPECT_FALSE(Mapped(data)) << count;
    }
    for (const std::size_t count : {std::size_t(10), large - 1}) {
        const LargeArray values(count, 3);
#ifdef __GLIBC__
        EXPECT_GE(malloc_usable_size(const_cast<std::uint64_t*>(values.data())), count * sizeof(std::uint64_t))
            << count;
#endif
    }
}

// The hand-backs asked for in one turn of the event loop make one, which the next turn makes; then it may be
// asked for again.
TEST(ReturnFreeHeapSoon, TheCallsOfOneTurnHandBackOnce)
{
    QCoreApplication::processEvents();  // whatever waits from before
    EXPECT_TRUE(rt::ReturnFreeHeapSoon());
    EXPECT_FALSE(rt::ReturnFreeHeapSoon());
    EXPECT_FALSE(rt::ReturnFreeHeapSoon());
    QCoreApplication::processEvents();
    EXPECT_TRUE(rt::ReturnFreeHeapSoon());
    QCoreApplication::processEvents();
}

TEST(Chunks, RecordsKeepTheirAddressesAndStartDefaultInitialized)
{
    struct Record {
        int a = 0;
        double b = 0;
        const char* c = nullptr;
    };
    rt::Chunks<Record> records(4096);
    std::vector<Record*> made;
    for (int n = 0; n < 1000; ++n) {
        Record* r = records.Append(n % 5 + 1);
        EXPECT_EQ(r->a, 0);
        EXPECT_EQ(r->c, nullptr);
        r->a = n;
        made.push_back(r);
    }
    for (int n = 0; n < 1000; ++n)
        EXPECT_EQ(made[size_t(n)]->a, n);

    rt::Chunks<char16_t> texts;
    const std::u16string text = u"Santa Fe";
    const char16_t* copy = texts.AppendCopy(text.data(), text.size());
    EXPECT_EQ(std::u16string(copy, text.size()), text);
}

// The reads past a stored text that only a build with AddressSanitizer catches; the sanitized build must see it.
class ByteChunksDeathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef KESTROVA_SANITIZED_TEST
        ASSERT_NE(rt::ByteChunks::kGuard, 0u) << "the row store does not see AddressSanitizer in the sanitized build";
#else
        if (rt::ByteChunks::kGuard == 0)
            GTEST_SKIP() << "only a build with AddressSanitizer catches it";
#endif
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

// The sanitized build sees every piece on its own: a read one byte past a stored text fails, wherever the
// text stands in its chunk, and so does a read of a chunk that waits in the pool.
TEST_F(ByteChunksDeathTest, AReadPastAStoredTextIsCaught)
{
    auto readPast = [](const char* piece, size_t size) {
        volatile char past = piece[size];
        (void)past;
    };
    rt::ByteChunks store;
    const char* texts[] = {"KSR-1", "Santa Fe", "12345678", "Bought with the matching caboose", ""};
    std::vector<std::pair<const char*, size_t>> stored;
    for (const char* text : texts) {
        const size_t size = std::strlen(text);
        stored.emplace_back(store.At(store.Append(text, size)), size);
    }
    const std::string big(rt::ByteChunks::kDefaultChunk + 3, 'b');
    stored.emplace_back(store.At(store.Append(big.data(), big.size())), big.size());
    for (const auto& [piece, size] : stored) {
        if (size > 0)
            readPast(piece, size - 1);  // the last byte is its own
        EXPECT_DEATH(readPast(piece, size), "AddressSanitizer") << std::string(piece, std::min<size_t>(size, 40));
    }

    rt::Chunks<char16_t> list;
    const std::u16string cell = u"Lionel";
    const char16_t* copy = list.AppendCopy(cell.data(), cell.size());
    EXPECT_DEATH(
        {
            volatile char16_t past = copy[cell.size()];
            (void)past;
        },
        "AddressSanitizer");

    const char* waiting = stored.front().first;
    store.Clear();  // its chunk waits in the pool now
    EXPECT_DEATH(readPast(waiting, 0), "AddressSanitizer");
}

// Whatever is placed after a stored text in the same store (room reserved for records, another text), the
// byte after the text stays caught: the piece after it never starts in the granule of the sanitizer's shadow
// that holds its guard byte, where making the piece readable would make the guard readable too.
TEST_F(ByteChunksDeathTest, AReadPastAStoredTextIsCaughtWhateverFollowsIt)
{
    const struct {
        const char* text;
        std::size_t nextBytes;  // what is placed right after it: room for this many bytes,
        std::size_t nextAlign;  // at this alignment
    } cases[] = {
        {.text = "ab", .nextBytes = 2, .nextAlign = 1},        // the next piece within the text's granule
        {.text = "KSR-1", .nextBytes = 3, .nextAlign = 1},     // across into the next granule
        {.text = "KSR-12", .nextBytes = 16, .nextAlign = 1},   // over several granules
        {.text = "Lionel", .nextBytes = 4, .nextAlign = 4},    // aligned past the guard
        {.text = "12345678", .nextBytes = 1, .nextAlign = 1},  // a text of a whole granule
        {.text = "", .nextBytes = 5, .nextAlign = 1},
    };
    for (const auto& c : cases) {
        rt::ByteChunks store;
        const std::size_t size = std::strlen(c.text);
        const char* piece = store.At(store.Append(c.text, size));
        std::uint64_t position = 0;
        auto* next = static_cast<char*>(store.Reserve(c.nextBytes, c.nextAlign, &position));
        std::memset(next, 'n', c.nextBytes);  // the room reserved is all the caller's
        EXPECT_DEATH(
            {
                volatile char past = piece[size];
                (void)past;
            },
            "AddressSanitizer")
            << c.text << " then " << c.nextBytes << " bytes at " << c.nextAlign;
    }

    // Records and copied texts in one store of records.
    rt::Chunks<char> cells;
    const char* name = cells.AppendCopy("Santa Fe", 8);
    char* room = cells.Append(3);
    std::memset(room, 'r', 3);
    const char* other = cells.AppendCopy("GP9", 3);
    EXPECT_DEATH(
        {
            volatile char past = name[8];
            (void)past;
        },
        "AddressSanitizer");
    EXPECT_EQ(std::string(other, 3), "GP9");
}

}  // namespace
