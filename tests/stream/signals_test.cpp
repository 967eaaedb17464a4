// The play signal handlers on prepared channel records: a full PCL refilled from the spare,
// the descriptor's callback run at once or queued, the ring moved on; a record past the table
// and a null current descriptor; the PCB's trigger, end-of-record and error callbacks.
#include "tests/stream/stream_fixture.h"

namespace {
using namespace dstest;
using bztest::call_c;

struct kind {
    const char* name;
    uint32_t handler;
    uint16_t signal;
    uint32_t ring, pcl, desc, spare, decode, counter;
    uint16_t queue_bit;
};
const kind KINDS[] = {
    {"video", VIDEO_HANDLER, 0xFF00, 4, 256, 268, 280, 292, VCOUNT, 0x0002},
    {"audio", AUDIO_HANDLER, 0xFE00, 88, 260, 272, 284, 300, ACOUNT, 0x0004},
    {"data", DATA_HANDLER, 0xFD00, 172, 264, 276, 288, 308, DCOUNT, 0x0008},
};
constexpr uint32_t SEQ = 0x320000;

// Record n's kind: its first PCL completed (ctrl, coding, filled), descriptor 0 (callback,
// argument 0x70 + i) current, descriptor 1 next, descriptor 2 the spare (size 0, buffer 2).
uint32_t setup_kind(const kind& k, uint32_t n, uint32_t callback) {
    call_c(INIT, {1, 1});
    call_c(DISPATCHER_INIT, {0x80});
    const uint32_t rec = record(n), pcl = rec + k.ring;
    guest_wb(pcl, 0x81);
    guest_wb(pcl + 3, 0x22);
    guest_wl(pcl + 10, buffer(7));
    guest_wl(pcl + 14, 4);
    guest_wl(pcl + 24, 4 * 2324);
    make_desc(0, 1, buffer(0), 0, callback, 0x70);
    make_desc(1, -1, buffer(1), 0, callback, 0x71);
    make_desc(2, -1, buffer(2), 0, callback, 0x72);
    guest_wl(rec + k.pcl, pcl);
    guest_wl(rec + k.desc, desc(0));
    guest_wl(rec + k.spare, desc(2));
    poke_bytes(SEQ, {0x00, 0x09});
    call_c(INIT_DECODE, {SEQ, rec + k.decode});
    return pcl;
}
uint32_t run_handler(const kind& k, uint32_t n) {
    uint32_t d0 = call_c(k.handler, {k.signal + n, 0});
    EXPECT_EQ(cpu.a[0], 0xa0a0a0a0u);
    EXPECT_EQ(cpu.a[1], 0xa1a1a1a1u);
    return d0;
}

TEST(PclSignals, AFullPclTakesTheSpareAndTheCallbackRunsAtOnce) {
    for (const kind& k : KINDS) {
        SCOPED_TRACE(k.name);
        both([] { prepare(); }, [&](std::vector<uint64_t>& seen) {
            const uint32_t pcl = setup_kind(k, 2, BUFFER_CB);
            run_handler(k, 2);
            const uint32_t rec = record(2);
            EXPECT_EQ(guest_rl(S(SIGCOUNT)), 1u);
            EXPECT_EQ(guest_rl(S(ERRCOUNT)), 1u) << "completed with bit 7";
            EXPECT_EQ(guest_rb(pcl), 0u);
            EXPECT_EQ(guest_rl(pcl + 24), 0u);
            EXPECT_EQ(guest_rl(pcl + 14), 9u) << "the next size of the sequence";
            EXPECT_EQ(guest_rl(pcl + 10), buffer(2));
            EXPECT_EQ(guest_rl(S(k.counter)), 1u);
            EXPECT_EQ(guest_rl(rec + k.spare), 0u);
            EXPECT_EQ(guest_rb(desc(0) + 20), 0x81u);
            EXPECT_EQ(guest_rb(desc(0) + 21), 0x22u);
            EXPECT_EQ(read_log(), (std::vector<log_entry>{{ID_BUFFER, 0x70, 0}}));
            EXPECT_EQ(guest_rl(rec + k.pcl), pcl + 28);
            EXPECT_EQ(guest_rl(rec + k.desc), desc(1));
            append_log(seen);
        });
    }
}

// Without a spare the PCL is left as the play filled it; a callback of 0 is neither run nor
// queued; with the kind's mode bit the callback is queued.
TEST(PclSignals, NoSpareNoCallbackAndQueuedCallbacks) {
    for (const kind& k : KINDS) {
        SCOPED_TRACE(k.name);
        both([] { prepare(); }, [&](std::vector<uint64_t>& seen) {
            uint32_t pcl = setup_kind(k, 0, 0);
            guest_wl(record(0) + k.spare, 0);
            run_handler(k, 0);
            EXPECT_EQ(guest_rl(S(SIGCOUNT)), 1u);
            EXPECT_EQ(guest_rl(S(ERRCOUNT)), 0u);
            EXPECT_EQ(guest_rb(pcl), 0x81u);
            EXPECT_EQ(guest_rl(pcl + 24), 4u * 2324);
            EXPECT_EQ(guest_rl(pcl + 10), buffer(7));
            EXPECT_EQ(guest_rl(S(k.counter)), 0u);
            EXPECT_TRUE(read_log().empty());
            EXPECT_EQ(guest_rl(S(RWRITE)), guest_rl(S(RREAD)));
            EXPECT_EQ(guest_rl(record(0) + k.pcl), pcl + 28);
            EXPECT_EQ(guest_rl(record(0) + k.desc), desc(1));

            // The next one with the kind's mode bit (and the other kinds' bits clear).
            guest_ww(S(MODE), k.queue_bit);
            call_c(BUFFER_INIT, {desc(1), 0, buffer(1), 0, BUFFER_CB, 0x71});
            run_handler(k, 0);
            EXPECT_TRUE(read_log().empty()) << "queued, not run";
            const uint32_t slot = guest_rl(S(RSTART));
            EXPECT_EQ(guest_rl(slot), BUFFER_CB);
            EXPECT_EQ(guest_rl(slot + 4), 0x71u);
            EXPECT_EQ(guest_rl(S(RWRITE)), slot + 8);
            call_c(DISPATCH_EXECUTE, {8});
            EXPECT_EQ(read_log(), (std::vector<log_entry>{{ID_BUFFER, 0x71, 0}}));
            EXPECT_EQ(guest_rl(record(0) + k.pcl), pcl + 56);
            EXPECT_EQ(guest_rl(record(0) + k.desc), 0u);
            append_log(seen);
        });
    }
}

// A record index above 3 is ignored; a null current descriptor writes nothing through it and
// runs no callback, while the ring still moves on.
TEST(PclSignals, ARecordPastTheTableAndANullDescriptor) {
    for (const kind& k : KINDS) {
        SCOPED_TRACE(k.name);
        both([] { prepare(); }, [&](std::vector<uint64_t>& seen) {
            uint32_t pcl = setup_kind(k, 3, BUFFER_CB);
            for (uint32_t a = 0; a < 32; a++) guest_wb(a, 0x5A);
            for (uint32_t a = S(VCOUNT); a < S(CHANNELS) + 4; a++) guest_wb(a, 0x3C);
            run_handler(k, 4);
            run_handler(k, 0xC7);
            for (uint32_t a = S(VCOUNT); a < S(CHANNELS) + 4; a++) ASSERT_EQ(guest_rb(a), 0x3Cu);
            EXPECT_EQ(guest_rl(record(3) + k.pcl), pcl);
            for (uint32_t a = S(VCOUNT); a < S(CHANNELS) + 4; a++) guest_wb(a, 0);

            guest_wl(record(3) + k.desc, 0);
            run_handler(k, 3);
            for (uint32_t a = 0; a < 32; a++) ASSERT_EQ(guest_rb(a), 0x5Au) << a;
            EXPECT_TRUE(read_log().empty());
            EXPECT_EQ(guest_rl(record(3) + k.pcl), pcl + 28);
            EXPECT_EQ(guest_rl(record(3) + k.desc), 0u);
            EXPECT_EQ(guest_rl(pcl + 10), buffer(2)) << "the spare still refills the PCL";
            EXPECT_EQ(guest_rl(S(SIGCOUNT)), 1u);
            seen.push_back(guest_rl(record(3) + k.pcl));
        });
    }
}

// The PCB word read once decides; every callback gets it sign-extended.
TEST(PcbSignals, TriggerEndOfRecordAndErrorCallbacks) {
    struct pcb_case {
        const char* what;
        uint16_t word, signal, mode;
        uint32_t left, left_after;
        std::vector<log_entry> log;
    };
    const std::vector<pcb_case> rows = {
        {"trigger and the last record", 0x0011, 0xFC00, 0x0001, 1, 0,
         {{ID_TRIGGER, 0x11, 0}, {ID_END, 0x11, 0}}},
        {"a record before the last, bit 0 set", 0x0001, 0xFC00, 0x0001, 3, 2, {}},
        {"a record before the last, bit 0 clear", 0x0001, 0xFC00, 0x0000, 3, 2, {{ID_END, 1, 0}}},
        {"past the last, bit 0 set", 0x0001, 0xFC00, 0x0001, 0, 0xFFFFFFFF, {}},
        {"past the last, bit 0 clear", 0x0001, 0xFC00, 0x0000, 0, 0xFFFFFFFF, {{ID_END, 1, 0}}},
        {"an aborted play", 0x8105, 0x060A, 0x0000, 5, 4, {{ID_END, 0xFFFF8105, 0}, {ID_ERROR, 0xFFFF8105, 0}}},
        {"a trigger without a record", 0x0010, 0xFC00, 0x0000, 5, 5, {{ID_TRIGGER, 0x10, 0}}},
    };
    for (const pcb_case& r : rows) {
        SCOPED_TRACE(r.what);
        both([] { prepare(); }, [&](std::vector<uint64_t>& seen) {
            guest_ww(S(PCB), r.word);
            guest_ww(S(PCB) + 2, r.signal);
            guest_ww(S(MODE), r.mode);
            guest_wl(S(LEFT), r.left);
            guest_wl(S(TRIG_CB), TRIGGER_CB);
            guest_wl(S(END_CB), END_CB_R);
            guest_wl(S(ERR_CB), ERROR_CB);
            call_c(PCB_HANDLER, {0xFC00, 0});
            EXPECT_EQ(cpu.a[0], 0xa0a0a0a0u);
            EXPECT_EQ(read_log(), r.log);
            EXPECT_EQ(guest_rl(S(LEFT)), r.left_after);
            append_log(seen);
        });
    }
}

// With every queue bit the three callbacks go to the ring, in order; slots of 0 run nothing.
TEST(PcbSignals, QueuedCallbacksAndEmptySlots) {
    both([] { prepare(); }, [](std::vector<uint64_t>& seen) {
        call_c(DISPATCHER_INIT, {0x80});
        guest_ww(S(PCB), 0x8111);
        guest_ww(S(PCB) + 2, 0x060A);
        guest_ww(S(MODE), 0x02fe);
        guest_wl(S(LEFT), 1);
        guest_wl(S(TRIG_CB), TRIGGER_CB);
        guest_wl(S(END_CB), END_CB_R);
        guest_wl(S(ERR_CB), ERROR_CB);
        call_c(PCB_HANDLER, {0xFC00, 0});
        EXPECT_TRUE(read_log().empty());
        call_c(DISPATCH_EXECUTE, {8});
        EXPECT_EQ(read_log(), (std::vector<log_entry>{{ID_TRIGGER, 0xFFFF8111, 0}, {ID_END, 0xFFFF8111, 0},
                                                       {ID_ERROR, 0xFFFF8111, 0}}));
        clear_log();
        guest_wl(S(TRIG_CB), 0);
        guest_wl(S(END_CB), 0);
        guest_wl(S(ERR_CB), 0);
        call_c(PCB_HANDLER, {0xFC00, 0});
        call_c(DISPATCH_EXECUTE, {8});
        EXPECT_TRUE(read_log().empty());
        EXPECT_EQ(guest_rl(S(RWRITE)), guest_rl(S(RREAD)));
        append_log(seen);
    });
}

}  // namespace
