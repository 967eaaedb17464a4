// Quick saves, the load backup and run-ahead, all on one snapshot stream format.
#pragma once
#include <cstdint>

#include "runtime/cpu.h"

struct snapshot_stream;

// The longest file a valid save can be: the frame's own fields and all of guest memory,
// the audio section's two sound-map frame blocks at the most its checks let through
// (2^26 + 1 frames of 4 bytes each), and 128 MiB for every other section (the video
// tables come to about 70 MB at most, the kernel's largest free list to under 4 MB, the
// HD lists, the stream ring and the rest to a few MB more). A longer file is refused
// before it is read.
constexpr uint64_t QUICK_SAVE_MAX_BYTES =
    120 + uint64_t(GUEST_RAM_SIZE) + 2 * 4 * ((uint64_t(1) << 26) + 1) + (uint64_t(128) << 20);

// Request bits, bit n set by request_action (n): 1 save, 2 load, 3 next slot,
// 4 invincibility, 5 sprite interpolation, 6 run-ahead.
enum pending_action : int {
    action_save = 1,
    action_load = 2,
    action_next_slot = 3,
    action_invincibility = 4,
    action_interpolation = 5,
    action_run_ahead = 6,
};
extern uint32_t pending_actions;
extern int32_t quick_slot;  // 1-10

// The whole machine, saved or loaded by the stream's direction; the program registers it
// (it knows every section, app/machine.h).
extern void (*machine_snapshot)(snapshot_stream* s);
void request_action(int n);
// No requests, slot 1, nothing deferred.
void quicksave_reset();
// Handles hot-key requests after a field, outside nested run loops and run-ahead.
void handle_pending_actions();
// From the input poll: while a child exists or the run loop is nested the pending actions
// wait, so a save or a load asked then is refused at once and a slot step taken at once;
// none of them is left to be carried out after the child.
void handle_requests_beside_child();
void quick_load();
void load_slot_at_start(int slot);
// 1 when the run-ahead pass will present this field, else 0 (end_of_field presents).
int defer_present();
// defer_present's answer without deferring: asked before the field runs.
int run_ahead_presents();
// During a pass: 1 when the field about to run is its last, the one it presents.
int run_ahead_last_field();
// "<saves>/quicksave_NN.sav".
void quick_slot_path(int slot, char* out, unsigned size);
