// config.ini: lookups as the user writes keys, insertion under the right section, and
// rewrites that keep every line of the user's file whole.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/config.h"
#include "runtime/file_replace.h"
#include "tests/support/fifo.h"
#include "tests/support/log_capture.h"

namespace {
namespace fs = std::filesystem;

struct config_dir {
    fs::path dir;
    config_dir() {
        dir = fs::path(BZ_BINARY_DIR) / "config_test";
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void write(const std::string& text) {
        std::ofstream(dir / "config.ini", std::ios::binary) << text;
        config_load(dir.string().c_str());
    }
    std::string read() {
        std::ifstream f(dir / "config.ini", std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
};

TEST(Config, KeyLookups) {
    config_dir d;
    d.write("[paths]\r\n  ROM=C:\\games\\bz.cue\r\nrom =nope\ncheck=\n");
    ASSERT_NE(config_get("rom"), nullptr);
    EXPECT_STREQ(config_get("rom"), "C:\\games\\bz.cue");
    EXPECT_STREQ(config_get("check"), "");
    EXPECT_EQ(config_get("skip"), nullptr);
    EXPECT_EQ(config_get("ro"), nullptr);

    d.write("\trom = spaced \n");
    EXPECT_EQ(config_get("rom"), nullptr);  // a blank before '=' is not a match
    config_load((d.dir / "missing").string().c_str());
    EXPECT_EQ(config_get("rom"), nullptr);
}

TEST(Config, SetInsertsUnderTheLastMatchingHeader) {
    struct row { const char* before; const char* section; const char* key; const char* value; const char* after; };
    const row rows[] = {
        {"[update]\nskip=v1\n", "paths", "rom", "/d/bz.cue", "[update]\nskip=v1\n[paths]\nrom=/d/bz.cue\n"},
        {"[update]\na=1\n[UPDATE]\nb=2\n", "update", "skip", "v2", "[update]\na=1\n[UPDATE]\nskip=v2\nb=2\n"},
        {"[paths]\nskip=old\n[update]\n", "update", "skip", "new", "[paths]\nskip=new\n[update]\n"},
        {"", "paths", "rom", "x", "[paths]\nrom=x\n"},
        {" [paths]\n", "paths", "rom", "x", " [paths]\n[paths]\nrom=x\n"},  // blanks are not skipped
    };
    for (const row& r : rows) {
        config_dir d;
        d.write(r.before);
        config_set(r.section, r.key, r.value);
        EXPECT_EQ(d.read(), r.after) << r.before;
        EXPECT_STREQ(config_get(r.key), r.value);
    }
}

TEST(Config, LongAndManyLinesSurviveARewrite) {
    config_dir d;
    std::string text;
    for (int i = 0; i < 100; i++) text += "line" + std::to_string(i) + "=" + std::string(700, char('a' + i % 26)) + "\n";
    d.write(text);
    EXPECT_EQ(config_get("line99"), std::string(700, char('a' + 99 % 26)));
    config_set("paths", "rom", "/d/bz.cue");
    EXPECT_EQ(d.read(), text + "[paths]\nrom=/d/bz.cue\n");
}

// A line that holds a NUL byte is written whole, not cut at the NUL.
TEST(Config, ALineWithANulByteIsRewrittenWhole) {
    config_dir d;
    const std::string text = std::string("note=a\0b\n", 9);
    d.write(text);
    config_set("paths", "rom", "x");
    EXPECT_EQ(d.read(), text + "[paths]\nrom=x\n");
}

// A FIFO standing in for config.ini is no file: nothing is read from it, nothing waits on
// it, and a later change leaves it as it is and says so.
TEST(Config, AFifoInPlaceOfTheFileHoldsNoLinesAndStays) {
    config_dir d;
    bztest::make_fifo((d.dir / "config.ini").string());
    bztest::wait_watchdog watchdog;
    config_load(d.dir.string().c_str());
    EXPECT_EQ(config_get("rom"), nullptr);
    bztest::log_capture log;
    config_set("paths", "rom", "/bz.cue");
    EXPECT_TRUE(fs::is_fifo(d.dir / "config.ini"));
    EXPECT_EQ(std::distance(fs::directory_iterator(d.dir), fs::directory_iterator()), 1);
    EXPECT_EQ(log.count("config file " + (d.dir / "config.ini").string() + ": replacing it failed: not a regular file"), 1)
        << log.text();
}

// A choice that cannot be stored is said, with the file and the system's reason, so that
// the next start asking again is explained: a link into a missing folder, links that go
// round, a full disk.
TEST(Config, AFailedRewriteSaysWhy) {
    struct row { const char* what; const char* link_to; void (*fail)(); const char* reason; };
    const row rows[] = {
        {"a link into a missing folder", "missing/config.ini", [] {}, "No such file or directory"},
        {"links that go round", "config.ini", [] {}, "Too many levels of symbolic links"},
        {"a full disk", nullptr,
         [] {
             file_replace_ops.write = [](const void*, size_t, FILE*) {
                 errno = ENOSPC;
                 return size_t(0);
             };
         },
         "No space left on device"},
    };
    for (const row& r : rows) {
        config_dir d;
        d.write("[paths]\nrom=/old/bz.cue\n");
        const fs::path file = d.dir / "config.ini";
        if (r.link_to) {
            fs::remove(file);
            fs::create_symlink(r.link_to, file);
        }
        r.fail();
        bztest::log_capture log;
        config_set("paths", "rom", "/new/bz.cue");
        file_replace_reset();
        EXPECT_EQ(log.count("config file " + file.string() + ": replacing it failed: " + r.reason), 1)
            << r.what << "\n" << log.text();
    }
}

// A rewrite that fails at any step (a full disk, a failed flush or rename) keeps the old file
// as it was and leaves no temporary file.
TEST(Config, AFailedRewriteKeepsTheOldFile) {
    struct step { const char* what; void (*fail)(); };
    const step rows[] = {
        {"a full disk", [] { file_replace_ops.write = [](const void*, size_t size, FILE*) { return size - 1; }; }},
        {"a failed flush", [] { file_replace_ops.flush_to_disk = [](FILE*) { return -1; }; }},
        {"a failed rename", [] { file_replace_ops.replace = [](const char*, const char*) { return -1; }; }},
    };
    for (const step& r : rows) {
        config_dir d;
        d.write("[paths]\nrom=/old/bz.cue\n");
        r.fail();
        config_set("paths", "rom", "/new/bz.cue");
        file_replace_reset();
        EXPECT_EQ(d.read(), "[paths]\nrom=/old/bz.cue\n") << r.what;
        EXPECT_EQ(std::distance(fs::directory_iterator(d.dir), fs::directory_iterator()), 1) << r.what;
    }
}

}  // namespace
