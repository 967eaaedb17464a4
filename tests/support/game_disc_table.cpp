// The rows of the synthetic game disc.
#include <cstring>

#include "recompiled/libc/stdio.h"
#include "recompiled/manifest/manifest.h"
#include "tests/support/game_disc.h"
#include "tests/support/game_disc_parts.h"
#include "tests/support/printf_flags.h"

namespace bztest::game_disc {

namespace parts {

// A routine's start from the routine manifest (0 when it has no row).
uint32_t routine_pc(guest_module m, const char* name) {
    for (const manifest::row& r : manifest::rows())
        if (r.module == m && std::strcmp(r.name, name) == 0) return r.start;
    return 0;
}

// A text of capital letters and spaces that ends before the next literal.
std::string fitting_text(const std::string& word, uint32_t at, uint32_t next) {
    return word.substr(0, next - at - 1);
}

// A switch table of word offsets from the table to the targets.
std::vector<uint8_t> switch_table(uint32_t table_pc, const std::vector<uint32_t>& targets) {
    std::vector<uint8_t> v;
    for (uint32_t target : targets)
        for (uint8_t b : be16(uint16_t(target - table_pc))) v.push_back(b);
    return v;
}

void game_code(table& t) {
    t.code_string(0x1002ce, "**** STACK OVERFLOW ****", "_stkchec", true);
    t.code_string(0x1002e8, "can't start: ", "_cstart", true);
    t.code_string(0x10030e, "'", "_cstart", true);
    t.code_string(0x100315, "trap", "trapinit", true);
    t.code_string(0x10462a, "line_event", "init_video");
    const char* modules[4] = {"a", "b", "c", "d"};
    for (uint32_t i = 0; i < 4; i++) t.code_string(0x106a38 + 2 * i, modules[i], "init_mdir", true);
    t.code_string(0x106ad8, "@", "init_pause", true);
    t.code_string(0x109630, BUMPER_FILE, "exec1");
    t.code_string(0x10963b, BUMPER_PARAMS, "exec1", true);
    t.code_string(0x109648, "/cd/open.rtf", "main", true);
    t.code_string(0x109656, "open.map", "main", true);
    // The stage files and map modules, formatted with the stage number.
    const uint32_t formats[6] = {0x10f968, 0x10f973, 0x10f982, 0x10f98d, 0x10f99c, 0x10f9a8};
    const char* format_text[6] = {"/cd/m%d.rt", "m%d_musics.map", "/cd/p%d.rt", "p%d_pictrs.map", "/cd/d%d.rtf",
                                  "d%d_stgdata.map"};
    for (int i = 0; i < 6; i++) t.code_string(formats[i], format_text[i], "open_level", true);
    // The NVRAM file's name and modes for reading and writing.
    t.code_string(0x10f772, "/bz_save", "nvram_open_read");
    t.code_string(0x10f77f, "r", "nvram_open_read", true);
    t.code_string(0x10f781, "w", "nvram_open_read", true);
    t.code_string(0x10f783, "/bz_save", "nvram_open_write");
    t.code_string(0x10f790, "w", "nvram_open_write");
    t.code_string(0x10f792, "w", "nvram_open_write", true);
    // cd_play's kinds in the order of their code: no buffer, video, audio, data.
    t.code(0x1013c6, switch_table(0x1013c6, {0x101362, 0x101376, 0x101386, 0x101396}), "cd_play");
    // The loading screen: seven stage texts and an entry without one; the date rules by
    // month, January's first.
    t.code(0x107e90, switch_table(0x107e90, {0x107dd8, 0x107df0, 0x107e08, 0x107e20, 0x107e38, 0x107e50, 0x107e68,
                                             0x107ea0}),
           "loading_screen", true);
    t.code(0x108086, switch_table(0x108086, {0x107ef6, 0x107f08, 0x107f46, 0x107f8a, 0x107fae, 0x107fca, 0x107fe4,
                                             0x107ffe, 0x108020, 0x10809e, 0x10809e, 0x10809e}),
           "loading_screen", true);
    const uint32_t loading_texts[] = {0x108ef2, 0x108f0d, 0x108f22, 0x108f41, 0x108f5e, 0x108f7e, 0x108f96,
                                      0x108fa9, 0x108fc8, 0x108fd8, 0x108fee, 0x109004, 0x10901f, 0x109033,
                                      0x109046, 0x10905c, 0x109078, 0x109086, 0x1090a7, 0x1090b7, 0x1090c7};
    const size_t n_loading = sizeof loading_texts / sizeof loading_texts[0];
    for (size_t i = 0; i < n_loading; i++) {
        uint32_t next = i + 1 < n_loading ? loading_texts[i + 1] : 0x1090d4;
        t.code_string(loading_texts[i], fitting_text("LOADING TEXT " + std::string(1, char('A' + i)), loading_texts[i], next),
                      "loading_screen", true);
    }
    // kill_star's cases by status: reset, idle, nothing, show, erase.
    t.code(0x107d34, switch_table(0x107d34, {0x107c04, 0x107c16, 0x107d3e, 0x107c98, 0x107d14}), "kill_star");
    // sm_f_ball's cases by status (reset, idle, nothing, flight, stopping) and by pass word
    // in flight (erase, move and draw, stop, nothing).
    t.code(0x112a4a, switch_table(0x112a4a, {0x1126f2, 0x112704, 0x112a54, 0x112966, 0x112a2a}), "sm_f_ball");
    t.code(0x11297e, switch_table(0x11297e, {0x11277a, 0x1128cc, 0x112950, 0x112a54}), "sm_f_ball");
    // the_game's follow-up switch over stage - 2, as its search finds it: cmpi.w #6,d0 ;
    // bhi.w to the sound-map test ; add.w d0,d0 ; move.w 6(pc,d0.w),d0 ; jmp 2(pc,d0.w) ;
    // the table. Stages 2 and 5 the door sequence, 3 and 7 the stand sequence, 4 and 8 the
    // short one, 6 (no puzzle) the end of the switch right behind the table.
    {
        constexpr uint32_t BOUND = 0x112de6, TABLE = 0x112df8, END = TABLE + 14;
        constexpr uint32_t DOOR = 0x112e0a, STAND = 0x112ebe, SHORT = 0x112f40, SOUND_MAP = 0x112f5c;
        std::vector<uint8_t> sw;
        for (uint32_t w : {0x0C40u, 6u, 0x6200u, SOUND_MAP - (BOUND + 6), 0xD040u, 0x303Bu, 0x0006u, 0x4EFBu, 0x0002u})
            for (uint8_t b : be16(w)) sw.push_back(b);
        for (uint8_t b : switch_table(TABLE, {DOOR, STAND, SHORT, DOOR, END, STAND, SHORT})) sw.push_back(b);
        t.code(BOUND, sw, "the_game", true);
    }
    // The start of play's pass variants by level case: the plain pass for every case.
    t.code(0x107a3c, switch_table(0x107a3c, std::vector<uint32_t>(8, 0x10799e)), "init_the_game", true);
    // Video mode tokens that the "/vid" line does not hold.
    t.code_string(0x114142, "NT", "init_video", true);
    t.code_string(0x114145, "NT", "init_video", true);
    t.code_string(0x114148, "PAL", "init_video", true);
    t.code_string(0x11414c, "PAL", "init_video", true);
}

// A compiled sprite that stores a whole rectangle: save A1, A1 = D0, each row's stores
// (longs, then a word for 2 or 3 cells left, then a byte for 1), a LEA to the next row,
// restore A1, RTS.
std::vector<uint8_t> opaque_sprite(uint32_t rows, uint32_t cols, const std::function<uint8_t(uint32_t, uint32_t)>& colour) {
    std::vector<uint8_t> code;
    auto w16 = [&](uint32_t v) { code.push_back(uint8_t(v >> 8)), code.push_back(uint8_t(v)); };
    auto cell = [&](uint32_t r, uint32_t c) { return uint32_t(colour(r, c)); };
    w16(0x2F09), w16(0x2240);
    for (uint32_t r = 0; r < rows; r++) {
        uint32_t c = 0;
        while (cols - c >= 4) {
            w16(0x22FC), w16(cell(r, c) << 8 | cell(r, c + 1)), w16(cell(r, c + 2) << 8 | cell(r, c + 3));
            c += 4;
        }
        if (cols - c >= 2) w16(0x32FC), w16(cell(r, c) << 8 | cell(r, c + 1)), c += 2;
        if (cols - c == 1) w16(0x12FC), w16(cell(r, c)), c += 1;
        if (r + 1 < rows) w16(0x43E9), w16(384 - cols);
    }
    w16(0x225F), w16(0x4E75);
    return code;
}

// The members whose cells only their code fixes: the star with its erase, and the six
// fireball frames whose erase stores exactly their union. Their pictures are searched for
// once, by their figures (box, stores by width, additions).
struct searched_member {
    uint32_t pc;
    const char* name;
    sprite_figures figures;
};
const searched_member STAR = {0x11428e, "kill_star_set_0", {1, 17, 1, 19, 22, 8, 32, 22}};
constexpr uint32_t STAR_CLEAR = 0x114446;
const searched_member BALLS[6] = {
    {0x1157d4, "sm_f_ball_set_0", {2, 13, 0, 11, 14, 10, 13, 17}},
    {0x1158dc, "sm_f_ball_set_1", {0, 13, 1, 11, 16, 11, 12, 17}},
    {0x1159ee, "sm_f_ball_set_2", {4, 13, 2, 13, 15, 3, 14, 15}},
    {0x115ad8, "sm_f_ball_set_3", {2, 13, 2, 13, 14, 10, 13, 22}},
    {0x115bee, "sm_f_ball_set_4", {0, 13, 2, 12, 16, 11, 12, 17}},
    {0x115d00, "sm_f_ball_set_5", {4, 13, 0, 11, 15, 3, 14, 13}},
};
const searched_member BALL_CLEAR = {0x115de6, "sm_f_ball_set_clear", {0, 13, 0, 13, 18, 17, 23, 24}};

void searched_sprites(table& t) {
    static const std::vector<sprite_pattern> star = search_patterns({STAR.figures}, nullptr);
    static const std::vector<sprite_pattern> balls = [] {
        std::vector<sprite_figures> frames;
        for (const searched_member& m : BALLS) frames.push_back(m.figures);
        return search_patterns(frames, &BALL_CLEAR.figures);
    }();
    t.code(STAR.pc, pattern_sprite(star[0], {3, 35}, STAR.figures.adds), STAR.name, true);
    t.code(STAR_CLEAR, pattern_sprite(star[0], {0}, STAR.figures.adds), "kill_star_set_clear", true);
    sprite_pattern joined{std::vector<uint32_t>(balls[0].rows.size(), 0)};
    for (size_t i = 0; i < 6; i++) {
        t.code(BALLS[i].pc, pattern_sprite(balls[i], {29, 30, 31, 49}, BALLS[i].figures.adds), BALLS[i].name, true);
        for (size_t r = 0; r < balls[i].rows.size(); r++) joined.rows[r] |= balls[i].rows[r];
    }
    t.code(BALL_CLEAR.pc, pattern_sprite(joined, {0}, BALL_CLEAR.figures.adds), BALL_CLEAR.name, true);
}

void opaque_sprites(table& t) {
    const struct {
        uint32_t pc, rows, cols;
        std::vector<uint8_t> colours;
        const char* name;
    } members[] = {
        {0x114d16, 7, 44, {0, 1, 38}, "scoring_zorbo_0"},   {0x114f10, 7, 36, {0, 1, 14}, "scoring_quenly_0"},
        {0x1150b6, 7, 10, {0, 1, 29}, "scoring_x_y_0"},     {0x115152, 7, 34, {0, 1, 31}, "scoring_time_0"},
        {0x1152ea, 9, 12, {0, 1, 3, 29, 30, 31, 49}, "scoring_coin_0"},
        {0x1153c4, 14, 20, {0, 3, 7, 27, 74}, "scoring_big_clock_0"}, {0x1155be, 7, 46, {0, 1, 31}, "scoring_stage_0"},
    };
    for (const auto& m : members) {
        auto colour = [&](uint32_t r, uint32_t c) { return m.colours[(r + c) % m.colours.size()]; };
        t.code(m.pc, opaque_sprite(m.rows, m.cols, colour), m.name, true);
    }
    // Digit n: a top line in 1, a bar in 29 at column n, the rest 0; so a frame shows which
    // digit it holds.
    for (uint32_t n = 0; n < 10; n++) {
        auto colour = [n](uint32_t r, uint32_t c) { return uint8_t(c == n ? 29 : r == 0 ? 1 : 0); };
        t.code(0x114662 + 156 * n, opaque_sprite(7, 10, colour), "scoring_number_y", true);
    }
    t.code(0x114c7a, opaque_sprite(7, 10, [](uint32_t, uint32_t) { return uint8_t(0); }), "scoring_number_y_clear");
}

constexpr uint32_t CSD_NAME = 0x11b930;  // in the last bytes of the code area
constexpr uint32_t FREE_HEAD = 0x2280;

// The format engine's letter table, its two switch tables and the digit sets.
void format_tables(table& t) {
    const struct {
        char letter;
        uint32_t routine;
    } conv[] = {{'c', pf::CONV_C}, {'s', pf::CONV_S}, {'d', pf::CONV_D}, {'u', pf::CONV_U}, {'o', pf::CONV_O},
                {'x', pf::CONV_X}, {'e', pf::CONV_E}, {'f', pf::CONV_F}, {'g', pf::CONV_G}};
    for (const auto& c : conv) t.static_code_address(pf::CONV_TABLE + 4 * uint32_t(c.letter - 'a'), c.routine, "printf");
    std::vector<uint8_t> flags;
    for (int i = 0; i < 17; i++)
        for (uint8_t b : be16(printf_flag_offset(i))) flags.push_back(b);
    std::vector<uint32_t> modes;
    for (int i = 0; i < 15; i++) {
        char letter = char('e' + i);
        modes.push_back(letter == 's' ? 0x1182aa : letter <= 'g' ? 0x11828c : 0x1182ae);
    }
    t.code(pf::FLAG_TABLE, flags, "printf");
    t.code(pf::MODE_TABLE, switch_table(pf::MODE_TABLE, modes), "printf");
    std::vector<uint8_t> upper(16), lower(16);
    for (size_t i = 0; i < 16; i++) upper[i] = uint8_t("0123456789ABCDEF"[i]), lower[i] = uint8_t("0123456789abcdef"[i]);
    t.code(pf::UPPER_DIGITS, upper, "printf");
    t.code(pf::LOWER_DIGITS, lower, "printf");
}

void game_statics(table& t) {
    t.static_bytes(0x2299, character_classes(), "character classes");
    t.static_static_address(FREE_HEAD, FREE_HEAD, "malloc");
    t.static_bytes(FREE_HEAD + 4, std::vector<uint8_t>(0x14, 0), "malloc");
    t.code_string(CSD_NAME, "/nvr/csd", "csd_devname", true);
    t.static_code_address(0x2214, CSD_NAME, "csd_devname");
    format_tables(t);
    opaque_sprites(t);
    searched_sprites(t);
    t.static_code_address(0x250c, routine_pc(module_game, "os9fork"), "exec1");
    t.static_code_address(0x2512, routine_pc(module_game, "signal_handler"), "main");
    t.static_code_address(0x240a, routine_pc(module_game, "pt_coord"), "init_the_game");
    t.static_code_address(0x2476, routine_pc(module_game, "sm_f_ball"), "init_gds");
    t.static_code_address(0x24ac, routine_pc(module_game, "kill_star_set_clear"), "kill_star");
    t.static_code_address(0x24a6, routine_pc(module_game, "kill_star_set_0"), "kill_star");
    // The play control block's three channel index lists.
    t.static_static_address(0x21f6, 0x0b56, "ds_play");
    t.static_static_address(0x21fa, 0x0bd6, "ds_play");
    t.static_static_address(0x21fe, 0x0c16, "ds_play");
    // Bounce steps of the small fireballs.
    std::vector<uint8_t> drops;
    for (int16_t d : {-6, -3, -1, 1, 3, 6})
        for (uint8_t b : be16(uint16_t(d))) drops.push_back(b);
    t.static_bytes(0x21d8, drops, "fireball_drop", true);
    // The font's glyphs: 48 glyphs 8 pixels wide side by side (the letters, the digits and
    // the further codes up to the row mark, 112), one entry past the last.
    std::vector<uint8_t> glyphs;
    for (uint32_t i = 0; i <= 48; i++)
        for (uint8_t b : be16(8 * i)) glyphs.push_back(b);
    t.static_bytes(0x1888, glyphs, "alphablit", true);
    // The player's state table: row by row, the routines the columns name.
    static const char* const states[8][15] = {
        {"movi_ru_fo", "movi_ru_ba", "movi_sh_ru_fo", "movi_sh_ru_ba", "movi_tu_fo", "movi_tu_ba", "movi_st_fo",
         "movi_st_ba", "movi_sh_st_fo", "movi_sh_st_ba", "movi_sk_fo", "movi_sk_ba", "movi_du_fo", "movi_du_ba",
         "movi_stan"},
        {"in_u_e_wait", "in_u_e_go_in", "in_u_e_come", "in_u_e_go_up"},
        {"in_d_e_wait", "in_d_e_go_in", "in_d_e_come", nullptr, "in_d_e_go_do"},
        {"jump_crou", "jump_leap", "jump_rise", "jump_ar_1", "jump_ar_2", "jump_fall", "jump_touc", "jump_land",
         "jump_boun"},
        {"in_do_wait", "in_do_go_in", "in_do_come"},
        {"winn_danc", "winn_prep", "winn_spin"},
        {"dyin_star", "dyin_eyes", "dyin_fa_1", "dyin_fa_2", "dyin_fa_3", "dyin_end"},
        {"dead_init", "dead_bein"},
    };
    for (uint32_t r = 0; r < 8; r++)
        for (uint32_t c = 0; c < 15; c++) {
            const char* name = states[r][c];
            uint32_t pc = name ? routine_pc(module_game, name) : 0;
            if (pc) t.static_code_address(0x1e66 + 60 * r + 4 * c, pc, "zorbo");
        }
}

// The intro program's file: cdi_bumper (header, code area with its literals, name, its
// statics as initialised data, empty reference lists) and the parameter data module.
constexpr uint32_t BUMPER_CODE_END = 0x3000;  // module offsets
constexpr uint32_t BUMPER_STATICS = 0x05c8;
constexpr uint32_t BUMPER_NAME = BUMPER_CODE_END, BUMPER_IDATA = BUMPER_NAME + 12;
constexpr uint32_t BUMPER_IREFS = BUMPER_IDATA + 8 + BUMPER_STATICS;
// The statics that hold code addresses: the parameter module's name, the CSD's name.
constexpr uint32_t BUMPER_CODE_REFS[] = {0x04e6, 0x0526};
constexpr uint32_t BUMPER_SIZE = (BUMPER_IREFS + 22 + 4 + 3) & ~3u;  // the lists and a CRC
constexpr uint32_t BUMPER_PARAM_NAME = 0x0e2f00, BUMPER_CSD_NAME = 0x0e2f10, BUMPER_FREE_HEAD = 0x052a;
constexpr uint32_t PARAMS_AT = BUMPER_SIZE, PARAMS_SIZE = 0x100;
constexpr const char* INTRO_STREAM = "in.rtf";


void bumper_file(table& t) {
    const std::string f = BUMPER_FILE;
    t.declare({f, "", false, PARAMS_AT + PARAMS_SIZE});
    auto w16 = [&](uint32_t at, uint32_t v, const char* what) { t.file_bytes(f, at, be16(v), what); };
    auto w32 = [&](uint32_t at, uint32_t v, const char* what) { t.file_bytes(f, at, be32(v), what); };
    w16(0x00, 0x4AFC, "module header");
    w16(0x02, 1, "module header");
    w32(0x04, BUMPER_SIZE, "module header");
    w32(0x0c, BUMPER_NAME, "module header");
    w16(0x12, 0x0101, "module header");
    w16(0x14, 0x8001, "module header");
    w32(0x30, 0x54, "module header");
    w32(0x38, BUMPER_STATICS, "module header");
    w32(0x3c, 0x4000, "module header");
    w32(0x40, BUMPER_IDATA, "module header");
    w32(0x44, BUMPER_IREFS, "module header");
    auto lit = [&](uint32_t pc, const std::string& s, const char* reader, bool invented) {
        t.file_bytes(f, pc - BUMPER_AT, text(s), reader, invented);
    };
    lit(0x0e1070, "/cd/" + std::string(INTRO_STREAM), "bumper_play", true);
    const uint32_t keys[4] = {0x0e107b, 0x0e1081, 0x0e1087, 0x0e1093};
    const char* key_text[4] = {"cnt", "clut", "sizes", "bufs"};
    for (int i = 0; i < 4; i++) lit(keys[i], key_text[i], "bumper_start_play", true);
    // bumper_skip_fade's switch table: states 2 and 3 to their own cases, 4 and 5 to the last.
    const uint32_t table_pc = 0x0e0b6e, targets[] = {0x0e0b0a, 0x0e0b1c, 0x0e0b4c, 0x0e0b4c};
    std::vector<uint8_t> sw;
    for (uint32_t target : targets)
        for (uint8_t b : be16(uint16_t(target - table_pc))) sw.push_back(b);
    t.file_bytes(f, table_pc - BUMPER_AT, sw, "bumper_skip_fade");
    t.file_bytes(f, BUMPER_NAME, text(BUMPER_FILE), "module header");
    w32(BUMPER_IDATA, 0, "initialised data");
    w32(BUMPER_IDATA + 4, BUMPER_STATICS, "initialised data");
    std::vector<uint8_t> statics(BUMPER_STATICS, 0);
    std::vector<uint8_t> ct = character_classes();
    std::copy(ct.begin(), ct.begin() + (BUMPER_STATICS - 0x0543), statics.begin() + 0x0543);
    for (uint32_t o : {0x04f6u, 0x050au, 0x050eu, 0x0512u}) statics[o + 3] = 1;  // state 1, first call, faded
    auto put_long = [&](uint32_t o, uint32_t v) {
        for (int i = 0; i < 4; i++) statics[o + uint32_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    put_long(0x04e6, BUMPER_PARAM_NAME - BUMPER_AT);
    put_long(0x0526, BUMPER_CSD_NAME - BUMPER_AT);
    put_long(BUMPER_FREE_HEAD, BUMPER_FREE_HEAD);  // the sentinel linked to itself
    lit(BUMPER_PARAM_NAME, BUMPER_PARAMS, "bumper_main", false);
    lit(BUMPER_CSD_NAME, "/nvr/csd", "csd_devname", true);
    // Code references: one group of both statics; data references: the free list.
    w16(BUMPER_IREFS, 0, "reference lists");
    w16(BUMPER_IREFS + 2, 2, "reference lists");
    for (uint32_t i = 0; i < 2; i++) w16(BUMPER_IREFS + 4 + 2 * i, BUMPER_CODE_REFS[i], "reference lists");
    w16(BUMPER_IREFS + 12, 0, "reference lists");
    w16(BUMPER_IREFS + 14, 1, "reference lists");
    w16(BUMPER_IREFS + 16, BUMPER_FREE_HEAD, "reference lists");
    t.file_bytes(f, BUMPER_IDATA + 8, statics, "bumper statics", true);

    // The parameter data module, its data at +0x50.
    w16(PARAMS_AT, 0x4AFC, "parameter module");
    w16(PARAMS_AT + 2, 1, "parameter module");
    w32(PARAMS_AT + 4, PARAMS_SIZE, "parameter module");
    w32(PARAMS_AT + 0x0c, 0x34, "parameter module");
    w16(PARAMS_AT + 0x12, 0x0400, "parameter module");
    w16(PARAMS_AT + 0x14, 0x8001, "parameter module");
    w32(PARAMS_AT + 0x30, 0x50, "parameter module");
    t.file_bytes(f, PARAMS_AT + 0x34, text(BUMPER_PARAMS), "parameter module");
}

// A sector of 4-bit mono sound at 37.8 kHz: a square wave of the given level (1 to 7),
// half a period per 28-sample unit, no prediction filter.
std::vector<uint8_t> square_wave_sector(int level) {
    std::vector<uint8_t> v(2324, 0);
    const uint8_t high = uint8_t(level & 0x0f), low = uint8_t(-level & 0x0f);
    for (size_t g = 0; g < 18; g++) {
        uint8_t* group = v.data() + 128 * g;
        for (int i = 0; i < 16; i++) group[i] = 2;  // shift 2, filter 0 for every unit
        for (int i = 16; i < 128; i++) group[i] = uint8_t(low << 4 | high);
    }
    return v;
}

// A sector of the music: the even sound units of each group carry the wave (+level, 0,
// -level, 0, ...), the odd ones and their parameters stay 0 for the effects mixed in.
std::vector<uint8_t> music_sector(int level) {
    std::vector<uint8_t> v(2324, 0);
    for (size_t g = 0; g < 18; g++) {
        uint8_t* group = v.data() + 128 * g;
        for (int u = 0; u < 8; u += 2) group[4 + u] = group[u < 4 ? u : u + 8] = 2;  // and the copies
        for (int k = 0; k < 28; k++)
            for (int u = 0; u < 8; u += 2) {
                int value = (u / 2) % 2 ? -level : level;
                group[16 + 4 * k + u / 2] = uint8_t(value & 0x0f);
            }
    }
    return v;
}

// The intro's stream. Record 1: the item table on data channel 16 (80 palette words, six
// pictures, six buffers), plane B's picture on video channel 16, the end of the record.
// Record 2: each picture's sectors on video channel 15, with a sound sector of channel 15
// and a data sector of channel 0 after each, then channel 0 up to the record's end.
constexpr uint32_t INTRO_PICTURES = 6, INTRO_END_SECTOR = 300;
void intro_stream(table& t) {
    const uint32_t sizes[INTRO_PICTURES] = {1, 2, 3, 2, 1, 3};
    std::vector<uint8_t> items;
    auto put = [&](uint32_t at, uint32_t v) {
        if (items.size() < at + 4) items.resize(at + 4);
        std::vector<uint8_t> b = be32(v);
        std::copy(b.begin(), b.end(), items.begin() + at);
    };
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 80; i++) palette.push_back(0x100000 * (i % 16) + i);
    // Sorted by name: bufs, clut, cnt, sizes.
    const char* names[4] = {"bufs", "clut", "cnt", "sizes"};
    const std::vector<uint32_t> data[4] = {{INTRO_PICTURES}, palette, {uint32_t(palette.size())},
                                           std::vector<uint32_t>(sizes, sizes + INTRO_PICTURES)};
    put(0, 0xCAFEBABE), put(4, 4), put(8, 0), put(12, 1);
    uint32_t at = 16 + 12 * 4;
    for (uint32_t r = 0; r < 4; r++) {
        put(16 + 12 * r, at);
        for (const char* c = names[r]; *c; c++) items.resize(at + 1), items[at++] = uint8_t(*c);
        items.resize(at + 1), items[at++] = 0;
        at = (at + 3) & ~3u;
        put(16 + 12 * r + 4, at), put(16 + 12 * r + 8, 0);
        for (uint32_t v : data[r]) put(at, v), at += 4;
    }
    t.declare({INTRO_STREAM, "", true, INTRO_END_SECTOR + 1, 1});
    uint32_t n = 0;
    t.sector(INTRO_STREAM, n++, 16, SM_DATA, items, "bumper_start_play", true);
    t.sector(INTRO_STREAM, n++, 16, SM_VIDEO | SM_FORM2, std::vector<uint8_t>(2324, 0xb7), "bumper_start_play", true);
    t.sector(INTRO_STREAM, n++, 16, SM_DATA | SM_EOR, {0}, "bumper_play", true);
    for (uint32_t k = 0; k < INTRO_PICTURES; k++) {
        for (uint32_t i = 0; i < sizes[k]; i++)
            t.sector(INTRO_STREAM, n++, 15, SM_VIDEO | SM_FORM2, std::vector<uint8_t>(2324, uint8_t(0x20 + k)),
                     "intro pictures", true);
        t.sector(INTRO_STREAM, n++, 15, SM_AUDIO | SM_FORM2, square_wave_sector(INTRO_LEVEL), "intro sound", true);
        t.sector(INTRO_STREAM, n++, 0, SM_DATA, std::vector<uint8_t>(16, uint8_t(k)), "intro", true);
    }
    while (n < INTRO_END_SECTOR) t.sector(INTRO_STREAM, n++, 0, SM_DATA, std::vector<uint8_t>(16, 0xdd), "intro", true);
    t.sector(INTRO_STREAM, n, 0, SM_DATA | SM_EOR | SM_EOF, {0}, "intro", true);
}

// The opening stream: one data item of nine sectors on channel 1 that fills the opening
// block's 18,432 bytes, and its map module.
constexpr const char* OPENING_STREAM = "open.rtf";
constexpr uint32_t OPENING_SECTORS = 9, OPENING_CHANNEL = 1;

// A map data module: its body (entries and size sequences) at +0x50.
void map_module(table& t, const std::string& name, const std::vector<uint8_t>& body, const std::string& reader) {
    constexpr uint32_t NAME_AT = 0x34, BODY_AT = 0x50;
    uint32_t size = BODY_AT + uint32_t(body.size()) + 4;
    size = (size + 3) & ~3u;
    t.declare({name, "", false, size});
    t.file_bytes(name, 0x00, be16(0x4AFC), "module header");
    t.file_bytes(name, 0x02, be16(1), "module header");
    t.file_bytes(name, 0x04, be32(size), "module header");
    t.file_bytes(name, 0x0c, be32(NAME_AT), "module header");
    t.file_bytes(name, 0x12, be16(0x0400), "module header");
    t.file_bytes(name, 0x14, be16(0x8001), "module header");
    t.file_bytes(name, 0x30, be32(BODY_AT), "module header");
    t.file_bytes(name, NAME_AT, text(name), "module header");
    t.file_bytes(name, BODY_AT, body, reader, true);
}

// A map body: the entries, then the audio, video and data areas holding the size
// sequences the entries name.
struct map_item {
    uint32_t start_sector;
    uint8_t channel;  // bit 7: audio
    std::vector<uint8_t> audio, video, data;  // size sequences; empty: none
};
std::vector<uint8_t> map_body(const std::vector<map_item>& items) {
    std::vector<uint8_t> audio, video, data, entries;
    auto place = [](std::vector<uint8_t>& area, const std::vector<uint8_t>& seq) -> uint16_t {
        if (seq.empty()) return 0xffff;
        uint16_t at = uint16_t(area.size());
        area.insert(area.end(), seq.begin(), seq.end());
        return at;
    };
    for (const map_item& m : items) {
        auto put = [&](const std::vector<uint8_t>& b) { entries.insert(entries.end(), b.begin(), b.end()); };
        put(be32(m.start_sector));
        entries.push_back(0);
        entries.push_back(m.channel);
        put(be16(place(audio, m.audio)));
        put(be16(place(video, m.video)));
        put(be16(place(data, m.data)));
    }
    const uint32_t audio_at = 8 + uint32_t(entries.size()), video_at = audio_at + uint32_t(audio.size()),
                   data_at = video_at + uint32_t(video.size());
    std::vector<uint8_t> body;
    for (uint32_t w : {uint32_t(items.size()), audio_at, video_at, data_at})
        for (uint8_t b : be16(w)) body.push_back(b);
    body.insert(body.end(), entries.begin(), entries.end());
    body.insert(body.end(), audio.begin(), audio.end());
    body.insert(body.end(), video.begin(), video.end());
    body.insert(body.end(), data.begin(), data.end());
    return body;
}


// ---- Stage 1 ----

// A picture of 384-byte lines in one colour with a rectangle of another, plain or run-length
// coded (each line then a run to its end, or three runs).
std::vector<uint8_t> plain_picture(const rectangle& r, uint32_t lines) {
    std::vector<uint8_t> v(384 * lines, r.ground);
    for (uint32_t y = r.y; y < r.y + r.h && y < lines; y++)
        for (uint32_t x = r.x; x < r.x + r.w; x++) v[384 * y + x] = r.colour;
    return v;
}
std::vector<uint8_t> run_length_picture(const rectangle& r, uint32_t lines) {
    std::vector<uint8_t> v;
    for (uint32_t y = 0; y < lines; y++) {
        if (y >= r.y && y < r.y + r.h && r.w) {
            v.push_back(uint8_t(0x80 | r.ground)), v.push_back(uint8_t(r.x));
            v.push_back(uint8_t(0x80 | r.colour)), v.push_back(uint8_t(r.w));
        }
        v.push_back(uint8_t(0x80 | r.ground)), v.push_back(0);
    }
    return v;
}

// One item of a stage stream: its buffers' contents on the data and video chains of one
// channel (each buffer's sectors filled from its bytes, the rest zero), the data first, and
// whether its last sector ends the record.

std::vector<uint8_t> literal_sequence(const std::vector<uint32_t>& sizes) {
    if (sizes.empty()) return {};
    std::vector<uint8_t> v{uint8_t(sizes.size() - 1)};
    for (uint32_t n : sizes) v.push_back(uint8_t(n));
    return v;
}

// A stage stream and its maps: items in order (an empty item has no material), each item's
// sectors one after another from the file's start; a map's entry i describes the item that
// its i-th number names.
void stage_stream(table& t, const std::string& file, const std::vector<stage_item>& items, uint8_t fnum,
                  const std::vector<stream_map>& maps, const std::string& reader) {
    std::vector<map_item> entries;
    std::vector<rt_sector> sectors;
    for (const stage_item& it : items) {
        map_item e{uint32_t(sectors.size()), uint8_t(STAGE_CHANNEL | (it.audio_count ? 0x80 : 0)), {}, {}, {}};
        auto put = [&](const std::vector<uint8_t>& bytes, uint32_t count, uint8_t submode, size_t unit) {
            for (uint32_t k = 0; k < count; k++) {
                std::vector<uint8_t> d(unit, 0);
                for (size_t i = 0; i < unit && k * unit + i < bytes.size(); i++) d[i] = bytes[k * unit + i];
                sectors.push_back(rt_sector{-1, STAGE_CHANNEL, submode, 0, d});
            }
        };
        for (size_t b = 0; b < it.data_sectors.size(); b++)
            put(b < it.data.size() ? it.data[b] : std::vector<uint8_t>{}, it.data_sectors[b], SM_DATA, 2048);
        for (size_t b = 0; b < it.video_sectors.size(); b++)
            put(b < it.video.size() ? it.video[b] : std::vector<uint8_t>{}, it.video_sectors[b], SM_VIDEO | SM_FORM2, 2324);
        for (uint32_t k = 0; k < it.audio_count; k++)
            sectors.push_back(rt_sector{-1, STAGE_CHANNEL, uint8_t(SM_AUDIO | SM_FORM2), 0, it.audio});
        for (uint32_t k = 0; k < it.audio_count; k += 129) e.audio.push_back(0x80), e.audio.push_back(1);
        if (it.record_end && sectors.size() > e.start_sector) sectors.back().submode |= SM_EOR;
        e.data = literal_sequence(it.data_sectors);
        e.video = it.video_sequence.empty() ? literal_sequence(it.video_sectors) : it.video_sequence;
        entries.push_back(e);
    }
    if (sectors.empty()) sectors.push_back(rt_sector{-1, 0, SM_DATA, 0, {}});
    sectors.back().submode |= SM_EOR | SM_EOF;
    t.declare({file, "", true, uint32_t(sectors.size()), fnum});
    for (size_t i = 0; i < sectors.size(); i++)
        t.sector(file, uint32_t(i), sectors[i].channel, sectors[i].submode, sectors[i].data, reader, true);
    for (const stream_map& m : maps) {
        std::vector<map_item> mine;
        for (uint32_t i : m.items) mine.push_back(entries.at(i));
        map_module(t, m.name, map_body(mine), "open_level");
    }
}
void stage_stream(table& t, const std::string& file, const std::string& map, const std::vector<stage_item>& items,
                  uint8_t fnum, const std::string& reader) {
    std::vector<uint32_t> all(items.size());
    for (uint32_t i = 0; i < all.size(); i++) all[i] = i;
    stage_stream(t, file, items, fnum, {{map, all}}, reader);
}

std::vector<uint32_t> music_map(uint32_t items) {
    std::vector<uint32_t> all(items);
    for (uint32_t i = 0; i < items; i++) all[i] = i >= 4 && i <= 7 ? 5 : i;
    return all;
}

// A code block: the routine table's offset at +48, routine i's offset in entry i's second
// long; every routine is an RTS.
std::vector<uint8_t> code_block(uint32_t routines) {
    std::vector<uint8_t> b(52 + 8 * routines + 2, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> x = be32(v);
        std::copy(x.begin(), x.end(), b.begin() + long(at));
    };
    put32(48, 52);
    const uint32_t rts = 52 + 8 * routines;
    for (uint32_t i = 0; i < routines; i++) put32(52 + 8 * i + 4, rts);
    b[rts] = 0x4e, b[rts + 1] = 0x75;
    return b;
}

// The first stage's maps: the entries of levels 0 and 1 name their own items, as the runs from
// power-on have always read them; the entries of levels 2 to 9 and of the easter egg's
// animation name those items again, so the streams' sectors stay as they are.
std::vector<uint32_t> with_levels(uint32_t own, uint32_t entries, const std::function<uint32_t(uint32_t)>& item) {
    std::vector<uint32_t> e(entries);
    for (uint32_t i = 0; i < entries; i++) e[i] = i < own ? i : item(i);
    return e;
}
void stage_one_streams(table& t, const stage_streams& s) {
    constexpr uint32_t LEVELS = 10, NO_MUSIC = 1, NO_PICTURE = 2, NO_DATA = 1;
    // Music: the pieces a won level steps on to share the stage's music (item 5); the
    // animation's backgrounds (11) and frames (14).
    std::vector<uint32_t> music = music_map(15);
    for (uint32_t i = uint32_t(s.music.size()); i < music.size(); i++) music[i] = i == 11 ? 0u : i == 14 ? 3u : NO_MUSIC;
    // Pictures, 8 a level: the stage picture for either player, the background, the effects.
    const std::vector<uint32_t> pictures = with_levels(uint32_t(s.pictures.size()), 8 * LEVELS, [](uint32_t i) {
        const uint32_t k = i % 8;
        return k == 1 || k == 2 ? 1u : k == 3 ? 3u : k == 6 ? 6u : NO_PICTURE;
    });
    // Data, 4 a level: the stage data, and the same for the level above it.
    const std::vector<uint32_t> data = with_levels(uint32_t(s.data.size()), 4 * LEVELS, [](uint32_t i) {
        return i % 2 ? NO_DATA : 0u;
    });
    stage_stream(t, "m1.rt", s.music, 3, {{"m1_musics.map", music}}, "stage 1");
    stage_stream(t, "p1.rt", s.pictures, 4, {{"p1_pictrs.map", pictures}}, "stage 1");
    stage_stream(t, "d1.rtf", s.data, 5, {{"d1_stgdata.map", data}}, "stage 1");
}

void stage_one(table& t) {
    const std::vector<uint8_t> pal = palette_bytes();
    stage_streams s;
    // Stream 0: the loading picture with its palette (item 0), the opening animation of
    // three frames with its palette (item 3).
    std::vector<stage_item>& s0 = s.music;
    s0.resize(4);
    s0[0].data = {pal}, s0[0].data_sectors = {1};
    s0[0].video = {run_length_picture({20, 21, 100, 120, 184, 40})}, s0[0].video_sectors = {1};
    s0[0].record_end = true;
    s0[3].data = {pal}, s0[3].data_sectors = {1};
    for (uint8_t f = 0; f < 3; f++) {
        s0[3].video.push_back(run_length_picture({22, uint8_t(23 + f), uint32_t(40 + 60 * f), 140, 60, 60}));
        s0[3].video_sectors.push_back(7);
    }
    s0[3].video_sequence = {0x80, 7};
    s0[3].record_end = true;
    // Item 5: the stage's music (the map names it for the pieces a won level steps on to).
    s0.resize(6);
    s0[5].audio = music_sector(MUSIC_LEVEL), s0[5].audio_count = MUSIC_SECTORS, s0[5].record_end = true;
    // Stream 1: the stage palette and picture (item 1), the background with its palette
    // (item 3), the sound effects (item 6).
    std::vector<stage_item>& s1 = s.pictures;
    s1.resize(7);
    s1[1].data = {pal}, s1[1].data_sectors = {1};
    s1[1].video = {plain_picture({STAGE_PICTURE_COLOUR, 31, 0, 0, 0, 0})}, s1[1].video_sectors = {47};
    s1[3].data = {pal}, s1[3].data_sectors = {1};
    s1[3].video = {plain_picture(STAGE_BACKGROUND), {}}, s1[3].video_sectors = {47, 29};
    s1[6].video_sectors = {74};
    // Stream 2: the stage data (item 0): the stage code block, then the effects' end
    // offsets, the layout and the easter-egg block.
    std::vector<stage_item>& s2 = s.data;
    s2.resize(1);
    std::vector<uint8_t> tail;
    for (uint32_t k = 0; k < 16; k++)
        for (uint8_t b : be32(9216 * (k + 1))) tail.push_back(b);
    s2[0].data = {code_block(8), tail}, s2[0].data_sectors = {55, 8};
    // What play and the screens around it add.
    play_rows(t, s);
    screen_rows(t, s);
    stage_one_streams(t, s);
    stage_rows(t, s);
}

void opening_stream(table& t, const std::vector<uint8_t>& block) {
    t.declare({OPENING_STREAM, "", true, OPENING_SECTORS, 2});
    std::vector<uint8_t> image = block;
    image.resize(OPENING_SECTORS * 2048, 0);
    for (uint32_t s = 0; s < OPENING_SECTORS; s++) {
        uint8_t sm = SM_DATA | (s + 1 == OPENING_SECTORS ? SM_EOR | SM_EOF : 0);
        t.sector(OPENING_STREAM, s, OPENING_CHANNEL, sm,
                 std::vector<uint8_t>(image.begin() + long(s * 2048), image.begin() + long((s + 1) * 2048)),
                 "opening block", true);
    }
    map_module(t, "open.map", map_body({{0, OPENING_CHANNEL, {}, {}, {0x00, OPENING_SECTORS}}}), "main");
}

}  // namespace parts

using namespace parts;

// Entry i is (2i, 255 - 2i, 37i), one colour per entry, as the opening block writes it too.
std::vector<uint8_t> palette_bytes() {
    std::vector<uint8_t> p;
    for (uint32_t i = 0; i < 128; i++) p.push_back(uint8_t(2 * i)), p.push_back(uint8_t(255 - 2 * i)), p.push_back(uint8_t(37 * i));
    return p;
}

table standard_table(const std::vector<uint8_t>& opening_block) {
    table t;
    game_code(t);
    game_statics(t);
    bumper_file(t);
    intro_stream(t);
    opening_stream(t, opening_block);
    stage_one(t);
    menu_rows(t);
    return t;
}

}  // namespace bztest::game_disc
