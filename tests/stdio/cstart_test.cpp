// The C start-up over hand-built parameter areas and a data module, ending in a stand-in
// main that records the arguments and environment it sees; the command-line scan of both
// modules; the stack check and the trap-handler start-up.
#include "os9/kernel.h"
#include "tests/stdio/stdio_fixture.h"
#include "tests/support/log_capture.h"

namespace cstart_stand_ins {
constexpr guest_module this_module = module_test;

// What the stand-in main saw.
struct seen_at_main {
    bool ran = false;
    std::vector<std::string> argv, environ;
    uint32_t argc = 0, stack_used = 0, exit_status = 0xffffffff;
};
inline seen_at_main at_main;

std::string text_at(uint32_t a) {
    std::string s;
    while (guest_rb(a) && s.size() < 200) s += char(guest_rb(a++));
    return s;
}
std::vector<std::string> string_table(uint32_t t) {
    std::vector<std::string> v;
    for (; guest_rl(t) && v.size() < 20; t += 4) v.push_back(text_at(guest_rl(t)));
    return v;
}

// main at the game's pc: D0 argc, D1 argv, the environment stacked; returns 5.
#define MAIN_LABELS(X) X(start, 0x1094ae)
BZ_ROUTINE(main_stand_in, "main", MAIN_LABELS) {
    BZ_ENTRY(MAIN_LABELS);
    BZ_LABEL(start, 1);
    at_main.ran = true;
    at_main.argc = cpu.d[0];
    at_main.argv = string_table(cpu.d[1]);
    uint32_t env = guest_rl(cpu.a[7] + 4);
    at_main.environ = env ? string_table(env) : std::vector<std::string>{"<null>"};
    at_main.stack_used = guest_rl(cpu.a[6] - 0x8000) - guest_rl(cpu.a[6] - 0x8000 + 8);
    cpu.d[0] = 5;
    BZ_RTS();
}
// exit and _exit: the status, and the end of the run.
#define EXIT_LABELS(X) X(start, 0x11a876)
BZ_ROUTINE(exit_stand_in, "exit", EXIT_LABELS) {
    BZ_ENTRY(EXIT_LABELS);
    BZ_LABEL(start, 1);
    at_main.exit_status = cpu.d[0];
    return bztest::SENTINEL_PC;
}
#define EXIT_NOW_LABELS(X) X(start, 0x11a88c)
BZ_ROUTINE(exit_now_stand_in, "_exit", EXIT_NOW_LABELS) {
    BZ_ENTRY(EXIT_NOW_LABELS);
    BZ_LABEL(start, 1);
    at_main.exit_status = 0x10000 | cpu.d[0];
    return bztest::SENTINEL_PC;
}
#define BUMPER_EXIT_NOW_LABELS(X) X(start, 0x0e2c3a)
BZ_ROUTINE(bumper_exit_now_stand_in, "_exit", BUMPER_EXIT_NOW_LABELS) {
    BZ_ENTRY(BUMPER_EXIT_NOW_LABELS);
    BZ_LABEL(start, 1);
    at_main.exit_status = 0x20000 | cpu.d[0];
    return bztest::SENTINEL_PC;
}
}  // namespace cstart_stand_ins

