// String routines of the C library. Strings end with a 0 byte (except strhcpy's source,
// an OS-9 name whose last byte has bit 7 set). No routine checks its pointers. Every
// routine keeps the registers it uses other than D0, which carries the result.
#include "recompiled/libc/libc.h"

namespace libc {

inline uint32_t next_byte(uint32_t& a) { return guest_rb(a++); }
// move.b (a1)+,(a0)+ with its flags.
inline uint32_t copy_byte(uint32_t& dst, uint32_t& src) {
    uint32_t b = alu_logic<8>(guest_rb(src++));
    guest_wb(dst++, b);
    return b;
}

// strcmp: unsigned bytes. Strings of the same parity are compared a word at a time (the
// result is then -1, 0 or 1); otherwise byte by byte, where a greater first string gives
// its byte plus 1.
BZ_SHARED_BODY(strcmp, 0x12, 0x16, 0x1c, 0x1e, 0x22, 0x28, 0x2c, 0x32, 0x34, 0x3e, 0x42, 0x48, 0x4e, 0x52,
               0x56, 0x58, 0x62, 0x68, 0x6c) {
    BZ_ENTRY_REL {
    case 0x00: goto start;
    case 0x12: goto same_parity;
    case 0x16: goto odd_start;
    case 0x1c: goto odd_higher;
    case 0x1e: goto odd_end;
    case 0x22: goto words;
    case 0x28: goto word_low;
    case 0x2c: goto word_high;
    case 0x32: goto next_word;
    case 0x34: goto word_differ;
    case 0x3e: goto word_order;
    case 0x42: goto word_higher;
    case 0x48: goto bytes;
    case 0x4e: goto byte_end;
    case 0x52: goto zero;
    case 0x56: goto byte_differ;
    case 0x58: goto byte_higher;
    case 0x62: goto exit;
    case 0x68: goto plus;
    case 0x6c: goto minus;
    }
start:
    // movem.l d1-d2/a0-a1,-(a7) ; movea.l d0,a0 ; movea.l d1,a1 ; move.l a0,d2 ; eor.l d1,d2 ;
    // btst #0,d2 ; bne.s bytes
    BZ_BLOCK(7);
    bz::movem_push(0x0306);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
    cpu.d[2] = alu_logic<32>(cpu.a[0] ^ cpu.d[1]);
    cpu.z = !(cpu.d[2] & 1);
    if (cc_ne()) goto bytes;
same_parity:
    BZ_BLOCK(2);  // btst #0,d1 ; beq.s words
    cpu.z = !(cpu.d[1] & 1);
    if (cc_eq()) goto words;
odd_start:
    BZ_BLOCK(3);  // move.b (a0)+,d0 ; cmp.b (a1)+,d0 ; bcs.s minus
    set_byte(cpu.d[0], alu_logic<8>(next_byte(cpu.a[0])));
    alu_cmp<8>(cpu.d[0], next_byte(cpu.a[1]));
    if (cc_cs()) goto minus;
odd_higher:
    BZ_BLOCK(1);  // bhi.s plus
    if (cc_hi()) goto plus;
odd_end:
    BZ_BLOCK(2);  // tst.b d0 ; beq.s zero
    alu_tst<8>(cpu.d[0]);
    if (cc_eq()) goto zero;
words:
    BZ_BLOCK(3);  // move.w (a0)+,d0 ; cmp.w (a1)+,d0 ; bne.s word_differ
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0])));
    cpu.a[0] += 2;
    alu_cmp<16>(cpu.d[0], guest_rw(cpu.a[1]));
    cpu.a[1] += 2;
    if (cc_ne()) goto word_differ;
word_low:
    BZ_BLOCK(2);  // tst.b d0 ; beq.s zero
    alu_tst<8>(cpu.d[0]);
    if (cc_eq()) goto zero;
word_high:
    BZ_BLOCK(2);  // cmpi.w #$ff,d0 ; bls.s zero
    alu_cmp<16>(cpu.d[0], 0xff);
    if (cc_ls()) goto zero;
next_word:
    BZ_BLOCK(1);  // bra.s words
    BZ_LOOP(BZ_AT(0x22), words);
word_differ:
    BZ_BLOCK(5);  // move.w -2(a1),d1 ; move.w d0,d2 ; or.w d1,d2 ; cmpi.w #$ff,d2 ; bls.s zero
    set_word(cpu.d[1], alu_logic<16>(guest_rw(cpu.a[1] - 2)));
    set_word(cpu.d[2], cpu.d[0]);
    set_word(cpu.d[2], alu_logic<16>(cpu.d[2] | cpu.d[1]));
    alu_cmp<16>(cpu.d[2], 0xff);
    if (cc_ls()) goto zero;
word_order:
    BZ_BLOCK(2);  // cmp.w d1,d0 ; bcs.s minus
    alu_cmp<16>(cpu.d[0], cpu.d[1]);
    if (cc_cs()) goto minus;
word_higher:
    BZ_BLOCK(1);  // bra.s plus
    goto plus;
bytes:
    BZ_BLOCK(3);  // move.b (a0)+,d0 ; cmp.b (a1)+,d0 ; bne.s byte_differ
    set_byte(cpu.d[0], alu_logic<8>(next_byte(cpu.a[0])));
    alu_cmp<8>(cpu.d[0], next_byte(cpu.a[1]));
    if (cc_ne()) goto byte_differ;
byte_end:
    BZ_BLOCK(2);  // tst.b d0 ; bne.s bytes
    alu_tst<8>(cpu.d[0]);
    if (cc_ne()) BZ_LOOP(BZ_AT(0x48), bytes);
zero:
    BZ_BLOCK(2);  // moveq #0,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0);
    goto exit;
