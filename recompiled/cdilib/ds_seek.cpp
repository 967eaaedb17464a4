// Seek and channel set-up: the channel records, CILs and play control block masks of the
// next play, and the run-length coded size sequences that give every buffer's size.
#include "recompiled/cdilib/ds.h"

namespace game {
using namespace ds;

// ds_init_decode: D0 = a run header, D1 = a decode state. Starts the run: literal (header
// 0..127, header + 1 bytes) or repeat (header -128..-1, the next byte 1 - header times).
// D0 = the header's address + 1.
#define DS_INIT_DECODE_LABELS(X) X(start, 0x116b2e) X(literal, 0x116b44) X(repeat, 0x116b4c) X(exit, 0x116b5e)
BZ_ROUTINE(ds_init_decode, "ds_init_decode", DS_INIT_DECODE_LABELS) {
    BZ_ENTRY(DS_INIT_DECODE_LABELS);
    // link a5,#0 ; movem.l d0-d1/a0,-(a7) ; movea.l d0,a0 ; move.b (a0),d0 ; ext.w d0 ; movea.l d1,a0 ; tst.w d0 ; bmi.s repeat
    BZ_LABEL(start, 8);
    bz::open_frame(0, 0x0103);
    cpu.a[0] = cpu.d[0];
    set_byte(cpu.d[0], guest_rb(cpu.a[0]));
    set_word(cpu.d[0], alu_ext_w(cpu.d[0]));
    cpu.a[0] = cpu.d[1];
    if (cc_mi()) goto repeat;
    BZ_LABEL(literal, 2);  // move.b #1,5(a0) ; bra.s exit
    guest_wb(cpu.a[0] + DEC_LITERAL, 1);
    goto exit;
    BZ_LABEL(repeat, 2);  // clr.b 5(a0) ; neg.w d0
    guest_wb(cpu.a[0] + DEC_LITERAL, 0);
    set_word(cpu.d[0], alu_neg<16>(cpu.d[0]));
    // addq.w #1,d0 ; move.w d0,6(a0) ; move.l -12(a5),d0 ; addq.l #1,d0 ; move.l d0,(a0) ;
    // movea.l -4(a5),a0 ; unlk a5 ; rts
    BZ_LABEL(exit, 8);
    set_word(cpu.d[0], alu_add<16>(cpu.d[0], 1));
    guest_ww(cpu.a[0] + DEC_RUN_LEFT, uint16_t(cpu.d[0]));
    cpu.d[0] = alu_add<32>(guest_rl(cpu.a[5] - 12), 1);
    guest_wl(cpu.a[0] + DEC_NEXT, cpu.d[0]);
    cpu.a[0] = guest_rl(cpu.a[5] - 4);
    bz::unlk(5);
    BZ_RTS();
}

// ds_decode_size: D0 = a decode state. The next byte of its sequence in D0's low byte; a
// run that is used up is followed by the next run's header (after a repeat run, past its
// repeated byte).
#define DS_DECODE_SIZE_LABELS(X)                                                                        \
    X(start, 0x116b7c) X(new_run, 0x116b8c) X(skip_repeated, 0x116b96) X(start_run, 0x116b98)           \
    X(after_start, 0x116ba0) X(take, 0x116ba2) X(literal, 0x116bb6) X(repeat, 0x116bc0) X(exit, 0x116bc6)
BZ_ROUTINE(ds_decode_size, "ds_decode_size", DS_DECODE_SIZE_LABELS) {
    BZ_ENTRY(DS_DECODE_SIZE_LABELS);
    BZ_LABEL(start, 5);  // link a5,#0 ; movem.l d0-d1/a0-a1,-(a7) ; movea.l d0,a0 ; tst.w 6(a0) ; bne.s take
    bz::open_frame(0, 0x0303);
    cpu.a[0] = cpu.d[0];
    alu_logic<16>(guest_rw(cpu.a[0] + DEC_RUN_LEFT));
    if (cc_ne()) goto take;
    BZ_LABEL(new_run, 3);  // movea.l (a0),a1 ; tst.b 5(a0) ; bne.s start_run
    cpu.a[1] = guest_rl(cpu.a[0] + DEC_NEXT);
    alu_logic<8>(guest_rb(cpu.a[0] + DEC_LITERAL));
    if (cc_ne()) goto start_run;
    BZ_LABEL(skip_repeated, 1);  // addq.l #1,a1
    cpu.a[1] += 1;
    BZ_LABEL(start_run, 3);  // move.l a1,d0 ; move.l a0,d1 ; bsr ds_init_decode
    cpu.d[0] = alu_logic<32>(cpu.a[1]);
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    BZ_CALL(ds_init_decode, INIT_DECODE_PC, after_start);
    BZ_LABEL(after_start, 0);
    BZ_LABEL(take, 4);  // subq.w #1,6(a0) ; movea.l (a0),a1 ; tst.b 5(a0) ; beq.s repeat
    guest_ww(cpu.a[0] + DEC_RUN_LEFT, uint16_t(alu_sub<16>(guest_rw(cpu.a[0] + DEC_RUN_LEFT), 1)));
    cpu.a[1] = guest_rl(cpu.a[0] + DEC_NEXT);
    alu_logic<8>(guest_rb(cpu.a[0] + DEC_LITERAL));
    if (cc_eq()) goto repeat;
    BZ_LABEL(literal, 3);  // move.b (a1)+,d0 ; move.l a1,(a0) ; bra.s exit
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[1])));
    cpu.a[1] += 1;
    guest_wl(cpu.a[0] + DEC_NEXT, cpu.a[1]);
    goto exit;
    BZ_LABEL(repeat, 1);  // move.b (a1),d0
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[1])));
    BZ_LABEL(exit, 3);  // movem.l -12(a5),d1/a0-a1 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 12, 0x0302);
    bz::unlk(5);
    BZ_RTS();
}

