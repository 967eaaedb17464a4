// A backend whose clock, window, presenter, gamepad and audio device the test drives.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "host/platform.h"

namespace fake {

struct state {
    // Clock in microseconds; every read advances it by read_step, every sleep by its length.
    uint64_t now_us = 1000000;
    uint64_t read_step_us = 50;
    std::vector<uint32_t> sleeps;

    int window_result = 0;
    std::string title;
    int created_width = 0, created_height = 0;
    int client_width = 1920, client_height = 1080;
    int minimised = 0;
    int fullscreen_result = 0;
    std::vector<int> fullscreen_calls;
    std::deque<platform_event> events;

    int gpu_init_result = 0;
    int gpu_fail_draws = 0;  // non-zero: draws fail
    int uploads = 0, upload_width = 0, upload_height = 0;
    std::vector<present_constants> draws;
    int swaps = 0;
    int read_backs = 0;
    int plain_presents = 0;
    int plain_rect[4] = {};

    int pad_connected = 0;
    gamepad_state pad{};

    int audio_open_result = 0;
    bool audio_done[64];
    std::vector<int> submitted;
    std::vector<std::vector<int16_t>> submitted_data;
};

// Resets the state and installs the backend as platform_override; uninstall puts it back.
state& install();
void uninstall();
extern const platform_backend backend;

}  // namespace fake
