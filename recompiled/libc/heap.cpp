// The heap: a raw layer of 8-byte units whose sizes the caller keeps (_lmalloc, _lfree,
// _lcalloc, _lrealloc) and the C layer that puts a header {magic, units} in front of each
// block (malloc, free, calloc, realloc). Free memory is one circular, address-ordered list
// searched next-fit from a rover; the regions got from the system form a second list,
// ordered by decreasing address, that validates blocks and lets whole regions go back.
#include "recompiled/libc/heap.h"

namespace libc {

namespace {
inline uint32_t st(uint32_t o) { return bz::static_addr(o); }
// addq.l #7,dn ; lsr.l #3,dn: a byte count in units.
inline uint32_t to_units(uint32_t bytes) { return op_lsr_l(alu_add<32>(bytes, 7), 3); }
// A request refused before it reaches the arithmetic that would wrap: errno as for a
// request the system cannot grant.
template <class L> inline void refuse_request() {
    guest_wl(st(L::errno_static), E_NORAM);
    cpu.d[0] = alu_logic<32>(0);
}

// A moving _lrealloc that gets no new memory: the old block was given to the free list
// first, so take its range back out of the free node that now holds it, split that node
// around it, and put back the block's first 8 bytes (kept in the frame). The list walk has
// no yield point: the list is bounded by the heap's own memory.
template <class L> void take_back_block(uint32_t block, uint32_t units, uint32_t kept0, uint32_t kept1) {
    uint32_t rover = guest_rl(st(L::rover));
    uint32_t end = block + units * 8;
    uint32_t prev = rover, node = guest_rl(rover);
    for (uint32_t steps = 0;; steps++) {
        uint32_t node_end = node + guest_rl(node + 4) * 8;
        if (node <= block && end <= node_end && node_end > node) break;
        if (node == rover || steps > GUEST_RAM_SIZE / 8) return;  // not on the list: leave it
        prev = node;
        node = guest_rl(node);
    }
    uint32_t node_end = node + guest_rl(node + 4) * 8;
    uint32_t after = guest_rl(node);
    if (node_end > end) {  // the free memory above the block becomes a node of its own
        guest_wl(end, after);
        guest_wl(end + 4, (node_end - end) / 8);
        after = end;
    }
    if (node < block) {  // the free memory below it keeps the node
        guest_wl(node + 4, (block - node) / 8);
        guest_wl(node, after);
        guest_wl(st(L::rover), node);
    } else {
        guest_wl(prev, after);
        guest_wl(st(L::rover), prev);
    }
    guest_wl(block, kept0);
    guest_wl(block + 4, kept1);
}
}  // namespace

// heap_init_params: first use of the heap. The rover goes to the sentinel; the floor
// becomes at least the system's memory block size in units, and both tuning statics start
// at the floor. D0 = the floor.
#define HEAP_INIT_PARAMS_LABELS(X) X(start, 0x00) X(after_getsys, 0x18) X(negative, 0x1c) X(positive, 0x1e) \
    X(raise, 0x26) X(keep, 0x2a)
BZ_SHARED_BODY(heap_init_params, HEAP_INIT_PARAMS_LABELS) {
    BZ_ENTRY(HEAP_INIT_PARAMS_LABELS);
    // link a5,#0 ; movem.l d1/a0,-(a7) ; lea free_head(a6),a0 ; move.l a0,rover(a6) ; moveq #4,d1 ;
    // moveq #$7c,d0 ; bsr _getsys
    BZ_LABEL(start, 7);
    bz::open_frame(0, 0x0102);
    cpu.a[0] = st(L::free_head);
    guest_wl(st(L::rover), alu_logic<32>(cpu.a[0]));
    cpu.d[1] = alu_logic<32>(4);
    cpu.d[0] = alu_logic<32>(0x7c);
    BZ_CALL(L::getsys, L::getsys_pc, after_getsys);
    BZ_LABEL(after_getsys, 2);  // tst.l d0 ; bpl.s positive
    alu_tst<32>(cpu.d[0]);
    if (cc_pl()) goto positive;
    BZ_LABEL(negative, 1);  // addq.l #7,d0
    cpu.d[0] = alu_add<32>(cpu.d[0], 7);
    BZ_LABEL(positive, 3);  // asr.l #3,d0 ; cmp.l floor(a6),d0 ; bls.s keep
    cpu.d[0] = op_asr_l(cpu.d[0], 3);
    alu_cmp<32>(cpu.d[0], guest_rl(st(L::floor)));
    if (cc_ls()) goto keep;
    BZ_LABEL(raise, 1);  // move.l d0,floor(a6)
    guest_wl(st(L::floor), alu_logic<32>(cpu.d[0]));
    // move.l floor(a6),d0 ; move.l d0,freemin(a6) ; move.l d0,mallocmin(a6) ; movem.l (a7)+,d1/a0 ;
    // unlk a5 ; rts
    BZ_LABEL(keep, 6);
    cpu.d[0] = alu_logic<32>(guest_rl(st(L::floor)));
    guest_wl(st(L::freemin), alu_logic<32>(cpu.d[0]));
    guest_wl(st(L::mallocmin), alu_logic<32>(cpu.d[0]));
    bz::close_frame(0x0102);
    BZ_RTS();
}

// _lmalloc: D0 = bytes; a raw block of whole units, or 0. Next fit from the rover: an exact
// fit leaves the list, a larger block gives its tail. A round of the list without a fit
// grows the heap and goes on from where the new memory went.
#define LMALLOC_LABELS(X) X(start, 0x00) X(setup, 0x14) X(ready, 0x18) X(loop, 0x1c) X(fits, 0x24) X(exact, 0x26) \
    X(split, 0x2a) X(found, 0x38) X(too_small, 0x40) X(grow, 0x46) X(after_grow, 0x4c) X(grown, 0x50) \
    X(next, 0x54) X(exit, 0x58)
BZ_SHARED_BODY(_lmalloc, LMALLOC_LABELS) {
    // a0 = the node before p, a1 = p, d1 = units wanted
    BZ_ENTRY(LMALLOC_LABELS);
    // link a5,#0 ; movem.l d1/a0-a1,-(a7) ; move.l d0,d1 ; addq.l #7,d1 ; lsr.l #3,d1 ;
    // tst.l rover(a6) ; bne.s ready
    BZ_LABEL(start, 7);
    bz::open_frame(0, 0x0302);
    if (cpu.d[0] > RAW_SIZE_LIMIT) {  // its unit count would wrap
        refuse_request<L>();
        goto exit;
    }
    cpu.d[1] = to_units(alu_logic<32>(cpu.d[0]));
    alu_tst<32>(guest_rl(st(L::rover)));
    if (cc_ne()) goto ready;
    BZ_LABEL(setup, 1);  // bsr heap_init_params
    BZ_CALL(L::init_params, L::init_params_pc, ready);
    BZ_LABEL(ready, 1);  // movea.l rover(a6),a0
    cpu.a[0] = guest_rl(st(L::rover));
    BZ_LABEL(loop, 3);  // movea.l (a0),a1 ; cmp.l 4(a1),d1 ; bhi.s too_small
    cpu.a[1] = guest_rl(cpu.a[0]);
    alu_cmp<32>(cpu.d[1], guest_rl(cpu.a[1] + 4));
    if (cc_hi()) goto too_small;
    BZ_LABEL(fits, 1);  // bne.s split
    if (cc_ne()) goto split;
    BZ_LABEL(exact, 2);  // move.l (a1),(a0) ; bra.s found
    guest_wl(cpu.a[0], alu_logic<32>(guest_rl(cpu.a[1])));
    goto found;
    // move.l 4(a1),d0 ; sub.l d1,d0 ; move.l d0,4(a1) ; lsl.l #3,d0 ; adda.l d0,a1
    BZ_LABEL(split, 5);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[1] + 4));
    cpu.d[0] = alu_sub<32>(cpu.d[0], cpu.d[1]);
    guest_wl(cpu.a[1] + 4, alu_logic<32>(cpu.d[0]));
    cpu.d[0] = op_lsl_l(cpu.d[0], 3);
    cpu.a[1] += cpu.d[0];
    BZ_LABEL(found, 3);  // move.l a0,rover(a6) ; move.l a1,d0 ; bra.s exit
    guest_wl(st(L::rover), alu_logic<32>(cpu.a[0]));
    cpu.d[0] = alu_logic<32>(cpu.a[1]);
    goto exit;
    BZ_LABEL(too_small, 2);  // cmpa.l rover(a6),a1 ; bne.s next
    alu_cmp<32>(cpu.a[1], guest_rl(st(L::rover)));
    if (cc_ne()) goto next;
    BZ_LABEL(grow, 2);  // move.l d1,d0 ; bsr heap_grow
    cpu.d[0] = alu_logic<32>(cpu.d[1]);
    BZ_CALL(L::grow, L::grow_pc, after_grow);
    BZ_LABEL(after_grow, 2);  // tst.l d0 ; beq.s exit
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto exit;
    BZ_LABEL(grown, 2);  // movea.l d0,a0 ; bra.s loop
    cpu.a[0] = cpu.d[0];
    BZ_LOOP(loop);
    BZ_LABEL(next, 2);  // movea.l a1,a0 ; bra.s loop
    cpu.a[0] = cpu.a[1];
    BZ_LOOP(loop);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/a0-a1 ; unlk a5 ; rts
    bz::close_frame(0x0302);
    BZ_RTS();
}

