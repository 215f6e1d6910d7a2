// Chunked storage: pieces that never move, positions that find them again, pieces larger than a chunk, and
// every chunk handed back to the system when the store is emptied or ends.
#include "rt/bulk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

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
    // Small pieces over several chunks, one piece larger than a chunk among them, one empty.
    for (int n = 0; n < 400; ++n) {
        std::string text = n == 150 ? std::string(20000, 'L') + "end"
                           : n == 7 ? std::string()
                                    : "piece " + std::to_string(n) + std::string(size_t(n % 90), '.');
        const std::uint64_t position = store.Append(text.data(), text.size());
        pieces.push_back({text, position, store.At(position)});
    }
    std::uint64_t previous = 0;
    for (const Piece& p : pieces) {
        EXPECT_GE(p.position, previous);  // in order of appending
        previous = p.position;
        EXPECT_EQ(store.At(p.position), p.address);  // never moved
        EXPECT_EQ(std::string(store.At(p.position), p.text.size()), p.text);
    }
}

TEST(ByteChunks, ReservedRoomIsZeroedAlignedAndWithinOneChunk)
{
    rt::ByteChunks store(4096);
    for (int n = 0; n < 100; ++n) {
        std::uint64_t position = 0;
        auto* p = static_cast<unsigned char*>(store.Reserve(100 + size_t(n), 8, &position));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
        EXPECT_EQ(position / 4096, (position + 100 + n - 1) / 4096);  // not across two chunks
        for (int i = 0; i < 100 + n; ++i)
            ASSERT_EQ(p[i], 0);
        p[0] = 1;
    }
}

TEST(ByteChunks, EveryChunkGoesBackToTheSystem)
{
    const char* small = nullptr;
    const char* large = nullptr;
    {
        rt::ByteChunks store(4096);
        small = store.At(store.Append("abc", 3));
        const std::string big(100000, 'b');
        large = store.At(store.Append(big.data(), big.size()));
        EXPECT_TRUE(Mapped(small));
        EXPECT_TRUE(Mapped(large));
        store.Clear();
        EXPECT_EQ(store.mapped(), 0u);
        EXPECT_FALSE(Mapped(small));
        EXPECT_FALSE(Mapped(large));
        small = store.At(store.Append("again", 5));
        EXPECT_EQ(std::string(small, 5), "again");
    }
    EXPECT_FALSE(Mapped(small));  // at its end
}

TEST(Chunks, RecordsKeepTheirAddressesAndStartValueInitialized)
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
}

}  // namespace
