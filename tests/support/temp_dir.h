// A fresh folder under the system's temporary folder, removed with everything in it.
#pragma once
#include <string>
#include <vector>

namespace bztest {

struct temp_dir {
    std::string path;
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    // path + "/" + rel, creating the parent folders of rel.
    std::string file(const std::string& rel) const;
    // Creates the folder path + "/" + rel (and its parents) and returns its path.
    std::string dir(const std::string& rel) const;
    // The names in the folder that begin with '.', as replaced files' temporaries do.
    std::vector<std::string> hidden() const;
};

}  // namespace bztest
