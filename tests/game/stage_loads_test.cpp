// The full and the reduced stage loads (their calls for both players, the modes 0, -1 and
// a bonus, both display modes, the failing display start), the easter-egg cell of the
// room, and the loading screen's stage and date lines over fixture case tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>

#include "runtime/options.h"
#include "tests/game/stage_fixture.h"

namespace {

using namespace stagetest;
namespace fp = game::flowpc;

// Calls that trace filters on when a run is compared with expected_load. It also names sp::exit,
// which stub_loaders answers separately because a failing display start has to end there.
const std::set<uint32_t> LOADER_CALLS = {fp::cd_dat,      fp::cd_wait, fp::cd_play, fp::cd_clut,
                                         fp::cd_av_v,     sp::bonus,   sp::fade,    sp::unfade,
                                         sp::dc_wrfi,     sp::dc_wrli, sp::exit,    sp::set_up_clut,
                                         fp::getAFXsizes};
// Gives each traced loader call an answer, so that a load test looks only at the order and
// arguments of the calls. It goes first in a setup that wants a different answer for one of them,
// as the failing dc_wrli case does.
void stub_loaders() {
    stub({fp::cd_dat, fp::cd_wait, fp::cd_play, fp::cd_clut, fp::cd_av_v, sp::bonus, sp::fade, sp::unfade,
          sp::dc_wrfi, sp::dc_wrli, sp::set_up_clut, fp::getAFXsizes});
    w().answers[sp::exit] = [](const lib_call&) { return answer{0, true}; };
}

// Upper half put on both word arguments. The expected calls are built from the clean values, so a
// loader that used the whole long would fail: mode 0 arrives as 0xabcd0000, which is nonzero as a
// long but zero as a word.
constexpr uint32_t WORD_NOISE = 0xabcd0000;

// Builds the call list in order; each entry holds the routine, D0, D1 and then the stack
// arguments. S repeats the stage numbers the test writes into the two player records, 3 and 5, and
// m is the mode sign-extended to a long, so -1 is expected as 0xffffffff.
std::vector<call> expected_load(bool all, uint32_t p, int32_t mode, bool skip, bool fails) {
    uint32_t S = p ? 5 : 3, m = uint32_t(mode), ctx = C;
    std::vector<call> v{{fp::cd_dat, 2, 4 * S, {BLK556, ENDS576 | 0x80000000}}};
    if (mode) v.push_back({sp::unfade, 1, 2, {}});
    v.push_back({fp::cd_wait, 0, 0, {}});
    // Built once because both loads make this call, but at different points: after the display is
    // set up in the full load, straight after the first wait in the reduced one. The index is 25
    // for player 0 (8 * 3 + 1) and 42 for player 1 (8 * 5 + 1 + 1).
    call palette{fp::cd_clut, 1, 8 * S + 1 + p, {PAL152 | 0x80000000, BUF108 | 0x80000000, 0}};
    if (all) {
        v.push_back({fp::cd_play, 1, 0x100, {8 * S + 6, FX548 | 0x80000000, 0, 0}});
        // Mode 0 has no earlier bonus call; other modes get this one with 30 and D1 at -1, before
        // the call with 20 that every mode makes.
        if (mode) v.push_back({sp::bonus, ctx, 0xffffffff, {30, m}});
        v.push_back({fp::cd_wait, 0, 0, {}});
        v.push_back({sp::bonus, ctx, m, {20, m}});
        v.push_back({sp::fade, 2, 2, {}});
        v.push_back({sp::dc_wrfi, PATH, FCT_A, {3, 0x78000400}});
        v.push_back({sp::dc_wrfi, PATH, FCT_B, {3, 0x78000400}});
        // The display start carries the low 24 bits of the buffer address under 0x40000000. With
        // display mode 0 (skip) it begins 7680 bytes further into the buffer.
        v.push_back({sp::dc_wrli, PATH, LCT_B, {2, 7, (0x40000000 | (BUF116 & 0xffffff)) + (skip ? 7680 : 0)}});
        // The error code 61 from dc_wrli must reach exit in D0, and nothing that follows in a good
        // load may be called, so the list stops here.
        if (fails) {
            v.push_back({sp::exit, 61, 0, {}});
            return v;
        }
        v.push_back({fp::getAFXsizes, 0, 0, {}});
        v.push_back(palette);
        v.push_back({fp::cd_wait, 0, 0, {}});
        v.push_back({fp::cd_av_v, 1, 8 * S + 3, {PAL156 | 0x80000000, BUF116 | 0x80000000, BUF144 | 0x80000000}});
        v.push_back({fp::cd_wait, 0, 0, {}});
        v.push_back({sp::set_up_clut, PATH, FCT_B, {PAL156 | 0x80000000}});
    } else {
        v.push_back(palette);
        // In the reduced load the early bonus call brings its own wait. With mode 0 both drop out,
        // and the palette read is followed directly by the bonus call with 20.
        if (mode) {
            v.push_back({sp::bonus, ctx, 0xffffffff, {30, m}});
            v.push_back({fp::cd_wait, 0, 0, {}});
        }
        v.push_back({sp::bonus, ctx, m, {20, m}});
        v.push_back({sp::fade, 1, 2, {}});
        v.push_back({fp::cd_wait, 0, 0, {}});
    }
    return v;
}

// D0 and D1 of calls without arguments are whatever the routine left there: compare them
// only where the call takes them.
void blank_free_registers(std::vector<call>& v) {
    // Must be applied to the recorded and the expected list alike, or the zeros on one side would
    // not match. For exit only D1 is cleared, so the 61 in D0 is still compared.
    for (call& c : v)
        if (c.pc == fp::cd_wait || c.pc == fp::getAFXsizes) c.d0 = c.d1 = 0;
        else if (c.pc == sp::exit) c.d1 = 0;
}

TEST(StageLoads, CallsForEachPlayerModeAndDisplayMode) {
    for (bool all : {true, false})
        for (uint32_t p : {0u, 1u})
            for (int32_t mode : {0, -1, 7})
                for (bool skip : {true, false})
                    for (bool fails : {false, true}) {
                        // Only the full load starts the display, so the failure has no meaning for
                        // the reduced one. Modes 0 and -1 already cover failing with and without
                        // the early bonus call, which leaves 12 good and 8 failing full loads and
                        // 12 reduced ones.
                        if (fails && (!all || mode == 7)) continue;
                        SCOPED_TRACE(testing::Message() << (all ? "load_all" : "load_min") << " p " << p << " mode "
                                                        << mode << " skip " << skip << " fails " << fails);
                        gametest::both_ways(
                            [&] {
                                prepare_stage();
                                stub_loaders();
                                // Replaces the plain answer that stub_loaders has just set for
                                // dc_wrli, so it has to come after that call.
                                if (fails)
                                    w().answers[sp::dc_wrli] = [](const lib_call&) {
                                        return answer{0xffffffff, false, 61};
                                    };
                                // These are the values expected_load uses as S; change them
                                // together.
                                guest_ww(rec(0) + 2, 3);
                                guest_ww(rec(1) + 2, 5);
                                guest_ww(C + G::display_mode, skip ? 0 : 1);
                            },
                            [&](std::vector<uint64_t>& seen) {
                                bztest::call_c(all ? sp::load_all : sp::load_min,
                                               {WORD_NOISE | p, WORD_NOISE | (uint32_t(mode) & 0xffff)});
                                std::vector<call> got = trace(LOADER_CALLS, expected_load(all, p, mode, skip, fails));
                                blank_free_registers(got);
                                std::vector<call> want = expected_load(all, p, mode, skip, fails);
                                blank_free_registers(want);
                                expect_same(got, want, seen);
                                // A failing run is expected to end in the exit call, so this check
                                // is made only for loads that run to their end.
                                if (!fails) gametest::expect_kept(0x0003);
                            });
                    }
}

// One call of room_eegg_init and the three fields it should leave. The cell word holds the row in
// bits 3-5, the column in bits 6-8 and the kind in bits 12-15: 0x71a0 is row 4, column 6, kind 7.
struct eegg_case {
    uint32_t cell, type;
    uint32_t egg, marked;  // expected +1348, +1344 (cell addresses as offsets into the layout, or 0)
    uint16_t kind;         // expected +1342
};
// NONE means the routine must have cleared the field; KEPT_KIND means it must not have written the
// kind at all.
constexpr uint32_t NONE = 0, KEPT_KIND = 0x5a5a;
// Guest address of a layout cell: 18 bytes of lead, then rows of seven words. cell(2, 3) is LAYOUT
// + 52. Column 7 is not clipped, so cell(7, 7) gives LAYOUT + 130, the same address as row 8,
// column 0.
uint32_t cell(uint32_t r, uint32_t c) { return LAYOUT + 18 + 14 * r + 2 * c; }

TEST(RoomEegg, TypesMarkOrClearTheCells) {
    // Type 3 stores the address in the first field, type 4 stores it in the second together with
    // the kind, and other types store neither. Whichever address field is not set must become 0,
    // while the kind changes for type 4 only.
    const eegg_case cases[] = {
        {0x0000 | (2 << 3) | (3 << 6), 3, cell(2, 3), NONE, KEPT_KIND},
        {0x7000 | (4 << 3) | (6 << 6), 4, NONE, cell(4, 6), 7},
        {0xf000 | (1 << 3) | (0 << 6), 4, NONE, cell(1, 0), 15},          // bit 15: kind 8-15, no sign
        {0xffff8000 | (0 << 3) | (1 << 6), 4, NONE, cell(0, 1), 8},
        {(7 << 3) | (7 << 6), 3, cell(7, 7), NONE, KEPT_KIND},            // past the table: stored as computed
        {(5 << 3), 4, NONE, cell(5, 0), 0},
        {(6 << 3) | (2 << 6), 3, cell(6, 2), NONE, KEPT_KIND},
        {(2 << 3) | (3 << 6), 0x0103, NONE, NONE, KEPT_KIND},             // low byte 3, word above 255
        {(2 << 3) | (3 << 6), 0x0104, NONE, NONE, KEPT_KIND},
        {(2 << 3) | (3 << 6), 0, NONE, NONE, KEPT_KIND},
        {(2 << 3) | (3 << 6), 5, NONE, NONE, KEPT_KIND},
        {(2 << 3) | (3 << 6), 0xffff0003, cell(2, 3), NONE, KEPT_KIND},  // only the low word counts
    };
    for (const eegg_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_stage();
                // Nonzero starting values, so that a field the routine clears can be told from one
                // it leaves alone.
                guest_wl(C + G::eegg_cell, 0x11111111);
                guest_wl(C + G::door_eegg_cell, 0x22222222);
                guest_ww(C + G::door_eegg_kind, KEPT_KIND);
            },
            [&](std::vector<uint64_t>& seen) {
                uint32_t d0 = bztest::call_c(sp::room_eegg_init, {C, k.cell, k.type});
                EXPECT_EQ(d0, 0u);
                seen.push_back(guest_rl(C + G::eegg_cell));
                EXPECT_EQ(guest_rl(C + G::eegg_cell), k.egg) << std::hex << k.cell << " " << k.type;
                EXPECT_EQ(guest_rl(C + G::door_eegg_cell), k.marked) << std::hex << k.cell << " " << k.type;
                EXPECT_EQ(guest_rw(C + G::door_eegg_kind), k.kind) << std::hex << k.cell << " " << k.type;
                gametest::expect_kept(0x0003);
            });
    }
}

