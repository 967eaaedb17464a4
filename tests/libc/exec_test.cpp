// The exec block that os9exec packs, read back by the child's start-up rules over a
// hand-built parameter area; the environment lookups; modloadp along the search path.
#include "runtime/recomp.h"
#include "tests/libc/heap_fixture.h"
#include "tests/os9/kernel_fixture.h"
#include "tests/support/log_capture.h"

namespace exec_children {
constexpr guest_module this_module = module_test;
// SEEN is a record in guest memory: the call count at +0, D0 at +4, D1 at +8, then the six stacked
// arguments from +12 to +32. The block's copy at COPY lies clear of the strings, the tables and
// the module.
constexpr uint32_t SEEN = 0x7f00, COPY = 0x70000;

// The fork procedure: records its eight arguments, keeps a copy of the block (os9exec gives
// it back to the system afterwards), counts its calls and returns the id 5.
#define FORK_LABELS(X) X(start, 0x0e3a00)
BZ_ROUTINE(fork_procedure, "fork_procedure", FORK_LABELS) {
    BZ_ENTRY(FORK_LABELS);
    BZ_LABEL(start, 10);
    guest_wl(SEEN, guest_rl(SEEN) + 1);
    guest_wl(SEEN + 4, cpu.d[0]);
    guest_wl(SEEN + 8, cpu.d[1]);
    // The long at A7 is the return address, so the stacked arguments start at A7+4. The first of
    // them is the block's address, which lands in SEEN+12.
    for (uint32_t i = 0; i < 6; i++) guest_wl(SEEN + 12 + 4 * i, guest_rl(cpu.a[7] + 4 + 4 * i));
    uint32_t block = guest_rl(cpu.a[7] + 4);
    // D1 is the block's size in bytes.
    for (uint32_t i = 0; i < cpu.d[1]; i++) guest_wb(COPY + i, guest_rb(block + i));
    cpu.d[0] = 5;
    BZ_RTS();
}
}  // namespace exec_children

