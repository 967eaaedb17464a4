// Stream files: a stream record's real-time file and the map data module that describes it.
#include "recompiled/cdilib/ds.h"

namespace game {
using namespace ds;

// ds_close: D0 = record. Closes the path (its result unused), marks it closed and unlinks the
// map module; D0 = munlink's result, or -1 for a null record.
#define DS_CLOSE_LABELS(X) \
    X(start, 0x115fee) X(null, 0x115ffa) X(do_close, 0x115ffe) X(after_close, 0x116006) X(after_munlink, 0x116014) \
    X(exit, 0x116018)
BZ_ROUTINE(ds_close, "ds_close", DS_CLOSE_LABELS) {
    BZ_ENTRY(DS_CLOSE_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d4/a2,-(a7) ; movea.l d0,a2 ; tst.l d0 ; bne.s do_close
    open_frame_with_a2(0x0410);
    if (cc_ne()) goto do_close;
    BZ_LABEL(null, 2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    goto exit;
    BZ_LABEL(do_close, 2);  // move.l (a2),d0 ; bsr close
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[2] + SR_PATH));
    BZ_CALL(close, CLOSE_PC, after_close);
    BZ_LABEL(after_close, 3);  // moveq #-1,d0 ; move.l d0,(a2) ; move.l 4(a2),d0 ; bsr munlink
    guest_wl(cpu.a[2] + SR_PATH, 0xFFFFFFFFu);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[2] + SR_MAP_MODULE));
    BZ_CALL(munlink, MUNLINK_PC, after_munlink);
    BZ_LABEL(after_munlink, 0);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d4/a2 ; unlk a5 ; rts
    bz::close_frame(0x0410);
    BZ_RTS();
}