namespace {
// ds_setup_channel's frame: the record and entry as saved (D0, D1), the channel record and
// buffer set stacked, and locals -4 channel, -8 audio descriptor, -12 PCLs done, -16 PCL.
inline uint32_t sc(int32_t off) { return cpu.a[5] + uint32_t(off); }
inline uint32_t sc_l(int32_t off) { return guest_rl(sc(off)); }
inline uint32_t sc_stream() { return sc_l(-36); }
inline uint32_t sc_entry() { return sc_l(-32); }
inline uint32_t sc_record() { return sc_l(8); }
inline uint32_t sc_set() { return sc_l(12); }

// The kind's descriptor for the next PCL: the audio cursor, or the chain head of video or data.
inline uint32_t sc_desc(int32_t set_off) { return set_off < 0 ? sc_l(-8) : guest_rl(sc_set() + uint32_t(set_off)); }
// The kind's CIL entry of the record's channel := its current PCL (inside the list only).
inline void sc_cil(uint32_t cil, uint32_t entries, uint32_t cur_field) {
    uint32_t c = sc_l(-4);
    if (c < entries) guest_wl(st(cil) + 4 * c, guest_rl(sc_record() + cur_field));
}
}  // namespace

// One kind of ds_setup_channel: the decoder started, the current PCL the ring's first, up to
// three PCLs cleared and sized (the descriptor's size, else the next decoded byte), the CIL
// entry pointed at the current PCL. Audio takes one descriptor per PCL (SET_OFF -1).
#define DS_SETUP_KIND(init, after_init, head, desc, body, given, decode, after_decode, store, end, NEXT, SIZES,  \
                      MAP, DECODE, RING, CUR, CIL, ENTRIES, SET_OFF)                                             \
    BZ_LABEL(init, 6); /* movea.l -36(a5),a0 ; move.l map(a0),d0 ; add sizes ; d1 = record + state ; bsr */    \
    cpu.a[0] = sc_stream();                                                                                     \
    cpu.d[0] = alu_add<32>(guest_rl(cpu.a[0] + MAP), sext16(guest_rw(sc_entry() + SIZES)));                     \
    cpu.d[1] = alu_add<32>(sc_record(), DECODE);                                                                \
    BZ_CALL(ds_init_decode, INIT_DECODE_PC, after_init);                                                        \
    BZ_LABEL(after_init, 5); /* the current PCL := the ring's first ; the walk's PCL ; clr.l -12(a5) */        \
    cpu.a[1] = sc_record();                                                                                     \
    guest_wl(cpu.a[1] + CUR, cpu.a[1] + RING);                                                                  \
    guest_wl(sc(-16), cpu.a[1] + RING);                                                                         \
    guest_wl(sc(-12), 0);                                                                                       \
    BZ_LABEL(head, 3); /* moveq #3,d0 ; cmp.l -12(a5),d0 ; ble end */                                          \
    alu_cmp<32>(3, sc_l(-12));                                                                                  \
    if (cc_le()) goto end;                                                                                      \
    BZ_LABEL(desc, 3); /* the descriptor into a0 ; tst.l ; beq end */                                          \
    cpu.a[0] = sc_desc(SET_OFF);                                                                                \
    alu_logic<32>(cpu.a[0]);                                                                                    \
    if (cc_eq()) goto end;                                                                                      \
    BZ_LABEL(body, 5); /* movea.l -16(a5),a1 ; clr.b (a1) ; clr.l 24(a1) ; tst.l 8(a0) ; beq.s decode */       \
    cpu.a[1] = sc_l(-16);                                                                                       \
    guest_wb(cpu.a[1] + PCL_CTRL, 0);                                                                           \
    guest_wl(cpu.a[1] + PCL_FILLED, 0);                                                                         \
    alu_logic<32>(guest_rl(cpu.a[0] + DESC_SIZE));                                                              \
    if (cc_eq()) goto decode;                                                                                   \
    BZ_LABEL(given, 2); /* move.l 8(a0),d0 ; bra.s store */                                                    \
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + DESC_SIZE));                                                   \
    goto store;                                                                                                 \
    BZ_LABEL(decode, 3); /* move.l 8(a5),d0 ; addi.l #state,d0 ; bsr ds_decode_size */                         \
    cpu.d[0] = alu_add<32>(sc_record(), DECODE);                                                                \
    BZ_CALL(ds_decode_size, DECODE_SIZE_PC, after_decode);                                                      \
    BZ_LABEL(after_decode, 1); /* andi.l #$ff,d0 */                                                             \
    cpu.d[0] = alu_logic<32>(cpu.d[0] & 0xff);                                                                  \
    BZ_LABEL(store, 5); /* movea.l -16(a5),a1 ; move.l d0,14(a1) ; (audio: next descriptor) ; next PCL ; bra */ \
    cpu.a[1] = sc_l(-16);                                                                                       \
    guest_wl(cpu.a[1] + PCL_SIZE_F, cpu.d[0]);                                                                  \
    if (SET_OFF < 0) guest_wl(sc(-8), guest_rl(sc_l(-8) + DESC_NEXT));                                          \
    guest_wl(sc(-16), cpu.a[1] + PCL_SIZE);                                                                     \
    guest_wl(sc(-12), alu_add<32>(sc_l(-12), 1));                                                               \
    BZ_LOOP(head);                                                                                              \
    BZ_LABEL(end, 4); /* the CIL entry of the channel := the current PCL */                                    \
    sc_cil(CIL, ENTRIES, CUR);                                                                                  \
    goto NEXT

