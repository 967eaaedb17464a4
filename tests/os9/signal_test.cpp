// Signals and intercept handlers, F$Sleep, events and alarms.
#include "tests/os9/kernel_fixture.h"

namespace {
using namespace kt;

constexpr uint32_t HANDLER = 0x0e4000;
// Differs from the A6 that set_handler leaves in the register, so a delivery that failed to load
// the handler's own A6 would show.
constexpr uint32_t HANDLER_A6 = 0x158000;

// F$Icpt takes the handler address in A0 and its data pointer in A6. A6 is changed afterwards, as
// the program and the handler need not share it.
void set_handler() {
    cpu.a[0] = HANDLER;
    cpu.a[6] = HANDLER_A6;
    sys(0x09);
    cpu.a[6] = 0x148000;
}

os9_process& main_process() { return os9_processes[MAIN_SLOT]; }

// Delivery saves the registers as a context, raises the mask and enters the handler with the
// signal in D1. F$RTE puts the context back and returns the interrupted address. The test goes
// through that cycle once in detail and then checks that signals 6 and 7 follow in order.
TEST(Signals, DeliveryIsFirstInFirstOutAndRteRestoresTheContext) {
    kernel_machine m;
    set_handler();
    EXPECT_NE(m.log_text().find("F$Icpt handler 0e4000 a6=158000"), std::string::npos);
    for (uint32_t s : {5u, 6u, 7u}) os9_queue_signal(1, s);
    for (int i = 0; i < 8; i++) { cpu.d[i] = 0x10 + i; cpu.a[i] = 0x3f0000 + 4 * i; }
    cpu.pc = 0x0e1234;
    cpu.x = 1; cpu.n = 0; cpu.z = 1; cpu.v = 0; cpu.c = 1;
    cpu.sr_high = 0x20;
    EXPECT_EQ(os9_deliver_signal(), 1);
    EXPECT_EQ(cpu.pc, HANDLER);
    EXPECT_EQ(cpu.d[1], 5u);
    EXPECT_EQ(cpu.a[6], HANDLER_A6);
    // The handler runs on the interrupted stack, 80 bytes lower; A7 was 0x3f0000 + 28 = 0x3f001c.
    EXPECT_EQ(cpu.a[7], 0x3f001cu - 80);
    EXPECT_EQ(main_process().mask, 1);
    EXPECT_EQ(main_process().depth, 1);
    EXPECT_EQ(os9_deliver_signal(), 0);  // masked until F$RTE

    // The handler spoils a register, the flags and the high status byte, so the checks below see
    // restored values and not untouched ones.
    cpu.d[3] = 0xdead;
    cpu.x = cpu.z = cpu.c = 0;
    cpu.sr_high = 0;
    EXPECT_EQ(sys(0x1e), 0x0e1234u);
    for (int i = 0; i < 8; i++) { EXPECT_EQ(cpu.d[i], 0x10u + i); EXPECT_EQ(cpu.a[i], 0x3f0000u + 4 * i); }
    // X is 0x10, Z is 0x04 and C is 0x01, together 0x15.
    EXPECT_EQ(ccr_pack(), 0x15);
    EXPECT_EQ(cpu.sr_high, 0x20);
    EXPECT_EQ(main_process().mask, 0);
    EXPECT_EQ(main_process().depth, 0);
    // The next ones follow in order.
    EXPECT_EQ(os9_deliver_signal(), 1);
    EXPECT_EQ(cpu.d[1], 6u);
    sys(0x1e);
    EXPECT_EQ(os9_deliver_signal(), 1);
    EXPECT_EQ(cpu.d[1], 7u);
    sys(0x1e);
    EXPECT_EQ(os9_deliver_signal(), 0);
    EXPECT_THROW(sys(0x1e), bztest::fatal_stop);  // no context left
}

// The queue takes 64 signals. Of the 70 sent, 0 to 63 stay and the newest six are dropped.
// Contexts nest 16 deep; a seventeenth delivery is fatal, as there is no place to save the
// registers.
TEST(Signals, QueueLimitsAndNestingLimit) {
    kernel_machine m;
    for (uint32_t s = 0; s < 70; s++) os9_queue_signal(1, s);
    EXPECT_EQ(main_process().queued, 64u);
    EXPECT_EQ(main_process().signal_queue[63], 63u);
    os9_queue_signal(9, 1);  // no such process: dropped
    // Without a handler nothing is delivered.
    EXPECT_EQ(os9_deliver_signal(), 0);
    set_handler();
    for (int depth = 0; depth < 16; depth++) {
        // Delivery sets the mask to 1, so without this line the second round would deliver
        // nothing.
        main_process().mask = 0;  // a handler that lowers its own mask
        EXPECT_EQ(os9_deliver_signal(), 1);
    }
    main_process().mask = 0;
    try {
        os9_deliver_signal();
        ADD_FAILURE();
    } catch (const bztest::fatal_stop& e) {
        EXPECT_STREQ(e.what(), "signal context overflow");
    }
}

// F$Send looks up the low word of D0 and queues the signal, and if the target can take one, the
// call itself enters the handler. An unknown process gives error 0xE0 in the low word of D1, with
// the high word kept.
TEST(Signals, SendQueuesAndDeliversAtOnce) {
    kernel_machine m;
    cpu.d[0] = 9;
    cpu.d[1] = 0x77770003;
    sys(0x08);
    EXPECT_EQ(cpu.c, 1);
    EXPECT_EQ(cpu.d[1], 0x777700E0u);
    EXPECT_EQ(main_process().queued, 0u);
    // No handler yet: queued only.
    cpu.d[0] = 0;
    cpu.d[1] = 3;
    EXPECT_EQ(sys(0x08), PC_AFTER);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(main_process().queued, 1u);
    set_handler();
    cpu.d[0] = 0x10001;  // pid 1 in the low word
    cpu.d[1] = 4;
    cpu.c = 1;
    EXPECT_EQ(sys(0x08), HANDLER);
    EXPECT_EQ(cpu.d[1], 3u);  // the older signal first
    const signal_context& ctx = main_process().contexts[0];
    // The context describes the finished call: it resumes after the trap with carry clear,
    // although carry was set before, and D1 still holds the signal that was sent. That signal, 4,
    // stays queued behind the older 3.
    EXPECT_EQ(ctx.pc, PC_AFTER);
    EXPECT_EQ(ctx.ccr & 1, 0);
    EXPECT_EQ(ctx.d[1], 4u);
}

// The low word of D1 decides: 0 clears the mask, 1 adds one, and 0xFFFF takes one off but stops at
// 0. The last row has 0x1234 in the high word, which is ignored, so it counts as 0.
TEST(Signals, SigMaskOperations) {
    kernel_machine m;
    struct { int32_t before; uint32_t op; int32_t after; } rows[] = {
        {3, 0, 0}, {3, 1, 4}, {3, 0xFFFF, 2}, {0, 0xFFFF, 0}, {0, 5, 5}, {2, 0x12340000, 0},
    };
    for (auto& r : rows) {
        main_process().mask = r.before;
        cpu.d[1] = r.op;
        EXPECT_EQ(sys(0x57), PC_AFTER);
        EXPECT_EQ(main_process().mask, r.after) << r.before << " " << r.op;
    }
    // Lowering the mask to 0 with a signal waiting delivers it.
    set_handler();
    os9_queue_signal(1, 8);
    // With the mask at 1, taking one off reaches 0, and the waiting signal is delivered by
    // F$SigMask itself.
    main_process().mask = 1;
    cpu.d[1] = 0xFFFF;
    EXPECT_EQ(sys(0x57), HANDLER);
    EXPECT_EQ(cpu.d[1], 8u);
}

// A tick is 40,000 units, so 10 ticks from 1000 end at 401000. The call lowers the later deadline
// to that time, moves the counter there and returns its own trap address. It also clears the mask,
// so that a signal can end the sleep.
TEST(Signals, SleepBlocksUntilItsTimeAndLowersTheDeadline) {
    kernel_machine m;
    cpu.counter = 1000;
    cpu.deadline = 900000;
    cpu.d[0] = 10;
    main_process().mask = 2;
    EXPECT_EQ(sys(0x0a), TRAP_PC);
    EXPECT_EQ(main_process().mask, 0);
    EXPECT_EQ(cpu.deadline, 401000);
    EXPECT_EQ(cpu.counter, 401000);
    EXPECT_EQ(cpu.event_pending, 1u);
    // The repeat keeps the wake time; an earlier deadline first.
    cpu.counter = 300000;
    cpu.deadline = 350000;
    cpu.d[0] = 10;
    EXPECT_EQ(sys(0x0a), TRAP_PC);
    EXPECT_EQ(cpu.counter, 350000);
    cpu.d[0] = 10;
    cpu.counter = 401000;
    cpu.c = 1;
    EXPECT_EQ(sys(0x0a), PC_AFTER);
    EXPECT_EQ(cpu.d[0], 0u);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(main_process().sleep_pc, 0u);
    // Bit 31 means nothing here: 0x80000100 ticks is as good as forever.
    cpu.d[0] = 0x80000100;
    cpu.deadline = INT64_MAX - 1;
    EXPECT_EQ(sys(0x0a), TRAP_PC);
    // The product is formed in 64 bits; the tick count alone already fills 32.
    EXPECT_EQ(main_process().wake, 401000 + int64_t(0x80000100u) * 40000);
}

TEST(Signals, SignalDuringSleepEndsTheSleepAfterTheHandler) {
    kernel_machine m;
    os9_init_timers();
    set_handler();
    // Zero ticks means sleeping until a signal arrives, so the wake time is the largest possible
    // one.
    cpu.d[0] = 0;
    EXPECT_EQ(sys(0x0a), TRAP_PC);
    EXPECT_EQ(main_process().wake, INT64_MAX);
    // The run loop sits at the trap when the service delivers.
    cpu.pc = TRAP_PC;
    os9_queue_signal(1, 2);
    os9_service();
    EXPECT_EQ(cpu.pc, HANDLER);
    EXPECT_EQ(main_process().sleep_pc, 0u);
    // The handler leaves D0 and carry dirty. The values seen after F$RTE must be those of a
    // completed sleep: D0 = 0, carry clear and the address after the trap.
    cpu.d[0] = 0x99;
    cpu.c = 1;
    EXPECT_EQ(sys(0x1e), PC_AFTER);
    EXPECT_EQ(cpu.d[0], 0u);
    EXPECT_EQ(cpu.c, 0);

    // A signal already queued when the sleep begins is delivered by the call itself.
    os9_queue_signal(1, 3);
    // The mask would hold the signal back, but F$Sleep clears it first and then finds the signal.
    // The saved D0 is 0, not the 50 ticks asked for.
    main_process().mask = 1;
    cpu.d[0] = 50;
    EXPECT_EQ(sys(0x0a), HANDLER);
    EXPECT_EQ(main_process().contexts[0].pc, PC_AFTER);
    EXPECT_EQ(main_process().contexts[0].d[0], 0u);
    EXPECT_EQ(main_process().sleep_pc, 0u);
}

// A signal that arrives inside a handler stays queued while the mask is up. F$RTE lowers the mask
// but returns to the interrupted code first; the next service makes the delivery.
TEST(Signals, SignalQueuedWhileMaskedWaitsForTheServiceAfterRte) {
    kernel_machine m;
    os9_init_timers();
    set_handler();
    os9_queue_signal(1, 1);
    cpu.pc = 0x0e1000;
    os9_service();
    EXPECT_EQ(cpu.pc, HANDLER);
    os9_queue_signal(1, 2);
    os9_service();
    EXPECT_EQ(main_process().queued, 1u);  // masked inside the handler
    sys(0x1e);
    EXPECT_EQ(main_process().queued, 1u);  // F$RTE itself delivers nothing
    os9_service();
    EXPECT_EQ(cpu.pc, HANDLER);
    EXPECT_EQ(cpu.d[1], 2u);
}

// ---- events ----

uint32_t event_call(uint32_t fn, uint32_t d0 = 0, uint32_t d2 = 0, uint32_t d3 = 0, uint32_t a0 = 0) {
    cpu.d[0] = d0;
    // The function number is the low word. The marker in the high word lets the tests check that
    // it is ignored on the way in and kept when an error code is written.
    cpu.d[1] = 0xABCD0000u | fn;
    cpu.d[2] = d2;
    cpu.d[3] = d3;
    cpu.a[0] = a0;
    return sys(0x53);
}

// An id has the slot number plus one in its low word, so slot 1 gives 0x10002. The value is a full
// 32-bit number, while the increment 0xFFFF is a signed word, -1. The name ends at the space,
// which leaves A0 at 0x4004.
TEST(Events, CreateLinkDeleteAndErrors) {
    kernel_machine m;
    bztest::poke_string(0x4000, "Sync more");
    event_call(2, 0x10002, 0xFFFF, 2, 0x4000);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.d[0], 0x10002u);  // slot 0 holds "line_event"
    EXPECT_EQ(cpu.a[0], 0x4004u);
    const os9_event& e = os9_events[1];
    EXPECT_EQ(e.value, 0x10002);
    EXPECT_EQ(e.wait_inc, -1);
    EXPECT_EQ(e.sig_inc, 2);
    EXPECT_EQ(e.links, 1u);
    EXPECT_NE(m.log_text().find("Ev$Creat 'Sync' value 65538 winc -1 sinc 2 -> 10002"), std::string::npos);

