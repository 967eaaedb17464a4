// Shared between the Win32 window and its Direct3D 11 presenter.
#pragma once
#include <windows.h>

#include "host/platform.h"

extern HWND win32_window;

// The Direct3D 11 presenter (d3d11_presenter.cpp). It compiles this HLSL source, the
// program's own present.hlsl unless a check swaps in another one before d3d11_init.
extern const char* d3d11_shader_source;
extern size_t d3d11_shader_size;
int d3d11_init(gpu_init_result* result);
int d3d11_resize(int width, int height);
int d3d11_upload(const uint32_t* pixels, int width, int height);
int d3d11_begin(int width, int height);
int d3d11_draw(const present_constants& constants);
int d3d11_read_back(uint8_t* out, int width, int height);
int d3d11_swap();
// Releases the device and the swap chain, handing the window back to GDI.
void d3d11_shutdown();
