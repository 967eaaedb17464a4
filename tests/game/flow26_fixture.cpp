#include "tests/game/flow26_fixture.h"

#include <cstdio>
#include <vector>

#include "cdi/video.h"
#include "os9/kernel.h"
#include "os9/os9.h"
#include "recompiled/game/display/display.h"
#include "runtime/folders.h"
#include "runtime/options.h"

#include "tests/support/machine.h"

namespace flow26 {

namespace {

constexpr uint32_t PCS[] = {
    0x117076, 0x116024, 0x1168f0, 0x117532, 0x11761e, 0x117670, 0x11767c, 0x117688, 0x117690, 0x11a83e,  // library
    0x117018, 0x10fc28, 0x1019a4, 0x101324, 0x100890, 0x1141d0, 0x11423e, 0x1136f6,  // game routines
    0x107d48, 0x115fee, 0x1168a2, 0x116796, 0x118012,
    // the signal handler's, main's and the main loop's further callees
    0x1096be, 0x11780e, 0x1178b8, 0x11665c, 0x1164f6, 0x116390, 0x11622a, 0x106980, 0x1066d6, 0x11a792,
    0x106632, 0x113c58, 0x1090d4, 0x1175f4, 0x113dc4, 0x106a40, 0x101256, 0x10130a, 0x117592, 0x1080e8,
    0x103b2a, 0x106ada, 0x102af6, 0x102068, 0x111868, 0x108bf4, 0x103154, 0x10263e, 0x112264, 0x101d42,
    0x101ebc, 0x1087a0, 0x1084ee, 0x119c26, 0x113ffc, 0x1042f2, 0x1023ce, 0x10036a, 0x101be8, 0x11a1f6,
    RECORDER,
};
constexpr uint32_t OWN_PCS[] = {0x10fb42, 0x1130b4, 0x10f7ec, 0x112a5e, 0x11361a, 0x113648};
constexpr size_t COUNT = sizeof PCS / sizeof PCS[0], OWN_COUNT = sizeof OWN_PCS / sizeof OWN_PCS[0];
bool active = false, own_active = false;
routine_decl decls[COUNT], own_decls[OWN_COUNT];

// The flag is a template argument by reference, so each flag yields a routine of its own, and the
// search below can skip both by address.
template <bool& on> uint32_t stand_in(uint32_t pc) {
    if (on) return gametest::stand_in_routine(pc);
    // Someone else's stand-in at this pc, else the program's own routine.
    size_t n = 0;
    const routine_decl* const* all = registered_routines(&n);
    for (size_t i = n; i-- > 0;)
        if (all[i]->module == module_test && all[i]->routine != stand_in<active> &&
            all[i]->routine != stand_in<own_active> && all[i]->labels[0] == pc)
            return all[i]->routine(pc);
    if (host_routine r = gametest::program_routine(pc)) return r(pc);
    return gametest::stand_in_routine(pc);
}

template <size_t N> void register_all(routine_decl (&d)[N], const uint32_t (&pcs)[N], host_routine r) {
    for (size_t i = 0; i < N; i++) {
        // The declaration holds a pointer into pcs, and register_routine gets a pointer to d[i],
        // so both arrays have static storage.
        d[i] = {module_test, "flow26_stand_in", r, &pcs[i], 1};
        register_routine(&d[i]);
    }
}

}  // namespace

void Test::SetUp() {
    static bool registered = false;
    if (!registered) {
        register_all(decls, PCS, stand_in<active>);
        registered = true;
    }
    active = true;
}

void Test::TearDown() { active = false; }

void LoopTest::SetUp() {
    Test::SetUp();
    static bool registered = false;
    if (!registered) {
        register_all(own_decls, OWN_PCS, stand_in<own_active>);
        registered = true;
    }
    own_active = true;
}

void LoopTest::TearDown() {
    own_active = false;
    Test::TearDown();
}

void handler_stub(uint32_t at) {
    // jsr takes the absolute address as two words: 0x1130a0 goes in as 0x0011, 0x30a0, and the
    // stub is 8 bytes long.
    bztest::poke_words(at, {0x4eb9, uint16_t(RECORDER >> 16), uint16_t(RECORDER), 0x4e75});
}

void start_video_kernel(const std::string& saves, std::initializer_list<uint32_t> also) {
    namespace lib = game::lib;
    using gametest::answer;
    using gametest::lib_call;
    using gametest::w;
    constexpr uint32_t INIT_VIDEO = 0x113c58, SET_INTERCEPT = 0x11a792, SIGMASK = 0x11a83e, DC_SSIG = 0x117690;
    gametest::prepare();
    w().pass = {lib::open,     lib::srqcmem, lib::ev_link, lib::ev_wait, lib::ev_unlink, lib::dc_crfct,
                lib::dc_crlct, lib::dc_rdfi, lib::dc_intl, lib::dc_setcmp, lib::dc_flnk, lib::dc_llnk,
                lib::dc_wrfi,  lib::dc_exec, lib::dc_wrfct, lib::pt_pos, lib::pt_org, lib::gc_hide,
                INIT_VIDEO,    SET_INTERCEPT, SIGMASK,     DC_SSIG};
    w().pass.insert(also.begin(), also.end());
    uint32_t name = gametest::heap_text("/vid"), params = gametest::heap_text("");
    w().answers[lib::csd_devname] = [name](const lib_call&) { return answer{name}; };
    w().answers[lib::csd_devparam] = [params](const lib_call&) { return answer{params}; };
    w().answers[lib::exit] = [](const lib_call&) { return answer{0, true}; };
    // Each string has just the room of its letters and a zero byte: 0x114142 + 3 is 0x114145, and
    // 0x114148 + 4 is 0x11414c.
    bztest::poke_string(0x114142, "NT");
    bztest::poke_string(0x114145, "NT");
    bztest::poke_string(0x114148, "PAL");
    bztest::poke_string(0x11414c, "PAL");
    bztest::poke_string(0x10462a, "line_event");
    headless = 1;
    std::snprintf(saves_dir, sizeof saves_dir, "%s", saves.c_str());
    video_init();
    os9_init();
    // Assigned after os9_init, so that this one range replaces whatever the list held.
    os9_free_list = {{0x600000, POOL_END - 0x600000}};
    cpu.counter = 0;
    os9_init_timers();
}

}  // namespace flow26
