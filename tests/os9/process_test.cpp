// Processes, the module directory, module files, F$Fork/F$Wait/F$Exit and F$DatMod.
#include "cdi/disc.h"
#include "runtime/recomp.h"
#include "runtime/run_state.h"
#include "tests/support/disc_builder.h"
#include "tests/os9/kernel_fixture.h"

namespace kernel_children {
constexpr guest_module this_module = module_test;

// A child that records its entry registers, sleeps one tick, then exits with status 3.
//   0e3000 move.l d0,$5000 ; move.l a7,$5004 ; moveq #1,d0 ; trap #0 F$Sleep
//   0e300e addq.l #1,$5008 ; moveq #3,d1 ; trap #0 F$Exit
#define CHILD_MAIN_LABELS(X) \
    X(start, 0x0e3000) X(sleep_trap, 0x0e300a) X(after_sleep, 0x0e300e) X(exit_trap, 0x0e3016) X(after_exit, 0x0e301a)
// The entry address is reached in two ways: CHILD_MODULE 0x0e2f00 plus the default entry offset
// 0x100, and a module loaded at 0x0e0000 whose exec is 0x3000. Both give 0x0e3000, so the fork
// tests and the disc test run this one body. What it leaves in guest memory shows that it ran:
// 0x5000 gets D0, 0x5004 the stack pointer, and 0x5008 counts passes through the wake-up, so a
// child resumed twice would leave 2.
BZ_ROUTINE(child_main, "child_main", CHILD_MAIN_LABELS) {
    BZ_ENTRY(CHILD_MAIN_LABELS);
    BZ_LABEL(start, 3);
    guest_wl(0x5000, cpu.d[0]);
    guest_wl(0x5004, cpu.a[7]);
    // D0 is the tick count for F$Sleep and must be set before the trap. The trap at 0x0e300a takes
    // four bytes, the instruction and its service word, so the child resumes at 0x0e300e.
    cpu.d[0] = 1;
    BZ_TRAP0(sleep_trap, 0x0a, after_sleep);
    BZ_LABEL(after_sleep, 2);
    guest_wl(0x5008, guest_rl(0x5008) + 1);
    cpu.d[1] = 3;
    BZ_TRAP0(exit_trap, 0x06, after_exit);
    BZ_LABEL(after_exit, 0);
    return 0x0e301a;
}
}  // namespace kernel_children

