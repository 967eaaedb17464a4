// The C start-up of the game module: from the kernel's process registers to main and on to
// exit. It records the start-up values, turns the parameter area (command-line text or the
// exec block that os9exec builds) into argc, argv and the environment, sets up stdio, marks
// the stack limits, takes the statics from the program's data module when there is one,
// and calls main. Beside it: the stack check the larger routines call at entry, the two
// stack figures, the first use of an unlinked user trap and the start-up failure report.
#include "recompiled/libc/stdio.h"

namespace libc {

// Start-up layouts: where the module keeps its stack statics and texts, and its exits.
struct game_start : game_lib {
    static constexpr uint32_t stack_limit_static = 0x2600;  // lowest address the stack may reach
    static constexpr uint32_t overflow_text = 0x1002ce;
    static constexpr uint32_t stkchec_pc = 0x100170, write_error_line_pc = 0x10019c, exit_now_pc = 0x11a88c;
    static uint32_t write_error_line(uint32_t pc) { return game::write_error_line(pc); }
    // _cstart and trapinit: the statics, texts and routines they reach.
    static constexpr uint32_t environ_static = 0x1884, iob_static = 0x14e4;
    static constexpr uint32_t first_failure_text = 0x1002e8, failure_name_text = 0x10030e,
                              trap_module_name = 0x100315;
    static constexpr uint32_t main_pc = 0x1094ae, exit_pc = 0x11a876, utinit_pc = 0x11a896;
    static constexpr uint32_t iobinit_pc = 0x119458, initarg_pc = 0x119dd2, set_stack_limits_pc = 0x100156,
                              copy_string_pc = 0x100364, init_static_data_pc = 0x1001aa, report_pc = 0x100324;
    // The game takes its statics from its data module before main; the intro's are the
    // kernel's copy of its initialised data.
    static constexpr bool loads_static_data = true;
};
struct bumper_start : bumper_lib {
    static constexpr uint32_t stack_limit_static = 0x05c8;
    static constexpr uint32_t overflow_text = 0x0e01f8;
    static constexpr uint32_t stkchec_pc = 0x0e0170, write_error_line_pc = 0x0e019c, exit_now_pc = 0x0e2c3a;
    static uint32_t write_error_line(uint32_t pc) { return bumper::write_error_line(pc); }
    static constexpr uint32_t environ_static = 0x04e2, iob_static = 0x0146;
    static constexpr uint32_t first_failure_text = 0x0e0212, failure_name_text = 0x0e0238,
                              trap_module_name = 0x0e023f;
    static constexpr uint32_t main_pc = 0x0e0294, exit_pc = 0x0e2c24, utinit_pc = 0x0e2c44;
    static constexpr uint32_t iobinit_pc = 0x0e1cce, initarg_pc = 0x0e2648, set_stack_limits_pc = 0x0e0156,
                              copy_string_pc = 0x0e028e, init_static_data_pc = 0, report_pc = 0x0e024e;
    static constexpr bool loads_static_data = false;
};
constexpr uint32_t STACK_TOP = 0x0000, STACK_LIMIT = 0x0004, STACK_LOW = 0x0008;

// set_stack_limits: the stack may reach down to its static; top and low-water mark are
// A7. Runs on into _stkchec with a request of 252 bytes, whose return is the caller's.
#define SET_STACK_LIMITS_LABELS(X) X(start, 0x00)
BZ_SHARED_BODY(set_stack_limits, SET_STACK_LIMITS_LABELS) {
    BZ_ENTRY(SET_STACK_LIMITS_LABELS);
    // move.l a6,d0 ; addi.l #limit-$8000,d0 ; move.l d0,4-$8000(a6) ; move.l a7,-$8000(a6) ;
    // move.l a7,8-$8000(a6) ; move.l #-252,d0
    BZ_LABEL(start, 6);
    guest_wl(bz::static_addr(STACK_LIMIT), bz::static_addr(L::stack_limit_static));
    guest_wl(bz::static_addr(STACK_TOP), cpu.a[7]);
    guest_wl(bz::static_addr(STACK_LOW), cpu.a[7]);
    cpu.d[0] = alu_logic<32>(uint32_t(-252));
    BZ_FALL_INTO(L::stkchec_pc);
}

// _stkchec: D0 = minus the stack bytes the caller needs. Lowers the low-water mark; below
// the limit it writes the overflow line and ends the process with status 2. Only D0 and
// the flags change when it returns.
#define STKCHEC_LABELS(X) \
    X(start, 0x00) X(limit_test, 0x08) X(lower, 0x0e) X(done, 0x12) X(overflow, 0x14) X(after_write, 0x1a)
BZ_SHARED_BODY(_stkchec, STKCHEC_LABELS) {
    BZ_ENTRY(STKCHEC_LABELS);
    BZ_LABEL(start, 3);  // add.l a7,d0 ; cmp.l low(a6),d0 ; bcc.s done
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.a[7]);
    alu_cmp<32>(cpu.d[0], guest_rl(bz::static_addr(STACK_LOW)));
    if (cc_cc()) goto done;
    BZ_LABEL(limit_test, 2);  // cmp.l limit(a6),d0 ; bcs.s overflow
    alu_cmp<32>(cpu.d[0], guest_rl(bz::static_addr(STACK_LIMIT)));
    if (cc_cs()) goto overflow;
    BZ_LABEL(lower, 1);  // move.l d0,low(a6)
    guest_wl(bz::static_addr(STACK_LOW), alu_logic<32>(cpu.d[0]));
    BZ_LABEL(done, 1);  // rts
    BZ_RTS();
    BZ_LABEL(overflow, 2);  // lea overflow_text,a0 ; bsr write_error_line
    cpu.a[0] = L::overflow_text;
    BZ_CALL(L::write_error_line, L::write_error_line_pc, after_write);
    BZ_LABEL(after_write, 1);  // bra _exit (D0 is 2 from the write)
    return L::exit_now_pc;
}

