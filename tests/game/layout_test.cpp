// The shared record header names each field once: no two offsets in one namespace are equal.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "recompiled/game/game_layout.h"

namespace {

// Reads a C++ header as text with regular expressions and reports offset names that share a value
// within one namespace. scan keeps a stack of open namespaces, splits each uint32_t constant
// declaration at its commas and collects offsets and faults in a layout, with is_size leaving out
// names that hold sizes. One test runs scan on the real header and compares some results with the
// compiled constants; the other feeds it a small text with known faults.
struct layout {
    std::map<std::string, std::map<std::string, uint32_t>> offsets;  // namespace path -> name -> offset
    std::vector<std::string> faults;
};

// Sizes and strides are not offsets (the header's convention).
bool is_size(const std::string& name) {
    // The length test comes first because the subtraction would wrap for a name shorter than the
    // suffix.
    auto ends = [&](const std::string& s) {
        return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    return name == "size" || ends("_size") || ends("_bytes");
}

layout scan(std::string text) {
    layout out;
    // Comments go first, so a brace or declaration inside one cannot become a token. The iterators
    // below point into text, which must stay unchanged from here on.
    text = std::regex_replace(text, std::regex("//[^\n]*"), "");
    std::vector<std::string> path;
    std::map<std::string, std::map<uint32_t, std::string>> seen;
    std::regex token(R"(namespace\s+(\w+)\s*\{|\}|constexpr\s+uint32_t\s+([^;]*);)");
    for (std::sregex_iterator it(text.begin(), text.end(), token), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (m[1].matched) {
            path.push_back(m[1]);
            continue;
        }
        if (!m[2].matched) {
            if (!path.empty()) path.pop_back();
            continue;
        }
        std::string ns;
        for (const auto& p : path) ns += (ns.empty() ? "" : "::") + p;
        std::stringstream decls(m[2].str());
        std::string decl;
        while (std::getline(decls, decl, ',')) {
            std::smatch d;
            if (!std::regex_match(decl, d, std::regex(R"(\s*(\w+)\s*=\s*(.*\S)\s*)"))) {
                out.faults.push_back(ns + ": cannot read \"" + decl + "\"");
                continue;
            }
            const std::string name = d[1], value = d[2];
            // Sizes leave before the value check, so a size may be an expression or equal an
            // offset without a fault.
            if (is_size(name)) continue;
            // An alias such as three = one would hide a shared offset from the numeric comparison,
            // so it is a fault itself.
            if (!std::regex_match(value, std::regex("0x[0-9a-fA-F]+|[0-9]+"))) {
                out.faults.push_back(ns + "::" + name + " = " + value + " is not a plain offset");
                continue;
            }
            uint32_t v = uint32_t(std::stoul(value, nullptr, 0));
            out.offsets[ns][name] = v;
            // emplace keeps the first name at a value, and later ones are reported against it.
            // Since seen is keyed by the full path, a namespace closed and reopened goes on with
            // the same record.
            auto [at, fresh] = seen[ns].emplace(v, name);
            if (!fresh) out.faults.push_back(ns + ": " + at->second + " and " + name + " share " + value);
        }
    }
    return out;
}

TEST(GameLayout, OneNamePerOffsetInEachRecord) {
    std::ifstream in(BZ_SOURCE_DIR "/recompiled/game/game_layout.h");
    ASSERT_TRUE(in) << "cannot open the header";
    std::stringstream text;
    text << in.rdbuf();
    layout l = scan(text.str());
    for (const auto& f : l.faults) ADD_FAILURE() << f;
    // The scan reads the header as the compiler does.
    EXPECT_EQ(l.offsets["game::gc"]["frame_due"], game::gc::frame_due);
    EXPECT_EQ(l.offsets["game::gc"]["cycle_seed"], game::gc::cycle_seed);
    EXPECT_EQ(l.offsets["game::po"]["cell_column"], game::po::cell_column);
    EXPECT_EQ(l.offsets["game::eegg_block"]["records"], game::eegg_block::records);
    EXPECT_EQ(l.offsets["game::statics"]["pointer_reader"], game::statics::pointer_reader);
    EXPECT_EQ(l.offsets["game::eegg"].count("size"), 0u);
}

TEST(GameLayout, ScanFindsSharedOffsetsAndAliases) {
    layout l = scan(R"(namespace game {
namespace a {
constexpr uint32_t one = 4, size = 4;  // a size may equal an offset
constexpr uint32_t row_bytes = 4;
}  // namespace a
namespace b {
constexpr uint32_t one_again = 4;      // another record
}  // namespace b
namespace a {
constexpr uint32_t two = 0x4;
constexpr uint32_t three = one;
}  // namespace a
}  // namespace game
)");
    ASSERT_EQ(l.faults.size(), 2u);
    EXPECT_EQ(l.faults[0], "game::a: one and two share 0x4");
    EXPECT_EQ(l.faults[1], "game::a::three = one is not a plain offset");
    EXPECT_EQ(l.offsets["game::b"]["one_again"], 4u);
}

}  // namespace
