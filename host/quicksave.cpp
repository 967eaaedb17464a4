/*
 * Saves and restores the whole machine through one registered callback, machine_snapshot, for slot
 * files, for the backup taken before a load and for run-ahead. Requests gather as bits in
 * pending_actions until handle_pending_actions carries them out: slot step, save and load first,
 * then the toggles, then the run-ahead pass. That pass runs only when defer_present has been
 * called before it and has set deferred, and it then owes the screen the picture.
 */
#include "host/quicksave.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cdi/video.h"
#include "runtime/file_replace.h"
#include "host/frontend.h"
#include "host/osd.h"
#include "os9/os9.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/host_file.h"
#include "runtime/log.h"
#include "runtime/options.h"
#include "runtime/run_state.h"
#include "runtime/snapshot.h"
#include "runtime/folders.h"
#include "variant/variant.h"

int32_t quick_slot = 1;
uint32_t pending_actions;
void (*machine_snapshot)(snapshot_stream* s);

namespace {
uint32_t deferred;
// video_field_count when the running run-ahead pass has run its fields.
uint32_t pass_end;
snapshot_stream quick_stream, load_stream, load_backup, run_ahead_stream;

// Kept apart so that quick_load calls a slot empty only when no file could be opened there.
enum class file_read { missing, not_a_save, done };

// On done the stream is rewound for reading, but its content is still unchecked: machine_snapshot
// finds a bad save and sets failed.
file_read read_file(const char* path, snapshot_stream* s) {
    bool not_regular = false;
    FILE* f = open_regular_file(path, "rb", &not_regular);
    if (!f) return not_regular ? file_read::not_a_save : file_read::missing;
    std::error_code ec;
    uintmax_t length = std::filesystem::file_size(path, ec);
    // If the length can't be had, ec is set and the byte count in the loop does the refusing.
    bool too_long = !ec && length > QUICK_SAVE_MAX_BYTES;
    snapshot_begin_save(s);
    uint8_t buf[65536];
    for (size_t n; !too_long && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
        // The file may have grown since its length was taken.
        too_long = s->size + n > QUICK_SAVE_MAX_BYTES;
        if (!too_long) snapshot_bytes(s, buf, n);
    }
    std::fclose(f);
    if (too_long) {
        snapshot_begin_save(s);
        return file_read::not_a_save;
    }
    snapshot_rewind(s);
    return file_read::done;
}

bool slot_exists(int slot) {
    char path[600];
    quick_slot_path(slot, path, sizeof path);
    // Something that is no save still fills the slot.
    bool not_regular = false;
    FILE* f = open_regular_file(path, "rb", &not_regular);
    if (!f) return not_regular;
    std::fclose(f);
    return true;
}

// Depth 0, before any run loop, is refused too, so load_slot_at_start raises run_depth around its
// call.
bool nested_or_child() { return run_depth != 1 || os9_child_exists(); }

void quick_save() {
    if (nested_or_child()) {
        show_osd_message("Can't save now");
        return;
    }
    snapshot_begin_save(&quick_stream);
    machine_snapshot(&quick_stream);
    char path[600];
    quick_slot_path(quick_slot, path, sizeof path);
    if (replace_file(path, quick_stream.data, quick_stream.size) == 0) {
        show_osd_message("Saved slot %d", quick_slot);
        return;
    }
    log_msg(1, "Quick-save file %s: saving it failed: %s", path, replace_failure_reason());
    show_osd_message("Slot %d: save failed", quick_slot);
}

}  // namespace

void quick_slot_path(int slot, char* out, unsigned size) { std::snprintf(out, size, "%s/quicksave_%02d.sav", saves_dir, slot); }

void quicksave_reset() {
    pending_actions = 0;
    quick_slot = 1;
    deferred = 0;
    pass_end = 0;
}

// Numbers outside 1 to 31 are dropped, as a shift by 32 or more is undefined. Asking twice before
// the bits are taken counts once.
void request_action(int n) {
    if (n > 0 && n < 32) pending_actions |= 1u << n;
}