// A stage table whose entries name seven blocks in an order other than the table's and the
// table's end for stage 5; a month table naming the ten rule blocks and the empty one.
constexpr uint32_t STAGE_TABLE = 0x107e90, MONTH_TABLE = 0x108086;
// Indexed by stage - 1, giving the position of the stage's block in memory and its row in
// STAGE_TEXT. Stage 1 has rank 3, so its block is at 0x107dd0 + 3 * 0x18 = 0x107e18. The -1 for
// stage 5 stands for no block.
constexpr int STAGE_RANK[8] = {3, 0, 6, 1, -1, 5, 2, 4};
// Indexed by month - 1. January shares a block with December and March with November, so their
// dates must give the same texts. October points at 0x10809e, just past the table's twelve words.
constexpr uint32_t MONTH_BLOCK[12] = {0x107ef6, 0x107f08, 0x107f46, 0x107f8a, 0x107fae, 0x107fca,
                                      0x107fe4, 0x107ffe, 0x108020, 0x10809e, 0x107f46, 0x107ef6};
// Writes both tables to guest memory as words relative to the start of their own table.
void case_tables() {
    for (uint32_t i = 0; i < 8; i++) {
        uint32_t target = STAGE_RANK[i] < 0 ? 0x107ea0 : 0x107dd0 + 0x18 * uint32_t(STAGE_RANK[i]);
        // Blocks lie below the table, so their offsets are negative and wrap to 16 bits: stage 1
        // gives 0x107e18 - 0x107e90 = -0x78, stored as 0xff88. Stage 5 gives +0x10, the first byte
        // after the eight entries.
        guest_ww(STAGE_TABLE + 2 * i, uint16_t(target - STAGE_TABLE));
    }
    for (uint32_t i = 0; i < 12; i++) guest_ww(MONTH_TABLE + 2 * i, uint16_t(MONTH_BLOCK[i] - MONTH_TABLE));
}
// Text address and buffer offset, ordered by rank and not by stage: stage 1 takes row 3, the text
// at 0x108f41 drawn at offset 42290.
constexpr uint32_t STAGE_TEXT[7][2] = {{0x108ef2, 42302}, {0x108f0d, 42331}, {0x108f22, 42282}, {0x108f41, 42290},
                                       {0x108f5e, 42276}, {0x108f7e, 42316}, {0x108f96, 42341}};
