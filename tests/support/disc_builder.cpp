/*
 * Keeps a tree of directory and file nodes in memory and lays it out as one raw disc image. The
 * add calls only collect nodes and the records that point at them; build() then gives sectors to
 * the directories and after them to the files, and writes label, path table, directory records and
 * file sectors from those positions. A node's id is its index in nodes_, so nodes are appended and
 * never removed. Sector positions, directory sizes and record offsets come from the last build().
 */
#include "tests/support/disc_builder.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace bztest {

namespace {

constexpr size_t SECTOR_DATA = 2048;
constexpr uint32_t PATH_TABLE_LSN = 18;
constexpr uint32_t FIRST_DIR_LSN = 19;

void put_be32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}
void put_be16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }
uint8_t bcd(uint32_t v) { return uint8_t((v / 10) << 4 | (v % 10)); }

// Length of a directory record with a name of len bytes and sys bytes of system use.
size_t record_length(size_t name_len, int sys) {
    // System use starts on an even offset, so a name of even length gets a pad byte after it.
    // "CMDS" with 10 bytes gives 34 + 4 + 10 = 48, "cdi_brimble" gives 33 + 11 + 10 = 54. build()
    // works out the same start again when it writes the field, so the two must change together.
    size_t s = (name_len & 1) ? 33 + name_len : 34 + name_len;
    size_t n = sys > 0 ? s + size_t(sys) : 33 + name_len;
    return (n + 1) & ~size_t(1);
}

}  // namespace

rt_sector rt_sector::video(uint8_t channel, std::vector<uint8_t> data, uint8_t extra, uint8_t coding) {
    return rt_sector{-1, channel, uint8_t(SM_VIDEO | SM_FORM2 | extra), coding, std::move(data)};
}
rt_sector rt_sector::audio(uint8_t channel, std::vector<uint8_t> data, uint8_t extra, uint8_t coding) {
    return rt_sector{-1, channel, uint8_t(SM_AUDIO | SM_FORM2 | extra), coding, std::move(data)};
}
rt_sector rt_sector::data_sector(uint8_t channel, std::vector<uint8_t> data, uint8_t extra) {
    return rt_sector{-1, channel, uint8_t(SM_DATA | extra), 0, std::move(data)};
}

void make_raw_sector(uint8_t* raw, uint32_t lsn, uint8_t fnum, uint8_t channel, uint8_t submode, uint8_t coding,
                     const uint8_t* data, size_t n) {
    std::memset(raw, 0, RAW_SECTOR);
    // The sync pattern is a zero byte, ten 0xFF and another zero byte; the two zeros come from the
    // memset above.
    std::memset(raw + 1, 0xFF, 10);
    // The address is minutes, seconds and 75ths of a second: lsn 16 gives 166, which is written as
    // 00 02 16.
    uint32_t a = lsn + 150;
    raw[12] = bcd(a / (60 * 75));
    raw[13] = bcd(a / 75 % 60);
    raw[14] = bcd(a % 75);
    raw[15] = 2;
    for (int i = 0; i < 2; i++) {
        raw[16 + 4 * i] = fnum;
        raw[17 + 4 * i] = channel;
        raw[18 + 4 * i] = submode;
        raw[19 + 4 * i] = coding;
    }
    // Longer data is cut without an error. The most that fits ends at 24 + 2324 = 2348, so the
    // last four bytes of the sector stay zero. The test for zero below lets a caller pass a null
    // pointer for an empty sector.
    if (n > 2324) n = 2324;
    if (n) std::memcpy(raw + USER_DATA, data, n);
}

uint8_t* user_data(std::vector<uint8_t>& image, uint32_t lsn) {
    size_t off = size_t(lsn) * RAW_SECTOR + USER_DATA;
    // The test covers all 2048 bytes of user data, not just the first one. The returned pointer
    // goes into the vector's storage and is lost when that is resized.
    if (off + SECTOR_DATA > image.size()) throw std::out_of_range("user_data: sector outside the image");
    return image.data() + off;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write " + path);
    bool whole = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // A full disk shows at the write or only at the close; a cut image is no image.
    if (std::fclose(f) != 0 || !whole) throw std::runtime_error("cannot write the whole of " + path);
}

