// The intro's start-up routines: the stack limits and the stack check that every framed
// routine calls, and the error-line write of the start-up.
#include "recompiled/bumper/bumper.h"

namespace bumper {

namespace {
inline uint32_t st_addr(uint32_t o) { return bz::static_addr(o); }
constexpr uint32_t STACK_END_STATIC = 0x05c8;
}  // namespace

// set_stack_limits: the limit is the end of the statics, the top and the low-water mark
// the stack pointer now; then 252 bytes are checked in _stkchec, which returns for us.
#define SET_STACK_LIMITS_LABELS(X) X(start, 0x0e0156)
BZ_ROUTINE(set_stack_limits, "set_stack_limits", SET_STACK_LIMITS_LABELS) {
    BZ_ENTRY(SET_STACK_LIMITS_LABELS);
    BZ_LABEL(start, 6);  // move.l a6,d0 ; subi.l #$7a38,d0 ; move.l d0,-$7ffc(a6)
                         // move.l a7,-$8000(a6) ; move.l a7,-$7ff8(a6) ; move.l #-252,d0
    cpu.d[0] = alu_logic<32>(st_addr(STACK_END_STATIC));
    guest_wl(st_addr(st::stack_limit), cpu.d[0]);
    guest_wl(st_addr(st::stack_top), cpu.a[7]);
    guest_wl(st_addr(st::stack_low_mark), cpu.a[7]);
    cpu.d[0] = alu_logic<32>(uint32_t(-252));
    BZ_FALL_INTO(lib::stkchec);
}

// _stkchec: D0 = minus the bytes the caller needs. Lowers the low-water mark; below the
// limit it reports the overflow and ends the process with the 2 that the write leaves.
#define STKCHEC_LABELS(X)                                                                          \
    X(start, 0x0e0170) X(below_mark, 0x0e017a) X(lower_mark, 0x0e0180) X(back, 0x0e0184)          \
    X(overflow, 0x0e0186) X(reported, 0x0e018e)
BZ_ROUTINE(_stkchec, "_stkchec", STKCHEC_LABELS) {
    BZ_ENTRY(STKCHEC_LABELS);
    BZ_LABEL(start, 3);  // add.l a7,d0 ; cmp.l -$7ff8(a6),d0 ; bcc.s back
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.a[7]);
    alu_cmp<32>(cpu.d[0], guest_rl(st_addr(st::stack_low_mark)));
    if (cc_cc()) goto back;
    BZ_LABEL(below_mark, 2);  // cmp.l -$7ffc(a6),d0 ; bcs.s overflow
    alu_cmp<32>(cpu.d[0], guest_rl(st_addr(st::stack_limit)));
    if (cc_cs()) goto overflow;
    BZ_LABEL(lower_mark, 1);  // move.l d0,-$7ff8(a6)
    guest_wl(st_addr(st::stack_low_mark), cpu.d[0]);
    BZ_LABEL(back, 1);  // rts
    BZ_RTS();
    BZ_LABEL(overflow, 2);  // lea message(pc),a0 ; bsr write_error_line
    cpu.a[0] = STACK_OVERFLOW_TEXT;
    BZ_CALL_PC(lib::write_error_line, reported);
    BZ_LABEL(reported, 1);  // bra _exit
    return lib::exit_now;
}

// write_error_line: A0 = text; one line of at most 100 bytes on path 2. D0 is left at 2.
#define WRITE_ERROR_LINE_LABELS(X) X(start, 0x0e019c) X(write, 0x0e01a2) X(written, 0x0e01a6)
BZ_ROUTINE(write_error_line, "write_error_line", WRITE_ERROR_LINE_LABELS) {
    BZ_ENTRY(WRITE_ERROR_LINE_LABELS);
    BZ_LABEL(start, 3);  // move.w d1,-(a7) ; moveq #100,d1 ; moveq #2,d0
    cpu.a[7] -= 2;
    guest_ww(cpu.a[7], uint16_t(cpu.d[1]));
    cpu.d[1] = alu_logic<32>(100);
    cpu.d[0] = alu_logic<32>(2);
    BZ_TRAP0(write, 0x8c, written);  // trap #0 ; dc.w I$WritLn
    BZ_LABEL(written, 2);            // move.w (a7)+,d1 ; rts
    set_word(cpu.d[1], alu_logic<16>(guest_rw(cpu.a[7])));
    cpu.a[7] += 2;
    BZ_RTS();
}

// copy_string: A0 = source, A1 = destination; up to and including the NUL.
#define COPY_STRING_LABELS(X) X(start, 0x0e028e) X(copied, 0x0e0292)
BZ_ROUTINE(copy_string, "copy_string", COPY_STRING_LABELS) {
    BZ_ENTRY(COPY_STRING_LABELS);
    BZ_LABEL(start, 2);  // move.b (a0)+,(a1)+ ; bne.s start
    {
        uint32_t b = alu_logic<8>(guest_rb(cpu.a[0]));
        guest_wb(cpu.a[1], uint8_t(b));
        cpu.a[0] += 1;
        cpu.a[1] += 1;
    }
    if (cc_ne()) BZ_LOOP(start);
    BZ_LABEL(copied, 1);  // rts
    BZ_RTS();
}

}  // namespace bumper
