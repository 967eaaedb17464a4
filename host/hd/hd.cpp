#include "host/hd/hd.h"

#include "cdi/device_hooks.h"
#include "runtime/hooks.h"

namespace {
// Nothing is captured, interpolated or kept alive until the features are built.
int no_capture() { return 0; }
void no_capture_end(int) {}
int not_set() { return 0; }
void nothing() {}
}  // namespace

const hd_calls hd_features = {no_capture, no_capture_end, not_set, nothing, nothing, hd_snapshot};

void hd_connect() {
    core_hooks.capture_begin = hd_features.capture_begin;
    core_hooks.capture_end = hd_features.capture_end;
    device_front.bonus_static_set = hd_features.bonus_static_set;
    device_front.smooth_frame = hd_features.smooth_frame;
    device_front.invincible_update = hd_features.invincible_update;
}
