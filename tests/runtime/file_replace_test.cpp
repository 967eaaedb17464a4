// Whole-file replacement between processes: two copies of the program replacing one file
// at once, and the temporary files that killed runs leave behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/file_replace.h"
#include "tests/support/ended_process.h"
#include "tests/support/fifo.h"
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

// A temporary file goes only when it is one that this program makes for a file it
// replaces and the process that made it has ended. Before a replacement that is the file's
// own (and the fixed "<name>.tmp" that config.ini and the quick-save slots once used); a
// sweep of a folder takes those of the names it is given. Nothing else goes, whatever its
// name looks like: a user's own file, a guest's NVRAM file, a number no process has.
TEST(FileReplace, OnlyTemporariesOfEndedProcessesAreRemoved) {
    const std::string dead = std::to_string(bztest::ended_process()), alive = std::to_string(getpid());
    // The names the folder sweep is given.
    bool (*replaced)(const std::string&) = [](const std::string& name) {
        return name.rfind("nvr_", 0) == 0 || name == "quicksave_01.sav";
    };
    struct row { const char* what; std::string file; const char* before_replacing; bool removed; };
    const row rows[] = {
        {"an ended process's", ".quicksave_01.sav." + dead + "-0.tmp", "quicksave_01.sav", true},
        {"an ended process's, in the folder sweep", ".nvr_bz_save." + dead + "-7.tmp", nullptr, true},
        {"a living process's", ".quicksave_01.sav." + alive + "-0.tmp", "quicksave_01.sav", false},
        {"a living process's, in the folder sweep", ".nvr_bz_save." + alive + "-0.tmp", nullptr, false},
        {"one for another name", ".quicksave_02.sav." + dead + "-0.tmp", "quicksave_01.sav", false},
        {"one for a name the sweep is not given", ".quicksave_02.sav." + dead + "-0.tmp", nullptr, false},
        {"a user's look-alike", ".my notes." + dead + "-1.tmp", nullptr, false},
        {"a quick-save slot's older fixed name", "quicksave_01.sav.tmp", "quicksave_01.sav", true},
        {"config.ini's older fixed name", "config.ini.tmp", "config.ini", true},
        {"a guest's file under such a name", "nvr_rec.tmp", "nvr_rec", false},
        {"an older fixed name in the folder sweep", "quicksave_01.sav.tmp", nullptr, false},
        {"not a temporary's name", ".quicksave_01.sav.x-0.tmp", nullptr, false},
        {"a file of the guest's", "nvr_bz_save", nullptr, false},
        {"a pid of ten digits", ".nvr_bz_save.4294967296-0.tmp", nullptr, false},
        {"a pid past what a process number holds", ".nvr_bz_save.3000000000-0.tmp", "nvr_bz_save", false},
        {"a pid of twenty digits", ".nvr_bz_save.12345678901234567890-0.tmp", "nvr_bz_save", false},
        {"a pid with a sign", ".nvr_bz_save.+" + dead + "-0.tmp", nullptr, false},
        {"a pid with a leading zero", ".nvr_bz_save.0" + dead + "-0.tmp", nullptr, false},
        {"a pid with letters", ".nvr_bz_save." + dead + "ab-0.tmp", nullptr, false},
        {"no pid", ".nvr_bz_save.-0.tmp", nullptr, false},
        {"a count with a sign", ".nvr_bz_save." + dead + "--1.tmp", nullptr, false},
    };
    for (const row& r : rows) {
        bztest::temp_dir dir;
        put_file(dir.file(r.file), "left behind");
        if (r.before_replacing) remove_stale_replacements_of(dir.file(r.before_replacing).c_str());
        else remove_stale_replacements(dir.path.c_str(), replaced);
        EXPECT_EQ(!fs::exists(dir.path + "/" + r.file), r.removed) << r.what;
    }
    // A folder or a symbolic link under such a name is never removed (the program makes
    // neither), nor what the link names.
    for (const char* name : {".nvr_bz_save.<dead>-0.tmp", ".quicksave_01.sav.<dead>-0.tmp", "quicksave_01.sav.tmp"}) {
        std::string file = name;
        if (size_t at = file.find("<dead>"); at != std::string::npos) file.replace(at, 6, dead);
        for (bool link : {false, true}) {
            SCOPED_TRACE(file + (link ? ", a link" : ", a folder"));
            bztest::temp_dir dir;
            if (link) {
                put_file(dir.file("notes"), "mine");
                fs::create_symlink("notes", dir.file(file));
            } else {
                fs::create_directory(dir.path + "/" + file);
            }
            remove_stale_replacements(dir.path.c_str(), replaced);
            remove_stale_replacements_of(dir.file("quicksave_01.sav").c_str());
            EXPECT_TRUE(fs::exists(fs::symlink_status(dir.path + "/" + file)));
            if (link) {
                EXPECT_EQ(read_file(dir.file("notes")), "mine");
            }
        }
    }
}