// write_error_line: A0 text; I$WritLn of up to 100 bytes on path 2. D0 is left 2, D1's
// low word is kept, C is clear.
#define WRITE_ERROR_LINE_LABELS(X) X(start, 0x00) X(trap, 0x06) X(after, 0x0a)
BZ_SHARED_BODY(write_error_line, WRITE_ERROR_LINE_LABELS) {
    BZ_ENTRY(WRITE_ERROR_LINE_LABELS);
    BZ_LABEL(start, 3);  // move.w d1,-(a7) ; moveq #2,d0 ; moveq #100,d1
    guest_push16(uint16_t(cpu.d[1]));
    cpu.d[0] = alu_logic<32>(2);
    cpu.d[1] = alu_logic<32>(100);
    BZ_TRAP0(trap, 0x8c, after);  // os9 I$WritLn
    BZ_LABEL(after, 2);  // move.w (a7)+,d1 ; rts
    set_word(cpu.d[1], alu_logic<16>(guest_pop16()));
    BZ_RTS();
}

// copy_string: A0 source, A1 destination, up to and including the terminator; both end
// just past it.
#define COPY_STRING_LABELS(X) X(start, 0x00) X(done, 0x04)
BZ_SHARED_BODY(copy_string, COPY_STRING_LABELS) {
    BZ_ENTRY(COPY_STRING_LABELS);
    BZ_LABEL(start, 2);  // move.b (a0)+,(a1)+ ; bne.s start
    guest_wb(cpu.a[1]++, alu_logic<8>(guest_rb(cpu.a[0]++)));
    if (cc_ne()) BZ_LOOP(start);
    BZ_LABEL(done, 1);  // rts
    BZ_RTS();
}

// _initarg: A0 command-line text, D5 its size, D2 = 1; the stack holds, above the return
// address, the program name and a zero long. Pushes each argument's address, then the
// table's address and argc, puts the table in order and returns through A5. Spaces, tabs
// and commas separate arguments; a quote or an apostrophe runs to the same character; a
// carriage return ends the scan, or inside an argument only that argument.
#define INITARG_LABELS(X) \
    X(start, 0x00) X(skip, 0x02) X(skip_take, 0x06) X(skip_cr, 0x0a) X(skip_space, 0x10) X(skip_tab, 0x16) \
    X(skip_comma, 0x1c) X(count, 0x22) X(apostrophe, 0x2a) X(unquoted, 0x30) X(unq_loop, 0x34) \
    X(unq_take, 0x38) X(unq_cr, 0x3c) X(unq_space, 0x42) X(unq_tab, 0x48) X(unq_comma, 0x4e) X(unq_end, 0x54) \
    X(quoted, 0x5a) X(q_loop, 0x5c) X(q_take, 0x60) X(q_end, 0x66) X(finish, 0x68) X(reverse, 0x72) \
    X(rev_loop, 0x74) X(done, 0x82)
