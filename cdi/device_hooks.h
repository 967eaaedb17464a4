// The one seam between the devices and the layers above them. Devices include neither the
// kernel nor the front end: the kernel registers device_kernel (signals, the guest memory
// pool and the pid of the process whose request is running), the front end and the HD
// features register device_front. Tests observe the signals through the tap and may stand
// in for the pool (to run without a kernel, or to make it run out).
#pragma once
#include <cstddef>
#include <cstdint>

struct device_kernel_calls {
    void (*queue_signal)(uint32_t pid, uint32_t signal);
    uint32_t (*alloc_mem)(uint32_t size);
    void (*free_mem)(uint32_t addr, uint32_t size);
    uint32_t (*caller_pid)();  // the process that issued the current request
};
extern device_kernel_calls device_kernel;

struct device_front_calls {
    // Asked at the start of every video field: whether anyone will look at its pixels (a
    // present that shows, a dump). When not, the field runs without decoding or mixing.
    int (*field_shown)();
    // The video field's end: dumps, presenting, pacing, then the input poll.
    void (*end_of_field)(const uint32_t* frame, int width, int height);
    void (*poll_input)();
    // The audio output: opened once, then stereo frames (i16 left then right), never waiting.
    int (*audio_open)(int rate);
    void (*audio_push)(const int16_t* frames, size_t count);
    // HD features: the interpolated picture at the start of a field, invincibility after
    // the cursor, and whether the game's bonus static is set (the audio snapshot asks).
    void (*smooth_frame)();
    void (*invincible_update)();
    int (*bonus_static_set)();
};
extern device_front_calls device_front;

// Both tables back to their stand-ins (no kernel, no front end).
void device_hooks_reset();

// Queues a device's completion signal for pid, telling the tap first.
void device_queue_signal(uint32_t pid, uint32_t signal);
uint32_t device_alloc_mem(uint32_t size);
void device_free_mem(uint32_t addr, uint32_t size);
inline uint32_t device_caller_pid() { return device_kernel.caller_pid(); }

extern void (*device_signal_tap)(uint32_t pid, uint32_t signal);
extern uint32_t (*device_alloc_hook)(uint32_t size);
extern void (*device_free_hook)(uint32_t addr, uint32_t size);