byte_differ:
    BZ_BLOCK(1);  // bcs.s minus
    if (cc_cs()) goto minus;
byte_higher:
    BZ_BLOCK(3);  // andi.l #$ff,d0 ; addq.l #1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(cpu.d[0] & 0xff);
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
    goto exit;
exit:
    BZ_BLOCK(3);  // movem.l (a7)+,d1-d2/a0-a1 ; tst.l d0 ; rts
    bz::movem_pop(0x0306);
    alu_tst<32>(cpu.d[0]);
    BZ_RTS();
plus:
    BZ_BLOCK(2);  // moveq #1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(1);
    BZ_LOOP(BZ_AT(0x62), exit);
minus:
    BZ_BLOCK(2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xffffffff);
    BZ_LOOP(BZ_AT(0x62), exit);
}

// strlen: four bytes tested per pass of the loop.
BZ_SHARED_BODY(strlen, 0x04, 0x08, 0x0c, 0x10, 0x14) {
    BZ_ENTRY_REL {
    case 0x00: goto start;
    case 0x04: goto loop;
    case 0x08: goto second;
    case 0x0c: goto third;
    case 0x10: goto fourth;
    case 0x14: goto found;
    }
start:
    BZ_BLOCK(2);  // move.l a0,-(a7) ; movea.l d0,a0
    guest_push32(cpu.a[0]);
    cpu.a[0] = cpu.d[0];
loop:
    BZ_BLOCK(2);  // tst.b (a0)+ ; beq.s found
    alu_tst<8>(next_byte(cpu.a[0]));
    if (cc_eq()) goto found;
second:
    BZ_BLOCK(2);
    alu_tst<8>(next_byte(cpu.a[0]));
    if (cc_eq()) goto found;
third:
    BZ_BLOCK(2);
    alu_tst<8>(next_byte(cpu.a[0]));
    if (cc_eq()) goto found;
fourth:
    BZ_BLOCK(2);  // tst.b (a0)+ ; bne.s loop
    alu_tst<8>(next_byte(cpu.a[0]));
    if (cc_ne()) BZ_LOOP(BZ_AT(0x04), loop);
found:
    BZ_BLOCK(5);  // exg d0,a0 ; sub.l a0,d0 ; subq.l #1,d0 ; movea.l (a7)+,a0 ; rts
    std::swap(cpu.d[0], cpu.a[0]);
    cpu.d[0] = alu_sub<32>(cpu.d[0], cpu.a[0]);
    cpu.d[0] = alu_sub<32>(cpu.d[0], 1);
    cpu.a[0] = guest_pop32();
    BZ_RTS();
}

// strcpy: four bytes copied per pass of the loop. strcat runs on into this loop and exit.
BZ_SHARED_BODY(strcpy, 0x06, 0x0a, 0x0e, 0x12, 0x16) {
    BZ_ENTRY_REL {
    case 0x00: goto start;
    case 0x06: goto loop;
    case 0x0a: goto second;
    case 0x0e: goto third;
    case 0x12: goto fourth;
    case 0x16: goto exit;
    }
start:
    BZ_BLOCK(3);  // movem.l a0-a1,-(a7) ; movea.l d0,a0 ; movea.l d1,a1
    bz::movem_push(0x0300);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
loop:
    BZ_BLOCK(2);  // move.b (a1)+,(a0)+ ; beq.s exit
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_eq()) goto exit;
second:
    BZ_BLOCK(2);
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_eq()) goto exit;
third:
    BZ_BLOCK(2);
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_eq()) goto exit;
fourth:
    BZ_BLOCK(2);  // move.b (a1)+,(a0)+ ; bne.s loop
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_ne()) BZ_LOOP(BZ_AT(0x06), loop);
exit:
    BZ_BLOCK(2);  // movem.l (a7)+,a0-a1 ; rts
    bz::movem_pop(0x0300);
    BZ_RTS();
}

