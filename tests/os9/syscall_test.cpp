// The dispatcher: result conventions, unimplemented calls, the trace lines, F$Time,
// F$SetSys and the calls that answer without effect.
#include "tests/os9/kernel_fixture.h"

namespace {
using namespace kt;

// Seven codes run twice give fourteen failures but six messages. The order of the list matters:
// 0x185 comes before 0x85, so the shared message names $185 and none names $85.
TEST(Dispatcher, UnimplementedCallsFailEveryTimeAndAreLoggedOncePerLowByte) {
    kernel_machine m;
    for (uint16_t code : {uint16_t(0x185), uint16_t(0x0b), uint16_t(0x0f), uint16_t(0x85), uint16_t(0x80),
                          uint16_t(0x16), uint16_t(0x20)}) {
        for (int round = 0; round < 2; round++) {
            cpu.d[1] = 0x12345678;
            cpu.c = 0;
            EXPECT_EQ(sys(code), PC_AFTER) << std::hex << code;
            EXPECT_EQ(cpu.c, 1);
            // The error 0xD0 (208) replaces only the low word of D1; the upper half, 0x1234, is
            // kept.
            EXPECT_EQ(cpu.d[1], 0x123400D0u) << std::hex << code;
        }
    }
    // 0x185 and 0x85 share their low byte: one message for both.
    std::string log = m.log_text();
    auto count = [&](const std::string& s) {
        size_t n = 0;
        for (size_t at = log.find(s); at != std::string::npos; at = log.find(s, at + 1)) n++;
        return n;
    };
    EXPECT_EQ(count("unimplemented OS-9 call $185 at 002000 (?): returning E$UnkSvc"), 1u);
    EXPECT_EQ(count("unimplemented OS-9 call $85"), 0u);
    EXPECT_EQ(count("unimplemented OS-9 call $0b at 002000"), 1u);
    EXPECT_EQ(count("unimplemented OS-9 call"), 6u);
}

TEST(Dispatcher, SuccessClearsCarryOnlyAndNoEffectCallsChangeNothing) {
    kernel_machine m;
    for (uint16_t code : {uint16_t(0x02), uint16_t(0x0d), uint16_t(0x1d), uint16_t(0x21)}) {
        // Every register gets a different value, so a call that swaps or copies registers is
        // noticed as well as one that clears them.
        for (int i = 0; i < 8; i++) { cpu.d[i] = 0x1000 + i; cpu.a[i] = 0x2000 + i; }
        cpu.x = cpu.n = cpu.z = cpu.v = cpu.c = 1;
        EXPECT_EQ(sys(code), PC_AFTER);
        EXPECT_EQ(cpu.c, 0);
        // The four flags other than carry were set to 1, so a sum of 4 means that none was
        // cleared.
        EXPECT_EQ(cpu.x + cpu.n + cpu.z + cpu.v, 4);
        for (int i = 0; i < 8; i++) { EXPECT_EQ(cpu.d[i], 0x1000u + i); EXPECT_EQ(cpu.a[i], 0x2000u + i); }
    }
    cpu.d[0] = cpu.a[1] = 5;
    sys(0x07);  // F$Mem
    EXPECT_EQ(cpu.d[0], 0u);
    EXPECT_EQ(cpu.a[1], 0u);
    cpu.d[1] = 7;
    sys(0x0c);  // F$ID
    EXPECT_EQ(cpu.d[0], 1u);
    EXPECT_EQ(cpu.d[1], 0u);
}

TEST(Dispatcher, ChainIsFatal) {
    kernel_machine m;
    // The exception takes the place of a return: the call must not come back to the guest with a
    // result.
    EXPECT_THROW(sys(0x05), bztest::fatal_stop);
}

TEST(Dispatcher, TraceLinesNameTheCallerAndTheBacktrace) {
    kernel_machine m;
    log_level = 3;
    // The scan starts at A7 and goes up in steps of two. The first long that is even and inside
    // the recompiled range is the caller, here 0x0e2000 at 0x3008; the two longs below it are
    // decoys.
    cpu.a[7] = 0x3000;
    guest_wl(0x3000, 0x00000101);  // odd: not a caller
    guest_wl(0x3004, 0x00000200);  // outside the recompiled range
    guest_wl(0x3008, 0x000e2000);
    guest_wl(0x300c, 0x00100100);
    cpu.d[0] = 1; cpu.d[1] = 2; cpu.d[2] = 3; cpu.a[0] = 0x12345678;
    sys(0x0c);
    std::string log = m.log_text();
    // The line shows the registers as they were before the call: F$ID clears D1, yet d1 is logged
    // as 2. A0 is cut to its low 24 bits, so 0x12345678 appears as 345678.
    EXPECT_NE(log.find("os9 0c d0=00000001 d1=00000002 d2=00000003 a0=345678 from 002004 caller 0e2000 (?)"),
              std::string::npos) << log;
    // Longs are read every two bytes, so halves of neighbours are scanned as well.
    EXPECT_NE(log.find("   bt: 0e2000 100100"), std::string::npos) << log;
    // The level is a global, so it is put back for the tests that follow.
    log_level = 1;
}

TEST(Dispatcher, TimeInHeadlessModeIsTheFixedMomentPlusGuestTime) {
    kernel_machine m;
    headless = 1;
    // Pins the time zone, so that the expected hour does not depend on the host's setting; tzset
    // makes the C library take up the change.
    setenv("TZ", "UTC", 1);
    tzset();
    cpu.counter = 0;
    sys(0x15);
    EXPECT_EQ(cpu.d[0], 0u);
    EXPECT_EQ(cpu.d[1], (1996u << 16) | (1u << 8) | 1u);
    // The upper word of D2 is the tick rate, 100 a second, and the lower word is the tick within
    // the current second.
    EXPECT_EQ(cpu.d[2], 0x00640000u);
    EXPECT_EQ(cpu.d[3], 0u);
    // One second is 4000000 counts and one tick 40000. The sum is 3662.23 s, so D0 holds 1:01:02,
    // the low word of D2 holds 23, and D3 holds 366223 ticks.
    cpu.counter = int64_t(3661) * 4000000 + 123 * 40000;  // 1h 1m 1s and 1.23 s
    sys(0x15);
    EXPECT_EQ(cpu.d[0], (1u << 16) | (1u << 8) | 2u);
    EXPECT_EQ(cpu.d[2], 0x00640000u | 23);
    EXPECT_EQ(cpu.d[3], 366100u + 123);
    unsetenv("TZ");
    tzset();
}

TEST(Dispatcher, SetSysReadsTheGlobalsAndIgnoresWrites) {
    kernel_machine m;
    // Puts the clock at tick 77, a value that the rows below can recognise.
    cpu.counter = 40000 * 77;
    // Bit 31 of D1 asks for a read and the low bits give the size in bytes. Sizes below four take
    // the leading bytes: the long at 0x7c is 0x10, but its first byte is 0.
    struct row { uint32_t offset, d1, value; } rows[] = {
        {0x0e, 0x80000004, 100},        {0x20, 0x80000004, 77},   {0x3c, 0x80000004, 0x1300},
        {0x40, 0x80000002, 0},          {0x40, 0x80000001, 0},    {0x7c, 0x80000004, 0x10},
        {0x54, 0x80000004, 77},         {0x7c, 0x80000001, 0},    {0x7f, 0x80000001, 77},
    };
    for (const row& r : rows) {
        cpu.d[0] = r.offset;
        cpu.d[1] = r.d1;
        // A marker, so that the rows expecting 0 prove that D2 was really written.
        cpu.d[2] = 0xdead;
        sys(0x27);
        EXPECT_EQ(cpu.c, 0);
        EXPECT_EQ(cpu.d[2], r.value) << std::hex << r.offset << " " << r.d1;
    }
    // Guest memory holds the tick count too: the globals start at 0x1000, so offset 0x54 is
    // address 0x1054.
    EXPECT_EQ(guest_rl(0x1054), 77u);
    guest_wb(0x107f, 0x10);
    cpu.d[0] = 0x7f; cpu.d[1] = 0x80000001;
    sys(0x27);
    EXPECT_EQ(cpu.d[2], 77u);  // 0x7f is not one of the stored offsets
    // Without bit 31 this is a write of 0x5555 to offset 0x3c. It reports success, but the long
    // there stays 0x1300 and D2 is left alone.
    cpu.d[0] = 0x3c; cpu.d[1] = 4; cpu.d[2] = 0x5555;
    sys(0x27);
    EXPECT_EQ(cpu.c, 0);
    EXPECT_EQ(guest_rl(0x103c), 0x1300u);
    EXPECT_EQ(cpu.d[2], 0x5555u);
}

}  // namespace