namespace {
using namespace kt;

constexpr uint32_t CHILD_MODULE = 0x0e2f00;  // its entry is child_main

// Copies guest memory into a host vector. The tests use it to compare memory, and also to turn a
// module laid out by build_module at a scratch address into a file image. Being a copy, the image
// stays valid when the same guest address is built over.
std::vector<uint8_t> guest_bytes(uint32_t at, uint32_t n) {
    std::vector<uint8_t> v(n);
    guest_read_block(at, v.data(), n);
    return v;
}

// Follows one process from its module to its entry registers. The initialised data is 10 bytes for
// offset 0x20: the long 0x10, the long 0x40 and the bytes AA BB. The long at 0x20 is listed as a
// code reference, so the module base is added and it reads 0x60010; the one at 0x24 is a data
// reference, so it gets the data base and reads 0x140040. The last two bytes are in neither list
// and arrive as they were.
TEST(Process, CreateSizesTheDataAreaCopiesDataRelocatesAndSetsEntryRegisters) {
    kernel_machine m;
    module_spec spec;
    spec.idata_dest = 0x20;
    spec.idata = {0, 0, 0, 0x10, 0, 0, 0, 0x40, 0xAA, 0xBB};
    spec.code_refs = {0x20};
    spec.data_refs = {0x24};
    build_module(0x60000, spec);
    // Six bytes are present but the size passed below is 5, so the sixth byte in the new data area
    // must read 0, not 6.
    bztest::poke(0x7000, {1, 2, 3, 4, 5, 6});
    cpu.counter = 1234;
    cpu.deadline = 5678;
    cpu.event_pending = 1;
    // Stale values in registers and flags prove that the call writes the zeros itself.
    cpu.d[7] = cpu.a[4] = 99;
    cpu.x = cpu.c = 1;
    uint32_t data = os9_create_process(0x60000, 7, 0x7000, 5, 0, 3);
    EXPECT_EQ(data, 0x140000u);
    EXPECT_EQ(os9_free_list.front().start, 0x140000u + 0x1910);
    uint32_t top = data + 0x1910;
    // The parameters take the top 32 bytes of the data area. The stack grows down from their
    // start, which is why A5 and A7 begin equal.
    EXPECT_EQ(cpu.a[5], top - 32);
    EXPECT_EQ(cpu.a[7], top - 32);
    EXPECT_EQ(guest_bytes(top - 32, 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(guest_rl(data + 0x20), 0x60000u + 0x10);
    EXPECT_EQ(guest_rl(data + 0x24), data + 0x40);
    EXPECT_EQ(guest_rw(data + 0x28), 0xAABBu);
    EXPECT_EQ(cpu.d[0], 7u);
    EXPECT_EQ(cpu.d[1], 0u);
    EXPECT_EQ(cpu.d[2], 128u);
    EXPECT_EQ(cpu.d[3], 3u);
    EXPECT_EQ(cpu.d[5], 5u);
    EXPECT_EQ(cpu.d[6], 0x1910u);
    EXPECT_EQ(cpu.d[7], 0u);
    EXPECT_EQ(cpu.a[1], top);
    EXPECT_EQ(cpu.a[3], 0x60000u);
    EXPECT_EQ(cpu.a[4], 0u);
    // A6 points 0x8000 past the start of the data, so that signed 16-bit displacements reach the
    // first 64 KB of it: -0x8000 is the first byte.
    EXPECT_EQ(cpu.a[6], data + 0x8000);
    EXPECT_EQ(cpu.pc, 0x60100u);
    EXPECT_EQ(cpu.x + cpu.c, 0);
    // Guest time runs on across the creation of a process, so counter and deadline must survive
    // the register set-up, while a pending event is cleared.
    EXPECT_EQ(cpu.counter, 1234);
    EXPECT_EQ(cpu.deadline, 5678);
    EXPECT_EQ(cpu.event_pending, 0u);
}

// A process that cannot be built ends in a fatal_stop exception. Where the reason matters, the
// test catches it and compares the text; ADD_FAILURE is reached when nothing was thrown.
TEST(Process, CreateRefusesWhatCannotBeBuilt) {
    kernel_machine m;
    module_spec spec;
    spec.mem = 0x10;
    spec.stack = 0;
    spec.idata_dest = 0x100;
    spec.idata.assign(0x20, 1);  // 0x120 bytes into a 0x110-byte area
    build_module(0x60000, spec);
    EXPECT_THROW(os9_create_process(0x60000, 2, 0, 0, 0, 0), bztest::fatal_stop);
    // With the initialised data gone, the size alone decides: 0xe00000 bytes are more than the
    // empty pool's 0xdc0000.
    spec.idata.clear();
    spec.mem = 0xe00000;
    build_module(0x60000, spec);
    try {
        os9_create_process(0x60000, 2, 0, 0, 0, 0);
        ADD_FAILURE();
    } catch (const bztest::fatal_stop& e) {
        EXPECT_STREQ(e.what(), "out of memory creating process");
    }
    // A size that wraps in 32 bits is no fit, not a tiny area.
    spec.mem = 0x10;
    // The spec is a host-side description, so the module must be built again; guest memory still
    // holds the header with the huge size.
    build_module(0x60000, spec);
    // The module's own area is 0x110 bytes. Adding 0xFFFFFF00 gives 0x100000010, which cut to 32
    // bits would be 0x10 and would fit.
    EXPECT_THROW(os9_create_process(0x60000, 2, 0, 0, 0xFFFFFF00u, 0), bztest::fatal_stop);
}

// The image is built at 0x60000 merely to obtain its bytes; the start call copies it to 0x100000,
// registers it, and creates process 1 from it. The entry is therefore 0x100000 + 0x52, and the
// data area is the first block of the untouched pool.
TEST(Process, MainModuleStartsAsProcessOne) {
    kernel_machine m;
    module_spec spec;
    spec.name = "cdi_brimble";
    spec.exec = 0x52;
    build_module(0x60000, spec);
    std::vector<uint8_t> file = guest_bytes(0x60000, 0x400);
    os9_start_main_module(file.data(), file.size());
    EXPECT_EQ(guest_bytes(0x100000, 0x400), file);
    os9_module_entry* e = os9_find_module("CDI_Brimble");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->address, 0x100000u);
    EXPECT_EQ(e->size, 0x400u);
    EXPECT_EQ(e->links, 1u);
    EXPECT_EQ(cpu.pc, 0x100052u);
    EXPECT_EQ(cpu.d[0], 1u);
    EXPECT_EQ(cpu.d[3], 3u);
    // The expected A6 follows the same 0x8000 offset as the real one: 0x148000 for data at
    // 0x140000.
    EXPECT_EQ(cpu.expected_a6, 0x140000u + 0x8000);
    EXPECT_NE(m.log_text().find("main module 'cdi_brimble' at 100000, data 140000, a5="), std::string::npos);
    // A main module must end below the pool.
    std::vector<uint8_t> big(0x40001);
    // From 0x100000 to the pool at 0x140000 there are 0x40000 bytes, so this file is one byte too
    // long.
    EXPECT_THROW(os9_start_main_module(big.data(), big.size()), bztest::fatal_stop);
}

// One file may hold several modules back to back. The loader copies the file into the pool as a
// whole, registers the modules it finds and returns the entry of the first one.
TEST(Process, ModuleFileWalkRegistersEveryModule) {
    kernel_machine m;
    module_spec a;
    a.name = "first";
    a.size = 0x3fe;  // padded to 0x400
    build_module(0x60000, a);
    // The first module ends at 0x3fe and the next starts at 0x400. The two bytes between belong to
    // neither, so the walk has to step over them to find the second header.
    guest_ww(0x603fe, 0);
    module_spec b;
    b.name = "second";
    b.size = 0x400;
    build_module(0x60400, b);
    std::vector<uint8_t> file = guest_bytes(0x60000, 0x800);
    os9_module_entry* e = os9_load_module_image("pair", file.data(), uint32_t(file.size()));
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "first");
    EXPECT_EQ(e->address, 0x140000u);
    ASSERT_EQ(os9_module_count, 2u);
    EXPECT_STREQ(os9_modules[1].name, "second");
    // The second module's address is the file's load address plus its offset in the file, 0x140000
    // + 0x400, not a pool block of its own.
    EXPECT_EQ(os9_modules[1].address, 0x140400u);
    EXPECT_EQ(guest_bytes(0x140000, 0x800), file);

    // The intro module loads at its fixed address whatever the pool holds.
    a.name = "cdi_bumper";
    build_module(0x60000, a);
    file = guest_bytes(0x60000, 0x400);
    // The file name is given in capitals, so the special case for this name must ignore case too.
    e = os9_load_module_image("CDI_BUMPER", file.data(), uint32_t(file.size()));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->address, 0x0e0000u);
    // ... and may not run into the main module above it.
    std::vector<uint8_t> big(0x20001);
    // The intro's space runs from 0x0e0000 to 0x100000, which is 0x20000 bytes; this image has one
    // more.
    EXPECT_THROW(os9_load_module_image("cdi_bumper", big.data(), uint32_t(big.size())), bztest::fatal_stop);

