// Signals, intercept handlers, events and alarms.
#include <cstring>
#include <strings.h>

#include "os9/kernel.h"
#include "runtime/log.h"
#include "runtime/os9_errors.h"

// Signals wait in a queue on each process until its mask is zero and it has a handler.
// os9_deliver_signal then saves the registers as a context and points the guest at the handler,
// and sys_rte pops that context. Sends, mask changes and sleeps try a delivery on their way out,
// and os9_service tries one at each deadline. Sleeps and event waits that are not yet over leave
// through sys_block and are judged afresh when the same trap runs again; the trap address kept in
// the process marks a wait already begun. Alarms are due times that os9_fire_alarms turns into
// queued signals.
os9_event os9_events[EVENT_SLOTS];
// Points into os9_events, or is null before os9_init creates the event; os9_service_timers pulses
// it once per video field.
os9_event* line_event;
os9_alarm os9_alarms[ALARM_SLOTS];
// Starts at 1 because sys_alarm takes id 0 in a delete as "all alarms".
uint32_t os9_next_alarm_id = 1;

// ---- signals ----

void os9_queue_signal(uint32_t pid, uint32_t signal) {
    // An unknown pid, or a queue already full, drops the signal without telling the sender.
    os9_process* p = os9_find_process(pid);
    if (!p) return;
    if (p->queued < SIGNAL_QUEUE_SIZE) p->signal_queue[p->queued++] = signal;
    if (trace_on()) log_msg(2, "signal %u queued for pid %d", signal, int(pid));
}

static bool can_take_signal(const os9_process* p) { return p && p->queued > 0 && p->mask == 0 && p->handler; }

// Returns 1 when the guest now stands at its handler, 0 when nothing could be delivered. One
// signal is taken per call, oldest first.
int os9_deliver_signal() {
    os9_process* p = os9_current_process();
    if (!can_take_signal(p)) return 0;
    uint32_t signal = p->signal_queue[0];
    p->queued--;
    std::memmove(p->signal_queue, p->signal_queue + 1, p->queued * sizeof(uint32_t));
    if (p->sleep_pc && p->sleep_pc == cpu.pc) {
        // Parked at its F$Sleep trap: the sleep ends when the handler returns.
        cpu.pc = p->sleep_pc + 4;
        p->sleep_pc = 0;
        cpu.d[0] = 0;
        cpu.c = 0;
    }
    if (p->depth >= SIGNAL_CONTEXTS) fatal_error("signal context overflow");
    signal_context& ctx = p->contexts[p->depth++];
    // Saved after the sleep adjustment above, so the registers that come back show a finished
    // sleep: d0 zero, carry clear, pc past the trap.
    std::memcpy(ctx.d, cpu.d, sizeof ctx.d);
    std::memcpy(ctx.a, cpu.a, sizeof ctx.a);
    ctx.pc = cpu.pc;
    ctx.ccr = ccr_pack();
    ctx.sr_high = cpu.sr_high;
    ctx.unused[0] = ctx.unused[1] = 0;
    cpu.d[1] = signal;
    // The handler's stack starts 80 bytes below the interrupted one. Nothing adds them back, since
    // sys_rte reloads a7 from the context.
    cpu.a[7] -= 80;
    cpu.a[6] = p->handler_a6;
    cpu.pc = p->handler;
    // Holds back further signals until sys_rte lowers the mask again. A handler that clears the
    // mask itself, or sleeps, can be interrupted in turn, up to SIGNAL_CONTEXTS deep.
    p->mask++;
    if (trace_on()) log_msg(2, "deliver signal %u -> %06x", signal, p->handler);
    return 1;
}

// For calls that may have made a signal deliverable. Carry and pc are set first because they go
// into the saved context: after the handler, the guest resumes behind the call with success. The
// result is the handler's address, or pc_after when nothing is delivered.
uint32_t os9_delivery_check(uint32_t pc_after) {
    if (!can_take_signal(os9_current_process())) return pc_after;
    cpu.c = 0;
    cpu.pc = pc_after;
    os9_deliver_signal();
    return cpu.pc;
}

