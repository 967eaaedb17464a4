/*
 * Defines both folder paths, which start out as the working folder.
 */
#include "runtime/folders.h"

char exe_dir[512] = ".";
char saves_dir[512] = "./saves";
