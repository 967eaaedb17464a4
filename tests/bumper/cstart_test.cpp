// The intro's module entry over exec blocks and a command line, up to bumper_main's
// arguments, and the user-trap handler.
#include <string>

#include "runtime/alu.h"
#include "tests/bumper/bumper_fixture.h"

namespace bumper {
uint32_t bumper_main(uint32_t pc);
}

namespace {
using namespace bumpertest;
using bztest::call_c;

constexpr uint32_t CSTART = 0x0e0054, TRAPINIT = 0x0e01be;
constexpr uint32_t MAIN = 0x0e0294, IOBINIT = 0x0e1cce, INITARG = 0x0e2648, EXIT = 0x0e2c24;
constexpr uint32_t MODULE = 0x0e0000, AREA = 0x3f0000;
constexpr uint32_t ENVIRON = STATICS + 0x04e2;

std::string text_at(uint32_t at) {
    std::string s;
    while (char c = char(guest_rb(at++))) s += c;
    return s;
}

// What bumper_main got, and the calls around it.
struct entry_seen {
    uint32_t argc = 0, argv = 0, envp = 0;
    std::vector<uint32_t> calls;
    uint32_t initarg_a0 = 0, initarg_d5 = 0, initarg_d2 = 0, initarg_name = 0;
};
entry_seen& e() {
    static entry_seen v;
    return v;
}
// Only _cstart's call is caught (its return point); other tests run the real bumper_main.
constexpr uint32_t CSTART_AFTER_MAIN = 0x0e0144;
uint32_t main_stand_in(uint32_t pc) {
    if (guest_rl(cpu.a[7]) != CSTART_AFTER_MAIN) return bumper::bumper_main(pc);
    e().calls.push_back(pc);
    e().argc = cpu.d[0];
    e().argv = cpu.d[1];
    e().envp = guest_rl(cpu.a[7] + 4);
    cpu.d[0] = 0x77;
    return guest_pop32();
}
uint32_t iobinit_stand_in(uint32_t) {
    e().calls.push_back(IOBINIT);
    cpu.c = 0;
    return guest_pop32();
}
// The empty command line: argc 1 and {program name, NULL} (the zero and the name that
// _cstart stacked), then back to the caller through A5.
uint32_t initarg_stand_in(uint32_t) {
    e().calls.push_back(INITARG);
    e().initarg_a0 = cpu.a[0];
    e().initarg_d5 = cpu.d[5];
    e().initarg_d2 = cpu.d[2];
    cpu.a[5] = guest_pop32();
    e().initarg_name = guest_rl(cpu.a[7]);
    uint32_t table = cpu.a[7];
    guest_push32(table);
    guest_push32(cpu.d[2]);
    return cpu.a[5];
}
const uint32_t MAIN_PC[] = {MAIN}, IOB_PC[] = {IOBINIT}, INITARG_PC[] = {INITARG};
const routine_decl DECLS[] = {{module_test, "bumper_main", main_stand_in, MAIN_PC, 1},
                              {module_test, "_iobinit", iobinit_stand_in, IOB_PC, 1},
                              {module_test, "_initarg", initarg_stand_in, INITARG_PC, 1}};
const bool registered = (register_routine(&DECLS[0]), register_routine(&DECLS[1]), register_routine(&DECLS[2]), true);

// The exec block's builder: strings from offset 0, then the offset lists and the zeros.
struct block {
    std::vector<uint8_t> bytes;
    uint32_t put(const std::string& s) {
        uint32_t at = uint32_t(bytes.size());
        for (char c : s) bytes.push_back(uint8_t(c));
        bytes.push_back(0);
        return at;
    }
    void align() {
        while (bytes.size() % 4) bytes.push_back(0x55);
    }
    void put_long(uint32_t v) {
        for (int i = 3; i >= 0; i--) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void poke_at(uint32_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) bytes[at + uint32_t(i)] = uint8_t(v >> (8 * (3 - i)));
    }
};

// Process-start registers for an area of the given bytes at AREA.
void enter(const std::vector<uint8_t>& area, uint32_t size) {
    for (uint32_t i = 0; i < area.size(); i++) guest_wb(AREA + i, area[i]);
    cpu.d[3] = 0xabcd0003;
    cpu.d[5] = size;
    cpu.d[6] = 0x4000;
    cpu.a[3] = MODULE;
    cpu.a[4] = 0;
    cpu.a[5] = AREA;
    cpu.a[7] = AREA;
}
void setup() {
    e() = entry_seen{};
    guest_wl(MODULE + 0x0c, 0x40);
    bztest::poke_string(MODULE + 0x40, "cdi_bumper");
    guest_wb(MODULE + 0x14, 0x80);
    guest_wl(ENVIRON, 0x0e1111);  // the module's initial value
}
// Runs _cstart until bumper_main has returned and exit was called.
void run() {
    cpu.pc = CSTART;
    call_c(CSTART);
}
std::vector<std::string> strings(uint32_t table) {
    std::vector<std::string> v;
    for (uint32_t p; (p = guest_rl(table)) != 0; table += 4) v.push_back(text_at(p));
    return v;
}

TEST(BumperCstart, AnExecBlockWithEnvironmentAndMarkerGivesArgcArgvAndEnvp) {
    block b;
    b.put("first");
    uint32_t a1 = b.put("one"), a2 = b.put("two");
    uint32_t e1 = b.put("HOME=/h"), e2 = b.put("T=1");
    b.bytes.push_back(0xfc);
    b.bytes.push_back(0);
    uint32_t name_offset_at = uint32_t(b.bytes.size());
    b.put_long(0);
    uint32_t name = b.put("cdi_intro");
    b.poke_at(name_offset_at, name);
    b.align();
    for (int i = 0; i < 8; i++) b.bytes.push_back(0x55);  // room for argv[0] below the vector
    for (uint32_t v : {0u, a1, a2, 0u, e1, e2, 0u}) b.put_long(v);
    both_ways(setup, [&](std::vector<uint64_t>&) {
        enter(b.bytes, uint32_t(b.bytes.size()));
        run();
        EXPECT_EQ(e().calls, (std::vector<uint32_t>{IOBINIT, MAIN}));
        EXPECT_EQ(e().argc, 4u);
        EXPECT_EQ(strings(e().argv), (std::vector<std::string>{"cdi_intro", "first", "one", "two"}));
        EXPECT_EQ(strings(e().envp), (std::vector<std::string>{"HOME=/h", "T=1"}));
        EXPECT_EQ(guest_rl(ENVIRON), e().envp);
        EXPECT_EQ(guest_rl(STATICS + 0x10), 0x4000u);
        EXPECT_EQ(guest_rl(STATICS + 0x14), 0x4000u);
        EXPECT_EQ(guest_rw(STATICS + 0x18), 3u);
        EXPECT_EQ(guest_rl(STATICS + 0x04), STATICS + 0x05c8);
        EXPECT_EQ(guest_rl(STATICS + 0x08), guest_rl(STATICS + 0x00) - 252);
    });
}

TEST(BumperCstart, WithoutEnvironmentTheMarkerLiesAtOffsetTwo) {
    block b;
    b.bytes = {0, 0, 0xfc, 0};
    b.put_long(0);
    uint32_t name = b.put("named");
    b.poke_at(4, name);
    b.put("x");  // the word below the first zero is not 0: no first argument
    b.align();
    b.bytes.back() = 'y';
    for (uint32_t v : {0u, 0u, 0u}) b.put_long(v);
    both_ways(setup, [&](std::vector<uint64_t>&) {
        enter(b.bytes, uint32_t(b.bytes.size()));
        run();
        EXPECT_EQ(e().argc, 1u);
        EXPECT_EQ(strings(e().argv), (std::vector<std::string>{"named"}));
        EXPECT_TRUE(strings(e().envp).empty());
    });
}

TEST(BumperCstart, WithoutAMarkerArgvZeroIsTheModulesName) {
    block b;
    b.put("only");
    uint32_t e1 = b.put("A=b");
    b.align();
    b.put_long(0);  // the word below the first zero is 0: "only" is an argument
    for (uint32_t v : {0u, 0u, e1, 0u}) b.put_long(v);
    both_ways(setup, [&](std::vector<uint64_t>&) {
        guest_wb(MODULE + 0x14, 0xa0);  // a system-state module: the globals from A4 or address 0
        guest_wl(0, 0x123400);
        enter(b.bytes, uint32_t(b.bytes.size()));
        run();
        EXPECT_EQ(e().argc, 2u);
        EXPECT_EQ(strings(e().argv), (std::vector<std::string>{"cdi_bumper", "only"}));
        EXPECT_EQ(strings(e().envp), (std::vector<std::string>{"A=b"}));
        EXPECT_EQ(guest_rl(STATICS + 0x1a), 0x123400u);
    });
}

TEST(BumperCstart, ACommandLineGoesThroughInitarg) {
    struct row {
        std::vector<uint8_t> area;
        uint32_t size;
    };
    const row rows[] = {{{}, 0}, {{'a', 'b', 'c'}, 3}, {{'a', 'b', 0x12, 0x34}, 4}};
    for (const row& r : rows) {
        both_ways(setup, [&](std::vector<uint64_t>&) {
            enter(r.area, r.size);
            cpu.a[4] = 0x5000;
            guest_wb(MODULE + 0x14, 0x20);
            run();
            EXPECT_EQ(e().calls, (std::vector<uint32_t>{INITARG, IOBINIT, MAIN})) << r.size;
            EXPECT_EQ(e().initarg_a0, AREA);
            EXPECT_EQ(e().initarg_d5, r.size);
            EXPECT_EQ(e().initarg_d2, 1u);
            EXPECT_EQ(text_at(e().initarg_name), "cdi_bumper");
            if (r.size) {
                EXPECT_EQ(guest_rb(AREA + r.size - 1), 0u);  // the text ends at its size
            }
            EXPECT_EQ(e().argc, 1u);
            EXPECT_EQ(strings(e().argv), (std::vector<std::string>{"cdi_bumper"}));
            EXPECT_EQ(e().envp, 0x0e1111u);  // the environment keeps its initial value
            EXPECT_EQ(guest_rl(STATICS + 0x1a), 0x5000u);
        });
    }
}

// The trap frame: {return address; u16; u16 vector offset; u32 pc after the trap}. The pc
// after the trap is the sentinel + 4, so the trap's rerun ends the call.
void push_trap_frame(uint32_t trap) {
    guest_push32(bztest::SENTINEL_PC + 4);
    guest_push32(0x80 + 4 * trap);
}

TEST(BumperTrapinit, TrapFifteenLinksItsModuleAndRunsAgain) {
    both_ways(setup, [&](std::vector<uint64_t>&) {
        bztest::poke_string(0x0e023f, "math");
        uint32_t d0 = 0, d1 = 0xffffffff, a0 = 0;
        hooks().script = [&](uint16_t code, uint32_t pc_after) -> std::optional<uint32_t> {
            if (code != 0x21) return std::nullopt;
            d0 = cpu.d[0];
            d1 = cpu.d[1];
            a0 = cpu.a[0];
            cpu.c = 0;
            return pc_after;
        };
        push_trap_frame(15);
        call_c(TRAPINIT);
        EXPECT_EQ(d0, 15u);
        EXPECT_EQ(d1, 0u);
        EXPECT_EQ(text_at(a0), "math");
        EXPECT_EQ(cpu.a[7], bztest::STACK_TOP);
        expect_kept(0);
    });
}

TEST(BumperTrapinit, AnotherTrapOrAFailedLinkEndsInTheReport) {
    for (uint32_t trap : {15u, 3u}) {
        both_ways(setup, [&](std::vector<uint64_t>&) {
            bztest::poke_string(0x0e023f, "math");
            bztest::poke_string(0x0e0212, "cannot start");
            bztest::poke_string(0x0e0238, "'");
            std::vector<std::string> lines;
            uint32_t status = 0;
            hooks().script = [&](uint16_t code, uint32_t pc_after) -> std::optional<uint32_t> {
                if (code == 0x21) {
                    set_word(cpu.d[1], 221);
                    cpu.c = 1;
                    return pc_after;
                }
                if (code == 0x8c) {
                    lines.push_back(text_at(cpu.a[0]));
                    cpu.c = 0;
                    return pc_after;
                }
                if (code == 0x06) {
                    status = cpu.d[1] & 0xffff;
                    return bztest::SENTINEL_PC;
                }
                return std::nullopt;
            };
            push_trap_frame(trap);
            cpu.d[1] = 0x00000099;
            cpu.a[0] = 0x0e023f;
            call_c(TRAPINIT);
            ASSERT_EQ(lines.size(), 2u) << trap;
            EXPECT_EQ(lines[0], "cannot start");
            EXPECT_EQ(lines[1], "'math'\r");
            EXPECT_EQ(status, trap == 15 ? 221u : 0x99u);
        });
    }
}

}  // namespace
