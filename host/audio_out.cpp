#include "host/audio_out.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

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
// What a capture holds until its header is completed.
static const uint8_t wav_placeholder[44] = {};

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

// Why a capture must not overwrite the file at path; empty when it may. Only an earlier
// capture is given up: its RIFF/WAVE header, or the 44 zero bytes of one whose run ended
// before completing it. An absent or empty file and what is no regular file (a device)
// are written as they always were. A disc image or a cue sheet never starts either way,
// also under another name or through a link.
static std::string not_a_capture(const char* path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::file_size(path, ec) == 0 || ec) return {};
    FILE* f = std::fopen(path, "rb");
    if (!f) return std::string("cannot be read to see whether it is a WAV capture (") + std::strerror(errno) + ")";
    uint8_t head[44];
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) return {};
    if (n == sizeof head && std::memcmp(head, wav_placeholder, n) == 0) return {};
    return "is not a WAV capture (no RIFF/WAVE header)";
}

std::string wav_capture_open(const char* path) {
    wav_capture_close();  // a second "--wav" completes the first capture
    std::string refused = not_a_capture(path);
    if (!refused.empty())
        return std::string("--wav: '") + path + "' " + refused + "; it is left as it is and no sound is captured";
    FILE* f = std::fopen(path, "wb");
    if (!f) return std::string("--wav: cannot create '") + path + "'; no sound capture";
    std::fwrite(wav_placeholder, 1, sizeof wav_placeholder, f);
    wav_file = f;
    wav_frames_written = 0;
    // From now on every exit completes the header, also one before the first field.
    if (!wav_close_registered) {
        wav_close_registered = true;
        std::atexit(wav_capture_close);
    }
    return {};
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
