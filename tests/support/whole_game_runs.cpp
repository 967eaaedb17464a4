/*
 * Lays out a run's private folder, writes its key script, starts the program through the shell and
 * reads back what it left. Once a run_folder is constructed, run waits for the program, while
 * start returns a process id for running to poll and reap. The script builders place each key
 * window relative to a title or a push, so one number moves a whole stretch. The readers turn a
 * missing file into empty data, which the checks then report or pass on as an empty result.
 */
#include "tests/support/whole_game_runs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "recompiled/game/game_layout.h"
#include "tests/support/game_disc.h"
#include "tests/support/game_disc_parts.h"

namespace bztest::whole_game {

namespace fs = std::filesystem;

// The space at the end lets a run's options be appended directly.
const char* const BASE_OPTIONS = "--headless --no-update-check --interpolate 0 ";

const std::vector<run_def>& runs() {
    static const std::vector<run_def> all = {
        {"run 1", "--frames " + std::to_string(RUN1_FIELDS) + " --wav sound.wav --script " + run1_script()},
        {"run 2", "--frames " + std::to_string(RUN2_FIELDS) + " --wav sound.wav --script " + run2_script()},
    };
    return all;
}

// Returns a changed copy. Each big-endian word must hold its standard value before it is replaced,
// so a block laid out differently throws instead of being overwritten in the wrong place. The
// lives, for example, are bytes 64 and 65 and must read 3.
std::vector<uint8_t> opening_block_for(const std::vector<uint8_t>& block, const first_player& p) {
    const uint16_t standard[5] = {1, 0, 3, 1, 0}, words[5] = {p.stage, p.level, p.lives, p.top_stage, p.top_level};
    std::vector<uint8_t> b = block;
    for (uint32_t i = 0; i < 5; i++) {
        const size_t at = FIRST_PLAYER_AT + 2 * i;
        if (b.size() < at + 2 || (b[at] << 8 | b[at + 1]) != standard[i])
            throw std::runtime_error("the opening block holds no first player at its place");
        b[at] = uint8_t(words[i] >> 8), b[at + 1] = uint8_t(words[i]);
    }
    return b;
}

// window(1500, "1", 30) gives "1500:1:30".
std::string window(long at, const char* key, long fields) {
    return std::to_string(at) + ":" + key + ":" + std::to_string(fields);
}
std::string to_the_first_door(long shift) {
    return window(TITLE_FIELD + shift, "1", START_FIELDS) + "," + window(COME_OUT_FIELD + shift, "D", COME_OUT_FIELDS) +
           "," + window(WALK_FIELD + shift, "R", WALK_FIELDS) + "," + window(DOOR_FIELD + shift, "2", DOOR_FIELDS);
}
std::string to_the_second_door(long shift) {
    return to_the_first_door(shift) + "," + window(SECOND_WALK_FIELD + shift, "R", SECOND_WALK_FIELDS) + "," +
           window(SECOND_DOOR_FIELD + shift, "2", SECOND_DOOR_FIELDS);
}

// Every time hangs on push, and each branch sets where the next screen's presses begin. With push
// 3020 and all three choices true, the slot screen's keys start at 3240, button 1 ends it at 3420,
// the closing press comes at 3780 and the last one at 4360, inside run 1's 4700 fields.
std::string save_screens(long push, const save_visit& v) {
    std::string s = window(push, "2", 40) + "," + window(push + 5, "D", 10);
    const long slots = push + SLOT_SCREEN_SHOWN + 120;
    long left;  // the button that ends the slot screen
    if (v.names_slot) {
        // A right move needs 17 fields, an up move 9.
        const struct {
            long at;
            const char* key;
        } steps[] = {{0, "R"}, {30, "U"}, {50, "R"}, {80, "U"}, {100, "U"}, {120, "R"}, {150, "R"}};
        // Each key is held one field longer than its move needs. The steps open the row at 'A', go
        // up once for 'B', twice for 'C' and not at all for the last 'A', then move on to the save
        // field.
        for (const auto& k : steps) s += "," + window(slots + k.at, k.key, k.key[0] == 'R' ? 18 : 10);
        left = slots + 180;
    } else {
        for (long k = 0; k < 4; k++) s += "," + window(slots + 20 * k, "D", 10);
        left = slots + 100;
    }
    s += "," + window(left, "1", 5);
    long closing = left + 120;
    if (v.new_score) {
        // Presses at 120, 160, 200 and 240 fields after the slot screen's end; the closing press
        // then waits until 360.
        for (long k = 0; k < 4; k++) s += "," + window(left + 120 + 40 * k, "1", 5);
        closing = left + 360;
    }
    s += "," + window(closing, "1", 5);
    if (!v.second_item) return s + "," + window(closing + 200, "1", 5);
    // The down move needs its own window first, and the button follows 30 fields after it started;
    // the last press is the one during the credits.
    return s + "," + window(closing + 200, "D", 10) + "," + window(closing + 230, "1", 5) + "," +
           window(closing + 580, "1", 5);
}

std::string run1_script() { return to_the_first_door() + "," + save_screens(RUN1_PUSH, {true, true, true}); }
std::string run2_script() {
    // Play is shifted by 700 fields because the first visit to the save screens uses up the time
    // before it: its button 1 lands at 2200 instead of 1500.
    return save_screens(RUN2_FIRST_PUSH, {false, false, false}) + "," + to_the_second_door(RUN2_PLAY_SHIFT) + "," +
           save_screens(RUN2_PUSH, {false, true, true});
}

std::vector<uint8_t> read_bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::vector<std::string> log_faults(const std::string& log) {
    std::vector<std::string> faults;
    // Each word is reported once, however often the log holds it.
    for (const char* bad : {"FATAL", "bad entry", "unknown", "not implemented", "bz_error"})
        if (log.find(bad) != std::string::npos) faults.push_back(bad);
    return faults;
}

std::vector<std::string> exit_faults(const std::string& log, int status) {
    std::vector<std::string> faults;
    if (status != 0) faults.push_back("status " + std::to_string(status));
    if (log.find("F$Exit(0)") == std::string::npos) faults.push_back("no F$Exit(0)");
    // The word stands in the line that cap_faults looks for, so here it means the run was cut off
    // by its cap.
    if (log.find("reached") != std::string::npos) faults.push_back("reached");
    for (const std::string& f : log_faults(log)) faults.push_back(f);
    return faults;
}

std::vector<std::string> cap_faults(const std::string& log, int status, long fields) {
    std::vector<std::string> faults;
    if (status != 0) faults.push_back("status " + std::to_string(status));
    if (log.find("reached " + std::to_string(fields) + " fields") == std::string::npos)
        faults.push_back("the cap of " + std::to_string(fields) + " fields not reached");
    for (const std::string& f : log_faults(log)) faults.push_back(f);
    return faults;
}

std::string trace_option(const std::vector<const char*>& names) {
    std::string pcs;
    for (const char* name : names) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", game_disc::parts::routine_pc(module_game, name));
        // Pcs 0x1000 and 0x2000 would give "--trace-func 1000,2000 ".
        pcs += (pcs.empty() ? "" : ",") + std::string(hex);
    }
    return "--trace-func " + pcs + " ";
}

