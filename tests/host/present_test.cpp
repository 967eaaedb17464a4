// Geometry, the half-width upload, the GPU passes, the plain fallback, BMP files,
// end_of_field's counters and pacing on an injected clock.
#include <cmath>
#include <functional>

#include "front_fixture.h"
#include "runtime/cpu.h"
#include "runtime/run_state.h"

namespace {

using present = front_end;

// Multiplying by an odd number keeps the low 24 bits distinct for every index below 2^24, so no
// two pixels of a default frame are equal. Such a frame can never pass for half-width. The top
// byte is 0.
std::vector<uint32_t> test_frame(int w = 768, int h = 240) {
    std::vector<uint32_t> f(size_t(w) * size_t(h));
    for (size_t i = 0; i < f.size(); i++) f[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    return f;
}

// The picture is 4:3. Modes 0 and 1 fit it inside the window (1080 * 4 / 3 = 1440), mode 2
// stretches it, and mode 3 fills the window and lets it overhang (1920 * 3 / 4 = 1440 high). Only
// mode 0 asks for blurred sides, and only if W - 1 exceeds the picture's width: 1442 does, 1441
// does not.
TEST(present_geometry, aspect_modes) {
    struct row {
        int mode, W, H;
        double w, h;
        int blur;
    } rows[] = {
        {0, 1920, 1080, 1440, 1080, 1}, {1, 1920, 1080, 1440, 1080, 0}, {2, 1920, 1080, 1920, 1080, 0},
        {3, 1920, 1080, 1920, 1440, 0}, {0, 1000, 1000, 1000, 750, 0},   {3, 1000, 1000, 1333.333333, 1000, 0},
        {1, 1000, 1000, 1000, 750, 0},  {0, 1441, 1080, 1440, 1080, 0},  // W - 1 is not above w
        {0, 1442, 1080, 1440, 1080, 1}, {5, 1920, 1080, 1440, 1080, 0},  // mode taken modulo 4
    };
    for (const row& r : rows) {
        present_geometry g = compute_present_geometry(r.mode, r.W, r.H);
        EXPECT_NEAR(g.w, r.w, 1e-5) << r.mode << " " << r.W << "x" << r.H;
        EXPECT_NEAR(g.h, r.h, 1e-5) << r.mode << " " << r.W << "x" << r.H;
        EXPECT_EQ(g.blur, r.blur) << r.mode << " " << r.W << "x" << r.H;
    }
    present_geometry g = compute_present_geometry(0, 1920, 1080);
    // The cover size is the smallest 4:3 picture that fills the whole window; the blurred
    // background is cut from it.
    EXPECT_DOUBLE_EQ(g.cover_w, 1920);
    EXPECT_DOUBLE_EQ(g.cover_h, 1440);
}

// The same 4:3 fit in whole pixels, centred: (1920 - 1440) / 2 = 240 and (1000 - 750) / 2 = 125.
// In a 1x1 window the height of 0.75 is cut to 0, so callers can get an empty rectangle.
TEST(present_geometry, plain_rectangles) {
    struct row {
        int W, H, x, y, w, h;
    } rows[] = {
        {1920, 1080, 240, 0, 1440, 1080}, {1000, 1000, 0, 125, 1000, 750}, {800, 600, 0, 0, 800, 600},
        {1, 1, 0, 0, 1, 0},
    };
    for (const row& r : rows) {
        int x, y, w, h;
        plain_present_rect(r.W, r.H, &x, &y, &w, &h);
        EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{r.x, r.y, r.w, r.h})) << r.W << "x" << r.H;
    }
}

