// Quick saves, the load backup and run-ahead on a running machine: the kernel, the devices
// and an interpreted guest program that counts and sleeps, driven by the real run loop.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/device_hooks.h"
#include "cdi/video.h"
#include "runtime/file_replace.h"
#include "host/frontend.h"
#include "host/osd.h"
#include "app/machine.h"
#include "host/quicksave.h"
#include "os9/kernel.h"
#include "runtime/dispatch.h"
#include "runtime/options.h"
#include "runtime/run_state.h"
#include "runtime/folders.h"
#include "runtime/snapshot.h"
#include "tests/support/fifo.h"
#include "tests/support/log_capture.h"
#include "tests/support/machine.h"
#include "tests/support/section_io.h"
#include "tests/support/temp_dir.h"

namespace {

// A program module: count at $2000, sleep one tick, again.
std::vector<uint8_t> counting_module() {
    std::vector<uint8_t> m(0x80, 0);
    auto w16 = [&](size_t at, uint16_t v) { m[at] = uint8_t(v >> 8); m[at + 1] = uint8_t(v); };
    auto w32 = [&](size_t at, uint32_t v) { w16(at, uint16_t(v >> 16)); w16(at + 2, uint16_t(v)); };
    w16(0x00, 0x4afc);
    w32(0x04, 0x80);    // size
    w32(0x0c, 0x70);    // name
    w32(0x30, 0x48);    // entry
    w32(0x38, 0x100);   // data
    w32(0x3c, 0x400);   // stack
    w32(0x40, 0x60);    // initialised data
    w32(0x44, 0x68);    // references
    const uint16_t code[] = {0x52b9, 0x0000, 0x2000,  // addq.l #1,$2000
                             0x7001,                  // moveq #1,d0
                             0x4e40, 0x000a,          // F$Sleep
                             0x60f2};                 // bra.s start
    for (size_t i = 0; i < sizeof code / 2; i++) w16(0x48 + 2 * i, code[i]);
    w32(0x60, 0); w32(0x64, 0);  // no initialised bytes
    // two empty reference lists at 0x68
    const char* name = "counter";
    for (size_t i = 0; name[i]; i++) m[0x70 + i] = uint8_t(name[i]);
    return m;
}

struct running_machine : bztest::fresh_machine {
    bztest::temp_dir dir;
    running_machine() : bztest::fresh_machine(0) {
        std::snprintf(saves_dir, sizeof saves_dir, "%s", dir.path.c_str());
        headless = 1;
        turbo = 1;
        interpret_all = 1;  // the main module's code is not recompiled
        os9_init();
        audio_init();
        os9_init_timers();
        std::vector<uint8_t> mod = counting_module();
        os9_start_main_module(mod.data(), mod.size());
        os9_init_timers();
        run_depth = 1;
    }
    ~running_machine() { run_depth = 0; }
    // The top-level run loop until n more fields of guest time have run (run-ahead passes
    // move video_field_count too, guest time they roll back).
    void fields(int n) {
        int64_t target = cpu.counter + int64_t(n) * FIELD_PERIOD;
        while (cpu.counter < target) run_guest_step(true);
    }
    std::string slot_file(int slot) {
        char path[600];
        quick_slot_path(slot, path, sizeof path);
        return path;
    }
};

std::vector<uint8_t> save_machine() { return bztest::save_section(snapshot_state); }

std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
void write_all(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
}

TEST(Snapshot, WholeMachineReSavesIdentically) {
    running_machine m;
    m.fields(5);
    ASSERT_GT(guest_rl(0x2000), 0u);
    std::vector<uint8_t> first = save_machine();
    ASSERT_GE(first.size(), 8u);
    EXPECT_EQ(std::string(first.begin(), first.begin() + 4), "1SZB");
    m.fields(3);
    snapshot_stream s;
    snapshot_begin_load(&s, first.data(), first.size());
    snapshot_state(&s);
    EXPECT_FALSE(s.failed);
    snapshot_free(&s);
    EXPECT_EQ(save_machine(), first);
}

TEST(QuickSave, SaveThenLoadInOneFieldRunsInOrder) {
    running_machine m;
    m.fields(3);
    uint32_t count_at_save = guest_rl(0x2000);
    request_action(action_load);
    request_action(action_save);
    handle_pending_actions();
    EXPECT_STREQ(osd_message.text, "Loaded slot 1");
    EXPECT_EQ(guest_rl(0x2000), count_at_save);
    m.fields(4);
    EXPECT_GT(guest_rl(0x2000), count_at_save);
    request_action(action_load);
    handle_pending_actions();
    EXPECT_EQ(guest_rl(0x2000), count_at_save);
}

TEST(QuickSave, DamagedFilesFailAndLeaveTheMachineAsItWas) {
    running_machine m;
    m.fields(3);
    // A cyclic alarm, due within its period, in the first slot.
    os9_alarms[0] = os9_alarm{1, 1, 1, 0x99, cpu.counter + 1000, 40000};
    request_action(action_save);
    handle_pending_actions();
    ASSERT_STREQ(osd_message.text, "Saved slot 1");
    std::vector<uint8_t> good = read_all(m.slot_file(1));
    m.fields(2);

    struct damage { const char* what; std::vector<uint8_t> bytes; };
    std::vector<damage> rows;
    rows.push_back({"bad magic", good});
    rows.back().bytes[0] ^= 0xff;
    rows.push_back({"truncated by one byte", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    rows.push_back({"memory top above 16 MB", good});
    put_le32(rows.back().bytes.data() + 8 + 104, 0x1000001);
    rows.push_back({"bad end marker", good});
    rows.back().bytes[good.size() - 1] ^= 0x5a;
    rows.push_back({"one extra byte", good});
    rows.back().bytes.push_back(0);
    // Guest time and the timers: the CPU block's counter and deadline, the kernel
    // section's alarms and device timers.
    const size_t counter_at = 8 + 80, deadline_at = 8 + 88, top_at = 8 + 104;
    const size_t kernel_at = top_at + 4 + get_le32(good.data() + top_at);
    const size_t alarms_at = kernel_at + 4 + 8 * get_le32(good.data() + kernel_at) + 4 + 4 * 1456 + 4;
    const size_t timers_at = alarms_at + 16 * 32 + 4 + 16 * 56 + 4;
    const int64_t counter = int64_t(get_le64(good.data() + counter_at));
    struct field64 { const char* what; size_t at; int64_t value; };
    const field64 fields64[] = {
        {"negative counter", counter_at, -1},
        {"counter beyond its range", counter_at, COUNTER_LIMIT + 1},
        {"deadline a field and more ahead", deadline_at, counter + FIELD_PERIOD + 1},
        {"deadline far behind", deadline_at, counter - 1000000000},
        {"next field far behind", timers_at, counter - 1000000000},
        {"next sector far ahead", timers_at + 8, counter + 1000000000},
        {"field period of 1", timers_at + 16, 1},
        {"sector period of 0", timers_at + 24, 0},
        {"cyclic alarm far behind", alarms_at + 16, counter - 1000000000},
        {"alarm period of -1", alarms_at + 24, -1},
        {"one-shot alarm beyond the longest alarm time", alarms_at + 24, 0},
    };
    for (const field64& f : fields64) {
        rows.push_back({f.what, good});
        put_le64(rows.back().bytes.data() + f.at, uint64_t(f.value));
    }
    put_le64(rows.back().bytes.data() + alarms_at + 16, uint64_t(counter + int64_t(0xFFFFFFFFu) * 40000 + 1));
    // The CPU block: a pc, a stack or status bits that no run reaches. One byte of the pc
    // (at 0x4a) moves it out of the module into memory that holds no code.
    const size_t pc_at = 8 + 64, a7_at = 8 + 60;
    const uint32_t pc = get_le32(good.data() + pc_at), top = get_le32(good.data() + top_at);
    ASSERT_EQ(good[0x4a], 0x10);
    struct byte_change { const char* what; size_t at; uint8_t value; };
    const byte_change bytes[] = {
        {"the pc moved out of the module", 0x4a, 0x0e}, {"X flag of 2", 8 + 68, 2},
        {"a status bit the 68000 lacks", 8 + 73, 0x40}, {"event pending of 2", 8 + 96, 2},
    };
    for (const byte_change& b : bytes) {
        rows.push_back({b.what, good});
        rows.back().bytes[b.at] = b.value;
    }
    struct field32 { const char* what; size_t at; uint32_t value; };
    const field32 fields32[] = {
        {"odd pc", pc_at, pc + 1},
        {"pc beyond 16 MB", pc_at, pc | 0x24000000},
        {"stack beyond the memory held", a7_at, top + 2},
    };
    for (const field32& f : fields32) {
        rows.push_back({f.what, good});
        put_le32(rows.back().bytes.data() + f.at, f.value);
    }
    std::vector<uint8_t> noise(good.size());
    uint32_t x = 12345;
    for (uint8_t& b : noise) b = uint8_t((x = x * 1103515245u + 12345u) >> 16);
    rows.push_back({"random bytes", noise});
    std::vector<uint8_t> header_then_noise = noise;
    std::copy(good.begin(), good.begin() + 8, header_then_noise.begin());
    rows.push_back({"a valid header, then random bytes", header_then_noise});

    for (const damage& d : rows) {
        write_all(m.slot_file(1), d.bytes);
        bztest::machine_state before = bztest::capture_state();
        std::vector<uint8_t> machine_before = save_machine();
        request_action(action_load);
        handle_pending_actions();
        EXPECT_STREQ(osd_message.text, "Slot 1: not a valid save") << d.what;
        EXPECT_EQ(bztest::capture_state(), before) << d.what;
        EXPECT_EQ(save_machine(), machine_before) << d.what;
    }
}

// A pc that the recompiled code has no entry for (a save made with everything interpreted)
// would end the run at once: the save is refused instead.
TEST(QuickSave, APcWithoutARecompiledEntryIsNoSave) {
    running_machine m;
    m.fields(2);
    request_action(action_save);
    handle_pending_actions();
    ASSERT_TRUE(in_recompiled_range(cpu.pc));
    interpret_all = 0;
    bztest::machine_state before = bztest::capture_state();
    request_action(action_load);
    handle_pending_actions();
    EXPECT_STREQ(osd_message.text, "Slot 1: not a valid save");
    EXPECT_EQ(bztest::capture_state(), before);
    interpret_all = 1;
    request_action(action_load);
    handle_pending_actions();
    EXPECT_STREQ(osd_message.text, "Loaded slot 1");
}

// Code the game loaded into memory it asked for runs in the interpreter, and a field can
// end there: such a save loads, and run-ahead restores it every field.
TEST(QuickSave, APcInCodeLoadedIntoPoolMemoryIsASave) {
    running_machine m;
    m.fields(2);
    const uint32_t block = os9_alloc_mem(16);
    ASSERT_NE(block, 0u);
    const uint16_t loop[] = {0x52b9, 0x0000, 0x2000,  // addq.l #1,$2000
                             0x60f8};                 // bra.s loop
    for (size_t i = 0; i < 4; i++) guest_ww(block + 2 * uint32_t(i), loop[i]);
    cpu.pc = block;
    m.fields(2);
    ASSERT_GE(cpu.pc, block);
    ASSERT_LT(cpu.pc, block + 8);
    request_action(action_save);
    handle_pending_actions();
    ASSERT_STREQ(osd_message.text, "Saved slot 1");
    request_action(action_load);
    handle_pending_actions();
    EXPECT_STREQ(osd_message.text, "Loaded slot 1");
    run_ahead_frames = 2;
    uint32_t count = guest_rl(0x2000);
    m.fields(3);
    run_ahead_frames = 1;
    EXPECT_GT(guest_rl(0x2000), count);
    EXPECT_GE(cpu.pc, block);
    EXPECT_LT(cpu.pc, block + 8);
}

// A FIFO in place of a slot's file is no save: it fills the slot, loads as "not a valid
// save" at once, from a key or from "--load-slot", and the game goes on. A save into it
// fails and says why, and the FIFO stays.
TEST(QuickSave, AFifoInASlotIsNoSave) {
    running_machine m;
    m.fields(2);
    bztest::make_fifo(m.slot_file(1));
    bztest::wait_watchdog watchdog;
    quick_slot = 10;
    request_action(action_next_slot);
    handle_pending_actions();
    EXPECT_STREQ(osd_message.text, "Slot 1");
    bztest::machine_state before = bztest::capture_state();
    request_action(action_load);
    handle_pending_actions();
    EXPECT_STREQ(osd_message.text, "Slot 1: not a valid save");
    EXPECT_EQ(bztest::capture_state(), before);
    uint32_t count = guest_rl(0x2000);
    m.fields(2);
    EXPECT_GT(guest_rl(0x2000), count);
    run_depth = 0;
    load_slot_at_start(1);
    EXPECT_STREQ(osd_message.text, "Slot 1: not a valid save");
    run_depth = 1;
    bztest::log_capture log;
    request_action(action_save);
    handle_pending_actions();
    EXPECT_STREQ(osd_message.text, "Slot 1: save failed");
    EXPECT_TRUE(std::filesystem::is_fifo(m.slot_file(1)));
    EXPECT_TRUE(log.contains("Quick-save file " + m.slot_file(1) + ": saving it failed: not a regular file")) << log.text();
}

TEST(QuickSave, SlotsMessagesAndRefusals) {
    running_machine m;
    quick_slot = 10;
    request_action(action_next_slot);
    handle_pending_actions();
    EXPECT_EQ(quick_slot, 1);
    EXPECT_STREQ(osd_message.text, "Slot 1 (empty)");
    request_action(action_load);
    handle_pending_actions();
    EXPECT_STREQ(osd_message.text, "Slot 1 is empty");

    run_depth = 2;
    request_action(action_save);
    handle_pending_actions();
    EXPECT_STREQ(osd_message.text, "Can't save now");
    run_depth = 1;
    os9_child.state = 1;
    request_action(action_load);
    handle_pending_actions();
    EXPECT_STREQ(osd_message.text, "Can't load now");
    os9_child.state = 0;

    struct toggle { int action; const char* message; };
    run_ahead_frames = 3;
    const toggle rows[] = {
        {action_run_ahead, "Run-ahead off"},
        {action_run_ahead, "Run-ahead 1 frame"},
        {action_run_ahead, "Run-ahead 2 frames"},
        {action_invincibility, "Invincibility on"},
        {action_invincibility, "Invincibility off"},
        {action_interpolation, "Sprite interpolation off"},  // HD build default on, inverted
        {action_interpolation, "Sprite interpolation on"},
    };
    for (const toggle& t : rows) {
        request_action(t.action);
        handle_pending_actions();
        EXPECT_STREQ(osd_message.text, t.message);
    }
    run_ahead_frames = 0;
}

TEST(QuickSave, AFailedWriteKeepsThePreviousSave) {
    running_machine m;
    request_action(action_save);
    handle_pending_actions();
    std::vector<uint8_t> old_save = read_all(m.slot_file(1));
    ASSERT_FALSE(old_save.empty());
    // A file-size limit below a save's size makes the system refuse the write itself.
    struct rlimit was;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    struct rlimit small = was;
    small.rlim_cur = 4096;
    void (*was_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    bztest::log_capture log;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    m.fields(2);
    request_action(action_save);
    handle_pending_actions();
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, was_handler);
    EXPECT_STREQ(osd_message.text, "Slot 1: save failed");
    EXPECT_TRUE(log.contains("Quick-save file " + m.slot_file(1) + ": saving it failed: File too large")) << log.text();
    EXPECT_EQ(read_all(m.slot_file(1)), old_save);
    EXPECT_TRUE(m.dir.hidden().empty());
}

// Each step of the replacement that fails keeps the old save; the log names the slot's
// file and the system's reason.
TEST(QuickSave, AFailedStepOfTheReplacementKeepsThePreviousSave) {
    struct step { const char* what; void (*fail)(); const char* reason; };
    const step rows[] = {
        {"a full disk", [] { file_replace_ops.write = [](const void*, size_t size, FILE*) { errno = ENOSPC; return size / 2; }; }, "No space left on device"},
        {"a failed flush", [] { file_replace_ops.flush_to_disk = [](FILE*) { errno = EIO; return -1; }; }, "Input/output error"},
        {"a failed rename", [] { file_replace_ops.replace = [](const char*, const char*) { errno = EACCES; return -1; }; }, "Permission denied"},
        {"no saves folder", [] { std::strcat(saves_dir, "/missing"); }, "No such file or directory"},
    };
    for (const step& r : rows) {
        running_machine m;
        request_action(action_save);
        handle_pending_actions();
        std::vector<uint8_t> old_save = read_all(m.slot_file(1));
        ASSERT_FALSE(old_save.empty());
        m.fields(2);
        r.fail();
        const std::string slot = m.slot_file(1);
        bztest::log_capture log;
        request_action(action_save);
        handle_pending_actions();
        file_replace_reset();
        std::snprintf(saves_dir, sizeof saves_dir, "%s", m.dir.path.c_str());
        EXPECT_STREQ(osd_message.text, "Slot 1: save failed") << r.what;
        EXPECT_TRUE(log.contains("Quick-save file " + slot + ": saving it failed: " + r.reason)) << r.what << "\n" << log.text();
        EXPECT_EQ(read_all(m.slot_file(1)), old_save) << r.what;
        EXPECT_TRUE(m.dir.hidden().empty()) << r.what;
    }
}

TEST(QuickSave, AFileLongerThanAnySaveIsRefusedUnread) {
    running_machine m;
    m.fields(2);
    request_action(action_save);
    handle_pending_actions();
    // Sparse: the length is there, the bytes are never read.
    std::filesystem::resize_file(m.slot_file(1), QUICK_SAVE_MAX_BYTES + 1);
    bztest::machine_state before = bztest::capture_state();
    request_action(action_load);
    handle_pending_actions();
    EXPECT_STREQ(osd_message.text, "Slot 1: not a valid save");
    EXPECT_EQ(bztest::capture_state(), before);
}

TEST(RunAhead, MachineMatchesARunWithout) {
    auto run = [](int frames_ahead) {
        running_machine m;
        run_ahead_frames = frames_ahead;
        m.fields(12);
        bztest::machine_state s = bztest::capture_state();
        run_ahead_frames = 1;
        return std::make_tuple(s, save_machine(), field_counter, video_field_count);
    };
    auto [plain, plain_snapshot, plain_presented, plain_fields] = run(0);
    auto [ahead, ahead_snapshot, ahead_presented, ahead_fields] = run(2);
    EXPECT_EQ(plain, ahead) << bztest::describe(plain) << "\n" << bztest::describe(ahead);
    EXPECT_EQ(plain_snapshot, ahead_snapshot);
    // The passes ran: two more fields each time, none of them presented.
    EXPECT_GT(ahead_fields - plain_fields, 12u);
}

// The video field asks before it runs; in a run-ahead pass only the last field is the one
// the pass presents, and a headless run draws none of them, nor a real field it does not dump.
TEST(RunAhead, OnlyThePassesLastFieldIsForThePresenter) {
    struct asked {
        bool speculative, last, shown;
        bool operator==(const asked&) const = default;
    };
    static std::vector<asked> seen;
    seen.clear();
    running_machine m;
    run_ahead_frames = 3;
    dump_every = 2;
    device_front.field_shown = [] {
        int shown = field_shown();
        seen.push_back({speculative != 0, speculative && run_ahead_last_field(), shown != 0});
        return shown;
    };
    m.fields(4);
    run_ahead_frames = 1;
    std::vector<asked> want;
    for (int f = 1; f <= 4; f++) {
        want.push_back({false, false, f % 2 == 0});
        for (int k = 1; k <= 3; k++) want.push_back({true, k == 3, false});
    }
    ASSERT_GE(seen.size(), want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), seen.begin()));
}

}  // namespace
