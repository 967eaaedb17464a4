#include "tests/game/stage_fixture.h"

#include <algorithm>

#include "runtime/hooks.h"

namespace stagetest {

namespace {

constexpr uint32_t STAGE_PCS[] = {
    sp::init_the_game, sp::room_eegg_init, sp::loading_screen, sp::load_w_anim, sp::load_all, sp::load_min,
    sp::in_stage_anim, sp::load_stage, sp::memset, sp::tsleep, sp::sysdate, sp::ds_close, sp::ds_abort,
    sp::ds_link_map_module, sp::ds_open, sp::dc_relea, sp::pt_coord, sp::alphablit, sp::bonus,
    sp::player_clut_change, sp::quenly_hat_spit, sp::init_doors, sp::jump_coll_det, sp::room_coll_det,
    sp::elev_switch, sp::exit_bz, sp::fade, sp::unfade, sp::init_floor_map, sp::gh_save, sp::open_level,
    sp::puzzle, sp::scoring, sp::sfb_eegg_det, sp::set_up_clut, game::flowpc::cd_wait, game::flowpc::cd_play,
    game::flowpc::cd_clut, game::flowpc::cd_mul_bkg, game::flowpc::cd_anim, game::flowpc::cd_smap,
    game::flowpc::cd_av_v, game::flowpc::cd_dat, game::flowpc::getAFXsizes,
};
constexpr size_t STAGE_COUNT = sizeof STAGE_PCS / sizeof STAGE_PCS[0];

uint32_t stage_stand_in(uint32_t pc) {
    if (!w().answers.count(pc))
        if (host_routine r = gametest::program_routine(pc)) return r(pc);
    return gametest::stand_in_routine(pc);
}

// The recording routines sit at pcs of the module's data (case tables and strings), which
// no routine has as a label.
constexpr uint32_t RECORDING_PCS[] = {
    0x108086, 0x108088, 0x10808a, 0x10808c, 0x10808e, 0x108090, 0x108092, 0x108094, 0x108096, 0x108098,
    0x10809a, 0x10809c, 0x107bba, 0x107bbc, 0x107bbe, 0x107bc0, 0x107bc2, 0x107bc4, 0x107bc6, PLAYER_ROUTINE_PC,
};
constexpr size_t RECORDING_COUNT = sizeof RECORDING_PCS / sizeof RECORDING_PCS[0];

struct registrar {
    // The declarations live in a static object, so the addresses given to register_routine stay
    // valid while the program runs. The recording entries follow the stage entries in the same
    // array.
    routine_decl decls[STAGE_COUNT + RECORDING_COUNT];
    registrar() {
        for (size_t i = 0; i < STAGE_COUNT; i++) {
            decls[i] = {module_test, "stand_in", stage_stand_in, &STAGE_PCS[i], 1};
            register_routine(&decls[i]);
        }
        for (size_t i = 0; i < RECORDING_COUNT; i++) {
            decls[STAGE_COUNT + i] = {module_test, "recording", gametest::stand_in_routine, &RECORDING_PCS[i], 1};
            register_routine(&decls[STAGE_COUNT + i]);
        }
    }
} registered;

int32_t centre_x = CX, centre_y = CY;

std::vector<pointer_read>& reads() {
    static std::vector<pointer_read> r;
    return r;
}
size_t read_count = 0;

}  // namespace

std::vector<call> trace(const std::set<uint32_t>& pcs, const std::vector<call>& like) {
    std::vector<call> v;
    for (const lib_call& c : w().calls) {
        if (!pcs.count(c.pc)) continue;
        // The next call found is paired with the expected call at the same index, and that call's
        // list length decides how many stacked longs are kept. If like[1] lists two longs, the
        // second match keeps two; matches beyond the end of like keep none.
        size_t n = v.size() < like.size() ? like[v.size()].s.size() : 0;
        v.push_back({c.pc, c.d0, c.d1, std::vector<uint32_t>(c.s, c.s + n)});
    }
    return v;
}

void expect_trace(const std::set<uint32_t>& pcs, const std::vector<call>& expected, const char* what) {
    std::vector<call> got = trace(pcs, expected);
    EXPECT_EQ(got.size(), expected.size()) << what;
    // A difference in length does not end the check: the calls that both lists have are still
    // compared, which shows where they part.
    for (size_t i = 0; i < std::min(got.size(), expected.size()); i++) {
        const call &g = got[i], &e = expected[i];
        EXPECT_EQ(g.pc, e.pc) << what << " call " << i << std::hex << " pc " << g.pc;
        EXPECT_EQ(g.d0, e.d0) << what << " call " << i << std::hex << " pc " << g.pc;
        EXPECT_EQ(g.d1, e.d1) << what << " call " << i << std::hex << " pc " << g.pc;
        EXPECT_EQ(g.s, e.s) << what << " call " << i << std::hex << " pc " << g.pc;
    }
}

void expect_same(const std::vector<call>& got, const std::vector<call>& want, std::vector<uint64_t>& seen) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].pc, want[i].pc) << i << std::hex << " " << got[i].pc;
        EXPECT_EQ(got[i].d0, want[i].d0) << i << std::hex << " " << got[i].pc;
        EXPECT_EQ(got[i].d1, want[i].d1) << i << std::hex << " " << got[i].pc;
        EXPECT_EQ(got[i].s, want[i].s) << i << std::hex << " " << got[i].pc;
        seen.push_back(got[i].pc);
    }
}

