// TRAP #0: the one entry from guest code into the kernel.
#include <cstring>
#include <ctime>

#include "os9/io.h"
#include "os9/kernel.h"
#include "runtime/dispatch.h"
#include "runtime/log.h"
#include "runtime/os9_errors.h"

namespace {

using call_handler = uint32_t (*)(uint32_t pc_after);

// Set once the unimplemented-call message for a low byte of the code has been logged.
uint8_t unimplemented_logged[256];

// Logs a code once, then stays quiet until os9_unimplemented_reset. Codes that share a low byte
// share the flag.
uint32_t unimplemented(uint16_t code, uint32_t pc_after) {
    uint8_t& logged = unimplemented_logged[code & 0xFF];
    if (!logged) {
        logged = 1;
        log_msg(1, "unimplemented OS-9 call $%02x at %06x (%s): returning E$UnkSvc", code, pc_after - 4,
                routine_name_at(pc_after));
    }
    return sys_error(E_UNKSVC, pc_after);
}

bool qualifies_as_caller(uint32_t v) { return in_recompiled_range(v) && !(v & 1); }

// Guesses the caller from the stack: the first long that is an even address in recompiled code.
// Data that looks like such an address can be taken for one, and caller stays 0 if none of the 24
// fits. Steps are two bytes because a return address may lie on any word boundary.
void trace_call_entry(uint16_t code, uint32_t pc_after) {
    uint32_t caller = 0;
    for (uint32_t i = 0; i < 24; i++) {
        uint32_t v = guest_rl(cpu.a[7] + 2 * i);
        if (qualifies_as_caller(v)) {
            caller = v;
            break;
        }
    }
    log_msg(2, "os9 %02x d0=%08x d1=%08x d2=%08x a0=%06x from %06x caller %06x (%s)", code, cpu.d[0], cpu.d[1],
            cpu.d[2], cpu.a[0] & GUEST_ADDR_MASK, pc_after, caller, routine_name_at(caller));
    if (log_level < 3) return;
    char text[512] = "";
    size_t len = 0;
    // Stopping at 480 leaves room for one more entry in the 512 bytes, so len never passes the end
    // of text.
    for (uint32_t j = 0; j < 64 && len < 480; j++) {
        uint32_t v = guest_rl(cpu.a[7] + 2 * j);
        if (qualifies_as_caller(v)) len += size_t(std::snprintf(text + len, sizeof text - len, " %06x", v));
    }
    log_msg(2, "   bt:%s", text);
}

uint32_t sys_no_effect(uint32_t pc_after) { return sys_ok(pc_after); }

uint32_t sys_chain(uint32_t) { fatal_error("F$Chain not supported"); }

uint32_t sys_mem(uint32_t pc_after) {
    cpu.d[0] = 0;
    cpu.a[1] = 0;
    return sys_ok(pc_after);
}

uint32_t sys_id(uint32_t pc_after) {
    cpu.d[0] = 1;
    cpu.d[1] = 0;
    return sys_ok(pc_after);
}

// Wraps with the low 32 bits. os9_service_timers stores the same figure at 0x1054.
uint32_t tick_count() { return uint32_t(cpu.counter / TICK_UNITS); }

// A headless run takes its clock from the guest counter, so the time moves with the guest and not
// with the host. Hours, minutes and seconds are packed in bytes: 13:05:09 is 0x000D0509. The low
// word of d2 is the tick within the second: 12345 ticks give 45, so d2 is 0x0064002D.
uint32_t sys_time(uint32_t pc_after) {
    uint32_t ticks = tick_count();
    time_t moment = headless ? time_t(820454400 + cpu.counter / GUEST_CLOCK_HZ) : std::time(nullptr);
    struct tm t{};
    localtime_r(&moment, &t);
    cpu.d[0] = uint32_t(t.tm_hour) << 16 | uint32_t(t.tm_min) << 8 | uint32_t(t.tm_sec);
    cpu.d[1] = uint32_t(t.tm_year + 1900) << 16 | uint32_t(t.tm_mon + 1) << 8 | uint32_t(t.tm_mday);
    cpu.d[2] = 0x00640000u | (ticks % 100);
    cpu.d[3] = ticks;
    return sys_ok(pc_after);
}

// Bit 31 of d1 marks a read; a write changes nothing yet reports success.
uint32_t sys_setsys(uint32_t pc_after) {
    uint32_t offset = cpu.d[0] & 0xFFFF;
    if (!(cpu.d[1] & 0x80000000u)) {
        if (trace_on()) log_msg(2, "F$SetSys write %x = %x (ignored)", offset, cpu.d[2]);
        return sys_ok(pc_after);
    }
    uint32_t ticks = tick_count();
    // The stored tick count is otherwise refreshed only at a service, so a read of offset 0x54
    // would return an old one.
    guest_wl(0x1054, ticks);
    uint32_t value = ticks;
    // Matches the word os9_init puts at 0x100e. The four offsets below are read from guest memory
    // in the size asked for, and other offsets answer with the tick count.
    if (offset == 0x0e) {
        value = 100;
    } else if (offset == 0x3c || offset == 0x40 || offset == 0x54 || offset == 0x7c) {
        uint32_t at = 0x1000 + offset;
        switch (cpu.d[1] & 0xFF) {
        case 1: value = guest_rb(at); break;
        case 2: value = guest_rw(at); break;
        default: value = guest_rl(at); break;
        }
    }
    cpu.d[2] = value;
    if (trace_on()) log_msg(2, "F$SetSys read %x -> %u", offset, value);
    return sys_ok(pc_after);
}

// The call table: a null row is an unimplemented call.
constexpr size_t CALL_TABLE_SIZE = 0x90;
// Filled at compile time. The table also spans the path codes 0x82 to 0x8f, but their rows stay
// null so that os9_dispatch hands them to os9_io_call; a handler set there would take the call
// first.
struct call_table_t {
    call_handler row[CALL_TABLE_SIZE]{};
    constexpr call_table_t() {
        row[0x00] = sys_link;
        row[0x01] = sys_load;
        row[0x02] = sys_no_effect;  // F$UnLink
        row[0x03] = sys_fork;
        row[0x04] = sys_wait;
        row[0x05] = sys_chain;
        row[0x06] = sys_exit;
        row[0x07] = sys_mem;
        row[0x08] = sys_send;
        row[0x09] = sys_icpt;
        row[0x0a] = sys_sleep;
        row[0x0c] = sys_id;
        row[0x0d] = sys_no_effect;  // F$SPrior
        row[0x15] = sys_time;
        row[0x1d] = sys_no_effect;  // F$UnLoad
        row[0x1e] = sys_rte;
        row[0x21] = sys_no_effect;  // F$TLink
        row[0x25] = sys_datmod;
        row[0x27] = sys_setsys;
        row[0x28] = sys_srqmem;
        row[0x29] = sys_srtmem;
        row[0x53] = sys_event;
        row[0x56] = sys_alarm;
        row[0x57] = sys_sigmask;
        row[0x5c] = sys_srqcmem;
    }
};
constexpr call_table_t call_table;

// The path calls that the path layer answers; the other I$ codes are unimplemented.
bool is_path_call(uint16_t code) {
    switch (code) {
    case 0x82: case 0x83: case 0x84: case 0x87: case 0x88: case 0x89: case 0x8a:
    case 0x8b: case 0x8c: case 0x8d: case 0x8e: case 0x8f:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Part of os9_tables_reset, so each message can appear again after a reset.
void os9_unimplemented_reset() { std::memset(unimplemented_logged, 0, sizeof unimplemented_logged); }

// Returns the address where the guest goes on, which need not be pc_after: a delivered signal
// leads to its handler and sys_rte to the interrupted code. Tracing comes first, while the
// registers still hold the arguments. The bound check must precede the table lookup, since code
// can be any 16-bit value.
uint32_t os9_dispatch(uint16_t code, uint32_t pc_after) {
    if (trace_on()) trace_call_entry(code, pc_after);
    if (code < CALL_TABLE_SIZE && call_table.row[code]) return call_table.row[code](pc_after);
    if (is_path_call(code)) return os9_io_call(code, pc_after);
    return unimplemented(code, pc_after);
}
