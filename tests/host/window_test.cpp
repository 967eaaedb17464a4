// Display options, the settings file and its overrides, the title, fullscreen and hot keys.
#include "front_fixture.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

using window = front_end;

// Loading returns 0 for a file it could read, even when no line in it is usable (the fourth row),
// and -1 for a missing one. Out-of-range numbers wrap instead of being refused: with 4 aspects and
// 6 filters, 5 becomes 1 and 7 becomes 1, while -1 becomes 3 and -7 becomes 5.
TEST_F(window, settings_file_lines) {
    struct row {
        const char* text;
        int aspect, filter, fullscreen;
    } rows[] = {
        {"aspect=5\nfilter=7\n", 1, 1, 0},                      // remainders 4 and 6
        {"fullscreen=1\naspect=2\nfilter=3\n", 2, 3, 1},        // any order
        {"aspect=1\naspect=3\n", 3, 0, 0},                      // later lines win
        {"# note\n aspect=2\nfilter=x\nzoom=4\n", 0, 0, 0},      // not at a line start, no number, unknown
        {"aspect=-1\nfilter=-7\n", 3, 5, 0},                    // negative values are brought into range
        {"aspect=2", 2, 0, 0},                                  // no final newline
    };
    for (const row& r : rows) {
        // Zeroed per row so that an expected 0 means the file did not set the value; otherwise the
        // filter 3 of the second row could still be there in the third.
        display_settings = {};
        write_file("settings_hd.ini", r.text);
        char path[600];
        display_settings_path(path, sizeof path);
        ASSERT_EQ(load_display_settings(path), 0);
        EXPECT_EQ(display_settings.aspect_mode, r.aspect) << r.text;
        EXPECT_EQ(display_settings.filter, r.filter) << r.text;
        EXPECT_EQ(display_settings.fullscreen_requested, r.fullscreen) << r.text;
    }
    EXPECT_EQ(load_display_settings(file("missing.ini").c_str()), -1);
}

TEST_F(window, display_options) {
    // The calls build on each other without a reset, so an ignored option shows as the value left
    // by the call before it. -2 wraps to 2, as -2 + 4.
    apply_display_option("--aspect", "5");
    EXPECT_EQ(display_settings.aspect_mode, 1);
    apply_display_option("--aspect", "-2");
    EXPECT_EQ(display_settings.aspect_mode, 2);
    apply_display_option("--aspect", nullptr);  // given last: ignored
    EXPECT_EQ(display_settings.aspect_mode, 2);
    apply_display_option("--filter", "7");
    EXPECT_EQ(display_settings.filter, 1);
    apply_display_option("--fullscreen", nullptr);
    EXPECT_EQ(display_settings.fullscreen_requested, 1);
    apply_display_option("--windowed", nullptr);
    EXPECT_EQ(display_settings.fullscreen_requested, 0);
    apply_display_option("--gdi", nullptr);
    EXPECT_EQ(gpu_wanted, 0);
    apply_display_option("--size", "1280x960");
    EXPECT_EQ(size_request_width, 1280);
    EXPECT_EQ(size_request_height, 960);
    // Numbers past the range stop at its end before the index wraps; a missing one is kept.
    struct size_row { const char* text; int32_t width, height; };
    // The rows share state: "640" keeps the height 720 of the row above. "x480" changes neither
    // number, because without a width the part after the x is not taken either. Blanks before a
    // number are accepted.
    const size_row sizes[] = {
        {"4294967296x720", INT32_MAX, 720}, {"640", 640, 720}, {"x480", 640, 720}, {"800x", 800, 720},
        {" 1024x -99999999999", 1024, INT32_MIN},
    };
    for (const size_row& r : sizes) {
        apply_display_option("--size", r.text);
        EXPECT_EQ(size_request_width, r.width) << r.text;
        EXPECT_EQ(size_request_height, r.height) << r.text;
    }
    // The number is clamped first and wrapped second: 2147483647 modulo 4 is 3, whereas 4294967297
    // modulo 4 would be 1.
    apply_display_option("--aspect", "4294967297");  // 2147483647, not 1
    EXPECT_EQ(display_settings.aspect_mode, 3);
    // Moves the mode off 3, so that a wrongly accepted "--Aspect" "3" would be noticed.
    apply_display_option("--aspect", "-2");
    apply_display_option("--Aspect", "3");  // names compare exactly
    EXPECT_EQ(display_settings.aspect_mode, 2);
}