call blit(uint32_t text, uint32_t offset) { return {sp::alphablit, FONT572 | 0x80000000, (BUF112 | 0x80000000) + offset, {text, 0}}; }

TEST(LoadingScreen, StageLineByTheCaseTable) {
    for (uint32_t stage : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 0x10001u}) {
        gametest::both_ways(
            [&] {
                prepare_stage();
                case_tables();
                stub({sp::memset, sp::set_up_clut, sp::dc_wrli, sp::dc_wrfi, sp::alphablit});
            },
            [&](std::vector<uint64_t>& seen) {
                // The kind is 1 in the low byte only; the 0xff above it must be ignored.
                bztest::call_c(sp::loading_screen, {0xff01, stage});
                std::vector<call> want = {
                    {sp::memset, BUF112 | 0x80000000, 0, {107520}},
                    {sp::set_up_clut, PATH, FCT_A, {C + 160}},
                    {sp::dc_wrli, PATH, LCT_A, {2, 7, 0x40000000 | (BUF112 & 0xffffff)}},
                    {sp::dc_wrfi, PATH, FCT_A, {4, 0xDB00003F}},
                };
                // The stage counts as a word and is taken down by one before the range check.
                // Stage 0 wraps to 0xffff and stage 9 gives 8, so neither has a stage line;
                // 0x10001 gives 0 and draws the line of stage 1.
                uint32_t n = (stage - 1) & 0xffff;
                if (n <= 7 && STAGE_RANK[n] >= 0)
                    want.push_back(blit(STAGE_TEXT[STAGE_RANK[n]][0], STAGE_TEXT[STAGE_RANK[n]][1]));
                // This line is expected for every stage, including those without a line of their
                // own.
                want.push_back(blit(0x108fa9, 46127));
                expect_trace({sp::memset, sp::set_up_clut, sp::dc_wrli, sp::dc_wrfi, sp::alphablit}, want);
                seen.push_back(w().calls.size());
                gametest::expect_kept(0x0003);
            });
    }
}

