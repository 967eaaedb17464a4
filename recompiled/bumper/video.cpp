// Video memory of the intro: blocks with a size header from the kernel's coloured memory,
// and the play control block and play control lists, taken from a region through the
// caller's carve cursor or, without a region, from blocks of their own.
#include "recompiled/bumper/bumper.h"

namespace bumper {

namespace {
constexpr uint32_t FAILED = 0xffffffff;
constexpr uint32_t PCB_BYTES = 346, PCL_BYTES = 28, SECTOR_BYTES = 2324;
constexpr uint16_t D0_D1_A0 = 0x0103, D1_A0 = 0x0102;
}  // namespace

// bumper_alloc_video: D0 = size, D1 = memory type; D0 = the caller's part of a new block
// (the rounded total in the long before it), or 0. The total is in the local at -4(a5).
#define BUMPER_ALLOC_VIDEO_LABELS(X)                                                                  \
    X(start, 0x0e13d8) X(checked, 0x0e13e6) X(allocated, 0x0e13fe) X(refused, 0x0e1404) X(store, 0x0e1408) \
    X(done, 0x0e1414)
BZ_ROUTINE(bumper_alloc_video, "bumper_alloc_video", BUMPER_ALLOC_VIDEO_LABELS) {
    BZ_ENTRY(BUMPER_ALLOC_VIDEO_LABELS);
    BZ_LABEL(start, 4);  // link a5,#-4 ; movem.l d0-d1/a0,-(a7) ; moveq #-72,d0 ; bsr _stkchec
    bz::open_frame(4, D0_D1_A0);
    cpu.d[0] = alu_logic<32>(uint32_t(-72));
    BZ_CALL_PC(lib::stkchec, checked);
    BZ_LABEL(checked, 6);  // move.l (a7),d0 ; addi.l #19,d0 ; andi.l #-16,d0 ; move.l d0,-4(a5)
                           // move.l 4(a7),d1 ; bsr srqcmem
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[7]));
    cpu.d[0] = alu_add<32>(cpu.d[0], 19);
    cpu.d[0] = alu_logic<32>(cpu.d[0] & ~15u);
    guest_wl(cpu.a[5] - 4, alu_logic<32>(cpu.d[0]));
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[7] + 4));
    BZ_CALL_PC(lib::srqcmem, allocated);
    BZ_LABEL(allocated, 3);  // moveq #-1,d1 ; cmp.l d1,d0 ; bne.s store
    cpu.d[1] = alu_logic<32>(FAILED);
    alu_cmp<32>(cpu.d[0], cpu.d[1]);
    if (cc_ne()) goto store;
    BZ_LABEL(refused, 2);  // moveq #0,d0 ; bra.s done
    cpu.d[0] = alu_logic<32>(0);
    goto done;
    BZ_LABEL(store, 3);  // movea.l d0,a0 ; move.l -4(a5),(a0)+ ; move.l a0,d0
    cpu.a[0] = cpu.d[0];
    guest_wl(cpu.a[0], alu_logic<32>(guest_rl(cpu.a[5] - 4)));
    cpu.a[0] += 4;
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_LABEL(done, 3);  // movem.l -12(a5),d1/a0 ; unlk a5 ; rts  (D1 = the type again)
    close_frame_restoring(4, D0_D1_A0, D1_A0);
    BZ_RTS();
}

// bumper_free_video: D0 = an address from bumper_alloc_video; D0 = 0, or -1 when _srtmem
// refuses. The header's address is the local at -4(a5).
#define BUMPER_FREE_VIDEO_LABELS(X)                                                                   \
    X(start, 0x0e1428) X(checked, 0x0e1436) X(freed, 0x0e1446) X(failed, 0x0e144c) X(ok, 0x0e1450)    \
    X(done, 0x0e1452)
