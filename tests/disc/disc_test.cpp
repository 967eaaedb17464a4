// The disc image: label test, directory walk into the file table, file and sector reads,
// damaged directories, .cue sheets and the folder search.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cdi/disc.h"
#include "runtime/folders.h"
#include "tests/support/disc_builder.h"
#include "tests/support/fifo.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

using namespace bztest;
namespace fs = std::filesystem;

namespace {

// Test data that differs by seed. The step of 7 is odd, so the pattern repeats only after 256
// bytes; the cast wraps it, so seed 250 gives 250, 1, 8.
std::vector<uint8_t> bytes_of(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = uint8_t(seed + i * 7);
    return v;
}

// Names in index order, so comparing the result with a list checks the order of the walk as well
// as its content.
std::vector<std::string> table_names() {
    std::vector<std::string> names;
    for (int i = 0; i < disc_file_count(); i++) names.push_back(disc_file_at(i)->name);
    return names;
}

// Every test gets its own temporary folder. Opening goes through the one image path, so a test can
// build and open several images in turn.
struct disc_fixture : ::testing::Test {
    temp_dir tmp;
    std::string image_path = tmp.file("disc.bin");

    int open_image(const std::vector<uint8_t>& img) {
        write_file(image_path, img);
        return disc_open(image_path.c_str());
    }
};

// Runs body with the working folder set to dir.
template <class F> void in_folder(const std::string& dir, F body) {
    // The working folder belongs to the whole process, so it is put back on the throwing path too;
    // otherwise later relative paths would resolve in the wrong place.
    fs::path old = fs::current_path();
    fs::current_path(dir);
    try {
        body();
    } catch (...) {
        fs::current_path(old);
        throw;
    }
    fs::current_path(old);
}

// Compares the identity of the files, not the spelling of the paths, so a route through a parent
// folder still matches. With the error code passed in, an empty or missing path gives false
// instead of throwing.
bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

}  // namespace

// SUB stands between "first" and "last" in the root, so its files must come between them, and
// DEEPER's "inner" comes ahead of "second". The two directories take no entries of their own.
TEST_F(disc_fixture, directory_walk_fills_the_table_depth_first) {
    disc_builder b;
    b.add_file(b.root(), "first", bytes_of(100, 1), {.fnum = 3});
    int sub = b.add_dir(b.root(), "SUB");
    int deeper = b.add_dir(sub, "DEEPER");
    b.add_file(deeper, "inner", bytes_of(5000, 2));
    b.add_file(sub, "second", bytes_of(10, 3));
    b.add_file(b.root(), "last", {});
    std::vector<uint8_t> img = b.build();
    ASSERT_EQ(open_image(img), 0);

    EXPECT_EQ(table_names(), (std::vector<std::string>{"first", "inner", "second", "last"}));
    const disc_file_entry* e = disc_file_at(0);
    // Node 1 is the first node added after the root, the file "first".
    EXPECT_EQ(e->lsn, b.lsn(1));
    EXPECT_EQ(e->size, 100u);
    EXPECT_EQ(e->fnum, 3);
    EXPECT_EQ(e->attr, ATTR_READ);
    EXPECT_EQ(disc_file_at(1)->size, 5000u);
    // Four files fill indexes 0 to 3; one past the end and a negative index both give null.
    EXPECT_EQ(disc_file_at(4), nullptr);
    EXPECT_EQ(disc_file_at(-1), nullptr);
}

TEST_F(disc_fixture, lookups_ignore_case_and_find_the_first_of_two_names) {
    disc_builder b;
    b.add_file(b.root(), "cdi_bumper", bytes_of(10, 1));
    int sub = b.add_dir(b.root(), "A");
    b.add_file(sub, "twin", bytes_of(10, 2), {.fnum = 1});
    b.add_file(b.root(), "TWIN", bytes_of(10, 3), {.fnum = 2});
    ASSERT_EQ(open_image(b.build()), 0);
    ASSERT_NE(disc_file_find("CDI_BUMPER"), nullptr);
    EXPECT_STREQ(disc_file_find("CDI_BUMPER")->name, "cdi_bumper");
    // Folder A was added before the root's own TWIN, so its "twin" is walked first and wins. The
    // file number is what tells the two apart.
    EXPECT_EQ(disc_file_find("twin")->fnum, 1);
    // One character short and one too many: a lookup that compared only a common prefix would
    // accept one of these.
    EXPECT_EQ(disc_file_find("cdi_bumpe"), nullptr);
    EXPECT_EQ(disc_file_find("cdi_bumper2"), nullptr);
}

