#include "tests/support/whole_game_runs.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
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

std::vector<traced> traced_calls(const std::string& log) {
    std::vector<traced> v;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        char name[64];
        unsigned pc, a7, d0, d1;
        if (std::sscanf(line.c_str(), "call %x %63s a7=%x d0=%x d1=%x", &pc, name, &a7, &d0, &d1) == 5)
            v.push_back({name, d0, d1});
    }
    return v;
}

std::vector<int16_t> wav_samples(const fs::path& p) {
    std::vector<uint8_t> w = read_bytes(p);
    auto le32 = [&](size_t at) {
        return uint32_t(w[at]) | uint32_t(w[at + 1]) << 8 | uint32_t(w[at + 2]) << 16 | uint32_t(w[at + 3]) << 24;
    };
    if (w.size() < 44 || std::string(w.begin(), w.begin() + 4) != "RIFF" || le32(4) != w.size() - 8 ||
        le32(40) != w.size() - 44)
        return {};
    std::vector<int16_t> s((w.size() - 44) / 2);
    for (size_t i = 0; i < s.size(); i++) s[i] = int16_t(w[44 + 2 * i] | w[45 + 2 * i] << 8);
    return s;
}

long first_wave(const std::vector<int16_t>& s, int height) {
    long run = 0;
    for (size_t i = 0; 2 * i < s.size(); i++) {
        run = std::abs(s[2 * i]) == height ? run + 1 : 0;
        if (run == 20) return long(i * 60 / 44100);
    }
    return -1;
}

uint32_t frame_pixel(const std::vector<uint8_t>& bmp, uint32_t x, uint32_t y) {
    const uint8_t* p = &bmp[54 + 4 * (768 * y + x)];
    return uint32_t(p[2] << 16 | p[1] << 8 | p[0]);
}

uint32_t shown(uint8_t c) {
    const std::vector<uint8_t> pal = game_disc::palette_bytes();
    auto s = [](int v) { return uint32_t(std::clamp((std::clamp(v, 0, 255) - 16) * 255 / 219, 0, 255)); };
    return s(pal[3 * c]) << 16 | s(pal[3 * c + 1]) << 8 | s(pal[3 * c + 2]);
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
