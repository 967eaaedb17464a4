// What differs in the standard build: four filters without the Cartoon pair, its
// settings file and title, interpolation off by default.
#include "host/hd/hd_state.h"
#include "tests/host/front_fixture.h"
#include "variant/variant.h"

namespace {

using standard_build = front_end;

// Checks the filter table, the limits put on filter numbers, the settings file and the window
// title through shared globals, so each step starts from the state the one before left.
TEST_F(standard_build, four_filters) {
    ASSERT_EQ(is_hd_build(), 0);
    EXPECT_EQ(filter_count(), 4);
    const char* names[] = {"sharp", "smooth", "CRT", "nearest"};
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(filter_name(i), names[i]);
        EXPECT_EQ(filter_shader_code(i), i);
    }
    // A number past the end of the table is expected to give the last filter, index 3.
    apply_display_option("--filter", "7");
    EXPECT_EQ(display_settings.filter, 3);
    write_file("settings.ini", "filter=6\naspect=1\n");
    display_settings.filter = 0;
    ASSERT_EQ(window_create(), 0);
    EXPECT_EQ(display_settings.filter, 2);
    EXPECT_EQ(fp->title, "Brimble Zorbo 1.0.3  [4:3, CRT]  F9 aspect, F10 filter, F11 fullscreen");
    // Four presses go once round the four filters, back to 2, and the settings file then also
    // holds the fullscreen line it lacked.
    for (int i = 0; i < 4; i++) press(key_f10);
    EXPECT_EQ(display_settings.filter, 2);
    EXPECT_EQ(read_file("settings.ini"), "aspect=1\nfilter=2\nfullscreen=0\n");
    gpu_active = 0;
    update_window_title();
    EXPECT_EQ(fp->title, "Brimble Zorbo 1.0.3  (GDI)");
}

TEST_F(standard_build, interpolation_only_when_chosen) {
    const struct {
        int32_t mode;
        bool active;
    } cases[] = {{-1, false}, {0, false}, {1, true}};
    for (auto& c : cases) {
        interpolation_mode = c.mode;
        EXPECT_EQ(interpolation_active(), c.active) << c.mode;
    }
    // The mode is a global, so it is put back for tests that run later in the same process.
    interpolation_mode = -1;
}

}  // namespace