    bztest::poke_string(0x4000, "SYNC");
    event_call(0, 0, 0, 0, 0x4000);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.d[0], 0x10002u);
    EXPECT_EQ(cpu.a[0], 0x4004u);
    EXPECT_EQ(e.links, 2u);
    event_call(1, 0x10002);
    EXPECT_EQ(e.links, 1u);
    // The high word of an id is not looked at; bad ids and Ev$Info give 166.
    event_call(6, 0x77770002);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.d[1], 0x10002u);
    // These fail for different reasons: a low word of 0 names no slot, 0x11 = 17 lies beyond the
    // 16 slots, and 3 is a slot that is not in use.
    for (uint32_t id : {0x10000u, 0x10011u, 0x10003u}) {
        event_call(6, id);
        EXPECT_EQ(cpu.c, 1);
        EXPECT_EQ(cpu.d[1], 0xABCD0000u | 166) << std::hex << id;
    }
    event_call(7, 0x10002);
    EXPECT_EQ(d1_error(), 166);
    event_call(12, 0x10002);
    EXPECT_EQ(d1_error(), 208);
    event_call(0x8006, 0x10002);  // bit 15 is ignored
    EXPECT_EQ(cpu.c, 0);

    event_call(3, 0, 0, 0, 0x4000);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(os9_events[1].in_use, 0u);
    event_call(0, 0, 0, 0, 0x4000);
    EXPECT_EQ(d1_error(), 167);
    event_call(3, 0, 0, 0, 0x4000);
    EXPECT_EQ(d1_error(), 167);

    // Sixteen slots; an unnamed event when A0 is 0.
    for (int i = 1; i < 16; i++) {
        event_call(2, 0, 0, 0, 0);
        EXPECT_EQ(cpu.c, 0);
    }
    EXPECT_STREQ(os9_events[15].name, "");
    event_call(2);
    EXPECT_EQ(d1_error(), 168);
}