// Without a request the height is three quarters of the screen value and the width 16/9 of that:
// 1080 gives 810 and 1440, 1024 gives 768 and 1365 (1365.33 cut down). A lone width gets a 16:9
// height, 1280 * 9 / 16 = 720. "0x500" is read as decimal 0 by 500, not as hexadecimal 1280.
TEST_F(window, client_sizes) {
    struct row {
        const char* size;
        int screen, w, h;
    } rows[] = {
        {"1280x960", 1080, 1280, 960},
        {"1280", 1080, 1280, 720},
        {nullptr, 1080, 1440, 810},
        {nullptr, 1024, 1365, 768},
        {"0x500", 1080, 1440, 810},  // a width of 0 is no request
    };
    for (const row& r : rows) {
        // A number missing from --size keeps its old value, so without this "1280" would inherit
        // the height 960 from the first row and the rows without an option would still see a
        // request.
        size_request_width = size_request_height = 0;
        if (r.size) apply_display_option("--size", r.size);
        int w, h;
        initial_client_size(r.screen, &w, &h);
        EXPECT_EQ(w, r.w) << (r.size ? r.size : "none");
        EXPECT_EQ(h, r.h) << (r.size ? r.size : "none");
    }
}

// Options are applied before window_create, which reads the file and merges the two. An option
// value of 0 looks the same as no option, so the file's value stands in that case.
TEST_F(window, options_override_the_file_only_when_non_zero) {
    struct row {
        const char* file;
        const char* aspect;
        const char* filter;
        bool fullscreen, windowed;
        int want_aspect, want_filter, want_fullscreen;
    } rows[] = {
        {"aspect=1\nfilter=4\nfullscreen=0\n", "2", nullptr, false, false, 2, 4, 0},
        {"aspect=3\nfilter=4\nfullscreen=0\n", "0", "0", false, false, 3, 4, 0},  // 0 cannot undo
        {"aspect=0\nfilter=0\nfullscreen=1\n", nullptr, nullptr, false, true, 0, 0, 1},  // --windowed neither
        {"fullscreen=0\n", nullptr, "5", true, false, 0, 5, 1},
        {nullptr, nullptr, nullptr, false, false, 0, 0, 0},
    };
    for (const row& r : rows) {
        window_reset();
        // The last row has no file and must not find the one written for the row before it.
        std::filesystem::remove(file("settings_hd.ini"));
        if (r.file) write_file("settings_hd.ini", r.file);
        if (r.aspect) apply_display_option("--aspect", r.aspect);
        if (r.filter) apply_display_option("--filter", r.filter);
        if (r.fullscreen) apply_display_option("--fullscreen", nullptr);
        if (r.windowed) apply_display_option("--windowed", nullptr);
        // Cleared so the count below covers this creation alone: one fullscreen call when the
        // merged setting is 1, none when it is 0.
        fp->fullscreen_calls.clear();
        ASSERT_EQ(window_create(), 0);
        EXPECT_EQ(display_settings.aspect_mode, r.want_aspect);
        EXPECT_EQ(display_settings.filter, r.want_filter);
        EXPECT_EQ(display_settings.fullscreen_active, r.want_fullscreen);
        EXPECT_EQ(fp->fullscreen_calls.size(), size_t(r.want_fullscreen));
    }
}

TEST_F(window, creation_title_and_renderer) {
    ASSERT_EQ(window_create(), 0);
    EXPECT_EQ(fp->created_width, 1440);
    EXPECT_EQ(fp->created_height, 810);
    EXPECT_EQ(gpu_active, 1);
    EXPECT_EQ(fp->title, "Brimble Zorbo HD 1.0.3  [4:3 + blurred sides, Cartoon HD+]  F9 aspect, F10 filter, F11 fullscreen");
    EXPECT_NE(log_text().find("fake device: Fake Adapter 7\nrenderer: Fake GPU, 1920x1080\n"), std::string::npos)
        << log_text();
}

// A refused GPU is no failure of window_create: it still returns 0, and the title drops the
// aspect, the filter and the key hints.
TEST_F(window, gpu_unavailable_gives_the_plain_title) {
    fp->gpu_init_result = -1;
    ASSERT_EQ(window_create(), 0);
    EXPECT_EQ(gpu_active, 0);
    EXPECT_EQ(fp->title, "Brimble Zorbo HD 1.0.3  (GDI)");
    // The log names the device that was refused and what draws instead.
    EXPECT_NE(log_text().find("Direct3D 11 unavailable (887a0004); using GDI\n"
                              "fake device: Fake Adapter 7; presenting with fake plain presenter\n"),
              std::string::npos)
        << log_text();

    window_reset();
    apply_display_option("--gdi", nullptr);
    // The GPU would start this time, so only --gdi can be the cause of the plain presenter.
    fp->gpu_init_result = 0;
    ASSERT_EQ(window_create(), 0);
    EXPECT_EQ(gpu_active, 0);
    EXPECT_EQ(fp->title, "Brimble Zorbo HD 1.0.3  (GDI)");
    EXPECT_NE(log_text().find("presenting with fake plain presenter (--gdi)\n"), std::string::npos) << log_text();
}

