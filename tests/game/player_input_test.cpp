// The pointer read and what zorbo makes of it: the direction codes, new presses, both
// buttons and the throw request, the re-centring; then the transitions on the ground and
// in the air: throws, the direction and duck switches over their case tables, doors with
// button 2, the jump start and the way into doors and elevators.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/player_fixture.h"

namespace {

using namespace playertest;
// Feeds zorbo chosen pointer readings and checks what they leave in the game_context and the
// player_object. A reading goes into guest memory at DEMO, one field runs, and the checks then
// look at direction codes, presses, the player's row and column, fireballs, doors and queued
// sounds. The state routines are stubs here, so a changed word comes from the read or a transition
// and not from a state. Set-up order matters: prepare_input writes the shared defaults, so a case
// has to write its own values after it.
constexpr uint32_t DEMO = 0x258000, CELL = LAYOUT + 0x40;
// Two fireball objects inside the context, 76 bytes apart. Index 0 is tried first for a throw and
// index 1 is the spare.
constexpr uint32_t FB[2] = {C + 978, C + 1054};

// The reader hands out this reading (buttons, x, y) at the next read.
void reading(uint32_t buttons, int32_t x, int32_t y) {
    // Three 16-bit words in a row, buttons at 0, x at 2 and y at 4. The casts keep the low 16
    // bits, so 0x8001 is stored with its sign bit set.
    guest_ww(DEMO, uint16_t(buttons));
    guest_ww(DEMO + 2, uint16_t(x));
    guest_ww(DEMO + 4, uint16_t(y));
    // The stream pointer goes back to DEMO for each reading, so the same six bytes are reused
    // however far the last read moved it.
    guest_wl(C + gc::demo_stream, DEMO);
}
// One field with a read of (buttons, x, y).
void read_field(uint32_t buttons, int32_t x, int32_t y) {
    reading(buttons, x, y);
    // Set again on each call, so that this very field makes a read and does not depend on the
    // count the field before left behind.
    set_cw(gc::field_count, 2);
    field();
}
// Sets what the next read is compared with: the direction codes come from the difference to this
// position, the presses from the buttons in memory. With the default memory of 0, a button that is
// down counts as newly pressed.
void last_read(int32_t x, int32_t y, uint32_t memory = 0) {
    guest_wl(C + gc::last_x, uint32_t(x));
    guest_wl(C + gc::last_y, uint32_t(y));
    guest_wl(C + gc::button_memory, memory);
}
void prepare_input() {
    prepare_player();
    guest_wl(P + po::pointer_reader, ppc::demoHelp_pt_coord);
    stand(2, 100);
    last_read(383, 234);
    // Both counters go up with a read, and jumps and doors need at least 4. Starting at 10 keeps
    // either from being refused for coming too soon.
    guest_wl(C + gc::jump_reads, 10);
    guest_wl(C + gc::door_reads, 10);
}
inline int32_t cl(uint32_t o) { return int32_t(guest_rl(C + o)); }

// Horizontal code 1 is left and 2 is right, from a single unit on. Vertical code 4 (down) starts
// at +4 and 3 (up) at -5, so -4 to 3 gives 0. A sideways move of more than 12 cancels the vertical
// code: (13, 4) gives 2 and 0 in row 4. A down move in rows 1 and 2 is the exception and keeps its
// 4, while an up move in row 1 is still cancelled.
TEST(PointerRead, DirectionCodes) {
    struct code_case {
        int32_t dx, dy;
        uint32_t row, h, v;
    } cases[] = {
        {0, 3, 4, 0, 0},  {0, 4, 4, 0, 4},  {0, -4, 4, 0, 0},  {0, -5, 4, 0, 3},  {13, 4, 4, 2, 0},
        {13, 4, 1, 2, 4}, {-13, 4, 2, 1, 4}, {-13, -5, 1, 1, 0}, {12, -5, 4, 2, 3}, {-12, 4, 4, 1, 4},
        {1, 0, 4, 2, 0},  {-1, 0, 4, 1, 0},  {0, 0, 4, 0, 0},
    };
    for (const code_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_input();
                // Must follow prepare_input, which puts the player in row 0.
                set_pw(po::state_row, k.row);
            },
            [&](std::vector<uint64_t>&) {
                read_field(0, 383 + k.dx, 234 + k.dy);
                EXPECT_EQ(cl(gc::pointer_x), int32_t(k.h)) << k.dx << "," << k.dy << " row " << k.row;
                EXPECT_EQ(cl(gc::pointer_y), int32_t(k.v)) << k.dx << "," << k.dy << " row " << k.row;
                // The reading becomes the new reference, so the next read measures only the
                // movement since this one.
                EXPECT_EQ(cl(gc::last_x), 383 + k.dx);
                EXPECT_EQ(cl(gc::last_y), 234 + k.dy);
                EXPECT_EQ(pw(po::tick), 0u);
                // One read adds one to each counter, 10 to 11, as neither a jump nor a door was
                // started to clear them.
                EXPECT_EQ(cl(gc::jump_reads), 11);
                EXPECT_EQ(cl(gc::door_reads), 11);
            });
    }
}

