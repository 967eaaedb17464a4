// The declarations of the library routines and the random generator: names, entry labels
// and spans as the modules lay them out, every label accepted by its routine, and the
// dispatch and name tables built from the declarations.
#include <algorithm>
#include <set>
#include <string>

#include "recompiled/libc/libc.h"
#include "tests/libc/libc_fixture.h"

namespace {

// What one routine's declaration must look like. The pair of module and start finds the
// declaration, so start has to be its first label. span_end is exclusive, and the spans of
// different rows may nest: memcpy_general's covers those of memcpy_longs_up and memcpy_longs_down.
struct routine_row {
    guest_module module;
    const char* name;
    uint32_t start, labels, span_end;
    std::vector<uint32_t> named;  // pcs the layout fixes (loop heads, return points, trap sites)
};

// The vector is built once and lives until the program ends, so tests may keep pointers to its
// rows. As an example, the game's strlen must have 6 labels from 0x1190ac up to but not including
// 0x1190ca, with 0x1190b0 among them. A row with an empty named list is checked for count, range
// and evenness only.
const std::vector<routine_row>& rows() {
    static const std::vector<routine_row> r = {
        {module_game, "memcpy", 0x119b14, 3, 0x119b32, {}},
        // Its byte loops and downward half lie beside the two word-and-long loops.
        {module_game, "memcpy_general", 0x119b32, 24, 0x119bcc, {}},
        {module_game, "memcpy_longs_up", 0x119b5a, 6, 0x119ba4, {}},
        {module_game, "memcpy_longs_down", 0x119ba4, 6, 0x119bcc, {}},
        {module_game, "toupper", 0x119bcc, 4, 0x119bfa, {}},
        {module_game, "tolower", 0x119bfa, 4, 0x119c26, {}},
        {module_game, "memset", 0x119c26, 23, 0x119cdc, {}},
        {module_game, "_T$LMul", 0x119cdc, 1, 0x119d14, {}},
        {module_game, "_T$LDiv", 0x119d14, 10, 0x119d3e, {}},
        {module_game, "_T$LMod", 0x119d3e, 2, 0x119d46, {}},
        {module_game, "_T$UMod", 0x119d46, 2, 0x119d4e, {}},
        {module_game, "_T$UDiv", 0x119d4e, 28, 0x119dd2, {0x119d56}},
        {module_game, "strcmp", 0x119038, 20, 0x1190ac, {0x11905a, 0x119080, 0x11909a}},
        {module_game, "strlen", 0x1190ac, 6, 0x1190ca, {0x1190b0}},
        {module_game, "strcpy", 0x1190ca, 6, 0x1190e6, {0x1190d0, 0x1190d4, 0x1190d8, 0x1190dc, 0x1190e0}},
        {module_game, "strcat", 0x1190e6, 7, 0x119104, {0x1190ec}},
        {module_game, "strhcpy", 0x119104, 3, 0x11911a, {0x11910a}},
        {module_game, "strncpy", 0x11911a, 7, 0x119148, {0x11912c, 0x119136}},
        {module_game, "strncmp", 0x119148, 9, 0x11918a, {0x11915a}},
        {module_game, "strncat", 0x11918a, 8, 0x1191bc, {0x11919c, 0x1191a2}},
        {module_game, "index", 0x1191bc, 6, 0x1191e0, {0x1191c8}},
        {module_game, "rindex", 0x1191e0, 5, 0x119204, {0x1191ee}},
        {module_game, "atoi", 0x119204, 2, 0x119226, {}},
        {module_game, "strtol", 0x119226, 19, 0x1192cc, {0x11923a, 0x119252, 0x119254}},
        {module_game, "strtoul", 0x1192cc, 52, 0x119458,
         {0x1192e0, 0x119310, 0x119312, 0x119314, 0x119372, 0x1193c6}},
        {module_game, "rnd", 0x11464c, 3, 0x114662, {0x114654, 0x11465e}},
        {module_bumper, "strcmp", 0x0e1998, 20, 0x0e1a0c, {}},
        {module_bumper, "strlen", 0x0e1a0c, 6, 0x0e1a2a, {}},
        {module_bumper, "strcpy", 0x0e1a2a, 6, 0x0e1a46, {}},
        {module_bumper, "atoi", 0x0e1a7a, 2, 0x0e1a9c, {}},
        {module_bumper, "strtol", 0x0e1a9c, 19, 0x0e1b42, {}},
        {module_bumper, "strtoul", 0x0e1b42, 52, 0x0e1cce, {}},
        {module_bumper, "memset", 0x0e249c, 23, 0x0e2552, {}},
        {module_bumper, "_T$LMul", 0x0e2552, 1, 0x0e258a, {}},
        {module_bumper, "_T$UDiv", 0x0e25c4, 28, 0x0e2648, {0x0e25cc}},
    };
    return r;
}

// Searches the registered declarations in order for one whose first label is start. It gives null
// when there is none, so the tests assert on the result before they use it.
const routine_decl* find_decl(guest_module m, uint32_t start) {
    size_t n;
    const routine_decl* const* all = registered_routines(&n);
    for (size_t i = 0; i < n; i++)
        if (all[i]->module == m && all[i]->labels[0] == start) return all[i];
    return nullptr;
}

// Uniqueness is checked here within one declaration at a time; the dispatch table test below looks
// for a pc that turns up twice across routines.
TEST(RoutineDeclarations, LabelsAreUniqueEvenInsideTheSpanAndCoverTheFixedPcs) {
    for (const routine_row& r : rows()) {
        SCOPED_TRACE(std::string(r.module == module_game ? "game " : "bumper ") + r.name);
        const routine_decl* d = find_decl(r.module, r.start);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->name, r.name);
        EXPECT_EQ(d->label_count, r.labels);
        std::set<uint32_t> seen;
        for (size_t i = 0; i < d->label_count; i++) {
            uint32_t pc = d->labels[i];
            // insert reports false in second when the pc was already in the set. The same set then
            // answers the lookup of the fixed pcs after the loop.
            EXPECT_TRUE(seen.insert(pc).second) << std::hex << pc << " twice";
            EXPECT_EQ(pc & 1, 0u) << std::hex << pc;
            EXPECT_GE(pc, r.start) << std::hex << pc;
            EXPECT_LT(pc, r.span_end) << std::hex << pc;
        }
        for (uint32_t pc : r.named) EXPECT_TRUE(seen.count(pc)) << std::hex << pc << " missing";
    }
}

