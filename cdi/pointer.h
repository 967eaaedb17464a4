// The pointer device and the cursor.
#pragma once
#include <cstdint>

uint32_t ptr_getstat(uint32_t code);
uint32_t ptr_setstat(uint32_t code);
