/*
 * Turns a table of rows, each some bytes at a place in the program's code, its statics or a file,
 * into the contents of a disc. The row functions only collect; problems() compares the rows with
 * their areas and with each other, and disc() refuses a bad table before it renders anything. It
 * then renders the rows into a program module, data files and streams and hands them to a
 * disc_builder. The functions that render copy rows without testing bounds, so they need a table
 * that passes check(). The reader text of a row serves to identify it in problem messages.
 */
#include "tests/support/game_disc.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace bztest::game_disc {

namespace {

// Overwrites in place and never grows the vector, so callers resize it first.
void put16(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    f[at] = uint8_t(v >> 8);
    f[at + 1] = uint8_t(v);
}
void put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
    put16(f, at, v >> 16);
    put16(f, at + 2, v & 0xffff);
}

std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%x", v);
    return b;
}

std::string describe(const row& r) {
    switch (r.where) {
    case area::code: return "code " + hex(r.at) + " (" + r.reader + ")";
    case area::statics: return "static " + hex(r.at) + " (" + r.reader + ")";
    case area::file: return r.file + "+" + hex(r.at) + " (" + r.reader + ")";
    }
    return "?";
}

// The module header of a program module with its name, entry and data sizes.
struct header_spec {
    uint32_t size, name, exec, mem, stack, idata, irefs;
};
// Called last, once the size and all offsets are final. It writes over fields within the first
// 0x48 bytes of the code area; bytes it does not set keep what the code area holds.
void write_header(std::vector<uint8_t>& m, const header_spec& h) {
    put16(m, 0x00, 0x4AFC);
    put16(m, 0x02, 1);
    put32(m, 0x04, h.size);
    put32(m, 0x0c, h.name);
    put16(m, 0x12, 0x0101);  // program, 68000 object code
    put16(m, 0x14, 0x8001);  // re-entrant; bit 5 (system state) clear
    put32(m, 0x30, h.exec);
    put32(m, 0x38, h.mem);
    put32(m, 0x3c, h.stack);
    put32(m, 0x40, h.idata);
    put32(m, 0x44, h.irefs);
}

// Reference lists from the offsets of the statics to relocate: groups by high part.
void append_refs(std::vector<uint8_t>& m, std::vector<uint32_t> offsets) {
    // Sorting brings equal high parts together. Offsets 0x10, 0x12346 and 0x20 become the group
    // {0, 2, 0x0010, 0x0020}, then {1, 1, 0x2346}, then the closing zeros: 8 + 6 + 4 = 18 bytes.
    // An empty list is just the four closing bytes.
    std::sort(offsets.begin(), offsets.end());
    size_t i = 0;
    while (i < offsets.size()) {
        uint32_t high = offsets[i] >> 16;
        size_t j = i;
        while (j < offsets.size() && offsets[j] >> 16 == high) j++;
        size_t at = m.size();
        m.resize(at + 4 + 2 * (j - i));
        put16(m, at, high);
        put16(m, at + 2, uint32_t(j - i));
        for (size_t k = i; k < j; k++) put16(m, at + 4 + 2 * (k - i), offsets[k] & 0xffff);
        i = j;
    }
    size_t at = m.size();
    m.resize(at + 4);  // a group of count 0 ends the list
}

