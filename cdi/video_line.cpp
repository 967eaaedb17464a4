// Line decoding by coding method, plane mixing and the studio-to-full-range conversion.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "cdi/video.h"
#include "runtime/cpu.h"

plane_line plane_lines[2];

namespace {

constexpr int PAIRS = FRAME_WIDTH / 2;  // source pixels per line

constexpr int32_t dyuv_delta[16] = {0, 1, 4, 9, 16, 27, 44, 79, 128, 177, 212, 229, 240, 247, 252, 255};

// Whether every output pixel pair of a plane line holds one colour and one transparency
// bit; then the mixer works a pair at a time.
bool line_paired[2] = {true, true};

// Plane A's VSR before its decode of the current line: RGB555 on plane B takes its high
// bytes from there.
uint32_t plane_a_line_vsr;
bool plane_a_line_vsr_set;

// The YUV conversion by table; the same results as the arithmetic, checked for every input.
struct tables {
    int16_t u_to_b[256];      // (U - 128) x 1733 / 1000
    int16_t v_to_r[256];      // (V - 128) x 1371 / 1000
    // G = (1000 Y - 299 R - 114 B) / 587 = Y - K / 587 with K = 299 (R - Y) + 114 (B - Y);
    // where that is negative it clamps to 0 either way, so Y - ceil(K / 587) serves.
    int16_t g_drop[65536];    // by U << 8 | V
    uint8_t clamp[768];       // by value + 256
    tables() {
        for (int i = 0; i < 256; i++) {
            u_to_b[i] = int16_t((i - 128) * 1733 / 1000);
            v_to_r[i] = int16_t((i - 128) * 1371 / 1000);
        }
        for (int u = 0; u < 256; u++)
            for (int v = 0; v < 256; v++) {
                int k = 299 * v_to_r[v] + 114 * u_to_b[u];
                g_drop[u << 8 | v] = int16_t(k >= 0 ? (k + 586) / 587 : -(-k / 587));
            }
        for (int i = 0; i < 768; i++) clamp[i] = uint8_t(i < 256 ? 0 : i > 511 ? 255 : i - 256);
    }
};
const tables tab;

// The source bytes of a line: straight from guest memory when they do not wrap.
const uint8_t* source(uint32_t addr, size_t n, uint8_t* scratch) {
    if (guest_span_ok(addr, n)) return guest_ptr(addr);
    guest_read_block(addr, scratch, n);
    return scratch;
}

inline void put_pair(uint32_t* px, int i, uint32_t c) {
    px[2 * i] = c;
    px[2 * i + 1] = c;
}

// Returns the address after the codes read.
uint32_t decode_run_length(plane_line& L, uint32_t addr, uint32_t coding, uint32_t m, bool& paired) {
    const uint32_t* clut = video_registers.clut;
    bool rl3 = coding == 11;
    int pairs = 0;
    for (int codes = 0; codes < 2000 && pairs < PAIRS; codes++) {
        uint32_t b = guest_rb(addr);
        int n = 1;
        if (b & 0x80) {
            n = guest_rb(addr + 1);
            addr += 2;
            if (n == 0) n = PAIRS - pairs;
        } else {
            addr += 1;
        }
        if (n > PAIRS - pairs) n = PAIRS - pairs;
        if (rl3) {
            uint32_t c0 = clut[((b >> 4) & 7) + m], c1 = clut[(b & 7) + m];
            if (c0 != c1) paired = false;
            for (int k = 0; k < n; k++, pairs++) {
                L.pixel[2 * pairs] = c0;
                L.pixel[2 * pairs + 1] = c1;
            }
        } else {
            uint32_t c = clut[(b & 0x7F) + m];
            for (int k = 0; k < n; k++, pairs++) put_pair(L.pixel, pairs, c);
        }
    }
    return addr;
}

// Where a run-length line's codes end, read without drawing. Every code fills at least one
// pair, so a line has at most 384 codes of at most two bytes each.
uint32_t run_length_end(uint32_t addr) {
    uint8_t scratch[2 * PAIRS + 16];  // room for the last sixteen-byte look
    const uint8_t* p = source(addr, sizeof scratch, scratch);
    int pairs = 0;
    uint32_t at = 0;
    for (;;) {
        // The one-byte codes (bit 7 clear) before the next two-byte one, sixteen at a look.
        uint32_t two = uint32_t(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at))));
        int ones = two ? std::countr_zero(two) : 16;
        if (ones >= PAIRS - pairs) return addr + at + uint32_t(PAIRS - pairs);
        pairs += ones;
        at += uint32_t(ones);
        if (ones == 16) continue;
        int n = p[at + 1];
        at += 2;
        pairs += n == 0 ? PAIRS - pairs : n;
        if (pairs >= PAIRS) return addr + at;
    }
}

