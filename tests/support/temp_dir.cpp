/*
 * Claims a randomly named folder, hands out paths below it, and deletes the whole tree when the
 * object goes.
 */
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace bztest {

temp_dir::temp_dir() {
    std::random_device rd;
    for (;;) {
        fs::path p = fs::temp_directory_path() / ("bztest-" + std::to_string(rd()));
        // False when the name already exists, so the loop draws another number and never takes
        // over a folder it did not make.
        if (fs::create_directory(p)) {
            path = p.string();
            return;
        }
    }
}

temp_dir::~temp_dir() {
    // With an error code a failed removal is dropped; a throw from a destructor would end the
    // program.
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::string temp_dir::file(const std::string& rel) const {
    // rel must be relative: joining an absolute path would discard the folder's own.
    fs::path p = fs::path(path) / rel;
    fs::create_directories(p.parent_path());
    return p.string();
}

std::string temp_dir::dir(const std::string& rel) const {
    fs::path p = fs::path(path) / rel;
    fs::create_directories(p);
    return p.string();
}

std::vector<std::string> temp_dir::hidden() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path)) {
        std::string name = e.path().filename().string();
        if (name[0] == '.') names.push_back(name);
    }
    return names;
}

}  // namespace bztest
