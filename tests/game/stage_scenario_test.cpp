// The stage start on the real kernel, CD, video, audio and pointer over a synthetic disc
// with the stage's music, picture and data streams, under a pointer that the front end's
// input poll moves each field. From the title a push right with button 2 steps a level:
// within the stage the reload's load_stage and load_all play the level's items; at level 9
// the step goes into the next stage, and load_w_anim plays the loading picture and the
// opening animation, which button 1 cuts short and, still held, keeps the next title waiting.
// A push up opens the stage-select menu from its own stream, whose cursor the pointer moves
// to the highest stage, chosen at its level. The set-up and the title run again over the
// loaded stage, button 1 starts play: the music stream reaches the sound map, cd_mix starts
// it, and the display signal armed last reaches the signal handler at the next field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "cdi/device_hooks.h"
#include "cdi/pointer.h"
#include "cdi/video.h"
#include "os9/io.h"
#include "os9/os9.h"
#include "tests/game/stage_fixture.h"
#include "tests/support/game_disc_parts.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace stagetest;
using flowtest::st;
namespace fp = game::flowpc;
namespace fl = game::flowlib;
namespace lib = game::lib;
namespace S = game::statics;
namespace parts = bztest::game_disc::parts;
using parts::stage_item;

// Buffers the loaders fill, with room for a whole sector each.
constexpr uint32_t PALETTE_152 = 0x390000, PALETTE_156 = 0x391000, ENDS_576 = 0x392000, EFFECTS_548 = 0x393000;
constexpr uint32_t NAMES = 0x3e8000;
constexpr uint32_t MUSIC_ITEM = 5, MUSIC_SECTORS = 90;
// The level indexes the runs start play at have flags of case 2.
constexpr uint32_t LEVEL_FLAGS = 0x1232;
// The stage code block on the disc: its routine table and routines further in than the one
// the fixture builds, routine i handing on to recording routine 11 - i.
constexpr uint32_t LOADED_TABLE = 0x200, LOADED_ROUTINES = 0x600;
// The opening animation's frames: a ring of three buffers in +108.
constexpr uint32_t FRAMES = 12, FRAME_SECTORS = 7, FRAME_BYTES = 0x3f8c;

std::vector<uint8_t> bytes(uint32_t seed, size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = uint8_t(seed * 29 + i * 11 + (i >> 8));
    return v;
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int b = 0; b < 4; b++) v[at + size_t(b)] = uint8_t(x >> (24 - 8 * b));
}

std::vector<uint8_t> loaded_block() {
    std::vector<uint8_t> b(2048, 0);
    put32(b, 48, LOADED_TABLE);
    for (uint32_t i = 0; i < 12; i++) {
        put32(b, LOADED_TABLE + 8 * i, 0xcccc0000 + i);
        put32(b, LOADED_TABLE + 8 * i + 4, LOADED_ROUTINES + 8 * i);
        put32(b, LOADED_ROUTINES + 8 * i, 0x4ef90000 | (stage_routine_pc(11 - i) >> 16));
        put32(b, LOADED_ROUTINES + 8 * i + 4, stage_routine_pc(11 - i) << 16);
    }
    return b;
}
std::vector<uint8_t> effect_ends() {
    std::vector<uint8_t> v(64);
    for (uint32_t k = 0; k < 16; k++) put32(v, 4 * k, 1152 * (k + 1));
    return v;
}
// The items of the stage's part S (level S of the stage): palettes, the stage picture,
// the background in two buffers, the effects.
struct part {
    std::vector<uint8_t> palette, back_palette, picture, back_1, back_2, effects;
};
part part_of(uint32_t S) {
    return {bytes(1 + 8 * S, 384), bytes(2 + 8 * S, 384),      bytes(3 + 8 * S, 2 * 2324),
            bytes(4 + 8 * S, 2 * 2324), bytes(5 + 8 * S, 2324), bytes(6 + 8 * S, 2 * 2324)};
}
const std::vector<uint8_t> MUSIC = parts::music_sector(bztest::game_disc::MUSIC_LEVEL);
// The loading picture: run-length coded, its first 20 lines 10 two-byte lines and 10 with a
// rectangle (80 bytes); the animation's frames, each 20 two-byte lines in (40 bytes).
constexpr uint32_t LOADING_SKIP = 80, FRAME_SKIP = 40;
const std::vector<uint8_t> LOADING_PICTURE = parts::run_length_picture({20, 21, 100, 10, 184, 40});
std::vector<uint8_t> frame(uint32_t k) { return parts::run_length_picture({22, uint8_t(23 + k), 40 + 10 * k, 140, 40, 40}); }

// The highest stage the menu offers, with the level it starts at.
constexpr uint32_t MENU_STAGE = 3, MENU_LEVEL = 5;
const std::vector<uint8_t> MENU_BACK = bytes(40, 2324), MENU_PALETTE = bytes(41, 384), MENU_PICTURE = bytes(42, 2324);

