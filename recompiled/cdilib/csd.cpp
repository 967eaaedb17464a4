// The device list (CSD) parser and the NVRAM free-space check. A CSD line is
// "type:name:parameters" and a carriage return, read with readln into one 256-byte line
// buffer. The field scans stop at the line's carriage return and never leave the buffer, so
// a line without its colons (or longer than the buffer) cannot send them through memory.
#include "recompiled/libc/libc.h"
#include "recompiled/module_bumper.h"
#include "recompiled/module_game.h"

namespace game {
uint32_t csd_copy_string(uint32_t pc);
uint32_t csd_skip_fields(uint32_t pc);
uint32_t csd_scan_field(uint32_t pc);
uint32_t _nxt_field(uint32_t pc);
uint32_t _cmp_to(uint32_t pc);
uint32_t gs_free(uint32_t pc);
}  // namespace game
namespace bumper {
uint32_t csd_copy_string(uint32_t pc);
uint32_t csd_skip_fields(uint32_t pc);
}  // namespace bumper

namespace cdilib {

// Where each module keeps the CSD statics and its copies of the routines called.
struct game_csd {
    static constexpr uint32_t line_static = 0x11b6, name_static = 0x2214;
    static constexpr uint32_t open_pc = 0x11a000, close_pc = 0x11a016, readln_pc = 0x11a11a, malloc_pc = 0x119616;
    static constexpr uint32_t atoi_pc = 0x119204, strlen_pc = 0x1190ac, strcpy_pc = 0x1190ca;
    static constexpr uint32_t copy_string_pc = 0x1171b4, skip_fields_pc = 0x1172d0;
    static uint32_t atoi(uint32_t pc) { return game::atoi(pc); }
    static uint32_t strlen(uint32_t pc) { return game::strlen(pc); }
    static uint32_t strcpy(uint32_t pc) { return game::strcpy(pc); }
    static uint32_t copy_string(uint32_t pc) { return game::csd_copy_string(pc); }
    static uint32_t skip_fields(uint32_t pc) { return game::csd_skip_fields(pc); }
};
struct bumper_csd {
    static constexpr uint32_t line_static = 0x0046, name_static = 0x0526;
    static constexpr uint32_t open_pc = 0x0e26e8, close_pc = 0x0e26fe, readln_pc = 0x0e2802, malloc_pc = 0x0e1e8c;
    static constexpr uint32_t atoi_pc = 0x0e1a7a, strlen_pc = 0x0e1a0c, strcpy_pc = 0x0e1a2a;
    static constexpr uint32_t copy_string_pc = 0x0e14f8, skip_fields_pc = 0x0e1614;
    static uint32_t atoi(uint32_t pc) { return bumper::atoi(pc); }
    static uint32_t strlen(uint32_t pc) { return bumper::strlen(pc); }
    static uint32_t strcpy(uint32_t pc) { return bumper::strcpy(pc); }
    static uint32_t copy_string(uint32_t pc) { return bumper::csd_copy_string(pc); }
    static uint32_t skip_fields(uint32_t pc) { return bumper::csd_skip_fields(pc); }
};
// _nxt_field and _nxt_eol: one scan, for a colon or for the carriage return.
struct to_colon : game_csd { static constexpr uint8_t mark = ':'; };
struct to_eol : game_csd { static constexpr uint8_t mark = 0x0d; };

constexpr uint8_t COLON = ':', CR = 0x0d;

// The last byte a scan from p may look at: the line buffer's last byte when p lies in it,
// else the 256th byte from p.
template <class L> inline uint32_t scan_last(uint32_t p) {
    uint32_t line = bz::static_addr(L::line_static);
    return p - line < 256 ? line + 255 : p + 255;
}

// cmpi.b #mark,(a2)+ ; bne.s loop, bounded: false once past the mark, or with A2 left on
// the carriage return or on the last byte the scan may look at; true while it goes on.
inline bool mark_step(uint8_t mark, uint32_t last) {
    uint8_t b = guest_rb(cpu.a[2]);
    alu_cmp<8>(b, mark);
    if (cc_eq()) {
        cpu.a[2]++;
        return false;
    }
    if (b == CR || cpu.a[2] >= last) return false;
    cpu.a[2]++;
    return true;
}

// _nxt_field / _nxt_eol: D0 = text; returns the pointer just past the next mark.
#define NXT_LABELS(X) X(start, 0x00) X(loop, 0x0a) X(done, 0x10)
BZ_SHARED_BODY(nxt, NXT_LABELS) {
    BZ_ENTRY(NXT_LABELS);
    BZ_LABEL(start, 3);  // link a5,#0 ; movem.l d0/a2,-(a7) ; movea.l d0,a2
    bz::open_frame(0, 0x0401);
    cpu.a[2] = cpu.d[0];
    BZ_LABEL(loop, 2);  // cmpi.b #mark,(a2)+ ; bne.s loop
    if (mark_step(L::mark, scan_last<L>(cpu.d[0]))) BZ_LOOP(loop);
    BZ_LABEL(done, 4);  // move.l a2,d0 ; movea.l -4(a5),a2 ; unlk a5 ; rts
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    cpu.a[2] = guest_rl(cpu.a[5] - 4);
    bz::unlk(5);
    BZ_RTS();
}

// csd_skip_fields: D0 = line; returns its second field, cut by a 0 over the colon that
// ends it (the field's first byte is never tested for that colon).
#define SKIP_FIELDS_LABELS(X) X(start, 0x00) X(first, 0x0a) X(mark, 0x10) X(second, 0x12) X(cut, 0x1a)
BZ_SHARED_BODY(csd_skip_fields, SKIP_FIELDS_LABELS) {
    BZ_ENTRY(SKIP_FIELDS_LABELS);
    BZ_LABEL(start, 3);  // link a5,#0 ; movem.l d0/a2/a3,-(a7) ; movea.l d0,a2
    bz::open_frame(0, 0x0c01);
    cpu.a[2] = cpu.d[0];
    BZ_LABEL(first, 2);  // cmpi.b #$3a,(a2)+ ; bne.s first
    if (mark_step(COLON, scan_last<L>(cpu.d[0]))) BZ_LOOP(first);
    BZ_LABEL(mark, 1);  // movea.l a2,a3
    cpu.a[3] = cpu.a[2];
    BZ_LABEL(second, 3);  // addq.l #1,a2 ; cmpi.b #$3a,(a2) ; bne.s second
    if (guest_rb(cpu.a[2]) == CR || cpu.a[2] >= scan_last<L>(cpu.d[0])) goto cut;
    cpu.a[2]++;
    alu_cmp<8>(guest_rb(cpu.a[2]), COLON);
    if (cc_ne()) BZ_LOOP(second);
    BZ_LABEL(cut, 5);  // clr.b (a2) ; move.l a3,d0 ; movem.l -8(a5),a2/a3 ; unlk a5 ; rts
    guest_wb(cpu.a[2], alu_logic<8>(0));
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    bz::movem_load(cpu.a[5] - 8, 0x0c00);
    bz::unlk(5);
    BZ_RTS();
}

// csd_copy_string: D0 = string; returns a malloc'ed copy, or -1.
#define COPY_STRING_LABELS(X) \
    X(start, 0x00) X(sized, 0x10) X(allocated, 0x16) X(no_memory, 0x1c) X(copy, 0x20) X(copied, 0x28) X(exit, 0x2a)
BZ_SHARED_BODY(csd_copy_string, COPY_STRING_LABELS) {
    BZ_ENTRY(COPY_STRING_LABELS);
    BZ_LABEL(start, 5);  // link a5,#0 ; movem.l d0/d1/a2/a3,-(a7) ; movea.l d0,a2 ; tst.l d0 ; bsr strlen
    bz::open_frame(0, 0x0c03);
    cpu.a[2] = cpu.d[0];
    alu_tst<32>(cpu.d[0]);
    BZ_CALL(L::strlen, L::strlen_pc, sized);
    BZ_LABEL(sized, 2);  // addq.l #1,d0 ; bsr malloc
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
    BZ_CALL_PC(L::malloc_pc, allocated);
    BZ_LABEL(allocated, 3);  // movea.l d0,a3 ; tst.l d0 ; bne.s copy
    cpu.a[3] = cpu.d[0];
    alu_tst<32>(cpu.d[0]);
    if (cc_ne()) goto copy;
    BZ_LABEL(no_memory, 2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    goto exit;
    BZ_LABEL(copy, 3);  // move.l a2,d1 ; move.l a3,d0 ; bsr strcpy
    cpu.d[1] = alu_logic<32>(cpu.a[2]);
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    BZ_CALL(L::strcpy, L::strcpy_pc, copied);
    BZ_LABEL(copied, 1);  // move.l a3,d0
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    BZ_LABEL(exit, 3);  // movem.l -12(a5),d1/a2/a3 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 12, 0x0c02);
    bz::unlk(5);
    BZ_RTS();
}

// Opens the CSD (mode 1) under the name the static pointer gives: the register moves
// before the JSR (moveq #1,d1 ; move.l name(a6),d0).
template <class L> inline void open_csd_args() {
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = alu_logic<32>(guest_rl(bz::static_addr(L::name_static)));
}
// move.l #$100,-(a7) ; lea line(a6),a0 ; move.l a0,d1 ; move.l path,d0 (then jsr readln)
template <class L> inline void readln_args(uint32_t path) {
    guest_push32(alu_logic<32>(0x100));
    cpu.a[0] = bz::static_addr(L::line_static);
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    cpu.d[0] = alu_logic<32>(path);
}

// csd_devname: D0 = device type, D1 = n; a copy of the name of the n-th line of that
// type, 0 when there is none or the CSD cannot be opened, -1 when the copy fails.
#define DEVNAME_LABELS(X)                                                                          \
    X(start, 0x00) X(opened, 0x16) X(first, 0x1e) X(typed, 0x22) X(compare, 0x2c) X(count, 0x30) \
    X(found, 0x38) X(closed, 0x3e) X(cut, 0x48) X(copied, 0x4c) X(read, 0x4e) X(got_line, 0x5e) \
    X(at_end, 0x64) X(none, 0x6a) X(exit, 0x6c)
BZ_SHARED_BODY(csd_devname, DEVNAME_LABELS) {
    BZ_ENTRY(DEVNAME_LABELS);
    // link a5,#0 ; movem.l d0/d1/d4-d7/a0,-(a7) ; move.l d0,d4 ; move.l d1,d5 ; moveq #1,d1 ;
    // move.l name(a6),d0 ; jsr open
    BZ_LABEL(start, 7);
    bz::open_frame(0, 0x01f3);
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    cpu.d[5] = alu_logic<32>(cpu.d[1]);
    open_csd_args<L>();
    BZ_CALL_PC(L::open_pc, opened);
    BZ_LABEL(opened, 4);  // move.l d0,d7 ; moveq #-1,d1 ; cmp.l d1,d7 ; beq none
    cpu.d[7] = alu_logic<32>(cpu.d[0]);
    cpu.d[1] = alu_logic<32>(0xFFFFFFFFu);
    alu_cmp<32>(cpu.d[7], cpu.d[1]);
    if (cc_eq()) goto none;
    BZ_LABEL(first, 2);  // moveq #1,d6 ; bra read
    cpu.d[6] = alu_logic<32>(1);
    goto read;
    BZ_LABEL(typed, 3);  // lea line(a6),a0 ; move.l a0,d0 ; jsr atoi
    cpu.a[0] = bz::static_addr(L::line_static);
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL(L::atoi, L::atoi_pc, compare);
    BZ_LABEL(compare, 2);  // cmp.l d4,d0 ; bne.s read
    alu_cmp<32>(cpu.d[0], cpu.d[4]);
    if (cc_ne()) goto read;
    BZ_LABEL(count, 4);  // move.l d6,d0 ; addq.l #1,d6 ; cmp.l d5,d0 ; bne.s read
    cpu.d[0] = alu_logic<32>(cpu.d[6]);
    cpu.d[6] = alu_add<32>(cpu.d[6], 1);
    alu_cmp<32>(cpu.d[0], cpu.d[5]);
    if (cc_ne()) goto read;
    BZ_LABEL(found, 2);  // move.l d7,d0 ; jsr close
    cpu.d[0] = alu_logic<32>(cpu.d[7]);
    BZ_CALL_PC(L::close_pc, closed);
    BZ_LABEL(closed, 3);  // lea line(a6),a0 ; move.l a0,d0 ; bsr csd_skip_fields
    cpu.a[0] = bz::static_addr(L::line_static);
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL(L::skip_fields, L::skip_fields_pc, cut);
    BZ_LABEL(cut, 1);  // bsr csd_copy_string
    BZ_CALL(L::copy_string, L::copy_string_pc, copied);
    BZ_LABEL(copied, 1);  // bra.s exit
    goto exit;
    BZ_LABEL(read, 5);  // move.l #$100,-(a7) ; lea line(a6),a0 ; move.l a0,d1 ; move.l d7,d0 ; jsr readln
    readln_args<L>(cpu.d[7]);
    BZ_CALL_PC(L::readln_pc, got_line);
    BZ_LABEL(got_line, 3);  // addq.l #4,a7 ; tst.l d0 ; bgt typed
    cpu.a[7] += 4;
    alu_tst<32>(cpu.d[0]);
    if (cc_gt()) BZ_LOOP(typed);
    BZ_LABEL(at_end, 2);  // move.l d7,d0 ; jsr close
    cpu.d[0] = alu_logic<32>(cpu.d[7]);
    BZ_CALL_PC(L::close_pc, none);
    BZ_LABEL(none, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(exit, 3);  // movem.l -20(a5),d4-d7/a0 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 20, 0x01f0);
    bz::unlk(5);
    BZ_RTS();
}

// csd_scan_field: D0 = a pointer into a line; returns what follows the next colon, cut
// by a 0 over the line's carriage return.
#define SCAN_FIELD_LABELS(X) X(start, 0x1172f8) X(colon, 0x117302) X(mark, 0x117308) X(step, 0x11730c) \
    X(test, 0x11730e) X(cut, 0x117314)
}  // namespace cdilib

namespace game {
BZ_ROUTINE(csd_scan_field, "csd_scan_field", SCAN_FIELD_LABELS) {
    BZ_ENTRY(SCAN_FIELD_LABELS);
    BZ_LABEL(start, 3);  // link a5,#0 ; movem.l d0/a2/a3,-(a7) ; movea.l d0,a2
    bz::open_frame(0, 0x0c01);
    cpu.a[2] = cpu.d[0];
    BZ_LABEL(colon, 2);  // cmpi.b #$3a,(a2)+ ; bne.s colon
    if (cdilib::mark_step(cdilib::COLON, cdilib::scan_last<cdilib::game_csd>(cpu.d[0]))) BZ_LOOP(colon);
    BZ_LABEL(mark, 2);  // movea.l a2,a3 ; bra.s test
    cpu.a[3] = cpu.a[2];
    goto test;
    BZ_LABEL(step, 1);  // addq.l #1,a2
    cpu.a[2]++;
    BZ_LABEL(test, 2);  // cmpi.b #$0d,(a2) ; bne.s step
    alu_cmp<8>(guest_rb(cpu.a[2]), cdilib::CR);
    if (cc_ne() && cpu.a[2] < cdilib::scan_last<cdilib::game_csd>(cpu.d[0])) BZ_LOOP(step);
    BZ_LABEL(cut, 5);  // clr.b (a2) ; move.l a3,d0 ; movem.l -8(a5),a2/a3 ; unlk a5 ; rts
    guest_wb(cpu.a[2], alu_logic<8>(0));
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    bz::movem_load(cpu.a[5] - 8, 0x0c00);
    bz::unlk(5);
    BZ_RTS();
}

// _cmp_to: D0 = field a, D1 = field b, each ending at a 0 or a colon; 1 when they are
// equal with letters compared through toupper, else 0.
#define CMP_TO_LABELS(X)                                                                           \
    X(start, 0x11715a) X(next, 0x117168) X(test_end, 0x11716c) X(test_colon, 0x117170)             \
    X(upper_b, 0x117176) X(upper_a, 0x117180) X(compare, 0x11718c) X(after, 0x117190)              \
    X(after_colon, 0x117194) X(end_b, 0x11719a) X(end_b_colon, 0x11719e) X(equal, 0x1171a4)        \
    X(differ, 0x1171a8) X(exit, 0x1171aa)
BZ_ROUTINE(_cmp_to, "_cmp_to", CMP_TO_LABELS) {
    BZ_ENTRY(CMP_TO_LABELS);
    BZ_LABEL(start, 5);  // link a5,#0 ; movem.l d0/d1/a2/a3,-(a7) ; movea.l d0,a2 ; movea.l d1,a3 ; bra.s test_end
    bz::open_frame(0, 0x0c03);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
    goto test_end;
    BZ_LABEL(next, 2);  // addq.l #1,a2 ; addq.l #1,a3
    cpu.a[2]++;
    cpu.a[3]++;
    BZ_LABEL(test_end, 2);  // tst.b (a2) ; beq.s after
    alu_tst<8>(guest_rb(cpu.a[2]));
    if (cc_eq()) goto after;
    BZ_LABEL(test_colon, 2);  // cmpi.b #$3a,(a2) ; beq.s after
    alu_cmp<8>(guest_rb(cpu.a[2]), cdilib::COLON);
    if (cc_eq()) goto after;
    BZ_LABEL(upper_b, 4);  // move.b (a3),d0 ; ext.w d0 ; ext.l d0 ; bsr toupper
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[3])));
    set_word(cpu.d[0], alu_ext_w(cpu.d[0]));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    BZ_CALL(toupper, 0x119bcc, upper_a);
    BZ_LABEL(upper_a, 5);  // move.l d0,d1 ; move.b (a2),d0 ; ext.w d0 ; ext.l d0 ; bsr toupper
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[2])));
    set_word(cpu.d[0], alu_ext_w(cpu.d[0]));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    BZ_CALL(toupper, 0x119bcc, compare);
    BZ_LABEL(compare, 2);  // cmp.l d0,d1 ; beq.s next
    alu_cmp<32>(cpu.d[1], cpu.d[0]);
    if (cc_eq()) BZ_LOOP(next);
    BZ_LABEL(after, 2);  // tst.b (a2) ; beq.s end_b
    alu_tst<8>(guest_rb(cpu.a[2]));
    if (cc_eq()) goto end_b;
    BZ_LABEL(after_colon, 2);  // cmpi.b #$3a,(a2) ; bne.s differ
    alu_cmp<8>(guest_rb(cpu.a[2]), cdilib::COLON);
    if (cc_ne()) goto differ;
    BZ_LABEL(end_b, 2);  // tst.b (a3) ; beq.s equal
    alu_tst<8>(guest_rb(cpu.a[3]));
    if (cc_eq()) goto equal;
    BZ_LABEL(end_b_colon, 2);  // cmpi.b #$3a,(a3) ; bne.s differ
    alu_cmp<8>(guest_rb(cpu.a[3]), cdilib::COLON);
    if (cc_ne()) goto differ;
    BZ_LABEL(equal, 2);  // moveq #1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(1);
    goto exit;
    BZ_LABEL(differ, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(exit, 3);  // movem.l -8(a5),a2/a3 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 8, 0x0c00);
    bz::unlk(5);
    BZ_RTS();
}

