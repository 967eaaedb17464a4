/*
 * Decodes groups of ADPCM sound into 16-bit samples, converts them to the output rate and mixes
 * the two channels through attenuation gains. Decoding carries the last two samples of each
 * channel from group to group, and the streaming resampler carries its phase and last input frame
 * from block to block, so both must be fed in playing order with the same state objects.
 */
#include "cdi/adpcm.h"

#include <cmath>

// Predictor weights in 64ths: filter 1 adds 60/64 of the previous sample.
const int32_t adpcm_filter_k0[4] = {0, 60, 115, 98};
const int32_t adpcm_filter_k1[4] = {0, 0, -52, -55};

static inline int32_t clamp16(int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// Returns the frames written per channel: 4-bit mono gives 28 * 8 = 224, 8-bit stereo 28 * 4 / 2 =
// 56.
int adpcm_decode_group(const uint8_t* group, uint32_t coding, adpcm_state* history, int16_t* left,
                       int16_t* right) {
    const bool eight = adpcm_8bit(coding);
    const bool stereo = adpcm_stereo(coding);
    const int units = eight ? 4 : 8;
    for (int u = 0; u < units; u++) {
        const int ch = stereo ? (u & 1) : 0;
        int32_t s1 = history->last[ch];
        int32_t s2 = history->second[ch];
        const uint8_t param = group[4 + u];
        const int shift = param & 0x0F;
        const int filter = (param >> 4) & 3;
        const int32_t k0 = adpcm_filter_k0[filter];
        const int32_t k1 = adpcm_filter_k1[filter];
        // Mono units follow each other; stereo units form an even and an odd chain.
        const int out_index = stereo ? (u >> 1) * 28 : u * 28;
        for (int k = 0; k < 28; k++) {
            int32_t d;
            if (eight) {
                d = int32_t(int8_t(group[16 + 4 * k + u])) * 256;
            } else {
                // Two units share a byte column, the even one in the low nibble: unit 5 reads
                // column 2, high nibble, where 0xF becomes -1 and then -4096.
                uint8_t b = group[16 + 4 * k + (u >> 1)];
                int32_t nib = (u & 1) ? (b >> 4) : (b & 0x0F);
                if (nib >= 8) nib -= 16;
                d = nib * 4096;
            }
            // The clamped value is also what later predictions use, so the clamp cannot be moved
            // to the output alone.
            int32_t value = clamp16((d >> shift) + ((k0 * s1 + k1 * s2 + 32) >> 6));
            s2 = s1;
            s1 = value;
            if (!stereo) {
                left[out_index + k] = int16_t(value);
                right[out_index + k] = int16_t(value);
            } else if (u & 1) {
                right[out_index + k] = int16_t(value);
            } else {
                left[out_index + k] = int16_t(value);
            }
        }
        history->last[ch] = s1;
        history->second[ch] = s2;
    }
    return stereo ? 28 * units / 2 : 28 * units;
}

int64_t adpcm_map_frames(int64_t n, int rate) { return n * OUTPUT_RATE / rate; }

void adpcm_resample_map(const int16_t* left, const int16_t* right, int64_t n, int rate, int16_t* out) {
    const int64_t m = adpcm_map_frames(n, rate);
    for (int64_t i = 0; i < m; i++) {
        double x = double(i) * rate / OUTPUT_RATE;
        int64_t j = int64_t(x);
        // The last input sample has no successor and is blended with itself.
        int64_t j1 = j + 1 < n ? j + 1 : j;
        double f = x - double(j);
        out[2 * i] = int16_t(left[j] + (left[j1] - left[j]) * f);
        out[2 * i + 1] = int16_t(right[j] + (right[j1] - right[j]) * f);
    }
}

// Interpolates between input i - 1 and i, so a block never needs the next one; index 0 reaches
// back to the saved last frame.
void adpcm_resample_stream(stream_resampler* rs, const int16_t* left, const int16_t* right, int n, int rate,
                           stream_ring* ring) {
    const double step = double(rate) / OUTPUT_RATE;
    while (rs->phase < n) {
        int i = int(rs->phase);
        double f = rs->phase - i;
        int32_t pl = i ? left[i - 1] : rs->last_left;
        int32_t pr = i ? right[i - 1] : rs->last_right;
        int16_t ol = int16_t(pl + (left[i] - pl) * f);
        int16_t orr = int16_t(pr + (right[i] - pr) * f);
        int32_t next = (ring->write + 1) % STREAM_RING_FRAMES;
        // A full ring drops the frame, but the phase still advances, keeping the input position
        // right. One slot stays unused so that full differs from empty.
        if (next != ring->read) {
            ring->frames[2 * ring->write] = ol;
            ring->frames[2 * ring->write + 1] = orr;
            ring->write = next;
        }
        rs->phase += step;
    }
    // Keeps the overshoot past this block as the start in the next.
    rs->phase -= n;
    if (n > 0) {
        rs->last_left = left[n - 1];
        rs->last_right = right[n - 1];
    }
}

mix_gains adpcm_gains(int32_t att_ll, int32_t att_lr, int32_t att_rr, int32_t att_rl) {
    // Attenuation is in decibels: 0 gives 1.0, 20 gives 0.1, and 128 or more is silence.
    auto gain = [](int32_t a) { return a >= 128 ? 0.0 : std::pow(10.0, -a / 20.0); };
    mix_gains g{gain(att_ll), gain(att_rl), gain(att_lr), gain(att_rr)};
    // Gains feeding one output are scaled to sum to 1, keeping their ratio: 1.0 and 1.0 become 0.5
    // each.
    if (g.ll + g.rl > 1) {
        double sum = g.ll + g.rl;
        g.ll /= sum;
        g.rl /= sum;
    }
    if (g.rr + g.lr > 1) {
        double sum = g.rr + g.lr;
        g.rr /= sum;
        g.lr /= sum;
    }
    return g;
}

static inline int16_t clamp_out(double v) {
    // Limits come before the cast, since converting an out-of-range double to int16_t is
    // undefined.
    if (v <= -32768.0) return -32768;
    if (v >= 32767.0) return 32767;
    return int16_t(v);  // truncation toward zero
}

void adpcm_mix(const mix_gains& g, int32_t l, int32_t r, int16_t* out_left, int16_t* out_right) {
    *out_left = clamp_out(l * g.ll + r * g.rl);
    *out_right = clamp_out(l * g.lr + r * g.rr);
}
