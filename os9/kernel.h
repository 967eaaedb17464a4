// The kernel's own tables and the helpers its parts share. Every table is a plain
// struct array with a count, laid out as the kernel snapshot section stores it.
#pragma once
#include <cstdint>
#include <vector>

#include "os9/os9.h"
#include "runtime/cpu.h"
#include "runtime/options.h"

// Guest memory pool: the free list over 0x140000-0xefffff, sorted by start.
constexpr uint32_t POOL_START = 0x140000;
constexpr uint32_t POOL_SIZE = 0xdc0000;
constexpr uint32_t POOL_END = POOL_START + POOL_SIZE;
struct mem_block {
    uint32_t start;
    uint32_t size;
};
extern std::vector<mem_block> os9_free_list;
// Makes the pool one free block again.
void os9_pool_reset();

// Processes.
constexpr int PROCESS_SLOTS = 4;
constexpr int SIGNAL_QUEUE_SIZE = 64;
constexpr int SIGNAL_CONTEXTS = 16;
struct signal_context {
    uint32_t d[8];
    uint32_t a[8];
    uint32_t pc;
    uint8_t ccr;  // X<<4 | N<<3 | Z<<2 | V<<1 | C
    uint8_t sr_high;
    uint8_t unused[2];
};
static_assert(sizeof(signal_context) == 72);
struct os9_process {
    uint32_t in_use;
    uint32_t pid;
    uint32_t signal_queue[SIGNAL_QUEUE_SIZE];
    uint32_t queued;
    uint32_t handler;  // intercept handler pc, 0 = none
    uint32_t handler_a6;
    int32_t mask;
    signal_context contexts[SIGNAL_CONTEXTS];
    int32_t depth;
    uint32_t sleep_pc;  // trap pc of the F$Sleep in progress
    int64_t wake;       // counter value at which that sleep ends
    uint32_t wait_pc;   // trap pc of the Ev$Wait in progress
    uint32_t pulses_seen;
};
static_assert(sizeof(os9_process) == 1456);
extern os9_process os9_processes[PROCESS_SLOTS];
// Slot 0 is process 1, slot 1 the forked child.
constexpr int MAIN_SLOT = 0;
constexpr int CHILD_SLOT = 1;
extern int32_t os9_current_slot;  // -1 when there is none
os9_process* os9_current_process();
void os9_set_current(int32_t slot);

struct os9_child_state {
    uint32_t state;  // 0 no child, 1 forked, 2 running
    uint32_t pid;
    uint32_t module;
    uint8_t saved_cpu_context[CPU_BLOCK_SIZE];
    uint32_t exited;
    uint32_t status;
};
extern os9_child_state os9_child;
extern uint32_t os9_next_pid;

// The module directory.
constexpr int MODULE_SLOTS = 64;
struct os9_module_entry {
    char name[32];
    uint32_t address;
    uint32_t size;
    uint32_t links;
};
static_assert(sizeof(os9_module_entry) == 44);
extern os9_module_entry os9_modules[MODULE_SLOTS];
extern uint32_t os9_module_count;

// Events and alarms.
constexpr int EVENT_SLOTS = 16;
struct os9_event {
    uint32_t in_use;
    char name[32];
    int32_t value;
    int16_t wait_inc;
    int16_t sig_inc;
    uint32_t links;
    uint32_t pulses;
    int32_t pulse_value;
};
static_assert(sizeof(os9_event) == 56);
extern os9_event os9_events[EVENT_SLOTS];
extern os9_event* line_event;

constexpr int ALARM_SLOTS = 16;
struct os9_alarm {
    uint32_t in_use;
    uint32_t owner;
    uint32_t id;
    uint32_t signal;
    int64_t due;
    int64_t period;  // 0 = once
};
static_assert(sizeof(os9_alarm) == 32);
extern os9_alarm os9_alarms[ALARM_SLOTS];
extern uint32_t os9_next_alarm_id;

// Device timers, in counter units.
struct os9_timer_state {
    int64_t next_field;
    int64_t next_sector;
    int64_t field_period;
    int64_t sector_period;
};
extern os9_timer_state os9_timers;

// The device work that the timer service drives. Tests swap entries to record the order.
struct os9_device_calls {
    int64_t (*sm_end_cycle)();
    void (*sm_check_end)();
    void (*play_sector)();
    void (*video_field)();
    void (*audio_pump)();
};
extern os9_device_calls os9_devices;
void os9_devices_reset();

// Clears every kernel table (processes, child, modules, events, alarms, timers).
void os9_tables_reset();

// Call results. Success clears C only; an error sets C and the low word of D1.
inline uint32_t sys_ok(uint32_t pc_after) {
    cpu.c = 0;
    return pc_after;
}
inline uint32_t sys_error(uint32_t err, uint32_t pc_after) {
    cpu.c = 1;
    cpu.d[1] = (cpu.d[1] & 0xFFFF0000u) | (err & 0xFFFFu);
    return pc_after;
}
// The call cannot complete yet: time moves to the deadline and the trap runs again.
inline uint32_t sys_block(uint32_t pc_after) {
    if (cpu.counter < cpu.deadline) cpu.counter = cpu.deadline;
    cpu.event_pending = 1;
    return pc_after - 4;
}
// The address after a guest name: A0 moves on while the byte is above a space.
uint32_t guest_skip_name(uint32_t a);
// True when the log level asks for call traces.
inline bool trace_on() { return log_level >= 2; }

// The calls, one handler each; every handler returns the pc to continue at.
uint32_t sys_link(uint32_t pc_after);
uint32_t sys_load(uint32_t pc_after);
uint32_t sys_fork(uint32_t pc_after);
uint32_t sys_wait(uint32_t pc_after);
uint32_t sys_exit(uint32_t pc_after);
uint32_t sys_datmod(uint32_t pc_after);
uint32_t sys_srqmem(uint32_t pc_after);
uint32_t sys_srqcmem(uint32_t pc_after);
uint32_t sys_srtmem(uint32_t pc_after);
uint32_t sys_send(uint32_t pc_after);
uint32_t sys_icpt(uint32_t pc_after);
uint32_t sys_sleep(uint32_t pc_after);
uint32_t sys_rte(uint32_t pc_after);
uint32_t sys_sigmask(uint32_t pc_after);
uint32_t sys_event(uint32_t pc_after);
uint32_t sys_alarm(uint32_t pc_after);

// Forgets which unimplemented calls have been reported.
void os9_unimplemented_reset();
// Queues the signal of every alarm that is due; cyclic alarms move on by their period.
void os9_fire_alarms();
