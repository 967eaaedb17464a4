// The SDL2 backend in a real window (run under Xvfb by scripts/extra-tests/host-window.sh):
// known frames through every filter and aspect mode, read back and compared with a CPU
// reference of the shader's formulas; the F12 screenshot; the plain presenter, also as
// what a software rasterizer gets.
#include <GL/glcorearb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/audio_out.h"
#include "host/backend/sdl2/sdl2_internal.h"
#include "host/frontend.h"
#include "host/input.h"
#include "host/present.h"
#include "host/quicksave.h"
#include "host/window.h"
#include "runtime/log.h"
#include "runtime/options.h"
#include "tests/host/front_start.h"

namespace {

// Frames of TW x TH pixels go through present_frame into a window, and the screenshot or window
// surface is read back. For OpenGL the expected colour at a window pixel is computed on the CPU
// from the same frame, with one function per filter, and the largest channel difference must stay
// within a few 8-bit steps. The fixture sets up the front end, its log and a temporary folder for
// each test, and its subclasses choose the video driver and whether a software rasterizer is
// accepted. W x H is the window size the reference comparisons use.
constexpr int W = 1280, H = 720;
constexpr int TW = 768, TH = 240;

struct rgb {
    double r, g, b;
};

// Red and green change smoothly while blue jumps between 20 and 230 in 16 x 8 blocks, so both
// gradients and hard edges are tested. The sines stay within 1 to 255, so no channel spills into
// its neighbour when packed.
std::vector<uint32_t> make_frame() {
    std::vector<uint32_t> f(size_t(TW) * TH);
    for (int y = 0; y < TH; y++)
        for (int x = 0; x < TW; x++) {
            int r = int(128 + 127 * std::sin(x * 0.05));
            int g = int(128 + 127 * std::cos(y * 0.11));
            int b = ((x / 16 + y / 8) & 1) ? 230 : 20;
            f[size_t(y) * TW + x] = uint32_t(r << 16 | g << 8 | b);
        }
    return f;
}

// A texture level as floats 0..1, clamped reads.
struct level {
    int w, h;
    // Rows are stored one after another, w entries each, so w must match the stride of the data.
    std::vector<rgb> px;
    rgb at(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return px[size_t(y) * w + x];
    }
    // Texel centres lie at half coordinates, hence the 0.5 taken off: with w = 768, u = 10.5 / 768
    // gives x = 10 and a = 0, exactly texel 10. Neighbours outside the level repeat the border
    // texel through at.
    rgb linear(double u, double v) const {
        double x = u * w - 0.5, y = v * h - 0.5;
        int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        double a = x - x0, b = y - y0;
        rgb p00 = at(x0, y0), p10 = at(x0 + 1, y0), p01 = at(x0, y0 + 1), p11 = at(x0 + 1, y0 + 1);
        auto mix = [&](double c00, double c10, double c01, double c11) {
            return (c00 * (1 - a) + c10 * a) * (1 - b) + (c01 * (1 - a) + c11 * a) * b;
        };
        return {mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g), mix(p00.b, p10.b, p01.b, p11.b)};
    }
    rgb point(double u, double v) const { return at(int(std::floor(u * w)), int(std::floor(v * h))); }
};

level level0(const std::vector<uint32_t>& f) {
    level l{TW, TH, std::vector<rgb>(f.size())};
    for (size_t i = 0; i < f.size(); i++)
        l.px[i] = {((f[i] >> 16) & 255) / 255.0, ((f[i] >> 8) & 255) / 255.0, (f[i] & 255) / 255.0};
    return l;
}

// The next mip: 2 x 2 box, stored as 8-bit like the texture.
level half(const level& l) {
    level n{l.w / 2, l.h / 2, {}};
    n.px.resize(size_t(n.w) * n.h);
    auto q = [](double v) { return std::round(v * 255) / 255; };
    for (int y = 0; y < n.h; y++)
        for (int x = 0; x < n.w; x++) {
            rgb a = l.at(2 * x, 2 * y), b = l.at(2 * x + 1, 2 * y), c = l.at(2 * x, 2 * y + 1), d = l.at(2 * x + 1, 2 * y + 1);
            n.px[size_t(y) * n.w + x] = {q((a.r + b.r + c.r + d.r) / 4), q((a.g + b.g + c.g + d.g) / 4),
                                         q((a.b + b.b + c.b + d.b) / 4)};
        }
    return n;
}

