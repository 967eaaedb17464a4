// m68k-bench FILE [LOAD_ADDRESS]: loads a raw 68000 program (default load and entry address
// 0x200000, A7 = 0x3ffff0), interprets it until TRAP #0 with F$Exit (0x0006) and prints the
// guest instructions executed, the seconds taken and the instructions per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "os9/os9.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/hooks.h"
#include "runtime/interp.h"
#include "runtime/options.h"

namespace {
bool exited;
}

// Every system call of the program passes here first (the core's system-call hook).
uint32_t bench_os9_syscall(uint16_t code, uint32_t pc_after) {
    if (code != 0x0006) return os9_dispatch(code, pc_after);
    exited = true;
    return pc_after ^ 1;  // any other pc makes the interpreter return at once
}

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: m68k-bench FILE [LOAD_ADDRESS]\n");
        return 2;
    }
    uint32_t load = argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 0)) : 0x200000;
    std::FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
        std::fprintf(stderr, "m68k-bench: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> code;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) code.insert(code.end(), buf, buf + n);
    std::fclose(f);

    guest_memory_init();
    guest_cpu_reset();
    core_hooks.syscall = bench_os9_syscall;
    guest_write_block(load, code.data(), code.size());
    cpu.a[7] = 0x3ffff0;
    // Code loaded into the recompiled range has no routines here: interpret it too.
    if (in_recompiled_range(load)) interpret_all = 1;

    // Guest time runs on as in the machine: a deadline every OS-9 tick.
    constexpr int64_t TICK = 40000;
    uint32_t pc = load;
    auto t0 = std::chrono::steady_clock::now();
    while (!exited) {
        cpu.deadline = cpu.counter + TICK;
        pc = interpret(pc);
        if (!cpu.event_pending && !exited) {
            std::fprintf(stderr, "m68k-bench: the program left the interpreter at %06x\n", pc);
            return 1;
        }
        cpu.event_pending = 0;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    double count = double(cpu.counter);
    std::printf("%lld guest instructions, %.3f s, %.1f million guest instructions/s (exit status %u)\n",
                static_cast<long long>(cpu.counter), seconds, count / seconds / 1e6, cpu.d[1] & 0xFFFF);
    return 0;
}