TEST_F(window, failures_and_headless) {
    fp->window_result = -1;
    EXPECT_EQ(window_create(), -1);
    EXPECT_EQ(window_open, 0);
    EXPECT_NE(log_text().find("no window (the fake display refuses): the run goes on without one, showing nothing\n"),
              std::string::npos)
        << log_text();

    window_reset();
    headless = 1;
    // A non-zero aspect on disk, so that the 0 checked below shows the file was not read.
    write_file("settings_hd.ini", "aspect=3\n");
    fp->window_result = 0;
    fp->created_width = 0;
    EXPECT_EQ(window_create(), 0);
    EXPECT_EQ(fp->created_width, 0);           // no window
    EXPECT_EQ(display_settings.aspect_mode, 0);  // and no settings file
}

// Both cycles start at 0 and wrap there, after six filters and four aspects. The seventh F10
// leaves filter 1, and two further F9 presses leave aspect 2, which is what the file and the title
// must show.
TEST_F(window, filter_and_aspect_cycles_rewrite_the_file) {
    ASSERT_EQ(window_create(), 0);
    for (int i = 1; i <= 6; i++) {
        press(key_f10);
        EXPECT_EQ(display_settings.filter, i % 6);
    }
    press(key_f10);
    EXPECT_EQ(fp->title, "Brimble Zorbo HD 1.0.3  [4:3 + blurred sides, Cartoon HD]  F9 aspect, F10 filter, F11 fullscreen");
    for (int i = 1; i <= 4; i++) {
        press(key_f9);
        EXPECT_EQ(display_settings.aspect_mode, i % 4);
    }
    press(key_f9);
    press(key_f9);
    EXPECT_EQ(read_file("settings_hd.ini"), "aspect=2\nfilter=1\nfullscreen=0\n");
    EXPECT_EQ(fp->title, "Brimble Zorbo HD 1.0.3  [stretch to fill, Cartoon HD]  F9 aspect, F10 filter, F11 fullscreen");
}

// The settings file is replaced whole or not at all: on a disk that takes only part of
// it (here a cap on the size of the files this process writes) the old file stays as it
// was and the log says which file failed and why.
TEST_F(window, a_settings_file_that_cannot_be_written_whole_keeps_the_old_one) {
    // The window comes first so that the old file is not loaded: memory holds zeros, and F9 tries
    // to write aspect=1 and filter=0. Had that write gone through, the file would differ from the
    // old text.
    ASSERT_EQ(window_create(), 0);
    const std::string old_settings = "aspect=3\nfilter=2\nfullscreen=0\n";
    write_file("settings_hd.ini", old_settings);
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    // Empties the stdio buffers before the fork, so that the child holds no copy of pending output
    // that could appear twice.
    std::fflush(nullptr);
    // The size cap and the ignored signal apply to a whole process, and a lowered hard limit
    // cannot normally be raised again, so they are confined to a child.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(err[1], 2);
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, the
        // error the log must name.
        std::signal(SIGXFSZ, SIG_IGN);
        // The new settings take 31 bytes, so they cannot fit in 10. The limit applies to files and
        // not to pipes, so the log message still gets through.
        const rlimit cap = {10, 10};
        setrlimit(RLIMIT_FSIZE, &cap);
        press(key_f9);
        // Ends the child here, without running the rest of the test or the exit handlers a second
        // time.
        _exit(0);
    }
    // The read loop ends only when no write end is open, so the parent must close its own copy or
    // it would wait forever.
    close(err[1]);
    std::string said;
    char buf[512];
    // Reads to the end before waitpid, so the child cannot block on a full pipe while the parent
    // waits for it.
    for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(read_file("settings_hd.ini"), old_settings);
    EXPECT_NE(said.find("settings file " + file("settings_hd.ini") + ": replacing it failed: " + std::strerror(EFBIG)),
              std::string::npos)
        << said;
    // Collects names starting with a dot: the failed replacement must leave no such file behind in
    // the directory.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string()[0] == '.') left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{});
}

