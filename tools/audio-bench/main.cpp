// audio-bench [iterations]: how long one second of sound costs the emulation thread.
//   1. A sound map of one second of level-A stereo (675 groups, 8-bit, 37,800 Hz):
//      decoded and resampled to 44.1 kHz by SM_Out.
//   2. One second of real-time play (75 sectors, every fourth an audio sector of 4-bit
//      stereo at 37,800 Hz sent to the audio processor, the rest video into lists), with
//      the 60 per-field pumps that mix and hand the frames over.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/device_hooks.h"
#include "cdi/disc.h"
#include "runtime/cpu.h"
#include "tests/support/disc_builder.h"

namespace {

uint32_t next_block = 0x200000;
uint32_t bump_alloc(uint32_t size) {
    uint32_t a = next_block;
    next_block += (size + 15) & ~15u;
    return a;
}
void no_free(uint32_t, uint32_t) {}

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void report(const char* what, double total, int iterations) {
    double per = total / iterations;
    std::printf("%-44s %9.3f ms per second of sound  (%7.1fx real time)\n", what, per * 1e3, 1.0 / per);
}

}  // namespace

int main(int argc, char** argv) {
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 50;
    guest_memory_init();
    guest_cpu_reset();
    device_alloc_hook = bump_alloc;
    device_free_hook = no_free;
    audio_reset();
    cdfm_reset();

    // 1. Sound map decode and resample.
    cpu.d[2] = 0;
    cpu.d[3] = 1;  // 8-bit stereo, 37,800 Hz
    cpu.d[4] = 675;
    if (audio_setstat(0x3B) != 0) return 1;
    const uint32_t id = cpu.d[0], buffer = cpu.a[0];
    srand(1);
    for (uint32_t i = 0; i < 675 * 128; i++) guest_wb(buffer + i, uint8_t(rand()));
    for (uint32_t g = 0; g < 675; g++)
        for (int u = 0; u < 4; u++) guest_wb(buffer + g * 128 + 4 + u, uint8_t((u & 3) << 4 | 8));
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; i++) {
        cpu.d[2] = 1;
        cpu.d[3] = id;
        cpu.a[0] = 0;
        audio_setstat(0x3B);  // SM_Out: decode and resample
        cpu.d[2] = 2;
        audio_setstat(0x3B);  // SM_Off
    }
    report("sound map, level A stereo, decode+resample", seconds_since(t0), iterations);

    // 2. Real-time play.
    char dir[] = "/tmp/audio-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string image = std::string(dir) + "/bench.bin";
    {
        bztest::disc_builder b;
        std::vector<bztest::rt_sector> sectors;
        for (int k = 0; k < 75; k++) {
            std::vector<uint8_t> data(2324);
            for (auto& byte : data) byte = uint8_t(rand());
            if (k % 4 == 0) {
                for (int g = 0; g < 18; g++)
                    for (int u = 0; u < 8; u++) data[g * 128 + 4 + u] = uint8_t(0x28 | (u & 1) << 4);
                sectors.push_back(bztest::rt_sector::audio(0, data, 0, 0x01));
            } else {
                sectors.push_back(bztest::rt_sector::video(1, data, k == 74 ? bztest::SM_EOF : 0));
            }
        }
        b.add_rt_file(b.root(), "bench.rtf", sectors, {.fnum = 1});
        b.write(image);
    }
    if (disc_open(image.c_str()) != 0) return 1;
    const int32_t h = cdfm_open("bench.rtf");
    constexpr uint32_t PCB = 0x10000, CIL = 0x10100, PCL = 0x11000, BUF = 0x400000;
    double total = 0;
    for (int i = 0; i < iterations; i++) {
        for (uint32_t a = PCB; a < PCB + 0x100; a++) guest_wb(a, 0);
        guest_wl(PCB + 4, 100);   // records
        guest_wl(PCB + 8, 3);     // channels 0 and 1
        guest_ww(PCB + 12, 1);    // audio channel 0 to the processor
        guest_wl(PCB + 14, CIL);  // video
        guest_wl(CIL + 4, PCL);
        for (uint32_t a = PCL; a < PCL + 28; a++) guest_wb(a, 0);
        guest_wl(PCL + 10, BUF);
        guest_wl(PCL + 14, 75);
        cdfm_seek(uint32_t(h), 0);
        cpu.a[0] = PCB;
        cdfm_setstat(uint32_t(h), 0x2D);
        cpu.counter = 0;
        audio_reset();
        t0 = std::chrono::steady_clock::now();
        // One second of guest time: 75 sector periods and 60 fields, in time order.
        int64_t next_sector = 53333, next_field = 66666;
        while (next_sector <= 75 * 53333 || next_field <= 60 * 66666) {
            if (next_sector <= next_field) {
                cpu.counter = next_sector;
                play_sector();
                next_sector += 53333;
            } else {
                cpu.counter = next_field;
                audio_pump();
                next_field += 66666;
            }
        }
        total += seconds_since(t0);
    }
    report("real-time play, 75 sectors with 60 pumps", total, iterations);
    unlink(image.c_str());
    rmdir(dir);
    return 0;
}