// Stream 0: the loading picture with its palette (item 0), the opening animation with its
// palette (3), the music (5). Stream 1, for parts 0, 1 and the menu's level: the stage palette with its
// picture (8S + 1), the background with its palette (8S + 3), the effects (8S + 6).
// Stream 2: the data (4S) of the parts. Beside them the stage-select menu's stream.
bztest::disc_builder stage_disc() {
    bztest::game_disc::table t;
    std::vector<stage_item> music(MUSIC_ITEM + 1), pictures(8 * MENU_LEVEL + 7), data(4 * MENU_LEVEL + 1);
    music[0].data = {bytes(7, 384)}, music[0].data_sectors = {1};
    music[0].video = {LOADING_PICTURE}, music[0].video_sectors = {1}, music[0].record_end = true;
    stage_item& anim = music[3];
    anim.data = {bytes(8, 384)}, anim.data_sectors = {1};
    for (uint32_t k = 0; k < FRAMES; k++) anim.video.push_back(frame(k)), anim.video_sectors.push_back(FRAME_SECTORS);
    anim.video_sequence = {0x80, FRAME_SECTORS}, anim.record_end = true;
    stage_item& m = music[MUSIC_ITEM];
    m.audio = MUSIC, m.audio_count = MUSIC_SECTORS, m.record_end = true;
    for (uint32_t S : {0u, 1u, MENU_LEVEL}) {
        const part k = part_of(S);
        stage_item& p = pictures[8 * S + 1];
        p.data = {k.palette}, p.data_sectors = {1}, p.video = {k.picture}, p.video_sectors = {2};
        stage_item& b = pictures[8 * S + 3];
        b.data = {k.back_palette}, b.data_sectors = {1}, b.video = {k.back_1, k.back_2}, b.video_sectors = {2, 1};
        stage_item& e = pictures[8 * S + 6];
        e.video = {k.effects}, e.video_sectors = {2};
        stage_item& d = data[4 * S];
        d.data = {loaded_block(), effect_ends()}, d.data_sectors = {1, 1};
    }
    parts::stage_stream(t, "m1.rt", "m1_musics.map", music, 3);
    parts::stage_stream(t, "p1.rt", "p1_pictrs.map", pictures, 4);
    parts::stage_stream(t, "d1.rtf", "d1_stgdata.map", data, 5);
    // The stage-select menu's stream: a short sound, the picture of the highest stage, its
    // palette with the cursor picture.
    parts::menu_items menu;
    menu.sound = parts::square_wave_sector(3), menu.sound_sectors = 8;
    menu.stage_pictures.resize(MENU_STAGE + 1);
    menu.stage_pictures[MENU_STAGE] = MENU_BACK, menu.stage_picture_sectors = 1;
    menu.palette = MENU_PALETTE, menu.picture = MENU_PICTURE, menu.picture_sectors = 1;
    parts::menu_stream(t, menu);
    return t.disc();
}

// The word at line 2, column 7 of a line control table, as the video device holds it.
uint32_t display_start(uint32_t lct) {
    uint32_t d[8];
    std::copy(cpu.d, cpu.d + 8, d);
    cpu.d[2] = 9, cpu.d[3] = lct, cpu.d[4] = 2, cpu.d[5] = 7;
    uint32_t r = video_setstat(0x56) ? 0xffffffff : cpu.d[0];
    std::copy(d, d + 8, cpu.d);
    return r;
}
uint32_t fct_word(uint32_t fct, uint32_t index) { return bztest::call_c(lib::dc_rdfi, {guest_rl(C), fct, index}); }
bool holds(uint32_t at, const std::vector<uint8_t>& want) {
    for (size_t i = 0; i < want.size(); i++)
        if (guest_rb(at + uint32_t(i)) != want[i]) return false;
    return true;
}

// The pointer, each field, by steps: a step begins once the nth call to its pc has been
// made (any time for pc 0) and the title loop has centred the pointer that many times
// since; it holds its input until the nth call to its end pc (none for 0) and then for its
// fields. A step may also wait for pointer reads since its call and for some fields after
// that. When a step begins, the display starts of both planes and the start of +108 (the
// animation's ring, the title's picture) are noted.
struct step {
    uint32_t pc;
    size_t nth, centrings;
    input_state_t input;
    uint32_t until_pc;
    size_t until_nth;
    int fields;
    int delay = 0;
    size_t reads = 0;
};
struct pointer_script {
    std::vector<step> steps;
    size_t current = 0, scanned = 0;
    bool holding = false;
    int fields = 0, waited = 0;
    std::map<uint32_t, std::vector<size_t>> at;  // where the steps' pcs were called
    std::vector<size_t> centred, read;          // where the title loop centred the pointer, where it was read
    std::vector<size_t> begun, ended;            // the calls made when each step began and ended
    std::vector<std::pair<uint32_t, uint32_t>> starts;
    std::vector<std::vector<uint8_t>> pictures;
} script;

// Where the nth call to pc was made (SIZE_MAX while it is not; 0 for pc 0).
size_t nth_call(uint32_t pc, size_t n) {
    if (!pc) return 0;
    const std::vector<size_t>& v = script.at[pc];
    return v.size() >= n ? v[n - 1] : SIZE_MAX;
}

