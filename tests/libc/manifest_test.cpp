// The written routines against the routine manifest, the checks themselves on faulty
// declarations, the dispatch and name tables, and the totals once every routine is in.
#include <set>
#include <string>

#include "recompiled/libc/libc.h"
#include "recompiled/manifest/manifest.h"
#include "tests/libc/libc_fixture.h"

namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

TEST(RoutineManifest, EveryWrittenRoutineMatchesItsRow) {
    size_t n;
    const routine_decl* const* decls = registered_routines(&n);
    std::vector<std::string> problems = manifest::check_routines(decls, n);
    EXPECT_TRUE(problems.empty()) << joined(problems);
    // The game's library and rnd have their rows, so the checks above ran on them.
    for (uint32_t start : {0x11464cu, 0x1192ccu, 0x119d4eu}) EXPECT_NE(manifest::find(module_game, start), nullptr);
}

// Faulty declarations against real rows: each fault is reported.
TEST(RoutineManifest, ChecksReportEachFault) {
    static const uint32_t good[] = {0x11464c, 0x114654, 0x11465e};
    static const uint32_t unnamed_fixed[] = {0x11464c, 0x114650, 0x11465e};  // 114654 missing
    static const uint32_t outside[] = {0x11464c, 0x114654, 0x11465e, 0x114700};
    static const uint32_t odd[] = {0x11464c, 0x114654, 0x11465f};
    static const uint32_t strlen_labels[] = {0x1190ac, 0x1190b0, 0x1190b4, 0x1190b8, 0x1190bc, 0x114654};
    struct {
        routine_decl decl;
        const char* want;
    } cases[] = {
        {{module_game, "rnd", nullptr, good, 3}, nullptr},
        {{module_game, "rand", nullptr, good, 3}, "the manifest names it rnd"},
        {{module_game, "rnd", nullptr, good, 2}, "2 labels, the manifest has 3"},
        {{module_game, "rnd", nullptr, unnamed_fixed, 3}, "fixed pc 114654 is not a label"},
        {{module_game, "rnd", nullptr, outside, 4}, "label 114700 outside 11464c..114662"},
        {{module_game, "rnd", nullptr, odd, 3}, "odd label 11465f"},
        {{module_game, "rnd", nullptr, good + 1, 2}, "no manifest row at its start"},
        {{module_test, "rnd", nullptr, good + 1, 2}, nullptr},  // test routines are not checked
    };
    for (auto& c : cases) {
        const routine_decl* d = &c.decl;
        std::string got = joined(manifest::check_routines(&d, 1));
        if (!c.want) {
            EXPECT_EQ(got, "") << c.decl.name;
        } else {
            EXPECT_NE(got.find(c.want), std::string::npos) << got;
        }
    }
    // Two routines that claim one label.
    routine_decl rnd{module_game, "rnd", nullptr, good, 3};
    routine_decl strlen_claiming{module_game, "strlen", nullptr, strlen_labels, 6};
    const routine_decl* both[] = {&rnd, &strlen_claiming};
    std::string got = joined(manifest::check_routines(both, 2));
    EXPECT_NE(got.find("label 114654 also of rnd"), std::string::npos) << got;
}

TEST(RoutineManifest, RowsAreSortedUniqueAndEven) {
    const std::vector<manifest::row>& rows = manifest::rows();
    ASSERT_FALSE(rows.empty());
    for (size_t i = 0; i + 1 < rows.size(); i++)
        if (rows[i].module == rows[i + 1].module) {
            EXPECT_LT(rows[i].start, rows[i + 1].start) << rows[i + 1].name;
        }
    for (const manifest::row& r : rows) {
        EXPECT_EQ(r.start & 1, 0u) << r.name;
        EXPECT_TRUE(in_recompiled_range(r.start)) << r.name;
        for (uint32_t pc : manifest::fixed_pcs(r)) {
            EXPECT_EQ(pc & 1, 0u) << r.name << " " << std::hex << pc;
            EXPECT_TRUE(in_recompiled_range(pc)) << r.name << " " << std::hex << pc;
        }
    }
    EXPECT_EQ(manifest::span_end(*manifest::find(module_game, 0x11464c)), 0x114662u);
}

