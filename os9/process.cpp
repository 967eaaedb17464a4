// Processes, the module directory, module loading and the start of a program module.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "cdi/disc.h"
#include "os9/io.h"
#include "os9/kernel.h"
#include "runtime/os9_errors.h"
#include "runtime/run_state.h"
#include "runtime/dispatch.h"
#include "runtime/log.h"

// Loads program modules into guest memory, keeps the directory that names them, and builds and
// runs the processes that use them. Module files come off the disc into pool memory or a fixed
// address, and each module header found there becomes a directory entry. A new process gets a data
// area built from its module header, with its start registers written straight into the shared cpu
// state. F$Fork only prepares a child and stores its registers in os9_child; F$Wait then runs it
// nested inside the parent's call until F$Exit sets the exited flag. Changes of the current
// process go through os9_set_current, so that slot and pid stay in step.
os9_process os9_processes[PROCESS_SLOTS];
int32_t os9_current_slot = -1;
uint32_t os9_current_pid = 1;
os9_child_state os9_child;
// Starts at 2 because pid 1 belongs to the main program.
uint32_t os9_next_pid = 2;
os9_module_entry os9_modules[MODULE_SLOTS];
uint32_t os9_module_count;

constexpr uint32_t MAIN_MODULE_AT = 0x100000;
constexpr uint32_t CHILD_EXIT_PC = 0xfffffffe;

// Module files that always load at their own address.
struct fixed_module_address {
    const char* name;
    uint32_t address;
    uint32_t room;  // bytes that fit there
};
// A null name ends the table, so that entry must stay last. The room of cdi_bumper is 0x100000 -
// 0x0e0000 = 0x20000 bytes: one byte more would run into the main module.
static const fixed_module_address fixed_module_addresses[] = {
    {"cdi_bumper", 0x0e0000, MAIN_MODULE_AT - 0x0e0000},
    {nullptr, 0, 0},
};

os9_process* os9_current_process() {
    return os9_current_slot >= 0 && os9_current_slot < PROCESS_SLOTS ? &os9_processes[os9_current_slot] : nullptr;
}

// Sets the slot and the pid together, since devices signal os9_current_pid. A slot outside the
// table, such as -1, gives no current process and pid 1.
void os9_set_current(int32_t slot) {
    os9_current_slot = slot;
    os9_process* p = os9_current_process();
    os9_current_pid = p ? p->pid : 1;
}

os9_process* os9_find_process(uint32_t pid) {
    for (os9_process& p : os9_processes)
        if (p.in_use && p.pid == pid) return &p;
    return nullptr;
}

int os9_child_exists() { return os9_child.state != 0; }

void guest_copy_name(uint32_t addr, char* buf, size_t length) {
    if (length == 0) return;
    size_t i = 0;
    while (i + 1 < length) {
        uint8_t ch = guest_rb(addr + uint32_t(i));
        if (ch == 0 || ch == '\n' || ch == '\r' || ch == ' ') break;
        buf[i++] = char(ch);
    }
    buf[i] = 0;
}

// Unlike guest_copy_name this has no length limit, so the guest's pointer passes the whole name
// even when the copy was cut short.
uint32_t guest_skip_name(uint32_t a) {
    while (guest_rb(a) > 0x20) a++;
    return a;
}

// ---- module directory ----

os9_module_entry* os9_find_module(const char* name) {
    // The first match wins, ignoring case: if two entries share a name, the one registered earlier
    // hides the later one.
    for (uint32_t i = 0; i < os9_module_count; i++)
        if (strcasecmp(os9_modules[i].name, name) == 0) return &os9_modules[i];
    return nullptr;
}

bool os9_pc_in_code(uint32_t pc) {
    if (os9_module_count == 0) return true;
    // Comparing pc - address with the size, once pc is known not to lie below the address, avoids
    // address + size, which could wrap when a header claims a huge size.
    for (uint32_t i = 0; i < os9_module_count && i < MODULE_SLOTS; i++)
        if (pc >= os9_modules[i].address && pc - os9_modules[i].address < os9_modules[i].size) return true;
    // Code blocks the game loads into memory it asked for run in the interpreter.
    return os9_pool_in_use(pc, 2);
}

// Adds an entry with one link and does not look for duplicates. Names are cut to 31 characters,
// and a full directory ends the program. The address comes back unchanged.
uint32_t os9_register_module(const char* name, uint32_t address, uint32_t size) {
    if (os9_module_count >= MODULE_SLOTS) fatal_error("module directory full (%s)", name);
    os9_module_entry& e = os9_modules[os9_module_count++];
    e = os9_module_entry{};
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.address = address;
    e.size = size;
    e.links = 1;
    return address;
}

