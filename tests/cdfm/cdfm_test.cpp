// The CD file manager: byte-stream paths and real-time play of interleaved files into
// guest play control lists, with the signals and the list bytes checked sector by sector.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/cdfm/cdfm_fixture.h"
#include "tests/support/log_capture.h"
#include "runtime/options.h"

using namespace cdfmtest;
using bztest::SM_AUDIO;
using bztest::SM_DATA;
using bztest::SM_EOF;
using bztest::SM_EOR;
using bztest::SM_FORM2;
using bztest::SM_TRIGGER;
using bztest::SM_VIDEO;

namespace {

// Compares the first n bytes, so a 2324-byte pattern can be checked against the 2048 bytes a data
// sector stores. The vector must hold at least n bytes.
bool guest_equals(uint32_t at, const std::vector<uint8_t>& bytes, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (guest_rb(at + uint32_t(i)) != bytes[i]) return false;
    return true;
}

TEST(CdfmPaths, OpenReadSeekClose) {
    bztest::disc_builder b;
    std::vector<uint8_t> contents(5000);
    // i * 13 alone repeats every 256 bytes, which would make all sectors alike. Adding i / 256
    // tells them apart: byte 0 is 0, byte 2048 is 8.
    for (size_t i = 0; i < contents.size(); i++) contents[i] = uint8_t(i * 13 + i / 256);
    b.add_file(b.root(), "data.bin", contents);
    cdfm_machine m(b);

    // The file was added in lower case, so the lookup ignores case.
    int32_t h = cdfm_open("DATA.BIN");
    ASSERT_EQ(h, 0);
    EXPECT_EQ(cdfm_size(h), 5000u);
    uint32_t got = 0;
    ASSERT_EQ(cdfm_read(h, 0x8000, 3000, &got), 0u);  // across the first sector's end
    EXPECT_EQ(got, 3000u);
    EXPECT_EQ(cdfm_position(h), 3000u);
    EXPECT_TRUE(guest_equals(0x8000, contents, 3000));
    ASSERT_EQ(cdfm_read(h, 0x9000, 3000, &got), 0u);
    EXPECT_EQ(got, 2000u) << "cut at the end of the file";
    EXPECT_TRUE(std::equal(contents.begin() + 3000, contents.end(), cpu.mem + 0x9000));
    // A marker that shows whether the failing read writes its count.
    got = 77;
    EXPECT_EQ(cdfm_read(h, 0x9000, 10, &got), 211u);
    EXPECT_EQ(got, 77u) << "the count is not written at the end";

    // 4095 is the last byte of the second sector, so a 2-byte read has to fetch from two sectors.
    EXPECT_EQ(cdfm_seek(h, 4095), 0u);
    ASSERT_EQ(cdfm_read(h, 0xA000, 2, &got), 0u);
    EXPECT_EQ(guest_rb(0xA000), contents[4095]);
    EXPECT_EQ(guest_rb(0xA001), contents[4096]);
    // A read of nothing inside the file succeeds with a count of 0, unlike a read at the end,
    // which gives 211.
    ASSERT_EQ(cdfm_read(h, 0xA000, 0, &got), 0u);
    EXPECT_EQ(got, 0u);
    // The seek set-status takes D2.
    cpu.d[2] = 10;
    EXPECT_EQ(cdfm_setstat(h, 0x30), 0u);
    EXPECT_EQ(cdfm_position(h), 10u);
    // Positions are not checked except by reads.
    cdfm_seek(h, 0xFFFFFFF0);
    EXPECT_EQ(cdfm_read(h, 0xA000, 2, &got), 211u);

    // Sixteen paths; the 17th open fails quietly; a close frees the lowest handle again.
    for (int i = 1; i < 16; i++) ASSERT_EQ(cdfm_open("data.bin"), i);
    {
        bztest::log_capture log;
        // Both failures give -1, but just the missing file is logged.
        EXPECT_EQ(cdfm_open("data.bin"), -1);
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(cdfm_open("nothere"), -1);
        EXPECT_TRUE(log.contains("cdfm: file 'nothere' not found"));
    }
    cdfm_close(5);
    EXPECT_EQ(cdfm_open("data.bin"), 5);
}

// An interleaved file: video on channel 0, data on channel 1, audio on channel 2.
struct interleaved : ::testing::Test {
    // The lists lie 0x40 apart, which clears their 28 bytes, and the buffers 0x8000 apart, more
    // than the largest list here can take (4 sectors).
    static constexpr uint32_t V1 = 0x11000, V2 = 0x11040, D1 = 0x11080, D2 = 0x110C0, A1 = 0x11100;
    static constexpr uint32_t VBUF = 0x20000, VBUF2 = 0x28000, DBUF = 0x30000, DBUF2 = 0x38000, ABUF = 0x40000;
    bztest::disc_builder b;
    std::vector<rt_sector> sectors = {
        rt_sector::video(0, pattern(0), 0, 0x0C),
        rt_sector::data_sector(1, pattern(1)),
        rt_sector::video(0, pattern(2), SM_TRIGGER, 0x0D),
        rt_sector::data_sector(1, pattern(3), SM_EOR),
        rt_sector::audio(2, pattern(4), 0, 0x05),
        rt_sector::data_sector(1, pattern(5), SM_EOF),
        rt_sector::data_sector(1, pattern(6)),
    };
    void lists() {
        // Mask 0x7 selects channels 0 to 2, and with the audio mask left at 0 the audio goes to a
        // list. Five records are more than the file's single end of record, so the count does not
        // end the play.
        write_pcb({.signal = 0x80, .records = 5, .chan = 0x7});
        write_pcl(V1, 0x10, V2, VBUF, 2);
        write_pcl(V2, 0x11, 0, VBUF2, 2);
        write_pcl(D1, 0x20, D2, DBUF, 1);
        // Room for 4 sectors but given at most 2, so D2 does not fill and its signal 0x21 does not
        // appear.
        write_pcl(D2, 0x21, 0, DBUF2, 4);
        write_pcl(A1, 0x30, 0, ABUF, 1);
        // A CIL holds one long per channel, so channel 1's entry is at +4 and channel 2's at +8.
        guest_wl(VIDEO_CIL + 0, V1);
        guest_wl(DATA_CIL + 4, D1);
        guest_wl(AUDIO_CIL + 8, A1);
    }
};

TEST_F(interleaved, SectorBySectorIntoTheLists) {
    b.add_rt_file(b.root(), "movie.rtf", sectors, {.fnum = 1});
    cdfm_machine m(b);
    lists();
    // The play remembers the process that started it; the change back to 1 below shows that
    // signals do not follow the current process.
    os9_current_pid = 9;
    int32_t h = start_play("movie.rtf");
    os9_current_pid = 1;  // the play's signals still go to its starter
    // write_pcb set both status bytes to 0xEE, so the zeros come from starting the play.
    EXPECT_EQ(guest_rb(PCB), 0u);
    EXPECT_EQ(guest_rb(PCB + 1), 0u);
    EXPECT_TRUE(m.sigs.empty()) << "nothing is read before the next sector period";

    // Sector 0: video into V1.
    play_sector();
    // The position moves by 2048 a sector, although a form 2 sector stores 2324 bytes in its list.
    EXPECT_EQ(cdfm_position(h), 2048u);
    EXPECT_EQ(pcl_cnt(V1), 2324u);
    // The sector's submode and coding bytes are copied to the list's bytes 2 and 3, so they
    // describe the latest sector stored.
    EXPECT_EQ(guest_rb(V1 + 2), SM_VIDEO | SM_FORM2);
    EXPECT_EQ(guest_rb(V1 + 3), 0x0Cu);
    EXPECT_EQ(pcl_ctrl(V1), 0u);
    EXPECT_TRUE(guest_equals(VBUF, pattern(0), 2324));
    EXPECT_EQ(guest_rb(PCB + 1), SM_VIDEO | SM_FORM2);
    EXPECT_TRUE(m.sigs.empty());

    // Sector 1: data fills D1 (one sector): full, the CIL moves on, its signal goes out.
    play_sector();
    EXPECT_EQ(pcl_cnt(D1), 2048u);
    EXPECT_TRUE(guest_equals(DBUF, pattern(1), 2048));
    EXPECT_EQ(pcl_ctrl(D1), 1u);
    EXPECT_EQ(guest_rl(DATA_CIL + 4), D2);
    ASSERT_EQ(m.sigs.size(), 1u);
    EXPECT_EQ(m.sigs[0], std::make_pair(9u, 0x20u));

    // Sector 2: video fills V1 (two sectors), then the trigger sends the PCB signal.
    play_sector();
    EXPECT_EQ(pcl_cnt(V1), 2u * 2324);
    EXPECT_TRUE(guest_equals(VBUF + 2324, pattern(2), 2324));
    EXPECT_EQ(guest_rb(V1 + 3), 0x0Du);
    EXPECT_EQ(pcl_ctrl(V1), 1u);
    EXPECT_EQ(guest_rl(VIDEO_CIL), V2);
    // The order matters: the sector is routed first, so the full list's 0x10 goes out before the
    // trigger's 0x80.
    EXPECT_EQ(m.values(), (std::vector<uint32_t>{0x20, 0x10, 0x80}));

    // Sector 3: data into D2, end of record: records 5 -> 4 and the PCB signal.
    play_sector();
    EXPECT_EQ(pcl_cnt(D2), 2048u);
    EXPECT_EQ(guest_rl(PCB + 4), 4u);
    EXPECT_EQ(guest_rb(PCB + 1), SM_DATA | SM_EOR);
    EXPECT_EQ(m.values(), (std::vector<uint32_t>{0x20, 0x10, 0x80, 0x80}));

    // Sector 4: audio not in the audio mask goes to the audio CIL: 2,304 bytes.
    play_sector();
    EXPECT_EQ(pcl_cnt(A1), 2304u);
    EXPECT_TRUE(guest_equals(ABUF, pattern(4), 2304));
    // Audio keeps 18 groups of 128 bytes, 2304 in all, and drops the last 20 of the 2324. The
    // pattern's byte 2304 would be 124, so a longer copy would show here.
    EXPECT_EQ(guest_rb(ABUF + 2304), 0u);
    EXPECT_EQ(pcl_ctrl(A1), 1u);
    // A1 names no next list, so channel 2 is left without one.
    EXPECT_EQ(guest_rl(AUDIO_CIL + 8), 0u);
    EXPECT_EQ(m.sigs.back().second, 0x30u);

    // Sector 5: data with end of file: stored, then the play ends.
    play_sector();
    EXPECT_EQ(pcl_cnt(D2), 4096u);
    EXPECT_TRUE(guest_equals(DBUF2 + 2048, pattern(5), 2048));
    EXPECT_EQ(guest_rb(PCB), 1u);
    // A normal end leaves the signal word alone; the overrun and abort tests show it replaced by
    // an error.
    EXPECT_EQ(guest_rw(PCB + 2), 0x80u);
    EXPECT_EQ(m.values(), (std::vector<uint32_t>{0x20, 0x10, 0x80, 0x80, 0x30, 0x80}));
    EXPECT_EQ(guest_rb(V2), 0u);

    // Idle: nothing more; a read goes on after the last sector read.
    play_sector();
    EXPECT_EQ(m.sigs.size(), 6u);
    // The end of file stopped the play at sector 5, which leaves the path at sector 6 for the read
    // that follows.
    EXPECT_EQ(cdfm_position(h), 6u * 2048);
    uint32_t got;
    ASSERT_EQ(cdfm_read(h, 0x50000, 16, &got), 0u);
    EXPECT_TRUE(guest_equals(0x50000, pattern(6), 16));
    for (uint32_t p : {V1, V2, D1, D2, A1}) EXPECT_EQ(guest_rb(p + 1), 0x5Au) << "byte 1 untouched";
}

TEST_F(interleaved, OtherFileNumbersAreSkippedAndTheEndSectorEnds) {
    sectors[5].file_number = 2;  // the end-of-file sector belongs to the other file
    b.add_rt_file(b.root(), "movie.rtf", sectors, {.fnum = 1});
    cdfm_machine m(b);
    lists();
    int32_t h = start_play("movie.rtf");
    // Seven calls read all seven sectors. The skipped sector 5 uses up a call too, and the end is
    // noticed on the call after the last sector.
    for (int i = 0; i < 7; i++) play_sector();
    EXPECT_EQ(guest_rb(PCB), 0u) << "still playing after the last sector";
    EXPECT_EQ(pcl_cnt(D2), 2048u + 2048u) << "sector 6 stored, sector 5 not";
    EXPECT_TRUE(guest_equals(DBUF2 + 2048, pattern(6), 2048));
    EXPECT_EQ(cdfm_position(h), 7u * 2048);
    play_sector();
    EXPECT_EQ(guest_rb(PCB), 1u);
    EXPECT_EQ(m.sigs.back().second, 0x80u);
}

TEST_F(interleaved, PlayFromASeekPositionAndCloseStopsSilently) {
    b.add_rt_file(b.root(), "movie.rtf", sectors, {.fnum = 1});
    cdfm_machine m(b);
    lists();
    int32_t h = cdfm_open("movie.rtf");
    // A play starts at the sector that holds the position: 3 * 2048 + 100 rounds down to sector 3.
    cdfm_seek(h, 3 * 2048 + 100);
    cpu.a[0] = PCB;
    ASSERT_EQ(cdfm_setstat(h, 0x2D), 0u);
    play_sector();  // sector 3
    EXPECT_EQ(pcl_cnt(D1), 2048u);
    EXPECT_TRUE(guest_equals(DBUF, pattern(3), 2048));
    // Closing the path that plays drops the play without writing to the PCB. The 0x20 is from D1
    // filling up and the 0x80 from sector 3's end of record, both sent before the close.
    cdfm_close(h);
    play_sector();
    EXPECT_EQ(guest_rb(PCB), 0u) << "no status";
    EXPECT_EQ(m.values(), (std::vector<uint32_t>{0x20, 0x80})) << "no end signal";
}

TEST(CdfmPlay, RecordCounts) {
    // An end of record counts down and signals while records remain; the one that reaches 0 ends
    // the play with a single signal, not two. With 2 records the signals are one for 2 -> 1 and
    // one for the finish. An end of file finishes whatever is left, so 3 records stop at 2. Rows
    // end with a plain sector that must not be played.
    const struct {
        const char* what;
        uint32_t records;
        std::vector<uint8_t> submodes;  // data sectors of channel 0
        std::vector<uint32_t> signals;
        uint32_t records_after;
        int sectors_played;  // until the play ended
    } cases[] = {
        {"records 0, end of record: only the finish signal", 0, {SM_EOR, 0}, {0x44}, 0, 1},
        {"records 0, trigger: routed, signalled, then finished", 0, {SM_TRIGGER, 0}, {0x44, 0x44}, 0, 1},
        {"records 0, plain sector: finished after routing", 0, {0, 0}, {0x44}, 0, 1},
        {"records 2: the first record signals, the second ends", 2, {SM_EOR, SM_EOR, 0}, {0x44, 0x44}, 0, 2},
        {"records 3 with an end of file", 3, {SM_EOR, SM_EOF, 0}, {0x44, 0x44}, 2, 2},
    };
    for (const auto& c : cases) {
        bztest::disc_builder b;
        std::vector<rt_sector> s;
        for (uint8_t sm : c.submodes) s.push_back(rt_sector::data_sector(0, pattern(1), sm));
        b.add_rt_file(b.root(), "rec.rtf", s, {.fnum = 3});
        cdfm_machine m(b);
        write_pcb({.signal = 0x44, .records = c.records, .chan = 1});
        constexpr uint32_t P = 0x12000;
        // Room for 100 sectors, so the list does not fill and the signals counted are those of the
        // PCB.
        write_pcl(P, 0, 0, 0x30000, 100);
        guest_wl(DATA_CIL, P);
        start_play("rec.rtf");
        int played = 0;
        // The limit of 10 turns a play that does not end into a failed check instead of a hang.
        while (!(guest_rb(PCB) & 1) && played < 10) {
            play_sector();
            played++;
        }
        EXPECT_EQ(played, c.sectors_played) << c.what;
        EXPECT_EQ(m.values(), c.signals) << c.what;
        EXPECT_EQ(guest_rl(PCB + 4), c.records_after) << c.what;
        // The count includes the last sector, so the end is acted on after the sector has been
        // stored.
        EXPECT_EQ(pcl_cnt(P), 2048u * uint32_t(c.sectors_played)) << c.what << ": each sector routed first";
    }
}

TEST(CdfmPlay, AudioRoutingAndChannelLimits) {
    bztest::disc_builder b;
    // Groups of parameter 0 (no filter, no shift) and nibbles 3: a steady 12,288.
    std::vector<uint8_t> loud(2324, 0);
    // Each 128-byte group has 16 parameter bytes, left at 0, and 112 bytes of samples. The 20
    // bytes after the 18 groups stay 0.
    for (int g = 0; g < 18; g++)
        for (int i = 16; i < 128; i++) loud[g * 128 + i] = 0x33;
    std::vector<rt_sector> s = {
        rt_sector::audio(3, loud, 0, 0x04),                       // to the audio processor
        rt_sector::audio(20, pattern(1), 0),                      // channel 20: dropped
        rt_sector::audio(21, pattern(2), SM_EOR),                 // dropped, but its record end acts
        rt_sector{-1, 4, SM_VIDEO | SM_AUDIO | SM_FORM2, 0x04, loud},  // video+audio in the mask: audio
        rt_sector{-1, 5, SM_VIDEO | SM_AUDIO, 0, pattern(4)},     // not in the mask: video CIL, form 1
        rt_sector{-1, 22, SM_VIDEO | SM_AUDIO, 0, pattern(5)},    // channel 22: nowhere
        rt_sector::data_sector(6, pattern(6), 0),                 // data, no list for channel 6
    };
    b.add_rt_file(b.root(), "snd.rtf", s, {.fnum = 1});
    cdfm_machine m(b);
    // Audio on channels 3 and 4 goes to the audio processor. The channel mask keeps its default of
    // all ones, so what is dropped below is dropped for its channel number and not for being
    // unselected.
    write_pcb({.signal = 0x45, .records = 9, .achan = (1 << 3) | (1 << 4)});
    constexpr uint32_t A3 = 0x12000, A20 = 0x12040, V5 = 0x12080, V22 = 0x120C0;
    write_pcl(A3, 0x31, 0, 0x30000, 5);
    write_pcl(A20, 0x32, 0, 0x31000, 5);
    write_pcl(V5, 0x33, 0, 0x32000, 5);
    write_pcl(V22, 0x34, 0, 0x38000, 5);
    // Channels 3 and 4 get audio lists that must stay untouched, so a sector sent to a list
    // instead of the processor shows up in A3.
    guest_wl(AUDIO_CIL + 4 * 3, A3);
    guest_wl(AUDIO_CIL + 4 * 4, A3);
    // Channels 4 and 5 share V5, so its final count of one sector shows that channel 4 did not go
    // to the video CIL.
    guest_wl(VIDEO_CIL + 4 * 4, V5);
    guest_wl(VIDEO_CIL + 4 * 5, V5);
    guest_wl(VIDEO_CIL + 4 * 22, V22);
    guest_wl(AUDIO_CIL + 4 * 20, A20);  // beyond the audio CIL's 16 entries: never read
    guest_wl(AUDIO_CIL + 4 * 21, A20);
    start_play("snd.rtf");
    for (int i = 0; i < 7; i++) play_sector();

    EXPECT_EQ(pcl_cnt(A3), 0u) << "audio in the mask touches no list";
    EXPECT_EQ(guest_rb(A3 + 2), 0u);
    EXPECT_EQ(pcl_cnt(A20), 0u);
    EXPECT_EQ(pcl_cnt(V22), 0u);
    // One sector of 2048 bytes, because channel 5's sector lacks the form 2 flag.
    EXPECT_EQ(pcl_cnt(V5), 2048u);
    EXPECT_TRUE(guest_equals(0x32000, pattern(4), 2048));
    // 9 -> 8: a record end acts even when its sector has nowhere to go.
    EXPECT_EQ(guest_rl(PCB + 4), 8u) << "the channel-21 record end counted";
    EXPECT_EQ(m.values(), (std::vector<uint32_t>{0x45}));

    // The two decoded sectors are in the stream: 2 x 9,408 frames, rendered by the pump.
    std::vector<int16_t> pushed;
    // A mono sector holds 18 * 112 * 2 = 4032 samples at 18,900 Hz, which become 9,408 frames at
    // 44,100 Hz. The time of two sectors is 18816 / 44100 of a second, in counts of 4,000,000 a
    // second; adding 44099 rounds it up to 1,706,667, so the last frame is not cut short.
    cpu.counter = (18816LL * 4000000 + 44099) / 44100;
    // Static, so that the lambda can reach it without a capture.
    static std::vector<int16_t>* sink;
    sink = &pushed;
    // n counts stereo frames, so the block holds 2 * n values.
    audio_push_tap = [](const int16_t* f, size_t n) { sink->insert(sink->end(), f, f + 2 * n); };
    audio_pump();
    // The tap writes into a local vector, so it must be gone before the test returns.
    audio_push_tap = nullptr;
    ASSERT_EQ(pushed.size(), 2u * 8192);
    EXPECT_EQ(pushed[0], 0) << "the stream's first frame comes from silence";
    // Frame 5000 is well inside the first sector's 9,408, where the level has settled: nibble 3
    // shifted up by 12 bits is 12,288.
    EXPECT_EQ(pushed[2 * 5000], 12288);
}

TEST(CdfmPlay, ListsWithoutBufferOrSize) {
    bztest::disc_builder b;
    b.add_rt_file(b.root(), "l.rtf",
                  {rt_sector::data_sector(0, pattern(0)), rt_sector::data_sector(1, pattern(1)),
                   rt_sector::data_sector(1, pattern(2))},
                  {.fnum = 1});
    cdfm_machine m(b);
    write_pcb({.chan = 3});
    // NOBUF asks for 3 sectors but has no buffer; SIZE0 has a buffer but a size of 0, and is
    // followed by NEXT.
    constexpr uint32_t NOBUF = 0x12000, SIZE0 = 0x12040, NEXT = 0x12080;
    write_pcl(NOBUF, 0x51, 0, 0, 3);
    write_pcl(SIZE0, 0x52, NEXT, 0x30000, 0);
    write_pcl(NEXT, 0x53, 0, 0x34000, 3);
    guest_wl(DATA_CIL, NOBUF);
    guest_wl(DATA_CIL + 4, SIZE0);
    start_play("l.rtf");
    play_sector();
    EXPECT_EQ(pcl_ctrl(NOBUF), 1u) << "no buffer: full on its first sector";
    // Nothing was copied, so the count stays 0, yet the list still gets the submode, the full mark
    // and its signal.
    EXPECT_EQ(pcl_cnt(NOBUF), 0u);
    EXPECT_EQ(guest_rb(NOBUF + 2), SM_DATA);
    play_sector();
    EXPECT_EQ(pcl_ctrl(SIZE0), 1u) << "size 0: full after one copied sector";
    // Fullness is tested after the copy, so a list of size 0 still needs a buffer with room for
    // one sector.
    EXPECT_EQ(pcl_cnt(SIZE0), 2048u);
    EXPECT_TRUE(guest_equals(0x30000, pattern(1), 2048));
    play_sector();
    EXPECT_EQ(pcl_cnt(NEXT), 2048u) << "the next list takes the channel's next sector";
    EXPECT_EQ(m.values(), (std::vector<uint32_t>{0x51, 0x52}));
}

TEST(CdfmPlay, OverrunEndsThePlay) {
    bztest::disc_builder b;
    b.add_rt_file(b.root(), "o.rtf", {rt_sector::video(7, pattern(0)), rt_sector::video(7, pattern(1))}, {.fnum = 1});
    cdfm_machine m(b);
    write_pcb({.signal = 0x66});
    constexpr uint32_t P = 0x12000;
    write_pcl(P, 0x61, 0, 0x30000, 1);
    guest_wl(VIDEO_CIL + 4 * 7, P);
    // When P fills, the CIL moves on to its next list, which is P again with the full mark still
    // set. Nothing clears the mark, so the second sector has no place to go.
    guest_wl(P + 6, P);  // the next list is the same one, still full when the next sector comes
    start_play("o.rtf");
    play_sector();
    // Capturing from here on ties the message to the second sector.
    bztest::log_capture log;
    play_sector();
    EXPECT_TRUE(log.contains("play overrun on PCL 012000 (chan 7)"));
    // 0x81 is the finished bit together with 0x80, which a normal end leaves clear; the signal
    // word then holds the error.
    EXPECT_EQ(guest_rb(PCB), 0x81u);
    EXPECT_EQ(guest_rw(PCB + 2), 244u);
    EXPECT_EQ(m.values(), (std::vector<uint32_t>{0x61, 0x66})) << "the guest's signal, not the error";
    EXPECT_EQ(pcl_cnt(P), 2324u) << "the overrun sector is not stored";
}

TEST(CdfmPlay, UnselectedTriggerAbortAndBusyPlay) {
    bztest::disc_builder b;
    b.add_rt_file(b.root(), "t.rtf",
                  {rt_sector::data_sector(9, pattern(0), SM_TRIGGER), rt_sector::data_sector(9, pattern(1))},
                  {.fnum = 1});
    b.add_rt_file(b.root(), "u.rtf", {rt_sector::data_sector(0, pattern(2))}, {.fnum = 1});
    cdfm_machine m(b);
    // Only channel 0 is selected, while both sectors of t.rtf are on channel 9.
    write_pcb({.signal = 0x70, .chan = 1});
    // SS_Abort while idle: nothing.
    int32_t h = cdfm_open("t.rtf");
    EXPECT_EQ(cdfm_setstat(h, 0x31), 0u);
    EXPECT_TRUE(m.sigs.empty());
    cpu.a[0] = PCB;
    cdfm_setstat(h, 0x2D);
    play_sector();
    EXPECT_EQ(guest_rb(PCB + 1), SM_DATA | SM_TRIGGER) << "an unselected trigger still marks the PCB";
    EXPECT_EQ(m.values(), (std::vector<uint32_t>{0x70}));

    // A second SS_Play replaces the play without status or signal and names the candidates.
    guest_wl(bztest::STACK_TOP, 0x0e1234);       // even, in the recompiled span
    guest_wl(bztest::STACK_TOP + 4, 0x0e1235);   // odd
    guest_wl(bztest::STACK_TOP + 8, 0x200000);   // outside
    cpu.a[7] = bztest::STACK_TOP;
    int32_t h2 = cdfm_open("u.rtf");
    constexpr uint32_t PCB2 = 0x10800;
    // The signal is the one field set, because this play is aborted before a sector is read.
    guest_ww(PCB2 + 2, 0x71);
    {
        bztest::log_capture log;
        cpu.a[0] = PCB2;
        EXPECT_EQ(cdfm_setstat(h2, 0x2D), 0u);
        EXPECT_TRUE(log.contains("SS_Play while busy (old pcb 010000 t.rtf, new pcb 010800 u.rtf): 0e1234\n"))
            << log.text();
    }
    // The replaced play ends as a closed one does, with its status still 0 and no signal sent.
    EXPECT_EQ(guest_rb(PCB), 0u);
    EXPECT_EQ(m.sigs.size(), 1u);
    // SS_Abort while playing: 0x81, the error in the signal field, the old signal sent.
    EXPECT_EQ(cdfm_setstat(h2, 0x31), 0u);
    EXPECT_EQ(guest_rb(PCB2), 0x81u);
    EXPECT_EQ(guest_rw(PCB2 + 2), 0x060Au);
    EXPECT_EQ(m.values(), (std::vector<uint32_t>{0x70, 0x71}));
    // The first abort left the play idle, so a second one succeeds and sends nothing more.
    EXPECT_EQ(cdfm_setstat(h2, 0x31), 0u);
    EXPECT_EQ(m.sigs.size(), 2u);
}

TEST(CdfmPlay, SetStatAndGetStatCodes) {
    bztest::disc_builder b;
    b.add_file(b.root(), "f", std::vector<uint8_t>(10));
    cdfm_machine m(b);
    int32_t h = cdfm_open("f");
    bztest::log_capture log;
    // These codes are accepted without effect and logged; the ones in the next loop are refused
    // with 208.
    for (uint32_t code : {0x33u, 0x36u, 0x37u, 0x38u, 0x39u}) EXPECT_EQ(cdfm_setstat(h, code), 0u) << code;
    EXPECT_TRUE(log.contains("cdfm setstat 37 ignored"));
    for (uint32_t code : {0x00u, 0x2Eu, 0x2Fu, 0x32u, 0x34u, 0x35u, 0x3Au, 0x91u})
        EXPECT_EQ(cdfm_setstat(h, code), 208u) << code;
    EXPECT_TRUE(log.contains("cdfm: unknown setstat 2f"));
    // Sound-map codes go to the audio processor: SM_Off answers 0, a bad SM_Out 188.
    cpu.d[2] = 2;
    EXPECT_EQ(cdfm_setstat(h, 0x3B), 0u);
    cpu.d[2] = 1;
    // A value that SM_Out rejects.
    cpu.d[3] = 40;
    EXPECT_EQ(cdfm_setstat(h, 0x3B), 188u);
    cpu.d[2] = 1;
    cpu.a[0] = 0x6000;
    EXPECT_EQ(cdfm_getstat(0x3B), 190u);
    EXPECT_EQ(cdfm_getstat(0x2C), 208u);
    EXPECT_TRUE(log.contains("cdfm: unknown getstat 2c"));
}

}  // namespace

