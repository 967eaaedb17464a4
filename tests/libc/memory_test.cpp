// Block copy, block fill and the case conversions against host references.
#include <cstring>

#include "tests/libc/libc_fixture.h"

namespace {
using namespace libctest;
using bztest::call_c;

// Both tests stay inside these 2048 bytes: the furthest copy starts at 703 + 600 = 1303 and ends
// before 1818, the lowest starts at 700 - 600 = 100.
constexpr uint32_t AREA = 0x10000, AREA_SIZE = 2048;

void fill_area(uint8_t* host) {
    // The i >> 8 term keeps the pattern from repeating every 256 bytes: byte 0 is 3, byte 256 is
    // 4, so a copy that is off by a whole 256 still shows.
    for (uint32_t i = 0; i < AREA_SIZE; i++) host[i] = uint8_t(i * 7 + 3 + (i >> 8));
    guest_write_block(AREA, host, AREA_SIZE);
}

// Compares the whole area, not just the destination, so a stray write before or after the block
// fails too.
bool area_is(const uint8_t* host) {
    uint8_t now[AREA_SIZE];
    guest_read_block(AREA, now, AREA_SIZE);
    return std::memcmp(now, host, AREA_SIZE) == 0;
}

TEST(MemoryBlocks, MemcpyMovesLikeMemmoveAtEveryAlignmentAndOverlap) {
    const uint32_t sizes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 16, 17, 31, 33, 64, 101, 256, 515};
    const int32_t shifts[] = {-600, -5, -3, -2, -1, 0, 1, 2, 3, 4, 5, 600};  // destination - source
    both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        uint8_t host[AREA_SIZE];
        for (uint32_t n : sizes)
            for (uint32_t salign = 0; salign < 4; salign++)
                for (int32_t shift : shifts) {
                    fill_area(host);  // fresh bytes each time, so a misplaced byte shows
                    uint32_t src = 700 + salign, dst = uint32_t(int32_t(src) + shift);
                    std::memmove(host + dst, host + src, n);
                    cpu.d[1] = AREA + src;
                    EXPECT_EQ(call_c(MEMCPY, {AREA + dst, AREA + src, n}), AREA + dst);
                    ASSERT_TRUE(area_is(host)) << "n " << n << " source " << src << " destination " << dst;
                    EXPECT_EQ(cpu.d[1], AREA + src);
                    expect_kept(GAME);
                    // The counter goes into seen, so the straight and the yielding run must also
                    // agree on it.
                    seen.push_back(cpu.counter);
                }
    });
}

TEST(MemoryBlocks, MemsetFillsExactlyNBytes) {
    for (const module_pcs* m : MODULES) {
        SCOPED_TRACE(m->module);
        long yields = both_ways(*m, [&](std::vector<uint64_t>& seen) {
            uint8_t host[AREA_SIZE];
            for (uint32_t n = 0; n <= 200; n++)
                for (uint32_t align = 0; align < 4; align++) {
                    fill_area(host);
                    // Each alignment has its own 256-byte slot: align 3 starts at 64 + 768 + 3 =
                    // 835, and 200 bytes from there end before 1035.
                    uint32_t dst = 64 + 256 * align + align;
                    uint8_t c = uint8_t(n * 13 + align);
                    std::memset(host + dst, c, n);
                    // The fill value carries junk above its low byte; only c may reach memory, as
                    // with the host's memset.
                    EXPECT_EQ(call_c(m->memset, {AREA + dst, 0x12345600u | c, n}), AREA + dst);
                    ASSERT_TRUE(area_is(host)) << "n " << n << " at " << dst;
                    expect_kept(*m);
                    seen.push_back(cpu.counter);
                }
        });
        // Zero yields would mean the fill loop was never interrupted and the two runs compared
        // nothing new.
        EXPECT_GT(yields, 0);
    }
}

TEST(CaseConversion, ClassTableDecidesAndCaseBitChanges) {
    both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        uint32_t table = static_at(GAME, GAME.ctype);
        // Letters that the table marks although their codes have high bits.
        guest_wb(table + 0x161, 0x04);
        guest_wb(table + 0x141, 0x02);
        struct {
            // Upper case masks with 0xdf, which also drops bit 8: 0x161 becomes 0x41. Lower case
            // only sets 0x20, so 0x141 becomes 0x161. The negative code reads a white space entry
            // below the table and stays as it is.
            uint32_t c, upper, lower;
        } fixed[] = {{0x161, 0x41, 0x161}, {0x141, 0x141, 0x161}, {0xffffffe1, 0xffffffe1, 0xffffffe1}};
        for (auto& f : fixed) {
            EXPECT_EQ(call_c(TOUPPER, {f.c}), f.upper) << std::hex << f.c;
            EXPECT_EQ(call_c(TOLOWER, {f.c}), f.lower) << std::hex << f.c;
        }
        // Stops at 299, short of the entry marked at 0x141 (321), so the plain ASCII rule holds
        // for the whole range.
        for (int32_t c = -300; c < 300; c++) {
            bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
            cpu.d[1] = 0x11112222;
            EXPECT_EQ(call_c(TOUPPER, {uint32_t(c)}), lower ? uint32_t(c) & 0xdf : uint32_t(c)) << c;
            EXPECT_EQ(cpu.d[1], 0x11112222u);
            EXPECT_EQ(call_c(TOLOWER, {uint32_t(c)}), upper ? uint32_t(c) | 0x20 : uint32_t(c)) << c;
            EXPECT_EQ(cpu.d[1], 0x11112222u);
            expect_kept(GAME);
            seen.push_back(cpu.d[0]);
        }
    });
}

}  // namespace