static void module_name(uint32_t module, char* buf, size_t length) {
    // The long word at +0x0c is the name's offset from the module's start, not an address.
    guest_copy_name(module + (guest_rl(module + 0x0c) & GUEST_ADDR_MASK), buf, length);
}

static const fixed_module_address* fixed_address(const char* name) {
    for (const fixed_module_address* f = fixed_module_addresses; f->name; f++)
        if (strcasecmp(f->name, name) == 0) return f;
    return nullptr;
}

// Whether a module file of size bytes has room: fatal when it does not fit at its fixed
// address, false (logged) when no free block of the pool holds it.
static bool module_has_room(const char* name, uint32_t size) {
    // Fixed modules never touch the pool, so only the table's room counts for them.
    if (const fixed_module_address* f = fixed_address(name)) {
        if (size > f->room)
            fatal_error("module file '%s' of %u bytes does not fit at %06x (room for %u bytes)", name, size,
                        f->address, f->room);
        return true;
    }
    // Rounds as os9_alloc_mem does, so that both agree on what fits: a file of 100 bytes needs a
    // free block of 112.
    uint64_t n = (uint64_t(size) + 15) & ~uint64_t(15);
    for (const mem_block& b : os9_free_list)
        if (b.size >= n) return true;
    log_msg(1, "no memory for module file '%s' (%u bytes)", name, size);
    return false;
}

os9_module_entry* os9_load_module_image(const char* name, const uint8_t* file, uint32_t size) {
    if (!module_has_room(name, size)) return nullptr;
    const fixed_module_address* f = fixed_address(name);
    uint32_t at = f ? f->address : os9_alloc_mem(size);
    if (!at) return nullptr;
    // The whole file goes in first because the walk below reads the headers from guest memory.
    guest_write_block(at, file, size);
    if (size < 48) return nullptr;
    os9_module_entry* first = nullptr;
    uint64_t c = 0;
    // A module counts only if its 48 header bytes lie within the file. The 64-bit offset cannot
    // wrap, so an oversized length in a header just ends the walk.
    while (c + 48 <= size) {
        uint32_t m = at + uint32_t(c);
        if (guest_rw(m) != 0x4AFC) break;
        char mname[32];
        module_name(m, mname, sizeof mname);
        uint32_t msize = guest_rl(m + 4);
        os9_register_module(mname, m, msize);
        if (!first) first = &os9_modules[os9_module_count - 1];
        log_msg(1, "loaded module '%s' at %06x size %x", mname, m, msize);
        // A zero size would leave the walk on this same header for ever.
        if (msize == 0) break;
        c += msize;
        // Modules may be padded to a long-word boundary: one that ends at 0x102 with no sync word
        // there has its successor looked for at 0x104.
        if (c + 2 <= size && guest_rw(at + uint32_t(c)) != 0x4AFC) c = (c + 3) & ~uint64_t(3);
    }
    return first;
}

os9_module_entry* os9_load_module_file(const char* name) {
    // A name already in the directory only gains a link; the disc is not read again.
    if (os9_module_entry* e = os9_find_module(name)) {
        e->links++;
        return e;
    }
    const disc_file_entry* f = disc_file_find(name);
    if (!f) return nullptr;
    // Before the file is read: a directory may claim any size.
    if (!module_has_room(name, f->size)) return nullptr;
    uint8_t* buf = nullptr;
    uint32_t size = 0;
    if (disc_read_file(f, &buf, &size) != 0 || !buf) {
        std::free(buf);
        return nullptr;
    }
    os9_module_entry* e = os9_load_module_image(name, buf, size);
    // The host buffer can go now, as the image loader has copied it into guest memory.
    std::free(buf);
    return e;
}

// ---- processes ----

static uint64_t round16_64(uint64_t v) { return (v + 15) & ~uint64_t(15); }

// The data area of a process: 0 when the size does not fit in 32 bits.
static uint32_t process_data_size(uint32_t module, uint32_t param_size, uint32_t extra) {
    // Adds two sizes from the module header, the rounded parameters, the caller's extra bytes and
    // 256. With 0x1000 and 0x400 in the header, 5 parameter bytes and no extra, that is 0x1000 +
    // 0x400 + 0x10 + 0x100 = 0x1510. The sum is made in 64 bits so that an overflow is seen.
    uint64_t n = round16_64(uint64_t(guest_rl(module + 0x38)) + guest_rl(module + 0x3c) + round16_64(param_size) +
                            extra + 256);
    if (n > 0xFFFFFFFFu) return 0;
    return n ? uint32_t(n) : 16;
}

