// The CD playback layer: the library set up once, one play at a time started with its seek,
// the wait for its end, and the callbacks that end, retry or abort it.
#include "recompiled/game/flow/flow.h"
#include "runtime/log.h"

namespace game {

namespace {
constexpr uint16_t A0_ONLY = 0x0100;
constexpr uint16_t D2_A0 = 0x0104;
constexpr uint16_t D2_D3 = 0x000c;
constexpr uint16_t ABORTED = 0x060a;
constexpr uint32_t LOST_TICKS = 50;

inline uint32_t st(uint32_t o) { return bz::static_addr(o); }

// cd_busy cleared, then D1 = the done callback and Z when there is none.
inline void complete() {
    guest_wb(st(statics::cd_busy), 0);
    cpu.d[1] = alu_logic<32>(guest_rl(st(statics::cd_done_callback)));
}
}  // namespace

// dsERRORcb: D0 = the PCB status word. An aborted play is the normal end; any other error
// plays the item again until the retries run out.
#define DSERRORCB_LABELS(X)                                                                       \
    X(start, 0x1011b4) X(aborted, 0x1011be) X(call, 0x1011c8) X(called, 0x1011cc) X(retry, 0x1011ce) \
    X(give_up, 0x1011d4) X(after_error, 0x1011dc) X(again, 0x1011de) X(done, 0x1011ec)
BZ_ROUTINE(dsERRORcb, "dsERRORcb", DSERRORCB_LABELS) {
    BZ_ENTRY(DSERRORCB_LABELS);
    BZ_LABEL(start, 3);           // move.l a0,-(a7) ; cmpi.w #$060a,pcb signal ; bne.s retry
    bz::movem_push(A0_ONLY);
    alu_cmp<16>(guest_rw(st(statics::pcb_signal)), ABORTED);
    if (cc_ne()) goto retry;
    BZ_LABEL(aborted, 3);         // clr.b cd_busy ; move.l cd_done_callback,d1 ; beq.s done
    complete();
    if (cc_eq()) goto done;
    BZ_LABEL(call, 2);            // movea.l d1,a0 ; jsr (a0)
    cpu.a[0] = cpu.d[1];
    BZ_CALL_INDIRECT(cpu.a[0], called);
    BZ_LABEL(called, 1);          // bra.s done
    goto done;
    BZ_LABEL(retry, 2);           // subq.l #1,cd_retries ; bne.s again
    {
        uint32_t a = st(statics::cd_retries);
        guest_wl(a, alu_sub<32>(guest_rl(a), 1));
    }
    if (cc_ne()) goto again;
    BZ_LABEL(give_up, 2);         // moveq #2,d0 ; jsr bz_error
    cpu.d[0] = alu_logic<32>(2);
    BZ_CALL_PC(flowlib::bz_error, after_error);
    BZ_LABEL(after_error, 1);     // bra.s done
    goto done;
    BZ_LABEL(again, 3);           // the same record and count again
    cpu.d[0] = guest_rl(st(statics::cd_record));
    cpu.d[1] = alu_logic<32>(guest_rl(st(statics::cd_record_count)));
    BZ_CALL(seekNplay, flowpc::seekNplay, done);
    BZ_LABEL(done, 2);            // movea.l (a7)+,a0 ; rts
    bz::movem_pop(A0_ONLY);
    BZ_RTS();
}

// cd_terminate: D0 ignored. A finished play completes; a running one is aborted, and the
// abort's error status completes it through dsERRORcb.
#define CD_TERMINATE_LABELS(X) \
    X(start, 0x1011fa) X(finished, 0x101208) X(call, 0x101212) X(called, 0x101216) X(abort, 0x101218) X(out, 0x101226)
BZ_ROUTINE(cd_terminate, "cd_terminate", CD_TERMINATE_LABELS) {
    BZ_ENTRY(CD_TERMINATE_LABELS);
    BZ_LABEL(start, 4);           // move.l a0,-(a7) ; clr.l end callback ; btst #0,pcb status ; beq.s abort
    bz::movem_push(A0_ONLY);
    guest_wl(st(statics::ds_end_callback), 0);
    cpu.z = !(guest_rb(st(statics::pcb_status)) & 1);
    if (cc_eq()) goto abort;
    BZ_LABEL(finished, 3);        // clr.b cd_busy ; move.l cd_done_callback,d1 ; beq.s out
    complete();
    if (cc_eq()) goto out;
    BZ_LABEL(call, 2);            // movea.l d1,a0 ; jsr (a0)
    cpu.a[0] = cpu.d[1];
    BZ_CALL_INDIRECT(cpu.a[0], called);
    BZ_LABEL(called, 1);          // bra.s out
    goto out;
    BZ_LABEL(abort, 3);           // ss_abort(the current stream's path)
    cpu.a[0] = guest_rl(st(statics::ds_current_record));
    cpu.d[0] = guest_rl(cpu.a[0]);
    BZ_CALL_PC(flowlib::ss_abort, out);
    BZ_LABEL(out, 2);             // movea.l (a7)+,a0 ; rts
    bz::movem_pop(A0_ONLY);
    BZ_RTS();
}

// dsTRIGcb: a sector with the trigger bit: the next background frame.
#define DSTRIGCB_LABELS(X) X(start, 0x10123c)
BZ_ROUTINE(dsTRIGcb, "dsTRIGcb", DSTRIGCB_LABELS) {
    BZ_ENTRY(DSTRIGCB_LABELS);
    BZ_LABEL(start, 3);           // move.b #1,cd_trigger_seen ; addi.l #$5c00,cd_frame_address ; rts
    guest_wb(st(statics::cd_trigger_seen), 1);
    {
        uint32_t a = st(statics::cd_frame_address);
        guest_wl(a, alu_add<32>(guest_rl(a), 0x5c00));
    }
    BZ_RTS();
}

// cd_init: the library's channels and ring, the error and trigger callbacks, and every
// callback queued on the ring.
#define CD_INIT_LABELS(X) X(start, 0x101256) X(channels, 0x101260) X(ring, 0x101268)
BZ_ROUTINE(cd_init, "cd_init", CD_INIT_LABELS) {
    BZ_ENTRY(CD_INIT_LABELS);
    BZ_LABEL(start, 4);           // ds_init(1, 1, 1)
    guest_push32(1);
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(flowlib::ds_init, channels);
    BZ_LABEL(channels, 3);        // addq.l #4,a7 ; ds_dispatcher_init(0x80)
    cpu.a[7] += 4;
    cpu.d[0] = alu_logic<32>(0x80);
    BZ_CALL_PC(flowlib::ds_dispatcher_init, ring);
    BZ_LABEL(ring, 6);            // the two callbacks ; ori.w #$02ee ; andi.w #$ffef ; ori.w #$0010 ; rts
    guest_wl(st(statics::ds_error_callback), flowpc::dsERRORcb);
    guest_wl(st(statics::ds_trigger_callback), flowpc::dsTRIGcb);
    {
        uint32_t a = st(statics::ds_mode);
        guest_ww(a, alu_logic<16>(guest_rw(a) | 0x02ee));
        guest_ww(a, alu_logic<16>(guest_rw(a) & 0xffef));
        guest_ww(a, alu_logic<16>(guest_rw(a) | 0x0010));
    }
    BZ_RTS();
}

// seekNplay: D0 = stream record index, D1 = records. Returns once the play has started; a
// failed seek or start ends on the error screen.
#define SEEKNPLAY_LABELS(X)                                                                          \
    X(start, 0x1012a2) X(product, 0x1012b6) X(seeked, 0x1012c8) X(seek_failed, 0x1012d0) X(play, 0x1012d8) \
    X(played, 0x1012e6) X(play_failed, 0x1012ea) X(out, 0x1012f2)
BZ_ROUTINE(seekNplay, "seekNplay", SEEKNPLAY_LABELS) {
    BZ_ENTRY(SEEKNPLAY_LABELS);
    BZ_LABEL(start, 6);           // movem.l d2/a0,-(a7) ; keep the arguments ; cd_busy = 1 ; n x 28
    bz::movem_push(D2_A0);
    guest_wl(st(statics::cd_record), cpu.d[0]);
    guest_wl(st(statics::cd_record_count), cpu.d[1]);
    guest_wb(st(statics::cd_busy), 1);
    cpu.d[1] = alu_logic<32>(28);
    BZ_CALL_PC(flowlib::lmul, product);
    BZ_LABEL(product, 6);         // ds_seek(records + n x 28, 1, &cd_item, &cd_buffer_set)
    guest_push32(st(statics::cd_buffer_set));
    guest_push32(st(statics::cd_item));
    cpu.a[0] = st(statics::stream_records);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.a[0]);
    cpu.d[1] = alu_logic<32>(1);
    BZ_CALL_PC(flowlib::ds_seek, seeked);
    BZ_LABEL(seeked, 4);          // addq.l #8,a7 ; moveq #-1,d2 ; cmp.l d2,d0 ; bne.s play
    cpu.a[7] += 8;
    cpu.d[2] = alu_logic<32>(0xffffffff);
    alu_cmp<32>(cpu.d[0], cpu.d[2]);
    if (cc_ne()) goto play;
    BZ_LABEL(seek_failed, 2);     // bz_error(1)
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(flowlib::bz_error, play);
    BZ_LABEL(play, 4);            // ds_play(&cd_buffer_set, records)
    cpu.a[0] = st(statics::cd_buffer_set);
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    cpu.d[1] = alu_logic<32>(guest_rl(st(statics::cd_record_count)));
    BZ_CALL_PC(flowlib::ds_play, played);
    BZ_LABEL(played, 2);          // tst.l d0 ; beq.s out
    alu_logic<32>(cpu.d[0]);
    if (cc_eq()) goto out;
    BZ_LABEL(play_failed, 2);     // bz_error(2)
    cpu.d[0] = alu_logic<32>(2);
    BZ_CALL_PC(flowlib::bz_error, out);
    BZ_LABEL(out, 2);             // movem.l (a7)+,d2/a0 ; rts
    bz::movem_pop(D2_A0);
    BZ_RTS();
}