TEST_F(window, names) {
    const char* filters[] = {"Cartoon HD+", "Cartoon HD", "sharp", "smooth", "CRT", "nearest"};
    // The filter index, which the settings file and F10 use, is not the shader code: index 0 maps
    // to 11 and index 2 to 0.
    const int codes[] = {11, 10, 0, 1, 2, 3};
    for (int i = 0; i < 6; i++) {
        EXPECT_STREQ(filter_name(i), filters[i]);
        EXPECT_EQ(filter_shader_code(i), codes[i]);
    }
    const char* aspects[] = {"4:3 + blurred sides", "4:3", "stretch to fill", "zoom to fill width"};
    for (int i = 0; i < 4; i++) EXPECT_STREQ(aspect_mode_name(i), aspects[i]);
    EXPECT_STREQ(aspect_mode_name(-1), "zoom to fill width");  // never a table index out of range
    EXPECT_STREQ(filter_name(-1), "nearest");
}

// The active flag and the file follow the result of the switch, not the key press. After a failure
// both stay at 1, so the next F11 asks for windowed mode again; that is why the recorded calls are
// 1, 0, 0.
TEST_F(window, fullscreen_flips_only_when_the_window_changed) {
    ASSERT_EQ(window_create(), 0);
    press(key_f11);
    EXPECT_EQ(display_settings.fullscreen_active, 1);
    EXPECT_EQ(read_file("settings_hd.ini"), "aspect=0\nfilter=0\nfullscreen=1\n");
    fp->fullscreen_result = -1;  // the placement or the monitor query failed
    press(key_f11);
    EXPECT_EQ(display_settings.fullscreen_active, 1);
    EXPECT_EQ(read_file("settings_hd.ini"), "aspect=0\nfilter=0\nfullscreen=1\n");
    fp->fullscreen_result = 0;
    press(key_f11);
    EXPECT_EQ(display_settings.fullscreen_active, 0);
    EXPECT_EQ(fp->fullscreen_calls, (std::vector<int>{1, 0, 0}));
}

TEST_F(window, hot_keys) {
    ASSERT_EQ(window_create(), 0);
    struct row {
        int key;
        // The bit does not follow key order: F3 sets bit 3 (value 8) and F4 bit 2 (value 4).
        int bit;
    } rows[] = {{key_f2, 1}, {key_f3, 3}, {key_f4, 2}, {key_f5, 4}, {key_f6, 5}, {key_f7, 6}};
    for (const row& r : rows) {
        // The whole mask is compared, so bits from the previous key have to go first.
        pending_actions = 0;
        press(r.key, 1);  // system key-downs act alike
        EXPECT_EQ(pending_actions, 1u << r.bit) << r.key;
    }
    EXPECT_EQ(quit_requested, 0);
    key(event_close, 0);
    EXPECT_EQ(quit_requested, 1);
    quit_requested = 0;
    press(key_escape);
    EXPECT_EQ(quit_requested, 1);

    // Enter is a key state; with Alt it switches fullscreen and releases Enter.
    press(key_return);
    EXPECT_EQ(key_state[key_return], 1);
    EXPECT_EQ(display_settings.fullscreen_active, 0);
    press(key_return, 1);
    EXPECT_EQ(key_state[key_return], 0);
    EXPECT_EQ(display_settings.fullscreen_active, 1);
    // Enter is held down again to show that switching with F11 releases it too, not just
    // Alt+Enter.
    press(key_return);
    press(key_f11);
    EXPECT_EQ(key_state[key_return], 0);
    EXPECT_EQ(display_settings.fullscreen_active, 0);

    // Two presses with nothing taken in between: the counter goes up twice, and the pending name
    // is the later one.
    press(key_f12);
    press(key_f12);
    EXPECT_EQ(screenshot_counter, 2);
    EXPECT_EQ(std::string(pending_screenshot), file("screenshot_002.bmp"));
}

TEST_F(window, key_states_and_focus) {
    press('Z');
    press(key_left);
    // 0x1FF modulo 256 is 0xFF, so that entry is the one set.
    press(0x1FF);  // codes are taken modulo 256
    EXPECT_EQ(key_state['Z'], 1);
    EXPECT_EQ(key_state[0xFF], 1);
    key(event_key_up, 'Z');
    EXPECT_EQ(key_state['Z'], 0);
    // Key-up clears just its own key, while losing the focus releases those still held, whose
    // key-up may go to another window.
    key(event_focus_lost, 0);
    EXPECT_EQ(key_state[key_left], 0);
    EXPECT_EQ(key_state[0xFF], 0);
}

}  // namespace
