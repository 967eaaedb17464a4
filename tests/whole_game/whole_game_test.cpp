// Whole runs of the programs on the synthetic game disc, and the disc table's refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "recompiled/game/flow/loop.h"
#include "recompiled/manifest/manifest.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "tests/support/game_disc.h"
#include "tests/support/game_disc_parts.h"
#include "tests/support/game_disc_play.h"
#include "tests/support/machine.h"
#include "tests/support/whole_game_frames.h"
#include "tests/support/whole_game_runs.h"

namespace {
namespace fs = std::filesystem;
namespace gd = bztest::game_disc;
namespace gp = bztest::game_disc::parts;
namespace wg = bztest::whole_game;
using wg::read_bytes;
using wg::traced;
using wg::traced_calls;
using wg::wav_samples;

const std::vector<uint8_t>& opening_block() {
    static const std::vector<uint8_t> block = read_bytes(WHOLE_GAME_OPENING);
    return block;
}

// ---- The table's refusals ----

struct refusal_case {
    const char* what;
    void (*add)(gd::table&);
    const char* expect;  // text of every problem, "" when the rows are accepted
    size_t count = 1;    // problems expected
};

void declare_files(gd::table& t) {
    t.declare({"data.bin", "", false, 16});
    t.declare({"play.rtf", "", true, 2});
}

const refusal_case refusal_cases[] = {
    {"adjacent code rows", [](gd::table& t) { t.code(0x101000, {1, 2}, "a"), t.code(0x101002, {3}, "b"); }, ""},
    {"code rows sharing a byte", [](gd::table& t) { t.code(0x101000, {1, 2}, "a"), t.code(0x101001, {3}, "b"); },
     "code 101001 (b): overlaps code 101000 (a)"},
    {"a long row covering a later short one",
     [](gd::table& t) { t.code(0x101000, std::vector<uint8_t>(16), "a"), t.code(0x101004, {1}, "b"), t.code(0x101008, {2}, "c"); },
     "overlaps code 101000 (a)", 2},
    {"code in the module header", [](gd::table& t) { t.code(0x100040, {1}, "a"); }, "outside the code area"},
    {"code across the end of the code area", [](gd::table& t) { t.code(0x11b93f, {1, 2}, "a"); },
     "outside the code area"},
    {"the last code byte", [](gd::table& t) { t.code(0x11b93f, {1}, "a"); }, ""},
    {"statics overlapping", [](gd::table& t) { t.static_long(0x100, 1, "a"), t.static_long(0x102, 2, "b"); },
     "static 102 (b): overlaps static 100 (a)"},
    {"a static and code at the same number", [](gd::table& t) { t.static_long(0x101000 - 0x100000, 1, "a"), t.code(0x101000, {1}, "b"); }, ""},
    {"a static past the stack limit", [](gd::table& t) { t.static_long(0x25fe, 1, "a"); }, "outside the statics"},
    {"an address static at an odd offset", [](gd::table& t) { t.static_static_address(0x101, 0x200, "a"); },
     "an address static is one even long"},
    {"a file row past its file", [](gd::table& t) { declare_files(t), t.file_bytes("data.bin", 14, {1, 2, 3}, "a"); },
     "outside the file"},
    {"rows of two files at one offset",
     [](gd::table& t) { declare_files(t), t.declare({"more.bin", "", false, 16}), t.file_bytes("data.bin", 0, {1}, "a"), t.file_bytes("more.bin", 0, {1}, "b"); },
     ""},
    {"a row of an undeclared file", [](gd::table& t) { t.file_bytes("none.bin", 0, {1}, "a"); }, "no such file"},
    {"a stream sector past the count", [](gd::table& t) { declare_files(t), t.sector("play.rtf", 2, 1, bztest::SM_DATA, {1}, "a"); },
     "outside the file"},
    {"one stream sector twice",
     [](gd::table& t) { declare_files(t), t.sector("play.rtf", 1, 1, bztest::SM_DATA, {1}, "a"), t.sector("play.rtf", 1, 2, bztest::SM_DATA, {1}, "b"); },
     "overlaps play.rtf+1 (a)"},
    {"a sector longer than a sector", [](gd::table& t) { declare_files(t), t.sector("play.rtf", 0, 1, bztest::SM_DATA, std::vector<uint8_t>(2325), "a"); },
     "at most 2324 bytes"},
    {"a row without bytes", [](gd::table& t) { t.code(0x101000, {}, "a"); }, "no bytes"},
    {"a file declared twice", [](gd::table& t) { declare_files(t), t.declare({"data.bin", "", false, 4}); }, "declared twice"},
    {"a second name of a declared file", [](gd::table& t) { declare_files(t), t.second_name("also.rtf", "play.rtf"); }, ""},
    {"a second name of no declared file", [](gd::table& t) { declare_files(t), t.second_name("also.rtf", "none.rtf"); },
     "no declared file"},
    {"a second name that a file has", [](gd::table& t) { declare_files(t), t.second_name("data.bin", "play.rtf"); },
     "taken already"},
    {"one second name twice",
     [](gd::table& t) { declare_files(t), t.second_name("also.rtf", "play.rtf"), t.second_name("also.rtf", "data.bin"); },
     "taken already"},
};

TEST(GameDiscTable, RefusesOverlapsAndRowsOutsideTheirArea) {
    for (const refusal_case& c : refusal_cases) {
        gd::table t;
        c.add(t);
        std::vector<std::string> p = t.problems();
        if (!*c.expect) {
            EXPECT_TRUE(p.empty()) << c.what << ": " << (p.empty() ? "" : p.front());
            EXPECT_NO_THROW(t.disc()) << c.what;
            continue;
        }
        ASSERT_EQ(p.size(), c.count) << c.what;
        for (const std::string& line : p) EXPECT_NE(line.find(c.expect), std::string::npos) << c.what << ": " << line;
        EXPECT_THROW(t.disc(), gd::bad_table) << c.what;
    }
    EXPECT_EQ(gd::standard_table(opening_block()).problems(), std::vector<std::string>{});
}

// The module image: code rows at their pcs, the statics as one initialised-data block, and
// reference lists naming exactly the address statics.
TEST(GameDiscTable, ModuleImageHoldsRowsAndReferences) {
    gd::table t;
    t.code_string(0x109630, "cdi_bumper", "exec1");
    t.static_long(0x10, 0x11223344, "x");
    t.static_code_address(0x2512, 0x11255e, "main");
    t.static_code_address(0x10002, 0x100100, "far");  // refused below: past the statics
    t.static_static_address(0x2214, 0x2200, "csd");
    EXPECT_EQ(t.problems().size(), 1u);
    gd::table ok;
    for (const gd::row& r : t.rows())
        if (r.at != 0x10002) ok.add(r);
    std::vector<uint8_t> m = ok.module_image();
    auto r16 = [&](size_t at) { return uint32_t(m.at(at) << 8 | m.at(at + 1)); };
    auto r32 = [&](size_t at) { return r16(at) << 16 | r16(at + 2); };
    EXPECT_EQ(r16(0), 0x4AFCu);
    EXPECT_EQ(r32(4), m.size());
    EXPECT_EQ(r32(0x30), 0x52u);
    EXPECT_EQ(r32(0x38), gd::STATICS_SIZE);
    EXPECT_EQ(m[0x15] & 0x20, 0);
    EXPECT_EQ(r32(0x0c), gd::CODE_END - gd::MODULE_AT);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[r32(0x0c)])), "cdi_brimble");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[0x9630])), "cdi_bumper");
    uint32_t idata = r32(0x40);
    EXPECT_EQ(r32(idata), 0u);
    EXPECT_EQ(r32(idata + 4), gd::STATICS_SIZE);
    EXPECT_EQ(r32(idata + 8 + 0x10), 0x11223344u);
    EXPECT_EQ(r32(idata + 8 + 0x2512), 0x1255eu);
    EXPECT_EQ(r32(idata + 8 + 0x2214), 0x2200u);
    uint32_t refs = r32(0x44);
    // Code list: one group {0, 1, 0x2512}, end; data list: {0, 1, 0x2214}, end.
    const uint32_t lists[] = {0, 1, 0x2512, 0, 0, 0, 1, 0x2214, 0, 0};
    for (uint32_t i = 0; i < 10; i++) EXPECT_EQ(r16(refs + 2 * i), lists[i]) << "word " << i;
}

