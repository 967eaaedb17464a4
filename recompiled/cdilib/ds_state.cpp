// Streaming state: the caller's buffer descriptors and sets, and the channel table's rings
// of play control lists with their signals.
#include "recompiled/cdilib/ds.h"

namespace game {
using namespace ds;

// ds_buffer_init: D0 = descriptor, D1 = next; stacked buffer, size, callback, argument.
#define DS_BUFFER_INIT_LABELS(X) X(start, 0x115f70) X(null, 0x115f7c) X(store, 0x115f80) X(exit, 0x115fae)
BZ_ROUTINE(ds_buffer_init, "ds_buffer_init", DS_BUFFER_INIT_LABELS) {
    BZ_ENTRY(DS_BUFFER_INIT_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d4-d6/a2-a4,-(a7) ; movea.l d0,a2 ; tst.l d0 ; bne.s store
    open_frame_with_a2(0x1c70);
    if (cc_ne()) goto store;
    BZ_LABEL(null, 2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    goto exit;
    BZ_LABEL(store, 9);  // the six fields in order ; moveq #0,d0
    guest_wl(cpu.a[2] + DESC_NEXT, cpu.d[1]);
    guest_wl(cpu.a[2] + DESC_BUFFER, guest_rl(cpu.a[5] + 8));
    guest_wl(cpu.a[2] + DESC_SIZE, guest_rl(cpu.a[5] + 12));
    guest_wl(cpu.a[2] + DESC_CALLBACK, guest_rl(cpu.a[5] + 16));
    guest_wl(cpu.a[2] + DESC_ARG, guest_rl(cpu.a[5] + 20));
    guest_wb(cpu.a[2] + DESC_CTRL, 0);
    guest_wb(cpu.a[2] + DESC_CODING, 0);
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d4-d6/a2-a4 ; unlk a5 ; rts
    bz::close_frame(0x1c70);
    BZ_RTS();
}

// ds_buffer_set_init: D0 = set, D1 = video chain; stacked audio chain, data chain.
#define DS_BUFFER_SET_INIT_LABELS(X) X(start, 0x115fba) X(null, 0x115fc4) X(store, 0x115fc8) X(exit, 0x115fe2)
BZ_ROUTINE(ds_buffer_set_init, "ds_buffer_set_init", DS_BUFFER_SET_INIT_LABELS) {
    BZ_ENTRY(DS_BUFFER_SET_INIT_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d4-d5/a2-a4,-(a7) ; movea.l d0,a2 ; tst.l d0 ; bne.s store
    open_frame_with_a2(0x1c30);
    if (cc_ne()) goto store;
    BZ_LABEL(null, 2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    goto exit;
    BZ_LABEL(store, 4);  // move.l d1,(a2) ; move.l 8(a5),4(a2) ; move.l 12(a5),8(a2) ; moveq #0,d0
    guest_wl(cpu.a[2], cpu.d[1]);
    guest_wl(cpu.a[2] + 4, guest_rl(cpu.a[5] + 8));
    guest_wl(cpu.a[2] + 8, guest_rl(cpu.a[5] + 12));
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d4-d5/a2-a4 ; unlk a5 ; rts
    bz::close_frame(0x1c30);
    BZ_RTS();
}

// ds_init_channels: links each kind's three PCLs of every record into a ring and gives them
// the record's signals. Locals: -4 record index, -8 PCL index, -12 record offset, -16 PCL
// offset, -20 the next PCL's index. Every product goes through _T$LMul.
namespace {
constexpr uint32_t IC_SAVES = 0x0107;  // D0-D2/A0
inline uint32_t ic_local(int32_t off) { return cpu.a[5] + uint32_t(off); }
// The PCL of kind ring `ring` at the record offset and PCL offset in the frame.
inline uint32_t ic_pcl(uint32_t ring) {
    return st(CHANNEL_TABLE) + guest_rl(ic_local(-12)) + ring + guest_rl(ic_local(-16));
}
// The signal of that PCL := base + record index.
inline void ic_signal(uint32_t ring, uint16_t base) {
    guest_ww(ic_pcl(ring) + 4, uint16_t(base + guest_rl(ic_local(-4))));
}
// Links the PCL of ring `ring` to the PCL at the next index (its offset in D0).
inline void ic_link(uint32_t ring) {
    guest_wl(ic_pcl(ring) + PCL_NEXT, st(CHANNEL_TABLE) + guest_rl(ic_local(-12)) + ring + cpu.d[0]);
}
}  // namespace

#define DS_INIT_CHANNELS_LABELS(X)                                                                     \
    X(start, 0x11604e) X(record_head, 0x116058) X(first_pcl, 0x116060) X(pcl_head, 0x116064)            \
    X(video_record, 0x11606a) X(video_offset, 0x116074) X(video_signal, 0x116084)                      \
    X(audio_offset, 0x1160c6) X(audio_signal, 0x1160d6) X(data_offset, 0x116118) X(data_signal, 0x116128) \
    X(wrap, 0x116160) X(link_video, 0x116164) X(link_audio, 0x116180) X(link_data, 0x1161b2)            \
    X(linked, 0x1161e6) X(next_pcl, 0x1161f8) X(next_record, 0x11620e) X(exit, 0x11621c)
BZ_ROUTINE(ds_init_channels, "ds_init_channels", DS_INIT_CHANNELS_LABELS) {
    BZ_ENTRY(DS_INIT_CHANNELS_LABELS);
    BZ_LABEL(start, 3);  // link a5,#-20 ; movem.l d0-d2/a0,-(a7) ; clr.l -4(a5)
    bz::open_frame(20, IC_SAVES);
    guest_wl(ic_local(-4), 0);
    BZ_LABEL(record_head, 3);  // moveq #4,d0 ; cmp.l -4(a5),d0 ; ble exit
    cpu.d[0] = alu_logic<32>(4);
    alu_cmp<32>(cpu.d[0], guest_rl(ic_local(-4)));
    if (cc_le()) goto exit;
    BZ_LABEL(first_pcl, 1);  // clr.l -8(a5)
    guest_wl(ic_local(-8), 0);
    BZ_LABEL(pcl_head, 3);  // moveq #3,d0 ; cmp.l -8(a5),d0 ; ble next_record
    cpu.d[0] = alu_logic<32>(3);
    alu_cmp<32>(cpu.d[0], guest_rl(ic_local(-8)));
    if (cc_le()) goto next_record;
    BZ_LABEL(video_record, 3);  // move.l -4(a5),d0 ; move.l #316,d1 ; bsr _T$LMul
    cpu.d[0] = guest_rl(ic_local(-4));
    cpu.d[1] = RECORD_SIZE;
    BZ_CALL(_T$LMul, LMUL_PC, video_offset);
    BZ_LABEL(video_offset, 4);  // move.l d0,-12(a5) ; move.l -8(a5),d0 ; moveq #28,d1 ; bsr _T$LMul
    guest_wl(ic_local(-12), cpu.d[0]);
    cpu.d[0] = guest_rl(ic_local(-8));
    cpu.d[1] = PCL_SIZE;
    BZ_CALL(_T$LMul, LMUL_PC, video_signal);
    BZ_LABEL(video_signal, 8);  // move.l d0,-16(a5) ; signal $ff00+i ; record offset again
    guest_wl(ic_local(-16), cpu.d[0]);
    ic_signal(4, 0xFF00);
    cpu.d[0] = guest_rl(ic_local(-4));
    cpu.d[1] = RECORD_SIZE;
    BZ_CALL(_T$LMul, LMUL_PC, audio_offset);
    BZ_LABEL(audio_offset, 4);
    guest_wl(ic_local(-12), cpu.d[0]);
    cpu.d[0] = guest_rl(ic_local(-8));
    cpu.d[1] = PCL_SIZE;
    BZ_CALL(_T$LMul, LMUL_PC, audio_signal);
    BZ_LABEL(audio_signal, 8);  // signal $fe00+i
    guest_wl(ic_local(-16), cpu.d[0]);
    ic_signal(88, 0xFE00);
    cpu.d[0] = guest_rl(ic_local(-4));
    cpu.d[1] = RECORD_SIZE;
    BZ_CALL(_T$LMul, LMUL_PC, data_offset);
    BZ_LABEL(data_offset, 4);
    guest_wl(ic_local(-12), cpu.d[0]);
    cpu.d[0] = guest_rl(ic_local(-8));
    cpu.d[1] = PCL_SIZE;
    BZ_CALL(_T$LMul, LMUL_PC, data_signal);
    BZ_LABEL(data_signal, 6);  // signal $fd00+i ; the next index: j+1, wrapping at 3
    guest_wl(ic_local(-16), cpu.d[0]);
    ic_signal(172, 0xFD00);
    cpu.d[0] = alu_add<32>(guest_rl(ic_local(-8)), 1);
    guest_wl(ic_local(-20), cpu.d[0]);
    alu_cmp<32>(cpu.d[0], 3);
    if (cc_ne()) goto link_video;
    BZ_LABEL(wrap, 1);  // clr.l -20(a5)
    guest_wl(ic_local(-20), 0);
    BZ_LABEL(link_video, 3);  // move.l -20(a5),d0 ; moveq #28,d1 ; bsr _T$LMul
    cpu.d[0] = guest_rl(ic_local(-20));
    cpu.d[1] = PCL_SIZE;
    BZ_CALL(_T$LMul, LMUL_PC, link_audio);
    BZ_LABEL(link_audio, 6);  // the video link ; the product again
    ic_link(4);
    cpu.d[0] = guest_rl(ic_local(-20));
    cpu.d[1] = PCL_SIZE;
    BZ_CALL(_T$LMul, LMUL_PC, link_data);
    BZ_LABEL(link_data, 6);  // the audio link ; the product again
    ic_link(88);
    cpu.d[0] = guest_rl(ic_local(-20));
    cpu.d[1] = PCL_SIZE;
    BZ_CALL(_T$LMul, LMUL_PC, linked);
    BZ_LABEL(linked, 4);  // the data link
    ic_link(172);
    BZ_LABEL(next_pcl, 2);  // addq.l #1,-8(a5) ; bra pcl_head
    guest_wl(ic_local(-8), alu_add<32>(guest_rl(ic_local(-8)), 1));
    BZ_LOOP(pcl_head);
    BZ_LABEL(next_record, 2);  // addq.l #1,-4(a5) ; bra record_head
    guest_wl(ic_local(-4), alu_add<32>(guest_rl(ic_local(-4)), 1));
    BZ_LOOP(record_head);
    BZ_LABEL(exit, 5);  // move.l -4(a5),d0 ; movem.l -16-20(a5),d1-d2/a0 ; unlk a5 ; rts
    cpu.d[0] = alu_logic<32>(guest_rl(ic_local(-4)));
    bz::movem_load(cpu.a[5] - 20 - 12, 0x0106);
    bz::unlk(5);
    BZ_RTS();
}

// ds_init: the channel table, then the play control block's status word 0x0100 (done).
#define DS_INIT_LABELS(X) X(start, 0x11672c) X(after_channels, 0x11673a)
BZ_ROUTINE(ds_init, "ds_init", DS_INIT_LABELS) {
    BZ_ENTRY(DS_INIT_LABELS);
    BZ_LABEL(start, 2);  // link a5,#0 ; bsr ds_init_channels
    bz::link(5, 0);
    BZ_CALL(ds_init_channels, INIT_CHANNELS_PC, after_channels);
    BZ_LABEL(after_channels, 3);  // move.w #$0100,pcb(a6) ; unlk a5 ; rts
    guest_ww(st(PCB), 0x0100);
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace game