// Keeps texels flat and blends only in a narrow band at their borders. With 720 rows for 240
// texels, pre is 3 and rr is 1/3, so a position within 1/3 of the texel centre reads the centre
// exactly. With 960 columns for 768 texels, pre is 1 and rr is 0, which is plain bilinear.
rgb sharp(const level& t, double u, double v, double ow, double oh) {
    double ts[2] = {double(t.w), double(t.h)}, o[2] = {ow, oh}, uv[2] = {u, v}, r[2];
    for (int i = 0; i < 2; i++) {
        double pre = std::max(std::floor(o[i] / ts[i]), 1.0);
        double texel = uv[i] * ts[i];
        double cd = texel - std::floor(texel) - 0.5;
        double rr = 0.5 - 0.5 / pre;
        double f = (cd - std::clamp(cd, -rr, rr)) * pre + 0.5;
        r[i] = (std::floor(texel) + f) / ts[i];
    }
    return t.linear(r[0], r[1]);
}

// Catmull-Rom over 4 x 4 texels, done with nine bilinear reads instead of sixteen texel reads.
rgb bicubic(const level& t, double u, double v) {
    double ts[2] = {double(t.w), double(t.h)}, uv[2] = {u, v};
    double tap[2][3], wt[2][3];
    for (int i = 0; i < 2; i++) {
        double sp = uv[i] * ts[i], t1 = std::floor(sp - 0.5) + 0.5, f = sp - t1;
        double w0 = f * (-0.5 + f * (1 - 0.5 * f)), w1 = 1 + f * f * (-2.5 + 1.5 * f);
        double w2 = f * (0.5 + f * (2 - 1.5 * f)), w3 = f * f * (-0.5 + 0.5 * f);
        // The two middle texels share one bilinear read, placed so that its own blend gives their
        // ratio. At f = 0.5 both weights are 0.5625, so the read sits halfway and counts 1.125,
        // and the outer taps count -0.0625 each, for a sum of 1.
        double w12 = w1 + w2, o12 = w2 / w12;
        tap[i][0] = (t1 - 1) / ts[i], tap[i][1] = (t1 + o12) / ts[i], tap[i][2] = (t1 + 2) / ts[i];
        wt[i][0] = w0, wt[i][1] = w12, wt[i][2] = w3;
    }
    rgb c{0, 0, 0};
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++) {
            rgb s = t.linear(tap[0][i], tap[1][j]);
            double w = wt[0][i] * wt[1][j];
            c.r += s.r * w, c.g += s.g * w, c.b += s.b * w;
        }
    // The negative outer weights can overshoot at hard edges, so the sum may leave 0..1.
    return {std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0), std::clamp(c.b, 0.0, 1.0)};
}

// Colour is read at the centre row of the scanline, so only the beam factor varies down a line.
// The column is counted in window pixels, not picture pixels, because the mask follows the screen.
rgb crt(const level& t, double u, double v, double ow, double oh, int column) {
    double ty = v * t.h, yc = std::floor(ty) + 0.5;
    rgb a = sharp(t, u, yc / t.h, ow, oh);
    double d = ty - yc, lum = a.r * 0.3 + a.g * 0.6 + a.b * 0.1;
    // Bright lines get a wider beam: the factor falls from 6.0 for black to 2.5 for white, so a
    // white line fades less towards its border than a dark one.
    double width = 6.0 + (2.5 - 6.0) * lum, beam = std::exp(-d * d * width * 4.0);
    // The effect fades in with the output rows per scanline: none at 2.5 or fewer, full from 6.5.
    // At 720 rows for 240 lines it is (3 - 2.5) / 4 = 0.125, and a mask value of 0.85 is then
    // softened to 0.98125.
    double strength = std::clamp((oh / t.h - 2.5) / 4.0, 0.0, 1.0);
    double k = 1 + (1.35 * beam - 1) * strength;
    double m[3][3] = {{1, .85, .85}, {.85, 1, .85}, {.85, .85, 1}};
    double* mk = m[column % 3];
    auto ch = [&](double c, double mm) {
        mm = mm + (1 - mm) * (1 - strength);
        return std::clamp(c * k * mm * (1 + 0.1 * strength), 0.0, 1.0);
    };
    return {ch(a.r, mk[0]), ch(a.g, mk[1]), ch(a.b, mk[2])};
}

