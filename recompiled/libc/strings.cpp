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
#define STRCMP_LABELS(X) X(start, 0x00) X(same_parity, 0x12) X(odd_start, 0x16) X(odd_higher, 0x1c) X(odd_end, 0x1e) \
    X(words, 0x22) X(word_low, 0x28) X(word_high, 0x2c) X(next_word, 0x32) X(word_differ, 0x34) X(word_order, 0x3e) \
    X(word_higher, 0x42) X(bytes, 0x48) X(byte_end, 0x4e) X(zero, 0x52) X(byte_differ, 0x56) X(byte_higher, 0x58) \
    X(exit, 0x62) X(plus, 0x68) X(minus, 0x6c)
BZ_SHARED_BODY(strcmp, STRCMP_LABELS) {
    BZ_ENTRY(STRCMP_LABELS);
    // movem.l d1-d2/a0-a1,-(a7) ; movea.l d0,a0 ; movea.l d1,a1 ; move.l a0,d2 ; eor.l d1,d2 ;
    // btst #0,d2 ; bne.s bytes
    BZ_LABEL(start, 7);
    bz::movem_push(0x0306);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
    cpu.d[2] = alu_logic<32>(cpu.a[0] ^ cpu.d[1]);
    cpu.z = !(cpu.d[2] & 1);
    if (cc_ne()) goto bytes;
    BZ_LABEL(same_parity, 2);  // btst #0,d1 ; beq.s words
    cpu.z = !(cpu.d[1] & 1);
    if (cc_eq()) goto words;
    BZ_LABEL(odd_start, 3);  // move.b (a0)+,d0 ; cmp.b (a1)+,d0 ; bcs.s minus
    set_byte(cpu.d[0], alu_logic<8>(next_byte(cpu.a[0])));
    alu_cmp<8>(cpu.d[0], next_byte(cpu.a[1]));
    if (cc_cs()) goto minus;
    BZ_LABEL(odd_higher, 1);  // bhi.s plus
    if (cc_hi()) goto plus;
    BZ_LABEL(odd_end, 2);  // tst.b d0 ; beq.s zero
    alu_tst<8>(cpu.d[0]);
    if (cc_eq()) goto zero;
    BZ_LABEL(words, 3);  // move.w (a0)+,d0 ; cmp.w (a1)+,d0 ; bne.s word_differ
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0])));
    cpu.a[0] += 2;
    alu_cmp<16>(cpu.d[0], guest_rw(cpu.a[1]));
    cpu.a[1] += 2;
    if (cc_ne()) goto word_differ;
    BZ_LABEL(word_low, 2);  // tst.b d0 ; beq.s zero
    alu_tst<8>(cpu.d[0]);
    if (cc_eq()) goto zero;
    BZ_LABEL(word_high, 2);  // cmpi.w #$ff,d0 ; bls.s zero
    alu_cmp<16>(cpu.d[0], 0xff);
    if (cc_ls()) goto zero;
    BZ_LABEL(next_word, 1);  // bra.s words
    BZ_LOOP(words);
    BZ_LABEL(word_differ, 5);  // move.w -2(a1),d1 ; move.w d0,d2 ; or.w d1,d2 ; cmpi.w #$ff,d2 ; bls.s zero
    set_word(cpu.d[1], alu_logic<16>(guest_rw(cpu.a[1] - 2)));
    set_word(cpu.d[2], cpu.d[0]);
    set_word(cpu.d[2], alu_logic<16>(cpu.d[2] | cpu.d[1]));
    alu_cmp<16>(cpu.d[2], 0xff);
    if (cc_ls()) goto zero;
    BZ_LABEL(word_order, 2);  // cmp.w d1,d0 ; bcs.s minus
    alu_cmp<16>(cpu.d[0], cpu.d[1]);
    if (cc_cs()) goto minus;
    BZ_LABEL(word_higher, 1);  // bra.s plus
    goto plus;
    BZ_LABEL(bytes, 3);  // move.b (a0)+,d0 ; cmp.b (a1)+,d0 ; bne.s byte_differ
    set_byte(cpu.d[0], alu_logic<8>(next_byte(cpu.a[0])));
    alu_cmp<8>(cpu.d[0], next_byte(cpu.a[1]));
    if (cc_ne()) goto byte_differ;
    BZ_LABEL(byte_end, 2);  // tst.b d0 ; bne.s bytes
    alu_tst<8>(cpu.d[0]);
    if (cc_ne()) BZ_LOOP(bytes);
    BZ_LABEL(zero, 2);  // moveq #0,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0);
    goto exit;
    BZ_LABEL(byte_differ, 1);  // bcs.s minus
    if (cc_cs()) goto minus;
    BZ_LABEL(byte_higher, 3);  // andi.l #$ff,d0 ; addq.l #1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(cpu.d[0] & 0xff);
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
    goto exit;
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1-d2/a0-a1 ; tst.l d0 ; rts
    bz::movem_pop(0x0306);
    alu_tst<32>(cpu.d[0]);
    BZ_RTS();
    BZ_LABEL(plus, 2);  // moveq #1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(1);
    BZ_LOOP(exit);
    BZ_LABEL(minus, 2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xffffffff);
    BZ_LOOP(exit);
}

