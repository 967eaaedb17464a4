// The main loop's follow-up after a solved stage puzzle: the stage's entry of a switch table in
// the module's code selects one of three sequences or none.
#pragma once
#include <cstdint>

namespace game {

// The follow-up switches found in [start, end): the compiled form of a C switch over
// stage - 2 with cases 0 to 6, `cmpi.w #6,Dn ; bhi ; add.w Dn,Dn ; move.w T(pc,Dn.w),Dm ;
// jmp T(pc,Dm.w)`, whose table T of seven word offsets (relative to T) and every target lie
// inside the range. `table` is the last one found.
struct follow_up_switches {
    uint32_t table = 0;
    unsigned count = 0;
};
follow_up_switches find_follow_up_switches(uint32_t start, uint32_t end);

// The follow-up table of the game module in guest memory: the one switch of that form in
// the_game's span (its entry to the next routine's entry). 0 when there is none or more
// than one, which one log line reports, and then no follow-up runs. The search runs again
// whenever the span's bytes differ from those it last ran over.
uint32_t follow_up_table();

enum class follow_up : int { none, door, stand, short_ };

// The sequence that entry `index` (0 to 6) of the table at `table` selects: the target right
// behind the table is the end of the switch (none); the other targets, in ascending order,
// are the door, stand and short sequences.
follow_up follow_up_of(uint32_t table, uint32_t index);

}  // namespace game
