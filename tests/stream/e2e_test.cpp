// End to end through the real CD file manager: an interleaved real-time file on a synthetic
// disc and its map data module, opened and linked as the game's stage loader does, sought and
// played as its seekNplay does, the signals passed on by the intercept routine as the game's
// signal handler does, and the main loop sleeping and polling the ring as the game's does.
// Every play runs once with the callbacks at once (in signal context) and once through the
// deferred-call ring.
#include "os9/kernel.h"
#include "os9/os9.h"
#include "tests/stream/stream_fixture.h"

namespace {
using namespace dstest;
using bztest::call_c;
using bztest::rt_sector;

// The game's statics for its stream records, the map-entry index, its buffer set and its
// descriptors.
const uint32_t RECORD = S(0x0064), INDEX = S(0x0048), SET = S(0x010c);
uint32_t gdesc(int i) { return S(0x0124) + 22 * uint32_t(i); }
constexpr uint32_t BIG = 0x3a0000;  // two 20-sector buffers

std::vector<uint8_t> pattern(int k, size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = uint8_t(k * 31 + i * 7);
    return v;
}

// The file: section A (sectors 0-7: video, audio and data of channel 1, a trigger, the end of
// the record), section B (8-12: data), section C (13-52: data, to the end of the file).
constexpr uint32_t C_START = 13, FILE_SECTORS = 53;
bztest::disc_builder movie_disc() {
    std::vector<rt_sector> s = {
        rt_sector::video(1, pattern(0, 2324)),
        rt_sector::audio(1, pattern(1, 2304)),
        rt_sector::data_sector(1, pattern(2, 2048)),
        rt_sector::data_sector(1, pattern(3, 2048)),
        rt_sector::video(1, pattern(4, 2324), bztest::SM_TRIGGER),
        rt_sector::audio(1, pattern(5, 2304)),
        rt_sector::video(1, pattern(6, 2324)),
        rt_sector::video(1, pattern(7, 2324), bztest::SM_EOR),
    };
    for (int i = 0; i < 5; i++) s.push_back(rt_sector::data_sector(1, pattern(8 + i, 2048)));
    for (uint32_t i = 0; i < FILE_SECTORS - C_START; i++) s.push_back(rt_sector::data_sector(1, pattern(20, 2048)));
    bztest::disc_builder b;
    b.add_rt_file(b.root(), "movie.rtf", s, {.fnum = 1});
    // Entry 0: section A with every kind; 1: section B; 2: section C, data only.
    std::vector<uint8_t> body =
        map_body({{0, 1, 0, 0, 0}, {8, 1, -1, -1, 0}, {C_START, 1, -1, -1, 0}}, {0x82, 0x01}, {0x83, 0x01}, {0x00, 2});
    b.add_file(b.root(), "movie.map", data_module("movie.map", body));
    return b;
}
const bztest::disc_builder& disc() {
    static bztest::disc_builder b = movie_disc();
    return b;
}

// cd_init and open_level: the library set up, every callback queued when `queued`, the
// file opened and its map linked.
void start_game(bool queued) {
    prepare(&disc());
    call_c(INIT, {1, 1});
    call_c(DISPATCHER_INIT, {0x80});
    guest_ww(S(MODE), queued ? 0x02ff : 0x0001);
    guest_wl(S(TRIG_CB), TRIGGER_CB);
    guest_wl(S(END_CB), END_CB_R);
    guest_wl(S(ERR_CB), ERROR_CB);
    bztest::poke_string(NAMES, "/cd/movie.rtf");
    bztest::poke_string(NAMES + 0x40, "movie.map");
    EXPECT_LT(call_c(OPEN, {RECORD, NAMES}), 64u);
    EXPECT_EQ(call_c(LINK_MAP_MODULE, {RECORD, NAMES + 0x40}), 0u);
    for (uint32_t a = 0; a < 32; a++) guest_wb(a, 0x5A);
}
void descriptor(int i, int next, uint32_t buf, uint32_t size, uint32_t arg) {
    EXPECT_EQ(call_c(BUFFER_INIT, {gdesc(i), next < 0 ? 0 : gdesc(next), buf, size, BUFFER_CB, arg}), 0u);
}
// seekNplay: the entry sought with one channel record and the game's set, then played.
void seek_n_play(uint32_t entry, uint32_t records) {
    guest_wl(INDEX, entry);
    ASSERT_NE(call_c(SEEK, {RECORD, 1, INDEX, SET}), 0xFFFFFFFFu);
    ASSERT_EQ(call_c(PLAY, {SET, records}), 0u);
}
uint32_t position() {
    cpu.d[0] = guest_rl(RECORD);
    cpu.d[1] = 5;
    os9_syscall(0x8d, 0x1004);
    return cpu.d[2];
}
bool play_done() { return guest_rb(S(PCB)) & 1; }
// Nothing left for the main loop: the ring empty and no signal waiting for delivery.
bool ring_empty() {
    return guest_rl(S(RWRITE)) == guest_rl(S(RREAD)) && os9_processes[MAIN_SLOT].queued == 0;
}
// One pass of the main loop: a tick's sleep (the play goes on, its signals arrive), then 8 polls.
void main_pass() {
    call_c(SLEEP);
    call_c(DISPATCH_EXECUTE, {8});
}
template <class Pred> void main_loop_until(Pred done, int passes = 400) {
    for (int i = 0; i < passes && !done(); i++) main_pass();
    EXPECT_TRUE(done());
}
std::vector<log_entry> callbacks() { return read_log(); }
std::vector<uint32_t> signals() {
    std::vector<uint32_t> v;
    for (const log_entry& e : read_log(SIGNAL_LOG)) v.push_back(e.arg);
    return v;
}
bool same_bytes(uint32_t at, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); i++)
        if (guest_rb(at + uint32_t(i)) != bytes[i]) return false;
    return true;
}