namespace {
using namespace stdiotest;
using namespace cstart_stand_ins;
using bztest::call_c;

constexpr uint32_t MODULE = 0x100000, CSTART = 0x100052, INITARG = 0x119dd2, BUMPER_INITARG = 0x0e2648;
constexpr uint32_t STACKSIZ = 0x100280, FREEMEM = 0x10028a, TRAPINIT = 0x100294, STKCHEC_PC = 0x100170;
constexpr uint32_t AREA = 0x3e0000;  // the parameter area; the stack grows down from it
constexpr uint32_t ENVIRON_STATIC = 0x1884;

// The program module's header as far as the start-up reads it, and the texts in its code.
void place_module(uint8_t attributes) {
    guest_ww(MODULE, 0x4afc);
    guest_wl(MODULE + 0x0c, 0x400);
    bztest::poke_string(MODULE + 0x400, "cdi_brimble");
    guest_wb(MODULE + 0x14, attributes);
    guest_wl(MODULE + 0x30, 0x52);
    guest_wl(MODULE + 0x04, 0x1c000);
    bztest::poke_string(0x1002ce, "**** STACK OVERFLOW ****\r");
}

void prepare_start(const saves_guard& saves) {
    prepare_streams(saves.dir);
    os9_init();
    place_module(0x80);
    at_main = {};
}

// Runs _cstart with the process-start registers over the parameter area.
void start_process(uint32_t size, uint32_t paths = 3, uint32_t data_size = 0x2000) {
    cpu.d[3] = 0xabcd0000 | paths;
    cpu.d[5] = size;
    cpu.d[6] = data_size;
    cpu.a[3] = MODULE;
    cpu.a[4] = 0;
    cpu.a[5] = AREA;
    cpu.a[7] = AREA;
    call_c(CSTART);
}

template <class Body> long start_both_ways(saves_guard& saves, Body body) {
    return bztest::both_ways_seen([&] { prepare_start(saves); }, body);
}

void put_bytes(uint32_t at, const std::string& s) {
    for (size_t i = 0; i < s.size(); i++) guest_wb(at + uint32_t(i), uint8_t(s[i]));
}

TEST(CStart, CommandLineToMainAndExit) {
    saves_guard saves;
    long yields = start_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        // The size ends at the carriage return; the bytes after it are not read.
        put_bytes(AREA, std::string("a  'b c',d\r") + "not read");
        guest_wl(st(ENVIRON_STATIC), 0);
        start_process(11);
        ASSERT_TRUE(at_main.ran);
        EXPECT_EQ(at_main.argc, 4u);
        EXPECT_EQ(at_main.argv, (std::vector<std::string>{"cdi_brimble", "a", "b c", "d"}));
        EXPECT_EQ(at_main.environ, std::vector<std::string>{"<null>"});  // kept as it was
        EXPECT_EQ(at_main.stack_used, 252u);
        EXPECT_EQ(at_main.exit_status, 0u);  // exit gets 0 whatever main returns
        EXPECT_EQ(guest_rl(st(0x10)), 0x2000u);
        EXPECT_EQ(guest_rl(st(0x14)), 0x2000u);
        EXPECT_EQ(guest_rw(st(0x18)), 3u);
        EXPECT_EQ(guest_rl(st(0x1a)), 0u);  // not a system-state module
        EXPECT_EQ(guest_rl(st(0x04)), st(0x2600));
        EXPECT_EQ(guest_rw(record(0) + F_FLAGS), FL_READ | FL_LINE);  // stdio is set up
        EXPECT_EQ(call_c(STACKSIZ), 252u);
        EXPECT_EQ(call_c(FREEMEM), guest_rl(st(0x08)) - st(0x2600));
        seen.push_back(at_main.argc);
    });
    EXPECT_GT(yields, 0);
}

TEST(CStart, NoParametersAndASystemStateModule) {
    saves_guard saves;
    start_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        place_module(0xa0);  // bit 5: system state
        guest_wl(0, 0x1000);
        start_process(0);
        EXPECT_EQ(at_main.argc, 1u);
        EXPECT_EQ(at_main.argv, std::vector<std::string>{"cdi_brimble"});
        EXPECT_EQ(guest_rl(st(0x1a)), 0x1000u);  // A4 was 0: the long at guest 0
        seen.push_back(at_main.argc);
    });
}