namespace {
using namespace heaptest;
using bztest::call_c;
using exec_children::COPY;
using exec_children::SEEN;

constexpr uint32_t COPY_STRING_END = 0x1178e6, COPY_BYTES_COUNTED = 0x117932, OS9EXEC = 0x117956,
                   MODLOADP = 0x117c0e, GETENV = 0x117d30, FORK = 0x0e3a00;
// ENVIRON and PARAMS_GRANTED are offsets to pass through statics(); PATH_VARIABLE is an absolute
// guest address.
constexpr uint32_t ENVIRON = 0x1884, PARAMS_GRANTED = 0x12b6, PATH_VARIABLE = 0x117cf4;
constexpr uint32_t STRINGS = 0x50000, TABLES = 0x58000;

uint32_t statics(uint32_t o) { return GAME_HEAP.m->statics + o; }
std::string guest_string(uint32_t a) {
    // The length cap ends the loop when the memory read holds no NUL.
    std::string s;
    while (guest_rb(a) && s.size() < 4096) s += char(guest_rb(a++));
    return s;
}

// A module "known" in the directory.
uint32_t known_module_at(uint32_t at) {
    kt::module_spec spec;
    spec.name = "known";
    kt::build_module(at, spec);
    return os9_register_module("known", at, spec.size);
}

// A NULL-terminated table of strings in guest memory; returns its address.
uint32_t put_table(const std::vector<std::string>& v, uint32_t& strings, uint32_t& tables) {
    // strings and tables are cursors taken by reference and left just past what was written, so
    // further calls with the same pair append without overlap. An empty vector gives a table that
    // holds just the NULL.
    uint32_t t = tables;
    for (const std::string& s : v) {
        bztest::poke_string(strings, s);
        guest_wl(tables, strings);
        tables += 4;
        strings += uint32_t(s.size() + 1);
    }
    guest_wl(tables, 0);
    tables += 4;
    return t;
}

// What the child's start-up makes of an exec block at a5 of d5 bytes: argc, argv and the
// environment (the block's own rules, applied to a copy).
struct child_view {
    std::vector<std::string> argv, env;
};
// Works down from the block's end. The tail holds two runs of offsets, arguments below
// environment, each with a zero long beneath it; an offset counts from a5. Turning offsets into
// addresses in place makes the runs usable as argv and environ. This writes to the block, so a
// block can be read once.
child_view read_exec_block(uint32_t a5, uint32_t d5, const std::string& module_name) {
    uint32_t e = a5 + d5, a = e - 8;
    // Turns one offset into an address and puts a NUL in the byte before that string, which ends
    // the string in front of it. The callers stop at a zero long, so v is at least 1 and the write
    // stays inside the block.
    auto take = [&](uint32_t at) {
        uint32_t v = guest_rl(at);
        guest_wl(at, a5 + v);
        guest_wb(a5 + v - 1, 0);
    };
    while (guest_rl(a)) take(a), a -= 4;
    // z1 is the zero long between the two runs. It also serves as the NULL that ends argv.
    uint32_t z1 = a, environ = z1 + 4;
    uint32_t n = 0;
    for (a = z1 - 4; guest_rl(a); a -= 4) take(a), n++;
    uint32_t z0 = a, table, argc;
    // The first argument sits at offset 0, which would read as the end of the run, so it has no
    // entry and n counts the arguments after it. For a, bb, ccc n is 2 and argc is 4 with argv[0].
    // When n is 0, the word below z0 tells one argument (zero) from none (nonzero).
    if (n > 0 || guest_rw(z0 - 2) == 0) {
        // The zero long at z0 becomes argv[1], the string at the block's start. With the table at
        // z0 - 4, entry argc falls on z1.
        guest_wl(z0, a5);
        argc = n + 2;
        table = z0 - 4;
    } else {
        guest_wb(z0 - 1, 0);
        argc = 1;
        table = z0;
    }
    uint32_t name = 0;
    // With an environment, the long at e - 8 is already the address of its last string, and the
    // name marker is looked for just after that string's NUL. Without one, this long is z1 itself
    // and reads as zero.
    if (uint32_t last = guest_rl(e - 8)) {
        while (guest_rb(last)) last++;
        last++;
        // The bound keeps bytes of the offset tables from passing for a marker. The name's offset
        // is the long two bytes after the 0xfc.
        if (last < z0 && guest_rb(last) == 0xfc) name = a5 + guest_rl(last + 2);
    } else if (guest_rb(a5 + 2) == 0xfc) {
        name = a5 + guest_rl(a5 + 4);
    }
    child_view v;
    // A block without a marker leaves the module's own name as argv[0].
    v.argv.push_back(name ? guest_string(name) : module_name);
    for (uint32_t i = 1; i < argc; i++) v.argv.push_back(guest_string(guest_rl(table + 4 * i)));
    EXPECT_EQ(guest_rl(table + 4 * argc), 0u) << "argv ends in NULL";
    for (uint32_t p = environ; guest_rl(p); p += 4) v.env.push_back(guest_string(guest_rl(p)));
    return v;
}

TEST(Exec, TheBlockGivesTheChildItsArgumentsAndEnvironment) {
    struct exec_case {
        std::string module;
        std::vector<std::string> argv, env;
    };
    // The rows vary string lengths and counts, including a lone argument, an environment without
    // arguments and an argv with no entries at all, not even argv[0].
    const exec_case cases[] = {
        {"cdi_bumper", {"cdi_bumper"}, {}},
        {"cdi_bumper", {"cdi_bumper", "one"}, {}},
        {"tool", {"tool", "a", "bb", "ccc"}, {"A=1", "LONGER=value"}},
        {"odd", {"odd", "x"}, {"K=v"}},
        {"odd", {"odd"}, {"K=v", "L=w"}},
        {"tool", {}, {"K=v"}},
        {"abcde", {"abcde", "first", "second"}, {}},
    };
    for (const exec_case& c : cases) {
        SCOPED_TRACE(c.module + " with " + std::to_string(c.argv.size()) + " argv and " +
                     std::to_string(c.env.size()) + " env");
        both_ways(GAME_HEAP, 0, [&](std::vector<uint64_t>& seen) {
            uint32_t m = os9_register_module(c.module.c_str(), 0x60000, 0x400);
            (void)m;
            uint32_t strings = STRINGS, tables = TABLES;
            bztest::poke_string(strings, c.module);
            uint32_t name = strings;
            strings += 64;
            uint32_t argv = put_table(c.argv, strings, tables), envp = put_table(c.env, strings, tables);
            guest_wl(SEEN, 0);
            // The upper halves of the last two arguments are junk on purpose: the fork procedure
            // must get the low words sign-extended, 0x1234ff80 arriving as 0xffffff80.
            uint32_t r = call_c(OS9EXEC, {FORK, name, argv, envp, 0x300, 0x1234ff80, 0x5678fffd});
            EXPECT_EQ(r, 5u);
            libctest::expect_kept(*GAME_HEAP.m);
            ASSERT_EQ(guest_rl(SEEN), 1u);
            uint32_t size = guest_rl(SEEN + 8), block = guest_rl(SEEN + 12);
            EXPECT_EQ(guest_rl(SEEN + 4), name);
            EXPECT_EQ(size & 1, 0u);
            // The grant is the size rounded up to 16 bytes: a size of 18 gives 32.
            EXPECT_EQ(guest_rl(statics(PARAMS_GRANTED)), (size + 15) & ~15u);
            EXPECT_EQ(block, POOL_AT);
            const uint32_t rest[] = {0, 0, 0x300, 0xffffff80, 0xfffffffd};  // type, language, extra, priority, paths
            for (int i = 0; i < 5; i++) EXPECT_EQ(guest_rl(SEEN + 16 + 4 * i), rest[i]) << i;
            EXPECT_EQ(guest_rw(COPY + size - 2), 0u);
            EXPECT_EQ(os9_find_module(c.module.c_str())->links, 2u);  // loaded (linked) once
            // The block went back to the system.
            ASSERT_EQ(os9_free_list.size(), 1u);
            // A single free entry of the pool's full size shows that the block was returned and
            // joined with its neighbour.
            EXPECT_EQ(os9_free_list[0].size, POOL_BYTES);
            // Reading at COPY works although the block was built at another address, because it
            // holds offsets and not pointers.
            child_view v = read_exec_block(COPY, size, c.module);
            // The child's argv[0] is expected to be the module name, so the caller's argv[0] is
            // skipped below; an empty argv expects the same single entry.
            std::vector<std::string> want_argv = {c.module};
            for (size_t i = 1; i < c.argv.size(); i++) want_argv.push_back(c.argv[i]);
            EXPECT_EQ(v.argv, want_argv);
            EXPECT_EQ(v.env, c.env);
            seen.push_back(size);
        });
    }
}

TEST(Exec, NoModuleOrNoMemoryFailsWithoutTheForkProcedure) {
    for (bool memory : {true, false}) {
        both_ways(GAME_HEAP, 0, [&](std::vector<uint64_t>& seen) {
            uint32_t strings = STRINGS, tables = TABLES;
            bztest::poke_string(PATH_VARIABLE, "PATH");
            bztest::poke_string(strings, "missing");
            uint32_t name = strings;
            strings += 64;
            uint32_t argv = put_table({"missing", "arg"}, strings, tables), envp = put_table({}, strings, tables);
            guest_wl(SEEN, 0);
            // An empty free list makes the block's allocation fail. The module is missing in this
            // round too, so error 207 instead of 216 shows that memory is asked for before the
            // module is loaded.
            if (!memory) os9_free_list.clear();
            EXPECT_EQ(call_c(OS9EXEC, {FORK, name, argv, envp, 0, 0, 3}), 0xFFFFFFFFu);
            EXPECT_EQ(guest_rl(SEEN), 0u);
            EXPECT_EQ(guest_rl(statics(libctest::ERRNO)) & 0xFFFF, memory ? 216u : 207u);
            if (memory) {
                ASSERT_EQ(os9_free_list.size(), 1u);
                // On a failed load the parameter block must be given back as well, or the pool
                // would come up short.
                EXPECT_EQ(os9_free_list[0].size, POOL_BYTES);
            }
            libctest::expect_kept(*GAME_HEAP.m);
            seen.push_back(memory);
        });
    }
}

TEST(Exec, CopyHelpersEndWhereTheyStopped) {
    both_ways(GAME_HEAP, 0, [&](std::vector<uint64_t>& seen) {
        bztest::poke_string(STRINGS, "words");
        // The result is the address after the terminator's place: five letters and one more byte
        // give 0x51006.
        EXPECT_EQ(call_c(COPY_STRING_END, {0x51000, STRINGS}), 0x51006u);
        // The copy ends in a space where the NUL would be, so guest_string may run on into
        // whatever follows; hence the cut to six characters.
        EXPECT_EQ(guest_string(0x51000).substr(0, 6), "words ");
        libctest::expect_kept(*GAME_HEAP.m);
        struct count_case {
            uint32_t count, copied;
        };
        // The count is a signed 16-bit value: 0x8000 and 0xffff are negative and copy nothing,
        // while 0x10003 loses its upper half and copies 3 bytes.
        for (count_case c : {count_case{0, 0}, count_case{0x8000, 0}, count_case{0xffff, 0}, count_case{0x10003, 3},
                             count_case{5, 5}}) {
            // The filler shows up any byte written past the expected count.
            for (uint32_t i = 0; i < 8; i++) guest_wb(0x52000 + i, 0xee);
            EXPECT_EQ(call_c(COPY_BYTES_COUNTED, {0x52000, STRINGS, c.count}), 0x52000 + c.copied) << c.count;
            for (uint32_t i = 0; i < 8; i++)
                EXPECT_EQ(guest_rb(0x52000 + i), i < c.copied ? uint8_t("words"[i]) : 0xee) << c.count << " " << i;
            libctest::expect_kept(*GAME_HEAP.m);
        }
        seen.push_back(cpu.counter);
    });
}

TEST(Environment, GetenvMatchesWholeNames) {
    both_ways(GAME_HEAP, 0, [&](std::vector<uint64_t>& seen) {
        uint32_t strings = STRINGS, tables = TABLES;
        uint32_t env = put_table({"ABC=1", "PATH=/cd:/nvr", "X=", "AB2=two"}, strings, tables);
        struct lookup {
            const char* name;
            const char* value;  // nullptr: not found
        };
        // AB is a prefix of two entries and must match neither; ABCD runs past ABC. A name that
        // already ends in = still finds its value.
        const lookup cases[] = {{"AB", nullptr},      {"ABC", "1"},  {"ABC=", "1"},       {"ABCD", nullptr},
                                {"PATH", "/cd:/nvr"}, {"X", ""},     {"AB2", "two"},      {"", nullptr},
                                {"Q", nullptr}};
        auto run = [&](const lookup& l) {
            bztest::poke_string(0x53000, l.name);
            uint32_t r = call_c(GETENV, {0x53000});
            libctest::expect_kept(*GAME_HEAP.m);
            return r;
        };
        guest_wl(statics(ENVIRON), env);
        for (const lookup& l : cases) {
            uint32_t r = run(l);
            if (l.value) {
                // X has an empty value, so being found is told by a nonzero address and not by the
                // text.
                ASSERT_NE(r, 0u) << l.name;
                EXPECT_EQ(guest_string(r), l.value) << l.name;
            } else {
                EXPECT_EQ(r, 0u) << l.name;
            }
            seen.push_back(r);
        }
        // An empty table and no table at all.
        guest_wl(tables, 0);
        // The cursor stands just past the first table's NULL, so the zero written there forms a
        // table with no entries.
        guest_wl(statics(ENVIRON), tables);
        EXPECT_EQ(run({"ABC", nullptr}), 0u);
        guest_wl(statics(ENVIRON), 0);
        guest_wl(0, 0x00001000);  // a table at address 0 would find this
        EXPECT_EQ(run({"ABC", nullptr}), 0u);
    });
}

// modloadp tries the bare name, then directory/name along the search path; every F$Load
// shows in the log with the name it was given.
TEST(Environment, ModloadpFollowsTheSearchPath) {
    struct search_case {
        std::string path, name;
        std::vector<std::string> tried;  // the names F$Load is given, in order
        bool found;
    };
    // 4 + 248 characters of directory, 3 of /zz and the NUL make exactly 256 bytes, which is still
    // tried. One more character makes 257, and that directory is passed over while the search goes
    // on to the next.
    const std::string fits = "/fit" + std::string(256 - 4 - 1 - 2 - 1, 'f');  // + "/zz" + NUL: 256 bytes
    const std::string too_long = "/big" + std::string(256 - 4 - 1 - 2, 'g');  // one byte too many
    // Empty path elements are skipped, a name that starts with a slash is tried only as given, and
    // a hit on the bare name ends the search before the path is used.
    const search_case cases[] = {
        {"/a:/b", "zz", {"zz", "/a/zz", "/b/zz"}, false},
        {"::/c:", "zz", {"zz", "/c/zz"}, false},
        {"/a:/b", "/abs/zz", {"/abs/zz"}, false},
        {too_long + ":/d", "zz", {"zz", "/d/zz"}, false},
        {fits, "zz", {"zz", fits + "/zz"}, false},
        {"/a", "known", {"known"}, true},
    };
    for (const search_case& c : cases)
        for (bool yielding : {false, true}) {
        SCOPED_TRACE(c.path.substr(0, 20) + " " + c.name + (yielding ? " yielding" : ""));
        bztest::log_capture log;
        bztest::fresh_machine fm;
        prepare(GAME_HEAP);
        bz::yield_every_backward_branch = yielding;
        uint32_t known = known_module_at(0x60000);
        bztest::poke_string(PATH_VARIABLE, "PATH");
        uint32_t strings = STRINGS, tables = TABLES;
        // HOME stands first so that the lookup has to pass an entry that does not match.
        guest_wl(statics(ENVIRON), put_table({"HOME=/h", "PATH=" + c.path}, strings, tables));
        bztest::poke_string(0x53000, c.name);
        uint32_t r = call_c(MODLOADP, {0x53000, 0});
        EXPECT_EQ(r, c.found ? known : 0xFFFFFFFFu);
        if (!c.found) {
            EXPECT_EQ(guest_rl(statics(libctest::ERRNO)), 216u);
        }
        libctest::expect_kept(*GAME_HEAP.m);
        std::string text = log.text();
        // The search position moves past each match, so the names must appear in the log in the
        // order they are listed.
        size_t at = 0;
        for (const std::string& t : c.tried) {
            // A long name is matched by its start: the kernel logs only its first characters.
            size_t p = text.find("F$Load '" + (t.size() > 60 ? t.substr(0, 60) : t + "'"), at);
            EXPECT_NE(p, std::string::npos) << t << " in " << text;
            at = p == std::string::npos ? at : p + 1;
        }
        // The loop above would accept additional loads between the expected ones; the total count
        // rules them out.
        size_t loads = 0;
        for (size_t p = text.find("F$Load '"); p != std::string::npos; p = text.find("F$Load '", p + 1)) loads++;
        EXPECT_EQ(loads, c.tried.size());
        }
}

}  // namespace