// The rows build on each other, since the event keeps its value: 5 becomes 3 through the signal
// increment -2, then 40 is set, then 2 is added to make 42. The two set calls return the value
// from before the change in D1.
TEST(Events, ValueCallsUseTheIncrements) {
    kernel_machine m;
    event_call(2, 5, 3, -2u);
    uint32_t id = cpu.d[0];
    struct { uint32_t fn, d2; int32_t d1_after, value_after; } rows[] = {
        {6, 0, 5, 5},      // Ev$Read
        {8, 0, -1, 3},     // Ev$Signl: sig_inc -2, D1 unchanged
        {10, 40, 3, 40},   // Ev$Set
        {11, 2, 40, 42},   // Ev$SetR
        {9, 7, -1, 42},    // Ev$Pulse leaves the value
    };
    for (auto& r : rows) {
        event_call(r.fn, id, r.d2);
        EXPECT_EQ(cpu.c, 0);
        uint32_t d1 = r.d1_after == -1 ? 0xABCD0000u | r.fn : uint32_t(r.d1_after);  // -1: D1 unchanged
        EXPECT_EQ(cpu.d[1], d1) << r.fn;
        EXPECT_EQ(os9_events[1].value, r.value_after) << r.fn;
    }
    EXPECT_EQ(os9_events[1].pulses, 1u);
    EXPECT_EQ(os9_events[1].pulse_value, 7);
}

