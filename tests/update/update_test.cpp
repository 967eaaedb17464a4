// The update check against a scripted platform: which releases are offered, what each
// answer does to config.ini and what is started, and the text helpers behind it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/config.h"
#include "fake_platform.h"
#include "host/update.h"
#include "runtime/log.h"
#include "runtime/paths.h"

#ifndef BZ_UPDATE_REPO
#define BZ_UPDATE_REPO "brimblezorbo/brimblezorbo"
#define BZ_UPDATE_PAGE_PREFIX "https://github.com/" BZ_UPDATE_REPO "/releases/"
#endif

namespace {
namespace fs = std::filesystem;
const std::string page_prefix = BZ_UPDATE_PAGE_PREFIX;

// Binary mode keeps line ends as they are in the file, since the tests compare whole files byte by
// byte. A file that cannot be opened reads as an empty string.
std::string read_file(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Builds the small part of a release answer the tests need. Tag and page go in raw, without JSON
// escaping, so a test can place a line break or a trailing backslash in a tag and have it reach
// the check as it stands.
std::string release(const std::string& tag, bool prebuilt = false,
                    const std::string& page = page_prefix + "tag/v9") {
    std::string s = "{\"url\":\"x\",\"html_url\":\"" + page + "\",\"tag_name\":\"" + tag + "\",\"assets\":[";
    // The asset name holds the tag with its v, as in brimblezorbo-v1.1.0-win64.zip. With this
    // asset the question speaks of installing a download, without it of building from source.
    if (prebuilt) s += "{\"name\":\"brimblezorbo-" + tag + "-win64.zip\"}";
    return s + "]}";
}

// Gives each test an empty install directory, an empty loaded configuration, a fresh log and the
// fake platform at its defaults. The log lies beside the directory, not in it, so clearing the
// directory leaves the log alone.
struct update_check : ::testing::Test {
    fs::path dir = fs::path(BZ_BINARY_DIR) / "update_test";
    fs::path log_path = fs::path(BZ_BINARY_DIR) / "update_test.log";
    std::string script = join_path(dir.string(), "update.ps1");

    void SetUp() override {
        fake::reset();
        fs::remove_all(dir);
        fs::create_directories(dir);
        config("");
        log_open(log_path.string().c_str());
    }
    void TearDown() override { log_close(); }
    void config(const std::string& text) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before config_load reads it.
        std::ofstream(dir / "config.ini", std::ios::binary) << text;
        config_load(dir.string().c_str());
    }
    std::string config_text() { return read_file(dir / "config.ini"); }
    // Returns what was logged since the log was last opened. The log is closed first so that the
    // text is complete in the file. Calling it and dropping the result clears the log for an exact
    // comparison later.
    std::string log_text() {
        log_close();
        std::string s = read_file(log_path);
        log_open(log_path.string().c_str());  // starts it afresh
        return s;
    }
    // Sets only the answer and the button. Requests, boxes and starts from earlier runs stay
    // recorded, so a test that counts them per run has to call fake::reset() in between. The
    // result is 1 when the updater was started and 0 otherwise.
    int run(const std::string& answer, update_choice button = update_choice_cancel) {
        fake::platform.answer = answer;
        fake::platform.button = button;
        return check_for_update(dir.string().c_str(), {config_get, config_set});
    }
};

TEST(update_text, VersionComparison) {
    struct row { const char* tag; bool newer; };
    const row rows[] = {
        {"v1.0.3", false}, {"1.0.3", false}, {"v1.0.10", true}, {"1.1", true},   {"V1.0.4", true},
        {"1.0.2", false},  {"release", false}, {"x2.0", false}, {"2", true},     {"1.0", false},
        {"1.0.3.9", false}, {"v2.0.0-beta", true}, {"0.9.9", false}, {"vv1.0.4", false}, {"1.0.4", true},
        {"1.0.3-rc", false}, {"", false},
    };
    for (const row& r : rows) EXPECT_EQ(release_is_newer(r.tag, "1.0.3"), r.newer) << r.tag;
}

TEST(update_text, JsonGetString) {
    struct row { const char* text; const char* name; size_t size; int rc; const char* out; };
    const row rows[] = {
        {"{\"tag_name\": \"v1.2\"}", "tag_name", 64, 0, "v1.2"},
        {"{\"tag_name\":\"v1.2\"}", "tag", 64, -1, "unchanged"},              // the whole name in quotes
        {"{\"a\":{\"tag_name\":\"in\"},\"tag_name\":\"out\"}", "tag_name", 64, 0, "in"},  // first wins
        {"{\"tag_name\":null,\"x\":\"y\"}", "tag_name", 64, 0, "x"},       // not a string: the next quoted text
        {"{\"tag_name\":\"v1.0.345\"}", "tag_name", 5, 0, "v1.0"},           // cut to size - 1
        {"{\"tag_name\":\"open to the end", "tag_name", 64, 0, "open to the end"},
        {"{\"tag_name\" \"v1\"}", "tag_name", 64, -1, "unchanged"},          // no colon
        {"{\"tag_name\":1}", "tag_name", 64, -1, "unchanged"},              // no quote after it
        {"{\"tag_name\":\"a\\\"b\"}", "tag_name", 64, 0, "a\\"},             // no escape processing
        {"{\"tag_name\":\"\"}", "tag_name", 64, 0, ""},
    };
    for (const row& r : rows) {
        // The prefilled text shows that a failed lookup leaves the caller's buffer untouched. The
        // buffer must be at least as large as the largest size in the rows, 64.
        char out[64] = "unchanged";
        EXPECT_EQ(json_get_string(r.text, r.name, out, r.size), r.rc) << r.text;
        EXPECT_STREQ(out, r.out) << r.text;
    }
}

TEST(update_text, QuotingKeepsEveryValueOneArgument) {
    struct row { const char* value; const char* quoted; };
    const row rows[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"with blank", "\"with blank\""},
        {"a\"b", "\"a\\\"b\""},
        {"C:\\dir\\", "\"C:\\dir\\\\\""},                 // a trailing backslash is doubled
        {"x\\\\", "\"x\\\\\\\\\""},                       // and a run of them
        {"a\\\"b", "\"a\\\\\\\"b\""},                     // backslashes before a quote: 2n + 1
        {"\\\\server\\share", "\"\\\\server\\share\""},   // elsewhere they stay as they are
        {"\" -Evil \"", "\"\\\" -Evil \\\"\""},
    };
    for (const row& r : rows) {
        EXPECT_EQ(quote_command_line_value(r.value), r.quoted) << r.value;
        std::string line = "-A " + quote_command_line_value(r.value) + " " + quote_command_line_value(r.value) + " -B";
        EXPECT_EQ(split_command_line(line.c_str()), (std::vector<std::string>{"-A", r.value, r.value, "-B"})) << line;
    }
}