// 4100 bytes are two full sectors (4096) and 4 bytes more, so three sectors are read and the
// buffer holds 3 * 2048 + 1 = 6145 bytes. The size handed back stays the file's own 4100.
TEST_F(disc_fixture, reading_a_file_gives_whole_sectors_plus_one_byte) {
    disc_builder b;
    std::vector<uint8_t> data = bytes_of(4100, 9);
    b.add_file(b.root(), "three", data);
    b.add_file(b.root(), "empty", {});
    ASSERT_EQ(open_image(b.build()), 0);

    uint8_t* buf = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(disc_read_file(disc_file_find("three"), &buf, &size), 0);
    EXPECT_EQ(size, 4100u);
    EXPECT_EQ(std::memcmp(buf, data.data(), data.size()), 0);
    for (size_t i = data.size(); i < 3 * 2048 + 1; i++) ASSERT_EQ(buf[i], 0) << i;  // inside the buffer for ASan
    // The buffer belongs to the caller, who releases it with free.
    std::free(buf);

    // An empty file still succeeds and yields a real buffer: no sectors, just the one extra zero
    // byte, which the caller must free as well.
    ASSERT_EQ(disc_read_file(disc_file_find("empty"), &buf, &size), 0);
    EXPECT_EQ(size, 0u);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(buf[0], 0);
    std::free(buf);
}

// 30 root files, 20 in SUB and 20 more in the root make 70. The first 50 fit, then r30 to r43 fill
// the table to 64; r44 to r49 are dropped, yet the open still succeeds.
TEST_F(disc_fixture, seventy_files_keep_the_first_sixty_four_in_directory_order) {
    disc_builder b;
    std::vector<std::string> expect;
    for (int i = 0; i < 30; i++) {
        b.add_file(b.root(), "r" + std::to_string(i), bytes_of(1, uint8_t(i)));
        expect.push_back("r" + std::to_string(i));
    }
    int sub = b.add_dir(b.root(), "SUB");
    for (int i = 0; i < 20; i++) {
        b.add_file(sub, "s" + std::to_string(i), bytes_of(1, uint8_t(i)));
        expect.push_back("s" + std::to_string(i));
    }
    for (int i = 30; i < 50; i++) {
        b.add_file(b.root(), "r" + std::to_string(i), bytes_of(1, uint8_t(i)));
        expect.push_back("r" + std::to_string(i));
    }
    std::vector<uint8_t> img = b.build();
    // Guards the setup: were the root to fit in one sector, the test would no longer show that the
    // walk carries on into the next.
    ASSERT_GT(b.size(b.root()), 2048u);  // the root spans several sectors
    expect.resize(64);
    ASSERT_EQ(open_image(img), 0);
    EXPECT_EQ(table_names(), expect);
}

TEST_F(disc_fixture, system_use_field_fills_attr_and_fnum_only_when_present) {
    struct row {
        int kept;
        uint16_t attr;
        uint8_t fnum;
    };
    // The field is cut to the given number of bytes. Ten hold both values; eight or six still hold
    // the attributes but end before the file number, which then reads 0; four or none leave both
    // at 0.
    for (row r : {row{10, 0x1555, 7}, row{8, 0x1555, 0}, row{6, 0x1555, 0}, row{4, 0, 0}, row{0, 0, 0}}) {
        disc_builder b;
        b.add_file(b.root(), "f", bytes_of(1, 0), {.fnum = 7, .attr = 0x1555, .system_use = r.kept});
        ASSERT_EQ(open_image(b.build()), 0) << r.kept;
        ASSERT_EQ(disc_file_count(), 1);
        EXPECT_EQ(disc_file_at(0)->attr, r.attr) << r.kept;
        EXPECT_EQ(disc_file_at(0)->fnum, r.fnum) << r.kept;
    }
}

// The 'y' at index 30 is the 31st character and so the last one kept. A cut one character earlier
// would lose it and fail the comparison.
TEST_F(disc_fixture, long_names_keep_thirty_one_characters) {
    disc_builder b;
    std::string name(40, 'x');
    name[30] = 'y';
    b.add_file(b.root(), name, bytes_of(1, 0));
    ASSERT_EQ(open_image(b.build()), 0);
    EXPECT_EQ(std::string(disc_file_at(0)->name), name.substr(0, 31));
}

