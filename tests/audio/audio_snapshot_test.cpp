// The audio section of the snapshot: a round trip that resumes identically, damaged
// sections that fail without touching the live state, and the saved loop count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/snapshot.h"
#include "tests/support/section_io.h"
#include "tests/audio/audio_fixture.h"

using namespace audiotest;

namespace {

// Both wrappers run the same audio_snapshot in opposite directions. The load result is 0 when the
// section was accepted and 1 when it was refused.
std::vector<uint8_t> save_audio() { return bztest::save_section(audio_snapshot); }
int load_audio(const std::vector<uint8_t>& bytes) { return bztest::load_section(audio_snapshot, bytes); }

// Moves guest time to t by hand. The end check runs before the pump, so a map that ends at or
// before t has completed or switched by the time frames are pushed.
void advance_to(int64_t t) {
    cpu.counter = t;
    if (cpu.counter >= sm_end_cycle()) sm_check_end();
    audio_pump();
}

// A busy processor: a looping map with a queued one, cross-fed attenuation, a stream
// backlog, frames waiting in the submit buffer.
void busy_state() {
    // Two stereo 4-bit groups of 112 frames: 224 input frames, 261 output frames per pass, read
    // from a 256-byte buffer.
    ASSERT_EQ(sm_creat(3, 2), 0u);
    uint32_t a = cpu.d[0], abuf = cpu.a[0];
    for (int i = 0; i < 256; i++) guest_wb(abuf + i, uint8_t(i * 37 + 11));
    ASSERT_EQ(sm_creat(2, 1), 0u);
    uint32_t b = cpu.d[0], bbuf = cpu.a[0];
    for (int i = 0; i < 128; i++) guest_wb(bbuf + i, uint8_t(i * 13 + 5));
    // Two loops mean three passes, 783 output frames, so this map is still in its first pass when
    // the state is saved at sample 190.
    sd_loop(a, 2);
    guest_ww(0x3000, 0);
    guest_ww(0x3002, 0x21);
    guest_ww(0x3010, 0);
    guest_ww(0x3012, 0x22);
    cpu.counter = 1000;
    sm_out(a, 0x3000);
    sm_out(b, 0x3010);
    sc_atten(0x0A030A03);
    uint8_t sector[2352];
    for (int i = 0; i < 2352; i++) sector[i] = uint8_t(i * 7 + 3);
    // Byte 19 of the sector is its coding: 0x05 is 4-bit stereo at 18,900 Hz, which leaves frames
    // in the stream ring behind the playing map.
    sector[19] = 0x05;
    audio_decode_sector(sector);
    advance_to(cycle_of_sample(150));
    // Samples 150 to 190 are rendered by the attenuation call but no pump follows, so exactly 40
    // frames stay in the submit buffer. The damage test relies on that count.
    cpu.counter = cycle_of_sample(190);  // 40 frames rendered by the next call, not yet pushed
    sc_atten(0x0A030A04);
}

// Plays on from one saved state twice, first directly and then after wrecking and reloading it,
// and expects the same frames and signals both times.
TEST(AudioSnapshot, RoundTripResumesIdentically) {
    std::vector<uint8_t> saved, resumed_direct, resumed_loaded;
    std::vector<std::pair<uint32_t, uint32_t>> sig_direct, sig_loaded;
    int64_t t0;
    {
        audio_machine m;
        busy_state();
        t0 = cpu.counter;
        saved = save_audio();
        size_t before = m.c.frames.size();
        // Seven steps of 66,666 cycles cover about 4,400 samples. The two maps need 783 + 261 =
        // 1,044, so both end inside the window.
        for (int64_t t = t0; t < t0 + 400000; t += 66666) advance_to(t);
        resumed_direct.assign(m.c.frames.begin() + long(before), m.c.frames.end());
        sig_direct = m.c.signals;

        // Change everything, then load the saved section back.
        sm_off();
        sc_atten(0);
        sm_release(1);
        // The first run's signals are dropped, along with whatever the calls above raised, so that
        // sig_loaded holds only completions after the load.
        m.c.signals.clear();
        ASSERT_EQ(load_audio(saved), 0);
        EXPECT_EQ(save_audio(), saved) << "saving again gives the same bytes";
        cpu.counter = t0;
        // Measured again because only frames pushed after the load may be compared.
        before = m.c.frames.size();
        for (int64_t t = t0; t < t0 + 400000; t += 66666) advance_to(t);
        resumed_loaded.assign(m.c.frames.begin() + long(before), m.c.frames.end());
        sig_loaded = m.c.signals;
    }
    EXPECT_EQ(resumed_loaded, resumed_direct);
    EXPECT_EQ(sig_loaded.size(), 2u);
    EXPECT_EQ(sig_loaded, sig_direct);
    EXPECT_FALSE(resumed_direct.empty());
}

// Offsets in the section of busy_state (playing record decoded: 2 stereo 4-bit groups,
// 224 frames, 261 output frames).
constexpr size_t SLOT = 24, RECORD0 = 768, RECORD_FIXED = 36;
// The playing record is followed by its frame block, 4 bytes a frame and one frame longer than the
// count of 261: 768 + 36 + 262 * 4 = 1852. The queued record has no block, so the next field
// starts at 1888.
constexpr size_t RECORD1 = RECORD0 + RECORD_FIXED + 262 * 4;
constexpr size_t AFTER_RECORDS = RECORD1 + RECORD_FIXED;
constexpr size_t MAP_HISTORY = AFTER_RECORDS, RENDERED = MAP_HISTORY + 16, ATTEN = RENDERED + 8;
constexpr size_t PHASE = ATTEN + 16, STREAM_HISTORY = PHASE + 16, SUBMIT = STREAM_HISTORY + 16;

// Overwrites one 32-bit field in place. The offsets above must follow any change to the section's
// layout.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { put_le32(b.data() + at, v); }

TEST(AudioSnapshot, DamagedSectionsFailAndChangeNothing) {
    audio_machine m;
    busy_state();
    const std::vector<uint8_t> good = save_audio();
    // These checks pin the layout first. If a field moved, the damage below would hit some other
    // field and prove nothing.
    ASSERT_EQ(get_le32(good.data() + RECORD0 + 32), 1u) << "playing record holds frames";
    ASSERT_EQ(get_le32(good.data() + RECORD0 + 12), 261u);
    ASSERT_EQ(get_le32(good.data() + RECORD1 + 32), 0u) << "queued record holds none";
    const uint32_t submit_count = get_le32(good.data() + SUBMIT);
    ASSERT_EQ(submit_count, 40u);
    // The backlog count follows the submit count and its 40 frames: 1960 + 4 + 160 = 2124.
    const size_t backlog_at = SUBMIT + 4 + submit_count * 4;

    double nan = std::nan("");
    uint64_t nan_bits;
    std::memcpy(&nan_bits, &nan, 8);
    // Each entry replaces a single word of a good section, so a refusal can be put down to that
    // one field.
    const struct {
        const char* what;
        size_t at;
        uint32_t value;
    } damage[] = {
        {"slot in use flag 2", SLOT * 5, 2},
        {"slot 0 in use", 0, 1},
        {"groups above a word", SLOT * 1 + 8, 0x10000},
        {"negative coding", SLOT * 1 + 4, 0xFFFFFFFF},
        {"record slot 32", RECORD0 + 4, 32},
        {"record slot negative", RECORD1 + 4, 0xFFFFFFFF},
        {"record count negative", RECORD1 + 12, 0xFFFFFFFF},
        {"record count beyond the data", RECORD0 + 12, 0x01000000},
        {"has frames 2", RECORD1 + 32, 2},
        {"playing without frames", RECORD0 + 32, 0},
        {"playing map's slot free", RECORD0 + 4, 9},
        {"queued map's slot free", RECORD1 + 4, 9},
        {"active flag 5", RECORD1, 5},
        {"loops below -1", RECORD0 + 28, 0xFFFFFFF0},
        {"history out of sample range", MAP_HISTORY + 4, 40000},
        {"stream history out of range", STREAM_HISTORY + 12, 0x80000000},
        {"negative rendered position", RENDERED + 4, 0x80000000},
        {"attenuation 256", ATTEN + 8, 256},
        {"phase NaN", PHASE + 4, uint32_t(nan_bits >> 32)},
        {"phase 1", PHASE + 4, 0x3FF00000},
        {"submit count 8193", SUBMIT, 8193},
        {"submit count negative", SUBMIT, 0xFFFFFFFF},
        {"backlog of the whole ring", backlog_at, 176400},
        {"backlog beyond the data", backlog_at, 100000},
        {"negative backlog", backlog_at, 0xFFFFFFFF},
    };
    for (const auto& d : damage) {
        std::vector<uint8_t> bad = good;
        // The phase is a double and the table sets only its upper half. Clearing the lower half
        // makes 0x3FF00000 exactly 1.0, the first value outside the accepted range.
        if (d.at == PHASE + 4) put32(bad, PHASE, 0);
        put32(bad, d.at, d.value);
        EXPECT_EQ(load_audio(bad), 1) << d.what;
        // Saving again is how the live state is inspected: a loader that applied fields before it
        // had checked the rest would show up as a difference here.
        EXPECT_EQ(save_audio(), good) << d.what << ": live state unchanged";
    }
    // The cuts leave nothing, part of the slot table, one frame of the playing record's block, and
    // everything but the last byte.
    for (size_t cut : {size_t(0), size_t(100), RECORD0 + 40, good.size() - 1}) {
        std::vector<uint8_t> shortened(good.begin(), good.begin() + long(cut));
        EXPECT_EQ(load_audio(shortened), 1) << "cut at " << cut;
        EXPECT_EQ(save_audio(), good) << "cut at " << cut;
    }
    // The undamaged section still loads, so the refusals above come from the damage.
    EXPECT_EQ(load_audio(good), 0);
}

TEST(AudioSnapshot, SavedLoopCountGoesBackIntoTheDescriptor) {
    audio_machine m;
    ASSERT_EQ(sm_creat(2, 1), 0u);
    ASSERT_EQ(sm_creat(2, 1), 0u);
    ASSERT_EQ(sm_creat(2, 1), 0u);
    std::vector<uint8_t> bytes = save_audio();
    const uint32_t d1 = get_le32(bytes.data() + SLOT * 1 + 12);
    const uint32_t d2 = get_le32(bytes.data() + SLOT * 2 + 12);
    const uint32_t d3 = get_le32(bytes.data() + SLOT * 3 + 12);
    // The saved counts are patched in while the descriptors still hold 0 loops, as creation leaves
    // them. Slot 1 then gets 3 and slot 2 gets -1, stored as the word 0xFFFF.
    put32(bytes, SLOT * 1 + 20, 3);
    put32(bytes, SLOT * 2 + 20, uint32_t(-1));
    put32(bytes, SLOT * 3 + 20, 4);
    guest_ww(d3 + 6, 1);  // the guest's own loops win
    ASSERT_EQ(load_audio(bytes), 0);
    EXPECT_EQ(guest_rw(d1 + 6), 3u);
    EXPECT_EQ(guest_rw(d2 + 6), 0xFFFFu);
    EXPECT_EQ(guest_rw(d3 + 6), 1u);
    std::vector<uint8_t> again = save_audio();
    // The patched counts do not come back in the next save, not even the 4 that lost to the
    // guest's value: after a load the descriptor holds the loops.
    for (int slot = 1; slot <= 3; slot++) EXPECT_EQ(get_le32(again.data() + SLOT * slot + 20), 0x7fffffffu);
}

}  // namespace