TEST(present_geometry, half_width_detector_and_mips) {
    std::vector<uint32_t> f(768 * 240);
    for (size_t i = 0; i < f.size(); i++) f[i] = uint32_t(i / 2 * 77);
    EXPECT_EQ(frame_is_half_width(f.data(), 768, 240), 1);
    // Pixel 301 is the second of the pair 300 and 301. One differing bit in one pair is enough to
    // make the frame full width.
    f[768 * 100 + 301] ^= 1;
    EXPECT_EQ(frame_is_half_width(f.data(), 768, 240), 0);
    EXPECT_EQ(frame_is_half_width(f.data(), 767, 1), 0);  // odd widths never halve
    // Halving 768 down to 1 gives 768, 384, 192, 96, 48, 24, 12, 6, 3, 1, so ten levels. The
    // larger side decides.
    EXPECT_EQ(full_mip_count(768, 240), 10);
    EXPECT_EQ(full_mip_count(384, 240), 9);
    EXPECT_EQ(full_mip_count(1, 1), 1);
}

TEST(bmp, header_bytes) {
    uint8_t h[54];
    bmp_header(h, 768, 240);
    // The 24 bytes not listed are zero and are compared as well. The height is stored as -240,
    // which in a BMP means rows from top to bottom, so a frame can be written in the order it lies
    // in memory.
    const uint8_t want[54] = {
        'B', 'M', 0x36, 0x40, 0x0B, 0x00, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0,   // 768*240*4+54 = 0x0B4036
        0x00, 0x03, 0, 0, 0x10, 0xFF, 0xFF, 0xFF, 1, 0, 32, 0,                    // 768, -240, planes, bpp
    };
    EXPECT_EQ(std::vector<uint8_t>(h, h + 54), std::vector<uint8_t>(want, want + 54));
}

// Two passes are expected: the blurred background over the whole window first, then the picture on
// top of it. Drawn the other way round, the background would hide the picture.
TEST_F(present, gpu_passes_for_the_blurred_sides) {
    ASSERT_EQ(window_create(), 0);
    auto f = test_frame();
    display_settings.filter = 2;  // sharp
    ASSERT_EQ(d3d_present(f.data(), 768, 240), 0);
    ASSERT_EQ(fp->draws.size(), 2u);
    const present_constants& blur = fp->draws[0];
    EXPECT_EQ(std::vector<float>(blur.rect, blur.rect + 4), (std::vector<float>{-1, 1, 1, -1}));
    EXPECT_EQ(std::vector<float>(blur.src, blur.src + 4), (std::vector<float>{768, 240, 1920, 1080}));
    EXPECT_EQ(std::vector<float>(blur.prm, blur.prm + 4), (std::vector<float>{0, 3, 0.5f, 1}));
    // An offset and a scale for the texture. The cover is 1440 high and the window shows 1080 of
    // it, a scale of 0.75, and half of the remaining 0.25 is the offset of 0.125 that centres the
    // cut.
    EXPECT_EQ(std::vector<float>(blur.uvx, blur.uvx + 4), (std::vector<float>{0, 0.125f, 1, 0.75f}));
    const present_constants& main = fp->draws[1];
    // Clip coordinates as left, top, right, bottom. The picture takes 1440 of 1920 pixels, so its
    // edges are at 0.75 either side of the centre.
    EXPECT_EQ(std::vector<float>(main.rect, main.rect + 4), (std::vector<float>{-0.75f, 1, 0.75f, -1}));
    EXPECT_EQ(std::vector<float>(main.src, main.src + 4), (std::vector<float>{768, 240, 1440, 1080}));
    EXPECT_EQ(std::vector<float>(main.prm, main.prm + 4), (std::vector<float>{0, 0, 1, 0}));
    EXPECT_EQ(std::vector<float>(main.uvx, main.uvx + 4), (std::vector<float>{0, 0, 1, 1}));
    EXPECT_EQ(fp->swaps, 1);

    // Other windows and modes: one pass.
    struct row {
        int mode, W, H;
        float x1, y0;
    } rows[] = {{0, 1000, 1000, 1, 0.75f}, {1, 1920, 1080, 0.75f, 1}, {2, 1920, 1080, 1, 1},
                {3, 1920, 1080, 1, 1440.0f / 1080}};
    // The fake appends to draws, so the list is emptied for each row. The changed client size is
    // picked up by the next present, with no resize event. In mode 3 the top edge is 1440 / 1080,
    // beyond 1, and the overhang is clipped.
    for (const row& r : rows) {
        fp->draws.clear();
        display_settings.aspect_mode = r.mode;
        fp->client_width = r.W, fp->client_height = r.H;
        ASSERT_EQ(d3d_present(f.data(), 768, 240), 0);
        ASSERT_EQ(fp->draws.size(), 1u) << r.mode;
        EXPECT_FLOAT_EQ(fp->draws[0].rect[2], r.x1) << r.mode;
        EXPECT_FLOAT_EQ(fp->draws[0].rect[1], r.y0) << r.mode;
    }
}

