/*
 * Takes each finished field from the video device to the window, and to dump files when asked.
 * end_of_field counts the field, writes the dumps, ends the run at the limit and hands the picture
 * to present_frame unless the present is deferred. present_frame draws the message into a copy,
 * presents through the GPU or, failing that, the plain stretch, and then waits for the field's
 * time. The GPU path needs d3d_init first, and a failed present turns it off. Screenshots are read
 * back from the GPU's picture, while field dumps come straight from the frame.
 */
#include "host/present.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/frontend.h"
#include "host/input.h"
#include "host/osd.h"
#include "host/platform.h"
#include "host/quicksave.h"
#include "host/window.h"
#include "runtime/cpu.h"
#include "runtime/log.h"
#include "runtime/options.h"
#include "runtime/run_state.h"
#include "runtime/folders.h"
#include "variant/variant.h"

static_assert(std::endian::native == std::endian::little, "frames and BMP rows are written as they lie");

uint64_t field_counter;
// Clock time at which the current field should end; negative until the first paced field.
double pacing_deadline = -1.0;
// An empty string means that no screenshot is waiting.
char pending_screenshot[600];

static std::vector<uint32_t> frame_copy;
static std::vector<uint32_t> half_width_buffer;
static int gpu_ready;
static int last_client_width, last_client_height;
// Size of the last upload, which set_present_constants passes to the shader; it is set before the
// first draw of each present.
static int texture_width, texture_height;
static int screenshot_refusal_said;

struct filter_entry {
    const char* name;
    int code;
};
// The Cartoon rows must stay first, since filter_at leaves rows out from the top.
static const filter_entry filters[6] = {
    {"Cartoon HD+", 11}, {"Cartoon HD", 10}, {"sharp", 0}, {"smooth", 1}, {"CRT", 2}, {"nearest", 3},
};
static const char* const aspect_names[4] = {"4:3 + blurred sides", "4:3", "stretch to fill",
                                            "zoom to fill width"};

// The standard build offers the table without its two Cartoon rows.
static const filter_entry& filter_at(int index) {
    // With four filters the base is 2, so index 0 is "sharp"; with six it is "Cartoon HD+".
    int n = filter_count();
    return filters[6 - n + wrap_index(index, n)];
}
const char* filter_name(int index) { return filter_at(index).name; }
int filter_shader_code(int index) { return filter_at(index).code; }
const char* aspect_mode_name(int index) { return aspect_names[wrap_index(index, 4)]; }

// Fits a 4:3 picture to the client area. For 1920x1080, modes 0 and 1 give 1440x1080, and mode 3
// gives 1920x1440, whose top and bottom fall outside the window.
present_geometry compute_present_geometry(int aspect_mode, int client_width, int client_height) {
    const double W = client_width, H = client_height, aspect = 4.0 / 3.0;
    present_geometry g{};
    int mode = wrap_index(aspect_mode, 4);
    if (mode == 2) {
        g.w = W;
        g.h = H;
    } else if (mode == 3) {
        if (H > W / aspect) g.w = H * aspect, g.h = H;
        else g.w = W, g.h = W / aspect;
    } else {
        if (W / H > aspect) g.w = H * aspect, g.h = H;
        else g.w = W, g.h = W / aspect;
    }
    // Only bars at the sides are filled with blur, not those above and below. The margin of one
    // pixel keeps rounding from asking for a blur nobody could see. The cover size is the smallest
    // 4:3 rectangle that hides the whole client area.
    if (mode == 0 && W - 1 > g.w) {
        g.blur = 1;
        if (H > W / aspect) g.cover_w = H * aspect, g.cover_h = H;
        else g.cover_w = W, g.cover_h = W / aspect;
    }
    return g;
}

// Centres the largest 4:3 rectangle in whole pixels, whatever the aspect mode: 1920x1080 gives
// 1440x1080 at x 240, and 800x1000 gives 800x600 at y 200.
void plain_present_rect(int W, int H, int* x, int* y, int* w, int* h) {
    int dh = 3 * W / 4 < H ? 3 * W / 4 : H;
    int dw = 3 * W / 4 > H ? 4 * H / 3 : W;
    *x = (W - dw) / 2;
    *y = (H - dh) / 2;
    *w = dw;
    *h = dh;
}

