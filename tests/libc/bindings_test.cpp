// The OS-9 bindings against a recording stand-in for the system-call dispatcher: the code
// word and registers each binding hands the kernel, what it makes of a success and of a
// failure (errno takes the whole of D1), the registers it keeps, and a trap that blocks
// once and runs again at its site. Both modules' copies, straight and yielding.
#include <string>
#include <utility>

#include "runtime/hooks.h"
#include "runtime/recomp_binding.h"
#include "tests/libc/libc_fixture.h"

// A driver-style binding of the engine: no LINK, the save list alone, a stacked argument
// read from A7, its exit inside.
namespace driver_rows {
constexpr guest_module this_module = module_test;
inline constexpr bz::binding_row driver{.start = 0x0e3300, .link = false, .saves = bz::frame_saves,
    .entry = {bz::movea(bz::A0, bz::D1), bz::move_l_sp(bz::D2, 16), bz::move_w_imm(bz::D1, 0x2d)},
    .trap_pc = 0x0e330c, .code = 0x8e, .tail = bz::tail_kind::inline_, .result = bz::D0};
BZ_BINDING(driver_binding, "driver_binding", driver)
}  // namespace driver_rows

namespace {
using namespace libctest;

enum : int { D0, D1, D2, D3, D4, D5, D6, D7, A0, A1, A2, A3, A4, A5, A6 };
constexpr unsigned bit(int r) { return 1u << r; }

struct reg {
    int r;
    uint32_t v;
};

// What the stand-in saw at one trap.
struct trap_seen {
    uint16_t code;
    uint32_t site;
    uint32_t r[16];
};

// The stand-in: the first trap of a call blocks once (the kernel returns the trap's own
// pc); then trap i fails with errors[i] in D1's low word when that is not 0, and any other
// trap succeeds with the reply's registers.
struct stand_in_script {
    std::vector<reg> reply{};
    std::vector<uint16_t> errors{};
};
std::vector<trap_seen> traps;
stand_in_script script;
bool blocked_once;

uint32_t stand_in(uint16_t code, uint32_t pc_after) {
    if (!blocked_once) {
        blocked_once = true;
        return pc_after - 4;
    }
    trap_seen t{code, pc_after - 4, {}};
    for (int i = 0; i < 8; i++) {
        t.r[i] = cpu.d[i];
        t.r[8 + i] = cpu.a[i];
    }
    traps.push_back(t);
    size_t i = traps.size() - 1;
    if (i < script.errors.size() && script.errors[i]) {
        cpu.c = 1;
        cpu.d[1] = (cpu.d[1] & 0xFFFF0000u) | script.errors[i];
        return pc_after;
    }
    for (const reg& x : script.reply) bz::reg_ref(x.r) = x.v;
    cpu.c = 0;
    return pc_after;
}

constexpr uint32_t ERRNO_MARK = 0x5eed5eed;

// One call through the stand-in from the marked registers; returns D0.
uint32_t call_through_stand_in(const module_pcs& m, uint32_t pc, const std::vector<uint32_t>& args,
                               const stand_in_script& s) {
    for (int i = 2; i < 8; i++) cpu.d[i] = KEEP[i];
    for (int i = 0; i < 6; i++) cpu.a[i] = KEEP[8 + i];
    cpu.d[0] = cpu.d[1] = 0;
    guest_wl(static_at(m, ERRNO), ERRNO_MARK);
    traps.clear();
    script = s;
    blocked_once = false;
    auto saved = core_hooks.syscall;
    core_hooks.syscall = stand_in;
    uint32_t r = 0;
    switch (args.size()) {
    case 0: r = bztest::call_c(pc, {}); break;
    case 1: r = bztest::call_c(pc, {args[0]}); break;
    case 2: r = bztest::call_c(pc, {args[0], args[1]}); break;
    case 3: r = bztest::call_c(pc, {args[0], args[1], args[2]}); break;
    case 4: r = bztest::call_c(pc, {args[0], args[1], args[2], args[3]}); break;
    case 5: r = bztest::call_c(pc, {args[0], args[1], args[2], args[3], args[4]}); break;
    default: r = bztest::call_c(pc, {args[0], args[1], args[2], args[3], args[4], args[5]}); break;
    }
    core_hooks.syscall = saved;
    return r;
}

// Every register but D0 as it was on entry, except those in `changed`.
void expect_registers_kept(const module_pcs& m, const std::vector<uint32_t>& args, unsigned changed) {
    if (!(changed & bit(D1))) {
        EXPECT_EQ(cpu.d[1], args.size() > 1 ? args[1] : 0u) << "d1";
    }
    expect_kept(m, changed);
}

struct binding_case {
    const char* name;
    uint32_t game, bumper;  // entry pcs (0: the module has no copy)
    std::vector<uint32_t> args;
    std::vector<uint16_t> codes;  // the trap codes of a successful call, in order
    std::vector<reg> at_trap;     // registers at the first trap
    std::vector<reg> reply;       // the kernel's answer to a success
    uint32_t result;              // D0 after a success
    unsigned changed = 0;         // registers other than D0 that do not come back
    bool sysret0 = false;         // success through the exit that returns 0 (N0 Z1 V0 C0)
    bool own_failure = false;     // its failure path sets the flags itself (not N1 Z0 V0 C0)
};

const std::vector<binding_case>& cases() {
    constexpr uint32_t BUF = 0x00124000, NAME = 0x00140000, DATA = 0x00150000;
    static const std::vector<binding_case> c = {
        // Status calls: the status code replaces D1's low word only.
        {"_gs_opt", 0x119e56, 0, {3, BUF}, {0x8d}, {{D0, 3}, {D1, 0x00120000}, {A0, BUF}}, {}, 3},
        {"_gs_rdy", 0x119e6c, 0, {3, 0x00560000}, {0x8d}, {{D1, 0x00560001}}, {{D1, 0x33}}, 0x33},
        {"_gs_eof", 0x119e86, 0, {3, 0x00770000}, {0x8d}, {{D1, 0x00770006}}, {}, 0, 0, true},
        {"_gs_gfd", 0x119ea8, 0, {3, BUF, 0x40}, {0x8d}, {{D1, 0x0012000f}, {D2, 0x40}, {A0, BUF}}, {}, 3},
        {"_gs_devn", 0x119ebc, 0, {3, BUF}, {0x8d}, {{D1, 0x0012000e}, {A0, BUF}}, {}, 3},
        {"_gs_size", 0x119ecc, 0, {3, 0x00990000}, {0x8d}, {{D1, 0x00990002}}, {{D2, 0x1234}}, 0x1234},
        {"_gs_pos", 0x119ee6, 0, {3, 0x00990000}, {0x8d}, {{D1, 0x00990005}}, {{D2, 0x77}}, 0x77},
        {"_ss_opt", 0x119ef4, 0, {4, BUF}, {0x8e}, {{D0, 4}, {D1, 0x00120000}, {A0, BUF}}, {}, 4},
        {"_ss_rest", 0x119f0a, 0, {4, 0x00ab0000}, {0x8e}, {{D1, 0x00ab0003}}, {}, 4},
        {"_ss_size", 0x119f18, 0, {4, 0x00001000}, {0x8e}, {{D1, 0x00000002}, {D2, 0x1000}}, {}, 4},
        {"_ss_pfd", 0x119f28, 0, {4, BUF}, {0x8e}, {{D1, 0x0012000f}, {A0, BUF}}, {}, 4},
        {"_ss_tiks", 0x119f38, 0, {4, 0x00050123}, {0x8e}, {{D1, 0x00050010}, {D2, 0x00050123}}, {}, 4},
        {"_ss_lock", 0x119f48, 0, {4, 0x00060123}, {0x8e}, {{D1, 0x00060011}, {D2, 0x00060123}}, {}, 4},
        {"_ss_ssig", 0x119f58, 0, {4, 0x00070123}, {0x8e}, {{D1, 0x0007001a}, {D2, 0x00070123}}, {}, 4},
        {"_ss_rel", 0x119f68, 0, {4, 0x00080000}, {0x8e}, {{D1, 0x0008001b}}, {}, 4},
        {"_ss_wtrk", 0x119f76, 0, {4, 0x00090005, 0xa3, 0xa4, 0x130000, 0x131000}, {0x8e},
         {{D1, 4}, {D2, 0x00090005}, {D3, 0xa3}, {D4, 0xa4}, {A0, 0x130000}, {A1, 0x131000}}, {}, 4},
        {"_ss_attr", 0x119f98, 0, {4, 0x000a0123}, {0x8e}, {{D1, 0x000a001c}, {D2, 0x000a0123}}, {}, 4},
        {"_ss_enrts", 0x119fa8, 0, {4, 0x000b0000}, {0x8e}, {{D1, 0x000b0024}}, {}, 4},
        {"_ss_dsrts", 0x119fb6, 0, {4, 0x000b0000}, {0x8e}, {{D1, 0x000b0025}}, {}, 4},
        {"_ss_dcon", 0x119fc4, 0, {4, 0x000c0042}, {0x8e}, {{D1, 0x000c0026}, {D2, 0xd2d20042}}, {}, 4},
        {"_ss_dcoff", 0x119fd4, 0, {4, 0x000c0043}, {0x8e}, {{D1, 0x000c0027}, {D2, 0xd2d20043}}, {}, 4},
        // I/O calls.
        {"access", 0x119fe4, 0, {NAME, 0x00010001}, {0x84, 0x8f}, {{A0, NAME}, {D0, 0x00140001}, {D2, KEEP[2]}},
         {{D0, 5}}, 0, 0, true},
        {"open", 0x11a000, 0x0e26e8, {NAME, 0x00020003}, {0x84}, {{A0, NAME}, {D0, 0x00140003}, {D2, 0}},
         {{D0, 6}}, 6},
        {"close", 0x11a016, 0x0e26fe, {6}, {0x8f}, {{D0, 6}}, {}, 6},
        {"mknod", 0x11a026, 0, {NAME, 0x1b}, {0x85}, {{A0, NAME}, {D0, 0xffffff82}, {D1, 0x1b}, {D2, 0}}, {}, 0, 0,
         true},
        {"makdir", 0x11a03c, 0, {NAME, 0x83, 0x1f, 0x400}, {0x85},
         {{A0, NAME}, {D0, 0x83}, {D1, 0x1f}, {D2, 0x400}}, {}, 0, 0, true},
        {"create", 0x11a052, 0, {NAME, 0x00030002, 0x1b, 0x100}, {0x83},
         {{A0, NAME}, {D0, 0x00140002}, {D1, 0x1b}, {D2, 0x100}}, {{D0, 7}}, 7},
        {"creat", 0x11a06e, 0, {NAME, 0x00040021}, {0x83}, {{A0, NAME}, {D0, 0x00140021}, {D1, 0x00040023}, {D2, 0}},
         {{D0, 8}}, 8},
        {"unlinkx", 0x11a0c2, 0, {NAME, 0x00050002}, {0x87}, {{A0, NAME}, {D0, 0x00140002}}, {}, 0, 0, true},
        {"unlink", 0x11a0d6, 0, {NAME}, {0x87}, {{A0, NAME}, {D0, 2}}, {}, 0, 0, true},
        {"dup", 0x11a0ea, 0, {2}, {0x82}, {{D0, 2}}, {{D0, 9}}, 9},
        {"read", 0x11a0fa, 0, {3, DATA, 0x80}, {0x89}, {{D0, 3}, {A0, DATA}, {D1, 0x80}}, {{D1, 0x40}}, 0x40},
        {"readln", 0x11a11a, 0x0e2802, {3, DATA, 0x80}, {0x8b}, {{D0, 3}, {A0, DATA}, {D1, 0x80}}, {{D1, 0x41}},
         0x41},
        {"write", 0x11a134, 0, {3, DATA, 0x80}, {0x8a}, {{D0, 3}, {A0, DATA}, {D1, 0x80}}, {{D1, 0x42}}, 0x42},
        {"writeln", 0x11a14c, 0, {3, DATA, 0x80}, {0x8c}, {{D0, 3}, {A0, DATA}, {D1, 0x80}}, {{D1, 0x43}}, 0x43},
        // Whence 1: the position (100) plus the offset (10).
        {"lseek", 0x11a164, 0x0e284c, {3, 10, 1}, {0x8d, 0x88}, {{D0, 3}, {D1, 5}}, {{D2, 100}}, 110},
        // Process, module and name calls.
        {"pause", 0x11a1aa, 0, {0x1234}, {0x0a}, {{D0, 0}}, {}, 0},
        {"prerr", 0x11a1e0, 0, {2, 216}, {0x0f}, {{D0, 2}, {D1, 216}}, {}, 2},
        {"sleep", 0x11a1f0, 0x0e28d8, {1}, {0x0a}, {{D0, 0x80000100}}, {{D0, 0}}, 0},
        {"tsleep", 0x11a1f6, 0x0e28de, {50}, {0x0a}, {{D0, 50}}, {{D0, 0}}, 0},
        // _cmpnam saves only A0 and A1, so its D1 comes back as what lay below them.
        {"_cmpnam", 0x11a206, 0, {NAME, DATA, 5}, {0x11}, {{A1, NAME}, {A0, DATA}, {D1, 5}}, {}, 0, bit(D1)},
        {"_prsnam", 0x11a220, 0, {NAME}, {0x10}, {{A0, NAME}}, {{D0, 0}, {A1, NAME + 7}}, 7},
        {"_mkdata_module", 0x11a292, 0, {NAME, 0x100, 0x8001, 0x0003}, {0x25},
         {{A0, NAME}, {D0, 0x100}, {D1, 0x8001}, {D2, 3}, {D3, KEEP[3]}, {D4, KEEP[4]}},
         {{D0, 0x400}, {A1, 0x170040}, {A2, 0x170000}}, 0x170000},
        {"_get_module_dir", 0x11a2c8, 0, {DATA, 0x200}, {0x1a}, {{A0, DATA}, {D1, 0x200}}, {{D1, 0x80}}, 0x80},
        {"_get_process_table", 0x11a2e0, 0, {DATA, 0x200}, {0x1f}, {{A0, DATA}, {D1, 0x200}}, {{D1, 0x81}}, 0x81},
        {"_get_process_desc", 0x11a2f8, 0, {2, 0x200, DATA}, {0x18}, {{D0, 2}, {D1, 0x200}, {A0, DATA}}, {}, 2},
        {"_setcrc", 0x11a30c, 0, {DATA}, {0x26}, {{A0, DATA}}, {}, DATA},
        {"_getsys", 0x11a31e, 0x0e2a06, {0x7c, 4}, {0x27}, {{D0, 0x7c}, {D1, 0x80000004}}, {{D2, 16}}, 16},
        {"_setsys", 0x11a32c, 0, {0x7c, 4, 99}, {0x27}, {{D0, 0x7c}, {D1, 4}, {D2, 99}}, {}, 99},
        {"_suspend", 0x11a346, 0, {2}, {0x0b}, {{D0, 2}}, {}, 2},
        {"_cpymem", 0x11a362, 0, {2, 0x40, DATA, 0x160000}, {0x1b}, {{D0, 2}, {D1, 0x40}, {A0, DATA}, {A1, 0x160000}},
         {}, 2},
        // Events: shape A returns the kernel's D0, shape B its D1 (and leaves it in D1).
        {"_ev_creat", 0x11a37e, 0, {5, 0x00020001, 3, NAME}, {0x53},
         {{D0, 5}, {D1, 2}, {D2, 0x00020001}, {D3, 3}, {A0, NAME}}, {{D0, 0x10003}}, 0x10003, bit(D1)},
        {"_ev_link", 0x11a3a8, 0, {NAME}, {0x53}, {{A0, NAME}, {D1, 0}}, {{D0, 0x10002}}, 0x10002},
        {"_ev_unlink", 0x11a3ca, 0, {0x10002}, {0x53}, {{D0, 0x10002}, {D1, 1}}, {}, 0x10002},
        {"_ev_delete", 0x11a3d6, 0, {NAME}, {0x53}, {{A0, NAME}, {D1, 3}}, {}, NAME},
        {"_ev_info", 0x11a3e4, 0, {0x10002, DATA}, {0x53}, {{D0, 0x10002}, {A0, DATA}, {D1, 7}}, {}, 0x10002,
         bit(D1)},
        {"_ev_signal", 0x11a3f2, 0, {0x10002, 0x8000}, {0x53}, {{D0, 0x10002}, {D1, 0x8008}}, {}, 0x8008, bit(D1)},
        {"_ev_read", 0x11a40c, 0, {0x10002}, {0x53}, {{D0, 0x10002}, {D1, 6}}, {{D1, 42}}, 42},
        {"_ev_pulse", 0x11a42a, 0, {0x10002, 7, 0x8000}, {0x53}, {{D1, 0x8009}, {D2, 7}}, {}, 0x8009, bit(D1)},
        {"_ev_set", 0x11a434, 0, {0x10002, 5, 0}, {0x53}, {{D1, 10}, {D2, 5}}, {{D1, 2}}, 2, bit(D1)},
        {"_ev_setr", 0x11a43e, 0, {0x10002, 5, 0x8000}, {0x53}, {{D1, 0x800b}, {D2, 5}}, {{D1, 7}}, 7, bit(D1)},
        {"_ev_wait", 0x11a462, 0, {0x10002, 1, 2}, {0x53}, {{D1, 4}, {D2, 1}, {D3, 2}}, {{D1, 1}}, 1, bit(D1)},
        {"_ev_waitr", 0x11a48a, 0, {0x10002, 1, 2}, {0x53}, {{D1, 5}, {D2, 1}, {D3, 2}}, {{D1, 1}}, 1, bit(D1)},
        // Time (the buffers hold zeros).
        {"setime", 0x11a5f4, 0, {DATA}, {0x16}, {{A0, DATA}, {D0, 0}, {D1, 1900u << 16}}, {}, DATA},
        {"getime", 0x11a632, 0, {DATA}, {0x15}, {{A0, DATA}, {D0, 0}},
         {{D0, 0x0c1e2d}, {D1, 2024u << 16 | 6 << 8 | 15}}, DATA, 0, false, true},
        {"_sysdate", 0x11a678, 0, {9, DATA, DATA + 0x10, DATA + 0x20, DATA + 0x30}, {0x15}, {{D0, 9}, {D2, 0}},
         {{D0, 0x0c1e2d}, {D1, 2024u << 16 | 6 << 8 | 15}, {D2, 0x00640007}, {D3, 1234}}, 0, 0, false, true},
        {"_julian", 0x11a6b0, 0, {DATA, DATA + 0x10}, {0x20}, {{A0, DATA}, {A1, DATA + 0x10}, {D0, 0}, {D1, 0}},
         {{D0, 0x11}, {D1, 0x22}}, 0x11},
    };
    return c;
}

// A success: the codes and registers at the traps, the result, errno untouched, the
// registers kept; and the trap that blocked once ran again at the same site.
void check_success(const binding_case& b, const module_pcs& m, uint32_t pc, std::vector<uint64_t>& seen) {
    uint32_t r = call_through_stand_in(m, pc, b.args, {b.reply});
    seen.push_back(r);
    EXPECT_EQ(r, b.result);
    ASSERT_EQ(traps.size(), b.codes.size());
    for (size_t i = 0; i < traps.size(); i++) EXPECT_EQ(traps[i].code, b.codes[i]) << "trap " << i;
    for (const reg& x : b.at_trap) EXPECT_EQ(traps[0].r[x.r], x.v) << "register " << x.r << " at the trap";
    EXPECT_EQ(guest_rl(static_at(m, ERRNO)), ERRNO_MARK);
    expect_registers_kept(m, b.args, b.changed);
    if (b.sysret0) {
        EXPECT_EQ(flags() & 0xf, 0x4u);  // N0 Z1 V0 C0
    } else {
        EXPECT_EQ(cpu.c, 0);
    }
    seen.push_back(cpu.counter);
}

// A failure of each trap in turn: -1, errno = D1 at the failing trap with the kernel's
// error in its low word, the registers kept.
void check_failure(const binding_case& b, const module_pcs& m, uint32_t pc, std::vector<uint64_t>& seen) {
    for (int at = 0; at < int(b.codes.size()); at++) {
        SCOPED_TRACE("failing trap " + std::to_string(at));
        std::vector<uint16_t> errors(size_t(at), 0);
        errors.push_back(0x00dd);
        uint32_t r = call_through_stand_in(m, pc, b.args, {b.reply, errors});
        seen.push_back(r);
        EXPECT_EQ(r, 0xFFFFFFFFu);
        ASSERT_EQ(traps.size(), size_t(at + 1));
        uint32_t d1 = traps.back().r[D1];
        EXPECT_EQ(guest_rl(static_at(m, ERRNO)), (d1 & 0xFFFF0000u) | 0x00dd);
        expect_registers_kept(m, b.args, b.changed);
        if (!b.own_failure) {
            EXPECT_EQ(flags() & 0xf, 0x8u);  // N1 Z0 V0 C0
        }
    }
}

TEST(Bindings, EveryBindingHandsTheKernelItsRegistersAndTurnsTheAnswerIntoItsResult) {
    for (const binding_case& b : cases()) {
        for (const module_pcs* m : MODULES) {
            uint32_t pc = m == &GAME ? b.game : b.bumper;
            if (!pc) continue;
            SCOPED_TRACE(std::string(m->module) + " " + b.name);
            long yields = both_ways(*m, [&](std::vector<uint64_t>& seen) {
                check_success(b, *m, pc, seen);
                check_failure(b, *m, pc, seen);
            });
            EXPECT_GT(yields, 0);
        }
    }
}

}  // namespace