std::vector<traced> traced_calls(const std::string& log) {
    std::vector<traced> v;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        char name[64];
        unsigned pc, a7, d0, d1;
        // A line counts only when all five values are read; the width 63 leaves room for the
        // terminating zero. a7 is read just to get past it.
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
    // The length test must come first, since le32 reads as far as byte 43 without checking. The
    // RIFF size leaves out its own 8 bytes, the data size the 44 of the header.
    if (w.size() < 44 || std::string(w.begin(), w.begin() + 4) != "RIFF" || le32(4) != w.size() - 8 ||
        le32(40) != w.size() - 44)
        return {};
    std::vector<int16_t> s((w.size() - 44) / 2);
    for (size_t i = 0; i < s.size(); i++) s[i] = int16_t(w[44 + 2 * i] | w[45 + 2 * i] << 8);
    return s;
}

// Both signs of the height count, so the wave's swings do not break the run; any other value
// starts it again.
long first_wave(const std::vector<int16_t>& s, int height) {
    long run = 0;
    for (size_t i = 0; 2 * i < s.size(); i++) {
        run = std::abs(s[2 * i]) == height ? run + 1 : 0;
        // i counts left samples at 44100 a second, and there are 60 fields a second: i = 73500 is
        // field 100. The field is that of the run's 20th sample.
        if (run == 20) return long(i * 60 / 44100);
    }
    return -1;
}