BZ_ROUTINE(bumper_free_video, "bumper_free_video", BUMPER_FREE_VIDEO_LABELS) {
    BZ_ENTRY(BUMPER_FREE_VIDEO_LABELS);
    BZ_LABEL(start, 4);  // link a5,#-4 ; movem.l d0-d1/a0,-(a7) ; moveq #-72,d0 ; bsr _stkchec
    bz::open_frame(4, D0_D1_A0);
    cpu.d[0] = alu_logic<32>(uint32_t(-72));
    BZ_CALL_PC(lib::stkchec, checked);
    BZ_LABEL(checked, 6);  // movea.l (a7),a0 ; subq.l #4,a0 ; move.l a0,-4(a5) ; move.l a0,d1
                           // move.l (a0),d0 ; bsr _srtmem
    cpu.a[0] = guest_rl(cpu.a[7]) - 4;
    guest_wl(cpu.a[5] - 4, alu_logic<32>(cpu.a[0]));
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0]));
    BZ_CALL_PC(lib::srtmem, freed);
    BZ_LABEL(freed, 3);  // moveq #-1,d1 ; cmp.l d1,d0 ; bne.s ok
    cpu.d[1] = alu_logic<32>(FAILED);
    alu_cmp<32>(cpu.d[0], cpu.d[1]);
    if (cc_ne()) goto ok;
    BZ_LABEL(failed, 2);  // moveq #-1,d0 ; bra.s done
    cpu.d[0] = alu_logic<32>(FAILED);
    goto done;
    BZ_LABEL(ok, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(done, 3);  // movem.l -12(a5),d1/a0 ; unlk a5 ; rts
    close_frame_restoring(4, D0_D1_A0, D1_A0);
    BZ_RTS();
}

// bumper_make_pcb: D0 = signal, D1 = record count; stack: channel mask, audio channel mask,
// memory type, address of the carve cursor. D0 = the PCB with its three CILs, or 0.
// A2 = the PCB; locals: -4 the PCB, -8 its size, -12 the data CIL.
namespace {
constexpr uint16_t PCB_SAVES = 0x1df3;  // D0, D1, D4-D7, A0, A2-A4
constexpr uint32_t PCB_LOCALS = 12;
constexpr uint32_t VIDEO_CIL = 26, DATA_CIL = 154, AUDIO_CIL = 282;
}  // namespace
#define BUMPER_MAKE_PCB_LABELS(X)                                                                     \
    X(start, 0x0e1268) X(checked, 0x0e1276) X(carve, 0x0e1286) X(allocate, 0x0e1292) X(allocated, 0x0e12a2) \
    X(failed, 0x0e12a8) X(clear, 0x0e12ac) X(cleared, 0x0e12c0) X(done, 0x0e130e)
BZ_ROUTINE(bumper_make_pcb, "bumper_make_pcb", BUMPER_MAKE_PCB_LABELS) {
    BZ_ENTRY(BUMPER_MAKE_PCB_LABELS);
    BZ_LABEL(start, 4);  // link a5,#-12 ; movem.l d0-d1/d4-d7/a0/a2-a4,-(a7) ; moveq #-84,d0 ; bsr _stkchec
    bz::open_frame(PCB_LOCALS, PCB_SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-84));
    BZ_CALL_PC(lib::stkchec, checked);
    BZ_LABEL(checked, 4);  // move.l #346,-8(a5) ; movea.l 20(a5),a0 ; tst.l (a0) ; beq.s allocate
    guest_wl(cpu.a[5] - 8, alu_logic<32>(PCB_BYTES));
    cpu.a[0] = guest_rl(cpu.a[5] + 20);
    alu_tst<32>(guest_rl(cpu.a[0]));
    if (cc_eq()) goto allocate;
    BZ_LABEL(carve, 4);  // move.l (a0),-4(a5) ; move.l -8(a5),d0 ; add.l d0,(a0) ; bra.s clear
    guest_wl(cpu.a[5] - 4, alu_logic<32>(guest_rl(cpu.a[0])));
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] - 8));
    guest_wl(cpu.a[0], alu_add<32>(guest_rl(cpu.a[0]), cpu.d[0]));
    goto clear;
    BZ_LABEL(allocate, 3);  // move.l -8(a5),d0 ; move.l 16(a5),d1 ; bsr bumper_alloc_video
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] - 8));
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 16));
    BZ_CALL(bumper_alloc_video, 0x0e13d8, allocated);
    BZ_LABEL(allocated, 2);  // move.l d0,-4(a5) ; bne.s clear
    guest_wl(cpu.a[5] - 4, alu_logic<32>(cpu.d[0]));
    if (cc_ne()) goto clear;
    BZ_LABEL(failed, 2);  // moveq #0,d0 ; bra.w done
    cpu.d[0] = alu_logic<32>(0);
    goto done;
    BZ_LABEL(clear, 5);  // move.l -8(a5),-(a7) ; moveq #0,d1 ; move.l -4(a5),d0 ; movea.l d0,a2
                         // bsr memset
    guest_push32(guest_rl(cpu.a[5] - 8));
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] - 4));
    cpu.a[2] = cpu.d[0];
    BZ_CALL_PC(lib::memset, cleared);
    BZ_LABEL(cleared, 14);  // addq.l #4,a7 ; clr.w (a2) ; move.w 2+saved d0,2(a2) ; move.l saved d1,4(a2)
                            // move.l 8(a5),8(a2) ; move.w 14(a5),12(a2) ; lea 26(a2),a0 ; move.l a0,14(a2)
                            // lea 282(a2),a0 ; move.l a0,18(a2) ; lea 154(a2),a0 ; move.l a0,-12(a5)
                            // move.l a0,22(a2) ; move.l a2,d0
    cpu.a[7] += 4;
    guest_ww(cpu.a[2], alu_logic<16>(0));
    guest_ww(cpu.a[2] + 2, alu_logic<16>(guest_rw(saved_slot(PCB_LOCALS, PCB_SAVES, 0) + 2)));
    guest_wl(cpu.a[2] + 4, alu_logic<32>(guest_rl(saved_slot(PCB_LOCALS, PCB_SAVES, 1))));
    guest_wl(cpu.a[2] + 8, alu_logic<32>(guest_rl(cpu.a[5] + 8)));
    guest_ww(cpu.a[2] + 12, alu_logic<16>(guest_rw(cpu.a[5] + 14)));
    cpu.a[0] = cpu.a[2] + VIDEO_CIL;
    guest_wl(cpu.a[2] + 14, alu_logic<32>(cpu.a[0]));
    cpu.a[0] = cpu.a[2] + AUDIO_CIL;
    guest_wl(cpu.a[2] + 18, alu_logic<32>(cpu.a[0]));
    cpu.a[0] = cpu.a[2] + DATA_CIL;
    guest_wl(cpu.a[5] - 12, alu_logic<32>(cpu.a[0]));
    guest_wl(cpu.a[2] + 22, alu_logic<32>(cpu.a[0]));
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_LABEL(done, 3);  // movem.l -48(a5),d4-d7/a0/a2-a4 ; unlk a5 ; rts
    close_frame_restoring(PCB_LOCALS, PCB_SAVES, PCB_SAVES & ~3);
    BZ_RTS();
}

