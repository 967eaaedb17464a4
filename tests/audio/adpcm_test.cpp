// Sound-group decoding, the two resamplers and the attenuation mix, on hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cdi/adpcm.h"

namespace {

struct group_case {
    const char* what;
    uint32_t coding;
    uint8_t param;        // of unit 0
    int32_t s1, s2;       // channel 0 history before the group
    uint8_t sample_byte;  // byte 16 (unit 0, sample 0; unit 1 too in 4-bit mode)
    int16_t expected;     // unit 0, sample 0
};

TEST(AdpcmGroup, FirstSampleOfUnitZero) {
    const group_case cases[] = {
        {"4-bit nibble 7, shift 0", 0x00, 0x00, 0, 0, 0x07, 28672},
        {"4-bit nibble 8, shift 0", 0x00, 0x00, 0, 0, 0x08, -32768},
        {"4-bit nibble 15 is -1, shift 4", 0x00, 0x04, 0, 0, 0x0F, -256},
        {"filter 2 from 1000, 500", 0x00, 0x20, 1000, 500, 0x00, 1391},
        {"filter 1 from 640", 0x00, 0x10, 640, 0, 0x00, 600},
        {"filter 3 rounds down on negatives", 0x00, 0x30, -100, 0, 0x00, -153},
        {"filter 3 with the second-last term", 0x00, 0x30, 1000, 1000, 0x00, 672},
        {"clamped above", 0x00, 0x20, 32767, 0, 0x07, 32767},
        {"clamped below", 0x00, 0x20, -32768, 0, 0x08, -32768},
        {"8-bit 0x40, shift 2", 0x10, 0x02, 0, 0, 0x40, 4096},
        {"8-bit -1, shift 0", 0x10, 0x00, 0, 0, 0xFF, -256},
        {"8-bit 0x80, shift 8, filter 1", 0x10, 0x18, 64, 0, 0x80, -128 + 60},
        {"parameter bits 6-7 are not the filter", 0x00, 0xC0, 1000, 500, 0x00, 0},
    };
    for (const auto& c : cases) {
        uint8_t g[128] = {};
        g[4] = c.param;
        g[16] = c.sample_byte;
        adpcm_state h{{c.s1, 0}, {c.s2, 0}};
        int16_t l[224], r[224];
        adpcm_decode_group(g, c.coding, &h, l, r);
        EXPECT_EQ(l[0], c.expected) << c.what;
        EXPECT_EQ(r[0], c.expected) << c.what << " (mono writes both outputs)";
    }
}

TEST(AdpcmGroup, FramesPerGroupAndChains) {
    struct {
        uint32_t coding;
        int frames;
    } counts[] = {{0x10, 112}, {0x00, 224}, {0x11, 56}, {0x01, 112}, {0x05, 112}, {0x30, 224}};
    for (auto c : counts) {
        uint8_t g[128] = {};
        adpcm_state h{};
        int16_t l[224], r[224];
        EXPECT_EQ(adpcm_decode_group(g, c.coding, &h, l, r), c.frames) << std::hex << c.coding;
        EXPECT_EQ(adpcm_group_frames(c.coding), c.frames);
    }

    // Mono: unit 1 (high nibble of the same bytes) continues from unit 0's last samples.
    {
        uint8_t g[128] = {};
        g[4] = 0x00;  // unit 0: filter 0, shift 0
        g[5] = 0x10;  // unit 1: filter 1
        g[16 + 4 * 27] = 0x01;  // unit 0, sample 27: nibble 1 -> 4096
        adpcm_state h{};
        int16_t l[224], r[224];
        adpcm_decode_group(g, 0x00, &h, l, r);
        EXPECT_EQ(l[27], 4096);
        EXPECT_EQ(l[28], (60 * 4096 + 32) >> 6);  // unit 1 sample 0
        EXPECT_EQ(h.last[1], 0);
    }
    // Stereo: units 0, 2, ... on the left, 1, 3, ... on the right, as two chains.
    {
        uint8_t g[128] = {};
        g[4] = 0x00;
        g[5] = 0x00;
        g[6] = 0x10;  // unit 2 filters from unit 0
        g[7] = 0x10;  // unit 3 from unit 1
        g[16 + 4 * 27] = 0x21;  // sample 27: unit 0 nibble 1, unit 1 nibble 2
        adpcm_state h{};
        int16_t l[112], r[112];
        EXPECT_EQ(adpcm_decode_group(g, 0x01, &h, l, r), 112);
        EXPECT_EQ(l[27], 4096);
        EXPECT_EQ(r[27], 8192);
        EXPECT_EQ(l[28], (60 * 4096 + 32) >> 6);
        EXPECT_EQ(r[28], (60 * 8192 + 32) >> 6);
        // The history carries both chains into the next group.
        EXPECT_EQ(h.last[0], l[111]);
        EXPECT_EQ(h.last[1], r[111]);
        EXPECT_EQ(h.second[0], l[110]);
    }
}

TEST(AdpcmResample, MapFrameCountsAndInterpolation) {
    EXPECT_EQ(adpcm_map_frames(112, 37800), 130);
    EXPECT_EQ(adpcm_map_frames(112, 18900), 261);
    EXPECT_EQ(adpcm_map_frames(0, 37800), 0);

    std::vector<int16_t> l(112), r(112);
    for (int j = 0; j < 112; j++) {
        l[j] = int16_t(j * 100);
        r[j] = int16_t(-j * 10);
    }
    std::vector<int16_t> out(2 * 131, 0x7777);
    adpcm_resample_map(l.data(), r.data(), 112, 37800, out.data());
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2 * 7], 600);  // x = 7 * 37800 / 44100 = 6 exactly
    EXPECT_EQ(out[2 * 7 + 1], -60);
    // i = 1: x = 0.857142..., between frames 0 and 1.
    EXPECT_EQ(out[2], int16_t(0 + 100 * (37800.0 / 44100)));
    EXPECT_EQ(out[3], int16_t(-10 * (37800.0 / 44100)));  // truncated toward zero: -8
    EXPECT_EQ(out[3], -8);
    EXPECT_EQ(out[2 * 130], 0x7777) << "only m frames are written";

    // The last input frame has no successor: it is held, not read past.
    std::vector<int16_t> one_l = {500}, one_r = {-500};
    std::vector<int16_t> o2(2 * 2);
    ASSERT_EQ(adpcm_map_frames(1, 37800), 1);
    adpcm_resample_map(one_l.data(), one_r.data(), 1, 37800, o2.data());
    EXPECT_EQ(o2[0], 500);
    EXPECT_EQ(o2[1], -500);
}

