#include "tests/game/game_fixture.h"

#include "recompiled/game/display/display.h"

namespace gametest {

namespace {

constexpr uint32_t STAND_IN_PCS[] = {
    game::lib::free,         game::lib::open,         game::lib::ev_link,   game::lib::ev_unlink,
    game::lib::ev_wait,      game::lib::srqcmem,      game::lib::exit,      game::lib::ds_dispatch_execute,
    game::lib::csd_devname,  game::lib::csd_devparam, game::lib::dc_crfct,  game::lib::dc_crlct,
    game::lib::dc_rdfi,      game::lib::dc_intl,      game::lib::dc_setcmp, game::lib::dc_flnk,
    game::lib::dc_llnk,      game::lib::dc_wrfi,      game::lib::dc_exec,   game::lib::dc_wrfct,
    game::lib::pt_pos,       game::lib::pt_org,       game::lib::gc_hide,
};
constexpr size_t STAND_IN_COUNT = sizeof STAND_IN_PCS / sizeof STAND_IN_PCS[0];

}  // namespace

uint32_t stand_in_routine(uint32_t pc) {
    world& s = w();
    lib_call c{pc, cpu.d[0], cpu.d[1], {}, s.fields};
    // The return address is at a7, so the stack arguments start at a7 + 4; the first two arguments
    // are in d0 and d1, which makes s[0] the third.
    for (int i = 0; i < 6; i++) c.s[i] = guest_rl(cpu.a[7] + 4 + 4 * uint32_t(i));
    s.calls.push_back(c);
    if (s.pass.count(pc))
        if (host_routine r = program_routine(pc)) return r(pc);
    answer a;
    auto it = s.answers.find(pc);
    if (it != s.answers.end()) a = it->second(c);
    cpu.d[0] = a.d0;
    if (a.error) guest_wl(ERRNO, a.error);
    // Neither a stop nor a jump pops the return address: a stop abandons the call, and a jump
    // target finds it on the stack as if called directly.
    if (a.stop) return bztest::SENTINEL_PC;
    if (a.jump) return a.jump;
    return guest_pop32();
}

host_routine program_routine(uint32_t pc) {
    size_t n = 0;
    const routine_decl* const* decls = registered_routines(&n);
    for (size_t i = 0; i < n; i++) {
        if (decls[i]->module == module_test) continue;
        for (size_t k = 0; k < decls[i]->label_count; k++)
            if (decls[i]->labels[k] == pc) return decls[i]->routine;
    }
    return nullptr;
}

// An answer set for the pc wins; without one the program's own routine runs and nothing is logged.
uint32_t prepared_stand_in(uint32_t pc) {
    if (!w().answers.count(pc))
        if (host_routine r = program_routine(pc)) return r(pc);
    return stand_in_routine(pc);
}

prepared_stand_ins::prepared_stand_ins(const uint32_t* pcs, size_t n) : decls(n) {
    for (size_t i = 0; i < n; i++) {
        // The registry keeps pointers to these entries, so decls must not grow and the object must
        // outlive its use.
        decls[i] = {module_test, "stand_in", prepared_stand_in, &pcs[i], 1};
        register_routine(&decls[i]);
    }
}

namespace {

// One declaration per stand-in, in the test module (the index puts them over the real ones).
struct registrar {
    routine_decl decls[STAND_IN_COUNT];
    registrar() {
        for (size_t i = 0; i < STAND_IN_COUNT; i++) {
            decls[i] = {module_test, "stand_in", stand_in_routine, &STAND_IN_PCS[i], 1};
            register_routine(&decls[i]);
        }
    }
} registered;

answer failed(uint32_t error) { return {0xffffffff, false, error}; }

}  // namespace

world& w() {
    static world s;
    return s;
}

std::vector<uint32_t> world::calls_to(uint32_t pc) const {
    std::vector<uint32_t> v;
    for (size_t i = 0; i < calls.size(); i++)
        if (calls[i].pc == pc) v.push_back(uint32_t(i));
    return v;
}

uint32_t heap_text(const std::string& t) {
    uint32_t at = w().heap;
    bztest::poke_string(at, t);
    // Rounds the text and its ending zero up to an even size: 3 characters take 4 bytes, 4 take 6.
    w().heap += uint32_t(t.size() + 2) & ~1u;
    return at;
}

void use_display_model() {
    world& s = w();
    s.answers[game::lib::dc_crfct] = [](const lib_call& c) {
        world& s = w();
        s.fct[s.next_fct] = std::vector<uint32_t>(c.s[0], 0x10000000);
        return answer{s.next_fct++};
    };
    s.answers[game::lib::dc_crlct] = [](const lib_call& c) {
        world& s = w();
        s.lct[s.next_lct] = (c.s[0] + 1) / 2;
        return answer{s.next_lct++};
    };
    s.answers[game::lib::dc_rdfi] = [](const lib_call& c) {
        auto t = w().fct.find(c.d1);
        if (t == w().fct.end() || c.s[0] >= t->second.size()) return failed(188);
        return answer{t->second[c.s[0]]};
    };
    s.answers[game::lib::dc_wrfi] = [](const lib_call& c) {
        auto t = w().fct.find(c.d1);
        if (t == w().fct.end()) return failed(188);
        // A write past the end is dropped and still succeeds, whereas dc_rdfi fails there with
        // 188.
        if (c.s[0] < t->second.size()) t->second[c.s[0]] = c.s[1];
        return answer{0};
    };
    s.answers[game::lib::dc_wrfct] = [](const lib_call& c) {
        auto t = w().fct.find(c.d1);
        if (t == w().fct.end()) return failed(188);
        for (uint32_t k = 0; k < c.s[1]; k++)
            if (c.s[0] + k < t->second.size()) t->second[c.s[0] + k] = guest_rl(c.s[2] + 4 * k);
        return answer{0};
    };
    s.answers[game::lib::ev_link] = [](const lib_call&) { return answer{0x00010002}; };
    s.answers[game::lib::ev_wait] = [](const lib_call&) {
        world& s = w();
        std::vector<uint32_t> icf;
        for (auto& [id, words] : s.fct) icf.push_back(words.size() > 4 ? words[4] : 0);
        s.icf_per_field.push_back(icf);
        s.fields++;
        return answer{1};
    };
}

void run_library() {
    // exit is left out and stopped instead, so a guest that ends itself returns control to the
    // test.
    for (uint32_t pc : STAND_IN_PCS)
        if (pc != game::lib::exit) w().pass.insert(pc);
    w().answers[game::lib::exit] = [](const lib_call&) { return answer{0, true}; };
}

void prepare() {
    w() = world{};
    build_dispatch_index_for(PROGRAM_MODULES | MODULE_BIT(module_test));
    for (int i = 0; i < 6; i++) cpu.d[i + 2] = KEEP[i + 2];
    for (int i = 0; i < 6; i++) cpu.a[i] = KEEP[8 + i];
    cpu.a[6] = STATICS + 0x8000;
    cpu.expected_a6 = cpu.a[6];
    for (uint32_t i = 0; i < 2250; i++) guest_wb(CONTEXT + i, 0);
    guest_wl(CONTEXT_STATIC, CONTEXT);
}

void expect_kept(unsigned scratch_mask) {
    // Bits 0 to 7 of the mask excuse d0 to d7 and bits 8 to 13 a0 to a5; d0 and d1 are never
    // checked.
    for (int i = 0; i < 8; i++)
        if (!(scratch_mask & (1u << i)) && i >= 2) {
            EXPECT_EQ(cpu.d[i], KEEP[i]) << "d" << i;
        }
    for (int i = 0; i < 6; i++)
        if (!(scratch_mask & (1u << (8 + i)))) {
            EXPECT_EQ(cpu.a[i], KEEP[8 + i]) << "a" << i;
        }
    EXPECT_EQ(cpu.a[6], STATICS + 0x8000);
    EXPECT_EQ(cpu.a[7], bztest::STACK_TOP);
}

}  // namespace gametest
