// The bindings against the real kernel: an NVRAM file through create, write, lseek, read
// and close with its size, position and end of file; an event signalled from a forked child
// and waited on by the parent, and a wait that the video field's pulse ends; the clock.
#include <ctime>
#include <fstream>
#include <sstream>

#include "os9/kernel.h"
#include "runtime/options.h"
#include "runtime/recomp.h"
#include "tests/libc/libc_fixture.h"
#include "tests/os9/kernel_fixture.h"

namespace libc_children {
constexpr guest_module this_module = module_test;
constexpr uint32_t EVENT_NAME = 0x00150000;

// A child that links the event by name, signals it and exits with _ev_signal's result.
#define KID_LABELS(X) \
    X(start, 0x0e3100) X(linked, 0x0e3108) X(signalled, 0x0e3110) X(exit_trap, 0x0e3114) X(after_exit, 0x0e3118)
BZ_ROUTINE(kid_main, "kid_main", KID_LABELS) {
    BZ_ENTRY(KID_LABELS);
    BZ_LABEL(start, 2);  // move.l #name,d0 ; jsr _ev_link
    cpu.d[0] = EVENT_NAME;
    BZ_CALL_PC(0x11a3a8, linked);
    BZ_LABEL(linked, 2);  // moveq #0,d1 ; jsr _ev_signal
    cpu.d[1] = 0;
    BZ_CALL_PC(0x11a3f2, signalled);
    BZ_LABEL(signalled, 1);  // move.l d0,d1
    cpu.d[1] = cpu.d[0];
    BZ_TRAP0(exit_trap, 0x06, after_exit);
    BZ_LABEL(after_exit, 0);
    return after_exit_pc;
}
}  // namespace libc_children