// strlen: four bytes tested per pass of the loop.
#define STRLEN_LABELS(X) X(start, 0x00) X(loop, 0x04) X(second, 0x08) X(third, 0x0c) X(fourth, 0x10) X(found, 0x14)
BZ_SHARED_BODY(strlen, STRLEN_LABELS) {
    BZ_ENTRY(STRLEN_LABELS);
    BZ_LABEL(start, 2);  // move.l a0,-(a7) ; movea.l d0,a0
    guest_push32(cpu.a[0]);
    cpu.a[0] = cpu.d[0];
    BZ_LABEL(loop, 2);  // tst.b (a0)+ ; beq.s found
    alu_tst<8>(next_byte(cpu.a[0]));
    if (cc_eq()) goto found;
    BZ_LABEL(second, 2);
    alu_tst<8>(next_byte(cpu.a[0]));
    if (cc_eq()) goto found;
    BZ_LABEL(third, 2);
    alu_tst<8>(next_byte(cpu.a[0]));
    if (cc_eq()) goto found;
    BZ_LABEL(fourth, 2);  // tst.b (a0)+ ; bne.s loop
    alu_tst<8>(next_byte(cpu.a[0]));
    if (cc_ne()) BZ_LOOP(loop);
    BZ_LABEL(found, 5);  // exg d0,a0 ; sub.l a0,d0 ; subq.l #1,d0 ; movea.l (a7)+,a0 ; rts
    std::swap(cpu.d[0], cpu.a[0]);
    cpu.d[0] = alu_sub<32>(cpu.d[0], cpu.a[0]);
    cpu.d[0] = alu_sub<32>(cpu.d[0], 1);
    cpu.a[0] = guest_pop32();
    BZ_RTS();
}

// strcpy: four bytes copied per pass of the loop. strcat runs on into this loop and exit.
#define STRCPY_LABELS(X) X(start, 0x00) X(loop, 0x06) X(second, 0x0a) X(third, 0x0e) X(fourth, 0x12) X(exit, 0x16)
BZ_SHARED_BODY(strcpy, STRCPY_LABELS) {
    BZ_ENTRY(STRCPY_LABELS);
    BZ_LABEL(start, 3);  // movem.l a0-a1,-(a7) ; movea.l d0,a0 ; movea.l d1,a1
    bz::movem_push(0x0300);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
    BZ_LABEL(loop, 2);  // move.b (a1)+,(a0)+ ; beq.s exit
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_eq()) goto exit;
    BZ_LABEL(second, 2);
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_eq()) goto exit;
    BZ_LABEL(third, 2);
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_eq()) goto exit;
    BZ_LABEL(fourth, 2);  // move.b (a1)+,(a0)+ ; bne.s loop
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_ne()) BZ_LOOP(loop);
    BZ_LABEL(exit, 2);  // movem.l (a7)+,a0-a1 ; rts
    bz::movem_pop(0x0300);
    BZ_RTS();
}

// strtoul: D0 text, D1 address of the end pointer or 0, stacked base. Overflow gives
// 0xFFFFFFFF with errno 256; bases 1 and above 35 give 0. The 0x prefix (and the octal
// leading 0 of base 0) is recognised only where the text has a '0', after a sign too.
#define STRTOUL_LABELS(X) X(start, 0x00) X(setup, 0x0a) X(space, 0x14) X(space_test, 0x16) X(first_end, 0x24) \
    X(store_first_end, 0x28) X(base_one, 0x2c) X(base_high, 0x34) X(to_sign, 0x3c) X(zero, 0x44) X(result, 0x46) \
    X(exit, 0x48) X(sign, 0x50) X(plus, 0x58) X(minus_test, 0x5c) X(minus, 0x62) X(prefix, 0x66) X(prefix_x, 0x6c) \
    X(prefix_big_x, 0x74) X(octal_test, 0x7a) X(octal, 0x7e) X(hex, 0x84) X(hex_other, 0x88) X(hex_sixteen, 0x8e) \
    X(hex_zero, 0x92) X(default_base, 0x98) X(decimal, 0x9c) X(digits, 0x9e) X(digit, 0xa6) X(divide, 0xac) \
    X(after_divide, 0xb2) X(multiply, 0xb6) X(call_multiply, 0xba) X(after_multiply, 0xc0) X(next, 0xfa) \
    X(classify, 0xfc) X(classify_base, 0x104) X(small_base, 0x10c) X(small_digit, 0x110) X(big_base, 0x116) \
    X(big_digit, 0x11a) X(alpha, 0x120) X(alpha_lower, 0x124) X(letter, 0x128) X(letter_value, 0x12e) \
    X(check, 0x132) X(done, 0x136) X(store_end, 0x13a) X(negate_test, 0x13e) X(negate, 0x142) X(overflow, 0x148) \
    X(overflow_value, 0x150)
