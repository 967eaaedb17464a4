#include "host/hd.h"

// Nothing is captured until the interpolation is built.
int smooth_capture_begin() { return 0; }
void smooth_capture_end(int) {}
int bonus_static_set() { return 0; }
