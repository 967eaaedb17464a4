// The door blockers against a host model: tooNearZorbo over rows, floors and the edges of
// its 64-pixel reach; puzzle_5 over a few hundred scripted passes (countdown, player,
// seed), comparing every block drawn, the cells, the work area, the special door and the
// seed after each pass; the special door placed and walled up by the row tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "tests/game/rooms_test.h"

namespace {

using namespace roomstest;
namespace gc = game::gc;
// Guest addresses of the two routines under test. Each is entered through call_c with the context
// as its first argument.
constexpr uint32_t PUZZLE_5 = 0x110c9a, TOO_NEAR = 0x111496;
// Both tables hold ten signed words, one per row, and each word is an offset from the table's own
// address. An offset of 20 leads just behind the ten words, which the model takes as nothing to do
// for that row.
constexpr uint32_t PLACE_TABLE = 0x110d14, WALL_TABLE = 0x110dd8, MEMCPY = game::rooms_pc::memcpy;
constexpr uint32_t INIT_FLOOR_MAP = 0x104636;
// TIMES has four words a row and COUNTS has one. Ten rows of 8 bytes make 0x50, so COUNTS begins
// right behind TIMES, and a time index of 4 reads the first word of the next row.
constexpr uint32_t TIMES = 0x2124, COUNTS = 0x2174, STATE = gc::puzzle_state;
// An index other than 0 makes run_config put the row into the second 28-byte player record, so a
// routine that read the first record would show.
constexpr uint32_t PLAYER = 1;

const uint32_t RECORDED[] = {MEMCPY};
const gametest::prepared_stand_ins recorded(RECORDED, 1);

// The part of the player's state that the door logic reads. x is in pixels; cell is a guest
// address and counts in state row 4 only.
struct player {
    int16_t row = 0, column = 0, floor = 0, x = 0;
    uint32_t cell = 0;
};
// Guest and model must judge the same player, so a test writes the struct here before the guest
// call and hands that same struct to the model.
void put_player(const player& p) {
    guest_ww(PLAYER_OBJECT + game::po::state_row, uint16_t(p.row));
    guest_ww(PLAYER_OBJECT + game::po::state_column, uint16_t(p.column));
    guest_ww(PLAYER_OBJECT + game::po::floor, uint16_t(p.floor));
    guest_ww(PLAYER_OBJECT + game::po::x, uint16_t(p.x));
    guest_wl(PLAYER_OBJECT + game::po::cell, p.cell);
}

// The state row picks the rule: 1 and 2 are near nothing, 4 compares the cell address alone, 0 and
// 3 go on to the pixel reach, and any other row, negative ones included, is near everything.
bool near_model(const player& p, uint32_t cell, int16_t f, int16_t c) {
    switch (p.row) {
    case 1:
    case 2: return false;
    case 0:
        if (p.floor != f) return false;
        break;
    case 3:
        // Row 3 touches two floors: with the player's floor at 3, cells on floors 3 and 2 can both
        // be near.
        if (p.floor != f && p.floor != int16_t(f + 1)) return false;
        break;
    case 4: return p.cell == cell;
    default: return true;
    }
    int cx = COLUMN_X[c];
    return cx - 64 < p.x && p.x < cx + 64;
}

// Crosses ten state rows with three floors, seven x values at and around the reach, and three cell
// addresses, so that each rule also meets inputs it has to ignore.
TEST(RoomsPuzzle5, TooNearZorboByRowFloorAndReach) {
    struct row_case {
        int16_t row, floor, x;
        uint32_t cell;
    };
    std::vector<row_case> cases;
    // The cell is at floor 2, column 3 (x 176): reach is 113 to 239.
    for (int16_t row : {0, 1, 2, 3, 4, 5, 6, 7, 9, -1})
        for (int16_t floor : {1, 2, 3})
            for (int16_t x : {0, 112, 113, 176, 239, 240, 383})
                for (uint32_t cell : {uint32_t(0), cell_addr(2, 3), cell_addr(2, 4)}) cases.push_back({row, floor, x, cell});
    gametest::both_ways([] { rooms_setup(); },
                        [&](std::vector<uint64_t>& seen) {
                            for (const row_case& k : cases) {
                                player p{k.row, 0, k.floor, k.x, k.cell};
                                put_player(p);
                                // The result is compared as a whole register, so it must be
                                // exactly 0 or 1 and not just non-zero.
                                uint32_t d0 = bztest::call_c(TOO_NEAR, {gametest::CONTEXT, cell_addr(2, 3), 2, 3});
                                EXPECT_EQ(d0, near_model(p, cell_addr(2, 3), 2, 3) ? 1u : 0u)
                                    << k.row << " " << k.floor << " " << k.x << " " << k.cell;
                                gametest::expect_kept();
                                seen.push_back(d0);
                            }
                        });
    expect_routine({"tooNearZorbo", TOO_NEAR, 22});
    expect_routine({"puzzle_5", PUZZLE_5, 104});
}

// Rotates the seed left by one bit and flips two bits if a 1 was carried round: 0x80000000 becomes
// 1, then 0x00020021. A seed of 0 stays 0. Guest and model must draw equally often, or their seeds
// part for good.
uint32_t rnd_model(uint32_t& seed) {
    uint32_t x = seed << 1 | seed >> 31;
    if (seed & 0x80000000u) x ^= 0x00020020;
    return seed = x;
}

// The puzzle by its description, over a copy of the cells.
struct model {
    // One blocker. A cell of 0 marks the slot free; floor and column keep their old values then.
    // was_open remembers which of the two door kinds has to come back.
    struct slot {
        uint32_t cell = 0;
        int16_t floor = 0, column = 0;
        uint16_t was_open = 0;
    };
    grid cells{};
    slot slots[5];
    // appearance is the index of the next time word in the row, and left is the number of passes
    // the present blockers still have. While left is not 0 no new appearance starts.
    int16_t appearance = 0, left = 0;
    uint16_t solved = 0;
    uint32_t door = 0, seed = 0;
    // Running totals since setup, like the draws and copies below, because the guest's recorded
    // calls are not cleared between passes.
    int maps = 0;
    std::vector<draw> draws;
    std::vector<uint32_t> copies;