// Backslashes count as escapes only in front of a quote: three of them and a quote give one
// backslash and a literal quote, while the two in a\\b both stay. A doubled quote inside quotes
// gives one quote, quoted and bare text without a blank between them join, and an unclosed quote
// runs to the end of the line.
TEST(update_text, SplittingFollowsTheWindowsRules) {
    struct row { const char* line; std::vector<std::string> args; };
    const row rows[] = {
        {"  a\tb  ", {"a", "b"}},
        {"a\\\\b \"c d\"", {"a\\\\b", "c d"}},
        {"\"a\"\"b\" c", {"a\"b", "c"}},
        {"x\"y z\"w", {"xy zw"}},
        {"\\\\\\\"q", {"\\\"q"}},
        {"\"open", {"open"}},
        {"", {}},
    };
    for (const row& r : rows) EXPECT_EQ(split_command_line(r.line), r.args) << r.line;
}

TEST(update_text, AnswerBodiesStopAtFourMebibytes) {
    std::string chunk(65536, 'x');
    https_body body;
    size_t offered = 0;
    while (https_body_append(&body, chunk.data(), chunk.size())) offered += chunk.size();
    // The piece that fills the body exactly to the cap is stored but already returns false, so the
    // loop has not counted it. At 4 MiB and 64 KiB a piece, 63 pieces return true and the 64th
    // ends the loop.
    EXPECT_EQ(offered + chunk.size(), HTTPS_BODY_CAP);
    EXPECT_FALSE(https_body_append(&body, chunk.data(), chunk.size()));
    EXPECT_EQ(body.size, HTTPS_BODY_CAP);
    // The finished text belongs to the caller, who releases it with free. Its length equals the
    // cap, so the terminating zero comes on top of the cap and costs no content.
    char* text = https_body_finish(&body);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::strlen(text), HTTPS_BODY_CAP);
    std::free(text);

    std::string big(HTTPS_BODY_CAP + 12345, 'y');  // one oversized piece
    https_body one;
    // A piece that is too large is cut rather than dropped: the part up to the cap is kept, and
    // false tells the caller to stop reading.
    EXPECT_FALSE(https_body_append(&one, big.data(), big.size()));
    text = https_body_finish(&one);
    EXPECT_EQ(std::strlen(text), HTTPS_BODY_CAP);
    std::free(text);

    https_body empty;
    // A body that never received anything finishes as an empty string, not as null, which keeps an
    // empty answer apart from a failed request.
    text = https_body_finish(&empty);
    EXPECT_STREQ(text, "");
    std::free(text);
}

