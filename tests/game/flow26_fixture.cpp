#include "tests/game/flow26_fixture.h"

#include <vector>

namespace flow26 {

namespace {

constexpr uint32_t PCS[] = {
    0x117076, 0x116024, 0x1168f0, 0x117532, 0x11761e, 0x117670, 0x11767c, 0x117688, 0x117690, 0x11a83e,  // library
    0x117018, 0x10fc28, 0x1019a4, 0x101324, 0x100890, 0x1141d0, 0x11423e, 0x1136f6,  // game routines
    0x107d48, 0x115fee, 0x1168a2, 0x116796, 0x118012,
};
constexpr size_t COUNT = sizeof PCS / sizeof PCS[0];
bool active = false;
routine_decl decls[COUNT];

uint32_t stand_in(uint32_t pc) {
    if (active) return gametest::stand_in_routine(pc);
    // Someone else's stand-in at this pc, else the program's own routine.
    size_t n = 0;
    const routine_decl* const* all = registered_routines(&n);
    for (size_t i = n; i-- > 0;)
        if (all[i]->module == module_test && all[i]->routine != stand_in && all[i]->labels[0] == pc)
            return all[i]->routine(pc);
    if (host_routine r = gametest::program_routine(pc)) return r(pc);
    return gametest::stand_in_routine(pc);
}

}  // namespace

void Test::SetUp() {
    static bool registered = false;
    if (!registered) {
        for (size_t i = 0; i < COUNT; i++) {
            decls[i] = {module_test, "flow26_stand_in", stand_in, &PCS[i], 1};
            register_routine(&decls[i]);
        }
        registered = true;
    }
    active = true;
}

void Test::TearDown() { active = false; }

}  // namespace flow26
