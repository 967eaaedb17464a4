// A machine for the screens around play: a font whose glyph for code c is a solid block of
// colour c (so a picture shows which character stands in each cell) with a host drawing of
// the same texts to compare with, recording stand-ins at the pcs of the other areas'
// routines, the sleeps and the display writes, and the texts at their guest addresses.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "recompiled/game/screens/screens.h"
#include "tests/game/flow_fixture.h"
#include "tests/game/game_fixture.h"

namespace pstest {

using gametest::answer;
using gametest::CONTEXT;
using gametest::lib_call;
using gametest::w;
namespace sl = game::screens_lib;
namespace gc = game::gc;

constexpr uint32_t FONT = 0x1d0000;         // 464 bytes a line, 7 lines
constexpr uint32_t BUFFER_1 = 0x600000, BUFFER_2 = 0x620000;  // 384 x 280 each
constexpr uint32_t LINE = 384, PICTURE_BYTES = 384 * 280;

inline uint32_t st(uint32_t o) { return gametest::STATICS + o; }

// The width of the glyph of code c (65 to 112).
uint32_t glyph_width(uint8_t c);
// The glyph table and the font picture.
void write_font();
// The context's font, buffers and paths.
void write_context();

// A host picture of 384-byte lines to draw the expected texts into.
struct picture {
    std::vector<uint8_t> px;
    explicit picture(uint8_t fill = 0, uint32_t bytes = PICTURE_BYTES) : px(bytes, fill) {}
    // alphablit's drawing of text at byte offset at.
    void text(uint32_t at, const std::string& t, bool twice);
    static picture of_guest(uint32_t address, uint32_t bytes = PICTURE_BYTES);
    bool operator==(const picture&) const = default;
};
// The first differing byte of two pictures as "(x, y): a b", or "" when they are equal.
std::string first_difference(const picture& want, const picture& got);

// alpha_con's text for n and v as the font's codes (0x5B + digit, leading zeros as spaces).
std::string digits(int32_t v, int n);

// Stand-ins that answer D0 = 0 unless the test gives another answer; also the flow
// fixture's pcs (dc_wrli, dc_ssig, sm_out, sm_off, sd_loop, bz_error) and the game
// fixture's.
void stand_in(std::initializer_list<uint32_t> pcs);
// The calls recorded at pc, in order.
std::vector<lib_call> calls_at(uint32_t pc);
// The pcs of the recorded calls that are among pcs, in order.
std::vector<uint32_t> call_order(std::initializer_list<uint32_t> pcs);

// Scripted pointer readings, one per pt_coord call (buttons, x, y); after the script, the
// last reading again. Each reading advances the tick count by `ticks`.
struct reading {
    uint32_t buttons;
    int32_t x, y;
};
void pointer_script(std::vector<reading> script, uint32_t ticks = 1);
// The tick count the screens read through static 0x1a, in system globals of the test's own
// (the kernel's service writes its own tick count at every yield).
constexpr uint32_t SYSG = 0x1400, SYSG_REF = 0x1500;
void use_ticks();
void set_ticks(uint32_t t);
uint32_t ticks();

}  // namespace pstest
