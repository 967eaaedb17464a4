// Shared between the SDL2 window and its OpenGL presenter.
#pragma once
#include <SDL2/SDL.h>

#include "host/platform.h"

extern SDL_Window* sdl_window;

// The OpenGL presenter (gl_presenter.cpp).
int gl_init(gpu_init_result* result);
int gl_resize(int width, int height);
int gl_upload(const uint32_t* pixels, int width, int height);
int gl_begin(int width, int height);
int gl_draw(const present_constants& constants);
int gl_read_back(uint8_t* out, int width, int height);
int gl_swap();
// Drops the context (before the plain presenter takes the window over).
void gl_shutdown();
// Destroys the window with its presenters (the program keeps its window to the end; tests
// open several one after another).
void sdl_window_destroy();
// The drawable size while a context exists; 0 otherwise.
int gl_drawable_size(int* width, int* height);
