// The dark stage's puzzle against a host model: scripted stages (start, passes with the
// player moving between floors, end) over random band tables, edges, rows and start
// floors, in both line offsets; every display write with the words it was given, every
// poll of the deferred calls, the clearing of the work area and the work area itself are
// compared. Bands that do not grow or run past the buffer's 36 half lines stop there.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/game/rooms_test.h"

namespace {

using namespace roomstest;
namespace gc = game::gc;
constexpr uint32_t PUZZLE_3 = 0x11030c;
constexpr uint32_t DC_WRLI = 0x11767c, DC_WRLCT = 0x1176de, DDE = game::rooms_pc::ds_dispatch_execute,
                   MEMSET = game::rooms_pc::memset;
constexpr uint32_t LCT_A = 9, WINDOWS = 0x1a4000;
constexpr uint32_t WEIGHTS = 0x20b4, BAND_STARTS = 0x20c8, LINE_BUFFER = 0x318, BUFFER_END = LINE_BUFFER + 2016;
constexpr uint32_t NOP = 0x10000000;

const uint32_t OWN_PCS[] = {DC_WRLCT};
const gametest::prepared_stand_ins registered(OWN_PCS, 1);

// One call the puzzle made: a display write (path, table, line, column, size, words), a
// poll (its count in line) or the clearing (address, byte, count).
struct event {
    uint32_t pc, a, b, line, column, lines, columns;
    std::vector<uint32_t> words;
    bool operator==(const event&) const = default;
};
std::ostream& operator<<(std::ostream& o, const event& e) {
    o << std::hex << e.pc << "(" << e.a << ", " << e.b << ", " << std::dec << int32_t(e.line) << ", " << e.column
      << ", " << e.lines << ", " << e.columns << ") [";
    for (size_t i = 0; i < e.words.size() && i < 16; i++) o << std::hex << e.words[i] << " ";
    return o << std::dec << (e.words.size() > 16 ? "...]" : "]");
}
std::vector<event>& seen() {
    static std::vector<event> v;
    return v;
}
void record() {
    seen().clear();
    auto& a = gametest::w().answers;
    a[DC_WRLCT] = [](const gametest::lib_call& c) {
        event e{DC_WRLCT, c.d0, c.d1, c.s[0], c.s[1], c.s[2], c.s[3], {}};
        for (uint32_t k = 0; k < c.s[2] * c.s[3] && k < 504; k++) e.words.push_back(guest_rl(c.s[4] + 4 * k));
        seen().push_back(e);
        return gametest::answer{0};
    };
    a[DC_WRLI] = [](const gametest::lib_call& c) {
        seen().push_back({DC_WRLI, c.d0, c.d1, c.s[0], c.s[1], 1, 1, {c.s[2]}});
        return gametest::answer{0};
    };
    a[DDE] = [](const gametest::lib_call& c) {
        if (!seen().empty() && seen().back().pc == DDE && seen().back().a == c.d0) seen().back().line++;
        else seen().push_back({DDE, c.d0, 0, 1, 0, 0, 0, {}});
        return gametest::answer{0};
    };
    auto clear = a[MEMSET];
    a[MEMSET] = [clear](const gametest::lib_call& c) {
        seen().push_back({MEMSET, c.d0, c.d1, c.s[0], 0, 0, 0, {}});
        return clear(c);
    };
}

struct stage {
    uint16_t display_mode = 1;
    int16_t row = 0, start_floor = 0;
    std::array<int16_t, 6> bands{};
    std::array<uint16_t, 10> weights{};
    std::vector<uint16_t> edges;  // the window data
};

struct model {
    stage s;
    int16_t row = 0, lit = 0;
    uint32_t data = 0;
    std::array<uint32_t, 5> band_at{};
    std::array<uint8_t, 64> state{};  // as last cleared or set
    bool cleared = false;
    std::vector<event> events{};