// Applies one reference list; returns the address after its end group.
static uint32_t relocate(uint32_t list, uint32_t data, uint32_t add) {
    for (;;) {
        // Each group is a high word, a count and that many low words; a count of 0 ends the list.
        // High word 1 with low word 0x0020 names the long word at data + 0x10020, which has add
        // added to it.
        uint32_t high = guest_rw(list), count = guest_rw(list + 2);
        list += 4;
        if (count == 0) return list;
        for (uint32_t i = 0; i < count; i++, list += 2) {
            uint32_t at = data + ((high & 0xFF) << 16 | guest_rw(list));
            guest_wl(at, guest_rl(at) + add);
        }
    }
}

// Overwrites the cpu registers with the new process's start state, so a caller that must go on
// running saves them first. Running out of memory ends the program, so a returned address is never
// 0. The process table is left to the caller.
uint32_t os9_create_process(uint32_t module, uint32_t pid, uint32_t params, uint32_t param_size, uint32_t extra,
                            uint32_t paths) {
    uint32_t size = process_data_size(module, param_size, extra);
    uint32_t data = size ? os9_alloc_mem(size) : 0;
    if (!data) fatal_error("out of memory creating process");

    // The initialised data starts with two long words, the offset in the data area and the byte
    // count, and the bytes follow at +8. The rest of the area stays zero, as the pool hands out
    // zeroed blocks.
    uint32_t idata = module + guest_rl(module + 0x40);
    uint32_t dest = guest_rl(idata), count = guest_rl(idata + 4);
    if (uint64_t(dest) + count > size) {
        char name[32];
        module_name(module, name, sizeof name);
        fatal_error("module '%s': initialised data (%x bytes at +%x) does not fit its data area of %x bytes", name,
                    count, dest, size);
    }
    for (uint32_t i = 0; i < count; i++) guest_wb(data + dest + i, guest_rb(idata + 8 + i));

    // Two lists follow each other: the first marks pointers into the module, the second pointers
    // into the data area. They adjust values copied just above, so the copy must come first.
    uint32_t refs = module + guest_rl(module + 0x44);
    refs = relocate(refs, data, module);
    relocate(refs, data, data);

    std::memset(cpu.d, 0, sizeof cpu.d);
    std::memset(cpu.a, 0, sizeof cpu.a);
    cpu.pc = 0;
    ccr_unpack(0);
    cpu.sr_high = 0;
    cpu.event_pending = 0;
    uint32_t top = data + size;
    // The parameters sit near the top of the area and the stack grows down from them. With 5
    // parameter bytes they start at top - 0x20: 16 for the rounded size and 16 more.
    uint32_t params_at = uint32_t(top - round16_64(param_size) - 16);
    for (uint32_t i = 0; i < param_size; i++) guest_wb(params_at + i, guest_rb(params + i));
    cpu.d[0] = pid;
    cpu.d[2] = 128;
    cpu.d[3] = paths;
    cpu.d[5] = param_size;
    cpu.d[6] = size;
    cpu.a[1] = top;
    cpu.a[3] = module;
    cpu.a[5] = cpu.a[7] = params_at;
    // The bias of 0x8000 lets signed 16-bit displacements from A6 reach the first 64 KB of the
    // data area.
    cpu.a[6] = data + 0x8000;
    cpu.pc = module + guest_rl(module + 0x30);
    return data;
}

void os9_check_main_module_size(size_t size) {
    // The pool begins at 0x140000, which leaves 0x40000 bytes for the main module.
    if (size > POOL_START - MAIN_MODULE_AT)
        fatal_error("main module of %zu bytes does not fit at %06x (room for %u bytes)", size, MAIN_MODULE_AT,
                    POOL_START - MAIN_MODULE_AT);
}