// Reads in a row: the buttons as read -> new presses, both buttons, throw requests.
TEST(PointerRead, PressesBothButtonsAndThrowRequests) {
    // A press is a button down now that was up in the read before: 1 then 3 gives 2. A throw
    // request needs both buttons down, not a new press, and sets the delay to 4. Reads 5 to 7
    // bring that to 3, 2 and 1, and read 8 brings it to 0 and requests again although nothing was
    // newly pressed.
    struct read_case {
        uint32_t buttons, presses, both, request;
    } reads[] = {{1, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 0, 0}, {3, 2, 1, 1}, {3, 0, 1, 0},
                 {3, 0, 1, 0}, {3, 0, 1, 0}, {3, 0, 1, 1}, {2, 0, 0, 0}, {0, 0, 0, 0}, {3, 3, 1, 0}};
    gametest::both_ways(
        [] {
            prepare_input();
            // Row 4 keeps the presses from starting a jump or a throw on the ground, which would
            // change the words checked here.
            set_pw(po::state_row, 4);
            set_pw(po::jump_held, 1);
        },
        [&](std::vector<uint64_t>& seen) {
            int i = 0;
            for (const read_case& k : reads) {
                read_field(k.buttons, 383, 234);
                seen.push_back(guest_rl(C + gc::pointer_buttons));
                EXPECT_EQ(guest_rl(C + gc::pointer_buttons), k.presses) << "read " << i;
                EXPECT_EQ(pw(po::both_buttons), k.both) << "read " << i;
                EXPECT_EQ(pw(po::throw_request), k.request) << "read " << i;
                EXPECT_EQ(guest_rl(C + gc::button_memory), k.buttons) << "read " << i;
                // Read 2 is the first with the buttons up and clears the flag. The new press in
                // read 3 does not set it again.
                EXPECT_EQ(pw(po::jump_held), i < 2 ? 1u : 0u) << "read " << i;
                i++;
            }
            // Four reads after the last request, the next one is refused: the delay is 1.
            EXPECT_EQ(ps(po::throw_delay), 1);
        });
}

// The device's button word comes with bit 15 set: only bits 0 and 1 are reduced to presses.
TEST(PointerRead, OtherButtonBitsStayAsRead) {
    gametest::both_ways(
        [] {
            prepare_input();
            set_pw(po::state_row, 4);
        },
        [](std::vector<uint64_t>&) {
            // The same reading is given twice. In the first round bit 0 is new and stays; in the
            // second it is held and drops out, while bit 15 comes through both times.
            for (uint32_t want : {0x8001u, 0x8000u}) {
                reading(0x8001, 383, 234);
                // Cleared between rounds, so that a result left from the first round cannot pass
                // for the second.
                guest_wl(C + gc::pointer_buttons, 0);
                set_cw(gc::field_count, 2);
                field();
                // (The recording's word comes sign-extended; the low word is what counts here.)
                EXPECT_EQ(guest_rl(C + gc::pointer_buttons) & 0xffff, want);
                // Bit 15 together with bit 0 must not be taken for both buttons.
                EXPECT_EQ(pw(po::both_buttons), 0u);
            }
        });
}

