// The backend chosen at run time, and the headless backend itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/machine.h"
#include "host/frontend.h"
#include "host/platform.h"
#include "host/window.h"
#include "runtime/options.h"
#include "runtime/run_state.h"

namespace {

// platform() reads the headless flag on each call, so the test flips the flag without building
// anything. The second check compares addresses, not names, because in a build without a windowed
// backend that one is called "headless" too. The resets on both sides keep the global flag from
// leaking between tests.
TEST(backend, headless_mode_selects_the_headless_backend) {
    machine_reset();
    headless = 1;
    EXPECT_STREQ(platform().name, "headless");
    headless = 0;
    EXPECT_EQ(&platform(), &windowed_backend());
    machine_reset();
}

TEST(backend, headless_backend_has_no_devices) {
    const platform_backend& p = headless_backend();
    // Starts empty so that the text checked below must have been written by window_create.
    char why[128] = "";
    EXPECT_EQ(p.window_create("t", 10, 10, why, sizeof why), -1);
    EXPECT_STREQ(why, "this program is built without a window backend");
    gpu_init_result r;
    EXPECT_EQ(p.gpu_init(&r), -1);
    EXPECT_EQ(r.failure, gpu_init_no_device);
    EXPECT_EQ(p.audio_open(44100, 12, 5880), -1);
    gamepad_state pad;
    EXPECT_EQ(p.gamepad_read(&pad), -1);
    char path[512];
    EXPECT_EQ(p.open_file_dialog(path, sizeof path, "x"), -1);
    int w = 0, h = 0;
    p.client_size(&w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);

    // The returned length leaves out the terminating zero, so it equals strlen. Zero stands for an
    // unknown path, which is also the answer when the buffer cannot hold all of it; a cut-off path
    // is not handed out.
    size_t n = p.program_path(path, sizeof path);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::strlen(path), n);
    EXPECT_NE(std::string(path).find("test_host"), std::string::npos);
    EXPECT_EQ(p.program_path(path, 4), 0u);  // too long for the buffer: unknown

    // clock_frequency is in ticks per second, so a thousandth of it is one millisecond. Asking for
    // 2 ms and demanding 1 leaves room for coarse clocks.
    uint64_t a = p.clock_counter();
    p.sleep_ms(2);
    EXPECT_GE(p.clock_counter() - a, p.clock_frequency() / 1000);

    testing::internal::CaptureStderr();
    p.message_box("text", "Caption", message_box_error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Caption] text\n");
}

