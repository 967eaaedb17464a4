// The stage loaders without a loading screen (the full and the reduced data set), the
// loading screen's texts, and the easter-egg cell of the room.
#include "recompiled/game/flow/stage.h"

namespace game {

using namespace stage;

namespace {
constexpr uint16_t D4_D6_A0_A2 = 0x0570, D4_D5_A0 = 0x0130, D4_D7_A2 = 0x04f0;
constexpr uint32_t FAILED = 0xffffffff;

// S, the item group of player D4's record.
uint32_t group() { return sx16(guest_rw(record_of(cpu.d[4]) + pr::stage_in_level)); }

// cd_dat(2, 4 S, +556, +576).
void data_play() { args(2, 4 * group(), {ctx_l(gc::block_b), ctx_l(gc::effect_ends)}); }
// cd_clut(1, 8 S + 1 + p, +152, +108, 0).
void palette_play() {
    args(1, 8 * group() + 1 + sx16(cpu.d[4]), {ctx_l(gc::palette_2), ctx_l(gc::display_buffer_1), 0});
}
// bonus(game_context, step, pace, mode).
void bonus_call(uint32_t step, uint32_t pace) { args(context(), step, {pace, cpu.d[5]}); }
}  // namespace

// load_all: D0.w = player, D1.w = mode. D4 = player, D5 = mode, A2 = game_context.
#define LOAD_ALL_LABELS(X)                                                                         \
    X(start, 0x1084ee) X(got_data, 0x108516) X(wait_data, 0x108528) X(effects, 0x10852e)              \
    X(effects_on, 0x10855a) X(tally, 0x108562) X(tallied, 0x108578) X(wait_effects, 0x10857e)          \
    X(count, 0x108584) X(counted, 0x10859e) X(faded, 0x1085aa) X(plain_a, 0x1085c2) X(plain_b, 0x1085da) \
    X(failed, 0x108604) X(sizes, 0x10860e) X(palette, 0x108614) X(wait_palette, 0x108646)               \
    X(background, 0x10864c) X(wait_background, 0x108680) X(clut, 0x108686) X(done, 0x1086ca)
BZ_ROUTINE(load_all, "load_all", LOAD_ALL_LABELS) {
    BZ_ENTRY(LOAD_ALL_LABELS);
    BZ_LABEL(start, 9);           // movem ; d4 = player ; d5 = mode ; cd_dat(2, 4 S, +556, +576)
    bz::movem_push(D4_D6_A0_A2);
    cpu.d[4] = alu_ext_l(uint16_t(cpu.d[0]));
    cpu.d[5] = alu_ext_l(uint16_t(cpu.d[1]));
    cpu.a[2] = context();
    data_play();
    BZ_CALL_PC(flowpc::cd_dat, got_data);
    BZ_LABEL(got_data, 3);        // addq.l #8,a7 ; tst.w d5 ; beq.s wait_data ; unfade(1, 2)
    drop(2);
    alu_logic<16>(cpu.d[5]);
    if (cc_eq()) goto wait_data;
    args(1, 2);
    BZ_CALL_PC(stagepc::unfade, wait_data);
    BZ_LABEL(wait_data, 1);       // bsr cd_wait
    BZ_CALL_PC(flowpc::cd_wait, effects);
    BZ_LABEL(effects, 8);         // cd_play(1, 0x100, 8 S + 6, +548, 0, 0)
    args(1, 0x100, {8 * group() + 6, ctx_l(gc::sound_effects), 0, 0});
    BZ_CALL_PC(flowpc::cd_play, effects_on);
    BZ_LABEL(effects_on, 3);      // lea 16(a7),a7 ; tst.w d5 ; beq.s wait_effects
    drop(4);
    alu_logic<16>(cpu.d[5]);
    if (cc_eq()) goto wait_effects;
    BZ_LABEL(tally, 5);           // bonus(game_context, -1, 30, mode)
    bonus_call(FAILED, 30);
    BZ_CALL_PC(stagepc::bonus, tallied);
    BZ_LABEL(tallied, 1);         // addq.l #8,a7
    drop(2);
    BZ_LABEL(wait_effects, 1);    // bsr cd_wait
    BZ_CALL_PC(flowpc::cd_wait, count);
    BZ_LABEL(count, 5);           // bonus(game_context, mode, 20, mode)
    bonus_call(cpu.d[5], 20);
    BZ_CALL_PC(stagepc::bonus, counted);
    BZ_LABEL(counted, 4);         // addq.l #8,a7 ; fade(2, 2)
    drop(2);
    args(2, 2);
    BZ_CALL_PC(stagepc::fade, faded);
    BZ_LABEL(faded, 5);           // dc_wrfi(+0, +90, 3, 0x78000400)
    args(ctx_l(gc::video_path), ctx_l(gc::fct_a), {3, dcw::plain});
    BZ_CALL_PC(stagepc::dc_wrfi, plain_a);
    BZ_LABEL(plain_a, 6);         // addq.l #8,a7 ; dc_wrfi(+0, +94, 3, 0x78000400)
    drop(2);
    args(ctx_l(gc::video_path), ctx_l(gc::fct_b), {3, dcw::plain});
    BZ_CALL_PC(stagepc::dc_wrfi, plain_b);
    BZ_LABEL(plain_b, 12);        // addq.l #8,a7 ; dc_wrli(+0, +102, 2, 7, the background's start)
    drop(2);
    alu_logic<16>(ctx_w(gc::display_mode));
    args(ctx_l(gc::video_path), ctx_l(gc::lct_b), {2, 7, start_word(gc::picture_b, skips_lines())});
    BZ_CALL_PC(stagepc::dc_wrli, failed);
    BZ_LABEL(failed, 4);          // lea 12(a7),a7 ; cmpi.l #-1,d0 ; bne.s sizes ; exit(errno)
    drop(3);
    alu_cmp<32>(cpu.d[0], FAILED);
    if (cc_ne()) goto sizes;
    cpu.d[0] = errno_value();
    BZ_CALL_PC(stagepc::exit, sizes);
    BZ_LABEL(sizes, 1);           // bsr getAFXsizes
    BZ_CALL_PC(flowpc::getAFXsizes, palette);
    BZ_LABEL(palette, 10);        // cd_clut(1, 8 S + 1 + p, +152, +108, 0)
    palette_play();
    BZ_CALL_PC(flowpc::cd_clut, wait_palette);
    BZ_LABEL(wait_palette, 2);    // lea 12(a7),a7 ; bsr cd_wait
    drop(3);
    BZ_CALL_PC(flowpc::cd_wait, background);
    BZ_LABEL(background, 10);     // cd_av_v(1, 8 S + 3, +156, +116, +144)
    args(1, 8 * group() + 3, {ctx_l(gc::clut_rgb), ctx_l(gc::picture_b), ctx_l(gc::door_pictures)});
    BZ_CALL_PC(flowpc::cd_av_v, wait_background);
    BZ_LABEL(wait_background, 2); // lea 12(a7),a7 ; bsr cd_wait
    drop(3);
    BZ_CALL_PC(flowpc::cd_wait, clut);
    BZ_LABEL(clut, 5);            // set_up_clut(+0, +94, +156)
    args(ctx_l(gc::video_path), ctx_l(gc::fct_b), {ctx_l(gc::clut_rgb)});
    BZ_CALL_PC(stagepc::set_up_clut, done);
    BZ_LABEL(done, 3);            // addq.l #4,a7 ; movem ; rts
    drop(1);
    bz::movem_pop(D4_D6_A0_A2);
    BZ_RTS();
}

// load_min: D0.w = player, D1.w = mode; the data item and the stage palette only.
#define LOAD_MIN_LABELS(X)                                                                         \
    X(start, 0x1086d8) X(got_data, 0x1086fc) X(wait_data, 0x10870e) X(palette, 0x108714)              \
    X(palette_on, 0x108740) X(tally, 0x108748) X(tallied, 0x10875e) X(count, 0x108768)                \
    X(counted, 0x10877e) X(faded, 0x10878a) X(done, 0x108790)
BZ_ROUTINE(load_min, "load_min", LOAD_MIN_LABELS) {
    BZ_ENTRY(LOAD_MIN_LABELS);
    BZ_LABEL(start, 8);           // movem ; d4 = player ; d5 = mode ; cd_dat(2, 4 S, +556, +576)
    bz::movem_push(D4_D5_A0);
    cpu.d[4] = alu_ext_l(uint16_t(cpu.d[0]));
    cpu.d[5] = alu_ext_l(uint16_t(cpu.d[1]));
    data_play();
    BZ_CALL_PC(flowpc::cd_dat, got_data);
    BZ_LABEL(got_data, 3);        // addq.l #8,a7 ; tst.w d5 ; beq.s wait_data ; unfade(1, 2)
    drop(2);
    alu_logic<16>(cpu.d[5]);
    if (cc_eq()) goto wait_data;
    args(1, 2);
    BZ_CALL_PC(stagepc::unfade, wait_data);
    BZ_LABEL(wait_data, 1);       // bsr cd_wait
    BZ_CALL_PC(flowpc::cd_wait, palette);
    BZ_LABEL(palette, 10);        // cd_clut(1, 8 S + 1 + p, +152, +108, 0)
    palette_play();
    BZ_CALL_PC(flowpc::cd_clut, palette_on);
    BZ_LABEL(palette_on, 3);      // lea 12(a7),a7 ; tst.w d5 ; beq.s count
    drop(3);
    alu_logic<16>(cpu.d[5]);
    if (cc_eq()) goto count;
    BZ_LABEL(tally, 5);           // bonus(game_context, -1, 30, mode)
    bonus_call(FAILED, 30);
    BZ_CALL_PC(stagepc::bonus, tallied);
    BZ_LABEL(tallied, 2);         // addq.l #8,a7 ; bsr cd_wait
    drop(2);
    BZ_CALL_PC(flowpc::cd_wait, count);
    BZ_LABEL(count, 5);           // bonus(game_context, mode, 20, mode)
    bonus_call(cpu.d[5], 20);
    BZ_CALL_PC(stagepc::bonus, counted);
    BZ_LABEL(counted, 4);         // addq.l #8,a7 ; fade(1, 2)
    drop(2);
    args(1, 2);
    BZ_CALL_PC(stagepc::fade, faded);
    BZ_LABEL(faded, 1);           // bsr cd_wait
    BZ_CALL_PC(flowpc::cd_wait, done);
    BZ_LABEL(done, 2);            // movem ; rts
    bz::movem_pop(D4_D5_A0);
    BZ_RTS();
}

namespace {
// D5 = row, D6 = column of the cell word in D1; D1 = the cell's address in the layout at A2's +580.
void cell_address() {
    cpu.d[5] = alu_logic<32>((cpu.d[1] >> 3) & 7);
    cpu.d[6] = alu_logic<32>((cpu.d[1] & 0x1c0) >> 6);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[2] + gc::stage_layout) + sl::cells + sl::row_bytes * cpu.d[5] + 2 * cpu.d[6]);
}
}  // namespace