BZ_SHARED_BODY(_initarg, INITARG_LABELS) {
    // a0 text, d5 bytes left, d2 argc, d0 the byte (and the quote), a1/d1 the reversal.
    BZ_ENTRY(INITARG_LABELS);
    BZ_LABEL(start, 1);  // movea.l (a7)+,a5
    cpu.a[5] = guest_pop32();
    BZ_LABEL(skip, 2);  // subq.l #1,d5 ; bmi.s finish
    cpu.d[5] = alu_sub<32>(cpu.d[5], 1);
    if (cc_mi()) goto finish;
    BZ_LABEL(skip_take, 2);  // move.b (a0)+,d0 ; beq.s skip
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[0]++)));
    if (cc_eq()) BZ_LOOP(skip);
    BZ_LABEL(skip_cr, 2);  // cmpi.b #13,d0 ; beq.s finish
    alu_cmp<8>(cpu.d[0], 13);
    if (cc_eq()) goto finish;
    BZ_LABEL(skip_space, 2);  // cmpi.b #' ',d0 ; beq.s skip
    alu_cmp<8>(cpu.d[0], ' ');
    if (cc_eq()) BZ_LOOP(skip);
    BZ_LABEL(skip_tab, 2);  // cmpi.b #9,d0 ; beq.s skip
    alu_cmp<8>(cpu.d[0], 9);
    if (cc_eq()) BZ_LOOP(skip);
    BZ_LABEL(skip_comma, 2);  // cmpi.b #',',d0 ; beq.s skip
    alu_cmp<8>(cpu.d[0], ',');
    if (cc_eq()) BZ_LOOP(skip);
    BZ_LABEL(count, 3);  // addq.l #1,d2 ; cmpi.b #'"',d0 ; beq.s quoted
    cpu.d[2] = alu_add<32>(cpu.d[2], 1);
    alu_cmp<8>(cpu.d[0], '"');
    if (cc_eq()) goto quoted;
    BZ_LABEL(apostrophe, 2);  // cmpi.b #$27,d0 ; beq.s quoted
    alu_cmp<8>(cpu.d[0], 0x27);
    if (cc_eq()) goto quoted;
    BZ_LABEL(unquoted, 1);  // pea -1(a0)
    guest_push32(cpu.a[0] - 1);
    BZ_LABEL(unq_loop, 2);  // subq.l #1,d5 ; bmi.s finish
    cpu.d[5] = alu_sub<32>(cpu.d[5], 1);
    if (cc_mi()) goto finish;
    BZ_LABEL(unq_take, 2);  // move.b (a0)+,d0 ; beq.s skip
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[0]++)));
    if (cc_eq()) BZ_LOOP(skip);
    BZ_LABEL(unq_cr, 2);  // cmpi.b #13,d0 ; beq.s unq_end
    alu_cmp<8>(cpu.d[0], 13);
    if (cc_eq()) goto unq_end;
    BZ_LABEL(unq_space, 2);  // cmpi.b #' ',d0 ; beq.s unq_end
    alu_cmp<8>(cpu.d[0], ' ');
    if (cc_eq()) goto unq_end;
    BZ_LABEL(unq_tab, 2);  // cmpi.b #9,d0 ; beq.s unq_end
    alu_cmp<8>(cpu.d[0], 9);
    if (cc_eq()) goto unq_end;
    BZ_LABEL(unq_comma, 2);  // cmpi.b #',',d0 ; bne.s unq_loop
    alu_cmp<8>(cpu.d[0], ',');
    if (cc_ne()) BZ_LOOP(unq_loop);
    BZ_LABEL(unq_end, 2);  // clr.b -1(a0) ; bra.s skip
    guest_wb(cpu.a[0] - 1, alu_logic<8>(0));
    BZ_LOOP(skip);
    BZ_LABEL(quoted, 1);  // pea (a0)
    guest_push32(cpu.a[0]);
    BZ_LABEL(q_loop, 2);  // subq.l #1,d5 ; bmi.s finish
    cpu.d[5] = alu_sub<32>(cpu.d[5], 1);
    if (cc_mi()) goto finish;
    BZ_LABEL(q_take, 3);  // move.b (a0)+,d1 ; cmp.b d1,d0 ; bne.s q_loop
    set_byte(cpu.d[1], guest_rb(cpu.a[0]++));
    alu_cmp<8>(cpu.d[0], cpu.d[1]);
    if (cc_ne()) BZ_LOOP(q_loop);
    BZ_LABEL(q_end, 2);  // clr.b -1(a0) ; bra.s skip
    guest_wb(cpu.a[0] - 1, alu_logic<8>(0));
    BZ_LOOP(skip);
    BZ_LABEL(finish, 4);  // pea (a7) ; move.l d2,-(a7) ; cmpi.l #1,d2 ; ble.s done
    guest_push32(cpu.a[7]);
    guest_push32(cpu.d[2]);
    alu_cmp<32>(cpu.d[2], 1);
    if (cc_le()) goto done;
    BZ_LABEL(reverse, 4);  // lea 8(a7),a1 ; move.l d2,d1 ; subq.l #1,d1 ; lsl.l #2,d1
    cpu.a[1] = cpu.a[7] + 8;
    cpu.d[1] = alu_sub<32>(cpu.d[2], 1);
    cpu.d[1] = op_lsl_l(cpu.d[1], 2);
    // move.l (a1),d0 ; move.l 0(a1,d1.l),(a1)+ ; move.l d0,-4(a1,d1.l) ; subq.l #8,d1 ; bgt.s rev_loop
    BZ_LABEL(rev_loop, 5);
    cpu.d[0] = guest_rl(cpu.a[1]);
    guest_wl(cpu.a[1], guest_rl(cpu.a[1] + cpu.d[1]));
    cpu.a[1] += 4;
    guest_wl(cpu.a[1] - 4 + cpu.d[1], alu_logic<32>(cpu.d[0]));
    cpu.d[1] = alu_sub<32>(cpu.d[1], 8);
    if (cc_gt()) BZ_LOOP(rev_loop);
    BZ_LABEL(done, 1);  // jmp (a5)
    return cpu.a[5];
}

}  // namespace libc

namespace game {
BZ_SHARED_ROUTINE(set_stack_limits, "set_stack_limits", 0x100156, libc::set_stack_limits, libc::game_start)
BZ_SHARED_ROUTINE(_stkchec, "_stkchec", 0x100170, libc::_stkchec, libc::game_start)
BZ_SHARED_ROUTINE(write_error_line, "write_error_line", 0x10019c, libc::write_error_line, libc::game_start)
BZ_SHARED_ROUTINE(copy_string, "copy_string", 0x100364, libc::copy_string, libc::game_start)
BZ_SHARED_ROUTINE(_initarg, "_initarg", 0x119dd2, libc::_initarg, libc::game_start)
}  // namespace game
namespace bumper {
uint32_t write_error_line(uint32_t pc);
BZ_SHARED_ROUTINE(set_stack_limits, "set_stack_limits", 0x0e0156, libc::set_stack_limits, libc::bumper_start)
BZ_SHARED_ROUTINE(_stkchec, "_stkchec", 0x0e0170, libc::_stkchec, libc::bumper_start)
BZ_SHARED_ROUTINE(write_error_line, "write_error_line", 0x0e019c, libc::write_error_line, libc::bumper_start)
BZ_SHARED_ROUTINE(copy_string, "copy_string", 0x0e028e, libc::copy_string, libc::bumper_start)
BZ_SHARED_ROUTINE(_initarg, "_initarg", 0x0e2648, libc::_initarg, libc::bumper_start)
}  // namespace bumper

