// Stand-ins for the main loop's tests at the pcs of the routines it calls. Other test files
// put their own stand-ins at some of the same pcs; these are registered last, so they win,
// and hand each call on to the others' while no test of this file set runs.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "tests/game/game_fixture.h"

namespace flow26 {

// A test-module pc in the recompiled range that only records: handler stubs in guest memory
// jump to it, so their calls line up with the stand-ins' (D0 and D1 as the stub got them).
constexpr uint32_t RECORDER = 0x1130a0;

// Registers the stand-ins (once) and makes them answer from gametest::w() until TearDown.
class Test : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The same, and stand-ins also at the pcs of this area's own routines that the main loop,
// main and the transition call (power_check, exit_check, open_level, the_game, move_screen,
// scroll_screen); a test runs one of them itself by putting its pc in gametest::w().pass.
class LoopTest : public Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A handler stub at `at`: jsr RECORDER ; rts.
void handler_stub(uint32_t at);

// The fixture on the real kernel and video device, saves in `saves`: the library calls the
// video start-up makes, init_video, the intercept, sigmask and dc_ssig run for real, with
// `also` besides; the CSD names "/vid", the mode tokens and the event's name are in memory,
// and the kernel's pool starts at 0x600000 with its timers at counter 0.
void start_video_kernel(const std::string& saves, std::initializer_list<uint32_t> also);

}  // namespace flow26