    // Too short to hold a header, or not a module: no result.
    EXPECT_EQ(os9_load_module_image("short", file.data(), 47), nullptr);
    std::vector<uint8_t> junk(0x100, 0x11);
    EXPECT_EQ(os9_load_module_image("junk", junk.data(), 0x100), nullptr);
    // A huge module size ends the walk instead of wrapping the offset.
    build_module(0x60000, a);
    // The long at offset 4 is the module size. Stepping by 0xFFFFFFFC in 32 bits would land four
    // bytes before the current module, so the walk must stop after registering this one.
    guest_wl(0x60004, 0xFFFFFFFC);
    file = guest_bytes(0x60000, 0x400);
    uint32_t before = os9_module_count;
    EXPECT_NE(os9_load_module_image("odd", file.data(), uint32_t(file.size())), nullptr);
    // The directory already has an entry of this module name, yet the count rises by one: loading
    // an image adds an entry without looking for an earlier one.
    EXPECT_EQ(os9_module_count, before + 1);
}

// Names must match in full apart from case. The directory holds 64 entries: "Alpha" takes one and
// the loop 63, so the next registration is fatal. Repeated names use up an entry each time.
TEST(Process, DirectoryIsCaseBlindAndFull) {
    kernel_machine m;
    EXPECT_EQ(os9_register_module("Alpha", 0x1234, 0x10), 0x1234u);
    EXPECT_NE(os9_find_module("ALPHA"), nullptr);
    EXPECT_EQ(os9_find_module("alph"), nullptr);
    for (int i = 1; i < 64; i++) os9_register_module("x", 0, 0);
    try {
        os9_register_module("one_too_many", 0, 0);
        ADD_FAILURE();
    } catch (const bztest::fatal_stop& e) {
        EXPECT_STREQ(e.what(), "module directory full (one_too_many)");
    }
}