void scripted_input() {
    pointer_script& s = script;
    for (; s.scanned < w().calls.size(); s.scanned++) {
        const lib_call& c = w().calls[s.scanned];
        if (s.at.count(c.pc)) s.at[c.pc].push_back(s.scanned);
        if (c.pc == lib::pt_pos && c.d1 == uint32_t(CX)) s.centred.push_back(s.scanned);
        if (c.pc == sp::pt_coord) s.read.push_back(s.scanned);
    }
    input_state = {};
    if (s.current >= s.steps.size()) return;
    const step& k = s.steps[s.current];
    if (!s.holding) {
        size_t from = nth_call(k.pc, k.nth);
        if (from == SIZE_MAX) return;
        auto since = [from](const std::vector<size_t>& v) {
            return size_t(v.end() - std::lower_bound(v.begin(), v.end(), from));
        };
        if (since(s.centred) < k.centrings || since(s.read) < k.reads || s.waited++ < k.delay) return;
        s.holding = true, s.fields = 0, s.waited = 0;
        s.begun.push_back(w().calls.size());
        s.starts.push_back({display_start(guest_rl(C + G::lct_a)), display_start(guest_rl(C + G::lct_b))});
        s.pictures.emplace_back(3 * FRAME_BYTES);
        for (uint32_t i = 0; i < 3 * FRAME_BYTES; i++) s.pictures.back()[i] = guest_rb(BUF108 + i);
    }
    input_state = k.input;
    if (k.until_pc && nth_call(k.until_pc, k.until_nth) == SIZE_MAX) return;
    if (++s.fields < k.fields) return;
    s.holding = false, s.current++;
    s.ended.push_back(w().calls.size());
}

void record_and_run(std::initializer_list<uint32_t> pcs) {
    for (uint32_t pc : pcs) {
        w().answers[pc] = [](const lib_call&) { return answer{0}; };
        w().pass.insert(pc);
    }
}

// Player 0 on stage 1 at the given level with three lives, allowed up to stage 3; a second player in play,
// whom the reload hides; three doors. The pointer follows the steps.
void start_machine(const std::string& dir, uint16_t level, std::vector<step> steps) {
    gametest::run_library();
    record_and_run({sp::load_stage, sp::load_all, sp::load_min, sp::load_w_anim, sp::loading_screen, sp::fade, sp::unfade,
                    sp::ds_open, sp::ds_link_map_module, sp::ds_close, sp::pt_coord,
                    sp::ds_abort, fp::cd_dat, fp::cd_play, fp::cd_clut, fp::cd_av_v, fp::cd_mul_bkg, fp::cd_anim,
                    fp::cd_smap, fl::sm_out, fl::sigmask, fl::dc_ssig});
    // The rooms, the panel, the stage rules and the texts answer as stand-ins.
    stub({sp::init_floor_map, sp::init_doors, sp::elev_switch, sp::player_clut_change, sp::quenly_hat_spit,
          sp::sfb_eegg_det, sp::jump_coll_det, sp::room_coll_det, sp::scoring, sp::puzzle, sp::open_level,
          sp::gh_save, sp::exit_bz, sp::alphablit});
    w().answers[sp::bz_error] = [](const lib_call&) { return answer{0, true}; };
    flowtest::start_devices(dir, stage_disc());
    // The module's data: cd_play's kinds (no buffer, video, audio, data), the pass variants
    // by level case, the flags of the level indexes play starts at, the loading screen's
    // months (January's rule block, then the empty one).
    const uint32_t kinds[4] = {0x101362, 0x101376, 0x101386, 0x101396};
    for (uint32_t i = 0; i < 4; i++) guest_ww(0x1013c6 + 2 * i, uint16_t(kinds[i] - 0x1013c6));
    const uint32_t variants[5] = {0x10799e, 0x10799e, 0x1079c2, 0x10799e, 0x10799e};
    pass_table(variants);
    for (uint32_t index : {0u, 1u, 10u, 20 + MENU_LEVEL}) guest_ww(st(S::level_flag_table) + 2 * index, LEVEL_FLAGS);
    bztest::poke_string(parts::MENU_FILE_AT, "/cd/" + parts::MENU_FILE);
    bztest::poke_string(parts::MENU_MAP_AT, parts::MENU_MAP);
    for (uint32_t m = 0; m < 12; m++) guest_ww(0x108086 + 2 * m, uint16_t((m ? 0x10809e : 0x107ef6) - 0x108086));
    // The stage as the fixture builds it, in buffers the disc's items fit.
    const std::pair<uint32_t, uint32_t> longs[] = {
        {G::display_buffer_1, BUF108}, {G::display_buffer_2, BUF112}, {G::picture_b, BUF116},
        {G::shadow_buffer, BUF140},    {G::door_pictures, BUF144},    {G::palette_2, PALETTE_152},
        {G::clut_rgb, PALETTE_156},    {G::sound_effects, EFFECTS_548}, {G::block_a, BLK552},
        {G::block_b, BLK556},          {G::effect_ends, ENDS_576},    {G::font, FONT572},
        {G::stage_layout, LAYOUT},     {G::eegg_block, EEGG},         {G::player_object, PLAYER_OBJ}};
    for (auto [o, v] : longs) guest_wl(C + o, v);
    build_stage({});
    guest_wl(C + G::music_item, MUSIC_ITEM);
    for (uint32_t i = 0; i < 384; i++) guest_wb(C + G::palette + i, uint8_t(i * 5));
    guest_ww(rec(0) + game::pr::stage, 1);
    guest_ww(rec(0) + game::pr::stage_in_level, level);
    guest_ww(rec(0) + game::pr::lives, 3);
    guest_ww(rec(0) + game::pr::top_stage, MENU_STAGE);
    guest_ww(rec(0) + game::pr::top_level, MENU_LEVEL);
    guest_ww(rec(1) + game::pr::stage, 3);
    guest_ww(rec(1) + game::pr::stage_in_level, 4);
    guest_ww(C + G::second_player, 1);
    guest_ww(C + G::open_door_count, 3);

    script = {};
    script.steps = std::move(steps);
    for (const step& k : script.steps) script.at[k.pc], script.at[k.until_pc];
    device_front.poll_input = scripted_input;
}

