// Every driver binding of both modules against a scripted dispatcher: the registers at the
// trap from marked inputs, the result and errno on success and on failure, the registers
// kept, straight and yielding at every backward branch.
#include <set>
#include <sstream>
#include <string>

#include "tests/cdilib/cdilib_fixture.h"

namespace {
using namespace libctest;
using namespace cditest;

// How the N and Z flags must look after a failure. With minus, N is set as for a result of -1.
// With of_d1, N follows bit 31 of the whole D1 that went to errno, so it can be clear although the
// result is -1. With zero, the result is 0 and Z is set.
enum class on_fail { of_d1, minus, zero };  // the flags a failure returns with; zero: sm_info's 0

// One row for each library member. The row is pure data: run_case makes the call it describes,
// expect_at_trap reads its register list, and success_result turns its result text into a value.
struct binding_case {
    const char* name;
    uint32_t game, bumper;  // bumper 0: the intro module has no copy
    uint16_t code;
    // Counts only the arguments after the path and the second one, which every call gets. At most
    // 5, because the widest call that call() can make has seven arguments.
    int stacked;       // stacked C arguments
    // Numbers in the list are hexadecimal without a prefix, so "d2=12" means 0x12. The w matters:
    // "d1=59" demands 0x00000059, while "d1=w59" demands that the upper half of D1 is still the
    // caller's.
    const char* trap;  // registers at the trap besides D0 = path (see expect_at_trap)
    const char* result;  // on success: 0, or the device's d0, d1, d2 or a0
    on_fail fail;
};

// The OS-9 I$GetStt and I$SetStt call numbers, compared with the code recorded at the trap.
constexpr uint16_t G = 0x8d, S = 0x8e;
// A row read in full: gc_ptn takes five stacked arguments, and "d3=p(X,S0) d4=p(S1,S2)" expects D3
// = 0x56781110 and D4 = 0x22203330, each packed from two low words.
const binding_case CASES[] = {
    {"ss_seek", 0x11732c, 0, S, 1, "d1=w30 d2=X a0=S0", "a0", on_fail::minus},
    {"ss_play", 0x117348, 0x0e168c, S, 0, "d1=w2d a0=X", "0", on_fail::minus},
    {"ss_abort", 0x117354, 0x0e1698, S, 0, "d1=w31", "0", on_fail::minus},
    {"ss_cdda", 0x11735e, 0, S, 1, "d1=w32 d2=X a0=S0", "0", on_fail::minus},
    {"ss_pause", 0x11736e, 0, S, 0, "d1=w33", "0", on_fail::minus},
    {"ss_eject", 0x117378, 0, S, 0, "d1=w34", "0", on_fail::minus},
    {"ss_mount", 0x117382, 0, S, 0, "d1=w35 d2=X", "0", on_fail::minus},
    {"ss_disable", 0x11738e, 0, S, 0, "d1=w38", "0", on_fail::minus},
    {"ss_enable", 0x117398, 0, S, 0, "d1=w39", "0", on_fail::minus},
    {"ss_cont", 0x1173a2, 0, S, 0, "d1=w37", "0", on_fail::minus},
    {"ss_stop", 0x1173ac, 0, S, 0, "d1=w36", "0", on_fail::minus},
    {"ss_raw", 0x1173c0, 0, S, 1, "d1=w2f a0=X d2=S0", "d1", on_fail::minus},
    {"ss_readtoc", 0x1173dc, 0, S, 1, "d1=w3a a0=X d2=S0", "0", on_fail::minus},
    {"ss_opt", 0x1173f6, 0, S, 0, "d1=w0 a0=X", "0", on_fail::minus},
    {"ss_cchan", 0x11740c, 0, S, 0, "d1=w91", "0", on_fail::minus},
    {"gs_opt", 0x117416, 0, G, 0, "d1=w0 a0=X", "0", on_fail::minus},
    {"gs_size", 0x117428, 0, G, 0, "d1=w2", "d2", on_fail::minus},
    {"gs_gcdfd", 0x11743a, 0, G, 1, "d1=w90 a0=X d2=wS0", "0", on_fail::minus},
    {"gs_pos", 0x117450, 0x0e1794, G, 0, "d1=w5", "d2", on_fail::minus},
    {"gs_eof", 0x117474, 0, G, 0, "d1=w6", "0", on_fail::minus},
    {"gs_path", 0x11748c, 0, G, 0, "d1=w2c a0=X", "a0", on_fail::minus},
    {"sd_mmix", 0x1174a0, 0, S, 3, "d1=w3c d2=0 d3=wX d4=wS0 d5=wS1 d6=wS2", "0", on_fail::of_d1},
    {"sd_smix", 0x1174ce, 0, S, 4, "d1=w3c d2=1 d3=wX d4=wS0 d5=wS1 d6=wS2 d7=wS3", "0", on_fail::of_d1},
    {"sd_loop", 0x1174da, 0, S, 3, "d1=w3c d2=2 d3=wX d4=wS0 d5=wS1 d6=wS2", "0", on_fail::of_d1},
    {"sm_creat", 0x1174e2, 0, S, 2, "d1=w3b d2=0 d3=wX d4=wS0 a1=S1", "d0", on_fail::of_d1},
    {"sm_out", 0x11750c, 0, S, 1, "d1=w3b d2=1 d3=wX a0=S0", "0", on_fail::of_d1},
    {"sm_off", 0x117532, 0, S, 0, "d1=w3b d2=2 d3=wX", "0", on_fail::of_d1},
    {"sm_cncl", 0x11753a, 0, S, 1, "d1=w3b d2=3 d3=wX a0=S0", "0", on_fail::of_d1},
    {"sm_close", 0x117546, 0, S, 0, "d1=w3b d2=4 d3=wX", "0", on_fail::of_d1},
    {"sm_info", 0x11754e, 0, G, 0, "d1=w3b d2=0 d3=wX", "a0", on_fail::zero},
    {"sm_stat", 0x117570, 0, G, 0, "d1=w3b d2=1 a0=X", "0", on_fail::of_d1},
    {"sc_atten", 0x117592, 0, S, 0, "d1=w3d d2=0 d3=X", "0", on_fail::of_d1},
    {"dc_crfct", 0x1175b4, 0, S, 2, "d1=w56 d2=0 d3=wX d4=wS0 d5=wS1", "d0", on_fail::of_d1},
    {"dc_crlct", 0x1175dc, 0, S, 2, "d1=w56 d2=6 d3=wX d4=wS0 d5=wS1", "d0", on_fail::of_d1},
    {"dc_rdfi", 0x1175e4, 0, S, 2, "d1=w56 d2=3 d3=wX d4=wS0 d5=wS1", "d0", on_fail::of_d1},
    {"dc_rdli", 0x1175ec, 0, S, 2, "d1=w56 d2=9 d3=wX d4=wS0 d5=wS1", "d0", on_fail::of_d1},
    {"dc_dllct", 0x1175f4, 0, S, 0, "d1=w56 d2=b d3=wX", "0", on_fail::of_d1},
    {"dc_dlfct", 0x117616, 0, S, 0, "d1=w56 d2=5 d3=wX", "0", on_fail::of_d1},
    {"dc_relea", 0x11761e, 0, S, 0, "d1=w56 d2=12 d3=wX", "0", on_fail::of_d1},
    {"dc_intl", 0x117626, 0, S, 0, "d1=w56 d2=f d3=wX", "0", on_fail::of_d1},
    {"dc_setcmp", 0x11762e, 0, S, 0, "d1=w56 d2=13 d3=wX", "d0", on_fail::of_d1},
    {"dc_flnk", 0x117646, 0, S, 2, "d1=w56 d2=c d3=wX d4=wS0 d5=S1", "0", on_fail::of_d1},
    {"dc_llnk", 0x117670, 0, S, 3, "d1=w56 d2=d d3=wX d4=wS0 d5=S1 d6=wS2", "0", on_fail::of_d1},
    {"dc_wrli", 0x11767c, 0x0e181a, S, 3, "d1=w56 d2=a d3=wX d4=wS0 d5=S1 d6=S2", "0", on_fail::of_d1},
    {"dc_wrfi", 0x117688, 0x0e1826, S, 2, "d1=w56 d2=4 d3=wX d4=wS0 d5=S1", "0", on_fail::of_d1},
    {"dc_ssig", 0x117690, 0, S, 1, "d1=w56 d2=11 d3=wX d4=wS0", "0", on_fail::of_d1},
    {"dc_exec", 0x117698, 0, S, 1, "d1=w56 d2=e d3=wX d4=wS0", "0", on_fail::of_d1},
    {"dc_rdlct", 0x1176a0, 0, S, 5, "d1=w56 d2=7 d3=wX d4=wS0 d5=wS1 d6=wS2 d7=wS3 a0=S4", "0", on_fail::of_d1},
    {"dc_prdlct", 0x1176d6, 0, S, 5, "d1=w56 d2=1b d3=wX d4=wS0 d5=wS1 d6=wS2 d7=wS3 a0=S4", "0", on_fail::of_d1},
    {"dc_wrlct", 0x1176de, 0, S, 5, "d1=w56 d2=8 d3=wX d4=wS0 d5=wS1 d6=wS2 d7=wS3 a0=S4", "0", on_fail::of_d1},
    {"dc_pwrlct", 0x1176e6, 0, S, 5, "d1=w56 d2=1c d3=wX d4=wS0 d5=wS1 d6=wS2 d7=wS3 a0=S4", "0", on_fail::of_d1},
    {"dc_rdfct", 0x1176ee, 0, S, 3, "d1=w56 d2=1 d3=wX d4=wS0 d5=wS1 a0=S2", "0", on_fail::of_d1},
    {"dc_wrfct", 0x1176fa, 0x0e1898, S, 3, "d1=w56 d2=2 d3=wX d4=wS0 d5=wS1 a0=S2", "0", on_fail::of_d1},
    {"dc_nop", 0x117706, 0, S, 5, "d1=w56 d2=w10 d3=wX d4=wS0 d5=wS1 d6=wS2 d7=wS3", "0", on_fail::of_d1},
    {"pt_coord", 0x117710, 0x0e18ae, G, 2, "d1=59 d2=w0", "0", on_fail::minus},
    {"pt_pos", 0x117750, 0, S, 1, "d1=w59 d2=3 d3=p(X,S0)", "0", on_fail::minus},
    {"pt_org", 0x117778, 0, S, 1, "d1=w59 d2=4 d3=p(X,S0)", "0", on_fail::minus},
    {"gc_org", 0x117780, 0, S, 1, "d1=w52 d2=6 d3=p(X,S0)", "0", on_fail::minus},
    {"gc_pos", 0x117788, 0, S, 1, "d1=w52 d2=0 d3=p(X,S0)", "0", on_fail::minus},
    {"gc_show", 0x117798, 0, S, 0, "d1=w52 d2=1", "0", on_fail::minus},
    {"gc_hide", 0x1177a0, 0, S, 0, "d1=w52 d2=2", "0", on_fail::minus},
    {"gc_col", 0x1177a8, 0, S, 0, "d1=w52 d2=4 d3=X", "0", on_fail::minus},
    {"gc_ptn", 0x1177ca, 0, S, 5, "d1=w52 d2=3 d3=p(X,S0) d4=p(S1,S2) d5=wS3 a0=S4", "0", on_fail::minus},
    {"gc_blnk", 0x117804, 0, S, 0, "d1=w52 d2=5 d3=X", "0", on_fail::minus},
    {"kb_read", 0x11780e, 0, G, 2, "d1=w5b d2=1 d3=X", "0", on_fail::minus},
    {"kb_rdy", 0x11783c, 0, G, 0, "d1=w5b d2=0", "d1", on_fail::minus},
    {"kb_stat", 0x11785c, 0, G, 1, "d1=w5b d2=5", "0", on_fail::minus},
    {"kb_rel", 0x11788a, 0, S, 0, "d1=w5b d2=2", "0", on_fail::minus},
    {"kb_repeat", 0x117892, 0, S, 1, "d1=w5b d2=3 d3=X d4=S0", "0", on_fail::minus},
    {"kb_ssig", 0x1178b8, 0, S, 0, "d1=w5b d2=4 d3=X", "0", on_fail::minus},
    {"gs_free", 0x1178c2, 0, G, 0, "d1=w43 a5=*", "d2", on_fail::minus},
};

// Marked inputs: the path, the second argument and the stacked ones (even addresses of a
// scratch area, so the members that write through them can), and the device's answer.
constexpr uint32_t PATH = 3, X = 0x00325678;
// The low words all differ, so two swapped arguments show up even where a member moves only words.
constexpr uint32_t STACKED[6] = {0x00311110, 0x00312220, 0x00313330, 0x00314440, 0x00315550, 0x00316660};
// Four different values, so a result taken from the wrong register is noticed. OUT_D1 has bit 31
// set, which makes the rows that return d1 expect N set. OUT_D0 has bit 15 set but a clear upper
// half, so a wrongly sign-extended word would differ.
constexpr uint32_t OUT_D0 = 0x00008003, OUT_D1 = 0xfffe0005, OUT_D2 = 0x00002000, OUT_A0 = 0x00301000;
// A marker that must still be in errno after a success.
constexpr uint32_t ERRNO_BEFORE = 0x5a5a5a5a;
constexpr uint16_t ERROR = 208;

// D1 is the exception because it carries the second argument; the other data registers start with
// their KEEP marks.
uint32_t entry_value(int reg) { return reg == 1 ? X : KEEP[reg]; }

// Turns one operand into its value: X, S and a single digit as an index into STACKED, or else a
// hexadecimal number. Text that is none of these makes stoul throw.
uint32_t term(const std::string& t) {
    if (t == "X") return X;
    if (t[0] == 'S') return STACKED[t[1] - '0'];
    return uint32_t(std::stoul(t, nullptr, 16));
}

// Checks the trap's registers against the row's list: "d3=wX" is the low word of X over D3's
// entry value, "d5=S1" the second stacked argument whole, "d3=p(X,S0)" the pair of the two
// low words, "a5=*" not checked; registers the list leaves out hold their entry values.
void expect_at_trap(const trap_seen& t, const char* spec) {
    uint32_t want[16];
    bool check[16];
    // Covers D1 to D7 and A0 to A5. D0 is compared with the path separately below, and A6 and A7
    // are left out.
    for (int r = 0; r < 16; r++) {
        want[r] = r < 8 ? entry_value(r) : KEEP[r];
        check[r] = r >= 1 && r < 14;
    }
    // Tokens are separated by blanks, and each has a register letter, one digit and an equals
    // sign, so the value starts at the fourth character.
    std::istringstream in(spec);
    std::string tok;
    while (in >> tok) {
        int reg = (tok[0] == 'a' ? 8 : 0) + (tok[1] - '0');
        std::string v = tok.substr(3);
        if (v == "*") {
            check[reg] = false;
        } else if (v[0] == 'p') {
            // For "p(X,S0)" the comma is at index 3, which gives "X" and "S0". The shift pushes
            // the first term's upper half out, so only its low word 0x5678 survives, above 0x1110.
            size_t comma = v.find(',');
            want[reg] = term(v.substr(2, comma - 2)) << 16 | (term(v.substr(comma + 1, v.size() - comma - 2)) & 0xffff);
        } else if (v[0] == 'w') {
            // Starts from the entry value, so the upper half must come through untouched: "d1=w3b"
            // over X = 0x00325678 expects 0x0032003b.
            want[reg] = (want[reg] & 0xffff0000) | (term(v.substr(1)) & 0xffff);
        } else {
            want[reg] = term(v);
        }
    }
    EXPECT_EQ(t.d[0], PATH);
    for (int r = 1; r < 15; r++)
        if (check[r]) {
            // Indexes from 8 up are address registers; a mismatch at index 13 is reported as a5.
            EXPECT_EQ(r < 8 ? t.d[r] : t.a[r - 8], want[r]) << (r < 8 ? "d" : "a") << r % 8;
        }
}

// Text other than the four register names, in practice "0", means the member returns 0.
uint32_t success_result(const char* r) {
    std::string s = r;
    if (s == "d0") return OUT_D0;
    if (s == "d1") return OUT_D1;
    if (s == "d2") return OUT_D2;
    if (s == "a0") return OUT_A0;
    return 0;
}

// Resets errno and the trap list before calling, since the body of run_case runs more than once
// per case and expects exactly one trap each time.
uint32_t call(const module_pcs& m, uint32_t pc, int stacked) {
    std::vector<uint32_t> args{PATH, X};
    for (int i = 0; i < stacked; i++) args.push_back(STACKED[i]);
    cpu.d[1] = X;
    guest_wl(static_at(m, ERRNO), ERRNO_BEFORE);
    traps.clear();
    // The argument list is written out for each length because a braced list has a length fixed in
    // the source and cannot be built from the vector.
    switch (args.size()) {
    case 2: return bztest::call_c(pc, {args[0], args[1]});
    case 3: return bztest::call_c(pc, {args[0], args[1], args[2]});
    case 4: return bztest::call_c(pc, {args[0], args[1], args[2], args[3]});
    case 5: return bztest::call_c(pc, {args[0], args[1], args[2], args[3], args[4]});
    case 6: return bztest::call_c(pc, {args[0], args[1], args[2], args[3], args[4], args[5]});
    default: return bztest::call_c(pc, {args[0], args[1], args[2], args[3], args[4], args[5], args[6]});
    }
}

// Checks one member in one module for one outcome. The scripted answer is set first, then the same
// checks run in the straight and the yielding run, and the number of yields is judged at the end.
void run_case(const binding_case& c, const module_pcs& m, uint32_t pc, bool fail) {
    SCOPED_TRACE(std::string(m.module) + " " + c.name + (fail ? " failing" : " succeeding"));
    answer a;
    if (fail) {
        a.fail = true;
        a.error = ERROR;
    } else {
        a.d0 = OUT_D0;
        a.d1 = OUT_D1;
        a.d2 = OUT_D2;
        // A0 only where the member saves it: the devices change no other register.
        if (std::string(c.result) == "a0" || std::string(c.name) == "sm_creat") a.a0 = OUT_A0;
    }
    // Must be set before the call, because without a scripted answer the trap goes to the real
    // kernel.
    scripted = a;
    long yields = cditest::both_ways(m, [&](std::vector<uint64_t>& seen) {
        uint32_t r = call(m, pc, c.stacked);
        // An ASSERT, so that the lambda is left before traps[0] is read from an empty list. Only
        // the lambda returns; the reset further down still happens.
        ASSERT_EQ(traps.size(), 1u);
        EXPECT_EQ(traps[0].code, c.code);
        expect_at_trap(traps[0], c.trap);
        uint32_t err = guest_rl(static_at(m, ERRNO));
        if (fail) {
            // The device replaces only the low word of D1, and the binding stores the whole
            // register. The upper half is therefore whatever was there at the trap: 0x003200d0
            // after "d1=w3b", but 0x000000d0 for pt_coord, which loads D1 whole.
            uint32_t want_errno = (traps[0].d[1] & 0xffff0000) | ERROR;
            EXPECT_EQ(err, want_errno);
            EXPECT_EQ(r, c.fail == on_fail::zero ? 0u : 0xffffffffu);
            // The of_d1 rows all load D1 as a word over X, so bit 31 is clear and they expect N
            // clear where the minus rows expect it set.
            bool n = c.fail == on_fail::minus || (c.fail == on_fail::of_d1 && (want_errno >> 31));
            EXPECT_EQ(cpu.n, n);
            EXPECT_EQ(cpu.z, c.fail == on_fail::zero);
        } else {
            EXPECT_EQ(err, ERRNO_BEFORE);
            EXPECT_EQ(r, success_result(c.result));
            // The flags of the last result move (D0 as the device left it moves nothing).
            if (std::string(c.result) != "d0") {
                // A "0" row expects Z set and N clear; a d1 row returns 0xfffe0005 and expects the
                // opposite.
                EXPECT_EQ(cpu.n, r >> 31);
                EXPECT_EQ(cpu.z, r == 0);
            }
            EXPECT_FALSE(cpu.v);
        }
        // The caller's D1 has to come back even though the device answered in it, with a value or
        // an error number.
        EXPECT_EQ(cpu.d[1], X);
        EXPECT_FALSE(cpu.c);
        expect_kept(m);
        // The recorded result and errno must be the same in both runs.
        seen.push_back(r);
        seen.push_back(err);
    });
    // Otherwise this answer would also serve traps of later tests that want the real kernel.
    scripted.reset();
    // Members that branch back into shared code stop there in the yielding run.
    static const std::set<std::string> branch_back = {"ss_cchan", "gs_pos", "sd_smix", "sm_off", "dc_wrli", "dc_nop",
                                                      "gc_blnk", "kb_ssig"};
    // A member outside the set may yield or not; its count is not checked.
    if (branch_back.count(c.name)) {
        EXPECT_GT(yields, 0) << c.name;
    }
}

// Each row runs succeeding and then failing in the game module, and again in the intro module if
// that has a copy.
TEST(DriverBindings, RegistersAtTheTrapResultsErrnoAndKeptRegistersOfEveryMember) {
    for (const binding_case& c : CASES) {
        for (bool fail : {false, true}) {
            run_case(c, GAME, c.game, fail);
            if (c.bumper) run_case(c, BUMPER, c.bumper, fail);
        }
    }
}

}  // namespace
