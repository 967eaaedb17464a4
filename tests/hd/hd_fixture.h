// A fixture game in guest memory: the static data, a game_context with two frame buffers,
// the player object, sprite routines in guest code and two callers that draw them through
// a code pointer (a recompiled JSR (A0) and an interpreted one).
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "cdi/video.h"
#include "host/hd/hd.h"
#include "host/hd/hd_state.h"
#include "runtime/cpu.h"
#include "runtime/options.h"
#include "runtime/run_state.h"
#include "tests/support/machine.h"

namespace hdt {

constexpr uint32_t A6 = 0x158000, STATICS = A6 - 0x8000;
constexpr uint32_t CTX = 0x160000, PLAYER = 0x170000, BUF[2] = {0x200000, 0x220000};
constexpr uint32_t HAZARDS = STATICS + 0x208E, TICK = STATICS + 0x20A0;
// The callers: a recompiled routine and interpreted guest code, both JSR (A0) then RTS.
constexpr uint32_t RECOMPILED_CALLER = 0x0e2000, INTERPRETED_CALLER = 0x301000;
// Where a sprite that does not come back continues (a recompiled RTS).
constexpr uint32_t ELSEWHERE = 0x0e2010;
constexpr uint32_t SPRITE_CODE = 0x310000;

using shape = std::vector<std::pair<int16_t, uint8_t>>;  // offset from D0, value

// A sprite whose marker pixel (value m, at D0 + 1) finds it in a picture: scene values are 1..5.
inline shape marked(uint8_t m) { return {{-384, 9}, {0, 9}, {1, m}, {2, 9}, {384, 9}, {385, 9}}; }
inline shape erase_shape() { return {{0, 0}, {1, 0}, {384, 0}}; }

inline uint8_t scene(uint32_t o) { return uint8_t((o % 384 * 7 + o / 384 * 3) % 5 + 1); }

struct sprite {
    uint32_t pc;
    shape px;
};

struct hd_test : ::testing::Test {
    bztest::fresh_machine machine;
    uint32_t next_code = SPRITE_CODE;
    uint32_t caller = RECOMPILED_CALLER;

    void SetUp() override {
        headless = 1;
        interpolation_mode = 1;
        cpu.expected_a6 = A6;
        guest_wl(STATICS + 0x310, CTX);
        guest_wl(CTX + 108, BUF[0]);
        guest_wl(CTX + 112, BUF[1]);
        guest_wl(CTX + 592, PLAYER);
        show(0);
        for (uint32_t b : BUF) paint_scene(b);
        bztest::poke_words(INTERPRETED_CALLER, {0x4E90, 0x4E75});  // jsr (a0); rts
    }

    static void paint_scene(uint32_t buf) {
        for (uint32_t o = 0; o < PICTURE_BYTES; o++) guest_wb(buf + o, scene(o));
    }

    // Guest code: movea.l d0,a1; move.b #v,d(a1) per pixel; rts (or, when it does not come
    // back, the return address replaced by ELSEWHERE first).
    sprite make_sprite(shape px, bool comes_back = true) {
        sprite s{next_code, px};
        uint32_t a = next_code;
        auto w = [&](uint16_t v) {
            guest_ww(a, v);
            a += 2;
        };
        w(0x2240);
        for (auto [off, v] : px) w(0x137C), w(v), w(uint16_t(off));
        if (!comes_back) w(0x2EBC), w(uint16_t(ELSEWHERE >> 16)), w(uint16_t(ELSEWHERE));
        w(0x4E75);
        next_code = (a + 15) & ~15u;
        return s;
    }

    // The game's draw through a code pointer: A0 the routine, A2 the drawing object.
    void draw(const sprite& s, uint32_t buffer, int x, int y, uint32_t id) {
        cpu.a[0] = s.pc;
        cpu.a[2] = id;
        bztest::call_c(caller, {BUF[buffer] + uint32_t(y) * 384 + uint32_t(x)});
    }
    static void show(int buffer) { guest_ww(CTX + 1172, uint16_t(buffer + 1)); }
    static void field() { hd_features.smooth_frame(); }

    static const uint8_t* substitute() { return guest_ptr(SUBSTITUTE_PICTURE); }
    // The position of the sprite with marker m in a picture, or (-1, -1).
    static std::pair<int, int> find(const uint8_t* pic, uint8_t m) {
        for (uint32_t o = 0; o < PICTURE_BYTES; o++)
            if (pic[o] == m) return {int((o - 1) % 384), int((o - 1) / 384)};
        return {-1, -1};
    }
    // The scene with the sprites drawn at their places, in order.
    static std::vector<uint8_t> picture_with(std::vector<std::pair<const sprite*, std::pair<int, int>>> draws) {
        std::vector<uint8_t> p(PICTURE_BYTES);
        for (uint32_t o = 0; o < PICTURE_BYTES; o++) p[o] = scene(o);
        for (auto& [s, at] : draws)
            for (auto [off, v] : s->px) {
                int64_t o = int64_t(at.second) * 384 + at.first + off;
                if (o >= 0 && o < int64_t(PICTURE_BYTES)) p[size_t(o)] = v;
            }
        return p;
    }
};

// A part of the way from a to b after L of D fields, rounded half away from zero.
inline int part_way(int a, int b, int L, int D) { return L <= 0 ? a : a + int(std::lround(double(L) * (b - a) / D)); }

}  // namespace hdt