TEST(CStart, ExecBlockArgumentsEnvironmentAndName) {
    saves_guard saves;
    start_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        // Strings, the name marker, then Z0, one argument offset, Z1, one environment
        // offset and the final 0.
        put_bytes(AREA, std::string("first\0second\0HOME=/h0\0\xfc\x00", 24));
        guest_wl(AREA + 24, 28);
        put_bytes(AREA + 28, std::string("prog\0......." , 12));
        guest_wl(AREA + 40, 0);
        guest_wl(AREA + 44, 6);
        guest_wl(AREA + 48, 0);
        guest_wl(AREA + 52, 13);
        guest_wl(AREA + 56, 0);
        start_process(60);
        EXPECT_EQ(at_main.argc, 3u);
        EXPECT_EQ(at_main.argv, (std::vector<std::string>{"prog", "first", "second"}));
        EXPECT_EQ(at_main.environ, std::vector<std::string>{"HOME=/h0"});
        EXPECT_EQ(guest_rl(st(ENVIRON_STATIC)), AREA + 52);
        seen.push_back(at_main.argc);
        // No arguments beyond the first string and a word below Z0 that is not 0: argc 1,
        // and the module's own name without a marker.
        at_main = {};
        prepare_start(saves);
        put_bytes(AREA, std::string("only\0", 5) + std::string(35, 'x'));
        guest_wl(AREA + 40, 0);
        guest_wl(AREA + 44, 0);
        guest_wl(AREA + 48, 0);
        start_process(52);
        EXPECT_EQ(at_main.argc, 1u);
        EXPECT_EQ(at_main.argv, std::vector<std::string>{"cdi_brimble"});
        EXPECT_EQ(at_main.environ, std::vector<std::string>{});
        EXPECT_EQ(guest_rb(AREA + 39), 0u);
        seen.push_back(at_main.argc);
    });
}

TEST(CStart, StaticsFromTheDataModule) {
    saves_guard saves;
    start_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        constexpr uint32_t DATA_MODULE = 0x180000;
        uint32_t body = DATA_MODULE + 0x40;
        guest_wl(DATA_MODULE + 0x30, 0x40);
        guest_wl(body, 0x100);  // destination: static 0x100
        guest_wl(body + 4, 10);  // a word, then two longs
        uint8_t bytes[10] = {0xaa, 0xbb, 0, 0, 0, 0x10, 0, 0, 0, 0x20};
        for (uint32_t i = 0; i < 10; i++) guest_wb(body + 8 + i, bytes[i]);
        // Groups {high, count, lows}: code addresses get the program module's address, data
        // addresses the static base; an empty group is skipped.
        bztest::poke_words(body + 18, {0, 1, 0x102, 0, 0, 0, 1, 0x106, 1, 0, 1, 1, 0x0000, 0, 0});
        guest_wl(st(0x10000), 0x44);
        os9_register_module("cdi_brimble_data", DATA_MODULE, 0x200);
        os9_register_module("cdi_brimble", MODULE, 0x1c000);
        start_process(0);
        EXPECT_TRUE(at_main.ran);
        EXPECT_EQ(guest_rw(st(0x100)), 0xaabbu);
        EXPECT_EQ(guest_rl(st(0x102)), MODULE + 0x10);
        EXPECT_EQ(guest_rl(st(0x106)), st(0) + 0x20);
        EXPECT_EQ(guest_rl(st(0x10000)), st(0) + 0x44);
        seen.push_back(guest_rl(st(0x106)));
    });
}

TEST(CStart, MissingDataModuleLeavesTheStatics) {
    saves_guard saves;
    start_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        guest_wl(st(0x100), 0x12345678);
        start_process(0);
        EXPECT_TRUE(at_main.ran);
        EXPECT_EQ(guest_rl(st(0x100)), 0x12345678u);
        seen.push_back(1);
    });
}