void stub(std::initializer_list<uint32_t> pcs) {
    for (uint32_t pc : pcs) w().answers[pc] = [](const lib_call&) { return answer{0}; };
}

void prepare_stage() {
    flowtest::prepare_flow();
    guest_wl(C + G::video_path, PATH);
    guest_wl(C + G::fct_a, FCT_A);
    guest_wl(C + G::fct_b, FCT_B);
    guest_wl(C + G::lct_a, LCT_A);
    guest_wl(C + G::lct_b, LCT_B);
    const std::pair<uint32_t, uint32_t> longs[] = {
        {G::display_buffer_1, BUF108}, {G::display_buffer_2, BUF112}, {G::picture_b, BUF116}, {G::shadow_buffer, BUF140},
        {G::door_pictures, BUF144}, {G::palette_2, PAL152}, {G::clut_rgb, PAL156}, {G::sound_effects, FX548},
        {G::block_a, BLK552}, {G::block_b, BLK556}, {G::effect_ends, ENDS576}, {G::font, FONT572},
        {G::stage_layout, LAYOUT}, {G::eegg_block, EEGG}, {G::player_object, PLAYER_OBJ}, {G::sound_map, SMAP}};
    // Picture and palette buffers are stored with the high bit set, the listed structures without
    // it: display_buffer_1 holds 0x80300000, block_b holds 0x002d0000.
    for (auto [o, v] : longs) guest_wl(C + o, v | (o == G::stage_layout || o == G::eegg_block ||
                                                          o == G::player_object || o == G::sound_map || o == G::block_a ||
                                                              o == G::block_b
                                                      ? 0
                                                      : 0x80000000u));
    guest_wl(SMAP + 10, SMAP_BUF);
    reads().clear();
    read_count = 0;
}

void script_pointer(std::vector<pointer_read> r) {
    reads() = std::move(r);
    read_count = 0;
    centre_x = CX;
    centre_y = CY;
    w().answers[sp::pt_coord] = [](const lib_call& c) {
        const auto& v = reads();
        // The defaults are read at call time, so a later pt_pos moves the still reads. After a
        // script of three reads, reads 3 to 12 (counted from 0) are still and read 13 has button
        // 1, since (13 - 3) % 11 = 10; the next press is read 24.
        pointer_read p{0, centre_x, centre_y};
        if (read_count < v.size()) p = v[read_count];
        else if ((read_count - v.size()) % 11 == 10) p.buttons = 1;
        read_count++;
        // A ticks value of 0 means one step forward, so a script cannot set the count to 0.
        guest_wl(flowtest::TICKS, p.ticks ? p.ticks : guest_rl(flowtest::TICKS) + 1);
        guest_wl(c.d1, p.buttons);
        guest_wl(c.s[0], uint32_t(p.x));
        guest_wl(c.s[1], uint32_t(p.y));
        return answer{0};
    };
    w().answers[sp::pt_pos] = [](const lib_call& c) {
        centre_x = int32_t(c.d1);
        centre_y = int32_t(c.s[0]);
        return answer{0};
    };
}

size_t pointer_reads() { return read_count; }

void add_release(std::vector<pointer_read>& v) {
    for (int i = 0; i < 10; i++) v.push_back({0, CX, CY});
}

