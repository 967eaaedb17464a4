// What the emulated player and the program entry call in the host front end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cdi/pointer.h"


// Presented fields (outside run-ahead passes): "--dump", "--ramdump", "--frames",
// "--screenshot-at" and the input script count with it.
extern uint64_t field_counter;

// Asked before every video field: whether its pixels will be seen (dumped, or presented
// in a window).
int field_shown();
// After every video field: count, dump, maybe stop, then present the frame.
void end_of_field(const uint32_t* frame, int width, int height);
// Shows the frame (with the on-screen message) and paces to 60 fields a second.
void present_frame(const uint32_t* frame, int width, int height);
// The next GPU present also writes the window's content to this BMP path.
void request_screenshot(const char* path);

// Reads keyboard, gamepad, script or random input into input_state; pumps the
// window's events; ends the process on a close request.
void poll_input();
// Ends the run as a close request does: what the system sent (null for the window and Esc)
// and "quit requested" in the log, status 0; the exit completes the WAV capture and the
// NVRAM files.
[[noreturn]] void end_run_on_request(const char* from_system);

// Opens the audio output (0, or -1 when there is no device); frames are i16 left then right.
int audio_open(int rate);
// Hands rendered stereo frames to the output and the capture; never waits.
void audio_push(const int16_t* frames, size_t count);

// Start-up, while the options are parsed: the display options ("--aspect", "--filter",
// "--size" with their value; "--fullscreen", "--windowed", "--gdi" with none), "--wav"
// and "--script". The display options and the script return what the log should say
// about a value taken otherwise than it was written (a "--size" that is no WIDTHxHEIGHT,
// script entries that do nothing or end the list early); nothing when all is well.
std::string apply_display_option(const char* option, const char* value);
// Starts the capture; what went wrong, for the log once it is open (empty when capturing).
std::string wav_capture_open(const char* path);
std::vector<std::string> parse_input_script(const char* text);

// Registers the front end in the core's hooks (pending actions, the fatal report's box)
// and the devices' seam (the field's end, the input poll, the audio output).
void frontend_connect();

// Creates the window and its presenter (nothing but the clock when headless): 0 or -1.
int window_create();
