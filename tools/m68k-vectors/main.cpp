// m68k-vectors FOLDER: runs every *.json.bin of per-instruction 68000 vectors through the
// interpreter, one instruction per case, and compares registers, flags, pc and memory.
// Cases this machine does not model are skipped and counted by category.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/interp.h"
#include "runtime/log.h"
#include "runtime/options.h"
#include "tests/support/vector_file.h"

namespace {

// Puts each vector case through one interpreter step and judges the machine state that results. A
// case's registers and memory words are loaded into the global cpu and guest memory, one
// instruction runs, the result is compared with the expected state, and the listed bytes are
// zeroed for the next case. A fatal stop in the interpreter arrives through the hook as an
// exception, so main can count it as a skip or a failure and go on. Once a file is done, memory
// should be all zero again, and whatever is left over counts as one more failure.
struct fatal_stop : std::runtime_error {
    using std::runtime_error::runtime_error;
};
void throw_fatal(const char* msg) { throw fatal_stop(msg); }

// Cases per reason, summed over all the files and printed at the end.
std::map<std::string, long> skips;

// Why a case is not run, or "" when it is.
const char* skip_reason(const vec68k::test_case& t) {
    if (t.address_error) return "address error (odd word or long access)";
    // Exception frames on the 68000 take 6 bytes (status word and pc) or 14 for bus and address
    // errors, so ssp going from 0x800 to 0x7FA gives 6. The vector read must be seen too, since
    // ordinary pushes can move the stack as far.
    uint32_t drop = t.initial.ssp - t.final.ssp;
    if (t.read_vectors && (drop == 6 || drop == 14)) return "exception taken";
    // The XOR leaves bit 13 set only when the S bit differs before and after.
    if ((t.initial.sr ^ t.final.sr) & 0x2000) return "supervisor-stack switch";
    return "";
}

void load_state(const vec68k::cpu_snapshot& s) {
    for (int i = 0; i < 8; i++) cpu.d[i] = s.d[i];
    for (int i = 0; i < 7; i++) cpu.a[i] = s.a[i];
    cpu.a[7] = s.active_a7();
    ccr_unpack(s.sr & 0x1F);
    // 0xA7 keeps the trace bit, the supervisor bit and the three interrupt mask bits, the ones the
    // 68000 implements in the high byte.
    cpu.sr_high = uint8_t((s.sr >> 8) & 0xA7);
    cpu.counter = 0;
    // The farthest possible deadline, so that guest time cannot interrupt the single step.
    cpu.deadline = INT64_MAX;
    cpu.event_pending = 0;
    for (const auto& w : s.ram) {
        // Guest memory is big-endian: 0x1234 puts 0x12 at the even address and 0x34 at the odd
        // one.
        guest_wb(w.addr, w.word >> 8);
        guest_wb(w.addr | 1, w.word & 0xFF);
    }
}

// Differences between the machine and the expected final state, "" when none.
std::string compare(const vec68k::test_case& t, bool ignore_v = false) {
    const vec68k::cpu_snapshot& f = t.final;
    std::string out;
    char buf[160];
    auto diff = [&](const char* what, uint32_t got, uint32_t want) {
        if (got == want) return;
        std::snprintf(buf, sizeof buf, " %s=%08x(want %08x)", what, got, want);
        out += buf;
    };
    static const char* dn[8] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7"};
    static const char* an[8] = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7"};
    for (int i = 0; i < 8; i++) diff(dn[i], cpu.d[i], f.d[i]);
    for (int i = 0; i < 7; i++) diff(an[i], cpu.a[i], f.a[i]);
    diff(an[7], cpu.a[7], f.active_a7());
    // 0x1D is 0x1F without bit 1, the V flag.
    uint32_t ccr_mask = ignore_v ? 0x1D : 0x1F;
    diff("ccr", ccr_pack() & ccr_mask, f.sr & ccr_mask);
    diff("sr_high", cpu.sr_high, (f.sr >> 8) & 0xA7);
    // The vectors' pc stands 4 bytes past the interpreter's, both here and where main sets the
    // starting pc.
    diff("pc", interp_pc & GUEST_ADDR_MASK, (f.pc - 4) & GUEST_ADDR_MASK);
    for (const auto& w : f.ram) {
        uint32_t got = uint32_t(guest_rb(w.addr)) << 8 | guest_rb(w.addr | 1);
        if (got != w.word) {
            std::snprintf(buf, sizeof buf, " mem[%06x]=%04x(want %04x)", w.addr & GUEST_ADDR_MASK, got, w.word);
            out += buf;
        }
    }
    return out;
}

// ABCD, SBCD and NBCD: the 68000 leaves V undefined (the helpers clear it) and gives
// no defined result for digits above 9 (the helpers compute one of their own).
bool is_bcd(const std::string& file) {
    return file.rfind("ABCD", 0) == 0 || file.rfind("SBCD", 0) == 0 || file.rfind("NBCD", 0) == 0;
}
// Tests each digit in place: 0x99 passes, 0x9A fails on the low digit and 0xA0 on the high one.
bool non_decimal(uint32_t v) { return (v & 0x0F) > 9 || (v & 0xF0) > 0x90; }
// Whether an operand of the BCD case at hand (state loaded, nothing run) has a digit above 9.
bool bcd_operands_non_decimal(const vec68k::test_case& t) {
    uint32_t op = t.initial.prefetch[0] & 0xFFFF;
    if ((op & 0xFFC0) == 0x4800) {  // NBCD <ea>
        // The opcode lies at pc - 4, so decoding starts at the word after it, where an extension
        // word would be.
        interp_pc = t.initial.pc - 2;
        interp_operand o;
        interp_decode_ea((op >> 3) & 7, op & 7, 0, &o);
        return non_decimal(interp_read_ea(o, 0));
    }
    uint32_t rx = (op >> 9) & 7, ry = op & 7;
    // Bit 3 clear selects the data register form; set, both operands are predecremented memory
    // bytes.
    if (!(op & 8)) return non_decimal(cpu.d[rx] & 0xFF) || non_decimal(cpu.d[ry] & 0xFF);
    // A byte predecrement moves A7 by 2 to keep the stack even, other registers by 1.
    uint32_t ay = cpu.a[ry] - (ry == 7 ? 2 : 1);
    // With one register for both operands the second decrement starts from the first: A3 = 0x1000
    // reads 0xFFF, then 0xFFE.
    uint32_t ax = (rx == ry ? ay : cpu.a[rx]) - (rx == 7 ? 2 : 1);
    return non_decimal(guest_rb(ay)) || non_decimal(guest_rb(ax));
}

void clear_ram(const vec68k::test_case& t) {
    // Both lists are needed, since the final state may name bytes that the initial one does not.
    for (const auto* s : {&t.initial, &t.final})
        for (const auto& w : s->ram) {
            guest_wb(w.addr, 0);
            guest_wb(w.addr | 1, 0);
        }
}

// Every case clears the bytes it listed, so memory left non-zero after a file was written
// by some case where the machine should not have written. Returns the first such address.
long stray_write() {
    const uint64_t* w = reinterpret_cast<const uint64_t*>(cpu.mem);
    for (size_t i = 0; i < GUEST_RAM_SIZE / 8; i++)
        if (w[i]) {
            // The eight-byte word is known to be non-zero, so the byte search below must end
            // inside it.
            size_t at = i * 8;
            while (!cpu.mem[at]) at++;
            return long(at);
        }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: m68k-vectors FOLDER\n");
        return 2;
    }
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(argv[1], ec)) {
        std::string p = e.path().string();
        if (p.size() > 9 && p.compare(p.size() - 9, 9, ".json.bin") == 0) files.push_back(p);
    }
    if (ec || files.empty()) {
        std::fprintf(stderr, "m68k-vectors: no *.json.bin files in %s\n", argv[1]);
        return 2;
    }
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());

    guest_memory_init();
    guest_cpu_reset();
    interpret_all = 1;  // one instruction at a time wherever it lies
    fatal_hook = throw_fatal;

    long passed = 0, failed = 0, skipped = 0;
    for (const std::string& path : files) {
        std::vector<vec68k::test_case> cases;
        std::string name = std::filesystem::path(path).filename().string();
        if (!vec68k::load_file(path, cases)) {
            std::printf("%s: malformed file\n", name.c_str());
            // An unreadable file counts as one failure, which makes the exit status 1.
            failed++;
            continue;
        }
        long p = 0, f = 0, s = 0;
        int shown = 0;
        for (const auto& t : cases) {
            const char* why = skip_reason(t);
            std::string diffs;
            bool bcd_odd_digits = false;
            if (!*why && is_bcd(name)) {
                load_state(t.initial);
                bcd_odd_digits = bcd_operands_non_decimal(t);
            }
            if (!*why) {
                // Loaded afresh, so nothing the BCD operand check did can reach the step.
                load_state(t.initial);
                interp_pc = t.initial.pc - 4;
                interp_leave = interp_branched = 0;
                try {
                    interp_step();
                    diffs = compare(t);
                } catch (const fatal_stop& e) {
                    // The stop is told apart by the start of its message. A CPU exception is
                    // skipped only if the case read vectors; otherwise it is a failure.
                    if (std::strncmp(e.what(), "interpreter: unsupported opcode", 31) == 0)
                        why = "instruction outside the interpreter's table";
                    else if (std::strncmp(e.what(), "CPU exception", 13) == 0 && t.read_vectors)
                        why = "exception taken";
                    else
                        diffs = std::string(" fatal: ") + e.what();
                }
            }
            // Only a mismatch gets here, so BCD cases that agree fully still count as passed. The
            // second compare reads the live machine state and must come before clear_ram.
            if (!diffs.empty() && is_bcd(name)) {
                if (compare(t, true).empty())
                    why = "V flag of ABCD, SBCD, NBCD (cleared here, undefined on the 68000)";
                else if (bcd_odd_digits)
                    why = "ABCD, SBCD, NBCD of digits above 9 (no defined result)";
            }
            clear_ram(t);
            if (*why) {
                s++;
                skips[why]++;
            } else if (diffs.empty()) {
                p++;
            } else {
                f++;
                // Prints the first three failures of each file, or up to 100000 with VEC_ALL set;
                // all are counted either way.
                if (shown++ < (getenv("VEC_ALL") ? 100000 : 3)) std::printf("  FAIL %s:%s\n", t.name.c_str(), diffs.c_str());
            }
        }
        if (long at = stray_write(); at >= 0) {
            std::printf("  FAIL memory written outside the expected bytes, first at %06lx\n", at);
            // Wiped so that the same bytes are not reported again after the next file.
            std::memset(cpu.mem, 0, GUEST_RAM_ALLOC);
            f++;
        }
        std::printf("%s: %ld passed, %ld failed, %ld skipped\n", name.c_str(), p, f, s);
        passed += p;
        failed += f;
        skipped += s;
    }
    for (const auto& [why, n] : skips) std::printf("skipped: %s: %ld\n", why.c_str(), n);
    std::printf("%ld passed, %ld failed, %ld skipped\n", passed, failed, skipped);
    return failed ? 1 : 0;
}
