// A fresh guest machine with the kernel started, guest modules built in memory, and the
// log read back.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "os9/kernel.h"
#include "runtime/log.h"
#include "runtime/folders.h"
#include "tests/support/machine.h"
#include "tests/support/temp_dir.h"

namespace kt {

// A trap site for calls driven by hand: the trap at TRAP_PC, its code word, then PC_AFTER.
constexpr uint32_t TRAP_PC = 0x2000;
constexpr uint32_t PC_AFTER = TRAP_PC + 4;

// The kernel started in a fresh machine, with the saves folder and the log in a
// temporary folder.
struct kernel_machine : bztest::fresh_machine {
    bztest::temp_dir dir;
    std::string log_path = dir.file("kernel_test.log");
    kernel_machine() {
        std::snprintf(saves_dir, sizeof saves_dir, "%s", dir.path.c_str());
        log_open(log_path.c_str());
        os9_init();
    }
    ~kernel_machine() { log_close(); }
    // Every line logged so far.
    std::string log_text() const {
        std::ifstream f(log_path);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

inline uint32_t sys(uint16_t code, uint32_t pc_after = PC_AFTER) { return os9_syscall(code, pc_after); }
inline uint16_t d1_error() { return uint16_t(cpu.d[1]); }

// An OS-9 program module at `at`: header, name, initialised data and reference lists.
struct module_spec {
    std::string name = "testmod";
    uint32_t exec = 0x100;  // offset of the entry
    uint32_t mem = 0x1000;
    uint32_t stack = 0x800;
    uint16_t type_lang = 0x0101;
    uint16_t attr_rev = 0x8001;
    uint32_t idata_dest = 0;
    std::vector<uint8_t> idata;
    std::vector<uint32_t> code_refs;  // data offsets of longs that get the module address
    std::vector<uint32_t> data_refs;  // data offsets of longs that get the data address
    uint32_t size = 0x400;            // M$Size
};

// Reference list groups: one group per high part, then the end group.
inline uint32_t put_refs(uint32_t at, const std::vector<uint32_t>& refs) {
    std::vector<uint32_t> left = refs;
    while (!left.empty()) {
        uint32_t high = left.front() >> 16;
        std::vector<uint32_t> lows, rest;
        for (uint32_t r : left) (r >> 16 == high ? lows : rest).push_back(r & 0xFFFF);
        guest_ww(at, high);
        guest_ww(at + 2, uint32_t(lows.size()));
        at += 4;
        for (uint32_t l : lows) { guest_ww(at, l); at += 2; }
        left = rest;
    }
    guest_wl(at, 0);
    return at + 4;
}

inline void build_module(uint32_t at, const module_spec& m) {
    guest_ww(at, 0x4AFC);
    guest_ww(at + 2, 1);
    guest_wl(at + 0x04, m.size);
    guest_wl(at + 0x0c, 0x80);
    guest_ww(at + 0x12, m.type_lang);
    guest_ww(at + 0x14, m.attr_rev);
    guest_wl(at + 0x30, m.exec);
    guest_wl(at + 0x38, m.mem);
    guest_wl(at + 0x3c, m.stack);
    guest_wl(at + 0x40, 0x200);
    bztest::poke_string(at + 0x80, m.name);
    guest_wl(at + 0x200, m.idata_dest);
    guest_wl(at + 0x204, uint32_t(m.idata.size()));
    for (size_t i = 0; i < m.idata.size(); i++) guest_wb(at + 0x208 + uint32_t(i), m.idata[i]);
    uint32_t refs = (0x208 + uint32_t(m.idata.size()) + 3) & ~3u;
    guest_wl(at + 0x44, refs);
    put_refs(put_refs(at + refs, m.code_refs), m.data_refs);
}

}  // namespace kt
