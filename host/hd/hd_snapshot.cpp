// The HD section of the snapshot stream while the HD features are not built: written as
// their initial state (nothing saved, no lists, no background), read with every count
// checked and the contents dropped.
#include <cstdint>
#include <vector>

#include "host/hd/hd.h"
#include "runtime/snapshot.h"

namespace {
constexpr uint32_t MAX_RECORDS = 256, MAX_PIXELS = 65536, RECORD_BYTES = 20, BACKGROUND_BYTES = 92160;

void list(snapshot_stream* s) {
    uint32_t records = 0, pixels = 0;
    snapshot_u32(s, &records);
    snapshot_u32(s, &pixels);
    if (!s->loading) return;
    if (records > MAX_RECORDS || pixels > MAX_PIXELS) {
        s->failed = 1;
        return;
    }
    std::vector<uint8_t> skip(size_t(records) * RECORD_BYTES + size_t(pixels) * 6);
    snapshot_bytes(s, skip.data(), skip.size());
}
}  // namespace

void hd_snapshot(snapshot_stream* s) {
    uint8_t save_area[20] = {}, smooth_state[48] = {};
    uint32_t saved = 0, background_valid = 0;
    snapshot_bytes(s, save_area, sizeof save_area);
    snapshot_u32(s, &saved);
    snapshot_bytes(s, smooth_state, sizeof smooth_state);
    for (int i = 0; i < 3; i++) list(s);
    snapshot_u32(s, &background_valid);
    if (s->loading && background_valid) {
        std::vector<uint8_t> skip(BACKGROUND_BYTES);
        snapshot_bytes(s, skip.data(), skip.size());
    }
}