// Pixels follow a 54-byte header, 4 bytes each with blue first. The caller must have checked the
// size against FRAME_BYTES.
uint32_t frame_pixel(const std::vector<uint8_t>& bmp, uint32_t x, uint32_t y) {
    const uint8_t* p = &bmp[54 + 4 * (768 * y + x)];
    return uint32_t(p[2] << 16 | p[1] << 8 | p[0]);
}

uint32_t shown(uint8_t c) {
    const std::vector<uint8_t> pal = game_disc::palette_bytes();
    // Stretches the video range 16 to 235 over 0 to 255, with whole-number division: 16 gives 0,
    // 126 gives 128, 235 gives 255. Values outside the range are clamped.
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
        // A hard link cannot be made over an existing name, so the last run's program has to go
        // first.
        fs::remove(dir / exe);
    } else {
        fs::remove_all(dir);
    }
    fs::create_directories(dir / "disc");
    program = dir / exe;
    // A link, where the file system allows one: a copy being written when another thread
    // forks could not be started until that child starts its own program.
    std::error_code linked;
    fs::create_hard_link(program_dir / exe, program, linked);
    // Reached when the link fails, as it does between two file systems.
    if (linked) fs::copy_file(program_dir / exe, program, fs::copy_options::overwrite_existing);
    game_disc::standard_table(opening_block).disc().write((dir / "disc" / "game.bin").string());
    write_cue((dir / "disc" / "game.cue").string(), "game.bin");
}

namespace {
// The shell command of a run; the program takes the shell's place, so its process is the run's.
// Its output goes to the named file of the folder, or nowhere when null; the closed
// descriptors are closed after that.
std::string run_command(const run_folder& f, const std::string& options, const char* output,
                        const std::vector<int>& closed = {}) {
    std::string cmd = "cd '" + f.dir.string() + "' && TZ=UTC exec '" + f.program.string() + "' " + options +
                      " disc/game.cue";
    if (output) cmd += " >'" + (f.dir / output).string() + "' 2>&1";
    // Closing descriptor 2, for instance, adds " 2>&-". The shell works through redirections from
    // left to right, so this must stay after the output's.
    for (int fd : closed) cmd += " " + std::to_string(fd) + ">&-";
    return cmd;
}
}  // namespace