// heap_grow: D0 = units wanted. One region of at least that many units plus its header (and
// at least _mallocmin) from the system; its body goes to the free list. D0 = the rover, or 0.
#define HEAP_GROW_LABELS(X) X(start, 0x00) X(minimum, 0x10) X(have, 0x14) X(after_request, 0x1a) X(fail, 0x22) \
    X(got, 0x26) X(after_add, 0x36) X(after_insert, 0x44) X(exit, 0x48)
BZ_SHARED_BODY(heap_grow, HEAP_GROW_LABELS) {
    BZ_ENTRY(HEAP_GROW_LABELS);
    BZ_LABEL(start, 5);  // link a5,#0 ; movem.l d1/a0,-(a7) ; addq.l #1,d0 ; cmp.l mallocmin(a6),d0 ; bcc.s have
    bz::open_frame(0, 0x0102);
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
    alu_cmp<32>(cpu.d[0], guest_rl(st(L::mallocmin)));
    if (cc_cc()) goto have;
    BZ_LABEL(minimum, 1);  // move.l mallocmin(a6),d0
    cpu.d[0] = alu_logic<32>(guest_rl(st(L::mallocmin)));
    BZ_LABEL(have, 2);  // lsl.l #3,d0 ; bsr _srqmem
    cpu.d[0] = op_lsl_l(cpu.d[0], 3);
    BZ_CALL(L::srqmem, L::srqmem_pc, after_request);
    BZ_LABEL(after_request, 2);  // cmpi.l #-1,d0 ; bne.s got
    alu_cmp<32>(cpu.d[0], 0xFFFFFFFFu);
    if (cc_ne()) goto got;
    BZ_LABEL(fail, 2);  // moveq #0,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0);
    goto exit;
    // movea.l d0,a0 ; move.l granted(a6),d1 ; lsr.l #3,d1 ; move.l d1,4(a0) ; bsr heap_add_block
    BZ_LABEL(got, 5);
    cpu.a[0] = cpu.d[0];
    cpu.d[1] = alu_logic<32>(guest_rl(st(L::granted)));
    cpu.d[1] = op_lsr_l(cpu.d[1], 3);
    guest_wl(cpu.a[0] + 4, alu_logic<32>(cpu.d[1]));
    BZ_CALL(L::add_block, L::add_block_pc, after_add);
    // move.l a0,d0 ; addq.l #8,d0 ; move.l granted(a6),d1 ; subq.l #8,d1 ; bsr heap_insert_free
    BZ_LABEL(after_add, 5);
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    cpu.d[0] = alu_add<32>(cpu.d[0], 8);
    cpu.d[1] = alu_logic<32>(guest_rl(st(L::granted)));
    cpu.d[1] = alu_sub<32>(cpu.d[1], 8);
    BZ_CALL(L::insert_free, L::insert_free_pc, after_insert);
    BZ_LABEL(after_insert, 1);  // move.l rover(a6),d0
    cpu.d[0] = alu_logic<32>(guest_rl(st(L::rover)));
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/a0 ; unlk a5 ; rts
    bz::close_frame(0x0102);
    BZ_RTS();
}

// heap_add_block: D0 = a new region whose size word is set. Into the region list by
// decreasing address, merged with a region it adjoins above or below; a header that a merge
// absorbs becomes free memory.
#define HEAP_ADD_BLOCK_LABELS(X) X(start, 0x00) X(loop, 0x12) X(merge_up, 0x1e) X(give_up, 0x2a) X(after_up, 0x32) \
    X(not_up, 0x34) X(merge_down, 0x40) X(give_down, 0x48) X(after_down, 0x50) X(not_down, 0x52) X(insert, 0x56) \
    X(next, 0x5c) X(test, 0x60) X(append, 0x64) X(done, 0x68)
BZ_SHARED_BODY(heap_add_block, HEAP_ADD_BLOCK_LABELS) {
    // a0 = r, a1 = the link before q, a2 = q
    BZ_ENTRY(HEAP_ADD_BLOCK_LABELS);
    // link a5,#0 ; movem.l d0-d2/a0-a2,-(a7) ; movea.l d0,a0 ; lea region_head(a6),a1 ; movea.l (a1),a2 ;
    // bra.s test
    BZ_LABEL(start, 6);
    bz::open_frame(0, 0x0707);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = st(L::region_head);
    cpu.a[2] = guest_rl(cpu.a[1]);
    goto test;
    BZ_LABEL(loop, 5);  // move.l 4(a0),d1 ; lsl.l #3,d1 ; add.l a0,d1 ; cmp.l a2,d1 ; bne.s not_up
    cpu.d[1] = op_lsl_l(alu_logic<32>(guest_rl(cpu.a[0] + 4)), 3);
    cpu.d[1] = alu_add<32>(cpu.d[1], cpu.a[0]);
    alu_cmp<32>(cpu.d[1], cpu.a[2]);
    if (cc_ne()) goto not_up;
    BZ_LABEL(merge_up, 4);  // move.l a0,(a1) ; move.l (a2),(a0) ; move.l 4(a2),d1 ; add.l d1,4(a0)
    guest_wl(cpu.a[1], alu_logic<32>(cpu.a[0]));
    guest_wl(cpu.a[0], alu_logic<32>(guest_rl(cpu.a[2])));
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[2] + 4));
    guest_wl(cpu.a[0] + 4, alu_add<32>(guest_rl(cpu.a[0] + 4), cpu.d[1]));
    BZ_LABEL(give_up, 3);  // move.l a2,d0 ; moveq #8,d1 ; bsr heap_insert_free
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    cpu.d[1] = alu_logic<32>(8);
    BZ_CALL(L::insert_free, L::insert_free_pc, after_up);
    BZ_LABEL(after_up, 1);  // bra.s done
    goto done;
    BZ_LABEL(not_up, 5);  // move.l 4(a2),d1 ; lsl.l #3,d1 ; add.l a2,d1 ; cmp.l a0,d1 ; bne.s not_down
    cpu.d[1] = op_lsl_l(alu_logic<32>(guest_rl(cpu.a[2] + 4)), 3);
    cpu.d[1] = alu_add<32>(cpu.d[1], cpu.a[2]);
    alu_cmp<32>(cpu.d[1], cpu.a[0]);
    if (cc_ne()) goto not_down;
    BZ_LABEL(merge_down, 2);  // move.l 4(a0),d1 ; add.l d1,4(a2)
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[0] + 4));
    guest_wl(cpu.a[2] + 4, alu_add<32>(guest_rl(cpu.a[2] + 4), cpu.d[1]));
    BZ_LABEL(give_down, 3);  // move.l a0,d0 ; moveq #8,d1 ; bsr heap_insert_free
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    cpu.d[1] = alu_logic<32>(8);
    BZ_CALL(L::insert_free, L::insert_free_pc, after_down);
    BZ_LABEL(after_down, 1);  // bra.s done
    goto done;
    BZ_LABEL(not_down, 2);  // cmpa.l a0,a2 ; bcc.s next
    alu_cmp<32>(cpu.a[2], cpu.a[0]);
    if (cc_cc()) goto next;
    BZ_LABEL(insert, 3);  // move.l a0,(a1) ; move.l a2,(a0) ; bra.s done
    guest_wl(cpu.a[1], alu_logic<32>(cpu.a[0]));
    guest_wl(cpu.a[0], alu_logic<32>(cpu.a[2]));
    goto done;
    BZ_LABEL(next, 2);  // movea.l a2,a1 ; movea.l (a2),a2
    cpu.a[1] = cpu.a[2];
    cpu.a[2] = guest_rl(cpu.a[2]);
    BZ_LABEL(test, 2);  // move.l a2,d1 ; bne.s loop
    cpu.d[1] = alu_logic<32>(cpu.a[2]);
    if (cc_ne()) BZ_LOOP(loop);
    BZ_LABEL(append, 2);  // move.l a0,(a1) ; clr.l (a0)
    guest_wl(cpu.a[1], alu_logic<32>(cpu.a[0]));
    guest_wl(cpu.a[0], alu_logic<32>(0));
    BZ_LABEL(done, 3);  // movem.l (a7)+,d0-d2/a0-a2 ; unlk a5 ; rts
    bz::close_frame(0x0707);
    BZ_RTS();
}

