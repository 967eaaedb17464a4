// The compiled sprites of the synthetic disc, run through their routines: each member draws
// the cells, colours and box its table row gives, in its instruction count.
#include <gtest/gtest.h>

#include <set>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "tests/support/game_disc.h"
#include "tests/support/machine.h"
#include "tests/support/whole_game_runs.h"

namespace {

namespace gd = bztest::game_disc;

constexpr uint32_t PICTURE = 0x300000, ORIGIN = PICTURE + 384 * 2 + 8;
constexpr uint8_t BEFORE = 0xee;

struct member {
    const char* name;
    uint32_t pc;
    uint32_t rows[2], cols[2], cells;
    std::set<uint8_t> colours;
    int64_t count;
};
const member members[] = {
    {"kill_star_set_0", 0x11428e, {1, 17}, {1, 19}, 166, {3, 35}, 88},
    {"kill_star_set_clear", 0x114446, {1, 17}, {1, 19}, 166, {0}, 88},
    {"scoring_number_y_0", 0x114662, {0, 6}, {0, 9}, 70, {0, 1, 29}, 31},
    {"scoring_number_y_9", 0x114bde, {0, 6}, {0, 9}, 70, {0, 1, 29}, 31},
    {"scoring_number_y_clear", 0x114c7a, {0, 6}, {0, 9}, 70, {0}, 31},
    {"scoring_zorbo_0", 0x114d16, {0, 6}, {0, 43}, 308, {0, 1, 38}, 87},
    {"scoring_quenly_0", 0x114f10, {0, 6}, {0, 35}, 252, {0, 1, 14}, 73},
    {"scoring_x_y_0", 0x1150b6, {0, 6}, {0, 9}, 70, {0, 1, 29}, 31},
    {"scoring_time_0", 0x115152, {0, 6}, {0, 33}, 238, {0, 1, 31}, 73},
    {"scoring_coin_0", 0x1152ea, {0, 8}, {0, 11}, 108, {0, 1, 3, 29, 30, 31, 49}, 39},
    {"scoring_big_clock_0", 0x1153c4, {0, 13}, {0, 19}, 280, {0, 3, 7, 27, 74}, 87},
    {"scoring_stage_0", 0x1155be, {0, 6}, {0, 45}, 322, {0, 1, 31}, 94},
};

TEST(SpritesOnDisc, EachMemberDrawsItsBoxCellsAndColours) {
    std::vector<uint8_t> module =
        gd::standard_table(bztest::whole_game::read_bytes(WHOLE_GAME_OPENING)).module_image();
    for (const member& m : members) {
        bztest::fresh_machine machine(PROGRAM_MODULES);
        for (size_t i = 0; i < module.size(); i++) guest_wb(gd::MODULE_AT + uint32_t(i), module[i]);
        for (uint32_t i = 0; i < 384 * 24; i++) guest_wb(PICTURE + i, BEFORE);
        int64_t before = cpu.counter;
        bztest::call_c(m.pc, {ORIGIN});
        EXPECT_EQ(cpu.counter - before, m.count) << m.name;
        uint32_t rows[2] = {99, 0}, cols[2] = {999, 0}, cells = 0;
        std::set<uint8_t> colours;
        for (uint32_t y = 0; y < 24; y++)
            for (uint32_t x = 0; x < 384; x++) {
                uint8_t v = guest_rb(PICTURE + 384 * y + x);
                if (v == BEFORE) continue;
                ASSERT_GE(y, 2u) << m.name;
                ASSERT_GE(x, 8u) << m.name;
                uint32_t r = y - 2, c = x - 8;
                rows[0] = std::min(rows[0], r), rows[1] = std::max(rows[1], r);
                cols[0] = std::min(cols[0], c), cols[1] = std::max(cols[1], c);
                cells++;
                colours.insert(v);
            }
        EXPECT_EQ(rows[0], m.rows[0]) << m.name;
        EXPECT_EQ(rows[1], m.rows[1]) << m.name;
        EXPECT_EQ(cols[0], m.cols[0]) << m.name;
        EXPECT_EQ(cols[1], m.cols[1]) << m.name;
        EXPECT_EQ(cells, m.cells) << m.name;
        EXPECT_EQ(colours, m.colours) << m.name;
    }
}

}  // namespace