// An empty value or the word no turns the check off just as 0 does, and without the key it is on.
// A blank before the equals sign means the line does not count as the key, and of two check lines
// the first wins.
TEST_F(update_check, TheCheckKeyDecidesWhetherToAsk) {
    struct row { const char* ini; bool asks; };
    const row rows[] = {
        {"check=0\n", false}, {"  CHECK=0\n", false}, {"[update]\ncheck=\n", false}, {"check=no\n", false},
        {"check=1\n", true},  {"", true},              {"check =0\n", true},          {"check=1\ncheck=0\n", true},
    };
    for (const row& r : rows) {
        fake::reset();
        config(r.ini);
        EXPECT_EQ(run(release("v1.0.3")), 0);
        EXPECT_EQ(fake::platform.requests.size(), r.asks ? 1u : 0u) << r.ini;
    }
    // These requests are those of the last row, since every pass starts with a reset. The last row
    // therefore has to be one that asks.
    ASSERT_EQ(fake::platform.requests.size(), 1u);
    EXPECT_EQ(fake::platform.requests[0].host, BZ_UPDATE_API_HOST);
    EXPECT_EQ(fake::platform.requests[0].path, "/repos/" BZ_UPDATE_REPO "/releases/latest");
}

TEST_F(update_check, OnlyNewerUnskippedReleasesAreOffered) {
    fake::platform.answer.reset();
    // run() always sets an answer, so the case without one has to call the check directly.
    EXPECT_EQ(check_for_update(dir.string().c_str(), {config_get, config_set}), 0);
    EXPECT_EQ(log_text(), "update check: no answer from GitHub\n");

    struct row { const char* ini; std::string answer; bool offered; };
    const row rows[] = {
        {"", release("v1.0.3"), false},
        {"", release("1.0.2"), false},
        {"", release(""), false},
        {"", "{\"message\":\"Not Found\"}", false},
        {"", release("v1.0.4"), true},
        {"[update]\nskip=V1.0.4\n", release("v1.0.4"), false},  // case is ignored
        {"[update]\nskip=v1.0.4x\n", release("v1.0.4"), true},
        {"skip=v1.0.5\nskip=v1.0.4\n", release("v1.0.4"), true},  // only the first skip line counts
    };
    for (const row& r : rows) {
        fake::reset();
        config(r.ini);
        EXPECT_EQ(run(r.answer), 0);
        EXPECT_EQ(fake::platform.boxes.size(), r.offered ? 1u : 0u) << r.ini << r.answer;
    }
    config("");
    fake::reset();
    // Drops what the rows above have logged, so that the next comparison sees the lines of a
    // single run.
    log_text();
    run(release("V1.0.4"));
    EXPECT_EQ(log_text(), "update check: latest release V1.0.4, this is 1.0.3\n");
}