// A wait succeeds when the value lies in the range from D2 to D3, or when a pulse made after the
// wait began does. Otherwise it returns its own trap address and is tried again. The field wait_pc
// marks a wait in progress and is 0 again after success.
TEST(Events, WaitSucceedsInRangeOrOnANewPulseAndBlocksOtherwise) {
    kernel_machine m;
    event_call(2, 5, 10, 0);
    uint32_t id = cpu.d[0];
    // In range: D1 := value, value += wait_inc.
    event_call(4, id, 0, 5);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.d[1], 5u);
    EXPECT_EQ(os9_events[1].value, 15);
    // Ev$WaitR [1,1] on 15 waits for 16.
    main_process().mask = 3;
    // Blocking moves the counter to the nearest deadline, so 777 must turn up there.
    cpu.deadline = 777;
    EXPECT_EQ(event_call(5, id, 1, 1), TRAP_PC);
    EXPECT_EQ(main_process().mask, 0);
    EXPECT_EQ(main_process().wait_pc, TRAP_PC);
    EXPECT_EQ(cpu.counter, 777);
    os9_events[1].value = 16;
    // Relative to the value at each attempt: 16 is now outside [17, 17].
    EXPECT_EQ(event_call(5, id, 1, 1), TRAP_PC);
    os9_events[1].value = 15;
    EXPECT_EQ(event_call(4, id, 16, 16), TRAP_PC);
    os9_events[1].value = 16;
    EXPECT_EQ(event_call(4, id, 16, 16), PC_AFTER);
    EXPECT_EQ(main_process().wait_pc, 0u);

    // A pulse before the wait began is not seen; one during it is.
    os9_events[1].value = 0;
    event_call(9, id, 1);
    // The first attempt starts the wait after a pulse that would have matched. The second shows
    // that repeating the call does not bring the old pulse into view.
    EXPECT_EQ(event_call(4, id, 1, 1), TRAP_PC);
    EXPECT_EQ(event_call(4, id, 1, 1), TRAP_PC);
    event_call(9, id, 2);
    EXPECT_EQ(event_call(4, id, 1, 1), TRAP_PC);  // its value is out of range
    event_call(9, id, 1);
    EXPECT_EQ(event_call(4, id, 1, 1), PC_AFTER);
    EXPECT_EQ(cpu.d[1], 1u);
    EXPECT_EQ(os9_events[1].value, 0);  // no increment for a pulse
    event_call(4, 0x10009, 0, 0);
    EXPECT_EQ(d1_error(), 166);
}

