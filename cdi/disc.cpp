// The disc image: a .cue or .bin of raw 2352-byte Mode 2 sectors, its CD-i label and
// directory flattened into one file table, whole-file and raw-sector reads.
//
// The directory comes from the user's file, so nothing in it is trusted: every record must
// lie inside its sector, every directory inside the image, and the walk refuses loops and
// absurd nesting instead of recursing without end.
#include "cdi/disc.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/host_file.h"
#include "runtime/paths.h"
#include "runtime/log.h"
#include "runtime/folders.h"

namespace {

constexpr uint32_t RAW_SECTOR = 2352;
// In a raw Mode 2 Form 1 sector, 12 sync bytes, 4 header bytes and 8 subheader bytes come before
// the 2048 bytes of user data.
constexpr uint32_t USER_OFFSET = 24;
constexpr uint32_t USER_SIZE = 2048;
// Sector 16 starts at 16 * 2352 = 37,632; 24 more bytes reach its user data and 1 more steps over
// the descriptor's type byte to the identifier.
constexpr long CDI_LABEL_OFFSET = 16 * RAW_SECTOR + USER_OFFSET + 1;  // 37,657
constexpr int MAX_FILES = 64;
constexpr int MAX_DEPTH = 32;
constexpr int MAX_DIRS = 256;

constexpr char SEP = PATH_SEPARATOR;

FILE* disc_image;
// Rounded up, so a cut last sector counts here even though read_sector gets fewer than 2352 bytes
// from it.
uint64_t image_sectors;  // sectors that start inside the image
disc_file_entry file_table[MAX_FILES];
int file_count;

// Directory walk state: the directories already entered, and the first fault found.
uint32_t dirs_seen[MAX_DIRS];
// This count and damage[0] must be zero before a walk starts; disc_open clears both.
int dirs_seen_count;
char damage[160];

// Uses the 64-bit seek of each platform, because the long that plain fseek takes is only 32 bits
// wide on Windows.
int seek_to(FILE* f, uint64_t off) {
#ifdef _WIN32
    return _fseeki64(f, int64_t(off), SEEK_SET);
#else
    return fseeko(f, off_t(off), SEEK_SET);
#endif
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Reads raw sector lsn; bytes beyond the end of the image read as zero. Returns bytes read.
size_t read_sector(uint32_t lsn, uint8_t* buf) {
    size_t got = 0;
    // The sector number is widened before the multiplication: sector 2,000,000 starts at byte
    // 4,704,000,000, which does not fit in 32 bits.
    if (disc_image && seek_to(disc_image, uint64_t(lsn) * RAW_SECTOR) == 0)
        got = std::fread(buf, 1, RAW_SECTOR, disc_image);
    if (got < RAW_SECTOR) std::memset(buf + got, 0, RAW_SECTOR - got);
    return got;
}

bool ends_with_nocase(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower((unsigned char)s[s.size() - n + i]) != std::tolower((unsigned char)tail[i])) return false;
    return true;
}

void copy_out(const std::string& s, char* out, size_t out_size) {
    if (!out || out_size == 0) return;
    std::snprintf(out, out_size, "%s", s.c_str());
}

// Records why the walk failed and returns false, so that a check can report and give up in one
// return statement.
__attribute__((format(printf, 1, 2))) bool damaged(const char* fmt, ...) {
    // The first message is kept; a later one does not overwrite it.
    if (!damage[0]) {
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(damage, sizeof damage, fmt, ap);
        va_end(ap);
    }
    return false;
}

bool equal_nocase(const char* a, const char* b) {
    for (; *a && *b; a++, b++)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
    // The loop stops at the end of the shorter string, so this is true only when both ended
    // together: "abc" does not match "abcd".
    return *a == *b;
}

// One directory and, depth first, its subdirectories. False when the directory is damaged.
bool scan_directory(uint32_t first, uint32_t size, int depth) {
    if (depth > MAX_DEPTH) return damaged("directories nested deeper than %d levels (sector %u)", MAX_DEPTH, first);
    // A directory is known by its first sector, so entering the same one twice is refused, whether
    // it is its own ancestor or is merely listed in two places.
    for (int i = 0; i < dirs_seen_count; i++)
        if (dirs_seen[i] == first) return damaged("directory loop at sector %u", first);
    if (dirs_seen_count == MAX_DIRS) return damaged("more than %d directories (sector %u)", MAX_DIRS, first);
    dirs_seen[dirs_seen_count++] = first;

    // Widened so that rounding up cannot wrap for a size near 4 GB; a size of 2049 bytes gives 2
    // sectors.
    uint64_t sectors = (uint64_t(size) + USER_SIZE - 1) / USER_SIZE;
    if (uint64_t(first) + sectors > image_sectors)
        return damaged("directory at sector %u runs past the end of the image (%u bytes)", first, size);

    uint8_t raw[RAW_SECTOR];
    for (uint64_t s = 0; s < sectors; s++) {
        uint32_t lsn = uint32_t(first + s);
        read_sector(lsn, raw);
        const uint8_t* u = raw + USER_OFFSET;
        uint32_t pos = 0;
        // Records do not cross sectors. A zero length byte ends the records of this sector, and
        // the walk goes on at the start of the next one.
        while (pos < USER_SIZE && u[pos] != 0) {
            const uint8_t* r = u + pos;
            uint32_t len = r[0];
            // A record has 33 fixed bytes and at least one name byte, hence 34. The second test
            // keeps the reads below inside the sector's user data.
            if (len < 34 || pos + len > USER_SIZE)
                return damaged("directory record at sector %u offset %u has a bad length", lsn, pos);
            uint32_t name_len = r[32];
            if (name_len == 0 || 33 + name_len > len)
                return damaged("directory record at sector %u offset %u has a bad name length", lsn, pos);
            // Advanced before the branches below, since each continue would otherwise meet the
            // same record again.
            pos += len;
            // Following these entries would lead back to this directory or its parent, which the
            // loop check above would report as damage.
            if (name_len == 1 && r[33] <= 1) continue;  // "." and ".."

            // The system area starts at an even offset, so a name of even length is followed by a
            // pad byte. An 8-character name puts it at 42, the attributes at 46 and 47 and the
            // file number at 50.
            uint32_t sys = (name_len & 1) ? 33 + name_len : 34 + name_len;
            // A record too short to hold the attributes or the file number gets 0 for them, and so
            // counts as a plain file.
            uint16_t attr = len >= sys + 6 ? uint16_t(r[sys + 4] << 8 | r[sys + 5]) : 0;
            uint8_t fnum = len >= sys + 9 ? r[sys + 8] : 0;
            // These fields are stored in both byte orders, little-endian first; offsets 6 and 14
            // are the big-endian halves.
            uint32_t entry_lsn = be32(r + 6), entry_size = be32(r + 14);
            if (attr & 0x8000) {
                // A fault below ends the whole walk; its message is already in damage.
                if (!scan_directory(entry_lsn, entry_size, depth + 1)) return false;
                continue;
            }
            // The file buffer is the size rounded up to whole sectors plus one byte.
            if (entry_size > 0xFFFFFFFFu - USER_SIZE)
                return damaged("file at sector %u has an impossible size %u", entry_lsn, entry_size);
            // Files past the table's 64 are dropped without an error, but the walk goes on, so
            // directories after them are still checked.
            if (file_count >= MAX_FILES) continue;
            disc_file_entry& e = file_table[file_count++];
            std::memset(&e, 0, sizeof e);
            // At most 31 characters are copied, and the memset above leaves the terminating zero.
            // Longer names are cut, and lookups compare with the cut form.
            std::memcpy(e.name, r + 33, std::min<uint32_t>(name_len, sizeof e.name - 1));
            e.lsn = entry_lsn;
            e.size = entry_size;
            e.fnum = fnum;
            e.attr = attr;
        }
    }
    return true;
}

}  // namespace

