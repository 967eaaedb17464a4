// The stage start on the real kernel, CD, video, audio and pointer over a synthetic disc
// with the stage's music, picture and data streams: the title screen under a pointer that
// the front end's input poll moves each field, a push right with button 2 that steps a
// level and reloads the stage from the disc (load_stage and load_all play their items),
// the set-up and the title again over the loaded stage, button 1, and the start of play:
// the music stream reaches the sound map, cd_mix starts it, and the display signal armed
// last reaches the signal handler at the next field.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "cdi/device_hooks.h"
#include "cdi/pointer.h"
#include "cdi/video.h"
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
// The level after the step (the loaders' S) and its entry of the level flag table (case 2).
constexpr uint32_t LEVEL = 1, LEVEL_FLAGS = 0x1232;
// The stage code block on the disc: its routine table and routines further in than the one
// the fixture builds, routine i handing on to recording routine 11 - i.
constexpr uint32_t LOADED_TABLE = 0x200, LOADED_ROUTINES = 0x600;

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
// The contents of the items that the loaders of level 1 play.
const std::vector<uint8_t> STAGE_PALETTE = bztest::game_disc::palette_bytes(), BACK_PALETTE = bytes(2, 384),
                           PICTURE = bytes(3, 2 * 2324), BACK_1 = bytes(4, 2 * 2324), BACK_2 = bytes(5, 2324),
                           EFFECTS = bytes(6, 2 * 2324), MUSIC = parts::music_sector(bztest::game_disc::MUSIC_LEVEL);

