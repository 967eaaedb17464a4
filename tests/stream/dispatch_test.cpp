// The deferred-call ring: its fifteen entries, a full ring, polls of 0, -1 and 8, a call that
// queues another, and a ring whose memory could not be had.
#include "os9/kernel.h"
#include "os9/os9.h"
#include "tests/stream/stream_fixture.h"

namespace {
using namespace dstest;
using bztest::call_c;

void queue(uint32_t routine, uint32_t arg) { call_c(DISPATCH, {routine, arg}); }
std::vector<uint32_t> args_run() {
    std::vector<uint32_t> v;
    for (const log_entry& e : read_log()) v.push_back(e.arg);
    return v;
}

TEST(DeferredCalls, FifteenFitTheSixteenthIsDroppedAndTheLastSlotWraps) {
    long yields = both([] { prepare(); }, [](std::vector<uint64_t>& seen) {
        call_c(DISPATCHER_INIT, {0x80});
        const uint32_t start = guest_rl(S(RSTART));
        ASSERT_NE(start, 0u);
        EXPECT_EQ(guest_rl(S(REND)), start + 120);
        EXPECT_EQ(guest_rl(S(RWRITE)), start);
        EXPECT_EQ(guest_rl(S(RREAD)), start);
        for (uint32_t i = 0; i < 15; i++) queue(BUFFER_CB, i);
        EXPECT_EQ(guest_rl(S(RWRITE)), start + 120);
        queue(BUFFER_CB, 99);  // full: dropped
        EXPECT_EQ(guest_rl(S(RWRITE)), start + 120);
        EXPECT_EQ(cpu.d[0], start) << "D0 holds the read pointer";
        EXPECT_EQ(guest_rl(start + 124), 0u) << "nothing stored in the last slot";

        call_c(DISPATCH_EXECUTE, {1});
        EXPECT_EQ(args_run(), (std::vector<uint32_t>{0}));
        queue(BUFFER_CB, 100);  // now the last slot takes it and the write pointer wraps
        EXPECT_EQ(guest_rl(start + 124), 100u);
        EXPECT_EQ(guest_rl(S(RWRITE)), start);
        queue(BUFFER_CB, 101);  // the read pointer is the next slot: full again
        EXPECT_EQ(guest_rl(S(RWRITE)), start);

        call_c(DISPATCH_EXECUTE, {8});
        call_c(DISPATCH_EXECUTE, {8});
        EXPECT_EQ(args_run(), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 100}));
        EXPECT_EQ(guest_rl(S(RREAD)), start);
        for (const log_entry& e : read_log()) EXPECT_EQ(e.id, ID_BUFFER);
        append_log(seen);
    });
    EXPECT_GT(yields, 0);
}

// n = 8 with three pending runs the three in order and polls five times more; n = 0 drops
// what is pending; n = -1 does nothing.
TEST(DeferredCalls, PollCountsDecideWhatRuns) {
    both([] { prepare(); }, [](std::vector<uint64_t>& seen) {
        call_c(DISPATCHER_INIT, {0x80});
        const uint32_t start = guest_rl(S(RSTART));
        for (uint32_t i = 0; i < 3; i++) queue(BUFFER_CB, 10 + i);
        call_c(DISPATCH_EXECUTE, {0xFFFFFFFFu});
        EXPECT_TRUE(read_log().empty());
        EXPECT_EQ(guest_rl(S(RWRITE)), start + 24);
        call_c(DISPATCH_EXECUTE, {8});
        EXPECT_EQ(args_run(), (std::vector<uint32_t>{10, 11, 12}));
        EXPECT_EQ(guest_rl(S(RREAD)), start + 24);
        EXPECT_EQ(cpu.d[5], 0xd5d5d5d5u) << "D5 is kept";

        queue(BUFFER_CB, 20);
        queue(BUFFER_CB, 21);
        call_c(DISPATCH_EXECUTE, {0});
        EXPECT_EQ(args_run().size(), 3u) << "n = 0 runs nothing";
        EXPECT_EQ(guest_rl(S(RWRITE)), start);
        EXPECT_EQ(guest_rl(S(RREAD)), start);
        call_c(DISPATCH_EXECUTE, {8});
        EXPECT_EQ(args_run().size(), 3u);
        append_log(seen);
    });
}

// A queued routine that queues another: a later poll of the same call runs it, if polls remain.
TEST(DeferredCalls, ACallQueuedByARunningCallRunsInALaterPoll) {
    both([] { prepare(); }, [](std::vector<uint64_t>& seen) {
        call_c(DISPATCHER_INIT, {0x80});
        queue(QUEUE_CB, 7);
        call_c(DISPATCH_EXECUTE, {1});
        EXPECT_EQ(read_log(), (std::vector<log_entry>{{ID_QUEUE, 7, 0}}));
        call_c(DISPATCH_EXECUTE, {8});
        queue(QUEUE_CB, 30);
        call_c(DISPATCH_EXECUTE, {2});
        EXPECT_EQ(read_log(), (std::vector<log_entry>{{ID_QUEUE, 7, 0}, {ID_BUFFER, 8, 0}, {ID_QUEUE, 30, 0},
                                                       {ID_BUFFER, 31, 0}}));
        EXPECT_EQ(guest_rl(S(RREAD)), guest_rl(S(RWRITE)));
        append_log(seen);
    });
}

// Without memory for the ring every call is dropped; nothing is written through address 0
// (or -1), and polls find nothing.
TEST(DeferredCalls, ARingWithoutMemoryDropsEveryCall) {
    both([] { prepare(); }, [](std::vector<uint64_t>& seen) {
        while (os9_alloc_mem(0x10000)) {
        }
        for (uint32_t a = 0; a < 16; a++) guest_wb(a, 0x5A);
        call_c(DISPATCHER_INIT, {0x80});
        EXPECT_EQ(guest_rl(S(RSTART)), guest_rl(S(REND)));
        EXPECT_EQ(guest_rl(S(RSTART)), guest_rl(S(RWRITE)));
        EXPECT_EQ(guest_rl(S(RSTART)), guest_rl(S(RREAD)));
        for (uint32_t i = 0; i < 20; i++) queue(BUFFER_CB, i);
        for (uint32_t a = 0; a < 16; a++) ASSERT_EQ(guest_rb(a), 0x5Au);
        call_c(DISPATCH_EXECUTE, {8});
        EXPECT_TRUE(read_log().empty());
        seen.push_back(guest_rl(S(RWRITE)));
    });
}

}  // namespace
