// The elevator switch against a host model: the switch kinds of the stages, the set-up of
// both patterns (the tables and the statics around them, with 6, 8, 9 and 17 elevator
// cells), the pattern builders on random tables and layouts, the pass check's rules and
// the switch itself with its redraws.
#include <gtest/gtest.h>

#include <array>

#include "tests/game/rooms_test.h"

namespace {

using namespace roomstest;
namespace gc = game::gc;
constexpr uint32_t ELEV_SWITCH = 0x103154, SWITCH_NEEDED = 0x103384, DO_SWITCH = 0x103430;
constexpr uint32_t SET_UP_PFMB = 0x10378a, FLIP = 0x10399c, TOP_TO_BOTTOM = 0x103a2c;
constexpr uint32_t DS_DISPATCH = game::rooms_pc::ds_dispatch, PLAY_AFX = game::rooms_pc::playAFX;
constexpr uint32_t TABLE_ROWS = 0x1033e8, TABLE_ROW_9 = 0x103416;
constexpr uint32_t sl_cells = game::sl::cells;

// The statics from 0x2c0 to 0x31f as words: the four elevator tables at 0x2d0 to 0x30f,
// the game_context pointer at 0x310 and what lies on both sides.
constexpr uint32_t ST_FROM = 0x2c0, ST_WORDS = 48;
using statics_words = std::array<uint16_t, ST_WORDS>;
constexpr int A = (0x2d0 - ST_FROM) / 2, B = (0x2e0 - ST_FROM) / 2, X = (0x2f0 - ST_FROM) / 2,
              R = (0x300 - ST_FROM) / 2;
statics_words statics_now() {
    statics_words s{};
    for (uint32_t i = 0; i < ST_WORDS; i++) s[i] = guest_rw(statics(ST_FROM + 2 * i));
    return s;
}
void put_statics(const statics_words& s) {
    for (uint32_t i = 0; i < ST_WORDS; i++) guest_ww(statics(ST_FROM + 2 * i), s[i]);
}
// Marked contents, with the game_context pointer where the fixture put it.
statics_words marked_statics(uint64_t seed) {
    gametest::rng r{seed};
    statics_words s{};
    for (auto& v : s) v = uint16_t(r.next());
    s[(0x310 - ST_FROM) / 2] = uint16_t(gametest::CONTEXT >> 16);
    s[(0x312 - ST_FROM) / 2] = uint16_t(gametest::CONTEXT);
    return s;
}

uint16_t kind(uint16_t v) { return v & 0xf000; }
bool elevator(uint16_t v) { return kind(v) == 0xe000 || kind(v) == 0xf000; }
int dfloor(uint16_t v) { return v >> 8 & 15; }
int dcol(uint16_t v) { return v >> 4 & 15; }
uint16_t reroute(uint16_t v, uint16_t k, int f, int c) {
    return uint16_t((v & 0x000f) | k | (f & 15) << 8 | (c & 15) << 4);
}

// The builders as their description has them; entries outside the tables are not written,
// the search stops at the tables' end, a floor pair missing an elevator is left alone.
// Returns the place searched for.
int model_pfmb(statics_words& s, int i) {
    auto a = [&](int n) { return s[A + n]; };
    auto x = [&](int n) { return int16_t(s[X + n]); };
    auto set_b = [&](int n, uint16_t v) {
        if (n >= 0 && n <= 7) s[B + n] = v;
    };
    int f = dfloor(a(i)), p = 2 * f - 1, q = 2 * f;
    set_b(p, a(q));
    set_b(q, a(p));
    int j = x(i) / 7 == dfloor(a(p)) ? q : p;
    set_b(i, uint16_t((a(i) & 0xff0f) | uint16_t(uint32_t(x(j) - 7 * f) << 4)));
    int t = int16_t(uint16_t(7 * dfloor(a(j)) + dcol(a(j))));
    for (int m = 1; m <= 7; m++)
        if (x(m) == t) {
            set_b(m, uint16_t((p < m ? 0xf000 : 0xe000) | (a(i) & 0x0ff0)));
            break;
        }
    return t;
}
void model_flip(grid& g) {
    for (int c = 0; c < 7; c++)
        if (kind(g[0][c]) == 0xe000) {
            g[0][c] = uint16_t((g[0][c] & 0x0fff) | 0xf000);
            break;
        }
    for (int c = 0; c < 7; c++)
        if (kind(g[4][c]) == 0xf000) {
            g[4][c] = uint16_t((g[4][c] & 0x0fff) | 0xe000);
            break;
        }
}
void model_top_to_bottom(grid& g) {
    int prev = 8;
    for (int k = 0; k < 4; k++) {
        int uc = -1, lc = -1;
        for (int c = 0; c < 7 && uc < 0; c++)
            if (kind(g[k][c]) == 0xf000 && c != prev) uc = c;
        for (int c = 0; c < 7 && lc < 0; c++)
            if (kind(g[k + 1][c]) == 0xe000) lc = c;
        if (uc < 0 || lc < 0) {
            prev = 8;
            continue;
        }
        g[k][uc] = reroute(g[k][uc], 0xe000, k + 1, lc);
        g[k + 1][lc] = reroute(g[k + 1][lc], 0xf000, k, uc);
        prev = lc;
    }
}
// elev_switch's set-up for switch kind k (not 0) on stage `stage`.
void model_setup(statics_words& s, const grid& g, int k, int stage) {
    int n = 0;
    for (int f = 0; f < 5; f++)
        for (int c = 0; c < 7; c++)
            if (elevator(g[f][c]) && n < 8) s[A + n] = g[f][c], s[X + n] = uint16_t(7 * f + c), n++;
    for (int i = n; i < 8; i++) s[X + i] = 0xffff;
    if (k == 2) {
        model_pfmb(s, 0);
        model_pfmb(s, 7);
    } else {
        grid copy = g;
        model_flip(copy);
        model_top_to_bottom(copy);
        n = 0;
        for (int f = 0; f < 5; f++)
            for (int c = 0; c < 7; c++)
                if (elevator(copy[f][c]) && n < 8) s[B + n++] = copy[f][c];
    }
    for (int i = 0; i < 8; i++) s[R + i] = stage <= 4 && kind(s[A + i]) != kind(s[B + i]);
}
// do_switch with the player on floor p: the new grid, the draws, the pattern word.
void model_switch(const statics_words& s, grid& g, uint16_t& pattern, int p, std::vector<draw>& want) {
    int from = pattern ? B : A;
    for (int i = 0; i < 8; i++) {
        int16_t x = int16_t(s[X + i]);
        if (x < 0) continue;
        uint16_t v = s[from + i];
        int f = x / 7, c = x % 7;
        g[f][c] = v;
        if (!s[R + i] || !elevator(v)) continue;
        uint32_t bx = kind(v) == 0xe000 ? 204 : 0;
        if (f == p) want.push_back(ddm_at(f, c, 41, bx, 33, 0));
        else if (f == p - 1) want.push_back(ddm_at(f, c, 5, bx, 33, 0));
        else want.push_back(dm_at(f, c, bx, 33));
    }
    pattern = pattern ? 0 : 1;
}

// Eight elevators as a switching stage has them: one on the top floor, two on each of
// floors 1 to 3, one at the bottom; doors between them.
grid canonical() {
    grid g{};
    g[0] = {0x2000, 0, 0, 0xf115, 0, 0, 0x1000};
    g[1] = {0, 0xe030, 0, 0x1000, 0, 0xf22a, 0};
    g[2] = {0x2000, 0, 0xe150, 0, 0xf360, 0, 0};
    g[3] = {0xf403, 0, 0, 0x2000, 0, 0, 0xe240};
    g[4] = {0xe300, 0, 0, 0, 0, 0, 0x2000};
    return g;
}

// The current player (1) on a stage and a progress row.
void stage(int16_t s, int16_t row) {
    guest_ww(ctx(gc::current_player), 1);
    guest_ww(ctx(gc::player_records + 28 + game::pr::stage), uint16_t(s));
    guest_ww(ctx(gc::player_records + 28 + game::pr::stage_in_level), uint16_t(row));
}
// switch_needed's two tables: entry s - 1 leads to a block that loads its result (3 is the
// MOVEQ #0 form, -1 a block that loads nothing).
void put_switch_tables(const std::array<int, 8>& rows, const std::array<int, 8>& row_9) {
    constexpr uint32_t BLOCKS = 0x1033f8;
    const uint16_t ops[5] = {0x4280, 0x7001, 0x7002, 0x7000, 0x4e71};
    for (uint32_t k = 0; k < 5; k++) guest_ww(BLOCKS + 4 * k, ops[k]), guest_ww(BLOCKS + 4 * k + 2, 0x6000);
    auto fill = [&](uint32_t table, const std::array<int, 8>& r) {
        for (uint32_t e = 0; e < 8; e++) {
            uint32_t block = BLOCKS + 4 * uint32_t(r[e] < 0 ? 4 : r[e]);
            guest_ww(table + 2 * e, uint16_t(block - table));
        }
    };
    fill(TABLE_ROWS, rows);
    fill(TABLE_ROW_9, row_9);
}
constexpr std::array<int, 8> ROWS = {1, 0, 2, 1, 1, 3, -1, 2}, ROW_9 = {2, 2, 0, 1, 3, -1, 1, 0};
int table_result(int r) { return r == 3 ? 0 : r < 0 ? 1 : r; }

void recording_sound() {
    gametest::w().answers[DS_DISPATCH] = [](const gametest::lib_call&) { return gametest::answer{}; };
}
std::vector<std::pair<uint32_t, uint32_t>> sounds() {
    std::vector<std::pair<uint32_t, uint32_t>> v;
    for (const auto& c : gametest::w().calls)
        if (c.pc == DS_DISPATCH) v.push_back({c.d0, c.d1});
    return v;
}

TEST(RoomsElevators, SwitchNeededByStageRowAndTables) {
    struct row {
        int16_t stage, row;
        int want;
    };
    std::vector<row> cases;
    for (int16_t r = -1; r <= 10; r++) cases.push_back({0, r, r == 2 || r == 5 || r == 8 ? 2 : 0});
    for (int16_t s = 1; s <= 8; s++)
        for (int16_t r : {0, 4, 9, 10}) cases.push_back({s, r, table_result((r == 9 ? ROW_9 : ROWS)[s - 1])});
    for (int16_t s : {-1, 9, 12, -32768}) cases.push_back({s, 0, 1});
    for (const row& c : cases)
        gametest::both_ways(
            [&] {
                put_switch_tables(ROWS, ROW_9);
                stage(c.stage, c.row);
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(SWITCH_NEEDED, {gametest::CONTEXT});
                EXPECT_EQ(cpu.d[0], uint32_t(c.want)) << "stage " << c.stage << " row " << c.row;
                gametest::expect_kept();
                seen.push_back(cpu.d[0]);
            });
}

// The set-up over layouts with 6, 8, 9 and 17 elevators and both ways of building pattern
// B; every static from 0x2c0 to 0x31f is as the model says (the pointer at 0x310 kept).
TEST(RoomsElevators, SetUpRecordsBothPatternsAndTheRedrawMarks) {
    grid eight = canonical(), six = canonical(), nine = canonical(), many = canonical();
    six[2][2] = 0, six[3][6] = 0x1000;
    nine[4][3] = 0xe025;
    for (int f = 1; f < 4; f++)
        for (int c : {2, 3, 4}) many[f][c] = uint16_t(0xf000 | f << 8 | c << 4);
    many[0][1] = 0xe011, many[4][5] = 0xf355;  // 17 elevators
    struct row {
        const grid* g;
        int16_t stage, row;
        int k;
    };
    const row cases[] = {{&eight, 0, 2, 2}, {&eight, 1, 0, 1}, {&eight, 4, 0, 1}, {&eight, 5, 3, 1},
                         {&eight, 2, 9, 2}, {&six, 1, 0, 1},   {&six, 0, 5, 2},   {&nine, 4, 0, 1},
                         {&nine, 0, 8, 2},  {&many, 1, 0, 1},  {&many, 0, 2, 2},  {&eight, 7, 0, 1}};
    for (const row& c : cases) {
        statics_words before = marked_statics(uint64_t(c.stage) * 31 + uint64_t(c.row)), want = before;
        model_setup(want, *c.g, c.k, c.stage);
        long yields = gametest::both_ways(
            [&] {
                rooms_setup();
                put_switch_tables(ROWS, ROW_9);
                put(*c.g);
                stage(c.stage, c.row);
                put_statics(before);
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(ELEV_SWITCH, {gametest::CONTEXT, 1});
                gametest::expect_kept();
                EXPECT_EQ(statics_now(), want) << "stage " << c.stage << " row " << c.row;
                EXPECT_EQ(cells_now(), *c.g);  // the layout keeps pattern A
                for (uint32_t i = 0; i < 8; i++) seen.push_back(guest_rw(statics(0x2e0 + 2 * i)));
            });
        EXPECT_GT(yields, 0);
    }
    // Pattern B of the canonical layout by pairs: every elevator still leads to one that
    // leads back, and on stage 4 the kinds that change are marked.
    statics_words s{};
    model_setup(s, eight, 1, 4);
    grid b = eight;
    for (int i = 0; i < 8; i++) b[s[X + i] / 7][s[X + i] % 7] = s[B + i];
    for (int i = 0; i < 8; i++) {
        uint16_t v = s[B + i], back = b[dfloor(v)][dcol(v)];
        EXPECT_TRUE(elevator(back));
        EXPECT_EQ(7 * dfloor(back) + dcol(back), s[X + i]) << i;
        EXPECT_EQ(v & 15, s[A + i] & 15);
    }
    EXPECT_EQ(b[0][3], 0xe115);  // the top elevator, 0xF to floor 1 column 1, becomes 0xE
    EXPECT_EQ(s[R + 0], 1);
}

// A stage without a switch leaves the tables as they are.
TEST(RoomsElevators, SetUpOnAStageWithoutASwitchChangesNothing) {
    statics_words before = marked_statics(5);
    gametest::both_ways(
        [&] {
            rooms_setup();
            put(canonical());
            stage(0, 4);
            put_statics(before);
        },
        [&](std::vector<uint64_t>& seen) {
            bztest::call_c(ELEV_SWITCH, {gametest::CONTEXT, 1});
            EXPECT_EQ(statics_now(), before);
            EXPECT_EQ(cpu.d[0], 0u);
            seen.push_back(1);
        });
}

// set_up_pfmB over random tables (destination floors 0 to 7, indexes that lead to an
// elevator or nowhere), and tables derived from the canonical layout.
TEST(RoomsElevators, SetUpPfmBAgainstTheModel) {
    statics_words canon = marked_statics(77);
    model_setup(canon, canonical(), 1, 0);
    for (uint64_t seed = 0; seed < 40; seed++) {
        gametest::rng r{seed * 7919 + 3};
        statics_words s = seed == 0 ? canon : marked_statics(seed);
        if (seed > 0)
            for (int n = 0; n < 8; n++) {
                s[A + n] = uint16_t((r.below(2) ? 0xe000 : 0xf000) | r.below(8) << 8 | r.below(7) << 4 | r.below(16));
                s[X + n] = r.below(5) == 0 ? 0xffff : uint16_t(r.below(seed % 2 ? 35 : 12));
            }
        for (int i : {0, 7}) {
            statics_words want = s;
            // The word after the indexes holds the place searched for: past the tables.
            if (seed % 4 == 3) s[R] = uint16_t(model_pfmb(want, i)), want = s;
            model_pfmb(want, i);
            gametest::both_ways(
                [&] { put_statics(s); },
                [&](std::vector<uint64_t>& seen) {
                    bztest::call_c(SET_UP_PFMB, {uint32_t(i)});
                    gametest::expect_kept();
                    EXPECT_EQ(statics_now(), want) << "seed " << seed << " i " << i;
                    seen.push_back(guest_rw(statics(0x2e0)));
                });
        }
    }
    // Elevator 0 leading to floor 1: elevators 1 and 2 exchange, B[0] differs only in its
    // column, and the entry found by the search keeps no low bits.
    statics_words s = canon;
    model_pfmb(s, 0);
    EXPECT_EQ(s[B + 1], canon[A + 2]);
    EXPECT_EQ(s[B + 2], canon[A + 1]);
    EXPECT_EQ(s[B + 0] & 0xff0f, canon[A + 0] & 0xff0f);
    EXPECT_NE(s[B + 0], canon[A + 0]);
}

grid random_layout(gametest::rng& r) {
    static const uint16_t kinds[] = {0, 0, 0x1000, 0x2000, 0xe000, 0xf000, 0xe000, 0xf000};
    grid g{};
    for (auto& row : g)
        for (auto& v : row) v = uint16_t(kinds[r.below(8)] | (r.next() & 0x0fff));
    return g;
}

// The two builders on a copy: random layouts (floors without one kind or the other, so
// that a search finds nothing) and the cases named in their description.
TEST(RoomsElevators, FlipAndTopToBottomAgainstTheModel) {
    constexpr uint32_t COPY = 0x1a0800;
    std::vector<grid> layouts = {canonical(), grid{}};
    grid edge{};
    edge[0][2] = 0xe007, edge[0][5] = 0xe008, edge[4][1] = 0xf009, edge[4][4] = 0xf00a;
    layouts.push_back(edge);
    grid pair{};
    pair[0][3] = 0xf00c, pair[1][6] = 0xe003, pair[2][1] = 0xe000;
    layouts.push_back(pair);
    gametest::rng r{2024};
    for (int i = 0; i < 30; i++) layouts.push_back(random_layout(r));
    long yields = 0;
    for (const grid& g : layouts)
        for (uint32_t pc : {FLIP, TOP_TO_BOTTOM}) {
            grid want = g;
            if (pc == FLIP) model_flip(want);
            else model_top_to_bottom(want);
            yields += gametest::both_ways(
                [&] {
                    for (uint32_t i = 0; i < 148; i++) guest_wb(COPY + i, uint8_t(0x40 + i));
                    for (int f = 0; f < 5; f++)
                        for (int c = 0; c < 7; c++) guest_ww(COPY + 18 + 14 * f + 2 * c, g[f][c]);
                },
                [&](std::vector<uint64_t>& seen) {
                    bztest::call_c(pc, {COPY});
                    gametest::expect_kept();
                    for (uint32_t i = 0; i < 18; i++) EXPECT_EQ(guest_rb(COPY + i), 0x40 + i);
                    for (int f = 0; f < 5; f++)
                        for (int c = 0; c < 7; c++) {
                            EXPECT_EQ(guest_rw(COPY + 18 + 14 * f + 2 * c), want[f][c]) << f << " " << c;
                            seen.push_back(guest_rw(COPY + 18 + 14 * f + 2 * c));
                        }
                    for (uint32_t i = 88; i < 148; i++) EXPECT_EQ(guest_rb(COPY + i), uint8_t(0x40 + i));
                });
        }
    EXPECT_GT(yields, 0);
    grid e = edge;
    model_flip(e);
    EXPECT_EQ(e[0][2], 0xf007);
    EXPECT_EQ(e[0][5], 0xe008);
    EXPECT_EQ(e[4][1], 0xe009);
    grid p = pair;
    model_top_to_bottom(p);
    EXPECT_EQ(p[0][3], 0xe16c);  // to (1, 6), low bits kept
    EXPECT_EQ(p[1][6], 0xf033);  // to (0, 3)
    EXPECT_EQ(p[2][1], 0xe000);  // k = 1 passes over column 6 of floor 1: no pair
}

// The pass check: due at a multiple of 17 or when pending, once per countdown value, put
// off while the player rides, starts or the switch is held.
TEST(RoomsElevators, PassCheckRules) {
    struct row {
        int32_t countdown;
        uint16_t time, pending, state_row, hold;
        bool switches;
        uint16_t pending_after;
    };
    const row cases[] = {
        {170, 0, 0, 0, 0, true, 0},    {170, 170, 0, 0, 0, false, 0}, {169, 0, 0, 0, 0, false, 0},
        {153, 0, 0, 1, 0, false, 1},   {153, 0, 0, 2, 0, false, 1},   {153, 0, 0, 7, 0, false, 1},
        {153, 0, 0, 3, 1, false, 1},   {153, 0, 0, 3, 0, true, 0},    {152, 153, 1, 0, 0, true, 0},
        {152, 152, 1, 0, 0, false, 1}, {151, 0, 1, 1, 0, false, 1},   {0, 17, 0, 4, 0, true, 0},
        {0, 0, 0, 0, 0, false, 0},     {-17, 0, 0, 0, 0, true, 0},    {65569, 33, 0, 0, 0, true, 0},
        {100, 0, 1, 0, 1, false, 1},
    };
    for (const row& c : cases)
        for (int16_t st : {int16_t(0), int16_t(4)}) {
            statics_words s = marked_statics(9);
            model_setup(s, canonical(), st == 0 ? 2 : 1, st);
            grid want = canonical();
            uint16_t pattern = 1;
            std::vector<draw> draws_want;
            if (c.switches) model_switch(s, want, pattern, 2, draws_want);
            gametest::both_ways(
                [&] {
                    rooms_setup();
                    record_draws();
                    recording_sound();
                    put_switch_tables(ROWS, ROW_9);
                    put(canonical());
                    stage(st, st == 0 ? 5 : 0);
                    put_statics(s);
                    guest_wl(ctx(gc::time_left), uint32_t(c.countdown));
                    guest_ww(ctx(gc::switch_time), c.time);
                    guest_ww(ctx(gc::switch_pending), c.pending);
                    guest_ww(ctx(gc::switch_hold), c.hold);
                    guest_ww(ctx(gc::elevator_pattern), 1);
                    guest_ww(PLAYER_OBJECT + game::po::state_row, c.state_row);
                    guest_ww(PLAYER_OBJECT + game::po::floor, 2);
                },
                [&](std::vector<uint64_t>& seen) {
                    bztest::call_c(ELEV_SWITCH, {gametest::CONTEXT, 0});
                    gametest::expect_kept();
                    std::string at = "countdown " + std::to_string(c.countdown) + " stage " + std::to_string(st);
                    EXPECT_EQ(cells_now(), want) << at;
                    EXPECT_EQ(draws(), draws_want) << at;
                    EXPECT_EQ(guest_rw(ctx(gc::elevator_pattern)), pattern) << at;
                    EXPECT_EQ(guest_rw(ctx(gc::switch_pending)), c.pending_after) << at;
                    EXPECT_EQ(guest_rw(ctx(gc::switch_time)), c.switches ? uint16_t(c.countdown) : c.time) << at;
                    using sound = std::vector<std::pair<uint32_t, uint32_t>>;
                    sound want_sound;
                    if (c.switches) want_sound.push_back({PLAY_AFX, 4});
                    EXPECT_EQ(sounds(), want_sound) << at;
                    EXPECT_EQ(guest_rw(ctx(gc::shadow_busy)), 0);
                    EXPECT_EQ(statics_now(), s);
                    seen.push_back(guest_rw(ctx(gc::elevator_pattern)));
                });
        }
    // No switch kind: nothing is due, whatever the countdown.
    gametest::both_ways(
        [&] {
            rooms_setup();
            recording_sound();
            put(canonical());
            stage(0, 4);
            guest_wl(ctx(gc::time_left), 170);
            guest_ww(ctx(gc::switch_pending), 1);
        },
        [&](std::vector<uint64_t>& seen) {
            bztest::call_c(ELEV_SWITCH, {gametest::CONTEXT, 0});
            EXPECT_EQ(cells_now(), canonical());
            EXPECT_TRUE(sounds().empty());
            EXPECT_EQ(guest_rw(ctx(gc::switch_pending)), 1);
            seen.push_back(1);
        });
}

// do_switch back and forth with the player on every floor: the cells, the redraws by the
// new kind (shadow_busy left alone) on stage 3 against 5, no write for missing elevators.
TEST(RoomsElevators, SwitchWritesThePatternAndRedrawsTheMarkedElevators) {
    grid six = canonical();
    six[2][2] = 0, six[3][6] = 0x1000;
    for (const grid& layout : {canonical(), six})
        for (int16_t st : {int16_t(3), int16_t(5)})
            for (int p = 0; p < 5; p++) {
                const grid* g = &layout;
                statics_words s = marked_statics(uint64_t(p) + 40);
                s[X + 6] = 3, s[X + 7] = 35 + 1;  // stale entries the set-up must mark unused
                model_setup(s, *g, 1, st);
                grid want = *g;
                uint16_t pattern = 1;
                std::vector<draw> draws_want;
                model_switch(s, want, pattern, p, draws_want);
                grid after_one = want;
                model_switch(s, want, pattern, p, draws_want);
                EXPECT_EQ(want, *g);
                long yields = gametest::both_ways(
                    [&] {
                        rooms_setup();
                        record_draws();
                        put(*g);
                        put_statics(s);
                        guest_ww(ctx(gc::elevator_pattern), 1);
                        guest_ww(ctx(gc::shadow_busy), 0);
                        guest_ww(PLAYER_OBJECT + game::po::floor, uint16_t(p));
                    },
                    [&](std::vector<uint64_t>& seen) {
                        bztest::call_c(DO_SWITCH, {gametest::CONTEXT});
                        gametest::expect_kept();
                        EXPECT_EQ(cells_now(), after_one);
                        EXPECT_EQ(guest_rw(ctx(gc::elevator_pattern)), 0);
                        bztest::call_c(DO_SWITCH, {gametest::CONTEXT});
                        EXPECT_EQ(cells_now(), *g);
                        EXPECT_EQ(guest_rw(ctx(gc::elevator_pattern)), 1);
                        EXPECT_EQ(draws(), draws_want) << "stage " << st << " floor " << p;
                        EXPECT_EQ(statics_now(), s);
                        for (uint32_t i = 0; i < sl_cells; i++) EXPECT_EQ(guest_rb(LAYOUT + i), 0) << i;
                        seen.push_back(draws().size());
                    });
                EXPECT_GT(yields, 0);
                if (st == 5) EXPECT_TRUE(draws_want.empty());
                else EXPECT_FALSE(draws_want.empty());
            }
}

// One stage pass as the game runs it: the set-up of the floor map, the doors and the
// switch, then passes of the switch check, the door check and the colour cycling while a
// script opens and closes doors as the player routine does, rides an elevator over a
// multiple of 17 and lowers the countdown.
TEST(RoomsElevators, ScenarioOfOneStagePass) {
    constexpr uint32_t INIT_FLOOR_MAP = 0x104636, IS_DOOR_ELEV = 0x1046f8, INIT_DOORS = 0x102478;
    constexpr uint32_t CHECK_DOORS = 0x10263e, COLOR_CYCLE = 0x102068;
    constexpr int PLAYER_FLOOR = 3;
    // No flag bits on the elevators: the door check would act on them.
    grid a = canonical();
    for (auto& row : a)
        for (auto& v : row) v &= 0xfff0;
    statics_words s{};
    model_setup(s, a, 1, 4);
    grid b = a;
    uint16_t pattern = 1;
    std::vector<draw> switch_draws;
    model_switch(s, b, pattern, PLAYER_FLOOR, switch_draws);
    // The script: the countdown from 172 down by one every second pass; the player rides
    // from 171 to 169; door (0,6) opens at pass 5, door (2,0) closes at pass 30. The first
    // switch, due at 170, waits for the end of the ride (168, pass 8); the second is at 153
    // (pass 38).
    struct pass_seen {
        int32_t countdown;
        uint16_t open_doors, pattern, pending;
    };
    gametest::both_ways(
        [&] {
            rooms_setup();
            recording_sound();
            put_switch_tables(ROWS, ROW_9);
            put(a);
            stage(4, 0);
            guest_wl(ctx(gc::time_left), 172);
            guest_ww(ctx(gc::elevator_pattern), 1);
            guest_ww(PLAYER_OBJECT + game::po::floor, PLAYER_FLOOR);
            for (uint32_t k = 0; k < 6; k++) guest_ww(LAYOUT + 88 + 2 * k, uint16_t(k == 1 ? 3 : k == 2 ? 2 : 0));
        },
        [&](std::vector<uint64_t>& seen) {
            bztest::call_c(INIT_FLOOR_MAP);
            bztest::call_c(INIT_DOORS, {gametest::CONTEXT});
            bztest::call_c(ELEV_SWITCH, {gametest::CONTEXT, 1});
            EXPECT_EQ(guest_rw(ctx(gc::door_count)), 6);
            EXPECT_EQ(guest_rw(ctx(gc::open_door_count)), 4);
            EXPECT_EQ(cells_now(), a);
            record_draws();
            std::vector<pass_seen> passes;
            for (int pass = 0; pass < 48; pass++) {
                int32_t countdown = 172 - pass / 2;
                guest_wl(ctx(gc::time_left), uint32_t(countdown));
                guest_ww(PLAYER_OBJECT + game::po::state_row, countdown <= 171 && countdown >= 169 ? 1 : 0);
                if (pass == 5) guest_ww(cell_addr(0, 6), 0x2001);  // opened: kind 2, change pending
                if (pass == 30) guest_ww(cell_addr(2, 0), 0x1001);  // closed
                bztest::call_c(ELEV_SWITCH, {gametest::CONTEXT, 0});
                bztest::call_c(CHECK_DOORS, {gametest::CONTEXT});
                bztest::call_c(COLOR_CYCLE, {gametest::CONTEXT});
                passes.push_back({countdown, guest_rw(ctx(gc::open_door_count)),
                                  guest_rw(ctx(gc::elevator_pattern)), guest_rw(ctx(gc::switch_pending))});
                // Between the two switches the layout holds pattern B; is_door_elev finds
                // its cells where the player stands at an elevator.
                if (pass == 20)
                    for (int i = 0; i < 8; i++) {
                        int f = s[X + i] / 7, c = s[X + i] % 7;
                        bztest::call_c(IS_DOOR_ELEV, {uint32_t(f), uint32_t(COLUMN_X[c])});
                        EXPECT_EQ(cpu.d[0], cell_addr(f, c));
                        EXPECT_EQ(guest_rw(cpu.d[0]), s[B + i]) << i;
                        EXPECT_EQ(guest_rw(PLAYER_OBJECT + game::po::cell_column), c);
                    }
            }
            for (size_t i = 0; i < passes.size(); i++) {
                const pass_seen& p = passes[i];
                EXPECT_EQ(p.pattern, i < 8 || i >= 38 ? 1 : 0) << p.countdown;
                EXPECT_EQ(p.pending, i >= 4 && i < 8 ? 1 : 0) << p.countdown;
                EXPECT_EQ(p.open_doors, 4 + (i >= 5) - (i >= 30)) << p.countdown;
                seen.push_back(uint64_t(p.pattern) << 16 | p.open_doors);
            }
            // Two switches, each with its sound and the redraws of the marked elevators.
            using sound = std::vector<std::pair<uint32_t, uint32_t>>;
            EXPECT_EQ(sounds(), (sound{{PLAY_AFX, 4}, {PLAY_AFX, 4}}));
            std::vector<draw> want = switch_draws;
            grid back = b;
            uint16_t second = pattern;
            model_switch(s, back, second, PLAYER_FLOOR, want);
            EXPECT_EQ(draws(), want);
            grid end = a;
            end[0][6] = 0x2000, end[2][0] = 0x1000;
            EXPECT_EQ(cells_now(), end);
            EXPECT_FALSE(fct_writes().empty());
        });
}

TEST(RoomsElevators, RoutinesHaveTheirLabels) {
    expect_routine({"elev_switch", ELEV_SWITCH, 55});
    expect_routine({"switch_needed", SWITCH_NEEDED, 16});
    expect_routine({"do_switch", DO_SWITCH, 48});
    expect_routine({"set_up_pfmB", SET_UP_PFMB, 14});
    expect_routine({"flip_bounding_elevs", FLIP, 13});
    expect_routine({"switch_top_to_bottom", TOP_TO_BOTTOM, 18});
}

}  // namespace
