#include "tests/bumper/bumper_fixture.h"

#include <cstdio>

#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/pointer.h"
#include "cdi/video.h"
#include "os9/os9.h"
#include "runtime/folders.h"
#include "runtime/hooks.h"
#include "runtime/options.h"

namespace bumpertest {

hook_state& hooks() {
    static hook_state s;
    return s;
}

namespace {
uint32_t hook(uint16_t code, uint32_t pc_after) {
    hook_state& h = hooks();
    trap_seen t{code, {}, {}};
    for (int i = 0; i < 8; i++) {
        t.d[i] = cpu.d[i];
        t.a[i] = cpu.a[i];
    }
    h.traps.push_back(t);
    if (h.script)
        if (std::optional<uint32_t> pc = h.script(code, pc_after)) return *pc;
    return os9_dispatch(code, pc_after);
}

bztest::temp_dir& saves() {
    static bztest::temp_dir d;
    return d;
}
}  // namespace

void prepare() {
    hooks() = hook_state{};
    video_init();
    audio_reset();
    pointer_reset();
    cdfm_reset();
    headless = 1;
    std::snprintf(saves_dir, sizeof saves_dir, "%s", saves().path.c_str());
    os9_init();
    input_state = input_state_t{};
    build_dispatch_index_for(PROGRAM_MODULES | MODULE_BIT(module_test));
    core_hooks.syscall = hook;
    for (int i = 0; i < 8; i++) cpu.d[i] = KEEP[i];
    for (int i = 0; i < 6; i++) cpu.a[i] = KEEP[8 + i];
    cpu.a[6] = STATICS + 0x8000;
    cpu.expected_a6 = cpu.a[6];
    cpu.a[7] = bztest::STACK_TOP;
    guest_wl(STATICS + 0x0000, bztest::STACK_TOP);
    guest_wl(STATICS + 0x0004, STACK_LIMIT);
    guest_wl(STATICS + 0x0008, bztest::STACK_TOP);
}

void expect_kept(unsigned scratch_mask) {
    for (int i = 0; i < 8; i++)
        if (!(scratch_mask & (1u << i))) {
            EXPECT_EQ(cpu.d[i], KEEP[i]) << "d" << i;
        }
    for (int i = 0; i < 6; i++)
        if (!(scratch_mask & (1u << (8 + i)))) {
            EXPECT_EQ(cpu.a[i], KEEP[8 + i]) << "a" << i;
        }
    EXPECT_EQ(cpu.a[6], STATICS + 0x8000);
    EXPECT_EQ(cpu.a[7], bztest::STACK_TOP);
}

}  // namespace bumpertest
