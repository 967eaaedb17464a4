// A .cue sheet: the image it names is resolved beside it and tested for the CD-i label.
// The folder holds one real image, so a sheet that names it resolves to a disc.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cdi/disc.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::vector<uint8_t> image(17 * 2352, 0);
    std::memcpy(&image[16 * 2352 + 24 + 1], "CD-I ", 5);
    bzfuzz::write_file(bzfuzz::scratch() + "/game.bin", image.data(), image.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string sheet = bzfuzz::scratch() + "/disc.cue";
    bzfuzz::write_file(sheet, data, size);
    char out[1024], small[8];
    locate_disc_image(sheet.c_str(), out, sizeof out);
    if (std::strlen(out) >= sizeof out) std::abort();
    locate_disc_image(sheet.c_str(), small, sizeof small);  // the result is cut, never overrun
    return 0;
}
