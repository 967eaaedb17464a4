// The command line: each option's setting, values taken from the next argument, and the
// arguments that become the disc-image path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "runtime/options.h"
#include "runtime/run_state.h"

namespace {

// Feeds argument lists to parse_options and checks what comes out in three places: the global
// settings, the startup_options it fills, and the callbacks it makes, which are recorded as
// strings in call order. Every test goes through parse, which resets the globals first, so a
// setting has to be read before the next parse replaces it. The disc path has the same limit,
// because all results share one static string for it.
struct parsed {
    startup_options opts;
    std::vector<std::string> actions;
};

parsed parse(std::vector<std::string> args) {
    options_reset();
    // Element 0 stands for the program's name. The empty list at the end of
    // StartupChoicesAndActions still parses as a command line of one argument.
    args.insert(args.begin(), "brimblezorbo-hd");
    std::vector<char*> argv;
    // The pointers are taken after the insert above, since inserting moves the strings and would
    // leave earlier pointers stale. From here on args must not change.
    for (std::string& a : args) argv.push_back(a.data());
    parsed p;
    option_actions acts;
    // The callbacks hold p by reference, so they may run only while parse does. A null value is
    // recorded as empty text: --fullscreen, which takes none, becomes "--fullscreen=".
    acts.display = [&](const char* o, const char* v) {
        p.actions.push_back(std::string(o) + "=" + (v ? v : ""));
        return std::string();
    };
    acts.wav = [&](const char* v) { p.actions.push_back(std::string("wav=") + v); };
    acts.script = [&](const char* v) {
        p.actions.push_back(std::string("script=") + v);
        return std::vector<std::string>();
    };
    parse_options(int(argv.size()), argv.data(), p.opts, acts);
    // The path points into args, which dies here: keep a copy.
    static std::string disc;
    disc = p.opts.disc_arg ? p.opts.disc_arg : "";
    // Null stays null rather than turning into an empty string, because the tests tell "no path"
    // apart from a path by comparing with nullptr.
    p.opts.disc_arg = p.opts.disc_arg ? disc.c_str() : nullptr;
    return p;
}

TEST(Options, EachSettingFromItsOption) {
    struct row { std::vector<std::string> args; int32_t* setting; int32_t want; };
    // Number values are read as far as they make sense: "  -12x" skips the blanks, stops at the x
    // and gives -12, while "abc" gives 0. The result is then kept to the setting's own range, so
    // --interpolate 5 ends at 1 and --runahead -2 at 0.
    const row rows[] = {
        {{"--headless"}, &headless, 1},
        {{"--trace"}, &log_level, 2},
        {{"--trace3"}, &log_level, 3},
        {{"--trace-funcs"}, &log_level, 2},
        {{"--dump", "5"}, &dump_every, 5},
        {{"--frames", "  -12x"}, &frame_limit, -12},
        {{"--ramdump", "abc"}, &ramdump_first, 0},
        {{"--ramdump-count", "3"}, &ramdump_count, 3},
        {{"--interp"}, &interpret_all, 1},
        {{"--runahead", "0"}, &run_ahead_frames, 0},
        {{"--runahead", "3"}, &run_ahead_frames, 3},
        {{"--runahead", "100000"}, &run_ahead_frames, 3},  // kept to what the hot key cycles through
        {{"--runahead", "-2"}, &run_ahead_frames, 0},
        {{"--turbo"}, &turbo, 1},
        {{"--screenshot-at", "99"}, &screenshot_field, 99},
        {{"--invincible"}, &invincible_enabled, 1},
        {{"--interpolate", "5"}, &interpolation_mode, 1},
        {{"--interpolate", "x"}, &interpolation_mode, 0},
        {{"--fuzz", "1234"}, &fuzz_seed, 1234},
        {{"--trace", "--trace3", "--trace"}, &log_level, 2},  // the later one wins
    };
    for (const row& r : rows) {
        parsed p = parse(r.args);
        EXPECT_EQ(*r.setting, r.want) << r.args[0];
        // This also shows that the value was consumed: a "5" left over after --dump would have
        // become the disc path.
        EXPECT_EQ(p.opts.disc_arg, nullptr) << r.args[0];
    }
}

// A number beyond a setting's range stops at the nearest end: a huge field limit or dump
// period means very many fields, never none (0) or every field (-1).
TEST(Options, NumbersBeyondTheRangeSaturate) {
    struct row { std::vector<std::string> args; int32_t* setting; int32_t want; };
    // The values are picked so that cutting them to 32 bits would show: 4294967296 would become 0,
    // 4294967297 would become 1, and 9223372036854775807 would become -1. 2147483647 is the limit
    // itself and must pass unchanged. Settings with a narrower range stop at their own end, 3 for
    // --runahead and 1 for --interpolate.
    const row rows[] = {
        {{"--frames", "4294967296"}, &frame_limit, INT32_MAX},
        {{"--frames", "3000000000"}, &frame_limit, INT32_MAX},
        {{"--frames", "2147483647"}, &frame_limit, INT32_MAX},
        {{"--frames", "99999999999999999999999"}, &frame_limit, INT32_MAX},
        {{"--frames", "-3000000000"}, &frame_limit, INT32_MIN},
        {{"--dump", "9223372036854775807"}, &dump_every, INT32_MAX},
        {{"--dump", "18446744073709551616"}, &dump_every, INT32_MAX},
        {{"--ramdump", "4294967297"}, &ramdump_first, INT32_MAX},
        {{"--ramdump-count", "-9223372036854775808"}, &ramdump_count, INT32_MIN},
        {{"--screenshot-at", "4294967296"}, &screenshot_field, INT32_MAX},
        {{"--fuzz", "4294967296"}, &fuzz_seed, INT32_MAX},
        {{"--runahead", "4294967296"}, &run_ahead_frames, 3},
        {{"--interpolate", "4294967296"}, &interpolation_mode, 1},
    };
    for (const row& r : rows) {
        parse(r.args);
        EXPECT_EQ(*r.setting, r.want) << r.args[0] << " " << r.args[1];
    }
    // The slot is returned in the options instead of a global, so it cannot be a row of the table.
    EXPECT_EQ(parse({"--load-slot", "4294967297"}).opts.load_slot, INT32_MAX);
    // List entries are hexadecimal and unsigned: 100000000 is one past the largest 32-bit value
    // and stops at 0xFFFFFFFF, while -5 stops at 0.
    parse({"--trace-func", "100000000,-5,11a1f0"});
    ASSERT_EQ(trace_filter_count, 3);
    EXPECT_EQ(trace_filter[0], 0xFFFFFFFFu);
    EXPECT_EQ(trace_filter[1], 0u);
    EXPECT_EQ(trace_filter[2], 0x11a1f0u);
}

TEST(Options, TraceFilterList) {
    parse({"--trace-func", "100052,11a1f0"});
    EXPECT_EQ(trace_calls, 1);
    // A filter list switches call tracing on by itself, with log level 1 where --trace gives 2.
    EXPECT_EQ(log_level, 1);
    ASSERT_EQ(trace_filter_count, 2);
    EXPECT_EQ(trace_filter[0], 0x100052u);
    EXPECT_EQ(trace_filter[1], 0x11a1f0u);

    std::string many;
    // Builds "1,2,...,17", one entry more than the filter holds. The entries are read as
    // hexadecimal, so the sixteenth, "16", is 0x16, and the seventeenth is dropped.
    for (int i = 1; i <= 17; i++) many += (i > 1 ? "," : "") + std::to_string(i);
    parse({"--trace-func", many});
    EXPECT_EQ(trace_filter_count, 16);
    EXPECT_EQ(trace_filter[15], 0x16u);

    parse({"--trace-func", "0x10;20"});  // ends at the first non-comma
    EXPECT_EQ(trace_filter_count, 1);
    EXPECT_EQ(trace_filter[0], 0x10u);

    // An empty list leaves no filter entries but still turns call tracing on.
    parse({"--trace-func", ""});
    EXPECT_EQ(trace_filter_count, 0);
    EXPECT_EQ(trace_calls, 1);
}

TEST(Options, DiscPathAndTrailingOptions) {
    EXPECT_STREQ(parse({"a.cue", "b.cue"}).opts.disc_arg, "b.cue");
    // These options need a value. Standing last they have none, so the option's own text becomes
    // the disc path and replaces x.cue, and no callback is made for --wav or --script.
    for (const char* opt : {"--trace-func", "--dump", "--frames", "--ramdump", "--ramdump-count", "--runahead",
                            "--load-slot", "--screenshot-at", "--interpolate", "--fuzz", "--wav", "--script"}) {
        parsed p = parse({"x.cue", opt});
        EXPECT_STREQ(p.opts.disc_arg, opt);
        EXPECT_TRUE(p.actions.empty());
    }
    // The display options behave differently when their value is absent: they are dropped, and the
    // earlier path stays.
    for (const char* opt : {"--aspect", "--filter", "--size"}) {
        parsed p = parse({"x.cue", opt});
        EXPECT_STREQ(p.opts.disc_arg, "x.cue") << opt;
        EXPECT_TRUE(p.actions.empty()) << opt;
    }
    EXPECT_STREQ(parse({"--HEADLESS"}).opts.disc_arg, "--HEADLESS");  // case-sensitive
}

TEST(Options, StartupChoicesAndActions) {
    parsed p = parse({"--load-slot", "3", "--no-update-check", "--portable", "--aspect", "2", "--fullscreen",
                      "--size", "640x480", "--wav", "out.wav", "--script", "10:1", "--gdi", "--windowed",
                      "--filter", "1"});
    EXPECT_EQ(p.opts.load_slot, 3);
    EXPECT_FALSE(p.opts.update_check);
    EXPECT_EQ(p.opts.disc_arg, nullptr);
    // Actions come in command-line order, with --fullscreen and --windowed both reported instead
    // of being merged. The slot, update and portable options make no callback, so they leave no
    // entry.
    std::vector<std::string> want = {"--aspect=2",    "--fullscreen=",    "--size=640x480", "wav=out.wav",
                                     "script=10:1",   "--gdi=",           "--windowed=",    "--filter=1"};
    EXPECT_EQ(p.actions, want);
    EXPECT_EQ(parse({"--load-slot", "0"}).opts.load_slot, 0);
    EXPECT_TRUE(parse({}).opts.update_check);
}

// What the log says about the command line: an argument that looks like an option but that
// no option took is named with what became of it, and a number value that is no number with
// what it was read as. The settings are those of a command line without the notes.
TEST(Options, MistypedOptionsAndNumbersAreNamed) {
    const std::string see = "; the options are listed in README.md";
    struct row {
        std::vector<std::string> args;
        const char* disc;
        std::vector<std::string> notes;
    };
    // One command line can earn several notes: "game.cue --frames" gets one for the displaced path
    // and one for the option without its value. In "6O" the last character is a letter, so reading
    // stops after the 6.
    const row rows[] = {
        {{"--frame", "60"}, "60", {"\"--frame\" is not an option and is ignored; \"60\" is the disc image path" + see}},
        {{"--help"}, "--help", {"\"--help\" is not an option and is taken as the disc image path" + see}},
        {{"-"}, "-", {"\"-\" is not an option and is taken as the disc image path" + see}},
        {{"game.cue", "--frames"}, "--frames",
         {"\"game.cue\" is ignored; \"--frames\" is the disc image path (the last argument that no option takes)" + see,
          "\"--frames\" needs a value and, standing last, is taken as the disc image path" + see}},
        {{"--frames", "abc"}, nullptr, {"--frames: \"abc\" is not a number; read as 0"}},
        {{"--runahead", "x"}, nullptr, {"--runahead: \"x\" is not a number; read as 0"}},
        {{"--dump", "6O"}, nullptr, {"--dump: \"6O\" is not a number; read as 6"}},
        {{"--aspect", ""}, nullptr, {"--aspect: \"\" is not a number; read as 0"}},
        {{"--frames", "--headless"}, nullptr, {"--frames: \"--headless\" is taken as its value (read as 0), not as an option" + see}},
        // Numbers as the option reads them, a path, options used rightly: nothing to say.
        {{"--frames", " +60", "--filter", "3", "--load-slot", "+2", "--size", "640x480", "--wav", "-", "game.cue"},
         "game.cue", {}},
        {{"--aspect"}, nullptr, {}},  // a display option standing last is dropped
    };
    for (const row& r : rows) {
        parsed p = parse(r.args);
        // The whole list is compared, so the order of the notes counts and an extra note fails the
        // row.
        EXPECT_EQ(p.opts.notes, r.notes) << r.args[0];
        if (r.disc) EXPECT_STREQ(p.opts.disc_arg, r.disc) << r.args[0];
        else EXPECT_EQ(p.opts.disc_arg, nullptr) << r.args[0];
    }
    // An unreadable number does not stop the parse: each of the three options still consumes its
    // value and sets 0.
    parse({"--runahead", "x", "--frames", "abc", "--interpolate", "x"});
    EXPECT_EQ(run_ahead_frames, 0);
    EXPECT_EQ(frame_limit, 0);
    EXPECT_EQ(interpolation_mode, 0);
}

}  // namespace
