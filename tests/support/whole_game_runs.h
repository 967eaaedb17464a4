// Whole runs of a program on the synthetic game disc: a private folder with a copy of the
// program (so its saves folder is its own) and the disc, the runs' options and scripts, and
// what a run leaves behind. Shared by the whole-game tests and the benchmark.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bztest::whole_game {

// The opening block's first player (stage, level, lives, highest stage and its level), at
// this offset; a run that starts elsewhere takes the block with other words there.
constexpr uint32_t FIRST_PLAYER_AT = 60;
struct first_player {
    uint16_t stage, level, lives, top_stage, top_level;
};
std::vector<uint8_t> opening_block_for(const std::vector<uint8_t>& block, const first_player& p);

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
    // Runs the program with TZ=UTC on the disc's cue sheet, its output (the log's lines
    // too) into the named file of the folder; its exit status (-1: no exit).
    int run(const std::string& options, const std::string& output = "stdout.txt") const;
    // Starts such a run without waiting for it: the program's process id. As a user's shell
    // may start it: with signals it inherits as ignored (nohup's SIGHUP, a background job's
    // SIGINT), and its output and errors into a descriptor (a pipe) instead of the named file.
    struct start_from {
        std::vector<int> ignored;
        int output = -1;
        std::string output_file = "stdout.txt";
        // Standard descriptors the program starts with closed, as a launcher may start it.
        std::vector<int> closed = {};
    };
    int start(const std::string& options, const start_from& from) const;
    int start(const std::string& options) const { return start(options, start_from{}); }
    std::string log() const;
    // The number of the last frame dumped, 0 when none; removing the dumps before a run.
    long last_dump() const;
    void clear_dumps() const;
    // A file the run dumped into its saves folder at a field ("frame_%06ld.bmp",
    // "ramdump_%06ld.bin"); empty when there is none.
    std::vector<uint8_t> dumped(const char* format, long field) const;
    std::vector<uint8_t> frame(long field) const { return dumped("frame_%06ld.bmp", field); }
};

// A started run's process, reaped once.
struct running {
    int pid;
    int status = -1;
    bool ended = false;
    bool over();
    void send(int sig);
    // Its end within a minute: the wait status, or -1 (it is then killed).
    int end();
};

// Guest memory as a run dumped it at a field (big-endian reads), and the address of its
// game_context record, found through the game module's data area that the log names; ctx
// is 0 when the dump or that line is missing.
struct ram_dump {
    std::vector<uint8_t> ram;
    uint32_t ctx = 0;
    uint32_t r16(uint32_t at) const { return uint32_t(ram.at(at) << 8 | ram.at(at + 1)); }
    int16_t s16(uint32_t at) const { return int16_t(r16(at)); }
    uint32_t r32(uint32_t at) const { return r16(at) << 16 | r16(at + 2); }
};
ram_dump ram_at(const run_folder& f, long field);

std::vector<uint8_t> read_bytes(const std::filesystem::path& p);

// The faults a run's log shows: a fatal report, a bad entry, an unknown or unimplemented
// call, the game's error screen.
std::vector<std::string> log_faults(const std::string& log);
// What is wrong with the end of a run that should end by the game's own exit: a status
// other than 0, no "F$Exit(0)", a field cap reached, a fault or an error screen in the log.
std::vector<std::string> exit_faults(const std::string& log, int status);
// What is wrong with the end of a run that should go on to its field cap: a status other
// than 0, the cap not reached, a fault or an error screen in the log.
std::vector<std::string> cap_faults(const std::string& log, int status, long fields);

// "--trace-func" with the pcs of the named routines of the game module, and a space.
std::string trace_option(const std::vector<const char*>& names);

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

// ---- The scripts, in fields ----

// A script window: `key` held from field `at` for `fields` fields.
std::string window(long at, const char* key, long fields);

// Play, from the first title. Button 1 starts play; the ride into the start cell ends
// inside the elevator, where pushing down brings the player out; pushing right walks it to
// the bit-3 door, where button 2 closes it. For the loss the clock then runs out, the dying
// and the loss music take their time, and the title comes back. For the win the player
// walks on to the other open door and closes it; the won states, the win music and the
// bonus tally follow, and the title of the next level. A shift moves every window of a
// stretch that starts from a later title.
constexpr long TITLE_FIELD = 1500, START_FIELDS = 30;
constexpr long COME_OUT_FIELD = 1560, COME_OUT_FIELDS = 6;
constexpr long WALK_FIELD = 1620, WALK_FIELDS = 16;
constexpr long DOOR_FIELD = 1700, DOOR_FIELDS = 6;
constexpr long SECOND_WALK_FIELD = 1730, SECOND_WALK_FIELDS = 44;
constexpr long SECOND_DOOR_FIELD = 1800, SECOND_DOOR_FIELDS = 6;
// Frames dumped every DUMP_EVERY fields: standing after the ride, after the first door, and
// the title again at a loss or win stretch's last field, 120 fields or more after the title
// has come back (after the loss music and the stage's reload; after the tally).
constexpr long DUMP_EVERY = 40, RIDE_FRAME = 1600, DOOR_FRAME = 1720;
constexpr long LOSS_FIELDS = 2920, WIN_FIELDS = 2720;
std::string to_the_first_door(long shift = 0);
std::string to_the_second_door(long shift = 0);

// A visit to the save screens, opened on a title by button 2 and a push down at `push`; the
// slot screen shows by push + 100. On it the player either names the first free slot "BCA"
// (right opens the row at 'A', up steps a character on, right moves on and reaches the save
// field, where a button saves) or walks down to the exit row and leaves there. A new high
// score's initials are accepted as they stand (three buttons walk to the save field, a
// fourth confirms). A button ends the table's closing; on the choice screen a button takes
// the first item, a move down and a button the second, after which a button during the
// credits jumps to their end.
constexpr long SLOT_SCREEN_SHOWN = 100;
struct save_visit {
    bool names_slot, new_score, second_item;
};
std::string save_screens(long push, const save_visit& v);
const std::string SAVED_NAME = "BCA";

// The runs. Run 1: play lost by the clock, then at the title the first slot named
// and saved with the new score accepted, the second item and the credits. Run 2, in the
// same saves folder: the slot screen left by its exit row and the first item, play won by
// closing both doors and the tally, then at the next title the exit row, the new score's
// "AAA" accepted, the second item and the credits.
constexpr long RUN1_PUSH = LOSS_FIELDS + 100, RUN1_FIELDS = 4700;
constexpr long RUN2_FIRST_PUSH = 1200, RUN2_PLAY_SHIFT = 700, RUN2_PUSH = WIN_FIELDS + RUN2_PLAY_SHIFT + 180,
               RUN2_FIELDS = 5200;
std::string run1_script();
std::string run2_script();

}  // namespace bztest::whole_game
