// The stage start, the stage loaders, the loading screen and the in-stage animation: the
// pcs they call (library routines and routines of other areas, all through the index) and
// the record fields they use.
#pragma once
#include <initializer_list>
#include <iterator>

#include "recompiled/game/flow/flow.h"

namespace game {

namespace stagepc {
// This area's routines.
constexpr uint32_t init_the_game = 0x106ada, room_eegg_init = 0x107afa, loading_screen = 0x107d48,
                   load_w_anim = 0x1080e8, load_all = 0x1084ee, load_min = 0x1086d8, in_stage_anim = 0x1087a0,
                   load_stage = 0x108c80;
// Library routines.
constexpr uint32_t memset = 0x119c26, tsleep = 0x11a1f6, sysdate = 0x11a678, sigmask = 0x11a83e,
                   exit = 0x11a876;
constexpr uint32_t ds_close = 0x115fee, ds_abort = 0x116746, ds_link_map_module = 0x116796, ds_open = 0x1168a2,
                   ds_dispatch_execute = 0x117018;
constexpr uint32_t dc_relea = 0x11761e, dc_wrli = 0x11767c, dc_wrfi = 0x117688, dc_ssig = 0x117690,
                   pt_coord = 0x117710, pt_pos = 0x117750;
// Routines of other areas.
constexpr uint32_t alphablit = 0x100890, bonus = 0x100ab6, bz_error = 0x100f18, player_clut_change = 0x101d42,
                   quenly_hat_spit = 0x1023ce, init_doors = 0x102478, jump_coll_det = 0x102e0c,
                   room_coll_det = 0x102fa8, elev_switch = 0x103154, exit_bz = 0x103b2a, fade = 0x1040b8,
                   unfade = 0x1042f2, init_floor_map = 0x104636, gh_save = 0x1047a4, open_level = 0x10f7ec,
                   puzzle = 0x10fc28, scoring = 0x111868, sfb_eegg_det = 0x1123e4, set_up_clut = 0x113ffc;
}  // namespace stagepc

// The display words the stage routines write.
namespace dcw {
constexpr uint32_t plain = 0x78000400, run_length = 0x78000402, start = 0x40000000;
constexpr uint32_t skip_bytes = 7680;  // 20 lines of 384 bytes
}  // namespace dcw

}  // namespace game

namespace game::stage {
inline uint32_t sx16(uint32_t v) { return uint32_t(int32_t(int16_t(v))); }
inline uint32_t ctx_l(uint32_t o) { return guest_rl(context() + o); }
inline uint32_t ctx_w(uint32_t o) { return guest_rw(context() + o); }
// The player_record of player p (a word).
inline uint32_t record_of(uint32_t p) {
    return context() + gc::player_records + gc::player_record_size * sx16(p);
}
inline uint32_t current_record() { return record_of(ctx_w(gc::current_player)); }
inline uint32_t errno_value() { return guest_rl(bz::static_addr(statics::errno_)); }
inline uint32_t ticks() {
    return guest_rl(guest_rl(guest_rl(bz::static_addr(statics::sys_globals_ref))) + SYS_TICKS);
}
// The C convention's arguments: D0, D1 and the stacked longs (pushed last first).
inline void args(uint32_t d0, uint32_t d1, std::initializer_list<uint32_t> stacked = {}) {
    for (auto it = std::rbegin(stacked); it != std::rend(stacked); ++it) guest_push32(*it);
    cpu.d[1] = d1;
    cpu.d[0] = d0;
}
inline void drop(uint32_t longs) { cpu.a[7] += 4 * longs; }
// A display start word for the buffer address in the long at +o, 20 lines in when asked.
inline uint32_t start_word(uint32_t o, bool skip) {
    return (dcw::start | (ctx_l(o) & 0x00ffffff)) + (skip ? dcw::skip_bytes : 0);
}
inline bool skips_lines() { return ctx_w(gc::display_mode) == 0; }
// pt_coord(path, +1136, +1144, +1152).
inline void pointer_args() {
    args(ctx_l(gc::video_path), context() + gc::pointer_buttons,
         {context() + gc::pointer_x, context() + gc::pointer_y});
}
inline bool button_down() { return guest_rb(context() + gc::pointer_buttons + 3) & 3; }
}  // namespace game::stage

// The skippable wait of the animations: the pointer read, out when the play is over or a
// button is down, else ds_dispatch_execute(3) and again; then ds_dispatch_execute(3),
// ds_abort, ds_dispatch_execute(3), which returns to `then`.
#define BZ_SKIPPABLE_WAIT_(then)                                                                   \
    BZ_LABEL(watch, 6);                                                                            \
    pointer_args();                                                                                \
    BZ_CALL_PC(stagepc::pt_coord, watched);                                                        \
    BZ_LABEL(watched, 3);                                                                          \
    drop(2);                                                                                       \
    alu_logic<8>(guest_rb(bz::static_addr(statics::cd_busy)));                                     \
    if (cc_eq()) goto watch_end;                                                                   \
    BZ_LABEL(watch_buttons, 3);                                                                    \
    if (button_down()) goto watch_end;                                                             \
    BZ_LABEL(watch_poll, 2);                                                                       \
    cpu.d[0] = alu_logic<32>(3);                                                                   \
    BZ_CALL_PC(stagepc::ds_dispatch_execute, watch_polled);                                        \
    BZ_LABEL(watch_polled, 1);                                                                     \
    BZ_LOOP(watch);                                                                                \
    BZ_LABEL(watch_end, 2);                                                                        \
    cpu.d[0] = alu_logic<32>(3);                                                                   \
    BZ_CALL_PC(stagepc::ds_dispatch_execute, abort);                                               \
    BZ_LABEL(abort, 1);                                                                            \
    BZ_CALL_PC(stagepc::ds_abort, aborted);                                                        \
    BZ_LABEL(aborted, 2);                                                                          \
    cpu.d[0] = alu_logic<32>(3);                                                                   \
    BZ_CALL_PC(stagepc::ds_dispatch_execute, then);

// Deferred calls polled while the sound-map start byte is set (cd_mix clears it when the
// map's output starts); then on at `then`.
#define BZ_MUSIC_WAIT_(then)                                                                       \
    BZ_LABEL(music_wait, 3);                                                                       \
    alu_logic<8>(guest_rb(context() + gc::sound_start));                                           \
    if (cc_eq()) goto then;                                                                        \
    BZ_LABEL(music_poll, 2);                                                                       \
    cpu.d[0] = alu_logic<32>(3);                                                                   \
    BZ_CALL_PC(stagepc::ds_dispatch_execute, music_polled);                                        \
    BZ_LABEL(music_polled, 1);                                                                     \
    BZ_LOOP(music_wait);

// After sigmask(1) has returned to `masked`: dc_ssig(path, 0x100, 0) for the next field,
// then sigmask(0), which returns to `then`.
#define BZ_ARM_PLAYER_SIGNAL_(then)                                                                \
    BZ_LABEL(masked, 5);                                                                           \
    args(ctx_l(gc::video_path), 0x100, {0});                                                       \
    BZ_CALL_PC(stagepc::dc_ssig, armed);                                                           \
    BZ_LABEL(armed, 3);                                                                            \
    drop(1);                                                                                       \
    cpu.d[0] = alu_logic<32>(0);                                                                   \
    BZ_CALL_PC(stagepc::sigmask, then);
