// Builds synthetic CD-i disc images for tests: raw 2352-byte Mode 2 sectors with sync,
// header and subheader, the disc label at sector 16, a path table, directories with
// system-use fields, data files and real-time files of hand-made sectors, and .cue sheets.
//
// Layout of a built image (all numbers on the disc big-endian):
//   sectors 0-15   empty Mode 2 sectors
//   sector 16      disc label: record type 1, "CD-I " at user bytes 1-5, path table lsn at 148-151
//   sector 17      label terminator (type 0xFF, "CD-I ")
//   sector 18      path table, one record per directory, root first
//   sectors 19..   the directories, in creation order, each as many sectors as its records need
//   then           the files, in creation order, each a contiguous run of sectors
//
// Every directory starts with its "." (name byte 0x00) and ".." (0x01) records; the root's
// "." record carries the root size. Records never straddle a sector. Each record holds the
// 10-byte system-use field: owner (4), attributes (2, bit 15 = directory), reserved (2),
// file number (1), reserved (1). EDC/ECC bytes are left zero.
//
// Example:
//   bztest::disc_builder b;
//   int sub = b.add_dir(b.root(), "CMDS");
//   b.add_file(sub, "cdi_brimble", module_bytes);
//   b.add_rt_file(b.root(), "intro.rtf", {
//       bztest::rt_sector::video(1, frame0),
//       bztest::rt_sector::audio(0, sound0, bztest::SM_EOR | bztest::SM_EOF)}, {.fnum = 1});
//   b.write(dir + "/game.bin");
//   bztest::write_cue(dir + "/game.cue", "game.bin");
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bztest {

constexpr size_t RAW_SECTOR = 2352;
constexpr size_t USER_DATA = 24;  // offset of the user data in a raw sector
constexpr uint32_t LABEL_LSN = 16;

// Submode bits of the subheader.
constexpr uint8_t SM_EOR = 0x01, SM_VIDEO = 0x02, SM_AUDIO = 0x04, SM_DATA = 0x08, SM_TRIGGER = 0x10,
                  SM_FORM2 = 0x20, SM_EOF = 0x80;

// Attribute bits of a directory record.
constexpr uint16_t ATTR_DIR = 0x8000, ATTR_READ = 0x0555, ATTR_INTERLEAVED = 0x1000;

// One sector of a real-time file: its subheader and user data (at most 2324 bytes, the
// rest zero). file_number -1 means the file number of the file that holds it.
struct rt_sector {
    int file_number = -1;
    uint8_t channel = 0;
    uint8_t submode = SM_DATA;
    uint8_t coding = 0;
    std::vector<uint8_t> data;

    // Form 2 video (submode video|form2|extra) / audio (audio|form2|extra) / form 1 data.
    static rt_sector video(uint8_t channel, std::vector<uint8_t> data, uint8_t extra = 0, uint8_t coding = 0);
    static rt_sector audio(uint8_t channel, std::vector<uint8_t> data, uint8_t extra = 0, uint8_t coding = 0);
    static rt_sector data_sector(uint8_t channel, std::vector<uint8_t> data, uint8_t extra = 0);
};

// What goes into a directory record beside the name, lsn and size.
struct entry_options {
    uint8_t fnum = 0;
    int attr = -1;             // -1: ATTR_READ for files, ATTR_DIR | ATTR_READ for directories
    int system_use = 10;       // bytes of the system-use field kept in the record (0-10)
    int64_t size = -1;         // -1: the real size; otherwise the (possibly lying) recorded size
};

class disc_builder {
public:
    disc_builder();

    // Node ids: 0 is the root directory.
    int root() const { return 0; }
    int add_dir(int parent, const std::string& name, const entry_options& opt = {});
    // A data file: form 1 sectors of 2048 bytes, submode data, the last one data|EOR|EOF;
    // the sectors carry opt.fnum as file number. Its size is contents.size().
    int add_file(int dir, const std::string& name, const std::vector<uint8_t>& contents, const entry_options& opt = {});
    // A real-time file of the given sectors, in order; its size is sectors * 2048.
    int add_rt_file(int dir, const std::string& name, const std::vector<rt_sector>& sectors,
                    const entry_options& opt = {});
    // Another record in dir for an existing node (same extent): interleaved files of one
    // run of sectors with different file numbers, or a directory that links to an ancestor.
    void add_link(int dir, const std::string& name, int node, const entry_options& opt = {});

    // Lays the disc out and returns the raw image; layout queries are valid afterwards.
    std::vector<uint8_t> build();
    // Builds and writes the image to path.
    void write(const std::string& path);

    uint32_t lsn(int node) const;
    uint32_t size(int node) const;
    // Byte offset in the image of the record of name in dir (after build).
    size_t record_pos(int dir, const std::string& name) const;

private:
    struct entry {
        std::string name;
        int node;
        entry_options opt;
    };
    struct node_rec {
        bool is_dir;
        std::vector<entry> entries;           // directories
        std::vector<rt_sector> sectors;       // files
        uint32_t byte_size = 0;               // files: the recorded size
        uint8_t fnum = 0;
        uint32_t lsn = 0, sectors_used = 0;
    };
    std::vector<node_rec> nodes_;
    std::vector<std::pair<std::string, size_t>> record_pos_;  // "dir/name" -> offset
    int add_node(node_rec n, int dir, const std::string& name, const entry_options& opt);
};

// Fills a raw sector: sync, header (BCD address of lsn + 150, mode 2), subheader twice, data.
void make_raw_sector(uint8_t* raw, uint32_t lsn, uint8_t fnum, uint8_t channel, uint8_t submode, uint8_t coding,
                     const uint8_t* data, size_t n);
// User data of sector lsn inside an image (for patching damage into a built disc).
uint8_t* user_data(std::vector<uint8_t>& image, uint32_t lsn);
void write_file(const std::string& path, const std::vector<uint8_t>& bytes);
// A one-track .cue sheet naming bin_name.
void write_cue(const std::string& cue_path, const std::string& bin_name);

}  // namespace bztest
