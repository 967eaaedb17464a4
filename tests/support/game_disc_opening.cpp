/*
 * Compiles the included byte list into a block and writes any block back out as such a list, so
 * the two forms convert both ways.
 */
#include <cstdio>

#include "tests/support/game_disc.h"

namespace bztest::game_disc {

std::vector<uint8_t> prebuilt_opening_block() {
    static const uint8_t bytes[] = {
#include "tests/support/game_disc_opening.inc"
    };
    return std::vector<uint8_t>(bytes, bytes + sizeof bytes);
}

std::string opening_block_source(const std::vector<uint8_t>& block) {
    std::string text = "// tests/whole_game/guest/opening.s as assembled (game_disc.h: prebuilt_opening_block).\n";
    for (size_t i = 0; i < block.size(); i++) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02x,", block[i]);
        text += byte;
        // A line ends after sixteen bytes or at the block's last byte: 18 bytes give lines of 16
        // and 2.
        text += (i % 16 == 15 || i + 1 == block.size()) ? "\n" : " ";
    }
    return text;
}

}  // namespace bztest::game_disc
