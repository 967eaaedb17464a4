/*
 * Builds one table of the routines in the two guest modules and checks recompiled routine
 * declarations against it. Rows come from whichever share files exist at compile time; they are
 * sorted once, on first use, and stay constant. Lookup and span calculation depend on that order
 * by module and start address, and the checks use both. Static initialization also passes the game
 * module's names to the runtime.
 */
#include "recompiled/manifest/manifest.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace manifest {
namespace {

// Each use expands to a row initializer with its own trailing comma, so the includes can sit
// directly inside the vector's braces. A module argument of game becomes module_game.
#define BZ_MANIFEST(module, name, start, count, fixed) {module_##module, name, start, count, fixed},

// A file that is not written yet is an empty share.
std::vector<row> read_rows(int* files) {
    std::vector<row> r = {
#if __has_include("recompiled/manifest/libc.inc")
#include "recompiled/manifest/libc.inc"
#endif
#if __has_include("recompiled/manifest/cdilib.inc")
#include "recompiled/manifest/cdilib.inc"
#endif
#if __has_include("recompiled/manifest/display.inc")
#include "recompiled/manifest/display.inc"
#endif
#if __has_include("recompiled/manifest/flow.inc")
#include "recompiled/manifest/flow.inc"
#endif
#if __has_include("recompiled/manifest/player.inc")
#include "recompiled/manifest/player.inc"
#endif
#if __has_include("recompiled/manifest/rooms.inc")
#include "recompiled/manifest/rooms.inc"
#endif
#if __has_include("recompiled/manifest/screens.inc")
#include "recompiled/manifest/screens.inc"
#endif
#if __has_include("recompiled/manifest/bumper.inc")
#include "recompiled/manifest/bumper.inc"
#endif
    };
    // The closing nullptr keeps the array non-empty when no share exists; the count below
    // subtracts it.
    const char* present[] = {
#if __has_include("recompiled/manifest/libc.inc")
        "libc",
#endif
#if __has_include("recompiled/manifest/cdilib.inc")
        "cdilib",
#endif
#if __has_include("recompiled/manifest/display.inc")
        "display",
#endif
#if __has_include("recompiled/manifest/flow.inc")
        "flow",
#endif
#if __has_include("recompiled/manifest/player.inc")
        "player",
#endif
#if __has_include("recompiled/manifest/rooms.inc")
        "rooms",
#endif
#if __has_include("recompiled/manifest/screens.inc")
        "screens",
#endif
#if __has_include("recompiled/manifest/bumper.inc")
        "bumper",
#endif
        nullptr};
    *files = int(sizeof present / sizeof present[0]) - 1;
    // The binary search in find and the forward scan in span_end need exactly this order.
    std::stable_sort(r.begin(), r.end(), [](const row& a, const row& b) {
        return a.module != b.module ? a.module < b.module : a.start < b.start;
    });
    return r;
}

#undef BZ_MANIFEST

// Member order matters: files must be initialized before rows, because read_rows writes the count
// through its pointer, and a later initializer would reset it to 0.
struct data {
    int files = 0;
    std::vector<row> rows = read_rows(&files);
    std::vector<routine_name_entry> names;
    data() {
        for (const row& r : rows)
            if (r.module == module_game) names.push_back({r.start, r.name});
    }
};
// A function-local static is built on first call, so other static initializers can use it. Row
// pointers handed out stay valid because the vector is never changed.
const data& the() {
    static const data d;
    return d;
}

// The game's names go to the runtime's name table, written or not.
const bool names_registered = [] {
    register_routine_names(the().names.data(), the().names.size());
    return true;
}();

// The intro module's code lies below the game module's.
uint32_t module_end(guest_module m) { return m == module_bumper ? 0x100000 : RECOMP_END_PC; }

const char* module_text(guest_module m) { return m == module_game ? "game" : "bumper"; }

std::string hex(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "%06x", v);
    return b;
}

}  // namespace

const std::vector<row>& rows() { return the().rows; }
int files_present() { return the().files; }