// A save that is a symbolic link (into a synced folder, say) stays one: the file at the end
// of its links takes the new bytes, and is created when it does not exist yet. Its
// temporary file stands beside it, and what an ended process left there goes first.
TEST(FileReplace, ASymbolicLinkStaysAndTheFileItNamesIsReplaced) {
    const std::string dead = std::to_string(bztest::ended_process());
    struct row { const char* what; std::vector<std::pair<std::string, std::string>> links; bool target_exists; };
    const row rows[] = {
        {"a relative link", {{"saves/slot", "../synced/slot"}}, true},
        {"an absolute link", {{"saves/slot", "<dir>/synced/slot"}}, true},
        {"a chain of links", {{"saves/slot", "middle"}, {"saves/middle", "../synced/slot"}}, true},
        {"a link to no file yet", {{"saves/slot", "../synced/slot"}}, false},
    };
    for (const row& r : rows) {
        for (int committed = 0; committed < 2; committed++) {
            SCOPED_TRACE(std::string(r.what) + (committed ? ", created and committed" : ", replaced"));
            bztest::temp_dir dir;
            const std::string target = dir.file("synced/slot"), left = dir.file("synced/.slot." + dead + "-0.tmp");
            if (r.target_exists) put_file(target, "old");
            put_file(left, "left behind");
            std::vector<std::string> held;
            for (const auto& [link, to] : r.links) {
                std::string t = to.rfind("<dir>", 0) == 0 ? dir.path + to.substr(5) : to;
                fs::create_symlink(t, dir.file(link));
                held.push_back(t);
            }
            const std::string slot = dir.path + "/saves/slot";
            if (committed) {
                std::string temp;
                FILE* f = create_replacement(slot.c_str(), &temp);
                ASSERT_NE(f, nullptr);
                EXPECT_TRUE(fs::equivalent(fs::path(temp).parent_path(), fs::path(target).parent_path())) << temp;
                std::fputs("new", f);
                std::fclose(f);
                EXPECT_EQ(commit_replacement(temp.c_str(), slot.c_str()), 0);
            } else {
                EXPECT_EQ(replace_file(slot.c_str(), "new", 3), 0);
            }
            for (size_t i = 0; i < r.links.size(); i++) {
                const std::string link = dir.path + "/" + r.links[i].first;
                std::error_code ec;
                EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
                EXPECT_EQ(fs::read_symlink(link, ec).string(), held[i]);
            }
            EXPECT_EQ(read_file(target), "new");
            EXPECT_FALSE(fs::exists(left));
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.path + "/synced"), fs::directory_iterator()), 1);
        }
    }
    // Links that go round name no file: nothing is written and the links stay.
    bztest::temp_dir dir;
    fs::create_symlink("b", dir.file("a"));
    fs::create_symlink("a", dir.file("b"));
    EXPECT_EQ(replace_file(dir.file("a").c_str(), "new", 3), -1);
    EXPECT_STREQ(replace_failure_reason(), std::strerror(ELOOP));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.file("a"))));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

// The temporary files anywhere below folder.
long temporaries_in(const std::string& folder) {
    return std::count_if(fs::recursive_directory_iterator(folder), fs::recursive_directory_iterator(),
                         [](const fs::directory_entry& e) { return e.path().filename().string()[0] == '.'; });
}

// Replacing through either way: replace_file, or a temporary file created and committed
// (as NVRAM files are).
int replace_either_way(bool committed, const std::string& path, const std::string& bytes,
                       void (*meanwhile)(const std::string& temp) = [](const std::string&) {}) {
    if (!committed) return replace_file(path.c_str(), bytes.data(), bytes.size());
    std::string temp;
    FILE* f = create_replacement(path.c_str(), &temp);
    if (!f) return -1;
    std::fputs(bytes.c_str(), f);
    std::fclose(f);
    meanwhile(temp);
    return commit_replacement(temp.c_str(), path.c_str());
}