    // Turns a guest cell address back into a grid position: cells start 18 bytes into the layout,
    // two bytes each, seven to a floor. Offset 34 gives 17, which is floor 2, column 3. The
    // address must not be 0, so callers test the slot first.
    uint16_t& cell(uint32_t a) {
        uint32_t o = (a - LAYOUT - 18) / 2;
        return cells[o / 7][o % 7];
    }
    // The kind of draw call depends on the cell's floor f against the player's floor p: one form
    // on the same floor, another where f is one less, and the plain one elsewhere. The player's
    // floor at the moment of drawing decides, so it can differ between placing and removing.
    void block(int f, int c, int p, uint32_t bx, uint32_t bline) {
        if (f == p) draws.push_back(ddm_at(f, c, 41, bx, bline));
        else if (f == p - 1) draws.push_back(ddm_at(f, c, 5, bx, bline));
        else draws.push_back(dm_at(f, c, bx, bline));
    }
    // True if the row's entry leads anywhere but just behind the table. The row is checked first,
    // as a row outside 0 to 9 would read words that are not part of the table.
    static bool takes(uint32_t table, int16_t r) {
        if (r < 0 || r > 9) return false;
        return table + uint32_t(int32_t(int16_t(guest_rw(table + 2 * uint32_t(r))))) != table + 20;
    }
    // Clears the work area and the door but leaves solved and the seed alone. The special door
    // goes in only where the centre has no kind in its top four bits, and it replaces the whole
    // word.
    void mode0(int16_t r) {
        for (slot& s : slots) s = {};
        appearance = left = 0;
        door = 0;
        if (takes(PLACE_TABLE, r) && !(cells[3][3] & 0xf000)) {
            cells[3][3] = 0x4000;
            door = cell_addr(3, 3);
            maps++;
        }
    }
    // Slots, appearance and time left are not touched here, and a row the table does not take
    // keeps even its door. The cell is emptied only if it still holds the special kind, while the
    // wall is drawn in either case.
    void mode2(int16_t r) {
        if (!takes(WALL_TABLE, r)) return;
        if ((cells[3][3] & 0xf000) == 0x4000) cells[3][3] = 0;
        draws.push_back(ddm_at(3, 3, 41, 136, 33, 0));
        // The source starts 72 lines of 384 bytes above floor 3's line; 72 * 384 is 0x6c00, the
        // length run_config expects of the copy.
        copies.push_back(DRAWING + (FLOOR_Y[3] - 72) * 384);
        door = 0;
        maps++;
    }
    // Swaps the top four bits and keeps the lower twelve, so 0x2050 becomes 0x3050 while blocked
    // and gets its own bits back afterwards.
    static uint16_t kinded(uint16_t v, uint16_t kind) { return uint16_t((v & 0x0fff) | kind); }
    void mode1(int16_t r, int32_t countdown, const player& p) {
        // The count is signed: 0x7fff is cut to 5, but -2 stays -2 and the loops up to n5 do not
        // run. Row -1 reads the word before COUNTS, which is the last time of row 9.
        int16_t n5 = int16_t(guest_rw(statics(COUNTS) + 2 * uint32_t(r)));
        if (n5 > 5) n5 = 5;
        // Entering the special door ends the blockers at once: their doors get their kinds back
        // without a draw and without asking whether the player is near. This comes before the time
        // lookup, so the same pass already compares the row's fourth time.
        if (p.row == 4 && p.column == 0 && p.cell == door) {
            solved = 1;
            left = 0;
            appearance = 3;
            for (int i = 0; i < n5; i++)
                if (slots[i].cell) {
                    cell(slots[i].cell) = kinded(cell(slots[i].cell), slots[i].was_open == 1 ? 0x2000 : 0x1000);
                    slots[i].cell = 0;
                }
        }
        int16_t t = int16_t(guest_rw(statics(TIMES) + uint32_t(8 * r + 2 * appearance)));
        if (t == countdown && left == 0) {
            appearance++;
            left = int16_t(5 * r + 100);
            // Doors of kind 0x2000 go into both lists, those of 0x1000 into the second only. The
            // scan order by floor and column matters, because the random numbers index these
            // lists. Cells near the player or with any of the low three bits set are left out.
            std::vector<slot> kind2, doors;
            for (int f = 0; f < 5; f++)
                for (int c = 0; c < 7; c++) {
                    uint32_t a = cell_addr(f, c);
                    if (near_model(p, a, int16_t(f), int16_t(c))) continue;
                    uint16_t v = cells[f][c];
                    if (v & 7) continue;
                    slot s{a, int16_t(f), int16_t(c), 0};
                    if ((v & 0xf000) == 0x2000) kind2.push_back(s), doors.push_back(s);
                    if ((v & 0xf000) == 0x1000) doors.push_back(s);
                }
            int16_t n = n5;
            int k = 0;
            if (!kind2.empty()) {
                // Slot 0 is filled from the 0x2000 doors whatever the count is. With a count of 0
                // or below the slot still gets its cell and the seed moves on, but the cell itself
                // is not changed.
                slots[0] = kind2[(rnd_model(seed) & 0xffff) % kind2.size()];
                k = 1;
                n--;
            }
            // The list still contains the door already taken for slot 0, so this limit can be one
            // too high. The check for a remaining door inside the loop then ends it, before
            // another random number is drawn.
            if (n > int16_t(doors.size())) n = int16_t(doors.size());
            while (n > 0) {
                bool any = false;
                for (const slot& s : doors) any |= s.cell && s.cell != slots[0].cell;
                if (!any) break;
                size_t j = (rnd_model(seed) & 0xffff) % doors.size();
                // Steps on before testing, so the drawn entry itself comes last. With three doors,
                // the second in slot 0 and a drawn index of 0, entry 1 is passed over and entry 2
                // taken; the next index 0 goes past 1 and 2 and wraps to entry 0.
                do j = j + 1 == doors.size() ? 0 : j + 1;
                while (!doors[j].cell || doors[j].cell == slots[0].cell);
                slots[k].cell = doors[j].cell;
                slots[k].floor = doors[j].floor;
                slots[k].column = doors[j].column;
                doors[j].cell = 0;
                k++;
                n--;
            }
            for (int i = 0; i < n5; i++)
                if (slots[i].cell) {
                    uint16_t& v = cell(slots[i].cell);
                    // The old kind has to be read before the next line overwrites it with the
                    // blocked kind.
                    slots[i].was_open = (v & 0xf000) == 0x2000;
                    v = kinded(v, 0x3000);
                    block(slots[i].floor, slots[i].column, p.floor, 170, 0);
                }
        }
        // Runs in the placing pass too, so row 2's 110 already stands at 109 when that pass ends.
        // Only the pass that brings left to 0 goes on to the removal.
        if (left == 0 || --left != 0) return;
        for (int i = 0; i < n5; i++)
            if (slots[i].cell) {
                if (near_model(p, slots[i].cell, slots[i].floor, slots[i].column)) {
                    // The time goes back to 1, so the next pass reaches 0 again and retries the
                    // slots that are still taken.
                    left = 1;
                    continue;
                }
                bool open = slots[i].was_open == 1;
                cell(slots[i].cell) = kinded(cell(slots[i].cell), open ? 0x2000 : 0x1000);
                slots[i].cell = 0;
                block(slots[i].floor, slots[i].column, p.floor, open ? 102 : 0, 0);
            }
    }
    // The guest's state against the model's.
    void expect_same(const char* when, int pass) const {
        EXPECT_EQ(cells_now(), cells) << when << " " << pass;
        for (uint32_t i = 0; i < 5; i++) {
            EXPECT_EQ(guest_rl(ctx(STATE + 4 * i)), slots[i].cell) << when << " " << pass << " slot " << i;
            // For a free slot the guest's other words are not compared; only the cleared cell
            // counts.
            if (!slots[i].cell) continue;
            EXPECT_EQ(int16_t(guest_rw(ctx(STATE + 20 + 2 * i))), slots[i].floor) << when << " " << pass;
            EXPECT_EQ(int16_t(guest_rw(ctx(STATE + 30 + 2 * i))), slots[i].column) << when << " " << pass;
            EXPECT_EQ(guest_rw(ctx(STATE + 40 + 2 * i)), slots[i].was_open) << when << " " << pass;
        }
        EXPECT_EQ(int16_t(guest_rw(ctx(STATE + 50))), appearance) << when << " " << pass;
        EXPECT_EQ(int16_t(guest_rw(ctx(STATE + 52))), left) << when << " " << pass;
        EXPECT_EQ(guest_rw(ctx(gc::puzzle_solved)), solved) << when << " " << pass;
        EXPECT_EQ(guest_rl(ctx(gc::puzzle_door)), door) << when << " " << pass;
        EXPECT_EQ(guest_rl(ctx(gc::rnd_state)), seed) << when << " " << pass;
        // The qualified name is needed, since the member draws hides the helper of the same name.
        EXPECT_EQ(roomstest::draws(), draws) << when << " " << pass;
        EXPECT_EQ(gametest::w().calls_to(INIT_FLOOR_MAP).size(), size_t(maps)) << when << " " << pass;
        EXPECT_EQ(guest_rw(ctx(gc::shadow_busy)), 0) << when << " " << pass;
    }
};

// One run of run_config. An offset of 20 in either table switches that table off for the row.
struct config {
    int16_t row;
    std::array<int16_t, 10> counts;
    int16_t place_offset, wall_offset;  // this row's entries in the two tables
    uint16_t centre;                    // the cell at floor 3, column 3 before mode 0
    uint64_t script;
    int passes;
    int door_percent;                   // passes at a door in which it is the special one (from pass 100)
};

// A layout of doors of both kinds (some touched), elevators and empty cells.
grid layout(gametest::rng& g, uint16_t centre) {
    // The repeats are weights: three entries in ten are 0x2000 doors, two are 0x1000 doors, and
    // the blocked kind turns up without a slot belonging to it.
    static const uint16_t kinds[] = {0x1000, 0x1000, 0x2000, 0x2000, 0x2000, 0xe000, 0xf000, 0, 0, 0x3000};
    grid l{};
    for (auto& f : l)
        for (uint16_t& v : f) {
            v = kinds[g.below(10)];
            if (v && g.below(5) == 0) v |= uint16_t(1 + g.below(7));
            // Random bits below the kind show whether blocking and restoring a door keeps them.
            v |= uint16_t(g.below(16) << 4);
        }
    l[3][3] = centre;
    return l;
}

// Plays one script against guest and model: mode 0, then the passes in mode 1, then mode 2, with a
// full comparison after each call. The start grid is built once outside, so every run of the body
// begins from the same cells.
void run_config(const config& k) {
    gametest::rng g{k.script};
    grid start = layout(g, k.centre);
    long yields = gametest::both_ways(
        [&] {
            rooms_setup();
            record_draws();
            put(start);
            guest_ww(ctx(gc::current_player), PLAYER);
            guest_ww(ctx(gc::player_records + 28 * PLAYER + game::pr::stage_in_level), uint16_t(k.row));
            guest_wl(ctx(gc::rnd_state), 0x8d2f5a13);
            // Filled with junk so that mode 0 has to clear its state itself and cannot lean on
            // memory that was 0 already.
            for (uint32_t i = 0; i < 64; i++) guest_wb(ctx(STATE + i), 0xa5);
            guest_wl(ctx(gc::puzzle_door), 0x5a5a5a5a);
            // Row r's times lie 25 to 30 units apart from 290 down; the count is the config's.
            for (uint32_t r = 0; r < 10; r++) {
                for (uint32_t i = 0; i < 4; i++) guest_ww(statics(TIMES + 8 * r + 2 * i), uint16_t(290 - 28 * i - r));
                guest_ww(statics(COUNTS + 2 * r), uint16_t(k.counts[r]));
                guest_ww(PLACE_TABLE + 2 * r, 20);
                guest_ww(WALL_TABLE + 2 * r, 20);
            }
            if (k.row >= 0 && k.row <= 9) {
                guest_ww(PLACE_TABLE + 2 * uint32_t(k.row), uint16_t(k.place_offset));
                guest_ww(WALL_TABLE + 2 * uint32_t(k.row), uint16_t(k.wall_offset));
            }
            gametest::w().answers[INIT_FLOOR_MAP] = [](const gametest::lib_call&) { return gametest::answer{}; };
            gametest::w().answers[MEMCPY] = [](const gametest::lib_call& c) { return gametest::answer{c.d0}; };
        },
        [&](std::vector<uint64_t>& seen) {
            // Created inside the body so that each run replays the same player, and seeded
            // differently from the generator behind the layout.
            gametest::rng s{k.script ^ 0x5bd1e995};
            model m;
            m.cells = start;
            m.seed = 0x8d2f5a13;
            bztest::call_c(PUZZLE_5, {gametest::CONTEXT, 0});
            m.mode0(k.row);
            m.expect_same("mode 0", 0);
            gametest::expect_kept();
            player p{0, 0, 2, 176, 0};
            int32_t countdown = 300;
            for (int pass = 0; pass < k.passes; pass++) {
                if (pass % 6 == 5) countdown--;
                guest_wl(ctx(gc::time_left), uint32_t(countdown));
                // The player walks his floor, now and then jumps, rides, stands at a door
                // (sometimes the special one) or is in one of the rows that block everything.
                uint32_t roll = s.below(100);
                // Steps of at most 20 pixels either way, held within 0 to 383, so the player
                // drifts in and out of the 64-pixel reach.
                p.x = int16_t(std::clamp(p.x + int(s.below(41)) - 20, 0, 383));
                if (s.below(20) == 0) p.floor = int16_t(s.below(5));
                p.column = int16_t(s.below(4) == 0);
                if (roll < 70) p.row = 0;
                else if (roll < 78) p.row = 3;
                else if (roll < 84) p.row = int16_t(1 + s.below(2));
                else if (roll < 96) {
                    p.row = 4;
                    p.cell = pass >= 100 && int(s.below(100)) < k.door_percent ? m.door : cell_addr(int(s.below(5)), int(s.below(7)));
                } else p.row = int16_t(5 + s.below(3));
                put_player(p);
                bztest::call_c(PUZZLE_5, {gametest::CONTEXT, 1});
                m.mode1(k.row, countdown, p);
                m.expect_same("mode 1", pass);
                // Once guest and model differ, later passes would only repeat the difference, so
                // the run stops at the first failure.
                if (::testing::Test::HasFailure()) return;
            }
            bztest::call_c(PUZZLE_5, {gametest::CONTEXT, 2});
            m.mode2(k.row);
            m.expect_same("mode 2", 0);
            std::vector<uint32_t> copies;
            for (uint32_t i : gametest::w().calls_to(MEMCPY)) {
                const gametest::lib_call& c = gametest::w().calls[i];
                EXPECT_EQ(c.d0, SHADOW);
                EXPECT_EQ(c.s[0], 0x6c00u);
                copies.push_back(c.d1);
            }
            EXPECT_EQ(copies, m.copies);
            gametest::expect_kept();
            seen.push_back(m.draws.size());
            seen.push_back(m.seed);
        });
    EXPECT_GT(yields, 0);
}

constexpr std::array<int16_t, 10> COUNTS_PLAIN = {1, 2, 2, 3, 3, 4, 4, 5, 5, 5};

// Offset 20 in both tables keeps the special door out. The 420 passes take the countdown from 300
// to 230, which lets row 0 meet its times 290, 262 and 234.
TEST(RoomsPuzzle5, BlockersAppearAndLeaveOverScriptedPasses) {
    for (uint64_t script : {11u, 12u, 13u})
        for (int16_t row : {0, 3, 7}) run_config({row, COUNTS_PLAIN, 20, 20, 0, script, 420, 0});
}

TEST(RoomsPuzzle5, TheSpecialDoorIsPlacedEnteredAndWalledUp) {
    // Offsets behind the table do nothing; any other offset, a label's or not, runs the door.
    for (int16_t offset : {-0x30, 0x60, 2})
        for (uint64_t script : {21u, 22u}) run_config({4, COUNTS_PLAIN, offset, offset, 0, script, 400, 40});
    // An occupied centre keeps its kind and gets no special door; the wall is drawn anyway.
    run_config({4, COUNTS_PLAIN, -0x30, -0x30, 0x1000, 23, 200, 40});
    // Only the mode 2 table selects the row: no door placed, the wall drawn.
    run_config({5, COUNTS_PLAIN, 20, -0x20, 0, 24, 200, 0});
    // Rows outside 0 to 9 take neither table; with no special door the door test holds
    // for a cell word of 0.
    run_config({-1, COUNTS_PLAIN, 0, 0, 0, 25, 200, 40});
}

// Rows 0 to 3 read counts above five, row 4 reads 0 and row 5 reads -2.
TEST(RoomsPuzzle5, CountsAboveFiveTakeFiveAndCountsOfZeroOrBelowPlaceNone) {
    std::array<int16_t, 10> counts = {7, 9, 6, 0x7fff, 0, -2, 5, 1, 0, 6};
    for (int16_t row : {0, 1, 2, 3, 4, 5}) {
        run_config({row, counts, 20, 20, 0, uint64_t(40 + row), 360, 0});
    }
}

// With every cell a kind-1 door, few are kept from the picks and the first fit after the
// random index is taken; with no door at all nothing is placed, yet the blockers' time runs.
TEST(RoomsPuzzle5, CandidateListsOfEveryShape) {
    for (uint16_t only : {0x1000, 0x2000, 0x0000}) {
        grid g{};
        for (auto& f : g) f.fill(only);
        gametest::both_ways(
            [&] {
                rooms_setup();
                record_draws();
                put(g);
                guest_ww(ctx(gc::current_player), 0);
                guest_ww(ctx(gc::player_records + game::pr::stage_in_level), 2);
                guest_wl(ctx(gc::rnd_state), 0x13572468);
                // Everything here belongs to row 2: 16 bytes into the times, 4 bytes into the
                // counts and into both tables.
                guest_ww(statics(TIMES + 16), 100);
                guest_ww(statics(COUNTS + 4), 5);
                guest_ww(PLACE_TABLE + 4, 20);
                guest_ww(WALL_TABLE + 4, 20);
            },
            [&](std::vector<uint64_t>& seen) {
                model m;
                m.cells = g;
                m.seed = 0x13572468;
                bztest::call_c(PUZZLE_5, {gametest::CONTEXT, 0});
                m.mode0(2);
                player p{1, 0, 0, 0, 0};  // riding: near no cell
                put_player(p);
                // Row 2's blockers last 5 * 2 + 100 = 110 passes, so 115 passes also cover their
                // removal.
                for (int pass = 0; pass < 115; pass++) {
                    guest_wl(ctx(gc::time_left), 100);
                    bztest::call_c(PUZZLE_5, {gametest::CONTEXT, 1});
                    m.mode1(2, 100, p);
                    m.expect_same("pass", pass);
                    if (pass == 0) {
                        int out = 0;
                        for (auto& s : m.slots) out += s.cell != 0;
                        EXPECT_EQ(out, only ? 5 : 0);
                        EXPECT_EQ(m.left, 109);
                    }
                }
                seen.push_back(m.seed);
            });
    }
}

// A blocker next to the player when its time is up stays and leaves on the first pass the
// player has moved away; the others leave at once.
TEST(RoomsPuzzle5, ABlockerNearThePlayerStaysUntilHeMovesAway) {
    grid g{};
    // One 0x2000 door in the middle and a 0x1000 door at each end. No seed is set: the model's
    // starts at 0 and every draw leaves it 0, so the picks are fixed.
    g[2] = {0x1000, 0, 0, 0x2000, 0, 0, 0x1000};
    gametest::both_ways(
        [&] {
            rooms_setup();
            record_draws();
            put(g);
            guest_ww(ctx(gc::player_records + game::pr::stage_in_level), 0);
            guest_ww(statics(TIMES), 50);
            guest_ww(statics(COUNTS), 3);
            guest_ww(PLACE_TABLE, 20);
            guest_ww(WALL_TABLE, 20);
        },
        [&](std::vector<uint64_t>& seen) {
            model m;
            m.cells = g;
            bztest::call_c(PUZZLE_5, {gametest::CONTEXT, 0});
            m.mode0(0);
            player p{2, 0, 2, 176, 0};  // riding while they come out
            // Placed on pass 0 with 100 passes, the blockers are due on pass 99. The middle one,
            // with the player at x 176, is retried from then on and goes on pass 105, when x 300
            // is out of reach.
            for (int pass = 0; pass < 110; pass++) {
                if (pass == 50) p = {0, 0, 2, 176, 0};  // then standing by the middle door
                if (pass == 105) p.x = 300;             // and walking off toward the last one
                if (pass == 107) p.x = 20;
                put_player(p);
                guest_wl(ctx(gc::time_left), 50);
                bztest::call_c(PUZZLE_5, {gametest::CONTEXT, 1});
                m.mode1(0, 50, p);
                m.expect_same("pass", pass);
                if (pass == 100) {
                    EXPECT_EQ(guest_rw(cell_addr(2, 3)) & 0xf000, 0x3000);
                }
            }
            EXPECT_EQ(guest_rw(cell_addr(2, 3)) & 0xf000, 0x2000);
            EXPECT_EQ(guest_rw(cell_addr(2, 0)) & 0xf000, 0x1000);
            EXPECT_EQ(guest_rw(cell_addr(2, 6)) & 0xf000, 0x1000);
            seen.push_back(m.draws.size());
        });
}

}  // namespace
