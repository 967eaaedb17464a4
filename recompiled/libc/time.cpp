// The clock bindings: getime and setime through a six-byte buffer (year - 1900, month, day,
// hour, minute, second), _sysdate in the kernel's packed form, _julian through F$Julian.
#include "recompiled/libc/bindings.h"

namespace game {
using libc::OS9ERR_PC;
using libc::SYSRET_PC;

// setime: packs the buffer into F$STime's registers; the result is the buffer's address.
#define SETIME_LABELS(X) X(start, 0x11a5f4) X(trap, 0x11a624) X(after, 0x11a628) X(set, 0x11a62c)
BZ_ROUTINE(setime, "setime", SETIME_LABELS) {
    BZ_ENTRY(SETIME_LABELS);
    // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; movea.l d0,a0 ;
    // moveq #0,d1 ; move.b (a0),d1 ; addi.w #1900,d1 ; swap d1 ; move.b 1(a0),d1 ; lsl.w #8,d1 ; move.b 2(a0),d1 ;
    // moveq #0,d0 ; move.b 3(a0),d0 ; swap d0 ; move.b 4(a0),d0 ; lsl.w #8,d0 ; move.b 5(a0),d0
    BZ_LABEL(start, 16);
    bz::open_frame(0, bz::frame_saves);
    cpu.a[0] = cpu.d[0];
    cpu.d[1] = 0;
    set_byte(cpu.d[1], guest_rb(cpu.a[0]));
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], 1900));
    cpu.d[1] = cpu.d[1] << 16 | cpu.d[1] >> 16;
    set_byte(cpu.d[1], guest_rb(cpu.a[0] + 1));
    set_word(cpu.d[1], op_lsl_w(cpu.d[1], 8));
    set_byte(cpu.d[1], guest_rb(cpu.a[0] + 2));
    cpu.d[0] = 0;
    set_byte(cpu.d[0], guest_rb(cpu.a[0] + 3));
    cpu.d[0] = cpu.d[0] << 16 | cpu.d[0] >> 16;
    set_byte(cpu.d[0], guest_rb(cpu.a[0] + 4));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 8));
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[0] + 5)));
    BZ_TRAP0(trap, 0x16, after);
    BZ_LABEL(after, 1);  // bcs.w _os9err
    if (cc_cs()) return _os9err(OS9ERR_PC);
    BZ_LABEL(set, 2);  // move.l a0,d0 ; bra.w _sysret
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    return _sysret(SYSRET_PC);
}

// getime: F$Time with format 0, unpacked into the buffer; the result is its address.
#define GETIME_LABELS(X) X(start, 0x11a632) X(trap, 0x11a63e) X(after, 0x11a642) X(unpack, 0x11a644) \
    X(exit, 0x11a668) X(failed, 0x11a670)
