// Saving and loading one snapshot section on its own.
#pragma once
#include <cstdint>
#include <vector>

#include "runtime/snapshot.h"

namespace bztest {

inline std::vector<uint8_t> save_section(void (*section)(snapshot_stream*)) {
    snapshot_stream s;
    snapshot_begin_save(&s);
    section(&s);
    std::vector<uint8_t> out(s.data, s.data + s.size);
    snapshot_free(&s);
    return out;
}

// 1 when the load failed or left bytes unread.
inline int load_section(void (*section)(snapshot_stream*), const std::vector<uint8_t>& bytes) {
    snapshot_stream s;
    snapshot_begin_load(&s, bytes.data(), bytes.size());
    section(&s);
    int failed = s.failed || s.pos != s.size;
    snapshot_free(&s);
    return failed;
}

}  // namespace bztest
