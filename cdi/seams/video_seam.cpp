// Placeholder until the video chip lands.
#include "cdi/video.h"

uint32_t* frame_buffer = nullptr;

void video_init() {}
uint32_t video_setstat(uint32_t) { return 208; }
uint32_t ucm_getstat(uint32_t) { return 208; }
void video_field() {}
void video_snapshot(snapshot_stream*) {}
