// The save file on the kernel's NVRAM, with the kernel's CSD and a saves folder of the
// test's own: creation of a missing file, the free-space threshold, short and long files,
// a record of every kind of byte, and names that do not fit or could not be copied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/screens_fixture.h"

namespace {

using namespace screenstest;
using bztest::call_c;

constexpr uint32_t OPEN_READ = 0x10f1a8, OPEN_WRITE = 0x10f258;
constexpr uint32_t BUFFER = 0x1c0000;
constexpr uint32_t NVRAM_BYTES = 8192, FILE_OVERHEAD = 64;

std::vector<uint8_t> guest_bytes(uint32_t a, uint32_t n) {
    std::vector<uint8_t> v;
    for (uint32_t i = 0; i < n; i++) v.push_back(uint8_t(guest_rb(a + i)));
    return v;
}
void put_bytes(uint32_t a, const std::vector<uint8_t>& v) {
    for (uint32_t i = 0; i < v.size(); i++) guest_wb(a + i, v[i]);
}
// Every kind of byte a record can hold: carriage returns, zeros, bytes above 0x7f.
std::vector<uint8_t> mixed_record() {
    std::vector<uint8_t> v(62);
    for (uint32_t i = 0; i < 62; i++) v[i] = uint8_t(i * 37 + 5);
    v[0] = 0x0d, v[1] = 0, v[7] = 0x0d, v[8] = 0x0d, v[20] = 0xff, v[21] = 0x80, v[40] = 0, v[61] = 0x0d;
    return v;
}
// A file that leaves `free` bytes of the NVRAM.
void fill_nvram_to(const bztest::temp_dir& dir, uint32_t free) {
    write_file(dir.path + "/nvr_filler", std::vector<uint8_t>(NVRAM_BYTES - free - FILE_OVERHEAD, 0x55));
}

struct save_test : screens_test {
    bztest::temp_dir dir;
    // Runs the routine at pc on the record buffer both ways, after `before` has shaped the
    // machine; returns what both runs saw.
    template <class Before, class After> void run(uint32_t pc, Before before, After after) {
        gametest::both_ways(
            [&] {
                use_stand_ins();
                write_disc_texts();
                before();
            },
            [&](std::vector<uint64_t>& seen) {
                uint32_t d0 = call_c(pc, {BUFFER});
                seen.push_back(d0);
                for (uint32_t e : rec().errors) seen.push_back(e);
                after(d0);
            });
    }
};

TEST_F(save_test, a_missing_file_is_created_from_the_callers_record) {
    for (bool zeros : {true, false}) {
        SCOPED_TRACE(zeros);
        std::vector<uint8_t> want = zeros ? std::vector<uint8_t>(62, 0) : mixed_record();
        run(
            OPEN_READ,
            [&] {
                start_kernel(dir);
                put_bytes(BUFFER, want);
            },
            [&](uint32_t d0) {
                EXPECT_EQ(d0, 0u);
                EXPECT_TRUE(rec().errors.empty());
                EXPECT_EQ(read_file(save_path(dir)), want);
                EXPECT_EQ(guest_bytes(BUFFER, 62), want);
                gametest::expect_kept(0x0001);
            });
    }
}

TEST_F(save_test, a_missing_file_needs_124_free_bytes) {
    for (uint32_t free : {124u, 123u}) {
        SCOPED_TRACE(free);
        run(
            OPEN_READ,
            [&] {
                start_kernel(dir);
                fill_nvram_to(dir, free);
            },
            [&](uint32_t) {
                if (free >= 124) {
                    EXPECT_TRUE(rec().errors.empty());
                    EXPECT_EQ(read_file(save_path(dir)).size(), 62u);
                } else {
                    EXPECT_EQ(rec().errors, std::vector<uint32_t>{0});
                    EXPECT_TRUE(read_file(save_path(dir)).empty());
                }
            });
    }
}

TEST_F(save_test, without_the_nvram_device_a_missing_file_is_an_error) {
    run(
        OPEN_READ,
        [&] {
            start_kernel(dir);
            bztest::poke_string(0x11711c, "/nvx");  // a device the kernel does not have
        },
        [&](uint32_t) { EXPECT_EQ(rec().errors, std::vector<uint32_t>{0}); });
}

TEST_F(save_test, a_short_file_is_an_error_and_a_long_one_gives_its_first_62_bytes) {
    std::vector<uint8_t> bytes = mixed_record();
    bytes.resize(70, 0x77);
    for (uint32_t size : {61u, 70u}) {
        SCOPED_TRACE(size);
        run(
            OPEN_READ,
            [&] {
                start_kernel(dir);
                write_file(save_path(dir), std::vector<uint8_t>(bytes.begin(), bytes.begin() + size));
            },
            [&](uint32_t d0) {
                if (size < 62) {
                    EXPECT_EQ(rec().errors, std::vector<uint32_t>{0});
                } else {
                    EXPECT_EQ(d0, 0u);
                    EXPECT_TRUE(rec().errors.empty());
                    EXPECT_EQ(guest_bytes(BUFFER, 62), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 62));
                }
                EXPECT_EQ(read_file(save_path(dir)).size(), size);
            });
    }
}

