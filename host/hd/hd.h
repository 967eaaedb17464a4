// HD enhancements: sprite-motion interpolation and invincibility.
#pragma once
#include <cstdint>

// Sprite capture around a call through a code pointer (when capture_armed is set).
// begin returns non-zero when this call is captured; end is told whether the call
// came back to its return address.
int smooth_capture_begin();
void smooth_capture_end(int returned_normally);

// 1 when the game's bonus static (A6 - 32738) is set; the audio snapshot asks it.
int bonus_static_set();
// Start of every video field: composes the interpolated picture and publishes vsr_remap.
void smooth_frame();
// Once per field, after the cursor: keeps the player alive while invincibility is on.
void invincible_update();

// Plane A reads in [source, source + length) come from target + (address - source);
// length 0 means no window.
struct vsr_remap_t {
    uint32_t length, target, source;
};
extern vsr_remap_t vsr_remap;

struct snapshot_stream;
// The HD features' section of the snapshot stream.
void hd_snapshot(snapshot_stream* s);
