// Streams: the table of 32 stream records, opening streams, and buffered reading and
// writing through the OS-9 bindings. A stream sets its buffer up on first use; its device
// class decides between read/write with 512-byte buffers and readln/writeln with 256-byte
// buffers flushed at each carriage return. Every routine keeps the registers it uses other
// than D0, which carries the result.
#include "recompiled/libc/stdio.h"

namespace libc {

struct game_io : game_lib {
    static constexpr uint32_t iob_static = 0x14e4;
};
struct bumper_io : bumper_lib {
    static constexpr uint32_t iob_static = 0x0146;
};

// _iobinit: standard input is a line device from the start; standard output and error learn
// their class on first use. Only the flag and path words of the three records are written.
#define IOBINIT_LABELS(X) X(start, 0x00)
BZ_SHARED_BODY(_iobinit, IOBINIT_LABELS) {
    BZ_ENTRY(IOBINIT_LABELS);
    // move.w #$41,iob+12(a6) ; clr.w iob+14(a6) ; move.w #2,iob+40(a6) ; move.w #1,iob+42(a6) ;
    // move.w #2,iob+68(a6) ; move.w #2,iob+70(a6) ; rts
    BZ_LABEL(start, 7);
    uint32_t t = bz::static_addr(L::iob_static);
    guest_ww(t + stdio::F_FLAGS, stdio::FL_READ | stdio::FL_LINE);
    guest_ww(t + stdio::F_PATH, 0);
    guest_ww(t + stdio::FILE_SIZE + stdio::F_FLAGS, stdio::FL_WRITE);
    guest_ww(t + stdio::FILE_SIZE + stdio::F_PATH, 1);
    guest_ww(t + 2 * stdio::FILE_SIZE + stdio::F_FLAGS, stdio::FL_WRITE);
    guest_ww(t + 2 * stdio::FILE_SIZE + stdio::F_PATH, alu_logic<16>(2));
    BZ_RTS();
}

}  // namespace libc

namespace game {
BZ_SHARED_ROUTINE(_iobinit, "_iobinit", 0x119458, libc::_iobinit, libc::game_io)
}
namespace bumper {
BZ_SHARED_ROUTINE(_iobinit, "_iobinit", 0x0e1cce, libc::_iobinit, libc::bumper_io)
}