// True when each pixel is doubled sideways, so that dropping every second one loses nothing. An
// odd width or an empty frame is refused.
int frame_is_half_width(const uint32_t* pixels, int width, int height) {
    if (width <= 0 || height <= 0 || width % 2) return 0;
    size_t n = size_t(width) * size_t(height);
    for (size_t i = 0; i < n; i += 2)
        if (pixels[i] != pixels[i + 1]) return 0;
    return 1;
}

// Levels down to a single pixel, counted on the longer side: 768x240 gives 10.
int full_mip_count(int width, int height) {
    int m = width > height ? width : height, n = 1;
    while (m > 1) m >>= 1, n++;
    return n;
}

void bmp_header(uint8_t out[54], int width, int height) {
    std::memset(out, 0, 54);
    out[0] = 'B';
    out[1] = 'M';
    put_le32(out + 2, uint32_t(width) * uint32_t(height) * 4 + 54);
    put_le32(out + 10, 54);
    put_le32(out + 14, 40);
    put_le32(out + 18, uint32_t(width));
    // A negative height marks the rows as stored top line first, the order in which the frames
    // lie. At 32 bits a pixel the rows need no padding.
    put_le32(out + 22, uint32_t(-height));
    out[26] = 1;
    out[28] = 32;
}

int write_bmp(const char* path, const void* pixels, int width, int height) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return -1;
    uint8_t header[54];
    bmp_header(header, width, height);
    size_t bytes = size_t(width) * size_t(height) * 4;
    bool ok = std::fwrite(header, 1, 54, f) == 54 && std::fwrite(pixels, 1, bytes, f) == bytes;
    // fclose can fail while writing out buffered data, so its result counts too. It stands first
    // so that the file is closed even after a failed write.
    ok = std::fclose(f) == 0 && ok;
    return ok ? 0 : -1;
}

// The client size noted here is what d3d_present compares with later, so the first present resizes
// only if the window has changed since.
int d3d_init() {
    int w, h;
    platform().client_size(&w, &h);
    last_client_width = w < 1 ? 1 : w;
    last_client_height = h < 1 ? 1 : h;
    gpu_init_result r{};
    const platform_backend& p = platform();
    if (p.gpu_init(&r) != 0) {
        if (r.failure == gpu_init_no_device)
            log_msg(1, "Direct3D 11 unavailable (%08lx); using GDI", r.error);
        else if (r.failure == gpu_init_shader)
            log_msg(1, "shader compile failed: %s", r.message[0] ? r.message : "?");
        // The line above names neither the device found nor what draws instead.
        log_msg(1, "%s: %s; presenting with %s", p.gpu_device_label, r.device[0] ? r.device : "none",
                p.plain_api_name);
        return -1;
    }
    log_msg(1, "%s: %s", p.gpu_device_label, r.device[0] ? r.device : "unknown");
    gpu_ready = 1;
    log_msg(1, "renderer: %s, %ux%u", p.gpu_api_name, unsigned(last_client_width),
            unsigned(last_client_height));
    return 0;
}

// Draws one quad with its corners in clip space. It must run between gpu_begin and gpu_swap, after
// the upload has set the texture size.
int set_present_constants(double x0, double y0, double x1, double y1, double uv_offset_x, double uv_offset_y,
                          double uv_scale_x, double uv_scale_y, double blur, double mip_level,
                          double brightness, double output_width, double output_height) {
    present_constants c = {
        {float(x0), float(y0), float(x1), float(y1)},
        {float(texture_width), float(texture_height), float(output_width), float(output_height)},
        {float(filter_shader_code(display_settings.filter)), float(mip_level), float(brightness), float(blur)},
        {float(uv_offset_x), float(uv_offset_y), float(uv_scale_x), float(uv_scale_y)},
    };
    return platform().gpu_draw(c);
}

