// The intro's signal handler entered through the kernel's delivery (installed by the intro's
// _sigint, the signal queued and let through by sigmask(0)), on the real display and pointer
// devices: the play's end and errors, the ring pictures and the pointer.
#include "cdi/pointer.h"
#include "os9/os9.h"
#include "tests/bumper/bumper_fixture.h"

namespace {
using namespace bumpertest;
using bztest::call_c;

constexpr uint32_t HANDLER = 0x0e0eae, INSTALL = 0x0e2bc4, SIGMASK = 0x0e2bec;
constexpr uint32_t IDS = 0x151000, PCB = 0x152000, RING_0 = 0x153000, RING_1 = 0x153100, SIZES = 0x153200;
constexpr uint32_t BUFFER_0 = 0x160000, BUFFER_1 = 0x162000, NOT_OPEN = 20;

uint32_t st(uint32_t o) { return STATICS + o; }

struct row {
    const char* what;
    uint32_t code;
    // The PCB's status, submode, records and signal word; the intro's state and skip flag.
    uint8_t status = 0, submode = 0;
    uint32_t records = 1;
    uint16_t signal = 300;
    uint32_t state = 2, skip = 0;
    // Ring pictures: done so far, of how many; which PCL completes (0 or 1).
    uint32_t done = 0, pictures = 4, ring = 0;
    // Pointer: buttons held, or a read that fails.
    bool button1 = false, button2 = false, bad_path = false;