// room_eegg_init: D0 = game_context, D1 = cell word, stacked type (its low word). Type 3
// marks the easter-egg cell, type 4 a cell with its kind, anything else clears both.
#define ROOM_EEGG_INIT_LABELS(X) \
    X(start, 0x107afa) X(low_byte, 0x107b0c) X(egg, 0x107b1c) X(mark, 0x107b4a) X(clear, 0x107b86) X(done, 0x107b94)
BZ_ROUTINE(room_eegg_init, "room_eegg_init", ROOM_EEGG_INIT_LABELS) {
    BZ_ENTRY(ROOM_EEGG_INIT_LABELS);
    BZ_LABEL(start, 5);           // movem ; movea.l d0,a2 ; d4 = type word ; cmpi.w #255,d4 ; bhi.s clear
    bz::movem_push(D4_D7_A2);
    cpu.a[2] = cpu.d[0];
    set_word(cpu.d[4], alu_logic<16>(guest_rw(cpu.a[7] + 4 + 20 + 2)));
    alu_cmp<16>(cpu.d[4], 255);
    if (cc_hi()) goto clear;
    BZ_LABEL(low_byte, 4);        // cmpi.b #3 ; beq.s egg ; cmpi.b #4 ; beq.s mark
    alu_cmp<8>(cpu.d[4], 3);
    if (cc_eq()) goto egg;
    alu_cmp<8>(cpu.d[4], 4);
    if (cc_eq()) goto mark;
    goto clear;
    BZ_LABEL(egg, 12);            // row, column ; +1348 = the cell's address ; clr.l +1344
    cell_address();
    guest_wl(cpu.a[2] + gc::eegg_cell, cpu.d[1]);
    guest_wl(cpu.a[2] + gc::door_eegg_cell, 0);
    goto done;
    BZ_LABEL(mark, 16);           // clr.l +1348 ; +1344 = the cell's address ; +1342 = the kind
    cpu.d[7] = alu_logic<32>((cpu.d[1] & 0xf000) >> 12);
    cell_address();
    guest_wl(cpu.a[2] + gc::eegg_cell, 0);
    guest_wl(cpu.a[2] + gc::door_eegg_cell, cpu.d[1]);
    guest_ww(cpu.a[2] + gc::door_eegg_kind, uint16_t(cpu.d[7]));
    goto done;
    BZ_LABEL(clear, 2);           // clr.l +1348 ; clr.l +1344
    guest_wl(cpu.a[2] + gc::eegg_cell, 0);
    guest_wl(cpu.a[2] + gc::door_eegg_cell, 0);
    BZ_LABEL(done, 3);            // moveq #0,d0 ; movem ; rts
    cpu.d[0] = alu_logic<32>(0);
    bz::movem_pop(D4_D7_A2);
    BZ_RTS();
}