// The buffer length counts the terminating NUL, so 8 leaves room for seven characters and 1 gives
// an empty string. Skipping ignores the buffer: for "abcdefghij" the copy stops at "abcdefg" but
// the skip is 10. A leading space ends the name at once, with a skip of 0.
TEST(Process, GuestNamesEndAtControlCharactersAndSpace) {
    kernel_machine m;
    char buf[8];
    struct { const char* text; size_t len; const char* want; uint32_t skip; } rows[] = {
        {"abc", 8, "abc", 3}, {"ab cd", 8, "ab", 2}, {"ab\rcd", 8, "ab", 2}, {"ab\ncd", 8, "ab", 2},
        {"abcdefghij", 8, "abcdefg", 10}, {"abc", 1, "", 3}, {" abc", 8, "", 0},
    };
    for (auto& r : rows) {
        bztest::poke_string(0x4000, r.text);
        // The filler makes a missing terminator visible, since the string would run on into the
        // z's.
        std::memset(buf, 'z', sizeof buf);
        guest_copy_name(0x4000, buf, r.len);
        EXPECT_STREQ(buf, r.want) << r.text;
        EXPECT_EQ(guest_skip_name(0x4000), 0x4000 + r.skip) << r.text;
    }
}

// F$Link and F$Load share their answer: type and language in D0, attributes and revision in D1,
// the entry address in A1 and the header in A2. The link count starts at 1 on registration and
// rises by one per successful call, so it reads 2 and then 3.
TEST(Process, LinkAndLoadAnswerWithTheModuleRegisters) {
    kernel_machine m;
    module_spec spec;
    spec.name = "Tools";
    build_module(0x60000, spec);
    os9_register_module("Tools", 0x60000, 0x400);
    bztest::poke_string(0x4000, "tools\r");
    cpu.a[0] = 0x4000;
    // On success D1 is replaced as a whole, so these high bits must vanish; on failure below, the
    // high word is kept and the error code goes into the low one.
    cpu.d[1] = 0xFFFF0000;
    EXPECT_EQ(sys(0x00), PC_AFTER);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.d[0], 0x0101u);
    EXPECT_EQ(cpu.d[1], 0x8001u);
    EXPECT_EQ(cpu.a[1], 0x60100u);
    EXPECT_EQ(cpu.a[2], 0x60000u);
    EXPECT_EQ(cpu.a[0], 0x4000u);
    EXPECT_EQ(os9_find_module("tools")->links, 2u);
    // F$Load takes the part after the last '/'; a module already known gains a link.
    bztest::poke_string(0x4000, "/cd/cmds/TOOLS");
    EXPECT_EQ(sys(0x01), PC_AFTER);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.a[2], 0x60000u);
    EXPECT_EQ(os9_find_module("tools")->links, 3u);
    EXPECT_NE(m.log_text().find("F$Load '/cd/cmds/TOOLS' -> 060000"), std::string::npos);

    bztest::poke_string(0x4000, "nothing");
    cpu.d[1] = 0xABCD0000;
    sys(0x00);
    EXPECT_EQ(cpu.c, 1);
    EXPECT_EQ(cpu.d[1], 0xABCD0000u | 221);
    // The same unknown name gives a different code here: 221 when the directory has no such
    // module, 216 when no file supplies it either.
    sys(0x01);
    EXPECT_EQ(cpu.c, 1);
    EXPECT_EQ(d1_error(), 216);
    std::string log = m.log_text();
    EXPECT_NE(log.find("F$Link 'nothing' failed"), std::string::npos);
    EXPECT_NE(log.find("F$Load 'nothing' failed"), std::string::npos);
}

