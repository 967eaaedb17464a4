// The game's C main: brings the game up in a fixed order, runs the intro program on a line
// table of its own, opens the first stage and runs the main loop until the game is over.
#include "recompiled/game/display/display.h"

namespace game {

namespace {
constexpr uint32_t INIT_MDIR = 0x106980, INIT_GDS = 0x1066d6, SET_INTERCEPT = 0x11a792, INIT_AUDIO = 0x106632,
                   INIT_VIDEO = 0x113c58, DC_CRLCT = 0x1175dc, DC_FLNK = 0x117646, EXEC1 = 0x1090d4,
                   DC_DLLCT = 0x1175f4, INIT_VIDMEM = 0x113dc4, INIT_PAUSE = 0x106a40, CD_INIT = 0x101256,
                   DS_OPEN = 0x1168a2, DS_LINK_MAP_MODULE = 0x116796, CD_PLAY = 0x101324, CD_WAIT = 0x10130a,
                   SC_ATTEN = 0x117592, OPEN_LEVEL = 0x10f7ec, LOAD_W_ANIM = 0x1080e8, THE_GAME = 0x112a5e,
                   EXIT_BZ = 0x103b2a, EXIT = 0x11a876;
constexpr uint16_t D4_A0 = 0x0110;
constexpr uint32_t OPENING_FILE = 0x109648, OPENING_MAP = 0x109656;  // the module's strings
constexpr uint32_t INTRO_LINES = 560, PLANE_B = 1, OPENING_KIND = 0x300;
constexpr uint32_t BODY_OFFSET = 48;  // the block's module-header field with its body's offset
constexpr uint32_t FAILED = 0xFFFFFFFF;

// dc_flnk(path, plane B's FCT, lct, 0), the LCT id already pushed over the 0.
inline void link_b_args() {
    cpu.a[0] = context();
    cpu.d[1] = guest_rl(cpu.a[0] + gc::fct_b);
    cpu.d[0] = guest_rl(cpu.a[0] + gc::video_path);
}
// moveq #-1,d1 ; cmp.l d0,d1: Z when the call failed.
inline bool failed() {
    cpu.d[1] = alu_logic<32>(FAILED);
    alu_cmp<32>(cpu.d[1], cpu.d[0]);
    return cc_eq();
}
}  // namespace

// main: no arguments. D0 = what exit_bz leaves; a failing display call ends the process with
// exit(errno), as the video set-up does.
#define MAIN_LABELS(X)                                                                                \
    X(start, 0x1094ae) X(after_mdir, 0x1094b8) X(after_gds, 0x1094bc) X(after_sigint, 0x1094c4)      \
    X(after_audio, 0x1094c8) X(after_video, 0x1094cc) X(after_crlct, 0x1094e0)                        \
    X(link_extra, 0x1094ec) X(after_flnk_1, 0x109500) X(intro, 0x10950a) X(after_exec, 0x109510)      \
    X(after_flnk_2, 0x109524) X(delete_extra, 0x10952e) X(after_dllct, 0x10953c) X(vidmem, 0x109544) \
    X(after_vidmem, 0x109548) X(after_pause, 0x10954c) X(after_cd_init, 0x109550)                     \
    X(after_open, 0x10955e) X(after_link, 0x10956c) X(after_play, 0x109586) X(after_wait, 0x10958c)  \
    X(after_block, 0x1095a0) X(after_atten, 0x1095ac) X(after_open_level, 0x1095c8)                   \
    X(game_loop, 0x1095da) X(after_game, 0x1095e4) X(game_over, 0x1095e8) X(after_exit_bz, 0x1095ee) \
    X(display_failed, 0x1095f0) X(after_exit, 0x1095f8) X(done, 0x1095fa)
BZ_ROUTINE(main, "main", MAIN_LABELS) {
    BZ_ENTRY(MAIN_LABELS);
    BZ_LABEL(start, 3);                // link a5,#0 ; movem.l d4/a0,-(a7) ; bsr init_mdir
    bz::open_frame(0, D4_A0);
    BZ_CALL_PC(INIT_MDIR, after_mdir);
    BZ_LABEL(after_mdir, 1);           // bsr init_gds
    BZ_CALL_PC(INIT_GDS, after_gds);
    BZ_LABEL(after_gds, 2);            // move.l signal_routine,d0 ; bsr _sigint
    cpu.d[0] = alu_logic<32>(guest_rl(bz::static_addr(statics::signal_routine)));
    BZ_CALL_PC(SET_INTERCEPT, after_sigint);
    BZ_LABEL(after_sigint, 1);         // bsr init_audio
    BZ_CALL_PC(INIT_AUDIO, after_audio);
    BZ_LABEL(after_audio, 1);          // bsr init_video
    BZ_CALL_PC(INIT_VIDEO, after_video);
    BZ_LABEL(after_video, 7);          // move.l d0,d4 ; dc_crlct(path, 1, 560, 0)
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    guest_push32(0);
    guest_push32(INTRO_LINES);
    cpu.d[1] = alu_logic<32>(PLANE_B);
    cpu.a[0] = context();
    cpu.d[0] = guest_rl(cpu.a[0] + gc::video_path);
    BZ_CALL_PC(DC_CRLCT, after_crlct);
    BZ_LABEL(after_crlct, 5);          // addq.l #8,a7 ; move.l d0,extra_lct ; -1: display_failed
    cpu.a[7] += 8;
    guest_wl(bz::static_addr(statics::extra_lct), alu_logic<32>(cpu.d[0]));
    if (failed()) goto display_failed;
    BZ_LABEL(link_extra, 6);           // dc_flnk(path, plane B's FCT, extra_lct, 0)
    guest_push32(0);
    guest_push32(guest_rl(bz::static_addr(statics::extra_lct)));
    link_b_args();
    BZ_CALL_PC(DC_FLNK, after_flnk_1);
    BZ_LABEL(after_flnk_1, 4);         // addq.l #8,a7 ; -1: display_failed
    cpu.a[7] += 8;
    if (failed()) goto display_failed;
    BZ_LABEL(intro, 2);                // move.l d4,d0 ; bsr exec1
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    BZ_CALL_PC(EXEC1, after_exec);
    BZ_LABEL(after_exec, 6);           // dc_flnk(path, plane B's FCT, the game's plane-B LCT, 0)
    guest_push32(0);
    guest_push32(guest_rl(context() + gc::lct_b));
    link_b_args();
    BZ_CALL_PC(DC_FLNK, after_flnk_2);
    BZ_LABEL(after_flnk_2, 4);         // addq.l #8,a7 ; -1: display_failed
    cpu.a[7] += 8;
    if (failed()) goto display_failed;
    BZ_LABEL(delete_extra, 4);         // dc_dllct(path, extra_lct)
    cpu.d[1] = guest_rl(bz::static_addr(statics::extra_lct));
    cpu.a[0] = context();
    cpu.d[0] = guest_rl(cpu.a[0] + gc::video_path);
    BZ_CALL_PC(DC_DLLCT, after_dllct);
    BZ_LABEL(after_dllct, 3);          // -1: display_failed
    if (failed()) goto display_failed;
    BZ_LABEL(vidmem, 1);               // bsr init_vidmem
    BZ_CALL_PC(INIT_VIDMEM, after_vidmem);
    BZ_LABEL(after_vidmem, 1);         // bsr init_pause
    BZ_CALL_PC(INIT_PAUSE, after_pause);
    BZ_LABEL(after_pause, 1);          // bsr cd_init
    BZ_CALL_PC(CD_INIT, after_cd_init);
    BZ_LABEL(after_cd_init, 4);        // ds_open(entry 0, the opening file's name)
    cpu.d[1] = alu_logic<32>(OPENING_FILE);
    cpu.a[0] = bz::static_addr(statics::stream_records);
    cpu.d[0] = cpu.a[0];
    BZ_CALL_PC(DS_OPEN, after_open);
    BZ_LABEL(after_open, 4);           // ds_link_map_module(entry 0, the map module's name)
    cpu.d[1] = alu_logic<32>(OPENING_MAP);
    cpu.a[0] = bz::static_addr(statics::stream_records);
    cpu.d[0] = cpu.a[0];
    BZ_CALL_PC(DS_LINK_MAP_MODULE, after_link);
    BZ_LABEL(after_link, 8);           // cd_play(0, 0x300, 0, the opening block, 0, 0)
    guest_push32(0);
    guest_push32(0);
    cpu.a[0] = context();
    guest_push32(guest_rl(cpu.a[0] + gc::mapped_code));
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(OPENING_KIND);
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(CD_PLAY, after_play);
    BZ_LABEL(after_play, 2);           // lea 16(a7),a7 ; bsr cd_wait
    cpu.a[7] += 16;
    BZ_CALL_PC(CD_WAIT, after_wait);
    BZ_LABEL(after_wait, 7);           // the block's routine at B + R, with D0 = ctx, D1 = R
    cpu.a[1] = context();
    cpu.a[0] = guest_rl(cpu.a[1] + gc::mapped_code);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + BODY_OFFSET));
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[0] + cpu.d[0] + 4));
    cpu.a[0] += cpu.d[1];
    cpu.d[0] = alu_logic<32>(cpu.a[1]);
    BZ_CALL_INDIRECT(cpu.a[0], after_block);
    BZ_LABEL(after_block, 4);          // sc_atten(audio path, 0)
    cpu.d[1] = alu_logic<32>(0);
    cpu.a[0] = context();
    cpu.d[0] = guest_rl(cpu.a[0] + gc::audio_path);
    BZ_CALL_PC(SC_ATTEN, after_atten);
    BZ_LABEL(after_atten, 9);          // open_level(the current record's stage, 0, 1)
    guest_push32(1);
    cpu.d[1] = alu_logic<32>(0);
    cpu.a[0] = context();
    cpu.d[0] = alu_muls(alu_ext_l(guest_rw(cpu.a[0] + gc::current_player)), gc::player_record_size);
    cpu.a[0] += gc::player_records;
    cpu.d[0] = alu_ext_l(guest_rw(cpu.a[0] + cpu.d[0] + pr::stage));
    BZ_CALL_PC(OPEN_LEVEL, after_open_level);
    BZ_LABEL(after_open_level, 6);     // addq.l #4,a7 ; load_w_anim(current_player, 0)
    cpu.a[7] += 4;
    cpu.d[1] = alu_logic<32>(0);
    cpu.a[0] = context();
    cpu.d[0] = alu_ext_l(guest_rw(cpu.a[0] + gc::current_player));
    BZ_CALL_PC(LOAD_W_ANIM, game_loop);
    BZ_LABEL(game_loop, 3);            // movea.l ctx,a0 ; move.l a0,d0 ; bsr the_game
    cpu.a[0] = context();
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL_PC(THE_GAME, after_game);
    BZ_LABEL(after_game, 2);           // tst.l d0 ; bne.s game_loop
    alu_tst<32>(cpu.d[0]);
    if (cc_ne()) BZ_LOOP(game_loop);
    BZ_LABEL(game_over, 2);            // moveq #0,d0 ; bsr exit_bz
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(EXIT_BZ, after_exit_bz);
    BZ_LABEL(after_exit_bz, 1);        // bra.s done
    goto done;
    // A -1 here would reach _cstart as status 0: the process ends with errno instead.
    BZ_LABEL(display_failed, 2);       // move.l errno,d0 ; bsr exit
    cpu.d[0] = alu_logic<32>(guest_rl(bz::static_addr(statics::errno_)));
    BZ_CALL_PC(EXIT, after_exit);
    BZ_LABEL(after_exit, 1);           // moveq #-1,d0
    cpu.d[0] = alu_logic<32>(FAILED);
    BZ_LABEL(done, 3);                 // movem.l (a7)+,d4/a0 ; unlk a5 ; rts
    bz::close_frame(D4_A0);
    BZ_RTS();
}

}  // namespace game
