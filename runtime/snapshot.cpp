/*
 * Saves and restores state through one byte buffer, using the same calls both ways: the loading
 * flag decides whether bytes are appended or read back. A begin call sets the direction, and a
 * load must ask for the same sizes in the same order as the save.
 */
#include "runtime/snapshot.h"

#include <cstdlib>
#include <cstring>

#include "runtime/log.h"

void snapshot_bytes(snapshot_stream* s, void* p, size_t n) {
    if (!s->loading) {
        if (s->size + n > s->capacity) {
            // Doubles from 1 MiB: a first write of 3 MiB allocates 4 MiB.
            size_t cap = s->capacity ? s->capacity : (1u << 20);
            while (cap < s->size + n) cap *= 2;
            uint8_t* d = static_cast<uint8_t*>(std::realloc(s->data, cap));
            if (!d) fatal_error("out of memory for a snapshot");
            s->data = d;
            s->capacity = cap;
        }
        if (n) std::memcpy(s->data + s->size, p, n);
        s->size += n;
        return;
    }
    // Subtracting instead of adding keeps a huge n from wrapping past the test.
    if (s->pos > s->size || n > s->size - s->pos) {
        s->failed = 1;
        if (n) std::memset(p, 0, n);
        return;
    }
    if (n) std::memcpy(p, s->data + s->pos, n);
    s->pos += n;
}

void snapshot_block(snapshot_stream* s, uint8_t** block, size_t n) {
    if (s->loading) {
        // A size beyond what remains can only be a damaged stream: never allocate it.
        if (n > snapshot_remaining(s)) {
            // The caller gets one zeroed byte, not n, so failed must be checked before using the
            // block.
            s->failed = 1;
            *block = static_cast<uint8_t*>(std::calloc(1, 1));
            if (!*block) fatal_error("out of memory for a snapshot");
            return;
        }
        *block = static_cast<uint8_t*>(std::malloc(n ? n : 1));
        if (!*block) fatal_error("out of memory for a snapshot");
    }
    snapshot_bytes(s, *block, n);
}

void snapshot_begin_save(snapshot_stream* s) {
    // The buffer and its capacity stay for reuse by the next save.
    s->size = 0;
    s->pos = 0;
    s->loading = 0;
    s->failed = 0;
}

void snapshot_begin_load(snapshot_stream* s, const uint8_t* data, size_t n) {
    // Frees the old buffer first, so data must not point into it.
    snapshot_free(s);
    s->data = static_cast<uint8_t*>(std::malloc(n ? n : 1));
    if (!s->data) fatal_error("out of memory for a snapshot");
    if (n) std::memcpy(s->data, data, n);
    s->size = s->capacity = n;
    s->pos = 0;
    s->loading = 1;
    s->failed = 0;
}

void snapshot_free(snapshot_stream* s) {
    std::free(s->data);
    *s = snapshot_stream{};
}