// The name starts at 0x34 and "tbl" with its NUL takes four bytes, which puts the data at 0x38 =
// 56. A0 comes back moved past the name, to the space at 0x4003. The attributes are taken from the
// low word of D1, so 0x5555 is dropped.
TEST(Process, DatModBuildsADataModule) {
    kernel_machine m;
    bztest::poke_string(0x4000, "tbl more");
    cpu.a[0] = 0x4000;
    cpu.d[0] = 10;
    cpu.d[1] = 0x55558001;
    cpu.d[2] = 0x0777;
    EXPECT_EQ(sys(0x25), PC_AFTER);
    EXPECT_EQ(cpu.c, 0);
    uint32_t at = 0x140000;
    EXPECT_EQ(cpu.a[2], at);
    EXPECT_EQ(cpu.a[1], at + 56);
    EXPECT_EQ(cpu.a[0], 0x4003u);
    EXPECT_EQ(cpu.d[0], 0x400u);
    EXPECT_EQ(cpu.d[1], 0x8001u);
    EXPECT_EQ(os9_free_list.front().start, at + 80);  // 72 bytes, rounded to 80 by the pool
    EXPECT_EQ(guest_rw(at), 0x4AFCu);
    EXPECT_EQ(guest_rw(at + 2), 1u);
    EXPECT_EQ(guest_rl(at + 4), 72u);
    EXPECT_EQ(guest_rl(at + 0x0c), 0x34u);
    EXPECT_EQ(guest_rw(at + 0x10), 0x777u);
    EXPECT_EQ(guest_rw(at + 0x12), 0x0400u);
    EXPECT_EQ(guest_rw(at + 0x14), 0x8001u);
    EXPECT_EQ(guest_rw(at + 0x16), 1u);
    EXPECT_EQ(guest_rl(at + 0x30), 56u);
    char name[8];
    guest_read_string(at + 0x34, name, sizeof name);
    EXPECT_STREQ(name, "tbl");
    os9_module_entry* e = os9_find_module("tbl");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->size, 72u);

    // A0 was advanced by the successful call and has to point at the name again. The name is now
    // in the directory, which is what makes this call fail.
    cpu.a[0] = 0x4000;
    cpu.d[0] = 10;
    sys(0x25);
    EXPECT_EQ(cpu.c, 1);
    EXPECT_EQ(d1_error(), 218);
    bztest::poke_string(0x4000, "big");
    // The first size would wrap to a small number once the header is added; the second is a plain
    // number that exceeds the pool. Both must give the memory error.
    for (uint32_t size : {0xFFFFFFF0u, 0x01000000u}) {
        cpu.a[0] = 0x4000;
        cpu.d[0] = size;
        sys(0x25);
        EXPECT_EQ(cpu.c, 1);
        EXPECT_EQ(d1_error(), 207) << std::hex << size;
    }
}

// Registers a module whose header leads to child_main. The header gives the name, memory sizes and
// entry, while the work is done by the host routine at that address.
void build_child_module() {
    module_spec spec;
    spec.name = "kid";
    spec.mem = 0x200;
    spec.stack = 0x100;
    build_module(CHILD_MODULE, spec);
    os9_register_module("kid", CHILD_MODULE, 0x400);
}