// The module's code as the disc holds it carries one follow-up switch in the_game's span;
// the stages' entries select the sequences that the stages are built for.
TEST(GameDiscTable, HoldsTheGamesFollowUpSwitch) {
    bztest::fresh_machine m;
    const std::vector<uint8_t> image = gd::standard_table(opening_block()).module_image();
    guest_write_block(gd::MODULE_AT, image.data(), image.size());
    const uint32_t table = game::follow_up_table();
    ASSERT_EQ(table, 0x112df8u);
    using game::follow_up;
    const follow_up want[7] = {follow_up::door, follow_up::stand, follow_up::short_, follow_up::door,
                               follow_up::none, follow_up::stand, follow_up::short_};
    for (uint32_t i = 0; i < 7; i++) EXPECT_EQ(game::follow_up_of(table, i), want[i]) << "stage " << i + 2;
}

// Every stage's music map has a sound item at each item the music item takes: 5 at the
// start, 6 and 7 after won levels, 4 after a stage's last level; a play of a missing item
// never starts the sound map, and the start of play waits for it for good.
TEST(GameDiscTable, StageMusicAtEveryItemTheMusicTakes) {
    const gd::table t = gd::standard_table(opening_block());
    size_t maps = 0;
    for (const gd::file_decl& f : t.files()) {
        if (f.name.size() < 4 || f.name[0] != 'm' || f.name.find("_musics.map") == std::string::npos) continue;
        maps++;
        const std::vector<uint8_t> m = t.file_image(f.name);
        auto r16 = [&](size_t at) { return uint32_t(m.at(at) << 8 | m.at(at + 1)); };
        const uint32_t body = r16(0x30) << 16 | r16(0x32), entries = r16(body);
        for (uint32_t item = 4; item <= 7; item++) {
            ASSERT_LT(item, entries) << f.name;
            const size_t e = body + 8 + 12 * item;
            EXPECT_TRUE(m.at(e + 5) & 0x80) << f.name << " item " << item << ": no audio channel";
            EXPECT_NE(r16(e + 6), 0xffffu) << f.name << " item " << item << ": no sound";
        }
    }
    EXPECT_GT(maps, 0u);
}