// Pairs each intro row with the game row of the same name and compares label offsets from the
// start, not addresses. For strlen, the game's label 0x1190b0 lies 4 past 0x1190ac, so the intro's
// copy needs 0x0e1a10, which is 4 past 0x0e1a0c. The two copies must also be separate host
// functions.
TEST(RoutineDeclarations, IntroCopiesHaveTheGameLayoutAtTheirOwnPcs) {
    for (const routine_row& r : rows()) {
        if (r.module != module_bumper) continue;
        SCOPED_TRACE(r.name);
        const routine_row* g = nullptr;
        for (const routine_row& x : rows())
            if (x.module == module_game && std::string(x.name) == r.name) g = &x;
        ASSERT_NE(g, nullptr);
        const routine_decl *db = find_decl(module_bumper, r.start), *dg = find_decl(module_game, g->start);
        // Both pointers and the equal counts are asserted first because the loop below indexes
        // both label arrays with one counter.
        ASSERT_TRUE(db && dg);
        ASSERT_EQ(db->label_count, dg->label_count);
        EXPECT_NE(db->routine, dg->routine);
        for (size_t i = 0; i < db->label_count; i++)
            EXPECT_EQ(db->labels[i] - r.start, dg->labels[i] - g->start) << i;
    }
}

// Entering any label runs to the first backward branch, call return or RTS without a bad
// entry (yielding at every backward branch keeps each run short).
TEST(RoutineDeclarations, EveryDeclaredLabelIsAccepted) {
    for (const routine_row& r : rows()) {
        const routine_decl* d = find_decl(r.module, r.start);
        ASSERT_NE(d, nullptr);
        for (size_t i = 0; i < d->label_count; i++) {
            // Each label gets its own machine, so registers and memory changed by one run cannot
            // affect the next.
            bztest::fresh_machine fm;
            build_dispatch_index_for(PROGRAM_MODULES);
            bz::yield_every_backward_branch = true;
            cpu.d[1] = 3;  // a divisor for the divide routines
            // The return address that an RTS finds when the run reaches the end of the routine.
            guest_push32(bztest::SENTINEL_PC);
            try {
                d->routine(d->labels[i]);
            } catch (const bztest::fatal_stop& e) {
                // Entering in the middle of a routine can stop for other reasons, as the registers
                // are not set up for that point. Only a stop that names a bad entry fails the
                // test.
                EXPECT_EQ(std::string(e.what()).find("bad entry"), std::string::npos)
                    << r.name << " " << std::hex << d->labels[i] << ": " << e.what();
            }
        }
    }
    // strcat runs on into strcpy's loop and accepts its labels too; others are refused.
    bztest::fresh_machine fm;
    build_dispatch_index_for(PROGRAM_MODULES);
    // Pushed first so that it lies deepest: the code at 0x1190e0 takes A0 from the top, then A1,
    // and returns to this address.
    guest_push32(bztest::SENTINEL_PC);
    guest_push32(0xa1);  // strcpy's saved A1 and A0
    guest_push32(0xa0);
    EXPECT_EQ(game::strcat(0x1190e0), bztest::SENTINEL_PC);
    EXPECT_EQ(cpu.a[0], 0xa0u);
    // 0x1190e2 lies inside strcpy's span but is not one of its labels, and 0x1192ce is 2 past
    // strtoul's start, so both must stop as fatal.
    EXPECT_THROW(game::strcat(0x1190e2), bztest::fatal_stop);
    EXPECT_THROW(game::strtoul(0x1192ce), bztest::fatal_stop);
}

