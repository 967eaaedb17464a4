// The few choices that differ between the HD build and the standard build. They are
// defined in variant/variant.cpp, compiled once per program.
#pragma once

// 1 in the HD build, 0 in the standard build.
int is_hd_build();
// "settings_hd.ini" or "settings.ini".
const char* settings_file_name();
// " HD" or "".
const char* title_suffix();
// Sprite-motion interpolation when neither the options nor a hot key chose.
int interpolation_default();
// Whether the two Cartoon filters are offered.
int cartoon_filters_available();