// The bytes a line of this coding reads, run-length lines aside.
uint32_t line_bytes(uint32_t coding, uint32_t ddr) {
    switch (coding) {
    case 1:
    case 3:
    case 4:
    case 5:
        return PAIRS;
    case 11:
        return (ddr & 0x300) == 0x100 ? PAIRS : PAIRS / 2;
    default:
        return 0;
    }
}

inline uint32_t plane_coding(int plane) {
    return plane == 0 ? video_registers.icm & 0xF : (video_registers.icm >> 8) & 0xF;
}

// What plane A's line adds to its VSR to read through the remap window; tested once, at the
// start of the line.
uint32_t remap_offset(int plane, const plane_registers& r) {
    if (plane != 0 || vsr_remap.length == 0 || (r.ddr & 3) == 2 || r.vsr - vsr_remap.source >= vsr_remap.length)
        return 0;
    return vsr_remap.target - vsr_remap.source;
}

// Where a plane's next line reads and how many bytes: the VSR moves by as many.
struct line_read {
    uint32_t addr, bytes;
};
line_read next_line_read(int plane) {
    const plane_registers& r = video_registers.plane[plane];
    uint32_t coding = plane_coding(plane);
    if (coding == 0) return {r.vsr, 0};
    if ((r.ddr & 3) == 2) return {r.vsr, run_length_end(r.vsr) - r.vsr};
    return {r.vsr + remap_offset(plane, r), line_bytes(coding, r.ddr)};
}

inline uint32_t yuv(int y, int u, int v) {
    y &= 0xFF;
    u &= 0xFF;
    v &= 0xFF;
    const uint8_t* c = tab.clamp + 256;
    return uint32_t(c[y + tab.v_to_r[v]]) << 16 | uint32_t(c[y - tab.g_drop[u << 8 | v]]) << 8 | c[y + tab.u_to_b[u]];
}

void decode_dyuv(plane_line& L, const uint8_t* src, uint32_t start) {
    // Both Y steps of a byte pair at once keep the chain from pair to pair short.
    static const auto y_pair = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; i++) t[size_t(i)] = uint8_t(dyuv_delta[i >> 4] + dyuv_delta[i & 15]);
        return t;
    }();
    uint8_t y = uint8_t(start >> 16), u = uint8_t(start >> 8), v = uint8_t(start);
    for (int k = 0; k < PAIRS / 2; k++) {
        uint32_t b0 = src[2 * k], b1 = src[2 * k + 1];
        uint8_t u2 = uint8_t(u + dyuv_delta[b0 >> 4]);
        uint8_t v2 = uint8_t(v + dyuv_delta[b1 >> 4]);
        uint8_t ya = uint8_t(y + dyuv_delta[b0 & 0xF]);
        uint8_t yb = uint8_t(y + y_pair[(b0 & 0xF) << 4 | (b1 & 0xF)]);
        put_pair(L.pixel, 2 * k, yuv(ya, (u + u2) >> 1, (v + v2) >> 1));
        put_pair(L.pixel, 2 * k + 1, yuv(yb, u2, v2));
        u = u2;
        v = v2;
        y = yb;
    }
}

}  // namespace

uint32_t yuv_to_rgb(int y, int u, int v) { return yuv(y, u, v); }

