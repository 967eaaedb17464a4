// Pointer motion, requests and signals; the cursor pattern, blink, colour and clipping.
#include "tests/video/video_fixture.h"

using namespace vt;

namespace {

// Returns the error code of a pointer request, 0 on success. The request number goes in d2 and its
// argument in d3, so both registers are overwritten by each call.
uint32_t ptr(uint32_t fn, uint32_t d3 = 0) {
    cpu.d[2] = fn;
    cpu.d[3] = d3;
    return ptr_setstat(0x59);
}

// Reads the position as d1, x in the high word and y in the low word. It also leaves the button
// word in d0, which the button test reads after calling this.
uint32_t coord() {
    cpu.d[2] = 0;
    EXPECT_EQ(ptr_getstat(0x59), 0u);
    return cpu.d[1];
}

// Replaces the whole input state before running one field, so a button left at its default of 0
// counts as released.
void step(int dx, int dy, int b1 = 0, int b2 = 0) {
    input_state = input_state_t{dx, dy, b1, b2, 0};
    video_field();
}

constexpr uint32_t PAT = 0x200000;

}  // namespace

using pointer = video_test;

// Each case places the pointer with request 3, then lets one field add the motion and clamp: 475 +
// 10 = 485 becomes 479, and 760 + 20 = 780 becomes 767.
TEST_F(pointer, motion_is_clamped_to_the_pointer_range) {
    struct {
        int x, y, dx, dy, wx, wy;
    } cases[] = {
        {3, 100, -5, 0, 0, 100},
        {100, 475, 0, 10, 100, 479},
        {760, 0, 20, -1, 767, 0},
        {1000, -4, 0, 0, 767, 0},  // the clamp applies without motion too
    };
    for (auto& c : cases) {
        ASSERT_EQ(ptr(3, xy(c.x, c.y)), 0u);
        step(c.dx, c.dy);
        EXPECT_EQ(coord(), xy(c.wx, c.wy)) << c.x << "," << c.y;
    }
}

TEST_F(pointer, pt_pos_is_reported_unclamped_until_the_next_field) {
    ASSERT_EQ(ptr(3, 0x03E8FFFC), 0u);  // (1000, -4)
    EXPECT_EQ(coord(), 0x03E8FFFCu);
    step(0, 0);
    EXPECT_EQ(coord(), xy(767, 0));
}

TEST_F(pointer, buttons_in_pt_coord) {
    struct {
        int b1, b2, spare;
        uint32_t want;
    } cases[] = {{0, 0, 0, 0x8000}, {1, 0, 0, 0x8001}, {0, 1, 0, 0x8002}, {1, 1, 0, 0x8003}, {0, 0, 5, 0x8003}};
    for (auto& c : cases) {
        // No field runs here: the button word follows the input state at the moment of the read. A
        // spare value of 5 reports both buttons.
        input_state = input_state_t{0, 0, c.b1, c.b2, c.spare};
        coord();
        EXPECT_EQ(cpu.d[0], c.want);
    }
}

TEST_F(pointer, signals_on_motion_and_button_changes) {
    // The process that makes the request gets the signals. The current process changes to 1 right
    // afterwards, yet each signal must still go to 4, with the number 0x42 from the low word of
    // d3.
    os9_current_pid = 4;
    ASSERT_EQ(ptr(1, 0xFFFF0042), 0u);
    os9_current_pid = 1;
    step(0, 0);
    EXPECT_TRUE(signals.empty());  // unmoved, buttons unchanged
    step(1, 0);
    step(0, -1);
    EXPECT_EQ(signals.size(), 2u);
    step(0, 0, 1);  // pressed
    step(0, 0, 1);  // held
    step(0, 0, 1);
    step(0, 0, 0);  // released
    step(0, 0, 0, 1);
    ASSERT_EQ(signals.size(), 5u);
    for (auto& s : signals) EXPECT_EQ(s, std::make_pair(4u, 0x42u));
    // Moving against the edge still counts as moved.
    ASSERT_EQ(ptr(3, xy(0, 0)), 0u);
    // The second button stays held as in the last step, so only the motion can cause this signal,
    // although the position remains (0, 0).
    step(-3, 0, 0, 1);
    EXPECT_EQ(signals.size(), 6u);
    // Released: nothing more.
    ASSERT_EQ(ptr(2), 0u);
    step(5, 5, 1, 0);
    EXPECT_EQ(signals.size(), 6u);
}

TEST_F(pointer, requests_and_their_errors) {
    EXPECT_EQ(ptr(4, 0x12345678), 0u);
    EXPECT_EQ(ptr(0), 208u);
    EXPECT_EQ(ptr(5), 208u);
    cpu.d[2] = 1;
    EXPECT_EQ(ptr_setstat(0x5B), 208u);
    // d2 still holds 1 here, and the read call accepts only 0 of the two values tried.
    EXPECT_EQ(ptr_getstat(0x59), 208u);
    cpu.d[2] = 0;
    EXPECT_EQ(ptr_getstat(0x5B), 208u);
    // The same answers on the video path.
    cpu.d[2] = 3;
    cpu.d[3] = xy(10, 20);
    EXPECT_EQ(video_setstat(0x59), 0u);
    EXPECT_EQ(coord(), xy(10, 20));
}

