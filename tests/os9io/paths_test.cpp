// OS-9 paths through the I$ calls: device names, slots, console, NVRAM files in a
// temporary saves folder, status calls and I$Dup sharing.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/entry.h"
#include "cdi/cdfm.h"
#include "cdi/disc.h"
#include "os9/io.h"
#include "os9/os9.h"
#include "runtime/cpu.h"
#include "runtime/file_replace.h"
#include "runtime/run_state.h"
#include "runtime/folders.h"
#include "tests/support/disc_builder.h"
#include "tests/support/fifo.h"
#include "tests/support/log_capture.h"
#include "tests/support/machine.h"
#include "tests/support/section_io.h"
#include "tests/support/temp_dir.h"

using namespace bztest;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t PC_AFTER = 0x2004;

// Host writes that fail as a full disk or a failing device does.
size_t half_written_disk_full(const void*, size_t size, FILE*) {
    errno = ENOSPC;
    return size / 2;
}
size_t nothing_written_disk_full(const void*, size_t, FILE*) {
    errno = ENOSPC;
    return 0;
}
size_t device_error(const void*, size_t, FILE*) {
    errno = EIO;
    return 0;
}
int failed_flush(FILE*) {
    errno = EIO;
    return EOF;
}
constexpr uint32_t NAME = 0x3000, BUF = 0x4000;

struct paths_fixture : ::testing::Test {
    fresh_machine m;
    temp_dir saves;

    paths_fixture() {
        std::snprintf(saves_dir, sizeof saves_dir, "%s", saves.path.c_str());
        os9_paths_init();
    }
    ~paths_fixture() override {
        os9_paths_init();  // closes the host files before the folder goes
        std::snprintf(saves_dir, sizeof saves_dir, "./saves");
    }

