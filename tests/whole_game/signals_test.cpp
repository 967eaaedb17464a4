// A run that the system ends: Ctrl-C, SIGTERM and SIGHUP close it as Esc does, at the next
// input poll, so the log says so, the status is 0 and the sound capture is complete.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/whole_game_runs.h"

namespace {
namespace fs = std::filesystem;
namespace wg = bztest::whole_game;

// The process's end within a minute: its wait status, or -1 (it is then killed).
int wait_for_end(pid_t pid) {
    for (int i = 0; i < 1200; i++) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST(WholeGameSignals, TheSystemsCloseRequestsEndTheRunCleanly) {
    struct row { int sig; const char* name; };
    const row rows[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
    for (const row& r : rows) {
        wg::run_folder f(fs::path(BZ_BINARY_DIR) / "whole_game", std::string("signal_") + r.name, BZ_BINARY_DIR,
                         "brimblezorbo-hd", wg::read_bytes(WHOLE_GAME_OPENING));
        const fs::path wav = f.dir / "sound.wav";
        pid_t pid = f.start(std::string(wg::BASE_OPTIONS) + "--frames 100000000 --wav sound.wav");
        ASSERT_GT(pid, 0);
        // Well into the run: the intro has played and its sound is being captured.
        std::error_code ec;
        for (int i = 0; i < 1200 && (f.log().find("child pid 2 exited") == std::string::npos ||
                                     fs::file_size(wav, ec) < 44 + 176400);
             i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(kill(pid, r.sig), 0);
        int status = wait_for_end(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << r.name << ": status " << status;
        const std::string log = f.log();
        EXPECT_NE(log.find(std::string(r.name) + " received\nquit requested\n"), std::string::npos) << r.name;
        EXPECT_EQ(wg::log_faults(log), std::vector<std::string>{}) << r.name;
        // The header's sizes match the file.
        EXPECT_GT(wg::wav_samples(wav).size(), 88200u) << r.name << ": " << fs::file_size(wav, ec) << " bytes";
    }
}

}  // namespace
