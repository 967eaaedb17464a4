/*
 * Sets up a guest machine whose door picture names its blocks by byte value, then runs these
 * states one field at a time. prepare_states comes first: it restarts the field count, fills DOORS
 * and has the calls to DM and RM_QN recorded. A row and column are then set, run_row calls the
 * routine that routines() holds for them, and the results are read either from the calls in w() or
 * from the bytes in a buffer.
 */
#include "tests/game/player_states.h"

#include <cstdio>
#include <map>
#include <utility>

#include "tests/support/machine.h"

namespace statestest {

namespace {

constexpr uint32_t RECORDED_PCS[] = {DM, RM_QN};
const gametest::prepared_stand_ins recorded(RECORDED_PCS, 2);

uint32_t field_number = 0;

const std::map<std::pair<uint32_t, uint32_t>, uint32_t>& routines() {
    static const std::map<std::pair<uint32_t, uint32_t>, uint32_t> m = {
        {{1, 0}, IN_U_E_WAIT}, {{1, 1}, IN_U_E_GO_IN}, {{1, 2}, IN_U_E_COME}, {{1, 3}, IN_U_E_GO_UP},
        {{2, 0}, IN_D_E_WAIT}, {{2, 1}, IN_D_E_GO_IN}, {{2, 2}, IN_D_E_COME}, {{2, 4}, IN_D_E_GO_DO},
        {{4, 0}, IN_DO_WAIT},  {{4, 1}, IN_DO_GO_IN},  {{4, 2}, IN_DO_COME},  {{5, 0}, WINN_DANC},
        {{5, 1}, WINN_PREP},   {{5, 2}, WINN_SPIN},    {{6, 0}, DYIN_STAR},   {{6, 1}, DYIN_EYES},
        {{6, 2}, DYIN_FA_1},   {{6, 3}, DYIN_FA_2},    {{6, 4}, DYIN_FA_3},   {{6, 5}, DYIN_END},
    };
    return m;
}

}  // namespace

uint8_t block_byte(uint32_t px, uint32_t pl) { return uint8_t(0x40 + 5 * (px / 34) + pl / 33); }

// Undoes block_byte: the byte 0x4b is 11 above 0x40, so it is column 2 and row 1, "(68,33)". A
// single differing byte in the block gives "", as does a uniform block outside 0x40 to 0x76, such
// as one of the 0x7e filler.
std::string block_at(uint32_t buffer, int x, int line) {
    uint8_t b = guest_rb(buffer + 384 * uint32_t(line) + uint32_t(x));
    for (uint32_t r = 0; r < 31; r++)
        for (uint32_t k = 0; k < 32; k++)
            if (guest_rb(buffer + 384 * (uint32_t(line) + r) + uint32_t(x) + k) != b) return "";
    if (b < 0x40 || b >= 0x40 + 55) return "";
    char s[32];
    std::snprintf(s, sizeof s, "(%u,%u)", 34 * ((b - 0x40) / 5u), 33 * ((b - 0x40) % 5u));
    return s;
}

std::string describe(const std::vector<draw>& v) {
    std::string s;
    for (const draw& d : v) {
        char t[80];
        std::snprintf(t, sizeof t, "%u:(%u,%u)@%d,%d%s ", d.field, d.px, d.pl, d.x, d.line, d.shadow ? "s" : "");
        s += t;
    }
    return s;
}

void prepare_states() {
    prepare_player();
    field_number = 0;
    for (uint32_t line = 0; line < 170; line++)
        for (uint32_t x = 0; x < 384; x++) {
            bool in = x % 34 < 32 && x / 34 < 11 && line % 33 < 31;
            guest_wb(DOORS + 384 * line + x, in ? block_byte(x - x % 34, line - line % 33) : 0x7e);
        }
    auto& s = w();
    // The pass entry lets a recorded call go on to the real routine, so the buffers change as well
    // as the list of calls.
    for (uint32_t pc : RECORDED_PCS) {
        s.answers[pc] = [](const lib_call&) { return answer{0}; };
        s.pass.insert(pc);
    }
    s.answers.erase(plib::is_door_elev);  // the rooms' own lookup
}

std::vector<draw> pictures() {
    std::vector<draw> v;
    for (const lib_call& c : w().calls)
        if (c.pc == DM && c.s[3] == DOORS)
            v.push_back({c.field, c.s[1], c.s[2], int32_t(c.d0), int32_t(c.d1), c.s[0] == SHADOW});
    return v;
}

std::vector<lib_call> erases() {
    std::vector<lib_call> v;
    for (const lib_call& c : w().calls)
        if (c.pc == DM && c.s[3] != DOORS) v.push_back(c);
    return v;
}

std::vector<lib_call> block_copies() { return calls(RM_QN); }

void select(uint32_t row, uint32_t column, uint32_t sub_state, uint32_t step) {
    set_pw(po::state_row, row);
    set_pw(po::state_column, column);
    set_pw(po::sub_state, sub_state);
    set_pw(po::step, step);
}

void run_row() {
    auto it = routines().find({pw(po::state_row), pw(po::state_column)});
    ASSERT_NE(it, routines().end()) << "row " << pw(po::state_row) << " column " << pw(po::state_column);
    // Counted up before the call, so the first field after prepare_states is 1. A row and column
    // without a routine return above and use up no field.
    w().fields = ++field_number;
    call_state(it->second);
}

uint32_t fields_run() { return field_number; }

uint32_t put_cell(uint32_t floor, uint32_t column, uint16_t word) {
    uint32_t at = LAYOUT + 18 + 14 * floor + 2 * column;
    guest_ww(at, word);
    // The map has one bit for two pixels, lowest bit first, 23 bytes to a floor. Column 1 has its
    // centre at 88, so x 72 to 104 sets bits 36 to 52, in bytes 4 to 6.
    int32_t cx = 44 + 44 * int32_t(column);
    for (int32_t x = cx - 16; x <= cx + 16; x++) {
        uint32_t h = uint32_t(x >> 1), byte = C + gc::floor_map + 23 * floor + h / 8;
        guest_wb(byte, guest_rb(byte) | 1u << (h & 7));
    }
    return at;
}

}  // namespace statestest
