// The heap of both modules: random request sequences with the heap walked after every
// step, the layouts the Parts name (headers, joins, whole regions given back, growth in
// place, the tuning statics) and the requests too large for 32-bit sizes.
#include <algorithm>

#include "tests/libc/heap_fixture.h"

namespace {
using namespace heaptest;
using bztest::call_c;
using libctest::ERRNO;

uint32_t errno_of(const heap_pcs& h) { return guest_rl(st(h, ERRNO)); }

// The free list as (start, units) pairs from the sentinel on.
std::vector<std::pair<uint32_t, uint32_t>> free_list(const heap_pcs& h) {
    std::vector<std::pair<uint32_t, uint32_t>> v;
    uint32_t sentinel = st(h, h.free_head);
    for (uint32_t n = guest_rl(sentinel); n != sentinel && v.size() < 10000; n = guest_rl(n))
        v.push_back({n, guest_rl(n + 4)});
    return v;
}
std::vector<std::pair<uint32_t, uint32_t>> regions(const heap_pcs& h) {
    std::vector<std::pair<uint32_t, uint32_t>> v;
    for (uint32_t r = guest_rl(st(h, h.region_head)); r && v.size() < 10000; r = guest_rl(r))
        v.push_back({r, guest_rl(r + 4)});
    return v;
}

uint32_t pick_size(libctest::rng& g) {
    uint32_t k = g.next() % 10;
    if (k < 4) return g.next() % 17;
    if (k < 8) return 17 + g.next() % 300;
    return 300 + g.next() % 5000;
}

// Random malloc, free, realloc and calloc (where the module has them), the heap checked
// after every request; the bytes stored in every held block must survive everything.
void random_requests(const heap_pcs& h, uint64_t seed, int steps, std::vector<uint64_t>& seen) {
    libctest::rng g{seed};
    std::map<uint32_t, held> blocks;
    auto any_block = [&]() {
        auto it = blocks.begin();
        std::advance(it, long(g.next() % blocks.size()));
        return it;
    };
    for (int step = 0; step < steps; step++) {
        uint32_t kind = g.next() % 12;
        uint32_t size = pick_size(g);
        uint8_t seed_byte = uint8_t(g.next());
        uint32_t p = 0;
        if (kind < 4 || blocks.empty()) {
            p = call_c(h.malloc, {size});
            if (size == 0) {
                EXPECT_EQ(p, 0u);
            } else {
                ASSERT_NE(p, 0u) << "step " << step;
                ASSERT_EQ(blocks.count(p), 0u);
                blocks[p] = {size, seed_byte};
                fill(p, blocks[p]);
            }
        } else if (kind < 7) {
            auto it = any_block();
            p = it->first;
            blocks.erase(it);
            call_c(h.free, {p});
        } else if (kind < 8) {  // pointers free must ignore: null, odd, unmarked, already freed
            uint32_t bad[] = {0, any_block()->first + 1, any_block()->first + 2, 0x20000};
            call_c(h.free, {bad[g.next() % 4]});
        } else if (kind < 10 && h.realloc) {
            auto it = any_block();
            uint32_t old = it->first;
            held b = it->second;
            blocks.erase(it);
            p = call_c(h.realloc, {old, size});
            ASSERT_NE(p, 0u) << "step " << step;
            uint32_t kept = std::min(b.bytes, size);
            for (uint32_t i = 0; i < kept; i++)
                ASSERT_EQ(guest_rb(p + i), pattern(b.seed, i)) << "step " << step << " byte " << i;
            ASSERT_EQ(blocks.count(p), 0u);
            blocks[p] = {size, seed_byte};
            fill(p, blocks[p]);
        } else if (h.calloc) {
            uint32_t count = g.next() % 20, each = g.next() % 50;
            p = call_c(h.calloc, {count, each});
            ASSERT_NE(p, 0u);
            for (uint32_t i = 0; i < count * each; i++) ASSERT_EQ(guest_rb(p + i), 0u) << "byte " << i;
            blocks[p] = {count * each, seed_byte};
            fill(p, blocks[p]);
        }
        libctest::expect_kept(*h.m, kind >= 8 ? 0x0002 : 0);  // calloc and realloc do not keep D1
        std::string problems = heap_problems(h, blocks);
        ASSERT_EQ(problems, "") << "step " << step << " kind " << kind << " size " << size;
        seen.push_back(uint64_t(p) << 32 | cpu.counter);
    }
    for (auto& [p, b] : blocks) call_c(h.free, {p});
    EXPECT_EQ(heap_problems(h, {}), "");
    seen.push_back(free_list(h).size());
}

TEST(Heap, RandomRequestsKeepTheListsSoundAndTheStoredBytes) {
    const uint32_t steps = libctest::sanitized() ? 150 : 400;
    for (const heap_pcs* h : HEAPS)
        for (uint32_t floor : {0u, 0x40u})
            for (uint64_t seed : {11u, 12345u}) {
                SCOPED_TRACE(std::string(h->m->module) + " floor " + std::to_string(floor) + " seed " +
                             std::to_string(seed));
                long yields = both_ways(*h, floor, [&](std::vector<uint64_t>& seen) {
                    random_requests(*h, seed, int(steps), seen);
                });
                EXPECT_GT(yields, 0);
            }
}

TEST(Heap, FirstUseSetsTheRoverFloorAndTuningFromTheSystemBlockSize) {
    for (const heap_pcs* h : HEAPS)
        for (uint32_t floor : {0u, 1u, 5u}) {
            both_ways(*h, floor, [&](std::vector<uint64_t>& seen) {
                uint32_t p = call_c(h->malloc, {1});
                uint32_t want = std::max(floor, 2u);  // 16 bytes is 2 units
                EXPECT_EQ(guest_rl(st(*h, h->floor)), want);
                EXPECT_EQ(guest_rl(st(*h, h->mallocmin)), want);
                EXPECT_EQ(guest_rl(st(*h, h->freemin)), want);
                // malloc(1) takes 2 units behind the pointer: the mark and the unit count.
                EXPECT_EQ(guest_rl(p - 8), HEAP_MAGIC);
                EXPECT_EQ(guest_rl(p - 4), 2u);
                EXPECT_EQ(call_c(h->malloc, {0}), 0u);
                seen.push_back(p);
            });
        }
}

TEST(Heap, FreedNeighboursJoinAndASecondFreeDoesNothing) {
    for (const heap_pcs* h : HEAPS) {
        both_ways(*h, 0x100, [&](std::vector<uint64_t>& seen) {
            uint32_t keep = call_c(h->malloc, {16});  // holds the region
            fill(keep, {16, 7});
            uint32_t a = call_c(h->malloc, {40}), b = call_c(h->malloc, {24}), c = call_c(h->malloc, {56});
            // Each request takes the tail of the free block: c lies below b below a.
            ASSERT_EQ(b + 32, a);
            ASSERT_EQ(c + 64, b);
            size_t before = free_list(*h).size();
            call_c(h->free, {a});
            call_c(h->free, {c});
            call_c(h->free, {b});
            auto fl = free_list(*h);
            EXPECT_EQ(fl.size(), before);
            // One free node now covers all three blocks.
            bool covered = false;
            for (auto [s, u] : fl) covered |= s <= c - 8 && s + u * 8 >= a - 8 + 48;
            EXPECT_TRUE(covered);
            auto snapshot = fl;
            call_c(h->free, {b});  // its mark was overwritten: ignored
            EXPECT_EQ(free_list(*h), snapshot);
            EXPECT_EQ(heap_problems(*h, {{keep, {16, 7}}}), "");
            seen.push_back(fl.size());
        });
    }
}

TEST(Heap, AFreeBlockCoveringItsRegionGoesBackToTheSystem) {
    for (const heap_pcs* h : HEAPS) {
        both_ways(*h, 0, [&](std::vector<uint64_t>& seen) {
            uint32_t p = call_c(h->malloc, {100});
            ASSERT_EQ(regions(*h).size(), 1u);
            EXPECT_EQ(guest_rl(st(*h, h->granted)), 128u);  // 15 units asked, 16 granted
            EXPECT_EQ(regions(*h)[0].second, 16u);
            call_c(h->free, {p});
            EXPECT_TRUE(regions(*h).empty());
            EXPECT_TRUE(free_list(*h).empty());
            EXPECT_EQ(guest_rl(st(*h, h->rover)), st(*h, h->free_head));
            ASSERT_EQ(os9_free_list.size(), 1u);
            EXPECT_EQ(os9_free_list[0].size, POOL_BYTES);
            seen.push_back(p);
        });
    }
}

TEST(Heap, ARegionGrantedRightAfterAnotherJoinsIt) {
    for (const heap_pcs* h : HEAPS) {
        both_ways(*h, 0, [&](std::vector<uint64_t>& seen) {
            std::map<uint32_t, held> blocks;
            uint32_t p = call_c(h->malloc, {100});
            blocks[p] = {100, 1};
            fill(p, blocks[p]);
            uint32_t q = call_c(h->malloc, {200});
            blocks[q] = {200, 2};
            fill(q, blocks[q]);
            auto rs = regions(*h);
            ASSERT_EQ(rs.size(), 1u);
            EXPECT_EQ(rs[0].first, POOL_AT);
            EXPECT_EQ(rs[0].second, 16u + 28u);  // 128 and 224 bytes granted
            // The second region's header became free memory, joined with what its body left.
            EXPECT_EQ(heap_problems(*h, blocks), "");
            bool header_free = false;
            for (auto [s, u] : free_list(*h)) header_free |= s <= POOL_AT + 128 && s + u * 8 > POOL_AT + 128;
            EXPECT_TRUE(header_free);
            seen.push_back(q);
        });
    }
}

TEST(Heap, TuningStaticsFollowTheFloorAndANegativeFreeMinimumStopsReleases) {
    both_ways(GAME_HEAP, 4, [&](std::vector<uint64_t>& seen) {
        const heap_pcs& h = GAME_HEAP;
        call_c(h.tune_malloc, {24});  // 3 units: below the floor of 4, nothing changes
        EXPECT_EQ(guest_rl(st(h, h.mallocmin)), 4u);
        EXPECT_EQ(call_c(h.tune_malloc, {1000}), 128u);  // 125 units up to a multiple of 4
        EXPECT_EQ(guest_rl(st(h, h.mallocmin)), 128u);
        call_c(h.tune_free, {80});
        EXPECT_EQ(guest_rl(st(h, h.freemin)), 12u);
        call_c(h.tune_free, {0xFFFFFFFFu});
        EXPECT_EQ(guest_rl(st(h, h.freemin)), 0x80000000u);
        call_c(h.tune_malloc, {8});  // back to small regions
        uint32_t p = call_c(h.malloc, {100});
        call_c(h.free, {p});
        EXPECT_EQ(regions(h).size(), 1u);  // kept: no block qualifies for release
        EXPECT_EQ(heap_problems(h, {}), "");
        seen.push_back(p);
    });
}

TEST(Heap, CallocZeroFillsAndEmptyRequestsGetABlock) {
    both_ways(GAME_HEAP, 0, [&](std::vector<uint64_t>& seen) {
        const heap_pcs& h = GAME_HEAP;
        uint32_t dirty = call_c(h.malloc, {300});
        for (uint32_t i = 0; i < 300; i++) guest_wb(dirty + i, 0xee);
        call_c(h.free, {dirty});
        uint32_t p = call_c(h.calloc, {7, 40});
        ASSERT_NE(p, 0u);
        EXPECT_EQ(guest_rl(p - 4), (280u + 15) >> 3);
        for (uint32_t i = 0; i < 280; i++) ASSERT_EQ(guest_rb(p + i), 0u);
        uint32_t e = call_c(h.calloc, {0, 12});
        ASSERT_NE(e, 0u);
        EXPECT_EQ(guest_rl(e - 8), HEAP_MAGIC);
        EXPECT_EQ(guest_rl(e - 4), 1u);
        seen.push_back(p);
        seen.push_back(e);
    });
}

TEST(Heap, ReallocShrinksGrowsInPlaceMovesAndKeepsToZeroBytes) {
    both_ways(GAME_HEAP, 0x100, [&](std::vector<uint64_t>& seen) {
        const heap_pcs& h = GAME_HEAP;
        std::map<uint32_t, held> blocks;
        uint32_t above = call_c(h.malloc, {200});
        uint32_t p = call_c(h.malloc, {64});
        ASSERT_EQ(p + 72, above);
        held b{64, 9};
        fill(p, b);
        call_c(h.free, {above});
        // The free block right behind p is large enough: p grows where it is.
        EXPECT_EQ(call_c(h.realloc, {p, 150}), p);
        EXPECT_EQ(guest_rl(p - 4), (150u + 15) >> 3);
        blocks[p] = {150, 9, 64};
        EXPECT_EQ(heap_problems(h, blocks), "");
        blocks[p] = {150, 10};
        fill(p, blocks[p]);
        // Shrinking gives the tail back at once.
        EXPECT_EQ(call_c(h.realloc, {p, 20}), p);
        blocks[p] = {20, 10};
        EXPECT_EQ(heap_problems(h, blocks), "");
        // A block with a held block right behind it moves.
        uint32_t wall = call_c(h.malloc, {0x200});
        uint32_t q = call_c(h.malloc, {40});
        ASSERT_EQ(q + 48, wall);
        held qb{40, 3};
        fill(q, qb);
        uint32_t moved = call_c(h.realloc, {q, 0x300});
        EXPECT_NE(moved, q);
        for (uint32_t i = 0; i < 40; i++) ASSERT_EQ(guest_rb(moved + i), pattern(3, i));
        EXPECT_EQ(guest_rl(moved - 8), HEAP_MAGIC);
        // realloc to 0 keeps an 8-byte block.
        EXPECT_EQ(call_c(h.realloc, {p, 0}), p);
        EXPECT_EQ(guest_rl(p - 4), 1u);
        // Odd or unmarked pointers give 0 and change nothing; null is malloc.
        EXPECT_EQ(call_c(h.realloc, {p + 1, 10}), 0u);
        EXPECT_EQ(call_c(h.realloc, {wall + 16, 10}), 0u);
        uint32_t fresh = call_c(h.realloc, {0, 10});
        EXPECT_NE(fresh, 0u);
        EXPECT_EQ(heap_problems(h, {{p, {0, 0}}, {moved, {0x300, 3, 40}}}), "");
        seen.push_back(moved);
    });
}

// A realloc that must move and gets no memory keeps the old block, its header and its data,
// whatever free neighbours the old block was joined with for the attempt.
TEST(Heap, AFailingMovingReallocKeepsTheBlockAndItsData) {
    struct layout {
        bool free_below, free_above;
    };
    for (layout l : {layout{false, false}, layout{true, false}, layout{false, true}, layout{true, true}}) {
        SCOPED_TRACE(std::to_string(l.free_below) + std::to_string(l.free_above));
        both_ways(GAME_HEAP, 0x80, [&](std::vector<uint64_t>& seen) {
            const heap_pcs& h = GAME_HEAP;
            std::map<uint32_t, held> blocks;
            uint32_t top = call_c(h.malloc, {96}), above = call_c(h.malloc, {48}), p = call_c(h.malloc, {200}),
                     below = call_c(h.malloc, {48}), bottom = call_c(h.malloc, {96});
            for (uint32_t x : {top, above, p, below, bottom}) {
                blocks[x] = {x == p ? 200u : x == top || x == bottom ? 96u : 48u, uint8_t(x)};
                fill(x, blocks[x]);
            }
            if (l.free_above) call_c(h.free, {above}), blocks.erase(above);
            if (l.free_below) call_c(h.free, {below}), blocks.erase(below);
            auto free_before = free_list(h);
            uint32_t errno_before = errno_of(h);
            os9_free_list.clear();  // the system has nothing more to give
            EXPECT_EQ(call_c(h.realloc, {p, 0x2000}), 0u);
            EXPECT_EQ(errno_of(h) & 0xFFFF, 207u);
            EXPECT_NE(errno_of(h), errno_before);
            EXPECT_EQ(heap_problems(h, blocks), "");
            EXPECT_EQ(free_list(h).size(), free_before.size());
            // The block is still the caller's: it frees and the heap stays sound.
            call_c(h.free, {p});
            blocks.erase(p);
            EXPECT_EQ(heap_problems(h, blocks), "");
            seen.push_back(free_before.size());
        });
    }
}

// Sizes whose arithmetic would wrap are refused as the system refuses a request it cannot
// grant; the heap is not touched.
TEST(Heap, RequestsTooLargeFor32BitSizesGetZeroAndErrno207) {
    for (const heap_pcs* h : HEAPS) {
        SCOPED_TRACE(h->m->module);
        both_ways(*h, 0, [&](std::vector<uint64_t>& seen) {
            uint32_t keep = call_c(h->malloc, {32});
            std::map<uint32_t, held> blocks{{keep, {32, 5}}};
            fill(keep, blocks[keep]);
            auto before = free_list(*h);
            struct call_case {
                uint32_t pc;
                std::vector<uint32_t> args;
            };
            std::vector<call_case> cases = {
                {h->malloc, {0xFFFFFFFFu}}, {h->malloc, {0xFFFFFFF8u}}, {h->malloc, {0xFFFFFFE9u}},
                {h->lmalloc, {0xFFFFFFF9u}},
            };
            if (h->calloc) {
                cases.push_back({h->calloc, {0x10000, 0x10000}});    // 2^32
                cases.push_back({h->calloc, {3, 0x55555556u}});      // wraps to 2
                cases.push_back({h->calloc, {1, 0xFFFFFFF0u}});      // wraps with the header
                cases.push_back({h->lcalloc, {0x20000, 0x20000}});
                cases.push_back({h->realloc, {keep, 0xFFFFFFFCu}});  // wraps with the header
            }
            for (const call_case& c : cases) {
                guest_wl(st(*h, ERRNO), 0);
                uint32_t r = c.args.size() == 1 ? call_c(c.pc, {c.args[0]}) : call_c(c.pc, {c.args[0], c.args[1]});
                EXPECT_EQ(r, 0u) << std::hex << c.pc << " " << c.args[0];
                EXPECT_EQ(errno_of(*h), 207u) << std::hex << c.pc << " " << c.args[0];
                EXPECT_EQ(free_list(*h), before);
                EXPECT_EQ(heap_problems(*h, blocks), "");
            }
            // The largest size that does not wrap is simply more than the pool has.
            guest_wl(st(*h, ERRNO), 0);
            EXPECT_EQ(call_c(h->malloc, {0xFFFFFFE8u}), 0u);
            EXPECT_EQ(errno_of(*h) & 0xFFFF, 207u);
            EXPECT_EQ(heap_problems(*h, blocks), "");
            seen.push_back(keep);
        });
    }
}

TEST(Heap, RawBlocksAreCheckedAgainstTheRegions) {
    for (const heap_pcs* h : HEAPS) {
        both_ways(*h, 0, [&](std::vector<uint64_t>& seen) {
            EXPECT_EQ(call_c(h->check_block, {POOL_AT + 8, 8}), 0u);  // no heap yet
            uint32_t b = call_c(h->lmalloc, {40});
            ASSERT_NE(b, 0u);
            struct check_case {
                uint32_t block, bytes, inside;
            };
            uint32_t r = regions(*h)[0].first, end = r + regions(*h)[0].second * 8;
            for (check_case c : {check_case{b, 40, 1}, check_case{b + 1, 8, 0}, check_case{0, 8, 0},
                                 check_case{r, 8, 0}, check_case{r + 8, uint32_t(end - r - 8), 1},
                                 check_case{r + 8, uint32_t(end - r - 7), 0}, check_case{end, 8, 0}}) {
                EXPECT_EQ(call_c(h->check_block, {c.block, c.bytes}), c.inside) << std::hex << c.block << " " << c.bytes;
                libctest::expect_kept(*h->m);
            }
            auto before = free_list(*h);
            call_c(h->lfree, {end + 64, 16});  // outside every region: ignored
            EXPECT_EQ(free_list(*h), before);
            call_c(h->lfree, {b, 40});
            EXPECT_TRUE(regions(*h).empty());
            seen.push_back(b);
        });
    }
}

}  // namespace

