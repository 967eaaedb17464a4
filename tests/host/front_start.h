// The front end back at its start-up state, with the saves folder (and the log in it)
// in a fresh temporary folder that the caller removes.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/machine.h"
#include "host/audio_out.h"
#include "host/input.h"
#include "host/present.h"
#include "host/quicksave.h"
#include "host/window.h"
#include "runtime/log.h"
#include "runtime/options.h"
#include "runtime/run_state.h"
#include "runtime/folders.h"

inline std::filesystem::path start_front_end() {
    machine_reset();
    char tmpl[] = "/tmp/bz_host_XXXXXX";
    std::filesystem::path dir = mkdtemp(tmpl);
    std::snprintf(saves_dir, sizeof saves_dir, "%s", dir.c_str());
    log_open((dir / "recomp.log").c_str());
    return dir;
}

inline std::string read_whole_file(const std::filesystem::path& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        std::fclose(f);
    }
    return out;
}