    // Runs an I$ call with the given D0, D1 and A0; returns the error (0 for success).
    uint32_t io(uint16_t code, uint32_t d0, uint32_t d1 = 0, uint32_t a0 = BUF) {
        cpu.d[0] = d0;
        cpu.d[1] = d1;
        cpu.a[0] = a0;
        EXPECT_EQ(os9_io_call(code, PC_AFTER), PC_AFTER);
        return cpu.c ? cpu.d[1] & 0xFFFF : 0;
    }
    // I$Open (or I$Create) of name: the path, or minus the error.
    int open(const std::string& name, uint8_t mode = 1, bool create = false) {
        poke_string(NAME, name);
        uint32_t err = io(create ? 0x83 : 0x84, mode, 0, NAME);
        return err ? -int(err) : int(cpu.d[0]);
    }
    uint32_t write(int path, const std::string& s, bool line = false) {
        poke_string(BUF, s);
        return io(line ? 0x8c : 0x8a, uint32_t(path), uint32_t(s.size()));
    }
    // Reads up to count bytes; the text read, or "E<error>".
    std::string read(int path, uint32_t count, bool line = false) {
        uint32_t err = io(line ? 0x8b : 0x89, uint32_t(path), count);
        if (err) return "E" + std::to_string(err);
        std::string s;
        for (uint32_t i = 0; i < cpu.d[1]; i++) s += char(guest_rb(BUF + i));
        return s;
    }
    uint32_t getstt(int path, uint32_t code) { return io(0x8d, uint32_t(path), code); }
    // GetStt 2 (size) and 5 (position).
    void expect_size_and_position(int path, uint32_t size, uint32_t position) {
        EXPECT_EQ(getstt(path, 2), 0u);
        EXPECT_EQ(cpu.d[2], size);
        EXPECT_EQ(getstt(path, 5), 0u);
        EXPECT_EQ(cpu.d[2], position);
    }
    std::string host_file(const std::string& name) const {
        std::ifstream in(saves.path + "/" + name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void put_host_file(const std::string& name, const std::string& text) const {
        std::ofstream(saves.path + "/" + name, std::ios::binary) << text;
    }
};

}  // namespace

TEST_F(paths_fixture, device_names_map_to_types_in_prefix_order) {
    struct row {
        const char* name;
        uint32_t type;
    };
    const row rows[] = {
        {"/nvr", PATH_NVRAM},        {"/NVR/", PATH_NVRAM},       {"/vid", PATH_VIDEO},       {"/Video", PATH_VIDEO},
        {"/dev/vid", PATH_VIDEO},    {"/ptr", PATH_POINTER},      {"/cdikeys", PATH_POINTER}, {"/pt", PATH_POINTER},
        {"/ap", PATH_CD_AUDIO},      {"/audio", PATH_CD_AUDIO},   {"/adpcm", PATH_CD_AUDIO},  {"/nil", PATH_NULL},
        {"/terminal", PATH_NULL},    {"/t1", PATH_NULL},          {"/kb", PATH_KEYBOARD},     {"/cd", PATH_CD_AUDIO},
        {"/cd/", PATH_CD_AUDIO},     {"/CD@/", PATH_CD_AUDIO},    {"/cd@", PATH_CD_AUDIO},
    };
    for (const auto& r : rows) {
        int p = open(r.name);
        ASSERT_GE(p, 3) << r.name;
        EXPECT_EQ(os9_paths[p].type, r.type) << r.name;
        EXPECT_STREQ(os9_paths[p].name, r.name);
        EXPECT_EQ(os9_paths[p].host, nullptr) << r.name;
        EXPECT_EQ(io(0x8f, uint32_t(p)), 0u);
    }
}

TEST_F(paths_fixture, open_logs_and_moves_a0_past_the_name) {
    log_capture log;
    poke_string(NAME, "/nil rest");
    EXPECT_EQ(io(0x84, 0x12345601, 0, NAME), 0u);
    EXPECT_EQ(cpu.d[0], 3u);
    EXPECT_EQ(cpu.a[0], NAME + 4);
    EXPECT_TRUE(log.contains("I$Open '/nil' mode 1 -> 3")) << log.text();

    // Unknown devices and missing disc files fail with 216; A0 stays.
    EXPECT_EQ(open("/xyz"), -216);
    EXPECT_EQ(cpu.a[0], NAME);
    EXPECT_TRUE(log.contains("I$Open of unknown device '/xyz'"));
    EXPECT_TRUE(log.contains("I$Open '/xyz' mode 1 -> -216"));
    EXPECT_EQ(open("/cd/game.rtf"), -216);
    EXPECT_EQ(open("game.rtf"), -216);
    EXPECT_EQ(open("/cd@/game.rtf"), -216);
    // A failed open leaves its slot free.
    EXPECT_EQ(open("/kb"), 4);
}

TEST_F(paths_fixture, new_paths_take_the_lowest_free_slot_until_full) {
    for (int i = 3; i < 32; i++) ASSERT_EQ(open("/nil"), i);
    EXPECT_EQ(open("/nil"), -200);
    EXPECT_EQ(os9_open_path("/kb", 1, false), -200);
    EXPECT_EQ(io(0x82, 0), 200u);  // no slot for a dup either
    EXPECT_EQ(io(0x8f, 17), 0u);
    EXPECT_EQ(io(0x8f, 9), 0u);
    EXPECT_EQ(open("/kb"), 9);
    EXPECT_EQ(open("/kb"), 17);
}

TEST_F(paths_fixture, bad_path_numbers) {
    struct row {
        uint16_t code;
        uint32_t path;
        uint32_t err;
    };
    const row rows[] = {
        {0x8f, 32, 201}, {0x8f, 5, 201}, {0x89, 40, 201}, {0x89, 5, 201}, {0x8b, 5, 201},
        {0x8a, 5, 201},  {0x8c, 99, 201}, {0x8d, 5, 201}, {0x8d, 32, 201}, {0x8e, 5, 201},
        {0x8e, 32, 201}, {0x82, 5, 201},  {0x82, 32, 201}, {0x88, 32, 201}, {0x88, 5, 0},
        // Only the low word names the path.
        {0x8f, 0x10005, 201}, {0x8f, 0x50001, 0},
    };
    for (const auto& r : rows) {
        cpu.x = cpu.n = cpu.z = cpu.v = 1;
        EXPECT_EQ(io(r.code, r.path, 0x12340000), r.err) << std::hex << r.code << " " << r.path;
        if (r.err) {
            EXPECT_EQ(cpu.d[1], 0x12340000u | r.err);
        }
        EXPECT_EQ(cpu.x + cpu.n + cpu.z + cpu.v, 4);
    }
}

TEST_F(paths_fixture, console_writes_go_to_the_log) {
    log_capture log;
    EXPECT_EQ(write(1, "hi\rthere", true), 0u);
    EXPECT_EQ(cpu.d[1], 3u);
    EXPECT_TRUE(log.contains("[console] hi\n\n")) << log.text();
    EXPECT_EQ(write(2, "a\rb"), 0u);
    EXPECT_EQ(cpu.d[1], 3u);
    EXPECT_TRUE(log.contains("[console] a\nb\n"));
    EXPECT_EQ(write(1, std::string(600, 'x')), 0u);
    EXPECT_EQ(cpu.d[1], 511u);
    EXPECT_TRUE(log.contains("[console] " + std::string(511, 'x') + "\n"));

    // Closing a console path keeps it; reading one gives end of file.
    EXPECT_EQ(io(0x8f, 1), 0u);
    EXPECT_EQ(write(1, "again"), 0u);
    EXPECT_EQ(cpu.d[1], 5u);
    EXPECT_EQ(read(0, 10), "E211");
    // Writes to devices without output succeed and leave D1.
    int nil = open("/nil");
    EXPECT_EQ(write(nil, "abc"), 0u);
    EXPECT_EQ(cpu.d[1], 3u);
    cpu.d[1] = 0;
    EXPECT_EQ(io(0x8a, uint32_t(nil), 77), 0u);
    EXPECT_EQ(cpu.d[1], 77u);
}

TEST_F(paths_fixture, nvram_files_live_in_the_saves_folder) {
    put_host_file("nvr_save1", "old contents");
    int p = open("/NVR/SAVE1", 3, true);
    ASSERT_GE(p, 3);
    // The created file starts empty, but replaces the old one only when it is closed.
    expect_size_and_position(p, 0, 0);
    EXPECT_EQ(host_file("nvr_save1"), "old contents");
    EXPECT_EQ(write(p, "hello world"), 0u);
    EXPECT_EQ(cpu.d[1], 11u);
    EXPECT_EQ(host_file("nvr_save1"), "old contents");

    EXPECT_EQ(io(0x88, uint32_t(p), 6), 0u);
    EXPECT_EQ(read(p, 100), "world");
    EXPECT_EQ(read(p, 100), "E211");
    EXPECT_EQ(io(0x88, uint32_t(p), 0), 0u);
    EXPECT_EQ(read(p, 0), "");
    EXPECT_EQ(cpu.d[1], 0u);
    EXPECT_EQ(read(p, 5), "hello");
    EXPECT_EQ(write(p, "!"), 0u);  // a write right after a read

    // Size, position and end of file.
    expect_size_and_position(p, 11, 6);
    cpu.d[1] = 6;
    EXPECT_EQ(getstt(p, 6), 0u);
    EXPECT_EQ(read(p, 100), "world");
    EXPECT_EQ(getstt(p, 6), 211u);
    EXPECT_EQ(io(0x8f, uint32_t(p)), 0u);
    EXPECT_EQ(os9_paths[p].type, uint32_t(PATH_FREE));
    EXPECT_EQ(host_file("nvr_save1"), "hello!world");
    EXPECT_EQ(fs::directory_iterator(saves.path)->path().filename(), "nvr_save1");  // no temporary left

    // Opening without the write bit reads; with it, updates in place; a missing file fails.
    p = open("/nvr/save1", 1);
    EXPECT_EQ(read(p, 3), "hel");
    EXPECT_EQ(io(0x8f, uint32_t(p)), 0u);
    p = open("/nvr/save1", 2);
    EXPECT_EQ(write(p, "J"), 0u);
    EXPECT_EQ(host_file("nvr_save1"), "Jello!world");
    EXPECT_EQ(open("/nvr/nothere", 1), -216);
    EXPECT_EQ(open("/nvr/nothere", 3), -216);
    EXPECT_FALSE(fs::exists(saves.path + "/nvr_nothere"));
}

TEST_F(paths_fixture, run_ahead_passes_never_change_nvram_files) {
    put_host_file("nvr_keep", "saved");
    int p = open("/nvr/keep", 3);
    ASSERT_GE(p, 3);
    speculative = 1;
    struct row { const char* what; uint16_t code; uint32_t d0, d1; std::string name; };
    const row rows[] = {
        {"create", 0x83, 3, 0, "/nvr/keep"},
        {"write", 0x8a, uint32_t(p), 3, ""},
        {"line write", 0x8c, uint32_t(p), 3, ""},
        {"delete", 0x87, 0, 0, "/nvr/keep"},
    };
    for (const row& r : rows) {
        if (!r.name.empty()) poke_string(NAME, r.name);
        poke_string(BUF, "new");
        cpu.d[0] = r.d0;
        cpu.d[1] = r.d1;
        cpu.a[0] = r.name.empty() ? BUF : NAME;
        cpu.event_pending = 0;
        EXPECT_EQ(os9_io_call(r.code, PC_AFTER), PC_AFTER - 4) << r.what;  // the trap runs again
        EXPECT_EQ(cpu.event_pending, 1) << r.what;
        EXPECT_EQ(host_file("nvr_keep"), "saved") << r.what;
    }
    // Reads and opens for reading still work during the pass.
    cpu.event_pending = 0;
    EXPECT_EQ(read(p, 5), "saved");
    speculative = 0;
    EXPECT_EQ(write(p, "!"), 0u);
    EXPECT_EQ(host_file("nvr_keep"), "saved!");
}

TEST_F(paths_fixture, nvram_lines_end_after_a_carriage_return) {
    put_host_file("nvr_lines", "ab\rcd");
    int p = open("/nvr/lines");
    EXPECT_EQ(read(p, 10, true), "ab\r");
    EXPECT_EQ(read(p, 10, true), "cd");
    EXPECT_EQ(read(p, 10, true), "E211");

    int w = open("/nvr/out", 3, true);
    EXPECT_EQ(write(w, "x\ryz", true), 0u);
    EXPECT_EQ(cpu.d[1], 2u);
    EXPECT_EQ(write(w, "", true), 0u);
    EXPECT_EQ(cpu.d[1], 0u);
    EXPECT_EQ(io(0x8f, uint32_t(w)), 0u);
    EXPECT_EQ(host_file("nvr_out"), "x\r");
}

// The NVRAM holds 8192 bytes: a seek or a write past them fails with E$Full (189) and
// writes nothing; up to the last byte everything goes.
TEST_F(paths_fixture, nvram_files_end_at_8192_bytes) {
    int p = open("/nvr/big", 3, true);
    ASSERT_GE(p, 3);
    const std::string host = saves.path + "/nvr_big";
    EXPECT_EQ(io(0x88, uint32_t(p), 0x80000000u), 189u);  // 2 GB
    EXPECT_EQ(io(0x88, uint32_t(p), 8193), 189u);
    expect_size_and_position(p, 0, 0);
    EXPECT_EQ(io(0x88, uint32_t(p), 8190), 0u);
    EXPECT_EQ(write(p, "abc"), 189u);
    expect_size_and_position(p, 0, 8190);
    EXPECT_EQ(write(p, "ab\r", true), 189u);
    EXPECT_EQ(write(p, "a\rbcdef", true), 0u);  // the line ends inside
    EXPECT_EQ(cpu.d[1], 2u);
    EXPECT_EQ(write(p, "z"), 189u);  // at 8192 now
    EXPECT_EQ(io(0x88, uint32_t(p), 8192), 0u);
    EXPECT_EQ(io(0x8f, uint32_t(p)), 0u);
    EXPECT_EQ(fs::file_size(host), 8192u);
}

// A FIFO in the saves folder under an NVRAM name is no NVRAM file: every open mode fails
// with 216 at once instead of waiting for a writer.
TEST_F(paths_fixture, a_fifo_under_an_nvram_name_cannot_be_opened) {
    make_fifo(saves.path + "/nvr_pipe");
    wait_watchdog watchdog;
    EXPECT_EQ(open("/nvr/pipe", 1), -216);
    EXPECT_EQ(open("/nvr/pipe", 3), -216);
    EXPECT_EQ(open("/nvr/pipe", 3, true), -216);
    EXPECT_EQ(os9_paths[3].type, uint32_t(PATH_FREE));
}

// A create whose host file cannot be made fails as a missing file does (216), and the log
// names the host file and the system's reason.
TEST_F(paths_fixture, a_refused_create_names_its_host_file_and_the_reason) {
    put_host_file("not_a_folder", "");
    make_fifo(saves.path + "/nvr_bz_save");
    wait_watchdog watchdog;
    struct row { const char* what; std::string folder; const char* reason; };
    const row rows[] = {
        {"no saves folder", saves.path + "/missing", "No such file or directory"},
        {"a file in the saves folder's place", saves.path + "/not_a_folder", "Not a directory"},
        {"a FIFO under the name", saves.path, "not a regular file"},
    };
    for (const row& r : rows) {
        std::snprintf(saves_dir, sizeof saves_dir, "%s", r.folder.c_str());
        log_capture log;
        EXPECT_EQ(open("/nvr/BZ_SAVE", 2, true), -216) << r.what;
        EXPECT_EQ(os9_paths[3].type, uint32_t(PATH_FREE)) << r.what;
        const std::string line = "NVRAM file " + r.folder + "/nvr_bz_save: creating it failed: " + r.reason;
        EXPECT_EQ(log.count(line), 1) << r.what << "\n" << log.text();
        EXPECT_TRUE(log.contains("I$Create '/nvr/BZ_SAVE' mode 2 -> -216")) << r.what;
    }
    std::snprintf(saves_dir, sizeof saves_dir, "%s", saves.path.c_str());
}

// A close that cannot put its created file in place (a write was refused earlier, or the
// flush or the rename fails now) logs the file and the reason and answers with the error,
// E$Write unless the disk is full at the close; the path is freed, the old record stays
// and no temporary file is left. A program that ends with the path open logs the same.
TEST_F(paths_fixture, a_close_that_cannot_put_the_file_in_place_says_so) {
    struct row { const char* what; void (*fail)(); bool refused_write; uint32_t error; const char* reason; };
    const row rows[] = {
        {"a write refused earlier", [] { nvram_write_ops.write = half_written_disk_full; }, true, 245, "No space left on device"},
        {"a full disk at the flush", [] { file_replace_ops.flush_to_disk = [](FILE*) { errno = ENOSPC; return -1; }; }, false, 189, "No space left on device"},
        {"a refused rename", [] { file_replace_ops.replace = [](const char*, const char*) { errno = EACCES; return -1; }; }, false, 245, "Permission denied"},
    };
    const std::string line = "NVRAM file " + saves.path + "/nvr_save: replacing it failed: ";
    for (const row& r : rows) {
        put_host_file("nvr_save", "the old record");
        log_capture log;
        int p = open("/nvr/save", 3, true);
        ASSERT_GE(p, 3) << r.what;
        ASSERT_EQ(write(p, "new "), 0u) << r.what;
        r.fail();
        if (r.refused_write) {
            EXPECT_EQ(write(p, "record"), 189u) << r.what;
            nvram_write_reset();
        }
        EXPECT_EQ(write(p, "record"), 0u) << r.what;  // the game writes again
        EXPECT_EQ(io(0x8f, uint32_t(p)), r.error) << r.what;
        file_replace_reset();
        EXPECT_EQ(os9_paths[p].type, uint32_t(PATH_FREE)) << r.what;
        EXPECT_EQ(host_file("nvr_save"), "the old record") << r.what;
        EXPECT_TRUE(saves.hidden().empty()) << r.what;
        EXPECT_EQ(log.count(line + r.reason), 1) << r.what << "\n" << log.text();
    }

    put_host_file("nvr_save", "the old record");
    log_capture log;
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int p = open("/nvr/save", 3, true);
        nvram_write_ops.write = half_written_disk_full;
        if (p < 3 || write(p, "record") != 189) _exit(3);
        nvram_write_reset();
        if (write(p, "record") != 0) _exit(4);
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(host_file("nvr_save"), "the old record");
    EXPECT_TRUE(saves.hidden().empty());
    EXPECT_EQ(log.count(line + "No space left on device"), 1) << log.text();
}

// A host write or flush that fails is the game's error: E$Full (189) for a full disk, E$Write
// (245) for anything else, nothing counted as written, and the position where the write
// began, so that the next write goes there (a flush fails after the bytes went out). The
// log names the file and the system's reason once; the created file does not replace the
// old one, which the next open reads whole, and its close says so with E$Write.
TEST_F(paths_fixture, a_failed_host_write_is_reported_and_writes_from_the_same_place) {
    struct row { const char* what; void (*fail)(); uint32_t error; const char* seen; const char* reason; };
    const row rows[] = {
        {"a full disk", [] { nvram_write_ops.write = half_written_disk_full; }, 189, "keep!", "No space left on device"},
        {"a device error", [] { nvram_write_ops.write = device_error; }, 245, "keep!", "Input/output error"},
        {"a failed flush", [] { nvram_write_ops.flush = failed_flush; }, 245, "keep!ost", "Input/output error"},
    };
    put_host_file("nvr_save", "the old record");
    for (const row& r : rows) {
        log_capture log;
        int p = open("/nvr/save", 3, true);
        ASSERT_GE(p, 3);
        ASSERT_EQ(write(p, "keep"), 0u);
        r.fail();
        cpu.d[1] = 0;
        EXPECT_EQ(write(p, "lost", true), r.error) << r.what;
        EXPECT_EQ(cpu.d[1], r.error) << r.what;  // D1 holds the error, no count
        EXPECT_EQ(write(p, "lost"), r.error) << r.what;
        nvram_write_reset();
        EXPECT_EQ(getstt(p, 5), 0u);
        EXPECT_EQ(cpu.d[2], 4u) << r.what;
        EXPECT_EQ(write(p, "!"), 0u);
        EXPECT_EQ(io(0x88, uint32_t(p), 0), 0u);
        EXPECT_EQ(read(p, 100), r.seen) << r.what;
        EXPECT_EQ(io(0x8f, uint32_t(p)), 245u) << r.what;
        EXPECT_EQ(host_file("nvr_save"), "the old record") << r.what;
        const std::string line = "NVRAM file " + saves.path + "/nvr_save: a write failed: " + r.reason;
        EXPECT_EQ(log.count(line), 1) << r.what << "\n" << log.text();
    }
    // A file opened for reading takes no writes.
    int p = open("/nvr/save", 1);
    EXPECT_EQ(write(p, "x"), 245u);
    EXPECT_EQ(read(p, 100), "the old record");
    EXPECT_EQ(io(0x8f, uint32_t(p)), 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(saves.path), fs::directory_iterator()), 1);  // no temporary left
}