// The channel weights add up to 1, so black to white is a distance of 1 and the thresholds in
// cartoon are fractions of that.
double cdist(rgb a, rgb b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) * 0.30 + (a.g - b.g) * (a.g - b.g) * 0.59 + (a.b - b.b) * (a.b - b.b) * 0.11);
}
// The cubic B-spline: 4/6 at 0, 1/6 at 1 and 0 from 2 on. Its four taps along one axis add up to 1
// for every fraction.
double bspl(double x) {
    x = std::fabs(x);
    if (x < 1) return (4 - 6 * x * x + 3 * x * x * x) / 6;
    if (x < 2) return (2 - x) * (2 - x) * (2 - x) / 6;
    return 0;
}
double smoothstep(double a, double b, double x) {
    double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}
rgb lerp(rgb a, rgb b, double k) { return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k}; }

// Sorts the 4 x 4 texels around the point into at most four colour clusters, then draws a crisp
// border between the two heaviest. Where those two are too alike or do not cover enough of the
// area, the bicubic result shows through. With plus, the cluster averages replace the first
// colours found, borders are darkened and saturation is raised.
rgb cartoon(const level& t, double u, double v, double ow, bool plus) {
    double px = u * t.w - 0.5, py = v * t.h - 0.5;
    double bx = std::floor(px), by = std::floor(py), fx = px - bx, fy = py - by;
    rgb found[4] = {}, sum_c[4] = {};
    double sum_w[4] = {}, total = 0;
    int count = 0;
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++) {
            rgb c = t.at(int(bx) + i - 1, int(by) + j - 1);
            double w = bspl(fx - (i - 1)) * bspl(fy - (j - 1));
            // The texel nearest to the point gets a little extra weight, which tips near ties
            // towards it; the total becomes 1.05 instead of 1.
            if (i == (fx >= 0.5 ? 2 : 1) && j == (fy >= 0.5 ? 2 : 1)) w += 0.05;
            total += w;
            int best = 0;
            double bd = 1e9;
            for (int k = 0; k < count; k++)
                if (cdist(c, found[k]) < bd) bd = cdist(c, found[k]), best = k;
            // A colour further than 0.09 from each cluster starts a new one while there is room;
            // once four exist, it joins the nearest however far away. A cluster is compared by its
            // first colour, so the order of the scan affects the result.
            if ((count == 0 || bd > 0.09) && count < 4) found[count] = c, best = count++;
            sum_w[best] += w;
            sum_c[best] = {sum_c[best].r + w * c.r, sum_c[best].g + w * c.g, sum_c[best].b + w * c.b};
        }
    int a = 0;
    for (int k = 1; k < count; k++)
        if (sum_w[k] > sum_w[a]) a = k;
    // The runner-up must start on a slot other than a. With a single cluster it stays on an empty
    // slot of weight 0, so share is 1 and the edge colour is A alone.
    int bb = a == 0 ? 1 : 0;
    for (int k = 0; k < count; k++)
        if (k != a && sum_w[k] > sum_w[bb]) bb = k;
    rgb A = found[a], B = found[bb];
    if (plus) {
        double wa = std::max(sum_w[a], 0.00001), wb = std::max(sum_w[bb], 0.00001);
        A = {sum_c[a].r / wa, sum_c[a].g / wa, sum_c[a].b / wa};
        B = {sum_c[bb].r / wb, sum_c[bb].g / wb, sum_c[bb].b / wb};
    }
    double share = sum_w[a] / std::max(sum_w[a] + sum_w[bb], 0.00001);
    // Half the width of the blend between the two colours, growing with texels per output pixel.
    // For 384 texels on 1280 pixels it is 0.225, so the blend runs from share 0.275 to 0.725; for
    // 768 on 960 the 0.6 is cut to 0.3.
    double e = std::clamp(0.75 * t.w / ow, 0.03, 0.3);
    rgb edge = lerp(B, A, smoothstep(0.5 - e, 0.5 + e, share));
    double dist = cdist(A, B);
    // How much of the area the two main clusters cover. At 0.55 or less the edge is dropped for
    // the bicubic colour, as a border between two colours means little where three or four meet.
    double dominance = (sum_w[a] + sum_w[bb]) / std::max(total, 0.00001);
    double edge_k = smoothstep(0.10, 0.25, dist) * smoothstep(0.55, 0.75, dominance);
    rgb c = lerp(bicubic(t, u, v), edge, edge_k);
    if (plus) {
        // Darkening peaks where the two clusters weigh the same and takes at most 30 percent, only
        // between clearly different colours.
        double ink = 1 - std::clamp(std::fabs(share - 0.5) / (2.5 * e), 0.0, 1.0);
        double k = 1 - 0.30 * ink * ink * smoothstep(0.25, 0.55, dist) * edge_k;
        c = {c.r * k, c.g * k, c.b * k};
        double l = c.r * 0.30 + c.g * 0.59 + c.b * 0.11;
        c = {l + (c.r - l) * 1.12, l + (c.g - l) * 1.12, l + (c.b - l) * 1.12};
    }
    return {std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0), std::clamp(c.b, 0.0, 1.0)};
}

