// Stand-ins for the main loop's tests at the pcs of the routines it calls. Other test files
// put their own stand-ins at some of the same pcs; these are registered last, so they win,
// and hand each call on to the others' while no test of this file set runs.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>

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

}  // namespace flow26