namespace libc {
using namespace stdio;

namespace {
constexpr uint32_t MEM_SIZE = 0x0010, MEM_SIZE_2 = 0x0014, PATH_COUNT = 0x0018, SYS_GLOBALS = 0x001a;
inline uint32_t st(uint32_t o) { return bz::static_addr(o); }
}  // namespace

// _cstart: the module entry, never called. D3 paths, D5 parameter size, D6 data-area size,
// A3 module header, A4 system globals or 0, A5 = A7 = parameter area, A6 = statics + 0x8000.
// In the exec block form A0 is the block's end, A1 walks its offset table down, D1 counts
// and A2 is the argument table; the failure report at the end is shared with trapinit.
#define CSTART_LABELS(X) \
    X(start, 0x0) X(sys, 0x14) X(sys_zero, 0x1a) X(sys_a4, 0x22) X(form, 0x26) X(odd_test, 0x2c) \
    X(word_test, 0x36) X(terminate, 0x40) X(cmdline, 0x44) X(exec_block, 0x5a) X(env_loop, 0x5c) \
    X(env_entry, 0x66) X(env_end, 0x6c) X(arg_loop, 0x78) X(arg_entry, 0x7c) X(arg_end, 0x80) \
    X(below_test, 0x86) X(first_arg, 0x90) X(no_first, 0x96) X(name, 0x9c) X(name_scan, 0x9e) \
    X(name_mark, 0xa2) X(name_fc, 0xa6) X(name_offset, 0xac) X(name_alt, 0xb4) X(name_alt_offset, \
    0xbc) X(own_name, 0xc4) X(store_name, 0xc8) X(iobinit, 0xd2) X(after_iobinit, 0xdc) X(limits, \
    0xe0) X(after_limits, 0xe2) X(after_init, 0xee) X(after_main, 0xf8) X(report, 0x2d2) \
    X(report_name, 0x2dc) X(report_arg, 0x2ea) X(report_sep, 0x2f0) X(report_line, 0x2f8) \
    X(report_exit, 0x30a)
BZ_SHARED_BODY(cstart, CSTART_LABELS) {
    BZ_ENTRY(CSTART_LABELS);
    // move.l d6,mem(a6) ; move.l d6,mem2(a6) ; move.w d3,paths(a6) ; btst #5,$14(a3) ; beq.s form
    BZ_LABEL(start, 5);
    guest_wl(st(MEM_SIZE), cpu.d[6]);
    guest_wl(st(MEM_SIZE_2), cpu.d[6]);
    guest_ww(st(PATH_COUNT), alu_logic<16>(cpu.d[3]));
    cpu.z = !(guest_rb(cpu.a[3] + 0x14) & 0x20);
    if (cc_eq()) goto form;
    BZ_LABEL(sys, 2);  // cmpa.w #0,a4 ; bne.s sys_a4
    alu_cmp<32>(cpu.a[4], 0);
    if (cc_ne()) goto sys_a4;
    BZ_LABEL(sys_zero, 2);  // move.l 0.w,sysg(a6) ; bra.s form
    guest_wl(st(SYS_GLOBALS), alu_logic<32>(guest_rl(0)));
    goto form;
    BZ_LABEL(sys_a4, 1);  // move.l a4,sysg(a6)
    guest_wl(st(SYS_GLOBALS), cpu.a[4]);
    BZ_LABEL(form, 2);  // move.l d5,d0 ; beq.s cmdline
    cpu.d[0] = alu_logic<32>(cpu.d[5]);
    if (cc_eq()) goto cmdline;
    BZ_LABEL(odd_test, 3);  // lea 0(a5,d5.l),a0 ; btst #0,d5 ; bne.s terminate
    cpu.a[0] = cpu.a[5] + cpu.d[5];
    cpu.z = !(cpu.d[5] & 1);
    if (cc_ne()) goto terminate;
    BZ_LABEL(word_test, 2);  // tst.w -2(a0) ; beq.s exec_block
    alu_tst<16>(guest_rw(cpu.a[0] - 2));
    if (cc_eq()) goto exec_block;
    BZ_LABEL(terminate, 1);  // clr.b -1(a0)
    guest_wb(cpu.a[0] - 1, alu_logic<8>(0));
    // move.l $c(a3),d0 ; adda.l d0,a3 ; clr.l -(a7) ; move.l a3,-(a7) ; moveq #1,d2 ; movea.l a5,a0 ;
    // pea iobinit(pc) ; jmp _initarg (it returns through A5 to the _iobinit call)
    BZ_LABEL(cmdline, 8);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[3] + 0x0c));
    cpu.a[3] += cpu.d[0];
    guest_push32(0);
    guest_push32(cpu.a[3]);
    cpu.d[2] = alu_logic<32>(1);
    cpu.a[0] = cpu.a[5];
    BZ_CALL_PC(L::initarg_pc, iobinit);
    goto iobinit;
    BZ_LABEL(exec_block, 2);  // lea -4(a0),a1 ; moveq #0,d1
    cpu.a[1] = cpu.a[0] - 4;
    cpu.d[1] = alu_logic<32>(0);
    BZ_LABEL(env_loop, 2);  // move.l -(a1),d0 ; beq.s env_end
    cpu.a[1] -= 4;
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[1]));
    if (cc_eq()) goto env_end;
    // add.l a5,d0 ; move.l d0,(a1) ; movea.l d0,a2 ; clr.b -1(a2) ; addq.l #1,d1 ; bra.s env_loop
    BZ_LABEL(env_entry, 6);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.a[5]);
    guest_wl(cpu.a[1], cpu.d[0]);
    cpu.a[2] = cpu.d[0];
    guest_wb(cpu.a[2] - 1, 0);
    cpu.d[1] = alu_add<32>(cpu.d[1], 1);
    BZ_LOOP(env_loop);
    BZ_LABEL(env_end, 3);  // lea 4(a1),a2 ; move.l a2,environ(a6) ; moveq #0,d1
    cpu.a[2] = cpu.a[1] + 4;
    guest_wl(st(L::environ_static), cpu.a[2]);
    cpu.d[1] = alu_logic<32>(0);
    BZ_LABEL(arg_loop, 2);  // move.l -(a1),d0 ; beq.s arg_end
    cpu.a[1] -= 4;
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[1]));
    if (cc_eq()) goto arg_end;
    // add.l a5,d0 ; move.l d0,(a1) ; movea.l d0,a2 ; clr.b -1(a2) ; addq.l #1,d1 ; bra.s arg_loop
    BZ_LABEL(arg_entry, 6);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.a[5]);
    guest_wl(cpu.a[1], cpu.d[0]);
    cpu.a[2] = cpu.d[0];
    guest_wb(cpu.a[2] - 1, 0);
    cpu.d[1] = alu_add<32>(cpu.d[1], 1);
    BZ_LOOP(arg_loop);
    BZ_LABEL(arg_end, 2);  // tst.l d1 ; bne.s first_arg
    alu_tst<32>(cpu.d[1]);
    if (cc_ne()) goto first_arg;
    BZ_LABEL(below_test, 2);  // tst.w -2(a1) ; bne.s no_first
    alu_tst<16>(guest_rw(cpu.a[1] - 2));
    if (cc_ne()) goto no_first;
    BZ_LABEL(first_arg, 4);  // move.l a5,(a1) ; addq.l #2,d1 ; lea -4(a1),a2 ; bra.s name
    guest_wl(cpu.a[1], cpu.a[5]);
    cpu.d[1] = alu_add<32>(cpu.d[1], 2);
    cpu.a[2] = cpu.a[1] - 4;
    goto name;
    BZ_LABEL(no_first, 3);  // clr.b -1(a1) ; moveq #1,d1 ; movea.l a1,a2
    guest_wb(cpu.a[1] - 1, 0);
    cpu.d[1] = alu_logic<32>(1);
    cpu.a[2] = cpu.a[1];
    BZ_LABEL(name, 3);  // move.l -8(a0),d0 ; movea.l d0,a4 ; beq.s name_alt
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] - 8));
    cpu.a[4] = cpu.d[0];
    if (cc_eq()) goto name_alt;
    BZ_LABEL(name_scan, 2);  // tst.b (a4)+ ; bne.s name_scan
    alu_tst<8>(guest_rb(cpu.a[4]++));
    if (cc_ne()) BZ_LOOP(name_scan);
    BZ_LABEL(name_mark, 2);  // cmpa.l a1,a4 ; bcc.s own_name
    alu_cmp<32>(cpu.a[4], cpu.a[1]);
    if (cc_cc()) goto own_name;
    BZ_LABEL(name_fc, 2);  // cmpi.b #$fc,(a4) ; bne.s own_name
    alu_cmp<8>(guest_rb(cpu.a[4]), 0xfc);
    if (cc_ne()) goto own_name;
    BZ_LABEL(name_offset, 3);  // move.l 2(a4),d0 ; add.l a5,d0 ; bra.s store_name
    cpu.d[0] = alu_add<32>(guest_rl(cpu.a[4] + 2), cpu.a[5]);
    goto store_name;
    BZ_LABEL(name_alt, 2);  // cmpi.b #$fc,2(a5) ; bne.s own_name
    alu_cmp<8>(guest_rb(cpu.a[5] + 2), 0xfc);
    if (cc_ne()) goto own_name;
    BZ_LABEL(name_alt_offset, 3);  // move.l 4(a5),d0 ; add.l a5,d0 ; bra.s store_name
    cpu.d[0] = alu_add<32>(guest_rl(cpu.a[5] + 4), cpu.a[5]);
    goto store_name;
    BZ_LABEL(own_name, 2);  // move.l $c(a3),d0 ; add.l a3,d0
    cpu.d[0] = alu_add<32>(guest_rl(cpu.a[3] + 0x0c), cpu.a[3]);
    BZ_LABEL(store_name, 4);  // move.l d0,(a2) ; clr.b -1(a2) ; move.l a2,-(a7) ; move.l d1,-(a7)
    guest_wl(cpu.a[2], cpu.d[0]);
    guest_wb(cpu.a[2] - 1, 0);
    guest_push32(cpu.a[2]);
    guest_push32(cpu.d[1]);
    BZ_LABEL(iobinit, 1);  // bsr _iobinit
    BZ_CALL_PC(L::iobinit_pc, after_iobinit);
    BZ_LABEL(after_iobinit, 1);  // bcs.w report
    if (cc_cs()) goto report;
    BZ_LABEL(limits, 1);  // bsr set_stack_limits
    BZ_CALL_PC(L::set_stack_limits_pc, after_limits);
    // game: move.l (a7)+,d0 ; move.l (a7)+,d1 ; move.l environ(a6),-(a7) ; suba.l a5,a5 ; bsr init_static_data
    // intro: move.l (a7)+,d0 ; move.l (a7),d1 ; suba.l a5,a5 ; move.l environ(a6),(a7) ; bsr main
    BZ_LABEL(after_limits, 5);
    cpu.d[0] = guest_pop32();
    cpu.d[1] = guest_pop32();
    guest_push32(guest_rl(st(L::environ_static)));
    cpu.a[5] = 0;
    if constexpr (L::loads_static_data) {
        BZ_CALL_PC(L::init_static_data_pc, after_init);
    } else {
        BZ_CALL_PC(L::main_pc, after_main);
        goto main_returned;
    }
    BZ_LABEL(after_init, 1);  // jsr main
    BZ_CALL_PC(L::main_pc, after_main);
