// The play signal handlers, run in signal context: a full PCL hands its buffer to the
// descriptor's callback and goes back into service with the next spare buffer; the play
// control block's signal runs the trigger, end-of-record and error callbacks. A callback runs
// at once or is queued with ds_dispatch, as the mode word's bit for it says.
#include "recompiled/cdilib/ds.h"

namespace game {
using namespace ds;

namespace {
inline bool mode_bit(uint16_t mask) { return (guest_rw(st(MODE)) & mask) != 0; }

// The fields of one kind of PCL, for its signal handler.
struct video_kind {
    static constexpr uint32_t pcl = 256, desc = 268, spare = 280, decode = 292, counter = VIDEO_PCL_COUNT;
    static constexpr uint16_t queue_bit = 0x0002;
};
struct audio_kind {
    static constexpr uint32_t pcl = 260, desc = 272, spare = 284, decode = 300, counter = AUDIO_PCL_COUNT;
    static constexpr uint16_t queue_bit = 0x0004;
};
struct data_kind {
    static constexpr uint32_t pcl = 264, desc = 276, spare = 288, decode = 308, counter = DATA_PCL_COUNT;
    static constexpr uint16_t queue_bit = 0x0008;
};
// The handler's frame: -4 the channel record, -8 the completed descriptor; A1 the PCL.
inline uint32_t hd_record() { return guest_rl(cpu.a[5] - 4); }
}  // namespace

// ds_video_signal_handler and its audio and data copies: D0 = the signal, whose low byte is
// the channel record. A record past the table's four is ignored; a null current descriptor
// gets no completion bytes and runs no callback.
#define DS_PCL_SIGNAL_LABELS(X)                                                                              \
    X(start, 0x00) X(record, 0x1c) X(refill, 0x3a) X(count_error, 0x44) X(clear, 0x4a) X(given, 0x56)         \
    X(decode, 0x5c) X(after_decode, 0x6a) X(sized, 0x70) X(callback, 0xa0) X(queue, 0xbe) X(after_queue, 0xca) \
    X(direct, 0xce) X(after_direct, 0xda) X(advance, 0xdc) X(next_desc, 0x13a) X(exit, 0x15a)
BZ_SHARED_BODY(ds_pcl_signal, DS_PCL_SIGNAL_LABELS) {
    BZ_ENTRY(DS_PCL_SIGNAL_LABELS);
    // link a5,#-8 ; movem.l d0-d1/a0-a1,-(a7) ; andi.l #$ff,d0 ; (cmpi.l #3,d0 ; bhi exit) ;
    // addq.l #1,signal_count(a6) ; move.l #316,d1 ; bsr _T$LMul
    BZ_LABEL(start, 7);
    bz::open_frame(8, 0x0303);
    cpu.d[0] = alu_logic<32>(cpu.d[0] & 0xff);
    if (cpu.d[0] >= RECORDS) goto exit;
    st_wl(SIGNAL_COUNT, alu_add<32>(st_l(SIGNAL_COUNT), 1));
    cpu.d[1] = RECORD_SIZE;
    BZ_CALL(_T$LMul, LMUL_PC, record);
    // lea table(a6),a0 ; adda.l d0,a0 ; move.l a0,-4(a5) ; movea.l pcl(a0),a1 ; move.l desc(a0),-8(a5) ;
    // (beq.s) movea.l -8(a5),a0 ; move.b (a1),20(a0) ; move.b 3(a1),21(a0) ; movea.l -4(a5),a0 ;
    // tst.l spare(a0) ; beq callback
    BZ_LABEL(record, 12);
    cpu.a[0] = st(CHANNEL_TABLE) + cpu.d[0];
    guest_wl(cpu.a[5] - 4, cpu.a[0]);
    cpu.a[1] = guest_rl(cpu.a[0] + L::pcl);
    guest_wl(cpu.a[5] - 8, guest_rl(cpu.a[0] + L::desc));
    if (uint32_t d = guest_rl(cpu.a[5] - 8); d != 0) {
        guest_wb(d + DESC_CTRL, guest_rb(cpu.a[1] + PCL_CTRL));
        guest_wb(d + DESC_CODING, guest_rb(cpu.a[1] + PCL_CODING));
    }
    alu_logic<32>(guest_rl(hd_record() + L::spare));
    if (cc_eq()) goto callback;
    BZ_LABEL(refill, 3);  // movea.l spare(a0),a0 ; btst #7,(a1) ; beq.s clear
    cpu.a[0] = guest_rl(hd_record() + L::spare);
    cpu.z = !(guest_rb(cpu.a[1] + PCL_CTRL) & 0x80);
    if (cc_eq()) goto clear;
    BZ_LABEL(count_error, 1);  // addq.l #1,error_count(a6)
    st_wl(ERROR_COUNT, alu_add<32>(st_l(ERROR_COUNT), 1));
    BZ_LABEL(clear, 4);  // clr.b (a1) ; clr.l 24(a1) ; tst.l 8(a0) ; beq.s decode
    guest_wb(cpu.a[1] + PCL_CTRL, 0);
    guest_wl(cpu.a[1] + PCL_FILLED, 0);
    alu_logic<32>(guest_rl(cpu.a[0] + DESC_SIZE));
    if (cc_eq()) goto decode;
    BZ_LABEL(given, 2);  // move.l 8(a0),d0 ; bra.s sized
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + DESC_SIZE));
    goto sized;
    BZ_LABEL(decode, 3);  // move.l -4(a5),d0 ; addi.l #decode,d0 ; bsr ds_decode_size
    cpu.d[0] = alu_add<32>(hd_record(), L::decode);
    BZ_CALL(ds_decode_size, DECODE_SIZE_PC, after_decode);
    BZ_LABEL(after_decode, 1);  // andi.l #$ff,d0
    cpu.d[0] = alu_logic<32>(cpu.d[0] & 0xff);
    // move.l d0,14(a1) ; movea.l -4(a5),a0 ; movea.l spare(a0),a0 ; move.l 4(a0),10(a1) ;
    // addq.l #1,counter(a6) ; movea.l -4(a5),a0 ; movea.l spare(a0),a1 ; move.l (a1),spare(a0)
    BZ_LABEL(sized, 8);
    guest_wl(cpu.a[1] + PCL_SIZE_F, cpu.d[0]);
    cpu.a[0] = guest_rl(hd_record() + L::spare);
    guest_wl(cpu.a[1] + PCL_BUFFER, guest_rl(cpu.a[0] + DESC_BUFFER));
    st_wl(L::counter, alu_add<32>(st_l(L::counter), 1));
    cpu.a[0] = hd_record();
    cpu.a[1] = guest_rl(cpu.a[0] + L::spare);
    guest_wl(cpu.a[0] + L::spare, guest_rl(cpu.a[1] + DESC_NEXT));
    // movea.l -4(a5),a0 ; movea.l desc(a0),a0 ; (move.l a0,d0 ; beq advance) ; tst.l 12(a0) ; beq advance ;
    // btst #bit,mode+1(a6) ; beq.s direct
    BZ_LABEL(callback, 6);
    cpu.a[0] = guest_rl(hd_record() + L::desc);
    if (cpu.a[0] == 0) goto advance;
    alu_logic<32>(guest_rl(cpu.a[0] + DESC_CALLBACK));
    if (cc_eq()) goto advance;
    cpu.z = !mode_bit(L::queue_bit);
    if (cc_eq()) goto direct;
    BZ_LABEL(queue, 3);  // move.l 12(a0),d0 ; move.l 16(a0),d1 ; bsr ds_dispatch
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + DESC_CALLBACK));
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[0] + DESC_ARG));
    BZ_CALL(ds_dispatch, DISPATCH_PC, after_queue);
    BZ_LABEL(after_queue, 1);  // bra.s advance
    goto advance;
    BZ_LABEL(direct, 3);  // move.l 16(a0),d0 ; movea.l 12(a0),a0 ; jsr (a0)
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + DESC_ARG));
    cpu.a[0] = guest_rl(cpu.a[0] + DESC_CALLBACK);
    BZ_CALL_INDIRECT(cpu.a[0], after_direct);
    BZ_LABEL(after_direct, 0);
    // movea.l -4(a5),a0 ; movea.l pcl(a0),a1 ; move.l 6(a1),pcl(a0) ; tst.l desc(a0) ; beq.s exit
    BZ_LABEL(advance, 5);
    cpu.a[0] = hd_record();
    cpu.a[1] = guest_rl(cpu.a[0] + L::pcl);
    guest_wl(cpu.a[0] + L::pcl, guest_rl(cpu.a[1] + PCL_NEXT));
    alu_logic<32>(guest_rl(cpu.a[0] + L::desc));
    if (cc_eq()) goto exit;
    BZ_LABEL(next_desc, 2);  // movea.l desc(a0),a1 ; move.l (a1),desc(a0)
    cpu.a[1] = guest_rl(cpu.a[0] + L::desc);
    guest_wl(cpu.a[0] + L::desc, guest_rl(cpu.a[1] + DESC_NEXT));
    BZ_LABEL(exit, 3);  // movem.l -16(a5),a0-a1 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 16, 0x0300);
    bz::unlk(5);
    BZ_RTS();
}
BZ_SHARED_ROUTINE(ds_video_signal_handler, "ds_video_signal_handler", 0x11622a, ds_pcl_signal, video_kind)
BZ_SHARED_ROUTINE(ds_audio_signal_handler, "ds_audio_signal_handler", 0x116390, ds_pcl_signal, audio_kind)
BZ_SHARED_ROUTINE(ds_data_signal_handler, "ds_data_signal_handler", 0x1164f6, ds_pcl_signal, data_kind)

