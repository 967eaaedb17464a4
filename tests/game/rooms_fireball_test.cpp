// The small fireballs against host models: the handler over scripted passes, selectors,
// throws and hits (every field and picture call compared), the kills of sfb_coll_det over
// actors with either box and the stars they start, and the edge object's detector.
#include <gtest/gtest.h>

#include <array>

#include "tests/game/rooms_test.h"

namespace {

using namespace roomstest;
namespace gc = game::gc;
namespace st = game::statics;
// The routines under test and their jump tables are named by guest address. The tests call the
// routines there, and the setup functions fill the tables with offsets measured from the table's
// own address.
constexpr uint32_t SM_F_BALL = 0x11268e, SFB_COLL_DET = 0x112264, SFB_EEGG_DET = 0x1123e4;
constexpr uint32_t STATUS_TABLE = 0x112a4a, PASS_TABLE = 0x11297e, STAR_TABLE = 0x107d34;
constexpr uint32_t BALL = gametest::CONTEXT + gc::fireballs;
// The buffers start 0x10000 apart, so a recorded picture address shows which buffer was used as
// well as the place in it.
constexpr uint32_t BUFFER_1 = 0x1c0000, BUFFER_2 = 0x1d0000;
constexpr uint32_t EEGG_BLOCK = 0x1e0000, RECORD = 628, REACTION = 0x10fffe;
constexpr uint32_t DDS = game::rooms_pc::ds_dispatch;
// The model adds these vertical steps to y, and ball_setup writes the same six words into the
// guest table, so both sides bounce by the same numbers.
constexpr int16_t DROP[6] = {-6, -3, -1, 1, 3, 6};

using calls_t = std::vector<std::pair<uint32_t, uint32_t>>;

// A host copy of one fireball record together with the rules expected of its handler. Running call
// changes the fields and logs the picture calls; put writes the record to guest memory, and
// matches compares the two afterwards.
struct ball_model {
    // The words from +6 to +42 and the seven picture routines.
    int16_t x = 0, y = 0, floor = 0, x2 = 0, x1 = 0, y2 = 0, y1 = 0, l = 0, r = 0, t = 0, b = 0, pass = 0, dir = 0,
            status = 0, stopped = 0, phase = 0, count = 0, step = 0, pic = 0;
    // Entry 0 is the picture used for erasing, 1 to 3 are the phases of flight to the right and 4
    // to 6 those to the left.
    std::array<uint32_t, 7> pics{};
    int16_t panel = 0;
    calls_t calls;
    // The count of 1 makes the stopping state last for two erase passes: the first takes it to 0,
    // the second finds 0 and frees the fireball.
    void stop() { status = 4, stopped = 1, count = 1; }
    // Erases at the place last drawn in the selected buffer, not at the current x and y, because
    // each buffer holds an older picture of its own. Any selector other than 1 or 2 makes no call.
    bool erase(uint16_t sel) {
        if (sel != 1 && sel != 2) return false;
        int16_t ex = sel == 1 ? x1 : x2, ey = sel == 1 ? y1 : y2;
        // The address is the buffer start plus x plus 384 bytes for each row, so x 100 and y 6
        // give an offset of 2404.
        calls.push_back({pics[0], (sel == 1 ? BUFFER_1 : BUFFER_2) + uint32_t(ex) + 384u * uint16_t(ey)});
        // The erased picture touches the panel when its top is at 35 or higher up and its top plus
        // 14 reaches 20, which means y from 6 to 35.
        if (ey <= 35 && ey + 14 >= 20) panel = 1;
        return true;
    }
    // One step of flight: phase, height, then x with its clamps, and the hit box last so that it
    // follows the clamped place. The collision test reads that box, so computing it earlier would
    // leave it one move behind.
    void move() {
        // The count is reloaded with 1, so after the first change the phase advances on each move,
        // running 0, 1, 2 and back to 0.
        if (--count <= 0) {
            count = 1;
            if (++phase >= 3) phase = 0;
        }
        y = int16_t(y + DROP[step]);
        // The step is advanced before the ground tests, so a value of 3 below means that entry 2
        // has just been added.
        step++;
        int16_t g = int16_t(FLOOR_Y[floor] - 14);
        // A third step that ends above the ground is repeated: the next move adds entry 2 again
        // rather than going on to entry 3.
        if (step == 3 && g > y) step = 2;
        // Landing puts y on the ground and selects entry 3. The next move adds 1, ends below the
        // ground and is clamped again, so the fireball then stays at ground height while it flies
        // on.
        if (g < y) y = g, step = 3;
        // Keeps the index inside the six entries of the table.
        if (step == 6) step = 0;
        // Only direction 1 flies left; 0, 2 and the -1 left by a freed fireball all count as
        // right.
        if (dir == 1) x = int16_t(x - 14), pic = int16_t(phase + 4);
        else x = int16_t(x + 14), pic = int16_t(phase + 1);
        // Reaching 346 exactly does not stop the flight, only passing it does: 332 goes to 346 and
        // flies on, and the next move to 360 is pulled back and stopped.
        if (x > 346) x = 346, stop();
        if (x < 18) x = 18, stop();
        l = int16_t(x + 1), r = int16_t(x + 13), t = int16_t(y + 3), b = int16_t(y + 9);
    }
    // Draws at the current place and remembers it for the selected buffer, which is where a later
    // erase with the same selector looks. With another selector neither the call nor the
    // remembered place changes.
    void draw(uint16_t sel) {
        if (sel != 1 && sel != 2) return;
        calls.push_back({pics[size_t(pic)], (sel == 1 ? BUFFER_1 : BUFFER_2) + uint32_t(x) + 384u * uint16_t(y)});
        (sel == 1 ? x1 : x2) = x;
        (sel == 1 ? y1 : y2) = y;
    }
    // One call of the handler, chosen by status and then by pass word. Status 0 is free, 1 idle
    // and waiting for a throw, 3 in flight and 4 stopping; the other values do nothing.
    void call(uint16_t sel) {
        switch (status) {
            case 0:
                // The picture routines are taken only on pass 0. A fireball freed after a flight
                // comes back to idle through pass 2 and keeps the ones it has.
                if (pass == 0) std::copy(std::begin(SPRITES), std::end(SPRITES), pics.begin());
                if (pass == 0 || pass == 2) status = 1, stopped = 0, phase = 0, count = 1, step = 0;
                break;
            case 3:
                if (pass == 1) erase(sel);
                if (pass == 3) stop();
                if (pass == 2) {
                    // A move that hits an edge changes status to 4, but the draw still follows in
                    // the same call, so the fireball is shown once at its clamped place.
                    if (!stopped) move();
                    draw(sel);
                }
                break;
            case 4:
                // Only the erase pass works on a stopping fireball, so it is no longer moved or
                // drawn.
                if (pass != 1 || stopped != 1) break;
                erase(sel);
                // The old count is tested. Starting from 1, the first pass erases and leaves 0,
                // the second erases and frees the record. With the selector flipping between them,
                // both buffers are cleaned. The count also falls when the selector names no
                // buffer.
                if (count-- != 0) break;
                // The handler itself leaves 2 in the pass word and -1 in the direction, so the
                // comparison expects them until the caller writes new ones.
                status = 0, stopped = 0, pass = 2, dir = -1;
                break;
        }
    }
    // Treats the nineteen words as one array, so their declaration order is the record's layout
    // from +6: x at +6, pass at +28, status at +32, pic at +42. Moving or inserting a member
    // shifts every later offset.
    int16_t* words() { return &x; }
    void put() {
        guest_wl(BALL, game::rooms_pc::sm_f_ball);
        for (uint32_t i = 0; i < 19; i++) guest_ww(BALL + 6 + 2 * i, uint16_t(words()[i]));
        for (uint32_t i = 0; i < 7; i++) guest_wl(BALL + 44 + 4 * i, pics[i]);
    }
    // Compares the whole record, including words the call should have left alone, and then the
    // panel request, which lives in the context rather than in the record.
    bool matches() {
        for (uint32_t i = 0; i < 19; i++)
            if (int16_t(guest_rw(BALL + 6 + 2 * i)) != words()[i]) return false;
        for (uint32_t i = 0; i < 7; i++)
            if (guest_rl(BALL + 44 + 4 * i) != pics[i]) return false;
        return int16_t(guest_rw(ctx(gc::panel_redraw))) == panel;
    }
};

void ball_setup() {
    rooms_setup();
    // Status table: reset, idle, nothing, flight, stopping; pass words 1 to 4 in flight:
    // erase, move and draw, stop, nothing.
    const uint32_t status_blocks[5] = {0x1126f2, 0x112704, 0x112a54, 0x112966, 0x112a2a};
    // Each entry is a 16-bit distance from the start of the table to the block, so the subtraction
    // has to use that same table's address.
    for (uint32_t i = 0; i < 5; i++) guest_ww(STATUS_TABLE + 2 * i, uint16_t(status_blocks[i] - STATUS_TABLE));
    const uint32_t pass_blocks[4] = {0x11277a, 0x1128cc, 0x112950, 0x112a54};
    for (uint32_t i = 0; i < 4; i++) guest_ww(PASS_TABLE + 2 * i, uint16_t(pass_blocks[i] - PASS_TABLE));
    for (uint32_t i = 0; i < 6; i++) guest_ww(statics(0x21d8 + 2 * i), uint16_t(DROP[i]));
    // The names cross over here: selector 1 draws through panel_2 and selector 2 through panel_1,
    // which is the pairing the model's erase and draw assume.
    guest_wl(ctx(gc::panel_2), BUFFER_1);
    guest_wl(ctx(gc::panel_1), BUFFER_2);
    // The picture routines are given empty answers; the tests need only the call itself and the
    // address in d0.
    for (uint32_t s : SPRITES) gametest::w().answers[s] = [](const gametest::lib_call&) { return gametest::answer{}; };
}
// Picks the picture calls out of everything recorded and keeps their order, so an erase and a draw
// that change places fail the comparison.
calls_t sprite_calls() {
    calls_t v;
    for (const auto& c : gametest::w().calls)
        if (std::find(std::begin(SPRITES), std::end(SPRITES), c.pc) != std::end(SPRITES)) v.push_back({c.pc, c.d0});
    return v;
}

// A step: the pass word, the selector, and a throw (x, y, floor, direction) or a panel
// reset before it.
struct step {
    int16_t pass;
    uint16_t sel;
    bool throw_it;
    int16_t x, y, floor, dir;
};

// Runs the script through the model first and keeps a snapshot after each step, then drives the
// guest with the same words and compares step by step. The script must hold at least one step,
// because the last snapshot supplies the expected calls.
void run_ball(const std::vector<step>& script, ball_model m, const std::string& what) {
    // The model is changed by the first loop, so the starting state is kept apart for the guest.
    const ball_model initial = m;
    std::vector<ball_model> want;
    for (const step& s : script) {
        // A throw takes effect only on an idle fireball. In any other state the step still runs,
        // just without the throw, and the guest side below applies the same test.
        if (s.throw_it && m.status == 1) m.status = 3, m.x = s.x, m.y = s.y, m.floor = s.floor, m.dir = s.dir;
        m.pass = s.pass;
        // The request is cleared before each call on both sides, so a match shows what this step
        // asked for and not what an earlier one left behind.
        m.panel = 0;
        m.call(s.sel);
        want.push_back(m);
    }
    long yields = gametest::both_ways(
        [&] { ball_setup(); },
        [&](std::vector<uint64_t>& seen) {
            ball_model g = initial;
            g.put();
            for (size_t i = 0; i < script.size(); i++) {
                const step& s = script[i];
                if (s.throw_it && guest_rw(BALL + 32) == 1) {
                    guest_ww(BALL + 32, 3);
                    guest_ww(BALL + 6, uint16_t(s.x)), guest_ww(BALL + 8, uint16_t(s.y));
                    guest_ww(BALL + 10, uint16_t(s.floor)), guest_ww(BALL + 30, uint16_t(s.dir));
                }
                guest_ww(BALL + 28, uint16_t(s.pass));
                guest_ww(ctx(gc::shown_buffer), s.sel);
                guest_ww(ctx(gc::panel_redraw), 0);
                bztest::call_c(SM_F_BALL, {BALL, gametest::CONTEXT});
                gametest::expect_kept();
                ASSERT_TRUE(want[i].matches()) << what << " step " << i;
                seen.push_back(guest_rw(BALL + 6));
            }
            // The call list grows from step to step, so the last snapshot holds the calls of the
            // whole script.
            EXPECT_EQ(sprite_calls(), want.back().calls) << what;
        });
    (void)yields;
}

TEST(RoomsFireball, HandlerOverThrowsPassesAndSelectors) {
    gametest::rng r{77};
    for (int run = 0; run < 16; run++) {
        // The first step uses pass 0, which is the one that stores the picture routines and makes
        // the fireball idle; without it no throw would be accepted.
        std::vector<step> script = {{0, 1, false, 0, 0, 0, 0}};
        for (int i = 0; i < 90; i++) {
            // Erase and draw passes alternate as in play, with a stop thrown in about once in 25
            // steps.
            int16_t pass = int16_t(1 + i % 2);
            if (r.below(25) == 0) pass = 3;
            // Runs 4, 9 and 14 also use selectors 0 and 3, which name no buffer; the others stay
            // with 1 and 2.
            uint16_t sel = uint16_t(run % 5 == 4 ? r.below(4) : 1 + r.below(2));
            int16_t f = int16_t(r.below(5));
            script.push_back({pass, sel, r.below(4) == 0, int16_t(18 + r.below(329)),
                              int16_t(FLOOR_Y[f] - 14 - int16_t(r.below(30))), f, int16_t(r.below(3))});
        }
        run_ball(script, ball_model{}, "run " + std::to_string(run));
    }
}

TEST(RoomsFireball, HandlerEdgeCases) {
    // Thrown right from 340: to 354, clamped to 346, stopped and drawn there at once.
    run_ball({{0, 1, false, 0, 0, 0, 0}, {2, 1, true, 340, 130, 2, 0}, {2, 1, false, 0, 0, 0, 0},
              {1, 2, false, 0, 0, 0, 0}, {1, 1, false, 0, 0, 0, 0}, {2, 1, false, 0, 0, 0, 0}},
             ball_model{}, "right edge");
    // At 18 moving left: to 4, clamped to 18, stopped.
    run_ball({{0, 1, false, 0, 0, 0, 0}, {2, 2, true, 18, 60, 1, 1}, {1, 2, false, 0, 0, 0, 0}},
             ball_model{}, "left edge");
    // Erases at y 5, 6, 35 and 36: only 6 and 35 ask for the panel.
    for (int16_t y : {int16_t(5), int16_t(6), int16_t(35), int16_t(36)}) {
        ball_model m;
        std::copy(std::begin(SPRITES), std::end(SPRITES), m.pics.begin());
        // Only the place remembered for buffer 1 is set, because the single erase pass uses
        // selector 1.
        m.status = 3, m.x1 = 100, m.y1 = y, m.count = 1;
        run_ball({{1, 1, false, 0, 0, 0, 0}}, m, "erase y " + std::to_string(y));
    }
    // The third bounce step ending above the ground, on it and below it: back to step 2,
    // step 3 as it is, clamped with step 3.
    for (int16_t below : {int16_t(-1), int16_t(0), int16_t(1)}) {
        ball_model m;
        std::copy(std::begin(SPRITES), std::end(SPRITES), m.pics.begin());
        int16_t g = int16_t(FLOOR_Y[1] - 14);
        // Taking DROP[2] off beforehand makes the first move end exactly at the ground plus the
        // offset. The count of 5 falls to 4 and 3 in the two moves, so the phase stays at 0 and
        // only the bounce changes.
        m.status = 3, m.floor = 1, m.step = 2, m.count = 5, m.x = 100, m.y = int16_t(g + below - DROP[2]);
        run_ball({{2, 1, false, 0, 0, 0, 0}, {2, 2, false, 0, 0, 0, 0}}, m, "ground " + std::to_string(below));
    }
    // Status above 4 and pass word 4 in flight: nothing.
    ball_model m;
    std::copy(std::begin(SPRITES), std::end(SPRITES), m.pics.begin());
    m.status = 7;
    run_ball({{2, 1, false, 0, 0, 0, 0}, {1, 1, false, 0, 0, 0, 0}}, m, "status 7");
    m.status = 3;
    run_ball({{4, 1, false, 0, 0, 0, 0}}, m, "pass 4");
}

// Actors for the kills: kind, state, floor, box 1 (left, right, top, bottom), box 2.
struct actor {
    int16_t kind, state, floor;
    std::array<int16_t, 4> box1;
    int16_t has2;
    std::array<int16_t, 4> box2;
};
// Lays out the block the detector walks: the number of actors in the first word, then records of
// 628 bytes from +52. Each record is cleared first, so the command word at +34 starts at 0 and a
// kill shows up there.
void put_actors(const std::vector<actor>& a) {
    guest_ww(EEGG_BLOCK, uint16_t(a.size()));
    for (uint32_t i = 0; i < a.size(); i++) {
        uint32_t r = EEGG_BLOCK + 52 + RECORD * i;
        for (uint32_t k = 0; k < RECORD; k += 2) guest_ww(r + k, 0);
        guest_wl(r, HANDLERS[0]);
        guest_ww(r + 4, uint16_t(a[i].kind));
        guest_ww(r + 38, uint16_t(a[i].state));
        guest_ww(r + 14, uint16_t(a[i].floor));
        for (uint32_t k = 0; k < 4; k++) guest_ww(r + 26 + 2 * k, uint16_t(a[i].box1[k]));
        guest_ww(r + 60, uint16_t(a[i].has2));
        for (uint32_t k = 0; k < 4; k++) guest_ww(r + 62 + 2 * k, uint16_t(a[i].box2[k]));
    }
}
// Both boxes are left, right, top, bottom. The comparisons are strict, so edges that only touch do
// not hit: a fireball whose right side is 190 misses a box starting at 190, and 191 hits it.
bool overlaps(const std::array<int16_t, 4>& fb, const std::array<int16_t, 4>& box) {
    return fb[0] < box[1] && fb[1] > box[0] && fb[2] < box[3] && fb[3] > box[2];
}

// sfb_coll_det over a crowd of actors, with the real handler stopping the fireball: the
// kills, the commands, the queued reactions, the stars started and next_star.
TEST(RoomsFireball, KillsActorsThroughEitherBoxAndStartsStars) {
    gametest::rng r{5};
    for (int run = 0; run < 24; run++) {
        int16_t floor = int16_t(r.below(5)), fx = int16_t(30 + r.below(300)), fy = int16_t(FLOOR_Y[floor] - 20);
        std::array<int16_t, 4> fb = {int16_t(fx + 1), int16_t(fx + 13), int16_t(fy + 3), int16_t(fy + 9)};
        std::vector<actor> actors;
        size_t n = 3 + r.below(8);
        for (size_t i = 0; i < n; i++) {
            // The corners are spread around the fireball, so the crowd gives both overlaps and
            // near misses.
            auto box = [&] {
                int16_t bx = int16_t(fx - 30 + int16_t(r.below(60))), by = int16_t(fy - 20 + int16_t(r.below(40)));
                return std::array<int16_t, 4>{bx, int16_t(bx + 4 + r.below(20)), by, int16_t(by + 4 + r.below(20))};
            };
            // About two thirds have a kind that can be killed, two thirds are in state 3 and two
            // thirds stand on the fireball's floor, so each condition also gets cases that fail
            // it.
            actors.push_back({int16_t(r.below(3) ? 10 + r.below(40) : r.below(10)), int16_t(r.below(3) ? 3 : 2),
                              int16_t(r.below(3) ? floor : (floor + 1) % 5), box(), int16_t(r.below(2)), box()});
        }
        uint16_t status = run % 3 == 2 ? 4 : 3;
        std::array<uint16_t, 5> stars{};
        // State 1 is an idle star that can be started, 4 one that is busy.
        for (auto& s : stars) s = uint16_t(r.below(3) ? 1 : 4);
        uint16_t next = uint16_t(r.below(5));
        // The model.
        calls_t handler_want;
        std::vector<std::pair<uint32_t, uint32_t>> reactions;
        std::array<uint16_t, 5> stars_after = stars;
        std::array<std::pair<int16_t, int16_t>, 5> star_place{};
        uint16_t next_after = next, ball_status = status;
        bool killed_any = false;
        for (size_t i = 0; i < n; i++) {
            const actor& a = actors[i];
            // The first box counts only in state 3 and on the fireball's own floor. The second
            // box, tested next, needs neither, so an actor on another floor can be killed through
            // it.
            bool hit = a.state == 3 && a.floor == floor && overlaps(fb, a.box1);
            if (!hit && a.has2) hit = overlaps(fb, a.box2);
            // Kinds below 10 survive a hit and cause nothing. The loop goes on after a kill, so
            // one fireball can take several actors in a single call.
            if (!hit || a.kind < 10) continue;
            killed_any = true;
            if (ball_status == 3) ball_status = 4;
            handler_want.push_back({HANDLERS[0], EEGG_BLOCK + 52 + RECORD * uint32_t(i)});
            reactions.push_back({REACTION, 5});
            // If the star next in turn is busy, this kill gets none and the index stays put; no
            // search is made for a free one.
            if (stars_after[next_after] == 1) {
                stars_after[next_after] = 3;
                // The star is placed from the first box even when the second was hit. Sides 190
                // and 214 add up to 404, a quarter of that is 101, doubled 202, less 6 gives 196.
                // Shifting by two and doubling keeps x even.
                star_place[next_after] = {int16_t(((a.box1[0] + a.box1[1]) >> 2) * 2 - 6),
                                          int16_t(((fb[3] + a.box1[2]) >> 1) + 6)};
                if (++next_after > 4) next_after = 0;
            }
        }
        gametest::both_ways(
            [&] {
                ball_setup();
                put_actors(actors);
                guest_wl(ctx(gc::eegg_block), EEGG_BLOCK);
                guest_wl(statics(0x2572), REACTION);
                // The edge object is switched off so that only the actors can cause effects here.
                guest_ww(statics(st::edge_active), 0);
                gametest::w().answers[HANDLERS[0]] = [](const gametest::lib_call&) { return gametest::answer{}; };
                gametest::w().answers[DDS] = [](const gametest::lib_call&) { return gametest::answer{}; };
                ball_model b;
                std::copy(std::begin(SPRITES), std::end(SPRITES), b.pics.begin());
                // A fireball that begins in status 4 is already marked as stopped; it must still
                // kill, but its status must not change.
                b.x = fx, b.y = fy, b.floor = floor, b.status = int16_t(status), b.stopped = status == 4;
                b.l = fb[0], b.r = fb[1], b.t = fb[2], b.b = fb[3];
                b.put();
                for (uint32_t s = 0; s < 5; s++) {
                    guest_ww(ctx(gc::stars + 76 * s + 32), stars[s]);
                    // A filler value, so that a star reported as started must really have had its
                    // place written.
                    guest_ww(ctx(gc::stars + 76 * s + 6), 0x7777);
                    guest_ww(ctx(gc::stars + 76 * s + 8), 0x7777);
                }
                guest_ww(ctx(gc::next_star), next);
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(SFB_COLL_DET, {BALL, gametest::CONTEXT});
                gametest::expect_kept();
                calls_t handlers, queued;
                for (const auto& c : gametest::w().calls) {
                    if (c.pc == HANDLERS[0]) handlers.push_back({c.pc, c.d0});
                    // A queued reaction is compared by the routine in d0 and the value in d1.
                    if (c.pc == DDS) queued.push_back({c.d0, c.d1});
                }
                EXPECT_EQ(handlers, handler_want) << "run " << run;
                EXPECT_EQ(queued, reactions) << "run " << run;
                EXPECT_EQ(guest_rw(BALL + 32), ball_status);
                EXPECT_EQ(guest_rw(PLAYER_OBJECT + game::po::hit_mark), killed_any ? 1 : 0);
                for (uint32_t s = 0; s < 5; s++) {
                    EXPECT_EQ(guest_rw(ctx(gc::stars + 76 * s + 32)), stars_after[s]) << "run " << run << " star " << s;
                    if (stars_after[s] != stars[s]) {
                        EXPECT_EQ(int16_t(guest_rw(ctx(gc::stars + 76 * s + 6))), star_place[s].first);
                        EXPECT_EQ(int16_t(guest_rw(ctx(gc::stars + 76 * s + 8))), star_place[s].second);
                    }
                }
                EXPECT_EQ(guest_rw(ctx(gc::next_star)), next_after);
                for (size_t i = 0; i < n; i++) {
                    uint32_t rec = EEGG_BLOCK + 52 + RECORD * uint32_t(i);
                    bool killed = std::count(handler_want.begin(), handler_want.end(), std::make_pair(HANDLERS[0], rec));
                    EXPECT_EQ(guest_rw(rec + 34), killed ? 4 : 0) << i;
                }
                seen.push_back(handlers.size());
            });
    }
}

// An idle or free fireball tests nothing, not even the edge object.
TEST(RoomsFireball, OnlyFlyingOrStoppingFireballsAreTested) {
    for (uint16_t status : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(5)})
        gametest::both_ways(
            [&] {
                ball_setup();
                // The actor's boxes are huge and everything about it permits a kill, so the status
                // is what must hold the test back.
                put_actors({{20, 3, 0, {0, 400, 0, 300}, 1, {0, 400, 0, 300}}});
                guest_wl(ctx(gc::eegg_block), EEGG_BLOCK);
                guest_ww(BALL + 32, status);
                // Each test of the edge object takes one off its hold, even when nothing is hit,
                // so a 9 that survives shows that the detector was not entered.
                guest_ww(statics(st::edge_hold), 9);
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(SFB_COLL_DET, {BALL, gametest::CONTEXT});
                EXPECT_TRUE(gametest::w().calls.empty());
                EXPECT_EQ(guest_rw(statics(st::edge_hold)), 9);
                seen.push_back(status);
            });
}

