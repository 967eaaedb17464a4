// The high-score and restore screens: each reloads the save record through
// nvram_open_read into the caller's buffer and draws it with alphablit into the drawing
// area; the restore screen then waits until no pointer button is held.
#include "recompiled/game/screens/screens.h"

namespace game {

namespace {
constexpr uint32_t FAILED = 0xffffffff;
constexpr uint32_t LINE = 384;
constexpr uint32_t RECORD_BYTES = 62;
constexpr uint32_t IMMORTAL_SCORE = 0x0FFFFFFF;
constexpr uint32_t ROWS = 5;

// Texts of the module.
constexpr uint32_t HS_FAILED = 0x10f794, HS_TITLE = 0x10f7a5;
constexpr uint32_t RS_FAILED = 0x10f7b1, RS_HEADING_1 = 0x10f7bf, RS_HEADING_2 = 0x10f7d2;

inline uint32_t at(uint32_t screen, uint32_t x, uint32_t y) { return screen + y * LINE + x; }

// The stacked arguments of alphablit(font, position, text, size): the size flag, then the
// text; D1 = position, D0 = the font picture.
void blit_args(uint32_t position, uint32_t text, uint32_t size) {
    guest_push32(size);
    guest_push32(text);
    cpu.d[1] = alu_logic<32>(position);
    cpu.a[0] = context();
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + gc::font));
}

// memset(address, 0, count) with the count stacked.
void clear_args(uint32_t address, uint32_t count) {
    guest_push32(count);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(address);
}

// One record byte and a zero as a text in the buffer, and its alphablit arguments.
void char_args(uint32_t buffer, uint32_t byte_at, uint32_t position) {
    guest_wb(buffer, guest_rb(byte_at));
    guest_wb(buffer + 1, 0);
    blit_args(position, buffer, 0);
}
}  // namespace

// show_high_score: D0 = the record buffer, D1 = the drawing area. A2 = the record, D4 = the
// row, D5 = its y, D6 = its score, D7 = the drawing area; the text buffer at -10(a5).
constexpr uint16_t HS_SAVES = 0x05f4;  // D2, D4-D7, A0, A2
#define SHOW_HIGH_SCORE_LABELS(X)                                                                    \
    X(start, 0x10f35c) X(record_cleared, 0x10f37a) X(screen_cleared, 0x10f390) X(loaded, 0x10f398)   \
    X(failed, 0x10f39e) X(failed_drawn, 0x10f3b6) X(title, 0x10f3bc) X(titled, 0x10f3d4)             \
    X(head, 0x10f3f6) X(row, 0x10f3fc) X(immortal, 0x10f40c) X(convert, 0x10f420)                     \
    X(converted, 0x10f42c) X(draw_score, 0x10f42e) X(score_drawn, 0x10f44a) X(char_0_drawn, 0x10f46e) \
    X(char_1_drawn, 0x10f492) X(char_2_drawn, 0x10f4b6) X(exit, 0x10f4c0)
