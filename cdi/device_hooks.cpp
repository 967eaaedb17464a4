#include "cdi/device_hooks.h"

#include "os9/os9.h"

void (*device_signal_tap)(uint32_t pid, uint32_t signal);
uint32_t (*device_alloc_hook)(uint32_t size);
void (*device_free_hook)(uint32_t addr, uint32_t size);

void device_queue_signal(uint32_t pid, uint32_t signal) {
    if (device_signal_tap) device_signal_tap(pid, signal);
    os9_queue_signal(pid, signal);
}

uint32_t device_alloc_mem(uint32_t size) {
    return device_alloc_hook ? device_alloc_hook(size) : os9_alloc_mem(size);
}

void device_free_mem(uint32_t addr, uint32_t size) {
    if (device_free_hook)
        device_free_hook(addr, size);
    else
        os9_free_mem(addr, size);
}