// Each read takes one from the delay, but -32768 is the floor. One step further would wrap the
// 16-bit word to 32767, and throws would be refused for thousands of reads.
TEST(PointerRead, ThrowDelayStopsAtItsLowest) {
    for (int16_t delay : {int16_t(-32768), int16_t(-32767), int16_t(0)}) {
        gametest::both_ways(
            [&] {
                prepare_input();
                set_pw(po::state_row, 4);
                set_pw(po::throw_delay, uint16_t(delay));
            },
            [&](std::vector<uint64_t>&) {
                read_field(0, 383, 234);
                EXPECT_EQ(ps(po::throw_delay), delay == 0 ? -1 : -32768);
                // The delay is zero or below by now, so both buttons give a request at once and
                // the delay starts over at 4.
                read_field(3, 383, 234);
                EXPECT_EQ(pw(po::throw_request), 1u) << "a long wait still allows a throw";
                EXPECT_EQ(ps(po::throw_delay), 4);
            });
    }
}

// Outside 50..700 x 50..400 the pointer goes back to (383, 234); a failing move ends the game.
TEST(PointerRead, RecentresOutsideTheBox) {
    // The limits themselves still count as inside: 700 stays and 701 is moved, 50 stays and 49 is
    // moved.
    struct box_case {
        int32_t x, y;
        bool moved;
    } cases[] = {{700, 234, false}, {701, 234, true}, {50, 234, false}, {49, 234, true},
                 {383, 400, false}, {383, 401, true}, {383, 50, false}, {383, 49, true}};
    for (const box_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_input();
                set_pw(po::state_row, 4);
                // Starting from the same position makes the reading a move of zero, so no
                // direction code comes into play.
                last_read(k.x, k.y);
            },
            [&](std::vector<uint64_t>&) {
                read_field(0, k.x, k.y);
                auto moves = calls(plib::pt_pos);
                ASSERT_EQ(moves.size(), k.moved ? 1u : 0u) << k.x << "," << k.y;
                if (k.moved) {
                    // The path goes in D0, x in D1 and y as the first stack argument.
                    EXPECT_EQ(moves[0].d0, PATH);
                    EXPECT_EQ(moves[0].d1, 383u);
                    EXPECT_EQ(moves[0].s[0], 234u);
                }
                // After a move the stored position has to be the centre as well. Otherwise the
                // next read would take the jump back to the centre for a movement by the player.
                EXPECT_EQ(cl(gc::last_x), k.moved ? 383 : k.x);
                EXPECT_EQ(cl(gc::last_y), k.moved ? 234 : k.y);
                EXPECT_TRUE(calls(plib::exit).empty());
            });
    }
    gametest::both_ways(
        [] {
            prepare_input();
            set_pw(po::state_row, 4);
            last_read(701, 234);
            // The move answers -1 with 0x1234 as its error number, and that number is what exit
            // must receive.
            w().answers[plib::pt_pos] = [](const lib_call&) { return answer{0xffffffff, false, 0x1234}; };
        },
        [](std::vector<uint64_t>&) {
            read_field(0, 701, 234);
            auto ends = calls(plib::exit);
            ASSERT_EQ(ends.size(), 1u);
            EXPECT_EQ(ends[0].d0, 0x1234u);
            EXPECT_EQ(state_called(), 0u) << "the field ends in exit";
        });
}

// The direction switches: (horizontal code, column) -> column, and how the animation
// restarted (0 kept, 1 restart, 2 long restart); a case that dispatches at once leaves
// down_count alone.
struct turn {
    uint32_t col;
    int restart;
    bool at_once;
};
// J only sets the column, R also restarts the animation, LR restarts it with the longer count in
// stage 3, and D keeps the animation and dispatches at once.
constexpr turn J(uint32_t c) { return {c, 0, false}; }
constexpr turn R(uint32_t c) { return {c, 1, false}; }
constexpr turn LR(uint32_t c) { return {c, 2, false}; }
constexpr turn D(uint32_t c) { return {c, 0, true}; }