// The CSD the game finds its devices by: when its file cannot be written whole (no saves
// folder, a full disk, a FIFO in its place) the kernel says so once, with the reason, and
// "/nvr/csd" reads the kernel's own lines, through a snapshot too; otherwise it reads the file.
const std::string CSD_LINES =
    "0::RV=\"1.1\":\r1:/cd:SP#27:\r2:/ap:AD#27:\r3:/vid:PL#2:LI=\"525\":TV:\r4:/nvr:SZ#8:\r"
    "5:/ptr:CL=\"d\":\r6:CDDRIVE:SK#3:\r8:MONITOR:LI=\"525\":\r";

TEST_F(paths_fixture, the_csd_reads_the_same_lines_when_its_file_cannot_be_written) {
    const std::string& csd = CSD_LINES;
    struct row { const char* what; std::string folder; void (*fail)(); const char* reason; };
    const row rows[] = {
        {"a saves folder that takes it", saves.path, [] {}, nullptr},
        {"no saves folder", saves.path + "/missing", [] {}, "No such file or directory"},
        {"a full disk",
         saves.path,
         [] {
             std::ofstream(std::string(saves_dir) + "/nvr_csd") << "0::RV";
             file_replace_ops.write = nothing_written_disk_full;
         },
         "No space left on device"},
        {"a FIFO in its place", saves.dir("fifo"), [] {}, "not a regular file"},
    };
    make_fifo(saves.path + "/fifo/nvr_csd");
    wait_watchdog watchdog;
    for (const row& r : rows) {
        std::snprintf(saves_dir, sizeof saves_dir, "%s", r.folder.c_str());
        r.fail();
        log_capture log;
        os9_init();
        file_replace_reset();
        const std::string logged = log.text();
        size_t said = 0;
        for (size_t at = logged.find("CSD file"); at != std::string::npos; at = logged.find("CSD file", at + 1)) said++;
        const bool from_kernel = r.reason != nullptr;
        EXPECT_EQ(said, from_kernel ? 1u : 0u) << r.what << logged;
        if (from_kernel) {
            EXPECT_EQ(log.count("CSD file " + r.folder + "/nvr_csd could not be written whole: " + r.reason +
                                "; /nvr/csd reads the kernel's own lines"),
                      1)
                << r.what << logged;
        }
        int p = open("/nvr/csd", 1);
        ASSERT_GE(p, 3) << r.what;
        EXPECT_EQ(os9_paths[p].kernel_csd, from_kernel ? 1u : 0u) << r.what;
        expect_size_and_position(p, 128, 0);
        std::string lines;
        for (int i = 0; i < 2; i++) lines += read(p, 256, true);
        std::vector<uint8_t> saved = save_section(os9_serialize);
        read(p, 256, true);  // the load puts the position back
        ASSERT_EQ(load_section(os9_serialize, saved), 0) << r.what;
        for (int i = 0; i < 6; i++) lines += read(p, 256, true);
        EXPECT_EQ(lines, csd) << r.what;
        EXPECT_EQ(read(p, 256, true), "E211") << r.what;
        if (from_kernel) {
            EXPECT_EQ(write(p, "x"), 245u) << r.what;
        }
    }
    std::snprintf(saves_dir, sizeof saves_dir, "%s", saves.path.c_str());
}

