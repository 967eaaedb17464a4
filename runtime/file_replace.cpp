#include "runtime/file_replace.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "runtime/host_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Why the last replacement failed; set where the failure is seen.
std::string failure_reason = "unknown error";
bool reason_given;  // the failure gave its own text (a system call's, a refusal's), not errno

void note_errno(int err) {
    if (reason_given) return;
    failure_reason = err ? std::strerror(err) : "unknown error";
}

// A FIFO, a device or a folder at the end of the links is never replaced by a file.
bool refuse_other_than_file(const std::string& target) {
    if (!other_than_regular_file(target.c_str())) return false;
    failure_reason = "not a regular file";
    reason_given = true;
    errno = EINVAL;
    return true;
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
    failure_reason = windows_error_text(code);
    if (failure_reason.empty()) failure_reason = "Windows error " + std::to_string(code);
    reason_given = true;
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
    // Past what a process number holds on one of the systems: no sign of an ended process
    // on either.
    if (pid == 0 || pid > 0x7FFFFFFFul) return true;
#ifdef _WIN32
    HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!h) return GetLastError() != ERROR_INVALID_PARAMETER;
    bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
#else
    return kill(pid_t(pid), 0) == 0 || errno != ESRCH;
#endif
}

// The folder part of path ("." when it has none) and its file name.
void split_path(const std::string& path, std::string* folder, std::string* name) {
    size_t cut = path.find_last_of("/\\");
    *folder = cut != std::string::npos ? path.substr(0, cut) : ".";
    *name = cut != std::string::npos ? path.substr(cut + 1) : path;
}

// What the symbolic link at path holds, and whether that is relative to the link's
// folder; false when path is no symbolic link.
bool read_link(const std::string& path, std::string* target, bool* relative) {
#ifdef _WIN32
    // This runtime's std::filesystem does not see links: read the link's reparse data.
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    std::vector<unsigned char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
    DWORD got = 0;
    bool read = DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(), DWORD(data.size()), &got, nullptr);
    CloseHandle(h);
    // A symbolic link's data: the tag, two sizes, the substitute and the print name's offset
    // and length in bytes, flags (1: relative), then the names (UTF-16).
    constexpr size_t NAMES = 20;
    auto u16 = [&](size_t at) { return size_t(data[at] | data[at + 1] << 8); };
    if (!read || got < NAMES || (u16(0) | u16(2) << 16) != IO_REPARSE_TAG_SYMLINK) return false;
    bool print = u16(14) != 0;
    size_t at = NAMES + u16(print ? 12 : 8), bytes = u16(print ? 14 : 10);
    if (bytes < 2 || at + bytes > got) return false;
    std::wstring wide(bytes / 2, L'\0');
    for (size_t i = 0; i < wide.size(); i++) wide[i] = wchar_t(u16(at + 2 * i));
    if (!print && wide.compare(0, 4, L"\\??\\") == 0) wide.erase(0, 4);
    int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    target->assign(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), &(*target)[0], n, nullptr, nullptr);
    *relative = (data[16] & 1) != 0;
    return true;
#else
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return false;
    fs::path to = fs::read_symlink(path, ec);
    if (ec) return false;
    *target = to.string();
    *relative = to.is_relative();
    return true;
#endif
}

// The file that replacing path writes: path itself, or the end of the chain of symbolic
// links that starts there, which need not exist yet. Empty, with errno set, when the
// chain goes round.
std::string final_target(const char* path) {
    std::string at = path;
    for (int hops = 0; hops < 40; hops++) {
        std::string to, folder, name;
        bool relative = false;
        if (!read_link(at, &to, &relative)) return at;
        split_path(at, &folder, &name);
        at = relative ? folder + "/" + to : to;
    }
    errno = ELOOP;
    return {};
}

std::string temporary_name(const std::string& folder, const std::string& name, unsigned long pid, unsigned n) {
    return folder + "/." + name + "." + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
}

// A number as temporary_name writes one: decimal digits without a sign or a leading zero,
// at most 0xFFFFFFFF.
bool plain_number(const std::string& text, unsigned long* value) {
    if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1)) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v > 0xFFFFFFFFu) return false;
    *value = (unsigned long)v;
    return true;
}

// The name and the maker of a temporary file name ".<name>.<pid>-<n>.tmp" as this program
// makes them, or false.
bool parse_temporary(const std::string& file, std::string* name, unsigned long* pid) {
    const std::string tail = ".tmp";
    if (file.size() < 1 + tail.size() || file[0] != '.' || file.compare(file.size() - tail.size(), tail.size(), tail))
        return false;
    std::string stem = file.substr(1, file.size() - 1 - tail.size());
    size_t dot = stem.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    std::string id = stem.substr(dot + 1);
    size_t dash = id.find('-');
    unsigned long n = 0;
    if (dash == std::string::npos || !plain_number(id.substr(0, dash), pid) || *pid == 0 ||
        !plain_number(id.substr(dash + 1), &n))
        return false;
    *name = stem.substr(0, dot);
    return true;
}

// A regular file itself, not a link to one nor anything else: what the program makes as
// its temporary files.
bool plain_file(const std::string& path) {
#ifdef _WIN32
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES &&
           !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT));
#else
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
#endif
}