namespace {
// Why a file is not a CD-i image, or null when it is one.
const char* not_cdi_because(const char* path) {
    bool not_regular = false;
    FILE* f = open_regular_file(path, "rb", &not_regular);
    if (!f) return not_regular ? "it is not a regular file" : "it cannot be opened";
    char id[5] = {};
    bool whole = seek_to(f, CDI_LABEL_OFFSET) == 0 && std::fread(id, 1, 5, f) == 5;
    std::fclose(f);
    if (!whole) return "it is too short to hold a disc label";
    return std::memcmp(id, "CD-I ", 5) == 0 ? nullptr : "its sector 16 holds no CD-I label";
}

// A CD-i image passes; any other candidate is logged with the reason (sheet: the .cue that
// named it, or null). A path longer than the caller's buffer would be opened cut, so it is
// refused whole.
bool candidate_is_cdi(const std::string& path, const char* sheet, size_t out_size) {
    if (path.size() >= out_size) {
        log_msg(1, "disc candidate refused: its path is %zu characters long, more than the %zu that fit (%.200s...)",
                path.size(), out_size ? out_size - 1 : 0, path.c_str());
        return false;
    }
    const char* why = not_cdi_because(path.c_str());
    if (!why) return true;
    if (sheet)
        log_msg(1, "disc candidate %s refused: the image %s it names is no CD-i image (%s)", sheet, path.c_str(), why);
    else
        log_msg(1, "disc candidate %s refused: no CD-i image (%s)", path.c_str(), why);
    return false;
}
}  // namespace

