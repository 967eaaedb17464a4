#include "cdi/device_hooks.h"

namespace {
void no_signal(uint32_t, uint32_t) {}
uint32_t no_memory(uint32_t) { return 0; }
void no_free(uint32_t, uint32_t) {}
uint32_t first_pid() { return 1; }
constexpr device_kernel_calls no_kernel = {no_signal, no_memory, no_free, first_pid};

int always() { return 1; }
void no_field(const uint32_t*, int, int) {}
void nothing() {}
int no_output(int) { return -1; }
void no_push(const int16_t*, size_t) {}
int not_set() { return 0; }
constexpr device_front_calls no_front = {always, no_field, nothing, no_output, no_push, nothing, nothing, not_set};
}  // namespace

device_kernel_calls device_kernel = no_kernel;
device_front_calls device_front = no_front;

// The tap and the two memory hooks are left as they are.
void device_hooks_reset() {
    device_kernel = no_kernel;
    device_front = no_front;
}

void (*device_signal_tap)(uint32_t pid, uint32_t signal);
uint32_t (*device_alloc_hook)(uint32_t size);
void (*device_free_hook)(uint32_t addr, uint32_t size);

void device_queue_signal(uint32_t pid, uint32_t signal) {
    if (device_signal_tap) device_signal_tap(pid, signal);
    device_kernel.queue_signal(pid, signal);
}

uint32_t device_alloc_mem(uint32_t size) {
    return device_alloc_hook ? device_alloc_hook(size) : device_kernel.alloc_mem(size);
}

void device_free_mem(uint32_t addr, uint32_t size) {
    if (device_free_hook)
        device_free_hook(addr, size);
    else
        device_kernel.free_mem(addr, size);
}
