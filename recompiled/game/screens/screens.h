// The score panel, the save file on the NVRAM, the high-score and restore screens and the
// module-directory count, with the routines of other areas they call (by pc, through the
// index).
#pragma once
#include "recompiled/game/display/display.h"  // context()
#include "recompiled/game/game_layout.h"
#include "recompiled/module_game.h"

namespace game {

namespace screens_lib {
// The C and CD-i library.
constexpr uint32_t strcpy = 0x1190ca, strcat = 0x1190e6, memset = 0x119c26;
constexpr uint32_t fopen = 0x117f06, fclose = 0x118d18, fread = 0x118a02, fwrite = 0x118a42;
constexpr uint32_t lmul = 0x119cdc, ldiv = 0x119d14, getsys = 0x11a31e;
constexpr uint32_t csd_devname = 0x1171e8, nvr_available = 0x1170de, pt_coord = 0x117710;
// The game's text drawing and error screen.
constexpr uint32_t alphablit = 0x100890, alpha_con = 0x100a2a, bz_error = 0x100f18;
// The panel's pictures.
constexpr uint32_t scoring_zorbo_0 = 0x114d16, scoring_quenly_0 = 0x114f10, scoring_x_y_0 = 0x1150b6,
                   scoring_time_0 = 0x115152, scoring_coin_0 = 0x1152ea, scoring_stage_0 = 0x1155be;
constexpr uint32_t digit_pictures[11] = {0x114662, 0x1146fe, 0x11479a, 0x114836, 0x1148d2, 0x11496e,
                                         0x114a0a, 0x114aa6, 0x114b42, 0x114bde, 0x114c7a};
}  // namespace screens_lib

// Statics of the panel.
namespace statics {
constexpr uint32_t panel_digit_cache = 0x0af8;  // 30 bytes, see scoring
constexpr uint32_t panel_digit_table = 0x0b16;  // 11 longs: digit pictures 0-9, then the clear one
}  // namespace statics

uint32_t nvram_open_read(uint32_t pc);
uint32_t nvram_open_write(uint32_t pc);
uint32_t nvram_write(uint32_t pc);
uint32_t nvram_read(uint32_t pc);

}  // namespace game
