// The pointer the guest sees, its requests and signal, and the hardware cursor.
#include "cdi/pointer.h"

#include <cstdint>

#include "cdi/device_hooks.h"
#include "cdi/video.h"
#include "runtime/cpu.h"
#include "runtime/log.h"
#include "runtime/options.h"
#include "runtime/os9_errors.h"

input_state_t input_state;
pointer_state_t pointer_state;
cursor_state_t cursor_state;

namespace {
constexpr uint32_t PTR_CODE = 0x59;

// Both halves are sign-extended, so 0xFFF00010 gives -16 for the high half and 16 for the low one.
inline int32_t lo16(uint32_t r) { return int16_t(r & 0xFFFF); }
inline int32_t hi16(uint32_t r) { return int16_t(r >> 16); }

// Takes 64 bits so that a caller can add a position and a step without overflow before the limit
// is applied.
int32_t clamp(int64_t v, int32_t hi) { return v < 0 ? 0 : v > hi ? hi : int32_t(v); }
}  // namespace

void pointer_reset() {
    pointer_state = pointer_state_t{};
    cursor_state = cursor_state_t{};
}

uint32_t ptr_getstat(uint32_t code) {
    uint32_t fn = cpu.d[2] & 0xFFFF;
    if (code != PTR_CODE || fn != 0) {
        log_msg(1, "PTR getstat %x fn %x", code, fn);
        return E_UNKSVC;
    }
    uint32_t buttons = 0x8000;
    if (input_state.spare) buttons |= 3;
    if (input_state.button2) buttons |= 2;
    if (input_state.button1) buttons |= 1;
    // The results go to the guest's d0 and d1, while the return value is only the error code. A
    // pointer at x 100, y 50 gives d1 = 0x00640032.
    cpu.d[0] = buttons;
    cpu.d[1] = (uint32_t(pointer_state.x) & 0xFFFF) << 16 | (uint32_t(pointer_state.y) & 0xFFFF);
    return 0;
}

uint32_t ptr_setstat(uint32_t code) {
    uint32_t fn = cpu.d[2] & 0xFFFF;
    if (code == PTR_CODE) {
        switch (fn) {
        case 1:
            pointer_state.signal = cpu.d[3] & 0xFFFF;
            // The pid is taken now, while the request is running; pointer_field sends the signal
            // later, outside it.
            pointer_state.pid = int32_t(device_caller_pid());
            return 0;
        case 2:
            pointer_state.signal = 0;
            return 0;
        case 3:  // pt_pos: clamped by the next field's motion step
            pointer_state.x = hi16(cpu.d[3]);
            pointer_state.y = lo16(cpu.d[3]);
            return 0;
        case 4:  // pt_org
            return 0;
        default:
            break;
        }
    }
    log_msg(1, "PTR setstat %x fn %x", code, fn);
    return E_UNKSVC;
}

uint32_t cursor_setstat() {
    uint32_t fn = cpu.d[2] & 0xFFFF;
    cursor_state_t& c = cursor_state;
    uint32_t d3 = cpu.d[3];
    switch (fn) {
    case 0:  // gc_pos
        c.x = hi16(d3);
        c.y = lo16(d3);
        break;
    case 1:
        c.shown = 1;
        break;
    case 2:
        c.shown = 0;
        break;
    case 3: {  // gc_ptn
        c.hot_x = hi16(d3);
        c.hot_y = lo16(d3);
        c.width = hi16(cpu.d[4]);
        c.height = lo16(cpu.d[4]);
        // The limit keeps the loop below inside pattern, which has 32 rows.
        if (c.height > 32) c.height = 32;
        c.resolution = cpu.d[5] & 0xFFFF;
        // Rows in guest memory are whole 16-bit words, of which only the first is kept: a width of
        // 20 gives 2 words, so rows lie 4 bytes apart.
        int32_t words = (c.width + 15) / 16;
        for (int32_t r = 0; r < c.height; r++)
            c.pattern[r] = words ? uint16_t(guest_rw(cpu.a[0] + uint32_t(r * words * 2))) : 0;
        break;
    }
    case 4:
        c.colour = d3;
        break;
    case 5:
        c.blink = d3 & 0xFFFF;
        break;
    case 6:  // gc_org
        c.origin_x = hi16(d3);
        c.origin_y = lo16(d3);
        break;
    default:
        break;
    }
    if (log_level >= 2) log_msg(2, "GC fn %x d3=%08x", fn, d3);
    return 0;
}

void pointer_field() {
    pointer_state_t& p = pointer_state;
    const input_state_t& in = input_state;
    // Judged by the input steps, not the result, so pushing against the edge of the range still
    // signals.
    bool moved = in.dx != 0 || in.dy != 0;
    p.x = clamp(int64_t(p.x) + in.dx, 767);
    p.y = clamp(int64_t(p.y) + in.dy, 479);
    if (p.signal != 0 && (moved || in.button1 != p.last_button1 || in.button2 != p.last_button2))
        video_queue_signal(uint32_t(p.pid), p.signal);
    // Updated even when no signal is set, so that a later request does not report an old button
    // change. The signal itself stays set until a request changes it.
    p.last_button1 = in.button1;
    p.last_button2 = in.button2;
}

void video_draw_cursor() {
    const cursor_state_t& c = cursor_state;
    if (!c.shown) return;
    uint32_t w = c.blink;
    if (w != 0 && (w & 0x7F) != 0) {
        // Shown for the first (w >> 8) & 0x7F twelve-field steps of each period.
        uint32_t lo = w & 0x7F, hi = (w >> 8) & 0x7F;
        // The low part is not zero here, so neither is the period. With blink 0x0305, hi is 3 and
        // lo is 5: the period is 96 fields and the cursor shows in the first 36. Bit 15 keeps it
        // shown throughout.
        uint32_t period = (lo + hi) * 12;
        if (display_field_count % period >= hi * 12 && !(w & 0x8000)) return;
    }
    // Bit 31 picks full or half intensity, and bits 23, 15 and 7 switch red, green and blue on:
    // 0x80800080 gives 0xFF00FF.
    uint32_t v = (c.colour & 0x80000000u) ? 0xFF : 0x7F;
    uint32_t pixel = ((c.colour & 0x800000) ? v << 16 : 0) | ((c.colour & 0x8000) ? v << 8 : 0) | ((c.colour & 0x80) ? v : 0);
    int64_t x0 = int64_t(c.x) - c.hot_x + c.origin_x;
    int64_t y0 = int64_t(c.y) - c.hot_y + c.origin_y;
    int step = c.resolution == 0 ? 2 : 1;
    int rows = c.height < 32 ? c.height : 32;
    // Vertical positions count two to a frame line. With a row step of 1, two pattern rows fall on
    // the same line and their set pixels combine; with 2, each row has its own line.
    int row_step = c.resolution == 2 ? 1 : 2;
    for (int r = 0; r < rows; r++) {
        int64_t line = (y0 + r * row_step) / 2;
        if (line < 0 || line >= FRAME_HEIGHT) continue;
        video_forget_line(int(line));
        uint32_t* dst = frame_buffer + line * FRAME_WIDTH;
        for (int b = 0; b < 16; b++) {
            if (!(c.pattern[r] & (0x8000 >> b))) continue;
            // At resolution 0 each pattern bit covers two frame pixels, so the 16 bits span 32.
            for (int k = 0; k < step; k++) {
                int64_t px = x0 + b * step + k;
                if (px >= 0 && px < FRAME_WIDTH) dst[px] = pixel;
            }
        }
    }
}
