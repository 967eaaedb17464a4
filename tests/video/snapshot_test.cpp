// The video section of the snapshot: round trips and damaged sections.
#include <vector>

#include "runtime/snapshot.h"
#include "tests/support/section_io.h"
#include "tests/video/video_fixture.h"

using namespace vt;

namespace {

std::vector<uint8_t> save() { return bztest::save_section(video_snapshot); }
// Loads the bytes; 1 when the load failed (or left bytes unread).
int load(const std::vector<uint8_t>& bytes) { return bztest::load_section(video_snapshot, bytes); }

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { put_le32(b.data() + at, v); }

// One FCT (id 1, length 2) and one LCT (id 1, 3 lines), the rest empty: the offsets below
// follow from that.
constexpr size_t FCT1 = 4;                           // slot 1's in-use word
constexpr size_t FCT_END = FCT1 + 24 + 12 + 30 * 4;  // after the 32 FCT slots
constexpr size_t LCT1 = FCT_END + 4;
constexpr size_t LCT_END = LCT1 + 16 + 3 * 32 + 62 * 4;
constexpr size_t REGS = LCT_END + 8 + 16;
constexpr size_t WEIGHT_A = REGS + (256 + 4 + 8) * 4 + 3 * 4;
constexpr size_t CURSOR = REGS + 1156;

void build_state() {
    std::memset(guest_ptr(0x300000), 3, 384 * 240);
    int32_t f = make_fct(0, {0xC0000303, 0x40300000});
    ASSERT_EQ(f, 1);
    ASSERT_EQ(dc(6, 0, 3, 1), 0u);
    ASSERT_EQ(dc(10, 1, 1, 0, 0x83EBEB10), 0u);
    ASSERT_EQ(dc(13, 1, 2, 1, 0), 0u);
    ASSERT_EQ(dc(12, 1, 1, 0), 0u);
    ASSERT_EQ(dc(14, 1, 0), 0u);
    ASSERT_EQ(dc(17, 0x55, 7), 0u);
    cpu.d[2] = 3;
    cpu.d[3] = 0x00010002;
    cpu.d[4] = 0x00100003;
    cpu.d[5] = 1;
    cpu.a[0] = 0x200000;
    guest_ww(0x200000, 0xF00F);
    video_setstat(0x52);
    cpu.d[2] = 1;
    video_setstat(0x52);
    cpu.d[2] = 1;
    cpu.d[3] = 9;
    ptr_setstat(0x59);
    video_field();
    input_state = input_state_t{2, 3, 1, 0, 0};
}

}  // namespace

using snapshot = video_test;

TEST_F(snapshot, round_trip_restores_the_device) {
    build_state();
    std::vector<uint8_t> saved = save();
    ASSERT_EQ(saved.size(), CURSOR + 112 + 4 + 16 + 32 + 8);
    input_state = input_state_t{1, 1, 0, 1, 0};
    signals.clear();
    video_field();
    std::vector<uint32_t> next(frame_buffer, frame_buffer + FRAME_WIDTH * FRAME_HEIGHT);
    std::vector<uint8_t> after = save();
    auto sent = signals;
    ASSERT_FALSE(sent.empty());

    video_init();
    ASSERT_EQ(load(saved), 0);
    EXPECT_EQ(save(), saved);
    EXPECT_EQ(input_state.dx, 2);
    EXPECT_EQ(input_state.button1, 1);
    input_state = input_state_t{1, 1, 0, 1, 0};
    signals.clear();
    video_field();
    EXPECT_EQ(std::vector<uint32_t>(frame_buffer, frame_buffer + FRAME_WIDTH * FRAME_HEIGHT), next);
    EXPECT_EQ(save(), after);
    EXPECT_EQ(signals, sent);
    // Loading over live tables frees them and takes the saved ones.
    ASSERT_EQ(dc(0, 0, 100), 0u);
    ASSERT_EQ(load(saved), 0);
    EXPECT_EQ(save(), saved);
}

TEST_F(snapshot, damaged_sections_fail_and_leave_no_bad_table) {
    build_state();
    const std::vector<uint8_t> good = save();
    struct {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"slot 0 in use", 0, 1},
        {"in-use flag 2", FCT1, 2},
        {"negative FCT length", FCT1 + 8, 0xFFFFFFFF},
        {"FCT length past the data", FCT1 + 8, 0x7FFF},
        {"huge FCT length", FCT1 + 8, 0x40000000},
        {"negative LCT lines", LCT1 + 8, 0x80000000},
        {"LCT lines past the data", LCT1 + 8, 0x4000},
        {"plane A weight 64", WEIGHT_A, 64},
        {"cursor height 33", CURSOR + 7 * 4, 33},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = good;
        put32(bad, c.at, c.value);
        EXPECT_EQ(load(bad), 1);
        // Whatever was taken back must be usable: tables, walk, decode and cursor.
        for (int id = 1; id < 4; id++) {
            dc(3, uint32_t(id), 1);
            dc(9, uint32_t(id), 2, 7);
        }
        video_field();
        EXPECT_LE(video_registers.plane[0].weight, 63u);
        EXPECT_LE(cursor_state.height, 32);
    }
    // Every truncation fails, none reads past the data.
    for (size_t n = 0; n < good.size(); n += (n < FCT_END ? 1 : 29)) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + long(n));
        ASSERT_EQ(load(cut), 1) << n;
        video_field();
    }
    EXPECT_EQ(load(good), 0);
}
