// Play control: the first buffers of a play and SS_Play; pause, continue and abort of the
// current stream.
#include "recompiled/cdilib/ds.h"

namespace game {
using namespace ds;

namespace {
// ds_play's frame: -4 record index, -8 the record's buffer set, -12 record, -16 descriptor,
// -20 PCL, -24 PCLs given.
inline uint32_t pl(int32_t off) { return cpu.a[5] + uint32_t(off); }
inline uint32_t pl_l(int32_t off) { return guest_rl(pl(off)); }

// A kind the record does not use: its channel's CIL entry := 0. A channel past the end of
// the list is not written.
inline void play_clear_cil(uint32_t cil, uint32_t entries) {
    uint32_t c = guest_rl(pl_l(-12) + REC_CHANNEL);
    if (c < entries) guest_wl(st(cil) + 4 * c, 0);
}
// A used kind: its current descriptor is the chain head; the walk starts at the first PCL.
inline void play_start_kind(uint32_t head_off, uint32_t first_pcl, uint32_t desc_field) {
    uint32_t head = guest_rl(pl_l(-8) + head_off);
    guest_wl(pl_l(-12) + desc_field, head);
    guest_wl(pl(-16), head);
    guest_wl(pl(-20), pl_l(-12) + first_pcl);
    guest_wl(pl(-24), 0);
}
// The next PCL gets the next descriptor's buffer.
inline void play_give_buffer(uint32_t counter) {
    uint32_t desc = pl_l(-16), pcl = pl_l(-20);
    guest_wl(pcl + PCL_BUFFER, guest_rl(desc + DESC_BUFFER));
    st_wl(counter, alu_add<32>(st_l(counter), 1));
    guest_wl(pl(-16), guest_rl(desc + DESC_NEXT));
    guest_wl(pl(-20), pcl + PCL_SIZE);
    guest_wl(pl(-24), alu_add<32>(pl_l(-24), 1));
}
}  // namespace

// One kind of one record, in ds_play: unused (its CIL entry cleared), or its chain walked
// onto the ring of three PCLs, the first descriptor left without a PCL kept as the spare.
#define DS_PLAY_KIND(unused, used, head, desc, body, end, NEXT, SET_OFF, FIRST, CUR, SPARE, COUNTER, CIL, SIZE) \
    BZ_LABEL(unused, 5); /* move.l (a1),d0 ; lsl.l #2,d0 ; lea cil(a6),a0 ; clr.l (a0,d0.l) ; bra.s next */    \
    play_clear_cil(CIL, SIZE);                                                                              \
    goto NEXT;                                                                                              \
    BZ_LABEL(used, 6); /* the current descriptor, the walk's descriptor, PCL and count */                   \
    play_start_kind(SET_OFF, FIRST, CUR);                                                                   \
    BZ_LABEL(head, 3); /* moveq #3,d0 ; cmp.l -24(a5),d0 ; ble.s end */                                    \
    alu_cmp<32>(3, pl_l(-24));                                                                              \
    if (cc_le()) goto end;                                                                                  \
    BZ_LABEL(desc, 2); /* tst.l -16(a5) ; beq.s end */                                                      \
    alu_logic<32>(pl_l(-16));                                                                               \
    if (cc_eq()) goto end;                                                                                  \
    BZ_LABEL(body, 9); /* buffer, counter, next descriptor, next PCL, count ; bra.s head */                 \
    play_give_buffer(COUNTER);                                                                              \
    BZ_LOOP(head);                                                                                          \
    BZ_LABEL(end, 2); /* movea.l -12(a5),a1 ; move.l -16(a5),spare(a1) */                                   \
    cpu.a[1] = pl_l(-12);                                                                                   \
    guest_wl(cpu.a[1] + SPARE, pl_l(-16))

// ds_play: D0 = the records' buffer sets, D1 = records to play. D0 = ss_play's result, or
// -1 with no current stream.
#define DS_PLAY_LABELS(X)                                                                                       \
    X(start, 0x11691e) X(fail, 0x11692c) X(prepare, 0x116930) X(record_head, 0x116954) X(record_body, 0x11695e)  \
    X(record, 0x11696c) X(video_unused, 0x11697a) X(video_used, 0x11698c) X(video_head, 0x116996)               \
    X(video_desc, 0x1169a0) X(video_body, 0x1169a6) X(video_end, 0x1169c4) X(audio_test, 0x1169ce)              \
    X(audio_unused, 0x1169d8) X(audio_used, 0x1169ea) X(audio_head, 0x1169f4) X(audio_desc, 0x1169fe)           \
    X(audio_body, 0x116a04) X(audio_end, 0x116a22) X(data_test, 0x116a2c) X(data_unused, 0x116a36)              \
    X(data_used, 0x116a48) X(data_head, 0x116a52) X(data_desc, 0x116a5c) X(data_body, 0x116a62)                 \
    X(data_end, 0x116a80) X(next_record, 0x116a8a) X(start_play, 0x116b00) X(after_play, 0x116b1c)              \
    X(exit, 0x116b20)
BZ_ROUTINE(ds_play, "ds_play", DS_PLAY_LABELS) {
    BZ_ENTRY(DS_PLAY_LABELS);
    BZ_LABEL(start, 4);  // link a5,#-24 ; movem.l d0-d1/a0-a1,-(a7) ; tst.l current(a6) ; bne.s prepare
    bz::open_frame(24, 0x0303);
    alu_logic<32>(st_l(CURRENT_STREAM));
    if (cc_ne()) goto prepare;
    BZ_LABEL(fail, 2);  // moveq #-1,d0 ; bra exit
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    goto exit;
    BZ_LABEL(prepare, 10);  // clear the counters ; the records to play ; the first record and set
    st_wl(VIDEO_PCL_COUNT, 0);
    st_wl(DATA_PCL_COUNT, 0);
    st_wl(AUDIO_PCL_COUNT, 0);
    st_wl(SIGNAL_COUNT, 0);
    st_wl(ERROR_COUNT, 0);
    guest_wl(st(PCB) + 4, cpu.d[1]);
    st_wl(RECORDS_LEFT, cpu.d[1]);
    guest_wl(pl(-4), 0);
    guest_wl(pl(-8), cpu.d[0]);
    BZ_LABEL(record_head, 3);  // move.l -4(a5),d0 ; cmp.l count(a6),d0 ; bge start_play
    cpu.d[0] = pl_l(-4);
    alu_cmp<32>(cpu.d[0], st_l(CHANNEL_COUNT));
    if (cc_ge()) goto start_play;
    BZ_LABEL(record_body, 2);  // move.l #316,d1 ; bsr _T$LMul
    cpu.d[1] = RECORD_SIZE;
    BZ_CALL(_T$LMul, LMUL_PC, record);
    BZ_LABEL(record, 5);  // lea table(a6),a1 ; adda.l d0,a1 ; move.l a1,-12(a5) ; movea.l -8(a5),a0 ; tst.l (a0) ; bne
    cpu.a[1] = st(CHANNEL_TABLE) + cpu.d[0];
    guest_wl(pl(-12), cpu.a[1]);
    cpu.a[0] = pl_l(-8);
    alu_logic<32>(guest_rl(cpu.a[0]));
    if (cc_ne()) goto video_used;
    DS_PLAY_KIND(video_unused, video_used, video_head, video_desc, video_body, video_end, audio_test, 0, 4, 268, 280,
                 VIDEO_PCL_COUNT, VIDEO_CIL, VIDEO_CHANNELS);
    BZ_LABEL(audio_test, 3);  // movea.l -8(a5),a0 ; tst.l 4(a0) ; bne.s audio_used
    cpu.a[0] = pl_l(-8);
    alu_logic<32>(guest_rl(cpu.a[0] + 4));
    if (cc_ne()) goto audio_used;
    DS_PLAY_KIND(audio_unused, audio_used, audio_head, audio_desc, audio_body, audio_end, data_test, 4, 88, 272, 284,
                 AUDIO_PCL_COUNT, AUDIO_CIL, AUDIO_CHANNELS);
    BZ_LABEL(data_test, 3);  // movea.l -8(a5),a0 ; tst.l 8(a0) ; bne.s data_used
    cpu.a[0] = pl_l(-8);
    alu_logic<32>(guest_rl(cpu.a[0] + 8));
    if (cc_ne()) goto data_used;
    DS_PLAY_KIND(data_unused, data_used, data_head, data_desc, data_body, data_end, next_record, 8, 172, 276, 288,
                 DATA_PCL_COUNT, DATA_CIL, DATA_CHANNELS);
    BZ_LABEL(next_record, 3);  // addq.l #1,-4(a5) ; moveq #12,d0 ; add.l d0,-8(a5) ; bra record_head
    guest_wl(pl(-4), alu_add<32>(pl_l(-4), 1));
    guest_wl(pl(-8), alu_add<32>(pl_l(-8), 12));
    BZ_LOOP(record_head);
    // clr.w pcb(a6) ; movea.l current(a6),a0 ; move.l (a0),d0 ; lea pcb(a6),a0 ; move.l a0,d1 ; bsr ss_play
    BZ_LABEL(start_play, 6);
    guest_ww(st(PCB), 0);
    cpu.d[0] = current_path();
    cpu.a[0] = st(PCB);
    cpu.d[1] = cpu.a[0];
    BZ_CALL(ss_play, SS_PLAY_PC, after_play);
    BZ_LABEL(after_play, 1);  // tst.l d0
    alu_logic<32>(cpu.d[0]);
    BZ_LABEL(exit, 3);  // movem.l -32(a5),a0-a1 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 32, 0x0300);
    bz::unlk(5);
    BZ_RTS();
}

namespace {
// ds_pause and ds_cont: one binding of the current stream's path, or -1 without one.
struct pause_layout {
    static constexpr uint16_t saves = 0x0101;  // D0/A0; A0 restored
    static constexpr uint16_t restores = 0x0100;
    static constexpr uint32_t callee_pc = SS_PAUSE_PC;
    static uint32_t callee(uint32_t pc) { return ss_pause(pc); }
};
struct cont_layout {
    static constexpr uint16_t saves = 0x0111;  // D0/D4/A0; D4 and A0 restored
    static constexpr uint16_t restores = 0x0110;
    static constexpr uint32_t callee_pc = SS_CONT_PC;
    static uint32_t callee(uint32_t pc) { return ss_cont(pc); }
};
constexpr int popcount16(uint16_t v) { return __builtin_popcount(v); }
}  // namespace

#define DS_PATH_CALL_LABELS(X) X(start, 0x00) X(fail, 0x0c) X(call, 0x10) X(after_call, 0x1a) X(exit, 0x1e)
BZ_SHARED_BODY(ds_path_call, DS_PATH_CALL_LABELS) {
    BZ_ENTRY(DS_PATH_CALL_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l saves,-(a7) ; tst.l current(a6) ; bne.s call
    bz::open_frame(0, L::saves);
    alu_logic<32>(st_l(CURRENT_STREAM));
    if (cc_ne()) goto call;
    BZ_LABEL(fail, 2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    goto exit;
    BZ_LABEL(call, 3);  // movea.l current(a6),a0 ; move.l (a0),d0 ; bsr ss_pause / ss_cont
    cpu.a[0] = st_l(CURRENT_STREAM);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + SR_PATH));
    BZ_CALL(L::callee, L::callee_pc, after_call);
    BZ_LABEL(after_call, 0);
    BZ_LABEL(exit, 3);  // movem.l -n(a5),restores ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 4 * popcount16(L::restores), L::restores);
    bz::unlk(5);
    BZ_RTS();
}
#define DS_CONT_OFFSETS(X) X(start, 0) X(fail, 0x0c) X(call, 0x10) X(after_call, 0x18) X(exit, 0x1e)
BZ_SHARED_ROUTINE(ds_pause, "ds_pause", 0x1168f0, ds_path_call, pause_layout)
BZ_SHARED_ROUTINE_AT(ds_cont, "ds_cont", 0x116024, ds_path_call, cont_layout, DS_CONT_OFFSETS)

// ds_abort: aborts the current stream's play once a sector has moved its position; D0 = the
// position when the play is done already, else ss_abort's result, or -1 with no stream.
// The wait also ends when the play finishes without moving the position again.
#define DS_ABORT_LABELS(X)                                                                               \
    X(start, 0x116746) X(get, 0x116756) X(after_pos, 0x11675e) X(done_now, 0x116768) X(wait, 0x11676c)    \
    X(after_wait_pos, 0x116776) X(abort, 0x11677c) X(after_abort, 0x116784) X(exit, 0x11678a)
BZ_ROUTINE(ds_abort, "ds_abort", DS_ABORT_LABELS) {
    BZ_ENTRY(DS_ABORT_LABELS);
    BZ_LABEL(start, 5);  // link a5,#0 ; movem.l d0/d4/a0,-(a7) ; moveq #-1,d0 ; tst.l current(a6) ; beq.s exit
    bz::open_frame(0, 0x0111);
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    alu_logic<32>(st_l(CURRENT_STREAM));
    if (cc_eq()) goto exit;
    BZ_LABEL(get, 3);  // movea.l current(a6),a0 ; move.l (a0),d0 ; bsr _gs_pos
    cpu.a[0] = st_l(CURRENT_STREAM);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + SR_PATH));
    BZ_CALL(_gs_pos, GS_POS_PC, after_pos);
    BZ_LABEL(after_pos, 3);  // move.l d0,d4 ; btst #0,pcb(a6) ; beq.s wait
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    cpu.z = !(guest_rb(st(PCB)) & 0x01);
    if (cc_eq()) goto wait;
    BZ_LABEL(done_now, 2);  // move.l d4,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    goto exit;
    BZ_LABEL(wait, 3);  // movea.l current(a6),a0 ; move.l (a0),d0 ; bsr _gs_pos
    cpu.a[0] = st_l(CURRENT_STREAM);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + SR_PATH));
    BZ_CALL(_gs_pos, GS_POS_PC, after_wait_pos);
    BZ_LABEL(after_wait_pos, 5);  // cmp.l d4,d0 ; bne.s abort ; btst #0,pcb(a6) ; bne.s abort ; bra.s wait
    alu_cmp<32>(cpu.d[0], cpu.d[4]);
    if (cc_ne()) goto abort;
    cpu.z = !(guest_rb(st(PCB)) & 0x01);
    if (cc_ne()) goto abort;
    BZ_LOOP(wait);
    BZ_LABEL(abort, 3);  // movea.l current(a6),a0 ; move.l (a0),d0 ; bsr ss_abort
    cpu.a[0] = st_l(CURRENT_STREAM);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + SR_PATH));
    BZ_CALL(ss_abort, SS_ABORT_PC, after_abort);
    BZ_LABEL(after_abort, 1);  // tst.l d0
    alu_logic<32>(cpu.d[0]);
    BZ_LABEL(exit, 3);  // movem.l -8(a5),d4/a0 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 8, 0x0110);
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace game
