// Runs the whole-game runs headless with each program, one after the other in one saves
// folder, and prints "whole game <program>: <fields> fields, <s> s, <fields/s> fields/s".
// The fields are counted from the frame dumps the runs' options ask for.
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
    for (const char* exe : {"brimblezorbo", "brimblezorbo-hd"}) {
        long fields = 0;
        double seconds = 0;
        bool first = true;
        for (const wg::run_def& r : wg::runs()) {
            wg::run_folder f(root, exe, BZ_BINARY_DIR, exe, block, !first);
            first = false;
            f.clear_dumps();
            auto t0 = std::chrono::steady_clock::now();
            f.run(std::string(wg::BASE_OPTIONS) + "--dump 10 " + r.options);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            fields += f.last_dump();
        }
        std::printf("whole game %s: %ld fields, %.2f s, %.1f fields/s\n", exe, fields, seconds,
                    seconds > 0 ? double(fields) / seconds : 0.0);
    }
    return 0;
}