// Filters 0 and 1 get every second pixel, 384 a row, if the frame consists of equal pairs. A
// single odd pixel keeps them at 768, as dropping columns would lose it. Other filters get the
// full width even when the pairs match.
TEST_F(present, cartoon_filters_get_the_native_width) {
    ASSERT_EQ(window_create(), 0);
    std::vector<uint32_t> f(768 * 240);
    for (size_t i = 0; i < f.size(); i++) f[i] = uint32_t(i / 2);
    struct row {
        int filter;
        bool odd_pixel;
        int width;
    } rows[] = {{0, false, 384}, {1, false, 384}, {0, true, 768}, {2, false, 768}, {5, false, 768}};
    for (const row& r : rows) {
        auto g = f;
        if (r.odd_pixel) g[5000] ^= 0x10;
        display_settings.filter = r.filter;
        ASSERT_EQ(d3d_present(g.data(), 768, 240), 0);
        EXPECT_EQ(fp->upload_width, r.width) << r.filter;
        // The shader is told the width that was uploaded, not the width of the frame passed in.
        EXPECT_EQ(fp->draws.back().src[0], float(r.width));
        EXPECT_EQ(fp->draws.back().prm[0], float(filter_shader_code(r.filter)));
    }
}

TEST_F(present, minimised_window_draws_nothing_but_paces) {
    ASSERT_EQ(window_create(), 0);
    fp->minimised = 1;
    auto f = test_frame();
    present_frame(f.data(), 768, 240);
    EXPECT_EQ(fp->uploads, 0);
    EXPECT_EQ(fp->swaps, 0);
    // A minimised window is not a failed present, so the GPU presenter must stay in use. The sleep
    // shows that the game keeps its speed meanwhile.
    EXPECT_EQ(gpu_active, 1);
    EXPECT_FALSE(fp->sleeps.empty());
}

TEST_F(present, failed_present_falls_back_to_the_plain_presenter) {
    ASSERT_EQ(window_create(), 0);
    fp->gpu_fail_draws = 1;
    turbo = 1;
    auto f = test_frame();
    request_screenshot(file("shot.bmp").c_str());
    present_frame(f.data(), 768, 240);
    EXPECT_EQ(gpu_active, 0);
    // The plain presenter takes over within the failing call, so the field is still shown.
    EXPECT_EQ(fp->plain_presents, 1);  // the same field
    EXPECT_EQ((std::vector<int>(fp->plain_rect, fp->plain_rect + 4)), (std::vector<int>{240, 0, 1440, 1080}));
    EXPECT_EQ(fp->title, "Brimble Zorbo HD 1.0.3  (GDI)");
    EXPECT_NE(log_text().find("GPU present failed; falling back to GDI\n"), std::string::npos);
    // From now on only the plain presenter, and a pending screenshot is never written.
    present_frame(f.data(), 768, 240);
    // The switch is for good: the second frame goes straight to the plain presenter.
    EXPECT_EQ(fp->plain_presents, 2);
    EXPECT_EQ(fp->read_backs, 0);
    EXPECT_FALSE(std::filesystem::exists(file("shot.bmp")));
}

