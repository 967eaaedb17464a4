// HD enhancements: sprite-motion interpolation and invincibility.
#pragma once

// Sprite capture around a call through a code pointer (when capture_armed is set).
// begin returns non-zero when this call is captured; end is told whether the call
// came back to its return address.
int smooth_capture_begin();
void smooth_capture_end(int returned_normally);

// 1 when the game's bonus static (A6 - 32738) is set; the audio snapshot asks it.
int bonus_static_set();