// Both free-list walks find a block's place the same way: stop at p when p < block < p.next,
// or at the wrap node (p >= p.next) when block lies above it or below p.next. a0 = block,
// a1 = p, a2 = p.next; the caller's BZ_LOOP goes round again.
#define FREE_PLACE_SEARCH(place_label)                                                              \
    BZ_LABEL(search, 3); /* movea.l (a1),a2 ; cmpa.l a1,a0 ; bls.s below_p */                       \
    cpu.a[2] = guest_rl(cpu.a[1]);                                                                  \
    alu_cmp<32>(cpu.a[0], cpu.a[1]);                                                                \
    if (cc_ls()) goto below_p;                                                                      \
    BZ_LABEL(above_p, 2); /* cmpa.l a2,a0 ; bcs.s place */                                          \
    alu_cmp<32>(cpu.a[0], cpu.a[2]);                                                                \
    if (cc_cs()) goto place_label;                                                                  \
    BZ_LABEL(above_wrap, 3); /* cmpa.l a2,a1 ; bcc.s place ; bra.s advance */                       \
    alu_cmp<32>(cpu.a[1], cpu.a[2]);                                                                \
    if (cc_cc()) goto place_label;                                                                  \
    goto advance;                                                                                   \
    BZ_LABEL(below_p, 2); /* cmpa.l a2,a1 ; bcs.s advance */                                        \
    alu_cmp<32>(cpu.a[1], cpu.a[2]);                                                                \
    if (cc_cs()) goto advance;                                                                      \
    BZ_LABEL(below_wrap, 2); /* cmpa.l a2,a0 ; bcs.s place */                                       \
    alu_cmp<32>(cpu.a[0], cpu.a[2]);                                                                \
    if (cc_cs()) goto place_label;                                                                  \
    BZ_LABEL(advance, 2); /* movea.l a2,a1 ; bra.s search */                                        \
    cpu.a[1] = cpu.a[2];                                                                            \
    BZ_LOOP(search)

// heap_insert_free: D0 = block, D1 = bytes. Into the free list with its neighbours joined;
// the rover goes to the node before it. D0 = the resulting free block when it is at least
// _freemin - 1 units, else 0.
#define HEAP_INSERT_FREE_LABELS(X) X(start, 0x00) X(search, 0x12) X(above_p, 0x18) X(above_wrap, 0x1c) \
    X(below_p, 0x22) X(below_wrap, 0x26) X(advance, 0x2a) X(place, 0x2e) X(join_above, 0x38) \
    X(no_join_above, 0x46) X(join_below, 0x4c) X(merge_below, 0x58) X(link_in, 0x66) X(set_rover, 0x68) \
    X(result, 0x78) X(too_small, 0x7c) X(exit, 0x7e)