TEST_F(present, screenshots) {
    ASSERT_EQ(window_create(), 0);
    turbo = 1;
    // A size unlike the frame's 768x240 shows that the file holds the window's picture.
    fp->client_width = 64, fp->client_height = 48;
    auto f = test_frame();
    // F12 only files a request; the next present_frame reads the picture back, writes the file and
    // clears pending_screenshot.
    press(key_f12);
    present_frame(f.data(), 768, 240);
    std::string bmp = read_file("screenshot_001.bmp");
    ASSERT_EQ(bmp.size(), 54u + 64 * 48 * 4);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // The value the fake's read-back fills in, so the pixels came from the GPU and not from the
    // frame passed in.
    EXPECT_EQ(uint8_t(bmp[54]), 0x40);
    EXPECT_NE(log_text().find("screenshot: " + file("screenshot_001.bmp")), std::string::npos);
    EXPECT_EQ(pending_screenshot[0], 0);

    // "--screenshot-at": the field the counter shows when presenting.
    screenshot_field = 3;
    field_counter = 3;
    present_frame(f.data(), 768, 240);
    EXPECT_TRUE(std::filesystem::exists(file("screenshot_field_000003.bmp")));

    // An unwritable path writes and logs nothing.
    request_screenshot((dir / "no" / "such.bmp").c_str());
    present_frame(f.data(), 768, 240);
    EXPECT_EQ(log_text().find("such.bmp"), std::string::npos);
}

// Where the GPU presenter does not draw, F12 and "--screenshot-at" write nothing; the first
// request says so once, with why, and later ones are dropped without a word.
TEST_F(present, screenshots_without_the_gpu_presenter_are_said_once) {
    const std::string said = "not written, nor any other in this run: only the GPU presenter writes screenshots, and ";
    struct row {
        const char* what;
        std::function<void(fake::state&)> start;
        std::string why;
    } rows[] = {
        {"--gdi", [](fake::state&) { apply_display_option("--gdi", nullptr); },
         "the picture goes through fake plain presenter"},
        {"a failed present", [](fake::state& s) { s.gpu_fail_draws = 1; }, "the picture goes through fake plain presenter"},
        {"no window", [](fake::state& s) { s.window_result = -1; }, "there is no window"},
        {"headless", [](fake::state&) { headless = 1; }, "a headless run presents nothing"},
    };
    for (const row& r : rows) {
        // Each row is a run of its own. The log is closed, deleted and opened again so that the
        // search below sees this row's lines only. The fake is reset before start() sets its
        // failure, and start() comes before window_create, which acts on these settings.
        machine_reset();
        log_close();
        std::filesystem::remove(file("recomp.log"));
        log_open(file("recomp.log").c_str());
        fp = &fake::install();
        turbo = 1;
        r.start(*fp);
        // The result is not checked because the "no window" row makes it fail on purpose.
        window_create();
        auto f = test_frame();
        press(key_f12);
        present_frame(f.data(), 768, 240);
        // A second F12 and the field request reach the same present, so both later requests have
        // to be dropped silently.
        press(key_f12);
        screenshot_field = 3;
        field_counter = 3;
        present_frame(f.data(), 768, 240);
        const std::string log = log_text();
        const std::string line = "screenshot " + file("screenshot_001.bmp") + " " + said + r.why + "\n";
        const size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << r.what << "\n" << log;
        // Searching on from the end of the first line proves that the message was not repeated.
        EXPECT_EQ(log.find(said, at + line.size()), std::string::npos) << r.what << "\n" << log;
        EXPECT_EQ(pending_screenshot[0], 0) << r.what;
        EXPECT_EQ(fp->read_backs, 0) << r.what;
        for (const char* shot : {"screenshot_001.bmp", "screenshot_002.bmp", "screenshot_field_000003.bmp"})
            EXPECT_FALSE(std::filesystem::exists(file(shot))) << r.what << " " << shot;
    }
}

