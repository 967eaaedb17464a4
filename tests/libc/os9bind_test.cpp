// The module, memory, break, process and signal bindings of both modules against the
// kernel: modules in the directory and on a synthetic disc, the pool, the break allocators'
// zero fill, an intro program forked and waited for, and signals through the intercept
// routine with the signal mask holding them back.
#include "cdi/disc.h"
#include "runtime/recomp.h"
#include "tests/libc/heap_fixture.h"
#include "tests/os9/kernel_fixture.h"
#include "tests/support/disc_builder.h"
#include "tests/support/temp_dir.h"

namespace bind_children {
constexpr guest_module this_module = module_test;

// The intro program's stand-in: records its paths (D3) and ends with status 0x1234.
//   0e3800 move.l d3,$5000 ; move.l #$1234,d1 ; trap #0 F$Exit
#define CHILD_LABELS(X) X(start, 0x0e3800) X(exit_trap, 0x0e380c) X(after_exit, 0x0e3810)
BZ_ROUTINE(child, "child", CHILD_LABELS) {
    BZ_ENTRY(CHILD_LABELS);
    BZ_LABEL(start, 2);
    guest_wl(0x5000, cpu.d[3]);
    cpu.d[1] = 0x1234;
    BZ_TRAP0(exit_trap, 0x06, after_exit);
    BZ_LABEL(after_exit, 0);
    return after_exit_pc;
}

// A C signal handler: counts its calls and records the signal (D0) and A6.
//   0e3900 addq.l #1,$5010 ; move.l d0,$5014 ; move.l a6,$5018 ; rts
#define HANDLER_LABELS(X) X(start, 0x0e3900)
BZ_ROUTINE(handler, "handler", HANDLER_LABELS) {
    BZ_ENTRY(HANDLER_LABELS);
    BZ_LABEL(start, 4);
    guest_wl(0x5010, guest_rl(0x5010) + 1);
    guest_wl(0x5014, cpu.d[0]);
    guest_wl(0x5018, cpu.a[6]);
    BZ_RTS();
}
}  // namespace bind_children

