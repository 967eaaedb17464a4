/*
 * Turns guest sound maps and real-time disc sectors into 44.1 kHz stereo frames for the host. Time
 * is counted in output samples derived from the guest cycle counter, and `rendered` marks how far
 * the mix has gone, so a start, a stop or a change of attenuation first renders up to the present.
 * A map is decoded whole into a playback record, with one more request waiting behind it; sectors
 * pass through a ring that is read only where no map sounds. The pump settles map ends, renders to
 * now and hands the batch over. Snapshots load into a separate section that is checked before it
 * replaces the live state.
 */
#include "cdi/audio.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cdi/adpcm.h"
#include "cdi/device_hooks.h"
#include "runtime/cpu.h"
#include "runtime/log.h"
#include "runtime/options.h"
#include "runtime/os9_errors.h"
#include "runtime/snapshot.h"

void (*audio_push_tap)(const int16_t* frames, size_t count);

namespace {

constexpr int MAP_SLOTS = 32;
// Marks a map without a restored loop count. Real counts run from -1 to 65,534, so it cannot clash
// with one.
constexpr int32_t NO_SAVED_LOOPS = 0x7fffffff;
// About 186 ms of output; frames rendered beyond this before the next pump are dropped.
constexpr int32_t SUBMIT_FRAMES = 8192;
// Half a second: the pump skips the oldest stream frames above this backlog, which bounds the
// delay.
constexpr int32_t RING_TRIM_BACKLOG = 22050;
constexpr int MAP_DESCRIPTOR_BYTES = 48;

// Host side of a map. The loop count lives in the guest descriptor and is read from there when
// needed, so guest writes to it take effect.
struct sound_map {
    int32_t in_use;
    int32_t coding;
    int32_t groups;
    uint32_t descriptor;
    uint32_t buffer;
    int32_t saved_loops;
};

// One playing of a map. It sounds over output samples start to start + count - 1, and the record
// owns its frame block.
struct sm_playback {
    int32_t active;
    int32_t slot;
    uint32_t status_block;
    int16_t* frames;  // count + 1 stereo frames, or null
    int32_t count;
    int64_t start;  // output sample index of frame 0
    int32_t pid;
    int32_t remaining_loops;  // -1 forever
};

sound_map maps[MAP_SLOTS];
// A queued record holds just the request; its map is decoded into `playing` at the switch, so
// sound data written until then is heard.
sm_playback playing, queued;
// L->L, L->R, R->R, R->L in dB.
int32_t attenuation[4];
// Kept apart because each ADPCM sample is predicted from the two before it: a sector decoded while
// a map plays must not disturb the map's prediction.
adpcm_state map_history, stream_history;
int16_t ring_storage[2 * STREAM_RING_FRAMES];
stream_ring ring{ring_storage, 0, 0};
stream_resampler resampler;
int16_t submit[2 * SUBMIT_FRAMES];
int32_t submit_count;
// Index of the next output sample to produce; those below it are already mixed or dropped.
int64_t rendered;

const uint8_t type_coding[6] = {0x10, 0x11, 0x00, 0x01, 0x04, 0x05};

inline uint16_t d_word(int r) { return uint16_t(cpu.d[r]); }
// 0xffff means forever and becomes -1; other values pass unchanged.
inline int32_t loops_field(uint32_t v) { return v == 0xffff ? -1 : int32_t(v); }
inline int32_t descriptor_loops(const sound_map& m) { return loops_field(guest_rw(m.descriptor + 6)); }
// Id 0 is refused because slot 0 is never handed out.
inline bool valid_map(uint32_t id) { return id >= 1 && id < MAP_SLOTS && maps[id].in_use; }

// Clearing the pointer lets a second release do nothing, as free accepts null.
void release_frames(sm_playback* r) {
    std::free(r->frames);
    r->frames = nullptr;
}

}  // namespace

// Computed afresh from the counter and rounded down, so rounding errors do not add up over time.
// sm_end_cycle is its inverse and rounds up to match.
int64_t audio_now() { return cpu.counter * OUTPUT_RATE / GUEST_CLOCK_HZ; }

