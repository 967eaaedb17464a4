// The streaming library's tests: the game module's statics at 0x200000, the kernel started
// over a synthetic disc with a real-time file and its map data module, the test routines
// (callbacks that record what they were given, an intercept routine that passes the play
// signals on as the game's does, a main-loop sleep and a modloadp stand-in) in the index,
// and the comparison of a straight run with one that yields at every backward branch.
//
// A program of its own: its stand-ins must not meet those of the other library tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "tests/support/both_ways.h"
#include "tests/support/disc_builder.h"
#include "tests/support/machine.h"
#include "tests/support/temp_dir.h"

namespace dstest {

constexpr uint32_t STATICS = 0x200000;
inline uint32_t S(uint32_t o) { return STATICS + o; }

// The library's statics.
constexpr uint32_t ERRNO = 0x000c, CURRENT = 0x0b52, VCIL = 0x0b56, ACIL = 0x0bd6, DCIL = 0x0c16,
                   SEEK_BLOCK = 0x0c96, TABLE = 0x0c9a, VCOUNT = 0x118a, ACOUNT = 0x118e, DCOUNT = 0x1192,
                   SIGCOUNT = 0x1196, ERRCOUNT = 0x119a, LEFT = 0x119e, CHANNELS = 0x11a2, RSTART = 0x11a6,
                   REND = 0x11aa, RWRITE = 0x11ae, RREAD = 0x11b2, PCB = 0x21e8, MODE = 0x2202, END_CB = 0x2204,
                   TRIG_CB = 0x2208, ERR_CB = 0x220c, SEEK_CB = 0x2210;
inline uint32_t record(uint32_t i) { return S(TABLE) + 316 * i; }
// The play's counters, VCOUNT to LEFT: video, audio and data sectors, signals, errors, left.
inline std::vector<uint32_t> play_counts() {
    std::vector<uint32_t> v;
    for (uint32_t o = VCOUNT; o <= LEFT; o += 4) v.push_back(guest_rl(S(o)));
    return v;
}

// The routines.
constexpr uint32_t BUFFER_INIT = 0x115f70, BUFFER_SET_INIT = 0x115fba, CLOSE = 0x115fee, CONT = 0x116024,
                   INIT_CHANNELS = 0x11604e, VIDEO_HANDLER = 0x11622a, AUDIO_HANDLER = 0x116390,
                   DATA_HANDLER = 0x1164f6, PCB_HANDLER = 0x11665c, INIT = 0x11672c, ABORT = 0x116746,
                   LINK_MAP_MODULE = 0x116796, LINK_MAP_DATA = 0x11681e, OPEN = 0x1168a2, PAUSE = 0x1168f0,
                   PLAY = 0x11691e, INIT_DECODE = 0x116b2e, DECODE_SIZE = 0x116b7c, SETUP_CHANNEL = 0x116bd0,
                   SEEK = 0x116e52, DISPATCHER_INIT = 0x116fde, DISPATCH_EXECUTE = 0x117018, DISPATCH = 0x117076;

// Test routines (tests/stream/test_routines.cpp). The callbacks append {id, D0, signal
// context depth} to the log; QUEUE_CB also queues BUFFER_CB with D0 + 1. The intercept routine
// notes each signal in a log of its own.
constexpr uint32_t BUFFER_CB = 0x0e8000, TRIGGER_CB = 0x0e8010, END_CB_R = 0x0e8020, ERROR_CB = 0x0e8030,
                   QUEUE_CB = 0x0e8040, INTERCEPT = 0x0e8100, SLEEP = 0x0e8200;
constexpr uint32_t ID_BUFFER = 1, ID_TRIGGER = 2, ID_END = 3, ID_ERROR = 4, ID_QUEUE = 5, ID_SIGNAL = 6;
constexpr uint32_t LOG = 0x380000, SIGNAL_LOG = 0x388000;

struct log_entry {
    uint32_t id, arg, depth;
    bool operator==(const log_entry&) const = default;
};
std::vector<log_entry> read_log(uint32_t log = LOG);
void clear_log();
// The log entries as numbers, for the comparison of the two runs.
void append_log(std::vector<uint64_t>& seen);

// Guest memory used by the tests.
constexpr uint32_t STREAM = 0x300000, NAMES = 0x300100, DESCS = 0x301000, SETS = 0x302000, INDEXES = 0x302100,
                   BUFFERS = 0x310000, BODY = 0x330000;
inline uint32_t desc(int i) { return DESCS + 22 * uint32_t(i); }
inline uint32_t buffer(int i) { return BUFFERS + 0x2000 * uint32_t(i); }

// The library machine: registers marked, A6 at the statics, the PCB's CIL addresses (the
// module's initialised data), the index with the test routines. With a disc, the kernel
// is started over it (process 1 with INTERCEPT as its intercept routine) and the CD file
// manager reset.
void prepare(const bztest::disc_builder* disc = nullptr);
// The disc image of the last prepare (kept for the yielding run).
std::string& disc_image();

// A map data module: the body (count, audio, video and data offsets, entries, areas).
struct map_entry {
    uint32_t start_sector;
    uint8_t channel;
    int16_t audio, video, data;
};
std::vector<uint8_t> map_body(const std::vector<map_entry>& entries, const std::vector<uint8_t>& audio_area,
                              const std::vector<uint8_t>& video_area, const std::vector<uint8_t>& data_area);
// The module file around a body: an OS-9 data module named name.
std::vector<uint8_t> data_module(const std::string& name, const std::vector<uint8_t>& body);
void poke_bytes(uint32_t at, const std::vector<uint8_t>& bytes);

// A descriptor through ds_buffer_init.
void make_desc(int i, int next, uint32_t buf, uint32_t size, uint32_t callback, uint32_t arg);

// Runs body straight and yielding at every backward branch after setup; both runs must see
// the same and end in the same machine state. The number of yields.
template <class Setup, class Body> long both(Setup setup, Body body) {
    return bztest::both_ways_seen(setup, body);
}

// The same for a play through the devices: a yield is also a point where a queued signal is
// delivered, so the two runs may take a signal at different moments (and end at other guest
// times); what the callbacks and the intercept routine saw, in order, must be the same.
template <class Setup, class Body> long both_seen(Setup setup, Body body) {
    return bztest::both_ways_seen(setup, body, bztest::end_state::may_differ);
}

}  // namespace dstest