namespace {
using namespace heaptest;
using bztest::call_c;
using libctest::ERRNO;

constexpr uint32_t HANDLER = 0x0e3900, HANDLER_CALLS = 0x5010, HANDLER_SIGNAL = 0x5014, HANDLER_A6 = 0x5018;
constexpr uint32_t NAME = 0x6000, NAME2 = 0x6040, STATUS = 0x6080;
// Game-only bindings.
constexpr uint32_t MODLOAD = 0x11a4b6, MUNLINK = 0x11a4cc, MODCLOAD = 0x11a7de, MAKE_MODULE = 0x11a80a,
                   EBRK = 0x11a4f6, IBRK = 0x11a54a, SBRK = 0x11a57a, KILL = 0x11a6d4, WAIT = 0x11a6e4,
                   SETPR = 0x11a706, OS9FORKC = 0x11a736, OS9FORK = 0x11a746;

uint32_t errno_of(const heap_pcs& h) { return guest_rl(st(h, ERRNO)); }
// The bindings keep D1, D2 and A0 besides the registers prepare marked.
void expect_binding_kept(const heap_pcs& h, uint32_t d1) {
    EXPECT_EQ(cpu.d[1], d1);
    libctest::expect_kept(*h.m);
}

// A module built in guest memory and entered in the module directory.
uint32_t known_module(const char* name, uint32_t at) {
    kt::module_spec spec;
    spec.name = name;
    kt::build_module(at, spec);
    return os9_register_module(name, at, spec.size);
}

// A synthetic disc whose CMDS folder holds one module file, built from spec, opened as the
// disc of the run.
void open_disc_with(const bztest::temp_dir& dir, const kt::module_spec& spec) {
    std::vector<uint8_t> file(spec.size);
    {
        bztest::fresh_machine fm;
        kt::build_module(0x60000, spec);
        guest_read_block(0x60000, file.data(), file.size());
    }
    bztest::disc_builder b;
    b.add_file(b.add_dir(b.root(), "CMDS"), spec.name, file);
    b.write(dir.file("game.bin"));
    ASSERT_EQ(disc_open(dir.file("game.bin").c_str()), 0);
}

TEST(ModuleBindings, LinkUnlinkAndUnloadModulesInTheDirectory) {
    for (const heap_pcs* h : HEAPS) {
        SCOPED_TRACE(h->m->module);
        both_ways(*h, 0, [&](std::vector<uint64_t>& seen) {
            uint32_t m = known_module("known", 0x60000);
            bztest::poke_string(NAME, "known");
            bztest::poke_string(NAME2, "unknown");
            EXPECT_EQ(call_c(h->modlink, {NAME, 0x00070000}), m);
            expect_binding_kept(*h, 0x00070000);
            EXPECT_EQ(os9_find_module("known")->links, 2u);
            // The failing call's D1 high word stays in errno.
            EXPECT_EQ(call_c(h->modlink, {NAME2, 0x00030000}), 0xFFFFFFFFu);
            EXPECT_EQ(errno_of(*h), 0x30000u + 221);
            expect_binding_kept(*h, 0x00030000);
            // F$UnLoad succeeds; D0 is the name's address with its low word cleared.
            EXPECT_EQ(call_c(h->munload, {0x00126000, 5}), 0x00120000u);
            expect_binding_kept(*h, 5);
            if (h == &GAME_HEAP) {
                EXPECT_EQ(call_c(MUNLINK, {m}), m);  // its argument, not 0
                expect_binding_kept(*h, 5);
                EXPECT_EQ(call_c(MODLOAD, {NAME, 0}), m);  // already in memory
                EXPECT_EQ(os9_find_module("known")->links, 3u);
                EXPECT_EQ(call_c(MODCLOAD, {NAME, 1, 0}), m);
                EXPECT_EQ(call_c(MODCLOAD, {NAME2, 1, 0}), 0xFFFFFFFFu);
                EXPECT_EQ(errno_of(*h) & 0xFFFF, 216u);
            }
            seen.push_back(m);
        });
    }
}

// Modules from a synthetic disc: loaded by name, found again by link, unlinked; a data
// module made by make_module is found again by name.
TEST(ModuleBindings, ModulesFromTheDiscAndADataModuleMadeAndFoundAgain) {
    bztest::temp_dir dir;
    kt::module_spec spec;
    spec.name = "tool";
    open_disc_with(dir, spec);
    both_ways(GAME_HEAP, 0, [&](std::vector<uint64_t>& seen) {
        const heap_pcs& h = GAME_HEAP;
        bztest::poke_string(NAME, "/cd/cmds/tool");
        uint32_t m = call_c(MODLOAD, {NAME, 0});
        ASSERT_GE(m, POOL_AT);
        EXPECT_EQ(guest_rw(m), 0x4AFCu);
        bztest::poke_string(NAME2, "tool");
        EXPECT_EQ(call_c(h.modlink, {NAME2, 0}), m);
        EXPECT_EQ(call_c(MUNLINK, {m}), m);
        bztest::poke_string(NAME, "missing");
        EXPECT_EQ(call_c(MODLOAD, {NAME, 0}), 0xFFFFFFFFu);
        EXPECT_EQ(errno_of(h), 216u);
        // make_module: D0 name, D1 data size, then attributes and revision, access, D3, D4.
        bztest::poke_string(NAME, "scores");
        uint32_t dm = call_c(MAKE_MODULE, {NAME, 64, 0x8001, 0x0333, 0, 0});
        ASSERT_NE(dm, 0xFFFFFFFFu);
        EXPECT_EQ(guest_rw(dm), 0x4AFCu);
        EXPECT_EQ(guest_rw(dm + 0x10), 0x8333u);  // access with bit 15 set by the binding
        libctest::expect_kept(*h.m);
        EXPECT_EQ(call_c(h.modlink, {NAME, 0}), dm);
        EXPECT_EQ(call_c(MAKE_MODULE, {NAME, 64, 0x8001, 0x0333, 0, 0}), 0xFFFFFFFFu);
        EXPECT_EQ(errno_of(h) & 0xFFFF, 218u);
        seen.push_back(m);
        seen.push_back(dm);
    });
}

TEST(MemoryBindings, SystemMemoryIsGrantedRoundedAndGivenBack) {
    for (const heap_pcs* h : HEAPS) {
        SCOPED_TRACE(h->m->module);
        both_ways(*h, 0, [&](std::vector<uint64_t>& seen) {
            uint32_t a = call_c(h->srqmem, {100});
            EXPECT_EQ(a, POOL_AT);
            EXPECT_EQ(guest_rl(st(*h, h->granted)), 112u);
            libctest::expect_kept(*h->m);
            cpu.d[1] = 0x77;
            EXPECT_EQ(call_c(h->srtmem, {112, a}), 112u);
            ASSERT_EQ(os9_free_list.size(), 1u);
            EXPECT_EQ(os9_free_list[0].size, POOL_BYTES);
            uint32_t c = call_c(h->srqcmem, {50, 3});
            EXPECT_EQ(c, POOL_AT);
            EXPECT_EQ(cpu.d[1], 3u);
            if (h == &GAME_HEAP) {
                EXPECT_EQ(guest_rl(st(*h, 0x187c)), c);
            }
            os9_free_list.clear();
            EXPECT_EQ(call_c(h->srqmem, {16}), 0xFFFFFFFFu);
            EXPECT_EQ(errno_of(*h), 207u);
            guest_wl(st(*h, ERRNO), 0);
            EXPECT_EQ(call_c(h->srqcmem, {16, 0x00050001}), 0xFFFFFFFFu);
            EXPECT_EQ(errno_of(*h), 0x50000u + 207);
            EXPECT_EQ(cpu.d[1], 0x00050001u);
            seen.push_back(a);
        });
    }
}

// The break allocators of the game module and their zero fill.
TEST(MemoryBindings, BreakAllocatorsHandOutZeroFilledEvenBlocks) {
    both_ways(GAME_HEAP, 0, [&](std::vector<uint64_t>& seen) {
        const heap_pcs& h = GAME_HEAP;
        const uint32_t next = st(h, 0x186c), left = st(h, 0x1870), least = st(h, 0x231a), total = st(h, 0x0010);
        // A chunk of dirty memory already in hand.
        for (uint32_t i = 0; i < 0x100; i++) guest_wb(0x300000 + i, 0xee);
        guest_wl(next, 0x300000);
        guest_wl(left, 0x100);
        guest_wl(least, 0x400);
        guest_wl(total, 0x1000);
        EXPECT_EQ(call_c(EBRK, {7}), 0x300000u);
        for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(guest_rb(0x300000 + i), 0u);
        EXPECT_EQ(guest_rb(0x300008), 0xeeu);
        EXPECT_EQ(call_c(EBRK, {2}), 0x300008u);
        EXPECT_EQ(guest_rl(next), 0x30000au);
        EXPECT_EQ(guest_rl(left), 0xf6u);
        libctest::expect_kept(*h.m);
        // 6 bytes: one word and one long.
        EXPECT_EQ(call_c(EBRK, {6}), 0x30000au);
        EXPECT_EQ(guest_rl(0x30000a), 0u);
        EXPECT_EQ(guest_rw(0x30000e), 0u);
        EXPECT_EQ(guest_rb(0x300010), 0xeeu);
        // Size 0 fails without touching the chunk.
        EXPECT_EQ(call_c(EBRK, {0}), 0xFFFFFFFFu);
        EXPECT_EQ(guest_rl(st(h, ERRNO)), 0xFFFFFFCBu);
        EXPECT_EQ(guest_rl(next), 0x300010u);
        // More than the chunk has, less than the minimum: a chunk of the minimum.
        uint32_t a = call_c(EBRK, {0x200});
        EXPECT_EQ(a, POOL_AT);
        EXPECT_EQ(guest_rl(left), 0x200u);
        EXPECT_EQ(guest_rl(total), 0x1400u);
        // More than the minimum: a chunk of the even size.
        uint32_t big = call_c(EBRK, {0x40001});
        EXPECT_EQ(big, POOL_AT + 0x400);
        EXPECT_EQ(guest_rl(left), 0x40010u - 0x40002);
        EXPECT_EQ(guest_rl(total), 0x1400u + 0x40010);
        // ibrk: from the break below the stack's low-water mark.
        const uint32_t brk = st(h, 0x0004), low = st(h, 0x0008);
        guest_wl(brk, 0x310000);
        guest_wl(low, 0x310100);
        for (uint32_t i = 0; i < 0x20; i++) guest_wb(0x310000 + i, 0xee);
        EXPECT_EQ(call_c(IBRK, {0}), 0x310000u);
        EXPECT_EQ(guest_rl(brk), 0x310000u);
        EXPECT_EQ(call_c(IBRK, {9}), 0x310000u);
        for (uint32_t i = 0; i < 10; i++) EXPECT_EQ(guest_rb(0x310000 + i), 0u);
        EXPECT_EQ(guest_rb(0x31000a), 0xeeu);
        EXPECT_EQ(call_c(IBRK, {0xf6}), 0xFFFFFFFFu);  // would reach the low-water mark
        EXPECT_EQ(guest_rl(st(h, ERRNO)), 0xFFFFFFCFu);
        EXPECT_EQ(call_c(IBRK, {0xFFFFFFFEu}), 0xFFFFFFFFu);  // carries out of 32 bits
        EXPECT_EQ(guest_rl(brk), 0x31000au);
        seen.push_back(big);
    });
}

// This kernel answers F$Mem with an end of 0, so sbrk's block would lie at the top of the
// address space: the fill refuses it instead of writing past guest memory.
TEST(MemoryBindings, SbrkAtTheTopOfMemoryIsRefused) {
    both_ways(GAME_HEAP, 0, [&](std::vector<uint64_t>& seen) {
        const heap_pcs& h = GAME_HEAP;
        for (uint32_t i = 0; i < 0x40; i++) guest_wb(0xFFFFC0 + i, 0xee);
        guest_wl(st(h, 0x0014), 0x2000);
        EXPECT_EQ(call_c(SBRK, {0x20}), 0xFFFFFFFFu);
        EXPECT_EQ(guest_rl(st(h, ERRNO)), 207u);
        for (uint32_t i = 0; i < 0x40; i++) EXPECT_EQ(guest_rb(0xFFFFC0 + i), 0xeeu) << i;
        libctest::expect_kept(*h.m);
        seen.push_back(cpu.counter);
    });
}

void install_handler(const heap_pcs& h) {
    guest_wl(HANDLER_CALLS, 0);
    EXPECT_EQ(call_c(h.sigint, {HANDLER}), HANDLER);
    EXPECT_EQ(guest_rl(st(h, h.handler)), HANDLER);
    EXPECT_EQ(os9_processes[MAIN_SLOT].handler, h.intercept_stub);
    EXPECT_EQ(os9_processes[MAIN_SLOT].handler_a6, h.m->statics + 0x8000);
}
// A signal the kernel delivers to the current process while a test drives it.
void send_self(uint32_t signal) { os9_queue_signal(1, signal); }

TEST(SignalBindings, ASignalReachesTheHandlerThroughTheInterceptRoutine) {
    for (const heap_pcs* h : HEAPS) {
        SCOPED_TRACE(h->m->module);
        both_ways(*h, 0, [&](std::vector<uint64_t>& seen) {
            install_handler(*h);
            // Delivered at a mask change to 0: the handler runs inside sigmask.
            send_self(0x42);
            EXPECT_EQ(call_c(h->sigmask, {0}), 0u);
            EXPECT_EQ(guest_rl(HANDLER_CALLS), 1u);
            EXPECT_EQ(guest_rl(HANDLER_SIGNAL), 0x42u);
            EXPECT_EQ(guest_rl(HANDLER_A6), h->m->statics + 0x8000);
            EXPECT_EQ(os9_processes[MAIN_SLOT].depth, 0);
            EXPECT_EQ(os9_processes[MAIN_SLOT].mask, 0);
            libctest::expect_kept(*h->m);
            // No handler: nothing is intercepted and signals stay queued.
            EXPECT_EQ(call_c(h->sigint, {0}), 0u);
            EXPECT_EQ(guest_rl(st(*h, h->handler)), 0u);
            EXPECT_EQ(os9_processes[MAIN_SLOT].handler, 0u);
            send_self(5);
            EXPECT_EQ(call_c(h->sigmask, {0}), 0u);
            EXPECT_EQ(guest_rl(HANDLER_CALLS), 1u);
            EXPECT_EQ(os9_processes[MAIN_SLOT].queued, 1u);
            seen.push_back(cpu.counter);
        });
    }
}

TEST(SignalBindings, TheMaskHoldsASignalBackUntilItIsReleased) {
    for (const heap_pcs* h : HEAPS) {
        SCOPED_TRACE(h->m->module);
        both_ways(*h, 0, [&](std::vector<uint64_t>& seen) {
            install_handler(*h);
            EXPECT_EQ(call_c(h->sigmask, {1}), 0u);
            cpu.d[1] = 0x99;
            if (h == &GAME_HEAP) {
                EXPECT_EQ(call_c(KILL, {1, 7}), 1u);  // to itself, held back by the mask
            } else {
                send_self(7);
            }
            EXPECT_EQ(guest_rl(HANDLER_CALLS), 0u);
            EXPECT_EQ(call_c(h->sigmask, {1}), 0u);
            EXPECT_EQ(call_c(h->sigmask, {0xFFFFFFFFu}), 0u);  // lowered to 1: still held
            EXPECT_EQ(guest_rl(HANDLER_CALLS), 0u);
            cpu.d[1] = 0x99;
            EXPECT_EQ(call_c(h->sigmask, {0}), 0u);
            EXPECT_EQ(cpu.d[1], 0x99u);
            EXPECT_EQ(guest_rl(HANDLER_CALLS), 1u);
            EXPECT_EQ(guest_rl(HANDLER_SIGNAL), 7u);
            if (h == &GAME_HEAP) {
                // With the mask at 0 a signal to itself runs the handler inside kill.
                EXPECT_EQ(call_c(KILL, {1, 9}), 1u);
                EXPECT_EQ(guest_rl(HANDLER_CALLS), 2u);
                EXPECT_EQ(guest_rl(HANDLER_SIGNAL), 9u);
                EXPECT_EQ(call_c(KILL, {77, 9}), 0xFFFFFFFFu);
                EXPECT_EQ(guest_rl(st(*h, ERRNO)) & 0xFFFF, 224u);
                EXPECT_EQ(call_c(SETPR, {1, 100}), 1u);
            }
            seen.push_back(cpu.counter);
        });
    }
}

// The game forks an intro module from the disc and waits for its status.
TEST(ProcessBindings, AForkedIntroProgramIsWaitedForWithItsStatus) {
    bztest::temp_dir dir;
    kt::module_spec spec;
    spec.name = "cdi_bumper";
    spec.exec = 0x3800;  // its entry is the child routine at 0x0e3800
    spec.mem = 0x200;
    open_disc_with(dir, spec);
    for (uint32_t pc : {OS9FORK, OS9FORKC}) {
        both_ways(GAME_HEAP, 0, [&](std::vector<uint64_t>& seen) {
            const heap_pcs& h = GAME_HEAP;
            EXPECT_EQ(call_c(WAIT, {STATUS}), 0xFFFFFFFFu);  // no child yet
            EXPECT_EQ(guest_rl(st(h, ERRNO)) & 0xFFFF, 226u);
            bztest::poke_string(NAME, "cdi_bumper");
            guest_wl(0x6100, 0x0d000000);
            // name, parameter size, parameters, type, language, extra memory, priority, paths
            uint32_t pid = call_c(pc, {NAME, 1, 0x6100, 1, 1, 0, 128, 0x00010005});
            ASSERT_NE(pid, 0xFFFFFFFFu);
            libctest::expect_kept(*h.m);
            EXPECT_EQ(call_c(pc, {NAME, 1, 0x6100, 1, 1, 0, 128, 5}), 0xFFFFFFFFu);  // one child at a time
            EXPECT_EQ(guest_rl(st(h, ERRNO)) & 0xFFFF, 229u);
            guest_wl(STATUS, 0xFFFFFFFFu);
            EXPECT_EQ(call_c(WAIT, {STATUS}), pid);
            EXPECT_EQ(guest_rl(STATUS), 0x1234u);
            EXPECT_EQ(guest_rl(0x5000), pc == OS9FORK ? 3u : 5u);  // the paths the child got
            libctest::expect_kept(*h.m);
            seen.push_back(pid);
        });
    }
}

TEST(ProcessBindings, ChainEndsTheRunOnThisKernel) {
    for (uint32_t pc : {0x11a716u, 0x11a726u}) {  // chainc, chain
        bztest::fresh_machine fm;
        prepare(GAME_HEAP);
        bztest::poke_string(NAME, "cdi_bumper");
        try {
            call_c(pc, {NAME, 0, 0, 1, 1, 0, 128, 3});
            ADD_FAILURE() << "chain came back";
        } catch (const bztest::fatal_stop& e) {
            EXPECT_STREQ(e.what(), "F$Chain not supported");
        }
    }
}

}  // namespace
