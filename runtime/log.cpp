#include "runtime/log.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/hooks.h"
#include "runtime/host_file.h"
#include "runtime/options.h"
#include "runtime/run_state.h"
#include "runtime/folders.h"

static FILE* log_file;
void (*fatal_hook)(const char* message);

void log_open(const char* path) {
    log_close();
    // As the other outside files: a FIFO or device under the name is not waited on, and
    // the run goes on with the log on standard error only.
    FILE* emptied = open_regular_file(path, "w");
    if (!emptied) return;
    std::fclose(emptied);
    // Every line goes to the end: another copy starting on the same saves folder empties the
    // file too, and this one's lines then follow its lines instead of zero bytes.
    log_file = open_regular_file(path, "a");
}

void log_close() {
    if (log_file) std::fclose(log_file);
    log_file = nullptr;
}

void log_msg(int level, const char* format, ...) {
    if (speculative && level > 0) return;
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    std::fprintf(stderr, "%s\n", buf);
    if (log_file) {
        std::fprintf(log_file, "%s\n", buf);
        std::fflush(log_file);
    }
}

const char* routine_name_at(uint32_t pc) {
    uint64_t best = 0;
    const char* name = "?";
    size_t n = 0;
    const routine_name_entry* t = routine_name_table(&n);
    for (size_t i = 0; i < n; i++) {
        if (t[i].pc <= pc && t[i].pc >= best) {
            best = t[i].pc;
            name = t[i].name;
        }
    }
    return name;
}

void trace_call(uint32_t pc) {
    if (trace_filter_count > 0) {
        bool hit = false;
        for (int i = 0; i < trace_filter_count && i < 16; i++) hit |= trace_filter[i] == pc;
        if (!hit) return;
    }
    log_msg(1, "call %06x %s a7=%06x d0=%08x d1=%08x cyc=%lld from %06x", pc, routine_name_at(pc), cpu.a[7],
            cpu.d[0], cpu.d[1], (long long)cpu.counter, guest_block_pc);
}

void fatal_error(const char* format, ...) {
    char msg[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(msg, sizeof msg, format, ap);
    va_end(ap);
    if (fatal_hook) {
        fatal_hook(msg);
        std::abort();  // a hook that returns is a broken test
    }
    log_msg(0, "FATAL: %s", msg);
    log_msg(0, "  pc=%06x d=%08x %08x %08x %08x %08x %08x %08x %08x", cpu.pc, cpu.d[0], cpu.d[1], cpu.d[2],
            cpu.d[3], cpu.d[4], cpu.d[5], cpu.d[6], cpu.d[7]);
    log_msg(0, "  a=%08x %08x %08x %08x %08x %08x %08x %08x", cpu.a[0], cpu.a[1], cpu.a[2], cpu.a[3], cpu.a[4],
            cpu.a[5], cpu.a[6], cpu.a[7]);
    if (guest_block_pc) log_msg(0, "  last block %06x (%s)", guest_block_pc, routine_name_at(guest_block_pc));
    if (cpu.mem) {
        const dispatch_header& h = dispatch_header_info();
        for (uint32_t i = 0; i < 64; i++) {
            uint32_t w = guest_rl((cpu.a[7] + 4 * i) & GUEST_ADDR_MASK);
            if (w >= h.lowest_pc && w < h.end_pc)
                log_msg(0, "  stack+%03x: %06x (%s)", 4 * i, w, routine_name_at(w));
        }
        char path[600];
        std::snprintf(path, sizeof path, "%s/ramdump.bin", saves_dir);
        if (FILE* f = std::fopen(path, "wb")) {
            std::fwrite(cpu.mem, 1, GUEST_RAM_SIZE, f);
            std::fclose(f);
        }
    }
    if (!headless) core_hooks.message_box(msg, "Recomp fatal error");
    std::exit(1);
}