uint32_t stage_routine_pc(uint32_t i) { return RECORDING_PCS[i]; }
// Indices 0 to 11 of the table are the stage routines, 12 to 18 the objects, and 19 is
// PLAYER_ROUTINE_PC.
uint32_t object_pc(uint32_t i) { return RECORDING_PCS[12 + i]; }

uint32_t eegg_record(uint32_t i) { return EEGG + 52 + 628 * i; }

void build_stage(const stage_data& d) {
    constexpr uint32_t TABLE = 0x100, ROUTINES = 0x400;
    guest_wl(BLK556 + 48, TABLE);
    for (uint32_t i = 0; i < 12; i++) {
        guest_wl(BLK556 + TABLE + 8 * i, 0xeeee0000 + i);
        guest_wl(BLK556 + TABLE + 8 * i + 4, ROUTINES + 8 * i);
        // 0x4ef9 is jmp with a long address, so a call into the block ends in a recording routine.
        // The table holds offsets from the block: entry 3 is at 0x118 and its jump at 0x418. The
        // jump takes 6 of the 8 bytes in its slot.
        guest_ww(BLK556 + ROUTINES + 8 * i, 0x4ef9);
        guest_wl(BLK556 + ROUTINES + 8 * i + 2, stage_routine_pc(i));
    }
    // The ids start at offset 2 and the records at 52, so at most 24 ids and the closing 0 fit
    // between them.
    for (uint32_t i = 0; i < d.ids.size(); i++) guest_ww(EEGG + 2 + 2 * i, d.ids[i]);
    guest_ww(EEGG + 2 + 2 * uint32_t(d.ids.size()), 0);
    guest_ww(EEGG, uint16_t(d.records.size()));
    for (uint32_t i = 0; i < d.records.size(); i++) {
        guest_wl(eegg_record(i), 0xdddddddd);
        guest_ww(eegg_record(i) + 4, d.records[i]);
        guest_ww(eegg_record(i) + 34, 0x3434);
        guest_ww(eegg_record(i) + 38, 0x3838);
    }
    for (uint32_t i = 0; i < 7; i++) {
        uint32_t o = C + (i < 5 ? G::stars + 76 * i : G::fireballs + 76 * (i - 5));
        guest_wl(o, object_pc(i));
        guest_ww(o + 28, 0x2828);
        guest_ww(o + 32, 0x3232);
    }
    guest_wl(BLK552 + 48, 0x80);
    guest_wl(BLK552 + 0x80 + 4, 0x200);
    guest_ww(BLK552 + 0x200, 0x4ef9);
    guest_wl(BLK552 + 0x202, PLAYER_ROUTINE_PC);
    guest_wl(LAYOUT + 4, d.seed);
    guest_wl(LAYOUT + 8, d.time);
    guest_wl(gametest::STATICS + game::statics::pointer_reader, POINTER_READER);
    for (uint32_t a = PLAYER_OBJ; a < PLAYER_OBJ + 360; a++) guest_wb(a, 0x5a);
}

void stub_stage_start() {
    stub({sp::init_floor_map, sp::init_doors, sp::elev_switch, sp::memset, sp::player_clut_change, sp::fade,
          sp::unfade, sp::set_up_clut, sp::dc_wrli, sp::dc_wrfi, sp::tsleep, sp::gh_save, sp::open_level,
          sp::load_all, sp::load_min, sp::load_stage, sp::exit_bz, sp::ds_open, sp::ds_link_map_module,
          sp::ds_close, game::flowpc::cd_play, game::flowpc::cd_wait, game::flowpc::cd_clut, game::flowpc::cd_smap,
          sp::quenly_hat_spit, sp::sfb_eegg_det, sp::jump_coll_det, sp::room_coll_det, sp::scoring, sp::puzzle,
          sp::dc_relea, sp::sigmask, sp::dc_ssig});
    w().answers[sp::exit] = [](const lib_call&) { return answer{0, true}; };
    hold_ticks();
    script_pointer({});
    const uint32_t plain[5] = {0x10799e, 0x10799e, 0x10799e, 0x10799e, 0x10799e};
    pass_table(plain);
}

void hold_ticks() { core_hooks.service = [] { cpu.deadline = cpu.counter; }; }

void pass_table(const uint32_t (&variants)[5]) {
    // The entries are signed word offsets from the table. 0x10799e lies 0x9e below it and is
    // stored as 0xff62.
    for (uint32_t i = 0; i < 5; i++) guest_ww(PASS_TABLE + 2 * i, uint16_t(variants[i] - PASS_TABLE));
}

}  // namespace stagetest