// A 5 x 5 Gaussian on the third mip. The step of 8 frame pixels is exactly one texel there, as 768
// / 8 = 96 and 240 / 8 = 30. Dividing by the weight sum keeps a flat area at its own colour times
// brightness.
rgb blur(const level& l3, double u, double v, double brightness) {
    double sx = 8.0 / TW, sy = 8.0 / TH;
    rgb sum{0, 0, 0};
    double ws = 0;
    for (int y = -2; y <= 2; y++)
        for (int x = -2; x <= 2; x++) {
            double w = std::exp(-(x * x + y * y) / 4.0);
            rgb s = l3.linear(u + x * sx, v + y * sy);
            sum.r += s.r * w, sum.g += s.g * w, sum.b += s.b * w;
            ws += w;
        }
    return {sum.r / ws * brightness, sum.g / ws * brightness, sum.b / ws * brightness};
}

struct shot {
    std::vector<uint8_t> bytes;
    int w = 0, h = 0;
    rgb at(int x, int y) const {
        // Pixels start after the 54 header bytes, four bytes each in the order blue, green, red.
        // Four-byte pixels need no row padding, and x and y must lie inside the picture.
        const uint8_t* p = bytes.data() + 54 + (size_t(y) * w + x) * 4;
        return {p[2] / 255.0, p[1] / 255.0, p[0] / 255.0};
    }
};

shot read_bmp(const std::string& path) {
    shot s;
    std::string bytes = read_whole_file(path);
    s.bytes.assign(bytes.begin(), bytes.end());
    // A missing or cut-off file leaves w and h at 0, so the size checks in the tests fail before
    // any pixel is read.
    if (s.bytes.size() < 54) return s;
    std::memcpy(&s.w, s.bytes.data() + 18, 4);
    std::memcpy(&s.h, s.bytes.data() + 22, 4);
    // A negative height in a BMP means the top row comes first, which is the order shot::at relies
    // on.
    s.h = -s.h;
    return s;
}

// The largest channel difference in 8-bit steps, so a limit of 3.0 means three levels out of 255.
double diff(rgb a, rgb b) { return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)}) * 255; }

// A pixel of the window surface that the plain presenter draws into, as 0x00RRGGBB.
uint32_t surface_pixel(const SDL_Surface* surface, int x, int y) {
    uint32_t v;
    // Rows are pitch bytes apart, which may be more than the width needs. The top byte carries no
    // colour and is masked off before comparing.
    std::memcpy(&v, static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, 4);
    return v & 0xFFFFFF;
}

// A 400 x 200 window after a present of a flat frame by the plain presenter: a 266 x 200
// picture from x = 67, black bars.
void expect_plain_picture(uint32_t colour) {
    // 200 rows at 4:3 give 266 columns, and (400 - 266) / 2 = 67 puts the picture at columns 67 to
    // 332. Columns 20 and 390 therefore lie in the bars.
    SDL_Surface* surface = SDL_GetWindowSurface(sdl_window);
    ASSERT_NE(surface, nullptr);
    auto pixel = [&](int x, int y) { return surface_pixel(surface, x, y); };
    EXPECT_EQ(pixel(200, 100), colour);
    EXPECT_EQ(pixel(20, 100), 0u);
    EXPECT_EQ(pixel(390, 100), 0u);
}

