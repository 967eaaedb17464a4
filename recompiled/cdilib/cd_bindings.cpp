// The CD and path bindings (ss_, gs_) and their shared tails __os9err, __sysret0 and
// __sysret. Save list D1-D2/A0; the status code into D1.w; most members branch to the trap
// site of ss_play or of gs_size.
#include "recompiled/module_bumper.h"
#include "recompiled/module_game.h"
#include "runtime/recomp_driver.h"

namespace cdilib {
using namespace bz::drv;

namespace {
constexpr uint16_t D1_D2_A0 = 0x0106;

enum : int8_t {
    ss_seek_i, ss_play_i, ss_abort_i, ss_cdda_i, ss_pause_i, ss_eject_i, ss_mount_i, ss_disable_i, ss_enable_i,
    ss_cont_i, ss_stop_i, ss_raw_i, ss_readtoc_i, ss_opt_i, ss_cchan_i, gs_opt_i, gs_size_i, gs_gcdfd_i, gs_pos_i,
    gs_eof_i, gs_path_i, cd_count
};

// A member that loads the status code (and what else it takes) and branches to a trap site.
constexpr row to_site(uint32_t start, int8_t head, std::initializer_list<bop> ops, bool bra = true) {
    row r{.start = start, .saves = D1_D2_A0, .entry_bra = bra, .head = head, .join = 0};
    int i = 0;
    for (const bop& o : ops) r.entry[i++] = o;
    return r;
}
// A member with its own trap site; `next` is the block after its BCS, which returns 0 or
// the given register.
constexpr row own_trap(uint32_t start, std::initializer_list<bop> ops, uint32_t trap, uint16_t code, uint32_t next,
                       int8_t result = -1, bool bra = false, tail_kind tail = tail_kind::shared) {
    row r{.start = start, .saves = D1_D2_A0, .entry_bra = bra, .trap = trap, .code = code, .tail = tail,
          .next = next, .result = result};
    int i = 0;
    for (const bop& o : ops) r.entry[i++] = o;
    return r;
}

constexpr row cd_rows[cd_count] = {
    own_trap(0x11732c, {move_l(D2, D1), move_w_imm(D1, 0x30), movea_sp(A0, 16)}, 0x11733a, I_SETSTT, 0x117342, A0),
    // The shared site: 0x1173b4 trap, 0x1173b8 bcs __os9err, 0x1173bc bra __sysret0.
    own_trap(0x117348, {movea(A0, D1), move_w_imm(D1, 0x2d)}, 0x1173b4, I_SETSTT, 0x1173bc, -1, true),
    to_site(0x117354, ss_play_i, {move_w_imm(D1, 0x31)}),
    to_site(0x11735e, ss_play_i, {move_l(D2, D1), movea_sp(A0, 16), move_w_imm(D1, 0x32)}),
    to_site(0x11736e, ss_play_i, {move_w_imm(D1, 0x33)}),
    to_site(0x117378, ss_play_i, {move_w_imm(D1, 0x34)}),
    to_site(0x117382, ss_play_i, {move_l(D2, D1), move_w_imm(D1, 0x35)}),
    to_site(0x11738e, ss_play_i, {move_w_imm(D1, 0x38)}),
    to_site(0x117398, ss_play_i, {move_w_imm(D1, 0x39)}),
    to_site(0x1173a2, ss_play_i, {move_w_imm(D1, 0x37)}),
    to_site(0x1173ac, ss_play_i, {move_w_imm(D1, 0x36)}, false),  // runs on into the site
    own_trap(0x1173c0, {movea(A0, D1), move_l_sp(D2, 16), move_w_imm(D1, 0x2f)}, 0x1173ce, I_SETSTT, 0x1173d6, D1),
    own_trap(0x1173dc, {movea(A0, D1), move_l_sp(D2, 16), move_w_imm(D1, 0x3a)}, 0x1173ea, I_SETSTT, 0x1173f2),
    own_trap(0x1173f6, {movea(A0, D1), move_w_imm(D1, 0)}, 0x117400, I_SETSTT, 0x117408),
    to_site(0x11740c, ss_play_i, {move_w_imm(D1, 0x91)}),  // a branch back
    own_trap(0x117416, {movea(A0, D1), move_w_imm(D1, 0)}, 0x117420, I_GETSTT, 0x117426),
    // The get-status site that gs_pos shares: 0x117430 trap, 0x117434 bcs, 0x117436 move.l d2,d0.
    own_trap(0x117428, {move_w_imm(D1, 2)}, 0x117430, I_GETSTT, 0x117436, D2),
    own_trap(0x11743a, {movea(A0, D1), move_w_imm(D1, 0x90), move_w_sp(D2, 18)}, 0x117448, I_GETSTT, 0x11744e),
    to_site(0x117450, gs_size_i, {move_w_imm(D1, 5)}),  // a branch back
    own_trap(0x117474, {move_w_imm(D1, 6)}, 0x11747c, I_GETSTT, 0, -1, false, tail_kind::eof),
    own_trap(0x11748c, {movea(A0, D1), move_w_imm(D1, 0x2c)}, 0x117496, I_GETSTT, 0x11749c, A0),
};

constexpr shared_tails cd_tails{.os9err = 0x11745a, .sysret0 = 0x117466, .sysret = 0x11746c, .saves = D1_D2_A0};

constexpr family cd_game{.rows = cd_rows, .count = cd_count, .tails = &cd_tails};

// The intro module carries the same code 0x35cbc lower; its copies are ss_play (with the
// tails), ss_abort and gs_pos, which owns the get-status site before it.
constexpr family cd_bumper{.rows = cd_rows, .count = cd_count, .distance = 0x35cbc,
                           .present = row_bit(ss_play_i) | row_bit(ss_abort_i) | row_bit(gs_pos_i),
                           .takes_over = row_bit(gs_pos_i), .tails = &cd_tails, .tails_owner = ss_play_i};

}  // namespace
}  // namespace cdilib

