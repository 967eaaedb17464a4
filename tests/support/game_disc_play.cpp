// The game disc's rows for play: the first stage's layout, the items and sounds of play.
#include "tests/support/game_disc_parts.h"

namespace bztest::game_disc::parts {

void play_rows(table&, stage_streams&) {}

}  // namespace bztest::game_disc::parts
