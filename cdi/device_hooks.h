// Where the CD file manager and the audio processor reach the kernel: signals and the
// guest memory pool. Tests observe the signals through the tap and may stand in for the
// pool (to run without a kernel, or to make it run out).
#pragma once
#include <cstdint>

// Queues a device's completion signal for pid (os9_queue_signal), telling the tap first.
void device_queue_signal(uint32_t pid, uint32_t signal);
uint32_t device_alloc_mem(uint32_t size);
void device_free_mem(uint32_t addr, uint32_t size);

extern void (*device_signal_tap)(uint32_t pid, uint32_t signal);
extern uint32_t (*device_alloc_hook)(uint32_t size);
extern void (*device_free_hook)(uint32_t addr, uint32_t size);
