// The dark stage: five bands of lines, one per floor, shown at the darkness weight of the
// player's row except for a window on the lit band, which follows the player from floor to
// floor. The edges of each half line come from the stage's window data; every boundary
// lets the streaming library run its deferred calls first.
#include "recompiled/game/rooms/rooms.h"

namespace game {

namespace {
constexpr uint16_t SAVES = 0x1dfc;  // d2-d7/a0/a2-a4
namespace lib_pc {
constexpr uint32_t dc_wrli = 0x11767c, dc_wrlct = 0x1176de;
}
constexpr uint32_t NOP = 0x10000000;
constexpr uint32_t STATE_BYTES = 64, BANDS = 5, COLUMNS = 7;
constexpr uint32_t HALF_LINES = 36;           // a band's block holds 72 table lines
constexpr uint32_t LINE_BYTES = 4 * COLUMNS;  // one buffer line
constexpr uint32_t TOP_LINE = 2, TOP_COLUMN = 4;
constexpr uint32_t LIT_BITS = 63 << 10;
constexpr uint32_t EDGE = 4;  // -4(a5): the x of the boundary being written

inline uint32_t ctxf(uint32_t field) { return cpu.a[2] + field; }
// D0 = video path, D1 = plane A's line control table.
inline void path_args() {
    cpu.d[1] = alu_logic<32>(guest_rl(ctxf(gc::lct_a)));
    cpu.d[0] = alu_logic<32>(guest_rl(ctxf(gc::video_path)));
}
// The first line (2 x the half line in d0, less the offset in d7) and the path.
inline void line_args() {
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], cpu.d[7]));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    guest_push32(cpu.d[0]);
    path_args();
}
inline uint32_t region_word(uint32_t op, uint32_t n, uint32_t bits) { return op | (n & 7) << 24 | bits; }
inline uint32_t dark_bits() { return (cpu.d[6] & 63) << 10; }
// The left edge of half line d3 into long 2 d + 1 of both columns' halves of the buffer.
inline void edge_words(uint32_t plane_a, uint32_t plane_b, uint32_t weight_bits) {
    set_word(cpu.d[0], alu_logic<16>(cpu.d[3]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 1));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] - EDGE) | weight_bits);
    guest_wl(cpu.a[4] + sext16(cpu.d[0]), alu_logic<32>(cpu.d[1] | plane_a));
    guest_wl(cpu.a[4] + 4 * 2 * HALF_LINES + sext16(cpu.d[0]), alu_logic<32>(cpu.d[1] | plane_b));
}
}  // namespace

// puzzle_3: D0 = game_context, D1 = the mode (0 stage start, 1 a pass, 2 stage end).
//   a2 = game_context, a3 = the window data, a4 = line_buffer, d2 = the band, d3 = the
//   half line's index in the band, d4 = the half line, d5 = the boundary, d6 = the dark
//   weight, d7 = the line offset.
#define PUZZLE_3_LABELS(X) \
    X(start, 0x11030c) X(frame, 0x110318) X(offset, 0x110324) X(no_offset, 0x11032c) \
    X(modes, 0x110330) X(test1, 0x110338) X(test2, 0x110340) X(other, 0x110348) X(mode0, 0x11034c) \
    X(m0_cleared, 0x110360) X(m0_record, 0x110364) X(m0_row, 0x110374) X(m0_floor, 0x110378) \
    X(m0_data, 0x110380) X(m0_weight, 0x110384) X(m0_weight_mask, 0x110390) X(m0_close, 0x110398) \
    X(m0_close_b, 0x1103b4) X(m0_closing, 0x1103d0) X(m0_closing_line, 0x1103e0) X(m0_top, 0x110400) \
    X(m0_top_call, 0x11041c) X(m0_top_done, 0x110430) X(m0_band, 0x11043c) \
    X(m0_band_count, 0x110440) X(m0_band_loop, 0x110444) X(m0_start, 0x11044c) X(m0w, 0x110458) \
    X(m0w_first, 0x11045c) X(m0w_h, 0x110468) X(m0w_k0, 0x11046c) X(m0w_k, 0x110470) \
    X(m0w_polled, 0x110478) X(m0w_zero, 0x110480) X(m0w_edge, 0x11048c) X(m0w_x, 0x110498) \
    X(m0x, 0x1104a0) X(m0x_line, 0x1104b8) X(m0x_band0, 0x1104c4) X(m0x_lit, 0x1104cc) \
    X(m0x_dark, 0x1104d4) X(m0x_store, 0x1104d8) X(m0x_plane_a, 0x1104f0) X(m0x_plane_b, 0x110500) \
    X(m0w_next, 0x110510) X(m0w_end, 0x11051c) X(m0w_last, 0x11052c) X(m0w_full, 0x110538) \
    X(m0w_step, 0x110540) X(m0_write, 0x110548) X(m0_write_line, 0x110558) X(m0_written, 0x110584) \
    X(m0_end, 0x110594) X(mode1, 0x110598) X(mode1_mask, 0x1105a4) X(m1_floor, 0x1105ac) \
    X(m1_same, 0x1105bc) X(m1_change, 0x1105c4) X(m1_dark_data, 0x1105d0) X(m1d_fill, 0x1105d4) \
    X(m1d_fill_count, 0x1105d8) X(m1d_fill_loop, 0x1105dc) X(m1dw, 0x1105e4) X(m1dw_first, 0x1105e8) \
    X(m1dw_h, 0x1105f4) X(m1dw_k0, 0x1105f8) X(m1dw_k, 0x1105fc) X(m1dw_polled, 0x110604) \
    X(m1dw_zero, 0x11060c) X(m1dw_edge, 0x110618) X(m1dw_x, 0x110624) X(m1dx, 0x11062c) \
    X(m1dx_store, 0x110634) X(m1dw_next, 0x11065c) X(m1dw_end, 0x110668) X(m1dw_last, 0x110678) \
    X(m1dw_full, 0x110684) X(m1dw_step, 0x11068c) X(m1d_col1, 0x110694) X(m1d_col1_line, 0x1106a4) \
    X(m1d_col5, 0x1106d0) X(m1d_col5_line, 0x1106e4) X(m1_light, 0x110710) \
    X(m1_light_data, 0x110720) X(m1l_fill, 0x11072c) X(m1l_fill_count, 0x110730) \
    X(m1l_fill_loop, 0x110734) X(m1lw, 0x11073c) X(m1lw_first, 0x110740) X(m1lw_h, 0x11074c) \
    X(m1lw_k0, 0x110750) X(m1lw_k, 0x110754) X(m1lw_polled, 0x11075c) X(m1lw_zero, 0x110764) \
    X(m1lw_edge, 0x110770) X(m1lw_x, 0x11077c) X(m1lx, 0x110784) X(m1lx_store, 0x11078c) \
    X(m1lw_next, 0x1107b0) X(m1lw_end, 0x1107bc) X(m1lw_last, 0x1107cc) X(m1lw_full, 0x1107d8) \
    X(m1lw_step, 0x1107e0) X(m1l_col1, 0x1107e8) X(m1l_col1_line, 0x1107f8) X(m1l_col5, 0x110824) \
    X(m1l_col5_line, 0x110838) X(m1_lit, 0x110864) X(mode2, 0x11086c) X(m2_close_b, 0x11087c) \
    X(m2_closing, 0x110888) X(m2_closing_line, 0x110898) X(m2_top, 0x1108b8) \
    X(m2_top_call, 0x1108c8) X(m2_top_done, 0x1108d4) X(m2_band, 0x1108e0) \
    X(m2_band_count, 0x1108e4) X(m2_band_loop, 0x1108e8) X(m2w, 0x1108f0) X(m2w_first, 0x1108f4) \
    X(m2w_h, 0x110900) X(m2w_k0, 0x110904) X(m2w_k, 0x110908) X(m2w_polled, 0x110910) \
    X(m2w_zero, 0x110918) X(m2w_edge, 0x110924) X(m2w_x, 0x110930) X(m2x, 0x110938) \
    X(m2x_line, 0x110950) X(m2x_plane_b, 0x110960) X(m2w_next, 0x110964) X(m2w_end, 0x110970) \
    X(m2w_last, 0x110980) X(m2w_full, 0x11098c) X(m2w_step, 0x110994) X(m2_write, 0x11099c) \
    X(m2_write_line, 0x1109ac) X(m2_written, 0x1109d8) X(m2_end, 0x1109e8) X(done, 0x1109ec) \
    X(done_frame, 0x1109f0)