TEST(GroundTransitions, DirectionSwitchesOverTheirTables) {
    // Rows are the horizontal codes none, left and right; positions are the column before the
    // read. For example, row 1 position 6 is R(1): moving left from column 6 gives column 1 with
    // the animation restarted.
    const turn by_code[3][16] = {
        {LR(10), LR(11), R(6), R(7), D(4), D(5), J(6), J(7), J(8), J(9), J(10), J(11), J(6), J(7), J(14), J(15)},
        {LR(10), J(1), LR(10), J(3), D(4), J(5), R(1), R(1), R(1), R(1), D(10), J(6), R(1), R(1), R(1), J(15)},
        {J(0), LR(11), J(2), LR(11), J(4), D(5), R(0), R(0), R(0), R(0), J(7), D(11), R(0), R(0), R(0), J(15)},
    };
    for (uint32_t code = 0; code < 3; code++)
        for (uint32_t col = 0; col < 16; col++)
            for (uint32_t stage : {1u, 3u}) {
                // The stage shows only in the long restart, so the other entries run in stage 1
                // alone.
                if (stage == 3 && by_code[code][col].restart != 2) continue;
                const turn& t = by_code[code][col];
                gametest::both_ways(
                    [&] {
                        prepare_input();
                        guest_ww(record_at(0), stage);
                        set_pw(po::state_column, col);
                        // 99, 2 and 7 are values that no restart or reset writes, so a word that
                        // was left alone can be told from one that was written.
                        set_pw(po::anim_count, 99);
                        set_pw(po::anim_phase, 2);
                        set_pw(po::down_count, 7);
                    },
                    [&](std::vector<uint64_t>&) {
                        read_field(0, 383 + (code == 1 ? -1 : code == 2 ? 1 : 0), 234);
                        EXPECT_EQ(pw(po::state_column), t.col) << "code " << code << " column " << col;
                        // Holds the column from before the switch, not the one chosen.
                        EXPECT_EQ(pw(po::saved_column), col);
                        // A restart loads 5, except for the long one in stage 3, which loads 18.
                        // Without a restart the 99 must survive.
                        uint32_t count = t.restart == 0 ? 99 : t.restart == 2 && stage == 3 ? 18 : 5;
                        EXPECT_EQ(pw(po::anim_count), count) << "code " << code << " column " << col;
                        EXPECT_EQ(pw(po::anim_phase), t.restart ? 0u : 2u) << "code " << code << " column " << col;
                        // This read is not a down read, so the usual way through resets the count
                        // to 0. The cases that dispatch at once leave before that point and keep
                        // the 7.
                        EXPECT_EQ(pw(po::down_count), t.at_once ? 7u : 0u) << "code " << code << " column " << col;
                        // In row 0 a stub's id is its column plus 1. Column 15 gives 16, which is
                        // also the id of row 1 column 0, because the stubs are laid out 15 to a
                        // row.
                        EXPECT_EQ(state_called(), t.col + 1);
                    });
            }
}

// Ducking: the second down read in a row runs the duck switch on the column the direction
// switch chose; (code, column, down_count before) -> column, anim_count, down_count.
TEST(GroundTransitions, DuckSwitchOnTheSecondDownRead) {
    // With a count of 0 before, the first down read only raises it to 1 and column 6 keeps its 99.
    // With 1 before, column 6 becomes 12 with a count of 27. The count then stays at 1 and does
    // not grow. Columns 2, 4 and 11 have no duck and are left as they were.
    struct duck_case {
        uint32_t code, col, down, new_col, count, down_after;
    } cases[] = {
        {0, 6, 1, 12, 27, 1}, {0, 7, 1, 13, 27, 1}, {0, 8, 1, 12, 0, 1},  {0, 9, 1, 13, 0, 1},
        {0, 14, 1, 12, 27, 1}, {0, 0, 1, 10, 5, 1}, {2, 6, 1, 12, 0, 1},  {2, 0, 1, 10, 5, 1},
        {1, 7, 1, 13, 0, 1},  {1, 1, 1, 11, 5, 1},  {0, 6, 0, 6, 99, 1},  {0, 2, 1, 2, 99, 1},
        {0, 4, 1, 4, 99, 1},  {0, 12, 1, 12, 27, 1}, {0, 11, 1, 11, 99, 1},
    };
    for (const duck_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_input();
                set_pw(po::state_column, k.col);
                set_pw(po::anim_count, 99);
                set_pw(po::down_count, k.down);
            },
            [&](std::vector<uint64_t>&) {
                // 240 is 6 below the last y, past the 4 that a down code needs, while the sideways
                // part stays at one unit and cannot cancel it.
                read_field(0, 383 + (k.code == 1 ? -1 : k.code == 2 ? 1 : 0), 240);
                EXPECT_EQ(pw(po::state_column), k.new_col) << k.code << " " << k.col;
                EXPECT_EQ(pw(po::anim_count), k.count) << k.code << " " << k.col;
                EXPECT_EQ(pw(po::down_count), k.down_after) << k.code << " " << k.col;
            });
    }
}

