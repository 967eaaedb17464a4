// The whole machine, the one place that knows every layer: it connects each layer's hooks
// to the layers below, resets everything at once (tests) and holds the snapshot stream's
// section order.
#pragma once
#include <cstdint>

struct snapshot_stream;

constexpr uint32_t SNAPSHOT_MAGIC = 0x425A5331;  // "1SZB" at the start of a file
constexpr uint32_t SNAPSHOT_VERSION = 1;
constexpr uint32_t SNAPSHOT_END = 0xB7B2ACCE;

// Registers the kernel, the front end, the HD features and the snapshot in the hook tables.
void machine_connect();

// The whole machine back to its start state, as one call for tests: hooks connected (test
// stand-ins and taps dropped), options and run state at their defaults, zeroed memory
// and registers, empty kernel tables and pool, devices and front end reset. Writes no
// file and opens no window or device.
void machine_reset();

// The whole machine, saved or loaded by the stream's direction: magic and version, the
// CPU block, the memory in use, then the kernel, CD file manager, audio, video and HD
// sections, and the end marker.
void snapshot_state(snapshot_stream* s);
