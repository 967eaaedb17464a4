// The OS-9/CD-RTOS kernel emulation: what the rest of the system calls.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/hooks.h"

struct os9_module_entry;
struct os9_process;
struct os9_event;

// TRAP #0: code is the word after the trap, pc_after the address after it.
// Returns the pc at which to continue (pc_after unless execution was redirected).
// Guest code reaches it as os9_syscall, through the core's hook.
uint32_t os9_dispatch(uint16_t code, uint32_t pc_after);
// Runs the timers, devices, alarms and signal delivery; sets the next deadline.
void os9_service();
// The timer part of os9_service: device work and alarms that are due, the next deadline.
void os9_service_timers();

// Registers the kernel in the core's hooks (system calls, the service) and the devices'
// seam (signals, the memory pool, the caller's pid).
void os9_connect();
// Every kernel table, the pool and the paths back to their start state (no file written).
void os9_reset();
// Start-up: memory pool, CSD file, system globals, "line_event", process 1, console paths.
void os9_init();
// The device timers from guest time 0; the deadline is the first sector.
void os9_init_timers();

// The process that issued the current request; devices signal it on completion.
// Kept equal to the current process's pid (1 when there is none).
extern uint32_t os9_current_pid;
// 1 while a forked child exists (forked or running).
int os9_child_exists();
// Queues a signal for a process (first in, first out; a full queue drops it).
void os9_queue_signal(uint32_t pid, uint32_t signal);
// Enters the current process's intercept handler with its first queued signal when its
// mask allows it; 1 when a signal was delivered.
int os9_deliver_signal();
os9_process* os9_find_process(uint32_t pid);

// Guest memory pool: address of a zeroed block of at least size bytes, 0 when none fits.
uint32_t os9_alloc_mem(uint32_t size, uint32_t* granted = nullptr);
void os9_free_mem(uint32_t addr, uint32_t size);
// Whether [addr, addr + size) lies in pool memory handed out and not returned.
bool os9_pool_in_use(uint32_t addr, uint32_t size);
// The highest end address the pool ever handed out: the guest memory in use.
extern uint32_t os9_mem_high;

// After a call that may deliver at once: when the current process has a queued signal,
// mask 0 and an intercept handler, delivers it and returns the handler's pc; else pc_after.
uint32_t os9_delivery_check(uint32_t pc_after);

// Processes and modules.
// Builds the data area and the entry registers of a process; returns the data address.
uint32_t os9_create_process(uint32_t module, uint32_t pid, uint32_t params, uint32_t param_size,
                            uint32_t extra, uint32_t paths);
// Copies the main program module to 0x100000 and makes it process 1's program.
void os9_start_main_module(const uint8_t* file, size_t size);
// Fatal when a main module of size bytes does not fit at 0x100000 (checked before reading it).
void os9_check_main_module_size(size_t size);
os9_module_entry* os9_find_module(const char* name);
// Whether pc lies where guest code can be: inside a module of the directory, or in pool
// memory handed out and not returned (code loaded into the game's buffers); any pc does
// while the directory is empty (no program started yet).
bool os9_pc_in_code(uint32_t pc);
os9_module_entry* os9_load_module_file(const char* name);
// The module walk over a module file already read into a host buffer.
os9_module_entry* os9_load_module_image(const char* name, const uint8_t* file, uint32_t size);
uint32_t os9_register_module(const char* name, uint32_t address, uint32_t size);

// A guest name (ends before NUL, LF, CR or space) into buf: at most length - 1 characters,
// always terminated.
void guest_copy_name(uint32_t addr, char* buf, size_t length);

// Events: a new event with one link, or null when the table is full.
os9_event* os9_new_event(const char* name, int32_t value);

struct snapshot_stream;
// The kernel's section of the snapshot stream, saved or loaded by the stream's direction.
void os9_serialize(snapshot_stream* s);
