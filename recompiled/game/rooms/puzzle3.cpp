// The dark stage: five bands of lines, one per floor, shown at the darkness weight of the
// player's row except for a window on the lit band, which follows the player from floor to
// floor. The edges of each half line come from the stage's window data; every boundary
// lets the streaming library run its deferred calls first.
#include "recompiled/game/rooms/puzzle_entry.h"

namespace game {

namespace {
constexpr uint16_t SAVES = 0x1dfc;  // d2-d7/a0/a2-a4
namespace lib_pc {
constexpr uint32_t dc_wrli = 0x11767c, dc_wrlct = 0x1176de;
}
constexpr uint32_t NOP = 0x10000000;
constexpr uint32_t BANDS = 5, COLUMNS = 7;
constexpr uint32_t HALF_LINES = 36;           // a band's block holds 72 table lines
constexpr uint32_t LINE_BYTES = 4 * COLUMNS;  // one buffer line
constexpr uint32_t TOP_LINE = 2, TOP_COLUMN = 4;
constexpr uint32_t LIT_BITS = 63 << 10;
constexpr uint32_t EDGE = 4;  // -4(a5): the x of the boundary being written

inline uint32_t ctxf(uint32_t field) { return cpu.a[2] + field; }
// A field of puzzle_state.
inline uint32_t ps(uint32_t field) { return cpu.a[2] + gc::puzzle_state + field; }
// D0 = video path, D1 = plane A's line control table.
inline void path_args() {
    cpu.d[1] = alu_logic<32>(guest_rl(ctxf(gc::lct_a)));
    cpu.d[0] = alu_logic<32>(guest_rl(ctxf(gc::video_path)));
}
// The stacked arguments of a block write from line_buffer + off, but the first line.
inline void block_args(uint32_t off, uint32_t column, uint32_t lines, uint32_t columns) {
    guest_push32(cpu.a[4] + off);
    guest_push32(columns);
    guest_push32(lines);
    guest_push32(column);
}
// The first line (2 x the half line in d0, less the offset in d7) and the path.
inline void line_args() {
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], cpu.d[7]));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    guest_push32(cpu.d[0]);
    path_args();
}
// a0 = band_starts, d0 = the byte offset of band d2's word.
inline void band_index() {
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    cpu.a[0] = bz::static_addr(statics::band_starts);
}
// d0 = the x of the next edge word at a3.
inline void next_edge() {
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[3])));
    cpu.a[3] += 2;
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 0x1ff));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
}
inline uint32_t region_word(uint32_t op, uint32_t n, uint32_t bits) { return op | (n & 7) << 24 | bits; }
inline uint32_t dark_bits() { return (cpu.d[6] & 63) << 10; }
// The left edge of half line d3 into long 2 d + 1 of both columns' halves of the buffer.
inline void edge_words(uint32_t weight_bits) {
    set_word(cpu.d[0], alu_logic<16>(cpu.d[3]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 1));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] - EDGE) | weight_bits);
    guest_wl(cpu.a[4] + sext16(cpu.d[0]), alu_logic<32>(cpu.d[1] | 0xd1400000));
    guest_wl(cpu.a[4] + 4 * 2 * HALF_LINES + sext16(cpu.d[0]), alu_logic<32>(cpu.d[1] | 0xd5600000));
}
}  // namespace

// Each mode has its own copy of these pieces in the guest code, at its own labels.

