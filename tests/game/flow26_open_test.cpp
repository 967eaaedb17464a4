// The stage opening: the calls in order with the names formatted into the frame's buffer,
// and a failure at each step leaving the later entries alone.
#include <gtest/gtest.h>

#include <vector>

#include "recompiled/game/game_layout.h"
#include "tests/game/flow26_fixture.h"

namespace {

using gametest::STATICS;
using gametest::w;

constexpr uint32_t OPEN_LEVEL = 0x10f7ec;
constexpr uint32_t LOADING_SCREEN = 0x107d48, DS_CLOSE = 0x115fee, DS_OPEN = 0x1168a2, DS_LINK = 0x116796,
                   SPRINTF = 0x118012;
constexpr uint32_t FORMATS[6] = {0x10f968, 0x10f973, 0x10f982, 0x10f98d, 0x10f99c, 0x10f9a8};
constexpr uint32_t ENTRY[3] = {STATICS + 0x64, STATICS + 0x80, STATICS + 0x9c};

class Flow26OpenLevel : public flow26::Test {};

using call = std::vector<uint32_t>;

// The steps' calls for (stage, close, screen) up to the failing call (index into the list,
// or -1). The name buffer is compared separately.
std::vector<call> model(uint32_t stage, bool close, bool screen, int fail_at, uint32_t name) {
    std::vector<call> v;
    if (screen) v.push_back({LOADING_SCREEN, 1, stage});
    if (close)
        for (uint32_t e : ENTRY) v.push_back({DS_CLOSE, e});
    for (int i = 0; i < 6; i++) {
        v.push_back({SPRINTF, name, FORMATS[i], stage});
        v.push_back({i % 2 ? DS_LINK : DS_OPEN, ENTRY[i / 2], name});
    }
    if (fail_at >= 0) v.resize(size_t(fail_at) + 1);
    return v;
}

TEST_F(Flow26OpenLevel, StepsInOrderAndEachFailure) {
    struct flags { uint32_t stage; bool close, screen; };
    for (flags f : {flags{3, false, false}, flags{0xffff, true, true}, flags{0x10005, true, false}}) {
        uint32_t stage = uint32_t(int32_t(int16_t(f.stage)));
        size_t steps = model(stage, f.close, f.screen, -1, 0).size();
        for (int fail_at = -1; fail_at < int(steps); fail_at++) {
            SCOPED_TRACE(testing::Message() << "stage " << f.stage << " close " << f.close << " fail at " << fail_at);
            // sprintf and loading_screen do not fail.
            if (fail_at >= 0) {
                uint32_t pc = model(stage, f.close, f.screen, fail_at, 0).back()[0];
                if (pc == SPRINTF || pc == LOADING_SCREEN) continue;
            }
            gametest::both_ways(
                [&] {
                    for (uint32_t pc : {LOADING_SCREEN, DS_CLOSE, DS_OPEN, DS_LINK, SPRINTF})
                        w().answers[pc] = [fail_at](const gametest::lib_call&) {
                            bool fails = int(w().calls.size()) - 1 == fail_at;
                            return gametest::answer{fails ? 0xffffffffu : 0};
                        };
                    // A sprintf keeps what it formats: the format's address and the stage.
                    w().answers[SPRINTF] = [](const gametest::lib_call& c) {
                        guest_wl(c.d0, c.d1);
                        guest_wl(c.d0 + 4, c.s[0]);
                        return gametest::answer{0};
                    };
                    w().answers[DS_OPEN] = w().answers[DS_LINK] = [fail_at](const gametest::lib_call& c) {
                        // The name buffer holds what the sprintf before wrote.
                        const auto& before = w().calls[w().calls.size() - 2];
                        EXPECT_EQ(guest_rl(c.d1), before.d1);
                        EXPECT_EQ(guest_rl(c.d1 + 4), before.s[0]);
                        bool fails = int(w().calls.size()) - 1 == fail_at;
                        return gametest::answer{fails ? 0xffffffffu : 0};
                    };
                },
                [&](std::vector<uint64_t>& seen) {
                    uint32_t r = bztest::call_c(OPEN_LEVEL, {f.stage, f.close ? 0x10000u + 1 : 0x10000u,
                                                             f.screen ? 0x10001u : 0x10000u});
                    gametest::expect_kept(0x0003);
                    EXPECT_EQ(r, fail_at < 0 ? 0u : 0xffffffffu);
                    // The name buffer: the 20 bytes below the saved A5.
                    uint32_t name = bztest::STACK_TOP - 4 - 4 - 4 - 20;
                    std::vector<call> got;
                    for (auto& c : w().calls) {
                        call k{c.pc, c.d0};
                        if (c.pc != DS_CLOSE) k.push_back(c.d1);
                        if (c.pc == SPRINTF) k.push_back(c.s[0]);
                        got.push_back(k);
                    }
                    EXPECT_EQ(got, model(stage, f.close, f.screen, fail_at, name));
                    seen.push_back(r);
                });
        }
    }
}

}  // namespace
