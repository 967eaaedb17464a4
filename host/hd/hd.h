// The HD features (sprite-motion interpolation, invincibility) and their one hook table.
// They meet the rest of the machine only at these points; hd_connect registers them in
// the core's and the devices' tables, and the snapshot takes their section from here.
#pragma once
#include <cstdint>

struct snapshot_stream;

struct hd_calls {
    // Sprite capture around a call through a code pointer (when capture_armed is set):
    // begin returns non-zero when this call is captured; end is told whether the call
    // came back to its return address.
    int (*capture_begin)();
    void (*capture_end)(int returned_normally);
    // 1 when the game's bonus static (A6 - 32738) is set; the audio snapshot asks it.
    int (*bonus_static_set)();
    // Start of every video field: composes the interpolated picture and sets vsr_remap.
    void (*smooth_frame)();
    // Once per field, after the cursor: keeps the player alive while invincibility is on.
    void (*invincible_update)();
    // The HD features' section of the snapshot stream.
    void (*snapshot)(snapshot_stream* s);
    // Back to the start state: nothing captured, learned or saved.
    void (*reset)();
};
extern const hd_calls hd_features;

// Registers the HD features in the core's and the devices' hook tables.
void hd_connect();
