// The audio processor: sound maps, real-time audio sectors, the mix handed to the host.
#pragma once
#include <cstdint>

struct snapshot_stream;

void audio_init();
uint32_t audio_setstat(uint32_t code);
uint32_t audio_getstat(uint32_t code);
// Guest time at which the playing sound map has sounded; INT64_MAX when none plays.
int64_t sm_end_cycle();
void sm_check_end();
// Once per video field: hands the rendered frames to the host.
void audio_pump();
// Decodes the 18 sound groups of a real-time audio sector into the stream ring.
void audio_decode_sector(const uint8_t* raw_sector);
void audio_snapshot(snapshot_stream* s);
