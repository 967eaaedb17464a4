// The main loop's follow-up after a solved stage puzzle: the stage's entry of a switch table in
// the module's code selects one of three sequences or none.
#pragma once
#include <cstdint>

namespace game {

// The guest address of the follow-up switch table (seven word offsets for stages 2 to 8,
// relative to the table); 0 while it is not known, and then no follow-up runs.
extern uint32_t follow_up_table;

enum class follow_up : int { none, door, stand, short_ };

// The sequence that entry `index` (0 to 6) of the table at `table` selects: the target right
// behind the table is the end of the switch (none); the other targets, in ascending order,
// are the door, stand and short sequences.
follow_up follow_up_of(uint32_t table, uint32_t index);

}  // namespace game