// A throw on the ground takes the field: (code, column, fireball states, power) -> the
// fireball thrown (-1 none), its direction and x, and the column.
TEST(GroundTransitions, ThrowsASmallFireball) {
    // Status 1 is a ball free to throw and 3 one in flight. With ball 0 in flight ball 1 is used,
    // and with both in flight nothing happens. Power 1 and column 14 throw nothing either. Without
    // a sideways code the facing decides: column 6 throws right from x 100 + 12, column 7 left
    // from 100 + 6.
    struct throw_case {
        uint32_t code, col, status0, status1, power;
        int ball;
        uint32_t dir;
        int32_t x;
        uint32_t new_col;
    } cases[] = {
        {1, 6, 1, 1, 2, 0, 1, 84, 3},  {2, 6, 1, 1, 2, 0, 0, 134, 2}, {0, 6, 1, 1, 2, 0, 0, 112, 8},
        {0, 7, 1, 1, 2, 0, 1, 106, 9}, {0, 6, 3, 1, 2, 1, 0, 112, 8}, {0, 6, 3, 3, 2, -1, 0, 0, 6},
        {0, 14, 1, 1, 2, -1, 0, 0, 14}, {0, 6, 1, 1, 1, -1, 0, 0, 6},
    };
    for (const throw_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_input();
                guest_ww(record_at(0) + game::pr::power, k.power);
                guest_ww(FB[0] + game::obj::status, k.status0);
                guest_ww(FB[1] + game::obj::status, k.status1);
                set_pw(po::state_column, k.col);
            },
            [&](std::vector<uint64_t>&) {
                read_field(3, 383 + (k.code == 1 ? -1 : k.code == 2 ? 1 : 0), 234);
                EXPECT_EQ(pw(po::state_column), k.new_col);
                if (k.ball < 0) {
                    // A refused throw must leave no trace: no sound, both balls as they were and
                    // the player still on the ground.
                    EXPECT_TRUE(sounds().empty());
                    EXPECT_EQ(guest_rw(FB[0] + game::obj::status), k.status0);
                    EXPECT_EQ(guest_rw(FB[1] + game::obj::status), k.status1);
                    EXPECT_EQ(pw(po::state_row), 0u) << "both buttons start no jump";
                    return;
                }
                uint32_t f = FB[k.ball];
                EXPECT_EQ(sounds(), std::vector<uint32_t>{9});
                EXPECT_EQ(guest_rw(f + game::obj::status), 3u);
                EXPECT_EQ(guest_rw(f + game::obj::direction), k.dir);
                EXPECT_EQ(int16_t(guest_rw(f + game::obj::x)), k.x);
                // 28 above the line of floor 2, so 116.
                EXPECT_EQ(guest_rw(f + game::obj::y), 144u - 28);
                EXPECT_EQ(guest_rw(f + game::obj::floor), 2u);
                EXPECT_EQ(pw(po::throw_time), 9u);
            });
    }
}

