// Sound maps through the driver calls: creation, playing, loops, the queue, SM_Off,
// release, the status queries and attenuation, with guest time moved by hand.
#include <gtest/gtest.h>

#include <vector>

#include "cdi/adpcm.h"
#include "runtime/cpu.h"
#include "tests/audio/audio_fixture.h"
#include "tests/support/log_capture.h"
#include "runtime/options.h"

using namespace audiotest;

namespace {

// The status blocks sit far below the test pool, which starts at 0x200000, so no map buffer can
// overlap them.
constexpr uint32_t STATUS_A = 0x3000, STATUS_B = 0x3010, STATUS_C = 0x3020;

struct map_info {
    uint32_t id, buffer;
};

// A map of one 4-bit mono group at 37,800 Hz (224 frames, 261 output frames) whose
// groups all hold `param` in every unit and nibble `nib` in every sample.
map_info make_map(uint32_t groups = 1, uint8_t param = 0x00, uint8_t nib = 1, uint32_t type = 2) {
    // With shift 0 and filter 0 a nibble n from 1 to 7 decodes to n * 4096, so tests tell maps
    // apart by level: 4096, 8192, 12288.
    EXPECT_EQ(sm_creat(type, groups), 0u);
    map_info m{cpu.d[0], cpu.a[0]};
    for (uint32_t g = 0; g < groups; g++) {
        uint32_t at = m.buffer + g * 128;
        // Bytes 4 to 11 are the parameters of units 0 to 7, and the samples start at byte 16. Both
        // nibbles of a sample byte are set because each belongs to a different unit.
        for (int u = 0; u < 8; u++) guest_wb(at + 4 + u, param);
        for (int i = 16; i < 128; i++) guest_wb(at + i, uint8_t(nib | nib << 4));
    }
    return m;
}

void status_block(uint32_t at, uint16_t signal) {
    // A non-zero status word makes the clearing by SM_Out visible; the word after it is the signal
    // sent on completion.
    guest_ww(at, 0xABCD);  // cleared by SM_Out
    guest_ww(at + 2, signal);
}

// Runs the service's end check and the pump at guest time t.
void advance_to(int64_t t) {
    cpu.counter = t;
    // One step may cross several ends. A jump over the end of a playing map and of the one queued
    // behind it completes both, in order.
    if (cpu.counter >= sm_end_cycle()) sm_check_end();
    audio_pump();
}

// Captured frames are interleaved, left then right, so frame n has its left sample at index 2n.
int16_t left_at(const captured& c, size_t frame) { return c.frames[2 * frame]; }

TEST(SoundMap, CreateWritesTheDescriptor) {
    audio_machine m;
    const struct {
        uint32_t type;
        uint8_t coding;
    } types[] = {{0, 0x10}, {1, 0x11}, {2, 0x00}, {3, 0x01}, {4, 0x04}, {5, 0x05}, {7, 0x07}, {0x1FE, 0xFE}};
    // Types 0 and 1 become the 8-bit codings 0x10 and 0x11; the other types use their low byte as
    // the coding, so 0x1FE gives 0xFE.
    uint32_t id = 1;
    for (auto t : types) {
        // Stale registers would hide a call that returns nothing, so both outputs are spoiled
        // first.
        cpu.d[0] = cpu.a[0] = 0xDEAD;
        ASSERT_EQ(sm_creat(t.type, 0x10003), 0u);  // only D4.w counts: 3 groups
        EXPECT_EQ(cpu.d[0], id);
        cpu.d[2] = 0;
        cpu.d[3] = id;
        // The buffer address has to be kept here, since the descriptor query returns its own
        // address in A0 as well.
        uint32_t buffer = cpu.a[0];
        ASSERT_EQ(audio_getstat(0x3B), 0u);
        uint32_t d = cpu.a[0];
        EXPECT_EQ(guest_rw(d), id);
        EXPECT_EQ(guest_rl(d + 10), buffer);
        EXPECT_EQ(guest_rl(d + 14), 3u * 128);
        EXPECT_EQ(guest_rw(d + 26), 3u);
        EXPECT_EQ(guest_rb(d + 30), t.coding) << "type " << t.type;
        EXPECT_EQ(guest_rw(d + 6), 0u);
        id++;
    }
    // Eight ids are taken by the table, so this fills 9 to 31. Id 0 is never handed out, and the
    // next creation finds no slot and returns 189.
    for (; id <= 31; id++) ASSERT_EQ(sm_creat(0, 1), 0u) << id;
    EXPECT_EQ(sm_creat(0, 1), 189u);
}

TEST(SoundMap, FullPoolFailsWithoutTakingASlot) {
    audio_machine m;
    // No memory for the descriptor.
    m.c.allocs_left = 0;
    cpu.d[0] = 0x55;
    EXPECT_EQ(sm_creat(2, 4), 207u);
    // On failure D0 keeps what the caller had in it.
    EXPECT_EQ(cpu.d[0], 0x55u);
    // The descriptor fits, the buffer not: the descriptor goes back.
    m.c.allocs_left = 1;
    EXPECT_EQ(sm_creat(2, 4), 207u);
    // The one allocation that succeeded was the 48-byte descriptor, so exactly that block must be
    // returned.
    ASSERT_EQ(m.c.freed.size(), 1u);
    EXPECT_EQ(m.c.freed[0].second, 48u);
    // A failed allocation yields address 0. Filling in the descriptor regardless would leave the
    // map's id in this word.
    EXPECT_EQ(guest_rw(0), 0u) << "nothing written at guest 0";
    EXPECT_EQ(guest_rl(10), 0u);
    // Slot 1 is still free.
    m.c.allocs_left = 2;
    ASSERT_EQ(sm_creat(2, 4), 0u);
    EXPECT_EQ(cpu.d[0], 1u);
}

// Follows one map from SM_Out to its completion, to the exact cycle and the exact frame.
TEST(SoundMap, PlaysOnceAndCompletes) {
    audio_machine m;
    map_info mp = make_map();
    status_block(STATUS_A, 0x41);
    cpu.counter = 0;
    // The map ends at cycle 23,674, before this deadline. If the deadline stayed, the end would be
    // noticed late.
    cpu.deadline = 66666;
    os9_current_pid = 7;
    ASSERT_EQ(sm_out(mp.id, STATUS_A), 0u);
    EXPECT_EQ(guest_rw(STATUS_A), 0u);
    // 224 frames at 37,800 Hz make 224 * 44100 / 37800 = 261.33 output frames, cut to 261.
    EXPECT_EQ(sm_end_cycle(), cycle_of_sample(261));
    EXPECT_EQ(cpu.deadline, cycle_of_sample(261)) << "the map's end pulls the deadline in";

    // One cycle before the end nothing may have completed.
    advance_to(sm_end_cycle() - 1);
    EXPECT_TRUE(m.c.signals.empty());
    advance_to(sm_end_cycle());
    EXPECT_EQ(sm_end_cycle(), INT64_MAX);
    EXPECT_EQ(guest_rb(STATUS_A + 1), 1u);
    ASSERT_EQ(m.c.signals.size(), 1u);
    // The signal goes to the process that was current when SM_Out was called.
    EXPECT_EQ(m.c.signals[0], std::make_pair(7u, 0x41u));

    advance_to(cycle_of_sample(300));
    // Rendering goes on after the map: the captured frames cover the full 300 samples, the last 39
    // of them silent.
    ASSERT_EQ(m.c.frames.size(), 2u * 300);
    for (size_t i = 0; i < 261; i++) ASSERT_EQ(left_at(m.c, i), 4096) << i;
    for (size_t i = 261; i < 300; i++) ASSERT_EQ(left_at(m.c, i), 0) << i;
}

TEST(SoundMap, LoopsPlayBackToBackWithTheHistoryCarried) {
    audio_machine m;
    // Shift 12 turns nibble 7 into 7, and filter 1 adds 60/64 of the previous sample. The output
    // climbs from 7 and settles at 105, so the first pass starts at 7 and the second at 105.
    // Without the carried history both would start at 7.
    map_info mp = make_map(1, 0x1C, 7);  // filter 1: each pass starts from the last one's samples
    ASSERT_EQ(sd_loop(mp.id, 2), 0u);
    status_block(STATUS_A, 0x42);
    ASSERT_EQ(sm_out(mp.id, STATUS_A), 0u);

    // The three passes, decoded with one history and resampled pass by pass.
    std::vector<int16_t> expected;
    uint8_t group[128];
    guest_read_block(mp.buffer, group, 128);
    adpcm_state h{};
    for (int pass = 0; pass < 3; pass++) {
        int16_t l[224], r[224], out[2 * 262];
        adpcm_decode_group(group, 0x00, &h, l, r);
        // Each pass is resampled on its own, so the fraction of a frame is dropped each time:
        // three passes give 783 frames, where one run of 672 input frames would give 784.
        adpcm_resample_map(l, r, 224, 37800, out);
        expected.insert(expected.end(), out, out + 2 * 261);
    }
    // Steps of 5,000 cycles do not line up with the pass length of about 23,674, so passes also
    // end in the middle of a step.
    for (int64_t t = 0; t <= cycle_of_sample(3 * 261 + 10); t += 5000) advance_to(t);
    // The loop can stop short of the last sample; this call reaches it exactly.
    advance_to(cycle_of_sample(3 * 261 + 10));
    ASSERT_EQ(m.c.signals.size(), 1u) << "completes once, after the third pass";
    ASSERT_GE(m.c.frames.size(), expected.size());
    EXPECT_NE(m.c.frames[0], m.c.frames[2 * 261]) << "the second pass continues the history";
    for (size_t i = 0; i < expected.size(); i++) ASSERT_EQ(m.c.frames[i], expected[i]) << i;
    EXPECT_EQ(m.c.frames[2 * 3 * 261], 0);
}

TEST(SoundMap, ForeverEndsByOffByQueueOrByTheGuest) {
    // SM_Off.
    {
        audio_machine m;
        map_info mp = make_map();
        // A loops word of 0xffff repeats the map until something stops it.
        sd_loop(mp.id, 0xffff);
        status_block(STATUS_A, 0x43);
        sm_out(mp.id, STATUS_A);
        // Five ends are crossed in this one step without a completion, and frame 1,305 already
        // belongs to the sixth pass.
        advance_to(cycle_of_sample(261 * 5 + 3));
        EXPECT_TRUE(m.c.signals.empty());
        EXPECT_EQ(left_at(m.c, 261 * 5), 4096);
        ASSERT_EQ(sm_off(), 0u);
        EXPECT_EQ(m.c.signals.size(), 1u);
        EXPECT_EQ(sm_end_cycle(), INT64_MAX);
    }
    // A queued map starts at the end of the current pass.
    {
        audio_machine m;
        map_info a = make_map(1, 0x00, 1);
        map_info b = make_map(1, 0x00, 2);
        sd_loop(a.id, 0xffff);
        status_block(STATUS_A, 0x44);
        status_block(STATUS_B, 0x45);
        sm_out(a.id, STATUS_A);
        // At sample 361 the current pass runs until 522, so that is where the queued map has to
        // take over.
        advance_to(cycle_of_sample(261 + 100));  // in the second pass
        sm_out(b.id, STATUS_B);
        // This single step covers the switch at 522 and the second map's end at 783.
        advance_to(cycle_of_sample(4 * 261));
        ASSERT_EQ(m.c.signals.size(), 2u);
        EXPECT_EQ(m.c.signals[0].second, 0x44u);
        EXPECT_EQ(m.c.signals[1].second, 0x45u);
        EXPECT_EQ(left_at(m.c, 2 * 261 - 1), 4096);
        // The level changes between frames 521 and 522, with no gap and no repeated frame.
        EXPECT_EQ(left_at(m.c, 2 * 261), 8192);
        EXPECT_EQ(left_at(m.c, 3 * 261 - 1), 8192);
        EXPECT_EQ(left_at(m.c, 3 * 261), 0);
    }
    // The guest writes 0 into the loops field: the current pass is the last.
    {
        audio_machine m;
        map_info mp = make_map();
        sd_loop(mp.id, 0xffff);
        status_block(STATUS_A, 0x46);
        sm_out(mp.id, STATUS_A);
        advance_to(cycle_of_sample(261 + 10));
        cpu.d[2] = 0;
        cpu.d[3] = mp.id;
        audio_getstat(0x3B);
        // The loops word at offset 6 of the descriptor is guest memory. The new value counts at
        // the end of the running pass, with no driver call to announce it.
        guest_ww(cpu.a[0] + 6, 0);
        advance_to(cycle_of_sample(2 * 261 + 10));
        EXPECT_EQ(m.c.signals.size(), 1u);
        EXPECT_EQ(left_at(m.c, 2 * 261 - 1), 4096);
        EXPECT_EQ(left_at(m.c, 2 * 261), 0);
    }
}

// One map can wait behind the playing one. Queueing another replaces the waiting map, which
// completes without having been heard.
TEST(SoundMap, QueueDisplacementAndOffOrder) {
    audio_machine m;
    map_info a = make_map(1, 0x00, 1), b = make_map(1, 0x00, 2), c = make_map(1, 0x00, 3);
    status_block(STATUS_A, 0x51);
    status_block(STATUS_B, 0x52);
    status_block(STATUS_C, 0x53);
    os9_current_pid = 3;
    sm_out(a.id, STATUS_A);
    sm_out(b.id, STATUS_B);
    EXPECT_TRUE(m.c.signals.empty());
    os9_current_pid = 4;
    sm_out(c.id, STATUS_C);
    ASSERT_EQ(m.c.signals.size(), 1u);
    // The signal goes to pid 3, who queued the displaced map, although pid 4 makes the call that
    // displaces it.
    EXPECT_EQ(m.c.signals[0], std::make_pair(3u, 0x52u)) << "the displaced map completes";
    EXPECT_EQ(guest_rb(STATUS_B + 1), 1u);
    advance_to(cycle_of_sample(261 + 5));
    ASSERT_EQ(m.c.signals.size(), 2u);
    EXPECT_EQ(m.c.signals[1], std::make_pair(3u, 0x51u));
    // Level 12288 right at frame 261 shows that the displaced map, which would give 8192, was
    // skipped.
    EXPECT_EQ(left_at(m.c, 261), 3 * 4096) << "the third plays after the first";

    // SM_Off with one queued: the queued completes before the playing one.
    sm_out(a.id, STATUS_A);  // queued behind c
    ASSERT_EQ(sm_off(), 0u);
    ASSERT_EQ(m.c.signals.size(), 4u);
    // Map a now signals pid 4, since it was queued again by that process; the owner belongs to
    // each SM_Out and not to the map.
    EXPECT_EQ(m.c.signals[2], std::make_pair(4u, 0x51u));
    EXPECT_EQ(m.c.signals[3], std::make_pair(4u, 0x53u));
    // Code 0x31 is SM_Off too; with nothing playing it does nothing more.
    EXPECT_EQ(audio_setstat(0x31), 0u);
    EXPECT_EQ(m.c.signals.size(), 4u);
}

TEST(SoundMap, StatusQueryAndBadIds) {
    audio_machine m;
    constexpr uint32_t BUF = 0x3100;
    // The six bytes are filled with ones because the query must clear them even when nothing plays
    // and it returns 190.
    guest_wl(BUF, 0xFFFFFFFF);
    guest_ww(BUF + 4, 0xFFFF);
    cpu.d[2] = 1;
    cpu.a[0] = BUF;
    EXPECT_EQ(audio_getstat(0x3B), 190u);
    EXPECT_EQ(guest_rl(BUF), 0u);
    EXPECT_EQ(guest_rw(BUF + 4), 0u);

    map_info mp = make_map(10);  // 2,240 frames -> 2,613 output frames
    sm_out(mp.id, 0);
    cpu.counter = cycle_of_sample(1200);
    cpu.d[2] = 1;
    cpu.a[0] = BUF;
    EXPECT_EQ(audio_getstat(0x3B), 0u);
    // Position and length are given in 1/75 seconds, rounded down: 1200 * 75 / 44100 is 2 and 2613
    // * 75 / 44100 is 4.
    EXPECT_EQ(guest_rw(BUF), 1200u * 75 / 44100);
    EXPECT_EQ(guest_rw(BUF + 2), 2613u * 75 / 44100);
    EXPECT_EQ(guest_rw(BUF + 4), 0u);

    // Only id 1 exists here. The list has zero, a free slot, the first id past the table, a large
    // word, and a value whose low word is 32 and so out of range too.
    for (uint32_t bad : {0u, 2u, 32u, 0xFFFFu, 0x10020u}) {
        EXPECT_EQ(sm_out(bad, 0), 188u) << bad;
        EXPECT_EQ(sd_loop(bad, 1), 188u) << bad;
        cpu.d[2] = 0;
        cpu.d[3] = bad;
        EXPECT_EQ(audio_getstat(0x3B), 188u) << bad;
        // Releasing an id that names no map counts as success, unlike the other calls.
        EXPECT_EQ(sm_release(bad), 0u) << bad;
    }
}

TEST(SoundMap, ReleaseStopsAndReturnsTheMemory) {
    audio_machine m;
    map_info mp = make_map(4);
    status_block(STATUS_A, 0x61);
    sm_out(mp.id, STATUS_A);
    // The map is playing, so the release has to complete it, with its signal, before its memory
    // goes back.
    EXPECT_EQ(sm_release(mp.id), 0u);
    ASSERT_EQ(m.c.signals.size(), 1u);
    ASSERT_EQ(m.c.freed.size(), 2u);
    // The buffer goes back first, with its full 4 * 128 = 512 bytes, and then the descriptor.
    EXPECT_EQ(m.c.freed[0], std::make_pair(mp.buffer, 4u * 128));
    EXPECT_EQ(m.c.freed[1].second, 48u);
    EXPECT_EQ(sm_out(mp.id, 0), 188u);
    ASSERT_EQ(sm_creat(2, 1), 0u);
    // Creation takes the lowest free slot, so the released id comes straight back.
    EXPECT_EQ(cpu.d[0], mp.id) << "the slot is free again";
}

TEST(SoundMap, SdLoopOnThePlayingMap) {
    audio_machine m;
    map_info mp = make_map();
    sm_out(mp.id, STATUS_A);
    cpu.d[2] = 2;
    cpu.d[3] = mp.id;
    cpu.d[4] = 5;
    cpu.d[5] = 6;
    // D4, D5 and D6 land in the descriptor words at offsets 2, 4 and 6. Start and count, 5 and 6
    // here, do not shorten the pass: two full passes of 261 frames are expected below.
    cpu.d[6] = 1;
    ASSERT_EQ(audio_setstat(0x3C), 0u);
    cpu.d[2] = 0;
    cpu.d[3] = mp.id;
    audio_getstat(0x3B);
    EXPECT_EQ(guest_rw(cpu.a[0] + 2), 5u);
    EXPECT_EQ(guest_rw(cpu.a[0] + 4), 6u);
    EXPECT_EQ(guest_rw(cpu.a[0] + 6), 1u);
    advance_to(cycle_of_sample(2 * 261 + 1));
    EXPECT_EQ(left_at(m.c, 2 * 261 - 1), 4096) << "one further pass";
    EXPECT_EQ(left_at(m.c, 2 * 261), 0);
}

TEST(SoundMap, AttenuationSwapsAndAppliesFromNow) {
    audio_machine m;
    // A stereo 4-bit map: left units nibble 1, right units nibble 2.
    ASSERT_EQ(sm_creat(3, 4), 0u);
    uint32_t id = cpu.d[0], buf = cpu.a[0];
    for (int g = 0; g < 4; g++)
        for (int i = 16; i < 128; i++) guest_wb(buf + g * 128 + i, 0x21);
    sm_out(id, 0);
    cpu.counter = cycle_of_sample(50);
    // The call first renders up to the current guest time with the old gains. Frames 0 to 49
    // therefore stay unswapped although nothing had been pumped before the change.
    ASSERT_EQ(sc_atten(0x00FF00FF), 0u);
    advance_to(cycle_of_sample(100));
    EXPECT_EQ(m.c.frames[2 * 49], 4096);
    EXPECT_EQ(m.c.frames[2 * 49 + 1], 8192);
    EXPECT_EQ(m.c.frames[2 * 50], 8192) << "swapped from the call on";
    EXPECT_EQ(m.c.frames[2 * 50 + 1], 4096);
}

TEST(SoundMap, UnknownAndIgnoredCodes) {
    audio_machine m;
    struct {
        uint32_t code, fn, result;
    } cases[] = {{0x3B, 4, 0}, {0x3B, 0x99, 0}, {0x3C, 0, 0}, {0x3C, 1, 0}, {0x33, 0, 0}, {0x39, 0, 0},
                 {0x36, 0, 0}, {0x2D, 0, 208}, {0x30, 0, 208}, {0x3A, 0, 208}, {0x91, 0, 208}, {0, 0, 208}};
    // Setstat accepts unknown functions of 0x3B and 0x3C with 0, while codes it does not handle
    // return 208.
    for (auto c : cases) {
        cpu.d[2] = c.fn;
        EXPECT_EQ(audio_setstat(c.code), c.result) << std::hex << c.code << " fn " << c.fn;
    }
    cpu.d[2] = 2;
    // Getstat is stricter: an unknown function of a known code is refused as well.
    EXPECT_EQ(audio_getstat(0x3B), 208u);
    cpu.d[2] = 0;
    EXPECT_EQ(audio_getstat(0x3C), 208u);
}

TEST(AudioRender, SubmitBufferRingAndMapPrecedence) {
    audio_machine m;
    // More than 8,192 frames in one field: the rest is lost, the position still moves.
    advance_to(cycle_of_sample(9000));
    // The submit buffer holds 8,192 frames, so 808 of the 9,000 are lost.
    ASSERT_EQ(m.c.pushes.back(), 8192u);
    advance_to(cycle_of_sample(9010));
    // Ten frames, not 818: lost frames are not made up later.
    EXPECT_EQ(m.c.pushes.back(), 10u);

    // A real-time sector fills the ring; a playing map covers it, the ring waits.
    uint8_t sector[2352] = {};
    sector[19] = 0x04;  // 4-bit mono, 18,900 Hz
    for (int g = 0; g < 18; g++)
        for (int i = 16; i < 128; i++) sector[24 + g * 128 + i] = 0x33;  // 3 * 4096
    audio_decode_sector(sector);
    map_info mp = make_map();
    cpu.counter = cycle_of_sample(9010);
    sm_out(mp.id, 0);
    // Frames are indexed by what was captured, not by guest time, because the lost 808 shift the
    // two apart.
    size_t first = m.c.frames.size() / 2;
    advance_to(cycle_of_sample(9010 + 261 + 3));
    EXPECT_EQ(left_at(m.c, first), 4096);
    EXPECT_EQ(left_at(m.c, first + 260), 4096);
    EXPECT_EQ(left_at(m.c, first + 261), 0) << "the stream starts one input frame late";
    // The stream starts only now, from its first frame, so the map did not use up the ring. The
    // value is 12288 * 18900 / 44100 = 5266.28, cut to 5266.
    EXPECT_EQ(left_at(m.c, first + 262), int16_t(3 * 4096 * (18900.0 / 44100)));
}

TEST(AudioRender, PumpTrimsTheStreamBacklog) {
    audio_machine m;
    uint8_t sector[2352] = {};
    sector[19] = 0x04;
    for (int g = 0; g < 18; g++)
        for (int i = 16; i < 128; i++) sector[24 + g * 128 + i] = 0x33;
    for (int i = 0; i < 3; i++) audio_decode_sector(sector);  // 3 x 9,408 frames
    // 28,224 frames queued: the pump keeps the newest 22,050 (the silent first one goes).
    advance_to(0);
    // Steps of 5,000 samples stay below the submit buffer's 8,192, so the frames missing at the
    // end were dropped by the trim alone.
    for (int64_t p = 5000; p <= 25000; p += 5000) advance_to(cycle_of_sample(p));
    ASSERT_EQ(m.c.frames.size(), 2u * 25000);
    // The trim removes the oldest 28,224 - 22,050 = 6,174 frames, among them the silent first one.
    // The ring then runs dry exactly at frame 22,050.
    for (size_t i = 0; i < 22050; i++) ASSERT_NE(left_at(m.c, i), 0) << i;
    EXPECT_EQ(left_at(m.c, 22050), 0);
}

}  // namespace