// Another copy of the program may be reading the CSD file while this one starts: a file
// that holds the lines is left as it is, any other is replaced whole, so that a reader
// goes on reading the file it opened.
TEST_F(paths_fixture, the_csd_file_is_written_only_when_it_lacks_the_lines_and_then_whole) {
    struct row { const char* what; std::string before; bool written; };
    const row rows[] = {
        {"the lines", CSD_LINES, false},
        {"the lines cut short", CSD_LINES.substr(0, 40), true},
        {"an empty file", "", true},
        {"the lines and more", CSD_LINES + "9:X:\r", true},
    };
    const std::string path = saves.path + "/nvr_csd";
    for (const row& r : rows) {
        put_host_file("nvr_csd", r.before);
        const fs::file_time_type old_time = fs::last_write_time(path) - std::chrono::hours(1);
        fs::last_write_time(path, old_time);
        std::ifstream reader(path, std::ios::binary);
        os9_init();
        EXPECT_EQ(host_file("nvr_csd"), CSD_LINES) << r.what;
        EXPECT_FALSE(os9_csd_from_kernel) << r.what;
        EXPECT_EQ(fs::last_write_time(path) != old_time, r.written) << r.what;
        const std::string seen((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
        EXPECT_EQ(seen, r.before) << r.what;
        EXPECT_TRUE(saves.hidden().empty()) << r.what;
    }
}

TEST_F(paths_fixture, nvram_names_must_stay_in_the_saves_folder) {
    std::string outside = fs::path(saves.path).parent_path().string();
    for (const char* name : {"/nvr/../escape", "/nvr/a/b", "/nvr/a\\b", "/nvr/..", "/nvr//x"}) {
        EXPECT_EQ(open(name, 3, true), -216) << name;
        poke_string(NAME, name);
        EXPECT_EQ(io(0x87, 0, 0, NAME), 216u) << name;
    }
    EXPECT_FALSE(fs::exists(saves.path + "/nvr_a"));
    EXPECT_FALSE(fs::exists(outside + "/escape"));
    char host[1024];
    EXPECT_EQ(nvr_host_path("/NVR/Save", host, sizeof host), 0);
    EXPECT_EQ(std::string(host), saves.path + "/nvr_save");
    EXPECT_EQ(nvr_host_path("/nvr/", host, sizeof host), -1);
}

TEST_F(paths_fixture, delete_removes_only_nvram_files) {
    log_capture log;
    put_host_file("nvr_gone", "x");
    poke_string(NAME, "/NVR/GONE");
    EXPECT_EQ(io(0x87, 0, 0, NAME), 0u);
    EXPECT_FALSE(fs::exists(saves.path + "/nvr_gone"));
    EXPECT_TRUE(log.contains("I$Delete '/NVR/GONE'"));
    EXPECT_EQ(io(0x87, 0, 0, NAME), 0u);  // already gone: still success
    put_host_file("nvr_keep", "x");
    for (const char* name : {"/nvrkeep", "keep", "/cd/keep", "/nvr"}) {
        poke_string(NAME, name);
        EXPECT_EQ(io(0x87, 0, 0, NAME), 216u) << name;
    }
    EXPECT_TRUE(fs::exists(saves.path + "/nvr_keep"));
}

TEST_F(paths_fixture, status_calls_by_device) {
    int kb = open("/kb"), nvr = open("/nvr"), nil = open("/nil");
    for (int p : {kb, nil, 0, nvr}) {
        for (uint32_t i = 0; i < 130; i++) guest_wb(BUF + i, 0xEE);
        EXPECT_EQ(getstt(p, 0), 0u) << p;
        for (uint32_t i = 0; i < 128; i++) ASSERT_EQ(guest_rb(BUF + i), 0) << p;
        EXPECT_EQ(guest_rb(BUF + 128), 0xEE);
    }
    EXPECT_EQ(getstt(kb, 1), 246u);
    EXPECT_EQ(getstt(0, 1), 246u);
    EXPECT_EQ(getstt(nil, 7), 208u);
    log_capture log;
    EXPECT_EQ(getstt(nvr, 2), 208u);  // the NVRAM device has no file
    EXPECT_TRUE(log.contains("GetStt 2 on nvr path"));

    // Set-status: NVRAM codes other than 0 and 2 are logged, all succeed; console ignores.
    EXPECT_EQ(io(0x8e, uint32_t(nvr), 2), 0u);
    EXPECT_EQ(io(0x8e, uint32_t(nvr), 0x30), 0u);
    EXPECT_TRUE(log.contains("SetStt 30 on nvr path"));
    EXPECT_FALSE(log.contains("SetStt 2 on"));
    EXPECT_EQ(io(0x8e, uint32_t(kb), 0x99), 0u);
    EXPECT_EQ(io(0x8e, 1, 0x99), 0u);
}

TEST_F(paths_fixture, free_nvram_counts_files_but_the_csd) {
    int nvr = open("/nvr");
    EXPECT_EQ(getstt(nvr, 0x43), 0u);
    EXPECT_EQ(cpu.d[2], 8192u);
    put_host_file("nvr_csd", std::string(128, 'c'));
    put_host_file("nvr_a", std::string(62, 'a'));
    put_host_file("NVR_B", std::string(100, 'b'));
    put_host_file("other", std::string(500, 'o'));
    EXPECT_EQ(getstt(nvr, 0x43), 0u);
    EXPECT_EQ(cpu.d[2], 7902u);
    put_host_file("nvr_big", std::string(8000, 'x'));
    EXPECT_EQ(getstt(nvr, 0x43), 0u);
    EXPECT_EQ(cpu.d[2], 0u);
}

// A dup shares the file and its position; closing either twin leaves the other working.
TEST_F(paths_fixture, dup_shares_the_host_file_until_the_last_close) {
    put_host_file("nvr_shared", "abcdef");
    int p = open("/nvr/shared", 3);
    ASSERT_EQ(io(0x82, uint32_t(p)), 0u);
    int q = int(cpu.d[0]);
    EXPECT_EQ(q, p + 1);
    EXPECT_EQ(os9_paths[q].host, os9_paths[p].host);
    EXPECT_EQ(read(p, 2), "ab");
    EXPECT_EQ(read(q, 2), "cd");  // one position for both
    EXPECT_EQ(io(0x8f, uint32_t(p)), 0u);
    EXPECT_EQ(read(q, 2), "ef");
    EXPECT_EQ(write(q, "g"), 0u);
    EXPECT_EQ(host_file("nvr_shared"), "abcdefg");
    EXPECT_EQ(io(0x8f, uint32_t(q)), 0u);
    EXPECT_EQ(io(0x8f, uint32_t(q)), 201u);

    // A dup of a console path is a console path of its own.
    ASSERT_EQ(io(0x82, 1), 0u);
    EXPECT_EQ(os9_paths[cpu.d[0]].type, uint32_t(PATH_CONSOLE));
}

// The game's save: I$Create of its record and one write of 62 bytes. However the program
// ends in between, the host file holds either the old record or the new one, whole, and
// the next start reads it.
TEST_F(paths_fixture, a_created_file_replaces_the_old_one_whole_or_not_at_all) {
    const std::string old_record(62, 'o'), new_record(62, 'n');
    struct row { const char* what; void (*end)(); bool written; const char* file; };
    const row rows[] = {
        // A kill at the record's first write, as a kill -9 or a power cut would.
        {"killed at the first write", [] { nvram_write_ops.write = [](const void*, size_t, FILE*) -> size_t { raise(SIGKILL); return 0; }; }, false, "old"},
        {"killed after the write", [] { raise(SIGKILL); }, true, "old"},
        {"ended with the path open", [] { std::exit(0); }, true, "new"},
    };
    for (const row& r : rows) {
        put_host_file("nvr_bz_save", old_record);
        std::fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int p = open("/nvr/bz_save", 3, true);
            if (!r.written) r.end();
            if (p < 3 || write(p, new_record) != 0) _exit(3);
            r.end();
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << r.what << " " << status;
        EXPECT_EQ(host_file("nvr_bz_save"), std::string(r.file) == "old" ? old_record : new_record) << r.what;
        // The next start clears what the killed run left and reads the record.
        remove_stale_replacements(saves_dir, replaced_in_saves_folder);
        EXPECT_TRUE(saves.hidden().empty()) << r.what;
        int p = open("/nvr/bz_save", 1);
        EXPECT_EQ(read(p, 100), host_file("nvr_bz_save")) << r.what;
        EXPECT_EQ(io(0x8f, uint32_t(p)), 0u);
    }
}

// An NVRAM file that is a symbolic link (into a synced folder, say) stays one when the
// guest creates it anew: the file it names takes the record.
TEST_F(paths_fixture, a_created_file_under_a_link_replaces_the_file_the_link_names) {
    const std::string synced = saves.dir("synced");
    std::ofstream(synced + "/rec", std::ios::binary) << "the old record";
    fs::create_symlink("synced/rec", saves.path + "/nvr_rec");
    int p = open("/nvr/rec", 3, true);
    ASSERT_GE(p, 3);
    ASSERT_EQ(write(p, "the new record"), 0u);
    EXPECT_EQ(host_file("synced/rec"), "the old record");
    EXPECT_EQ(io(0x8f, uint32_t(p)), 0u);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(saves.path + "/nvr_rec")));
    EXPECT_EQ(host_file("synced/rec"), "the new record");
    EXPECT_EQ(std::distance(fs::directory_iterator(synced), fs::directory_iterator()), 1);
    EXPECT_TRUE(saves.hidden().empty());
}