BZ_SHARED_BODY(heap_insert_free, HEAP_INSERT_FREE_LABELS) {
    // a0 = block, a1 = p, a2 = p.next, d1 = units
    BZ_ENTRY(HEAP_INSERT_FREE_LABELS);
    // link a5,#0 ; movem.l d1-d2/a0-a2,-(a7) ; movea.l d0,a0 ; addq.l #7,d1 ; lsr.l #3,d1 ;
    // movea.l rover(a6),a1
    BZ_LABEL(start, 6);
    bz::open_frame(0, 0x0706);
    cpu.a[0] = cpu.d[0];
    cpu.d[1] = to_units(cpu.d[1]);
    cpu.a[1] = guest_rl(st(L::rover));
    FREE_PLACE_SEARCH(place);
    BZ_LABEL(place, 5);  // move.l d1,d2 ; lsl.l #3,d2 ; add.l a0,d2 ; cmp.l a2,d2 ; bne.s no_join_above
    cpu.d[2] = op_lsl_l(alu_logic<32>(cpu.d[1]), 3);
    cpu.d[2] = alu_add<32>(cpu.d[2], cpu.a[0]);
    alu_cmp<32>(cpu.d[2], cpu.a[2]);
    if (cc_ne()) goto no_join_above;
    // move.l 4(a2),d2 ; add.l d1,d2 ; move.l d2,4(a0) ; move.l (a2),(a0) ; bra.s join_below
    BZ_LABEL(join_above, 5);
    cpu.d[2] = alu_logic<32>(guest_rl(cpu.a[2] + 4));
    cpu.d[2] = alu_add<32>(cpu.d[2], cpu.d[1]);
    guest_wl(cpu.a[0] + 4, alu_logic<32>(cpu.d[2]));
    guest_wl(cpu.a[0], alu_logic<32>(guest_rl(cpu.a[2])));
    goto join_below;
    BZ_LABEL(no_join_above, 2);  // move.l d1,4(a0) ; move.l a2,(a0)
    guest_wl(cpu.a[0] + 4, alu_logic<32>(cpu.d[1]));
    guest_wl(cpu.a[0], alu_logic<32>(cpu.a[2]));
    BZ_LABEL(join_below, 5);  // move.l 4(a1),d2 ; lsl.l #3,d2 ; add.l a1,d2 ; cmp.l a0,d2 ; bne.s link_in
    cpu.d[2] = op_lsl_l(alu_logic<32>(guest_rl(cpu.a[1] + 4)), 3);
    cpu.d[2] = alu_add<32>(cpu.d[2], cpu.a[1]);
    alu_cmp<32>(cpu.d[2], cpu.a[0]);
    if (cc_ne()) goto link_in;
    // move.l 4(a0),d2 ; add.l d2,4(a1) ; move.l (a0),(a1) ; movea.l a1,a0 ; bra.s set_rover
    BZ_LABEL(merge_below, 5);
    cpu.d[2] = alu_logic<32>(guest_rl(cpu.a[0] + 4));
    guest_wl(cpu.a[1] + 4, alu_add<32>(guest_rl(cpu.a[1] + 4), cpu.d[2]));
    guest_wl(cpu.a[1], alu_logic<32>(guest_rl(cpu.a[0])));
    cpu.a[0] = cpu.a[1];
    goto set_rover;
    BZ_LABEL(link_in, 1);  // move.l a0,(a1)
    guest_wl(cpu.a[1], alu_logic<32>(cpu.a[0]));
    // move.l a1,rover(a6) ; move.l freemin(a6),d2 ; subq.l #1,d2 ; cmp.l 4(a0),d2 ; bhi.s too_small
    BZ_LABEL(set_rover, 5);
    guest_wl(st(L::rover), alu_logic<32>(cpu.a[1]));
    cpu.d[2] = alu_logic<32>(guest_rl(st(L::freemin)));
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    alu_cmp<32>(cpu.d[2], guest_rl(cpu.a[0] + 4));
    if (cc_hi()) goto too_small;
    BZ_LABEL(result, 2);  // move.l a0,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    goto exit;
    BZ_LABEL(too_small, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1-d2/a0-a2 ; unlk a5 ; rts
    bz::close_frame(0x0706);
    BZ_RTS();
}

// heap_check_block (the intro's heap_in_region): D0 = block, D1 = bytes. 1 when the range,
// rounded up to units, lies inside one region (above its start, ending at or before its
// end); 0 before the heap is set up and for a null or odd block.
#define HEAP_CHECK_BLOCK_LABELS(X) X(start, 0x00) X(nonnull, 0x0e) X(even, 0x12) X(range, 0x18) X(loop, 0x2a) \
    X(inside, 0x2e) X(next, 0x3a) X(test, 0x3c) X(no, 0x40) X(yes, 0x44) X(exit, 0x46)
BZ_SHARED_BODY(heap_check_block, HEAP_CHECK_BLOCK_LABELS) {
    // a0 = block, d1 = its end, a1 = the region
    BZ_ENTRY(HEAP_CHECK_BLOCK_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d1/a0-a1,-(a7) ; tst.l rover(a6) ; beq.s no
    bz::open_frame(0, 0x0302);
    alu_tst<32>(guest_rl(st(L::rover)));
    if (cc_eq()) goto no;
    BZ_LABEL(nonnull, 2);  // tst.l d0 ; beq.s no
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto no;
    BZ_LABEL(even, 2);  // btst #0,d0 ; bne.s no
    cpu.z = !(cpu.d[0] & 1);
    if (cc_ne()) goto no;
    // movea.l d0,a0 ; addq.l #7,d1 ; andi.l #-8,d1 ; add.l d0,d1 ; movea.l region_head(a6),a1 ; bra.s test
    BZ_LABEL(range, 6);
    cpu.a[0] = cpu.d[0];
    cpu.d[1] = alu_add<32>(cpu.d[1], 7);
    cpu.d[1] = alu_logic<32>(cpu.d[1] & ~7u);
    cpu.d[1] = alu_add<32>(cpu.d[1], cpu.d[0]);
    cpu.a[1] = guest_rl(st(L::region_head));
    goto test;
    BZ_LABEL(loop, 2);  // cmpa.l a0,a1 ; bcc.s next
    alu_cmp<32>(cpu.a[1], cpu.a[0]);
    if (cc_cc()) goto next;
    BZ_LABEL(inside, 5);  // move.l 4(a1),d0 ; lsl.l #3,d0 ; add.l a1,d0 ; cmp.l d1,d0 ; bcc.s yes
    cpu.d[0] = op_lsl_l(alu_logic<32>(guest_rl(cpu.a[1] + 4)), 3);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.a[1]);
    alu_cmp<32>(cpu.d[0], cpu.d[1]);
    if (cc_cc()) goto yes;
    BZ_LABEL(next, 1);  // movea.l (a1),a1
    cpu.a[1] = guest_rl(cpu.a[1]);
    BZ_LABEL(test, 2);  // move.l a1,d0 ; bne.s loop
    cpu.d[0] = alu_logic<32>(cpu.a[1]);
    if (cc_ne()) BZ_LOOP(loop);
    BZ_LABEL(no, 2);  // moveq #0,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0);
    goto exit;
    BZ_LABEL(yes, 1);  // moveq #1,d0
    cpu.d[0] = alu_logic<32>(1);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/a0-a1 ; unlk a5 ; rts
    bz::close_frame(0x0302);
    BZ_RTS();
}

// heap_release_blocks: D0 = a free block. When it is the whole body of its region (the
// region's size word is its units + 1) and that region is on the list, the region leaves
// the region list, the block leaves the free list, and the region goes back to the system.
#define HEAP_RELEASE_BLOCKS_LABELS(X) X(start, 0x00) X(find_region, 0x16) X(region_loop, 0x1e) \
    X(region_cmp, 0x22) X(region_next, 0x26) X(unlink_region, 0x2a) X(free_loop, 0x30) X(free_next, 0x34) \
    X(found_pred, 0x38) X(move_rover, 0x3e) X(unlink_free, 0x42) X(give_back, 0x44) X(exit, 0x50)
BZ_SHARED_BODY(heap_release_blocks, HEAP_RELEASE_BLOCKS_LABELS) {
    // a0 = f, a2 = its region, a1 = the link before it (then f's free-list predecessor)
    BZ_ENTRY(HEAP_RELEASE_BLOCKS_LABELS);
    // link a5,#0 ; movem.l d0-d2/a0-a2,-(a7) ; movea.l d0,a0 ; move.l 4(a0),d1 ; addq.l #1,d1 ;
    // cmp.l -4(a0),d1 ; bne.s exit
    BZ_LABEL(start, 7);
    bz::open_frame(0, 0x0707);
    cpu.a[0] = cpu.d[0];
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[0] + 4));
    cpu.d[1] = alu_add<32>(cpu.d[1], 1);
    alu_cmp<32>(cpu.d[1], guest_rl(cpu.a[0] - 4));
    if (cc_ne()) goto exit;
    BZ_LABEL(find_region, 2);  // lea -8(a0),a2 ; lea region_head(a6),a1
    cpu.a[2] = cpu.a[0] - 8;
    cpu.a[1] = st(L::region_head);
    BZ_LABEL(region_loop, 2);  // move.l (a1),d2 ; beq.s exit
    cpu.d[2] = alu_logic<32>(guest_rl(cpu.a[1]));
    if (cc_eq()) goto exit;
    BZ_LABEL(region_cmp, 2);  // cmpa.l d2,a2 ; beq.s unlink_region
    alu_cmp<32>(cpu.a[2], cpu.d[2]);
    if (cc_eq()) goto unlink_region;
    BZ_LABEL(region_next, 2);  // movea.l d2,a1 ; bra.s region_loop
    cpu.a[1] = cpu.d[2];
    BZ_LOOP(region_loop);
    BZ_LABEL(unlink_region, 2);  // move.l (a2),(a1) ; movea.l rover(a6),a1
    guest_wl(cpu.a[1], alu_logic<32>(guest_rl(cpu.a[2])));
    cpu.a[1] = guest_rl(st(L::rover));
    BZ_LABEL(free_loop, 2);  // cmpa.l (a1),a0 ; beq.s found_pred
    alu_cmp<32>(cpu.a[0], guest_rl(cpu.a[1]));
    if (cc_eq()) goto found_pred;
    BZ_LABEL(free_next, 2);  // movea.l (a1),a1 ; bra.s free_loop
    cpu.a[1] = guest_rl(cpu.a[1]);
    BZ_LOOP(free_loop);
    BZ_LABEL(found_pred, 2);  // cmpa.l rover(a6),a0 ; bne.s unlink_free
    alu_cmp<32>(cpu.a[0], guest_rl(st(L::rover)));
    if (cc_ne()) goto unlink_free;
    BZ_LABEL(move_rover, 1);  // move.l a1,rover(a6)
    guest_wl(st(L::rover), alu_logic<32>(cpu.a[1]));
    BZ_LABEL(unlink_free, 1);  // move.l (a0),(a1)
    guest_wl(cpu.a[1], alu_logic<32>(guest_rl(cpu.a[0])));
    BZ_LABEL(give_back, 4);  // move.l 4(a2),d0 ; lsl.l #3,d0 ; move.l a2,d1 ; bsr _srtmem
    cpu.d[0] = op_lsl_l(alu_logic<32>(guest_rl(cpu.a[2] + 4)), 3);
    cpu.d[1] = alu_logic<32>(cpu.a[2]);
    BZ_CALL(L::srtmem, L::srtmem_pc, exit);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d0-d2/a0-a2 ; unlk a5 ; rts
    bz::close_frame(0x0707);
    BZ_RTS();
}

// _lfree: D0 = raw block, D1 = its bytes. Ignored unless it lies inside one region; a free
// block that results large enough may give its whole region back.
#define LFREE_LABELS(X) X(start, 0x00) X(after_check, 0x0e) X(insert, 0x12) X(after_insert, 0x18) X(release, 0x1c) \
    X(exit, 0x20)