TEST_F(update_check, TheQuestionNamesTheReleaseAndTheKindOfUpdate) {
    // Both runs press Cancel, the default, so nothing is remembered and the second release is
    // offered too. With no reset between them the boxes add up to two.
    run(release("v1.1.0", true));
    run(release("V1.1.0", false));
    ASSERT_EQ(fake::platform.boxes.size(), 2u);
    EXPECT_EQ(fake::platform.boxes[0],
              "Brimble Zorbo update|Brimble Zorbo 1.1.0 is available (you have 1.0.3).\n\nInstall it now? The game "
              "closes, the new version is downloaded and installed (your saves and settings are kept), and the game "
              "restarts.\n\nYes: update now.   No: skip this version.   Cancel: ask next time.");
    const std::string& source = fake::platform.boxes[1];
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text. The check below covers the ending, and the wording in between is left open.
    EXPECT_EQ(source.rfind("Brimble Zorbo update|Brimble Zorbo V1.1.0 is available (you have 1.0.3).\n\nInstall it "
                           "now? The update downloads the new version's source code and builds it with your disc "
                           "image, then restarts the game. ",
                           0),
              0u);
    EXPECT_NE(source.find("without them the release page opens instead.\n\nYes: update now."), std::string::npos);
}

// A break takes the place of a blank, so the text keeps its length. At width 7 "one two" fits
// exactly; at width 8 the next word still does not, as "one two three" needs 13.
TEST(update_text, BreakingLines) {
    struct row { const char* text; size_t width; const char* lines; };
    const row rows[] = {
        {"one two three", 7, "one two\nthree"},      // a line may end at its width
        {"one two three", 8, "one two\nthree"},
        {"one twothree", 7, "one\ntwothree"},         // a longer word keeps a line of its own
        {"longerword x", 4, "longerword\nx"},
        {"ab cd\nef gh ij", 5, "ab cd\nef gh\nij"},  // the text's own breaks start lines too
        {"a b\n\nc d", 3, "a b\n\nc d"},
        {"", 3, ""},
    };
    for (const row& r : rows) EXPECT_EQ(break_lines(r.text, r.width), r.lines) << r.text;
}

TEST_F(update_check, TheQuestionBrokenIntoLinesFitsASmallScreen) {
    // A box that grows as wide as the longest line: 72 characters, broken at blanks only.
    const std::string long_tag = "v2." + std::string(60, '7');
    // The long tag has 63 characters: one word that still fits a line of 72 but forces breaks
    // around it. Its leading 2 makes it newer than 1.0.3, so it is offered.
    for (const std::string& tag : {std::string("v1.1.0"), long_tag})
        for (bool prebuilt : {true, false}) {
            fake::reset();
            run(release(tag, prebuilt));
            ASSERT_EQ(fake::platform.boxes.size(), 1u);
            std::string text = fake::platform.boxes[0].substr(fake::platform.boxes[0].find('|') + 1);
            std::string broken = break_lines(text.c_str(), 72);
            std::istringstream lines(broken);
            for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 72u) << line;
            // Comparing index by index works because breaking swaps a blank for a line break and
            // neither adds nor removes characters. A hyphen or a dropped blank would shift all
            // that follows and fail here.
            for (size_t i = 0; i < text.size(); i++)
                EXPECT_TRUE(broken[i] == text[i] || (broken[i] == '\n' && text[i] == ' ')) << broken;
        }
}

TEST_F(update_check, NoRemembersTheTagAndCancelRemembersNothing) {
    config("[paths]\nrom=/d/bz.cue\n");
    EXPECT_EQ(run(release("V1.2"), update_choice_cancel), 0);
    EXPECT_EQ(config_text(), "[paths]\nrom=/d/bz.cue\n");
    EXPECT_EQ(run(release("V1.2"), update_choice_no), 0);
    EXPECT_EQ(config_text(), "[paths]\nrom=/d/bz.cue\n[update]\nskip=V1.2\n");
    // No config() call comes before this run, so the skip line written by the previous one has to
    // take effect without the test loading the file again.
    EXPECT_EQ(run(release("V1.2"), update_choice_no), 0);
    EXPECT_EQ(fake::platform.boxes.size(), 2u);  // the third run skips it
    EXPECT_TRUE(fake::platform.starts.empty());
    EXPECT_TRUE(fake::platform.opened.empty());
}

