// The CD-i directory of a disc image. The input is the user data of the sectors from the
// disc label (sector 16) on, 2048 bytes each; the label always carries its "CD-I " mark,
// so every input reaches the path table and the directory walk. Every file the table then
// holds is looked up by name and read whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cdi/disc.h"
#include "fuzz/fuzz_support.h"

namespace {
constexpr size_t RAW = 2352, USER = 2048, USER_AT = 24, LABEL = 16;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t sectors = size ? (size + USER - 1) / USER : 1;
    std::vector<uint8_t> image((LABEL + sectors) * RAW, 0);
    for (size_t i = 0; i < sectors; i++) {
        size_t n = size > i * USER ? std::min(USER, size - i * USER) : 0;
        if (n) std::memcpy(&image[(LABEL + i) * RAW + USER_AT], data + i * USER, n);
    }
    std::memcpy(&image[LABEL * RAW + USER_AT + 1], "CD-I ", 5);
    const std::string path = bzfuzz::scratch() + "/disc.bin";
    bzfuzz::write_file(path, image.data(), image.size());
    if (disc_open(path.c_str()) != 0) return 0;
    for (int i = 0; i < disc_file_count(); i++) {
        const disc_file_entry* e = disc_file_at(i);
        if (disc_file_find(e->name) == nullptr) std::abort();  // every entry is found by its name
        uint8_t* buf = nullptr;
        uint32_t got = 0;
        if (disc_read_file(e, &buf, &got) == 0 && got != e->size) std::abort();
        std::free(buf);
    }
    return 0;
}