BZ_SHARED_BODY(_lfree, LFREE_LABELS) {
    BZ_ENTRY(LFREE_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d1/a0,-(a7) ; movea.l d0,a0 ; bsr heap_check_block
    bz::open_frame(0, 0x0102);
    cpu.a[0] = cpu.d[0];
    BZ_CALL(L::check_block, L::check_block_pc, after_check);
    BZ_LABEL(after_check, 2);  // tst.l d0 ; beq.s exit
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto exit;
    BZ_LABEL(insert, 2);  // move.l a0,d0 ; bsr heap_insert_free
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL(L::insert_free, L::insert_free_pc, after_insert);
    BZ_LABEL(after_insert, 2);  // tst.l d0 ; beq.s exit
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto exit;
    BZ_LABEL(release, 1);  // bsr heap_release_blocks
    BZ_CALL(L::release, L::release_pc, exit);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/a0 ; unlk a5 ; rts
    bz::close_frame(0x0102);
    BZ_RTS();
}

// malloc: D0 = bytes; a block behind its header {magic, units}, or 0 (also for 0 bytes).
#define MALLOC_LABELS(X) X(start, 0x00) X(zero, 0x0c) X(nonzero, 0x0e) X(after_lmalloc, 0x18) X(header, 0x1c) \
    X(mark, 0x22) X(exit, 0x2e)
BZ_SHARED_BODY(malloc, MALLOC_LABELS) {
    BZ_ENTRY(MALLOC_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d1/a0,-(a7) ; tst.l d0 ; bne.s nonzero
    bz::open_frame(0, 0x0102);
    alu_tst<32>(cpu.d[0]);
    if (cc_ne()) goto nonzero;
    BZ_LABEL(zero, 1);  // bra.s exit
    goto exit;
    BZ_LABEL(nonzero, 4);  // move.l d0,d1 ; addq.l #8,d1 ; move.l d1,d0 ; bsr _lmalloc
    if (cpu.d[0] > C_SIZE_LIMIT) {  // the size with its header would wrap
        refuse_request<L>();
        goto exit;
    }
    cpu.d[1] = alu_add<32>(alu_logic<32>(cpu.d[0]), 8);
    cpu.d[0] = alu_logic<32>(cpu.d[1]);
    BZ_CALL(L::lmalloc, L::lmalloc_pc, after_lmalloc);
    BZ_LABEL(after_lmalloc, 2);  // tst.l d0 ; beq.s exit
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto exit;
    BZ_LABEL(header, 3);  // movea.l d0,a0 ; addq.l #7,d1 ; lsr.l #3,d1
    cpu.a[0] = cpu.d[0];
    cpu.d[1] = to_units(cpu.d[1]);
    BZ_LABEL(mark, 3);  // move.l d1,4(a0) ; move.l #$8765abcd,(a0) ; addq.l #8,d0
    guest_wl(cpu.a[0] + 4, alu_logic<32>(cpu.d[1]));
    guest_wl(cpu.a[0], alu_logic<32>(HEAP_MAGIC));
    cpu.d[0] = alu_add<32>(cpu.d[0], 8);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/a0 ; unlk a5 ; rts
    bz::close_frame(0x0102);
    BZ_RTS();
}

// free: D0 = a pointer from malloc, calloc or realloc. Null, odd or unmarked pointers are
// ignored (a block already freed has lost its mark to the free list).
#define FREE_LABELS(X) X(start, 0x00) X(odd, 0x0c) X(magic, 0x12) X(call, 0x1e) X(exit, 0x2a)
BZ_SHARED_BODY(free, FREE_LABELS) {
    BZ_ENTRY(FREE_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d1/a0,-(a7) ; tst.l d0 ; beq.s exit
    bz::open_frame(0, 0x0102);
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto exit;
    BZ_LABEL(odd, 2);  // btst #0,d0 ; bne.s exit
    cpu.z = !(cpu.d[0] & 1);
    if (cc_ne()) goto exit;
    BZ_LABEL(magic, 3);  // movea.l d0,a0 ; cmpi.l #$8765abcd,-8(a0) ; bne.s exit
    cpu.a[0] = cpu.d[0];
    alu_cmp<32>(guest_rl(cpu.a[0] - 8), HEAP_MAGIC);
    if (cc_ne()) goto exit;
    BZ_LABEL(call, 4);  // move.l -4(a0),d1 ; lsl.l #3,d1 ; subq.l #8,d0 ; bsr _lfree
    cpu.d[1] = op_lsl_l(alu_logic<32>(guest_rl(cpu.a[0] - 4)), 3);
    cpu.d[0] = alu_sub<32>(cpu.d[0], 8);
    BZ_CALL(L::lfree, L::lfree_pc, exit);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/a0 ; unlk a5 ; rts
    bz::close_frame(0x0102);
    BZ_RTS();
}

// _lcalloc: D0 = count, D1 = element size; a zero-filled raw block, or 0. A product that
// does not fit in 32 bits is refused like a request the system cannot grant.
#define LCALLOC_LABELS(X) X(start, 0x00) X(after_mul, 0x0a) X(after_lmalloc, 0x10) X(fill, 0x14) \
    X(after_memset, 0x1c) X(exit, 0x1e)
BZ_SHARED_BODY(_lcalloc, LCALLOC_LABELS) {
    BZ_ENTRY(LCALLOC_LABELS);
    BZ_LABEL(start, 3);  // link a5,#0 ; move.l d2,-(a7) ; bsr _T$LMul
    bz::link(5, 0);
    guest_push32(cpu.d[2]);
    BZ_CALL(L::lmul, L::lmul_pc, after_mul);
    BZ_LABEL(after_mul, 2);  // move.l d0,d2 ; bsr _lmalloc
    if (cpu.d[1] != 0) {  // the high half of the product
        refuse_request<L>();
        goto exit;
    }
    cpu.d[2] = alu_logic<32>(cpu.d[0]);
    BZ_CALL(L::lmalloc, L::lmalloc_pc, after_lmalloc);
    BZ_LABEL(after_lmalloc, 2);  // tst.l d0 ; beq.s exit
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto exit;
    BZ_LABEL(fill, 3);  // move.l d2,-(a7) ; moveq #0,d1 ; bsr memset
    guest_push32(cpu.d[2]);
    cpu.d[1] = alu_logic<32>(0);
    BZ_CALL(L::memset, L::memset_pc, after_memset);
    BZ_LABEL(after_memset, 1);  // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(exit, 3);  // move.l (a7)+,d2 ; unlk a5 ; rts
    cpu.d[2] = guest_pop32();
    bz::unlk(5);
    BZ_RTS();
}

// calloc: D0 = count, D1 = element size; a zero-filled C block, or 0. D1 is not kept.
#define CALLOC_LABELS(X) X(start, 0x00) X(after_mul, 0x0c) X(after_lcalloc, 0x16) X(header, 0x1a) X(exit, 0x2e)
BZ_SHARED_BODY(calloc, CALLOC_LABELS) {
    // d2 = the product
    BZ_ENTRY(CALLOC_LABELS);
    BZ_LABEL(start, 3);  // link a5,#0 ; movem.l d2/a0,-(a7) ; bsr _T$LMul
    bz::open_frame(0, 0x0104);
    BZ_CALL(L::lmul, L::lmul_pc, after_mul);
    BZ_LABEL(after_mul, 4);  // move.l d0,d2 ; addq.l #8,d0 ; moveq #1,d1 ; bsr _lcalloc
    if (cpu.d[1] != 0 || cpu.d[0] > C_SIZE_LIMIT) {  // the product, or it with its header, would wrap
        refuse_request<L>();
        goto exit;
    }
    cpu.d[2] = alu_logic<32>(cpu.d[0]);
    cpu.d[0] = alu_add<32>(cpu.d[0], 8);
    cpu.d[1] = alu_logic<32>(1);
    BZ_CALL(L::lcalloc, L::lcalloc_pc, after_lcalloc);
    BZ_LABEL(after_lcalloc, 2);  // tst.l d0 ; beq.s exit
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto exit;
    // movea.l d0,a0 ; moveq #15,d1 ; add.l d2,d1 ; lsr.l #3,d1 ; move.l d1,4(a0) ; move.l #$8765abcd,(a0) ;
    // addq.l #8,d0
    BZ_LABEL(header, 7);
    cpu.a[0] = cpu.d[0];
    cpu.d[1] = alu_add<32>(15, cpu.d[2]);
    cpu.d[1] = op_lsr_l(cpu.d[1], 3);
    guest_wl(cpu.a[0] + 4, alu_logic<32>(cpu.d[1]));
    guest_wl(cpu.a[0], alu_logic<32>(HEAP_MAGIC));
    cpu.d[0] = alu_add<32>(cpu.d[0], 8);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d2/a0 ; unlk a5 ; rts
    bz::close_frame(0x0104);
    BZ_RTS();
}

// _lrealloc: D0 = raw block, D1 = new bytes, stacked old bytes. Shrinks in place, grows
// into the free block right behind it when that is large enough, and otherwise moves: the
// old block joins the free list first so that the new one may overlap it. A move that gets
// no memory takes the old block back out of the free list with its first 8 bytes restored
// and returns 0, so the caller keeps the block and its data.
#define LREALLOC_LABELS(X) X(start, 0x00) X(null, 0x10) X(after_null_malloc, 0x16) X(nonnull, 0x1a) X(zero, 0x1e) \
    X(after_zero_free, 0x28) X(nonzero, 0x2e) X(after_check, 0x38) X(valid, 0x3e) X(shrink, 0x58) \
    X(after_shrink_free, 0x64) X(not_shrink, 0x6a) X(same, 0x6c) X(grow, 0x72) X(search, 0x76) X(above_p, 0x7c) \
    X(above_wrap, 0x80) X(below_p, 0x86) X(below_wrap, 0x8a) X(advance, 0x8e) X(found, 0x92) X(check_room, 0x9e) \
    X(in_place, 0xac) X(exact, 0xae) X(remainder, 0xb2) X(in_place_done, 0xc8) X(move, 0xd2) X(after_insert, 0xe6) \
    X(after_malloc, 0xee) X(no_memory, 0xf2) X(release_old, 0xf6) X(fail, 0xfc) X(got_new, 0x102) \
    X(after_copy, 0x122) X(check_overlap, 0x128) X(overlap_end, 0x12c) X(release_new, 0x138) X(done_move, 0x13e) \
    X(exit, 0x140)
BZ_SHARED_BODY(_lrealloc, LREALLOC_LABELS) {
    // a0 = block, d2 = new bytes, -4(a5) = new units, -8(a5) = old units, -16(a5) = the block's
    // first 8 bytes, a1 = p, a2 = p.next (then the new block), d3 = the freed old block or 0
    BZ_ENTRY(LREALLOC_LABELS);
    // link a5,#-16 ; movem.l d1-d3/a0-a3,-(a7) ; movea.l d0,a0 ; move.l d1,d2 ; tst.l d0 ; bne.s nonnull
    BZ_LABEL(start, 6);
    bz::open_frame(16, 0x0f0e);
    cpu.a[0] = cpu.d[0];
    cpu.d[2] = alu_logic<32>(cpu.d[1]);
    alu_tst<32>(cpu.d[0]);
    if (cc_ne()) goto nonnull;
    BZ_LABEL(null, 2);  // move.l d2,d0 ; bsr _lmalloc
    cpu.d[0] = alu_logic<32>(cpu.d[2]);
    BZ_CALL(L::lmalloc, L::lmalloc_pc, after_null_malloc);
    BZ_LABEL(after_null_malloc, 1);  // bra.w exit
    goto exit;
    BZ_LABEL(nonnull, 2);  // tst.l d2 ; bne.s nonzero
    alu_tst<32>(cpu.d[2]);
    if (cc_ne()) goto nonzero;
    BZ_LABEL(zero, 3);  // move.l 8(a5),d1 ; move.l a0,d0 ; bsr _lfree
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL(L::lfree, L::lfree_pc, after_zero_free);
    BZ_LABEL(after_zero_free, 2);  // moveq #0,d0 ; bra.w exit
    cpu.d[0] = alu_logic<32>(0);
    goto exit;
    BZ_LABEL(nonzero, 3);  // move.l 8(a5),d1 ; move.l a0,d0 ; bsr heap_check_block
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL(L::check_block, L::check_block_pc, after_check);
    BZ_LABEL(after_check, 2);  // tst.l d0 ; beq.w exit
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto exit;
    // move.l d2,d0 ; addq.l #7,d0 ; lsr.l #3,d0 ; move.l d0,-4(a5) ; move.l 8(a5),d1 ; addq.l #7,d1 ;
    // lsr.l #3,d1 ; move.l d1,-8(a5) ; cmp.l d0,d1 ; bls.s not_shrink
    BZ_LABEL(valid, 10);
    cpu.d[0] = to_units(alu_logic<32>(cpu.d[2]));
    guest_wl(cpu.a[5] - 4, alu_logic<32>(cpu.d[0]));
    cpu.d[1] = to_units(alu_logic<32>(guest_rl(cpu.a[5] + 8)));
    guest_wl(cpu.a[5] - 8, alu_logic<32>(cpu.d[1]));
    alu_cmp<32>(cpu.d[1], cpu.d[0]);
    if (cc_ls()) goto not_shrink;
    BZ_LABEL(shrink, 5);  // sub.l d0,d1 ; lsl.l #3,d1 ; lsl.l #3,d0 ; add.l a0,d0 ; bsr _lfree
    cpu.d[1] = alu_sub<32>(cpu.d[1], cpu.d[0]);
    cpu.d[1] = op_lsl_l(cpu.d[1], 3);
    cpu.d[0] = op_lsl_l(cpu.d[0], 3);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.a[0]);
    BZ_CALL(L::lfree, L::lfree_pc, after_shrink_free);
    BZ_LABEL(after_shrink_free, 2);  // move.l a0,d0 ; bra.w exit
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    goto exit;
    BZ_LABEL(not_shrink, 1);  // bne.s grow
    if (cc_ne()) goto grow;
    BZ_LABEL(same, 2);  // move.l a0,d0 ; bra.w exit
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    goto exit;
    BZ_LABEL(grow, 1);  // movea.l rover(a6),a1
    cpu.a[1] = guest_rl(st(L::rover));
    FREE_PLACE_SEARCH(found);
    BZ_LABEL(found, 5);  // move.l -8(a5),d1 ; lsl.l #3,d1 ; add.l a0,d1 ; cmp.l a2,d1 ; bne.s move
    cpu.d[1] = op_lsl_l(alu_logic<32>(guest_rl(cpu.a[5] - 8)), 3);
    cpu.d[1] = alu_add<32>(cpu.d[1], cpu.a[0]);
    alu_cmp<32>(cpu.d[1], cpu.a[2]);
    if (cc_ne()) goto move;
    BZ_LABEL(check_room, 4);  // move.l -8(a5),d1 ; add.l 4(a2),d1 ; cmp.l -4(a5),d1 ; bcs.s move
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] - 8));
    cpu.d[1] = alu_add<32>(cpu.d[1], guest_rl(cpu.a[2] + 4));
    alu_cmp<32>(cpu.d[1], guest_rl(cpu.a[5] - 4));
    if (cc_cs()) goto move;
    BZ_LABEL(in_place, 1);  // bne.s remainder
    if (cc_ne()) goto remainder;
    BZ_LABEL(exact, 2);  // move.l (a2),(a1) ; bra.s in_place_done
    guest_wl(cpu.a[1], alu_logic<32>(guest_rl(cpu.a[2])));
    goto in_place_done;
    // move.l -4(a5),d0 ; lsl.l #3,d0 ; add.l a0,d0 ; movea.l d0,a3 ; move.l (a2),(a3) ;
    // sub.l -4(a5),d1 ; move.l d1,4(a3) ; move.l a3,(a1)
    BZ_LABEL(remainder, 8);
    cpu.d[0] = op_lsl_l(alu_logic<32>(guest_rl(cpu.a[5] - 4)), 3);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.a[0]);
    cpu.a[3] = cpu.d[0];
    guest_wl(cpu.a[3], alu_logic<32>(guest_rl(cpu.a[2])));
    cpu.d[1] = alu_sub<32>(cpu.d[1], guest_rl(cpu.a[5] - 4));
    guest_wl(cpu.a[3] + 4, alu_logic<32>(cpu.d[1]));
    guest_wl(cpu.a[1], alu_logic<32>(cpu.a[3]));
    BZ_LABEL(in_place_done, 3);  // move.l a1,rover(a6) ; move.l a0,d0 ; bra.w exit
    guest_wl(st(L::rover), alu_logic<32>(cpu.a[1]));
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    goto exit;
    // move.l (a0),-16(a5) ; move.l 4(a0),-12(a5) ; move.l 8(a5),d1 ; move.l a0,d0 ; bsr heap_insert_free
    BZ_LABEL(move, 5);
    guest_wl(cpu.a[5] - 16, alu_logic<32>(guest_rl(cpu.a[0])));
    guest_wl(cpu.a[5] - 12, alu_logic<32>(guest_rl(cpu.a[0] + 4)));
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL(L::insert_free, L::insert_free_pc, after_insert);
    BZ_LABEL(after_insert, 3);  // move.l d0,d3 ; move.l d2,d0 ; bsr _lmalloc
    cpu.d[3] = alu_logic<32>(cpu.d[0]);
    cpu.d[0] = alu_logic<32>(cpu.d[2]);
    BZ_CALL(L::lmalloc, L::lmalloc_pc, after_malloc);
    BZ_LABEL(after_malloc, 2);  // tst.l d0 ; bne.s got_new
    alu_tst<32>(cpu.d[0]);
    if (cc_ne()) goto got_new;
    BZ_LABEL(no_memory, 2);  // tst.l d3 ; beq.s fail
    // The old block goes back to its caller instead of staying freed.
    take_back_block<L>(cpu.a[0], guest_rl(cpu.a[5] - 8), guest_rl(cpu.a[5] - 16), guest_rl(cpu.a[5] - 12));
    goto fail;
    BZ_LABEL(release_old, 2);  // move.l d3,d0 ; bsr heap_release_blocks
    cpu.d[0] = alu_logic<32>(cpu.d[3]);
    BZ_CALL(L::release, L::release_pc, fail);
    BZ_LABEL(fail, 2);  // moveq #0,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0);
    goto exit;
    // movea.l d0,a2 ; move.l -16(a5),(a2) ; move.l -12(a5),4(a2) ; move.l -8(a5),d1 ; lsl.l #3,d1 ;
    // subq.l #8,d1 ; move.l d1,-(a7) ; move.l a0,d1 ; addq.l #8,d1 ; addq.l #8,d0 ; bsr memcpy
    BZ_LABEL(got_new, 11);
    cpu.a[2] = cpu.d[0];
    guest_wl(cpu.a[2], alu_logic<32>(guest_rl(cpu.a[5] - 16)));
    guest_wl(cpu.a[2] + 4, alu_logic<32>(guest_rl(cpu.a[5] - 12)));
    cpu.d[1] = op_lsl_l(alu_logic<32>(guest_rl(cpu.a[5] - 8)), 3);
    cpu.d[1] = alu_sub<32>(cpu.d[1], 8);
    guest_push32(cpu.d[1]);
    cpu.d[1] = alu_add<32>(alu_logic<32>(cpu.a[0]), 8);
    cpu.d[0] = alu_add<32>(cpu.d[0], 8);
    BZ_CALL(L::memcpy, L::memcpy_pc, after_copy);
    BZ_LABEL(after_copy, 3);  // addq.l #4,a7 ; tst.l d3 ; beq.s done_move
    cpu.a[7] += 4;
    alu_tst<32>(cpu.d[3]);
    if (cc_eq()) goto done_move;
    BZ_LABEL(check_overlap, 2);  // cmp.l a2,d3 ; bcs.s release_new
    alu_cmp<32>(cpu.d[3], cpu.a[2]);
    if (cc_cs()) goto release_new;
    BZ_LABEL(overlap_end, 5);  // move.l -4(a5),d1 ; lsl.l #3,d1 ; add.l a2,d1 ; cmp.l d1,d3 ; bcs.s done_move
    cpu.d[1] = op_lsl_l(alu_logic<32>(guest_rl(cpu.a[5] - 4)), 3);
    cpu.d[1] = alu_add<32>(cpu.d[1], cpu.a[2]);
    alu_cmp<32>(cpu.d[3], cpu.d[1]);
    if (cc_cs()) goto done_move;
    BZ_LABEL(release_new, 2);  // move.l d3,d0 ; bsr heap_release_blocks
    cpu.d[0] = alu_logic<32>(cpu.d[3]);
    BZ_CALL(L::release, L::release_pc, done_move);
    BZ_LABEL(done_move, 1);  // move.l a2,d0
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1-d3/a0-a3 ; unlk a5 ; rts
    bz::close_frame(0x0f0e);
    BZ_RTS();
}

