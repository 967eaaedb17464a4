// The rooms: the floor map, the doors, the elevator switch and the palette effects. Routines
// of other areas are called by pc through the index.
#pragma once
#include "recompiled/game/game_layout.h"
#include "recompiled/module_game.h"

namespace game {

namespace rooms_pc {
constexpr uint32_t memcpy = 0x119b14, memset = 0x119c26, lmul = 0x119cdc, lmod = 0x119d3e;
constexpr uint32_t dc_wrfct = 0x1176fa, ds_dispatch = 0x117076, playAFX = 0x108bf4;
constexpr uint32_t dm = 0x11423e, ddm = 0x1141d0;
constexpr uint32_t ds_dispatch_execute = 0x117018, scoring = 0x111868;
constexpr uint32_t do_switch = 0x103430, set_up_pfmB = 0x10378a, flip_bounding_elevs = 0x10399c,
                   switch_top_to_bottom = 0x103a2c;
constexpr uint32_t player_clut_change = 0x101d42, sparkle_color_cycle = 0x101e34;
constexpr uint32_t jump_coll_det = 0x102e0c, room_coll_det = 0x102fa8;
constexpr uint32_t puzzle_2 = 0x10fcc8, puzzle_3 = 0x11030c, puzzle_4 = 0x110bda, puzzle_5 = 0x110c9a,
                   puzzle_7 = 0x1115bc, puzzle_8 = 0x111754;
constexpr uint32_t rnd = 0x11464c;
constexpr uint32_t xy384 = 0x115f68, kill_star = 0x107bd2, sm_f_ball = 0x11268e, sfb_eegg_det = 0x1123e4;
}  // namespace rooms_pc

// The palette effects, the hidden-object detectors, the elevator switch and its pattern
// builders.
uint32_t player_clut_change(uint32_t pc);
uint32_t sparkle_color_cycle(uint32_t pc);
uint32_t jump_coll_det(uint32_t pc);
uint32_t room_coll_det(uint32_t pc);
uint32_t sfb_eegg_det(uint32_t pc);
uint32_t do_switch(uint32_t pc);
uint32_t set_up_pfmB(uint32_t pc);
uint32_t flip_bounding_elevs(uint32_t pc);
uint32_t switch_top_to_bottom(uint32_t pc);

namespace rooms {
// The CLUT-load instruction of an entry with the colour's three components.
inline uint32_t clut_load_word(uint32_t entry, uint32_t r, uint32_t g, uint32_t b) {
    return (((entry & 0x3f) << 24) + 0x80000000u) | (r & 0xff) << 16 | (g & 0xff) << 8 | (b & 0xff);
}
// The same from a colour of three words (the component in each low byte).
inline uint32_t clut_load_colour(uint32_t entry, uint32_t colour) {
    return clut_load_word(entry, guest_rb(colour + 1), guest_rb(colour + 3), guest_rb(colour + 5));
}
}  // namespace rooms

}  // namespace game
