// The guest memory pool and its calls.
#include "tests/os9/kernel_fixture.h"

namespace {
using namespace kt;

std::vector<std::pair<uint32_t, uint32_t>> free_list() {
    std::vector<std::pair<uint32_t, uint32_t>> v;
    for (const mem_block& b : os9_free_list) v.push_back({b.start, b.size});
    return v;
}
using blocks = std::vector<std::pair<uint32_t, uint32_t>>;

TEST(MemoryPool, FirstFitFromTheLowEndZeroFilledAndMerging) {
    kernel_machine m;
    EXPECT_EQ(free_list(), (blocks{{0x140000, 0xdc0000}}));
    guest_wl(0x140000, 0xffffffff);
    uint32_t granted = 0;
    EXPECT_EQ(os9_alloc_mem(1, &granted), 0x140000u);
    EXPECT_EQ(granted, 16u);
    EXPECT_EQ(guest_rl(0x140000), 0u);
    EXPECT_EQ(free_list(), (blocks{{0x140010, 0xdbfff0}}));
    EXPECT_EQ(os9_alloc_mem(0, &granted), 0x140010u);
    EXPECT_EQ(granted, 16u);
    EXPECT_EQ(os9_mem_high, 0x140020u);
    os9_free_mem(0x140000, 16);
    EXPECT_EQ(free_list(), (blocks{{0x140000, 0x10}, {0x140020, 0xdbffe0}}));
    os9_free_mem(0x140010, 1);
    EXPECT_EQ(free_list(), (blocks{{0x140000, 0xdc0000}}));
    EXPECT_EQ(os9_mem_high, 0x140020u);  // the high-water mark never falls

    // A hole is filled first when the request fits; otherwise the next block serves.
    uint32_t a = os9_alloc_mem(0x100), b = os9_alloc_mem(0x100), c = os9_alloc_mem(0x100);
    os9_free_mem(b, 0x100);
    EXPECT_EQ(os9_alloc_mem(0x200), c + 0x100);
    EXPECT_EQ(os9_alloc_mem(0x80), b);
    // Given back in reverse order, everything coalesces into one block.
    os9_free_mem(b, 0x80);
    os9_free_mem(c + 0x100, 0x200);
    os9_free_mem(c, 0x100);
    os9_free_mem(a, 0x100);
    EXPECT_EQ(free_list(), (blocks{{0x140000, 0xdc0000}}));
}

TEST(MemoryPool, RequestsThatFitNowhereChangeNothing) {
    kernel_machine m;
    os9_alloc_mem(0x100);
    blocks before = free_list();
    uint32_t high = os9_mem_high;
    // 0xFFFFFFF8 rounds past 32 bits; it must not become a 16-byte block.
    for (uint32_t size : {0xdc0000u, 0xFFFFFFF8u, 0xFFFFFFF1u, 0x80000000u}) {
        uint32_t granted = 0x55;
        EXPECT_EQ(os9_alloc_mem(size, &granted), 0u) << std::hex << size;
        EXPECT_EQ(granted, 0x55u);
    }
    EXPECT_EQ(free_list(), before);
    EXPECT_EQ(os9_mem_high, high);
}

TEST(MemoryPool, UnsoundReturnsAreIgnoredAndLoggedOnce) {
    kernel_machine m;
    uint32_t a = os9_alloc_mem(0x100);
    uint32_t b = os9_alloc_mem(0x100);
    os9_free_mem(a, 0x100);
    blocks before = free_list();
    struct { uint32_t addr, size; } bad[] = {
        {a, 0x100},           // returned twice
        {a + 0x80, 0x100},    // overlaps free space
        {0x100000, 0x100},    // below the pool
        {0xf00000, 0x10},     // above the pool
        {b + 0x100, 0x10},    // never handed out
        {b, 0xFFFFFFF8},      // wraps
    };
    for (auto& r : bad) {
        os9_free_mem(r.addr, r.size);
        EXPECT_EQ(free_list(), before) << std::hex << r.addr << " " << r.size;
    }
    // The live block is still live: the next allocation does not get it.
    EXPECT_NE(os9_alloc_mem(0x200), b);
    std::string log = m.log_text();
    size_t first = log.find("F$SRtMem of 100 bytes at 140000 ignored");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("F$SRtMem", first + 1), std::string::npos);
    // Part of a live block may go back.
    os9_free_mem(b + 0x80, 0x80);
    bool found = false;
    for (auto& p : free_list()) found |= p.first == b + 0x80 && p.second == 0x80;
    EXPECT_TRUE(found);
}

TEST(MemoryPool, RequestCallsGrantRoundedSizes) {
    kernel_machine m;
    struct row { uint16_t code; uint32_t d0, granted, at; } rows[] = {
        {0x28, 0xffffffff, 0x40000, 0x140000},
        {0x5c, 0xffffffff, 0x40000, 0x180000},
        {0x28, 0x21, 0x30, 0x1c0000},
        {0x5c, 0, 0x10, 0x1c0030},
    };
    for (const row& r : rows) {
        cpu.d[0] = r.d0;
        cpu.d[1] = 0x12340000;
        EXPECT_EQ(sys(r.code), PC_AFTER);
        EXPECT_EQ(cpu.c, 0);
        EXPECT_EQ(cpu.d[0], r.granted);
        EXPECT_EQ(cpu.a[2], r.at);
    }
    cpu.d[0] = 0xFFFFFFF8;
    cpu.d[1] = 0x12340000;
    cpu.a[2] = 0x777;
    sys(0x28);
    EXPECT_EQ(cpu.c, 1);
    EXPECT_EQ(cpu.d[1], 0x123400CFu);
    EXPECT_EQ(cpu.a[2], 0x777u);

    // F$SRtMem: registers unchanged; address 0 or size 0 does nothing.
    cpu.d[0] = 0x30;
    cpu.a[2] = 0x1c0000;
    EXPECT_EQ(sys(0x29), PC_AFTER);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.d[0], 0x30u);
    EXPECT_EQ(cpu.a[2], 0x1c0000u);
    EXPECT_EQ(os9_alloc_mem(0x30), 0x1c0000u);
    size_t n = os9_free_list.size();
    cpu.d[0] = 0; cpu.a[2] = 0x1c0000;
    sys(0x29);
    cpu.d[0] = 0x10; cpu.a[2] = 0;
    sys(0x29);
    EXPECT_EQ(os9_free_list.size(), n);
}

}  // namespace
