#include "app/machine.h"

#include <cstring>

#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/video.h"
#include "host/frontend.h"
#include "host/hd/hd.h"
#include "host/audio_out.h"
#include "host/input.h"
#include "host/present.h"
#include "host/quicksave.h"
#include "host/window.h"
#include "cdi/device_hooks.h"
#include "cdi/pointer.h"
#include "os9/os9.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/hooks.h"
#include "runtime/options.h"
#include "runtime/run_state.h"
#include "runtime/snapshot.h"

namespace {

void cpu_section(snapshot_stream* s) {
    uint8_t block[CPU_BLOCK_SIZE];
    if (!s->loading) cpu_block_write(block);
    snapshot_bytes(s, block, sizeof block);
    if (!s->loading) return;
    cpu_block_read(block);
    // Guest time must be a moment a run reaches, and the next service due within a field:
    // anything else overflows the audio clock or makes the timers catch up for ever.
    if (cpu.counter < 0 || cpu.counter > COUNTER_LIMIT || cpu.deadline < cpu.counter - FIELD_PERIOD ||
        cpu.deadline > cpu.counter + FIELD_PERIOD)
        s->failed = 1;
    if (!cpu_block_sound(block)) s->failed = 1;
}

// Whether the loaded pc and stack are where the loaded machine can go on: the stack in the
// guest memory the save holds, the pc where code can be (once a module is loaded) and, where
// the code is recompiled, at one of its entry points, as the run loop needs.
bool cpu_fits_machine() {
    if (cpu.a[7] > os9_mem_high) return false;
    if (!os9_pc_in_code(cpu.pc)) return false;
    return interpret_all || !in_recompiled_range(cpu.pc) || lookup_host_routine(cpu.pc) != nullptr;
}

void memory_section(snapshot_stream* s) {
    uint32_t top = os9_mem_high;
    snapshot_u32(s, &top);
    if (!s->loading) {
        snapshot_bytes(s, cpu.mem, top);
        return;
    }
    if (top > GUEST_RAM_SIZE) {
        s->failed = 1;
        return;
    }
    // Refuse a memory image longer than the stream before touching guest memory.
    if (top > snapshot_remaining(s)) {
        s->failed = 1;
        return;
    }
    if (os9_mem_high > top) std::memset(cpu.mem + top, 0, os9_mem_high - top);
    snapshot_bytes(s, cpu.mem, top);
}

}  // namespace

void machine_connect() {
    os9_connect();
    frontend_connect();
    hd_connect();
    machine_snapshot = snapshot_state;
}

void machine_reset() {
    core_hooks_reset();
    device_hooks_reset();
    device_signal_tap = nullptr;
    device_alloc_hook = nullptr;
    device_free_hook = nullptr;
    video_queue_signal = device_queue_signal;
    machine_connect();
    options_reset();
    run_state_reset();
    guest_memory_init();
    guest_cpu_reset();
    os9_reset();
    video_init();
    pointer_reset();
    audio_reset();
    cdfm_reset();
    window_reset();
    present_reset();
    input_reset();
    audio_out_reset();
    quicksave_reset();
    hd_features.reset();
}

void snapshot_state(snapshot_stream* s) {
    uint32_t magic = SNAPSHOT_MAGIC, version = SNAPSHOT_VERSION;
    snapshot_u32(s, &magic);
    snapshot_u32(s, &version);
    if (s->loading && (magic != SNAPSHOT_MAGIC || version != SNAPSHOT_VERSION)) {
        s->failed = 1;
        return;
    }
    cpu_section(s);
    memory_section(s);
    os9_serialize(s);
    if (s->loading && !cpu_fits_machine()) s->failed = 1;
    cdfm_snapshot(s);
    audio_snapshot(s);
    video_snapshot(s);
    hd_features.snapshot(s);
    uint32_t end = SNAPSHOT_END;
    snapshot_u32(s, &end);
    if (s->loading && (end != SNAPSHOT_END || s->pos != s->size)) s->failed = 1;
}
