// Line decoding by coding method, plane mixing and the studio-to-full-range conversion.
#include <cstring>

#include "cdi/video.h"
#include "host/hd.h"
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

struct tables {
    uint8_t weight[64][256];  // (c - 16) x W / 63 + 16
    uint8_t out[512];         // index A + B (A + B - 16 clamped, then to full range)
    int16_t u_to_b[256];      // (U - 128) x 1733 / 1000
    int16_t v_to_r[256];      // (V - 128) x 1371 / 1000
    tables() {
        for (int i = 0; i < 256; i++) {
            u_to_b[i] = int16_t((i - 128) * 1733 / 1000);
            v_to_r[i] = int16_t((i - 128) * 1371 / 1000);
        }
        for (int w = 0; w < 64; w++)
            for (int c = 0; c < 256; c++) weight[w][c] = uint8_t((c - 16) * w / 63 + 16);
        for (int i = 0; i < 512; i++) {
            int c = i - 16;
            c = c < 0 ? 0 : c > 255 ? 255 : c;
            c = (c - 16) * 255 / 219;
            out[i] = uint8_t(c < 0 ? 0 : c > 255 ? 255 : c);
        }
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

inline uint32_t yuv(int y, int u, int v) {
    int b = y + tab.u_to_b[u & 0xFF];
    int r = y + tab.v_to_r[v & 0xFF];
    int g = (1000 * y - 299 * r - 114 * b) / 587;
    auto clamp = [](int c) { return uint32_t(c < 0 ? 0 : c > 255 ? 255 : c); };
    return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

void decode_dyuv(plane_line& L, const uint8_t* src, uint32_t start) {
    int y = (start >> 16) & 0xFF, u = (start >> 8) & 0xFF, v = start & 0xFF;
    for (int k = 0; k < PAIRS / 2; k++) {
        uint32_t b0 = src[2 * k], b1 = src[2 * k + 1];
        int u2 = (u + dyuv_delta[b0 >> 4]) & 0xFF;
        int v2 = (v + dyuv_delta[b1 >> 4]) & 0xFF;
        int ya = (y + dyuv_delta[b0 & 0xF]) & 0xFF;
        int yb = (ya + dyuv_delta[b1 & 0xF]) & 0xFF;
        uint32_t c0 = yuv(ya, (u + u2) >> 1, (v + v2) >> 1);
        uint32_t c1 = c0;
        if (yb != ya || u2 != (u + u2) >> 1 || v2 != (v + v2) >> 1) c1 = yuv(yb, u2, v2);
        put_pair(L.pixel, 2 * k, c0);
        put_pair(L.pixel, 2 * k + 1, c1);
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
    uint32_t coding = plane == 0 ? regs.icm & 0xF : (regs.icm >> 8) & 0xF;
    L.coding = coding;
    bool rl = (r.ddr & 3) == 2;

    uint32_t g = 0;
    if (plane == 0) {
        plane_a_line_vsr = r.vsr;
        plane_a_line_vsr_set = true;
        if (vsr_remap.length != 0 && r.vsr - vsr_remap.source < vsr_remap.length && !rl)
            g = vsr_remap.target - vsr_remap.source;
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
        // Pairs the codes do not reach keep what the last line left there.
        paired = line_paired[plane];
        addr = decode_run_length(L, addr, coding, m, paired);
    } else if (coding == 1 && plane == 0) {  // CLUT8
        const uint8_t* s = source(addr, PAIRS, scratch);
        for (int i = 0; i < PAIRS; i++) put_pair(L.pixel, i, clut[s[i]]);
        addr += PAIRS;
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
        addr += PAIRS;
    } else if (coding == 3 || coding == 4) {  // CLUT7, CLUT77
        const uint8_t* s = source(addr, PAIRS, scratch);
        const uint32_t* c = clut + m;
        for (int i = 0; i < PAIRS; i++) put_pair(L.pixel, i, c[s[i] & 0x7F]);
        addr += PAIRS;
    } else if (coding == 5) {  // DYUV
        decode_dyuv(L, source(addr, PAIRS, scratch), r.dyuv_start);
        addr += PAIRS;
    } else if (coding == 11) {  // CLUT4
        const uint32_t* c = clut + m;
        if ((r.ddr & 0x300) == 0x100) {
            const uint8_t* s = source(addr, PAIRS, scratch);
            for (int i = 0; i < PAIRS; i++) {
                L.pixel[2 * i] = c[s[i] >> 4];
                L.pixel[2 * i + 1] = c[s[i] & 0xF];
            }
            paired = false;
            addr += PAIRS;
        } else {
            const uint8_t* s = source(addr, PAIRS / 2, scratch);
            for (int k = 0; k < PAIRS / 2; k++) {
                put_pair(L.pixel, 2 * k, c[s[k] >> 4]);
                put_pair(L.pixel, 2 * k + 1, c[s[k] & 0xF]);
            }
            addr += PAIRS / 2;
        }
    } else {
        std::memset(L.pixel, 0, sizeof L.pixel);
    }
    line_paired[plane] = paired;
    r.vsr = addr - g;
    if (plane == 1) plane_a_line_vsr_set = false;
}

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

inline uint32_t pack(const uint8_t* out, uint32_t r, uint32_t g, uint32_t b) {
    return uint32_t(out[r]) << 16 | uint32_t(out[g]) << 8 | out[b];
}

// Mixes one stretch of a line; remembers the last pixel pair, which flat areas repeat.
struct mixer {
    uint8_t lut_a[4], lut_b[4];
    const uint8_t *wa, *wb;
    uint32_t key_a, nmask_a, key_b, nmask_b, backdrop;
    bool overlay, b_front;
    uint32_t last_a = 0, last_b = 0, last_bits = ~0u, last_out = 0;

    uint32_t colour(uint32_t a, uint32_t b, uint32_t bits) const {
        const uint8_t* out = tab.out;
        bool ta = lut_a[((((a ^ key_a) & nmask_a) == 0) << 1) | (bits >> 1)];
        bool tb = lut_b[((((b ^ key_b) & nmask_b) == 0) << 1) | (bits & 1)];
        if (ta && tb) return backdrop;
        if (overlay) {
            if (b_front ? !tb : ta)
                return pack(out, wb[(b >> 16) & 0xFF] + 16u, wb[(b >> 8) & 0xFF] + 16u, wb[b & 0xFF] + 16u);
            return pack(out, wa[(a >> 16) & 0xFF] + 16u, wa[(a >> 8) & 0xFF] + 16u, wa[a & 0xFF] + 16u);
        }
        // A transparent plane counts as 16 in every component.
        uint32_t ar = 16, ag = 16, ab = 16, br = 16, bg = 16, bb = 16;
        if (!ta) { ar = wa[(a >> 16) & 0xFF]; ag = wa[(a >> 8) & 0xFF]; ab = wa[a & 0xFF]; }
        if (!tb) { br = wb[(b >> 16) & 0xFF]; bg = wb[(b >> 8) & 0xFF]; bb = wb[b & 0xFF]; }
        return pack(out, ar + br, ag + bg, ab + bb);
    }

    __attribute__((always_inline)) uint32_t at(uint32_t a, uint32_t b, uint32_t bits) {
        if (a == last_a && b == last_b && bits == last_bits) return last_out;
        last_a = a;
        last_b = b;
        last_bits = bits;
        return last_out = colour(a, b, bits);
    }
};

}  // namespace

void video_mix_line(int y) {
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

    uint32_t bd = r.backdrop;
    uint32_t level = (bd & 8) ? 235 : 126;
    mixer m;
    m.backdrop = pack(tab.out, ((bd & 4) ? level : 16) + 16, ((bd & 2) ? level : 16) + 16, ((bd & 1) ? level : 16) + 16);
    m.overlay = (r.tcr >> 23) & 1;
    m.b_front = (r.plane_order & 7) == 1;
    m.key_a = pa.transparent;
    m.nmask_a = ~pa.mask & 0xFCFCFC;
    m.key_b = pb.transparent;
    m.nmask_b = ~pb.mask & 0xFCFCFC;
    bool paired = line_paired[0] && line_paired[1];

    uint32_t* dst = frame_buffer + size_t(y) * FRAME_WIDTH;
    for (int s = 0; s < nseg; s++) {
        transparency_lut(r.tcr & 0xF, seg[s].f0, seg[s].f1, a_off, m.lut_a);
        transparency_lut((r.tcr >> 8) & 0xF, seg[s].f0, seg[s].f1, b_off, m.lut_b);
        m.wa = tab.weight[seg[s].wa];
        m.wb = tab.weight[seg[s].wb];
        m.last_bits = ~0u;
        int x = seg[s].start, end = seg[s + 1].start;
        if (paired) {
            if (x & 1) {
                dst[x] = m.at(ax[x], bx[x], uint32_t(at[x]) << 1 | bt[x]);
                x++;
            }
            for (; x + 1 < end; x += 2) dst[x] = dst[x + 1] = m.at(ax[x], bx[x], uint32_t(at[x]) << 1 | bt[x]);
        }
        for (; x < end; x++) dst[x] = m.at(ax[x], bx[x], uint32_t(at[x]) << 1 | bt[x]);
    }
}
