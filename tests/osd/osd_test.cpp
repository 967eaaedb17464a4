// The message strip: its picture against a stored image, clipping at every edge, the
// glyph-less characters and the number of presents a message lasts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/osd.h"
#include "runtime/log.h"

namespace {
constexpr uint32_t WHITE = 0xFFFFFF;

uint32_t background(int x, int y) { return 0x00C08040u + uint32_t((x * 5 + y * 3) & 0x1F) * 0x010101u; }
uint32_t darkened(uint32_t p) { return (p >> 2) & 0x3F3F3Fu; }

struct picture {
    int w, h;
    std::vector<uint32_t> px;
    picture(int width, int height) : w(width), h(height), px(size_t(width) * size_t(height)) {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) px[size_t(y) * w + x] = background(x, y);
    }
    uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
    void draw() { draw_osd(px.data(), w, h); }
    // '.' untouched, ':' darkened, '#' white, '?' anything else.
    char cell(int x, int y) const {
        uint32_t p = at(x, y), bg = background(x, y);
        return p == bg ? '.' : p == darkened(bg) ? ':' : p == WHITE ? '#' : '?';
    }
    std::string art(int x0, int x1, int y0, int y1) const {
        std::string s;
        for (int y = y0; y < y1; y++) {
            for (int x = x0; x < x1; x++) s += cell(x, y);
            s += '\n';
        }
        return s;
    }
    bool untouched() const {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (cell(x, y) != '.') return false;
        return true;
    }
    bool white_in(int x0, int x1) const {
        for (int y = 0; y < h; y++)
            for (int x = x0; x < x1; x++)
                if (at(x, y) == WHITE) return true;
        return false;
    }
};

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct osd : ::testing::Test {
    void SetUp() override { osd_message = {}; }
};

TEST_F(osd, SavedSlotMatchesTheStoredImage) {
    show_osd_message("Saved slot %d", 3);
    picture p(768, 240);
    p.draw();
    // Rows 221 to 234 and columns 0 to 169: one untouched row and column around the strip.
    std::string art = p.art(0, 170, 221, 235);
    EXPECT_EQ(art, read_file(BZ_SOURCE_DIR "/tests/osd/data/saved_slot_3.txt")) << art;
    // Nothing outside the strip changes.
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 768; x++) {
            bool in_strip = y >= 222 && y <= 232 && x >= 12 && x <= 161;
            if (!in_strip) {
                ASSERT_EQ(p.cell(x, y), '.') << x << "," << y;
            }
        }
}

TEST_F(osd, LowerCaseUsesCapitalsAndGlyphlessCellsStayEmpty) {
    show_osd_message("saved");
    picture lower(768, 240);
    lower.draw();
    show_osd_message("SAVED");
    picture upper(768, 240);
    upper.draw();
    EXPECT_EQ(lower.px, upper.px);

    show_osd_message("Can't save now");
    picture p(768, 240);
    p.draw();
    // Cell j covers x = 12j + 16 .. 12j + 25: the apostrophe (3) and the blanks (5, 10).
    for (int j : {3, 5, 10}) EXPECT_FALSE(p.white_in(12 * j + 16, 12 * j + 26)) << j;
    for (int j : {0, 1, 2, 4, 6, 11}) EXPECT_TRUE(p.white_in(12 * j + 16, 12 * j + 26)) << j;
}

TEST_F(osd, LongMessagesAreCutAndClippedAtTheRightEdge) {
    std::string long_text(120, 'W');
    show_osd_message("%s", long_text.c_str());
    EXPECT_EQ(std::string(osd_message.text), long_text.substr(0, 95));

    picture p(768, 240);  // exactly sized: a write past the right edge is caught by the sanitizer
    p.draw();
    for (int y = 222; y <= 232; y++) EXPECT_NE(p.cell(767, y), '.') << y;
    // The last glyph pair that fits: cell 62 starts at 760, its bits c = 0..3 end at 767.
    EXPECT_TRUE(p.white_in(760, 768));
}

TEST_F(osd, SmallPicturesAreClippedOnEverySide) {
    // Pictures shorter than the strip and narrower than the text.
    for (auto [w, h] : {std::pair{20, 10}, std::pair{17, 3}, std::pair{30, 17}, std::pair{1, 1}}) {
        show_osd_message("SLOT 10");
        picture p(w, h);
        p.draw();
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                bool strip = y >= h - 18 && y <= h - 8 && x >= 12;
                char c = p.cell(x, y);
                if (!strip) {
                    EXPECT_EQ(c, '.') << w << "x" << h << " " << x << "," << y;
                }
            }
    }
}

TEST_F(osd, AMessageLastsOneHundredFiftyPresents) {
    show_osd_message("Loaded slot 1");
    for (int i = 1; i <= 150; i++) {
        picture p(768, 240);
        p.draw();
        ASSERT_FALSE(p.untouched()) << "present " << i;
    }
    picture last(768, 240);
    last.draw();
    EXPECT_TRUE(last.untouched());
    EXPECT_EQ(osd_message.presents_left, 0);

    // A new message restarts the count at once.
    show_osd_message("Slot 2");
    for (int i = 0; i < 100; i++) {
        picture p(768, 240);
        p.draw();
    }
    show_osd_message("Slot 3");
    EXPECT_EQ(osd_message.presents_left, 150);
}

TEST_F(osd, MessagesAreLogged) {
    std::string path = BZ_BINARY_DIR "/osd_test.log";
    log_open(path.c_str());
    show_osd_message("Saved slot %d", 7);
    show_osd_message("%s", "100% done");
    log_close();
    EXPECT_EQ(read_file(path), "Saved slot 7\n100% done\n");
}
}  // namespace
