#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "runtime/numbers.h"
#include "runtime/options.h"

namespace {

// Hexadecimal numbers separated by single commas, appended while the filter has room.
void add_trace_filter(const char* list) {
    const char* p = list;
    if (!*p) return;
    while (trace_filter_count < 16) {
        char* end = nullptr;
        trace_filter[trace_filter_count++] = read_hex(p, &end);
        if (*end != ',') break;
        p = end + 1;
    }
}

enum class kind { flag, value, display_value };

struct option_row {
    const char* name;
    kind k;
    void (*apply)(const char* value, startup_options& out);
};

const option_row rows[] = {
    {"--headless", kind::flag, [](const char*, startup_options&) { headless = 1; }},
    {"--trace", kind::flag, [](const char*, startup_options&) { log_level = 2; }},
    {"--trace3", kind::flag, [](const char*, startup_options&) { log_level = 3; }},
    {"--trace-funcs", kind::flag, [](const char*, startup_options&) { trace_calls = 1; log_level = 2; }},
    {"--trace-func", kind::value, [](const char* v, startup_options&) { trace_calls = 1; add_trace_filter(v); }},
    {"--dump", kind::value, [](const char* v, startup_options&) { dump_every = read_decimal(v); }},
    {"--frames", kind::value, [](const char* v, startup_options&) { frame_limit = read_decimal(v); }},
    {"--ramdump", kind::value, [](const char* v, startup_options&) { ramdump_first = read_decimal(v); }},
    {"--ramdump-count", kind::value, [](const char* v, startup_options&) { ramdump_count = read_decimal(v); }},
    {"--aspect", kind::display_value, nullptr},
    {"--filter", kind::display_value, nullptr},
    {"--size", kind::display_value, nullptr},
    {"--fullscreen", kind::flag, nullptr},
    {"--windowed", kind::flag, nullptr},
    {"--gdi", kind::flag, nullptr},
    {"--interp", kind::flag, [](const char*, startup_options&) { interpret_all = 1; }},
    // 0 to 3 fields ahead, as the hot key cycles; more would run that many fields every field.
    {"--runahead", kind::value,
     [](const char* v, startup_options&) { run_ahead_frames = std::clamp(read_decimal(v), 0, 3); }},
    {"--load-slot", kind::value, [](const char* v, startup_options& o) { o.load_slot = read_decimal(v); }},
    {"--no-update-check", kind::flag, [](const char*, startup_options& o) { o.update_check = false; }},
    {"--portable", kind::flag, [](const char*, startup_options&) {}},
    {"--turbo", kind::flag, [](const char*, startup_options&) { turbo = 1; }},
    {"--screenshot-at", kind::value, [](const char* v, startup_options&) { screenshot_field = read_decimal(v); }},
    {"--invincible", kind::flag, [](const char*, startup_options&) { invincible_enabled = 1; }},
    {"--interpolate", kind::value,
     [](const char* v, startup_options&) { interpolation_mode = read_decimal(v) != 0 ? 1 : 0; }},
    {"--fuzz", kind::value, [](const char* v, startup_options&) { fuzz_seed = read_decimal(v); }},
    {"--wav", kind::value, nullptr},
    {"--script", kind::value, nullptr},
};

}  // namespace

void parse_options(int argc, char** argv, startup_options& out, const option_actions& actions) {
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        const option_row* hit = nullptr;
        for (const option_row& r : rows) {
            if (std::strcmp(arg, r.name) != 0) continue;
            if (r.k != kind::flag && !next) {
                // The display options standing last are dropped; the others become the path.
                if (r.k == kind::display_value) hit = &r;
                continue;
            }
            hit = &r;
            break;
        }
        if (!hit) {
            out.disc_arg = arg;
            continue;
        }
        if (hit->k == kind::display_value && !next) continue;
        const char* value = hit->k == kind::flag ? nullptr : next;
        if (value) i++;
        if (hit->apply) {
            hit->apply(value, out);
        } else if (!std::strcmp(hit->name, "--wav")) {
            if (actions.wav) actions.wav(value);
        } else if (!std::strcmp(hit->name, "--script")) {
            if (actions.script) actions.script(value);
        } else if (actions.display) {
            actions.display(hit->name, value);
        }
    }
}
