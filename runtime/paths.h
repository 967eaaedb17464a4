// Host path joins: files beside the program use the platform's separator.
#pragma once
#include <string>

#ifdef _WIN32
constexpr char PATH_SEPARATOR = '\\';
#else
constexpr char PATH_SEPARATOR = '/';
#endif

inline std::string join_path(const std::string& folder, const std::string& name) {
    return folder + PATH_SEPARATOR + name;
}
