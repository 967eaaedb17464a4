/*
 * Supplies the flow tests with a signal intercept, prepared answers for library calls, a simulated
 * callback ring, device start-up, a tick clock and a reference model for mixing sound data.
 * Callbacks wait in a host-side queue, and sync_ring mirrors its length into the guest's ring
 * pointers; the dispatcher's answer takes one entry at a time and hands its routine back to be
 * run. Tests call prepare_flow first, since it empties the queue and resets the answers, and then
 * add their own entries and answers.
 */
#include "tests/game/flow_fixture.h"

#include <cstdio>

#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/disc.h"
#include "cdi/video.h"
#include "os9/kernel.h"
#include "os9/os9.h"
#include "runtime/folders.h"
#include "runtime/hooks.h"
#include "runtime/options.h"
#include "runtime/recomp.h"
#include "tests/libc/libc_fixture.h"

namespace flowtest {
constexpr guest_module this_module = module_test;
constexpr uint32_t VIDEO_HANDLER = 0x11622a, AUDIO_HANDLER = 0x116390, DATA_HANDLER = 0x1164f6,
                   PCB_HANDLER = 0x11665c;

#define FLOW_INTERCEPT_LABELS(X) X(start, INTERCEPT) X(handled, INTERCEPT + 0x10) X(rte, INTERCEPT + 0x20)
BZ_ROUTINE(flow_intercept, "flow_intercept", FLOW_INTERCEPT_LABELS) {
    BZ_ENTRY(FLOW_INTERCEPT_LABELS);
    BZ_LABEL(start, 6);
    {
        // The signal arrives in D1 and its second-lowest byte picks the handler, so 0xFE12 goes to
        // AUDIO_HANDLER. Signals 0x100 and 0x200 match no case: they are only noted in memory, and
        // the routine then returns from the intercept.
        uint32_t handler = 0;
        switch (cpu.d[1] & 0xFF00) {
        case 0xFF00: handler = VIDEO_HANDLER; break;
        case 0xFE00: handler = AUDIO_HANDLER; break;
        case 0xFD00: handler = DATA_HANDLER; break;
        case 0xFC00: handler = PCB_HANDLER; break;
        }
        if (cpu.d[1] == 0x200) guest_ww(game::context() + game::gc::signal_200, 1);
        if (cpu.d[1] == 0x100) {
            guest_wl(SIGNALS_100, guest_rl(SIGNALS_100) + 1);
            guest_wl(LAST_100_FIELD, display_field_count);
        }
        if (!handler) goto rte;
        // The handler expects the whole signal in D0, low byte included, so it is moved there
        // before D1 is cleared.
        cpu.d[0] = cpu.d[1];
        cpu.d[1] = 0;
        BZ_CALL_PC(handler, handled);
    }
    BZ_LABEL(handled, 0);
    BZ_TRAP0_LAST(rte, 0x1e);
}

namespace {

constexpr uint32_t EXTRA_PCS[] = {
    fl::malloc,     fl::mkdata_module, fl::modlink,   fl::munload,         fl::wait,     fl::modcload,
    fl::sigmask,    fl::os9exec,       fl::ds_buffer_init, fl::ds_buffer_set_init, fl::ds_init, fl::ds_play,
    fl::ds_seek,    fl::ds_dispatcher_init, fl::ss_abort, fl::ss_enable, fl::sd_loop, fl::sm_creat,
    fl::sm_out,     fl::sm_off,        fl::sm_info,   fl::sc_atten,        fl::dc_wrli,  fl::dc_ssig,
    fl::kb_ssig,    fl::bz_error,      fl::number_of_open_mdir_entries,
};
constexpr size_t EXTRA_COUNT = sizeof EXTRA_PCS / sizeof EXTRA_PCS[0];

// These pcs answer as stand-ins only in the tests that prepared them (prepare_flow gives
// each an answer); elsewhere the program's own routine runs, for the other tests here.
const gametest::prepared_stand_ins registered(EXTRA_PCS, EXTRA_COUNT);

constexpr uint32_t RING = 0x1200;
int64_t ticks_per = 0;

// Derives the ticks from the guest counter, so time passes only as guest code runs. Setting the
// deadline to the current counter makes the service due again at once. ticks_per must be nonzero,
// which use_clock sees to before it installs this hook.
void clock_service() {
    guest_wl(TICKS, uint32_t(cpu.counter / ticks_per));
    cpu.deadline = cpu.counter;
}

}  // namespace

// One queue of routine and argument pairs is shared by all tests in the process, so prepare_flow
// clears it.
std::deque<std::pair<uint32_t, uint32_t>>& ring() {
    static std::deque<std::pair<uint32_t, uint32_t>> q;
    return q;
}

// Has to follow any change to the queue. Only the pointers are written: read stays at RING and
// write lies 8 bytes further per entry, so four entries give 0x1220 and an empty queue makes the
// two equal.
void sync_ring() {
    guest_wl(st(game::statics::ds_ring_read), RING);
    guest_wl(st(game::statics::ds_ring_write), RING + 8 * uint32_t(ring().size()));
}

void prepare_flow() {
    ring().clear();
    sync_ring();
    guest_wl(st(game::statics::sys_globals_ref), SYSG_REF);
    guest_wl(SYSG_REF, SYSG);
    auto& a = w().answers;
    // The plain zero answers come first, because this loop would otherwise replace the special
    // ones set below for routines that are also in the list.
    for (uint32_t pc : EXTRA_PCS) a[pc] = [](const lib_call&) { return answer{0}; };
    a[fl::ds_buffer_init] = [](const lib_call& c) {
        if (c.d0 == 0) return answer{0xffffffff};
        guest_wl(c.d0, c.d1);
        for (uint32_t i = 0; i < 4; i++) guest_wl(c.d0 + 4 + 4 * i, c.s[i]);
        guest_ww(c.d0 + 20, 0);
        return answer{0};
    };
    a[fl::ds_buffer_set_init] = [](const lib_call& c) {
        if (c.d0 == 0) return answer{0xffffffff};
        guest_wl(c.d0, c.d1);
        guest_wl(c.d0 + 4, c.s[0]);
        guest_wl(c.d0 + 8, c.s[1]);
        return answer{0};
    };
    a[fl::bz_error] = [](const lib_call&) { return answer{0, true}; };
    // A zero D0 or an empty ring answers 0 and runs nothing. The entry is removed and the pointers
    // updated before its routine runs, so a callback that queues another call adds it behind the
    // remaining ones.
    a[fl::ds_dispatch_execute] = [](const lib_call& c) {
        if (c.d0 == 0 || ring().empty()) return answer{0};
        auto [routine, argument] = ring().front();
        ring().pop_front();
        sync_ring();
        return answer{argument, false, 0, routine};
    };
}

void start_devices(const std::string& dir, bztest::disc_builder disc) {
    libctest::write_ctype(libctest::GAME);
    constexpr uint32_t FREE_HEAD = 0x2280, CSD_NAME = 0x319100;
    // The list head points to itself, which makes an empty circular list.
    guest_wl(st(FREE_HEAD), st(FREE_HEAD));
    for (uint32_t o = 4; o < 0x18; o += 4) guest_wl(st(FREE_HEAD + o), 0);
    bztest::poke_string(CSD_NAME, "/nvr/csd");
    guest_wl(st(0x2214), CSD_NAME);
    bztest::poke_string(0x114142, "NT"), bztest::poke_string(0x114145, "NT");
    bztest::poke_string(0x114148, "PAL"), bztest::poke_string(0x11414c, "PAL");
    bztest::poke_string(0x10462a, "line_event");
    headless = 1;
    std::snprintf(saves_dir, sizeof saves_dir, "%s", dir.c_str());
    video_init();
    os9_init();
    std::string image = dir + "/game.bin";
    disc.write(image);
    EXPECT_EQ(disc_open(image.c_str()), 0);
    audio_reset();
    cdfm_reset();
    os9_free_list = {{0x400000, POOL_END - 0x400000}};
    // The counter goes back to zero before the timers are set up, so they start from time zero.
    cpu.counter = 0;
    os9_init_timers();
    guest_wl(st(game::statics::pcb_status) + 14, st(0x0b56));
    guest_wl(st(game::statics::pcb_status) + 18, st(0x0bd6));
    guest_wl(st(game::statics::pcb_status) + 22, st(0x0c16));
    guest_wl(st(game::statics::sys_globals_ref), SYSG_REF);
    guest_wl(SYSG_REF, SYSG);
}

// With per = 40, a counter of 4000 reads as 100 ticks. TICKS is also written here, so a test can
// read a valid start time before the service has first run.
void use_clock(int64_t per) {
    ticks_per = per;
    core_hooks.service = clock_service;
    cpu.deadline = 0;
    guest_wl(TICKS, uint32_t(cpu.counter / per));
}

// Spreads 18 groups of 64 bytes over groups of 128, so unit needs 1152 bytes and sector 2304. A
// group's two leading longs are written twice each. The others are split by nibble: 0x12345678
// becomes 0x10305070 and 0x20406080. Values are ORed in, so the low nibbles already in the data
// part of sector survive.
void mix_model(std::vector<uint8_t>& sector, const std::vector<uint8_t>& unit) {
    auto rl = [](const std::vector<uint8_t>& v, size_t at) {
        return uint32_t(v[at]) << 24 | uint32_t(v[at + 1]) << 16 | uint32_t(v[at + 2]) << 8 | v[at + 3];
    };
    auto orl = [](std::vector<uint8_t>& v, size_t at, uint32_t x) {
        for (int b = 0; b < 4; b++) v[at + size_t(b)] |= uint8_t(x >> (24 - 8 * b));
    };
    size_t s = 0, d = 0;
    for (int g = 0; g < 18; g++) {
        uint32_t p0 = rl(unit, s), p1 = rl(unit, s + 4);
        orl(sector, d, p0);
        orl(sector, d + 4, p0);
        orl(sector, d + 8, p1);
        orl(sector, d + 12, p1);
        s += 8;
        d += 16;
        for (int i = 0; i < 14; i++) {
            uint32_t v = rl(unit, s);
            orl(sector, d, v & 0xf0f0f0f0);
            orl(sector, d + 4, (v & 0x0f0f0f0f) << 4);
            s += 4;
            d += 8;
        }
    }
}

}  // namespace flowtest
