// The intro's signal handler: the play's end or error (300), a completed ring picture (302)
// and the pointer (400) become the statics that bumper_play polls.
#include "recompiled/bumper/bumper.h"

namespace bumper {

namespace {
// Frame: LINK A5,#-16, then D0, D1, A0 and A1. Locals: -4 the PCB's status and submode bytes
// as read at entry, -8 the buttons, -12 x, -16 y.
constexpr uint32_t LOCALS = 16;
constexpr uint16_t SAVES = 0x0303, D1_A0_A1 = 0x0302;
constexpr int32_t STATUS = -4, SUBMODE = -3, BUTTONS = -8, X = -12, Y = -16;
constexpr uint32_t PCB_SIGNAL = 300, RING_SIGNAL = 302, POINTER_SIGNAL = 400, ABORTED = 0x060a;
constexpr uint32_t FULL_A = 0xDB00003F, WEIGHT_INDEX = 4;
constexpr uint32_t PCL_NEXT = 6, PCL_BUFFER = 10, PCL_SECTORS = 14, PCL_FILLED = 24;

inline uint32_t at(int32_t o) { return cpu.a[5] + uint32_t(o); }
}  // namespace

// bumper_intercept_handler: D0 = the signal code. No result.
#define BUMPER_INTERCEPT_HANDLER_LABELS(X)                                                          \
    X(start, 0x0e0eae) X(checked, 0x0e0ebc) X(picture, 0x0e0ed2) X(shown, 0x0e0efa)                 \
    X(first_picture, 0x0e0f02) X(weighted, 0x0e0f1a) X(resize, 0x0e0f1c) X(next_size, 0x0e0f28)     \
    X(rearm, 0x0e0f3e) X(end_or_error, 0x0e0f6a) X(record_end, 0x0e0f72) X(end_of_file, 0x0e0f7a)   \
    X(finished, 0x0e0f82) X(not_starting, 0x0e0f8a) X(fade_out, 0x0e0f90) X(ended, 0x0e0f96)        \
    X(error_check, 0x0e0f9c) X(play_error, 0x0e0fa4) X(aborted, 0x0e0fb0) X(other_error, 0x0e0fba)  \
    X(intro_over, 0x0e0fc0) X(done_300, 0x0e0fc6) X(pointer, 0x0e0fd8) X(read, 0x0e0ff2)            \
    X(pressed, 0x0e0ffa) X(ask_again, 0x0e1000) X(asked, 0x0e100c) X(dispatch, 0x0e100e)            \
    X(is_300, 0x0e101a) X(is_302, 0x0e1022) X(is_400, 0x0e102a) X(done, 0x0e1032)
BZ_ROUTINE(bumper_intercept_handler, "bumper_intercept_handler", BUMPER_INTERCEPT_HANDLER_LABELS) {
    BZ_ENTRY(BUMPER_INTERCEPT_HANDLER_LABELS);
    BZ_LABEL(start, 4);  // link a5,#-16 ; movem.l d0-d1/a0-a1,-(a7) ; moveq #-96,d0 ; bsr _stkchec
    bz::open_frame(LOCALS, SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-96));
    BZ_CALL_PC(lib::stkchec, checked);
    BZ_LABEL(checked, 3);  // movea.l pcb(a6),a0 ; move.w (a0),-4(a5) ; bra.w dispatch
    cpu.a[0] = st_rl(st::pcb);
    guest_ww(at(STATUS), alu_logic<16>(guest_rw(cpu.a[0])));
    goto dispatch;