BZ_ROUTINE(show_high_score, "show_high_score", SHOW_HIGH_SCORE_LABELS) {
    BZ_ENTRY(SHOW_HIGH_SCORE_LABELS);
    BZ_LABEL(start, 8);  // link a5,#-10 ; movem ; movea.l d0,a2 ; move.l d1,d7 ; memset(record, 0, 62)
    bz::open_frame(10, HS_SAVES);
    cpu.a[2] = cpu.d[0];
    cpu.d[7] = alu_logic<32>(cpu.d[1]);
    clear_args(cpu.a[2], RECORD_BYTES);
    BZ_FAR_CALL(guest_call, screens_lib::memset, record_cleared);
    BZ_LABEL(record_cleared, 6);  // addq.l #4,a7 ; memset(display_buffer_1, 0, 107520)
    cpu.a[7] += 4;
    cpu.a[0] = context();
    clear_args(guest_rl(cpu.a[0] + gc::display_buffer_1), gc::display_buffer_bytes);
    BZ_FAR_CALL(guest_call, screens_lib::memset, screen_cleared);
    BZ_LABEL(screen_cleared, 3);  // addq.l #4,a7 ; move.l a2,d0 ; bsr nvram_open_read
    cpu.a[7] += 4;
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_CALL(nvram_open_read, 0x10f1a8, loaded);
    BZ_LABEL(loaded, 3);  // moveq #-1,d1 ; cmp.l d1,d0 ; bne.s title
    cpu.d[1] = alu_logic<32>(FAILED);
    alu_cmp<32>(cpu.d[0], cpu.d[1]);
    if (cc_ne()) goto title;
    BZ_LABEL(failed, 7);  // alphablit(font, (32, 130), failure text, double)
    blit_args(at(cpu.d[7], 32, 130), HS_FAILED, 1);
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, failed_drawn);
    BZ_LABEL(failed_drawn, 2);  // addq.l #8,a7 ; bra.w exit
    cpu.a[7] += 8;
    goto exit;
    BZ_LABEL(title, 7);  // alphablit(font, (87, 120), title, double)
    blit_args(at(cpu.d[7], 87, 120), HS_TITLE, 1);
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, titled);
    BZ_LABEL(titled, 3);  // addq.l #8,a7 ; moveq #0,d4 ; move.l #140,d5
    cpu.a[7] += 8;
    cpu.d[4] = alu_logic<32>(0);
    cpu.d[5] = alu_logic<32>(140);
    BZ_LABEL(head, 3);  // moveq #5,d0 ; cmp.l d4,d0 ; ble.w exit
    cpu.d[0] = alu_logic<32>(ROWS);
    alu_cmp<32>(cpu.d[0], cpu.d[4]);
    if (cc_le()) goto exit;
    BZ_LABEL(row, 5);  // move.l d4,d0 ; asl.l #2,d0 ; move.l 16(a2,d0.l),d6 ; cmpi.l #$0fffffff,d6 ; bne.s convert
    cpu.d[0] = op_asl_l(cpu.d[4], 2);
    cpu.d[6] = alu_logic<32>(guest_rl(cpu.a[2] + 16 + cpu.d[0]));
    alu_cmp<32>(cpu.d[6], IMMORTAL_SCORE);
    if (cc_ne()) goto convert;
    BZ_LABEL(immortal, 5);  // lea -10(a5),a0 ; move.l #'IMMO',(a0)+ ; move.l #'RTAL',(a0)+ ; clr.b (a0) ; bra.s draw_score
    cpu.a[0] = cpu.a[5] - 10;
    guest_wl(cpu.a[0], alu_logic<32>(0x494d4d4f));
    guest_wl(cpu.a[0] + 4, alu_logic<32>(0x5254414c));
    cpu.a[0] += 8;
    guest_wb(cpu.a[0], alu_logic<8>(0));
    goto draw_score;
    BZ_LABEL(convert, 4);  // pea -10(a5) ; move.l d6,d1 ; moveq #8,d0 ; jsr alpha_con
    guest_push32(cpu.a[5] - 10);
    cpu.d[1] = alu_logic<32>(cpu.d[6]);
    cpu.d[0] = alu_logic<32>(8);
    BZ_FAR_CALL(guest_call, screens_lib::alpha_con, converted);
    BZ_LABEL(converted, 1);  // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(draw_score, 8);  // alphablit(font, (217, y), text, single)
    blit_args(at(cpu.d[7], 217, cpu.d[5]), cpu.a[5] - 10, 0);
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, score_drawn);
    BZ_LABEL(score_drawn, 12);  // addq.l #8,a7 ; the row's first character at (87, y)
    cpu.a[7] += 8;
    char_args(cpu.a[5] - 10, cpu.a[2] + 3 * cpu.d[4], at(cpu.d[7], 87, cpu.d[5]));
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, char_0_drawn);
    BZ_LABEL(char_0_drawn, 12);  // the second at (102, y)
    cpu.a[7] += 8;
    char_args(cpu.a[5] - 10, cpu.a[2] + 3 * cpu.d[4] + 1, at(cpu.d[7], 102, cpu.d[5]));
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, char_1_drawn);
    BZ_LABEL(char_1_drawn, 12);  // the third at (117, y)
    cpu.a[7] += 8;
    char_args(cpu.a[5] - 10, cpu.a[2] + 3 * cpu.d[4] + 2, at(cpu.d[7], 117, cpu.d[5]));
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, char_2_drawn);
    BZ_LABEL(char_2_drawn, 4);  // addq.l #8,a7 ; addq.l #1,d4 ; addi.l #10,d5 ; bra.w head
    cpu.a[7] += 8;
    cpu.d[4] = alu_add<32>(cpu.d[4], 1);
    cpu.d[5] = alu_add<32>(cpu.d[5], 10);
    BZ_LOOP(head);
    BZ_LABEL(exit, 3);  // movem.l -38(a5),d2/d4-d7/a0/a2 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 38, HS_SAVES);
    bz::unlk(5);
    BZ_RTS();
}

