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
constexpr uint32_t dc_wrli = 0x0e181a, dc_wrfct = 0x0e1898, pt_coord = 0x0e18ae, ss_play = 0x0e168c,
                   ss_abort = 0x0e1698, gs_pos = 0x0e1794, lseek = 0x0e284c, sleep = 0x0e28d8, tsleep = 0x0e28de,
                   sigint = 0x0e2bc4, sigmask = 0x0e2bec;
}  // namespace lib

// The intro's own routines, called by pc so that tests can stand them in.
namespace pcs {
constexpr uint32_t find_item = 0x0e043a, play = 0x0e06a4, skip_fade = 0x0e0ae2, start_play = 0x0e0c10,
                   intercept_handler = 0x0e0eae, release_video = 0x0e103e, set_display = 0x0e109c,
                   make_pcb = 0x0e1268, make_pcl = 0x0e131e, alloc_video = 0x0e13d8, free_video = 0x0e1428,
                   pt_set_fn1 = 0x0e18ee, pt_set_fn2 = 0x0e18f8;
}  // namespace pcs

// Statics of the module (offsets from the static base).
namespace st {
constexpr uint32_t stack_top = 0x0000, stack_limit = 0x0004, stack_low_mark = 0x0008, errno_ = 0x000c;
constexpr uint32_t param_name = 0x04e6;
constexpr uint32_t display_path = 0x001e, display_ids = 0x0022, pcb = 0x0026, header_pcl = 0x002a,
                   next_ring = 0x002e, picture_pcl = 0x0032, buffers = 0x0036, sizes = 0x003a, buffers_done = 0x003e,
                   line_offset = 0x0042;
constexpr uint32_t fade_enable = 0x04f2, skip = 0x04fa, ended = 0x04fe;
constexpr uint32_t intro_done = 0x04ea, state = 0x04f6, skip_first = 0x050a, a_faded = 0x050e, b_faded = 0x0512,
                   a_weight = 0x051a, b_weight = 0x051e;
}  // namespace st

// The start-up's stack-overflow message.
constexpr uint32_t STACK_OVERFLOW_TEXT = 0x0e01f8;
// The stream file's name and the keys of the header items, in the module's strings.
constexpr uint32_t STREAM_NAME = 0x0e1070;
constexpr uint32_t ITEM_KEYS[4] = {0x0e107b, 0x0e1081, 0x0e1087, 0x0e1093};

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

// moveq #-1,d1 ; cmp.l d1,d0: the test of a call's -1.
inline void compare_failed() {
    cpu.d[1] = alu_logic<32>(0xffffffff);
    alu_cmp<32>(cpu.d[0], cpu.d[1]);
}

// Statics through A6 (move.l o(a6),... / move.l ...,o(a6)).
inline uint32_t st_rl(uint32_t o) { return guest_rl(bz::static_addr(o)); }
inline void st_wl(uint32_t o, uint32_t v) { guest_wl(bz::static_addr(o), alu_logic<32>(v)); }
// Slot n of the display-id array (FCT A, FCT B, LCT A, LCT B): movea.l display_ids(a6),a0 ;
// move.l 4n(a0),d1.
enum id_slot : uint32_t { FCT_A = 0, FCT_B = 1, LCT_A = 2, LCT_B = 3 };
inline void display_id_d1(id_slot n) {
    cpu.a[0] = st_rl(st::display_ids);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[0] + 4 * n));
}
// The arguments of dc_wrfi (instruction, then index, stacked; D1 = the FCT, D0 = the display
// path) and of dc_wrli (instruction, column, line stacked; D1 = the LCT).
inline void wrfi_args(id_slot fct, uint32_t index, uint32_t instruction) {
    guest_push32(instruction);
    guest_push32(index);
    display_id_d1(fct);
    cpu.d[0] = alu_logic<32>(st_rl(st::display_path));
}
inline void wrli_args(id_slot lct, uint32_t line, uint32_t column, uint32_t instruction) {
    guest_push32(instruction);
    guest_push32(column);
    guest_push32(line);
    display_id_d1(lct);
    cpu.d[0] = alu_logic<32>(st_rl(st::display_path));
}
// A VSR load of a plane's picture: 0x40000000 with the buffer's address in bits 0-23.
inline uint32_t vsr_load(uint32_t buffer) {
    cpu.d[0] = alu_logic<32>(buffer & 0xffffff);
    return cpu.d[0] = alu_logic<32>(cpu.d[0] | 0x40000000);
}
// A ring buffer holds 3 sectors: a picture size from the disc's header is clamped to that
// (read unsigned, so a negative size is clamped too).
constexpr uint32_t RING_SECTORS = 3;
inline uint32_t ring_picture_size(uint32_t sectors) { return sectors > RING_SECTORS ? RING_SECTORS : sectors; }
}  // namespace bumper