void quick_load() {
    if (nested_or_child()) {
        show_osd_message("Can't load now");
        return;
    }
    char path[600];
    quick_slot_path(quick_slot, path, sizeof path);
    file_read got = read_file(path, &load_stream);
    if (got == file_read::missing) {
        show_osd_message("Slot %d is empty", quick_slot);
        return;
    }
    if (got == file_read::not_a_save) {
        show_osd_message("Slot %d: not a valid save", quick_slot);
        return;
    }
    // A bad file shows itself only while it is being applied, when part of the machine may already
    // be overwritten, so the present state is kept to be put back.
    snapshot_begin_save(&load_backup);
    machine_snapshot(&load_backup);
    machine_snapshot(&load_stream);
    if (load_stream.failed) {
        snapshot_rewind(&load_backup);
        machine_snapshot(&load_backup);
        show_osd_message("Slot %d: not a valid save", quick_slot);
    } else {
        show_osd_message("Loaded slot %d", quick_slot);
    }
}

void load_slot_at_start(int slot) {
    if (slot < 1 || slot > 10) return;
    quick_slot = slot;
    run_depth = 1;
    quick_load();
    run_depth = 0;
}

int run_ahead_presents() { return run_ahead_frames > 0 && run_depth == 1 && !os9_child_exists(); }

// The signed difference stays right when the 32-bit count wraps. With the count at 100 and 2
// frames, pass_end is 102: at 100 the difference is -1, at 101 it is 0, the last field.
int run_ahead_last_field() { return int32_t(video_field_count + 1 - pass_end) >= 0; }

int defer_present() {
    if (run_ahead_presents()) {
        deferred = 1;
        return 1;
    }
    return 0;
}

namespace {
constexpr uint32_t slot_save_load_bits = 1u << action_next_slot | 1u << action_save | 1u << action_load;

// The first three requests, in their order; true when a load was asked.
bool slot_save_load(uint32_t bits) {
    // The slot moves first, so a save or load asked together with it uses the new slot. 9 goes to
    // 10, and 10 back to 1.
    if (bits & (1u << action_next_slot)) {
        quick_slot = quick_slot % 10 + 1;
        show_osd_message("Slot %d%s", quick_slot, slot_exists(quick_slot) ? "" : " (empty)");
    }
    if (bits & (1u << action_save)) quick_save();
    if (bits & (1u << action_load)) quick_load();
    return bits & (1u << action_load);
}
}  // namespace

void handle_requests_beside_child() {
    if (run_depth <= 1 && !os9_child_exists()) return;
    uint32_t bits = pending_actions & slot_save_load_bits;
    // The toggles keep their bits and wait for handle_pending_actions.
    pending_actions &= ~slot_save_load_bits;
    slot_save_load(bits);
}

void handle_pending_actions() {
    uint32_t bits = pending_actions;
    // Cleared before the work, so a request made during the run-ahead fields is kept for the next
    // call.
    pending_actions = 0;
    bool loaded = slot_save_load(bits);
    if (bits & (1u << action_invincibility)) {
        invincible_enabled = !invincible_enabled;
        show_osd_message("Invincibility %s", invincible_enabled ? "on" : "off");
    }
    if (bits & (1u << action_interpolation)) {
        // A negative mode means not chosen yet; the default must be filled in first, or the
        // negation would give 0 whatever it is.
        if (interpolation_mode < 0) interpolation_mode = interpolation_default();
        interpolation_mode = !interpolation_mode;
        show_osd_message("Sprite interpolation %s", interpolation_mode ? "on" : "off");
    }
    if (bits & (1u << action_run_ahead)) {
        run_ahead_frames = (run_ahead_frames + 1) % 4;
        if (run_ahead_frames == 0) show_osd_message("Run-ahead off");
        else show_osd_message("Run-ahead %d frame%s", run_ahead_frames, run_ahead_frames > 1 ? "s" : "");
    }
    if (deferred) {
        deferred = 0;
        // A load that was refused or failed counts here as well.
        if (loaded) {
            present_frame(frame_buffer, FRAME_WIDTH, FRAME_HEIGHT);
            return;
        }
        snapshot_begin_save(&run_ahead_stream);
        machine_snapshot(&run_ahead_stream);
        speculative = 1;
        // Set before the fields run, because run_ahead_last_field compares against it. If the
        // toggle above has just made run_ahead_frames 0, the pass asks for no fields and the
        // deferred picture is still presented.
        pass_end = video_field_count + uint32_t(run_ahead_frames);
        run_guest_frames(run_ahead_frames);
        speculative = 0;
        present_frame(frame_buffer, FRAME_WIDTH, FRAME_HEIGHT);
        snapshot_rewind(&run_ahead_stream);
        machine_snapshot(&run_ahead_stream);
        // The true state is gone if the restore fails, so the program can't go on.
        if (run_ahead_stream.failed) fatal_error("run-ahead: snapshot restore failed");
    }
}
