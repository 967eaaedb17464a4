// The heap, the module and memory bindings and the process and signal bindings of the C
// library: the routines of both modules and the layouts their shared bodies run against.
#pragma once
#include "recompiled/libc/bindings.h"

namespace game {
uint32_t heap_add_block(uint32_t pc);
uint32_t heap_grow(uint32_t pc);
uint32_t _lmalloc(uint32_t pc);
uint32_t heap_init_params(uint32_t pc);
uint32_t malloc(uint32_t pc);
uint32_t _lrealloc(uint32_t pc);
uint32_t realloc(uint32_t pc);
uint32_t _lfree(uint32_t pc);
uint32_t free(uint32_t pc);
uint32_t _freemin(uint32_t pc);
uint32_t _mallocmin(uint32_t pc);
uint32_t heap_insert_free(uint32_t pc);
uint32_t heap_check_block(uint32_t pc);
uint32_t calloc(uint32_t pc);
uint32_t _lcalloc(uint32_t pc);
uint32_t heap_release_blocks(uint32_t pc);
uint32_t _srqmem(uint32_t pc);
uint32_t _srtmem(uint32_t pc);
uint32_t _getsys(uint32_t pc);
uint32_t modlink(uint32_t pc);
uint32_t modload(uint32_t pc);
uint32_t munlink(uint32_t pc);
}  // namespace game

namespace bumper {
uint32_t _getsys(uint32_t pc);
uint32_t heap_add_block(uint32_t pc);
uint32_t heap_grow(uint32_t pc);
uint32_t _lmalloc(uint32_t pc);
uint32_t heap_init_params(uint32_t pc);
uint32_t malloc(uint32_t pc);
uint32_t _lfree(uint32_t pc);
uint32_t free(uint32_t pc);
uint32_t heap_insert_free(uint32_t pc);
uint32_t heap_in_region(uint32_t pc);
uint32_t heap_release_blocks(uint32_t pc);
uint32_t _srqmem(uint32_t pc);
uint32_t _srtmem(uint32_t pc);
}  // namespace bumper

namespace libc {

// The mark in front of every block that malloc, calloc and realloc hand out.
constexpr uint32_t HEAP_MAGIC = 0x8765ABCD;
// OS-9's "no memory" error, which a request too large for 32-bit sizes answers too.
constexpr uint32_t E_NORAM = 207;
// The largest byte counts whose unit arithmetic (bytes + 7, one unit more for a region
// header, times 8) stays inside 32 bits: the raw layer's, and the C layer's before its
// 8-byte header is added.
constexpr uint32_t RAW_SIZE_LIMIT = 0xFFFFFFF0u;
constexpr uint32_t C_SIZE_LIMIT = RAW_SIZE_LIMIT - 8;

// The game's shared exits of the binding frame (LINK A5,#0 ; MOVEM.L D1-D2/A0,-(A7)), which
// its bindings jump to.
inline uint32_t to_sysret() { return game::_sysret(SYSRET_PC); }
inline uint32_t to_os9err() { return game::_os9err(OS9ERR_PC); }

// Where each module keeps the heap's statics, and its own copies of what the heap calls.
struct game_heap : game_lib {
    static constexpr uint32_t free_head = 0x2280;  // sentinel {next, size 0}
    static constexpr uint32_t region_head = 0x2288;
    static constexpr uint32_t rover = 0x2290;
    static constexpr uint32_t floor = 0x2294;
    static constexpr uint32_t mallocmin = 0x1864, freemin = 0x1868;
    static constexpr uint32_t granted = 0x1874;  // bytes the last _srqmem got
    static constexpr uint32_t add_block_pc = 0x119486, grow_pc = 0x119514, lmalloc_pc = 0x11956c,
                              init_params_pc = 0x1195d2, malloc_pc = 0x119616, lrealloc_pc = 0x119654,
                              lfree_pc = 0x119822, insert_free_pc = 0x119942, check_block_pc = 0x1199d2,
                              lcalloc_pc = 0x119a6c, release_pc = 0x119aa4, srqmem_pc = 0x11a5c4,
                              srtmem_pc = 0x11a5de, getsys_pc = 0x11a31e, memset_pc = 0x119c26,
                              memcpy_pc = 0x119b14;
    static uint32_t add_block(uint32_t pc) { return game::heap_add_block(pc); }
    static uint32_t grow(uint32_t pc) { return game::heap_grow(pc); }
    static uint32_t lmalloc(uint32_t pc) { return game::_lmalloc(pc); }
    static uint32_t init_params(uint32_t pc) { return game::heap_init_params(pc); }
    static uint32_t malloc(uint32_t pc) { return game::malloc(pc); }
    static uint32_t lrealloc(uint32_t pc) { return game::_lrealloc(pc); }
    static uint32_t lfree(uint32_t pc) { return game::_lfree(pc); }
    static uint32_t insert_free(uint32_t pc) { return game::heap_insert_free(pc); }
    static uint32_t check_block(uint32_t pc) { return game::heap_check_block(pc); }
    static uint32_t lcalloc(uint32_t pc) { return game::_lcalloc(pc); }
    static uint32_t release(uint32_t pc) { return game::heap_release_blocks(pc); }
    static uint32_t srqmem(uint32_t pc) { return game::_srqmem(pc); }
    static uint32_t srtmem(uint32_t pc) { return game::_srtmem(pc); }
    static uint32_t getsys(uint32_t pc) { return game::_getsys(pc); }
    static uint32_t memset(uint32_t pc) { return game::memset(pc); }
    static uint32_t memcpy(uint32_t pc) { return game::memcpy(pc); }
};

// The intro module has no calloc, realloc or tuning routines: its layout names only what
// its copies call.
struct bumper_heap : bumper_lib {
    static constexpr uint32_t free_head = 0x052a;
    static constexpr uint32_t region_head = 0x0532;
    static constexpr uint32_t rover = 0x053a;
    static constexpr uint32_t floor = 0x053e;
    static constexpr uint32_t mallocmin = 0x04c6, freemin = 0x04ca;
    static constexpr uint32_t granted = 0x04d6;
    static constexpr uint32_t add_block_pc = 0x0e1cfc, grow_pc = 0x0e1d8a, lmalloc_pc = 0x0e1de2,
                              init_params_pc = 0x0e1e48, lfree_pc = 0x0e2098, insert_free_pc = 0x0e21b8,
                              check_block_pc = 0x0e2248, release_pc = 0x0e231a, srqmem_pc = 0x0e2b94,
                              srtmem_pc = 0x0e2bae, getsys_pc = 0x0e2a06;
    static uint32_t add_block(uint32_t pc) { return bumper::heap_add_block(pc); }
    static uint32_t grow(uint32_t pc) { return bumper::heap_grow(pc); }
    static uint32_t lmalloc(uint32_t pc) { return bumper::_lmalloc(pc); }
    static uint32_t init_params(uint32_t pc) { return bumper::heap_init_params(pc); }
    static uint32_t lfree(uint32_t pc) { return bumper::_lfree(pc); }
    static uint32_t insert_free(uint32_t pc) { return bumper::heap_insert_free(pc); }
    static uint32_t check_block(uint32_t pc) { return bumper::heap_in_region(pc); }
    static uint32_t release(uint32_t pc) { return bumper::heap_release_blocks(pc); }
    static uint32_t srqmem(uint32_t pc) { return bumper::_srqmem(pc); }
    static uint32_t srtmem(uint32_t pc) { return bumper::_srtmem(pc); }
    static uint32_t getsys(uint32_t pc) { return bumper::_getsys(pc); }
};

}  // namespace libc
