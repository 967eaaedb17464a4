// The jump states of row 3. Each field takes y down the jump_trajectory by the step it
// carries on from column to column, may steer sideways, draws the column's frame (or the
// throwing pose) and names the next column; the landing hands the player back to row 0.
// All nine share one body over a layout of what each does in its own field.
#include "recompiled/game/player/player.h"

namespace game {

using namespace player;

namespace {

enum class jump_kind { crouch, leap, rise, hover, arc, fall, touch, land, bounce };

template <jump_kind K, uint32_t Column> struct jump_state {
    static constexpr jump_kind kind = K;
    static constexpr uint32_t column = Column;
    // Sideways moves and the edge test belong to the states in the air.
    static constexpr bool steers = K == jump_kind::rise || K == jump_kind::hover || K == jump_kind::arc ||
                                   K == jump_kind::fall || K == jump_kind::touch;
    // The crouch and the leap wind the throwing pose down twice as fast.
    static constexpr int throw_steps = K == jump_kind::crouch || K == jump_kind::leap ? 2 : 1;
};

constexpr uint16_t JUMP_SAVES = 0x0c0c;  // D2-D3/A2-A3: y' and s live across the calls

inline bool facing_left() { return guest_rb(cpu.a[2] + po::facing_byte) & 1; }
inline int16_t trajectory(int16_t s) {
    return int16_t(guest_rw(bz::static_addr(statics::jump_trajectory) + op_lsl_l(sext16(uint16_t(s)), 1)));
}
// The bounce's column from its mirrored step.
inline uint32_t bounce_column(int16_t s) { return s >= 17 ? 4 : s >= 10 ? 3 : 2; }

}  // namespace

// A jump state: D0 = player_object, D1 = game_context. D2 holds y' and D3 the new step.
#define JUMP_LABELS(X) X(start, 0x00) X(erased, 0x24) X(drawn, 0x70) X(sounded, 0xa8) X(finish, 0xb0)
BZ_SHARED_BODY(jump, JUMP_LABELS) {
    BZ_ENTRY(JUMP_LABELS);
    BZ_LABEL(start, 14);          // movem ; s ; the erase at (x, y)
    bz::movem_push(JUMP_SAVES);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
    if constexpr (L::kind == jump_kind::bounce) set_word(cpu.d[3], alu_sub<16>(35, pw(po::step)));
    else set_word(cpu.d[3], alu_add<16>(pw(po::step), 1));
    push_erase_on_floor(ps(po::x));
    BZ_CALL_PC(plib::dm, erased);
    BZ_LABEL(erased, 24);         // lea 16(a7),a7 ; y' ; the throwing pose ; the sideways move ; the frame
    cpu.a[7] += 16;
    {
        int16_t s = int16_t(cpu.d[3]);
        int16_t y = ps(po::y);
        if (L::kind == jump_kind::hover && pw(po::hover_done) != 0) set_word(cpu.d[2], uint16_t(y));
        else set_word(cpu.d[2], alu_sub<16>(uint16_t(y), uint16_t(trajectory(s))));
        uint32_t c = L::kind == jump_kind::bounce ? bounce_column(s) : L::column;
        int16_t left_time = 0;
        for (int i = 0; i < L::throw_steps; i++) left_time = count_down(cpu.a[2] + po::throw_time);
        bool left = facing_left();
        uint32_t f = left_time > 0 ? (left ? 54 : 53) : c + (left ? 16 : 8);
        if constexpr (L::steers) {
            bool move = false;
            if (pw(po::air_push) == 1) {
                move = pw(po::air_brake) == 0;
            } else if (pw(po::air_brake) != 0 && s < 21) {
                set_pw(po::air_toggle, pw(po::air_toggle) ^ 1);
                move = pw(po::air_toggle) != 0;
            }
            if (move) set_pw(po::x, alu_add<16>(pw(po::x), left ? 0xfffe : 2));
        }
        BZ_CALL_INDIRECT(frame_call(f, ps(po::x), int16_t(cpu.d[2])), drawn);
    }
    BZ_LABEL(drawn, 16);          // the next column ; state_column and step ; the edge test
    {
        int16_t s = int16_t(cpu.d[3]);
        uint32_t c = L::column;
        if constexpr (L::kind == jump_kind::crouch) c = 1;
        else if constexpr (L::kind == jump_kind::leap) c = 2;
        else if constexpr (L::kind == jump_kind::rise) {
            if (s == 10) {
                c = 3;
                if (pw(po::jump_held) == 0) set_pw(po::short_jump, 1), s = 11;
            }
        } else if constexpr (L::kind == jump_kind::hover) {
            if (s == 17) {
                if (pw(po::jump_held) != 0 && pw(po::hover_done) == 0) {
                    set_pw(po::anim_count, 6);
                    set_pw(po::hover_done, 1);
                    s = 16;
                } else {
                    set_pw(po::anim_count, alu_sub<16>(pw(po::anim_count), 1));
                    if (cc_le() || pw(po::jump_held) == 0) {
                        c = 4;
                        set_pw(po::anim_count, 0);
                        set_pw(po::hover_done, 0);
                    } else {
                        s = 16;
                    }
                }
            }
        } else if constexpr (L::kind == jump_kind::arc) {
            if (s == 24) {
                c = 5;
                if (pw(po::short_jump) != 0) s = 25, set_pw(po::short_jump, 0);
            }
        } else if constexpr (L::kind == jump_kind::fall) {
            if (s == 33) c = 6;
        } else if constexpr (L::kind == jump_kind::touch) {
            c = 7;
        } else if constexpr (L::kind == jump_kind::land) {
            set_pw(po::state_row, 0);
            c = 6 + (facing_left() ? 1 : 0);
            set_pw(po::anim_phase, 1);
            set_pw(po::old_x, pw(po::x));
        } else {
            c = bounce_column(s);
        }
        set_pw(po::state_column, c);
        set_word(cpu.d[3], uint16_t(s));
        move_pw(po::step, uint16_t(s));
        if constexpr (L::steers) {
            if (!edge_rule(!facing_left())) goto finish;
            queue_sound(14);
            BZ_CALL_PC(plib::ds_dispatch, sounded);
        } else {
            goto finish;
        }
    }
    BZ_LABEL(sounded, 1);         // move.w #1,354(a2)
    set_pw(po::edge_sound, 1);
    BZ_LABEL(finish, 3);          // y = y' ; movem ; rts
    set_pw(po::y, cpu.d[2]);
    bz::movem_pop(JUMP_SAVES);
    BZ_RTS();
}

using crouch = jump_state<jump_kind::crouch, 0>;
using leap = jump_state<jump_kind::leap, 1>;
using rise = jump_state<jump_kind::rise, 2>;
using hover = jump_state<jump_kind::hover, 3>;
using arc = jump_state<jump_kind::arc, 4>;
using fall = jump_state<jump_kind::fall, 5>;
using touch = jump_state<jump_kind::touch, 6>;
using land = jump_state<jump_kind::land, 7>;
using bounce = jump_state<jump_kind::bounce, 8>;

BZ_SHARED_ROUTINE(jump_crou, "jump_crou", 0x10cd62, jump, crouch)
BZ_SHARED_ROUTINE(jump_leap, "jump_leap", 0x10ce34, jump, leap)
BZ_SHARED_ROUTINE(jump_rise, "jump_rise", 0x10cf06, jump, rise)
BZ_SHARED_ROUTINE(jump_ar_1, "jump_ar_1", 0x10d0f4, jump, hover)
BZ_SHARED_ROUTINE(jump_ar_2, "jump_ar_2", 0x10d310, jump, arc)
BZ_SHARED_ROUTINE(jump_fall, "jump_fall", 0x10d4fc, jump, fall)
BZ_SHARED_ROUTINE(jump_touc, "jump_touc", 0x10d6dc, jump, touch)
BZ_SHARED_ROUTINE(jump_land, "jump_land", 0x10d8b6, jump, land)
BZ_SHARED_ROUTINE(jump_boun, "jump_boun", 0x10d99e, jump, bounce)

}  // namespace game
