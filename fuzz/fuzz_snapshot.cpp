// A quick-save file loaded into a started machine. A load either succeeds or fails; after a
// failure the backup puts the machine back exactly as it was, as a quick load does. After a
// success the machine saves again, that save loads again, and the OS-9 service runs a few
// fields on it, so that no loaded state can hang the timers or overflow guest time.
//
// BZ_FUZZ_WRITE_SEED=path writes the started machine's own save there and exits: the seed,
// which scripts/extra-tests/fuzz.sh makes afresh for every run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/machine.h"
#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/video.h"
#include "fuzz/fuzz_support.h"
#include "os9/os9.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/folders.h"
#include "runtime/options.h"
#include "runtime/snapshot.h"
#include "tests/support/section_io.h"

namespace {

std::vector<uint8_t> started;

std::vector<uint8_t> save() { return bztest::save_section(snapshot_state); }

bool load(const std::vector<uint8_t>& bytes) { return !bztest::load_section(snapshot_state, bytes); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    machine_connect();
    std::snprintf(saves_dir, sizeof saves_dir, "%s", bzfuzz::scratch().c_str());
    headless = 1;
    turbo = 1;
    interpret_all = 1;
    guest_memory_init();
    guest_cpu_reset();
    build_dispatch_index();
    os9_init();
    video_init();
    audio_init();
    cdfm_reset();
    os9_init_timers();
    bzfuzz::catch_fatal();
    started = save();
    if (!load(started)) std::abort();  // its own save always loads
    if (const char* seed = std::getenv("BZ_FUZZ_WRITE_SEED")) {
        bzfuzz::write_file(seed, started.data(), started.size());
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (load(std::vector<uint8_t>(data, data + size))) {
        if (!load(save())) std::abort();  // what loaded saves and loads again
        for (int i = 0; i < 8; i++) {
            cpu.counter = cpu.deadline > cpu.counter ? cpu.deadline : cpu.counter;
            os9_service_timers();
        }
    }
    if (!load(started) || save() != started) std::abort();
    return 0;
}
