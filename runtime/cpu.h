// The one guest 68000: registers, flags, guest time and the 24-bit guest memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

struct guest_cpu_state {
    uint32_t expected_a6;  // static base of the main process, recorded when it starts
    uint8_t* mem;          // guest_ram
    uint32_t d[8];
    uint32_t a[8];         // a[7] is the only stack pointer
    uint32_t pc;           // where the run loop enters guest code next
    uint8_t x, n, z, v, c; // each 0 or 1
    uint8_t sr_high;       // trace/supervisor/mask bits, masked with 0xA7
    int64_t counter;       // guest instructions so far, 4,000,000 per second
    int64_t deadline;      // counter value at which the OS-9 service runs next
    uint32_t event_pending;
};

extern guest_cpu_state cpu;

constexpr uint32_t GUEST_ADDR_MASK = 0xFFFFFF;
constexpr size_t GUEST_RAM_SIZE = 0x1000000;
constexpr size_t GUEST_RAM_ALLOC = GUEST_RAM_SIZE + 16;  // spare bytes: a long at 0xFFFFFF stays inside
constexpr int64_t GUEST_CLOCK_HZ = 4000000;
// One video field, one CD sector and one OS-9 tick in counter units.
constexpr int64_t FIELD_PERIOD = 66666;
constexpr int64_t SECTOR_PERIOD = 53333;
constexpr int64_t TICK_UNITS = 40000;
// The largest instruction counter a save may hold: 2^47 units, over a year of guest time,
// small enough that the audio clock's counter x 44,100 stays inside 64 bits.
constexpr int64_t COUNTER_LIMIT = int64_t(1) << 47;

// Allocates (once) and zeroes guest memory; fatal "out of memory" when it cannot be had.
void guest_memory_init();
// Zeroes the registers, flags and time, keeping the memory base.
void guest_cpu_reset();

// Guest memory: addresses masked to 24 bits, words and longs big-endian, no alignment needed.
inline uint8_t guest_rb(uint32_t a) { return cpu.mem[a & GUEST_ADDR_MASK]; }
inline uint16_t guest_rw(uint32_t a) {
    uint16_t v;
    std::memcpy(&v, cpu.mem + (a & GUEST_ADDR_MASK), 2);
    return __builtin_bswap16(v);
}
inline uint32_t guest_rl(uint32_t a) {
    uint32_t v;
    std::memcpy(&v, cpu.mem + (a & GUEST_ADDR_MASK), 4);
    return __builtin_bswap32(v);
}
inline void guest_wb(uint32_t a, uint32_t v) { cpu.mem[a & GUEST_ADDR_MASK] = uint8_t(v); }
inline void guest_ww(uint32_t a, uint32_t v) {
    uint16_t w = __builtin_bswap16(uint16_t(v));
    std::memcpy(cpu.mem + (a & GUEST_ADDR_MASK), &w, 2);
}
inline void guest_wl(uint32_t a, uint32_t v) {
    uint32_t w = __builtin_bswap32(v);
    std::memcpy(cpu.mem + (a & GUEST_ADDR_MASK), &w, 4);
}
// Host pointer to guest bytes [a, a+n); the range is clipped to guest memory, so callers
// that copy blocks must check n against guest_span_ok first.
inline uint8_t* guest_ptr(uint32_t a) { return cpu.mem + (a & GUEST_ADDR_MASK); }
inline bool guest_span_ok(uint32_t a, size_t n) { return (a & GUEST_ADDR_MASK) + n <= GUEST_RAM_SIZE; }
// Copies between host and guest memory, wrapping at 24 bits like single accesses do.
void guest_read_block(uint32_t a, void* dst, size_t n);
void guest_write_block(uint32_t a, const void* src, size_t n);
// A NUL-terminated guest string, at most max-1 characters; returns its length.
size_t guest_read_string(uint32_t a, char* dst, size_t max);

// Stack.
inline void guest_push32(uint32_t v) { cpu.a[7] -= 4; guest_wl(cpu.a[7], v); }
inline uint32_t guest_pop32() { uint32_t v = guest_rl(cpu.a[7]); cpu.a[7] += 4; return v; }
inline void guest_push16(uint32_t v) { cpu.a[7] -= 2; guest_ww(cpu.a[7], v); }
inline uint32_t guest_pop16() { uint32_t v = guest_rw(cpu.a[7]); cpu.a[7] += 2; return v; }

// Condition codes in the packed form X<<4 | N<<3 | Z<<2 | V<<1 | C.
inline uint8_t ccr_pack() {
    return uint8_t(cpu.x << 4 | cpu.n << 3 | cpu.z << 2 | cpu.v << 1 | cpu.c);
}
inline void ccr_unpack(uint32_t p) {
    cpu.x = (p >> 4) & 1; cpu.n = (p >> 3) & 1; cpu.z = (p >> 2) & 1;
    cpu.v = (p >> 1) & 1; cpu.c = p & 1;
}

// The 104-byte CPU block of snapshots, signal contexts and saved child contexts,
// written field by field in little-endian order.
constexpr size_t CPU_BLOCK_SIZE = 104;
void cpu_block_write(uint8_t out[CPU_BLOCK_SIZE]);
void cpu_block_read(const uint8_t in[CPU_BLOCK_SIZE]);
// Whether a block holds only what a run can reach where the reader would quietly make other
// values fit: flags of one bit each, the status bits the 68000 has (T, S, I2-I0), an event
// flag of 0 or 1, and an even pc inside guest memory.
bool cpu_block_sound(const uint8_t in[CPU_BLOCK_SIZE]);

// Little-endian helpers for host-side tables and snapshot sections.
inline void put_le32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i)); }
inline void put_le64(uint8_t* p, uint64_t v) { for (int i = 0; i < 8; i++) p[i] = uint8_t(v >> (8 * i)); }
inline uint32_t get_le32(const uint8_t* p) { uint32_t v = 0; for (int i = 3; i >= 0; i--) v = v << 8 | p[i]; return v; }
inline uint64_t get_le64(const uint8_t* p) { uint64_t v = 0; for (int i = 7; i >= 0; i--) v = v << 8 | p[i]; return v; }