// In the air: (facing, air_push, code) -> air_brake, saved_column, air_push; and a throw
// placed by the new facing and push.
TEST(AirTransitions, SteeringAndThrowing) {
    // Saved column 6 faces right and 7 left. Steering the way the player already moves clears the
    // brake; turning round, starting to push or letting go sets it to 1. The ball's place follows
    // the new push: from x 100 it starts at 86 or 132 with a push, and at 104 or 114 without.
    struct air_case {
        uint32_t saved, push, code, brake, new_saved, new_push;
        int32_t ball_x;
        uint32_t dir;
    } cases[] = {
        {6, 1, 1, 1, 7, 1, 86, 1}, {6, 0, 1, 1, 7, 1, 86, 1}, {7, 1, 1, 0, 7, 1, 86, 1},
        {7, 0, 1, 1, 7, 1, 86, 1}, {7, 1, 2, 1, 6, 1, 132, 0}, {6, 1, 2, 0, 6, 1, 132, 0},
        {6, 0, 2, 1, 6, 1, 132, 0}, {7, 1, 0, 1, 7, 0, 104, 1}, {6, 0, 0, 5, 6, 0, 114, 0},
        {6, 1, 0, 1, 6, 0, 114, 0},
    };
    // Each case runs with and without a throw and expects the same steering, so the throw must not
    // disturb it.
    for (const air_case& k : cases)
        for (bool throws : {false, true}) {
            gametest::both_ways(
                [&] {
                    prepare_input();
                    set_pw(po::state_row, 3);
                    set_pw(po::state_column, 4);
                    set_pw(po::y, 50);
                    set_pw(po::saved_column, k.saved);
                    set_pw(po::air_push, k.push);
                    // 5 is neither of the values steering writes, so it survives only where the
                    // brake is not touched: no push before and no code now.
                    set_pw(po::air_brake, 5);
                    guest_ww(record_at(0) + game::pr::power, 2);
                    guest_ww(FB[0] + game::obj::status, 1);
                },
                [&](std::vector<uint64_t>&) {
                    read_field(throws ? 3 : 0, 383 + (k.code == 1 ? -1 : k.code == 2 ? 1 : 0), 234);
                    EXPECT_EQ(pw(po::air_brake), k.brake) << k.saved << k.push << k.code;
                    EXPECT_EQ(pw(po::saved_column), k.new_saved);
                    EXPECT_EQ(pw(po::air_push), k.new_push);
                    EXPECT_EQ(pw(po::state_column), 4u);
                    // The state still runs in this field even when a ball is thrown, unlike a
                    // throw on the ground.
                    EXPECT_EQ(state_called(), 15 * 3 + 4 + 1u);
                    if (!throws) {
                        EXPECT_EQ(guest_rw(FB[0] + game::obj::status), 1u);
                        return;
                    }
                    EXPECT_EQ(sounds(), std::vector<uint32_t>{9});
                    EXPECT_EQ(int16_t(guest_rw(FB[0] + game::obj::x)), k.ball_x);
                    EXPECT_EQ(guest_rw(FB[0] + game::obj::direction), k.dir);
                    EXPECT_EQ(guest_rw(FB[0] + game::obj::y), 70u);
                    EXPECT_EQ(pw(po::throw_time), 9u);
                });
        }
}

// is_door_elev answers the cell at CELL in column 3 for x 100 on floor 2.
void door_cell(uint16_t word) {
    guest_ww(CELL, word);
    // The answer reads the cell again at each call, so a door the game has just changed is seen in
    // its new state. The word 0xffff stands for no cell and gives a null address.
    w().answers[plib::is_door_elev] = [](const lib_call& c) {
        if (c.d0 != 2 || c.d1 != 100) return answer{0};
        set_pw(po::cell_column, 3);
        return answer{guest_rw(CELL) == 0xffff ? 0 : CELL};
    };
}