// A device counts as software when its name contains a known rasterizer or when its ids match. The
// rows pin the near misses: "LLVM" alone is not enough, since a real card's driver names it too;
// "virgl" depends on what stands in its brackets; and vendor 0x1414 counts with device 0x8c but
// not with 0x5353.
TEST(backend, software_rasterizers_are_told_from_graphics_cards) {
    struct row {
        const char* name;
        unsigned vendor, device;
        bool software;
    } rows[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 0, 0, true},
        {"softpipe", 0, 0, true},
        {"Mesa DRI swrast", 0, 0, true},
        {"Software Rasterizer", 0, 0, true},
        {"Apple Software Renderer", 0, 0, true},
        {"GDI Generic", 0, 0, true},
        {"Google SwiftShader", 0, 0, true},
        {"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", 0, 0, true},
        {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", 0, 0, true},
        {"virgl (llvmpipe (LLVM 15.0.6, 256 bits))", 0, 0, true},  // the host draws on its CPU
        {"D3D12 (Microsoft Basic Render Driver)", 0, 0, true},
        {"Microsoft Basic Render Driver", 0x1414, 0x8c, true},
        {"", 0x1414, 0x8c, true},  // by its ids alone
        {nullptr, 0x1414, 0x8c, true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 0, 0, false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", 0x10de, 0x2503, false},
        {"AMD Radeon RX 6800 (navi21, LLVM 15.0.6, DRM 3.49, 6.1.0)", 0, 0, false},
        {"virgl", 0, 0, false},
        {"virgl (Mesa Intel(R) UHD Graphics 620 (KBL GT2))", 0, 0, false},
        {"SVGA3D; build: RELEASE; LLVM;", 0, 0, false},
        {"D3D12 (Intel(R) UHD Graphics 620)", 0, 0, false},
        {"Microsoft Hyper-V Video", 0x1414, 0x5353, false},
        {"Apple M1", 0, 0, false},
        {nullptr, 0, 0, false},  // nothing known: not held against the device
    };
    // The message replaces a null name because streaming a null char pointer is undefined.
    // std::hex stays in force for both ids.
    for (const row& r : rows)
        EXPECT_EQ(is_software_renderer(r.name, r.vendor, r.device), r.software)
            << (r.name ? r.name : "(no name)") << " " << std::hex << r.vendor << ":" << r.device;
}

TEST(backend, headless_run_shows_nothing) {
    machine_reset();
    headless = 1;
    // In a headless run a missing window is no error: the call returns 0 while window_open stays
    // 0. Audio does report -1.
    EXPECT_EQ(window_create(), 0);
    EXPECT_EQ(window_open, 0);
    EXPECT_EQ(audio_open(44100), -1);
    machine_reset();
}

// A build without a windowed backend, run without "--headless", has no window to show the
// game in; the log says so instead of a run drawing into nothing.
TEST(backend, a_build_without_a_window_backend_says_it_shows_nothing) {
    machine_reset();
    // The override makes platform() return this backend while the headless flag stays 0, so
    // window_create takes the path of a normal run and returns -1, unlike the headless run above.
    platform_override = &headless_backend();  // what such a build's windowed backend is
    testing::internal::CaptureStderr();
    EXPECT_EQ(window_create(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "no window (this program is built without a window backend): the run goes on without one, showing "
              "nothing\n");
    platform_override = nullptr;
    machine_reset();
}

}  // namespace

// The windowed backend's file dialog runs the desktop's chooser without a shell; fake
// choosers on PATH stand in for it.
TEST(backend, file_dialog_uses_the_desktop_chooser) {
    if (std::strcmp(windowed_backend().name, "headless") == 0) GTEST_SKIP() << "no windowed backend in this build";
    std::string dir = std::string(BZ_BINARY_DIR) + "/fake_choosers";
    // Copied into a string because the setenv below may invalidate the pointer getenv returned. A
    // null result is replaced first, as a string cannot be built from it.
    std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Writes an executable shell script under the chooser's name, replacing an earlier one. ASSERT
    // macros need a function returning void, so the lambda returns nothing.
    auto chooser = [&](const char* name, const std::string& body) {
        std::string path = dir + "/" + name;
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "#!/bin/sh\n%s\n", body.c_str());
        std::fclose(f);
        ASSERT_EQ(std::system(("chmod +x '" + path + "'").c_str()), 0);
    };
    // Starts from an empty folder so that scripts of an earlier run are not found.
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    // Only our folder (and the shell for the scripts) on PATH.
    setenv("PATH", (dir + ":/bin:/usr/bin").c_str(), 1);
    // A shell would replace both the $(...) and the backquoted part, so the title arriving
    // unchanged shows that none parsed it.
    const char* title = "Pick $(touch injected) `x`";
    char out[512];

    // The script writes its arguments one per line into "args" beside itself, then prints the
    // chosen path on stdout, where the backend reads it. The newline that echo adds must be gone
    // from the result.
    chooser("zenity", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"; echo /d/game.cue");
    ASSERT_EQ(windowed_backend().open_file_dialog(out, sizeof out, title), 0);
    EXPECT_STREQ(out, "/d/game.cue");
    FILE* f = std::fopen((dir + "/args").c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[256] = {};
    std::fgets(line, sizeof line, f);  // --file-selection
    std::fgets(line, sizeof line, f);  // --title
    // The third argument is the title, as an argument of its own after "--title". fgets keeps the
    // line end, hence the "\n" in the comparison.
    std::fgets(line, sizeof line, f);
    std::fclose(f);
    EXPECT_EQ(std::string(line), std::string(title) + "\n");
    EXPECT_NE(std::system(("test -e '" + dir + "/injected'").c_str()), 0);

    // A chooser that exits with a non-zero status and prints nothing gives -1, and no path is to
    // be used.
    chooser("zenity", "exit 1");  // cancelled
    EXPECT_EQ(windowed_backend().open_file_dialog(out, sizeof out, title), -1);

    // With the first script removed the backend has to go on to kdialog.
    std::remove((dir + "/zenity").c_str());
    chooser("kdialog", "echo /k/game.bin");
    ASSERT_EQ(windowed_backend().open_file_dialog(out, sizeof out, title), 0);
    EXPECT_STREQ(out, "/k/game.bin");

    std::remove((dir + "/kdialog").c_str());
    EXPECT_EQ(windowed_backend().open_file_dialog(out, sizeof out, title), -1);
    // The environment belongs to the whole process, so later tests would otherwise search the fake
    // folder.
    setenv("PATH", old_path.c_str(), 1);
}
