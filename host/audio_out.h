// Audio output through a ring of buffers that the program polls, and the WAV capture.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int audio_ring_buffers = 12;
constexpr int audio_buffer_frames = 1470;
constexpr int audio_buffer_bytes = audio_buffer_frames * 4;

// The buffer being filled and how many frames it holds.
extern int audio_ring_index, audio_ring_fill;

// The 44-byte header of a 16-bit stereo 44,100 Hz capture of this many frames.
void wav_header(uint8_t out[44], uint32_t frames);
// Completes the capture's header and closes it; registered at exit when it is opened.
void wav_capture_close();
extern uint32_t wav_frames_written;

// Forgets the device and the capture (tests).
void audio_out_reset();
