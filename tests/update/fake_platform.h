// A scripted stand-in for the update check's system calls: the answer it gets, the
// button the user presses, the files that exist; it records what the check asked for.
#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/update_platform.h"

namespace fake {
struct platform_t {
    std::optional<std::string> answer;  // none: https_get fails
    update_choice button = update_choice_cancel;
    std::set<std::string> files;
    int start_result = 0;
    std::string program_path = "/opt/bz/brimblezorbo-hd";
    unsigned long pid = 4242;

    struct request { std::string host, path; };
    std::vector<request> requests;
    std::vector<std::string> boxes;     // caption + "|" + text
    struct start { std::string arguments, folder; };
    std::vector<start> starts;
    std::vector<std::string> opened;
};
extern platform_t platform;
void reset();
}  // namespace fake
