// The pointer (status code 0x59), cursor (0x52), keyboard (0x5b) and NVRAM free-space
// (0x43) bindings. pt_pos, gc_org and kb_rel head shared bodies; pt_coord, kb_read and
// kb_stat write the device's answers through the caller's pointers.
#include "recompiled/module_bumper.h"
#include "recompiled/module_game.h"
#include "runtime/recomp_driver.h"

namespace cdilib {
using namespace bz::drv;

namespace {
constexpr uint16_t D1_D2_A0 = 0x0106, D1_D3 = 0x000e, D1_D5_A0 = 0x013e, D1_D3_A0 = 0x010e, D1_D2 = 0x0006,
                   D1_D4 = 0x001e;

// pt_coord: the buttons long := the button word zero-extended, the y long := D1.w and the
// x long := D1's high word, each sign-extended; D0 := 0.
//   movea.l (a7),a0 ; clr.l (a0) ; move.w d0,2(a0) ; move.w d1,d0 ; ext.l d0 ; movea.l 20(a7),a0
//   move.l d0,(a0) ; swap d1 ; ext.l d1 ; movea.l 16(a7),a0 ; clr.l (a0) ; move.l d1,(a0) ; moveq #0,d0
void pt_coord_results() {
    cpu.a[0] = guest_rl(cpu.a[7]);
    guest_wl(cpu.a[0], alu_logic<32>(0));
    guest_ww(cpu.a[0] + 2, alu_logic<16>(cpu.d[0]));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[1]));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    cpu.a[0] = guest_rl(cpu.a[7] + 20);
    guest_wl(cpu.a[0], alu_logic<32>(cpu.d[0]));
    cpu.d[1] = alu_logic<32>(cpu.d[1] << 16 | cpu.d[1] >> 16);
    cpu.d[1] = alu_ext_l(cpu.d[1]);
    cpu.a[0] = guest_rl(cpu.a[7] + 16);
    guest_wl(cpu.a[0], alu_logic<32>(0));
    guest_wl(cpu.a[0], alu_logic<32>(cpu.d[1]));
    cpu.d[0] = alu_logic<32>(0);
}

// kb_read: the word at the third argument := D0.w, the byte at the fourth := D1.b.
//   movea.l 20(a7),a0 ; move.w d0,(a0) ; movea.l 24(a7),a0 ; move.b d1,(a0) ; moveq #0,d0
void kb_read_results() {
    cpu.a[0] = guest_rl(cpu.a[7] + 20);
    guest_ww(cpu.a[0], alu_logic<16>(cpu.d[0]));
    cpu.a[0] = guest_rl(cpu.a[7] + 24);
    guest_wb(cpu.a[0], alu_logic<8>(cpu.d[1]));
    cpu.d[0] = alu_logic<32>(0);
}

// kb_stat: the word at the second argument := D0.w, the word at the third := D1.w & 0x000f.
//   movea.l (a7),a0 ; move.w d0,(a0) ; movea.l 16(a7),a0 ; andi.w #$f,d1 ; move.w d1,(a0) ; moveq #0,d0
void kb_stat_results() {
    cpu.a[0] = guest_rl(cpu.a[7]);
    guest_ww(cpu.a[0], alu_logic<16>(cpu.d[0]));
    cpu.a[0] = guest_rl(cpu.a[7] + 16);
    set_word(cpu.d[1], alu_logic<16>(cpu.d[1] & 0x000f));
    guest_ww(cpu.a[0], alu_logic<16>(cpu.d[1]));
    cpu.d[0] = alu_logic<32>(0);
}

enum : int8_t {
    pt_coord_i, pt_pos_i, pt_org_i, gc_org_i, gc_pos_i, gc_show_i, gc_hide_i, gc_col_i, gc_ptn_i, gc_blnk_i,
    kb_read_i, kb_rdy_i, kb_stat_i, kb_rel_i, kb_repeat_i, kb_ssig_i, gs_free_i, ptr_count
};

// Failure tails of this family store errno first.
constexpr row inline_row(row r) {
    r.tail = tail_kind::inline_;
    r.errno_first = true;
    return r;
}

