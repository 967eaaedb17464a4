// The presenter: the GPU path with its filters and aspect modes, the plain fallback,
// the end of each field (dumps, field limit), screenshots and pacing.
#pragma once
#include <cstddef>
#include <cstdint>

const char* filter_name(int index);
const char* aspect_mode_name(int index);
// The shader's code for a filter index: 11, 10 (Cartoon), 0 sharp, 1 smooth, 2 CRT, 3 nearest.
int filter_shader_code(int index);

// Where the picture goes in a W x H client area.
struct present_geometry {
    double w, h;            // picture size, centred
    int blur;               // the blurred-sides pass runs first
    double cover_w, cover_h;  // the blurred copy's size (mode 0)
};
present_geometry compute_present_geometry(int aspect_mode, int client_width, int client_height);
// The plain presenter's 4:3 rectangle, integer arithmetic.
void plain_present_rect(int client_width, int client_height, int* x, int* y, int* w, int* h);
// Every pixel pair of every line doubled (and the width even).
int frame_is_half_width(const uint32_t* pixels, int width, int height);
// Mip levels of a full chain for a texture of this size.
int full_mip_count(int width, int height);

int d3d_init();
int d3d_present(const uint32_t* pixels, int width, int height);
int set_present_constants(double x0, double y0, double x1, double y1, double uv_offset_x,
                          double uv_offset_y, double uv_scale_x, double uv_scale_y, double blur,
                          double mip_level, double brightness, double output_width, double output_height);
void write_screenshot_bmp(const char* path);

// One step of the 60 Hz schedule: waits on the platform clock until the next deadline.
void pace_field();

// The 54-byte header of a 32-bit top-down BMP.
void bmp_header(uint8_t out[54], int width, int height);
// Writes rows of width x 4 bytes, top to bottom; 0, or -1 when the file could not be written whole.
int write_bmp(const char* path, const void* pixels, int width, int height);

// Back to the start-up state (tests).
void present_reset();
extern double pacing_deadline;
extern char pending_screenshot[600];
