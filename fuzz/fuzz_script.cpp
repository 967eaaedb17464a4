// The "--script" list: any text parses into at most 256 entries, and each entry acts on
// the fields it names.
#include <cstdint>
#include <string>

#include "host/input.h"
#include "runtime/options.h"
#include "host/frontend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    headless = 1;
    input_reset();
    const std::string text(reinterpret_cast<const char*>(data), size);
    parse_input_script(text.c_str());
    if (script_entry_count > max_script_entries) __builtin_trap();
    for (int i = 0; i < script_entry_count; i++) {
        field_counter = uint64_t(int64_t(script_entries[i].start));
        poll_input();
    }
    return 0;
}