TEST(RoutineDeclarations, DispatchAndNameTablesAreOrderedAndUnique) {
    bztest::fresh_machine fm(PROGRAM_MODULES);
    size_t n, names;
    const dispatch_entry* t = dispatch_table(&n);
    const routine_name_entry* nt = routine_name_table(&names);
    // Game entries first in ascending order, then the intro module's in ascending order.
    size_t i = 0;
    // Game pcs lie at 0x100000 and above and the intro's below, so the loop ends with i on the
    // last game entry.
    for (; i + 1 < n && t[i + 1].pc >= 0x100000; i++) EXPECT_LT(t[i].pc, t[i + 1].pc) << std::hex << t[i].pc;
    // Fails if no intro entries follow. The i++ after it steps over the boundary, where the pc
    // drops and an ascending comparison would fail.
    ASSERT_LT(i + 1, n);
    for (i++; i + 1 < n; i++) EXPECT_LT(t[i].pc, t[i + 1].pc) << std::hex << t[i].pc;
    // Catches a repeat between the two halves, which the neighbour comparisons above cannot see.
    std::set<uint64_t> pcs;
    for (size_t k = 0; k < n; k++) {
        EXPECT_TRUE(pcs.insert(t[k].pc).second) << std::hex << t[k].pc;
        EXPECT_TRUE(in_recompiled_range(uint32_t(t[k].pc))) << std::hex << t[k].pc;
        uint32_t pc = uint32_t(t[k].pc);
        EXPECT_EQ(lookup_host_routine(pc), t[k].routine);
    }
    // Written as k + 1 < names because names - 1 would wrap to a huge value for an empty table.
    for (size_t k = 0; k + 1 < names; k++) EXPECT_LT(nt[k].pc, nt[k + 1].pc);
    for (size_t k = 0; k < names; k++) EXPECT_GE(nt[k].pc, 0x100000u) << "names are the game module's";
    EXPECT_EQ(dispatch_header_info().entry_count, n);
    EXPECT_EQ(dispatch_header_info().name_count, names);
    // Both pcs lie inside their routines, not at the start (0x119d56 is 8 past 0x119d4e), so names
    // must be found for inner labels too.
    EXPECT_STREQ(routine_name_at(0x119d56), "_T$UDiv");
    EXPECT_STREQ(routine_name_at(0x1193c6), "strtoul");
}

}  // namespace
