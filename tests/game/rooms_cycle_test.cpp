// Colour cycling against a host model: random valid records (periods 0 to 9, seeds) over
// many calls, every dc_wrfct and every record compared; the spans around the bank change;
// records outside the limits of the data keep the writes inside cycle_words.
#include <gtest/gtest.h>

#include <array>

#include "tests/game/rooms_test.h"

namespace {

using namespace roomstest;
namespace gc = game::gc;
constexpr uint32_t COLOR_CYCLE = 0x102068;

// One cycling range in the guest's layout: six words, 12 bytes, in this order. put and expect_same
// walk the fields by index from first, so a change of order or type breaks both.
struct record {
    int16_t first, last, period, countdown, position, due;
};
// The host's account of color_cycle. put writes the starting records, seed and palette to the
// guest; after that each call() stands for one call of the routine, and writes and memsets gather
// over all calls.
struct model {
    std::array<record, 5> r{};
    uint8_t seed = 0;
    std::array<uint8_t, 384> pal{};
    std::array<uint32_t, 128> words{};
    int16_t due = 0, cf = 0, cl = 0;
    std::vector<fct_write> writes;
    int memsets = 0;

    void put() const {
        for (uint32_t i = 0; i < 5; i++) {
            const int16_t* f = &r[i].first;
            for (uint32_t k = 0; k < 6; k++) guest_ww(LAYOUT + 88 + 12 * i + 2 * k, uint16_t(f[k]));
        }
        // Period 9 uses the low two bits of this byte only. The 0xff in the byte before it must
        // have no effect.
        guest_wb(ctx(gc::cycle_seed + 3), seed);
        guest_wb(ctx(gc::cycle_seed + 2), 0xff);
        for (uint32_t i = 0; i < 384; i++) guest_wb(PALETTE + i, pal[i]);
    }
    // Entry e loaded with the palette's colour of entry from.
    uint32_t word(int e, int from) const {
        return clut_word(uint32_t(e), pal[3 * from], pal[3 * from + 1], pal[3 * from + 2]);
    }
    uint32_t word(int e) const { return word(e, e); }
    void call() {
        due = 0;
        for (auto& x : r) {
            x.due = 0;
            if (--x.countdown > 0) continue;
            // Period 9 waits seed & 3 calls, so 0 to 3. A period of 0 comes due on every call,
            // just as 1 does, because the countdown is lowered before it is tested.
            x.countdown = x.period == 9 ? int16_t(seed & 3) : x.period;
            // cf is taken from the first due record and cl from the last, so together they bound
            // everything written in this call.
            if (!due) due = 1, cf = x.first;
            cl = x.last;
            x.due = 1;
        }
        if (!due) return;
        words.fill(0);
        memsets++;
        for (auto& x : r) {
            if (!x.due) continue;
            // Position 0 means not started yet and becomes the first entry of the range.
            if (x.position == 0) x.position = x.first;
            int e = x.position;
            // The colours are taken in palette order while the entry starts at position and wraps:
            // for range 3 to 5 at position 5, entry 5 gets colour 3, entry 3 colour 4 and entry 4
            // colour 5.
            for (int k = 0; k <= x.last - x.first; k++) {
                words[size_t(e)] = word(e, x.first + k);
                e = e == x.last ? x.first : e + 1;
            }
            if (++x.position > x.last) x.position = x.first;
            if (x.last == cl) break;
        }
        // The write covers cf to cl without a break, so the entries between two due ranges need
        // their own colours or they would go out as the zeros of the fill. A range lying between
        // them that is not due is loaded unrotated too.
        for (size_t i = 0; i < 5; i++) {
            if (!r[i].due || r[i].last == cl) continue;
            // The search for the next due record ends inside the array, because a due record whose
            // last is not cl has another due one after it.
            size_t j = i + 1;
            while (!r[j].due) j++;
            for (int e = r[i].last + 1; e < r[j].first; e++) words[size_t(e)] = word(e);
        }
        auto span = [&](uint32_t index, int from, int n) {
            writes.push_back({PATH, FCT_B, index, uint32_t(n),
                              std::vector<uint32_t>(words.begin() + from, words.begin() + from + n)});
        };
        // Entries 0 to 63 are written from index 21 and entries 64 to 127 from index 86, so a span
        // across the change takes two writes: 60 to 70 gives 4 words at 81 and 7 at 86.
        if (cf >= 64) span(uint32_t(cf + 22), cf, cl - cf + 1);
        else if (cl < 64) span(uint32_t(cf + 21), cf, cl - cf + 1);
        else span(uint32_t(cf + 21), cf, 64 - cf), span(86, 64, cl - 63);
    }
};

// Compares the guest's records, cycle fields and words with the model's.
void expect_same(const model& m, int call) {
    for (uint32_t i = 0; i < 5; i++) {
        const int16_t* f = &m.r[i].first;
        for (uint32_t k = 0; k < 6; k++)
            ASSERT_EQ(int16_t(guest_rw(LAYOUT + 88 + 12 * i + 2 * k)), f[k]) << "call " << call << " record " << i << " field " << k;
    }
    ASSERT_EQ(guest_rw(ctx(gc::cycle_due)), uint16_t(m.due)) << call;
    // The first, the last and the words mean something only once a record has come due; before
    // that the model's zeros are not compared.
    if (m.memsets) {
        ASSERT_EQ(int16_t(guest_rw(ctx(gc::cycle_first))), m.cf) << call;
        ASSERT_EQ(int16_t(guest_rw(ctx(gc::cycle_last))), m.cl) << call;
        for (uint32_t e = 0; e < 128; e++) ASSERT_EQ(guest_rl(ctx(gc::cycle_words + 4 * e)), m.words[e]) << call << " " << e;
    }
    ASSERT_EQ(fct_writes(), m.writes) << "call " << call;
    ASSERT_EQ(gametest::w().calls_to(game::rooms_pc::memset).size(), size_t(m.memsets)) << call;
}

// Up to five ascending ranges without overlap inside 0 to 127.
model random_model(uint64_t seed) {
    gametest::rng g{seed};
    model m;
    for (auto& b : m.pal) b = uint8_t(g.next());
    m.seed = uint8_t(g.next());
    int at = int(g.below(20));
    for (auto& x : m.r) {
        int len = int(g.below(12));
        if (at + len > 127) at = 127 - len;  // the last ranges may touch; they stay in order
        x.first = int16_t(at), x.last = int16_t(at + len);
        x.period = int16_t(g.below(10));
        x.countdown = int16_t(g.below(10));
        // Two times in three the range has not started; otherwise it starts anywhere inside
        // itself. The random due flag on the next line has to be cleared by the routine.
        x.position = g.below(3) ? 0 : int16_t(x.first + int(g.below(uint32_t(len + 1))));
        x.due = int16_t(g.below(2));
        at += len + 1 + int(g.below(20));
        if (at > 127) at = 127;
    }
    // Keep the ranges apart: a later range starts after the one before.
    for (size_t i = 1; i < 5; i++)
        if (m.r[i].first <= m.r[i - 1].last) {
            // From the first overlap on, the remaining records are replaced by idle ones. Their
            // countdown of 30000 far outlasts the calls of a run.
            for (size_t k = i; k < 5; k++) m.r[k] = m.r[i - 1], m.r[k].first = m.r[k].last = 0, m.r[k].period = 20000;
            for (size_t k = i; k < 5; k++) m.r[k].countdown = 30000;  // never due
            break;
        }
    return m;
}

void run(model m, int calls) {
    long yields = gametest::both_ways(
        [&] {
            rooms_setup();
            m.put();
        },
        [&](std::vector<uint64_t>& seen) {
            // A fresh copy, because the body runs once for each way and call() changes the model.
            model mm = m;
            for (int c = 0; c < calls; c++) {
                mm.call();
                bztest::call_c(COLOR_CYCLE, {gametest::CONTEXT, 0xd1d1d1d1});
                gametest::expect_kept();
                expect_same(mm, c);
                // A failed ASSERT in expect_same returns from that function alone, so the loop has
                // to look for it.
                if (testing::Test::HasFatalFailure()) return;
            }
            seen.push_back(fct_writes().size());
        });
    EXPECT_GT(yields, 0);
}

}  // namespace