// Removes the temporary files in folder whose makers have ended, of the names that
// replaced accepts.
template <typename names>
void sweep(const std::string& folder, names replaced) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string made_for;
        unsigned long pid = 0;
        if (!parse_temporary(it->path().filename().string(), &made_for, &pid) || !replaced(made_for) ||
            process_alive(pid))
            continue;
        const std::string file = it->path().string();
        if (plain_file(file)) std::remove(file.c_str());
    }
}

// Before temporary files had a maker, config.ini and the quick-save slots went through
// "<name>.tmp" beside them; nothing else had a temporary of that name.
bool had_fixed_temporary(const std::string& name) {
    auto digit = [&](size_t i) { return name[i] >= '0' && name[i] <= '9'; };
    return name == "config.ini" ||
           (name.size() == 16 && name.compare(0, 10, "quicksave_") == 0 && digit(10) && digit(11) &&
            name.compare(12, 4, ".sav") == 0);
}

// What ended processes left for replacing path, whose final target is target.
void sweep_for(const std::string& path, const std::string& target) {
    std::string folder, name;
    split_path(target, &folder, &name);
    sweep(folder, [&](const std::string& made_for) { return made_for == name; });
    split_path(path, &folder, &name);
    if (!had_fixed_temporary(name)) return;
    const std::string older = path + ".tmp";
    if (plain_file(older)) std::remove(older.c_str());
}

// The permission bits that replacing target keeps: those of the file there, or -1 for a
// new file, which takes the process's default. On Windows none: the system refuses to
// move a file over a read-only one, which so keeps its attribute, and access lists are not
// copied (the temporary file takes its folder's, as a new file does).
int kept_permissions(const std::string& target) {
#ifdef _WIN32
    (void)target;
    return -1;
#else
    struct stat st;
    return stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? int(st.st_mode & 0777) : -1;
#endif
}

FILE* create_exclusive(const std::string& path, bool text, int mode) {
#ifdef _WIN32
    (void)mode;
    int fd = _open(path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | (text ? _O_TEXT : _O_BINARY), _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    FILE* f = _fdopen(fd, text ? "w+" : "w+b");
    if (!f) _close(fd);
#else
    // Never more open than the old file, not even while it is written.
    int fd = open(path.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOCTTY, mode < 0 ? 0666 : mode_t(mode));
    if (fd < 0) return nullptr;
    // The umask may have taken bits that the old file had.
    if (mode >= 0) fchmod(fd, mode_t(mode));
    FILE* f = fdopen(fd, text ? "w+" : "w+b");
    if (!f) close(fd);
#endif
    return f;
}

// A new temporary file beside the file that replacing path writes (its name in target),
// after what ended processes left for it.
FILE* create_temporary(const char* path, bool text, std::string* target, std::string* temp) {
    static unsigned next;
    reason_given = false;
    *target = final_target(path);
    if (target->empty() || refuse_other_than_file(*target)) {
        note_errno(errno);
        return nullptr;
    }
    sweep_for(path, *target);
    std::string folder, name;
    split_path(*target, &folder, &name);
    unsigned long pid = this_process();
    int mode = kept_permissions(*target);
    for (int tries = 0; tries < 100; tries++) {
        *temp = temporary_name(folder, name, pid, next++);
        if (FILE* f = create_exclusive(*temp, text, mode)) return f;
        // A name left by an earlier process of the same number is passed over.
        if (errno != EEXIST) break;
    }
    note_errno(errno);
    return nullptr;
}

// Flushes and closes the temporary file (when f is open) and moves it over target; on any
// failure (ok false on entry: with errno err) the temporary file goes and target stays.
int finish(FILE* f, bool ok, int err, const std::string& temp, const std::string& target) {
    auto step = [&](bool done) {
        if (ok && !done) {
            ok = false;
            err = errno;
        }
    };
    errno = 0;
    reason_given = false;
    step(f != nullptr);
    if (f) {
        step(file_replace_ops.flush_to_disk(f) == 0);
        step(std::fclose(f) == 0);
    }
    // What stands there now, for a file created a while ago.
    if (ok) step(!refuse_other_than_file(target));
    if (ok) step(file_replace_ops.replace(temp.c_str(), target.c_str()) == 0);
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
    std::string target, temp;
    FILE* f = create_temporary(path, text, &target, &temp);
    if (!f) return -1;
    errno = 0;
    bool ok = file_replace_ops.write(data, size, f) == size;
    return finish(f, ok, ok ? 0 : errno, temp, target);
}

FILE* create_replacement(const char* path, std::string* temp) {
    std::string target;
    return create_temporary(path, false, &target, temp);
}

int commit_replacement(const char* temp, const char* path) {
    // Reopened to reach the disk through a handle of its own: the paths that wrote it are closed.
    FILE* f = open_regular_file(temp, "r+b");
    // The target is looked up again: the temporary file stands beside it.
    std::string target = final_target(path);
    return finish(f, !target.empty(), target.empty() ? errno : 0, temp, target);
}

const char* replace_failure_reason() { return failure_reason.c_str(); }

void remove_stale_replacements_of(const char* path) {
    std::string target = final_target(path);
    if (!target.empty()) sweep_for(path, target);
}

void remove_stale_replacements(const char* folder, bool (*replaced)(const std::string& name)) {
    sweep(folder, replaced);
}