// ds_setup_channel: D0 = stream record, D1 = map entry; stacked channel record, buffer set.
// Prepares the record for the entry's kinds in the order audio, video, data.
#define DS_SETUP_CHANNEL_LABELS(X)                                                                               \
    X(start, 0x116bd0) X(audio_init_test, 0x116bf6) X(audio_init, 0x116c04) X(audio_after_init, 0x116c1a)         \
    X(audio_head, 0x116c2c) X(audio_desc, 0x116c34) X(audio_body, 0x116c3c) X(audio_given, 0x116c4c)              \
    X(audio_decode, 0x116c52) X(audio_after_decode, 0x116c60) X(audio_store, 0x116c66) X(audio_end, 0x116c84)     \
    X(video_test, 0x116c98) X(video_init, 0x116ca6) X(video_after_init, 0x116cbc) X(video_head, 0x116cce)        \
    X(video_desc, 0x116cd6) X(video_body, 0x116ce2) X(video_given, 0x116cf2) X(video_decode, 0x116cf8)            \
    X(video_after_decode, 0x116d06) X(video_store, 0x116d0c) X(video_end, 0x116d22) X(data_test, 0x116d36)       \
    X(data_init, 0x116d44) X(data_after_init, 0x116d5a) X(data_head, 0x116d6c) X(data_desc, 0x116d74)            \
    X(data_body, 0x116d80) X(data_given, 0x116d90) X(data_decode, 0x116d96) X(data_after_decode, 0x116da4)       \
    X(data_store, 0x116daa) X(data_end, 0x116dc0) X(exit, 0x116e44)
