// Kernel start-up, the timer service and the OS-9 service.
#include "tests/os9/kernel_fixture.h"

namespace {
using namespace kt;

// Device entry points that record which work ran, in order.
std::string device_log;
// The cycle at which the current sound map ends. INT64_MAX means that none is playing, so it never
// becomes the nearest deadline.
int64_t sound_end = INT64_MAX;
int64_t rec_sm_end_cycle() { return sound_end; }
// Handling the end also disarms it; otherwise the same time would still be due on the next pass.
void rec_sm_check_end() {
    device_log += "S";
    sound_end = INT64_MAX;
}
void rec_play_sector() { device_log += "c"; }
// A field also notes how many signals process 1 has queued at that moment.
void rec_video_field() { device_log += "v" + std::to_string(os9_processes[MAIN_SLOT].queued); }
void rec_audio_pump() { device_log += "a"; }

// A machine with the recording devices in place of real ones. The order matters: the base class
// sets up the kernel, then the devices are installed and the counter goes to 0, and the timers
// start last, so that their first times count from 0. The destructor takes the recorders out again
// for the tests that follow.
struct recording_machine : kernel_machine {
    recording_machine() {
        device_log.clear();
        sound_end = INT64_MAX;
        os9_devices = {rec_sm_end_cycle, rec_sm_check_end, rec_play_sector, rec_video_field, rec_audio_pump};
        cpu.counter = 0;
        os9_init_timers();
    }
    ~recording_machine() { os9_devices_reset(); }
};

TEST(KernelStart, InitWritesTheCsdGlobalsLineEventAndProcessOne) {
    kernel_machine m;
    std::ifstream f(m.dir.file("nvr_csd"), std::ios::binary);
    std::string csd((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(csd,
              "0::RV=\"1.1\":\r1:/cd:SP#27:\r2:/ap:AD#27:\r3:/vid:PL#2:LI=\"525\":TV:\r4:/nvr:SZ#8:\r"
              "5:/ptr:CL=\"d\":\r6:CDDRIVE:SK#3:\r8:MONITOR:LI=\"525\":\r");
    EXPECT_EQ(csd.size(), 128u);

    EXPECT_EQ(guest_rl(0), 0x1000u);
    EXPECT_EQ(guest_rw(0x100e), 100u);
    EXPECT_EQ(guest_rl(0x103c), 0x1300u);
    EXPECT_EQ(guest_rl(0x1040), 0x1300u);
    EXPECT_EQ(guest_rl(0x107c), 0x10u);
    // The byte sum covers the whole 1 KB of globals. The longs 0x1300 add 0x13 each, so a total
    // equal to the four known fields shows that the other bytes are 0.
    uint32_t sum = 0;
    for (uint32_t a = 0x1000; a < 0x1400; a++) sum += guest_rb(a);
    EXPECT_EQ(sum, 100u + 0x13 + 0x13 + 0x10);

    ASSERT_NE(line_event, nullptr);
    EXPECT_STREQ(line_event->name, "line_event");
    EXPECT_EQ(line_event->value, 0);
    EXPECT_EQ(os9_current_slot, MAIN_SLOT);
    EXPECT_EQ(os9_current_pid, 1u);
    EXPECT_EQ(os9_processes[MAIN_SLOT].pid, 1u);
    EXPECT_EQ(os9_free_list.size(), 1u);
    EXPECT_EQ(os9_free_list[0].start, 0x140000u);
}

TEST(KernelStart, InitGoesOnWithoutASavesFolder) {
    // The path must be set before os9_init, which is why it is called by hand here on a machine
    // without a kernel.
    std::snprintf(saves_dir, sizeof saves_dir, "%s", "/nonexistent/folder");
    bztest::fresh_machine m;
    os9_init();
    EXPECT_NE(line_event, nullptr);
}

// One second is 4,000,000 units. Sectors come 75 times a second, every 53,333 units, and fields 60
// times, every 66,666. The deadline is the nearer of the two: 53333, then 66666, then the second
// sector at 106666.
TEST(TimerService, SectorsAndFieldsRunAtTheirRates) {
    recording_machine m;
    EXPECT_EQ(cpu.deadline, 53333);
    cpu.counter = 53333;
    os9_service_timers();
    EXPECT_EQ(device_log, "c");
    EXPECT_EQ(cpu.deadline, 66666);
    cpu.counter = 66666;
    os9_service_timers();
    EXPECT_EQ(device_log, "cv0a");
    EXPECT_EQ(cpu.deadline, 106666);
    EXPECT_EQ(line_event->pulses, 1u);
    EXPECT_EQ(line_event->pulse_value, 1);
    EXPECT_EQ(line_event->value, 0);
}

// By 200000 three sectors are due (53333, 106666, 159999) and three fields (66666, 133332,
// 199998). They alternate in the log instead of running as two groups. The next times are 213332
// and 266664, so no period is lost. The long at 0x1054 counts ticks: 200000 / 40000 = 5.
TEST(TimerService, ALongJumpCatchesUpOneSectorAndOneFieldPerPass) {
    recording_machine m;
    cpu.counter = 200000;
    os9_service_timers();
    EXPECT_EQ(device_log, "cv0acv0acv0a");
    EXPECT_EQ(cpu.deadline, 213332);
    EXPECT_EQ(os9_timers.next_field, 266664);
    EXPECT_EQ(guest_rl(0x1054), 5u);
    EXPECT_EQ(line_event->pulses, 3u);
}

TEST(TimerService, SoundMapEndsComeFirstAndAlarmsAfterTheField) {
    recording_machine m;
    sound_end = 60000;
    cpu.counter = 0;
    cpu.d[0] = 0; cpu.d[1] = 1; cpu.d[2] = 9; cpu.d[3] = 1;
    sys(0x56);
    os9_alarms[0].due = 66666;  // due with the field
    // At counter 0 no device is due; this pass just works out the deadline again with the changed
    // alarm and the sound map.
    os9_service_timers();
    EXPECT_EQ(cpu.deadline, 53333);
    cpu.counter = 53333;
    os9_service_timers();
    EXPECT_EQ(cpu.deadline, 60000);  // the sound map ends before the field
    cpu.counter = 66666;
    os9_service_timers();
    // The field noted 0 queued signals, and one is queued afterwards, which fixes the order of the
    // two although both were due at 66666.
    EXPECT_EQ(device_log, "cSv0a");  // the alarm fired after the field
    EXPECT_EQ(os9_processes[MAIN_SLOT].queued, 1u);
    EXPECT_EQ(os9_alarms[0].in_use, 0u);
}

TEST(TimerService, FieldPulseEndsALineEventWait) {
    recording_machine m;
    bztest::poke_string(0x4000, "line_event");
    cpu.a[0] = 0x4000;
    cpu.d[1] = 0;
    sys(0x53);
    uint32_t id = cpu.d[0];
    EXPECT_EQ(id, 0x10001u);
    // The registers are loaded anew for each attempt, as a blocked call is repeated from its trap.
    // The range is [1, 1] while the event's value stays 0, so a pulse of 1 is what ends the wait.
    auto wait = [&] {
        cpu.d[0] = id; cpu.d[1] = 4; cpu.d[2] = 1; cpu.d[3] = 1;
        return sys(0x53);
    };
    EXPECT_EQ(wait(), TRAP_PC);
    EXPECT_EQ(cpu.counter, 53333);
    // The service at 53333 handles a sector, which does not pulse the event, so a second round up
    // to the field at 66666 is needed.
    os9_service_timers();
    EXPECT_EQ(wait(), TRAP_PC);
    EXPECT_EQ(cpu.counter, 66666);
    os9_service_timers();
    EXPECT_EQ(wait(), PC_AFTER);
    EXPECT_EQ(cpu.d[1], 1u);
    EXPECT_EQ(line_event->value, 0);
}

// The field pulses the slot of "line_event": deleted and created again there, the event is
// pulsed again, so a game that re-creates it does not wait for ever.
TEST(TimerService, ALineEventCreatedAgainIsPulsedAgain) {
    recording_machine m;
    bztest::poke_string(0x4000, "line_event");
    cpu.a[0] = 0x4000;
    cpu.d[1] = 3;  // Ev$Delet
    sys(0x53);
    ASSERT_EQ(cpu.c, 0);
    cpu.a[0] = 0x4000;
    cpu.d[0] = 0; cpu.d[1] = 2; cpu.d[2] = 0; cpu.d[3] = 0;  // Ev$Creat
    sys(0x53);
    uint32_t id = cpu.d[0];
    ASSERT_EQ(id, 0x10001u);  // the slot it had
    int services = 0;
    for (;;) {
        cpu.d[0] = id; cpu.d[1] = 4; cpu.d[2] = 1; cpu.d[3] = 1;
        if (sys(0x53) == PC_AFTER) break;
        // The limit turns a missing pulse into a failed test instead of an endless loop. Two
        // services are enough: the sector at 53333 and the field at 66666.
        ASSERT_LT(++services, 4);
        os9_service_timers();
    }
    EXPECT_EQ(cpu.d[1], 1u);
    EXPECT_EQ(cpu.counter, 66666);
}

// One call of os9_service does both halves: the alarm falls due at 40000 and queues signal 0x44,
// then the signal is delivered. The interrupted address is kept in the first context.
TEST(TimerService, ServiceDeliversTheFirstQueuedSignal) {
    recording_machine m;
    cpu.a[0] = 0x0e4000;
    sys(0x09);
    cpu.counter = 0;
    cpu.d[0] = 0; cpu.d[1] = 1; cpu.d[2] = 0x44; cpu.d[3] = 1;
    sys(0x56);
    cpu.pc = 0x0e1000;
    cpu.counter = 40000;
    os9_service();
    EXPECT_EQ(cpu.pc, 0x0e4000u);
    EXPECT_EQ(cpu.d[1], 0x44u);
    EXPECT_EQ(os9_processes[MAIN_SLOT].contexts[0].pc, 0x0e1000u);
}

TEST(TimerService, ASleepRunsThroughTheServiceUntilItsWakeTime) {
    recording_machine m;
    cpu.counter = 0;
    int services = 0;
    cpu.d[0] = 10;  // 400,000 units
    while (sys(0x0a) == TRAP_PC) {
        ASSERT_LT(++services, 100);
        os9_service();
        // D0 is given again for the repeat, yet the sleep does not start over: the final counter
        // is 400000, not later.
        cpu.d[0] = 10;
    }
    EXPECT_EQ(cpu.counter, 400000);
    EXPECT_EQ(cpu.d[0], 0u);
    // Six fields fit into the sleep, the last at 6 * 66666 = 399996.
    EXPECT_EQ(line_event->pulses, 6u);
}

}  // namespace
