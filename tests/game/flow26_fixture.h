// Stand-ins for the main loop's tests at the pcs of the routines it calls. Other test files
// put their own stand-ins at some of the same pcs; these are registered last, so they win,
// and hand each call on to the others' while no test of this file set runs.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/game/game_fixture.h"

namespace flow26 {

// Registers the stand-ins (once) and makes them answer from gametest::w() until TearDown.
class Test : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace flow26
