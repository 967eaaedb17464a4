// Compiled sprites whose cells nothing fixes but their figures: a search over rows finds
// pictures with each member's box, cells, store widths and additions, and the code stores
// them by the width rule.
#include <algorithm>
#include <map>
#include <stdexcept>

#include "tests/support/game_disc_parts.h"

namespace bztest::game_disc::parts {

namespace {

// What one row costs in code by the width rule, and which edges of the box it touches.
struct row_cost {
    uint32_t bytes = 0, words = 0, longs = 0, runs = 0, edges = 0;
    bool operator<(const row_cost& o) const {
        return std::tie(bytes, words, longs, runs, edges) < std::tie(o.bytes, o.words, o.longs, o.runs, o.edges);
    }
};

row_cost cost_of(uint32_t mask, const sprite_figures& f) {
    row_cost k;
    for (uint32_t c = 0; c < 32;) {
        if (!(mask >> c & 1)) {
            c++;
            continue;
        }
        uint32_t s = c;
        while (c < 32 && (mask >> c & 1)) c++;
        uint32_t len = c - s;
        k.runs++;
        if (s & 1) k.bytes++, len--;
        k.longs += len / 4;
        if (len % 4 >= 2) k.words++;
        if (len % 2) k.bytes++;
    }
    k.edges = (mask >> f.col0 & 1) | (mask >> f.col1 & 1) << 1;
    return k;
}

uint32_t span(uint32_t from, uint32_t to) { return (to >= 31 ? ~0u : (2u << to) - 1) & ~((1u << from) - 1); }

// The rows' choices: every mask of one or two runs (two cells apart at least, so that
// every step can also be made as two additions) with must <= mask <= may, by cost.
using choices = std::map<row_cost, std::vector<uint32_t>>;

choices row_choices(uint32_t may, uint32_t must, bool needed, const sprite_figures& f) {
    choices out;
    if (!needed && !must) out[row_cost{}].push_back(0);
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    for (uint32_t s = 0; s < 32; s++)
        for (uint32_t e = s; e < 32 && (may >> e & 1); e++) runs.push_back({s, e});
    auto offer = [&](uint32_t m) {
        if ((m & must) == must) out[cost_of(m, f)].push_back(m);
    };
    for (auto [s1, e1] : runs) {
        offer(span(s1, e1));
        for (auto [s2, e2] : runs)
            if (s2 >= e1 + 3) offer(span(s1, e1) | span(s2, e2));
    }
    return out;
}

// A small fixed generator, so that every build finds the same pictures.
struct generator {
    uint64_t s = 0x9e3779b97f4a7c15ull;
    uint32_t below(uint32_t n) {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        return uint32_t(s >> 16) % n;
    }
};

// One member's picture inside may with every cell of must, or empty when there is none:
// which sums of costs each row can reach, then a random way back from the figures.
std::vector<uint32_t> find_picture(const sprite_figures& f, const std::vector<uint32_t>& may,
                                   const std::vector<uint32_t>& must, generator& g) {
    const uint32_t height = uint32_t(may.size());
    const uint32_t nb = f.bytes + 1, nw = f.words + 1, nl = f.longs + 1;
    auto index = [&](uint32_t b, uint32_t w, uint32_t l, uint32_t e) { return ((b * nw + w) * nl + l) * 4 + e; };
    std::vector<choices> rows;
    for (uint32_t r = 0; r < height; r++) {
        bool inside = r >= f.row0 && r <= f.row1;
        rows.push_back(row_choices(inside ? may[r] & span(f.col0, f.col1) : 0, must[r], r == f.row0 || r == f.row1, f));
    }
    // reach[r][state]: bit n set when rows 0 to r - 1 can reach the state with n runs.
    std::vector<std::vector<uint32_t>> reach(height + 1, std::vector<uint32_t>(size_t(nb) * nw * nl * 4, 0));
    reach[0][index(0, 0, 0, 0)] = 1;
    for (uint32_t r = 0; r < height; r++)
        for (uint32_t b = 0; b < nb; b++)
            for (uint32_t w = 0; w < nw; w++)
                for (uint32_t l = 0; l < nl; l++)
                    for (uint32_t e = 0; e < 4; e++) {
                        uint32_t runs = reach[r][index(b, w, l, e)];
                        if (!runs) continue;
                        for (const auto& [k, masks] : rows[r]) {
                            if (b + k.bytes >= nb || w + k.words >= nw || l + k.longs >= nl) continue;
                            reach[r + 1][index(b + k.bytes, w + k.words, l + k.longs, e | k.edges)] |= runs << k.runs;
                        }
                    }
    // Every step is one addition or two, so the runs lie between half the additions and all.
    uint32_t at = index(f.bytes, f.words, f.longs, 3), runs = 0;
    std::vector<uint32_t> counts;
    for (uint32_t n = (f.adds + 1) / 2; n <= f.adds; n++)
        if (reach[height][at] >> n & 1) counts.push_back(n);
    if (counts.empty()) return {};
    runs = counts[g.below(uint32_t(counts.size()))];
    std::vector<uint32_t> picture(height, 0);
    uint32_t b = f.bytes, w = f.words, l = f.longs, e = 3;
    for (uint32_t r = height; r-- > 0;) {
        struct way {
            const std::vector<uint32_t>* masks;
            row_cost k;
            uint32_t e;
        };
        std::vector<way> ways;
        for (const auto& [k, masks] : rows[r]) {
            if (k.bytes > b || k.words > w || k.longs > l || k.runs > runs) continue;
            for (uint32_t pe = 0; pe < 4; pe++)
                if ((pe | k.edges) == e && reach[r][index(b - k.bytes, w - k.words, l - k.longs, pe)] >> (runs - k.runs) & 1)
                    ways.push_back({&masks, k, pe});
        }
        const way& pick = ways[g.below(uint32_t(ways.size()))];
        picture[r] = (*pick.masks)[g.below(uint32_t(pick.masks->size()))];
        b -= pick.k.bytes, w -= pick.k.words, l -= pick.k.longs, runs -= pick.k.runs, e = pick.e;
    }
    return picture;
}

uint32_t height_of(const std::vector<sprite_figures>& members, const sprite_figures* all) {
    uint32_t h = all ? all->row1 + 1 : 0;
    for (const sprite_figures& f : members) h = std::max(h, f.row1 + 1);
    return h;
}

}  // namespace

std::vector<sprite_pattern> search_patterns(const std::vector<sprite_figures>& members, const sprite_figures* all) {
    const uint32_t height = height_of(members, all);
    // Neither D0's cell nor the next is stored, so the first step is more than 1 as well.
    auto boxes = [&](size_t from) {
        std::vector<uint32_t> m(height, 0);
        for (size_t i = from; i < members.size(); i++)
            for (uint32_t r = members[i].row0; r <= members[i].row1; r++) m[r] |= span(members[i].col0, members[i].col1);
        m[0] &= ~3u;
        return m;
    };
    generator g;
    const std::vector<uint32_t> none(height, 0);
    for (int attempt = 0; attempt < 200; attempt++) {
        // The union first, inside the members' boxes; then each member inside it, taking the
        // cells of the union that no later member's box can cover.
        std::vector<uint32_t> joined = all ? find_picture(*all, boxes(0), none, g) : boxes(0);
        if (joined.empty()) continue;
        std::vector<uint32_t> covered(height, 0);
        std::vector<sprite_pattern> found;
        for (size_t i = 0; i < members.size(); i++) {
            std::vector<uint32_t> must(height, 0), later = boxes(i + 1);
            if (all)
                for (uint32_t r = 0; r < height; r++) must[r] = joined[r] & ~covered[r] & ~later[r];
            std::vector<uint32_t> p = find_picture(members[i], joined, must, g);
            if (p.empty()) break;
            for (uint32_t r = 0; r < height; r++) covered[r] |= p[r];
            found.push_back({p});
        }
        if (found.size() == members.size()) return found;
    }
    throw std::runtime_error("no sprite pictures meet the figures");
}

// Save A1, A1 = D0; before each run the step from where the last store left A1 (the first
// steps made as two additions until the count is met), then the run's stores by the width
// rule; restore A1, RTS. The cell (r, c) takes colours[(r + c) % n].
std::vector<uint8_t> pattern_sprite(const sprite_pattern& p, const std::vector<uint8_t>& colours, uint32_t adds) {
    std::vector<uint8_t> code;
    auto w16 = [&](uint32_t v) { code.push_back(uint8_t(v >> 8)), code.push_back(uint8_t(v)); };
    auto colour = [&](uint32_t r, uint32_t c) { return uint32_t(colours[(r + c) % colours.size()]); };
    uint32_t steps = 0;
    for (uint32_t r = 0; r < p.rows.size(); r++)
        for (uint32_t c = 0; c < 32; c++)
            if ((p.rows[r] >> c & 1) && !(c && (p.rows[r] >> (c - 1) & 1)) && (r || c)) steps++;
    uint32_t doubled = adds - steps;
    // A step of at most 8 is an addq, a longer one a lea, the first half of a doubled one an adda.
    auto step = [&](uint32_t d) {
        if (d <= 8) w16(0x5049 | (d & 7) << 9);
        else w16(0x43E9), w16(d);
    };
    w16(0x2F09), w16(0x2240);
    uint32_t at = 0;  // A1 - D0
    for (uint32_t r = 0; r < p.rows.size(); r++)
        for (uint32_t c = 0; c < 32;) {
            if (!(p.rows[r] >> c & 1)) {
                c++;
                continue;
            }
            uint32_t d = 384 * r + c - at;
            if (d && doubled) w16(0xD2FC), w16(d / 2), step(d - d / 2), doubled--;
            else if (d) step(d);
            if (c & 1) w16(0x12FC), w16(colour(r, c)), c++;
            uint32_t end = c;
            while (end < 32 && (p.rows[r] >> end & 1)) end++;
            for (; end - c >= 4; c += 4)
                w16(0x22FC), w16(colour(r, c) << 8 | colour(r, c + 1)), w16(colour(r, c + 2) << 8 | colour(r, c + 3));
            if (end - c >= 2) w16(0x32FC), w16(colour(r, c) << 8 | colour(r, c + 1)), c += 2;
            if (end - c == 1) w16(0x12FC), w16(colour(r, c)), c++;
            at = 384 * r + c;
        }
    w16(0x225F), w16(0x4E75);
    return code;
}

}  // namespace bztest::game_disc::parts