// One callback of the PCB handler: queued when its mode bit is set, else called at once,
// with the PCB word (local -4) as its argument; then on to NEXT.
#define DS_PCB_CALLBACK(mode, queue, after_queue, direct, after_direct, NEXT, SLOT, BIT)                       \
    BZ_LABEL(mode, 2); /* btst #bit,mode(a6) ; beq.s direct */                                                  \
    cpu.z = !mode_bit(BIT);                                                                                     \
    if (cc_eq()) goto direct;                                                                                   \
    BZ_LABEL(queue, 3); /* move.l slot(a6),d0 ; move.l -4(a5),d1 ; bsr ds_dispatch */                          \
    cpu.d[0] = alu_logic<32>(st_l(SLOT));                                                                       \
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] - 4));                                                           \
    BZ_CALL(ds_dispatch, DISPATCH_PC, after_queue);                                                             \
    BZ_LABEL(after_queue, 1); /* bra.s next */                                                                  \
    goto NEXT;                                                                                                  \
    BZ_LABEL(direct, 3); /* move.l -4(a5),d0 ; movea.l slot(a6),a0 ; jsr (a0) */                               \
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] - 4));                                                           \
    cpu.a[0] = st_l(SLOT);                                                                                      \
    BZ_CALL_INDIRECT(cpu.a[0], after_direct);                                                                   \
    BZ_LABEL(after_direct, 0)