// ---- alarms ----

uint32_t alarm_call(uint32_t fn, uint32_t id, uint32_t sig, uint32_t t) {
    // D0 names the alarm for a deletion, where 0 means every alarm. D1 selects the function: 0
    // deletes, 1 sets a single alarm, 2 a cyclic one. After a creation D0 holds the new id, which
    // is what the function returns.
    cpu.d[0] = id;
    cpu.d[1] = fn;
    cpu.d[2] = sig;
    cpu.d[3] = t;
    sys(0x56);
    return cpu.d[0];
}

// With bit 31 set, a time counts in 256ths of a second: 0x100 of them are 4,000,000 units. Without
// it the time is in ticks, so 3 gives 120000. The signal is the low word of D2, and a time of 0
// still becomes one unit.
TEST(Alarms, TimesIdsCyclesAndDeletion) {
    kernel_machine m;
    os9_init_timers();
    cpu.counter = 0;
    EXPECT_EQ(alarm_call(1, 0, 0x10021, 0x80000100), 1u);  // one second
    EXPECT_EQ(os9_alarms[0].due, 4000000);
    EXPECT_EQ(os9_alarms[0].signal, 0x21u);
    EXPECT_EQ(alarm_call(1, 0, 0x22, 0), 2u);  // at least one unit
    EXPECT_EQ(os9_alarms[1].due, 1);
    EXPECT_EQ(cpu.deadline, 1);
    EXPECT_EQ(alarm_call(2, 0, 0x23, 3), 3u);  // cyclic, 3 ticks
    EXPECT_EQ(os9_alarms[2].period, 120000);

    // The alarm due at 1 queues its signal and frees its entry. The deadline then falls back to
    // the first sector at 53333.
    cpu.counter = 1;
    os9_service_timers();
    EXPECT_EQ(main_process().queued, 1u);
    EXPECT_EQ(os9_alarms[1].in_use, 0u);
    EXPECT_EQ(cpu.deadline, 53333);
    // The cyclic alarm fires every period; the service's deadline follows it.
    for (int64_t t : {120000, 240000, 360000}) {
        cpu.counter = t;
        os9_service_timers();
    }
    // One signal came from the single alarm and three from the cyclic one, whose next time is
    // 360000 + 120000 = 480000. No handler is set, so they stay in the queue.
    EXPECT_EQ(main_process().queued, 4u);
    EXPECT_EQ(os9_alarms[2].due, 480000);

    alarm_call(0, 3, 0, 0);  // delete by id
    EXPECT_EQ(os9_alarms[2].in_use, 0u);
    EXPECT_EQ(os9_alarms[0].in_use, 1u);
    alarm_call(2, 0, 1, 1);
    alarm_call(0, 0, 0, 0);  // delete all
    for (const os9_alarm& a : os9_alarms) EXPECT_EQ(a.in_use, 0u);
    // Ids 1 to 4 have been given out by now. Deleting the alarms does not start the numbering
    // again, so an old id cannot name a new alarm.
    EXPECT_EQ(alarm_call(1, 0, 1, 1), 5u);  // ids keep growing
    // Fifteen more alarms fill the 16 entries, so the next request gets error 207.
    for (int i = 1; i < 16; i++) alarm_call(1, 0, 1, 1);
    cpu.d[1] = 0xABCD0000 | 1;
    cpu.d[3] = 1;
    sys(0x56);
    EXPECT_EQ(cpu.c, 1);
    EXPECT_EQ(d1_error(), 207);
}

// The alarms are set in the order 3, 1, 2 ticks and must fire by time. The loop jumps from
// deadline to deadline, which also stops at sectors and fields, and collects what was added to the
// queue at each stop.
TEST(Alarms, FireInTimeOrderWithSignalsForTheirOwner) {
    kernel_machine m;
    os9_init_timers();
    cpu.counter = 0;
    alarm_call(1, 0, 30, 3);
    alarm_call(1, 0, 10, 1);
    alarm_call(1, 0, 20, 2);
    std::vector<uint32_t> order;
    while (order.size() < 3) {
        cpu.counter = cpu.deadline;
        uint32_t before = main_process().queued;
        os9_service_timers();
        for (uint32_t i = before; i < main_process().queued; i++) order.push_back(main_process().signal_queue[i]);
        // The last alarm is due at 120000; passing 200000 means that one was lost, and the loop
        // ends instead of running on.
        ASSERT_LT(cpu.counter, 200000);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{10, 20, 30}));
}

}  // namespace
