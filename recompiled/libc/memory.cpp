// Block copy and fill, and the two case conversions. memcpy moves overlapping blocks
// correctly; both block routines favour long moves and leave bytes to the edges.
#include "recompiled/libc/libc.h"

namespace libc {

// memset: D0 destination, D1 fill byte, stacked long n; D0 returns the destination.
// Short fills go byte by byte, medium ones by longs, long ones 32 bytes per multi-register
// store working down from the end of the 32-byte blocks.
#define MEMSET_LABELS(X) X(start, 0x00) X(short_fill, 0x16) X(short_loop, 0x18) X(short_test, 0x1a) \
    X(short_done, 0x1e) X(long_fill, 0x20) X(odd_byte, 0x2e) X(test_word, 0x32) X(odd_word, 0x38) X(pattern, 0x3c) \
    X(tail, 0x4a) X(tail_loop, 0x50) X(tail_test, 0x52) X(tail_word_test, 0x56) X(tail_word, 0x5c) \
    X(tail_byte_test, 0x5e) X(tail_byte, 0x64) X(exit, 0x66) X(blocks, 0x6e) X(block_loop, 0x8e) X(block_test, 0x92) \
    X(block_high, 0x96) X(blocks_done, 0x9e)
BZ_SHARED_BODY(memset, MEMSET_LABELS) {
    BZ_ENTRY(MEMSET_LABELS);
    BZ_LABEL(start, 6);  // link a5,#0 ; movem.l d0/d2/a0,-(a7) ; movea.l d0,a0 ; move.l 8(a5),d2 ; cmpi.l #12,d2 ; bcc.s
    bz::open_frame(0, 0x0105);
    cpu.a[0] = cpu.d[0];
    cpu.d[2] = guest_rl(cpu.a[5] + 8);
    alu_cmp<32>(cpu.d[2], 12);
    if (cc_cc()) goto long_fill;
    BZ_LABEL(short_fill, 1);  // bra.s short_test
    goto short_test;
    BZ_LABEL(short_loop, 1);  // move.b d1,(a0)+
    guest_wb(cpu.a[0]++, alu_logic<8>(cpu.d[1]));
    BZ_LABEL(short_test, 2);  // subq.l #1,d2 ; bcc.s short_loop
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    if (cc_cc()) BZ_LOOP(short_loop);
    BZ_LABEL(short_done, 1);  // bra.s exit
    goto exit;
    BZ_LABEL(long_fill, 6);  // move.b d1,d0 ; lsl.w #8,d1 ; move.b d0,d1 ; move.w a0,d0 ; btst #0,d0 ; beq.s
    set_byte(cpu.d[0], cpu.d[1]);
    set_word(cpu.d[1], op_lsl_w(cpu.d[1], 8));
    set_byte(cpu.d[1], alu_logic<8>(cpu.d[0]));
    set_word(cpu.d[0], alu_logic<16>(cpu.a[0]));
    cpu.z = !(cpu.d[0] & 1);
    if (cc_eq()) goto test_word;
    BZ_LABEL(odd_byte, 2);  // move.b d1,(a0)+ ; subq.l #1,d2
    guest_wb(cpu.a[0]++, alu_logic<8>(cpu.d[1]));
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    BZ_LABEL(test_word, 2);  // btst #1,d0 ; beq.s (bit 1 of the destination as passed)
    cpu.z = !(cpu.d[0] & 2);
    if (cc_eq()) goto pattern;
    BZ_LABEL(odd_word, 2);  // move.w d1,(a0)+ ; subq.l #2,d2
    guest_ww(cpu.a[0], alu_logic<16>(cpu.d[1]));
    cpu.a[0] += 2;
    cpu.d[2] = alu_sub<32>(cpu.d[2], 2);
    BZ_LABEL(pattern, 5);  // move.w d1,d0 ; swap d1 ; move.w d0,d1 ; cmpi.l #96,d2 ; bcc.s blocks
    set_word(cpu.d[0], cpu.d[1]);
    cpu.d[1] = cpu.d[1] >> 16 | cpu.d[1] << 16;
    set_word(cpu.d[1], cpu.d[0]);
    alu_cmp<32>(cpu.d[2], 96);
    if (cc_cc()) goto blocks;
    BZ_LABEL(tail, 3);  // move.l d2,d0 ; lsr.l #2,d0 ; bra.s tail_test
    cpu.d[0] = op_lsr_l(cpu.d[2], 2);
    goto tail_test;
    BZ_LABEL(tail_loop, 1);  // move.l d1,(a0)+
    guest_wl(cpu.a[0], alu_logic<32>(cpu.d[1]));
    cpu.a[0] += 4;
    BZ_LABEL(tail_test, 2);  // subq.l #1,d0 ; bcc.s tail_loop
    cpu.d[0] = alu_sub<32>(cpu.d[0], 1);
    if (cc_cc()) BZ_LOOP(tail_loop);
    BZ_LABEL(tail_word_test, 2);  // btst #1,d2 ; beq.s
    cpu.z = !(cpu.d[2] & 2);
    if (cc_eq()) goto tail_byte_test;
    BZ_LABEL(tail_word, 1);  // move.w d1,(a0)+
    guest_ww(cpu.a[0], alu_logic<16>(cpu.d[1]));
    cpu.a[0] += 2;
    BZ_LABEL(tail_byte_test, 2);  // btst #0,d2 ; beq.s exit
    cpu.z = !(cpu.d[2] & 1);
    if (cc_eq()) goto exit;
    BZ_LABEL(tail_byte, 1);  // move.b d1,(a0)+
    guest_wb(cpu.a[0]++, alu_logic<8>(cpu.d[1]));
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d0/d2/a0 ; unlk a5 ; rts
    bz::close_frame(0x0105);
    BZ_RTS();
    // move.l d2,d0 ; andi.l #-32,d0 ; adda.l d0,a0 ; lsr.l #5,d0 ; movem.l d3-d7/a0-a2,-(a7) ;
    // move.l d1,d3 ... d7 ; movea.l d1,a1 ; movea.l d1,a2 ; bra.s block_test
    BZ_LABEL(blocks, 13);
    cpu.d[0] = alu_logic<32>(cpu.d[2] & ~31u);
    cpu.a[0] += cpu.d[0];
    cpu.d[0] = op_lsr_l(cpu.d[0], 5);
    bz::movem_push(0x07f8);
    for (int r = 3; r <= 7; r++) cpu.d[r] = alu_logic<32>(cpu.d[1]);
    cpu.a[1] = cpu.a[2] = cpu.d[1];
    goto block_test;
    BZ_LABEL(block_loop, 1);  // movem.l d1/d3-d7/a1-a2,-(a0)
    cpu.a[0] -= 32;
    bz::movem_store(cpu.a[0], 0x06fa);
    BZ_LABEL(block_test, 1);  // dbra d0,block_loop
    set_word(cpu.d[0], cpu.d[0] - 1);
    if (uint16_t(cpu.d[0]) != 0xFFFF) BZ_LOOP(block_loop);
    BZ_LABEL(block_high, 2);  // sub.l #$10000,d0 ; bcc.s block_loop
    cpu.d[0] = alu_sub<32>(cpu.d[0], 0x10000);
    if (cc_cc()) BZ_LOOP(block_loop);
    BZ_LABEL(blocks_done, 3);  // movem.l (a7)+,d3-d7/a0-a2 ; andi.l #31,d2 ; bra.s tail
    bz::movem_pop(0x07f8);
    cpu.d[2] = alu_logic<32>(cpu.d[2] & 31);
    BZ_LOOP(tail);
}

// toupper and tolower: the class table decides; the letter's case bit is then cleared
// (with everything above bit 7) or set. D1 and A0 are kept.
struct to_upper {
    static constexpr uint8_t letter_class = CT_LOWER;
    static uint32_t convert(uint32_t c) { return c & 0xdf; }
};
struct to_lower {
    static constexpr uint8_t letter_class = CT_UPPER;
    static uint32_t convert(uint32_t c) { return c | 0x20; }
};
#define CASE_CONVERT_LABELS(X) X(start, 0x00) X(convert, 0x16) X(unchanged, 0x20) X(exit, 0x22)
BZ_SHARED_BODY(case_convert, CASE_CONVERT_LABELS) {
    BZ_ENTRY(CASE_CONVERT_LABELS);
    // link a5,#0 ; movem.l d1/a0,-(a7) ; lea ctype(a6),a0 ; move.b 0(a0,d0.l),d1 ; btst #n,d1 ; beq.s
    BZ_LABEL(start, 6);
    bz::open_frame(0, 0x0102);
    cpu.a[0] = bz::static_addr(game_lib::ctype_static);
    set_byte(cpu.d[1], alu_logic<8>(guest_rb(cpu.a[0] + cpu.d[0])));
    cpu.z = !(cpu.d[1] & L::letter_class);
    if (cc_eq()) goto unchanged;
    BZ_LABEL(convert, 3);  // move.l d0,d1 ; andi.l #$df,d1 (or ori.l #$20,d1) ; bra.s exit
    cpu.d[1] = alu_logic<32>(L::convert(cpu.d[0]));
    goto exit;
    BZ_LABEL(unchanged, 1);  // move.l d0,d1
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    BZ_LABEL(exit, 4);  // move.l d1,d0 ; movem.l (a7)+,d1/a0 ; unlk a5 ; rts
    cpu.d[0] = alu_logic<32>(cpu.d[1]);
    bz::close_frame(0x0102);
    BZ_RTS();
}

}  // namespace libc

