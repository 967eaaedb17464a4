// The kernel's snapshot section: its byte size, a round trip that restores every table,
// reopened NVRAM files, and damaged counts and indexes that fail the load.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "os9/io.h"
#include "os9/kernel.h"
#include "runtime/snapshot.h"
#include "tests/os9/kernel_fixture.h"
#include "tests/support/section_io.h"

namespace {

std::vector<uint8_t> save_section() { return bztest::save_section(os9_serialize); }
// bztest::load_section answers 0 for success, so the result is inverted here: true means the
// section was accepted.
bool load_section(const std::vector<uint8_t>& bytes) { return !bztest::load_section(os9_serialize, bytes); }

// Field offsets in a section whose free list has n blocks.
size_t processes_at(size_t n) { return 4 + 8 * n + 4; }
// Each offset builds on the one before it, so a table that changes size shifts every later field.
// With n = 3 the processes start at 32, this field is at 5856, line_event at 7272 and the module
// count at 10124.
size_t current_at(size_t n) { return processes_at(n) + 4 * 1456; }
size_t line_event_at(size_t n) { return current_at(n) + 4 + 16 * 32 + 4 + 16 * 56; }
size_t module_count_at(size_t n) { return line_event_at(n) + 4 + 32 + 64 * 44; }

TEST(KernelSnapshot, SizeWithThreeFreeBlocks) {
    kt::kernel_machine m;
    uint32_t a = os9_alloc_mem(0x100), b = os9_alloc_mem(0x100);
    // Stays allocated, so that the freed upper half of b remains a hole apart from the rest of the
    // pool.
    os9_alloc_mem(0x100);
    os9_free_mem(a, 0x100);
    os9_free_mem(b + 0x80, 0x80);  // a second hole, then the rest of the pool
    ASSERT_EQ(os9_free_list.size(), 3u);
    EXPECT_EQ(save_section().size(), 14732u);
}

TEST(KernelSnapshot, RoundTripRestoresTheTables) {
    kt::kernel_machine m;
    os9_alloc_mem(0x2000);
    os9_queue_signal(1, 0x42);
    os9_new_event("ev", 5);
    os9_register_module("mod", 0x150000, 0x80);
    std::vector<uint8_t> saved = save_section();

    // Everything changed from here to the load must be undone by it: a second signal would leave
    // queued at 2, and the module lookup needs the old count back.
    os9_alloc_mem(0x4000);
    os9_queue_signal(1, 0x43);
    line_event = nullptr;
    os9_module_count = 0;
    ASSERT_TRUE(load_section(saved));
    EXPECT_EQ(save_section(), saved);
    EXPECT_EQ(os9_processes[MAIN_SLOT].queued, 1u);
    ASSERT_NE(line_event, nullptr);
    EXPECT_STREQ(line_event->name, "line_event");
    EXPECT_NE(os9_find_module("MOD"), nullptr);
}

TEST(KernelSnapshot, NvramPathReopensAtItsPosition) {
    kt::kernel_machine m;
    int32_t p = os9_open_path("/nvr/snap", 3, true);
    ASSERT_GE(p, 3);
    std::fwrite(std::string(64, 'x').data(), 1, 64, os9_paths[p].host);
    // The position to restore lies inside the 64 bytes, neither at the start nor at the end, so a
    // file merely reopened or opened for appending would not pass.
    std::fseek(os9_paths[p].host, 40, SEEK_SET);
    std::vector<uint8_t> saved = save_section();
    std::fseek(os9_paths[p].host, 0, SEEK_SET);
    ASSERT_TRUE(load_section(saved));
    ASSERT_NE(os9_paths[p].host, nullptr);
    EXPECT_EQ(std::ftell(os9_paths[p].host), 40);
}

TEST(KernelSnapshot, NoLineEventStaysNone) {
    kt::kernel_machine m;
    line_event = nullptr;
    std::vector<uint8_t> saved = save_section();
    // Points at slot 0 before the load, so a saved "none" that came back as index 0, or was
    // skipped, would show.
    line_event = &os9_events[0];
    ASSERT_TRUE(load_section(saved));
    EXPECT_EQ(line_event, nullptr);
}

TEST(KernelSnapshot, DamagedSectionsFail) {
    kt::kernel_machine m;
    std::vector<uint8_t> good = save_section();
    // The offsets below hold only for a section saved with this same number of free blocks.
    size_t n = os9_free_list.size();
    struct damage { const char* what; size_t at; uint32_t value; };
    const damage rows[] = {
        {"free list longer than the stream", 0, 0x10000000},
        {"queued signals beyond the queue", processes_at(n) + 264, 65},
        {"context depth beyond the stack", processes_at(n) + 1432, 17},
        {"current process out of range", current_at(n), 4},
        {"line_event out of range", line_event_at(n), 16},
        {"module count beyond the directory", module_count_at(n), 65},
    };
    for (const damage& d : rows) {
        std::vector<uint8_t> bad = good;
        put_le32(bad.data() + d.at, d.value);
        EXPECT_FALSE(load_section(bad)) << d.what;
        // Whatever was read, indexes stay inside the tables.
        EXPECT_LE(os9_module_count, uint32_t(MODULE_SLOTS)) << d.what;
        EXPECT_TRUE(line_event == nullptr || (line_event >= os9_events && line_event < os9_events + EVENT_SLOTS));
        // A failed load may have replaced some tables already, so the good section is loaded again
        // before the next row.
        ASSERT_TRUE(load_section(good));
    }
    // One missing byte at the very end must fail too, although every count and index before it is
    // valid.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    EXPECT_FALSE(load_section(truncated));
}

}  // namespace
