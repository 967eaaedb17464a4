// Placeholder until the pointer device lands.
#include "cdi/pointer.h"

uint32_t ptr_getstat(uint32_t) { return 208; }
uint32_t ptr_setstat(uint32_t) { return 208; }
