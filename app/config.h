// config.ini beside the program: raw lines kept in memory, key lookups, one-key rewrites.
#pragma once
#include <cstddef>

// Loads "<folder>\config.ini" (the platform's separator); a missing file is no lines.
void config_load(const char* folder);
// The text after '=' of the first line whose key matches (ignoring case), or null.
const char* config_get(const char* key);
// Changes the first matching line, or inserts the key after the last "[section]" header
// (appending the header when there is none), then rewrites the file.
void config_set(const char* section, const char* key, const char* value);
// The path config.ini is read from and written to.
const char* config_path();

// Explains, shows the file dialog and stores the choice as rom: 0 with the path in out,
// -1 when the dialog was cancelled or failed.
int choose_disc_image(char* out, size_t size);
