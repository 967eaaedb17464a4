// What the program's log says, before the disc search, about arguments and config.ini lines
// that it takes otherwise than they read: the program itself is started with them, beside
// a config.ini of its own and without a disc, and its log is read.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {
namespace fs = std::filesystem;

const std::string SEE = "; the options are listed in README.md";
const std::string SEE_KEYS = "; the keys are listed in README.md";

// The program, linked (or copied) into a folder of its own so that config.ini and the saves
// folder are the test's; started headless from another folder with the arguments given.
struct started {
    int status = -1;
    std::vector<std::string> notes;  // the log's lines between the version line and the disc search
    std::string log;
};

started start(const std::vector<std::string>& args, const std::string& config) {
    bztest::temp_dir d;
    const std::string program = d.dir("prog") + "/brimblezorbo-hd";
    std::error_code linked;
    fs::create_hard_link(fs::path(BZ_BINARY_DIR) / "brimblezorbo-hd", program, linked);
    if (linked) fs::copy_file(fs::path(BZ_BINARY_DIR) / "brimblezorbo-hd", program);
    if (!config.empty()) std::ofstream(d.path + "/prog/config.ini", std::ios::binary) << config;
    const std::string work = d.dir("work");

    std::vector<std::string> all = {program, "--headless", "--no-update-check"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    started s;
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        if (null < 0 || chdir(work.c_str()) != 0) _exit(127);
        dup2(null, 1);
        dup2(null, 2);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int raw = 0;
    if (child > 0 && waitpid(child, &raw, 0) == child && WIFEXITED(raw)) s.status = WEXITSTATUS(raw);
    std::ifstream f(d.path + "/prog/saves/recomp.log", std::ios::binary);
    std::stringstream text;
    text << f.rdbuf();
    s.log = text.str();
    std::istringstream lines(s.log);
    std::string line;
    std::getline(lines, line);  // the version
    while (std::getline(lines, line) && line.rfind("disc ", 0) != 0) s.notes.push_back(line);
    // The search's own line comes after the notes: without it they were not before it.
    if (line.rfind("disc ", 0) != 0) s.notes.push_back("(no disc search)");
    return s;
}

struct row {
    std::vector<std::string> args;
    std::vector<std::string> notes;
    std::string config = "";
};

void expect_notes(const std::vector<row>& rows) {
    for (const row& r : rows) {
        started s = start(r.args, r.config);
        std::string args;
        for (const std::string& a : r.args) args += " " + a.substr(0, 60);
        EXPECT_EQ(s.status, 1) << args;
        EXPECT_EQ(s.notes, r.notes) << args << "\n" << s.log;
    }
}

std::string entries(int n) {
    std::string list;
    for (int i = 0; i < n; i++) list += std::to_string(i) + ":D,";
    return list;
}

TEST(StartupNotes, ArgumentsTakenOtherwiseThanTheyReadAreNamed) {
    expect_notes({
        // An option's name as the value of the option before it.
        {{"--wav", "--headless", "missing.cue"}, {"--wav: \"--headless\" is taken as its value, not as an option" + SEE}},
        {{"--script", "--frames", "missing.cue"},
         {"--script: \"--frames\" is taken as its value, not as an option" + SEE}},
        {{"--frames", "--turbo", "missing.cue"},
         {"--frames: \"--turbo\" is taken as its value (read as 0), not as an option" + SEE}},
        // Window sizes.
        {{"--size", "abc", "missing.cue"},
         {"--size: \"abc\" is not WIDTHxHEIGHT with both above 0; the window takes its default size" + SEE}},
        {{"--size", "1280X960", "missing.cue"},
         {"--size: \"1280X960\" is not WIDTHxHEIGHT with both above 0; the window is 1280 x 720" + SEE}},
        {{"--size", "0x480", "missing.cue"},
         {"--size: \"0x480\" is not WIDTHxHEIGHT with both above 0; the window takes its default size" + SEE}},
        {{"--size", "-640x480", "missing.cue"},
         {"--size: \"-640x480\" is not WIDTHxHEIGHT with both above 0; the window takes its default size" + SEE}},
        // Script entries.
        {{"--script", "1:R,2:s", "missing.cue"},
         {"--script: entry \"2:s\" is read as field 2, key \"s\", for 6 fields: \"s\" is no key" + SEE}},
        {{"--script", "abc", "missing.cue"},
         {"--script: entry \"abc\" is read as field 0, key \"a\", for 6 fields: it has no field number, \"a\" is no "
          "key, the list ends at \"bc\"" + SEE}},
        {{"--script", "60R30,100:1", "missing.cue"},
         {"--script: entry \"60R30\" is read as field 60, key \"R\", for 6 fields: the list ends at \"30,100:1\"" +
          SEE}},
        {{"--script", "5:D:x", "missing.cue"},
         {"--script: entry \"5:D:x\" is read as field 5, key \"D\", for 0 fields: it has no count after the colon "
          "that follows its key, the list ends at \"x\"" + SEE}},
        {{"--script", entries(250), "--script", entries(7) + "9:U", "missing.cue"},
         {"--script: \"6:D,9:U\" is not read: the script is full with 256 entries" + SEE}},
        // Trace addresses.
        {{"--trace-func", "100052,main", "missing.cue"},
         {"--trace-func: \"main\" is not an address; read as 0, and the list ends there" + SEE}},
        {{"--trace-func", "100052,,11a1f0;2", "missing.cue"},
         {"--trace-func: \"\" is not an address; read as 0" + SEE,
          "--trace-func: the list ends at \";2\", which is not read" + SEE}},
        // Numbers outside what they stand for.
        {{"--load-slot", "11", "missing.cue"}, {"--load-slot: 11 is not a slot (1 to 10): no slot is loaded" + SEE}},
        {{"--load-slot", "0", "missing.cue"}, {"--load-slot: 0 is not a slot (1 to 10): no slot is loaded" + SEE}},
        {{"--frames", "-5", "missing.cue"}, {"--frames: -5 is below 0: the run ends after its first field" + SEE}},
        // A path that a later one replaces.
        {{"first.cue", "--turbo", "missing.cue"},
         {"\"first.cue\" is ignored; \"missing.cue\" is the disc image path (the last argument that no option takes)" +
          SEE}},
        // A very long argument is cut inside its quotes; the explanation stays whole.
        {{"--" + std::string(2000, 'x')},
         {"\"--" + std::string(198, 'x') + "...\" is not an option and is taken as the disc image path" + SEE}},
        // Used as they should be: nothing to say.
        {{"--frames", "60", "--size", "640x480", "--size", "1280", "--script", "60:R:30,120:S,5", "--trace-func",
          "100052,0x11a1f0", "--load-slot", "10", "missing.cue"},
         {}},
    });
}

TEST(StartupNotes, ConfigLinesTheLookupsPassOverAreNamed) {
    expect_notes({
        {{"missing.cue"},
         {"config.ini line 2: \"rom = /discs/bz.cue\" is not read as rom: blanks stand between the key and \"=\"" +
              SEE_KEYS,
          "config.ini line 4: \"\tSKIP\t=v1.0.4\" is not read as skip: blanks stand between the key and \"=\"" +
              SEE_KEYS},
         "[paths]\nrom = /discs/bz.cue\n[update]\n\tSKIP\t=v1.0.4\nrom=missing.cue\n"},
        {{"missing.cue"},
         {"config.ini line 2: check=\"yes\" is neither 0 nor 1; read as 0: the update check is off" + SEE_KEYS},
         "[update]\ncheck=yes\ncheck=1\n"},
        {{"missing.cue"}, {"config.ini line 1: check=\"2\" is neither 0 nor 1; read as 2: the update check runs" + SEE_KEYS},
         "check=2\n"},
        {{"missing.cue"}, {"config.ini line 1: check=\"\" is neither 0 nor 1; read as 0: the update check is off" + SEE_KEYS},
         "check=\n"},
        // Keys as the lookups find them, and keys the program does not read.
        {{"missing.cue"}, {}, "  ROM=/discs/bz.cue\ncheck=0\nskip=v1\nroms = x\nnotes = mine\n"},
    });
}

}  // namespace