// What the main flow does before the stage start: the sound map, the video tables with a
// display interrupt each field and display mode 0, the signal handler, the CD library, and
// the stage's three streams opened.
void start_up() {
    bztest::call_c(fp::init_audio);
    ASSERT_NE(bztest::call_c(0x113c58), 0xffffffffu);
    guest_ww(C + G::display_mode, 0);
    bztest::call_c(lib::dc_wrfi, {guest_rl(C), guest_rl(C + G::fct_b), 10, 0x60000000});
    cpu.a[0] = flowtest::INTERCEPT;
    os9_syscall(0x09, 0x1004);
    bztest::call_c(fp::cd_init);
    const char* names[3][2] = {{"/cd/m1.rt", "m1_musics.map"}, {"/cd/p1.rt", "p1_pictrs.map"},
                               {"/cd/d1.rtf", "d1_stgdata.map"}};
    for (uint32_t n = 0; n < 3; n++) {
        uint32_t record = st(S::stream_records) + 28 * n;
        bztest::poke_string(NAMES + 0x80 * n, names[n][0]);
        bztest::poke_string(NAMES + 0x80 * n + 0x40, names[n][1]);
        ASSERT_LT(bztest::call_c(sp::ds_open, {record, NAMES + 0x80 * n}), 64u) << names[n][0];
        ASSERT_EQ(bztest::call_c(sp::ds_link_map_module, {record, NAMES + 0x80 * n + 0x40}), 0u) << names[n][1];
    }
}

// The calls of one set-up to the stage's handlers: eegg records 0 and 1 (ids 12 and 4)
// through the given routines, the stars, the small fireballs, the player routine.
std::vector<call> handlers(uint32_t record_0, uint32_t record_1) {
    std::vector<call> v = {{stage_routine_pc(record_0), eegg_record(0), C, {}},
                           {stage_routine_pc(record_1), eegg_record(1), C, {}}};
    for (uint32_t i = 0; i < 7; i++)
        v.push_back({object_pc(i), C + (i < 5 ? G::stars + 76 * i : G::fireballs + 76 * (i - 5)), C, {}});
    v.push_back({PLAYER_ROUTINE_PC, PLAYER_OBJ, C, {}});
    return v;
}

// The calls to pcs as expected, the D1 of load_stage, ds_close and gh_save (which take D0
// alone) left out.
void expect_loads(const std::set<uint32_t>& pcs, const std::vector<call>& want, std::vector<uint64_t>& seen) {
    std::vector<call> v = trace(pcs, want);
    for (call& c : v)
        if (c.pc == sp::load_stage || c.pc == sp::ds_close || c.pc == sp::gh_save) c.d1 = 0;
    expect_same(v, want, seen);
}

