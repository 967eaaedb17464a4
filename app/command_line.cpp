#include "app/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "runtime/numbers.h"
#include "runtime/options.h"
#include "runtime/quoted.h"

namespace {

const char* const SEE_TABLE = "; the options are listed in README.md";

// Hexadecimal numbers separated by single commas, appended while the filter has room. An
// entry without a digit still adds address 0, and the list ends at any other character
// after a number; the log names both.
void add_trace_filter(const char* list, std::vector<std::string>& notes) {
    const char* p = list;
    if (!*p) return;
    while (trace_filter_count < 16) {
        char* end = nullptr;
        trace_filter[trace_filter_count++] = read_hex(p, &end);
        const bool more = *end == ',';
        if (end == p)
            notes.push_back("--trace-func: " + quoted(std::string(p, std::strcspn(p, ","))) +
                            " is not an address; read as 0" + (more || !*end ? "" : ", and the list ends there") +
                            SEE_TABLE);
        else if (!more && *end)
            notes.push_back("--trace-func: the list ends at " + quoted(end) + ", which is not read" + SEE_TABLE);
        if (!more) break;
        p = end + 1;
    }
}

enum class kind { flag, value, display_value };

struct option_row {
    const char* name;
    kind k;
    void (*apply)(const char* value, startup_options& out);
    bool number = false;  // the value is read as a decimal number
};

const option_row rows[] = {
    {"--headless", kind::flag, [](const char*, startup_options&) { headless = 1; }},
    {"--trace", kind::flag, [](const char*, startup_options&) { log_level = 2; }},
    {"--trace3", kind::flag, [](const char*, startup_options&) { log_level = 3; }},
    {"--trace-funcs", kind::flag, [](const char*, startup_options&) { trace_calls = 1; log_level = 2; }},
    {"--trace-func", kind::value,
     [](const char* v, startup_options& o) { trace_calls = 1; add_trace_filter(v, o.notes); }},
    {"--dump", kind::value, [](const char* v, startup_options&) { dump_every = read_decimal(v); }, true},
    {"--frames", kind::value,
     [](const char* v, startup_options& o) {
         frame_limit = read_decimal(v);
         // The limit is reached at once: a negative count is no way to say "no limit".
         if (frame_limit < 0)
             o.notes.push_back("--frames: " + std::to_string(frame_limit) +
                               " is below 0: the run ends after its first field" + SEE_TABLE);
     },
     true},
    {"--ramdump", kind::value, [](const char* v, startup_options&) { ramdump_first = read_decimal(v); }, true},
    {"--ramdump-count", kind::value, [](const char* v, startup_options&) { ramdump_count = read_decimal(v); }, true},
    {"--aspect", kind::display_value, nullptr, true},
    {"--filter", kind::display_value, nullptr, true},
    {"--size", kind::display_value, nullptr},
    {"--fullscreen", kind::flag, nullptr},
    {"--windowed", kind::flag, nullptr},
    {"--gdi", kind::flag, nullptr},
    {"--interp", kind::flag, [](const char*, startup_options&) { interpret_all = 1; }},
    // 0 to 3 fields ahead, as the hot key cycles; more would run that many fields every field.
    {"--runahead", kind::value,
     [](const char* v, startup_options&) { run_ahead_frames = std::clamp(read_decimal(v), 0, 3); }, true},
    {"--load-slot", kind::value,
     [](const char* v, startup_options& o) {
         o.load_slot = read_decimal(v);
         if (o.load_slot < 1 || o.load_slot > 10)
             o.notes.push_back("--load-slot: " + std::to_string(o.load_slot) +
                               " is not a slot (1 to 10): no slot is loaded" + SEE_TABLE);
     },
     true},
    {"--no-update-check", kind::flag, [](const char*, startup_options& o) { o.update_check = false; }},
    {"--portable", kind::flag, [](const char*, startup_options&) {}},
    {"--turbo", kind::flag, [](const char*, startup_options&) { turbo = 1; }},
    {"--screenshot-at", kind::value,
     [](const char* v, startup_options&) { screenshot_field = read_decimal(v); }, true},
    {"--invincible", kind::flag, [](const char*, startup_options&) { invincible_enabled = 1; }},
    {"--interpolate", kind::value,
     [](const char* v, startup_options&) { interpolation_mode = read_decimal(v) != 0 ? 1 : 0; }, true},
    {"--fuzz", kind::value, [](const char* v, startup_options&) { fuzz_seed = read_decimal(v); }, true},
    {"--wav", kind::value, nullptr},
    {"--script", kind::value, nullptr},
};

// A number value that is not one whole number is still read as far as it goes; the log says
// what it was taken for.
void note_number(const char* option, const char* value, std::vector<std::string>& notes) {
    char* end = nullptr;
    int32_t n = read_decimal(value, &end);
    if (end != value && *end == '\0') return;
    notes.push_back(std::string(option) + ": " + quoted(value) + " is not a number; read as " + std::to_string(n));
}

bool is_option(const char* text) {
    return std::any_of(std::begin(rows), std::end(rows), [&](const option_row& r) { return !std::strcmp(r.name, text); });
}

// An argument that no option took: a mistyped option, or one standing last without its
// value, would otherwise show only as a disc image not found; a path that a later one
// replaces, only as the wrong disc.
void note_not_taken(const char* arg, bool wants_value, const char* disc_arg, std::vector<std::string>& notes) {
    const std::string q = quoted(arg);
    if (arg[0] != '-') {
        if (arg != disc_arg)
            notes.push_back(q + " is ignored; " + quoted(disc_arg) +
                            " is the disc image path (the last argument that no option takes)" + SEE_TABLE);
    } else if (wants_value) {
        notes.push_back(q + " needs a value and, standing last, is taken as the disc image path" + SEE_TABLE);
    } else if (arg == disc_arg) {
        notes.push_back(q + " is not an option and is taken as the disc image path" + SEE_TABLE);
    } else {
        notes.push_back(q + " is not an option and is ignored; " + quoted(disc_arg) + " is the disc image path" +
                        SEE_TABLE);
    }
}

}  // namespace

