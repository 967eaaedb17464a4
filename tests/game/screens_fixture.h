// A machine for the screens, the save file and the score panel: recording stand-ins at the
// pcs of the game's text drawing, error screen and panel pictures, the pointer read and
// _getsys, active only inside these tests (elsewhere the program's own routines run); the
// real kernel with a saves folder of the test's own for the save file.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "recompiled/game/screens/screens.h"
#include "tests/game/game_fixture.h"
#include "tests/support/temp_dir.h"

namespace screenstest {

using gametest::CONTEXT;
using gametest::lib_call;
using gametest::w;
namespace sl = game::screens_lib;

// Routines past the end of the digit table, which a digit outside 0..10 would reach.
constexpr uint32_t PAST_TABLE[2] = {0x112200, 0x112210};

// One alphablit call: the text as it stood at the call.
struct blit {
    uint32_t font, position, size;
    std::string text;
    bool operator==(const blit&) const = default;
};

// What the stand-ins saw beyond the calls.
struct record {
    std::vector<blit> blits;
    std::vector<uint32_t> errors;  // bz_error codes
    bool frame_intact = true;      // at every bz_error, the caller's frame held its saved values
    std::deque<uint32_t> buttons;  // pt_coord's answers, one per call; then 0
    bool pointer_fails = false;
    bool close_fails = false;  // fclose finds the stream's error flag set: it closes and gives -1
    std::vector<uint32_t> pointer_reads;
    std::vector<std::pair<uint32_t, uint32_t>> getsys;  // (offset, value); a missing offset fails
    uint32_t flip_after_digit_calls = 0;               // >0: shown_buffer inverted after that many
    int past_table_calls = 0;
};
record& rec();

// Sets up the stand-ins' answers in w() (call after gametest::prepare).
void use_stand_ins();
// Inside a test the extra stand-ins answer; elsewhere they hand each call on.
void set_active(bool on);

// The drawing callees' texts and the disc texts of the save file and screens.
void write_disc_texts();

// The real kernel over the given saves folder (emptied first unless kept), with the CSD's
// name pointer, the NVRAM device name, the C library's heap statics and (unless not
// wanted) a memory pool for it; the library routines the game fixture stands in for hand
// their calls on.
void start_kernel(const bztest::temp_dir& dir, bool with_pool = true, bool keep_files = false);

// The host file of the save file and its bytes.
std::string save_path(const bztest::temp_dir& dir);
std::vector<uint8_t> read_file(const std::string& path);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);

// A save record built field by field: high-score rows and save slots.
struct save_record {
    std::vector<uint8_t> b = std::vector<uint8_t>(62, 0);
    void score(int i, const char* name, uint32_t score) {
        for (int k = 0; k < 3; k++) b[size_t(3 * i + k)] = uint8_t(name[k]);
        for (int k = 0; k < 4; k++) b[size_t(16 + 4 * i + k)] = uint8_t(score >> (24 - 8 * k));
    }
    void slot(int i, const char* name, uint16_t word) {
        for (int k = 0; k < 3; k++) b[size_t(36 + 3 * i + k)] = uint8_t(name[k]);
        b[size_t(52 + 2 * i)] = uint8_t(word >> 8), b[size_t(53 + 2 * i)] = uint8_t(word);
    }
};

inline std::string guest_text(uint32_t a, size_t max = 300) {
    std::string s;
    while (s.size() < max && guest_rb(a)) s += char(guest_rb(a++));
    return s;
}

struct screens_test : ::testing::Test {
    void SetUp() override { set_active(true); }
    void TearDown() override { set_active(false); }
};

}  // namespace screenstest
