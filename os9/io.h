// OS-9 I/O paths: device names, the 32 path descriptors, NVRAM files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The I$ calls (codes 0x80-0x8f): reads the guest registers, sets C and D1.w on error,
// returns the pc to continue at (pc_after, or a signal handler after I$SetStt).
uint32_t os9_io_call(uint16_t code, uint32_t pc_after);
// Paths 0-2 as console paths, every other path free (open NVRAM files are closed).
void os9_paths_init();
// Path number 3-31, or -200 (no free path) or -216 (unknown device, missing file).
int32_t os9_open_path(const char* name, uint8_t mode, bool create);
uint32_t os9_getstt(uint32_t path, uint32_t pc_after);

constexpr int OS9_PATHS = 32;
constexpr size_t OS9_PATH_NAME = 128;

enum os9_path_type : uint32_t {
    PATH_FREE = 0,
    PATH_CONSOLE = 1,
    PATH_CD_FILE = 2,
    PATH_NVRAM = 3,  // an NVRAM file, or the NVRAM device itself when host is null
    PATH_VIDEO = 4,
    PATH_POINTER = 5,
    PATH_CD_AUDIO = 6,
    PATH_NULL = 7,
    PATH_KEYBOARD = 8,
};

// One path descriptor. Paths made by I$Dup share the cdfm handle and the host file with
// their twin; the handle and the file are closed when the last path that holds them closes.
struct os9_path {
    uint32_t type;
    uint32_t cdfm_handle;
    FILE* host;               // NVRAM host file, or null
    // 1 + the index of the created NVRAM file that host writes on its way to its host
    // file, or 0 when host is that file itself.
    uint32_t replacing;
    char name[OS9_PATH_NAME];  // as the guest opened it
    // "/nvr/csd" read from the kernel's own lines (host null), and the position in them.
    uint32_t kernel_csd;
    uint32_t csd_pos;
};
extern os9_path os9_paths[OS9_PATHS];

// The CSD text that the kernel writes to "nvr_csd" at start-up. When that file cannot be
// written or read back whole, opening "/nvr/csd" for reading gives these lines instead.
const char* os9_csd_text(size_t* size);
extern bool os9_csd_from_kernel;

// Opens the host file of an NVRAM path (a regular file only), unbuffered, so that a write
// the disk refuses leaves nothing behind to reach the file later.
FILE* nvram_open_host(const char* host, const char* mode);
// The host writes of NVRAM files; tests swap them for a full disk or a failing one.
// Both set errno when they fail.
struct nvram_write_calls {
    // Writes size bytes; returns how many were written.
    size_t (*write)(const void* data, size_t size, FILE* f);
    // 0 or EOF.
    int (*flush)(FILE* f);
};
extern nvram_write_calls nvram_write_ops;
// Puts the system's own calls back.
void nvram_write_reset();

// Closes what path i holds (cdfm handle, host file) unless another path shares it; the
// record itself is left as it is. The last path on a created NVRAM file puts it in place.
void os9_path_release(int i);
// Opens an NVRAM path's file again after a snapshot restore, for update or else for
// reading: a created file still on its way is opened where it is written. Sets replacing.
FILE* nvram_reopen(const char* host, uint32_t* replacing);
// Puts in place the created NVRAM files that no path holds any more.
void nvram_settle_replacements();
// The host file "%s/nvr_%s" of a guest NVRAM name ("/nvr/NAME" or "/nvr" and one
// following '/' optional): the name lower-cased, which must be one file-name component.
// Returns 0 with the path in out, or -1 for an empty or refused name.
int nvr_host_path(const char* guest_name, char* out, size_t out_size);