// Decodes the slot's whole map into the record's frame block, converted to 44.1 kHz.
static void sm_decode(sm_playback* record, int slot, int keep) {
    // With keep 0 the decoder starts from silence; with keep 1 it carries on from the last decoded
    // sample, so a loop or a switch joins without a break in the prediction.
    const sound_map& m = maps[slot];
    if (!keep) map_history = adpcm_state{};
    static std::vector<int16_t> left, right;
    // Sized for the coding with the most frames per group, so the decoder cannot run past the
    // scratch buffers whatever the map's coding.
    const size_t max_frames = size_t(m.groups) * ADPCM_MAX_GROUP_FRAMES;
    if (left.size() < max_frames) {
        left.resize(max_frames);
        right.resize(max_frames);
    }
    int64_t n = 0;
    uint8_t group[ADPCM_GROUP_BYTES];
    for (int g = 0; g < m.groups; g++) {
        guest_read_block(m.buffer + uint32_t(g) * ADPCM_GROUP_BYTES, group, sizeof group);
        n += adpcm_decode_group(group, uint32_t(m.coding), &map_history, left.data() + n, right.data() + n);
    }
    const int rate = adpcm_rate(uint32_t(m.coding));
    // One 4-bit stereo group at 37,800 Hz gives 112 input frames, and 112 * 44,100 / 37,800 is
    // 130.67, so 130 output frames.
    const int64_t frames = adpcm_map_frames(n, rate);
    release_frames(record);
    // Four bytes per stereo frame, plus one zeroed frame beyond count. The snapshot stores the
    // same count + 1 frames, so the two sizes must stay in step.
    record->frames = static_cast<int16_t*>(std::calloc(size_t(frames + 1), 4));
    if (!record->frames) fatal_error("out of memory for a sound map");
    adpcm_resample_map(left.data(), right.data(), n, rate, record->frames);
    record->count = int32_t(frames);
    // The checksum reads the whole map from guest memory a second time, so it is kept to the
    // verbose log level.
    if (log_level >= 2) {
        uint32_t ck = 0;
        for (uint32_t i = 0; i < uint32_t(m.groups) * ADPCM_GROUP_BYTES; i++) ck = ck * 31 + guest_rb(m.buffer + i);
        log_msg(2, "sm_decode id %d cyc %lld rendered %lld ck %08x cont %d", slot, (long long)cpu.counter,
                (long long)rendered, ck, keep);
    }
}

// Nothing is rendered here; the sector only fills the ring. A 4-bit stereo sector at 37,800 Hz
// holds 18 * 112 = 2,016 frames, which become about 2,352 output frames.
void audio_decode_sector(const uint8_t* sector) {
    const uint32_t coding = sector[19];
    int16_t left[SECTOR_GROUPS * ADPCM_MAX_GROUP_FRAMES];
    int16_t right[SECTOR_GROUPS * ADPCM_MAX_GROUP_FRAMES];
    int n = 0;
    for (int g = 0; g < SECTOR_GROUPS; g++)
        n += adpcm_decode_group(sector + SECTOR_AUDIO_OFFSET + g * ADPCM_GROUP_BYTES, coding, &stream_history,
                                left + n, right + n);
    adpcm_resample_stream(&resampler, left, right, n, adpcm_rate(coding), &ring);
}

