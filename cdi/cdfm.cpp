/*
 * Serves guest file access on the disc, as plain reads and as a real-time play that advances one
 * sector per call. Starting a play stores the guest's control block and a sector range; each step
 * then reads a sector, tests it against the block's channel masks and passes it to the audio
 * decoder or into a guest buffer list. One play exists at a time for all paths, and it holds a
 * path index, so closing that path ends it. The control block and lists stay in guest memory and
 * are read again for each sector, so the guest can change them while the play runs.
 */
#include "cdi/cdfm.h"

#include <cstdio>
#include <cstring>

#include "cdi/audio.h"
#include "cdi/device_hooks.h"
#include "cdi/disc.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/log.h"
#include "runtime/options.h"
#include "runtime/os9_errors.h"
#include "runtime/snapshot.h"

namespace {

constexpr int CDFM_PATHS = 16;
constexpr uint32_t SECTOR_DATA = 2048;
constexpr uint32_t RAW_SECTOR = 2352;
// Start of the user data in a raw sector. Bytes 16 to 19 before it hold the file number, channel,
// submode and coding that play_sector sorts by.
constexpr uint32_t USER_DATA = 24;

// Submode bits.
constexpr uint8_t SM_EOR = 0x01, SM_VIDEO = 0x02, SM_AUDIO = 0x04, SM_DATA = 0x08, SM_TRIGGER = 0x10,
                  SM_FORM2 = 0x20, SM_EOF = 0x80;

// Play control block fields.
constexpr uint32_t PCB_STATUS = 0, PCB_SUBMODE = 1, PCB_SIGNAL = 2, PCB_RECORDS = 4, PCB_CHAN = 8, PCB_ACHAN = 12,
                   PCB_VIDEO_CIL = 14, PCB_AUDIO_CIL = 18, PCB_DATA_CIL = 22;
// Play control list fields.
constexpr uint32_t PCL_CTRL = 0, PCL_SUBMODE = 2, PCL_CODING = 3, PCL_SIGNAL = 4, PCL_NEXT = 6, PCL_BUF = 10,
                   PCL_SIZE = 14, PCL_CNT = 24;

// The position is in bytes from the start of the file; the file pointer refers to the disc's table
// and is not owned.
struct cdfm_path {
    int32_t in_use;
    const disc_file_entry* file;
    uint32_t position;
};

// Sector numbers count from the start of the file, and end_sector is the first one not to be
// played.
struct play_state {
    int32_t playing;
    int32_t path;
    uint32_t pcb;
    uint32_t next_sector;
    uint32_t end_sector;
    int32_t pid;
};

cdfm_path paths[CDFM_PATHS];
play_state play;

// Null for a handle that is out of range or closed; a negative handle arrives as a large unsigned
// number and fails the same test.
cdfm_path* path_at(uint32_t handle) {
    return handle < CDFM_PATHS && paths[handle].in_use ? &paths[handle] : nullptr;
}

// Rounds up, so 2,049 bytes take 2 sectors. The 64-bit sum keeps sizes near the 32-bit limit from
// wrapping.
uint32_t sector_count(const disc_file_entry* f) { return uint32_t((uint64_t(f->size) + 2047) / 2048); }

}  // namespace

void cdfm_reset() {
    for (cdfm_path& p : paths) p = cdfm_path{};
    play = play_state{};
}

// Gives the lowest free handle, or -1 both for an unknown name and for a full table.
int32_t cdfm_open(const char* name) {
    const disc_file_entry* f = disc_file_find(name);
    if (!f) {
        log_msg(1, "cdfm: file '%s' not found", name);
        return -1;
    }
    for (int h = 0; h < CDFM_PATHS; h++) {
        if (paths[h].in_use) continue;
        paths[h] = cdfm_path{1, f, 0};
        return h;
    }
    return -1;
}

