// A run that the system ends: Ctrl-C, SIGTERM and SIGHUP close it as Esc does, at the next
// input poll, so the log says so, the status is 0 and the sound capture is complete. A
// signal the run was started ignoring (nohup, a background job) stays ignored, and output
// into a pipe whose reader has gone (`| head`, a `| tee` ended by the same Ctrl-C) does not
// end the run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/whole_game_runs.h"

namespace {
namespace fs = std::filesystem;
namespace wg = bztest::whole_game;

using wg::running;

const char* signal_name(int sig) { return sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGHUP"; }

std::uintmax_t size_of(const fs::path& p) {
    std::error_code ec;
    std::uintmax_t n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

// Waits, for at most a minute, until the running process has captured `bytes` of sound;
// `meanwhile` runs at every look. False when the process ended first.
bool captured(running& r, const fs::path& wav, std::uintmax_t bytes, const std::function<void()>& meanwhile = [] {}) {
    for (int i = 0; i < 1200 && size_of(wav) < bytes && !r.over(); i++) {
        meanwhile();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return size_of(wav) >= bytes && !r.over();
}

// Well into the run: the intro has played and a second of its sound is captured.
void wait_well_into(const wg::run_folder& f, running& r, const std::function<void()>& meanwhile = [] {}) {
    for (int i = 0; i < 1200 && f.log().find("child pid 2 exited") == std::string::npos && !r.over(); i++) {
        meanwhile();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    captured(r, f.dir / "sound.wav", 44 + 176400, meanwhile);
}

wg::run_folder folder(const std::string& name) {
    return wg::run_folder(fs::path(BZ_BINARY_DIR) / "whole_game", name, BZ_BINARY_DIR, "brimblezorbo-hd",
                          wg::read_bytes(WHOLE_GAME_OPENING));
}

const std::string UNENDING = std::string(wg::BASE_OPTIONS) + "--frames 100000000 --wav sound.wav";

// The end a close request gives: status 0, what came and "quit requested" in the log, no
// fault, and a WAV whose header's sizes match its data (over a second of it).
void expect_clean_end(const wg::run_folder& f, int status, const std::string& what, const std::string& why) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << why << ": status " << status;
    const std::string log = f.log();
    EXPECT_NE(log.find(what), std::string::npos) << why;
    EXPECT_EQ(wg::log_faults(log), std::vector<std::string>{}) << why;
    EXPECT_GT(wg::wav_samples(f.dir / "sound.wav").size(), 88200u)
        << why << ": " << size_of(f.dir / "sound.wav") << " bytes";
}

TEST(WholeGameSignals, TheSystemsCloseRequestsEndTheRunCleanly) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        const std::string name = signal_name(sig);
        wg::run_folder f = folder("signal_" + name);
        running run{f.start(UNENDING)};
        ASSERT_GT(run.pid, 0);
        wait_well_into(f, run);
        run.send(sig);
        expect_clean_end(f, run.end(), name + " received\nquit requested\n", name);
    }
}

// Started with a signal ignored, as nohup starts a program (SIGHUP) and a non-interactive
// shell a background job (SIGINT): that signal does nothing, and another still ends the run.
TEST(WholeGameSignals, ASignalIgnoredAtTheStartStaysIgnored) {
    struct row { int ignored, then; };
    const row rows[] = {{SIGHUP, SIGTERM}, {SIGINT, SIGHUP}, {SIGTERM, SIGINT}};
    for (const row& r : rows) {
        const std::string ignored = signal_name(r.ignored), then = signal_name(r.then);
        wg::run_folder f = folder("ignored_" + ignored);
        const fs::path wav = f.dir / "sound.wav";
        running run{f.start(UNENDING, {{r.ignored}, -1})};
        ASSERT_GT(run.pid, 0);
        wait_well_into(f, run);
        run.send(r.ignored);
        // The run goes on: another second of sound.
        EXPECT_TRUE(captured(run, wav, size_of(wav) + 176400)) << ignored << " ended the run";
        run.send(r.then);
        expect_clean_end(f, run.end(), then + " received\nquit requested\n", ignored);
        EXPECT_EQ(f.log().find(ignored + " received"), std::string::npos) << ignored;
    }
}

// The output into a pipe whose reader has gone: before the start (`| head` that has
// already ended) the run goes on to its own end; after the first line, as a `| tee` that
// the terminal's Ctrl-C ended first, the same Ctrl-C still ends it as Esc does.
TEST(WholeGameSignals, AReaderThatEndsDoesNotEndTheRun) {
    for (bool before_start : {true, false}) {
        const std::string why = before_start ? "reader gone before the start" : "reader gone after a line";
        wg::run_folder f = folder(before_start ? "pipe_gone" : "pipe_ends");
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        if (before_start) close(fds[0]);
        running run{f.start(before_start ? std::string(wg::BASE_OPTIONS) + "--frames 600 --wav sound.wav" : UNENDING,
                            {{}, fds[1]})};
        close(fds[1]);
        ASSERT_GT(run.pid, 0);
        if (before_start) {
            expect_clean_end(f, run.end(), "reached 600 fields, exiting\n", why);
            continue;
        }
        // A reader of the first line that then only keeps the pipe from filling.
        std::string first;
        char c;
        while (first.find('\n') == std::string::npos && read(fds[0], &c, 1) == 1) first += c;
        EXPECT_EQ(first.rfind("Brimble Zorbo ", 0), 0u) << first;
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        char buf[4096];
        auto drain = [&] {
            while (read(fds[0], buf, sizeof buf) > 0) {
            }
        };
        wait_well_into(f, run, drain);
        close(fds[0]);
        run.send(SIGINT);
        expect_clean_end(f, run.end(), "SIGINT received\nquit requested\n", why);
    }
}

}  // namespace