TEST(RoutineManifest, DispatchAndNameTablesAreOrderedAndUnique) {
    bztest::fresh_machine fm(PROGRAM_MODULES);
    size_t n, names;
    const dispatch_entry* t = dispatch_table(&n);
    const routine_name_entry* nt = routine_name_table(&names);
    // Game entries first in ascending order, then the intro module's in ascending order.
    size_t i = 0;
    for (; i + 1 < n && t[i + 1].pc >= 0x100000; i++) EXPECT_LT(t[i].pc, t[i + 1].pc) << std::hex << t[i].pc;
    ASSERT_LT(i + 1, n);
    for (i++; i + 1 < n; i++) EXPECT_LT(t[i].pc, t[i + 1].pc) << std::hex << t[i].pc;
    std::set<uint64_t> pcs;
    for (size_t k = 0; k < n; k++) {
        EXPECT_TRUE(pcs.insert(t[k].pc).second) << std::hex << t[k].pc;
        EXPECT_TRUE(in_recompiled_range(uint32_t(t[k].pc))) << std::hex << t[k].pc;
        uint32_t pc = uint32_t(t[k].pc);
        EXPECT_EQ(lookup_host_routine(pc), t[k].routine);
    }
    for (size_t k = 0; k + 1 < names; k++) EXPECT_LT(nt[k].pc, nt[k + 1].pc);
    for (size_t k = 0; k < names; k++) EXPECT_GE(nt[k].pc, 0x100000u) << "names are the game module's";
    EXPECT_EQ(dispatch_header_info().entry_count, n);
    EXPECT_EQ(dispatch_header_info().name_count, names);
    EXPECT_STREQ(routine_name_at(0x119d56), "_T$UDiv");
    EXPECT_STREQ(routine_name_at(0x1193c6), "strtoul");
    // The names come from the manifest: routines not written yet are named too.
    size_t game_rows = 0;
    for (const manifest::row& r : manifest::rows()) game_rows += r.module == module_game;
    EXPECT_EQ(names, game_rows);
    EXPECT_STREQ(routine_name_at(0x100052), "_cstart");
    EXPECT_STREQ(routine_name_at(0x100060), "_cstart");
}

// Once every routine is written, the header describes the built table: one entry per label
// of every routine, one name per game row of the manifest, the recompiled range. The figures
// are this build's: where no count is given the labels are chosen, so the totals differ from
// those of a build that chose other labels.
TEST(RoutineManifest, CompleteTableHoldsTheHeaderFigures) {
    size_t n;
    const routine_decl* const* decls = registered_routines(&n);
    size_t missing = manifest::missing_routines(decls, n).size();
    if (manifest::files_present() < manifest::FILE_COUNT || missing)
        GTEST_SKIP() << missing << " routines missing, " << manifest::FILE_COUNT - manifest::files_present()
                     << " manifest files missing (tools/manifest lists them)";
    bztest::fresh_machine fm(PROGRAM_MODULES);
    size_t entries;
    const dispatch_entry* t = dispatch_table(&entries);
    size_t labels = 0;
    for (size_t i = 0; i < n; i++)
        if (decls[i]->module != module_test) labels += decls[i]->label_count;
    size_t game_rows = 0;
    for (const manifest::row& r : manifest::rows())
        if (r.module == module_game) game_rows++;
    EXPECT_EQ(entries, labels);
    EXPECT_EQ(dispatch_header_info().entry_count, entries);
    EXPECT_EQ(dispatch_header_info().name_count, game_rows);
    EXPECT_EQ(dispatch_header_info().lowest_pc, 0x0e0048u);
    EXPECT_EQ(dispatch_header_info().end_pc, 0x11b940u);
    size_t game = 0;
    while (game < entries && t[game].pc >= 0x100000) game++;
    ASSERT_GT(game, 0u);
    ASSERT_LT(game, entries);
    EXPECT_EQ(t[0].pc, 0x100052u);
    EXPECT_EQ(t[game - 1].pc, 0x11b93au);
    EXPECT_EQ(t[game].pc, 0x0e0054u);
    EXPECT_EQ(t[entries - 1].pc, 0x0e2c4cu);
}

}  // namespace