// init_the_game(ctx, 0) through the steps, then a field: the stage started on the given
// stage and level with part S loaded (in full, or its data and stage picture alone). The calls go to seen, but those whose number
// follows the timing of signals and ticks.
void start_and_check(uint32_t stage, uint32_t level, bool full, std::vector<uint64_t>& seen) {
    const uint32_t S = level;
    const part k = part_of(S);
    start_up();
    const uint32_t path = guest_rl(C), fct_a = guest_rl(C + G::fct_a), fct_b = guest_rl(C + G::fct_b);
    const uint32_t sound_buffer = guest_rl(guest_rl(C + G::sound_map) + 10);
    size_t from = w().calls.size();

    // Only the low word of D1 is resume.
    EXPECT_EQ(bztest::call_c(sp::init_the_game, {C, 0xffff0000}, 400'000'000), 0u);
    const uint32_t armed_at = display_field_count;
    EXPECT_EQ(guest_rl(flowtest::SIGNALS_100), 0u) << "no display signal before the next field";
    for (int i = 0; i < 20 && display_field_count < armed_at + 2; i++) bztest::call_c(sp::tsleep, {1});
    EXPECT_EQ(script.current, script.steps.size()) << "every step of the pointer taken";
    EXPECT_EQ(guest_rl(flowtest::SIGNALS_100), 1u);
    EXPECT_EQ(guest_rl(flowtest::LAST_100_FIELD), armed_at + 1) << "signal 0x100 at the next field";

    // Both set-ups call every handler, the second one through the block the disc brought.
    std::set<uint32_t> handler_pcs = {PLAYER_ROUTINE_PC};
    for (uint32_t i = 0; i < 12; i++) handler_pcs.insert(stage_routine_pc(i));
    for (uint32_t i = 0; i < 7; i++) handler_pcs.insert(object_pc(i));
    std::vector<call> both = handlers(3, 0), second = handlers(8, 11);
    both.insert(both.end(), second.begin(), second.end());
    expect_trace(handler_pcs, both, "handlers");
    EXPECT_EQ(guest_rl(C + G::transformed_handler), BLK556 + LOADED_ROUTINES) << "id 4";
    EXPECT_EQ(guest_rl(C + G::transformed_handler_12), BLK556 + LOADED_ROUTINES + 8) << "id 7";
    // The music, the first pass of the level's case, the panel, the stage rule.
    expect_trace({sp::sfb_eegg_det, sp::jump_coll_det, sp::room_coll_det, sp::scoring, sp::puzzle, fp::cd_smap},
                 {{fp::cd_smap, 0, MUSIC_ITEM, {sound_buffer, 0, 0}},
                  {sp::sfb_eegg_det, C, 0, {0, 1}},
                  {sp::jump_coll_det, C, LEVEL_FLAGS, {1}},
                  {sp::room_coll_det, C, 0, {0, 1}},
                  {sp::scoring, 1, 1, {0}},
                  {sp::puzzle, C, 0, {}}},
                 "start of play");

    // The title came back on the loaded stage picture, plane A 20 lines into it.
    ASSERT_FALSE(script.starts.empty());
    EXPECT_EQ(script.starts.back().first, (0x40000000 | BUF108) + 7680) << "the last title";
    EXPECT_TRUE(std::equal(k.picture.begin(), k.picture.end(), script.pictures.back().begin()));
    // The loaded data, palettes, background and effects.
    EXPECT_TRUE(holds(PALETTE_152, k.palette));
    EXPECT_TRUE(holds(ENDS_576, effect_ends()));
    EXPECT_TRUE(holds(BLK556, loaded_block()));
    EXPECT_EQ(holds(PALETTE_156, k.back_palette), full);
    EXPECT_EQ(holds(BUF116, k.back_1), full);
    EXPECT_EQ(holds(BUF144, k.back_2), full);
    EXPECT_EQ(holds(EFFECTS_548, k.effects), full);
    for (uint32_t i = 0; i <= 16; i++)
        EXPECT_EQ(guest_rl(C + G::afx_table + 4 * i), full ? EFFECTS_548 + 1152 * i : 0) << "effect table " << i;
    // Both display buffers cleared for play.
    bool clear = true;
    for (uint32_t a = BUF108; a < BUF112 + 0x1a400; a++) clear = clear && guest_rb(a) == 0;
    EXPECT_TRUE(clear);

    // The display: plane A on buffer 2 from its first line, plane B on the background 20
    // lines in, plain decoding on B, plane order 0 last on A, plane A at full weight.
    EXPECT_EQ(display_start(guest_rl(C + G::lct_a)), 0x40000000 | BUF112);
    EXPECT_EQ(display_start(guest_rl(C + G::lct_b)), (0x40000000 | BUF116) + 7680);
    EXPECT_EQ(fct_word(fct_a, 3), 0xC2000000u);
    EXPECT_EQ(fct_word(fct_b, 3), 0x78000400u);
    EXPECT_EQ(fct_word(fct_a, 4), 0xDB00003Fu);
    EXPECT_EQ(video_registers.plane_order, 0u);
    // What the device made of them at the last field: plane A's colours from the
    // context's palette, plane B's from the background's, plain decoding on B.
    auto rgb = [](uint32_t table, uint32_t i) {
        return uint32_t(guest_rb(table + 3 * i)) << 16 | guest_rb(table + 3 * i + 1) << 8 | guest_rb(table + 3 * i + 2);
    };
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < 128; i++)
        wrong += (video_registers.clut[i] != rgb(C + G::palette, i)) + (video_registers.clut[128 + i] != rgb(PALETTE_156, i));
    EXPECT_EQ(wrong, 0u) << "colour registers";
    EXPECT_EQ(video_registers.plane[1].ddr, 0x400u);

    // The music: the sound map started once its first sector came, the stream still on.
    std::vector<lib_call> started;
    for (size_t i = from; i < w().calls.size(); i++)
        if (w().calls[i].pc == fl::sm_out) started.push_back(w().calls[i]);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].d0, guest_rl(C + 4));
    EXPECT_EQ(started[0].d1, guest_rw(guest_rl(C + G::sound_map)));
    EXPECT_EQ(guest_rb(C + G::sound_start), 0u);
    EXPECT_TRUE(holds(sound_buffer, std::vector<uint8_t>(MUSIC.begin(), MUSIC.begin() + 2304)));
    EXPECT_EQ(guest_rb(st(S::cd_busy)), 1u);
    // The signal request, masked, after the sound map's start.
    size_t start = from;
    while (start < w().calls.size() && w().calls[start].pc != fl::sm_out) start++;
    std::vector<uint32_t> tail;
    for (size_t i = start; i < w().calls.size(); i++) {
        const lib_call& c = w().calls[i];
        if (c.pc == fl::sigmask) tail.push_back(c.d0);
        if (c.pc != fl::dc_ssig) continue;
        tail.push_back(c.d1);
        EXPECT_EQ(c.d0, path);
        EXPECT_EQ(c.s[0], 0u);
    }
    EXPECT_EQ(tail, (std::vector<uint32_t>{1, 0x100, 0}));

    // The state words.
    const struct {
        uint32_t offset, value;
    } words[] = {{G::late_count, 0},      {G::switch_hold, 0},    {G::elevator_pattern, 1}, {G::shown_buffer, 1},
                 {G::flip_count, 1},      {G::field_count, 0},    {G::frame_ready, 0},      {G::frame_due, 1},
                 {G::game_phase, 0},      {G::pause_state, 1},    {G::top_exit_armed, 0},   {G::second_player, 1},
                 {rec(0) - C, stage},    {rec(0) - C + 2, level},  {rec(1) - C, 3},
                 {rec(1) - C + 2, 4}};
    for (auto [o, v] : words) EXPECT_EQ(guest_rw(C + o), v) << "+" << o;
    EXPECT_EQ(guest_rl(C + G::switch_pending), 0u);
    EXPECT_EQ(guest_rb(rec(0) + game::pr::anim), 0u);
    EXPECT_EQ(guest_rw(PLAYER_OBJ + 282), 7u);
    EXPECT_EQ(guest_rw(PLAYER_OBJ + 286), 0u);
    EXPECT_EQ(guest_rl(PLAYER_OBJ), POINTER_READER);
    // The calls but the deferred-call polls, whose number follows where the play signals
    // landed, and the menu's reads and colour writes, whose number follows when the tick
    // count was last brought up to date.
    for (const lib_call& c : w().calls)
        if (c.pc != lib::ds_dispatch_execute && c.pc != sp::pt_coord && c.pc != lib::dc_wrfi)
            seen.push_back(uint64_t(c.pc) << 32 | c.d0), seen.push_back(c.d1);
}

