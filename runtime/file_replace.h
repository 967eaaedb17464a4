// Replacing a whole file so that a complete copy stands under its name at every moment:
// the new bytes go to a temporary file beside it, reach the disk, and the temporary file
// then takes the name in one step. Any failure keeps the old file.
//
// Each temporary file is made by one process alone (".<name>.<pid>-<n>.tmp", created
// exclusively), so two copies of the program on one folder never write into each other's;
// what a killed run leaves is removed once its process is gone.
//
// A symbolic link under the name stays one: what is replaced is the file at the end of its
// links (created there when it does not exist yet), and the temporary file stands beside it.
// Something other than a regular file there (a FIFO, a device, a folder) is refused and left
// as it is. The new file keeps the permission bits of the one it replaces.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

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

// Writes the bytes to a temporary file beside path (in text mode when text is set),
// flushes them to the disk and moves that file over path. 0; or -1 with path as it was
// and no temporary file.
int replace_file(const char* path, const void* data, size_t size, bool text = false);

// A new temporary file for replacing path, opened for update ("w+b"), its name in temp;
// the temporaries that ended processes left for path go first. Null when none can be made.
FILE* create_replacement(const char* path, std::string* temp);
// Flushes the finished temporary file to the disk and moves it over path. 0; or -1 with
// path as it was, the temporary file removed and errno telling why (0 when unknown).
int commit_replacement(const char* temp, const char* path);

// Removes what ended processes left on their way to replacing path: their temporary files
// for it, and the fixed "<name>.tmp" that older versions used beside config.ini and the
// quick-save slots.
void remove_stale_replacements_of(const char* path);
// Removes the temporary files that ended processes left in folder for the file names that
// replaced accepts. Nothing else goes, whatever its name looks like.
void remove_stale_replacements(const char* folder, bool (*replaced)(const std::string& name));

// The system's reason for this process's last failed replace_file, create_replacement or
// commit_replacement: errno's text, or on Windows that of the failed call's own error
// (GetLastError); "unknown error" when the system gave none.
const char* replace_failure_reason();
