// Pieces the backends share.
#pragma once
#include <cstddef>

// The executable's path from the system (Linux: /proc/self/exe, Windows:
// GetModuleFileNameA); its length or 0.
size_t posix_program_path(char* out, size_t size);
