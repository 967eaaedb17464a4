// Whole-file replacement between processes: two copies of the program replacing one file
// at once, and the temporary files that killed runs leave behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/file_replace.h"
#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void put_file(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A process that has ended: its number names no process until the system hands it out again.
pid_t ended_process() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Two processes save one slot over and over while a third reads it: every read is one
// whole save of one of them (a save is a run of one byte, its writer's mark).
TEST(FileReplace, TwoProcessesReplacingOneFileNeverMixTheirSaves) {
    bztest::temp_dir dir;
    const std::string slot = dir.file("quicksave_01.sav");
    constexpr size_t SAVE_BYTES = 256 * 1024;
    constexpr int SAVES = 150;
    ASSERT_EQ(replace_file(slot.c_str(), std::string(SAVE_BYTES, 'a').data(), SAVE_BYTES), 0);
    std::fflush(nullptr);
    pid_t writers[2];
    for (int w = 0; w < 2; w++) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            const std::string save(SAVE_BYTES, char('A' + w));
            // A slow disk: the save goes out in pieces, so the other copy's save runs meanwhile.
            file_replace_ops.write = [](const void* data, size_t size, FILE* f) {
                size_t done = 0;
                for (size_t piece = size / 8; done < size; usleep(200)) {
                    size_t n = std::fwrite(static_cast<const char*>(data) + done, 1, std::min(piece, size - done), f);
                    std::fflush(f);
                    if (n == 0) break;
                    done += n;
                }
                return done;
            };
            int failed = 0;
            for (int i = 0; i < SAVES; i++) failed += replace_file(slot.c_str(), save.data(), save.size()) != 0;
            _exit(failed ? 1 : 0);
        }
    }
    int reads = 0, mixed = 0, status[2] = {-1, -1};
    while (status[0] < 0 || status[1] < 0) {
        const std::string got = read_file(slot);
        reads++;
        if (got.size() != SAVE_BYTES || std::count(got.begin(), got.end(), got[0]) != long(SAVE_BYTES)) mixed++;
        for (int w = 0; w < 2; w++) {
            int st = 0;
            if (status[w] < 0 && waitpid(writers[w], &st, WNOHANG) == writers[w]) status[w] = st;
        }
    }
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    EXPECT_EQ(status[0], 0);  // every save of both reported success
    EXPECT_EQ(status[1], 0);
    const std::string last = read_file(slot);
    ASSERT_EQ(last.size(), SAVE_BYTES);
    EXPECT_TRUE(last[0] == 'A' || last[0] == 'B');
    EXPECT_EQ(std::count(last.begin(), last.end(), last[0]), long(SAVE_BYTES));
    EXPECT_TRUE(dir.hidden().empty());
}

// A temporary file goes only when the process that made it has ended; one of a living
// process, or for another name when a name is given, stays.
TEST(FileReplace, OnlyTemporariesOfEndedProcessesAreRemoved) {
    const std::string dead = std::to_string(ended_process()), alive = std::to_string(getpid());
    struct row { const char* what; std::string file; const char* name; bool removed; };
    const row rows[] = {
        {"an ended process's", ".quicksave_01.sav." + dead + "-0.tmp", "quicksave_01.sav", true},
        {"an ended process's, any name", ".nvr_bz_save." + dead + "-7.tmp", nullptr, true},
        {"a living process's", ".quicksave_01.sav." + alive + "-0.tmp", "quicksave_01.sav", false},
        {"one for another name", ".quicksave_02.sav." + dead + "-0.tmp", "quicksave_01.sav", false},
        {"the older fixed name", "quicksave_01.sav.tmp", "quicksave_01.sav", true},
        {"the older fixed name, no name given", "quicksave_01.sav.tmp", nullptr, false},
        {"not a temporary's name", ".quicksave_01.sav.x-0.tmp", nullptr, false},
        {"a file of the guest's", "nvr_bz_save", nullptr, false},
    };
    for (const row& r : rows) {
        bztest::temp_dir dir;
        put_file(dir.file(r.file), "left behind");
        remove_stale_replacements(dir.path.c_str(), r.name);
        EXPECT_EQ(!fs::exists(dir.path + "/" + r.file), r.removed) << r.what;
    }
    // A folder under such a name is never removed.
    bztest::temp_dir dir;
    fs::create_directory(dir.path + "/.quicksave_01.sav." + dead + "-0.tmp");
    remove_stale_replacements(dir.path.c_str());
    EXPECT_EQ(dir.hidden().size(), 1u);
}

}  // namespace
