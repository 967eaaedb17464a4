// The files of a run as it is started: with standard descriptors closed (as some launchers
// and service managers start a program) no file of the run takes one, so nothing written to
// standard output or error goes into the sound capture, an NVRAM file or the log; and a
// second copy starting on the same saves folder empties the log, after which the running
// copy's lines follow the new ones instead of zero bytes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/whole_game_runs.h"

namespace {
namespace fs = std::filesystem;
namespace wg = bztest::whole_game;

wg::run_folder folder(const std::string& name) {
    return wg::run_folder(fs::path(BZ_BINARY_DIR) / "whole_game", name, BZ_BINARY_DIR, "brimblezorbo-hd",
                          wg::read_bytes(WHOLE_GAME_OPENING));
}

int times_in(const std::string& text, const std::string& s) {
    int n = 0;
    for (size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + s.size())) n++;
    return n;
}

TEST(WholeGameStartFiles, ClosedStandardDescriptorsTakeNoFileOfTheRun) {
    struct row { const char* what; std::vector<int> closed; bool wav; };
    const row rows[] = {
        {"standard error closed, with a capture", {2}, true},
        {"standard error closed", {2}, false},
        {"output and error closed, with a capture", {1, 2}, true},
        {"all three closed, with a capture", {0, 1, 2}, true},
    };
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        wg::run_folder f = folder("closed_" + std::to_string(n++));
        wg::running run{f.start(std::string(wg::BASE_OPTIONS) + "--frames 120" + (r.wav ? " --wav sound.wav" : ""),
                                {{}, -1, "stdout.txt", r.closed})};
        ASSERT_GT(run.pid, 0);
        const int status = run.end();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        const std::string log = f.log();
        EXPECT_EQ(wg::cap_faults(log, 0, 120), std::vector<std::string>{});
        // Each line once.
        EXPECT_EQ(times_in(log, "Brimble Zorbo "), 1) << log;
        EXPECT_EQ(times_in(log, "reached 120 fields, exiting\n"), 1) << log;
        if (r.wav) {
            const fs::path wav = f.dir / "sound.wav";
            EXPECT_GT(wg::wav_samples(wav).size(), 0u) << fs::file_size(wav) << " bytes, the header's sizes differ";
            EXPECT_EQ(wg::read_text(wav).find("Brimble Zorbo"), std::string::npos);
        }
        EXPECT_EQ(wg::read_bytes(f.dir / "saves" / "nvr_csd").size(), 128u);
    }
}

// A copy plays on while another starts on its saves folder to its first field; the log then
// holds the second copy's lines and the first one's that came after, and nothing else.
TEST(WholeGameStartFiles, ACopyStartingBesideLeavesTheLogWithLinesOnly) {
    wg::run_folder f = folder("log_beside_start");
    wg::running first{f.start(std::string(wg::BASE_OPTIONS) + "--frames 100000000", {{}, -1, "first.txt"})};
    ASSERT_GT(first.pid, 0);
    // Well into its run, with more lines in the log than the second copy writes.
    for (int i = 0; i < 1200 && f.log().find("child pid 2 exited") == std::string::npos && !first.over(); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(first.over());
    const size_t first_lines = f.log().size();
    EXPECT_EQ(f.run(std::string(wg::BASE_OPTIONS) + "--frames 1", "second.txt"), 0);
    const std::string second = f.log();
    ASSERT_LT(second.size(), first_lines) << "the second copy's lines would cover the first one's place";
    first.send(SIGTERM);
    const int status = first.end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    const std::string log = f.log();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\0'), 0) << log.size() << " bytes";
    EXPECT_EQ(log.rfind(second, 0), 0u) << "the second copy's lines come first";
    EXPECT_NE(log.find("reached 1 fields, exiting\n"), std::string::npos);
    EXPECT_NE(log.find("SIGTERM received\nquit requested\n", second.size()), std::string::npos) << log;
}

}  // namespace