// While a created file is on its way the guest sees it as if it stood under its name: other
// opens of the name, the free-NVRAM sum, a snapshot restore (run-ahead restores one every
// field) and a delete; a restore that no longer holds the path puts the file in place.
TEST_F(paths_fixture, a_created_file_on_its_way_is_the_file_the_guest_sees) {
    put_host_file("nvr_rec", std::string(100, 'o'));
    int nvr = open("/nvr");
    std::vector<uint8_t> before = save_section(os9_serialize);
    int p = open("/nvr/rec", 3, true);
    ASSERT_EQ(write(p, "abc"), 0u);
    EXPECT_EQ(getstt(nvr, 0x43), 0u);
    EXPECT_EQ(cpu.d[2], 8192u - 3 - 64);
    int q = open("/nvr/rec", 1);
    EXPECT_EQ(read(q, 100), "abc");
    EXPECT_EQ(io(0x8f, uint32_t(q)), 0u);
    EXPECT_EQ(host_file("nvr_rec"), std::string(100, 'o'));

    std::vector<uint8_t> during = save_section(os9_serialize);
    ASSERT_EQ(write(p, "def"), 0u);
    ASSERT_EQ(load_section(os9_serialize, during), 0);
    expect_size_and_position(p, 6, 3);
    EXPECT_EQ(read(p, 100), "def");
    EXPECT_EQ(host_file("nvr_rec"), std::string(100, 'o'));
    ASSERT_EQ(load_section(os9_serialize, before), 0);
    EXPECT_EQ(os9_paths[p].type, uint32_t(PATH_FREE));
    EXPECT_EQ(host_file("nvr_rec"), "abcdef");

    // A run-ahead pass does not put it in place: its close waits for the real run.
    p = open("/nvr/rec", 3, true);
    ASSERT_EQ(write(p, "ahead"), 0u);
    speculative = 1;
    cpu.d[0] = uint32_t(p);
    EXPECT_EQ(os9_io_call(0x8f, PC_AFTER), PC_AFTER - 4);
    speculative = 0;
    EXPECT_EQ(host_file("nvr_rec"), "abcdef");
    EXPECT_EQ(io(0x8f, uint32_t(p)), 0u);
    EXPECT_EQ(host_file("nvr_rec"), "ahead");

    // Deleted while it is written, the name stays gone after the close.
    p = open("/nvr/rec", 3, true);
    ASSERT_EQ(write(p, "new"), 0u);
    poke_string(NAME, "/nvr/rec");
    EXPECT_EQ(io(0x87, 0, 0, NAME), 0u);
    EXPECT_EQ(io(0x8f, uint32_t(p)), 0u);
    EXPECT_FALSE(fs::exists(saves.path + "/nvr_rec"));
    EXPECT_TRUE(saves.hidden().empty());
}

