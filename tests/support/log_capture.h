// Captures what log_msg writes while it is alive (through the log file).
#pragma once
#include <string>

#include "tests/support/temp_dir.h"

namespace bztest {

struct log_capture {
    temp_dir dir;
    log_capture();
    ~log_capture();
    // Everything logged so far.
    std::string text() const;
    bool contains(const std::string& s) const { return text().find(s) != std::string::npos; }
    // How many times s was logged.
    int count(const std::string& s) const {
        const std::string t = text();
        int n = 0;
        for (size_t at = t.find(s); at != std::string::npos; at = t.find(s, at + s.size())) n++;
        return n;
    }
};

}  // namespace bztest
