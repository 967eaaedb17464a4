/*
 * Builds the input state of each field from up to four sources, applied in a fixed order.
 * poll_input first sets everything from the held keys, then the gamepad adds its steps and can
 * only press buttons. With a fuzz seed the random generator overwrites the result, and the input
 * script, read beforehand into a fixed table, comes last and so wins. The script is timed by
 * field_counter, so it plays alike at any speed.
 */
#include "host/input.h"

#include <cstdlib>
#include <cstring>

#include "host/frontend.h"
#include "host/quicksave.h"
#include "host/system_signals.h"
#include "host/window.h"
#include "runtime/log.h"
#include "runtime/numbers.h"
#include "runtime/options.h"
#include "runtime/quoted.h"
#include "runtime/run_state.h"

int32_t turbo_on;
script_entry script_entries[max_script_entries];
int script_entry_count;

// Zero means not seeded yet; the first random step then seeds it from fuzz_seed.
static uint32_t random_state;
static int32_t random_hold;
static int32_t held_dx, held_dy, held_button1, held_button2;

// Measuring from the edge of the dead zone avoids a jump there: 8001 still gives 0, 10477 gives 1
// and 32767 gives 10. Integer division rounds toward zero on both sides.
int stick_steps(int v) {
    if (v > 8000) return 10 * (v - 8000) / 24767;
    if (v < -8000) return 10 * (v + 8000) / 24767;
    return 0;
}

// Steps add to what the keys gave, so key, stick and d-pad together move the pointer faster than
// any one of them. The stick's y is subtracted because it counts upward while dy counts downward.
void apply_gamepad(const gamepad_state& pad) {
    input_state.dx += stick_steps(pad.thumb_lx);
    input_state.dy -= stick_steps(pad.thumb_ly);
    uint16_t b = pad.buttons;
    if (b & 0x0001) input_state.dy -= 6;
    if (b & 0x0002) input_state.dy += 6;
    if (b & 0x0004) input_state.dx -= 6;
    if (b & 0x0008) input_state.dx += 6;
    if (b & 0x1000) input_state.button1 = 1;
    if (b & 0x2000) input_state.button2 = 1;
    if (b & (0x4000 | 0x0010)) input_state.button1 = input_state.button2 = 1;
    if (b & 0x8000) input_state.button2 = 1;
}

void poll_gamepad() {
    gamepad_state pad{};
    if (platform().gamepad_read(&pad) == 0) apply_gamepad(pad);
}

// One draw is held for 2 to 41 calls, then replaced. The direction is one of nine packed in a
// number from 0 to 8: 5 gives dx 6 (5 % 3 = 2) and dy 0 (5 / 3 = 1).
void random_input_step(int32_t* dx, int32_t* dy, int32_t* button1, int32_t* button2) {
    if (random_state == 0) random_state = 1u - uint32_t(fuzz_seed) * 0x61C8864Fu;
    random_hold -= 1;
    if (random_hold <= 0) {
        uint32_t w = random_state = random_state * 1103515245u + 12345u;
        uint32_t a = w >> 8;
        random_hold = int32_t(a % 40 + 2);
        uint32_t b = (w >> 14) % 9;
        held_dx = int32_t(b % 3) * 6 - 6;
        held_dy = int32_t(b / 3) * 6 - 6;
        held_button1 = (a & 0xC00) == 0;
        held_button2 = (w >> 21) % 6 == 0;
    }
    *dx = held_dx;
    *dy = held_dy;
    *button1 = held_button1;
    *button2 = held_button2;
}

static const char action_keys[] = "SONIPA";  // request bits 1 to 6
static const char script_keys[] = "12LRUDSONIPA";  // held keys, then the actions

static void apply_script() {
    const int64_t now = int64_t(field_counter);
    for (int i = 0; i < script_entry_count; i++) {
        const script_entry& e = script_entries[i];
        // The end is exclusive: start 10 with duration 6 covers fields 10 to 15. The sum is taken
        // in 64 bits so that a large start cannot overflow.
        if (!(e.start <= now && now < int64_t(e.start) + e.duration)) continue;
        switch (e.key) {
        case '1': input_state.button1 = 1; break;
        case '2': input_state.button2 = 1; break;
        // Directions replace the axis instead of adding to it, so of two overlapping entries on
        // one axis the later in the table wins.
        case 'L': input_state.dx = -6; break;
        case 'R': input_state.dx = 6; break;
        case 'U': input_state.dy = -6; break;
        case 'D': input_state.dy = 6; break;
        default: break;
        }
        // Held keys act in every field of the entry, but an action is requested once, in its first
        // field.
        if (now != e.start) continue;
        for (int n = 0; n < 6; n++)
            if (e.key == action_keys[n]) request_action(n + 1);
    }
}