// ---- Whole runs ----

// Whether every routine named is registered in this build's index.
std::vector<std::string> missing_routines(const std::vector<std::string>& names) {
    size_t n = 0;
    const routine_decl* const* d = registered_routines(&n);
    std::vector<std::string> missing;
    for (const std::string& name : names) {
        bool found = false;
        for (size_t i = 0; i < n && !found; i++) found = d[i]->module == module_game && name == d[i]->name;
        if (!found) missing.push_back(name);
    }
    return missing;
}

uint32_t be32_at(const std::vector<uint8_t>& m, uint32_t at) {
    return uint32_t(m.at(at)) << 24 | uint32_t(m.at(at + 1)) << 16 | uint32_t(m.at(at + 2)) << 8 | m.at(at + 3);
}

// Boot: the kernel starts cdi_brimble from the disc with its statics and relocations, and
// _cstart reaches main. Without main in this build the run stops there, and the RAM dump
// shows the process's statics as the module's references left them.
TEST(WholeGame, BootStartsTheModuleAndReachesMain) {
    for (const char* exe : {"brimblezorbo-hd", "brimblezorbo"}) {
        wg::run_folder g(fs::path(BZ_BINARY_DIR) / "whole_game", std::string("boot_") + exe, BZ_BINARY_DIR, exe,
                         opening_block());
        int status = g.run(std::string(wg::BASE_OPTIONS) + "--frames 30");
        std::string log = g.log();
        unsigned data = 0, a6 = 0, entry = 0;
        const char* at = std::strstr(log.c_str(), "main module 'cdi_brimble' at 100000, data ");
        ASSERT_NE(at, nullptr) << exe << "\n" << log;
        ASSERT_EQ(std::sscanf(at, "main module 'cdi_brimble' at 100000, data %x, a5=%*x a6=%x, entry %x", &data, &a6,
                              &entry),
                  3);
        EXPECT_EQ(a6, data + 0x8000);
        EXPECT_EQ(entry, 0x100052u);
        if (!missing_routines({"main"}).empty()) {
            EXPECT_EQ(status, 1) << exe;
            EXPECT_NE(log.find("call to unrecompiled code address 1094ae"), std::string::npos) << exe << "\n" << log;
            std::vector<uint8_t> ram = read_bytes(g.dir / "saves" / "ramdump.bin");
            ASSERT_GE(ram.size(), size_t(0x1000000));
            EXPECT_EQ(be32_at(ram, data + 0x2512), 0x11255eu);  // signal_handler
            EXPECT_EQ(be32_at(ram, data + 0x250c), 0x11a746u);  // os9fork
            EXPECT_EQ(be32_at(ram, data + 0x2214), 0x11b930u);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(&ram[0x11b930])), "/nvr/csd");
            EXPECT_EQ(be32_at(ram, data + 0x2218 + 4 * ('d' - 'a')), 0x118594u);  // the format engine's %d
            EXPECT_EQ(be32_at(ram, data + 0x2280), data + 0x2280);
            EXPECT_EQ(ram[data + 0x2299 + 'a'], 0x04);
            EXPECT_EQ(ram[data + 0x2299 + '7'], 0x08);
            EXPECT_EQ(be32_at(ram, data + 0x10), be32_at(ram, data + 0x14));  // _cstart's copies of D6
            continue;
        }
        EXPECT_EQ(log.find("unrecompiled code address 1094ae"), std::string::npos) << exe << "\n" << log;
    }
}

// Where the square wave of a level first reaches its full height, -1 when never.
long first_level(const std::vector<int16_t>& s, int level, size_t from = 0) {
    const int16_t peak = int16_t(level * 4096 >> 2);
    for (size_t i = from; i < s.size(); i++)
        if (s[i] == peak || s[i] == -peak) return long(i);
    return -1;
}

std::string stopped_at_missing_routine(const std::string& log);