namespace game {
using namespace stdio;

namespace {
inline uint32_t flags_of(uint32_t r) { return guest_rw(r + F_FLAGS); }
// ori.w #bits,12(An)
inline void or_flags(uint32_t r, uint16_t bits) { guest_ww(r + F_FLAGS, alu_logic<16>(flags_of(r) | bits)); }
// btst of one flag bit in its byte of the flags word
inline void test_flag(uint32_t r, uint16_t bit) { cpu.z = !(flags_of(r) & bit); }
// moveq #0,d0 ; move.w 14(An),d0
inline void load_path(uint32_t r) { cpu.d[0] = alu_logic<32>(guest_rw(r + F_PATH)); }
// move.w 12(An),d1 ; andi.w #mask,d1 ; cmpi.w #want,d1
inline void flags_compare(uint32_t r, uint16_t mask, uint16_t want) {
    set_word(cpu.d[1], alu_logic<16>(flags_of(r) & mask));
    alu_cmp<16>(cpu.d[1], want);
}
// fread and fwrite walk count items of size bytes: A2 the buffer, D3 the size, D4 the items
// done, D2 the bytes left of the item.
// link a5,#0 ; movem.l saves,-(a7) ; movea.l d0,a2 ; move.l d1,d3 ; moveq #0,d4
inline void open_items(uint16_t saves) {
    bz::open_frame(0, saves);
    cpu.a[2] = cpu.d[0];
    cpu.d[3] = alu_logic<32>(cpu.d[1]);
    cpu.d[4] = alu_logic<32>(0);
}
// cmp.l 8(a5),d4 (then bge.s done)
inline void compare_items() { alu_cmp<32>(cpu.d[4], guest_rl(cpu.a[5] + 8)); }
// subq.l #1,d2 (then bmi.s next_item)
inline void count_item_byte() { cpu.d[2] = alu_sub<32>(cpu.d[2], 1); }
// move.l d4,d0 ; movem.l (a7)+,saves ; unlk a5 (then rts)
inline void close_items(uint16_t saves) {
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    bz::close_frame(saves);
}
// The sign-extended buffer size.
inline uint32_t buf_size(uint32_t r) { return sext16(guest_rw(r + F_SIZE)); }
}  // namespace

// find_free_iob: the first record whose read and write bits are both clear, else errno 200.
#define FIND_FREE_IOB_LABELS(X) \
    X(start, 0x117d60) X(loop, 0x117d6e) X(next, 0x117d76) X(full, 0x117d84) X(found, 0x117d8e) \
    X(result, 0x117d92) X(exit, 0x117d94)
BZ_ROUTINE(find_free_iob, "find_free_iob", FIND_FREE_IOB_LABELS) {
    BZ_ENTRY(FIND_FREE_IOB_LABELS);
    BZ_LABEL(start, 3);  // link a5,#0 ; move.l a0,-(a7) ; lea iob(a6),a0
    bz::link(5, 0);
    guest_push32(cpu.a[0]);
    cpu.a[0] = bz::static_addr(IOB);
    BZ_LABEL(loop, 3);  // moveq #3,d0 ; and.b 13(a0),d0 ; beq.s found
    cpu.d[0] = alu_logic<32>(guest_rb(cpu.a[0] + 13) & 3);
    if (cc_eq()) goto found;
    BZ_LABEL(next, 5);  // lea 28(a0),a0 ; move.l a6,d0 ; addi.l #iob_end,d0 ; cmpa.l d0,a0 ; bcs.s loop
    cpu.a[0] += FILE_SIZE;
    cpu.d[0] = bz::static_addr(IOB_END);
    alu_cmp<32>(cpu.a[0], cpu.d[0]);
    if (cc_cs()) BZ_LOOP(loop);
    BZ_LABEL(full, 3);  // move.l #200,errno(a6) ; moveq #0,d0 ; bra.s exit
    guest_wl(bz::static_addr(ERRNO), alu_logic<32>(200));
    cpu.d[0] = alu_logic<32>(0);
    goto exit;
    BZ_LABEL(found, 1);  // move.l a0,d0
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_LABEL(result, 1);  // tst.l d0
    alu_tst<32>(cpu.d[0]);
    BZ_LABEL(exit, 3);  // movea.l (a7)+,a0 ; unlk a5 ; rts
    cpu.a[0] = guest_pop32();
    bz::unlk(5);
    BZ_RTS();
}

// setup_iob: D0 path, D1 mode, stacked record (0: a free one). Adds the access bits the mode
// asks for and makes the buffer read as empty.
#define SETUP_IOB_LABELS(X) \
    X(start, 0x117d9c) X(take, 0x117db0) X(after_find, 0x117db4) X(fail, 0x117dbc) X(have, 0x117dc0) \
    X(second, 0x117dca) X(third, 0x117dd0) X(letter, 0x117dd8) X(letter_d, 0x117dde) X(write, 0x117de4) \
    X(both, 0x117dec) X(read, 0x117df4) X(pointers, 0x117dfa) X(result, 0x117e04) X(exit, 0x117e06)
BZ_ROUTINE(setup_iob, "setup_iob", SETUP_IOB_LABELS) {
    BZ_ENTRY(SETUP_IOB_LABELS);
    // link a5,#0 ; movem.l d1-d2/a0-a1,-(a7) ; move.l d0,d2 ; movea.l d1,a1 ; movea.l 8(a5),a0 ;
    // move.l a0,d0 ; bne.s have
    BZ_LABEL(start, 7);
    bz::open_frame(0, 0x0306);
    cpu.d[2] = alu_logic<32>(cpu.d[0]);
    cpu.a[1] = cpu.d[1];
    cpu.a[0] = guest_rl(cpu.a[5] + 8);
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    if (cc_ne()) goto have;
    BZ_LABEL(take, 1);  // bsr find_free_iob
    BZ_CALL(find_free_iob, FIND_FREE_IOB, after_find);
    BZ_LABEL(after_find, 3);  // movea.l d0,a0 ; tst.l d0 ; bne.s have
    cpu.a[0] = cpu.d[0];
    alu_tst<32>(cpu.d[0]);
    if (cc_ne()) goto have;
    BZ_LABEL(fail, 2);  // moveq #0,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0);
    goto exit;
    BZ_LABEL(have, 3);  // move.w d2,14(a0) ; cmpi.b #'+',1(a1) ; beq.s both
    guest_ww(cpu.a[0] + F_PATH, alu_logic<16>(cpu.d[2]));
    alu_cmp<8>(guest_rb(cpu.a[1] + 1), '+');
    if (cc_eq()) goto both;
    BZ_LABEL(second, 2);  // tst.b 1(a1) ; beq.s letter
    alu_tst<8>(guest_rb(cpu.a[1] + 1));
    if (cc_eq()) goto letter;
    BZ_LABEL(third, 2);  // cmpi.b #'+',2(a1) ; beq.s both
    alu_cmp<8>(guest_rb(cpu.a[1] + 2), '+');
    if (cc_eq()) goto both;
    BZ_LABEL(letter, 2);  // cmpi.b #'r',(a1) ; beq.s read
    alu_cmp<8>(guest_rb(cpu.a[1]), 'r');
    if (cc_eq()) goto read;
    BZ_LABEL(letter_d, 2);  // cmpi.b #'d',(a1) ; beq.s read
    alu_cmp<8>(guest_rb(cpu.a[1]), 'd');
    if (cc_eq()) goto read;
    BZ_LABEL(write, 2);  // ori.w #2,12(a0) ; bra.s pointers
    or_flags(cpu.a[0], FL_WRITE);
    goto pointers;
    BZ_LABEL(both, 2);  // ori.w #3,12(a0) ; bra.s pointers
    or_flags(cpu.a[0], FL_READ | FL_WRITE);
    goto pointers;
    BZ_LABEL(read, 1);  // ori.w #1,12(a0)
    or_flags(cpu.a[0], FL_READ);
    // move.w 18(a0),d0 ; ext.l d0 ; add.l 4(a0),d0 ; move.l d0,8(a0) ; move.l d0,(a0)
    BZ_LABEL(pointers, 5);
    cpu.d[0] = alu_add<32>(buf_size(cpu.a[0]), guest_rl(cpu.a[0] + F_BASE));
    guest_wl(cpu.a[0] + F_END, cpu.d[0]);
    guest_wl(cpu.a[0] + F_NEXT, alu_logic<32>(cpu.d[0]));
    BZ_LABEL(result, 1);  // move.l a0,d0
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1-d2/a0-a1 ; unlk a5 ; rts
    bz::close_frame(0x0306);
    BZ_RTS();
}

// open_by_mode: D0 name, D1 mode. The modifier (mode[1]) builds the access value in D5,
// the action (mode[0]) opens or creates; both switches test after their cases, so every
// branch into a case goes back. A bad mode is errno 203.
#define OPEN_BY_MODE_LABELS(X) \
    X(start, 0x117e0c) X(mod_plus, 0x117e1c) X(mod_x, 0x117e30) X(x_plus, 0x117e38) X(x_only, 0x117e3e) \
    X(act_r, 0x117e56) X(act_d, 0x117e5e) X(open_rd, 0x117e64) X(after_rd, 0x117e6e) X(act_w, 0x117e84) \
    X(w_call, 0x117e8a) X(after_w, 0x117e90) X(act_a, 0x117e94) X(a_call, 0x117e9a) X(after_a, 0x117ea0) \
    X(a_create, 0x117ea4) X(act_error, 0x117ea8) X(a_create_call, 0x117eb4) X(after_create, 0x117eb8) \
    X(a_seek, 0x117ebc) X(after_seek, 0x117ec4) X(mod_test, 0x117eca) X(mod_end, 0x117ed0) \
    X(mod_is_plus, 0x117ed4) X(mod_is_x, 0x117ed8) X(mod_bad, 0x117edc) X(act_test, 0x117ede) \
    X(act_is_r, 0x117ee0) X(act_is_d, 0x117ee2) X(act_is_w, 0x117ee4) X(act_is_a, 0x117ee6) X(exit, 0x117ee8)
BZ_ROUTINE(open_by_mode, "open_by_mode", OPEN_BY_MODE_LABELS) {
    BZ_ENTRY(OPEN_BY_MODE_LABELS);
    // link a5,#0 ; movem.l d1/d5/a1-a2,-(a7) ; movea.l d0,a2 ; movea.l d1,a1 ; moveq #0,d5 ; bra.s mod_test
    BZ_LABEL(start, 6);
    bz::open_frame(0, 0x0622);
    cpu.a[2] = cpu.d[0];
    cpu.a[1] = cpu.d[1];
    cpu.d[5] = alu_logic<32>(0);
    goto mod_test;
    BZ_LABEL(mod_plus, 2);  // moveq #3,d5 ; bra.s act_test
    cpu.d[5] = alu_logic<32>(3);
    goto act_test;
    BZ_LABEL(mod_x, 2);  // cmpi.b #'+',2(a1) ; bne.s x_only
    alu_cmp<8>(guest_rb(cpu.a[1] + 2), '+');
    if (cc_ne()) goto x_only;
    BZ_LABEL(x_plus, 2);  // moveq #7,d5 ; bra.s act_test
    cpu.d[5] = alu_logic<32>(7);
    goto act_test;
    BZ_LABEL(x_only, 2);  // moveq #4,d5 ; bra.s act_test
    cpu.d[5] = alu_logic<32>(4);
    goto act_test;
    BZ_LABEL(act_r, 2);  // moveq #1,d1 ; bra.s open_rd
    cpu.d[1] = alu_logic<32>(0x01);
    goto open_rd;
    BZ_LABEL(act_d, 1);  // move.l #$81,d1
    cpu.d[1] = alu_logic<32>(0x81);
    BZ_LABEL(open_rd, 3);  // or.l d5,d1 ; move.l a2,d0 ; bsr open
    cpu.d[1] = alu_logic<32>(cpu.d[1] | cpu.d[5]);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(OPEN, after_rd);
    BZ_LABEL(after_rd, 1);  // bra.s exit
    goto exit;
    BZ_LABEL(act_w, 2);  // moveq #2,d1 ; or.l d5,d1
    cpu.d[1] = alu_logic<32>(cpu.d[5] | 0x02);
    BZ_LABEL(w_call, 2);  // move.l a2,d0 ; bsr creat
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(CREAT, after_w);
    BZ_LABEL(after_w, 1);  // bra.s exit
    goto exit;
    BZ_LABEL(act_a, 2);  // moveq #2,d1 ; or.l d5,d1
    cpu.d[1] = alu_logic<32>(cpu.d[5] | 0x02);
    BZ_LABEL(a_call, 2);  // move.l a2,d0 ; bsr open
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(OPEN, after_a);
    BZ_LABEL(after_a, 2);  // cmpi.l #-1,d0 ; bne.s a_seek
    alu_cmp<32>(cpu.d[0], 0xffffffff);
    if (cc_ne()) goto a_seek;
    BZ_LABEL(a_create, 1);  // bra.s a_create_call
    goto a_create_call;
    BZ_LABEL(act_error, 3);  // move.l #203,errno(a6) ; moveq #-1,d0 ; bra.s exit
    guest_wl(bz::static_addr(ERRNO), alu_logic<32>(203));
    cpu.d[0] = alu_logic<32>(0xffffffff);
    goto exit;
    BZ_LABEL(a_create_call, 4);  // moveq #2,d1 ; or.l d5,d1 ; move.l a2,d0 ; bsr creat
    cpu.d[1] = alu_logic<32>(cpu.d[5] | 0x02);
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(CREAT, after_create);
    BZ_LABEL(after_create, 1);  // bra.s exit
    goto exit;
    BZ_LABEL(a_seek, 4);  // move.l d0,d5 ; pea 2.w ; moveq #0,d1 ; bsr lseek
    cpu.d[5] = alu_logic<32>(cpu.d[0]);
    guest_push32(2);
    cpu.d[1] = alu_logic<32>(0);
    BZ_CALL_PC(LSEEK, after_seek);
    BZ_LABEL(after_seek, 3);  // addq.l #4,a7 ; move.l d5,d0 ; bra.s exit
    cpu.a[7] += 4;
    cpu.d[0] = alu_logic<32>(cpu.d[5]);
    goto exit;
    BZ_LABEL(mod_test, 2);  // move.b 1(a1),d0 ; bmi.s act_error
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[1] + 1)));
    if (cc_mi()) BZ_LOOP(act_error);
    BZ_LABEL(mod_end, 1);  // beq.s act_test
    if (cc_eq()) goto act_test;
    BZ_LABEL(mod_is_plus, 2);  // cmpi.b #'+',d0 ; beq.s mod_plus
    alu_cmp<8>(cpu.d[0], '+');
    if (cc_eq()) BZ_LOOP(mod_plus);
    BZ_LABEL(mod_is_x, 2);  // cmpi.b #'x',d0 ; beq.s mod_x
    alu_cmp<8>(cpu.d[0], 'x');
    if (cc_eq()) BZ_LOOP(mod_x);
    BZ_LABEL(mod_bad, 1);  // bra.s act_error
    BZ_LOOP(act_error);
    BZ_LABEL(act_test, 2);  // move.b (a1),d0 ; bmi.s act_error
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[1])));
    if (cc_mi()) BZ_LOOP(act_error);
    BZ_LABEL(act_is_r, 2);  // cmpi.b #'r',d0 ; beq.s act_r
    alu_cmp<8>(cpu.d[0], 'r');
    if (cc_eq()) BZ_LOOP(act_r);
    BZ_LABEL(act_is_d, 2);  // cmpi.b #'d',d0 ; beq.s act_d
    alu_cmp<8>(cpu.d[0], 'd');
    if (cc_eq()) BZ_LOOP(act_d);
    BZ_LABEL(act_is_w, 2);  // cmpi.b #'w',d0 ; beq.s act_w
    alu_cmp<8>(cpu.d[0], 'w');
    if (cc_eq()) BZ_LOOP(act_w);
    BZ_LABEL(act_is_a, 3);  // cmpi.b #'a',d0 ; beq.s act_a ; bra.s act_error
    alu_cmp<8>(cpu.d[0], 'a');
    if (cc_eq()) BZ_LOOP(act_a);
    BZ_LOOP(act_error);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/d5/a1-a2 ; unlk a5 ; rts
    bz::close_frame(0x0622);
    BZ_RTS();
}