main_returned: __attribute__((unused));
    BZ_LABEL(after_main, 2);  // moveq #0,d0 ; jsr exit (it does not return)
    cpu.d[0] = alu_logic<32>(0);
    guest_push32(after_main_pc + 8);
    return guest_call(L::exit_pc);
    BZ_LABEL(report, 3);  // move.l a0,-(a7) ; lea first_failure,a0 ; bsr write_error_line
    guest_push32(cpu.a[0]);
    cpu.a[0] = L::first_failure_text;
    BZ_CALL_PC(L::write_error_line_pc, report_name);
    BZ_LABEL(report_name, 3);  // lea iob(a6),a1 ; lea name_text,a0 ; bsr copy_string
    cpu.a[1] = st(L::iob_static);
    cpu.a[0] = L::failure_name_text;
    BZ_CALL_PC(L::copy_string_pc, report_arg);
    BZ_LABEL(report_arg, 3);  // subq.l #1,a1 ; movea.l (a7)+,a0 ; bsr copy_string
    cpu.a[1] -= 1;
    cpu.a[0] = guest_pop32();
    BZ_CALL_PC(L::copy_string_pc, report_sep);
    BZ_LABEL(report_sep, 3);  // subq.l #1,a1 ; lea name_text,a0 ; bsr copy_string
    cpu.a[1] -= 1;
    cpu.a[0] = L::failure_name_text;
    BZ_CALL_PC(L::copy_string_pc, report_line);
    BZ_LABEL(report_line, 3);  // move.b #13,-1(a1) ; lea iob(a6),a0 ; bsr write_error_line
    guest_wb(cpu.a[1] - 1, 13);
    cpu.a[0] = st(L::iob_static);
    BZ_CALL_PC(L::write_error_line_pc, report_exit);
    // D1 is still the failed step's error.
    BZ_TRAP0_LAST(report_exit, 0x06);  // os9 F$Exit
}