// The intro runs as the child to its end, its sound in the capture, and the game goes on
// to the opening stream and the first stage's files; what follows is the later runs' part.
TEST(WholeGame, IntroRunsToItsEnd) {
    std::vector<std::string> missing = missing_routines({"main", "exec1", "init_video", "init_vidmem", "open_level"});
    if (!missing.empty()) GTEST_SKIP() << "needs routines not in this build: " << missing.front();
    wg::run_folder g(fs::path(BZ_BINARY_DIR) / "whole_game", "intro", BZ_BINARY_DIR, "brimblezorbo-hd", opening_block());
    g.run(std::string(wg::BASE_OPTIONS) + "--frames 900 --wav sound.wav");
    std::string log = g.log();
    std::string stopped = stopped_at_missing_routine(log);
    if (!stopped.empty() && log.find("I$Open '/cd/m1.rt'") == std::string::npos)
        GTEST_SKIP() << "the run stops at " << stopped << ", which this build does not have yet";
    size_t fork = log.find("F$Fork 'cdi_bumper' -> pid 2"), end = log.find("child pid 2 exited (0)"),
           opening = log.find("I$Open '/cd/open.rtf' mode 1 -> "), stage = log.find("I$Open '/cd/m1.rt' mode 1");
    EXPECT_NE(fork, std::string::npos) << log;
    EXPECT_GT(end, fork);
    EXPECT_GT(opening, end);
    EXPECT_GT(stage, opening);
    ASSERT_NE(stage, std::string::npos) << log;
    for (const char* bad : {"FATAL", "bad entry", "unknown", "not implemented"})
        EXPECT_EQ(log.substr(0, stage).find(bad), std::string::npos) << bad;
    for (const char* file : {"I$Open '/cd/p1.rt' mode 1 -> ", "I$Open '/cd/d1.rtf' mode 1 -> ", "F$Load 'd1_stgdata.map'"})
        EXPECT_GT(log.find(file), stage) << file;
    EXPECT_GE(first_level(wav_samples(g.dir / "sound.wav"), gd::INTRO_LEVEL), 0);
}

// The quick-save keys while the intro runs as the child: a load, three slot steps and a save,
// each answered in its field, none carried out when the intro has ended; a slot step after
// it goes on from the slot the steps reached.
TEST(WholeGame, QuickSaveKeysDuringTheIntroAnswerAtOnce) {
    std::vector<std::string> missing = missing_routines({"main", "exec1"});
    if (!missing.empty()) GTEST_SKIP() << "needs routines not in this build: " << missing.front();
    wg::run_folder g(fs::path(BZ_BINARY_DIR) / "whole_game", "intro_keys", BZ_BINARY_DIR, "brimblezorbo-hd",
                     opening_block());
    int status = g.run(std::string(wg::BASE_OPTIONS) + "--frames 420 --script 30:O,40:N,50:N,60:N,70:S,400:N");
    std::string log = g.log();
    EXPECT_EQ(wg::cap_faults(log, status, 420), std::vector<std::string>{});
    // The messages in order, and where the intro starts and ends among them.
    std::vector<std::string> seen;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line == "running child pid 2") seen.push_back("(intro)");
        else if (line == "child pid 2 exited (0)") seen.push_back("(intro ended)");
        for (const char* message : {"Slot ", "Saved ", "Loaded ", "Can't "})
            if (line.rfind(message, 0) == 0) seen.push_back(line);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"(intro)", "Can't load now", "Slot 2 (empty)", "Slot 3 (empty)",
                                              "Slot 4 (empty)", "Can't save now", "(intro ended)", "Slot 5 (empty)"}));
    for (int slot = 1; slot <= 10; slot++) {
        char name[32];
        std::snprintf(name, sizeof name, "quicksave_%02d.sav", slot);
        EXPECT_FALSE(fs::exists(g.dir / "saves" / name)) << name;
    }
}

// The routine a run stopped at because this build does not have it yet ("" when it did not).
std::string stopped_at_missing_routine(const std::string& log) {
    for (const char* what : {"FATAL: call to unrecompiled code address ", "FATAL: jump to unrecompiled code address "}) {
        size_t at = log.find(what);
        if (at == std::string::npos) continue;
        uint32_t pc = uint32_t(std::strtoul(log.c_str() + at + std::strlen(what), nullptr, 16));
        const manifest::row* r = manifest::find(module_game, pc);
        if (r && !missing_routines({r->name}).empty()) return r->name;
        // A table target inside a routine that is there: no missing routine.
    }
    return "";
}
// The log up to the first call into a routine this build does not have yet.
std::string up_to_missing_routine(const std::string& log) {
    return log.substr(0, std::min(log.find("FATAL: call to unrecompiled code address"),
                                  log.find("FATAL: jump to unrecompiled code address")));
}

