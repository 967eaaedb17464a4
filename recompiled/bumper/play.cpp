// The intro's play sequence: the early fade-out after a pointer press, and the release of
// the video blocks that the sequence obtained.
#include "recompiled/bumper/bumper.h"

namespace bumper {

namespace {
constexpr uint16_t D0_D1 = 0x0003, D0_D1_A0 = 0x0103, D1_A0 = 0x0102;
constexpr uint32_t WEIGHT_A = 0xDB000000, WEIGHT_B = 0xDC000000, FULL = 63, STEP = 6;
constexpr uint32_t WEIGHT_INDEX = 4;
constexpr uint32_t SKIP_TABLE = 0x0e0b6e;

// A weight instruction for word 4 of a plane's FCT from a weight held in guest memory:
// move.l weight,d0 ; andi.l #$3f,d0 ; addi.l #base,d0 ; move.l d0,-(a7) ; pea 4.w ; then
// the FCT id and the display path.
void weight_args(uint32_t base, uint32_t weight_at, id_slot fct) {
    cpu.d[0] = alu_logic<32>(guest_rl(weight_at));
    cpu.d[0] = alu_logic<32>(cpu.d[0] & 0x3f);
    cpu.d[0] = alu_add<32>(cpu.d[0], base);
    wrfi_args(fct, WEIGHT_INDEX, cpu.d[0]);
}
}  // namespace

// bumper_release_video: D1 = the caller's small block; stack: the caller's large block, the
// small block, the large block. Frees the blocks the caller did not supply, large first.
#define BUMPER_RELEASE_VIDEO_LABELS(X)                                                               \
    X(start, 0x0e103e) X(checked, 0x0e104a) X(free_large, 0x0e1050) X(small, 0x0e1058)              \
    X(free_small, 0x0e105e) X(done, 0x0e1066)
BZ_ROUTINE(bumper_release_video, "bumper_release_video", BUMPER_RELEASE_VIDEO_LABELS) {
    BZ_ENTRY(BUMPER_RELEASE_VIDEO_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d1,-(a7) ; moveq #-68,d0 ; bsr _stkchec
    bz::open_frame(0, D0_D1);
    cpu.d[0] = alu_logic<32>(uint32_t(-68));
    BZ_CALL_PC(lib::stkchec, checked);
    BZ_LABEL(checked, 2);  // tst.l 8(a5) ; bne.s small
    alu_tst<32>(guest_rl(cpu.a[5] + 8));
    if (cc_ne()) goto small;
    BZ_LABEL(free_large, 2);  // move.l 16(a5),d0 ; bsr bumper_free_video
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] + 16));
    BZ_CALL_PC(pcs::free_video, small);
    BZ_LABEL(small, 2);  // tst.l -4(a5) ; bne.s done
    alu_tst<32>(guest_rl(cpu.a[5] - 4));
    if (cc_ne()) goto done;
    BZ_LABEL(free_small, 2);  // move.l 12(a5),d0 ; bsr bumper_free_video
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] + 12));
    BZ_CALL_PC(pcs::free_video, done);
    BZ_LABEL(done, 3);  // movem.l (a7)+,d0-d1 ; unlk a5 ; rts
    bz::close_frame(D0_D1);
    BZ_RTS();
}

// bumper_skip_fade: D0 = the fade level. The first call loads the planes' weights for the
// state the press came in (through the module's switch table); every call lowers each
// weight that is above 0 by 6 and writes it; with both planes out the intro is done.
#define BUMPER_SKIP_FADE_LABELS(X)                                                                   \
    X(start, 0x0e0ae2) X(checked, 0x0e0aee) X(first_call, 0x0e0af4) X(waiting, 0x0e0b0a)           \
    X(waiting_loaded, 0x0e0b10) X(fading, 0x0e0b1c) X(b_level_zero, 0x0e0b3a) X(a_level, 0x0e0b40)  \
    X(a_level_zero, 0x0e0b46) X(plane_b, 0x0e0b4c) X(dispatch, 0x0e0b56) X(jump, 0x0e0b62)          \
    X(step_a, 0x0e0b76) X(lower_a, 0x0e0b7c) X(a_out, 0x0e0b82) X(write_a, 0x0e0b8a)                \
    X(a_written, 0x0e0bb0) X(step_b, 0x0e0bb2) X(lower_b, 0x0e0bb8) X(b_out, 0x0e0bbe)              \
    X(write_b, 0x0e0bc6) X(b_written, 0x0e0bec) X(both, 0x0e0bee) X(a_is_out, 0x0e0bf4)             \
    X(all_out, 0x0e0bfa) X(done, 0x0e0c02)