namespace {

TEST(RoomsColourCycle, AgreesWithTheModelOverRandomRecordsAndSeeds) {
    for (uint64_t seed = 1; seed <= 12; seed++) {
        SCOPED_TRACE(seed);
        run(random_model(seed * 7919), 40);
        if (HasFatalFailure()) return;
    }
}

// Gives each span period 1 and countdown 1, so it is due on the first call and on every call
// after. The records left over stay idle.
model ranges(std::vector<std::array<int16_t, 2>> spans) {
    model m;
    for (size_t i = 0; i < m.pal.size(); i++) m.pal[i] = uint8_t(i * 7 + 3);
    for (auto& x : m.r) x = {0, 0, 20000, 30000, 0, 0};  // never due
    for (size_t i = 0; i < spans.size(); i++) m.r[i] = {spans[i][0], spans[i][1], 1, 1, 0, 0};
    return m;
}

TEST(RoomsColourCycle, SpansAroundTheBankChangeAndTheGaps) {
    struct row {
        std::vector<std::array<int16_t, 2>> spans;
        std::vector<std::array<uint32_t, 2>> writes;  // index, count
    } rows[] = {
        {{{11, 20}}, {{32, 10}}},
        {{{10, 12}, {20, 22}}, {{31, 13}}},
        {{{60, 70}}, {{81, 4}, {86, 7}}},
        {{{64, 70}}, {{86, 7}}},
        {{{0, 2}, {100, 127}}, {{21, 64}, {86, 64}}},
    };
    for (const row& c : rows) {
        model m = ranges(c.spans);
        model first = m;
        first.call();
        ASSERT_EQ(first.writes.size(), c.writes.size());
        for (size_t i = 0; i < c.writes.size(); i++) {
            EXPECT_EQ(first.writes[i].first, c.writes[i][0]);
            EXPECT_EQ(first.writes[i].count, c.writes[i][1]);
        }
        run(m, 4);
    }
    // The first step shows a range unrotated, the next moves it up by one.
    model m = ranges({{11, 20}});
    m.call();
    EXPECT_EQ(m.writes[0].words[0], m.word(11));
    m.call();
    EXPECT_EQ(m.writes[1].words[1], m.word(12, 11));
    EXPECT_EQ(m.writes[1].words[0], m.word(11, 20));
    // Position 5 in range 3 to 5.
    m = ranges({{3, 5}});
    m.r[0].position = 5;
    m.call();
    EXPECT_EQ(m.writes[0].words, (std::vector<uint32_t>{m.word(3, 4), m.word(4, 5), m.word(5, 3)}));
    EXPECT_EQ(m.r[0].position, 3);
    run(ranges({{3, 5}}), 5);
}

TEST(RoomsColourCycle, NothingDueWritesNothingAndPeriodNineTakesTheSeed) {
    model m = ranges({});
    run(m, 3);
    m = ranges({{40, 44}});
    m.r[0].period = 9;
    // The low two bits are 2. The countdown of 1 makes call 1 due, then calls 3 and 5, which gives
    // the 3 writes in 6 calls.
    m.seed = 0x06;  // steps every 2 calls
    model probe = m;
    for (int i = 0; i < 6; i++) probe.call();
    EXPECT_EQ(probe.writes.size(), 3u);
    run(m, 9);
}

// Only the model's put is used here. Its call() indexes words and pal by entry without a limit and
// needs ranges inside 0 to 127.
TEST(RoomsColourCycle, RecordsOutsideTheLimitsWriteOnlyInsideTheWords) {
    struct row {
        int16_t first, last;
        size_t writes;
    } rows[] = {{120, 140, 1}, {-8, 3, 1}, {30, 20, 0}, {200, 300, 1}};
    for (const row& c : rows)
        gametest::both_ways(
            [&] {
                rooms_setup();
                model m = ranges({{c.first, c.last}});
                m.put();
                // Marks everything from the end of the 128 words to the end of the context, and
                // below it the 16 bytes before cycle_due, so a write past either side shows. This
                // comes after put.
                for (uint32_t i = gc::cycle_last + 2 + 512; i < gc::size; i++) guest_wb(ctx(i), 0x5a);
                for (uint32_t i = gc::cycle_due - 16; i < gc::cycle_due; i++) guest_wb(ctx(i), 0x5a);
            },
            [&](std::vector<uint64_t>& seen) {
                for (int k = 0; k < 3; k++) bztest::call_c(COLOR_CYCLE, {gametest::CONTEXT});
                gametest::expect_kept();
                for (uint32_t i = gc::cycle_last + 2 + 512; i < gc::size; i++) ASSERT_EQ(guest_rb(ctx(i)), 0x5a) << i;
                for (uint32_t i = gc::cycle_due - 16; i < gc::cycle_due; i++) ASSERT_EQ(guest_rb(ctx(i)), 0x5a) << i;
                // Each range is due in all three calls; the reversed one, 30 to 20, must write
                // nothing.
                EXPECT_EQ(fct_writes().size(), 3 * c.writes) << c.first << " " << c.last;
                seen.push_back(fct_writes().size());
            });
}

TEST(RoomsColourCycle, RoutineHasItsLabels) { expect_routine({"color_cycle", COLOR_CYCLE, 51}); }

}  // namespace
