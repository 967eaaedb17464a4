// README.md's table of the options against the command line's own table: every option the
// parser takes has its row, and every row names an option the parser takes.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "app/command_line.h"

namespace {

// The options the README's rows name: a row starts with "| `-", its option is the first word
// between the backticks (the value's form may follow it there).
std::set<std::string> readme_options(const std::string& text) {
    std::set<std::string> names;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| `-", 0) != 0) continue;
        const size_t end = line.find_first_of(" `", 3);
        if (end != std::string::npos) names.insert(line.substr(3, end - 3));
    }
    return names;
}

TEST(Readme, TheOptionTableNamesEveryOptionAndNoOther) {
    std::ifstream f(std::string(BZ_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(f) << "no README.md in " << BZ_SOURCE_DIR;
    std::stringstream text;
    text << f.rdbuf();
    std::set<std::string> in_readme = readme_options(text.str());
    std::set<std::string> taken;
    for (const char* name : option_names()) taken.insert(name);
    for (const std::string& name : taken)
        EXPECT_TRUE(in_readme.count(name)) << name << " has no row in README.md's option table";
    for (const std::string& name : in_readme)
        EXPECT_TRUE(taken.count(name)) << "README.md's option table has a row for " << name << ", which is no option";
}

}  // namespace
