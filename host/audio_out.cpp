#include "host/audio_out.h"

#include <cstdlib>
#include <cstring>

#include "host/frontend.h"
#include "host/platform.h"
#include "runtime/cpu.h"
#include "runtime/log.h"
#include "runtime/options.h"
#include "runtime/run_state.h"

int audio_ring_index, audio_ring_fill;
uint32_t wav_frames_written;

static const platform_backend* audio_device;  // the backend that opened the device, or none
static int16_t ring[audio_ring_buffers][audio_buffer_frames * 2];
static FILE* wav_file;
static bool wav_close_registered;

int audio_open(int rate) {
    if (headless) return -1;
    const platform_backend& p = platform();
    if (p.audio_open(rate, audio_ring_buffers, audio_buffer_bytes) != 0) {
        log_msg(1, "waveOutOpen failed; audio disabled");
        return -1;
    }
    audio_device = &p;
    audio_ring_index = 0;
    audio_ring_fill = 0;
    return 0;
}

void audio_push(const int16_t* frames, size_t count) {
    if (speculative) return;
    if (wav_file && count > 0) wav_frames_written += uint32_t(std::fwrite(frames, 4, count, wav_file));
    if (!audio_device || count == 0) return;
    while (count > 0) {
        // A buffer the device still holds: the rest of this push is dropped, never waited for.
        if (!audio_device->audio_buffer_done(audio_ring_index)) return;
        size_t n = size_t(audio_buffer_frames - audio_ring_fill);
        if (n > count) n = count;
        std::memcpy(ring[audio_ring_index] + 2 * audio_ring_fill, frames, n * 4);
        audio_ring_fill += int(n);
        frames += 2 * n;
        count -= n;
        if (audio_ring_fill == audio_buffer_frames) {
            audio_device->audio_submit(audio_ring_index, ring[audio_ring_index], audio_buffer_bytes);
            audio_ring_index = (audio_ring_index + 1) % audio_ring_buffers;
            audio_ring_fill = 0;
        }
    }
}

void wav_header(uint8_t out[44], uint32_t frames) {
    std::memcpy(out, "RIFF", 4);
    put_le32(out + 4, 4 * frames + 36);
    std::memcpy(out + 8, "WAVEfmt ", 8);
    put_le32(out + 16, 16);
    out[20] = 1, out[21] = 0;  // PCM
    out[22] = 2, out[23] = 0;  // channels
    put_le32(out + 24, 44100);
    put_le32(out + 28, 176400);
    out[32] = 4, out[33] = 0;   // block align
    out[34] = 16, out[35] = 0;  // bits per sample
    std::memcpy(out + 36, "data", 4);
    put_le32(out + 40, 4 * frames);
}

void wav_capture_open(const char* path) {
    wav_capture_close();  // a second "--wav" completes the first capture
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        log_msg(1, "--wav: cannot create '%s'; no sound capture", path);
        return;
    }
    static const uint8_t placeholder[44] = {};
    std::fwrite(placeholder, 1, sizeof placeholder, f);
    wav_file = f;
    wav_frames_written = 0;
    // From now on every exit completes the header, also one before the first field.
    if (!wav_close_registered) {
        wav_close_registered = true;
        std::atexit(wav_capture_close);
    }
}

void wav_capture_close() {
    if (!wav_file) return;
    uint8_t header[44];
    wav_header(header, wav_frames_written);
    std::fseek(wav_file, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, wav_file);
    std::fclose(wav_file);
    wav_file = nullptr;
}

void audio_out_reset() {
    wav_capture_close();
    audio_device = nullptr;
    audio_ring_index = audio_ring_fill = 0;
    wav_frames_written = 0;
}
