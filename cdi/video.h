// The video chip: display control tables, the field, line decoding and mixing.
#pragma once
#include <cstdint>

struct snapshot_stream;

constexpr int FRAME_WIDTH = 768;
constexpr int FRAME_HEIGHT = 240;
// 0x00RRGGBB pixels of the last field.
extern uint32_t* frame_buffer;

void video_init();
uint32_t video_setstat(uint32_t code);
uint32_t ucm_getstat(uint32_t code);
// One video field (from the OS-9 service).
void video_field();
void video_snapshot(snapshot_stream* s);
