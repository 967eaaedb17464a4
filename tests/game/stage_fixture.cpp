#include "tests/game/stage_fixture.h"

#include <algorithm>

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

struct registrar {
    routine_decl decls[STAGE_COUNT];
    registrar() {
        for (size_t i = 0; i < STAGE_COUNT; i++) {
            decls[i] = {module_test, "stand_in", stage_stand_in, &STAGE_PCS[i], 1};
            register_routine(&decls[i]);
        }
    }
} registered;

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
        size_t n = v.size() < like.size() ? like[v.size()].s.size() : 0;
        v.push_back({c.pc, c.d0, c.d1, std::vector<uint32_t>(c.s, c.s + n)});
    }
    return v;
}

void expect_trace(const std::set<uint32_t>& pcs, const std::vector<call>& expected, const char* what) {
    std::vector<call> got = trace(pcs, expected);
    EXPECT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < std::min(got.size(), expected.size()); i++) {
        const call &g = got[i], &e = expected[i];
        EXPECT_EQ(g.pc, e.pc) << what << " call " << i << std::hex << " pc " << g.pc;
        EXPECT_EQ(g.d0, e.d0) << what << " call " << i << std::hex << " pc " << g.pc;
        EXPECT_EQ(g.d1, e.d1) << what << " call " << i << std::hex << " pc " << g.pc;
        EXPECT_EQ(g.s, e.s) << what << " call " << i << std::hex << " pc " << g.pc;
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
        {G::display_a2, BUF108}, {G::display_a1, BUF112}, {G::picture_b, BUF116}, {G::shadow_buffer, BUF140},
        {G::door_pictures, BUF144}, {G::palette_2, PAL152}, {G::palette_1, PAL156}, {G::sound_effects, FX548},
        {G::block_a, BLK552}, {G::block_b, BLK556}, {G::effect_ends, ENDS576}, {G::font, FONT572},
        {G::stage_layout, LAYOUT}, {G::eegg_records, EEGG}, {G::player_object, PLAYER_OBJ}, {G::sound_map, SMAP}};
    for (auto [o, v] : longs) guest_wl(C + o, v | (o == G::stage_layout || o == G::eegg_records ||
                                                          o == G::player_object || o == G::sound_map
                                                      ? 0
                                                      : 0x80000000u));
    guest_wl(SMAP + 10, SMAP_BUF);
    reads().clear();
    read_count = 0;
}

void script_pointer(std::vector<pointer_read> r) {
    reads() = std::move(r);
    read_count = 0;
    w().answers[sp::pt_coord] = [](const lib_call& c) {
        const auto& v = reads();
        pointer_read p = v.empty() ? pointer_read{0, 383, 234} : v[std::min(read_count, v.size() - 1)];
        read_count++;
        guest_wl(c.s[0], p.buttons);
        guest_wl(c.s[1], uint32_t(p.x));
        guest_wl(c.s[2], uint32_t(p.y));
        return answer{0};
    };
}

size_t pointer_reads() { return read_count; }

}  // namespace stagetest