class window_fixture : public ::testing::Test {
protected:
    virtual bool wants_dummy_driver() const { return false; }
    // Xvfb's OpenGL is a software rasterizer: the shader is drawn there only on request.
    virtual bool allows_software_renderer() const { return true; }
    std::filesystem::path dir;

    void SetUp() override {
        dir = start_front_end();
        turbo = 1;
        gpu_software_allowed = allows_software_renderer();
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        bool dummy = driver && std::strcmp(driver, "dummy") == 0;
        // Each test runs under one kind of driver only, so the suite can be started once with the
        // dummy driver and once without. A skip here leaves out the test body, but TearDown still
        // runs and has to cope without a window.
        if (dummy != wants_dummy_driver()) GTEST_SKIP() << "runs with SDL_VIDEODRIVER=dummy only, and only then";
        if ((!dummy && !std::getenv("DISPLAY")) || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "no X display to open a window on";
    }
    void TearDown() override {
        // The permission is a global and must not leak into the next test. The log is closed
        // before its folder is copied and removed.
        gpu_software_allowed = 0;
        sdl_window_destroy();
        log_close();
        // BZ_KEEP_SHOTS=folder keeps the pictures for a look by eye.
        if (const char* keep = std::getenv("BZ_KEEP_SHOTS"))
            std::filesystem::copy(dir, keep, std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(dir);
    }
    std::string log_text() const { return read_whole_file(dir / "recomp.log"); }
    shot present_and_read(const std::vector<uint32_t>& frame, const std::string& name) {
        std::string path = (dir / name).string();
        // The request has to come before the present, since it is the present that writes the
        // file; the picture can be read as soon as present_frame returns.
        request_screenshot(path.c_str());
        present_frame(frame.data(), TW, TH);
        return read_bmp(path);
    }
};

// GL_RENDERER of a context of the kind the presenter asks for, "" without one.
std::string renderer_here() {
    // Needs the video subsystem that SetUp starts. It uses its own hidden window, so the answer
    // does not depend on what window_create decides, and both context and window are gone again on
    // return.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* w = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext c = w ? SDL_GL_CreateContext(w) : nullptr;
    auto gl_get_string = c ? reinterpret_cast<PFNGLGETSTRINGPROC>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
    const GLubyte* name = gl_get_string ? gl_get_string(GL_RENDERER) : nullptr;
    std::string out = name ? reinterpret_cast<const char*>(name) : "";
    if (c) SDL_GL_DeleteContext(c);
    if (w) SDL_DestroyWindow(w);
    return out;
}

using gl_window = window_fixture;

TEST_F(gl_window, filters_and_aspect_modes_match_the_reference) {
    const std::string renderer = renderer_here();
    apply_display_option("--size", "1280x720");
    ASSERT_EQ(window_create(), 0);
    ASSERT_EQ(gpu_active, 1) << log_text();
    EXPECT_NE(log_text().find("GL_RENDERER: " + renderer + "\nrenderer: OpenGL 3.3, 1280x720"), std::string::npos)
        << log_text();

    auto frame = make_frame();
    level t0 = level0(frame);
    level l3 = half(half(half(t0)));

    // Pixel centres of the picture in every mode.
    struct mode_geometry {
        // In a 1280 x 720 window modes 0 and 1 keep 4:3 at 960 x 720, mode 2 stretches over the
        // window, and mode 3 fills the width, which makes the picture 960 high and cuts 120 rows
        // at the top and bottom.
        int mode;
        double w, h;
    } modes[] = {{0, 960, 720}, {1, 960, 720}, {2, 1280, 720}, {3, 1280, 960}};
    // None on a texel boundary, where nearest could go either way.
    const int sample_x[] = {161, 300, 478, 640, 811, 1000, 1116};
    const int sample_y[] = {3, 100, 251, 360, 505, 716};

    for (int filter = 0; filter < 6; filter++) {
        for (const mode_geometry& g : modes) {
            display_settings.filter = filter;
            display_settings.aspect_mode = g.mode;
            char name[64];
            std::snprintf(name, sizeof name, "f%d_m%d.bmp", filter, g.mode);
            shot s = present_and_read(frame, name);
            ASSERT_EQ(s.w, W) << name;
            ASSERT_EQ(s.h, H) << name;
            // The origin is negative where the picture is larger than the window: in mode 3 y0 is
            // -120, so window row 3 reads v = 123.5 / 960.
            double x0 = (W - g.w) / 2, y0 = (H - g.h) / 2;
            // The reference is chosen by shader code, not by list position, because the order of
            // the filters differs between builds.
            int code = filter_shader_code(filter);
            double worst = 0;
            for (int py : sample_y)
                for (int px : sample_x) {
                    double u = (px + 0.5 - x0) / g.w, v = (py + 0.5 - y0) / g.h;
                    rgb want;
                    if (code == 0) want = sharp(t0, u, v, g.w, g.h);
                    else if (code == 1) want = bicubic(t0, u, v);
                    else if (code == 2) want = crt(t0, u, v, g.w, g.h, px);
                    else if (code == 3) want = t0.point(u, v);
                    else want = cartoon(t0, u, v, g.w, code == 11);
                    worst = std::max(worst, diff(s.at(px, py), want));
                }
            EXPECT_LE(worst, 3.0) << name;

            // The bars: black in mode 1, the half-bright blur of the zoomed picture in mode 0.
            for (int py : {10, 400}) {
                rgb bar = s.at(40, py);
                if (g.mode == 1) {
                    EXPECT_EQ(diff(bar, {0, 0, 0}), 0) << name;
                } else if (g.mode == 0) {
                    // The background is the picture zoomed to fill the window, 1280 x 960 with 120
                    // rows cut at each end. That makes v start at 0.125, and row 10 reads 0.125 +
                    // 10.5 / 960.
                    double u = (40 + 0.5) / 1280.0, v = (1 - 720.0 / 960) / 2 + (py + 0.5) / 960.0;
                    EXPECT_LE(diff(bar, blur(l3, u, v, 0.5)), 3.0) << name;
                }
            }
        }
    }
}

TEST_F(gl_window, cartoon_filters_cluster_the_native_pixels) {
    apply_display_option("--size", "1280x720");
    apply_display_option("--aspect", "2");
    ASSERT_EQ(window_create(), 0);
    ASSERT_EQ(gpu_active, 1);
    // Every pixel doubled: the Cartoon filters see the 384-pixel-wide frame.
    std::vector<uint32_t> frame(size_t(TW) * TH), native(size_t(TW / 2) * TH);
    for (int y = 0; y < TH; y++)
        for (int x = 0; x < TW / 2; x++) {
            // Three flat colours in blocks and slanted stripes give straight borders, diagonals
            // and corners where all three meet.
            uint32_t c = (x / 24 + y / 20) % 3 == 0 ? 0x102080 : ((x + 2 * y) % 50 < 25 ? 0xF0E020 : 0x30C040);
            native[size_t(y) * (TW / 2) + x] = c;
            frame[size_t(y) * TW + 2 * x] = frame[size_t(y) * TW + 2 * x + 1] = c;
        }
    level t = level0(native);
    // level0 assumes full-width rows; without the halved width, at would step through the 384-wide
    // data with the wrong stride and past its end.
    t.w = TW / 2;
    for (int filter : {0, 1}) {
        display_settings.filter = filter;
        shot s = present_and_read(frame, "cartoon" + std::to_string(filter) + ".bmp");
        ASSERT_EQ(s.w, W);
        double worst = 0;
        // The steps of 37 and 53 pixels do not line up with the native pixels, 3.33 x 3 on screen,
        // so the samples fall at many different positions inside them.
        for (int py = 7; py < H; py += 53)
            for (int px = 5; px < W; px += 37) {
                rgb want = cartoon(t, (px + 0.5) / W, (py + 0.5) / H, W, filter == 0);
                worst = std::max(worst, diff(s.at(px, py), want));
            }
        EXPECT_LE(worst, 3.0) << filter;
    }
}

TEST_F(gl_window, f12_writes_the_window_content) {
    apply_display_option("--size", "640x480");
    ASSERT_EQ(window_create(), 0);
    ASSERT_EQ(gpu_active, 1);
    auto frame = make_frame();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F12;
    SDL_PushEvent(&e);
    // Polling only takes the key and counts the screenshot; the file appears with the next
    // present.
    poll_input();
    EXPECT_EQ(screenshot_counter, 1);
    present_frame(frame.data(), TW, TH);
    std::string path = (dir / "screenshot_001.bmp").string();
    shot s = read_bmp(path);
    ASSERT_EQ(s.bytes.size(), 54u + 640 * 480 * 4);
    EXPECT_EQ(s.w, 640);
    EXPECT_EQ(s.h, 480);
    EXPECT_NE(log_text().find("screenshot: " + path), std::string::npos);
}

TEST_F(gl_window, keys_reach_the_key_states) {
    apply_display_option("--size", "320x240");
    ASSERT_EQ(window_create(), 0);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RIGHT;
    SDL_PushEvent(&e);
    e.key.keysym.sym = SDLK_LSHIFT;
    SDL_PushEvent(&e);
    e.key.keysym.sym = SDLK_c;
    SDL_PushEvent(&e);
    poll_input();
    EXPECT_EQ(input_state.dx, 12);
    EXPECT_EQ(input_state.button1, 1);
    EXPECT_EQ(input_state.button2, 1);
    // The event still holds the C key, so only that one is released.
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    poll_input();
    EXPECT_EQ(input_state.button1, 0);
}

TEST_F(gl_window, a_failed_present_hands_the_same_window_to_the_plain_presenter) {
    apply_display_option("--size", "400x200");
    ASSERT_EQ(window_create(), 0);
    ASSERT_EQ(gpu_active, 1);
    // With a flat colour, neither the filter nor the rounding of the stretch can change the
    // expected pixel.
    std::vector<uint32_t> frame(size_t(TW) * TH, 0x336699);
    present_frame(frame.data(), TW, TH);
    gl_shutdown();  // the context is gone, as after a lost device
    // The frame that OpenGL fails to show must still reach the window within this same call, as no
    // further present follows before the pixels are checked.
    present_frame(frame.data(), TW, TH);
    EXPECT_EQ(gpu_active, 0);
    EXPECT_NE(log_text().find("GPU present failed; falling back to GDI\npresenting with SDL's software renderer\n"),
              std::string::npos)
        << log_text();
    EXPECT_STREQ(SDL_GetWindowTitle(sdl_window), "Brimble Zorbo HD 1.0.3  (GDI)");
    expect_plain_picture(0x336699);
}

// A window the display cannot make: the log gives SDL's reason, and the run goes on
// presenting into nothing.
TEST_F(gl_window, a_window_too_large_is_said_and_the_run_goes_on) {
    apply_display_option("--size", "100000x100000");
    EXPECT_EQ(window_create(), -1);
    EXPECT_EQ(window_open, 0);
    const std::string log = log_text();
    // SDL's own reason stands between the two pieces and varies, so they are searched for
    // separately and in order.
    const size_t at = log.find("no window (SDL_CreateWindow: ");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("): the run goes on without one, showing nothing\n", at), std::string::npos) << log;
    auto frame = make_frame();
    // Nothing is checked after these calls: they only have to return without a window.
    present_frame(frame.data(), TW, TH);
    poll_input();
}

using plain_window = window_fixture;

// What the plain presenter says for a screenshot it cannot write.
const std::string NO_SCREENSHOTS = "not written, nor any other in this run: only the GPU presenter writes screenshots, "
                                   "and the picture goes through SDL's software renderer\n";

TEST_F(plain_window, gdi_option_stretches_with_black_bars) {
    apply_display_option("--size", "800x400");
    apply_display_option("--gdi", nullptr);
    ASSERT_EQ(window_create(), 0);
    EXPECT_EQ(gpu_active, 0);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl_window), "Brimble Zorbo HD 1.0.3  (GDI)");
    EXPECT_NE(log_text().find("presenting with SDL's software renderer (--gdi)\n"), std::string::npos) << log_text();
    auto frame = make_frame();
    request_screenshot((dir / "never.bmp").c_str());
    present_frame(frame.data(), TW, TH);
    EXPECT_FALSE(std::filesystem::exists(dir / "never.bmp"));
    EXPECT_NE(log_text().find("screenshot " + (dir / "never.bmp").string() + " " + NO_SCREENSHOTS), std::string::npos)
        << log_text();
    SDL_Surface* surface = SDL_GetWindowSurface(sdl_window);
    ASSERT_NE(surface, nullptr);
    // surface_pixel reads four bytes per pixel, so any other format has to stop the test here.
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    auto pixel = [&](int x, int y) { return surface_pixel(surface, x, y); };
    // 800 x 400: a 533 x 400 picture from x = 133.
    EXPECT_EQ(pixel(10, 200), 0u);
    EXPECT_EQ(pixel(790, 200), 0u);
    int x = 400, y = 200;
    // The inverse of the stretch: (400 - 133) * 768 / 533 gives column 384, and 200 * 240 / 400
    // gives row 120. A neighbour one pixel away is accepted too, since scalers round differently.
    int sx = (x - 133) * TW / 533, sy = y * TH / 400;
    uint32_t want = frame[size_t(sy) * TW + sx];
    uint32_t got = pixel(x, y);
    bool near = false;
    for (int dx = -1; dx <= 1; dx++)
        for (int dy = -1; dy <= 1; dy++) near |= frame[size_t(std::clamp(sy + dy, 0, TH - 1)) * TW + (sx + dx)] == got;
    EXPECT_TRUE(near) << std::hex << got << " want about " << want;
}