struct ring_fixture {
    std::vector<int16_t> storage = std::vector<int16_t>(2 * STREAM_RING_FRAMES);
    stream_ring ring{storage.data(), 0, 0};
};

TEST(AdpcmResample, StreamSectorFrameCounts) {
    // 4-bit mono at 18,900 Hz: 18 groups of 224 frames, 9,408 output frames from phase 0.
    ring_fixture f;
    stream_resampler rs{};
    std::vector<int16_t> l(4032, 1000), r(4032, -1000);
    adpcm_resample_stream(&rs, l.data(), r.data(), 4032, 18900, &f.ring);
    EXPECT_EQ(ring_backlog(f.ring), 9408);
    EXPECT_GE(rs.phase, 0.0);
    EXPECT_LT(rs.phase, 18900.0 / 44100);
    // Frame 0 interpolates from the previous sector's last frame (0 at start).
    EXPECT_EQ(f.storage[0], 0);
    EXPECT_EQ(f.storage[1], 0);
    EXPECT_EQ(f.storage[2], int16_t(1000 * (18900.0 / 44100)));
    EXPECT_EQ(rs.last_left, 1000);
    EXPECT_EQ(rs.last_right, -1000);

    // 37,800 Hz stereo, 2,016 frames: about 2,352 frames, the phase carried over.
    stream_resampler rs2{};
    ring_fixture f2;
    std::vector<int16_t> l2(2016), r2(2016);
    int total = 0;
    for (int sector = 0; sector < 3; sector++) {
        int before = ring_backlog(f2.ring);
        adpcm_resample_stream(&rs2, l2.data(), r2.data(), 2016, 37800, &f2.ring);
        total += ring_backlog(f2.ring) - before;
    }
    EXPECT_EQ(total, 3 * 2352);
}

TEST(AdpcmResample, FullRingDropsButPhaseAdvances) {
    ring_fixture f;
    f.ring.read = 100;
    f.ring.write = 100 - 10;  // 10 free places short of full... backlog = size - 10
    ASSERT_EQ(ring_backlog(f.ring), STREAM_RING_FRAMES - 10);
    std::vector<int16_t> l(4032, 7), r(4032, 7);
    stream_resampler rs{}, reference{};
    adpcm_resample_stream(&rs, l.data(), r.data(), 4032, 18900, &f.ring);
    EXPECT_EQ(ring_backlog(f.ring), STREAM_RING_FRAMES - 1);

    ring_fixture empty;
    adpcm_resample_stream(&reference, l.data(), r.data(), 4032, 18900, &empty.ring);
    EXPECT_EQ(rs.phase, reference.phase);
}

TEST(AdpcmMix, GainsFromAttenuation) {
    struct {
        const char* what;
        int32_t ll, lr, rr, rl;
        int32_t in_l, in_r;
        int16_t out_l, out_r;
    } cases[] = {
        {"start-up matrix passes straight", 0, 255, 0, 255, 1234, -4321, 1234, -4321},
        {"128 is silence", 128, 255, 128, 255, 30000, 30000, 0, 0},
        {"127 still passes a tiny gain", 127, 255, 127, 255, 32767, -32768, 0, 0},
        {"6 dB", 6, 255, 6, 255, 10000, 10000, int16_t(10000 * std::pow(10.0, -0.3)),
         int16_t(10000 * std::pow(10.0, -0.3))},
        {"both to the left at 0 dB: the mean", 0, 255, 255, 0, 1001, 2000, 1500, 0},
        {"swapped channels", 255, 0, 255, 0, 1000, -2000, -2000, 1000},
        {"negative results truncate toward zero", 6, 255, 6, 255, -3, -3, -1, -1},
    };
    for (const auto& c : cases) {
        mix_gains g = adpcm_gains(c.ll, c.lr, c.rr, c.rl);
        int16_t l, r;
        adpcm_mix(g, c.in_l, c.in_r, &l, &r);
        EXPECT_EQ(l, c.out_l) << c.what;
        EXPECT_EQ(r, c.out_r) << c.what;
    }
    mix_gains tiny = adpcm_gains(127, 255, 127, 255);
    EXPECT_GT(tiny.ll, 0.0);
    EXPECT_DOUBLE_EQ(tiny.ll, std::pow(10.0, -6.35));
}

}  // namespace
