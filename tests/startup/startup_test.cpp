// The whole program on a synthetic disc: a cdi_brimble module whose start-up and library
// are the recompiled routines runs headless from power-on to its exit status. The game's
// main is not written yet, so a test routine stands in at its pc; everything else is the
// module's own code and data.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/machine.h"
#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/disc.h"
#include "cdi/video.h"
#include "os9/os9.h"
#include "runtime/dispatch.h"
#include "runtime/folders.h"
#include "runtime/log.h"
#include "runtime/options.h"
#include "runtime/recomp.h"
#include "tests/support/disc_builder.h"
#include "tests/support/printf_flags.h"
#include "tests/support/temp_dir.h"

namespace startup_stand_ins {
constexpr guest_module this_module = module_test;
constexpr uint32_t FORMAT = 0x101000;  // a text in the module's code
constexpr uint32_t MODE = 0x101100;    // 0: print and exit; 1: a trap without a handler
constexpr uint32_t NAME_TEXT = 0x101200;
constexpr uint32_t PRINTF = 0x117f80, EXIT = 0x11a876, TRAPINIT = 0x100294;

// main: printf(format, argv[0], argc), then exit(7); or, by the mode byte, the start-up
// of trap #3's handler, which has none.
#define MAIN_LABELS(X) X(start, 0x1094ae) X(print, 0x1094b6) X(after_print, 0x1094c6) X(after_exit, 0x1094ce) \
    X(trap, 0x1094d0)
BZ_ROUTINE(main_stand_in, "main", MAIN_LABELS) {
    BZ_ENTRY(MAIN_LABELS);
    BZ_LABEL(start, 2);  // tst.b mode ; bne.s trap
    alu_tst<8>(guest_rb(MODE));
    if (cc_ne()) goto trap;
    BZ_LABEL(print, 5);  // move.l d0,-(a7) ; movea.l d1,a0 ; move.l (a0),d1 ; move.l #format,d0 ; jsr printf
    guest_push32(cpu.d[0]);
    cpu.d[1] = guest_rl(cpu.d[1]);
    cpu.d[0] = FORMAT;
    BZ_CALL_PC(PRINTF, after_print);
    BZ_LABEL(after_print, 3);  // addq.l #4,a7 ; moveq #7,d0 ; jsr exit
    cpu.a[7] += 4;
    cpu.d[0] = 7;
    BZ_CALL_PC(EXIT, after_exit);
    BZ_LABEL(after_exit, 1);  // rts
    BZ_RTS();
    // pea after_exit ; move.w #$8c,-(a7) ; clr.w -(a7) ; clr.l -(a7) ; moveq #42,d1 ; lea name,a0 ;
    // jmp trapinit
    BZ_LABEL(trap, 7);
    guest_push32(after_exit_pc);
    guest_push16(0x80 + 4 * 3);
    guest_push16(0);
    guest_push32(0);
    cpu.d[1] = 42;
    cpu.a[0] = NAME_TEXT;
    return TRAPINIT;
}
}  // namespace startup_stand_ins