void write_cue(const std::string& cue_path, const std::string& bin_name) {
    std::string text = "FILE \"" + bin_name + "\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n";
    write_file(cue_path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The root has to be the first node: root() returns 0, and build() treats node 0 as the nameless
// directory that is its own parent.
disc_builder::disc_builder() { nodes_.push_back(node_rec{true, {}, {}, 0, 0, 0, 0}); }

int disc_builder::add_node(node_rec n, int dir, const std::string& name, const entry_options& opt) {
    if (dir < 0 || size_t(dir) >= nodes_.size() || !nodes_[size_t(dir)].is_dir)
        throw std::invalid_argument("disc_builder: not a directory");
    nodes_.push_back(std::move(n));
    int id = int(nodes_.size() - 1);
    // nodes_ is indexed afresh here because the push_back may have moved every node.
    nodes_[size_t(dir)].entries.push_back(entry{name, id, opt});
    return id;
}

int disc_builder::add_dir(int parent, const std::string& name, const entry_options& opt) {
    return add_node(node_rec{true, {}, {}, 0, opt.fnum, 0, 0}, parent, name, opt);
}

int disc_builder::add_file(int dir, const std::string& name, const std::vector<uint8_t>& contents,
                           const entry_options& opt) {
    node_rec n{false, {}, {}, uint32_t(contents.size()), opt.fnum, 0, 0};
    // Rounds up: 5000 bytes take three sectors of 2048, 2048 and 904 bytes. An empty file takes
    // none, so its lsn is the one the next file starts at.
    size_t count = (contents.size() + SECTOR_DATA - 1) / SECTOR_DATA;
    for (size_t i = 0; i < count; i++) {
        size_t len = std::min(SECTOR_DATA, contents.size() - i * SECTOR_DATA);
        rt_sector s{-1, 0, SM_DATA, 0,
                    std::vector<uint8_t>(contents.begin() + long(i * SECTOR_DATA),
                                         contents.begin() + long(i * SECTOR_DATA + len))};
        if (i + 1 == count) s.submode |= SM_EOR | SM_EOF;
        n.sectors.push_back(std::move(s));
    }
    return add_node(std::move(n), dir, name, opt);
}

int disc_builder::add_rt_file(int dir, const std::string& name, const std::vector<rt_sector>& sectors,
                              const entry_options& opt) {
    // Each sector counts as 2048 bytes even when it carries up to 2324, so three sectors record
    // 6144. Submodes are kept as given, so the caller marks EOR and EOF.
    node_rec n{false, {}, sectors, uint32_t(sectors.size() * SECTOR_DATA), opt.fnum, 0, 0};
    entry_options o = opt;
    if (o.attr < 0) o.attr = ATTR_READ | ATTR_INTERLEAVED;
    return add_node(std::move(n), dir, name, o);
}

void disc_builder::add_link(int dir, const std::string& name, int node, const entry_options& opt) {
    if (dir < 0 || size_t(dir) >= nodes_.size() || !nodes_[size_t(dir)].is_dir || node < 0 ||
        size_t(node) >= nodes_.size())
        throw std::invalid_argument("disc_builder: bad link");
    // Links may form cycles. build() copes because it goes through nodes_ as a flat list and never
    // descends through entries.
    nodes_[size_t(dir)].entries.push_back(entry{name, node, opt});
}

std::vector<uint8_t> disc_builder::build() {
    // Directory sizes: records packed per sector, never straddling one.
    uint32_t next = FIRST_DIR_LSN;
    for (auto& n : nodes_) {
        if (!n.is_dir) continue;
        // The "." and ".." records take 44 bytes each, which leaves 1960: forty records of 48
        // bytes fit and the next one opens a second sector. This count must pack exactly as put
        // does below, or records would run into the sectors of the next node.
        size_t used = 2 * record_length(1, 10), sectors = 1;
        for (const auto& e : n.entries) {
            size_t len = record_length(e.name.size(), e.opt.system_use);
            if (used + len > SECTOR_DATA) {
                sectors++;
                used = 0;
            }
            used += len;
        }
        n.lsn = next;
        n.sectors_used = uint32_t(sectors);
        next += uint32_t(sectors);
    }
    for (auto& n : nodes_) {
        if (n.is_dir) continue;
        n.lsn = next;
        n.sectors_used = uint32_t(n.sectors.size());
        next += n.sectors_used;
    }

    std::vector<uint8_t> img(size_t(next) * RAW_SECTOR);
    // Every sector first gets its sync and address, so those that nothing fills later are still
    // well formed.
    for (uint32_t lsn = 0; lsn < next; lsn++) make_raw_sector(&img[lsn * RAW_SECTOR], lsn, 0, 0, 0, 0, nullptr, 0);

    // Disc label and terminator.
    uint8_t* label = user_data(img, LABEL_LSN);
    // The subheader is stored twice, so a submode is set at bytes 18 and 22 alike.
    img[LABEL_LSN * RAW_SECTOR + 18] = img[LABEL_LSN * RAW_SECTOR + 22] = SM_DATA | SM_EOR;
    label[0] = 1;
    std::memcpy(label + 1, "CD-I ", 5);
    label[6] = 1;
    std::memcpy(label + 8, "CD-RTOS", 7);
    std::memcpy(label + 40, "SYNTHETIC", 9);
    put_be32(label + 148, PATH_TABLE_LSN);
    uint8_t* term = user_data(img, LABEL_LSN + 1);
    term[0] = 0xFF;
    std::memcpy(term + 1, "CD-I ", 5);
    term[6] = 1;

    // Path table: one record per directory {name length, 0, lsn, parent number, name}.
    uint8_t* pt = user_data(img, PATH_TABLE_LSN);
    size_t ptpos = 0;
    std::vector<int> dir_number(nodes_.size(), 0);
    std::vector<int> parent(nodes_.size(), 0);
    for (size_t i = 0; i < nodes_.size(); i++)
        for (const auto& e : nodes_[i].entries)
            if (nodes_[size_t(e.node)].is_dir && parent[size_t(e.node)] == 0 && size_t(e.node) != i && e.node != 0)
                parent[size_t(e.node)] = int(i);
    int number = 0;
    for (size_t i = 0; i < nodes_.size(); i++) {
        if (!nodes_[i].is_dir) continue;
        // Numbers start at 1 in node order. The number is set before the parent's is looked up, so
        // the root finds itself as parent 1.
        dir_number[i] = ++number;
        std::string name;
        if (i != 0)
            for (const auto& e : nodes_[size_t(parent[i])].entries)
                if (size_t(e.node) == i) { name = e.name; break; }
        // The root's empty name is recorded as one zero byte, so its record takes 8 + 1 + 1 = 10
        // bytes with the pad; "CMDS" takes 12.
        size_t len = std::max<size_t>(name.size(), 1);
        size_t rec = 8 + len + (len & 1);
        if (ptpos + rec > SECTOR_DATA) break;
        pt[ptpos] = uint8_t(len);
        put_be32(pt + ptpos + 2, nodes_[i].lsn);
        put_be16(pt + ptpos + 6, uint32_t(dir_number[size_t(parent[i])] ? dir_number[size_t(parent[i])] : 1));
        std::memcpy(pt + ptpos + 8, name.data(), name.size());
        ptpos += rec;
    }

    // Directories.
    record_pos_.clear();
    for (size_t i = 0; i < nodes_.size(); i++) {
        const node_rec& d = nodes_[i];
        if (!d.is_dir) continue;
        uint32_t lsn = d.lsn;
        size_t pos = 0;
        auto put = [&](const std::string& name, const node_rec& target, const entry_options& opt) {
            size_t len = record_length(name.size(), opt.system_use);
            if (pos + len > SECTOR_DATA) {
                lsn++;
                pos = 0;
            }
            // Noted after the possible move to the next sector, as an offset into the raw image:
            // the root's first record lies at 19 * 2352 + 24 = 44712.
            record_pos_.push_back({std::to_string(i) + "/" + name, size_t(lsn) * RAW_SECTOR + USER_DATA + pos});
            uint8_t* r = user_data(img, lsn) + pos;
            r[0] = uint8_t(len);
            put_be32(r + 6, target.lsn);
            uint32_t size = target.is_dir ? target.sectors_used * uint32_t(SECTOR_DATA) : target.byte_size;
            // Only the recorded size changes; the extent keeps its real place and length.
            if (opt.size >= 0) size = uint32_t(opt.size);
            put_be32(r + 14, size);
            r[25] = target.is_dir ? 2 : 0;
            r[32] = uint8_t(name.size());
            std::memcpy(r + 33, name.data(), name.size());
            size_t s = (name.size() & 1) ? 33 + name.size() : 34 + name.size();
            uint8_t sys[10] = {};
            int attr = opt.attr >= 0 ? opt.attr : (target.is_dir ? ATTR_DIR | ATTR_READ : ATTR_READ);
            put_be16(sys + 4, uint32_t(attr));
            sys[8] = opt.fnum;
            // A smaller system_use cuts the field from its end: 6 keeps owner and attributes but
            // drops the file number.
            for (int k = 0; k < opt.system_use && k < 10; k++) r[s + size_t(k)] = sys[k];
            pos += len;
        };
        // The counted constructor is needed, since a "\0" literal would give an empty string. Both
        // fixed records use 10 bytes of system use, as the size count above assumes.
        put(std::string(1, '\0'), d, entry_options{0, ATTR_DIR | ATTR_READ, 10, -1});
        put(std::string(1, '\1'), nodes_[size_t(parent[i])], entry_options{0, ATTR_DIR | ATTR_READ, 10, -1});
        for (const auto& e : d.entries) put(e.name, nodes_[size_t(e.node)], e.opt);
        for (uint32_t k = d.lsn; k < d.lsn + d.sectors_used; k++) {
            img[k * RAW_SECTOR + 18] = img[k * RAW_SECTOR + 22] = SM_DATA;
        }
        // Adds to the SM_DATA that the loop above assigns, so it has to come after it.
        img[(d.lsn + d.sectors_used - 1) * RAW_SECTOR + 18] |= SM_EOR | SM_EOF;
        img[(d.lsn + d.sectors_used - 1) * RAW_SECTOR + 22] |= SM_EOR | SM_EOF;
    }

    // Files.
    for (const auto& n : nodes_) {
        if (n.is_dir) continue;
        for (size_t k = 0; k < n.sectors.size(); k++) {
            const rt_sector& s = n.sectors[k];
            // A sector's own file number wins over the node's, which lets one run of sectors mix
            // several files.
            uint8_t fnum = s.file_number >= 0 ? uint8_t(s.file_number) : n.fnum;
            make_raw_sector(&img[(n.lsn + k) * RAW_SECTOR], n.lsn + uint32_t(k), fnum, s.channel, s.submode, s.coding,
                            s.data.data(), s.data.size());
        }
    }
    return img;
}

void disc_builder::write(const std::string& path) { write_file(path, build()); }

// Gives 0 before the first build(). An unknown id throws, a negative one included, because it
// turns into a huge index.
uint32_t disc_builder::lsn(int node) const { return nodes_.at(size_t(node)).lsn; }

uint32_t disc_builder::size(int node) const {
    const node_rec& n = nodes_.at(size_t(node));
    return n.is_dir ? n.sectors_used * uint32_t(SECTOR_DATA) : n.byte_size;
}

size_t disc_builder::record_pos(int dir, const std::string& name) const {
    std::string key = std::to_string(dir) + "/" + name;
    // The first match is returned if a directory holds the same name twice.
    for (const auto& [k, v] : record_pos_)
        if (k == key) return v;
    throw std::out_of_range("record_pos: no record " + key);
}

}  // namespace bztest
