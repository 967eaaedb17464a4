// The game module `cdi_brimble`: its routines live in namespace game.
#pragma once
#include "runtime/recomp.h"

namespace game {
constexpr guest_module this_module = module_game;
}