// A program module: the code area's bytes (from the module's start), the name after it,
// one initialised-data block of every static, the two reference lists.
std::vector<uint8_t> program_module(std::vector<uint8_t> code, const std::string& name, uint32_t exec,
                                    uint32_t mem, uint32_t stack, const std::vector<uint8_t>& statics,
                                    const std::vector<uint32_t>& code_refs, const std::vector<uint32_t>& data_refs) {
    std::vector<uint8_t> m = std::move(code);
    // This and the later offsets count from the module's start, which works because the code
    // vector begins there.
    uint32_t name_at = uint32_t(m.size());
    for (char c : name) m.push_back(uint8_t(c));
    m.push_back(0);
    while (m.size() % 4) m.push_back(0);
    uint32_t idata = uint32_t(m.size());
    m.resize(m.size() + 8);
    // The block starts with its offset in the statics and its byte count; offset 0 with the full
    // count covers them all.
    put32(m, idata, 0);
    put32(m, idata + 4, uint32_t(statics.size()));
    m.insert(m.end(), statics.begin(), statics.end());
    while (m.size() % 4) m.push_back(0);
    uint32_t irefs = uint32_t(m.size());
    // Nothing in the lists tells them apart but their order: statics that hold code addresses come
    // first, those that hold addresses of statics second.
    append_refs(m, code_refs);
    append_refs(m, data_refs);
    m.resize(m.size() + 4);  // where a CRC would be
    write_header(m, {uint32_t(m.size()), name_at, exec, mem, stack, idata, irefs});
    return m;
}

}  // namespace

// The base class is initialised before the member, so p is still whole when its first entry goes
// into the message and is moved only afterwards.
bad_table::bad_table(std::vector<std::string> p)
    : std::runtime_error("game disc table refused: " + (p.empty() ? std::string() : p.front())),
      problems(std::move(p)) {}

