// Fades: the image contribution factor (index 4 of each plane's field control table) is
// stepped once a field, after a wait for the field that first runs up to two deferred calls.
// fade and unfade share one body; the layout says which way it goes.
#include "recompiled/game/display/display.h"

namespace game {

namespace {
constexpr uint32_t ICF_A = 0xDB000000, ICF_B = 0xDC000000, ICF_MAX = 0x3F;
constexpr uint32_t ICF_INDEX = 4;
constexpr uint16_t FADE_SAVES = 0x01f0;  // D4-D7/A0
constexpr uint32_t NO_MODE = 0xffffffff;
constexpr uint16_t D1_D4_A0 = 0x0112;
constexpr uint32_t EVENT_NAME = 0x10462a;  // the field event's name, in the program module

struct fading_out {
    static constexpr bool out = true;
    static constexpr uint32_t end = 0;  // the value at which a plane counts as done
};
struct fading_in {
    static constexpr bool out = false;
    static constexpr uint32_t end = ICF_MAX;
};

// Pushes the stacked arguments of dc_rdfi(path, fct, 4) and loads D0 and D1.
inline void rdfi_args(uint32_t fct_field) {
    uint32_t c = context();
    cpu.a[0] = c;
    guest_push32(ICF_INDEX);
    cpu.d[1] = guest_rl(c + fct_field);
    cpu.d[0] = guest_rl(c);
}
// The same for dc_wrfi(path, fct, 4, word).
inline void wrfi_args(uint32_t fct_field, uint32_t word) {
    uint32_t c = context();
    cpu.a[0] = c;
    guest_push32(word);
    guest_push32(ICF_INDEX);
    cpu.d[1] = guest_rl(c + fct_field);
    cpu.d[0] = guest_rl(c);
}
// The ICF word of the loop value in D6.
inline uint32_t icf_word(uint32_t plane) {
    cpu.a[0] = context();
    cpu.d[0] = alu_logic<32>((cpu.d[6] & ICF_MAX) | plane);
    return cpu.d[0];
}
// D0 & 0x3f, stored in the frame long at -off; Z from the comparison with the end value.
template <class L> inline void keep_icf(int32_t off) {
    cpu.a[7] += 4;
    cpu.d[0] = alu_logic<32>(cpu.d[0] & ICF_MAX);
    guest_wl(cpu.a[5] - uint32_t(off), cpu.d[0]);
    alu_cmp<32>(cpu.d[0], L::end);
}
// The loop value's next step and the test before a pass.
template <class L> inline void step_value() {
    cpu.a[7] += 8;
    cpu.d[6] = L::out ? alu_sub<32>(cpu.d[6], cpu.d[5]) : alu_add<32>(cpu.d[6], cpu.d[5]);
}
template <class L> inline bool another_pass() {
    if (L::out) {
        alu_tst<32>(cpu.d[6]);
        return cc_ge();
    }
    alu_cmp<32>(cpu.d[6], ICF_MAX);
    return cc_le();
}
}  // namespace

// fade / unfade: D0 = plane selector (low word: 0 plane A, 1 plane B, 2 both), D1 = speed.
// fade steps the ICF from 63 down by speed + 1, unfade from 0 up by speed. A plane already
// at the end value is left alone.
#define FADE_LABELS(X)                                                                              \
    X(start, 0x000) X(args, 0x00a) X(sel_byte, 0x01a) X(sel_1, 0x01e) X(sel_2, 0x024)              \
    X(sel_none, 0x02a) X(a_read, 0x02e) X(a_got, 0x042) X(a_mode, 0x052) X(b_read, 0x058)          \
    X(b_got, 0x06c) X(b_mode, 0x07c) X(ab_read_a, 0x082) X(ab_got_a, 0x096) X(ab_read_b, 0x0a2)    \
    X(ab_got_b, 0x0b6) X(ab_test_b, 0x0c8) X(ab_mode, 0x0ce) X(ab_only_b, 0x0d6) X(ab_b, 0x0d8)    \
    X(ab_only_a, 0x0de) X(select, 0x0e0) X(select_1, 0x0e4) X(select_2, 0x0ea) X(select_none, 0x0f0) \
    X(a_init, 0x0f4) X(a_pass, 0x0f8) X(a_waited, 0x0fe) X(a_write, 0x110) X(a_written, 0x122)     \
    X(a_test, 0x126) X(a_close, 0x12a) X(a_closed, 0x144) X(b_init, 0x14a) X(b_pass, 0x14e)        \
    X(b_waited, 0x154) X(b_write, 0x166) X(b_written, 0x178) X(b_test, 0x17c) X(b_close, 0x180)    \
    X(b_closed, 0x19a) X(ab_init, 0x1a0) X(ab_pass, 0x1a4) X(ab_waited, 0x1aa) X(ab_write_a, 0x1bc) \
    X(ab_wrote_a, 0x1ce) X(ab_write_b, 0x1e2) X(ab_wrote_b, 0x1f4) X(ab_test, 0x1f8)               \
    X(ab_close_a, 0x1fc) X(ab_closed_a, 0x216) X(ab_closed_b, 0x232) X(done, 0x234)
BZ_SHARED_BODY(fade_body, FADE_LABELS) {
    BZ_ENTRY(FADE_LABELS);
    BZ_LABEL(start, 3);                // link a5,#-8 ; movem.l d4-d7/a0,-(a7) ; move.l d0,d4
    bz::open_frame(8, FADE_SAVES);
    cpu.d[4] = cpu.d[0];
    BZ_LABEL(args, L::out ? 7 : 6);    // the step in d5, no mode in d7 ; cmpi.w #255,d4 ; bhi.s select
    {
        int32_t step = int16_t(cpu.d[1] + (L::out ? 1 : 0));
        // A step of 0 or below would never end the loop (or run 65536 fields): take it as 1.
        if (step <= 0) step = 1;
        cpu.d[5] = uint32_t(step);
    }
    cpu.d[7] = NO_MODE;
    set_word(cpu.d[0], cpu.d[4]);
    alu_cmp<16>(cpu.d[0], 255);
    if (cc_hi()) goto select;
    BZ_LABEL(sel_byte, 2);             // tst.w d0 ; beq.s a_read
    alu_tst<16>(cpu.d[0]);
    if (cc_eq()) goto a_read;
    BZ_LABEL(sel_1, 2);                // cmpi.w #1,d0 ; beq.s b_read
    alu_cmp<16>(cpu.d[0], 1);
    if (cc_eq()) goto b_read;
    BZ_LABEL(sel_2, 2);                // cmpi.w #2,d0 ; beq.s ab_read_a
    alu_cmp<16>(cpu.d[0], 2);
    if (cc_eq()) goto ab_read_a;
    BZ_LABEL(sel_none, 1);             // bra.w select
    goto select;

    BZ_LABEL(a_read, 5);               // dc_rdfi(+0, +90, 4)
    rdfi_args(gc::fct_a);
    BZ_CALL_PC(lib::dc_rdfi, a_got);
    BZ_LABEL(a_got, L::out ? 4 : 5);   // a = d0 & 63 ; at the end value: no mode
    keep_icf<L>(4);
    if (cc_eq()) goto select;
    BZ_LABEL(a_mode, 2);               // moveq #0,d7 ; bra.w select
    cpu.d[7] = alu_logic<32>(0);
    goto select;

    BZ_LABEL(b_read, 5);               // dc_rdfi(+0, +94, 4)
    rdfi_args(gc::fct_b);
    BZ_CALL_PC(lib::dc_rdfi, b_got);
    BZ_LABEL(b_got, L::out ? 4 : 5);
    keep_icf<L>(4);
    if (cc_eq()) goto select;
    BZ_LABEL(b_mode, 2);               // moveq #1,d7 ; bra.w select
    cpu.d[7] = alu_logic<32>(1);
    goto select;

    BZ_LABEL(ab_read_a, 5);            // dc_rdfi(+0, +90, 4)
    rdfi_args(gc::fct_a);
    BZ_CALL_PC(lib::dc_rdfi, ab_got_a);
    BZ_LABEL(ab_got_a, 3);             // a = d0 & 63
    cpu.a[7] += 4;
    cpu.d[0] = alu_logic<32>(cpu.d[0] & ICF_MAX);
    guest_wl(cpu.a[5] - 4, cpu.d[0]);
    BZ_LABEL(ab_read_b, 5);            // dc_rdfi(+0, +94, 4)
    rdfi_args(gc::fct_b);
    BZ_CALL_PC(lib::dc_rdfi, ab_got_b);
    BZ_LABEL(ab_got_b, 5);             // b = d0 & 63 ; a not at the end: a mode
    cpu.a[7] += 4;
    cpu.d[0] = alu_logic<32>(cpu.d[0] & ICF_MAX);
    guest_wl(cpu.a[5] - 8, cpu.d[0]);
    alu_cmp<32>(guest_rl(cpu.a[5] - 4), L::end);
    if (cc_ne()) goto ab_mode;
    BZ_LABEL(ab_test_b, 2);            // both at the end: no mode
    alu_cmp<32>(guest_rl(cpu.a[5] - 8), L::end);
    if (cc_eq()) goto select;
    BZ_LABEL(ab_mode, 3);              // moveq #2,d7 ; a not at the end: keep it
    cpu.d[7] = alu_logic<32>(2);
    alu_cmp<32>(guest_rl(cpu.a[5] - 4), L::end);
    if (cc_ne()) goto ab_b;
    BZ_LABEL(ab_only_b, 1);            // moveq #1,d7
    cpu.d[7] = alu_logic<32>(1);
    BZ_LABEL(ab_b, 2);                 // b not at the end: keep the mode
    alu_cmp<32>(guest_rl(cpu.a[5] - 8), L::end);
    if (cc_ne()) goto select;
    BZ_LABEL(ab_only_a, 1);            // moveq #0,d7
    cpu.d[7] = alu_logic<32>(0);

    BZ_LABEL(select, 2);               // tst.l d7 ; beq.s a_init
    alu_tst<32>(cpu.d[7]);
    if (cc_eq()) goto a_init;
    BZ_LABEL(select_1, 3);             // moveq #1,d0 ; cmp.l d0,d7 ; beq.s b_init
    alu_cmp<32>(cpu.d[7], 1);
    if (cc_eq()) goto b_init;
    BZ_LABEL(select_2, 3);             // moveq #2,d0 ; cmp.l d0,d7 ; beq.s ab_init
    alu_cmp<32>(cpu.d[7], 2);
    if (cc_eq()) goto ab_init;
    BZ_LABEL(select_none, 1);          // bra.w done
    goto done;

    // Plane A alone.
    BZ_LABEL(a_init, 2);               // moveq #63 (or #0),d6 ; bra.s a_test
    cpu.d[6] = alu_logic<32>(L::out ? ICF_MAX : 0);
    goto a_test;
    BZ_LABEL(a_pass, 2);               // moveq #0,d0 ; bsr vBlankWait
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL(vBlankWait, 0x1045ea, a_waited);
    BZ_LABEL(a_waited, 4);             // the word 0xdb000000 | (v & 63)
    icf_word(ICF_A);
    BZ_LABEL(a_write, 5);              // dc_wrfi(+0, +90, 4, word)
    wrfi_args(gc::fct_a, cpu.d[0]);
    BZ_CALL_PC(lib::dc_wrfi, a_written);
    BZ_LABEL(a_written, 2);            // addq.l #8,a7 ; v -= step (or +=)
    step_value<L>();
    BZ_LABEL(a_test, 2);               // another pass while v >= 0 (or v <= 63)
    if (another_pass<L>()) BZ_LOOP(a_pass);
    BZ_LABEL(a_close, 6);              // dc_wrfi(+0, +90, 4, end word)
    wrfi_args(gc::fct_a, ICF_A | L::end);
    BZ_CALL_PC(lib::dc_wrfi, a_closed);
    BZ_LABEL(a_closed, 2);             // addq.l #8,a7 ; bra.w done
    cpu.a[7] += 8;
    goto done;

    // Plane B alone.
    BZ_LABEL(b_init, 2);
    cpu.d[6] = alu_logic<32>(L::out ? ICF_MAX : 0);
    goto b_test;
    BZ_LABEL(b_pass, 2);
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL(vBlankWait, 0x1045ea, b_waited);
    BZ_LABEL(b_waited, 4);
    icf_word(ICF_B);
    BZ_LABEL(b_write, 5);
    wrfi_args(gc::fct_b, cpu.d[0]);
    BZ_CALL_PC(lib::dc_wrfi, b_written);
    BZ_LABEL(b_written, 2);
    step_value<L>();
    BZ_LABEL(b_test, 2);
    if (another_pass<L>()) BZ_LOOP(b_pass);
    BZ_LABEL(b_close, 6);
    wrfi_args(gc::fct_b, ICF_B | L::end);
    BZ_CALL_PC(lib::dc_wrfi, b_closed);
    BZ_LABEL(b_closed, 2);
    cpu.a[7] += 8;
    goto done;

    // Both planes, A first in each field.
    BZ_LABEL(ab_init, 2);
    cpu.d[6] = alu_logic<32>(L::out ? ICF_MAX : 0);
    goto ab_test;
    BZ_LABEL(ab_pass, 2);
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL(vBlankWait, 0x1045ea, ab_waited);
    BZ_LABEL(ab_waited, 4);
    icf_word(ICF_A);
    BZ_LABEL(ab_write_a, 5);
    wrfi_args(gc::fct_a, cpu.d[0]);
    BZ_CALL_PC(lib::dc_wrfi, ab_wrote_a);
    BZ_LABEL(ab_wrote_a, 5);           // addq.l #8,a7 ; the word 0xdc000000 | (v & 63)
    cpu.a[7] += 8;
    icf_word(ICF_B);
    BZ_LABEL(ab_write_b, 5);
    wrfi_args(gc::fct_b, cpu.d[0]);
    BZ_CALL_PC(lib::dc_wrfi, ab_wrote_b);
    BZ_LABEL(ab_wrote_b, 2);
    step_value<L>();
    BZ_LABEL(ab_test, 2);
    if (another_pass<L>()) BZ_LOOP(ab_pass);
    BZ_LABEL(ab_close_a, 6);
    wrfi_args(gc::fct_a, ICF_A | L::end);
    BZ_CALL_PC(lib::dc_wrfi, ab_closed_a);
    BZ_LABEL(ab_closed_a, 7);          // addq.l #8,a7 ; dc_wrfi(+0, +94, 4, end word)
    cpu.a[7] += 8;
    wrfi_args(gc::fct_b, ICF_B | L::end);
    BZ_CALL_PC(lib::dc_wrfi, ab_closed_b);
    BZ_LABEL(ab_closed_b, 1);          // addq.l #8,a7
    cpu.a[7] += 8;

    BZ_LABEL(done, 3);                 // movem.l (a7)+,d4-d7/a0 ; unlk a5 ; rts
    bz::close_frame(FADE_SAVES);
    BZ_RTS();
}

BZ_SHARED_ROUTINE(fade, "fade", 0x1040b8, fade_body, fading_out)
BZ_SHARED_ROUTINE(unfade, "unfade", 0x1042f2, fade_body, fading_in)

// icf_to_max: D0 = plane selector; the ICF of the selected planes to 63 at once.
#define ICF_TO_MAX_LABELS(X)                                                                        \
    X(start, 0x104554) X(sel_1, 0x104560) X(sel_2, 0x104566) X(sel_none, 0x10456c)                  \
    X(a_write, 0x104570) X(a_written, 0x10458a) X(b_write, 0x104590) X(b_written, 0x1045aa)         \
    X(ab_write_a, 0x1045b0) X(ab_wrote_a, 0x1045ca) X(ab_wrote_b, 0x1045e4) X(done, 0x1045e6)
BZ_ROUTINE(icf_to_max, "icf_to_max", ICF_TO_MAX_LABELS) {
    BZ_ENTRY(ICF_TO_MAX_LABELS);
    BZ_LABEL(start, 5);                // link a5,#0 ; movem ; move.l d0,d4 ; tst.w d4 ; beq.s a_write
    bz::open_frame(0, D1_D4_A0);
    cpu.d[4] = cpu.d[0];
    alu_tst<16>(cpu.d[4]);
    if (cc_eq()) goto a_write;
    BZ_LABEL(sel_1, 2);                // cmpi.w #1,d4 ; beq.s b_write
    alu_cmp<16>(cpu.d[4], 1);
    if (cc_eq()) goto b_write;
    BZ_LABEL(sel_2, 2);                // cmpi.w #2,d4 ; beq.s ab_write_a
    alu_cmp<16>(cpu.d[4], 2);
    if (cc_eq()) goto ab_write_a;
    BZ_LABEL(sel_none, 1);             // bra.s done
    goto done;
    BZ_LABEL(a_write, 6);              // dc_wrfi(+0, +90, 4, 0xdb00003f)
    wrfi_args(gc::fct_a, ICF_A | ICF_MAX);
    BZ_CALL_PC(lib::dc_wrfi, a_written);
    BZ_LABEL(a_written, 2);            // addq.l #8,a7 ; bra.s done
    cpu.a[7] += 8;
    goto done;
    BZ_LABEL(b_write, 6);
    wrfi_args(gc::fct_b, ICF_B | ICF_MAX);
    BZ_CALL_PC(lib::dc_wrfi, b_written);
    BZ_LABEL(b_written, 2);
    cpu.a[7] += 8;
    goto done;
    BZ_LABEL(ab_write_a, 6);
    wrfi_args(gc::fct_a, ICF_A | ICF_MAX);
    BZ_CALL_PC(lib::dc_wrfi, ab_wrote_a);
    BZ_LABEL(ab_wrote_a, 7);           // addq.l #8,a7 ; dc_wrfi(+0, +94, 4, 0xdc00003f)
    cpu.a[7] += 8;
    wrfi_args(gc::fct_b, ICF_B | ICF_MAX);
    BZ_CALL_PC(lib::dc_wrfi, ab_wrote_b);
    BZ_LABEL(ab_wrote_b, 1);           // addq.l #8,a7
    cpu.a[7] += 8;
    BZ_LABEL(done, 3);                 // movem ; unlk a5 ; rts
    bz::close_frame(D1_D4_A0);
    BZ_RTS();
}

// vBlankWait: runs up to two deferred calls, then waits for the next field on the field
// event, whose name the program module holds at 0x10462a.
#define VBLANKWAIT_LABELS(X) \
    X(start, 0x1045ea) X(linked, 0x104600) X(executed, 0x10460a) X(waited, 0x104618) X(unlinked, 0x104622)
BZ_ROUTINE(vBlankWait, "vBlankWait", VBLANKWAIT_LABELS) {
    BZ_ENTRY(VBLANKWAIT_LABELS);
    BZ_LABEL(start, 6);                // link a5,#-4 ; movem ; move.l d0,d4 ; _ev_link(name)
    bz::open_frame(4, D1_D4_A0);
    cpu.d[4] = cpu.d[0];
    cpu.a[0] = EVENT_NAME;
    cpu.d[0] = EVENT_NAME;
    BZ_CALL_PC(lib::ev_link, linked);
    BZ_LABEL(linked, 3);               // move.l d0,-4(a5) ; ds_dispatch_execute(2)
    guest_wl(cpu.a[5] - 4, alu_logic<32>(cpu.d[0]));
    cpu.d[0] = alu_logic<32>(2);
    BZ_CALL_PC(lib::ds_dispatch_execute, executed);
    BZ_LABEL(executed, 4);             // _ev_wait(event, 1, 1)
    guest_push32(1);
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] - 4));
    BZ_CALL_PC(lib::ev_wait, waited);
    BZ_LABEL(waited, 3);               // addq.l #4,a7 ; _ev_unlink(event)
    cpu.a[7] += 4;
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] - 4));
    BZ_CALL_PC(lib::ev_unlink, unlinked);
    BZ_LABEL(unlinked, 3);             // movem ; unlk a5 ; rts
    bz::close_frame(D1_D4_A0);
    BZ_RTS();
}

}  // namespace game
