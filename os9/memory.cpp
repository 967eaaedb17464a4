// The guest memory pool: first fit from the low end, so a replayed run gets the same
// addresses; the free list holds free space only.
#include <cstring>

#include "os9/kernel.h"
#include "runtime/log.h"
#include "runtime/os9_errors.h"

std::vector<mem_block> os9_free_list;
uint32_t os9_mem_high = POOL_START;
static bool bad_return_logged;

void os9_pool_reset() {
    os9_free_list.assign(1, mem_block{POOL_START, POOL_SIZE});
    os9_mem_high = POOL_START;
    bad_return_logged = false;
}

// Rounded in 64 bits: a size that would wrap past 32 bits fits nowhere.
static uint64_t round16(uint32_t size) { return (uint64_t(size) + 15) & ~uint64_t(15); }

uint32_t os9_alloc_mem(uint32_t size, uint32_t* granted) {
    uint64_t n = round16(size);
    if (n == 0) n = 16;
    if (n > POOL_SIZE) return 0;
    for (size_t i = 0; i < os9_free_list.size(); i++) {
        mem_block& b = os9_free_list[i];
        if (b.size < n) continue;
        uint32_t at = b.start;
        b.start += uint32_t(n);
        b.size -= uint32_t(n);
        if (b.size == 0) os9_free_list.erase(os9_free_list.begin() + long(i));
        std::memset(guest_ptr(at), 0, n);
        if (at + n > os9_mem_high) os9_mem_high = uint32_t(at + n);
        if (granted) *granted = uint32_t(n);
        return at;
    }
    return 0;
}

// A return is taken only when it lies in pool memory that has been handed out and is not
// free now; anything else (a double return, a block outside the pool or above what was
// ever handed out) would let the pool hand out live memory twice.
static bool return_is_sound(uint32_t addr, uint64_t n) {
    uint64_t end = uint64_t(addr) + n;
    if (addr < POOL_START || end > os9_mem_high) return false;
    for (const mem_block& b : os9_free_list)
        if (addr < uint64_t(b.start) + b.size && b.start < end) return false;
    return true;
}

bool os9_pool_in_use(uint32_t addr, uint32_t size) { return return_is_sound(addr, size); }

void os9_free_mem(uint32_t addr, uint32_t size) {
    if (addr == 0) return;
    uint64_t n = round16(size);
    if (n == 0) return;
    if (!return_is_sound(addr, n)) {
        if (!bad_return_logged) {
            bad_return_logged = true;
            log_msg(1, "F$SRtMem of %llx bytes at %06x ignored: not memory handed out by the pool",
                    (unsigned long long)n, addr);
        }
        return;
    }
    size_t i = 0;
    while (i < os9_free_list.size() && os9_free_list[i].start < addr) i++;
    os9_free_list.insert(os9_free_list.begin() + long(i), mem_block{addr, uint32_t(n)});
    for (size_t j = 0; j + 1 < os9_free_list.size();) {
        mem_block& b = os9_free_list[j];
        if (b.start + b.size == os9_free_list[j + 1].start) {
            b.size += os9_free_list[j + 1].size;
            os9_free_list.erase(os9_free_list.begin() + long(j) + 1);
        } else {
            j++;
        }
    }
}

static uint32_t request_memory(uint32_t pc_after, bool colour) {
    uint32_t size = cpu.d[0] == 0xFFFFFFFFu ? 0x40000 : cpu.d[0];
    uint32_t granted = 0;
    uint32_t at = os9_alloc_mem(size, &granted);
    if (trace_on()) {
        if (colour)
            log_msg(2, "F$SRqCMem %x type %x -> %06x", size, cpu.d[1], at);
        else
            log_msg(2, "F$SRqMem %x -> %06x", size, at);
    }
    if (!at) return sys_error(E_MEMFUL, pc_after);
    cpu.d[0] = granted;
    cpu.a[2] = at;
    return sys_ok(pc_after);
}

uint32_t sys_srqmem(uint32_t pc_after) { return request_memory(pc_after, false); }
uint32_t sys_srqcmem(uint32_t pc_after) { return request_memory(pc_after, true); }

uint32_t sys_srtmem(uint32_t pc_after) {
    os9_free_mem(cpu.a[2], cpu.d[0]);
    return sys_ok(pc_after);
}