BZ_ROUTINE(bumper_skip_fade, "bumper_skip_fade", BUMPER_SKIP_FADE_LABELS) {
    BZ_ENTRY(BUMPER_SKIP_FADE_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d1/a0,-(a7) ; moveq #-76,d0 ; bsr _stkchec
    bz::open_frame(0, D0_D1_A0);
    cpu.d[0] = alu_logic<32>(uint32_t(-76));
    BZ_CALL_PC(lib::stkchec, checked);
    BZ_LABEL(checked, 2);  // tst.l skip_first(a6) ; beq.w step_a
    alu_tst<32>(st_rl(st::skip_first));
    if (cc_eq()) goto step_a;
    BZ_LABEL(first_call, 4);  // movea.l pcb(a6),a0 ; clr.w 12(a0) ; clr.l skip_first(a6) ; bra.s dispatch
    cpu.a[0] = st_rl(st::pcb);
    guest_ww(cpu.a[0] + 12, alu_logic<16>(0));
    st_wl(st::skip_first, 0);
    goto dispatch;
    BZ_LABEL(waiting, 2);  // tst.l buffers_done(a6) ; ble.s step_a
    alu_tst<32>(st_rl(st::buffers_done));
    if (cc_le()) goto step_a;
    BZ_LABEL(waiting_loaded, 3);  // moveq #63,d0 ; move.l d0,a_weight(a6) ; clr.l a_faded(a6) ; bra.s step_a
    cpu.d[0] = alu_logic<32>(FULL);
    st_wl(st::a_weight, cpu.d[0]);
    st_wl(st::a_faded, 0);
    goto step_a;
    BZ_LABEL(fading, 8);  // moveq #63,d0 ; sub.l -12(a5),d0 ; move.l d0,a_weight(a6) ; move.l -12(a5),b_weight(a6)
                          // clr.l b_faded(a6) ; clr.l a_faded(a6) ; tst.l -12(a5) ; bne.s a_level
    {
        uint32_t level = guest_rl(cpu.a[5] - 12);
        cpu.d[0] = alu_sub<32>(FULL, level);
        st_wl(st::a_weight, cpu.d[0]);
        st_wl(st::b_weight, level);
        st_wl(st::b_faded, 0);
        st_wl(st::a_faded, 0);
        alu_tst<32>(level);
    }
    if (cc_ne()) goto a_level;
    BZ_LABEL(b_level_zero, 1);  // move.l #1,b_faded(a6)
    st_wl(st::b_faded, 1);
    BZ_LABEL(a_level, 2);  // tst.l a_weight(a6) ; bne.s step_a
    alu_tst<32>(st_rl(st::a_weight));
    if (cc_ne()) goto step_a;
    BZ_LABEL(a_level_zero, 2);  // move.l #1,a_faded(a6) ; bra.s step_a
    st_wl(st::a_faded, 1);
    goto step_a;
    BZ_LABEL(plane_b, 3);  // clr.l b_faded(a6) ; move.l -12(a5),b_weight(a6) ; bra.s step_a
    st_wl(st::b_faded, 0);
    st_wl(st::b_weight, guest_rl(cpu.a[5] - 12));
    goto step_a;
    BZ_LABEL(dispatch, 5);  // move.l state(a6),d0 ; subq.l #2,d0 ; moveq #3,d1 ; cmp.l d1,d0 ; bhi.s step_a
    cpu.d[0] = alu_sub<32>(st_rl(st::state), 2);
    cpu.d[1] = alu_logic<32>(3);
    alu_cmp<32>(cpu.d[0], cpu.d[1]);
    if (cc_hi()) goto step_a;
    BZ_LABEL(jump, 3);  // add.l d0,d0 ; move.w table(pc,d0.l),d0 ; jmp table(pc,d0.w)
    BZ_JUMP(bz::switch_target(SKIP_TABLE, cpu.d[0]));
    BZ_LABEL(step_a, 2);  // tst.l a_weight(a6) ; ble.s step_b
    alu_tst<32>(st_rl(st::a_weight));
    if (cc_le()) goto step_b;
    BZ_LABEL(lower_a, 2);  // subq.l #6,a_weight(a6) ; bgt.s write_a
    st_wl(st::a_weight, alu_sub<32>(st_rl(st::a_weight), STEP));
    if (cc_gt()) goto write_a;
    BZ_LABEL(a_out, 2);  // clr.l a_weight(a6) ; move.l #1,a_faded(a6)
    st_wl(st::a_weight, 0);
    st_wl(st::a_faded, 1);
    BZ_LABEL(write_a, 9);  // move.l a_weight(a6),d0 ; andi.l #$3f,d0 ; addi.l #$db000000,d0 ; move.l d0,-(a7)
                           // pea 4.w ; movea.l display_ids(a6),a0 ; move.l (a0),d1 ; move.l display_path(a6),d0
                           // bsr dc_wrfi
    weight_args(WEIGHT_A, bz::static_addr(st::a_weight), FCT_A);
    BZ_CALL_PC(lib::dc_wrfi, a_written);
    BZ_LABEL(a_written, 1);  // addq.l #8,a7
    cpu.a[7] += 8;
    BZ_LABEL(step_b, 2);  // tst.l b_weight(a6) ; ble.s both
    alu_tst<32>(st_rl(st::b_weight));
    if (cc_le()) goto both;
    BZ_LABEL(lower_b, 2);  // subq.l #6,b_weight(a6) ; bgt.s write_b
    st_wl(st::b_weight, alu_sub<32>(st_rl(st::b_weight), STEP));
    if (cc_gt()) goto write_b;
    BZ_LABEL(b_out, 2);  // clr.l b_weight(a6) ; move.l #1,b_faded(a6)
    st_wl(st::b_weight, 0);
    st_wl(st::b_faded, 1);
    BZ_LABEL(write_b, 9);  // the same for plane B: 0xDC000000, the FCT id at 4(a0)
    weight_args(WEIGHT_B, bz::static_addr(st::b_weight), FCT_B);
    BZ_CALL_PC(lib::dc_wrfi, b_written);
    BZ_LABEL(b_written, 1);  // addq.l #8,a7
    cpu.a[7] += 8;
    BZ_LABEL(both, 2);  // tst.l a_faded(a6) ; beq.s done
    alu_tst<32>(st_rl(st::a_faded));
    if (cc_eq()) goto done;
    BZ_LABEL(a_is_out, 2);  // tst.l b_faded(a6) ; beq.s done
    alu_tst<32>(st_rl(st::b_faded));
    if (cc_eq()) goto done;
    BZ_LABEL(all_out, 1);  // move.l #1,intro_done(a6)
    st_wl(st::intro_done, 1);
    BZ_LABEL(done, 3);  // movem.l -8(a5),d1/a0 ; unlk a5 ; rts
    close_frame_restoring(0, D0_D1_A0, D1_A0);
    BZ_RTS();
}

// bumper_play: D0 = display path, D1 = FCT A; stack: FCT B, LCT A, LCT B, the line count (at
// least 480), the line-offset switch, the caller's PCB, the resume sector, the caller's small
// and large blocks. D0 = the intro's result code. Frame below the saved D0/D1/A0: -56 the
// stream position, -52 the fade level, -48 the stream path, -44 the stream name, -40 the
// large block, -36 the small block, -32 the display-id array's address, -28 the array.
namespace {
constexpr int32_t POSITION = -56, LEVEL = -52, STREAM = -48, NAME = -44, LARGE = -40, SMALL = -36, IDS = -32,
                  ARRAY = -28, SAVED_D0 = -12, SAVED_D1 = -8, SAVED_A0 = -4;
constexpr uint32_t ARG_FCT_B = 8, ARG_LINES = 20, ARG_OFFSET = 24, ARG_PCB = 28, ARG_RESUME = 32,
                   ARG_SMALL = 36, ARG_LARGE = 40;
constexpr uint32_t MIN_LINES = 480, OFFSET_LINES = 40, SMALL_BYTES = 14352, LARGE_BYTES = 95344;
constexpr uint32_t SMALL_TYPE = 0x80, LARGE_TYPE = 0x81, POINTER_SIGNAL = 400, PCB_SIGNAL = 300;
constexpr uint32_t NOP = 0x10000000, LAST_LINE = 478, FAILED = 0xffffffff;
constexpr uint32_t PLAY_ERROR = 0x990, NO_MEMORY = 0x994, NO_STREAM = 0x995, TOO_FEW_LINES = 0x998,
                   SET_UP_FAILED = 0x999, SKIPPED = 0x99a;

inline uint32_t frame(int32_t o) { return guest_rl(cpu.a[5] + uint32_t(o)); }
inline void set_frame(int32_t o, uint32_t v) { guest_wl(cpu.a[5] + uint32_t(o), alu_logic<32>(v)); }
inline uint32_t arg(uint32_t o) { return guest_rl(cpu.a[5] + o); }
// One no-operation into an LCT cell the sequence used: dc_wrli(path, lct, line, column, NOP).
inline void nop_args(id_slot lct, uint32_t line, uint32_t column) {
    guest_push32(NOP);
    guest_push32(column);
    guest_push32(line);
    cpu.a[0] = frame(IDS);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[0] + 4 * lct));
    cpu.d[0] = alu_logic<32>(frame(SAVED_D0));
}
}  // namespace

