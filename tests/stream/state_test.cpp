// The channel table's rings, ds_init's status word, and the caller's descriptors and sets.
#include "tests/stream/stream_fixture.h"

namespace {
using namespace dstest;
using bztest::call_c;

// Each ring holds three PCLs of 28 bytes, 84 in all, so the rings follow one another: 4 + 84 = 88
// and 88 + 84 = 172.
constexpr uint32_t KIND_RING[3] = {4, 88, 172};
// The low byte takes the record number, so record 2 of the first kind signals 0xFF02.
constexpr uint16_t KIND_SIGNAL[3] = {0xFF00, 0xFE00, 0xFD00};

// The registers prepare marked, after a call that keeps them.
void expect_kept(unsigned mask) {
    // Mask bits 0 to 7 stand for D0 to D7 and bits 8 to 13 for A0 to A5. Bits 0 and 1 have no
    // effect, as prepare leaves D0 and D1 unmarked.
    for (int i = 2; i < 8; i++)
        if (mask & (1u << i)) {
            EXPECT_EQ(cpu.d[i], 0xd0d0d0d0u + uint32_t(i) * 0x01010101u) << "d" << i;
        }
    for (int i = 0; i < 6; i++)
        if (mask & (1u << (8 + i))) {
            EXPECT_EQ(cpu.a[i], 0xa0a0a0a0u + uint32_t(i) * 0x01010101u) << "a" << i;
        }
    EXPECT_EQ(cpu.a[7], bztest::STACK_TOP);
}

// Every PCL of every record gets its signal and its ring link, whatever D0 and D1 hold, and
// no other byte of the table (or beside it) changes.
TEST(StreamState, InitChannelsLinksEveryRingAndWritesNothingElse) {
    for (uint32_t d0 : {0u, 0x12345678u}) {
        both([] { prepare(); }, [&](std::vector<uint64_t>& seen) {
            // Four records of 316 bytes end at 0x0c9a + 1264 = 0x118a; the fill goes 16 bytes past
            // either end so that a stray write shows.
            for (uint32_t a = S(TABLE) - 16; a < S(0x118a) + 16; a++) guest_wb(a, 0xAB);
            EXPECT_EQ(call_c(INIT_CHANNELS, {d0, ~d0}), 4u);
            EXPECT_EQ(cpu.d[1], ~d0);
            expect_kept(0x01fc);
            std::vector<bool> written(S(0x118a) + 16 - (S(TABLE) - 16));
            for (uint32_t i = 0; i < 4; i++)
                for (int k = 0; k < 3; k++)
                    for (uint32_t j = 0; j < 3; j++) {
                        uint32_t pcl = record(i) + KIND_RING[k] + 28 * j;
                        EXPECT_EQ(guest_rw(pcl + 4), KIND_SIGNAL[k] + i);
                        // The last PCL links back to the first: (2 + 1) % 3 is 0.
                        EXPECT_EQ(guest_rl(pcl + 6), record(i) + KIND_RING[k] + 28 * ((j + 1) % 3));
                        // Bytes 4 to 9 are the signal word and the link just checked; all others
                        // must still hold 0xAB.
                        for (uint32_t b = 4; b < 10; b++) written[pcl + b - (S(TABLE) - 16)] = true;
                    }
            for (uint32_t a = S(TABLE) - 16; a < S(0x118a) + 16; a++)
                if (!written[a - (S(TABLE) - 16)]) {
                    ASSERT_EQ(guest_rb(a), 0xABu) << std::hex << a;
                }
            seen.push_back(guest_rl(record(2) + 172 + 6));
        });
    }
}

TEST(StreamState, InitMarksThePlayDoneUntilTheFirstPlay) {
    both([] { prepare(); }, [](std::vector<uint64_t>& seen) {
        // A different word beforehand proves that the call itself wrote the 0x0100.
        guest_ww(S(PCB), 0x8123);
        call_c(INIT, {1, 1});
        EXPECT_EQ(guest_rw(S(PCB)), 0x0100u);
        // Offset 228 is 172 + 2 * 28, the last PCL of the third ring, so INIT links the rings too.
        EXPECT_EQ(guest_rw(record(3) + 228 + 4), 0xFD03u);
        expect_kept(0x3ffc);
        seen.push_back(cpu.d[0]);
    });
}

TEST(StreamState, BufferInitFillsTheDescriptorAndRefusesNull) {
    both([] { prepare(); }, [](std::vector<uint64_t>& seen) {
        // A write through the null descriptor would land in these low bytes.
        for (uint32_t a = 0; a < 32; a++) guest_wb(a, 0x5A);
        for (uint32_t a = 0; a < 24; a++) guest_wb(DESCS + a, 0xFF);
        EXPECT_EQ(call_c(BUFFER_INIT, {0, 0x1111, 0x2222, 3, 0x4444, 0x5555}), 0xFFFFFFFFu);
        for (uint32_t a = 0; a < 32; a++) ASSERT_EQ(guest_rb(a), 0x5Au);
        EXPECT_EQ(call_c(BUFFER_INIT, {DESCS, 0x1111, 0x2222, 3, 0x4444, 0x5555}), 0u);
        expect_kept(0x1c70);
        EXPECT_EQ(guest_rl(DESCS), 0x1111u);
        EXPECT_EQ(guest_rl(DESCS + 4), 0x2222u);
        EXPECT_EQ(guest_rl(DESCS + 8), 3u);
        EXPECT_EQ(guest_rl(DESCS + 12), 0x4444u);
        EXPECT_EQ(guest_rl(DESCS + 16), 0x5555u);
        EXPECT_EQ(guest_rw(DESCS + 20), 0u) << "the completion bytes are cleared";
        // A descriptor takes 22 bytes, so byte 22 belongs to the next one and must survive.
        EXPECT_EQ(guest_rb(DESCS + 22), 0xFFu);

        EXPECT_EQ(call_c(BUFFER_SET_INIT, {0, 1, 2, 3}), 0xFFFFFFFFu);
        EXPECT_EQ(call_c(BUFFER_SET_INIT, {SETS, 1, 2, 3}), 0u);
        expect_kept(0x1c30);
        EXPECT_EQ(guest_rl(SETS), 1u);
        EXPECT_EQ(guest_rl(SETS + 4), 2u);
        EXPECT_EQ(guest_rl(SETS + 8), 3u);
        seen.push_back(guest_rl(DESCS + 16));
    });
}

}  // namespace
