// Formatted output: a table of sprintf formats and flags, the floating-point conversions
// (and a differential check of them against the host's printf), precisions through "*",
// widths that wrap negative, printf's register slot, stream output with its error result,
// and padding wider than the text buffer.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "tests/stdio/stdio_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/printf_flags.h"

namespace {
using namespace stdiotest;
using bztest::call_c;

struct arg {
    std::vector<uint32_t> longs;
    arg(uint32_t v) : longs{v} {}                       // NOLINT: an integer argument
    arg(int v) : longs{uint32_t(v)} {}                  // NOLINT
    arg(double d) {                                     // NOLINT: a double, high long first
        uint64_t b;
        std::memcpy(&b, &d, 8);
        longs = {uint32_t(b >> 32), uint32_t(b)};
    }
};

// The module's data that the engine reads: the letter table, the two switch tables and
// the digit sets, as the disc holds them.
void place_format_tables() {
    for (int i = 0; i < 26; i++) guest_wl(st(pf::CONV_TABLE) + 4 * uint32_t(i), 0);
    struct { char letter; uint32_t routine; } conv[] = {{'c', pf::CONV_C}, {'s', pf::CONV_S}, {'d', pf::CONV_D},
                                                        {'u', pf::CONV_U}, {'o', pf::CONV_O}, {'x', pf::CONV_X},
                                                        {'e', pf::CONV_E}, {'f', pf::CONV_F}, {'g', pf::CONV_G}};
    for (auto& c : conv) guest_wl(st(pf::CONV_TABLE) + 4 * uint32_t(c.letter - 'a'), c.routine);
    for (int i = 0; i < 17; i++) guest_ww(pf::FLAG_TABLE + 2 * uint32_t(i), bztest::printf_flag_offset(i));
    for (int i = 0; i < 15; i++) {
        char letter = char('e' + i);
        uint32_t target = letter == 's' ? 0x1182aa : letter <= 'g' ? 0x11828c : 0x1182ae;
        guest_ww(pf::MODE_TABLE + 2 * uint32_t(i), uint16_t(target - pf::MODE_TABLE));
    }
    const char* upper = "0123456789ABCDEF";
    const char* lower = "0123456789abcdef";
    for (uint32_t i = 0; i < 16; i++) {
        guest_wb(pf::UPPER_DIGITS + i, uint8_t(upper[i]));
        guest_wb(pf::LOWER_DIGITS + i, uint8_t(lower[i]));
    }
}

// _T$DtoA's powers of ten as the disc holds them: 10^(16k) for k in -20..20 and 10^k for k
// in -17..17, entry 0 of each at its address.
void place_power_tables() {
    struct { uint32_t zero; int last, step; } tables[] = {{0x11ab62, 20, 16}, {0x11ac92, 17, 1}};
    for (auto& t : tables)
        for (int k = -t.last; k <= t.last; k++) {
            char text[16];
            std::snprintf(text, sizeof text, "1e%d", k * t.step);
            arg power(std::strtod(text, nullptr));
            guest_wl(t.zero + uint32_t(8 * k), power.longs[0]);
            guest_wl(t.zero + uint32_t(8 * k) + 4, power.longs[1]);
        }
}

template <class Body> long printf_both_ways(saves_guard& saves, Body body) {
    return bztest::both_ways_seen(
        [&] {
            prepare_streams(saves.dir);
            place_format_tables();
            place_power_tables();
        },
        body);
}

constexpr uint32_t OUT = 0x22000, FMT = 0x21800, STR1 = 0x21c00, STR2 = 0x21d00;

// sprintf(OUT, format, args...) through the guest; the text and the count.
std::pair<std::string, uint32_t> guest_sprintf(const std::string& format, std::initializer_list<arg> args) {
    bztest::poke_string(FMT, format);
    std::vector<uint32_t> stacked;
    for (const arg& a : args) stacked.insert(stacked.end(), a.longs.begin(), a.longs.end());
    guest_wl(OUT - 4, 0x55555555);
    for (size_t i = stacked.size(); i > 0; i--) guest_push32(stacked[i - 1]);
    uint32_t n = call_c(pf::SPRINTF, {OUT, FMT});
    cpu.a[7] += uint32_t(4 * stacked.size());
    std::string s;
    for (uint32_t a = OUT; guest_rb(a) || a < OUT + n; a++) s += char(guest_rb(a));
    return {s, n};
}

struct sprintf_case {
    const char* format;
    std::initializer_list<arg> args;
    std::string want;
};
// Each case through sprintf: its text and count; the counts are what the run saw.
template <size_t N> void check_cases(const sprintf_case (&cases)[N], std::vector<uint64_t>& seen) {
    for (const sprintf_case& c : cases) {
        SCOPED_TRACE(c.format);
        auto [text, n] = guest_sprintf(c.format, c.args);
        EXPECT_EQ(text, c.want);
        EXPECT_EQ(n, c.want.size());
        seen.push_back(n);
    }
}

// One floating conversion of one value and the text it gives.
struct float_row {
    std::string format;
    double value;
    std::string want;
};
// Each row through sprintf, straight and yielding: its text and count. The number of yields.
long check_float_rows(saves_guard& saves, const std::vector<float_row>& rows) {
    return printf_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        for (const float_row& r : rows) {
            auto [text, n] = guest_sprintf(r.format, {r.value});
            EXPECT_EQ(text, r.want) << r.format << " of " << std::hexfloat << r.value;
            EXPECT_EQ(n, r.want.size()) << r.format;
            seen.push_back(n);
        }
        expect_kept(GAME);
    });
}