int run_folder::run(const std::string& options, const std::string& output) const {
    const std::string cmd = run_command(*this, options, output.c_str());
    // A copied program still open for writing in a child that another thread forked cannot
    // be started ("Text file busy", status 126) until that child starts its own: try again.
    for (int attempt = 0;; attempt++) {
        int rc = std::system(cmd.c_str());
        // -1 stands for an end without an exit, such as by a signal.
        int status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        // Only status 126 with "busy" in the output is tried again. Twenty pauses of 50 ms add
        // about a second at most, after which the status is returned as it is.
        if (status != 126 || attempt == 20 || read_text(dir / output).find("busy") == std::string::npos)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

int run_folder::start(const std::string& options, const start_from& from) const {
    // Built before the fork: in the child, another thread's lock on the allocator could stay held
    // for ever, so the child should not allocate.
    const std::string cmd =
        run_command(*this, options, from.output < 0 ? from.output_file.c_str() : nullptr, from.closed);
    pid_t child = fork();
    if (child == 0) {
        // As a terminal's shell starts it, whatever the tests were started with (ctest
        // ignores SIGPIPE); an ignored signal stays ignored through the shell and into the program.
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(sig, SIG_DFL);
        // Has to follow the reset above, or a signal in both lists would end up with its default
        // action.
        for (int sig : from.ignored) signal(sig, SIG_IGN);
        if (from.output >= 0 && (dup2(from.output, 1) < 0 || dup2(from.output, 2) < 0)) _exit(127);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        // Reached only when the shell could not be started. _exit skips the exit handlers and
        // stdio buffers that the child copied from the tests.
        _exit(127);
    }
    // The parent gets the child's id, or -1 when the fork failed.
    return int(child);
}

bool running::over() {
    // Once reaped, the process is not waited for again: its status is kept and its id may by then
    // belong to another process.
    if (!ended && waitpid(pid, &status, WNOHANG) == pid) ended = true;
    return ended;
}

void running::send(int sig) {
    // Asking over first keeps a signal from going to an id that has already been reaped.
    if (!over()) kill(pid, sig);
}

int running::end() {
    // 1200 waits of 50 ms make the minute.
    for (int i = 0; i < 1200 && !over(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!ended) {
        kill(pid, SIGKILL);
        // Reaps the killed process without storing its wait status, so status keeps its initial
        // -1.
        waitpid(pid, nullptr, 0);
        ended = true;
    }
    return status;
}

std::string run_folder::log() const { return read_text(dir / "saves" / "recomp.log"); }

// The format must take one long, and the name must fit in 39 characters or it is cut short.
std::vector<uint8_t> run_folder::dumped(const char* format, long field) const {
    char name[40];
    std::snprintf(name, sizeof name, format, field);
    return read_bytes(dir / "saves" / name);
}

ram_dump ram_at(const run_folder& f, long field) {
    ram_dump d{f.dumped("ramdump_%06ld.bin", field)};
    unsigned data = 0;
    const std::string log = f.log();
    const char* line = "main module 'cdi_brimble' at 100000, data ";
    const size_t at = log.find(line);
    if (at == std::string::npos || std::sscanf(log.c_str() + at + std::strlen(line), "%x", &data) != 1) return d;
    // The context's address is read only from a dump of at least 16 MB; with a shorter one ctx
    // stays 0.
    if (d.ram.size() >= 0x1000000) d.ctx = d.r32(data + game::statics::game_context);
    return d;
}

long run_folder::last_dump() const {
    long last = 0;
    if (!fs::exists(dir / "saves")) return 0;
    for (const auto& e : fs::directory_iterator(dir / "saves")) {
        std::string n = e.path().filename().string();
        // The number starts after the six characters of "frame_" and strtol stops at the dot:
        // "frame_001600.bmp" gives 1600. Base 10 keeps the leading zeros from meaning octal.
        if (n.rfind("frame_", 0) == 0 && n.size() > 10) last = std::max(last, std::strtol(n.c_str() + 6, nullptr, 10));
    }
    return last;
}

void run_folder::clear_dumps() const {
    if (!fs::exists(dir / "saves")) return;
    // The paths are gathered first, because removing files while the iterator runs leaves open
    // which entries it still returns. Memory dumps and the log stay.
    std::vector<fs::path> dumps;
    for (const auto& e : fs::directory_iterator(dir / "saves"))
        if (e.path().filename().string().rfind("frame_", 0) == 0) dumps.push_back(e.path());
    for (const fs::path& p : dumps) fs::remove(p);
}

}  // namespace bztest::whole_game
