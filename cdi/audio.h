// The audio processor: sound maps, real-time audio sectors, the mix handed to the host.
#pragma once
#include <cstddef>
#include <cstdint>

struct snapshot_stream;

// Start-up: audio_reset, then the host output opened at 44,100 Hz.
void audio_init();
// Clears every map, record, ring and buffer (the state of start-up) without the host.
void audio_reset();
uint32_t audio_setstat(uint32_t code);
uint32_t audio_getstat(uint32_t code);
// Guest time at which the playing sound map has sounded; INT64_MAX when none plays.
int64_t sm_end_cycle();
void sm_check_end();
// SM_Out and SM_Off.
uint32_t sm_play(int slot, uint32_t status_block);
void sm_stop();
// Sets the completion bit of a status block and queues its signal for pid.
void sm_complete(uint32_t status_block, uint32_t pid);
// Once per video field: hands the rendered frames to the host.
void audio_pump();
// Decodes the 18 sound groups of a real-time audio sector into the stream ring.
void audio_decode_sector(const uint8_t* raw_sector);
// Renders output frames up to, not including, the output sample index target.
void audio_render(int64_t target);
// The output sample index of the current guest time.
int64_t audio_now();
void audio_snapshot(snapshot_stream* s);

// Test tap: sees every batch of frames the pump hands to audio_push.
extern void (*audio_push_tap)(const int16_t* frames, size_t count);