// realloc: D0 = pointer, D1 = bytes. A null pointer is malloc; an odd or unmarked one gives
// 0 and is left alone. The header's units follow the new size; D1 is not kept.
#define REALLOC_LABELS(X) X(start, 0x00) X(null, 0x0c) X(after_malloc, 0x12) X(nonnull, 0x14) X(check_magic, 0x1a) \
    X(resize, 0x26) X(after_lrealloc, 0x38) X(header, 0x3e) X(mark, 0x46) X(refuse, 0x4e) X(exit, 0x50)
BZ_SHARED_BODY(realloc, REALLOC_LABELS) {
    // d2 = bytes
    BZ_ENTRY(REALLOC_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d2/a0,-(a7) ; tst.l d0 ; bne.s nonnull
    bz::open_frame(0, 0x0104);
    alu_tst<32>(cpu.d[0]);
    if (cc_ne()) goto nonnull;
    BZ_LABEL(null, 2);  // move.l d1,d0 ; bsr malloc
    cpu.d[0] = alu_logic<32>(cpu.d[1]);
    BZ_CALL(L::malloc, L::malloc_pc, after_malloc);
    BZ_LABEL(after_malloc, 1);  // bra.s exit
    goto exit;
    BZ_LABEL(nonnull, 2);  // btst #0,d0 ; bne.s refuse
    cpu.z = !(cpu.d[0] & 1);
    if (cc_ne()) goto refuse;
    BZ_LABEL(check_magic, 3);  // movea.l d0,a0 ; cmpi.l #$8765abcd,-8(a0) ; bne.s refuse
    cpu.a[0] = cpu.d[0];
    alu_cmp<32>(guest_rl(cpu.a[0] - 8), HEAP_MAGIC);
    if (cc_ne()) goto refuse;
    // move.l -4(a0),d2 ; lsl.l #3,d2 ; move.l d2,-(a7) ; move.l d1,d2 ; addq.l #8,d1 ; subq.l #8,d0 ;
    // bsr _lrealloc
    BZ_LABEL(resize, 7);
    if (cpu.d[1] > C_SIZE_LIMIT) {  // the size with its header would wrap
        refuse_request<L>();
        goto exit;
    }
    cpu.d[2] = op_lsl_l(alu_logic<32>(guest_rl(cpu.a[0] - 4)), 3);
    guest_push32(cpu.d[2]);
    cpu.d[2] = alu_logic<32>(cpu.d[1]);
    cpu.d[1] = alu_add<32>(cpu.d[1], 8);
    cpu.d[0] = alu_sub<32>(cpu.d[0], 8);
    BZ_CALL(L::lrealloc, L::lrealloc_pc, after_lrealloc);
    BZ_LABEL(after_lrealloc, 3);  // addq.l #4,a7 ; tst.l d0 ; beq.s exit
    cpu.a[7] += 4;
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto exit;
    BZ_LABEL(header, 4);  // movea.l d0,a0 ; addq.l #8,d2 ; addq.l #7,d2 ; lsr.l #3,d2
    cpu.a[0] = cpu.d[0];
    cpu.d[2] = alu_add<32>(cpu.d[2], 8);
    cpu.d[2] = to_units(cpu.d[2]);
    BZ_LABEL(mark, 3);  // move.l d2,4(a0) ; addq.l #8,d0 ; bra.s exit
    guest_wl(cpu.a[0] + 4, alu_logic<32>(cpu.d[2]));
    cpu.d[0] = alu_add<32>(cpu.d[0], 8);
    goto exit;
    BZ_LABEL(refuse, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d2/a0 ; unlk a5 ; rts
    bz::close_frame(0x0104);
    BZ_RTS();
}

// _freemin: D0 = bytes; the smallest free block, in units, that may give its region back:
// the count brought up to a multiple of the floor, unchanged below the floor; a negative
// count stops all releases.
#define FREEMIN_LABELS(X) X(start, 0x00) X(check_rover, 0x0a) X(init, 0x10) X(ready, 0x14) X(negative, 0x18) \
    X(positive, 0x22) X(round, 0x2a) X(divide, 0x30) X(after_div, 0x36) X(after_mul, 0x3e) X(exit, 0x42)
BZ_SHARED_BODY(_freemin, FREEMIN_LABELS) {
    BZ_ENTRY(FREEMIN_LABELS);
    BZ_LABEL(start, 3);  // link a5,#0 ; movem.l d1-d2,-(a7) ; move.l d0,d2
    bz::open_frame(0, 0x0006);
    cpu.d[2] = alu_logic<32>(cpu.d[0]);
    BZ_LABEL(check_rover, 2);  // tst.l rover(a6) ; bne.s ready
    alu_tst<32>(guest_rl(st(L::rover)));
    if (cc_ne()) goto ready;
    BZ_LABEL(init, 1);  // bsr heap_init_params
    BZ_CALL(L::init_params, L::init_params_pc, ready);
    BZ_LABEL(ready, 2);  // move.l d2,d0 ; bpl.s positive
    cpu.d[0] = alu_logic<32>(cpu.d[2]);
    if (cc_pl()) goto positive;
    BZ_LABEL(negative, 2);  // move.l #$80000000,freemin(a6) ; bra.s exit
    guest_wl(st(L::freemin), alu_logic<32>(0x80000000u));
    goto exit;
    BZ_LABEL(positive, 3);  // asr.l #3,d0 ; cmp.l floor(a6),d0 ; bcs.s exit
    cpu.d[0] = op_asr_l(cpu.d[0], 3);
    alu_cmp<32>(cpu.d[0], guest_rl(st(L::floor)));
    if (cc_cs()) goto exit;
    BZ_LABEL(round, 2);  // move.l floor(a6),d1 ; add.l d1,d0
    cpu.d[1] = alu_logic<32>(guest_rl(st(L::floor)));
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[1]);
    BZ_LABEL(divide, 2);  // subq.l #1,d0 ; bsr _T$UDiv
    cpu.d[0] = alu_sub<32>(cpu.d[0], 1);
    BZ_CALL(L::udiv, L::udiv_pc, after_div);
    BZ_LABEL(after_div, 2);  // move.l floor(a6),d1 ; bsr _T$LMul
    cpu.d[1] = alu_logic<32>(guest_rl(st(L::floor)));
    BZ_CALL(L::lmul, L::lmul_pc, after_mul);
    BZ_LABEL(after_mul, 1);  // move.l d0,freemin(a6)
    guest_wl(st(L::freemin), alu_logic<32>(cpu.d[0]));
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1-d2 ; unlk a5 ; rts
    bz::close_frame(0x0006);
    BZ_RTS();
}

// _mallocmin: D0 = bytes; the least growth of the heap, in units, brought up to a multiple
// of the floor; a count below the floor changes nothing.
#define MALLOCMIN_LABELS(X) X(start, 0x00) X(init, 0x10) X(ready, 0x14) X(negative, 0x18) X(positive, 0x1a) \
    X(round, 0x22) X(after_div, 0x2e) X(after_mul, 0x36) X(exit, 0x3a)
BZ_SHARED_BODY(_mallocmin, MALLOCMIN_LABELS) {
    BZ_ENTRY(MALLOCMIN_LABELS);
    BZ_LABEL(start, 5);  // link a5,#0 ; movem.l d1-d2,-(a7) ; move.l d0,d2 ; tst.l rover(a6) ; bne.s ready
    bz::open_frame(0, 0x0006);
    cpu.d[2] = alu_logic<32>(cpu.d[0]);
    alu_tst<32>(guest_rl(st(L::rover)));
    if (cc_ne()) goto ready;
    BZ_LABEL(init, 1);  // bsr heap_init_params
    BZ_CALL(L::init_params, L::init_params_pc, ready);
    BZ_LABEL(ready, 2);  // move.l d2,d0 ; bpl.s positive
    cpu.d[0] = alu_logic<32>(cpu.d[2]);
    if (cc_pl()) goto positive;
    BZ_LABEL(negative, 1);  // addq.l #7,d0
    cpu.d[0] = alu_add<32>(cpu.d[0], 7);
    BZ_LABEL(positive, 3);  // asr.l #3,d0 ; cmp.l floor(a6),d0 ; bcs.s exit
    cpu.d[0] = op_asr_l(cpu.d[0], 3);
    alu_cmp<32>(cpu.d[0], guest_rl(st(L::floor)));
    if (cc_cs()) goto exit;
    BZ_LABEL(round, 4);  // move.l floor(a6),d1 ; add.l d1,d0 ; subq.l #1,d0 ; bsr _T$UDiv
    cpu.d[1] = alu_logic<32>(guest_rl(st(L::floor)));
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[1]);
    cpu.d[0] = alu_sub<32>(cpu.d[0], 1);
    BZ_CALL(L::udiv, L::udiv_pc, after_div);
    BZ_LABEL(after_div, 2);  // move.l floor(a6),d1 ; bsr _T$LMul
    cpu.d[1] = alu_logic<32>(guest_rl(st(L::floor)));
    BZ_CALL(L::lmul, L::lmul_pc, after_mul);
    BZ_LABEL(after_mul, 1);  // move.l d0,mallocmin(a6)
    guest_wl(st(L::mallocmin), alu_logic<32>(cpu.d[0]));
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1-d2 ; unlk a5 ; rts
    bz::close_frame(0x0006);
    BZ_RTS();
}

}  // namespace libc

