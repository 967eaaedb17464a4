// The compiled sprites of the synthetic disc: each member, run through its routine, draws
// its box, cells and colours in its instruction count; its code is in the forms the
// routine reads, stores its runs by the width rule with the widths its row gives, and ends
// before the next member; the erase members cover exactly the cells of their pictures.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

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
    std::string name;
    uint32_t pc, end;  // end: where the next member's code starts
    uint32_t rows[2], cols[2], cells;
    uint32_t stores[3];  // byte, word, long
    std::set<uint8_t> colours;
    int64_t count;
    uint32_t pointer_static = 0;  // the initialised static that holds its address for its caller
};

std::vector<member> members() {
    std::vector<member> v = {
        {"kill_star_set_0", 0x11428e, 0x114446, {1, 17}, {1, 19}, 166, {22, 8, 32}, {3, 35}, 88, 0x24a6},
        {"kill_star_set_clear", 0x114446, 0x1145fe, {1, 17}, {1, 19}, 166, {22, 8, 32}, {0}, 88, 0x24ac},
        {"scoring_number_y_clear", 0x114c7a, 0x114d16, {0, 6}, {0, 9}, 70, {0, 7, 14}, {0}, 31},
        {"scoring_zorbo_0", 0x114d16, 0x114f10, {0, 6}, {0, 43}, 308, {0, 0, 77}, {0, 1, 38}, 87},
        {"scoring_quenly_0", 0x114f10, 0x1150b6, {0, 6}, {0, 35}, 252, {0, 0, 63}, {0, 1, 14}, 73},
        {"scoring_x_y_0", 0x1150b6, 0x115152, {0, 6}, {0, 9}, 70, {0, 7, 14}, {0, 1, 29}, 31},
        {"scoring_time_0", 0x115152, 0x1152ea, {0, 6}, {0, 33}, 238, {0, 7, 56}, {0, 1, 31}, 73},
        {"scoring_coin_0", 0x1152ea, 0x1153c4, {0, 8}, {0, 11}, 108, {0, 0, 27}, {0, 1, 3, 29, 30, 31, 49}, 39},
        {"scoring_big_clock_0", 0x1153c4, 0x1155be, {0, 13}, {0, 19}, 280, {0, 0, 70}, {0, 3, 7, 27, 74}, 87},
        {"scoring_stage_0", 0x1155be, 0x1157d4, {0, 6}, {0, 45}, 322, {0, 7, 77}, {0, 1, 31}, 94},
        {"sm_f_ball_set_0", 0x1157d4, 0x1158dc, {2, 13}, {0, 11}, 86, {14, 10, 13}, {29, 30, 31, 49}, 58},
        {"sm_f_ball_set_1", 0x1158dc, 0x1159ee, {0, 13}, {1, 11}, 86, {16, 11, 12}, {29, 30, 31, 49}, 60},
        {"sm_f_ball_set_2", 0x1159ee, 0x115ad8, {4, 13}, {2, 13}, 77, {15, 3, 14}, {29, 30, 31, 49}, 51},
        {"sm_f_ball_set_3", 0x115ad8, 0x115bee, {2, 13}, {2, 13}, 86, {14, 10, 13}, {29, 30, 31, 49}, 63},
        {"sm_f_ball_set_4", 0x115bee, 0x115d00, {0, 13}, {2, 12}, 86, {16, 11, 12}, {29, 30, 31, 49}, 60},
        {"sm_f_ball_set_5", 0x115d00, 0x115de6, {4, 13}, {0, 11}, 77, {15, 3, 14}, {29, 30, 31, 49}, 49},
        {"sm_f_ball_set_clear", 0x115de6, 0x115f68, {0, 13}, {0, 13}, 144, {18, 17, 23}, {0}, 86},
    };
    for (uint32_t n = 0; n < 10; n++)
        v.push_back({"scoring_number_y_" + std::to_string(n), 0x114662 + 156 * n, 0x114662 + 156 * (n + 1), {0, 6},
                     {0, 9}, 70, {0, 7, 14}, {0, 1, 29}, 31});
    return v;
}

const member& named(const std::vector<member>& all, const std::string& name) {
    for (const member& m : all)
        if (m.name == name) return m;
    throw std::runtime_error("no member " + name);
}

// One store of the code: its offset from D0 and its width; a cell: its row and column.
using store = std::pair<uint32_t, uint32_t>;
using cell = std::pair<uint32_t, uint32_t>;

