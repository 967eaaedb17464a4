// The CD file manager's snapshot section: a round trip in the middle of a play, and
// damaged sections that fail without changing the paths or the play.
#include <gtest/gtest.h>

#include "runtime/snapshot.h"
#include "tests/support/section_io.h"
#include "tests/cdfm/cdfm_fixture.h"

using namespace cdfmtest;

namespace {

std::vector<uint8_t> save_cdfm() { return bztest::save_section(cdfm_snapshot); }
int load_cdfm(const std::vector<uint8_t>& bytes) { return bztest::load_section(cdfm_snapshot, bytes); }

struct cdfm_snapshot_test : ::testing::Test {
    bztest::disc_builder b;
    void SetUp() override {
        b.add_file(b.root(), "first", std::vector<uint8_t>(100));
        std::vector<rt_sector> s;
        // Sector 2 ends a record, so the play has a signal to send after the point where the test
        // saves.
        for (int i = 0; i < 6; i++) s.push_back(rt_sector::data_sector(0, pattern(i), i == 2 ? bztest::SM_EOR : 0));
        b.add_rt_file(b.root(), "play.rtf", s, {.fnum = 1});
    }
    // Channel 0 is selected and its list has room for 8 sectors, more than the file's 6, so the
    // list does not fill and the signals come from the PCB.
    static void lists() {
        write_pcb({.signal = 0x90, .records = 9, .chan = 1});
        write_pcl(0x12000, 0x91, 0, 0x30000, 8);
        guest_wl(DATA_CIL, 0x12000);
    }
};

TEST_F(cdfm_snapshot_test, RoundTripMidPlay) {
    cdfm_machine m(b);
    lists();
    int32_t other = cdfm_open("first");
    cdfm_seek(other, 77);
    cdfm_open("first");
    // Frees handle 1 again, which the play then takes, so the saved table holds a path that has
    // been reused.
    cdfm_close(1);
    os9_current_pid = 6;
    int32_t h = start_play("play.rtf");
    play_sector();
    play_sector();
    const std::vector<uint8_t> saved = save_cdfm();
    // 16 paths of 12 bytes make 192, and the play's state adds 24.
    ASSERT_EQ(saved.size(), 216u);
    // The section does not hold guest memory, so the PCB, the list and its buffer are copied
    // separately. The buffer's 8 sectors end at 0x34000, inside the copied range.
    std::vector<uint8_t> guest_before(cpu.mem + 0x10000, cpu.mem + 0x40000);

    // Run on to the end, note what happened, then go back.
    for (int i = 0; i < 5; i++) play_sector();
    const auto direct_signals = m.sigs;
    const uint32_t direct_cnt = pcl_cnt(0x12000);

    // Stops the play and moves the other path, so that the load has something to undo.
    cdfm_close(h);
    cdfm_seek(other, 5);
    std::copy(guest_before.begin(), guest_before.end(), cpu.mem + 0x10000);
    m.sigs.resize(0);
    ASSERT_EQ(load_cdfm(saved), 0);
    EXPECT_EQ(save_cdfm(), saved);
    EXPECT_EQ(cdfm_position(other), 77u);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(cdfm_open("first"), 2) << "handles 0 and 1 in use, as when saved";
    cdfm_close(2);
    for (int i = 0; i < 5; i++) play_sector();
    EXPECT_EQ(pcl_cnt(0x12000), direct_cnt);
    ASSERT_EQ(m.sigs, direct_signals);
    EXPECT_EQ(m.sigs.back(), std::make_pair(6u, 0x90u));
}

TEST_F(cdfm_snapshot_test, DamagedSectionsFail) {
    cdfm_machine m(b);
    lists();
    cdfm_open("first");
    start_play("play.rtf");  // handle 1
    play_sector();
    const std::vector<uint8_t> good = save_cdfm();
    // The play's state follows the 16 path records of 12 bytes. In a path record the in-use word
    // is at +0 and the file index at +4.
    const size_t PLAY = 16 * 12;
    // Each row overwrites one word of a good section. The disc has two files, so index 2 is the
    // first one past the table; paths 0 and 1 are open, so path 4 is free.
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
    } damage[] = {
        {"in use 2", 12 * 3, 2},
        {"file index past the table", 12 * 0 + 4, 2},
        {"file index far past the table", 12 * 0 + 4, 0x7FFFFFFF},
        {"path in use without a file", 12 * 1 + 4, 0xFFFFFFFF},
        {"free path with a file past the table", 12 * 5 + 4, 9},
        {"playing 3", PLAY, 3},
        {"play path 16", PLAY + 4, 16},
        {"play path negative", PLAY + 4, 0xFFFFFFFF},
        {"play path free", PLAY + 4, 4},
    };
    for (const auto& d : damage) {
        std::vector<uint8_t> bad = good;
        put_le32(bad.data() + d.at, d.value);
        EXPECT_EQ(load_cdfm(bad), 1) << d.what;
        // Saving again gives the old bytes, so a rejected section must not have been applied in
        // part.
        EXPECT_EQ(save_cdfm(), good) << d.what << ": state unchanged";
    }
    std::vector<uint8_t> shortened(good.begin(), good.end() - 1);
    EXPECT_EQ(load_cdfm(shortened), 1);
    EXPECT_EQ(save_cdfm(), good);
    // An idle play may name any path; a free path may hold no file.
    std::vector<uint8_t> idle = good;
    // Stops the play and frees path 1, which the play's state still names.
    put_le32(idle.data() + PLAY, 0);
    put_le32(idle.data() + 12 * 1, 0);
    put_le32(idle.data() + 12 * 1 + 4, 0xFFFFFFFF);
    EXPECT_EQ(load_cdfm(idle), 0);
    // With the play idle this must not touch the freed path, whose size then reads as 0.
    play_sector();
    EXPECT_EQ(cdfm_size(1), 0u);
}

}  // namespace
