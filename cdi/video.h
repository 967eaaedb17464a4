// The video chip: display control tables, the field, line decoding and mixing.
#pragma once
#include <cstdint>

struct snapshot_stream;

constexpr int FRAME_WIDTH = 768;
constexpr int FRAME_HEIGHT = 240;
// 0x00RRGGBB pixels of the last field.
extern uint32_t* frame_buffer;

// One plane's registers; the layout is part of the snapshot.
struct plane_registers {
    uint32_t vsr;            // next guest read address
    uint32_t vsr_loaded;
    uint32_t ddr;
    uint32_t weight;         // 0-63
    uint32_t mosaic_factor;
    uint32_t mosaic_enable;
    uint32_t transparent;    // transparent colour (key)
    uint32_t mask;           // mask colour
    uint32_t dyuv_start;     // Y bits 16-23, U 8-15, V 0-7
    uint32_t bank;           // CLUT bank 0-3
};

// The register file the display instructions load (1156 bytes, saved as it lies).
struct video_register_file {
    uint32_t clut[256];      // four banks of 64
    uint32_t icm;            // coding A bits 0-3, B bits 8-11, bit 19 two region lists, bit 22 CLUT77 upper
    uint32_t tcr;            // transparency A bits 0-3, B bits 8-11, bit 23 overlay
    uint32_t plane_order;
    uint32_t backdrop;
    uint32_t region[8];
    plane_registers plane[2];
    uint32_t interrupt_count;
};
static_assert(sizeof(video_register_file) == 1156);
extern video_register_file video_registers;

// One decoded plane line.
struct plane_line {
    uint32_t coding;
    uint32_t pixel[FRAME_WIDTH];
    uint8_t transparency[FRAME_WIDTH];
};
extern plane_line plane_lines[2];

// Whether the running field makes its pixels: the front end's answer at the field's start.
// A field nobody looks at still runs its tables, interrupts, signals and cursor steps, and
// its lines move the VSRs as decoding would.
extern bool video_field_shown;

// Fields rendered so far (cursor blink, the display-table log).
extern uint32_t display_field_count;
// FCTs executed each field for planes A and B (0 = none).
extern int32_t exec_id[2];

// Plane A reads in [source, source + length) come from target + (address - source);
// length 0 means no window. Only the HD interpolation sets it.
struct vsr_remap_t {
    uint32_t length, target, source;
};
extern vsr_remap_t vsr_remap;

// Device-signal sink: device_queue_signal unless a test redirects it.
extern void (*video_queue_signal)(uint32_t pid, uint32_t signal);

// Allocates the frame, empties the tables and clears the registers (weights 63).
void video_init();
// I$SetStt / I$GetStt on the video path; 0 or an OS-9 error.
uint32_t video_setstat(uint32_t code);
uint32_t ucm_getstat(uint32_t code);
// One video field (from the OS-9 service).
void video_field();
void video_snapshot(snapshot_stream* s);

void video_exec_instruction(int plane, uint32_t word);
void lct_write(int32_t id, int32_t line, int32_t column, uint32_t value);

// Line decoding and mixing.
void video_decode_line(int plane);
void video_mix_line(int y);
// What video_decode_line leaves behind but the pixels: the coding and the VSR's advance.
void video_skip_line(int plane);
// Line y of a shown field: decoded and mixed, or left as the last shown field drew it when
// the registers (the VSRs aside) and the bytes the line reads are the same; the VSRs move
// either way.
void video_draw_line(int y);
// Line y of a shown field with neither plane active: black.
void video_blank_line(int y);
// Something else drew into line y (the cursor): the next shown field draws it afresh.
void video_forget_line(int y);
uint32_t yuv_to_rgb(int y, int u, int v);