namespace {

constexpr uint32_t NAME = 0x00140000, DATA = 0x00150000;

// One call through the stand-in in both modes; `check` looks at the outcome.
template <class Check>
void both(const module_pcs& m, uint32_t pc, std::vector<uint32_t> args, stand_in_script s, Check check) {
    both_ways(m, [&](std::vector<uint64_t>& seen) {
        seen.push_back(call_through_stand_in(m, pc, args, s));
        check();
    });
}
std::vector<uint16_t> codes_seen() {
    std::vector<uint16_t> c;
    for (const trap_seen& t : traps) c.push_back(t.code);
    return c;
}
uint32_t errno_of(const module_pcs& m) { return guest_rl(static_at(m, ERRNO)); }

TEST(Bindings, EndOfFileIsNoErrorForReadsAndEof) {
    both(GAME, 0x119e86, {3, 0x00770000}, {{}, {211}}, [] {
        EXPECT_EQ(cpu.d[0], 1u);  // _gs_eof at the end
        EXPECT_EQ(errno_of(GAME), ERRNO_MARK);
    });
    for (const module_pcs* m : MODULES) {
        for (uint32_t pc : {0x11a0fau, 0x11a11au}) {
            if (m == &BUMPER && pc == 0x11a0fa) continue;
            uint32_t at = m == &GAME ? pc : 0x0e2802;
            SCOPED_TRACE(std::string(m->module) + " " + std::to_string(at));
            both(*m, at, {3, DATA, 0x80}, {{}, {211}}, [&] {
                EXPECT_EQ(cpu.d[0], 0u);
                EXPECT_EQ(errno_of(*m), ERRNO_MARK);
                EXPECT_EQ(cpu.d[1], DATA);
                EXPECT_EQ(flags() & 0xf, 0x4u);
            });
        }
    }
    both(GAME, 0x11a134, {3, DATA, 0x80}, {{}, {211}}, [] {
        EXPECT_EQ(cpu.d[0], 0xFFFFFFFFu);  // write has no end of file
        EXPECT_EQ(errno_of(GAME), 211u);
    });
}

TEST(Bindings, CreatOpensAndTruncatesAFileThatExists) {
    // Exists: opened with the mode's access bits, truncated to 0, the path returned.
    both(GAME, 0x11a06e, {NAME, 0x00040023}, {{{D0, 9}}, {218}}, [] {
        EXPECT_EQ(cpu.d[0], 9u);
        ASSERT_EQ(codes_seen(), (std::vector<uint16_t>{0x83, 0x84, 0x8e}));
        EXPECT_EQ(traps[1].r[D0], 0x00140003u);
        EXPECT_EQ(traps[1].r[A0], NAME);
        EXPECT_EQ(traps[2].r[D0], 9u);
        EXPECT_EQ(traps[2].r[D1], 2u);
        EXPECT_EQ(traps[2].r[D2], 0u);
        EXPECT_EQ(errno_of(GAME), ERRNO_MARK);
    });
    // A mode whose low word is negative does not open an existing file.
    both(GAME, 0x11a06e, {NAME, 0x00048002}, {{}, {218}}, [] {
        EXPECT_EQ(cpu.d[0], 0xFFFFFFFFu);
        EXPECT_EQ(codes_seen().size(), 1u);
        EXPECT_EQ(errno_of(GAME), 0x000400dau);
    });
    // A failed truncation closes the path and reports the truncation's error.
    both(GAME, 0x11a06e, {NAME, 0x00040003}, {{{D0, 9}}, {218, 0, 0x00f5}}, [] {
        EXPECT_EQ(cpu.d[0], 0xFFFFFFFFu);
        ASSERT_EQ(codes_seen(), (std::vector<uint16_t>{0x83, 0x84, 0x8e, 0x8f}));
        EXPECT_EQ(traps[3].r[D0], 9u);
        EXPECT_EQ(errno_of(GAME), 0x000000f5u);
        EXPECT_EQ(cpu.d[1], 0x00040003u);
    });
    // Another error of the create is reported as it is.
    both(GAME, 0x11a06e, {NAME, 0x00040003}, {{}, {0x00d6}}, [] {
        EXPECT_EQ(cpu.d[0], 0xFFFFFFFFu);
        EXPECT_EQ(codes_seen().size(), 1u);
        EXPECT_EQ(errno_of(GAME), 0x000400d6u);
    });
}

TEST(Bindings, LseekTestsOnlyTheLowByteOfWhence) {
    struct seek_case {
        uint32_t offset, whence;
        std::vector<uint16_t> codes;
        uint32_t result;
    };
    const seek_case rows[] = {
        {10, 0, {0x88}, 10},
        {10, 0x100, {0x88}, 10},
        {uint32_t(-10), 1, {0x8d, 0x88}, 90},
        {5, 2, {0x8d, 0x88}, 105},
        {10, 3, {}, 0xFFFFFFFFu},
    };
    for (const module_pcs* m : MODULES) {
        uint32_t pc = m == &GAME ? 0x11a164 : 0x0e284c;
        for (const seek_case& r : rows) {
            SCOPED_TRACE(std::string(m->module) + " whence " + std::to_string(r.whence));
            both(*m, pc, {3, r.offset, r.whence}, {{{D2, 100}}}, [&] {
                EXPECT_EQ(cpu.d[0], r.result);
                EXPECT_EQ(codes_seen(), r.codes);
                if (r.codes.size() == 2) {
                    EXPECT_EQ(traps[0].r[D1], r.whence == 1 ? 5u : 2u);
                }
                if (!r.codes.empty()) {
                    EXPECT_EQ(traps.back().r[D1], r.result);
                    EXPECT_EQ(errno_of(*m), ERRNO_MARK);
                } else {
                    EXPECT_EQ(errno_of(*m), 0xFFFFFFCBu);
                }
                EXPECT_EQ(cpu.d[1], r.offset);
                expect_kept(*m);
            });
        }
    }
}

TEST(Bindings, PointersAndBuffersBehindTheCalls) {
    // crc: the accumulator is read through the pointer and stored back on success only.
    constexpr uint32_t ACC = 0x160000;
    for (bool fail : {false, true}) {
        both(GAME, 0x11a1bc, {DATA, 0x20, ACC}, {{{D1, 0xabcdef}}, {uint16_t(fail ? 208 : 0)}}, [&] {
            EXPECT_EQ(traps.at(0).r[D1], 0u);
            EXPECT_EQ(traps.at(0).r[D0], 0x20u);
            EXPECT_EQ(traps.at(0).r[A0], DATA);
            EXPECT_EQ(guest_rl(ACC), fail ? 0u : 0xabcdefu);
            EXPECT_EQ(cpu.d[0], fail ? 0xFFFFFFFFu : 0u);
        });
    }
    // _cmpnam: D1 comes back as the long below its two saved registers.
    both(GAME, 0x11a206, {NAME, DATA, 5}, {}, [] { EXPECT_EQ(cpu.d[0], 0u); });
    both_ways(GAME, [](std::vector<uint64_t>& seen) {
        guest_wl(bztest::STACK_TOP - 24, 0x12345678);
        seen.push_back(call_through_stand_in(GAME, 0x11a206, {NAME, DATA, 5}, {}));
        EXPECT_EQ(cpu.d[1], 0x12345678u);
    });
    // getime unpacks the packed time and date; _sysdate stores them as they come.
    both(GAME, 0x11a632, {DATA}, {{{D0, 0x0c1e2d}, {D1, 2024u << 16 | 6 << 8 | 15}}}, [] {
        for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(guest_rb(DATA + i), (std::vector<uint32_t>{124, 6, 15, 12, 30, 45}[i]));
    });
    both(GAME, 0x11a678, {0, DATA, DATA + 0x10, DATA + 0x20, DATA + 0x30},
         {{{D0, 0x0c1e2d}, {D1, 0x07e8060f}, {D2, 0x00640007}, {D3, 1234}}}, [] {
             EXPECT_EQ(guest_rl(DATA), 0x0c1e2du);
             EXPECT_EQ(guest_rl(DATA + 0x10), 0x07e8060fu);
             EXPECT_EQ(guest_rl(DATA + 0x20), 0x00070000u);  // a word
             EXPECT_EQ(guest_rl(DATA + 0x30), 1234u);
         });
    // setime packs the buffer; its failure keeps the full year in errno's high word.
    both_ways(GAME, [](std::vector<uint64_t>& seen) {
        bztest::poke(DATA, {96, 1, 2, 3, 4, 5});
        seen.push_back(call_through_stand_in(GAME, 0x11a5f4, {DATA}, {{}, {208}}));
        EXPECT_EQ(traps.at(0).r[D1], 1996u << 16 | 0x0102);
        EXPECT_EQ(traps.at(0).r[D0], 0x030405u);
        EXPECT_EQ(errno_of(GAME), 1996u << 16 | 208);
    });
    // _julian writes both values back on success.
    both(GAME, 0x11a6b0, {DATA, DATA + 0x10}, {{{D0, 0x11}, {D1, 0x22}}}, [] {
        EXPECT_EQ(guest_rl(DATA), 0x11u);
        EXPECT_EQ(guest_rl(DATA + 0x10), 0x22u);
    });
    // _mkdata_module loads D3 and D4 only for an access word with bit 15, and keeps them.
    for (uint32_t access : {0x0003u, 0x8003u}) {
        both(GAME, 0x11a292, {NAME, 0x100, 0x8001, access, 0xd3, 0xd4}, {{{A2, 0x170000}}}, [&] {
            EXPECT_EQ(traps.at(0).r[D3], access & 0x8000 ? 0xd3u : KEEP[3]);
            EXPECT_EQ(traps.at(0).r[D4], access & 0x8000 ? 0xd4u : KEEP[4]);
            EXPECT_EQ(cpu.d[0], 0x170000u);
            expect_kept(GAME);
        });
    }
    // _sysdbg tests nothing: D0 comes back as it was, errno untouched.
    both(GAME, 0x11a356, {0x4242}, {{}, {208}}, [] {
        EXPECT_EQ(cpu.d[0], 0x4242u);
        EXPECT_EQ(errno_of(GAME), ERRNO_MARK);
    });
}

TEST(Bindings, ParsepathWalksNamesDotsAndSlashes) {
    struct path_case {
        const char* text;
        std::vector<uint32_t> names;  // offsets of A0 at each F$PrsNam
        uint32_t end;                 // the A1 offset the stand-in answers
        uint32_t result;
    };
    const path_case rows[] = {
        {"abc", {0}, 3, 3},
        {"../x", {2}, 4, 4},
        {".", {}, 0, 1},
        {"//a", {0}, 3, 3},
        {"/.", {}, 0, 2},
    };
    for (const path_case& r : rows) {
        SCOPED_TRACE(r.text);
        both_ways(GAME, [&](std::vector<uint64_t>& seen) {
            bztest::poke_string(NAME, r.text);
            seen.push_back(call_through_stand_in(GAME, 0x11a232, {NAME}, {{{A1, NAME + r.end}, {D0, 0}}}));
            EXPECT_EQ(cpu.d[0], r.result);
            ASSERT_EQ(traps.size(), r.names.size());
            for (size_t i = 0; i < traps.size(); i++) EXPECT_EQ(traps[i].r[A0], NAME + r.names[i]);
            EXPECT_EQ(cpu.d[1], 0u);
            expect_kept(GAME);
        });
    }
}

}  // namespace

