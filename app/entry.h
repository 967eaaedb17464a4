// The program's start-up: options, folders and log, config.ini, the update check, the disc
// image, the guest machine and its devices, the main program module, then the run loop.
#pragma once
#include <string>

int host_main(int argc, char** argv);

// The disc image to run: the argument alone when given, else config.ini's rom, the folder
// search, then (with a window) the file dialog until a disc image is chosen or it is
// cancelled. Returns 0 with the path in out.
int choose_startup_disc(const char* disc_arg, char* out, unsigned size);

// Whether the program replaces a file of this name in the saves folder (the NVRAM files,
// the quick-save slots, either build's settings file): the start-up removes only their
// leftovers there.
bool replaced_in_saves_folder(const std::string& name);