// strtoul: D0 text, D1 address of the end pointer or 0, stacked base. Overflow gives
// 0xFFFFFFFF with errno 256; bases 1 and above 35 give 0. The 0x prefix (and the octal
// leading 0 of base 0) is recognised only where the text has a '0', after a sign too.
BZ_SHARED_BODY(strtoul, 0x0a, 0x14, 0x16, 0x24, 0x28, 0x2c, 0x34, 0x3c, 0x44, 0x46, 0x48, 0x50, 0x58, 0x5c,
               0x62, 0x66, 0x6c, 0x74, 0x7a, 0x7e, 0x84, 0x88, 0x8e, 0x92, 0x98, 0x9c, 0x9e, 0xa6, 0xac, 0xb2,
               0xb6, 0xba, 0xc0, 0xfa, 0xfc, 0x104, 0x10c, 0x110, 0x116, 0x11a, 0x120, 0x124, 0x128, 0x12e,
               0x132, 0x136, 0x13a, 0x13e, 0x142, 0x148, 0x150) {
    // a2 = text, d3 = end pointer address, d4 = base, d5 = value, d6 = negate, d7 = digit,
    // a1 = class table.
    BZ_ENTRY_REL {
    case 0x00: goto start;
    case 0x0a: goto setup;
    case 0x14: goto space;
    case 0x16: goto space_test;
    case 0x24: goto first_end;
    case 0x28: goto store_first_end;
    case 0x2c: goto base_one;
    case 0x34: goto base_high;
    case 0x3c: goto to_sign;
    case 0x44: goto zero;
    case 0x46: goto result;
    case 0x48: goto exit;
    case 0x50: goto sign;
    case 0x58: goto plus;
    case 0x5c: goto minus_test;
    case 0x62: goto minus;
    case 0x66: goto prefix;
    case 0x6c: goto prefix_x;
    case 0x74: goto prefix_big_x;
    case 0x7a: goto octal_test;
    case 0x7e: goto octal;
    case 0x84: goto hex;
    case 0x88: goto hex_other;
    case 0x8e: goto hex_sixteen;
    case 0x92: goto hex_zero;
    case 0x98: goto default_base;
    case 0x9c: goto decimal;
    case 0x9e: goto digits;
    case 0xa6: goto digit;
    case 0xac: goto divide;
    case 0xb2: goto after_divide;
    case 0xb6: goto multiply;
    case 0xba: goto call_multiply;
    case 0xc0: goto after_multiply;
    case 0xfa: goto next;
    case 0xfc: goto classify;
    case 0x104: goto classify_base;
    case 0x10c: goto small_base;
    case 0x110: goto small_digit;
    case 0x116: goto big_base;
    case 0x11a: goto big_digit;
    case 0x120: goto alpha;
    case 0x124: goto alpha_lower;
    case 0x128: goto letter;
    case 0x12e: goto letter_value;
    case 0x132: goto check;
    case 0x136: goto done;
    case 0x13a: goto store_end;
    case 0x13e: goto negate_test;
    case 0x142: goto negate;
    case 0x148: goto overflow;
    case 0x150: goto overflow_value;
    }
start:
    // link a5,#0 ; movem.l d1-d7/a0-a2,-(a7) ; movea.l d0,a2 ; move.l d1,d3 ; move.l 8(a5),d4
    BZ_BLOCK(5);
    bz::open_frame(0, 0x07fe);
    cpu.a[2] = cpu.d[0];
    cpu.d[3] = cpu.d[1];
    cpu.d[4] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
setup:
    BZ_BLOCK(4);  // lea ctype(a6),a1 ; moveq #0,d6 ; moveq #0,d5 ; bra.s space_test
    cpu.a[1] = bz::static_addr(L::ctype_static);
    cpu.d[6] = 0;
    cpu.d[5] = alu_logic<32>(0);
    goto space_test;
space:
    BZ_BLOCK(1);  // addq.l #1,a2
    cpu.a[2] += 1;
space_test:
    BZ_BLOCK(5);  // move.b (a2),d0 ; ext.w d0 ; ext.l d0 ; btst #4,0(a1,d0.l) ; bne.s space
    cpu.d[0] = alu_ext_l(alu_ext_w(guest_rb(cpu.a[2])));
    cpu.z = !(guest_rb(cpu.a[1] + cpu.d[0]) & CT_SPACE);
    if (cc_ne()) BZ_LOOP(BZ_AT(0x14), space);
first_end:
    BZ_BLOCK(2);  // tst.l d3 ; beq.s base_one
    alu_tst<32>(cpu.d[3]);
    if (cc_eq()) goto base_one;
store_first_end:
    BZ_BLOCK(2);  // movea.l d3,a0 ; move.l a2,(a0)
    cpu.a[0] = cpu.d[3];
    guest_wl(cpu.a[0], alu_logic<32>(cpu.a[2]));
base_one:
    BZ_BLOCK(2);  // cmpi.l #1,d4 ; beq.s zero
    alu_cmp<32>(cpu.d[4], 1);
    if (cc_eq()) goto zero;
base_high:
    BZ_BLOCK(2);  // cmpi.l #35,d4 ; bhi.s zero
    alu_cmp<32>(cpu.d[4], 35);
    if (cc_hi()) goto zero;
to_sign:
    BZ_BLOCK(1);  // bra.s sign
    goto sign;
zero:
    BZ_BLOCK(1);  // moveq #0,d5
    cpu.d[5] = alu_logic<32>(0);
result:
    BZ_BLOCK(1);  // move.l d5,d0
    cpu.d[0] = alu_logic<32>(cpu.d[5]);
exit:
    BZ_BLOCK(3);  // movem.l (a7)+,d1-d7/a0-a2 ; unlk a5 ; rts
    bz::close_frame(0x07fe);
    BZ_RTS();
sign:
    BZ_BLOCK(3);  // move.b (a2),d0 ; cmpi.b #'+',d0 ; bne.s minus_test
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[2])));
    alu_cmp<8>(cpu.d[0], '+');
    if (cc_ne()) goto minus_test;
plus:
    BZ_BLOCK(2);  // addq.l #1,a2 ; bra.s prefix
    cpu.a[2] += 1;
    goto prefix;
minus_test:
    BZ_BLOCK(2);  // cmpi.b #'-',d0 ; bne.s prefix
    alu_cmp<8>(cpu.d[0], '-');
    if (cc_ne()) goto prefix;
minus:
    BZ_BLOCK(2);  // moveq #1,d6 ; addq.l #1,a2
    cpu.d[6] = alu_logic<32>(1);
    cpu.a[2] += 1;
prefix:
    BZ_BLOCK(2);  // cmpi.b #'0',(a2) ; bne.s default_base
    alu_cmp<8>(guest_rb(cpu.a[2]), '0');
    if (cc_ne()) goto default_base;
prefix_x:
    BZ_BLOCK(3);  // move.b 1(a2),d0 ; cmpi.b #'x',d0 ; beq.s hex
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[2] + 1)));
    alu_cmp<8>(cpu.d[0], 'x');
    if (cc_eq()) goto hex;
prefix_big_x:
    BZ_BLOCK(2);  // cmpi.b #'X',d0 ; beq.s hex
    alu_cmp<8>(cpu.d[0], 'X');
    if (cc_eq()) goto hex;
octal_test:
    BZ_BLOCK(2);  // tst.l d4 ; bne.s default_base
    alu_tst<32>(cpu.d[4]);
    if (cc_ne()) goto default_base;
