#include "app/entry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/command_line.h"
#include "app/config.h"
#include "app/machine.h"
#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/disc.h"
#include "cdi/video.h"
#include "host/frontend.h"
#include "host/platform.h"
#include "host/quicksave.h"
#include "host/system_signals.h"
#include "host/update.h"
#include "os9/os9.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/file_replace.h"
#include "runtime/host_file.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/options.h"
#include "runtime/folders.h"
#include "runtime/version.h"

namespace {

const char* const NOT_FOUND =
    "Could not find the Brimble Zorbo disc image.\n\nSet rom= in config.ini next to the program, put the "
    ".bin/.cue in a 'rom' folder next to it, or pass the path to the .cue or .bin as an argument.";

// Sets both folders; returns why they fell back to the working folder when the program's
// path does not fit them whole (empty when it does). The log does not exist yet.
std::string set_folders() {
    // Room for more than the folders hold, so that a path too long is told from none.
    char exe[4096];
    size_t n = platform().program_path(exe, sizeof exe);
    const char* cut = n >= 1 ? std::strrchr(exe, PATH_SEPARATOR) : nullptr;
    std::string dir = cut ? std::string(exe, size_t(cut - exe)) : ".";
    std::string saves = dir + "/saves";
    std::string why;
    // A cut path would put every file in some other folder.
    if (n >= sizeof exe_dir)
        why = "program path too long (" + std::to_string(n) + " characters, at most " +
              std::to_string(sizeof exe_dir - 1) + ")";
    else if (saves.size() >= sizeof saves_dir)
        why = "program folder too long (" + std::to_string(dir.size()) + " characters, at most " +
              std::to_string(sizeof saves_dir - 1 - std::strlen("/saves")) + " for its saves folder)";
    if (!why.empty()) {
        dir = ".";
        saves = "./saves";
    }
    std::snprintf(exe_dir, sizeof exe_dir, "%s", dir.c_str());
    std::snprintf(saves_dir, sizeof saves_dir, "%s", saves.c_str());
    return why;
}

// Makes the saves folder; why it cannot be used, empty when it can. Every file of the run
// goes there, the log first: a folder that takes no file keeps nothing, which would show
// only as saves failing later.
std::string make_saves_folder(const char* log_path) {
    namespace fs = std::filesystem;
    std::error_code made, ec;
    fs::create_directory(saves_dir, made);
    fs::file_status s = fs::status(saves_dir, ec);
    if (!fs::is_directory(s)) {
        if (fs::exists(s)) return std::make_error_code(std::errc::not_a_directory).message();
        return (made && made != std::errc::file_exists ? made : ec ? ec : made).message();
    }
    // A folder may refuse new files (read-only); the log is the first one made there. An
    // existing log that cannot be opened is its own trouble, not the folder's.
    if (fs::exists(fs::symlink_status(log_path, ec))) return {};
    FILE* probe = open_regular_file(log_path, "a");
    if (!probe) return std::strerror(errno);
    std::fclose(probe);
    return {};
}

}  // namespace

bool replaced_in_saves_folder(const std::string& name) {
    if (name.rfind("nvr_", 0) == 0 || name == "settings.ini" || name == "settings_hd.ini") return true;
    char slot[600];
    for (int n = 1; n <= 10; n++) {
        quick_slot_path(n, slot, sizeof slot);
        const char* file = std::strrchr(slot, '/');
        if (file && name == file + 1) return true;
    }
    return false;
}

int choose_startup_disc(const char* disc_arg, char* out, unsigned size) {
    if (disc_arg) return locate_disc_image(disc_arg, out, size);
    const char* rom = config_get("rom");
    if (rom && *rom && locate_disc_image(rom, out, size) == 0) return 0;
    if (locate_disc_image(nullptr, out, size) == 0) return 0;
    while (!headless) {
        char chosen[1024];
        if (choose_disc_image(chosen, sizeof chosen) != 0) break;
        if (locate_disc_image(chosen, out, size) == 0) return 0;
        platform_message_box("That file is not a CD-i disc image (a .cue, or a .bin with raw 2352-byte sectors).",
                             "Brimble Zorbo", message_box_warning);
    }
    return -1;
}

int host_main(int argc, char** argv) {
    // Before any file is opened: "--wav" opens its file while the options are parsed.
    hold_standard_descriptors();
    watch_system_close_requests();
    machine_connect();
    startup_options opts;
    option_actions actions;
    actions.display = [](const char* option, const char* value) { return apply_display_option(option, value); };
    // The log does not exist yet: what the capture has to say waits for it.
    actions.wav = [&opts](const char* path) {
        std::string note = wav_capture_open(path);
        if (!note.empty()) opts.notes.push_back(note);
    };
    actions.script = [](const char* list) { return parse_input_script(list); };
    parse_options(argc, argv, opts, actions);

    std::string folders_fell_back = set_folders();
    char log_path[600];
    std::snprintf(log_path, sizeof log_path, "%s/recomp.log", saves_dir);
    std::string saves_unusable = make_saves_folder(log_path);
    log_open(log_path);
    log_msg(1, "Brimble Zorbo %s", BZ_VERSION);
    if (!saves_unusable.empty())
        log_msg(1, "saves folder %s cannot be used (%s): the log and the saves are not kept", saves_dir,
                saves_unusable.c_str());
    if (!folders_fell_back.empty()) log_msg(1, "%s: the working folder stands in for it", folders_fell_back.c_str());
    for (const std::string& note : opts.notes) log_msg(1, "%s", note.c_str());
    // What killed runs left half-written in the saves folder and beside config.ini.
    remove_stale_replacements(saves_dir, replaced_in_saves_folder);
    config_load(exe_dir);
    remove_stale_replacements_of(config_path());

    if (!headless && opts.update_check && check_for_update(exe_dir, {config_get, config_set})) return 0;

    char disc[1024];
    if (choose_startup_disc(opts.disc_arg, disc, sizeof disc) != 0) fatal_error("%s", NOT_FOUND);
    log_msg(1, "disc image: %s", disc);
    if (disc_open(disc) != 0) fatal_error("failed to open disc image %s", disc);

    guest_memory_init();
    build_dispatch_index();
    os9_init();
    window_create();
    video_init();
    audio_init();
    cdfm_reset();
    os9_init_timers();

    const disc_file_entry* main_module = disc_file_find("cdi_brimble");
    if (!main_module)
        fatal_error("program module '%s' not found on the disc (is this the right game?)", "cdi_brimble");
    os9_check_main_module_size(main_module->size);
    uint8_t* buf = nullptr;
    uint32_t size = 0;
    if (disc_read_file(main_module, &buf, &size) != 0) fatal_error("failed to read program module '%s'", "cdi_brimble");
    os9_start_main_module(buf, size);
    std::free(buf);
    os9_init_timers();
    if (opts.load_slot) load_slot_at_start(opts.load_slot);
    run_guest();
    return 0;
}
