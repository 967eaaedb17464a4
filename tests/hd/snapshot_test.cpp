// The HD section of the snapshot: what it carries through a quick save and load, and
// that a section with counts or indexes beyond its room is refused and changes nothing.
#include <cstdio>
#include <functional>
#include <string>

#include "host/quicksave.h"
#include "os9/os9.h"
#include "runtime/folders.h"
#include "runtime/snapshot.h"
#include "tests/hd/hd_fixture.h"
#include "tests/support/section_io.h"
#include "tests/support/temp_dir.h"

using namespace hdt;

namespace {

// The game of the interpolation tests, in short: a sprite moving 8 columns every 4 fields.
struct paced_game {
    hd_test& t;
    sprite s;
    int field = 0;
    void compose(int k) {
        hd_test::paint_scene(BUF[k % 2]);
        t.draw(s, uint32_t(k % 2), 100 + 8 * k, 50, 0x180000);
    }
    void run_field() {
        field++;
        hd_test::field();
        hd_features.invincible_update();
        if (field == 1) {
            compose(1);
        } else if (field % 4 == 1) {
            int k = (field - 1) / 4;
            hd_test::show(k % 2);
            compose(k + 1);
        }
    }
};

struct hd_snapshot_test : hd_test {
    bztest::temp_dir dir;
    void SetUp() override {
        hd_test::SetUp();
        std::snprintf(saves_dir, sizeof saves_dir, "%s", dir.path.c_str());
        os9_mem_high = 0x400000;  // the fixture's data lies in the saved memory
        run_depth = 1;
    }
    void TearDown() override { run_depth = 0; }
    static void act(int action) {
        cpu.deadline = cpu.counter + FIELD_PERIOD;  // a moment a run reaches
        request_action(action);
        handle_pending_actions();
    }
};

std::vector<uint8_t> picture() { return std::vector<uint8_t>(guest_ptr(SUBSTITUTE_PICTURE), guest_ptr(SUBSTITUTE_PICTURE) + PICTURE_BYTES); }

TEST_F(hd_snapshot_test, invincibility_and_interpolation_survive_a_quick_save_and_load) {
    const uint16_t armed[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int i = 0; i < 10; i++) guest_ww(HAZARDS + 2 * uint32_t(i), armed[i]);
    invincible_enabled = 1;
    paced_game g{*this, make_sprite(marked(20))};
    for (int f = 1; f <= 11; f++) g.run_field();
    ASSERT_EQ(vsr_remap.length, PICTURE_BYTES);
    act(action_save);
    int field_at_save = g.field;
    std::vector<std::vector<uint8_t>> after_save;
    for (int f = 0; f < 6; f++) {
        g.run_field();
        after_save.push_back(picture());
    }
    // Invincibility off restores the words; the game then changes them.
    invincible_enabled = 0;
    hd_features.invincible_update();
    for (int i = 0; i < 10; i++) ASSERT_EQ(guest_rw(HAZARDS + 2 * uint32_t(i)), armed[i]);
    for (int i = 0; i < 10; i++) guest_ww(HAZARDS + 2 * uint32_t(i), 0x55);

    act(action_load);
    EXPECT_EQ(hd_now().words_saved, 1u);
    for (int i = 0; i < 10; i++) EXPECT_EQ(guest_rw(HAZARDS + 2 * uint32_t(i)), 0);
    // The saved words came back with the save: switching off now restores them.
    hd_features.invincible_update();
    for (int i = 0; i < 10; i++) EXPECT_EQ(guest_rw(HAZARDS + 2 * uint32_t(i)), armed[i]);
    // The interpolation goes on from where it was saved.
    g.field = field_at_save;
    for (int f = 0; f < 6; f++) {
        g.run_field();
        ASSERT_EQ(picture(), after_save[size_t(f)]) << f;
    }
}

// Section offsets: save area 20, saved flag 4, smooth state 48, then the three lists.
constexpr size_t SMOOTH = 24, LISTS = 72;

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
}
// Where list n starts in a saved section.
size_t list_at(const std::vector<uint8_t>& b, int n) {
    size_t at = LISTS;
    for (int i = 0; i < n; i++) at += 8 + size_t(get32(b, at)) * 20 + size_t(get32(b, at + 4)) * 6;
    return at;
}

TEST_F(hd_snapshot_test, a_section_beyond_its_room_is_refused_and_changes_nothing) {
    invincible_enabled = 1;
    paced_game g{*this, make_sprite(marked(20))};
    for (int f = 1; f <= 11; f++) g.run_field();
    std::vector<uint8_t> good = bztest::save_section(hd_snapshot);
    ASSERT_GT(get32(good, list_at(good, LIST_SHOWN)), 0u);  // the shown copy holds the sprite
    struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"257 records", [](auto& b) { put32(b, list_at(b, 0), 257); }},
        {"65,537 pixels", [](auto& b) { put32(b, list_at(b, 1) + 4, 65537); }},
        {"a record past the pixels", [](auto& b) { put32(b, list_at(b, 2) + 8 + 12, get32(b, list_at(b, 2) + 4)); }},
        {"a pixel count that wraps", [](auto& b) { put32(b, list_at(b, 2) + 8 + 16, 0xFFFFFFFF); }},
        {"shown index 2", [](auto& b) { put32(b, SMOOTH + 12, 2); }},
        {"a buffer at the top of memory", [](auto& b) { put32(b, SMOOTH + 4, 0xFFFF00); }},
        {"a buffer without the other", [](auto& b) { put32(b, SMOOTH + 8, 0); }},
        {"cut short", [](auto& b) { b.resize(b.size() - 100); }},
    };
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(&hd_now()), reinterpret_cast<uint8_t*>(&hd_now()) + sizeof(hd_state));
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        c.damage(bad);
        EXPECT_EQ(bztest::load_section(hd_snapshot, bad), 1);
        EXPECT_EQ(std::memcmp(&hd_now(), before.data(), sizeof(hd_state)), 0);
    }
    EXPECT_EQ(bztest::load_section(hd_snapshot, good), 0);
    EXPECT_EQ(bztest::save_section(hd_snapshot), good);
}

TEST_F(hd_snapshot_test, a_save_from_before_the_features_loads_as_the_start_state) {
    paced_game g{*this, make_sprite(marked(20))};
    for (int f = 1; f <= 11; f++) g.run_field();
    // Nothing saved, the initial counters, three empty lists, no background.
    std::vector<uint8_t> initial(20 + 4 + 48 + 3 * 8 + 4, 0);
    ASSERT_EQ(bztest::load_section(hd_snapshot, initial), 0);
    EXPECT_EQ(hd_now().smooth.buffer[0], 0u);
    EXPECT_EQ(hd_now().words_saved, 0u);
    for (const draw_list& l : hd_now().lists) EXPECT_EQ(l.record_count, 0u);
    // The next field starts the learning afresh.
    g.run_field();
    EXPECT_EQ(hd_now().smooth.buffer[0], BUF[0]);
    EXPECT_EQ(vsr_remap.length, 0u);
}

}  // namespace
