// Sprite-motion interpolation. The game composes each picture in its hidden frame buffer
// and flips, so sprites move only every few fields. Every draw through a code pointer is
// recorded as the pixels it changed; each field a substitute picture is composed from a
// sprite-free copy of the shown picture with each sprite moved part of the way toward its
// place in the picture being composed. The plane A decoder reads the substitute through
// vsr_remap. The game's own memory is never written.
#include <cstdlib>
#include <cstring>

#include "cdi/video.h"
#include "host/hd/hd_state.h"
#include "runtime/cpu.h"
#include "runtime/options.h"
#include "runtime/run_state.h"
#include "variant/variant.h"

using namespace game_data;

namespace {

// A draw's offset in the picture, when it falls inside it.
bool picture_offset(uint32_t pixel_offset, int32_t x, int32_t y, uint32_t* out) {
    int64_t o = int64_t(int32_t(pixel_offset)) + int64_t(y) * PICTURE_WIDTH + x;
    if (o < 0 || o >= int64_t(PICTURE_BYTES)) return false;
    *out = uint32_t(o);
    return true;
}

// The capture of the call now running through a code pointer (never open between fields).
struct capture_t {
    bool open;
    uint32_t buffer;  // 0 or 1
    uint32_t d0, a2;
    uint32_t first_line, line_count;
    uint8_t saved[MAX_SAVED_LINES * PICTURE_WIDTH];
} capture;

void empty_lists(hd_state& h) {
    for (draw_list& l : h.lists) l.record_count = l.pixel_count = 0;
}

void reset(hd_state& h) {
    if (h.smooth.buffer[0] == 0) return;
    vsr_remap.length = 0;
    uint32_t field = h.smooth.field_number;
    h.smooth = smooth_state_t{};
    h.smooth.field_number = field;
    empty_lists(h);
}

void copy_list(draw_list& to, const draw_list& from) {
    to.record_count = from.record_count;
    to.pixel_count = from.pixel_count;
    std::memcpy(to.records, from.records, from.record_count * sizeof(draw_record));
    std::memcpy(to.offset, from.offset, from.pixel_count * sizeof(uint32_t));
    std::memcpy(to.new_value, from.new_value, from.pixel_count);
    std::memcpy(to.old_value, from.old_value, from.pixel_count);
}

void on_flip(hd_state& h, uint32_t s) {
    smooth_state_t& st = h.smooth;
    if (st.flips >= 1 && st.fields_since_flip >= 2 && st.fields_since_flip <= 12) st.fields_per_update = st.fields_since_flip;
    st.flips++;
    st.shown = s;
    st.fields_since_flip = 0;
    draw_list& shown = h.lists[LIST_SHOWN];
    copy_list(shown, h.lists[s]);
    uint32_t overflowed = st.overflow[s];
    st.overflow[s] = 0;
    std::memcpy(h.background, guest_ptr(st.buffer[s]), PICTURE_BYTES);
    h.lists[s].record_count = h.lists[s].pixel_count = 0;
    // Undo the sprites, the last draw first, so the oldest old value wins.
    for (uint32_t r = shown.record_count; r-- > 0;) {
        const draw_record& rec = shown.records[r];
        for (uint32_t i = rec.pixel_count; i-- > 0;) {
            uint32_t p = rec.first_pixel + i, o;
            if (picture_offset(shown.offset[p], rec.x, rec.y, &o)) h.background[o] = shown.old_value[p];
        }
    }
    st.background_valid = overflowed == 0 && st.flips >= 2;
}

bool moves(const draw_record& r) { return !r.all_new_zero; }

// The k-th (from 0) moving record of the list with this id, or null.
const draw_record* nth_with_id(const draw_list& l, uint32_t id, uint32_t k) {
    for (uint32_t i = 0; i < l.record_count; i++) {
        const draw_record& r = l.records[i];
        if (moves(r) && r.id == id && k-- == 0) return &r;
    }
    return nullptr;
}

// A part of the way from a to b: L/D of the difference, rounded half away from zero.
int32_t step_toward(int32_t a, int32_t b, int64_t L, int64_t D) {
    int64_t diff = int64_t(b) - a;
    int64_t h = diff < 0 ? -(D / 2) : D / 2;
    return int32_t(a + (L * diff + h) / D);
}

void compose(hd_state& h) {
    const smooth_state_t& st = h.smooth;
    uint32_t other = 1 - st.shown;
    const draw_list& next = h.lists[other];
    bool usable = next.record_count > 0 && st.last_capture_field[other] != st.field_number && st.overflow[other] == 0;
    int64_t D = st.fields_per_update;
    int64_t L = st.fields_since_flip < st.fields_per_update ? int64_t(st.fields_since_flip) : D - 1;
    uint8_t* out = guest_ptr(SUBSTITUTE_PICTURE);
    std::memcpy(out, h.background, PICTURE_BYTES);
    const draw_list& shown = h.lists[LIST_SHOWN];
    for (uint32_t r = 0; r < shown.record_count; r++) {
        const draw_record& rec = shown.records[r];
        int32_t x = rec.x, y = rec.y;
        if (usable && L > 0 && !rec.by_game_context && moves(rec)) {
            uint32_t k = 0;
            for (uint32_t j = 0; j < r; j++)
                if (moves(shown.records[j]) && shown.records[j].id == rec.id) k++;
            const draw_record* to = nth_with_id(next, rec.id, k);
            if (to && std::abs(int32_t(to->x) - x) <= 40 && std::abs(int32_t(to->y) - y) <= 40) {
                x = step_toward(x, to->x, L, D);
                y = step_toward(y, to->y, L, D);
            }
        }
        for (uint32_t i = 0; i < rec.pixel_count; i++) {
            uint32_t p = rec.first_pixel + i, o;
            if (picture_offset(shown.offset[p], x, y, &o)) out[o] = shown.new_value[p];
        }
    }
}

}  // namespace