// The member's stores, read from its code as the routine reads it; the additions counted.
struct code_walk {
    std::vector<store> stores;
    uint32_t adds = 0;
    std::string fault;  // empty when the code is in the forms the routine accepts
};

code_walk walk(const std::vector<uint8_t>& module, const member& m) {
    code_walk w;
    uint32_t at = m.pc - gd::MODULE_AT, end = m.end - gd::MODULE_AT, a1 = 0;
    auto rw = [&](uint32_t o) { return uint32_t(module[o] << 8 | module[o + 1]); };
    if (rw(at) != 0x2F09 || rw(at + 2) != 0x2240) return w.fault = "no save and load of A1", w;
    for (at += 4; at + 4 <= end; at += 2) {
        uint32_t op = rw(at);
        if (op == 0x225F) {
            if (rw(at + 2) != 0x4E75) w.fault = "no return after the restore of A1";
            return w;
        }
        if (op == 0x12FC || op == 0x32FC || op == 0x22FC) {
            uint32_t width = op == 0x12FC ? 1 : op == 0x32FC ? 2 : 4;
            w.stores.push_back({a1, width});
            a1 += width, at += width == 4 ? 4 : 2;
        } else if (op == 0xD2FC || op == 0x43E9) {
            a1 += uint32_t(int16_t(rw(at + 2))), at += 2, w.adds++;
        } else if (op == 0xD3FC) {
            a1 += rw(at + 2) << 16 | rw(at + 4), at += 4, w.adds++;
        } else if ((op & 0xF1FF) == 0x5049 || (op & 0xF1FF) == 0x5089) {
            a1 += ((op >> 9) & 7) ? (op >> 9) & 7 : 8, w.adds++;
        } else {
            return w.fault = "unknown instruction at " + std::to_string(at), w;
        }
    }
    return w.fault = "runs into the next member", w;
}

// The stores the width rule gives for a picture's cells: row by row, run by run, a byte
// at an odd start, longs while 4 are left, a word for 2 or 3, a byte for 1.
std::vector<store> by_width_rule(const std::set<cell>& cells) {
    std::vector<store> v;
    for (auto it = cells.begin(); it != cells.end();) {
        uint32_t r = it->first, c = it->second, len = 0;
        while (it != cells.end() && it->first == r && it->second == c + len) ++it, len++;
        uint32_t o = 384 * r + c;
        if (o & 1) v.push_back({o++, 1}), len--;
        for (; len >= 4; len -= 4, o += 4) v.push_back({o, 4});
        if (len >= 2) v.push_back({o, 2}), o += 2, len -= 2;
        if (len) v.push_back({o, 1});
    }
    return v;
}

struct drawing {
    std::map<cell, uint8_t> cells;  // colour by cell
    int64_t count;
    uint8_t n, z, v, c;
};

drawing draw(const std::vector<uint8_t>& module, const member& m) {
    bztest::fresh_machine machine(PROGRAM_MODULES);
    for (size_t i = 0; i < module.size(); i++) guest_wb(gd::MODULE_AT + uint32_t(i), module[i]);
    for (uint32_t i = 0; i < 384 * 24; i++) guest_wb(PICTURE + i, BEFORE);
    cpu.v = cpu.c = 1;
    drawing d;
    int64_t before = cpu.counter;
    bztest::call_c(m.pc, {ORIGIN});
    d.count = cpu.counter - before, d.n = cpu.n, d.z = cpu.z, d.v = cpu.v, d.c = cpu.c;
    for (uint32_t y = 0; y < 24; y++)
        for (uint32_t x = 0; x < 384; x++) {
            uint8_t v = guest_rb(PICTURE + 384 * y + x);
            if (v == BEFORE) continue;
            EXPECT_TRUE(y >= 2 && x >= 8) << m.name << " stores before D0 at " << x << ", " << y;
            d.cells[{y - 2, x - 8}] = v;
        }
    return d;
}

std::set<cell> cells_of(const drawing& d) {
    std::set<cell> s;
    for (const auto& [cell, colour] : d.cells) s.insert(cell);
    return s;
}

struct SpritesOnDisc : ::testing::Test {
    static void SetUpTestSuite() {
        table = new gd::table(gd::standard_table(bztest::whole_game::read_bytes(WHOLE_GAME_OPENING)));
        module = new std::vector<uint8_t>(table->module_image());
    }
    static void TearDownTestSuite() {
        delete table;
        delete module;
    }
    static gd::table* table;
    static std::vector<uint8_t>* module;
};
gd::table* SpritesOnDisc::table = nullptr;
std::vector<uint8_t>* SpritesOnDisc::module = nullptr;