// Does not move on to the next map by itself: past the end of the playing map it falls through to
// the stream. Callers must therefore settle map ends with sm_check_end before rendering beyond
// one.
void audio_render(int64_t target) {
    if (target <= rendered) return;
    // One set of gains serves the whole span, which is why sc_atten renders up to now before it
    // changes them.
    const mix_gains g = adpcm_gains(attenuation[0], attenuation[1], attenuation[2], attenuation[3]);
    for (int64_t p = rendered; p < target; p++) {
        int32_t l = 0, r = 0;
        // A sounding map takes precedence and leaves the ring unread, so stream frames wait until
        // it is over. With neither source the frame is silence.
        if (playing.active && p >= playing.start && p < playing.start + playing.count) {
            const int16_t* f = playing.frames + 2 * (p - playing.start);
            l = f[0];
            r = f[1];
        } else if (ring.read != ring.write) {
            l = ring.frames[2 * ring.read];
            r = ring.frames[2 * ring.read + 1];
            ring.read = (ring.read + 1) % STREAM_RING_FRAMES;
        }
        // A full batch drops the frame, but the source has already advanced and `rendered` still
        // reaches the target, so sound stays aligned with guest time.
        if (submit_count < SUBMIT_FRAMES) {
            adpcm_mix(g, l, r, &submit[2 * submit_count], &submit[2 * submit_count + 1]);
            submit_count++;
        }
    }
    rendered = target;
}

void audio_reset() {
    for (sound_map& m : maps) m = sound_map{};
    // The blocks must go before the records are cleared, or their pointers would be lost.
    release_frames(&playing);
    release_frames(&queued);
    playing = sm_playback{};
    queued = sm_playback{};
    // Straight stereo: left to left and right to right at 0 dB, both cross paths at 255, which
    // mutes them.
    attenuation[0] = 0;
    attenuation[1] = 255;
    attenuation[2] = 0;
    attenuation[3] = 255;
    map_history = stream_history = adpcm_state{};
    std::memset(ring_storage, 0, sizeof ring_storage);
    ring.read = ring.write = 0;
    resampler = stream_resampler{};
    submit_count = 0;
    rendered = 0;
}

void audio_init() {
    audio_reset();
    device_front.audio_open(OUTPUT_RATE);
}

// A zero status block means that nobody is waiting, so neither bit nor signal is given. Otherwise
// bit 0 of the status word's low byte is set, and the word at offset 2 names the signal, zero for
// none.
void sm_complete(uint32_t status_block, uint32_t pid) {
    if (!status_block) return;
    guest_wb(status_block + 1, guest_rb(status_block + 1) | 1);
    uint32_t sig = guest_rw(status_block + 2);
    if (sig) device_queue_signal(pid, sig);
}

int64_t sm_end_cycle() {
    if (!playing.active) return INT64_MAX;
    // Rounded up to the first cycle at which audio_now reaches the end. Rounded down, the check
    // could run one sample early, find the map still playing and return.
    return ((playing.start + playing.count) * GUEST_CLOCK_HZ + OUTPUT_RATE - 1) / OUTPUT_RATE;
}

// The slot must already be validated. Either starts the map at the current sample or, while
// another plays, leaves it waiting for that map's end.
uint32_t sm_play(int slot, uint32_t status_block) {
    if (status_block) guest_ww(status_block, 0);
    const int32_t loops = descriptor_loops(maps[slot]);
    if (playing.active) {
        // There is room for one waiting map. A newer request displaces it, and the displaced one
        // is reported complete so that its caller is not left waiting.
        if (queued.active) {
            queued.active = 0;
            sm_complete(queued.status_block, uint32_t(queued.pid));
        }
        queued.active = 1;
        queued.slot = slot;
        queued.status_block = status_block;
        queued.pid = int32_t(device_caller_pid());
        // Provisional: the switch in sm_check_end reads the count from the descriptor again.
        queued.remaining_loops = loops;
        if (log_level >= 2) log_msg(2, "SM_Out %d queued", slot);
        return 0;
    }
    const int64_t now = audio_now();
    // Samples before this moment belong to the stream or to silence, so they are mixed before the
    // record changes.
    audio_render(now);
    playing.slot = slot;
    playing.status_block = status_block;
    playing.pid = int32_t(device_caller_pid());
    playing.remaining_loops = loops;
    sm_decode(&playing, slot, 0);
    playing.active = 1;
    playing.start = now;
    if (log_level >= 2) log_msg(2, "SM_Out %d start (%d samples)", slot, playing.count);
    // Brings the deadline forward to the map's end if that comes sooner, and never postpones an
    // earlier one.
    if (sm_end_cycle() < cpu.deadline) cpu.deadline = sm_end_cycle();
    return 0;
}