const input_state_t PUSH_RIGHT{6, 0, 0, 1, 0}, PUSH_UP{0, -6, 0, 1, 0}, PUSH_DOWN{0, 6, 0, 1, 0}, BUTTON_1{0, 0, 1, 0, 0},
                    MENU_FORWARD{-45, 0, 0, 0, 0};

// Both ways from stage 1 at the given level through the steps to play on stage, level;
// then the path's own checks.
template <class Checks>
void run_path(uint16_t level, const std::vector<step>& steps, uint32_t stage, uint32_t level_after, bool full,
              Checks checks) {
    bztest::temp_dir dir;
    bztest::both_ways_seen(
        [&] {
            gametest::prepare();
            start_machine(dir.path, level, steps);
        },
        [&](std::vector<uint64_t>& seen) {
            start_and_check(stage, level_after, full, seen);
            checks(seen);
        },
        bztest::end_state::may_differ);
}

TEST(StageScenario, ALevelStepWithinTheStageReloadsItWithLoadAll) {
    // Pushed right once the title loop runs; button 1 once it runs again after the load.
    const std::vector<step> steps = {{0, 0, 2, PUSH_RIGHT, 0, 0, 3}, {sp::load_all, 1, 2, BUTTON_1, 0, 0, 2}};
    run_path(0, steps, 1, 1, true, [](std::vector<uint64_t>& seen) {
        expect_loads({sp::load_stage, sp::load_all, sp::load_w_anim, sp::fade, sp::unfade},
                     {{sp::fade, 0, 2, {}}, {sp::unfade, 2, 2, {}},                          // the title
                      {sp::fade, 2, 2, {}}, {sp::load_stage, 0, 0, {}}, {sp::fade, 1, 2, {}},  // the step
                      {sp::load_all, 0, 0, {}}, {sp::fade, 2, 2, {}},                        // the reload
                      {sp::fade, 0, 2, {}}, {sp::unfade, 2, 2, {}}},                         // the title again
                     seen);
        expect_trace({fp::cd_dat, fp::cd_play, fp::cd_clut, fp::cd_av_v, fp::cd_mul_bkg, fp::cd_anim},
                     {{fp::cd_dat, 2, 4, {BLK556, ENDS_576}},
                      {fp::cd_play, 1, 0x100, {14, EFFECTS_548, 0, 0}},
                      {fp::cd_clut, 1, 9, {PALETTE_152, BUF108, 0}},
                      {fp::cd_av_v, 1, 11, {PALETTE_156, BUF116, BUF144}}},
                     "plays");
        EXPECT_TRUE(w().calls_to(sp::open_level).empty());
        EXPECT_EQ(guest_rw(C + G::open_door_count), 0u) << "the reload clears the door counter";
    });
}

