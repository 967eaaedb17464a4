// The pause: queued by the signal handler, run in the main context. Each call toggles.
#include "recompiled/game/display/display.h"
#include "runtime/log.h"

namespace game {

namespace {
constexpr uint32_t DS_CONT = 0x116024, DS_PAUSE = 0x1168f0, SM_OFF = 0x117532;
constexpr uint32_t DC_RELEA = 0x11761e, DC_LLNK = 0x117670, DC_WRLI = 0x11767c, DC_WRFI = 0x117688,
                   DC_SSIG = 0x117690, SIGMASK = 0x11a83e;
constexpr uint16_t D1_D4_A0 = 0x0112;
constexpr uint16_t PAUSED = 2, RUNNING = 1;
constexpr uint32_t ICF_A = 0xDB000000, ICF_B = 0xDC000000, ICF_FULL = 0x3F, ICF_DIM = 0x0A, ICF_INDEX = 4;
constexpr uint32_t FROZEN_LINE = 4, LINK_COLUMN = 7, NOP = 0x10000000;
constexpr uint32_t FIELD_SIGNAL = 0x100;
constexpr uint16_t AUDIO_QUEUED = 0xFFFB;  // the mode word without the audio-buffer bit
// A resumed play that never delivers an audio buffer would hold the main loop for good.
constexpr uint32_t RESTART_WAIT_TICKS = 500;

// dc_wrfi(path, fct, 4, word), A0 reloaded with the context.
inline void wrfi_args(uint32_t fct_field, uint32_t word) {
    cpu.a[0] = context();
    guest_push32(word);
    guest_push32(ICF_INDEX);
    cpu.d[1] = guest_rl(cpu.a[0] + fct_field);
    cpu.d[0] = guest_rl(cpu.a[0]);
}
// The system tick count, through static 0x1a; A0 is left at system_globals.
inline uint32_t ticks() {
    cpu.a[0] = guest_rl(bz::static_addr(statics::sys_globals_ref));
    cpu.a[0] = guest_rl(cpu.a[0]);
    return alu_logic<32>(guest_rl(cpu.a[0] + SYS_TICKS));
}
}  // namespace

// gamePause: D0 = the deferred call's argument (unused). Paused: resumes and waits (at most
// 500 ticks) for the sound map's restart; else pauses, but only while a play runs.
#define GAMEPAUSE_LABELS(X)                                                                         \
    X(start, 0x10f9b8) X(resume, 0x10f9c6) X(after_cont, 0x10f9d8) X(after_wrli, 0x10f9f6)         \
    X(after_full_a, 0x10fa16) X(after_full_b, 0x10fa36) X(wait, 0x10fa44) X(wait_ticks, 0x10fa4e)   \
    X(mask, 0x10fa66) X(after_mask, 0x10fa6c) X(after_ssig, 0x10fa80) X(after_unmask, 0x10fa88)     \
    X(pause, 0x10fa8c) X(release, 0x10fa94) X(after_release_1, 0x10fa9a) X(after_release_2, 0x10faa6)                    \
    X(after_pause, 0x10fab4) X(after_sm_off, 0x10fac0) X(after_llnk, 0x10fae0)                     \
    X(after_dim_a, 0x10fb00) X(after_dim_b, 0x10fb20) X(done, 0x10fb24)
BZ_ROUTINE(gamePause, "gamePause", GAMEPAUSE_LABELS) {
    BZ_ENTRY(GAMEPAUSE_LABELS);
    BZ_LABEL(start, 4);                // movem.l d1/d4/a0,-(a7) ; movea.l ctx,a0 ; cmpi.w #2,2098(a0) ; bne.w pause
    bz::movem_push(D1_D4_A0);
    cpu.a[0] = context();
    alu_cmp<16>(guest_rw(cpu.a[0] + gc::pause_state), PAUSED);
    if (cc_ne()) goto pause;
    BZ_LABEL(resume, 4);               // pause_state = 1 ; mix_restart = 1 ; andi.w #$fffb,mode ; bsr ds_cont
    guest_ww(cpu.a[0] + gc::pause_state, uint16_t(alu_logic<16>(RUNNING)));
    guest_wb(cpu.a[0] + gc::sound_start, uint8_t(alu_logic<8>(1)));
    {
        uint32_t at = bz::static_addr(statics::ds_mode);
        guest_ww(at, uint16_t(alu_logic<16>(guest_rw(at) & AUDIO_QUEUED)));
    }
    BZ_CALL_PC(DS_CONT, after_cont);
    BZ_LABEL(after_cont, 7);           // dc_wrli(path, lct A, 4, 7, nop): the link of the pause goes
    cpu.a[0] = context();
    guest_push32(NOP);
    guest_push32(LINK_COLUMN);
    guest_push32(FROZEN_LINE);
    cpu.d[1] = guest_rl(cpu.a[0] + gc::lct_a);
    cpu.d[0] = guest_rl(cpu.a[0]);
    BZ_CALL_PC(DC_WRLI, after_wrli);
    BZ_LABEL(after_wrli, 7);           // lea 12(a7),a7 ; dc_wrfi(path, fct A, 4, 0xdb00003f)
    cpu.a[7] += 12;
    wrfi_args(gc::fct_a, ICF_A | ICF_FULL);
    BZ_CALL_PC(DC_WRFI, after_full_a);
    BZ_LABEL(after_full_a, 7);         // addq.l #8,a7 ; dc_wrfi(path, fct B, 4, 0xdc00003f)
    cpu.a[7] += 8;
    wrfi_args(gc::fct_b, ICF_B | ICF_FULL);
    BZ_CALL_PC(DC_WRFI, after_full_b);
    BZ_LABEL(after_full_b, 4);         // addq.l #8,a7 ; the tick count at the start of the wait in d4
    cpu.a[7] += 8;
    cpu.d[4] = ticks();
    BZ_LABEL(wait, 3);                 // movea.l ctx,a0 ; tst.b 2248(a0) ; beq.s mask
    cpu.a[0] = context();
    alu_tst<8>(guest_rb(cpu.a[0] + gc::sound_start));
    if (cc_eq()) goto mask;
    BZ_LABEL(wait_ticks, 7);           // the ticks since d4 below 500: wait on
    cpu.d[0] = alu_sub<32>(ticks(), cpu.d[4]);
    alu_cmp<32>(cpu.d[0], RESTART_WAIT_TICKS);
    if (cc_cs()) BZ_LOOP(wait);
    log_msg(0, "gamePause: the sound map did not restart within %u ticks; going on", RESTART_WAIT_TICKS);
    BZ_LABEL(mask, 2);                 // moveq #1,d0 ; bsr sigmask
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(SIGMASK, after_mask);
    BZ_LABEL(after_mask, 6);           // dc_ssig(path, 0x100, 0)
    cpu.a[0] = context();
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(FIELD_SIGNAL);
    cpu.d[0] = guest_rl(cpu.a[0]);
    BZ_CALL_PC(DC_SSIG, after_ssig);
    BZ_LABEL(after_ssig, 3);           // addq.l #4,a7 ; moveq #0,d0 ; bsr sigmask
    cpu.a[7] += 4;
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(SIGMASK, after_unmask);
    BZ_LABEL(after_unmask, 1);         // bra.w done
    goto done;

    BZ_LABEL(pause, 2);                // btst #0,play_status ; bne.w done
    cpu.z = !(guest_rb(bz::static_addr(statics::pcb_status)) & 1);
    if (cc_ne()) goto done;
    BZ_LABEL(release, 3);              // dc_relea(path), twice: the display-signal requests go
    cpu.a[0] = context();
    cpu.d[0] = guest_rl(cpu.a[0]);
    BZ_CALL_PC(DC_RELEA, after_release_1);
    BZ_LABEL(after_release_1, 3);
    cpu.a[0] = context();
    cpu.d[0] = guest_rl(cpu.a[0]);
    BZ_CALL_PC(DC_RELEA, after_release_2);
    BZ_LABEL(after_release_2, 3);      // pause_state = 2 ; bsr ds_pause
    cpu.a[0] = context();
    guest_ww(cpu.a[0] + gc::pause_state, uint16_t(alu_logic<16>(PAUSED)));
    BZ_CALL_PC(DS_PAUSE, after_pause);
    BZ_LABEL(after_pause, 3);          // sm_off(audio path)
    cpu.a[0] = context();
    cpu.d[0] = guest_rl(cpu.a[0] + gc::audio_path);
    BZ_CALL_PC(SM_OFF, after_sm_off);
    BZ_LABEL(after_sm_off, 7);         // dc_llnk(path, lct A, 4, lct A, 4): line 4 links to itself
    cpu.a[0] = context();
    guest_push32(FROZEN_LINE);
    guest_push32(guest_rl(cpu.a[0] + gc::lct_a));
    guest_push32(FROZEN_LINE);
    cpu.d[1] = guest_rl(cpu.a[0] + gc::lct_a);
    cpu.d[0] = guest_rl(cpu.a[0]);
    BZ_CALL_PC(DC_LLNK, after_llnk);
    BZ_LABEL(after_llnk, 7);           // lea 12(a7),a7 ; dc_wrfi(path, fct A, 4, 0xdb00000a)
    cpu.a[7] += 12;
    wrfi_args(gc::fct_a, ICF_A | ICF_DIM);
    BZ_CALL_PC(DC_WRFI, after_dim_a);
    BZ_LABEL(after_dim_a, 7);          // addq.l #8,a7 ; dc_wrfi(path, fct B, 4, 0xdc00000a)
    cpu.a[7] += 8;
    wrfi_args(gc::fct_b, ICF_B | ICF_DIM);
    BZ_CALL_PC(DC_WRFI, after_dim_b);
    BZ_LABEL(after_dim_b, 1);          // addq.l #8,a7
    cpu.a[7] += 8;
    BZ_LABEL(done, 2);                 // movem.l (a7)+,d1/d4/a0 ; rts
    bz::movem_pop(D1_D4_A0);
    BZ_RTS();
}

}  // namespace game