// Ends both records at the current sample, the queued one completing first. The playing record's
// frame block stays allocated until the next decode, reset or load.
void sm_stop() {
    if (log_level >= 2) log_msg(2, "SM_Off");
    audio_render(audio_now());
    if (queued.active) {
        queued.active = 0;
        sm_complete(queued.status_block, uint32_t(queued.pid));
    }
    if (playing.active) {
        playing.active = 0;
        sm_complete(playing.status_block, uint32_t(playing.pid));
    }
}

// The loop catches up when several ends have passed since the last call. Each follower starts at
// the previous end, not at the present time, so maps join without a gap. A count of 2 gives three
// playings: the first end lowers it to 1, the second to 0, the third finishes.
void sm_check_end() {
    while (playing.active) {
        const int64_t end = playing.start + playing.count;
        if (audio_now() < end) return;
        // The tail must be mixed while the record still describes the old playing.
        audio_render(end);
        bool ends = playing.remaining_loops == 0;
        if (!ends) {
            // Read again at each end, so a guest that writes 0 here stops the loop after the
            // current pass, even one set to run forever.
            const int32_t loops = descriptor_loops(maps[playing.slot]);
            if (loops == 0) {
                playing.remaining_loops = 0;
                ends = true;
            } else if (queued.active) {
                ends = true;
            } else {
                if (playing.remaining_loops > 0) playing.remaining_loops--;
                // Decoded anew from guest memory, so changes the guest made to the buffer are
                // heard in this pass.
                sm_decode(&playing, playing.slot, 1);
                playing.start = end;
                if (playing.count > 0) continue;
                // A map that decodes to nothing would loop without end: stop it quietly.
                playing.active = 0;
                return;
            }
        }
        // Saved first, because the switch below overwrites the record they come from.
        const uint32_t ended_status = playing.status_block;
        const uint32_t ended_pid = uint32_t(playing.pid);
        playing.active = 0;
        if (queued.active) {
            playing.status_block = queued.status_block;
            playing.pid = queued.pid;
            playing.slot = queued.slot;
            queued.active = 0;
            playing.remaining_loops = descriptor_loops(maps[playing.slot]);
            sm_decode(&playing, playing.slot, 1);
            playing.start = end;
            playing.active = 1;
            if (log_level >= 2) log_msg(2, "SM switch to %d at %lld", playing.slot, (long long)end);
        }
        // Reported only after the follower is in place, so the signal is queued with the new state
        // complete.
        sm_complete(ended_status, ended_pid);
    }
}

void audio_pump() {
    // Must come before the rendering below, which would otherwise run past a map's end and fill
    // the next map's first samples from the stream.
    sm_check_end();
    while (ring_backlog(ring) > RING_TRIM_BACKLOG) ring.read = (ring.read + 1) % STREAM_RING_FRAMES;
    audio_render(audio_now());
    if (audio_push_tap) audio_push_tap(submit, size_t(submit_count));
    device_front.audio_push(submit, size_t(submit_count));
    submit_count = 0;
}