octal:
    BZ_BLOCK(3);  // moveq #8,d4 ; addq.l #1,a2 ; bra.s digits
    cpu.d[4] = alu_logic<32>(8);
    cpu.a[2] += 1;
    goto digits;
hex:
    BZ_BLOCK(2);  // tst.l d4 ; beq.s hex_zero
    alu_tst<32>(cpu.d[4]);
    if (cc_eq()) goto hex_zero;
hex_other:
    BZ_BLOCK(2);  // cmpi.l #16,d4 ; bne.s zero
    alu_cmp<32>(cpu.d[4], 16);
    if (cc_ne()) BZ_LOOP(BZ_AT(0x44), zero);
hex_sixteen:
    BZ_BLOCK(2);  // addq.l #2,a2 ; bra.s digits
    cpu.a[2] += 2;
    goto digits;
hex_zero:
    BZ_BLOCK(3);  // moveq #16,d4 ; addq.l #2,a2 ; bra.s digits
    cpu.d[4] = alu_logic<32>(16);
    cpu.a[2] += 2;
    goto digits;
default_base:
    BZ_BLOCK(2);  // tst.l d4 ; bne.s digits
    alu_tst<32>(cpu.d[4]);
    if (cc_ne()) goto digits;
decimal:
    BZ_BLOCK(1);  // moveq #10,d4
    cpu.d[4] = alu_logic<32>(10);
digits:
    BZ_BLOCK(1);  // bra.s classify
    goto classify;
digit:
    BZ_BLOCK(2);  // moveq #-1,d0 ; sub.l d7,d0
    cpu.d[0] = alu_sub<32>(0xffffffff, cpu.d[7]);
divide:
    BZ_BLOCK(2);  // move.l d4,d1 ; bsr _T$UDiv
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
    BZ_CALL(L::udiv, L::udiv_pc, BZ_AT(0xb2));
after_divide:
    BZ_BLOCK(2);  // cmp.l d5,d0 ; bcs.s overflow
    alu_cmp<32>(cpu.d[0], cpu.d[5]);
    if (cc_cs()) goto overflow;
multiply:
    BZ_BLOCK(2);  // move.l d5,d0 ; move.l d4,d1
    cpu.d[0] = cpu.d[5];
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
call_multiply:
    BZ_BLOCK(1);  // bsr _T$LMul
    BZ_CALL(L::lmul, L::lmul_pc, BZ_AT(0xc0));
after_multiply:
    BZ_BLOCK(2);  // add.l d7,d0 ; move.l d0,d5
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[7]);
    cpu.d[5] = alu_logic<32>(cpu.d[0]);
next:
    BZ_BLOCK(1);  // addq.l #1,a2
    cpu.a[2] += 1;
classify:
    BZ_BLOCK(3);  // move.b (a2),d0 ; ext.w d0 ; ext.l d0
    cpu.d[0] = alu_ext_l(alu_ext_w(guest_rb(cpu.a[2])));
classify_base:
    BZ_BLOCK(3);  // move.b 0(a1,d0.l),d1 ; cmpi.l #10,d4 ; bhi.s big_base
    set_byte(cpu.d[1], alu_logic<8>(guest_rb(cpu.a[1] + cpu.d[0])));
    alu_cmp<32>(cpu.d[4], 10);
    if (cc_hi()) goto big_base;
small_base:
    BZ_BLOCK(2);  // btst #3,d1 ; beq.s done
    cpu.z = !(cpu.d[1] & CT_DIGIT);
    if (cc_eq()) goto done;
small_digit:
    BZ_BLOCK(3);  // move.l d0,d7 ; subi.l #'0',d7 ; bra.s check
    cpu.d[7] = alu_sub<32>(cpu.d[0], '0');
    goto check;
big_base:
    BZ_BLOCK(2);  // btst #3,d1 ; beq.s alpha
    cpu.z = !(cpu.d[1] & CT_DIGIT);
    if (cc_eq()) goto alpha;
big_digit:
    BZ_BLOCK(3);  // move.l d0,d7 ; subi.l #'0',d7 ; bra.s check
    cpu.d[7] = alu_sub<32>(cpu.d[0], '0');
    goto check;
alpha:
    BZ_BLOCK(2);  // btst #1,d1 ; bne.s letter
    cpu.z = !(cpu.d[1] & CT_UPPER);
    if (cc_ne()) goto letter;
alpha_lower:
    BZ_BLOCK(2);  // btst #2,d1 ; beq.s done
    cpu.z = !(cpu.d[1] & CT_LOWER);
    if (cc_eq()) goto done;
letter:
    BZ_BLOCK(2);  // move.l d0,d7 ; andi.l #$df,d7
    cpu.d[7] = alu_logic<32>(cpu.d[0] & 0xdf);
letter_value:
    BZ_BLOCK(1);  // subi.l #55,d7
    cpu.d[7] = alu_sub<32>(cpu.d[7], 55);
check:
    BZ_BLOCK(2);  // cmp.l d4,d7 ; bcs.s digit
    alu_cmp<32>(cpu.d[7], cpu.d[4]);
    if (cc_cs()) BZ_LOOP(BZ_AT(0xa6), digit);
done:
    BZ_BLOCK(2);  // tst.l d3 ; beq.s negate_test
    alu_tst<32>(cpu.d[3]);
    if (cc_eq()) goto negate_test;
store_end:
    BZ_BLOCK(2);  // movea.l d3,a0 ; move.l a2,(a0)
    cpu.a[0] = cpu.d[3];
    guest_wl(cpu.a[0], alu_logic<32>(cpu.a[2]));
negate_test:
    BZ_BLOCK(2);  // tst.l d6 ; beq.s result
    alu_tst<32>(cpu.d[6]);
    if (cc_eq()) BZ_LOOP(BZ_AT(0x46), result);
