// The game disc's rows for the screens around play: the bonus tally, the save screen and the credits.
#include "tests/support/game_disc_parts.h"

namespace bztest::game_disc::parts {

void screen_rows(table&, stage_streams&) {}

}  // namespace bztest::game_disc::parts