// A bad handle is reported as end of file too. In both cases out_count is left untouched, so
// callers must look at the result first.
uint32_t cdfm_read(uint32_t handle, uint32_t guest_addr, uint32_t count, uint32_t* out_count) {
    cdfm_path* p = path_at(handle);
    if (!p || p->position >= p->file->size) return E_EOF;
    // Cut to what is left of the file; the check above guarantees that the subtraction does not
    // wrap.
    const uint32_t n = count < p->file->size - p->position ? count : p->file->size - p->position;
    uint8_t raw[RAW_SECTOR];
    for (uint32_t copied = 0; copied < n;) {
        disc_read_raw_sector(p->file->lsn + p->position / SECTOR_DATA, raw);
        const uint32_t offset = p->position % SECTOR_DATA;
        // Each pass stops at a sector boundary: 100 bytes from position 2,000 are read as 48 from
        // the first sector and 52 from the next.
        uint32_t chunk = SECTOR_DATA - offset;
        if (chunk > n - copied) chunk = n - copied;
        guest_write_block(guest_addr + copied, raw + USER_DATA + offset, chunk);
        p->position += chunk;
        copied += chunk;
    }
    *out_count = n;
    return 0;
}

uint32_t cdfm_seek(uint32_t handle, uint32_t position) {
    // Not checked against the file size; a position beyond the end makes the next read report end
    // of file.
    if (cdfm_path* p = path_at(handle)) p->position = position;
    return 0;
}

void cdfm_close(uint32_t handle) {
    if (!path_at(handle)) return;
    // The play stops without status or signal. It has to stop, because play_sector would use the
    // file pointer cleared below.
    if (play.playing && play.path == int32_t(handle)) play.playing = 0;
    paths[handle] = cdfm_path{};
}

uint32_t cdfm_size(uint32_t handle) {
    const cdfm_path* p = path_at(handle);
    return p ? p->file->size : 0;
}

uint32_t cdfm_position(uint32_t handle) {
    const cdfm_path* p = path_at(handle);
    return p ? p->position : 0;
}

uint32_t cdfm_getstat(uint32_t code) {
    if (code >= 0x3B && code <= 0x3D) return audio_getstat(code);
    log_msg(1, "cdfm: unknown getstat %x", code);
    return E_UNKSVC;
}

// Bit 0 of the status means finished and bit 7 finished with an error.
void play_finish(uint32_t error) {
    const uint32_t pcb = play.pcb;
    guest_wb(pcb + PCB_STATUS, guest_rb(pcb + PCB_STATUS) | 0x01 | (error ? 0x80 : 0));
    // Read before an error code overwrites the same field.
    const uint32_t sig = guest_rw(pcb + PCB_SIGNAL);
    if (error) guest_ww(pcb + PCB_SIGNAL, error);
    play.playing = 0;
    if (log_level >= 2) log_msg(2, "play finished (err %d), sig %u", int(error), sig);
    // The guest's own signal goes out, also when the field now holds the error.
    if (sig) device_queue_signal(uint32_t(play.pid), sig);
}