namespace game {
BZ_SHARED_ROUTINE(heap_add_block, "heap_add_block", 0x119486, libc::heap_add_block, libc::game_heap)
BZ_SHARED_ROUTINE(heap_grow, "heap_grow", 0x119514, libc::heap_grow, libc::game_heap)
BZ_SHARED_ROUTINE(_lmalloc, "_lmalloc", 0x11956c, libc::_lmalloc, libc::game_heap)
BZ_SHARED_ROUTINE(heap_init_params, "heap_init_params", 0x1195d2, libc::heap_init_params, libc::game_heap)
BZ_SHARED_ROUTINE(malloc, "malloc", 0x119616, libc::malloc, libc::game_heap)
BZ_SHARED_ROUTINE(_lrealloc, "_lrealloc", 0x119654, libc::_lrealloc, libc::game_heap)
BZ_SHARED_ROUTINE(realloc, "realloc", 0x1197bc, libc::realloc, libc::game_heap)
BZ_SHARED_ROUTINE(_lfree, "_lfree", 0x119822, libc::_lfree, libc::game_heap)
BZ_SHARED_ROUTINE(free, "free", 0x119858, libc::free, libc::game_heap)
BZ_SHARED_ROUTINE(_freemin, "_freemin", 0x119894, libc::_freemin, libc::game_heap)
BZ_SHARED_ROUTINE(_mallocmin, "_mallocmin", 0x1198f2, libc::_mallocmin, libc::game_heap)
BZ_SHARED_ROUTINE(heap_insert_free, "heap_insert_free", 0x119942, libc::heap_insert_free, libc::game_heap)
BZ_SHARED_ROUTINE(heap_check_block, "heap_check_block", 0x1199d2, libc::heap_check_block, libc::game_heap)
BZ_SHARED_ROUTINE(calloc, "calloc", 0x119a28, libc::calloc, libc::game_heap)
BZ_SHARED_ROUTINE(_lcalloc, "_lcalloc", 0x119a6c, libc::_lcalloc, libc::game_heap)
BZ_SHARED_ROUTINE(heap_release_blocks, "heap_release_blocks", 0x119aa4, libc::heap_release_blocks, libc::game_heap)
}  // namespace game

