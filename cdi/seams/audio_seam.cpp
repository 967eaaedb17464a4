// Placeholder until the audio processor lands.
#include <cstdint>

#include "cdi/audio.h"

// Stands in for an audio device: status calls return 208, the end cycle is INT64_MAX, the rest do
// nothing.
void audio_init() {}
uint32_t audio_setstat(uint32_t) { return 208; }
uint32_t audio_getstat(uint32_t) { return 208; }
int64_t sm_end_cycle() { return INT64_MAX; }
void sm_check_end() {}
void audio_pump() {}
void audio_decode_sector(const uint8_t*) {}
void audio_snapshot(snapshot_stream*) {}