// F$Fork prepares the child and leaves the parent's registers in place; the child runs inside
// F$Wait, in one call, until it exits. The test proves that order through address 0x5000, which is
// 0 after the fork and holds the child's pid after the wait.
TEST(Process, ForkedChildRunsToItsExitInsideWait) {
    kernel_machine m;
    os9_init_timers();
    build_child_module();
    bztest::poke_string(0x4000, "kid\r");
    bztest::poke(0x7000, {9, 8, 7});
    // Distinct values in the registers make it visible if the child's set leaks into the parent's.
    for (int i = 0; i < 8; i++) { cpu.d[i] = 0x100 + i; cpu.a[i] = 0x200 + i; }
    cpu.a[0] = 0x4000;
    cpu.a[1] = 0x7000;
    cpu.d[1] = 0;
    cpu.d[2] = 3;
    cpu.d[3] = 0xFFFF0003;
    cpu.a[7] = 0x3ff000;
    EXPECT_EQ(sys(0x03), PC_AFTER);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.d[0], 2u);
    EXPECT_EQ(cpu.a[0], 0x4003u);
    // A7 is still the parent's, so the child's stack pointer was not left in the live registers.
    EXPECT_EQ(cpu.a[7], 0x3ff000u);
    EXPECT_EQ(os9_child_exists(), 1);
    EXPECT_EQ(os9_processes[CHILD_SLOT].pid, 2u);
    EXPECT_EQ(guest_rl(0x5000), 0u);  // the child has not run yet

    // A second fork waits for the first child.
    cpu.a[0] = 0x4000;
    sys(0x03);
    EXPECT_EQ(cpu.c, 1);
    EXPECT_EQ(d1_error(), 229);

    // The saved block holds D0 to D7 as little-endian longs at offset 0 and A0 to A7 from offset
    // 32, which the comparison loops below rely on.
    uint8_t before[CPU_BLOCK_SIZE];
    cpu_block_write(before);
    int64_t counter = cpu.counter;
    cpu.pc = TRAP_PC;
    EXPECT_EQ(sys(0x04), PC_AFTER);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.d[0], 2u);
    EXPECT_EQ(cpu.d[1], 3u);
    EXPECT_EQ(guest_rl(0x5000), 2u);  // the child's D0 was its pid
    EXPECT_EQ(guest_rl(0x5008), 1u);
    EXPECT_GE(cpu.counter, counter + 40000);  // its F$Sleep made guest time pass
    // The loop starts at D2 because D0 and D1 carry the answer of F$Wait, the pid and the exit
    // status.
    for (int i = 2; i < 8; i++) EXPECT_EQ(cpu.d[i], get_le32(before + 4 * i)) << i;
    for (int i = 0; i < 8; i++) EXPECT_EQ(cpu.a[i], get_le32(before + 32 + 4 * i)) << i;
    EXPECT_EQ(os9_child_exists(), 0);
    EXPECT_EQ(os9_processes[CHILD_SLOT].in_use, 0u);
    EXPECT_EQ(os9_current_slot, MAIN_SLOT);
    EXPECT_EQ(os9_current_pid, 1u);
    std::string log = m.log_text();
    EXPECT_NE(log.find("F$Fork 'kid' -> pid 2"), std::string::npos);
    EXPECT_NE(log.find("running child pid 2"), std::string::npos);
    EXPECT_NE(log.find("child pid 2 exited (3)"), std::string::npos);

    // No child now; the next fork gets the next pid.
    sys(0x04);
    EXPECT_EQ(cpu.c, 1);
    EXPECT_EQ(d1_error(), 226);
    cpu.a[0] = 0x4000;
    sys(0x03);
    EXPECT_EQ(cpu.d[0], 3u);
}

