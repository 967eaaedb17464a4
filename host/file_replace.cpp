/*
 * Writes new content to a temporary file and moves it over the target, each step running only
 * while the earlier ones succeeded. The write, flush and move go through file_replace_ops, so a
 * swapped entry stays in force until file_replace_reset.
 */
#include "host/file_replace.h"

#include <string>

#include "runtime/host_file.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// With size 0 the result 0 equals the size asked for, so an empty file counts as written.
size_t write_all(const void* data, size_t size, FILE* f) { return size ? std::fwrite(data, 1, size, f) : 0; }

int flush_to_disk(FILE* f) {
    if (std::fflush(f) != 0) return -1;
#ifdef _WIN32
    return _commit(_fileno(f)) == 0 ? 0 : -1;
#else
    return fsync(fileno(f)) == 0 ? 0 : -1;
#endif
}

int replace(const char* from, const char* to) {
#ifdef _WIN32
    // rename does not replace an existing file here; the replacing move does, in one step.
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
#else
    return std::rename(from, to) == 0 ? 0 : -1;
#endif
}

const file_replace_calls system_calls = {write_all, flush_to_disk, replace};

}  // namespace

file_replace_calls file_replace_ops = system_calls;

void file_replace_reset() { file_replace_ops = system_calls; }

int replace_file(const char* path, const void* data, size_t size, bool text) {
    std::string tmp = std::string(path) + ".tmp";
    FILE* f = open_regular_file(tmp.c_str(), text ? "w" : "wb");
    if (!f) return -1;
    bool ok = file_replace_ops.write(data, size, f) == size;
    ok = ok && file_replace_ops.flush_to_disk(f) == 0;
    // fclose stands first so that the stream is closed even after a failed step; Windows would
    // refuse to move or remove the file while it is open.
    ok = std::fclose(f) == 0 && ok;
    ok = ok && file_replace_ops.replace(tmp.c_str(), path) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok ? 0 : -1;
}