void play_deposit(uint32_t cil, int channel, const uint8_t* sector, uint32_t bytes, uint8_t submode,
                  uint8_t coding) {
    // A channel index list is an array of 4-byte list addresses, one per channel; zero means that
    // the channel's sectors are not wanted.
    const uint32_t slot = cil + 4 * uint32_t(channel);
    const uint32_t pcl = guest_rl(slot) & GUEST_ADDR_MASK;
    if (!pcl) return;
    // The bit is set below when a list fills. Finding it still set means that the guest has not
    // released the list, so the play ends instead of overwriting its data.
    if (guest_rb(pcl + PCL_CTRL) & 1) {
        log_msg(1, "play overrun on PCL %06x (chan %d)", pcl, channel);
        play_finish(E_OVERRUN);
        return;
    }
    guest_wb(pcl + PCL_SUBMODE, submode);
    guest_wb(pcl + PCL_CODING, coding);
    const uint32_t buf = guest_rl(pcl + PCL_BUF);
    uint32_t filled = guest_rl(pcl + PCL_CNT);
    // A list without a buffer receives no data and counts as full at once, so it is passed and its
    // signal sent for a single sector.
    if (buf) {
        guest_write_block(buf + filled, sector + USER_DATA, bytes);
        filled += bytes;
        guest_wl(pcl + PCL_CNT, filled);
    }
    // The count field is in bytes, the size field in sectors: with a size of 2 and 2,324 bytes
    // each, the second sector brings 4,648 / 2,324 = 2 and fills the list.
    const uint32_t sectors = filled / bytes;
    if (buf && sectors < guest_rl(pcl + PCL_SIZE)) return;
    // Full: the channel's next sector goes to the next list.
    guest_wb(pcl + PCL_CTRL, guest_rb(pcl + PCL_CTRL) | 1);
    guest_wl(slot, guest_rl(pcl + PCL_NEXT));
    const uint32_t sig = guest_rw(pcl + PCL_SIGNAL);
    if (log_level >= 2)
        log_msg(2, "PCL %06x full (%u sectors, buf %06x), sig %u", pcl, sectors, buf & GUEST_ADDR_MASK, sig);
    if (sig) device_queue_signal(uint32_t(play.pid), sig);
}

void play_sector() {
    if (!play.playing) return;
    // Reaching the end of the range without an end-of-file mark is a normal finish.
    if (play.next_sector >= play.end_sector) {
        play_finish(0);
        return;
    }
    cdfm_path& p = paths[play.path];
    const disc_file_entry* f = p.file;
    uint8_t raw[RAW_SECTOR];
    const uint32_t index = play.next_sector;
    disc_read_raw_sector(f->lsn + index, raw);
    // Keeps the path in step, so a plain read or a new play continues after this sector.
    p.position = (index + 1) * SECTOR_DATA;
    // Advanced before the filters below, so a sector that is passed over is not read again.
    play.next_sector = index + 1;
    const uint8_t fnum = raw[16], channel = raw[17] & 0x1F, submode = raw[18], coding = raw[19];
    if (log_level >= 3)
        log_msg(3, "  sector %u fn %u ch %u sm %02x ci %02x", index, fnum, channel, submode, coding);
    // Sectors of other files may be interleaved with this one; they use up a step and change
    // nothing in the control block.
    if (fnum != f->fnum) return;

    const uint32_t pcb = play.pcb;
    const uint32_t bit = 1u << channel;
    auto mark = [&] {
        // Keeps only the finished bit, dropping an error left in the status.
        guest_wb(pcb + PCB_STATUS, guest_rb(pcb + PCB_STATUS) & 1);
        guest_wb(pcb + PCB_SUBMODE, submode);
    };
    auto signal_pcb = [&] {
        const uint32_t sig = guest_rw(pcb + PCB_SIGNAL);
        if (sig) device_queue_signal(uint32_t(play.pid), sig);
    };
    if (guest_rl(pcb + PCB_CHAN) & bit) {
        mark();
        if (submode & (SM_VIDEO | SM_AUDIO | SM_DATA)) {
            const bool audio = submode & SM_AUDIO;
            // The direct audio mask is a 16-bit word, so only channels 0 to 15 can be routed to
            // the decoder.
            if (audio && channel < 16 && (guest_rw(pcb + PCB_ACHAN) & bit)) {
                audio_decode_sector(raw);
            } else {
                const uint32_t cil = guest_rl(pcb + ((submode & SM_VIDEO) ? PCB_VIDEO_CIL
                                                     : audio             ? PCB_AUDIO_CIL
                                                                         : PCB_DATA_CIL)) &
                                     GUEST_ADDR_MASK;
                if (cil && (!audio || channel < 16)) {
                    // Form 1 sectors carry 2,048 bytes. In form 2, audio has 2,304, which is 18
                    // groups of 128, and other data 2,324.
                    const uint32_t bytes = !(submode & SM_FORM2) ? 2048 : audio ? 2304 : 2324;
                    play_deposit(cil, channel, raw, bytes, submode, coding);
                    // An overrun has already finished the play and sent its signal; going on could
                    // finish it twice.
                    if (!play.playing) return;
                }
            }
        }
        if (submode & SM_EOR) {
            uint32_t records = guest_rl(pcb + PCB_RECORDS);
            // Tested before the decrement, which would wrap a zero count to a huge one.
            if (records == 0) {
                play_finish(0);
                return;
            }
            guest_wl(pcb + PCB_RECORDS, --records);
            // A count of 1 ends at the first end-of-record mark. play_finish sends the block's
            // signal, so the code returns before signal_pcb could send it again.
            if (records == 0) {
                play_finish(0);
                return;
            }
        }
        if (submode & (SM_EOR | SM_TRIGGER)) signal_pcb();
        // Also ends the play when the count is zero without an end-of-record mark, for instance
        // because the guest cleared it.
        if (guest_rl(pcb + PCB_RECORDS) == 0) {
            play_finish(0);
            return;
        }
    } else if (submode & SM_TRIGGER) {
        mark();
        signal_pcb();
    }
    // Checked last, so the final sector is delivered before the play ends; it applies to
    // unselected channels as well.
    if (submode & SM_EOF) play_finish(0);
}