int d3d_present(const uint32_t* pixels, int width, int height) {
    if (!gpu_ready) return -1;
    const platform_backend& p = platform();
    int W, H;
    p.client_size(&W, &H);
    if (W < 1) W = 1;
    if (H < 1) H = 1;
    // Reported as success, because a failure would make present_frame give up the GPU for a window
    // that is only minimised. A waiting screenshot stays pending.
    if (p.window_minimised()) return 0;
    if (W != last_client_width || H != last_client_height) {
        if (p.gpu_resize(W, H) != 0) return -1;
        // Noted only after the resize succeeded, since write_screenshot_bmp sizes its buffer by
        // these values.
        last_client_width = W;
        last_client_height = H;
    }
    // The Cartoon filters cluster real pixels: give them the game's native width.
    if (filter_shader_code(display_settings.filter) >= 10 && frame_is_half_width(pixels, width, height) &&
        (width / 2) * height <= 184320) {
        // 768 * 240 is the limit of 184320 pixels tested above, so the loop below cannot run past
        // the end.
        half_width_buffer.resize(768 * 240);
        size_t n = size_t(width / 2) * size_t(height);
        for (size_t i = 0; i < n; i++) half_width_buffer[i] = pixels[2 * i];
        pixels = half_width_buffer.data();
        width /= 2;
    }
    if (p.gpu_upload(pixels, width, height) != 0) return -1;
    texture_width = width;
    texture_height = height;
    if (p.gpu_begin(W, H) != 0) return -1;

    present_geometry g = compute_present_geometry(display_settings.aspect_mode, W, H);
    if (g.blur) {
        int mips = full_mip_count(width, height);
        // Share of the cover picture that the window shows. At 1920x1080 the cover is 1920x1440,
        // so sx is 1 and sy 0.75, and the offset of 0.125 centres the cut.
        double sx = W / g.cover_w, sy = H / g.cover_h;
        // The blurred background fills the window at half brightness from mip level 3, or from the
        // last level when there are fewer.
        if (set_present_constants(-1, 1, 1, -1, (1 - sx) / 2, (1 - sy) / 2, sx, sy, 1, mips > 3 ? 3 : mips - 1,
                                  0.5, W, H) != 0)
            return -1;
    }
    // Drawn second so that it lies over the blur. A picture 1440 wide in a window of 1920 spans
    // -0.75 to 0.75; in the zoom mode the corners pass 1 and the excess is clipped.
    if (set_present_constants(-g.w / W, g.h / H, g.w / W, -g.h / H, 0, 0, 1, 1, 0, 0, 1.0, g.w, g.h) != 0)
        return -1;
    // Read back before the swap, after which the back buffer need not hold this picture any more.
    // The request is cleared even if writing fails, so it is not tried again on each field.
    if (pending_screenshot[0]) {
        write_screenshot_bmp(pending_screenshot);
        pending_screenshot[0] = 0;
    }
    return p.gpu_swap();
}

// A later request replaces one still waiting, and a path longer than 599 characters is cut.
void request_screenshot(const char* path) { std::snprintf(pending_screenshot, sizeof pending_screenshot, "%s", path); }

void write_screenshot_bmp(const char* path) {
    int W = last_client_width, H = last_client_height;
    std::vector<uint8_t> rows(size_t(W) * size_t(H) * 4);
    if (platform().gpu_read_back(rows.data(), W, H) != 0) return;
    if (write_bmp(path, rows.data(), W, H) != 0) {
        // Leaves no half-written file behind.
        std::remove(path);
        return;
    }
    log_msg(1, "screenshot: %s", path);
}

// The test for zero must come first, as the remainder by zero is undefined.
static bool dump_due(int64_t fields) { return dump_every != 0 && fields % dump_every == 0; }

// Tells whether the picture of the field now running will be used at all.
int field_shown() {
    // Only a window shows a presented frame; a dump is written from the field itself.
    bool window_shows = !headless && window_open;
    if (speculative) return window_shows && run_ahead_last_field();
    // end_of_field counts before it tests, so the field that runs while the counter is 9 is dumped
    // as number 10.
    if (dump_due(int64_t(field_counter + 1))) return 1;
    return window_shows && !run_ahead_presents();
}