namespace {
using namespace libctest;

constexpr uint32_t NAME = 0x00140000, BUF = 0x00160000, KID_MODULE = 0x0e3000;
constexpr uint32_t CREATE = 0x11a052, WRITE = 0x11a134, READ = 0x11a0fa, LSEEK = 0x11a164, CLOSE = 0x11a016,
                   OPEN = 0x11a000, GS_SIZE = 0x119ecc, GS_POS = 0x119ee6, GS_EOF = 0x119e86;
constexpr uint32_t EV_CREAT = 0x11a37e, EV_LINK = 0x11a3a8, EV_UNLINK = 0x11a3ca, EV_WAIT = 0x11a462,
                   GETIME = 0x11a632, SYSDATE = 0x11a678, SETIME = 0x11a5f4;

void no_sound_end_check() {}
int64_t no_sound_end() { return INT64_MAX; }
void nothing() {}

// The kernel started, the program modules' routines and the test child in the index, A6 at
// the game module's statics, and devices that do nothing, so that the timer service runs
// fields.
struct kernel_libc : kt::kernel_machine {
    kernel_libc() {
        build_dispatch_index_for(PROGRAM_MODULES | MODULE_BIT(module_test));
        cpu.a[6] = GAME.statics + 0x8000;
        os9_devices = {no_sound_end, no_sound_end_check, nothing, nothing, nothing};
        cpu.counter = 0;
        os9_init_timers();
    }
    ~kernel_libc() { os9_devices_reset(); }
    uint32_t errno_value() const { return guest_rl(static_at(GAME, ERRNO)); }
    std::string host_file(const char* name) const {
        std::ifstream f(dir.file(name), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

TEST(BindingsOnTheKernel, AnNvramFileThroughTheUnbufferedCalls) {
    kernel_libc m;
    bztest::poke_string(NAME, "/nvr/BindTest");
    bztest::poke_string(BUF, "hello world");
    uint32_t path = bztest::call_c(CREATE, {NAME, 3, 0x1b, 0});
    ASSERT_LT(path, 32u);
    EXPECT_EQ(bztest::call_c(WRITE, {path, BUF, 11}), 11u);
    EXPECT_EQ(bztest::call_c(GS_SIZE, {path}), 11u);
    EXPECT_EQ(bztest::call_c(GS_POS, {path}), 11u);
    EXPECT_EQ(bztest::call_c(GS_EOF, {path}), 1u);

    EXPECT_EQ(bztest::call_c(LSEEK, {path, 6, 0}), 6u);
    EXPECT_EQ(bztest::call_c(GS_POS, {path}), 6u);
    EXPECT_EQ(bztest::call_c(GS_EOF, {path}), 0u);
    EXPECT_EQ(bztest::call_c(READ, {path, BUF + 0x100, 100}), 5u);
    EXPECT_EQ(guest_rl(BUF + 0x100), 0x776f726cu);  // "worl"
    guest_wl(static_at(GAME, ERRNO), 0);
    EXPECT_EQ(bztest::call_c(READ, {path, BUF + 0x100, 100}), 0u);  // the end: 0, errno untouched
    EXPECT_EQ(m.errno_value(), 0u);

    EXPECT_EQ(bztest::call_c(LSEEK, {path, uint32_t(-11), 1}), 0u);
    EXPECT_EQ(bztest::call_c(READ, {path, BUF + 0x200, 5}), 5u);
    EXPECT_EQ(guest_rl(BUF + 0x200), 0x68656c6cu);  // "hell"
    EXPECT_EQ(bztest::call_c(LSEEK, {path, uint32_t(-5), 2}), 6u);
    EXPECT_EQ(bztest::call_c(GS_POS, {path}), 6u);
    EXPECT_EQ(bztest::call_c(LSEEK, {path, 0, 3}), 0xFFFFFFFFu);
    EXPECT_EQ(m.errno_value(), 0xFFFFFFCBu);

    EXPECT_EQ(bztest::call_c(CLOSE, {path}), path);  // the path number, not 0
    EXPECT_EQ(m.host_file("nvr_bindtest"), "hello world");
    EXPECT_EQ(bztest::call_c(CLOSE, {path}), 0xFFFFFFFFu);
    EXPECT_EQ(m.errno_value(), 201u);
    bztest::poke_string(NAME, "/nvr/none");
    EXPECT_EQ(bztest::call_c(OPEN, {NAME, 0x00070001}), 0xFFFFFFFFu);
    EXPECT_EQ(m.errno_value(), 0x00070000u | 216);
}

TEST(BindingsOnTheKernel, AnEventSignalledByAChildEndsTheParentsWait) {
    kernel_libc m;
    kt::module_spec spec;
    spec.name = "kid";
    spec.mem = 0x200;
    spec.stack = 0x100;
    kt::build_module(KID_MODULE, spec);
    os9_register_module("kid", KID_MODULE, 0x400);
    bztest::poke_string(libc_children::EVENT_NAME, "handshake");

    // Value 0, wait increment -1, signal increment 1.
    uint32_t id = bztest::call_c(EV_CREAT, {0, uint32_t(-1), 1, libc_children::EVENT_NAME});
    EXPECT_EQ(id & 0xFFFF0000u, 0x10000u);
    bztest::poke_string(0x4000, "kid");
    cpu.a[0] = 0x4000;
    cpu.d[1] = cpu.d[2] = cpu.d[3] = 0;
    ASSERT_EQ(kt::sys(0x03), kt::PC_AFTER);  // F$Fork
    cpu.pc = kt::TRAP_PC;
    ASSERT_EQ(kt::sys(0x04), kt::PC_AFTER);  // F$Wait runs the child to its exit
    EXPECT_EQ(cpu.d[1], 8u);                 // its _ev_signal returned the function's D1

    cpu.a[6] = GAME.statics + 0x8000;
    cpu.a[7] = bztest::STACK_TOP;
    EXPECT_EQ(bztest::call_c(EV_WAIT, {id, 1, 1}), 1u);
    EXPECT_EQ(os9_events[(id & 0xFFFF) - 1].value, 0);  // the wait increment applied

    // The game's vertical-blank wait: line_event by name, a wait that the next field's
    // pulse ends after the run loop has gone round the service.
    bztest::poke_string(NAME, "line_event");
    uint32_t line = bztest::call_c(EV_LINK, {NAME});
    long services = bztest::service_count();
    int64_t before = cpu.counter;
    EXPECT_EQ(bztest::call_c(EV_WAIT, {line, 1, 1}), 1u);
    EXPECT_GT(bztest::service_count(), services);
    EXPECT_GE(cpu.counter, before + 53333);
    EXPECT_EQ(bztest::call_c(EV_UNLINK, {line}), line);
}

TEST(BindingsOnTheKernel, TheClockReadsTheFixedMomentOfAHeadlessRun) {
    kernel_libc m;
    headless = 1;
    time_t moment = 820454400 + 75;  // 1996-01-01 00:01:15 UTC
    cpu.counter = 7537 * 40000LL;    // 75.37 seconds of guest time
    struct tm t{};
    localtime_r(&moment, &t);
    ASSERT_EQ(bztest::call_c(GETIME, {BUF}), BUF);
    const uint8_t want[6] = {uint8_t(t.tm_year), uint8_t(t.tm_mon + 1), uint8_t(t.tm_mday),
                             uint8_t(t.tm_hour), uint8_t(t.tm_min),  uint8_t(t.tm_sec)};
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(guest_rb(BUF + i), want[i]) << i;

    EXPECT_EQ(bztest::call_c(SYSDATE, {0, BUF + 0x10, BUF + 0x20, BUF + 0x30, BUF + 0x40}), 0u);
    EXPECT_EQ(guest_rl(BUF + 0x10), uint32_t(t.tm_hour << 16 | t.tm_min << 8 | t.tm_sec));
    EXPECT_EQ(guest_rl(BUF + 0x20), uint32_t((t.tm_year + 1900) << 16 | (t.tm_mon + 1) << 8 | t.tm_mday));
    EXPECT_EQ(guest_rw(BUF + 0x30), 37u);  // D2's low word: the tick within the second
    EXPECT_EQ(guest_rl(BUF + 0x40), 7537u);

    // Setting the clock has no handler here.
    EXPECT_EQ(bztest::call_c(SETIME, {BUF}), 0xFFFFFFFFu);
    EXPECT_EQ(m.errno_value() & 0xFFFF, 208u);
    EXPECT_EQ(m.errno_value() >> 16, uint32_t(t.tm_year + 1900));
}

}  // namespace

namespace {

TEST(BindingsOnTheKernel, EventValuesThroughSetReadAndTheirErrors) {
    kernel_libc m;
    bztest::poke_string(NAME, "counter");
    uint32_t id = bztest::call_c(EV_CREAT, {2, 0, 0, NAME});
    constexpr uint32_t EV_SET = 0x11a434, EV_SETR = 0x11a43e, EV_READ = 0x11a40c, EV_INFO = 0x11a3e4,
                       EV_DELETE = 0x11a3d6, EV_SIGNAL = 0x11a3f2, EV_PULSE = 0x11a42a;
    EXPECT_EQ(bztest::call_c(EV_SET, {id, 5, 0}), 2u);   // the previous value
    EXPECT_EQ(bztest::call_c(EV_SETR, {id, 5, 0}), 5u);  // then 10
    EXPECT_EQ(bztest::call_c(EV_READ, {id}), 10u);
    EXPECT_EQ(bztest::call_c(EV_SIGNAL, {id, 0x8000}), 0x8008u);
    EXPECT_EQ(bztest::call_c(EV_PULSE, {id, 7, 0x8000}), 0x8009u);
    EXPECT_EQ(bztest::call_c(EV_INFO, {id, BUF}), 0xFFFFFFFFu);
    EXPECT_EQ(m.errno_value(), 166u);
    guest_wl(static_at(GAME, ERRNO), 0);
    EXPECT_EQ(bztest::call_c(EV_READ, {0x10000}), 0xFFFFFFFFu);
    EXPECT_EQ(m.errno_value(), 166u);
    EXPECT_EQ(bztest::call_c(EV_DELETE, {NAME}), NAME);
    EXPECT_EQ(bztest::call_c(EV_LINK, {NAME}), 0xFFFFFFFFu);
    EXPECT_EQ(m.errno_value(), 167u);
}

}  // namespace
