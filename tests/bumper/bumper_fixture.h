// A machine for the intro's routines: the program modules' index (the intro's library
// copies run for real), A6 at the intro's statics with stack limits that pass, the kernel
// and devices, and a system-call hook that records traps and answers the ones a test
// scripts (the others reach the kernel).
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "tests/libc/libc_fixture.h"
#include "tests/support/both_ways.h"
#include "tests/support/machine.h"
#include "tests/support/disc_builder.h"
#include "tests/support/temp_dir.h"

namespace bumpertest {

constexpr uint32_t STATICS = 0x0f0000;  // A6 = STATICS + 0x8000
constexpr uint32_t ERRNO = STATICS + 0x000c;
constexpr uint32_t GAME_ERRNO = 0x200000 + 0x000c;
constexpr uint32_t STACK_LIMIT = 0x380000;

// Values the registers hold on entry, to see that routines keep them.
constexpr uint32_t KEEP[16] = {0xd0d0d0d0, 0xd1d1d1d1, 0xd2d2d2d2, 0xd3d3d3d3, 0xd4d4d4d4, 0xd5d5d5d5,
                               0xd6d6d6d6, 0xd7d7d7d7, 0xa0a0a0a0, 0xa1a1a1a1, 0xa2a2a2a2, 0xa3a3a3a3,
                               0xa4a4a4a4, 0xa5a5a5a5, 0,          0};

// One trap the hook saw.
struct trap_seen {
    uint16_t code;
    uint32_t d[8], a[8];
};
struct hook_state {
    std::vector<trap_seen> traps;
    // Answers a trap (returns the pc to continue at) or declines (nullopt: the kernel runs).
    std::function<std::optional<uint32_t>(uint16_t code, uint32_t pc_after)> script;
};
hook_state& hooks();

// A fresh kernel and devices, the index, A6, the stack statics, marked registers.
void prepare();
// While one lives, prepare leaves the tests' stand-ins out of the index: every routine of
// the intro is its own.
struct real_routines {
    real_routines();
    ~real_routines();
};
// D2-D7 and A0-A6 as prepare left them, but for the registers in scratch (bit 0 = D0,
// bit 8 = A0).
void expect_kept(unsigned scratch_mask = 0x0003);

// Runs body straight and yielding at every backward branch (setup after prepare); both
// runs must see the same and end in the same state. Returns the yields.
template <class Setup, class Body> long both_ways(Setup setup, Body body) {
    return bztest::both_ways_seen(
        [&] {
            prepare();
            setup();
        },
        body);
}
template <class Body> long both_ways(Body body) {
    return both_ways([] {}, body);
}

// A device opened through the kernel (I$Open, mode 3); the registers are kept.
uint32_t open_device(const char* name);

// The display tables as the game creates them before the intro starts: FCTs of 151 words
// for planes A and B, LCTs of 560 frame lines (halved by the device), and the "/vid" path.
struct display_tables {
    uint32_t path, fct_a, fct_b, lct_a, lct_b;
};
display_tables make_display();
// A display control call made by the host (fn in D2, D3-D5), registers kept; D0 after it.
uint32_t display_control_call(uint32_t fn, uint32_t d3, uint32_t d4 = 0, uint32_t d5 = 0);
uint32_t fct_word(uint32_t fct, uint32_t index);
uint32_t lct_cell(uint32_t lct, uint32_t frame_line, uint32_t column);

// What the module image on the disc brings into memory for the play routines: the stream
// name, the item keys, the skip fade's switch table (2 to 0x0e0b0a, 3 to 0x0e0b1c, 4 and 5
// to 0x0e0b4c) and the statics' initial values (state 1, the first-call flag, both planes
// marked faded).
constexpr const char* STREAM_FILE = "/cd/in.rtf";
constexpr const char* ITEM_KEY[4] = {"cnt", "clut", "sizes", "bufs"};
void write_module_data();

// The intro's stream file. Record 1: the item table on data channel 16, plane B's picture
// on video channel 16, an end-of-record sector on channel 16. Record 2 (when pictures are
// given): each picture's sectors on video channel 15 with an audio sector of channel 15 and
// a data sector of channel 0 after each, then filler sectors of channel 0 up to the end
// sector of channel 0, the end of the record and of the file (at sector end_sector).
struct stream_spec {
    std::vector<uint32_t> palette;        // item 2; item 1 holds its count unless words is set
    int64_t words = -1;
    std::vector<uint32_t> sizes;          // item 3: the pictures' sectors
    uint32_t buffers = 0;                 // item 4
    int missing = -1;                     // an item (1-4) left out of the table
    uint32_t end_sector = 0;              // 0: no record 2
};
std::vector<uint8_t> item_table(const stream_spec& s);
std::vector<bztest::rt_sector> stream_sectors(const stream_spec& s);
// The byte of plane B's picture and of picture k's sectors.
constexpr uint8_t PICTURE_B_BYTE = 0xb7;
inline uint8_t picture_byte(uint32_t k) { return uint8_t(0x20 + k); }
// Builds a disc with the stream file (and more files) and opens it.
void open_disc(const std::vector<bztest::rt_sector>& stream,
               const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files = {});

// Random cases: the library tests' generator, and a number below n.
struct rng : libctest::rng {
    uint32_t below(uint32_t n) { return next() % n; }
};

}  // namespace bumpertest
