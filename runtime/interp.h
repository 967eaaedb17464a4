// The 68000 interpreter for guest code without a recompiled routine.
#pragma once
#include <cstdint>

uint32_t interpret(uint32_t pc);
uint32_t interpret_until(uint32_t pc, uint32_t stop_pc);