// show_restore: D0 = the record buffer, D1 = the drawing area; D0 = 0. A3 = the record,
// A2 = the drawing area, D4 = the row, D5 = its y, D6 = a number; the text buffer at -4(a5).
constexpr uint16_t RS_SAVES = 0x0df4;  // D2, D4-D7, A0, A2, A3
#define SHOW_RESTORE_LABELS(X)                                                                       \
    X(start, 0x10f53c) X(record_cleared, 0x10f558) X(screen_cleared, 0x10f56e) X(loaded, 0x10f576)   \
    X(failed, 0x10f57c) X(failed_drawn, 0x10f594) X(headings, 0x10f59a) X(heading_1_drawn, 0x10f5b2) \
    X(heading_2_drawn, 0x10f5cc) X(head, 0x10f5f2) X(row, 0x10f5f8) X(char_0_drawn, 0x10f61c)        \
    X(char_1_drawn, 0x10f640) X(char_2_drawn, 0x10f664) X(stage_above_5, 0x10f67e)                    \
    X(stage_text, 0x10f680) X(stage_converted, 0x10f68c) X(stage_drawn, 0x10f6ac)                     \
    X(level_converted, 0x10f6c6) X(level_drawn, 0x10f6e6) X(wait, 0x10f732) X(poll, 0x10f740)         \
    X(polled, 0x10f75a) X(again, 0x10f764) X(exit, 0x10f766)