// A refused fork must leave nothing behind: no child slot taken and no pid used up, so the next
// pid is still 2 after two failures.
TEST(Process, ForkRefusals) {
    kernel_machine m;
    build_child_module();
    bztest::poke_string(0x4000, "nobody");
    cpu.a[0] = 0x4000;
    sys(0x03);
    EXPECT_EQ(cpu.c, 1);
    EXPECT_EQ(d1_error(), 221);
    EXPECT_NE(m.log_text().find("F$Fork 'nobody': module not found"), std::string::npos);
    // Extra memory that wraps the data size: no fit, no child.
    bztest::poke_string(0x4000, "kid");
    cpu.a[0] = 0x4000;
    // The module's 0x200 bytes of memory and 0x100 of stack already carry this past 32 bits:
    // 0xFFFFFF00 + 0x300 is 0x100000200.
    cpu.d[1] = 0xFFFFFF00;
    sys(0x03);
    EXPECT_EQ(cpu.c, 1);
    EXPECT_EQ(d1_error(), 207);
    EXPECT_EQ(os9_child_exists(), 0);
    EXPECT_EQ(os9_next_pid, 2u);
    // A module outside the recompiled span is forked with a note.
    module_spec spec;
    spec.name = "interp";
    build_module(0x60000, spec);
    os9_register_module("interp", 0x60000, 0x400);
    bztest::poke_string(0x4000, "interp");
    cpu.a[0] = 0x4000;
    cpu.d[1] = 0;
    sys(0x03);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_NE(m.log_text().find("F$Fork 'interp': module at 060000 is not recompiled, it will be interpreted"),
              std::string::npos);
}

// During run-ahead the child must not run. The wait returns its own trap address, so it will be
// tried again, and moves the counter to the deadline with an event pending; address 0x5000 stays
// 0.
TEST(Process, WaitBlocksDuringRunAhead) {
    kernel_machine m;
    build_child_module();
    bztest::poke_string(0x4000, "kid");
    cpu.a[0] = 0x4000;
    sys(0x03);
    speculative = 1;
    cpu.counter = 10;
    cpu.deadline = 500;
    EXPECT_EQ(sys(0x04), TRAP_PC);
    EXPECT_EQ(cpu.counter, 500);
    EXPECT_EQ(cpu.event_pending, 1u);
    EXPECT_EQ(guest_rl(0x5000), 0u);
    speculative = 0;
}

// If the exit took effect here, the test program itself would end with status 100. Instead the
// call blocks at its trap, like F$Wait does.
TEST(Process, MainExitBlocksDuringRunAhead) {
    kernel_machine m;
    speculative = 1;
    cpu.counter = 10;
    cpu.deadline = 500;
    cpu.d[1] = 100;
    EXPECT_EQ(sys(0x06), TRAP_PC);
    EXPECT_EQ(cpu.counter, 500);
    EXPECT_EQ(cpu.event_pending, 1u);
    speculative = 0;
}