void end_of_field(const uint32_t* frame, int width, int height) {
    if (speculative) return;
    uint64_t c = ++field_counter;
    const int64_t fields = int64_t(c);
    if (dump_due(fields)) {
        char path[600];
        std::snprintf(path, sizeof path, "%s/frame_%06llu.bmp", saves_dir, (unsigned long long)c);
        write_bmp(path, frame, width, height);
    }
    // A first field of 100 and a count of 3 dump fields 100, 101 and 102.
    if (ramdump_first != 0 && ramdump_first <= fields && fields < int64_t(ramdump_first) + ramdump_count) {
        char path[600];
        std::snprintf(path, sizeof path, "%s/ramdump_%06llu.bin", saves_dir, (unsigned long long)c);
        FILE* f = cpu.mem ? std::fopen(path, "wb") : nullptr;
        bool ok = f && std::fwrite(cpu.mem, 1, GUEST_RAM_SIZE, f) == GUEST_RAM_SIZE;
        if (f) ok = std::fclose(f) == 0 && ok;
        if (ok)
            log_msg(1, "RAM written to %s (pc %06x a5 %06x a6 %06x a7 %06x)", path, cpu.pc, cpu.a[5], cpu.a[6],
                    cpu.a[7]);
        else
            log_msg(1, "RAM dump to %s failed", path);
    }
    // Comes after the dumps, so the last field is still written, but before the present, so it is
    // not shown.
    if (frame_limit != 0 && fields >= frame_limit) {
        log_msg(1, "reached %d fields, exiting", int(c));
        std::exit(0);
    }
    if (defer_present()) return;
    present_frame(frame, width, height);
}

// The deadline moves by exactly a sixtieth of a second, so a late wake-up shortens the next wait
// instead of adding up. After a lag of more than a quarter second it starts again from now, which
// avoids a long burst of unpaced fields.
void pace_field() {
    const platform_backend& p = platform();
    double t = platform_seconds();
    if (pacing_deadline < 0 || t - pacing_deadline > 0.25) pacing_deadline = t;
    pacing_deadline += 1.0 / 60.0;
    for (;;) {
        double remaining = pacing_deadline - platform_seconds();
        if (remaining <= 0) break;
        // Sleeps to about a millisecond before the deadline and spins for the rest, since a sleep
        // may overrun: with 12.5 ms left it asks for 11 ms.
        if (remaining > 0.002) p.sleep_ms(uint32_t((remaining - 0.001) * 1000));
    }
}

// Only the GPU presenter writes screenshots: a request that it will never see is dropped,
// and the first one says why.
static void drop_screenshot() {
    if (!screenshot_refusal_said) {
        screenshot_refusal_said = 1;
        std::string why = headless       ? "a headless run presents nothing"
                          : !window_open ? "there is no window"
                                         : std::string("the picture goes through ") + platform().plain_api_name;
        log_msg(1,
                "screenshot %s not written, nor any other in this run: only the GPU presenter writes screenshots, "
                "and %s",
                pending_screenshot, why.c_str());
    }
    pending_screenshot[0] = 0;
}

void present_frame(const uint32_t* frame, int width, int height) {
    // The casts turn a negative setting into a huge number that the counter does not reach.
    if (screenshot_field != 0 && uint64_t(int64_t(screenshot_field)) == field_counter) {
        char path[600];
        std::snprintf(path, sizeof path, "%s/screenshot_field_%06ld.bmp", saves_dir, long(screenshot_field));
        request_screenshot(path);
    }
    if (headless || !window_open) {
        // Nothing shows the picture: the message's time runs on all the same.
        count_osd_present();
    } else {
        size_t n = size_t(width) * size_t(height);
        if (frame_copy.size() < n) frame_copy.resize(n);
        // The message is drawn into this copy because the frame itself belongs to the video device
        // and must stay unmarked.
        std::memcpy(frame_copy.data(), frame, n * 4);
        draw_osd(frame_copy.data(), width, height);
        if (gpu_active && d3d_present(frame_copy.data(), width, height) != 0) {
            log_msg(1, "GPU present failed; falling back to GDI");
            log_msg(1, "presenting with %s", platform().plain_api_name);
            // Cleared before the test below, so the same picture still reaches the window through
            // the plain presenter.
            gpu_active = 0;
            update_window_title();
        }
        if (!gpu_active) {
            int W, H, x, y, w, h;
            platform().client_size(&W, &H);
            plain_present_rect(W, H, &x, &y, &w, &h);
            platform().plain_present(frame_copy.data(), width, height, W, H, x, y, w, h);
        }
    }
    // Runs after the present, so a request left over from a GPU present that has just failed is
    // dropped as well.
    if (pending_screenshot[0] && !gpu_active) drop_screenshot();
    if (!(turbo || turbo_on) && !headless) pace_field();
}

// Clearing gpu_ready makes d3d_present fail until d3d_init has run again.
void present_reset() {
    field_counter = 0;
    pacing_deadline = -1.0;
    pending_screenshot[0] = 0;
    screenshot_refusal_said = 0;
    gpu_ready = 0;
    last_client_width = last_client_height = 0;
    texture_width = texture_height = 0;
}
