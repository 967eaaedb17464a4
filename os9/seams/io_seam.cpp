// Placeholder until the path layer lands: every I/O call is unknown.
#include "os9/io.h"

#include "runtime/cpu.h"

uint32_t os9_io_call(uint16_t, uint32_t pc_after) {
    cpu.c = 1;
    cpu.d[1] = (cpu.d[1] & 0xFFFF0000u) | 208;
    return pc_after;
}
void os9_paths_init() {}
int32_t os9_open_path(const char*, uint8_t, bool) { return -216; }
uint32_t os9_getstt(uint32_t, uint32_t pc_after) { return os9_io_call(0x8d, pc_after); }
