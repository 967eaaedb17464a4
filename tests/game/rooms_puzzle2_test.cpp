// The flickering lights' puzzle against a host model: scripted stages of a few hundred
// passes (the countdown falling, the sound request busy or free, the player now and then in
// the door state) over random light records, colours, event tables, rows, seeds and both
// line offsets; every display write, queued sound, the clearing, the seed and the work
// area are compared after each call.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/game/rooms_test.h"

namespace {

using namespace roomstest;
namespace gc = game::gc;
constexpr uint32_t PUZZLE_2 = 0x10fcc8;
constexpr uint32_t DC_WRLI = 0x11767c, DC_WRFCT = game::rooms_pc::dc_wrfct, DS_DISPATCH = game::rooms_pc::ds_dispatch,
                   MEMSET = game::rooms_pc::memset, PLAY_AFX = game::rooms_pc::playAFX;
constexpr uint32_t LCT_A = 9, DATA = 0x1a4000, EEGG = 0x1a6000;
constexpr uint32_t WEIGHTS = 0x20a2, AFX_PLAY_START = 0x34;
constexpr uint32_t NOP = 0x10000000;

// One call the puzzle made: a line write (line, column, word), a colour write (table,
// index, count, words), a queued call (routine, argument) or the clearing.
struct event {
    uint32_t pc, a, b, c;
    std::vector<uint32_t> words;
    bool operator==(const event&) const = default;
};
std::ostream& operator<<(std::ostream& o, const event& e) {
    o << std::hex << e.pc << "(" << e.a << ", " << e.b << ", " << e.c << ") [";
    for (uint32_t w : e.words) o << w << " ";
    return o << "]" << std::dec;
}
std::vector<event>& seen() {
    static std::vector<event> v;
    return v;
}
void record() {
    seen().clear();
    auto& a = gametest::w().answers;
    a[DC_WRLI] = [](const gametest::lib_call& c) {
        EXPECT_EQ(c.d0, PATH);
        EXPECT_EQ(c.d1, LCT_A);
        seen().push_back({DC_WRLI, c.s[0], c.s[1], 0, {c.s[2]}});
        return gametest::answer{0};
    };
    a[DC_WRFCT] = [](const gametest::lib_call& c) {
        EXPECT_EQ(c.d0, PATH);
        event e{DC_WRFCT, c.d1, c.s[0], c.s[1], {}};
        // Words are copied at once, from the caller's own buffer. The limit of 8 bounds the
        // reading; a wrong count still shows in the event.
        for (uint32_t k = 0; k < c.s[1] && k < 8; k++) e.words.push_back(guest_rl(c.s[2] + 4 * k));
        seen().push_back(e);
        return gametest::answer{0};
    };
    a[DS_DISPATCH] = [](const gametest::lib_call& c) {
        seen().push_back({DS_DISPATCH, c.d0, c.d1, 0, {}});
        return gametest::answer{0};
    };
    // The answer already in place is kept and called after recording, so the work area really is
    // cleared in guest memory.
    auto clear = a[MEMSET];
    a[MEMSET] = [clear](const gametest::lib_call& c) {
        seen().push_back({MEMSET, c.d0, c.d1, c.s[0], {}});
        return clear(c);
    };
}

// Ten bytes in guest memory, five words in this order. Each mode selects lights by a different
// field: mode 0 by kind, mode 1 by flicker, mode 2 by x.
struct light {
    uint16_t flicker, kind, x;
    int16_t half, column;
};
struct stage {
    uint16_t display_mode = 1;
    int16_t row = 0;
    uint32_t seed = 1;
    // Three colour tables of 60 bytes start at 0, the event words at 180 and the nine lights at
    // 280, ending at 369.
    std::array<uint8_t, 1024> data{};  // colours, events, lights and what lies behind
    std::array<uint16_t, 9> weights{};
};

// A pass's inputs.
struct pass {
    int32_t countdown;
    uint32_t afx;
    uint16_t state_row, state_column;
    uint32_t cell;
};

struct model {
    stage s;
    int16_t state = 0, shown = 0, tick = 0, start = 0, end = 0, cycle = 0, step = 0, index = 0, armed = 0,
            opening = 0, window = 0;
    uint32_t tables[3] = {};
    uint32_t seed = 0, door = 0xdddd;
    uint16_t solved = 0, eegg = 0;
    std::vector<event> events{};

