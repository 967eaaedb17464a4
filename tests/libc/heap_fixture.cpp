/*
 * Walks one module's heap in guest memory and gathers each fault it finds as text in one stream,
 * which stays empty for a sound heap. The order of the passes matters: the region pass fills the
 * list that in_body searches, the free-list pass uses it and records the free spans, and the
 * held-block pass is tested against both. A region or free list that does not end stops the walk
 * early, returning the text gathered so far.
 */
#include "tests/libc/heap_fixture.h"

#include <algorithm>
#include <vector>

namespace heaptest {
std::string heap_problems(const heap_pcs& h, const std::map<uint32_t, held>& blocks, bool c_blocks) {
    std::ostringstream out;
    auto hex = [](uint32_t v) {
        std::ostringstream s;
        s << std::hex << v;
        return s.str();
    };
    // Regions.
    std::vector<std::pair<uint32_t, uint32_t>> regions;  // start, end
    uint32_t r = guest_rl(st(h, h.region_head));
    // Starts at the top of the address range so that the first region passes the order test.
    uint32_t last = 0xFFFFFFFFu;
    while (r) {
        uint32_t units = guest_rl(r + 4);
        // Worked out in 64 bits so that a damaged count cannot wrap to a plausible end: 0x20000000
        // units are 2^32 bytes, which 32 bits would turn into 0.
        uint64_t end = uint64_t(r) + uint64_t(units) * 8;
        if (r >= last) out << "region " << hex(r) << " not below the one before; ";
        if (units < 2) out << "region " << hex(r) << " of " << units << " units; ";
        if (r < POOL_AT || end > POOL_AT + POOL_BYTES) out << "region " << hex(r) << " outside the pool; ";
        for (const mem_block& b : os9_free_list)
            if (r < uint64_t(b.start) + b.size && b.start < end) out << "region " << hex(r) << " is free pool memory; ";
        regions.push_back({r, uint32_t(end)});
        last = r;
        if (regions.size() > 100000) return out.str() + "region list does not end";
        r = guest_rl(r);
    }
    // A region's own link and unit count fill its first 8 bytes, so its body starts at s + 8.
    auto in_body = [&](uint32_t a, uint64_t end) {
        for (auto [s, e] : regions)
            if (a >= s + 8 && end <= e) return true;
        return false;
    };
    // Free list.
    uint32_t sentinel = st(h, h.free_head);
    uint32_t rover = guest_rl(st(h, h.rover));
    std::vector<std::pair<uint32_t, uint32_t>> free_nodes;
    bool rover_seen = rover == 0 || rover == sentinel;
    int wraps = 0;
    uint32_t node = sentinel;
    for (size_t steps = 0;; steps++) {
        uint32_t next = guest_rl(node);
        if (steps > 100000) return out.str() + "free list does not come round";
        // The step back to the sentinel is counted too, since this comes before the break. An
        // empty list, its sentinel linked to itself, therefore has one wrap.
        if (next <= node) wraps++;
        if (next == sentinel) break;
        uint32_t units = guest_rl(next + 4);
        uint64_t end = uint64_t(next) + uint64_t(units) * 8;
        if (units == 0) out << "free node " << hex(next) << " of 0 units; ";
        if (!in_body(next, end)) out << "free node " << hex(next) << " outside every region body; ";
        if (next == rover) rover_seen = true;
        free_nodes.push_back({next, uint32_t(end)});
        node = next;
    }
    if (rover == 0 && !free_nodes.empty()) out << "free nodes without a rover; ";
    if (!rover_seen) out << "rover " << hex(rover) << " not on the free list; ";
    if (wraps > 1) out << wraps << " wrap points in the free list; ";
    for (size_t i = 0; i + 1 < free_nodes.size(); i++) {
        if (free_nodes[i].second > free_nodes[i + 1].first)
            out << "free nodes " << hex(free_nodes[i].first) << " and " << hex(free_nodes[i + 1].first)
                << " overlap; ";
        if (free_nodes[i].second == free_nodes[i + 1].first)
            out << "free nodes " << hex(free_nodes[i].first) << " and " << hex(free_nodes[i + 1].first)
                << " not joined; ";
    }
    // Held blocks.
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    for (const auto& [p, b] : blocks) {
        uint32_t start = c_blocks ? p - 8 : p;
        // A C block's count includes its 8-byte header: 40 bytes give 55 >> 3 = 6 units, while a
        // raw block of 40 bytes gives 47 >> 3 = 5.
        uint32_t units = c_blocks ? (b.bytes + 15) >> 3 : (b.bytes + 7) >> 3;
        if (c_blocks && guest_rl(start) != HEAP_MAGIC) out << "block " << hex(p) << " lost its magic; ";
        if (c_blocks && guest_rl(start + 4) != units)
            out << "block " << hex(p) << " header says " << guest_rl(start + 4) << " units, not " << units << "; ";
        uint32_t end = start + units * 8;
        if (!in_body(start, end)) out << "block " << hex(p) << " outside every region body; ";
        for (auto [s, e] : free_nodes)
            if (start < e && s < end) out << "block " << hex(p) << " overlaps free node " << hex(s) << "; ";
        spans.push_back({start, end});
        // After growth in place only the old bytes hold the pattern: with bytes 150 and checked
        // 64, the first 64 are compared.
        for (uint32_t i = 0; i < std::min(b.bytes, b.checked); i++)
            if (guest_rb(p + i) != pattern(b.seed, i)) {
                out << "block " << hex(p) << " byte " << i << " changed; ";
                break;
            }
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 0; i + 1 < spans.size(); i++)
        if (spans[i].second > spans[i + 1].first) out << "blocks " << hex(spans[i].first) << " overlap; ";
    return out.str();
}

}  // namespace heaptest
