// The command line: options into the settings globals, the rest into the start-up choices.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct startup_options {
    bool update_check = true;      // "--no-update-check" clears it
    int load_slot = 0;             // "--load-slot", 0 = none
    const char* disc_arg = nullptr;  // the last argument no option handled
    // Lines for the log once it is open: arguments that no option took or that an option
    // took as a value, and values read otherwise than they were written.
    std::vector<std::string> notes;
};

// The options that act at once while parsing (display options, WAV capture, input script).
// display and script return what the log should say about the value (nothing: all is well).
struct option_actions {
    std::function<std::string(const char* option, const char* value)> display;  // value may be null
    std::function<void(const char* path)> wav;
    std::function<std::vector<std::string>(const char* list)> script;
};

// Parses argv[1..argc-1] in order; settings are written into the globals of runtime/options.h.
void parse_options(int argc, char** argv, startup_options& out, const option_actions& actions);

// Every option's name, in the order the parser tries them.
std::vector<const char*> option_names();

