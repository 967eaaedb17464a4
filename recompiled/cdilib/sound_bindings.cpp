// The sound bindings: sound maps (status code 0x3b), sound (0x3c) and attenuation (0x3d),
// the function code in D2. sd_mmix heads the SD_ group and sm_out the SM_ set-status
// group; the members branch back into the head's body.
#include "recompiled/module_game.h"
#include "runtime/recomp_driver.h"

namespace cdilib {
using namespace bz::drv;

namespace {
// Register masks with D0 in bit 0 and A0 in bit 8, so 0x031e is D1-D4, A0 and A1. The stack
// offsets in the rows depend on them: D1_D7 saves seven longs, 28 bytes, and the return address
// takes 4 more, so the first stacked argument is the long at 32 and its low word is at 34. A
// changed mask shifts each stack offset in its row.
constexpr uint16_t D1_D7 = 0x00fe, D1_D4_A0_A1 = 0x031e, D1_D4_A0 = 0x011e, D1_D3_A0 = 0x010e, D1_D2_A0 = 0x0106,
                   D1_D3 = 0x000e;

// Indices into sound_rows, also used as head values, so the order here must stay that of the rows.
// sound_count comes last because it sizes the table.
enum : int8_t {
    sd_mmix_i, sd_smix_i, sd_loop_i, sm_creat_i, sm_out_i, sm_off_i, sm_cncl_i, sm_close_i, sm_info_i, sm_stat_i,
    sc_atten_i, sound_count
};

// A row with a head loads only what differs, then goes on in the head's stage: sd_smix sets D2 to
// 1 and D7 from the stack, then shares sd_mmix's argument loads, trap and exits. Such a row must
// save the same registers as its head, since the head's restore pops them. The first argument
// arrives in D1, so it is moved to D3 or A0 before D1 takes the status code.
constexpr row sound_rows[sound_count] = {
    {.start = 0x1174a0, .saves = D1_D7, .entry = {moveq(D2, 0)},
     .stages = {{0x1174a6, {move_w(D3, D1), move_w_sp(D4, 34), move_w_sp(D5, 38), move_w_sp(D6, 42), move_w_imm(D1, 0x3c)}}},
     .nstages = 1, .trap = 0x1174b8, .code = I_SETSTT, .tail = tail_kind::inline_, .ok = ok_kind::zero,
     .restore = 0x1174c0, .fail = 0x1174c6},
    {.start = 0x1174ce, .saves = D1_D7, .entry = {moveq(D2, 1), move_w_sp(D7, 46)}, .entry_bra = true, .head = sd_mmix_i},
    {.start = 0x1174da, .saves = D1_D7, .entry = {moveq(D2, 2)}, .entry_bra = true, .head = sd_mmix_i},
    {.start = 0x1174e2, .saves = D1_D4_A0_A1,
     .entry = {moveq(D2, 0), move_w(D3, D1), move_w_imm(D1, 0x3b), move_w_sp(D4, 30), movea_sp(A1, 32)},
     .trap = 0x1174f6, .code = I_SETSTT, .tail = tail_kind::inline_, .ok = ok_kind::store_a0, .restore = 0x1174fe,
     .fail = 0x117504},
    {.start = 0x11750c, .saves = D1_D4_A0, .entry = {moveq(D2, 1), movea_sp(A0, 24)},
     .stages = {{0x117516, {move_w(D3, D1), move_w_imm(D1, 0x3b)}}}, .nstages = 1, .trap = 0x11751c, .code = I_SETSTT,
     .tail = tail_kind::inline_, .ok = ok_kind::zero, .restore = 0x117524, .fail = 0x11752a},
    {.start = 0x117532, .saves = D1_D4_A0, .entry = {moveq(D2, 2)}, .entry_bra = true, .head = sm_out_i},
    {.start = 0x11753a, .saves = D1_D4_A0, .entry = {moveq(D2, 3), movea_sp(A0, 24)}, .entry_bra = true, .head = sm_out_i},
    {.start = 0x117546, .saves = D1_D4_A0, .entry = {moveq(D2, 4)}, .entry_bra = true, .head = sm_out_i},
    // sm_info fails with 0, errno first.
    {.start = 0x11754e, .saves = D1_D3_A0, .entry = {moveq(D2, 0), move_w(D3, D1), move_w_imm(D1, 0x3b)},
     .trap = 0x11755a, .code = I_GETSTT, .tail = tail_kind::inline_, .ok = ok_kind::reg, .ok_reg = A0,
     .restore = 0x117562, .fail = 0x117568, .errno_first = true, .fail_value = 0},
    {.start = 0x117570, .saves = D1_D2_A0, .entry = {movea(A0, D1), move_w_imm(D1, 0x3b), moveq(D2, 1)},
     .trap = 0x11757c, .code = I_GETSTT, .tail = tail_kind::inline_, .ok = ok_kind::zero, .restore = 0x117584,
     .fail = 0x11758a},
    // sc_atten's success branches over its failure tail, which runs on into the restore.
    {.start = 0x117592, .saves = D1_D3, .entry = {move_l(D3, D1), move_w_imm(D1, 0x3d), moveq(D2, 0)},
     .trap = 0x11759e, .code = I_SETSTT, .tail = tail_kind::inline_, .ok = ok_kind::zero, .ok_bra = true,
     .restore = 0x1175ae, .fail = 0x1175a8, .fail_falls = true},
};

// No distance is given, so the row addresses stand as the game module's own.
constexpr family sound_game{.rows = sound_rows, .count = sound_count};
}  // namespace
}  // namespace cdilib

namespace game {
// The enumerator selects the row, so it has to match the routine named beside it.
BZ_DRIVER_BINDING(sd_mmix, "sd_mmix", cdilib::sound_game, cdilib::sd_mmix_i)
BZ_DRIVER_BINDING(sd_smix, "sd_smix", cdilib::sound_game, cdilib::sd_smix_i)
BZ_DRIVER_BINDING(sd_loop, "sd_loop", cdilib::sound_game, cdilib::sd_loop_i)
BZ_DRIVER_BINDING(sm_creat, "sm_creat", cdilib::sound_game, cdilib::sm_creat_i)
BZ_DRIVER_BINDING(sm_out, "sm_out", cdilib::sound_game, cdilib::sm_out_i)
BZ_DRIVER_BINDING(sm_off, "sm_off", cdilib::sound_game, cdilib::sm_off_i)
BZ_DRIVER_BINDING(sm_cncl, "sm_cncl", cdilib::sound_game, cdilib::sm_cncl_i)
BZ_DRIVER_BINDING(sm_close, "sm_close", cdilib::sound_game, cdilib::sm_close_i)
BZ_DRIVER_BINDING(sm_info, "sm_info", cdilib::sound_game, cdilib::sm_info_i)
BZ_DRIVER_BINDING(sm_stat, "sm_stat", cdilib::sound_game, cdilib::sm_stat_i)
BZ_DRIVER_BINDING(sc_atten, "sc_atten", cdilib::sound_game, cdilib::sc_atten_i)
}  // namespace game