namespace {

// The routines of the heap, exec and environment, module, memory, process and signal
// bindings, as the game module's manifest rows give them.
struct manifest_row {
    guest_module module;
    const char* name;
    uint32_t start, count;
    const char* fixed;
};
#define BZ_MANIFEST(module, name, start, count, fixed) {module_##module, name, start, count, fixed},
const manifest_row game_rows[] = {
#include "recompiled/manifest/libc.inc"
};
#undef BZ_MANIFEST

const char* const built[] = {"heap_add_block", "heap_grow", "_lmalloc", "heap_init_params", "malloc", "_lrealloc",
                             "realloc", "_lfree", "free", "_freemin", "_mallocmin", "heap_insert_free",
                             "heap_check_block", "heap_in_region", "calloc", "_lcalloc", "heap_release_blocks",
                             "modlink", "modload", "munlink", "munload", "ebrk", "ibrk", "sbrk", "_srqmem", "_srtmem",
                             "srqcmem", "modcload", "make_module", "kill", "wait", "setpr", "chainc", "chain",
                             "os9forkc", "os9fork", "_sigint", "intercept_stub", "sigmask", "copy_string_end",
                             "exec_alloc_params", "exec_free_params", "copy_bytes_counted", "os9exec", "modloadp",
                             "env_name_match", "getenv"};
bool is_built(const char* name) {
    for (const char* b : built)
        if (std::string(b) == name) return true;
    return false;
}

// Every label of these routines is accepted (the run stops at the first backward branch,
// call return or RTS, or at a kernel refusal, never at a bad entry), and the game's copies
// have the manifest's label counts and fixed pcs.
TEST(HeapAndBindingDeclarations, EveryLabelIsAcceptedAndTheManifestCountsHold) {
    size_t n;
    const routine_decl* const* all = registered_routines(&n);
    int checked = 0;
    for (size_t i = 0; i < n; i++) {
        const routine_decl* d = all[i];
        if ((d->module != module_game && d->module != module_bumper) || !is_built(d->name)) continue;
        checked++;
        if (d->module == module_game) {
            const manifest_row* row = nullptr;
            for (const manifest_row& r : game_rows)
                if (r.start == d->labels[0]) row = &r;
            ASSERT_NE(row, nullptr) << d->name;
            EXPECT_STREQ(row->name, d->name);
            EXPECT_EQ(row->count, d->label_count) << d->name;
            std::istringstream fixed(row->fixed);
            std::string pc;
            while (fixed >> pc)
                EXPECT_NE(std::find(d->labels, d->labels + d->label_count, uint32_t(std::stoul(pc, nullptr, 16))),
                          d->labels + d->label_count)
                    << d->name << " " << pc;
        }
        for (size_t k = 0; k < d->label_count; k++) {
            bztest::fresh_machine fm;
            prepare(GAME_HEAP);
            if (d->module == module_bumper) cpu.a[6] = libctest::BUMPER.statics + 0x8000;
            bz::yield_every_backward_branch = true;
            guest_push32(bztest::SENTINEL_PC);
            try {
                d->routine(d->labels[k]);
            } catch (const bztest::fatal_stop& e) {
                EXPECT_EQ(std::string(e.what()).find("bad entry"), std::string::npos)
                    << d->name << " " << std::hex << d->labels[k] << ": " << e.what();
            }
        }
    }
    EXPECT_EQ(checked, 46 + 18);  // the game's routines and the intro's copies
}

}  // namespace
