// The intro's video memory: blocks with a size header from the kernel's pool, and the
// play control block and lists carved from a region or allocated on their own.
#include <map>

#include "tests/bumper/bumper_fixture.h"

namespace bumper {
// Declared here so that srqcmem_watch can pass a call on to the real routine.
uint32_t srqcmem(uint32_t pc);
}

namespace {
using namespace bumpertest;
using bztest::call_c;

// Guest addresses of the routines under test, called through call_c with C arguments.
constexpr uint32_t ALLOC = 0x0e13d8, FREE = 0x0e1428, MAKE_PCB = 0x0e1268, MAKE_PCL = 0x0e131e;
constexpr uint32_t SRQCMEM = 0x0e1918;
// CURSOR is a guest long holding the region's next free address, with 0 meaning there is no
// region. FILL is neither zero nor a value the tests expect to be stored, so an unwritten byte can
// be told from a cleared one.
constexpr uint32_t CURSOR = 0x160000, REGION = 0x161000, FILL = 0xaa;

// The srqcmem calls the intro made ({bytes, type}), and a switch that refuses them all.
struct srq_record {
    // Filled before the refuse switch is looked at, so refused requests count as well.
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    bool refuse = false;
};
srq_record& srq() {
    static srq_record r;
    return r;
}
// Stands in at SRQCMEM's guest address. It reads the byte count from D0 and the type from D1, then
// either hands over to the real routine with pc unchanged or fails by itself: D0 is -1, ERRNO is
// 207, and the return address is popped from the guest stack, because in that case nothing else
// will return to the caller.
uint32_t srqcmem_watch(uint32_t pc) {
    srq().calls.push_back({cpu.d[0], cpu.d[1]});
    if (!srq().refuse) return bumper::srqcmem(pc);
    cpu.d[0] = 0xffffffff;
    guest_wl(ERRNO, 207);
    return guest_pop32();
}
const uint32_t WATCH_PCS[] = {SRQCMEM};
const routine_decl WATCH{module_test, "srqcmem_watch", srqcmem_watch, WATCH_PCS, 1};
// The comma expression runs the registration during static initialisation, before a test starts.
const bool watch_registered = (register_routine(&WATCH), true);

void fill_region(uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; i++) guest_wb(REGION + i, FILL);
}
// Passed to both_ways in each test; it empties the call record and turns refuse off, so the counts
// checked below start from zero.
void setup() {
    srq() = srq_record{};
}

TEST(BumperVideo, BlocksCarryTheirRoundedSizeAndGoBackToThePool) {
    struct row {
        uint32_t size, total;
    };
    // The total is the size plus a 4-byte header, rounded up to 16: 346 + 4 = 350 gives 352, while
    // 28 + 4 = 32 and 6972 + 4 = 6976 fit exactly. A size of 0 still costs 16 bytes for the
    // header.
    const row rows[] = {{346, 352}, {28, 32}, {14352, 14368}, {95344, 95360}, {6972, 6976}, {0, 16}};
    for (const row& r : rows) {
        both_ways(setup, [&](std::vector<uint64_t>& seen) {
            uint32_t block = call_c(ALLOC, {r.size, 0x81});
            ASSERT_NE(block, 0u) << r.size;
            // The header is the long just below the address handed out, and it holds the rounded
            // total rather than the size asked for.
            EXPECT_EQ(guest_rl(block - 4), r.total) << r.size;
            EXPECT_EQ(cpu.d[1], 0x81u);
            expect_kept(0x0003);
            ASSERT_EQ(srq().calls.size(), 1u);
            EXPECT_EQ(srq().calls[0], std::make_pair(r.total, 0x81u));
            // A marker, so the check after FREE shows that D1 survives the call.
            cpu.d[1] = 0x11111111;
            EXPECT_EQ(call_c(FREE, {block}), 0u);
            EXPECT_EQ(cpu.d[1], 0x11111111u);
            expect_kept(0x0003);
            // The whole block went back: the same request gets the same place.
            EXPECT_EQ(call_c(ALLOC, {r.size, 0x80}), block);
            seen.push_back(block);
        });
    }
}

TEST(BumperVideo, APcbIsCarvedFromTheRegionOrAllocated) {
    both_ways(setup, [&](std::vector<uint64_t>& seen) {
        fill_region(400);
        guest_wl(CURSOR, REGION);
        uint32_t pcb = call_c(MAKE_PCB, {0x1234012c, 7, 0x00018001, 0xabcd8001, 0x80, CURSOR});
        EXPECT_EQ(pcb, REGION);
        // A carved PCB takes its bare 346 bytes, with neither header nor rounding.
        EXPECT_EQ(guest_rl(CURSOR), REGION + 346);
        EXPECT_TRUE(srq().calls.empty());
        expect_kept(0x0003);
        EXPECT_EQ(guest_rw(pcb), 0u);
        EXPECT_EQ(guest_rw(pcb + 2), 0x012cu);  // the signal's high word dropped
        EXPECT_EQ(guest_rl(pcb + 4), 7u);
        EXPECT_EQ(guest_rl(pcb + 8), 0x00018001u);
        // The fourth argument is cut to a word too: 0xabcd8001 is stored as 0x8001.
        EXPECT_EQ(guest_rw(pcb + 12), 0x8001u);
        // The three lists follow the 26-byte head, but not in pointer order: the pointer at +14
        // leads to +26, the one at +22 to +154 and the one at +18 to +282. That leaves 128, 128
        // and 64 bytes, ending at 346.
        EXPECT_EQ(guest_rl(pcb + 14), pcb + 26);
        EXPECT_EQ(guest_rl(pcb + 18), pcb + 282);
        EXPECT_EQ(guest_rl(pcb + 22), pcb + 154);
        for (uint32_t o = 26; o < 346; o++) EXPECT_EQ(guest_rb(pcb + o), 0u) << o;
        EXPECT_EQ(guest_rb(pcb + 346), FILL);  // nothing past the PCB
        // Without a region: a block of its own, the cursor left at 0.
        guest_wl(CURSOR, 0);
        uint32_t own = call_c(MAKE_PCB, {300, 1, 2, 3, 0x81, CURSOR});
        ASSERT_NE(own, 0u);
        EXPECT_EQ(guest_rl(CURSOR), 0u);
        ASSERT_EQ(srq().calls.size(), 1u);
        // 346 bytes and the header make 350, rounded to 352. The type argument reaches srqcmem
        // unchanged.
        EXPECT_EQ(srq().calls[0], std::make_pair(352u, 0x81u));
        EXPECT_EQ(guest_rl(own - 4), 352u);
        EXPECT_EQ(guest_rl(own + 22), own + 154);
        seen.push_back(own);
    });
}

