// The OS-9 bindings of the game module: status calls on paths, unbuffered I/O, and the
// process, module and name calls. Each builds the binding frame, loads the call's
// registers, traps and jumps to a shared exit; the rows below say which. A binding that
// continues in another one's code branches to that code's trap or join point.
#include "recompiled/libc/bindings.h"

namespace libc {
using namespace bz;

constexpr const binding_exits* X = &game_exits;
constexpr uint16_t GETSTT = 0x8d, SETSTT = 0x8e;

// Status calls: the path in D0, the status code in D1's low word.
inline constexpr binding_row gs_opt{.start = 0x119e56, .saves = frame_saves,
    .entry = {movea(A0, D1), move_w_imm(D1, 0x00)}, .trap_pc = 0x119e64, .code = GETSTT, .exits = X};
inline constexpr binding_row gs_rdy{.start = 0x119e6c, .saves = frame_saves, .entry = {move_w_imm(D1, 0x01)},
    .trap_pc = 0x119e78, .code = GETSTT, .tail = tail_kind::result, .result = D1, .exits = X};
inline constexpr binding_row gs_gfd{.start = 0x119ea8, .saves = frame_saves,
    .entry = {movea(A0, D1), move_l_arg(D2, 8), move_w_imm(D1, 0x0f)}, .entry_bra = true, .joins = &gs_opt,
    .join_pc = 0x119e64};
inline constexpr binding_row gs_devn{.start = 0x119ebc, .saves = frame_saves,
    .entry = {movea(A0, D1), move_w_imm(D1, 0x0e)}, .entry_bra = true, .joins = &gs_opt, .join_pc = 0x119e64};
inline constexpr binding_row gs_size{.start = 0x119ecc, .saves = frame_saves, .entry = {move_w_imm(D1, 0x02)},
    .trap_pc = 0x119ed8, .code = GETSTT, .tail = tail_kind::result, .result = D2, .exits = X};
inline constexpr binding_row gs_pos{.start = 0x119ee6, .saves = frame_saves, .entry = {move_w_imm(D1, 0x05)},
    .entry_bra = true, .joins = &gs_size, .join_pc = 0x119ed8};
inline constexpr binding_row ss_opt{.start = 0x119ef4, .saves = frame_saves,
    .entry = {movea(A0, D1), move_w_imm(D1, 0x00)}, .trap_pc = 0x119f02, .code = SETSTT, .exits = X};
// A set-status call that only loads its code (and D2 or A0 from D1) and joins a trap.
constexpr binding_row setstt(uint32_t start, bop arg, int32_t status, const binding_row* joins, uint32_t at) {
    binding_row r{};
    r.start = start;
    r.saves = frame_saves;
    r.entry[0] = arg;
    r.entry[1] = move_w_imm(D1, status);
    r.entry_bra = true;
    r.joins = joins;
    r.join_pc = at;
    return r;
}
constexpr bop none{};
inline constexpr binding_row ss_rest = setstt(0x119f0a, none, 0x03, &ss_opt, 0x119f02);
inline constexpr binding_row ss_size = setstt(0x119f18, move_l(D2, D1), 0x02, &ss_opt, 0x119f02);
inline constexpr binding_row ss_pfd = setstt(0x119f28, movea(A0, D1), 0x0f, &ss_opt, 0x119f02);
inline constexpr binding_row ss_tiks = setstt(0x119f38, move_l(D2, D1), 0x10, &ss_opt, 0x119f02);
inline constexpr binding_row ss_lock = setstt(0x119f48, move_l(D2, D1), 0x11, &ss_opt, 0x119f02);
// _ss_ssig's last instruction, the branch back to _ss_opt's trap, is where the later ones join.
inline constexpr binding_row ss_ssig{.start = 0x119f58, .saves = frame_saves,
    .entry = {move_l(D2, D1), move_w_imm(D1, 0x1a)}, .mid_pc = 0x119f66, .mid_bra = true, .joins = &ss_opt,
    .join_pc = 0x119f02};
inline constexpr binding_row ss_rel = setstt(0x119f68, none, 0x1b, &ss_ssig, 0x119f66);
// _ss_wtrk: D1 := 4 whole, and four stacked arguments into D3, D4, A0 and A1, whose own
// values a second save keeps.
inline constexpr binding_row ss_wtrk{.start = 0x119f76, .saves = frame_saves, .saves2 = 0x0218,
    .entry = {move_l(D2, D1), moveq(D1, 4), movem_args(0x0318, 8)}, .trap_pc = 0x119f8c, .code = SETSTT,
    .exits = X};
inline constexpr binding_row ss_attr = setstt(0x119f98, move_l(D2, D1), 0x1c, &ss_ssig, 0x119f66);
inline constexpr binding_row ss_enrts = setstt(0x119fa8, none, 0x24, &ss_ssig, 0x119f66);
inline constexpr binding_row ss_dsrts = setstt(0x119fb6, none, 0x25, &ss_ssig, 0x119f66);
inline constexpr binding_row ss_dcon = setstt(0x119fc4, move_w(D2, D1), 0x26, &ss_ssig, 0x119f66);
inline constexpr binding_row ss_dcoff = setstt(0x119fd4, move_w(D2, D1), 0x27, &ss_ssig, 0x119f66);

// I/O calls.
inline constexpr binding_row open{.start = 0x11a000, .saves = frame_saves,
    .entry = {movea(A0, D0), move_w(D0, D1), moveq(D2, 0)}, .trap_pc = 0x11a00e, .code = 0x84, .exits = X};
inline constexpr binding_row close{.start = 0x11a016, .saves = frame_saves, .trap_pc = 0x11a01e, .code = 0x8f,
    .exits = X};
inline constexpr binding_row mknod{.start = 0x11a026, .saves = frame_saves,
    .entry = {movea(A0, D0), moveq(D0, -126), moveq(D2, 0)}, .trap_pc = 0x11a034, .code = 0x85,
    .tail = tail_kind::ok0, .exits = X};
inline constexpr binding_row makdir{.start = 0x11a03c, .saves = frame_saves,
    .entry = {movea(A0, D0), move_l(D0, D1), move_l_arg(D1, 8), move_l_arg(D2, 12)}, .entry_bra = true,
    .joins = &mknod, .join_pc = 0x11a034};
inline constexpr binding_row create{.start = 0x11a052, .saves = frame_saves,
    .entry = {movea(A0, D0), move_w(D0, D1), move_l_arg(D1, 8), move_l_arg(D2, 12)}, .trap_pc = 0x11a066,
    .code = 0x83, .exits = X};
inline constexpr binding_row unlinkx{.start = 0x11a0c2, .saves = frame_saves,
    .entry = {movea(A0, D0), move_w(D0, D1)}, .trap_pc = 0x11a0ce, .code = 0x87, .tail = tail_kind::ok0,
    .exits = X};
inline constexpr binding_row unlink{.start = 0x11a0d6, .saves = frame_saves, .entry = {movea(A0, D0), moveq(D0, 2)},
    .trap_pc = 0x11a0e2, .code = 0x87, .tail = tail_kind::ok0, .exits = X};
inline constexpr binding_row dup{.start = 0x11a0ea, .saves = frame_saves, .trap_pc = 0x11a0f2, .code = 0x82,
    .exits = X};

// Process, module and name calls.
inline constexpr binding_row pause{.start = 0x11a1aa, .saves = frame_saves, .entry = {moveq(D0, 0)},
    .trap_pc = 0x11a1b4, .code = 0x0a, .exits = X};
inline constexpr binding_row prerr{.start = 0x11a1e0, .saves = frame_saves, .trap_pc = 0x11a1e8, .code = 0x0f,
    .exits = X};
inline constexpr binding_row tsleep{.start = 0x11a1f6, .saves = frame_saves, .trap_pc = 0x11a1fe, .code = 0x0a,
    .exits = X};
inline constexpr binding_row get_module_dir{.start = 0x11a2c8, .saves = frame_saves, .entry = {movea(A0, D0)},
    .trap_pc = 0x11a2d2, .code = 0x1a, .tail = tail_kind::result, .result = D1, .exits = X};
inline constexpr binding_row get_process_table{.start = 0x11a2e0, .saves = frame_saves, .entry = {movea(A0, D0)},
    .trap_pc = 0x11a2ea, .code = 0x1f, .tail = tail_kind::result, .result = D1, .exits = X};
inline constexpr binding_row get_process_desc{.start = 0x11a2f8, .saves = frame_saves, .entry = {movea_arg(A0, 8)},
    .trap_pc = 0x11a304, .code = 0x18, .exits = X};
inline constexpr binding_row setcrc{.start = 0x11a30c, .saves = frame_saves, .entry = {movea(A0, D0)},
    .trap_pc = 0x11a316, .code = 0x26, .exits = X};
// _getsys sets the read flag and branches on to its trap past _setsys's set-up, which runs
// into it.
inline constexpr binding_row getsys{.start = 0x11a31e, .saves = frame_saves, .entry = {bset(D1, 31)},
    .entry_bra = true, .trap_pc = 0x11a338, .code = 0x27, .tail = tail_kind::result, .result = D2, .exits = X};
inline constexpr binding_row setsys{.start = 0x11a32c, .saves = frame_saves, .entry = {move_l_arg(D2, 8)},
    .joins = &getsys, .join_pc = 0x11a338};
inline constexpr binding_row suspend{.start = 0x11a346, .saves = frame_saves, .trap_pc = 0x11a34e, .code = 0x0b,
    .exits = X};
inline constexpr binding_row cpymem{.start = 0x11a362, .saves = frame_saves, .saves2 = reg_bit(A1),
    .entry = {movea_arg(A0, 8), movea_arg(A1, 12)}, .trap_pc = 0x11a374, .code = 0x1b, .exits = X};

inline constexpr binding_row intro_open = intro_copy(open, 0x0e26e8);
inline constexpr binding_row intro_close = intro_copy(close, 0x0e26fe);
inline constexpr binding_row intro_tsleep = intro_copy(tsleep, 0x0e28de);
inline constexpr binding_row intro_getsys = intro_copy(getsys, 0x0e2a06);

}  // namespace libc

