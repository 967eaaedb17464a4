// The OS-9/CD-RTOS kernel emulation: what the rest of the system calls.
#pragma once
#include <cstdint>

// TRAP #0: code is the word after the trap, pc_after the address after it.
// Returns the pc at which to continue (pc_after unless execution was redirected).
uint32_t os9_syscall(uint16_t code, uint32_t pc_after);
// Runs the timers, devices, alarms and signal delivery; sets the next deadline.
void os9_service();

// The process that issued the current request; devices signal it on completion.
extern uint32_t os9_current_pid;
// Queues a signal for a process (first in, first out; a full queue drops it).
void os9_queue_signal(uint32_t pid, uint32_t signal);

// Guest memory pool: address of a zeroed block of at least size bytes, 0 when none fits.
uint32_t os9_alloc_mem(uint32_t size, uint32_t* granted = nullptr);
void os9_free_mem(uint32_t addr, uint32_t size);

// After a call that may deliver at once: when the current process has a queued signal,
// mask 0 and an intercept handler, delivers it and returns the handler's pc; else pc_after.
uint32_t os9_delivery_check(uint32_t pc_after);
