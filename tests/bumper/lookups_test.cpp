// The intro's item lookups against a host search over random sorted tables of numbers and
// of names, the one-time relocation, a bad magic and tables without records.
#include <algorithm>
#include <set>
#include <string>

#include "tests/bumper/bumper_fixture.h"

namespace {
using namespace bumpertest;
using bztest::call_c;

// Writes sorted tables into guest memory, calls the three lookup routines on them and compares the
// results with std::lower_bound on the host. BY_NUMBER and BY_NAME give the address of the
// matching record, FIND the table's address plus that record's data offset, and all three give 0
// for a miss. FIND takes either sort of key and goes by the table's kind field, 0 for numbers and
// 1 for names. Keys have to be in ascending order without duplicates, which the std::set behind
// the random tables provides. Relocation offsets, when there are any, stand directly after the
// records.
constexpr uint32_t FIND = 0x0e043a, BY_NUMBER = 0x0e0518, BY_NAME = 0x0e059c;
constexpr uint32_t TABLE = 0x120000, KEY = 0x11f000;
constexpr uint32_t MAGIC = 0xCAFEBABE;

// A table of n records; record i's data offset is 0x10000 + i, its third field 0xeeee0000 + i.
void write_header(uint32_t n, uint32_t kind, uint32_t relocations = 0) {
    // The header takes 16 bytes: magic, record count, relocation count and kind, one long each,
    // with the records from offset 0x10.
    guest_wl(TABLE, MAGIC);
    guest_wl(TABLE + 4, n);
    guest_wl(TABLE + 8, relocations);
    guest_wl(TABLE + 12, kind);
}
// Records are 12 bytes long, so record(2) is TABLE + 0x28.
uint32_t record(uint32_t i) { return TABLE + 0x10 + 12 * i; }
void write_numbers(const std::vector<int32_t>& keys) {
    write_header(uint32_t(keys.size()), 0);
    for (uint32_t i = 0; i < keys.size(); i++) {
        guest_wl(record(i), uint32_t(keys[i]));
        guest_wl(record(i) + 4, 0x10000 + i);
        // The third field differs from the data offset in every record, so a lookup that read the
        // wrong long would give a wrong address.
        guest_wl(record(i) + 8, 0xeeee0000 + i);
    }
}
// Names after the records, each record's key its offset.
void write_names(const std::vector<std::string>& names) {
    write_header(uint32_t(names.size()), 1);
    // Name offsets count from the table's start: with four names the first lies at 0x10 + 48 =
    // 0x40.
    uint32_t at = 0x10 + 12 * uint32_t(names.size());
    for (uint32_t i = 0; i < names.size(); i++) {
        guest_wl(record(i), at);
        guest_wl(record(i) + 4, 0x10000 + i);
        bztest::poke_string(TABLE + at, names[i]);
        // The extra byte is the terminating zero.
        at += uint32_t(names[i].size()) + 1;
    }
}

// Repeated draws are swallowed by the set, so the loop runs until there are n different keys, and
// they come out in signed order.
std::vector<int32_t> random_numbers(rng& g, uint32_t n) {
    std::set<int32_t> s;
    while (s.size() < n) s.insert(int32_t(uint32_t(g.next() << (g.below(2) * 8)) - g.below(2) * 0x40000000u));
    return {s.begin(), s.end()};
}
// With four letters and at most six characters many names share a prefix, so comparisons have to
// go past the first character. There are 5460 possible names, enough for the largest table of 90.
std::string random_name(rng& g) {
    std::string t;
    uint32_t len = 1 + g.below(6);
    for (uint32_t i = 0; i < len; i++) t += char('a' + g.below(4));
    return t;
}

TEST(BumperLookups, NumberSearchMatchesAHostSearch) {
    rng g{{0x5eed1}};
    for (uint32_t n : {1u, 2u, 3u, 7u, 40u, 133u}) {
        std::vector<int32_t> keys = random_numbers(g, n);
        std::vector<int32_t> probes = {keys.front(), keys.back(), keys[n / 2], keys.front() - 1,
                                       keys.back() + 1, INT32_MIN, INT32_MAX, 0};
        for (int i = 0; i < 8; i++) probes.push_back(int32_t(g.next()));
        long yields = both_ways([&] { write_numbers(keys); }, [&](std::vector<uint64_t>& seen) {
            for (int32_t k : probes) {
                auto it = std::lower_bound(keys.begin(), keys.end(), k);
                // lower_bound stops at the first key not less than k, so the equality test is what
                // tells a hit from a miss.
                uint32_t want = it != keys.end() && *it == k ? record(uint32_t(it - keys.begin())) : 0;
                EXPECT_EQ(call_c(BY_NUMBER, {TABLE, uint32_t(k)}), want) << n << " " << k;
                expect_kept(0x0003);
                uint32_t item = call_c(FIND, {TABLE, uint32_t(k)});
                EXPECT_EQ(item, want ? TABLE + guest_rl(want + 4) : 0u);
                expect_kept(0x0003);
                seen.push_back(item);
            }
        });
        // Only tables of more than two records are required to yield during the search.
        if (n > 2) {
            EXPECT_GT(yields, 0);
        }
    }
}

TEST(BumperLookups, NumberKeysCompareSigned) {
    // Read as unsigned, these keys would be out of order, with 0x80000000 and 0xffffffff ahead of
    // 0 and 5, and a search comparing that way could turn to the wrong half.
    both_ways([] { write_numbers({INT32_MIN, -1, 0, 5}); }, [&](std::vector<uint64_t>&) {
        EXPECT_EQ(call_c(BY_NUMBER, {TABLE, 0x80000000}), record(0));
        EXPECT_EQ(call_c(BY_NUMBER, {TABLE, 0xffffffff}), record(1));
        EXPECT_EQ(call_c(BY_NUMBER, {TABLE, 5}), record(3));
        EXPECT_EQ(call_c(BY_NUMBER, {TABLE, 6}), 0u);
    });
}

TEST(BumperLookups, NameSearchMatchesAHostSearch) {
    rng g{{0x5eed2}};
    for (uint32_t n : {1u, 2u, 5u, 30u, 90u}) {
        std::set<std::string> s;
        while (s.size() < n) s.insert(random_name(g));
        std::vector<std::string> names(s.begin(), s.end());
        // The empty string and "zzz" are certain misses, since names have at least one letter and
        // use only a to d.
        std::vector<std::string> probes = {names.front(), names.back(), names[n / 2], "", "zzz", "a"};
        for (int i = 0; i < 10; i++) probes.push_back(random_name(g));
        long yields = both_ways([&] { write_names(names); }, [&](std::vector<uint64_t>& seen) {
            for (const std::string& k : probes) {
                bztest::poke_string(KEY, k);
                auto it = std::lower_bound(names.begin(), names.end(), k);
                uint32_t want = it != names.end() && *it == k ? record(uint32_t(it - names.begin())) : 0;
                EXPECT_EQ(call_c(BY_NAME, {TABLE, KEY}), want) << n << " '" << k << "'";
                expect_kept(0x0003);
                uint32_t item = call_c(FIND, {TABLE, KEY});
                // Record i has data offset 0x10000 + i, so a hit on the third name gives 0x130002.
                EXPECT_EQ(item, want ? TABLE + 0x10000 + uint32_t(it - names.begin()) : 0u);
                expect_kept(0x0003);
                seen.push_back(item);
            }
        });
        if (n > 2) {
            EXPECT_GT(yields, 0);
        }
    }
}

// Three longs in the names' area hold offsets to relocate; the record fields are never in
// the list (the lookup adds the table itself).
TEST(BumperLookups, TheFirstLookupRelocatesTheTableOnce) {
    // The longs to relocate lie well past the names, which end before offset 0x60.
    constexpr uint32_t SPOT = 0x400;
    auto setup = [] {
        write_names({"bg", "fade", "pic", "snd"});
        guest_wl(TABLE + 8, 3);
        uint32_t list = TABLE + 0x10 + 12 * 4;
        // The names go after the list here.
        for (uint32_t i = 0; i < 4; i++) guest_wl(record(i), guest_rl(record(i)) + 12);
        // The list takes the 12 bytes at 0x40 where write_names put the first name, so the offsets
        // move up by 12 and the names are written again from 0x4c.
        for (uint32_t i = 0; i < 4; i++) {
            static const char* const names[] = {"bg", "fade", "pic", "snd"};
            bztest::poke_string(TABLE + guest_rl(record(i)), names[i]);
        }
        guest_wl(list + 0, SPOT);
        // The offsets are deliberately not in ascending order.
        guest_wl(list + 4, SPOT + 8);
        guest_wl(list + 8, SPOT + 4);
        guest_wl(TABLE + SPOT, 0x100);
        guest_wl(TABLE + SPOT + 4, 0x200);
        guest_wl(TABLE + SPOT + 8, 0x300);
    };
    long yields = both_ways(setup, [&](std::vector<uint64_t>&) {
        bztest::poke_string(KEY, "pic");
        EXPECT_EQ(call_c(FIND, {TABLE, KEY}), TABLE + 0x10002);
        // The cleared count is what stops a second relocation, which would turn TABLE + 0x100 into
        // 0x240100.
        EXPECT_EQ(guest_rl(TABLE + 8), 0u);
        EXPECT_EQ(guest_rl(TABLE + SPOT), TABLE + 0x100);
        EXPECT_EQ(guest_rl(TABLE + SPOT + 4), TABLE + 0x200);
        EXPECT_EQ(guest_rl(TABLE + SPOT + 8), TABLE + 0x300);
        bztest::poke_string(KEY, "bg");
        EXPECT_EQ(call_c(FIND, {TABLE, KEY}), TABLE + 0x10000);
        EXPECT_EQ(guest_rl(TABLE + SPOT), TABLE + 0x100);  // not again
        EXPECT_EQ(guest_rl(record(0) + 4), 0x10000u);      // records untouched
    });
    EXPECT_GT(yields, 0);
}

TEST(BumperLookups, ABadMagicLeavesTheTableUntouched) {
    both_ways([] {
        write_numbers({1, 2, 3});
        guest_wl(TABLE, 0xCAFEBABF);
        guest_wl(TABLE + 8, 1);
        // The list would start at 0x10 + 36, and its one entry, 0x14, points at record 0's data
        // offset. If the table were relocated in spite of its magic, that field would become
        // 0x130000 and the check below would fail.
        guest_wl(TABLE + 0x10 + 36, 0x14);
    }, [&](std::vector<uint64_t>&) {
        EXPECT_EQ(call_c(FIND, {TABLE, 2}), 0u);
        EXPECT_EQ(guest_rl(TABLE + 8), 1u);
        EXPECT_EQ(guest_rl(record(0) + 4), 0x10000u);
        expect_kept(0x0003);
    });
}

// A table that says it has no records (or a negative count) over memory that holds a
// matching record: nothing is probed, nothing found.
TEST(BumperLookups, ATableWithoutRecordsFindsNothing) {
    // As signed counts the last two are -1 and the lowest 32-bit value. Taken as unsigned they
    // would be huge and the record would be found.
    for (uint32_t n : {0u, 0xffffffffu, 0x80000000u}) {
        both_ways([&] {
            write_names({"pic"});
            guest_wl(TABLE + 4, n);
        }, [&](std::vector<uint64_t>&) {
            bztest::poke_string(KEY, "pic");
            EXPECT_EQ(call_c(BY_NAME, {TABLE, KEY}), 0u) << n;
            EXPECT_EQ(call_c(FIND, {TABLE, KEY}), 0u) << n;
            // The same memory becomes a number table whose record 0 matches 77, so the number
            // search is also tempted with a real match.
            guest_wl(TABLE + 12, 0);
            guest_wl(record(0), 77);
            EXPECT_EQ(call_c(BY_NUMBER, {TABLE, 77}), 0u) << n;
            EXPECT_EQ(call_c(FIND, {TABLE, 77}), 0u) << n;
        });
    }
}

}  // namespace
