// A machine for the heap and the OS-9 bindings of both program modules: the kernel's
// process and memory pool, the system globals the heap asks for, and a checker that walks
// the heap's free list and regions.
#pragma once
#include <map>
#include <sstream>
#include <string>

#include "os9/kernel.h"
#include "tests/libc/libc_fixture.h"

namespace heaptest {

using libctest::module_pcs;

// One module's heap: its statics and the pcs of its routines (0: the module has no copy).
struct heap_pcs {
    const module_pcs* m;
    uint32_t free_head, region_head, rover, floor, mallocmin, freemin, granted, handler;
    uint32_t malloc, free, calloc, realloc, lmalloc, lfree, lcalloc, lrealloc, insert_free, check_block, release,
        tune_free, tune_malloc, srqmem, srtmem, srqcmem, modlink, munload, sigint, intercept_stub, sigmask;
};
inline constexpr heap_pcs GAME_HEAP{&libctest::GAME, 0x2280, 0x2288, 0x2290, 0x2294, 0x1864, 0x1868, 0x1874, 0x1878,
                                    0x119616, 0x119858, 0x119a28, 0x1197bc, 0x11956c, 0x119822, 0x119a6c, 0x119654,
                                    0x119942, 0x1199d2, 0x119aa4, 0x119894, 0x1198f2, 0x11a5c4, 0x11a5de, 0x11a7ba,
                                    0x11a496, 0x11a4e2, 0x11a792, 0x11a7ae, 0x11a83e};
inline constexpr heap_pcs BUMPER_HEAP{&libctest::BUMPER, 0x052a, 0x0532, 0x053a, 0x053e, 0x04c6, 0x04ca, 0x04d6,
                                      0x04da, 0x0e1e8c, 0x0e20ce, 0, 0, 0x0e1de2, 0x0e2098, 0, 0, 0x0e21b8,
                                      0x0e2248, 0x0e231a, 0, 0, 0x0e2b94, 0x0e2bae, 0x0e1918, 0x0e2a66, 0x0e2ab2,
                                      0x0e2bc4, 0x0e2be0, 0x0e2bec};
inline const heap_pcs* const HEAPS[] = {&GAME_HEAP, &BUMPER_HEAP};

constexpr uint32_t HEAP_MAGIC = 0x8765ABCD;
// The memory pool the tests give the kernel: above the test stack, away from the statics.
constexpr uint32_t POOL_AT = 0x400000, POOL_BYTES = 0x100000;

inline uint32_t st(const heap_pcs& h, uint32_t o) { return h.m->statics + o; }

// The index of the program modules and of the test routines.
inline unsigned module_mask() { return PROGRAM_MODULES | MODULE_BIT(module_test); }

// The kernel with process 1 current and a pool of its own, the system's memory block size
// (16) in the system globals, and the heap's statics as the module's initialised data
// leaves them: the sentinel linked to itself, no regions, no rover, the given floor.
inline void prepare_kernel() {
    os9_tables_reset();
    os9_pool_reset();
    os9_free_list.assign(1, mem_block{POOL_AT, POOL_BYTES});
    os9_mem_high = POOL_AT;
    os9_processes[MAIN_SLOT].in_use = 1;
    os9_processes[MAIN_SLOT].pid = 1;
    os9_set_current(MAIN_SLOT);
    guest_wl(0x000000, 0x1000);
    guest_wl(0x107c, 16);
}
inline void prepare(const heap_pcs& h, uint32_t floor = 0) {
    libctest::prepare(*h.m);
    build_dispatch_index_for(module_mask());
    prepare_kernel();
    guest_wl(st(h, h.free_head), st(h, h.free_head));
    guest_wl(st(h, h.free_head + 4), 0);
    guest_wl(st(h, h.region_head), 0);
    guest_wl(st(h, h.rover), 0);
    guest_wl(st(h, h.floor), floor);
}

// Straight and yielding runs, as libctest::both_ways, on a machine from prepare(h, floor).
template <class Body> long both_ways(const heap_pcs& h, uint32_t floor, Body body) {
    return bztest::both_ways_seen([&] { prepare(h, floor); }, body);
}

// A block the test holds: its C pointer (or raw address), its size in bytes, and the seed
// of the bytes the test stored in it.
struct held {
    uint32_t bytes;
    uint8_t seed;
    uint32_t checked = 0xFFFFFFFFu;  // how many of the bytes hold the pattern (all by default)
};
inline uint8_t pattern(uint8_t seed, uint32_t i) { return uint8_t(seed + i * 31 + (i >> 7)); }
inline void fill(uint32_t p, const held& b) {
    for (uint32_t i = 0; i < b.bytes; i++) guest_wb(p + i, pattern(b.seed, i));
}

// Walks the heap and returns what is wrong with it, or "". The free list must be circular
// through the sentinel, in address order but for one wrap, coalesced, with every node
// inside a region's body; the regions are in decreasing address order inside the pool;
// the rover is on the free list; every held C block keeps its header, lies inside a region,
// overlaps no free node and no other held block, and keeps the bytes the test stored.
std::string heap_problems(const heap_pcs& h, const std::map<uint32_t, held>& blocks, bool c_blocks = true);

}  // namespace heaptest
