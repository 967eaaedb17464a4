// Block copy and fill, and the two case conversions. memcpy moves overlapping blocks
// correctly; both block routines favour long moves and leave bytes to the edges.
#include "recompiled/libc/libc.h"

namespace libc {

// memset: D0 destination, D1 fill byte, stacked long n; D0 returns the destination.
// Short fills go byte by byte, medium ones by longs, long ones 32 bytes per multi-register
// store working down from the end of the 32-byte blocks.
BZ_SHARED_BODY(memset, 0x16, 0x18, 0x1a, 0x1e, 0x20, 0x2e, 0x32, 0x38, 0x3c, 0x4a, 0x50, 0x52, 0x56, 0x5c, 0x5e,
               0x64, 0x66, 0x6e, 0x8e, 0x92, 0x96, 0x9e) {
    BZ_ENTRY_REL {
    case 0x00: goto start;
    case 0x16: goto short_fill;
    case 0x18: goto short_loop;
    case 0x1a: goto short_test;
    case 0x1e: goto short_done;
    case 0x20: goto long_fill;
    case 0x2e: goto odd_byte;
    case 0x32: goto test_word;
    case 0x38: goto odd_word;
    case 0x3c: goto pattern;
    case 0x4a: goto tail;
    case 0x50: goto tail_loop;
    case 0x52: goto tail_test;
    case 0x56: goto tail_word_test;
    case 0x5c: goto tail_word;
    case 0x5e: goto tail_byte_test;
    case 0x64: goto tail_byte;
    case 0x66: goto exit;
    case 0x6e: goto blocks;
    case 0x8e: goto block_loop;
    case 0x92: goto block_test;
    case 0x96: goto block_high;
    case 0x9e: goto blocks_done;
    }
start:
    BZ_BLOCK(6);  // link a5,#0 ; movem.l d0/d2/a0,-(a7) ; movea.l d0,a0 ; move.l 8(a5),d2 ; cmpi.l #12,d2 ; bcc.s
    bz::open_frame(0, 0x0105);
    cpu.a[0] = cpu.d[0];
    cpu.d[2] = guest_rl(cpu.a[5] + 8);
    alu_cmp<32>(cpu.d[2], 12);
    if (cc_cc()) goto long_fill;
short_fill:
    BZ_BLOCK(1);  // bra.s short_test
    goto short_test;
short_loop:
    BZ_BLOCK(1);  // move.b d1,(a0)+
    guest_wb(cpu.a[0]++, alu_logic<8>(cpu.d[1]));
short_test:
    BZ_BLOCK(2);  // subq.l #1,d2 ; bcc.s short_loop
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    if (cc_cc()) BZ_LOOP(BZ_AT(0x18), short_loop);
short_done:
    BZ_BLOCK(1);  // bra.s exit
    goto exit;
long_fill:
    BZ_BLOCK(6);  // move.b d1,d0 ; lsl.w #8,d1 ; move.b d0,d1 ; move.w a0,d0 ; btst #0,d0 ; beq.s
    set_byte(cpu.d[0], cpu.d[1]);
    set_word(cpu.d[1], op_lsl_w(cpu.d[1], 8));
    set_byte(cpu.d[1], alu_logic<8>(cpu.d[0]));
    set_word(cpu.d[0], alu_logic<16>(cpu.a[0]));
    cpu.z = !(cpu.d[0] & 1);
    if (cc_eq()) goto test_word;
odd_byte:
    BZ_BLOCK(2);  // move.b d1,(a0)+ ; subq.l #1,d2
    guest_wb(cpu.a[0]++, alu_logic<8>(cpu.d[1]));
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
test_word:
    BZ_BLOCK(2);  // btst #1,d0 ; beq.s (bit 1 of the destination as passed)
    cpu.z = !(cpu.d[0] & 2);
    if (cc_eq()) goto pattern;
odd_word:
    BZ_BLOCK(2);  // move.w d1,(a0)+ ; subq.l #2,d2
    guest_ww(cpu.a[0], alu_logic<16>(cpu.d[1]));
    cpu.a[0] += 2;
    cpu.d[2] = alu_sub<32>(cpu.d[2], 2);
pattern:
    BZ_BLOCK(5);  // move.w d1,d0 ; swap d1 ; move.w d0,d1 ; cmpi.l #96,d2 ; bcc.s blocks
    set_word(cpu.d[0], cpu.d[1]);
    cpu.d[1] = cpu.d[1] >> 16 | cpu.d[1] << 16;
    set_word(cpu.d[1], cpu.d[0]);
    alu_cmp<32>(cpu.d[2], 96);
    if (cc_cc()) goto blocks;
tail:
    BZ_BLOCK(3);  // move.l d2,d0 ; lsr.l #2,d0 ; bra.s tail_test
    cpu.d[0] = op_lsr_l(cpu.d[2], 2);
    goto tail_test;
tail_loop:
    BZ_BLOCK(1);  // move.l d1,(a0)+
    guest_wl(cpu.a[0], alu_logic<32>(cpu.d[1]));
    cpu.a[0] += 4;
tail_test:
    BZ_BLOCK(2);  // subq.l #1,d0 ; bcc.s tail_loop
    cpu.d[0] = alu_sub<32>(cpu.d[0], 1);
    if (cc_cc()) BZ_LOOP(BZ_AT(0x50), tail_loop);
tail_word_test:
    BZ_BLOCK(2);  // btst #1,d2 ; beq.s
    cpu.z = !(cpu.d[2] & 2);
    if (cc_eq()) goto tail_byte_test;
tail_word:
    BZ_BLOCK(1);  // move.w d1,(a0)+
    guest_ww(cpu.a[0], alu_logic<16>(cpu.d[1]));
    cpu.a[0] += 2;
tail_byte_test:
    BZ_BLOCK(2);  // btst #0,d2 ; beq.s exit
    cpu.z = !(cpu.d[2] & 1);
    if (cc_eq()) goto exit;
tail_byte:
    BZ_BLOCK(1);  // move.b d1,(a0)+
    guest_wb(cpu.a[0]++, alu_logic<8>(cpu.d[1]));
exit:
    BZ_BLOCK(3);  // movem.l (a7)+,d0/d2/a0 ; unlk a5 ; rts
    bz::close_frame(0x0105);
    BZ_RTS();
blocks:
    // move.l d2,d0 ; andi.l #-32,d0 ; adda.l d0,a0 ; lsr.l #5,d0 ; movem.l d3-d7/a0-a2,-(a7) ;
    // move.l d1,d3 ... d7 ; movea.l d1,a1 ; movea.l d1,a2 ; bra.s block_test
    BZ_BLOCK(13);
    cpu.d[0] = alu_logic<32>(cpu.d[2] & ~31u);
    cpu.a[0] += cpu.d[0];
    cpu.d[0] = op_lsr_l(cpu.d[0], 5);
    bz::movem_push(0x07f8);
    for (int r = 3; r <= 7; r++) cpu.d[r] = alu_logic<32>(cpu.d[1]);
    cpu.a[1] = cpu.a[2] = cpu.d[1];
    goto block_test;
block_loop:
    BZ_BLOCK(1);  // movem.l d1/d3-d7/a1-a2,-(a0)
    cpu.a[0] -= 32;
    bz::movem_store(cpu.a[0], 0x06fa);
block_test:
    BZ_BLOCK(1);  // dbra d0,block_loop
    set_word(cpu.d[0], cpu.d[0] - 1);
    if (uint16_t(cpu.d[0]) != 0xFFFF) BZ_LOOP(BZ_AT(0x8e), block_loop);
block_high:
    BZ_BLOCK(2);  // sub.l #$10000,d0 ; bcc.s block_loop
    cpu.d[0] = alu_sub<32>(cpu.d[0], 0x10000);
    if (cc_cc()) BZ_LOOP(BZ_AT(0x8e), block_loop);
blocks_done:
    BZ_BLOCK(3);  // movem.l (a7)+,d3-d7/a0-a2 ; andi.l #31,d2 ; bra.s tail
    bz::movem_pop(0x07f8);
    cpu.d[2] = alu_logic<32>(cpu.d[2] & 31);
    BZ_LOOP(BZ_AT(0x4a), tail);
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
BZ_SHARED_BODY(case_convert, 0x16, 0x20, 0x22) {
    BZ_ENTRY_REL {
    case 0x00: goto start;
    case 0x16: goto convert;
    case 0x20: goto unchanged;
    case 0x22: goto exit;
    }
start:
    // link a5,#0 ; movem.l d1/a0,-(a7) ; lea ctype(a6),a0 ; move.b 0(a0,d0.l),d1 ; btst #n,d1 ; beq.s
    BZ_BLOCK(6);
    bz::open_frame(0, 0x0102);
    cpu.a[0] = bz::static_addr(game_lib::ctype_static);
    set_byte(cpu.d[1], alu_logic<8>(guest_rb(cpu.a[0] + cpu.d[0])));
    cpu.z = !(cpu.d[1] & L::letter_class);
    if (cc_eq()) goto unchanged;
convert:
    BZ_BLOCK(3);  // move.l d0,d1 ; andi.l #$df,d1 (or ori.l #$20,d1) ; bra.s exit
    cpu.d[1] = alu_logic<32>(L::convert(cpu.d[0]));
    goto exit;
unchanged:
    BZ_BLOCK(1);  // move.l d0,d1
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
exit:
    BZ_BLOCK(4);  // move.l d1,d0 ; movem.l (a7)+,d1/a0 ; unlk a5 ; rts
    cpu.d[0] = alu_logic<32>(cpu.d[1]);
    bz::close_frame(0x0102);
    BZ_RTS();
}

}  // namespace libc

namespace game {

// memcpy: D0 destination, D1 source, stacked long n; a memory move. D0-D2 and A0-A2 kept.
BZ_ROUTINE(memcpy, "memcpy", 0x119b14, 0x119b22, 0x119b28) {
    BZ_ENTRY {
    case 0x119b14: goto start;
    case 0x119b22: goto copy;
    case 0x119b28: goto exit;
    }
start:
    BZ_BLOCK(4);  // link a5,#0 ; movem.l d0-d2/a0-a2,-(a7) ; move.l 8(a5),d2 ; beq.s exit
    bz::open_frame(0, 0x0707);
    cpu.d[2] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    if (cc_eq()) goto exit;
copy:
    BZ_BLOCK(3);  // movea.l d0,a0 ; movea.l d1,a2 ; bsr.s memcpy_general
    cpu.a[0] = cpu.d[0];
    cpu.a[2] = cpu.d[1];
    BZ_CALL(memcpy_general, 0x119b32, 0x119b28);
exit:
    BZ_BLOCK(3);  // movem.l (a7)+,d0-d2/a0-a2 ; unlk a5 ; rts
    bz::close_frame(0x0707);
    BZ_RTS();
}

// memcpy_general: A0 destination, A2 source, D2 n > 0; upward when the destination is at
// or below the source, else downward from the ends. Its byte loops and downward half lie
// beside the word-and-long loops.
BZ_ROUTINE(memcpy_general, "memcpy_general", 0x119b32, 0x119b36, 0x119b38, 0x119b40, 0x119b46, 0x119b4e, 0x119b52,
           0x119b54, 0x119b56, 0x119b76, 0x119b7c, 0x119b82, 0x119b86, 0x119b88, 0x119b92, 0x119b98, 0x119b9e,
           0x119ba2, 0x119bbe, 0x119bc0, 0x119bc4, 0x119bc6, 0x119bc8, 0x119bca) {
    BZ_ENTRY {
    case 0x119b32: goto start;
    case 0x119b36: goto direction;
    case 0x119b38: goto up;
    case 0x119b40: goto up_odd_source;
    case 0x119b46: goto up_parity;
    case 0x119b4e: goto up_words;
    case 0x119b52: goto up_jump;
    case 0x119b54: goto up_call;
    case 0x119b56: goto up_last_byte;
    case 0x119b76: goto up_bytes;
    case 0x119b7c: goto up_byte_loop;
    case 0x119b82: goto up_byte_high;
    case 0x119b86: goto done;
    case 0x119b88: goto down;
    case 0x119b92: goto down_odd_source;
    case 0x119b98: goto down_parity;
    case 0x119b9e: goto down_words;
    case 0x119ba2: goto down_jump;
    case 0x119bbe: goto down_call;
    case 0x119bc0: goto down_last_byte;
    case 0x119bc4: goto down_bytes;
    case 0x119bc6: goto down_byte_loop;
    case 0x119bc8: goto down_byte_high;
    case 0x119bca: goto down_done;
    }
start:
    BZ_BLOCK(2);  // cmpa.l a2,a0 ; beq.s done
    alu_cmp<32>(cpu.a[0], cpu.a[2]);
    if (cc_eq()) goto done;
direction:
    BZ_BLOCK(1);  // bhi.s down
    if (cc_hi()) goto down;
up:
    BZ_BLOCK(3);  // move.w a2,d0 ; btst #0,d0 ; beq.s up_parity
    set_word(cpu.d[0], alu_logic<16>(cpu.a[2]));
    cpu.z = !(cpu.d[0] & 1);
    if (cc_eq()) goto up_parity;
up_odd_source:
    BZ_BLOCK(3);  // move.b (a2)+,(a0)+ ; subq.l #1,d2 ; beq.s done
    guest_wb(cpu.a[0]++, alu_logic<8>(guest_rb(cpu.a[2]++)));
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    if (cc_eq()) goto done;
up_parity:
    BZ_BLOCK(3);  // move.w a0,d0 ; btst #0,d0 ; bne.s up_bytes
    set_word(cpu.d[0], alu_logic<16>(cpu.a[0]));
    cpu.z = !(cpu.d[0] & 1);
    if (cc_ne()) goto up_bytes;
up_words:
    BZ_BLOCK(2);  // lsr.l #1,d2 ; bcs.s up_call
    cpu.d[2] = op_lsr_l(cpu.d[2], 1);
    if (cc_cs()) goto up_call;
up_jump:
    BZ_BLOCK(1);  // bra memcpy_longs_up
    return memcpy_longs_up(0x119b5a);
up_call:
    BZ_BLOCK(1);  // bsr memcpy_longs_up
    BZ_CALL(memcpy_longs_up, 0x119b5a, 0x119b56);
up_last_byte:
    BZ_BLOCK(2);  // move.b (a2)+,(a0)+ ; bra.s done
    guest_wb(cpu.a[0]++, alu_logic<8>(guest_rb(cpu.a[2]++)));
    goto done;
up_bytes:
    BZ_BLOCK(3);  // subq.l #1,d2 ; move.l d2,d1 ; swap d1
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    cpu.d[1] = cpu.d[2] >> 16 | cpu.d[2] << 16;
up_byte_loop:
    BZ_BLOCK(2);  // move.b (a2)+,(a0)+ ; dbra d2,up_byte_loop
    guest_wb(cpu.a[0]++, alu_logic<8>(guest_rb(cpu.a[2]++)));
    set_word(cpu.d[2], cpu.d[2] - 1);
    if (uint16_t(cpu.d[2]) != 0xFFFF) BZ_LOOP(0x119b7c, up_byte_loop);
up_byte_high:
    BZ_BLOCK(1);  // dbra d1,up_byte_loop
    set_word(cpu.d[1], cpu.d[1] - 1);
    if (uint16_t(cpu.d[1]) != 0xFFFF) BZ_LOOP(0x119b7c, up_byte_loop);
done:
    BZ_BLOCK(1);  // rts
    BZ_RTS();
down:
    BZ_BLOCK(5);  // adda.l d2,a0 ; adda.l d2,a2 ; move.w a2,d0 ; btst #0,d0 ; beq.s down_parity
    cpu.a[0] += cpu.d[2];
    cpu.a[2] += cpu.d[2];
    set_word(cpu.d[0], alu_logic<16>(cpu.a[2]));
    cpu.z = !(cpu.d[0] & 1);
    if (cc_eq()) goto down_parity;
down_odd_source:
    BZ_BLOCK(3);  // move.b -(a2),-(a0) ; subq.l #1,d2 ; beq.s done
    guest_wb(--cpu.a[0], alu_logic<8>(guest_rb(--cpu.a[2])));
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    if (cc_eq()) BZ_LOOP(0x119b86, done);
down_parity:
    BZ_BLOCK(3);  // move.w a0,d0 ; btst #0,d0 ; bne.s down_bytes
    set_word(cpu.d[0], alu_logic<16>(cpu.a[0]));
    cpu.z = !(cpu.d[0] & 1);
    if (cc_ne()) goto down_bytes;
down_words:
    BZ_BLOCK(2);  // lsr.l #1,d2 ; bcs.s down_call
    cpu.d[2] = op_lsr_l(cpu.d[2], 1);
    if (cc_cs()) goto down_call;
down_jump:
    BZ_BLOCK(1);  // bra.s memcpy_longs_down
    return memcpy_longs_down(0x119ba4);
down_call:
    BZ_BLOCK(1);  // bsr.s memcpy_longs_down
    BZ_CALL(memcpy_longs_down, 0x119ba4, 0x119bc0);
down_last_byte:
    BZ_BLOCK(2);  // move.b -(a2),-(a0) ; rts
    guest_wb(--cpu.a[0], alu_logic<8>(guest_rb(--cpu.a[2])));
    BZ_RTS();
down_bytes:
    BZ_BLOCK(3);  // subq.l #1,d2 ; move.l d2,d1 ; swap d1
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    cpu.d[1] = cpu.d[2] >> 16 | cpu.d[2] << 16;
down_byte_loop:
    BZ_BLOCK(2);  // move.b -(a2),-(a0) ; dbra d2,down_byte_loop
    guest_wb(--cpu.a[0], alu_logic<8>(guest_rb(--cpu.a[2])));
    set_word(cpu.d[2], cpu.d[2] - 1);
    if (uint16_t(cpu.d[2]) != 0xFFFF) BZ_LOOP(0x119bc6, down_byte_loop);
down_byte_high:
    BZ_BLOCK(1);  // dbra d1,down_byte_loop
    set_word(cpu.d[1], cpu.d[1] - 1);
    if (uint16_t(cpu.d[1]) != 0xFFFF) BZ_LOOP(0x119bc6, down_byte_loop);
down_done:
    BZ_BLOCK(1);  // rts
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
BZ_SHARED_BODY(memcpy_longs, 0x04, 0x06, 0x0a, 0x10, 0x18) {
    BZ_ENTRY_REL {
    case 0x00: goto start;
    case 0x04: goto odd_word;
    case 0x06: goto count;
    case 0x0a: goto long_loop;
    case 0x10: goto high_half;
    case 0x18: goto exit;
    }
start:
    BZ_BLOCK(2);  // lsr.l #1,d2 ; bcc.s count
    cpu.d[2] = op_lsr_l(cpu.d[2], 1);
    if (cc_cc()) goto count;
odd_word:
    BZ_BLOCK(1);  // move.w (a2)+,(a0)+   (move.w -(a2),-(a0) downward)
    alu_logic<16>(L::word(cpu.a[0], cpu.a[2]));
count:
    BZ_BLOCK(2);  // subq.l #1,d2 ; bcs.s exit
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    if (cc_cs()) goto exit;
long_loop:
    BZ_BLOCK(2);  // move.l (a2)+,(a0)+ ; dbra d2,long_loop
    alu_logic<32>(L::lng(cpu.a[0], cpu.a[2]));
    set_word(cpu.d[2], cpu.d[2] - 1);
    if (uint16_t(cpu.d[2]) != 0xFFFF) BZ_LOOP(BZ_AT(0x0a), long_loop);
high_half:
    BZ_BLOCK(2);  // sub.l #$10000,d2 ; bcc.s long_loop
    cpu.d[2] = alu_sub<32>(cpu.d[2], 0x10000);
    if (cc_cc()) BZ_LOOP(BZ_AT(0x0a), long_loop);
exit:
    BZ_BLOCK(2);  // moveq #0,d2 ; rts
    cpu.d[2] = alu_logic<32>(0);
    BZ_RTS();
}

}  // namespace libc

namespace game {
BZ_SHARED_ROUTINE(memcpy_longs_up, "memcpy_longs_up", 0x119b5a, libc::memcpy_longs_shared_, libc::upward)
BZ_SHARED_ROUTINE(memcpy_longs_down, "memcpy_longs_down", 0x119ba4, libc::memcpy_longs_shared_, libc::downward)
BZ_SHARED_ROUTINE(toupper, "toupper", 0x119bcc, libc::case_convert_shared_, libc::to_upper)
BZ_SHARED_ROUTINE(tolower, "tolower", 0x119bfa, libc::case_convert_shared_, libc::to_lower)
BZ_SHARED_ROUTINE(memset, "memset", 0x119c26, libc::memset_shared_, libc::game_lib)
}  // namespace game

namespace bumper {
BZ_SHARED_ROUTINE(memset, "memset", 0x0e249c, libc::memset_shared_, libc::bumper_lib)
}  // namespace bumper
