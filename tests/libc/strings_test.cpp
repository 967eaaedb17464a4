// String routines and number parsing against references written from their rules.
#include <string>

#include "recompiled/libc/libc.h"
#include "tests/libc/libc_fixture.h"

namespace {
using namespace libctest;
using bztest::call_c;
using bztest::poke;
using bztest::poke_string;

constexpr uint32_t S1 = 0x20000, S2 = 0x20400, DST = 0x20800, END_PTR = 0x21000;

// The class of a byte as the library reads the test table (signed index).
uint8_t cls(uint8_t c) {
    if (c >= 0x80) return 0x10;
    uint8_t f = 0;
    if (c == ' ' || (c >= 9 && c <= 13)) f |= 0x10;
    if (c >= '0' && c <= '9') f |= 0x08;
    if (c >= 'A' && c <= 'Z') f |= 0x02;
    if (c >= 'a' && c <= 'z') f |= 0x04;
    return f;
}

std::string guest_string(uint32_t a, size_t max = 600) {
    std::string s;
    while (s.size() < max && guest_rb(a)) s += char(guest_rb(a++));
    return s;
}

// Places a string with junk after its terminator (the word compare may read it).
void place(uint32_t a, const std::string& s, uint8_t junk) {
    poke_string(a, s);
    guest_wb(a + uint32_t(s.size()) + 1, junk);
}

int32_t ref_strcmp(uint32_t a1, const std::string& t1, uint32_t a2, const std::string& t2, uint8_t j1, uint8_t j2) {
    auto at = [](const std::string& t, uint8_t junk, size_t i) -> uint32_t {
        return i < t.size() ? uint8_t(t[i]) : i == t.size() ? 0 : junk;
    };
    size_t i = 0;
    if (((a1 ^ a2) & 1) == 0) {
        if (a1 & 1) {
            uint32_t b1 = at(t1, j1, 0), b2 = at(t2, j2, 0);
            if (b1 != b2) return b1 < b2 ? -1 : 1;
            if (!b1) return 0;
            i = 1;
        }
        for (;; i += 2) {
            uint32_t w1 = at(t1, j1, i) << 8 | at(t1, j1, i + 1), w2 = at(t2, j2, i) << 8 | at(t2, j2, i + 1);
            if (w1 == w2) {
                if (!(w1 & 0xff) || !(w1 >> 8)) return 0;
                continue;
            }
            if (!(w1 >> 8) && !(w2 >> 8)) return 0;
            return w1 < w2 ? -1 : 1;
        }
    }
    for (;; i++) {
        uint32_t b1 = at(t1, j1, i), b2 = at(t2, j2, i);
        if (b1 != b2) return b1 < b2 ? -1 : int32_t(b1 + 1);
        if (!b1) return 0;
    }
}

TEST(Strings, StrcmpFollowsItsTwoPaths) {
    const char* texts[] = {"", "a", "abc", "abd", "ab", "abcd", "abce", "\xe9", "z", "zz", "hello world", "hello"};
    for (const module_pcs* m : MODULES) {
        SCOPED_TRACE(m->module);
        both_ways(*m, [&](std::vector<uint64_t>& seen) {
            for (const char* x : texts)
                for (const char* y : texts)
                    for (uint32_t o1 = 0; o1 < 2; o1++)
                        for (uint32_t o2 = 0; o2 < 2; o2++) {
                            uint32_t a1 = S1 + o1, a2 = S2 + o2;
                            place(a1, x, 0x11);
                            place(a2, y, 0x22);
                            int32_t want = ref_strcmp(a1, x, a2, y, 0x11, 0x22);
                            ASSERT_EQ(int32_t(call_c(m->strcmp, {a1, a2})), want)
                                << '"' << x << "\" \"" << y << "\" " << o1 << o2;
                            EXPECT_EQ(cpu.d[1], a2);
                            expect_kept(*m);
                            seen.push_back(cpu.d[0]);
                        }
        });
    }
    // The examples: abd against abc, same parity and one odd.
    bztest::fresh_machine fm;
    prepare(GAME);
    place(S1, "abd", 0);
    place(S2, "abc", 0);
    EXPECT_EQ(call_c(GAME.strcmp, {S1, S2}), 1u);
    place(S2 + 1, "abc", 0);
    EXPECT_EQ(call_c(GAME.strcmp, {S1, S2 + 1}), uint32_t('d' + 1));
    EXPECT_EQ(call_c(GAME.strcmp, {S2 + 1, S1}), 0xffffffffu);
}

TEST(Strings, LengthAndCopy) {
    for (const module_pcs* m : MODULES) {
        SCOPED_TRACE(m->module);
        long yields = both_ways(*m, [&](std::vector<uint64_t>& seen) {
            for (size_t n = 0; n < 40; n++) {
                std::string s;
                for (size_t i = 0; i < n; i++) s += char('a' + (i * 7 + n) % 26);
                poke_string(S1 + uint32_t(n % 3), s);
                EXPECT_EQ(call_c(m->strlen, {S1 + uint32_t(n % 3)}), n);
                expect_kept(*m);
                guest_write_block(DST, std::string(64, '#').data(), 64);
                EXPECT_EQ(call_c(m->strcpy, {DST + 1, S1 + uint32_t(n % 3)}), DST + 1);
                EXPECT_EQ(guest_string(DST + 1), s);
                EXPECT_EQ(guest_rb(DST + 2 + uint32_t(n)), '#');  // nothing written after the terminator
                EXPECT_EQ(guest_rb(DST), '#');
                expect_kept(*m);
                seen.push_back(cpu.counter);
            }
        });
        EXPECT_GT(yields, 0);
    }
}

TEST(Strings, GameModuleStringRoutines) {
    both_ways(GAME, [&](std::vector<uint64_t>& seen) {
        // strcat runs on into strcpy's loop; every length around the four-byte unrolling.
        for (size_t a = 0; a < 6; a++)
            for (size_t b = 0; b < 10; b++) {
                std::string x(a, 'x'), y(b, 'y');
                poke_string(DST, x);
                guest_wb(DST + uint32_t(a) + 1, '#');
                poke_string(S1, y);
                ASSERT_EQ(call_c(STRCAT, {DST, S1}), DST);
                ASSERT_EQ(guest_string(DST), x + y);
                expect_kept(GAME);
                seen.push_back(cpu.counter);
            }
        // strhcpy: the name ends at the byte with bit 7 set; a 0 inside does not stop it.
        poke(S1, {'a', 'b', 'c' + 0x80, 'z'});
        EXPECT_EQ(call_c(STRHCPY, {DST, S1}), DST);
        EXPECT_EQ(guest_string(DST), "abc");
        poke(S1, {'a', 0, 'b' + 0x80});
        call_c(STRHCPY, {DST, S1});
        EXPECT_EQ(guest_rb(DST + 2), 'b');
        EXPECT_EQ(guest_rb(DST + 3), 0);
        expect_kept(GAME);
        // strncpy.
        struct {
            const char* src;
            int32_t n;
            std::string want;  // the bytes written, then one byte that must stay '#'
        } ncpy[] = {{"ab", 5, std::string("ab\0\0\0", 5)}, {"ab", 2, "ab"}, {"abc", 0, ""}, {"abc", -3, ""},
                    {"", 3, std::string(3, '\0')}, {"abcdef", 4, "abcd"}};
        for (auto& c : ncpy) {
            guest_write_block(DST, std::string(16, '#').data(), 16);
            poke_string(S1, c.src);
            EXPECT_EQ(call_c(STRNCPY, {DST, S1, uint32_t(c.n)}), DST);
            std::string got(c.want.size(), ' ');
            guest_read_block(DST, got.data(), got.size());
            EXPECT_EQ(got, c.want) << c.src << " " << c.n;
            EXPECT_EQ(guest_rb(DST + uint32_t(c.want.size())), '#') << c.src << " " << c.n;
            expect_kept(GAME);
        }
        // strncmp: signed bytes.
        struct {
            const char *a, *b;
            int32_t n, want;
        } ncmp[] = {{"\xe9", "z", 1, -23 - 122}, {"abc", "abd", 2, 0}, {"abc", "abd", 3, -1}, {"abc", "abc", 9, 0},
                    {"b", "a", 1, 1}, {"abc", "xyz", 0, 0}, {"abc", "xyz", -1, 0}, {"a", "ab", 5, -'b'}};
        for (auto& c : ncmp) {
            poke_string(S1, c.a);
            poke_string(S2, c.b);
            EXPECT_EQ(int32_t(call_c(STRNCMP, {S1, S2, uint32_t(c.n)})), c.want) << c.a << " " << c.b << " " << c.n;
            expect_kept(GAME);
        }
        // strncat.
        struct {
            const char *dst, *src;
            int32_t n;
            const char* want;
        } ncat[] = {{"ab", "xyz", 2, "abxy"}, {"ab", "xyz", 3, "abxyz"}, {"ab", "xyz", 9, "abxyz"},
                    {"ab", "xyz", 0, "ab"}, {"", "xyz", -4, ""}, {"", "q", 1, "q"}};
        for (auto& c : ncat) {
            guest_write_block(DST, std::string(16, '#').data(), 16);
            poke_string(DST, c.dst);
            poke_string(S1, c.src);
            EXPECT_EQ(call_c(STRNCAT, {DST, S1, uint32_t(c.n)}), DST);
            EXPECT_EQ(guest_string(DST), c.want) << c.dst << " " << c.src << " " << c.n;
            expect_kept(GAME);
        }
        // index and rindex.
        poke_string(S1, "a/b/c");
        struct {
            uint32_t pc, c, want;
        } idx[] = {{INDEX, '/', S1 + 1}, {INDEX, 0, S1 + 5}, {INDEX, 'q', 0}, {INDEX, 0x100 + 'a', S1},
                   {RINDEX, '/', S1 + 3}, {RINDEX, 0, S1 + 5}, {RINDEX, 'q', 0}, {RINDEX, 'a', S1}};
        for (auto& c : idx) {
            EXPECT_EQ(call_c(c.pc, {S1, c.c}), c.want) << std::hex << c.pc << " " << c.c;
            EXPECT_EQ(cpu.d[1], c.c);
            expect_kept(GAME);
            seen.push_back(cpu.d[0]);
        }
    });
}

// strtoul's rules, with the prefix recognised only at a '0' (after a sign too).
struct parse_result {
    uint32_t value, err;
    size_t end;  // offset of the stored end pointer
    bool operator==(const parse_result&) const = default;
};
parse_result ref_strtoul(const std::string& t, size_t i, uint32_t base, uint32_t err) {
    auto at = [&](size_t k) -> uint8_t { return k < t.size() ? uint8_t(t[k]) : 0; };
    while (cls(at(i)) & 0x10) i++;
    size_t end = i;
    if (base == 1 || base > 35) return {0, err, end};
    bool neg = false;
    if (at(i) == '+') {
        i++;
    } else if (at(i) == '-') {
        neg = true;
        i++;
    }
    if (at(i) == '0') {
        if (at(i + 1) == 'x' || at(i + 1) == 'X') {
            if (base != 0 && base != 16) return {0, err, end};
            base = 16;
            i += 2;
        } else if (base == 0) {
            base = 8;
            i++;
        }
    }
    if (base == 0) base = 10;
    uint32_t value = 0;
    for (;; i++) {
        uint8_t c = at(i), f = cls(c);
        uint32_t d;
        if (f & 0x08) d = c - '0';
        else if (base > 10 && (f & 0x06)) d = (c & 0xdf) - 55;
        else break;
        if (d >= base) break;
        if ((0xffffffffu - d) / base < value) {
            err = 256;
            value = 0xffffffff;
        } else {
            value = value * base + d;
        }
    }
    return {neg ? 0u - value : value, err, i};
}
parse_result ref_strtol(const std::string& t, uint32_t base) {
    size_t i = 0;
    while (cls(uint8_t(t.c_str()[i])) & 0x10) i++;
    bool neg = t.c_str()[i] == '-';
    if (neg || t.c_str()[i] == '+') i++;
    parse_result r = ref_strtoul(t, i, base, 0);
    if (r.err == 256 || (neg && r.value > 0x80000000u) || (!neg && r.value > 0x7fffffffu))
        return {neg ? 0x80000000u : 0x7fffffffu, 256, r.end};
    return {neg ? 0u - r.value : r.value, r.err, r.end};
}

// strcat runs on into strcpy's copy loop and exit, so it takes strcpy's loop labels too;
// other pcs are refused.
TEST(Strings, StrcatTakesStrcpysLoopLabels) {
    bztest::fresh_machine fm(PROGRAM_MODULES);
    guest_push32(bztest::SENTINEL_PC);
    guest_push32(0xa1);  // strcpy's saved A1 and A0
    guest_push32(0xa0);
    EXPECT_EQ(game::strcat(0x1190e0), bztest::SENTINEL_PC);
    EXPECT_EQ(cpu.a[0], 0xa0u);
    EXPECT_THROW(game::strcat(0x1190e2), bztest::fatal_stop);
    EXPECT_THROW(game::strtoul(0x1192ce), bztest::fatal_stop);
}

TEST(NumberParsing, StrtoulStrtolAndAtoiFollowTheirRules) {
    struct fixed_case {
        std::string text;
        uint32_t base;
    };
    std::vector<fixed_case> cases = {
        {"  -12", 10}, {"12abc", 10}, {"012", 10}, {"0x1A", 10}, {"-2147483648", 10}, {"2147483648", 10},
        {"4294967296", 10}, {"-1", 10}, {"0x", 16}, {"0x", 0}, {"017", 0}, {"0X1f", 0}, {"zz", 36},
        {"zz", 35}, {"z", 1}, {"12", 0xffffffff}, {"- 5", 10}, {"+-5", 10}, {"--5", 0}, {"-0x10", 0},
        {"+017", 0}, {"\xe9 7", 10}, {"ffffffff", 16}, {"100000000", 16}, {"99999999999999", 10},
        {"  +", 10}, {"", 10}, {"1010", 2}, {"12", 2}, {"777", 8}, {"8", 8}, {"Zz", 36 - 1}, {"0", 0},
        {"-2147483649", 10}, {"2147483647", 10}, {"\t\n42", 0}};
    rng r{12345};
    const char alphabet[] = " \t+-0123456789abcdefxXzZ\xe9";
    const uint32_t bases[] = {0, 2, 8, 10, 16, 35, 36, 7, 1};
    for (int k = 0; k < (sanitized() ? 150 : 600); k++) {
        std::string t;
        for (uint32_t n = r.next() % 12; n; n--) t += alphabet[r.next() % (sizeof alphabet - 1)];
        cases.push_back({t, bases[r.next() % 9]});
    }
    for (const module_pcs* m : MODULES) {
        SCOPED_TRACE(m->module);
        both_ways(*m, [&](std::vector<uint64_t>& seen) {
            uint32_t err_at = static_at(*m, ERRNO);
            for (auto& c : cases) {
                const std::string& t = c.text;
                poke_string(S1, t);
                parse_result want = ref_strtoul(t, 0, c.base, 0x5555);
                guest_wl(err_at, 0x5555);
                guest_wl(END_PTR, 0xdeadbeef);
                uint32_t v = call_c(m->strtoul, {S1, END_PTR, c.base});
                parse_result got{v, guest_rl(err_at), guest_rl(END_PTR) - S1};
                ASSERT_EQ(got, want) << "strtoul \"" << t << "\" base " << c.base << ": " << got.value << " "
                                     << got.err << " " << got.end;
                expect_kept(*m);

                want = ref_strtol(t, c.base);
                v = call_c(m->strtol, {S1, END_PTR, c.base});
                got = {v, guest_rl(err_at), guest_rl(END_PTR) - S1};
                ASSERT_EQ(got, want) << "strtol \"" << t << "\" base " << c.base << ": " << got.value << " "
                                     << got.err << " " << got.end;
                expect_kept(*m);
                // No end pointer: nothing is stored.
                guest_wl(0, 0x0badf00d);
                EXPECT_EQ(call_c(m->strtol, {S1, 0, c.base}), want.value);
                EXPECT_EQ(guest_rl(0), 0x0badf00du);
                if (c.base == 10) {
                    EXPECT_EQ(call_c(m->atoi, {S1}), want.value) << t;
                    EXPECT_EQ(cpu.a[7], bztest::STACK_TOP);
                }
                seen.push_back(uint64_t(v) << 32 | guest_rl(err_at));
            }
        });
    }
}

}  // namespace
