// Fades and the vertical-blank wait: the ICF writes of each field against a host model of
// the fade, with the display stand-ins over a model of the field control tables and one
// field passing at each wait.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "recompiled/game/display/display.h"
#include "tests/game/game_fixture.h"

namespace {

using gametest::w;
namespace lib = game::lib;

constexpr uint32_t FADE = 0x1040b8, UNFADE = 0x1042f2, ICF_TO_MAX = 0x104554, VBLANKWAIT = 0x1045ea;
constexpr uint32_t PATH = 7, FCT_A = 1, FCT_B = 2, UNKNOWN = 9;
constexpr uint32_t EVENT_NAME = 0x10462a;

// Both tables made, their index 4 set, their ids and the path in game_context.
void tables(uint32_t a, uint32_t b, uint32_t id_a = FCT_A) {
    gametest::use_display_model();
    w().fct[FCT_A] = std::vector<uint32_t>(151, 0x10000000);
    w().fct[FCT_B] = std::vector<uint32_t>(151, 0x10000000);
    w().fct[FCT_A][4] = 0xDB000000 | a;
    w().fct[FCT_B][4] = 0xDC000000 | b;
    guest_wl(gametest::CONTEXT + 0, PATH);
    guest_wl(gametest::CONTEXT + 90, id_a);
    guest_wl(gametest::CONTEXT + 94, FCT_B);
    bztest::poke_string(EVENT_NAME, "line_event");
}

using write = std::tuple<uint32_t, uint32_t, uint32_t>;  // field, FCT id, word

// The fade as its description gives it, with a step of 0 or below taken as 1. A read of
// an id that names no table gives -1.
std::vector<write> model(bool out, uint32_t sel, uint32_t speed, uint32_t a, uint32_t b, uint32_t id_a = FCT_A) {
    int32_t step = int16_t(speed + (out ? 1 : 0));
    if (step <= 0) step = 1;
    uint32_t end = out ? 0 : 63;
    uint32_t ra = (id_a == FCT_A ? a : 0xffffffff) & 63, rb = b & 63;
    int mode = -1;
    uint32_t s = sel & 0xffff;
    if (s == 0 && ra != end) mode = 0;
    if (s == 1 && rb != end) mode = 1;
    if (s == 2 && !(ra == end && rb == end)) mode = ra == end ? 1 : rb == end ? 0 : 2;
    std::vector<write> v;
    if (mode < 0) return v;
    uint32_t field = 0;
    for (int32_t x = out ? 63 : 0; out ? x >= 0 : x <= 63; x += out ? -step : step) {
        field++;
        if (mode != 1) v.push_back({field, id_a, 0xDB000000 | (uint32_t(x) & 63)});
        if (mode != 0) v.push_back({field, FCT_B, 0xDC000000 | (uint32_t(x) & 63)});
    }
    if (mode != 1) v.push_back({field, id_a, 0xDB000000 | end});
    if (mode != 0) v.push_back({field, FCT_B, 0xDC000000 | end});
    return v;
}

std::vector<write> writes() {
    std::vector<write> v;
    for (auto& c : w().calls)
        if (c.pc == lib::dc_wrfi) {
            EXPECT_EQ(c.d0, PATH);
            EXPECT_EQ(c.s[0], 4u);
            v.push_back({c.field, c.d1, c.s[1]});
        }
    return v;
}

// Every wait: the field event linked by its name, two deferred calls at most, the wait
// for the value 1, the event unlinked; nothing else between a link and its unlink.
void expect_waits(uint32_t fields) {
    std::vector<uint32_t> pcs;
    for (auto& c : w().calls)
        if (c.pc == lib::ev_link || c.pc == lib::ds_dispatch_execute || c.pc == lib::ev_wait || c.pc == lib::ev_unlink)
            pcs.push_back(c.pc);
    ASSERT_EQ(pcs.size(), 4 * fields);
    for (uint32_t i = 0; i < fields; i++) {
        EXPECT_EQ(pcs[4 * i], lib::ev_link);
        EXPECT_EQ(pcs[4 * i + 1], lib::ds_dispatch_execute);
        EXPECT_EQ(pcs[4 * i + 2], lib::ev_wait);
        EXPECT_EQ(pcs[4 * i + 3], lib::ev_unlink);
    }
    for (auto& c : w().calls) {
        if (c.pc == lib::ev_link) {
            EXPECT_EQ(c.d0, EVENT_NAME);
        }
        if (c.pc == lib::ds_dispatch_execute) {
            EXPECT_EQ(c.d0, 2u);
        }
        if (c.pc == lib::ev_wait) {
            EXPECT_EQ(std::make_tuple(c.d0, c.d1, c.s[0]), std::make_tuple(0x00010002u, 1u, 1u));
        }
        if (c.pc == lib::ev_unlink) {
            EXPECT_EQ(c.d0, 0x00010002u);
        }
    }
}

TEST(Fades, EachFieldWritesTheNextIcfAfterItsWait) {
    struct { bool out; uint32_t sel, speed, a, b; size_t want_writes; uint32_t want_fields; } cases[] = {
        {true, 0, 2, 63, 63, 23, 22},        // 63, 60, ..., 0, then 0 again
        {false, 2, 2, 0, 0, 66, 32},         // 0, 2, ..., 62 on both, then 63 on both
        {true, 1, 0, 63, 63, 65, 64},        // 63 down to 0 one by one
        {true, 3, 2, 63, 63, 0, 0},          // no plane
        {true, 0x100, 2, 63, 63, 0, 0},      // above 255
        {true, 0x10002, 2, 63, 63, 46, 22},  // the high word does not count: both
        {true, 2, 2, 0, 40, 23, 22},         // A already black: B alone
        {true, 2, 2, 0, 0, 0, 0},            // both black: no write, no wait
        {false, 0, 2, 63, 0, 0, 0},          // A already full
        {false, 2, 2, 5, 63, 33, 32},        // B already full: A alone
        {true, 0, 0xffff, 63, 63, 65, 64},   // a step of 0 counts as 1
        {false, 1, 0, 0, 0, 65, 64},
        {false, 1, 0x8000, 0, 0, 65, 64},    // a negative step too
        {true, 2, 40, 63, 63, 6, 2},         // 63, 22, then 0
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.out ? "fade(" : "unfade(") << c.sel << ", " << c.speed << ")");
        long yields = gametest::both_ways([&] { tables(c.a, c.b); }, [&](std::vector<uint64_t>& seen) {
            bztest::call_c(c.out ? FADE : UNFADE, {c.sel, c.speed});
            std::vector<write> got = writes();
            EXPECT_EQ(got, model(c.out, c.sel, c.speed, c.a, c.b));
            EXPECT_EQ(got.size(), c.want_writes);
            EXPECT_EQ(w().fields, c.want_fields);
            expect_waits(c.want_fields);
            if (c.sel == 3 || c.sel == 0x100) {
                EXPECT_TRUE(w().calls.empty());
            }
            seen.push_back(got.size());
            gametest::expect_kept(0x0003);
        });
        if (c.want_fields > 1) {
            EXPECT_GT(yields, 0);
        }
    }
}