namespace game {
BZ_DRIVER_BINDING(ss_seek, "ss_seek", cdilib::cd_game, cdilib::ss_seek_i)
BZ_DRIVER_BINDING(ss_play, "ss_play", cdilib::cd_game, cdilib::ss_play_i)
BZ_DRIVER_BINDING(ss_abort, "ss_abort", cdilib::cd_game, cdilib::ss_abort_i)
BZ_DRIVER_BINDING(ss_cdda, "ss_cdda", cdilib::cd_game, cdilib::ss_cdda_i)
BZ_DRIVER_BINDING(ss_pause, "ss_pause", cdilib::cd_game, cdilib::ss_pause_i)
BZ_DRIVER_BINDING(ss_eject, "ss_eject", cdilib::cd_game, cdilib::ss_eject_i)
BZ_DRIVER_BINDING(ss_mount, "ss_mount", cdilib::cd_game, cdilib::ss_mount_i)
BZ_DRIVER_BINDING(ss_disable, "ss_disable", cdilib::cd_game, cdilib::ss_disable_i)
BZ_DRIVER_BINDING(ss_enable, "ss_enable", cdilib::cd_game, cdilib::ss_enable_i)
BZ_DRIVER_BINDING(ss_cont, "ss_cont", cdilib::cd_game, cdilib::ss_cont_i)
BZ_DRIVER_BINDING(ss_stop, "ss_stop", cdilib::cd_game, cdilib::ss_stop_i)
BZ_DRIVER_BINDING(ss_raw, "ss_raw", cdilib::cd_game, cdilib::ss_raw_i)
BZ_DRIVER_BINDING(ss_readtoc, "ss_readtoc", cdilib::cd_game, cdilib::ss_readtoc_i)
BZ_DRIVER_BINDING(ss_opt, "ss_opt", cdilib::cd_game, cdilib::ss_opt_i)
BZ_DRIVER_BINDING(ss_cchan, "ss_cchan", cdilib::cd_game, cdilib::ss_cchan_i)
BZ_DRIVER_BINDING(gs_opt, "gs_opt", cdilib::cd_game, cdilib::gs_opt_i)
BZ_DRIVER_BINDING(gs_size, "gs_size", cdilib::cd_game, cdilib::gs_size_i)
BZ_DRIVER_BINDING(gs_gcdfd, "gs_gcdfd", cdilib::cd_game, cdilib::gs_gcdfd_i)
BZ_DRIVER_BINDING(gs_pos, "gs_pos", cdilib::cd_game, cdilib::gs_pos_i)
BZ_DRIVER_TAIL(__os9err, "__os9err", cdilib::cd_game, bz::drv::tail_id::os9err)
BZ_DRIVER_TAIL(__sysret0, "__sysret0", cdilib::cd_game, bz::drv::tail_id::sysret0)
BZ_DRIVER_TAIL(__sysret, "__sysret", cdilib::cd_game, bz::drv::tail_id::sysret)
BZ_DRIVER_BINDING(gs_eof, "gs_eof", cdilib::cd_game, cdilib::gs_eof_i)
BZ_DRIVER_BINDING(gs_path, "gs_path", cdilib::cd_game, cdilib::gs_path_i)
}  // namespace game

namespace bumper {
BZ_DRIVER_BINDING(ss_play, "ss_play", cdilib::cd_bumper, cdilib::ss_play_i)
BZ_DRIVER_BINDING(ss_abort, "ss_abort", cdilib::cd_bumper, cdilib::ss_abort_i)
BZ_DRIVER_BINDING(gs_pos, "gs_pos", cdilib::cd_bumper, cdilib::gs_pos_i)
}  // namespace bumper