namespace bumper {
BZ_SHARED_ROUTINE(heap_add_block, "heap_add_block", 0x0e1cfc, libc::heap_add_block, libc::bumper_heap)
BZ_SHARED_ROUTINE(heap_grow, "heap_grow", 0x0e1d8a, libc::heap_grow, libc::bumper_heap)
BZ_SHARED_ROUTINE(_lmalloc, "_lmalloc", 0x0e1de2, libc::_lmalloc, libc::bumper_heap)
BZ_SHARED_ROUTINE(heap_init_params, "heap_init_params", 0x0e1e48, libc::heap_init_params, libc::bumper_heap)
BZ_SHARED_ROUTINE(malloc, "malloc", 0x0e1e8c, libc::malloc, libc::bumper_heap)
BZ_SHARED_ROUTINE(_lfree, "_lfree", 0x0e2098, libc::_lfree, libc::bumper_heap)
BZ_SHARED_ROUTINE(free, "free", 0x0e20ce, libc::free, libc::bumper_heap)
BZ_SHARED_ROUTINE(heap_insert_free, "heap_insert_free", 0x0e21b8, libc::heap_insert_free, libc::bumper_heap)
BZ_SHARED_ROUTINE(heap_in_region, "heap_in_region", 0x0e2248, libc::heap_check_block, libc::bumper_heap)
BZ_SHARED_ROUTINE(heap_release_blocks, "heap_release_blocks", 0x0e231a, libc::heap_release_blocks, libc::bumper_heap)
}  // namespace bumper