// SM_Creat: the lowest free map with its descriptor and sound-group buffer from the pool.
static uint32_t sm_create() {
    // Slot 0 is skipped so that a valid id is never zero.
    int slot = 1;
    while (slot < MAP_SLOTS && maps[slot].in_use) slot++;
    if (slot == MAP_SLOTS) return E_FULL;
    const uint32_t type = cpu.d[3] & 0xFF;
    // Small values select from the table; from 6 upward the value itself is the coding byte.
    const uint32_t coding = type < 6 ? type_coding[type] : type;
    const uint32_t groups = d_word(4);
    // The group count is a 16-bit word, so this is at most 65,535 * 128 = 8,388,480 and cannot
    // overflow.
    const uint32_t bytes = groups * ADPCM_GROUP_BYTES;
    const uint32_t descriptor = device_alloc_mem(MAP_DESCRIPTOR_BYTES);
    const uint32_t buffer = descriptor ? device_alloc_mem(bytes) : 0;
    // A full pool must not leave a map whose descriptor or buffer is guest address 0.
    if (!descriptor || !buffer) {
        if (descriptor) device_free_mem(descriptor, MAP_DESCRIPTOR_BYTES);
        if (log_level >= 2) log_msg(2, "SM_Creat coding %02x groups %u: no memory", coding, groups);
        return E_MEMFUL;
    }
    // The slot is claimed only now, so a failed allocation leaves it free.
    sound_map& m = maps[slot];
    m.in_use = 1;
    m.saved_loops = NO_SAVED_LOOPS;
    m.coding = int32_t(coding);
    m.groups = int32_t(groups);
    m.descriptor = descriptor;
    m.buffer = buffer;
    guest_ww(descriptor + 0, uint32_t(slot));
    guest_wl(descriptor + 10, buffer);
    guest_wl(descriptor + 14, bytes);
    guest_ww(descriptor + 26, groups);
    guest_wb(descriptor + 30, coding);
    cpu.a[0] = buffer;
    cpu.d[0] = uint32_t(slot);
    if (log_level >= 2) log_msg(2, "SM_Creat coding %02x groups %u -> %d @%06x", coding, groups, slot, buffer);
    return 0;
}

// An unknown id is ignored. A map in use is stopped first, because a loop or a switch would decode
// from freed memory; that stop ends both records, even if just one uses this map.
static void sm_release(uint32_t id) {
    if (!valid_map(id)) return;
    if ((playing.active && playing.slot == int32_t(id)) || (queued.active && queued.slot == int32_t(id))) sm_stop();
    sound_map& m = maps[id];
    // The sizes must equal those allocated in sm_create, hence the stored group count.
    device_free_mem(m.buffer, uint32_t(m.groups) * ADPCM_GROUP_BYTES);
    device_free_mem(m.descriptor, MAP_DESCRIPTOR_BYTES);
    m = sound_map{};
}

static uint32_t sd_loop() {
    const uint32_t id = d_word(3);
    if (!valid_map(id)) return E_BADID;
    const sound_map& m = maps[id];
    guest_ww(m.descriptor + 2, d_word(4));
    guest_ww(m.descriptor + 4, d_word(5));
    guest_ww(m.descriptor + 6, d_word(6));
    // The running record keeps its own countdown, so it needs the new count directly. A queued map
    // picks it up from the descriptor at its switch.
    if (playing.active && playing.slot == int32_t(id)) playing.remaining_loops = loops_field(d_word(6));
    if (log_level >= 2)
        log_msg(2, "SD_Loop sm %u start %u count %u loops %d", id, d_word(4), d_word(5), loops_field(d_word(6)));
    return 0;
}

static void sc_atten() {
    // Frames up to now must be mixed with the old gains.
    audio_render(audio_now());
    const uint32_t v = cpu.d[3];
    // The bytes do not follow the array order: 0xFF00FF00 gives 0, 255, 0, 255, the same routing
    // as after a reset.
    attenuation[0] = int32_t((v >> 16) & 0xFF);
    attenuation[1] = int32_t((v >> 24) & 0xFF);
    attenuation[2] = int32_t(v & 0xFF);
    attenuation[3] = int32_t((v >> 8) & 0xFF);
    if (log_level >= 2) log_msg(2, "SC_Atten %08x", v);
}