// trapinit: a TRAP #1..#15 without a handler, entered with {return address; u16; u16 vector
// offset; u32 pc after the trap} on the stack. Trap 15 links its handler module; any other
// trap, or a failed link, goes to the user-trap hook and so to the failure report. On
// success the trap runs again.
#define TRAPINIT_LABELS(X) \
    X(start, 0x0) X(tlink_setup, 0x14) X(tlink, 0x1e) X(after_tlink, 0x22) X(no_handler, 0x24) \
    X(after_utinit, 0x28) X(exit, 0x2c)
BZ_SHARED_BODY(trapinit, TRAPINIT_LABELS) {
    BZ_ENTRY(TRAPINIT_LABELS);
    static constexpr uint16_t SAVES = 0x0f03;  // d0-d1/a0-a3
    // movem.l d0-d1/a0-a3,-(a7) ; move.w 30(a7),d0 ; subi.w #$80,d0 ; asr.w #2,d0 ; cmpi.w #15,d0 ;
    // bne.s no_handler
    BZ_LABEL(start, 6);
    bz::movem_push(SAVES);
    set_word(cpu.d[0], guest_rw(cpu.a[7] + 30));
    set_word(cpu.d[0], alu_sub<16>(cpu.d[0], 0x80));
    set_word(cpu.d[0], op_asr_w(cpu.d[0], 2));
    alu_cmp<16>(cpu.d[0], 15);
    if (cc_ne()) goto no_handler;
    BZ_LABEL(tlink_setup, 3);  // moveq #15,d0 ; lea trap_module_name,a0 ; moveq #0,d1
    cpu.d[0] = alu_logic<32>(15);
    cpu.a[0] = L::trap_module_name;
    cpu.d[1] = alu_logic<32>(0);
    BZ_TRAP0(tlink, 0x21, after_tlink);  // os9 F$TLink
    BZ_LABEL(after_tlink, 1);  // bcc.s exit
    if (cc_cc()) goto exit;
    BZ_LABEL(no_handler, 1);  // bsr _utinit
    BZ_CALL_PC(L::utinit_pc, after_utinit);
    BZ_LABEL(after_utinit, 1);  // bcs.w report (in _cstart)
    if (cc_cs()) return L::report_pc;
    BZ_LABEL(exit, 4);  // movem.l (a7)+,d0-d1/a0-a3 ; addq.l #8,a7 ; subq.l #4,(a7) ; rts
    bz::movem_pop(SAVES);
    cpu.a[7] += 8;
    guest_wl(cpu.a[7], guest_rl(cpu.a[7]) - 4);
    BZ_RTS();
}

}  // namespace libc

#define CSTART_BUMPER_OFFSETS(X) \
    X(start, 0x0) X(sys, 0x14) X(sys_zero, 0x1a) X(sys_a4, 0x22) X(form, 0x26) X(odd_test, 0x2c) \
    X(word_test, 0x36) X(terminate, 0x40) X(cmdline, 0x44) X(exec_block, 0x5a) X(env_loop, 0x5c) \
    X(env_entry, 0x66) X(env_end, 0x6c) X(arg_loop, 0x78) X(arg_entry, 0x7c) X(arg_end, 0x80) \
    X(below_test, 0x86) X(first_arg, 0x90) X(no_first, 0x96) X(name, 0x9c) X(name_scan, 0x9e) \
    X(name_mark, 0xa2) X(name_fc, 0xa6) X(name_offset, 0xac) X(name_alt, 0xb4) X(name_alt_offset, 0xbc) \
    X(own_name, 0xc4) X(store_name, 0xc8) X(iobinit, 0xd2) X(after_iobinit, 0xdc) X(limits, 0xe0) \
    X(after_limits, 0xe2) X(after_init, bz::absent) X(after_main, 0xf0) X(report, 0x1fa) \
    X(report_name, 0x204) X(report_arg, 0x212) X(report_sep, 0x218) X(report_line, 0x220) \
    X(report_exit, 0x232)