// The command-line scan, in both modules: what the table holds after _initarg.
TEST(CStart, CommandLineScan) {
    struct scan_case {
        std::string text;
        uint32_t size;
        std::vector<std::string> args;
    };
    const scan_case cases[] = {
        {"a  'b c',d\rnot read", 11, {"a", "b c", "d"}},
        {"a \rzz", 5, {"a"}},          // between arguments a carriage return ends the scan
        {"p \"q r", 6, {"p", "q r"}},  // an unterminated quote takes the rest
        {"ab\rcd", 5, {"ab", "cd"}},    // a carriage return ends only the argument
        {"ab\r\rcd", 6, {"ab"}},
        {std::string("ab\0cd", 5), 5, {"ab", "cd"}},
        {"a,b\tc", 5, {"a", "b", "c"}},
        {"  ,\t", 4, {}},
        {"", 0, {}},
        {"one two three four", 18, {"one", "two", "three", "four"}},
    };
    for (const module_pcs* m : MODULES) {
        SCOPED_TRACE(m->module);
        both_ways(*m, [&](std::vector<uint64_t>& seen) {
            for (const scan_case& c : cases) {
                SCOPED_TRACE(c.text);
                put_bytes(AREA, c.text + std::string(4, '\0'));
                bztest::poke_string(AREA - 0x100, "me");
                uint32_t sp = cpu.a[7];
                guest_push32(0);
                guest_push32(AREA - 0x100);
                cpu.a[0] = AREA;
                cpu.d[5] = c.size;
                cpu.d[2] = 1;
                call_c(m == &GAME ? INITARG : BUMPER_INITARG);
                uint32_t argc = guest_rl(cpu.a[7]);
                std::vector<std::string> args = string_table(guest_rl(cpu.a[7] + 4));
                EXPECT_EQ(argc, c.args.size() + 1);
                std::vector<std::string> want{"me"};
                want.insert(want.end(), c.args.begin(), c.args.end());
                EXPECT_EQ(args, want);
                seen.push_back(argc);
                cpu.a[7] = sp;
            }
        });
    }
}

TEST(CStart, StackCheckLowersTheMarkAndEndsTheProcessBelowTheLimit) {
    struct copy {
        const module_pcs* module;
        uint32_t stkchec, overflow_text, exit_tag;
    } copies[] = {{&GAME, STKCHEC_PC, 0x1002ce, 0x10000}, {&BUMPER, 0x0e0170, 0x0e01f8, 0x20000}};
    for (const copy& c : copies) {
        SCOPED_TRACE(c.module->module);
        saves_guard saves;
        bztest::log_capture log;
        start_both_ways(saves, [&](std::vector<uint64_t>& seen) {
            cpu.a[6] = c.module->statics + 0x8000;
            auto mst = [&](uint32_t o) { return c.module->statics + o; };
            bztest::poke_string(c.overflow_text, "**** STACK OVERFLOW ****\r");
            guest_wl(mst(0x04), 0x3f0000);  // limit
            guest_wl(mst(0x08), 0x3ff000);  // low-water mark
            cpu.d[1] = 0x1234abcd;
            uint32_t a7 = cpu.a[7] - 4;  // as _stkchec sees it after the call
            EXPECT_EQ(call_c(c.stkchec, {uint32_t(-0x100)}), a7 - 0x100);  // above the mark: no change
            EXPECT_EQ(guest_rl(mst(0x08)), 0x3ff000u);
            EXPECT_EQ(call_c(c.stkchec, {uint32_t(-0x8000)}), a7 - 0x8000);
            EXPECT_EQ(guest_rl(mst(0x08)), a7 - 0x8000);  // lowered
            EXPECT_EQ(cpu.d[1], 0x1234abcdu);
            EXPECT_EQ(at_main.exit_status, 0xffffffffu);
            call_c(c.stkchec, {uint32_t(-0x10000)});  // below the limit
            EXPECT_EQ(at_main.exit_status, c.exit_tag | 2);  // _exit with 2
            seen.push_back(1);
        });
        EXPECT_TRUE(log.contains("[console] **** STACK OVERFLOW ****"));
    }
}

TEST(CStart, TrapFifteenLinksItsHandlerAndRunsTheTrapAgain) {
    saves_guard saves;
    start_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        bztest::poke_string(0x100315, "math");
        uint32_t sp = cpu.a[7];
        guest_push32(bztest::SENTINEL_PC + 4);  // the pc after the trap
        guest_push16(0x80 + 4 * 15);            // vector offset
        guest_push16(0);
        cpu.d[0] = 0x11, cpu.a[0] = 0x22;
        call_c(TRAPINIT);
        EXPECT_EQ(cpu.a[7], sp);
        EXPECT_EQ(cpu.d[0], 0x11u);
        EXPECT_EQ(cpu.a[0], 0x22u);
        seen.push_back(1);
    });
}

}  // namespace