namespace {
// The loading screen's texts: guest address and offset into the +112 picture.
struct placed {
    uint32_t text, offset;
};
constexpr uint32_t STAGE_TABLE = 0x107e90, STAGE_TABLE_END = 0x107ea0, MONTH_TABLE = 0x108086;
constexpr placed STAGE_TEXTS[7] = {{0x108ef2, 42302}, {0x108f0d, 42331}, {0x108f22, 42282}, {0x108f41, 42290},
                                   {0x108f5e, 42276}, {0x108f7e, 42316}, {0x108f96, 42341}};
constexpr placed COMMON_LINE{0x108fa9, 46127}, DEFAULT_DATE{0x1090c7, 57739};
constexpr uint16_t SCREEN_SAVES = 0x0133;  // D0-D1/D4-D5/A0
// Kind 2's locals (18 bytes at A7): day word, ticks, date, time, flag.
constexpr uint32_t L_DAY = 0, L_TICKS = 2, L_DATE = 6, L_TIME = 10, L_FLAG = 14, DATE_LOCALS = 18;

// The case block of a stage table entry: the table's end draws nothing; the others, ranked
// by their place in the module, draw the stage texts in that order. -1: no text.
int stage_text(uint32_t n) {
    uint32_t target = bz::switch_target(STAGE_TABLE, n);
    if (target == STAGE_TABLE_END) return -1;
    int rank = 0;
    uint32_t seen[8];
    int k = 0;
    for (uint32_t i = 0; i < 8; i++) {
        uint32_t t = bz::switch_target(STAGE_TABLE, i);
        bool again = t == STAGE_TABLE_END;
        for (int j = 0; j < k; j++) again |= seen[j] == t;
        if (again) continue;
        seen[k++] = t;
        if (t < target) rank++;
    }
    return rank < 7 ? rank : -1;
}
// alphablit(+572, +112 + offset, text, 0).
void blit(const placed& p) { args(ctx_l(gc::font), ctx_l(gc::display_buffer_2) + p.offset, {p.text, 0}); }
// The day as a signed word.
int16_t day() { return int16_t(guest_rw(cpu.a[7] + L_DAY)); }
}  // namespace

