// The playback layer's machine: stand-ins at the further library pcs that the start-up,
// CD and sound routines call, a model of the library's descriptor and set writes, a ring of
// deferred calls that ds_dispatch_execute runs one a poll, and a tick clock that the run
// loop's service advances.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "recompiled/game/flow/flow.h"
#include "tests/game/game_fixture.h"
#include "tests/support/disc_builder.h"

namespace flowtest {

using gametest::answer;
using gametest::lib_call;
using gametest::w;
namespace fl = game::flowlib;
namespace fp = game::flowpc;

constexpr uint32_t SYSG = 0x1000, SYSG_REF = 0x1100, TICKS = SYSG + 0x54;

inline uint32_t st(uint32_t o) { return gametest::STATICS + o; }
inline uint32_t desc(uint32_t k) { return st(game::statics::cd_buffers) + 22 * k; }

// Pending deferred calls {routine, argument}; the ring statics follow its size.
std::deque<std::pair<uint32_t, uint32_t>>& ring();
void sync_ring();

// After gametest::prepare: the system globals chain, the library's descriptor and set
// writes, ds_dispatch_execute over ring(), an empty ring.
void prepare_flow();

// The tick count advances by one every `per` counted instructions, refreshed whenever the
// run loop services; the deadline makes both runs service at every backward branch.
void use_clock(int64_t per);

// The real kernel and devices, headless with the saves in dir, over the disc written there:
// the C library's initialised data (character classes, the heap's free list, the CSD's
// name), the video mode tokens and "line_event" of the module, the pool from 0x400000, the
// timers from guest time 0, the play control block's lists and the system globals chain.
void start_devices(const std::string& dir, bztest::disc_builder disc);

// A signal handler in the test module at INTERCEPT: the play signals go to the library's
// handlers, 0x200 sets +1176, 0x100 is counted at SIGNALS_100 with the field it came in at
// LAST_100_FIELD; then F$RTE.
constexpr uint32_t INTERCEPT = 0x0ea000, SIGNALS_100 = 0x3f0000, LAST_100_FIELD = 0x3f0004;

// A host model of the effect mix: one 1,152-byte unit ORed into a 2,304-byte sector.
void mix_model(std::vector<uint8_t>& sector, const std::vector<uint8_t>& unit);

}  // namespace flowtest