namespace {

struct image {
    std::vector<uint8_t> bytes;
    explicit image(size_t n) : bytes(n) {}
    void w16(size_t at, uint32_t v) { bytes[at] = uint8_t(v >> 8), bytes[at + 1] = uint8_t(v); }
    void w32(size_t at, uint32_t v) { w16(at, v >> 16), w16(at + 2, v); }
    void text(size_t at, const std::string& s) {
        for (size_t i = 0; i < s.size(); i++) bytes[at + i] = uint8_t(s[i]);
        bytes[at + s.size()] = 0;
    }
};

// The program module: its header, name and texts, the format engine's switch tables and
// digit sets in its code, and as initialised data the letter table and the character
// classes.
std::vector<uint8_t> program_module(uint8_t mode) {
    constexpr uint32_t SIZE = 0x1c000;
    image m(SIZE);
    m.w16(0x00, 0x4afc);
    m.w16(0x02, 1);
    m.w32(0x04, SIZE);
    m.w32(0x0c, 0x80);
    m.w16(0x12, 0x0101);
    m.w16(0x14, 0x8001);
    m.w32(0x30, 0x52);     // _cstart
    m.w32(0x38, 0x8000);   // data area
    m.w32(0x3c, 0x1000);   // stack
    m.w32(0x40, 0x400);    // initialised data
    m.text(0x80, "cdi_brimble");
    m.text(0x1000, "%s started with %d argument\r");
    m.text(0x2ce, "**** STACK OVERFLOW ****\r");
    m.text(0x2e8, "can't start the trap handler\r");
    m.text(0x30e, "'");
    m.text(0x1200, "tmod");
    m.bytes[0x1100] = mode;
    for (int i = 0; i < 17; i++) m.w16(0x1813c + 2 * size_t(i), bztest::printf_flag_offset(i));
    for (int i = 0; i < 15; i++) {
        char letter = char('e' + i);
        uint32_t target = letter == 's' ? 0x1182aa : letter <= 'g' ? 0x11828c : 0x1182ae;
        m.w16(0x182dc + 2 * size_t(i), target - 0x1182dc);
    }
    m.text(0x189e0, "0123456789ABCDEF");
    m.text(0x189f1, "0123456789abcdef");
    // Initialised data: static 0x2218 onwards, the letter table then the class table.
    constexpr uint32_t FIRST = 0x2218, LAST = 0x2299 + 256;
    m.w32(0x400, FIRST);
    m.w32(0x404, LAST - FIRST);
    auto data = [&](uint32_t static_offset) { return 0x408 + size_t(static_offset - FIRST); };
    struct { char letter; uint32_t routine; } conv[] = {{'c', 0x1184a4}, {'s', 0x11846c}, {'d', 0x118594},
                                                        {'u', 0x1185e2}, {'o', 0x11853e}, {'x', 0x1184ca}};
    for (auto& c : conv) m.w32(data(FIRST + 4 * uint32_t(c.letter - 'a')), c.routine);
    std::vector<uint8_t> classes = bztest::character_classes();
    for (uint32_t c = 0; c < 128; c++) m.bytes[data(0x2299 + c)] = classes[c];
    // The heap's free-list sentinel points at itself: a data reference.
    m.w32(data(0x2280), 0x2280);
    uint32_t refs = (0x408 + (LAST - FIRST) + 3) & ~3u;
    m.w32(0x44, refs);
    m.w32(refs, 0);  // no code references
    m.w16(refs + 4, 0), m.w16(refs + 6, 1), m.w16(refs + 8, 0x2280), m.w32(refs + 10, 0);
    return m.bytes;
}

std::string read_text(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Powers the machine on in a child process, as the program does but with the test
// routines in the index, and runs it to the guest's exit; the child's exit status.
int run_program(const std::string& disc, const std::string& saves) {
    pid_t pid = fork();
    if (pid == 0) {
        machine_connect();
        options_reset();
        headless = 1;
        std::snprintf(saves_dir, sizeof saves_dir, "%s", saves.c_str());
        log_open((saves + "/recomp.log").c_str());
        if (disc_open(disc.c_str()) != 0) _exit(100);
        guest_memory_init();
        build_dispatch_index_for(PROGRAM_MODULES | MODULE_BIT(module_test));
        os9_init();
        video_init();
        audio_init();
        cdfm_reset();
        os9_init_timers();
        const disc_file_entry* f = disc_file_find("cdi_brimble");
        uint8_t* buf = nullptr;
        uint32_t size = 0;
        if (!f || disc_read_file(f, &buf, &size) != 0) _exit(101);
        os9_start_main_module(buf, size);
        std::free(buf);
        os9_init_timers();
        run_guest();
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A disc with the program module in CMDS; the run's exit status and log.
std::pair<int, std::string> run_disc(uint8_t mode) {
    bztest::temp_dir dir;
    bztest::disc_builder b;
    int cmds = b.add_dir(b.root(), "CMDS");
    b.add_file(cmds, "cdi_brimble", program_module(mode));
    std::string disc = dir.file("game.bin");
    b.write(disc);
    std::string saves = dir.dir("saves");
    int status = run_program(disc, saves);
    return {status, read_text(saves + "/recomp.log")};
}

TEST(WholeStartup, SyntheticProgramRunsFromPowerOnToItsExit) {
    auto [status, log] = run_disc(0);
    EXPECT_EQ(status, 7);
    EXPECT_NE(log.find("[console] cdi_brimble started with 1 argument"), std::string::npos) << log;
    EXPECT_NE(log.find("F$Exit(7)"), std::string::npos);
}

// A trap without a handler: the failure report's two lines, and the process ends with the
// D1 the report found.
TEST(WholeStartup, TrapWithoutAHandlerEndsInTheFailureReport) {
    auto [status, log] = run_disc(1);
    EXPECT_EQ(status, 42);
    EXPECT_NE(log.find("[console] can't start the trap handler"), std::string::npos) << log;
    EXPECT_NE(log.find("[console] 'tmod'"), std::string::npos) << log;
}

}  // namespace