TEST_F(disc_fixture, an_image_without_the_label_is_refused) {
    disc_builder b;
    b.add_file(b.root(), "f", bytes_of(1, 0));
    std::vector<uint8_t> img = b.build();
    // A single wrong byte inside the label's identifier is enough for a refusal; the rest of the
    // image stays good.
    user_data(img, LABEL_LSN)[4] = 'X';
    log_capture log;
    EXPECT_EQ(open_image(img), -1);
    EXPECT_TRUE(log.contains("not a CD-i disc"));
    EXPECT_EQ(disc_file_count(), 0);
    EXPECT_EQ(disc_open(tmp.file("missing.bin").c_str()), -1);
}

// Damage patched into a good image: the open fails with a reason and no table, never a
// crash, a read outside the image or an endless walk.
TEST_F(disc_fixture, damaged_directories_are_refused) {
    // The patch is a plain function pointer, so its lambdas capture nothing and get the builder,
    // the image and the id of SUB as arguments. The reason must appear in the log beside the
    // general message.
    struct damage_case {
        const char* what;
        void (*patch)(disc_builder& b, std::vector<uint8_t>& img, int sub);
        const char* reason;
    };
    const damage_case cases[] = {
        {"record runs past the sector",
         [](disc_builder& b, std::vector<uint8_t>& img, int) {
             // The last record of the root's full first sector claims bytes beyond it.
             uint8_t* u = user_data(img, b.lsn(b.root()));
             // Each record starts with its own length, and a zero length ends the records of a
             // sector. When the loop stops, last is the start of the final record, not the end of
             // it.
             size_t pos = 0, last = 0;
             while (pos < 2048 && u[pos]) last = pos, pos += u[pos];
             ASSERT_GT(last, 1800u);
             // With last at 1990, 58 bytes of the sector remain and the record claims 68, ten too
             // many.
             u[last] = uint8_t(2048 - last + 10);
         },
         "bad length"},
        {"record shorter than its fixed part",
         [](disc_builder& b, std::vector<uint8_t>& img, int) { img[b.record_pos(b.root(), "last")] = 20; },
         "bad length"},
        {"name longer than the record",
         [](disc_builder& b, std::vector<uint8_t>& img, int) { img[b.record_pos(b.root(), "last") + 32] = 200; },
         "bad name length"},
        {"empty name",
         [](disc_builder& b, std::vector<uint8_t>& img, int) { img[b.record_pos(b.root(), "last") + 32] = 0; },
         "bad name length"},
        {"directory that lies past the end of the image",
         [](disc_builder& b, std::vector<uint8_t>& img, int) {
             // Offset 14 of an ISO 9660 directory record is the big-endian copy of the data
             // length, so its first byte is the most significant one.
             size_t pos = b.record_pos(b.root(), "SUB");
             img[pos + 14] = 0x7F;  // size about 2 GB
         },
         "past the end"},
        {"file size that wraps when rounded up",
         [](disc_builder& b, std::vector<uint8_t>& img, int) {
             // Sets the length to 0xFFFFFFFF. Rounding up in 32 bits would add 2047 and wrap to
             // 2046, which is zero whole sectors, so such a size has to be caught before the
             // rounding.
             size_t pos = b.record_pos(b.root(), "last");
             std::memset(&img[pos + 14], 0xFF, 4);
         },
         "impossible size"},
    };
    for (const auto& c : cases) {
        disc_builder b;
        // The padding pushes the root beyond one sector, which the first case needs, and puts good
        // files ahead of the damage. A fresh image is built for each case, so patches do not add
        // up.
        for (int i = 0; i < 50; i++) b.add_file(b.root(), "pad" + std::to_string(i), bytes_of(1, 0));
        int sub = b.add_dir(b.root(), "SUB");
        b.add_file(sub, "inner", bytes_of(10, 1));
        b.add_file(b.root(), "last", bytes_of(10, 2));
        std::vector<uint8_t> img = b.build();
        c.patch(b, img, sub);
        log_capture log;
        EXPECT_EQ(open_image(img), -1) << c.what;
        // Good files were met before the damaged record, so a count of 0 shows that the entries
        // already gathered are thrown away.
        EXPECT_EQ(disc_file_count(), 0) << c.what;
        EXPECT_TRUE(log.contains("damaged CD-i directory")) << c.what;
        EXPECT_TRUE(log.contains(c.reason)) << c.what << ": " << log.text();
    }
}

