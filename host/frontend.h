// What the emulated player calls in the host front end.
#pragma once
#include <cstddef>
#include <cstdint>

// Pointer steps for the next field and the buttons; written by poll_input.
struct input_state_t {
    int32_t dx, dy, button1, button2, spare;
};
extern input_state_t input_state;

// After every video field: present (or dump, or count) the frame.
void end_of_field(const uint32_t* frame, int width, int height);
// Reads keyboard, gamepad, script or random input into input_state.
void poll_input();
// Opens the audio output; frames are i16 left then right.
int audio_open(int rate);
// Hands rendered stereo frames to the output; never waits.
void audio_push(const int16_t* frames, size_t count);