TEST(Fades, AFailingReadCountsAsFullIntensity) {
    // The read of an id that names no table gives -1: fade fades it, unfade leaves it.
    for (bool out : {true, false}) {
        gametest::both_ways([] { tables(63, 63, UNKNOWN); }, [&](std::vector<uint64_t>&) {
            bztest::call_c(out ? FADE : UNFADE, {0, 2});
            EXPECT_EQ(writes(), model(out, 0, 2, 63, 63, UNKNOWN));
            EXPECT_EQ(writes().size(), out ? 23u : 0u);
        });
    }
}

TEST(Fades, IcfToMaxWritesAtOnceWithoutWaiting) {
    struct { uint32_t sel; std::vector<write> want; } cases[] = {
        {0, {{0, FCT_A, 0xDB00003F}}},
        {1, {{0, FCT_B, 0xDC00003F}}},
        {2, {{0, FCT_A, 0xDB00003F}, {0, FCT_B, 0xDC00003F}}},
        {0x10001, {{0, FCT_B, 0xDC00003F}}},
        {3, {}},
    };
    for (auto& c : cases) {
        gametest::both_ways([] { tables(0, 0); }, [&](std::vector<uint64_t>&) {
            uint32_t d1 = cpu.d[1] = 0xd1d1d1d1;
            bztest::call_c(ICF_TO_MAX, {c.sel, d1});
            EXPECT_EQ(writes(), c.want) << c.sel;
            EXPECT_EQ(w().calls.size(), c.want.size());
            EXPECT_EQ(cpu.d[1], d1);
            gametest::expect_kept(0x0001);
        });
    }
}

TEST(Fades, TheWaitKeepsItsRegistersAndPassesOneField) {
    gametest::both_ways([] { tables(0, 0); }, [](std::vector<uint64_t>&) {
        cpu.d[1] = 0xd1d1d1d1;
        bztest::call_c(VBLANKWAIT, {0, 0xd1d1d1d1});
        EXPECT_EQ(w().fields, 1u);
        expect_waits(1);
        EXPECT_EQ(cpu.d[1], 0xd1d1d1d1u);
        gametest::expect_kept(0x0001);
    });
}

}  // namespace
