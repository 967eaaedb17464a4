// The CD-i library's tests: the library machine of the C library's tests, a stand-in for the
// system-call dispatcher that records each trap and answers it (or hands it to the real
// kernel when no answer is set), and both modules' pcs.
#pragma once
#include <optional>
#include <vector>

#include "tests/libc/libc_fixture.h"

namespace cditest {

// What the dispatcher saw at one trap.
struct trap_seen {
    uint16_t code;
    uint32_t pc_after;
    uint32_t d[8], a[8];
};

// A scripted answer: failure with an error number in D1.w, or success with the registers
// the device hands back.
struct answer {
    bool fail = false;
    uint16_t error = 0;
    std::optional<uint32_t> d0, d1, d2, a0;
    std::optional<uint32_t> redirect;  // the pc the call returns (a signal handler entered at once)
};

// While set, every trap is recorded and answered by it; otherwise the real kernel runs.
inline std::optional<answer> scripted;
inline std::vector<trap_seen> traps;

// The library machine, with the stand-in dispatcher in the core's system-call hook.
void prepare(const libctest::module_pcs& m);

// Runs body straight and yielding at every backward branch on machines that setup
// prepares; body records what it saw, and both runs must see the same and end alike.
template <class Setup, class Body> long both_ways_from(Setup setup, Body body) {
    return bztest::both_ways_seen(setup, body);
}
template <class Body> long both_ways(const libctest::module_pcs& m, Body body) {
    return both_ways_from([&] { cditest::prepare(m); }, body);
}

}  // namespace cditest
