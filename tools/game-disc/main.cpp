// game-disc FOLDER: writes the synthetic game disc that the whole-game tests play, as
// FOLDER/game.bin with its sheet FOLDER/game.cue, and prints the sheet's path.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "tests/support/disc_builder.h"
#include "tests/support/game_disc.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: game-disc FOLDER\n");
        return 2;
    }
    std::error_code ec;
    const fs::path folder = fs::absolute(argv[1], ec);
    if (!ec) fs::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "game-disc: cannot make the folder %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    try {
        namespace gd = bztest::game_disc;
        gd::standard_table(gd::prebuilt_opening_block()).disc().write((folder / "game.bin").string());
        bztest::write_cue((folder / "game.cue").string(), "game.bin");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "game-disc: %s\n", e.what());
        return 1;
    }
    std::printf("%s\n", (folder / "game.cue").string().c_str());
    return 0;
}