#define BUMPER_PLAY_LABELS(X)                                                                        \
    X(start, 0x0e06a4) X(checked, 0x0e06b2) X(publish, 0x0e06ce) X(offset_40, 0x0e06e0)              \
    X(no_offset, 0x0e06e4) X(set_offset, 0x0e06e6) X(too_few, 0x0e06f4) X(set_display, 0x0e06fe)     \
    X(displayed, 0x0e0716) X(display_failed, 0x0e0720) X(intercept, 0x0e072a) X(installed, 0x0e0734)  \
    X(own_small, 0x0e073a) X(alloc_small, 0x0e0740) X(keep_small, 0x0e0750) X(own_large, 0x0e075a)    \
    X(alloc_large, 0x0e0760) X(keep_large, 0x0e0770) X(small_ok, 0x0e077a) X(no_memory, 0x0e0780)    \
    X(open_stream, 0x0e078a) X(opened, 0x0e079a) X(open_failed, 0x0e07a4) X(rewind, 0x0e07ae)        \
    X(rewound, 0x0e07ba) X(started, 0x0e07d4) X(start_failed, 0x0e07de) X(hold, 0x0e07e8)            \
    X(held, 0x0e07ee) X(playing, 0x0e07fa) X(armed, 0x0e0812) X(waiting, 0x0e0820)                   \
    X(waiting_held, 0x0e0826) X(wait_ticks, 0x0e082c) X(wait_signal, 0x0e0830) X(wait, 0x0e0832)     \
    X(woken, 0x0e0836) X(all_buffers, 0x0e0844) X(fading, 0x0e084e) X(fade_woken, 0x0e0854)          \
    X(fade_enabled, 0x0e085c) X(fade_step, 0x0e0864) X(b_stepped, 0x0e088a) X(a_stepped, 0x0e08b0)   \
    X(faded_in, 0x0e08be) X(ending, 0x0e08cc) X(end_woken, 0x0e08d2) X(b_lowered, 0x0e08f8)          \
    X(b_out, 0x0e0900) X(b_written, 0x0e091a) X(dispatch, 0x0e0928) X(state_2, 0x0e0934)             \
    X(state_3, 0x0e093c) X(state_5, 0x0e0944) X(end_case, 0x0e094c) X(skip_step, 0x0e0952)           \
    X(loop_test, 0x0e095a) X(looped, 0x0e0960) X(pressed, 0x0e0968) X(abort, 0x0e0970)               \
    X(aborted, 0x0e0978) X(resume, 0x0e0980) X(fewer_records, 0x0e0992) X(masks, 0x0e0996)          \
    X(position, 0x0e09ae) X(negative, 0x0e09b4) X(to_sector, 0x0e09ba) X(seek, 0x0e09c4)             \
    X(sought, 0x0e09d6) X(replay, 0x0e09d8) X(replaying, 0x0e09e4) X(resume_wait, 0x0e09f2)          \
    X(wait_test, 0x0e09f8) X(release, 0x0e09fe) X(released, 0x0e0a16) X(cleared_a, 0x0e0a36)         \
    X(cleared_b, 0x0e0a56) X(cleared_on, 0x0e0a76) X(cleared_off, 0x0e0a96) X(closed, 0x0e0aa2)      \
    X(pointer_released, 0x0e0aaa) X(play_error, 0x0e0ab4) X(no_error, 0x0e0abc) X(skipped, 0x0e0ac2) \
    X(clean, 0x0e0aca) X(finish, 0x0e0acc)