// Unknown functions within the sound map and sound data groups are logged yet succeed; an unknown
// code returns an error.
uint32_t audio_setstat(uint32_t code) {
    const uint32_t fn = d_word(2);
    switch (code) {
    case 0x3B:
        switch (fn) {
        case 0: return sm_create();
        case 1: {
            const uint32_t id = d_word(3);
            if (!valid_map(id)) return E_BADID;
            return sm_play(int(id), cpu.a[0] & GUEST_ADDR_MASK);
        }
        case 2: sm_stop(); return 0;
        case 3: sm_release(d_word(3)); return 0;
        default: log_msg(1, "SM function %x not implemented", fn); return 0;
        }
    case 0x3C:
        if (fn == 2) return sd_loop();
        log_msg(1, "SD function %x not implemented", fn);
        return 0;
    case 0x3D: sc_atten(); return 0;
    case 0x31: sm_stop(); return 0;
    default:
        if (code >= 0x33 && code <= 0x39) return 0;
        log_msg(1, "audio setstat %x fn %x", code, fn);
        return E_UNKSVC;
    }
}

uint32_t audio_getstat(uint32_t code) {
    const uint32_t fn = d_word(2);
    if (code == 0x3B && fn == 0) {
        const uint32_t id = d_word(3);
        if (!valid_map(id)) return E_BADID;
        cpu.a[0] = maps[id].descriptor;
        return 0;
    }
    if (code == 0x3B && fn == 1) {
        uint32_t elapsed = 0, length = 0;
        if (playing.active) {
            // Positions are in 1/75 second, or 588 output samples: a map of 44,100 frames has
            // length 75.
            elapsed = uint32_t((audio_now() - playing.start) * 75 / OUTPUT_RATE);
            length = uint32_t(int64_t(playing.count) * 75 / OUTPUT_RATE);
        }
        // The block is filled even when nothing plays, with zeros, and the return value tells the
        // two cases apart.
        guest_ww(cpu.a[0], elapsed);
        guest_ww(cpu.a[0] + 2, length);
        guest_ww(cpu.a[0] + 4, 0);
        return playing.active ? 0 : E_NOTPLAYING;
    }
    log_msg(1, "audio getstat %x fn %x", code, fn);
    return E_UNKSVC;
}

// ---- snapshot section ----

namespace {

// Everything the section holds; a load fills one of these, checks it and only then
// replaces the live state, so a damaged section leaves the machine as it was.
struct audio_section {
    sound_map maps[MAP_SLOTS];
    // Playing first, then queued.
    sm_playback records[2];
    adpcm_state map_history, stream_history;
    int64_t rendered;
    int32_t attenuation[4];
    stream_resampler resampler;
    int32_t submit_count;
    int16_t submit[2 * SUBMIT_FRAMES];
    int32_t backlog;
    int16_t* ring;  // backlog frames, oldest first
};

// The sample index of the largest counter a save may hold: the map end's index x 4,000,000
// then stays inside 64 bits.
constexpr int64_t MAX_SAMPLE_INDEX = COUNTER_LIMIT * OUTPUT_RATE / GUEST_CLOCK_HZ;
// The longest case is 65,535 groups of 224 frames at 18,900 Hz, which becomes 34,252,960 output
// frames, about half this limit.
constexpr int32_t MAX_MAP_FRAMES = 1 << 26;               // more than 65,535 groups can become

// Decoded samples are 16 bits wide, so history outside that range cannot come from a real save.
bool sample_history_ok(const adpcm_state& h) {
    for (int i = 0; i < 2; i++)
        if (h.last[i] < -32768 || h.last[i] > 32767 || h.second[i] < -32768 || h.second[i] > 32767) return false;
    return true;
}

void snap_history(snapshot_stream* s, adpcm_state* h) {
    snapshot_i32(s, &h->last[0]);
    snapshot_i32(s, &h->last[1]);
    snapshot_i32(s, &h->second[0]);
    snapshot_i32(s, &h->second[1]);
}

// Returns false so that a check can mark the stream and leave in one statement.
bool fail(snapshot_stream* s) {
    s->failed = 1;
    return false;
}

}  // namespace

