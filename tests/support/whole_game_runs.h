// Whole runs of a program on the synthetic game disc: a private folder with a copy of the
// program (so its saves folder is its own) and the disc, the runs' options and scripts, and
// what a run leaves behind. Shared by the whole-game tests and the benchmark.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bztest::whole_game {

// The options every run takes; a run adds its field cap, script and traces.
extern const char* const BASE_OPTIONS;

// A run: its name and options beyond the base ones (field cap, script). The runs in the
// order they go, in one saves folder.
struct run_def {
    const char* name;
    std::string options;
};
const std::vector<run_def>& runs();

struct run_folder {
    std::filesystem::path dir, program;
    // A fresh folder below root holding a copy of program_dir/exe and the disc built from
    // the standard table with the given opening block. With keep_saves the folder's saves
    // are kept (a second run reads what the first one wrote).
    run_folder(const std::filesystem::path& root, const std::string& name, const std::filesystem::path& program_dir,
               const std::string& exe, const std::vector<uint8_t>& opening_block, bool keep_saves = false);
    // Runs the program with TZ=UTC on the disc's cue sheet; its exit status (-1: no exit).
    int run(const std::string& options) const;
    std::string log() const;
    // The number of the last frame dumped, 0 when none; removing the dumps before a run.
    long last_dump() const;
    void clear_dumps() const;
};

std::vector<uint8_t> read_bytes(const std::filesystem::path& p);

// The calls that --trace-func logged, in order: name, D0 and D1.
struct traced {
    std::string name;
    uint32_t d0, d1;
};
std::vector<traced> traced_calls(const std::string& log);
// The WAV capture's samples (left and right in turn); none when the header's sizes do not
// match its data.
std::vector<int16_t> wav_samples(const std::filesystem::path& p);
std::string read_text(const std::filesystem::path& p);
// Where a square wave of this height first holds for 20 samples of the left channel, as a
// field number; -1 when never.
long first_wave(const std::vector<int16_t>& samples, int height);

// Frame dumps: 768 x 240 pixels, top-down, 0x00RRGGBB; frame line y shows the planes' line
// y - 1, each picture pixel two frame pixels wide.
constexpr size_t FRAME_BYTES = 54 + 768 * 240 * 4;
uint32_t frame_pixel(const std::vector<uint8_t>& bmp, uint32_t x, uint32_t y);
// Palette entry c of the disc's pictures as a frame shows it.
uint32_t shown(uint8_t c);

}  // namespace bztest::whole_game
