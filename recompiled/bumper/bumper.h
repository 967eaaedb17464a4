// The intro program `cdi_bumper`: pcs of the library copies it calls (through the index, so
// tests can put stand-ins there) and its texts.
#pragma once
#include "recompiled/module_bumper.h"

namespace bumper {

// Library copies of the module.
namespace lib {
constexpr uint32_t stkchec = 0x0e0170, write_error_line = 0x0e019c;
constexpr uint32_t srqcmem = 0x0e1918, strcmp = 0x0e1998, memset = 0x0e249c, lmul = 0x0e2552;
constexpr uint32_t srtmem = 0x0e2bae, exit_now = 0x0e2c3a, exit = 0x0e2c24;
constexpr uint32_t modlink = 0x0e2a66, munload = 0x0e2ab2, csd_devname = 0x0e152c, open = 0x0e26e8,
                   close = 0x0e26fe, free = 0x0e20ce, dc_wrfi = 0x0e1826;
}  // namespace lib

// Statics of the module (offsets from the static base).
namespace st {
constexpr uint32_t stack_top = 0x0000, stack_limit = 0x0004, stack_low_mark = 0x0008, errno_ = 0x000c;
constexpr uint32_t param_name = 0x04e6;
constexpr uint32_t display_path = 0x001e, display_ids = 0x0022, pcb = 0x0026, buffers_done = 0x003e;
constexpr uint32_t intro_done = 0x04ea, state = 0x04f6, skip_first = 0x050a, a_faded = 0x050e, b_faded = 0x0512,
                   a_weight = 0x051a, b_weight = 0x051e;
}  // namespace st

// The start-up's stack-overflow message.
constexpr uint32_t STACK_OVERFLOW_TEXT = 0x0e01f8;

uint32_t bumper_alloc_video(uint32_t pc);
constexpr uint32_t BUMPER_PLAY = 0x0e06a4;
uint32_t bumper_find_item(uint32_t pc);
uint32_t bumper_bsearch_number(uint32_t pc);
uint32_t bumper_bsearch_name(uint32_t pc);
uint32_t pt_set_fn1(uint32_t pc);

}  // namespace bumper

namespace bumper {
// A saved register's slot in the C frame (LINK A5 then MOVEM; the list's lowest register
// lowest).
inline uint32_t saved_slot(uint32_t locals, uint16_t saves, int reg) {
    uint32_t area = cpu.a[5] - locals - 4 * uint32_t(__builtin_popcount(saves));
    return area + 4 * uint32_t(__builtin_popcount(saves & ((1u << reg) - 1)));
}
// The epilogue that takes back only part of the saved list (movem.l d(a5),restore ;
// unlk a5): restore is the saved list without its lowest registers (D0, or D0 and D1).
inline void close_frame_restoring(uint32_t locals, uint16_t saves, uint16_t restore) {
    bz::movem_load(saved_slot(locals, saves, __builtin_ctz(restore)), restore);
    bz::unlk(5);
}
}  // namespace bumper