void video_decode_line(int plane) {
    const video_register_file& regs = video_registers;
    plane_registers& r = video_registers.plane[plane];
    plane_line& L = plane_lines[plane];
    uint32_t coding = plane_coding(plane);
    L.coding = coding;
    bool rl = (r.ddr & 3) == 2;

    uint32_t g = remap_offset(plane, r);
    if (plane == 0) {
        plane_a_line_vsr = r.vsr;
        plane_a_line_vsr_set = true;
    }
    uint32_t addr = r.vsr + g;
    std::memset(L.transparency, 0, sizeof L.transparency);
    if (coding == 0) return;

    uint32_t m = 0;
    if ((coding == 3 || coding == 11) && plane == 1) m = 128;
    if (coding == 4 && (regs.icm & (1u << 22))) m = 128;

    const uint32_t* clut = regs.clut;
    uint8_t scratch[FRAME_WIDTH];
    bool paired = true;
    if (rl) {
        // Every code fills at least one pair, so the codes always reach the end of the line.
        addr = decode_run_length(L, addr, coding, m, paired);
    } else if (coding == 1 && plane == 0) {  // CLUT8
        const uint8_t* s = source(addr, PAIRS, scratch);
        for (int i = 0; i < PAIRS; i++) put_pair(L.pixel, i, clut[s[i]]);
    } else if (coding == 1) {  // RGB555: low bytes here, high bytes from plane A's memory
        uint32_t hi_addr = plane_a_line_vsr_set ? plane_a_line_vsr : regs.plane[0].vsr;
        const uint8_t* lo = source(addr, PAIRS, scratch);
        uint8_t hi_scratch[PAIRS];
        const uint8_t* hi = source(hi_addr, PAIRS, hi_scratch);
        for (int i = 0; i < PAIRS; i++) {
            uint32_t h = hi[i], l = lo[i];
            uint32_t c = ((h >> 2) & 31) << 19 | (((h << 8 | l) >> 5) & 31) << 11 | (l & 31) << 3;
            put_pair(L.pixel, i, c);
            L.transparency[2 * i] = L.transparency[2 * i + 1] = uint8_t(h >> 7);
        }
    } else if (coding == 3 || coding == 4) {  // CLUT7, CLUT77
        const uint8_t* s = source(addr, PAIRS, scratch);
        const uint32_t* c = clut + m;
        for (int i = 0; i < PAIRS; i++) put_pair(L.pixel, i, c[s[i] & 0x7F]);
    } else if (coding == 5) {  // DYUV
        decode_dyuv(L, source(addr, PAIRS, scratch), r.dyuv_start);
    } else if (coding == 11) {  // CLUT4
        const uint32_t* c = clut + m;
        if ((r.ddr & 0x300) == 0x100) {
            const uint8_t* s = source(addr, PAIRS, scratch);
            for (int i = 0; i < PAIRS; i++) {
                L.pixel[2 * i] = c[s[i] >> 4];
                L.pixel[2 * i + 1] = c[s[i] & 0xF];
            }
            paired = false;
        } else {
            const uint8_t* s = source(addr, PAIRS / 2, scratch);
            for (int k = 0; k < PAIRS / 2; k++) {
                put_pair(L.pixel, 2 * k, c[s[k] >> 4]);
                put_pair(L.pixel, 2 * k + 1, c[s[k] & 0xF]);
            }
        }
    } else {
        std::memset(L.pixel, 0, sizeof L.pixel);
    }
    if (!rl) addr += line_bytes(coding, r.ddr);
    line_paired[plane] = paired;
    r.vsr = addr - g;
    if (plane == 1) plane_a_line_vsr_set = false;
}

namespace {
// What decoding a line leaves behind but the pixels, the line reading `bytes` (as
// next_line_read gives them).
void skip_line(int plane, uint32_t bytes) {
    plane_registers& r = video_registers.plane[plane];
    uint32_t coding = plane_coding(plane);
    plane_lines[plane].coding = coding;
    if (plane == 0) {
        plane_a_line_vsr = r.vsr;
        plane_a_line_vsr_set = true;
    }
    if (coding == 0) return;
    r.vsr += bytes;
    if (plane == 1) plane_a_line_vsr_set = false;
}
}  // namespace

void video_skip_line(int plane) { skip_line(plane, next_line_read(plane).bytes); }

