// Item lookups of the intro: a table of records sorted by number or by name, made usable in
// place by its first lookup (its relocation list turns offsets into addresses), searched
// by halving.
#include "recompiled/bumper/bumper.h"

namespace bumper {

namespace {
constexpr uint32_t MAGIC = 0xCAFEBABE;
constexpr uint32_t RECORDS = 0x10, RECORD_BYTES = 12;
// Table fields.
constexpr uint32_t COUNT = 0x04, RELOCATIONS = 0x08, KIND = 0x0c;

// mid = (lo + hi) / 2 toward zero: move.l d3,d2 ; add.l d4,d2 ; (bge) ; (addq.l #1,d2) ; asr.l #1,d2
inline void sum_bounds() { cpu.d[2] = alu_add<32>(cpu.d[3], cpu.d[4]); }
// move.l d2,d0 ; moveq #12,d1 : the record index times its size, through _T$LMul.
inline void index_args() {
    cpu.d[0] = alu_logic<32>(cpu.d[2]);
    cpu.d[1] = alu_logic<32>(RECORD_BYTES);
}
// The search's set-up: A2 = the table, D5 = the key, D3 = lo = 0, D4 = hi = n - 1; the
// flags of n (a table without records has nothing to probe).
inline void open_search(uint32_t locals, uint16_t saves) {
    cpu.a[2] = guest_rl(saved_slot(locals, saves, 0));
    cpu.d[5] = alu_logic<32>(guest_rl(saved_slot(locals, saves, 1)));
    cpu.d[3] = alu_logic<32>(0);
    cpu.d[4] = alu_logic<32>(guest_rl(cpu.a[2] + COUNT));
    cpu.d[4] = alu_sub<32>(cpu.d[4], 1);
    alu_tst<32>(guest_rl(cpu.a[2] + COUNT));
}
}  // namespace

// bumper_find_item: D0 = table, D1 = key (a number, or the address of a name); D0 = the
// item's data, or 0. A2 = the table, A3 = its relocation list, D2 = the relocation index.
namespace {
constexpr uint16_t FIND_SAVES = 0x0d0f;  // D0-D3, A0, A2, A3
}  // namespace
#define BUMPER_FIND_ITEM_LABELS(X)                                                                   \
    X(start, 0x0e043a) X(checked, 0x0e0448) X(bad_magic, 0x0e0456) X(magic_ok, 0x0e045a)             \
    X(relocate, 0x0e0460) X(list_found, 0x0e046c) X(reloc_loop, 0x0e0476) X(reloc_step, 0x0e047c)    \
    X(reloc_done, 0x0e0490) X(search, 0x0e0494) X(by_number, 0x0e049a) X(number_done, 0x0e04a4)      \
    X(by_name, 0x0e04a6) X(name_done, 0x0e04b0) X(found, 0x0e04b4) X(add_base, 0x0e04ba)             \
    X(done, 0x0e04be)
BZ_ROUTINE(bumper_find_item, "bumper_find_item", BUMPER_FIND_ITEM_LABELS) {
    BZ_ENTRY(BUMPER_FIND_ITEM_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d3/a0/a2-a3,-(a7) ; moveq #-68,d0 ; bsr _stkchec
    bz::open_frame(0, FIND_SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-68));
    BZ_CALL_PC(lib::stkchec, checked);
    BZ_LABEL(checked, 3);  // movea.l (a7),a2 ; cmpi.l #$CAFEBABE,(a2) ; beq.s magic_ok
    cpu.a[2] = guest_rl(cpu.a[7]);
    alu_cmp<32>(guest_rl(cpu.a[2]), MAGIC);
    if (cc_eq()) goto magic_ok;
    BZ_LABEL(bad_magic, 2);  // moveq #0,d0 ; bra.s done
    cpu.d[0] = alu_logic<32>(0);
    goto done;
    BZ_LABEL(magic_ok, 2);  // tst.l 8(a2) ; beq.s search
    alu_tst<32>(guest_rl(cpu.a[2] + RELOCATIONS));
    if (cc_eq()) goto search;
    BZ_LABEL(relocate, 3);  // move.l 4(a2),d0 ; moveq #12,d1 ; bsr _T$LMul
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[2] + COUNT));
    cpu.d[1] = alu_logic<32>(RECORD_BYTES);
    BZ_CALL_PC(lib::lmul, list_found);
    BZ_LABEL(list_found, 2);  // lea 16(a2,d0.l),a3 ; moveq #0,d2
    cpu.a[3] = cpu.a[2] + RECORDS + cpu.d[0];
    cpu.d[2] = alu_logic<32>(0);
    BZ_LABEL(reloc_loop, 2);  // cmp.l 8(a2),d2 ; bge.s reloc_done
    alu_cmp<32>(cpu.d[2], guest_rl(cpu.a[2] + RELOCATIONS));
    if (cc_ge()) goto reloc_done;
    BZ_LABEL(reloc_step, 7);  // move.l d2,d0 ; lsl.l #2,d0 ; move.l 0(a3,d0.l),d0 ; move.l a2,d1
                              // add.l d1,0(a2,d0.l) ; addq.l #1,d2 ; bra.s reloc_loop
    cpu.d[0] = op_lsl_l(cpu.d[2], 2);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[3] + cpu.d[0]));
    cpu.d[1] = alu_logic<32>(cpu.a[2]);
    {
        uint32_t at = cpu.a[2] + cpu.d[0];
        guest_wl(at, alu_add<32>(guest_rl(at), cpu.d[1]));
    }
    cpu.d[2] = alu_add<32>(cpu.d[2], 1);
    BZ_LOOP(reloc_loop);
    BZ_LABEL(reloc_done, 1);  // clr.l 8(a2)
    guest_wl(cpu.a[2] + RELOCATIONS, alu_logic<32>(0));
    BZ_LABEL(search, 2);  // tst.l 12(a2) ; bne.s by_name
    alu_tst<32>(guest_rl(cpu.a[2] + KIND));
    if (cc_ne()) goto by_name;
    BZ_LABEL(by_number, 3);  // move.l a2,d0 ; move.l 4(a7),d1 ; bsr bumper_bsearch_number
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[7] + 4));
    BZ_CALL(bumper_bsearch_number, 0x0e0518, number_done);
    BZ_LABEL(number_done, 1);  // bra.s name_done
    goto name_done;
    BZ_LABEL(by_name, 3);  // move.l a2,d0 ; move.l 4(a7),d1 ; bsr bumper_bsearch_name
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[7] + 4));
    BZ_CALL(bumper_bsearch_name, 0x0e059c, name_done);
    BZ_LABEL(name_done, 2);  // tst.l d0 ; beq.s done
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto done;
    BZ_LABEL(found, 2);  // movea.l d0,a0 ; move.l 4(a0),d0
    cpu.a[0] = cpu.d[0];
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + 4));
    BZ_LABEL(add_base, 2);  // move.l a2,d1 ; add.l d1,d0
    cpu.d[1] = alu_logic<32>(cpu.a[2]);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[1]);
    BZ_LABEL(done, 3);  // movem.l -24(a5),d2-d3/a0/a2-a3 ; unlk a5 ; rts
    close_frame_restoring(0, FIND_SAVES, FIND_SAVES & ~3);
    BZ_RTS();
}

