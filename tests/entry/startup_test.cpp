// Start-up: which disc-image candidates are tried in which order, with a scripted file
// dialog and message box, and the fatal paths of the program entry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/machine.h"
#include "app/config.h"
#include "app/entry.h"
#include "host/platform.h"
#include "runtime/options.h"
#include "runtime/run_state.h"
#include "runtime/folders.h"
#include "tests/support/disc_builder.h"
#include "tests/support/ended_process.h"
#include "tests/support/temp_dir.h"

namespace {

std::deque<std::string> dialog_answers;  // "" = cancel
int dialogs;
std::vector<std::string> boxes;

int scripted_dialog(char* out, size_t size, const char*) {
    dialogs++;
    if (dialog_answers.empty() || dialog_answers.front().empty()) {
        if (!dialog_answers.empty()) dialog_answers.pop_front();
        return -1;
    }
    std::snprintf(out, size, "%s", dialog_answers.front().c_str());
    dialog_answers.pop_front();
    return 0;
}
void recorded_box(const char* text, const char*, message_box_kind kind) {
    boxes.push_back(std::string(kind == message_box_warning ? "warning: " : "info: ") + text);
}

struct startup_fixture : ::testing::Test {
    bztest::temp_dir dir;
    platform_backend scripted;
    std::string old_cwd;
    void SetUp() override {
        machine_reset();
        scripted = headless_backend();
        scripted.open_file_dialog = scripted_dialog;
        scripted.message_box = recorded_box;
        platform_override = &scripted;
        dialogs = 0;
        boxes.clear();
        dialog_answers.clear();
        old_cwd = std::filesystem::current_path().string();
        std::filesystem::current_path(dir.dir("work/a/b/c/d/e"));  // the folder search climbs from here
        std::snprintf(exe_dir, sizeof exe_dir, "%s", dir.dir("prog").c_str());
        config_load(exe_dir);
    }
    void TearDown() override {
        platform_override = nullptr;
        std::filesystem::current_path(old_cwd);
    }
    std::string make_disc(const std::string& rel) {
        bztest::disc_builder b;
        b.add_file(b.root(), "cdi_brimble", std::vector<uint8_t>(64, 0));
        std::string path = dir.file(rel);
        b.write(path);
        return path;
    }
    std::string not_a_disc(const std::string& rel) {
        std::string path = dir.file(rel);
        std::ofstream(path) << "not a disc";
        return path;
    }
};

TEST_F(startup_fixture, ArgumentIsTheOnlyCandidate) {
    make_disc("prog/rom/game.bin");  // would be found by the search
    config_set("paths", "rom", make_disc("elsewhere/rom.bin").c_str());
    config_load(exe_dir);
    char out[1024];
    EXPECT_EQ(choose_startup_disc(not_a_disc("x.bin").c_str(), out, sizeof out), -1);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(startup_fixture, RomThenFolderSearchThenDialog) {
    char out[1024];
    // A rom naming a missing file falls back to the folder search.
    config_set("paths", "rom", (dir.path + "/missing.cue").c_str());
    config_load(exe_dir);
    std::string found = make_disc("prog/rom/game.bin");
    ASSERT_EQ(choose_startup_disc(nullptr, out, sizeof out), 0);
    EXPECT_EQ(std::filesystem::canonical(out), std::filesystem::canonical(found));
    EXPECT_EQ(dialogs, 0);

    // A good rom wins over the search.
    std::string rom = make_disc("elsewhere/rom.bin");
    config_set("paths", "rom", rom.c_str());
    config_load(exe_dir);
    ASSERT_EQ(choose_startup_disc(nullptr, out, sizeof out), 0);
    EXPECT_EQ(std::string(out), rom);
}

TEST_F(startup_fixture, DialogRepeatsUntilADiscOrACancel) {
    char out[1024];
    std::string bad = not_a_disc("bad.bin"), good = make_disc("chosen/good.bin");
    dialog_answers = {bad, good};
    ASSERT_EQ(choose_startup_disc(nullptr, out, sizeof out), 0);
    EXPECT_EQ(std::string(out), good);
    EXPECT_EQ(dialogs, 2);
    ASSERT_EQ(boxes.size(), 3u);  // information, warning, information
    EXPECT_EQ(boxes[1], "warning: That file is not a CD-i disc image (a .cue, or a .bin with raw 2352-byte sectors).");
    EXPECT_STREQ(config_get("rom"), good.c_str());

    dialog_answers = {""};
    config_set("paths", "rom", "");
    EXPECT_EQ(choose_startup_disc(nullptr, out, sizeof out), -1);
}

TEST_F(startup_fixture, HeadlessNeverAsks) {
    headless = 1;
    char out[1024];
    dialog_answers = {make_disc("chosen/good.bin")};
    EXPECT_EQ(choose_startup_disc(nullptr, out, sizeof out), -1);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(boxes.empty());
}

// Start-up in a folder with no disc anywhere, the dialog cancelled.
void start_without_a_disc() {
    bztest::temp_dir d;
    std::filesystem::current_path(d.dir("a/b/c/d/e"));
    static platform_backend scripted = headless_backend();
    scripted.open_file_dialog = scripted_dialog;
    scripted.message_box = recorded_box;
    platform_override = &scripted;
    dialog_answers = {""};
    char arg0[] = "brimblezorbo-hd", arg1[] = "--no-update-check";
    char* argv[] = {arg0, arg1, nullptr};
    host_main(2, argv);
}

TEST(StartupDeath, CancelledDialogIsTheNotFoundFatal) {
    EXPECT_EXIT(start_without_a_disc(), ::testing::ExitedWithCode(1), "Could not find the Brimble Zorbo disc image.");
}

// The program at a path the test chooses; start-up then ends without a disc.
std::string program_at;
size_t scripted_program_path(char* out, size_t size) {
    if (program_at.size() >= size) return 0;
    std::snprintf(out, size, "%s", program_at.c_str());
    return program_at.size();
}
void start_from(const std::string& program, std::vector<std::string> args = {}) {
    program_at = program;
    static platform_backend scripted = headless_backend();
    scripted.program_path = scripted_program_path;
    platform_override = &scripted;
    args.insert(args.begin(), {"bz", "--headless", "--no-update-check"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    host_main(int(args.size()), argv.data());
}

std::string read_text(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A program folder whose saves folder would not fit whole (507 characters: "saves" would
// be cut to "sav"), or a program path beyond its 511 characters: the working folder stands
// in, and the log says why.
TEST(StartupFolders, AFolderTooLongFallsBackToTheWorkingFolderAndSaysSo) {
    struct row { size_t folder_length; std::string logged; };
    const row rows[] = {
        {507, "program folder too long (507 characters, at most 505 for its saves folder): "
              "the working folder stands in for it"},
        {509, "program path too long (512 characters, at most 511): the working folder stands in for it"},
    };
    for (const row& r : rows) {
        bztest::temp_dir d;
        // Three names below the temporary folder make up the length.
        const size_t rest = r.folder_length - d.path.size() - 3;
        std::string folder = d.path + "/" + std::string(rest / 3, 'f') + "/" + std::string(rest / 3, 'g') + "/" +
                             std::string(rest - 2 * (rest / 3), 'h');
        ASSERT_EQ(folder.size(), r.folder_length);
        std::filesystem::create_directories(folder);
        std::string work = d.dir("work");
        std::string old_cwd = std::filesystem::current_path().string();
        std::filesystem::current_path(work);
        EXPECT_EXIT(start_from(folder + "/bz"), ::testing::ExitedWithCode(1), "Could not find") << r.folder_length;
        std::filesystem::current_path(old_cwd);
        EXPECT_NE(read_text(work + "/saves/recomp.log").find(r.logged), std::string::npos)
            << read_text(work + "/saves/recomp.log");
        // Nothing was made in the long folder, under a cut name or any other.
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << r.folder_length;
    }
}

// The log names a mistyped option and a number it could not read before the disc search
// refuses the path that the mistake left.
TEST(StartupLog, AMistypedOptionIsNamedBeforeTheDiscSearch) {
    bztest::temp_dir d;
    const std::string program_dir = d.dir("prog");
    std::string old_cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(d.dir("work"));
    EXPECT_EXIT(start_from(program_dir + "/bz", {"--frame", "60", "--frames", "abc"}), ::testing::ExitedWithCode(1),
                "Could not find");
    std::filesystem::current_path(old_cwd);
    const std::string log = read_text(program_dir + "/saves/recomp.log");
    const size_t option = log.find("\"--frame\" is not an option and is ignored; \"60\" is the disc image path");
    const size_t number = log.find("--frames: \"abc\" is not a number; read as 0");
    const size_t search = log.find("disc candidate 60 refused");
    ASSERT_NE(search, std::string::npos) << log;
    EXPECT_LT(option, search) << log;
    EXPECT_LT(number, search) << log;
}

// The start-up clears what killed runs left: a replaced file's temporary in the saves folder
// and beside config.ini, and config.ini's older fixed one. Files that only look like them
// stay: a user's own, one for a file the program never replaces, a guest's NVRAM file.
TEST(StartupFolders, TheStartRemovesOnlyWhatEndedRunsLeftOfTheProgramsFiles) {
    bztest::temp_dir d;
    const std::string prog = d.dir("prog"), saves = d.dir("prog/saves"), dead = std::to_string(bztest::ended_process());
    struct row { std::string file; bool removed; };
    const row rows[] = {
        {"prog/.config.ini." + dead + "-0.tmp", true},
        {"prog/config.ini.tmp", true},
        {"prog/.notes.txt." + dead + "-0.tmp", false},
        {"prog/saves/.nvr_bz_save." + dead + "-3.tmp", true},
        {"prog/saves/.nvr_csd." + dead + "-0.tmp", true},
        {"prog/saves/.quicksave_10.sav." + dead + "-1.tmp", true},
        {"prog/saves/.settings_hd.ini." + dead + "-0.tmp", true},
        {"prog/saves/.settings.ini." + dead + "-0.tmp", true},
        {"prog/saves/.my notes." + dead + "-1.tmp", false},
        {"prog/saves/.quicksave_11.sav." + dead + "-1.tmp", false},
        {"prog/saves/.recomp.log." + dead + "-0.tmp", false},
        {"prog/saves/nvr_rec.tmp", false},
    };
    for (const row& r : rows) std::ofstream(d.file(r.file)) << "left behind";
    std::string work = d.dir("work"), old_cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(work);
    EXPECT_EXIT(start_from(prog + "/bz"), ::testing::ExitedWithCode(1), "Could not find");
    std::filesystem::current_path(old_cwd);
    for (const row& r : rows) EXPECT_EQ(!std::filesystem::exists(d.path + "/" + r.file), r.removed) << r.file;
}

}  // namespace
