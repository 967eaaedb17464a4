// Headless stand-in until a windowed backend is linked: message boxes go to standard error.
#include <cstdio>

#include "host/platform.h"

void platform_message_box(const char* text, const char* caption, message_box_kind) {
    std::fprintf(stderr, "[%s] %s\n", caption, text);
}