TEST_F(disc_fixture, directory_loops_and_deep_nesting_are_refused) {
    auto expect_refused = [&](disc_builder& b, const char* reason) {
        log_capture log;
        EXPECT_EQ(open_image(b.build()), -1) << reason;
        EXPECT_TRUE(log.contains(reason)) << log.text();
    };
    // A chain of directories, each inside the one before, with a single file in the innermost.
    auto nested = [](int levels) {
        disc_builder b;
        int d = b.root();
        for (int i = 0; i < levels; i++) d = b.add_dir(d, "D" + std::to_string(i));
        b.add_file(d, "bottom", bytes_of(1, 0));
        return b;
    };
    // Two shapes of loop: here a subdirectory links back to its parent, the root; the next one
    // holds a link to itself.
    disc_builder back;
    back.add_link(back.add_dir(back.root(), "SUB"), "BACK", back.root());
    expect_refused(back, "directory loop");

    disc_builder self;
    int sub = self.add_dir(self.root(), "SELF");
    self.add_link(sub, "SELF", sub);
    expect_refused(self, "directory loop");

    // Forty levels hold no loop, so this must be refused for depth alone. Ten levels, below, must
    // still open and reach the file at the bottom.
    disc_builder deep = nested(40);
    expect_refused(deep, "nested deeper");

    disc_builder ten = nested(10);
    ASSERT_EQ(open_image(ten.build()), 0);
    EXPECT_EQ(table_names(), std::vector<std::string>{"bottom"});
}

TEST_F(disc_fixture, reads_past_the_end_of_the_image_fail) {
    disc_builder b;
    b.add_file(b.root(), "whole", bytes_of(3000, 1));
    b.add_file(b.root(), "cut", bytes_of(5000, 2));
    std::vector<uint8_t> img = b.build();
    // "cut" needs three sectors for its 5000 bytes and keeps only the first. The directories are
    // intact, so the open succeeds and the loss shows only when the file is read.
    img.resize(img.size() - 2 * RAW_SECTOR);  // the last file loses its last two sectors
    ASSERT_EQ(open_image(img), 0);

    // Both outputs start as junk, so the checks prove that a failed read clears them, leaving the
    // caller no stale pointer to free.
    uint8_t* buf = reinterpret_cast<uint8_t*>(1);
    uint32_t size = 1;
    EXPECT_EQ(disc_read_file(disc_file_find("cut"), &buf, &size), -1);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(size, 0u);
    ASSERT_EQ(disc_read_file(disc_file_find("whole"), &buf, &size), 0);
    std::free(buf);

    uint8_t raw[RAW_SECTOR];
    // Sectors count from 0, so the number of sectors in the image is also the first sector beyond
    // it.
    uint32_t past = uint32_t(img.size() / RAW_SECTOR);
    // Filled with a nonzero pattern so that the zeros at both ends afterwards can only come from
    // the failed read.
    std::memset(raw, 0xAA, sizeof raw);
    EXPECT_EQ(disc_read_raw_sector(past, raw), -1);
    EXPECT_EQ(raw[0], 0);
    EXPECT_EQ(raw[RAW_SECTOR - 1], 0);
}

