// The game's intercept routine: every OS-9 signal of the game process enters it through the
// C library's intercept entry. The player's field, the wake-up of a waiting routine, the
// pause key and the streaming library's signals.
#include "recompiled/game/display/display.h"

namespace game {

namespace {
constexpr uint32_t EXIT = 0x11a876, ZORBO = 0x1096be, KB_READ = 0x11780e, KB_SSIG = 0x1178b8,
                   DS_DISPATCH = 0x117076, GAME_PAUSE = 0x10f9b8, DS_PCB_SIGNAL = 0x11665c,
                   DS_DATA_SIGNAL = 0x1164f6, DS_AUDIO_SIGNAL = 0x116390, DS_VIDEO_SIGNAL = 0x11622a;
constexpr uint16_t D1_D4_A0 = 0x0112;
constexpr uint32_t KILL = 3, KIND_MASK = 0xFF00;
constexpr uint32_t FIELD = 0x0100, WAKE = 0x0200, KEY = 0x0400, SEEK = 0xFB00, PCB = 0xFC00, DATA = 0xFD00,
                   AUDIO = 0xFE00, VIDEO = 0xFF00;
constexpr uint16_t PAUSE_KEY = 0x0082;
constexpr uint32_t KEY_CODE = 4, KEY_FLAGS = 1;  // below A5: the key-code word, the flag byte 3 bytes on
constexpr uint32_t KEYBOARD_READ_MODE = 2;

// D0 (the signal's kind) equals `kind`.
inline bool kind_is(uint32_t kind) {
    alu_cmp<32>(cpu.d[0], kind);
    return cc_eq();
}
// A streaming handler's arguments: the full signal, 0.
inline void stream_args() {
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
}
}  // namespace

// signal_handler: D0 = the signal. No result; keeps A0, D1 and D4.
#define SIGNAL_HANDLER_LABELS(X)                                                                   \
    X(start, 0x11255e) X(kill, 0x11256e) X(kind, 0x112574) X(field, 0x112582)                      \
    X(after_zorbo, 0x11258c) X(not_field, 0x112590) X(wake, 0x112598) X(not_wake, 0x1125a4)        \
    X(key, 0x1125ac) X(after_read, 0x1125ce) X(key_code, 0x1125da) X(key_flags, 0x1125e2)          \
    X(queue, 0x1125ea) X(rearm, 0x1125f6) X(after_ssig, 0x112606) X(not_key, 0x11260a)             \
    X(seek, 0x112612) X(seek_call, 0x11261a) X(after_seek, 0x112622) X(not_seek, 0x112626)         \
    X(pcb, 0x11262e) X(after_pcb, 0x112636) X(not_pcb, 0x11263a) X(data, 0x112642)                 \
    X(after_data, 0x11264a) X(not_data, 0x11264e) X(audio, 0x112656) X(after_audio, 0x11265e)      \
    X(not_audio, 0x112662) X(video, 0x11266a) X(done, 0x112672)
BZ_ROUTINE(signal_handler, "signal_handler", SIGNAL_HANDLER_LABELS) {
    BZ_ENTRY(SIGNAL_HANDLER_LABELS);
    BZ_LABEL(start, 5);                // link a5,#-4 ; movem.l d1/d4/a0,-(a7) ; move.l d0,d4 ; moveq #3,d1 ; cmp.l d4,d1 ; bne.s kind
    bz::open_frame(KEY_CODE, D1_D4_A0);
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    alu_cmp<32>(cpu.d[4], KILL);
    if (cc_ne()) goto kind;
    BZ_LABEL(kill, 2);                 // moveq #0,d0 ; bsr exit
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(EXIT, kind);
    BZ_LABEL(kind, 4);                 // move.l d4,d0 ; andi.l #$ff00,d0 ; cmpi.l #$100,d0 ; bne.s not_field
    cpu.d[0] = alu_logic<32>(cpu.d[4] & KIND_MASK);
    if (!kind_is(FIELD)) goto not_field;
    BZ_LABEL(field, 3);                // movea.l ctx,a0 ; move.l a0,d0 ; bsr zorbo
    cpu.a[0] = context();
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL_PC(ZORBO, after_zorbo);
    BZ_LABEL(after_zorbo, 1);          // bra.w done
    goto done;
    BZ_LABEL(not_field, 2);            // cmpi.l #$200,d0 ; bne.s not_wake
    if (!kind_is(WAKE)) goto not_wake;
    BZ_LABEL(wake, 3);                 // movea.l ctx,a0 ; move.w #1,1176(a0) ; bra.w done
    cpu.a[0] = context();
    guest_ww(cpu.a[0] + gc::signal_200, uint16_t(alu_logic<16>(1)));
    goto done;
    BZ_LABEL(not_wake, 2);             // cmpi.l #$400,d0 ; bne.s not_key
    if (!kind_is(KEY)) goto not_key;
    // A failed read writes neither local: cleared first, the stack's old bytes are never taken
    // for a key.
    BZ_LABEL(key, 9);                  // clr.w -4(a5) ; clr.b -1(a5) ; pea -1(a5) ; pea -4(a5) ; moveq #2,d1 ; ... bsr kb_read
    guest_ww(cpu.a[5] - KEY_CODE, uint16_t(alu_logic<16>(0)));
    guest_wb(cpu.a[5] - KEY_FLAGS, uint8_t(alu_logic<8>(0)));
    guest_push32(cpu.a[5] - KEY_FLAGS);
    guest_push32(cpu.a[5] - KEY_CODE);
    cpu.d[1] = alu_logic<32>(KEYBOARD_READ_MODE);
    cpu.a[0] = context();
    cpu.d[0] = guest_rl(cpu.a[0] + gc::keyboard_path);
    BZ_CALL_PC(KB_READ, after_read);
    BZ_LABEL(after_read, 4);           // addq.l #8,a7 ; movea.l ctx,a0 ; tst.w 2098(a0) ; beq.s rearm
    cpu.a[7] += 8;
    cpu.a[0] = context();
    alu_tst<16>(guest_rw(cpu.a[0] + gc::pause_state));
    if (cc_eq()) goto rearm;
    BZ_LABEL(key_code, 2);             // cmpi.w #$82,-4(a5) ; bne.s rearm
    alu_cmp<16>(guest_rw(cpu.a[5] - KEY_CODE), PAUSE_KEY);
    if (cc_ne()) goto rearm;
    BZ_LABEL(key_flags, 2);            // btst #0,-1(a5) ; beq.s rearm
    cpu.z = !(guest_rb(cpu.a[5] - KEY_FLAGS) & 1);
    if (cc_eq()) goto rearm;
    BZ_LABEL(queue, 3);                // moveq #0,d1 ; move.l #gamePause,d0 ; bsr ds_dispatch
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(GAME_PAUSE);
    BZ_CALL_PC(DS_DISPATCH, rearm);
    BZ_LABEL(rearm, 4);                // movea.l ctx,a0 ; move.l #$400,d1 ; move.l 2100(a0),d0 ; bsr kb_ssig
    cpu.a[0] = context();
    cpu.d[1] = alu_logic<32>(KEY);
    cpu.d[0] = guest_rl(cpu.a[0] + gc::keyboard_path);
    BZ_CALL_PC(KB_SSIG, after_ssig);
    BZ_LABEL(after_ssig, 1);           // bra.s done
    goto done;
    BZ_LABEL(not_key, 2);              // cmpi.l #$fb00,d0 ; bne.s not_seek
    if (!kind_is(SEEK)) goto not_seek;
    // A seek asks for this signal only while the routine is set; a signal without it calls
    // nothing rather than guest address 0.
    BZ_LABEL(seek, 2);                 // move.l seek_done,d0 ; beq.s done
    cpu.d[0] = alu_logic<32>(guest_rl(bz::static_addr(statics::seek_done)));
    if (cc_eq()) goto done;
    BZ_LABEL(seek_call, 4);            // movea.l d0,a0 ; moveq #0,d1 ; move.l d4,d0 ; jsr (a0)
    cpu.a[0] = cpu.d[0];
    stream_args();
    BZ_CALL_INDIRECT(cpu.a[0], after_seek);
    BZ_LABEL(after_seek, 1);
    goto done;
    BZ_LABEL(not_seek, 2);             // cmpi.l #$fc00,d0 ; bne.s not_pcb
    if (!kind_is(PCB)) goto not_pcb;
    BZ_LABEL(pcb, 3);                  // moveq #0,d1 ; move.l d4,d0 ; bsr ds_pcb_signal_handler
    stream_args();
    BZ_CALL_PC(DS_PCB_SIGNAL, after_pcb);
    BZ_LABEL(after_pcb, 1);
    goto done;
    BZ_LABEL(not_pcb, 2);
    if (!kind_is(DATA)) goto not_data;
    BZ_LABEL(data, 3);
    stream_args();
    BZ_CALL_PC(DS_DATA_SIGNAL, after_data);
    BZ_LABEL(after_data, 1);
    goto done;
    BZ_LABEL(not_data, 2);
    if (!kind_is(AUDIO)) goto not_audio;
    BZ_LABEL(audio, 3);
    stream_args();
    BZ_CALL_PC(DS_AUDIO_SIGNAL, after_audio);
    BZ_LABEL(after_audio, 1);
    goto done;
    BZ_LABEL(not_audio, 2);            // cmpi.l #$ff00,d0 ; bne.s done
    if (!kind_is(VIDEO)) goto done;
    BZ_LABEL(video, 3);
    stream_args();
    BZ_CALL_PC(DS_VIDEO_SIGNAL, done);
    BZ_LABEL(done, 3);                 // movem.l (a7)+,d1/d4/a0 ; unlk a5 ; rts
    bz::close_frame(D1_D4_A0);
    BZ_RTS();
}

}  // namespace game
