// The files of a run as it is started: a second copy starting on the same saves folder
// empties the log, after which the running copy's lines follow the new ones instead of zero
// bytes.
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
