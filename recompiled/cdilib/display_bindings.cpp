// The display control bindings: status code 0x56 on the video path, the DC_ function code
// in D2. Four groups, one per save list; the members branch back into the head's body at
// the stage that fits what they loaded.
#include "recompiled/module_bumper.h"
#include "recompiled/module_game.h"
#include "runtime/recomp_driver.h"

namespace cdilib {
using namespace bz::drv;

namespace {
constexpr uint16_t D1_D5 = 0x003e, D1_D3 = 0x000e, D1_D6 = 0x007e, D1_D7_A0 = 0x01fe;

enum : int8_t {
    dc_crfct_i, dc_crlct_i, dc_rdfi_i, dc_rdli_i, dc_dllct_i, dc_dlfct_i, dc_relea_i, dc_intl_i, dc_setcmp_i,
    dc_flnk_i, dc_llnk_i, dc_wrli_i, dc_wrfi_i, dc_ssig_i, dc_exec_i, dc_rdlct_i, dc_prdlct_i, dc_wrlct_i,
    dc_pwrlct_i, dc_rdfct_i, dc_wrfct_i, dc_nop_i, dc_count
};

// A member: the head's save list, the function code (and one more load), a branch back.
constexpr row member(uint32_t start, uint16_t saves, int8_t head, int8_t join, bop fn, bop more = {}) {
    row r{.start = start, .saves = saves, .entry = {fn, more}, .entry_bra = true, .head = head, .join = join};
    return r;
}

constexpr row dc_rows[dc_count] = {
    // D1-D5: the device's D0 is the result.
    {.start = 0x1175b4, .saves = D1_D5, .entry = {moveq(D2, 0)},
     .stages = {{0x1175ba, {move_w_sp(D5, 30), move_w_sp(D4, 26), move_w(D3, D1), move_w_imm(D1, 0x56)}}},
     .nstages = 1, .trap = 0x1175c8, .code = I_SETSTT, .tail = tail_kind::inline_, .ok = ok_kind::none,
     .restore = 0x1175ce, .fail = 0x1175d4},
    member(0x1175dc, D1_D5, dc_crfct_i, 0, moveq(D2, 6)),
    member(0x1175e4, D1_D5, dc_crfct_i, 0, moveq(D2, 3)),
    member(0x1175ec, D1_D5, dc_crfct_i, 0, moveq(D2, 9)),
    // D1-D3.
    {.start = 0x1175f4, .saves = D1_D3, .entry = {moveq(D2, 11)},
     .stages = {{0x1175fa, {move_w(D3, D1), move_w_imm(D1, 0x56)}}}, .nstages = 1, .trap = 0x117600,
     .code = I_SETSTT, .tail = tail_kind::inline_, .ok = ok_kind::zero, .restore = 0x117608, .fail = 0x11760e},
    member(0x117616, D1_D3, dc_dllct_i, 0, moveq(D2, 5)),
    member(0x11761e, D1_D3, dc_dllct_i, 0, moveq(D2, 18)),
    member(0x117626, D1_D3, dc_dllct_i, 0, moveq(D2, 15)),
    // dc_setcmp: a trap of its own, dc_dllct's failure tail, no D0 := 0.
    {.start = 0x11762e, .saves = D1_D3, .entry = {moveq(D2, 19), move_w(D3, D1), move_w_imm(D1, 0x56)},
     .trap = 0x11763a, .code = I_SETSTT, .tail = tail_kind::inline_, .ok = ok_kind::none, .restore = 0x117640,
     .fail_of = dc_dllct_i},
    // D1-D6: members join at the long load of D5 or after it.
    {.start = 0x117646, .saves = D1_D6, .entry = {moveq(D2, 12)},
     .stages = {{0x11764c, {move_l_sp(D5, 32)}}, {0x117650, {move_w_sp(D4, 30), move_w(D3, D1), move_w_imm(D1, 0x56)}}},
     .nstages = 2, .trap = 0x11765a, .code = I_SETSTT, .tail = tail_kind::inline_, .ok = ok_kind::zero,
     .restore = 0x117662, .fail = 0x117668},
    member(0x117670, D1_D6, dc_flnk_i, 0, moveq(D2, 13), move_w_sp(D6, 38)),
    member(0x11767c, D1_D6, dc_flnk_i, 0, moveq(D2, 10), move_l_sp(D6, 36)),
    member(0x117688, D1_D6, dc_flnk_i, 0, moveq(D2, 4)),
    member(0x117690, D1_D6, dc_flnk_i, 1, moveq(D2, 17)),
    member(0x117698, D1_D6, dc_flnk_i, 1, moveq(D2, 14)),
    // D1-D7/A0: the buffer in A0, the table members from the word loads on.
    {.start = 0x1176a0, .saves = D1_D7_A0, .entry = {moveq(D2, 7)},
     .stages = {{0x1176a6, {movea_sp(A0, 52)}},
                {0x1176aa, {move_w_sp(D7, 50), move_w_sp(D6, 46)}},
                {0x1176b2, {move_w_sp(D5, 42), move_w_sp(D4, 38), move_w(D3, D1), move_w_imm(D1, 0x56)}}},
     .nstages = 3, .trap = 0x1176c0, .code = I_SETSTT, .tail = tail_kind::inline_, .ok = ok_kind::zero,
     .restore = 0x1176c8, .fail = 0x1176ce},
    member(0x1176d6, D1_D7_A0, dc_rdlct_i, 0, moveq(D2, 27)),
    member(0x1176de, D1_D7_A0, dc_rdlct_i, 0, moveq(D2, 8)),
    member(0x1176e6, D1_D7_A0, dc_rdlct_i, 0, moveq(D2, 28)),
    member(0x1176ee, D1_D7_A0, dc_rdlct_i, 2, moveq(D2, 1), movea_sp(A0, 44)),
    member(0x1176fa, D1_D7_A0, dc_rdlct_i, 2, moveq(D2, 2), movea_sp(A0, 44)),
    member(0x117706, D1_D7_A0, dc_rdlct_i, 1, move_w_imm(D2, 16)),  // a word move: D2's high word kept
};

constexpr family dc_game{.rows = dc_rows, .count = dc_count};

// The intro module carries this code 0x35e62 lower; its copies are dc_wrli, which owns
// dc_flnk's body, dc_wrfi, and dc_wrfct, which owns dc_rdlct's code from the word loads on.
constexpr family dc_bumper{.rows = dc_rows, .count = dc_count, .distance = 0x35e62,
                           .present = row_bit(dc_wrli_i) | row_bit(dc_wrfi_i) | row_bit(dc_wrfct_i),
                           .takes_over = row_bit(dc_wrli_i) | row_bit(dc_wrfct_i)};
}  // namespace
}  // namespace cdilib

