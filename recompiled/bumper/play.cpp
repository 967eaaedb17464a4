// The intro's play sequence: the early fade-out after a pointer press, and the release of
// the video blocks that the sequence obtained.
#include "recompiled/bumper/bumper.h"

namespace bumper {

namespace {
inline uint32_t st_addr(uint32_t o) { return bz::static_addr(o); }
inline uint32_t st_rl(uint32_t o) { return guest_rl(st_addr(o)); }
inline void st_wl(uint32_t o, uint32_t v) { guest_wl(st_addr(o), alu_logic<32>(v)); }
constexpr uint16_t D0_D1 = 0x0003, D0_D1_A0 = 0x0103, D1_A0 = 0x0102;
constexpr uint32_t FREE_VIDEO = 0x0e1428;
constexpr uint32_t WEIGHT_A = 0xDB000000, WEIGHT_B = 0xDC000000, FULL = 63, STEP = 6;
constexpr uint32_t WEIGHT_INDEX = 4;
constexpr uint32_t SKIP_TABLE = 0x0e0b6e;

// The dc_wrfi arguments for a weight instruction at index 4 of a plane's FCT: the
// instruction, then the index, stacked; D1 = the FCT id (slot of the display-id array),
// D0 = the display path.
void weight_args(uint32_t base, uint32_t weight_static, uint32_t id_slot) {
    cpu.d[0] = alu_logic<32>(st_rl(weight_static));
    cpu.d[0] = alu_logic<32>(cpu.d[0] & 0x3f);
    cpu.d[0] = alu_add<32>(cpu.d[0], base);
    guest_push32(cpu.d[0]);
    guest_push32(WEIGHT_INDEX);
    cpu.a[0] = st_rl(st::display_ids);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[0] + 4 * id_slot));
    cpu.d[0] = alu_logic<32>(st_rl(st::display_path));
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
    BZ_CALL_PC(FREE_VIDEO, small);
    BZ_LABEL(small, 2);  // tst.l -4(a5) ; bne.s done
    alu_tst<32>(guest_rl(cpu.a[5] - 4));
    if (cc_ne()) goto done;
    BZ_LABEL(free_small, 2);  // move.l 12(a5),d0 ; bsr bumper_free_video
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] + 12));
    BZ_CALL_PC(FREE_VIDEO, done);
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
    weight_args(WEIGHT_A, st::a_weight, 0);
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
    weight_args(WEIGHT_B, st::b_weight, 1);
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

}  // namespace bumper