// The first n longs of line_buffer set to no-operations.
#define P3_FILL(p, n)                                                        \
    BZ_LABEL(p, 1); /* movea.l a4,a0 */                                      \
    cpu.a[0] = cpu.a[4];                                                     \
    BZ_LABEL(p##_count, 1); /* move.w #n-1,d0 */                             \
    set_word(cpu.d[0], alu_logic<16>((n) - 1));                              \
    BZ_LABEL(p##_loop, 2); /* move.l #$10000000,(a0)+ ; dbra d0,loop */      \
    guest_wl(cpu.a[0], alu_logic<32>(NOP));                                  \
    cpu.a[0] += 4;                                                           \
    set_word(cpu.d[0], cpu.d[0] - 1);                                        \
    if (uint16_t(cpu.d[0]) != 0xFFFF) BZ_LOOP(p##_loop)
#define P3_FILL_LABELS(X, p, at) X(p, (at)) X(p##_count, (at) + 4) X(p##_loop, (at) + 8)

// The closing line's 7 longs from line_buffer: dc_wrlct at 2 x band_starts[5] - o.
#define P3_CLOSING(p, ret)                                                                      \
    BZ_LABEL(p, 4); /* pea (a4) ; pea 7.w ; pea 1.w ; clr.l -(a7) */                            \
    block_args(0, 0, 1, COLUMNS);                                                               \
    BZ_LABEL(p##_line, 8); /* move.w band_starts+10,d0 ; the line ; the path ; jsr dc_wrlct */  \
    set_word(cpu.d[0], alu_logic<16>(guest_rw(bz::static_addr(statics::band_starts) + 2 * BANDS))); \
    line_args();                                                                                \
    BZ_CALL_PC(lib_pc::dc_wrlct, ret)
#define P3_CLOSING_LABELS(X, p, at) X(p, (at)) X(p##_line, (at) + 16)

// A block of band d2 from line_buffer + off (after popping the last call's 20 bytes when
// pre is 1).
#define P3_BAND_WRITE(p, pre, column, lines, columns, off, ret)                                      \
    BZ_LABEL(p, 4 + (pre)); /* [lea 20(a7),a7] ; pea off(a4) ; pea columns ; pea lines ; pea column */ \
    if (pre) cpu.a[7] += 20;                                                                         \
    block_args(off, column, lines, columns);                                                         \
    BZ_LABEL(p##_line, 11); /* band_starts[d2] ; the line ; the path ; jsr dc_wrlct */               \
    band_index();                                                                                    \
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));                       \
    line_args();                                                                                     \
    BZ_CALL_PC(lib_pc::dc_wrlct, ret)
#define P3_BAND_WRITE_LABELS(X, p, at, pre) X(p, (at)) X(p##_line, (at) + 16 + 4 * (pre))

// The walk of band d2 up to the boundary's write: d3 = -1, d4 = its first half line, then for
// each boundary d5 = 0 to 2 a poll of the deferred calls and the edge's x at -4(a5) (0 for
// the first boundary, which also moves d3 on).
#define P3_WALK(p)                                                                   \
    BZ_LABEL(p, 1); /* moveq #-1,d3 */                                               \
    cpu.d[3] = alu_logic<32>(0xffffffff);                                            \
    BZ_LABEL(p##_first, 3); /* move.w d2,d0 ; add.w d0,d0 ; lea band_starts,a0 */    \
    band_index();                                                                    \
    BZ_LABEL(p##_h, 1); /* move.w (a0,d0.w),d4 */                                    \
    set_word(cpu.d[4], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));        \
    BZ_LABEL(p##_k0, 1); /* moveq #0,d5 */                                           \
    cpu.d[5] = alu_logic<32>(0);                                                     \
    BZ_LABEL(p##_k, 2); /* moveq #2,d0 ; jsr ds_dispatch_execute */                  \
    cpu.d[0] = alu_logic<32>(2);                                                     \
    BZ_CALL_PC(rooms_pc::ds_dispatch_execute, p##_polled);                           \
    BZ_LABEL(p##_polled, 2); /* tst.w d5 ; bne.s edge */                             \
    alu_tst<16>(cpu.d[5]);                                                           \
    if (cc_ne()) goto p##_edge;                                                      \
    BZ_LABEL(p##_zero, 3); /* moveq #0,d0 ; addq.w #1,d3 ; bra.s x */                \
    cpu.d[0] = alu_logic<32>(0);                                                     \
    set_word(cpu.d[3], alu_add<16>(cpu.d[3], 1));                                    \
    goto p##_x;                                                                      \
    BZ_LABEL(p##_edge, 3); /* move.w (a3)+,d0 ; andi.w #$1ff,d0 ; add.w d0,d0 */     \
    next_edge();                                                                     \
    BZ_LABEL(p##_x, 2); /* ext.l d0 ; move.l d0,-4(a5) */                            \
    cpu.d[0] = alu_ext_l(cpu.d[0]);                                                  \
    guest_wl(cpu.a[5] - EDGE, alu_logic<32>(cpu.d[0]))
#define P3_WALK_LABELS(X, p, at)                                                                  \
    X(p, (at)) X(p##_first, (at) + 4) X(p##_h, (at) + 16) X(p##_k0, (at) + 20) X(p##_k, (at) + 24) \
    X(p##_polled, (at) + 32) X(p##_zero, (at) + 40) X(p##_edge, (at) + 52) X(p##_x, (at) + 64)

// The rest of the walk: the next boundary, else the band is done at its last half line or
// after 36 half lines (no band is longer than the buffer), else the next half line.
#define P3_WALK_END(p, done)                                                                       \
    BZ_LABEL(p##_next, 3); /* addq.w #1,d5 ; cmpi.w #3,d5 ; blt.s k */                             \
    set_word(cpu.d[5], alu_add<16>(cpu.d[5], 1));                                                  \
    alu_cmp<16>(cpu.d[5], 3);                                                                      \
    if (cc_lt()) BZ_LOOP(p##_k);                                                                   \
    BZ_LABEL(p##_end, 4); /* move.w d2,d0 ; add.w d0,d0 ; lea band_starts,a0 ; move.w 2(a0,d0.w),d0 */ \
    band_index();                                                                                  \
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + 2 + sext16(cpu.d[0]))));                  \
    BZ_LABEL(p##_last, 3); /* subq.w #1,d0 ; cmp.w d4,d0 ; beq.s done */                           \
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 1));                                                  \
    alu_cmp<16>(cpu.d[0], cpu.d[4]);                                                               \
    if (cc_eq()) goto done;                                                                        \
    BZ_LABEL(p##_full, 2); /* cmpi.w #35,d3 ; bge.s done */                                        \
    alu_cmp<16>(cpu.d[3], HALF_LINES - 1);                                                         \
    if (cc_ge()) goto done;                                                                        \
    BZ_LABEL(p##_step, 2); /* addq.w #1,d4 ; bra.s k0 */                                           \
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));                                                  \
    BZ_LOOP(p##_k0)
#define P3_WALK_END_LABELS(X, p, at) \
    X(p##_next, (at)) X(p##_end, (at) + 12) X(p##_last, (at) + 28) X(p##_full, (at) + 40) X(p##_step, (at) + 48)

// d0 = (2 d3 + 1) x 28, the byte offset of the half line's buffer line; on at p_line.
#define P3_LINE_OFFSET(p)                                                                    \
    BZ_LABEL(p, 6); /* move.w d3,d0 ; ext.l d0 ; add.l d0,d0 ; addq.l #1,d0 ; moveq #28,d1 ; jsr _T$LMul */ \
    cpu.d[0] = alu_ext_l(cpu.d[3]);                                                          \
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[0]);                                              \
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);                                                     \
    cpu.d[1] = alu_logic<32>(LINE_BYTES);                                                    \
    BZ_CALL_PC(rooms_pc::lmul, p##_line)

// d6 = the dark weight: darkness_weights[darkness row] & 63.
#define P3_DARK_WEIGHT(p)                                                                        \
    BZ_LABEL(p, 3); /* move.w 2010(a2),d0 ; add.w d0,d0 ; lea darkness_weights,a0 */             \
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ps(dark::row))));                         \
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], cpu.d[0]));                                         \
    cpu.a[0] = bz::static_addr(statics::darkness_weights);                                       \
    BZ_LABEL(p##_mask, 2); /* move.w (a0,d0.w),d6 ; andi.w #63,d6 */                            \
    set_word(cpu.d[6], alu_logic<16>(guest_rw(cpu.a[0] + sext16(cpu.d[0]))));                    \
    set_word(cpu.d[6], alu_logic<16>(cpu.d[6] & 63))
#define P3_DARK_WEIGHT_LABELS(X, p, at) X(p, (at)) X(p##_mask, (at) + 12)

// A pass's write: only the left edge (boundary 1), at the weight bits, into both halves.
#define P3_LEFT_EDGE(p, walk, bits)                                                             \
    BZ_LABEL(p, 2); /* cmpi.w #1,d5 ; bne.s walk_next */                                       \
    alu_cmp<16>(cpu.d[5], 1);                                                                   \
    if (cc_ne()) goto walk##_next;                                                              \
    BZ_LABEL(p##_store, 10); /* offset 4 (2d + 1) ; x | bits | $d1400000 to (a4,d0.w) ; x | bits | $d5600000 to 288(a4,d0.w) */ \
    edge_words(bits)
#define P3_LEFT_EDGE_LABELS(X, p, at) X(p, (at)) X(p##_store, (at) + 8)

// After a band's block: pop its call and go on with the next band, while there is one.
#define P3_NEXT_BAND(p, band)                                                         \
    BZ_LABEL(p, 4); /* lea 20(a7),a7 ; addq.w #1,d2 ; cmpi.w #5,d2 ; blt.w band */    \
    cpu.a[7] += 20;                                                                   \
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));                                     \
    alu_cmp<16>(cpu.d[2], BANDS);                                                     \
    if (cc_lt()) BZ_LOOP(band)

// puzzle_3: D0 = game_context, D1 = the mode (0 stage start, 1 a pass, 2 stage end).
//   a2 = game_context, a3 = the window data, a4 = line_buffer, d2 = the band, d3 = the
//   half line's index in the band, d4 = the half line, d5 = the boundary, d6 = the dark
//   weight, d7 = the line offset.
#define PUZZLE_3_LABELS(X) \
    BZ_PUZZLE_ENTRY_LABELS(X, 0x11030c, 1) X(mode0, 0x11034c) X(m0_cleared, 0x110360) \
    X(m0_record, 0x110364) X(m0_row, 0x110374) X(m0_floor, 0x110378) X(m0_data, 0x110380) \
    P3_DARK_WEIGHT_LABELS(X, m0_weight, 0x110384) X(m0_close, 0x110398) X(m0_close_b, 0x1103b4) \
    P3_CLOSING_LABELS(X, m0_closing, 0x1103d0) X(m0_top, 0x110400) X(m0_top_call, 0x11041c) \
    X(m0_top_done, 0x110430) P3_FILL_LABELS(X, m0_band, 0x11043c) X(m0_start, 0x11044c) \
    P3_WALK_LABELS(X, m0w, 0x110458) X(m0x, 0x1104a0) X(m0x_line, 0x1104b8) X(m0x_band0, 0x1104c4) \
    X(m0x_lit, 0x1104cc) X(m0x_dark, 0x1104d4) X(m0x_store, 0x1104d8) X(m0x_plane_a, 0x1104f0) \
    X(m0x_plane_b, 0x110500) P3_WALK_END_LABELS(X, m0w, 0x110510) \
    P3_BAND_WRITE_LABELS(X, m0_write, 0x110548, 0) X(m0_written, 0x110584) X(m0_end, 0x110594) \
    P3_DARK_WEIGHT_LABELS(X, mode1, 0x110598) X(m1_floor, 0x1105ac) X(m1_same, 0x1105bc) \
    X(m1_change, 0x1105c4) X(m1_dark_data, 0x1105d0) P3_FILL_LABELS(X, m1d_fill, 0x1105d4) \
    P3_WALK_LABELS(X, m1dw, 0x1105e4) P3_LEFT_EDGE_LABELS(X, m1dx, 0x11062c) \
    P3_WALK_END_LABELS(X, m1dw, 0x11065c) P3_BAND_WRITE_LABELS(X, m1d_col1, 0x110694, 0) \
    P3_BAND_WRITE_LABELS(X, m1d_col5, 0x1106d0, 1) X(m1_light, 0x110710) X(m1_light_data, 0x110720) \
    P3_FILL_LABELS(X, m1l_fill, 0x11072c) P3_WALK_LABELS(X, m1lw, 0x11073c) \
    P3_LEFT_EDGE_LABELS(X, m1lx, 0x110784) P3_WALK_END_LABELS(X, m1lw, 0x1107b4) \
    P3_BAND_WRITE_LABELS(X, m1l_col1, 0x1107ec, 0) P3_BAND_WRITE_LABELS(X, m1l_col5, 0x110828, 1) \
    X(m1_lit, 0x110868) X(mode2, 0x110870) X(m2_close_b, 0x110880) \
    P3_CLOSING_LABELS(X, m2_closing, 0x11088c) X(m2_top, 0x1108bc) X(m2_top_call, 0x1108cc) \
    X(m2_top_done, 0x1108d8) P3_FILL_LABELS(X, m2_band, 0x1108e4) P3_WALK_LABELS(X, m2w, 0x1108f4) \
    X(m2x, 0x11093c) X(m2x_line, 0x110954) X(m2x_plane_b, 0x110964) \
    P3_WALK_END_LABELS(X, m2w, 0x110968) P3_BAND_WRITE_LABELS(X, m2_write, 0x1109a0, 0) \
    X(m2_written, 0x1109dc) X(m2_end, 0x1109ec) X(done, 0x1109f0) X(done_frame, 0x1109f4)
BZ_ROUTINE(puzzle_3, "puzzle_3", PUZZLE_3_LABELS) {
    BZ_ENTRY(PUZZLE_3_LABELS);
    BZ_PUZZLE_ENTRY(4, SAVES, 1, cpu.a[4] = bz::static_addr(statics::line_buffer));
    BZ_PUZZLE_CLEAR(mode0, m0_cleared);
    BZ_LABEL(m0_cleared, 1);        // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(m0_record, 4);         // move.w 1430(a2),d0 ; muls #28,d0 ; lea 1958(a2),a0 ; adda.l d0,a0
    set_word(cpu.d[0], alu_logic<16>(guest_rw(ctxf(gc::current_player))));
    cpu.d[0] = alu_muls(cpu.d[0], gc::player_record_size);
    cpu.a[0] = ctxf(gc::player_records);
    cpu.a[0] += cpu.d[0];
    BZ_LABEL(m0_row, 1);            // move.w 2(a0),2010(a2)
    guest_ww(ps(dark::row), alu_logic<16>(guest_rw(cpu.a[0] + pr::stage_in_level)));
    BZ_LABEL(m0_floor, 2);          // movea.l 580(a2),a0 ; move.w 14(a0),2012(a2)
    cpu.a[0] = guest_rl(ctxf(gc::stage_layout));
    guest_ww(ps(dark::lit_floor), alu_logic<16>(guest_rw(cpu.a[0] + sl::start_floor)));
    BZ_LABEL(m0_data, 1);           // move.l 588(a2),2014(a2)
    guest_wl(ps(dark::window_data), alu_logic<32>(guest_rl(ctxf(gc::stage_block))));
    P3_DARK_WEIGHT(m0_weight);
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
    P3_CLOSING(m0_closing, m0_top);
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
    cpu.a[3] = guest_rl(ps(dark::window_data));
    cpu.d[2] = alu_logic<32>(0);
    P3_FILL(m0_band, 504);
    BZ_LABEL(m0_start, 3);          // move.w d2,d0 ; lsl.w #2,d0 ; move.l a3,2018(a2,d0.w)
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    guest_wl(ps(dark::band_data) + sext16(cpu.d[0]), alu_logic<32>(cpu.a[3]));
    P3_WALK(m0w);
    P3_LINE_OFFSET(m0x);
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
    BZ_LABEL(m0x_plane_a, 4);       // region k, op 4, into column k: (k << 24 | d1 | $d0400000) to (a0,d0.w)
    guest_wl(cpu.a[0] + sext16(cpu.d[0]), alu_logic<32>(region_word(0xd0400000, cpu.d[5], cpu.d[1])));
    BZ_LABEL(m0x_plane_b, 4);       // region k + 4, op 6, into column k + 4: ((k + 4) << 24 | d1 | $d0600000) to 16(a0,d0.w)
    guest_wl(cpu.a[0] + 16 + sext16(cpu.d[0]), alu_logic<32>(region_word(0xd0600000, cpu.d[5] + 4, cpu.d[1])));
    P3_WALK_END(m0w, m0_write);
    P3_BAND_WRITE(m0_write, 0, 0, 72, 7, 0, m0_written);
    P3_NEXT_BAND(m0_written, m0_band);
    BZ_LABEL(m0_end, 1);            // bra.w done
    goto done;
    P3_DARK_WEIGHT(mode1);
    BZ_LABEL(m1_floor, 4);          // movea.l 592(a2),a0 ; move.w 274(a0),d0 ; cmp.w 2012(a2),d0 ; bne.s m1_change
    cpu.a[0] = guest_rl(ctxf(gc::player_object));
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[0] + po::floor)));
    alu_cmp<16>(cpu.d[0], guest_rw(ps(dark::lit_floor)));
    if (cc_ne()) goto m1_change;
    BZ_LABEL(m1_same, 2);           // moveq #0,d0 ; bra.w done
    cpu.d[0] = alu_logic<32>(0);
    goto done;
    BZ_LABEL(m1_change, 3);         // move.w 2012(a2),d2 ; move.w d2,d0 ; lsl.w #2,d0
    set_word(cpu.d[2], alu_logic<16>(guest_rw(ps(dark::lit_floor))));
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    BZ_LABEL(m1_dark_data, 1);      // movea.l 2018(a2,d0.w),a3
    cpu.a[3] = guest_rl(ps(dark::band_data) + sext16(cpu.d[0]));
    P3_FILL(m1d_fill, 144);
    P3_WALK(m1dw);
    P3_LEFT_EDGE(m1dx, m1dw, dark_bits());
    P3_WALK_END(m1dw, m1d_col1);
    P3_BAND_WRITE(m1d_col1, 0, 1, 72, 1, 0, m1d_col5);
    P3_BAND_WRITE(m1d_col5, 1, 5, 72, 1, 288, m1_light);
    BZ_LABEL(m1_light, 4);          // lea 20(a7),a7 ; movea.l 592(a2),a0 ; move.w 274(a0),2012(a2) ; move.w 2012(a2),d2
    cpu.a[7] += 20;
    cpu.a[0] = guest_rl(ctxf(gc::player_object));
    guest_ww(ps(dark::lit_floor), alu_logic<16>(guest_rw(cpu.a[0] + po::floor)));
    set_word(cpu.d[2], alu_logic<16>(guest_rw(ps(dark::lit_floor))));
    BZ_LABEL(m1_light_data, 3);     // move.w d2,d0 ; lsl.w #2,d0 ; movea.l 2018(a2,d0.w),a3
    set_word(cpu.d[0], alu_logic<16>(cpu.d[2]));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    cpu.a[3] = guest_rl(ps(dark::band_data) + sext16(cpu.d[0]));
    P3_FILL(m1l_fill, 144);
    P3_WALK(m1lw);
    P3_LEFT_EDGE(m1lx, m1lw, LIT_BITS);
    P3_WALK_END(m1lw, m1l_col1);
    P3_BAND_WRITE(m1l_col1, 0, 1, 72, 1, 0, m1l_col5);
    P3_BAND_WRITE(m1l_col5, 1, 5, 72, 1, 288, m1_lit);
    BZ_LABEL(m1_lit, 2);            // lea 20(a7),a7 ; bra.w done
    cpu.a[7] += 20;
    goto done;
    BZ_LABEL(mode2, 4);             // move.l #nop,(a4) ; move.l #nop,4(a4) ; move.l #nop,8(a4) ; move.l #nop,12(a4)
    for (uint32_t i = 0; i < 4; i++) guest_wl(cpu.a[4] + 4 * i, alu_logic<32>(NOP));
    BZ_LABEL(m2_close_b, 3);        // move.l #nop,16(a4) ; move.l #nop,20(a4) ; move.l #nop,24(a4)
    for (uint32_t i = 4; i < COLUMNS; i++) guest_wl(cpu.a[4] + 4 * i, alu_logic<32>(NOP));
    P3_CLOSING(m2_closing, m2_top);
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
    cpu.a[3] = guest_rl(ps(dark::window_data));
    cpu.d[2] = alu_logic<32>(0);
    P3_FILL(m2_band, 504);
    P3_WALK(m2w);
    P3_LINE_OFFSET(m2x);
    BZ_LABEL(m2x_line, 4);          // lea (a4,d0.l),a0 ; move.w d5,d0 ; lsl.w #2,d0 ; move.l #nop,(a0,d0.w)
    cpu.a[0] = cpu.a[4] + cpu.d[0];
    set_word(cpu.d[0], alu_logic<16>(cpu.d[5]));
    set_word(cpu.d[0], op_lsl_w(cpu.d[0], 2));
    guest_wl(cpu.a[0] + sext16(cpu.d[0]), alu_logic<32>(NOP));
    BZ_LABEL(m2x_plane_b, 1);       // move.l #nop,16(a0,d0.w)
    guest_wl(cpu.a[0] + 16 + sext16(cpu.d[0]), alu_logic<32>(NOP));
    P3_WALK_END(m2w, m2_write);
    P3_BAND_WRITE(m2_write, 0, 0, 72, 7, 0, m2_written);
    P3_NEXT_BAND(m2_written, m2_band);
    BZ_LABEL(m2_end, 1);            // bra.w done
    goto done;
    BZ_LABEL(done, 1);              // movem.l (a7)+,d2-d7/a0/a2-a4
    bz::movem_pop(SAVES);
    BZ_LABEL(done_frame, 2);        // unlk a5 ; rts
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace game
