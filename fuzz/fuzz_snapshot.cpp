// A quick-save file loaded into a started machine. A load either succeeds or fails; after a
// failure the backup puts the machine back exactly as it was, as a quick load does. After a
// success the machine saves again, that save loads again, and the OS-9 service runs a few
// fields on it, so that no loaded state can hang the timers or overflow guest time.
//
// BZ_FUZZ_WRITE_SEED=folder writes two seeds there and exits: the started machine's own save
// and one of a machine with something in every table. scripts/extra-tests/fuzz.sh makes them
// afresh for every run, so they follow the snapshot format as it is.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

void sys(uint16_t code) { os9_dispatch(code, 0x2004); }

void guest_text(uint32_t at, const char* text) {
    for (size_t i = 0; text[i]; i++) guest_wb(at + uint32_t(i), uint8_t(text[i]));
    guest_wb(at + uint32_t(std::strlen(text)), 0);
}

uint32_t display_call(uint32_t fn, uint32_t d3 = 0, uint32_t d4 = 0, uint32_t d5 = 0, uint32_t d6 = 0) {
    cpu.d[2] = fn;
    cpu.d[3] = d3;
    cpu.d[4] = d4;
    cpu.d[5] = d5;
    cpu.d[6] = d6;
    return video_setstat(0x56);
}

// Pool blocks handed out and one returned, an event, a cyclic alarm, an open NVRAM file, a
// playing sound map and display tables that run, then a few fields.
void make_busy() {
    cpu.d[0] = 0x1000;
    sys(0x28);  // F$SRqMem
    const uint32_t first = cpu.a[2];
    cpu.d[0] = 0x2000;
    sys(0x28);
    cpu.d[0] = 0x1000;
    cpu.a[2] = first;
    sys(0x29);  // F$SRtMem: a hole before the second block
    guest_text(0x3000, "busy");
    cpu.a[0] = 0x3000;
    cpu.d[0] = 3; cpu.d[1] = 2; cpu.d[2] = 1; cpu.d[3] = 1;
    sys(0x53);  // Ev$Creat
    cpu.d[0] = 0; cpu.d[1] = 2; cpu.d[2] = 0x40; cpu.d[3] = 5;
    sys(0x56);  // F$Alarm, cyclic, every 5 ticks
    guest_text(0x3000, "/nvr/busy");
    cpu.a[0] = 0x3000;
    cpu.d[0] = 3;
    sys(0x83);  // I$Create

    cpu.d[2] = 0; cpu.d[3] = 0; cpu.d[4] = 8;
    if (audio_setstat(0x3B) == 0) {  // SM_Creat, 8 groups
        const uint32_t map = cpu.d[0], buffer = cpu.a[0];
        for (uint32_t i = 0; i < 8 * 128; i++) guest_wb(buffer + i, uint8_t(i * 37));
        cpu.d[2] = 1; cpu.d[3] = map; cpu.a[0] = 0x3100;
        audio_setstat(0x3B);  // SM_Out
    }

    display_call(0, 0, 2);  // DC_CrFCT, plane A, 2 instructions
    const uint32_t fct = cpu.d[0];
    display_call(4, fct, 0, 0xC0000303);
    display_call(4, fct, 1, 0x40300000);
    display_call(6, 0, 3, 1);  // an LCT of 3 lines
    display_call(10, 1, 1, 0, 0x83EBEB10);
    display_call(13, 1, 2, 1, 0);
    display_call(12, 1, 1, 0);
    display_call(14, 1, 0);
    for (int i = 0; i < 4; i++) {
        cpu.counter = cpu.deadline > cpu.counter ? cpu.deadline : cpu.counter;
        os9_service_timers();
    }
}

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
    if (const char* folder = std::getenv("BZ_FUZZ_WRITE_SEED")) {
        bzfuzz::write_file(std::string(folder) + "/started.sav", started.data(), started.size());
        make_busy();
        std::vector<uint8_t> busy = save();
        if (!load(busy)) std::abort();
        bzfuzz::write_file(std::string(folder) + "/busy.sav", busy.data(), busy.size());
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