// One playback record; on load the frame block is new (the caller owns it).
static bool sm_play_snapshot(snapshot_stream* s, sm_playback* r) {
    snapshot_i32(s, &r->active);
    snapshot_i32(s, &r->slot);
    snapshot_u32(s, &r->status_block);
    snapshot_i32(s, &r->count);
    snapshot_i64(s, &r->start);
    snapshot_i32(s, &r->pid);
    snapshot_i32(s, &r->remaining_loops);
    // The pointer itself has no meaning in a save, so a flag records whether a block follows.
    int32_t has_frames = r->frames ? 1 : 0;
    snapshot_i32(s, &has_frames);
    if (s->loading) {
        r->frames = nullptr;
        // These checks come before the block is read, since count sets its size and slot later
        // indexes the map table.
        if (s->failed || (r->active != 0 && r->active != 1) || r->slot < 0 || r->slot >= MAP_SLOTS ||
            r->count < 0 || r->count > MAX_MAP_FRAMES || r->start < 0 || r->start > MAX_SAMPLE_INDEX ||
            r->remaining_loops < -1 || r->remaining_loops > 0xfffe || (has_frames != 0 && has_frames != 1))
            return fail(s);
    }
    if (has_frames) {
        uint8_t* block = reinterpret_cast<uint8_t*>(r->frames);
        snapshot_block(s, &block, (size_t(r->count) + 1) * 4);
        r->frames = reinterpret_cast<int16_t*>(block);
    }
    return !s->failed;
}

static bool audio_section_io(snapshot_stream* s, audio_section* a) {
    for (sound_map& m : a->maps) {
        snapshot_i32(s, &m.in_use);
        snapshot_i32(s, &m.coding);
        snapshot_i32(s, &m.groups);
        snapshot_u32(s, &m.descriptor);
        snapshot_u32(s, &m.buffer);
        snapshot_i32(s, &m.saved_loops);
        // Both limits follow from sm_create: a coding is one byte and a group count one word.
        if (s->loading && (s->failed || (m.in_use != 0 && m.in_use != 1) || m.coding < 0 || m.coding > 255 ||
                           m.groups < 0 || m.groups > 0xffff))
            return fail(s);
    }
    if (s->loading && a->maps[0].in_use) return fail(s);
    for (sm_playback& r : a->records)
        if (!sm_play_snapshot(s, &r)) return false;
    // The same calls serve saving and loading, so their order is the stored layout and cannot be
    // changed alone.
    snap_history(s, &a->map_history);
    snapshot_i64(s, &a->rendered);
    for (int32_t& v : a->attenuation) snapshot_i32(s, &v);
    snapshot_bytes(s, &a->resampler.phase, 8);
    snapshot_bytes(s, &a->resampler.last_left, 2);
    snapshot_bytes(s, &a->resampler.last_right, 2);
    // Fills the 12 bytes of resampler fields up to 16; the value is ignored on load.
    uint32_t pad = 0;
    snapshot_u32(s, &pad);
    snap_history(s, &a->stream_history);
    snapshot_i32(s, &a->submit_count);
    // Checked before it is used as a length, because the array behind it holds exactly
    // SUBMIT_FRAMES frames.
    if (s->loading && (a->submit_count < 0 || a->submit_count > SUBMIT_FRAMES)) return fail(s);
    snapshot_bytes(s, a->submit, size_t(a->submit_count) * 4);
    snapshot_i32(s, &a->backlog);
    if (s->loading) {
        // A backlog of the full ring size would put the write index out of range. Comparing with
        // the bytes left rejects a damaged count before memory is allocated for it.
        if (a->backlog < 0 || a->backlog >= STREAM_RING_FRAMES || size_t(a->backlog) * 4 > snapshot_remaining(s))
            return fail(s);
        // The extra four bytes keep the request above zero, where malloc may return null without
        // having failed.
        a->ring = static_cast<int16_t*>(std::malloc(size_t(a->backlog) * 4 + 4));
        if (!a->ring) fatal_error("out of memory for a snapshot");
    }
    snapshot_bytes(s, a->ring, size_t(a->backlog) * 4);
    if (!s->loading) return true;
    // The phase must lie in [0, 1), a fraction of one input frame. The test for finite values also
    // rejects NaN.
    bool ok = !s->failed && a->rendered >= 0 && a->rendered <= MAX_SAMPLE_INDEX &&
              sample_history_ok(a->map_history) && sample_history_ok(a->stream_history) &&
              std::isfinite(a->resampler.phase) && a->resampler.phase >= 0 && a->resampler.phase < 1;
    for (int32_t v : a->attenuation) ok = ok && v >= 0 && v <= 255;
    // The playing map is rendered from its frames and looked up by slot while it runs.
    const sm_playback& p = a->records[0];
    if (p.active && (!p.frames || !a->maps[p.slot].in_use)) ok = false;
    const sm_playback& q = a->records[1];
    // No frames are demanded here, because a queued map is decoded when its turn comes.
    if (q.active && !a->maps[q.slot].in_use) ok = false;
    return ok || fail(s);
}