void os9_start_main_module(const uint8_t* file, size_t size) {
    os9_check_main_module_size(size);
    guest_write_block(MAIN_MODULE_AT, file, size);
    char name[32];
    module_name(MAIN_MODULE_AT, name, sizeof name);
    os9_register_module(name, MAIN_MODULE_AT, guest_rl(MAIN_MODULE_AT + 4));
    uint32_t data = os9_create_process(MAIN_MODULE_AT, 1, 0, 0, 0, 3);
    // Must match the A6 that os9_create_process has just set.
    cpu.expected_a6 = data + 0x8000;
    log_msg(1, "main module '%s' at %06x, data %06x, a5=%06x a6=%06x, entry %06x", name, MAIN_MODULE_AT, data,
            cpu.a[5], cpu.a[6], cpu.pc);
}

// ---- calls ----

// F$Link and F$Load answer alike: the module's type, attributes, entry and address.
static uint32_t link_answer(const os9_module_entry* e, const char* call, const char* name, uint32_t err,
                            uint32_t pc_after) {
    // The caller has already counted the link; this only fills the registers. A null entry gives
    // the caller's own error code, which differs between the two calls.
    if (!e) {
        log_msg(1, "F$%s '%s' failed", call, name);
        return sys_error(err, pc_after);
    }
    uint32_t m = e->address;
    cpu.d[0] = guest_rw(m + 0x12);
    cpu.d[1] = guest_rw(m + 0x14);
    cpu.a[1] = m + guest_rl(m + 0x30);
    cpu.a[2] = m;
    log_msg(1, "F$%s '%s' -> %06x", call, name, m);
    return sys_ok(pc_after);
}

uint32_t sys_link(uint32_t pc_after) {
    char name[64];
    // Looks in the directory only; a module still on the disc is not found here.
    guest_copy_name(cpu.a[0], name, sizeof name);
    os9_module_entry* e = os9_find_module(name);
    if (e) e->links++;
    return link_answer(e, "Link", name, E_MNF, pc_after);
}

uint32_t sys_load(uint32_t pc_after) {
    char path[OS9_PATH_NAME];
    guest_copy_name(cpu.a[0], path, sizeof path);
    // Only the last component is looked up: "/cd/CMDS/play" loads "play".
    const char* slash = std::strrchr(path, '/');
    return link_answer(os9_load_module_file(slash ? slash + 1 : path), "Load", path, E_PNNF, pc_after);
}

uint32_t sys_fork(uint32_t pc_after) {
    char name[64];
    guest_copy_name(cpu.a[0], name, sizeof name);
    os9_module_entry* e = os9_find_module(name);
    if (!e) e = os9_load_module_file(name);
    if (!e) {
        log_msg(1, "F$Fork '%s': module not found", name);
        return sys_error(E_MNF, pc_after);
    }
    uint32_t module = e->address;
    uint32_t entry = module + guest_rl(module + 0x30);
    if (!in_recompiled_range(entry))
        log_msg(1, "F$Fork '%s': module at %06x is not recompiled, it will be interpreted", name, module);
    // There is a single child slot, taken until F$Wait has collected the child, so a second fork
    // fails, as does one made by the child itself.
    if (os9_child.state != 0) return sys_error(E_PRCFUL, pc_after);
    // Tested here so that a size past 32 bits becomes an error for the guest; os9_create_process
    // would end the program.
    if (!process_data_size(module, cpu.d[2], cpu.d[1])) return sys_error(E_MEMFUL, pc_after);

    // Building the child overwrites the cpu, so the parent's block is set aside, the child's start
    // state is stored for F$Wait, and the parent's is put back.
    uint8_t parent[CPU_BLOCK_SIZE];
    cpu_block_write(parent);
    uint32_t pid = os9_next_pid++;
    os9_create_process(module, pid, cpu.a[1], cpu.d[2], cpu.d[1], cpu.d[3] & 0xFFFF);
    cpu_block_write(os9_child.saved_cpu_context);
    os9_child.state = 1;
    os9_child.pid = pid;
    os9_child.module = module;
    cpu_block_read(parent);

    os9_process& child = os9_processes[CHILD_SLOT];
    // Clears any signals, handler and mask left in the slot. The child does not run before F$Wait.
    child = os9_process{};
    child.in_use = 1;
    child.pid = pid;
    log_msg(1, "F$Fork '%s' -> pid %d", name, int(pid));
    cpu.d[0] = pid;
    cpu.a[0] = guest_skip_name(cpu.a[0]);
    return sys_ok(pc_after);
}