    // Expected.
    uint32_t want_state = 2, want_skip = 0, want_ended = 0, want_over = 0;
    uint16_t want_signal = 300;
    bool first_word_cleared = false;
    bool picture = false;        // the VSR written, the PCL re-armed, the next one due
    bool full_weight = false;    // plane A's weight written to 63
    uint32_t want_size = 2;      // the completed PCL's size afterwards
    bool rearmed = false;        // the pointer signal asked for again
};

const row ROWS[] = {
    // 300
    {.what = "a record end with records left", .code = 300, .submode = 0x01, .records = 2},
    {.what = "the last record's end", .code = 300, .submode = 0x01, .records = 0, .want_state = 5, .want_ended = 1},
    {.what = "the end of the file", .code = 300, .submode = 0x80, .records = 3, .want_state = 5, .want_ended = 1},
    {.what = "the end while a skip is asked", .code = 300, .submode = 0x81, .records = 0, .skip = 1,
     .want_skip = 1, .want_ended = 1},
    {.what = "the header's end in state 1", .code = 300, .submode = 0x01, .records = 0, .state = 1, .want_state = 1},
    {.what = "the abort", .code = 300, .status = 0x81, .submode = 0x00, .signal = 0x060a, .skip = 1,
     .want_skip = 1, .want_over = 1, .first_word_cleared = true},
    {.what = "the abort at the end of the file", .code = 300, .status = 0x81, .submode = 0x80, .signal = 0x060a,
     .skip = 1, .want_skip = 1, .want_ended = 1, .want_over = 1, .first_word_cleared = true},
    {.what = "a play overrun", .code = 300, .status = 0x81, .submode = 0x02, .signal = 244, .want_ended = 1,
     .want_over = 1, .want_signal = 244},
    // 302: sizes 1, 2, 4, 0xffffffff; a size above 3 (or negative) is clamped
    {.what = "the first picture", .code = 302, .done = 0, .picture = true, .full_weight = true, .want_size = 3},
    {.what = "a later picture, negative size", .code = 302, .done = 1, .ring = 1, .picture = true, .want_size = 3},
    {.what = "no picture after next", .code = 302, .done = 2, .picture = true, .want_size = 2},
    {.what = "past the count", .code = 302, .done = 7, .ring = 1, .picture = true, .want_size = 2},
    // 400
    {.what = "no button", .code = 400, .rearmed = true},
    {.what = "button 1", .code = 400, .button1 = true, .want_skip = 1},
    {.what = "button 2 alone", .code = 400, .button2 = true, .want_skip = 1},
    {.what = "a failed read", .code = 400, .button1 = true, .bad_path = true, .rearmed = true},
    // ignored
    {.what = "another code", .code = 301},
    {.what = "300 above 0xffff", .code = 0x1012c, .submode = 0x80},
    {.what = "400 above 0xffff", .code = 0x10190, .button1 = true},
};

void setup(const row& r, const display_tables& t) {
    guest_wl(st(0x001e), r.bad_path ? NOT_OPEN : t.path);
    guest_wl(st(0x0022), IDS);
    const uint32_t ids[] = {t.fct_a, t.fct_b, t.lct_a, t.lct_b};
    for (uint32_t i = 0; i < 4; i++) guest_wl(IDS + 4 * i, ids[i]);
    guest_wl(st(0x0026), PCB);
    guest_wb(PCB, r.status);
    guest_wb(PCB + 1, r.submode);
    guest_ww(PCB + 2, r.signal);
    guest_wl(PCB + 4, r.records);
    guest_wl(st(0x04f6), r.state);
    guest_wl(st(0x04fa), r.skip);
    guest_wl(st(0x0042), 40);
    // The ring: both PCLs full with 2 sectors each.
    const uint32_t rings[] = {RING_0, RING_1}, buffers[] = {BUFFER_0, BUFFER_1};
    for (int i = 0; i < 2; i++) {
        guest_wb(rings[i], 1);
        guest_wl(rings[i] + 6, rings[1 - i]);
        guest_wl(rings[i] + 10, buffers[i]);
        guest_wl(rings[i] + 14, 2);
        guest_wl(rings[i] + 24, 2 * 2324);
    }
    guest_wl(st(0x002e), rings[r.ring]);
    const uint32_t sizes[] = {1, 2, 4, 0xffffffff};
    for (uint32_t i = 0; i < 4; i++) guest_wl(SIZES + 4 * i, sizes[i]);
    guest_wl(st(0x003a), SIZES);
    guest_wl(st(0x0036), r.pictures);
    guest_wl(st(0x003e), r.done);
    // Whatever the stack held before: a failed read must not see these as buttons.
    for (uint32_t a = bztest::STACK_TOP - 0x400; a < bztest::STACK_TOP; a += 4) guest_wl(a, 0xffffffff);
    input_state = input_state_t{};
    input_state.button1 = r.button1;
    input_state.button2 = r.button2;
}

TEST(BumperHandler, SignalsBecomeTheIntrosFlags) {
    real_routines real;
    for (const row& r : ROWS) {
        SCOPED_TRACE(r.what);
        both_ways([&](std::vector<uint64_t>& seen) {
            display_tables t = make_display();
            setup(r, t);
            display_control_call(4, t.fct_a, 4, 0xDB000000);
            const uint32_t ring = r.ring ? RING_1 : RING_0, other = r.ring ? RING_0 : RING_1;
            const uint32_t buffer = r.ring ? BUFFER_1 : BUFFER_0;
            EXPECT_EQ(call_c(INSTALL, {HANDLER}), HANDLER);
            hooks().traps.clear();
            os9_queue_signal(os9_current_pid, r.code);
            EXPECT_EQ(call_c(SIGMASK, {0}), 0u);

            EXPECT_EQ(guest_rl(st(0x04f6)), r.want_state);
            EXPECT_EQ(guest_rl(st(0x04fa)), r.want_skip);
            EXPECT_EQ(guest_rl(st(0x04fe)), r.want_ended);
            EXPECT_EQ(guest_rl(st(0x04ea)), r.want_over);
            EXPECT_EQ(guest_rw(PCB + 2), r.want_signal);
            EXPECT_EQ(guest_rw(PCB), r.first_word_cleared ? 0u : uint32_t(r.status << 8 | r.submode));
            EXPECT_EQ(lct_cell(t.lct_a, 40, 0), r.picture ? 0x40000000 | buffer : 0x10000000u);
            EXPECT_EQ(fct_word(t.fct_a, 4), r.full_weight ? 0xDB00003Fu : 0xDB000000u);
            EXPECT_EQ(guest_rl(st(0x003e)), r.done + r.picture);
            EXPECT_EQ(guest_rl(st(0x002e)), r.picture ? other : ring);
            EXPECT_EQ(guest_rb(ring), r.picture ? 0u : 1u);
            EXPECT_EQ(guest_rl(ring + 24), r.picture ? 0u : 2u * 2324);
            EXPECT_EQ(guest_rl(ring + 14), r.want_size);
            bool asked = false;
            for (const trap_seen& tr : hooks().traps)
                asked |= tr.code == 0x8e && uint16_t(tr.d[1]) == 0x59 && tr.d[2] == 1 && uint16_t(tr.d[3]) == 400;
            EXPECT_EQ(asked, r.rearmed);
            expect_kept(0x0003);
            seen.push_back(guest_rl(st(0x04f6)) | guest_rl(st(0x04fa)) << 8 | uint64_t(guest_rl(st(0x003e))) << 16);
        });
    }
}

}  // namespace