BZ_SHARED_BODY(strtoul, STRTOUL_LABELS) {
    // a2 = text, d3 = end pointer address, d4 = base, d5 = value, d6 = negate, d7 = digit,
    // a1 = class table.
    BZ_ENTRY(STRTOUL_LABELS);
    // link a5,#0 ; movem.l d1-d7/a0-a2,-(a7) ; movea.l d0,a2 ; move.l d1,d3 ; move.l 8(a5),d4
    BZ_LABEL(start, 5);
    bz::open_frame(0, 0x07fe);
    cpu.a[2] = cpu.d[0];
    cpu.d[3] = cpu.d[1];
    cpu.d[4] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    BZ_LABEL(setup, 4);  // lea ctype(a6),a1 ; moveq #0,d6 ; moveq #0,d5 ; bra.s space_test
    cpu.a[1] = bz::static_addr(L::ctype_static);
    cpu.d[6] = 0;
    cpu.d[5] = alu_logic<32>(0);
    goto space_test;
    BZ_LABEL(space, 1);  // addq.l #1,a2
    cpu.a[2] += 1;
    BZ_LABEL(space_test, 5);  // move.b (a2),d0 ; ext.w d0 ; ext.l d0 ; btst #4,0(a1,d0.l) ; bne.s space
    cpu.d[0] = alu_ext_l(alu_ext_w(guest_rb(cpu.a[2])));
    cpu.z = !(guest_rb(cpu.a[1] + cpu.d[0]) & CT_SPACE);
    if (cc_ne()) BZ_LOOP(space);
    BZ_LABEL(first_end, 2);  // tst.l d3 ; beq.s base_one
    alu_tst<32>(cpu.d[3]);
    if (cc_eq()) goto base_one;
    BZ_LABEL(store_first_end, 2);  // movea.l d3,a0 ; move.l a2,(a0)
    cpu.a[0] = cpu.d[3];
    guest_wl(cpu.a[0], alu_logic<32>(cpu.a[2]));
    BZ_LABEL(base_one, 2);  // cmpi.l #1,d4 ; beq.s zero
    alu_cmp<32>(cpu.d[4], 1);
    if (cc_eq()) goto zero;
    BZ_LABEL(base_high, 2);  // cmpi.l #35,d4 ; bhi.s zero
    alu_cmp<32>(cpu.d[4], 35);
    if (cc_hi()) goto zero;
    BZ_LABEL(to_sign, 1);  // bra.s sign
    goto sign;
    BZ_LABEL(zero, 1);  // moveq #0,d5
    cpu.d[5] = alu_logic<32>(0);
    BZ_LABEL(result, 1);  // move.l d5,d0
    cpu.d[0] = alu_logic<32>(cpu.d[5]);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1-d7/a0-a2 ; unlk a5 ; rts
    bz::close_frame(0x07fe);
    BZ_RTS();
    BZ_LABEL(sign, 3);  // move.b (a2),d0 ; cmpi.b #'+',d0 ; bne.s minus_test
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[2])));
    alu_cmp<8>(cpu.d[0], '+');
    if (cc_ne()) goto minus_test;
    BZ_LABEL(plus, 2);  // addq.l #1,a2 ; bra.s prefix
    cpu.a[2] += 1;
    goto prefix;
    BZ_LABEL(minus_test, 2);  // cmpi.b #'-',d0 ; bne.s prefix
    alu_cmp<8>(cpu.d[0], '-');
    if (cc_ne()) goto prefix;
    BZ_LABEL(minus, 2);  // moveq #1,d6 ; addq.l #1,a2
    cpu.d[6] = alu_logic<32>(1);
    cpu.a[2] += 1;
    BZ_LABEL(prefix, 2);  // cmpi.b #'0',(a2) ; bne.s default_base
    alu_cmp<8>(guest_rb(cpu.a[2]), '0');
    if (cc_ne()) goto default_base;
    BZ_LABEL(prefix_x, 3);  // move.b 1(a2),d0 ; cmpi.b #'x',d0 ; beq.s hex
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[2] + 1)));
    alu_cmp<8>(cpu.d[0], 'x');
    if (cc_eq()) goto hex;
    BZ_LABEL(prefix_big_x, 2);  // cmpi.b #'X',d0 ; beq.s hex
    alu_cmp<8>(cpu.d[0], 'X');
    if (cc_eq()) goto hex;
    BZ_LABEL(octal_test, 2);  // tst.l d4 ; bne.s default_base
    alu_tst<32>(cpu.d[4]);
    if (cc_ne()) goto default_base;
    BZ_LABEL(octal, 3);  // moveq #8,d4 ; addq.l #1,a2 ; bra.s digits
    cpu.d[4] = alu_logic<32>(8);
    cpu.a[2] += 1;
    goto digits;
    BZ_LABEL(hex, 2);  // tst.l d4 ; beq.s hex_zero
    alu_tst<32>(cpu.d[4]);
    if (cc_eq()) goto hex_zero;
    BZ_LABEL(hex_other, 2);  // cmpi.l #16,d4 ; bne.s zero
    alu_cmp<32>(cpu.d[4], 16);
    if (cc_ne()) BZ_LOOP(zero);
    BZ_LABEL(hex_sixteen, 2);  // addq.l #2,a2 ; bra.s digits
    cpu.a[2] += 2;
    goto digits;
    BZ_LABEL(hex_zero, 3);  // moveq #16,d4 ; addq.l #2,a2 ; bra.s digits
    cpu.d[4] = alu_logic<32>(16);
    cpu.a[2] += 2;
    goto digits;
    BZ_LABEL(default_base, 2);  // tst.l d4 ; bne.s digits
    alu_tst<32>(cpu.d[4]);
    if (cc_ne()) goto digits;
    BZ_LABEL(decimal, 1);  // moveq #10,d4
    cpu.d[4] = alu_logic<32>(10);
    BZ_LABEL(digits, 1);  // bra.s classify
    goto classify;
    BZ_LABEL(digit, 2);  // moveq #-1,d0 ; sub.l d7,d0
    cpu.d[0] = alu_sub<32>(0xffffffff, cpu.d[7]);
    BZ_LABEL(divide, 2);  // move.l d4,d1 ; bsr _T$UDiv
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
    BZ_CALL(L::udiv, L::udiv_pc, after_divide);
    BZ_LABEL(after_divide, 2);  // cmp.l d5,d0 ; bcs.s overflow
    alu_cmp<32>(cpu.d[0], cpu.d[5]);
    if (cc_cs()) goto overflow;
    BZ_LABEL(multiply, 2);  // move.l d5,d0 ; move.l d4,d1
    cpu.d[0] = cpu.d[5];
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
    BZ_LABEL(call_multiply, 1);  // bsr _T$LMul
    BZ_CALL(L::lmul, L::lmul_pc, after_multiply);
    BZ_LABEL(after_multiply, 2);  // add.l d7,d0 ; move.l d0,d5
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[7]);
    cpu.d[5] = alu_logic<32>(cpu.d[0]);
    BZ_LABEL(next, 1);  // addq.l #1,a2
    cpu.a[2] += 1;
    BZ_LABEL(classify, 3);  // move.b (a2),d0 ; ext.w d0 ; ext.l d0
    cpu.d[0] = alu_ext_l(alu_ext_w(guest_rb(cpu.a[2])));
    BZ_LABEL(classify_base, 3);  // move.b 0(a1,d0.l),d1 ; cmpi.l #10,d4 ; bhi.s big_base
    set_byte(cpu.d[1], alu_logic<8>(guest_rb(cpu.a[1] + cpu.d[0])));
    alu_cmp<32>(cpu.d[4], 10);
    if (cc_hi()) goto big_base;
    BZ_LABEL(small_base, 2);  // btst #3,d1 ; beq.s done
    cpu.z = !(cpu.d[1] & CT_DIGIT);
    if (cc_eq()) goto done;
    BZ_LABEL(small_digit, 3);  // move.l d0,d7 ; subi.l #'0',d7 ; bra.s check
    cpu.d[7] = alu_sub<32>(cpu.d[0], '0');
    goto check;
    BZ_LABEL(big_base, 2);  // btst #3,d1 ; beq.s alpha
    cpu.z = !(cpu.d[1] & CT_DIGIT);
    if (cc_eq()) goto alpha;
    BZ_LABEL(big_digit, 3);  // move.l d0,d7 ; subi.l #'0',d7 ; bra.s check
    cpu.d[7] = alu_sub<32>(cpu.d[0], '0');
    goto check;
    BZ_LABEL(alpha, 2);  // btst #1,d1 ; bne.s letter
    cpu.z = !(cpu.d[1] & CT_UPPER);
    if (cc_ne()) goto letter;
    BZ_LABEL(alpha_lower, 2);  // btst #2,d1 ; beq.s done
    cpu.z = !(cpu.d[1] & CT_LOWER);
    if (cc_eq()) goto done;
    BZ_LABEL(letter, 2);  // move.l d0,d7 ; andi.l #$df,d7
    cpu.d[7] = alu_logic<32>(cpu.d[0] & 0xdf);
    BZ_LABEL(letter_value, 1);  // subi.l #55,d7
    cpu.d[7] = alu_sub<32>(cpu.d[7], 55);
    BZ_LABEL(check, 2);  // cmp.l d4,d7 ; bcs.s digit
    alu_cmp<32>(cpu.d[7], cpu.d[4]);
    if (cc_cs()) BZ_LOOP(digit);
    BZ_LABEL(done, 2);  // tst.l d3 ; beq.s negate_test
    alu_tst<32>(cpu.d[3]);
    if (cc_eq()) goto negate_test;
    BZ_LABEL(store_end, 2);  // movea.l d3,a0 ; move.l a2,(a0)
    cpu.a[0] = cpu.d[3];
    guest_wl(cpu.a[0], alu_logic<32>(cpu.a[2]));
    BZ_LABEL(negate_test, 2);  // tst.l d6 ; beq.s result
    alu_tst<32>(cpu.d[6]);
    if (cc_eq()) BZ_LOOP(result);
    BZ_LABEL(negate, 3);  // neg.l d5 ; move.l d5,d0 ; bra.s exit
    cpu.d[5] = alu_neg<32>(cpu.d[5]);
    cpu.d[0] = alu_logic<32>(cpu.d[5]);
    BZ_LOOP(exit);
    BZ_LABEL(overflow, 1);  // move.l #256,errno(a6)
    guest_wl(bz::static_addr(L::errno_static), alu_logic<32>(256));
    BZ_LABEL(overflow_value, 2);  // moveq #-1,d5 ; bra.s next
    cpu.d[5] = alu_logic<32>(0xffffffff);
    BZ_LOOP(next);
}

