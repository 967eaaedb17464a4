/*
 * Gives the program's version string as one compile-time constant for includers.
 */
#pragma once
constexpr const char* BZ_VERSION = "1.0.3";