namespace game {
BZ_DRIVER_BINDING(dc_crfct, "dc_crfct", cdilib::dc_game, cdilib::dc_crfct_i)
BZ_DRIVER_BINDING(dc_crlct, "dc_crlct", cdilib::dc_game, cdilib::dc_crlct_i)
BZ_DRIVER_BINDING(dc_rdfi, "dc_rdfi", cdilib::dc_game, cdilib::dc_rdfi_i)
BZ_DRIVER_BINDING(dc_rdli, "dc_rdli", cdilib::dc_game, cdilib::dc_rdli_i)
BZ_DRIVER_BINDING(dc_dllct, "dc_dllct", cdilib::dc_game, cdilib::dc_dllct_i)
BZ_DRIVER_BINDING(dc_dlfct, "dc_dlfct", cdilib::dc_game, cdilib::dc_dlfct_i)
BZ_DRIVER_BINDING(dc_relea, "dc_relea", cdilib::dc_game, cdilib::dc_relea_i)
BZ_DRIVER_BINDING(dc_intl, "dc_intl", cdilib::dc_game, cdilib::dc_intl_i)
BZ_DRIVER_BINDING(dc_setcmp, "dc_setcmp", cdilib::dc_game, cdilib::dc_setcmp_i)
BZ_DRIVER_BINDING(dc_flnk, "dc_flnk", cdilib::dc_game, cdilib::dc_flnk_i)
BZ_DRIVER_BINDING(dc_llnk, "dc_llnk", cdilib::dc_game, cdilib::dc_llnk_i)
BZ_DRIVER_BINDING(dc_wrli, "dc_wrli", cdilib::dc_game, cdilib::dc_wrli_i)
BZ_DRIVER_BINDING(dc_wrfi, "dc_wrfi", cdilib::dc_game, cdilib::dc_wrfi_i)
BZ_DRIVER_BINDING(dc_ssig, "dc_ssig", cdilib::dc_game, cdilib::dc_ssig_i)
BZ_DRIVER_BINDING(dc_exec, "dc_exec", cdilib::dc_game, cdilib::dc_exec_i)
BZ_DRIVER_BINDING(dc_rdlct, "dc_rdlct", cdilib::dc_game, cdilib::dc_rdlct_i)
BZ_DRIVER_BINDING(dc_prdlct, "dc_prdlct", cdilib::dc_game, cdilib::dc_prdlct_i)
BZ_DRIVER_BINDING(dc_wrlct, "dc_wrlct", cdilib::dc_game, cdilib::dc_wrlct_i)
BZ_DRIVER_BINDING(dc_pwrlct, "dc_pwrlct", cdilib::dc_game, cdilib::dc_pwrlct_i)
BZ_DRIVER_BINDING(dc_rdfct, "dc_rdfct", cdilib::dc_game, cdilib::dc_rdfct_i)
BZ_DRIVER_BINDING(dc_wrfct, "dc_wrfct", cdilib::dc_game, cdilib::dc_wrfct_i)
BZ_DRIVER_BINDING(dc_nop, "dc_nop", cdilib::dc_game, cdilib::dc_nop_i)
}  // namespace game

namespace bumper {
BZ_DRIVER_BINDING(dc_wrli, "dc_wrli", cdilib::dc_bumper, cdilib::dc_wrli_i)
BZ_DRIVER_BINDING(dc_wrfi, "dc_wrfi", cdilib::dc_bumper, cdilib::dc_wrfi_i)
BZ_DRIVER_BINDING(dc_wrfct, "dc_wrfct", cdilib::dc_bumper, cdilib::dc_wrfct_i)
}  // namespace bumper
