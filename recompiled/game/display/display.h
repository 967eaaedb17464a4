// The game's display and drawing routines and the library routines they call. The library
// routines are called by pc through the index.
#pragma once
#include "recompiled/game/game_layout.h"
#include "recompiled/module_game.h"

namespace game {

// Library routines called from here.
namespace lib {
constexpr uint32_t strlen = 0x1190ac, strncmp = 0x119148, free = 0x119858, open = 0x11a000;
constexpr uint32_t ev_link = 0x11a3a8, ev_unlink = 0x11a3ca, ev_wait = 0x11a462;
constexpr uint32_t srqcmem = 0x11a7ba, exit = 0x11a876;
constexpr uint32_t ds_dispatch_execute = 0x117018;
constexpr uint32_t csd_devname = 0x1171e8, csd_devparam = 0x11725e;
constexpr uint32_t dc_crfct = 0x1175b4, dc_crlct = 0x1175dc, dc_rdfi = 0x1175e4, dc_intl = 0x117626,
                   dc_setcmp = 0x11762e, dc_flnk = 0x117646, dc_llnk = 0x117670, dc_wrfi = 0x117688,
                   dc_exec = 0x117698, dc_wrfct = 0x1176fa;
constexpr uint32_t pt_pos = 0x117750, pt_org = 0x117778, gc_hide = 0x1177a0;
}  // namespace lib

// This area's routines that others call.
uint32_t init_video(uint32_t pc);
uint32_t init_videnv(uint32_t pc);
uint32_t set_comp_mode(uint32_t pc);
uint32_t init_vidmem(uint32_t pc);
uint32_t set_up_clut(uint32_t pc);
uint32_t fade(uint32_t pc);
uint32_t unfade(uint32_t pc);
uint32_t icf_to_max(uint32_t pc);
uint32_t vBlankWait(uint32_t pc);

// The FCT program of plane A or B (151 longs) at buf, as the video set-up writes it.
void write_fct_program(uint32_t buf, bool plane_b);

// The game_context record (its address is in static 0x310) and one of its fields.
inline uint32_t context() { return guest_rl(bz::static_addr(statics::game_context)); }
inline uint32_t context_field(uint32_t offset) { return context() + offset; }

}  // namespace game