// Dumps carry the number of the field just finished, counted from 1, and are written when
// dump_every divides it: 2 and 4 out of five fields.
TEST_F(present, frame_dumps_and_counter) {
    headless = 1;
    auto f = test_frame();
    dump_every = 2;
    for (int i = 0; i < 5; i++) end_of_field(f.data(), 768, 240);
    EXPECT_EQ(field_counter, 5u);
    EXPECT_FALSE(std::filesystem::exists(file("frame_000001.bmp")));
    EXPECT_TRUE(std::filesystem::exists(file("frame_000002.bmp")));
    EXPECT_TRUE(std::filesystem::exists(file("frame_000004.bmp")));
    std::string bmp = read_file("frame_000004.bmp");
    ASSERT_EQ(bmp.size(), 54u + 768 * 240 * 4);
    uint32_t first;
    // Pixel 769 is the second pixel of the second row, 768 + 1. Finding it at this offset behind
    // the 54-byte header shows that rows run from the top and have no padding.
    std::memcpy(&first, bmp.data() + 54 + 4 * 769, 4);
    EXPECT_EQ(first, f[769]);  // B, G, R, 0 as the frame lies

    // Run-ahead fields are not counted.
    speculative = 1;
    end_of_field(f.data(), 768, 240);
    speculative = 0;
    EXPECT_EQ(field_counter, 5u);
}

// What the video field is told before it runs: draw when a dump or a window will show it.
TEST_F(present, a_field_is_drawn_only_for_a_dump_or_a_window) {
    // The window is opened once for all rows; the loop then switches between window and headless
    // through the flag alone.
    ASSERT_EQ(window_create(), 0);
    struct {
        const char* what;
        bool window;
        int32_t ahead, depth, dump_each;
        uint64_t presented;
        int32_t in_pass;
        // The dump test is about the coming field, presented + 1: with a dump every 3 fields, 2
        // presented gives 1 and 3 presented gives 0. A run-ahead field is not drawn even if its
        // number would be due. With a window, run-ahead skips the drawing only at depth 1, since a
        // nested run loop presents its own fields.
        int want;
    } rows[] = {
        {"headless", false, 0, 1, 0, 0, 0, 0},
        {"headless, the next field dumped", false, 1, 1, 3, 2, 0, 1},
        {"headless, the field after a dump", false, 1, 1, 3, 3, 0, 0},
        {"headless, a run-ahead field", false, 1, 1, 1, 2, 1, 0},
        {"a window", true, 0, 1, 0, 0, 0, 1},
        {"a window while run-ahead presents the pass's last field", true, 1, 1, 0, 0, 0, 0},
        {"a window, run-ahead, the field dumped", true, 1, 1, 1, 0, 0, 1},
        {"a window, run-ahead, a nested run loop", true, 1, 2, 0, 0, 0, 1},
    };
    for (const auto& r : rows) {
        headless = !r.window;
        run_ahead_frames = r.ahead;
        run_depth = r.depth;
        dump_every = r.dump_each;
        field_counter = r.presented;
        speculative = r.in_pass;
        EXPECT_EQ(field_shown(), r.want) << r.what;
    }
    // These globals steer later calls as well, so they go back to a plain run's values.
    speculative = 0;
    run_depth = 0;
}