TEST(Process, ModulesComeFromTheDiscAndTheIntroLoadsAtItsOwnAddress) {
    kernel_machine m;
    module_spec bumper;
    bumper.name = "cdi_bumper";
    // The intro is loaded at 0x0e0000, so this offset makes its entry 0x0e3000.
    bumper.exec = 0x3000;  // child_main
    bumper.mem = 0x200;
    build_module(0x60000, bumper);
    // The bytes are taken out now because the next module is built at the same address.
    std::vector<uint8_t> bumper_file = guest_bytes(0x60000, 0x400);
    module_spec tool;
    tool.name = "tool_a";
    build_module(0x60000, tool);
    tool.name = "tool_b";
    build_module(0x60400, tool);
    std::vector<uint8_t> tools_file = guest_bytes(0x60000, 0x800);
    bztest::disc_builder b;
    int cmds = b.add_dir(b.root(), "CMDS");
    b.add_file(cmds, "cdi_bumper", bumper_file);
    b.add_file(cmds, "tools", tools_file);
    bztest::entry_options claim;
    // The directory record claims 0xFFFFF000 = 4294963200 bytes, although the file's data is just
    // 0x800 bytes long.
    claim.size = 0xFFFFF000;
    b.add_file(cmds, "huge", tools_file, claim);
    b.write(m.dir.file("game.bin"));
    ASSERT_EQ(disc_open(m.dir.file("game.bin").c_str()), 0);

    // F$Load registers both modules of the file and answers with the first.
    bztest::poke_string(0x4000, "/cd/cmds/tools");
    cpu.a[0] = 0x4000;
    EXPECT_EQ(sys(0x01), PC_AFTER);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.a[2], 0x140000u);
    ASSERT_NE(os9_find_module("tool_b"), nullptr);
    EXPECT_EQ(os9_find_module("tool_b")->address, 0x140400u);
    // The intro module is not known yet: the fork loads it at 0x0e0000 and the wait runs it.
    bztest::poke_string(0x4000, "cdi_bumper");
    cpu.a[0] = 0x4000;
    EXPECT_EQ(sys(0x03), PC_AFTER);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(os9_find_module("cdi_bumper")->address, 0x0e0000u);
    EXPECT_EQ(guest_bytes(0x0e0000, 0x400), bumper_file);
    EXPECT_EQ(sys(0x04), PC_AFTER);
    EXPECT_EQ(cpu.d[1], 3u);
    EXPECT_EQ(guest_rl(0x5008), 1u);
    // A file the disc does not hold.
    bztest::poke_string(0x4000, "missing");
    cpu.a[0] = 0x4000;
    sys(0x01);
    EXPECT_EQ(d1_error(), 216);
    // A file whose record claims 4 GB is refused by its size, before it is read.
    bztest::poke_string(0x4000, "huge");
    cpu.a[0] = 0x4000;
    sys(0x01);
    EXPECT_EQ(d1_error(), 216);
    EXPECT_NE(m.log_text().find("no memory for module file 'huge' (4294963200 bytes)"), std::string::npos);
    // This message would come from an attempt to read the file; its absence shows that the size
    // check came first.
    EXPECT_EQ(m.log_text().find("lies past the end of the image"), std::string::npos);
    // Path names are 128 bytes, as for every other call.
    const std::string long_path = "/cd/" + std::string(100, 'd') + "/tool_a";
    ASSERT_LT(long_path.size(), 128u);
    bztest::poke_string(0x4000, long_path.c_str());
    cpu.a[0] = 0x4000;
    EXPECT_EQ(sys(0x01), PC_AFTER);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_NE(m.log_text().find("F$Load '" + long_path + "' -> 140000"), std::string::npos);
}

// The entry 0x60100 has no host routine, so the guest words poked there are executed. The sleep
// and the exit must behave as for a recompiled child: at least 40,000 units pass and status 5
// reaches the parent.
TEST(Process, AChildOutsideTheRecompiledCodeIsInterpreted) {
    kernel_machine m;
    os9_init_timers();
    module_spec spec;
    spec.name = "asm";
    spec.mem = 0x100;
    build_module(0x60000, spec);
    // moveq #1,d0 ; trap #0 F$Sleep ; moveq #5,d1 ; trap #0 F$Exit
    bztest::poke_words(0x60100, {0x7001, 0x4e40, 0x000a, 0x7205, 0x4e40, 0x0006});
    os9_register_module("asm", 0x60000, 0x400);
    bztest::poke_string(0x4000, "asm");
    cpu.a[0] = 0x4000;
    sys(0x03);
    EXPECT_EQ(cpu.c, 0);
    int64_t counter = cpu.counter;
    EXPECT_EQ(sys(0x04), PC_AFTER);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(cpu.d[1], 5u);
    EXPECT_GE(cpu.counter, counter + 40000);
}

TEST(ProcessDeathTest, ExitOfTheMainProcessEndsTheProgramWithItsStatus) {
    // In this style the statement runs in a freshly started copy of the test program, which
    // rebuilds its own machine.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // D1 is 0x10003 = 65539. The log prints it in full, while the program's exit status is 3.
    EXPECT_EXIT(
        {
            kernel_machine m;
            cpu.d[1] = 0x00010003;
            sys(0x06);
        },
        ::testing::ExitedWithCode(3), "F\\$Exit\\(65539\\)");
}

}  // namespace
