// Shared by the fuzz targets: a scratch folder for the files a parser reads, and a fatal
// stop that unwinds instead of ending the process.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/log.h"

namespace bzfuzz {

struct fatal_stop : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline void catch_fatal() {
    fatal_hook = [](const char* message) { throw fatal_stop(message); };
}

// A fresh folder under the system's temporary folder, made once per process.
inline const std::string& scratch() {
    static std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/bzfuzz.XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back(0);
        if (!mkdtemp(buf.data())) std::abort();
        return std::string(buf.data());
    }();
    return dir;
}

inline void write_file(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

}  // namespace bzfuzz