TEST_F(pointer, cursor_pattern_keeps_the_first_word_of_each_row) {
    for (int i = 0; i < 128; i++) guest_ww(PAT + 2 * i, 0x1000 + i);
    // Width 17: two words a row.
    EXPECT_EQ(gc(3, xy(1, 2), xy(17, 40), 0x10002, PAT), 0u);
    // The 40 rows asked for are cut to 32, and 0x10002 leaves resolution 2. With two words a row,
    // row 31 starts at word 62.
    EXPECT_EQ(cursor_state.hot_x, 1);
    EXPECT_EQ(cursor_state.hot_y, 2);
    EXPECT_EQ(cursor_state.width, 17);
    EXPECT_EQ(cursor_state.height, 32);
    EXPECT_EQ(cursor_state.resolution, 2u);
    EXPECT_EQ(cursor_state.pattern[0], 0x1000);
    EXPECT_EQ(cursor_state.pattern[1], 0x1002);
    EXPECT_EQ(cursor_state.pattern[31], 0x1000 + 62);
    // Width 0: every row 0; height 0 reads nothing.
    EXPECT_EQ(gc(3, 0, xy(0, 4), 0, PAT), 0u);
    EXPECT_EQ(cursor_state.pattern[3], 0);
    // Only the rows within the new height are rewritten, so row 4 keeps its word 2 * 4 from the
    // first pattern.
    EXPECT_EQ(cursor_state.pattern[4], 0x1000 + 8);
    // Row 0 would become 0x1001 if a word were read from PAT + 2. It stays 0 from the call before.
    EXPECT_EQ(gc(3, 0, xy(16, 0), 0, PAT + 2), 0u);
    EXPECT_EQ(cursor_state.pattern[0], 0);
}

TEST_F(pointer, cursor_drawing) {
    constexpr uint32_t WHITE = 0xFFFFFF, DIM_RED = 0x7F0000;
    struct {
        const char* what;
        uint32_t colour, res;
        int x, y, hx, hy, ox, oy;
        std::vector<std::pair<int, int>> lit, dark;  // output pixel (x, line)
        uint32_t pixel;
    } cases[] = {
        {"resolution 0: two pixels a bit, two rows a line", 0x80808080, 0, 100, 40, 0, 0, 0, 0,
         {{100, 20}, {101, 20}, {130, 20}, {131, 20}, {100, 21}}, {{99, 20}, {132, 20}, {100, 19}}, WHITE},
        {"hot spot and origin", 0x00800000, 1, 100, 40, 4, 2, 10, -2, {{106, 18}, {121, 18}}, {{105, 18}, {122, 18}},
         DIM_RED},
        {"resolution 2: a row a line", 0x80808080, 2, 0, 0, 0, 0, 0, 0, {{0, 0}, {0, 1}, {15, 1}}, {{16, 0}, {0, 2}}, WHITE},
        {"clipped at the right", 0x80808080, 0, 760, 0, 0, 0, 0, 0, {{760, 0}, {767, 0}}, {{0, 0}, {0, 1}}, WHITE},
        {"rows beyond line 239 skipped", 0x80808080, 0, 0, 476, 0, 0, 0, 0, {{0, 238}, {0, 239}}, {{0, 0}}, WHITE},
    };
    for (int r = 0; r < 4; r++) guest_ww(PAT + 2 * r, 0xFFFF);
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(gc(3, xy(c.hx, c.hy), xy(16, 4), c.res, PAT), 0u);
        gc(0, xy(c.x, c.y));
        gc(6, xy(c.ox, c.oy));
        gc(4, c.colour);
        gc(1);
        video_field();  // no Exec ids: a black frame with the cursor on it
        for (auto [x, y] : c.lit) EXPECT_EQ(px(x, y), c.pixel) << x << "," << y;
        for (auto [x, y] : c.dark) EXPECT_EQ(px(x, y), 0u) << x << "," << y;
    }
    // The last case lit this pixel, so black shows that request 2 hides the cursor.
    gc(2);
    video_field();
    EXPECT_EQ(px(0, 239), 0u);
}

// The high byte gives the time shown and the low byte the time hidden, in units of 12 fields.
// 0x0102 shows 12 and hides 24, so 144 fields hold four periods and 4 * 12 = 48 shown. A low byte
// of 0 or bit 15 set keeps the cursor on.
TEST_F(pointer, cursor_blink) {
    guest_ww(PAT, 0x8000);
    gc(3, 0, xy(16, 1), 1, PAT);
    gc(4, 0x80000080);
    gc(1);
    struct {
        uint32_t blink;
        int shown_of_144;
        int first_hidden;  // display_field_count of the first field without the cursor; 0 = none
    } cases[] = {{0x0303, 72, 36}, {0x8303, 144, 0}, {0x0300, 144, 0}, {0x0000, 144, 0}, {0x0102, 48, 12}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.blink);
        // The blink phase follows this counter, so each case restarts it to make the first hidden
        // field predictable.
        display_field_count = 0;
        gc(5, c.blink);
        int shown = 0, first_hidden = 0;
        for (int i = 0; i < 144; i++) {
            video_field();
            if (px(0, 0) == 0xFF)
                shown++;
            else if (!first_hidden)
                first_hidden = int(display_field_count);
        }
        EXPECT_EQ(shown, c.shown_of_144);
        EXPECT_EQ(first_hidden, c.first_hidden);
    }
}
