/*
 * Builds the emulated machine that the intro's tests run on and the disc they read. A test calls
 * prepare first, then installs a trap script, opens devices, writes module data or mounts a disc,
 * and finally checks the registers against the marks prepare left. State lives in the global cpu
 * and in function statics, so prepare has to wipe whatever an earlier run could leave behind.
 * Stream contents pass from a stream_spec through item_table and stream_sectors to open_disc,
 * which writes the image.
 */
#include "tests/bumper/bumper_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/disc.h"
#include "cdi/pointer.h"
#include "cdi/video.h"
#include "os9/os9.h"
#include "runtime/folders.h"
#include "runtime/hooks.h"
#include "runtime/options.h"

namespace bumpertest {

hook_state& hooks() {
    static hook_state s;
    return s;
}

namespace {
// The registers are copied before the script runs, so a recorded trap shows what the routine
// passed in, even when the script then overwrites D0 or the carry.
uint32_t hook(uint16_t code, uint32_t pc_after) {
    hook_state& h = hooks();
    trap_seen t{code, {}, {}};
    for (int i = 0; i < 8; i++) {
        t.d[i] = cpu.d[i];
        t.a[i] = cpu.a[i];
    }
    h.traps.push_back(t);
    if (h.script)
        if (std::optional<uint32_t> pc = h.script(code, pc_after)) return *pc;
    return os9_dispatch(code, pc_after);
}

// Read only when prepare builds the index, so a real_routines object has to exist before prepare
// runs.
bool stand_ins_left_out = false;

bztest::temp_dir& saves() {
    static bztest::temp_dir d;
    return d;
}
}  // namespace

void prepare() {
    // This also drops the script, so a test sets its script after prepare, inside the body when it
    // runs both ways.
    hooks() = hook_state{};
    video_init();
    audio_reset();
    pointer_reset();
    cdfm_reset();
    headless = 1;
    std::snprintf(saves_dir, sizeof saves_dir, "%s", saves().path.c_str());
    os9_init();
    input_state = input_state_t{};
    build_dispatch_index_for(stand_ins_left_out ? PROGRAM_MODULES : PROGRAM_MODULES | MODULE_BIT(module_test));
    core_hooks.syscall = hook;
    // Each mark repeats its register's name (D3 holds 0xd3d3d3d3), so a failed check shows which
    // register a stray value came from.
    for (int i = 0; i < 8; i++) cpu.d[i] = KEEP[i];
    for (int i = 0; i < 6; i++) cpu.a[i] = KEEP[8 + i];
    // A signed 16-bit displacement from here reaches from STATICS up to STATICS + 0xffff.
    cpu.a[6] = STATICS + 0x8000;
    cpu.expected_a6 = cpu.a[6];
    cpu.a[7] = bztest::STACK_TOP;
    guest_wl(STATICS + 0x0000, bztest::STACK_TOP);
    guest_wl(STATICS + 0x0004, STACK_LIMIT);
    guest_wl(STATICS + 0x0008, bztest::STACK_TOP);
}

real_routines::real_routines() { stand_ins_left_out = true; }
real_routines::~real_routines() { stand_ins_left_out = false; }

// The path number is taken from D0 before the saved D0, D1 and A0 go back. A failed open is
// reported but does not stop the test.
uint32_t open_device(const char* name) {
    constexpr uint32_t NAME = 0x330000;
    bztest::poke_string(NAME, name);
    uint32_t d0 = cpu.d[0], d1 = cpu.d[1], a0 = cpu.a[0];
    cpu.a[0] = NAME;
    cpu.d[0] = 3;
    os9_syscall(0x84, 0x1004);
    EXPECT_FALSE(cpu.c) << name;
    uint32_t path = cpu.d[0];
    cpu.d[0] = d0;
    cpu.d[1] = d1;
    cpu.a[0] = a0;
    return path;
}

uint32_t display_control_call(uint32_t fn, uint32_t d3, uint32_t d4, uint32_t d5) {
    // All eight data registers are saved because the call's arguments overwrite D2-D5 and its
    // result arrives in D0.
    uint32_t d[8];
    std::copy(cpu.d, cpu.d + 8, d);
    cpu.d[2] = fn;
    cpu.d[3] = d3;
    cpu.d[4] = d4;
    cpu.d[5] = d5;
    EXPECT_EQ(video_setstat(0x56), 0u) << fn;
    uint32_t r = cpu.d[0];
    std::copy(d, d + 8, cpu.d);
    return r;
}

display_tables make_display() {
    display_tables t{};
    t.path = open_device("/vid");
    t.fct_a = display_control_call(0, 0, 151);
    t.fct_b = display_control_call(0, 1, 151);
    t.lct_a = display_control_call(6, 0, 560, 0);
    t.lct_b = display_control_call(6, 1, 560, 0);
    return t;
}

uint32_t fct_word(uint32_t fct, uint32_t index) { return display_control_call(3, fct, index); }
uint32_t lct_cell(uint32_t lct, uint32_t frame_line, uint32_t column) {
    return display_control_call(9, lct, frame_line, column);
}

void write_module_data() {
    // The name and its zero fill 11 bytes, up to the first key at 0x0e107b; a longer name would be
    // overwritten there.
    bztest::poke_string(0x0e1070, STREAM_FILE);
    const uint32_t keys[4] = {0x0e107b, 0x0e1081, 0x0e1087, 0x0e1093};
    for (int i = 0; i < 4; i++) bztest::poke_string(keys[i], ITEM_KEY[i]);
    const uint32_t table = 0x0e0b6e, targets[] = {0x0e0b0a, 0x0e0b1c, 0x0e0b4c, 0x0e0b4c};
    // Entries are signed word offsets from the table itself: 0x0e0b0a lies 100 bytes below it and
    // is stored as 0xff9c.
    for (uint32_t i = 0; i < 4; i++) guest_ww(table + 2 * i, uint16_t(targets[i] - table));
    guest_wl(STATICS + 0x04f6, 1);
    guest_wl(STATICS + 0x050a, 1);
    guest_wl(STATICS + 0x050e, 1);
    guest_wl(STATICS + 0x0512, 1);
}

std::vector<uint8_t> item_table(const stream_spec& s) {
    std::vector<uint8_t> t;
    auto put = [&](uint32_t at, uint32_t v) {
        // Growing on demand fills gaps with zeros, which also supplies the padding after names.
        if (t.size() < at + 4) t.resize(at + 4);
        for (int i = 0; i < 4; i++) t[at + uint32_t(i)] = uint8_t(v >> (24 - 8 * i));
    };
    // Items 1-4 with their data, the records sorted by name.
    std::vector<std::vector<uint32_t>> data = {{uint32_t(s.words < 0 ? s.palette.size() : uint32_t(s.words))},
                                               s.palette, s.sizes, {s.buffers}};
    std::vector<int> items;
    // The index counts from 0 but missing counts from 1: missing = 2 drops "clut", and -1 drops
    // nothing.
    for (int i = 0; i < 4; i++)
        if (i + 1 != s.missing) items.push_back(i);
    std::sort(items.begin(), items.end(), [](int a, int b) { return std::strcmp(ITEM_KEY[a], ITEM_KEY[b]) < 0; });
    const uint32_t n = uint32_t(items.size());
    put(0, 0xCAFEBABE);
    put(4, n);
    put(8, 0);
    put(12, 1);
    // Names and data follow the 16-byte header and the 12-byte records. With all four items the
    // order is bufs, clut, cnt, sizes; "bufs" starts at 64, its zero is at 68, its value is
    // aligned to 72 and the next name starts at 76.
    uint32_t at = 16 + 12 * n;
    for (uint32_t r = 0; r < n; r++) {
        int i = items[r];
        put(16 + 12 * r, at);
        for (const char* c = ITEM_KEY[i]; *c; c++) t.resize(at + 1), t[at++] = uint8_t(*c);
        t.resize(at + 1), t[at++] = 0;
        at = (at + 3) & ~3u;
        put(16 + 12 * r + 4, at);
        put(16 + 12 * r + 8, 0);
        for (uint32_t v : data[i]) put(at, v), at += 4;
    }
    return t;
}

std::vector<bztest::rt_sector> stream_sectors(const stream_spec& s) {
    using bztest::rt_sector;
    std::vector<rt_sector> v;
    v.push_back(rt_sector::data_sector(16, item_table(s)));
    v.push_back(rt_sector::video(16, std::vector<uint8_t>(2324, PICTURE_B_BYTE)));
    v.push_back(rt_sector::data_sector(16, {}, bztest::SM_EOR));
    if (!s.end_sector) return v;
    // Record 1 took sectors 0-2. With sizes {2, 1} the pictures fill 3-6 and 7-9, so end_sector =
    // 12 adds filler at 10 and 11 and the end lands on 12. Pictures that already reach past
    // end_sector get no filler and push the end further out.
    for (uint32_t k = 0; k < s.sizes.size(); k++) {
        for (uint32_t i = 0; i < s.sizes[k]; i++) v.push_back(rt_sector::video(15, std::vector<uint8_t>(2324, picture_byte(k))));
        v.push_back(rt_sector::audio(15, std::vector<uint8_t>(2304, 0)));
        v.push_back(rt_sector::data_sector(0, std::vector<uint8_t>(16, uint8_t(k))));
    }
    while (v.size() < s.end_sector) v.push_back(rt_sector::data_sector(0, std::vector<uint8_t>(16, 0xdd)));
    v.push_back(rt_sector::data_sector(0, {}, bztest::SM_EOR | bztest::SM_EOF));
    return v;
}

void open_disc(const std::vector<bztest::rt_sector>& stream,
               const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    bztest::disc_builder b;
    // Dropping the four characters of "/cd/" leaves the name within the disc's root.
    b.add_rt_file(b.root(), std::string(STREAM_FILE).substr(4), stream, {.fnum = 1});
    for (const auto& f : files) b.add_file(b.root(), f.first, f.second);
    std::string image = saves().file("intro.bin");
    b.write(image);
    EXPECT_EQ(disc_open(image.c_str()), 0);
    os9_init_timers();
}

// A6 and A7 are compared whatever the mask says; A7 back at STACK_TOP shows the stack is balanced.
void expect_kept(unsigned scratch_mask) {
    for (int i = 0; i < 8; i++)
        if (!(scratch_mask & (1u << i))) {
            EXPECT_EQ(cpu.d[i], KEEP[i]) << "d" << i;
        }
    for (int i = 0; i < 6; i++)
        if (!(scratch_mask & (1u << (8 + i)))) {
            EXPECT_EQ(cpu.a[i], KEEP[8 + i]) << "a" << i;
        }
    EXPECT_EQ(cpu.a[6], STATICS + 0x8000);
    EXPECT_EQ(cpu.a[7], bztest::STACK_TOP);
}

}  // namespace bumpertest
