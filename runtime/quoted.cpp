#include "runtime/quoted.h"

std::string quoted(const std::string& text) {
    constexpr size_t most = 200;
    if (text.size() <= most) return "\"" + text + "\"";
    size_t cut = most;
    // Not inside a UTF-8 sequence: its continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) cut--;
    return "\"" + text.substr(0, cut) + "...\"";
}
