// FIFOs made by a test, and a watchdog for them: a FIFO that nobody writes makes an open or
// read that waits on it wait for ever, so such a wait ends the test program within seconds
// (a failure) instead of at the area's timeout.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace bztest {

// Makes a FIFO at path (which must not exist); returns the path.
inline std::string make_fifo(const std::string& path) {
    if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + path);
    return path;
}

struct wait_watchdog {
    explicit wait_watchdog(unsigned seconds = 20) { alarm(seconds); }
    ~wait_watchdog() { alarm(0); }
    wait_watchdog(const wait_watchdog&) = delete;
    wait_watchdog& operator=(const wait_watchdog&) = delete;
};

}  // namespace bztest