TEST_F(plain_window, audio_device_never_blocks) {
    // SDL's dummy audio driver (set by the script) consumes samples in real time.
    if (audio_open(44100) != 0) GTEST_SKIP() << "no audio device";
    // Two samples per stereo frame: 29400 frames, two thirds of a second at 44100 Hz.
    std::vector<int16_t> frames(2 * 1470 * 20, 100);
    audio_push(frames.data(), 1470 * 20);  // more than the ring holds: the tail is dropped
    EXPECT_EQ(audio_ring_fill, 0);
}

// SDL's dummy video driver has no OpenGL: the window still opens and the plain
// presenter takes it over.
class no_gl_window : public window_fixture {
protected:
    // Turns the check in SetUp round, so this test runs only under the dummy driver.
    bool wants_dummy_driver() const override { return true; }
};

TEST_F(no_gl_window, a_context_that_cannot_be_made_gives_the_plain_presenter) {
    apply_display_option("--size", "400x200");
    ASSERT_EQ(window_create(), 0);
    EXPECT_EQ(gpu_active, 0);
    EXPECT_NE(log_text().find("Direct3D 11 unavailable (00000000); using GDI\n"
                              "GL_RENDERER: none; presenting with SDL's software renderer\n"),
              std::string::npos)
        << log_text();
    EXPECT_STREQ(SDL_GetWindowTitle(sdl_window), "Brimble Zorbo HD 1.0.3  (GDI)");
    std::vector<uint32_t> frame(size_t(TW) * TH, 0x336699);
    present_frame(frame.data(), TW, TH);
    expect_plain_picture(0x336699);
}

