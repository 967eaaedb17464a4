// Start-up: the record's every byte after init_gds and its refused request; init_mdir's
// choice of modules by the free directory entries; the audio set-up's calls; the pause set-up
// with the CD suffix and without a keyboard line; exec1's calls, parameter block and FCT
// programs, and its exit on a missing program file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/flow_fixture.h"

namespace {

using namespace flowtest;
namespace S = game::statics;
namespace G = game::gc;
constexpr uint32_t C = gametest::CONTEXT;
constexpr uint32_t RECORD = 0x1a0000;

// Reads guest bytes up to the first zero, which is not part of the result; only that zero ends the
// loop, so the address must point to zero-ended text.
std::string peek_string(uint32_t at) {
    std::string t;
    while (guest_rb(at)) t += char(guest_rb(at++));
    return t;
}

TEST(StartUp, GdsClearsAndSeedsTheRecord) {
    gametest::both_ways(
        [] {
            prepare_flow();
            w().answers[fl::srqcmem] = [](const lib_call&) { return answer{RECORD}; };
            // Every byte starts as 0xcc, so one that init_gds neither clears nor seeds fails the
            // comparison with the zeroed model.
            for (uint32_t i = 0; i < 2250; i++) guest_wb(RECORD + i, 0xcc);
            guest_wl(st(S::fast_handler), 0x10f0f0);
            uint32_t k = 1;
            // These thirteen statics get the values 0x110100 to 0x110d00 in this order. The table
            // at +2104 below must hold them in the same order, so a swapped pair is caught.
            for (uint32_t o : {0x23f2, 0x23f8, 0x23e6, 0x232c, 0x23fe, 0x2404, 0x246a, 0x234a, 0x2350, 0x23b6, 0x2470,
                               0x243a, 0x2440})
                guest_wl(st(o), 0x110000 + 0x100 * k++);
        },
        [](std::vector<uint64_t>& seen) {
            bztest::call_c(fp::init_gds);
            EXPECT_EQ(guest_rl(gametest::CONTEXT_STATIC), RECORD);
            auto rq = w().calls_to(fl::srqcmem);
            ASSERT_EQ(rq.size(), 1u);
            EXPECT_EQ(w().calls[rq[0]].d0, 2250u);
            EXPECT_EQ(w().calls[rq[0]].d1, 0x80u);
            // A host copy of the expected record: zero all over, then the fields written in the
            // guest's big-endian order. wl(86, 5), for instance, sets the bytes 86 to 88 to 0 and
            // byte 89 to 5.
            std::vector<uint8_t> want(2250, 0);
            auto wl = [&](uint32_t o, uint32_t v) {
                for (int b = 0; b < 4; b++) want[o + uint32_t(b)] = uint8_t(v >> (24 - 8 * b));
            };
            auto ww = [&](uint32_t o, uint32_t v) {
                want[o] = uint8_t(v >> 8);
                want[o + 1] = uint8_t(v);
            };
            const uint32_t floors[] = {72, 108, 144, 180, 216}, columns[] = {44, 88, 132, 176, 220, 264, 308};
            for (uint32_t i = 0; i < 5; i++) ww(1180 + 2 * i, floors[i]);
            for (uint32_t i = 0; i < 7; i++) ww(1190 + 2 * i, columns[i]);
            wl(86, 5);
            // Five entries 76 bytes apart, at 596, 672, 748, 824 and 900. The next pair starts at
            // 978, two bytes past where a sixth entry would lie, so it has its own base.
            for (uint32_t i = 0; i < 5; i++) wl(596 + 76 * i, 0x107bd2);
            for (uint32_t i = 0; i < 2; i++) wl(978 + 76 * i, 0x10f0f0);
            // Entries 8 to 13, 24 and 27 to 32 are the contents of the seeded statics; the last
            // two are addresses of statics themselves, and the others are fixed program addresses.
            // The 36 longwords end at 2247, so the record's last two bytes stay zero.
            const uint32_t slots[36] = {0x1018de, 0x1013ec, 0x101256, 0x101526, 0x101324, 0x101ac8, 0x1019a4, 0x10130a,
                                        0x110100, 0x110200, 0x110300, 0x110400, 0x110500, 0x110600, 0x100890, 0x10263e,
                                        0x102068, 0x10e290, 0x103154, 0x1040b8, 0x102478, 0x104636, 0x1084ee, 0x101d42,
                                        0x110700, 0x101ebc, 0x108bf4, 0x110800, 0x110900, 0x110a00, 0x110b00, 0x110c00,
                                        0x110d00, 0x1042f2, st(0x64), st(0x21e8)};
            for (uint32_t i = 0; i < 36; i++) wl(2104 + 4 * i, slots[i]);
            for (uint32_t i = 0; i < 2250; i++) {
                seen.push_back(guest_rb(RECORD + i));
                ASSERT_EQ(guest_rb(RECORD + i), want[i]) << "+" << i;
            }
            gametest::expect_kept();
        });
}

TEST(StartUp, GdsEndsWhenTheRecordIsRefused) {
    gametest::both_ways(
        [] {
            prepare_flow();
            // A d0 of -1 with 207 for errno is the refusal; that code has to come out again as the
            // argument of exit.
            w().answers[fl::srqcmem] = [](const lib_call&) { return answer{0xffffffff, false, 207}; };
            w().answers[fl::exit] = [](const lib_call&) { return answer{0, true}; };
            // A marker at address 0 that a store through a null record pointer would overwrite.
            guest_wl(0, 0x12345678);
        },
        [](std::vector<uint64_t>& seen) {
            // The kept registers are not checked after this call: it ends inside exit, so init_gds
            // never gets to restore them.
            bztest::call_c(fp::init_gds);
            seen.push_back(w().calls.size());
            ASSERT_EQ(w().calls.size(), 2u);
            EXPECT_EQ(w().calls[1].pc, fl::exit);
            EXPECT_EQ(w().calls[1].d0, 207u);
            EXPECT_EQ(guest_rl(0), 0x12345678u);
        });
}

TEST(StartUp, MdirCreatesTheModulesTheFreeEntriesAskFor) {
    // From 0 to 3 free entries the modules run from 3 - n to 3, so 2 gives 1, 2 and 3. An answer
    // of -1 counts like 3, while 4 and -2 create nothing. In the last row the second creation
    // fails, which ends the series and gives -1.
    struct row {
        int32_t n;
        int fail_at;  // creation that fails, -1 none
        std::vector<uint32_t> names;
        uint32_t result;
    } rows[] = {
        {3, -1, {0, 1, 2, 3}, 0}, {-1, -1, {0, 1, 2, 3}, 0}, {2, -1, {1, 2, 3}, 0}, {1, -1, {2, 3}, 0},
        {0, -1, {3}, 0},          {4, -1, {}, 0},           {-2, -1, {}, 0},      {3, 1, {0, 1}, 0xffffffff},
    };
    for (const row& r : rows) {
        gametest::both_ways(
            [&] {
                prepare_flow();
                w().answers[fl::number_of_open_mdir_entries] = [r](const lib_call&) { return answer{uint32_t(r.n)}; };
                w().answers[fl::mkdata_module] = [r](const lib_call&) {
                    int k = int(w().calls_to(fl::mkdata_module).size()) - 1;
                    return k == r.fail_at ? answer{0xffffffff, false, 237} : answer{0x150000};
                };
            },
            [&](std::vector<uint64_t>& seen) {
                uint32_t d0 = bztest::call_c(fp::init_mdir);
                seen.push_back(d0);
                EXPECT_EQ(d0, r.result) << r.n;
                auto made = w().calls_to(fl::mkdata_module);
                ASSERT_EQ(made.size(), r.names.size()) << r.n;
                for (size_t i = 0; i < made.size(); i++) {
                    const lib_call& c = w().calls[made[i]];
                    EXPECT_EQ(c.d0, 0x106a38 + 2 * r.names[i]);
                    EXPECT_EQ(c.d1, 0u);
                    EXPECT_EQ(c.s[0], 0u);
                    EXPECT_EQ(c.s[1], 0u);
                }
                gametest::expect_kept();
            });
    }
}

TEST(StartUp, AudioOpensTheDeviceAndLoopsTheMap) {
    static constexpr uint32_t DESCRIPTOR = 0x1b0000;
    gametest::both_ways(
        [] {
            prepare_flow();
            guest_ww(C + G::sound_signal, 0x77);
            w().answers[fl::csd_devname] = [](const lib_call&) { return answer{gametest::heap_text("/ap")}; };
            w().answers[fl::open] = [](const lib_call&) { return answer{6}; };
            // The id has its sign bit set: sm_info must get the longword as sm_creat gave it,
            // 0x8003, while sd_loop gets the word from the descriptor sign-extended, 0xffff8003.
            w().answers[fl::sm_creat] = [](const lib_call&) { return answer{0x8003}; };
            w().answers[fl::sm_info] = [](const lib_call&) { return answer{DESCRIPTOR}; };
            guest_ww(DESCRIPTOR, 0x8003);
        },
        [](std::vector<uint64_t>& seen) {
            bztest::call_c(fp::init_audio);
            std::vector<uint32_t> pcs;
            for (auto& c : w().calls) pcs.push_back(c.pc);
            // The name may be freed only after open has read it, and the descriptor from sm_info
            // is needed before sd_loop; the assertion on the order also guards the indexing below.
            std::vector<uint32_t> want = {fl::csd_devname, fl::open, fl::free, fl::sm_creat, fl::sm_info, fl::sd_loop, fl::sc_atten};
            ASSERT_EQ(pcs, want);
            auto& c = w().calls;
            EXPECT_EQ(c[0].d0, 2u);
            EXPECT_EQ(c[0].d1, 1u);
            EXPECT_EQ(c[1].d1, 3u);
            EXPECT_EQ(c[2].d0, c[1].d0);
            EXPECT_EQ(c[3].d0, 6u);
            EXPECT_EQ(c[3].d1, 3u);
            EXPECT_EQ(c[3].s[0], 18u);
            EXPECT_EQ(c[4].d1, 0x8003u);
            EXPECT_EQ(c[5].d0, 6u);
            EXPECT_EQ(c[5].d1, 0xffff8003u);
            EXPECT_EQ(c[5].s[0], 0u);
            EXPECT_EQ(c[5].s[1], 1u);
            EXPECT_EQ(c[5].s[2], 0xffffffffu);
            EXPECT_EQ(c[6].d0, 6u);
            EXPECT_EQ(c[6].d1, 0u);
            EXPECT_EQ(guest_rl(C + G::audio_path), 6u);
            EXPECT_EQ(guest_rl(C + G::sound_map), DESCRIPTOR);
            EXPECT_EQ(guest_rw(C + G::sound_signal), 0u);
            seen.push_back(c.size());
            gametest::expect_kept();
        });
}

// The CD name is joined with the suffix in a new block of the joined length; the CSD copy
// is freed. Without a CD line (0) or with a failed copy (-1) nothing is joined. The kernel's
// CSD has no keyboard line: the keyboard open gets 0 and fails.
TEST(StartUp, PauseOpensTheCdWithItsSuffixAndArmsTheKeyboard) {
    // An empty suffix counts as nothing to join, so the CSD copy goes to open as it is. The long
    // row needs 12 + 19 + 1 = 32 bytes, the first one 3 + 1 + 1 = 5.
    struct row {
        std::string cd, suffix;
        bool keyboard;
        int cd_name;  // 1 a name, 0 none, -1 the copy failed
    } rows[] = {{"/cd", "@", true, 1}, {"/cd", "", false, 1}, {"/cdrom_drive", "/with/a/long/suffix", false, 1},
                {"", "@", false, 0},   {"", "@", true, -1}};
    static constexpr uint32_t SUFFIX = 0x106ad8, BLOCK = 0x1c0000;
    for (const row& r : rows) {
        gametest::both_ways(
            [&] {
                prepare_flow();
                bztest::poke_string(SUFFIX, r.suffix);
                // The CD text has to go into the heap before the keyboard text, because the check
                // for an unjoined name expects it at HEAP, where the first text lands.
                uint32_t cd = r.cd_name == 1 ? gametest::heap_text(r.cd) : r.cd_name == 0 ? 0 : 0xffffffff;
                uint32_t kb = r.keyboard ? gametest::heap_text("/kb") : 0;
                w().answers[fl::csd_devname] = [cd, kb](const lib_call& c) { return answer{c.d0 == 1 ? cd : kb}; };
                w().answers[fl::malloc] = [](const lib_call&) { return answer{BLOCK}; };
                guest_wl(BLOCK + 0x100, 0x5a5a5a5a);
                w().answers[fl::open] = [](const lib_call& c) {
                    // Both a null name and the -1 of a failed copy make open fail; init_pause is
                    // expected to pass them on unfiltered and to keep the -1 it gets back.
                    if (c.d0 == 0 || c.d0 == 0xffffffff) return answer{0xffffffff, false, 216};
                    return answer{c.d1 == 1 && peek_string(c.d0) == "/kb" ? 8u : 9u};
                };
                guest_ww(C + G::pause_state, 2);
            },
            [&](std::vector<uint64_t>& seen) {
                bztest::call_c(fp::init_pause);
                auto& c = w().calls;
                auto opens = w().calls_to(fl::open);
                ASSERT_EQ(opens.size(), 2u);
                const lib_call& cd_open = c[opens[0]];
                EXPECT_EQ(cd_open.d1, 1u);
                bool joined = r.cd_name == 1 && !r.suffix.empty();
                if (r.cd_name == 1) {
                    EXPECT_EQ(cd_open.d0, joined ? BLOCK : gametest::HEAP);
                    EXPECT_EQ(peek_string(cd_open.d0), r.cd + r.suffix);
                    EXPECT_EQ(guest_rl(BLOCK + 0x100), 0x5a5a5a5au);
                }
                auto mallocs = w().calls_to(fl::malloc);
                ASSERT_EQ(mallocs.size(), joined ? 1u : 0u);
                if (joined) {
                    EXPECT_EQ(c[mallocs[0]].d0, r.cd.size() + r.suffix.size() + 1);
                }
                // The CSD copy freed once (when joined, before the open), the keyboard name and the CD name.
                auto frees = w().calls_to(fl::free);
                EXPECT_EQ(frees.size(), joined ? 3u : 2u);
                EXPECT_EQ(guest_rl(C + G::keyboard_path), r.keyboard ? 8u : 0xffffffffu);
                auto en = w().calls_to(fl::ss_enable);
                ASSERT_EQ(en.size(), 1u);
                // The enable call is made even when the CD open failed, and then gets -1 as its
                // path.
                EXPECT_EQ(c[en[0]].d0, r.cd_name == 1 ? 9u : 0xffffffffu);
                EXPECT_EQ(c[en[0]].d1, 0xffffffffu);
                EXPECT_EQ(guest_rw(C + G::pause_state), 0u);
                // sigmask(1), kb_ssig(path, 0x400), sigmask(0) at the end.
                ASSERT_GE(c.size(), 3u);
                // The signal request sits between the two mask calls, so a key signal is held back
                // until the set-up is done; it is made even with a keyboard path of -1.
                const lib_call &m1 = c[c.size() - 3], &ks = c[c.size() - 2], &m0 = c.back();
                EXPECT_EQ(m1.pc, fl::sigmask);
                EXPECT_EQ(m1.d0, 1u);
                EXPECT_EQ(ks.pc, fl::kb_ssig);
                EXPECT_EQ(ks.d0, guest_rl(C + G::keyboard_path));
                EXPECT_EQ(ks.d1, 0x400u);
                EXPECT_EQ(m0.pc, fl::sigmask);
                EXPECT_EQ(m0.d0, 0u);
                seen.push_back(c.size());
                gametest::expect_kept();
            });
    }
}

// exec1: the program loaded, the parameter module linked and its block filled, the child
// forked and waited for, the module unloaded, both FCTs written with the game's programs
// (plane A's backdrop code 1).
TEST(StartUp, Exec1RunsTheIntroAndRewritesTheTables) {
    static constexpr uint32_t HEADER = 0x1d0000, BLOCK = HEADER + 0x60, NAME = 0x1e0000;
    static constexpr uint32_t PATH = 3, FCT_A = 1, FCT_B = 2, FORK = 0x10dddd, ENV = 0x1e8000;
    gametest::both_ways(
        [] {
            prepare_flow();
            gametest::use_display_model();
            // The dc_wrfct model rejects an unknown id and drops entries past the table's size, so
            // both tables must exist with all 151 entries before exec1 runs.
            w().fct[FCT_A] = std::vector<uint32_t>(151, 0);
            w().fct[FCT_B] = std::vector<uint32_t>(151, 0);
            guest_wl(C + G::video_path, PATH);
            guest_wl(C + G::fct_a, FCT_A);
            guest_wl(C + G::fct_b, FCT_B);
            guest_wl(C + G::lct_a, 4);
            guest_wl(st(S::extra_lct), 9);
            guest_ww(C + G::display_mode, 0xffff);
            guest_wl(st(S::fork_procedure), FORK);
            guest_wl(st(S::environment), ENV);
            bztest::poke_string(NAME, "/video");
            // The longword at +48 of the module header gives the offset of its data, so the block
            // the child gets is found at HEADER + 0x60.
            guest_wl(HEADER + 48, 0x60);
            // The fill makes the zero longwords at +24 to +36 count: exec1 has to write them, as
            // they do not start as zero.
            for (uint32_t i = 0; i < 0x40; i++) guest_wb(BLOCK + i, 0xcc);
            w().answers[fl::modcload] = [](const lib_call&) { return answer{0x0e0000}; };
            w().answers[fl::modlink] = [](const lib_call&) { return answer{HEADER}; };
            // The block is checked inside the answer because this is the moment the child would
            // read it; a look after exec1 could miss a field that was filled too late.
            w().answers[fl::os9exec] = [](const lib_call& c) {
                // The child's view of the block when it starts.
                EXPECT_EQ(guest_rl(BLOCK), FCT_A);
                EXPECT_EQ(guest_rl(BLOCK + 4), FCT_B);
                EXPECT_EQ(guest_rl(BLOCK + 8), 4u);
                EXPECT_EQ(guest_rl(BLOCK + 12), 9u);
                EXPECT_EQ(guest_rl(BLOCK + 16), 0x230u);
                EXPECT_EQ(guest_rl(BLOCK + 20), 0xffffffffu);
                for (uint32_t o = 24; o < 40; o += 4) EXPECT_EQ(guest_rl(BLOCK + o), 0u);
                EXPECT_EQ(peek_string(BLOCK + 40), "/video");
                // The argument list has a single entry, the program's own name, and a null that
                // ends it.
                EXPECT_EQ(guest_rl(c.s[0]), 0x109630u);
                EXPECT_EQ(guest_rl(c.s[0] + 4), 0u);
                return answer{2};
            };
        },
        [](std::vector<uint64_t>& seen) {
            bztest::call_c(fp::exec1, {NAME});
            std::vector<uint32_t> pcs;
            for (auto& c : w().calls) pcs.push_back(c.pc);
            // The module is unloaded only after wait, since the child uses it while it runs, and
            // the tables are written last because the child was given both and may have changed
            // them.
            std::vector<uint32_t> want = {fl::modcload, fl::modlink, fl::os9exec, fl::wait, fl::munload, fl::dc_wrfct, fl::dc_wrfct};
            ASSERT_EQ(pcs, want);
            auto& c = w().calls;
            EXPECT_EQ(c[0].d0, 0x109630u);
            EXPECT_EQ(c[0].d1, 0u);
            EXPECT_EQ(c[0].s[0], 0x81u);
            EXPECT_EQ(c[1].d0, 0x10963bu);
            EXPECT_EQ(c[2].d0, FORK);
            EXPECT_EQ(c[2].d1, 0x109630u);
            EXPECT_EQ(c[2].s[1], ENV);
            EXPECT_EQ(c[2].s[2], 0u);
            EXPECT_EQ(c[2].s[3], 0u);
            EXPECT_EQ(c[2].s[4], 7u);
            EXPECT_NE(c[3].d0, 0u);
            EXPECT_EQ(c[4].d0, 0x10963bu);
            EXPECT_EQ(c[4].d1, 0u);
            for (int i = 5; i < 7; i++) {
                EXPECT_EQ(c[size_t(i)].d0, PATH);
                EXPECT_EQ(c[size_t(i)].d1, i == 5 ? FCT_A : FCT_B);
                EXPECT_EQ(c[size_t(i)].s[0], 0u);
                EXPECT_EQ(c[size_t(i)].s[1], 151u);
            }
            // The programs as the video set-up writes them, with plane A's backdrop code 1.
            constexpr uint32_t BUF = 0x1f0000;
            for (bool b : {false, true}) {
                game::write_fct_program(BUF, b);
                // Longword 8 is at byte 32; just plane A gets it replaced, with code 1 in the low
                // bits, while plane B stays as write_fct_program leaves it.
                if (!b) guest_wl(BUF + 32, 0xD8000001);
                const auto& t = w().fct[b ? FCT_B : FCT_A];
                for (uint32_t i = 0; i < 151; i++) ASSERT_EQ(t[i], guest_rl(BUF + 4 * i)) << b << " " << i;
                seen.push_back(t[8]);
            }
            // These two literals do not come from write_fct_program, so the last entries stay
            // pinned even if that routine and exec1 changed alike.
            EXPECT_EQ(w().fct[FCT_A][150], 0xC0081010u);
            EXPECT_EQ(w().fct[FCT_B][150], 0x10000000u);
            gametest::expect_kept();
        });
}

TEST(StartUp, Exec1ExitsWhenTheProgramFileIsMissing) {
    gametest::both_ways(
        [] {
            prepare_flow();
            w().answers[fl::modcload] = [](const lib_call&) { return answer{0xffffffff, false, 216}; };
            w().answers[fl::exit] = [](const lib_call&) { return answer{0, true}; };
        },
        [](std::vector<uint64_t>& seen) {
            bztest::call_c(fp::exec1, {0x1e0000});
            seen.push_back(w().calls.size());
            ASSERT_EQ(w().calls.size(), 2u);
            // The failed load leads straight to exit with errno as its code; modlink and the fork
            // must not be reached.
            EXPECT_EQ(w().calls[1].pc, fl::exit);
            EXPECT_EQ(w().calls[1].d0, 216u);
        });
}

}  // namespace
