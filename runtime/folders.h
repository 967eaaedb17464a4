// Program folder ("." when unknown) and the saves folder beside it; set once at start-up.
#pragma once

extern char exe_dir[512];
extern char saves_dir[512];