// Stream 0 the music, stream 1 the stage palette with its picture (item 8S + 1), the
// background with its palette (8S + 3) and the effects (8S + 6), stream 2 the data (4S).
bztest::disc_builder stage_disc() {
    bztest::game_disc::table t;
    std::vector<stage_item> music(MUSIC_ITEM + 1), pictures(8 * LEVEL + 7), data(4 * LEVEL + 1);
    stage_item& m = music[MUSIC_ITEM];
    m.audio = MUSIC, m.audio_count = MUSIC_SECTORS, m.record_end = true;
    stage_item& p = pictures[8 * LEVEL + 1];
    p.data = {STAGE_PALETTE}, p.data_sectors = {1}, p.video = {PICTURE}, p.video_sectors = {2};
    stage_item& b = pictures[8 * LEVEL + 3];
    b.data = {BACK_PALETTE}, b.data_sectors = {1}, b.video = {BACK_1, BACK_2}, b.video_sectors = {2, 1};
    stage_item& e = pictures[8 * LEVEL + 6];
    e.video = {EFFECTS}, e.video_sectors = {2};
    stage_item& d = data[4 * LEVEL];
    d.data = {loaded_block(), effect_ends()}, d.data_sectors = {1, 1};
    parts::stage_stream(t, "m1.rt", "m1_musics.map", music, 3);
    parts::stage_stream(t, "p1.rt", "p1_pictrs.map", pictures, 4);
    parts::stage_stream(t, "d1.rtf", "d1_stgdata.map", data, 5);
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

// The pointer, each field: still until the title loop has centred it twice, then pushed
// right with button 2 held for three fields; still until the stage is loaded and the title
// loop has centred it twice again, then button 1 for two fields. What the title showed then
// is noted.
struct pointer_script {
    enum { first_title, pushing, reloading, pressing, done } phase = first_title;
    int fields = 0;
    size_t scanned = 0, centred = 0;  // the calls looked at, the title's centrings among them
    bool loaded = false;
    uint32_t second_title_start = 0;
    bool second_title_picture = false;
} script;

void scripted_input() {
    pointer_script& s = script;
    for (; s.scanned < w().calls.size(); s.scanned++) {
        const lib_call& c = w().calls[s.scanned];
        if (c.pc == sp::load_all) s.loaded = true, s.centred = 0;
        if (c.pc == lib::pt_pos && c.d1 == uint32_t(CX)) s.centred++;
    }
    input_state = {};
    if (s.phase == pointer_script::first_title && s.centred >= 2) s.phase = pointer_script::pushing;
    if (s.phase == pointer_script::reloading && s.loaded && s.centred >= 2) {
        s.phase = pointer_script::pressing;
        s.second_title_start = display_start(guest_rl(C + G::lct_a));
        s.second_title_picture = holds(BUF108, PICTURE);
    }
    if (s.phase == pointer_script::pushing) {
        input_state.dx = 6, input_state.button2 = 1;
        if (++s.fields == 3) s.phase = pointer_script::reloading, s.fields = 0;
    } else if (s.phase == pointer_script::pressing) {
        input_state.button1 = 1;
        if (++s.fields == 2) s.phase = pointer_script::done;
    }
}

void record_and_run(std::initializer_list<uint32_t> pcs) {
    for (uint32_t pc : pcs) {
        w().answers[pc] = [](const lib_call&) { return answer{0}; };
        w().pass.insert(pc);
    }
}

void start_machine(const std::string& dir) {
    gametest::run_library();
    record_and_run({sp::load_stage, sp::load_all, sp::fade, sp::unfade, fp::cd_dat, fp::cd_play, fp::cd_clut,
                    fp::cd_av_v, fp::cd_smap, fl::sm_out, fl::sigmask, fl::dc_ssig});
    // The rooms, the panel and the stage rules answer as stand-ins.
    stub({sp::init_floor_map, sp::init_doors, sp::elev_switch, sp::player_clut_change, sp::quenly_hat_spit,
          sp::sfb_eegg_det, sp::jump_coll_det, sp::room_coll_det, sp::scoring, sp::puzzle, sp::open_level,
          sp::gh_save, sp::exit_bz, sp::load_w_anim, sp::load_min});
    w().answers[sp::bz_error] = [](const lib_call&) { return answer{0, true}; };
    flowtest::start_devices(dir, stage_disc());
    // The module's data: cd_play's kinds (no buffer, video, audio, data), the pass variants
    // by level case, the level's flags.
    const uint32_t kinds[4] = {0x101362, 0x101376, 0x101386, 0x101396};
    for (uint32_t i = 0; i < 4; i++) guest_ww(0x1013c6 + 2 * i, uint16_t(kinds[i] - 0x1013c6));
    const uint32_t variants[5] = {0x10799e, 0x10799e, 0x1079c2, 0x10799e, 0x10799e};
    pass_table(variants);
    guest_ww(st(S::level_flag_table) + 2 * LEVEL, LEVEL_FLAGS);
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
    // Player 0 on stage 1, level 0, allowed up to stage 3; a second player in play, whom the
    // reload hides; three doors.
    guest_ww(rec(0) + game::pr::stage, 1);
    guest_ww(rec(0) + game::pr::top_stage, 3);
    guest_ww(rec(0) + game::pr::top_level, 5);
    guest_ww(rec(1) + game::pr::stage, 2);
    guest_ww(rec(1) + game::pr::stage_in_level, 4);
    guest_ww(C + G::second_player, 1);
    guest_ww(C + G::open_door_count, 3);

    script = {};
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

TEST(StageScenario, ALevelStepReloadsTheStageFromTheDiscAndButton1StartsPlay) {
    bztest::temp_dir dir;
    bztest::both_ways_seen([&] {
        gametest::prepare();
        start_machine(dir.path);
    }, [](std::vector<uint64_t>& seen) {
        start_up();
        const uint32_t path = guest_rl(C), fct_a = guest_rl(C + G::fct_a), fct_b = guest_rl(C + G::fct_b);
        const uint32_t sound_buffer = guest_rl(guest_rl(C + G::sound_map) + 10);
        size_t from = w().calls.size();

        // Only the low word of D1 is resume.
        EXPECT_EQ(bztest::call_c(sp::init_the_game, {C, 0xffff0000}, 400'000'000), 0u);
        const uint32_t armed_at = display_field_count;
        EXPECT_EQ(guest_rl(flowtest::SIGNALS_100), 0u) << "no display signal before the next field";
        for (int i = 0; i < 20 && display_field_count < armed_at + 2; i++) bztest::call_c(sp::tsleep, {1});
        EXPECT_EQ(script.phase, pointer_script::done);
        EXPECT_EQ(guest_rl(flowtest::SIGNALS_100), 1u);
        EXPECT_EQ(guest_rl(flowtest::LAST_100_FIELD), armed_at + 1) << "signal 0x100 at the next field";

        // The loads, the plays and the fades in order.
        std::vector<call> loads = trace({sp::load_stage, sp::load_all, sp::fade, sp::unfade});
        for (call& c : loads)
            if (c.pc == sp::load_stage) c.d1 = 0;  // load_stage takes D0 alone
        expect_same(loads,
                    {{sp::fade, 0, 2, {}}, {sp::unfade, 2, 2, {}},                          // the title
                     {sp::fade, 2, 2, {}}, {sp::load_stage, 0, 0, {}}, {sp::fade, 1, 2, {}},  // the step
                     {sp::load_all, 0, 0, {}}, {sp::fade, 2, 2, {}},                        // the reload
                     {sp::fade, 0, 2, {}}, {sp::unfade, 2, 2, {}}},                         // the title again
                    seen);
        expect_trace({fp::cd_dat, fp::cd_play, fp::cd_clut, fp::cd_av_v, fp::cd_smap},
                     {{fp::cd_dat, 2, 4 * LEVEL, {BLK556, ENDS_576}},
                      {fp::cd_play, 1, 0x100, {8 * LEVEL + 6, EFFECTS_548, 0, 0}},
                      {fp::cd_clut, 1, 8 * LEVEL + 1, {PALETTE_152, BUF108, 0}},
                      {fp::cd_av_v, 1, 8 * LEVEL + 3, {PALETTE_156, BUF116, BUF144}},
                      {fp::cd_smap, 0, MUSIC_ITEM, {sound_buffer, 0, 0}}},
                     "plays");
        // Both set-ups call every handler, the second one through the block the disc brought.
        std::set<uint32_t> handler_pcs = {PLAYER_ROUTINE_PC};
        for (uint32_t i = 0; i < 12; i++) handler_pcs.insert(stage_routine_pc(i));
        for (uint32_t i = 0; i < 7; i++) handler_pcs.insert(object_pc(i));
        std::vector<call> both = handlers(3, 0), second = handlers(8, 11);
        both.insert(both.end(), second.begin(), second.end());
        expect_trace(handler_pcs, both, "handlers");
        EXPECT_EQ(guest_rl(C + G::transformed_handler), BLK556 + LOADED_ROUTINES) << "id 4";
        EXPECT_EQ(guest_rl(C + G::transformed_handler_12), BLK556 + LOADED_ROUTINES + 8) << "id 7";
        // The first pass of the level's case, the panel, the stage rule.
        expect_trace({sp::sfb_eegg_det, sp::jump_coll_det, sp::room_coll_det, sp::scoring, sp::puzzle},
                     {{sp::sfb_eegg_det, C, 0, {0, 1}},
                      {sp::jump_coll_det, C, LEVEL_FLAGS, {1}},
                      {sp::room_coll_det, C, 0, {0, 1}},
                      {sp::scoring, 1, 1, {0}},
                      {sp::puzzle, C, 0, {}}},
                     "start of play");

        // The title came back on the loaded stage picture, plane A 20 lines into it.
        EXPECT_TRUE(script.second_title_picture);
        EXPECT_EQ(script.second_title_start, (0x40000000 | BUF108) + 7680);
        // The loaded data, palettes, pictures and effects.
        EXPECT_TRUE(holds(PALETTE_152, STAGE_PALETTE));
        EXPECT_TRUE(holds(PALETTE_156, BACK_PALETTE));
        EXPECT_TRUE(holds(BUF116, BACK_1));
        EXPECT_TRUE(holds(BUF144, BACK_2));
        EXPECT_TRUE(holds(EFFECTS_548, EFFECTS));
        EXPECT_TRUE(holds(ENDS_576, effect_ends()));
        EXPECT_TRUE(holds(BLK556, loaded_block()));
        for (uint32_t k = 0; k <= 16; k++)
            EXPECT_EQ(guest_rl(C + G::afx_table + 4 * k), EFFECTS_548 + 1152 * k) << "effect table " << k;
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
        std::vector<uint32_t> tail;
        size_t start = from;
        while (start < w().calls.size() && w().calls[start].pc != fl::sm_out) start++;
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
        } words[] = {{G::late_count, 0},        {G::switch_hold, 0},       {G::elevator_pattern, 1},
                     {G::shown_buffer, 1},      {G::flip_count, 1},        {G::field_count, 0},
                     {G::frame_ready, 0},       {G::frame_due, 1},         {G::game_phase, 0},
                     {G::pause_state, 1},       {G::top_exit_armed, 0},    {G::second_player, 1},
                     {G::open_door_count, 0},   {rec(0) - C, 1},           {rec(0) - C + 2, LEVEL},
                     {rec(1) - C, 2},           {rec(1) - C + 2, 4}};
        for (auto [o, v] : words) EXPECT_EQ(guest_rw(C + o), v) << "+" << o;
        EXPECT_EQ(guest_rl(C + G::switch_pending), 0u);
        EXPECT_EQ(guest_rb(rec(0) + game::pr::anim), 0u);
        EXPECT_EQ(guest_rw(PLAYER_OBJ + 282), 7u);
        EXPECT_EQ(guest_rw(PLAYER_OBJ + 286), 0u);
        EXPECT_EQ(guest_rl(PLAYER_OBJ), POINTER_READER);
        // The calls but the deferred-call polls, whose number follows where the play
        // signals landed.
        for (const lib_call& c : w().calls)
            if (c.pc != lib::ds_dispatch_execute) seen.push_back(uint64_t(c.pc) << 32 | c.d0), seen.push_back(c.d1);
        seen.push_back(armed_at);
    }, bztest::end_state::may_differ);
}

}  // namespace
