// OS-9 I/O paths: the names the guest opens mapped to the player's devices, the 32 path
// descriptors, the console (into the log) and NVRAM files kept as host files in the
// saves folder.
#include "os9/io.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/pointer.h"
#include "cdi/video.h"
#include "os9/kernel.h"
#include "os9/os9.h"
#include "runtime/cpu.h"
#include "runtime/file_replace.h"
#include "runtime/host_file.h"
#include "runtime/log.h"
#include "runtime/os9_errors.h"
#include "runtime/run_state.h"
#include "runtime/folders.h"

os9_path os9_paths[OS9_PATHS];

namespace {

size_t system_write(const void* data, size_t size, FILE* f) { return size ? std::fwrite(data, 1, size, f) : 0; }
int system_flush(FILE* f) { return std::fflush(f); }
const nvram_write_calls system_writes = {system_write, system_flush};

constexpr uint32_t NVRAM_SIZE = 8192;
constexpr uint32_t NVRAM_FILE_OVERHEAD = 64;

uint32_t ok(uint32_t pc_after) {
    cpu.c = 0;
    return pc_after;
}

uint32_t fail(uint32_t err, uint32_t pc_after) {
    cpu.c = 1;
    cpu.d[1] = (cpu.d[1] & 0xFFFF0000u) | (err & 0xFFFF);
    return pc_after;
}

// A handler's result: 0 is success, anything else the error number.
uint32_t result(uint32_t err, uint32_t pc_after) { return err ? fail(err, pc_after) : ok(pc_after); }

void lower_copy(const char* src, char* dst, size_t size) {
    size_t n = 0;
    for (; src[n] && n + 1 < size; n++) dst[n] = char(std::tolower((unsigned char)src[n]));
    dst[n] = 0;
}

bool starts_with(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// The path number in D0.w when it names a path in use, else -1.
int open_path_of(uint32_t d0) {
    uint32_t p = d0 & 0xFFFF;
    if (p >= uint32_t(OS9_PATHS) || os9_paths[p].type == PATH_FREE) return -1;
    return int(p);
}

int lowest_free_slot() {
    for (int i = 3; i < OS9_PATHS; i++)
        if (os9_paths[i].type == PATH_FREE) return i;
    return -1;
}

void clear_path(int i) { std::memset(&os9_paths[i], 0, sizeof os9_paths[i]); }

// Both directions go through one stdio stream, which needs a seek between a read and a write.
void settle(FILE* f) { std::fseek(f, 0, SEEK_CUR); }

long file_size(FILE* f) {
    long here = std::ftell(f);
    std::fseek(f, 0, SEEK_END);
    long size = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return size;
}

// A created NVRAM file on its way to its host file. The guest's bytes go to a temporary
// file beside it, which takes the host file's name only when the last path on it closes
// or the program ends: a kill or a full disk in between leaves the old file whole.
struct nvram_replacement {
    bool in_use;
    bool failed;   // a write the disk refused: the old file stays
    bool dropped;  // I$Delete removed the name meanwhile: nothing is put in place
    std::string target, temp;
    int failed_errno;  // why that write was refused
};
nvram_replacement replacements[OS9_PATHS];
bool finish_at_exit_registered;

// The replacement on its way to host, or -1.
int replacement_of(const char* host) {
    for (int k = 0; k < OS9_PATHS; k++)
        if (replacements[k].in_use && !replacements[k].dropped && replacements[k].target == host) return k;
    return -1;
}

bool replacement_held(int k) {
    for (const os9_path& p : os9_paths)
        if (p.replacing == uint32_t(k + 1)) return true;
    return false;
}

const char* errno_text(int err) { return err ? std::strerror(err) : "unknown error"; }

void log_nvram_failure(const char* what, const char* host, const char* reason) {
    log_msg(1, "NVRAM file %s: %s failed: %s", host, what, reason);
}

// The OS-9 error for a host write that failed.
uint32_t write_error(int err) {
#ifdef EDQUOT
    if (err == EDQUOT) return E_FULL;
#endif
    return err == ENOSPC ? E_FULL : E_WRITE;
}

// Puts replacement k in place (or drops it) once no path holds it; 0, or the guest's error
// when the guest's contents do not reach the host file.
uint32_t settle_replacement(int k) {
    nvram_replacement& r = replacements[k];
    if (!r.in_use || replacement_held(k)) return 0;
    uint32_t err = 0;
    if (r.dropped) {
        std::remove(r.temp.c_str());
    } else if (r.failed) {
        // After a refused write the file may not hold what the guest wrote: the old one stays.
        std::remove(r.temp.c_str());
        log_nvram_failure("replacing it", r.target.c_str(), errno_text(r.failed_errno));
        err = E_WRITE;
    } else if (commit_replacement(r.temp.c_str(), r.target.c_str()) != 0) {
        err = write_error(errno);
        log_nvram_failure("replacing it", r.target.c_str(), replace_failure_reason());
    }
    r = nvram_replacement{};
    return err;
}

void finish_replacements_at_exit();

// A new replacement for host with its temporary file open for update, or -1.
int start_replacement(const char* host, FILE** f) {
    int k = 0;
    while (k < OS9_PATHS && replacements[k].in_use) k++;
    if (k == OS9_PATHS) return -1;
    std::string temp;
    *f = create_replacement(host, &temp);
    if (!*f) {
        log_nvram_failure("creating it", host, replace_failure_reason());
        return -1;
    }
    std::setvbuf(*f, nullptr, _IONBF, 0);
    replacements[k] = nvram_replacement{true, false, false, host, temp, 0};
    if (!finish_at_exit_registered) {
        finish_at_exit_registered = true;
        std::atexit(finish_replacements_at_exit);
    }
    return k;
}

// Opens the NVRAM host file of a path: a created file is written beside its host file
// until it is put in place, and the paths opened meanwhile read and write it there.
FILE* open_nvram_file(const char* host, bool create, bool update, uint32_t* replacing) {
    *replacing = 0;
    int k = replacement_of(host);
    if (!create) {
        const char* how = update ? "r+b" : "rb";
        if (k < 0) return nvram_open_host(host, how);
        FILE* f = nvram_open_host(replacements[k].temp.c_str(), how);
        if (f) *replacing = uint32_t(k + 1);
        return f;
    }
    // Something other than a file under the name is refused, as opening it would be.
    if (other_than_regular_file(host)) {
        log_nvram_failure("creating it", host, "not a regular file");
        return nullptr;
    }
    FILE* f = nullptr;
    if (k >= 0) {
        f = nvram_open_host(replacements[k].temp.c_str(), "w+b");
        if (f) replacements[k].failed = false;
        else log_nvram_failure("creating it", host, errno_text(errno));
    } else {
        k = start_replacement(host, &f);
    }
    if (f) *replacing = uint32_t(k + 1);
    return f;
}

uint32_t free_nvram() {
    namespace fs = std::filesystem;
    std::error_code ec;
    uint64_t sum = 0;
    for (fs::directory_iterator it(saves_dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        char lower[OS9_PATH_NAME];
        lower_copy(name.c_str(), lower, sizeof lower);
        if (!starts_with(lower, "nvr_") || std::strcmp(lower, "nvr_csd") == 0) continue;
        // A file being created counts as it is written, as if it stood under its name.
        if (replacement_of((std::string(saves_dir) + "/" + lower).c_str()) >= 0) continue;
        std::error_code size_ec;
        if (!it->is_regular_file(size_ec)) continue;
        uintmax_t size = it->file_size(size_ec);
        if (!size_ec) sum += size + NVRAM_FILE_OVERHEAD;
    }
    for (const nvram_replacement& r : replacements) {
        if (!r.in_use || r.dropped) continue;
        std::error_code size_ec;
        uintmax_t size = std::filesystem::file_size(r.temp, size_ec);
        if (!size_ec) sum += size + NVRAM_FILE_OVERHEAD;
    }
    return sum < NVRAM_SIZE ? uint32_t(NVRAM_SIZE - sum) : 0;
}

// An NVRAM path's file: its host file or the kernel's CSD lines.
bool has_file(const os9_path& p) { return p.host || p.kernel_csd; }

int file_getc(os9_path& p) {
    if (p.host) return std::fgetc(p.host);
    size_t size = 0;
    const char* text = os9_csd_text(&size);
    return p.csd_pos < size ? (unsigned char)text[p.csd_pos++] : EOF;
}

long file_tell(os9_path& p) { return p.host ? std::ftell(p.host) : long(p.csd_pos); }

long file_length(os9_path& p) {
    if (p.host) return file_size(p.host);
    size_t size = 0;
    os9_csd_text(&size);
    return long(size);
}

// Says once for a created file, and at every failure for one written in place, which file
// the disk refused and why. A created file that failed is not put in place.
void report_write_failure(const os9_path& path, int err) {
    if (path.replacing) {
        nvram_replacement& r = replacements[path.replacing - 1];
        if (r.failed) return;
        r.failed = true;
        r.failed_errno = err;
        log_nvram_failure("a write", r.target.c_str(), errno_text(err));
        return;
    }
    char host[1024];
    if (nvr_host_path(path.name, host, sizeof host) == 0) log_nvram_failure("a write", host, errno_text(err));
}

void zero_options(uint32_t addr) {
    for (uint32_t i = 0; i < 128; i++) guest_wb(addr + i, 0);
}

// A run-ahead pass is undone by a restore, but files in the saves folder are not: a call
// that would change an NVRAM file waits instead (the trap runs again), as F$Wait does, so
// only the real run changes the file.
bool nvram_change_waits(const char* name) {
    char lower[OS9_PATH_NAME];
    lower_copy(name, lower, sizeof lower);
    return speculative && starts_with(lower, "/nvr");
}

// os9_path_release; 0, or the guest's error for a created NVRAM file that was not put in place.
uint32_t release_path(int i) {
    if (i < 0 || i >= OS9_PATHS) return 0;
    os9_path& path = os9_paths[i];
    int replacement = int(path.replacing) - 1;
    path.replacing = 0;
    bool shared = false;
    for (int j = 0; j < OS9_PATHS; j++) {
        if (j == i || os9_paths[j].type != path.type) continue;
        if (path.type == PATH_CD_FILE && os9_paths[j].cdfm_handle == path.cdfm_handle) shared = true;
        if (path.host && os9_paths[j].host == path.host) shared = true;
    }
    if (shared) return 0;
    if (path.type == PATH_CD_FILE) cdfm_close(path.cdfm_handle);
    if (path.host) std::fclose(path.host);
    return replacement >= 0 ? settle_replacement(replacement) : 0;
}

// The program ends with NVRAM files still open: each is closed as the guest would, so
// what they hold is put in place. A twin that shares the file lets the last one close it.
void finish_replacements_at_exit() {
    for (int i = 0; i < OS9_PATHS; i++) {
        if (!os9_paths[i].replacing) continue;
        release_path(i);
        os9_paths[i].host = nullptr;
    }
}

uint32_t io_open(bool create, uint32_t pc_after) {
    char name[OS9_PATH_NAME];
    guest_copy_name(cpu.a[0], name, sizeof name);
    if (create && nvram_change_waits(name)) return sys_block(pc_after);
    uint8_t mode = uint8_t(cpu.d[0]);
    int32_t r = os9_open_path(name, mode, create);
    log_msg(1, "I$%s '%s' mode %x -> %d", create ? "Create" : "Open", name, mode, r);
    if (r < 0) return fail(uint32_t(-r), pc_after);
    cpu.d[0] = uint32_t(r);
    cpu.a[0] = guest_skip_name(cpu.a[0]);
    return ok(pc_after);
}

uint32_t io_dup(uint32_t pc_after) {
    int src = open_path_of(cpu.d[0]);
    if (src < 0) return fail(E_BPNUM, pc_after);
    int slot = lowest_free_slot();
    if (slot < 0) return fail(E_PTHFUL, pc_after);
    os9_paths[slot] = os9_paths[src];
    cpu.d[0] = uint32_t(slot);
    return ok(pc_after);
}

uint32_t io_close(uint32_t pc_after) {
    int p = open_path_of(cpu.d[0]);
    if (p < 0) return fail(E_BPNUM, pc_after);
    // Closing a created NVRAM file puts it in place, which only the real run may do.
    if (speculative && os9_paths[p].replacing) return sys_block(pc_after);
    uint32_t err = release_path(p);
    if (p >= 3)
        clear_path(p);
    else
        os9_paths[p].host = nullptr;
    // The new contents did not replace the file: the guest hears of it as of a write.
    return result(err, pc_after);
}

uint32_t io_seek(uint32_t pc_after) {
    uint32_t p = cpu.d[0] & 0xFFFF;
    if (p >= uint32_t(OS9_PATHS)) return fail(E_BPNUM, pc_after);
    os9_path& path = os9_paths[p];
    if (path.type == PATH_CD_FILE) return result(cdfm_seek(path.cdfm_handle, cpu.d[1]), pc_after);
    if (path.type == PATH_NVRAM && has_file(path)) {
        // Nothing lies beyond the NVRAM's 8192 bytes.
        if (cpu.d[1] > NVRAM_SIZE) return fail(E_FULL, pc_after);
        if (path.host) std::fseek(path.host, long(cpu.d[1]), SEEK_SET);
        else path.csd_pos = cpu.d[1];
    }
    return ok(pc_after);
}

uint32_t io_read(bool line, uint32_t pc_after) {
    int p = open_path_of(cpu.d[0]);
    if (p < 0) return fail(E_BPNUM, pc_after);
    os9_path& path = os9_paths[p];
    if (path.type == PATH_CD_FILE) {
        uint32_t bytes = 0;
        uint32_t err = cdfm_read(path.cdfm_handle, cpu.a[0], cpu.d[1], &bytes);
        if (err) return fail(err, pc_after);
        cpu.d[1] = bytes;
        return ok(pc_after);
    }
    if (path.type != PATH_NVRAM || !has_file(path)) return fail(E_EOF, pc_after);
    uint32_t count = cpu.d[1];
    if (count == 0) {
        cpu.d[1] = 0;
        return ok(pc_after);
    }
    if (path.host) settle(path.host);
    uint32_t n = 0;
    while (n < count) {
        int c = file_getc(path);
        if (c == EOF) break;
        guest_wb(cpu.a[0] + n, uint32_t(c));
        n++;
        if (line && c == 0x0D) break;
    }
    if (n == 0) return fail(E_EOF, pc_after);
    cpu.d[1] = n;
    return ok(pc_after);
}

uint32_t io_write(bool line, uint32_t pc_after) {
    int p = open_path_of(cpu.d[0]);
    if (p < 0) return fail(E_BPNUM, pc_after);
    os9_path& path = os9_paths[p];
    uint32_t count = cpu.d[1];
    if (path.type == PATH_NVRAM && has_file(path)) {
        if (speculative) return sys_block(pc_after);
        // The kernel's CSD lines are read-only.
        if (!path.host) return fail(E_WRITE, pc_after);
        settle(path.host);
        // A write that would reach past the NVRAM's 8192 bytes writes nothing.
        uint8_t bytes[NVRAM_SIZE];
        uint32_t n = 0;
        while (n < count && n <= NVRAM_SIZE) {
            uint8_t c = guest_rb(cpu.a[0] + n);
            if (n < NVRAM_SIZE) bytes[n] = c;
            n++;
            if (line && c == 0x0D) break;
        }
        long at = std::ftell(path.host);
        if (n > 0 && (at < 0 || uint64_t(at) + n > NVRAM_SIZE)) return fail(E_FULL, pc_after);
        // A write the disk refuses is the game's to see: no count, and the position back
        // where it was, so that trying again writes the same place.
        errno = 0;
        bool written = nvram_write_ops.write(bytes, n, path.host) == n;
        int err = errno;
        if (written && nvram_write_ops.flush(path.host) != 0) {
            written = false;
            err = errno;
        }
        if (!written) {
            std::clearerr(path.host);
            std::fseek(path.host, at, SEEK_SET);
            report_write_failure(path, err);
            return fail(write_error(err), pc_after);
        }
        cpu.d[1] = n;
        return ok(pc_after);
    }
    if (path.type == PATH_CONSOLE) {
        char text[512];
        uint32_t n = 0;
        while (n < count && n < sizeof text - 1) {
            uint8_t c = guest_rb(cpu.a[0] + n);
            text[n++] = c == 0x0D ? '\n' : char(c);
            if (line && c == 0x0D) break;
        }
        text[n] = 0;
        log_msg(1, "[console] %s", text);
        cpu.d[1] = n;
        return ok(pc_after);
    }
    return ok(pc_after);
}

uint32_t io_delete(uint32_t pc_after) {
    char name[OS9_PATH_NAME];
    guest_copy_name(cpu.a[0], name, sizeof name);
    if (nvram_change_waits(name)) return sys_block(pc_after);
    log_msg(1, "I$Delete '%s'", name);
    char lower[OS9_PATH_NAME];
    lower_copy(name, lower, sizeof lower);
    char host[1024];
    if (!starts_with(lower, "/nvr/") || nvr_host_path(name, host, sizeof host) != 0) return fail(E_PNNF, pc_after);
    std::remove(host);
    // A file still being created under the name is gone with it when its paths close.
    for (int k; (k = replacement_of(host)) >= 0;) replacements[k].dropped = true;
    return ok(pc_after);
}

uint32_t io_setstt(uint32_t pc_after) {
    int p = open_path_of(cpu.d[0]);
    if (p < 0) return fail(E_BPNUM, pc_after);
    os9_path& path = os9_paths[p];
    uint32_t code = cpu.d[1] & 0xFFFF;
    switch (path.type) {
    case PATH_CD_FILE:
    case PATH_CD_AUDIO: {
        uint32_t err = path.type == PATH_CD_FILE ? cdfm_setstat(path.cdfm_handle, code) : audio_setstat(code);
        if (err) return fail(err, pc_after);
        ok(pc_after);
        return os9_delivery_check(pc_after);
    }
    case PATH_VIDEO:
        return result(video_setstat(code), pc_after);
    case PATH_POINTER:
        return result(ptr_setstat(code), pc_after);
    case PATH_NVRAM:
        if (code != 0 && code != 2) log_msg(1, "SetStt %x on nvr path", code);
        return ok(pc_after);
    default:
        return ok(pc_after);
    }
}

}  // namespace

nvram_write_calls nvram_write_ops = system_writes;

void nvram_write_reset() { nvram_write_ops = system_writes; }

FILE* nvram_open_host(const char* host, const char* mode) {
    FILE* f = open_regular_file(host, mode);
    if (f) std::setvbuf(f, nullptr, _IONBF, 0);
    return f;
}

int nvr_host_path(const char* guest_name, char* out, size_t out_size) {
    char lower[OS9_PATH_NAME];
    lower_copy(guest_name, lower, sizeof lower);
    const char* part = lower;
    if (starts_with(part, "/nvr")) part += 4;
    if (*part == '/') part++;
    // One name component inside the saves folder, nothing that climbs out of it.
    if (!*part || std::strchr(part, '/') || std::strchr(part, '\\') || std::strcmp(part, "..") == 0) return -1;
    int n = std::snprintf(out, out_size, "%s/nvr_%s", saves_dir, part);
    return n > 0 && size_t(n) < out_size ? 0 : -1;
}

void os9_path_release(int i) { release_path(i); }

FILE* nvram_reopen(const char* host, uint32_t* replacing) {
    FILE* f = open_nvram_file(host, false, true, replacing);
    return f ? f : open_nvram_file(host, false, false, replacing);
}

void nvram_settle_replacements() {
    for (int k = 0; k < OS9_PATHS; k++) settle_replacement(k);
}

void os9_paths_init() {
    for (int i = 0; i < OS9_PATHS; i++) {
        if (os9_paths[i].type != PATH_FREE) os9_path_release(i);
        clear_path(i);
    }
    for (int i = 0; i < 3; i++) os9_paths[i].type = PATH_CONSOLE;
}

int32_t os9_open_path(const char* name, uint8_t mode, bool create) {
    char lower[OS9_PATH_NAME];
    lower_copy(name, lower, sizeof lower);
    int slot = lowest_free_slot();
    if (slot < 0) return -int32_t(E_PTHFUL);
    clear_path(slot);
    os9_path& path = os9_paths[slot];
    std::snprintf(path.name, sizeof path.name, "%s", name);

    struct prefix_row {
        const char* prefix;
        os9_path_type type;
    };
    static const prefix_row rows[] = {
        {"/nvr", PATH_NVRAM},      {"/vid", PATH_VIDEO},     {"/video", PATH_VIDEO},   {"/dev/vid", PATH_VIDEO},
        {"/ptr", PATH_POINTER},    {"/cdikeys", PATH_POINTER}, {"/pt", PATH_POINTER},  {"/ap", PATH_CD_AUDIO},
        {"/audio", PATH_CD_AUDIO}, {"/adpcm", PATH_CD_AUDIO}, {"/nil", PATH_NULL},     {"/term", PATH_NULL},
        {"/t1", PATH_NULL},        {"/kb", PATH_KEYBOARD},
    };
    for (const auto& row : rows) {
        if (!starts_with(lower, row.prefix)) continue;
        if (row.type == PATH_NVRAM) {
            const char* part = lower + 4;
            if (*part == '/') part++;
            if (*part && !create && !(mode & 2) && os9_csd_from_kernel && std::strcmp(part, "csd") == 0) {
                path.kernel_csd = 1;
            } else if (*part) {
                char host[1024];
                FILE* f = nvr_host_path(name, host, sizeof host) == 0
                              ? open_nvram_file(host, create, (mode & 2) != 0, &path.replacing)
                              : nullptr;
                if (!f) {
                    clear_path(slot);
                    return -int32_t(E_PNNF);
                }
                path.host = f;
            }
        }
        path.type = row.type;
        return slot;
    }

    const char* file = lower;
    if (starts_with(lower, "/cd")) {
        file = lower + 3;
        if (*file == '@') file++;
        if (*file == '/') file++;
        if (!*file) {
            path.type = PATH_CD_AUDIO;
            return slot;
        }
    } else if (lower[0] == '/') {
        log_msg(1, "I$Open of unknown device '%s'", name);
        clear_path(slot);
        return -int32_t(E_PNNF);
    }
    int32_t handle = cdfm_open(file);
    if (handle < 0) {
        clear_path(slot);
        return -int32_t(E_PNNF);
    }
    path.type = PATH_CD_FILE;
    path.cdfm_handle = uint32_t(handle);
    return slot;
}

uint32_t os9_getstt(uint32_t p, uint32_t pc_after) {
    p &= 0xFFFF;
    if (p >= uint32_t(OS9_PATHS) || os9_paths[p].type == PATH_FREE) return fail(E_BPNUM, pc_after);
    os9_path& path = os9_paths[p];
    uint32_t code = cpu.d[1] & 0xFFFF;
    switch (path.type) {
    case PATH_CD_FILE:
        switch (code) {
        case 2: cpu.d[2] = cdfm_size(path.cdfm_handle); return ok(pc_after);
        case 5: cpu.d[2] = cdfm_position(path.cdfm_handle); return ok(pc_after);
        case 6:
            if (cdfm_position(path.cdfm_handle) >= cdfm_size(path.cdfm_handle)) return fail(E_EOF, pc_after);
            cpu.d[1] = 0;
            return ok(pc_after);
        default: return result(cdfm_getstat(code), pc_after);
        }
    case PATH_NVRAM:
        if (code == 0) {
            zero_options(cpu.a[0]);
            return ok(pc_after);
        }
        if (code == 0x43) {
            cpu.d[2] = free_nvram();
            return ok(pc_after);
        }
        if (has_file(path) && (code == 2 || code == 5 || code == 6)) {
            long pos = file_tell(path), size = file_length(path);
            if (code == 2) cpu.d[2] = uint32_t(size);
            if (code == 5) cpu.d[2] = uint32_t(pos);
            if (code == 6 && pos >= size) return fail(E_EOF, pc_after);
            return ok(pc_after);
        }
        log_msg(1, "GetStt %x on nvr path", code);
        return fail(E_UNKSVC, pc_after);
    case PATH_VIDEO: return result(ucm_getstat(code), pc_after);
    case PATH_POINTER: return result(ptr_getstat(code), pc_after);
    case PATH_CD_AUDIO: return result(audio_getstat(code), pc_after);
    case PATH_CONSOLE:
    case PATH_NULL:
    case PATH_KEYBOARD:
        if (code == 0) {
            zero_options(cpu.a[0]);
            return ok(pc_after);
        }
        return fail(code == 1 ? E_NOTRDY : E_UNKSVC, pc_after);
    default: return fail(E_UNKSVC, pc_after);
    }
}

uint32_t os9_io_call(uint16_t code, uint32_t pc_after) {
    switch (code) {
    case 0x82: return io_dup(pc_after);
    case 0x83: return io_open(true, pc_after);
    case 0x84: return io_open(false, pc_after);
    case 0x87: return io_delete(pc_after);
    case 0x88: return io_seek(pc_after);
    case 0x89: return io_read(false, pc_after);
    case 0x8a: return io_write(false, pc_after);
    case 0x8b: return io_read(true, pc_after);
    case 0x8c: return io_write(true, pc_after);
    case 0x8d: return os9_getstt(cpu.d[0], pc_after);
    case 0x8e: return io_setstt(pc_after);
    case 0x8f: return io_close(pc_after);
    default: return fail(E_UNKSVC, pc_after);  // the dispatcher reports unknown calls itself
    }
}