namespace {

// A stretch of the line over which region flags and weights stay the same.
struct segment {
    int start;
    uint32_t f0, f1, wa, wb;
};

// Region control entries that apply, in the order they apply: entry k of a list
// applies at the first x not below its X nor below where entry k-1 applied.
int region_segments(segment* seg, uint32_t wa, uint32_t wb) {
    const video_register_file& r = video_registers;
    struct event {
        int x, list;
        uint32_t entry;
    } ev[8];
    int nev = 0;
    bool two = (r.icm >> 19) & 1;
    for (int list = 0; list < (two ? 2 : 1); list++) {
        int from = two ? list * 4 : 0, to = two ? from + 4 : 8;
        int at = 0;
        for (int i = from; i < to; i++) {
            uint32_t e = r.region[i];
            if (((e >> 20) & 0xF) == 0) break;
            int x = int(e & 0x3FF);
            if (x < at) x = at;
            if (x >= FRAME_WIDTH) break;
            at = x;
            // Keep the order by x; list 0 goes first at the same x.
            int j = nev++;
            while (j > 0 && ev[j - 1].x > x) {
                ev[j] = ev[j - 1];
                j--;
            }
            ev[j] = {x, list, e};
        }
    }
    int n = 0;
    seg[n++] = {0, 0, 0, wa, wb};
    for (int i = 0; i < nev; i++) {
        segment s = seg[n - 1];
        uint32_t e = ev[i].entry, op = (e >> 20) & 0xF;
        if (op & 8) {
            bool second = two ? ev[i].list == 1 : ((e >> 16) & 1) != 0;
            (second ? s.f1 : s.f0) = op & 1;
        }
        if ((op & 6) == 4) s.wa = (e >> 10) & 0x3F;
        if ((op & 6) == 6) s.wb = (e >> 10) & 0x3F;
        s.start = ev[i].x;
        if (s.start == seg[n - 1].start)
            seg[n - 1] = s;
        else
            seg[n++] = s;
    }
    seg[n].start = FRAME_WIDTH;
    return n;
}

// Transparency by code for one stretch: indexed by key << 1 | bit.
void transparency_lut(uint32_t code, uint32_t f0, uint32_t f1, bool off, uint8_t lut[4]) {
    for (int i = 0; i < 4; i++) {
        bool key = i >> 1, bit = i & 1, t = false;
        switch (code) {
        case 0: t = true; break;
        case 1: t = key; break;
        case 2: t = bit; break;
        case 3: t = f0 == 1; break;
        case 4: t = f1 == 1; break;
        case 5: t = f0 == 1 || key; break;
        case 6: t = f1 == 1 || key; break;
        case 9: t = !key; break;
        case 10: t = !bit; break;
        case 11: t = f0 == 0; break;
        case 12: t = f1 == 0; break;
        case 13: t = f0 == 0 || !key; break;
        case 14: t = f1 == 0 || !key; break;
        default: t = false; break;  // 7, 8, 15
        }
        lut[i] = off || t;
    }
}

// The pixels a plane shows: mosaic holds the pixel at every multiple of 2 x factor.
const uint32_t* mosaic_pixels(int plane, uint32_t* held_line) {
    const plane_registers& r = video_registers.plane[plane];
    const uint32_t* px = plane_lines[plane].pixel;
    uint32_t f = r.mosaic_enable ? r.mosaic_factor : 1;
    if (f <= 1) return px;
    uint32_t held = 0;
    for (int x = 0; x < FRAME_WIDTH; x++) {
        if (((uint32_t(x) >> 1) % f) == 0 && (x & 1) == 0) held = px[x];
        held_line[x] = held;
    }
    return held_line;
}

// Four pixels a step: transparency by code, weighting, combination and the conversion to
// full range, all in 16-bit lanes (B, G, R and the unused top byte of each pixel).
struct mixer {
    __m128i rule_a[3], rule_b[3];  // K, B, C of transparent() for each plane
    __m128i key_a, nmask_a, key_b, nmask_b, backdrop;
    __m128i wa, wb;                // weights in every 16-bit lane
    bool wa_full, wb_full;         // weight 63: the component as it is
    bool overlay, b_front;

