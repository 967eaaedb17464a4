// Whole runs of the programs on a synthetic disc: a small assembled guest program checks
// the kernel and the devices from the inside and reports through its exit status, the log
// and an NVRAM file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/platform.h"
#include "tests/support/disc_builder.h"
#include "tests/support/whole_game_runs.h"

namespace {
namespace fs = std::filesystem;

using bztest::whole_game::read_bytes;
using bztest::whole_game::read_text;

void write_file_text(const fs::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A folder with a copy of the program (so its saves folder is private) and the disc.
struct run_folder {
    fs::path dir, program;
    explicit run_folder(const std::string& name, const std::string& exe = "brimblezorbo-hd") {
        dir = fs::path(E2E_GUEST_DIR) / name;
        fs::remove_all(dir);
        fs::create_directories(dir / "disc");
        program = dir / exe;
        fs::copy_file(fs::path(E2E_PROGRAM_DIR) / exe, program);

        bztest::disc_builder b;
        int cmds = b.add_dir(b.root(), "CMDS");
        b.add_file(cmds, "cdi_brimble", read_bytes(fs::path(E2E_GUEST_DIR) / "guest_main.bin"));
        b.add_file(cmds, "child", read_bytes(fs::path(E2E_GUEST_DIR) / "guest_child.bin"));
        b.add_file(b.root(), "hello.txt", bytes_of("HELLO CDI WORLD!"));
        // Channels 1 (video) and 2 (data) are played into lists; channel 3 is not selected.
        using bztest::rt_sector;
        auto fill = [](size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); };
        b.add_rt_file(b.root(), "play.rtf",
                      {rt_sector::video(1, fill(2324, 0x11)), rt_sector::data_sector(2, fill(2048, 0x22)),
                       rt_sector::video(3, fill(2324, 0x33)), rt_sector::data_sector(2, fill(2048, 0x44), bztest::SM_EOR),
                       rt_sector::video(1, fill(2324, 0x55), bztest::SM_EOR | bztest::SM_EOF)},
                      {.fnum = 1});
        b.write((dir / "disc" / "game.bin").string());
        bztest::write_cue((dir / "disc" / "game.cue").string(), "game.bin");
    }
    // Runs the program in the folder, or in the subfolder given, its output into stdout.txt
    // there; env goes before the program (variables, or env and its options).
    int run(const std::string& args, const std::string& in = ".", const std::string& env = "") {
        std::string cmd = "cd '" + (dir / in).string() + "' && " + env + " '" + program.string() + "' " + args +
                          " >stdout.txt 2>&1";
        int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string log() { return read_text(dir / "saves" / "recomp.log"); }
};

// The guest's pointer check needs the pointer moving right with button 1 held; one frame
// dump every 8 fields catches the picture that the guest holds for 8 fields.
const std::string windowed_args = "--interp --no-update-check --frames 200 --script 0:R:100000,0:1:100000 ";
const std::string guest_args = "--headless " + windowed_args;
const std::string run_args = guest_args + "--dump 8 --wav sound.wav ";

// A 32-bit top-down frame dump as text: its size, then one line per run of equal rows,
// "<rows> <count>x<rrggbb> ...", so a reference stays small and a difference readable.
std::string frame_as_text(const std::vector<uint8_t>& bmp) {
    auto le32 = [&](size_t at) { return int32_t(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | uint32_t(bmp[at + 3]) << 24); };
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M') return "not a BMP";
    const int w = le32(18), h = -le32(22);
    if (w <= 0 || h <= 0 || bmp.size() < 54 + size_t(w) * size_t(h) * 4) return "bad BMP size";
    std::vector<std::string> rows;
    for (int y = 0; y < h; y++) {
        std::ostringstream row;
        const uint8_t* px = bmp.data() + 54 + size_t(y) * size_t(w) * 4;
        for (int x = 0; x < w;) {
            int n = 1;
            while (x + n < w && std::equal(px + 4 * x, px + 4 * x + 3, px + 4 * (x + n))) n++;
            char colour[8];
            std::snprintf(colour, sizeof colour, "%02x%02x%02x", px[4 * x + 2], px[4 * x + 1], px[4 * x]);
            row << " " << n << "x" << colour;
            x += n;
        }
        rows.push_back(row.str());
    }
    std::ostringstream out;
    out << w << "x" << h << "\n";
    for (size_t y = 0; y < rows.size();) {
        size_t n = 1;
        while (y + n < rows.size() && rows[y + n] == rows[y]) n++;
        out << n << rows[y] << "\n";
        y += n;
    }
    return out.str();
}

// The last frame dump in the saves folder, or an empty path.
fs::path last_frame_dump(const fs::path& saves) {
    fs::path last;
    for (const auto& e : fs::directory_iterator(saves)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("frame_", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".bmp" &&
            (last.empty() || name > last.filename().string()))
            last = e.path();
    }
    return last;
}

TEST(WholeRun, GuestProgramPassesEveryCheck) {
    const std::string reference = read_text(fs::path(BZ_SOURCE_DIR) / "tests/e2e/data/frame_reference.txt");
    ASSERT_FALSE(reference.empty());
    for (const char* disc : {"disc/game.cue", "disc/game.bin"}) {
        run_folder f("run_hd");
        int status = f.run(run_args + disc);
        std::string log = f.log();
        EXPECT_EQ(status, 100) << disc << "\n" << log.substr(0, 4000);
        EXPECT_NE(log.find("Brimble Zorbo 1.0.3"), std::string::npos);
        EXPECT_NE(log.find("main module 'cdi_brimble' at 100000"), std::string::npos) << log.substr(0, 2000);
        // The devices are opened under the names that the CSD gives.
        for (const char* open : {"I$Open '/cd/play.rtf' mode 1 -> ", "I$Open '/vid' mode 3 -> ",
                                 "I$Open '/ap' mode 3 -> ", "I$Open '/ptr' mode 1 -> "})
            EXPECT_NE(log.find(open), std::string::npos) << open;
        EXPECT_NE(log.find("F$Exit(100)"), std::string::npos);
        // Every device request of the guest is one the devices know.
        EXPECT_EQ(log.find("unknown"), std::string::npos) << log;
        EXPECT_EQ(log.find("not implemented"), std::string::npos) << log;
        std::vector<uint8_t> results = read_bytes(f.dir / "saves" / "nvr_results");
        ASSERT_EQ(results.size(), 4u) << disc;
        EXPECT_EQ(read_text(f.dir / "saves" / "nvr_test"), "SAVE");

        // The picture of the display tables, as the front end dumped it.
        const fs::path dump = last_frame_dump(f.dir / "saves");
        ASSERT_FALSE(dump.empty()) << disc;
        const std::string frame = frame_as_text(read_bytes(dump));
        EXPECT_EQ(frame, reference) << dump;
        if (frame != reference) write_file_text(f.dir / "frame_actual.txt", frame);

        // The sound map reached the output: a square wave of +-768 for about a thousand frames.
        const std::vector<uint8_t> wav = read_bytes(f.dir / "sound.wav");
        ASSERT_GT(wav.size(), 44u) << disc;
        int peak = 0, loud = 0;
        for (size_t i = 44; i + 1 < wav.size(); i += 2) {
            const int v = int16_t(wav[i] | wav[i + 1] << 8);
            peak = std::max(peak, std::abs(v));
            if (std::abs(v) >= 384) loud++;
        }
        EXPECT_EQ(peak, 768) << disc;
        EXPECT_GT(loud / 2, 800) << disc;
        EXPECT_LT(loud / 2, 1100) << disc;
    }
}

TEST(WholeRun, HeadlessWithoutADiscIsFatal) {
    run_folder f("run_nodisc");
    int status = f.run("--headless --no-update-check missing.cue");
    EXPECT_EQ(status, 1);
    const std::string log = f.log();
    const size_t fatal = log.find("Could not find the Brimble Zorbo disc image.");
    EXPECT_NE(fatal, std::string::npos);
    // The refused candidate and why, before the fatal report.
    EXPECT_LT(log.find("disc candidate missing.cue refused: the sheet cannot be opened"), fatal) << log;
}

// Discs that are found but cannot be run end in their fatal reports, status 1, and in
// headless mode without a message box (stderr shows none).
TEST(WholeRun, UnusableDiscsAreFatal) {
    struct row { const char* what; bool with_program; bool damage_directory; int64_t claimed_size; const char* message; };
    const row rows[] = {
        {"no program module", false, false, -1, "program module 'cdi_brimble' not found on the disc (is this the right game?)"},
        {"a damaged directory", true, true, -1, "failed to open disc image"},
        // Refused by its size before anything is read.
        {"a program module claiming 4 GB", true, false, 0xFFFFF000,
         "main module of 4294963200 bytes does not fit at 100000 (room for 262144 bytes)"},
    };
    for (const row& r : rows) {
        run_folder f("run_unusable");
        bztest::disc_builder b;
        bztest::entry_options claim;
        claim.size = r.claimed_size;
        if (r.with_program)
            b.add_file(b.root(), "cdi_brimble", read_bytes(fs::path(E2E_GUEST_DIR) / "guest_main.bin"), claim);
        b.add_file(b.root(), "other", bytes_of("x"));
        std::vector<uint8_t> image = b.build();
        // The root directory's first record gets a name longer than the record.
        if (r.damage_directory) bztest::user_data(image, b.lsn(b.root()))[32] = 0xff;
        bztest::write_file((f.dir / "disc" / "game.bin").string(), image);
        EXPECT_EQ(f.run("--headless --interp --no-update-check disc/game.bin"), 1) << r.what;
        EXPECT_NE(f.log().find(std::string("FATAL: ") + r.message), std::string::npos) << r.what << "\n" << f.log();
        EXPECT_EQ(read_text(f.dir / "stdout.txt").find("[Recomp fatal error]"), std::string::npos) << r.what;
    }
}

// "--wav" naming the disc (its WAV's name forgotten, or a slip of the tab key) leaves the
// disc whole and the run plays without a capture, the log naming the file and why; what a
// capture may overwrite is written as before. Run in the disc's folder, as a player would.
TEST(WholeRun, TheCaptureNeverOverwritesTheDisc) {
    const std::string refused = "' is not a WAV capture (no RIFF/WAVE header); it is left as it is and no sound is "
                                "captured";
    struct row {
        const char* what;
        std::string args, wav;
        bool captured;
    } rows[] = {
        {"the sheet, the disc found by the search", "--wav game.cue", "game.cue", false},
        {"the sheet played", "--wav game.cue game.cue", "game.cue", false},
        {"the image behind the sheet", "--wav game.bin game.cue", "game.bin", false},
        {"a link to the image", "--wav link.wav game.cue", "link.wav", false},
        {"an absent file", "--wav absent.wav game.cue", "absent.wav", true},
        {"an empty file", "--wav empty.wav game.cue", "empty.wav", true},
        {"an earlier capture", "--wav earlier.wav game.cue", "earlier.wav", true},
    };
    for (const row& r : rows) {
        run_folder f("run_wav");
        const fs::path disc = f.dir / "disc";
        const std::vector<uint8_t> cue = read_bytes(disc / "game.cue"), bin = read_bytes(disc / "game.bin");
        fs::create_symlink("game.bin", disc / "link.wav");
        write_file_text(disc / "empty.wav", "");
        uint8_t header[44] = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E'};
        write_file_text(disc / "earlier.wav", std::string(reinterpret_cast<char*>(header), 44));
        EXPECT_EQ(f.run(guest_args + r.args, "disc"), 100) << r.what << "\n" << f.log().substr(0, 3000);
        EXPECT_EQ(read_bytes(disc / "game.cue"), cue) << r.what;
        EXPECT_EQ(read_bytes(disc / "game.bin"), bin) << r.what;
        const std::string line = "--wav: '" + r.wav + refused;
        const std::vector<uint8_t> wav = read_bytes(disc / r.wav);
        if (r.captured) {
            EXPECT_EQ(f.log().find("--wav:"), std::string::npos) << r.what;
            ASSERT_GT(wav.size(), 44u) << r.what;
            EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF") << r.what;
            EXPECT_EQ(size_t(wav[40] | wav[41] << 8 | wav[42] << 16 | wav[43] << 24), wav.size() - 44) << r.what;
        } else {
            // In the log, before the disc is sought, and on standard error.
            const size_t at = f.log().find(line + "\n");
            EXPECT_NE(at, std::string::npos) << r.what << "\n" << f.log().substr(0, 2000);
            EXPECT_LT(at, f.log().find("disc image: ")) << r.what;
            EXPECT_NE(read_text(disc / "stdout.txt").find(line), std::string::npos) << r.what;
        }
    }
}

// Whether a folder without write permission refuses new files here (not for root).
bool permissions_hold(const fs::path& dir) {
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
    const bool refused = !std::ofstream(dir / "probe");
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
    return refused;
}

// A saves folder that cannot take the log or a save says so once on standard error, naming
// the folder and the system's reason, instead of a run that keeps nothing without a word.
TEST(WholeRun, ASavesFolderThatCannotBeUsedIsSaid) {
    const bool permissions = permissions_hold(fs::path(E2E_GUEST_DIR) / "permissions");
    auto read_only = [](const fs::path& p) { fs::permissions(p, fs::perms::owner_write, fs::perm_options::remove); };
    struct row {
        const char* what;
        const char* reason;  // null: usable, nothing said
        bool needs_permissions;
        std::function<void(const fs::path& dir)> make;
    } rows[] = {
        {"a usable folder", nullptr, false, [](const fs::path&) {}},
        {"a file in its place", "Not a directory", false, [](const fs::path& d) { write_file_text(d / "saves", "x"); }},
        {"a link into a file", "Not a directory", false,
         [](const fs::path& d) {
             write_file_text(d / "file", "x");
             fs::create_symlink("file/saves", d / "saves");
         }},
        {"a read-only folder", "Permission denied", true,
         [&](const fs::path& d) {
             fs::create_directory(d / "saves");
             read_only(d / "saves");
         }},
        {"a read-only program folder", "Permission denied", true, [&](const fs::path& d) { read_only(d); }},
    };
    for (const row& r : rows) {
        if (r.needs_permissions && !permissions) continue;
        run_folder f("run_saves");
        r.make(f.dir);
        EXPECT_EQ(f.run("--headless --no-update-check", "disc"), 1) << r.what;
        fs::permissions(f.dir, fs::perms::owner_all, fs::perm_options::add);
        const std::string out = read_text(f.dir / "disc" / "stdout.txt");
        const std::string line = "saves folder " + (f.dir / "saves").string() + " cannot be used (" +
                                 (r.reason ? r.reason : "") + "): the log and the saves are not kept\n";
        if (r.reason) {
            const size_t at = out.find(line);
            EXPECT_NE(at, std::string::npos) << r.what << "\n" << out;
            EXPECT_EQ(out.find(line, at + 1), std::string::npos) << r.what;
        } else {
            EXPECT_EQ(out.find("saves folder"), std::string::npos) << out;
            EXPECT_TRUE(fs::exists(f.dir / "saves" / "recomp.log"));
        }
    }
}

// Without "--headless" on a machine that cannot give a window, the run plays on without one
// and the log says why: the program built without SDL, SDL's video refusing the driver
// asked for, and no display at all (where no console could take the window instead).
TEST(WholeRun, AWindowThatCannotBeMadeIsSaid) {
    struct row {
        const char* what;
        std::string env, reason;
    };
    std::vector<row> rows;
    if (std::string(windowed_backend().name) == "headless") {
        rows.push_back({"a build without a window backend", "env", "this program is built without a window backend"});
    } else {
        rows.push_back({"a video driver refused", "env SDL_VIDEODRIVER=nosuch", "SDL video: nosuch not available"});
        if (!fs::exists("/dev/dri"))
            rows.push_back({"no display", "env -u DISPLAY -u WAYLAND_DISPLAY",
                            "no display: SDL found only its offscreen video driver"});
    }
    for (const row& r : rows) {
        run_folder f("run_no_window");
        EXPECT_EQ(f.run(windowed_args + "--turbo disc/game.cue", ".", r.env + " SDL_AUDIODRIVER=dummy"), 100)
            << r.what << "\n" << f.log().substr(0, 3000);
        EXPECT_NE(f.log().find("no window (" + r.reason + "): the run goes on without one, showing nothing\n"),
                  std::string::npos)
            << r.what << "\n" << f.log().substr(0, 3000);
    }
}

TEST(WholeRun, StandardBuildRunsTheSameDisc) {
    run_folder f("run_std", "brimblezorbo");
    EXPECT_EQ(f.run(run_args + "disc/game.cue"), 100) << f.log().substr(0, 4000);
}

}  // namespace