namespace game {
using namespace bz;
using libc::game_exits;
using libc::OS9ERR_PC;
using libc::SYSRET0_PC;
using libc::SYSRET_PC;

BZ_BINDING(_gs_opt, "_gs_opt", libc::gs_opt)
BZ_BINDING(_gs_rdy, "_gs_rdy", libc::gs_rdy)
BZ_BINDING(_gs_gfd, "_gs_gfd", libc::gs_gfd)
BZ_BINDING(_gs_devn, "_gs_devn", libc::gs_devn)
BZ_BINDING(_gs_size, "_gs_size", libc::gs_size)
BZ_BINDING(_gs_pos, "_gs_pos", libc::gs_pos)
BZ_BINDING(_ss_opt, "_ss_opt", libc::ss_opt)
BZ_BINDING(_ss_rest, "_ss_rest", libc::ss_rest)
BZ_BINDING(_ss_size, "_ss_size", libc::ss_size)
BZ_BINDING(_ss_pfd, "_ss_pfd", libc::ss_pfd)
BZ_BINDING(_ss_tiks, "_ss_tiks", libc::ss_tiks)
BZ_BINDING(_ss_lock, "_ss_lock", libc::ss_lock)
BZ_BINDING(_ss_ssig, "_ss_ssig", libc::ss_ssig)
BZ_BINDING(_ss_rel, "_ss_rel", libc::ss_rel)
BZ_BINDING(_ss_wtrk, "_ss_wtrk", libc::ss_wtrk)
BZ_BINDING(_ss_attr, "_ss_attr", libc::ss_attr)
BZ_BINDING(_ss_enrts, "_ss_enrts", libc::ss_enrts)
BZ_BINDING(_ss_dsrts, "_ss_dsrts", libc::ss_dsrts)
BZ_BINDING(_ss_dcon, "_ss_dcon", libc::ss_dcon)
BZ_BINDING(_ss_dcoff, "_ss_dcoff", libc::ss_dcoff)
BZ_BINDING(open, "open", libc::open)
BZ_BINDING(close, "close", libc::close)
BZ_BINDING(mknod, "mknod", libc::mknod)
BZ_BINDING(makdir, "makdir", libc::makdir)
BZ_BINDING(create, "create", libc::create)
BZ_BINDING(unlinkx, "unlinkx", libc::unlinkx)
BZ_BINDING(unlink, "unlink", libc::unlink)
BZ_BINDING(dup, "dup", libc::dup)
BZ_BINDING(pause, "pause", libc::pause)
BZ_BINDING(prerr, "prerr", libc::prerr)
BZ_BINDING(tsleep, "tsleep", libc::tsleep)
BZ_BINDING(_get_module_dir, "_get_module_dir", libc::get_module_dir)
BZ_BINDING(_get_process_table, "_get_process_table", libc::get_process_table)
BZ_BINDING(_get_process_desc, "_get_process_desc", libc::get_process_desc)
BZ_BINDING(_setcrc, "_setcrc", libc::setcrc)
BZ_BINDING(_getsys, "_getsys", libc::getsys)
BZ_BINDING(_setsys, "_setsys", libc::setsys)
BZ_BINDING(_suspend, "_suspend", libc::suspend)
BZ_BINDING(_cpymem, "_cpymem", libc::cpymem)

// The binding frame with D1's low word as a status code.
inline void frame_and_status(uint16_t status) {
    bz::open_frame(0, frame_saves);
    set_word(cpu.d[1], alu_logic<16>(status));
}

// _gs_eof: 0 before the end of the file, 1 at it (error 211), -1 on any other error.
#define GS_EOF_LABELS(X) X(start, 0x119e86) X(trap, 0x119e92) X(after, 0x119e96) X(test_eof, 0x119e9a) \
    X(at_eof, 0x119ea2)
BZ_ROUTINE(_gs_eof, "_gs_eof", GS_EOF_LABELS) {
    BZ_ENTRY(GS_EOF_LABELS);
    BZ_LABEL(start, 3);  // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; move.w #6,d1
    frame_and_status(0x06);
    BZ_TRAP0(trap, 0x8d, after);
    BZ_LABEL(after, 1);  // bcc.w _sysret0
    if (cc_cc()) return _sysret0(SYSRET0_PC);
    BZ_LABEL(test_eof, 2);  // cmpi.w #211,d1 ; bne.w _os9err
    alu_cmp<16>(cpu.d[1], libc::E_EOF);
    if (cc_ne()) return _os9err(OS9ERR_PC);
    BZ_LABEL(at_eof, 2);  // moveq #1,d0 ; bra.w _sysret
    cpu.d[0] = alu_logic<32>(1);
    return _sysret(SYSRET_PC);
}

// access: opens the name with the mode and closes the path again; 0, or -1.
#define ACCESS_LABELS(X) X(start, 0x119fe4) X(open_trap, 0x119ff0) X(opened, 0x119ff4) X(close_trap, 0x119ff8) \
    X(closed, 0x119ffc)
BZ_ROUTINE(access, "access", ACCESS_LABELS) {
    BZ_ENTRY(ACCESS_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; movea.l d0,a0 ; move.w d1,d0
    bz::open_frame(0, frame_saves);
    cpu.a[0] = cpu.d[0];
    set_word(cpu.d[0], alu_logic<16>(cpu.d[1]));
    BZ_TRAP0(open_trap, 0x84, opened);
    BZ_LABEL(opened, 1);  // bcs.w _os9err
    if (cc_cs()) return _os9err(OS9ERR_PC);
    BZ_TRAP0(close_trap, 0x8f, closed);
    BZ_LABEL(closed, 1);  // bra.w _sysret0
    return _sysret0(SYSRET0_PC);
}

// creat: creates the file with the mode's execute bits plus owner read and write. An
// existing file is opened with the mode's access bits and truncated (unless the mode's
// low word is negative); a failed truncation closes the path and reports its error.
#define CREAT_LABELS(X) X(start, 0x11a06e) X(create_trap, 0x11a086) X(created, 0x11a08a) X(failed, 0x11a090) \
    X(exists, 0x11a098) X(reopen, 0x11a09e) X(open_trap, 0x11a0a2) X(opened, 0x11a0a6) X(truncate, 0x11a0aa) \
    X(size_trap, 0x11a0ae) X(truncated, 0x11a0b2) X(size_failed, 0x11a0b6) X(close_trap, 0x11a0b8) \
    X(closed, 0x11a0bc)
BZ_ROUTINE(creat, "creat", CREAT_LABELS) {
    BZ_ENTRY(CREAT_LABELS);
    // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; move.l d0,-(a7) ; movea.l d0,a0 ; move.w d1,d0 ;
    // andi.w #$24,d1 ; ori.w #3,d1 ; moveq #0,d2
    BZ_LABEL(start, 8);
    bz::open_frame(0, frame_saves);
    guest_push32(cpu.d[0]);
    cpu.a[0] = cpu.d[0];
    set_word(cpu.d[0], alu_logic<16>(cpu.d[1]));
    set_word(cpu.d[1], alu_logic<16>(cpu.d[1] & 0x24));
    set_word(cpu.d[1], alu_logic<16>(cpu.d[1] | 3));
    cpu.d[2] = alu_logic<32>(0);
    BZ_TRAP0(create_trap, 0x83, created);
    BZ_LABEL(created, 2);  // movea.l (a7)+,a0 ; bcc.w _sysret
    cpu.a[0] = guest_pop32();
    if (cc_cc()) return _sysret(SYSRET_PC);
    BZ_LABEL(failed, 2);  // cmpi.b #218,d1 ; bne.w _os9err
    alu_cmp<8>(cpu.d[1], libc::E_CEF);
    if (cc_ne()) return _os9err(OS9ERR_PC);
    BZ_LABEL(exists, 2);  // tst.w d0 ; bmi.w _os9err (the mode, still in D0)
    alu_tst<16>(cpu.d[0]);
    if (cc_mi()) return _os9err(OS9ERR_PC);
    BZ_LABEL(reopen, 1);  // andi.w #7,d0
    set_word(cpu.d[0], alu_logic<16>(cpu.d[0] & 7));
    BZ_TRAP0(open_trap, 0x84, opened);
    BZ_LABEL(opened, 1);  // bcs.w _os9err
    if (cc_cs()) return _os9err(OS9ERR_PC);
    BZ_LABEL(truncate, 2);  // moveq #2,d1 ; moveq #0,d2
    cpu.d[1] = alu_logic<32>(2);
    cpu.d[2] = alu_logic<32>(0);
    BZ_TRAP0(size_trap, 0x8e, truncated);
    BZ_LABEL(truncated, 1);  // bcc.w _sysret
    if (cc_cc()) return _sysret(SYSRET_PC);
    BZ_LABEL(size_failed, 1);  // move.w d1,d2
    set_word(cpu.d[2], alu_logic<16>(cpu.d[1]));
    BZ_TRAP0(close_trap, 0x8f, closed);
    BZ_LABEL(closed, 2);  // move.w d2,d1 ; bra.w _os9err
    set_word(cpu.d[1], alu_logic<16>(cpu.d[2]));
    return _os9err(OS9ERR_PC);
}

// read and readln: the count transferred, 0 at the end of the file (errno untouched), -1
// on any other error. readln's tail lies in read's code.
#define READ_LABELS(X) X(start, 0x11a0fa) X(trap, 0x11a108) X(after, 0x11a10c) X(test_eof, 0x11a10e) \
    X(not_eof, 0x11a116) X(count, 0x11a12e)
BZ_ROUTINE(read, "read", READ_LABELS) {
    BZ_ENTRY(READ_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; movea.l d1,a0 ; move.l 8(a5),d1
    bz::open_frame(0, frame_saves);
    cpu.a[0] = cpu.d[1];
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    BZ_TRAP0(trap, 0x89, after);
    BZ_LABEL(after, 1);  // bcc.s count
    if (cc_cc()) goto count;
    BZ_LABEL(test_eof, 2);  // cmpi.w #211,d1 ; beq.w _sysret0
    return libc::read_failed(game_exits, not_eof_pc);
    BZ_LABEL(not_eof, 1);  // bra.w _os9err
    return _os9err(OS9ERR_PC);
    BZ_LABEL(count, 2);  // move.l d1,d0 ; bra.w _sysret
    return libc::read_count(game_exits);
}

}  // namespace game

namespace libc {

// readln: as read; the game's copy goes on in read's code, the intro's has that code before
// its entry.
struct readln_game : game_sys {
    static constexpr bool tail_in_read = true;
};
struct readln_bumper : bumper_sys {
    static constexpr bool tail_in_read = false;
};
constexpr uint32_t READ_TEST_EOF = 0x11a10e, READ_COUNT = 0x11a12e;
#define READLN_LABELS(X) X(start, 0x00) X(test_eof, -0x0c) X(not_eof, -0x04) X(trap, 0x0e) X(after, 0x12) \
    X(count, 0x14)
BZ_SHARED_BODY(readln, READLN_LABELS) {
    BZ_ENTRY(READLN_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; movea.l d1,a0 ; move.l 8(a5),d1
    bz::open_frame(0, frame_saves);
    cpu.a[0] = cpu.d[1];
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    BZ_TRAP0(trap, 0x8b, after);
    BZ_LABEL(after, 1);  // bcs.s test_eof (back), else on into the count
    if constexpr (L::tail_in_read) {
        if (cc_cs()) {
            if (bz::yield_due()) return READ_TEST_EOF;
            return game::read(READ_TEST_EOF);
        }
        return game::read(READ_COUNT);
    } else {
        if (cc_cs()) BZ_LOOP(test_eof);
    }
    BZ_LABEL(count, 2);  // move.l d1,d0 ; bra.w _sysret
    return read_count(*L::exits);
    BZ_LABEL(test_eof, 2);  // cmpi.w #211,d1 ; beq.w _sysret0
    return read_failed(*L::exits, not_eof_pc);
    BZ_LABEL(not_eof, 1);  // bra.w _os9err
    return L::exits->err(L::exits->err_pc);
}

}  // namespace libc

namespace game {
#define READLN_GAME(X) X(start, 0x00) X(test_eof, bz::absent) X(not_eof, bz::absent) X(trap, 0x0e) X(after, 0x12) \
    X(count, bz::absent)
BZ_SHARED_ROUTINE_AT(readln, "readln", 0x11a11a, libc::readln, libc::readln_game, READLN_GAME)
}  // namespace game

namespace libc {

// write and writeln: the count written, or -1; success joins read's tail.
struct write_call : game_sys {
    static constexpr uint16_t code = 0x8a;
};
struct writeln_call : game_sys {
    static constexpr uint16_t code = 0x8c;
};
#define WRITE_LABELS(X) X(start, 0x00) X(trap, 0x0e) X(after, 0x12) X(failed, 0x14)
BZ_SHARED_BODY(write, WRITE_LABELS) {
    BZ_ENTRY(WRITE_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; movea.l d1,a0 ; move.l 8(a5),d1
    bz::open_frame(0, frame_saves);
    cpu.a[0] = cpu.d[1];
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    BZ_TRAP0(trap, L::code, after);
    BZ_LABEL(after, 1);  // bcc.s read's count
    if (cc_cc()) {
        if (bz::yield_due()) return 0x11a12e;
        return game::read(0x11a12e);
    }
    BZ_LABEL(failed, 1);  // bra.w _os9err
    return game::_os9err(OS9ERR_PC);
}

}  // namespace libc

namespace game {
BZ_SHARED_ROUTINE(write, "write", 0x11a134, libc::write, libc::write_call)
BZ_SHARED_ROUTINE(writeln, "writeln", 0x11a14c, libc::write, libc::writeln_call)

// crc: F$CRC over the data with the accumulator that the third argument points to; the new
// accumulator is stored back there.
#define CRC_LABELS(X) X(start, 0x11a1bc) X(trap, 0x11a1d0) X(after, 0x11a1d4) X(store, 0x11a1d8)
BZ_ROUTINE(crc, "crc", CRC_LABELS) {
    BZ_ENTRY(CRC_LABELS);
    // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; movea.l 8(a5),a0 ; move.l (a0),d1 ; movea.l d0,a0 ;
    // move.l -12(a5),d0
    BZ_LABEL(start, 6);
    bz::open_frame(0, frame_saves);
    cpu.a[0] = guest_rl(cpu.a[5] + 8);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[0]));
    cpu.a[0] = cpu.d[0];
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] - 12));
    BZ_TRAP0(trap, 0x17, after);
    BZ_LABEL(after, 1);  // bcs.w _os9err
    if (cc_cs()) return _os9err(OS9ERR_PC);
    BZ_LABEL(store, 3);  // movea.l 8(a5),a0 ; move.l d1,(a0) ; bra.w _sysret0
    cpu.a[0] = guest_rl(cpu.a[5] + 8);
    guest_wl(cpu.a[0], alu_logic<32>(cpu.d[1]));
    return _sysret0(SYSRET0_PC);
}