void parse_options(int argc, char** argv, startup_options& out, const option_actions& actions) {
    struct not_taken {
        const char* arg;
        bool wants_value;
    };
    std::vector<not_taken> others;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        const option_row* hit = nullptr;
        bool wants_value = false;
        for (const option_row& r : rows) {
            if (std::strcmp(arg, r.name) != 0) continue;
            if (r.k != kind::flag && !next) {
                // The display options standing last are dropped; the others become the path.
                if (r.k == kind::display_value) hit = &r;
                wants_value = true;
                continue;
            }
            hit = &r;
            break;
        }
        if (!hit) {
            out.disc_arg = arg;
            others.push_back({arg, wants_value});
            continue;
        }
        if (hit->k == kind::display_value && !next) continue;
        const char* value = hit->k == kind::flag ? nullptr : next;
        if (value) i++;
        const size_t notes_before = out.notes.size();
        if (hit->number) note_number(hit->name, value, out.notes);
        std::vector<std::string> said;  // what an action says about its value
        if (hit->apply) {
            hit->apply(value, out);
        } else if (!std::strcmp(hit->name, "--wav")) {
            if (actions.wav) actions.wav(value);
        } else if (!std::strcmp(hit->name, "--script")) {
            if (actions.script) said = actions.script(value);
        } else if (actions.display) {
            said.push_back(actions.display(hit->name, value));
        }
        for (const std::string& s : said)
            if (!s.empty()) out.notes.push_back(std::string(hit->name) + ": " + s + SEE_TABLE);
        // An option's name as the value of another ("--wav --headless") is that value, and
        // nothing else about it needs saying.
        if (value && is_option(value)) {
            std::string read_as;
            if (hit->number) read_as = " (read as " + std::to_string(read_decimal(value)) + ")";
            out.notes.resize(notes_before);
            out.notes.push_back(std::string(hit->name) + ": " + quoted(value) + " is taken as its value" + read_as +
                                ", not as an option" + SEE_TABLE);
        }
    }
    for (const not_taken& d : others) note_not_taken(d.arg, d.wants_value, out.disc_arg, out.notes);
}

std::vector<const char*> option_names() {
    std::vector<const char*> names;
    for (const option_row& r : rows) names.push_back(r.name);
    return names;
}