namespace game {

// memcpy: D0 destination, D1 source, stacked long n; a memory move. D0-D2 and A0-A2 kept.
#define MEMCPY_LABELS(X) X(start, 0x119b14) X(copy, 0x119b22) X(exit, 0x119b28)
BZ_ROUTINE(memcpy, "memcpy", MEMCPY_LABELS) {
    BZ_ENTRY(MEMCPY_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d2/a0-a2,-(a7) ; move.l 8(a5),d2 ; beq.s exit
    bz::open_frame(0, 0x0707);
    cpu.d[2] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    if (cc_eq()) goto exit;
    BZ_LABEL(copy, 3);  // movea.l d0,a0 ; movea.l d1,a2 ; bsr.s memcpy_general
    cpu.a[0] = cpu.d[0];
    cpu.a[2] = cpu.d[1];
    BZ_CALL(memcpy_general, 0x119b32, exit);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d0-d2/a0-a2 ; unlk a5 ; rts
    bz::close_frame(0x0707);
    BZ_RTS();
}

// memcpy_general: A0 destination, A2 source, D2 n > 0; upward when the destination is at
// or below the source, else downward from the ends. Its byte loops and downward half lie
// beside the word-and-long loops.
#define MEMCPY_GENERAL_LABELS(X) X(start, 0x119b32) X(direction, 0x119b36) X(up, 0x119b38) \
    X(up_odd_source, 0x119b40) X(up_parity, 0x119b46) X(up_words, 0x119b4e) X(up_jump, 0x119b52) \
    X(up_call, 0x119b54) X(up_last_byte, 0x119b56) X(up_bytes, 0x119b76) X(up_byte_loop, 0x119b7c) \
    X(up_byte_high, 0x119b82) X(done, 0x119b86) X(down, 0x119b88) X(down_odd_source, 0x119b92) \
    X(down_parity, 0x119b98) X(down_words, 0x119b9e) X(down_jump, 0x119ba2) X(down_call, 0x119bbe) \
    X(down_last_byte, 0x119bc0) X(down_bytes, 0x119bc4) X(down_byte_loop, 0x119bc6) X(down_byte_high, 0x119bc8) \
    X(down_done, 0x119bca)
BZ_ROUTINE(memcpy_general, "memcpy_general", MEMCPY_GENERAL_LABELS) {
    BZ_ENTRY(MEMCPY_GENERAL_LABELS);
    BZ_LABEL(start, 2);  // cmpa.l a2,a0 ; beq.s done
    alu_cmp<32>(cpu.a[0], cpu.a[2]);
    if (cc_eq()) goto done;
    BZ_LABEL(direction, 1);  // bhi.s down
    if (cc_hi()) goto down;
    BZ_LABEL(up, 3);  // move.w a2,d0 ; btst #0,d0 ; beq.s up_parity
    set_word(cpu.d[0], alu_logic<16>(cpu.a[2]));
    cpu.z = !(cpu.d[0] & 1);
    if (cc_eq()) goto up_parity;
    BZ_LABEL(up_odd_source, 3);  // move.b (a2)+,(a0)+ ; subq.l #1,d2 ; beq.s done
    guest_wb(cpu.a[0]++, alu_logic<8>(guest_rb(cpu.a[2]++)));
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    if (cc_eq()) goto done;
    BZ_LABEL(up_parity, 3);  // move.w a0,d0 ; btst #0,d0 ; bne.s up_bytes
    set_word(cpu.d[0], alu_logic<16>(cpu.a[0]));
    cpu.z = !(cpu.d[0] & 1);
    if (cc_ne()) goto up_bytes;
    BZ_LABEL(up_words, 2);  // lsr.l #1,d2 ; bcs.s up_call
    cpu.d[2] = op_lsr_l(cpu.d[2], 1);
    if (cc_cs()) goto up_call;
    BZ_LABEL(up_jump, 1);  // bra memcpy_longs_up
    return memcpy_longs_up(0x119b5a);
    BZ_LABEL(up_call, 1);  // bsr memcpy_longs_up
    BZ_CALL(memcpy_longs_up, 0x119b5a, up_last_byte);
    BZ_LABEL(up_last_byte, 2);  // move.b (a2)+,(a0)+ ; bra.s done
    guest_wb(cpu.a[0]++, alu_logic<8>(guest_rb(cpu.a[2]++)));
    goto done;
    BZ_LABEL(up_bytes, 3);  // subq.l #1,d2 ; move.l d2,d1 ; swap d1
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    cpu.d[1] = cpu.d[2] >> 16 | cpu.d[2] << 16;
    BZ_LABEL(up_byte_loop, 2);  // move.b (a2)+,(a0)+ ; dbra d2,up_byte_loop
    guest_wb(cpu.a[0]++, alu_logic<8>(guest_rb(cpu.a[2]++)));
    set_word(cpu.d[2], cpu.d[2] - 1);
    if (uint16_t(cpu.d[2]) != 0xFFFF) BZ_LOOP(up_byte_loop);
    BZ_LABEL(up_byte_high, 1);  // dbra d1,up_byte_loop
    set_word(cpu.d[1], cpu.d[1] - 1);
    if (uint16_t(cpu.d[1]) != 0xFFFF) BZ_LOOP(up_byte_loop);
    BZ_LABEL(done, 1);  // rts
    BZ_RTS();
    BZ_LABEL(down, 5);  // adda.l d2,a0 ; adda.l d2,a2 ; move.w a2,d0 ; btst #0,d0 ; beq.s down_parity
    cpu.a[0] += cpu.d[2];
    cpu.a[2] += cpu.d[2];
    set_word(cpu.d[0], alu_logic<16>(cpu.a[2]));
    cpu.z = !(cpu.d[0] & 1);
    if (cc_eq()) goto down_parity;
    BZ_LABEL(down_odd_source, 3);  // move.b -(a2),-(a0) ; subq.l #1,d2 ; beq.s done
    guest_wb(--cpu.a[0], alu_logic<8>(guest_rb(--cpu.a[2])));
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    if (cc_eq()) BZ_LOOP(done);
    BZ_LABEL(down_parity, 3);  // move.w a0,d0 ; btst #0,d0 ; bne.s down_bytes
    set_word(cpu.d[0], alu_logic<16>(cpu.a[0]));
    cpu.z = !(cpu.d[0] & 1);
    if (cc_ne()) goto down_bytes;
    BZ_LABEL(down_words, 2);  // lsr.l #1,d2 ; bcs.s down_call
    cpu.d[2] = op_lsr_l(cpu.d[2], 1);
    if (cc_cs()) goto down_call;
    BZ_LABEL(down_jump, 1);  // bra.s memcpy_longs_down
    return memcpy_longs_down(0x119ba4);
    BZ_LABEL(down_call, 1);  // bsr.s memcpy_longs_down
    BZ_CALL(memcpy_longs_down, 0x119ba4, down_last_byte);
    BZ_LABEL(down_last_byte, 2);  // move.b -(a2),-(a0) ; rts
    guest_wb(--cpu.a[0], alu_logic<8>(guest_rb(--cpu.a[2])));
    BZ_RTS();
    BZ_LABEL(down_bytes, 3);  // subq.l #1,d2 ; move.l d2,d1 ; swap d1
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    cpu.d[1] = cpu.d[2] >> 16 | cpu.d[2] << 16;
    BZ_LABEL(down_byte_loop, 2);  // move.b -(a2),-(a0) ; dbra d2,down_byte_loop
    guest_wb(--cpu.a[0], alu_logic<8>(guest_rb(--cpu.a[2])));
    set_word(cpu.d[2], cpu.d[2] - 1);
    if (uint16_t(cpu.d[2]) != 0xFFFF) BZ_LOOP(down_byte_loop);
    BZ_LABEL(down_byte_high, 1);  // dbra d1,down_byte_loop
    set_word(cpu.d[1], cpu.d[1] - 1);
    if (uint16_t(cpu.d[1]) != 0xFFFF) BZ_LOOP(down_byte_loop);
    BZ_LABEL(down_done, 1);  // rts
    BZ_RTS();
}
}  // namespace game

namespace libc {

// The word-and-long loops: D2 = number of 16-bit words. One odd word first, then longs with
// a 16-bit dbra count whose high half is counted down separately; D2 ends as 0.
struct upward {
    static uint32_t word(uint32_t& dst, uint32_t& src) {
        uint32_t v = guest_rw(src);
        guest_ww(dst, v);
        src += 2, dst += 2;
        return v;
    }
    static uint32_t lng(uint32_t& dst, uint32_t& src) {
        uint32_t v = guest_rl(src);
        guest_wl(dst, v);
        src += 4, dst += 4;
        return v;
    }
};
struct downward {
    static uint32_t word(uint32_t& dst, uint32_t& src) {
        src -= 2, dst -= 2;
        uint32_t v = guest_rw(src);
        guest_ww(dst, v);
        return v;
    }
    static uint32_t lng(uint32_t& dst, uint32_t& src) {
        src -= 4, dst -= 4;
        uint32_t v = guest_rl(src);
        guest_wl(dst, v);
        return v;
    }
};
#define MEMCPY_LONGS_LABELS(X) X(start, 0x00) X(odd_word, 0x04) X(count, 0x06) X(long_loop, 0x0a) X(high_half, 0x10) \
    X(exit, 0x18)
BZ_SHARED_BODY(memcpy_longs, MEMCPY_LONGS_LABELS) {
    BZ_ENTRY(MEMCPY_LONGS_LABELS);
    BZ_LABEL(start, 2);  // lsr.l #1,d2 ; bcc.s count
    cpu.d[2] = op_lsr_l(cpu.d[2], 1);
    if (cc_cc()) goto count;
    BZ_LABEL(odd_word, 1);  // move.w (a2)+,(a0)+   (move.w -(a2),-(a0) downward)
    alu_logic<16>(L::word(cpu.a[0], cpu.a[2]));
    BZ_LABEL(count, 2);  // subq.l #1,d2 ; bcs.s exit
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    if (cc_cs()) goto exit;
    BZ_LABEL(long_loop, 2);  // move.l (a2)+,(a0)+ ; dbra d2,long_loop
    alu_logic<32>(L::lng(cpu.a[0], cpu.a[2]));
    set_word(cpu.d[2], cpu.d[2] - 1);
    if (uint16_t(cpu.d[2]) != 0xFFFF) BZ_LOOP(long_loop);
    BZ_LABEL(high_half, 2);  // sub.l #$10000,d2 ; bcc.s long_loop
    cpu.d[2] = alu_sub<32>(cpu.d[2], 0x10000);
    if (cc_cc()) BZ_LOOP(long_loop);
    BZ_LABEL(exit, 2);  // moveq #0,d2 ; rts
    cpu.d[2] = alu_logic<32>(0);
    BZ_RTS();
}

}  // namespace libc

namespace game {
BZ_SHARED_ROUTINE(memcpy_longs_up, "memcpy_longs_up", 0x119b5a, libc::memcpy_longs, libc::upward)
BZ_SHARED_ROUTINE(memcpy_longs_down, "memcpy_longs_down", 0x119ba4, libc::memcpy_longs, libc::downward)
BZ_SHARED_ROUTINE(toupper, "toupper", 0x119bcc, libc::case_convert, libc::to_upper)
BZ_SHARED_ROUTINE(tolower, "tolower", 0x119bfa, libc::case_convert, libc::to_lower)
BZ_SHARED_ROUTINE(memset, "memset", 0x119c26, libc::memset, libc::game_lib)
}  // namespace game

namespace bumper {
BZ_SHARED_ROUTINE(memset, "memset", 0x0e249c, libc::memset, libc::bumper_lib)
}  // namespace bumper