// bumper_bsearch_number: D0 = table, D1 = key; D0 = the record whose signed key matches, or
// 0. D2 = mid, D3 = lo, D4 = hi, D5 = the key, A2 = the table. A table without records
// answers 0 before any probe.
namespace {
constexpr uint16_t SEARCH_SAVES = 0x053f;  // D0-D5, A0, A2
}  // namespace
#define BUMPER_BSEARCH_NUMBER_LABELS(X)                                                              \
    X(start, 0x0e0518) X(checked, 0x0e0526) X(loop, 0x0e0538) X(round, 0x0e053e) X(halve, 0x0e0540)  \
    X(order_mul, 0x0e054a) X(go_lower, 0x0e0550) X(go_higher, 0x0e0558) X(check_equal, 0x0e055c)    \
    X(equal_mul, 0x0e0564) X(again, 0x0e056a) X(after_loop, 0x0e056e) X(final_mul, 0x0e0576)        \
    X(matched, 0x0e057c) X(result_mul, 0x0e0584) X(not_found, 0x0e058a) X(done, 0x0e058c)
BZ_ROUTINE(bumper_bsearch_number, "bumper_bsearch_number", BUMPER_BSEARCH_NUMBER_LABELS) {
    BZ_ENTRY(BUMPER_BSEARCH_NUMBER_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d5/a0/a2,-(a7) ; moveq #-64,d0 ; bsr _stkchec
    bz::open_frame(0, SEARCH_SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-64));
    BZ_CALL_PC(lib::stkchec, checked);
    BZ_LABEL(checked, 7);  // movea.l (a7),a2 ; move.l 4(a7),d5 ; moveq #0,d3 ; move.l 4(a2),d4
                           // subq.l #1,d4 ; tst.l 4(a2) ; ble.s not_found
    open_search(0, SEARCH_SAVES);
    if (cc_le()) goto not_found;
    BZ_LABEL(loop, 3);  // move.l d3,d2 ; add.l d4,d2 ; bpl.s halve
    sum_bounds();
    if (cc_pl()) goto halve;
    BZ_LABEL(round, 1);  // addq.l #1,d2
    cpu.d[2] = alu_add<32>(cpu.d[2], 1);
    BZ_LABEL(halve, 4);  // asr.l #1,d2 ; move.l d2,d0 ; moveq #12,d1 ; bsr _T$LMul
    cpu.d[2] = op_asr_l(cpu.d[2], 1);
    index_args();
    BZ_CALL_PC(lib::lmul, order_mul);
    BZ_LABEL(order_mul, 2);  // cmp.l 16(a2,d0.l),d5 ; bge.s go_higher
    alu_cmp<32>(cpu.d[5], guest_rl(cpu.a[2] + RECORDS + cpu.d[0]));
    if (cc_ge()) goto go_higher;
    BZ_LABEL(go_lower, 3);  // move.l d2,d4 ; subq.l #1,d4 ; bra.s check_equal
    cpu.d[4] = alu_sub<32>(cpu.d[2], 1);
    goto check_equal;
    BZ_LABEL(go_higher, 2);  // move.l d2,d3 ; addq.l #1,d3
    cpu.d[3] = alu_add<32>(cpu.d[2], 1);
    BZ_LABEL(check_equal, 3);  // move.l d2,d0 ; moveq #12,d1 ; bsr _T$LMul
    index_args();
    BZ_CALL_PC(lib::lmul, equal_mul);
    BZ_LABEL(equal_mul, 2);  // cmp.l 16(a2,d0.l),d5 ; beq.s after_loop
    alu_cmp<32>(cpu.d[5], guest_rl(cpu.a[2] + RECORDS + cpu.d[0]));
    if (cc_eq()) goto after_loop;
    BZ_LABEL(again, 2);  // cmp.l d4,d3 ; ble.s loop
    alu_cmp<32>(cpu.d[3], cpu.d[4]);
    if (cc_le()) BZ_LOOP(loop);
    BZ_LABEL(after_loop, 3);  // move.l d2,d0 ; moveq #12,d1 ; bsr _T$LMul
    index_args();
    BZ_CALL_PC(lib::lmul, final_mul);
    BZ_LABEL(final_mul, 2);  // cmp.l 16(a2,d0.l),d5 ; bne.s not_found
    alu_cmp<32>(cpu.d[5], guest_rl(cpu.a[2] + RECORDS + cpu.d[0]));
    if (cc_ne()) goto not_found;
    BZ_LABEL(matched, 3);  // move.l d2,d0 ; moveq #12,d1 ; bsr _T$LMul
    index_args();
    BZ_CALL_PC(lib::lmul, result_mul);
    BZ_LABEL(result_mul, 3);  // lea 16(a2,d0.l),a0 ; move.l a0,d0 ; bra.s done
    cpu.a[0] = cpu.a[2] + RECORDS + cpu.d[0];
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    goto done;
    BZ_LABEL(not_found, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(done, 3);  // movem.l -24(a5),d2-d5/a0/a2 ; unlk a5 ; rts
    close_frame_restoring(0, SEARCH_SAVES, SEARCH_SAVES & ~3);
    BZ_RTS();
}

// bumper_bsearch_name: D0 = table, D1 = the key's name; D0 = the record whose name strcmp
// finds equal, or 0. Registers as in the number search, D6 = the last comparison.
namespace {
constexpr uint16_t NAME_SAVES = 0x057f;  // D0-D6, A0, A2
}  // namespace
#define BUMPER_BSEARCH_NAME_LABELS(X)                                                                \
    X(start, 0x0e059c) X(checked, 0x0e05aa) X(loop, 0x0e05bc) X(round, 0x0e05c2) X(halve, 0x0e05c4)  \
    X(compare, 0x0e05ce) X(compared, 0x0e05dc) X(go_lower, 0x0e05e0) X(go_higher, 0x0e05e8)          \
    X(check_equal, 0x0e05ec) X(again, 0x0e05f0) X(after_loop, 0x0e05f4) X(matched, 0x0e05f8)         \
    X(result_mul, 0x0e0600) X(not_found, 0x0e0606) X(done, 0x0e0608)
BZ_ROUTINE(bumper_bsearch_name, "bumper_bsearch_name", BUMPER_BSEARCH_NAME_LABELS) {
    BZ_ENTRY(BUMPER_BSEARCH_NAME_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d6/a0/a2,-(a7) ; moveq #-68,d0 ; bsr _stkchec
    bz::open_frame(0, NAME_SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-68));
    BZ_CALL_PC(lib::stkchec, checked);
    BZ_LABEL(checked, 7);  // movea.l (a7),a2 ; move.l 4(a7),d5 ; moveq #0,d3 ; move.l 4(a2),d4
                           // subq.l #1,d4 ; tst.l 4(a2) ; ble.s not_found
    open_search(0, NAME_SAVES);
    if (cc_le()) goto not_found;
    BZ_LABEL(loop, 3);  // move.l d3,d2 ; add.l d4,d2 ; bpl.s halve
    sum_bounds();
    if (cc_pl()) goto halve;
    BZ_LABEL(round, 1);  // addq.l #1,d2
    cpu.d[2] = alu_add<32>(cpu.d[2], 1);
    BZ_LABEL(halve, 4);  // asr.l #1,d2 ; move.l d2,d0 ; moveq #12,d1 ; bsr _T$LMul
    cpu.d[2] = op_asr_l(cpu.d[2], 1);
    index_args();
    BZ_CALL_PC(lib::lmul, compare);
    BZ_LABEL(compare, 4);  // move.l 16(a2,d0.l),d1 ; add.l a2,d1 ; move.l d5,d0 ; bsr strcmp
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[2] + RECORDS + cpu.d[0]));
    cpu.d[1] = alu_add<32>(cpu.d[1], cpu.a[2]);
    cpu.d[0] = alu_logic<32>(cpu.d[5]);
    BZ_CALL_PC(lib::strcmp, compared);
    BZ_LABEL(compared, 2);  // move.l d0,d6 ; bpl.s go_higher
    cpu.d[6] = alu_logic<32>(cpu.d[0]);
    if (cc_pl()) goto go_higher;
    BZ_LABEL(go_lower, 3);  // move.l d2,d4 ; subq.l #1,d4 ; bra.s check_equal
    cpu.d[4] = alu_sub<32>(cpu.d[2], 1);
    goto check_equal;
    BZ_LABEL(go_higher, 2);  // move.l d2,d3 ; addq.l #1,d3
    cpu.d[3] = alu_add<32>(cpu.d[2], 1);
    BZ_LABEL(check_equal, 2);  // tst.l d6 ; beq.s after_loop
    alu_tst<32>(cpu.d[6]);
    if (cc_eq()) goto after_loop;
    BZ_LABEL(again, 2);  // cmp.l d4,d3 ; ble.s loop
    alu_cmp<32>(cpu.d[3], cpu.d[4]);
    if (cc_le()) BZ_LOOP(loop);
    BZ_LABEL(after_loop, 2);  // tst.l d6 ; bne.s not_found
    alu_tst<32>(cpu.d[6]);
    if (cc_ne()) goto not_found;
    BZ_LABEL(matched, 3);  // move.l d2,d0 ; moveq #12,d1 ; bsr _T$LMul
    index_args();
    BZ_CALL_PC(lib::lmul, result_mul);
    BZ_LABEL(result_mul, 3);  // lea 16(a2,d0.l),a0 ; move.l a0,d0 ; bra.s done
    cpu.a[0] = cpu.a[2] + RECORDS + cpu.d[0];
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    goto done;
    BZ_LABEL(not_found, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(done, 3);  // movem.l -28(a5),d2-d6/a0/a2 ; unlk a5 ; rts
    close_frame_restoring(0, NAME_SAVES, NAME_SAVES & ~3);
    BZ_RTS();
}

}  // namespace bumper
