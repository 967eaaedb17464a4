// The main loop: one stage's play, frame pass by frame pass in step with the player routine,
// the easter-egg door, the follow-up of a solved puzzle and the end-of-stage check.
#include "recompiled/game/flow/loop.h"

#include <cstring>
#include <vector>

#include "recompiled/game/display/display.h"
#include "recompiled/manifest/manifest.h"
#include "runtime/log.h"
#include "runtime/run_state.h"

namespace game {

namespace {
// Plays one stage as a state machine over guest registers and memory: the routine initialises the
// stage, then repeats a pass until exit_check returns nonzero. While a frame is due, a pass runs
// the object handlers in a fixed order and then marks the frame done. Due or not, it goes on to
// the door test, the puzzle follow-up, the sound map and the exit check. The helpers at the top
// find the follow-up jump table in the loaded guest code and turn an entry into one of three
// sequences. Between blocks the state lives in A2, A3, D4 and guest memory.
constexpr uint32_t THE_GAME = 0x112a5e;
// The bound is the highest valid index, as the guest code compares with it and branches away when
// the index is higher: 7 entries give indexes 0 to 6.
constexpr uint32_t FOLLOW_UP_ENTRIES = 7, FOLLOW_UP_BOUND = FOLLOW_UP_ENTRIES - 1;

// The switch whose bound test starts at a, or 0.
uint32_t follow_up_switch_at(uint32_t a, uint32_t start, uint32_t end) {
    // Widened to 32 bits so that the shifts and masks below work on unsigned values.
    auto rw = [](uint32_t at) { return uint32_t(guest_rw(at)); };
    // The low three bits of the opcode name the data register, so the mask lets D0 to D7 through.
    // The length test comes first, so that no word at or past end is read.
    if (a + 4 > end || (rw(a) & 0xFFF8) != 0x0C40 || rw(a + 2) != FOLLOW_UP_BOUND) return 0;  // cmpi.w #6,Dn
    // The register number is carried through the rest of the match: the doubling and the table
    // read must use the same Dn, or this is some other code that happens to compare with 6.
    const uint32_t n = rw(a) & 7;
    uint32_t at = a + 4;
    if (at + 2 > end || (rw(at) & 0xFF00) != 0x6200) return 0;  // bhi.s / bhi.w
    // A zero displacement byte means that a displacement word follows, which makes the branch 4
    // bytes long instead of 2.
    at += (rw(at) & 0xFF) == 0 ? 4 : 2;
    // The 10 bytes cover the add (2), the move (4) and the jmp (4), so this one test bounds the
    // reads of all three. Adding Dn to itself turns the index into a byte offset of word entries.
    if (at + 10 > end || rw(at) != (0xD040 | n << 9 | n)) return 0;  // add.w Dn,Dn
    // move.w d8(pc,Dn.w),Dm ; jmp d8(pc,Dm.w), both to one table.
    const uint32_t move = at + 2, jump = at + 6;
    // The opcode mask leaves out bits 9 to 11, the destination register. The high byte of the
    // extension word must name Dn as a word-sized index, while its low byte is the displacement,
    // used below.
    if ((rw(move) & 0xF1FF) != 0x303B || (rw(move + 2) & 0xFF00) != n << 12) return 0;
    // Dm may differ from Dn; the jmp must then index with this same Dm.
    const uint32_t m = rw(move) >> 9 & 7;
    if (rw(jump) != 0x4EFB || (rw(jump + 2) & 0xFF00) != m << 12) return 0;
    // The displacement is signed and counts from the extension word, not from the opcode. With the
    // table right behind the jmp, at + 10, the move's extension word at at + 4 holds 6 and the
    // jmp's at at + 8 holds 2; both lead to the same address.
    const uint32_t table = move + 2 + uint32_t(int8_t(rw(move + 2)));
    if (jump + 2 + uint32_t(int8_t(rw(jump + 2))) != table) return 0;
    // The whole table must lie inside the span before its entries are read: 7 words, 14 bytes.
    if (table < start || table + 2 * FOLLOW_UP_ENTRIES > end) return 0;
    // A single target outside the span rejects the match, so that data which merely resembles the
    // sequence is not taken for the switch.
    for (uint32_t i = 0; i < FOLLOW_UP_ENTRIES; i++) {
        uint32_t t = bz::switch_target(table, i);
        if (t < start || t >= end) return 0;
    }
    // The result is the table's address, not that of the compare; 0 stands for no match throughout
    // these helpers.
    return table;
}

// The search's last run: the span's bytes it read, and what it found.
struct follow_up_memo {
    // A copy of the bytes rather than a pointer, because the guest memory it came from can change,
    // and that change is what the comparison has to notice.
    std::vector<uint8_t> span;
    follow_up_switches found;
    // Set once the failure has been logged for these bytes, so that a stage asking on many passes
    // logs it a single time.
    bool reported = false;
};
follow_up_memo memo;
}  // namespace

// Tries every even address, since 68000 instructions are word-aligned, and goes on after a match
// so that the count reveals an ambiguous span. With several matches the table is that of the last
// one, so it means something only when the count is 1.
follow_up_switches find_follow_up_switches(uint32_t start, uint32_t end) {
    follow_up_switches s;
    for (uint32_t a = start; a < end; a += 2)
        if (uint32_t table = follow_up_switch_at(a, start, end)) s.table = table, s.count++;
    return s;
}

// Returns the table of the one switch found, or 0 when there is none or more than one. The search
// is repeated only when the guest bytes differ from the last run's; otherwise the call costs a
// comparison.
uint32_t follow_up_table() {
    // Worked out on the first call and kept. The lookup's result is dereferenced at once, so the
    // manifest must have an entry for this address.
    static const uint32_t start = THE_GAME, end = manifest::span_end(*manifest::find(module_game, THE_GAME));
    const uint8_t* code = guest_ptr(start);
    // The size is compared first: on the first call the copy is empty, which forces the search and
    // keeps memcmp from reading beyond the copy.
    if (memo.span.size() != end - start || std::memcmp(memo.span.data(), code, end - start) != 0) {
        memo.span.assign(code, code + (end - start));
        memo.found = find_follow_up_switches(start, end);
        // New bytes are a new finding, so a failure in them may be reported again.
        memo.reported = false;
    }
    if (memo.found.count == 1) return memo.found.table;
    // Run-ahead passes write no information lines: the report waits for a pass that does.
    if (!memo.reported && !speculative) {
        // Set only on a pass that really logs; a run-ahead pass leaves it alone, and the message
        // is still due afterwards.
        memo.reported = true;
        log_msg(1, "the_game: %s follow-up switch in %06x..%06x: no puzzle follow-ups",
                memo.found.count ? "more than one" : "no", start, end);
    }
    return 0;
}

// Classifies an entry by where its target ranks in the code, not by a fixed address, so the
// sequences may move as long as they keep their order. Table 0 and an index beyond 6 give none.
follow_up follow_up_of(uint32_t table, uint32_t index) {
    constexpr uint32_t ENTRIES = FOLLOW_UP_ENTRIES;
    if (table == 0 || index >= ENTRIES) return follow_up::none;
    // Here end is the first address behind the table's 14 bytes. An entry that leads there just
    // falls out of the switch and has no sequence of its own.
    const uint32_t end = table + 2 * ENTRIES, mine = bz::switch_target(table, index);
    if (mine == end) return follow_up::none;
    // The rank of this entry's target among the distinct targets other than the end.
    uint32_t below = 0;
    // Take targets A, end, B, A, C, end, B with A < B < C. For index 2 the target is B; A is
    // counted at entry 0 and skipped as a repeat at entry 3, so below is 1 and the result is
    // follow_up(2).
    for (uint32_t i = 0; i < ENTRIES; i++) {
        uint32_t t = bz::switch_target(table, i);
        if (t == end || t >= mine) continue;
        // Several stages may share a sequence, so a target counts only at its first appearance;
        // otherwise a shared one would push up the rank of those behind it.
        bool first = true;
        for (uint32_t k = 0; k < i; k++)
            if (bz::switch_target(table, k) == t) first = false;
        below += first;
    }
    // Ranks 0 to 2 become the values 1 to 3. A fourth distinct target has no sequence here and
    // gives none.
    return below < 3 ? follow_up(int(below) + 1) : follow_up::none;
}

namespace {
// Guest addresses of the routines called below. Arguments go in D0 and D1, with a third one pushed
// as a long that the caller removes afterwards.
constexpr uint32_t INIT_THE_GAME = 0x106ada, DS_DISPATCH_EXECUTE = 0x117018, EEGG_COLL_DET = 0x102af6,
                   COLOR_CYCLE = 0x102068, POWER_CHECK = 0x10fb42, SCORING = 0x111868, PLAY_AFX = 0x108bf4,
                   ELEV_SWITCH = 0x103154, CHECK_DOORS = 0x10263e, SFB_COLL_DET = 0x112264,
                   PLAYER_CLUT_CHANGE = 0x101d42, POWER_CYCLE = 0x101ebc, PUZZLE = 0x10fc28, CD_SMQ = 0x1019a4,
                   DC_RELEA = 0x11761e, CD_WAIT = 0x10130a, IN_STAGE_ANIM = 0x1087a0, OPEN_LEVEL = 0x10f7ec,
                   LOAD_ALL = 0x1084ee, MEMSET = 0x119c26, SET_UP_CLUT = 0x113ffc, UNFADE = 0x1042f2,
                   QUENLY_HAT_SPIT = 0x1023ce, EXIT_CHECK = 0x1130b4, AFTER_THE_GAME = 0x10036a;
// Bit n stands for Dn and bit 8 + n for An. D0 is left out because it carries the result back to
// the caller.
constexpr uint16_t SAVES = 0x1f16;  // D1/D2/D4/A0-A4
constexpr uint32_t FIREBALLS = 2, STARS = 5;
constexpr uint32_t DISPLAY_BUFFER_BYTES = 0x1AAAC;
// The guest is big-endian: the upper half, 0, lands in the word at the lower address and the lower
// half, 1, in the word two bytes on.
constexpr uint32_t FRAME_DONE = 0x00000001;  // frame_due 0 and frame_ready 1 in one store
constexpr uint16_t DOOR_ROW = 4, EEGG_DOOR_COLUMN = 0;
// Byte offsets from the descriptor's start, each read as a 32-bit value.
constexpr uint32_t SOUND_MAP_PLAYED = 10, SOUND_MAP_SEEN = 18;  // longs of the sound-map descriptor
constexpr uint16_t PUZZLE_OFF_KEPT = 0x04;                      // rec +23

// A2 = ctx, A3 = the kept eegg_block, D4 = the record index of a pass.
// The current player_record in A0.
inline uint32_t rec() {
    // Overwrites D0 as well as A0, so a block that passes D0 to a call must set it after using
    // this helper. The player number is read afresh at each use.
    cpu.d[0] = alu_muls(alu_ext_l(guest_rw(cpu.a[2] + gc::current_player)), gc::player_record_size);
    cpu.a[0] = cpu.a[2] + gc::player_records + cpu.d[0];
    return cpu.a[0];
}
// The player_object in A0.
inline uint32_t player() {
    cpu.a[0] = guest_rl(cpu.a[2] + gc::player_object);
    return cpu.a[0];
}
// object_record D4 of the group at ctx + base, in A0.
inline uint32_t object(uint32_t base) {
    // D4 must already hold the index; nothing is checked here, the loops keep it below the group's
    // count.
    cpu.a[0] = cpu.a[2] + base + gc::object_size * cpu.d[4];
    return cpu.a[0];
}
// eegg_record D4 of the kept block, in A0.
inline uint32_t eegg_record() {
    // Depends on A3 as well as D4, so A3 must point to the current block whenever an eegg loop
    // runs.
    cpu.a[0] = cpu.a[3] + eegg_block::records + eegg::size * cpu.d[4];
    return cpu.a[0];
}
// A record's handler call: D0 = the record (A0), D1 = ctx; the handler's address in A1.
inline uint32_t handler_args(uint32_t pass_field, uint16_t pass) {
    // A0 must already point to the record. The pass number goes into the record itself, where the
    // handler can tell its passes apart, and the record's first long is the handler's address.
    guest_ww(cpu.a[0] + pass_field, uint16_t(alu_logic<16>(pass)));
    cpu.d[1] = cpu.a[2];
    cpu.d[0] = cpu.a[0];
    cpu.a[1] = guest_rl(cpu.a[0]);
    return cpu.a[1];
}
// D4 below the count (a constant, or the kept block's signed count word); a count of 0 or
// below runs no record.
inline bool more(uint32_t count) {
    cpu.d[0] = alu_logic<32>(count);
    // The compare is signed and 32 bits wide, and it leaves the count in D0; the loops set D0
    // again before their next call.
    alu_cmp<32>(cpu.d[4], cpu.d[0]);
    return cc_lt();
}
inline bool more_eegg() {
    // Reads the count from guest memory at each test, so a count changed by a handler takes effect
    // in the same loop. Only the low word of D4 is compared.
    alu_cmp<16>(cpu.d[4], guest_rw(cpu.a[3] + eegg_block::count));
    return cc_lt();
}
inline void poll_args(uint32_t n) { cpu.d[0] = alu_logic<32>(n); }
inline void next() { cpu.d[4] = alu_add<32>(cpu.d[4], 1); }
// scoring(1, 1, 0) after a follow-up.
inline void rescore_args() {
    // The third argument stays on the stack after the call: the block that scoring returns to must
    // add 4 to A7.
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = alu_logic<32>(1);
}
// puzzle_done = 1, puzzle_solved = 0.
inline void puzzle_handled() {
    // Clearing puzzle_solved is what keeps the next pass from running the follow-up again. The
    // helper overwrites D0 and A0 through rec().
    guest_ww(rec() + pr::puzzle_done, uint16_t(alu_logic<16>(1)));
    guest_ww(cpu.a[2] + gc::puzzle_solved, uint16_t(alu_logic<16>(0)));
}
inline void reload_time() {
    // Overwrites A0, so a record or player address held there is lost.
    cpu.a[0] = guest_rl(cpu.a[2] + gc::stage_layout);
    guest_wl(cpu.a[2] + gc::time_left, alu_logic<32>(guest_rl(cpu.a[0] + sl::time)));
}
}  // namespace

// the_game: D0 = ctx. Plays one stage until exit_check ends it; D0 = after_the_game's result.
// Keeps D1, D2, D4 and A0-A4.
#define THE_GAME_LABELS(X)                                                                           \
    X(start, 0x112a5e) X(after_init, 0x112a70) X(sync_wait, 0x112a74) X(pass, 0x112a7e)              \
    X(after_poll, 0x112a84) X(frame, 0x112a8c) X(after_coll, 0x112a98) X(after_cycle, 0x112a9e)      \
    X(fb1_body, 0x112aa2) X(fb1_call, 0x112aa8) X(fb1_next, 0x112ac0) X(fb1_test, 0x112ac2)          \
    X(stars1, 0x112ac8) X(st1_body, 0x112acc) X(st1_call, 0x112ad2) X(st1_next, 0x112aea)            \
    X(st1_test, 0x112aec) X(eegg1, 0x112af2) X(ee1_body, 0x112af6) X(ee1_call, 0x112afc)            \
    X(ee1_next, 0x112b14) X(ee1_test, 0x112b16) X(clock, 0x112b1c) X(after_clock, 0x112b20)         \
    X(after_scoring, 0x112b2c) X(middle, 0x112b36) X(mid_body, 0x112b3a) X(mid_call, 0x112b4c)      \
    X(mid_after, 0x112b62) X(mid_next, 0x112b70) X(mid_test, 0x112b72) X(eegg2, 0x112b78)           \
    X(ee2_body, 0x112b7c) X(ee2_call, 0x112b82) X(ee2_sound, 0x112b9a) X(ee2_play, 0x112ba0)        \
    X(ee2_played, 0x112baa) X(ee2_next, 0x112bae) X(ee2_test, 0x112bb0) X(elevators, 0x112bb6)     \
    X(after_elev, 0x112bc0) X(after_doors, 0x112bc6) X(fb2_body, 0x112bca) X(fb2_call, 0x112bd0)    \
    X(fb2_next, 0x112be8) X(fb2_test, 0x112bea) X(collide, 0x112bf0) X(sfb_body, 0x112bf4)          \
    X(sfb_call, 0x112bfa) X(sfb_next, 0x112c10) X(sfb_test, 0x112c12) X(stars2, 0x112c18)           \
    X(st2_body, 0x112c1c) X(st2_call, 0x112c22) X(st2_next, 0x112c3a) X(st2_test, 0x112c3c)         \
    X(palette, 0x112c42) X(palette_call, 0x112c4e) X(palette_done, 0x112c58) X(power, 0x112c60)    \
    X(power_sparkle, 0x112c6c) X(power_call, 0x112c76) X(puzzle_pass, 0x112c7c)                     \
    X(frame_done, 0x112c84) X(door_test, 0x112c8e) X(door_column, 0x112c9a) X(door_cell, 0x112ca0)  \
    X(egg, 0x112caa) X(egg_relea_1, 0x112cae) X(egg_relea_2, 0x112cb6) X(egg_wait, 0x112cbe)        \
    X(egg_puzzle, 0x112cc2) X(egg_anim, 0x112ccc) X(egg_poll, 0x112cd2) X(egg_stage, 0x112cd8)      \
    X(egg_3, 0x112cea) X(egg_7, 0x112cf6) X(egg_best, 0x112d08) X(egg_higher, 0x112d1a)             \
    X(egg_equal, 0x112d26) X(egg_level, 0x112d28) X(egg_raise, 0x112d30) X(egg_open, 0x112d36)      \
    X(egg_load, 0x112d52) X(egg_clear_1, 0x112d62) X(egg_clear_2, 0x112d72) X(egg_clut, 0x112d82)   \
    X(egg_palette, 0x112d96) X(egg_flags, 0x112da2) X(egg_puzzle_on, 0x112db4)                      \
    X(egg_unfade, 0x112db8) X(egg_restart, 0x112dc0) X(egg_done, 0x112dca) X(follow, 0x112dce)      \
    X(follow_stage, 0x112dd6) X(follow_switch, 0x112dee) X(door_seq, 0x112e0a)                      \
    X(door_relea_1, 0x112e0e) X(door_relea_2, 0x112e16) X(door_flush, 0x112e1e)                     \
    X(door_puzzle, 0x112e24) X(door_solved, 0x112e38) X(door_anim, 0x112e68) X(door_score, 0x112e6e) \
    X(door_palette, 0x112e7e) X(door_player, 0x112e88) X(door_level, 0x112e92) X(door_stage, 0x112ea2) \
    X(door_hat, 0x112eb4) X(door_done, 0x112eba) X(stand_seq, 0x112ebe)  \
    X(stand_relea_1, 0x112ec2) X(stand_relea_2, 0x112eca) X(stand_flush, 0x112ed2)                  \
    X(stand_anim, 0x112ee6) X(stand_puzzle, 0x112eec) X(stand_solved, 0x112ef6)                     \
    X(stand_score, 0x112f22) X(stand_palette, 0x112f32) X(short_seq, 0x112f40) \
    X(short_solved, 0x112f4a) X(sound_map, 0x112f5c) X(sound_map_phase, 0x112f6a)                   \
    X(sound_map_copy, 0x112f70) X(end_check, 0x112f76) X(after_check, 0x112f80)                     \
    X(finished, 0x112f86) X(done, 0x112f8c)
// Runs as labelled blocks, each ending at a call, a jump or a fall into the next. A call names the
// label where the routine goes on, so nothing may be kept in C++ locals across it: A2, A3 and D4
// have to come back from every call unchanged. Where a block's instructions are listed, the number
// beside its label is how many there are.
BZ_ROUTINE(the_game, "the_game", THE_GAME_LABELS) {
    BZ_ENTRY(THE_GAME_LABELS);
    BZ_LABEL(start, 6);                // link ; movem ; movea.l d0,a2 ; moveq #0,d1 ; move.l a2,d0 ; bsr init_the_game
    bz::open_frame(0, SAVES);
    cpu.a[2] = cpu.d[0];
    // The second argument is 0 for this first start; the easter-egg door starts the stage again
    // with 1.
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(INIT_THE_GAME, after_init);
    BZ_LABEL(after_init, 1);           // movea.l 584(a2),a3: the block whose count the passes take
    cpu.a[3] = guest_rl(cpu.a[2] + gc::eegg_block);
    BZ_LABEL(sync_wait, 3);            // until the player's first field has run
    // The pointer is fetched again on each round. The loop has no call in it, so the word must be
    // changed from outside this routine.
    player();
    alu_tst<16>(guest_rw(cpu.a[0] + po::frame_sync));
    if (cc_eq()) BZ_LOOP(sync_wait);

    BZ_LABEL(pass, 2);                 // moveq #8,d0 ; bsr ds_dispatch_execute
    poll_args(8);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, after_poll);
    BZ_LABEL(after_poll, 2);           // tst.w frame_due ; beq.w door_test
    // With no frame due the handlers are skipped, but the door, follow-up and exit tests still
    // run, so the loop keeps polling between frames.
    alu_tst<16>(guest_rw(cpu.a[2] + gc::frame_due));
    if (cc_eq()) goto door_test;
    BZ_LABEL(frame, 4);                // eegg_coll_det(ctx, N)
    cpu.d[1] = alu_ext_l(guest_rw(cpu.a[3] + eegg_block::count));
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(EEGG_COLL_DET, after_coll);
    BZ_LABEL(after_coll, 2);           // color_cycle(ctx)
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(COLOR_CYCLE, after_cycle);
    BZ_LABEL(after_cycle, 2);          // the fireballs' first pass
    cpu.d[4] = alu_logic<32>(0);
    // Enters the loop at its test, as the other loops here do, so a count of 0 runs no body.
    goto fb1_test;
    BZ_LABEL(fb1_body, 2);
    poll_args(2);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, fb1_call);
    BZ_LABEL(fb1_call, 7);
    object(gc::fireballs);
    // The argument expression does the set-up: it writes the pass number, loads D0 and D1 and
    // gives the address to call.
    BZ_CALL_INDIRECT(handler_args(obj::pass, 1), fb1_next);
    BZ_LABEL(fb1_next, 1);
    next();
    BZ_LABEL(fb1_test, 3);
    if (more(FIREBALLS)) BZ_LOOP(fb1_body);
    BZ_LABEL(stars1, 2);               // the stars' first pass
    cpu.d[4] = alu_logic<32>(0);
    goto st1_test;
    BZ_LABEL(st1_body, 2);
    poll_args(2);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, st1_call);
    BZ_LABEL(st1_call, 7);
    object(gc::stars);
    BZ_CALL_INDIRECT(handler_args(obj::pass, 1), st1_next);
    BZ_LABEL(st1_next, 1);
    next();
    BZ_LABEL(st1_test, 3);
    if (more(STARS)) BZ_LOOP(st1_body);
    BZ_LABEL(eegg1, 2);                // the eegg records' first pass
    cpu.d[4] = alu_logic<32>(0);
    goto ee1_test;
    BZ_LABEL(ee1_body, 2);
    poll_args(4);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, ee1_call);
    BZ_LABEL(ee1_call, 7);
    eegg_record();
    BZ_CALL_INDIRECT(handler_args(eegg::pass, 1), ee1_next);
    BZ_LABEL(ee1_next, 1);
    next();
    BZ_LABEL(ee1_test, 2);             // cmp.w (a3),d4 ; blt.s ee1_body
    if (more_eegg()) BZ_LOOP(ee1_body);
    BZ_LABEL(clock, 1);                // bsr power_check
    BZ_CALL_PC(POWER_CHECK, after_clock);
    BZ_LABEL(after_clock, 4);          // scoring(0, 0, 0)
    guest_push32(0);
    // All three arguments are 0 here, unlike the 1, 1, 0 used after a follow-up.
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(SCORING, after_scoring);
    BZ_LABEL(after_scoring, 3);        // addq.l #4,a7 ; moveq #4,d0 ; bsr ds_dispatch_execute
    cpu.a[7] += 4;
    poll_args(4);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, middle);
    BZ_LABEL(middle, 2);               // the middle pass: only the records that asked for one
    cpu.d[4] = alu_logic<32>(0);
    goto mid_test;
    BZ_LABEL(mid_body, 4);
    eegg_record();
    alu_tst<16>(guest_rw(cpu.a[0] + eegg::requested_pass));
    if (cc_eq()) goto mid_next;
    BZ_LABEL(mid_call, 6);
    // The requested number itself becomes the pass number, so a record can ask for a pass other
    // than 1 and 2. A0 still points to the record from the block before.
    BZ_CALL_INDIRECT(handler_args(eegg::pass, guest_rw(cpu.a[0] + eegg::requested_pass)), mid_after);
    BZ_LABEL(mid_after, 3);
    // The address is worked out again, since A0 need not survive the handler. Clearing comes after
    // the call, so a request that the handler makes for its own record during it is dropped.
    eegg_record();
    guest_ww(cpu.a[0] + eegg::requested_pass, uint16_t(alu_logic<16>(0)));
    BZ_LABEL(mid_next, 1);
    next();
    BZ_LABEL(mid_test, 2);
    if (more_eegg()) BZ_LOOP(mid_body);
    BZ_LABEL(eegg2, 2);                // the eegg records' last pass, each followed by its sound
    cpu.d[4] = alu_logic<32>(0);
    goto ee2_test;
    BZ_LABEL(ee2_body, 2);
    poll_args(4);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, ee2_call);
    BZ_LABEL(ee2_call, 7);
    eegg_record();
    BZ_CALL_INDIRECT(handler_args(eegg::pass, 2), ee2_sound);
    BZ_LABEL(ee2_sound, 2);            // tst.w sound_request ; beq.s ee2_next
    // Tested after each record and not once after the loop: the single request word would
    // otherwise keep just the last record's sound.
    alu_tst<16>(guest_rw(cpu.a[2] + gc::sound_request));
    if (cc_eq()) goto ee2_next;
    BZ_LABEL(ee2_play, 3);             // playAFX(sound_request)
    cpu.d[0] = alu_ext_l(guest_rw(cpu.a[2] + gc::sound_request));
    BZ_CALL_PC(PLAY_AFX, ee2_played);
    BZ_LABEL(ee2_played, 1);           // clr.w sound_request
    // Without this, the same sound would be played again after the next record.
    guest_ww(cpu.a[2] + gc::sound_request, uint16_t(alu_logic<16>(0)));
    BZ_LABEL(ee2_next, 1);
    next();
    BZ_LABEL(ee2_test, 2);
    if (more_eegg()) BZ_LOOP(ee2_body);
    BZ_LABEL(elevators, 3);            // elev_switch(ctx, 0)
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(ELEV_SWITCH, after_elev);
    BZ_LABEL(after_elev, 2);           // check_doors(ctx)
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(CHECK_DOORS, after_doors);
    BZ_LABEL(after_doors, 2);          // the fireballs' second pass
    cpu.d[4] = alu_logic<32>(0);
    goto fb2_test;
    BZ_LABEL(fb2_body, 2);
    poll_args(2);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, fb2_call);
    BZ_LABEL(fb2_call, 7);
    object(gc::fireballs);
    BZ_CALL_INDIRECT(handler_args(obj::pass, 2), fb2_next);
    BZ_LABEL(fb2_next, 1);
    next();
    BZ_LABEL(fb2_test, 3);
    if (more(FIREBALLS)) BZ_LOOP(fb2_body);
    BZ_LABEL(collide, 2);              // each fireball against the player and the eegg objects
    cpu.d[4] = alu_logic<32>(0);
    goto sfb_test;
    BZ_LABEL(sfb_body, 2);
    poll_args(2);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, sfb_call);
    BZ_LABEL(sfb_call, 6);             // sfb_coll_det(the record, ctx)
    object(gc::fireballs);
    cpu.d[1] = cpu.a[2];
    cpu.d[0] = cpu.a[0];
    BZ_CALL_PC(SFB_COLL_DET, sfb_next);
    BZ_LABEL(sfb_next, 1);
    next();
    BZ_LABEL(sfb_test, 3);
    if (more(FIREBALLS)) BZ_LOOP(sfb_body);
    BZ_LABEL(stars2, 2);               // the stars' second pass
    cpu.d[4] = alu_logic<32>(0);
    goto st2_test;
    BZ_LABEL(st2_body, 2);
    poll_args(2);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, st2_call);
    BZ_LABEL(st2_call, 7);
    object(gc::stars);
    BZ_CALL_INDIRECT(handler_args(obj::pass, 2), st2_next);
    BZ_LABEL(st2_next, 1);
    next();
    BZ_LABEL(st2_test, 3);
    if (more(STARS)) BZ_LOOP(st2_body);
    BZ_LABEL(palette, 4);              // a palette request: player_clut_change(ctx, -1)
    alu_tst<16>(guest_rw(rec() + pr::palette_request));
    if (cc_eq()) goto power;
    BZ_LABEL(palette_call, 3);
    cpu.d[1] = alu_logic<32>(0xFFFFFFFF);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(PLAYER_CLUT_CHANGE, palette_done);
    BZ_LABEL(palette_done, 4);
    // The request is cleared after the call, with the record's address worked out again because A0
    // may have changed.
    guest_ww(rec() + pr::palette_request, uint16_t(alu_logic<16>(0)));
    BZ_LABEL(power, 4);                // power and no sparkle: power_cycle(ctx)
    alu_tst<16>(guest_rw(rec() + pr::power));
    if (cc_eq()) goto puzzle_pass;
    BZ_LABEL(power_sparkle, 3);
    player();
    alu_tst<16>(guest_rw(cpu.a[0] + po::sparkle_on));
    if (cc_ne()) goto puzzle_pass;
    BZ_LABEL(power_call, 2);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(POWER_CYCLE, puzzle_pass);
    BZ_LABEL(puzzle_pass, 3);          // puzzle(ctx, 1)
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(PUZZLE, frame_done);
    BZ_LABEL(frame_done, 1);           // move.l #1,1168(a2): frame_due 0 and frame_ready 1 at once
    // Comes after all the passes of the frame. From here on the passes skip the handlers until
    // frame_due is set again.
    guest_wl(cpu.a[2] + gc::frame_due, alu_logic<32>(FRAME_DONE));

    // The player waiting inside the easter-egg door.
    BZ_LABEL(door_test, 3);
    // A0 keeps the player object through the next two blocks, which make no call. Row, column and
    // cell must all match before the stage is changed.
    player();
    alu_cmp<16>(guest_rw(cpu.a[0] + po::state_row), DOOR_ROW);
    if (cc_ne()) goto follow;
    BZ_LABEL(door_column, 2);
    alu_cmp<16>(guest_rw(cpu.a[0] + po::state_column), EEGG_DOOR_COLUMN);
    if (cc_ne()) goto follow;
    BZ_LABEL(door_cell, 3);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + po::cell));
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[2] + gc::eegg_cell));
    if (cc_ne()) goto follow;
    BZ_LABEL(egg, 1);                  // bsr cd_smq
    BZ_CALL_PC(CD_SMQ, egg_relea_1);
    BZ_LABEL(egg_relea_1, 2);
    cpu.d[0] = guest_rl(cpu.a[2] + gc::video_path);
    BZ_CALL_PC(DC_RELEA, egg_relea_2);
    BZ_LABEL(egg_relea_2, 2);
    cpu.d[0] = guest_rl(cpu.a[2] + gc::video_path);
    BZ_CALL_PC(DC_RELEA, egg_wait);
    BZ_LABEL(egg_wait, 1);
    BZ_CALL_PC(CD_WAIT, egg_puzzle);
    BZ_LABEL(egg_puzzle, 3);           // puzzle(ctx, 2)
    cpu.d[1] = alu_logic<32>(2);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(PUZZLE, egg_anim);
    BZ_LABEL(egg_anim, 2);             // in_stage_anim(0)
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(IN_STAGE_ANIM, egg_poll);
    BZ_LABEL(egg_poll, 2);
    poll_args(2);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, egg_stage);
    BZ_LABEL(egg_stage, 5);            // from stage 1 to stage 3, level 2; else to stage 7, level 7
    // A0 stays on the player record for whichever of the two branches follows.
    alu_cmp<16>(guest_rw(rec() + pr::stage), 1);
    if (cc_ne()) goto egg_7;
    BZ_LABEL(egg_3, 3);
    guest_ww(cpu.a[0] + pr::stage, uint16_t(alu_logic<16>(3)));
    guest_ww(cpu.a[0] + pr::stage_in_level, uint16_t(alu_logic<16>(2)));
    goto egg_best;
    BZ_LABEL(egg_7, 3);
    guest_ww(cpu.a[0] + pr::stage, uint16_t(alu_logic<16>(7)));
    guest_ww(cpu.a[0] + pr::stage_in_level, uint16_t(alu_logic<16>(7)));
    guest_ww(cpu.a[2] + gc::top_exit_armed, uint16_t(alu_logic<16>(1)));
    BZ_LABEL(egg_best, 6);             // the highest pair reached, the stage compared first
    set_word(cpu.d[0], guest_rw(rec() + pr::stage));
    // Stage and level are compared as a pair. A new pair 3, 2 replaces a best of 2, 9, because the
    // stage decides; it leaves 3, 5 alone, because 2 is not above 5, and 5, 1 as well, because the
    // stage is lower.
    alu_cmp<16>(cpu.d[0], guest_rw(cpu.a[0] + pr::top_stage));
    if (cc_le()) goto egg_equal;
    BZ_LABEL(egg_higher, 3);
    guest_ww(cpu.a[0] + pr::top_stage, uint16_t(alu_logic<16>(guest_rw(cpu.a[0] + pr::stage))));
    guest_ww(cpu.a[0] + pr::top_level, uint16_t(alu_logic<16>(guest_rw(cpu.a[0] + pr::stage_in_level))));
    goto egg_open;
    BZ_LABEL(egg_equal, 1);            // bne.s egg_open
    // Still uses the flags of the compare in egg_best, so nothing that sets flags may come
    // between. Not equal here means the new stage is below the best one.
    if (cc_ne()) goto egg_open;
    BZ_LABEL(egg_level, 3);
    set_word(cpu.d[0], guest_rw(cpu.a[0] + pr::stage_in_level));
    alu_cmp<16>(cpu.d[0], guest_rw(cpu.a[0] + pr::top_level));
    if (cc_le()) goto egg_open;
    BZ_LABEL(egg_raise, 1);
    guest_ww(cpu.a[0] + pr::top_level, uint16_t(alu_logic<16>(guest_rw(cpu.a[0] + pr::stage_in_level))));
    BZ_LABEL(egg_open, 8);             // open_level(stage, 1, 1)
    guest_push32(1);
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = alu_ext_l(guest_rw(rec() + pr::stage));
    BZ_CALL_PC(OPEN_LEVEL, egg_load);
    BZ_LABEL(egg_load, 5);             // addq.l #4,a7 ; load_all(current_player, 0)
    // Removes the third argument of the call just made; each of these steps does so before it
    // pushes its own, which keeps the stack level.
    cpu.a[7] += 4;
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_ext_l(guest_rw(cpu.a[2] + gc::current_player));
    BZ_CALL_PC(LOAD_ALL, egg_clear_1);
    BZ_LABEL(egg_clear_1, 4);          // both display buffers cleared
    guest_push32(DISPLAY_BUFFER_BYTES);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = guest_rl(cpu.a[2] + gc::display_buffer_1);
    BZ_CALL_PC(MEMSET, egg_clear_2);
    BZ_LABEL(egg_clear_2, 5);
    cpu.a[7] += 4;
    guest_push32(DISPLAY_BUFFER_BYTES);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = guest_rl(cpu.a[2] + gc::display_buffer_2);
    BZ_CALL_PC(MEMSET, egg_clut);
    BZ_LABEL(egg_clut, 5);             // set_up_clut(path, plane A's FCT, the colours at +160)
    cpu.a[7] += 4;
    guest_push32(cpu.a[2] + gc::palette);
    cpu.d[1] = guest_rl(cpu.a[2] + gc::fct_a);
    cpu.d[0] = guest_rl(cpu.a[2] + gc::video_path);
    BZ_CALL_PC(SET_UP_CLUT, egg_palette);
    BZ_LABEL(egg_palette, 4);
    cpu.a[7] += 4;
    cpu.d[1] = alu_logic<32>(0xFFFFFFFF);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(PLAYER_CLUT_CHANGE, egg_flags);
    BZ_LABEL(egg_flags, 5);            // unless bit 2 of rec +23 keeps it, the new stage's puzzle is on
    // Sets the zero flag by hand as a bit test would: the branch is taken when the bit is 1, and
    // puzzle_done then keeps its value.
    cpu.z = !(guest_rb(rec() + pr::flags) & PUZZLE_OFF_KEPT);
    if (cc_ne()) goto egg_unfade;
    BZ_LABEL(egg_puzzle_on, 1);
    guest_ww(cpu.a[0] + pr::puzzle_done, uint16_t(alu_logic<16>(0)));
    BZ_LABEL(egg_unfade, 3);           // unfade(2, 2)
    cpu.d[1] = alu_logic<32>(2);
    cpu.d[0] = alu_logic<32>(2);
    BZ_CALL_PC(UNFADE, egg_restart);
    BZ_LABEL(egg_restart, 3);          // init_the_game(ctx, 1)
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(INIT_THE_GAME, egg_done);
    BZ_LABEL(egg_done, 1);             // the kept block afresh
    // The stage was initialised again, so the block address is read anew; the loops and exit_check
    // would otherwise go on with the old one. Control then falls into the follow-up test.
    cpu.a[3] = guest_rl(cpu.a[2] + gc::eegg_block);

    // A solved puzzle: the stage's follow-up.
    BZ_LABEL(follow, 2);
    alu_tst<16>(guest_rw(cpu.a[2] + gc::puzzle_solved));
    if (cc_eq()) goto sound_map;
    BZ_LABEL(follow_stage, 6);         // stage - 2 within 0..6 (unsigned)
    // The subtraction wraps for stages below 2: stage 1 gives 0xFFFF, which the unsigned compare
    // rejects. Stage 2 gives index 0, stage 8 gives 6, and stage 9 gives 7 and is rejected too.
    set_word(cpu.d[0], alu_sub<16>(guest_rw(rec() + pr::stage), 2));
    alu_cmp<16>(cpu.d[0], 6);
    if (cc_hi()) goto sound_map;
    // add.w d0,d0 ; move.w table(pc,d0.w),d0 ; jmp table(pc,d0.w): the table as the disc holds it
    BZ_LABEL(follow_switch, 3);
    // Only the low word of D0 is the index; the upper half may hold leftovers from rec(). A result
    // of none leaves puzzle_solved as it is.
    switch (follow_up_of(follow_up_table(), uint16_t(cpu.d[0]))) {
    case follow_up::door: goto door_seq;
    case follow_up::stand: goto stand_seq;
    case follow_up::short_: goto short_seq;
    case follow_up::none: goto sound_map;
    }
    goto sound_map;
    BZ_LABEL(door_seq, 1);             // the player left inside a door
    BZ_CALL_PC(CD_SMQ, door_relea_1);
    BZ_LABEL(door_relea_1, 2);
    cpu.d[0] = guest_rl(cpu.a[2] + gc::video_path);
    BZ_CALL_PC(DC_RELEA, door_relea_2);
    BZ_LABEL(door_relea_2, 2);
    cpu.d[0] = guest_rl(cpu.a[2] + gc::video_path);
    BZ_CALL_PC(DC_RELEA, door_flush);
    BZ_LABEL(door_flush, 2);           // moveq #0,d0 ; bsr ds_dispatch_execute: the queue emptied
    poll_args(0);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, door_puzzle);
    BZ_LABEL(door_puzzle, 5);          // time_left from the layout ; puzzle(ctx, 2)
    // The time is set back before scoring runs further down, so that the rescoring sees the
    // stage's full time.
    reload_time();
    cpu.d[1] = alu_logic<32>(2);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(PUZZLE, door_solved);
    BZ_LABEL(door_solved, 12);         // puzzle done ; P: row 4, column 1, sub-state 28, step 14 ; in_stage_anim(1)
    puzzle_handled();
    // The player's state is written before in_stage_anim runs, whereas the standing sequence
    // writes it afterwards. The address is fetched here because puzzle_handled has left the record
    // in A0.
    player();
    guest_ww(cpu.a[0] + po::state_row, uint16_t(alu_logic<16>(4)));
    guest_ww(cpu.a[0] + po::state_column, uint16_t(alu_logic<16>(1)));
    guest_ww(cpu.a[0] + po::sub_state, uint16_t(alu_logic<16>(28)));
    guest_ww(cpu.a[0] + po::step, uint16_t(alu_logic<16>(14)));
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(IN_STAGE_ANIM, door_anim);
    BZ_LABEL(door_anim, 4);            // scoring(1, 1, 0)
    rescore_args();
    BZ_CALL_PC(SCORING, door_score);
    BZ_LABEL(door_score, 4);           // addq.l #4,a7 ; player_clut_change(ctx, -1)
    cpu.a[7] += 4;
    cpu.d[1] = alu_logic<32>(0xFFFFFFFF);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(PLAYER_CLUT_CHANGE, door_palette);
    BZ_LABEL(door_palette, 2);         // the second player on level 9 of stage 1 or 2: his hat
    // The player number counts from 0, so 1 is the second player. The next three tests share the
    // A0 that door_player sets up.
    alu_cmp<16>(guest_rw(cpu.a[2] + gc::current_player), 1);
    if (cc_ne()) goto sound_map;
    BZ_LABEL(door_player, 3);
    alu_cmp<16>(guest_rw(rec() + pr::stage_in_level), 9);
    if (cc_ne()) goto sound_map;
    BZ_LABEL(door_level, 3);
    alu_cmp<16>(guest_rw(cpu.a[0] + pr::stage), 1);
    if (cc_eq()) goto door_hat;
    BZ_LABEL(door_stage, 2);
    alu_cmp<16>(guest_rw(cpu.a[0] + pr::stage), 2);
    if (cc_ne()) goto sound_map;
    BZ_LABEL(door_hat, 2);             // quenly_hat_spit(ctx)
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(QUENLY_HAT_SPIT, door_done);
    BZ_LABEL(door_done, 1);            // bra.w sound_map
    goto sound_map;
    BZ_LABEL(stand_seq, 1);            // the player left standing
    BZ_CALL_PC(CD_SMQ, stand_relea_1);
    BZ_LABEL(stand_relea_1, 2);
    cpu.d[0] = guest_rl(cpu.a[2] + gc::video_path);
    BZ_CALL_PC(DC_RELEA, stand_relea_2);
    BZ_LABEL(stand_relea_2, 2);
    cpu.d[0] = guest_rl(cpu.a[2] + gc::video_path);
    BZ_CALL_PC(DC_RELEA, stand_flush);
    BZ_LABEL(stand_flush, 2);
    poll_args(0);
    BZ_CALL_PC(DS_DISPATCH_EXECUTE, stand_anim);
    BZ_LABEL(stand_anim, 4);           // time_left from the layout ; in_stage_anim(1)
    // Here the animation comes before the puzzle call, the reverse of the door sequence.
    reload_time();
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(IN_STAGE_ANIM, stand_puzzle);
    BZ_LABEL(stand_puzzle, 3);         // puzzle(ctx, 2)
    cpu.d[1] = alu_logic<32>(2);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(PUZZLE, stand_solved);
    BZ_LABEL(stand_solved, 11);        // puzzle done ; P: row 0, column 14, safe_time 99 ; scoring(1, 1, 0)
    puzzle_handled();
    // Must follow puzzle_handled, which changes A0, and come before rescore_args, which sets up D0
    // and D1 for the call.
    player();
    guest_ww(cpu.a[0] + po::state_row, uint16_t(alu_logic<16>(0)));
    guest_ww(cpu.a[0] + po::state_column, uint16_t(alu_logic<16>(14)));
    guest_ww(cpu.a[0] + po::safe_time, uint16_t(alu_logic<16>(99)));
    rescore_args();
    BZ_CALL_PC(SCORING, stand_score);
    BZ_LABEL(stand_score, 4);          // addq.l #4,a7 ; player_clut_change(ctx, -1)
    cpu.a[7] += 4;
    cpu.d[1] = alu_logic<32>(0xFFFFFFFF);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(PLAYER_CLUT_CHANGE, stand_palette);
    BZ_LABEL(stand_palette, 1);        // bra.s sound_map
    goto sound_map;
    // The shortest follow-up: no paths are released, no animation runs, and neither the time nor
    // the player's state is changed. It falls through into the sound-map step.
    BZ_LABEL(short_seq, 3);            // puzzle(ctx, 2)
    cpu.d[1] = alu_logic<32>(2);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(PUZZLE, short_solved);
    BZ_LABEL(short_solved, 6);
    puzzle_handled();

    // The sound map's position: taken over while in play.
    BZ_LABEL(sound_map, 4);
    cpu.a[0] = guest_rl(cpu.a[2] + gc::sound_map);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + SOUND_MAP_PLAYED));
    // Equal values mean there is nothing new to take over.
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[0] + SOUND_MAP_SEEN));
    if (cc_eq()) goto end_check;
    BZ_LABEL(sound_map_phase, 2);
    // While game_phase is not 0 the two values stay different, so the change is picked up by the
    // first later pass that finds the phase at 0.
    alu_tst<16>(guest_rw(cpu.a[2] + gc::game_phase));
    if (cc_ne()) goto end_check;
    BZ_LABEL(sound_map_copy, 1);
    guest_wl(cpu.a[0] + SOUND_MAP_SEEN, alu_logic<32>(guest_rl(cpu.a[0] + SOUND_MAP_PLAYED)));
    BZ_LABEL(end_check, 3);            // exit_check(ctx, the kept block)
    cpu.d[1] = cpu.a[3];
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(EXIT_CHECK, after_check);
    BZ_LABEL(after_check, 2);          // tst.l d0 ; beq.w pass
    // A result of 0 starts another pass; a nonzero one ends the stage.
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) BZ_LOOP(pass);
    BZ_LABEL(finished, 2);             // after_the_game(ctx)
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(AFTER_THE_GAME, done);
    BZ_LABEL(done, 3);                 // movem ; unlk ; rts
    // Restores the saved registers but not D0, so the result of after_the_game reaches the caller.
    bz::close_frame(SAVES);
    BZ_RTS();
}

}  // namespace game