// ds_pcb_signal_handler: the PCB word (status, submode), read once, decides: a trigger runs
// the trigger callback, an end of record counts the records down and runs the end callback
// (at the last record only when mode bit 0 is set), an error end aborts the play (unless it
// was aborted or no stream is current) and runs the error callback.
#define DS_PCB_SIGNAL_HANDLER_LABELS(X)                                                                         \
    X(start, 0x11665c) X(trigger_mode, 0x116676) X(trigger_queue, 0x11667c) X(trigger_queued, 0x116684)        \
    X(trigger_direct, 0x116686) X(trigger_done, 0x11668e) X(end_test, 0x116690) X(end_count, 0x116696)         \
    X(end_slot, 0x1166a6) X(end_mode, 0x1166ac) X(end_queue, 0x1166b2) X(end_queued, 0x1166ba)                 \
    X(end_direct, 0x1166bc) X(end_done, 0x1166c4) X(error_test, 0x1166c6) X(error_code, 0x1166ca)              \
    X(error_stream, 0x1166d2) X(error_abort, 0x1166d8) X(error_aborted, 0x1166e2) X(error_slot, 0x1166e4)      \
    X(error_mode, 0x1166ea) X(error_queue, 0x1166f2) X(error_queued, 0x1166fa) X(error_direct, 0x1166fc)       \
    X(error_done, 0x116704) X(exit, 0x116720)
