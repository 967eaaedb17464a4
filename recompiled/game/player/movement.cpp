// The movement states of row 0: run, throw while running, turn, stand and finish a step,
// throw while standing, skid, duck and the front-facing pose. Each erases the player from
// the shadow buffer, may move it 2 pixels along the floor under the edge rule, and draws one
// frame. The twins (_fo right, _ba left) and the other shapes share bodies over a layout.
#include "recompiled/game/player/player.h"

namespace game {

using namespace player;

namespace {

enum class move_kind { run, throw_run, turn, throw_stand, skid, duck, front };

// One state's values: its kind, its side, and the frames it draws.
template <move_kind K, bool Right> struct move_state {
    static constexpr move_kind kind = K;
    static constexpr bool right = Right;
    static constexpr int16_t dx = Right ? 2 : -2;
    // The run's and the stand's frames: anim_phase, + 4 facing left.
    static constexpr uint32_t phase_base = Right ? 0 : 4;
    static constexpr uint32_t throw_frame = Right ? 53 : 54;
    static constexpr uint32_t turn_base = Right ? 30 : 33;
    static constexpr uint32_t skid_base = Right ? 49 : 51;
    static constexpr uint32_t duck_frame = Right ? 55 : 56;
    static constexpr uint32_t front_frame = 24;
    // Columns the states go on in: the run, the stand, and the skid's turn the other way.
    static constexpr uint32_t run_column = Right ? 0 : 1;
    static constexpr uint32_t stand_column = Right ? 6 : 7;
    static constexpr uint32_t turn_back_column = Right ? 5 : 4;
};

// Erased at old_x by all but the throw while standing and the front pose (at x).
template <class L> constexpr bool erases_at_x = L::kind == move_kind::throw_stand || L::kind == move_kind::front;
// The edge rule runs after the x change of the run, throw-run, skid and duck states.
template <class L> constexpr bool has_edge = L::kind == move_kind::run || L::kind == move_kind::throw_run ||
                                             L::kind == move_kind::skid || L::kind == move_kind::duck;

inline void add_x(int16_t dx) { set_pw(po::x, alu_add<16>(pw(po::x), uint16_t(dx))); }

}  // namespace

// The movement states but the stand pair: D0 = player_object, D1 = game_context.
#define MOVEMENT_LABELS(X) X(start, 0x00) X(erased, 0x14) X(sounded, 0x28) X(draw, 0x30) X(drawn, 0x48)
BZ_SHARED_BODY(movement, MOVEMENT_LABELS) {
    BZ_ENTRY(MOVEMENT_LABELS);
    BZ_LABEL(start, 12);          // movem ; a2 = P ; a3 = ctx ; the throw count ; the erase
    bz::movem_push(SAVES);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
    if constexpr (L::kind == move_kind::throw_run || L::kind == move_kind::throw_stand) {
        // The pose ends only when the count reaches exactly 0.
        set_pw(po::throw_time, alu_sub<16>(pw(po::throw_time), 1));
        if (cc_eq()) set_pw(po::state_column, L::kind == move_kind::throw_run ? L::run_column : L::stand_column);
    }
    push_erase(ps(erases_at_x<L> ? po::x : po::old_x), ps(po::y), STANDING_SHADOW_ROW);
    BZ_CALL_PC(plib::dm, erased);
    BZ_LABEL(erased, 14);         // lea 16(a7),a7 ; the animation and the x change ; the edge rule
    cpu.a[7] += 16;
    if constexpr (L::kind == move_kind::run) {
        set_pw(po::anim_count, alu_sub<16>(pw(po::anim_count), 1));
        if (cc_le()) {
            set_pw(po::anim_count, pw(po::anim_rate));
            cpu.d[0] = alu_ext_l(uint16_t(pw(po::anim_phase) + 1));
            op_divs_w(0, 4, erased_pc);
            set_pw(po::anim_phase, cpu.d[0] >> 16);
        }
        add_x(L::dx);
    } else if constexpr (L::kind == move_kind::throw_run) {
        add_x(L::dx);
    } else if constexpr (L::kind == move_kind::skid) {
        if (stage() == 3) {
            add_x(L::dx);
            set_pw(po::anim_count, alu_sub<16>(pw(po::anim_count), 1));
        } else {
            set_pw(po::anim_count, alu_sub<16>(pw(po::anim_count), 3));
        }
    } else if constexpr (L::kind == move_kind::duck) {
        if (stage() == 3 && ps(po::anim_count) > 0) {
            set_pw(po::anim_count, alu_sub<16>(pw(po::anim_count), 1));
            add_x(L::dx);
        }
    }
    if constexpr (has_edge<L>) {
        if (!edge_rule(L::right)) goto draw;
        queue_sound(14);
        BZ_CALL_PC(plib::ds_dispatch, sounded);
    } else {
        goto draw;
    }
    BZ_LABEL(sounded, 1);         // move.w #1,354(a2)
    set_pw(po::edge_sound, 1);
    BZ_LABEL(draw, 6);            // the frame at (x, y)
    {
        uint32_t f;
        if constexpr (L::kind == move_kind::run) f = L::phase_base + pw(po::anim_phase);
        else if constexpr (L::kind == move_kind::throw_run || L::kind == move_kind::throw_stand) f = L::throw_frame;
        else if constexpr (L::kind == move_kind::turn) f = L::turn_base + pw(po::anim_phase);
        else if constexpr (L::kind == move_kind::skid) f = L::skid_base + pw(po::anim_phase);
        else if constexpr (L::kind == move_kind::duck) f = L::duck_frame;
        else f = L::front_frame;
        BZ_CALL_INDIRECT(frame_call(sext16(uint16_t(f)), ps(po::x), ps(po::y)), drawn);
    }
    BZ_LABEL(drawn, 8);           // the turn's and the skid's phases ; old_x ; movem ; rts
    if constexpr (L::kind == move_kind::turn) {
        set_pw(po::anim_count, alu_sub<16>(pw(po::anim_count), 2));
        if (cc_le()) {
            set_pw(po::anim_count, pw(po::anim_rate));
            set_pw(po::anim_phase, pw(po::anim_phase) + 1);
            if (pw(po::anim_phase) == 3) {
                set_pw(po::anim_phase, 0);
                set_pw(po::state_column, L::run_column);
            }
        }
    } else if constexpr (L::kind == move_kind::skid) {
        if (ps(po::anim_count) <= 0) {
            set_pw(po::anim_count, pw(po::anim_rate));
            set_pw(po::anim_phase, pw(po::anim_phase) + 1);
            if (pw(po::anim_phase) == 2) {
                set_pw(po::anim_phase, 0);
                set_pw(po::state_column, cl(gc::pointer_x) == 0 ? L::stand_column : L::turn_back_column);
            }
        }
    }
    if constexpr (!erases_at_x<L>) set_pw(po::old_x, pw(po::x));
    bz::movem_pop(SAVES);
    BZ_RTS();
}

using run_fo = move_state<move_kind::run, true>;
using run_ba = move_state<move_kind::run, false>;
using throw_run_fo = move_state<move_kind::throw_run, true>;
using throw_run_ba = move_state<move_kind::throw_run, false>;
using turn_fo = move_state<move_kind::turn, true>;
using turn_ba = move_state<move_kind::turn, false>;
using throw_stand_fo = move_state<move_kind::throw_stand, true>;
using throw_stand_ba = move_state<move_kind::throw_stand, false>;
using skid_fo = move_state<move_kind::skid, true>;
using skid_ba = move_state<move_kind::skid, false>;
using duck_fo = move_state<move_kind::duck, true>;
using duck_ba = move_state<move_kind::duck, false>;
using front = move_state<move_kind::front, true>;

BZ_SHARED_ROUTINE(movi_ru_fo, "movi_ru_fo", 0x10ac0c, movement, run_fo)
BZ_SHARED_ROUTINE(movi_ru_ba, "movi_ru_ba", 0x10ad3c, movement, run_ba)
BZ_SHARED_ROUTINE(movi_sh_ru_fo, "movi_sh_ru_fo", 0x10ae6e, movement, throw_run_fo)
BZ_SHARED_ROUTINE(movi_sh_ru_ba, "movi_sh_ru_ba", 0x10af5c, movement, throw_run_ba)
BZ_SHARED_ROUTINE(movi_tu_fo, "movi_tu_fo", 0x10b04c, movement, turn_fo)
BZ_SHARED_ROUTINE(movi_tu_ba, "movi_tu_ba", 0x10b10c, movement, turn_ba)
BZ_SHARED_ROUTINE(movi_sh_st_fo, "movi_sh_st_fo", 0x10a89c, movement, throw_stand_fo)
BZ_SHARED_ROUTINE(movi_sh_st_ba, "movi_sh_st_ba", 0x10a904, movement, throw_stand_ba)
BZ_SHARED_ROUTINE(movi_sk_fo, "movi_sk_fo", 0x10b1ce, movement, skid_fo)
BZ_SHARED_ROUTINE(movi_sk_ba, "movi_sk_ba", 0x10b32e, movement, skid_ba)
BZ_SHARED_ROUTINE(movi_du_fo, "movi_du_fo", 0x10a9c4, movement, duck_fo)
BZ_SHARED_ROUTINE(movi_du_ba, "movi_du_ba", 0x10aae8, movement, duck_ba)
BZ_SHARED_ROUTINE(movi_stan, "movi_stan", 0x10a96c, movement, front)

namespace {
// The stand pair: its case table's address and side.
template <bool Right, uint32_t Table> struct stand_state {
    static constexpr bool right = Right;
    static constexpr int16_t dx = Right ? 2 : -2;
    static constexpr uint32_t phase_base = Right ? 0 : 4;
    static constexpr uint32_t table = Table;
};
using stand_fo = stand_state<true, 0x10a6d4>;
using stand_ba = stand_state<false, 0x10a884>;
constexpr uint32_t STAND_CASES = 7;
}  // namespace

// movi_st_fo / movi_st_ba: D0 = player_object, D1 = game_context. anim_phase 1 to 7 selects
// a case through the routine's table: three cases finish a step, the rest stand.
#define STAND_LABELS(X)                                                                            \
    X(start, 0x00) X(case_a, 0x18) X(a_erased, 0x2e) X(case_b, 0x42) X(b_erased, 0x58) X(case_c, 0x6e) \
    X(c_erased, 0x84) X(step, 0x8c) X(sounded, 0xc0) X(draw, 0xc8) X(drawn, 0x100) X(standing, 0x138) \
    X(standing_erased, 0x150) X(standing_drawn, 0x16a)
BZ_SHARED_BODY(stand, STAND_LABELS) {
    BZ_ENTRY(STAND_LABELS);
    BZ_LABEL(start, 10);          // movem ; move.w 292(a2),d0 ; subq.w #1,d0 ; cmpi.w #6,d0 ; bhi standing ; the table
    bz::movem_push(SAVES);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
    set_word(cpu.d[0], alu_sub<16>(pw(po::anim_phase), 1));
    alu_cmp<16>(cpu.d[0], STAND_CASES - 1);
    if (cc_hi()) goto standing;
    BZ_JUMP(bz::switch_target(L::table, cpu.d[0] & 0xffff));
    BZ_LABEL(case_a, 6);          // the erase ; then phase 0
    push_erase(ps(po::old_x), ps(po::y), STANDING_SHADOW_ROW);
    BZ_CALL_PC(plib::dm, a_erased);
    BZ_LABEL(a_erased, 3);
    cpu.a[7] += 16;
    move_pw(po::anim_phase, 0);
    goto step;
    BZ_LABEL(case_b, 6);          // the erase ; then phase 1
    push_erase(ps(po::old_x), ps(po::y), STANDING_SHADOW_ROW);
    BZ_CALL_PC(plib::dm, b_erased);
    BZ_LABEL(b_erased, 3);
    cpu.a[7] += 16;
    move_pw(po::anim_phase, 1);
    goto step;
    BZ_LABEL(case_c, 6);          // the erase ; then phase 7
    push_erase(ps(po::old_x), ps(po::y), STANDING_SHADOW_ROW);
    BZ_CALL_PC(plib::dm, c_erased);
    BZ_LABEL(c_erased, 2);
    cpu.a[7] += 16;
    move_pw(po::anim_phase, 7);
    BZ_LABEL(step, 10);           // the step's 2 pixels and the edge rule
    set_pw(po::x, alu_add<16>(pw(po::x), uint16_t(L::dx)));
    if (!edge_rule(L::right)) goto draw;
    queue_sound(14);
    BZ_CALL_PC(plib::ds_dispatch, sounded);
    BZ_LABEL(sounded, 1);         // move.w #1,354(a2)
    set_pw(po::edge_sound, 1);
    BZ_LABEL(draw, 6);            // the frame of the phase
    BZ_CALL_INDIRECT(frame_call(L::phase_base + sext16(pw(po::anim_phase)), ps(po::x), ps(po::y)), drawn);
    BZ_LABEL(drawn, 3);           // old_x = x ; movem ; rts
    set_pw(po::old_x, pw(po::x));
    bz::movem_pop(SAVES);
    BZ_RTS();
    BZ_LABEL(standing, 6);        // the erase
    push_erase(ps(po::old_x), ps(po::y), STANDING_SHADOW_ROW);
    BZ_CALL_PC(plib::dm, standing_erased);
    BZ_LABEL(standing_erased, 6); // lea 16(a7),a7 ; the frame of the phase
    cpu.a[7] += 16;
    BZ_CALL_INDIRECT(frame_call(L::phase_base + sext16(pw(po::anim_phase)), ps(po::x), ps(po::y)), standing_drawn);
    BZ_LABEL(standing_drawn, 2);  // movem ; rts
    bz::movem_pop(SAVES);
    BZ_RTS();
}

#define STAND_BA_OFFSETS(X)                                                                        \
    X(start, 0x00) X(case_a, 0x18) X(a_erased, 0x2e) X(case_b, 0x42) X(b_erased, 0x58) X(case_c, 0x6e) \
    X(c_erased, 0x84) X(step, 0x8c) X(sounded, 0xc0) X(draw, 0xc8) X(drawn, 0x100) X(standing, 0x13a) \
    X(standing_erased, 0x152) X(standing_drawn, 0x16c)
BZ_SHARED_ROUTINE(movi_st_fo, "movi_st_fo", 0x10a540, stand, stand_fo)
BZ_SHARED_ROUTINE_AT(movi_st_ba, "movi_st_ba", 0x10a6ec, stand, stand_ba, STAND_BA_OFFSETS)

}  // namespace game
