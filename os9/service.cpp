// Kernel start-up, the device timers and the OS-9 service that the run loop calls
// whenever guest time reaches the next deadline.
#include <cstdio>
#include <cstring>

#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/device_hooks.h"
#include "cdi/video.h"
#include "os9/io.h"
#include "os9/kernel.h"
#include "runtime/file_replace.h"
#include "runtime/folders.h"
#include "runtime/host_file.h"
#include "runtime/log.h"

// At their start values even before os9_init_timers, so an early service cannot spin.
os9_timer_state os9_timers = {FIELD_PERIOD, SECTOR_PERIOD, FIELD_PERIOD, SECTOR_PERIOD};
os9_device_calls os9_devices = {sm_end_cycle, sm_check_end, play_sector, video_field, audio_pump};

void os9_devices_reset() { os9_devices = {sm_end_cycle, sm_check_end, play_sector, video_field, audio_pump}; }

void os9_tables_reset() {
    std::memset(os9_processes, 0, sizeof os9_processes);
    os9_set_current(-1);
    os9_child = os9_child_state{};
    os9_next_pid = 2;
    std::memset(os9_modules, 0, sizeof os9_modules);
    os9_module_count = 0;
    std::memset(os9_events, 0, sizeof os9_events);
    line_event = nullptr;
    std::memset(os9_alarms, 0, sizeof os9_alarms);
    os9_next_alarm_id = 1;
    os9_timers = {FIELD_PERIOD, SECTOR_PERIOD, FIELD_PERIOD, SECTOR_PERIOD};
    os9_devices_reset();
    os9_unimplemented_reset();
}

// The CSD the game reads through "/nvr": eight lines, each ended by a CR alone.
static const char csd_text[] =
    "0::RV=\"1.1\":\r" "1:/cd:SP#27:\r" "2:/ap:AD#27:\r" "3:/vid:PL#2:LI=\"525\":TV:\r"
    "4:/nvr:SZ#8:\r" "5:/ptr:CL=\"d\":\r" "6:CDDRIVE:SK#3:\r" "8:MONITOR:LI=\"525\":\r";
constexpr size_t CSD_SIZE = sizeof csd_text - 1;

bool os9_csd_from_kernel;

const char* os9_csd_text(size_t* size) {
    *size = CSD_SIZE;
    return csd_text;
}

// Whether the CSD file holds exactly the lines.
static bool csd_file_whole(const char* path) {
    FILE* f = open_regular_file(path, "rb");
    if (!f) return false;
    char back[CSD_SIZE + 1];
    size_t n = std::fread(back, 1, sizeof back, f);
    std::fclose(f);
    return n == CSD_SIZE && std::memcmp(back, csd_text, CSD_SIZE) == 0;
}

// Without the lines the game finds none of its devices, so a saves folder that cannot hold
// them (read-only, full) makes "/nvr/csd" read the kernel's own copy. Another copy of the
// program may be reading the file: it is written only when it does not hold the lines, and
// then replaced whole, never cut; something other than a file under its name stays.
static void write_csd_file() {
    char path[600];
    std::snprintf(path, sizeof path, "%s/nvr_%s", saves_dir, "csd");
    const char* why = nullptr;
    if (!csd_file_whole(path))
        why = replace_file(path, csd_text, CSD_SIZE) != 0 ? replace_failure_reason()
              : !csd_file_whole(path)                    ? "it reads back otherwise"
                                                         : nullptr;
    os9_csd_from_kernel = why != nullptr;
    if (why)
        log_msg(1, "CSD file %s could not be written whole: %s; /nvr/csd reads the kernel's own lines", path, why);
}

void os9_connect() {
    core_hooks.syscall = os9_dispatch;
    core_hooks.service = os9_service;
    device_kernel.queue_signal = os9_queue_signal;
    device_kernel.alloc_mem = [](uint32_t size) { return os9_alloc_mem(size); };
    device_kernel.free_mem = os9_free_mem;
    device_kernel.caller_pid = [] { return os9_current_pid; };
}

void os9_reset() {
    os9_tables_reset();
    os9_csd_from_kernel = false;
    os9_pool_reset();
    os9_paths_init();
}

void os9_init() {
    os9_tables_reset();
    os9_pool_reset();
    write_csd_file();
    std::memset(guest_ptr(0x1000), 0, 0x400);
    guest_wl(0x000000, 0x00001000);
    guest_ww(0x00100e, 100);
    guest_wl(0x00103c, 0x00001300);
    guest_wl(0x001040, 0x00001300);
    guest_wl(0x00107c, 0x00000010);
    line_event = os9_new_event("line_event", 0);
    os9_processes[MAIN_SLOT].in_use = 1;
    os9_processes[MAIN_SLOT].pid = 1;
    os9_set_current(MAIN_SLOT);
    os9_paths_init();
}

void os9_init_timers() {
    os9_timers.field_period = FIELD_PERIOD;
    os9_timers.sector_period = SECTOR_PERIOD;
    os9_timers.next_field = FIELD_PERIOD;
    os9_timers.next_sector = SECTOR_PERIOD;
    cpu.deadline = SECTOR_PERIOD;
}

void os9_service_timers() {
    guest_wl(0x1054, uint32_t(cpu.counter / TICK_UNITS));
    bool fired;
    do {
        fired = false;
        if (cpu.counter >= os9_devices.sm_end_cycle()) {
            os9_devices.sm_check_end();
            fired = true;
        }
        if (cpu.counter >= os9_timers.next_sector) {
            os9_timers.next_sector += os9_timers.sector_period;
            os9_devices.play_sector();
            fired = true;
        }
        if (cpu.counter >= os9_timers.next_field) {
            os9_timers.next_field += os9_timers.field_period;
            os9_devices.video_field();
            os9_devices.audio_pump();
            if (line_event) {
                line_event->pulses++;
                line_event->pulse_value = 1;
            }
            fired = true;
        }
        os9_fire_alarms();
    } while (fired);
    int64_t next = os9_timers.next_field < os9_timers.next_sector ? os9_timers.next_field : os9_timers.next_sector;
    for (const os9_alarm& a : os9_alarms)
        if (a.in_use && a.due < next) next = a.due;
    int64_t sound_end = os9_devices.sm_end_cycle();
    if (sound_end < next) next = sound_end;
    cpu.deadline = next;
}

void os9_service() {
    os9_service_timers();
    os9_deliver_signal();
}
