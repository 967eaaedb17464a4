#include "runtime/file_replace.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "runtime/host_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace {

// Why the last replacement failed; set where the failure is seen.
std::string failure_reason = "unknown error";
bool reason_from_system_call;  // the failed call gave its own text, not errno

void note_errno(int err) {
    if (reason_from_system_call) return;
    failure_reason = err ? std::strerror(err) : "unknown error";
}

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
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    // errno says nothing of this call: keep the system's own reason, and an errno for the
    // callers that map it to an error number.
    DWORD code = GetLastError();
    char text[256] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.')) text[--n] = 0;
    failure_reason = n ? text : "Windows error " + std::to_string(code);
    reason_from_system_call = true;
    errno = code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL ? ENOSPC
            : code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ? EACCES
                                                                              : EIO;
    return -1;
#else
    return std::rename(from, to) == 0 ? 0 : -1;
#endif
}

const file_replace_calls system_calls = {write_all, flush_to_disk, replace};

unsigned long this_process() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return (unsigned long)getpid();
#endif
}

// Whether the process that made a temporary file may still be writing it. When in doubt
// it is: only a file whose maker has certainly ended is removed.
bool process_alive(unsigned long pid) {
    if (pid == this_process()) return true;
#ifdef _WIN32
    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!h) return GetLastError() != ERROR_INVALID_PARAMETER;
    bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
#else
    if (pid == 0 || pid > 0x7FFFFFFFul) return true;
    return kill(pid_t(pid), 0) == 0 || errno != ESRCH;
#endif
}

// The folder part of path ("." when it has none) and its file name.
void split_path(const char* path, std::string* folder, std::string* name) {
    const char* cut = nullptr;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\') cut = p;
    *folder = cut ? std::string(path, size_t(cut - path)) : ".";
    *name = cut ? cut + 1 : path;
}

std::string temporary_name(const std::string& folder, const std::string& name, unsigned long pid, unsigned n) {
    return folder + "/." + name + "." + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
}

// The name and the maker of a temporary file name ".<name>.<pid>-<n>.tmp", or false.
bool parse_temporary(const std::string& file, std::string* name, unsigned long* pid) {
    const std::string tail = ".tmp";
    if (file.size() < 1 + tail.size() || file[0] != '.' || file.compare(file.size() - tail.size(), tail.size(), tail))
        return false;
    std::string stem = file.substr(1, file.size() - 1 - tail.size());
    size_t dot = stem.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string id = stem.substr(dot + 1);
    size_t dash = id.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == id.size()) return false;
    for (size_t i = 0; i < id.size(); i++)
        if (i != dash && (id[i] < '0' || id[i] > '9')) return false;
    if (dash > 10) return false;
    *pid = std::stoul(id.substr(0, dash));
    *name = stem.substr(0, dot);
    return true;
}

FILE* create_exclusive(const std::string& path, bool text) {
#ifdef _WIN32
    int fd = _open(path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | (text ? _O_TEXT : _O_BINARY), _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    FILE* f = _fdopen(fd, text ? "w+" : "w+b");
    if (!f) _close(fd);
#else
    int fd = open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOCTTY, 0666);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, text ? "w+" : "w+b");
    if (!f) close(fd);
#endif
    return f;
}

// A new temporary file for path, after what ended processes left for it.
FILE* create_temporary(const char* path, bool text, std::string* temp) {
    static unsigned next;
    std::string folder, name;
    split_path(path, &folder, &name);
    remove_stale_replacements(folder.c_str(), name.c_str());
    unsigned long pid = this_process();
    reason_from_system_call = false;
    for (int tries = 0; tries < 100; tries++) {
        *temp = temporary_name(folder, name, pid, next++);
        if (FILE* f = create_exclusive(*temp, text)) return f;
        // A name left by an earlier process of the same number is passed over.
        if (errno != EEXIST) break;
    }
    note_errno(errno);
    return nullptr;
}

// Flushes and closes the temporary file (when f is open) and moves it over path; on any
// failure the temporary file goes and path stays.
int finish(FILE* f, bool ok, const std::string& temp, const char* path) {
    // A write that came short has said why in errno.
    int err = ok ? 0 : errno;
    auto step = [&](bool done) {
        if (ok && !done) {
            ok = false;
            err = errno;
        }
    };
    errno = 0;
    reason_from_system_call = false;
    step(f != nullptr);
    if (f) {
        step(file_replace_ops.flush_to_disk(f) == 0);
        step(std::fclose(f) == 0);
    }
    if (ok) step(file_replace_ops.replace(temp.c_str(), path) == 0);
    if (!ok) {
        std::remove(temp.c_str());
        note_errno(err);
    }
    errno = err;
    return ok ? 0 : -1;
}

}  // namespace

file_replace_calls file_replace_ops = system_calls;

void file_replace_reset() { file_replace_ops = system_calls; }

int replace_file(const char* path, const void* data, size_t size, bool text) {
    std::string temp;
    FILE* f = create_temporary(path, text, &temp);
    if (!f) return -1;
    errno = 0;
    bool ok = file_replace_ops.write(data, size, f) == size;
    return finish(f, ok, temp, path);
}

FILE* create_replacement(const char* path, std::string* temp) { return create_temporary(path, false, temp); }

int commit_replacement(const char* temp, const char* path) {
    // Reopened to reach the disk through a handle of its own: the paths that wrote it are closed.
    FILE* f = open_regular_file(temp, "r+b");
    return finish(f, true, temp, path);
}

const char* replace_failure_reason() { return failure_reason.c_str(); }

void remove_stale_replacements(const char* folder, const char* name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string file = it->path().filename().string();
        std::string made_for;
        unsigned long pid = 0;
        bool stale = parse_temporary(file, &made_for, &pid) && (!name || made_for == name) && !process_alive(pid);
        // The one name every process used before temporary files had a maker.
        if (name && file == std::string(name) + ".tmp") stale = true;
        std::error_code kind_ec;
        if (stale && it->is_regular_file(kind_ec)) std::remove(it->path().string().c_str());
    }
}
