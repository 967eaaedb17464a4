// config.ini: any file loads; the keys the program uses are read, two are set (which
// rewrites the file), and once read back the set values hold.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/config.h"
#include "fuzz/fuzz_support.h"
#include "runtime/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string folder = bzfuzz::scratch();
    bzfuzz::write_file(join_path(folder, "config.ini"), data, size);
    config_load(folder.c_str());
    for (const char* key : {"rom", "check", "skip"}) config_get(key);
    config_set("paths", "rom", "disc/game.cue");
    config_set("update", "skip", "v1.0.4");
    config_load(folder.c_str());
    const char* rom = config_get("rom");
    const char* skip = config_get("skip");
    if (!rom || std::strcmp(rom, "disc/game.cue") != 0 || !skip || std::strcmp(skip, "v1.0.4") != 0) std::abort();
    return 0;
}