    // 302: plane A shows the completed ring picture; the PCL is re-armed for the picture
    // after next and the other PCL completes next.
    BZ_LABEL(picture, 11);  // movea.l next_ring(a6),a0 ; move.l 10(a0),d0 ; andi.l #$ffffff,d0
                            // ori.l #$40000000,d0 ; move.l d0,-(a7) ; clr.l -(a7) ; move.l line_offset(a6),-(a7)
                            // movea.l display_ids(a6),a0 ; move.l 8(a0),d1 ; move.l display_path(a6),d0
                            // bsr dc_wrli
    cpu.a[0] = st_rl(st::next_ring);
    wrli_args(LCT_A, st_rl(st::line_offset), 0, vsr_load(guest_rl(cpu.a[0] + PCL_BUFFER)));
    BZ_CALL_PC(lib::dc_wrli, shown);
    BZ_LABEL(shown, 3);  // lea 12(a7),a7 ; tst.l buffers_done(a6) ; bne.s resize
    cpu.a[7] += 12;
    alu_tst<32>(st_rl(st::buffers_done));
    if (cc_ne()) goto resize;
    BZ_LABEL(first_picture, 6);  // move.l #$db00003f,-(a7) ; pea 4.w ; movea.l display_ids(a6),a0
                                 // move.l (a0),d1 ; move.l display_path(a6),d0 ; bsr dc_wrfi
    wrfi_args(FCT_A, WEIGHT_INDEX, FULL_A);
    BZ_CALL_PC(lib::dc_wrfi, weighted);
    BZ_LABEL(weighted, 1);  // addq.l #8,a7
    cpu.a[7] += 8;
    BZ_LABEL(resize, 4);  // move.l buffers_done(a6),d0 ; addq.l #2,d0 ; cmp.l buffers(a6),d0 ; bge.s rearm
    cpu.d[0] = alu_logic<32>(st_rl(st::buffers_done));
    cpu.d[0] = alu_add<32>(cpu.d[0], 2);
    alu_cmp<32>(cpu.d[0], st_rl(st::buffers));
    if (cc_ge()) goto rearm;
    BZ_LABEL(next_size, 5);  // movea.l sizes(a6),a0 ; asl.l #2,d0 ; move.l 0(a0,d0.l),d0 ; the size, at
                             // most 3 ; movea.l next_ring(a6),a0 ; move.l d0,14(a0)
    cpu.a[0] = st_rl(st::sizes);
    cpu.d[0] = op_asl_l(cpu.d[0], 2);
    cpu.d[0] = alu_logic<32>(ring_picture_size(guest_rl(cpu.a[0] + cpu.d[0])));
    cpu.a[0] = st_rl(st::next_ring);
    guest_wl(cpu.a[0] + PCL_SECTORS, alu_logic<32>(cpu.d[0]));
    BZ_LABEL(rearm, 6);  // addq.l #1,buffers_done(a6) ; movea.l next_ring(a6),a0 ; clr.b (a0) ; clr.l 24(a0)
                         // move.l 6(a0),next_ring(a6) ; bra.w done
    st_wl(st::buffers_done, alu_add<32>(st_rl(st::buffers_done), 1));
    cpu.a[0] = st_rl(st::next_ring);
    guest_wb(cpu.a[0], alu_logic<8>(0));
    guest_wl(cpu.a[0] + PCL_FILLED, alu_logic<32>(0));
    st_wl(st::next_ring, guest_rl(cpu.a[0] + PCL_NEXT));
    goto done;

    // 300: the end of the play (a record end with no records left, or the end of the file)
    // and play errors; the abort's own error only ends the intro.
    BZ_LABEL(end_or_error, 2);  // btst #0,-3(a5) ; beq.s end_of_file
    cpu.z = !(guest_rb(at(SUBMODE)) & 0x01);
    if (cc_eq()) goto end_of_file;
    BZ_LABEL(record_end, 3);  // movea.l pcb(a6),a0 ; tst.l 4(a0) ; beq.s finished
    cpu.a[0] = st_rl(st::pcb);
    alu_tst<32>(guest_rl(cpu.a[0] + 4));
    if (cc_eq()) goto finished;
    BZ_LABEL(end_of_file, 2);  // btst #7,-3(a5) ; beq.s error_check
    cpu.z = !(guest_rb(at(SUBMODE)) & 0x80);
    if (cc_eq()) goto error_check;
    BZ_LABEL(finished, 3);  // moveq #1,d0 ; cmp.l state(a6),d0 ; beq.s error_check
    cpu.d[0] = alu_logic<32>(1);
    alu_cmp<32>(cpu.d[0], st_rl(st::state));
    if (cc_eq()) goto error_check;
    BZ_LABEL(not_starting, 2);  // tst.l skip(a6) ; bne.s ended
    alu_tst<32>(st_rl(st::skip));
    if (cc_ne()) goto ended;
    BZ_LABEL(fade_out, 2);  // moveq #5,d0 ; move.l d0,state(a6)
    cpu.d[0] = alu_logic<32>(5);
    st_wl(st::state, cpu.d[0]);
    BZ_LABEL(ended, 2);  // moveq #1,d0 ; move.l d0,ended(a6)
    cpu.d[0] = alu_logic<32>(1);
    st_wl(st::ended, cpu.d[0]);
    BZ_LABEL(error_check, 2);  // btst #7,-4(a5) ; beq.s done_300
    cpu.z = !(guest_rb(at(STATUS)) & 0x80);
    if (cc_eq()) goto done_300;
    BZ_LABEL(play_error, 3);  // movea.l pcb(a6),a0 ; cmpi.w #$60a,2(a0) ; bne.s other_error
    cpu.a[0] = st_rl(st::pcb);
    alu_cmp<16>(guest_rw(cpu.a[0] + 2), ABORTED);
    if (cc_ne()) goto other_error;
    BZ_LABEL(aborted, 3);  // move.w #300,2(a0) ; clr.w (a0) ; bra.s intro_over
    guest_ww(cpu.a[0] + 2, alu_logic<16>(PCB_SIGNAL));
    guest_ww(cpu.a[0], alu_logic<16>(0));
    goto intro_over;
    BZ_LABEL(other_error, 2);  // moveq #1,d0 ; move.l d0,ended(a6)
    cpu.d[0] = alu_logic<32>(1);
    st_wl(st::ended, cpu.d[0]);
    BZ_LABEL(intro_over, 2);  // moveq #1,d0 ; move.l d0,intro_done(a6)
    cpu.d[0] = alu_logic<32>(1);
    st_wl(st::intro_done, cpu.d[0]);
    BZ_LABEL(done_300, 1);  // bra.w done
    goto done;

