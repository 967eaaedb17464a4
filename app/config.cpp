#include "app/config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "runtime/file_replace.h"
#include "host/platform.h"
#include "runtime/host_file.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/quoted.h"

namespace {
std::string path;
// Every line of the file, whole, without its line end.
std::vector<std::string> lines;

bool key_matches(const std::string& line, const char* key) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) i++;
    size_t n = std::strlen(key);
    return line.size() >= i + n + 1 && strncasecmp(line.c_str() + i, key, n) == 0 && line[i + n] == '=';
}

// The index of the first line whose key matches, or lines.size().
size_t first_line_of(const char* key) {
    size_t n = 0;
    while (n < lines.size() && !key_matches(lines[n], key)) n++;
    return n;
}

const char* const SEE_KEYS = "; the keys are listed in README.md";

// What the lookups would pass over without a word: a line meant for one of the program's
// keys but with blanks before its '=', and a check= value that is neither 0 nor 1 (the
// update check reads it as a number, so "yes" turns the check off).
void note_unread_lines() {
    static const char* const keys[] = {"rom", "skip", "check"};
    for (size_t n = 0; n < lines.size(); n++) {
        const std::string& l = lines[n];
        size_t i = l.find_first_not_of(" \t");
        if (i == std::string::npos) continue;
        for (const char* key : keys) {
            const size_t k = std::strlen(key);
            if (l.size() <= i + k || strncasecmp(l.c_str() + i, key, k) != 0) continue;
            const size_t eq = l.find_first_not_of(" \t", i + k);
            if (eq != i + k && eq != std::string::npos && l[eq] == '=')
                log_msg(1, "config.ini line %zu: %s is not read as %s: blanks stand between the key and \"=\"%s",
                        n + 1, quoted(l).c_str(), key, SEE_KEYS);
        }
    }
    const size_t n = first_line_of("check");
    if (n == lines.size()) return;
    const char* value = config_get("check");
    if (!std::strcmp(value, "0") || !std::strcmp(value, "1")) return;
    const int read = std::atoi(value);
    log_msg(1, "config.ini line %zu: check=%s is neither 0 nor 1; read as %d: the update check %s%s", n + 1,
            quoted(value).c_str(), read, read ? "runs" : "is off", SEE_KEYS);
}
}  // namespace

const char* config_path() { return path.c_str(); }

void config_load(const char* folder) {
    path = join_path(folder, "config.ini");
    lines.clear();
    // Anything but a regular file (a FIFO would never end) is no file.
    FILE* f = open_regular_file(path.c_str(), "r");
    if (!f) return;
    std::string cur;
    bool any = false;
    for (int ch; (ch = std::fgetc(f)) != EOF;) {
        any = true;
        if (ch == '\n') {
            while (!cur.empty() && cur.back() == '\r') cur.pop_back();
            lines.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur.push_back(char(ch));
        }
    }
    if (any) {
        while (!cur.empty() && cur.back() == '\r') cur.pop_back();
        lines.push_back(cur);
    }
    std::fclose(f);
    note_unread_lines();
}

const char* config_get(const char* key) {
    const size_t n = first_line_of(key);
    if (n == lines.size()) return nullptr;
    return lines[n].c_str() + lines[n].find('=') + 1;
}

void config_set(const char* section, const char* key, const char* value) {
    std::string entry(key);
    entry += '=';
    entry += value;
    bool done = false;
    for (std::string& l : lines)
        if (key_matches(l, key)) {
            l = entry;
            done = true;
            break;
        }
    if (!done) {
        std::string header(1, '[');
        header.append(section, 0, 61);
        header += ']';
        size_t at = lines.size();
        for (size_t i = 0; i < lines.size(); i++)
            if (strcasecmp(lines[i].c_str(), header.c_str()) == 0) at = i;
        if (at == lines.size()) lines.push_back(header);
        lines.insert(lines.begin() + long(at) + 1, entry);
    }
    // Whole lines (a NUL byte is kept), through a temporary file that replaces the old one only
    // once it is complete on the disk: a full disk or any other failure keeps the old file.
    std::string text;
    for (const std::string& l : lines) {
        text += l;
        text += '\n';
    }
    if (replace_file(path.c_str(), text.data(), text.size(), true) != 0)
        log_msg(1, "config file %s: replacing it failed: %s", path.c_str(), replace_failure_reason());
}

int choose_disc_image(char* out, size_t size) {
    platform_message_box(
        "Please select your Brimble Zorbo disc image: the .cue file (or the .bin) of the CD-i disc.\n\n"
        "The location is saved in config.ini next to the program.",
        "Brimble Zorbo", message_box_info);
    char chosen[260] = {};
    if (platform().open_file_dialog(chosen, sizeof chosen, "Select the Brimble Zorbo disc image") != 0) return -1;
    std::snprintf(out, size, "%s", chosen);
    config_set("paths", "rom", chosen);
    return 0;
}
