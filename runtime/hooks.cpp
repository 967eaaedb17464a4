#include "runtime/hooks.h"

#include "runtime/log.h"

namespace {
uint32_t no_kernel(uint16_t code, uint32_t) { fatal_error("system call %04x with no kernel", code); }
void nothing() {}
int no_capture() { return 0; }
void no_capture_end(int) {}
void no_box(const char*, const char*) {}
constexpr core_hooks_t stand_ins = {no_kernel, nothing, nothing, no_capture, no_capture_end, no_box};
}  // namespace

core_hooks_t core_hooks = stand_ins;

void core_hooks_reset() { core_hooks = stand_ins; }