// The expected state of the edge object: setup unpacks a descriptor word, test applies one
// fireball box, and now returns the words in the order they have in guest memory.
struct edge_model {
    int16_t active = 0, kind = 0, floor = 0, y = 0, x = 0, count = 0, toggle = 0, hold = 0;
    // Kind is in bits 12 to 15, count in 9 to 11, side in 6 to 8 and floor in 3 to 5. For example
    // 0x4410 is kind 4, count 2, left side, floor 2. Kind 0 switches the object off and leaves the
    // remaining fields as they were.
    void setup(uint16_t d) {
        hold = 0;
        kind = int16_t(d >> 12 & 15);
        active = kind != 0;
        if (!kind) return;
        floor = int16_t(d >> 3 & 7);
        y = int16_t(FLOOR_Y[floor] - 36);
        x = (d >> 6 & 7) == 0 ? 20 : 354;
        count = int16_t(d >> 9 & 7);
        toggle = 1;
    }
    void test(const std::array<int16_t, 4>& box, uint16_t power, int16_t& reward) {
        // The hold is counted down before the active test, so it keeps falling for an object that
        // is used up.
        hold--;
        if (!active || hold >= 0) return;
        if (!(box[0] < x && x < box[1] && box[2] < y && y < box[3])) return;
        // After a hit the next two tests see 1 and 0 and are turned away; the third sees -1 and
        // may hit again.
        hold = 2;
        if (kind == 4) {
            // For kind 4 only every second hit counts. The toggle starts at 1, so the first hit
            // makes it 0 and the second brings it back to 1 and lowers the count: a count of 2
            // takes four hits.
            toggle ^= 1;
            if (toggle) count--;
        } else {
            count--;
        }
        // A count of 0 in the descriptor behaves like 1: the first hit takes it to -1 and ends the
        // object, though that hit still posts its reward.
        if (count <= 0) active = 0;
        // The change is kept, so later hits give 2 even if the power has changed since.
        if (kind == 3 && power == 2) kind = 2;
        int16_t k = kind;
        // Kind 7 chooses its reward by power: 0 gives 7, 1 gives 3 and 2 gives 2. Other powers
        // give none, which leaves the previous reward standing although the hit has been counted.
        if (k == 7) k = power > 255 ? -1 : (power & 0xff) == 0 ? 7 : (power & 0xff) == 1 ? 3 : (power & 0xff) == 2 ? 2 : -1;
        if (k >= 0) reward = k;
    }
    // The order must be that of the eight words starting at edge_active, because the test reads
    // those as one run.
    std::array<int16_t, 8> now() const { return {active, kind, floor, y, x, count, toggle, hold}; }
};