TEST(StageScenario, AStepIntoTheNextStagePlaysTheOpeningAnimationThatAButtonCutsShort) {
    // Pushed right at level 9; button 1 from the animation's start until three fields after
    // the next title has faded in; button 1 again once its loop runs.
    const std::vector<step> steps = {{0, 0, 2, PUSH_RIGHT, 0, 0, 3},
                                     {fp::cd_anim, 1, 0, BUTTON_1, sp::unfade, 3, 3},
                                     {sp::unfade, 3, 2, BUTTON_1, 0, 0, 2}};
    run_path(9, steps, 2, 0, true, [](std::vector<uint64_t>& seen) {
        expect_loads({sp::load_stage, sp::load_all, sp::load_w_anim, sp::fade, sp::unfade, sp::open_level,
                      sp::loading_screen},
                     {{sp::fade, 0, 2, {}}, {sp::unfade, 2, 2, {}},  // the title
                      {sp::fade, 2, 2, {}}, {sp::open_level, 2, 1, {1}}, {sp::load_stage, 0, 0, {}},
                      {sp::fade, 1, 2, {}}, {sp::open_level, 2, 1, {1}},  // into stage 2
                      {sp::load_w_anim, 0, 0, {}}, {sp::fade, 1, 2, {}}, {sp::loading_screen, 2, 2, {}},
                      {sp::unfade, 2, 2, {}}, {sp::fade, 2, 2, {}},  // the animation
                      {sp::fade, 0, 2, {}}, {sp::unfade, 2, 2, {}}},  // the title again
                     seen);
        expect_trace({fp::cd_dat, fp::cd_play, fp::cd_clut, fp::cd_av_v, fp::cd_mul_bkg, fp::cd_anim},
                     {{fp::cd_dat, 2, 0, {BLK556, ENDS_576}},
                      {fp::cd_play, 1, 0x100, {6, EFFECTS_548, 0, 0}},
                      {fp::cd_mul_bkg, 0, 0, {PALETTE_152, BUF140, 0}},
                      {fp::cd_clut, 0, 3, {PALETTE_152, BUF108, 0}},
                      {fp::cd_anim, 0, 3, {BUF108, 0, 0}},
                      {fp::cd_clut, 1, 1, {PALETTE_152, BUF108, 0}},
                      {fp::cd_av_v, 1, 3, {PALETTE_156, BUF116, BUF144}}},
                     "plays");
        // The date line of 1996-01-01 on the headless clock: January's text.
        expect_trace({sp::alphablit}, {{sp::alphablit, FONT572, BUF112 + 57717, {0x108fc8, 0}}}, "date line");
        // While the animation played, plane B showed the loading picture and plane A a
        // frame of the ring, each 20 lines in.
        ASSERT_GE(script.starts.size(), 2u);
        EXPECT_EQ(script.starts[1].second, (0x40000000 | BUF140) + LOADING_SKIP);
        uint32_t a = script.starts[1].first - 0x40000000 - FRAME_SKIP - BUF108;
        EXPECT_TRUE(a % FRAME_BYTES == 0 && a / FRAME_BYTES < 3) << std::hex << script.starts[1].first;
        // The button stopped the play early: ds_abort right after the animation started,
        // and the last three frames never reached the ring.
        std::vector<call> stops = trace({sp::ds_abort, fp::cd_anim});
        ASSERT_EQ(stops.size(), 2u);
        EXPECT_EQ(stops[0].pc, fp::cd_anim);
        EXPECT_EQ(stops[1].pc, sp::ds_abort);
        for (uint32_t f = FRAMES - 3; f < FRAMES; f++) {
            std::vector<uint8_t> want = frame(f);
            EXPECT_FALSE(std::equal(want.begin(), want.end(), script.pictures[2].begin() + f % 3 * FRAME_BYTES)) << f;
        }
        EXPECT_EQ(guest_rw(C + G::open_door_count), 0u) << "the reload clears the door counter";
        // The held button kept the next title's loop waiting until it was let go.
        ASSERT_EQ(script.ended.size(), 3u);
        for (size_t i = script.begun[1]; i < script.ended[1]; i++)
            EXPECT_FALSE(w().calls[i].pc == lib::pt_pos && w().calls[i].d1 == uint32_t(CX)) << i;
    });
}