struct date_case {
    uint32_t month, day;
    uint32_t text, offset;  // 0: the default text
};

TEST(LoadingScreen, DateLineByTheMonthTable) {
    // Rows sit on both sides of the first and last day of most rules. The stubbed date need not
    // exist, so days such as June 31 and months 0, 13 and 255 can be tried; those months must fall
    // back to the default text.
    const date_case cases[] = {
        {1, 1, 0x108fc8, 57717}, {1, 5, 0x108fc8, 57717}, {1, 6, 0, 0},   {12, 5, 0x108fc8, 57717},
        {2, 17, 0x108fd8, 57694}, {2, 12, 0x108fee, 57690}, {2, 14, 0x108fee, 57690}, {2, 15, 0, 0},
        {2, 11, 0, 0},            {3, 6, 0, 0},             {3, 7, 0x109004, 57662},  {3, 9, 0x109004, 57662},
        {3, 10, 0x10901f, 57697}, {3, 30, 0x10901f, 57697}, {3, 31, 0, 0},            {11, 8, 0x109004, 57662},
        {4, 16, 0, 0},            {4, 17, 0x109033, 57702}, {4, 20, 0x109033, 57702}, {4, 21, 0, 0},
        {5, 4, 0x109046, 57687},  {5, 5, 0, 0},             {6, 14, 0, 0},            {6, 15, 0x10905c, 57657},
        {6, 31, 0x10905c, 57657}, {7, 28, 0, 0},            {7, 29, 0x109078, 57727}, {7, 31, 0x109078, 57727},
        {8, 16, 0, 0},            {8, 17, 0x109086, 57637}, {8, 25, 0x109086, 57637}, {8, 26, 0, 0},
        {9, 10, 0, 0},            {9, 11, 0x1090a7, 57722}, {9, 26, 0x1090a7, 57722}, {9, 27, 0x1090b7, 57717},
        {9, 31, 0x1090b7, 57717}, {10, 5, 0, 0},            {0, 1, 0, 0},             {13, 1, 0, 0},
        {255, 3, 0, 0},
    };
    for (const date_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_stage();
                case_tables();
                stub({sp::alphablit});
                // Fills all four outputs of the call, the first through the pointer in D1 and the
                // others through the stack. The date packs the year in the high word, then month
                // and day: April 17, 2026 is 0x07ea0411. The row is captured by value, so the
                // stored answer carries its own copy.
                w().answers[sp::sysdate] = [k](const lib_call& c) {
                    guest_wl(c.d1, 0x00123456);
                    guest_wl(c.s[0], 2026u << 16 | k.month << 8 | k.day);
                    guest_ww(c.s[1], 4);
                    guest_wl(c.s[2], 77);
                    return answer{0};
                };
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(sp::loading_screen, {2, 0});
                // Has to be an ASSERT, since the next line indexes the recorded calls with the
                // first match.
                ASSERT_EQ(w().calls_to(sp::sysdate).size(), 1u);
                EXPECT_EQ(w().calls[w().calls_to(sp::sysdate)[0]].d0, 2u);
                expect_trace({sp::alphablit},
                             {k.text ? blit(k.text, k.offset) : blit(0x1090c7, 57739)});
                seen.push_back(w().calls.size());
                gametest::expect_kept(0x0003);
            });
    }
}

