// The game module's printf flag switch: the table of 17 offsets at 0x11813c for the format
// characters ' ' to '0', each to its flag's case or to the end of the flags.
#pragma once
#include <cstdint>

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

}  // namespace bztest
