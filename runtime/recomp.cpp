/*
 * Defines the switch, off by default, that makes yield_due always return true.
 */
#include "runtime/recomp.h"

namespace bz {
bool yield_every_backward_branch = false;
}