constexpr row ptr_rows[ptr_count] = {
    inline_row(row{.start = 0x117710, .saves = D1_D2_A0, .entry = {moveq(D1, 0x59), move_w_imm(D2, 0)}, .trap = 0x11771a,
                .code = I_GETSTT, .ok = ok_kind::hook, .hook = pt_coord_results, .ok_count = 13, .restore = 0x117742,
                .fail = 0x117748}),
    inline_row(row{.start = 0x117750, .saves = D1_D3, .entry = {moveq(D2, 3)},
                .stages = {{0x117756, {move_w(D3, D1), swap(D3), move_w_sp(D3, 18), move_w_imm(D1, 0x59)}}},
                .nstages = 1, .trap = 0x117762, .code = I_SETSTT, .ok = ok_kind::zero, .restore = 0x11776a,
                .fail = 0x117770}),
    {.start = 0x117778, .saves = D1_D3, .entry = {moveq(D2, 4)}, .entry_bra = true, .head = pt_pos_i},
    // The cursor group interleaves: gc_org's code lies around gc_pos, gc_show, gc_hide and gc_col.
    inline_row(row{.start = 0x117780, .saves = D1_D3, .entry = {moveq(D2, 6)}, .entry_bra = true,
                .stages = {{0x11778e, {move_w(D3, D1), swap(D3), move_w_sp(D3, 18)}, true},
                           {0x1177b0, {move_w_imm(D1, 0x52)}}},
                .nstages = 2, .trap = 0x1177b4, .code = I_SETSTT, .ok = ok_kind::zero, .restore = 0x1177bc,
                .fail = 0x1177c2}),
    {.start = 0x117788, .saves = D1_D3, .entry = {moveq(D2, 0)}, .head = gc_org_i},  // runs on into the pair
    {.start = 0x117798, .saves = D1_D3, .entry = {moveq(D2, 1)}, .entry_bra = true, .head = gc_org_i, .join = 1},
    {.start = 0x1177a0, .saves = D1_D3, .entry = {moveq(D2, 2)}, .entry_bra = true, .head = gc_org_i, .join = 1},
    {.start = 0x1177a8, .saves = D1_D3, .entry = {move_l(D3, D1), moveq(D2, 4)}, .head = gc_org_i, .join = 1},
    inline_row(row{.start = 0x1177ca, .saves = D1_D5_A0,
                .entry = {move_w(D3, D1), swap(D3), move_w_sp(D3, 30), move_w_sp(D4, 34), swap(D4), move_w_sp(D4, 38),
                          move_w_sp(D5, 42), movea_sp(A0, 44), moveq(D2, 3), move_w_imm(D1, 0x52)},
                .trap = 0x1177ee, .code = I_SETSTT, .ok = ok_kind::zero, .restore = 0x1177f6, .fail = 0x1177fc}),
    {.start = 0x117804, .saves = D1_D3, .entry = {move_l(D3, D1), moveq(D2, 5)}, .entry_bra = true, .head = gc_org_i,
     .join = 1},  // the one branch back into the cursor body
    inline_row(row{.start = 0x11780e, .saves = D1_D3_A0, .entry = {move_l(D3, D1), move_w_imm(D1, 0x5b), moveq(D2, 1)},
                .trap = 0x11781a, .code = I_GETSTT, .ok = ok_kind::hook, .hook = kb_read_results, .ok_count = 5,
                .restore = 0x11782e, .fail = 0x117834}),
    inline_row(row{.start = 0x11783c, .saves = D1_D2, .entry = {move_w_imm(D1, 0x5b), moveq(D2, 0)}, .trap = 0x117846,
                .code = I_GETSTT, .ok = ok_kind::reg, .ok_reg = D1, .restore = 0x11784e, .fail = 0x117854}),
    inline_row(row{.start = 0x11785c, .saves = D1_D2_A0, .entry = {move_w_imm(D1, 0x5b), moveq(D2, 5)}, .trap = 0x117866,
                .code = I_GETSTT, .ok = ok_kind::hook, .hook = kb_stat_results, .ok_count = 6, .restore = 0x11787c,
                .fail = 0x117882}),
    inline_row(row{.start = 0x11788a, .saves = D1_D4, .entry = {moveq(D2, 2)}, .entry_bra = true,
                .stages = {{0x11789e, {move_w_imm(D1, 0x5b)}}}, .nstages = 1, .trap = 0x1178a2, .code = I_SETSTT,
                .ok = ok_kind::zero, .restore = 0x1178aa, .fail = 0x1178b0}),
    {.start = 0x117892, .saves = D1_D4, .entry = {move_l(D3, D1), move_l_sp(D4, 20), moveq(D2, 3)}, .head = kb_rel_i},
    {.start = 0x1178b8, .saves = D1_D4, .entry = {move_l(D3, D1), moveq(D2, 4)}, .entry_bra = true, .head = kb_rel_i},
    // gs_free opens a frame; D2 reaches the trap as the caller had it.
    inline_row(row{.start = 0x1178c2, .saves = D1_D2, .link = true, .entry = {move_w_imm(D1, 0x43)}, .trap = 0x1178ce,
                .code = I_GETSTT, .ok = ok_kind::reg, .ok_reg = D2, .restore = 0x1178d6, .fail = 0x1178de}),
};