// Gives 0 for a null path and logs nothing, unlike candidate_is_cdi.
int disc_image_is_cdi(const char* path) { return path && !not_cdi_because(path) ? 1 : 0; }

int find_disc_image(const char* folder, char* out, size_t out_size) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> names;
    // A folder that is missing or unreadable sets ec, which leaves the list empty and gives -1
    // without a log line.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (ends_with_nocase(name, ".bin") && it->is_regular_file(ec)) names.push_back(name);
    }
    // Sorted, so that which of several images wins does not depend on the file system.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        std::string p = std::string(folder) + SEP + name;
        if (candidate_is_cdi(p, nullptr, out_size)) {
            copy_out(p, out, out_size);
            return 0;
        }
    }
    return -1;
}

// With a path, only that file or the image its sheet names is tried, and out receives the
// candidate even when the result is -1. Without one, the folders are searched and out is written
// only on success.
int locate_disc_image(const char* path, char* out, size_t out_size) {
    if (path) {
        std::string candidate = path;
        const bool sheet = candidate.size() >= 5 && ends_with_nocase(candidate, ".cue");
        bool named = false;  // the sheet named an image
        if (sheet) {
            bool not_regular = false;
            FILE* cue = open_regular_file(path, "r", &not_regular);
            if (!cue) {
                log_msg(1, "disc candidate %s refused: the sheet %s", path,
                        not_regular ? "is not a regular file" : "cannot be opened");
            } else {
                char line[512];
                while (std::fgets(line, sizeof line, cue)) {
                    // The first FILE line with a quoted name decides. The word must start the
                    // line, and a FILE line without two quotes is passed over.
                    if (std::strncmp(line, "FILE", 4) != 0) continue;
                    char* q1 = std::strchr(line, '"');
                    char* q2 = q1 ? std::strchr(q1 + 1, '"') : nullptr;
                    if (!q2) continue;
                    std::string name(q1 + 1, q2);
                    size_t cut = candidate.find_last_of("/\\");
                    // The name is taken relative to the sheet's own folder: "games/a.cue" naming
                    // "b.bin" gives "games/b.bin".
                    candidate = cut == std::string::npos ? name : candidate.substr(0, cut + 1) + name;
                    named = true;
                    break;
                }
                std::fclose(cue);
                if (!named) log_msg(1, "disc candidate %s refused: the sheet names no image in a FILE line", path);
            }
        }
        // When no image was named, candidate is still the path of the sheet itself, and that file
        // is then tested for a label.
        copy_out(candidate, out, out_size);
        // A sheet that named nothing has been reported already.
        if (sheet && !named) return candidate.size() < out_size && disc_image_is_cdi(candidate.c_str()) ? 0 : -1;
        return candidate_is_cdi(candidate, named ? path : nullptr, out_size) ? 0 : -1;
    }
    const char* starts[2] = {".", exe_dir};
    for (const char* start : starts) {
        std::string folder = start;
        // Round 0 looks in the start folder and each later round one level higher, up to four
        // levels, with the "rom" subfolder tried before the folder itself.
        for (int round = 0; round < 5; round++) {
            std::string rom = folder + SEP + "rom";
            if (find_disc_image(rom.c_str(), out, out_size) == 0) return 0;
            if (find_disc_image(folder.c_str(), out, out_size) == 0) return 0;
            if (folder.size() < 597) folder += std::string(1, SEP) + "..";
        }
    }
    log_msg(1, "disc search: no CD-i image from the working folder or the program folder");
    return -1;
}