std::vector<uint8_t> be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
std::vector<uint8_t> be16(uint32_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
std::vector<uint8_t> text(const std::string& s) {
    std::vector<uint8_t> v(s.begin(), s.end());
    // The closing zero is part of the row, so "AB" takes three bytes and counts as three in the
    // overlap test.
    v.push_back(0);
    return v;
}

void table::code(uint32_t pc, std::vector<uint8_t> bytes, std::string reader, bool invented) {
    add(row{area::code, "", pc, std::move(bytes), std::move(reader), invented});
}
void table::code_string(uint32_t pc, const std::string& s, std::string reader, bool invented) {
    code(pc, text(s), std::move(reader), invented);
}
void table::static_bytes(uint32_t offset, std::vector<uint8_t> bytes, std::string reader, bool invented) {
    add(row{area::statics, "", offset, std::move(bytes), std::move(reader), invented});
}
void table::static_long(uint32_t offset, uint32_t value, std::string reader, bool invented) {
    static_bytes(offset, be32(value), std::move(reader), invented);
}
void table::static_code_address(uint32_t offset, uint32_t pc, std::string reader) {
    // Stores the distance from the module's start, not pc itself. The mark set below puts this
    // static in the code reference list, so that the module's real address can be added on
    // loading.
    row r{area::statics, "", offset, be32(pc - MODULE_AT), std::move(reader)};
    r.relocate = reloc::code_address;
    add(std::move(r));
}
void table::static_static_address(uint32_t offset, uint32_t target, std::string reader) {
    // The target is already an offset into the statics, so nothing is subtracted here.
    row r{area::statics, "", offset, be32(target), std::move(reader)};
    r.relocate = reloc::static_address;
    add(std::move(r));
}
void table::file_bytes(const std::string& file, uint32_t at, std::vector<uint8_t> bytes, std::string reader,
                       bool invented) {
    add(row{area::file, file, at, std::move(bytes), std::move(reader), invented});
}
void table::sector(const std::string& file, uint32_t index, uint8_t channel, uint8_t submode,
                   std::vector<uint8_t> data, std::string reader, bool invented) {
    // For a stream the row's position is a sector number, not a byte offset; problems() and
    // stream_sectors() read it that way.
    row r{area::file, file, index, std::move(data), std::move(reader), invented};
    r.channel = channel;
    r.submode = submode;
    add(std::move(r));
}

const file_decl* table::find_file(const std::string& name) const {
    for (const file_decl& f : files_)
        if (f.name == name) return &f;
    return nullptr;
}

const file_decl* table::file_named(const std::string& name) const {
    // A declared name wins over a second name, and a second name leads straight to a declared
    // file, never to another second name.
    if (const file_decl* f = find_file(name)) return f;
    for (const auto& [second, file] : second_names_)
        if (second == name) return find_file(file);
    return nullptr;
}

std::vector<std::string> table::problems() const {
    std::vector<std::string> out;
    // Each row's span in its area: [first, end) in bytes, or in sectors for a stream.
    struct span {
        const row* r;
        std::string key;
        uint64_t first, end;
    };
    std::vector<span> spans;
    // A name declared three times is reported once, because only its first declaration passes the
    // address test.
    for (const file_decl& f : files_)
        if (std::count_if(files_.begin(), files_.end(), [&](const file_decl& g) { return g.name == f.name; }) > 1 &&
            &f == find_file(f.name))
            out.push_back("file " + f.name + " declared twice");
    for (size_t i = 0; i < second_names_.size(); i++) {
        const auto& [second, file] = second_names_[i];
        bool taken = find_file(second);
        // Looks only at earlier entries, so of two equal second names the later one is reported.
        for (size_t k = 0; k < i; k++) taken |= second_names_[k].first == second;
        if (!find_file(file)) out.push_back("second name " + second + ": no declared file " + file);
        if (taken) out.push_back("second name " + second + ": taken already");
    }
    for (const row& r : rows_) {
        // The sum is made in 64 bits so that a row near the top of the range cannot wrap:
        // 0xffffffff plus 4 bytes ends at 0x100000003 and is still found outside.
        uint64_t first = r.at, end = uint64_t(r.at) + r.bytes.size();
        std::string key;
        if (r.bytes.empty()) {
            out.push_back(describe(r) + ": no bytes");
            // An empty row covers nothing, so it takes no part in the range and overlap tests.
            continue;
        }
        switch (r.where) {
        case area::code:
            key = "code";
            if (first < CODE_START || end > CODE_END) out.push_back(describe(r) + ": outside the code area");
            break;
        case area::statics:
            key = "statics";
            if (end > STATICS_SIZE) out.push_back(describe(r) + ": outside the statics");
            // A reference list names a static by its offset alone and the whole long is relocated,
            // so the row must be exactly that long.
            if (r.relocate != reloc::none && (r.bytes.size() != 4 || r.at % 2))
                out.push_back(describe(r) + ": an address static is one even long");
            break;
        case area::file: {
            key = "file " + r.file;
            const file_decl* f = find_file(r.file);
            if (!f) {
                out.push_back(describe(r) + ": no such file");
                continue;
            }
            if (f->stream) {
                // A sector row covers one unit however many bytes it has, and the size of a stream
                // is counted in sectors too.
                end = first + 1;
                if (r.bytes.size() > 2324) out.push_back(describe(r) + ": a sector holds at most 2324 bytes");
            }
            if (end > f->size) out.push_back(describe(r) + ": outside the file");
            break;
        }
        }
        // Rows outside their area are kept here, so one call reports their overlaps as well.
        spans.push_back({&r, key, first, end});
    }
    // Sorting by key keeps areas apart; the "file " prefix keeps a file called "code" from mixing
    // with the code area.
    std::stable_sort(spans.begin(), spans.end(), [](const span& a, const span& b) {
        return a.key != b.key ? a.key < b.key : a.first < b.first;
    });
    for (size_t i = 1; i < spans.size(); i++) {
        // Compare with every earlier span of the key that may still reach this one.
        for (size_t j = i; j-- > 0 && spans[j].key == spans[i].key;) {
            // Starts are sorted, so this one comparison decides. Looking at the direct neighbour
            // alone would not do: with [0,100), [10,20) and [50,60) the third overlaps the first
            // but not the second. The break limits each row to one report.
            if (spans[j].end > spans[i].first) {
                out.push_back(describe(*spans[i].r) + ": overlaps " + describe(*spans[j].r));
                break;
            }
        }
    }
    return out;
}

void table::check() const {
    std::vector<std::string> p = problems();
    if (!p.empty()) throw bad_table(std::move(p));
}

std::vector<uint8_t> table::module_image() const {
    // Index 0 stands for MODULE_AT, and bytes that no row sets stay zero.
    std::vector<uint8_t> code(CODE_END - MODULE_AT, 0);
    std::vector<uint8_t> statics(STATICS_SIZE, 0);
    std::vector<uint32_t> code_refs, data_refs;
    for (const row& r : rows_) {
        if (r.where == area::code) {
            std::copy(r.bytes.begin(), r.bytes.end(), code.begin() + long(r.at - MODULE_AT));
        } else if (r.where == area::statics) {
            std::copy(r.bytes.begin(), r.bytes.end(), statics.begin() + long(r.at));
            // The lists take the place of the static that holds the address, not the address it
            // holds.
            if (r.relocate == reloc::code_address) code_refs.push_back(r.at);
            if (r.relocate == reloc::static_address) data_refs.push_back(r.at);
        }
    }
    // The entry 0x52 is an offset from the module's start, like the header's other offsets.
    // STATICS_SIZE is both the memory size and the length of the initialised block.
    return program_module(std::move(code), "cdi_brimble", 0x52, STATICS_SIZE, STACK_SIZE, statics, code_refs,
                          data_refs);
}

std::vector<uint8_t> table::file_image(const std::string& name) const {
    const file_decl* f = file_named(name);
    if (!f || f->stream) throw std::invalid_argument("game_disc: no data file " + name);
    std::vector<uint8_t> out(f->size, 0);
    // Rows carry the declared name, so they are matched against f->name even when the caller asked
    // by a second name.
    for (const row& r : rows_)
        if (r.where == area::file && r.file == f->name) std::copy(r.bytes.begin(), r.bytes.end(), out.begin() + long(r.at));
    return out;
}

std::vector<rt_sector> table::stream_sectors(const std::string& name) const {
    const file_decl* f = file_named(name);
    if (!f || !f->stream) throw std::invalid_argument("game_disc: no stream " + name);
    // Sectors no row fills are empty data sectors of channel 0.
    std::vector<rt_sector> out(f->size, rt_sector{-1, 0, SM_DATA, 0, {}});
    // The file number -1 leaves it to the builder to put in the number the file was added with.
    for (const row& r : rows_)
        if (r.where == area::file && r.file == f->name) out[r.at] = rt_sector{-1, r.channel, r.submode, 0, r.bytes};
    return out;
}

disc_builder table::disc() const {
    // Has to come first: the copies below trust the ranges, and the second names further down
    // trust that their file exists.
    check();
    disc_builder b;
    int cmds = b.add_dir(b.root(), "CMDS");
    b.add_file(cmds, "cdi_brimble", module_image());
    // CMDS is entered beforehand so that a declared file in that directory joins the module there
    // instead of making a second CMDS.
    std::map<std::string, int> dirs{{"", b.root()}, {"CMDS", cmds}}, nodes;
    for (const file_decl& f : files_) {
        // A directory is made once, directly under the root, when the first file that names it
        // comes up.
        if (!dirs.count(f.dir)) dirs[f.dir] = b.add_dir(b.root(), f.dir);
        entry_options o;
        o.fnum = f.fnum;
        if (f.stream)
            nodes[f.name] = b.add_rt_file(dirs[f.dir], f.name, stream_sectors(f.name), o);
        else
            nodes[f.name] = b.add_file(dirs[f.dir], f.name, file_image(f.name), o);
    }
    // A second name lies in its file's directory, with the file's number and attributes.
    for (const auto& [second, file] : second_names_) {
        // The pointer cannot be null here, because check() has refused second names without a
        // declared file.
        const file_decl& f = *find_file(file);
        entry_options o;
        o.fnum = f.fnum;
        // add_link does not pick the interleaved attribute by itself as add_rt_file does, so a
        // stream's second name would otherwise be recorded as a plain file.
        o.attr = f.stream ? ATTR_READ | ATTR_INTERLEAVED : ATTR_READ;
        b.add_link(dirs[f.dir], second, nodes[f.name], o);
    }
    return b;
}

}  // namespace bztest::game_disc
