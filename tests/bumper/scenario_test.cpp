// The intro as the game runs it: the test does what exec1 does (the display tables, the
// module file loaded from the disc, the parameter module linked and its record filled, the
// fork with argc 1 and the wait), and the child runs from its module entry to its exit on
// the real kernel and devices over a synthetic disc: with no input, with a press during the
// cross-fade, and with the same press and a resume sector.
#include <cstring>
#include <string>

#include "cdi/device_hooks.h"
#include "cdi/pointer.h"
#include "os9/os9.h"
#include "tests/bumper/bumper_fixture.h"

namespace {
using namespace bumpertest;

constexpr uint32_t MODULE = 0x0e0000;
constexpr uint32_t NAME_AT = 0x2d00, PARAM_NAME_AT = 0x2d10, IDATA_AT = 0x2d40, STATICS_SIZE = 0x600;
constexpr uint32_t PICTURES = 6, END_SECTOR = 300;
constexpr uint32_t NOP = 0x10000000;
// Where the test keeps its own strings and the exec block (below the kernel's pool).
constexpr uint32_t TEXT = 0x0d0000, BLOCK = 0x0d0100;

void put32(std::vector<uint8_t>& v, uint32_t at, uint32_t x) {
    if (v.size() < at + 4) v.resize(at + 4);
    for (int i = 0; i < 4; i++) v[at + uint32_t(i)] = uint8_t(x >> (24 - 8 * i));
}
void put16(std::vector<uint8_t>& v, uint32_t at, uint16_t x) {
    if (v.size() < at + 2) v.resize(at + 2);
    v[at] = uint8_t(x >> 8);
    v[at + 1] = uint8_t(x);
}
void put_text(std::vector<uint8_t>& v, uint32_t at, const std::string& s) {
    if (v.size() < at + s.size() + 1) v.resize(at + s.size() + 1);
    std::memcpy(v.data() + at, s.c_str(), s.size() + 1);
}

// The module file: the intro's program module (its texts, switch table and initialised
// statics, the parameter module's name relocated to the module's address) and the
// parameter module with its record.
std::vector<uint8_t> module_file() {
    std::vector<uint8_t> m(IDATA_AT);
    put16(m, 0x00, 0x4AFC);
    put16(m, 0x02, 1);
    put32(m, 0x0c, NAME_AT);
    put16(m, 0x12, 0x0101);
    put16(m, 0x14, 0x8001);
    put32(m, 0x30, 0x54);
    put32(m, 0x38, 0x1000);
    put32(m, 0x3c, 0x2000);
    put32(m, 0x40, IDATA_AT);
    put_text(m, 0x01f8, "*** Stack Overflow ***\r");
    put_text(m, 0x1070, STREAM_FILE);
    const uint32_t keys[4] = {0x107b, 0x1081, 0x1087, 0x1093};
    for (int i = 0; i < 4; i++) put_text(m, keys[i], ITEM_KEY[i]);
    const uint32_t targets[] = {0x0b0a, 0x0b1c, 0x0b4c, 0x0b4c};
    for (uint32_t i = 0; i < 4; i++) put16(m, 0x0b6e + 2 * i, uint16_t(targets[i] - 0x0b6e));
    put_text(m, NAME_AT, "cdi_bumper");
    put_text(m, PARAM_NAME_AT, "bumper_param");
    // Initialised data: the statics from offset 0.
    put32(m, IDATA_AT, 0);
    put32(m, IDATA_AT + 4, STATICS_SIZE);
    std::vector<uint8_t> statics(STATICS_SIZE);
    put32(statics, 0x04e6, PARAM_NAME_AT);  // relocated: + the module's address
    put32(statics, 0x04f6, 1);
    put32(statics, 0x050a, 1);
    put32(statics, 0x050e, 1);
    put32(statics, 0x0512, 1);
    m.insert(m.end(), statics.begin(), statics.end());
    const uint32_t refs = uint32_t(m.size());
    put32(m, 0x44, refs);
    // One group of code references (high word 0, one offset), the end group; no data ones.
    put16(m, refs, 0);
    put16(m, refs + 2, 1);
    put16(m, refs + 4, 0x04e6);
    put32(m, refs + 6, 0);
    put32(m, refs + 10, 0);
    m.resize((m.size() + 3) & ~size_t(3));
    put32(m, 0x04, uint32_t(m.size()));

    // The parameter module: a data module whose data area is the record.
    const uint32_t p = uint32_t(m.size());
    put16(m, p, 0x4AFC);
    put16(m, p + 2, 1);
    put32(m, p + 0x0c, 0x40);
    put16(m, p + 0x12, 0x0400);
    put32(m, p + 0x30, 0x60);
    put_text(m, p + 0x40, "bumper_param");
    m.resize(p + 0x60 + 0x38);
    put32(m, p + 0x04, 0x60 + 0x38);
    return m;
}

struct run_options {
    bool yielding = false;
    int press_after_steps = -1;  // press button 1 after this many cross-fade steps
    uint32_t resume = 0;         // the record's resume sector
    uint32_t press_state = 3;    // or in state 4 or 5 (at once)
    // After the abort: the position the stream reports, and the PCB's record count.
    std::optional<uint32_t> position = std::nullopt, records = std::nullopt;
};
struct weight {
    char plane;
    uint32_t w;
    bool operator==(const weight&) const = default;
};
struct observed {
    uint32_t exit_status = 0xffff, status = 0;
    std::vector<weight> weights;
    std::vector<uint32_t> vsrs;  // plane A's VSR loads
    std::vector<std::pair<uint32_t, uint32_t>> freed;  // F$SRtMem: size, address
    std::vector<uint32_t> seeks;
    uint32_t plays = 0, aborts = 0, child_a6 = 0;
    uint32_t records_resumed = 0;  // the PCB's record count at the resumed play
    uint32_t lct[4] = {};
    uint32_t pointer_signal = 1;
    uint32_t ended = 0;
    uint8_t pcb_status = 0, pcb_submode = 0;
};

// The pointer's input for each field: button 1 once the script has pressed it, or as soon
// as the intro is in the state the script waits for (its statics at press_statics).
bool button_held = false;
uint32_t press_statics = 0, press_state = 0;
void scripted_input() {
    if (press_statics && press_state != 3 && guest_rl(press_statics + 0x04f6) == press_state) button_held = true;
    input_state = input_state_t{};
    input_state.button1 = button_held;
}

uint32_t kernel(uint16_t code) {
    os9_syscall(code, 0x1004);
    EXPECT_FALSE(cpu.c) << std::hex << code << " error " << (cpu.d[1] & 0xffff);
    return cpu.d[0];
}

observed run_intro(const run_options& o) {
    real_routines real;
    observed seen;
    bztest::fresh_machine machine(PROGRAM_MODULES);
    prepare();
    stream_spec spec;
    for (uint32_t i = 0; i < 80; i++) spec.palette.push_back(0x100000 * (i % 16) + i);
    spec.sizes = {1, 2, 3, 2, 1, 3};
    spec.buffers = PICTURES;
    spec.end_sector = END_SECTOR;
    open_disc(stream_sectors(spec), {{"cdi_bumper", module_file()}});
    // exec1: the game's display tables, the module file loaded and the parameter module linked.
    display_tables t = make_display();
    bztest::poke_string(TEXT, "cdi_bumper");
    bztest::poke_string(TEXT + 0x20, "bumper_param");
    cpu.a[0] = TEXT;
    cpu.d[0] = 0;
    kernel(0x01);
    EXPECT_EQ(cpu.a[2], MODULE);
    cpu.a[0] = TEXT + 0x20;
    cpu.d[0] = 0;
    kernel(0x00);
    const uint32_t record = cpu.a[2] + guest_rl(cpu.a[2] + 0x30);
    const uint32_t values[10] = {t.fct_a, t.fct_b, t.lct_a, t.lct_b, 0x230, 1, 0, o.resume, 0, 0};
    for (uint32_t i = 0; i < 10; i++) guest_wl(record + 4 * i, values[i]);
    bztest::poke_string(record + 0x28, "/vid");
    guest_wl(record + 0x34, 0xdeadbeef);
    // The fork's parameter block as os9exec builds it for argv = {the program's name} and
    // one environment string.
    const uint8_t block[40] = {'p', 'r', 'o', 'g', 0, 'H', 'O', 'M', 'E', '=', '/', 'h', 0, 0x55, 0x55, 0x55,
                               0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0, 0, 0, 0, 0, 0, 0, 0,
                               0, 0, 0, 5, 0, 0, 0, 0};
    for (uint32_t i = 0; i < sizeof block; i++) guest_wb(BLOCK + i, block[i]);

    int steps = 0;
    bool pressed = false;
    hooks().script = [&](uint16_t code, uint32_t pc_after_) -> std::optional<uint32_t> {
        const uint16_t fn = uint16_t(cpu.d[1]);
        if (os9_current_pid != 1) seen.child_a6 = cpu.a[6];
        if (o.press_after_steps >= 0 && o.press_state != 3) press_statics = cpu.a[6] - 0x8000;
        if (code == 0x8e && fn == 0x56 && cpu.d[2] == 4 && uint16_t(cpu.d[4]) == 4) {
            seen.weights.push_back({uint16_t(cpu.d[3]) == t.fct_a ? 'A' : 'B', cpu.d[5] & 0xff});
            if (uint16_t(cpu.d[3]) == t.fct_b && guest_rl(cpu.a[6] - 0x8000 + 0x04f6) == 3) steps++;
            if (o.press_state == 3 && o.press_after_steps >= 0 && steps > o.press_after_steps && !pressed) {
                button_held = true;
                pressed = true;
            }
        }
        if (code == 0x8e && fn == 0x56 && cpu.d[2] == 10 && uint16_t(cpu.d[3]) == t.lct_a && uint16_t(cpu.d[5]) == 0 &&
            cpu.d[6] != NOP)
            seen.vsrs.push_back(cpu.d[6]);
        if (code == 0x29) seen.freed.push_back({cpu.d[0], cpu.a[2]});
        if (code == 0x88) seen.seeks.push_back(cpu.d[1]);
        const uint32_t pcb = guest_rl(cpu.a[6] - 0x8000 + 0x0026);
        if (code == 0x8e && fn == 0x2d && ++seen.plays == 3) seen.records_resumed = guest_rl(pcb + 4);
        if (code == 0x8e && fn == 0x31) {
            seen.aborts++;
            if (o.records) guest_wl(pcb + 4, *o.records);
        }
        if (code == 0x8d && fn == 5 && o.position && seen.aborts) {
            cpu.d[2] = *o.position;
            cpu.c = 0;
            return pc_after_;
        }
        return std::nullopt;
    };
    // Fork and wait: the child runs to its exit inside the wait.
    button_held = false;
    press_statics = 0;
    press_state = o.press_state;
    void (*saved_input)() = device_front.poll_input;
    device_front.poll_input = scripted_input;
    bz::yield_every_backward_branch = o.yielding;
    cpu.a[0] = TEXT;
    cpu.a[1] = BLOCK;
    cpu.d[0] = 0;
    cpu.d[1] = 0;
    cpu.d[2] = sizeof block;
    cpu.d[3] = 3;
    kernel(0x03);
    kernel(0x04);
    bz::yield_every_backward_branch = false;
    device_front.poll_input = saved_input;
    hooks().script = nullptr;
    seen.exit_status = cpu.d[1] & 0xffff;
    seen.status = guest_rl(record + 0x34);
    seen.lct[0] = lct_cell(t.lct_a, 40, 0);
    seen.lct[1] = lct_cell(t.lct_b, 40, 0);
    seen.lct[2] = lct_cell(t.lct_a, 40, 1);
    seen.lct[3] = lct_cell(t.lct_a, 478, 1);
    seen.pointer_signal = pointer_state.signal;
    const uint32_t statics = seen.child_a6 - 0x8000, pcb = guest_rl(statics + 0x0026);
    seen.ended = guest_rl(statics + 0x04fe);
    seen.pcb_status = guest_rb(pcb);
    seen.pcb_submode = guest_rb(pcb + 1);
    return seen;
}

std::vector<weight> cross_fade() {
    std::vector<weight> v{{'A', 63}};
    for (uint32_t l = 0; l < 64; l++) v.push_back({'B', l}), v.push_back({'A', 63 - l});
    return v;
}

// What every run shows: plane A's pictures alternating between the two ring buffers, the
// LCT cells back to no-operations, both regions freed (the large one first), the pointer
// signal released.
void expect_common(const observed& s) {
    ASSERT_GE(s.vsrs.size(), 2u);
    for (size_t i = 2; i < s.vsrs.size(); i++) EXPECT_EQ(s.vsrs[i], s.vsrs[i - 2]) << i;
    EXPECT_NE(s.vsrs[0], s.vsrs[1]);
    for (uint32_t c : s.lct) EXPECT_EQ(c, NOP);
    ASSERT_EQ(s.freed.size(), 2u);
    EXPECT_EQ(s.freed[0].first, 95360u);
    EXPECT_EQ(s.freed[1].first, 14368u);
    EXPECT_EQ(s.pointer_signal, 0u);
    EXPECT_EQ(s.exit_status, 0u);
}

TEST(BumperScenario, WithoutInputTheIntroPlaysToItsEnd) {
    for (bool yielding : {false, true}) {
        SCOPED_TRACE(yielding ? "yielding" : "straight");
        observed s = run_intro({.yielding = yielding});
        expect_common(s);
        EXPECT_EQ(s.status, 0u);
        std::vector<weight> want = cross_fade();
        for (uint32_t w = 63; w >= 1 && w <= 63; w -= 2) want.push_back({'B', w});
        want.push_back({'B', 0});
        EXPECT_EQ(s.weights, want);
        EXPECT_EQ(s.vsrs.size(), PICTURES);
        EXPECT_EQ(s.aborts, 0u);
        EXPECT_EQ(s.plays, 2u);
    }
}

// The weights after the press: each plane from where the cross-fade left it down by 6 to 0.
void expect_skip_fade(const std::vector<weight>& weights, size_t from) {
    uint32_t last[2] = {64, 64};
    bool out[2] = {false, false};
    for (size_t i = from; i < weights.size(); i++) {
        int p = weights[i].plane == 'A' ? 0 : 1;
        if (last[p] != 64) {
            EXPECT_EQ(weights[i].w, last[p] > 6 ? last[p] - 6 : 0) << i;
        }
        last[p] = weights[i].w;
        out[p] = weights[i].w == 0;
    }
    EXPECT_TRUE(out[0] && out[1]);
}

TEST(BumperScenario, APressDuringTheCrossFadeFadesOutAndAborts) {
    for (bool yielding : {false, true}) {
        SCOPED_TRACE(yielding ? "yielding" : "straight");
        observed s = run_intro({.yielding = yielding, .press_after_steps = 10});
        expect_common(s);
        EXPECT_EQ(s.status, 0x99au);
        EXPECT_EQ(s.aborts, 1u);
        EXPECT_EQ(s.plays, 2u);
        EXPECT_TRUE(s.seeks.size() == 2u) << "no resume";
        const std::vector<weight> fade = cross_fade();
        size_t n = 0;
        while (n < s.weights.size() && n < fade.size() && s.weights[n] == fade[n]) n++;
        EXPECT_GE(n, 1u + 2 * 10);
        EXPECT_LT(n, fade.size()) << "the cross-fade stops at the press";
        expect_skip_fade(s.weights, n);
    }
}

TEST(BumperScenario, APressWithAResumeSectorPlaysTheRestOfTheStream) {
    for (bool yielding : {false, true}) {
        SCOPED_TRACE(yielding ? "yielding" : "straight");
        observed s = run_intro({.yielding = yielding, .press_after_steps = 10, .resume = END_SECTOR - 40});
        expect_common(s);
        EXPECT_EQ(s.status, 0x99au);
        EXPECT_EQ(s.aborts, 1u);
        EXPECT_EQ(s.plays, 3u);
        ASSERT_EQ(s.seeks.size(), 3u);
        EXPECT_EQ(s.seeks[2], (END_SECTOR - 40) * 2048);
        EXPECT_EQ(s.ended, 1u);
        EXPECT_EQ(s.pcb_status, 0x01u) << "the resumed play ended without an error";
        EXPECT_EQ(s.pcb_submode & 0x01, 0x01u) << "at the channel-0 end-of-record sector";
    }
}

}  // namespace

