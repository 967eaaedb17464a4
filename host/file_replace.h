// Replacing a whole file so that a complete copy stands under its name at every moment:
// the new bytes go to a temporary file beside it, reach the disk, and the temporary file
// then takes the name in one step. Any failure keeps the old file.
#pragma once
#include <cstddef>
#include <cstdio>

// The steps that can fail. Tests swap entries for a full disk or a refused rename.
struct file_replace_calls {
    // Writes size bytes; returns how many were written.
    size_t (*write)(const void* data, size_t size, FILE* f);
    // Flushes the stream and the system's buffers to the disk; 0 or -1.
    int (*flush_to_disk)(FILE* f);
    // Moves from over to, replacing to in one step; 0 or -1.
    int (*replace)(const char* from, const char* to);
};
extern file_replace_calls file_replace_ops;
// Puts the system's own calls back.
void file_replace_reset();

// Writes the bytes to "<path>.tmp" (in text mode when text is set), flushes them to the
// disk and moves that file over path. 0; or -1 with path as it was and no temporary file.
int replace_file(const char* path, const void* data, size_t size, bool text = false);