// strtol: sign and range on top of strtoul; errno is always cleared first, and a range
// error gives 0x7FFFFFFF or 0x80000000 with errno 256.
#define STRTOL_LABELS(X) X(start, 0x00) X(space, 0x14) X(space_next, 0x28) X(negate, 0x2c) X(exit, 0x2e) \
    X(sign, 0x36) X(minus, 0x3c) X(plus_test, 0x42) X(plus, 0x48) X(convert, 0x4a) X(after_convert, 0x58) \
    X(negative_range, 0x64) X(negative_limit, 0x68) X(negative_ok, 0x70) X(positive_range, 0x72) \
    X(positive_ok, 0x76) X(range_error, 0x78) X(negative_error, 0x82) X(positive_error, 0x8a)
BZ_SHARED_BODY(strtol, STRTOL_LABELS) {
    // a2 = text, d3 = end pointer address, d4 = negative, a1 = class table.
    BZ_ENTRY(STRTOL_LABELS);
    // link a5,#0 ; movem.l d1/d3-d4/a1-a2,-(a7) ; movea.l d0,a2 ; move.l d1,d3 ; moveq #0,d4 ;
    // lea ctype(a6),a1
    BZ_LABEL(start, 6);
    bz::open_frame(0, 0x061a);
    cpu.a[2] = cpu.d[0];
    cpu.d[3] = cpu.d[1];
    cpu.d[4] = alu_logic<32>(0);
    cpu.a[1] = bz::static_addr(L::ctype_static);
    BZ_LABEL(space, 5);  // move.b (a2),d0 ; ext.w d0 ; ext.l d0 ; btst #4,0(a1,d0.l) ; beq.s sign
    cpu.d[0] = alu_ext_l(alu_ext_w(guest_rb(cpu.a[2])));
    cpu.z = !(guest_rb(cpu.a[1] + cpu.d[0]) & CT_SPACE);
    if (cc_eq()) goto sign;
    BZ_LABEL(space_next, 2);  // addq.l #1,a2 ; bra.s space
    cpu.a[2] += 1;
    BZ_LOOP(space);
    BZ_LABEL(negate, 1);  // neg.l d0
    cpu.d[0] = alu_neg<32>(cpu.d[0]);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/d3-d4/a1-a2 ; unlk a5 ; rts
    bz::close_frame(0x061a);
    BZ_RTS();
    BZ_LABEL(sign, 2);  // cmpi.b #'-',d0 ; bne.s plus_test
    alu_cmp<8>(cpu.d[0], '-');
    if (cc_ne()) goto plus_test;
    BZ_LABEL(minus, 3);  // moveq #1,d4 ; addq.l #1,a2 ; bra.s convert
    cpu.d[4] = alu_logic<32>(1);
    cpu.a[2] += 1;
    goto convert;
    BZ_LABEL(plus_test, 2);  // cmpi.b #'+',d0 ; bne.s convert
    alu_cmp<8>(cpu.d[0], '+');
    if (cc_ne()) goto convert;
    BZ_LABEL(plus, 1);  // addq.l #1,a2
    cpu.a[2] += 1;
    BZ_LABEL(convert, 5);  // clr.l errno(a6) ; move.l 8(a5),-(a7) ; move.l a2,d0 ; move.l d3,d1 ; bsr strtoul
    guest_wl(bz::static_addr(L::errno_static), alu_logic<32>(0));
    guest_push32(guest_rl(cpu.a[5] + 8));
    cpu.d[0] = cpu.a[2];
    cpu.d[1] = alu_logic<32>(cpu.d[3]);
    BZ_CALL(L::strtoul, L::strtoul_pc, after_convert);
    BZ_LABEL(after_convert, 3);  // addq.l #4,a7 ; cmpi.l #256,errno(a6) ; beq.s range_error
    cpu.a[7] += 4;
    alu_cmp<32>(guest_rl(bz::static_addr(L::errno_static)), 256);
    if (cc_eq()) goto range_error;
    BZ_LABEL(negative_range, 2);  // tst.l d4 ; beq.s positive_range
    alu_tst<32>(cpu.d[4]);
    if (cc_eq()) goto positive_range;
    BZ_LABEL(negative_limit, 2);  // cmpi.l #$80000000,d0 ; bhi.s range_error
    alu_cmp<32>(cpu.d[0], 0x80000000);
    if (cc_hi()) goto range_error;
    BZ_LABEL(negative_ok, 1);  // bra.s negate
    BZ_LOOP(negate);
    BZ_LABEL(positive_range, 2);  // tst.l d0 ; bmi.s range_error
    alu_tst<32>(cpu.d[0]);
    if (cc_mi()) goto range_error;
    BZ_LABEL(positive_ok, 1);  // bra.s exit
    BZ_LOOP(exit);
    BZ_LABEL(range_error, 3);  // move.l #256,errno(a6) ; tst.l d4 ; beq.s positive_error
    guest_wl(bz::static_addr(L::errno_static), alu_logic<32>(256));
    alu_tst<32>(cpu.d[4]);
    if (cc_eq()) goto positive_error;
    BZ_LABEL(negative_error, 2);  // move.l #$80000000,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0x80000000);
    BZ_LOOP(exit);
    BZ_LABEL(positive_error, 2);  // move.l #$7fffffff,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0x7fffffff);
    BZ_LOOP(exit);
}

