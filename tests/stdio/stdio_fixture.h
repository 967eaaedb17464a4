// Streams over the real kernel: a temporary saves folder for NVRAM files, the game
// module's statics, and stand-ins for the OS-9 bindings and the heap where those routines
// are not in the build yet (each stand-in issues the same system call, or hands out blocks
// from a fixed area, and is registered only when the game module has no routine there).
// A test program of its own: the library's tests put stand-ins of their own at some of
// these routines' pcs.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "os9/io.h"
#include "os9/kernel.h"
#include "os9/os9.h"
#include "recompiled/libc/stdio.h"
#include "runtime/folders.h"
#include "tests/libc/libc_fixture.h"
#include "tests/support/temp_dir.h"

namespace stdiotest {
using namespace libctest;
using namespace stdio;

constexpr uint32_t A6 = 0x208000;  // game statics at 0x200000
inline uint32_t st(uint32_t o) { return 0x200000 + o; }
inline uint32_t record(int n) { return st(IOB) + FILE_SIZE * uint32_t(n); }

// The stand-ins' heap: blocks handed out upward from HEAP, each freed address recorded.
constexpr uint32_t HEAP = 0x300000;
inline uint32_t heap_next;
inline std::vector<uint32_t> freed;

namespace standin {
inline uint32_t errno_addr() { return cpu.a[6] - 0x8000 + stdio::ERRNO; }
// The system call with the binding's frame: C set stores D1 in errno and gives -1.
inline bool call(uint16_t code) {
    os9_syscall(code, 0x0e0048);
    if (cpu.c) {
        guest_wl(errno_addr(), cpu.d[1]);
        return false;
    }
    return true;
}
inline uint32_t arg3() { return guest_rl(cpu.a[7] + 4); }
inline uint32_t finish(uint32_t d1, uint32_t d2, uint32_t a0, uint32_t result) {
    cpu.d[1] = d1, cpu.d[2] = d2, cpu.a[0] = a0, cpu.d[0] = result;
    return guest_pop32();
}
#define STANDIN_SAVE uint32_t d0 = cpu.d[0], d1 = cpu.d[1], d2 = cpu.d[2], a0 = cpu.a[0]; (void)d0
inline uint32_t open(uint32_t) {
    STANDIN_SAVE;
    cpu.a[0] = d0, cpu.d[0] = d1 & 0xffff, cpu.d[2] = 0;
    bool ok = call(0x84);
    return finish(d1, d2, a0, ok ? cpu.d[0] : 0xffffffff);
}
inline uint32_t creat(uint32_t) {
    STANDIN_SAVE;
    cpu.a[0] = d0, cpu.d[0] = d1 & 0xffff, cpu.d[1] = (d1 & 0x24) | 3, cpu.d[2] = 0;
    if (call(0x83)) return finish(d1, d2, a0, cpu.d[0]);
    if ((cpu.d[1] & 0xffff) != 218) return finish(d1, d2, a0, 0xffffffff);
    cpu.a[0] = d0, cpu.d[0] = d1 & 7;  // exists: open it and truncate
    if (!call(0x84)) return finish(d1, d2, a0, 0xffffffff);
    uint32_t path = cpu.d[0];
    cpu.d[1] = 2, cpu.d[2] = 0;
    call(0x8e);
    return finish(d1, d2, a0, path);
}
inline uint32_t close(uint32_t) {
    STANDIN_SAVE;
    call(0x8f);
    return finish(d1, d2, a0, d0);
}
inline uint32_t transfer(uint16_t code, bool eof_is_zero) {
    STANDIN_SAVE;
    cpu.a[0] = d1, cpu.d[1] = arg3();
    if (call(code)) return finish(d1, d2, a0, cpu.d[1]);
    if (eof_is_zero && (guest_rl(errno_addr()) & 0xffff) == 211) return finish(d1, d2, a0, 0);
    return finish(d1, d2, a0, 0xffffffff);
}
inline uint32_t read(uint32_t) { return transfer(0x89, true); }
inline uint32_t readln(uint32_t) { return transfer(0x8b, true); }
inline uint32_t write(uint32_t) { return transfer(0x8a, false); }
inline uint32_t writeln(uint32_t) { return transfer(0x8c, false); }
inline uint32_t lseek(uint32_t) {
    STANDIN_SAVE;
    uint32_t whence = arg3() & 0xff, base = 0;
    if (whence == 1 || whence == 2) {
        cpu.d[1] = whence == 1 ? 5 : 2;
        if (!call(0x8d)) return finish(d1, d2, a0, 0xffffffff);
        base = cpu.d[2];
    }
    cpu.d[0] = d0, cpu.d[1] = base + d1;
    uint32_t pos = cpu.d[1];
    bool ok = call(0x88);
    return finish(d1, d2, a0, ok ? pos : 0xffffffff);
}
inline uint32_t gs_opt(uint32_t) {
    STANDIN_SAVE;
    cpu.a[0] = d1, cpu.d[1] = 0;
    bool ok = call(0x8d);
    return finish(d1, d2, a0, ok ? d0 : 0xffffffff);
}
inline uint32_t malloc(uint32_t) {
    uint32_t a = heap_next;
    heap_next += (cpu.d[0] + 15) & ~15u;
    cpu.d[0] = a;
    return guest_pop32();
}
inline uint32_t free(uint32_t) {
    freed.push_back(cpu.d[0]);
    return guest_pop32();
}
// _T$DtoA: D0:D1 a non-negative double, A0 the digits' place, D2 the limits (low half the
// significant digits, high half the digits after the point, 0x7fff: none). Writes the
// rounded digits and a NUL; D0 = the position of the point from the first digit.
inline uint32_t dtoa(uint32_t) {
    uint64_t bits = uint64_t(cpu.d[0]) << 32 | cpu.d[1];
    double v;
    std::memcpy(&v, &bits, 8);
    int significant = int(cpu.d[2] & 0xffff), fraction = int(cpu.d[2] >> 16);
    char text[700];
    std::string digits;
    int point = 1;
    auto from_e = [&](int n) {
        std::snprintf(text, sizeof text, "%.*e", n - 1, v);
        const char* e = std::strchr(text, 'e');
        digits.clear();
        for (const char* c = text; c < e; c++)
            if (*c >= '0' && *c <= '9') digits += *c;
        point = std::atoi(e + 1) + 1;
    };
    if (fraction == 0x7fff) {
        from_e(significant);
    } else {
        std::snprintf(text, sizeof text, "%.*f", fraction, v);
        const char* dot = std::strchr(text, '.');
        point = int(dot ? dot - text : std::strlen(text));
        digits.clear();
        for (const char* c = text; *c; c++)
            if (*c >= '0' && *c <= '9') digits += *c;
        size_t lead = 0;
        while (lead + 1 < digits.size() && digits[lead] == '0') lead++;
        if (digits.find_first_not_of('0') == std::string::npos) {
            digits = "0", point = 1;
        } else {
            digits.erase(0, lead);
            point -= int(lead);
        }
        if (int(digits.size()) > significant) from_e(significant);
    }
    for (size_t i = 0; i < digits.size(); i++) guest_wb(cpu.a[0] + uint32_t(i), uint8_t(digits[i]));
    guest_wb(cpu.a[0] + uint32_t(digits.size()), 0);
    cpu.d[0] = uint32_t(point);
    return guest_pop32();
}
#undef STANDIN_SAVE

struct entry {
    uint32_t pc;
    const char* name;
    host_routine fn;
};
inline const entry ENTRIES[] = {
    {OPEN, "open", open},    {CREAT, "creat", creat},     {CLOSE, "close", close},   {READ, "read", read},
    {READLN, "readln", readln}, {WRITE, "write", write}, {WRITELN, "writeln", writeln}, {LSEEK, "lseek", lseek},
    {GS_OPT, "_gs_opt", gs_opt}, {MALLOC, "malloc", malloc}, {FREE, "free", free},
    {pf::DTOA, "_T$DtoA", dtoa},
};
}  // namespace standin

inline bool game_has(uint32_t pc) {
    size_t n;
    const routine_decl* const* r = registered_routines(&n);
    for (size_t i = 0; i < n; i++)
        if (r[i]->module == module_game && r[i]->labels[0] == pc) return true;
    return false;
}

// Registers the stand-ins the build lacks (once per program).
inline void install_standins() {
    static bool done;
    if (done) return;
    done = true;
    static std::vector<routine_decl> decls;
    decls.reserve(std::size(standin::ENTRIES));
    for (const standin::entry& e : standin::ENTRIES)
        if (!game_has(e.pc)) {
            decls.push_back({module_test, e.name, e.fn, &e.pc, 1});
            register_routine(&decls.back());
        }
}

// Whether the heap routines are stand-ins (so freed blocks are seen).
inline bool heap_is_standin() { return !game_has(FREE); }

// The game module's library over a fresh kernel and an empty saves folder.
inline void prepare_streams(const bztest::temp_dir& saves) {
    install_standins();
    prepare(GAME);
    build_dispatch_index_for(PROGRAM_MODULES | MODULE_BIT(module_test));
    for (const auto& e : std::filesystem::directory_iterator(saves.path)) std::filesystem::remove_all(e.path());
    std::snprintf(saves_dir, sizeof saves_dir, "%s", saves.path.c_str());
    os9_init();  // the memory pool the heap asks, and the console and NVRAM paths
    heap_next = HEAP;
    freed.clear();
    // The heap's statics as the disc has them (the class table's fill below it reaches them):
    // the free-list sentinel points at itself, no region, not set up yet.
    for (uint32_t o = 0x2280; o < 0x2298; o += 4) guest_wl(st(o), 0);
    guest_wl(st(0x2280), st(0x2280));
    bztest::call_c(IOBINIT);
}

// The NVRAM file as the guest sees it: one being created is read where it is written, beside
// its host file, until its path closes.
inline std::string host_file(const bztest::temp_dir& saves, const std::string& name) {
    std::string path = saves.path + "/nvr_" + name;
    const std::string on_its_way = ".nvr_" + name + ".";
    for (const auto& e : std::filesystem::directory_iterator(saves.path))
        if (e.path().filename().string().rfind(on_its_way, 0) == 0) path = e.path().string();
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<none>";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
inline void write_host_file(const bztest::temp_dir& saves, const std::string& name, const std::string& text) {
    std::ofstream out(saves.path + "/nvr_" + name, std::ios::binary);
    out << text;
}

// Guest strings at fixed places.
constexpr uint32_t NAME = 0x20000, MODE = 0x20100, DATA = 0x20200, BACK = 0x21000;
inline uint32_t name(const std::string& s) {
    bztest::poke_string(NAME, s);
    return NAME;
}
inline uint32_t mode(const std::string& s) {
    bztest::poke_string(MODE, s);
    return MODE;
}
inline uint32_t data(const std::string& s) {
    for (size_t i = 0; i < s.size(); i++) guest_wb(DATA + uint32_t(i), uint8_t(s[i]));
    return DATA;
}
inline std::string guest_bytes(uint32_t a, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; i++) s += char(guest_rb(a + uint32_t(i)));
    return s;
}

inline uint32_t open_file(const std::string& n, const std::string& m) { return bztest::call_c(FOPEN, {name(n), mode(m)}); }
inline uint32_t write_items(uint32_t f, const std::string& s) {
    return bztest::call_c(FWRITE, {data(s), 1, uint32_t(s.size()), f});
}
inline uint32_t flags(uint32_t f) { return guest_rw(f + F_FLAGS); }
inline uint32_t err() { return guest_rl(st(stdio::ERRNO)); }

// Closes the kernel's host files before the saves folder goes, and points the folder back.
struct saves_guard {
    bztest::temp_dir dir;
    ~saves_guard() {
        os9_paths_init();
        std::snprintf(saves_dir, sizeof saves_dir, "./saves");
    }
};

}  // namespace stdiotest
