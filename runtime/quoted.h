// Outside text (an argument, a config.ini line) quoted for a log line.
#pragma once
#include <string>

// The text in double quotes; past 200 characters it is cut (at a character's start) and
// "..." follows, so that a line about a very long argument keeps its explanation within
// the log's line length.
std::string quoted(const std::string& text);