// cd_wait: polls the ring while cd_busy is set. A completion that the full ring dropped
// would leave it set for ever: when the control block has shown the play done for 50
// ticks with nothing pending, the lost call runs here. D3 = 1 while that is being watched,
// D2 = the tick it began.
#define CD_WAIT_LABELS(X)                                                                           \
    X(start, 0x10130a) X(poll, 0x10130e) X(polled, 0x101312) X(test, 0x101314) X(out, 0x101316)      \
    X(lost, 0x101318) X(lost_error, 0x10131a) X(lost_end, 0x10131c) X(resume, 0x101320)
BZ_ROUTINE(cd_wait, "cd_wait", CD_WAIT_LABELS) {
    BZ_ENTRY(CD_WAIT_LABELS);
    BZ_LABEL(start, 3);           // movem.l d2-d3,-(a7) ; moveq #0,d3 ; bra.s test
    bz::movem_push(D2_D3);
    cpu.d[3] = alu_logic<32>(0);
    goto test;
    BZ_LABEL(poll, 2);            // ds_dispatch_execute(2)
    cpu.d[0] = alu_logic<32>(2);
    BZ_CALL_PC(flowlib::ds_dispatch_execute, polled);
    BZ_LABEL(polled, 8);          // still busy, play done, ring empty: watch the ticks
    {
        uint32_t status = guest_rb(st(statics::pcb_status));
        bool idle = guest_rl(st(statics::ds_ring_write)) == guest_rl(st(statics::ds_ring_read));
        bool done = guest_rb(st(statics::cd_busy)) != 0 && (status & 1) && idle;
        uint32_t globals = guest_rl(guest_rl(st(statics::sys_globals_ref)));
        uint32_t now = guest_rl(globals + SYS_TICKS);
        if (!done) {
            cpu.d[3] = alu_logic<32>(0);
        } else if (cpu.d[3] == 0) {
            cpu.d[3] = 1;
            cpu.d[2] = alu_logic<32>(now);
        } else if (int32_t(now - cpu.d[2]) >= int32_t(LOST_TICKS)) {
            goto lost;
        }
    }
    BZ_LABEL(test, 2);            // tst.b cd_busy ; bne.s poll
    alu_logic<8>(guest_rb(st(statics::cd_busy)));
    if (cc_ne()) BZ_LOOP(poll);
    BZ_LABEL(out, 2);             // movem.l (a7)+,d2-d3 ; rts
    bz::movem_pop(D2_D3);
    BZ_RTS();
    BZ_LABEL(lost, 4);            // the play's completion never came: run it here
    log_msg(1, "cd_wait: play completion lost (status %02x), completing it\n",
            unsigned(guest_rb(st(statics::pcb_status))));
    cpu.d[3] = alu_logic<32>(0);
    cpu.d[0] = guest_rw(st(statics::pcb_status));
    cpu.z = !(cpu.d[0] & 0x8000);
    if (cc_eq()) goto lost_end;
    BZ_LABEL(lost_error, 1);      // jsr dsERRORcb
    BZ_CALL(dsERRORcb, flowpc::dsERRORcb, resume);
    goto resume;
    BZ_LABEL(lost_end, 1);        // jsr cd_terminate
    BZ_CALL(cd_terminate, flowpc::cd_terminate, resume);
    BZ_LABEL(resume, 1);          // bra.s test
    BZ_LOOP(test);
}

}  // namespace game