uint32_t sys_wait(uint32_t pc_after) {
    // Only a child that is forked but not yet running can be waited for, so a running child that
    // calls F$Wait itself gets the error too.
    if (os9_child.state != 1) return sys_error(E_NOCHLD, pc_after);
    // A run-ahead pass must not run the child; the trap is repeated instead.
    if (speculative) return sys_block(pc_after);

    uint8_t parent[CPU_BLOCK_SIZE];
    cpu_block_write(parent);
    int32_t parent_slot = os9_current_slot;
    os9_set_current(CHILD_SLOT);
    os9_child.state = 2;
    // Time belongs to the machine, not to a process: the counter and deadline are carried across
    // the register switch so that the child does not resume at the time of the fork. The switch
    // back does the same for the parent.
    int64_t counter = cpu.counter, deadline = cpu.deadline;
    cpu_block_read(os9_child.saved_cpu_context);
    cpu.counter = counter;
    cpu.deadline = deadline;
    log_msg(1, "running child pid %d", int(os9_child.pid));

    run_guest_until(&os9_child.exited);

    counter = cpu.counter;
    deadline = cpu.deadline;
    cpu_block_read(parent);
    cpu.counter = counter;
    cpu.deadline = deadline;
    os9_set_current(parent_slot);
    // Emptying the slot drops its queued signals, and os9_find_process no longer finds the pid.
    os9_processes[CHILD_SLOT] = os9_process{};
    uint32_t pid = os9_child.pid;
    os9_child.state = 0;
    // Left set, this flag would end the next child's run as soon as it began.
    os9_child.exited = 0;
    log_msg(1, "child pid %d exited (%u)", int(pid), os9_child.status);
    cpu.d[0] = pid;
    cpu.d[1] = os9_child.status;
    return sys_ok(pc_after);
}

uint32_t sys_exit(uint32_t pc_after) {
    os9_process* p = os9_current_process();
    // With no current process the call counts as the main program's and ends the emulator below.
    if (p && p->pid != 1) {
        // Only the low word is kept; F$Wait hands it to the parent in D1.
        os9_child.status = cpu.d[1] & 0xFFFF;
        os9_child.exited = 1;
        return CHILD_EXIT_PC;
    }
    // A run-ahead pass only predicts: the program ends when the real run gets here.
    if (speculative) return sys_block(pc_after);
    log_msg(1, "F$Exit(%u)", cpu.d[1]);
    std::exit(int(cpu.d[1] & 0xFFFF));
}

uint32_t sys_datmod(uint32_t pc_after) {
    char name[64];
    guest_copy_name(cpu.a[0], name, sizeof name);
    if (os9_find_module(name)) return sys_error(E_CEF, pc_after);
    // Room for the 0x34 header bytes, the name and its NUL, rounded up to 4: "abc" needs 52 + 4 =
    // 56, and (3 + 56) & ~3 is 56.
    uint32_t h = uint32_t(std::strlen(name) + 56) & ~3u;
    // With D0 = 10 and the name "abc" this is 12 + 56 + 4 = 72 bytes. A sum past 32 bits ends in
    // E_MEMFUL, like a full pool.
    uint64_t size = ((uint64_t(cpu.d[0]) + 3) & ~uint64_t(3)) + h + 4;
    uint32_t at = size <= 0xFFFFFFFFu ? os9_alloc_mem(uint32_t(size)) : 0;
    if (!at) return sys_error(E_MEMFUL, pc_after);
    // Writes the header fields at the offsets that the loader and F$Link read; those not written
    // stay zero from the pool.
    guest_ww(at + 0x00, 0x4AFC);
    guest_ww(at + 0x02, 1);
    guest_wl(at + 0x04, uint32_t(size));
    guest_wl(at + 0x0c, 0x34);
    guest_ww(at + 0x10, cpu.d[2]);
    guest_wb(at + 0x12, 4);
    guest_ww(at + 0x14, cpu.d[1]);
    guest_ww(at + 0x16, 1);
    // The data offset takes the place of an entry offset, so a later F$Link returns the data's
    // address in A1.
    guest_wl(at + 0x30, h);
    guest_write_block(at + 0x34, name, std::strlen(name) + 1);
    os9_register_module(name, at, uint32_t(size));
    log_msg(1, "F$DatMod '%s' size %x -> %06x", name, cpu.d[0], at);
    // The same word that F$Link would read at +0x12: type 4 in the high byte, 0 in the low one.
    cpu.d[0] = 0x400;
    cpu.d[1] &= 0xFFFF;
    cpu.a[0] = guest_skip_name(cpu.a[0]);
    cpu.a[1] = at + h;
    cpu.a[2] = at;
    return sys_ok(pc_after);
}
