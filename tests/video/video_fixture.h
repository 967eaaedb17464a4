// A fresh machine with the video device started, signals recorded instead of queued.
#pragma once
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "cdi/pointer.h"
#include "cdi/video.h"
#include "host/frontend.h"
#include "host/hd/hd.h"
#include "os9/os9.h"
#include "runtime/cpu.h"
#include "runtime/options.h"
#include "runtime/run_state.h"
#include "tests/support/machine.h"

namespace vt {

inline std::vector<std::pair<uint32_t, uint32_t>> signals;
inline void record_signal(uint32_t pid, uint32_t sig) { signals.push_back({pid, sig}); }

struct video_test : ::testing::Test {
    bztest::fresh_machine machine;
    void SetUp() override {
        headless = 1;
        bztest::draw_every_field();
        signals.clear();
        video_queue_signal = record_signal;
        vsr_remap = vsr_remap_t{};
        input_state = input_state_t{};
        video_init();
    }
    void TearDown() override { video_queue_signal = os9_queue_signal; }
};

// A grouped driver call on the video path: its status code, function fn in D2, the
// arguments in D3-D7 and A0.
inline uint32_t driver_call(uint32_t code, uint32_t fn, uint32_t d3, uint32_t d4, uint32_t d5, uint32_t d6,
                            uint32_t d7, uint32_t a0) {
    cpu.d[2] = fn;
    cpu.d[3] = d3;
    cpu.d[4] = d4;
    cpu.d[5] = d5;
    cpu.d[6] = d6;
    cpu.d[7] = d7;
    cpu.a[0] = a0;
    return video_setstat(code);
}

// A display control call: status code 0x56.
inline uint32_t dc(uint32_t fn, uint32_t d3 = 0, uint32_t d4 = 0, uint32_t d5 = 0, uint32_t d6 = 0, uint32_t d7 = 0,
                   uint32_t a0 = 0) {
    return driver_call(0x56, fn, d3, d4, d5, d6, d7, a0);
}

// An FCT of the given words for a plane; returns its id.
inline int32_t make_fct(int plane, std::vector<uint32_t> words) {
    EXPECT_EQ(dc(0, uint32_t(plane), uint32_t(words.size())), 0u);
    int32_t id = int32_t(cpu.d[0]);
    for (size_t i = 0; i < words.size(); i++) EXPECT_EQ(dc(4, uint32_t(id), uint32_t(i), words[i]), 0u);
    return id;
}

inline uint32_t px(int x, int y) { return frame_buffer[y * FRAME_WIDTH + x]; }

// An LCT of display lines (line mode 1); returns its id.
inline int32_t make_lct(int32_t lines) {
    EXPECT_EQ(dc(6, 0, uint32_t(lines), 1), 0u);
    return int32_t(cpu.d[0]);
}

inline void wrli(int32_t lct, int32_t line, int32_t col, uint32_t word) {
    EXPECT_EQ(dc(10, uint32_t(lct), uint32_t(line), uint32_t(col), word), 0u);
}

// A cursor call: status code 0x52.
inline uint32_t gc(uint32_t fn, uint32_t d3 = 0, uint32_t d4 = 0, uint32_t d5 = 0, uint32_t a0 = 0) {
    return driver_call(0x52, fn, d3, d4, d5, cpu.d[6], cpu.d[7], a0);
}

// A register's high word x and low word y.
inline uint32_t xy(int x, int y) { return uint32_t(x & 0xFFFF) << 16 | uint32_t(y & 0xFFFF); }

}  // namespace vt