// loading_screen: D0.b = kind (1 the stage name screen, 2 the date line), D1.w = stage.
#define LOADING_SCREEN_LABELS(X)                                                                   \
    X(start, 0x107d48) X(kind1, 0x107d5a) X(cleared, 0x107d6e) X(shown, 0x107d80) X(started, 0x107da0)  \
    X(full, 0x107db8) X(stage_line, 0x107dd0) X(stage_drawn, 0x107e80) X(common, 0x107ea0)             \
    X(drawn, 0x107eb8) X(kind2, 0x107ebe) X(dated, 0x107ed8) X(rule_5, 0x107ef6) X(drawn_5, 0x107f02)  \
    X(rule_17, 0x107f08) X(drawn_17, 0x107f1c) X(rule_12, 0x107f24) X(drawn_12, 0x107f40)              \
    X(rule_7, 0x107f46) X(drawn_7, 0x107f62) X(rule_10, 0x107f68) X(drawn_10, 0x107f84)                \
    X(rule_17_20, 0x107f8a) X(drawn_17_20, 0x107fa8) X(rule_4, 0x107fae) X(drawn_4, 0x107fc4)         \
    X(rule_15, 0x107fca) X(drawn_15, 0x107fde) X(rule_29, 0x107fe4) X(drawn_29, 0x107ff8)              \
    X(rule_17_25, 0x107ffe) X(drawn_17_25, 0x10801a) X(rule_11, 0x108020) X(drawn_11, 0x10803c)        \
    X(rule_27, 0x108042) X(drawn_27, 0x108060) X(no_rule, 0x10809e) X(defaulted, 0x1080bc)            \
    X(release, 0x1080c2) X(out, 0x1080c8)
