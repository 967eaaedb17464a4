// Size sequences, the map pointers, channel set-up and the seek: what a play is prepared from.
#include "os9/os9.h"
#include "tests/stream/stream_fixture.h"

namespace {
using namespace dstest;
using bztest::call_c;

// The two areas lie 0x1000 apart. The longest sequence used here is 131 bytes (a header, 128
// sizes, then a second run of two bytes), so it cannot reach the decoder's state.
constexpr uint32_t SEQ = 0x320000, STATE = 0x321000;

// Starts a decoder on the bytes and takes n sizes.
std::vector<uint32_t> decode(const std::vector<uint8_t>& seq, size_t n) {
    poke_bytes(SEQ, seq);
    // Starting a decoder takes the first header byte at once, which is why the pointer handed back
    // is already SEQ + 1.
    EXPECT_EQ(call_c(INIT_DECODE, {SEQ, STATE}), SEQ + 1);
    EXPECT_EQ(cpu.d[1], STATE);
    std::vector<uint32_t> v;
    for (size_t i = 0; i < n; i++) {
        uint32_t d0 = call_c(DECODE_SIZE, {STATE});
        EXPECT_EQ(cpu.d[1], STATE) << "D1 is kept";
        // Only the low byte is the size. After a new header the upper bits of D0 hold part of a
        // pointer, so comparing the whole register would fail.
        v.push_back(d0 & 0xff);
    }
    return v;
}

// A header below 0x80 is followed by header + 1 sizes taken as they stand; one from 0x80 up
// repeats the next byte 0x101 - header times. So 0x01 gives two sizes, 0xFE gives three equal
// ones, 0x81 gives 128 and 0x80 gives 129.
TEST(SizeSequences, LiteralAndRepeatRunsFollowEachOther) {
    struct seq_case {
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> sizes;
    };
    std::vector<seq_case> cases = {
        {{0x00, 0x05, 0x01, 0x07, 0x08}, {5, 7, 8}},
        {{0xFE, 0x07, 0x01, 0x09, 0x0C}, {7, 7, 7, 9, 12}},
        {{0x81, 0x03, 0x00, 0x04}, std::vector<uint32_t>(128, 3)},
    };
    // The 4 comes from the literal run after the repeat. It turns up in place 129 only if the
    // repeat stopped after exactly 128 sizes.
    cases.back().sizes.push_back(4);
    seq_case literal{{0x7F}, {}};
    // The sizes 1 to 128 all differ, so a byte skipped or read twice shows up in the comparison.
    for (int i = 0; i < 128; i++) {
        literal.bytes.push_back(uint8_t(i + 1));
        literal.sizes.push_back(uint32_t(i + 1));
    }
    // A second run of one size shows that the longest literal run ends after 128 bytes and that
    // the next byte is read as a header.
    literal.bytes.insert(literal.bytes.end(), {0x00, 0xEE});
    literal.sizes.push_back(0xEE);
    cases.push_back(literal);
    seq_case longest{{0x80, 0x02, 0x00, 0x09}, std::vector<uint32_t>(129, 2)};
    longest.sizes.push_back(9);
    cases.push_back(longest);
    for (const seq_case& c : cases) {
        both([] { prepare(); }, [&](std::vector<uint64_t>& seen) {
            std::vector<uint32_t> got = decode(c.bytes, c.sizes.size());
            EXPECT_EQ(got, c.sizes);
            for (uint32_t s : got) seen.push_back(s);
        });
    }
}

// A state whose repeat run is used up skips the repeated byte; the first size after a new
// header leaves that header + 1 in D0's upper bits.
TEST(SizeSequences, AnEmptyRepeatStateSkipsItsByte) {
    both([] { prepare(); }, [](std::vector<uint64_t>& seen) {
        poke_bytes(SEQ, {0x99, 0x00, 0x42});
        guest_wl(STATE, SEQ);
        // Byte 5 of the state is 0 in a repeat run and 1 in a literal one; the word at 6 counts
        // what is left of the run. With both 0 the decoder steps over 0x99, reads 0x00 as the
        // header and returns 0x42.
        guest_wb(STATE + 5, 0);
        guest_ww(STATE + 6, 0);
        uint32_t d0 = call_c(DECODE_SIZE, {STATE});
        // The header lies at SEQ + 1, so the pointer past it is 0x320002. Its low byte is replaced
        // by the size, which makes D0 0x320042.
        EXPECT_EQ(d0, ((SEQ + 2) & 0xFFFFFF00u) | 0x42);
        EXPECT_EQ(guest_rw(STATE + 6), 0u);
        EXPECT_EQ(guest_rb(STATE + 5), 1u);
        seen.push_back(d0);
    });
}

// The body starts with four words: the entry count, then the audio, video and data offsets,
// counted from the body's own start. The record keeps video at 16 and audio at 20, the reverse of
// their order in the body.
TEST(MapData, PointersFollowTheSignedOffsets) {
    both([] { prepare(); }, [](std::vector<uint64_t>& seen) {
        bztest::poke_words(BODY, {0x0005, 0x8000, 0xfff0, 0x7fff});
        EXPECT_EQ(call_c(LINK_MAP_DATA, {STREAM, BODY}), 0u);
        EXPECT_EQ(guest_rl(STREAM + 8), 5u);
        EXPECT_EQ(guest_rl(STREAM + 20), BODY - 0x8000) << "audio";
        EXPECT_EQ(guest_rl(STREAM + 16), BODY - 0x10) << "video";
        EXPECT_EQ(guest_rl(STREAM + 24), BODY + 0x7fff) << "data";
        EXPECT_EQ(guest_rl(STREAM + 12), BODY + 8);
        // The count is sign-extended like the offsets: 0xfffe becomes -2 as a long.
        bztest::poke_words(BODY, {0xfffe});
        call_c(LINK_MAP_DATA, {STREAM, BODY});
        EXPECT_EQ(guest_rl(STREAM + 8), 0xFFFFFFFEu);
        EXPECT_EQ(call_c(LINK_MAP_DATA, {0, BODY}), 0xFFFFFFFFu);
        seen.push_back(guest_rl(STREAM + 8));
    });
}

// A stream record pointing into a map body with the entries and size sequences given.
void link_body(const std::vector<map_entry>& entries, const std::vector<uint8_t>& audio,
               const std::vector<uint8_t>& video, const std::vector<uint8_t>& data) {
    poke_bytes(BODY, map_body(entries, audio, video, data));
    // This fills the map fields of the record and leaves its path alone, so the seek tests open
    // the stream first and link afterwards.
    call_c(LINK_MAP_DATA, {STREAM, BODY});
}
// A record holds three rings of three 28-byte PCLs: video at 4, audio at 88 and data at 172. The
// rings end at 256, where the pointers to the current PCLs begin.
uint32_t pcl(uint32_t rec, uint32_t ring, uint32_t j) { return rec + ring + 28 * j; }
void fill(uint32_t from, uint32_t to, uint8_t v) {
    for (uint32_t a = from; a < to; a++) guest_wb(a, v);
}

TEST(ChannelSetup, EachKindIsPreparedFromItsChainAndSizes) {
    both([] { prepare(); }, [](std::vector<uint64_t>& seen) {
        // Entry 0: no kind at all. Entry 1: audio at 0, video at 0, data at 0 of their areas.
        link_body({{0, 0x85, -1, -1, -1}, {0, 0x03, 0, 0, 0}}, {0x02, 11, 12, 13}, {0x02, 21, 22, 23}, {0x00, 31});
        // The second record is used, and the 0xCC filling makes every byte the set-up leaves alone
        // recognisable.
        const uint32_t rec = record(1);
        fill(rec, rec + 316, 0xCC);
        fill(S(VCIL), S(DCIL) + 128, 0);
        call_c(SETUP_CHANNEL, {STREAM, BODY + 8, rec, SETS});
        // The channel byte 0x85 is channel 5 with the audio flag in its top bit; the flag is not
        // stored.
        EXPECT_EQ(guest_rl(rec), 5u) << "only the channel";
        for (uint32_t a = rec + 4; a < rec + 316; a++) ASSERT_EQ(guest_rb(a), 0xCCu);
        for (uint32_t a = S(VCIL); a < S(DCIL) + 128; a++) ASSERT_EQ(guest_rb(a), 0u);

        // Audio: two descriptors of sizes 3 and 0 (the decoder not started: its state as left);
        // video: a head of size 0 (three sizes of its sequence); data: a head of size 9.
        make_desc(0, 1, buffer(0), 3, 0, 0);
        make_desc(1, -1, buffer(1), 0, 0, 0);
        make_desc(2, 3, buffer(2), 0, 0, 0);
        make_desc(3, -1, buffer(3), 0, 0, 0);
        make_desc(4, -1, buffer(4), 9, 0, 0);
        // The set takes its heads in the order video, audio, data, while the map body has audio
        // before video.
        call_c(BUFFER_SET_INIT, {SETS, desc(2), desc(0), desc(4)});
        poke_bytes(SEQ, {0x00, 0x44});
        // The audio decoder's state lies at 300 in the record. The first audio descriptor has a
        // size of its own, so the set-up does not start the map's audio sequence, and the second
        // descriptor gets 0x44 from this state instead of 11.
        call_c(INIT_DECODE, {SEQ, rec + 300});
        // Map entries are 12 bytes long and start 8 bytes into the body, so this is entry 1.
        call_c(SETUP_CHANNEL, {STREAM, BODY + 8 + 12, rec, SETS});
        EXPECT_EQ(guest_rl(rec), 3u);
        EXPECT_EQ(guest_rl(pcl(rec, 88, 0) + 14), 3u);
        EXPECT_EQ(guest_rl(pcl(rec, 88, 1) + 14), 0x44u) << "the audio state as earlier use left it";
        EXPECT_EQ(guest_rl(pcl(rec, 88, 2) + 14), 0xCCCCCCCCu) << "a third audio PCL is not touched";
        EXPECT_EQ(guest_rb(pcl(rec, 88, 2)), 0xCCu);
        // Video and data prepare all three PCLs whatever the length of their chains: two video
        // descriptors still give the sizes 21, 22 and 23, and the single data descriptor's 9 goes
        // into each PCL. Audio follows its chain and stops after two.
        for (uint32_t j = 0; j < 3; j++) {
            EXPECT_EQ(guest_rl(pcl(rec, 4, j) + 14), 21 + j);
            EXPECT_EQ(guest_rb(pcl(rec, 4, j)), 0u);
            EXPECT_EQ(guest_rl(pcl(rec, 4, j) + 24), 0u);
            EXPECT_EQ(guest_rl(pcl(rec, 172, j) + 14), 9u);
            EXPECT_EQ(guest_rl(pcl(rec, 4, j) + 10), 0xCCCCCCCCu) << "no buffer yet";
        }
        EXPECT_EQ(guest_rl(rec + 256), rec + 4);
        EXPECT_EQ(guest_rl(rec + 260), rec + 88);
        EXPECT_EQ(guest_rl(rec + 264), rec + 172);
        // A CIL has one long per channel, so channel 3 is at offset 12.
        EXPECT_EQ(guest_rl(S(VCIL) + 12), rec + 4);
        EXPECT_EQ(guest_rl(S(ACIL) + 12), rec + 88);
        EXPECT_EQ(guest_rl(S(DCIL) + 12), rec + 172);
        seen.push_back(guest_rl(pcl(rec, 88, 1) + 14));
    });
}

// A disc with one real-time file, so that seeks have a path.
bztest::disc_builder seek_disc() {
    bztest::disc_builder b;
    // Twelve sectors leave room for the highest start sector sought below, which is 9.
    std::vector<bztest::rt_sector> sectors(12, bztest::rt_sector::data_sector(1, {1, 2, 3}));
    b.add_rt_file(b.root(), "movie.rtf", sectors, {.fnum = 1});
    return b;
}
const bztest::disc_builder& disc() {
    // Built once and kept, since prepare is given its address again for each case.
    static bztest::disc_builder b = seek_disc();
    return b;
}
uint32_t open_stream() {
    bztest::poke_string(NAMES, "/cd/movie.rtf");
    uint32_t path = call_c(OPEN, {STREAM, NAMES});
    EXPECT_LT(path, 64u);
    return path;
}
// The call overwrites D0 to D2, so results a routine left there must be read before asking for the
// position.
uint32_t position(uint32_t path) {
    cpu.d[0] = path;
    cpu.d[1] = 5;
    os9_syscall(0x8d, 0x1004);
    return cpu.d[2];
}
void set_indexes(const std::vector<uint32_t>& v) {
    for (size_t i = 0; i < v.size(); i++) guest_wl(INDEXES + 4 * uint32_t(i), v[i]);
}

TEST(Seek, TheLowestStartSectorAndTheChannelMasks) {
    struct seek_case {
        std::vector<uint32_t> starts;
        uint32_t sector;
    };
    // The starts are in the order the seek meets them. A lowest value of 0 gives way to the next
    // start, so {5, 0} ends at sector 0 but {0, 5} at sector 5. {9, 4, 7} gives 4, and no records
    // give 0.
    const seek_case rows[] = {{{5, 0}, 0}, {{0, 5}, 5}, {{9, 4, 7}, 4}, {{}, 0}, {{3}, 3}};
    for (const seek_case& r : rows) {
        both([] { prepare(&disc()); }, [&](std::vector<uint64_t>& seen) {
            uint32_t path = open_stream();
            // The i-th entry seen is the map's entry n - 1 - i.
            const size_t n = r.starts.size();
            std::vector<map_entry> entries(n);
            std::vector<uint32_t> indexes;
            for (size_t i = 0; i < n; i++) {
                // Turning the map round makes index order differ from map order. For {9, 4, 7} the
                // map holds 7, 4, 9 and the indexes are 2, 1, 0, so records filled in map order
                // would fail the channel check below.
                entries[n - 1 - i] = {r.starts[i], uint8_t(2 + i), -1, -1, -1};
                indexes.push_back(uint32_t(n - 1 - i));
            }
            link_body(entries, {}, {}, {});
            set_indexes(indexes);
            fill(S(VCIL), S(DCIL) + 128, 0x77);
            uint32_t got = call_c(SEEK, {STREAM, uint32_t(r.starts.size()), INDEXES, SETS});
            EXPECT_EQ(got, r.sector * 2048);
            EXPECT_EQ(position(path), r.sector * 2048);
            // Bit 0 stands for channel 0, which joins the play unless mode bit 8 is set. Three
            // records on channels 2, 3 and 4 give 0x1D.
            uint32_t mask = 1;
            for (size_t i = 0; i < r.starts.size(); i++) mask |= 1u << (2 + i);
            EXPECT_EQ(guest_rl(S(PCB) + 8), mask);
            EXPECT_EQ(guest_rw(S(PCB) + 2), 0xFC00u);
            EXPECT_EQ(guest_rl(S(CURRENT)), STREAM);
            EXPECT_EQ(guest_rl(S(CHANNELS)), uint32_t(r.starts.size()));
            for (uint32_t a = S(VCIL); a < S(DCIL) + 128; a++) ASSERT_EQ(guest_rb(a), 0u) << "CILs cleared";
            for (size_t i = 0; i < r.starts.size(); i++)
                EXPECT_EQ(guest_rl(record(uint32_t(i))), 2 + i) << "records in index order";
            seen.push_back(got);
        });
    }
}

TEST(Seek, ModeBitEightAudioFlagAndTheSeekCallback) {
    both([] { prepare(&disc()); }, [](std::vector<uint64_t>& seen) {
        uint32_t path = open_stream();
        link_body({{6, 0x84, -1, -1, -1}, {6, 0x86, -1, -1, -1}}, {}, {}, {});
        set_indexes({0});
        // Bit 8 set: no channel 0; the audio flag with no audio chain: an audio_mask bit.
        guest_ww(S(MODE), 0x0100);
        call_c(BUFFER_SET_INIT, {SETS, 0, 0, 0});
        call_c(SEEK, {STREAM, 1, INDEXES, SETS});
        EXPECT_EQ(guest_rl(S(PCB) + 8), 1u << 4);
        EXPECT_EQ(guest_rw(S(PCB) + 12), 1u << 4);
        // An audio chain: no audio_mask bit.
        make_desc(0, -1, buffer(0), 1, 0, 0);
        call_c(BUFFER_SET_INIT, {SETS, 0, desc(0), 0});
        set_indexes({1});
        call_c(SEEK, {STREAM, 1, INDEXES, SETS});
        EXPECT_EQ(guest_rw(S(PCB) + 12), 0u);
        // The seek callback: SS_Seek with the block {0, 0xFB00}; the result is ss_seek's (the
        // binding hands back its third argument, the block), not a position.
        guest_wl(S(SEEK_CB), 0x123456);
        // Filled with ones beforehand, so that both words of the block are seen to be written.
        guest_wl(S(SEEK_BLOCK), 0xFFFFFFFF);
        EXPECT_EQ(call_c(SEEK, {STREAM, 1, INDEXES, SETS}), S(SEEK_BLOCK));
        EXPECT_EQ(guest_rw(S(SEEK_BLOCK)), 0u);
        EXPECT_EQ(guest_rw(S(SEEK_BLOCK) + 2), 0xFB00u);
        EXPECT_EQ(position(path), 6u * 2048);
        seen.push_back(position(path));
    });
}

// Counts, indexes and channels the tables cannot take leave the play unprepared: -1, errno
// E$Param, no stream current, and nothing else written.
TEST(Seek, WhatTheTablesCannotTakeIsRefused) {
    struct refusal {
        const char* what;
        uint32_t n;
        std::vector<uint32_t> indexes;
        uint8_t channel;
        int16_t audio;
    };
    // Each row goes just past a limit: four records, two map entries, 32 channels, and 16 entries
    // in the audio CIL. The huge index needs checking before it is scaled: 0x40000000 times 12
    // wraps to 0 in 32 bits and would pass for entry 0.
    const refusal rows[] = {
        {"five records", 5, {0, 0, 0, 0, 0}, 1, -1},
        {"an index at the count", 1, {2}, 1, -1},
        {"a huge index", 1, {0x40000000}, 1, -1},
        {"channel 32", 1, {0}, 32, -1},
        {"audio on channel 16", 1, {0}, 16, 0},
    };
    for (const refusal& r : rows) {
        SCOPED_TRACE(r.what);
        both([] { prepare(&disc()); }, [&](std::vector<uint64_t>& seen) {
            open_stream();
            link_body({{1, r.channel, r.audio, -1, -1}, {1, 1, -1, -1, -1}}, {0x00, 1}, {}, {});
            set_indexes(r.indexes);
            // Every place a seek writes gets a value of its own first, so a refusal that comes
            // after a partial set-up would be noticed.
            guest_wl(S(CURRENT), 0x1234);
            guest_wl(S(PCB) + 8, 0xAAAA);
            fill(S(VCIL), S(DCIL) + 128, 0x77);
            fill(record(0), record(4), 0x66);
            EXPECT_EQ(call_c(SEEK, {STREAM, r.n, INDEXES, SETS}), 0xFFFFFFFFu);
            EXPECT_EQ(guest_rl(S(ERRNO)), 56u);
            // Clearing the current stream is what makes the play below return -1 instead of
            // starting on tables that were never prepared.
            EXPECT_EQ(guest_rl(S(CURRENT)), 0u);
            EXPECT_EQ(guest_rl(S(PCB) + 8), 0xAAAAu);
            for (uint32_t a = S(VCIL); a < S(DCIL) + 128; a++) ASSERT_EQ(guest_rb(a), 0x77u);
            for (uint32_t a = record(0); a < record(4); a++) ASSERT_EQ(guest_rb(a), 0x66u);
            EXPECT_EQ(call_c(PLAY, {SETS, 1}), 0xFFFFFFFFu) << "nothing to play";
            seen.push_back(guest_rl(S(ERRNO)));
        });
    }
    // The limits themselves are taken: four records, channel 31, audio on channel 15.
    both([] { prepare(&disc()); }, [](std::vector<uint64_t>& seen) {
        open_stream();
        link_body({{1, 31, -1, -1, -1}, {1, 15, 0, -1, -1}}, {0x00, 1}, {}, {});
        set_indexes({0, 1, 1, 0});
        EXPECT_EQ(call_c(SEEK, {STREAM, 4, INDEXES, SETS}), 2048u);
        // Bits 31, 15 and 0: the two channels, each named by two records, and channel 0.
        EXPECT_EQ(guest_rl(S(PCB) + 8), 0x80008001u);
        EXPECT_EQ(call_c(SEEK, {0, 1, INDEXES, SETS}), 0xFFFFFFFFu) << "a null record";
        // A null record is turned down without touching the current stream, unlike the refusals
        // above, which clear it.
        EXPECT_EQ(guest_rl(S(CURRENT)), STREAM);
        seen.push_back(guest_rl(S(PCB) + 8));
    });
}

}  // namespace
