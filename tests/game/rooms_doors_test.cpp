// The doors against a host model: init_doors on a layout with every kind (counts,
// door_table, the blocks drawn, the blocking of the top elevator from stage 7 on), and
// check_doors over every kind, every combination of the flag bits and every player floor
// (blocks and where they go, the count, the bits left, shadow_busy only inside ddm).
#include <gtest/gtest.h>

#include <array>

#include "tests/game/rooms_test.h"

namespace {

using namespace roomstest;
namespace gc = game::gc;
// Entry addresses handed to bztest::call_c; the last test checks each against its routine's name.
constexpr uint32_t INIT_DOORS = 0x102478, CHECK_DOORS = 0x10263e;

// Makes `player` current and fills the first two words of that player's 28-byte record. The second
// word is a fixed 3, so a routine that took it for the stage would stay below 7 and miss the
// blocking expected at stages 7 and 12.
void stage(uint16_t s, uint16_t player = 1) {
    guest_ww(ctx(gc::current_player), player);
    guest_ww(ctx(gc::player_records + 28 * player), s);
    guest_ww(ctx(gc::player_records + 28 * player + 2), 3);  // the row is not the stage
}

TEST(RoomsDoors, InitDoorsCountsDrawsAndBlocksTheTopElevatorFromStageSeven) {
    grid g{};
    // Two cells of kind 0xF on the top floor, columns 0 and 4, show that both are blocked but only
    // the later one is recorded. The 0xf000 on floor 1 must survive at every stage.
    g[0] = {0xf123, 0x2000, 0x1000, 0xe456, 0xf789, 0xb000, 0x3000};
    g[1] = {0x2001, 0x2002, 0x1000, 0x4000, 0xf000, 0, 0x500f};
    g[4] = {0xe000, 0, 0, 0, 0, 0, 0x200f};
    // 6 and 7 lie on either side of the limit; 12 shows that blocking goes on above it.
    for (uint16_t s : {6, 7, 12}) {
        long yields = gametest::both_ways(
            [&] {
                rooms_setup();
                record_draws();
                put(g);
                stage(s);
                // 0x3333 is neither 0 nor 1, so an entry the routine leaves alone can be told from
                // one it writes.
                for (uint32_t i = 0; i < 35; i++) guest_ww(ctx(gc::door_table + 2 * i), 0x3333);
                // Starting both counters at 99 shows that they are set afresh, not added to. This
                // layout gives 6 doors, 4 of them open.
                guest_ww(ctx(gc::door_count), 99);
                guest_ww(ctx(gc::open_door_count), 99);
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(INIT_DOORS, {gametest::CONTEXT});
                gametest::expect_kept();
                std::vector<draw> want;
                int doors = 0, open = 0;
                bool blocked = false;
                for (int f = 0; f < 5; f++)
                    for (int c = 0; c < 7; c++) {
                        // Kinds without a branch below, such as 0x3000 or 0xb000, keep the 0x3333
                        // and draw nothing.
                        uint16_t k = g[f][c] & 0xf000, table = 0x3333, cell = g[f][c];
                        if (k == 0x2000) want.push_back(dm_at(f, c, 102, 0)), table = 0, doors++, open++;
                        if (k == 0x1000) want.push_back(dm_at(f, c, 0, 0)), table = 0, doors++;
                        if (k == 0) table = 1;
                        if (k == 0xe000) want.push_back(dm_at(f, c, 204, 33)), table = 1;
                        if (k == 0xf000) {
                            // The whole word is replaced: 0xf123 becomes 0xb000 and loses its low
                            // bits. The block is still drawn as for an unblocked elevator.
                            if (f == 0 && s >= 7) cell = 0xb000, blocked = true;
                            want.push_back(dm_at(f, c, 0, 33)), table = 1;
                        }
                        EXPECT_EQ(guest_rw(ctx(gc::door_table + 14 * f + 2 * c)), table) << f << " " << c;
                        EXPECT_EQ(guest_rw(cell_addr(f, c)), cell) << f << " " << c;
                    }
                // The order counts too: floor by floor from the top, columns left to right.
                EXPECT_EQ(draws(), want);
                EXPECT_EQ(guest_rw(ctx(gc::door_count)), doors);
                EXPECT_EQ(guest_rw(ctx(gc::open_door_count)), open);
                // The last top-floor elevator of kind 0xF is the one recorded.
                EXPECT_EQ(guest_rl(ctx(gc::blocked_elevator_cell)), blocked ? cell_addr(0, 4) : 0u);
                EXPECT_EQ(guest_rw(ctx(gc::blocked_elevator_column)), blocked ? 4 : 0);
                seen.push_back(draws().size());
            });
        EXPECT_GT(yields, 0);
    }
}

TEST(RoomsDoors, InitDoorsOnALayoutWithoutDoors) {
    gametest::both_ways(
        [] {
            rooms_setup();
            record_draws();
            grid g{};
            g[2][2] = 0xe000;
            put(g);
        },
        [](std::vector<uint64_t>& seen) {
            bztest::call_c(INIT_DOORS, {gametest::CONTEXT});
            EXPECT_EQ(guest_rw(ctx(gc::door_count)), 0);
            EXPECT_EQ(guest_rw(ctx(gc::open_door_count)), 0);
            // Empty cells and the elevator alike give 1; only doors give 0.
            for (uint32_t i = 0; i < 35; i++) EXPECT_EQ(guest_rw(ctx(gc::door_table + 2 * i)), 1) << i;
            EXPECT_EQ(draws(), (std::vector<draw>{dm_at(2, 2, 204, 33)}));
            seen.push_back(1);
        });
}

// check_doors by its description, cell by cell.
struct check_model {
    std::vector<draw> draws;
    int count = 0;
    grid cells{};
    // Picks the draw by the cell's floor relative to player floor p: ddm on that floor and on the
    // one above it, plain dm elsewhere. With p = 0 the second case matches no floor.
    void block(int f, int c, int p, uint32_t bx) {
        if (f == p) draws.push_back(ddm_at(f, c, 41, bx, 0));
        else if (f == p - 1) draws.push_back(ddm_at(f, c, 5, bx, 0));
        else draws.push_back(dm_at(f, c, bx, 0));
    }
    // At most one of bits 2, 0 and 1 is acted on per pass, in that order. So 0x2003 is counted and
    // becomes 0x2002, and only the next pass handles bit 1.
    void run(const grid& g, int p) {
        cells = g;
        for (int f = 0; f < 5; f++)
            for (int c = 0; c < 7; c++) {
                uint16_t& v = cells[f][c];
                uint16_t k = v & 0xf000;
                // Bit 2 wins for every kind and clears nothing, so the cell is drawn again on each
                // pass and a pending bit 0 stays uncounted.
                if (v & 4) block(f, c, p, 136);
                else if (v & 1) {
                    if (k == 0x1000) {
                        // A closed door loses bit 3 once drawn, an open one keeps it: 0x1009 ends
                        // as 0x1000, 0x2009 as 0x2008.
                        if (v & 8) block(f, c, p, 0), v &= 0xfff7;
                        count--;
                    } else if (k == 0x2000) {
                        if (v & 8) block(f, c, p, 102);
                        count++;
                    }
                    // Cleared for other kinds as well, though they are neither drawn nor counted.
                    v &= 0xfffe;
                } else if (v & 2) {
                    if (k == 0x1000) block(f, c, p, 0);
                    if (k == 0x2000) block(f, c, p, 102);
                    v &= 0xfffd;
                }
            }
    }
};

TEST(RoomsDoors, CheckDoorsActsOnEveryKindFlagCombinationAndPlayerFloor) {
    for (uint16_t kind : {0x1000, 0x2000, 0xe000, 0xf000, 0x0000, 0xb000})
        for (int p = 0; p < 5; p++) {
            grid g{};
            // The 35 cells take consecutive values modulo 16, so each flag combination occurs at
            // least twice per run, and p shifts them across the floors. 0x0a50 fills the middle
            // bits, which must come through unchanged.
            for (int f = 0; f < 5; f++)
                for (int c = 0; c < 7; c++) g[f][c] = uint16_t(kind | uint16_t((7 * f + c + p) % 16) | 0x0a50);
            check_model m;
            m.run(g, p);
            long yields = gametest::both_ways(
                [&] {
                    rooms_setup();
                    record_draws();
                    put(g);
                    guest_ww(PLAYER_OBJECT + 274, uint16_t(p));
                    // With closed doors the count falls by 8 to 10, so starting at 20 keeps it
                    // positive.
                    guest_ww(ctx(gc::open_door_count), 20);
                },
                [&](std::vector<uint64_t>& seen) {
                    bztest::call_c(CHECK_DOORS, {gametest::CONTEXT});
                    gametest::expect_kept();
                    EXPECT_EQ(draws(), m.draws) << std::hex << kind << " floor " << p;
                    EXPECT_EQ(int16_t(guest_rw(ctx(gc::open_door_count))), 20 + m.count);
                    for (int f = 0; f < 5; f++)
                        for (int c = 0; c < 7; c++) EXPECT_EQ(guest_rw(cell_addr(f, c)), m.cells[f][c]) << f << " " << c;
                    EXPECT_EQ(guest_rw(ctx(gc::shadow_busy)), 0);
                    seen.push_back(draws().size());
                });
            EXPECT_GT(yields, 0);
        }
}

TEST(RoomsDoors, CheckDoorsEdgeCases) {
    // Open door with bits 0 and 3: drawn, counted up, bit 3 kept; closed: drawn, down, bit 3 gone.
    check_model m;
    grid g{};
    // With the player on floor 2, the cell on floor 1 goes through ddm and those on floors 3 and 4
    // through dm. The elevator 0xe002 only loses bit 1.
    g[1][1] = 0x2009, g[3][5] = 0x1009, g[4][0] = 0x2005, g[0][6] = 0xe002;
    m.run(g, 2);
    EXPECT_EQ(m.cells[1][1], 0x2008);
    EXPECT_EQ(m.cells[3][5], 0x1000);
    EXPECT_EQ(m.cells[4][0], 0x2005);  // marked: the pending change waits
    EXPECT_EQ(m.cells[0][6], 0xe000);
    EXPECT_EQ(m.count, 0);
    EXPECT_EQ(m.draws, (std::vector<draw>{ddm_at(1, 1, 5, 102, 0), dm_at(3, 5, 0, 0), dm_at(4, 0, 136, 0)}));
    gametest::both_ways(
        [&] {
            rooms_setup();
            record_draws();
            put(g);
            guest_ww(PLAYER_OBJECT + 274, 2);
        },
        [&](std::vector<uint64_t>& seen) {
            // After the first pass 0x2008 has just bit 3 left, which causes nothing by itself.
            for (int pass = 0; pass < 2; pass++) bztest::call_c(CHECK_DOORS, {gametest::CONTEXT});
            // The second pass draws only the marked door again.
            std::vector<draw> want = m.draws;
            want.push_back(dm_at(4, 0, 136, 0));
            EXPECT_EQ(draws(), want);
            for (int f = 0; f < 5; f++)
                for (int c = 0; c < 7; c++) EXPECT_EQ(guest_rw(cell_addr(f, c)), m.cells[f][c]);
            // The first pass adds one for (1,1) and takes one off for (3,5); the second must not
            // count either again.
            EXPECT_EQ(guest_rw(ctx(gc::open_door_count)), 0);
            seen.push_back(draws().size());
        });
}

TEST(RoomsDoors, RoutinesHaveTheirLabels) {
    expect_routine({"init_doors", INIT_DOORS, 28});
    expect_routine({"check_doors", CHECK_DOORS, 63});
}

}  // namespace