TEST(Printf, SprintfFormatsAndFlags) {
    saves_guard saves;
    const sprintf_case cases[] = {
        {"%d|%5d|%-5d|", {42, 42, 42}, "42|   42|42   |"},
        {"%05d", {-42}, "00-42"},  // the zeros go in front of the sign
        {"%#x %#X %#o %x", {255, 255, 8, 0}, "0xff 0XFF 010 0"},
        {"%.3s|%8.3s", {STR1, STR1}, "abc|     abc"},
        {"%+d % d %+u", {5, 5, 5}, "+5  5 +5"},
        {"%ld %hd %D", {7, 7, 7}, "7 7 7"},
        {"%5%", {}, "    %"},
        {"%d %d %u", {int32_t(0x80000000), -1, 0xffffffffu}, "-2147483648 -1 4294967295"},
        {"%x %X %o", {0xdeadbeefu, 0xabcu, 0xffffffffu}, "deadbeef ABC 37777777777"},
        {"%c%c%-3c|", {'a', 0x142, 'z'}, "aBz  |"},
        {"%*d|%-*d|%*d|", {6, 12, 4, 3, -4, 9}, "    12|3   |9|"},  // a negative width: no padding
        {"%.*s|%.0s|", {2, STR1, STR1}, "ab||"},
        {"%.*s|", {-1, STR1}, "abcdef|"},   // a negative precision cuts nothing
        // Digits past 2^31 make a negative precision, compared signed: it cuts to nothing.
        {"%.2147483648s|%.4294967295s|%.2147483647s|", {STR1, STR1, STR1}, "||abcdef|"},
        {"%10.4d|%.2x", {42, 255}, "        42|ff"},  // integers ignore the precision
        {"%q|%-3Q|", {}, "q|q  |"},         // no routine: the (lowered) character itself
        {"%s and %s", {STR1, STR2}, "abcdef and "},
        {"plain text", {}, "plain text"},
        {"", {}, ""},
    };
    long yields = printf_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        bztest::poke_string(STR1, "abcdef");
        bztest::poke_string(STR2, "");
        check_cases(cases, seen);
        // A % at the end outputs a NUL, counted.
        auto [text, n] = guest_sprintf("abc%", {});
        EXPECT_EQ(n, 4u);
        EXPECT_EQ(guest_bytes(OUT, 5), std::string("abc\0\0", 5));
        expect_kept(GAME);
    });
    EXPECT_GT(yields, 0);
}

