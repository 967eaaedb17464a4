// CD-i ADPCM: sound-group decoding, conversion to 44.1 kHz and the attenuation mix.
// Pure arithmetic; the audio processor (audio.cpp) owns the state it runs on.
#pragma once
#include <cstdint>

constexpr int ADPCM_GROUP_BYTES = 128;
constexpr int ADPCM_MAX_GROUP_FRAMES = 224;  // 4-bit mono
constexpr int SECTOR_GROUPS = 18;
constexpr int SECTOR_AUDIO_OFFSET = 24;
constexpr int OUTPUT_RATE = 44100;

extern const int32_t adpcm_filter_k0[4];
extern const int32_t adpcm_filter_k1[4];

// Decoder history: last sample of channel 0 and 1, then second-last of channel 0 and 1.
struct adpcm_state {
    int32_t last[2];
    int32_t second[2];
};

inline bool adpcm_8bit(uint32_t coding) { return (coding & 0x30) == 0x10; }
inline bool adpcm_stereo(uint32_t coding) { return (coding & 0x03) == 0x01; }
inline int adpcm_rate(uint32_t coding) { return (coding & 0x0C) == 0x04 ? 18900 : 37800; }
// Frames one group yields (a stereo frame is a left and a right sample).
inline int adpcm_group_frames(uint32_t coding) {
    int units = adpcm_8bit(coding) ? 4 : 8;
    return 28 * units / (adpcm_stereo(coding) ? 2 : 1);
}

// Decodes one 128-byte group into left and right (mono writes the same to both);
// returns the frames written and updates the history.
int adpcm_decode_group(const uint8_t* group, uint32_t coding, adpcm_state* history, int16_t* left,
                       int16_t* right);

// Output frames a sound map of n input frames becomes: trunc(n * 44,100 / rate).
int64_t adpcm_map_frames(int64_t n, int rate);
// Resamples n input frames at rate into m = adpcm_map_frames(n, rate) interleaved stereo
// frames (out holds at least 2 * m samples), interpolating between frames j and j + 1.
void adpcm_resample_map(const int16_t* left, const int16_t* right, int64_t n, int rate, int16_t* out);

// Resampler of the real-time stream, carried from sector to sector.
struct stream_resampler {
    double phase;  // input position of the next output frame
    int16_t last_left, last_right;
};

// The real-time stream ring: empty when read == write, so it holds size - 1 frames.
constexpr int32_t STREAM_RING_FRAMES = 176400;
struct stream_ring {
    int16_t* frames;  // 2 * STREAM_RING_FRAMES samples, left then right
    int32_t read, write;
};
inline int32_t ring_backlog(const stream_ring& r) {
    return (r.write - r.read + STREAM_RING_FRAMES) % STREAM_RING_FRAMES;
}

// Resamples one sector's n input frames into the ring. The previous frame of frame 0 is
// the last frame of the previous sector, so the stream lags one input frame behind the
// map path. Frames that find the ring full are dropped; the phase runs on regardless.
void adpcm_resample_stream(stream_resampler* rs, const int16_t* left, const int16_t* right, int n, int rate,
                           stream_ring* ring);

// The attenuation matrix turned into gains, once per render.
struct mix_gains {
    double ll, rl, lr, rr;  // input to output: left->left, right->left, left->right, right->right
};
// From dB attenuations (128 and above mute), normalised so no output sums above 1.
mix_gains adpcm_gains(int32_t att_ll, int32_t att_lr, int32_t att_rr, int32_t att_rl);
// One output frame from one input frame.
void adpcm_mix(const mix_gains& g, int32_t l, int32_t r, int16_t* out_left, int16_t* out_right);
