/*
 * Builds the guest memory the player tests run against and reads back what the player code did
 * there. prepare_player lays out the buffers, the player object, the switch tables and small 68000
 * routines that stand for frames, states and handlers. stand then places the player, and
 * call_state or field runs the code. Each stub leaves a mark in guest memory, a byte in the
 * drawing buffer or a word in a record, and the readers at the end turn those marks and the
 * recorded library calls into values to compare.
 */
#include "tests/game/player_fixture.h"

#include <initializer_list>

#include "tests/support/machine.h"

namespace playertest {

namespace {

// Further pcs the player calls, stand-ins only where a test gave them an answer.
constexpr uint32_t EXTRA_PCS[] = {plib::ds_dispatch, plib::is_door_elev, plib::sparkle_color_cycle,
                                  plib::sigmask,     plib::dc_wrli,      plib::dc_ssig};
constexpr size_t EXTRA_COUNT = sizeof EXTRA_PCS / sizeof EXTRA_PCS[0];

const gametest::prepared_stand_ins registered(EXTRA_PCS, EXTRA_COUNT);

struct code {
    uint32_t at;
    void w16(uint16_t v) { guest_ww(at, v), at += 2; }
    // High word first, the order in which the 68000 reads a long.
    void w32(uint32_t v) { w16(uint16_t(v >> 16)), w16(uint16_t(v)); }
};

// Frame n: move.l a0,-(a7) ; movea.l d0,a0 ; move.b #n,(a0) ; movea.l (a7)+,a0 ; rts
void frame_stub(uint32_t n) {
    // The six words take 12 of the 16 bytes between stubs. The number is written at the address
    // passed in D0, which is how frame_at can tell which frame was drawn where.
    code c{FRAMES + 16 * n};
    c.w16(0x2f08), c.w16(0x2040), c.w16(0x10bc), c.w16(uint16_t(n)), c.w16(0x205f), c.w16(0x4e75);
}
// State (row, column): D0 and D1 noted, then its id.
void state_stub_code(uint32_t row, uint32_t col) {
    code c{state_stub(row, col)};
    c.w16(0x23c0), c.w32(STATE_SEEN + 4);
    c.w16(0x23c1), c.w32(STATE_SEEN + 8);
    // The 1 added keeps 0 free for "no state called": row 1, column 3 notes 19.
    c.w16(0x33fc), c.w16(uint16_t(15 * row + col + 1)), c.w32(STATE_SEEN);
    c.w16(0x4e75);
}
// Handler k: counts, notes D0, D1 and the pass word, answers its result word.
void handler_code(uint32_t k) {
    // The record holds the count at 0, D0 at 2, D1 at 6, the pass word at 10 and, set by the test,
    // the result at 12. D0 is noted before it serves as the address for the pass word.
    uint32_t seen = HANDLER_SEEN + 16 * k;
    code c{HANDLERS + 64 * k};
    c.w16(0x5279), c.w32(seen);
    c.w16(0x23c0), c.w32(seen + 2);
    c.w16(0x23c1), c.w32(seen + 6);
    c.w16(0x2f08), c.w16(0x2040);
    c.w16(0x33e8), c.w16(34), c.w32(seen + 10);
    c.w16(0x205f);
    c.w16(0x3039), c.w32(seen + 12);
    c.w16(0x4e75);
}

// A switch table of word offsets from its own address.
void table(uint32_t at, std::initializer_list<uint32_t> targets) {
    uint32_t i = 0;
    // Offsets are signed words, so a target below its table wraps: 0x10e3cc from 0x10e608 is
    // stored as 0xfdc4.
    for (uint32_t t : targets) guest_ww(at + 2 * i++, uint16_t(t - at));
}

}  // namespace

void case_tables() {
    constexpr uint32_t D = 0x10a306, J = 0x109f28, S4 = 0x10a018;
    table(RIGHT_TABLE, {J, 0x109d50, J, 0x109d50, J, D, 0x109d6e, 0x109d7a, 0x109d6e, 0x109d7a, 0x109eca, D,
                        0x109d7a, 0x109d7a, 0x109d6e});
    table(LEFT_TABLE, {0x109dc4, J, 0x109dc4, J, D, J, 0x109de2, 0x109dee, 0x109de2, 0x109dee, D, 0x109eac,
                       0x109dee, 0x109dee, 0x109de2});
    table(NONE_TABLE, {0x109e3a, 0x109e68, 0x109e96, 0x109eb6, D, D, J, J, J, J, J, J, 0x109eac, 0x109eca, J});
    table(DUCK_TABLE, {0x109f62, 0x109f96, S4, S4, D, D, 0x109f4a, 0x109f52, 0x109fd2, 0x109fca, S4, S4, S4, S4,
                       0x109f4a});
    table(STAND_FO_TABLE, {0x10a678, 0x10a558, 0x10a582, 0x10a678, 0x10a5ae, 0x10a558, 0x10a678});
    table(STAND_BA_TABLE, {0x10a826, 0x10a704, 0x10a72e, 0x10a826, 0x10a75a, 0x10a704, 0x10a826});
    const uint32_t pickup[3][2] = {{0x10e608, 0x10e3cc}, {0x10ea80, 0x10e844}, {0x10efc4, 0x10ed88}};
    // Each table lies 0x23c past its first target, so all three hold the same words; the seventh
    // case shares the first one's target.
    for (const auto& t : pickup)
        table(t[0], {t[1], t[1] + 0xd6, t[1] + 0x118, t[1] + 0x170, t[1] + 0x1d8, t[1] + 0x218, t[1]});
}

void prepare_player() {
    gametest::prepare();
    guest_wl(C + gc::video_path, PATH);
    guest_wl(C + gc::lct_a, 0x31);
    guest_wl(C + gc::display_buffer_1, 0x2a0000);
    guest_wl(C + gc::display_buffer_2, 0x2babcd);
    guest_wl(C + gc::drawing_buffer, DRAW);
    guest_wl(C + gc::shadow_buffer, SHADOW);
    guest_wl(C + gc::door_pictures, DOORS);
    guest_wl(C + gc::stage_layout, LAYOUT);
    guest_wl(C + gc::eegg_block, EEGG);
    guest_wl(C + gc::player_object, P);
    for (uint32_t f = 0; f < 5; f++) set_cw(gc::floor_y + 2 * f, FLOOR_LINES[f]);
    for (uint32_t k = 0; k < 7; k++) set_cw(gc::column_x + 2 * k, 44 + 44 * k);
    guest_ww(record_at(0) + game::pr::stage, 1);
    // Cleared before the frame and reader pointers are stored in the same object.
    for (uint32_t i = 0; i < game::po::size; i++) guest_wb(P + i, 0);
    for (uint32_t n = 0; n < 64; n++) {
        frame_stub(n);
        guest_wl(P + po::frames + 4 * n, FRAMES + 16 * n);
    }
    // The fill is 64 or more, so untouched ground never reads as a frame number.
    for (uint32_t i = 0; i < 384 * 260; i++) guest_wb(DRAW + i, 0x7f);
    for (uint32_t r = 0; r < 72; r++)
        for (uint32_t x = 0; x < 384; x++) guest_wb(SHADOW + 384 * r + x, shadow_byte(r, x));
    for (uint32_t i = 0; i < 384 * 32; i++) guest_wb(DOORS + i, uint8_t(0x40 + (i % 384) / 32));
    for (uint32_t row = 0; row < 8; row++)
        for (uint32_t col = 0; col < 15; col++) {
            state_stub_code(row, col);
            // A row is 15 pointers of 4 bytes, so row 2, column 4 sits at offset 136.
            guest_wl(st(game::statics::player_state_table) + 60 * row + 4 * col, state_stub(row, col));
        }
    for (uint32_t k = 0; k < 8; k++) handler_code(k);
    {
        code c{READER};  // addq.w #1,READS ; rts
        c.w16(0x5279), c.w32(READS), c.w16(0x4e75);
    }
    guest_wl(P + po::pointer_reader, READER);
    guest_ww(EEGG + game::eegg_block::count, 0);
    case_tables();
    auto& a = w().answers;
    // Default answers. A test that wants another one must set it after this call, which would
    // overwrite it.
    for (uint32_t pc : {plib::ds_dispatch, plib::is_door_elev, plib::sparkle_color_cycle, plib::dc_wrli,
                        plib::dc_ssig, plib::sigmask, plib::pt_pos})
        a[pc] = [](const lib_call&) { return answer{0}; };
    a[plib::exit] = [](const lib_call&) { return answer{0, true}; };
}

// Call after prepare_player, which zeroes these fields. A floor line of 216 gives y 186. The row
// is 0, so a test of another row sets it afterwards.
void stand(uint32_t floor, int16_t x, uint32_t col) {
    set_pw(po::floor, floor);
    set_pw(po::x, uint16_t(x));
    set_pw(po::old_x, uint16_t(x));
    set_pw(po::y, FLOOR_LINES[floor] - 30);
    set_pw(po::state_row, 0);
    set_pw(po::state_column, col);
    set_pw(po::anim_rate, 5);
}

// Enters one routine directly, whereas field goes through zorbo.
void call_state(uint32_t pc) { bztest::call_c(pc, {P, C}); }
void field() { bztest::call_c(ppc::zorbo, {C}); }

std::vector<uint32_t> sounds() {
    std::vector<uint32_t> v;
    for (const lib_call& c : w().calls)
        if (c.pc == plib::ds_dispatch && c.d0 == plib::playAFX) v.push_back(c.d1);
    return v;
}

std::vector<lib_call> calls(uint32_t pc) {
    std::vector<lib_call> v;
    for (const lib_call& c : w().calls)
        if (c.pc == pc) v.push_back(c);
    return v;
}

int frame_at(int x, int y) {
    uint8_t b = guest_rb(DRAW + 384 * uint32_t(y) + uint32_t(x));
    return b < 64 ? b : -1;
}

bool erased_at(int x, int y, uint32_t shadow_row) {
    for (uint32_t r = 0; r < 31; r++)
        for (uint32_t c = 0; c < 32; c++) {
            uint8_t b = guest_rb(DRAW + 384 * (uint32_t(y) + r) + uint32_t(x) + c);
            // Bytes below 64 are passed over, since a frame may have been drawn on top after the
            // erase.
            if (b >= 64 && b != shadow_byte(shadow_row + r, uint32_t(x) + c)) return false;
        }
    return true;
}

// Gives 0 if no state stub ran since the last clear; otherwise the last one to run, with row (id -
// 1) / 15 and column (id - 1) % 15.
uint32_t state_called() { return guest_rw(STATE_SEEN); }
void clear_state_called() { guest_ww(STATE_SEEN, 0); }
uint32_t handler_stub(uint32_t k) { return HANDLERS + 64 * k; }

}  // namespace playertest
