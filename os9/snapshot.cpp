// The kernel's section of the snapshot stream: pool, processes, alarms, events, timers,
// module directory, child, paths. Little-endian fixed-size records (the structs are laid
// out as the records); every count and index read is checked before it is used.
#include <cstdio>
#include <cstring>
#include <set>

#include "os9/io.h"
#include "os9/kernel.h"
#include "runtime/snapshot.h"

namespace {

// 140 bytes a path: 16 bytes of fields and the first 124 bytes of the name.
constexpr size_t PATH_RECORD = 140;
constexpr size_t PATH_RECORD_NAME = PATH_RECORD - 16;

// The longest time F$Alarm can set: 0xFFFFFFFF ticks.
constexpr int64_t MAX_ALARM_TIME = int64_t(0xFFFFFFFFu) * TICK_UNITS;

// t lies within span of the counter, which the CPU section has already checked.
bool near_counter(int64_t t, int64_t span) {
    int64_t c = cpu.counter;
    return c >= 0 && c <= COUNTER_LIMIT && t >= c - span && t <= c + span;
}

// A cyclic alarm is never more than one period ahead, nor (fired once per service) more
// than one behind; a one-shot alarm never further than the longest alarm time.
bool alarm_ok(const os9_alarm& a) {
    if (!a.in_use) return true;
    if (a.period == 0) return near_counter(a.due, MAX_ALARM_TIME);
    return a.period > 0 && a.period <= MAX_ALARM_TIME && near_counter(a.due, a.period);
}

bool timers_ok(const os9_timer_state& t) {
    return t.field_period == FIELD_PERIOD && t.sector_period == SECTOR_PERIOD &&
           near_counter(t.next_field, FIELD_PERIOD) && near_counter(t.next_sector, SECTOR_PERIOD);
}

bool process_ok(const os9_process& p) {
    return p.queued <= SIGNAL_QUEUE_SIZE && p.depth >= 0 && p.depth <= SIGNAL_CONTEXTS;
}

void pool_section(snapshot_stream* s) {
    uint32_t n = uint32_t(os9_free_list.size());
    snapshot_u32(s, &n);
    if (!s->loading) {
        for (mem_block& b : os9_free_list) {
            snapshot_u32(s, &b.start);
            snapshot_u32(s, &b.size);
        }
    } else {
        os9_free_list.clear();
        if (uint64_t(n) * 8 > snapshot_remaining(s)) {
            s->failed = 1;
            n = 0;
        }
        for (uint32_t i = 0; i < n; i++) {
            mem_block b{};
            snapshot_u32(s, &b.start);
            snapshot_u32(s, &b.size);
            // A block outside the pool would hand out memory the pool does not own.
            if (b.start < POOL_START || b.start > POOL_END || b.size > POOL_END - b.start) s->failed = 1;
            else os9_free_list.push_back(b);
        }
    }
    snapshot_u32(s, &os9_mem_high);
    if (s->loading && (os9_mem_high < POOL_START || os9_mem_high > POOL_END)) {
        s->failed = 1;
        os9_mem_high = POOL_START;
    }
}

void paths_section(snapshot_stream* s) {
    if (s->loading) {
        // Close every NVRAM host file once, even when I$Dup made two paths share it.
        std::set<FILE*> open;
        for (os9_path& p : os9_paths)
            if (p.host) open.insert(p.host);
        for (FILE* f : open) std::fclose(f);
        // A created file on its way keeps going: a restored path of its name reopens it.
        for (os9_path& p : os9_paths) p.host = nullptr, p.replacing = 0;
    }
    for (os9_path& p : os9_paths) {
        uint8_t rec[PATH_RECORD] = {};
        if (!s->loading) {
            put_le32(rec, p.type);
            put_le32(rec + 4, p.cdfm_handle);
            // 1: a host file, 2: the kernel's CSD lines; then the position in it.
            put_le32(rec + 8, p.host ? 1 : p.kernel_csd ? 2 : 0);
            put_le32(rec + 12, p.host ? uint32_t(int32_t(std::ftell(p.host))) : p.kernel_csd ? p.csd_pos : 0);
            std::memcpy(rec + 16, p.name, PATH_RECORD_NAME);
            rec[PATH_RECORD - 1] = 0;
        }
        snapshot_bytes(s, rec, sizeof rec);
        if (!s->loading) continue;
        p.type = get_le32(rec);
        p.cdfm_handle = get_le32(rec + 4);
        p.host = nullptr;
        p.replacing = 0;
        p.kernel_csd = 0;
        p.csd_pos = 0;
        std::memset(p.name, 0, OS9_PATH_NAME);
        std::memcpy(p.name, rec + 16, PATH_RECORD_NAME - 1);
        if (p.type > PATH_KEYBOARD) {
            s->failed = 1;
            p.type = PATH_FREE;
            continue;
        }
        if (get_le32(rec + 8) == 2 && p.type == PATH_NVRAM) {
            p.kernel_csd = 1;
            p.csd_pos = get_le32(rec + 12);
            continue;
        }
        if (get_le32(rec + 8) != 1) continue;
        char host[700];
        if (nvr_host_path(p.name, host, sizeof host) != 0) continue;
        FILE* f = nvram_reopen(host, &p.replacing);
        if (!f) continue;
        std::fseek(f, long(int32_t(get_le32(rec + 12))), SEEK_SET);
        p.host = f;
    }
    // What the restored paths no longer hold is put in place, as a close would.
    if (s->loading) nvram_settle_replacements();
}

}  // namespace

