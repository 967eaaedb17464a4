/*
 * Gives the room tests a known guest state and records what the routines under test send out. A
 * file-scope object registers test routines at the listed pcs during static initialisation, and
 * each hands a call either to an answer set for its pc or to the program's own routine.
 * rooms_setup lays down the pointers, coordinate tables and default answers, so tests write their
 * own cells and fields after it. Draws and colour table writes collect in function-local lists,
 * which record_draws and rooms_setup empty before a run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "tests/game/rooms_test.h"
#include "runtime/dispatch.h"

namespace roomstest {

namespace {
// Stand-ins at the pcs of routines the rooms call that not every test wants to see: with
// no answer set for its pc, a call goes on to the program's own routine when it has one.
constexpr uint32_t ROOM_PCS[] = {game::rooms_pc::memset, game::rooms_pc::ds_dispatch, game::rooms_pc::dm,
                                 game::rooms_pc::ddm,    game::rooms_pc::playAFX,     game::rooms_pc::scoring,
                                 HANDLERS[0],            HANDLERS[1],                 HANDLERS[2],
                                 SPRITES[0],             SPRITES[1],                  SPRITES[2],
                                 SPRITES[3],             SPRITES[4],                  SPRITES[5],
                                 SPRITES[6],             game::rooms_pc::puzzle_2,    game::rooms_pc::puzzle_3,
                                 game::rooms_pc::puzzle_4, game::rooms_pc::puzzle_5,  game::rooms_pc::puzzle_7,
                                 game::rooms_pc::puzzle_8};
uint32_t room_stand_in(uint32_t pc) {
    // An answer set by the test wins over the program's routine. Looking with count leaves the
    // answers as they are, where indexing would add an empty entry.
    if (!gametest::w().answers.count(pc))
        if (host_routine r = gametest::program_routine(pc)) return r(pc);
    return gametest::stand_in_routine(pc);
}
struct registrar {
    // The declarations are members because the registry keeps pointers to them; locals of the
    // constructor would dangle. Each has one label, its own element of ROOM_PCS.
    routine_decl decls[std::size(ROOM_PCS)];
    registrar() {
        for (size_t i = 0; i < std::size(ROOM_PCS); i++) {
            decls[i] = {module_test, "room_stand_in", room_stand_in, &ROOM_PCS[i], 1};
            register_routine(&decls[i]);
        }
    }
} registered;
}  // namespace

void put(const grid& g) {
    for (int f = 0; f < 5; f++)
        for (int c = 0; c < 7; c++) guest_ww(cell_addr(f, c), g[f][c]);
}
grid cells_now() {
    grid g{};
    for (int f = 0; f < 5; f++)
        for (int c = 0; c < 7; c++) g[f][c] = guest_rw(cell_addr(f, c));
    return g;
}

std::ostream& operator<<(std::ostream& o, const draw& d) {
    o << (d.pc == DM ? "dm(" : "ddm(") << d.x << ", " << d.y;
    for (uint32_t a : d.args) o << ", " << a;
    return o << ") busy " << d.busy;
}
std::vector<draw>& draws() {
    static std::vector<draw> v;
    return v;
}
void record_draws() {
    draws().clear();
    for (uint32_t pc : {DM, DDM})
        gametest::w().answers[pc] = [pc](const gametest::lib_call& c) {
            // The stack argument count must match dm_at and ddm_at: ddm takes two more, the shadow
            // buffer and a line. The busy word is read inside the call, as it may change
            // afterwards.
            size_t n = pc == DM ? 4 : 6;
            draws().push_back({pc, c.d0, c.d1, std::vector<uint32_t>(c.s, c.s + n),
                               guest_rw(ctx(game::gc::shadow_busy))});
            return gametest::answer{0x5555};
        };
}
// The drawn y is 31 above the floor's y, so a floor at 72 gives 41. A plain dm is expected with
// the busy word at 0.
draw dm_at(int f, int c, uint32_t bx, uint32_t bline) {
    return {DM, uint32_t(COLUMN_X[c]), uint32_t(FLOOR_Y[f] - 31), {DRAWING, bx, bline, DOOR_PICTURE}, 0};
}
draw ddm_at(int f, int c, uint32_t line, uint32_t bx, uint32_t bline, uint16_t busy) {
    return {DDM, uint32_t(COLUMN_X[c]), uint32_t(FLOOR_Y[f] - 31), {DRAWING, SHADOW, line, bx, bline, DOOR_PICTURE},
            busy};
}

std::vector<fct_write>& fct_writes() {
    static std::vector<fct_write> v;
    return v;
}

void rooms_setup(uint32_t wrfct_result) {
    fct_writes().clear();
    guest_wl(ctx(game::gc::video_path), PATH);
    guest_wl(ctx(game::gc::fct_a), FCT_A);
    guest_wl(ctx(game::gc::fct_b), FCT_B);
    guest_wl(ctx(game::gc::stage_layout), LAYOUT);
    guest_wl(ctx(game::gc::player_object), PLAYER_OBJECT);
    guest_wl(ctx(game::gc::door_pictures), DOOR_PICTURE);
    guest_wl(ctx(game::gc::drawing_buffer), DRAWING);
    guest_wl(ctx(game::gc::shadow_buffer), SHADOW);
    guest_wl(ctx(game::gc::clut_rgb), PALETTE);
    for (uint32_t i = 0; i < 148; i++) guest_wb(LAYOUT + i, 0);
    for (uint32_t i = 0; i < 400; i++) guest_wb(PLAYER_OBJECT + i, 0);
    static const uint16_t fy[5] = {72, 108, 144, 180, 216}, cx[7] = {44, 88, 132, 176, 220, 264, 308};
    for (uint32_t i = 0; i < 5; i++) guest_ww(ctx(game::gc::floor_y + 2 * i), fy[i]);
    for (uint32_t i = 0; i < 7; i++) guest_ww(ctx(game::gc::column_x + 2 * i), cx[i]);
    // Captured by value, since the answer outlives this call. The 256 cap keeps a wild count from
    // reading far through guest memory; the count itself is still recorded as passed.
    gametest::w().answers[game::rooms_pc::dc_wrfct] = [wrfct_result](const gametest::lib_call& c) {
        fct_write f{c.d0, c.d1, c.s[0], c.s[1], {}};
        for (uint32_t k = 0; k < c.s[1] && k < 256; k++) f.words.push_back(guest_rl(c.s[2] + 4 * k));
        fct_writes().push_back(f);
        return gametest::answer{wrfct_result};
    };
    // Really fills the memory, because tests check the cleared bytes later, and returns the
    // destination as the C function does.
    gametest::w().answers[game::rooms_pc::memset] = [](const gametest::lib_call& c) {
        for (uint32_t k = 0; k < c.s[0]; k++) guest_wb(c.d0 + k, c.d1);
        return gametest::answer{c.d0};
    };
}

void expect_routine(const routine_row& row) {
    size_t n = 0;
    const routine_decl* const* decls = registered_routines(&n);
    for (size_t i = 0; i < n; i++) {
        const routine_decl* d = decls[i];
        // Declarations of other modules, such as the test routines above, may share the pc and are
        // passed over. The empty check must come before labels[0] is read.
        if (d->module != module_game || d->label_count == 0 || d->labels[0] != row.pc) continue;
        EXPECT_STREQ(d->name, row.name);
        EXPECT_EQ(d->label_count, row.labels) << row.name;
        for (size_t k = 1; k < d->label_count; k++) EXPECT_GT(d->labels[k], d->labels[k - 1]) << row.name;
        return;
    }
    ADD_FAILURE() << row.name << " is not registered at its pc";
}

}  // namespace roomstest
