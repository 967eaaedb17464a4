// Tables of the game module's C library that fixtures write: the printf flag switch (17
// offsets at 0x11813c for the format characters ' ' to '0', each to its flag's case or to
// the end of the flags) and the character classes.
#pragma once
#include <cstdint>
#include <vector>

namespace bztest {

constexpr uint32_t PRINTF_FLAG_TABLE = 0x11813c;

// The table's entry i (character 0x20 + i): the case's pc minus the table's.
inline uint16_t printf_flag_offset(int i) {
    uint32_t target = 0x11815e;
    switch (0x20 + i) {
    case ' ': target = 0x1180f6; break;
    case '-': target = 0x1180fe; break;
    case '+': target = 0x118106; break;
    case '0': target = 0x11810e; break;
    case '#': target = 0x118116; break;
    }
    return uint16_t(target - PRINTF_FLAG_TABLE);
}

// The classes of the 256 characters: white space 0x10, digits 0x08, capitals 0x02, small
// letters 0x04.
inline std::vector<uint8_t> character_classes() {
    std::vector<uint8_t> t(256, 0);
    for (int c = 0; c < 128; c++) {
        uint8_t f = 0;
        if (c == ' ' || (c >= 9 && c <= 13)) f |= 0x10;
        if (c >= '0' && c <= '9') f |= 0x08;
        if (c >= 'A' && c <= 'Z') f |= 0x02;
        if (c >= 'a' && c <= 'z') f |= 0x04;
        t[size_t(c)] = f;
    }
    return t;
}

}  // namespace bztest