    int16_t offset() const { return s.display_mode == 0 ? 40 : 0; }
    uint32_t line(int b) const { return uint32_t(int32_t(int16_t(2 * s.bands[size_t(b)] - offset()))); }
    uint32_t w() const { return s.weights[size_t(row)] & 63u; }
    void poll() {
        if (!events.empty() && events.back().pc == DDE) events.back().line++;
        else events.push_back({DDE, 2, 0, 1, 0, 0, 0, {}});
    }
    uint16_t edge(uint32_t& p) const {
        uint16_t v = s.edges[(p - WINDOWS) / 2];
        p += 2;
        return uint16_t((v & 0x1ff) * 2);
    }
    // The walk of band b from p: write(d, k, x) for each boundary.
    template <class F> void walk(int b, uint32_t p, F write) {
        int d = -1;
        int16_t h = s.bands[size_t(b)];
        for (;;) {
            for (uint32_t k = 0; k < 3; k++) {
                poll();
                uint32_t x = k == 0 ? 0 : edge(p);
                if (k == 0) d++;
                write(d, k, x);
            }
            if (h == int16_t(s.bands[size_t(b) + 1] - 1) || d >= 35) break;
            h = int16_t(h + 1);
        }
    }
    void wrlct(uint32_t line, uint32_t column, uint32_t lines, uint32_t columns, std::vector<uint32_t> words) {
        events.push_back({DC_WRLCT, PATH, LCT_A, line, column, lines, columns, std::move(words)});
    }
    void wrli(uint32_t word) { events.push_back({DC_WRLI, PATH, LCT_A, 2, 4, 1, 1, {word}}); }