TEST_F(disc_fixture, raw_sectors_carry_the_subheaders_of_a_real_time_file) {
    disc_builder b;
    int rt = b.add_rt_file(b.root(), "play.rtf",
                           {rt_sector::video(2, bytes_of(2324, 1)),
                            rt_sector::audio(1, bytes_of(2304, 2), SM_TRIGGER, 0x05),
                            rt_sector{9, 3, SM_DATA | SM_EOR | SM_EOF, 0, bytes_of(2048, 3)}},
                           {.fnum = 4});
    std::vector<uint8_t> img = b.build();
    ASSERT_EQ(open_image(img), 0);
    const disc_file_entry* e = disc_file_find("play.rtf");
    ASSERT_NE(e, nullptr);
    // Each sector counts as 2048 bytes in the file's size, though the first two carry payloads of
    // 2324 and 2304.
    EXPECT_EQ(e->size, 3u * 2048);
    EXPECT_EQ(e->lsn, b.lsn(rt));
    EXPECT_EQ(e->attr, ATTR_READ | ATTR_INTERLEAVED);

    struct want {
        uint8_t fnum, chan, sm, ci;
    };
    // The video and audio sectors take file number 4 from the file and are Form 2. The third was
    // spelled out field by field and keeps its own number 9 and no Form 2 bit.
    const want w[] = {{4, 2, SM_VIDEO | SM_FORM2, 0}, {4, 1, SM_AUDIO | SM_FORM2 | SM_TRIGGER, 5},
                      {9, 3, SM_DATA | SM_EOR | SM_EOF, 0}};
    uint8_t raw[RAW_SECTOR];
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(disc_read_raw_sector(e->lsn + uint32_t(i), raw), 0);
        EXPECT_EQ(raw[0], 0);
        EXPECT_EQ(raw[1], 0xFF);
        EXPECT_EQ(raw[15], 2);  // Mode 2
        EXPECT_EQ(raw[16], w[i].fnum);
        EXPECT_EQ(raw[17], w[i].chan);
        EXPECT_EQ(raw[18], w[i].sm);
        EXPECT_EQ(raw[19], w[i].ci);
        // Mode 2 sectors carry the four subheader bytes twice, at 16 and again at 20.
        EXPECT_EQ(std::memcmp(raw + 16, raw + 20, 4), 0);
    }
    // User data starts at byte 24, after both subheaders. The buffer still holds the third sector
    // from the loop's last turn.
    EXPECT_EQ(raw[24], bytes_of(1, 3)[0]);
}

TEST_F(disc_fixture, label_test_reads_the_five_bytes_at_sector_sixteen) {
    disc_builder b;
    b.write(image_path);
    EXPECT_EQ(disc_image_is_cdi(image_path.c_str()), 1);
    // Sector 16 starts at 16 * 2352 = 37632, so a file of 37000 bytes ends before it. A short or
    // missing file answers 0, the same as a wrong label.
    write_file(tmp.file("short.bin"), std::vector<uint8_t>(37000));
    EXPECT_EQ(disc_image_is_cdi(tmp.file("short.bin").c_str()), 0);
    EXPECT_EQ(disc_image_is_cdi(tmp.file("none.bin").c_str()), 0);
}

namespace {
// Each candidate is refused, with its line in the log.
struct refusal {
    std::string candidate, logged;
};
void expect_refused(const std::vector<refusal>& rows) {
    for (const refusal& r : rows) {
        log_capture log;
        // 1024 bytes with the terminator leave room for 1023 characters, the limit quoted in the
        // message for paths that are too long.
        char out[1024];
        EXPECT_EQ(locate_disc_image(r.candidate.c_str(), out, sizeof out), -1) << r.candidate;
        EXPECT_TRUE(log.contains(r.logged)) << log.text();
    }
}
}  // namespace

// Each refused candidate is logged with its reason before the caller gives up on it.
TEST_F(disc_fixture, refused_candidates_are_logged_with_the_reason) {
    // A good image lies beside the sheets, so lower.cue can fail only because its keyword is in
    // lower case.
    disc_builder().write(tmp.file("discs/game.bin"));
    const std::string d = tmp.path + "/discs/";
    auto text = [](const std::string& t) { return std::vector<uint8_t>(t.begin(), t.end()); };
    write_file(d + "lower.cue", text("file \"game.bin\" BINARY\n"));
    write_file(d + "gone.cue", text("FILE \"nothere.bin\" BINARY\n"));
    write_file(d + "short.bin", text("not a disc"));
    // Twenty sectors reach beyond sector 16, so this file is refused for its content and not, like
    // short.bin, for its length.
    write_file(d + "blank.bin", std::vector<uint8_t>(20 * 2352, 0));
    const std::vector<refusal> rows = {
        {d + "none.cue", "disc candidate " + d + "none.cue refused: the sheet cannot be opened"},
        {d + "lower.cue", "disc candidate " + d + "lower.cue refused: the sheet names no image in a FILE line"},
        {d + "gone.cue", "disc candidate " + d + "gone.cue refused: the image " + d +
                             "nothere.bin it names is no CD-i image (it cannot be opened)"},
        {d + "short.bin",
         "disc candidate " + d + "short.bin refused: no CD-i image (it is too short to hold a disc label)"},
        {d + "blank.bin", "disc candidate " + d + "blank.bin refused: no CD-i image (its sector 16 holds no CD-I label)"},
    };
    expect_refused(rows);
    log_capture log;
    char out[1024];
    EXPECT_EQ(locate_disc_image((d + "game.bin").c_str(), out, sizeof out), 0);
    // A candidate that is accepted must leave no refusal in the log.
    EXPECT_EQ(log.text().find("refused"), std::string::npos);
}