TEST(Printf, FloatingPointConversions) {
    saves_guard saves;
    const sprintf_case cases[] = {
        {"%f", {3.14159}, "3.141590"},
        {"%.0f|%#.0f", {2.0, 2.0}, "2|2."},
        {"%f", {0.001}, "0.001000"},
        {"%f", {-0.0}, "-0.000000"},
        {"%.2f|%.1f|%.3f", {2.675, 0.05, 999.9996}, "2.67|0.1|1000.000"},
        {"%8.2f|%-8.2f|%+.1f|% .1f", {3.14159, 3.14159, 2.5, 2.5}, "    3.14|3.14    |+2.5| 2.5"},
        {"%f", {123456789012345678.0}, "123456789012346000.000000"},  // 15 digits, then zeros
        {"%e|%E|%.0e", {12345.678, 12345.678, 5.0}, "1.234568e+04|1.234568E+04|5.e+00"},
        {"%e|%e", {1e-100, 1.5e300}, "1.000000e-100|1.500000e+300"},
        {"%.3e|%e|%.2e", {9.9994, 0.0, 0.125}, "9.999e+00|0.000000e+00|1.25e-01"},
        {"%g|%g|%g|%g", {0.0001, 0.00001, 123456.0, 1234567.0}, "0.0001|1e-05|123456|1.23457e+06"},
        {"%#g|%.0g|%.1g|%G", {1.5, 25.0, 25.0, 1e-10}, "1.500000|3e+01|3e+01|1E-10"},
        {"%g|%g|%.3g", {100.0, 0.5, 3.14159}, "100|0.5|3.14"},
        {"%010.3f|%-+9.2e|", {-3.14159, 31.4159}, "0000-3.142|+3.14e+01|"},
    };
    printf_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        check_cases(cases, seen);
        expect_kept(GAME);
    });
}

// A value below the precision has no digits: the text is the zeros of its places alone,
// never bytes the buffer held before (one conversion a case, on a buffer of markers), and
// never the 1 that _T$DtoA leaves when its scaling of such a value rounds to 10.
TEST(Printf, FixedValuesBelowThePrecisionAreZerosOnly) {
    saves_guard saves;
    const double below_1e_minus_4 = std::nextafter(1e-4, 0.0);
    const sprintf_case cases[] = {
        {"%f", {1e-20}, "0.000000"},
        {"%f", {1e-81}, "0.000000"},
        {"%.1f", {1e-305}, "0.0"},
        {"%.0f", {below_1e_minus_4}, "0"},
        {"%#.0f", {below_1e_minus_4}, "0."},
        {"%+.3f", {-1e-20}, "-0.000"},
        {"%.2f", {0.0001}, "0.00"},
        {"%.6f", {1e-8}, "0.000000"},
        {"%.3f", {1e-30}, "0.000"},
        {"%.0f", {1e-30}, "0"},
        {"%#.0f", {1e-30}, "0."},
        {"%+.2f", {0.0001}, "+0.00"},
        {"% .2f", {0.0001}, " 0.00"},
        {"%.2f", {-0.0001}, "-0.00"},
        {"[%7.2f]", {1e-300}, "[   0.00]"},
        {"%.2f", {0.004}, "0.00"},  // no digit, one leading zero per place and the units
        {"%.2f", {0.005}, "0.01"},  // rounded up into the last place
    };
    printf_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        for (const sprintf_case& c : cases) {
            for (uint32_t i = 0; i < pf::BUF_SIZE; i++) guest_wb(st(pf::BUF) + i, '#');
            const sprintf_case one[] = {c};
            check_cases(one, seen);
        }
        expect_kept(GAME);
    });
}