BZ_ROUTINE(ds_setup_channel, "ds_setup_channel", DS_SETUP_CHANNEL_LABELS) {
    BZ_ENTRY(DS_SETUP_CHANNEL_LABELS);
    // link a5,#-16 ; movem.l d0-d2/a0-a1,-(a7) ; movea.l d1,a0 ; moveq #$7f,d0 ; and.b 5(a0),d0 ;
    // move.l d0,-4(a5) ; movea.l 8(a5),a1 ; move.l d0,(a1) ; movea.l 12(a5),a1 ; move.l 4(a1),-8(a5) ;
    // cmpi.w #-1,6(a0) ; beq video_test
    BZ_LABEL(start, 12);
    bz::open_frame(16, 0x0307);
    cpu.a[0] = cpu.d[1];
    cpu.d[0] = alu_logic<32>(guest_rb(cpu.a[0] + 5) & 0x7f);
    guest_wl(sc(-4), cpu.d[0]);
    cpu.a[1] = sc_record();
    guest_wl(cpu.a[1] + REC_CHANNEL, cpu.d[0]);
    cpu.a[1] = sc_set();
    guest_wl(sc(-8), guest_rl(cpu.a[1] + 4));
    alu_cmp<16>(guest_rw(cpu.a[0] + 6), 0xFFFF);
    if (cc_eq()) goto video_test;
    // The audio decoder starts only when the chain head's size is 0 (a null head: the long at 8).
    BZ_LABEL(audio_init_test, 3);  // movea.l -8(a5),a0 ; tst.l 8(a0) ; bne.s audio_after_init
    cpu.a[0] = sc_l(-8);
    alu_logic<32>(guest_rl(cpu.a[0] + DESC_SIZE));
    if (cc_ne()) goto audio_after_init;
    DS_SETUP_KIND(audio_init, audio_after_init, audio_head, audio_desc, audio_body, audio_given, audio_decode,
                  audio_after_decode, audio_store, audio_end, video_test, 6, SR_AUDIO_MAP, 300, 88, 260, AUDIO_CIL,
                  AUDIO_CHANNELS, -1);
    BZ_LABEL(video_test, 3);  // movea.l -32(a5),a0 ; cmpi.w #-1,8(a0) ; beq data_test
    cpu.a[0] = sc_entry();
    alu_cmp<16>(guest_rw(cpu.a[0] + 8), 0xFFFF);
    if (cc_eq()) goto data_test;
    DS_SETUP_KIND(video_init, video_after_init, video_head, video_desc, video_body, video_given, video_decode,
                  video_after_decode, video_store, video_end, data_test, 8, SR_VIDEO_MAP, 292, 4, 256, VIDEO_CIL,
                  VIDEO_CHANNELS, 0);
    BZ_LABEL(data_test, 3);  // movea.l -32(a5),a0 ; cmpi.w #-1,10(a0) ; beq exit
    cpu.a[0] = sc_entry();
    alu_cmp<16>(guest_rw(cpu.a[0] + 10), 0xFFFF);
    if (cc_eq()) goto exit;
    DS_SETUP_KIND(data_init, data_after_init, data_head, data_desc, data_body, data_given, data_decode,
                  data_after_decode, data_store, data_end, exit, 10, SR_DATA_MAP, 308, 172, 264, DATA_CIL,
                  DATA_CHANNELS, 8);
    BZ_LABEL(exit, 3);  // movem.l -28(a5),d2/a0-a1 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 28, 0x0304);
    bz::unlk(5);
    BZ_RTS();
}

