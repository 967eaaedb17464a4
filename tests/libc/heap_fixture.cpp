#include "tests/libc/heap_fixture.h"

#include <algorithm>
#include <vector>

#include "runtime/recomp.h"

namespace heaptest {
namespace {

constexpr uint32_t ERRNO = 0x000c;

// MOVEM.L -12(A5),D1-D2/A0 ; UNLK A5 ; RTS.
uint32_t frame_return() {
    bz::movem_load(cpu.a[5] - 12, 0x0106);
    bz::unlk(5);
    return guest_pop32();
}
void os9err() {
    guest_wl(bz::static_addr(ERRNO), alu_logic<32>(cpu.d[1]));
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
}

uint32_t sysret(uint32_t pc) {
    cpu.counter += 4;
    if (pc == 0x11a85e && cpu.c) os9err();
    return frame_return();
}
uint32_t os9err_routine(uint32_t) {
    cpu.counter += 6;
    os9err();
    return frame_return();
}
uint32_t sysret0(uint32_t pc) {
    cpu.counter += 5;
    if (pc == 0x11a868 && cpu.c)
        os9err();
    else
        cpu.d[0] = alu_logic<32>(0);
    return frame_return();
}
// _getsys: F$SetSys with the read flag; D0 = the value (D2), D1, D2 and A0 kept.
uint32_t getsys(uint32_t pc) {
    cpu.counter += 8;
    uint32_t d1 = cpu.d[1], d2 = cpu.d[2];
    cpu.d[1] |= 0x80000000u;
    os9_syscall(0x27, pc + 12);
    if (cpu.c) {
        guest_wl(bz::static_addr(ERRNO), cpu.d[1]);
        cpu.d[0] = 0xFFFFFFFFu;
    } else {
        cpu.d[0] = alu_logic<32>(cpu.d[2]);
    }
    cpu.d[1] = d1;
    cpu.d[2] = d2;
    return guest_pop32();
}

const uint32_t sysret_labels[] = {0x11a85e, 0x11a86c};
const uint32_t os9err_labels[] = {0x11a860};
const uint32_t sysret0_labels[] = {0x11a868, 0x11a86a};
const uint32_t getsys_game_labels[] = {0x11a31e};
const uint32_t getsys_bumper_labels[] = {0x0e2a06};
const routine_decl stand_ins[] = {
    {module_test, "_sysret", sysret, sysret_labels, 2},
    {module_test, "_os9err", os9err_routine, os9err_labels, 1},
    {module_test, "_sysret0", sysret0, sysret0_labels, 2},
    {module_test, "_getsys", getsys, getsys_game_labels, 1},
    {module_test, "_getsys", getsys, getsys_bumper_labels, 1},
};
bool stand_ins_used;

}  // namespace

void register_stand_ins() {
    static const bool once = [] {
        build_dispatch_index_for(PROGRAM_MODULES);
        for (const routine_decl& d : stand_ins) {
            uint32_t pc = d.labels[0];
            if (lookup_host_routine(pc)) continue;
            register_routine(&d);
            stand_ins_used = true;
        }
        return true;
    }();
    (void)once;
}

unsigned module_mask() { return PROGRAM_MODULES | MODULE_BIT(module_test); }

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
    uint32_t last = 0xFFFFFFFFu;
    while (r) {
        uint32_t units = guest_rl(r + 4);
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
        uint32_t units = c_blocks ? (b.bytes + 15) >> 3 : (b.bytes + 7) >> 3;
        if (c_blocks && guest_rl(start) != HEAP_MAGIC) out << "block " << hex(p) << " lost its magic; ";
        if (c_blocks && guest_rl(start + 4) != units)
            out << "block " << hex(p) << " header says " << guest_rl(start + 4) << " units, not " << units << "; ";
        uint32_t end = start + units * 8;
        if (!in_body(start, end)) out << "block " << hex(p) << " outside every region body; ";
        for (auto [s, e] : free_nodes)
            if (start < e && s < end) out << "block " << hex(p) << " overlaps free node " << hex(s) << "; ";
        spans.push_back({start, end});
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
