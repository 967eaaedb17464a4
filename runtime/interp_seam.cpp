// Placeholder until the interpreter lands.
#include "runtime/interp.h"

#include "runtime/log.h"

uint32_t interpret_until(uint32_t pc, uint32_t) {
    // No instruction is fetched, so the opcode prints as 0000 and only pc is informative.
    fatal_error("interpreter: unsupported opcode %04x at %06x", 0u, pc);
}
uint32_t interpret(uint32_t pc) { return interpret_until(pc, 0xFFFFFFFFu); }
