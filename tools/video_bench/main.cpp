// Prints the time of one shown video field for a few typical displays, still and changing.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "cdi/video.h"
#include "runtime/cpu.h"
#include "runtime/options.h"

namespace {

constexpr uint32_t PIC_A = 0x300000, PIC_B = 0x340000;

uint32_t dc(uint32_t fn, uint32_t d3 = 0, uint32_t d4 = 0, uint32_t d5 = 0, uint32_t d6 = 0) {
    cpu.d[2] = fn;
    cpu.d[3] = d3;
    cpu.d[4] = d4;
    cpu.d[5] = d5;
    cpu.d[6] = d6;
    return video_setstat(0x56);
}

int32_t fct(int plane, const uint32_t* words, int n) {
    dc(0, uint32_t(plane), uint32_t(n));
    int32_t id = int32_t(cpu.d[0]);
    for (int i = 0; i < n; i++) dc(4, uint32_t(id), uint32_t(i), words[i]);
    return id;
}

// Plane A: a CLUT7 picture of tiles and sprites over key colour 0; plane B as given; an
// LCT that changes a colour on every line.
int32_t fct_a;

void setup(uint32_t icm, uint32_t tcr) {
    video_init();
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 384; x++) {
            guest_wb(PIC_A + y * 384 + x, ((x / 24 + y / 16) % 3) == 0 ? 0 : uint8_t((x / 8 + y / 8) & 0x7F));
            // DYUV of a smooth picture: steps of 0 or +-1 in Y, U and V.
            static const uint8_t step[3] = {0x0, 0x1, 0xF};
            uint32_t h = uint32_t(x * 2654435761u ^ y * 40503u);
            guest_wb(PIC_B + y * 384 + x, uint8_t(step[(h >> 7) % 3] << 4 | step[(h >> 13) % 3]));
        }
    uint32_t a[70] = {0xC0000000 | icm, 0xC1000000 | tcr, 0x40000000 | PIC_A, 0xC4101010, 0xD8000001};
    for (int i = 0; i < 64; i++) a[5 + i] = uint32_t(0x80 + i) << 24 | uint32_t(0x101010 + i * 0x020301);
    int32_t fa = fct_a = fct(0, a, 69);
    uint32_t b[3] = {0x40000000 | PIC_B, 0xCB108080, 0xC3000002};
    int32_t fb = fct(1, b, 3);
    dc(6, 1, 240, 1);
    int32_t l = int32_t(cpu.d[0]);
    for (int y = 0; y < 240; y++) dc(10, uint32_t(l), uint32_t(y), 0, 0x81000000 | uint32_t(0x102030 + y * 0x000101));
    dc(12, uint32_t(fb), uint32_t(l), 0);
    dc(14, uint32_t(fa), uint32_t(fb));
}

// A still picture (every line as the last field drew it), then one whose CLUT entry 0
// changes every field, so that every line is drawn afresh.
void run(const char* what, uint32_t icm, uint32_t tcr) {
    for (bool changing : {false, true}) {
        setup(icm, tcr);
        for (int i = 0; i < 50; i++) video_field();
        const int fields = 2000;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < fields; i++) {
            if (changing) dc(4, uint32_t(fct_a), 5, 0x80101010u + uint32_t(i & 1));
            video_field();
        }
        auto t1 = std::chrono::steady_clock::now();
        double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / fields;
        std::printf("%-44s %-9s %8.1f us per field (%.2f ns per output pixel)\n", what, changing ? "changing" : "still",
                    us, us * 1000 / (768 * 240));
    }
}

}  // namespace

int main() {
    guest_memory_init();
    headless = 1;
    run("CLUT7 over DYUV, key, mixing", 0x000503, 0x000801);
    run("CLUT7 over CLUT7, key, overlay", 0x000303, 0x800801);
    run("CLUT8 alone", 0x000001, 0x000008);
    run("CLUT4 full width over RGB555", 0x00010B, 0x000101);
    return 0;
}