void audio_snapshot(snapshot_stream* s) {
    static audio_section a;
    if (!s->loading) {
        std::memcpy(a.maps, maps, sizeof maps);
        a.records[0] = playing;
        a.records[1] = queued;
        a.map_history = map_history;
        a.stream_history = stream_history;
        a.rendered = rendered;
        std::memcpy(a.attenuation, attenuation, sizeof attenuation);
        a.resampler = resampler;
        a.submit_count = submit_count;
        std::memcpy(a.submit, submit, size_t(submit_count) * 4);
        a.backlog = ring_backlog(ring);
        // Unwraps the ring: with read at 176,399 and a backlog of 3, it takes frames 176,399, 0
        // and 1.
        std::vector<int16_t> linear(size_t(a.backlog) * 2);
        for (int32_t i = 0; i < a.backlog; i++) {
            int32_t at = (ring.read + i) % STREAM_RING_FRAMES;
            linear[2 * i] = ring.frames[2 * at];
            linear[2 * i + 1] = ring.frames[2 * at + 1];
        }
        // Borrowed for this call; the vector keeps ownership.
        a.ring = linear.data();
        audio_section_io(s, &a);
        return;
    }
    // Must precede the load: an earlier save leaves pointers to the live frame blocks here, and
    // the failure path below would free them.
    a = audio_section{};
    if (!audio_section_io(s, &a)) {
        std::free(a.records[0].frames);
        std::free(a.records[1].frames);
        std::free(a.ring);
        return;
    }
    std::memcpy(maps, a.maps, sizeof maps);
    // The old blocks are freed before the loaded records, which bring their own, take their place.
    release_frames(&playing);
    release_frames(&queued);
    playing = a.records[0];
    queued = a.records[1];
    map_history = a.map_history;
    stream_history = a.stream_history;
    rendered = a.rendered;
    std::memcpy(attenuation, a.attenuation, sizeof attenuation);
    resampler = a.resampler;
    submit_count = a.submit_count;
    std::memcpy(submit, a.submit, size_t(submit_count) * 4);
    std::memcpy(ring_storage, a.ring, size_t(a.backlog) * 4);
    // The backlog was stored in order, so it now starts at index 0 whatever its place in the ring
    // was when saved.
    ring.read = 0;
    ring.write = a.backlog;
    std::free(a.ring);
    // A stored map may carry a loop count that the guest's descriptor lost.
    for (int slot = 1; slot < MAP_SLOTS; slot++) {
        sound_map& m = maps[slot];
        if (!m.in_use || m.saved_loops == NO_SAVED_LOOPS) continue;
        if (m.saved_loops != 0 && guest_rw(m.descriptor + 6) == 0 && !device_front.bonus_static_set())
            guest_ww(m.descriptor + 6, m.saved_loops < 0 ? 0xffff : uint32_t(m.saved_loops));
        if (log_level >= 2)
            log_msg(2, "snapshot: sm %d loop count %d -> descriptor %d", slot, m.saved_loops, descriptor_loops(m));
        // Cleared so that the count is applied once and a later load does not bring it back.
        m.saved_loops = NO_SAVED_LOOPS;
    }
}