// A FIFO in place of an image or a sheet, or named by a sheet, is refused at once: nothing
// writes to it, so an open or read that waited on it would never end. A path longer than
// the caller's buffer is refused whole rather than checked whole and then opened cut.
TEST_F(disc_fixture, fifos_and_paths_too_long_are_refused_with_the_reason) {
    const std::string d = tmp.dir("discs") + "/";
    make_fifo(d + "fifo.bin");
    make_fifo(d + "fifo.cue");
    write_cue(d + "names_fifo.cue", "fifo.bin");
    std::string deep;
    // Five folder names of 220 characters, each with a slash, add 1105 characters. The whole path
    // thus exceeds 1023 while every single name stays within the usual limit of 255.
    for (int i = 0; i < 5; i++) deep += std::string(220, char('p' + i)) + "/";
    const std::string long_image = tmp.file(deep + "game.bin"), long_sheet = tmp.file(deep + "game.cue");
    disc_builder().write(long_image);
    write_cue(long_sheet, "game.bin");
    // One message serves both rows, since the image and the sheet differ only in an extension of
    // equal length.
    const std::string too_long = "refused: its path is " + std::to_string(long_image.size()) +
                                 " characters long, more than the 1023 that fit";
    const std::vector<refusal> rows = {
        {d + "fifo.bin", "disc candidate " + d + "fifo.bin refused: no CD-i image (it is not a regular file)"},
        {d + "fifo.cue", "disc candidate " + d + "fifo.cue refused: the sheet is not a regular file"},
        {d + "names_fifo.cue", "disc candidate " + d + "names_fifo.cue refused: the image " + d +
                                   "fifo.bin it names is no CD-i image (it is not a regular file)"},
        {long_image, too_long},
        {long_sheet, too_long},
    };
    wait_watchdog watchdog;
    expect_refused(rows);
    // The long path holds a good image: a buffer with room takes it whole.
    std::vector<char> room(2048);
    ASSERT_EQ(locate_disc_image(long_sheet.c_str(), room.data(), room.size()), 0);
    EXPECT_EQ(std::string(room.data()), long_image);
    // The label test and the open can be called without the search, so each has to turn a FIFO
    // away by itself.
    EXPECT_EQ(disc_image_is_cdi((d + "fifo.bin").c_str()), 0);
    EXPECT_EQ(disc_open((d + "fifo.bin").c_str()), -1);
}