// Rounding that carries into a new leading digit (9.96 at two digits is 10): the text holds
// the digits the precision asks for and the exponent after the carry, at every precision
// from 0 to 17, for values just below and just above each carry. The host's printf is the
// reference but for the rows where this printf's own rules differ, which say why.
TEST(Printf, CarriesKeepThePrecisionsDigits) {
    saves_guard saves;
    std::vector<float_row> rows;
    auto as_host = [&](const std::string& format, double v) {
        char text[64];
        std::snprintf(text, sizeof text, format.c_str(), v);
        std::string want = text;
        if (format == "%.0e") want.insert(1, ".");  // here the point follows the first digit even alone
        rows.push_back({format, v, want});
    };
    // 0.99...9d x 10^k with n nines: at n significant digits it carries into 10^k when d is 6
    // and stays below when d is 4.
    auto nines = [](int n, char d, int k) {
        std::string text = "0." + std::string(size_t(n), '9') + d + "e" + std::to_string(k);
        return std::strtod(text.c_str(), nullptr);
    };
    // _T$DtoA's scaling takes the double below 10^-5 for 10^-5 exactly, so its digits carry at
    // every precision; from 16 significant digits on the host's exact digits no longer do.
    const double below_1e_minus_5 = std::nextafter(1e-5, 0.0);
    for (int p = 0; p <= 17; p++) {
        const std::string prec = std::to_string(p), e = "%." + prec + "e", g = "%." + prec + "g",
                          alt_g = "%#." + prec + "g";
        const int e_digits = p + 1, g_digits = std::max(p, 1);
        // A double comes close enough to a power of ten to carry at 15 significant digits at most.
        for (char d : {'4', '6'}) {
            if (e_digits <= 15)
                for (int k : {1, 6, -3}) as_host(e, nines(e_digits, d, k));
            if (g_digits <= 15) {
                for (int k : {-1, g_digits}) as_host(g, nines(g_digits, d, k));  // fixed; fixed to exponential
                for (int k : {-1, -5}) as_host(alt_g, nines(g_digits, d, k));    // fixed below 1; exponential
            }
        }
        // Between 1 and 10 _T$DtoA's digits are exact: the double below 10 carries up to 15 digits.
        as_host(e, std::nextafter(10.0, 0.0));
        as_host(g, std::nextafter(10.0, 0.0));
        if (e_digits <= 15) {
            as_host(e, below_1e_minus_5);
        } else {
            rows.push_back({e, below_1e_minus_5, "1." + std::string(size_t(p), '0') + "e-05"});
        }
        if (g_digits <= 15) {
            as_host(g, below_1e_minus_5);
            as_host(alt_g, below_1e_minus_5);
        } else {
            rows.push_back({g, below_1e_minus_5, "1e-05"});
            rows.push_back({alt_g, below_1e_minus_5, "1." + std::string(size_t(p - 1), '0') + "e-05"});
        }
    }
    // The examples that showed the fault.
    as_host("%.3e", 999999.6);
    as_host("%.1e", 9.96);
    as_host("%.4e", 0.000999996);
    // A carry that moves %#g into exponential style keeps the zeros the precision asks for
    // (this host's printf drops them); in fixed style the precision's digits follow the point.
    rows.push_back({"%#.3g", 999.6, "1.00e+03"});
    rows.push_back({"%#.6g", 999999.6, "1.00000e+06"});
    rows.push_back({"%#.3g", 999.4, "999.000"});
    rows.push_back({"%#.3g", 99.96, "100.000"});
    // %f carries, at most 15 significant digits.
    for (auto [format, v] : {std::pair{"%.0f", 9.6}, {"%.0f", 9.4}, {"%#.0f", 99.6}, {"%.1f", 0.96}, {"%.2f", 99.996},
                             {"%.2f", 99.994}, {"%.3f", 999.9996}, {"%.4f", 0.00009996}, {"%.10f", 0.99999999996},
                             {"%.5f", 9999999999.999996}})
        as_host(format, v);
    EXPECT_GT(check_float_rows(saves, rows), 0);
}