// Button 2 at a door: (cell word, door_reads after the read, buttons, open doors) -> sound,
// cell word, the door picture's source x (-1 none), door_reads, whether the player goes
// through, and the protection it gets.
TEST(GroundTransitions, ButtonTwoWorksDoors) {
    // The top four bits choose what happens: 1 opens and becomes 0x2001, 2 closes and becomes
    // 0x1001, 4 sends the player through. An open door with bit 0 set is refused and keeps its
    // read count. Kind 3 does nothing visible, yet clears the count. A count of 3 is too early and
    // 4 is enough.
    struct door_case {
        uint16_t cell;
        int32_t reads;
        uint32_t buttons, open;
        int sound;
        uint16_t cell_after;
        int source_x;
        int32_t reads_after;
        bool through;
        uint32_t safe;
    } cases[] = {
        {0x1000, 10, 2, 0, 2, 0x2001, 102, 0, false, 0},  {0x2008, 10, 2, 1, 1, 0x1001, 0, 0, false, 12},
        {0x2000, 10, 2, 2, 1, 0x1001, 0, 0, false, 0},    {0x2001, 10, 2, 1, -1, 0x2001, -1, 10, false, 0},
        {0x4000, 10, 2, 0, 2, 0x4000, 102, 0, true, 0},   {0x3000, 10, 2, 0, -1, 0x3000, -1, 0, false, 0},
        {0xffff, 10, 2, 0, -1, 0xffff, -1, 10, false, 0}, {0x1000, 3, 2, 0, -1, 0x1000, -1, 3, false, 0},
        {0x1000, 4, 2, 0, 2, 0x2001, 102, 0, false, 0},
    };
    for (const door_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_input();
                door_cell(k.cell);
                // The read adds one before the door is tried, so one less is stored here.
                guest_wl(C + gc::door_reads, uint32_t(k.reads - 1));
                set_cw(gc::open_door_count, k.open);
                guest_wl(C + gc::scores, 1000);
            },
            [&](std::vector<uint64_t>&) {
                read_field(k.buttons, 383, 234);
                EXPECT_EQ(guest_rw(CELL), k.cell_after) << std::hex << k.cell;
                EXPECT_EQ(sounds(), k.sound < 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{uint32_t(k.sound)});
                EXPECT_EQ(cl(gc::door_reads), k.reads_after) << std::hex << k.cell;
                // The top of the door picture is 31 rows above the floor line, row 113, and column
                // 3 starts at x 176.
                uint32_t line = 144 - 31, x = 44 + 44 * 3;
                if (k.source_x >= 0) {
                    for (uint32_t c : {0u, 31u}) {
                        EXPECT_EQ(guest_rb(DRAW + 384 * line + x + c), guest_rb(DOORS + uint32_t(k.source_x) + c));
                        // The picture goes into the shadow as well, where row 113 of the drawing
                        // is row 41. Otherwise erasing the player there would bring the old door
                        // back.
                        EXPECT_EQ(guest_rb(SHADOW + 384 * 41 + x + c), guest_rb(DOORS + uint32_t(k.source_x) + c));
                    }
                } else {
                    EXPECT_EQ(guest_rb(DRAW + 384 * line + x), 0x7fu);
                }
                EXPECT_EQ(guest_rl(C + gc::scores), k.cell == 0x2008 ? 1050u : 1000u);
                // Second row of a table with 14 bytes to a floor, counted from floor 2, word 3: it
                // is set only when an open door was closed, not when one was opened or refused.
                EXPECT_EQ(guest_rw(C + gc::door_table + 14 * 2 + 2 * 3), (k.cell >> 12) == 2 && !(k.cell & 1) ? 1u : 0u);
                EXPECT_EQ(ps(po::safe_time), int16_t(k.safe - 1)) << "set, then one field of it gone";
                EXPECT_EQ(pw(po::state_row), k.through ? 4u : 0u);
                if (k.through) {
                    EXPECT_EQ(pw(po::state_column), 1u);
                    EXPECT_EQ(pw(po::sub_state), 22u);
                    EXPECT_EQ(pw(po::step), 0u);
                }
            });
    }
}

