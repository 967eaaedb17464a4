// The calls the core makes into the layers above it. The core includes no higher layer:
// the kernel, the front end and the HD features register these at start-up (and the
// whole-machine reset registers them for tests). Until then each is a harmless stand-in.
#pragma once
#include <cstdint>

struct core_hooks_t {
    // TRAP #0: the kernel's system-call dispatcher (code word, pc after it) -> next pc.
    uint32_t (*syscall)(uint16_t code, uint32_t pc_after);
    // The kernel's service, run when guest code stopped for the deadline.
    void (*service)();
    // The front end's hot-key actions, after a field in the outer run loop.
    void (*pending_actions)();
    // The HD sprite capture around calls through a code pointer.
    int (*capture_begin)();
    void (*capture_end)(int returned_normally);
    // The fatal report's message box (not called when headless).
    void (*message_box)(const char* text, const char* caption);
};
extern core_hooks_t core_hooks;
// Every hook back to its stand-in.
void core_hooks_reset();

// The system-call entry of recompiled routines and the interpreter.
inline uint32_t os9_syscall(uint16_t code, uint32_t pc_after) { return core_hooks.syscall(code, pc_after); }
