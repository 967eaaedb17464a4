// The display control program: field and line control tables built through the video
// path, the register file they load, and the per-field routine.
#include "cdi/video.h"

#include <cstdlib>
#include <cstring>

#include "cdi/device_hooks.h"
#include "cdi/pointer.h"
#include "runtime/cpu.h"
#include "runtime/log.h"
#include "runtime/options.h"
#include "runtime/os9_errors.h"
#include "runtime/run_state.h"
#include "runtime/snapshot.h"

namespace {

// Keeps the guest's field and line control tables and runs them once per field. Status calls reach
// display_control, which takes its arguments from the CPU's data registers and a buffer address
// from a0, and creates, edits, links or selects tables by id. video_field then executes the
// selected FCT of each plane, follows its link into an LCT one row per display line, and draws,
// skips or blanks that line. Tables refer to each other by id and are looked up at each use, so a
// deleted table just stops taking effect. video_snapshot saves and reloads the tables, registers
// and signal state.
constexpr int FCT_SLOTS = 32;   // ids 1-31
constexpr int LCT_SLOTS = 64;   // ids 1-63
constexpr int LCT_COLUMNS = 8;
// High nibble 1 is neither a link nor an opcode that video_exec_instruction handles, so words the
// guest has not written execute as no-ops.
constexpr uint32_t FILLER = 0x10000000;

// A used slot owns its malloced words; clear it through fct_release, since overwriting the struct
// alone would leak them.
struct fct_slot {
    uint32_t in_use;
    uint32_t plane;
    int32_t length;
    uint32_t flag;
    uint32_t* words;    // length + 1 entries
    // An id, not a pointer; 0 means no link because lct_get rejects it.
    int32_t link_lct;
    // Already a table row: any halving for the target's line mode was done when the link was made.
    int32_t link_line;
};

struct lct_slot {
    uint32_t in_use;
    uint32_t plane;
    // Rows really allocated, so after the halving in line mode 0; every bounds check compares
    // against this.
    int32_t lines;
    uint32_t line_mode;  // 0: the guest gives frame lines, halved here
    uint32_t* words;     // lines x 8
};

// Slot 0 stays free in both arrays so that id 0 can mean "none".
fct_slot fcts[FCT_SLOTS];
lct_slot lcts[LCT_SLOTS];

// Display signal armed by function 17.
uint32_t dsig_signal;
uint32_t dsig_reserved;
// -1 is disarmed; 0 means the next counted interrupt sends the signal.
int32_t dsig_countdown = -1;
int32_t dsig_pid;

// Where each plane's line walk stands.
int32_t walk_lct[2], walk_line[2];

uint32_t frame_storage[FRAME_WIDTH * FRAME_HEIGHT];

// Last values of the level-2 register line.
bool reg_log_valid;
uint32_t reg_log_last[9];

// Guest arguments are signed words: 0xFFFF becomes -1, so callers must check for negatives as well
// as for the upper limit.
inline int16_t lo16(uint32_t r) { return int16_t(r & 0xFFFF); }

// Gate for guest ids: 0, negative, too large and free ones all give null, so the result must be
// tested before use.
fct_slot* fct_get(int32_t id) {
    if (id < 1 || id >= FCT_SLOTS || !fcts[id].in_use) return nullptr;
    return &fcts[id];
}

lct_slot* lct_get(int32_t id) {
    if (id < 1 || id >= LCT_SLOTS || !lcts[id].in_use) return nullptr;
    return &lcts[id];
}

// Resetting the slot also nulls the pointer, which makes a second release, or one of a slot that
// was not in use, harmless.
void fct_release(fct_slot& f) {
    std::free(f.words);
    f = fct_slot{};
}

void lct_release(lct_slot& l) {
    std::free(l.words);
    l = lct_slot{};
}

// Line numbers of an LCT with line mode 0 come in frame units.
inline int32_t lct_line(const lct_slot& l, int32_t line) { return l.line_mode == 0 ? line / 2 : line; }

uint32_t* alloc_words(size_t n) {
    // An LCT may have zero lines; asking for at least one word keeps a null result meaning out of
    // memory and nothing else.
    uint32_t* w = static_cast<uint32_t*>(std::malloc((n ? n : 1) * sizeof(uint32_t)));
    if (!w) fatal_error("out of memory for a display control table");
    for (size_t i = 0; i < n; i++) w[i] = FILLER;
    return w;
}

// Hands out the lowest free id in d0. Ids are reused after a delete, and deleting does not clear
// exec_id or links, so an old reference to the id then reaches the new table.
uint32_t dc_crfct() {
    uint32_t plane = cpu.d[3] & 1;
    int32_t length = lo16(cpu.d[4]);
    // The length arrives sign-extended: a negative one must never reach the allocation.
    if (length < 0) return E_PARAM;
    int id = 1;
    while (id < FCT_SLOTS && fcts[id].in_use) id++;
    if (id == FCT_SLOTS) return E_FULL;
    fct_slot& f = fcts[id];
    f.in_use = 1;
    f.plane = plane;
    f.length = length;
    f.flag = cpu.d[5] & 0xFF;
    // One word more than the length; the guest calls and the field loop stop at length, so it
    // keeps its filler, but the snapshot includes it.
    f.words = alloc_words(size_t(length) + 1);
    f.link_lct = 0;
    f.link_line = 0;
    cpu.d[0] = uint32_t(id);
    if (log_level >= 2) log_msg(2, "DC_CrFCT plane %d len %d -> %d", int(plane), int(length), id);
    return 0;
}

uint32_t dc_crlct() {
    uint32_t plane = cpu.d[3] & 1;
    int32_t lines = lo16(cpu.d[4]);
    if (lines < 0) return E_PARAM;
    uint32_t mode = cpu.d[5] & 0xFF;
    int id = 1;
    while (id < LCT_SLOTS && lcts[id].in_use) id++;
    if (id == LCT_SLOTS) return E_FULL;
    if (mode == 0) lines = (lines + 1) / 2;
    lct_slot& l = lcts[id];
    l.in_use = 1;
    l.plane = plane;
    l.lines = lines;
    l.line_mode = mode;
    l.words = alloc_words(size_t(lines) * LCT_COLUMNS);
    cpu.d[0] = uint32_t(id);
    if (log_level >= 2) log_msg(2, "DC_CrLCT plane %d lines %d -> %d", int(plane), int(lines), id);
    return 0;
}

// fn 1 and 2: a run of FCT words to or from guest memory.
uint32_t dc_fct_block(bool write) {
    fct_slot* f = fct_get(lo16(cpu.d[3]));
    if (!f) return E_BADID;
    int32_t first = lo16(cpu.d[4]), count = lo16(cpu.d[5]);
    // An empty or negative count is a successful no-op, not an error.
    if (count < 1) return 0;
    // Clipping the run does not shift the buffer: with first -2 and count 5, words 0 to 2 are
    // moved at byte offsets 8, 12 and 16, where they would lie in the full run.
    int32_t from = first < 0 ? 0 : first;
    int32_t to = first + count < f->length ? first + count : f->length;
    uint32_t buf = cpu.a[0];
    for (int32_t i = from; i < to; i++) {
        uint32_t at = buf + uint32_t(i - first) * 4;
        if (write)
            f->words[i] = guest_rl(at);
        else
            guest_wl(at, f->words[i]);
    }
    return 0;
}

// fn 7, 8, 27, 28: a rectangle of LCT words to or from guest memory.
uint32_t dc_lct_block(bool write, bool halve) {
    lct_slot* l = lct_get(lo16(cpu.d[3]));
    if (!l) return E_BADID;
    int32_t first_line = lo16(cpu.d[4]), first_col = lo16(cpu.d[5]);
    int32_t nlines = lo16(cpu.d[6]), ncols = lo16(cpu.d[7]);
    uint32_t buf = cpu.a[0];
    uint32_t copied = 0;
    // Only the columns 0-7 inside the rectangle can copy anything.
    int32_t c_from = first_col < 0 ? 0 : first_col;
    int32_t c_to = first_col + ncols < LCT_COLUMNS ? first_col + ncols : LCT_COLUMNS;
    if (nlines > 0 && c_from < c_to) {
        for (int32_t i = 0; i < nlines; i++) {
            int32_t line = first_line + i;
            // In line mode 0 neighbouring frame lines share a row: 4 and 5 both reach row 2, so a
            // read repeats the row and on a write the later line wins.
            if (halve) line = lct_line(*l, line);
            // A line outside the table is skipped but keeps its place in the guest buffer, since
            // the address below comes from i.
            if (line < 0 || line >= l->lines) continue;
            uint32_t* row = l->words + size_t(line) * LCT_COLUMNS;
            for (int32_t c = c_from; c < c_to; c++) {
                // The buffer is laid out as the full nlines by ncols rectangle, whatever was
                // clipped: with 3 columns, the second column of the third line is word 2 * 3 + 1 =
                // 7, at byte 28.
                uint32_t at = buf + uint32_t(i * ncols + (c - first_col)) * 4;
                if (write)
                    row[c] = guest_rl(at);
                else
                    guest_wl(at, row[c]);
                copied++;
            }
        }
    }
    // Only reads report the number of words moved; a write leaves d0 alone.
    if (!write) cpu.d[0] = copied;
    return 0;
}

// Returns 0 or an OS-9 error for the caller; results such as ids and words read go straight into
// d0.
uint32_t display_control(uint32_t fn) {
    switch (fn) {
    case 0:
        return dc_crfct();
    case 1:
        return dc_fct_block(false);
    case 2:
        return dc_fct_block(true);
    case 3: {  // dc_rdfi
        fct_slot* f = fct_get(lo16(cpu.d[3]));
        if (!f) return E_BADID;
        int32_t i = lo16(cpu.d[4]);
        // An index out of range reads as 0 and still succeeds; only a bad id is an error.
        cpu.d[0] = (i >= 0 && i < f->length) ? f->words[i] : 0;
        return 0;
    }
    case 4: {  // dc_wrfi
        fct_slot* f = fct_get(lo16(cpu.d[3]));
        if (!f) return E_BADID;
        int32_t i = lo16(cpu.d[4]);
        if (i >= 0 && i < f->length) f->words[i] = cpu.d[5];
        return 0;
    }
    case 5:  // dc_dlfct
        // Deleting an id that is not in use also succeeds.
        if (fct_slot* f = fct_get(lo16(cpu.d[3]))) fct_release(*f);
        return 0;
    case 6:
        return dc_crlct();
    case 7:
        return dc_lct_block(false, true);
    case 8:
        return dc_lct_block(true, true);
    case 9: {  // dc_rdli
        lct_slot* l = lct_get(lo16(cpu.d[3]));
        if (!l) return E_BADID;
        int32_t line = lct_line(*l, lo16(cpu.d[4]));
        // Taken unsigned, so a column of -1 becomes 65535 and fails the upper check without a test
        // for negatives.
        uint32_t col = cpu.d[5] & 0xFFFF;
        cpu.d[0] = (line >= 0 && line < l->lines && col <= 7) ? l->words[size_t(line) * LCT_COLUMNS + col] : 0;
        return 0;
    }
    case 10: {  // DC_WrLI
        int32_t id = lo16(cpu.d[3]);
        lct_slot* l = lct_get(id);
        if (!l) return E_BADID;
        int32_t line = lo16(cpu.d[4]), col = lo16(cpu.d[5]);
        // Bounds are left to lct_write, which drops a bad line or column, so the call still
        // returns 0.
        lct_write(id, lct_line(*l, line), col, cpu.d[6]);
        if (log_level >= 2) log_msg(2, "DC_WrLI lct %d line %d col %d ins %08x", int(id), int(line), int(col), cpu.d[6]);
        return 0;
    }
    case 11:  // dc_dllct
        if (lct_slot* l = lct_get(lo16(cpu.d[3]))) lct_release(*l);
        return 0;
    case 12: {  // DC_FLnk
        int32_t fid = lo16(cpu.d[3]), lid = lo16(cpu.d[4]), line = lo16(cpu.d[5]);
        fct_slot* f = fct_get(fid);
        lct_slot* l = lct_get(lid);
        if (!f || !l) return E_BADID;
        f->link_lct = lid;
        // Halved by the target's own line mode, because the walk counts in rows.
        f->link_line = lct_line(*l, line);
        if (log_level >= 2) log_msg(2, "DC_FLnk fct %d -> lct %d line %d", int(fid), int(lid), int(line));
        return 0;
    }
    case 13: {  // DC_LLnk
        int32_t id = lo16(cpu.d[3]), line = lo16(cpu.d[4]);
        int32_t tid = lo16(cpu.d[5]), tline = lo16(cpu.d[6]);
        lct_slot* l = lct_get(id);
        lct_slot* t = lct_get(tid);
        if (!l || !t) return E_BADID;
        int32_t own = lct_line(*l, line);
        // The link takes the row's last column, replacing any instruction there: high nibble 2,
        // the target id from bit 12 and its row in the low 12 bits. LCT 5, row 3 is 0x20005003.
        if (own >= 0 && own < l->lines)
            l->words[size_t(own) * LCT_COLUMNS + 7] = 0x20000000u | uint32_t(tid) << 12 | uint32_t(lct_line(*t, tline));
        if (log_level >= 2)
            log_msg(2, "DC_LLnk lct %d line %d -> lct %d line %d", int(id), int(line), int(tid), int(tline));
        return 0;
    }
    case 14:  // DC_Exec
        // The ids are stored unchecked and take effect at the next video_field, where one that
        // matches no table runs nothing.
        exec_id[0] = lo16(cpu.d[3]);
        exec_id[1] = lo16(cpu.d[4]);
        if (log_level >= 2) log_msg(2, "DC_Exec %d %d", int(exec_id[0]), int(exec_id[1]));
        return 0;
    case 15:
    case 16:
    case 19:
        if (log_level >= 2) log_msg(2, "DC fn %x (%d) ignored", fn, int(lo16(cpu.d[3])));
        // Function 19 has a result, so d0 must not keep its old value.
        if (fn == 19) cpu.d[0] = 0;
        return 0;
    case 17:  // dc_ssig
        dsig_signal = cpu.d[3] & 0xFFFF;
        // Counted in interrupt instructions, not fields; a negative value leaves the signal
        // disarmed.
        dsig_countdown = lo16(cpu.d[4]);
        // The caller has to be noted now, because the signal is sent later from the field routine.
        dsig_pid = int32_t(device_caller_pid());
        return 0;
    case 18:  // dc_relea
        dsig_countdown = -1;
        return 0;
    case 27:
        // Unlike 7 and 8, functions 27 and 28 take line numbers as table rows, whatever the line
        // mode.
        return dc_lct_block(false, false);
    case 28:
        return dc_lct_block(true, false);
    default:
        log_msg(1, "DC function %x not implemented (d3=%d d4=%d d5=%d d6=%d d7=%d)", fn, int(lo16(cpu.d[3])),
                int(lo16(cpu.d[4])), int(lo16(cpu.d[5])), int(lo16(cpu.d[6])), int(lo16(cpu.d[7])));
        // An unknown function is logged but reported to the guest as success.
        return 0;
    }
}

// The "--ramdump" field: the executed FCT and the first lines of its LCT.
void log_fct(int plane, int32_t id, const fct_slot& f) {
    char words[2001];
    size_t n = 0;
    words[0] = 0;
    // Each word takes 9 characters and the terminator needs one more, so at most 222 words (1998
    // characters) are printed and a longer table is cut off.
    for (int32_t i = 0; i < f.length && n + 9 < sizeof words; i++)
        n += size_t(std::snprintf(words + n, sizeof words - n, " %08x", f.words[i]));
    log_msg(1, "FCT %d (plane %d, %d) -> LCT %d line %d:%s", int(id), plane, int(f.length), int(f.link_lct),
            int(f.link_line), words);
    const lct_slot* l = lct_get(f.link_lct);
    if (!l) return;
    for (int32_t line = 0; line < 4 && line < l->lines; line++) {
        const uint32_t* w = l->words + size_t(line) * LCT_COLUMNS;
        log_msg(1, "  LCT %d line %d: %08x %08x %08x %08x %08x %08x %08x %08x", int(f.link_lct), int(line), w[0], w[1],
                w[2], w[3], w[4], w[5], w[6], w[7]);
    }
}

void log_registers_if_changed() {
    const video_register_file& r = video_registers;
    // The two ids share the last word: FCTs 3 and 5 show as 0305.
    uint32_t v[9] = {r.icm, r.tcr, r.plane_order, r.backdrop, r.plane[0].vsr, r.plane[0].ddr, r.plane[1].vsr,
                     r.plane[1].ddr, uint32_t(exec_id[0]) << 8 | uint32_t(exec_id[1])};
    if (reg_log_valid && std::memcmp(v, reg_log_last, sizeof v) == 0) return;
    log_msg(2, "video: icm %06x tcr %06x order %x backdrop %x | A vsr %06x ddr %06x | B vsr %06x ddr %06x | fct %04x",
            v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    std::memcpy(reg_log_last, v, sizeof v);
    reg_log_valid = true;
}

// One plane's LCT line for this display line.
void walk_line_step(int plane) {
    const lct_slot* l = lct_get(walk_lct[plane]);
    // With no table, the plane executes nothing on this line and the walk stays where it is.
    if (!l) return;
    int32_t n = walk_line[plane];
    // Without a link the walk goes on to the next row; past the last row it keeps counting and
    // executes nothing.
    int32_t next_lct = walk_lct[plane], next_line = n + 1;
    if (n >= 0 && n < l->lines) {
        const uint32_t* w = l->words + size_t(n) * LCT_COLUMNS;
        for (int c = 0; c < LCT_COLUMNS; c++) {
            // A link is consumed here, not executed. The remaining columns of the row still run,
            // and if the row has several links the last one wins.
            if ((w[c] & 0xF0000000u) == 0x20000000u) {
                // Twelve bits can name ids and rows that do not exist; lct_get and the range check
                // above catch them on the next line.
                next_lct = int32_t((w[c] >> 12) & 0xFFF);
                next_line = int32_t(w[c] & 0xFFF);
            } else {
                video_exec_instruction(plane, w[c]);
            }
        }
    }
    // Stored after the whole row has run, so a jump takes effect on the following display line.
    walk_lct[plane] = next_lct;
    walk_line[plane] = next_line;
}

// Handles the field's interrupts in one go after its last line. With a countdown of 1 and two
// interrupts, the first lowers it to 0 and the second sends the signal.
void display_signal_countdown() {
    for (uint32_t n = video_registers.interrupt_count; n > 0; n--) {
        if (dsig_countdown < 0) break;
        if (dsig_countdown == 0) {
            // The signal is one-shot: it is disarmed here and the guest must arm it again.
            dsig_countdown = -1;
            video_queue_signal(uint32_t(dsig_pid), dsig_signal);
        } else {
            dsig_countdown--;
        }
    }
}

// A table slot's in-use flag; slot 0 is never in use.
bool snapshot_in_use(snapshot_stream* s, uint32_t* in_use, int slot) {
    snapshot_u32(s, in_use);
    // Loaded data is not taken on trust: any flag but 0 or 1, or a used slot 0, fails the load and
    // leaves the slot free, so its other fields are not read.
    if (s->loading && (*in_use > 1 || (slot == 0 && *in_use))) {
        s->failed = 1;
        *in_use = 0;
    }
    return *in_use != 0;
}

// A table's words: count x per + extra of them. False when a load must drop the slot.
bool snapshot_words(snapshot_stream* s, uint32_t** words, int32_t count, size_t per, size_t extra) {
    size_t bytes = (size_t(uint32_t(count)) * per + extra) * 4;
    // 0x7FFF is the largest size a guest word can ask for. Checking the size against the data left
    // comes before the block is read, so a damaged count cannot demand a huge table.
    if (s->loading && (count < 0 || count > 0x7FFF || bytes > snapshot_remaining(s))) {
        s->failed = 1;
        return false;
    }
    // The block call gets the pointer by address and may replace it, so it goes through a local
    // and is written back.
    uint8_t* block = reinterpret_cast<uint8_t*>(*words);
    snapshot_block(s, &block, bytes);
    *words = reinterpret_cast<uint32_t*>(block);
    return true;
}

}  // namespace

// Usable before video_init too: the frame exists and both weights are full.
uint32_t* frame_buffer = frame_storage;
video_register_file video_registers = [] {
    video_register_file r{};
    r.plane[0].weight = r.plane[1].weight = 63;
    return r;
}();
bool video_field_shown = true;
uint32_t display_field_count;
int32_t exec_id[2];
vsr_remap_t vsr_remap;
void (*video_queue_signal)(uint32_t pid, uint32_t signal) = device_queue_signal;

// Returns the device to its power-on state and may be called again, since releasing a slot frees
// the table it held.
void video_init() {
    frame_buffer = frame_storage;
    // Needs frame_buffer set first. Blanking also drops each line's record of what it was drawn
    // from, so no old line is reused.
    for (int y = 0; y < FRAME_HEIGHT; y++) video_blank_line(y);
    for (fct_slot& f : fcts) fct_release(f);
    for (lct_slot& l : lcts) lct_release(l);
    video_registers = video_register_file{};
    // A weight of 0 would flatten every component to level 16, making the planes black until the
    // guest set one.
    video_registers.plane[0].weight = 63;
    video_registers.plane[1].weight = 63;
    exec_id[0] = exec_id[1] = 0;
    dsig_signal = dsig_reserved = 0;
    dsig_countdown = -1;
    dsig_pid = 0;
    walk_lct[0] = walk_lct[1] = walk_line[0] = walk_line[1] = 0;
    display_field_count = 0;
    video_field_shown = true;
    // Makes the next logged field print its registers even if they equal the old ones.
    reg_log_valid = false;
    std::memset(plane_lines, 0, sizeof plane_lines);
    pointer_reset();
}

// Takes a table row, not a frame line, so callers convert first. A bad id, row or column is
// ignored without an error.
void lct_write(int32_t id, int32_t line, int32_t column, uint32_t value) {
    lct_slot* l = lct_get(id);
    // The unsigned cast turns a negative column into a huge one, so one comparison covers both
    // ends.
    if (!l || line < 0 || line >= l->lines || uint32_t(column) > 7) return;
    l->words[size_t(line) * LCT_COLUMNS + uint32_t(column)] = value;
}

// The code picks the device and the low word of d2 the function within it.
uint32_t video_setstat(uint32_t code) {
    uint32_t fn = cpu.d[2] & 0xFFFF;
    switch (code) {
    case 0x56:
        return display_control(fn);
    case 0x52:
        return cursor_setstat();
    case 0x59:
        return ptr_setstat(code);
    default:
        log_msg(1, "UCM setstat %x fn %x not implemented", code, fn);
        return E_UNKSVC;
    }
}

uint32_t ucm_getstat(uint32_t code) {
    uint32_t fn = cpu.d[2] & 0xFFFF;
    if (code == 0x59) return ptr_getstat(code);
    // Reading a single FCT word is the one display control function also accepted as a getstat; it
    // answers in d0.
    if (code == 0x56 && fn == 3) return video_setstat(code);
    log_msg(1, "UCM getstat %x fn %x not implemented", code, fn);
    return E_UNKSVC;
}

// Runs one control word at once: the top byte is the opcode, the low 24 bits its value. Opcodes
// not listed, or sent by the wrong plane, do nothing.
void video_exec_instruction(int plane, uint32_t word) {
    video_register_file& r = video_registers;
    plane_registers& p = r.plane[plane];
    uint32_t op = word >> 24, value = word & 0xFFFFFF;
    // Shared registers load from plane A alone, and each plane's own ones mostly have separate
    // opcodes that the other plane cannot use.
    bool a = plane == 0;
    switch (op >> 4) {
    case 0x4:
        p.vsr = value;
        p.vsr_loaded = 1;
        return;
    case 0x6:
        // Just counted here; display_signal_countdown acts on the total at the end of the field.
        r.interrupt_count++;
        return;
    case 0x7:
        if (op >= 0x78) p.ddr = value;
        return;
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB:
        // The opcode's low six bits pick one of the 64 entries in the plane's current bank: bank 2
        // with opcode 0x85 loads entry 2 * 64 + 5 = 133. The bank must therefore be set before the
        // colours.
        r.clut[(p.bank & 3) * 64 + (op - 0x80)] = value;
        return;
    default:
        break;
    }
    switch (op) {
    case 0xC0: if (a) r.icm = value; break;
    case 0xC1: if (a) r.tcr = value; break;
    case 0xC2: if (a) r.plane_order = value; break;
    case 0xC3: p.bank = word & 3; break;
    case 0xC4: if (a) r.plane[0].transparent = value; break;
    case 0xC6: if (!a) r.plane[1].transparent = value; break;
    case 0xC7: if (a) r.plane[0].mask = value; break;
    case 0xC9: if (!a) r.plane[1].mask = value; break;
    case 0xCA: if (a) r.plane[0].dyuv_start = value; break;
    case 0xCB: if (!a) r.plane[1].dyuv_start = value; break;
    case 0xD0: case 0xD1: case 0xD2: case 0xD3:
    case 0xD4: case 0xD5: case 0xD6: case 0xD7:
        if (a) r.region[op - 0xD0] = value;
        break;
    case 0xD8: if (a) r.backdrop = word & 0xF; break;
    case 0xD9:
    case 0xDA:
        // True for 0xD9 from plane A and 0xDA from plane B; the crossed pairs are ignored.
        if ((op == 0xD9) == a) {
            // Bit 23 switches the mosaic on and the low byte is its factor: 0xD9800004 enables
            // factor 4 on plane A.
            p.mosaic_enable = (word >> 23) & 1;
            p.mosaic_factor = word & 0xFF;
        }
        break;
    case 0xDB: if (a) r.plane[0].weight = word & 0x3F; break;
    case 0xDC: if (!a) r.plane[1].weight = word & 0x3F; break;
    default: break;
    }
}

void video_field() {
    // Asked once and kept, so that all lines of the field are treated alike.
    video_field_shown = device_front.field_shown() != 0;
    device_front.smooth_frame();
    pointer_field();
    video_register_file& r = video_registers;
    r.interrupt_count = 0;
    // Fields are numbered from 1 here: a ramdump_first of 1 matches while the count is still 0,
    // and 0 turns the dump off.
    bool dump = ramdump_first != 0 && display_field_count + 1 == uint32_t(ramdump_first);

    for (int p = 0; p < 2; p++) {
        r.plane[p].vsr_loaded = 0;
        // Each walk restarts every field; LCT 0 does not exist, so a plane without an FCT runs no
        // line instructions.
        walk_lct[p] = 0;
        walk_line[p] = 0;
        const fct_slot* f = fct_get(exec_id[p]);
        if (!f) continue;
        if (dump) log_fct(p, exec_id[p], *f);
        for (int32_t i = 0; i < f->length; i++) video_exec_instruction(p, f->words[i]);
        walk_lct[p] = f->link_lct;
        walk_line[p] = f->link_line;
    }
    // Depends on the ids, not on the tables existing: a deleted FCT that is still selected gives
    // drawn lines, not blank ones.
    bool active = exec_id[0] > 0 || exec_id[1] > 0;
    if (log_level >= 2) log_registers_if_changed();

    uint32_t last[8] = {};
    for (int y = 0; y < FRAME_HEIGHT; y++) {
        // Both planes' rows run before the line is drawn, so their register changes already show
        // on this line.
        walk_line_step(0);
        walk_line_step(1);
        if (dump) {
            uint32_t v[8] = {r.icm, r.tcr, r.plane_order, r.plane[0].ddr, r.plane[1].ddr, r.plane[0].vsr, r.plane[1].vsr,
                             r.backdrop};
            if (y == 0 || std::memcmp(v, last, sizeof v) != 0) {
                log_msg(1, "line %3d: icm %06x tcr %06x order %x ddrA %06x ddrB %06x vsrA %06x vsrB %06x bd %x clut0 %06x",
                        y, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], r.clut[0]);
                std::memcpy(last, v, sizeof v);
            }
        }
        if (!video_field_shown) {
            if (active) {
                // Lines that are not drawn must still advance the VSRs, or the guest's state would
                // depend on whether the picture is shown.
                video_skip_line(0);
                video_skip_line(1);
            }
        } else if (active) {
            video_draw_line(y);
        } else {
            video_blank_line(y);
        }
    }

