// Placeholder until the disc image lands.
#include "cdi/disc.h"

// Answers as if no disc were present: searches, opens and reads give -1, lookups give null and the
// file count is 0.
int locate_disc_image(const char*, char*, size_t) { return -1; }
int disc_image_is_cdi(const char*) { return 0; }
int find_disc_image(const char*, char*, size_t) { return -1; }
int disc_open(const char*) { return -1; }
const disc_file_entry* disc_file_find(const char*) { return nullptr; }
const disc_file_entry* disc_file_at(int) { return nullptr; }
int disc_file_count() { return 0; }
int disc_read_file(const disc_file_entry*, uint8_t** out, uint32_t* size) {
    *out = nullptr;
    *size = 0;
    // Both outputs are cleared first, so the failure leaves no stale buffer.
    return -1;
}
int disc_read_raw_sector(uint32_t, uint8_t*) { return -1; }