// Goes back to the saved pc, not behind its own trap, so pc_after is ignored.
uint32_t sys_rte(uint32_t) {
    os9_process* p = os9_current_process();
    if (!p || p->depth <= 0) fatal_error("F$RTE without signal context");
    const signal_context& ctx = p->contexts[--p->depth];
    std::memcpy(cpu.d, ctx.d, sizeof ctx.d);
    std::memcpy(cpu.a, ctx.a, sizeof ctx.a);
    ccr_unpack(ctx.ccr);
    cpu.sr_high = ctx.sr_high;
    if (p->mask > 0) p->mask--;
    cpu.pc = ctx.pc;
    return ctx.pc;
}

uint32_t sys_icpt(uint32_t pc_after) {
    if (os9_process* p = os9_current_process()) {
        p->handler = cpu.a[0];
        p->handler_a6 = cpu.a[6];
    }
    log_msg(1, "F$Icpt handler %06x a6=%06x", cpu.a[0], cpu.a[6]);
    return sys_ok(pc_after);
}

// Pid 0 means the caller itself. A process signalling itself may enter its handler before the call
// returns.
uint32_t sys_send(uint32_t pc_after) {
    uint32_t pid = cpu.d[0] & 0xFFFF;
    if (pid == 0) pid = os9_current_pid;
    if (!os9_find_process(pid)) return sys_error(E_IPRCID, pc_after);
    os9_queue_signal(pid, cpu.d[1] & 0xFFFF);
    cpu.c = 0;
    return os9_delivery_check(pc_after);
}

// The low word of d1 chooses: 0 clears the mask, 1 adds a level, 0xFFFF removes one but never goes
// below zero, and another value becomes the mask itself. A queued signal can become deliverable
// here, hence the check at the end.
uint32_t sys_sigmask(uint32_t pc_after) {
    if (os9_process* p = os9_current_process()) {
        uint32_t op = cpu.d[1] & 0xFFFF;
        if (op == 0)
            p->mask = 0;
        else if (op == 1)
            p->mask++;
        else if (op == 0xFFFF) {
            if (p->mask != 0) p->mask--;
        } else
            p->mask = int32_t(op);
    }
    cpu.c = 0;
    return os9_delivery_check(pc_after);
}

uint32_t sys_sleep(uint32_t pc_after) {
    os9_process* p = os9_current_process();
    if (!p) return sys_ok(pc_after);
    // The trap and its code word take four bytes, so this is the address of the call itself.
    uint32_t trap = pc_after - 4;
    p->mask = 0;
    // The wake time is fixed only on the first pass. Working it out again at each retry would push
    // it ahead for ever. A d0 of 0 sleeps until a signal comes.
    if (p->sleep_pc != trap) {
        p->sleep_pc = trap;
        p->wake = cpu.d[0] ? cpu.counter + int64_t(cpu.d[0]) * TICK_UNITS : INT64_MAX;
    }
    // The mask was cleared above, so this delivery is certain. sleep_pc must be zero before it, or
    // the next sleep at this trap would take the old wake time.
    if (p->queued > 0 && p->handler) {
        p->sleep_pc = 0;
        cpu.d[0] = 0;
        cpu.c = 0;
        return os9_delivery_check(pc_after);
    }
    if (cpu.counter >= p->wake) {
        p->sleep_pc = 0;
        cpu.d[0] = 0;
        return sys_ok(pc_after);
    }
    // os9_service_timers works out the deadline without looking at wake, so each pass has to pull
    // it forward again.
    if (p->wake < cpu.deadline) cpu.deadline = p->wake;
    return sys_block(pc_after);
}

// ---- events ----

os9_event* os9_new_event(const char* name, int32_t value) {
    for (os9_event& e : os9_events) {
        if (e.in_use) continue;
        e = os9_event{};
        e.in_use = 1;
        std::snprintf(e.name, sizeof e.name, "%s", name);
        e.value = value;
        e.links = 1;
        return &e;
    }
    return nullptr;
}