    uint16_t word_at(uint32_t at) const { return uint16_t(s.data[at - DATA] << 8 | s.data[at - DATA + 1]); }
    light light_at(uint32_t i) const {
        uint32_t r = DATA + 280 + 10 * i;
        return {word_at(r), word_at(r + 2), word_at(r + 4), int16_t(word_at(r + 6)), int16_t(word_at(r + 8))};
    }
    // Rotates the seed left and, if a 1 came out at the top, flips bits 5 and 17: 0x80000000 gives
    // 0x00020021. A seed of 0 stays 0.
    uint32_t draw() {
        bool out = seed >> 31;
        seed = seed << 1 | (out ? 1 : 0);
        if (out) seed ^= 0x00020020;
        return seed;
    }
    // The draws must keep this order, as each one changes the seed. Row 9 gives a start of 62 to
    // 93, an end 20 to 23 later and a cycle 7 to 10 after that.
    void lengths() {
        start = int16_t(80 + (draw() & 31) - 2 * s.row);
        end = int16_t(start + 20 + (draw() & 3));
        cycle = int16_t(end + 7 + (draw() & 3));
    }
    uint32_t line(const light& l) const {
        return uint32_t(int32_t(int16_t(2 * l.half - (s.display_mode == 0 ? 40 : 0))));
    }
    // The pair of writes of light l: op_a at column c, op_b at c + 4.
    void pair(const light& l, uint32_t op_a, uint32_t op_b, bool placed) {
        uint32_t x = 2u * (l.x & 0x1ffu);
        for (uint32_t add : {0u, 4u}) {
            uint32_t column = uint32_t(int32_t(l.column)) + add;
            uint32_t op = add ? op_b : op_a;
            // The column's low three bits go into bits 24 to 26, so column -3 gives 5 and its
            // partner at column 1 gives 1. An unplaced word goes out bare, as blanking with NOP
            // needs.
            events.push_back({DC_WRLI, line(l), column, 0, {placed ? op | (column & 7) << 24 | x : op}});
        }
    }
    void mode0() {
        events.push_back({MEMSET, ctx(2010), 0, 64, {}});
        state = tick = step = index = armed = opening = window = 0;
        // This word, at 2076, lies outside the 64 bytes cleared from 2010, so it has to be zeroed
        // on its own.
        door = 0;
        tables[0] = DATA, tables[1] = DATA + 180, tables[2] = DATA + 280;
        // No state is -1, so the first pass writes the colours even though its state is 0.
        shown = -1;
        lengths();
        for (uint32_t i = 0; i < 9; i++) {
            light l = light_at(i);
            if (l.kind == 1) pair(l, 0xD040FC00, 0xD060FC00, true);
            else if (l.kind == 2) pair(l, 0xD000FC00, 0xD000FC00, true);
        }
    }
    void mode1(const pass& p) {
        // New lengths are drawn before the event is tested, so an armed window opens ten ticks
        // before the new start, not the old one.
        if (++tick == cycle) {
            tick = 0;
            lengths();
            // A row has five words: row 2 with index 0 reads offset 200, and with index 5 it reads
            // offset 210, the first word of row 3.
            int16_t v = int16_t(word_at(DATA + 180 + 10 * uint32_t(s.row) + 2 * uint32_t(index)));
            if (v > p.countdown) armed = 1, opening = int16_t(start - 10);
        }
        // The index moves on only when a window opens, so an event that armed nothing is tested
        // again at the end of the next cycle.
        if (armed && opening == tick) armed = 0, index++, eegg = 1, window = 150;
        // The opening pass already counts as the first of the 150.
        if (window) {
            window--;
            // The door word is 0 since mode 0, so a cell of 0 matches and the 0x1a0020 of
            // random_passes does not. Once set, solved stays set.
            if (p.state_row == 4 && p.state_column == 0 && p.cell == door) solved = 1;
        }
        if (tick < start) state = 0;
        else if (tick >= end) state = 8;
        else {
            // A step of 0 or 1 redraws on the next pass, while 3 holds the state for two more. It
            // counts down only during the flicker, so a remainder carries over to the next cycle.
            if (--step > 0) return;
            // The sound is requested before the draws, so it is queued even when the state drawn
            // is the one already shown.
            if (p.afx == 0) events.push_back({DS_DISPATCH, PLAY_AFX, 12, 0, {}});
            state = int16_t(draw() & 7);
            step = int16_t(draw() & 3);
        }
        if (shown == state) return;
        shown = state;
        event colours{DC_WRFCT, FCT_B, 64, 3, {}};
        for (uint32_t k = 0; k < 3; k++) {
            uint32_t e = DATA + 60 * k + 6 * uint32_t(state);
            colours.words.push_back(clut_word(43 + k, word_at(e), word_at(e + 2), word_at(e + 4)));
        }
        events.push_back(colours);
        uint32_t w = s.weights[size_t(state)] & 63u;
        for (uint32_t i = 0; i < 9; i++) {
            light l = light_at(i);
            if (l.flicker) pair(l, 0xD0400000 | w << 10, 0xD0600000 | w << 10, true);
        }
    }
    // Goes by x alone and changes no field, so a second call makes the same writes.
    void mode2() {
        for (uint32_t i = 0; i < 9; i++) {
            light l = light_at(i);
            if (l.x) pair(l, NOP, NOP, false);
        }
    }
    void expect_same(int n) const {
        const int16_t f[] = {state, shown, tick, start, end, cycle, step, index, armed, opening, window};
        for (uint32_t i = 0; i < 11; i++) ASSERT_EQ(int16_t(guest_rw(ctx(2010 + 2 * i))), f[i]) << n << " field " << 2 * i;
        for (uint32_t i = 0; i < 3; i++) ASSERT_EQ(guest_rl(ctx(2032 + 4 * i)), tables[i]) << n;
        ASSERT_EQ(guest_rl(ctx(2090)), seed) << n;
        ASSERT_EQ(guest_rl(ctx(2076)), door) << n;
        ASSERT_EQ(guest_rw(ctx(gc::puzzle_solved)), solved) << n;
        ASSERT_EQ(guest_rw(EEGG + 90), eegg) << n;
    }
};

void put(const stage& s) {
    guest_wl(ctx(gc::lct_a), LCT_A);
    guest_ww(ctx(gc::display_mode), s.display_mode);
    guest_wl(ctx(gc::stage_block), DATA);
    guest_wl(ctx(gc::eegg_block), EEGG);
    guest_ww(EEGG + 90, 0);
    guest_ww(ctx(gc::current_player), 1);
    guest_ww(ctx(gc::player_records + 28 + 2), uint16_t(s.row));
    // The other player's row: 9 - row never equals row, so reading the wrong record shows up.
    guest_ww(ctx(gc::player_records + 2), uint16_t(9 - s.row));
    guest_wl(ctx(2090), s.seed);
    guest_wl(ctx(2076), 0xdddd);
    for (uint32_t i = 0; i < s.data.size(); i++) guest_wb(DATA + i, s.data[i]);
    for (uint32_t i = 0; i < 9; i++) guest_ww(statics(WEIGHTS + 2 * i), s.weights[i]);
    for (uint32_t i = 0; i < 64; i++) guest_wb(ctx(2010 + i), uint8_t(0x5a + i));
}

void step(model& m, uint32_t mode, int n) {
    seen().clear();
    bztest::call_c(PUZZLE_2, {gametest::CONTEXT, mode});
    gametest::expect_kept();
    // A failed ASSERT leaves only this function, so run_stage has to look at HasFatalFailure
    // before it goes on.
    ASSERT_EQ(seen(), m.events) << "call " << n << " mode " << mode;
    m.events.clear();
    m.expect_same(n);
}

void set_pass(const pass& p) {
    guest_wl(ctx(gc::time_left), uint32_t(p.countdown));
    guest_wl(statics(AFX_PLAY_START), p.afx);
    guest_ww(PLAYER_OBJECT + 282, p.state_row);
    guest_ww(PLAYER_OBJECT + 286, p.state_column);
    guest_wl(PLAYER_OBJECT + 260, p.cell);
}

long run_stage(const stage& s, const std::vector<pass>& passes) {
    return gametest::both_ways(
        [&] {
            rooms_setup();
            record();
            put(s);
        },
        [&](std::vector<uint64_t>&) {
            // Built inside the check so that each of the two ways starts with a fresh model and
            // the original seed.
            model m{.s = s, .seed = s.seed};
            m.mode0();
            step(m, 0, 0);
            if (testing::Test::HasFatalFailure()) return;
            for (size_t i = 0; i < passes.size(); i++) {
                set_pass(passes[i]);
                m.mode1(passes[i]);
                step(m, 1, int(i + 1));
                if (testing::Test::HasFatalFailure()) return;
            }
            for (int k = 0; k < 2; k++) {
                m.mode2();
                step(m, 2, -1);
                if (testing::Test::HasFatalFailure()) return;
            }
            // The model is not advanced here: its event list is empty and its fields stand, so
            // these modes must do nothing.
            for (uint32_t mode : {3u, 0xffffu, 0x00010004u}) step(m, mode, -2);
        });
}

void put_word(stage& s, uint32_t at, uint16_t v) {
    s.data[at] = uint8_t(v >> 8);
    s.data[at + 1] = uint8_t(v);
}

stage random_stage(gametest::rng& g, int32_t countdown) {
    stage s;
    s.display_mode = uint16_t(g.below(2));
    s.row = int16_t(g.below(10));
    s.seed = g.next() | (g.below(2) << 31);
    for (auto& b : s.data) b = uint8_t(g.next());
    for (auto& w : s.weights) w = uint16_t(g.next());
    // Event values around the countdown, so that windows are armed now and then.
    for (uint32_t i = 0; i < 50; i++) put_word(s, 180 + 2 * i, uint16_t(countdown - 60 + int32_t(g.below(80))));
    // The ranges reach every branch: flicker and x are sometimes 0, kinds run from 0 to 3 and
    // columns from -3 to 10. Half lines start at 20, so the line stays at 0 or above even with the
    // offset of 40.
    for (uint32_t i = 0; i < 9; i++) {
        uint32_t r = 280 + 10 * i;
        put_word(s, r, uint16_t(g.below(3) ? g.next() : 0));
        put_word(s, r + 2, uint16_t(g.below(4)));
        put_word(s, r + 4, uint16_t(g.below(4) ? g.next() : 0));
        put_word(s, r + 6, uint16_t(20 + g.below(130)));
        put_word(s, r + 8, uint16_t(int16_t(g.below(14)) - 3));
    }
    return s;
}

std::vector<pass> random_passes(gametest::rng& g, int32_t countdown, size_t n) {
    std::vector<pass> v;
    for (size_t i = 0; i < n; i++) {
        if (i % 5 == 4) countdown--;
        bool door = g.below(8) == 0;
        v.push_back({countdown, g.below(3) ? 0u : 1u, uint16_t(door ? 4 : g.below(8)), uint16_t(door ? 0 : g.below(3)),
                     g.below(4) ? 0u : 0x1a0020u});
    }
    return v;
}

TEST(RoomsPuzzle2, IsRegisteredWithItsLabels) { expect_routine({"puzzle_2", PUZZLE_2, 89}); }

// Random stages over a few hundred passes each: cycles, flicker steps, windows and door
// entries, every write and the work area compared with the model.
TEST(RoomsPuzzle2, ScriptedStagesMatchTheModel) {
    gametest::rng g{0x2f2f2f2f};
    for (int t = 0; t < 8; t++) {
        int32_t countdown = int32_t(200 + g.below(3000));
        stage s = random_stage(g, countdown);
        long yields = run_stage(s, random_passes(g, countdown, 400));
        EXPECT_GT(yields, 0);
        if (HasFailure()) return;
    }
}

// The arming test is strict (an event equal to the countdown arms nothing), windows open
// once per armed cycle, and the event index runs on past the row's five events.
TEST(RoomsPuzzle2, WindowsByTheEventTable) {
    gametest::rng g{3};
    for (int16_t event : {int16_t(1000), int16_t(1001), int16_t(30000)}) {
        stage s = random_stage(g, 1000);
        s.row = 2;
        for (uint32_t i = 0; i < 50; i++) put_word(s, 180 + 2 * i, uint16_t(event));
        // In row 2 a cycle takes 103 to 140 passes, so 1000 passes open at least six windows when
        // the event arms, which takes the index past 5. The player is at the door throughout, and
        // the non-zero afx keeps sound requests out.
        std::vector<pass> passes(1000, pass{1000, 1, 4, 0, 0});
        run_stage(s, passes);
        if (HasFailure()) return;
    }
}

}  // namespace