negate:
    BZ_BLOCK(3);  // neg.l d5 ; move.l d5,d0 ; bra.s exit
    cpu.d[5] = alu_neg<32>(cpu.d[5]);
    cpu.d[0] = alu_logic<32>(cpu.d[5]);
    BZ_LOOP(BZ_AT(0x48), exit);
overflow:
    BZ_BLOCK(1);  // move.l #256,errno(a6)
    guest_wl(bz::static_addr(L::errno_static), alu_logic<32>(256));
overflow_value:
    BZ_BLOCK(2);  // moveq #-1,d5 ; bra.s next
    cpu.d[5] = alu_logic<32>(0xffffffff);
    BZ_LOOP(BZ_AT(0xfa), next);
}

// strtol: sign and range on top of strtoul; errno is always cleared first, and a range
// error gives 0x7FFFFFFF or 0x80000000 with errno 256.
BZ_SHARED_BODY(strtol, 0x14, 0x28, 0x2c, 0x2e, 0x36, 0x3c, 0x42, 0x48, 0x4a, 0x58, 0x64, 0x68, 0x70, 0x72,
               0x76, 0x78, 0x82, 0x8a) {
    // a2 = text, d3 = end pointer address, d4 = negative, a1 = class table.
    BZ_ENTRY_REL {
    case 0x00: goto start;
    case 0x14: goto space;
    case 0x28: goto space_next;
    case 0x2c: goto negate;
    case 0x2e: goto exit;
    case 0x36: goto sign;
    case 0x3c: goto minus;
    case 0x42: goto plus_test;
    case 0x48: goto plus;
    case 0x4a: goto convert;
    case 0x58: goto after_convert;
    case 0x64: goto negative_range;
    case 0x68: goto negative_limit;
    case 0x70: goto negative_ok;
    case 0x72: goto positive_range;
    case 0x76: goto positive_ok;
    case 0x78: goto range_error;
    case 0x82: goto negative_error;
    case 0x8a: goto positive_error;
    }
start:
    // link a5,#0 ; movem.l d1/d3-d4/a1-a2,-(a7) ; movea.l d0,a2 ; move.l d1,d3 ; moveq #0,d4 ;
    // lea ctype(a6),a1
    BZ_BLOCK(6);
    bz::open_frame(0, 0x061a);
    cpu.a[2] = cpu.d[0];
    cpu.d[3] = cpu.d[1];
    cpu.d[4] = alu_logic<32>(0);
    cpu.a[1] = bz::static_addr(L::ctype_static);
space:
    BZ_BLOCK(5);  // move.b (a2),d0 ; ext.w d0 ; ext.l d0 ; btst #4,0(a1,d0.l) ; beq.s sign
    cpu.d[0] = alu_ext_l(alu_ext_w(guest_rb(cpu.a[2])));
    cpu.z = !(guest_rb(cpu.a[1] + cpu.d[0]) & CT_SPACE);
    if (cc_eq()) goto sign;
space_next:
    BZ_BLOCK(2);  // addq.l #1,a2 ; bra.s space
    cpu.a[2] += 1;
    BZ_LOOP(BZ_AT(0x14), space);
negate:
    BZ_BLOCK(1);  // neg.l d0
    cpu.d[0] = alu_neg<32>(cpu.d[0]);
exit:
    BZ_BLOCK(3);  // movem.l (a7)+,d1/d3-d4/a1-a2 ; unlk a5 ; rts
    bz::close_frame(0x061a);
    BZ_RTS();
sign:
    BZ_BLOCK(2);  // cmpi.b #'-',d0 ; bne.s plus_test
    alu_cmp<8>(cpu.d[0], '-');
    if (cc_ne()) goto plus_test;
minus:
    BZ_BLOCK(3);  // moveq #1,d4 ; addq.l #1,a2 ; bra.s convert
    cpu.d[4] = alu_logic<32>(1);
    cpu.a[2] += 1;
    goto convert;
plus_test:
    BZ_BLOCK(2);  // cmpi.b #'+',d0 ; bne.s convert
    alu_cmp<8>(cpu.d[0], '+');
    if (cc_ne()) goto convert;
plus:
    BZ_BLOCK(1);  // addq.l #1,a2
    cpu.a[2] += 1;
convert:
    BZ_BLOCK(5);  // clr.l errno(a6) ; move.l 8(a5),-(a7) ; move.l a2,d0 ; move.l d3,d1 ; bsr strtoul
    guest_wl(bz::static_addr(L::errno_static), alu_logic<32>(0));
    guest_push32(guest_rl(cpu.a[5] + 8));
    cpu.d[0] = cpu.a[2];
    cpu.d[1] = alu_logic<32>(cpu.d[3]);
    BZ_CALL(L::strtoul, L::strtoul_pc, BZ_AT(0x58));
after_convert:
    BZ_BLOCK(3);  // addq.l #4,a7 ; cmpi.l #256,errno(a6) ; beq.s range_error
    cpu.a[7] += 4;
    alu_cmp<32>(guest_rl(bz::static_addr(L::errno_static)), 256);
    if (cc_eq()) goto range_error;
negative_range:
    BZ_BLOCK(2);  // tst.l d4 ; beq.s positive_range
    alu_tst<32>(cpu.d[4]);
    if (cc_eq()) goto positive_range;
negative_limit:
    BZ_BLOCK(2);  // cmpi.l #$80000000,d0 ; bhi.s range_error
    alu_cmp<32>(cpu.d[0], 0x80000000);
    if (cc_hi()) goto range_error;
negative_ok:
    BZ_BLOCK(1);  // bra.s negate
    BZ_LOOP(BZ_AT(0x2c), negate);
positive_range:
    BZ_BLOCK(2);  // tst.l d0 ; bmi.s range_error
    alu_tst<32>(cpu.d[0]);
    if (cc_mi()) goto range_error;
positive_ok:
    BZ_BLOCK(1);  // bra.s exit
    BZ_LOOP(BZ_AT(0x2e), exit);
range_error:
    BZ_BLOCK(3);  // move.l #256,errno(a6) ; tst.l d4 ; beq.s positive_error
    guest_wl(bz::static_addr(L::errno_static), alu_logic<32>(256));
    alu_tst<32>(cpu.d[4]);
    if (cc_eq()) goto positive_error;
negative_error:
    BZ_BLOCK(2);  // move.l #$80000000,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0x80000000);
    BZ_LOOP(BZ_AT(0x2e), exit);
positive_error:
    BZ_BLOCK(2);  // move.l #$7fffffff,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0x7fffffff);
    BZ_LOOP(BZ_AT(0x2e), exit);
}