// The old image and its table go first, so after a failed open no lookup can find a file of the
// earlier disc.
int disc_open(const char* path) {
    if (disc_image) std::fclose(disc_image);
    disc_image = nullptr;
    file_count = 0;
    image_sectors = 0;
    FILE* f = open_regular_file(path, "rb");
    if (!f) return -1;
    disc_image = f;
    if (std::fseek(f, 0, SEEK_END) == 0) {
#ifdef _WIN32
        int64_t bytes = _ftelli64(f);
#else
        int64_t bytes = ftello(f);
#endif
        if (bytes > 0) image_sectors = (uint64_t(bytes) + RAW_SECTOR - 1) / RAW_SECTOR;
    }

    uint8_t raw[RAW_SECTOR];
    // The same buffer serves three reads in a row, so each value must be taken out of it before
    // the next read: label sector, path table, root directory.
    read_sector(16, raw);
    if (std::memcmp(raw + USER_OFFSET + 1, "CD-I ", 5) != 0) {
        log_msg(1, "not a CD-i disc");
        return -1;
    }
    // Offset 148 of the descriptor holds the location of the big-endian path table.
    uint32_t path_table = be32(raw + USER_OFFSET + 148);
    read_sector(path_table, raw);
    // The first path table record is the root directory, with its start sector at offset 2.
    uint32_t root = be32(raw + USER_OFFSET + 2);
    read_sector(root, raw);
    // The root's first record describes the root itself, so the size field of that record is the
    // size of the whole directory.
    uint32_t root_size = be32(raw + USER_OFFSET + 14);

    dirs_seen_count = 0;
    damage[0] = 0;
    if (!scan_directory(root, root_size, 0)) {
        log_msg(1, "damaged CD-i directory: %s", damage);
        // Entries gathered before the fault are discarded, so a damaged directory never leaves a
        // partial table.
        file_count = 0;
        return -1;
    }
    for (int i = 0; i < file_count; i++) {
        const disc_file_entry& e = file_table[i];
        log_msg(1, "disc: %-14s lsn %6u size %9u fnum %u", e.name, e.lsn, e.size, e.fnum);
    }
    return 0;
}

// Subdirectories are flattened into the table, so of two files with the same name the one met
// first in the walk is returned. The pointer leads into the table, which the next disc_open
// refills.
const disc_file_entry* disc_file_find(const char* name) {
    if (!name) return nullptr;
    for (int i = 0; i < file_count; i++)
        if (equal_nocase(file_table[i].name, name)) return &file_table[i];
    return nullptr;
}

const disc_file_entry* disc_file_at(int index) {
    return index >= 0 && index < file_count ? &file_table[index] : nullptr;
}

int disc_file_count() { return file_count; }

int disc_read_file(const disc_file_entry* entry, uint8_t** out, uint32_t* size) {
    *out = nullptr;
    *size = 0;
    if (!entry) return -1;
    uint64_t sectors = (uint64_t(entry->size) + USER_SIZE - 1) / USER_SIZE;
    // A file whose sectors are not in the image is a damaged or truncated image, not zeros.
    if (uint64_t(entry->lsn) + sectors > image_sectors) {
        log_msg(1, "disc: file '%s' (lsn %u, %u bytes) lies past the end of the image", entry->name, entry->lsn,
                entry->size);
        return -1;
    }
    // A size of 5000 bytes takes 3 sectors and a buffer of 6145 bytes. The extra byte stays zero
    // after the data, and an empty file still gets a buffer of one byte.
    uint8_t* buf = static_cast<uint8_t*>(std::calloc(size_t(sectors * USER_SIZE + 1), 1));
    if (!buf) return -1;
    uint8_t raw[RAW_SECTOR];
    for (uint64_t i = 0; i < sectors; i++) {
        read_sector(uint32_t(entry->lsn + i), raw);
        std::memcpy(buf + i * USER_SIZE, raw + USER_OFFSET, USER_SIZE);
    }
    *out = buf;
    *size = entry->size;
    return 0;
}

int disc_read_raw_sector(uint32_t lsn, uint8_t* buf2352) {
    if (read_sector(lsn, buf2352) == RAW_SECTOR) return 0;
    // read_sector keeps the bytes it did get from a cut sector, so the whole buffer is cleared to
    // leave no partial sector behind.
    std::memset(buf2352, 0, RAW_SECTOR);
    return -1;
}
