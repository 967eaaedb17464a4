// Runs the whole-game runs headless with each program, one after the other in one saves
// folder, and prints "whole game <program>: <fields> fields, <s> s, <fields/s> fields/s".
// The fields are counted from the frame dumps the runs' options ask for. Then run 1 alone,
// without dumps, at run-ahead 0 and 1: "run 1 <program> runahead <n>: ..."; its fields are
// counted from the sound it captured (60 fields to 44,100 frames).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/whole_game_runs.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    namespace wg = bztest::whole_game;
    fs::path root = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "whole_game_bench";
    std::vector<uint8_t> block = wg::read_bytes(WHOLE_GAME_OPENING);
    if (block.empty()) {
        std::fprintf(stderr, "no opening block at %s\n", WHOLE_GAME_OPENING);
        return 1;
    }
    auto timed = [](const wg::run_folder& f, const std::string& options) {
        auto t0 = std::chrono::steady_clock::now();
        f.run(options);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    auto report = [](const std::string& what, long fields, double seconds) {
        std::printf("%s: %ld fields, %.2f s, %.1f fields/s\n", what.c_str(), fields, seconds,
                    seconds > 0 ? double(fields) / seconds : 0.0);
    };
    for (const char* exe : {"brimblezorbo", "brimblezorbo-hd"}) {
        long fields = 0;
        double seconds = 0;
        bool first = true;
        for (const wg::run_def& r : wg::runs()) {
            wg::run_folder f(root, exe, BZ_BINARY_DIR, exe, block, !first);
            first = false;
            f.clear_dumps();
            seconds += timed(f, std::string(wg::BASE_OPTIONS) + "--dump 10 " + r.options);
            fields += f.last_dump();
        }
        report(std::string("whole game ") + exe, fields, seconds);
    }
    for (const char* exe : {"brimblezorbo", "brimblezorbo-hd"})
        for (int ahead : {0, 1}) {
            // A fresh folder each time: run 1 names the first free slot.
            wg::run_folder f(root, std::string(exe) + "-run1", BZ_BINARY_DIR, exe, block);
            double seconds = timed(f, std::string(wg::BASE_OPTIONS) + "--runahead " + std::to_string(ahead) + " " +
                                          wg::runs()[0].options);
            long fields = long(wg::wav_samples(f.dir / "sound.wav").size() / 2 * 60 / 44100);
            report("run 1 " + std::string(exe) + " runahead " + std::to_string(ahead), fields, seconds);
        }
    return 0;
}
