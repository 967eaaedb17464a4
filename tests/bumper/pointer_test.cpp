// The intro's pointer-signal requests against the real display device and kernel.
#include "cdi/pointer.h"
#include "cdi/video.h"
#include "os9/os9.h"
#include "tests/bumper/bumper_fixture.h"

namespace {
using namespace bumpertest;
using bztest::call_c;

// Calls the two request routines on a real display path and checks the pointer state, the signals
// queued by a video field and the intro's own errno. SET_FN1 arms a signal for the current process
// and SET_FN2 releases it. Signals are caught by swapping the video_queue_signal hook for a
// recorder, so none is delivered.
constexpr uint32_t SET_FN1 = 0x0e18ee, SET_FN2 = 0x0e18f8;
std::vector<std::pair<uint32_t, uint32_t>>& queued() {
    static std::vector<std::pair<uint32_t, uint32_t>> q;
    return q;
}
void record_signal(uint32_t pid, uint32_t signal) { queued().push_back({pid, signal}); }

TEST(BumperPointer, RequestsArmAndReleaseThePointerSignal) {
    // The recorder's list outlives a pass, so it is emptied first for the counts to hold.
    both_ways([] { queued().clear(); }, [&](std::vector<uint64_t>& seen) {
        // The hook is global, so the old function is put back at the end.
        void (*saved)(uint32_t, uint32_t) = video_queue_signal;
        video_queue_signal = record_signal;
        uint32_t vid = open_device("/vid");
        EXPECT_EQ(call_c(SET_FN1, {vid, 400}), 0u);
        EXPECT_EQ(cpu.d[1], 400u);
        expect_kept(0x0003);
        EXPECT_EQ(pointer_state.signal, 400u);
        EXPECT_EQ(uint32_t(pointer_state.pid), os9_current_pid);
        input_state = input_state_t{3, 0, 0, 0, 0};
        video_field();
        // The assertion guards the access to the first element below.
        ASSERT_EQ(queued().size(), 1u);
        EXPECT_EQ(queued()[0], std::make_pair(os9_current_pid, 400u));
        // Only the code's low word is recorded.
        EXPECT_EQ(call_c(SET_FN1, {vid, 0x10190}), 0u);
        // 0x10190 loses its upper word and leaves 0x190, which is 400 again.
        EXPECT_EQ(pointer_state.signal, 0x190u);
        EXPECT_EQ(call_c(SET_FN2, {vid}), 0u);
        expect_kept(0x0003);
        EXPECT_EQ(pointer_state.signal, 0u);
        video_field();
        // The count stays at 1, so a field after the release queues nothing.
        EXPECT_EQ(queued().size(), 1u);
        EXPECT_EQ(guest_rl(ERRNO), 0u);
        video_queue_signal = saved;
        seen.push_back(queued().size());
    });
}

TEST(BumperPointer, AFailedRequestSetsTheIntrosErrno) {
    both_ways([&](std::vector<uint64_t>&) {
        // The game has an errno of its own, and this marker shows that the intro's failures leave
        // it alone.
        guest_wl(GAME_ERRNO, 0x5555);
        EXPECT_EQ(call_c(SET_FN1, {9, 400}), 0xffffffffu);  // not open
        EXPECT_EQ(guest_rl(ERRNO) & 0xffff, 201u);
        EXPECT_EQ(cpu.d[1], 400u);
        expect_kept(0x0003);
        // Cleared so that the second request has to set the error itself.
        guest_wl(ERRNO, 0);
        EXPECT_EQ(call_c(SET_FN2, {9}), 0xffffffffu);
        EXPECT_EQ(guest_rl(ERRNO) & 0xffff, 201u);
        EXPECT_EQ(guest_rl(GAME_ERRNO), 0x5555u);
    });
}

}  // namespace
