// bz_error: the screen the game stops on when its save memory (code 0) or its disc (1, 2)
// fails. Display buffer 1 is filled with colour 1, the code's lines are drawn, buffer 1 is
// put on plane A at full weight, and the routine idles for ever, handing control back to
// the run loop at every deadline so that fields, sound and signals go on.
#include "recompiled/game/screens/screens.h"

namespace game {

namespace {
constexpr uint32_t LINE = 384;
constexpr uint32_t at(uint32_t x, uint32_t y) { return y * LINE + x; }
constexpr uint32_t NVRAM_TEXT[7] = {0x101c60, 0x101c71, 0x101c80, 0x101c97, 0x101cb2, 0x101cc5, 0x101cd9};
constexpr uint32_t NVRAM_AT[7] = {at(114, 95), at(117, 105), at(81, 125), at(67, 135),
                                  at(102, 145), at(97, 165), at(60, 175)};
constexpr uint32_t CODE_2_TEXT = 0x101cf6, CODE_2_AT = at(297, 120);
constexpr uint32_t DISC_TEXT[3] = {0x101cf8, 0x101d0f, 0x101d25};
constexpr uint32_t DISC_AT[3] = {at(86, 120), at(86, 140), at(54, 150)};
constexpr uint32_t BITMAP_CODING = 0x78000400, FULL_WEIGHT_A = 0xDB00003F, LINE_6_WORD = 0xC0081013;

// alphablit(font, buffer 1 + offset, text, normal size); A2 = game_context.
void line_args(uint32_t text, uint32_t offset) {
    screens::text_args(cpu.a[2], guest_rl(cpu.a[2] + gc::display_buffer_1) + offset, text, 0);
}
}  // namespace

// The arguments of dc_wrli(path, table, line, column, word), dc_wrfi(path, table, index,
// word) and alphablit(font, position, text, size), with the path, table and font taken from
// the game_context at ctx.
void screens::wrli_args(uint32_t ctx, uint32_t table, uint32_t line, uint32_t column, uint32_t word) {
    guest_push32(word);
    guest_push32(column);
    guest_push32(line);
    cpu.d[1] = alu_logic<32>(guest_rl(ctx + table));
    cpu.d[0] = alu_logic<32>(guest_rl(ctx + gc::video_path));
}
void screens::wrfi_args(uint32_t ctx, uint32_t table, uint32_t index, uint32_t word) {
    guest_push32(word);
    guest_push32(index);
    cpu.d[1] = alu_logic<32>(guest_rl(ctx + table));
    cpu.d[0] = alu_logic<32>(guest_rl(ctx + gc::video_path));
}
void screens::text_args(uint32_t ctx, uint32_t position, uint32_t text, uint32_t size) {
    guest_push32(size);
    guest_push32(text);
    cpu.d[1] = alu_logic<32>(position);
    cpu.d[0] = alu_logic<32>(guest_rl(ctx + gc::font));
}

// D0 = the code; D4 = the code, A2 = game_context.
constexpr uint16_t BZ_ERROR_SAVES = 0x0410;  // D4, A2
#define BZ_ERROR_LABELS(X)                                                                           \
    X(start, 0x100f18) X(cleared, 0x100f3a) X(nvram, 0x100f42) X(nvram_1, 0x100f5c)                  \
    X(nvram_2, 0x100f78) X(nvram_3, 0x100f94) X(nvram_4, 0x100fb0) X(nvram_5, 0x100fcc)              \
    X(nvram_6, 0x100fe8) X(nvram_7, 0x101004) X(not_nvram, 0x101008) X(code_2, 0x10100e)             \
    X(code_2_drawn, 0x101028) X(setup, 0x10102a) X(clut_set, 0x101038) X(line_6_set, 0x101056)       \
    X(coding_set, 0x101070) X(shown, 0x10109a) X(weight_a_set, 0x1010b4) X(weight_b_set, 0x1010ce)   \
    X(disc, 0x1010d4) X(disc_1, 0x1010ee) X(disc_2, 0x10110a) X(disc_3, 0x101126)                    \
    X(stop, 0x1011a6) X(exit, 0x1011a8)
BZ_ROUTINE(bz_error, "bz_error", BZ_ERROR_LABELS) {
    BZ_ENTRY(BZ_ERROR_LABELS);
    BZ_LABEL(start, 8);  // link ; movem ; move.l d0,d4 ; movea.l game_context(a6),a2 ; memset(buffer 1, 1, 107520)
    bz::open_frame(0, BZ_ERROR_SAVES);
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    cpu.a[2] = context();
    guest_push32(gc::display_buffer_bytes);
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[2] + gc::display_buffer_1));
    BZ_FAR_CALL(guest_call, screens_lib::memset, cleared);
    BZ_LABEL(cleared, 3);  // addq.l #4,a7 ; tst.l d4 ; bne.w not_nvram
    cpu.a[7] += 4;
    alu_tst<32>(cpu.d[4]);
    if (cc_ne()) goto not_nvram;
    BZ_LABEL(nvram, 6);  // the first of the seven lines
    line_args(NVRAM_TEXT[0], NVRAM_AT[0]);
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, nvram_1);
#define NVRAM_LINE(k, ret)                                                                            \
    BZ_LABEL(nvram_##k, 7); /* addq.l #8,a7 ; the next line */                                        \
    cpu.a[7] += 8;                                                                                    \
    line_args(NVRAM_TEXT[k], NVRAM_AT[k]);                                                            \
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, ret)
    NVRAM_LINE(1, nvram_2);
    NVRAM_LINE(2, nvram_3);
    NVRAM_LINE(3, nvram_4);
    NVRAM_LINE(4, nvram_5);
    NVRAM_LINE(5, nvram_6);
    NVRAM_LINE(6, nvram_7);