namespace {

TEST_F(interleaved, TraceLines) {
    b.add_rt_file(b.root(), "movie.rtf", sectors, {.fnum = 1});
    cdfm_machine m(b);
    lists();
    bztest::log_capture log;
    // Raised before the play starts, because the list lines are written by SS_Play itself, and put
    // back before the checks so that other tests are not affected.
    log_level = 3;
    start_play("movie.rtf");
    for (int i = 0; i < 6; i++) play_sector();
    log_level = 1;
    // The lines mix number bases. Signals are decimal, so D1's 0x20 shows as 32 and the PCB's 0x80
    // as 128. Submodes are hexadecimal, so sector 2's sm 32 is 0x32: form 2, trigger and video.
    for (const char* line : {
             "SS_Play movie.rtf pcb 010000 from sector 0 chan 00000007 achan 0000 rec 5\n",
             "  video cil 010100 chan 0 -> pcl 011000 ctrl 00 buf 020000 sz 2 cnt 0 nxt 011040 sig 16\n",
             "  audio cil 010200 chan 2 -> pcl 011100 ctrl 00 buf 040000 sz 1 cnt 0 nxt 000000 sig 48\n",
             "  data cil 010300 chan 1 -> pcl 011080 ctrl 00 buf 030000 sz 1 cnt 0 nxt 0110c0 sig 32\n",
             "  sector 2 fn 1 ch 0 sm 32 ci 0d\n",
             "PCL 011080 full (1 sectors, buf 030000), sig 32\n",
             "play finished (err 0), sig 128\n",
         })
        EXPECT_TRUE(log.contains(line)) << line << log.text();
}

TEST(CdfmPlay, CopiesNearTheTopOfGuestMemoryWrap) {
    bztest::disc_builder b;
    b.add_rt_file(b.root(), "w.rtf", {rt_sector::data_sector(0, pattern(3))}, {.fnum = 1});
    std::vector<uint8_t> contents = pattern(4, 3000);
    b.add_file(b.root(), "r.bin", contents);
    cdfm_machine m(b);
    write_pcb({.chan = 1});
    // The buffer starts 256 bytes below the top of the 24-bit address space, so byte 256 of the
    // sector lands at address 0 and byte 2047 at 2047 - 256 = 1791.
    write_pcl(0x12000, 0, 0, 0xFFFF00, 1);
    guest_wl(DATA_CIL, 0x12000);
    start_play("w.rtf");
    play_sector();
    EXPECT_TRUE(guest_equals(0xFFFF00, pattern(3), 256));
    EXPECT_EQ(guest_rb(0), pattern(3)[256]);
    EXPECT_EQ(guest_rb(2047 - 256), pattern(3)[2047]);

    int32_t h = cdfm_open("r.bin");
    uint32_t got;
    ASSERT_EQ(cdfm_read(h, 0x1FFFFF0, 3000, &got), 0u);  // masked to 0xFFFFF0, then wraps
    EXPECT_EQ(got, 3000u);
    EXPECT_TRUE(guest_equals(0xFFFFF0, contents, 16));
    EXPECT_EQ(guest_rb(0), contents[16]);
    // 16 bytes fit below the top, so byte 2999 lands at 2999 - 16 = 2983.
    EXPECT_EQ(guest_rb(3000 - 17), contents[2999]);
}

}  // namespace

