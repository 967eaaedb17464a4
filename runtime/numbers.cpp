#include "runtime/numbers.h"

#include <algorithm>
#include <cstdlib>

namespace {

// strtoll already stops at its own ends when the digits run past them.
long long read_long(const char* text, char** end, int base) {
    char* stop = nullptr;
    long long v = std::strtoll(text, &stop, base);
    if (end) *end = stop;
    return v;
}

}  // namespace

int32_t read_decimal(const char* text, char** end) {
    return int32_t(std::clamp<long long>(read_long(text, end, 10), INT32_MIN, INT32_MAX));
}

uint32_t read_hex(const char* text, char** end) {
    return uint32_t(std::clamp<long long>(read_long(text, end, 16), 0, UINT32_MAX));
}