// The candidate return addresses on the guest stack, for the busy message.
static void stack_candidates(char* out, size_t size) {
    const dispatch_header& h = dispatch_header_info();
    size_t len = 0;
    out[0] = 0;
    // Looks at 80 bytes of stack in steps of 2, as return addresses may lie on any word boundary.
    // The limit of 200 leaves room in the caller's 256-byte buffer for the last entry.
    for (uint32_t i = 0; i < 40 && len < 200; i++) {
        const uint32_t v = guest_rl(cpu.a[7] + 2 * i);
        // Instructions start at even addresses, so odd values and those outside the code range are
        // no return addresses.
        if ((v & 1) || v < h.lowest_pc || v >= h.end_pc) continue;
        int w = std::snprintf(out + len, size - len, " %06x", v);
        if (w > 0) len += size_t(w);
    }
}

static uint32_t ss_play(uint32_t handle) {
    cdfm_path* p = path_at(handle);
    if (!p) return E_BPNUM;
    const uint32_t pcb = cpu.a[0] & GUEST_ADDR_MASK;
    if (play.playing) {
        char candidates[256];
        stack_candidates(candidates, sizeof candidates);
        log_msg(1, "SS_Play while busy (old pcb %06x %s, new pcb %06x %s):%s", play.pcb, paths[play.path].file->name,
                pcb, p->file->name, candidates);
    }
    // Starts at the sector holding the position: byte 5,000 gives sector 2, and the play begins at
    // that sector's start.
    play = play_state{1, int32_t(handle), pcb, p->position / SECTOR_DATA, sector_count(p->file),
                      int32_t(device_caller_pid())};
    // Clears a finished bit left from an earlier play, which the guest could take for the end of
    // this one.
    guest_wb(pcb + PCB_STATUS, 0);
    guest_wb(pcb + PCB_SUBMODE, 0);
    if (log_level >= 2) {
        log_msg(2, "SS_Play %s pcb %06x from sector %u chan %08x achan %04x rec %u", p->file->name, pcb,
                play.next_sector, guest_rl(pcb + PCB_CHAN), guest_rw(pcb + PCB_ACHAN), guest_rl(pcb + PCB_RECORDS));
        const struct {
            const char* kind;
            uint32_t field;
            int channels;
        } lists[] = {{"video", PCB_VIDEO_CIL, 32}, {"audio", PCB_AUDIO_CIL, 16}, {"data", PCB_DATA_CIL, 32}};
        for (const auto& l : lists) {
            const uint32_t cil = guest_rl(pcb + l.field) & GUEST_ADDR_MASK;
            if (!cil) continue;
            for (int j = 0; j < l.channels; j++) {
                const uint32_t pcl = guest_rl(cil + 4 * uint32_t(j)) & GUEST_ADDR_MASK;
                if (!pcl) continue;
                log_msg(2, "  %s cil %06x chan %d -> pcl %06x ctrl %02x buf %06x sz %u cnt %u nxt %06x sig %u", l.kind,
                        cil, j, pcl, guest_rb(pcl + PCL_CTRL), guest_rl(pcl + PCL_BUF) & GUEST_ADDR_MASK,
                        guest_rl(pcl + PCL_SIZE), guest_rl(pcl + PCL_CNT), guest_rl(pcl + PCL_NEXT) & GUEST_ADDR_MASK,
                        guest_rw(pcl + PCL_SIGNAL));
            }
        }
    }
    return 0;
}