    // Must follow the line loop, as LCT rows add to the interrupt count too.
    display_signal_countdown();
    display_field_count++;
    // The cursor goes over the finished lines and before end_of_field receives the frame.
    if (video_field_shown) video_draw_cursor();
    device_front.invincible_update();
    video_field_count++;
    device_front.end_of_field(frame_buffer, FRAME_WIDTH, FRAME_HEIGHT);
    device_front.poll_input();
}

// One routine saves and loads, so the order and size of these calls is the format; changing either
// breaks existing snapshots.
void video_snapshot(snapshot_stream* s) {
    bool load = s->loading != 0;
    for (int i = 0; i < FCT_SLOTS; i++) {
        fct_slot& f = fcts[i];
        // The old table must be freed before the load overwrites the slot, or its words would be
        // lost.
        if (load) fct_release(f);
        // A free slot is stored as its flag alone.
        if (!snapshot_in_use(s, &f.in_use, i)) continue;
        snapshot_u32(s, &f.plane);
        snapshot_i32(s, &f.length);
        snapshot_u32(s, &f.flag);
        snapshot_i32(s, &f.link_lct);
        snapshot_i32(s, &f.link_line);
        // A rejected table leaves an empty slot, not one whose length has no words behind it. On a
        // load the pointer is already null here, so nothing leaks.
        if (!snapshot_words(s, &f.words, f.length, 1, 1)) f = fct_slot{};
    }
    for (int i = 0; i < LCT_SLOTS; i++) {
        lct_slot& l = lcts[i];
        if (load) lct_release(l);
        if (!snapshot_in_use(s, &l.in_use, i)) continue;
        snapshot_u32(s, &l.plane);
        snapshot_i32(s, &l.lines);
        snapshot_u32(s, &l.line_mode);
        if (!snapshot_words(s, &l.words, l.lines, LCT_COLUMNS, 0)) l = lct_slot{};
    }
    // Loaded without a range check, because fct_get turns an unusable id into no table.
    snapshot_i32(s, &exec_id[0]);
    snapshot_i32(s, &exec_id[1]);
    snapshot_u32(s, &dsig_signal);
    snapshot_i32(s, &dsig_countdown);
    snapshot_i32(s, &dsig_pid);
    snapshot_u32(s, &dsig_reserved);
    snapshot_bytes(s, &video_registers, sizeof video_registers);
    snapshot_bytes(s, &cursor_state, sizeof cursor_state);
    snapshot_u32(s, &display_field_count);
    snapshot_i32(s, &pointer_state.x);
    snapshot_i32(s, &pointer_state.y);
    snapshot_u32(s, &pointer_state.signal);
    snapshot_i32(s, &pointer_state.pid);
    // The input block: the five input words, two reserved words and the quit flag,
    // which is never set between fields and is not taken back.
    int32_t input[8] = {input_state.dx, input_state.dy, input_state.button1, input_state.button2, input_state.spare,
                        0, 0, 0};
    snapshot_bytes(s, input, sizeof input);
    snapshot_i32(s, &pointer_state.last_button1);
    snapshot_i32(s, &pointer_state.last_button2);
    // Saving ends here; what follows copies loaded input back and checks ranges.
    if (!load) return;

    input_state.dx = input[0];
    input_state.dy = input[1];
    input_state.button1 = input[2];
    input_state.button2 = input[3];
    input_state.spare = input[4];
    // Values that select a table row or bound a loop must be ones the device can hold.
    for (plane_registers& p : video_registers.plane) {
        if (p.weight > 63 || p.bank > 3) {
            s->failed = 1;
            // The load is marked failed, yet the values are still cut to range so that nothing
            // later indexes past a table.
            p.weight &= 63;
            p.bank &= 3;
        }
    }
    if (cursor_state.height > 32) {
        s->failed = 1;
        cursor_state.height = 32;
    }
    reg_log_valid = false;
}