// Matches a routine's exact start only; an address inside a routine gives null.
const row* find(guest_module m, uint32_t start) {
    const std::vector<row>& r = rows();
    auto it = std::lower_bound(r.begin(), r.end(), std::pair{m, start}, [](const row& a, std::pair<guest_module, uint32_t> k) {
        return a.module != k.first ? a.module < k.first : a.start < k.second;
    });
    return it != r.end() && it->module == m && it->start == start ? &*it : nullptr;
}

// The end is exclusive. r must be an element of rows(), not a copy, since its index comes from its
// address. Rows sharing a start are skipped: with starts 0x1000, 0x1000 and 0x1040, the first two
// both end at 0x1040.
uint32_t span_end(const row& r) {
    const std::vector<row>& all = rows();
    size_t i = size_t(&r - all.data());
    for (size_t k = i + 1; k < all.size(); k++)
        if (all[k].module == r.module && all[k].start > r.start) return all[k].start;
    return module_end(r.module);
}

std::vector<uint32_t> fixed_pcs(const row& r) {
    std::vector<uint32_t> v;
    const char* p = r.fixed;
    while (*p) {
        char* end;
        unsigned long pc = std::strtoul(p, &end, 16);
        // No digits were consumed, so parsing stops here. "1000 1040" gives two addresses, but
        // "1000,1040" gives only the first.
        if (end == p) break;
        v.push_back(uint32_t(pc));
        p = end;
    }
    return v;
}

std::vector<std::string> check_routines(const routine_decl* const* decls, size_t n) {
    std::vector<std::string> problems;
    bool has_rows[2] = {false, false};
    for (const row& r : rows()) has_rows[r.module] = true;
    std::map<std::pair<int, uint32_t>, const routine_decl*> owner;
    for (size_t i = 0; i < n; i++) {
        const routine_decl* d = decls[i];
        if (d->module != module_game && d->module != module_bumper) continue;
        // A module without any rows is not checked, which avoids a problem for each of its
        // routines.
        if (!has_rows[d->module]) continue;
        std::string who = std::string(module_text(d->module)) + " " + d->name + " " + hex(d->labels[0]) + ": ";
        const row* r = find(d->module, d->labels[0]);
        if (!r) {
            problems.push_back(who + "no manifest row at its start");
            continue;
        }
        if (std::string(r->name) != d->name) problems.push_back(who + "the manifest names it " + r->name);
        // A label count of 0 in the row turns this comparison off.
        if (r->label_count && r->label_count != d->label_count)
            problems.push_back(who + std::to_string(d->label_count) + " labels, the manifest has " +
                               std::to_string(r->label_count));
        std::vector<uint32_t> fixed = fixed_pcs(*r);
        uint32_t end = span_end(*r);
        for (size_t k = 0; k < d->label_count; k++) {
            uint32_t pc = d->labels[k];
            bool is_fixed = std::find(fixed.begin(), fixed.end(), pc) != fixed.end();
            if (pc & 1) problems.push_back(who + "odd label " + hex(pc));
            // Fixed addresses may lie outside the routine's span; other labels may not.
            if (!is_fixed && (pc < r->start || pc >= end))
                problems.push_back(who + "label " + hex(pc) + " outside " + hex(r->start) + ".." + hex(end));
            // insert keeps the first owner, so a clash names the earlier routine. The module is in
            // the key, so equal addresses in different modules do not clash.
            auto [it, fresh] = owner.insert({{d->module, pc}, d});
            if (!fresh)
                problems.push_back(who + "label " + hex(pc) + (it->second == d ? " twice" : std::string(" also of ") + it->second->name));
        }
        for (uint32_t pc : fixed)
            if (std::find(d->labels, d->labels + d->label_count, pc) == d->labels + d->label_count)
                problems.push_back(who + "fixed pc " + hex(pc) + " is not a label");
    }
    return problems;
}

// Returns rows whose start is no declaration's first label, in table order; the pointers refer to
// the shared table.
std::vector<const row*> missing_routines(const routine_decl* const* decls, size_t n) {
    std::vector<const row*> out;
    for (const row& r : rows()) {
        bool found = false;
        for (size_t i = 0; i < n && !found; i++)
            found = decls[i]->module == r.module && decls[i]->labels[0] == r.start;
        if (!found) out.push_back(&r);
    }
    return out;
}

}  // namespace manifest