namespace {

TEST(SoundMap, TraceLines) {
    audio_machine m;
    bztest::log_capture log;
    // The trace lines are expected at level 2; the level is put back to 1 before the log is
    // checked.
    log_level = 2;
    map_info a = make_map();
    map_info b = make_map();
    sd_loop(a.id, 0xffff);
    sc_atten(0x00FF00FF);
    sm_out(a.id, 0);
    sm_out(b.id, 0);
    // Sample 262 is just past the first map's end at 261, so the endless loop gives way to the
    // queued map and the switch is logged.
    advance_to(cycle_of_sample(262));
    sm_off();
    log_level = 1;
    // The first buffer is at 200030 because the 48-byte descriptor was allocated before it at
    // 200000.
    for (const char* line : {
             "SM_Creat coding 00 groups 1 -> 1 @200030\n",
             "SM_Creat coding 00 groups 1 -> 2 @",
             "SD_Loop sm 1 start 0 count 0 loops -1\n",
             "SC_Atten 00ff00ff\n",
             "sm_decode id 1 cyc 0 rendered 0 ck ",
             "SM_Out 1 start (261 samples)\n",
             "SM_Out 2 queued\n",
             "SM switch to 2 at 261\n",
             "SM_Off\n",
         })
        EXPECT_TRUE(log.contains(line)) << line << log.text();
}

}  // namespace

namespace {

TEST(SoundMap, EmptyMapEndsAtOnceAndNeverLoopsForever) {
    audio_machine m;
    ASSERT_EQ(sm_creat(2, 0), 0u);
    uint32_t id = cpu.d[0];
    // A map of no groups still gets a buffer address.
    EXPECT_NE(cpu.a[0], 0u);
    status_block(STATUS_A, 0x71);
    cpu.counter = 5000;
    sm_out(id, STATUS_A);
    // The end is the start itself: cycle 5,000 lies in sample 55, whose first cycle is 4,989. That
    // is already past, so the next check completes the map.
    EXPECT_EQ(sm_end_cycle(), cycle_of_sample(5000 * 44100 / 4000000));
    sm_check_end();
    EXPECT_EQ(m.c.signals.size(), 1u);

    // Passes of zero length would never move time forward, so an endless loop of them has to be
    // stopped by the check and not repeated.
    sd_loop(id, 0xffff);
    sm_out(id, STATUS_B);
    sm_check_end();
    EXPECT_EQ(sm_end_cycle(), INT64_MAX) << "stopped without completion";
    EXPECT_EQ(m.c.signals.size(), 1u);
}

}  // namespace
