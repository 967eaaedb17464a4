// Opening files whose names come from outside the program: the disc argument, a cue sheet's
// image, config.ini and the saves folder. A FIFO, socket or device under such a name would
// block the open or the first read for ever, so only a regular file is opened.
#pragma once
#include <cstdio>
#include <string>

// As fopen(path, mode), but null for anything that is not a regular file, without waiting
// on it. not_regular, when given, tells a path that exists as something else (a FIFO, a
// socket, a device, a folder) from one that cannot be opened at all.
FILE* open_regular_file(const char* path, const char* mode, bool* not_regular = nullptr);

// Whether something other than a regular file stands at path, its links followed: a FIFO,
// a socket, a device, a folder. False when nothing is there. Nothing is read or waited on.
bool other_than_regular_file(const char* path);

// Opens the null device on each of the standard descriptors 0, 1 and 2 that is closed, so
// that no file the program opens takes one and gets what is written to standard output or
// error. Called first thing, before any file is opened.
void hold_standard_descriptors();

#ifdef _WIN32
// The system's text for a Windows error code, without its closing line break and period;
// empty when the system has none.
std::string windows_error_text(unsigned long code);
#endif