    static __m128i weigh(__m128i v, __m128i w) {
        // (c - 16) x W / 63 + 16, truncating toward zero: |n| / 63 by multiply-high.
        __m128i n = _mm_mullo_epi16(_mm_sub_epi16(v, _mm_set1_epi16(16)), w);
        __m128i sign = _mm_srai_epi16(n, 15);
        __m128i mag = _mm_sub_epi16(_mm_xor_si128(n, sign), sign);
        __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(mag, _mm_set1_epi16(int16_t(33289))), 5);
        return _mm_add_epi16(_mm_sub_epi16(_mm_xor_si128(q, sign), sign), _mm_set1_epi16(16));
    }

    static __m128i select(__m128i mask, __m128i yes, __m128i no) {
        return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
    }

    // Every code depends on the key or on the bit or on neither, so for a given stretch
    // transparent = (key & K) ^ (bit & B) ^ C.
    static __m128i transparent(const __m128i rule[3], __m128i key, __m128i bit) {
        return _mm_xor_si128(_mm_xor_si128(_mm_and_si128(key, rule[0]), _mm_and_si128(bit, rule[1])), rule[2]);
    }

    // (sum - 16) clamped to 0..255, then (c - 16) x 255 / 219 clamped: x + 36x / 219 with
    // x = c - 16 in 0..239.
    static __m128i convert(__m128i sum) {
        __m128i x = _mm_max_epi16(_mm_min_epi16(_mm_sub_epi16(sum, _mm_set1_epi16(32)), _mm_set1_epi16(239)),
                                  _mm_setzero_si128());
        __m128i extra = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(x, _mm_set1_epi16(36)), _mm_set1_epi16(9577)), 5);
        return _mm_min_epi16(_mm_add_epi16(x, extra), _mm_set1_epi16(255));
    }

    // Four transparency bytes (0 or 1) as all-ones lanes.
    static __m128i bits(uint32_t four) {
        __m128i v = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(four)), _mm_setzero_si128()),
                                       _mm_setzero_si128());
        return _mm_cmpeq_epi32(v, _mm_set1_epi32(1));
    }

    __m128i half(__m128i a16, __m128i b16, __m128i count_a, __m128i count_b) const {
        __m128i sixteen = _mm_set1_epi16(16);
        __m128i va = select(count_a, wa_full ? a16 : weigh(a16, wa), sixteen);
        __m128i vb = select(count_b, wb_full ? b16 : weigh(b16, wb), sixteen);
        return convert(_mm_add_epi16(va, vb));
    }

    // Four pixels of each plane and their transparency bits (all-ones lanes).
    __m128i four(__m128i a, __m128i b, __m128i a_bits, __m128i b_bits) const {
        __m128i zero = _mm_setzero_si128();
        __m128i ka = _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(a, key_a), nmask_a), zero);
        __m128i kb = _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(b, key_b), nmask_b), zero);
        __m128i ta = transparent(rule_a, ka, a_bits);
        __m128i tb = transparent(rule_b, kb, b_bits);
        // Which planes count in the sum; one that does not counts as 16.
        __m128i ca = _mm_andnot_si128(ta, _mm_set1_epi32(-1)), cb = _mm_andnot_si128(tb, _mm_set1_epi32(-1));
        if (overlay) {
            if (b_front)
                ca = _mm_and_si128(ca, tb);
            else
                cb = _mm_and_si128(cb, ta);
        }
        __m128i lo = half(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi32(ca, ca),
                          _mm_unpacklo_epi32(cb, cb));
        __m128i hi = half(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi32(ca, ca),
                          _mm_unpackhi_epi32(cb, cb));
        __m128i px = _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0xFFFFFF));
        return select(_mm_and_si128(ta, tb), backdrop, px);
    }
};

uint32_t backdrop_colour(uint32_t bd) {
    auto full = [](uint32_t c) { return uint32_t((c - 16) * 255 / 219); };
    uint32_t level = full((bd & 8) ? 235 : 126), low = full(16);
    return ((bd & 4) ? level : low) << 16 | ((bd & 2) ? level : low) << 8 | ((bd & 1) ? level : low);
}

}  // namespace

