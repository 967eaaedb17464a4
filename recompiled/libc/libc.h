// The C library routines that both program modules carry: the game module's copies live in
// namespace game, the intro module's in namespace bumper. A shared body is a template over a
// module layout below, which tells it where its module keeps its statics and its own copies
// of the routines it calls.
#pragma once
#include "recompiled/module_bumper.h"
#include "recompiled/module_game.h"

namespace game {
uint32_t memcpy(uint32_t pc);
uint32_t memcpy_general(uint32_t pc);
uint32_t memcpy_longs_up(uint32_t pc);
uint32_t memcpy_longs_down(uint32_t pc);
uint32_t toupper(uint32_t pc);
uint32_t tolower(uint32_t pc);
uint32_t memset(uint32_t pc);
uint32_t _T$LMul(uint32_t pc);
uint32_t _T$LDiv(uint32_t pc);
uint32_t _T$LMod(uint32_t pc);
uint32_t _T$UMod(uint32_t pc);
uint32_t _T$UDiv(uint32_t pc);
uint32_t strcmp(uint32_t pc);
uint32_t strlen(uint32_t pc);
uint32_t strcpy(uint32_t pc);
uint32_t strcat(uint32_t pc);
uint32_t strhcpy(uint32_t pc);
uint32_t strncpy(uint32_t pc);
uint32_t strncmp(uint32_t pc);
uint32_t strncat(uint32_t pc);
uint32_t index(uint32_t pc);
uint32_t rindex(uint32_t pc);
uint32_t atoi(uint32_t pc);
uint32_t strtol(uint32_t pc);
uint32_t strtoul(uint32_t pc);
}  // namespace game

namespace bumper {
uint32_t memset(uint32_t pc);
uint32_t _T$LMul(uint32_t pc);
uint32_t _T$UDiv(uint32_t pc);
uint32_t strcmp(uint32_t pc);
uint32_t strlen(uint32_t pc);
uint32_t strcpy(uint32_t pc);
uint32_t atoi(uint32_t pc);
uint32_t strtol(uint32_t pc);
uint32_t strtoul(uint32_t pc);
}  // namespace bumper

namespace libc {

// Static offsets and the routines a shared body calls, per module.
struct game_lib {
    static constexpr uint32_t errno_static = 0x000c;
    static constexpr uint32_t ctype_static = 0x2299;  // character class table
    static constexpr uint32_t lmul_pc = 0x119cdc, udiv_pc = 0x119d4e;
    static constexpr uint32_t strtol_pc = 0x119226, strtoul_pc = 0x1192cc;
    static uint32_t lmul(uint32_t pc) { return game::_T$LMul(pc); }
    static uint32_t udiv(uint32_t pc) { return game::_T$UDiv(pc); }
    static uint32_t strtol(uint32_t pc) { return game::strtol(pc); }
    static uint32_t strtoul(uint32_t pc) { return game::strtoul(pc); }
};

struct bumper_lib {
    static constexpr uint32_t errno_static = 0x000c;
    static constexpr uint32_t ctype_static = 0x0543;
    static constexpr uint32_t lmul_pc = 0x0e2552, udiv_pc = 0x0e25c4;
    static constexpr uint32_t strtol_pc = 0x0e1a9c, strtoul_pc = 0x0e1b42;
    static uint32_t lmul(uint32_t pc) { return bumper::_T$LMul(pc); }
    static uint32_t udiv(uint32_t pc) { return bumper::_T$UDiv(pc); }
    static uint32_t strtol(uint32_t pc) { return bumper::strtol(pc); }
    static uint32_t strtoul(uint32_t pc) { return bumper::strtoul(pc); }
};

// Character class bits of the table at ctype_static.
constexpr uint8_t CT_UPPER = 0x02, CT_LOWER = 0x04, CT_DIGIT = 0x08, CT_SPACE = 0x10;

// The class byte of character c (a signed index: bytes 0x80-0xff select the bytes below).
template <class L> inline uint8_t ctype_of(int32_t c) {
    return guest_rb(bz::static_addr(L::ctype_static) + uint32_t(c));
}

}  // namespace libc