// atoi: strtol(s, 0, 10).
#define ATOI_LABELS(X) X(start, 0x00) X(after_convert, 0x0c)
BZ_SHARED_BODY(atoi, ATOI_LABELS) {
    BZ_ENTRY(ATOI_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; pea (10).w ; moveq #0,d1 ; bsr.s strtol
    bz::link(5, 0);
    guest_push32(10);
    cpu.d[1] = alu_logic<32>(0);
    BZ_CALL(L::strtol, L::strtol_pc, after_convert);
    BZ_LABEL(after_convert, 3);  // addq.l #4,a7 ; unlk a5 ; rts
    cpu.a[7] += 4;
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace libc

namespace game {
BZ_SHARED_ROUTINE(strcmp, "strcmp", 0x119038, libc::strcmp, libc::game_lib)
BZ_SHARED_ROUTINE(strlen, "strlen", 0x1190ac, libc::strlen, libc::game_lib)
BZ_SHARED_ROUTINE(strcpy, "strcpy", 0x1190ca, libc::strcpy, libc::game_lib)
BZ_SHARED_ROUTINE(atoi, "atoi", 0x119204, libc::atoi, libc::game_lib)
BZ_SHARED_ROUTINE(strtol, "strtol", 0x119226, libc::strtol, libc::game_lib)
BZ_SHARED_ROUTINE(strtoul, "strtoul", 0x1192cc, libc::strtoul, libc::game_lib)
}  // namespace game

namespace bumper {
BZ_SHARED_ROUTINE(strcmp, "strcmp", 0x0e1998, libc::strcmp, libc::bumper_lib)
BZ_SHARED_ROUTINE(strlen, "strlen", 0x0e1a0c, libc::strlen, libc::bumper_lib)
BZ_SHARED_ROUTINE(strcpy, "strcpy", 0x0e1a2a, libc::strcpy, libc::bumper_lib)
BZ_SHARED_ROUTINE(atoi, "atoi", 0x0e1a7a, libc::atoi, libc::bumper_lib)
BZ_SHARED_ROUTINE(strtol, "strtol", 0x0e1a9c, libc::strtol, libc::bumper_lib)
BZ_SHARED_ROUTINE(strtoul, "strtoul", 0x0e1b42, libc::strtoul, libc::bumper_lib)
}  // namespace bumper

namespace game {

using libc::copy_byte;
constexpr uint32_t STRCPY_LOOP = 0x1190d0, STRCPY_EXIT = 0x1190e0;
constexpr uint32_t STRCPY_LOOP_LABELS[] = {0x1190d0, 0x1190d4, 0x1190d8, 0x1190dc, 0x1190e0};

// strcat: finds the destination's terminator, then runs on into strcpy's copy loop and exit
// (its frame is strcpy's), so it also accepts strcpy's loop labels.
#define STRCAT_LABELS(X) \
    X(start, 0x1190e6) X(find_end, 0x1190ec) X(append, 0x1190f0) X(second, 0x1190f6) X(third, 0x1190fa) \
    X(fourth, 0x1190fe) X(finish, 0x119102)
BZ_ROUTINE(strcat, "strcat", STRCAT_LABELS) {
    if (bz::has_label(STRCPY_LOOP_LABELS, 5, pc)) return strcpy(pc);
    BZ_ENTRY(STRCAT_LABELS);
    BZ_LABEL(start, 3);  // movem.l a0-a1,-(a7) ; movea.l d0,a0 ; movea.l d1,a1
    bz::movem_push(0x0300);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
    BZ_LABEL(find_end, 2);  // tst.b (a0)+ ; bne.s find_end
    alu_tst<8>(guest_rb(cpu.a[0]++));
    if (cc_ne()) BZ_LOOP(find_end);
    BZ_LABEL(append, 3);  // subq.l #1,a0 ; move.b (a1)+,(a0)+ ; beq.s strcpy's exit
    cpu.a[0] -= 1;
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_eq()) goto to_exit;
    BZ_LABEL(second, 2);
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_eq()) goto to_exit;
    BZ_LABEL(third, 2);
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_eq()) goto to_exit;
    BZ_LABEL(fourth, 2);  // move.b (a1)+,(a0)+ ; bne.s strcpy's loop
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_ne()) {
        if (bz::yield_due()) return STRCPY_LOOP;
        return strcpy(STRCPY_LOOP);
    }
    BZ_LABEL(finish, 1);  // bra.s strcpy's exit