bool interpolation_active() { return interpolation_mode < 0 ? interpolation_default() != 0 : interpolation_mode != 0; }

void smooth_reset_all() {
    hd_state& h = hd_now();
    h.smooth = smooth_state_t{};
    empty_lists(h);
    capture.open = false;
    vsr_remap.length = 0;
}

void smooth_frame() {
    hd_state& h = hd_now();
    smooth_state_t& st = h.smooth;
    st.field_number++;
    vsr_remap.length = 0;
    capture_armed = 0;
    uint32_t ctx = game_context_ptr();
    if (!interpolation_active() || ctx == 0) return reset(h);
    uint32_t a = guest_rl(ctx + CTX_BUFFER_0), b = guest_rl(ctx + CTX_BUFFER_1);
    int16_t s = int16_t(guest_rw(ctx + CTX_SHOWN));
    uint32_t player = guest_rl(ctx + CTX_PLAYER);
    if (!record_address(a) || !record_address(b) || a == b || (s != 1 && s != 2) || !record_address(player))
        return reset(h);
    uint32_t game_shown = s == 2 ? 1 : 0;
    if (a != st.buffer[0] || b != st.buffer[1]) {
        uint32_t field = st.field_number;
        st = smooth_state_t{};
        st.field_number = field;
        st.shown = game_shown;
        st.buffer[0] = a;
        st.buffer[1] = b;
        empty_lists(h);
    }
    st.fields_since_flip++;
    capture_armed = 1;
    if (game_shown != st.shown) on_flip(h, game_shown);
    if (st.background_valid && st.fields_per_update > 0) {
        // The substitute is composed afresh from the lists each time: a field nobody looks
        // at needs none.
        if (video_field_shown) compose(h);
        vsr_remap = {PICTURE_BYTES, SUBSTITUTE_PICTURE, st.buffer[st.shown]};
    }
}

int smooth_capture_begin() {
    const smooth_state_t& st = hd_now().smooth;
    if (st.buffer[0] == 0 || capture.open) return 0;
    uint32_t d0 = cpu.d[0];
    for (uint32_t i = 0; i < 2; i++) {
        uint32_t at = d0 - st.buffer[i];
        if (at >= PICTURE_BYTES) continue;
        uint32_t line = at / PICTURE_WIDTH;
        uint32_t first = line > LINES_ABOVE ? line - LINES_ABOVE : 0;
        uint32_t end = line + LINES_BELOW + 1 < PICTURE_LINES ? line + LINES_BELOW + 1 : PICTURE_LINES;
        capture.open = true;
        capture.buffer = i;
        capture.d0 = d0;
        capture.a2 = cpu.a[2];
        capture.first_line = first;
        capture.line_count = end - first;
        std::memcpy(capture.saved, guest_ptr(st.buffer[i] + first * PICTURE_WIDTH), capture.line_count * PICTURE_WIDTH);
        return 1;
    }
    return 0;
}

void smooth_capture_end(int returned_normally) {
    if (!capture.open) return;
    capture.open = false;
    hd_state& h = hd_now();
    smooth_state_t& st = h.smooth;
    uint32_t b = capture.buffer;
    if (!returned_normally) {
        st.overflow[b] = 1;
        return;
    }
    uint32_t ctx = game_context_ptr();
    uint32_t game_shown = ctx ? (guest_rw(ctx + CTX_SHOWN) == 2 ? 1 : 0) : st.shown;
    uint32_t base = capture.first_line * PICTURE_WIDTH;
    const uint8_t* now = guest_ptr(st.buffer[b] + base);
    uint32_t n = capture.line_count * PICTURE_WIDTH;
    if (b == game_shown) {
        // A draw into the shown picture becomes part of the background.
        if (b == st.shown)
            for (uint32_t j = 0; j < n; j++)
                if (now[j] != capture.saved[j]) h.background[base + j] = now[j];
        return;
    }
    draw_list& l = h.lists[b];
    if (l.record_count >= MAX_RECORDS) {
        st.overflow[b] = 1;
        return;
    }
    uint32_t first = l.pixel_count;
    uint8_t all_zero = 1;
    uint32_t start = st.buffer[b] + base;
    for (uint32_t j = 0; j < n; j++) {
        if (now[j] == capture.saved[j]) continue;
        if (l.pixel_count >= MAX_PIXELS) {
            st.overflow[b] = 1;
            return;
        }
        uint32_t p = l.pixel_count++;
        l.offset[p] = start + j - capture.d0;
        l.new_value[p] = now[j];
        l.old_value[p] = capture.saved[j];
        if (now[j] != 0) all_zero = 0;
    }
    st.last_capture_field[b] = st.field_number;
    if (l.pixel_count == first) return;
    uint32_t at = capture.d0 - st.buffer[b];
    draw_record& r = l.records[l.record_count++];
    r = draw_record{};
    r.id = capture.a2;
    r.x = int16_t(at % PICTURE_WIDTH);
    r.y = int16_t(at / PICTURE_WIDTH);
    r.all_new_zero = all_zero;
    r.by_game_context = capture.a2 == ctx;
    r.first_pixel = first;
    r.pixel_count = l.pixel_count - first;
}
