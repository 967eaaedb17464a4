// Real-time play and sound maps driven the way the guest drives them: paths opened and
// set-status calls made through the kernel, sectors and map ends run by the OS-9 service,
// signals found in the process's queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/disc.h"
#include "os9/kernel.h"
#include "tests/cdfm/cdfm_fixture.h"
#include "tests/os9/kernel_fixture.h"
#include "tests/support/disc_builder.h"

using namespace cdfmtest;

namespace {

struct kernel_devices : kt::kernel_machine {
    explicit kernel_devices(bztest::disc_builder& b) {
        std::string image = dir.file("k.bin");
        b.write(image);
        EXPECT_EQ(disc_open(image.c_str()), 0);
        os9_init_timers();
    }
    ~kernel_devices() {
        cdfm_reset();
        audio_reset();
    }
    uint32_t io(uint16_t code, uint32_t d0, uint32_t d1, uint32_t a0 = 0) {
        cpu.d[0] = d0;
        cpu.d[1] = d1;
        cpu.a[0] = a0;
        kt::sys(code);
        return cpu.c ? cpu.d[1] & 0xFFFF : 0;
    }
    int open(const char* name) {
        bztest::poke_string(0x3000, name);
        return io(0x84, 1, 0, 0x3000) ? -1 : int(cpu.d[0]);
    }
    // Runs the service at each deadline up to guest time t.
    void run_until(int64_t t) {
        while (cpu.deadline <= t) {
            cpu.counter = cpu.deadline;
            os9_service();
        }
        cpu.counter = t;
    }
    std::vector<uint32_t> queued() const {
        const os9_process& p = os9_processes[MAIN_SLOT];
        return std::vector<uint32_t>(p.signal_queue, p.signal_queue + p.queued);
    }
};

TEST(KernelPlay, SectorsArriveOnePerPeriodWithTheirSignals) {
    bztest::disc_builder b;
    b.add_rt_file(b.root(), "movie.rtf",
                  {rt_sector::video(0, pattern(0)), rt_sector::video(0, pattern(1), bztest::SM_TRIGGER),
                   rt_sector::data_sector(1, pattern(2), bztest::SM_EOR), rt_sector::video(0, pattern(3))},
                  {.fnum = 1});
    kernel_devices k(b);
    int path = k.open("/cd/movie.rtf");
    ASSERT_GE(path, 3);
    write_pcb({.signal = 0x80, .records = 1, .chan = 3});
    write_pcl(0x11000, 0x10, 0, 0x20000, 2);
    guest_wl(VIDEO_CIL, 0x11000);
    ASSERT_EQ(k.io(0x8e, uint32_t(path), 0x2D, PCB), 0u);

    k.run_until(SECTOR_PERIOD - 1);
    EXPECT_EQ(pcl_cnt(0x11000), 0u);
    k.run_until(SECTOR_PERIOD);
    EXPECT_EQ(pcl_cnt(0x11000), 2324u);
    EXPECT_TRUE(k.queued().empty());
    k.run_until(2 * SECTOR_PERIOD);
    EXPECT_EQ(k.queued(), (std::vector<uint32_t>{0x10, 0x80}));
    // The third sector ends the only record: the finish signal, and no fourth sector.
    k.run_until(4 * SECTOR_PERIOD);
    EXPECT_EQ(k.queued(), (std::vector<uint32_t>{0x10, 0x80, 0x80}));
    EXPECT_EQ(guest_rb(PCB), 1u);
    ASSERT_EQ(k.io(0x8d, uint32_t(path), 5), 0u);
    EXPECT_EQ(cpu.d[2], 3u * 2048) << "the position follows the play";
}

TEST(KernelPlay, SoundMapEndsFromTheServiceAndAFullPoolAnswers207) {
    bztest::disc_builder b;
    b.add_file(b.root(), "x", std::vector<uint8_t>(4));
    kernel_devices k(b);
    int ap = k.open("/ap");
    ASSERT_GE(ap, 3);
    cpu.d[2] = 0;
    cpu.d[3] = 2;
    cpu.d[4] = 1;
    ASSERT_EQ(k.io(0x8e, uint32_t(ap), 0x3B), 0u);
    const uint32_t id = cpu.d[0], buffer = cpu.a[0];
    EXPECT_GE(buffer, POOL_START);
    guest_ww(0x5000, 0xFFFF);
    guest_ww(0x5002, 0x2A);
    cpu.d[2] = 1;
    cpu.d[3] = id;
    ASSERT_EQ(k.io(0x8e, uint32_t(ap), 0x3B, 0x5000), 0u);
    EXPECT_EQ(cpu.deadline, sm_end_cycle()) << "the map's end is the next deadline";
    k.run_until(sm_end_cycle());
    EXPECT_EQ(k.queued(), (std::vector<uint32_t>{0x2A}));
    EXPECT_EQ(guest_rw(0x5000), 1u);

    // Two maps of 65,535 groups (8 MB each) do not both fit in the pool.
    const uint32_t high_before = os9_mem_high;
    cpu.d[2] = 0;
    cpu.d[3] = 2;
    cpu.d[4] = 0xFFFF;
    ASSERT_EQ(k.io(0x8e, uint32_t(ap), 0x3B), 0u);
    cpu.d[2] = 0;
    cpu.d[4] = 0xFFFF;
    EXPECT_EQ(k.io(0x8e, uint32_t(ap), 0x3B), 207u);
    EXPECT_GT(os9_mem_high, high_before);
    // The failed call gave its descriptor back: a small map still fits and takes id 3.
    cpu.d[2] = 0;
    cpu.d[4] = 1;
    ASSERT_EQ(k.io(0x8e, uint32_t(ap), 0x3B), 0u);
    EXPECT_EQ(cpu.d[0], 3u);
}

}  // namespace
