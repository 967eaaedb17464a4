// Video set-up and palette loading with the library stand-ins: the tables, links and FCT
// programs as the display model receives them, the composition mode from the CSD's
// parameter text, the video memory regions, and the exits on failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recompiled/game/display/display.h"
#include "tests/game/game_fixture.h"

namespace {

using gametest::answer;
using gametest::lib_call;
using gametest::w;
namespace lib = game::lib;
// Base of the guest context. The tests read and write its fields as C plus a decimal offset: +0
// holds the path, +106 the word-sized flag that set_comp_mode writes, and +108 and up the region
// pointers.
constexpr uint32_t C = gametest::CONTEXT;

constexpr uint32_t INIT_VIDEO = 0x113c58, INIT_VIDENV = 0x113878, SET_COMP_MODE = 0x113cf6,
                   INIT_VIDMEM = 0x113dc4, SET_UP_CLUT = 0x113ffc;
// The path that the faked open hands out. Its value also turns up as an expected argument of the
// device calls, which shows the path was passed on.
constexpr uint32_t PATH = 5;
// Filler of both expected programs: an entry that program_a or program_b does not set must hold
// this word, not zero.
constexpr uint32_t NOP = 0x10000000;
// Error numbers that failing answers carry as their third member; the tests then look for the same
// number in D0 of exit.
constexpr uint32_t E_BPNUM = 0xc9, E_NOMEM = 0xcf, E_UNIT = 0xf0;

// The two tokens of the program module: each text and the text whose length is compared.
void tokens() {
    // The texts lie back to back with room for a final zero: "NT" takes 3 bytes, so 0x114142 + 3 =
    // 0x114145, and "PAL" takes 4, so 0x114148 + 4 = 0x11414c.
    bztest::poke_string(0x114142, "NT");
    bztest::poke_string(0x114145, "NT");
    bztest::poke_string(0x114148, "PAL");
    bztest::poke_string(0x11414c, "PAL");
}

// Kept at namespace scope because the captureless lambdas in device() and the test bodies read
// them when the guest runs. Each device() call sets them anew, so it must come before any use.
uint32_t name_text, param_text;
// A video device "/vid" with the parameter text given, opened as PATH.
void device(const std::string& params) {
    gametest::use_display_model();
    tokens();
    name_text = gametest::heap_text("/vid");
    param_text = gametest::heap_text(params);
    // Answers a name just for the arguments 3 and 1. Any other pair gets 0, the same answer that
    // the failure test uses for a missing CSD line.
    w().answers[lib::csd_devname] = [](const lib_call& c) {
        return answer{c.d0 == 3 && c.d1 == 1 ? name_text : 0};
    };
    // Compares guest addresses, not characters: a different string, or even a second copy of
    // "/vid", gets 0 and so has no parameter text.
    w().answers[lib::csd_devparam] = [](const lib_call& c) {
        return answer{c.d0 == name_text ? param_text : 0};
    };
    w().answers[lib::open] = [](const lib_call&) { return answer{PATH}; };
}

// Expected first program of 151 entries. Two runs of 64 are left as filler for palette colours,
// each right after a 0xC3 word: 20 + 1 + 64 = 85 and 85 + 1 + 64 = 150. set_up_clut later writes
// entries 21 to 84 and 86 to 149, so moving an entry here affects both routines.
std::vector<uint32_t> program_a() {
    std::vector<uint32_t> v(151, NOP);
    uint32_t head[] = {0xC1800805, 0xC2000000, 0xC0081313, 0x78000400, 0xDB000000, 0xC4FFFFFF, 0xC7000000,
                       0xCA808080, 0xD8000004, 0xD9000001, 0xD7000000, 0xD6000000, 0xD5000000, 0xD4000000,
                       0xD3000000, 0xD2000000, 0xD1000000, 0xD0000000};
    for (size_t i = 0; i < std::size(head); i++) v[i] = head[i];
    v[20] = 0xC3000000, v[85] = 0xC3000001, v[150] = 0xC0081010;
    return v;
}
// Expected second program, with the same length and the same two palette runs after entries 20 and
// 85, so one loader can serve either table. Entries 0 to 2, 8 and 150 stay filler here, unlike in
// program_a where they are set.
std::vector<uint32_t> program_b() {
    std::vector<uint32_t> v(151, NOP);
    v[3] = 0x78000400, v[4] = 0xDC000000, v[5] = 0xC6000000, v[6] = 0xC9000000, v[7] = 0xCB808080;
    v[9] = 0xDA000001, v[20] = 0xC3000002, v[85] = 0xC3000003;
    return v;
}

// Looks up the logged call to a routine that should be called exactly once. A wrong count fails
// the test without stopping it: no call gives null, which the caller must check, and several give
// the first. The pointer leads into the call log, so use it before more guest code runs.
const lib_call* only_call(uint32_t pc) {
    auto at = w().calls_to(pc);
    EXPECT_EQ(at.size(), 1u) << std::hex << pc;
    return at.empty() ? nullptr : &w().calls[at[0]];
}

TEST(VideoSetUp, InitVidenvCreatesLinksAndWritesBothPrograms) {
    gametest::both_ways([] { device("1,2"); }, [](std::vector<uint64_t>& seen) {
        // Earlier contents of the tables are replaced whole.
        EXPECT_EQ(bztest::call_c(INIT_VIDENV), name_text);
        EXPECT_EQ(guest_rl(C + 0), PATH);
        // Both kinds of table are numbered from 1, as the fct and lct checks below show, so the
        // four ids read 1, 2, 1, 2.
        EXPECT_EQ(guest_rl(C + 90), 1u);
        EXPECT_EQ(guest_rl(C + 94), 2u);
        EXPECT_EQ(guest_rl(C + 98), 1u);
        EXPECT_EQ(guest_rl(C + 102), 2u);
        EXPECT_EQ(w().fct[1], program_a());
        EXPECT_EQ(w().fct[2], program_b());
        // The two numbers are half the sizes 560 and 8 that the dc_crlct calls ask for.
        EXPECT_EQ(w().lct[1], 280u);
        EXPECT_EQ(w().lct[2], 4u);
        std::vector<uint32_t> order;
        for (auto& c : w().calls) order.push_back(c.pc);
        // The fixed indices below rest on this order: 7 and 8 are dc_crfct, 9 and 10 dc_crlct, 11
        // dc_llnk, 12 and 13 dc_flnk, 14 and 15 dc_wrfct. Entries 2 to 6 are the calls that
        // set_comp_mode makes, so a change there shifts all the later ones.
        EXPECT_EQ(order, (std::vector<uint32_t>{lib::csd_devname, lib::open, lib::csd_devparam, lib::free,
                                                lib::dc_setcmp, lib::pt_org, lib::dc_intl, lib::dc_crfct,
                                                lib::dc_crfct, lib::dc_crlct, lib::dc_crlct, lib::dc_llnk,
                                                lib::dc_flnk, lib::dc_flnk, lib::dc_wrfct, lib::dc_wrfct}));
        auto& calls = w().calls;
        EXPECT_EQ(calls[1].d0, name_text);
        EXPECT_EQ(calls[1].d1, 3u);
        // Arguments after D0 and D1 are logged in s[], starting at s[0]. The two calls differ in
        // D1 alone, 0 and then 1.
        uint32_t crfct[] = {calls[7].d1, calls[7].s[0], calls[7].s[1], calls[8].d1, calls[8].s[0], calls[8].s[1]};
        EXPECT_EQ(std::vector<uint32_t>(crfct, crfct + 6), (std::vector<uint32_t>{0, 151, 0, 1, 151, 0}));
        uint32_t crlct[] = {calls[9].d1, calls[9].s[0], calls[9].s[1], calls[10].d1, calls[10].s[0], calls[10].s[1]};
        EXPECT_EQ(std::vector<uint32_t>(crlct, crlct + 6), (std::vector<uint32_t>{0, 560, 0, 1, 8, 0}));
        const lib_call& ll = calls[11];
        EXPECT_EQ(std::vector<uint32_t>({ll.d0, ll.d1, ll.s[0], ll.s[1], ll.s[2]}),
                  (std::vector<uint32_t>{PATH, 2, 6, 2, 6}));
        EXPECT_EQ(std::vector<uint32_t>({calls[12].d1, calls[12].s[0], calls[12].s[1]}),
                  (std::vector<uint32_t>{1, 1, 0}));
        EXPECT_EQ(std::vector<uint32_t>({calls[13].d1, calls[13].s[0], calls[13].s[1]}),
                  (std::vector<uint32_t>{2, 2, 0}));
        // Each write starts at entry 0 and covers all 151 entries, which is why nothing of a
        // table's earlier contents can survive.
        for (int i : {14, 15}) {
            EXPECT_EQ(calls[i].d0, PATH);
            EXPECT_EQ(calls[i].s[0], 0u);
            EXPECT_EQ(calls[i].s[1], 151u);
        }
        seen.push_back(calls.size());
        gametest::expect_kept();
    });
}

TEST(VideoSetUp, InitVidenvStopsAtEachFailure) {
    // fail_call counts from 0 among the calls to fail_pc alone, while calls is the length of the
    // whole log when the routine gives up. The second dc_flnk, for instance, is log entry 13, so
    // 14 calls are expected.
    struct { const char* what; uint32_t fail_pc; int fail_call; size_t calls; } cases[] = {
        {"no video line in the CSD", lib::csd_devname, 0, 1},
        {"the device does not open", lib::open, 0, 2},
        {"a table cannot be made", lib::dc_crlct, 1, 11},  // all four made, then tested
        {"the line link fails", lib::dc_llnk, 0, 12},
        {"the second frame link fails", lib::dc_flnk, 1, 14},
    };
    for (auto& c : cases) {
        gametest::both_ways([&] {
            device("");
            // Fetched before it is replaced, so calls ahead of the failing one still get their
            // usual answer. It may be empty, in which case the lambda answers 0.
            auto normal = w().answers[c.fail_pc];
            // Captures by value because the lambda is called after this set-up has returned. The
            // counter n lives in the lambda and starts from 0 with each set-up.
            w().answers[c.fail_pc] = [normal, c, n = 0](const lib_call& call) mutable {
                // csd_devname reports failure as 0, the other routines as -1 with an errno.
                if (n++ == c.fail_call) return c.fail_pc == lib::csd_devname ? answer{0} : answer{0xffffffff, false, E_UNIT};
                return normal ? normal(call) : answer{0};
            };
        }, [&](std::vector<uint64_t>&) {
            EXPECT_EQ(bztest::call_c(INIT_VIDENV), 0xffffffffu) << c.what;
            EXPECT_EQ(w().calls.size(), c.calls) << c.what;
            if (c.fail_pc == lib::csd_devname) {
                // The routine stops before it stores a path, so the field keeps its initial zero.
                EXPECT_EQ(guest_rl(C + 0), 0u);
            }
            if (c.fail_pc == lib::open) {
                // The result of open is stored before it is tested, so -1 stays in the context.
                // init_video later hands that value to gc_hide.
                EXPECT_EQ(guest_rl(C + 0), 0xffffffffu);
            }
        });
    }
}

TEST(VideoSetUp, SetCompModeFindsTheTokensAnywhereAndCaseSensitively) {
    // Without a token the mode is 1 and the flag 0. "NT" gives mode 0 with flag 0, "PAL" mode 0
    // with flag 1, and PAL decides when both occur, whichever comes first: "NT PAL" and
    // "aPALb,NTSC" both give 0 and 1.
    struct { const char* params; uint32_t mode; uint16_t flag; } cases[] = {
        {"1,2 mono", 1, 0},  {"NT", 0, 0},          {"x,PAL", 0, 1},    {"NT PAL", 0, 1},
        {"aPALb,NTSC", 0, 1}, {"nt pal", 1, 0},     {"", 1, 0},         {"N", 1, 0},
    };
    for (auto& c : cases) {
        long yields = gametest::both_ways([&] {
            device(c.params);
            // Carries 3 in bits 16 to 23 and 5 in the low byte, the two numbers expected in
            // pt_org's D1 and s[0] below. The 1 in between must not show up in either.
            w().answers[lib::dc_setcmp] = [](const lib_call&) { return answer{0x00030105}; };
        }, [&](std::vector<uint64_t>& seen) {
            // Neither 0 nor 1, so a flag that is never written cannot pass the check.
            guest_ww(C + 106, 0x7777);
            EXPECT_EQ(bztest::call_c(SET_COMP_MODE, {name_text, C + 106, PATH}), 0u);
            EXPECT_EQ(guest_rw(C + 106), c.flag) << c.params;
            const lib_call* setcmp = only_call(lib::dc_setcmp);
            const lib_call* org = only_call(lib::pt_org);
            const lib_call* intl = only_call(lib::dc_intl);
            const lib_call* freed = only_call(lib::free);
            // Guards the dereferences below, since only_call returns null when the routine was not
            // called.
            ASSERT_TRUE(setcmp && org && intl && freed);
            EXPECT_EQ(setcmp->d0, PATH);
            EXPECT_EQ(setcmp->d1, c.mode) << c.params;
            EXPECT_EQ(std::vector<uint32_t>({org->d0, org->d1, org->s[0]}), (std::vector<uint32_t>{PATH, 3, 5}));
            EXPECT_EQ(std::vector<uint32_t>({intl->d0, intl->d1}), (std::vector<uint32_t>{PATH, 0}));
            EXPECT_EQ(freed->d0, param_text);
            seen.push_back(c.mode);
            gametest::expect_kept();
        });
        // "" and "N" are left out: they are shorter than both tokens, so there is no position at
        // which one could match.
        if (std::string(c.params).size() > 1) {
            EXPECT_GT(yields, 0);
        }
    }
}

TEST(VideoSetUp, SetCompModeWithoutParametersOrWithAFailingModeReturnsMinusOne) {
    // No CSD line for the name: the flag keeps its value and nothing else is called.
    gametest::both_ways([] { device("PAL"); }, [](std::vector<uint64_t>&) {
        guest_ww(C + 106, 0x1234);
        // The text "/other" has an address that csd_devparam does not know, so it answers 0 and
        // its own call is the single one in the log.
        EXPECT_EQ(bztest::call_c(SET_COMP_MODE, {gametest::heap_text("/other"), C + 106, PATH}), 0xffffffffu);
        EXPECT_EQ(guest_rw(C + 106), 0x1234);
        EXPECT_EQ(w().calls.size(), 1u);
    });
    // dc_setcmp fails: the flag is written and the text freed already.
    gametest::both_ways([] {
        device("PAL");
        w().answers[lib::dc_setcmp] = [](const lib_call&) { return answer{0xffffffff, false, E_UNIT}; };
    }, [](std::vector<uint64_t>&) {
        EXPECT_EQ(bztest::call_c(SET_COMP_MODE, {name_text, C + 106, PATH}), 0xffffffffu);
        EXPECT_EQ(guest_rw(C + 106), 1);
        EXPECT_EQ(w().calls_to(lib::free).size(), 1u);
        EXPECT_TRUE(w().calls_to(lib::pt_org).empty());
    });
}

// init_video: the four device calls in order, each -1 ending in exit with its errno.
TEST(VideoSetUp, InitVideoStartsTheDisplayAndExitsOnAFailedCall) {
    // A fail_pc of 0 is the run in which nothing fails.
    struct { uint32_t fail_pc; } cases[] = {{0}, {lib::gc_hide}, {lib::pt_org}, {lib::pt_pos}, {lib::dc_exec}};
    for (auto& c : cases) {
        gametest::both_ways([&] {
            device("");
            // Must follow device(), which installs the normal answers. When pt_org is the failing
            // routine, set_comp_mode's earlier call fails too, yet init_video still has to reach
            // gc_hide and its own pt_org.
            if (c.fail_pc) w().answers[c.fail_pc] = [](const lib_call&) { return answer{0xffffffff, false, E_UNIT}; };
            w().answers[lib::exit] = [](const lib_call&) { return answer{0, true}; };
        }, [&](std::vector<uint64_t>&) {
            uint32_t r = bztest::call_c(INIT_VIDEO);
            // Keeps the start-up calls and exit; the other calls of init_videnv are checked in its
            // own test.
            std::vector<uint32_t> order;
            for (auto& call : w().calls)
                if (call.pc == lib::gc_hide || call.pc == lib::pt_org || call.pc == lib::pt_pos ||
                    call.pc == lib::dc_exec || call.pc == lib::exit)
                    order.push_back(call.pc);
            std::vector<uint32_t> want = {lib::gc_hide, lib::pt_org, lib::pt_pos, lib::dc_exec};
            // Cuts the list after the failing call and appends exit. For pt_pos this gives
            // gc_hide, pt_org, pt_pos, exit.
            if (c.fail_pc) {
                while (want.back() != c.fail_pc) want.pop_back();
                want.push_back(lib::exit);
                EXPECT_EQ(w().calls.back().d0, E_UNIT) << "exit(errno)";
            } else {
                EXPECT_EQ(r, name_text);
                gametest::expect_kept();
            }
            // pt_org is the second one of set_comp_mode's and the first of init_video's.
            order.erase(order.begin());
            EXPECT_EQ(order, want);
            if (!c.fail_pc) {
                auto& calls = w().calls;
                const lib_call& pos = calls[calls.size() - 2];
                EXPECT_EQ(std::vector<uint32_t>({pos.d0, pos.d1, pos.s[0]}), (std::vector<uint32_t>{PATH, 383, 234}));
                const lib_call& exec = calls.back();
                EXPECT_EQ(std::vector<uint32_t>({exec.d0, exec.d1, exec.s[0]}), (std::vector<uint32_t>{PATH, 1, 2}));
            }
        });
    }
}

TEST(VideoSetUp, AVideoDeviceThatCannotBeOpenedEndsInExitWithTheFailedCallsErrno) {
    gametest::both_ways([] {
        device("");
        // open and gc_hide fail with different errors so that the number reaching exit tells them
        // apart. init_video does not stop when init_videnv returns -1, so the later cursor error
        // is the one reported.
        w().answers[lib::open] = [](const lib_call&) { return answer{0xffffffff, false, E_UNIT}; };
        // The cursor call on path -1 fails with its own error.
        w().answers[lib::gc_hide] = [](const lib_call& c) {
            return c.d0 == 0xffffffff ? answer{0xffffffff, false, E_BPNUM} : answer{0};
        };
        w().answers[lib::exit] = [](const lib_call&) { return answer{0, true}; };
    }, [](std::vector<uint64_t>&) {
        bztest::call_c(INIT_VIDEO);
        ASSERT_EQ(w().calls.back().pc, lib::exit);
        EXPECT_EQ(w().calls.back().d0, E_BPNUM);
    });
}

TEST(VideoSetUp, InitVidmemCarvesTheTwoBlocksIntoTheirRegions) {
    gametest::both_ways([] {
        // The two requests differ in D1, 0x80 or 0x81, and get far-apart addresses, so a pointer
        // taken from the wrong block shows at once.
        w().answers[lib::srqcmem] = [](const lib_call& c) { return answer{c.d1 == 0x80 ? 0x200000u : 0x300000u}; };
    }, [](std::vector<uint64_t>&) {
        bztest::call_c(INIT_VIDMEM);
        auto& calls = w().calls;
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(std::make_pair(calls[0].d0, calls[0].d1), std::make_pair(431392u, 0x80u));
        EXPECT_EQ(std::make_pair(calls[1].d0, calls[1].d1), std::make_pair(370226u, 0x81u));
        // Each row is a context field, the base of its block and the offset inside it. Offsets
        // rise within a block though field numbers do not: +112 lies below +108. The last region
        // of the first block fills it exactly: 0x4EA74 is 322164, and 431392 - 322164 = 109228,
        // the same as the distance from +112 to +108.
        struct { uint32_t field, block, offset; } regions[] = {
            {552, 0x200000, 0x00000}, {548, 0x200000, 0x0A000}, {112, 0x200000, 0x33FC8}, {108, 0x200000, 0x4EA74},
            {556, 0x300000, 0x00000}, {560, 0x300000, 0x1B800}, {564, 0x300000, 0x20000}, {140, 0x300000, 0x22800},
            {144, 0x300000, 0x29400}, {116, 0x300000, 0x39B44}, {156, 0x300000, 0x545F0}, {152, 0x300000, 0x54F04},
            {592, 0x300000, 0x55818}, {572, 0x300000, 0x55980}, {576, 0x300000, 0x56632}, {580, 0x300000, 0x56672},
            {584, 0x300000, 0x56706}, {588, 0x300000, 0x5A21A}};
        for (auto& r : regions) EXPECT_EQ(guest_rl(C + r.field), r.block + r.offset) << "+" << r.field;
        EXPECT_EQ(0x5A21Au + 1048, 370226u);  // the last region runs to the end of block B
        gametest::expect_kept();
    });
}

TEST(VideoSetUp, InitVidmemEndsInExitWhenARequestIsRefused) {
    for (int refused : {0, 1}) {
        gametest::both_ways([&] {
            // Refuses the request whose number, from 0, equals refused; the other one succeeds at
            // 0x200000.
            w().answers[lib::srqcmem] = [refused, n = 0](const lib_call&) mutable {
                return n++ == refused ? answer{0xffffffff, false, E_NOMEM} : answer{0x200000};
            };
            w().answers[lib::exit] = [](const lib_call&) { return answer{0, true}; };
        }, [&](std::vector<uint64_t>&) {
            bztest::call_c(INIT_VIDMEM);
            ASSERT_EQ(w().calls.back().pc, lib::exit);
            EXPECT_EQ(w().calls.back().d0, E_NOMEM);
            // One granted request at most, the refused one and exit: 2 calls when the first is
            // refused, 3 when the second is.
            EXPECT_EQ(w().calls.size(), size_t(refused + 2));
            // Nothing is derived from the refused block.
            EXPECT_EQ(guest_rl(C + (refused ? 556 : 552)), 0u);
            // These fields lie at a nonzero offset in their block, so adding that offset to a
            // refused result of -1 would leave a nonzero pointer here.
            EXPECT_EQ(guest_rl(C + (refused ? 140 : 108)), 0u);
        });
    }
}

// set_up_clut: a random palette into a table; three calls.
TEST(PaletteLoading, APaletteBecomesTheKeyAndTheColourLoadsOfEitherTable) {
    for (uint32_t fct : {1u, 2u}) {
        long yields = gametest::both_ways([&] {
            gametest::use_display_model();
            w().fct[1] = std::vector<uint32_t>(151, 0x11111111);
            w().fct[2] = std::vector<uint32_t>(151, 0x22222222);
            // Differs from the path 9 passed in D0, so the log shows which of the two each call
            // used.
            guest_wl(C + 0, PATH);
            gametest::rng r{fct};
            // 384 bytes are 128 colours of 3 bytes, 64 for each run.
            for (uint32_t i = 0; i < 384; i++) guest_wb(0x310000 + i, r.next());
        }, [&](std::vector<uint64_t>& seen) {
            std::vector<uint32_t> want = w().fct[fct];
            // Packs three successive bytes into the low 24 bits, first byte highest. Colour 64,
            // the first of the second run, starts at 0x310000 + 192.
            auto rgb = [](uint32_t i) {
                return uint32_t(guest_rb(0x310000 + 3 * i)) << 16 | guest_rb(0x310000 + 3 * i + 1) << 8 |
                       guest_rb(0x310000 + 3 * i + 2);
            };
            // Entry 5 takes colour 0, which is also loaded as the first colour of the first run.
            want[5] = 0xC4000000 | rgb(0);
            for (uint32_t i = 0; i < 64; i++) {
                // The top byte restarts at 0x80 for the second run and ends at 0xBF in both. With
                // i = 1, entry 22 is 0x81 with colour 1 and entry 87 is 0x81 with colour 65; entry
                // 85 between the runs is left alone.
                want[21 + i] = (0x80 + i) << 24 | rgb(i);
                want[86 + i] = (0x80 + i) << 24 | rgb(64 + i);
            }
            // D0 is another path: the key goes through +0, the runs through D0.
            EXPECT_EQ(bztest::call_c(SET_UP_CLUT, {9, fct, 0x310000}), 0u);
            EXPECT_EQ(w().fct[fct], want);
            auto& calls = w().calls;
            ASSERT_EQ(calls.size(), 3u);
            EXPECT_EQ(std::vector<uint32_t>({calls[0].pc, calls[0].d0, calls[0].d1, calls[0].s[0]}),
                      (std::vector<uint32_t>{lib::dc_wrfi, PATH, fct, 5}));
            EXPECT_EQ(std::vector<uint32_t>({calls[1].pc, calls[1].d0, calls[1].s[0], calls[1].s[1]}),
                      (std::vector<uint32_t>{lib::dc_wrfct, 9, 21, 64}));
            EXPECT_EQ(std::vector<uint32_t>({calls[2].pc, calls[2].d0, calls[2].s[0], calls[2].s[1]}),
                      (std::vector<uint32_t>{lib::dc_wrfct, 9, 86, 64}));
            seen.push_back(want[21]);
            gametest::expect_kept();
        });
        EXPECT_GT(yields, 0);
    }
}

TEST(PaletteLoading, AnUnknownTableWritesNothing) {
    gametest::both_ways([] {
        gametest::use_display_model();
        w().fct[1] = std::vector<uint32_t>(151, NOP);
        guest_wl(C + 0, PATH);
    }, [](std::vector<uint64_t>&) {
        // Table 6 was never made. The result is -1 and errno is set, but a failed write does not
        // cut the routine short: all three calls are still made.
        EXPECT_EQ(bztest::call_c(SET_UP_CLUT, {PATH, 6, 0x310000}), 0xffffffffu);
        EXPECT_EQ(guest_rl(gametest::ERRNO), 188u);
        EXPECT_EQ(w().fct[1], std::vector<uint32_t>(151, NOP));
        EXPECT_EQ(w().calls.size(), 3u);
    });
}

}  // namespace