namespace game {
BZ_SHARED_ROUTINE(_cstart, "_cstart", 0x100052, libc::cstart, libc::game_start)
BZ_SHARED_ROUTINE(trapinit, "trapinit", 0x100294, libc::trapinit, libc::game_start)
}  // namespace game
namespace bumper {
BZ_SHARED_ROUTINE_AT(_cstart, "_cstart", 0x0e0054, libc::cstart, libc::bumper_start, CSTART_BUMPER_OFFSETS)
BZ_SHARED_ROUTINE(trapinit, "trapinit", 0x0e01be, libc::trapinit, libc::bumper_start)
}  // namespace bumper

namespace game {
using namespace stdio;

namespace {
inline uint32_t st(uint32_t o) { return bz::static_addr(o); }
}  // namespace

// init_static_data: D1 = argv. F$Load of the program's name with "_data" appended, F$Link
// of the program itself, then the data copied to the statics and the two relocation lists
// applied (code addresses, then data addresses), and both modules unlinked. Nothing
// changes when there is no data module. Keeps D0-D7 and A0-A4.
// a2/d4 data module, a3 program module, a4 static base, a1 the module's body, d3 the
// scratch area's size, d5 the value a relocation adds, d6 which list.
#define INIT_STATIC_DATA_LABELS(X) \
    X(start, 0x1001aa) X(len_loop, 0x1001b8) X(len_done, 0x1001bc) X(name_copy, 0x1001c8) X(suffix, 0x1001cc) \
    X(load_args, 0x1001e2) X(load, 0x1001e6) X(after_load, 0x1001ea) X(keep, 0x1001f0) X(link, 0x1001f8) \
    X(after_link, 0x1001fc) X(copy_setup, 0x100200) X(copy_count, 0x10020c) X(one_word, 0x100214) \
    X(longs, 0x100216) X(long_loop, 0x10021c) X(long_test, 0x10021e) X(reloc_init, 0x100222) X(group, 0x100226) \
    X(group_start, 0x10022a) X(entry_loop, 0x100230) X(entry_test, 0x100236) X(group_next, 0x10023a) \
    X(list_end, 0x10023c) X(second_list, 0x100242) X(unlink_data, 0x10024a) X(after_unlink_data, 0x10024e) \
    X(unlink_program, 0x100250) X(restore, 0x100254)
BZ_ROUTINE(init_static_data, "init_static_data", INIT_STATIC_DATA_LABELS) {
    BZ_ENTRY(INIT_STATIC_DATA_LABELS);
    static constexpr uint16_t SAVES = 0x1fff;  // d0-d7/a0-a4
    // link a5,#0 ; movem.l d0-d7/a0-a4,-(a7) ; movea.l d1,a0 ; movea.l (a0),a0 ; movea.l a0,a1
    BZ_LABEL(start, 5);
    bz::open_frame(0, SAVES);
    cpu.a[0] = guest_rl(cpu.d[1]);
    cpu.a[1] = cpu.a[0];
    BZ_LABEL(len_loop, 2);  // tst.b (a1)+ ; bne.s len_loop
    alu_tst<8>(guest_rb(cpu.a[1]++));
    if (cc_ne()) BZ_LOOP(len_loop);
    // suba.l a0,a1 ; move.l a1,d3 ; addq.l #7,d3 ; andi.w #$fffe,d3 ; suba.l d3,a7 ; movea.l a7,a1
    BZ_LABEL(len_done, 6);
    cpu.a[1] -= cpu.a[0];
    cpu.d[3] = cpu.a[1] + 7;
    set_word(cpu.d[3], alu_logic<16>(cpu.d[3] & 0xfffe));
    cpu.a[7] -= cpu.d[3];
    cpu.a[1] = cpu.a[7];
    BZ_LABEL(name_copy, 2);  // move.b (a0)+,(a1)+ ; bne.s name_copy
    guest_wb(cpu.a[1]++, alu_logic<8>(guest_rb(cpu.a[0]++)));
    if (cc_ne()) BZ_LOOP(name_copy);
    // subq.l #1,a1 ; move.b #'_',(a1)+ ; move.b #'d',(a1)+ ; move.b #'a',(a1)+ ; move.b #'t',(a1)+ ;
    // move.b #'a',(a1)+ ; clr.b (a1)
    BZ_LABEL(suffix, 7);
    cpu.a[1] -= 1;
    for (char c : {'_', 'd', 'a', 't', 'a', '\0'}) guest_wb(cpu.a[1]++, uint8_t(c));
    cpu.a[1] -= 1;
    BZ_LABEL(load_args, 2);  // moveq #0,d0 ; movea.l a7,a0
    cpu.d[0] = alu_logic<32>(0);
    cpu.a[0] = cpu.a[7];
    BZ_TRAP0(load, 0x01, after_load);  // os9 F$Load
    BZ_LABEL(after_load, 2);  // adda.l d3,a7 ; bcs.s restore
    cpu.a[7] += cpu.d[3];
    if (cc_cs()) goto restore;
    BZ_LABEL(keep, 4);  // move.l a2,d4 ; moveq #0,d0 ; movea.l -48(a5),a0 ; movea.l (a0),a0
    cpu.d[4] = cpu.a[2];
    cpu.d[0] = alu_logic<32>(0);
    cpu.a[0] = guest_rl(guest_rl(cpu.a[5] - 48));  // the program's name from the saved argv
    BZ_TRAP0(link, 0x00, after_link);  // os9 F$Link
    BZ_LABEL(after_link, 1);  // bcs.s restore (the data module's address is dropped)
    if (cc_cs()) goto restore;
    // movea.l a2,a3 ; movea.l d4,a1 ; adda.l $30(a1),a1 ; lea -$8000(a6),a4 ; movea.l a4,a0 ;
    // adda.l (a1)+,a0
    BZ_LABEL(copy_setup, 6);
    cpu.a[3] = cpu.a[2];
    cpu.a[1] = cpu.d[4];
    cpu.a[1] += guest_rl(cpu.a[1] + 0x30);
    cpu.a[4] = bz::static_addr(0);
    cpu.a[0] = cpu.a[4] + guest_rl(cpu.a[1]);
    cpu.a[1] += 4;
    BZ_LABEL(copy_count, 3);  // move.l (a1)+,d1 ; btst #1,d1 ; beq.s longs
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[1]));
    cpu.a[1] += 4;
    cpu.z = !(cpu.d[1] & 2);
    if (cc_eq()) goto longs;
    BZ_LABEL(one_word, 1);  // move.w (a1)+,(a0)+
    guest_ww(cpu.a[0], alu_logic<16>(guest_rw(cpu.a[1])));
    cpu.a[0] += 2;
    cpu.a[1] += 2;
    BZ_LABEL(longs, 3);  // move.l d1,d2 ; lsr.l #2,d2 ; bra.s long_test
    cpu.d[2] = op_lsr_l(cpu.d[1], 2);
    goto long_test;
    BZ_LABEL(long_loop, 1);  // move.l (a1)+,(a0)+
    guest_wl(cpu.a[0], alu_logic<32>(guest_rl(cpu.a[1])));
    cpu.a[0] += 4;
    cpu.a[1] += 4;
    BZ_LABEL(long_test, 2);  // subq.l #1,d2 ; bcc.s long_loop
    cpu.d[2] = alu_sub<32>(cpu.d[2], 1);
    if (cc_cc()) BZ_LOOP(long_loop);
    BZ_LABEL(reloc_init, 2);  // move.l a3,d5 ; moveq #0,d6
    cpu.d[5] = cpu.a[3];
    cpu.d[6] = alu_logic<32>(0);
    BZ_LABEL(group, 2);  // move.l (a1)+,d0 ; beq.s list_end
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[1]));
    cpu.a[1] += 4;
    if (cc_eq()) goto list_end;
    BZ_LABEL(group_start, 3);  // move.w d0,d2 ; clr.w d0 ; bra.s entry_test
    set_word(cpu.d[2], cpu.d[0]);
    set_word(cpu.d[0], alu_logic<16>(0));
    goto entry_test;
    BZ_LABEL(entry_loop, 2);  // move.w (a1)+,d0 ; add.l d5,0(a4,d0.l)
    set_word(cpu.d[0], guest_rw(cpu.a[1]));
    cpu.a[1] += 2;
    guest_wl(cpu.a[4] + cpu.d[0], alu_add<32>(guest_rl(cpu.a[4] + cpu.d[0]), cpu.d[5]));
    BZ_LABEL(entry_test, 1);  // dbra d2,entry_loop
    set_word(cpu.d[2], cpu.d[2] - 1);
    if (uint16_t(cpu.d[2]) != 0xffff) BZ_LOOP(entry_loop);
    BZ_LABEL(group_next, 1);  // bra.s group
    BZ_LOOP(group);
    BZ_LABEL(list_end, 3);  // movea.l d4,a2 ; tst.l d6 ; bne.s unlink_data
    cpu.a[2] = cpu.d[4];
    alu_tst<32>(cpu.d[6]);
    if (cc_ne()) goto unlink_data;
    BZ_LABEL(second_list, 3);  // move.l a4,d5 ; moveq #1,d6 ; bra.s group
    cpu.d[5] = cpu.a[4];
    cpu.d[6] = alu_logic<32>(1);
    BZ_LOOP(group);
    BZ_TRAP0(unlink_data, 0x02, after_unlink_data);  // os9 F$UnLink (the data module)
    BZ_LABEL(after_unlink_data, 1);  // movea.l a3,a2
    cpu.a[2] = cpu.a[3];
    BZ_TRAP0(unlink_program, 0x02, restore);  // os9 F$UnLink (the program)
    BZ_LABEL(restore, 3);  // movem.l (a7)+,d0-d7/a0-a4 ; unlk a5 ; rts
    bz::close_frame(SAVES);
    BZ_RTS();
}

// stacksiz and freemem: the deepest stack use so far and the room left below it.
#define STACKSIZ_LABELS(X) X(start, 0x100280)
BZ_ROUTINE(stacksiz, "stacksiz", STACKSIZ_LABELS) {
    BZ_ENTRY(STACKSIZ_LABELS);
    BZ_LABEL(start, 3);  // move.l top(a6),d0 ; sub.l low(a6),d0 ; rts
    cpu.d[0] = alu_sub<32>(guest_rl(st(libc::STACK_TOP)), guest_rl(st(libc::STACK_LOW)));
    BZ_RTS();
}
#define FREEMEM_LABELS(X) X(start, 0x10028a)
BZ_ROUTINE(freemem, "freemem", FREEMEM_LABELS) {
    BZ_ENTRY(FREEMEM_LABELS);
    BZ_LABEL(start, 3);  // move.l low(a6),d0 ; sub.l limit(a6),d0 ; rts
    cpu.d[0] = alu_sub<32>(guest_rl(st(libc::STACK_LOW)), guest_rl(st(libc::STACK_LIMIT)));
    BZ_RTS();
}

}  // namespace game