// fdopen: D0 path, D1 mode; the mode is not checked.
#define FDOPEN_LABELS(X) X(start, 0x117eea) X(after, 0x117efa)
BZ_ROUTINE(fdopen, "fdopen", FDOPEN_LABELS) {
    BZ_ENTRY(FDOPEN_LABELS);
    BZ_LABEL(start, 3);  // link a5,#0 ; clr.l -(a7) ; bsr setup_iob
    bz::link(5, 0);
    guest_push32(0);
    BZ_CALL(setup_iob, SETUP_IOB, after);
    BZ_LABEL(after, 2);  // unlk a5 ; rts
    bz::unlk(5);
    BZ_RTS();
}

// fopen: D0 name, D1 mode. A full table leaves the opened path open.
#define FOPEN_LABELS(X) \
    X(start, 0x117f06) X(after_open, 0x117f16) X(fail, 0x117f1c) X(setup, 0x117f20) X(after_setup, 0x117f2c) \
    X(exit, 0x117f30)
BZ_ROUTINE(fopen, "fopen", FOPEN_LABELS) {
    BZ_ENTRY(FOPEN_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d1/d4,-(a7) ; move.l d1,d4 ; bsr open_by_mode
    bz::open_frame(0, 0x0012);
    cpu.d[4] = alu_logic<32>(cpu.d[1]);
    BZ_CALL(open_by_mode, OPEN_BY_MODE, after_open);
    BZ_LABEL(after_open, 2);  // cmpi.l #-1,d0 ; bne.s setup
    alu_cmp<32>(cpu.d[0], 0xffffffff);
    if (cc_ne()) goto setup;
    BZ_LABEL(fail, 2);  // moveq #0,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0);
    goto exit;
    BZ_LABEL(setup, 3);  // clr.l -(a7) ; move.l d4,d1 ; bsr setup_iob
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
    BZ_CALL(setup_iob, SETUP_IOB, after_setup);
    BZ_LABEL(after_setup, 1);  // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/d4 ; unlk a5 ; rts
    bz::close_frame(0x0012);
    BZ_RTS();
}

// freopen: D0 name, D1 mode, stacked record: closes the record, opens the file and uses the
// same record for it.
#define FREOPEN_LABELS(X) \
    X(start, 0x117f40) X(after_close, 0x117f54) X(after_open, 0x117f5a) X(fail, 0x117f5e) X(setup, 0x117f62) \
    X(after_setup, 0x117f6e) X(exit, 0x117f72)
BZ_ROUTINE(freopen, "freopen", FREOPEN_LABELS) {
    BZ_ENTRY(FREOPEN_LABELS);
    // link a5,#0 ; movem.l d1/d4/a2,-(a7) ; movea.l d0,a2 ; move.l d1,d4 ; move.l 8(a5),d0 ; bsr fclose
    BZ_LABEL(start, 6);
    bz::open_frame(0, 0x0412);
    cpu.a[2] = cpu.d[0];
    cpu.d[4] = alu_logic<32>(cpu.d[1]);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    BZ_CALL(fclose, FCLOSE, after_close);
    BZ_LABEL(after_close, 3);  // move.l a2,d0 ; move.l d4,d1 ; bsr open_by_mode
    cpu.d[0] = cpu.a[2];
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
    BZ_CALL(open_by_mode, OPEN_BY_MODE, after_open);
    BZ_LABEL(after_open, 2);  // tst.l d0 ; bpl.s setup
    alu_tst<32>(cpu.d[0]);
    if (cc_pl()) goto setup;
    BZ_LABEL(fail, 2);  // moveq #0,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0);
    goto exit;
    BZ_LABEL(setup, 3);  // move.l 8(a5),-(a7) ; move.l d4,d1 ; bsr setup_iob
    guest_push32(guest_rl(cpu.a[5] + 8));
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
    BZ_CALL(setup_iob, SETUP_IOB, after_setup);
    BZ_LABEL(after_setup, 1);  // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/d4/a2 ; unlk a5 ; rts
    bz::close_frame(0x0412);
    BZ_RTS();
}

// fread: D0 buffer, D1 item size, stacked count and record; whole items read. The bytes of a
// partly read item stay in the buffer.
#define FREAD_LABELS(X) \
    X(start, 0x118a02) X(outer, 0x118a14) X(item, 0x118a18) X(inner, 0x118a1a) X(get, 0x118a1e) \
    X(after_get, 0x118a24) X(store, 0x118a2a) X(done, 0x118a2e) X(next_item, 0x118a3c)
BZ_ROUTINE(fread, "fread", FREAD_LABELS) {
    BZ_ENTRY(FREAD_LABELS);
    // link a5,#0 ; movem.l d1-d4/a2,-(a7) ; movea.l d0,a2 ; move.l d1,d3 ; moveq #0,d4
    BZ_LABEL(start, 5);
    open_items(0x041e);
    BZ_LABEL(outer, 2);  // cmp.l 8(a5),d4 ; bge.s done
    compare_items();
    if (cc_ge()) goto done;
    BZ_LABEL(item, 1);  // move.l d3,d2
    cpu.d[2] = alu_logic<32>(cpu.d[3]);
    BZ_LABEL(inner, 2);  // subq.l #1,d2 ; bmi.s next_item
    count_item_byte();
    if (cc_mi()) goto next_item;
    BZ_LABEL(get, 2);  // move.l 12(a5),d0 ; bsr getc
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] + 12));
    BZ_CALL(getc, GETC, after_get);
    BZ_LABEL(after_get, 2);  // cmpi.l #-1,d0 ; beq.s done
    alu_cmp<32>(cpu.d[0], 0xffffffff);
    if (cc_eq()) goto done;
    BZ_LABEL(store, 2);  // move.b d0,(a2)+ ; bra.s inner
    guest_wb(cpu.a[2]++, alu_logic<8>(cpu.d[0]));
    BZ_LOOP(inner);
    BZ_LABEL(done, 4);  // move.l d4,d0 ; movem.l (a7)+,d1-d4/a2 ; unlk a5 ; rts
    close_items(0x041e);
    BZ_RTS();
    BZ_LABEL(next_item, 2);  // addq.l #1,d4 ; bra.s outer
    cpu.d[4] = alu_add<32>(cpu.d[4], 1);
    BZ_LOOP(outer);
}

// fwrite: D0 buffer, D1 item size, stacked count and record; whole items written. It stops
// once the stream's error flag is set.
#define FWRITE_LABELS(X) \
    X(start, 0x118a42) X(outer, 0x118a54) X(item, 0x118a56) X(inner, 0x118a58) X(put, 0x118a5c) \
    X(after_put, 0x118a68) X(done, 0x118a72) X(next_item, 0x118a80)
BZ_ROUTINE(fwrite, "fwrite", FWRITE_LABELS) {
    BZ_ENTRY(FWRITE_LABELS);
    // link a5,#0 ; movem.l d1-d4/a0/a2,-(a7) ; movea.l d0,a2 ; move.l d1,d3 ; moveq #0,d4
    BZ_LABEL(start, 5);
    open_items(0x051e);
    BZ_LABEL(outer, 2);  // cmp.l 8(a5),d4 ; bge.s done
    compare_items();
    if (cc_ge()) goto done;
    BZ_LABEL(item, 1);  // move.l d3,d2
    cpu.d[2] = alu_logic<32>(cpu.d[3]);
    BZ_LABEL(inner, 2);  // subq.l #1,d2 ; bmi.s next_item
    count_item_byte();
    if (cc_mi()) goto next_item;
    BZ_LABEL(put, 5);  // move.b (a2)+,d0 ; ext.w d0 ; ext.l d0 ; move.l 12(a5),d1 ; bsr putc
    cpu.d[0] = alu_ext_l(alu_ext_w(guest_rb(cpu.a[2]++)));
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 12));
    BZ_CALL(putc, PUTC, after_put);
    BZ_LABEL(after_put, 3);  // movea.l d1,a0 ; btst #5,13(a0) ; beq.s inner
    cpu.a[0] = cpu.d[1];
    test_flag(cpu.a[0], FL_ERROR);
    if (cc_eq()) BZ_LOOP(inner);
    BZ_LABEL(done, 4);  // move.l d4,d0 ; movem.l (a7)+,d1-d4/a0/a2 ; unlk a5 ; rts
    close_items(0x051e);
    BZ_RTS();
    BZ_LABEL(next_item, 2);  // addq.l #1,d4 ; bra.s outer
    cpu.d[4] = alu_add<32>(cpu.d[4], 1);
    BZ_LOOP(outer);
}

