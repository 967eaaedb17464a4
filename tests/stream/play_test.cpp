// Stream files and play control: opening, map modules, closing; the first buffers of a play
// and SS_Play; pause and continue. The abort is played out in the end-to-end tests.
#include "os9/os9.h"
#include "tests/stream/stream_fixture.h"

namespace {
using namespace dstest;
using bztest::call_c;

bztest::disc_builder play_disc() {
    bztest::disc_builder b;
    std::vector<bztest::rt_sector> sectors(8, bztest::rt_sector::data_sector(3, {1, 2, 3}));
    b.add_rt_file(b.root(), "movie.rtf", sectors, {.fnum = 1});
    b.add_file(b.root(), "movie.map", data_module("movie.map", map_body({{2, 3, -1, -1, 0}}, {}, {}, {0x00, 1})));
    return b;
}
const bztest::disc_builder& disc() {
    static bztest::disc_builder b = play_disc();
    return b;
}
uint32_t open_stream(uint32_t rec = STREAM) {
    bztest::poke_string(NAMES, "/cd/movie.rtf");
    return call_c(OPEN, {rec, NAMES});
}
void fill(uint32_t from, uint32_t to, uint8_t v) {
    for (uint32_t a = from; a < to; a++) guest_wb(a, v);
}

TEST(StreamFiles, OpenLinkAndClose) {
    both([] { prepare(&disc()); }, [](std::vector<uint64_t>& seen) {
        // A name that cannot be opened: -1, the record all 0xff, errno from open.
        bztest::poke_string(NAMES, "/cd/nothing.rtf");
        EXPECT_EQ(call_c(OPEN, {STREAM, NAMES}), 0xFFFFFFFFu);
        for (uint32_t a = STREAM; a < STREAM + 28; a++) ASSERT_EQ(guest_rb(a), 0xFFu);
        EXPECT_NE(guest_rl(S(ERRNO)), 0u);
        EXPECT_EQ(call_c(OPEN, {0, NAMES}), 0xFFFFFFFFu);
        // Closing it: close(-1) and munlink(-1), whose result comes back.
        uint32_t r = call_c(CLOSE, {STREAM});
        EXPECT_EQ(guest_rl(STREAM), 0xFFFFFFFFu);
        seen.push_back(r);

        uint32_t path = open_stream();
        EXPECT_LT(path, 64u);
        EXPECT_EQ(guest_rl(STREAM), path);
        EXPECT_EQ(guest_rl(STREAM + 4), 0xFFFFFFFFu);
        // Not linked yet: modlink fails and the module is loaded from the disc.
        bztest::poke_string(NAMES + 0x40, "movie.map");
        EXPECT_EQ(call_c(LINK_MAP_MODULE, {STREAM, NAMES + 0x40}), 0u);
        const uint32_t module = guest_rl(STREAM + 4);
        ASSERT_NE(module, 0xFFFFFFFFu);
        EXPECT_EQ(guest_rw(module), 0x4AFCu);
        const uint32_t body = module + guest_rl(module + 0x30);
        EXPECT_EQ(guest_rl(STREAM + 8), 1u);
        EXPECT_EQ(guest_rl(STREAM + 12), body + 8);
        EXPECT_EQ(guest_rl(guest_rl(STREAM + 12)), 2u) << "the first entry's start sector";
        EXPECT_EQ(guest_rl(STREAM + 24), body + 20);
        // A second record links the module that is now in the directory.
        EXPECT_EQ(call_c(LINK_MAP_MODULE, {STREAM + 0x40, NAMES + 0x40}), 0u);
        EXPECT_EQ(guest_rl(STREAM + 0x44), module);
        // Neither linked nor loaded: -1, map_module -1.
        bztest::poke_string(NAMES + 0x80, "nomap");
        EXPECT_EQ(call_c(LINK_MAP_MODULE, {STREAM + 0x80, NAMES + 0x80}), 0xFFFFFFFFu);
        EXPECT_EQ(guest_rl(STREAM + 0x84), 0xFFFFFFFFu);
        EXPECT_EQ(call_c(LINK_MAP_MODULE, {0, NAMES + 0x80}), 0xFFFFFFFFu);

        EXPECT_EQ(call_c(CLOSE, {STREAM}), module) << "munlink's result";
        EXPECT_EQ(guest_rl(STREAM), 0xFFFFFFFFu);
        EXPECT_EQ(guest_rl(STREAM + 8), 1u) << "the map fields stay";
        cpu.d[0] = path;
        os9_syscall(0x8f, 0x1004);
        EXPECT_TRUE(cpu.c) << "the path was closed";
        EXPECT_EQ(call_c(CLOSE, {0}), 0xFFFFFFFFu);
        seen.push_back(module);
    });
}

TEST(PlayControl, NothingHappensWithoutACurrentStream) {
    both([] { prepare(&disc()); }, [](std::vector<uint64_t>& seen) {
        fill(S(VCOUNT), S(CHANNELS), 0x3C);
        guest_wl(S(PCB), 0x12345678);
        for (uint32_t routine : {PLAY, PAUSE, CONT, ABORT}) EXPECT_EQ(call_c(routine, {SETS, 2}), 0xFFFFFFFFu);
        for (uint32_t a = S(VCOUNT); a < S(CHANNELS); a++) ASSERT_EQ(guest_rb(a), 0x3Cu);
        EXPECT_EQ(guest_rl(S(PCB)), 0x12345678u);
        seen.push_back(guest_rl(S(PCB)));
    });
}

// The chains go onto the rings: four video descriptors fill the three PCLs and leave the
// fourth as the spare, two audio ones fill two, a data head of 0 clears the CIL entry. A
// record whose channel lies past a CIL writes nothing outside it.
TEST(PlayControl, PlayHandsOutTheFirstBuffersAndStartsThePlay) {
    both([] { prepare(&disc()); }, [](std::vector<uint64_t>& seen) {
        const uint32_t path = open_stream();
        guest_wl(S(CURRENT), STREAM);
        call_c(INIT, {1, 1});
        fill(S(VCOUNT), S(LEFT) + 4, 0x3C);
        fill(record(0) + 4, record(2), 0xCC);
        guest_wl(S(CHANNELS), 2);
        guest_wl(record(0), 3);
        guest_wl(record(1), 20);
        for (int i = 0; i < 4; i++) make_desc(i, i < 3 ? i + 1 : -1, buffer(i), 1, 0, 0);
        make_desc(4, 5, buffer(4), 1, 0, 0);
        make_desc(5, -1, buffer(5), 1, 0, 0);
        call_c(BUFFER_SET_INIT, {SETS, desc(0), desc(4), 0});
        call_c(BUFFER_SET_INIT, {SETS + 12, 0, 0, desc(5)});
        guest_wl(S(DCIL) + 12, 0x5555);
        guest_wl(S(DCIL) + 16, 0x6666);  // the audio CIL's entry 20 would lie here

        EXPECT_EQ(call_c(PLAY, {SETS, 7}), 0u);
        EXPECT_EQ(cpu.d[1], S(PCB));
        EXPECT_EQ(cpu.a[0], 0xa0a0a0a0u);
        EXPECT_EQ(cpu.a[1], 0xa1a1a1a1u);
        const uint32_t r0 = record(0), r1 = record(1);
        for (uint32_t j = 0; j < 3; j++) EXPECT_EQ(guest_rl(r0 + 4 + 28 * j + 10), buffer(int(j)));
        EXPECT_EQ(guest_rl(r0 + 268), desc(0));
        EXPECT_EQ(guest_rl(r0 + 280), desc(3));
        EXPECT_EQ(guest_rl(r0 + 88 + 10), buffer(4));
        EXPECT_EQ(guest_rl(r0 + 116 + 10), buffer(5));
        EXPECT_EQ(guest_rl(r0 + 144 + 10), 0xCCCCCCCCu);
        EXPECT_EQ(guest_rl(r0 + 272), desc(4));
        EXPECT_EQ(guest_rl(r0 + 284), 0u);
        EXPECT_EQ(guest_rl(S(DCIL) + 12), 0u) << "channel 3's data entry cleared";
        EXPECT_EQ(guest_rl(r0 + 276), 0xCCCCCCCCu);
        EXPECT_EQ(guest_rl(r0 + 288), 0xCCCCCCCCu);
        EXPECT_EQ(guest_rl(r1 + 172 + 10), buffer(5));
        EXPECT_EQ(guest_rl(S(VCIL) + 80), 0u);
        EXPECT_EQ(guest_rl(S(DCIL) + 16), 0x6666u) << "nothing written past the audio CIL";
        EXPECT_EQ(play_counts(), (std::vector<uint32_t>{3, 2, 1, 0, 0, 7}));
        EXPECT_EQ(guest_rl(S(PCB) + 4), 7u);
        EXPECT_EQ(guest_rw(S(PCB)), 0u);
        // Pause and continue reach the path (the CD file manager lets the play go on).
        EXPECT_EQ(call_c(PAUSE, {}), 0u);
        EXPECT_EQ(call_c(CONT, {}), 0u);
        EXPECT_EQ(cpu.d[4], 0xd4d4d4d4u);
        seen.push_back(path);
    });
}

// No channel record: the counters cleared, the records set, the play started.
TEST(PlayControl, PlayWithoutRecords) {
    both([] { prepare(&disc()); }, [](std::vector<uint64_t>& seen) {
        open_stream();
        guest_wl(S(CURRENT), STREAM);
        guest_wl(S(CHANNELS), 0);
        fill(S(VCOUNT), S(LEFT) + 4, 0x3C);
        guest_ww(S(PCB), 0x8181);
        EXPECT_EQ(call_c(PLAY, {SETS, 1}), 0u);
        for (uint32_t o = VCOUNT; o < LEFT; o += 4) EXPECT_EQ(guest_rl(S(o)), 0u);
        EXPECT_EQ(guest_rl(S(LEFT)), 1u);
        EXPECT_EQ(guest_rw(S(PCB)), 0u);
        seen.push_back(guest_rl(S(LEFT)));
    });
}

}  // namespace