BZ_ROUTINE(show_restore, "show_restore", SHOW_RESTORE_LABELS) {
    BZ_ENTRY(SHOW_RESTORE_LABELS);
    BZ_LABEL(start, 8);  // link a5,#-4 ; movem ; movea.l d0,a3 ; movea.l d1,a2 ; memset(record, 0, 62)
    bz::open_frame(4, RS_SAVES);
    cpu.a[3] = cpu.d[0];
    cpu.a[2] = cpu.d[1];
    clear_args(cpu.a[3], RECORD_BYTES);
    BZ_FAR_CALL(guest_call, screens_lib::memset, record_cleared);
    BZ_LABEL(record_cleared, 6);  // addq.l #4,a7 ; memset(display_buffer_1, 0, 107520)
    cpu.a[7] += 4;
    cpu.a[0] = context();
    clear_args(guest_rl(cpu.a[0] + gc::display_buffer_1), gc::display_buffer_bytes);
    BZ_FAR_CALL(guest_call, screens_lib::memset, screen_cleared);
    BZ_LABEL(screen_cleared, 3);  // addq.l #4,a7 ; move.l a3,d0 ; bsr nvram_open_read
    cpu.a[7] += 4;
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    BZ_CALL(nvram_open_read, 0x10f1a8, loaded);
    BZ_LABEL(loaded, 3);  // moveq #-1,d1 ; cmp.l d1,d0 ; bne.s headings
    cpu.d[1] = alu_logic<32>(FAILED);
    alu_cmp<32>(cpu.d[0], cpu.d[1]);
    if (cc_ne()) goto headings;
    BZ_LABEL(failed, 7);  // alphablit(font, (94, 130), failure text, double)
    blit_args(at(cpu.a[2], 94, 130), RS_FAILED, 1);
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, failed_drawn);
    BZ_LABEL(failed_drawn, 2);  // addq.l #8,a7 ; bra.w wait
    cpu.a[7] += 8;
    goto wait;
    BZ_LABEL(headings, 7);  // alphablit(font, (72, 120), first heading, single)
    blit_args(at(cpu.a[2], 72, 120), RS_HEADING_1, 0);
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, heading_1_drawn);
    BZ_LABEL(heading_1_drawn, 8);  // addq.l #8,a7 ; alphablit(font, (72, 130), second heading, single)
    cpu.a[7] += 8;
    blit_args(at(cpu.a[2], 72, 130), RS_HEADING_2, 0);
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, heading_2_drawn);
    BZ_LABEL(heading_2_drawn, 3);  // addq.l #8,a7 ; moveq #0,d4 ; move.l #140,d5
    cpu.a[7] += 8;
    cpu.d[4] = alu_logic<32>(0);
    cpu.d[5] = alu_logic<32>(140);
    BZ_LABEL(head, 3);  // moveq #5,d0 ; cmp.l d4,d0 ; ble.w wait
    cpu.d[0] = alu_logic<32>(ROWS);
    alu_cmp<32>(cpu.d[0], cpu.d[4]);
    if (cc_le()) goto wait;
    BZ_LABEL(row, 11);  // the slot's first character at (72, y)
    char_args(cpu.a[5] - 4, cpu.a[3] + 36 + 3 * cpu.d[4], at(cpu.a[2], 72, cpu.d[5]));
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, char_0_drawn);
    BZ_LABEL(char_0_drawn, 12);  // the second at (87, y)
    cpu.a[7] += 8;
    char_args(cpu.a[5] - 4, cpu.a[3] + 37 + 3 * cpu.d[4], at(cpu.a[2], 87, cpu.d[5]));
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, char_1_drawn);
    BZ_LABEL(char_1_drawn, 12);  // the third at (102, y)
    cpu.a[7] += 8;
    char_args(cpu.a[5] - 4, cpu.a[3] + 38 + 3 * cpu.d[4], at(cpu.a[2], 102, cpu.d[5]));
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, char_2_drawn);
    BZ_LABEL(char_2_drawn, 9);  // addq.l #8,a7 ; the save word sign-extended, asr.l #8 ; moveq #5,d0 ; cmp.l d6,d0 ; bge.s stage_text
    cpu.a[7] += 8;
    cpu.d[0] = alu_logic<32>(cpu.d[4] * 2);
    cpu.d[6] = alu_ext_l(guest_rw(cpu.a[3] + 52 + cpu.d[0]));
    cpu.d[6] = op_asr_l(cpu.d[6], 8);
    cpu.d[0] = alu_logic<32>(5);
    alu_cmp<32>(cpu.d[0], cpu.d[6]);
    if (cc_ge()) goto stage_text;
    BZ_LABEL(stage_above_5, 1);  // subq.l #1,d6
    cpu.d[6] = alu_sub<32>(cpu.d[6], 1);
    BZ_LABEL(stage_text, 4);  // pea -4(a5) ; move.l d6,d1 ; moveq #2,d0 ; jsr alpha_con
    guest_push32(cpu.a[5] - 4);
    cpu.d[1] = alu_logic<32>(cpu.d[6]);
    cpu.d[0] = alu_logic<32>(2);
    BZ_FAR_CALL(guest_call, screens_lib::alpha_con, stage_converted);
    BZ_LABEL(stage_converted, 9);  // addq.l #4,a7 ; alphablit(font, (232, y), text, single)
    cpu.a[7] += 4;
    blit_args(at(cpu.a[2], 232, cpu.d[5]), cpu.a[5] - 4, 0);
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, stage_drawn);
    BZ_LABEL(stage_drawn, 9);  // addq.l #8,a7 ; the word's low byte AND $0f ; alpha_con(2, it, text)
    cpu.a[7] += 8;
    cpu.d[0] = alu_logic<32>(cpu.d[4] * 2);
    cpu.d[6] = alu_logic<32>(guest_rb(cpu.a[3] + 53 + cpu.d[0]) & 0x0f);
    guest_push32(cpu.a[5] - 4);
    cpu.d[1] = alu_logic<32>(cpu.d[6]);
    cpu.d[0] = alu_logic<32>(2);
    BZ_FAR_CALL(guest_call, screens_lib::alpha_con, level_converted);
    BZ_LABEL(level_converted, 9);  // addq.l #4,a7 ; alphablit(font, (292, y), text, single)
    cpu.a[7] += 4;
    blit_args(at(cpu.a[2], 292, cpu.d[5]), cpu.a[5] - 4, 0);
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, level_drawn);
    BZ_LABEL(level_drawn, 4);  // addq.l #8,a7 ; addq.l #1,d4 ; addi.l #10,d5 ; bra.w head
    cpu.a[7] += 8;
    cpu.d[4] = alu_add<32>(cpu.d[4], 1);
    cpu.d[5] = alu_add<32>(cpu.d[5], 10);
    BZ_LOOP(head);
    BZ_LABEL(wait, 4);  // movea.l game_context,a0 ; move.b 1139(a0),d0 ; andi.b #3,d0 ; beq.s exit
    cpu.a[0] = context();
    set_byte(cpu.d[0], guest_rb(cpu.a[0] + gc::pointer_buttons + 3));
    set_byte(cpu.d[0], alu_logic<8>(cpu.d[0] & 3));
    if (cc_eq()) goto exit;
    BZ_LABEL(poll, 6);  // pea 1152(a0) ; pea 1144(a0) ; lea 1136(a0),a1 ; move.l a1,d1 ; move.l (a0),d0 ; bsr pt_coord
    guest_push32(cpu.a[0] + gc::pointer_y);
    guest_push32(cpu.a[0] + gc::pointer_x);
    cpu.a[1] = cpu.a[0] + gc::pointer_buttons;
    cpu.d[1] = alu_logic<32>(cpu.a[1]);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + gc::video_path));
    BZ_CALL_PC(screens_lib::pt_coord, polled);
    BZ_LABEL(polled, 4);  // addq.l #8,a7 ; moveq #-1,d1 ; cmp.l d1,d0 ; beq.s exit
    cpu.a[7] += 8;
    // A failed read stores nothing, so the buttons would never change: leave the wait.
    cpu.d[1] = alu_logic<32>(FAILED);
    alu_cmp<32>(cpu.d[0], cpu.d[1]);
    if (cc_eq()) goto exit;
    BZ_LABEL(again, 1);  // bra.s wait
    BZ_LOOP(wait);
    BZ_LABEL(exit, 4);  // moveq #0,d0 ; movem.l -36(a5),d2/d4-d7/a0/a2/a3 ; unlk a5 ; rts
    cpu.d[0] = alu_logic<32>(0);
    bz::movem_load(cpu.a[5] - 36, RS_SAVES);
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace game
