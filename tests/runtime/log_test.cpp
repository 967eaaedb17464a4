// The log file's name in the saves folder may hold something other than a file: the run
// goes on with the log on standard error, without waiting on it or writing into it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "runtime/log.h"
#include "tests/support/fifo.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(Log, SomethingOtherThanAFileUnderItsNameIsNotOpened) {
    bztest::temp_dir dir;
    const std::string fifo = bztest::make_fifo(dir.file("recomp.log"));
    bztest::wait_watchdog watchdog;
    log_open(fifo.c_str());  // no reader: a plain open would wait for one for ever
    log_msg(1, "goes on");
    log_close();

    // With a reader at the other end nothing reaches it either.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    log_open(fifo.c_str());
    log_msg(1, "not into the pipe");
    log_close();
    char c;
    EXPECT_LE(read(reader, &c, 1), 0);
    close(reader);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));

    const std::string folder = dir.dir("saves/recomp.log");
    log_open(folder.c_str());
    log_msg(1, "goes on");
    log_close();
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