namespace {
// ds_seek's frame: the record and count as saved (D0, D1), the index array and buffer set
// stacked, and locals -4 record index, -8 start sector, -12 map entry, -16 channel bit.
inline uint32_t sk(int32_t off) { return cpu.a[5] + uint32_t(off); }
inline uint32_t sk_l(int32_t off) { return guest_rl(sk(off)); }

// The records, indexes and channels the tables can take: at most 4 records, each index
// below the map's count, each channel below 32 and below 16 where the entry has audio.
bool seek_fits(uint32_t stream, int32_t n, uint32_t indexes) {
    if (n > int32_t(RECORDS)) return false;
    int32_t count = int32_t(guest_rl(stream + SR_MAP_COUNT));
    for (int32_t i = 0; i < n; i++) {
        uint32_t index = guest_rl(indexes + 4 * uint32_t(i));
        if (count <= 0 || index >= uint32_t(count)) return false;
        uint32_t entry = guest_rl(stream + SR_MAP_ENTRIES) + index * 12;
        uint32_t c = guest_rb(entry + 5) & 0x7f;
        if (c >= VIDEO_CHANNELS) return false;
        if (guest_rw(entry + 6) != 0xFFFF && c >= AUDIO_CHANNELS) return false;
    }
    return true;
}
}  // namespace

// ds_seek: D0 = stream record, D1 = channel records n; stacked map-entry index array and one
// buffer set. Prepares n records for the entries, sets the PCB masks and seeks the path to the
// lowest start sector. D0 = the seek's result, or -1 (a null record; records, indexes or
// channels the tables cannot take, which leave no stream current and errno E$Param).
#define DS_SEEK_LABELS(X)                                                                                      \
    X(start, 0x116e52) X(fail, 0x116e62) X(prepare, 0x116e66) X(cleared_video, 0x116e9a)                       \
    X(cleared_audio, 0x116eaa) X(cleared_data, 0x116eba) X(entry_head, 0x116ec0) X(entry_body, 0x116eca)       \
    X(entry, 0x116ede) X(first_start, 0x116eee) X(lower_test, 0x116ef4) X(lower, 0x116efe)                    \
    X(channel, 0x116f02) X(audio_head_test, 0x116f28) X(audio_bit, 0x116f32) X(setup, 0x116f3a)                \
    X(after_setup, 0x116f5a) X(next_entry, 0x116f5c) X(loop_end, 0x116f62) X(channel_zero, 0x116f6a)           \
    X(position, 0x116f70) X(by_seek, 0x116f7e) X(after_ss_seek, 0x116fa0) X(by_lseek, 0x116fa6)                \
    X(after_lseek, 0x116fbc) X(exit, 0x116fd0)
