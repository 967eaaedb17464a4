// bumper_main over stand-ins for the library calls and the play: the calls in their order,
// the record's status and the exit status, on every path.
#include <functional>
#include <map>
#include <string>

#include "tests/bumper/bumper_fixture.h"

namespace {
using namespace bumpertest;
using bztest::call_c;

constexpr uint32_t MAIN = 0x0e0294;
constexpr uint32_t MODLINK = 0x0e2a66, MUNLOAD = 0x0e2ab2, CSD_DEVNAME = 0x0e152c, OPEN = 0x0e26e8,
                   CLOSE = 0x0e26fe, FREE = 0x0e20ce, EXIT = 0x0e2c24, PLAY = 0x0e06a4;
// This static holds a pointer to the name, not its characters.
constexpr uint32_t PARAM_NAME = STATICS + 0x04e6;
constexpr uint32_t DEFAULT_NAME = 0x0e1200, MODULE = 0x170000, RECORD = MODULE + 0x80;
constexpr uint32_t ARGV = 0x150000, TEXTS = 0x150100, CSD_NAME = 0x158000;

std::string text_at(uint32_t at) {
    std::string s;
    while (char c = char(guest_rb(at++))) s += c;
    return s;
}

// The text is copied while the call is being made, so later changes to guest memory do not alter
// the log, and a whole call can be compared at once.
struct call {
    uint32_t pc, d0, d1;
    std::string text;  // the string at D0 for the calls that take a name
    bool operator==(const call&) const = default;
};
// The exit status starts as all ones, so a run that never reaches EXIT does not look like a clean
// exit with 0.
struct stand_ins {
    std::vector<call> calls;
    std::map<uint32_t, std::function<uint32_t()>> answers;  // D0 by pc; unset: 0
    std::vector<uint32_t> play_args;
    uint32_t exit_status = 0xffffffff;
};
stand_ins& s() {
    static stand_ins v;
    return v;
}
// Entered with the return address on top of the guest stack. Popping it as the next address takes
// control back to the caller, with the answer in D0.
uint32_t stand_in(uint32_t pc) {
    call c{pc, cpu.d[0], cpu.d[1], ""};
    if (pc == MODLINK || pc == MUNLOAD || pc == OPEN) c.text = text_at(cpu.d[0]);
    s().calls.push_back(c);
    if (pc == EXIT) {
        s().exit_status = cpu.d[0];
        // EXIT does not return to its caller, so the return address stays on the stack and the run
        // ends at the sentinel.
        return bztest::SENTINEL_PC;
    }
    // The first two arguments travel in D0 and D1. The other nine are on the stack above the
    // return address, hence the offset of 4.
    if (pc == PLAY)
        for (uint32_t i = 0; i < 9; i++) s().play_args.push_back(guest_rl(cpu.a[7] + 4 + 4 * i));
    auto it = s().answers.find(pc);
    // The answer runs after the call is logged and may itself change guest memory, as fail does.
    cpu.d[0] = it != s().answers.end() ? it->second() : 0;
    return guest_pop32();
}
const uint32_t STAND_IN_PCS[] = {MODLINK, MUNLOAD, CSD_DEVNAME, OPEN, CLOSE, FREE, EXIT, PLAY};
// Registration hands out the addresses of these declarations and of the label array, so both have
// static lifetime.
struct registrar {
    routine_decl decls[8];
    registrar() {
        for (int i = 0; i < 8; i++) {
            decls[i] = {module_test, "stand_in", stand_in, &STAND_IN_PCS[i], 1};
            register_routine(&decls[i]);
        }
    }
} registered;

// Imitates a failing library call: the error goes to errno and the result is all ones.
uint32_t fail(uint32_t error) {
    guest_wl(ERRNO, error);
    return 0xffffffff;
}

// The program module's name in argv[0]; a parameter module whose record names "/vid".
void setup() {
    // Starting from a fresh object drops answers and calls left by an earlier pass.
    s() = stand_ins{};
    bztest::poke_string(DEFAULT_NAME, "bumper_param");
    // A run with a second argument stores another pointer here, so the default is put back.
    guest_wl(PARAM_NAME, DEFAULT_NAME);
    bztest::poke_string(TEXTS, "cdi_bumper");
    bztest::poke_string(TEXTS + 0x20, "other_param");
    guest_wl(ARGV, TEXTS);
    guest_wl(ARGV + 4, TEXTS + 0x20);
    guest_wl(ARGV + 8, 0);
    // The long at 0x30 is an offset from the module's start, 0x80 here, and leads to the record.
    guest_wl(MODULE + 0x30, RECORD - MODULE);
    // Ten different values show which field ends up in which argument: 0x100 in D1, and 0x101 to
    // 0x109 on the stack.
    for (uint32_t i = 0; i < 10; i++) guest_wl(RECORD + 4 * i, 0x100 + i);
    bztest::poke_string(RECORD + 0x28, "/vid");
    // No path stores this value, so finding it afterwards means that the status was not touched.
    guest_wl(RECORD + 0x34, 0xdeadbeef);
    bztest::poke_string(CSD_NAME, "/dsp");
    s().answers[MODLINK] = [] { return MODULE; };
    s().answers[OPEN] = [] { return 5u; };
    s().answers[PLAY] = [] { return 0x1234u; };
}

std::vector<uint32_t> pcs() {
    std::vector<uint32_t> v;
    for (const call& c : s().calls) v.push_back(c.pc);
    return v;
}

TEST(BumperMain, ARunLinksOpensPlaysAndEndsWithErrno) {
    both_ways(setup, [&](std::vector<uint64_t>&) {
        s().answers[PLAY] = [] {
            guest_wl(ERRNO, 0xd1);  // a call inside the play failed
            return 0x1234u;
        };
        call_c(MAIN, {1, ARGV, 0});
        EXPECT_EQ(pcs(), (std::vector<uint32_t>{MODLINK, MUNLOAD, OPEN, PLAY, CLOSE, MUNLOAD, EXIT}));
        EXPECT_EQ(s().calls[0], (call{MODLINK, DEFAULT_NAME, 0, "bumper_param"}));
        EXPECT_EQ(s().calls[1], (call{MUNLOAD, TEXTS, 0, "cdi_bumper"}));
        EXPECT_EQ(s().calls[2], (call{OPEN, RECORD + 0x28, 3, "/vid"}));
        EXPECT_EQ(s().calls[3].d0, 5u);
        EXPECT_EQ(s().calls[3].d1, 0x100u);
        EXPECT_EQ(s().play_args, (std::vector<uint32_t>{0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108, 0x109}));
        EXPECT_EQ(s().calls[4].d0, 5u);
        EXPECT_EQ(s().calls[5], (call{MUNLOAD, DEFAULT_NAME, 0, "bumper_param"}));
        EXPECT_EQ(guest_rl(RECORD + 0x34), 0x1234u);
        // The exit status comes from errno and the record's status from the play's result, so the
        // two differ on purpose.
        EXPECT_EQ(s().exit_status, 0xd1u);
    });
}

TEST(BumperMain, ASecondArgumentNamesTheParameterModule) {
    both_ways(setup, [&](std::vector<uint64_t>&) {
        guest_wl(ERRNO, 77);  // cleared at the start
        call_c(MAIN, {2, ARGV, 0});
        EXPECT_EQ(s().calls[0].text, "other_param");
        EXPECT_EQ(s().calls[5].text, "other_param");
        // The chosen name is stored in the static, and the unload at the end names the same module
        // as the link.
        EXPECT_EQ(guest_rl(PARAM_NAME), TEXTS + 0x20);
        EXPECT_EQ(s().exit_status, 0u);
    });
}

// Without a name in the record the CSD names the display; its name is freed after the open.
TEST(BumperMain, TheCsdNamesTheDisplayWhenTheRecordDoesNot) {
    both_ways(setup, [&](std::vector<uint64_t>&) {
        // Clearing the first four characters leaves an empty name, which sends MAIN to
        // CSD_DEVNAME.
        guest_wl(RECORD + 0x28, 0);
        s().answers[CSD_DEVNAME] = [] { return CSD_NAME; };
        call_c(MAIN, {1, ARGV, 0});
        EXPECT_EQ(pcs(), (std::vector<uint32_t>{MODLINK, MUNLOAD, CSD_DEVNAME, OPEN, FREE, PLAY, CLOSE, MUNLOAD, EXIT}));
        EXPECT_EQ(s().calls[2].d0, 3u);
        EXPECT_EQ(s().calls[2].d1, 1u);
        EXPECT_EQ(s().calls[3], (call{OPEN, CSD_NAME, 3, "/dsp"}));
        EXPECT_EQ(s().calls[4].d0, CSD_NAME);
        EXPECT_EQ(guest_rl(RECORD + 0x34), 0x1234u);
    });
}

// A name that fills the field up to the status is cut there: the status is cleared first.
TEST(BumperMain, ANameRunningIntoTheStatusIsCutThere) {
    both_ways(setup, [&](std::vector<uint64_t>&) {
        // The 12 characters fill 0x28 to 0x33, so the terminating zero falls on the status long.
        bztest::poke_string(RECORD + 0x28, "/abcdefghijk");
        // These bytes are "ABC" and a zero. If the status were not cleared before the open, the
        // name would be read as "/abcdefghijkABC".
        guest_wl(RECORD + 0x34, 0x41424300);
        call_c(MAIN, {1, ARGV, 0});
        EXPECT_EQ(s().calls[2].text, "/abcdefghijk");
    });
}

TEST(BumperMain, FailuresLeaveTheirStatusAndExitWithErrno) {
    // arrange runs after setup, so it overrides the default answers and fields for its row.
    struct row {
        const char* what;
        std::function<void()> arrange;
        uint32_t status, exit_status;
        std::vector<uint32_t> calls;
    };
    // When the link fails there is no record to reach, so the status keeps 0xdeadbeef. The two
    // rows with 0x993 differ in the exit status alone: a result of 0 leaves errno at 0, while the
    // failed call sets it to 0xcf.
    const row rows[] = {
        {"no parameter module", [] { s().answers[MODLINK] = [] { return fail(221); }; }, 0xdeadbeef, 221,
         {MODLINK, EXIT}},
        {"program not unloaded", [] { s().answers[MUNLOAD] = [] { return fail(0xdd); }; }, 0x991, 0xdd,
         {MODLINK, MUNLOAD, EXIT}},
        {"named display not opened", [] { s().answers[OPEN] = [] { return fail(0xd8); }; }, 0x992, 0xd8,
         {MODLINK, MUNLOAD, OPEN, EXIT}},
        {"no display named",
         [] {
             guest_wl(RECORD + 0x28, 0);
             s().answers[CSD_DEVNAME] = [] { return 0u; };
         },
         0x993, 0, {MODLINK, MUNLOAD, CSD_DEVNAME, EXIT}},
        {"the CSD's name not copied",
         [] {
             guest_wl(RECORD + 0x28, 0);
             s().answers[CSD_DEVNAME] = [] { return fail(0xcf); };
         },
         0x993, 0xcf, {MODLINK, MUNLOAD, CSD_DEVNAME, EXIT}},
        {"the CSD's display not opened",
         [] {
             guest_wl(RECORD + 0x28, 0);
             s().answers[CSD_DEVNAME] = [] { return CSD_NAME; };
             s().answers[OPEN] = [] { return fail(0xd8); };
         },
         0x992, 0xd8, {MODLINK, MUNLOAD, CSD_DEVNAME, OPEN, EXIT}},
    };
    for (const row& r : rows) {
        both_ways([&] {
            setup();
            r.arrange();
        }, [&](std::vector<uint64_t>&) {
            call_c(MAIN, {1, ARGV, 0});
            EXPECT_EQ(pcs(), r.calls) << r.what;
            EXPECT_EQ(guest_rl(RECORD + 0x34), r.status) << r.what;
            EXPECT_EQ(s().exit_status, r.exit_status) << r.what;
        });
    }
}

TEST(BumperMain, AStackOverflowEndsTheProcessWithStatusTwo) {
    both_ways(setup, [&](std::vector<uint64_t>&) {
        // Raises the limit in the statics to 100 bytes below the stack's top, so that the stack
        // check fails before MAIN makes its first call.
        guest_wl(STATICS + 4, bztest::STACK_TOP - 100);
        uint32_t status = 0xffff;
        hooks().script = [&](uint16_t code, uint32_t pc_after) -> std::optional<uint32_t> {
            // Carrying on after the trap lets the overflow path run through to its exit trap.
            if (code == 0x8c) return pc_after;
            if (code == 0x06) {
                status = cpu.d[1] & 0xffff;
                return bztest::SENTINEL_PC;
            }
            return std::nullopt;
        };
        call_c(MAIN, {1, ARGV, 0});
        EXPECT_EQ(status, 2u);
        EXPECT_TRUE(s().calls.empty());
        EXPECT_EQ(guest_rl(RECORD + 0x34), 0xdeadbeefu);
    });
}

}  // namespace
