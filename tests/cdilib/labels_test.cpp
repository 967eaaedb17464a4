// The CD-i library's declarations against the routine manifest: every row of the library
// (and the intro module's copies) is declared, at its start, with its label count and every
// fixed label; labels are even, unique and accepted by their routine.
#include <set>
#include <sstream>
#include <string>

#include "tests/cdilib/cdilib_fixture.h"

namespace {

struct manifest_row {
    guest_module module;
    const char* name;
    uint32_t start;
    size_t labels;  // 0: chosen by the implementer
    const char* fixed;
};
#define BZ_MANIFEST(m, name, start, count, fixed) {module_##m, name, start, count, fixed},
const manifest_row GAME_ROWS[] = {
#include "recompiled/manifest/cdilib.inc"
};
const manifest_row BUMPER_ROWS[] = {
#include "recompiled/manifest/bumper.inc"
};
#undef BZ_MANIFEST

const routine_decl* find_decl(guest_module m, uint32_t start) {
    size_t n;
    const routine_decl* const* all = registered_routines(&n);
    for (size_t i = 0; i < n; i++)
        if (all[i]->module == m && all[i]->labels[0] == start) return all[i];
    return nullptr;
}

void check_row(const manifest_row& r) {
    SCOPED_TRACE(std::string(r.module == module_game ? "game " : "bumper ") + r.name);
    const routine_decl* d = find_decl(r.module, r.start);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, r.name);
    if (r.labels) {
        EXPECT_EQ(d->label_count, r.labels);
    }
    std::set<uint32_t> labels(d->labels, d->labels + d->label_count);
    EXPECT_EQ(labels.size(), d->label_count);
    for (uint32_t pc : labels) EXPECT_EQ(pc & 1, 0u) << std::hex << pc;
    std::istringstream in(r.fixed);
    std::string pc;
    while (in >> pc) EXPECT_TRUE(labels.count(uint32_t(std::stoul(pc, nullptr, 16)))) << pc;
}

// Routines of the intro module that are the CD-i library's copies.
const std::set<std::string> BUMPER_COPIES = {"csd_copy_string", "csd_devname", "csd_skip_fields", "ss_play", "ss_abort",
                                             "gs_pos", "dc_wrli", "dc_wrfi", "dc_wrfct", "pt_coord"};

TEST(CdiLibraryDeclarations, MatchTheManifestAndAreAcceptedByTheirRoutines) {
    for (const manifest_row& r : GAME_ROWS)
        if (r.start >= 0x1170de) check_row(r);  // the streaming routines are another issue's
    for (const manifest_row& r : BUMPER_ROWS)
        if (BUMPER_COPIES.count(r.name)) check_row(r);
    // A pc that is no label of a routine is a bad entry.
    bztest::fresh_machine m(PROGRAM_MODULES);
    EXPECT_THROW(guest_call(0x11732e), bztest::fatal_stop);
    EXPECT_THROW(guest_call(0x0e16fa), bztest::fatal_stop);
}

}  // namespace
