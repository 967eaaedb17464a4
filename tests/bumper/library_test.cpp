// The intro module's own library copies: each at its entry under its name, and an exit that
// leaves the streams as they are.
#include <cstring>
#include <string>

#include "tests/bumper/bumper_fixture.h"

namespace {
using namespace bumpertest;
using bztest::call_c;

// Compares a table of routine names and entry addresses with the registered routines, then runs
// the exit routine at 0x0e2c24 over a stream that still holds text. The first test reads host-side
// declarations and runs no guest code. The second switches in the real routines, builds the
// stream's fields by hand in guest memory, and lets a trap script catch the exit trap, so that the
// run comes back to the test and the stream can be read again.
struct copy {
    const char* name;
    uint32_t entry;
};
const copy COPIES[] = {
    {"csd_copy_string", 0x0e14f8}, {"csd_devname", 0x0e152c}, {"csd_skip_fields", 0x0e1614}, {"ss_play", 0x0e168c},
    {"ss_abort", 0x0e1698},        {"gs_pos", 0x0e1794},      {"dc_wrli", 0x0e181a},         {"dc_wrfi", 0x0e1826},
    {"dc_wrfct", 0x0e1898},        {"pt_coord", 0x0e18ae},    {"srqcmem", 0x0e1918},         {"strcmp", 0x0e1998},
    {"strlen", 0x0e1a0c},          {"strcpy", 0x0e1a2a},      {"atoi", 0x0e1a7a},            {"strtol", 0x0e1a9c},
    {"strtoul", 0x0e1b42},         {"_iobinit", 0x0e1cce},    {"heap_add_block", 0x0e1cfc},  {"heap_grow", 0x0e1d8a},
    {"_lmalloc", 0x0e1de2},        {"heap_init_params", 0x0e1e48}, {"malloc", 0x0e1e8c},     {"_lfree", 0x0e2098},
    {"free", 0x0e20ce},            {"heap_insert_free", 0x0e21b8}, {"heap_in_region", 0x0e2248},
    {"heap_release_blocks", 0x0e231a}, {"memset", 0x0e249c},  {"_T$LMul", 0x0e2552},         {"_T$UDiv", 0x0e25c4},
    {"_initarg", 0x0e2648},        {"open", 0x0e26e8},        {"close", 0x0e26fe},           {"readln", 0x0e2802},
    {"lseek", 0x0e284c},           {"sleep", 0x0e28d8},       {"tsleep", 0x0e28de},          {"_getsys", 0x0e2a06},
    {"modlink", 0x0e2a66},         {"munload", 0x0e2ab2},     {"_srqmem", 0x0e2b94},         {"_srtmem", 0x0e2bae},
    {"_sigint", 0x0e2bc4},         {"intercept_stub", 0x0e2be0}, {"sigmask", 0x0e2bec},      {"exit", 0x0e2c24},
    {"_exit", 0x0e2c3a},           {"_utinit", 0x0e2c44},     {"_dumprof", 0x0e2c4a},        {"_tidyup_stub", 0x0e2c4c},
};

TEST(BumperLibrary, EveryCopyIsTheIntrosRoutineAtItsEntry) {
    // The loop below sees only the rows that are present, so a dropped row would pass unnoticed
    // without this count.
    EXPECT_EQ(sizeof COPIES / sizeof COPIES[0], 51u);
    size_t n;
    const routine_decl* const* decls = registered_routines(&n);
    for (const copy& c : COPIES) {
        const routine_decl* found = nullptr;
        // Only a routine's first label counts as its entry. The scan goes on after a match, so if
        // two declarations shared an entry the later one would be compared.
        for (size_t i = 0; i < n; i++)
            if (decls[i]->module == module_bumper && decls[i]->labels[0] == c.entry) found = decls[i];
        // The assertion ends the test here, because the next line reads through the pointer.
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_STREQ(found->name, c.name);
    }
}

// A stream with bytes in its buffer when the intro ends: exit writes nothing and closes no
// path before F$Exit.
TEST(BumperLibrary, ExitLeavesABufferedStreamUnflushed) {
    constexpr uint32_t STDOUT = STATICS + 0x0146 + 28, BUFFER = 0x0d4000;
    real_routines real;
    both_ways([&](std::vector<uint64_t>& seen) {
        const char text[] = "not yet written\r";
        bztest::poke_string(BUFFER, text);
        // The text has 16 characters, so the current position is 0x0d4010, inside the 256 bytes
        // that the next two fields bound.
        guest_wl(STDOUT + 0, BUFFER + std::strlen(text));
        guest_wl(STDOUT + 4, BUFFER);
        guest_wl(STDOUT + 8, BUFFER + 256);
        guest_ww(STDOUT + 12, 0x8000 | 0x0100 | 0x0040 | 0x0008 | 0x0002);
        guest_ww(STDOUT + 14, 1);
        guest_ww(STDOUT + 18, 256);
        uint32_t status = 0xffff;
        hooks().script = [&](uint16_t code, uint32_t) -> std::optional<uint32_t> {
            if (code != 0x06) return std::nullopt;
            status = cpu.d[1];
            // The exit trap has no return, so the script sends the guest to the sentinel address
            // to end call_c.
            return bztest::SENTINEL_PC;
        };
        call_c(0x0e2c24, {7});
        // The script holds references to locals of this pass and must be gone before they are.
        hooks().script = nullptr;
        EXPECT_EQ(status, 7u);
        std::vector<uint16_t> codes;
        for (const trap_seen& t : hooks().traps) codes.push_back(t.code);
        EXPECT_EQ(codes, std::vector<uint16_t>{0x06}) << "no write and no close before F$Exit";
        // An unmoved position and unchanged flags show that the buffer was not quietly emptied
        // either.
        EXPECT_EQ(guest_rl(STDOUT), BUFFER + std::strlen(text));
        EXPECT_EQ(guest_rw(STDOUT + 12), 0x8000u | 0x0100 | 0x0040 | 0x0008 | 0x0002);
        seen.push_back(status);
    });
}

}  // namespace