// The host's printf text of one floating conversion (flags "#", "+" and " " only, no width),
// with this printf's own rules: at most 15 significant digits for %f, the digits after
// them zeros; the point after the first digit of %.0e; %#g in fixed style keeps the
// precision's digits after the point.
std::string host_float_text(const std::string& flags, int precision, char conversion, double v) {
    const std::string format = "%" + flags + (precision < 0 ? "" : "." + std::to_string(precision)) + conversion;
    char text[700];
    std::snprintf(text, sizeof text, format.c_str(), v);
    std::string s = text;
    const bool alt = flags.find('#') != std::string::npos;
    const char c = char(std::tolower(conversion));
    if (c == 'e' && precision == 0 && s.find('.') == std::string::npos)
        s.insert(s.find_first_of("0123456789") + 1, ".");
    if (c == 'g' && alt && s.find_first_of("eE") == std::string::npos) {
        const int significant = precision < 0 ? 6 : std::max(precision, 1);
        std::snprintf(text, sizeof text, "%.*e", significant - 1, v);
        const int x = std::atoi(std::strchr(text, 'e') + 1);
        if (x >= 0) s += std::string(size_t(x + 1), '0');
    }
    const size_t first = s.find_first_of("123456789");
    if (c != 'f' || first == std::string::npos ||
        std::count_if(s.begin() + long(first), s.end(), [](char d) { return d >= '0' && d <= '9'; }) <= 15)
        return s;
    // The value's first 15 significant digits, then zeros up to the units and the places.
    std::snprintf(text, sizeof text, "%.14e", std::fabs(v));
    std::string digits;
    for (const char* d = text; *d != 'e'; d++)
        if (*d != '.') digits += *d;
    const int x = std::atoi(std::strchr(text, 'e') + 1);
    const int places = precision < 0 ? 6 : precision;
    std::string whole = x < 0 ? "0" : "", fraction = x < 0 ? std::string(size_t(-x - 1), '0') : "";
    for (int i = 0; i < 15; i++) (i <= x ? whole : fraction) += digits[size_t(i)];
    if (x >= 15) whole += std::string(size_t(x - 14), '0');
    fraction.resize(size_t(places), '0');
    return s.substr(0, s.find_first_of("0123456789")) + whole + (places || alt ? "." : "") + fraction;
}

// A differential check of e, f and g (and E and G) against the host's printf, over flags,
// widths, precisions and values of every magnitude; the values have no ties (this printf
// rounds them up) and the digits asked for stay within what a double holds. The flag 0
// pads in front of the whole text, sign included.
TEST(Printf, FloatingConversionsAgreeWithTheHostsPrintf) {
    saves_guard saves;
    const char* const flag_sets[] = {"", "#", "+", " ", "-", "0", "+0", "#0", "-#", " #"};
    const double values[] = {0.0, -0.0, 1.0, 0.001, -0.001, 0.0001, 0.0001234, 0.000123456, 0.00012, 0.000999,
                             0.00001, 0.00999, 0.0999, 0.3, 0.07, 3.14159, -2.71828, 42.0, 98765.4321, 123456.0,
                             1234567.0, 1e-10, 1e10, 1e15, 1e16, 123456789012345678.0, 6.02214076e23, 1.6e-19,
                             1e100, 1e-100, 2e300, 1e-300, 1e-20, std::nextafter(1e-4, 0.0)};
    std::vector<float_row> rows;
    for (char conversion : {'e', 'f', 'g', 'E', 'G'})
        for (const char* flags : flag_sets)
            for (int width : {0, 14})
                for (int precision : {-1, 0, 1, 2, 3, 4, 5, 6, 8, 10, 12, 14, 20}) {
                    if (precision == 20 && conversion != 'f') continue;  // more digits than a double holds
                    const std::string f = flags;
                    std::string plain;  // the flags the host is given: no pad character, no side
                    std::copy_if(f.begin(), f.end(), std::back_inserter(plain),
                                 [](char c) { return c != '0' && c != '-'; });
                    std::string format = "%" + f + (width ? std::to_string(width) : "") +
                                         (precision < 0 ? "" : "." + std::to_string(precision)) + conversion;
                    for (double v : values) {
                        std::string want = host_float_text(plain, precision, conversion, v);
                        if (want.size() < size_t(width)) {
                            const char pad_char = f.find('0') != std::string::npos ? '0' : ' ';
                            const std::string pad(size_t(width) - want.size(), pad_char);
                            want = f.find('-') != std::string::npos ? want + pad : pad + want;
                        }
                        rows.push_back({format, v, want});
                    }
                }
    check_float_rows(saves, rows);
}