BZ_ROUTINE(loading_screen, "loading_screen", LOADING_SCREEN_LABELS) {
    BZ_ENTRY(LOADING_SCREEN_LABELS);
    BZ_LABEL(start, 6);           // movem ; move.w d1,d4 ; cmpi.b #1,d0 ; beq.s kind1 ; cmpi.b #2,d0 ; beq kind2
    bz::movem_push(SCREEN_SAVES);
    set_word(cpu.d[4], alu_logic<16>(cpu.d[1]));
    alu_cmp<8>(cpu.d[0], 1);
    if (cc_eq()) goto kind1;
    alu_cmp<8>(cpu.d[0], 2);
    if (cc_eq()) goto kind2;
    goto out;
    BZ_LABEL(kind1, 5);           // memset(+112, 0, 107520)
    args(ctx_l(gc::display_buffer_2), 0, {gc::display_buffer_bytes});
    BZ_CALL_PC(stagepc::memset, cleared);
    BZ_LABEL(cleared, 6);         // addq.l #4,a7 ; set_up_clut(+0, +90, game_context + 160)
    drop(1);
    args(ctx_l(gc::video_path), ctx_l(gc::fct_a), {context() + gc::palette});
    BZ_CALL_PC(stagepc::set_up_clut, shown);
    BZ_LABEL(shown, 9);           // addq.l #4,a7 ; dc_wrli(+0, +98, 2, 7, start of +112)
    drop(1);
    args(ctx_l(gc::video_path), ctx_l(gc::lct_a), {2, 7, start_word(gc::display_buffer_2, false)});
    BZ_CALL_PC(stagepc::dc_wrli, started);
    BZ_LABEL(started, 6);         // lea 12(a7),a7 ; dc_wrfi(+0, +90, 4, 0xDB00003F)
    drop(3);
    args(ctx_l(gc::video_path), ctx_l(gc::fct_a), {4, 0xDB00003F});
    BZ_CALL_PC(stagepc::dc_wrfi, full);
    BZ_LABEL(full, 5);            // addq.l #8,a7 ; subq.w #1,d4 ; cmpi.w #7,d4 ; bhi common ; jmp table(d4)
    drop(2);
    set_word(cpu.d[4], alu_sub<16>(cpu.d[4], 1));
    alu_cmp<16>(cpu.d[4], 7);
    if (cc_hi()) goto common;
    BZ_LABEL(stage_line, 5);      // the entry's case block: its stage text, or none
    {
        int k = stage_text(cpu.d[4] & 0xffff);
        if (k < 0) goto common;
        blit(STAGE_TEXTS[k]);
    }
    BZ_CALL_PC(stagepc::alphablit, stage_drawn);
    BZ_LABEL(stage_drawn, 1);     // addq.l #8,a7
    drop(2);
    BZ_LABEL(common, 5);          // the common line
    blit(COMMON_LINE);
    BZ_CALL_PC(stagepc::alphablit, drawn);
    BZ_LABEL(drawn, 2);           // addq.l #8,a7 ; bra out
    drop(2);
    goto out;
    BZ_LABEL(kind2, 11);          // locals ; flag = 2 ; _sysdate(2, &time, &date, &day, &ticks)
    cpu.a[7] -= DATE_LOCALS;
    guest_wl(cpu.a[7] + L_FLAG, 2);
    {
        uint32_t sp = cpu.a[7];
        args(2, sp + L_TIME, {sp + L_DATE, sp + L_DAY, sp + L_TICKS});
    }
    BZ_CALL_PC(stagepc::sysdate, dated);
    BZ_LABEL(dated, 9);           // day ; month ; subq.l #1 ; cmpi.l #11 ; bhi no_rule ; jmp table(month)
    drop(3);
    guest_ww(cpu.a[7] + L_DAY, guest_rb(cpu.a[7] + L_DATE + 3));
    guest_wl(cpu.a[7] + L_DATE, guest_rb(cpu.a[7] + L_DATE + 2));
    cpu.d[0] = alu_sub<32>(guest_rl(cpu.a[7] + L_DATE), 1);
    alu_cmp<32>(cpu.d[0], 11);
    if (cc_hi()) goto no_rule;
    BZ_JUMP(bz::switch_target(MONTH_TABLE, cpu.d[0]));
#define BZ_DATE_RULE_(test_label, cond, text, off, drawn_label, otherwise)                         \
    BZ_LABEL(test_label, 4);                                                                       \
    if (!(cond)) goto otherwise;                                                                   \
    blit({text, off});                                                                             \
    BZ_CALL_PC(stagepc::alphablit, drawn_label);                                                   \
    BZ_LABEL(drawn_label, 3);                                                                      \
    drop(2);                                                                                       \
    guest_wl(cpu.a[7] + L_FLAG, 0);                                                                \
    goto no_rule;
    BZ_DATE_RULE_(rule_5, day() <= 5, 0x108fc8, 57717, drawn_5, no_rule)
    BZ_DATE_RULE_(rule_17, day() == 17, 0x108fd8, 57694, drawn_17, rule_12)
    BZ_DATE_RULE_(rule_12, day() >= 12 && day() <= 14, 0x108fee, 57690, drawn_12, no_rule)
    BZ_DATE_RULE_(rule_7, day() >= 7 && day() <= 9, 0x109004, 57662, drawn_7, rule_10)
    BZ_DATE_RULE_(rule_10, day() >= 10 && day() <= 30, 0x10901f, 57697, drawn_10, no_rule)
    BZ_DATE_RULE_(rule_17_20, day() >= 17 && day() <= 20, 0x109033, 57702, drawn_17_20, no_rule)
    BZ_DATE_RULE_(rule_4, day() <= 4, 0x109046, 57687, drawn_4, no_rule)
    BZ_DATE_RULE_(rule_15, day() >= 15, 0x10905c, 57657, drawn_15, no_rule)
    BZ_DATE_RULE_(rule_29, day() >= 29, 0x109078, 57727, drawn_29, no_rule)
    BZ_DATE_RULE_(rule_17_25, day() >= 17 && day() <= 25, 0x109086, 57637, drawn_17_25, no_rule)
    BZ_DATE_RULE_(rule_11, day() >= 11 && day() <= 26, 0x1090a7, 57722, drawn_11, rule_27)
    BZ_DATE_RULE_(rule_27, day() >= 27, 0x1090b7, 57717, drawn_27, no_rule)
#undef BZ_DATE_RULE_
    BZ_LABEL(no_rule, 2);         // tst.l flag ; beq.s release ; the default text
    alu_logic<32>(guest_rl(cpu.a[7] + L_FLAG));
    if (cc_eq()) goto release;
    blit(DEFAULT_DATE);
    BZ_CALL_PC(stagepc::alphablit, defaulted);
    BZ_LABEL(defaulted, 1);       // addq.l #8,a7
    drop(2);
    BZ_LABEL(release, 1);         // lea 18(a7),a7
    cpu.a[7] += DATE_LOCALS;
    BZ_LABEL(out, 3);             // movem (d4-d5/a0) ; addq.l #8,a7 ; rts
    drop(2);
    bz::movem_pop(D4_D5_A0);
    BZ_RTS();
}

}  // namespace game