namespace {

void mix_line(int y) {
    const video_register_file& r = video_registers;
    const plane_registers& pa = r.plane[0];
    const plane_registers& pb = r.plane[1];

    segment seg[10];
    int nseg = region_segments(seg, pa.weight & 63, pb.weight & 63);

    uint32_t held_a[FRAME_WIDTH], held_b[FRAME_WIDTH];
    const uint32_t* ax = mosaic_pixels(0, held_a);
    const uint32_t* bx = mosaic_pixels(1, held_b);
    const uint8_t* at = plane_lines[0].transparency;
    const uint8_t* bt = plane_lines[1].transparency;
    bool a_off = plane_lines[0].coding == 0, b_off = plane_lines[1].coding == 0;

    mixer m;
    m.backdrop = _mm_set1_epi32(int32_t(backdrop_colour(r.backdrop)));
    m.overlay = (r.tcr >> 23) & 1;
    m.b_front = (r.plane_order & 7) == 1;
    m.key_a = _mm_set1_epi32(int32_t(pa.transparent));
    m.nmask_a = _mm_set1_epi32(int32_t(~pa.mask & 0xFCFCFC));
    m.key_b = _mm_set1_epi32(int32_t(pb.transparent));
    m.nmask_b = _mm_set1_epi32(int32_t(~pb.mask & 0xFCFCFC));

    uint32_t* dst = frame_buffer + size_t(y) * FRAME_WIDTH;
    bool paired = line_paired[0] && line_paired[1];
    for (int s = 0; s < nseg; s++) {
        uint8_t lut_a[4], lut_b[4];
        transparency_lut(r.tcr & 0xF, seg[s].f0, seg[s].f1, a_off, lut_a);
        transparency_lut((r.tcr >> 8) & 0xF, seg[s].f0, seg[s].f1, b_off, lut_b);
        auto rule = [](const uint8_t lut[4], __m128i out[3]) {
            out[0] = _mm_set1_epi32(lut[2] != lut[0] ? -1 : 0);
            out[1] = _mm_set1_epi32(lut[1] != lut[0] ? -1 : 0);
            out[2] = _mm_set1_epi32(lut[0] ? -1 : 0);
        };
        rule(lut_a, m.rule_a);
        rule(lut_b, m.rule_b);
        // Only codes 2 and 10 look at the bits.
        bool bits_a = lut_a[1] != lut_a[0], bits_b = lut_b[1] != lut_b[0];
        m.wa = _mm_set1_epi16(int16_t(seg[s].wa));
        m.wb = _mm_set1_epi16(int16_t(seg[s].wb));
        m.wa_full = seg[s].wa == 63;
        m.wb_full = seg[s].wb == 63;
        int x0 = seg[s].start, x1 = seg[s + 1].start;
        // Keeps the pixels of [x0, x1) among the four at x.
        auto store = [&](int x, __m128i v) {
            __m128i* out = reinterpret_cast<__m128i*>(dst + x);
            if (x >= x0 && x + 4 <= x1) {
                _mm_storeu_si128(out, v);
                return;
            }
            __m128i idx = _mm_setr_epi32(x, x + 1, x + 2, x + 3);
            __m128i in = _mm_andnot_si128(_mm_cmplt_epi32(idx, _mm_set1_epi32(x0)),
                                          _mm_cmplt_epi32(idx, _mm_set1_epi32(x1)));
            _mm_storeu_si128(out, mixer::select(in, v, _mm_loadu_si128(out)));
        };
        if (paired) {
            // Both pixels of every pair are alike: mix the first of four pairs at a time.
            for (int x = x0 & ~7; x < x1; x += 8) {
                auto evens = [](const uint32_t* p) {
                    return _mm_castps_si128(_mm_shuffle_ps(_mm_loadu_ps(reinterpret_cast<const float*>(p)),
                                                           _mm_loadu_ps(reinterpret_cast<const float*>(p + 4)),
                                                           _MM_SHUFFLE(2, 0, 2, 0)));
                };
                auto even_bits = [](bool used, const uint8_t* t) {
                    if (!used) return _mm_setzero_si128();
                    return mixer::bits(uint32_t(t[0]) | uint32_t(t[2]) << 8 | uint32_t(t[4]) << 16 |
                                       uint32_t(t[6]) << 24);
                };
                __m128i v = m.four(evens(ax + x), evens(bx + x), even_bits(bits_a, at + x), even_bits(bits_b, bt + x));
                store(x, _mm_unpacklo_epi32(v, v));
                store(x + 4, _mm_unpackhi_epi32(v, v));
            }
        } else {
            auto four_bits = [](bool used, const uint8_t* t) {
                if (!used) return _mm_setzero_si128();
                uint32_t v;
                std::memcpy(&v, t, 4);
                return mixer::bits(v);
            };
            for (int x = x0 & ~3; x < x1; x += 4)
                store(x, m.four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ax + x)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(bx + x)), four_bits(bits_a, at + x),
                                four_bits(bits_b, bt + x)));
        }
    }
}

