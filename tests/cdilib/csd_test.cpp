// The CSD parser and the NVRAM check against the kernel's own CSD and NVRAM, in both
// modules, with stand-ins for the C library's open, readln, close and malloc (another
// issue's routines) that make the real system calls.
#include <cstdio>
#include <string>

#include "os9/os9.h"
#include "runtime/recomp.h"
#include "runtime/folders.h"
#include "tests/cdilib/cdilib_fixture.h"
#include "tests/support/temp_dir.h"

namespace csdtest {
constexpr guest_module this_module = module_test;

// The heap of the malloc stand-in; 0 makes it fail.
uint32_t heap_next;

uint32_t saved_d1, saved_a0;
void keep() { saved_d1 = cpu.d[1], saved_a0 = cpu.a[0]; }
uint32_t give_back() {
    cpu.d[1] = saved_d1, cpu.a[0] = saved_a0;
    return guest_pop32();
}
void fail_to_errno() {
    guest_wl(bz::static_addr(0x000c), cpu.d[1]);
    cpu.d[0] = 0xffffffff;
}
// open(name, mode): I$Open; the path or -1.
uint32_t open_call() {
    keep();
    cpu.a[0] = cpu.d[0];
    cpu.d[0] = cpu.d[1];
    os9_syscall(0x84, 0);
    if (cpu.c) fail_to_errno();
    return give_back();
}
// readln(path, buffer, count): I$ReadLn; the count read, 0 at the end of the file, or -1.
uint32_t readln_call() {
    keep();
    cpu.a[0] = cpu.d[1];
    cpu.d[1] = guest_rl(cpu.a[7] + 4);
    os9_syscall(0x8b, 0);
    if (!cpu.c) {
        cpu.d[0] = cpu.d[1];
    } else if (uint16_t(cpu.d[1]) == 211) {
        cpu.d[0] = 0;
    } else {
        fail_to_errno();
    }
    return give_back();
}
// close(path): I$Close; 0 or -1.
uint32_t close_call() {
    keep();
    os9_syscall(0x8f, 0);
    if (cpu.c) {
        fail_to_errno();
    } else {
        cpu.d[0] = 0;
    }
    return give_back();
}
uint32_t malloc_call() {
    uint32_t size = cpu.d[0];
    cpu.d[0] = heap_next;
    if (heap_next) heap_next += (size + 7) & ~7u;
    return guest_pop32();
}

#define STAND_IN(ident, body)                                                                  \
    BZ_ROUTINE(ident, #ident, ident##_LABELS) {                                                    \
        BZ_ENTRY(ident##_LABELS);                                                                  \
        BZ_LABEL(start, 1);                                                                        \
        return body();                                                                             \
    }
#define game_open_LABELS(X) X(start, 0x11a000)
#define game_close_LABELS(X) X(start, 0x11a016)
#define game_readln_LABELS(X) X(start, 0x11a11a)
#define game_malloc_LABELS(X) X(start, 0x119616)
#define bumper_open_LABELS(X) X(start, 0x0e26e8)
#define bumper_close_LABELS(X) X(start, 0x0e26fe)
#define bumper_readln_LABELS(X) X(start, 0x0e2802)
#define bumper_malloc_LABELS(X) X(start, 0x0e1e8c)
STAND_IN(game_open, open_call)
STAND_IN(game_close, close_call)
STAND_IN(game_readln, readln_call)
STAND_IN(game_malloc, malloc_call)
STAND_IN(bumper_open, open_call)
STAND_IN(bumper_close, close_call)
STAND_IN(bumper_readln, readln_call)
STAND_IN(bumper_malloc, malloc_call)
}  // namespace csdtest

namespace {
using namespace libctest;
using bztest::call_c;
using bztest::poke_string;

// Where each module's copies and CSD statics are.
struct csd_module {
    const module_pcs* m;
    uint32_t devname, skip_fields, copy_string;
    uint32_t line_static, name_static;
};
const csd_module GAME_CSD{&GAME, 0x1171e8, 0x1172d0, 0x1171b4, 0x11b6, 0x2214};
const csd_module BUMPER_CSD{&BUMPER, 0x0e152c, 0x0e1614, 0x0e14f8, 0x0046, 0x0526};
const csd_module* const CSD_MODULES[] = {&GAME_CSD, &BUMPER_CSD};

constexpr uint32_t DEVPARAM = 0x11725e, CMP_TO = 0x11715a, NVR_AVAILABLE = 0x1170de, NVRAM_NAME = 0x11711c;
constexpr uint32_t CSD_NAME = 0x300000, HEAP = 0x320000, NAME_ARG = 0x310000;

std::string guest_string(uint32_t a) {
    std::string s;
    while (s.size() < 600 && guest_rb(a)) s += char(guest_rb(a++));
    return s;
}

struct csd_fixture : ::testing::Test {
    bztest::temp_dir dir;
    // The library machine with the kernel started over a fresh saves folder (which holds
    // the kernel's CSD), the stand-ins in the index and the statics set.
    void prepare(const csd_module& c) {
        cditest::prepare(*c.m);
        build_dispatch_index_for(PROGRAM_MODULES | MODULE_BIT(module_test));
        std::snprintf(saves_dir, sizeof saves_dir, "%s", dir.path.c_str());
        os9_init();
        poke_string(CSD_NAME, "/nvr/csd");
        guest_wl(static_at(*c.m, c.name_static), CSD_NAME);
        poke_string(NVRAM_NAME, "/nvr");
        csdtest::heap_next = HEAP;
    }
    // Runs body both ways; it records what it saw.
    template <class Body> void both(const csd_module& c, Body body) {
        cditest::both_ways_from([&] { prepare(c); }, body);
    }
    // Runs body once on a fresh machine.
    template <class Body> void once(const csd_module& c, Body body) {
        bztest::fresh_machine m;
        prepare(c);
        body();
    }
    void write_csd(const std::string& text) {
        FILE* f = std::fopen(dir.file("nvr_csd").c_str(), "wb");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
};

// The result of a call that returns a string copy, 0 or -1.
std::string text_of(uint32_t r) {
    if (r == 0) return "(0)";
    if (r == 0xffffffff) return "(-1)";
    return guest_string(r);
}

TEST_F(csd_fixture, DevnameFindsTheNthLineOfATypeInTheKernelsCsd) {
    struct {
        uint32_t type, n;
        const char* want;
    } cases[] = {
        {2, 1, "/ap"}, {3, 1, "/vid"}, {4, 1, "/nvr"}, {1, 1, "/cd"}, {11, 1, "(0)"}, {3, 2, "(0)"}, {3, 0, "(0)"},
        // The empty name of the type-0 line is skipped: the second field's first byte is never tested.
        {0, 1, ":RV=\"1.1\""},
    };
    for (const csd_module* c : CSD_MODULES)
        for (auto& k : cases) {
            SCOPED_TRACE(std::string(c->m->module) + " type " + std::to_string(k.type) + " n " + std::to_string(k.n));
            both(*c, [&](std::vector<uint64_t>& seen) {
                uint32_t r = call_c(c->devname, {k.type, k.n});
                EXPECT_EQ(text_of(r), k.want);
                expect_kept(*c->m);
                seen.push_back(r);
            });
        }
}

TEST_F(csd_fixture, DevnameAndDevparamLeaveTheMatchedLineCutWhereTheyCutIt) {
    for (const csd_module* c : CSD_MODULES) {
        SCOPED_TRACE(c->m->module);
        once(*c, [&] {
            ASSERT_EQ(text_of(call_c(c->devname, {3, 1})), "/vid");
            uint32_t line = static_at(*c->m, c->line_static);
            EXPECT_EQ(guest_string(line), "3:/vid");
            EXPECT_EQ(guest_string(line + 7), "PL#2:LI=\"525\":TV:\r");
        });
    }
    once(GAME_CSD, [&] {
        poke_string(NAME_ARG, "/vid");
        ASSERT_EQ(text_of(call_c(DEVPARAM, {NAME_ARG})), "PL#2:LI=\"525\":TV:");
        EXPECT_EQ(guest_string(static_at(GAME, 0x11b6)), "3:/vid:PL#2:LI=\"525\":TV:");
    });
}

TEST_F(csd_fixture, DevparamFindsTheParametersOfANameInEitherCase) {
    struct {
        const char* name;
        const char* want;
    } cases[] = {
        {"/vid", "PL#2:LI=\"525\":TV:"}, {"/VID", "PL#2:LI=\"525\":TV:"}, {"/vi", "(0)"}, {"/video", "(0)"},
        {"/cd", "SP#27:"},  // the CDDRIVE line does not match it
        {"MONITOR", "LI=\"525\":"}, {nullptr, "(0)"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name ? k.name : "null");
        both(GAME_CSD, [&](std::vector<uint64_t>& seen) {
            if (k.name) poke_string(NAME_ARG, k.name);
            uint32_t r = call_c(DEVPARAM, {k.name ? NAME_ARG : 0});
            EXPECT_EQ(text_of(r), k.want);
            expect_kept(GAME);
            EXPECT_EQ(cpu.d[1], 0u);  // restored: the caller's D1
            seen.push_back(r);
        });
    }
}

TEST_F(csd_fixture, CmpToComparesFieldsEndingAtZeroOrColon) {
    struct {
        const char *a, *b;
        uint32_t want;
    } cases[] = {
        {"", "", 1}, {"/vid", "/vid:SZ", 1}, {"/vid:", "/vid", 1}, {"/VID", "/vid:", 1}, {"/vid", "/vi:", 0},
        {"/vi", "/vid:", 0}, {"x", ":", 0},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(std::string(k.a) + " ~ " + k.b);
        both(GAME_CSD, [&](std::vector<uint64_t>& seen) {
            poke_string(NAME_ARG, k.a);
            poke_string(NAME_ARG + 0x100, k.b);
            uint32_t r = call_c(CMP_TO, {NAME_ARG, NAME_ARG + 0x100});
            EXPECT_EQ(r, k.want);
            expect_kept(GAME);
            seen.push_back(r);
        });
    }
}

TEST_F(csd_fixture, NvrAvailableReportsTheFreeNvramSpace) {
    both(GAME_CSD, [&](std::vector<uint64_t>& seen) {
        uint32_t r = call_c(NVR_AVAILABLE);
        EXPECT_EQ(r, 8192u);  // the CSD itself does not count
        expect_kept(GAME);
        seen.push_back(r);
    });
    {
        FILE* f = std::fopen(dir.file("nvr_save").c_str(), "wb");
        std::fwrite(std::string(62, 's').data(), 1, 62, f);
        std::fclose(f);
    }
    both(GAME_CSD, [&](std::vector<uint64_t>& seen) {
        uint32_t r = call_c(NVR_AVAILABLE);
        EXPECT_EQ(r, 8192u - 62 - 64);
        seen.push_back(r);
    });
    once(GAME_CSD, [&] {
        poke_string(NVRAM_NAME, "/nvx");
        EXPECT_EQ(call_c(NVR_AVAILABLE), 0xffffffffu);
        expect_kept(GAME);
    });
}

TEST_F(csd_fixture, FailedCopiesAndMissingFilesGiveTheirResults) {
    for (const csd_module* c : CSD_MODULES) {
        SCOPED_TRACE(c->m->module);
        once(*c, [&] {
            csdtest::heap_next = 0;
            EXPECT_EQ(call_c(c->devname, {2, 1}), 0xffffffffu);
            poke_string(CSD_NAME, "/nvr/nocsd");
            EXPECT_EQ(call_c(c->devname, {2, 1}), 0u);
        });
    }
}

TEST_F(csd_fixture, NxtFieldAndNxtEolStepPastTheirMark) {
    constexpr uint32_t NXT_FIELD = 0x117122, NXT_EOL = 0x11713e;
    struct {
        uint32_t pc;
        std::string text;
        uint32_t want;  // offset of the result from the text
    } cases[] = {
        {NXT_FIELD, "3:/vid:", 2}, {NXT_FIELD, ":x", 1}, {NXT_EOL, "ab\rcd", 3}, {NXT_EOL, "\r", 1},
        // Without the mark: the colon scan stops on the carriage return, either scan at the buffer's end.
        {NXT_FIELD, "ab\rc:", 2}, {NXT_FIELD, std::string(300, 'x'), 255}, {NXT_EOL, std::string(300, 'x'), 255},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.text.substr(0, 8));
        both(GAME_CSD, [&](std::vector<uint64_t>& seen) {
            uint32_t line = static_at(GAME, 0x11b6);
            for (size_t i = 0; i < 256; i++) guest_wb(line + uint32_t(i), i < k.text.size() ? uint8_t(k.text[i]) : 'y');
            guest_wb(line + 256, ':');
            guest_wb(line + 257, '\r');
            uint32_t r = call_c(k.pc, {line});
            EXPECT_EQ(r - line, k.want);
            expect_kept(GAME);
            seen.push_back(r);
        });
    }
}

// A line without its colons or its carriage return: the scans stop inside the line buffer,
// and nothing beyond it is read as the line or written.
TEST_F(csd_fixture, FieldScansStopAtTheCarriageReturnAndInsideTheBuffer) {
    struct {
        std::string csd;
        bool devparam;
        std::string want;
    } cases[] = {
        {"3" + std::string(300, 'x'), false, ""},                   // no colon in the whole buffer
        {"3\r4:/nvr:SZ#8:\r", false, ""},                             // a line of the type without its fields
        {"3:/vid\r", false, "/vid"},                                  // the name ends at the line's end
        {"9:/vid:" + std::string(300, 'p'), true, std::string(248, 'p')},  // parameters without the carriage return
        {"9:/vid\r", true, "(0)"},  // the name runs into the carriage return: no match
    };
    for (const csd_module* c : CSD_MODULES)
        for (auto& k : cases) {
            if (k.devparam && c != &GAME_CSD) continue;
            SCOPED_TRACE(std::string(c->m->module) + " " + k.csd.substr(0, 12));
            both(*c, [&](std::vector<uint64_t>& seen) {
                write_csd(k.csd);
                uint32_t line = static_at(*c->m, c->line_static);
                for (uint32_t i = 0; i < 16; i++) guest_wb(line + 256 + i, 0xee);
                poke_string(NAME_ARG, "/vid");
                uint32_t r = k.devparam ? call_c(DEVPARAM, {NAME_ARG}) : call_c(c->devname, {3, 1});
                EXPECT_EQ(text_of(r), k.want);
                for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(guest_rb(line + 256 + i), 0xee) << i;
                seen.push_back(r);
            });
        }
}

}  // namespace