TEST_F(paths_fixture, calls_outside_the_path_table_are_unknown) {
    for (uint16_t code : {0x80, 0x81, 0x85, 0x86, 0x90}) EXPECT_EQ(io(code, 0), 208u) << code;
}

namespace {

// Paths on the files of a synthetic disc.
struct cd_paths_fixture : paths_fixture {
    std::vector<uint8_t> contents = std::vector<uint8_t>(5000);
    cd_paths_fixture() {
        for (size_t i = 0; i < contents.size(); i++) contents[i] = uint8_t(i * 13 + 1);
        disc_builder b;
        b.add_file(b.add_dir(b.root(), "DATA"), "game.rtf", contents);
        b.write(saves.file("disc.bin"));
        EXPECT_EQ(disc_open(saves.file("disc.bin").c_str()), 0);
        cdfm_reset();
    }
    ~cd_paths_fixture() override {
        os9_paths_init();
        cdfm_reset();
    }
    std::string want(size_t from, size_t n) const {
        return std::string(contents.begin() + long(from), contents.begin() + long(from + n));
    }
};

}  // namespace

TEST_F(cd_paths_fixture, disc_files_read_seek_and_report_size_and_position) {
    for (const char* name : {"game.rtf", "/cd/GAME.RTF", "/cd@/game.rtf", "/cdgame.rtf"}) {
        int p = open(name);
        ASSERT_GE(p, 3) << name;
        EXPECT_EQ(os9_paths[p].type, uint32_t(PATH_CD_FILE));
        EXPECT_EQ(io(0x8f, uint32_t(p)), 0u);
    }
    EXPECT_EQ(open("/cd/missing"), -216);

    int p = open("/cd/game.rtf");
    EXPECT_EQ(read(p, 100), want(0, 100));
    expect_size_and_position(p, 5000, 100);
    cpu.d[1] = 0x77;
    EXPECT_EQ(getstt(p, 6), 0u);
    EXPECT_EQ(cpu.d[1], 0u);
    EXPECT_EQ(io(0x88, uint32_t(p), 4990), 0u);
    EXPECT_EQ(read(p, 100, true), want(4990, 10));  // ReadLn reads a disc file like Read
    EXPECT_EQ(getstt(p, 6), 211u);
    EXPECT_EQ(read(p, 100), "E211");
    EXPECT_EQ(getstt(p, 0x50), 208u);  // other codes go to the file manager
    EXPECT_EQ(io(0x8e, uint32_t(p), 0x30, 0), 0u);  // its seek code: position := D2
}