// getc: D0 record; the next byte 0..255, or -1.
#define GETC_LABELS(X) \
    X(start, 0x118a8a) X(test_write, 0x118a98) X(test_buf, 0x118a9e) X(take, 0x118aa6) X(fail, 0x118ab8) \
    X(fill, 0x118abc) X(exit, 0x118ac2)
BZ_ROUTINE(getc, "getc", GETC_LABELS) {
    BZ_ENTRY(GETC_LABELS);
    BZ_LABEL(start, 5);  // link a5,#0 ; move.l a0,-(a7) ; movea.l d0,a0 ; tst.l d0 ; beq.s fail
    bz::link(5, 0);
    guest_push32(cpu.a[0]);
    cpu.a[0] = cpu.d[0];
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto fail;
    BZ_LABEL(test_write, 2);  // btst #0,12(a0) ; bne.s fail
    test_flag(cpu.a[0], FL_WRITING);
    if (cc_ne()) goto fail;
    BZ_LABEL(test_buf, 3);  // move.l (a0),d0 ; cmp.l 8(a0),d0 ; bcc.s fill
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + F_NEXT));
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[0] + F_END));
    if (cc_cc()) goto fill;
    BZ_LABEL(take, 4);  // addq.l #1,(a0) ; movea.l d0,a0 ; moveq #0,d0 ; move.b (a0),d0 ; bra.s exit
    guest_wl(cpu.a[0] + F_NEXT, cpu.d[0] + 1);
    cpu.d[0] = alu_logic<32>(guest_rb(cpu.d[0]));
    goto exit;
    BZ_LABEL(fail, 2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xffffffff);
    goto exit;
    BZ_LABEL(fill, 2);  // move.l a0,d0 ; bsr fill_buffer
    cpu.d[0] = cpu.a[0];
    BZ_CALL(fill_buffer, FILL_BUFFER, exit);
    BZ_LABEL(exit, 3);  // movea.l (a7)+,a0 ; unlk a5 ; rts
    cpu.a[0] = guest_pop32();
    bz::unlk(5);
    BZ_RTS();
}

// ungetc: D0 character, D1 record. Puts the byte back before the next character when the
// buffer has room before it; fl_eof stays as it is.
#define UNGETC_LABELS(X) \
    X(start, 0x118ad0) X(t_read, 0x118ae0) X(t_eof, 0x118ae6) X(t_room, 0x118aec) X(store, 0x118af4) \
    X(fail, 0x118b00) X(exit, 0x118b02)
BZ_ROUTINE(ungetc, "ungetc", UNGETC_LABELS) {
    BZ_ENTRY(UNGETC_LABELS);
    BZ_LABEL(start, 5);  // link a5,#0 ; movem.l d1/a0,-(a7) ; movea.l d1,a0 ; tst.l d1 ; beq.s fail
    bz::open_frame(0, 0x0102);
    cpu.a[0] = cpu.d[1];
    alu_tst<32>(cpu.d[1]);
    if (cc_eq()) goto fail;
    BZ_LABEL(t_read, 2);  // btst #0,13(a0) ; beq.s fail
    test_flag(cpu.a[0], FL_READ);
    if (cc_eq()) goto fail;
    BZ_LABEL(t_eof, 2);  // cmpi.l #-1,d0 ; beq.s fail
    alu_cmp<32>(cpu.d[0], 0xffffffff);
    if (cc_eq()) goto fail;
    BZ_LABEL(t_room, 3);  // move.l (a0),d1 ; cmp.l 4(a0),d1 ; bls.s fail
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[0] + F_NEXT));
    alu_cmp<32>(cpu.d[1], guest_rl(cpu.a[0] + F_BASE));
    if (cc_ls()) goto fail;
    BZ_LABEL(store, 4);  // subq.l #1,(a0) ; movea.l (a0),a0 ; move.b d0,(a0) ; bra.s exit
    guest_wl(cpu.a[0] + F_NEXT, cpu.d[1] - 1);
    cpu.a[0] = cpu.d[1] - 1;
    guest_wb(cpu.a[0], alu_logic<8>(cpu.d[0]));
    goto exit;
    BZ_LABEL(fail, 1);  // moveq #-1,d0
    cpu.d[0] = alu_logic<32>(0xffffffff);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/a0 ; unlk a5 ; rts
    bz::close_frame(0x0102);
    BZ_RTS();
}

// getw: D0 record; two bytes, the high one first, or -1.
#define GETW_LABELS(X) \
    X(start, 0x118b0c) X(after_high, 0x118b18) X(save_high, 0x118b1e) X(after_low, 0x118b24) \
    X(combine, 0x118b2a) X(fail, 0x118b32) X(exit, 0x118b34)
BZ_ROUTINE(getw, "getw", GETW_LABELS) {
    BZ_ENTRY(GETW_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d1/d4,-(a7) ; move.l d0,d4 ; bsr getc
    bz::open_frame(0, 0x0012);
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    BZ_CALL(getc, GETC, after_high);
    BZ_LABEL(after_high, 2);  // cmpi.l #-1,d0 ; beq.s fail
    alu_cmp<32>(cpu.d[0], 0xffffffff);
    if (cc_eq()) goto fail;
    BZ_LABEL(save_high, 3);  // move.l d0,d1 ; move.l d4,d0 ; bsr getc
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    BZ_CALL(getc, GETC, after_low);
    BZ_LABEL(after_low, 2);  // cmpi.l #-1,d0 ; beq.s fail
    alu_cmp<32>(cpu.d[0], 0xffffffff);
    if (cc_eq()) goto fail;
    BZ_LABEL(combine, 3);  // lsl.l #8,d1 ; add.l d1,d0 ; bra.s exit
    cpu.d[1] = op_lsl_l(cpu.d[1], 8);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[1]);
    goto exit;
    BZ_LABEL(fail, 1);  // moveq #-1,d0
    cpu.d[0] = alu_logic<32>(0xffffffff);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/d4 ; unlk a5 ; rts
    bz::close_frame(0x0012);
    BZ_RTS();
}

// fill_buffer: D0 record; the slow path of getc. Sets the stream up, flushes pending output
// to a terminal or pipe before standard input reads, and fills the buffer.
#define FILL_BUFFER_LABELS(X) \
    X(start, 0x118b44) X(not_ready, 0x118b5a) X(setup, 0x118b68) X(stdin_test, 0x118b6e) \
    X(stdout_ready, 0x118b76) X(stdin_class, 0x118b7c) X(flush_out, 0x118b82) X(fill, 0x118b8c) \
    X(buffered, 0x118b92) X(after_in, 0x118ba8) X(unbuffered, 0x118bac) X(after_read, 0x118bc6) \
    X(check, 0x118bc8) X(got, 0x118bcc) X(not_pos, 0x118bec) X(neg, 0x118bf2) X(set_flag, 0x118bf4) \
    X(exit, 0x118bfa)