// %f of every power of ten a double holds and of the double below each, against the host's
// printf: a value below the last place has no digits, also where _T$DtoA's scaling rounds it
// to 10 and leaves a 1 (1e-20, the double below 1e-4), and a carry into a new leading digit
// ends at the last place (%.2f of the double below 100 is 100.00).
TEST(Printf, FixedPowersOfTenAgreeWithTheHostsPrintf) {
    saves_guard saves;
    std::vector<float_row> rows;
    for (int k = -323; k <= 308; k++) {
        const double power = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
        for (double v : {power, std::nextafter(power, 0.0)})
            for (const char* flags : {"", "#"})
                for (int precision : {0, 1, 2, 6, 20})
                    rows.push_back({std::string("%") + flags + "." + std::to_string(precision) + "f", v,
                                    host_float_text(flags, precision, 'f', v)});
    }
    check_float_rows(saves, rows);
}

// The guest memory around `at` (64 KB before it, 128 KB after) but for the `size` bytes
// from it: what a call may not write.
std::vector<uint8_t> around(uint32_t at, uint32_t size) {
    std::vector<uint8_t> bytes(cpu.mem + at - 0x10000, cpu.mem + at + 0x20000);
    std::fill(bytes.begin() + 0x10000, bytes.begin() + 0x10000 + size, 0);
    return bytes;
}
// Around the text buffer, but for the buffer and the engine's statics behind it.
std::vector<uint8_t> around_text_buffer() { return around(st(pf::BUF), pf::DVAL + 8 - pf::BUF); }

// A precision through "*": a negative one is no precision, as in C; one the buffer cannot
// hold is cut to what fits (504 digits after the point of %e, 504 significant digits of %g,
// 504 places of %f, fewer where a large value's integer digits take the room), and nothing
// around the buffer changes.
TEST(Printf, StarPrecisionsStayInsideTheTextBuffer) {
    saves_guard saves;
    struct row {
        std::string format;
        int32_t precision;
        arg value;
        std::string want;
    };
    std::vector<row> rows;
    struct conversion {
        std::string flags;
        char letter;
        double value;
    };
    const conversion negative[] = {{"", 'e', 1.5}, {"+", 'E', -0.0001234}, {"", 'f', 2.25}, {" ", 'f', 1e-5},
                                   {"", 'g', 0.0001234}, {"#", 'g', 1.5}, {"", 'g', 1e-5}};
    for (int32_t p : {-1, -3, -65535, INT32_MIN})
        for (const conversion& c : negative)
            rows.push_back(
                {"%" + c.flags + ".*" + c.letter, p, c.value, host_float_text(c.flags, -1, c.letter, c.value)});
    const auto zeros = [](size_t n) { return std::string(n, '0'); };
    for (int32_t p : {505, 65535, 65536, 1000000, INT32_MAX}) {
        rows.push_back({"%.*e", p, 1.5, "1.5" + zeros(503) + "e+00"});
        rows.push_back({"%.*e", p, -1.5e-300, "-1.5" + zeros(503) + "e-300"});  // all 512 bytes
        rows.push_back({"%.*E", p, -1e308, "-1." + zeros(504) + "E+308"});
        rows.push_back({"%.*f", p, 0.5, "0.5" + zeros(503)});
        rows.push_back({"%.*f", p, -1.5e-300, "-0." + zeros(299) + "15" + zeros(203)});
        rows.push_back({"%.*f", p, -1e308, "-1" + zeros(308) + "." + zeros(201)});
        rows.push_back({"%.*f", p, 1e308, "1" + zeros(308) + "." + zeros(202)});
        rows.push_back({"%.*g", p, 1.5, "1.5"});
        rows.push_back({"%.*g", p, 1e300, "1" + zeros(300)});
        rows.push_back({"%#.*g", p, 1.5, "1.5" + zeros(503)});
        rows.push_back({"%#.*g", p, -1e308, "-1" + zeros(308) + "." + zeros(201)});
        rows.push_back({"%#.*g", p, -1.5e-300, "-1.5" + zeros(502) + "e-300"});
        rows.push_back({"%.*s", p, STR1, "abcdef"});
        rows.push_back({"%.*d", p, 42, "42"});
    }
    // A precision that fits is kept, at the limit too.
    rows.push_back({"%.*e", 504, 1.5, "1.5" + zeros(503) + "e+00"});
    rows.push_back({"%.*f", 300, 1.0, "1." + zeros(300)});
    for (int32_t p : {-1, -7}) {
        rows.push_back({"%.*s|", p, STR1, "abcdef|"});
        rows.push_back({"%.*d|", p, 42, "42|"});
    }
    long yields = printf_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        bztest::poke_string(STR1, "abcdef");
        for (const row& r : rows) {
            const std::vector<uint8_t> around = around_text_buffer();
            auto [text, n] = guest_sprintf(r.format, {r.precision, r.value});
            EXPECT_EQ(text, r.want) << r.format << " with " << r.precision;
            EXPECT_TRUE(around_text_buffer() == around) << r.format << " with " << r.precision;
            seen.push_back(n);
        }
        expect_kept(GAME);
    });
    EXPECT_GT(yields, 0);
}