// Button 1 starts a jump: (code, column, jump_reads, buttons, door cell) -> jumped, air_push,
// saved_column.
TEST(GroundTransitions, ButtonOneStartsAJump) {
    // The saved column is the one after the direction switch: column 0 without a code becomes 10
    // first, and 7 with a left code becomes 1. The push is 1 only with a sideways code. A door at
    // the player's place does not stop a jump, but both buttons together do.
    struct jump_case {
        uint32_t code, col;
        int32_t reads;
        uint32_t buttons;
        uint16_t cell;
        bool jumps;
        uint32_t push, saved;
    } cases[] = {
        {2, 0, 4, 1, 0xffff, true, 1, 0},   {0, 6, 4, 1, 0xffff, true, 0, 6},  {0, 0, 4, 1, 0xffff, true, 0, 10},
        {1, 7, 4, 1, 0xffff, true, 1, 1},   {0, 6, 3, 1, 0xffff, false, 0, 0}, {0, 6, 4, 3, 0xffff, false, 0, 0},
        {0, 6, 4, 3, 0x1000, false, 0, 0},  {0, 6, 4, 1, 0x1000, true, 0, 6},
    };
    for (const jump_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_input();
                door_cell(k.cell);
                guest_wl(C + gc::jump_reads, uint32_t(k.reads - 1));
                set_pw(po::state_column, k.col);
                // Nonzero beforehand, so the checks can see that the start of a jump clears them.
                set_pw(po::hover_done, 1);
                set_pw(po::short_jump, 1);
                set_pw(po::air_brake, 1);
                set_pw(po::anim_count, 9);
            },
            [&](std::vector<uint64_t>&) {
                read_field(k.buttons, 383 + (k.code == 1 ? -1 : k.code == 2 ? 1 : 0), 234);
                EXPECT_EQ(pw(po::state_row), k.jumps ? 3u : 0u) << k.code << " " << k.col << " " << k.reads;
                if (!k.jumps) {
                    // A refused jump may still go with another sound, such as a door's, so only
                    // the jump's own sound 0 is ruled out.
                    for (uint32_t s : sounds()) EXPECT_NE(s, 0u);
                    return;
                }
                EXPECT_EQ(sounds(), std::vector<uint32_t>{0});
                EXPECT_EQ(pw(po::state_column), 0u);
                // This is -1: the first jump field steps forward before it uses the trajectory,
                // and so begins at entry 0.
                EXPECT_EQ(pw(po::step), 0xffffu);
                EXPECT_EQ(pw(po::air_push), k.push);
                EXPECT_EQ(pw(po::saved_column), k.saved);
                EXPECT_EQ(pw(po::jump_held), 1u);
                EXPECT_EQ(pw(po::hover_done), 0u);
                EXPECT_EQ(pw(po::short_jump), 0u);
                EXPECT_EQ(pw(po::air_brake), 0u);
                EXPECT_EQ(pw(po::anim_count), 0u);
                EXPECT_EQ(cl(gc::jump_reads), 0);
                // The jump's first state is called in the same field as the press.
                EXPECT_EQ(state_called(), 15 * 3 + 1u);
            });
    }
}

// Pointer up at a cell: the door and the two elevator kinds; any other kind and no cell
// leave the player where it is.
TEST(GroundTransitions, PointerUpEntersDoorsAndElevators) {
    // Kind 4 can be entered with button 2 but not by pointing up, and a closed door, kind 1, is
    // not entered either.
    struct up_case {
        uint16_t cell;
        uint32_t row, col, sub;
    } cases[] = {{0x2000, 4, 1, 22}, {0xe000, 2, 1, 1}, {0xf000, 1, 1, 1}, {0x1000, 0, 6, 0},
                 {0x4000, 0, 6, 0},  {0xffff, 0, 6, 0}};
    for (const up_case& k : cases) {
        gametest::both_ways(
            [&] {
                prepare_input();
                door_cell(k.cell);
                set_pw(po::step, 5);
            },
            [&](std::vector<uint64_t>&) {
                // 5 above the last y, the smallest move that gives the up code.
                read_field(0, 383, 229);
                EXPECT_EQ(pw(po::state_row), k.row) << std::hex << k.cell;
                EXPECT_EQ(pw(po::state_column), k.col);
                EXPECT_EQ(pw(po::sub_state), k.sub);
                EXPECT_EQ(pw(po::step), k.row ? 0u : 5u);
                EXPECT_TRUE(sounds().empty());
                // The cell's address is noted even when its kind lets nobody in, and becomes 0
                // when there is no cell.
                EXPECT_EQ(guest_rl(P + po::cell), k.cell == 0xffff ? 0u : CELL);
            });
    }
}

}  // namespace