// The same rules on the guest clock: the kernel's clock of a headless run (its fixed moment
// plus guest time) set to each date, read by the program's own _sysdate.
TEST(LoadingScreen, DateLineOnTheGuestClock) {
    struct clock_case {
        int year, month, day, hour, minute;
        uint32_t text, offset;  // 0: the default text
    };
    // Pairs of 23:59 and 00:00 check that the text changes exactly at midnight: March 6 at 23:59
    // still has the default, March 7 at 00:00 has 0x109004. These dates go through a real
    // calendar, so unlike the stubbed ones they must exist.
    const clock_case cases[] = {
        {1996, 1, 1, 0, 0, 0x108fc8, 57717},    {2026, 1, 5, 23, 59, 0x108fc8, 57717},
        {2026, 1, 6, 0, 0, 0, 0},               {2026, 12, 5, 12, 0, 0x108fc8, 57717},
        {2026, 12, 31, 23, 59, 0, 0},           {2026, 2, 11, 23, 59, 0, 0},
        {2026, 2, 12, 0, 0, 0x108fee, 57690},   {2026, 2, 14, 12, 0, 0x108fee, 57690},
        {2026, 2, 15, 0, 0, 0, 0},              {2026, 2, 17, 12, 0, 0x108fd8, 57694},
        {2028, 2, 29, 12, 0, 0, 0},             {2026, 3, 6, 23, 59, 0, 0},
        {2026, 3, 7, 0, 0, 0x109004, 57662},    {2026, 3, 9, 23, 59, 0x109004, 57662},
        {2026, 3, 10, 0, 0, 0x10901f, 57697},   {2026, 3, 30, 23, 59, 0x10901f, 57697},
        {2026, 3, 31, 0, 0, 0, 0},              {2026, 11, 30, 12, 0, 0x10901f, 57697},
        {2026, 4, 16, 23, 59, 0, 0},            {2026, 4, 17, 0, 0, 0x109033, 57702},
        {2026, 4, 20, 23, 59, 0x109033, 57702}, {2026, 4, 21, 0, 0, 0, 0},
        {2026, 5, 4, 23, 59, 0x109046, 57687},  {2026, 5, 5, 0, 0, 0, 0},
        {2026, 6, 14, 23, 59, 0, 0},            {2026, 6, 15, 0, 0, 0x10905c, 57657},
        {2026, 6, 30, 23, 59, 0x10905c, 57657}, {2026, 7, 28, 23, 59, 0, 0},
        {2026, 7, 29, 0, 0, 0x109078, 57727},   {2026, 7, 31, 23, 59, 0x109078, 57727},
        {2026, 8, 16, 23, 59, 0, 0},            {2026, 8, 17, 0, 0, 0x109086, 57637},
        {2026, 8, 25, 23, 59, 0x109086, 57637}, {2026, 8, 26, 0, 0, 0, 0},
        {2026, 9, 10, 23, 59, 0, 0},            {2026, 9, 11, 0, 0, 0x1090a7, 57722},
        {2026, 9, 26, 23, 59, 0x1090a7, 57722}, {2026, 9, 27, 0, 0, 0x1090b7, 57717},
        {2026, 9, 30, 23, 59, 0x1090b7, 57717}, {2026, 10, 31, 12, 0, 0, 0},
    };
    // Makes local time equal UTC for any conversion by the C library during the runs, so that the
    // host's zone cannot move a case near midnight to another day. tzset makes the library take up
    // the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    for (const clock_case& k : cases) {
        std::tm t{};
        t.tm_year = k.year - 1900, t.tm_mon = k.month - 1, t.tm_mday = k.day, t.tm_hour = k.hour, t.tm_min = k.minute;
        // timegm reads the fields as UTC whatever TZ says. January 6, 2026 at 00:00 is 10963 days
        // after the start, or 947203200 seconds.
        const int64_t guest_seconds = int64_t(timegm(&t)) - 820454400;  // from 1996-01-01 00:00 UTC
        SCOPED_TRACE(testing::Message() << k.year << "-" << k.month << "-" << k.day << " " << k.hour << ":" << k.minute);
        gametest::both_ways(
            [&] {
                prepare_stage();
                case_tables();
                stub({sp::alphablit});
                hold_ticks();
                headless = 1;
                // The counter runs at four million steps per guest second. Dates thirty years on
                // reach about 3.8e15, so the product needs the 64-bit type of guest_seconds.
                cpu.counter = guest_seconds * 4'000'000;
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(sp::loading_screen, {2, 0});
                expect_trace({sp::alphablit}, {k.text ? blit(k.text, k.offset) : blit(0x1090c7, 57739)});
                seen.push_back(w().calls.size());
                gametest::expect_kept(0x0003);
            });
    }
    unsetenv("TZ");
    tzset();
}

TEST(LoadingScreen, OtherKindsDrawNothing) {
    // 0x100 has a zero low byte and 0xff a full one; together with the 0xff01 used for the stage
    // line they show that the low byte alone picks the kind.
    for (uint32_t kind : {0u, 3u, 0x100u, 0xffu}) {
        gametest::both_ways([&] { prepare_stage(); stub({sp::alphablit, sp::memset}); },
                            [&](std::vector<uint64_t>&) {
                                bztest::call_c(sp::loading_screen, {kind, 1});
                                // Looks at every recorded call, not just the two stubbed ones, so
                                // an unknown kind must leave before it calls anything that is
                                // recorded.
                                EXPECT_TRUE(w().calls.empty()) << kind;
                                gametest::expect_kept(0x0003);
                            });
    }
}

}  // namespace