// A FIFO, a folder or any other thing that is not a regular file, under the name or at the
// end of its links, is never replaced by a file: the replacement fails with the reason and
// nothing there changes, no temporary file left. A file created for replacing it earlier
// is not put in place either when such a thing has taken its name meanwhile.
TEST(FileReplace, WhatIsNoRegularFileIsNeverReplaced) {
    struct row { const char* what; void (*make)(const bztest::temp_dir& dir); };
    const row rows[] = {
        {"a FIFO", [](const bztest::temp_dir& dir) { bztest::make_fifo(dir.file("slot")); }},
        {"a link to a FIFO",
         [](const bztest::temp_dir& dir) {
             bztest::make_fifo(dir.file("elsewhere/pipe"));
             fs::create_symlink("elsewhere/pipe", dir.file("slot"));
         }},
        {"a folder", [](const bztest::temp_dir& dir) { dir.dir("slot"); }},
    };
    bztest::wait_watchdog watchdog;
    for (const row& r : rows) {
        for (bool committed : {false, true}) {
            SCOPED_TRACE(std::string(r.what) + (committed ? ", created and committed" : ", replaced"));
            bztest::temp_dir dir;
            r.make(dir);
            const std::string slot = dir.file("slot");
            const fs::file_type was = fs::status(slot).type();
            EXPECT_EQ(replace_either_way(committed, slot, "new"), -1);
            EXPECT_STREQ(replace_failure_reason(), "not a regular file");
            EXPECT_EQ(fs::status(slot).type(), was);
            EXPECT_EQ(temporaries_in(dir.path), 0);
        }
    }
    bztest::temp_dir dir;
    const std::string slot = dir.file("slot");
    put_file(slot, "old");
    EXPECT_EQ(replace_either_way(true, slot, "new",
                                 [](const std::string& temp) {
                                     const std::string at = fs::path(temp).parent_path().string() + "/slot";
                                     fs::remove(at);
                                     bztest::make_fifo(at);
                                 }),
              -1);
    EXPECT_STREQ(replace_failure_reason(), "not a regular file");
    EXPECT_TRUE(fs::is_fifo(slot));
    EXPECT_EQ(temporaries_in(dir.path), 0);
}

// The new file takes the permission bits of the file it replaces (through a link, of the
// file at its end), exactly, whatever the umask, and its temporary file is never more open
// than that while it is written; a new file takes the process's default.
TEST(FileReplace, TheReplacedFilesPermissionsAreKept) {
    const mode_t umask_was = umask(022);
    struct row { const char* what; int mode; bool link; };
    const row rows[] = {
        {"a file only its owner reads", 0600, false},
        {"a file its group writes", 0660, false},
        {"a file through a link", 0640, true},
        {"a new file", -1, false},
    };
    for (const row& r : rows) {
        for (bool committed : {false, true}) {
            SCOPED_TRACE(std::string(r.what) + (committed ? ", created and committed" : ", replaced"));
            bztest::temp_dir dir;
            const std::string target = dir.file("synced/slot");
            const std::string slot = r.link ? dir.file("saves/slot") : target;
            if (r.link) fs::create_symlink("../synced/slot", slot);
            if (r.mode >= 0) {
                put_file(target, "old");
                ASSERT_EQ(chmod(target.c_str(), mode_t(r.mode)), 0);
            }
            static int want;
            want = r.mode >= 0 ? r.mode : 0644;
            EXPECT_EQ(replace_either_way(committed, slot, "new",
                                         [](const std::string& temp) {
                                             struct stat st;
                                             ASSERT_EQ(stat(temp.c_str(), &st), 0);
                                             EXPECT_EQ(int(st.st_mode & 0777), want) << "while it is written";
                                         }),
                      0);
            struct stat st;
            ASSERT_EQ(stat(target.c_str(), &st), 0);
            EXPECT_EQ(int(st.st_mode & 0777), want);
            EXPECT_EQ(read_file(target), "new");
        }
    }
    umask(umask_was);
}

}  // namespace