BZ_ROUTINE(getime, "getime", GETIME_LABELS) {
    BZ_ENTRY(GETIME_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d1-d3/a0,-(a7) ; movea.l d0,a0 ; moveq #0,d0
    bz::open_frame(0, 0x010e);
    cpu.a[0] = cpu.d[0];
    cpu.d[0] = alu_logic<32>(0);
    BZ_TRAP0(trap, 0x15, after);
    BZ_LABEL(after, 1);  // bcs.s failed
    if (cc_cs()) goto failed;
    // move.l a0,d2 ; swap d1 ; subi.w #1900,d1 ; move.b d1,(a0)+ ; swap d1 ; rol.w #8,d1 ; move.b d1,(a0)+ ;
    // rol.w #8,d1 ; move.b d1,(a0)+ ; swap d0 ; move.b d0,(a0)+ ; swap d0 ; rol.w #8,d0 ; move.b d0,(a0)+ ;
    // rol.w #8,d0 ; move.b d0,(a0)+ ; move.l d2,d0
    BZ_LABEL(unpack, 17);
    cpu.d[2] = cpu.a[0];
    cpu.d[1] = cpu.d[1] << 16 | cpu.d[1] >> 16;
    set_word(cpu.d[1], alu_sub<16>(cpu.d[1], 1900));
    guest_wb(cpu.a[0]++, cpu.d[1]);
    cpu.d[1] = cpu.d[1] << 16 | cpu.d[1] >> 16;
    set_word(cpu.d[1], op_rol_w(cpu.d[1], 8));
    guest_wb(cpu.a[0]++, cpu.d[1]);
    set_word(cpu.d[1], op_rol_w(cpu.d[1], 8));
    guest_wb(cpu.a[0]++, cpu.d[1]);
    cpu.d[0] = cpu.d[0] << 16 | cpu.d[0] >> 16;
    guest_wb(cpu.a[0]++, cpu.d[0]);
    cpu.d[0] = cpu.d[0] << 16 | cpu.d[0] >> 16;
    set_word(cpu.d[0], op_rol_w(cpu.d[0], 8));
    guest_wb(cpu.a[0]++, cpu.d[0]);
    set_word(cpu.d[0], op_rol_w(cpu.d[0], 8));
    guest_wb(cpu.a[0]++, alu_logic<8>(cpu.d[0]));
    cpu.d[0] = alu_logic<32>(cpu.d[2]);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1-d3/a0 ; unlk a5 ; rts
    bz::close_frame(0x010e);
    BZ_RTS();
    BZ_LABEL(failed, 3);  // moveq #-1,d0 ; move.l d1,errno(a6) ; bra.s exit
    cpu.d[0] = 0xFFFFFFFFu;
    guest_wl(bz::static_addr(libc::game_lib::errno_static), alu_logic<32>(cpu.d[1]));
    BZ_LOOP(exit);
}

// _sysdate: F$Time with the caller's format; the packed time, date, D2's low word and the
// tick count go to the four addresses given. The result is 0.
#define SYSDATE_LABELS(X) X(start, 0x11a678) X(trap, 0x11a682) X(after, 0x11a686) X(store, 0x11a688) \
    X(zero, 0x11a69e) X(failed, 0x11a6a8)
BZ_ROUTINE(_sysdate, "_sysdate", SYSDATE_LABELS) {
    BZ_ENTRY(SYSDATE_LABELS);
    BZ_LABEL(start, 3);  // link a5,#0 ; movem.l d1-d3/a0-a1,-(a7) ; moveq #0,d2
    bz::open_frame(0, 0x030e);
    cpu.d[2] = alu_logic<32>(0);
    BZ_TRAP0(trap, 0x15, after);
    BZ_LABEL(after, 1);  // bcs.s failed
    if (cc_cs()) goto failed;
    // movea.l (a7),a0 ; move.l d0,(a0) ; lea 12(a5),a0 ; movea.l 8(a5),a1 ; move.l d1,(a1) ;
    // movea.l (a0)+,a1 ; move.w d2,(a1) ; movea.l (a0),a1 ; move.l d3,(a1)
    BZ_LABEL(store, 9);
    cpu.a[0] = guest_rl(cpu.a[7]);
    guest_wl(cpu.a[0], cpu.d[0]);
    cpu.a[0] = cpu.a[5] + 12;
    cpu.a[1] = guest_rl(cpu.a[5] + 8);
    guest_wl(cpu.a[1], cpu.d[1]);
    cpu.a[1] = guest_rl(cpu.a[0]);
    cpu.a[0] += 4;
    guest_ww(cpu.a[1], cpu.d[2]);
    cpu.a[1] = guest_rl(cpu.a[0]);
    guest_wl(cpu.a[1], alu_logic<32>(cpu.d[3]));
    BZ_LABEL(zero, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
exit:
    bz::enter_block(0x11a6a0, 3);  // movem.l (a7)+,d1-d3/a0-a1 ; unlk a5 ; rts
    bz::close_frame(0x030e);
    BZ_RTS();
    BZ_LABEL(failed, 3);  // moveq #-1,d0 ; move.l d1,errno(a6) ; bra.s exit
    cpu.d[0] = 0xFFFFFFFFu;
    guest_wl(bz::static_addr(libc::game_lib::errno_static), alu_logic<32>(cpu.d[1]));
    // The exit is no entry label, so this branch back cannot stop for the deadline.
    goto exit;
}

// _julian: F$Julian on the time and date behind the two pointers, written back on success.
#define JULIAN_LABELS(X) X(start, 0x11a6b0) X(trap, 0x11a6c2) X(after, 0x11a6c6) X(store, 0x11a6ca) \
    X(restore, 0x11a6ce)
BZ_ROUTINE(_julian, "_julian", JULIAN_LABELS) {
    BZ_ENTRY(JULIAN_LABELS);
    // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; move.l a1,-(a7) ; movea.l d0,a0 ; movea.l d1,a1 ;
    // move.l (a0),d0 ; move.l (a1),d1
    BZ_LABEL(start, 7);
    bz::open_frame(0, bz::frame_saves);
    guest_push32(cpu.a[1]);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0]));
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[1]));
    BZ_TRAP0(trap, 0x20, after);
    BZ_LABEL(after, 1);  // bcs.w restore
    if (cc_cs()) goto restore;
    BZ_LABEL(store, 2);  // move.l d0,(a0) ; move.l d1,(a1)
    guest_wl(cpu.a[0], alu_logic<32>(cpu.d[0]));
    guest_wl(cpu.a[1], alu_logic<32>(cpu.d[1]));
    BZ_LABEL(restore, 2);  // movea.l (a7)+,a1 ; bra.w _sysret
    cpu.a[1] = guest_pop32();
    return _sysret(SYSRET_PC);
}

}  // namespace game