TEST(StageScenario, TheStageSelectMenuChoosesTheHighestStageAtItsLevel) {
    // Pushed up; once the menu's loop reads the pointer, the pointer moved left twice (the
    // cursor to stages 2 and 3), button 1; button 1 again once the title runs after the load.
    const std::vector<step> steps = {{0, 0, 2, PUSH_UP, 0, 0, 3},
                                     {sp::unfade, 2, 0, MENU_FORWARD, 0, 0, 1, 0, 1},
                                     {sp::unfade, 2, 0, MENU_FORWARD, 0, 0, 1, 5, 1},
                                     {sp::unfade, 2, 0, BUTTON_1, 0, 0, 2, 5, 1},
                                     {sp::load_all, 1, 2, BUTTON_1, 0, 0, 2}};
    run_path(0, steps, MENU_STAGE, MENU_LEVEL, true, [](std::vector<uint64_t>& seen) {
        const uint32_t menu = st(S::menu_stream);
        std::vector<call> opened;
        for (const call& c : trace({sp::ds_open, sp::ds_link_map_module}))
            if (c.d0 == menu) opened.push_back(c);
        expect_same(opened,
                    {{sp::ds_open, menu, parts::MENU_FILE_AT, {}}, {sp::ds_link_map_module, menu, parts::MENU_MAP_AT, {}}},
                    seen);
        expect_loads({sp::load_stage, sp::load_all, sp::load_w_anim, sp::fade, sp::unfade, sp::open_level, sp::ds_close},
                     {{sp::fade, 0, 2, {}}, {sp::unfade, 2, 2, {}},  // the title
                      {sp::fade, 2, 2, {}}, {sp::unfade, 1, 2, {}},  // the menu
                      {sp::ds_close, menu, 0, {}}, {sp::fade, 2, 2, {}}, {sp::open_level, MENU_STAGE, 1, {1}},
                      {sp::load_all, 0, 0, {}}, {sp::fade, 2, 2, {}},  // the choice
                      {sp::fade, 0, 2, {}}, {sp::unfade, 2, 2, {}}},  // the title again
                     seen);
        expect_trace({fp::cd_dat, fp::cd_play, fp::cd_clut, fp::cd_av_v, fp::cd_mul_bkg, fp::cd_anim},
                     {{fp::cd_play, 3, 0x100, {7 + MENU_STAGE, BUF116, 0, 0}},
                      {fp::cd_clut, 3, 16, {PALETTE_152, BUF108, 0}},
                      {fp::cd_play, 3, 0, {7, 0, 0, 0}},
                      {fp::cd_dat, 2, 4 * MENU_LEVEL, {BLK556, ENDS_576}},
                      {fp::cd_play, 1, 0x100, {8 * MENU_LEVEL + 6, EFFECTS_548, 0, 0}},
                      {fp::cd_clut, 1, 8 * MENU_LEVEL + 1, {PALETTE_152, BUF108, 0}},
                      {fp::cd_av_v, 1, 8 * MENU_LEVEL + 3, {PALETTE_156, BUF116, BUF144}}},
                     "plays");
        // The menu showed its pictures: the cursor picture on plane A, the highest stage's
        // on plane B 20 lines in.
        ASSERT_GE(script.starts.size(), 2u);
        EXPECT_EQ(script.starts[1].second, (0x40000000 | BUF116) + 7680);
        EXPECT_TRUE(std::equal(MENU_PICTURE.begin(), MENU_PICTURE.end(), script.pictures[1].begin()));
        // The menu's file closed again; the door counter kept (only the level steps clear it).
        for (const os9_path& p : os9_paths) {
            EXPECT_FALSE(p.type != PATH_FREE && std::string(p.name) == "/cd/" + parts::MENU_FILE) << "the menu's file left open";
        }
        EXPECT_EQ(guest_rw(C + G::open_door_count), 3u);
        EXPECT_EQ(guest_rw(rec(0) + game::pr::puzzle_done), 0u);
    });
}

TEST(StageScenario, TheSaveScreensReloadTheStageWithLoadMin) {
    // Pushed down; button 1 once the title runs again after the load.
    const std::vector<step> steps = {{0, 0, 2, PUSH_DOWN, 0, 0, 3}, {sp::load_min, 1, 2, BUTTON_1, 0, 0, 2}};
    run_path(0, steps, 1, 0, false, [](std::vector<uint64_t>& seen) {
        expect_loads({sp::load_stage, sp::load_all, sp::load_min, sp::fade, sp::unfade, sp::gh_save, sp::open_level},
                     {{sp::fade, 0, 2, {}}, {sp::unfade, 2, 2, {}},  // the title
                      {sp::fade, 2, 2, {}}, {sp::gh_save, 2, 0, {}}, {sp::gh_save, 1, 0, {}}, {sp::fade, 2, 2, {}},
                      {sp::load_min, 0, 0, {}}, {sp::fade, 1, 2, {}},  // the save screens
                      {sp::fade, 0, 2, {}}, {sp::unfade, 2, 2, {}}},  // the title again
                     seen);
        expect_trace({fp::cd_dat, fp::cd_play, fp::cd_clut, fp::cd_av_v, fp::cd_mul_bkg, fp::cd_anim},
                     {{fp::cd_dat, 2, 0, {BLK556, ENDS_576}}, {fp::cd_clut, 1, 1, {PALETTE_152, BUF108, 0}}}, "plays");
        // The save screens put plane B on the background buffer, 20 lines in, plain.
        EXPECT_EQ(display_start(guest_rl(C + G::lct_b)), (0x40000000 | BUF116) + 7680);
        EXPECT_EQ(guest_rw(C + G::open_door_count), 3u);
    });
}

}  // namespace