    // 400: a button asks for the skip; otherwise the next pointer signal is asked for. A read
    // that fails counts as no button: the button local is cleared before it.
    BZ_LABEL(pointer, 7);  // clr.l -8(a5) ; pea -16(a5) ; pea -12(a5) ; lea -8(a5),a0 ; move.l a0,d1
                           // move.l display_path(a6),d0 ; bsr pt_coord
    guest_wl(at(BUTTONS), alu_logic<32>(0));
    guest_push32(at(Y));
    guest_push32(at(X));
    cpu.a[0] = at(BUTTONS);
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    cpu.d[0] = alu_logic<32>(st_rl(st::display_path));
    BZ_CALL_PC(lib::pt_coord, read);
    BZ_LABEL(read, 4);  // addq.l #8,a7 ; moveq #3,d0 ; and.l -8(a5),d0 ; beq.s ask_again
    cpu.a[7] += 8;
    cpu.d[0] = alu_logic<32>(3);
    cpu.d[0] = alu_logic<32>(cpu.d[0] & guest_rl(at(BUTTONS)));
    if (cc_eq()) goto ask_again;
    BZ_LABEL(pressed, 3);  // moveq #1,d0 ; move.l d0,skip(a6) ; bra.s done
    cpu.d[0] = alu_logic<32>(1);
    st_wl(st::skip, cpu.d[0]);
    goto done;
    BZ_LABEL(ask_again, 3);  // move.l #400,d1 ; move.l display_path(a6),d0 ; bsr pt_set_fn1
    cpu.d[1] = alu_logic<32>(POINTER_SIGNAL);
    cpu.d[0] = alu_logic<32>(st_rl(st::display_path));
    BZ_CALL_PC(pcs::pt_set_fn1, asked);
    BZ_LABEL(asked, 1);  // bra.s done
    goto done;

    // The dispatch on the signal code, after the bodies.
    BZ_LABEL(dispatch, 3);  // move.l -32(a5),d0 ; cmpi.l #$ffff,d0 ; bhi.s done
    cpu.d[0] = alu_logic<32>(guest_rl(saved_slot(LOCALS, SAVES, 0)));
    alu_cmp<32>(cpu.d[0], 0xffff);
    if (cc_hi()) goto done;
    BZ_LABEL(is_300, 2);  // cmpi.w #300,d0 ; beq.w end_or_error
    alu_cmp<16>(cpu.d[0], PCB_SIGNAL);
    if (cc_eq()) BZ_LOOP(end_or_error);
    BZ_LABEL(is_302, 2);  // cmpi.w #302,d0 ; beq.w picture
    alu_cmp<16>(cpu.d[0], RING_SIGNAL);
    if (cc_eq()) BZ_LOOP(picture);
    BZ_LABEL(is_400, 2);  // cmpi.w #400,d0 ; beq.w pointer
    alu_cmp<16>(cpu.d[0], POINTER_SIGNAL);
    if (cc_eq()) BZ_LOOP(pointer);
    BZ_LABEL(done, 3);  // movem.l -28(a5),d1/a0-a1 ; unlk a5 ; rts
    close_frame_restoring(LOCALS, SAVES, D1_A0_A1);
    BZ_RTS();
}

}  // namespace bumper
