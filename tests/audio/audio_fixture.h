// A fresh machine with the audio processor reset, a guest pool that the test controls,
// and the signals and pushed frames captured.
#pragma once
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "cdi/audio.h"
#include "cdi/device_hooks.h"
#include "os9/os9.h"
#include "tests/support/machine.h"

namespace audiotest {

struct captured {
    std::vector<std::pair<uint32_t, uint32_t>> signals;  // pid, signal
    std::vector<int16_t> frames;                          // every pushed frame, left then right
    std::vector<size_t> pushes;                           // frames per push
    std::vector<std::pair<uint32_t, uint32_t>> freed;     // address, size
    uint32_t next_alloc = 0x200000;
    int allocs_left = 1 << 30;
};
inline captured* cap;

inline uint32_t test_alloc(uint32_t size) {
    if (cap->allocs_left-- <= 0) return 0;
    uint32_t a = cap->next_alloc;
    cap->next_alloc += (size + 15) & ~15u;
    return a;
}

struct audio_machine : bztest::fresh_machine {
    captured c;
    audio_machine() {
        cap = &c;
        device_alloc_hook = test_alloc;
        device_free_hook = [](uint32_t a, uint32_t n) { cap->freed.push_back({a, n}); };
        device_signal_tap = [](uint32_t pid, uint32_t sig) { cap->signals.push_back({pid, sig}); };
        audio_push_tap = [](const int16_t* f, size_t n) {
            cap->frames.insert(cap->frames.end(), f, f + 2 * n);
            cap->pushes.push_back(n);
        };
        os9_current_pid = 1;
    }
    ~audio_machine() {
        audio_reset();
        device_alloc_hook = nullptr;
        device_free_hook = nullptr;
        device_signal_tap = nullptr;
        audio_push_tap = nullptr;
        cap = nullptr;
    }
};

// Driver calls with their registers.
inline uint32_t sm_creat(uint32_t type, uint32_t groups) {
    cpu.d[2] = 0;
    cpu.d[3] = type;
    cpu.d[4] = groups;
    return audio_setstat(0x3B);
}
inline uint32_t sm_out(uint32_t id, uint32_t status_block) {
    cpu.d[2] = 1;
    cpu.d[3] = id;
    cpu.a[0] = status_block;
    return audio_setstat(0x3B);
}
inline uint32_t sm_off() {
    cpu.d[2] = 2;
    return audio_setstat(0x3B);
}
inline uint32_t sm_release(uint32_t id) {
    cpu.d[2] = 3;
    cpu.d[3] = id;
    return audio_setstat(0x3B);
}
inline uint32_t sd_loop(uint32_t id, uint32_t loops) {
    cpu.d[2] = 2;
    cpu.d[3] = id;
    cpu.d[4] = 0;
    cpu.d[5] = 0;
    cpu.d[6] = loops;
    return audio_setstat(0x3C);
}
inline uint32_t sc_atten(uint32_t v) {
    cpu.d[3] = v;
    return audio_setstat(0x3D);
}
// Guest time of output sample index p (the first counter value whose index is p).
inline int64_t cycle_of_sample(int64_t p) { return (p * 4000000 + 44099) / 44100; }

}  // namespace audiotest