// Slot 0 becomes 0x10001. The low word is never zero, and event_by_id looks at that word alone.
static uint32_t event_id(const os9_event* e) { return 0x10000u | uint32_t(e - os9_events + 1); }

static os9_event* event_by_id(uint32_t id) {
    // An id of 0 wraps to 0xFFFFFFFF here and fails the bound check.
    uint32_t slot = (id & 0xFFFF) - 1;
    if (slot >= EVENT_SLOTS || !os9_events[slot].in_use) return nullptr;
    return &os9_events[slot];
}

static os9_event* event_by_name(const char* name) {
    for (os9_event& e : os9_events)
        if (e.in_use && strcasecmp(e.name, name) == 0) return &e;
    return nullptr;
}

static bool in_range(int32_t v, int32_t lo, int32_t hi) { return lo <= v && v <= hi; }
// Adds through unsigned, as signed overflow is undefined in C++: 0x7FFFFFFF plus 1 gives the
// lowest negative value.
static int32_t wrap_add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

static uint32_t event_wait(os9_event* e, bool relative, uint32_t pc_after) {
    int32_t lo = int32_t(cpu.d[2]), hi = int32_t(cpu.d[3]);
    if (relative) {
        lo = wrap_add(lo, e->value);
        hi = wrap_add(hi, e->value);
    }
    uint32_t trap = pc_after - 4;
    os9_process* p = os9_current_process();
    if (p) {
        // Remembers the pulse count when the wait begins, so that only a later pulse can end it.
        if (p->wait_pc != trap) {
            p->wait_pc = trap;
            p->pulses_seen = e->pulses;
        }
        p->mask = 0;
    }
    // d1 gets the value before wait_inc is added. With value 1, range 1 to 1 and wait_inc -1, the
    // caller sees 1 and the event drops to 0.
    if (in_range(e->value, lo, hi)) {
        if (p) p->wait_pc = 0;
        cpu.d[1] = uint32_t(e->value);
        e->value = wrap_add(e->value, e->wait_inc);
        return sys_ok(pc_after);
    }
    // A pulse leaves the value alone. If line_event stands at 0 and the wait is for 1 to 1, the
    // next field's pulse ends it with d1 = 1 and the value still 0.
    if (p && e->pulses != p->pulses_seen && in_range(e->pulse_value, lo, hi)) {
        p->wait_pc = 0;
        cpu.d[1] = uint32_t(e->pulse_value);
        return sys_ok(pc_after);
    }
    return sys_block(pc_after);
}