// The edge object over fireballs at the edges of their floor: every call compared.
TEST(RoomsFireball, EdgeObjectFindsCountsHoldsAndPosts) {
    const uint16_t descriptors[] = {0, 0x4000 | 2 << 9 | 0 << 6 | 2 << 3, 0x3000 | 1 << 9 | 5 << 6 | 4 << 3,
                                    0x7000 | 3 << 9 | 0 << 6 | 0 << 3, 0x1000 | 0 << 9 | 1 << 6 | 1 << 3};
    for (uint16_t d : descriptors) {
        edge_model m;
        m.setup(d);
        gametest::rng r{d + 3u};
        std::vector<std::array<int16_t, 4>> boxes;
        std::vector<uint16_t> powers;
        for (int i = 0; i < 80; i++) {
            // The range runs past the object on both sides. On the left, x from 8 to 18 puts the
            // point at 20 strictly inside the box, while 5 to 7 and 19 to 24 miss.
            int16_t fx = int16_t(m.x == 20 ? 5 + r.below(20) : 335 + r.below(20));
            int16_t g = int16_t(FLOOR_Y[m.floor] - 14), fy = int16_t(g - 33 + r.below(10));
            boxes.push_back({int16_t(fx + 1), int16_t(fx + 13), int16_t(fy + 3), int16_t(fy + 9)});
            powers.push_back(uint16_t(r.below(4)));
        }
        std::vector<std::array<int16_t, 8>> want;
        std::vector<int16_t> rewards;
        int16_t reward = 55;
        for (size_t i = 0; i < boxes.size(); i++) {
            m.test(boxes[i], powers[i], reward);
            want.push_back(m.now());
            rewards.push_back(reward);
        }
        gametest::both_ways(
            [&] {
                rooms_setup();
                guest_ww(ctx(gc::current_player), 0);
                guest_ww(ctx(gc::eegg_reward), 55);
                // A leftover hold that the setup call has to clear, even for descriptor 0.
                guest_ww(statics(st::edge_hold), 0x4444);
            },
            [&](std::vector<uint64_t>& seen) {
                // The last argument of 1 asks for setup from the descriptor. The later calls pass
                // 0x10000, whose low word is zero, with a descriptor of 0xffff, and must test the
                // box without setting anything up again.
                bztest::call_c(SFB_EEGG_DET, {gametest::CONTEXT, 0, d, 1});
                gametest::expect_kept();
                for (size_t i = 0; i < boxes.size(); i++) {
                    for (uint32_t k = 0; k < 4; k++) guest_ww(BALL + 20 + 2 * k, uint16_t(boxes[i][k]));
                    guest_ww(ctx(gc::player_records + game::pr::power), powers[i]);
                    bztest::call_c(SFB_EEGG_DET, {gametest::CONTEXT, BALL, 0xffff, 0x10000});
                    std::array<int16_t, 8> now{};
                    for (uint32_t k = 0; k < 8; k++) now[k] = int16_t(guest_rw(statics(st::edge_active + 2 * k)));
                    ASSERT_EQ(now, want[i]) << std::hex << d << " step " << std::dec << i;
                    ASSERT_EQ(int16_t(guest_rw(ctx(gc::eegg_reward))), rewards[i]) << "step " << i;
                    seen.push_back(uint16_t(rewards[i]));
                }
            });
    }
}