void poll_input() {
    // A speculative field leaves input_state as it is and takes neither events nor requests.
    if (speculative) return;
    if (!headless) platform().pump_events(window_proc);

    const int speed = key_state[key_shift] ? 12 : 6;
    // Opposite keys held together cancel out. These assignments also clear the previous field's
    // values, which the additions of the gamepad rely on.
    input_state.dx = (key_state[key_right] ? speed : 0) - (key_state[key_left] ? speed : 0);
    input_state.dy = (key_state[key_down] ? speed : 0) - (key_state[key_up] ? speed : 0);
    const bool both = key_state['C'] || key_state[key_return];
    input_state.button1 = key_state['Z'] || key_state[key_space] || key_state['A'] || both;
    input_state.button2 = key_state['X'] || key_state[key_control] || key_state['S'] || both;
    input_state.spare = 0;

    if (!headless) poll_gamepad();
    turbo_on = key_state[key_tab] || turbo;
    if (fuzz_seed != 0)
        random_input_step(&input_state.dx, &input_state.dy, &input_state.button1, &input_state.button2);
    // Must follow the random step, which overwrites both axes and both buttons.
    apply_script();
    handle_requests_beside_child();

    const char* from_system = system_close_request();
    if (quit_requested || from_system) end_run_on_request(from_system);
}

// Does not return. A null from_system means that the quit did not come from a system signal.
void end_run_on_request(const char* from_system) {
    if (from_system) log_msg(1, "%s received", from_system);
    log_msg(1, "quit requested");
    std::exit(0);
}

// An entry is a field number, then optionally a key and a count: "10:L:20,50" holds L for 20
// fields from field 10, and presses 1 for the default 6 fields from field 50. Doubtful entries are
// stored all the same, and the returned notes tell how they were read.
std::vector<std::string> parse_input_script(const char* text) {
    std::vector<std::string> notes;
    const char* p = text;
    if (!p || !*p) return notes;
    for (;;) {
        // Tested before reading, so the note can quote all the text that is left.
        if (script_entry_count >= max_script_entries) {
            notes.push_back(quoted(p) + " is not read: the script is full with " +
                            std::to_string(max_script_entries) + " entries");
            break;
        }
        const char* at = p;
        char* end;
        script_entry e;
        e.start = read_decimal(p, &end);
        const bool no_field = end == p;
        p = end;
        if (*p == ':') p++;
        e.key = *p ? *p++ : '1';
        e.duration = 6;
        bool no_count = false;
        if (*p == ':') {
            e.duration = read_decimal(p + 1, &end);
            no_count = end == p + 1;
            p = end;
        }
        script_entries[script_entry_count++] = e;
        // What the entry was taken for, when that is not what it says.
        std::string why;
        auto add = [&](const std::string& w) { why += (why.empty() ? "" : ", ") + w; };
        if (no_field) add("it has no field number");
        if (!std::strchr(script_keys, e.key)) add(quoted(std::string(1, e.key)) + " is no key");
        if (no_count) add("it has no count after the colon that follows its key");
        if (*p && *p != ',') add("the list ends at " + quoted(p));
        if (!why.empty())
            notes.push_back("entry " + quoted(std::string(at, std::strcspn(at, ","))) + " is read as field " +
                            std::to_string(e.start) + ", key " + quoted(std::string(1, e.key)) + ", for " +
                            std::to_string(e.duration) + " fields: " + why);
        // Anything but a comma ends the list; a single comma at the very end is accepted.
        if (*p != ',') break;
        p++;
        if (!*p) break;
    }
    return notes;
}

void input_reset() {
    input_state = {};
    turbo_on = 0;
    script_entry_count = 0;
    random_state = 0;
    random_hold = 0;
    held_dx = held_dy = held_button1 = held_button2 = 0;
}