// _cmpnam, _prsnam and _parsepath share an exit: errno and -1, or the length parsed
// (A1 minus the string saved on entry), then D1, A0 and A1 from the frame. _cmpnam saves
// only A0 and A1, so its D1 comes back as whatever lay below them.
#define CMPNAM_LABELS(X) X(start, 0x11a206) X(trap, 0x11a216) X(after, 0x11a21a) X(matched, 0x11a21c) \
    X(failed, 0x11a27c) X(restore, 0x11a288)
BZ_ROUTINE(_cmpnam, "_cmpnam", CMPNAM_LABELS) {
    BZ_ENTRY(CMPNAM_LABELS);
    // link a5,#0 ; movem.l a0-a1,-(a7) ; movea.l d0,a1 ; movea.l d1,a0 ; move.l 8(a5),d1
    BZ_LABEL(start, 5);
    bz::open_frame(0, 0x0300);
    cpu.a[1] = cpu.d[0];
    cpu.a[0] = cpu.d[1];
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    BZ_TRAP0(trap, 0x11, after);
    BZ_LABEL(after, 1);  // bcs.s failed
    if (cc_cs()) goto failed;
    BZ_LABEL(matched, 2);  // moveq #0,d0 ; bra.s restore
    cpu.d[0] = alu_logic<32>(0);
    goto restore;
    BZ_LABEL(failed, 3);  // move.l d1,errno(a6) ; moveq #-1,d0 ; bra.s restore
    guest_wl(bz::static_addr(libc::game_lib::errno_static), alu_logic<32>(cpu.d[1]));
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    goto restore;
    BZ_LABEL(restore, 3);  // movem.l -12(a5),d1/a0-a1 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 12, 0x0302);
    bz::unlk(5);
    BZ_RTS();
}