// What each line of frame_buffer was drawn from: the registers but the VSRs and the
// interrupt count, and the bytes the line read (plane A's, plane B's, and plane A's memory
// that RGB555 on plane B takes its high bytes from).
constexpr size_t REGISTER_HEAD = offsetof(video_register_file, plane);
constexpr size_t PLANE_TAIL = sizeof(plane_registers) - offsetof(plane_registers, ddr);
constexpr size_t MAX_LINE_BYTES = 2 * PAIRS + 2 * PAIRS + PAIRS;

struct drawn_line {
    bool valid;
    uint32_t byte_count;
    uint8_t head[REGISTER_HEAD];
    uint8_t tail[2][PLANE_TAIL];
    uint8_t bytes[MAX_LINE_BYTES];
};
drawn_line drawn[FRAME_HEIGHT];

const uint8_t* plane_tail(const plane_registers& p) { return reinterpret_cast<const uint8_t*>(&p.ddr); }

}  // namespace

void video_mix_line(int y) {
    mix_line(y);
    drawn[y].valid = false;
}

void video_draw_line(int y) {
    const video_register_file& r = video_registers;
    line_read reads[3] = {next_line_read(0), next_line_read(1), {r.plane[0].vsr, 0}};
    if (plane_coding(1) == 1 && (r.plane[1].ddr & 3) != 2) reads[2].bytes = PAIRS;  // RGB555's high bytes
    uint8_t scratch[3][2 * PAIRS];
    const uint8_t* src[3];
    uint32_t total = 0;
    for (int i = 0; i < 3; i++) {
        src[i] = source(reads[i].addr, reads[i].bytes, scratch[i]);
        total += reads[i].bytes;
    }
    drawn_line& d = drawn[y];
    const uint8_t* head = reinterpret_cast<const uint8_t*>(&r);
    bool same = d.valid && d.byte_count == total && std::memcmp(d.head, head, REGISTER_HEAD) == 0 &&
                std::memcmp(d.tail[0], plane_tail(r.plane[0]), PLANE_TAIL) == 0 &&
                std::memcmp(d.tail[1], plane_tail(r.plane[1]), PLANE_TAIL) == 0;
    for (uint32_t i = 0, at = 0; same && i < 3; at += reads[i].bytes, i++)
        same = std::memcmp(d.bytes + at, src[i], reads[i].bytes) == 0;
    if (same) {
        // Plane B's read does not depend on plane A's VSR, so both were known beforehand.
        skip_line(0, reads[0].bytes);
        skip_line(1, reads[1].bytes);
        return;
    }
    // Decoding changes nothing the line was read from but the VSRs.
    d.valid = true;
    d.byte_count = total;
    std::memcpy(d.head, head, REGISTER_HEAD);
    std::memcpy(d.tail[0], plane_tail(r.plane[0]), PLANE_TAIL);
    std::memcpy(d.tail[1], plane_tail(r.plane[1]), PLANE_TAIL);
    for (uint32_t i = 0, at = 0; i < 3; at += reads[i].bytes, i++) std::memcpy(d.bytes + at, src[i], reads[i].bytes);
    video_decode_line(0);
    video_decode_line(1);
    mix_line(y);
}

void video_blank_line(int y) {
    std::memset(frame_buffer + size_t(y) * FRAME_WIDTH, 0, FRAME_WIDTH * sizeof(uint32_t));
    drawn[y].valid = false;
}

void video_forget_line(int y) {
    if (y >= 0 && y < FRAME_HEIGHT) drawn[y].valid = false;
}
