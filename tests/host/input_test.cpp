// The input poll: keyboard, gamepad, random input, the script and the close request.
#include <set>

#include "front_fixture.h"

namespace {

using input = front_end;

// A held direction is worth 6 a poll and Shift doubles it to 12. Opposite directions cancel, up is
// negative, and the last two keys press both buttons at once.
TEST_F(input, keyboard) {
    struct row {
        std::vector<int> keys;
        int dx, dy, b1, b2;
    } rows[] = {
        {{}, 0, 0, 0, 0},
        {{key_right}, 6, 0, 0, 0},
        {{key_right, key_left}, 0, 0, 0, 0},
        {{key_shift, key_right, key_up}, 12, -12, 0, 0},
        {{key_down}, 0, 6, 0, 0},
        {{'Z'}, 0, 0, 1, 0}, {{key_space}, 0, 0, 1, 0}, {{'A'}, 0, 0, 1, 0},
        {{'X'}, 0, 0, 0, 1}, {{key_control}, 0, 0, 0, 1}, {{'S'}, 0, 0, 0, 1},
        {{'C'}, 0, 0, 1, 1}, {{key_return}, 0, 0, 1, 1},
    };
    for (const row& r : rows) {
        // Held keys stay in key_state from poll to poll, so without this the keys of one row would
        // still be down in the next. The new ones go through the event queue, which poll_input
        // pumps before it reads the keys.
        std::memset(key_state, 0, sizeof key_state);
        for (int k : r.keys) fp->events.push_back({event_key_down, k, 0});
        // A non-zero value shows that the poll clears the field.
        input_state.spare = 7;
        poll_input();
        EXPECT_EQ(input_state.dx, r.dx);
        EXPECT_EQ(input_state.dy, r.dy);
        EXPECT_EQ(input_state.button1, r.b1);
        EXPECT_EQ(input_state.button2, r.b2);
        EXPECT_EQ(input_state.spare, 0);
    }
}

TEST_F(input, headless_pumps_nothing) {
    headless = 1;
    fp->events.push_back({event_key_down, key_right, 0});
    fp->pad_connected = 1;
    fp->pad.buttons = 0x1000;
    poll_input();
    EXPECT_EQ(input_state.dx, 0);
    EXPECT_EQ(input_state.button1, 0);
    // The event is still queued, so the pump was not called. The pad's 0x1000 would have pressed
    // button 1 in a windowed run.
    EXPECT_EQ(fp->events.size(), 1u);
}

// Up to 8000 either way is a dead zone. The rows fit ten steps over the remaining 24767, about
// 2476.7 each, cut towards zero: 20000 lies 12000 past the zone, which is 4.8 steps and so gives
// 4.
TEST_F(input, stick_values) {
    struct row {
        int v, steps;
    } rows[] = {{0, 0}, {8000, 0}, {8001, 0}, {-8000, 0}, {10477, 1}, {32767, 10}, {-32768, -10}, {-20000, -4}};
    for (const row& r : rows) EXPECT_EQ(stick_steps(r.v), r.steps) << r.v;
}

// Right stays held on the keyboard for all rows, so a dx of 6 is the base. Contributions add up
// without a limit: keyboard 6, d-pad right 6 and full stick 10 make 22. D-pad left takes the 6
// back to 0.
TEST_F(input, gamepad_adds_to_the_keyboard) {
    struct row {
        uint16_t buttons;
        int16_t lx, ly;
        int dx, dy, b1, b2;
    } rows[] = {
        {0x0001, 0, 0, 6, -6, 0, 0},       // d-pad up, Right held on the keyboard
        {0x0002 | 0x0004, 0, 0, 0, 6, 0, 0},
        {0x0008, 32767, 32767, 22, -10, 0, 0},  // stick up moves the pointer up
        {0x1000, 0, 0, 6, 0, 1, 0}, {0x2000, 0, 0, 6, 0, 0, 1}, {0x8000, 0, 0, 6, 0, 0, 1},
        {0x4000, 0, 0, 6, 0, 1, 1}, {0x0010, 0, 0, 6, 0, 1, 1},
        {0x0020 | 0x0100 | 0x0200, 0, 0, 6, 0, 0, 0},  // Back and shoulders do nothing
    };
    press(key_right);
    fp->pad_connected = 1;
    for (const row& r : rows) {
        fp->pad = {r.buttons, r.lx, r.ly};
        poll_input();
        EXPECT_EQ(input_state.dx, r.dx) << r.buttons;
        EXPECT_EQ(input_state.dy, r.dy) << r.buttons;
        EXPECT_EQ(input_state.button1, r.b1) << r.buttons;
        EXPECT_EQ(input_state.button2, r.b2) << r.buttons;
    }
}

TEST_F(input, turbo) {
    poll_input();
    EXPECT_EQ(turbo_on, 0);
    press(key_tab);
    poll_input();
    EXPECT_EQ(turbo_on, 1);
    key(event_key_up, key_tab);
    // Tab is up by now, so the option alone must keep turbo_on set. The poll recomputes it from
    // both.
    turbo = 1;
    poll_input();
    EXPECT_EQ(turbo_on, 1);
}

// An entry is a start field, one key character and an optional ":duration". Missing parts have
// defaults: key '1', duration 6, and start 0 when no digits come first. A ',' leads to the next
// entry; another character there ends the parsing and keeps what was read so far.
TEST_F(input, script_texts) {
    struct row {
        const char* text;
        std::vector<script_entry> want;
    } rows[] = {
        {"60:R:30", {{60, 'R', 30}}},
        {"60R", {{60, 'R', 6}}},
        {"60:R", {{60, 'R', 6}}},
        {"60R30", {{60, 'R', 6}}},  // parsing stops at the digits after the key
        {"5", {{5, '1', 6}}},
        {"120:S,300:O", {{120, 'S', 6}, {300, 'O', 6}}},
        {"120:S:0", {{120, 'S', 0}}},
        {"1:L,", {{1, 'L', 6}}},
        {"1:L;2:R", {{1, 'L', 6}}},
        {"x", {{0, 'x', 6}}},
        {"5,6:R", {{5, ',', 6}}},  // the character after the start is the key, even a ','

        {"", {}},
    };
    for (const row& r : rows) {
        // The parser appends to script_entries, so the count is put back before each text.
        script_entry_count = 0;
        parse_input_script(r.text);
        ASSERT_EQ(script_entry_count, int(r.want.size())) << r.text;
        for (size_t i = 0; i < r.want.size(); i++) {
            EXPECT_EQ(script_entries[i].start, r.want[i].start) << r.text;
            EXPECT_EQ(script_entries[i].key, r.want[i].key) << r.text;
            EXPECT_EQ(script_entries[i].duration, r.want[i].duration) << r.text;
        }
    }
    // Entries accumulate over several options, up to 256.
    script_entry_count = 0;
    std::string many;
    for (int i = 0; i < 300; i++) many += std::to_string(i) + ":D,";
    parse_input_script("7:U");
    parse_input_script(many.c_str());
    // One entry from the first text and 300 from the second meet the limit of 256, and the rest
    // are dropped. "7:U" takes index 0, so index i holds start i - 1, and the last one kept starts
    // at 254.
    EXPECT_EQ(script_entry_count, 256);
    EXPECT_EQ(script_entries[0].key, 'U');
    EXPECT_EQ(script_entries[255].start, 254);
}

// Directions and buttons are held from the start field for the duration: 60:R:30 covers fields 60
// to 89. Action keys fire on their start field alone, so S acts on 120 and not on 121 despite its
// default duration of 6. Key letters are case-sensitive: 's' does nothing.
TEST_F(input, script_acts_on_its_fields) {
    parse_input_script("60:R:30,120:S,300:O,120:S:0,200:L:2,200:2:1,250:I,251:P,252:A,253:N,254:s");
    parse_input_script("5");  // a bare start only at the end of a text: after it a ',' would be the key
    struct seen {
        uint64_t field;
        int dx, b1, b2;
        uint32_t actions;
    } rows[] = {
        {4, 0, 0, 0, 0},    {5, 0, 1, 0, 0},        {10, 0, 1, 0, 0},      {11, 0, 0, 0, 0},
        {59, 0, 0, 0, 0},   {60, 6, 0, 0, 0},       {89, 6, 0, 0, 0},      {90, 0, 0, 0, 0},
        {120, 0, 0, 0, 1u << 1}, {121, 0, 0, 0, 0}, {200, -6, 0, 1, 0},    {201, -6, 0, 0, 0},
        {250, 0, 0, 0, 1u << 4}, {251, 0, 0, 0, 1u << 5}, {252, 0, 0, 0, 1u << 6},
        {253, 0, 0, 0, 1u << 3}, {254, 0, 0, 0, 0},  {300, 0, 0, 0, 1u << 2},
    };
    for (const seen& r : rows) {
        field_counter = r.field;
        // Cleared so that a row sees just the bits its own poll raises.
        pending_actions = 0;
        poll_input();
        EXPECT_EQ(input_state.dx, r.dx) << r.field;
        EXPECT_EQ(input_state.button1, r.b1) << r.field;
        EXPECT_EQ(input_state.button2, r.b2) << r.field;
        EXPECT_EQ(pending_actions, r.actions) << r.field;
    }
}

TEST_F(input, random_input_properties) {
    fuzz_seed = 1234;
    std::vector<std::vector<int>> first;
    std::set<std::pair<int, int>> vectors;
    int changes = 0, run = 1, shortest = 1000, longest = 0;
    for (int i = 0; i < 3000; i++) {
        poll_input();
        std::vector<int> v = {input_state.dx, input_state.dy, input_state.button1, input_state.button2};
        EXPECT_TRUE(v[0] == -6 || v[0] == 0 || v[0] == 6);
        EXPECT_TRUE(v[1] == -6 || v[1] == 0 || v[1] == 6);
        vectors.insert({v[0], v[1]});
        // Measures how long the input stays the same: a change closes the current run and starts
        // one of length 1. The run still open at the end is not counted.
        if (!first.empty() && v != first.back()) {
            changes++;
            shortest = std::min(shortest, run);
            longest = std::max(longest, run);
            run = 1;
        } else if (!first.empty()) {
            run++;
        }
        first.push_back(v);
    }
    EXPECT_EQ(vectors.size(), 9u);  // standing still included
    // A draw lasts 41 fields at most, so 3000 fields need at least 74 draws. The bound of 71
    // changes is far below the usual number, as the average draw is about 21 fields long.
    EXPECT_GT(changes, 3000 / 42);
    EXPECT_GE(shortest, 2);  // each draw holds 2 to 41 fields; equal draws in a row merge
    // Allows for four of the longest draws merging into one run.
    EXPECT_LE(longest, 41 * 4);

    // The same seed gives the same sequence; the script overrides it.
    input_reset();
    // The script holds R over all 3000 fields, so dx is 6 whatever was drawn, while dy and button
    // 1 still follow the first sequence. That also shows the script does not disturb the random
    // draws.
    parse_input_script("0:R:3000");
    for (int i = 0; i < 3000; i++) {
        field_counter = uint64_t(i);
        poll_input();
        EXPECT_EQ(input_state.dx, 6);
        EXPECT_EQ(input_state.dy, first[size_t(i)][1]);
        EXPECT_EQ(input_state.button1, first[size_t(i)][2]);
    }
}

TEST_F(input, random_input_first_draw) {
    // w = 1 - 1 * 0x61C8864F, then one LCG step.
    fuzz_seed = 1;
    // Unsigned arithmetic wraps here by design: the result is 0x9E3779B2.
    uint32_t w = 1u - 0x61C8864Fu;
    w = w * 1103515245u + 12345u;
    // b picks one of nine directions, its remainder by 3 giving dx and its quotient dy: b = 5
    // gives 6 and 0, and b = 4 stands still. a gives the hold of 2 to 41 fields, and two of its
    // bits press button 1 in one draw of four.
    uint32_t a = w >> 8, b = (w >> 14) % 9;
    int hold = int(a % 40 + 2);
    for (int i = 0; i < hold; i++) {
        poll_input();
        EXPECT_EQ(input_state.dx, int(b % 3) * 6 - 6);
        EXPECT_EQ(input_state.dy, int(b / 3) * 6 - 6);
        EXPECT_EQ(input_state.button1, (a & 0xC00) == 0);
        EXPECT_EQ(input_state.button2, (w >> 21) % 6 == 0);
    }
}

// While speculative is set the poll leaves input_state alone, so the key released in between still
// counts as held.
TEST_F(input, run_ahead_keeps_the_state) {
    press(key_right);
    poll_input();
    speculative = 1;
    key(event_key_up, key_right);
    poll_input();
    EXPECT_EQ(input_state.dx, 6);
}

TEST_F(input, close_request_ends_the_run) {
    fp->events.push_back({event_close, 0, 0});
    // The run ends by exiting the process. EXPECT_EXIT runs the statement in a child process and
    // matches its stderr, so the test program itself goes on.
    EXPECT_EXIT(poll_input(), ::testing::ExitedWithCode(0), "quit requested");
}

// The system ends the process once the session's end has been handled, so the run ends
// within the event, not at the next poll.
TEST_F(input, session_end_ends_the_run_within_its_event) {
    // The event's second value picks the message: non-zero for a log-off, 0 for a shut-down. No
    // poll follows, so window_proc must do the exiting.
    EXPECT_EXIT(window_proc({event_session_end, 1, 0}), ::testing::ExitedWithCode(0), "log-off received\nquit requested");
    EXPECT_EXIT(window_proc({event_session_end, 0, 0}), ::testing::ExitedWithCode(0), "shut-down received\nquit requested");
}

}  // namespace