BZ_ROUTINE(ds_pcb_signal_handler, "ds_pcb_signal_handler", DS_PCB_SIGNAL_HANDLER_LABELS) {
    BZ_ENTRY(DS_PCB_SIGNAL_HANDLER_LABELS);
    // link a5,#-4 ; movem.l d0-d1/a0,-(a7) ; move.w pcb(a6),d0 ; ext.l d0 ; move.l d0,-4(a5) ;
    // btst #4,d0 ; beq.s end_test ; tst.l trigger(a6) ; beq.s end_test
    BZ_LABEL(start, 9);
    bz::open_frame(4, 0x0103);
    cpu.d[0] = alu_ext_l(guest_rw(st(PCB)));
    guest_wl(cpu.a[5] - 4, cpu.d[0]);
    if (!(cpu.d[0] & 0x10)) goto end_test;
    alu_logic<32>(st_l(TRIGGER_CALLBACK));
    if (cc_eq()) goto end_test;
    DS_PCB_CALLBACK(trigger_mode, trigger_queue, trigger_queued, trigger_direct, trigger_done, end_test,
                    TRIGGER_CALLBACK, 0x0020);
    BZ_LABEL(end_test, 2);  // btst #0,-1(a5) ; beq.s error_test
    cpu.z = !(guest_rb(cpu.a[5] - 1) & 0x01);
    if (cc_eq()) goto error_test;
    // subq.l #1,records_left(a6) ; beq.s end_slot ; btst #0,mode+1(a6) ; bne.s error_test
    BZ_LABEL(end_count, 4);
    st_wl(RECORDS_LEFT, alu_sub<32>(st_l(RECORDS_LEFT), 1));
    if (cc_eq()) goto end_slot;
    cpu.z = !mode_bit(0x0001);
    if (cc_ne()) goto error_test;
    BZ_LABEL(end_slot, 2);  // tst.l end(a6) ; beq.s error_test
    alu_logic<32>(st_l(END_CALLBACK));
    if (cc_eq()) goto error_test;
    DS_PCB_CALLBACK(end_mode, end_queue, end_queued, end_direct, end_done, error_test, END_CALLBACK, 0x0010);
    BZ_LABEL(error_test, 2);  // btst #7,-2(a5) ; beq exit
    cpu.z = !(guest_rb(cpu.a[5] - 2) & 0x80);
    if (cc_eq()) goto exit;
    BZ_LABEL(error_code, 2);  // cmpi.w #$060a,pcb+2(a6) ; beq.s error_slot
    alu_cmp<16>(guest_rw(st(PCB) + 2), 0x060a);
    if (cc_eq()) goto error_slot;
    BZ_LABEL(error_stream, 2);  // tst.l current(a6) ; beq.s error_slot
    alu_logic<32>(st_l(CURRENT_STREAM));
    if (cc_eq()) goto error_slot;
    BZ_LABEL(error_abort, 3);  // movea.l current(a6),a0 ; move.l (a0),d0 ; bsr ss_abort
    cpu.a[0] = st_l(CURRENT_STREAM);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + SR_PATH));
    BZ_CALL(ss_abort, SS_ABORT_PC, error_aborted);
    BZ_LABEL(error_aborted, 0);
    BZ_LABEL(error_slot, 2);  // tst.l error(a6) ; beq exit
    alu_logic<32>(st_l(ERROR_CALLBACK));
    if (cc_eq()) goto exit;
    DS_PCB_CALLBACK(error_mode, error_queue, error_queued, error_direct, error_done, exit, ERROR_CALLBACK, 0x0080);
    BZ_LABEL(exit, 3);  // movea.l -8(a5),a0 ; unlk a5 ; rts
    cpu.a[0] = guest_rl(cpu.a[5] - 8);
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace game
