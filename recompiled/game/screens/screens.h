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
constexpr uint32_t alpha_move = 0x114150, alpha2_move = 0x11418a, scoring_big_clock_0 = 0x1153c4;
// The game's routines around play.
constexpr uint32_t get_the_fxxxxxx_bonus = 0x1007bc, display_bonus_data = 0x100e74, exit_bz = 0x103b2a,
                   gh_save = 0x1047a4, scoring = 0x111868, show_high_score = 0x10f35c, show_restore = 0x10f53c,
                   nvram_open_write = 0x10f258;
constexpr uint32_t puzzle = 0x10fc28, load_stage = 0x108c80, open_level = 0x10f7ec, fade = 0x1040b8,
                   unfade = 0x1042f2, set_up_clut = 0x113ffc;
constexpr uint32_t cd_wait = 0x10130a, cd_play = 0x101324, cd_clut = 0x1013ec, cd_credits = 0x10146a,
                   cd_mul_bkg = 0x101526, cd_anim = 0x1018de;
// More of the C and CD-i library.
constexpr uint32_t tsleep = 0x11a1f6, sleep = 0x11a1f0, exit = 0x11a876;
constexpr uint32_t ds_close = 0x115fee, ds_abort = 0x116746, ds_link_map_module = 0x116796, ds_open = 0x1168a2,
                   ds_dispatch_execute = 0x117018;
constexpr uint32_t sd_loop = 0x1174da, sm_out = 0x11750c, sm_off = 0x117532;
constexpr uint32_t dc_relea = 0x11761e, dc_wrli = 0x11767c, dc_wrfi = 0x117688, dc_ssig = 0x117690,
                   pt_pos = 0x117750;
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

namespace screens {
// The stacked arguments and D0/D1 of dc_wrli(path, table, line, column, word), dc_wrfi(path,
// table, index, word) and alphablit(font, position, text, size), the path, table and font
// from the game_context at ctx.
void wrli_args(uint32_t ctx, uint32_t table, uint32_t line, uint32_t column, uint32_t word);
void wrfi_args(uint32_t ctx, uint32_t table, uint32_t index, uint32_t word);
void text_args(uint32_t ctx, uint32_t position, uint32_t text, uint32_t size);
}  // namespace screens

uint32_t nvram_open_read(uint32_t pc);
uint32_t nvram_open_write(uint32_t pc);
uint32_t nvram_write(uint32_t pc);
uint32_t nvram_read(uint32_t pc);

}  // namespace game
