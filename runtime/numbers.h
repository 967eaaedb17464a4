// Numbers from the command line. They are read as strtol reads them, but a value beyond
// the setting's range stops at the nearest end instead of wrapping: a huge field count
// means very many fields, never none or every one.
#pragma once
#include <cstdint>

// Optional blanks, an optional sign, decimal digits; no digits give 0 and end = text.
int32_t read_decimal(const char* text, char** end = nullptr);
// Likewise in base 16 (an optional 0x prefix), within 0 to 0xFFFFFFFF.
uint32_t read_hex(const char* text, char** end = nullptr);
