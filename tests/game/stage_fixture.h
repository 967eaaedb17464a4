// The stage routines' machine, on the playback layer's: stand-ins at the pcs of the
// loaders, content players, display, pointer and collision routines that the stage start
// and the loaders call (each answers only where a test gave it an answer; elsewhere the
// program's own routine runs), a stage (layout, eegg block, stage and player code blocks,
// player records) and a scripted pointer.
#pragma once
#include <cstdint>
#include <set>
#include <vector>

#include "recompiled/game/flow/stage.h"
#include "tests/game/flow_fixture.h"

namespace stagetest {

using gametest::answer;
using gametest::lib_call;
using gametest::w;
namespace sp = game::stagepc;
namespace G = game::gc;
constexpr uint32_t C = gametest::CONTEXT;

// One expected call: pc, D0, D1 and the first stacked longs.
struct call {
    uint32_t pc, d0, d1;
    std::vector<uint32_t> s;
};
// The calls that reached the given pcs, each cut to the stacked longs its expectation has.
std::vector<call> trace(const std::set<uint32_t>& pcs, const std::vector<call>& like = {});
// Compares the calls to the given pcs with the expected ones (stacked longs compared as far
// as each expected call lists them).
void expect_trace(const std::set<uint32_t>& pcs, const std::vector<call>& expected, const char* what = "");

// The calls match one by one (pc, D0, D1, stacked longs); each pc goes to seen.
void expect_same(const std::vector<call>& got, const std::vector<call>& want, std::vector<uint64_t>& seen);

// The stand-ins answer D0 = 0 (unless the test sets another answer).
void stub(std::initializer_list<uint32_t> pcs);

// Buffers and ids of the context that the loaders hand on.
constexpr uint32_t PATH = 0x11, FCT_A = 0x21, FCT_B = 0x22, LCT_A = 0x31, LCT_B = 0x32;
constexpr uint32_t BUF108 = 0x300000, BUF112 = 0x31a400, BUF116 = 0x334800, BUF140 = 0x34ec00,
                   BUF144 = 0x369000, PAL152 = 0x2f0000, PAL156 = 0x2f0200, FX548 = 0x2f1000,
                   BLK552 = 0x2e0000, BLK556 = 0x2d0000, ENDS576 = 0x2f0400, FONT572 = 0x2f0800,
                   LAYOUT = 0x2c0000, EEGG = 0x2c1000, PLAYER_OBJ = 0x2c8000, SMAP = 0x2f0600,
                   SMAP_BUF = 0x2f6000;
// After flowtest::prepare_flow: the context's paths, ids and buffers, the high bytes of each
// buffer address set (to see they never reach a display word).
void prepare_stage();
inline uint32_t rec(uint32_t p) { return C + G::player_records + G::player_record_size * p; }

// Pointer reads: each pt_coord takes the next {buttons, x, y} and advances the tick count
// by one (or sets it, when ticks is given). After the script the reads cycle through ten
// still reads at the last pt_pos position and one with button 1.
struct pointer_read {
    uint32_t buttons;
    int32_t x, y;
    uint32_t ticks = 0;
};
void script_pointer(std::vector<pointer_read> reads);
size_t pointer_reads();
// Ten still reads at the title screen's centre (the button release wait).
void add_release(std::vector<pointer_read>& v);
constexpr int32_t CX = 383, CY = 234;

// Recording routines that the stage's code pointers reach: the stage code block's routine
// i, the stars and small fireballs, routine 0 of the player code block.
uint32_t stage_routine_pc(uint32_t i);  // i < 12
uint32_t object_pc(uint32_t i);         // 0-4 stars, 5-6 small fireballs
constexpr uint32_t PLAYER_ROUTINE_PC = 0x107bc8;
constexpr uint32_t POINTER_READER = 0x12345678;

// The stage: the code block's routine table (one routine per id of the list), the id list
// (ended by a word 0), the eegg records with their ids, the stars' and fireballs' handlers,
// the player code block, the layout's seed and time, the pointer-read routine, and the
// start-of-play stand-ins of every routine that init_the_game calls.
struct stage_data {
    std::vector<uint16_t> ids{4, 7, 43, 12};
    std::vector<uint16_t> records{12, 4};
    uint32_t seed = 0x13572468, time = 0x00012345;
};
void build_stage(const stage_data& d);
uint32_t eegg_record(uint32_t i);
void stub_stage_start();
// The tick count is the tests' own: the run loop's service only sets the deadline.
void hold_ticks();
constexpr uint32_t PASS_TABLE = 0x107a3c;
// The pass table: the variant for cases 0-4 (0x10799e, 0x1079a6, 0x1079c2, 0x1079ee).
void pass_table(const uint32_t (&variants)[5]);

}  // namespace stagetest