TEST(BumperVideo, APclAndItsBufferLieBackToBackInTheRegion) {
    struct row {
        int32_t sectors;
        uint32_t taken;
    };
    // A sector takes 2324 bytes of buffer, so 3 sectors take 28 + 6972. The count is signed: 0 and
    // -5 take just the 28-byte PCL, where an unsigned reading of -5 would ask for a huge buffer.
    const row rows[] = {{40, 28 + 92960}, {3, 28 + 6972}, {1, 28 + 2324}, {0, 28}, {-5, 28}};
    for (const row& r : rows) {
        both_ways(setup, [&](std::vector<uint64_t>&) {
            fill_region(32);
            guest_wl(CURSOR, REGION);
            uint32_t pcl = call_c(MAKE_PCL, {0x0001012e, uint32_t(r.sectors), 0x5555aaaa, 0x80, CURSOR});
            EXPECT_EQ(pcl, REGION);
            EXPECT_EQ(guest_rl(CURSOR), REGION + r.taken) << r.sectors;
            EXPECT_TRUE(srq().calls.empty());
            expect_kept(0x0003);
            EXPECT_EQ(guest_rb(pcl), 0u);
            EXPECT_EQ(guest_rb(pcl + 1), FILL);  // not written
            EXPECT_EQ(guest_rw(pcl + 2), 0u);
            EXPECT_EQ(guest_rw(pcl + 4), 0x012eu);
            EXPECT_EQ(guest_rl(pcl + 6), 0u);
            // The buffer starts right behind the PCL; without sectors the pointer is 0.
            EXPECT_EQ(guest_rl(pcl + 10), r.sectors > 0 ? pcl + 28 : 0u);
            // The count is stored as given, even when it is negative and no buffer was made.
            EXPECT_EQ(guest_rl(pcl + 14), uint32_t(r.sectors));
            EXPECT_EQ(guest_rl(pcl + 18), 0x5555aaaau);
            EXPECT_EQ(guest_rw(pcl + 22), 0xaaaau);  // not written
            EXPECT_EQ(guest_rl(pcl + 24), 0u);
        });
    }
}

TEST(BumperVideo, WithoutARegionAPclAndItsBufferAreTwoBlocks) {
    both_ways(setup, [&](std::vector<uint64_t>& seen) {
        guest_wl(CURSOR, 0);
        uint32_t pcl = call_c(MAKE_PCL, {302, 3, 0, 0x80, CURSOR});
        ASSERT_NE(pcl, 0u);
        EXPECT_EQ(guest_rl(CURSOR), 0u);
        ASSERT_EQ(srq().calls.size(), 2u);
        // The PCL is requested first (28 + 4 = 32), then its buffer (3 * 2324 + 4 = 6976).
        EXPECT_EQ(srq().calls[0], std::make_pair(32u, 0x80u));
        EXPECT_EQ(srq().calls[1], std::make_pair(6976u, 0x80u));
        uint32_t buffer = guest_rl(pcl + 10);
        EXPECT_EQ(guest_rl(buffer - 4), 6976u);
        EXPECT_EQ(guest_rb(pcl + 1), 0u);  // a fresh block is zero
        seen.push_back(pcl);
        seen.push_back(buffer);
    });
}

TEST(BumperVideo, ARefusedRequestGivesZeroAllTheWayUp) {
    both_ways(setup, [&](std::vector<uint64_t>&) {
        // The kernel itself refuses a block larger than its pool.
        EXPECT_EQ(call_c(ALLOC, {0x7fff0000, 0x80}), 0u);
        EXPECT_NE(guest_rl(ERRNO), 0u);
        // A buffer the pool cannot hold: the PCL's block stays taken, the result is 0.
        guest_wl(CURSOR, 0);
        EXPECT_EQ(call_c(MAKE_PCL, {302, 0x10000, 0, 0x80, CURSOR}), 0u);
        // One request from ALLOC and two from MAKE_PCL, whose PCL was granted before its buffer
        // was refused.
        EXPECT_EQ(srq().calls.size(), 3u);
        srq().refuse = true;
        EXPECT_EQ(call_c(MAKE_PCB, {300, 1, 0, 0, 0x80, CURSOR}), 0u);
        EXPECT_EQ(call_c(MAKE_PCL, {302, 3, 0, 0x80, CURSOR}), 0u);
        // One more from each maker: MAKE_PCL gives up when its PCL is refused and does not go on
        // to ask for a buffer.
        EXPECT_EQ(srq().calls.size(), 5u);
        expect_kept(0x0003);
    });
}

}  // namespace
