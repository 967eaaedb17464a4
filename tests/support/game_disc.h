// The synthetic game disc: every byte the program modules and the game's files bring is one
// row of a table (a guest pc in the game module's code area, a static of its initialised
// data, or bytes of a disc file), with the routine or record that reads it, and a mark for
// the rows whose contents are this fixture's own choice. The table is checked before
// anything is built: rows that overlap, or that reach outside their area, are refused.
//
// Example:
//   bztest::game_disc::table t = bztest::game_disc::standard_table(opening_block);
//   t.check();                                  // throws bad_table with every problem
//   t.disc().write(dir + "/game.bin");
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/disc_builder.h"

namespace bztest::game_disc {

constexpr uint32_t MODULE_AT = 0x100000;   // where the kernel copies cdi_brimble
constexpr uint32_t CODE_START = 0x100048;  // first byte after the module header
constexpr uint32_t CODE_END = 0x11b940;    // end of the recompiled span, end of the code area
constexpr uint32_t STATICS_SIZE = 0x2600;  // statics below the stack limit
constexpr uint32_t STACK_SIZE = 0x8000;

enum class area : uint8_t { code, statics, file };
// A static that holds an address: the module's reference lists add the module's or the
// data area's address to it when the process starts.
enum class reloc : uint8_t { none, code_address, static_address };

struct row {
    area where = area::code;
    std::string file;            // file rows: the disc file
    uint32_t at = 0;             // code: guest pc; statics: offset; file: byte offset, or sector of a stream
    std::vector<uint8_t> bytes;  // a stream sector's user data
    std::string reader;          // the routine or record that reads it
    bool invented = false;       // contents chosen here: nothing fixes them
    reloc relocate = reloc::none;
    // Stream sectors: the subheader.
    uint8_t channel = 0, submode = 0;
};

// A disc file: plain data of a fixed size, or a stream of sectors in a fixed count.
struct file_decl {
    std::string name;
    std::string dir;             // "" for the root, else one directory below it
    bool stream = false;
    uint32_t size = 0;           // bytes, or sectors of a stream
    uint8_t fnum = 0;
};

struct bad_table : std::runtime_error {
    std::vector<std::string> problems;
    explicit bad_table(std::vector<std::string> p);
};

class table {
public:
    void add(row r) { rows_.push_back(std::move(r)); }
    void declare(file_decl f) { files_.push_back(std::move(f)); }
    // A second name of a declared file: a directory record of the same sectors, so that
    // files with the same contents take their room once.
    void second_name(std::string name, std::string file) { second_names_.push_back({std::move(name), std::move(file)}); }

    // Helpers for the common rows.
    void code(uint32_t pc, std::vector<uint8_t> bytes, std::string reader, bool invented = false);
    void code_string(uint32_t pc, const std::string& text, std::string reader, bool invented = false);
    void static_bytes(uint32_t offset, std::vector<uint8_t> bytes, std::string reader, bool invented = false);
    void static_long(uint32_t offset, uint32_t value, std::string reader, bool invented = false);
    // A static holding a routine's pc (or a code address) / another static's address.
    void static_code_address(uint32_t offset, uint32_t pc, std::string reader);
    void static_static_address(uint32_t offset, uint32_t target, std::string reader);
    void file_bytes(const std::string& file, uint32_t at, std::vector<uint8_t> bytes, std::string reader,
                    bool invented = false);
    void sector(const std::string& file, uint32_t index, uint8_t channel, uint8_t submode, std::vector<uint8_t> data,
                std::string reader, bool invented = true);

    const std::vector<row>& rows() const { return rows_; }
    const std::vector<file_decl>& files() const { return files_; }
    // The file that a declared name or a second name stands for; null when none.
    const file_decl* file_named(const std::string& name) const;

    // Every refusal, one line each: rows overlapping another row of the same area (and
    // file), rows outside their area, rows of an undeclared file, longer stream sectors,
    // second names of no declared file or taken already.
    std::vector<std::string> problems() const;
    void check() const;  // throws bad_table when problems() is not empty

    // The cdi_brimble module file: header, code area, name, initialised data, references.
    std::vector<uint8_t> module_image() const;
    // One disc file's bytes (data files) or sectors (streams).
    std::vector<uint8_t> file_image(const std::string& name) const;
    std::vector<rt_sector> stream_sectors(const std::string& name) const;
    // The disc: CMDS/cdi_brimble and every declared file. Checks first.
    disc_builder disc() const;

private:
    std::vector<row> rows_;
    std::vector<file_decl> files_;
    std::vector<std::pair<std::string, std::string>> second_names_;  // name, declared file
    const file_decl* find_file(const std::string& name) const;
};

// Big-endian helpers for rows.
std::vector<uint8_t> be32(uint32_t v);
std::vector<uint8_t> be16(uint32_t v);
std::vector<uint8_t> text(const std::string& s);  // with its NUL

// The intro program's file: cdi_bumper (at its fixed address) and its parameter module.
constexpr const char* BUMPER_FILE = "cdi_bumper";
constexpr const char* BUMPER_PARAMS = "bumper_param";
constexpr uint32_t BUMPER_AT = 0x0e0000;

// The levels of the square waves (4-bit samples, shift 2: full height level x 1024): one
// per sound the runs tell apart. The music's wave, on every other sound unit, is heard at
// half its height, level 3's full height, which no other sound takes.
constexpr int INTRO_LEVEL = 7, MUSIC_LEVEL = 6, LOSS_LEVEL = 5, WIN_LEVEL = 4, CREDITS_LEVEL = 2, MENU_LEVEL = 1;
constexpr uint32_t MUSIC_SECTORS = 1500;  // 20 seconds

// The palette of every picture (128 RGB triples) and the colour of the stage picture that
// the title shows.
std::vector<uint8_t> palette_bytes();
constexpr uint8_t STAGE_PICTURE_COLOUR = 30;

// The table of the whole game disc, with the opening block's code as assembled.
table standard_table(const std::vector<uint8_t>& opening_block);

// The opening block as tests/whole_game/guest/opening.s assembles, held in the source for
// builds without the 68000 assembler (tools/game-disc); the whole-game tests check that it is
// the block they assemble.
std::vector<uint8_t> prebuilt_opening_block();
// The text of game_disc_opening.inc, the source form of such a block.
std::string opening_block_source(const std::vector<uint8_t>& block);

}  // namespace bztest::game_disc