// A whole play: buffers of three kinds filled, the spare taken, a trigger, the end of the
// record and of the play.
TEST(StreamPlay, BuffersTriggerAndTheEndOfThePlayReachTheCallbacks) {
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "through the ring" : "at once");
        both_seen([&] { start_game(queued); }, [&](std::vector<uint64_t>& seen) {
            // Video: four descriptors whose sizes come from the video sequence (1 each), the
            // fourth the spare; audio: two; data: one of two sectors.
            for (int i = 0; i < 4; i++) descriptor(i, i < 3 ? i + 1 : -1, buffer(i), 0, 0x10 + uint32_t(i));
            descriptor(4, 5, buffer(4), 0, 0x20);
            descriptor(5, -1, buffer(5), 0, 0x21);
            descriptor(6, -1, buffer(6), 2, 0x30);
            call_c(BUFFER_SET_INIT, {SET, gdesc(0), gdesc(4), gdesc(6)});
            seek_n_play(0, 1);
            EXPECT_EQ(guest_rl(S(PCB) + 8), 3u) << "channels 1 and 0";
            main_loop_until([] { return play_done() && ring_empty(); });

            const uint32_t depth = queued ? 0 : 1;
            EXPECT_EQ(callbacks(), (std::vector<log_entry>{{ID_BUFFER, 0x10, depth},
                                                           {ID_BUFFER, 0x20, depth},
                                                           {ID_BUFFER, 0x30, depth},
                                                           {ID_BUFFER, 0x11, depth},
                                                           {ID_TRIGGER, 0x0032, depth},
                                                           {ID_BUFFER, 0x21, depth},
                                                           {ID_BUFFER, 0x12, depth},
                                                           {ID_BUFFER, 0x13, depth},
                                                           {ID_END, 0x0123, depth}}));
            EXPECT_EQ(signals(), (std::vector<uint32_t>{0xFF00, 0xFE00, 0xFD00, 0xFF00, 0xFC00, 0xFE00, 0xFF00,
                                                        0xFF00, 0xFC00}));
            EXPECT_TRUE(same_bytes(buffer(0), pattern(0, 2324)));
            EXPECT_TRUE(same_bytes(buffer(3), pattern(7, 2324))) << "the spare took the last video sector";
            EXPECT_TRUE(same_bytes(buffer(4), pattern(1, 2304)));
            EXPECT_TRUE(same_bytes(buffer(6), pattern(2, 2048)));
            EXPECT_TRUE(same_bytes(buffer(6) + 2048, pattern(3, 2048)));
            for (int i : {0, 3, 4, 6}) EXPECT_EQ(guest_rb(gdesc(i) + 20), 1u) << "the completed PCL's ctrl";
            EXPECT_EQ(play_counts(), (std::vector<uint32_t>{4, 2, 1, 7, 0, 0}));
            EXPECT_EQ(guest_rw(S(PCB)), 0x0123u);
            append_log(seen);
        });
    }
}