namespace {

// Two files on one run of sectors, told apart by their file numbers.
TEST(CdfmPlay, TwoInterleavedFilesShareTheSectors) {
    bztest::disc_builder b;
    std::vector<rt_sector> s;
    for (int k = 0; k < 6; k++) {
        // Sector 4 is even and so belongs to file 1, which makes its end of file foreign to a play
        // of file 2.
        rt_sector sec = rt_sector::data_sector(0, pattern(k), k == 4 ? SM_EOF : 0);
        sec.file_number = 1 + k % 2;  // even sectors file 1, odd ones file 2
        s.push_back(sec);
    }
    int node = b.add_rt_file(b.root(), "one.rtf", s, {.fnum = 1});
    // The link names the same run of sectors under another file number, so the number alone
    // decides which sectors a play takes.
    b.add_link(b.root(), "two.rtf", node, {.fnum = 2});
    cdfm_machine m(b);
    write_pcb({.signal = 0x77, .chan = 1});
    constexpr uint32_t P = 0x12000;
    write_pcl(P, 0, 0, 0x30000, 10);
    guest_wl(DATA_CIL, P);
    start_play("two.rtf");
    for (int k = 0; k < 6; k++) {
        play_sector();
        // File 2 owns sectors 1, 3 and 5, so the count grows after odd sectors: (k + 1) / 2 gives
        // 0, 1, 1, 2, 2, 3.
        EXPECT_EQ(pcl_cnt(P), 2048u * uint32_t((k + 1) / 2)) << "after sector " << k;
    }
    EXPECT_TRUE(guest_equals(0x30000, pattern(1), 2048));
    EXPECT_TRUE(guest_equals(0x30000 + 2048, pattern(3), 2048));
    EXPECT_TRUE(guest_equals(0x30000 + 4096, pattern(5), 2048));
    EXPECT_EQ(guest_rb(PCB), 0u) << "file 1's end of file does not end file 2's play";
    // File 2 has no end of file of its own, so its play ends on the call that finds no sector
    // left.
    play_sector();
    EXPECT_EQ(guest_rb(PCB), 1u);
    EXPECT_EQ(m.values(), (std::vector<uint32_t>{0x77}));

    // Playing file 1 stops at its end-of-file sector 4.
    write_pcb({.signal = 0x78, .chan = 1});
    write_pcl(P, 0, 0, 0x30000, 10);
    guest_wl(DATA_CIL, P);
    start_play("one.rtf");
    for (int k = 0; k < 5; k++) play_sector();
    // Sectors 0, 2 and 4; the one that carries the end of file is stored before the play ends.
    EXPECT_EQ(pcl_cnt(P), 3u * 2048);
    EXPECT_EQ(guest_rb(PCB), 1u);
    EXPECT_TRUE(guest_equals(0x30000 + 4096, pattern(4), 2048));
}

}  // namespace
