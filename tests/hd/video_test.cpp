// The fixture game through the real video field and line decoder, with frame dumps: the
// shown frame is the substitute picture while interpolation is on and the game's own
// picture while it is off.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "host/frontend.h"
#include "host/quicksave.h"
#include "runtime/folders.h"
#include "tests/hd/hd_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/video/video_fixture.h"

using namespace hdt;

namespace {

constexpr uint32_t CALIBRATION = 0x240000;

struct through_video : hd_test {
    bztest::temp_dir dir;
    int32_t fct = 0;
    uint32_t colour[256] = {};  // what a picture byte becomes in the frame

    void SetUp() override {
        hd_test::SetUp();
        std::snprintf(saves_dir, sizeof saves_dir, "%s", dir.path.c_str());
        dump_every = 1;
        video_init();
        for (uint32_t i = 0; i < 256; i++) video_registers.clut[i] = 0x101010 + ((i * 37) & 0xFF) * 0x10000 / 2 + (i & 0x7F) * 0x100;
        // Plane A in CLUT8 and opaque, plane B off, the VSR loaded every field.
        fct = vt::make_fct(0, {0xC0000001, 0xC1000008, 0x40000000 | CALIBRATION});
        ASSERT_EQ(vt::dc(14, uint32_t(fct), 0), 0u);
        for (uint32_t i = 0; i < 256; i++) guest_wb(CALIBRATION + i, uint8_t(i));
        int32_t mode = interpolation_mode;
        interpolation_mode = 0;
        video_field();
        interpolation_mode = mode;
        for (uint32_t i = 0; i < 256; i++) colour[i] = frame_buffer[2 * i] & 0xFFFFFF;
        look_at(0);
    }
    void look_at(int buffer) { ASSERT_EQ(vt::dc(4, uint32_t(fct), 2, 0x40000000 | BUF[buffer]), 0u); }

    // The last frame dump's pixels.
    std::vector<uint32_t> last_dump() const {
        char name[64];
        std::snprintf(name, sizeof name, "/frame_%06llu.bmp", (unsigned long long)field_counter);
        std::ifstream f(dir.path + name, std::ios::binary);
        std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::vector<uint32_t> px;
        for (size_t at = 54; at + 4 <= b.size(); at += 4)
            px.push_back((uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 1]) << 8 | b[at]));
        return px;
    }
    // Whether a frame shows the picture (each byte as two pixels of its colour).
    bool shows(const std::vector<uint32_t>& frame, const uint8_t* pic) const {
        if (frame.size() != size_t(FRAME_WIDTH) * FRAME_HEIGHT) return false;
        for (uint32_t o = 0; o < PICTURE_BYTES; o++)
            if (frame[2 * o] != colour[pic[o]] || frame[2 * o + 1] != colour[pic[o]]) return false;
        return true;
    }
};

TEST_F(through_video, the_shown_frame_is_the_substitute_only_while_on) {
    ASSERT_NE(colour[20], colour[scene(0)]);
    sprite s = make_sprite(marked(20));
    paint_scene(BUF[0]);
    draw(s, 0, 100, 50, 0x180000);
    int shown = 0, k = 0, moved_fields = 0;
    auto compose_next = [&] {
        k++;
        paint_scene(BUF[1 - shown]);
        draw(s, uint32_t(1 - shown), 100 + 9 * k, 50 + k, 0x180000);
    };
    for (int f = 1; f <= 40; f++) {
        SCOPED_TRACE(testing::Message() << "field " << f);
        if (f == 25) {  // F6: off
            request_action(action_interpolation);
            handle_pending_actions();
            ASSERT_EQ(interpolation_mode, 0);
        }
        if (f == 30) {  // and on again: learning starts over
            request_action(action_interpolation);
            handle_pending_actions();
        }
        video_field();
        std::vector<uint32_t> frame = last_dump();
        const uint8_t* game = guest_ptr(BUF[shown]);
        if (vsr_remap.length != 0) {
            ASSERT_TRUE(f < 25 || f >= 30);
            ASSERT_TRUE(shows(frame, substitute()));
            if (std::memcmp(substitute(), game, PICTURE_BYTES) != 0) moved_fields++;
        } else {
            ASSERT_TRUE(shows(frame, game));
        }
        if (f >= 10 && f < 25) {
            EXPECT_EQ(vsr_remap.length, PICTURE_BYTES);
        }
        // The game: a new picture every 4 fields, composed right after the flip.
        if (f == 1) compose_next();
        if (f > 1 && f % 4 == 1) {
            shown = 1 - shown;
            show(shown);
            look_at(shown);
            compose_next();
        }
    }
    // Between its places on 3 of every 4 fields once learned: 11 to 24, then 38 to 40.
    EXPECT_EQ(moved_fields, 11 + 2);
}

}  // namespace
