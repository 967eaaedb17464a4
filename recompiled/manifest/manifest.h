// The routine manifest: every routine of both program modules, written or not, with its
// start, its number of entry labels and the label pcs the layout fixes. It gives the game's
// routine name table, and the declaration checks and the manifest tool compare the written
// routines with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/dispatch.h"

namespace manifest {

struct row {
    guest_module module;
    const char* name;
    uint32_t start;
    uint32_t label_count;  // 0 while the count is not fixed
    const char* fixed;     // the other fixed label pcs, hex, space-separated
};

// Every row, by module (game first) then start.
const std::vector<row>& rows();
// How many of the subsystems' row files are present (8 when the manifest is complete).
int files_present();
constexpr int FILE_COUNT = 8;

const row* find(guest_module m, uint32_t start);
// The end of a row's span: the next start in its module, or the end of the module's code.
uint32_t span_end(const row& r);
std::vector<uint32_t> fixed_pcs(const row& r);

// Routines of the program modules (the registered ones: registered_routines) checked against the manifest, one line
// per problem: a row for each routine, its name and label count, its fixed pcs among its
// labels, labels even, unique and inside its span (or fixed), no label of two routines.
// Routines of a module that has no rows yet are not checked.
std::vector<std::string> check_routines(const routine_decl* const* decls, size_t n);
// Rows without a routine among decls.
std::vector<const row*> missing_routines(const routine_decl* const* decls, size_t n);

}  // namespace manifest