// Passes in the main loop's order with the selector flipping as the player routine does:
// a fireball kills an actor and its star shows and goes; a second one flies to the edge
// object, whose reward the next eegg_coll_det grants.
TEST(RoomsFireball, ScenarioOfKillsStarsAndTheEdgeObject) {
    constexpr uint32_t EEGG_COLL_DET = 0x102af6, KILL_STAR = 0x107bd2, EEGG_TABLE = 0x102de8;
    constexpr uint32_t COIN = 0x102b24, NOTHING = 0x102e02, PLAY_AFX = game::rooms_pc::playAFX;
    // G is the height of a fireball resting on floor 2.
    constexpr int16_t FLOOR = 2, G = FLOOR_Y[FLOOR] - 14;
    const uint32_t ball_1 = BALL + 76, star_0 = gametest::CONTEXT + gc::stars;
    struct pass_seen {
        uint16_t ball0, ball1, star, reward, coins;
    };
    gametest::both_ways(
        [&] {
            ball_setup();
            const uint32_t star_blocks[5] = {0x107c04, 0x107c16, 0x107d3e, 0x107c98, 0x107d14};
            for (uint32_t i = 0; i < 5; i++) guest_ww(STAR_TABLE + 2 * i, uint16_t(star_blocks[i] - STAR_TABLE));
            // Only reward 9 leads to the coin block, so a coin can come from nothing but the edge
            // object set up below.
            for (uint32_t r = 0; r < 13; r++) guest_ww(EEGG_TABLE + 2 * r, uint16_t((r == 9 ? COIN : NOTHING) - EEGG_TABLE));
            // Written after ball_setup, which fills the same table. With no vertical steps the
            // height stays at the thrown value, so the hits can be worked out from x alone.
            for (uint32_t i = 0; i < 6; i++) guest_ww(statics(0x21d8 + 2 * i), 0);  // a flat flight
            guest_wl(statics(0x24ac), HANDLERS[1]);
            guest_wl(statics(0x24a6), HANDLERS[2]);
            guest_wl(statics(0x2572), REACTION);
            guest_wl(ctx(gc::eegg_block), EEGG_BLOCK);
            put_actors({{20, 3, FLOOR, {190, 214, int16_t(G - 20), int16_t(G + 10)}, 0, {}}});
            for (uint32_t h : HANDLERS)
                gametest::w().answers[h] = [](const gametest::lib_call&) { return gametest::answer{}; };
            // The actor dies of its hit: out of state 3.
            gametest::w().answers[HANDLERS[0]] = [](const gametest::lib_call& c) {
                // The stopped fireball is still tested on the following pass with its box
                // unchanged. Leaving state 3 keeps the actor from being killed a second time and
                // starting another star.
                if (guest_rw(c.d0 + 34) == 4) guest_ww(c.d0 + 38, 6);
                return gametest::answer{};
            };
            for (uint32_t pc : {DDS, PLAY_AFX})
                gametest::w().answers[pc] = [](const gametest::lib_call&) { return gametest::answer{}; };
            guest_ww(ctx(gc::current_player), 0);
            guest_ww(ctx(gc::shown_buffer), 1);
            for (uint32_t s = 0; s < 5; s++) guest_wl(star_0 + 76 * s, game::rooms_pc::kill_star);
            for (uint32_t b : {BALL, ball_1}) guest_wl(b, game::rooms_pc::sm_f_ball);
        },
        [&](std::vector<uint64_t>& seen) {
            // The stage start: every object set up, the edge object on the right of floor 2.
            for (uint32_t s = 0; s < 5; s++) bztest::call_c(KILL_STAR, {star_0 + 76 * s, gametest::CONTEXT});
            for (uint32_t b : {BALL, ball_1}) bztest::call_c(SM_F_BALL, {b, gametest::CONTEXT});
            // Kind 9, count 1, a side other than 0 and floor 2: an object at x 354 that a single
            // hit uses up.
            bztest::call_c(SFB_EEGG_DET, {gametest::CONTEXT, 0, 0x9000 | 1 << 9 | 3 << 6 | FLOOR << 3, 1});
            std::vector<pass_seen> passes;
            for (int pass = 0; pass < 24; pass++) {
                // The throws, as the player routine makes them.
                auto toss = [&](uint32_t b, int16_t x) {
                    if (guest_rw(b + 32) != 1) return;
                    // At 28 above rest the box runs from G - 25 to G - 19. That just reaches the
                    // actor's top at G - 20 and also encloses the edge object's point at G - 22.
                    guest_ww(b + 32, 3), guest_ww(b + 6, uint16_t(x)), guest_ww(b + 8, uint16_t(G - 28));
                    guest_ww(b + 10, FLOOR), guest_ww(b + 30, 0);
                };
                if (pass == 1) toss(BALL, 150);
                if (pass == 8) toss(ball_1, 290);
                // The reward is looked at before the fireballs are tested, so one posted late in a
                // pass is granted in the pass after.
                bztest::call_c(EEGG_COLL_DET, {gametest::CONTEXT, guest_rw(EEGG_BLOCK)});
                // All objects erase before any of them draws; otherwise one object's erase could
                // wipe out a picture just drawn by another.
                for (uint16_t word : {uint16_t(1), uint16_t(2)}) {
                    for (uint32_t s = 0; s < 5; s++) {
                        guest_ww(star_0 + 76 * s + 28, word);
                        bztest::call_c(KILL_STAR, {star_0 + 76 * s, gametest::CONTEXT});
                    }
                    for (uint32_t b : {BALL, ball_1}) {
                        guest_ww(b + 28, word);
                        bztest::call_c(SM_F_BALL, {b, gametest::CONTEXT});
                    }
                }
                // Tested after the moves, so the detector sees the boxes of this pass.
                for (uint32_t b : {BALL, ball_1}) bztest::call_c(SFB_COLL_DET, {b, gametest::CONTEXT});
                // The flip makes the next pass work on the other buffer, so two erase passes in a
                // row clean both.
                guest_ww(ctx(gc::shown_buffer), guest_rw(ctx(gc::shown_buffer)) == 1 ? 2 : 1);
                passes.push_back({guest_rw(BALL + 32), guest_rw(ball_1 + 32), guest_rw(star_0 + 32),
                                  guest_rw(ctx(gc::eegg_reward)), guest_rw(ctx(gc::player_records + game::pr::coins))});
            }
            // Fireball 0 from 150: 164, then 178, whose box reaches the actor's: the kill
            // and its star in pass 2, the stop.
            EXPECT_EQ(guest_rw(EEGG_BLOCK + 52 + 34), 4);
            EXPECT_EQ(guest_rw(PLAYER_OBJECT + game::po::hit_mark), 1);
            EXPECT_EQ(passes[1].ball0, 3);
            EXPECT_EQ(passes[2].ball0, 4);
            EXPECT_EQ(passes[2].star, 3);
            EXPECT_EQ(passes[3].star, 4);   // drawn once
            EXPECT_EQ(passes[4].ball0, 1);  // erased twice and idle again
            EXPECT_EQ(passes[5].star, 1);   // erased twice, reset in the draw pass
            // Fireball 1 from 290: 304, 318, 332, 346, where its box covers the edge object
            // (pass 11); the next eegg_coll_det grants the coin, and that pass's move to 360
            // is clamped to 346 and stops it.
            EXPECT_EQ(passes[11].ball1, 3);
            EXPECT_EQ(passes[11].reward, 9);
            EXPECT_EQ(passes[11].coins, 0);
            EXPECT_EQ(passes[12].reward, 0);
            EXPECT_EQ(passes[12].coins, 1);
            EXPECT_EQ(passes[12].ball1, 4);
            // Stopped in pass 12, erased in 13 and 14, and made idle by the draw pass of 14.
            EXPECT_EQ(passes[14].ball1, 1);
            EXPECT_EQ(guest_rw(statics(game::statics::edge_active)), 0);
            // The star's pictures: one draw, two erases, in the buffers the selector named.
            calls_t star_pictures;
            for (const auto& c : gametest::w().calls)
                if (c.pc == HANDLERS[1] || c.pc == HANDLERS[2]) star_pictures.push_back({c.pc, c.d0});
            ASSERT_EQ(star_pictures.size(), 3u);
            EXPECT_EQ(star_pictures[0].first, HANDLERS[2]);
            EXPECT_EQ(star_pictures[1].first, HANDLERS[1]);
            // The mask drops the low 16 bits and leaves the part that tells the two buffers apart.
            EXPECT_NE(star_pictures[1].second & 0xff0000, star_pictures[2].second & 0xff0000);
            for (const pass_seen& p : passes) seen.push_back(uint64_t(p.ball0) << 32 | p.ball1 << 16 | p.star);
        });
}

TEST(RoomsFireball, RoutinesHaveTheirLabels) {
    expect_routine({"sm_f_ball", SM_F_BALL, 73});
    expect_routine({"sfb_coll_det", SFB_COLL_DET, 26});
    expect_routine({"sfb_eegg_det", SFB_EEGG_DET, 34});
}

}  // namespace
