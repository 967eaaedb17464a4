// The straight and yielding runs with what the body saw: body(seen) appends what it
// observed, and both runs must have seen the same.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/machine.h"

namespace bztest {

enum class end_state { same, may_differ };

// Runs body on a machine from setup, straight and yielding at every backward branch; both
// must see the same and, unless `end` says otherwise, end in the same machine state (a run
// whose signals may land at other moments ends at other guest times). The number of yields.
template <class Setup, class Body> long both_ways_seen(Setup setup, Body body, end_state end = end_state::same) {
    std::vector<uint64_t> seen[2];
    int run = 0;
    yield_runs r = run_both_ways(setup, [&] {
        body(seen[run]);
        run++;
    });
    EXPECT_EQ(seen[0], seen[1]);
    if (end == end_state::same) {
        EXPECT_EQ(r.straight, r.yielding) << describe(r.straight) << "\n" << describe(r.yielding);
    }
    return r.yields;
}

}  // namespace bztest