to_exit:
    if (bz::yield_due()) return STRCPY_EXIT;
    return strcpy(STRCPY_EXIT);
}

// strhcpy: copies up to and including the first byte with bit 7 set, clears that bit and
// adds a terminator.
#define STRHCPY_LABELS(X) X(start, 0x119104) X(loop, 0x11910a) X(finish, 0x11910e)
BZ_ROUTINE(strhcpy, "strhcpy", STRHCPY_LABELS) {
    BZ_ENTRY(STRHCPY_LABELS);
    BZ_LABEL(start, 3);  // movem.l a0-a1,-(a7) ; movea.l d0,a0 ; movea.l d1,a1
    bz::movem_push(0x0300);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
    BZ_LABEL(loop, 2);  // move.b (a1)+,(a0)+ ; bpl.s loop
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_pl()) BZ_LOOP(loop);
    BZ_LABEL(finish, 4);  // clr.b (a0) ; bclr #7,-1(a0) ; movem.l (a7)+,a0-a1 ; rts
    guest_wb(cpu.a[0], alu_logic<8>(0));
    cpu.z = !(guest_rb(cpu.a[0] - 1) & 0x80);
    guest_wb(cpu.a[0] - 1, guest_rb(cpu.a[0] - 1) & 0x7f);
    bz::movem_pop(0x0300);
    BZ_RTS();
}

