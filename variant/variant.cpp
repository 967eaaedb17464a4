/*
 * Turns the compile-time macro BZ_HD into ordinary run-time functions.
 */
#include "variant/variant.h"

#ifndef BZ_HD
#error "BZ_HD must be 0 or 1"
#endif

int is_hd_build() { return BZ_HD; }
// Returns a string literal, so callers must not free it.
const char* settings_file_name() { return BZ_HD ? "settings_hd.ini" : "settings.ini"; }
const char* title_suffix() { return BZ_HD ? " HD" : ""; }
int interpolation_default() { return BZ_HD; }
int cartoon_filters_available() { return BZ_HD; }
