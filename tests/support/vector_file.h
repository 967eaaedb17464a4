// Reader for the per-instruction 68000 vector files (*.json.bin).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vec68k {

struct ram_word {
    uint32_t addr;
    uint16_t word;  // high byte at addr, low byte at addr | 1
};
struct cpu_snapshot {
    uint32_t d[8], a[7], usp, ssp, sr, pc;
    uint32_t prefetch[2];
    std::vector<ram_word> ram;
    // Bit 13 of sr is the supervisor bit; it decides which of the two stack pointers A7 stands
    // for.
    uint32_t active_a7() const { return (sr & 0x2000) ? ssp : usp; }
};
struct test_case {
    std::string name;
    cpu_snapshot initial, final;
    bool address_error = false;   // a transaction of kind 4 or 5
    bool read_vectors = false;    // a read below 0x400 (the vector table)
};

// Reads four bytes, lowest first, and moves p past them. Past the end it returns 0, leaves p and
// clears ok. It never sets ok back to true, so a caller can do several reads and test once.
inline uint32_t rd32(const std::vector<uint8_t>& b, size_t& p, bool& ok) {
    if (p + 4 > b.size()) { ok = false; return 0; }
    uint32_t v = uint32_t(b[p]) | uint32_t(b[p + 1]) << 8 | uint32_t(b[p + 2]) << 16 | uint32_t(b[p + 3]) << 24;
    p += 4;
    return v;
}

// Reads one state block: size, mark, registers, prefetch, then the memory list. p moves on even
// when the result is false, so a caller must give up then.
inline bool read_state(const std::vector<uint8_t>& b, size_t& p, cpu_snapshot& s) {
    bool ok = true;
    size_t start = p;
    uint32_t n = rd32(b, p, ok);
    if (rd32(b, p, ok) != 0x01234567u || !ok) return false;
    for (auto& r : s.d) r = rd32(b, p, ok);
    for (auto& r : s.a) r = rd32(b, p, ok);
    s.usp = rd32(b, p, ok); s.ssp = rd32(b, p, ok); s.sr = rd32(b, p, ok); s.pc = rd32(b, p, ok);
    s.prefetch[0] = rd32(b, p, ok); s.prefetch[1] = rd32(b, p, ok);
    uint32_t count = rd32(b, p, ok);
    // Each entry takes 6 bytes, 4 of address and 2 of data. Checking the count before the resize
    // keeps a damaged one from asking for a huge list, and lets the loop index b without further
    // tests.
    if (!ok || p + size_t(count) * 6 > b.size()) return false;
    s.ram.resize(count);
    for (uint32_t i = 0; i < count; i++) {
        s.ram[i].addr = uint32_t(b[p]) | uint32_t(b[p + 1]) << 8 | uint32_t(b[p + 2]) << 16 | uint32_t(b[p + 3]) << 24;
        // Stored low byte first: the bytes 34 12 give 0x1234.
        s.ram[i].word = uint16_t(b[p + 4] | b[p + 5] << 8);
        p += 6;
    }
    // The block's size counts from its own first byte, so this lands on the next block whatever
    // the list used.
    p = start + n;
    return ok;
}

// Reads a whole file; false on a malformed one.
inline bool load_file(const std::string& path, std::vector<test_case>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> b;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    size_t p = 0;
    bool ok = true;
    // An empty or short file fails here too, since rd32 clears ok.
    if (rd32(b, p, ok) != 0x1A3F5D71u || !ok) return false;
    uint32_t count = rd32(b, p, ok);
    for (uint32_t i = 0; i < count && ok; i++) {
        size_t start = p;
        uint32_t nbytes = rd32(b, p, ok);
        if (rd32(b, p, ok) != 0xABC12367u || !ok) return false;
        test_case t;
        size_t name_start = p;
        uint32_t name_bytes = rd32(b, p, ok);
        rd32(b, p, ok);  // magic
        uint32_t len = rd32(b, p, ok);
        if (!ok || p + len > b.size()) return false;
        t.name.assign(reinterpret_cast<const char*>(&b[p]), len);
        p = name_start + name_bytes;
        if (!read_state(b, p, t.initial) || !read_state(b, p, t.final)) return false;
        size_t tr_start = p;
        uint32_t tr_bytes = rd32(b, p, ok);
        rd32(b, p, ok);  // magic
        rd32(b, p, ok);  // cycles
        uint32_t tcount = rd32(b, p, ok);
        // A transaction of kind 0 is 5 bytes, its kind and cycles; the others add five 32-bit
        // values, 25 bytes in all.
        for (uint32_t k = 0; k < tcount && ok; k++) {
            if (p >= b.size()) { ok = false; break; }
            uint8_t kind = b[p++];
            rd32(b, p, ok);  // cycles
            if (kind != 0) {
                rd32(b, p, ok);                 // fc
                uint32_t addr = rd32(b, p, ok); // addr
                rd32(b, p, ok);                 // data
                rd32(b, p, ok);                 // uds
                rd32(b, p, ok);                 // lds
                if (kind == 4 || kind == 5) t.address_error = true;
                // Only kind 2 counts as a read here; other kinds at such an address leave the flag
                // alone.
                if (kind == 2 && addr < 0x400) t.read_vectors = true;
            }
        }
        p = tr_start + tr_bytes;
        // The case's own size has the last word on where the next case starts, over the position
        // reached through its inner blocks.
        p = start + nbytes;
        out.push_back(std::move(t));
    }
    return ok;
}

}  // namespace vec68k
