// OS-9 I/O paths: device names, the 32 path descriptors, NVRAM files.
#pragma once
#include <cstdint>

// The I$ calls (codes 0x80-0x8f): reads the guest registers, sets C and D1.w on error,
// returns the pc to continue at (pc_after, or a signal handler after I$SetStt).
uint32_t os9_io_call(uint16_t code, uint32_t pc_after);
// Paths 0-2 as console paths, every other path free.
void os9_paths_init();
int32_t os9_open_path(const char* name, uint8_t mode, bool create);
uint32_t os9_getstt(uint32_t path, uint32_t pc_after);
