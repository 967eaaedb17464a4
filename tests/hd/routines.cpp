// The fixture's recompiled callers (tests/hd/hd_fixture.h).
#include "runtime/recomp.h"

namespace hd_test_routines {
constexpr guest_module this_module = module_test;

// draw_through_pointer: jsr (a0); rts.
#define DRAW_THROUGH_POINTER_LABELS(X) X(start, 0x0e2000) X(after, 0x0e2002)
BZ_ROUTINE(draw_through_pointer, "draw_through_pointer", DRAW_THROUGH_POINTER_LABELS) {
    BZ_ENTRY(DRAW_THROUGH_POINTER_LABELS);
    BZ_LABEL(start, 1);
    BZ_CALL_INDIRECT(cpu.a[0], after);
    BZ_LABEL(after, 1);
    BZ_RTS();
}

// elsewhere: where a sprite that dropped its return address continues; rts.
#define ELSEWHERE_LABELS(X) X(start, 0x0e2010)
BZ_ROUTINE(elsewhere, "elsewhere", ELSEWHERE_LABELS) {
    BZ_ENTRY(ELSEWHERE_LABELS);
    BZ_LABEL(start, 1);
    BZ_RTS();
}
}  // namespace hd_test_routines