constexpr family ptr_game{.rows = ptr_rows, .count = ptr_count};
// The intro module's pt_coord, 0x35e62 lower.
constexpr family ptr_bumper{.rows = ptr_rows, .count = ptr_count, .distance = 0x35e62, .present = row_bit(pt_coord_i)};
}  // namespace
}  // namespace cdilib

namespace game {
BZ_DRIVER_BINDING(pt_coord, "pt_coord", cdilib::ptr_game, cdilib::pt_coord_i)
BZ_DRIVER_BINDING(pt_pos, "pt_pos", cdilib::ptr_game, cdilib::pt_pos_i)
BZ_DRIVER_BINDING(pt_org, "pt_org", cdilib::ptr_game, cdilib::pt_org_i)
BZ_DRIVER_BINDING(gc_org, "gc_org", cdilib::ptr_game, cdilib::gc_org_i)
BZ_DRIVER_BINDING(gc_pos, "gc_pos", cdilib::ptr_game, cdilib::gc_pos_i)
BZ_DRIVER_BINDING(gc_show, "gc_show", cdilib::ptr_game, cdilib::gc_show_i)
BZ_DRIVER_BINDING(gc_hide, "gc_hide", cdilib::ptr_game, cdilib::gc_hide_i)
BZ_DRIVER_BINDING(gc_col, "gc_col", cdilib::ptr_game, cdilib::gc_col_i)
BZ_DRIVER_BINDING(gc_ptn, "gc_ptn", cdilib::ptr_game, cdilib::gc_ptn_i)
BZ_DRIVER_BINDING(gc_blnk, "gc_blnk", cdilib::ptr_game, cdilib::gc_blnk_i)
BZ_DRIVER_BINDING(kb_read, "kb_read", cdilib::ptr_game, cdilib::kb_read_i)
BZ_DRIVER_BINDING(kb_rdy, "kb_rdy", cdilib::ptr_game, cdilib::kb_rdy_i)
BZ_DRIVER_BINDING(kb_stat, "kb_stat", cdilib::ptr_game, cdilib::kb_stat_i)
BZ_DRIVER_BINDING(kb_rel, "kb_rel", cdilib::ptr_game, cdilib::kb_rel_i)
BZ_DRIVER_BINDING(kb_repeat, "kb_repeat", cdilib::ptr_game, cdilib::kb_repeat_i)
BZ_DRIVER_BINDING(kb_ssig, "kb_ssig", cdilib::ptr_game, cdilib::kb_ssig_i)
BZ_DRIVER_BINDING(gs_free, "gs_free", cdilib::ptr_game, cdilib::gs_free_i)
}  // namespace game

namespace bumper {
BZ_DRIVER_BINDING(pt_coord, "pt_coord", cdilib::ptr_bumper, cdilib::pt_coord_i)
}  // namespace bumper