TEST_F(SpritesOnDisc, EachMemberDrawsItsFiguresByTheWidthRule) {
    for (const member& m : members()) {
        SCOPED_TRACE(m.name);
        drawing d = draw(*module, m);
        EXPECT_EQ(d.count, m.count);
        std::set<cell> cells = cells_of(d);
        ASSERT_FALSE(cells.empty());
        uint32_t rows[2] = {99, 0}, cols[2] = {999, 0};
        std::set<uint8_t> colours;
        for (const auto& [cell, colour] : d.cells) {
            rows[0] = std::min(rows[0], cell.first), rows[1] = std::max(rows[1], cell.first);
            cols[0] = std::min(cols[0], cell.second), cols[1] = std::max(cols[1], cell.second);
            colours.insert(colour);
        }
        EXPECT_EQ(std::vector<uint32_t>(rows, rows + 2), std::vector<uint32_t>(m.rows, m.rows + 2));
        EXPECT_EQ(std::vector<uint32_t>(cols, cols + 2), std::vector<uint32_t>(m.cols, m.cols + 2));
        EXPECT_EQ(cells.size(), m.cells);
        EXPECT_EQ(colours, m.colours);
        // The flags of the last store: no colour has its top bit, and an erase ends on a 0.
        EXPECT_EQ(d.n, 0);
        if (m.colours == std::set<uint8_t>{0}) {
            EXPECT_EQ(d.z, 1);
        }
        EXPECT_EQ(d.v | d.c, 0);

        code_walk w = walk(*module, m);
        ASSERT_EQ(w.fault, "");
        uint32_t widths[3] = {0, 0, 0};
        for (const store& s : w.stores) widths[s.second == 1 ? 0 : s.second == 2 ? 1 : 2]++;
        EXPECT_EQ(std::vector<uint32_t>(widths, widths + 3), std::vector<uint32_t>(m.stores, m.stores + 3));
        EXPECT_EQ(int64_t(w.adds + w.stores.size() + 4), m.count);
        EXPECT_EQ(w.stores, by_width_rule(cells));

        if (m.pointer_static) {
            bool found = false;
            for (const gd::row& r : table->rows())
                if (r.where == gd::area::statics && r.at == m.pointer_static) {
                    found = true;
                    EXPECT_EQ(r.relocate, gd::reloc::code_address);
                    EXPECT_EQ(r.bytes, gd::be32(m.pc - gd::MODULE_AT));
                }
            EXPECT_TRUE(found) << "no static " << m.pointer_static;
        }
    }
}

// The erase members store 0 where their pictures store: the star's in the star's order and
// widths, the digits' on the whole cell, the fireball's on the six frames' union. The ten
// digits are ten different pictures.
TEST_F(SpritesOnDisc, ErasersCoverTheirPicturesAndTheDigitsDiffer) {
    const std::vector<member> all = members();
    const struct {
        const char* erase;
        std::vector<std::string> pictures;
        bool same_stores;  // each picture's order and widths
    } cases[] = {
        {"kill_star_set_clear", {"kill_star_set_0"}, true},
        {"scoring_number_y_clear", {"scoring_number_y_0", "scoring_number_y_5", "scoring_number_y_9"}, true},
        {"sm_f_ball_set_clear",
         {"sm_f_ball_set_0", "sm_f_ball_set_1", "sm_f_ball_set_2", "sm_f_ball_set_3", "sm_f_ball_set_4",
          "sm_f_ball_set_5"},
         false},
    };
    for (const auto& e : cases) {
        SCOPED_TRACE(e.erase);
        const member& erase = named(all, e.erase);
        std::set<cell> joined;
        for (const std::string& p : e.pictures) {
            std::set<cell> cells = cells_of(draw(*module, named(all, p)));
            joined.insert(cells.begin(), cells.end());
            if (e.same_stores) {
                EXPECT_EQ(walk(*module, erase).stores, walk(*module, named(all, p)).stores) << p;
            }
        }
        EXPECT_EQ(cells_of(draw(*module, erase)), joined);
    }
    std::set<std::map<cell, uint8_t>> digits;
    for (uint32_t n = 0; n < 10; n++) digits.insert(draw(*module, named(all, "scoring_number_y_" + std::to_string(n))).cells);
    EXPECT_EQ(digits.size(), 10u);
}

}  // namespace
