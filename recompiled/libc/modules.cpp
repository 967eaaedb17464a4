// Module and memory bindings: F$Link, F$Load, F$UnLink, F$UnLoad and F$DatMod, the system
// memory calls, and three break allocators that hand out zero-filled memory. The game's
// bindings end in the library's shared exits; the intro's copies carry their exit inside.
#include "recompiled/libc/heap.h"

namespace libc {

namespace {
// A binding's own exit: MOVEM.L -12(A5),D1-D2/A0 ; UNLK A5 ; RTS.
inline uint32_t frame_exit() {
    bz::movem_load(cpu.a[5] - 12, 0x0106);
    bz::unlk(5);
    return guest_pop32();
}
// The failure path of a binding's own exit: errno := D1 (32 bits), D0 := -1.
template <class L> inline void store_error() {
    guest_wl(bz::static_addr(L::errno_static), alu_logic<32>(cpu.d[1]));
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
}
}  // namespace

// Where a module's bindings end: the game's in the shared exits, the intro's inside.
struct game_bind : game_heap {
    static constexpr bool own_exit = false;
    static constexpr bool keeps_cmem_block = true;
    static constexpr uint32_t cmem_block = 0x187c;
};
struct bumper_bind : bumper_heap {
    static constexpr bool own_exit = true;
    static constexpr bool keeps_cmem_block = false;
    static constexpr uint32_t cmem_block = 0;
};

// modlink: D0 = name, D1 = type and language (low word). D0 = the module header, or -1.
// modload's F$Load joins it after its trap.
#define MODLINK_LABELS(X) X(start, 0x00) X(link, 0x10) X(after_link, 0x14) X(module, 0x16) X(restore, 0x18) \
    X(fail, 0x1e) X(exit, 0x28)
BZ_SHARED_BODY(modlink, MODLINK_LABELS) {
    BZ_ENTRY(MODLINK_LABELS);
    // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; movem.l a1-a2,-(a7) ; movea.l d0,a0 ; move.w d1,d0
    BZ_LABEL(start, 5);
    bz::open_frame(0, 0x0106);
    bz::movem_push(0x0600);
    cpu.a[0] = cpu.d[0];
    set_word(cpu.d[0], alu_logic<16>(cpu.d[1]));
    BZ_TRAP0(link, 0x00, after_link);  // F$Link
    BZ_LABEL(after_link, 1);           // bcs.s restore
    if (cc_cs()) goto restore;
    BZ_LABEL(module, 1);  // move.l a2,d0
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_LABEL(restore, 2);  // movem.l (a7)+,a1-a2 ; bra _sysret  (the intro: bcc.s exit)
    bz::movem_pop(0x0600);
    if constexpr (!L::own_exit) return to_sysret();
    if (cc_cc()) goto exit;
    BZ_LABEL(fail, 2);  // move.l d1,errno(a6) ; moveq #-1,d0
    store_error<L>();
    BZ_LABEL(exit, 3);  // movem.l -12(a5),d1-d2/a0 ; unlk a5 ; rts
    return frame_exit();
}
// The game's copy ends in _sysret.
#define MODLINK_GAME_OFFSETS(X) X(start, 0) X(link, 0x10) X(after_link, 0x14) X(module, 0x16) X(restore, 0x18) \
    X(fail, bz::absent) X(exit, bz::absent)

// munload: D0 = name. F$UnLoad does nothing here, so D0 comes back as loaded for the call:
// the name's address with its low word cleared.
#define MUNLOAD_LABELS(X) X(start, 0x00) X(unload, 0x0c) X(after_unload, 0x10) X(fail, 0x12) X(exit, 0x1c)
BZ_SHARED_BODY(munload, MUNLOAD_LABELS) {
    BZ_ENTRY(MUNLOAD_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; movea.l d0,a0 ; clr.w d0
    bz::open_frame(0, 0x0106);
    cpu.a[0] = cpu.d[0];
    set_word(cpu.d[0], alu_logic<16>(0));
    BZ_TRAP0(unload, 0x1d, after_unload);  // F$UnLoad
    BZ_LABEL(after_unload, 1);             // bra _sysret  (the intro: bcc.s exit)
    if constexpr (!L::own_exit) return to_sysret();
    if (cc_cc()) goto exit;
    BZ_LABEL(fail, 2);  // move.l d1,errno(a6) ; moveq #-1,d0
    store_error<L>();
    BZ_LABEL(exit, 3);  // movem.l -12(a5),d1-d2/a0 ; unlk a5 ; rts
    return frame_exit();
}
#define MUNLOAD_GAME_OFFSETS(X) X(start, 0) X(unload, 0x0c) X(after_unload, 0x10) X(fail, bz::absent) \
    X(exit, bz::absent)

// _srqmem: D0 = bytes. D0 = the granted memory (zeroed, the size rounded up to 16 bytes),
// whose size goes to the granted static, or -1. Its exit and failure path serve _srtmem too.
#define SRQMEM_LABELS(X) X(start, 0x00) X(request, 0x06) X(after_request, 0x0a) X(granted, 0x0c) X(exit, 0x12) \
    X(fail, 0x28)
BZ_SHARED_BODY(_srqmem, SRQMEM_LABELS) {
    BZ_ENTRY(SRQMEM_LABELS);
    BZ_LABEL(start, 2);  // link a5,#0 ; move.l a2,-(a7)
    bz::link(5, 0);
    guest_push32(cpu.a[2]);
    BZ_TRAP0(request, 0x28, after_request);  // F$SRqMem
    BZ_LABEL(after_request, 1);              // bcs.s fail
    if (cc_cs()) goto fail;
    BZ_LABEL(granted, 2);  // move.l d0,granted(a6) ; move.l a2,d0
    guest_wl(bz::static_addr(L::granted), alu_logic<32>(cpu.d[0]));
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_LABEL(exit, 3);  // movea.l -4(a5),a2 ; unlk a5 ; rts
    cpu.a[2] = guest_rl(cpu.a[5] - 4);
    bz::unlk(5);
    BZ_RTS();
    BZ_LABEL(fail, 3);  // moveq #-1,d0 ; move.l d1,errno(a6) ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    guest_wl(bz::static_addr(L::errno_static), alu_logic<32>(cpu.d[1]));
    BZ_LOOP(exit);
}

// _srtmem: D0 = bytes, D1 = address; F$SRtMem. D0 comes back as passed, or -1. It ends in
// _srqmem's exit and failure path, run here.
#define SRTMEM_LABELS(X) X(start, 0x00) X(give_back, 0x08) X(after_give_back, 0x0c)
BZ_SHARED_BODY(_srtmem, SRTMEM_LABELS) {
    BZ_ENTRY(SRTMEM_LABELS);
    BZ_LABEL(start, 3);  // link a5,#0 ; move.l a2,-(a7) ; movea.l d1,a2
    bz::link(5, 0);
    guest_push32(cpu.a[2]);
    cpu.a[2] = cpu.d[1];
    BZ_TRAP0(give_back, 0x29, after_give_back);  // F$SRtMem
    BZ_LABEL(after_give_back, 1);                // bcc.s _srqmem's exit (backward)
    if (cc_cs()) {
        bz::enter_block(L::srqmem_pc + 0x28, 3);  // _srqmem's failure path, run here
        cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
        guest_wl(bz::static_addr(L::errno_static), alu_logic<32>(cpu.d[1]));
    }
    if (bz::yield_due()) return L::srqmem_pc + 0x12;
    bz::enter_block(L::srqmem_pc + 0x12, 3);  // _srqmem's exit, run here
    cpu.a[2] = guest_rl(cpu.a[5] - 4);
    bz::unlk(5);
    BZ_RTS();
}

// srqcmem: D0 = bytes, D1 = memory type; F$SRqCMem (one pool for every type). D0 = the
// block or -1; the game's copy also keeps the block's address in a static.
#define SRQCMEM_LABELS(X) X(start, 0x00) X(request, 0x08) X(after_request, 0x0c) X(block, 0x0e) X(exit, 0x14) \
    X(fail, 0x1c)
BZ_SHARED_BODY(srqcmem, SRQCMEM_LABELS) {
    BZ_ENTRY(SRQCMEM_LABELS);
    BZ_LABEL(start, 2);  // link a5,#0 ; movem.l d1/a2,-(a7)
    bz::open_frame(0, 0x0402);
    BZ_TRAP0(request, 0x5c, after_request);  // F$SRqCMem
    BZ_LABEL(after_request, 1);              // bcs.s fail
    if (cc_cs()) goto fail;
    BZ_LABEL(block, L::keeps_cmem_block ? 2 : 1);  // move.l a2,d0 ; move.l a2,cmem_block(a6)
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    if constexpr (L::keeps_cmem_block) guest_wl(bz::static_addr(L::cmem_block), alu_logic<32>(cpu.a[2]));
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/a2 ; unlk a5 ; rts
    bz::close_frame(0x0402);
    BZ_RTS();
    BZ_LABEL(fail, 3);  // moveq #-1,d0 ; move.l d1,errno(a6) ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    guest_wl(bz::static_addr(L::errno_static), alu_logic<32>(cpu.d[1]));
    BZ_LOOP(exit);
}
#define SRQCMEM_BUMPER_OFFSETS(X) X(start, 0) X(request, 0x08) X(after_request, 0x0c) X(block, 0x0e) X(exit, 0x10) \
    X(fail, 0x18)

}  // namespace libc

namespace game {

// modload: D0 = name; F$Load with mode 0, then modlink's test and exit.
#define MODLOAD_LABELS(X) X(start, 0x11a4b6) X(load, 0x11a4c6) X(after_load, 0x11a4ca)
BZ_ROUTINE(modload, "modload", MODLOAD_LABELS) {
    BZ_ENTRY(MODLOAD_LABELS);
    // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; movem.l a1-a2,-(a7) ; movea.l d0,a0 ; clr.w d0
    BZ_LABEL(start, 5);
    bz::open_frame(0, 0x0106);
    bz::movem_push(0x0600);
    cpu.a[0] = cpu.d[0];
    set_word(cpu.d[0], alu_logic<16>(0));
    BZ_TRAP0(load, 0x01, after_load);  // F$Load
    BZ_LABEL(after_load, 1);           // bra.s modlink's test after its trap (backward)
    if (bz::yield_due()) return 0x11a4aa;
    return modlink(0x11a4aa);
}

// munlink: D0 = module header; F$UnLink. D0 comes back as passed (F$UnLink leaves it).
#define MUNLINK_LABELS(X) X(start, 0x11a4cc) X(unlink, 0x11a4d8) X(after_unlink, 0x11a4dc)
BZ_ROUTINE(munlink, "munlink", MUNLINK_LABELS) {
    BZ_ENTRY(MUNLINK_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; move.l a2,-(a7) ; movea.l d0,a2
    bz::open_frame(0, 0x0106);
    guest_push32(cpu.a[2]);
    cpu.a[2] = cpu.d[0];
    BZ_TRAP0(unlink, 0x02, after_unlink);  // F$UnLink
    BZ_LABEL(after_unlink, 2);             // movea.l (a7)+,a2 ; bra _sysret
    cpu.a[2] = guest_pop32();
    return libc::to_sysret();
}

// modcload: D0 = name, D1 = access mode (low byte, which gets bit 7), stacked memory type;
// F$Load. D0 = the module header, or -1; its own exit.
#define MODCLOAD_LABELS(X) X(start, 0x11a7de) X(load, 0x11a7f2) X(after_load, 0x11a7f6) X(module, 0x11a7f8) \
    X(exit, 0x11a7fa) X(fail, 0x11a802)
BZ_ROUTINE(modcload, "modcload", MODCLOAD_LABELS) {
    BZ_ENTRY(MODCLOAD_LABELS);
    // link a5,#0 ; movem.l d1/a0-a2,-(a7) ; movea.l d0,a0 ; move.b d1,d0 ; ori.b #$80,d0 ; move.l 8(a5),d1
    BZ_LABEL(start, 6);
    bz::open_frame(0, 0x0702);
    cpu.a[0] = cpu.d[0];
    set_byte(cpu.d[0], alu_logic<8>(cpu.d[1]));
    set_byte(cpu.d[0], alu_logic<8>(cpu.d[0] | 0x80));
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    BZ_TRAP0(load, 0x01, after_load);  // F$Load
    BZ_LABEL(after_load, 1);           // bcs.s fail
    if (cc_cs()) goto fail;
    BZ_LABEL(module, 1);  // move.l a2,d0
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/a0-a2 ; unlk a5 ; rts
    bz::close_frame(0x0702);
    BZ_RTS();
    BZ_LABEL(fail, 3);  // moveq #-1,d0 ; move.l d1,errno(a6) ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    guest_wl(bz::static_addr(libc::game_lib::errno_static), alu_logic<32>(cpu.d[1]));
    BZ_LOOP(exit);
}

// make_module: D0 = name, D1 = data size, stacked attributes and revision, access (bit 15
// set here), and two more longs for D3 and D4; F$DatMod. D0 = the module header, or -1.
#define MAKE_MODULE_LABELS(X) X(start, 0x11a80a) X(make, 0x11a82e) X(after_make, 0x11a832) X(module, 0x11a834) \
    X(restore, 0x11a836)
BZ_ROUTINE(make_module, "make_module", MAKE_MODULE_LABELS) {
    BZ_ENTRY(MAKE_MODULE_LABELS);
    // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; movem.l d3-d4/a1-a2,-(a7) ; movea.l d0,a0 ; move.l d1,d0 ;
    // move.l 8(a5),d1 ; move.l 12(a5),d2 ; ori.w #$8000,d2 ; move.l 16(a5),d3 ; move.l 20(a5),d4
    BZ_LABEL(start, 10);
    bz::open_frame(0, 0x0106);
    bz::movem_push(0x0618);
    cpu.a[0] = cpu.d[0];
    cpu.d[0] = alu_logic<32>(cpu.d[1]);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    cpu.d[2] = alu_logic<32>(guest_rl(cpu.a[5] + 12));
    set_word(cpu.d[2], alu_logic<16>(cpu.d[2] | 0x8000));
    cpu.d[3] = alu_logic<32>(guest_rl(cpu.a[5] + 16));
    cpu.d[4] = alu_logic<32>(guest_rl(cpu.a[5] + 20));
    BZ_TRAP0(make, 0x25, after_make);  // F$DatMod
    BZ_LABEL(after_make, 1);           // bcs.s restore
    if (cc_cs()) goto restore;
    BZ_LABEL(module, 1);  // move.l a2,d0
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_LABEL(restore, 2);  // movem.l (a7)+,d3-d4/a1-a2 ; bra _sysret
    bz::movem_pop(0x0618);
    return libc::to_sysret();
}

// ebrk: D0 = bytes (made even); zero-filled memory from chunks of at least the minimum
// static that it asks the system for; what is left of a chunk is abandoned when a request
// does not fit. A size of 0 fails with errno -53. The zero fill at its end serves ibrk and
// sbrk too; a fill that would run past guest memory is refused with errno 207.
#define EBRK_LABELS(X) X(start, 0x11a4f6) X(zero_size, 0x11a502) X(round, 0x11a508) X(from_chunk, 0x11a516) \
    X(new_chunk, 0x11a526) X(use_size, 0x11a52e) X(keep_a2, 0x11a530) X(request, 0x11a532) \
    X(after_request, 0x11a536) X(chunk, 0x11a53c) X(fill, 0x11a5a6) X(fill_word, 0x11a5ae) \
    X(fill_long, 0x11a5b2) X(fill_count, 0x11a5b4) X(fill_high, 0x11a5b8) X(fill_done, 0x11a5be)
BZ_ROUTINE(ebrk, "ebrk", EBRK_LABELS) {
    constexpr uint32_t chunk_next = 0x186c, chunk_left = 0x1870, least_chunk = 0x231a, memory_total = 0x0010;
    BZ_ENTRY(EBRK_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; move.l d0,d1 ; bne.s round
    bz::open_frame(0, 0x0106);
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    if (cc_ne()) goto round;
    BZ_LABEL(zero_size, 2);  // moveq #-53,d1 ; bra _os9err
    cpu.d[1] = alu_logic<32>(uint32_t(-53));
    return libc::to_os9err();
    // addq.l #1,d1 ; andi.b #$fe,d1 ; move.l chunk_left(a6),d2 ; sub.l d1,d2 ; bcs.s new_chunk
    BZ_LABEL(round, 5);
    cpu.d[1] = alu_add<32>(cpu.d[1], 1);
    set_byte(cpu.d[1], alu_logic<8>(cpu.d[1] & 0xfe));
    cpu.d[2] = alu_logic<32>(guest_rl(bz::static_addr(chunk_left)));
    cpu.d[2] = alu_sub<32>(cpu.d[2], cpu.d[1]);
    if (cc_cs()) goto new_chunk;
    // move.l chunk_next(a6),d0 ; add.l d1,chunk_next(a6) ; sub.l d1,chunk_left(a6) ; bra fill
    BZ_LABEL(from_chunk, 4);
    cpu.d[0] = alu_logic<32>(guest_rl(bz::static_addr(chunk_next)));
    guest_wl(bz::static_addr(chunk_next), alu_add<32>(guest_rl(bz::static_addr(chunk_next)), cpu.d[1]));
    guest_wl(bz::static_addr(chunk_left), alu_sub<32>(guest_rl(bz::static_addr(chunk_left)), cpu.d[1]));
    goto fill;
    BZ_LABEL(new_chunk, 3);  // move.l least_chunk(a6),d0 ; cmp.l d1,d0 ; bhi.s keep_a2
    cpu.d[0] = alu_logic<32>(guest_rl(bz::static_addr(least_chunk)));
    alu_cmp<32>(cpu.d[0], cpu.d[1]);
    if (cc_hi()) goto keep_a2;
    BZ_LABEL(use_size, 1);  // move.l d1,d0
    cpu.d[0] = alu_logic<32>(cpu.d[1]);
    BZ_LABEL(keep_a2, 1);  // movea.l a2,a0
    cpu.a[0] = cpu.a[2];
    BZ_TRAP0(request, 0x28, after_request);  // F$SRqMem
    BZ_LABEL(after_request, 2);              // exg a0,a2 ; bcs _os9err
    std::swap(cpu.a[0], cpu.a[2]);
    if (cc_cs()) return libc::to_os9err();
    // move.l a0,chunk_next(a6) ; move.l d0,chunk_left(a6) ; add.l d0,memory_total(a6) ; bra.s round
    BZ_LABEL(chunk, 4);
    guest_wl(bz::static_addr(chunk_next), alu_logic<32>(cpu.a[0]));
    guest_wl(bz::static_addr(chunk_left), alu_logic<32>(cpu.d[0]));
    guest_wl(bz::static_addr(memory_total), alu_add<32>(guest_rl(bz::static_addr(memory_total)), cpu.d[0]));
    BZ_LOOP(round);
    // D0 = block, D1 = its even byte count. movea.l d0,a0 ; moveq #0,d2 ; lsr.l #2,d1 ; bcc.s fill_count
    BZ_LABEL(fill, 4);
    if (uint64_t(cpu.d[0]) + cpu.d[1] > GUEST_RAM_SIZE) {  // not inside guest memory
        cpu.d[1] = alu_logic<32>(libc::E_NORAM);
        return libc::to_os9err();
    }
    cpu.a[0] = cpu.d[0];
    cpu.d[2] = alu_logic<32>(0);
    cpu.d[1] = op_lsr_l(cpu.d[1], 2);
    if (cc_cc()) goto fill_count;
    BZ_LABEL(fill_word, 2);  // clr.w (a0)+ ; bra.s fill_count
    guest_ww(cpu.a[0], alu_logic<16>(cpu.d[2]));
    cpu.a[0] += 2;
    goto fill_count;
    BZ_LABEL(fill_long, 1);  // move.l d2,(a0)+
    guest_wl(cpu.a[0], alu_logic<32>(cpu.d[2]));
    cpu.a[0] += 4;
    BZ_LABEL(fill_count, 1);  // dbra d1,fill_long
    set_word(cpu.d[1], cpu.d[1] - 1);
    if (uint16_t(cpu.d[1]) != 0xFFFF) BZ_LOOP(fill_long);
    BZ_LABEL(fill_high, 3);  // addq.w #1,d1 ; subq.l #1,d1 ; bcc.s fill_long
    set_word(cpu.d[1], alu_add<16>(cpu.d[1], 1));
    cpu.d[1] = alu_sub<32>(cpu.d[1], 1);
    if (cc_cc()) BZ_LOOP(fill_long);
    BZ_LABEL(fill_done, 2);  // tst.l d0 ; bra _sysret
    alu_tst<32>(cpu.d[0]);
    return libc::to_sysret();
}

// ibrk: D0 = bytes (made even); zero-filled memory from the break above the statics, which
// must stay below the stack's low-water mark (errno -49 otherwise).
#define IBRK_LABELS(X) X(start, 0x11a54a) X(below_stack, 0x11a562) X(take, 0x11a568) X(refuse, 0x11a574)
BZ_ROUTINE(ibrk, "ibrk", IBRK_LABELS) {
    constexpr uint32_t brk = 0x0004, low_mark = 0x0008;
    BZ_ENTRY(IBRK_LABELS);
    // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; move.l d0,d1 ; addq.l #1,d1 ; andi.b #$fe,d1 ; move.l d1,d2 ;
    // add.l brk(a6),d1 ; bcs.s refuse
    BZ_LABEL(start, 8);
    bz::open_frame(0, 0x0106);
    cpu.d[1] = alu_add<32>(alu_logic<32>(cpu.d[0]), 1);
    set_byte(cpu.d[1], alu_logic<8>(cpu.d[1] & 0xfe));
    cpu.d[2] = alu_logic<32>(cpu.d[1]);
    cpu.d[1] = alu_add<32>(cpu.d[1], guest_rl(bz::static_addr(brk)));
    if (cc_cs()) goto refuse;
    BZ_LABEL(below_stack, 2);  // cmp.l low_mark(a6),d1 ; bcc.s refuse
    alu_cmp<32>(cpu.d[1], guest_rl(bz::static_addr(low_mark)));
    if (cc_cc()) goto refuse;
    BZ_LABEL(take, 4);  // move.l brk(a6),d0 ; move.l d1,brk(a6) ; move.l d2,d1 ; bra.s ebrk's fill
    cpu.d[0] = alu_logic<32>(guest_rl(bz::static_addr(brk)));
    guest_wl(bz::static_addr(brk), alu_logic<32>(cpu.d[1]));
    cpu.d[1] = alu_logic<32>(cpu.d[2]);
    return ebrk(0x11a5a6);
    BZ_LABEL(refuse, 2);  // moveq #-49,d1 ; bra _os9err
    cpu.d[1] = alu_logic<32>(uint32_t(-49));
    return libc::to_os9err();
}

// sbrk: D0 = bytes (made even); grows the data area with F$Mem and zero-fills the increment
// below its new end. This kernel answers F$Mem with an end of 0, which the fill refuses.
#define SBRK_LABELS(X) X(start, 0x11a57a) X(grow, 0x11a590) X(after_grow, 0x11a594) X(increment, 0x11a59a)
BZ_ROUTINE(sbrk, "sbrk", SBRK_LABELS) {
    constexpr uint32_t memory_total = 0x0010, data_size = 0x0014;
    BZ_ENTRY(SBRK_LABELS);
    // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; addq.l #1,d0 ; andi.b #$fe,d0 ; move.l d0,d1 ;
    // add.l data_size(a6),d0 ; movea.l a1,a0
    BZ_LABEL(start, 7);
    bz::open_frame(0, 0x0106);
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
    set_byte(cpu.d[0], alu_logic<8>(cpu.d[0] & 0xfe));
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    cpu.d[0] = alu_add<32>(cpu.d[0], guest_rl(bz::static_addr(data_size)));
    cpu.a[0] = cpu.a[1];
    BZ_TRAP0(grow, 0x07, after_grow);  // F$Mem
    BZ_LABEL(after_grow, 2);           // exg a0,a1 ; bcs _os9err
    std::swap(cpu.a[0], cpu.a[1]);
    if (cc_cs()) return libc::to_os9err();
    // move.l d0,data_size(a6) ; add.l d1,memory_total(a6) ; move.l a0,d0 ; sub.l d1,d0  (then the fill)
    BZ_LABEL(increment, 4);
    guest_wl(bz::static_addr(data_size), alu_logic<32>(cpu.d[0]));
    guest_wl(bz::static_addr(memory_total), alu_add<32>(guest_rl(bz::static_addr(memory_total)), cpu.d[1]));
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    cpu.d[0] = alu_sub<32>(cpu.d[0], cpu.d[1]);
    return ebrk(0x11a5a6);
}

BZ_SHARED_ROUTINE_AT(modlink, "modlink", 0x11a496, libc::modlink, libc::game_bind, MODLINK_GAME_OFFSETS)
BZ_SHARED_ROUTINE_AT(munload, "munload", 0x11a4e2, libc::munload, libc::game_bind, MUNLOAD_GAME_OFFSETS)
BZ_SHARED_ROUTINE(_srqmem, "_srqmem", 0x11a5c4, libc::_srqmem, libc::game_bind)
BZ_SHARED_ROUTINE(_srtmem, "_srtmem", 0x11a5de, libc::_srtmem, libc::game_bind)
BZ_SHARED_ROUTINE(srqcmem, "srqcmem", 0x11a7ba, libc::srqcmem, libc::game_bind)
}  // namespace game

namespace bumper {
BZ_SHARED_ROUTINE(modlink, "modlink", 0x0e2a66, libc::modlink, libc::bumper_bind)
BZ_SHARED_ROUTINE(munload, "munload", 0x0e2ab2, libc::munload, libc::bumper_bind)
BZ_SHARED_ROUTINE(_srqmem, "_srqmem", 0x0e2b94, libc::_srqmem, libc::bumper_bind)
BZ_SHARED_ROUTINE(_srtmem, "_srtmem", 0x0e2bae, libc::_srtmem, libc::bumper_bind)
BZ_SHARED_ROUTINE_AT(srqcmem, "srqcmem", 0x0e1918, libc::srqcmem, libc::bumper_bind, SRQCMEM_BUMPER_OFFSETS)
}  // namespace bumper