BZ_ROUTINE(fill_buffer, "fill_buffer", FILL_BUFFER_LABELS) {
    BZ_ENTRY(FILL_BUFFER_LABELS);
    // link a5,#0 ; movem.l d1/a0/a2,-(a7) ; movea.l d0,a2 ; move.w 12(a2),d1 ; andi.w #$8031,d1 ;
    // cmpi.w #$8001,d1 ; beq.s stdin_test
    BZ_LABEL(start, 7);
    bz::open_frame(0, 0x0502);
    cpu.a[2] = cpu.d[0];
    flags_compare(cpu.a[2], 0x8031, FL_READY | FL_READ);
    if (cc_eq()) goto stdin_test;
    // move.w 12(a2),d0 ; andi.w #$31,d0 ; moveq #0,d1 ; cmpi.w #1,d0 ; bne.s set_flag (no flag to add)
    BZ_LABEL(not_ready, 5);
    set_word(cpu.d[0], alu_logic<16>(flags_of(cpu.a[2]) & 0x31));
    cpu.d[1] = alu_logic<32>(0);
    alu_cmp<16>(cpu.d[0], FL_READ);
    if (cc_ne()) goto set_flag;
    BZ_LABEL(setup, 2);  // move.l a2,d0 ; bsr _setbase
    cpu.d[0] = cpu.a[2];
    BZ_CALL(_setbase, SETBASE, stdin_test);
    BZ_LABEL(stdin_test, 3);  // lea iob(a6),a0 ; cmpa.l a0,a2 ; bne.s fill
    cpu.a[0] = bz::static_addr(IOB);
    alu_cmp<32>(cpu.a[2], cpu.a[0]);
    if (cc_ne()) goto fill;
    BZ_LABEL(stdout_ready, 2);  // tst.b stdout+12(a6) ; bpl.s fill
    alu_tst<8>(guest_rb(bz::static_addr(STDOUT) + F_FLAGS));
    if (cc_pl()) goto fill;
    BZ_LABEL(stdin_class, 2);  // btst #7,13(a2) ; bne.s fill
    test_flag(cpu.a[2], FL_BLOCK);
    if (cc_ne()) goto fill;
    BZ_LABEL(flush_out, 3);  // lea stdout(a6),a0 ; move.l a0,d0 ; bsr fflush
    cpu.a[0] = bz::static_addr(STDOUT);
    cpu.d[0] = cpu.a[0];
    BZ_CALL(fflush, FFLUSH, fill);
    BZ_LABEL(fill, 2);  // btst #3,13(a2) ; beq.s unbuffered
    test_flag(cpu.a[2], FL_BUF);
    if (cc_eq()) goto unbuffered;
    // move.w 18(a2),d1 ; ext.l d1 ; move.l d1,-(a7) ; move.l 4(a2),d1 ; moveq #0,d0 ;
    // move.w 14(a2),d0 ; movea.l 20(a2),a0 ; jsr (a0)
    BZ_LABEL(buffered, 8);
    guest_push32(buf_size(cpu.a[2]));
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[2] + F_BASE));
    load_path(cpu.a[2]);
    cpu.a[0] = guest_rl(cpu.a[2] + F_INPUT);
    BZ_CALL_INDIRECT(cpu.a[0], after_in);
    BZ_LABEL(after_in, 2);  // addq.l #4,a7 ; bra.s check
    cpu.a[7] += 4;
    goto check;
    // lea 16(a2),a0 ; move.l a0,4(a2) ; pea 1.w ; move.l a0,d1 ; moveq #0,d0 ; move.w 14(a2),d0 ;
    // bsr read
    BZ_LABEL(unbuffered, 7);
    cpu.a[0] = cpu.a[2] + F_ONE;
    guest_wl(cpu.a[2] + F_BASE, cpu.a[0]);
    guest_push32(1);
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    load_path(cpu.a[2]);
    BZ_CALL_PC(READ, after_read);
    BZ_LABEL(after_read, 1);  // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(check, 2);  // tst.l d0 ; ble.s not_pos
    alu_tst<32>(cpu.d[0]);
    if (cc_le()) goto not_pos;
    // movea.l 4(a2),a0 ; move.l a0,d1 ; add.l d0,d1 ; move.l d1,8(a2) ; moveq #0,d0 ; move.b (a0)+,d0 ;
    // move.l a0,(a2) ; bra.s exit
    BZ_LABEL(got, 8);
    cpu.a[0] = guest_rl(cpu.a[2] + F_BASE);
    cpu.d[1] = alu_add<32>(cpu.a[0], cpu.d[0]);
    guest_wl(cpu.a[2] + F_END, cpu.d[1]);
    cpu.d[0] = alu_logic<32>(guest_rb(cpu.a[0]++));
    guest_wl(cpu.a[2] + F_NEXT, cpu.a[0]);
    goto exit;
    BZ_LABEL(not_pos, 3);  // moveq #fl_eof,d1 ; tst.l d0 ; beq.s set_flag
    cpu.d[1] = FL_EOF;
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto set_flag;
    BZ_LABEL(neg, 1);  // moveq #fl_error,d1
    cpu.d[1] = alu_logic<32>(FL_ERROR);
    BZ_LABEL(set_flag, 2);  // or.w d1,12(a2) ; moveq #-1,d0
    or_flags(cpu.a[2], uint16_t(cpu.d[1]));
    cpu.d[0] = alu_logic<32>(0xffffffff);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/a0/a2 ; unlk a5 ; rts
    bz::close_frame(0x0502);
    BZ_RTS();
}

// putc: D0 character, D1 record; returns the whole argument, or -1. An unbuffered stream
// writes the byte from where putc saved its argument; a line device flushes at 13.
#define PUTC_LABELS(X) \
    X(start, 0x118c1c) X(not_ready, 0x118c32) X(setup, 0x118c40) X(ready, 0x118c46) X(unbuffered, 0x118c4c) \
    X(after_out, 0x118c62) X(out_error, 0x118c6c) X(buffered, 0x118c72) X(enter_write, 0x118c78) \
    X(store, 0x118c7e) X(line_test, 0x118c8e) X(cr_test, 0x118c94) X(flush, 0x118c9c) X(after_flush, 0x118ca2) \
    X(fail, 0x118ca6) X(result, 0x118caa) X(exit, 0x118cae)
BZ_ROUTINE(putc, "putc", PUTC_LABELS) {
    BZ_ENTRY(PUTC_LABELS);
    // link a5,#0 ; movem.l d0-d1/a0/a2,-(a7) ; movea.l d1,a2 ; move.w 12(a2),d1 ; andi.w #$8022,d1 ;
    // cmpi.w #$8002,d1 ; beq.s ready
    BZ_LABEL(start, 7);
    bz::open_frame(0, 0x0503);
    cpu.a[2] = cpu.d[1];
    flags_compare(cpu.a[2], 0x8022, FL_READY | FL_WRITE);
    if (cc_eq()) goto ready;
    BZ_LABEL(not_ready, 4);  // move.w 12(a2),d1 ; andi.w #$22,d1 ; cmpi.w #2,d1 ; bne.s fail
    flags_compare(cpu.a[2], 0x22, FL_WRITE);
    if (cc_ne()) goto fail;
    BZ_LABEL(setup, 2);  // move.l a2,d0 ; bsr _setbase
    cpu.d[0] = cpu.a[2];
    BZ_CALL(_setbase, SETBASE, ready);
    BZ_LABEL(ready, 2);  // btst #2,13(a2) ; beq.s buffered
    test_flag(cpu.a[2], FL_UNBUF);
    if (cc_eq()) goto buffered;
    // pea 1.w ; lea -13(a5),a0 ; move.l a0,d1 ; moveq #0,d0 ; move.w 14(a2),d0 ; movea.l 24(a2),a0 ;
    // jsr (a0)
    BZ_LABEL(unbuffered, 7);
    guest_push32(1);
    cpu.a[0] = cpu.a[5] - 13;
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    load_path(cpu.a[2]);
    cpu.a[0] = guest_rl(cpu.a[2] + F_OUTPUT);
    BZ_CALL_INDIRECT(cpu.a[0], after_out);
    BZ_LABEL(after_out, 3);  // addq.l #4,a7 ; cmpi.l #-1,d0 ; bne.s result
    cpu.a[7] += 4;
    alu_cmp<32>(cpu.d[0], 0xffffffff);
    if (cc_ne()) goto result;
    BZ_LABEL(out_error, 2);  // ori.w #$20,12(a2) ; bra.s fail
    or_flags(cpu.a[2], FL_ERROR);
    goto fail;
    BZ_LABEL(buffered, 2);  // btst #0,12(a2) ; bne.s store
    test_flag(cpu.a[2], FL_WRITING);
    if (cc_ne()) goto store;
    BZ_LABEL(enter_write, 2);  // move.l a2,d0 ; bsr _flsbuf
    cpu.d[0] = cpu.a[2];
    BZ_CALL(_flsbuf, FLSBUF, store);
    // movea.l (a2),a0 ; move.l -16(a5),d0 ; move.b d0,(a0)+ ; move.l a0,(a2) ; cmpa.l 8(a2),a0 ;
    // bcc.s flush
    BZ_LABEL(store, 6);
    cpu.a[0] = guest_rl(cpu.a[2] + F_NEXT);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] - 16));
    guest_wb(cpu.a[0]++, alu_logic<8>(cpu.d[0]));
    guest_wl(cpu.a[2] + F_NEXT, cpu.a[0]);
    alu_cmp<32>(cpu.a[0], guest_rl(cpu.a[2] + F_END));
    if (cc_cc()) goto flush;
    BZ_LABEL(line_test, 2);  // btst #7,13(a2) ; bne.s result
    test_flag(cpu.a[2], FL_BLOCK);
    if (cc_ne()) goto result;
    BZ_LABEL(cr_test, 2);  // cmpi.l #13,-16(a5) ; bne.s result
    alu_cmp<32>(guest_rl(cpu.a[5] - 16), 13);
    if (cc_ne()) goto result;
    BZ_LABEL(flush, 2);  // move.l a2,d0 ; bsr _flsbuf
    cpu.d[0] = cpu.a[2];
    BZ_CALL(_flsbuf, FLSBUF, after_flush);
    BZ_LABEL(after_flush, 2);  // tst.l d0 ; beq.s result
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto result;
    BZ_LABEL(fail, 2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xffffffff);
    goto exit;
    BZ_LABEL(result, 1);  // move.l -16(a5),d0
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] - 16));
    BZ_LABEL(exit, 3);  // movem.l -12(a5),d1/a0/a2 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 12, 0x0502);
    bz::unlk(5);
    BZ_RTS();
}