TEST_F(save_test, a_record_of_every_kind_of_byte_survives_a_write_and_a_read) {
    std::vector<uint8_t> want = mixed_record();
    gametest::both_ways(
        [&] {
            use_stand_ins();
            write_disc_texts();
            start_kernel(dir);
            write_file(save_path(dir), std::vector<uint8_t>(90, 0x11));  // rewritten whole
        },
        [&](std::vector<uint64_t>& seen) {
            put_bytes(BUFFER, want);
            EXPECT_EQ(call_c(OPEN_WRITE, {BUFFER}), 0u);
            EXPECT_EQ(read_file(save_path(dir)), want);
            put_bytes(BUFFER, std::vector<uint8_t>(62, 0));
            EXPECT_EQ(call_c(OPEN_READ, {BUFFER}), 0u);
            EXPECT_EQ(guest_bytes(BUFFER, 62), want);
            EXPECT_TRUE(rec().errors.empty());
            gametest::expect_kept(0x0001);
            for (uint8_t b : read_file(save_path(dir))) seen.push_back(b);
        });
}

// The CSD's NVRAM line rewritten to name a device of n characters ("/" and n - 1 more).
void name_device(const bztest::temp_dir& dir, size_t n) {
    std::vector<uint8_t> csd = read_file(dir.path + "/nvr_csd");
    std::string text(csd.begin(), csd.end());
    size_t at = text.find("4:/nvr:");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 7, "4:/" + std::string(n - 1, 'n') + ":");
    write_file(dir.path + "/nvr_csd", std::vector<uint8_t>(text.begin(), text.end()));
}

TEST_F(save_test, a_device_name_that_does_not_fit_or_was_not_copied_is_an_error) {
    struct name_case {
        const char* what;
        uint32_t pc;
        size_t device;  // characters of the device name; 0: the kernel's CSD
        bool pool;
        bool opened;  // the name reached fopen
    };
    // The name buffers hold 32 and 36 bytes: the device name, 12 characters and the zero.
    const name_case cases[] = {
        {"read: a 30-character device", OPEN_READ, 30, true, false},
        {"read: 20 characters, one too many", OPEN_READ, 20, true, false},
        {"read: 19 characters fill the buffer", OPEN_READ, 19, true, true},
        {"read: no memory for the copy", OPEN_READ, 0, false, false},
        {"write: a 30-character device", OPEN_WRITE, 30, true, false},
        {"write: 24 characters, one too many", OPEN_WRITE, 24, true, false},
        {"write: 23 characters fill the buffer", OPEN_WRITE, 23, true, true},
        {"write: no memory for the copy", OPEN_WRITE, 0, false, false},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.what);
        run(
            c.pc,
            [&] {
                start_kernel(dir, c.pool);
                if (c.device) name_device(dir, c.device);
            },
            [&](uint32_t) {
                // A device the kernel does not have fails at its open, too.
                EXPECT_EQ(rec().errors, std::vector<uint32_t>{0});
                EXPECT_TRUE(rec().frame_intact);
                EXPECT_EQ(!w().calls_to(sl::fopen).empty(), c.opened);
            });
    }
}

}  // namespace