BZ_ROUTINE(ds_seek, "ds_seek", DS_SEEK_LABELS) {
    BZ_ENTRY(DS_SEEK_LABELS);
    BZ_LABEL(start, 3);  // link a5,#-16 ; movem.l d0-d1/a0,-(a7) ; tst.l d0 ; bne.s prepare
    bz::open_frame(16, 0x0103);
    alu_logic<32>(cpu.d[0]);
    if (cc_ne()) goto prepare;
    BZ_LABEL(fail, 2);  // moveq #-1,d0 ; bra exit
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    goto exit;
    // (the tables' limits) ; current := R ; count := n ; PCB signal, masks ;
    // pea $80 ; moveq #0,d1 ; lea video_cil(a6),a0 ; move.l a0,d0 ; bsr memset
    BZ_LABEL(prepare, 12);
    if (!seek_fits(cpu.d[0], int32_t(cpu.d[1]), sk_l(8))) {
        st_wl(CURRENT_STREAM, 0);
        st_wl(CHANNEL_COUNT, 0);
        st_wl(ERRNO, E_PARAM);
        cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
        goto exit;
    }
    st_wl(CURRENT_STREAM, cpu.d[0]);
    st_wl(CHANNEL_COUNT, cpu.d[1]);
    guest_ww(st(PCB) + 2, 0xFC00);
    guest_wl(st(PCB) + 8, 0);
    guest_ww(st(PCB) + 12, 0);
    guest_push32(0x80);
    cpu.d[1] = alu_logic<32>(0);
    cpu.a[0] = st(VIDEO_CIL);
    cpu.d[0] = cpu.a[0];
    BZ_CALL(memset, MEMSET_PC, cleared_video);
    BZ_LABEL(cleared_video, 6);  // addq.l #4,a7 ; pea $40 ; moveq #0,d1 ; lea audio_cil(a6),a0 ; move.l a0,d0 ; bsr memset
    cpu.a[7] += 4;
    guest_push32(0x40);
    cpu.d[1] = alu_logic<32>(0);
    cpu.a[0] = st(AUDIO_CIL);
    cpu.d[0] = cpu.a[0];
    BZ_CALL(memset, MEMSET_PC, cleared_audio);
    BZ_LABEL(cleared_audio, 6);  // the data CIL the same way
    cpu.a[7] += 4;
    guest_push32(0x80);
    cpu.d[1] = alu_logic<32>(0);
    cpu.a[0] = st(DATA_CIL);
    cpu.d[0] = cpu.a[0];
    BZ_CALL(memset, MEMSET_PC, cleared_data);
    BZ_LABEL(cleared_data, 3);  // addq.l #4,a7 ; clr.l -8(a5) ; clr.l -4(a5)
    cpu.a[7] += 4;
    guest_wl(sk(-8), 0);
    guest_wl(sk(-4), 0);
    BZ_LABEL(entry_head, 3);  // move.l -4(a5),d0 ; cmp.l -24(a5),d0 ; bge loop_end
    cpu.d[0] = sk_l(-4);
    alu_cmp<32>(cpu.d[0], sk_l(-24));
    if (cc_ge()) goto loop_end;
    BZ_LABEL(entry_body, 5);  // movea.l 8(a5),a0 ; lsl.l #2,d0 ; move.l (a0,d0.l),d0 ; moveq #12,d1 ; bsr _T$LMul
    cpu.a[0] = sk_l(8);
    cpu.d[0] = guest_rl(cpu.a[0] + (cpu.d[0] << 2));
    cpu.d[1] = alu_logic<32>(12);
    BZ_CALL(_T$LMul, LMUL_PC, entry);
    BZ_LABEL(entry, 5);  // movea.l -28(a5),a0 ; add.l 12(a0),d0 ; move.l d0,-12(a5) ; tst.l -8(a5) ; bne.s lower_test
    cpu.a[0] = sk_l(-28);
    cpu.d[0] = alu_add<32>(cpu.d[0], guest_rl(cpu.a[0] + SR_MAP_ENTRIES));
    guest_wl(sk(-12), cpu.d[0]);
    alu_logic<32>(sk_l(-8));
    if (cc_ne()) goto lower_test;
    BZ_LABEL(first_start, 3);  // movea.l d0,a0 ; move.l (a0),-8(a5) ; bra.s channel
    cpu.a[0] = cpu.d[0];
    guest_wl(sk(-8), guest_rl(cpu.a[0]));
    goto channel;
    BZ_LABEL(lower_test, 4);  // movea.l -12(a5),a0 ; move.l (a0),d0 ; cmp.l -8(a5),d0 ; bcc.s channel
    cpu.a[0] = sk_l(-12);
    cpu.d[0] = guest_rl(cpu.a[0]);
    alu_cmp<32>(cpu.d[0], sk_l(-8));
    if (cc_cc()) goto channel;
    BZ_LABEL(lower, 1);  // move.l d0,-8(a5)
    guest_wl(sk(-8), cpu.d[0]);
    // movea.l -12(a5),a0 ; moveq #$7f,d0 ; and.b 5(a0),d0 ; moveq #1,d1 ; lsl.l d0,d1 ; move.l d1,-16(a5) ;
    // or.l d1,mask(a6) ; btst #7,5(a0) ; beq.s setup
    BZ_LABEL(channel, 9);
    cpu.a[0] = sk_l(-12);
    cpu.d[0] = alu_logic<32>(guest_rb(cpu.a[0] + 5) & 0x7f);
    cpu.d[1] = op_lsl_l(1, cpu.d[0] & 63);
    guest_wl(sk(-16), cpu.d[1]);
    guest_wl(st(PCB) + 8, alu_logic<32>(guest_rl(st(PCB) + 8) | cpu.d[1]));
    cpu.z = !(guest_rb(cpu.a[0] + 5) & 0x80);
    if (cc_eq()) goto setup;
    BZ_LABEL(audio_head_test, 3);  // movea.l 12(a5),a0 ; tst.l 4(a0) ; bne.s setup
    cpu.a[0] = sk_l(12);
    alu_logic<32>(guest_rl(cpu.a[0] + 4));
    if (cc_ne()) goto setup;
    BZ_LABEL(audio_bit, 2);  // move.w -14(a5),d0 ; or.w d0,audio_mask(a6)
    set_word(cpu.d[0], guest_rw(sk(-14)));
    guest_ww(st(PCB) + 12, uint16_t(alu_logic<16>(guest_rw(st(PCB) + 12) | (cpu.d[0] & 0xFFFF))));
    // move.l 12(a5),-(a7) ; move.l -4(a5),d0 ; mulu.w #316,d0 ; lea table(a6),a0 ; add.l a0,d0 ;
    // move.l d0,-(a7) ; move.l -12(a5),d1 ; move.l -28(a5),d0 ; bsr ds_setup_channel
    BZ_LABEL(setup, 9);
    guest_push32(sk_l(12));
    cpu.d[0] = record(sk_l(-4));
    guest_push32(cpu.d[0]);
    cpu.d[1] = sk_l(-12);
    cpu.d[0] = sk_l(-28);
    BZ_CALL(ds_setup_channel, SETUP_CHANNEL_PC, after_setup);
    BZ_LABEL(after_setup, 1);  // addq.l #8,a7
    cpu.a[7] += 8;
    BZ_LABEL(next_entry, 2);  // addq.l #1,-4(a5) ; bra entry_head
    guest_wl(sk(-4), alu_add<32>(sk_l(-4), 1));
    BZ_LOOP(entry_head);
    BZ_LABEL(loop_end, 2);  // btst #0,mode(a6) ; bne.s position  (bit 8 of the mode word)
    cpu.z = !(guest_rb(st(MODE)) & 0x01);
    if (cc_ne()) goto position;
    BZ_LABEL(channel_zero, 1);  // ori.l #1,mask(a6)
    guest_wl(st(PCB) + 8, alu_logic<32>(guest_rl(st(PCB) + 8) | 1));
    BZ_LABEL(position, 4);  // move.l -8(a5),d1 ; moveq #11,d0 ; lsl.l d0,d1 ; tst.l seek_callback(a6) ; beq.s by_lseek
    cpu.d[1] = op_lsl_l(sk_l(-8), 11);
    alu_logic<32>(st_l(SEEK_CALLBACK));
    if (cc_eq()) goto by_lseek;
    // clr.w block(a6) ; move.w #$fb00,block+2(a6) ; pea block(a6) ; movea.l -28(a5),a0 ; move.l (a0),d0 ; bsr ss_seek
    BZ_LABEL(by_seek, 6);
    guest_ww(st(SEEK_BLOCK), 0);
    guest_ww(st(SEEK_BLOCK) + 2, 0xFB00);
    guest_push32(st(SEEK_BLOCK));
    cpu.a[0] = sk_l(-28);
    cpu.d[0] = guest_rl(cpu.a[0] + SR_PATH);
    BZ_CALL(ss_seek, SS_SEEK_PC, after_ss_seek);
    BZ_LABEL(after_ss_seek, 2);  // addq.l #4,a7 ; bra.s exit
    cpu.a[7] += 4;
    goto exit;
    BZ_LABEL(by_lseek, 4);  // clr.l -(a7) ; movea.l -28(a5),a0 ; move.l (a0),d0 ; bsr lseek
    guest_push32(0);
    cpu.a[0] = sk_l(-28);
    cpu.d[0] = guest_rl(cpu.a[0] + SR_PATH);
    BZ_CALL(lseek, LSEEK_PC, after_lseek);
    BZ_LABEL(after_lseek, 1);  // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(exit, 3);  // movea.l -20(a5),a0 ; unlk a5 ; rts
    cpu.a[0] = guest_rl(cpu.a[5] - 20);
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace game