// bumper_make_pcl: D0 = signal, D1 = sector count; stack: third value, memory type, address
// of the carve cursor. D0 = the PCL, or 0. A2 = the PCL, A3 = its buffer, D2 = the
// buffer's bytes.
namespace {
constexpr uint16_t PCL_SAVES = 0x0d07;  // D0-D2, A0, A2, A3
}  // namespace
#define BUMPER_MAKE_PCL_LABELS(X)                                                                     \
    X(start, 0x0e131e) X(checked, 0x0e132c) X(carve, 0x0e1334) X(allocate, 0x0e133c)                  \
    X(allocated, 0x0e1348) X(pcl_failed, 0x0e134e) X(have_pcl, 0x0e1352) X(sized, 0x0e135a)           \
    X(multiplied, 0x0e1366) X(carve_buffer, 0x0e136e) X(allocate_buffer, 0x0e1376)                    \
    X(buffer_allocated, 0x0e1382) X(buffer_failed, 0x0e1388) X(store, 0x0e138c) X(store_rest, 0x0e13a4) \
    X(done, 0x0e13c8)
BZ_ROUTINE(bumper_make_pcl, "bumper_make_pcl", BUMPER_MAKE_PCL_LABELS) {
    BZ_ENTRY(BUMPER_MAKE_PCL_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d2/a0/a2-a3,-(a7) ; moveq #-68,d0 ; bsr _stkchec
    bz::open_frame(0, PCL_SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-68));
    BZ_CALL_PC(lib::stkchec, checked);
    BZ_LABEL(checked, 3);  // movea.l 16(a5),a0 ; tst.l (a0) ; beq.s allocate
    cpu.a[0] = guest_rl(cpu.a[5] + 16);
    alu_tst<32>(guest_rl(cpu.a[0]));
    if (cc_eq()) goto allocate;
    BZ_LABEL(carve, 3);  // movea.l (a0),a2 ; moveq #28,d0 ; add.l d0,(a0) ; bra.s have_pcl
    cpu.a[2] = guest_rl(cpu.a[0]);
    cpu.d[0] = alu_logic<32>(PCL_BYTES);
    guest_wl(cpu.a[0], alu_add<32>(guest_rl(cpu.a[0]), cpu.d[0]));
    goto have_pcl;
    BZ_LABEL(allocate, 3);  // moveq #28,d0 ; move.l 12(a5),d1 ; bsr bumper_alloc_video
    cpu.d[0] = alu_logic<32>(PCL_BYTES);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 12));
    BZ_CALL(bumper_alloc_video, 0x0e13d8, allocated);
    BZ_LABEL(allocated, 3);  // movea.l d0,a2 ; tst.l d0 ; bne.s have_pcl
    cpu.a[2] = cpu.d[0];
    alu_tst<32>(cpu.d[0]);
    if (cc_ne()) goto have_pcl;
    BZ_LABEL(pcl_failed, 2);  // moveq #0,d0 ; bra.s done
    cpu.d[0] = alu_logic<32>(0);
    goto done;
    BZ_LABEL(have_pcl, 3);  // suba.l a3,a3 ; tst.l 4(a7) ; ble.s store
    cpu.a[3] = 0;
    alu_tst<32>(guest_rl(cpu.a[7] + 4));
    if (cc_le()) goto store;
    BZ_LABEL(sized, 3);  // move.l 4(a7),d0 ; move.l #2324,d1 ; bsr _T$LMul
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[7] + 4));
    cpu.d[1] = alu_logic<32>(SECTOR_BYTES);
    BZ_CALL_PC(lib::lmul, multiplied);
    BZ_LABEL(multiplied, 4);  // move.l d0,d2 ; movea.l 16(a5),a0 ; tst.l (a0) ; beq.s allocate_buffer
    cpu.d[2] = alu_logic<32>(cpu.d[0]);
    cpu.a[0] = guest_rl(cpu.a[5] + 16);
    alu_tst<32>(guest_rl(cpu.a[0]));
    if (cc_eq()) goto allocate_buffer;
    BZ_LABEL(carve_buffer, 3);  // movea.l (a0),a3 ; add.l d2,(a0) ; bra.s store
    cpu.a[3] = guest_rl(cpu.a[0]);
    guest_wl(cpu.a[0], alu_add<32>(guest_rl(cpu.a[0]), cpu.d[2]));
    goto store;
    BZ_LABEL(allocate_buffer, 3);  // move.l d2,d0 ; move.l 12(a5),d1 ; bsr bumper_alloc_video
    cpu.d[0] = alu_logic<32>(cpu.d[2]);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 12));
    BZ_CALL(bumper_alloc_video, 0x0e13d8, buffer_allocated);
    BZ_LABEL(buffer_allocated, 3);  // movea.l d0,a3 ; tst.l d0 ; bne.s store
    cpu.a[3] = cpu.d[0];
    alu_tst<32>(cpu.d[0]);
    if (cc_ne()) goto store;
    BZ_LABEL(buffer_failed, 2);  // moveq #0,d0 ; bra.s done
    cpu.d[0] = alu_logic<32>(0);
    goto done;
    BZ_LABEL(store, 5);  // clr.b (a2) ; clr.b 2(a2) ; clr.b 3(a2) ; move.w 2(a7),4(a2) ; clr.l 6(a2)
    guest_wb(cpu.a[2], alu_logic<8>(0));
    guest_wb(cpu.a[2] + 2, alu_logic<8>(0));
    guest_wb(cpu.a[2] + 3, alu_logic<8>(0));
    guest_ww(cpu.a[2] + 4, alu_logic<16>(guest_rw(cpu.a[7] + 2)));
    guest_wl(cpu.a[2] + 6, alu_logic<32>(0));
    BZ_LABEL(store_rest, 5);  // move.l a3,10(a2) ; move.l 4(a7),14(a2) ; move.l 8(a5),18(a2)
                              // clr.l 24(a2) ; move.l a2,d0
    guest_wl(cpu.a[2] + 10, cpu.a[3]);
    guest_wl(cpu.a[2] + 14, alu_logic<32>(guest_rl(cpu.a[7] + 4)));
    guest_wl(cpu.a[2] + 18, alu_logic<32>(guest_rl(cpu.a[5] + 8)));
    guest_wl(cpu.a[2] + 24, alu_logic<32>(0));
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_LABEL(done, 3);  // movem.l -16(a5),d2/a0/a2-a3 ; unlk a5 ; rts
    close_frame_restoring(0, PCL_SAVES, PCL_SAVES & ~3);
    BZ_RTS();
}

}  // namespace bumper
