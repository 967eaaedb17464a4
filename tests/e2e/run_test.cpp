// Whole runs of the programs on a synthetic disc: a small assembled guest program checks
// the kernel and the devices from the inside and reports through its exit status, the log
// and an NVRAM file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/disc_builder.h"

namespace {
namespace fs = std::filesystem;

std::vector<uint8_t> read_bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::string read_text(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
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
        b.write((dir / "disc" / "game.bin").string());
        bztest::write_cue((dir / "disc" / "game.cue").string(), "game.bin");
    }
    int run(const std::string& args) {
        std::string cmd = "cd '" + dir.string() + "' && '" + program.string() + "' " + args + " >'" +
                          (dir / "stdout.txt").string() + "' 2>&1";
        int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string log() { return read_text(dir / "saves" / "recomp.log"); }
};

TEST(WholeRun, GuestProgramPassesEveryCheck) {
    for (const char* disc : {"disc/game.cue", "disc/game.bin"}) {
        run_folder f("run_hd");
        int status = f.run(std::string("--headless --interp --no-update-check --frames 2000 ") + disc);
        std::string log = f.log();
        EXPECT_EQ(status, 100) << disc << "\n" << log.substr(0, 4000);
        EXPECT_NE(log.find("Brimble Zorbo 1.0.3"), std::string::npos);
        EXPECT_NE(log.find("main module 'cdi_brimble' at 100000"), std::string::npos) << log.substr(0, 2000);
        EXPECT_NE(log.find("F$Exit(100)"), std::string::npos);
        std::vector<uint8_t> results = read_bytes(f.dir / "saves" / "nvr_results");
        ASSERT_EQ(results.size(), 4u) << disc;
        EXPECT_EQ(read_text(f.dir / "saves" / "nvr_test"), "SAVE");
    }
}

TEST(WholeRun, HeadlessWithoutADiscIsFatal) {
    run_folder f("run_nodisc");
    int status = f.run("--headless --no-update-check missing.cue");
    EXPECT_EQ(status, 1);
    EXPECT_NE(f.log().find("Could not find the Brimble Zorbo disc image."), std::string::npos);
}

TEST(WholeRun, StandardBuildRunsTheSameDisc) {
    run_folder f("run_std", "brimblezorbo");
    EXPECT_EQ(f.run("--headless --interp --no-update-check --frames 2000 disc/game.cue"), 100) << f.log().substr(0, 4000);
}

}  // namespace