// atoi: strtol(s, 0, 10).
BZ_SHARED_BODY(atoi, 0x0c) {
    BZ_ENTRY_REL {
    case 0x00: goto start;
    case 0x0c: goto after_convert;
    }
start:
    BZ_BLOCK(4);  // link a5,#0 ; pea (10).w ; moveq #0,d1 ; bsr.s strtol
    bz::link(5, 0);
    guest_push32(10);
    cpu.d[1] = alu_logic<32>(0);
    BZ_CALL(L::strtol, L::strtol_pc, BZ_AT(0x0c));
after_convert:
    BZ_BLOCK(3);  // addq.l #4,a7 ; unlk a5 ; rts
    cpu.a[7] += 4;
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace libc

namespace game {
BZ_SHARED_ROUTINE(strcmp, "strcmp", 0x119038, libc::strcmp_shared_, libc::game_lib)
BZ_SHARED_ROUTINE(strlen, "strlen", 0x1190ac, libc::strlen_shared_, libc::game_lib)
BZ_SHARED_ROUTINE(strcpy, "strcpy", 0x1190ca, libc::strcpy_shared_, libc::game_lib)
BZ_SHARED_ROUTINE(atoi, "atoi", 0x119204, libc::atoi_shared_, libc::game_lib)
BZ_SHARED_ROUTINE(strtol, "strtol", 0x119226, libc::strtol_shared_, libc::game_lib)
BZ_SHARED_ROUTINE(strtoul, "strtoul", 0x1192cc, libc::strtoul_shared_, libc::game_lib)
}  // namespace game

namespace bumper {
BZ_SHARED_ROUTINE(strcmp, "strcmp", 0x0e1998, libc::strcmp_shared_, libc::bumper_lib)
BZ_SHARED_ROUTINE(strlen, "strlen", 0x0e1a0c, libc::strlen_shared_, libc::bumper_lib)
BZ_SHARED_ROUTINE(strcpy, "strcpy", 0x0e1a2a, libc::strcpy_shared_, libc::bumper_lib)
BZ_SHARED_ROUTINE(atoi, "atoi", 0x0e1a7a, libc::atoi_shared_, libc::bumper_lib)
BZ_SHARED_ROUTINE(strtol, "strtol", 0x0e1a9c, libc::strtol_shared_, libc::bumper_lib)
BZ_SHARED_ROUTINE(strtoul, "strtoul", 0x0e1b42, libc::strtoul_shared_, libc::bumper_lib)
}  // namespace bumper

namespace game {

using libc::copy_byte;
constexpr uint32_t STRCPY_LOOP = 0x1190d0, STRCPY_EXIT = 0x1190e0;
constexpr uint32_t STRCPY_LOOP_LABELS[] = {0x1190d0, 0x1190d4, 0x1190d8, 0x1190dc, 0x1190e0};

// strcat: finds the destination's terminator, then runs on into strcpy's copy loop and exit
// (its frame is strcpy's), so it also accepts strcpy's loop labels.
BZ_ROUTINE(strcat, "strcat", 0x1190e6, 0x1190ec, 0x1190f0, 0x1190f6, 0x1190fa, 0x1190fe, 0x119102) {
    if (bz::has_label(STRCPY_LOOP_LABELS, 5, pc)) return strcpy(pc);
    BZ_ENTRY {
    case 0x1190e6: goto start;
    case 0x1190ec: goto find_end;
    case 0x1190f0: goto append;
    case 0x1190f6: goto second;
    case 0x1190fa: goto third;
    case 0x1190fe: goto fourth;
    case 0x119102: goto finish;
    }
start:
    BZ_BLOCK(3);  // movem.l a0-a1,-(a7) ; movea.l d0,a0 ; movea.l d1,a1
    bz::movem_push(0x0300);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
find_end:
    BZ_BLOCK(2);  // tst.b (a0)+ ; bne.s find_end
    alu_tst<8>(guest_rb(cpu.a[0]++));
    if (cc_ne()) BZ_LOOP(0x1190ec, find_end);
append:
    BZ_BLOCK(3);  // subq.l #1,a0 ; move.b (a1)+,(a0)+ ; beq.s strcpy's exit
    cpu.a[0] -= 1;
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_eq()) goto to_exit;
second:
    BZ_BLOCK(2);
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_eq()) goto to_exit;
third:
    BZ_BLOCK(2);
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_eq()) goto to_exit;
fourth:
    BZ_BLOCK(2);  // move.b (a1)+,(a0)+ ; bne.s strcpy's loop
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_ne()) {
        if (bz::yield_due()) return STRCPY_LOOP;
        return strcpy(STRCPY_LOOP);
    }
finish:
    BZ_BLOCK(1);  // bra.s strcpy's exit
to_exit:
    if (bz::yield_due()) return STRCPY_EXIT;
    return strcpy(STRCPY_EXIT);
}

