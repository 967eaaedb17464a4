#include "tests/game/screens_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "os9/kernel.h"
#include "os9/os9.h"
#include "runtime/folders.h"
#include "tests/libc/libc_fixture.h"

namespace screenstest {

namespace {

bool active = false;

// The save file's names and modes, the screens' texts (as the disc has them at those pcs).
constexpr uint32_t SAVE_NAME_READ = 0x10f772, SAVE_NAME_WRITE = 0x10f783;
constexpr uint32_t MODES[4] = {0x10f77f, 0x10f781, 0x10f790, 0x10f792};
constexpr uint32_t CSD_NAME_STATIC = gametest::STATICS + 0x2214, CSD_NAME = 0x1a0000;
constexpr uint32_t NVRAM_DEVICE_NAME = 0x11711c;

constexpr uint32_t EXTRA_PCS[] = {
    sl::bz_error, sl::alphablit, sl::alpha_con, sl::pt_coord, sl::getsys, sl::scoring_zorbo_0,
    sl::scoring_quenly_0, sl::scoring_x_y_0, sl::scoring_time_0, sl::scoring_coin_0, sl::scoring_stage_0,
    sl::digit_pictures[0], sl::digit_pictures[1], sl::digit_pictures[2], sl::digit_pictures[3],
    sl::digit_pictures[4], sl::digit_pictures[5], sl::digit_pictures[6], sl::digit_pictures[7],
    sl::digit_pictures[8], sl::digit_pictures[9], sl::digit_pictures[10], PAST_TABLE[0], PAST_TABLE[1],
    sl::fopen, sl::fclose};
constexpr size_t EXTRA_COUNT = sizeof EXTRA_PCS / sizeof EXTRA_PCS[0];

bool is_stream_pc(uint32_t pc) { return pc == sl::fopen || pc == sl::fclose; }
constexpr uint32_t STREAM_FLAGS = 12, STREAM_ERROR = 0x0020;

// Outside these tests a pc answers as a stand-in only where the test gave it an answer.
// fopen and fclose are recorded and run; a close that is to fail finds the stream's error
// flag set, as after a failed transfer.
uint32_t extra_stand_in(uint32_t pc) {
    host_routine own = gametest::program_routine(pc);
    if (!active && own && !w().answers.count(pc)) return own(pc);
    if (!is_stream_pc(pc)) return gametest::stand_in_routine(pc);
    lib_call c{pc, cpu.d[0], cpu.d[1], {}, 0};
    for (int i = 0; i < 6; i++) c.s[i] = guest_rl(cpu.a[7] + 4 + 4 * uint32_t(i));
    w().calls.push_back(c);
    if (pc == sl::fclose && rec().close_fails && cpu.d[0])
        guest_ww(cpu.d[0] + STREAM_FLAGS, guest_rw(cpu.d[0] + STREAM_FLAGS) | STREAM_ERROR);
    return own(pc);
}

struct registrar {
    routine_decl decls[EXTRA_COUNT];
    registrar() {
        for (size_t i = 0; i < EXTRA_COUNT; i++) {
            decls[i] = {module_test, "screens_stand_in", extra_stand_in, &EXTRA_PCS[i], 1};
            register_routine(&decls[i]);
        }
    }
} registered;

gametest::answer alpha_con_answer(const lib_call& c) {
    // n characters, most significant first, as 0x5B + digit after the first non-zero digit
    // and spaces before it, then a zero.
    int n = int16_t(c.d0);
    int32_t value = int32_t(c.d1);
    uint32_t at = c.s[0];
    bool started = false;
    for (int i = 0; i < n; i++) {
        int32_t p = 1;
        for (int k = 0; k < n - 1 - i; k++) p *= 10;
        int32_t d = value / p;
        if (d != 0) started = true;
        guest_wb(at + uint32_t(i), started ? uint32_t(0x5B + d) : 0x20);
        if (started) value -= d * p;
    }
    guest_wb(at + uint32_t(n < 0 ? 0 : n), 0);
    return {};
}

}  // namespace

record& rec() {
    static record r;
    return r;
}

void set_active(bool on) { active = on; }

void use_stand_ins() {
    rec() = record{};
    auto& a = w().answers;
    a[sl::alphablit] = [](const lib_call& c) {
        rec().blits.push_back({c.d0, c.d1, c.s[1], guest_text(c.s[0])});
        return gametest::answer{};
    };
    a[sl::alpha_con] = alpha_con_answer;
    a[sl::bz_error] = [](const lib_call& c) {
        rec().errors.push_back(c.d0);
        // The open routine's frame: the saved A0 and A2-A4, the caller's A5 and the return.
        uint32_t f = cpu.a[5];
        bool ok = guest_rl(f + 4) == bztest::SENTINEL_PC && guest_rl(f) == gametest::KEEP[13] &&
                  guest_rl(f - 16) == gametest::KEEP[8] && guest_rl(f - 12) == gametest::KEEP[10] &&
                  guest_rl(f - 8) == gametest::KEEP[11] && guest_rl(f - 4) == gametest::KEEP[12];
        if (!ok) rec().frame_intact = false;
        return gametest::answer{0, true};
    };
    a[sl::pt_coord] = [](const lib_call& c) {
        record& r = rec();
        if (r.pointer_fails) return gametest::answer{0xffffffff, false, 0xcb};
        uint32_t b = 0;
        if (!r.buttons.empty()) b = r.buttons.front(), r.buttons.pop_front();
        r.pointer_reads.push_back(b);
        guest_wl(c.d1, b);
        guest_wl(c.s[0], 100);
        guest_wl(c.s[1], 200);
        return gametest::answer{0};
    };
    a[sl::getsys] = [](const lib_call& c) {
        for (auto& [offset, value] : rec().getsys)
            if (offset == c.d0) return gametest::answer{value};
        return gametest::answer{0xffffffff, false, 0xd0};
    };
    for (uint32_t pc : sl::digit_pictures)
        a[pc] = [](const lib_call&) {
            record& r = rec();
            if (r.flip_after_digit_calls && --r.flip_after_digit_calls == 0) {
                uint32_t at = CONTEXT + game::gc::shown_buffer;
                guest_ww(at, guest_rw(at) == 1 ? 2 : 1);
            }
            return gametest::answer{};
        };
    for (uint32_t pc : PAST_TABLE)
        a[pc] = [](const lib_call&) {
            rec().past_table_calls++;
            return gametest::answer{};
        };
}

void write_disc_texts() {
    bztest::poke_string(SAVE_NAME_READ, "/brimble.sav");
    bztest::poke_string(SAVE_NAME_WRITE, "/brimble.sav");
    bztest::poke_string(MODES[0], "r");
    bztest::poke_string(MODES[1], "w");
    bztest::poke_string(MODES[2], "w");
    bztest::poke_string(MODES[3], "w");
    bztest::poke_string(0x10f794, "NO HIGH SCORES");
    bztest::poke_string(0x10f7a5, "HIGH SCORE");
    bztest::poke_string(0x10f7b1, "NO SAVED GAME");
    bztest::poke_string(0x10f7bf, "SAVED GAMES");
    bztest::poke_string(0x10f7d2, "NAME STAGE LEVEL");
}

void start_kernel(const bztest::temp_dir& dir, bool with_pool, bool keep_files) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!keep_files)
        for (auto& e : fs::directory_iterator(dir.path, ec)) fs::remove_all(e.path(), ec);
    std::snprintf(saves_dir, sizeof saves_dir, "%s", dir.path.c_str());
    os9_init();
    os9_free_list.clear();
    if (with_pool) os9_free_list.push_back(mem_block{0x400000, 0x100000});
    os9_mem_high = 0x400000;
    bztest::poke_string(CSD_NAME, "/nvr/csd");
    guest_wl(CSD_NAME_STATIC, CSD_NAME);
    bztest::poke_string(NVRAM_DEVICE_NAME, "/nvr");
    // The heap's statics as the module's initialised data leaves them: the free list's
    // sentinel linked to itself, no regions, no rover, no floor.
    // The character classes first: the bytes below the table, which hold the heap's
    // statics, are written too.
    static_assert(libctest::GAME.statics == gametest::STATICS);
    libctest::write_ctype(libctest::GAME);
    constexpr uint32_t FREE_HEAD = gametest::STATICS + 0x2280;
    guest_wl(FREE_HEAD, FREE_HEAD);
    for (uint32_t o = 4; o < 0x18; o += 4) guest_wl(FREE_HEAD + o, 0);
    rec().getsys = {{0x7c, 16}};  // the memory block size, as the kernel's system globals say
    for (uint32_t pc : {sl::csd_devname, game::lib::open, game::lib::free}) w().pass.insert(pc);
}

std::string save_path(const bztest::temp_dir& dir) { return dir.path + "/nvr_brimble.sav"; }

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace screenstest