// strncpy: copies while n > 0 (signed) and stops after a terminator; pads with 0 bytes
// while n remains. A source of n bytes or more gets no terminator.
#define STRNCPY_LABELS(X) X(start, 0x11911a) X(copy, 0x11912c) X(copied_end, 0x119130) X(copy_test, 0x119132) \
    X(pad_test, 0x119136) X(pad, 0x11913a) X(exit, 0x119140)
BZ_ROUTINE(strncpy, "strncpy", STRNCPY_LABELS) {
    BZ_ENTRY(STRNCPY_LABELS);
    // link a5,#0 ; movem.l d1/a0-a1,-(a7) ; movea.l d0,a0 ; movea.l d1,a1 ; move.l 8(a5),d1 ;
    // bra.s copy_test
    BZ_LABEL(start, 6);
    bz::open_frame(0, 0x0302);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    goto copy_test;
    BZ_LABEL(copy, 3);  // subq.l #1,d1 ; move.b (a1)+,(a0)+ ; bne.s copy_test
    cpu.d[1] = alu_sub<32>(cpu.d[1], 1);
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_ne()) goto copy_test;
    BZ_LABEL(copied_end, 1);  // bra.s pad_test
    goto pad_test;
    BZ_LABEL(copy_test, 2);  // tst.l d1 ; bgt.s copy
    alu_tst<32>(cpu.d[1]);
    if (cc_gt()) BZ_LOOP(copy);
    BZ_LABEL(pad_test, 2);  // tst.l d1 ; ble.s exit
    alu_tst<32>(cpu.d[1]);
    if (cc_le()) goto exit;
    BZ_LABEL(pad, 3);  // clr.b (a0)+ ; subq.l #1,d1 ; bra.s pad_test
    guest_wb(cpu.a[0]++, alu_logic<8>(0));
    cpu.d[1] = alu_sub<32>(cpu.d[1], 1);
    BZ_LOOP(pad_test);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/a0-a1 ; unlk a5 ; rts
    bz::close_frame(0x0302);
    BZ_RTS();
}

// strncmp: at most n bytes; the first difference is returned as the difference of the
// two bytes taken as signed bytes.
#define STRNCMP_LABELS(X) X(start, 0x119148) X(loop, 0x11915a) X(differ, 0x119164) X(same, 0x119170) \
    X(next, 0x119174) X(ended, 0x119176) X(count, 0x11917a) X(ran_out, 0x11917e) X(exit, 0x119180)
BZ_ROUTINE(strncmp, "strncmp", STRNCMP_LABELS) {
    BZ_ENTRY(STRNCMP_LABELS);
    // link a5,#0 ; movem.l d1-d2/a0-a1,-(a7) ; movea.l d0,a0 ; movea.l d1,a1 ; move.l 8(a5),d2 ;
    // bra.s count
    BZ_LABEL(start, 6);
    bz::open_frame(0, 0x0306);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
    cpu.d[2] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    goto count;
    BZ_LABEL(loop, 5);  // subq.l #1,d2 ; move.b (a0)+,d0 ; move.b (a1)+,d1 ; cmp.b d1,d0 ; beq.s same
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[0]++)));
    set_byte(cpu.d[1], alu_logic<8>(guest_rb(cpu.a[1]++)));
    alu_cmp<8>(cpu.d[0], cpu.d[1]);
    if (cc_eq()) goto same;
    BZ_LABEL(differ, 6);  // ext.w d0 ; ext.l d0 ; ext.w d1 ; ext.l d1 ; sub.l d1,d0 ; bra.s exit
    cpu.d[0] = alu_ext_l(alu_ext_w(cpu.d[0]));
    cpu.d[1] = alu_ext_l(alu_ext_w(cpu.d[1]));
    cpu.d[0] = alu_sub<32>(cpu.d[0], cpu.d[1]);
    goto exit;
    BZ_LABEL(same, 2);  // tst.b d0 ; beq.s ended
    alu_tst<8>(cpu.d[0]);
    if (cc_eq()) goto ended;
    BZ_LABEL(next, 1);  // bra.s count
    goto count;
    BZ_LABEL(ended, 2);  // moveq #0,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0);
    goto exit;
    BZ_LABEL(count, 2);  // tst.l d2 ; bgt.s loop
    alu_tst<32>(cpu.d[2]);
    if (cc_gt()) BZ_LOOP(loop);
    BZ_LABEL(ran_out, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1-d2/a0-a1 ; unlk a5 ; rts
    bz::close_frame(0x0306);
    BZ_RTS();
}