// strhcpy: copies up to and including the first byte with bit 7 set, clears that bit and
// adds a terminator.
BZ_ROUTINE(strhcpy, "strhcpy", 0x119104, 0x11910a, 0x11910e) {
    BZ_ENTRY {
    case 0x119104: goto start;
    case 0x11910a: goto loop;
    case 0x11910e: goto finish;
    }
start:
    BZ_BLOCK(3);  // movem.l a0-a1,-(a7) ; movea.l d0,a0 ; movea.l d1,a1
    bz::movem_push(0x0300);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
loop:
    BZ_BLOCK(2);  // move.b (a1)+,(a0)+ ; bpl.s loop
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_pl()) BZ_LOOP(0x11910a, loop);
finish:
    BZ_BLOCK(4);  // clr.b (a0) ; bclr #7,-1(a0) ; movem.l (a7)+,a0-a1 ; rts
    guest_wb(cpu.a[0], alu_logic<8>(0));
    cpu.z = !(guest_rb(cpu.a[0] - 1) & 0x80);
    guest_wb(cpu.a[0] - 1, guest_rb(cpu.a[0] - 1) & 0x7f);
    bz::movem_pop(0x0300);
    BZ_RTS();
}

// strncpy: copies while n > 0 (signed) and stops after a terminator; pads with 0 bytes
// while n remains. A source of n bytes or more gets no terminator.
BZ_ROUTINE(strncpy, "strncpy", 0x11911a, 0x11912c, 0x119130, 0x119132, 0x119136, 0x11913a, 0x119140) {
    BZ_ENTRY {
    case 0x11911a: goto start;
    case 0x11912c: goto copy;
    case 0x119130: goto copied_end;
    case 0x119132: goto copy_test;
    case 0x119136: goto pad_test;
    case 0x11913a: goto pad;
    case 0x119140: goto exit;
    }
start:
    // link a5,#0 ; movem.l d1/a0-a1,-(a7) ; movea.l d0,a0 ; movea.l d1,a1 ; move.l 8(a5),d1 ;
    // bra.s copy_test
    BZ_BLOCK(6);
    bz::open_frame(0, 0x0302);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    goto copy_test;
copy:
    BZ_BLOCK(3);  // subq.l #1,d1 ; move.b (a1)+,(a0)+ ; bne.s copy_test
    cpu.d[1] = alu_sub<32>(cpu.d[1], 1);
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_ne()) goto copy_test;
copied_end:
    BZ_BLOCK(1);  // bra.s pad_test
    goto pad_test;
copy_test:
    BZ_BLOCK(2);  // tst.l d1 ; bgt.s copy
    alu_tst<32>(cpu.d[1]);
    if (cc_gt()) BZ_LOOP(0x11912c, copy);
pad_test:
    BZ_BLOCK(2);  // tst.l d1 ; ble.s exit
    alu_tst<32>(cpu.d[1]);
    if (cc_le()) goto exit;
pad:
    BZ_BLOCK(3);  // clr.b (a0)+ ; subq.l #1,d1 ; bra.s pad_test
    guest_wb(cpu.a[0]++, alu_logic<8>(0));
    cpu.d[1] = alu_sub<32>(cpu.d[1], 1);
    BZ_LOOP(0x119136, pad_test);
exit:
    BZ_BLOCK(3);  // movem.l (a7)+,d1/a0-a1 ; unlk a5 ; rts
    bz::close_frame(0x0302);
    BZ_RTS();
}

// strncmp: at most n bytes; the first difference is returned as the difference of the
// two bytes taken as signed bytes.
BZ_ROUTINE(strncmp, "strncmp", 0x119148, 0x11915a, 0x119164, 0x119170, 0x119174, 0x119176, 0x11917a, 0x11917e,
           0x119180) {
    BZ_ENTRY {
    case 0x119148: goto start;
    case 0x11915a: goto loop;
    case 0x119164: goto differ;
    case 0x119170: goto same;
    case 0x119174: goto next;
    case 0x119176: goto ended;
    case 0x11917a: goto count;
    case 0x11917e: goto ran_out;
    case 0x119180: goto exit;
    }
start:
    // link a5,#0 ; movem.l d1-d2/a0-a1,-(a7) ; movea.l d0,a0 ; movea.l d1,a1 ; move.l 8(a5),d2 ;
    // bra.s count
    BZ_BLOCK(6);
    bz::open_frame(0, 0x0306);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
    cpu.d[2] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    goto count;
loop:
    BZ_BLOCK(5);  // subq.l #1,d2 ; move.b (a0)+,d0 ; move.b (a1)+,d1 ; cmp.b d1,d0 ; beq.s same
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[0]++)));
    set_byte(cpu.d[1], alu_logic<8>(guest_rb(cpu.a[1]++)));
    alu_cmp<8>(cpu.d[0], cpu.d[1]);
    if (cc_eq()) goto same;
differ:
    BZ_BLOCK(6);  // ext.w d0 ; ext.l d0 ; ext.w d1 ; ext.l d1 ; sub.l d1,d0 ; bra.s exit
    cpu.d[0] = alu_ext_l(alu_ext_w(cpu.d[0]));
    cpu.d[1] = alu_ext_l(alu_ext_w(cpu.d[1]));
    cpu.d[0] = alu_sub<32>(cpu.d[0], cpu.d[1]);
    goto exit;
same:
    BZ_BLOCK(2);  // tst.b d0 ; beq.s ended
    alu_tst<8>(cpu.d[0]);
    if (cc_eq()) goto ended;
next:
    BZ_BLOCK(1);  // bra.s count
    goto count;
ended:
    BZ_BLOCK(2);  // moveq #0,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0);
    goto exit;