// putw: D0 value, D1 record: bits 15-8, then bits 7-0; the second putc's result.
#define PUTW_LABELS(X) X(start, 0x118cc6) X(after_high, 0x118cd8) X(after_low, 0x118cde)
BZ_ROUTINE(putw, "putw", PUTW_LABELS) {
    BZ_ENTRY(PUTW_LABELS);
    // link a5,#0 ; movem.l d2-d3,-(a7) ; move.l d0,d2 ; moveq #8,d3 ; lsr.l d3,d0 ; bsr putc
    BZ_LABEL(start, 6);
    bz::open_frame(0, 0x000c);
    cpu.d[2] = alu_logic<32>(cpu.d[0]);
    cpu.d[3] = alu_logic<32>(8);
    cpu.d[0] = op_lsr_l(cpu.d[0], cpu.d[3] & 63);
    BZ_CALL(putc, PUTC, after_high);
    BZ_LABEL(after_high, 2);  // move.l d2,d0 ; bsr putc
    cpu.d[0] = alu_logic<32>(cpu.d[2]);
    BZ_CALL(putc, PUTC, after_low);
    BZ_LABEL(after_low, 3);  // movem.l (a7)+,d2-d3 ; unlk a5 ; rts
    bz::close_frame(0x000c);
    BZ_RTS();
}

// _tidyup: fclose of every record of the table, free ones included.
#define TIDYUP_LABELS(X) X(start, 0x118cee) X(first, 0x118cf8) X(loop, 0x118cfc) X(after_close, 0x118d02) \
    X(exit, 0x118d10)
BZ_ROUTINE(_tidyup, "_tidyup", TIDYUP_LABELS) {
    BZ_ENTRY(TIDYUP_LABELS);
    BZ_LABEL(start, 2);  // link a5,#0 ; movem.l d0/a2,-(a7)
    bz::open_frame(0, 0x0401);
    BZ_LABEL(first, 1);  // lea iob(a6),a2
    cpu.a[2] = bz::static_addr(IOB);
    BZ_LABEL(loop, 2);  // move.l a2,d0 ; bsr fclose
    cpu.d[0] = cpu.a[2];
    BZ_CALL(fclose, FCLOSE, after_close);
    // lea 28(a2),a2 ; move.l a6,d0 ; addi.l #iob_end,d0 ; cmp.l a2,d0 ; bhi.s loop
    BZ_LABEL(after_close, 5);
    cpu.a[2] += FILE_SIZE;
    cpu.d[0] = bz::static_addr(IOB_END);
    alu_cmp<32>(cpu.d[0], cpu.a[2]);
    if (cc_hi()) BZ_LOOP(loop);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d0/a2 ; unlk a5 ; rts
    bz::close_frame(0x0401);
    BZ_RTS();
}

// fclose: D0 record; 0, the flush's result, or -1 for no record. Clears the record; the
// path and the one-byte buffer keep their values.
#define FCLOSE_LABELS(X) \
    X(start, 0x118d18) X(null, 0x118d28) X(init, 0x118d2c) X(ready, 0x118d32) X(flush, 0x118d38) \
    X(after_flush, 0x118d3e) X(not_ready, 0x118d42) X(close, 0x118d48) X(free_test, 0x118d50) \
    X(free, 0x118d56) X(clear, 0x118d5c) X(exit, 0x118d7e)
BZ_ROUTINE(fclose, "fclose", FCLOSE_LABELS) {
    BZ_ENTRY(FCLOSE_LABELS);
    BZ_LABEL(start, 5);  // link a5,#0 ; movem.l d1/d4/a2,-(a7) ; movea.l d0,a2 ; tst.l d0 ; bne.s init
    bz::open_frame(0, 0x0412);
    cpu.a[2] = cpu.d[0];
    alu_tst<32>(cpu.d[0]);
    if (cc_ne()) goto init;
    BZ_LABEL(null, 2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xffffffff);
    goto exit;
    BZ_LABEL(init, 3);  // moveq #0,d4 ; tst.b 12(a2) ; bpl.s not_ready
    cpu.d[4] = 0;
    alu_tst<8>(guest_rb(cpu.a[2] + F_FLAGS));
    if (cc_pl()) goto not_ready;
    BZ_LABEL(ready, 2);  // btst #1,13(a2) ; beq.s close
    test_flag(cpu.a[2], FL_WRITE);
    if (cc_eq()) goto close;
    BZ_LABEL(flush, 2);  // move.l a2,d0 ; bsr fflush
    cpu.d[0] = cpu.a[2];
    BZ_CALL(fflush, FFLUSH, after_flush);
    BZ_LABEL(after_flush, 2);  // move.l d0,d4 ; bra.s close
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    goto close;
    BZ_LABEL(not_ready, 2);  // tst.w 12(a2) ; beq.s free_test
    alu_tst<16>(flags_of(cpu.a[2]));
    if (cc_eq()) goto free_test;
    BZ_LABEL(close, 3);  // moveq #0,d0 ; move.w 14(a2),d0 ; bsr close
    load_path(cpu.a[2]);
    BZ_CALL_PC(CLOSE, free_test);
    BZ_LABEL(free_test, 2);  // btst #1,12(a2) ; beq.s clear
    test_flag(cpu.a[2], FL_OWN);
    if (cc_eq()) goto clear;
    BZ_LABEL(free, 2);  // move.l 4(a2),d0 ; bsr free
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[2] + F_BASE));
    BZ_CALL_PC(FREE, clear);
    // clr.l 8(a2) ; clr.l (a2) ; clr.l 4(a2) ; clr.w 12(a2) ; clr.w 18(a2) ; clr.l 24(a2) ;
    // clr.l 20(a2) ; move.l d4,d0
    BZ_LABEL(clear, 8);
    guest_wl(cpu.a[2] + F_END, 0);
    guest_wl(cpu.a[2] + F_NEXT, 0);
    guest_wl(cpu.a[2] + F_BASE, 0);
    guest_ww(cpu.a[2] + F_FLAGS, 0);
    guest_ww(cpu.a[2] + F_SIZE, 0);
    guest_wl(cpu.a[2] + F_OUTPUT, 0);
    guest_wl(cpu.a[2] + F_INPUT, 0);
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/d4/a2 ; unlk a5 ; rts
    bz::close_frame(0x0412);
    BZ_RTS();
}

// fflush: D0 record; 0 or -1. A stream that is not writable, or in error, is not flushed.
#define FFLUSH_LABELS(X) \
    X(start, 0x118d96) X(check, 0x118da8) X(not_writable, 0x118db4) X(ready_test, 0x118db8) \
    X(setup, 0x118dbe) X(flush, 0x118dc4) X(exit, 0x118dca)
BZ_ROUTINE(fflush, "fflush", FFLUSH_LABELS) {
    BZ_ENTRY(FFLUSH_LABELS);
    // link a5,#0 ; movem.l d1/a2,-(a7) ; movea.l d0,a2 ; moveq #-1,d0 ; cmpa.w #0,a2 ; beq.s exit
    BZ_LABEL(start, 6);
    bz::open_frame(0, 0x0402);
    cpu.a[2] = cpu.d[0];
    cpu.d[0] = 0xffffffff;
    alu_cmp<32>(cpu.a[2], 0);
    if (cc_eq()) goto exit;
    BZ_LABEL(check, 4);  // move.w 12(a2),d1 ; andi.w #$22,d1 ; cmpi.w #2,d1 ; beq.s ready_test
    flags_compare(cpu.a[2], 0x22, FL_WRITE);
    if (cc_eq()) goto ready_test;
    BZ_LABEL(not_writable, 2);  // moveq #-1,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(0xffffffff);
    goto exit;
    BZ_LABEL(ready_test, 2);  // tst.b 12(a2) ; bmi.s flush
    alu_tst<8>(guest_rb(cpu.a[2] + F_FLAGS));
    if (cc_mi()) goto flush;
    BZ_LABEL(setup, 2);  // move.l a2,d0 ; bsr _setbase
    cpu.d[0] = cpu.a[2];
    BZ_CALL(_setbase, SETBASE, flush);
    BZ_LABEL(flush, 2);  // move.l a2,d0 ; bsr _flsbuf
    cpu.d[0] = cpu.a[2];
    BZ_CALL(_flsbuf, FLSBUF, exit);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/a2 ; unlk a5 ; rts
    bz::close_frame(0x0402);
    BZ_RTS();
}

// _flsbuf: D0 record; 0 or -1. Seeks back over unread input, writes out pending output
// (a short write goes on from where it stopped) and enters the write state. An output
// routine that reports nothing written is an error like -1: the loop would not end.
#define FLSBUF_LABELS(X) \
    X(start, 0x118dd4) X(read_state, 0x118de4) X(seek_back, 0x118dee) X(after_tell, 0x118df4) \
    X(after_seek, 0x118e06) X(count, 0x118e0a) X(writing_test, 0x118e16) X(rewind, 0x118e20) X(loop, 0x118e26) \
    X(write, 0x118e2a) X(after_write, 0x118e3e) X(advance, 0x118e46) X(failed, 0x118e4e) X(enter, 0x118e5a) \
    X(exit, 0x118e72)