#define PRSNAM_LABELS(X) X(start, 0x11a220) X(trap, 0x11a22a) X(after, 0x11a22e) X(parsed, 0x11a230) \
    X(length, 0x11a284)
BZ_ROUTINE(_prsnam, "_prsnam", PRSNAM_LABELS) {
    BZ_ENTRY(PRSNAM_LABELS);
    BZ_LABEL(start, 3);  // link a5,#0 ; movem.l d0-d1/a0-a1,-(a7) ; movea.l d0,a0
    bz::open_frame(0, 0x0303);
    cpu.a[0] = cpu.d[0];
    BZ_TRAP0(trap, 0x10, after);
    BZ_LABEL(after, 1);  // bcs.s _cmpnam's failed
    if (cc_cs()) return _cmpnam(0x11a27c);
    BZ_LABEL(parsed, 1);  // bra.s length
    goto length;
    BZ_LABEL(length, 2);  // move.l a1,d0 ; sub.l (a7),d0
    cpu.d[0] = alu_sub<32>(cpu.a[1], guest_rl(cpu.a[7]));
    return _cmpnam(0x11a288);
}

// _parsepath: walks a path of names separated by '/', with runs of '.' for the current
// and parent directories, calling F$PrsNam for each name; the result is its length.
#define PARSEPATH_LABELS(X) X(start, 0x11a232) X(loop, 0x11a23e) X(not_slash, 0x11a246) X(dots, 0x11a24c) \
    X(after_dots, 0x11a254) X(dot_end, 0x11a258) X(dot_slash, 0x11a25e) X(slash, 0x11a262) X(slash_other, 0x11a26a) \
    X(name, 0x11a270) X(after, 0x11a274) X(parsed, 0x11a276) X(next, 0x11a27a)
