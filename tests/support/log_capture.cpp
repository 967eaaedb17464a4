/*
 * Sends the log to capture.log inside the object's own temp_dir; every query reads that whole file
 * again from disk.
 */
#include "tests/support/log_capture.h"

#include <fstream>
#include <sstream>

#include "runtime/log.h"

namespace bztest {

log_capture::log_capture() { log_open(dir.file("capture.log").c_str()); }

log_capture::~log_capture() { log_close(); }

std::string log_capture::text() const {
    std::ifstream in(dir.path + "/capture.log", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace bztest