TEST_F(cd_paths_fixture, dup_keeps_the_disc_file_open_until_the_last_close) {
    int p = open("/cd/game.rtf");
    ASSERT_EQ(io(0x82, uint32_t(p)), 0u);
    int q = int(cpu.d[0]);
    uint32_t handle = os9_paths[p].cdfm_handle;
    EXPECT_EQ(os9_paths[q].cdfm_handle, handle);
    EXPECT_EQ(read(p, 10), want(0, 10));
    EXPECT_EQ(io(0x8f, uint32_t(p)), 0u);
    EXPECT_EQ(read(q, 10), want(10, 10));
    EXPECT_EQ(io(0x8f, uint32_t(q)), 0u);
    // Both closed: the handle is free again, so the next open gets it.
    int r = open("/cd/game.rtf");
    EXPECT_EQ(os9_paths[r].cdfm_handle, handle);
    EXPECT_EQ(read(r, 10), want(0, 10));
}

// A set-status that succeeds on a disc file or the CD/audio device hands a queued signal
// to the intercept handler at once; a failing one, or one on another device, does not.
TEST_F(cd_paths_fixture, successful_cd_setstat_delivers_a_queued_signal) {
    constexpr uint32_t HANDLER = 0x5000;
    os9_init();
    cpu.a[0] = HANDLER;
    cpu.a[6] = 0x9000;
    os9_syscall(0x09, PC_AFTER);  // F$Icpt
    int cd = open("/cd/game.rtf"), nvr = open("/nvr");
    os9_queue_signal(1, 42);

    cpu.d[0] = uint32_t(cd);
    cpu.d[1] = 0x2E;  // unknown to the file manager
    EXPECT_EQ(os9_io_call(0x8e, PC_AFTER), PC_AFTER);
    EXPECT_EQ(cpu.c, 1);
    cpu.d[0] = uint32_t(nvr);
    cpu.d[1] = 0;
    EXPECT_EQ(os9_io_call(0x8e, PC_AFTER), PC_AFTER);

    cpu.d[0] = uint32_t(cd);
    cpu.d[1] = 0x33;  // ignored by the file manager: success
    EXPECT_EQ(os9_io_call(0x8e, PC_AFTER), HANDLER);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.d[1], 42u);
    EXPECT_EQ(cpu.a[6], 0x9000u);
}