// strncat: appends at most n bytes of the source and always ends the result with a 0.
#define STRNCAT_LABELS(X) X(start, 0x11918a) X(find_end, 0x11919c) X(found_end, 0x1191a0) X(copy, 0x1191a2) \
    X(copied_end, 0x1191a6) X(count, 0x1191a8) X(terminate, 0x1191ac) X(exit, 0x1191ae)
BZ_ROUTINE(strncat, "strncat", STRNCAT_LABELS) {
    BZ_ENTRY(STRNCAT_LABELS);
    // link a5,#0 ; movem.l d1/a0-a1,-(a7) ; movea.l d0,a0 ; movea.l d1,a1 ; move.l 8(a5),d1
    BZ_LABEL(start, 5);
    bz::open_frame(0, 0x0302);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    BZ_LABEL(find_end, 2);  // tst.b (a0)+ ; bne.s find_end
    alu_tst<8>(guest_rb(cpu.a[0]++));
    if (cc_ne()) BZ_LOOP(find_end);
    BZ_LABEL(found_end, 2);  // subq.l #1,a0 ; bra.s count
    cpu.a[0] -= 1;
    goto count;
    BZ_LABEL(copy, 2);  // move.b (a1)+,(a0)+ ; bne.s count
    copy_byte(cpu.a[0], cpu.a[1]);
    if (cc_ne()) goto count;
    BZ_LABEL(copied_end, 1);  // bra.s exit
    goto exit;
    BZ_LABEL(count, 2);  // subq.l #1,d1 ; bge.s copy
    cpu.d[1] = alu_sub<32>(cpu.d[1], 1);
    if (cc_ge()) BZ_LOOP(copy);
    BZ_LABEL(terminate, 1);  // clr.b (a0)
    guest_wb(cpu.a[0], alu_logic<8>(0));
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/a0-a1 ; unlk a5 ; rts
    bz::close_frame(0x0302);
    BZ_RTS();
}

// index: the first byte equal to the low byte of D1, compared before the end test, so a
// 0 finds the terminator; 0 when there is none.
#define INDEX_LABELS(X) X(start, 0x1191bc) X(loop, 0x1191c8) X(end_test, 0x1191ce) X(not_found, 0x1191d2) \
    X(found, 0x1191d6) X(exit, 0x1191da)
BZ_ROUTINE(index, "index", INDEX_LABELS) {
    BZ_ENTRY(INDEX_LABELS);
    BZ_LABEL(start, 2);  // move.l a0,-(a7) ; movea.l d0,a0
    guest_push32(cpu.a[0]);
    cpu.a[0] = cpu.d[0];
    BZ_LABEL(loop, 3);  // move.b (a0)+,d0 ; cmp.b d1,d0 ; beq.s found
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[0]++)));
    alu_cmp<8>(cpu.d[0], cpu.d[1]);
    if (cc_eq()) goto found;
    BZ_LABEL(end_test, 2);  // tst.b d0 ; bne.s loop
    alu_tst<8>(cpu.d[0]);
    if (cc_ne()) BZ_LOOP(loop);
    BZ_LABEL(not_found, 2);  // moveq #0,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0);
    goto exit;
    BZ_LABEL(found, 2);  // move.l a0,d0 ; subq.l #1,d0
    cpu.d[0] = alu_sub<32>(cpu.a[0], 1);
    BZ_LABEL(exit, 2);  // movea.l (a7)+,a0 ; rts
    cpu.a[0] = guest_pop32();
    BZ_RTS();
}

// rindex: the last such byte, the terminator included when D1's low byte is 0.
#define RINDEX_LABELS(X) X(start, 0x1191e0) X(loop, 0x1191ee) X(remember, 0x1191f4) X(end_test, 0x1191f8) \
    X(exit, 0x1191fc)
BZ_ROUTINE(rindex, "rindex", RINDEX_LABELS) {
    BZ_ENTRY(RINDEX_LABELS);
    BZ_LABEL(start, 3);  // movem.l a0-a1,-(a7) ; movea.l d0,a0 ; suba.l a1,a1
    bz::movem_push(0x0300);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = 0;
    BZ_LABEL(loop, 3);  // move.b (a0)+,d0 ; cmp.b d1,d0 ; bne.s end_test
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[0]++)));
    alu_cmp<8>(cpu.d[0], cpu.d[1]);
    if (cc_ne()) goto end_test;
    BZ_LABEL(remember, 1);  // lea -1(a0),a1
    cpu.a[1] = cpu.a[0] - 1;
    BZ_LABEL(end_test, 2);  // tst.b d0 ; bne.s loop
    alu_tst<8>(cpu.d[0]);
    if (cc_ne()) BZ_LOOP(loop);
    BZ_LABEL(exit, 3);  // move.l a1,d0 ; movem.l (a7)+,a0-a1 ; rts
    cpu.d[0] = alu_logic<32>(cpu.a[1]);
    bz::movem_pop(0x0300);
    BZ_RTS();
}

}  // namespace game