namespace {

TEST(Bindings, AFrameWithoutLinkTakesItsArgumentsFromTheStack) {
    for (uint16_t error : {uint16_t(0), uint16_t(0x00f4)}) {
        both_ways(GAME, [&](std::vector<uint64_t>& seen) {
            build_dispatch_index_for(PROGRAM_MODULES | MODULE_BIT(module_test));
            seen.push_back(call_through_stand_in(GAME, 0x0e3300, {7, 0x00120000, 0x99}, {{}, {error}}));
            ASSERT_EQ(traps.size(), 1u);
            EXPECT_EQ(traps[0].site, 0x0e330cu);
            EXPECT_EQ(traps[0].r[D0], 7u);
            EXPECT_EQ(traps[0].r[D1], 0x0012002du);
            EXPECT_EQ(traps[0].r[D2], 0x99u);
            EXPECT_EQ(traps[0].r[A0], 0x00120000u);
            EXPECT_EQ(cpu.d[0], error ? 0xFFFFFFFFu : 7u);
            EXPECT_EQ(guest_rl(static_at(GAME, ERRNO)), error ? 0x001200f4u : ERRNO_MARK);
            EXPECT_EQ(cpu.d[1], 0x00120000u);
            expect_kept(GAME);
        });
    }
}

}  // namespace