namespace {
// Where the resumed play starts: the sector of the reported position, rounded toward zero,
// when it is not below the resume sector, else the resume sector; the record count drops by
// one only from above 1.
TEST(BumperScenario, TheResumeFollowsThePositionAndTheRecordCount) {
    constexpr uint32_t S = END_SECTOR - 40;
    struct row {
        uint32_t resume, position, records;
        bool seek;
        uint32_t records_resumed;
    };
    const row rows[] = {
        {S, S * 2048, 1, false, 1},
        {S, S * 2048 - 1, 2, true, 1},
        {S, 0xffffffff, 1, true, 1},
        {END_SECTOR, END_SECTOR * 2048 - 1, 0, true, 0},
        {S, S * 2048 + 5000, 0xfffffffe, false, 0xfffffffe},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.position);
        observed s =
            run_intro({.press_after_steps = 10, .resume = r.resume, .position = r.position, .records = r.records});
        EXPECT_EQ(s.status, 0x99au);
        EXPECT_EQ(s.plays, 3u);
        EXPECT_EQ(s.seeks.size(), r.seek ? 3u : 2u);
        if (r.seek) {
            EXPECT_EQ(s.seeks.back(), r.resume * 2048);
        }
        EXPECT_EQ(s.records_resumed, r.records_resumed);
    }
}

// A press in state 4 fades plane B out from full weight with no sleeps between the steps
// and aborts the play; a press after the play's end (state 5) neither aborts nor resumes.
TEST(BumperScenario, APressAfterTheCrossFadeOrAfterTheEnd) {
    for (bool yielding : {false, true}) {
        SCOPED_TRACE(yielding ? "yielding" : "straight");
        observed s = run_intro({.yielding = yielding, .press_after_steps = 0, .resume = 100, .press_state = 4});
        expect_common(s);
        EXPECT_EQ(s.status, 0x99au);
        EXPECT_EQ(s.aborts, 1u);
        std::vector<weight> want = cross_fade();
        for (uint32_t w = 57; w >= 3 && w <= 57; w -= 6) want.push_back({'B', w});
        want.push_back({'B', 0});
        EXPECT_EQ(s.weights, want);

        s = run_intro({.yielding = yielding, .press_after_steps = 0, .resume = 100, .press_state = 5});
        expect_common(s);
        EXPECT_EQ(s.status, 0x99au);
        EXPECT_EQ(s.aborts, 0u);
        EXPECT_EQ(s.plays, 2u);
        EXPECT_EQ(s.weights.back(), (weight{'B', 0}));
    }
}
}  // namespace