// A width of -2^31, through "*" or through digits that wrap, pads nothing, left-justified or
// not, as every negative width: into a string, where nothing around the text changes, and
// into a stream.
TEST(Printf, WidthsThatWrapNegativePadNothing) {
    saves_guard saves;
    const sprintf_case cases[] = {
        {"%-*d|", {INT32_MIN, 42}, "42|"},
        {"%*d|", {INT32_MIN, 42}, "42|"},
        {"%-*s|", {INT32_MIN + 1, STR1}, "abcdef|"},
        {"%-*c|", {INT32_MIN, 'z'}, "z|"},
        {"%-*.2f|", {INT32_MIN, 3.25}, "3.25|"},
        {"%-2147483648d|", {42}, "42|"},
        {"%-2147483649x|", {255}, "ff|"},
        {"%2147483648u|", {7}, "7|"},
    };
    long yields = printf_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        bztest::poke_string(STR1, "abcdef");
        for (const sprintf_case& c : cases) {
            SCOPED_TRACE(c.format);
            bztest::poke_string(FMT, c.format);
            guest_wl(OUT - 4, 0x55555555);
            const std::vector<uint8_t> before = around(OUT, uint32_t(c.want.size()) + 1);
            auto [text, n] = guest_sprintf(c.format, c.args);
            EXPECT_EQ(text, c.want);
            EXPECT_EQ(n, c.want.size());
            EXPECT_TRUE(around(OUT, uint32_t(c.want.size()) + 1) == before);
            seen.push_back(n);
        }
        // A literal before the conversion: the stream's pad pieces would be that long.
        uint32_t f = open_file("/nvr/wrap", "w");
        for (const char* format : {"w%*d|", "w%-*d|", "w%-2147483648d|"}) {
            const bool star = std::strchr(format, '*');
            bztest::poke_string(FMT, format);
            guest_push32(42);
            if (star) guest_push32(uint32_t(INT32_MIN));
            EXPECT_EQ(call_c(pf::FPRINTF, {f, FMT}), 4u) << format;
            cpu.a[7] += star ? 8 : 4;
        }
        call_c(FCLOSE, {f});
        EXPECT_EQ(host_file(saves.dir, "wrap"), "w42|w42|w42|");
        expect_kept(GAME);
    });
    EXPECT_GT(yields, 0);
}

