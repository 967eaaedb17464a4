// The intro module `cdi_bumper`: its routines live in namespace bumper.
#pragma once
#include "runtime/recomp.h"

namespace bumper {
constexpr guest_module this_module = module_bumper;
}