void os9_serialize(snapshot_stream* s) {
    pool_section(s);

    snapshot_bytes(s, os9_processes, sizeof os9_processes);
    if (s->loading)
        for (os9_process& p : os9_processes)
            if (!process_ok(p)) {
                s->failed = 1;
                p = os9_process{};
            }
    uint32_t current = os9_current_slot < 0 ? 0 : uint32_t(os9_current_slot);
    snapshot_u32(s, &current);
    if (s->loading) {
        if (current >= PROCESS_SLOTS) {
            s->failed = 1;
            current = 0;
        }
        os9_set_current(int32_t(current));
    }

    snapshot_bytes(s, os9_alarms, sizeof os9_alarms);
    if (s->loading)
        for (os9_alarm& a : os9_alarms)
            if (!alarm_ok(a)) {
                s->failed = 1;
                a = os9_alarm{};
            }
    snapshot_u32(s, &os9_next_alarm_id);

    snapshot_bytes(s, os9_events, sizeof os9_events);
    if (s->loading)
        for (os9_event& e : os9_events) e.name[sizeof e.name - 1] = 0;
    int32_t line = line_event ? int32_t(line_event - os9_events) : -1;
    snapshot_i32(s, &line);
    if (s->loading) {
        if (line < -1 || line >= EVENT_SLOTS) {
            s->failed = 1;
            line = -1;
        }
        line_event = line < 0 ? nullptr : &os9_events[line];
    }

    snapshot_i64(s, &os9_timers.next_field);
    snapshot_i64(s, &os9_timers.next_sector);
    snapshot_i64(s, &os9_timers.field_period);
    snapshot_i64(s, &os9_timers.sector_period);
    // Other periods, or timers far from the counter, would make the service catch up for ever.
    if (s->loading && !timers_ok(os9_timers)) {
        s->failed = 1;
        os9_timers = {FIELD_PERIOD, SECTOR_PERIOD, FIELD_PERIOD, SECTOR_PERIOD};
    }

    snapshot_bytes(s, os9_modules, sizeof os9_modules);
    if (s->loading)
        for (os9_module_entry& m : os9_modules) m.name[sizeof m.name - 1] = 0;
    snapshot_u32(s, &os9_module_count);
    if (s->loading && os9_module_count > MODULE_SLOTS) {
        s->failed = 1;
        os9_module_count = 0;
    }

    snapshot_u32(s, &os9_child.state);
    snapshot_u32(s, &os9_child.pid);
    snapshot_u32(s, &os9_child.module);
    snapshot_bytes(s, os9_child.saved_cpu_context, CPU_BLOCK_SIZE);
    snapshot_u32(s, &os9_child.status);
    if (s->loading && os9_child.state > 2) {
        s->failed = 1;
        os9_child.state = 0;
    }
    snapshot_u32(s, &os9_next_pid);

    paths_section(s);
}