TEST(Printf, PrintfTakesTheRegisterSlotFirstExceptForDoubles) {
    saves_guard saves;
    bztest::log_capture log;
    printf_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        // %c from the saved D1, then %d from the stack.
        bztest::poke_string(FMT, "[%c%d]\r");
        guest_push32(7);
        uint32_t n = call_c(pf::PRINTF, {FMT, 'Q'});
        cpu.a[7] += 4;
        EXPECT_EQ(n, 5u);
        // A double first: the slot is skipped and the double read from the stack.
        bztest::poke_string(FMT, "(%.1f,%d)\r");
        arg d(1.5);
        guest_push32(9);
        guest_push32(d.longs[1]);
        guest_push32(d.longs[0]);
        n = call_c(pf::PRINTF, {FMT, 0x12345678});
        cpu.a[7] += 12;
        EXPECT_EQ(n, 8u);
        seen.push_back(n);
    });
    EXPECT_TRUE(log.contains("[console] [Q7]"));
    EXPECT_TRUE(log.contains("[console] (1.5,9)"));
}

TEST(Printf, FprintfToAStreamAndItsErrorResult) {
    saves_guard saves;
    printf_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        uint32_t f = open_file("/nvr/log", "w");
        bztest::poke_string(FMT, "%s=%-4d|\r");
        bztest::poke_string(STR1, "lives");
        guest_push32(3);
        guest_push32(STR1);
        EXPECT_EQ(call_c(pf::FPRINTF, {f, FMT}), 12u);
        cpu.a[7] += 8;
        EXPECT_EQ(host_file(saves.dir, "log"), "lives=3   |\r");
        // A stream in error: -1 although characters were counted.
        guest_ww(f + F_FLAGS, uint16_t(flags(f) | FL_ERROR));
        bztest::poke_string(FMT, "more");
        EXPECT_EQ(call_c(pf::FPRINTF, {f, FMT}), 0xffffffffu);
        seen.push_back(f);
    });
}

TEST(Printf, PaddingWiderThanTheTextBufferStaysInsideIt) {
    saves_guard saves;
    printf_both_ways(saves, [&](std::vector<uint64_t>& seen) {
        uint32_t f = open_file("/nvr/wide", "w");
        guest_ww(f + F_FLAGS, uint16_t(flags(f) | FL_BLOCK));  // no line cuts
        bztest::poke_string(STR1, "end");
        // The record after the buffer's statics: nothing may write it.
        uint32_t next_record = record(4);
        for (uint32_t i = 0; i < FILE_SIZE; i++) guest_wb(next_record + i, uint8_t(0x40 + i));
        struct { const char* format; uint32_t value; std::string want; } cases[] = {
            {"%700d|", 42, std::string(698, ' ') + "42|"},
            {"%-600d|", 7, "7" + std::string(599, ' ') + "|"},
            {"%0530s|", STR1, std::string(527, '0') + "end|"},
            {"%-1100s|", STR1, "end" + std::string(1097, ' ') + "|"},
        };
        std::string all;
        for (auto& c : cases) {
            bztest::poke_string(FMT, c.format);
            guest_push32(c.value);
            EXPECT_EQ(call_c(pf::FPRINTF, {f, FMT}), uint32_t(c.want.size())) << c.format;
            cpu.a[7] += 4;
            all += c.want;
        }
        call_c(FCLOSE, {f});
        EXPECT_EQ(host_file(saves.dir, "wide"), all);
        for (uint32_t i = 0; i < FILE_SIZE; i++) EXPECT_EQ(guest_rb(next_record + i), 0x40 + i) << i;
        // The string output pads in the destination and has no limit.
        auto [text, n] = guest_sprintf("%900d", {1});
        EXPECT_EQ(text, std::string(899, ' ') + "1");
        seen.push_back(n);
    });
}

}  // namespace