TEST_F(update_check, TagsWithControlCharactersAreRefused) {
    // A raw line break in the tag would otherwise add a line to config.ini.
    for (const char* tag : {"v2.0\nrom=/evil.cue", "v2.0\r", "v2.0\tx", "v2.0\x7f"}) {
        // Starts every tag from the same file, so a line added by one tag cannot be mistaken for
        // the work of the next. The [paths] section left by the last pass is also what the final
        // comparison below expects.
        config("[paths]\nrom=/d/bz.cue\n");
        // No is the button that writes the tag to config.ini, so this is the choice under which a
        // bad tag could do damage. The refusal comes before the question: no box is shown.
        EXPECT_EQ(run(release(tag), update_choice_no), 0);
        EXPECT_TRUE(fake::platform.boxes.empty());
        EXPECT_EQ(config_text(), "[paths]\nrom=/d/bz.cue\n");
    }
    EXPECT_EQ(run(release("v2.0 beta (final!)"), update_choice_no), 0);  // printable is fine
    EXPECT_EQ(config_text(), "[paths]\nrom=/d/bz.cue\n[update]\nskip=v2.0 beta (final!)\n");
}

TEST_F(update_check, YesStartsTheUpdaterBesideTheProgram) {
    // The fake finds a file only by its exact name, so this has to be the same joined path that
    // the check builds from its directory.
    fake::platform.files.insert(script);
    EXPECT_EQ(run(release("v1.0.4", true), update_choice_yes), 1);
    ASSERT_EQ(fake::platform.starts.size(), 1u);
    EXPECT_EQ(fake::platform.starts[0].folder, dir.string());
    // Splitting the line again compares the arguments PowerShell would receive, not the way they
    // were quoted. The process id and the program path are the fake's defaults.
    std::vector<std::string> args = split_command_line(fake::platform.starts[0].arguments.c_str());
    ASSERT_EQ(args.size(), 15u) << fake::platform.starts[0].arguments;
    EXPECT_EQ(args, (std::vector<std::string>{"-NoProfile", "-ExecutionPolicy", "Bypass", "-File", script, "-Repo",
                                               BZ_UPDATE_REPO, "-Tag", "v1.0.4", "-InstallDir", dir.string(), "-WaitPid",
                                               "4242", "-Relaunch", "/opt/bz/brimblezorbo-hd"}));
    EXPECT_NE(log_text().find("update: started update to v1.0.4\n"), std::string::npos);

    // Quotes, blanks and trailing backslashes in the values stay inside their arguments.
    fake::reset();
    // Holds a quote, blanks, a text that looks like an option and a trailing backslash. If quoting
    // failed, -Tag would become an argument of its own and the count of 15 and the indices below
    // would shift.
    std::string odd_dir = "/tmp/we\"ird -Tag x\\";
    std::string odd_script = join_path(odd_dir, "update.ps1");
    fake::platform.files.insert(odd_script);
    fake::platform.program_path = "/opt/a \"b\"\\";
    fake::platform.answer = release("v1.0.4\\");
    fake::platform.button = update_choice_yes;
    EXPECT_EQ(check_for_update(odd_dir.c_str(), {config_get, config_set}), 1);
    // at() throws when nothing was started, so the test fails there instead of reading past an
    // empty list.
    args = split_command_line(fake::platform.starts.at(0).arguments.c_str());
    ASSERT_EQ(args.size(), 15u);
    EXPECT_EQ(args[4], odd_script);
    EXPECT_EQ(args[8], "v1.0.4\\");
    EXPECT_EQ(args[10], odd_dir);
    EXPECT_EQ(args[14], "/opt/a \"b\"\\");
}

