// Quick saves, run-ahead and the snapshot stream.
#pragma once
#include <cstdint>

// Handles hot-key requests after a field, outside nested run loops and run-ahead.
void handle_pending_actions();

// Request bits, bit n set by request_action (n): 1 save, 2 load, 3 next slot,
// 4 invincibility, 5 sprite interpolation, 6 run-ahead.
extern uint32_t pending_actions;
void request_action(int n);
// 1 when the run-ahead pass will present this field, else 0 (end_of_field presents).
int defer_present();
