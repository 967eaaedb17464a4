/*
 * Gathers the HD features' functions in one constant table, from which hd_connect copies all but
 * snapshot and reset into the hook tables.
 */
#include "host/hd/hd.h"

#include "cdi/device_hooks.h"
#include "host/hd/hd_state.h"
#include "runtime/hooks.h"

namespace {
void reset() {
    smooth_reset_all();
    hd_state& h = hd_now();
    // The saved hazard words are dropped, not written back to guest memory; the next
    // invincible_apply(1) in a started game saves them afresh.
    h.words_saved = 0;
    for (uint16_t& w : h.saved_words) w = 0;
}
}  // namespace

const hd_calls hd_features = {smooth_capture_begin, smooth_capture_end, bonus_static_set, smooth_frame,
                              invincible_update,    hd_snapshot,        reset};

void hd_connect() {
    core_hooks.capture_begin = hd_features.capture_begin;
    core_hooks.capture_end = hd_features.capture_end;
    device_front.bonus_static_set = hd_features.bonus_static_set;
    device_front.smooth_frame = hd_features.smooth_frame;
    device_front.invincible_update = hd_features.invincible_update;
}
