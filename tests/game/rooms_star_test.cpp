// The star against a host model of its lifecycle: scripted passes with the pass word and
// the selector as the main loop and the player routine set them, starts in between, every
// picture call and every field compared.
#include <gtest/gtest.h>

#include <array>

#include "tests/game/rooms_test.h"

namespace {

using namespace roomstest;
namespace gc = game::gc;
constexpr uint32_t KILL_STAR = 0x107bd2, TABLE = 0x107d34;
constexpr uint32_t STAR = gametest::CONTEXT + gc::stars;
constexpr uint32_t BUFFER_1 = 0x1c0000, BUFFER_2 = 0x1d0000;  // selectors 1 and 2
constexpr uint32_t ERASER = HANDLERS[0], DRAWER = HANDLERS[1];

struct star_model {
    int16_t x = 0, y = 0, pass = 0, status = 0, picture = 0x55, count = 0x66;
    uint32_t eraser = ERASER, drawer = DRAWER;
    std::vector<std::pair<uint32_t, uint32_t>> calls;  // routine, D0
    void call(uint16_t selector) {
        uint32_t buffer = selector == 1 ? BUFFER_1 : selector == 2 ? BUFFER_2 : 0;
        uint32_t at = buffer + uint32_t(x) + uint32_t(int16_t(y - 12) * 384);
        switch (status) {
            case 0:
                if (pass == 0) eraser = ERASER, drawer = DRAWER;  // from the statics
                if (pass == 0 || pass == 2) status = 1, picture = 0, count = 0;
                break;
            case 3:
                if (pass != 2) break;
                if (buffer) calls.push_back({drawer, at});
                if (count-- > 0) break;
                status = 4, count = 1;
                break;
            case 4:
                if (pass != 1) break;
                if (buffer) calls.push_back({eraser, at});
                if (count-- != 0) break;
                status = 0, pass = 2;
                break;
        }
    }
    void put() const {
        guest_wl(STAR, game::rooms_pc::kill_star);
        guest_ww(STAR + 6, uint16_t(x)), guest_ww(STAR + 8, uint16_t(y));
        guest_ww(STAR + 28, uint16_t(pass)), guest_ww(STAR + 32, uint16_t(status));
        guest_ww(STAR + 36, uint16_t(picture)), guest_ww(STAR + 38, uint16_t(count));
        guest_wl(STAR + 44, eraser), guest_wl(STAR + 48, drawer);
    }
    bool matches() const {
        return int16_t(guest_rw(STAR + 6)) == x && int16_t(guest_rw(STAR + 8)) == y &&
               int16_t(guest_rw(STAR + 28)) == pass && int16_t(guest_rw(STAR + 32)) == status &&
               int16_t(guest_rw(STAR + 36)) == picture && int16_t(guest_rw(STAR + 38)) == count &&
               guest_rl(STAR + 44) == eraser && guest_rl(STAR + 48) == drawer;
    }
};

// The status table of the fixture: 0 reset, 1 idle, 2 nothing, 3 show, 4 erase.
void star_setup() {
    rooms_setup();
    const uint32_t blocks[5] = {0x107c04, 0x107c16, 0x107d3e, 0x107c98, 0x107d14};
    for (uint32_t i = 0; i < 5; i++) guest_ww(TABLE + 2 * i, uint16_t(blocks[i] - TABLE));
    guest_wl(statics(0x24ac), ERASER);
    guest_wl(statics(0x24a6), DRAWER);
    guest_wl(ctx(gc::panel_2), BUFFER_1);
    guest_wl(ctx(gc::panel_1), BUFFER_2);
    for (uint32_t h : {ERASER, DRAWER})
        gametest::w().answers[h] = [](const gametest::lib_call&) { return gametest::answer{}; };
}
std::vector<std::pair<uint32_t, uint32_t>> picture_calls() {
    std::vector<std::pair<uint32_t, uint32_t>> v;
    for (const auto& c : gametest::w().calls)
        if (c.pc == ERASER || c.pc == DRAWER) v.push_back({c.pc, c.d0});
    return v;
}

// One step of a script: the pass word the main loop writes (0 only at set-up), the
// selector, and whether a starter puts the star at (x, y) first.
struct step {
    int16_t pass;
    uint16_t selector;
    bool start;
    int16_t x, y;
};

void run_script(const std::vector<step>& script, star_model m, const char* what) {
    const star_model initial = m;
    std::vector<star_model> want;
    for (const step& s : script) {
        if (s.start && m.status == 1) m.status = 3, m.x = s.x, m.y = s.y;
        m.pass = s.pass;
        m.call(s.selector);
        want.push_back(m);
    }
    gametest::both_ways(
        [&] { star_setup(); },
        [&](std::vector<uint64_t>& seen) {
            initial.put();
            for (size_t i = 0; i < script.size(); i++) {
                const step& s = script[i];
                if (s.start && guest_rw(STAR + 32) == 1) {
                    guest_ww(STAR + 32, 3);
                    guest_ww(STAR + 6, uint16_t(s.x)), guest_ww(STAR + 8, uint16_t(s.y));
                }
                guest_ww(STAR + 28, uint16_t(s.pass));
                guest_ww(ctx(gc::shown_buffer), s.selector);
                bztest::call_c(KILL_STAR, {STAR, gametest::CONTEXT});
                gametest::expect_kept();
                ASSERT_TRUE(want[i].matches()) << what << " step " << i;
                seen.push_back(guest_rw(STAR + 32));
            }
            EXPECT_EQ(picture_calls(), want.back().calls) << what;
        });
}

TEST(RoomsStar, LifecycleOverPassesAndSelectors) {
    gametest::rng r{31};
    for (int run = 0; run < 12; run++) {
        std::vector<step> script = {{0, 1, false, 0, 0}};
        for (int i = 0; i < 80; i++) {
            int16_t pass = int16_t(1 + i % 2);
            uint16_t selector = uint16_t(run % 4 == 3 ? r.below(4) : 1 + r.below(2));
            script.push_back({pass, selector, r.below(3) == 0, int16_t(r.below(340)), int16_t(12 + r.below(220))});
        }
        run_script(script, star_model{}, "random");
    }
}

TEST(RoomsStar, EdgeCases) {
    // Drawn at the buffer's own address from (0, 12); erased from each buffer in turn.
    run_script({{0, 1, false, 0, 0}, {2, 1, false, 0, 0}, {2, 2, true, 0, 12}, {1, 1, false, 0, 0},
                {1, 2, false, 0, 0}, {1, 1, false, 0, 0}, {2, 1, false, 0, 0}, {2, 1, false, 0, 0}},
               star_model{}, "corner");
    // A selector of 3: neither drawn nor erased, yet it goes through 4 and 0.
    run_script({{0, 1, false, 0, 0}, {2, 3, true, 50, 60}, {1, 3, false, 0, 0}, {1, 3, false, 0, 0},
                {2, 3, false, 0, 0}},
               star_model{}, "selector 3");
    // Status 5 and 2 stay as they are; the set-up of a star not in status 0 does nothing.
    for (int16_t status : {int16_t(5), int16_t(2), int16_t(1), int16_t(3), int16_t(-1)}) {
        star_model m;
        m.status = status, m.picture = 0, m.count = 0, m.x = 30, m.y = 50;
        run_script({{0, 1, false, 0, 0}, {2, 1, false, 0, 0}, {1, 2, false, 0, 0}}, m, "status");
    }
}

TEST(RoomsStar, RoutineHasItsLabels) { expect_routine({"kill_star", KILL_STAR, 35}); }

}  // namespace