namespace {

// The exits entered with a binding's frame built by hand (LINK A5,#0 ; MOVEM.L D1-D2/A0).
struct exit_case {
    uint32_t pc;
    uint8_t c;
    uint32_t d0;     // D0 after
    uint64_t flags;  // XNZVC after
    bool stores;     // errno := D1
};

TEST(Bindings, TheExitsRestoreTheFrameAndSetTheResult) {
    const exit_case rows[] = {
        {0x11a85e, 0, 0x1234, 0x1a, false},        // _sysret, C clear: D0 and N, Z, V as they came
        {0x11a85e, 1, 0xFFFFFFFFu, 0x18, true},    // _sysret, C set: on into _os9err
        {0x11a860, 0, 0xFFFFFFFFu, 0x18, true},    // _os9err
        {0x11a868, 0, 0, 0x14, false},             // _sysret0, C clear: 0
        {0x11a868, 1, 0xFFFFFFFFu, 0x18, true},    // _sysret0, C set: back to _os9err
    };
    for (const exit_case& r : rows) {
        SCOPED_TRACE(std::to_string(r.pc) + " c=" + std::to_string(r.c));
        both_ways(GAME, [&](std::vector<uint64_t>& seen) {
            guest_wl(static_at(GAME, ERRNO), ERRNO_MARK);
            guest_push32(bztest::SENTINEL_PC);
            bz::link(5, 0);
            cpu.d[1] = 0x11111111;
            cpu.d[2] = KEEP[2];
            cpu.a[0] = KEEP[8];
            bz::movem_push(0x0106);
            cpu.d[0] = 0x1234;
            cpu.d[1] = 0x000300dd;  // a failed call with 3 in D1's high word
            cpu.d[2] = 0;
            cpu.a[0] = 0;
            cpu.x = 1;
            cpu.n = 1;
            cpu.z = 0;
            cpu.v = 1;
            cpu.c = r.c;
            cpu.pc = r.pc;
            for (int step = 0; cpu.pc != bztest::SENTINEL_PC && step < 100; step++) run_guest_step(false);
            seen.push_back(cpu.d[0]);
            EXPECT_EQ(cpu.d[0], r.d0);
            EXPECT_EQ(flags(), r.flags);
            EXPECT_EQ(guest_rl(static_at(GAME, ERRNO)), r.stores ? 196829u : ERRNO_MARK);
            EXPECT_EQ(cpu.d[1], 0x11111111u);
            expect_kept(GAME);
        });
    }
}

}  // namespace
