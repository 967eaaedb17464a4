// Sprite-motion interpolation over the fixture game: a sprite drawn through a code pointer
// at a steady pace, the fields per update it learns, which draws move, overflows, resets.
#include <functional>

#include "tests/hd/hd_fixture.h"

using namespace hdt;

namespace {

// The game at a steady pace of `pace` fields: after field 1 it composes picture 1 in
// buffer 1; every `pace` fields after that it shows the picture it composed and composes
// the next one in the other buffer. Picture k has the sprite at pos(k).
struct steady_game {
    hd_test& t;
    sprite s;
    int pace;
    std::pair<int, int> start, step;
    int field = 0;
    std::pair<int, int> pos(int k) const { return {start.first + k * step.first, start.second + k * step.second}; }
    void compose(int k) {
        hd_test::paint_scene(BUF[k % 2]);
        t.draw(s, uint32_t(k % 2), pos(k).first, pos(k).second, 0x180000);
    }
    void run_field() {
        field++;
        hd_test::field();
        if (field == 1) {
            compose(1);
        } else if (field % pace == 1) {
            int k = (field - 1) / pace;
            hd_test::show(k % 2);
            compose(k + 1);
        }
    }
};

struct caller_case {
    const char* name;
    uint32_t pc;
};
const caller_case callers[] = {{"recompiled JSR (A0)", RECOMPILED_CALLER}, {"interpreted JSR (A0)", INTERPRETED_CALLER}};

using smooth = hd_test;

TEST_F(smooth, sprite_moves_part_of_the_way_each_field) {
    struct {
        std::pair<int, int> start, step;
    } moves[] = {{{100, 50}, {10, 0}}, {{300, 120}, {-10, 3}}, {{40, 200}, {0, -7}}, {{20, 60}, {5, 5}}};
    for (const caller_case& c : callers)
        for (auto& m : moves) {
            SCOPED_TRACE(testing::Message() << c.name << " from " << m.start.first << "," << m.start.second << " by "
                                            << m.step.first << "," << m.step.second);
            smooth_reset_all();
            caller = c.pc;
            show(0);
            steady_game g{*this, make_sprite(marked(20)), 4, m.start, m.step};
            hd_test::paint_scene(BUF[0]);
            draw(g.s, 0, g.pos(0).first, g.pos(0).second, 0x180000);  // before the first field: not seen
            for (int f = 1; f <= 25; f++) {
                g.run_field();
                SCOPED_TRACE(testing::Message() << "field " << f);
                if (f < 10) {
                    // Learning: the second flip (seen at field 10) brings the pace and the background.
                    EXPECT_EQ(vsr_remap.length, 0u);
                    continue;
                }
                EXPECT_EQ(hd_now().smooth.fields_per_update, 4u);
                int k = (f - 2) / 4, E = (f - 2) % 4;
                EXPECT_EQ(vsr_remap.length, PICTURE_BYTES);
                EXPECT_EQ(vsr_remap.target, SUBSTITUTE_PICTURE);
                EXPECT_EQ(vsr_remap.source, BUF[k % 2]);
                auto [x0, y0] = g.pos(k);
                auto [x1, y1] = g.pos(k + 1);
                std::pair<int, int> want{part_way(x0, x1, E, 4), part_way(y0, y1, E, 4)};
                ASSERT_EQ(find(substitute(), 20), want);
                // Everything else is the scene: the shown sprite was taken out of the background.
                std::vector<uint8_t> pic = picture_with({{&g.s, want}});
                ASSERT_EQ(std::memcmp(substitute(), pic.data(), PICTURE_BYTES), 0);
            }
        }
}

TEST_F(smooth, the_worked_example_and_a_pause) {
    // (100, 50) shown, (110, 50) being composed, D = 4: 100, 103, 105, 108, then 108 until the flip.
    steady_game g{*this, make_sprite(marked(20)), 4, {80, 50}, {10, 0}};
    const int want[] = {100, 103, 105};
    for (int f = 1; f <= 12; f++) {
        g.run_field();
        if (f >= 10) {
            EXPECT_EQ(find(substitute(), 20).first, want[f - 10]) << f;
        }
    }
    // The game pauses: no flip for 30 fields.
    for (int f = 0; f < 30; f++) {
        field();
        ASSERT_EQ(find(substitute(), 20).first, 108) << f;
    }
    show(1);  // E = 31 at this flip: the pace is not relearned
    field();
    EXPECT_EQ(hd_now().smooth.fields_per_update, 4u);
    EXPECT_EQ(find(substitute(), 20).first, 110);
}

TEST_F(smooth, learns_the_fields_per_update_at_each_flip) {
    sprite s = make_sprite(marked(20));
    struct {
        int fields_before_flip;
        uint32_t want_d;
    } steps[] = {
        {3, 0},   // first flip seen: nothing to learn from yet
        {3, 3},   // interval 3
        {6, 6},   // the pace changes
        {1, 6},   // E = 1: too short, kept
        {13, 6},  // E = 13: too long, kept
        {12, 12},
        {2, 2},
    };
    int shown = 0, x = 100;
    field();
    for (auto& st : steps) {
        SCOPED_TRACE(testing::Message() << st.fields_before_flip << " fields");
        hd_test::paint_scene(BUF[1 - shown]);
        draw(s, uint32_t(1 - shown), x += 5, 80, 0x180000);
        for (int f = 1; f < st.fields_before_flip; f++) field();
        shown = 1 - shown;
        show(shown);
        field();
        EXPECT_EQ(hd_now().smooth.fields_per_update, st.want_d);
        EXPECT_EQ(hd_now().smooth.fields_since_flip, 0u);
    }
}

TEST_F(smooth, which_draws_move) {
    sprite first = make_sprite(marked(20)), second = make_sprite(marked(21)), by_ctx = make_sprite(marked(22)),
           far = make_sprite(marked(23)), far_down = make_sprite(marked(24)), near = make_sprite(marked(25));
    sprite erase = make_sprite(erase_shape());
    struct placed {
        const sprite* s;
        uint32_t id;
        std::pair<int, int> shown, next;
    } draws[] = {
        {&first, 0x180000, {50, 100}, {60, 100}},     // same id twice: first with first,
        {&second, 0x180000, {200, 100}, {190, 100}},  // second with second
        {&by_ctx, CTX, {100, 150}, {110, 150}},       // drawn by the game context: stays
        {&far, 0x181000, {100, 30}, {141, 30}},       // 41 columns: stays
        {&far_down, 0x182000, {300, 30}, {300, 71}},  // 41 lines: stays
        {&near, 0x183000, {300, 160}, {340, 200}},    // 40 and 40: moves
        {&erase, 0x184000, {10, 10}, {30, 10}},       // all new pixels zero: stays
    };
    auto compose = [&](int buffer, bool next) {
        hd_test::paint_scene(BUF[buffer]);
        for (auto& d : draws) {
            auto at = next ? d.next : d.shown;
            draw(*d.s, uint32_t(buffer), at.first, at.second, d.id);
        }
    };
    // Two flips at a pace of 4 to learn, with the shown picture in buffer 0 and the
    // composed one in buffer 1.
    field();
    compose(1, false);
    for (int f = 0; f < 3; f++) field();
    show(1);
    field();
    compose(0, false);
    for (int f = 0; f < 3; f++) field();
    show(0);
    field();
    compose(1, true);
    field();  // E = 1
    auto at = [&](uint8_t m) { return find(substitute(), m); };
    EXPECT_EQ(at(20), std::make_pair(53, 100));
    EXPECT_EQ(at(21), std::make_pair(197, 100));
    EXPECT_EQ(at(22), std::make_pair(100, 150));
    EXPECT_EQ(at(23), std::make_pair(100, 30));
    EXPECT_EQ(at(24), std::make_pair(300, 30));
    EXPECT_EQ(at(25), std::make_pair(310, 170));
    EXPECT_EQ(substitute()[10 * 384 + 10], 0);  // the erase at its shown place
    EXPECT_NE(substitute()[10 * 384 + 30], 0);
}

TEST_F(smooth, overflow_suppresses_until_a_clean_flip) {
    sprite s = make_sprite(marked(20)), lost = make_sprite(marked(21), false), dot = make_sprite({{0, 30}});
    // A filler: 100 lines of 30 from D0 on (movea.l d0,a1; move.w #38399,d1;
    // loop: move.b #30,(a1)+; dbra d1,loop; rts). Two of them pass 65,536 pixels.
    const uint32_t filler = next_code;
    bztest::poke_words(filler, {0x2240, 0x323C, 38399, 0x12FC, 30, 0x51C9, 0xFFFA, 0x4E75});
    next_code += 16;
    struct {
        const char* name;
        std::function<void(hd_test&, int buffer)> spoil;
    } cases[] = {
        {"a call that does not come back", [&](hd_test& t, int b) { t.draw(lost, uint32_t(b), 10, 10, 0x190000); }},
        {"257 records", [&](hd_test& t, int b) {
             for (int i = 0; i < 257; i++) t.draw(dot, uint32_t(b), i % 300, 200 + i / 300, 0x190000 + uint32_t(i));
         }},
        {"65,537 pixels", [&](hd_test& t, int b) {
             for (int y : {0, 120}) t.draw(sprite{filler, {}}, uint32_t(b), 0, y, 0x190000);
             EXPECT_EQ(hd_now().lists[b].pixel_count, MAX_PIXELS);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        smooth_reset_all();
        show(0);
        int shown = 0, x = 100;
        auto period = [&](bool spoil) {
            int hidden = 1 - shown;
            hd_test::paint_scene(BUF[hidden]);
            draw(s, uint32_t(hidden), x += 4, 90, 0x180000);
            if (spoil) c.spoil(*this, hidden);
            for (int f = 0; f < 3; f++) field();
            shown = hidden;
            show(shown);
            field();
        };
        field();
        period(false);
        period(false);
        EXPECT_EQ(vsr_remap.length, PICTURE_BYTES);
        period(true);  // the spoiled picture is shown: no substitute
        EXPECT_EQ(hd_now().smooth.background_valid, 0u);
        EXPECT_EQ(vsr_remap.length, 0u);
        for (int f = 0; f < 2; f++) {
            field();
            EXPECT_EQ(vsr_remap.length, 0u);
        }
        period(false);  // the next clean flip recovers
        EXPECT_EQ(vsr_remap.length, PICTURE_BYTES);
        EXPECT_EQ(find(substitute(), 20), std::make_pair(x, 90));
    }
}

TEST_F(smooth, a_draw_into_the_shown_picture_joins_the_background) {
    steady_game g{*this, make_sprite(marked(20)), 4, {100, 50}, {8, 0}};
    for (int f = 1; f <= 10; f++) g.run_field();
    ASSERT_EQ(vsr_remap.length, PICTURE_BYTES);
    sprite panel = make_sprite({{0, 40}, {1, 41}});
    draw(panel, 0, 5, 230, 0x1a0000);  // buffer 0 is shown since field 10
    g.run_field();
    EXPECT_EQ(substitute()[230 * 384 + 5], 40);
    EXPECT_EQ(substitute()[230 * 384 + 6], 41);
    EXPECT_EQ(find(substitute(), 20), std::make_pair(part_way(116, 124, 1, 4), 50));
    EXPECT_EQ(hd_now().lists[LIST_BUFFER_0].record_count, 0u);
}

TEST_F(smooth, resets_when_off_or_the_game_state_is_not_sound) {
    struct {
        const char* name;
        std::function<void()> spoil, mend;
        bool afresh;  // a new start rather than a reset
    } cases[] = {
        {"interpolation off", [] { interpolation_mode = 0; }, [] { interpolation_mode = 1; }, false},
        {"game not started", [] { cpu.expected_a6 = 0; }, [] { cpu.expected_a6 = A6; }, false},
        {"odd game_context", [] { guest_wl(STATICS + 0x310, CTX + 1); }, [] { guest_wl(STATICS + 0x310, CTX); }, false},
        {"buffer below the pool", [] { guest_wl(CTX + 108, 0x100000); }, [] { guest_wl(CTX + 108, BUF[0]); }, false},
        {"the same buffer twice", [] { guest_wl(CTX + 112, BUF[0]); }, [] { guest_wl(CTX + 112, BUF[1]); }, false},
        {"shown word 3", [] { guest_ww(CTX + 1172, 3); }, [] { guest_ww(CTX + 1172, 1); }, false},
        {"no player object", [] { guest_wl(CTX + 592, 0xF00000); }, [] { guest_wl(CTX + 592, PLAYER); }, false},
        {"moved buffers", [] { guest_wl(CTX + 112, 0x240000); }, [] { guest_wl(CTX + 112, BUF[1]); }, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        smooth_reset_all();
        show(0);
        steady_game g{*this, make_sprite(marked(20)), 4, {100, 50}, {8, 0}};
        for (int f = 1; f <= 11; f++) g.run_field();
        ASSERT_EQ(vsr_remap.length, PICTURE_BYTES);
        uint32_t field_number = hd_now().smooth.field_number;
        c.spoil();
        field();
        const smooth_state_t& st = hd_now().smooth;
        EXPECT_EQ(vsr_remap.length, 0u);
        EXPECT_EQ(st.field_number, field_number + 1);
        EXPECT_EQ(st.flips, 0u);
        EXPECT_EQ(st.fields_per_update, 0u);
        EXPECT_EQ(st.background_valid, 0u);
        for (const draw_list& l : hd_now().lists) EXPECT_EQ(l.record_count + l.pixel_count, 0u);
        if (c.afresh) {
            EXPECT_EQ(st.buffer[1], 0x240000u);
            EXPECT_EQ(capture_armed, 1);
        } else {
            EXPECT_EQ(st.buffer[0], 0u);
            EXPECT_EQ(capture_armed, 0);
        }
        // With the state sound again the learning starts over.
        c.mend();
        field();
        EXPECT_EQ(hd_now().smooth.buffer[0], BUF[0]);
        EXPECT_EQ(vsr_remap.length, 0u);
    }
}

TEST_F(smooth, off_writes_nothing_and_captures_nothing) {
    interpolation_mode = 0;
    steady_game g{*this, make_sprite(marked(20)), 4, {100, 50}, {8, 0}};
    for (int f = 1; f <= 20; f++) {
        g.run_field();
        ASSERT_EQ(vsr_remap.length, 0u);
        ASSERT_EQ(capture_armed, 0);
    }
    for (uint32_t o = 0; o < PICTURE_BYTES; o++) ASSERT_EQ(substitute()[o], 0) << o;
    for (const draw_list& l : hd_now().lists) EXPECT_EQ(l.record_count, 0u);
}

TEST_F(smooth, the_build_default_and_the_mode) {
    // This program is the HD build.
    struct {
        int32_t mode;
        bool active;
    } cases[] = {{-1, true}, {0, false}, {1, true}};
    for (auto& c : cases) {
        interpolation_mode = c.mode;
        EXPECT_EQ(interpolation_active(), c.active) << c.mode;
    }
}

}  // namespace