BZ_ROUTINE(_flsbuf, "_flsbuf", FLSBUF_LABELS) {
    BZ_ENTRY(FLSBUF_LABELS);
    BZ_LABEL(start, 5);  // link a5,#0 ; movem.l d1/d4/a0/a2,-(a7) ; movea.l d0,a2 ; btst #0,12(a2) ; bne.s count
    bz::open_frame(0, 0x0512);
    cpu.a[2] = cpu.d[0];
    test_flag(cpu.a[2], FL_WRITING);
    if (cc_ne()) goto count;
    BZ_LABEL(read_state, 3);  // move.l (a2),d0 ; cmp.l 8(a2),d0 ; beq.s count
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[2] + F_NEXT));
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[2] + F_END));
    if (cc_eq()) goto count;
    BZ_LABEL(seek_back, 2);  // move.l a2,d0 ; bsr ftell
    cpu.d[0] = cpu.a[2];
    BZ_CALL(ftell, FTELL, after_tell);
    BZ_LABEL(after_tell, 5);  // clr.l -(a7) ; move.l d0,d1 ; moveq #0,d0 ; move.w 14(a2),d0 ; bsr lseek
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    load_path(cpu.a[2]);
    BZ_CALL_PC(LSEEK, after_seek);
    BZ_LABEL(after_seek, 1);  // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(count, 3);  // move.l (a2),d4 ; sub.l 4(a2),d4 ; beq.s enter
    cpu.d[4] = alu_sub<32>(guest_rl(cpu.a[2] + F_NEXT), guest_rl(cpu.a[2] + F_BASE));
    if (cc_eq()) goto enter;
    BZ_LABEL(writing_test, 2);  // btst #0,12(a2) ; beq.s enter
    test_flag(cpu.a[2], FL_WRITING);
    if (cc_eq()) goto enter;
    BZ_LABEL(rewind, 1);  // move.l 4(a2),(a2)
    guest_wl(cpu.a[2] + F_NEXT, alu_logic<32>(guest_rl(cpu.a[2] + F_BASE)));
    BZ_LABEL(loop, 2);  // tst.l d4 ; ble.s enter
    alu_tst<32>(cpu.d[4]);
    if (cc_le()) goto enter;
    // move.l d4,-(a7) ; move.l (a2),d1 ; moveq #0,d0 ; move.w 14(a2),d0 ; movea.l 24(a2),a0 ; jsr (a0)
    BZ_LABEL(write, 6);
    guest_push32(cpu.d[4]);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[2] + F_NEXT));
    load_path(cpu.a[2]);
    cpu.a[0] = guest_rl(cpu.a[2] + F_OUTPUT);
    BZ_CALL_INDIRECT(cpu.a[0], after_write);
    BZ_LABEL(after_write, 3);  // addq.l #4,a7 ; tst.l d0 ; ble.s failed
    cpu.a[7] += 4;
    alu_tst<32>(cpu.d[0]);
    if (cc_le()) goto failed;
    BZ_LABEL(advance, 3);  // sub.l d0,d4 ; add.l d0,(a2) ; bra.s loop
    cpu.d[4] = alu_sub<32>(cpu.d[4], cpu.d[0]);
    guest_wl(cpu.a[2] + F_NEXT, alu_add<32>(guest_rl(cpu.a[2] + F_NEXT), cpu.d[0]));
    BZ_LOOP(loop);
    BZ_LABEL(failed, 4);  // ori.w #$20,12(a2) ; move.l 4(a2),(a2) ; moveq #-1,d0 ; bra.s exit
    or_flags(cpu.a[2], FL_ERROR);
    guest_wl(cpu.a[2] + F_NEXT, guest_rl(cpu.a[2] + F_BASE));
    cpu.d[0] = alu_logic<32>(0xffffffff);
    goto exit;
    // ori.w #$100,12(a2) ; move.l 4(a2),d0 ; move.l d0,(a2) ; move.w 18(a2),d1 ; ext.l d1 ;
    // add.l d1,d0 ; move.l d0,8(a2) ; moveq #0,d0
    BZ_LABEL(enter, 8);
    or_flags(cpu.a[2], FL_WRITING);
    cpu.d[0] = guest_rl(cpu.a[2] + F_BASE);
    guest_wl(cpu.a[2] + F_NEXT, cpu.d[0]);
    cpu.d[1] = buf_size(cpu.a[2]);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[1]);
    guest_wl(cpu.a[2] + F_END, cpu.d[0]);
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/d4/a0/a2 ; unlk a5 ; rts
    bz::close_frame(0x0512);
    BZ_RTS();
}

// _setbase: D0 record. Learns the device class from the first byte of the path's options
// (0 SCF and 2 pipe: a line device), chooses the transfer routines and the buffer size,
// and allocates a buffer unless one was given or the stream is unbuffered. The two class
// cases lie before their tests. The class byte is cleared before asking, so a refused
// request makes a line device, as the kernel's all-zero answer does.
#define SETBASE_LABELS(X) \
    X(start, 0x118e7a) X(ask, 0x118e8a) X(after_opt, 0x118e9a) X(line, 0x118ea2) X(block, 0x118eaa) \
    X(class_test, 0x118eb2) X(class_two, 0x118eb6) X(class_other, 0x118ebc) X(class_done, 0x118ebe) \
    X(ready, 0x118ec2) X(block_routines, 0x118ece) X(line_routines, 0x118ee0) X(size, 0x118ef0) \
    X(size_default, 0x118ef6) X(size_block, 0x118efc) X(size_line, 0x118f04) X(base_test, 0x118f0a) \
    X(choose, 0x118f10) X(no_buffer, 0x118f16) X(allocate, 0x118f1a) X(set, 0x118f22) \
    X(after_setbuf, 0x118f2a) X(own, 0x118f30) X(exit, 0x118f36)
BZ_ROUTINE(_setbase, "_setbase", SETBASE_LABELS) {
    BZ_ENTRY(SETBASE_LABELS);
    // link a5,#0 ; movem.l d0-d1/a2,-(a7) ; movea.l d0,a2 ; move.w 12(a2),d0 ; andi.w #$c0,d0 ;
    // bne.s ready
    BZ_LABEL(start, 6);
    bz::open_frame(0, 0x0403);
    cpu.a[2] = cpu.d[0];
    set_word(cpu.d[0], alu_logic<16>(flags_of(cpu.a[2]) & (FL_LINE | FL_BLOCK)));
    if (cc_ne()) goto ready;
    // lea -128(a7),a7 ; clr.b (a7) ; move.l a7,d1 ; moveq #0,d0 ; move.w 14(a2),d0 ; bsr _gs_opt
    BZ_LABEL(ask, 6);
    cpu.a[7] -= 128;
    guest_wb(cpu.a[7], alu_logic<8>(0));
    cpu.d[1] = alu_logic<32>(cpu.a[7]);
    load_path(cpu.a[2]);
    BZ_CALL_PC(GS_OPT, after_opt);
    BZ_LABEL(after_opt, 4);  // move.b (a7),d0 ; ext.w d0 ; ext.l d0 ; bra.s class_test
    cpu.d[0] = alu_ext_l(alu_ext_w(guest_rb(cpu.a[7])));
    goto class_test;
    BZ_LABEL(line, 2);  // ori.w #$40,12(a2) ; bra.s class_done
    or_flags(cpu.a[2], FL_LINE);
    goto class_done;
    BZ_LABEL(block, 2);  // ori.w #$80,12(a2) ; bra.s class_done
    or_flags(cpu.a[2], FL_BLOCK);
    goto class_done;
    BZ_LABEL(class_test, 2);  // tst.l d0 ; beq.s line
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) BZ_LOOP(line);
    BZ_LABEL(class_two, 2);  // cmpi.l #2,d0 ; beq.s line
    alu_cmp<32>(cpu.d[0], 2);
    if (cc_eq()) BZ_LOOP(line);
    BZ_LABEL(class_other, 1);  // bra.s block
    BZ_LOOP(block);
    BZ_LABEL(class_done, 1);  // lea 128(a7),a7
    cpu.a[7] += 128;
    BZ_LABEL(ready, 3);  // ori.w #$8000,12(a2) ; btst #7,13(a2) ; beq.s line_routines
    or_flags(cpu.a[2], FL_READY);
    test_flag(cpu.a[2], FL_BLOCK);
    if (cc_eq()) goto line_routines;
    BZ_LABEL(block_routines, 3);  // move.l #read,20(a2) ; move.l #write,24(a2) ; bra.s size
    guest_wl(cpu.a[2] + F_INPUT, READ);
    guest_wl(cpu.a[2] + F_OUTPUT, alu_logic<32>(WRITE));
    goto size;
    BZ_LABEL(line_routines, 2);  // move.l #readln,20(a2) ; move.l #writeln,24(a2)
    guest_wl(cpu.a[2] + F_INPUT, READLN);
    guest_wl(cpu.a[2] + F_OUTPUT, alu_logic<32>(WRITELN));
    BZ_LABEL(size, 2);  // tst.w 18(a2) ; bne.s base_test
    alu_tst<16>(guest_rw(cpu.a[2] + F_SIZE));
    if (cc_ne()) goto base_test;
    BZ_LABEL(size_default, 2);  // btst #7,13(a2) ; beq.s size_line
    test_flag(cpu.a[2], FL_BLOCK);
    if (cc_eq()) goto size_line;
    BZ_LABEL(size_block, 2);  // move.w #512,18(a2) ; bra.s base_test
    guest_ww(cpu.a[2] + F_SIZE, alu_logic<16>(512));
    goto base_test;
    BZ_LABEL(size_line, 1);  // move.w #256,18(a2)
    guest_ww(cpu.a[2] + F_SIZE, alu_logic<16>(256));
    BZ_LABEL(base_test, 2);  // tst.l 4(a2) ; bne.s exit
    alu_tst<32>(guest_rl(cpu.a[2] + F_BASE));
    if (cc_ne()) goto exit;
    BZ_LABEL(choose, 2);  // btst #2,13(a2) ; beq.s allocate
    test_flag(cpu.a[2], FL_UNBUF);
    if (cc_eq()) goto allocate;
    BZ_LABEL(no_buffer, 2);  // moveq #0,d0 ; bra.s set
    cpu.d[0] = alu_logic<32>(0);
    goto set;
    BZ_LABEL(allocate, 3);  // move.w 18(a2),d0 ; ext.l d0 ; bsr malloc
    cpu.d[0] = alu_ext_l(guest_rw(cpu.a[2] + F_SIZE));
    BZ_CALL_PC(MALLOC, set);
    BZ_LABEL(set, 3);  // move.l d0,d1 ; move.l a2,d0 ; bsr setbuf
    cpu.d[1] = alu_logic<32>(cpu.d[0]);
    cpu.d[0] = cpu.a[2];
    BZ_CALL(setbuf, SETBUF, after_setbuf);
    BZ_LABEL(after_setbuf, 2);  // btst #3,13(a2) ; beq.s exit
    test_flag(cpu.a[2], FL_BUF);
    if (cc_eq()) goto exit;
    BZ_LABEL(own, 1);  // ori.w #$200,12(a2)
    or_flags(cpu.a[2], FL_OWN);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d0-d1/a2 ; unlk a5 ; rts
    bz::close_frame(0x0403);
    BZ_RTS();
}

