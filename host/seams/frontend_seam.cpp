// Placeholder front end until the real one lands: nothing shown, no input, no sound.
#include "host/frontend.h"

input_state_t input_state;

void end_of_field(const uint32_t*, int, int) {}
void poll_input() { input_state = input_state_t{}; }
int audio_open(int) { return 0; }
void audio_push(const int16_t*, size_t) {}