// Codes for sound go on to the audio processor; unlike cdfm_seek, the position call here reports a
// bad path.
uint32_t cdfm_setstat(uint32_t handle, uint32_t code) {
    switch (code) {
    case 0x2D: return ss_play(handle);
    case 0x30:
        if (!path_at(handle)) return E_BPNUM;
        paths[handle].position = cpu.d[2];
        return 0;
    case 0x31:
        // Without a play there is nothing to abort and the call succeeds. Otherwise the abort code
        // goes into the control block, not into the result.
        if (play.playing) {
            if (log_level >= 2) log_msg(2, "SS_Abort");
            play_finish(E_ABORT);
        }
        return 0;
    case 0x33:
    case 0x36:
    case 0x37:
    case 0x38:
    case 0x39: log_msg(1, "cdfm setstat %x ignored", code); return 0;
    case 0x3B:
    case 0x3C:
    case 0x3D: return audio_setstat(code);
    default: log_msg(1, "cdfm: unknown setstat %x", code); return E_UNKSVC;
    }
}

// ---- snapshot section ----

void cdfm_snapshot(snapshot_stream* s) {
    // Files are stored by their index in the disc table, since a pointer would not hold in another
    // run.
    struct stored_path {
        int32_t in_use, file_index;
        uint32_t position;
    } stored[CDFM_PATHS];
    // Loading works on this copy, so the live play is untouched until all checks have passed.
    play_state st = play;
    const int files = disc_file_count();
    if (!s->loading) {
        for (int h = 0; h < CDFM_PATHS; h++) {
            // Stays -1 for a path without a file, and loading turns it back into a null pointer.
            int32_t index = -1;
            for (int i = 0; i < files && paths[h].file; i++)
                if (disc_file_at(i) == paths[h].file) index = i;
            stored[h] = {paths[h].in_use, index, paths[h].position};
        }
    }
    for (stored_path& p : stored) {
        snapshot_i32(s, &p.in_use);
        snapshot_i32(s, &p.file_index);
        snapshot_u32(s, &p.position);
    }
    snapshot_i32(s, &st.playing);
    snapshot_i32(s, &st.path);
    snapshot_u32(s, &st.pcb);
    snapshot_u32(s, &st.next_sector);
    snapshot_u32(s, &st.end_sector);
    snapshot_i32(s, &st.pid);
    if (!s->loading) return;

    // A path in use needs a file of the table; the play needs a path in use.
    bool ok = !s->failed;
    for (const stored_path& p : stored) {
        if (p.in_use == 1)
            ok = ok && p.file_index >= 0 && p.file_index < files && disc_file_at(p.file_index);
        else
            ok = ok && p.in_use == 0 && p.file_index < files;
    }
    ok = ok && (st.playing == 0 || st.playing == 1) && st.path >= 0 && st.path < CDFM_PATHS;
    // The range of the path index is tested just before, and the short circuit keeps a bad index
    // from reaching the array.
    ok = ok && (!st.playing || stored[st.path].in_use);
    if (!ok) {
        s->failed = 1;
        return;
    }
    for (int h = 0; h < CDFM_PATHS; h++)
        paths[h] = {stored[h].in_use, stored[h].file_index >= 0 ? disc_file_at(stored[h].file_index) : nullptr,
                    stored[h].position};
    play = st;
}