    void mode0() {
        events.push_back({MEMSET, ctx(2010), 0, 64, 0, 0, 0, {}});
        cleared = true;
        row = s.row, lit = s.start_floor, data = WINDOWS;
        wrlct(line(5), 0, 1, 7, {0xD0400000 | w() << 10, 0xD100FC02, NOP, NOP, 0xD4600000 | w() << 10, 0xD500FC02, NOP});
        wrli(0xD4600000 | w() << 10);
        uint32_t p = data;
        for (int b = 0; b < 5; b++) {
            std::vector<uint32_t> buf(504, NOP);
            band_at[size_t(b)] = p;
            uint32_t start = p;
            walk(b, start, [&](int d, uint32_t k, uint32_t x) {
                uint32_t wk = k == 1 && b == 0 ? 63 : w();
                buf[size_t(2 * d + 1) * 7 + k] = 0xD0400000 | k << 24 | wk << 10 | x;
                buf[size_t(2 * d + 1) * 7 + k + 4] = 0xD0600000 | (k + 4) << 24 | wk << 10 | x;
                if (k) p += 2;
            });
            wrlct(line(b), 0, 72, 7, buf);
        }
    }
    void relight(int b, uint32_t bits) {
        std::vector<uint32_t> buf(144, NOP);
        walk(b, band_at[size_t(b)], [&](int d, uint32_t k, uint32_t x) {
            if (k != 1) return;
            buf[size_t(2 * d + 1)] = 0xD1400000 | bits | x;
            buf[size_t(72 + 2 * d + 1)] = 0xD5600000 | bits | x;
        });
        wrlct(line(b), 1, 72, 1, std::vector<uint32_t>(buf.begin(), buf.begin() + 72));
        wrlct(line(b), 5, 72, 1, std::vector<uint32_t>(buf.begin() + 72, buf.end()));
    }
    void mode1(int16_t floor) {
        if (floor == lit) return;
        relight(lit, w() << 10);
        lit = floor;
        relight(lit, 63 << 10);
    }
    void mode2() {
        wrlct(line(5), 0, 1, 7, std::vector<uint32_t>(7, NOP));
        wrli(NOP);
        uint32_t p = data;
        for (int b = 0; b < 5; b++) {
            uint32_t start = p;
            walk(b, start, [&](int, uint32_t k, uint32_t) { p += k ? 2 : 0; });
            wrlct(line(b), 0, 72, 7, std::vector<uint32_t>(504, NOP));
        }
    }
    void expect_state(int step) const {
        ASSERT_EQ(int16_t(guest_rw(ctx(2010))), row) << step;
        ASSERT_EQ(int16_t(guest_rw(ctx(2012))), lit) << step;
        ASSERT_EQ(guest_rl(ctx(2014)), data) << step;
        for (uint32_t b = 0; b < 5; b++) ASSERT_EQ(guest_rl(ctx(2018 + 4 * b)), band_at[b]) << step << " band " << b;
        if (!cleared) return;
        for (uint32_t i = 28; i < 64; i++) ASSERT_EQ(guest_rb(ctx(2010 + i)), 0u) << step << " byte " << i;
    }
};

void put(const stage& s) {
    guest_wl(ctx(gc::lct_a), LCT_A);
    guest_ww(ctx(gc::display_mode), s.display_mode);
    guest_wl(ctx(gc::stage_block), WINDOWS);
    guest_ww(ctx(gc::current_player), 1);
    guest_ww(ctx(gc::player_records + 28 + 2), uint16_t(s.row));
    guest_ww(ctx(gc::player_records + 2), uint16_t(9 - s.row));  // the other player's row
    guest_ww(LAYOUT + 14, uint16_t(s.start_floor));
    for (uint32_t i = 0; i < 6; i++) guest_ww(statics(BAND_STARTS + 2 * i), uint16_t(s.bands[i]));
    for (uint32_t i = 0; i < 10; i++) guest_ww(statics(WEIGHTS + 2 * i), s.weights[i]);
    for (uint32_t i = 0; i < s.edges.size(); i++) guest_ww(WINDOWS + 2 * i, s.edges[i]);
    for (uint32_t i = 0; i < 64; i++) guest_wb(ctx(2010 + i), uint8_t(0xa5 + i));
    for (uint32_t i = 0; i < 64; i++) guest_wb(statics(BUFFER_END + i), 0x5a);
}

// One call of the mode; the events, the work area, the kept registers and the statics
// behind line_buffer compared with the model.
void step(model& m, uint32_t mode, int n) {
    seen().clear();
    bztest::call_c(PUZZLE_3, {gametest::CONTEXT, mode});
    gametest::expect_kept();
    ASSERT_EQ(seen(), m.events) << "call " << n << " mode " << mode;
    m.events.clear();
    m.expect_state(n);
    for (uint32_t i = 0; i < 64; i++) ASSERT_EQ(guest_rb(statics(BUFFER_END + i)), 0x5au) << "past line_buffer";
}

// Runs body(model) over the stage's machine, straight and yielding.
template <class Body> long on_stage(const stage& s, Body body) {
    return gametest::both_ways(
        [&] {
            rooms_setup();
            record();
            put(s);
        },
        [&](std::vector<uint64_t>&) {
            model m{.s = s};
            body(m);
        });
}

// A stage: mode 0, the passes with the player's floor script, mode 2 twice.
long run_stage(const stage& s, const std::vector<int16_t>& floors) {
    return on_stage(s, [&](model& m) {
        m.mode0();
        step(m, 0, 0);
        if (testing::Test::HasFatalFailure()) return;
        for (size_t i = 0; i < floors.size(); i++) {
            guest_ww(PLAYER_OBJECT + 274, uint16_t(floors[i]));
            m.mode1(floors[i]);
            step(m, 1, int(i + 1));
            if (testing::Test::HasFatalFailure()) return;
        }
        for (int k = 0; k < 2; k++) {
            m.mode2();
            step(m, 2, -1);
            if (testing::Test::HasFatalFailure()) return;
        }
    });
}

stage random_stage(gametest::rng& g) {
    stage s;
    s.display_mode = uint16_t(g.below(2));
    s.row = int16_t(g.below(10));
    s.start_floor = int16_t(g.below(5));
    int16_t h = int16_t(20 + g.below(30));
    for (auto& b : s.bands) {
        b = h;
        h = int16_t(h + 1 + int(g.below(36)));
    }
    for (auto& w : s.weights) w = uint16_t(g.next());
    s.edges.resize(5 * 36 * 2);
    for (auto& e : s.edges) e = uint16_t(g.next());
    return s;
}

TEST(RoomsPuzzle3, IsRegisteredWithItsLabels) { expect_routine({"puzzle_3", PUZZLE_3, 141}); }

// Random stages, each with a few hundred passes in which the player stays on a floor for a
// while and then moves; both line offsets; every write, poll and the work area compared.
TEST(RoomsPuzzle3, ScriptedStagesMatchTheModel) {
    gametest::rng g{0x3d3d3d3d};
    for (int t = 0; t < 6; t++) {
        stage s = random_stage(g);
        std::vector<int16_t> floors;
        int16_t f = s.start_floor;
        while (floors.size() < 240) {
            if (g.below(12) == 0) f = int16_t(g.below(5));
            floors.push_back(f);
        }
        long yields = run_stage(s, floors);
        EXPECT_GT(yields, 0);
        if (HasFailure()) return;
    }
}

// With a start floor other than 0, band 0 stays lit until the player has been on floor 0
// and left it; the start floor is dark until he comes back to it.
TEST(RoomsPuzzle3, StartFloorIsDarkBandZeroLit) {
    gametest::rng g{7};
    stage s = random_stage(g);
    s.start_floor = 3;
    // Same floor: nothing; then 3 -> 1 darkens band 3 and lights band 1; then 0, 3.
    run_stage(s, {3, 3, 1, 1, 0, 3, 3});
}

// Bands of one half line, edges of 0 and above 9 bits, offset 40.
TEST(RoomsPuzzle3, ShortBandsAndEdgeBits) {
    stage s;
    s.display_mode = 0;
    s.row = 9;
    s.bands = {30, 31, 32, 40, 41, 42};
    for (uint32_t i = 0; i < 10; i++) s.weights[i] = uint16_t(0xffc0 | (i * 7));
    s.edges = std::vector<uint16_t>(5 * 36 * 2, 0);
    s.edges[1] = 0xfe00 | 0x1ff;
    s.edges[2] = 0x0200;
    run_stage(s, {1, 2, 3, 4, 0});
}

// A band table that does not grow, or a band longer than the buffer's 36 half lines: each
// band's walk ends after 36 half lines and nothing past line_buffer is written.
TEST(RoomsPuzzle3, BandsEndAfterThirtySixHalfLines) {
    gametest::rng g{11};
    const std::array<int16_t, 6> cases[] = {
        {20, 10, 50, 60, 70, 80},     // band 0 shrinks: would walk on to the 16-bit wrap
        {0, 50, 51, 52, 53, 54},      // band 0 is 50 half lines long
        {10, 46, 82, 118, 154, 190},  // every band exactly 36
        {10, 10, 10, 10, 10, 10},     // no band grows
    };
    for (auto& bands : cases) {
        stage s = random_stage(g);
        s.bands = bands;
        s.edges.resize(5 * 36 * 2);
        run_stage(s, {0, 4, 2});
        if (HasFailure()) return;
    }
}

// Only the low word of the mode counts; other modes do nothing.
TEST(RoomsPuzzle3, OtherModesDoNothing) {
    gametest::rng g{5};
    stage s = random_stage(g);
    on_stage(s, [&](model& m) {
        m.mode0();
        step(m, 0x00030000, 0);
        for (uint32_t mode : {3u, 0xffffu, 0x8000u, 0x00010003u}) {
            guest_ww(PLAYER_OBJECT + 274, 4);
            step(m, mode, 1);
        }
        int16_t other = s.start_floor == 4 ? 0 : 4;
        guest_ww(PLAYER_OBJECT + 274, uint16_t(other));
        m.mode1(other);
        step(m, 0x70001, 2);
    });
}

}  // namespace
