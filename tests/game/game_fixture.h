// A machine for the game's routines: the program modules' index with recording stand-ins
// at the pcs of the library routines that other areas build, A6 at the game's statics, a
// game_context record, a model of the display device's field control tables behind the
// display stand-ins, and the comparison of a straight run with one that yields at every
// backward branch.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "tests/support/both_ways.h"
#include "tests/support/machine.h"

namespace gametest {

constexpr uint32_t STATICS = 0x200000;  // A6 = STATICS + 0x8000
constexpr uint32_t CONTEXT = 0x180000;  // the game_context record
constexpr uint32_t HEAP = 0x190000;     // texts the stand-ins hand out
constexpr uint32_t ERRNO = STATICS + 0x000c;
constexpr uint32_t CONTEXT_STATIC = STATICS + 0x0310;

// Values the registers hold on entry, to see that routines keep them.
constexpr uint32_t KEEP[16] = {0xd0d0d0d0, 0xd1d1d1d1, 0xd2d2d2d2, 0xd3d3d3d3, 0xd4d4d4d4, 0xd5d5d5d5,
                               0xd6d6d6d6, 0xd7d7d7d7, 0xa0a0a0a0, 0xa1a1a1a1, 0xa2a2a2a2, 0xa3a3a3a3,
                               0xa4a4a4a4, 0xa5a5a5a5, 0,          0};

// One call that reached a stand-in: its pc, D0, D1 and the first six stacked longs.
struct lib_call {
    uint32_t pc, d0, d1;
    uint32_t s[6];
    uint32_t field;  // fields passed (_ev_wait calls) before it
    bool operator==(const lib_call&) const = default;
};

// What a stand-in does: its D0; `stop` ends the routine under test there (exit).
struct answer {
    uint32_t d0 = 0;
    bool stop = false;
    uint32_t error = 0;  // non-zero: stored in errno
    uint32_t jump = 0;   // non-zero: continue there, the caller's return address left stacked
};
using stand_in = std::function<answer(const lib_call&)>;

// The state of the stand-ins, reset by prepare().
struct world {
    std::vector<lib_call> calls;
    std::map<uint32_t, stand_in> answers;  // by pc; unset: D0 = 0
    // The display model: field control tables by id (151 words each once created), line
    // control tables by id (their line counts), the next ids.
    std::map<uint32_t, std::vector<uint32_t>> fct;
    std::map<uint32_t, uint32_t> lct;
    uint32_t next_fct = 1, next_lct = 1;
    uint32_t fields = 0;
    std::vector<std::vector<uint32_t>> icf_per_field;  // index 4 of each table at each field
    uint32_t heap = HEAP;
    std::set<uint32_t> pass;  // pcs whose calls are recorded, then run by the program's own routine
    std::vector<uint32_t> calls_to(uint32_t pc) const;
};
world& w();

// The stand-in entry: records the call in w().calls and answers as w().answers says (or
// hands it on when its pc is in w().pass). Other test files register it at more pcs.
uint32_t stand_in_routine(uint32_t pc);
// The program modules' own routine with a label at pc, or null.
host_routine program_routine(uint32_t pc);
// A stand-in that answers only in the tests that gave its pc an answer; elsewhere the
// program's own routine runs. Registered at each of the pcs (which must stay alive).
uint32_t prepared_stand_in(uint32_t pc);
struct prepared_stand_ins {
    std::vector<routine_decl> decls;
    prepared_stand_ins(const uint32_t* pcs, size_t n);
};

// The display stand-ins (dc_crfct, dc_crlct, dc_rdfi, dc_wrfi, dc_wrfct) over the model,
// and _ev_wait as one field passing. Other stand-ins answer 0 unless set.
void use_display_model();

// The library stand-ins record each call and then run the program's own routine; exit ends
// the routine under test there.
void run_library();

// A text on the stand-ins' heap.
uint32_t heap_text(const std::string& s);

// Index with the stand-ins, A6 at the statics, the context record cleared and its address
// in static 0x310, the registers marked with KEEP, the stand-ins' state reset.
void prepare();

// Registers D2-D7 and A0-A6 as prepare left them (mask: registers not checked, bit 0 = D0,
// bit 8 = A0).
void expect_kept(unsigned scratch_mask = 0x0003);

// Runs body straight and yielding at every backward branch; setup runs after prepare.
// body appends what it saw; both runs must see the same, make the same stand-in calls and
// end in the same machine state. Returns the number of yields.
template <class Setup, class Body> long both_ways(Setup setup, Body body) {
    std::vector<lib_call> calls[2];
    int run = 0;
    long yields = bztest::both_ways_seen(
        [&] {
            prepare();
            setup();
        },
        [&](std::vector<uint64_t>& seen) {
            body(seen);
            calls[run++] = w().calls;
        });
    EXPECT_TRUE(calls[0] == calls[1]) << "the stand-ins saw other calls";
    return yields;
}
inline long both_ways_body(std::function<void(std::vector<uint64_t>&)> body) {
    return both_ways([] {}, body);
}

inline uint64_t flags() { return uint64_t(cpu.x) << 4 | cpu.n << 3 | cpu.z << 2 | cpu.v << 1 | cpu.c; }

struct rng {
    uint64_t s;
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return uint32_t(s >> 11);
    }
    uint32_t below(uint32_t n) { return next() % n; }
};

}  // namespace gametest