// csd_devparam: D0 = device name; a copy of the parameter text of the first line whose
// device name equals it (letters of either case), 0 when there is none, -1 when the copy fails.
#define DEVPARAM_LABELS(X)                                                                         \
    X(start, 0x11725e) X(named, 0x11726c) X(opened, 0x117276) X(first, 0x11727e) X(field, 0x117280) \
    X(compare, 0x11728a) X(compared, 0x117294) X(found, 0x117298) X(closed, 0x11729e)              \
    X(cut, 0x1172a2) X(copied, 0x1172a6) X(read, 0x1172a8) X(got_line, 0x1172b8)                  \
    X(at_end, 0x1172be) X(none, 0x1172c4) X(exit, 0x1172c6)
BZ_ROUTINE(csd_devparam, "csd_devparam", DEVPARAM_LABELS) {
    using L = cdilib::game_csd;
    BZ_ENTRY(DEVPARAM_LABELS);
    // link a5,#0 ; movem.l d0/d1/d4/d5/a0/a2/a3,-(a7) ; movea.l d0,a2 ; tst.l d0 ; beq none
    BZ_LABEL(start, 5);
    bz::open_frame(0, 0x0d33);
    cpu.a[2] = cpu.d[0];
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto none;
    BZ_LABEL(named, 3);  // moveq #1,d1 ; move.l name(a6),d0 ; jsr open
    cdilib::open_csd_args<L>();
    BZ_CALL_PC(L::open_pc, opened);
    BZ_LABEL(opened, 4);  // move.l d0,d4 ; moveq #-1,d1 ; cmp.l d1,d4 ; beq none
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    cpu.d[1] = alu_logic<32>(0xFFFFFFFFu);
    alu_cmp<32>(cpu.d[4], cpu.d[1]);
    if (cc_eq()) goto none;
    BZ_LABEL(first, 1);  // bra.s read
    goto read;
    BZ_LABEL(field, 3);  // lea line(a6),a0 ; move.l a0,d0 ; bsr _nxt_field
    cpu.a[0] = bz::static_addr(L::line_static);
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL(_nxt_field, 0x117122, compare);
    BZ_LABEL(compare, 4);  // movea.l d0,a3 ; move.l d0,d1 ; move.l a2,d0 ; bsr _cmp_to
    cpu.a[3] = cpu.d[0];
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_CALL(_cmp_to, 0x11715a, compared);
    BZ_LABEL(compared, 2);  // tst.l d0 ; beq.s read
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto read;
    BZ_LABEL(found, 2);  // move.l d4,d0 ; jsr close
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    BZ_CALL_PC(L::close_pc, closed);
    BZ_LABEL(closed, 2);  // move.l a3,d0 ; bsr csd_scan_field
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    BZ_CALL(csd_scan_field, 0x1172f8, cut);
    BZ_LABEL(cut, 1);  // bsr csd_copy_string
    BZ_CALL(csd_copy_string, L::copy_string_pc, copied);
    BZ_LABEL(copied, 1);  // bra.s exit
    goto exit;
    BZ_LABEL(read, 5);  // move.l #$100,-(a7) ; lea line(a6),a0 ; move.l a0,d1 ; move.l d4,d0 ; jsr readln
    cdilib::readln_args<L>(cpu.d[4]);
    BZ_CALL_PC(L::readln_pc, got_line);
    BZ_LABEL(got_line, 3);  // addq.l #4,a7 ; move.l d0,d5 ; bgt field
    cpu.a[7] += 4;
    cpu.d[5] = alu_logic<32>(cpu.d[0]);
    if (cc_gt()) BZ_LOOP(field);
    BZ_LABEL(at_end, 2);  // move.l d4,d0 ; jsr close
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    BZ_CALL_PC(L::close_pc, none);
    BZ_LABEL(none, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(exit, 3);  // movem.l -24(a5),d1/d4/d5/a0/a2/a3 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 24, 0x0d32);
    bz::unlk(5);
    BZ_RTS();
}

// nvr_available: the NVRAM's free bytes (gs_free on the device named by the text at
// 0x11711c, opened with mode 0x80), or -1 when it cannot be opened.
#define NVR_AVAILABLE_LABELS(X)                                                                    \
    X(start, 0x1170de) X(opened, 0x1170f6) X(no_device, 0x1170fe) X(ask, 0x117102) X(asked, 0x117108) \
    X(closed, 0x117110) X(exit, 0x117112)
BZ_ROUTINE(nvr_available, "nvr_available", NVR_AVAILABLE_LABELS) {
    BZ_ENTRY(NVR_AVAILABLE_LABELS);
    // link a5,#0 ; movem.l d0/d1/d4/d5/a0,-(a7) ; move.l #$80,d1 ; lea $11711c,a0 ; move.l a0,d0 ; jsr open
    BZ_LABEL(start, 6);
    bz::open_frame(0, 0x0133);
    cpu.d[1] = alu_logic<32>(0x80);
    cpu.a[0] = 0x11711c;
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL_PC(cdilib::game_csd::open_pc, opened);
    BZ_LABEL(opened, 4);  // move.l d0,d4 ; moveq #-1,d1 ; cmp.l d1,d4 ; bne.s ask
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    cpu.d[1] = alu_logic<32>(0xFFFFFFFFu);
    alu_cmp<32>(cpu.d[4], cpu.d[1]);
    if (cc_ne()) goto ask;
    BZ_LABEL(no_device, 2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    goto exit;
    BZ_LABEL(ask, 2);  // move.l d4,d0 ; bsr gs_free
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    BZ_CALL(gs_free, 0x1178c2, asked);
    BZ_LABEL(asked, 3);  // move.l d0,d5 ; move.l d4,d0 ; jsr close
    cpu.d[5] = alu_logic<32>(cpu.d[0]);
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    BZ_CALL_PC(cdilib::game_csd::close_pc, closed);
    BZ_LABEL(closed, 1);  // move.l d5,d0
    cpu.d[0] = alu_logic<32>(cpu.d[5]);
    BZ_LABEL(exit, 3);  // movem.l -16(a5),d1/d4/d5/a0 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 16, 0x0132);
    bz::unlk(5);
    BZ_RTS();
}

BZ_SHARED_ROUTINE(_nxt_field, "_nxt_field", 0x117122, cdilib::nxt, cdilib::to_colon)
BZ_SHARED_ROUTINE(_nxt_eol, "_nxt_eol", 0x11713e, cdilib::nxt, cdilib::to_eol)
BZ_SHARED_ROUTINE(csd_copy_string, "csd_copy_string", 0x1171b4, cdilib::csd_copy_string, cdilib::game_csd)
BZ_SHARED_ROUTINE(csd_devname, "csd_devname", 0x1171e8, cdilib::csd_devname, cdilib::game_csd)
BZ_SHARED_ROUTINE(csd_skip_fields, "csd_skip_fields", 0x1172d0, cdilib::csd_skip_fields, cdilib::game_csd)
}  // namespace game

namespace bumper {
BZ_SHARED_ROUTINE(csd_copy_string, "csd_copy_string", 0x0e14f8, cdilib::csd_copy_string, cdilib::bumper_csd)
BZ_SHARED_ROUTINE(csd_devname, "csd_devname", 0x0e152c, cdilib::csd_devname, cdilib::bumper_csd)
BZ_SHARED_ROUTINE(csd_skip_fields, "csd_skip_fields", 0x0e1614, cdilib::csd_skip_fields, cdilib::bumper_csd)
}  // namespace bumper