BZ_ROUTINE(puzzle_3, "puzzle_3", PUZZLE_3_LABELS) {
    BZ_ENTRY(PUZZLE_3_LABELS);
    BZ_LABEL(start, 3);             // link a5,#-4 ; movem.l d2-d7/a0/a2-a4,-(a7) ; movea.l d0,a2
    bz::open_frame(4, SAVES);
    cpu.a[2] = cpu.d[0];
    BZ_LABEL(frame, 3);             // lea line_buffer,a4 ; tst.w 106(a2) ; bne.s no_offset
    cpu.a[4] = bz::static_addr(statics::line_buffer);
    alu_tst<16>(guest_rw(ctxf(gc::display_mode)));
    if (cc_ne()) goto no_offset;
    BZ_LABEL(offset, 2);            // moveq #40,d7 ; bra.s modes
    cpu.d[7] = alu_logic<32>(40);
    goto modes;
    BZ_LABEL(no_offset, 1);         // moveq #0,d7
    cpu.d[7] = alu_logic<32>(0);
    BZ_LABEL(modes, 2);             // move.w d1,d0 ; beq.w mode0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[1]));
    if (cc_eq()) goto mode0;
    BZ_LABEL(test1, 2);             // subq.w #1,d0 ; beq.w mode1
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 1));
    if (cc_eq()) goto mode1;
    BZ_LABEL(test2, 2);             // subq.w #1,d0 ; beq.w mode2
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 1));
    if (cc_eq()) goto mode2;
    BZ_LABEL(other, 1);             // bra.w done
    goto done;
    BZ_LABEL(mode0, 5);             // pea 64.w ; moveq #0,d1 ; lea 2010(a2),a0 ; move.l a0,d0 ; jsr memset
    guest_push32(STATE_BYTES);
    cpu.d[1] = alu_logic<32>(0);
    cpu.a[0] = ctxf(gc::darkness_row);
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL_PC(rooms_pc::memset, m0_cleared);
    BZ_LABEL(m0_cleared, 1);        // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(m0_record, 4);         // move.w 1430(a2),d0 ; muls #28,d0 ; lea 1958(a2),a0 ; adda.l d0,a0
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ctxf(gc::current_player))));
    cpu.d[0] = alu_muls(cpu.d[0], gc::player_record_size);
    cpu.a[0] = ctxf(gc::player_records);
    cpu.a[0] += cpu.d[0];
    BZ_LABEL(m0_row, 1);            // move.w 2(a0),2010(a2)
    guest_ww(ctxf(gc::darkness_row), alu_logic<16>(guest_rw(cpu.a[0] + pr::level)));
    BZ_LABEL(m0_floor, 2);          // movea.l 580(a2),a0 ; move.w 14(a0),2012(a2)
    cpu.a[0] = guest_rl(ctxf(gc::stage_layout));
    guest_ww(ctxf(gc::lit_floor), alu_logic<16>(guest_rw(cpu.a[0] + sl::start_floor)));
    BZ_LABEL(m0_data, 1);           // move.l 588(a2),2014(a2)
    guest_wl(ctxf(gc::window_data), alu_logic<32>(guest_rl(ctxf(gc::stage_block))));
    BZ_LABEL(m0_weight, 3);         // move.w 2010(a2),d0 ; add.w d0,d0 ; lea darkness_weights,a0
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ctxf(gc::darkness_row))));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::darkness_weights);
    BZ_LABEL(m0_weight_mask, 2);    // move.w (a0,d0.w),d6 ; andi.w #63,d6
    set_word(cpu.d[6], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));
    set_word(cpu.d[6], alu_logic<16>(cpu.d[6] & 63));
    BZ_LABEL(m0_close, 7);          // moveq #0,d1 ; move.w d6,d1 ; moveq #10,d0 ; lsl.l d0,d1 ; ori.l #$d0400000,d1 ; move.l d1,(a4) ; move.l #$d100fc02,4(a4)
    cpu.d[1] = alu_logic<32>(0);
    set_word(cpu.d[1], alu_logic<16>(cpu.d[6]));
    cpu.d[1] = op_lsl_l(cpu.d[1], 10);
    cpu.d[1] = alu_logic<32>(cpu.d[1] | 0xd0400000);
    guest_wl(cpu.a[4], alu_logic<32>(cpu.d[1]));
    guest_wl(cpu.a[4] + 4, alu_logic<32>(0xd100fc02));
    BZ_LABEL(m0_close_b, 7);        // move.l #nop,8(a4) ; move.l #nop,12(a4) ; move.l d1,d0 ; ori.l #$04200000,d0 ; move.l d0,16(a4) ; move.l #$d500fc02,20(a4) ; move.l #nop,24(a4)
    guest_wl(cpu.a[4] + 8, alu_logic<32>(NOP));
    guest_wl(cpu.a[4] + 12, alu_logic<32>(NOP));
    cpu.d[0] = alu_logic<32>(cpu.d[1]);
    cpu.d[0] = alu_logic<32>(cpu.d[0] | 0x04200000);
    guest_wl(cpu.a[4] + 16, alu_logic<32>(cpu.d[0]));
    guest_wl(cpu.a[4] + 20, alu_logic<32>(0xd500fc02));
    guest_wl(cpu.a[4] + 24, alu_logic<32>(NOP));
    BZ_LABEL(m0_closing, 4);        // pea (a4) ; pea 7.w ; pea 1.w ; pea 0.w
    guest_push32(cpu.a[4]);
    guest_push32(7);
    guest_push32(1);
    guest_push32(0);
    BZ_LABEL(m0_closing_line, 8);   // move.w band_starts+10,d0 ; add.w d0,d0 ; sub.w d7,d0 ; ext.l d0 ; move.l d0,-(a7) ; move.l 98(a2),d1 ; move.l (a2),d0 ; jsr dc_wrlct
    set_word(cpu.d[0], alu_logic<16>(guest_rw(bz::static_addr(statics::band_starts) + 2 * BANDS)));
    line_args();
    BZ_CALL_PC(lib_pc::dc_wrlct, m0_top);
    BZ_LABEL(m0_top, 7);            // lea 20(a7),a7 ; moveq #0,d0 ; move.w d6,d0 ; moveq #10,d1 ; lsl.l d1,d0 ; ori.l #$d4600000,d0 ; move.l d0,-(a7)
    cpu.a[7] += 20;
    cpu.d[0] = alu_logic<32>(0);
    set_word(cpu.d[0], alu_logic<16>(cpu.d[6]));
    cpu.d[0] = op_lsl_l(cpu.d[0], 10);
    cpu.d[0] = alu_logic<32>(cpu.d[0] | 0xd4600000);
    guest_push32(cpu.d[0]);
    BZ_LABEL(m0_top_call, 5);       // pea 4.w ; pea 2.w ; move.l 98(a2),d1 ; move.l (a2),d0 ; jsr dc_wrli
    guest_push32(TOP_COLUMN);
    guest_push32(TOP_LINE);
    path_args();
    BZ_CALL_PC(lib_pc::dc_wrli, m0_top_done);
    BZ_LABEL(m0_top_done, 3);       // lea 12(a7),a7 ; movea.l 2014(a2),a3 ; moveq #0,d2
    cpu.a[7] += 12;
    cpu.a[3] = guest_rl(ctxf(gc::window_data));
    cpu.d[2] = alu_logic<32>(0);
    BZ_LABEL(m0_band, 1);           // movea.l a4,a0
    cpu.a[0] = cpu.a[4];
    BZ_LABEL(m0_band_count, 1);     // move.w #503,d0
    set_word(cpu.d[0], alu_logic<16>(503));
    BZ_LABEL(m0_band_loop, 2);      // move.l #$10000000,(a0)+ ; dbra d0,m0_band_loop
    guest_wl(cpu.a[0], alu_logic<32>(NOP));
    cpu.a[0] += 4;
    set_word(cpu.d[0], cpu.d[0] - 1);
    if (uint16_t(cpu.d[0]) != 0xFFFF) BZ_LOOP(m0_band_loop);
    BZ_LABEL(m0_start, 3);          // move.w d2,d0 ; lsl.w #2,d0 ; move.l a3,2018(a2,d0.w)
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    guest_wl(ctxf(gc::band_data) + sext16(cpu.d[0]), alu_logic<32>(cpu.a[3]));
    BZ_LABEL(m0w, 1);               // moveq #-1,d3
    cpu.d[3] = alu_logic<32>(0xffffffff);
    BZ_LABEL(m0w_first, 3);         // move.w d2,d0 ; add.w d0,d0 ; lea band_starts,a0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::band_starts);
    BZ_LABEL(m0w_h, 1);             // move.w (a0,d0.w),d4
    set_word(cpu.d[4], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));
    BZ_LABEL(m0w_k0, 1);            // moveq #0,d5
    cpu.d[5] = alu_logic<32>(0);
    BZ_LABEL(m0w_k, 2);             // moveq #2,d0 ; jsr ds_dispatch_execute
    cpu.d[0] = alu_logic<32>(2);
    BZ_CALL_PC(rooms_pc::ds_dispatch_execute, m0w_polled);
    BZ_LABEL(m0w_polled, 2);        // tst.w d5 ; bne.s m0w_edge
    alu_tst<16>(cpu.d[5]);
    if (cc_ne()) goto m0w_edge;
    BZ_LABEL(m0w_zero, 3);          // moveq #0,d0 ; addq.w #1,d3 ; bra.s m0w_x
    cpu.d[0] = alu_logic<32>(0);
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 1));
    goto m0w_x;
    BZ_LABEL(m0w_edge, 3);          // move.w (a3)+,d0 ; andi.w #$1ff,d0 ; add.w d0,d0
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3])));
    cpu.a[3] += 2;
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 0x1ff));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    BZ_LABEL(m0w_x, 2);             // ext.l d0 ; move.l d0,-4(a5)
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    guest_wl(cpu.a[5] - EDGE, alu_logic<32>(cpu.d[0]));
    BZ_LABEL(m0x, 6);               // move.w d3,d0 ; ext.l d0 ; add.l d0,d0 ; addq.l #1,d0 ; moveq #28,d1 ; jsr _T$LMul
    cpu.d[0] = alu_ext_l(cpu.d[3]);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[0]);
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
    cpu.d[1] = alu_logic<32>(LINE_BYTES);
    BZ_CALL_PC(rooms_pc::lmul, m0x_line);
    BZ_LABEL(m0x_line, 3);          // lea (a4,d0.l),a0 ; cmpi.w #1,d5 ; bne.s m0x_dark
    cpu.a[0] = cpu.a[4] + cpu.d[0];
    alu_cmp<16>(cpu.d[5], 1);
    if (cc_ne()) goto m0x_dark;
    BZ_LABEL(m0x_band0, 2);         // tst.w d2 ; bne.s m0x_dark
    alu_tst<16>(cpu.d[2]);
    if (cc_ne()) goto m0x_dark;
    BZ_LABEL(m0x_lit, 2);           // moveq #63,d1 ; bra.s m0x_store
    cpu.d[1] = alu_logic<32>(63);
    goto m0x_store;
    BZ_LABEL(m0x_dark, 1);          // move.w d6,d1
    set_word(cpu.d[1], alu_logic<16>(cpu.d[6]));
    BZ_LABEL(m0x_store, 6);         // ext.l d1 ; moveq #10,d0 ; lsl.l d0,d1 ; or.l -4(a5),d1 ; move.w d5,d0 ; lsl.w #2,d0
    cpu.d[1] = alu_ext_l(cpu.d[1]);
    cpu.d[1] = op_lsl_l(cpu.d[1], 10);
    cpu.d[1] = alu_logic<32>(cpu.d[1] | guest_rl(cpu.a[5] - EDGE));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[5]));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    BZ_LABEL(m0x_plane_a, 4);       // [4] region k, op 4, into column k: (k << 24 | d1 | $d0400000) to (a0,d0.w)
    guest_wl(cpu.a[0] + sext16(cpu.d[0]), alu_logic<32>(region_word(0xd0400000, cpu.d[5], cpu.d[1])));
    BZ_LABEL(m0x_plane_b, 4);       // [4] region k + 4, op 6, into column k + 4: ((k + 4) << 24 | d1 | $d0600000) to 16(a0,d0.w)
    guest_wl(cpu.a[0] + 16 + sext16(cpu.d[0]), alu_logic<32>(region_word(0xd0600000, cpu.d[5] + 4, cpu.d[1])));
    BZ_LABEL(m0w_next, 3);          // addq.w #1,d5 ; cmpi.w #3,d5 ; blt.s m0w_k
    set_word(cpu.d[5], alu_add<16>(cpu.d[5], 1));
    alu_cmp<16>(cpu.d[5], 3);
    if (cc_lt()) BZ_LOOP(m0w_k);
    BZ_LABEL(m0w_end, 4);           // move.w d2,d0 ; add.w d0,d0 ; lea band_starts,a0 ; move.w 2(a0,d0.w),d0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::band_starts);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + 2 + sext16(cpu.d[0]))));
    BZ_LABEL(m0w_last, 3);          // subq.w #1,d0 ; cmp.w d4,d0 ; beq.s m0_write
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 1));
    alu_cmp<16>(cpu.d[0], cpu.d[4]);
    if (cc_eq()) goto m0_write;
    BZ_LABEL(m0w_full, 2);          // cmpi.w #35,d3 ; bge.s m0_write  (no band is longer than the buffer)
    alu_cmp<16>(cpu.d[3], HALF_LINES - 1);
    if (cc_ge()) goto m0_write;
    BZ_LABEL(m0w_step, 2);          // addq.w #1,d4 ; bra.s m0w_k0
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LOOP(m0w_k0);
    BZ_LABEL(m0_write, 4);          // pea (a4) ; pea 7.w ; pea 72.w ; pea 0.w
    guest_push32(cpu.a[4]);
    guest_push32(7);
    guest_push32(72);
    guest_push32(0);
    BZ_LABEL(m0_write_line, 11);    // move.w d2,d0 ; add.w d0,d0 ; lea band_starts,a0 ; move.w (a0,d0.w),d0 ; add.w d0,d0 ; sub.w d7,d0 ; ext.l d0 ; move.l d0,-(a7) ; move.l 98(a2),d1 ; move.l (a2),d0 ; jsr dc_wrlct
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::band_starts);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));
    line_args();
    BZ_CALL_PC(lib_pc::dc_wrlct, m0_written);
    BZ_LABEL(m0_written, 4);        // lea 20(a7),a7 ; addq.w #1,d2 ; cmpi.w #5,d2 ; blt.w m0_band
    cpu.a[7] += 20;
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], BANDS);
    if (cc_lt()) BZ_LOOP(m0_band);
    BZ_LABEL(m0_end, 1);            // bra.w done
    goto done;
    BZ_LABEL(mode1, 3);             // move.w 2010(a2),d0 ; add.w d0,d0 ; lea darkness_weights,a0
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ctxf(gc::darkness_row))));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::darkness_weights);
    BZ_LABEL(mode1_mask, 2);        // move.w (a0,d0.w),d6 ; andi.w #63,d6
    set_word(cpu.d[6], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));
    set_word(cpu.d[6], alu_logic<16>(cpu.d[6] & 63));
    BZ_LABEL(m1_floor, 4);          // movea.l 592(a2),a0 ; move.w 274(a0),d0 ; cmp.w 2012(a2),d0 ; bne.s m1_change
    cpu.a[0] = guest_rl(ctxf(gc::player_object));
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + po::floor)));
    alu_cmp<16>(cpu.d[0], guest_rw(ctxf(gc::lit_floor)));
    if (cc_ne()) goto m1_change;
    BZ_LABEL(m1_same, 2);           // moveq #0,d0 ; bra.w done
    cpu.d[0] = alu_logic<32>(0);
    goto done;
    BZ_LABEL(m1_change, 3);         // move.w 2012(a2),d2 ; move.w d2,d0 ; lsl.w #2,d0
    set_word(cpu.d[2], alu_logic<16>(guest_rw(ctxf(gc::lit_floor))));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    BZ_LABEL(m1_dark_data, 1);      // movea.l 2018(a2,d0.w),a3
    cpu.a[3] = guest_rl(ctxf(gc::band_data) + sext16(cpu.d[0]));
    BZ_LABEL(m1d_fill, 1);          // movea.l a4,a0
    cpu.a[0] = cpu.a[4];
    BZ_LABEL(m1d_fill_count, 1);    // move.w #143,d0
    set_word(cpu.d[0], alu_logic<16>(143));
    BZ_LABEL(m1d_fill_loop, 2);     // move.l #$10000000,(a0)+ ; dbra d0,m1d_fill_loop
    guest_wl(cpu.a[0], alu_logic<32>(NOP));
    cpu.a[0] += 4;
    set_word(cpu.d[0], cpu.d[0] - 1);
    if (uint16_t(cpu.d[0]) != 0xFFFF) BZ_LOOP(m1d_fill_loop);
    BZ_LABEL(m1dw, 1);              // moveq #-1,d3
    cpu.d[3] = alu_logic<32>(0xffffffff);
    BZ_LABEL(m1dw_first, 3);        // move.w d2,d0 ; add.w d0,d0 ; lea band_starts,a0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::band_starts);
    BZ_LABEL(m1dw_h, 1);            // move.w (a0,d0.w),d4
    set_word(cpu.d[4], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));
    BZ_LABEL(m1dw_k0, 1);           // moveq #0,d5
    cpu.d[5] = alu_logic<32>(0);
    BZ_LABEL(m1dw_k, 2);            // moveq #2,d0 ; jsr ds_dispatch_execute
    cpu.d[0] = alu_logic<32>(2);
    BZ_CALL_PC(rooms_pc::ds_dispatch_execute, m1dw_polled);
    BZ_LABEL(m1dw_polled, 2);       // tst.w d5 ; bne.s m1dw_edge
    alu_tst<16>(cpu.d[5]);
    if (cc_ne()) goto m1dw_edge;
    BZ_LABEL(m1dw_zero, 3);         // moveq #0,d0 ; addq.w #1,d3 ; bra.s m1dw_x
    cpu.d[0] = alu_logic<32>(0);
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 1));
    goto m1dw_x;
    BZ_LABEL(m1dw_edge, 3);         // move.w (a3)+,d0 ; andi.w #$1ff,d0 ; add.w d0,d0
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3])));
    cpu.a[3] += 2;
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 0x1ff));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    BZ_LABEL(m1dw_x, 2);            // ext.l d0 ; move.l d0,-4(a5)
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    guest_wl(cpu.a[5] - EDGE, alu_logic<32>(cpu.d[0]));
    BZ_LABEL(m1dx, 2);              // cmpi.w #1,d5 ; bne.s m1dw_next
    alu_cmp<16>(cpu.d[5], 1);
    if (cc_ne()) goto m1dw_next;
    BZ_LABEL(m1dx_store, 10);       // [10] offset 4 (2d + 1) ; x | w << 10 | $d1400000 to (a4,d0.w) ; x | w << 10 | $d5600000 to 288(a4,d0.w)
    edge_words(0xd1400000, 0xd5600000, dark_bits());
    BZ_LABEL(m1dw_next, 3);         // addq.w #1,d5 ; cmpi.w #3,d5 ; blt.s m1dw_k
    set_word(cpu.d[5], alu_add<16>(cpu.d[5], 1));
    alu_cmp<16>(cpu.d[5], 3);
    if (cc_lt()) BZ_LOOP(m1dw_k);
    BZ_LABEL(m1dw_end, 4);          // move.w d2,d0 ; add.w d0,d0 ; lea band_starts,a0 ; move.w 2(a0,d0.w),d0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::band_starts);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + 2 + sext16(cpu.d[0]))));
    BZ_LABEL(m1dw_last, 3);         // subq.w #1,d0 ; cmp.w d4,d0 ; beq.s m1d_col1
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 1));
    alu_cmp<16>(cpu.d[0], cpu.d[4]);
    if (cc_eq()) goto m1d_col1;
    BZ_LABEL(m1dw_full, 2);         // cmpi.w #35,d3 ; bge.s m1d_col1  (no band is longer than the buffer)
    alu_cmp<16>(cpu.d[3], HALF_LINES - 1);
    if (cc_ge()) goto m1d_col1;
    BZ_LABEL(m1dw_step, 2);         // addq.w #1,d4 ; bra.s m1dw_k0
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LOOP(m1dw_k0);
    BZ_LABEL(m1d_col1, 4);          // pea (a4) ; pea 1.w ; pea 72.w ; pea 1.w
    guest_push32(cpu.a[4]);
    guest_push32(1);
    guest_push32(72);
    guest_push32(1);
    BZ_LABEL(m1d_col1_line, 11);    // move.w d2,d0 ; add.w d0,d0 ; lea band_starts,a0 ; move.w (a0,d0.w),d0 ; add.w d0,d0 ; sub.w d7,d0 ; ext.l d0 ; move.l d0,-(a7) ; move.l 98(a2),d1 ; move.l (a2),d0 ; jsr dc_wrlct
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::band_starts);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));
    line_args();
    BZ_CALL_PC(lib_pc::dc_wrlct, m1d_col5);
    BZ_LABEL(m1d_col5, 5);          // lea 20(a7),a7 ; pea 288(a4) ; pea 1.w ; pea 72.w ; pea 5.w
    cpu.a[7] += 20;
    guest_push32(cpu.a[4] + 288);
    guest_push32(1);
    guest_push32(72);
    guest_push32(5);
    BZ_LABEL(m1d_col5_line, 11);    // move.w d2,d0 ; add.w d0,d0 ; lea band_starts,a0 ; move.w (a0,d0.w),d0 ; add.w d0,d0 ; sub.w d7,d0 ; ext.l d0 ; move.l d0,-(a7) ; move.l 98(a2),d1 ; move.l (a2),d0 ; jsr dc_wrlct
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::band_starts);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));
    line_args();
    BZ_CALL_PC(lib_pc::dc_wrlct, m1_light);
    BZ_LABEL(m1_light, 4);          // lea 20(a7),a7 ; movea.l 592(a2),a0 ; move.w 274(a0),2012(a2) ; move.w 2012(a2),d2
    cpu.a[7] += 20;
    cpu.a[0] = guest_rl(ctxf(gc::player_object));
    guest_ww(ctxf(gc::lit_floor), alu_logic<16>(guest_rw(cpu.a[0] + po::floor)));
    set_word(cpu.d[2], alu_logic<16>(guest_rw(ctxf(gc::lit_floor))));
    BZ_LABEL(m1_light_data, 3);     // move.w d2,d0 ; lsl.w #2,d0 ; movea.l 2018(a2,d0.w),a3
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    cpu.a[3] = guest_rl(ctxf(gc::band_data) + sext16(cpu.d[0]));
    BZ_LABEL(m1l_fill, 1);          // movea.l a4,a0
    cpu.a[0] = cpu.a[4];
    BZ_LABEL(m1l_fill_count, 1);    // move.w #143,d0
    set_word(cpu.d[0], alu_logic<16>(143));
    BZ_LABEL(m1l_fill_loop, 2);     // move.l #$10000000,(a0)+ ; dbra d0,m1l_fill_loop
    guest_wl(cpu.a[0], alu_logic<32>(NOP));
    cpu.a[0] += 4;
    set_word(cpu.d[0], cpu.d[0] - 1);
    if (uint16_t(cpu.d[0]) != 0xFFFF) BZ_LOOP(m1l_fill_loop);
    BZ_LABEL(m1lw, 1);              // moveq #-1,d3
    cpu.d[3] = alu_logic<32>(0xffffffff);
    BZ_LABEL(m1lw_first, 3);        // move.w d2,d0 ; add.w d0,d0 ; lea band_starts,a0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::band_starts);
    BZ_LABEL(m1lw_h, 1);            // move.w (a0,d0.w),d4
    set_word(cpu.d[4], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));
    BZ_LABEL(m1lw_k0, 1);           // moveq #0,d5
    cpu.d[5] = alu_logic<32>(0);
    BZ_LABEL(m1lw_k, 2);            // moveq #2,d0 ; jsr ds_dispatch_execute
    cpu.d[0] = alu_logic<32>(2);
    BZ_CALL_PC(rooms_pc::ds_dispatch_execute, m1lw_polled);
    BZ_LABEL(m1lw_polled, 2);       // tst.w d5 ; bne.s m1lw_edge
    alu_tst<16>(cpu.d[5]);
    if (cc_ne()) goto m1lw_edge;
    BZ_LABEL(m1lw_zero, 3);         // moveq #0,d0 ; addq.w #1,d3 ; bra.s m1lw_x
    cpu.d[0] = alu_logic<32>(0);
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 1));
    goto m1lw_x;
    BZ_LABEL(m1lw_edge, 3);         // move.w (a3)+,d0 ; andi.w #$1ff,d0 ; add.w d0,d0
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3])));
    cpu.a[3] += 2;
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 0x1ff));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    BZ_LABEL(m1lw_x, 2);            // ext.l d0 ; move.l d0,-4(a5)
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    guest_wl(cpu.a[5] - EDGE, alu_logic<32>(cpu.d[0]));
    BZ_LABEL(m1lx, 2);              // cmpi.w #1,d5 ; bne.s m1lw_next
    alu_cmp<16>(cpu.d[5], 1);
    if (cc_ne()) goto m1lw_next;
    BZ_LABEL(m1lx_store, 9);        // [9] offset 4 (2d + 1) ; x | $d140fc00 to (a4,d0.w) ; x | $d560fc00 to 288(a4,d0.w)
    edge_words(0xd1400000, 0xd5600000, LIT_BITS);
    BZ_LABEL(m1lw_next, 3);         // addq.w #1,d5 ; cmpi.w #3,d5 ; blt.s m1lw_k
    set_word(cpu.d[5], alu_add<16>(cpu.d[5], 1));
    alu_cmp<16>(cpu.d[5], 3);
    if (cc_lt()) BZ_LOOP(m1lw_k);
    BZ_LABEL(m1lw_end, 4);          // move.w d2,d0 ; add.w d0,d0 ; lea band_starts,a0 ; move.w 2(a0,d0.w),d0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::band_starts);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + 2 + sext16(cpu.d[0]))));
    BZ_LABEL(m1lw_last, 3);         // subq.w #1,d0 ; cmp.w d4,d0 ; beq.s m1l_col1
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 1));
    alu_cmp<16>(cpu.d[0], cpu.d[4]);
    if (cc_eq()) goto m1l_col1;
    BZ_LABEL(m1lw_full, 2);         // cmpi.w #35,d3 ; bge.s m1l_col1  (no band is longer than the buffer)
    alu_cmp<16>(cpu.d[3], HALF_LINES - 1);
    if (cc_ge()) goto m1l_col1;
    BZ_LABEL(m1lw_step, 2);         // addq.w #1,d4 ; bra.s m1lw_k0
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LOOP(m1lw_k0);
    BZ_LABEL(m1l_col1, 4);          // pea (a4) ; pea 1.w ; pea 72.w ; pea 1.w
    guest_push32(cpu.a[4]);
    guest_push32(1);
    guest_push32(72);
    guest_push32(1);
    BZ_LABEL(m1l_col1_line, 11);    // move.w d2,d0 ; add.w d0,d0 ; lea band_starts,a0 ; move.w (a0,d0.w),d0 ; add.w d0,d0 ; sub.w d7,d0 ; ext.l d0 ; move.l d0,-(a7) ; move.l 98(a2),d1 ; move.l (a2),d0 ; jsr dc_wrlct
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::band_starts);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));
    line_args();
    BZ_CALL_PC(lib_pc::dc_wrlct, m1l_col5);
    BZ_LABEL(m1l_col5, 5);          // lea 20(a7),a7 ; pea 288(a4) ; pea 1.w ; pea 72.w ; pea 5.w
    cpu.a[7] += 20;
    guest_push32(cpu.a[4] + 288);
    guest_push32(1);
    guest_push32(72);
    guest_push32(5);
    BZ_LABEL(m1l_col5_line, 11);    // move.w d2,d0 ; add.w d0,d0 ; lea band_starts,a0 ; move.w (a0,d0.w),d0 ; add.w d0,d0 ; sub.w d7,d0 ; ext.l d0 ; move.l d0,-(a7) ; move.l 98(a2),d1 ; move.l (a2),d0 ; jsr dc_wrlct
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::band_starts);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));
    line_args();
    BZ_CALL_PC(lib_pc::dc_wrlct, m1_lit);
    BZ_LABEL(m1_lit, 2);            // lea 20(a7),a7 ; bra.w done
    cpu.a[7] += 20;
    goto done;
    BZ_LABEL(mode2, 4);             // move.l #nop,(a4) ; move.l #nop,4(a4) ; move.l #nop,8(a4) ; move.l #nop,12(a4)
    for (uint32_t i = 0; i < 4; i++) guest_wl(cpu.a[4] + 4 * i, alu_logic<32>(NOP));
    BZ_LABEL(m2_close_b, 3);        // move.l #nop,16(a4) ; move.l #nop,20(a4) ; move.l #nop,24(a4)
    for (uint32_t i = 4; i < COLUMNS; i++) guest_wl(cpu.a[4] + 4 * i, alu_logic<32>(NOP));
    BZ_LABEL(m2_closing, 4);        // pea (a4) ; pea 7.w ; pea 1.w ; pea 0.w
    guest_push32(cpu.a[4]);
    guest_push32(7);
    guest_push32(1);
    guest_push32(0);
    BZ_LABEL(m2_closing_line, 8);   // move.w band_starts+10,d0 ; add.w d0,d0 ; sub.w d7,d0 ; ext.l d0 ; move.l d0,-(a7) ; move.l 98(a2),d1 ; move.l (a2),d0 ; jsr dc_wrlct
    set_word(cpu.d[0], alu_logic<16>(guest_rw(bz::static_addr(statics::band_starts) + 2 * BANDS)));
    line_args();
    BZ_CALL_PC(lib_pc::dc_wrlct, m2_top);
    BZ_LABEL(m2_top, 4);            // lea 20(a7),a7 ; pea $10000000 ; pea 4.w ; pea 2.w
    cpu.a[7] += 20;
    guest_push32(NOP);
    guest_push32(TOP_COLUMN);
    guest_push32(TOP_LINE);
    BZ_LABEL(m2_top_call, 3);       // move.l 98(a2),d1 ; move.l (a2),d0 ; jsr dc_wrli
    path_args();
    BZ_CALL_PC(lib_pc::dc_wrli, m2_top_done);
    BZ_LABEL(m2_top_done, 3);       // lea 12(a7),a7 ; movea.l 2014(a2),a3 ; moveq #0,d2
    cpu.a[7] += 12;
    cpu.a[3] = guest_rl(ctxf(gc::window_data));
    cpu.d[2] = alu_logic<32>(0);
    BZ_LABEL(m2_band, 1);           // movea.l a4,a0
    cpu.a[0] = cpu.a[4];
    BZ_LABEL(m2_band_count, 1);     // move.w #503,d0
    set_word(cpu.d[0], alu_logic<16>(503));
    BZ_LABEL(m2_band_loop, 2);      // move.l #$10000000,(a0)+ ; dbra d0,m2_band_loop
    guest_wl(cpu.a[0], alu_logic<32>(NOP));
    cpu.a[0] += 4;
    set_word(cpu.d[0], cpu.d[0] - 1);
    if (uint16_t(cpu.d[0]) != 0xFFFF) BZ_LOOP(m2_band_loop);
    BZ_LABEL(m2w, 1);               // moveq #-1,d3
    cpu.d[3] = alu_logic<32>(0xffffffff);
    BZ_LABEL(m2w_first, 3);         // move.w d2,d0 ; add.w d0,d0 ; lea band_starts,a0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::band_starts);
    BZ_LABEL(m2w_h, 1);             // move.w (a0,d0.w),d4
    set_word(cpu.d[4], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));
    BZ_LABEL(m2w_k0, 1);            // moveq #0,d5
    cpu.d[5] = alu_logic<32>(0);
    BZ_LABEL(m2w_k, 2);             // moveq #2,d0 ; jsr ds_dispatch_execute
    cpu.d[0] = alu_logic<32>(2);
    BZ_CALL_PC(rooms_pc::ds_dispatch_execute, m2w_polled);
    BZ_LABEL(m2w_polled, 2);        // tst.w d5 ; bne.s m2w_edge
    alu_tst<16>(cpu.d[5]);
    if (cc_ne()) goto m2w_edge;
    BZ_LABEL(m2w_zero, 3);          // moveq #0,d0 ; addq.w #1,d3 ; bra.s m2w_x
    cpu.d[0] = alu_logic<32>(0);
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 1));
    goto m2w_x;
    BZ_LABEL(m2w_edge, 3);          // move.w (a3)+,d0 ; andi.w #$1ff,d0 ; add.w d0,d0
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3])));
    cpu.a[3] += 2;
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 0x1ff));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    BZ_LABEL(m2w_x, 2);             // ext.l d0 ; move.l d0,-4(a5)
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    guest_wl(cpu.a[5] - EDGE, alu_logic<32>(cpu.d[0]));
    BZ_LABEL(m2x, 6);               // move.w d3,d0 ; ext.l d0 ; add.l d0,d0 ; addq.l #1,d0 ; moveq #28,d1 ; jsr _T$LMul
    cpu.d[0] = alu_ext_l(cpu.d[3]);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[0]);
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
    cpu.d[1] = alu_logic<32>(LINE_BYTES);
    BZ_CALL_PC(rooms_pc::lmul, m2x_line);
    BZ_LABEL(m2x_line, 4);          // lea (a4,d0.l),a0 ; move.w d5,d0 ; lsl.w #2,d0 ; move.l #nop,(a0,d0.w)
    cpu.a[0] = cpu.a[4] + cpu.d[0];
    set_word(cpu.d[0], alu_logic<16>(cpu.d[5]));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    guest_wl(cpu.a[0] + sext16(cpu.d[0]), alu_logic<32>(NOP));
    BZ_LABEL(m2x_plane_b, 1);       // move.l #nop,16(a0,d0.w)
    guest_wl(cpu.a[0] + 16 + sext16(cpu.d[0]), alu_logic<32>(NOP));
    BZ_LABEL(m2w_next, 3);          // addq.w #1,d5 ; cmpi.w #3,d5 ; blt.s m2w_k
    set_word(cpu.d[5], alu_add<16>(cpu.d[5], 1));
    alu_cmp<16>(cpu.d[5], 3);
    if (cc_lt()) BZ_LOOP(m2w_k);
    BZ_LABEL(m2w_end, 4);           // move.w d2,d0 ; add.w d0,d0 ; lea band_starts,a0 ; move.w 2(a0,d0.w),d0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::band_starts);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + 2 + sext16(cpu.d[0]))));
    BZ_LABEL(m2w_last, 3);          // subq.w #1,d0 ; cmp.w d4,d0 ; beq.s m2_write
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 1));
    alu_cmp<16>(cpu.d[0], cpu.d[4]);
    if (cc_eq()) goto m2_write;
    BZ_LABEL(m2w_full, 2);          // cmpi.w #35,d3 ; bge.s m2_write  (no band is longer than the buffer)
    alu_cmp<16>(cpu.d[3], HALF_LINES - 1);
    if (cc_ge()) goto m2_write;
    BZ_LABEL(m2w_step, 2);          // addq.w #1,d4 ; bra.s m2w_k0
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LOOP(m2w_k0);
    BZ_LABEL(m2_write, 4);          // pea (a4) ; pea 7.w ; pea 72.w ; pea 0.w
    guest_push32(cpu.a[4]);
    guest_push32(7);
    guest_push32(72);
    guest_push32(0);
    BZ_LABEL(m2_write_line, 11);    // move.w d2,d0 ; add.w d0,d0 ; lea band_starts,a0 ; move.w (a0,d0.w),d0 ; add.w d0,d0 ; sub.w d7,d0 ; ext.l d0 ; move.l d0,-(a7) ; move.l 98(a2),d1 ; move.l (a2),d0 ; jsr dc_wrlct
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::band_starts);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));
    line_args();
    BZ_CALL_PC(lib_pc::dc_wrlct, m2_written);
    BZ_LABEL(m2_written, 4);        // lea 20(a7),a7 ; addq.w #1,d2 ; cmpi.w #5,d2 ; blt.w m2_band
    cpu.a[7] += 20;
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    alu_cmp<16>(cpu.d[2], BANDS);
    if (cc_lt()) BZ_LOOP(m2_band);
    BZ_LABEL(m2_end, 1);            // bra.w done
    goto done;
    BZ_LABEL(done, 1);              // movem.l (a7)+,d2-d7/a0/a2-a4
    bz::movem_pop(SAVES);
    BZ_LABEL(done_frame, 2);        // unlk a5 ; rts
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace game
