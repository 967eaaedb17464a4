// The byte stream through which every stateful component saves and restores itself.
// Sections are written in host byte order; a loader checks every count and index it
// reads and sets `failed` rather than trusting the file.
#pragma once
#include <cstddef>
#include <cstdint>

struct snapshot_stream {
    uint8_t* data = nullptr;
    size_t size = 0;
    size_t capacity = 0;
    size_t pos = 0;
    int loading = 0;
    int failed = 0;
};

// Saving appends n bytes; loading copies the next n bytes (zeroes them and sets failed
// when the stream is short).
void snapshot_bytes(snapshot_stream* s, void* p, size_t n);
// Moves a heap block of n bytes; loading first allocates a new block (1 byte when n is 0)
// into *block. The caller disposes of the old block.
void snapshot_block(snapshot_stream* s, uint8_t** block, size_t n);
// Typed helpers over snapshot_bytes.
inline void snapshot_u32(snapshot_stream* s, uint32_t* v) { snapshot_bytes(s, v, 4); }
inline void snapshot_i32(snapshot_stream* s, int32_t* v) { snapshot_bytes(s, v, 4); }
inline void snapshot_u64(snapshot_stream* s, uint64_t* v) { snapshot_bytes(s, v, 8); }
inline void snapshot_i64(snapshot_stream* s, int64_t* v) { snapshot_bytes(s, v, 8); }
// Bytes left to read when loading.
inline size_t snapshot_remaining(const snapshot_stream* s) { return s->pos <= s->size ? s->size - s->pos : 0; }

void snapshot_begin_save(snapshot_stream* s);
void snapshot_begin_load(snapshot_stream* s, const uint8_t* data, size_t n);
// Reads back from the start what the stream holds (after a save, or a file read into it).
inline void snapshot_rewind(snapshot_stream* s) {
    s->loading = 1;
    s->pos = 0;
    s->failed = 0;
}
void snapshot_free(snapshot_stream* s);