uint32_t sys_event(uint32_t pc_after) {
    // Bit 15 is ignored: 0x8009 pulses just as 9 does.
    uint32_t fn = cpu.d[1] & 0x7FFF;
    char name[32];
    switch (fn) {
    case 0:    // Ev$Link
    case 3: {  // Ev$Delet
        guest_copy_name(cpu.a[0], name, sizeof name);
        os9_event* e = event_by_name(name);
        if (!e) {
            if (trace_on()) log_msg(2, "Ev$%s '%s': not found", fn == 0 ? "Link" : "Delet", name);
            return sys_error(E_EVNF, pc_after);
        }
        if (fn == 3) {
            // line_event keeps its slot: an event created there again is pulsed again.
            *e = os9_event{};
            return sys_ok(pc_after);
        }
        e->links++;
        cpu.d[0] = event_id(e);
        cpu.a[0] = guest_skip_name(cpu.a[0]);
        return sys_ok(pc_after);
    }
    case 2: {  // Ev$Creat
        name[0] = 0;
        if (cpu.a[0]) guest_copy_name(cpu.a[0], name, sizeof name);
        os9_event* e = os9_new_event(name, int32_t(cpu.d[0]));
        if (!e) return sys_error(E_EVFULL, pc_after);
        if (cpu.a[0]) cpu.a[0] = guest_skip_name(cpu.a[0]);
        // The low words are signed, so 0xFFFF is an increment of -1.
        e->wait_inc = int16_t(cpu.d[2]);
        e->sig_inc = int16_t(cpu.d[3]);
        cpu.d[0] = event_id(e);
        log_msg(1, "Ev$Creat '%s' value %d winc %d sinc %d -> %x", e->name, e->value, e->wait_inc, e->sig_inc,
                cpu.d[0]);
        return sys_ok(pc_after);
    }
    case 7:  // Ev$Info
        return sys_error(E_EVBADID, pc_after);
    default:
        break;
    }
    // Tested before the id, so an unknown function gives E_UNKSVC whatever d0 holds.
    if (fn >= 12) {
        log_msg(1, "F$Event function %x not implemented", cpu.d[1] & 0xFFFF);
        return sys_error(E_UNKSVC, pc_after);
    }
    os9_event* e = event_by_id(cpu.d[0]);
    if (!e) return sys_error(E_EVBADID, pc_after);
    switch (fn) {
    case 1: e->links--; break;  // Ev$UnLnk
    case 4: return event_wait(e, false, pc_after);
    case 5: return event_wait(e, true, pc_after);
    case 6: cpu.d[1] = uint32_t(e->value); break;               // Ev$Read
    // No waiter is touched here; event_wait sees the new value when its trap runs again.
    case 8: e->value = wrap_add(e->value, e->sig_inc); break;  // Ev$Signl
    case 9:                                                      // Ev$Pulse
        e->pulses++;
        e->pulse_value = int32_t(cpu.d[2]);
        break;
    case 10:  // Ev$Set
        cpu.d[1] = uint32_t(e->value);
        e->value = int32_t(cpu.d[2]);
        break;
    case 11:  // Ev$SetR
        cpu.d[1] = uint32_t(e->value);
        e->value = wrap_add(e->value, int32_t(cpu.d[2]));
        break;
    }
    return sys_ok(pc_after);
}

// ---- alarms ----

uint32_t sys_alarm(uint32_t pc_after) {
    // Function 0 deletes the alarm in d0, and succeeds even if there is none. Function 2 sets a
    // cyclic alarm, other values a one-shot.
    uint32_t fn = cpu.d[1] & 0xFFFF;
    if (fn == 0) {
        for (os9_alarm& a : os9_alarms)
            if (a.in_use && (cpu.d[0] == 0 || a.id == cpu.d[0])) a = os9_alarm{};
        return sys_ok(pc_after);
    }
    os9_alarm* slot = nullptr;
    for (os9_alarm& a : os9_alarms)
        if (!a.in_use) {
            slot = &a;
            break;
        }
    if (!slot) return sys_error(E_MEMFUL, pc_after);
    uint32_t d3 = cpu.d[3];
    // With the top bit set, the rest counts steps of 15625 counter units: 0x80000100 is 256 steps,
    // or 4,000,000 units. Otherwise d3 is in ticks.
    int64_t t = (d3 & 0x80000000u) ? int64_t(d3 & 0x7FFFFFFFu) * 15625 : int64_t(d3) * TICK_UNITS;
    // A period of 0 marks a one-shot, so a cyclic alarm needs at least 1.
    if (t < 1) t = 1;
    *slot = os9_alarm{};
    slot->in_use = 1;
    slot->owner = os9_current_pid;
    slot->id = os9_next_alarm_id++;
    slot->signal = cpu.d[2] & 0xFFFF;
    slot->due = cpu.counter + t;
    slot->period = fn == 2 ? t : 0;
    if (slot->due < cpu.deadline) cpu.deadline = slot->due;
    cpu.d[0] = slot->id;
    if (trace_on()) log_msg(2, "F$Alarm fn %u sig %u t %x -> id %u", fn, slot->signal, d3, slot->id);
    return sys_ok(pc_after);
}

// An alarm fires at most once per call, and its next time counts from the last due time, so
// lateness does not add up. Due at 1000 with period 300 and the counter at 1700, it fires and
// moves to 1300, which is still due at the next call.
void os9_fire_alarms() {
    for (os9_alarm& a : os9_alarms) {
        if (!a.in_use || cpu.counter < a.due) continue;
        os9_queue_signal(a.owner, a.signal);
        if (a.period)
            a.due += a.period;
        else
            a = os9_alarm{};
    }
}
