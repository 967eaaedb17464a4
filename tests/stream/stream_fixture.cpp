/*
 * Puts the emulated machine into a known state for each streaming test and builds the guest data
 * the tests feed it. prepare comes first: it starts the kernel, optionally over a disc image,
 * marks the registers and empties both logs. The guest callbacks then fill those logs, and
 * read_log and append_log turn them into values a test can compare. map_body and data_module work
 * on host memory alone, while poke_bytes and make_desc write to the guest.
 */
#include "tests/stream/stream_fixture.h"

#include <cstdio>

#include "cdi/audio.h"
#include "cdi/cdfm.h"
#include "cdi/disc.h"
#include "os9/kernel.h"
#include "os9/os9.h"
#include "runtime/dispatch.h"
#include "runtime/folders.h"
#include "runtime/options.h"
#include "runtime/recomp.h"

namespace dstest {

std::vector<log_entry> read_log(uint32_t log) {
    std::vector<log_entry> v;
    uint32_t n = guest_rl(log);
    // The entry count comes from guest memory, so the cap keeps a damaged one from causing a
    // runaway read.
    for (uint32_t i = 0; i < n && i < 1000; i++)
        v.push_back({guest_rl(log + 4 + 12 * i), guest_rl(log + 8 + 12 * i), guest_rl(log + 12 + 12 * i)});
    return v;
}
void clear_log() {
    guest_wl(LOG, 0);
    guest_wl(SIGNAL_LOG, 0);
}
void append_log(std::vector<uint64_t>& seen) {
    // The id goes in from bit 48, the depth from bit 32 and the argument below: id 2, depth 0,
    // argument 0x11 gives 0x0002000000000011.
    for (uint32_t log : {LOG, SIGNAL_LOG})
        for (const log_entry& e : read_log(log)) seen.push_back(uint64_t(e.id) << 48 | uint64_t(e.depth) << 32 | e.arg);
}

std::string& disc_image() {
    static std::string path;
    return path;
}

namespace {
bztest::temp_dir& folder() {
    static bztest::temp_dir dir;
    return dir;
}
}  // namespace

void prepare(const bztest::disc_builder* disc) {
    build_dispatch_index_for(PROGRAM_MODULES | MODULE_BIT(module_test));
    headless = 1;
    std::snprintf(saves_dir, sizeof saves_dir, "%s", folder().path.c_str());
    os9_init();
    if (disc) {
        // The image is written from a copy, as the caller's builder is const.
        bztest::disc_builder copy = *disc;
        disc_image() = folder().file("stream.bin");
        copy.write(disc_image());
        EXPECT_EQ(disc_open(disc_image().c_str()), 0);
    }
    audio_reset();
    cdfm_reset();
    os9_init_timers();
    // OS-9 programs address their statics with A6 biased by 0x8000, so offset o lies at A6 -
    // 0x8000 + o.
    cpu.a[6] = STATICS + 0x8000;
    // The intercept routine of process 1, with the game's A6.
    cpu.a[0] = INTERCEPT;
    // F$Icpt takes the routine in A0 and its statics pointer in A6, so both are set before the
    // call and A0 is marked only afterwards.
    os9_syscall(0x09, 0x1004);
    // Each register repeats its own number, such as 0xd3d3d3d3 in D3, so a failed check shows
    // which value ended up where.
    for (int i = 2; i < 8; i++) cpu.d[i] = 0xd0d0d0d0u + uint32_t(i) * 0x01010101u;
    for (int i = 0; i < 6; i++) cpu.a[i] = 0xa0a0a0a0u + uint32_t(i) * 0x01010101u;
    guest_wl(S(PCB) + 14, S(VCIL));
    guest_wl(S(PCB) + 18, S(ACIL));
    guest_wl(S(PCB) + 22, S(DCIL));
    clear_log();
}

std::vector<uint8_t> map_body(const std::vector<map_entry>& entries, const std::vector<uint8_t>& audio_area,
                              const std::vector<uint8_t>& video_area, const std::vector<uint8_t>& data_area) {
    std::vector<uint8_t> b;
    auto w16 = [&](uint32_t v) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    };
    // The header takes 8 bytes and each entry 12, so two entries put the audio area at 32. An
    // empty area shares its offset with the next.
    uint32_t audio = 8 + 12 * uint32_t(entries.size());
    uint32_t video = audio + uint32_t(audio_area.size());
    uint32_t data = video + uint32_t(video_area.size());
    w16(uint32_t(entries.size()));
    w16(audio);
    w16(video);
    w16(data);
    for (const map_entry& e : entries) {
        w16(e.start_sector >> 16);
        w16(e.start_sector & 0xffff);
        b.push_back(0);
        b.push_back(e.channel);
        w16(uint16_t(e.audio));
        w16(uint16_t(e.video));
        w16(uint16_t(e.data));
    }
    b.insert(b.end(), audio_area.begin(), audio_area.end());
    b.insert(b.end(), video_area.begin(), video_area.end());
    b.insert(b.end(), data_area.begin(), data_area.end());
    return b;
}

std::vector<uint8_t> data_module(const std::string& name, const std::vector<uint8_t>& body) {
    constexpr uint32_t NAME_AT = 0x34, BODY_AT = 0x50;
    std::vector<uint8_t> m(BODY_AT + body.size() + 4, 0);
    auto w16 = [&](uint32_t at, uint32_t v) {
        m[at] = uint8_t(v >> 8);
        m[at + 1] = uint8_t(v);
    };
    auto w32 = [&](uint32_t at, uint32_t v) {
        w16(at, v >> 16);
        w16(at + 2, v & 0xffff);
    };
    w16(0x00, 0x4AFC);
    w16(0x02, 1);
    w32(0x04, uint32_t(m.size()));
    w32(0x0c, NAME_AT);
    w16(0x12, 0x0400);  // a data module
    w16(0x14, 0x8001);
    w32(0x30, BODY_AT);  // the data offset
    // The name stops at 27 bytes, leaving at least the zero at 0x4F to end it before the body.
    for (size_t i = 0; i < name.size() && NAME_AT + i < BODY_AT - 1; i++) m[NAME_AT + i] = uint8_t(name[i]);
    for (size_t i = 0; i < body.size(); i++) m[BODY_AT + i] = body[i];
    return m;
}

void poke_bytes(uint32_t at, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); i++) guest_wb(at + uint32_t(i), bytes[i]);
}

void make_desc(int i, int next, uint32_t buf, uint32_t size, uint32_t callback, uint32_t arg) {
    // A negative next becomes a null link, which ends the chain.
    EXPECT_EQ(bztest::call_c(BUFFER_INIT, {desc(i), next < 0 ? 0 : desc(next), buf, size, callback, arg}), 0u);
}

}  // namespace dstest
