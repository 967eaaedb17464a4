#include "runtime/host_file.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32

FILE* open_regular_file(const char* path, const char* mode, bool* not_regular) {
    if (not_regular) *not_regular = false;
    // Opening a pipe or a device does not wait here, but reading it would: look first, then
    // check the opened handle, which is what is read.
    DWORD attributes = GetFileAttributesA(path);
    bool other = attributes != INVALID_FILE_ATTRIBUTES &&
                 (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
    FILE* f = other ? nullptr : std::fopen(path, mode);
    if (f && GetFileType(HANDLE(_get_osfhandle(_fileno(f)))) != FILE_TYPE_DISK) {
        std::fclose(f);
        f = nullptr;
        other = true;
    }
    if (other && not_regular) *not_regular = true;
    return f;
}

bool other_than_regular_file(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return true;
    // A handle without access says what it is without reading it.
    HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool other = GetFileType(h) != FILE_TYPE_DISK;
    CloseHandle(h);
    return other;
}

std::string windows_error_text(unsigned long code) {
    char text[256] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, DWORD(code), 0, text,
                             sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.')) n--;
    return std::string(text, n);
}

// Nothing to do: the C runtime keeps descriptors 0, 1 and 2 taken even when the process has
// no standard handle (their writes then go nowhere), so no file it opens is given one.
void hold_standard_descriptors() {}

#else

FILE* open_regular_file(const char* path, const char* mode, bool* not_regular) {
    if (not_regular) *not_regular = false;
    int flags = 0;
    switch (mode[0]) {
    case 'r': flags = 0; break;
    case 'w': flags = O_CREAT | O_TRUNC; break;
    case 'a': flags = O_CREAT | O_APPEND; break;
    default: return nullptr;
    }
    bool update = std::strchr(mode, '+') != nullptr;
    flags |= update ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
    // Without O_NONBLOCK a FIFO's open waits for its other end.
    int fd = open(path, flags | O_NONBLOCK | O_NOCTTY, 0666);
    struct stat st;
    if (fd < 0) {
        // A FIFO opened for writing with no reader fails at once; it is still no file.
        if (not_regular && other_than_regular_file(path)) *not_regular = true;
        return nullptr;
    }
    bool known = fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        if (known && not_regular) *not_regular = true;
        close(fd);
        return nullptr;
    }
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    FILE* f = fdopen(fd, mode);
    if (!f) close(fd);
    return f;
}

bool other_than_regular_file(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && !S_ISREG(st.st_mode);
}

void hold_standard_descriptors() {
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor, which is this one, as those below it are taken.
        if (open("/dev/null", O_RDWR | O_NOCTTY) < 0) return;
    }
}

#endif