// A data chain of one buffer: the later PCLs have no descriptor (nothing is written through
// a null one), and the next sector finds the first PCL still full: the play ends with an
// overrun, the play is aborted and the error callback runs.
TEST(StreamPlay, AnOverrunEndsThePlayAndReachesTheErrorCallback) {
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "through the ring" : "at once");
        both_seen([&] { start_game(queued); }, [&](std::vector<uint64_t>& seen) {
            descriptor(0, -1, buffer(0), 1, 0x40);
            call_c(BUFFER_SET_INIT, {SET, 0, 0, gdesc(0)});
            seek_n_play(1, 1);
            main_loop_until([] { return play_done() && ring_empty(); });
            const uint32_t depth = queued ? 0 : 1;
            EXPECT_EQ(callbacks(), (std::vector<log_entry>{{ID_BUFFER, 0x40, depth}, {ID_ERROR, 0xFFFF8108, depth}}));
            EXPECT_EQ(signals(), (std::vector<uint32_t>{0xFD00, 0xFD00, 0xFD00, 0xFC00}));
            EXPECT_EQ(guest_rw(S(PCB) + 2), 0x00F4u) << "play overrun";
            EXPECT_TRUE(same_bytes(buffer(0), pattern(8, 2048)));
            for (uint32_t a = 0; a < 32; a++) ASSERT_EQ(guest_rb(a), 0x5Au);
            EXPECT_EQ(position(), 12u * 2048) << "nothing read after the overrun";
            append_log(seen);
        });
    }
}

// Pause and continue in the middle (the CD file manager plays on), then the abort: it waits
// for the next sector, aborts, and the error callback sees the aborted play. A second abort
// of the finished play returns the position.
TEST(StreamPlay, PauseContinueAndAbortInTheMiddle) {
    for (bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "through the ring" : "at once");
        both_seen([&] { start_game(queued); }, [&](std::vector<uint64_t>& seen) {
            descriptor(0, 1, BIG, 20, 0x50);
            descriptor(1, -1, BIG + 0x10000, 20, 0x51);
            call_c(BUFFER_SET_INIT, {SET, 0, 0, gdesc(0)});
            seek_n_play(2, 1);
            main_loop_until([] { return position() >= (C_START + 3) * 2048; });
            EXPECT_EQ(call_c(PAUSE, {}), 0u);
            for (int i = 0; i < 3; i++) main_pass();
            EXPECT_EQ(call_c(CONT, {}), 0u);
            main_loop_until([] { return position() >= (C_START + 8) * 2048; });
            const uint32_t before = position();
            EXPECT_FALSE(play_done());
            EXPECT_EQ(call_c(ABORT, {}), 0u);
            EXPECT_EQ(position(), before + 2048) << "one more sector before the abort";
            EXPECT_EQ(guest_rb(S(PCB)), 0x81u);
            EXPECT_EQ(guest_rw(S(PCB) + 2), 0x060Au);
            main_loop_until([] { return ring_empty(); });
            for (int i = 0; i < 3; i++) main_pass();
            EXPECT_EQ(position(), before + 2048) << "the play is over";
            const uint32_t depth = queued ? 0 : 1;
            EXPECT_EQ(callbacks(), (std::vector<log_entry>{{ID_ERROR, 0xFFFF8108, depth}}));
            EXPECT_EQ(call_c(ABORT, {}), position()) << "done: the position, no abort";
            append_log(seen);
        });
    }
}

// The abort asked for after the play read its last sector: the position never moves again,
// and the wait ends when the play is done.
TEST(StreamPlay, AnAbortAtTheEndOfTheFileEndsWhenThePlayIsDone) {
    both_seen([] { start_game(true); }, [](std::vector<uint64_t>& seen) {
        descriptor(0, 1, BIG, 20, 0x50);
        descriptor(1, -1, BIG + 0x10000, 20, 0x51);
        call_c(BUFFER_SET_INIT, {SET, 0, 0, gdesc(0)});
        seek_n_play(2, 1);
        main_loop_until([] { return position() == FILE_SECTORS * 2048; });
        ASSERT_FALSE(play_done());
        EXPECT_EQ(call_c(ABORT, {}, 20'000), 0u) << "a wait for a position that never moves would not end";
        EXPECT_TRUE(play_done());
        EXPECT_EQ(guest_rb(S(PCB)), 0x01u) << "ended, not aborted";
        main_loop_until([] { return ring_empty(); });
        EXPECT_EQ(callbacks(), (std::vector<log_entry>{{ID_BUFFER, 0x50, 0}, {ID_BUFFER, 0x51, 0}}));
        EXPECT_TRUE(same_bytes(BIG + 19 * 2048, pattern(20, 2048)));
        append_log(seen);
    });
}

}  // namespace
