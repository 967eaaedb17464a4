// What the driver bindings do beyond the common frame: end of file as a result, answers
// written through the caller's pointers, a signal handler entered at once after the trap,
// and a deadline at a branch into shared code.
#include "runtime/recomp.h"
#include "tests/cdilib/cdilib_fixture.h"

namespace edgetest {
constexpr guest_module this_module = module_test;
// A signal handler that ends with F$RTE back to the trap's return point, C clear.
uint32_t handler_runs, resume_at;
#define HANDLER_LABELS(X) X(start, 0x0e0100)
BZ_ROUTINE(handler, "handler", HANDLER_LABELS) {
    BZ_ENTRY(HANDLER_LABELS);
    BZ_LABEL(start, 1);
    handler_runs++;
    cpu.c = 0;
    return resume_at;
}
}  // namespace edgetest

namespace {
using namespace libctest;
using namespace cditest;
using bztest::call_c;

constexpr uint32_t PATH = 3, P1 = 0x00311110, P2 = 0x00312220, P3 = 0x00313330, ERRNO_BEFORE = 0x5a5a5a5a;

uint32_t errno_of(const module_pcs& m) { return guest_rl(static_at(m, ERRNO)); }

// Runs one call both ways under the scripted answer; body checks and records.
template <class Body> void scripted_call(const module_pcs& m, const answer& a, Body body) {
    scripted = a;
    cditest::both_ways(m, [&](std::vector<uint64_t>& seen) {
        build_dispatch_index_for(PROGRAM_MODULES | MODULE_BIT(module_test));
        guest_wl(static_at(m, ERRNO), ERRNO_BEFORE);
        for (uint32_t p : {P1, P2, P3}) guest_wl(p, 0xeeeeeeee), guest_wl(p + 4, 0xeeeeeeee);
        traps.clear();
        body(seen);
    });
    scripted.reset();
}

answer ok(uint32_t d0, uint32_t d1, uint32_t d2 = 0, uint32_t a0 = 0) { return {false, 0, d0, d1, d2, a0, {}}; }
answer failing(uint16_t error) { return {true, error, {}, {}, {}, {}, {}}; }

TEST(DriverBindingEdges, GsEofTurnsEndOfFileIntoOne) {
    scripted_call(GAME, failing(211), [&](std::vector<uint64_t>& seen) {
        uint32_t r = call_c(0x117474, {PATH, 0x12340000});
        EXPECT_EQ(r, 1u);
        EXPECT_EQ(errno_of(GAME), ERRNO_BEFORE);
        EXPECT_FALSE(cpu.n);
        EXPECT_FALSE(cpu.z);
        EXPECT_EQ(cpu.d[1], 0x12340000u);
        seen.push_back(r);
    });
}

TEST(DriverBindingEdges, SmCreatStoresTheBufferOnlyOnSuccess) {
    scripted_call(GAME, ok(5, 0, 0, 0x00301000), [&](std::vector<uint64_t>& seen) {
        EXPECT_EQ(call_c(0x1174e2, {PATH, 2, 8, P1}), 5u);
        EXPECT_EQ(guest_rl(P1), 0x00301000u);
        EXPECT_EQ(cpu.a[0], KEEP[8]);
        EXPECT_EQ(cpu.a[1], KEEP[9]);
        seen.push_back(guest_rl(P1));
    });
    scripted_call(GAME, failing(189), [&](std::vector<uint64_t>&) {
        EXPECT_EQ(call_c(0x1174e2, {PATH, 2, 8, P1}), 0xffffffffu);
        EXPECT_EQ(guest_rl(P1), 0xeeeeeeeeu);
    });
}

TEST(DriverBindingEdges, PtCoordWritesButtonsZeroExtendedAndCoordinatesSignExtended) {
    for (const module_pcs* m : MODULES) {
        uint32_t pc = m == &GAME ? 0x117710 : 0x0e18ae;
        SCOPED_TRACE(m->module);
        scripted_call(*m, ok(0x12348003, 0xfffe0005), [&](std::vector<uint64_t>& seen) {
            EXPECT_EQ(call_c(pc, {PATH, P1, P2, P3}), 0u);
            EXPECT_EQ(guest_rl(P1), 32771u);
            EXPECT_EQ(guest_rl(P2), 0xfffffffeu);  // x = -2
            EXPECT_EQ(guest_rl(P3), 5u);
            EXPECT_EQ(guest_rl(P1 + 4), 0xeeeeeeeeu);
            EXPECT_EQ(cpu.d[1], P1);
            expect_kept(*m);
            seen.push_back(guest_rl(P2));
        });
        scripted_call(*m, failing(208), [&](std::vector<uint64_t>&) {
            EXPECT_EQ(call_c(pc, {PATH, P1, P2, P3}), 0xffffffffu);
            EXPECT_EQ(errno_of(*m), 208u);  // D1 was loaded whole with the status code
            for (uint32_t p : {P1, P2, P3}) EXPECT_EQ(guest_rl(p), 0xeeeeeeeeu);
        });
    }
}

TEST(DriverBindingEdges, KbReadAndKbStatWriteExactlyTheirWordsAndByte) {
    scripted_call(GAME, ok(0x00008003, 0x12345605), [&](std::vector<uint64_t>&) {
        EXPECT_EQ(call_c(0x11780e, {PATH, 2, P1, P2 + 1}), 0u);
        EXPECT_EQ(guest_rl(P1), 0x8003eeeeu);
        EXPECT_EQ(guest_rl(P2), 0xee05eeeeu);
        EXPECT_EQ(cpu.d[1], 2u);
    });
    scripted_call(GAME, ok(0x00008003, 0x000000ff), [&](std::vector<uint64_t>&) {
        EXPECT_EQ(call_c(0x11785c, {PATH, P1, P2}), 0u);
        EXPECT_EQ(guest_rl(P1), 0x8003eeeeu);
        EXPECT_EQ(guest_rl(P2), 0x000feeeeu);
        EXPECT_EQ(cpu.d[1], P1);
    });
    scripted_call(GAME, failing(208), [&](std::vector<uint64_t>&) {
        EXPECT_EQ(call_c(0x11785c, {PATH, P1, P2}), 0xffffffffu);
        EXPECT_EQ(guest_rl(P1), 0xeeeeeeeeu);
        EXPECT_EQ(guest_rl(P2), 0xeeeeeeeeu);
    });
}

// After a successful SS_Play the kernel may enter a signal handler at once: the binding
// returns the handler's pc, and F$RTE resumes at the trap's return point in ss_play's routine.
TEST(DriverBindingEdges, ASignalHandlerEnteredAtOnceResumesAtTheReturnPoint) {
    for (const module_pcs* m : MODULES) {
        SCOPED_TRACE(m->module);
        bool game = m == &GAME;
        for (uint32_t pc : {game ? 0x117348u : 0x0e168cu, game ? 0x117354u : 0x0e1698u}) {
            answer a = ok(0, 0);
            a.redirect = 0x0e0100;
            scripted_call(*m, a, [&](std::vector<uint64_t>& seen) {
                edgetest::handler_runs = 0;
                edgetest::resume_at = game ? 0x1173b8 : 0x0e16fc;
                EXPECT_EQ(call_c(pc, {PATH, 0x00300000}), 0u);
                EXPECT_EQ(edgetest::handler_runs, 1u);
                EXPECT_EQ(traps.size(), 1u);
                EXPECT_EQ(cpu.d[1], 0x00300000u);
                expect_kept(*m);
                seen.push_back(edgetest::handler_runs);
            });
        }
    }
}

// A deadline at gs_pos's branch back stops there; the run loop resumes at the get-status
// site, which belongs to gs_size's routine (in the intro module to gs_pos's own).
TEST(DriverBindingEdges, ADeadlineAtGsPosBranchResumesAtTheSharedSite) {
    for (const module_pcs* m : MODULES) {
        SCOPED_TRACE(m->module);
        bool game = m == &GAME;
        uint32_t start = game ? 0x117450 : 0x0e1794, site = game ? 0x117430 : 0x0e1774;
        bztest::fresh_machine fm(PROGRAM_MODULES);
        cditest::prepare(*m);
        scripted = ok(0, 0, 0x00012345);
        traps.clear();
        cpu.d[0] = PATH;
        cpu.d[1] = 0x77770000;
        guest_push32(bztest::SENTINEL_PC);
        uint32_t pc = start;
        host_routine r = lookup_host_routine(pc);
        bz::yield_every_backward_branch = true;
        EXPECT_EQ(r(start), site);
        bz::yield_every_backward_branch = false;
        EXPECT_TRUE(cpu.event_pending);
        EXPECT_TRUE(traps.empty());
        pc = site;
        host_routine at_site = lookup_host_routine(pc);
        EXPECT_EQ(at_site == r, !game);
        EXPECT_EQ(at_site(site), bztest::SENTINEL_PC);
        ASSERT_EQ(traps.size(), 1u);
        EXPECT_EQ(traps[0].d[1], 0x77770005u);
        EXPECT_EQ(cpu.d[0], 0x00012345u);
        EXPECT_EQ(cpu.d[1], 0x77770000u);
        scripted.reset();
    }
}

}  // namespace
