// The bindings against the real devices, one scenario per family: a sound map created,
// played and stopped; display control tables written and executed in a field; the pointer
// read after scripted input and the cursor moved.
#include <cstdio>
#include <string>

#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/pointer.h"
#include "cdi/video.h"
#include "os9/os9.h"
#include "runtime/folders.h"
#include "runtime/options.h"
#include "tests/cdilib/cdilib_fixture.h"
#include "tests/support/temp_dir.h"

namespace {
using namespace libctest;
using bztest::call_c;

constexpr uint32_t NAME = 0x330000, OUT = 0x331000, BUF = 0x332000, PIC = 0x340000;

struct devices : ::testing::Test {
    bztest::temp_dir dir;
    void prepare() {
        video_init();
        audio_reset();
        pointer_reset();
        cdfm_reset();
        cditest::prepare(GAME);
        headless = 1;
        bztest::draw_every_field();
        std::snprintf(saves_dir, sizeof saves_dir, "%s", dir.path.c_str());
        os9_init();
        input_state = input_state_t{};
    }
    // Runs body straight and yielding at every backward branch; it records what it saw.
    template <class Body> void both(Body body) {
        cditest::both_ways_from([&] { prepare(); }, body);
    }
};

// I$Open of a device by name, as the game's own open does; the path number.
uint32_t open_device(const char* name) {
    bztest::poke_string(NAME, name);
    cpu.a[0] = NAME;
    cpu.d[0] = 3;
    os9_syscall(0x84, 0x1004);
    EXPECT_FALSE(cpu.c) << name;
    return cpu.d[0];
}

uint32_t errno_now() { return guest_rl(static_at(GAME, ERRNO)); }

constexpr uint32_t SD_LOOP = 0x1174da, SM_CREAT = 0x1174e2, SM_OUT = 0x11750c, SM_OFF = 0x117532, SM_INFO = 0x11754e,
                   SM_STAT = 0x117570, SC_ATTEN = 0x117592;

TEST_F(devices, ASoundMapIsCreatedPlayedAndStopped) {
    both([&](std::vector<uint64_t>& seen) {
        uint32_t ap = open_device("/ap");
        guest_wl(OUT, 0xeeeeeeee);
        uint32_t id = call_c(SM_CREAT, {ap, 2, 4, OUT});
        EXPECT_EQ(id, 1u);
        uint32_t buffer = guest_rl(OUT);
        EXPECT_NE(buffer, 0xeeeeeeeeu);
        uint32_t desc = call_c(SM_INFO, {ap, id});
        ASSERT_NE(desc, 0u);
        EXPECT_EQ(guest_rw(desc), id);
        EXPECT_EQ(guest_rl(desc + 10), buffer);
        EXPECT_EQ(guest_rw(desc + 26), 4u);
        EXPECT_EQ(call_c(SD_LOOP, {ap, id, 0, 0, 0xffff}), 0u);
        EXPECT_EQ(guest_rw(desc + 6), 0xffffu);
        EXPECT_EQ(call_c(SC_ATTEN, {ap, 0}), 0u);
        // Played: the status block's word cleared, the play status answered.
        guest_ww(BUF, 0x5555);
        guest_ww(BUF + 2, 0);
        EXPECT_EQ(call_c(SM_OUT, {ap, id, BUF}), 0u);
        EXPECT_EQ(guest_rw(BUF), 0u);
        EXPECT_EQ(call_c(SM_STAT, {ap, OUT}), 0u);
        // Stopped: bit 0 of the status, and nothing plays any more.
        EXPECT_EQ(call_c(SM_OFF, {ap, id}), 0u);
        EXPECT_EQ(guest_rw(BUF) & 1, 1u);
        EXPECT_EQ(call_c(SM_STAT, {ap, OUT}), 0xffffffffu);
        EXPECT_EQ(errno_now() & 0xffff, 190u);
        EXPECT_EQ(errno_now() >> 16, OUT >> 16);
        // An id not in use: sm_info answers 0, sm_out -1, both with 188.
        EXPECT_EQ(call_c(SM_INFO, {ap, 0x10005}), 0u);
        EXPECT_EQ(errno_now(), 0x000100bcu);
        EXPECT_EQ(call_c(SM_OUT, {ap, 7, BUF}), 0xffffffffu);
        EXPECT_EQ(errno_now() & 0xffff, 188u);
        seen.push_back(buffer);
        seen.push_back(desc);
    });
}

constexpr uint32_t DC_CRFCT = 0x1175b4, DC_RDFI = 0x1175e4, DC_CRLCT = 0x1175dc, DC_FLNK = 0x117646, DC_WRLI = 0x11767c,
                   DC_WRFI = 0x117688, DC_EXEC = 0x117698, DC_WRFCT = 0x1176fa, DC_SSIG = 0x117690;
constexpr uint32_t RED = 0xEB1010, GREEN = 0x10EB10, BLUE = 0x1010EB;
constexpr uint32_t RED_OUT = 0xFF0000, GREEN_OUT = 0x00FF00, BLUE_OUT = 0x0000FF;

TEST_F(devices, TablesWrittenThroughTheBindingsAreExecutedInAField) {
    both([&](std::vector<uint64_t>& seen) {
        uint32_t vid = open_device("/vid");
        // Plane A in CLUT7 over a picture of colour index 1; its colour from the LCT.
        std::memset(guest_ptr(PIC), 1, 384 * 300);
        const uint32_t fct_words[] = {0xC0000003, 0xC1000008, 0x40000000 | PIC, 0x80000000 | BLUE, 0x81000000 | BLUE};
        for (int i = 0; i < 5; i++) guest_wl(BUF + 4 * i, fct_words[i]);
        uint32_t f = call_c(DC_CRFCT, {vid, 0, 6, 0});
        EXPECT_EQ(f, 1u);
        EXPECT_EQ(call_c(DC_WRFCT, {vid, f, 0, 5, BUF}), 0u);
        EXPECT_EQ(call_c(DC_WRFI, {vid, f, 5, 0x60000000}), 0u);  // a display interrupt
        EXPECT_EQ(call_c(DC_RDFI, {vid, f, 2}), 0x40000000 | PIC);
        uint32_t l = call_c(DC_CRLCT, {vid, 0, 2, 1});
        EXPECT_EQ(l, 1u);
        EXPECT_EQ(call_c(DC_WRLI, {vid, l, 0, 0, 0x81000000 | RED}), 0u);
        EXPECT_EQ(call_c(DC_WRLI, {vid, l, 1, 0, 0x81000000 | GREEN}), 0u);
        EXPECT_EQ(call_c(DC_FLNK, {vid, f, l, 0}), 0u);
        EXPECT_EQ(call_c(DC_EXEC, {vid, f, 0}), 0u);
        EXPECT_EQ(call_c(DC_SSIG, {vid, 0x100, 0}), 0u);
        video_field();
        EXPECT_EQ(frame_buffer[0], RED_OUT);
        EXPECT_EQ(frame_buffer[FRAME_WIDTH + 5], GREEN_OUT);
        EXPECT_EQ(frame_buffer[239 * FRAME_WIDTH + 767], GREEN_OUT);
        EXPECT_EQ(video_registers.interrupt_count, 1u);
        // A table id not in use fails with 188, the second argument's high word in errno.
        EXPECT_EQ(call_c(DC_WRFI, {vid, 0xffffffff, 0, 0}), 0xffffffffu);
        EXPECT_EQ(errno_now(), 0xffff00bcu);
        seen.push_back(frame_buffer[0]);
        seen.push_back(frame_buffer[FRAME_WIDTH]);
    });
}

constexpr uint32_t PT_COORD = 0x117710, PT_POS = 0x117750, GC_POS = 0x117788, GC_SHOW = 0x117798, GC_HIDE = 0x1177a0,
                   GC_COL = 0x1177a8, GC_PTN = 0x1177ca, KB_SSIG = 0x1178b8;

TEST_F(devices, ThePointerIsReadAfterScriptedInputAndTheCursorMoved) {
    both([&](std::vector<uint64_t>& seen) {
        uint32_t vid = open_device("/vid");
        uint32_t ptr = open_device("/ptr");
        EXPECT_EQ(call_c(PT_POS, {ptr, 100, 50}), 0u);
        input_state = input_state_t{5, -3, 0, 0, 0};
        video_field();
        input_state = input_state_t{0, 0, 1, 0, 0};
        EXPECT_EQ(call_c(PT_COORD, {ptr, OUT, OUT + 4, OUT + 8}), 0u);
        EXPECT_EQ(guest_rl(OUT), 0x8001u);
        EXPECT_EQ(guest_rl(OUT + 4), 105u);
        EXPECT_EQ(guest_rl(OUT + 8), 47u);
        // The same through the video path.
        EXPECT_EQ(call_c(PT_COORD, {vid, OUT, OUT + 4, OUT + 8}), 0u);
        EXPECT_EQ(guest_rl(OUT + 4), 105u);
        // A 16 x 4 cursor, all set, moved to (200, 60): two output pixels a bit, lines 30 on.
        for (int r = 0; r < 4; r++) guest_ww(BUF + 2 * r, 0xFFFF);
        EXPECT_EQ(call_c(GC_PTN, {vid, 0, 0, 16, 4, 0, BUF}), 0u);
        EXPECT_EQ(call_c(GC_COL, {vid, 0x80808080}), 0u);
        EXPECT_EQ(call_c(GC_POS, {vid, 200, 60}), 0u);
        EXPECT_EQ(call_c(GC_SHOW, {vid}), 0u);
        video_field();
        EXPECT_EQ(frame_buffer[30 * FRAME_WIDTH + 200], 0xFFFFFFu);
        EXPECT_EQ(frame_buffer[30 * FRAME_WIDTH + 199], 0u);
        EXPECT_EQ(call_c(GC_HIDE, {vid}), 0u);
        video_field();
        EXPECT_EQ(frame_buffer[30 * FRAME_WIDTH + 200], 0u);
        // No device answers the keyboard: 208 on the pointer path.
        EXPECT_EQ(call_c(KB_SSIG, {ptr, 0x400}), 0xffffffffu);
        EXPECT_EQ(errno_now() & 0xffff, 208u);
        seen.push_back(guest_rl(OUT + 8));
    });
}

}  // namespace