// The first stretch of the save run: the intro to its end, the stage's files opened under
// their formatted names, the first stage loaded with its opening animation, and the title
// held on a still picture.
TEST(WholeGame, SaveRunFromBootToTheTitle) {
    std::vector<std::string> missing = missing_routines(
        {"main", "exec1", "open_level", "loading_screen", "load_w_anim", "the_game", "init_the_game", "signal_handler"});
    if (!missing.empty()) GTEST_SKIP() << "needs routines not in this build: " << missing.front();
    wg::run_folder g(fs::path(BZ_BINARY_DIR) / "whole_game", "run1_start", BZ_BINARY_DIR, "brimblezorbo-hd",
                     opening_block());
    g.run(std::string(wg::BASE_OPTIONS) + "--frames 1300 --dump 100 --wav sound.wav --trace-func 1090d4,1080e8,106ada,100f18");
    std::string stopped = stopped_at_missing_routine(g.log());
    if (!stopped.empty()) GTEST_SKIP() << "the run stops at " << stopped << ", which this build does not have yet";
    std::string log = up_to_missing_routine(g.log());
    size_t at = 0;
    for (const char* line : {"main module 'cdi_brimble' at 100000", "F$Fork 'cdi_bumper' -> pid 2",
                             "child pid 2 exited (0)", "I$Open '/cd/m1.rt' mode 1 -> 7", "I$Open '/cd/p1.rt' mode 1 -> 8",
                             "I$Open '/cd/d1.rtf' mode 1 -> 9"}) {
        size_t next = log.find(line, at);
        ASSERT_NE(next, std::string::npos) << line << "\n" << log;
        at = next;
    }
    EXPECT_EQ(wg::log_faults(log), std::vector<std::string>{});
    std::vector<traced> calls = traced_calls(log);
    ASSERT_GE(calls.size(), 3u) << log;
    EXPECT_EQ(calls[0].name, "exec1");
    EXPECT_EQ(calls[1].name, "load_w_anim");
    EXPECT_EQ(calls[1].d0 & 0xffff, 0u);
    EXPECT_EQ(calls[1].d1 & 0xffff, 0u);
    EXPECT_EQ(calls[2].name, "init_the_game");
    EXPECT_EQ(calls[2].d1, 0u);
    EXPECT_GE(first_level(wav_samples(g.dir / "sound.wav"), gd::INTRO_LEVEL), 0);
    // The title: plane A alone shows the stage picture through the stage palette, below the
    // first line, where the planes are not on yet and the backdrop (code 1) shows.
    std::vector<uint8_t> title = read_bytes(g.dir / "saves" / "frame_001100.bmp");
    ASSERT_EQ(title.size(), 54u + 768 * 240 * 4);
    auto shown = [](int c) { return std::clamp((std::clamp(c, 0, 255) - 16) * 255 / 219, 0, 255); };
    const std::vector<uint8_t> pal = gd::palette_bytes();
    const uint8_t* stage = &pal[3 * gd::STAGE_PICTURE_COLOUR];
    const uint32_t picture = uint32_t(shown(stage[0]) << 16 | shown(stage[1]) << 8 | shown(stage[2]));
    const uint32_t backdrop = uint32_t(shown(16) << 16 | shown(16) << 8 | shown(126));
    long wrong = 0;
    for (uint32_t y = 0; y < 240; y++)
        for (uint32_t x = 0; x < 768; x++) {
            const uint8_t* p = &title[54 + 4 * (768 * y + x)];
            wrong += uint32_t(p[2] << 16 | p[1] << 8 | p[0]) != (y == 0 ? backdrop : picture);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(read_bytes(g.dir / "saves" / "frame_001300.bmp"), title);
    // The standard program: the same calls, sound and frames.
    wg::run_folder s(fs::path(BZ_BINARY_DIR) / "whole_game", "run1_start_std", BZ_BINARY_DIR, "brimblezorbo",
                     opening_block());
    s.run(std::string(wg::BASE_OPTIONS) + "--frames 1300 --dump 100 --wav sound.wav --trace-func 1090d4,1080e8,106ada,100f18");
    std::vector<traced> std_calls = traced_calls(up_to_missing_routine(s.log()));
    ASSERT_EQ(std_calls.size(), calls.size());
    for (size_t i = 0; i < calls.size(); i++) EXPECT_EQ(std_calls[i].name, calls[i].name) << i;
    EXPECT_EQ(read_bytes(s.dir / "sound.wav"), read_bytes(g.dir / "sound.wav"));
    for (const char* frame : {"frame_000300.bmp", "frame_000700.bmp", "frame_001100.bmp"})
        EXPECT_EQ(read_bytes(s.dir / "saves" / frame), read_bytes(g.dir / "saves" / frame)) << frame;
    // The HD program with interpolation on: the same sound.
    wg::run_folder i(fs::path(BZ_BINARY_DIR) / "whole_game", "run1_start_interp", BZ_BINARY_DIR, "brimblezorbo-hd",
                     opening_block());
    i.run(std::string(wg::BASE_OPTIONS) + "--frames 1300 --wav sound.wav --interpolate 1");
    EXPECT_EQ(read_bytes(i.dir / "sound.wav"), read_bytes(g.dir / "sound.wav"));
}

// The sounds of a capture come in the given order: where each square wave first holds its
// height, as field numbers, rising. No samples: the header's sizes did not match its data.
void heard_in_order(const std::vector<int16_t>& samples, const std::vector<int>& heights) {
    ASSERT_FALSE(samples.empty()) << "the WAV header's sizes do not match its data";
    long last = -1;
    for (int h : heights) {
        long at = wg::first_wave(samples, h);
        EXPECT_GT(at, last) << "height " << h;
        last = at;
    }
}

// ---- The two runs: boot to exit ----

// The routines the runs trace, and their calls with the arguments the checks name (the
// effects other than 1 left out).
std::string run_trace_option() {
    return wg::trace_option({"exec1", "load_w_anim", "init_the_game", "cd_smap", "playAFX", "after_the_game",
                             "load_stage", "gh_save", "nvram_open_write", "exit_bz", "bz_error"});
}
std::vector<std::string> run_calls(const std::string& log) {
    std::vector<std::string> v;
    for (const traced& c : traced_calls(log)) {
        if (c.name == "playAFX" && c.d0 != 1) continue;
        std::string arg = c.name == "load_w_anim"                              ? std::to_string(c.d0 & 0xffff) + "," + std::to_string(c.d1 & 0xffff)
                          : c.name == "init_the_game"                          ? std::to_string(c.d1)
                          : c.name == "playAFX" || c.name == "load_stage"     ? std::to_string(c.d0 & 0xffff)
                          : c.name == "gh_save" || c.name == "exit_bz"        ? std::to_string(c.d0)
                                                                               : "";
        v.push_back(c.name + "(" + arg + ")");
    }
    return v;
}

// What a run leaves that the checks read; the frames at the given fields.
struct run_result {
    int status = -1;
    std::string log;
    std::vector<uint8_t> save_file, sound;
    std::vector<int16_t> samples;
    std::map<long, std::vector<uint8_t>> frames;
};
constexpr long RUN1_TITLE_FRAME = 1120, RUN2_SLOTS_FRAME = wg::RUN2_FIRST_PUSH + 200;
const std::vector<long> RUN1_FRAMES = {RUN1_TITLE_FRAME, wg::RIDE_FRAME, wg::DOOR_FRAME, wg::LOSS_FIELDS};
const std::vector<long> RUN2_FRAMES = {RUN2_SLOTS_FRAME, wg::RIDE_FRAME + wg::RUN2_PLAY_SHIFT,
                                       wg::WIN_FIELDS + wg::RUN2_PLAY_SHIFT, wg::RUN2_PUSH + 200};
// Both runs of a program one after the other in one folder; frames only when dumped.
std::pair<run_result, run_result> both_runs(const char* exe, const std::string& name, const std::string& extra,
                                            bool frames) {
    const fs::path root = fs::path(BZ_BINARY_DIR) / "whole_game";
    std::pair<run_result, run_result> out;
    for (int k = 0; k < 2; k++) {
        wg::run_folder f(root, name, BZ_BINARY_DIR, exe, opening_block(), k == 1);
        f.clear_dumps();
        run_result& r = k == 0 ? out.first : out.second;
        std::string dump = frames ? "--dump " + std::to_string(wg::DUMP_EVERY) + " " : "";
        r.status = f.run(std::string(wg::BASE_OPTIONS) + dump + run_trace_option() + wg::runs()[k].options + extra);
        r.log = f.log();
        r.save_file = read_bytes(f.dir / "saves" / "nvr_bz_save");
        r.sound = read_bytes(f.dir / "sound.wav");
        r.samples = wav_samples(f.dir / "sound.wav");
        for (long field : frames ? (k == 0 ? RUN1_FRAMES : RUN2_FRAMES) : std::vector<long>{})
            r.frames[field] = f.frame(field);
        f.clear_dumps();
    }
    return out;
}

std::vector<uint8_t> save_entry_name(const std::vector<uint8_t>& file, size_t i) {
    return std::vector<uint8_t>(file.begin() + long(3 * i), file.begin() + long(3 * i + 3));
}
int32_t save_entry_score(const std::vector<uint8_t>& file, size_t i) { return int32_t(be32_at(file, uint32_t(16 + 4 * i))); }
std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Run 1 plays from boot to the loss, saves at the title and exits through the credits; run
// 2 reads the save back, wins a level and enters its score. Both programs agree, and the HD
// program with interpolation on keeps status, file and sound.
TEST(WholeGame, SaveRunAndReadBackRunFromBootToExit) {
    auto standard = std::async(std::launch::async, [] { return both_runs("brimblezorbo", "runs_std", "", true); });
    auto interpolated = std::async(std::launch::async,
                                   [] { return both_runs("brimblezorbo-hd", "runs_interp", " --interpolate 1", false); });
    // Run-ahead restores a snapshot every field while the save record is written.
    auto ahead_0 = std::async(std::launch::async, [] { return both_runs("brimblezorbo-hd", "runs_ahead0", " --runahead 0", false); });
    auto ahead_3 = std::async(std::launch::async, [] { return both_runs("brimblezorbo-hd", "runs_ahead3", " --runahead 3", false); });
    const auto [one, two] = both_runs("brimblezorbo-hd", "runs", "", true);

    // Run 1.
    EXPECT_EQ(wg::exit_faults(one.log, one.status), std::vector<std::string>{});
    size_t at = 0;
    for (const char* line : {"main module 'cdi_brimble' at 100000", "F$Fork 'cdi_bumper' -> pid 2", "child pid 2 exited (0)",
                             "I$Open '/cd/m1.rt' mode 1 -> ", "F$Load 'm1_musics.map'", "I$Open '/cd/p1.rt' mode 1 -> ",
                             "F$Load 'p1_pictrs.map'", "I$Open '/cd/d1.rtf' mode 1 -> ", "F$Load 'd1_stgdata.map'"}) {
        size_t next = one.log.find(line, at);
        EXPECT_NE(next, std::string::npos) << line;
        if (next != std::string::npos) at = next;
    }
    EXPECT_EQ(run_calls(one.log),
              (std::vector<std::string>{"exec1()", "load_w_anim(0,0)", "init_the_game(0)", "cd_smap()", "playAFX(1)",
                                        "after_the_game()", "load_stage(0)", "init_the_game(0)", "gh_save(2)",
                                        "nvram_open_write()", "nvram_open_write()", "nvram_open_write()", "gh_save(1)",
                                        "exit_bz(0)"}));
    // The name at the top of the table and in the first slot, the score of 50 that the loss
    // left, the slot's stage 1 and level 0 + 1.
    std::vector<uint8_t> want(62, 0);
    for (size_t i = 0; i < 3; i++) want[i] = want[36 + i] = uint8_t(wg::SAVED_NAME[i]);
    want[19] = 50, want[52] = 0x01, want[53] = 0x01;
    EXPECT_EQ(one.save_file, want);
    EXPECT_EQ(wg::not_title_pixels(one.frames.at(RUN1_TITLE_FRAME)), 0);
    wg::play_picture ride;
    ride.stage();
    ride.marker(wg::COLUMN_X[gp::START_COLUMN], gp::START_FLOOR, 24);
    EXPECT_EQ(wg::wrong_pixels(one.frames.at(wg::RIDE_FRAME), ride), 0);
    const std::vector<uint8_t>& door = one.frames.at(wg::DOOR_FRAME);
    wg::play_picture closed;
    closed.stage({gp::BIT3_DOOR_COLUMN});
    long x = wg::marker_x(door, closed, gp::START_FLOOR);
    EXPECT_GT(x, long(wg::COLUMN_X[gp::BIT3_DOOR_COLUMN]) - 32) << "the player did not reach the door";
    closed.marker(uint32_t(std::max(x, 0L)), gp::START_FLOOR, 0);
    EXPECT_EQ(wg::wrong_pixels(door, closed), 0);
    EXPECT_EQ(wg::not_title_pixels(one.frames.at(wg::LOSS_FIELDS)), 0);
    heard_in_order(one.samples, {gd::INTRO_LEVEL * 1024, gd::MUSIC_LEVEL * 512, gd::LOSS_LEVEL * 1024, gd::CREDITS_LEVEL * 1024});

    // Run 2.
    EXPECT_EQ(wg::exit_faults(two.log, two.status), std::vector<std::string>{});
    EXPECT_EQ(wg::name_at(two.frames.at(RUN2_SLOTS_FRAME), 72, 140), wg::SAVED_NAME);
    std::vector<std::string> calls = run_calls(two.log);
    int bonus = -1;
    for (const std::string& c : calls) std::sscanf(c.c_str(), "load_stage(%d)", &bonus);
    EXPECT_GE(bonus, 1);
    EXPECT_LE(bonus, 100);
    EXPECT_EQ(calls, (std::vector<std::string>{"exec1()", "load_w_anim(0,0)", "init_the_game(0)", "gh_save(2)",
                                               "gh_save(1)", "cd_smap()", "playAFX(1)", "playAFX(1)", "after_the_game()",
                                               "load_stage(" + std::to_string(bonus) + ")", "init_the_game(0)",
                                               "gh_save(2)", "nvram_open_write()", "nvram_open_write()", "gh_save(1)",
                                               "exit_bz(0)"}));
    ASSERT_EQ(two.save_file.size(), 62u);
    EXPECT_EQ(std::vector<uint8_t>(two.save_file.begin() + 36, two.save_file.begin() + 39),
              std::vector<uint8_t>(want.begin() + 36, want.begin() + 39));
    EXPECT_EQ(std::vector<uint8_t>(two.save_file.begin() + 52, two.save_file.begin() + 54),
              std::vector<uint8_t>(want.begin() + 52, want.begin() + 54));
    EXPECT_EQ(save_entry_name(two.save_file, 0), bytes_of("AAA"));
    EXPECT_GT(save_entry_score(two.save_file, 0), 50);
    EXPECT_EQ(save_entry_name(two.save_file, 1), bytes_of(wg::SAVED_NAME));
    EXPECT_EQ(save_entry_score(two.save_file, 1), 50);
    heard_in_order(two.samples, {gd::INTRO_LEVEL * 1024, gd::MUSIC_LEVEL * 512, gd::WIN_LEVEL * 1024, gd::CREDITS_LEVEL * 1024});

    // The standard program: the same status, file, calls, sound and frames.
    const auto [sd_one, sd_two] = standard.get();
    for (const auto& [hd, sd] : {std::pair{&one, &sd_one}, std::pair{&two, &sd_two}}) {
        EXPECT_EQ(sd->status, hd->status);
        EXPECT_EQ(sd->save_file, hd->save_file);
        EXPECT_EQ(run_calls(sd->log), run_calls(hd->log));
        EXPECT_TRUE(sd->sound == hd->sound) << "the standard program's sound differs";
        for (const auto& [field, bmp] : hd->frames) EXPECT_TRUE(sd->frames.at(field) == bmp) << "frame " << field;
    }
    // The HD program with interpolation on: the same status, file and sound.
    const auto [in_one, in_two] = interpolated.get();
    for (const auto& [hd, in] : {std::pair{&one, &in_one}, std::pair{&two, &in_two}}) {
        EXPECT_EQ(in->status, hd->status);
        EXPECT_EQ(in->save_file, hd->save_file);
        EXPECT_TRUE(in->sound == hd->sound) << "the interpolated program's sound differs";
    }
    // Run-ahead 0 and 3 beside the default 1: the same status, file and sound.
    for (auto* ahead : {&ahead_0, &ahead_3}) {
        const auto [a_one, a_two] = ahead->get();
        for (const auto& [hd, a] : {std::pair{&one, &a_one}, std::pair{&two, &a_two}}) {
            EXPECT_EQ(a->status, hd->status);
            EXPECT_EQ(a->save_file, hd->save_file);
            EXPECT_TRUE(a->sound == hd->sound) << "the sound differs with other run-ahead";
        }
    }
}

// ---- Sparse dumps ----

// A run dumping every 7th field shows at each of them the frame of the same run dumping every
// field: what the fields between skip drawing never shows later. From a quick save at the
// title, play starts, the player rides, comes out, walks and closes the door; in both
// programs, with run-ahead 0 and 3, and in the HD program with interpolation on.
TEST(WholeGame, SparseDumpsShowTheFramesOfADumpEveryField) {
    constexpr long SAVE_AT = 1450, FIELDS = 350, EVERY = 7;
    const std::string script = "--script " + wg::to_the_first_door(-SAVE_AT) + " ";
    struct config {
        const char* exe;
        const char* name;
        const char* extra;
    };
    auto check = [&](const config& c) {
        std::vector<std::string> faults;
        auto fault = [&](const std::string& what) { faults.push_back(std::string(c.name) + ": " + what); };
        const fs::path root = fs::path(BZ_BINARY_DIR) / "whole_game";
        wg::run_folder f(root, c.name, BZ_BINARY_DIR, c.exe, opening_block());
        std::string base = std::string(wg::BASE_OPTIONS) + c.extra;
        f.run(base + "--frames " + std::to_string(SAVE_AT + 1) + " --script " + std::to_string(SAVE_AT) + ":S:1");
        if (f.log().find("Saved slot 1") == std::string::npos) return fault("no quick save"), faults;
        auto run = [&](int ahead, long dump) {
            f.clear_dumps();
            int status = f.run(base + "--load-slot 1 --frames " + std::to_string(FIELDS) + " --runahead " +
                               std::to_string(ahead) + " --dump " + std::to_string(dump) + " " + script);
            if (f.log().find("Loaded slot 1") == std::string::npos) fault("the quick save did not load");
            if (status != 0) fault("status " + std::to_string(status));
        };
        run(0, 1);
        std::map<long, std::vector<uint8_t>> every;
        for (long k = EVERY; k <= FIELDS; k += EVERY) every[k] = f.frame(k);
        long changes = 0;
        for (long k = 2 * EVERY; k <= FIELDS; k += EVERY) changes += every[k] != every[k - EVERY];
        if (changes < 10) fault("only " + std::to_string(changes) + " of the frames compared change");
        for (int ahead : {0, 3}) {
            run(ahead, EVERY);
            for (const auto& [k, frame] : every) {
                std::vector<uint8_t> sparse = f.frame(k);
                if (frame.size() != wg::FRAME_BYTES || sparse != frame)
                    fault("run-ahead " + std::to_string(ahead) + ", frame " + std::to_string(k) + " differs");
            }
        }
        f.clear_dumps();
        return faults;
    };
    auto standard = std::async(std::launch::async, check, config{"brimblezorbo", "sparse_std", ""});
    auto interpolated =
        std::async(std::launch::async, check, config{"brimblezorbo-hd", "sparse_interp", "--interpolate 1 "});
    EXPECT_EQ(check({"brimblezorbo-hd", "sparse_hd", ""}), std::vector<std::string>{});
    EXPECT_EQ(standard.get(), std::vector<std::string>{});
    EXPECT_EQ(interpolated.get(), std::vector<std::string>{});
}

}  // namespace