#undef NVRAM_LINE
    BZ_LABEL(nvram_7, 2);  // addq.l #8,a7 ; bra.s setup
    cpu.a[7] += 8;
    goto setup;
    BZ_LABEL(not_nvram, 3);  // moveq #2,d0 ; cmp.l d4,d0 ; bne.s setup
    cpu.d[0] = alu_logic<32>(2);
    alu_cmp<32>(cpu.d[0], cpu.d[4]);
    if (cc_ne()) goto setup;
    BZ_LABEL(code_2, 6);
    line_args(CODE_2_TEXT, CODE_2_AT);
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, code_2_drawn);
    BZ_LABEL(code_2_drawn, 1);  // addq.l #8,a7
    cpu.a[7] += 8;
    BZ_LABEL(setup, 4);  // set_up_clut(path, FCT A, game_context + 160)
    guest_push32(cpu.a[2] + gc::palette);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[2] + gc::fct_a));
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[2] + gc::video_path));
    BZ_CALL_PC(screens_lib::set_up_clut, clut_set);
    BZ_LABEL(clut_set, 7);  // addq.l #4,a7 ; dc_wrli(path, LCT A, 2, 6, $c0081013)
    cpu.a[7] += 4;
    screens::wrli_args(cpu.a[2], gc::lct_a, 2, 6, LINE_6_WORD);
    BZ_CALL_PC(screens_lib::dc_wrli, line_6_set);
    BZ_LABEL(line_6_set, 6);  // lea 12(a7),a7 ; dc_wrfi(path, FCT A, 3, $78000400)
    cpu.a[7] += 12;
    screens::wrfi_args(cpu.a[2], gc::fct_a, 3, BITMAP_CODING);
    BZ_CALL_PC(screens_lib::dc_wrfi, coding_set);
    BZ_LABEL(coding_set, 10);  // addq.l #8,a7 ; dc_wrli(path, LCT A, 2, 7, $40000000 | buffer 1)
    cpu.a[7] += 8;
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[2] + gc::display_buffer_1));
    cpu.d[0] = alu_logic<32>(cpu.d[0] & 0x00ffffff);
    cpu.d[0] = alu_logic<32>(cpu.d[0] | 0x40000000);
    screens::wrli_args(cpu.a[2], gc::lct_a, 2, 7, cpu.d[0]);
    BZ_CALL_PC(screens_lib::dc_wrli, shown);
    BZ_LABEL(shown, 6);  // lea 12(a7),a7 ; dc_wrfi(path, FCT A, 4, $db00003f)
    cpu.a[7] += 12;
    screens::wrfi_args(cpu.a[2], gc::fct_a, 4, FULL_WEIGHT_A);
    BZ_CALL_PC(screens_lib::dc_wrfi, weight_a_set);
    BZ_LABEL(weight_a_set, 6);  // addq.l #8,a7 ; dc_wrfi(path, FCT B, 4, $db00003f): plane A's word
    cpu.a[7] += 8;
    screens::wrfi_args(cpu.a[2], gc::fct_b, 4, FULL_WEIGHT_A);
    BZ_CALL_PC(screens_lib::dc_wrfi, weight_b_set);
    BZ_LABEL(weight_b_set, 3);  // addq.l #8,a7 ; tst.l d4 ; beq.s stop
    cpu.a[7] += 8;
    alu_tst<32>(cpu.d[4]);
    if (cc_eq()) goto stop;
    BZ_LABEL(disc, 6);  // the three disc lines
    line_args(DISC_TEXT[0], DISC_AT[0]);
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, disc_1);
    BZ_LABEL(disc_1, 7);
    cpu.a[7] += 8;
    line_args(DISC_TEXT[1], DISC_AT[1]);
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, disc_2);
    BZ_LABEL(disc_2, 7);
    cpu.a[7] += 8;
    line_args(DISC_TEXT[2], DISC_AT[2]);
    BZ_FAR_CALL(guest_call, screens_lib::alphablit, disc_3);
    BZ_LABEL(disc_3, 1);  // addq.l #8,a7
    cpu.a[7] += 8;
    BZ_LABEL(stop, 1);  // bra.s stop
    BZ_LOOP(stop);
    BZ_LABEL(exit, 3);  // movem.l -8(a5),d4/a2 ; unlk a5 ; rts (never reached)
    bz::movem_load(cpu.a[5] - 8, BZ_ERROR_SAVES);
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace game
