// Program entry. Until the start-up sequence lands, the programs say what they are.
#include <cstdio>

#include "runtime/variant.h"
#include "runtime/version.h"

int main(int, char**) {
    std::printf("Brimble Zorbo%s %s\n", title_suffix(), BZ_VERSION);
    return 0;
}
