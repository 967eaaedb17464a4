#include "tests/support/whole_game_runs.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/game_disc.h"

namespace bztest::whole_game {

namespace fs = std::filesystem;

const char* const BASE_OPTIONS = "--headless --no-update-check --interpolate 0 ";

const std::vector<run_def>& runs() {
    static const std::vector<run_def> all = {
        {"save run to the title", "--frames 1300 --wav sound.wav"},
    };
    return all;
}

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

run_folder::run_folder(const fs::path& root, const std::string& name, const fs::path& program_dir,
                       const std::string& exe, const std::vector<uint8_t>& opening_block, bool keep_saves) {
    dir = root / name;
    fs::path saves = dir / "saves";
    if (keep_saves) {
        fs::remove_all(dir / "disc");
        fs::remove(dir / exe);
    } else {
        fs::remove_all(dir);
    }
    fs::create_directories(dir / "disc");
    program = dir / exe;
    fs::copy_file(program_dir / exe, program, fs::copy_options::overwrite_existing);
    game_disc::standard_table(opening_block).disc().write((dir / "disc" / "game.bin").string());
    write_cue((dir / "disc" / "game.cue").string(), "game.bin");
}

int run_folder::run(const std::string& options) const {
    std::string cmd = "cd '" + dir.string() + "' && TZ=UTC '" + program.string() + "' " + options +
                      " disc/game.cue >'" + (dir / "stdout.txt").string() + "' 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string run_folder::log() const { return read_text(dir / "saves" / "recomp.log"); }

long run_folder::last_dump() const {
    long last = 0;
    if (!fs::exists(dir / "saves")) return 0;
    for (const auto& e : fs::directory_iterator(dir / "saves")) {
        std::string n = e.path().filename().string();
        if (n.rfind("frame_", 0) == 0 && n.size() > 10) last = std::max(last, std::strtol(n.c_str() + 6, nullptr, 10));
    }
    return last;
}

void run_folder::clear_dumps() const {
    if (!fs::exists(dir / "saves")) return;
    std::vector<fs::path> dumps;
    for (const auto& e : fs::directory_iterator(dir / "saves"))
        if (e.path().filename().string().rfind("frame_", 0) == 0) dumps.push_back(e.path());
    for (const fs::path& p : dumps) fs::remove(p);
}

}  // namespace bztest::whole_game