// What a player gets on a machine without graphics acceleration: the window's OpenGL is a
// software rasterizer, so the plain presenter takes over at start-up.
class software_window : public window_fixture {
protected:
    bool allows_software_renderer() const override { return false; }
};

TEST_F(software_window, a_software_rasterizer_gives_the_plain_presenter) {
    std::string renderer = renderer_here();
    // The expected log names a software rasterizer, so on a display with another renderer the test
    // would fail for no fault of the program.
    if (renderer.find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "the display's OpenGL is not Mesa's llvmpipe but \"" << renderer << "\"";
    apply_display_option("--size", "400x200");
    ASSERT_EQ(window_create(), 0);
    EXPECT_EQ(gpu_active, 0);
    std::string log = log_text();
    EXPECT_NE(log.find("Direct3D 11 unavailable (887a0004); using GDI\nGL_RENDERER: " + renderer +
                       "; presenting with SDL's software renderer\n"),
              std::string::npos)
        << log;
    // The lower-case line is the one logged when OpenGL takes the window. The search is
    // case-sensitive, so GL_RENDERER: does not match it.
    EXPECT_EQ(log.find("renderer:"), std::string::npos) << log;
    EXPECT_STREQ(SDL_GetWindowTitle(sdl_window), "Brimble Zorbo HD 1.0.3  (GDI)");
    std::vector<uint32_t> frame(size_t(TW) * TH, 0x336699);
    present_frame(frame.data(), TW, TH);
    expect_plain_picture(0x336699);

    // F12 writes nothing here, and says so.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F12;
    SDL_PushEvent(&e);
    poll_input();
    present_frame(frame.data(), TW, TH);
    // The request still takes the first number and is named in the log, though no file is made.
    const std::string path = (dir / "screenshot_001.bmp").string();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_NE(log_text().find("screenshot " + path + " " + NO_SCREENSHOTS), std::string::npos) << log_text();
}

}  // namespace
