// The test routines of the streaming tests: callbacks that record what they were given, the
// process's intercept routine (the game's passes the play signals on the same way), a sleep
// for the main loop and a stand-in for the C library's modloadp that loads with F$Load.
#include "os9/kernel.h"
#include "runtime/recomp.h"
#include "tests/stream/stream_fixture.h"

namespace dstest_routines {
constexpr guest_module this_module = module_test;
using namespace dstest;

void record(uint32_t id, uint32_t arg, uint32_t log = LOG) {
    uint32_t n = guest_rl(log);
    const os9_process* p = os9_current_process();
    guest_wl(log + 4 + 12 * n, id);
    guest_wl(log + 8 + 12 * n, arg);
    guest_wl(log + 12 + 12 * n, p ? uint32_t(p->depth) : 0);
    guest_wl(log, n + 1);
}

#define CALLBACK_ROUTINE(ident, pc, id)                                                            \
    BZ_ROUTINE(ident, #ident, ident##_LABELS) {                                                    \
        BZ_ENTRY(ident##_LABELS);                                                                  \
        BZ_LABEL(start, 1);                                                                        \
        record(id, cpu.d[0]);                                                                      \
        BZ_RTS();                                                                                  \
    }
#define buffer_cb_LABELS(X) X(start, BUFFER_CB)
#define trigger_cb_LABELS(X) X(start, TRIGGER_CB)
#define end_cb_LABELS(X) X(start, END_CB_R)
#define error_cb_LABELS(X) X(start, ERROR_CB)
CALLBACK_ROUTINE(buffer_cb, BUFFER_CB, ID_BUFFER)
CALLBACK_ROUTINE(trigger_cb, TRIGGER_CB, ID_TRIGGER)
CALLBACK_ROUTINE(end_cb, END_CB_R, ID_END)
CALLBACK_ROUTINE(error_cb, ERROR_CB, ID_ERROR)

// Records its argument, then queues BUFFER_CB with the argument + 1.
#define QUEUE_CB_LABELS(X) X(start, QUEUE_CB) X(queued, QUEUE_CB + 8)
BZ_ROUTINE(queue_cb, "queue_cb", QUEUE_CB_LABELS) {
    BZ_ENTRY(QUEUE_CB_LABELS);
    BZ_LABEL(start, 4);
    record(ID_QUEUE, cpu.d[0]);
    guest_push32(cpu.d[1]);
    cpu.d[1] = cpu.d[0] + 1;
    cpu.d[0] = BUFFER_CB;
    BZ_CALL_PC(DISPATCH, queued);
    BZ_LABEL(queued, 2);
    cpu.d[1] = guest_pop32();
    BZ_RTS();
}

// The intercept routine: D1 = the signal; 0xFF00 + n, 0xFE00 + n, 0xFD00 + n and 0xFC00 go to
// the video, audio, data and PCB handlers with D0 = the signal and D1 = 0; then F$RTE.
#define INTERCEPT_LABELS(X) X(start, INTERCEPT) X(handled, INTERCEPT + 0x10) X(rte, INTERCEPT + 0x20)
BZ_ROUTINE(intercept, "intercept", INTERCEPT_LABELS) {
    BZ_ENTRY(INTERCEPT_LABELS);
    BZ_LABEL(start, 6);
    {
        record(ID_SIGNAL, cpu.d[1], SIGNAL_LOG);
        uint32_t handler = 0;
        switch (cpu.d[1] & 0xFF00) {
        case 0xFF00: handler = VIDEO_HANDLER; break;
        case 0xFE00: handler = AUDIO_HANDLER; break;
        case 0xFD00: handler = DATA_HANDLER; break;
        case 0xFC00: handler = PCB_HANDLER; break;
        }
        if (!handler) goto rte;
        cpu.d[0] = cpu.d[1];
        cpu.d[1] = 0;
        BZ_CALL_PC(handler, handled);
    }
    BZ_LABEL(handled, 0);
    BZ_TRAP0_LAST(rte, 0x1e);
}

// One tick of F$Sleep.
#define SLEEP_LABELS(X) X(start, SLEEP) X(sleep, SLEEP + 2) X(woken, SLEEP + 6)
BZ_ROUTINE(sleep_tick, "sleep_tick", SLEEP_LABELS) {
    BZ_ENTRY(SLEEP_LABELS);
    BZ_LABEL(start, 1);
    cpu.d[0] = 1;
    BZ_TRAP0(sleep, 0x0a, woken);
    BZ_LABEL(woken, 1);
    BZ_RTS();
}

// modloadp (D0 = name): F$Load; D0 = the module header or -1 with errno.
#define MODLOADP_LABELS(X) X(start, 0x117c0e) X(load, 0x117c20) X(loaded, 0x117c24)
BZ_ROUTINE(modloadp_stand_in, "modloadp", MODLOADP_LABELS) {
    BZ_ENTRY(MODLOADP_LABELS);
    BZ_LABEL(start, 3);
    bz::movem_push(0x0702);
    cpu.a[0] = cpu.d[0];
    cpu.d[0] = 0;
    BZ_TRAP0(load, 0x01, loaded);
    BZ_LABEL(loaded, 3);
    if (cpu.c) {
        guest_wl(bz::static_addr(ERRNO), cpu.d[1]);
        cpu.d[0] = 0xFFFFFFFFu;
    } else {
        cpu.d[0] = cpu.a[2];
    }
    bz::movem_pop(0x0702);
    BZ_RTS();
}
}  // namespace dstest_routines
