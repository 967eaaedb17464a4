// A disc image built for the test, opened, and the CD file manager and audio processor
// reset on a fresh machine, with the device signals captured.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/device_hooks.h"
#include "cdi/disc.h"
#include "os9/os9.h"
#include "runtime/cpu.h"
#include "tests/support/disc_builder.h"
#include "tests/support/machine.h"
#include "tests/support/temp_dir.h"

namespace cdfmtest {

using bztest::rt_sector;

inline std::vector<std::pair<uint32_t, uint32_t>>* signals;

struct cdfm_machine : bztest::fresh_machine {
    bztest::temp_dir dir;
    std::vector<std::pair<uint32_t, uint32_t>> sigs;
    explicit cdfm_machine(bztest::disc_builder& b) {
        std::string path = dir.file("test.bin");
        b.write(path);
        EXPECT_EQ(disc_open(path.c_str()), 0);
        signals = &sigs;
        device_signal_tap = [](uint32_t pid, uint32_t sig) { signals->push_back({pid, sig}); };
        os9_current_pid = 1;
    }
    ~cdfm_machine() {
        cdfm_reset();
        audio_reset();
        device_signal_tap = nullptr;
        signals = nullptr;
    }
    // Signal values only, in order.
    std::vector<uint32_t> values() const {
        std::vector<uint32_t> v;
        for (auto& s : sigs) v.push_back(s.second);
        return v;
    }
};

// Sector contents that tell sectors apart: byte i of sector k is k * 31 + i.
inline std::vector<uint8_t> pattern(int k, size_t n = 2324) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = uint8_t(k * 31 + i * 7);
    return v;
}

// Guest play structures.
constexpr uint32_t PCB = 0x10000, VIDEO_CIL = 0x10100, AUDIO_CIL = 0x10200, DATA_CIL = 0x10300;

struct pcb_fields {
    uint16_t signal = 0;
    uint32_t records = 100;
    uint32_t chan = 0xFFFFFFFF;
    uint16_t achan = 0;
    uint32_t video_cil = VIDEO_CIL, audio_cil = AUDIO_CIL, data_cil = DATA_CIL;
};
inline void write_pcb(const pcb_fields& f) {
    guest_wb(PCB, 0xEE);
    guest_wb(PCB + 1, 0xEE);
    guest_ww(PCB + 2, f.signal);
    guest_wl(PCB + 4, f.records);
    guest_wl(PCB + 8, f.chan);
    guest_ww(PCB + 12, f.achan);
    guest_wl(PCB + 14, f.video_cil);
    guest_wl(PCB + 18, f.audio_cil);
    guest_wl(PCB + 22, f.data_cil);
}
inline void write_pcl(uint32_t pcl, uint16_t sig, uint32_t next, uint32_t buf, uint32_t size) {
    for (int i = 0; i < 28; i++) guest_wb(pcl + i, 0);
    guest_wb(pcl + 1, 0x5A);  // never touched
    guest_ww(pcl + 4, sig);
    guest_wl(pcl + 6, next);
    guest_wl(pcl + 10, buf);
    guest_wl(pcl + 14, size);
}
inline uint8_t pcl_ctrl(uint32_t pcl) { return guest_rb(pcl); }
inline uint32_t pcl_cnt(uint32_t pcl) { return guest_rl(pcl + 24); }

// Opens name and starts a play of it with the PCB.
inline int32_t start_play(const char* name) {
    int32_t h = cdfm_open(name);
    EXPECT_GE(h, 0) << name;
    cpu.a[0] = PCB;
    EXPECT_EQ(cdfm_setstat(uint32_t(h), 0x2D), 0u);
    return h;
}

}  // namespace cdfmtest
