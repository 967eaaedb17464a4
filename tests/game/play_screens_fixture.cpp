/*
 * Lays out in guest memory what the screen routines read, and draws the same texts in host memory
 * for comparison. A test writes the font and context first, then installs answers for the library
 * pcs, runs a guest routine, and reads back the recorded calls and the buffer. Host and guest
 * glyphs share one width formula, so a picture differs when the routine places or sizes a
 * character otherwise. The pointer script and the tick count are shared state: a reading also
 * moves the ticks on.
 */
#include "tests/game/play_screens_fixture.h"

#include <cstdio>

namespace pstest {

namespace {

constexpr uint32_t FONT_LINE = 464;
constexpr uint8_t FIRST = 65, LAST = 112;

// The other areas' routines and the library routines that no other fixture stands in for.
constexpr uint32_t EXTRA_PCS[] = {
    sl::dc_relea, sl::puzzle,   sl::tsleep,        sl::sleep,       sl::scoring,     sl::load_stage,
    sl::open_level, sl::exit_bz, sl::gh_save,      sl::set_up_clut, sl::ds_open,     sl::ds_link_map_module,
    sl::ds_close, sl::ds_abort, sl::cd_clut,       sl::cd_wait,     sl::cd_anim,     sl::cd_credits,
    sl::cd_mul_bkg, sl::cd_play, sl::fade,         sl::unfade,      sl::show_high_score, sl::show_restore,
    sl::nvram_open_write, sl::scoring_big_clock_0, sl::get_the_fxxxxxx_bonus, sl::display_bonus_data,
};
constexpr size_t EXTRA_COUNT = sizeof EXTRA_PCS / sizeof EXTRA_PCS[0];

// A pc answers as a stand-in in the tests that gave it an answer; elsewhere the program's
// own routine runs.
const gametest::prepared_stand_ins registered(EXTRA_PCS, EXTRA_COUNT);

std::vector<reading>& script() {
    static std::vector<reading> s;
    return s;
}
size_t script_at = 0;
uint32_t script_ticks = 1;

}  // namespace

uint32_t glyph_width(uint8_t c) { return 5 + c % 4; }

// The table holds 16-bit running offsets and gets one entry past the last glyph, so a width can be
// taken as the difference of two neighbours. Code 65 is 6 wide, so the entries begin 0, 6, 13, 21.
void write_font() {
    uint32_t offset = 0;
    for (uint8_t c = FIRST; c <= LAST + 1; c++) {
        guest_ww(st(game::statics::glyph_offset_table) + 2u * (c - FIRST), offset);
        if (c > LAST) break;
        for (uint32_t y = 0; y < 7; y++)
            for (uint32_t x = 0; x < glyph_width(c); x++) guest_wb(FONT + y * FONT_LINE + offset + x, c);
        offset += glyph_width(c);
    }
}

void write_context() {
    guest_wl(CONTEXT + gc::font, FONT);
    guest_wl(CONTEXT + gc::display_buffer_1, BUFFER_1);
    guest_wl(CONTEXT + gc::display_buffer_2, BUFFER_2);
    guest_wl(CONTEXT + gc::panel_1, BUFFER_1 + 7680);
    guest_wl(CONTEXT + gc::panel_2, BUFFER_2 + 7680);
    guest_wl(CONTEXT + gc::video_path, 5);
    guest_wl(CONTEXT + gc::audio_path, 6);
    guest_wl(CONTEXT + gc::fct_a, 11);
    guest_wl(CONTEXT + gc::fct_b, 12);
    guest_wl(CONTEXT + gc::lct_a, 13);
    guest_wl(CONTEXT + gc::lct_b, 14);
}

// At single size a space clears 15 columns but moves on 10, so the next glyph overwrites the last
// 5 cleared ones. Drawing from left to right is therefore part of the result.
void picture::text(uint32_t at, const std::string& t, bool twice) {
    for (char ch : t) {
        uint8_t c = uint8_t(ch);
        if (c == ' ') {
            uint32_t w = twice ? 20 : 15, h = twice ? 14 : 7;
            for (uint32_t y = 0; y < h; y++)
                for (uint32_t x = 0; x < w; x++) px.at(at + y * LINE + x) = 0;
            at += twice ? 20 : 10;
            continue;
        }
        uint32_t wd = glyph_width(c), k = twice ? 2 : 1;
        for (uint32_t y = 0; y < 7 * k; y++)
            for (uint32_t x = 0; x < wd * k; x++) px.at(at + y * LINE + x) = c;
        at += wd * k;
    }
}

picture picture::of_guest(uint32_t address, uint32_t bytes) {
    picture p(0, bytes);
    for (uint32_t i = 0; i < bytes; i++) p.px[i] = uint8_t(guest_rb(address + i));
    return p;
}

std::string first_difference(const picture& want, const picture& got) {
    for (size_t i = 0; i < want.px.size() && i < got.px.size(); i++)
        if (want.px[i] != got.px[i]) {
            char buf[80];
            std::snprintf(buf, sizeof buf, "(%zu, %zu): want %u, got %u", i % LINE, i / LINE, want.px[i], got.px[i]);
            return buf;
        }
    return want.px.size() == got.px.size() ? "" : "sizes differ";
}

// For v = 7 and n = 3 this gives two spaces and 0x62, which is 0x5B + 7. A count of 0 or less
// gives an empty string, and a value wider than n is not cut.
std::string digits(int32_t v, int n) {
    std::string s;
    if (n <= 0) return s;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%*d", n, v);
    for (char c : std::string(buf)) s += c == ' ' ? ' ' : char(0x5B + (c - '0'));
    // Zero has no digit code at all: its whole field becomes spaces, which text() then draws as
    // cleared cells.
    if (v == 0) s = std::string(size_t(n), ' ');
    return s;
}

void stand_in(std::initializer_list<uint32_t> pcs) {
    // An answer that is already there is kept, so a test may set its own before or after this
    // call.
    for (uint32_t pc : pcs)
        if (!w().answers.count(pc)) w().answers[pc] = [](const lib_call&) { return answer{0}; };
}

std::vector<lib_call> calls_at(uint32_t pc) {
    std::vector<lib_call> v;
    for (const lib_call& c : w().calls)
        if (c.pc == pc) v.push_back(c);
    return v;
}

std::vector<uint32_t> call_order(std::initializer_list<uint32_t> pcs) {
    std::vector<uint32_t> v;
    for (const lib_call& c : w().calls)
        for (uint32_t pc : pcs)
            if (c.pc == pc) v.push_back(pc);
    return v;
}

// The static leads to the count in two steps: it holds the address of a cell, and that cell holds
// the address of the globals.
void use_ticks() {
    guest_wl(st(game::statics::sys_globals_ref), SYSG_REF);
    guest_wl(SYSG_REF, SYSG);
}
void set_ticks(uint32_t t) { guest_wl(SYSG + game::SYS_TICKS, t); }
uint32_t ticks() { return guest_rl(SYSG + game::SYS_TICKS); }

void pointer_script(std::vector<reading> s, uint32_t per_read) {
    script() = std::move(s);
    script_at = 0;
    script_ticks = per_read;
    w().answers[sl::pt_coord] = [](const lib_call& c) {
        // Past the end the index stays on the last reading; an empty script gives no buttons at
        // (200, 100).
        reading r = script().empty() ? reading{0, 200, 100}
                                     : script()[script_at < script().size() ? script_at : script().size() - 1];
        script_at++;
        guest_wl(c.d1, r.buttons);
        guest_wl(c.s[0], uint32_t(r.x));
        guest_wl(c.s[1], uint32_t(r.y));
        // The ticks move after the reading is stored, so a loop that waits on the count makes
        // progress by polling the pointer.
        set_ticks(ticks() + script_ticks);
        return answer{0};
    };
}

}  // namespace pstest