TEST_F(disc_fixture, cue_sheets_resolve_to_their_image) {
    disc_builder b;
    b.write(tmp.file("discs/game.bin"));
    char out[1024];

    write_file(tmp.file("discs/x.cue"), {});
    write_cue(tmp.file("discs/x.cue"), "game.bin");
    ASSERT_EQ(locate_disc_image(tmp.file("discs/x.cue").c_str(), out, sizeof out), 0);
    // The name in the sheet is taken relative to the sheet's folder, not to the working folder.
    EXPECT_EQ(std::string(out), tmp.path + "/discs/game.bin");

    // Upper-case extension; a backslash separator counts too (here part of a file name).
    write_cue(tmp.file("discs/Y.CUE"), "game.bin");
    EXPECT_EQ(locate_disc_image(tmp.file("discs/Y.CUE").c_str(), out, sizeof out), 0);
    // On a POSIX system the backslash is an ordinary character, so this is one file in discs. The
    // sheet's path is cut after the backslash and the image name appended, which gives this very
    // name.
    b.write(tmp.file("discs/sub\\game.bin"));
    write_cue(tmp.file("discs/sub\\z.cue"), "game.bin");
    ASSERT_EQ(locate_disc_image(tmp.file("discs/sub\\z.cue").c_str(), out, sizeof out), 0);
    EXPECT_EQ(std::string(out), tmp.path + "/discs/sub\\game.bin");

    // Only the first FILE line counts, and only in upper case.
    std::string lower = "file \"game.bin\" BINARY\n";
    write_file(tmp.file("discs/lower.cue"), std::vector<uint8_t>(lower.begin(), lower.end()));
    EXPECT_EQ(locate_disc_image(tmp.file("discs/lower.cue").c_str(), out, sizeof out), -1);
    // The first FILE line names a missing image; the good one on the second line must not rescue
    // the sheet.
    std::string two = "REM x\nFILE \"nothere.bin\" BINARY\nFILE \"game.bin\" BINARY\n";
    write_file(tmp.file("discs/two.cue"), std::vector<uint8_t>(two.begin(), two.end()));
    EXPECT_EQ(locate_disc_image(tmp.file("discs/two.cue").c_str(), out, sizeof out), -1);
    EXPECT_EQ(locate_disc_image(tmp.file("discs/none.cue").c_str(), out, sizeof out), -1);

    // A .bin is its own candidate; so is the 4-character name ".cue".
    EXPECT_EQ(locate_disc_image(tmp.file("discs/game.bin").c_str(), out, sizeof out), 0);
    in_folder(tmp.dir("discs"), [&] {
        // The file holds a disc image, so reading it as a sheet would find no FILE line and fail.
        b.write(".cue");
        EXPECT_EQ(locate_disc_image(".cue", out, sizeof out), 0);
        EXPECT_EQ(std::string(out), ".cue");
    });

    // A sheet without a folder names a file of the working folder.
    in_folder(tmp.dir("discs"), [&] {
        EXPECT_EQ(locate_disc_image("x.cue", out, sizeof out), 0);
        EXPECT_EQ(std::string(out), "game.bin");
    });
}

TEST_F(disc_fixture, folder_search_order) {
    disc_builder b;
    std::vector<uint8_t> img = b.build();
    std::string work = tmp.dir("w1/w2/w3/work");
    std::string prog = tmp.dir("prog");
    std::snprintf(exe_dir, sizeof exe_dir, "%s", prog.c_str());
    char out[1024];
    // A null candidate asks for the search. The result may be relative to the working folder, so
    // it is made absolute before that folder is switched back; an empty string means nothing was
    // found.
    auto search = [&]() -> std::string {
        std::string found;
        in_folder(work, [&] {
            if (locate_disc_image(nullptr, out, sizeof out) == 0) found = fs::absolute(out).string();
        });
        return found;
    };

    // From here images are added from the lowest priority to the highest and earlier ones stay in
    // place, so each new file must win over all those before it.
    EXPECT_EQ(search(), "");
    write_file(tmp.file("prog/rom/p.bin"), img);
    EXPECT_TRUE(same_file(search(), tmp.path + "/prog/rom/p.bin"));
    // Two levels above the working folder, and still ahead of the program's folder; the next step
    // shows that one level up beats two.
    write_file(tmp.file("w1/w2/up2.bin"), img);
    EXPECT_TRUE(same_file(search(), tmp.path + "/w1/w2/up2.bin"));
    write_file(tmp.file("w1/w2/w3/rom/up1.bin"), img);
    EXPECT_TRUE(same_file(search(), tmp.path + "/w1/w2/w3/rom/up1.bin"));
    write_file(tmp.file("w1/w2/w3/work/here.bin"), img);
    EXPECT_TRUE(same_file(search(), tmp.path + "/w1/w2/w3/work/here.bin"));
    // A .bin that is no CD-i image is passed over; the rom subfolder comes first.
    write_file(tmp.file("w1/w2/w3/work/rom/aaa.bin"), std::vector<uint8_t>(40000));
    // 40000 zero bytes are long enough to contain the label's place, so aaa.bin is rejected for
    // what it holds and the search goes on.
    EXPECT_TRUE(same_file(search(), tmp.path + "/w1/w2/w3/work/here.bin"));
    // The upper-case extension counts too, and aaa.bin in the same folder does not stop the search
    // from reaching this file.
    write_file(tmp.file("w1/w2/w3/work/rom/zzz.BIN"), img);
    EXPECT_TRUE(same_file(search(), tmp.path + "/w1/w2/w3/work/rom/zzz.BIN"));
    // exe_dir is global and outlives the test, so it must not keep pointing into the temporary
    // folder.
    std::snprintf(exe_dir, sizeof exe_dir, ".");
}