TEST_F(present, ram_dumps) {
    headless = 1;
    // Guest memory has to exist before the marker byte is stored in it below.
    guest_memory_init();
    cpu.pc = 0x100abc;
    cpu.a[5] = 0x1234, cpu.a[6] = 0x8000, cpu.a[7] = 0x3ffff0;
    cpu.mem[0x5000] = 0x5A;
    // First field and number of fields: 2 and 2 give dumps for fields 2 and 3, and none for 1 and
    // 4.
    ramdump_first = 2;
    ramdump_count = 2;
    auto f = test_frame();
    for (int i = 0; i < 4; i++) end_of_field(f.data(), 768, 240);
    EXPECT_FALSE(std::filesystem::exists(file("ramdump_000001.bin")));
    EXPECT_EQ(std::filesystem::file_size(file("ramdump_000002.bin")), GUEST_RAM_SIZE);
    EXPECT_TRUE(std::filesystem::exists(file("ramdump_000003.bin")));
    EXPECT_FALSE(std::filesystem::exists(file("ramdump_000004.bin")));
    // The marker lies at the same offset in the file as in memory, so the dump starts at address
    // 0.
    EXPECT_EQ(read_file("ramdump_000003.bin")[0x5000], 0x5A);
    EXPECT_NE(log_text().find("RAM written to " + file("ramdump_000002.bin") +
                              " (pc 100abc a5 001234 a6 008000 a7 3ffff0)"),
              std::string::npos);

    // A dump that cannot be created says so instead of claiming it was written.
    std::snprintf(saves_dir, sizeof saves_dir, "%s/missing", dir.c_str());
    // Turns the counter back so that the next field is number 2, which falls in the dump range
    // again. The folder named above does not exist, so creating the file fails.
    field_counter = 1;
    end_of_field(f.data(), 768, 240);
    std::string log = log_text();
    EXPECT_EQ(log.find("RAM written to " + file("missing/ramdump_000002.bin")), std::string::npos);
    EXPECT_NE(log.find("RAM dump to " + file("missing/ramdump_000002.bin") + " failed"), std::string::npos);
}

TEST_F(present, field_limit_ends_the_run) {
    headless = 1;
    frame_limit = 100;
    auto f = test_frame();
    for (int i = 0; i < 99; i++) end_of_field(f.data(), 768, 240);
    EXPECT_EQ(field_counter, 99u);
    // The hundredth field ends the process, after it has been counted. It runs in a child process,
    // so the counter in this one stays at 99.
    EXPECT_EXIT(end_of_field(f.data(), 768, 240), ::testing::ExitedWithCode(0), "reached 100 fields, exiting");
}

TEST_F(present, pacing_on_an_injected_clock) {
    ASSERT_EQ(window_create(), 0);
    // Reads must cost time, or the spinning at the end of the wait would never reach the deadline.
    fp->read_step_us = 100;  // every clock read costs 0.1 ms
    pace_field();
    // 16.667 ms ahead: one sleep of (remaining - 1 ms) truncated, then spinning.
    ASSERT_FALSE(fp->sleeps.empty());
    EXPECT_EQ(fp->sleeps[0], 15u);
    EXPECT_GE(platform_seconds(), pacing_deadline);
    // Later deadlines are checked against this one, because the schedule moves in steps of 1/60 s
    // from deadline to deadline and not from the moment of the call.
    double first = pacing_deadline;

    // 0.2 s late: the schedule catches up without waiting.
    fp->sleeps.clear();
    // Still within the 0.25 s limit, so the deadline moves on by exactly one field and stays in
    // the past. The following fields then run without a wait until the schedule is met.
    fp->now_us += 200000;
    pace_field();
    EXPECT_TRUE(fp->sleeps.empty());
    EXPECT_NEAR(pacing_deadline, first + 1.0 / 60, 1e-9);

    // More than 0.25 s late: the schedule restarts from now.
    fp->now_us += 400000;
    // This read itself moves the clock by 0.1 ms, so pace_field sees now + 0.0001. That is the
    // extra term in the expected deadline.
    double now = platform_seconds();
    pace_field();
    EXPECT_NEAR(pacing_deadline, now + 0.0001 + 1.0 / 60, 1e-6);

    // Turbo and headless runs are not paced.
    fp->sleeps.clear();
    double d = pacing_deadline;
    auto f = test_frame();
    turbo_on = 1;
    present_frame(f.data(), 768, 240);
    // Cleared again so that the next present is exempt from pacing through the headless flag
    // alone.
    turbo_on = 0;
    headless = 1;
    present_frame(f.data(), 768, 240);
    // Compared exactly: an unpaced field must leave the deadline untouched, not move it and skip
    // the sleep.
    EXPECT_EQ(pacing_deadline, d);
}

}  // namespace
