#include "host/hd/hd.h"

// Nothing is captured until the interpolation is built.
int smooth_capture_begin() { return 0; }
void smooth_capture_end(int) {}
int bonus_static_set() { return 0; }

// No interpolation and no invincibility until they are built.
vsr_remap_t vsr_remap;
void smooth_frame() {}
void invincible_update() {}