BZ_ROUTINE(bumper_play, "bumper_play", BUMPER_PLAY_LABELS) {
    BZ_ENTRY(BUMPER_PLAY_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d1/a0,-(a7) ; moveq #-124,d0 ; bsr _stkchec
    bz::open_frame(0, D0_D1_A0);
    cpu.d[0] = alu_logic<32>(uint32_t(-124));
    BZ_CALL_PC(lib::stkchec, checked);
    BZ_LABEL(checked, 7);  // lea -44(a7),a7 ; lea -28(a5),a0 ; move.l a0,-32(a5) ; move.l -8(a5),(a0)+
                           // move.l 8(a5),(a0)+ ; move.l 12(a5),(a0)+ ; move.l 16(a5),(a0)
    cpu.a[7] -= 44;
    cpu.a[0] = cpu.a[5] + uint32_t(ARRAY);
    set_frame(IDS, cpu.a[0]);
    for (uint32_t i = 0; i < 4; i++) guest_wl(cpu.a[0] + 4 * i, alu_logic<32>(i ? arg(ARG_FCT_B + 4 * (i - 1)) : frame(SAVED_D1)));
    cpu.a[0] += 12;
    BZ_LABEL(publish, 4);  // move.l -12(a5),display_path(a6) ; move.l -32(a5),display_ids(a6)
                           // tst.l 24(a5) ; beq.s no_offset
    st_wl(st::display_path, frame(SAVED_D0));
    st_wl(st::display_ids, frame(IDS));
    alu_tst<32>(arg(ARG_OFFSET));
    if (cc_eq()) goto no_offset;
    BZ_LABEL(offset_40, 2);  // moveq #40,d0 ; bra.s set_offset
    cpu.d[0] = alu_logic<32>(OFFSET_LINES);
    goto set_offset;
    BZ_LABEL(no_offset, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(set_offset, 3);  // move.l d0,line_offset(a6) ; cmpi.l #480,20(a5) ; bge.s set_display
    st_wl(st::line_offset, cpu.d[0]);
    alu_cmp<32>(arg(ARG_LINES), MIN_LINES);
    if (cc_ge()) goto set_display;
    BZ_LABEL(too_few, 2);  // move.l #$998,d0 ; bra.w finish
    cpu.d[0] = alu_logic<32>(TOO_FEW_LINES);
    goto finish;
    BZ_LABEL(set_display, 6);  // move.l line_offset(a6),-(a7) ; move.l 24(a5),-(a7) ; move.l 20(a5),-(a7)
                               // move.l -32(a5),d1 ; move.l -12(a5),d0 ; bsr bumper_set_display
    guest_push32(st_rl(st::line_offset));
    guest_push32(arg(ARG_OFFSET));
    guest_push32(arg(ARG_LINES));
    cpu.d[1] = alu_logic<32>(frame(IDS));
    cpu.d[0] = alu_logic<32>(frame(SAVED_D0));
    BZ_CALL_PC(pcs::set_display, displayed);
    BZ_LABEL(displayed, 4);  // lea 12(a7),a7 ; moveq #-1,d1 ; cmp.l d1,d0 ; bne.s intercept
    cpu.a[7] += 12;
    compare_failed();
    if (cc_ne()) goto intercept;
    BZ_LABEL(display_failed, 2);  // move.l #$999,d0 ; bra.w finish
    cpu.d[0] = alu_logic<32>(SET_UP_FAILED);
    goto finish;
    BZ_LABEL(intercept, 2);  // move.l #bumper_intercept_handler,d0 ; bsr _sigint
    cpu.d[0] = alu_logic<32>(pcs::intercept_handler);
    BZ_CALL_PC(lib::sigint, installed);
    BZ_LABEL(installed, 2);  // tst.l 36(a5) ; beq.s alloc_small
    alu_tst<32>(arg(ARG_SMALL));
    if (cc_eq()) goto alloc_small;
    BZ_LABEL(own_small, 2);  // move.l 36(a5),d0 ; bra.s keep_small
    cpu.d[0] = alu_logic<32>(arg(ARG_SMALL));
    goto keep_small;
    BZ_LABEL(alloc_small, 3);  // move.l #14352,d0 ; move.l #$80,d1 ; bsr bumper_alloc_video
    cpu.d[0] = alu_logic<32>(SMALL_BYTES);
    cpu.d[1] = alu_logic<32>(SMALL_TYPE);
    BZ_CALL_PC(pcs::alloc_video, keep_small);
    BZ_LABEL(keep_small, 3);  // move.l d0,-36(a5) ; tst.l 40(a5) ; beq.s alloc_large
    set_frame(SMALL, cpu.d[0]);
    alu_tst<32>(arg(ARG_LARGE));
    if (cc_eq()) goto alloc_large;
    BZ_LABEL(own_large, 2);  // move.l 40(a5),d0 ; bra.s keep_large
    cpu.d[0] = alu_logic<32>(arg(ARG_LARGE));
    goto keep_large;
    BZ_LABEL(alloc_large, 3);  // move.l #95344,d0 ; move.l #$81,d1 ; bsr bumper_alloc_video
    cpu.d[0] = alu_logic<32>(LARGE_BYTES);
    cpu.d[1] = alu_logic<32>(LARGE_TYPE);
    BZ_CALL_PC(pcs::alloc_video, keep_large);
    BZ_LABEL(keep_large, 3);  // move.l d0,-40(a5) ; tst.l -36(a5) ; beq.s no_memory
    set_frame(LARGE, cpu.d[0]);
    alu_tst<32>(frame(SMALL));
    if (cc_eq()) goto no_memory;
    BZ_LABEL(small_ok, 2);  // tst.l -40(a5) ; bne.s open_stream
    alu_tst<32>(frame(LARGE));
    if (cc_ne()) goto open_stream;
    BZ_LABEL(no_memory, 2);  // move.l #$994,d0 ; bra.w finish
    cpu.d[0] = alu_logic<32>(NO_MEMORY);
    goto finish;
    BZ_LABEL(open_stream, 5);  // lea stream_name(pc),a0 ; move.l a0,-44(a5) ; move.l a0,d0 ; moveq #1,d1
                               // bsr open
    cpu.a[0] = STREAM_NAME;
    set_frame(NAME, cpu.a[0]);
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    cpu.d[1] = alu_logic<32>(1);
    BZ_CALL_PC(lib::open, opened);
    BZ_LABEL(opened, 4);  // move.l d0,-48(a5) ; moveq #-1,d1 ; cmp.l d1,d0 ; bne.s rewind
    set_frame(STREAM, cpu.d[0]);
    compare_failed();
    if (cc_ne()) goto rewind;
    BZ_LABEL(open_failed, 2);  // move.l #$995,d0 ; bra.w finish
    cpu.d[0] = alu_logic<32>(NO_STREAM);
    goto finish;
    BZ_LABEL(rewind, 4);  // clr.l -(a7) ; moveq #0,d1 ; move.l -48(a5),d0 ; bsr lseek
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(frame(STREAM));
    BZ_CALL_PC(lib::lseek, rewound);
    BZ_LABEL(rewound, 7);  // addq.l #4,a7 ; move.l 24(a5),-(a7) ; move.l -40(a5),-(a7) ; move.l -36(a5),-(a7)
                           // move.l 28(a5),d1 ; move.l -48(a5),d0 ; bsr bumper_start_play
    cpu.a[7] += 4;
    guest_push32(arg(ARG_OFFSET));
    guest_push32(frame(LARGE));
    guest_push32(frame(SMALL));
    cpu.d[1] = alu_logic<32>(arg(ARG_PCB));
    cpu.d[0] = alu_logic<32>(frame(STREAM));
    BZ_CALL_PC(pcs::start_play, started);
    BZ_LABEL(started, 4);  // lea 12(a7),a7 ; moveq #-1,d1 ; cmp.l d1,d0 ; bne.s hold
    cpu.a[7] += 12;
    compare_failed();
    if (cc_ne()) goto hold;
    BZ_LABEL(start_failed, 2);  // move.l #$999,d0 ; bra.w finish
    cpu.d[0] = alu_logic<32>(SET_UP_FAILED);
    goto finish;
    BZ_LABEL(hold, 2);  // moveq #1,d0 ; bsr sigmask
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(lib::sigmask, held);
    BZ_LABEL(held, 3);  // move.l pcb(a6),d1 ; move.l -48(a5),d0 ; bsr ss_play
    cpu.d[1] = alu_logic<32>(st_rl(st::pcb));
    cpu.d[0] = alu_logic<32>(frame(STREAM));
    BZ_CALL_PC(lib::ss_play, playing);
    BZ_LABEL(playing, 6);  // moveq #2,d0 ; move.l d0,state(a6) ; clr.l -52(a5) ; move.l #400,d1
                           // move.l display_path(a6),d0 ; bsr pt_set_fn1
    cpu.d[0] = alu_logic<32>(2);
    st_wl(st::state, cpu.d[0]);
    set_frame(LEVEL, 0);
    cpu.d[1] = alu_logic<32>(POINTER_SIGNAL);
    cpu.d[0] = alu_logic<32>(st_rl(st::display_path));
    BZ_CALL_PC(pcs::pt_set_fn1, armed);
    BZ_LABEL(armed, 1);  // bra.w loop_test
    goto loop_test;

    // State 2: wait for the video buffers, signals held until the sleep.
    BZ_LABEL(waiting, 2);  // moveq #1,d0 ; bsr sigmask
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(lib::sigmask, waiting_held);
    BZ_LABEL(waiting_held, 2);  // tst.l skip(a6) ; beq.s wait_signal
    alu_tst<32>(st_rl(st::skip));
    if (cc_eq()) goto wait_signal;
    BZ_LABEL(wait_ticks, 2);  // moveq #4,d0 ; bra.s wait
    cpu.d[0] = alu_logic<32>(4);
    goto wait;
    BZ_LABEL(wait_signal, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(wait, 1);  // bsr tsleep
    BZ_CALL_PC(lib::tsleep, woken);
    BZ_LABEL(woken, 4);  // move.l buffers(a6),d0 ; subq.l #1,d0 ; cmp.l buffers_done(a6),d0 ; bne.w end_case
    cpu.d[0] = alu_logic<32>(st_rl(st::buffers));
    cpu.d[0] = alu_sub<32>(cpu.d[0], 1);
    alu_cmp<32>(cpu.d[0], st_rl(st::buffers_done));
    if (cc_ne()) goto end_case;
    BZ_LABEL(all_buffers, 3);  // moveq #3,d0 ; move.l d0,state(a6) ; bra.w end_case
    cpu.d[0] = alu_logic<32>(3);
    st_wl(st::state, cpu.d[0]);
    goto end_case;

    // State 3: one cross-fade step every 4 ticks.
    BZ_LABEL(fading, 2);  // moveq #4,d0 ; bsr tsleep
    cpu.d[0] = alu_logic<32>(4);
    BZ_CALL_PC(lib::tsleep, fade_woken);
    BZ_LABEL(fade_woken, 2);  // tst.l fade_enable(a6) ; beq.w end_case
    alu_tst<32>(st_rl(st::fade_enable));
    if (cc_eq()) goto end_case;
    BZ_LABEL(fade_enabled, 2);  // tst.l skip(a6) ; bne.w end_case
    alu_tst<32>(st_rl(st::skip));
    if (cc_ne()) goto end_case;
    BZ_LABEL(fade_step, 9);  // the plane B weight from the level: dc_wrfi(path, FCT B, 4, $dc000000 + level)
    weight_args(WEIGHT_B, cpu.a[5] + uint32_t(LEVEL), FCT_B);
    BZ_CALL_PC(lib::dc_wrfi, b_stepped);
    BZ_LABEL(b_stepped, 11);  // addq.l #8,a7 ; moveq #63,d0 ; sub.l -52(a5),d0 ; andi.l #$3f,d0
                              // addi.l #$db000000,d0 ; move.l d0,-(a7) ; pea 4.w ; movea.l display_ids(a6),a0
                              // move.l (a0),d1 ; move.l display_path(a6),d0 ; bsr dc_wrfi
    cpu.a[7] += 8;
    cpu.d[0] = alu_logic<32>(FULL);
    cpu.d[0] = alu_sub<32>(cpu.d[0], frame(LEVEL));
    cpu.d[0] = alu_logic<32>(cpu.d[0] & 0x3f);
    cpu.d[0] = alu_add<32>(cpu.d[0], WEIGHT_A);
    wrfi_args(FCT_A, WEIGHT_INDEX, cpu.d[0]);
    BZ_CALL_PC(lib::dc_wrfi, a_stepped);
    BZ_LABEL(a_stepped, 5);  // addq.l #8,a7 ; addq.l #1,-52(a5) ; moveq #63,d0 ; cmp.l -52(a5),d0 ; bge.s end_case
    cpu.a[7] += 8;
    set_frame(LEVEL, alu_add<32>(frame(LEVEL), 1));
    cpu.d[0] = alu_logic<32>(FULL);
    alu_cmp<32>(cpu.d[0], frame(LEVEL));
    if (cc_ge()) goto end_case;
    BZ_LABEL(faded_in, 5);  // moveq #4,d0 ; move.l d0,state(a6) ; moveq #63,d0 ; move.l d0,-52(a5) ; bra.s end_case
    cpu.d[0] = alu_logic<32>(4);
    st_wl(st::state, cpu.d[0]);
    cpu.d[0] = alu_logic<32>(FULL);
    set_frame(LEVEL, cpu.d[0]);
    goto end_case;

    // State 5: plane B fades out by 2 every 4 ticks.
    BZ_LABEL(ending, 2);  // moveq #4,d0 ; bsr tsleep
    cpu.d[0] = alu_logic<32>(4);
    BZ_CALL_PC(lib::tsleep, end_woken);
    BZ_LABEL(end_woken, 9);  // dc_wrfi(path, FCT B, 4, $dc000000 + level)
    weight_args(WEIGHT_B, cpu.a[5] + uint32_t(LEVEL), FCT_B);
    BZ_CALL_PC(lib::dc_wrfi, b_lowered);
    BZ_LABEL(b_lowered, 3);  // addq.l #8,a7 ; subq.l #2,-52(a5) ; bgt.s end_case
    cpu.a[7] += 8;
    set_frame(LEVEL, alu_sub<32>(frame(LEVEL), 2));
    if (cc_gt()) goto end_case;
    BZ_LABEL(b_out, 6);  // move.l #$dc000000,-(a7) ; pea 4.w ; movea.l display_ids(a6),a0 ; move.l 4(a0),d1
                         // move.l display_path(a6),d0 ; bsr dc_wrfi
    wrfi_args(FCT_B, WEIGHT_INDEX, WEIGHT_B);
    BZ_CALL_PC(lib::dc_wrfi, b_written);
    BZ_LABEL(b_written, 4);  // addq.l #8,a7 ; moveq #1,d0 ; move.l d0,intro_done(a6) ; bra.s end_case
    cpu.a[7] += 8;
    cpu.d[0] = alu_logic<32>(1);
    st_wl(st::intro_done, cpu.d[0]);
    goto end_case;

    // The state dispatch: states above 255 and any but 2, 3 and 5 do nothing.
    BZ_LABEL(dispatch, 3);  // move.l state(a6),d0 ; cmpi.l #255,d0 ; bhi.s end_case
    cpu.d[0] = alu_logic<32>(st_rl(st::state));
    alu_cmp<32>(cpu.d[0], 255);
    if (cc_hi()) goto end_case;
    BZ_LABEL(state_2, 2);  // cmpi.b #2,d0 ; beq.w waiting
    alu_cmp<8>(cpu.d[0], 2);
    if (cc_eq()) BZ_LOOP(waiting);
    BZ_LABEL(state_3, 2);  // cmpi.b #3,d0 ; beq.w fading
    alu_cmp<8>(cpu.d[0], 3);
    if (cc_eq()) BZ_LOOP(fading);
    BZ_LABEL(state_5, 2);  // cmpi.b #5,d0 ; beq.w ending
    alu_cmp<8>(cpu.d[0], 5);
    if (cc_eq()) BZ_LOOP(ending);
    BZ_LABEL(end_case, 2);  // tst.l skip(a6) ; beq.s loop_test
    alu_tst<32>(st_rl(st::skip));
    if (cc_eq()) goto loop_test;
    BZ_LABEL(skip_step, 2);  // move.l -52(a5),d0 ; bsr bumper_skip_fade
    cpu.d[0] = alu_logic<32>(frame(LEVEL));
    BZ_CALL_PC(pcs::skip_fade, loop_test);
    BZ_LABEL(loop_test, 2);  // tst.l intro_done(a6) ; beq.s dispatch
    alu_tst<32>(st_rl(st::intro_done));
    if (cc_eq()) BZ_LOOP(dispatch);

    // After a press: abort the play and, when asked, resume the stream at the given sector.
    BZ_LABEL(looped, 2);  // tst.l skip(a6) ; beq.w release
    alu_tst<32>(st_rl(st::skip));
    if (cc_eq()) goto release;
    BZ_LABEL(pressed, 2);  // tst.l ended(a6) ; bne.w release
    alu_tst<32>(st_rl(st::ended));
    if (cc_ne()) goto release;
    BZ_LABEL(abort, 2);  // move.l -48(a5),d0 ; bsr ss_abort
    cpu.d[0] = alu_logic<32>(frame(STREAM));
    BZ_CALL_PC(lib::ss_abort, aborted);
    BZ_LABEL(aborted, 2);  // tst.l 32(a5) ; ble.w release
    alu_tst<32>(arg(ARG_RESUME));
    if (cc_le()) goto release;
    BZ_LABEL(resume, 5);  // movea.l pcb(a6),a0 ; move.w #300,2(a0) ; moveq #1,d0 ; cmp.l 4(a0),d0 ; bge.s masks
    cpu.a[0] = st_rl(st::pcb);
    guest_ww(cpu.a[0] + 2, alu_logic<16>(PCB_SIGNAL));
    cpu.d[0] = alu_logic<32>(1);
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[0] + 4));
    if (cc_ge()) goto masks;
    BZ_LABEL(fewer_records, 1);  // subq.l #1,4(a0)
    guest_wl(cpu.a[0] + 4, alu_sub<32>(guest_rl(cpu.a[0] + 4), 1));
    BZ_LABEL(masks, 5);  // movea.l pcb(a6),a0 ; eori.l #$18000,8(a0) ; clr.w 12(a0) ; move.l -48(a5),d0
                         // bsr gs_pos
    cpu.a[0] = st_rl(st::pcb);
    guest_wl(cpu.a[0] + 8, alu_logic<32>(guest_rl(cpu.a[0] + 8) ^ 0x00018000));
    guest_ww(cpu.a[0] + 12, alu_logic<16>(0));
    cpu.d[0] = alu_logic<32>(frame(STREAM));
    BZ_CALL_PC(lib::gs_pos, position);
    BZ_LABEL(position, 2);  // move.l d0,-56(a5) ; bpl.s to_sector
    set_frame(POSITION, cpu.d[0]);
    if (cc_pl()) goto to_sector;
    BZ_LABEL(negative, 1);  // addi.l #2047,d0
    cpu.d[0] = alu_add<32>(cpu.d[0], 2047);
    BZ_LABEL(to_sector, 4);  // moveq #11,d1 ; asr.l d1,d0 ; cmp.l 32(a5),d0 ; bge.s replay
    cpu.d[1] = alu_logic<32>(11);
    cpu.d[0] = op_asr_l(cpu.d[0], cpu.d[1] & 63);
    alu_cmp<32>(cpu.d[0], arg(ARG_RESUME));
    if (cc_ge()) goto replay;
    BZ_LABEL(seek, 6);  // clr.l -(a7) ; move.l 32(a5),d1 ; moveq #11,d0 ; asl.l d0,d1 ; move.l -48(a5),d0 ; bsr lseek
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(arg(ARG_RESUME));
    cpu.d[0] = alu_logic<32>(11);
    cpu.d[1] = op_asl_l(cpu.d[1], cpu.d[0] & 63);
    cpu.d[0] = alu_logic<32>(frame(STREAM));
    BZ_CALL_PC(lib::lseek, sought);
    BZ_LABEL(sought, 1);  // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(replay, 3);  // move.l pcb(a6),d1 ; move.l -48(a5),d0 ; bsr ss_play
    cpu.d[1] = alu_logic<32>(st_rl(st::pcb));
    cpu.d[0] = alu_logic<32>(frame(STREAM));
    BZ_CALL_PC(lib::ss_play, replaying);
    BZ_LABEL(replaying, 1);  // bra.s wait_test
    goto wait_test;
    BZ_LABEL(resume_wait, 2);  // moveq #0,d0 ; bsr sleep
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(lib::sleep, wait_test);
    BZ_LABEL(wait_test, 2);  // tst.l ended(a6) ; beq.s resume_wait
    alu_tst<32>(st_rl(st::ended));
    if (cc_eq()) BZ_LOOP(resume_wait);

    // The end: the blocks obtained here go back, the LCT cells used get no-operations.
    BZ_LABEL(release, 6);  // move.l -40(a5),-(a7) ; move.l -36(a5),-(a7) ; move.l 40(a5),-(a7)
                           // move.l 36(a5),d1 ; move.l 28(a5),d0 ; bsr bumper_release_video
    guest_push32(frame(LARGE));
    guest_push32(frame(SMALL));
    guest_push32(arg(ARG_LARGE));
    cpu.d[1] = alu_logic<32>(arg(ARG_SMALL));
    cpu.d[0] = alu_logic<32>(arg(ARG_PCB));
    BZ_CALL_PC(pcs::release_video, released);
    BZ_LABEL(released, 8);  // lea 12(a7),a7 ; dc_wrli(path, LCT A, line offset, 0, NOP)
    cpu.a[7] += 12;
    nop_args(LCT_A, st_rl(st::line_offset), 0);
    BZ_CALL_PC(lib::dc_wrli, cleared_a);
    BZ_LABEL(cleared_a, 8);  // lea 12(a7),a7 ; dc_wrli(path, LCT B, line offset, 0, NOP)
    cpu.a[7] += 12;
    nop_args(LCT_B, st_rl(st::line_offset), 0);
    BZ_CALL_PC(lib::dc_wrli, cleared_b);
    BZ_LABEL(cleared_b, 8);  // lea 12(a7),a7 ; dc_wrli(path, LCT A, line offset, 1, NOP)
    cpu.a[7] += 12;
    nop_args(LCT_A, st_rl(st::line_offset), 1);
    BZ_CALL_PC(lib::dc_wrli, cleared_on);
    BZ_LABEL(cleared_on, 8);  // lea 12(a7),a7 ; dc_wrli(path, LCT A, 478, 1, NOP)
    cpu.a[7] += 12;
    nop_args(LCT_A, LAST_LINE, 1);
    BZ_CALL_PC(lib::dc_wrli, cleared_off);
    BZ_LABEL(cleared_off, 3);  // lea 12(a7),a7 ; move.l -48(a5),d0 ; bsr close
    cpu.a[7] += 12;
    cpu.d[0] = alu_logic<32>(frame(STREAM));
    BZ_CALL_PC(lib::close, closed);
    BZ_LABEL(closed, 2);  // move.l -12(a5),d0 ; bsr pt_set_fn2
    cpu.d[0] = alu_logic<32>(frame(SAVED_D0));
    BZ_CALL_PC(pcs::pt_set_fn2, pointer_released);
    BZ_LABEL(pointer_released, 3);  // movea.l pcb(a6),a0 ; btst #7,(a0) ; beq.s no_error
    cpu.a[0] = st_rl(st::pcb);
    cpu.z = !(guest_rb(cpu.a[0]) & 0x80);
    if (cc_eq()) goto no_error;
    BZ_LABEL(play_error, 2);  // move.l #$990,d0 ; bra.s finish
    cpu.d[0] = alu_logic<32>(PLAY_ERROR);
    goto finish;
    BZ_LABEL(no_error, 2);  // tst.l skip(a6) ; beq.s clean
    alu_tst<32>(st_rl(st::skip));
    if (cc_eq()) goto clean;
    BZ_LABEL(skipped, 2);  // move.l #$99a,d0 ; bra.s finish
    cpu.d[0] = alu_logic<32>(SKIPPED);
    goto finish;
    BZ_LABEL(clean, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(finish, 3);  // movea.l -4(a5),a0 ; unlk a5 ; rts
    cpu.a[0] = frame(SAVED_A0);
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace bumper