TEST_F(update_check, AnUpdaterThatCannotStartIsNotAnUpdate) {
    fake::platform.files.insert(script);
    // The start is tried and fails. The result has to be 0 then, or the caller would take the
    // update as under way.
    fake::platform.start_result = -1;
    EXPECT_EQ(run(release("v1.0.4"), update_choice_yes), 0);
    EXPECT_NE(log_text().find("update: could not start PowerShell\n"), std::string::npos);

    // A command line that would be cut is never started.
    fake::reset();
    // The directory has 1901 characters and appears twice in the command line, in the script path
    // and as the install directory, which makes over 3800. The reset has put start_result back to
    // 0, so only the length can cause the failure.
    std::string long_dir = "/" + std::string(1900, 'd');
    fake::platform.files.insert(join_path(long_dir, "update.ps1"));
    fake::platform.answer = release("v1.0.4");
    fake::platform.button = update_choice_yes;
    EXPECT_EQ(check_for_update(long_dir.c_str(), {config_get, config_set}), 0);
    EXPECT_TRUE(fake::platform.starts.empty());
    EXPECT_NE(log_text().find("update: could not start PowerShell\n"), std::string::npos);
}

TEST_F(update_check, WithoutTheScriptYesOpensOnlyTheProjectsReleasePage) {
    const std::string ours = page_prefix + "tag/v1.0.4";
    // The prefix without its scheme, used to build pages with the right host and path behind a
    // wrong scheme or another host. They show that the match must begin at the first character of
    // the address.
    const std::string host_part = page_prefix.substr(page_prefix.find("://") + 3);
    // The prefix has to match through its final slash, so releasesx/ is refused. A page that does
    // match is still refused for a step up, a blank or an ampersand in the rest.
    struct row { std::string page; bool opened; };
    const row rows[] = {
        {ours, true},
        {"", false},
        {"http://" + host_part + "tag/v1.0.4", false},
        {"https://example.com/" + host_part + "tag/v1.0.4", false},
        {page_prefix + "../../other", false},
        {page_prefix.substr(0, page_prefix.size() - 1) + "x/tag/v1.0.4", false},
        {ours + " --new-window", false},
        {ours + "&calc", false},
        {"file:///etc/passwd", false},
        // Escaped dots, slashes and backslashes, which a browser may decode into a step up.
        {page_prefix + "%2e%2e/%2e%2e/other/repo", false},
        {page_prefix + "%2E%2E/%2E%2E/other/repo", false},
        {page_prefix + ".%2e/.%2E/other/repo", false},
        {page_prefix + "tag%2fv1.0.4", false},
        {page_prefix + "tag%2Fv1.0.4", false},
        {page_prefix + "tag%5cv1.0.4", false},
        {page_prefix + "tag%5Cv1.0.4", false},
        {page_prefix + "tag/v%31.0.4", true},  // other escapes are plain characters
    };
    for (const row& r : rows) {
        fake::reset();
        // The reset has emptied the file list, so the script is missing and Yes falls back to the
        // page even for a prebuilt release. Opening a page still returns 0, because no updater
        // runs.
        EXPECT_EQ(run(release("v1.0.4", true, r.page), update_choice_yes), 0);
        EXPECT_TRUE(fake::platform.starts.empty());
        EXPECT_EQ(fake::platform.opened, r.opened ? std::vector<std::string>{r.page} : std::vector<std::string>{})
            << r.page;
    }
}
TEST_F(update_check, ATooLongReleasePageIsRefusedNotCut) {
    // Cut, a page of 300 characters or more would be another, shorter page.
    const std::string ours = page_prefix + "tag/v1.0.4-";
    struct row { size_t length; bool opened; };
    for (const row& r : {row{299, true}, row{300, false}, row{420, false}}) {
        fake::reset();
        log_text();
        // Pads the page to exactly the wanted length; with the default prefix 65 characters are
        // fixed and 234 sevens make 299. Lengths in the rows must not be below the fixed part, or
        // the unsigned subtraction wraps around.
        std::string page = ours + std::string(r.length - ours.size(), '7');
        EXPECT_EQ(run(release("v1.0.4", true, page), update_choice_yes), 0);
        EXPECT_EQ(fake::platform.opened, r.opened ? std::vector<std::string>{page} : std::vector<std::string>{})
            << r.length;
        // Compares both ways: the message has to be there when the page is refused and absent when
        // it is opened.
        EXPECT_EQ(log_text().find("update check: the release page address is longer than 299 characters; not "
                                  "opened\n") != std::string::npos,
                  !r.opened)
            << r.length;
    }
}
}  // namespace
