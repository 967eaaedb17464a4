// Placeholder until the CD file manager lands.
#include "cdi/cdfm.h"

// Acts as a file manager with no files: open gives -1, status calls return 208, and close, seek
// and the queries have no effect.
void cdfm_reset() {}
int32_t cdfm_open(const char*) { return -1; }
uint32_t cdfm_read(uint32_t, uint32_t, uint32_t, uint32_t* out_count) {
    *out_count = 0;
    // The count is already zero, so the error comes with no data.
    return 211;
}
uint32_t cdfm_seek(uint32_t, uint32_t) { return 0; }
void cdfm_close(uint32_t) {}
uint32_t cdfm_size(uint32_t) { return 0; }
uint32_t cdfm_position(uint32_t) { return 0; }
uint32_t cdfm_getstat(uint32_t) { return 208; }
uint32_t cdfm_setstat(uint32_t, uint32_t) { return 208; }
void play_sector() {}
void cdfm_snapshot(snapshot_stream*) {}
