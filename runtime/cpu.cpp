/*
 * Holds the single guest CPU state and its memory, with block copies between guest and host and
 * the fixed byte layout used to save and restore the CPU. guest_memory_init must run before
 * anything that goes through cpu.mem.
 */
#include "runtime/cpu.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/log.h"

guest_cpu_state cpu;

void guest_memory_init() {
    if (!cpu.mem) {
        cpu.mem = static_cast<uint8_t*>(std::calloc(1, GUEST_RAM_ALLOC));
        if (!cpu.mem) fatal_error("out of memory (guest memory of %zu bytes)", GUEST_RAM_ALLOC);
    } else {
        // A later call clears the same allocation, so host pointers into guest memory stay valid.
        std::memset(cpu.mem, 0, GUEST_RAM_ALLOC);
    }
}

void guest_cpu_reset() {
    // The assignment below zeroes the whole struct, so the memory base is carried across it.
    uint8_t* mem = cpu.mem;
    cpu = guest_cpu_state{};
    cpu.mem = mem;
}

void guest_read_block(uint32_t a, void* dst, size_t n) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    for (size_t i = 0; i < n;) {
        uint32_t at = (a + uint32_t(i)) & GUEST_ADDR_MASK;
        // Stops each copy at the end of memory: 4 bytes from 0xFFFFFE become 2 there and 2 at
        // address 0.
        size_t run = std::min(n - i, GUEST_RAM_SIZE - at);
        std::memcpy(d + i, cpu.mem + at, run);
        i += run;
    }
}

void guest_write_block(uint32_t a, const void* src, size_t n) {
    const uint8_t* s = static_cast<const uint8_t*>(src);
    for (size_t i = 0; i < n;) {
        uint32_t at = (a + uint32_t(i)) & GUEST_ADDR_MASK;
        size_t run = std::min(n - i, GUEST_RAM_SIZE - at);
        std::memcpy(cpu.mem + at, s + i, run);
        i += run;
    }
}

size_t guest_read_string(uint32_t a, char* dst, size_t max) {
    size_t i = 0;
    if (max == 0) return 0;
    // Leaves room for the terminator, so a max of 1 yields an empty string.
    while (i + 1 < max) {
        char ch = char(guest_rb(a + uint32_t(i)));
        if (!ch) break;
        dst[i++] = ch;
    }
    dst[i] = 0;
    return i;
}

void cpu_block_write(uint8_t out[CPU_BLOCK_SIZE]) {
    // Clears the gaps at bytes 74-79 and 100-103, so equal states give equal blocks.
    std::memset(out, 0, CPU_BLOCK_SIZE);
    for (int i = 0; i < 8; i++) put_le32(out + 4 * i, cpu.d[i]);
    for (int i = 0; i < 8; i++) put_le32(out + 32 + 4 * i, cpu.a[i]);
    put_le32(out + 64, cpu.pc);
    out[68] = cpu.x; out[69] = cpu.n; out[70] = cpu.z; out[71] = cpu.v; out[72] = cpu.c;
    out[73] = cpu.sr_high;
    put_le64(out + 80, uint64_t(cpu.counter));
    put_le64(out + 88, uint64_t(cpu.deadline));
    put_le32(out + 96, cpu.event_pending);
}

void cpu_block_read(const uint8_t in[CPU_BLOCK_SIZE]) {
    for (int i = 0; i < 8; i++) cpu.d[i] = get_le32(in + 4 * i);
    for (int i = 0; i < 8; i++) cpu.a[i] = get_le32(in + 32 + 4 * i);
    cpu.pc = get_le32(in + 64);
    // Masking keeps each flag 0 or 1, which the condition tests and ccr_pack rely on. The memory
    // base and expected_a6 are not in the block and keep their values.
    cpu.x = in[68] & 1; cpu.n = in[69] & 1; cpu.z = in[70] & 1; cpu.v = in[71] & 1; cpu.c = in[72] & 1;
    cpu.sr_high = in[73];
    cpu.counter = int64_t(get_le64(in + 80));
    cpu.deadline = int64_t(get_le64(in + 88));
    cpu.event_pending = get_le32(in + 96);
}

bool cpu_block_sound(const uint8_t in[CPU_BLOCK_SIZE]) {
    for (size_t i = 68; i <= 72; i++)
        if (in[i] > 1) return false;
    const uint32_t pc = get_le32(in + 64);
    return !(in[73] & ~0xA7) && get_le32(in + 96) <= 1 && !(pc & 1) && pc < GUEST_RAM_SIZE;
}