count:
    BZ_BLOCK(2);  // tst.l d2 ; bgt.s loop
    alu_tst<32>(cpu.d[2]);
    if (cc_gt()) BZ_LOOP(0x11915a, loop);
ran_out:
    BZ_BLOCK(1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
exit:
    BZ_BLOCK(3);  // movem.l (a7)+,d1-d2/a0-a1 ; unlk a5 ; rts
    bz::close_frame(0x0306);
    BZ_RTS();
}

// strncat: appends at most n bytes of the source and always ends the result with a 0.
BZ_ROUTINE(strncat, "strncat", 0x11918a, 0x11919c, 0x1191a0, 0x1191a2, 0x1191a6, 0x1191a8, 0x1191ac, 0x1191ae) {
    BZ_ENTRY {
    case 0x11918a: goto start;
    case 0x11919c: goto find_end;
    case 0x1191a0: goto found_end;
    case 0x1191a2: goto copy;
    case 0x1191a6: goto copied_end;
    case 0x1191a8: goto count;
    case 0x1191ac: goto terminate;
    case 0x1191ae: goto exit;
    }
start:
    // link a5,#0 ; movem.l d1/a0-a1,-(a7) ; movea.l d0,a0 ; movea.l d1,a1 ; move.l 8(a5),d1
    BZ_BLOCK(5);
    bz::open_frame(0, 0x0302);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
find_end:
    BZ_BLOCK(2);  // tst.b (a0)+ ; bne.s find_end
    alu_tst<8>(guest_rb(cpu.a[0]++));
    if (cc_ne()) BZ_LOOP(0x11919c, find_end);
found_end:
    BZ_BLOCK(2);  // subq.l #1,a0 ; bra.s count
    cpu.a[0] -= 1;
    goto count;
copy:
    BZ_BLOCK(2);  // move.b (a1)+,(a0)+ ; bne.s count
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_ne()) goto count;
copied_end:
    BZ_BLOCK(1);  // bra.s exit
    goto exit;
count:
    BZ_BLOCK(2);  // subq.l #1,d1 ; bge.s copy
    cpu.d[1] = alu_sub<32>(cpu.d[1], 1);
    if (cc_ge()) BZ_LOOP(0x1191a2, copy);
terminate:
    BZ_BLOCK(1);  // clr.b (a0)
    guest_wb(cpu.a[0], alu_logic<8>(0));
exit:
    BZ_BLOCK(3);  // movem.l (a7)+,d1/a0-a1 ; unlk a5 ; rts
    bz::close_frame(0x0302);
    BZ_RTS();
}

// index: the first byte equal to the low byte of D1, compared before the end test, so a
// 0 finds the terminator; 0 when there is none.
BZ_ROUTINE(index, "index", 0x1191bc, 0x1191c8, 0x1191ce, 0x1191d2, 0x1191d6, 0x1191da) {
    BZ_ENTRY {
    case 0x1191bc: goto start;
    case 0x1191c8: goto loop;
    case 0x1191ce: goto end_test;
    case 0x1191d2: goto not_found;
    case 0x1191d6: goto found;
    case 0x1191da: goto exit;
    }
start:
    BZ_BLOCK(2);  // move.l a0,-(a7) ; movea.l d0,a0
    guest_push32(cpu.a[0]);
    cpu.a[0] = cpu.d[0];
loop:
    BZ_BLOCK(3);  // move.b (a0)+,d0 ; cmp.b d1,d0 ; beq.s found
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[0]++)));
    alu_cmp<8>(cpu.d[0], cpu.d[1]);
    if (cc_eq()) goto found;
end_test:
    BZ_BLOCK(2);  // tst.b d0 ; bne.s loop
    alu_tst<8>(cpu.d[0]);
    if (cc_ne()) BZ_LOOP(0x1191c8, loop);
not_found:
    BZ_BLOCK(2);  // moveq #0,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0);
    goto exit;
found:
    BZ_BLOCK(2);  // move.l a0,d0 ; subq.l #1,d0
    cpu.d[0] = alu_sub<32>(cpu.a[0], 1);
exit:
    BZ_BLOCK(2);  // movea.l (a7)+,a0 ; rts
    cpu.a[0] = guest_pop32();
    BZ_RTS();
}

// rindex: the last such byte, the terminator included when D1's low byte is 0.
BZ_ROUTINE(rindex, "rindex", 0x1191e0, 0x1191ee, 0x1191f4, 0x1191f8, 0x1191fc) {
    BZ_ENTRY {
    case 0x1191e0: goto start;
    case 0x1191ee: goto loop;
    case 0x1191f4: goto remember;
    case 0x1191f8: goto end_test;
    case 0x1191fc: goto exit;
    }
start:
    BZ_BLOCK(3);  // movem.l a0-a1,-(a7) ; movea.l d0,a0 ; suba.l a1,a1
    bz::movem_push(0x0300);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = 0;
loop:
    BZ_BLOCK(3);  // move.b (a0)+,d0 ; cmp.b d1,d0 ; bne.s end_test
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[0]++)));
    alu_cmp<8>(cpu.d[0], cpu.d[1]);
    if (cc_ne()) goto end_test;
remember:
    BZ_BLOCK(1);  // lea -1(a0),a1
    cpu.a[1] = cpu.a[0] - 1;
end_test:
    BZ_BLOCK(2);  // tst.b d0 ; bne.s loop
    alu_tst<8>(cpu.d[0]);
    if (cc_ne()) BZ_LOOP(0x1191ee, loop);
exit:
    BZ_BLOCK(3);  // move.l a1,d0 ; movem.l (a7)+,a0-a1 ; rts
    cpu.d[0] = alu_logic<32>(cpu.a[1]);
    bz::movem_pop(0x0300);
    BZ_RTS();
}

}  // namespace game