// ds_link_map_data: D0 = record, D1 = map body. Points the record's map fields into the body
// (the body lists the audio area before the video area); D0 = 0, or -1 for a null record.
#define DS_LINK_MAP_DATA_LABELS(X) X(start, 0x11681e) X(null, 0x11682c) X(store, 0x116830) X(exit, 0x116894)
BZ_ROUTINE(ds_link_map_data, "ds_link_map_data", DS_LINK_MAP_DATA_LABELS) {
    BZ_ENTRY(DS_LINK_MAP_DATA_LABELS);
    BZ_LABEL(start, 5);  // link a5,#0 ; movem.l a0-a1,-(a7) ; movea.l d0,a0 ; movea.l d1,a1 ; tst.l d0 ; bne.s store
    bz::open_frame(0, 0x0300);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
    alu_logic<32>(cpu.d[0]);
    if (cc_ne()) goto store;
    BZ_LABEL(null, 2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    goto exit;
    BZ_LABEL(store, 16);  // the count, the three areas and the entries ; moveq #0,d0
    {
        uint32_t body = cpu.a[1];
        guest_wl(cpu.a[0] + SR_MAP_COUNT, sext16(guest_rw(body)));
        guest_wl(cpu.a[0] + SR_AUDIO_MAP, body + sext16(guest_rw(body + 2)));
        guest_wl(cpu.a[0] + SR_VIDEO_MAP, body + sext16(guest_rw(body + 4)));
        guest_wl(cpu.a[0] + SR_DATA_MAP, body + sext16(guest_rw(body + 6)));
        guest_wl(cpu.a[0] + SR_MAP_ENTRIES, body + 8);
    }
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,a0-a1 ; unlk a5 ; rts
    bz::close_frame(0x0300);
    BZ_RTS();
}

// ds_link_map_module: D0 = record, D1 = module name. Links the map module, else loads it;
// D0 = 0, or -1 (map_module -1 too) when neither works. Locals: -4 record, -8 name.
#define DS_LINK_MAP_MODULE_LABELS(X)                                                                   \
    X(start, 0x116796) X(fail, 0x1167aa) X(do_link, 0x1167ae) X(after_link, 0x1167b8) X(load, 0x1167c2) \
    X(after_load, 0x1167d0) X(store, 0x1167d4) X(body, 0x1167e4) X(after_data, 0x11680a) X(exit, 0x11680e)
BZ_ROUTINE(ds_link_map_module, "ds_link_map_module", DS_LINK_MAP_MODULE_LABELS) {
    BZ_ENTRY(DS_LINK_MAP_MODULE_LABELS);
    // link a5,#-8 ; move.l a0,-(a7) ; move.l d0,-4(a5) ; move.l d1,-8(a5) ; tst.l d0 ; bne.s do_link
    BZ_LABEL(start, 6);
    open_record_and_name();
    if (cc_ne()) goto do_link;
    BZ_LABEL(fail, 2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    goto exit;
    BZ_LABEL(do_link, 3);  // move.l -8(a5),d0 ; moveq #0,d1 ; bsr modlink
    cpu.d[0] = guest_rl(cpu.a[5] - 8);
    cpu.d[1] = alu_logic<32>(0);
    BZ_CALL(modlink, MODLINK_PC, after_link);
    BZ_LABEL(after_link, 2);  // moveq #-1,d1 ; cmp.l d0,d1 ; bne.s store  (the -1 test)
    alu_cmp<32>(0xFFFFFFFFu, cpu.d[0]);
    if (cc_ne()) goto store;
    BZ_LABEL(load, 4);  // clr.l -(a7) ; moveq #0,d1 ; move.l -8(a5),d0 ; bsr modloadp
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = guest_rl(cpu.a[5] - 8);
    BZ_CALL_PC(MODLOADP_PC, after_load);
    BZ_LABEL(after_load, 1);  // addq.l #4,a7
    cpu.a[7] += 4;
    // movea.l -4(a5),a0 ; move.l d0,4(a0) ; moveq #-1,d1 ; cmp.l d0,d1 ; beq.s exit (D0 is -1)
    BZ_LABEL(store, 5);
    cpu.a[0] = guest_rl(cpu.a[5] - 4);
    guest_wl(cpu.a[0] + SR_MAP_MODULE, cpu.d[0]);
    cpu.d[1] = 0xFFFFFFFFu;
    alu_cmp<32>(cpu.d[1], cpu.d[0]);
    if (cc_eq()) goto exit;
    BZ_LABEL(body, 5);  // movea.l d0,a0 ; move.l d0,d1 ; add.l $30(a0),d1 ; move.l -4(a5),d0 ; bsr ds_link_map_data
    cpu.a[0] = cpu.d[0];
    cpu.d[1] = alu_add<32>(cpu.d[0], guest_rl(cpu.a[0] + 0x30));
    cpu.d[0] = guest_rl(cpu.a[5] - 4);
    BZ_CALL(ds_link_map_data, LINK_MAP_DATA_PC, after_data);
    BZ_LABEL(after_data, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(exit, 3);  // movea.l -12(a5),a0 ; unlk a5 ; rts
    cpu.a[0] = guest_rl(cpu.a[5] - 12);
    bz::unlk(5);
    BZ_RTS();
}

// ds_open: D0 = record, D1 = file name. Sets the whole record to -1, opens the file for
// reading and keeps its path; D0 = the path, or -1. Locals: -4 record, -8 name.
#define DS_OPEN_LABELS(X)                                                                               \
    X(start, 0x1168a2) X(fail, 0x1168b6) X(clear, 0x1168ba) X(after_clear, 0x1168c8) X(after_open, 0x1168d4) \
    X(store, 0x1168da) X(done, 0x1168e0) X(exit, 0x1168e2)
BZ_ROUTINE(ds_open, "ds_open", DS_OPEN_LABELS) {
    BZ_ENTRY(DS_OPEN_LABELS);
    // link a5,#-8 ; move.l a0,-(a7) ; move.l d0,-4(a5) ; move.l d1,-8(a5) ; tst.l d0 ; bne.s clear
    BZ_LABEL(start, 6);
    open_record_and_name();
    if (cc_ne()) goto clear;
    BZ_LABEL(fail, 2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    goto exit;
    BZ_LABEL(clear, 4);  // pea 28 ; move.l #$ff,d1 ; move.l -4(a5),d0 ; bsr memset
    guest_push32(28);
    cpu.d[1] = 0xff;
    cpu.d[0] = guest_rl(cpu.a[5] - 4);
    BZ_CALL(memset, MEMSET_PC, after_clear);
    BZ_LABEL(after_clear, 4);  // addq.l #4,a7 ; moveq #1,d1 ; move.l -8(a5),d0 ; bsr open
    cpu.a[7] += 4;
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = guest_rl(cpu.a[5] - 8);
    BZ_CALL(open, OPEN_PC, after_open);
    BZ_LABEL(after_open, 3);  // moveq #-1,d1 ; cmp.l d0,d1 ; beq.s done
    cpu.d[1] = 0xFFFFFFFFu;
    alu_cmp<32>(cpu.d[1], cpu.d[0]);
    if (cc_eq()) goto done;
    BZ_LABEL(store, 2);  // movea.l -4(a5),a0 ; move.l d0,(a0)
    cpu.a[0] = guest_rl(cpu.a[5] - 4);
    guest_wl(cpu.a[0] + SR_PATH, cpu.d[0]);
    BZ_LABEL(done, 1);  // tst.l d0
    alu_logic<32>(cpu.d[0]);
    BZ_LABEL(exit, 3);  // movea.l -12(a5),a0 ; unlk a5 ; rts
    cpu.a[0] = guest_rl(cpu.a[5] - 12);
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace game
