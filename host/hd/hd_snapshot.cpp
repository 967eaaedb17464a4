// The HD section of the snapshot stream: the invincibility save area, the interpolation's
// counters, its three draw lists and, while it is valid, the background. A load is read
// into the spare state and taken only when every count and index in it was sound.
#include <cstring>

#include "host/hd/hd_state.h"
#include "runtime/snapshot.h"

namespace {

hd_state states[2];
int current;

bool list_sound(const draw_list& l) {
    for (uint32_t i = 0; i < l.record_count; i++) {
        const draw_record& r = l.records[i];
        if (uint64_t(r.first_pixel) + r.pixel_count > l.pixel_count) return false;
    }
    return true;
}

// The buffers are none yet, or two distinct game buffers: captures and flips read
// 92,160 bytes from them.
bool smooth_sound(const smooth_state_t& st) {
    if (st.shown > 1) return false;
    if (st.buffer[0] == 0 && st.buffer[1] == 0) return true;
    return game_data::record_address(st.buffer[0]) && game_data::record_address(st.buffer[1]) &&
           st.buffer[0] != st.buffer[1];
}

// Returns false when the list's counts are beyond its room (nothing more is read).
bool smooth_snapshot_list(snapshot_stream* s, draw_list& l) {
    snapshot_u32(s, &l.record_count);
    snapshot_u32(s, &l.pixel_count);
    if (l.record_count > MAX_RECORDS || l.pixel_count > MAX_PIXELS) {
        s->failed = 1;
        l.record_count = l.pixel_count = 0;
        return false;
    }
    snapshot_bytes(s, l.records, l.record_count * sizeof(draw_record));
    snapshot_bytes(s, l.offset, l.pixel_count * sizeof(uint32_t));
    snapshot_bytes(s, l.new_value, l.pixel_count);
    snapshot_bytes(s, l.old_value, l.pixel_count);
    if (s->loading && !list_sound(l)) s->failed = 1;
    return true;
}

void smooth_snapshot(snapshot_stream* s, hd_state& h, const hd_state& now) {
    snapshot_bytes(s, h.saved_words, sizeof h.saved_words);
    snapshot_u32(s, &h.words_saved);
    snapshot_bytes(s, &h.smooth, sizeof h.smooth);
    if (s->loading && !smooth_sound(h.smooth)) s->failed = 1;
    for (draw_list& l : h.lists)
        if (!smooth_snapshot_list(s, l)) return;
    uint32_t valid = h.smooth.background_valid;
    snapshot_u32(s, &valid);
    if (valid != 0) snapshot_bytes(s, h.background, sizeof h.background);
    else if (s->loading) std::memcpy(h.background, now.background, sizeof h.background);
}

}  // namespace

hd_state& hd_now() { return states[current]; }

void hd_snapshot(snapshot_stream* s) {
    if (!s->loading) return smooth_snapshot(s, states[current], states[current]);
    hd_state& spare = states[1 - current];
    smooth_snapshot(s, spare, states[current]);
    if (!s->failed) current = 1 - current;
}
