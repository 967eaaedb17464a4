// Placeholder kernel until the real one lands: every call is unknown, time just runs on.
#include "os9/os9.h"

#include "runtime/cpu.h"

uint32_t os9_current_pid = 1;

uint32_t os9_syscall(uint16_t, uint32_t pc_after) {
    cpu.c = 1;
    cpu.d[1] = (cpu.d[1] & 0xFFFF0000u) | 208;
    return pc_after;
}

void os9_service() {
    if (cpu.deadline <= cpu.counter) cpu.deadline = cpu.counter + 66666;
}

void os9_queue_signal(uint32_t, uint32_t) {}

uint32_t os9_alloc_mem(uint32_t, uint32_t* granted) {
    if (granted) *granted = 0;
    return 0;
}
void os9_free_mem(uint32_t, uint32_t) {}
uint32_t os9_delivery_check(uint32_t pc_after) { return pc_after; }