BZ_ROUTINE(_parsepath, "_parsepath", PARSEPATH_LABELS) {
    BZ_ENTRY(PARSEPATH_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d0-d1/a0-a1,-(a7) ; movea.l d0,a0 ; movea.l d0,a1
    bz::open_frame(0, 0x0303);
    cpu.a[0] = cpu.d[0];
    cpu.a[1] = cpu.d[0];
    BZ_LABEL(loop, 3);  // move.b (a1)+,d1 ; cmpi.b #'/',d1 ; beq.s slash
    set_byte(cpu.d[1], alu_logic<8>(guest_rb(cpu.a[1]++)));
    alu_cmp<8>(cpu.d[1], '/');
    if (cc_eq()) goto slash;
    BZ_LABEL(not_slash, 2);  // cmpi.b #'.',d1 ; bne.s name
    alu_cmp<8>(cpu.d[1], '.');
    if (cc_ne()) goto name;
    BZ_LABEL(dots, 3);  // move.b (a1)+,d1 ; cmpi.b #'.',d1 ; beq.s dots
    set_byte(cpu.d[1], alu_logic<8>(guest_rb(cpu.a[1]++)));
    alu_cmp<8>(cpu.d[1], '.');
    if (cc_eq()) BZ_LOOP(dots);
    BZ_LABEL(after_dots, 2);  // move.b -(a1),d1 ; beq.s _prsnam's length
    set_byte(cpu.d[1], alu_logic<8>(guest_rb(--cpu.a[1])));
    if (cc_eq()) return _prsnam(0x11a284);
    BZ_LABEL(dot_end, 2);  // cmpi.b #'/',d1 ; bne.s name
    alu_cmp<8>(cpu.d[1], '/');
    if (cc_ne()) goto name;
    BZ_LABEL(dot_slash, 2);  // movea.l a1,a0 ; bra.s loop
    cpu.a[0] = cpu.a[1];
    BZ_LOOP(loop);
    BZ_LABEL(slash, 3);  // move.b (a1)+,d1 ; cmpi.b #'/',d1 ; beq.s name
    set_byte(cpu.d[1], alu_logic<8>(guest_rb(cpu.a[1]++)));
    alu_cmp<8>(cpu.d[1], '/');
    if (cc_eq()) goto name;
    BZ_LABEL(slash_other, 2);  // cmpi.b #'.',d1 ; beq.s dots
    alu_cmp<8>(cpu.d[1], '.');
    if (cc_eq()) BZ_LOOP(dots);
    BZ_TRAP0(name, 0x10, after);  // F$PrsNam on A0
    BZ_LABEL(after, 1);  // bcs.s _cmpnam's failed
    if (cc_cs()) return _cmpnam(0x11a27c);
    BZ_LABEL(parsed, 2);  // tst.b d0 ; beq.s _prsnam's length
    alu_tst<8>(cpu.d[0]);
    if (cc_eq()) return _prsnam(0x11a284);
    BZ_LABEL(next, 2);  // movea.l a1,a0 ; bra.s loop
    cpu.a[0] = cpu.a[1];
    BZ_LOOP(loop);
}

// _mkdata_module: F$DatMod; D3 and D4 are loaded only when bit 15 of the access word is
// set. The result is the module's data area.
#define MKDATA_LABELS(X) X(start, 0x11a292) X(long_form, 0x11a2a8) X(load, 0x11a2b0) X(trap, 0x11a2b8) \
    X(after, 0x11a2bc) X(made, 0x11a2be) X(restore, 0x11a2c0)
BZ_ROUTINE(_mkdata_module, "_mkdata_module", MKDATA_LABELS) {
    BZ_ENTRY(MKDATA_LABELS);
    // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; movem.l d3-d4/a1-a2,-(a7) ; move.l 12(a5),d2 ;
    // btst #15,d2 ; beq.s load
    BZ_LABEL(start, 6);
    bz::open_frame(0, frame_saves);
    bz::movem_push(0x0618);
    cpu.d[2] = alu_logic<32>(guest_rl(cpu.a[5] + 12));
    cpu.z = !(cpu.d[2] & 0x8000);
    if (cc_eq()) goto load;
    BZ_LABEL(long_form, 2);  // move.l 16(a5),d3 ; move.l 20(a5),d4
    cpu.d[3] = alu_logic<32>(guest_rl(cpu.a[5] + 16));
    cpu.d[4] = alu_logic<32>(guest_rl(cpu.a[5] + 20));
    BZ_LABEL(load, 3);  // movea.l d0,a0 ; move.l d1,d0 ; move.l 8(a5),d1
    cpu.a[0] = cpu.d[0];
    cpu.d[0] = alu_logic<32>(cpu.d[1]);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] + 8));
    BZ_TRAP0(trap, 0x25, after);
    BZ_LABEL(after, 1);  // bcs.s restore
    if (cc_cs()) goto restore;
    BZ_LABEL(made, 1);  // move.l a2,d0
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_LABEL(restore, 2);  // movem.l (a7)+,d3-d4/a1-a2 ; bra.w _sysret
    bz::movem_pop(0x0618);
    return _sysret(SYSRET_PC);
}