// setbuf: D0 record, D1 buffer or 0 (unbuffered). Flushes pending output, frees a buffer
// the library allocated, and makes the new buffer read as empty. fl_ready is not set.
#define SETBUF_LABELS(X) \
    X(start, 0x118f48) X(flush, 0x118f58) X(own_test, 0x118f5e) X(free, 0x118f64) X(after_free, 0x118f6a) \
    X(clear, 0x118f70) X(buffered, 0x118f7e) X(size512, 0x118f8a) X(unbuffered, 0x118f92) X(pointers, 0x118fac)
BZ_ROUTINE(setbuf, "setbuf", SETBUF_LABELS) {
    BZ_ENTRY(SETBUF_LABELS);
    BZ_LABEL(start, 5);  // link a5,#0 ; movem.l d0-d1/a2,-(a7) ; movea.l d0,a2 ; btst #0,12(a2) ; beq.s own_test
    bz::open_frame(0, 0x0403);
    cpu.a[2] = cpu.d[0];
    test_flag(cpu.a[2], FL_WRITING);
    if (cc_eq()) goto own_test;
    BZ_LABEL(flush, 2);  // move.l a2,d0 ; bsr fflush
    cpu.d[0] = cpu.a[2];
    BZ_CALL(fflush, FFLUSH, own_test);
    BZ_LABEL(own_test, 2);  // btst #1,12(a2) ; beq.s clear
    test_flag(cpu.a[2], FL_OWN);
    if (cc_eq()) goto clear;
    BZ_LABEL(free, 2);  // move.l 4(a2),d0 ; bsr free
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[2] + F_BASE));
    BZ_CALL_PC(FREE, after_free);
    BZ_LABEL(after_free, 1);  // andi.w #$fdff,12(a2)
    guest_ww(cpu.a[2] + F_FLAGS, alu_logic<16>(flags_of(cpu.a[2]) & ~FL_OWN));
    BZ_LABEL(clear, 4);  // andi.w #$fef3,12(a2) ; move.l -8(a5),d1 ; move.l d1,4(a2) ; beq.s unbuffered
    guest_ww(cpu.a[2] + F_FLAGS, alu_logic<16>(flags_of(cpu.a[2]) & 0xfef3));
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] - 8));
    guest_wl(cpu.a[2] + F_BASE, cpu.d[1]);
    if (cc_eq()) goto unbuffered;
    BZ_LABEL(buffered, 3);  // ori.w #8,12(a2) ; tst.w 18(a2) ; bne.s pointers
    or_flags(cpu.a[2], FL_BUF);
    alu_tst<16>(guest_rw(cpu.a[2] + F_SIZE));
    if (cc_ne()) goto pointers;
    BZ_LABEL(size512, 2);  // move.w #512,18(a2) ; bra.s pointers
    guest_ww(cpu.a[2] + F_SIZE, alu_logic<16>(512));
    goto pointers;
    // move.l a2,d1 ; addi.l #16,d1 ; move.l d1,4(a2) ; ori.w #4,12(a2) ; move.w #1,18(a2)
    BZ_LABEL(unbuffered, 5);
    cpu.d[1] = alu_add<32>(cpu.a[2], F_ONE);
    guest_wl(cpu.a[2] + F_BASE, cpu.d[1]);
    or_flags(cpu.a[2], FL_UNBUF);
    guest_ww(cpu.a[2] + F_SIZE, alu_logic<16>(1));
    // move.w 18(a2),d1 ; ext.l d1 ; add.l 4(a2),d1 ; move.l d1,8(a2) ; move.l d1,(a2) ;
    // movem.l (a7)+,d0-d1/a2 ; unlk a5 ; rts
    BZ_LABEL(pointers, 8);
    cpu.d[1] = alu_add<32>(buf_size(cpu.a[2]), guest_rl(cpu.a[2] + F_BASE));
    guest_wl(cpu.a[2] + F_END, cpu.d[1]);
    guest_wl(cpu.a[2] + F_NEXT, alu_logic<32>(cpu.d[1]));
    bz::close_frame(0x0403);
    BZ_RTS();
}

// ftell: D0 record; the path's position corrected by what the buffer holds, or -1.
#define FTELL_LABELS(X) \
    X(start, 0x118fd0) X(open_test, 0x118fe0) X(ready_test, 0x118fe6) X(setup, 0x118fec) X(ask, 0x118ff2) \
    X(seek, 0x118ff8) X(after_seek, 0x119000) X(writing, 0x11900a) X(reading, 0x119012) X(fail, 0x11901a) \
    X(exit, 0x11901c)
BZ_ROUTINE(ftell, "ftell", FTELL_LABELS) {
    BZ_ENTRY(FTELL_LABELS);
    BZ_LABEL(start, 5);  // link a5,#0 ; movem.l d1/a2,-(a7) ; movea.l d0,a2 ; tst.l d0 ; beq.s fail
    bz::open_frame(0, 0x0402);
    cpu.a[2] = cpu.d[0];
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto fail;
    BZ_LABEL(open_test, 3);  // moveq #3,d0 ; and.w 12(a2),d0 ; beq.s fail
    cpu.d[0] = alu_logic<32>(flags_of(cpu.a[2]) & 3);
    if (cc_eq()) goto fail;
    BZ_LABEL(ready_test, 2);  // tst.b 12(a2) ; bmi.s ask
    alu_tst<8>(guest_rb(cpu.a[2] + F_FLAGS));
    if (cc_mi()) goto ask;
    BZ_LABEL(setup, 2);  // move.l a2,d0 ; bsr _setbase
    cpu.d[0] = cpu.a[2];
    BZ_CALL(_setbase, SETBASE, ask);
    BZ_LABEL(ask, 2);  // pea 1.w ; moveq #0,d1
    guest_push32(1);
    cpu.d[1] = alu_logic<32>(0);
    BZ_LABEL(seek, 3);  // moveq #0,d0 ; move.w 14(a2),d0 ; bsr lseek
    load_path(cpu.a[2]);
    BZ_CALL_PC(LSEEK, after_seek);
    BZ_LABEL(after_seek, 3);  // addq.l #4,a7 ; btst #0,12(a2) ; beq.s reading
    cpu.a[7] += 4;
    test_flag(cpu.a[2], FL_WRITING);
    if (cc_eq()) goto reading;
    BZ_LABEL(writing, 3);  // add.l (a2),d0 ; sub.l 4(a2),d0 ; bra.s exit
    cpu.d[0] = alu_add<32>(cpu.d[0], guest_rl(cpu.a[2] + F_NEXT));
    cpu.d[0] = alu_sub<32>(cpu.d[0], guest_rl(cpu.a[2] + F_BASE));
    goto exit;
    BZ_LABEL(reading, 3);  // add.l (a2),d0 ; sub.l 8(a2),d0 ; bra.s exit
    cpu.d[0] = alu_add<32>(cpu.d[0], guest_rl(cpu.a[2] + F_NEXT));
    cpu.d[0] = alu_sub<32>(cpu.d[0], guest_rl(cpu.a[2] + F_END));
    goto exit;
    BZ_LABEL(fail, 1);  // moveq #-1,d0
    cpu.d[0] = alu_logic<32>(0xffffffff);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/a2 ; unlk a5 ; rts
    bz::close_frame(0x0402);
    BZ_RTS();
}

}  // namespace game
