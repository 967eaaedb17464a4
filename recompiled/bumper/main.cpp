// bumper_main: links the parameter module, opens the display device it names (or the one
// the CSD names), runs the intro and leaves its result in the record's status; the process
// ends with errno.
#include "recompiled/bumper/bumper.h"

namespace bumper {

namespace {
inline uint32_t st_addr(uint32_t o) { return bz::static_addr(o); }
constexpr uint32_t FAILED = 0xffffffff;
// Module offset of the data area's offset; record fields.
constexpr uint32_t DATA_OFFSET = 0x30, DEVICE_NAME = 0x28, STATUS = 0x34;
constexpr uint32_t NOT_UNLOADED = 0x991, NOT_OPENED = 0x992, NO_DEVICE = 0x993;
constexpr uint32_t VIDEO_TYPE = 3, READ_WRITE = 3;
constexpr uint16_t D0_D1_A0 = 0x0103;
// Locals below the saved registers: the record, the display path, the CSD's name, the module.
constexpr int32_t RECORD = -16, PATH = -20, CSD_NAME = -24, MODULE = -28;
constexpr int32_t ARGC = -12, ARGV = -8;

inline uint32_t local(int32_t o) { return guest_rl(cpu.a[5] + uint32_t(o)); }
inline void set_local(int32_t o, uint32_t v) { guest_wl(cpu.a[5] + uint32_t(o), alu_logic<32>(v)); }
// movea.l record,a0 ; move.l #code,$34(a0) ; move.l errno(a6),d0 : the status, then exit's argument.
inline void fail_with(uint32_t code) {
    cpu.a[0] = local(RECORD);
    guest_wl(cpu.a[0] + STATUS, alu_logic<32>(code));
    cpu.d[0] = alu_logic<32>(guest_rl(st_addr(st::errno_)));
}
}  // namespace

// D0 = argc, D1 = argv; never returns.
#define BUMPER_MAIN_LABELS(X)                                                                        \
    X(start, 0x0e0294) X(checked, 0x0e02a0) X(take_name, 0x0e02b4) X(link_params, 0x0e02be)          \
    X(linked, 0x0e02ca) X(link_failed, 0x0e02d4) X(found, 0x0e02dc) X(unloaded, 0x0e02f8)            \
    X(unload_failed, 0x0e02fe) X(by_name, 0x0e0312) X(open_named, 0x0e031c) X(opened_named, 0x0e032a) \
    X(named_failed, 0x0e0334) X(after_named_exit, 0x0e0348) X(ask_csd, 0x0e034a)                    \
    X(named_by_csd, 0x0e0352) X(no_name, 0x0e035e) X(open_csd, 0x0e0372) X(opened_csd, 0x0e037c)     \
    X(csd_failed, 0x0e0386) X(free_name, 0x0e039a) X(play, 0x0e03a2) X(played, 0x0e03e2)             \
    X(closed, 0x0e03f8) X(unlinked, 0x0e0402) X(after_exit, 0x0e040a)
BZ_ROUTINE(bumper_main, "bumper_main", BUMPER_MAIN_LABELS) {
    BZ_ENTRY(BUMPER_MAIN_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d1/a0,-(a7) ; move.l #-132,d0 ; bsr _stkchec
    bz::open_frame(0, D0_D1_A0);
    cpu.d[0] = alu_logic<32>(uint32_t(-132));
    BZ_CALL_PC(lib::stkchec, checked);
    BZ_LABEL(checked, 5);  // lea -28(a7),a7 ; clr.l errno(a6) ; moveq #1,d0 ; cmp.l -12(a5),d0 ; bge.s link_params
    cpu.a[7] -= 28;
    guest_wl(st_addr(st::errno_), alu_logic<32>(0));
    cpu.d[0] = alu_logic<32>(1);
    alu_cmp<32>(cpu.d[0], local(ARGC));
    if (cc_ge()) goto link_params;
    BZ_LABEL(take_name, 2);  // movea.l -8(a5),a0 ; move.l 4(a0),param_name(a6)
    cpu.a[0] = local(ARGV);
    guest_wl(st_addr(st::param_name), alu_logic<32>(guest_rl(cpu.a[0] + 4)));
    BZ_LABEL(link_params, 3);  // move.l param_name(a6),d0 ; moveq #0,d1 ; bsr modlink
    cpu.d[0] = alu_logic<32>(guest_rl(st_addr(st::param_name)));
    cpu.d[1] = alu_logic<32>(0);
    BZ_CALL_PC(lib::modlink, linked);
    BZ_LABEL(linked, 4);  // move.l d0,-28(a5) ; moveq #-1,d1 ; cmp.l d1,d0 ; bne.s found
    set_local(MODULE, cpu.d[0]);
    compare_failed();
    if (cc_ne()) goto found;
    BZ_LABEL(link_failed, 2);  // move.l errno(a6),d0 ; bsr exit
    cpu.d[0] = alu_logic<32>(guest_rl(st_addr(st::errno_)));
    BZ_CALL_PC(lib::exit, found);
    BZ_LABEL(found, 8);  // movea.l -28(a5),a0 ; adda.l $30(a0),a0 ; move.l a0,-16(a5) ; clr.l $34(a0)
                         // movea.l -8(a5),a0 ; move.l (a0),d0 ; moveq #0,d1 ; bsr munload
    cpu.a[0] = local(MODULE);
    cpu.a[0] += guest_rl(cpu.a[0] + DATA_OFFSET);
    set_local(RECORD, cpu.a[0]);
    guest_wl(cpu.a[0] + STATUS, alu_logic<32>(0));
    cpu.a[0] = local(ARGV);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0]));
    cpu.d[1] = alu_logic<32>(0);
    BZ_CALL_PC(lib::munload, unloaded);
    BZ_LABEL(unloaded, 3);  // moveq #-1,d1 ; cmp.l d1,d0 ; bne.s by_name
    compare_failed();
    if (cc_ne()) goto by_name;
    BZ_LABEL(unload_failed, 4);  // movea.l -16(a5),a0 ; move.l #$991,$34(a0) ; move.l errno(a6),d0 ; bsr exit
    fail_with(NOT_UNLOADED);
    BZ_CALL_PC(lib::exit, by_name);
    BZ_LABEL(by_name, 3);  // movea.l -16(a5),a0 ; tst.l $28(a0) ; beq.s ask_csd
    cpu.a[0] = local(RECORD);
    alu_tst<32>(guest_rl(cpu.a[0] + DEVICE_NAME));
    if (cc_eq()) goto ask_csd;
    BZ_LABEL(open_named, 4);  // move.l a0,d0 ; addi.l #$28,d0 ; moveq #3,d1 ; bsr open
    cpu.d[0] = alu_add<32>(cpu.a[0], DEVICE_NAME);
    cpu.d[1] = alu_logic<32>(READ_WRITE);
    BZ_CALL_PC(lib::open, opened_named);
    BZ_LABEL(opened_named, 4);  // move.l d0,-20(a5) ; moveq #-1,d1 ; cmp.l d1,d0 ; bne.s play
    set_local(PATH, cpu.d[0]);
    compare_failed();
    if (cc_ne()) goto play;
    BZ_LABEL(named_failed, 4);  // movea.l -16(a5),a0 ; move.l #$992,$34(a0) ; move.l errno(a6),d0 ; bsr exit
    fail_with(NOT_OPENED);
    BZ_CALL_PC(lib::exit, after_named_exit);
    BZ_LABEL(after_named_exit, 1);  // bra.s play
    goto play;
    BZ_LABEL(ask_csd, 3);  // moveq #3,d0 ; moveq #1,d1 ; bsr csd_devname
    cpu.d[0] = alu_logic<32>(VIDEO_TYPE);
    cpu.d[1] = alu_logic<32>(1);
    BZ_CALL_PC(lib::csd_devname, named_by_csd);
    // No name, or the -1 of a copy that failed: neither is a name to open.
    BZ_LABEL(named_by_csd, 5);  // move.l d0,-24(a5) ; addq.l #1,d0 ; moveq #1,d1 ; cmp.l d1,d0 ; bhi.s open_csd
    set_local(CSD_NAME, cpu.d[0]);
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
    cpu.d[1] = alu_logic<32>(1);
    alu_cmp<32>(cpu.d[0], cpu.d[1]);
    if (cc_hi()) goto open_csd;
    BZ_LABEL(no_name, 4);  // movea.l -16(a5),a0 ; move.l #$993,$34(a0) ; move.l errno(a6),d0 ; bsr exit
    fail_with(NO_DEVICE);
    BZ_CALL_PC(lib::exit, open_csd);
    BZ_LABEL(open_csd, 3);  // move.l -24(a5),d0 ; moveq #3,d1 ; bsr open
    cpu.d[0] = alu_logic<32>(local(CSD_NAME));
    cpu.d[1] = alu_logic<32>(READ_WRITE);
    BZ_CALL_PC(lib::open, opened_csd);
    BZ_LABEL(opened_csd, 4);  // move.l d0,-20(a5) ; moveq #-1,d1 ; cmp.l d1,d0 ; bne.s free_name
    set_local(PATH, cpu.d[0]);
    compare_failed();
    if (cc_ne()) goto free_name;
    BZ_LABEL(csd_failed, 4);  // movea.l -16(a5),a0 ; move.l #$992,$34(a0) ; move.l errno(a6),d0 ; bsr exit
    fail_with(NOT_OPENED);
    BZ_CALL_PC(lib::exit, free_name);
    BZ_LABEL(free_name, 2);  // move.l -24(a5),d0 ; bsr free
    cpu.d[0] = alu_logic<32>(local(CSD_NAME));
    BZ_CALL_PC(lib::free, play);
    BZ_LABEL(play, 13);  // movea.l -16(a5),a0 ; move.l $24(a0),-(a7) ... move.l 4(a0),-(a7)
                         // move.l (a0),d1 ; move.l -20(a5),d0 ; bsr bumper_play
    cpu.a[0] = local(RECORD);
    for (uint32_t o = 0x24; o >= 0x04; o -= 4) guest_push32(guest_rl(cpu.a[0] + o));
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[0]));
    cpu.d[0] = alu_logic<32>(local(PATH));
    BZ_CALL_PC(BUMPER_PLAY, played);
    BZ_LABEL(played, 5);  // lea 36(a7),a7 ; movea.l -16(a5),a0 ; move.l d0,$34(a0) ; move.l -20(a5),d0 ; bsr close
    cpu.a[7] += 36;
    cpu.a[0] = local(RECORD);
    guest_wl(cpu.a[0] + STATUS, alu_logic<32>(cpu.d[0]));
    cpu.d[0] = alu_logic<32>(local(PATH));
    BZ_CALL_PC(lib::close, closed);
    BZ_LABEL(closed, 3);  // move.l param_name(a6),d0 ; moveq #0,d1 ; bsr munload
    cpu.d[0] = alu_logic<32>(guest_rl(st_addr(st::param_name)));
    cpu.d[1] = alu_logic<32>(0);
    BZ_CALL_PC(lib::munload, unlinked);
    BZ_LABEL(unlinked, 2);  // move.l errno(a6),d0 ; bsr exit
    cpu.d[0] = alu_logic<32>(guest_rl(st_addr(st::errno_)));
    BZ_CALL_PC(lib::exit, after_exit);
    BZ_LABEL(after_exit, 4);  // lea 28(a7),a7 ; movem.l (a7)+,d0-d1/a0 ; unlk a5 ; rts
    cpu.a[7] += 28;
    bz::close_frame(D0_D1_A0);
    BZ_RTS();
}

}  // namespace bumper
