// Start-up: the empty data modules, the game_context record and its seeds, the audio
// device with the looping sound map, the CD and keyboard devices with the pause signal,
// and the intro program run as a child with its parameter block.
#include "recompiled/game/flow/flow.h"

namespace game {

namespace {
constexpr uint32_t FAILED = 0xffffffff;
inline uint32_t st(uint32_t o) { return bz::static_addr(o); }
inline uint32_t errno_value() { return guest_rl(st(statics::errno_)); }
constexpr uint16_t D4_A0 = 0x0110;
constexpr uint16_t D4_D6_A0 = 0x0170;

// init_mdir: _mkdata_module(name k, 0, 0, 0) and the test of its result.
constexpr uint32_t NAMES = 0x106a38;  // four one-letter names, two bytes apart
void make(uint32_t k) {
    guest_push32(0);
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = NAMES + 2 * k;
}
void made() {
    cpu.a[7] += 8;
    alu_cmp<32>(cpu.d[0], FAILED);
}

// exec1: the intro program's and the parameter module's names; the frame.
constexpr uint32_t PROGRAM = 0x109630, PARAMETERS = 0x10963b;
constexpr uint32_t EXEC_LOCALS = 640, FCT_WORDS = 151;
// One plane's program in the frame's buffer and dc_wrfct(path, fct, 0, 151, buffer).
void write_program(bool plane_b, uint32_t fct_field) {
    uint32_t buf = cpu.a[5] - EXEC_LOCALS;
    write_fct_program(buf, plane_b);
    if (!plane_b) guest_wl(buf + 4 * 8, 0xD8000001);  // backdrop code 1
    guest_push32(buf);
    guest_push32(FCT_WORDS);
    guest_push32(0);
    cpu.d[1] = guest_rl(context() + fct_field);
    cpu.d[0] = guest_rl(context() + gc::video_path);
}
}  // namespace

// init_audio: the first audio device of the CSD, a sound map of 18 groups (one CD audio
// sector) looping for ever, no completion signal, no attenuation.
#define INIT_AUDIO_LABELS(X)                                                                        \
    X(start, 0x106632) X(named, 0x106642) X(opened, 0x10664a) X(freed, 0x106656) X(created, 0x106666) \
    X(described, 0x106672) X(looped, 0x10668a) X(done, 0x10669c)
BZ_ROUTINE(init_audio, "init_audio", INIT_AUDIO_LABELS) {
    BZ_ENTRY(INIT_AUDIO_LABELS);
    BZ_LABEL(start, 5);           // link a5,#-4 ; movem ; csd_devname(2, 1)
    bz::open_frame(4, D4_A0);
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = alu_logic<32>(2);
    BZ_CALL_PC(flowlib::csd_devname, named);
    BZ_LABEL(named, 3);           // move.l d0,d4 ; open(name, 3)
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    cpu.d[1] = alu_logic<32>(3);
    BZ_CALL_PC(flowlib::open, opened);
    BZ_LABEL(opened, 4);          // +4 = path ; free(name)
    cpu.a[0] = context();
    guest_wl(cpu.a[0] + gc::audio_path, cpu.d[0]);
    cpu.d[0] = cpu.d[4];
    BZ_CALL_PC(flowlib::free, freed);
    BZ_LABEL(freed, 6);           // sm_creat(+4, 3, 18, &local)
    cpu.a[0] = context();
    guest_push32(cpu.a[5] - 4);
    guest_push32(18);
    cpu.d[1] = alu_logic<32>(3);
    cpu.d[0] = guest_rl(cpu.a[0] + gc::audio_path);
    BZ_CALL_PC(flowlib::sm_creat, created);
    BZ_LABEL(created, 5);         // addq.l #8,a7 ; sm_info(+4, id)
    cpu.a[7] += 8;
    cpu.a[0] = context();
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    cpu.d[0] = guest_rl(cpu.a[0] + gc::audio_path);
    BZ_CALL_PC(flowlib::sm_info, described);
    BZ_LABEL(described, 9);       // +8 = descriptor ; sd_loop(+4, its id word, 0, 1, -1)
    cpu.a[0] = context();
    guest_wl(cpu.a[0] + gc::sound_map, cpu.d[0]);
    guest_push32(FAILED);
    guest_push32(1);
    guest_push32(0);
    cpu.d[1] = alu_ext_l(guest_rw(cpu.d[0]));
    cpu.d[0] = guest_rl(cpu.a[0] + gc::audio_path);
    BZ_CALL_PC(flowlib::sd_loop, looped);
    BZ_LABEL(looped, 6);          // lea 12(a7),a7 ; clr.w +14 ; sc_atten(+4, 0)
    cpu.a[7] += 12;
    cpu.a[0] = context();
    guest_ww(cpu.a[0] + gc::sound_signal, 0);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = guest_rl(cpu.a[0] + gc::audio_path);
    BZ_CALL_PC(flowlib::sc_atten, done);
    BZ_LABEL(done, 3);            // movem ; unlk ; rts
    bz::close_frame(D4_A0);
    BZ_RTS();
}

// init_gds: the 2250-byte game_context, cleared and seeded. A refused request ends the
// process with exit(errno) before anything is written.
#define INIT_GDS_LABELS(X)                                                                          \
    X(start, 0x1066d6) X(granted, 0x1066e6) X(refused, 0x1066f0) X(clear, 0x1066f8) X(cleared, 0x106706) \
    X(star, 0x106746) X(star_test, 0x10675a) X(fireballs, 0x106760) X(fireball, 0x106764)              \
    X(fireball_test, 0x106778) X(services, 0x10677e) X(done, 0x10696e)
BZ_ROUTINE(init_gds, "init_gds", INIT_GDS_LABELS) {
    BZ_ENTRY(INIT_GDS_LABELS);
    BZ_LABEL(start, 4);           // link ; movem ; srqcmem(2250, 0x80)
    bz::open_frame(0, D4_A0);
    cpu.d[1] = alu_logic<32>(0x80);
    cpu.d[0] = alu_logic<32>(gc::size);
    BZ_CALL_PC(flowlib::srqcmem, granted);
    BZ_LABEL(granted, 3);         // move.l d0,$310 ; cmpi.l #-1,d0 ; bne.s clear
    guest_wl(st(statics::game_context), cpu.d[0]);
    alu_cmp<32>(cpu.d[0], FAILED);
    if (cc_ne()) goto clear;
    BZ_LABEL(refused, 2);         // exit(errno)
    cpu.d[0] = errno_value();
    BZ_CALL_PC(flowlib::exit, clear);
    BZ_LABEL(clear, 4);           // memset(record, 0, 2250)
    guest_push32(gc::size);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = guest_rl(st(statics::game_context));
    BZ_CALL_PC(flowlib::memset, cleared);
    BZ_LABEL(cleared, 16);        // floor lines, columns, +86 = 5 ; moveq #0,d4 ; bra.s star_test
    cpu.a[7] += 4;
    {
        static constexpr uint16_t floors[5] = {72, 108, 144, 180, 216};
        static constexpr uint16_t columns[7] = {44, 88, 132, 176, 220, 264, 308};
        for (uint32_t i = 0; i < 5; i++) guest_ww(context() + gc::floor_y + 2 * i, floors[i]);
        for (uint32_t i = 0; i < 7; i++) guest_ww(context() + gc::column_x + 2 * i, columns[i]);
        guest_wl(context() + gc::music_item, 5);
    }
    cpu.d[4] = alu_logic<32>(0);
    goto star_test;
    BZ_LABEL(star, 6);            // the star's handler = kill_star ; addq.w #1,d4
    guest_wl(context() + gc::stars + gc::object_size * uint32_t(int32_t(int16_t(cpu.d[4]))), flowpc::kill_star);
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LABEL(star_test, 2);       // cmpi.w #5,d4 ; blt.s star
    alu_cmp<16>(cpu.d[4], 5);
    if (cc_lt()) BZ_LOOP(star);
    BZ_LABEL(fireballs, 2);       // moveq #0,d4 ; bra.s fireball_test
    cpu.d[4] = alu_logic<32>(0);
    goto fireball_test;
    BZ_LABEL(fireball, 6);        // the fireball's handler = the long at static 0x2476
    guest_wl(context() + gc::fireballs + gc::object_size * uint32_t(int32_t(int16_t(cpu.d[4]))),
             guest_rl(st(statics::fast_handler)));
    set_word(cpu.d[4], alu_add<16>(cpu.d[4], 1));
    BZ_LABEL(fireball_test, 2);   // cmpi.w #2,d4 ; blt.s fireball
    alu_cmp<16>(cpu.d[4], 2);
    if (cc_lt()) BZ_LOOP(fireball);
    BZ_LABEL(services, 72);       // the 36 service slots
    {
        // A routine of the module, or (below 0x10000) the long of a jump-table static.
        static constexpr uint32_t slots[34] = {
            flowpc::cd_anim, flowpc::cd_clut, flowpc::cd_init, flowpc::cd_mul_bkg, flowpc::cd_play,
            flowpc::cd_smap, flowpc::cd_smq, flowpc::cd_wait, 0x23f2, 0x23f8, 0x23e6, 0x232c, 0x23fe, 0x2404,
            flowpc::alphablit, flowpc::check_doors, flowpc::color_cycle, flowpc::demoHelp_pt_coord,
            flowpc::elev_switch, flowpc::fade, flowpc::init_doors, flowpc::init_floor_map, flowpc::load_all,
            flowpc::player_clut_change, 0x246a, flowpc::power_cycle, flowpc::playAFX, 0x234a, 0x2350, 0x23b6,
            0x2470, 0x243a, 0x2440, flowpc::unfade};
        uint32_t base = context() + gc::services;
        for (uint32_t i = 0; i < 34; i++) {
            uint32_t v = slots[i] < 0x10000 ? guest_rl(st(slots[i])) : slots[i];
            guest_wl(base + 4 * i, v);
        }
        guest_wl(base + 4 * 34, st(statics::stream_records));
        guest_wl(base + 4 * 35, st(statics::pcb_status));
    }
    BZ_LABEL(done, 3);
    bz::close_frame(D4_A0);
    BZ_RTS();
}

// init_mdir: D0 = 0, or -1 when a creation failed. The count of free module-directory
// entries chooses how many of the four empty data modules are made (3 or -1: all four).
#define INIT_MDIR_LABELS(X)                                                                          \
    X(start, 0x106980) X(counted, 0x106988) X(make0, 0x1069a6) X(made0, 0x1069b8) X(make1, 0x1069c0) \
    X(made1, 0x1069d2) X(make2, 0x1069da) X(made2, 0x1069ec) X(make3, 0x1069f4) X(made3, 0x106a06)    \
    X(ok, 0x106a0e) X(failed, 0x106a12) X(out, 0x106a14)
BZ_ROUTINE(init_mdir, "init_mdir", INIT_MDIR_LABELS) {
    BZ_ENTRY(INIT_MDIR_LABELS);
    BZ_LABEL(start, 2);           // move.l a0,-(a7) ; bsr number_of_open_mdir_entries
    bz::movem_push(0x0100);
    BZ_CALL_PC(flowlib::number_of_open_mdir_entries, counted);
    BZ_LABEL(counted, 12);        // 3 or -1: from the first ; 2, 1, 0: later ; else none
    switch (int32_t(cpu.d[0])) {
    case 3:
    case -1: alu_cmp<32>(cpu.d[0], cpu.d[0]); goto make0;
    case 2: goto make1;
    case 1: goto make2;
    case 0: goto make3;
    default: goto ok;
    }
    BZ_LABEL(make0, 5);
    make(0);
    BZ_CALL_PC(flowlib::mkdata_module, made0);
    BZ_LABEL(made0, 3);
    made();
    if (cc_eq()) goto failed;
    BZ_LABEL(make1, 5);
    make(1);
    BZ_CALL_PC(flowlib::mkdata_module, made1);
    BZ_LABEL(made1, 3);
    made();
    if (cc_eq()) goto failed;
    BZ_LABEL(make2, 5);
    make(2);
    BZ_CALL_PC(flowlib::mkdata_module, made2);
    BZ_LABEL(made2, 3);
    made();
    if (cc_eq()) goto failed;
    BZ_LABEL(make3, 5);
    make(3);
    BZ_CALL_PC(flowlib::mkdata_module, made3);
    BZ_LABEL(made3, 3);
    made();
    if (cc_eq()) goto failed;
    BZ_LABEL(ok, 2);              // moveq #0,d0 ; bra.s out
    cpu.d[0] = alu_logic<32>(0);
    goto out;
    BZ_LABEL(failed, 1);          // moveq #-1,d0
    cpu.d[0] = alu_logic<32>(FAILED);
    BZ_LABEL(out, 2);             // movea.l (a7)+,a0 ; rts
    bz::movem_pop(0x0100);
    BZ_RTS();
}

// init_pause: the CD device (its name with the suffix) opened and enabled, the keyboard
// opened and asked for signal 0x400 on a key. The suffix is joined in a new block of the
// joined length (the CSD copy holds only its own name); a missing name is left alone.
// D4 = the CD name, D5 = the CD path (then the joined block), D6 = the keyboard name.
#define INIT_PAUSE_LABELS(X)                                                                          \
    X(start, 0x106a40) X(named, 0x106a4a) X(suffix_len, 0x106a58) X(name_len, 0x106a60)                \
    X(grown, 0x106a68) X(copied, 0x106a72) X(joined, 0x106a7a) X(freed, 0x106a80) X(open_cd, 0x106a82) \
    X(cd_opened, 0x106a8a) X(kb_named, 0x106a92) X(kb_opened, 0x106a9a) X(enabled, 0x106aa6)            \
    X(kb_freed, 0x106aac) X(cd_freed, 0x106ab2) X(masked, 0x106abc) X(armed, 0x106ac6) X(done, 0x106ace)
BZ_ROUTINE(init_pause, "init_pause", INIT_PAUSE_LABELS) {
    BZ_ENTRY(INIT_PAUSE_LABELS);
    static constexpr uint32_t SUFFIX = 0x106ad8;
    BZ_LABEL(start, 4);           // link ; movem ; csd_devname(1, 1)
    bz::open_frame(0, D4_D6_A0);
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(flowlib::csd_devname, named);
    BZ_LABEL(named, 6);           // move.l d0,d4 ; 0 or -1: no join ; strlen(suffix)
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    if (cc_eq() || cpu.d[0] == FAILED) goto open_cd;
    cpu.d[0] = SUFFIX;
    BZ_CALL_PC(flowlib::strlen, suffix_len);
    BZ_LABEL(suffix_len, 4);      // an empty suffix fits ; move.l d0,d5 ; strlen(name)
    cpu.d[5] = alu_logic<32>(cpu.d[0]);
    if (cc_eq()) goto open_cd;
    cpu.d[0] = cpu.d[4];
    BZ_CALL_PC(flowlib::strlen, name_len);
    BZ_LABEL(name_len, 4);        // malloc(both + 1)
    cpu.d[0] = alu_add<32>(alu_add<32>(cpu.d[0], cpu.d[5]), 1);
    BZ_CALL_PC(flowlib::malloc, grown);
    BZ_LABEL(grown, 5);           // no block: the name stays as it is ; strcpy(block, name)
    cpu.d[5] = alu_logic<32>(cpu.d[0]);
    if (cc_eq()) goto open_cd;
    cpu.d[1] = cpu.d[4];
    BZ_CALL_PC(flowlib::strcpy, copied);
    BZ_LABEL(copied, 3);          // strcat(block, suffix)
    cpu.d[1] = SUFFIX;
    cpu.d[0] = cpu.d[5];
    BZ_CALL_PC(flowlib::strcat, joined);
    BZ_LABEL(joined, 2);          // free(the CSD copy)
    cpu.d[0] = cpu.d[4];
    BZ_CALL_PC(flowlib::free, freed);
    BZ_LABEL(freed, 1);           // move.l d5,d4
    cpu.d[4] = cpu.d[5];
    BZ_LABEL(open_cd, 3);         // open(name, 1)
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = cpu.d[4];
    BZ_CALL_PC(flowlib::open, cd_opened);
    BZ_LABEL(cd_opened, 4);       // move.l d0,d5 ; csd_devname(11, 1)
    cpu.d[5] = alu_logic<32>(cpu.d[0]);
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = alu_logic<32>(11);
    BZ_CALL_PC(flowlib::csd_devname, kb_named);
    BZ_LABEL(kb_named, 3);        // move.l d0,d6 ; open(kbname, 1)
    cpu.d[6] = alu_logic<32>(cpu.d[0]);
    cpu.d[1] = alu_logic<32>(1);
    BZ_CALL_PC(flowlib::open, kb_opened);
    BZ_LABEL(kb_opened, 5);       // +2100 = path ; ss_enable(cd path) with D1 = -1
    guest_wl(context() + gc::keyboard_path, cpu.d[0]);
    cpu.d[1] = alu_logic<32>(FAILED);
    cpu.d[0] = cpu.d[5];
    BZ_CALL_PC(flowlib::ss_enable, enabled);
    BZ_LABEL(enabled, 2);         // free(kbname)
    cpu.d[0] = cpu.d[6];
    BZ_CALL_PC(flowlib::free, kb_freed);
    BZ_LABEL(kb_freed, 2);        // free(cdname)
    cpu.d[0] = cpu.d[4];
    BZ_CALL_PC(flowlib::free, cd_freed);
    BZ_LABEL(cd_freed, 4);        // clr.w +2098 ; sigmask(1)
    guest_ww(context() + gc::pause_state, 0);
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(flowlib::sigmask, masked);
    BZ_LABEL(masked, 4);          // kb_ssig(+2100, 0x400)
    cpu.d[1] = alu_logic<32>(0x400);
    cpu.d[0] = guest_rl(context() + gc::keyboard_path);
    BZ_CALL_PC(flowlib::kb_ssig, armed);
    BZ_LABEL(armed, 3);           // sigmask(0) with D1 = -1
    cpu.d[1] = alu_logic<32>(FAILED);
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(flowlib::sigmask, done);
    BZ_LABEL(done, 3);
    bz::close_frame(D4_D6_A0);
    BZ_RTS();
}

// exec1: D0 = the video device name. Runs the intro program as a child with its parameter
// block in a data module, then writes both planes' FCT programs again (the backdrop now
// code 1). A failed load, link or fork ends the process with exit(errno).
// Frame: -4 program name, -8 parameter module name, -16 argument vector, -20 module header,
// -24 parameter block, -28 wait status, -640 the FCT buffer of 151 longs.
#define EXEC1_LABELS(X)                                                                             \
    X(start, 0x1090d4) X(loaded, 0x109108) X(load_failed, 0x109114) X(link_, 0x10911c) X(linked, 0x109126) \
    X(link_failed, 0x109132) X(fill, 0x10913a) X(copied, 0x109180) X(forked, 0x1091a0)                 \
    X(fork_failed, 0x1091ac) X(wait_, 0x1091b4) X(waited, 0x1091be) X(unloaded, 0x1091ca)               \
    X(wrote_a, 0x109210) X(wrote_b, 0x109260)
BZ_ROUTINE(exec1, "exec1", EXEC1_LABELS) {
    BZ_ENTRY(EXEC1_LABELS);
    BZ_LABEL(start, 10);          // link ; movem ; the names and argument vector ; modcload(program, 0, 0x81)
    bz::open_frame(EXEC_LOCALS, D4_A0);
    cpu.d[4] = cpu.d[0];
    guest_wl(cpu.a[5] - 4, PROGRAM);
    guest_wl(cpu.a[5] - 8, PARAMETERS);
    guest_wl(cpu.a[5] - 16, PROGRAM);
    guest_wl(cpu.a[5] - 12, 0);
    guest_push32(0x81);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = PROGRAM;
    BZ_CALL_PC(flowlib::modcload, loaded);
    BZ_LABEL(loaded, 4);          // addq.l #4,a7 ; keep the header ; -1: exit(errno)
    cpu.a[7] += 4;
    guest_wl(cpu.a[5] - 20, cpu.d[0]);
    alu_cmp<32>(cpu.d[0], FAILED);
    if (cc_ne()) goto link_;
    BZ_LABEL(load_failed, 2);
    cpu.d[0] = errno_value();
    BZ_CALL_PC(flowlib::exit, link_);
    BZ_LABEL(link_, 3);           // modlink(parameters, 0)
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = guest_rl(cpu.a[5] - 8);
    BZ_CALL_PC(flowlib::modlink, linked);
    BZ_LABEL(linked, 3);
    guest_wl(cpu.a[5] - 20, cpu.d[0]);
    alu_cmp<32>(cpu.d[0], FAILED);
    if (cc_ne()) goto fill;
    BZ_LABEL(link_failed, 2);
    cpu.d[0] = errno_value();
    BZ_CALL_PC(flowlib::exit, fill);
    BZ_LABEL(fill, 16);           // the parameter block ; strcpy(block + 40, name)
    {
        uint32_t header = guest_rl(cpu.a[5] - 20);
        cpu.a[0] = header + guest_rl(header + 48);
        guest_wl(cpu.a[5] - 24, cpu.a[0]);
        uint32_t c = context();
        guest_wl(cpu.a[0] + 0, guest_rl(c + gc::fct_a));
        guest_wl(cpu.a[0] + 4, guest_rl(c + gc::fct_b));
        guest_wl(cpu.a[0] + 8, guest_rl(c + gc::lct_a));
        guest_wl(cpu.a[0] + 12, guest_rl(st(statics::extra_lct)));
        guest_wl(cpu.a[0] + 16, 0x230);
        guest_wl(cpu.a[0] + 20, alu_ext_l(guest_rw(c + gc::display_mode)));
        for (uint32_t o = 24; o <= 36; o += 4) guest_wl(cpu.a[0] + o, 0);
        cpu.d[1] = cpu.d[4];
        cpu.d[0] = cpu.a[0] + 40;
    }
    BZ_CALL_PC(flowlib::strcpy, copied);
    BZ_LABEL(copied, 8);          // os9exec(fork procedure, program, argv, environment, 0, 0, 7)
    guest_push32(7);
    guest_push32(0);
    guest_push32(0);
    guest_push32(guest_rl(st(statics::environment)));
    guest_push32(cpu.a[5] - 16);
    cpu.d[1] = guest_rl(cpu.a[5] - 4);
    cpu.d[0] = guest_rl(st(statics::fork_procedure));
    BZ_CALL_PC(flowlib::os9exec, forked);
    BZ_LABEL(forked, 3);          // lea 20(a7),a7 ; -1: exit(errno)
    cpu.a[7] += 20;
    alu_cmp<32>(cpu.d[0], FAILED);
    if (cc_ne()) goto wait_;
    BZ_LABEL(fork_failed, 2);
    cpu.d[0] = errno_value();
    BZ_CALL_PC(flowlib::exit, wait_);
    BZ_LABEL(wait_, 2);           // wait(&status): the child runs to its end here
    cpu.d[0] = cpu.a[5] - 28;
    BZ_CALL_PC(flowlib::wait, waited);
    BZ_LABEL(waited, 3);          // munload(parameters, 0)
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = guest_rl(cpu.a[5] - 8);
    BZ_CALL_PC(flowlib::munload, unloaded);
    BZ_LABEL(unloaded, 40);       // plane A's program ; dc_wrfct(path, +90, 0, 151, buf)
    write_program(false, gc::fct_a);
    BZ_CALL_PC(flowlib::dc_wrfct, wrote_a);
    BZ_LABEL(wrote_a, 40);        // lea 12(a7),a7 ; plane B's program ; dc_wrfct(path, +94, 0, 151, buf)
    cpu.a[7] += 12;
    write_program(true, gc::fct_b);
    BZ_CALL_PC(flowlib::dc_wrfct, wrote_b);
    BZ_LABEL(wrote_b, 4);         // lea 12(a7),a7 ; movem ; unlk ; rts
    cpu.a[7] += 12;
    bz::close_frame(D4_A0);
    BZ_RTS();
}

}  // namespace game
