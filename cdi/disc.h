// The disc image: finding and checking it, its CD-i directory, whole files and raw sectors.
#pragma once
#include <cstddef>
#include <cstdint>

struct disc_file_entry {
    char name[32];
    uint32_t lsn;
    uint32_t size;
    uint8_t fnum;
    uint16_t attr;
};

int locate_disc_image(const char* path, char* out, size_t out_size);
int disc_image_is_cdi(const char* path);
int find_disc_image(const char* folder, char* out, size_t out_size);
// Opens the image (replacing one opened before), checks the label and reads the directory;
// a damaged directory is refused with a logged reason.
int disc_open(const char* path);
const disc_file_entry* disc_file_find(const char* name);
const disc_file_entry* disc_file_at(int index);
int disc_file_count();
// A new host buffer (free() it) of ceil(size / 2048) * 2048 + 1 bytes; -1 (nothing
// allocated) when the file's sectors lie past the end of the image.
int disc_read_file(const disc_file_entry* entry, uint8_t** out, uint32_t* size);
// 0, or -1 with the buffer zero-filled when the sector is not wholly inside the image.
int disc_read_raw_sector(uint32_t lsn, uint8_t* buf2352);
