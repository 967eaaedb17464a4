// The command line: options into the settings globals, the rest into the start-up choices.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct startup_options {
    bool update_check = true;      // "--no-update-check" clears it
    int load_slot = 0;             // "--load-slot", 0 = none
    const char* disc_arg = nullptr;  // the last argument no option handled
    // Lines for the log once it is open: arguments that look like options but that no option
    // took, and number values that are no number.
    std::vector<std::string> notes;
};

// The options that act at once while parsing (display options, WAV capture, input script).
struct option_actions {
    std::function<void(const char* option, const char* value)> display;  // value may be null
    std::function<void(const char* path)> wav;
    std::function<void(const char* list)> script;
};

// Parses argv[1..argc-1] in order; settings are written into the globals of runtime/options.h.
void parse_options(int argc, char** argv, startup_options& out, const option_actions& actions);

// Every option's name, in the order the parser tries them.
std::vector<const char*> option_names();