// _sysdbg: the trap alone, nothing saved or tested.
#define SYSDBG_LABELS(X) X(start, 0x11a356) X(trap, 0x11a35a) X(after, 0x11a35e)
BZ_ROUTINE(_sysdbg, "_sysdbg", SYSDBG_LABELS) {
    BZ_ENTRY(SYSDBG_LABELS);
    BZ_LABEL(start, 1);  // link a5,#0
    bz::link(5, 0);
    BZ_TRAP0(trap, 0x52, after);
    BZ_LABEL(after, 2);  // unlk a5 ; rts
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace game

namespace libc {

// sleep: seconds as 1/256-second units with the top bit set, then on into tsleep.
#define SLEEP_LABELS(X) X(start, 0x00)
BZ_SHARED_BODY(sleep, SLEEP_LABELS) {
    BZ_ENTRY(SLEEP_LABELS);
    BZ_LABEL(start, 2);  // lsl.l #8,d0 ; bset #31,d0
    cpu.d[0] = op_lsl_l(cpu.d[0], 8);
    cpu.z = !(cpu.d[0] & 0x80000000u);
    cpu.d[0] |= 0x80000000u;
    BZ_FALL_INTO(start_pc + 6);
}

}  // namespace libc

namespace game {
BZ_SHARED_ROUTINE(sleep, "sleep", 0x11a1f0, libc::sleep, libc::game_sys)
}  // namespace game

namespace libc {

// lseek: whence (the low byte of the third argument) 0 seeks to the offset, 1 adds the
// current position, 2 the file's size; any other whence fails with errno 0xffffffcb
// without a call. The result is the new position.
#define LSEEK_LABELS(X) X(start, 0x00) X(is1, 0x0e) X(is2, 0x14) X(bad, 0x1a) X(fail, 0x1c) X(whence1, 0x20) \
    X(pos_trap, 0x22) X(pos_done, 0x26) X(pos_ok, 0x28) X(whence2, 0x2a) X(size_trap, 0x2c) X(size_done, 0x30) \
    X(size_ok, 0x32) X(whence0, 0x34) X(add, 0x36) X(seek_trap, 0x3c) X(seek_done, 0x40) X(seeked, 0x42)
BZ_SHARED_BODY(lseek, LSEEK_LABELS) {
    BZ_ENTRY(LSEEK_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l d1-d2/a0,-(a7) ; move.b 11(a5),d1 ; beq.s whence0
    bz::open_frame(0, frame_saves);
    set_byte(cpu.d[1], alu_logic<8>(guest_rb(cpu.a[5] + 11)));
    if (cc_eq()) goto whence0;
    BZ_LABEL(is1, 2);  // cmpi.b #1,d1 ; beq.s whence1
    alu_cmp<8>(cpu.d[1], 1);
    if (cc_eq()) goto whence1;
    BZ_LABEL(is2, 2);  // cmpi.b #2,d1 ; beq.s whence2
    alu_cmp<8>(cpu.d[1], 2);
    if (cc_eq()) goto whence2;
    BZ_LABEL(bad, 1);  // moveq #-53,d1
    cpu.d[1] = alu_logic<32>(uint32_t(-53));
    BZ_LABEL(fail, 1);  // bra.w _os9err
    return L::exits->err(L::exits->err_pc);
    BZ_LABEL(whence1, 1);  // moveq #5,d1 (SS_Pos)
    cpu.d[1] = alu_logic<32>(5);
    BZ_TRAP0(pos_trap, 0x8d, pos_done);
    BZ_LABEL(pos_done, 1);  // bcs.s fail
    if (cc_cs()) BZ_LOOP(fail);
    BZ_LABEL(pos_ok, 1);  // bra.s add
    goto add;
    BZ_LABEL(whence2, 1);  // moveq #2,d1 (SS_Size)
    cpu.d[1] = alu_logic<32>(2);
    BZ_TRAP0(size_trap, 0x8d, size_done);
    BZ_LABEL(size_done, 1);  // bcs.s fail
    if (cc_cs()) BZ_LOOP(fail);
    BZ_LABEL(size_ok, 1);  // bra.s add
    goto add;
    BZ_LABEL(whence0, 1);  // moveq #0,d2
    cpu.d[2] = alu_logic<32>(0);
    BZ_LABEL(add, 2);  // add.l -12(a5),d2 ; move.l d2,d1
    cpu.d[2] = alu_add<32>(cpu.d[2], guest_rl(cpu.a[5] - 12));
    cpu.d[1] = alu_logic<32>(cpu.d[2]);
    BZ_TRAP0(seek_trap, 0x88, seek_done);
    BZ_LABEL(seek_done, 1);  // bcs.s fail
    if (cc_cs()) BZ_LOOP(fail);
    BZ_LABEL(seeked, 2);  // move.l d1,d0 ; bra.w _sysret
    cpu.d[0] = alu_logic<32>(cpu.d[1]);
    return L::exits->ok(L::exits->ok_pc);
}

}  // namespace libc

namespace game {
BZ_SHARED_ROUTINE(lseek, "lseek", 0x11a164, libc::lseek, libc::game_sys)
}  // namespace game

// The intro module's copies: the game's code at its own pcs, the exits inside.
namespace bumper {
BZ_BINDING(open, "open", libc::intro_open)
BZ_BINDING(close, "close", libc::intro_close)
BZ_SHARED_ROUTINE_AT(readln, "readln", 0x0e2802, libc::readln, libc::readln_bumper, READLN_LABELS)
BZ_SHARED_ROUTINE(lseek, "lseek", 0x0e284c, libc::lseek, libc::bumper_sys)
BZ_SHARED_ROUTINE(sleep, "sleep", 0x0e28d8, libc::sleep, libc::bumper_sys)
BZ_BINDING(tsleep, "tsleep", libc::intro_tsleep)
BZ_BINDING(_getsys, "_getsys", libc::intro_getsys)
}  // namespace bumper
