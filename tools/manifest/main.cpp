// manifest [--all]: the built dispatch table (entries, names, lowest and end pc) against the
// routine manifest, and the routines of the manifest that are not written yet (by module;
// --all lists every one, otherwise the first of each module).
#include <cstdio>
#include <cstring>

#include "recompiled/manifest/manifest.h"
#include "runtime/cpu.h"

// Compares the routines registered in the build with the rows of the manifest and prints the
// result. The dispatch index is built first, then totals, missing routines and problems are
// reported in turn, with tallies kept per module. Only the problems found by check_routines set
// the exit status to 1; the list of missing routines does not affect it.
int main(int argc, char** argv) {
    bool all = argc > 1 && std::strcmp(argv[1], "--all") == 0;
    build_dispatch_index();
    const dispatch_header& h = dispatch_header_info();
    size_t n;
    const routine_decl* const* decls = registered_routines(&n);
    std::printf("dispatch table: %u entries, %u names, lowest pc %06x, end pc %06x\n", h.entry_count, h.name_count,
                h.lowest_pc, h.end_pc);

    // Indexed by module: 0 is printed as game, 1 as intro.
    size_t rows[2] = {0, 0}, labels[2] = {0, 0}, open_counts[2] = {0, 0};
    for (const manifest::row& r : manifest::rows()) {
        rows[r.module]++;
        labels[r.module] += r.label_count;
        // A label count of 0 means not fixed yet, so the comparison adds 1 for such a row; the
        // list below prints it as "?".
        open_counts[r.module] += r.label_count == 0;
    }
    std::printf("manifest: %d of %d files; game %zu routines, %zu labels; intro %zu routines, %zu labels",
                manifest::files_present(), manifest::FILE_COUNT, rows[0], labels[0], rows[1], labels[1]);
    std::printf(" (%zu counts not fixed yet)\n", open_counts[0] + open_counts[1]);

    std::vector<const manifest::row*> missing = manifest::missing_routines(decls, n);
    size_t per_module[2] = {0, 0};
    for (const manifest::row* r : missing) per_module[r->module]++;
    std::printf("missing: %zu routines (game %zu, intro %zu); module, start, name, labels:\n", missing.size(),
                per_module[0], per_module[1]);
    size_t shown[2] = {0, 0};
    for (const manifest::row* r : missing) {
        // Each module has its own limit of ten lines: with 12 missing in one, its last two are
        // passed over. With --all the counter is not even touched.
        if (!all && shown[r->module]++ >= 10) continue;
        if (r->label_count)
            std::printf("  %-6s %06x %-28s %u\n", r->module == module_game ? "game" : "intro", r->start, r->name,
                        r->label_count);
        else
            std::printf("  %-6s %06x %-28s ?\n", r->module == module_game ? "game" : "intro", r->start, r->name);
    }
    if (!all && (per_module[0] > 10 || per_module[1] > 10)) std::printf("  ... (--all lists every one)\n");

    size_t unchecked[2] = {0, 0};
    // The module test comes first, so a module above module_bumper never indexes these arrays.
    // What is counted are registered routines whose module has no manifest row to compare with.
    for (size_t i = 0; i < n; i++)
        if (decls[i]->module <= module_bumper && !rows[decls[i]->module]) unchecked[decls[i]->module]++;
    if (unchecked[0] || unchecked[1])
        std::printf("not checked (the module has no rows yet): game %zu, intro %zu routines\n", unchecked[0],
                    unchecked[1]);
    std::vector<std::string> problems = manifest::check_routines(decls, n);
    for (const std::string& p : problems) std::printf("problem: %s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}
