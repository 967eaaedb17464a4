// Starting another program module: os9exec packs the arguments and the environment into
// one parameter block from system memory, the exec block that the child's start-up reads
// back, and calls a fork procedure given by a code pointer; modloadp loads a module by name
// or along a search path; getenv looks a name up in the environment.
#include "recompiled/libc/heap.h"

namespace game {

namespace {
constexpr uint32_t ENVIRON = 0x1884;       // the NULL-terminated table of "name=value" strings
constexpr uint32_t PARAMS_GRANTED = 0x12b6;  // size F$SRqMem granted for the last parameter block
constexpr uint32_t PATH_VARIABLE = 0x117cf4;  // the search path variable's name, in the module
constexpr uint32_t PATH_BUFFER = 256;
inline uint32_t st(uint32_t o) { return bz::static_addr(o); }

// os9exec's set-up for copying the offset of the string at A3 in the block at A4 into the
// table slot whose address the local at slot_local(a5) holds:
//   move.l a3,d0 ; sub.l a4,d0 ; move.l d0,-28(a5) ; pea 4.w ; lea -28(a5),a0 ; move.l a0,d1 ;
//   move.l -slot_local(a5),d0   (then bsr copy_bytes_counted)
void offset_slot(uint32_t slot_local) {
    cpu.d[0] = alu_sub<32>(alu_logic<32>(cpu.a[3]), cpu.a[4]);
    guest_wl(cpu.a[5] - 28, alu_logic<32>(cpu.d[0]));
    guest_push32(4);
    cpu.a[0] = cpu.a[5] - 28;
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] - slot_local));
}
// move.l (a2)+,d0: the next string of a list (then its strlen).
inline void next_string() {
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[2]));
    cpu.a[2] += 4;
}
// add.l d0,d7 ; addq.l #1,d7 ; addq.l #1,count: its length and NUL to the text, one more string.
inline void count_string(uint32_t& count) {
    cpu.d[7] = alu_add<32>(alu_add<32>(cpu.d[7], cpu.d[0]), 1);
    count = alu_add<32>(count, 1);
}
// move.l (a2)+,d1 ; move.l a3,d0: the next string of the list to the text (then
// bsr copy_string_end).
inline void copy_next_string_args() {
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[2]));
    cpu.a[2] += 4;
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
}
// addq.l #4,a7 ; addq.l #4,-slot_local(a5): past offset_slot's count, to the next slot.
inline void next_slot(uint32_t slot_local) {
    cpu.a[7] += 4;
    guest_wl(cpu.a[5] - slot_local, alu_add<32>(guest_rl(cpu.a[5] - slot_local), 4));
}
}  // namespace

uint32_t copy_string_end(uint32_t pc);
uint32_t exec_alloc_params(uint32_t pc);
uint32_t exec_free_params(uint32_t pc);
uint32_t copy_bytes_counted(uint32_t pc);
uint32_t modloadp(uint32_t pc);
uint32_t env_name_match(uint32_t pc);
uint32_t getenv(uint32_t pc);

// copy_string_end: D0 destination, D1 source. Copies the string, puts a space in place of
// its NUL and returns the address after the space. A2 and A3 are kept.
#define COPY_STRING_END_LABELS(X) X(start, 0x1178e6) X(loop, 0x1178f2) X(done, 0x1178f6)
BZ_ROUTINE(copy_string_end, "copy_string_end", COPY_STRING_END_LABELS) {
    BZ_ENTRY(COPY_STRING_END_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l a2-a3,-(a7) ; movea.l d0,a2 ; movea.l d1,a3
    bz::open_frame(0, 0x0c00);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
    BZ_LABEL(loop, 2);  // move.b (a3)+,(a2)+ ; bne.s loop
    guest_wb(cpu.a[2]++, alu_logic<8>(guest_rb(cpu.a[3]++)));
    if (cc_ne()) BZ_LOOP(loop);
    BZ_LABEL(done, 5);  // move.b #' ',-1(a2) ; move.l a2,d0 ; movem.l (a7)+,a2-a3 ; unlk a5 ; rts
    guest_wb(cpu.a[2] - 1, alu_logic<8>(' '));
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    bz::close_frame(0x0c00);
    BZ_RTS();
}

// exec_alloc_params: D0 size, D1 address of a long. F$SRqMem; the granted size goes to the
// long and D0 is the block, or -1 with errno. A0 and A2 are kept.
#define EXEC_ALLOC_PARAMS_LABELS(X) X(start, 0x117908) X(request, 0x11790e) X(after_request, 0x117912) \
    X(granted, 0x117914) X(exit, 0x117918) X(fail, 0x11791e)
BZ_ROUTINE(exec_alloc_params, "exec_alloc_params", EXEC_ALLOC_PARAMS_LABELS) {
    BZ_ENTRY(EXEC_ALLOC_PARAMS_LABELS);
    BZ_LABEL(start, 2);  // movem.l a0/a2,-(a7) ; movea.l d1,a0
    bz::movem_push(0x0500);
    cpu.a[0] = cpu.d[1];
    BZ_TRAP0(request, 0x28, after_request);  // F$SRqMem
    BZ_LABEL(after_request, 1);              // bcs.s fail
    if (cc_cs()) goto fail;
    BZ_LABEL(granted, 2);  // move.l d0,(a0) ; move.l a2,d0
    guest_wl(cpu.a[0], alu_logic<32>(cpu.d[0]));
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_LABEL(exit, 2);  // movem.l (a7)+,a0/a2 ; rts
    bz::movem_pop(0x0500);
    BZ_RTS();
    BZ_LABEL(fail, 3);  // move.l d1,errno(a6) ; moveq #-1,d0 ; bra.s exit
    guest_wl(st(libc::game_lib::errno_static), alu_logic<32>(cpu.d[1]));
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    BZ_LOOP(exit);
}

// exec_free_params: D0 size, D1 block. F$SRtMem, its answer not looked at. A2 is kept.
#define EXEC_FREE_PARAMS_LABELS(X) X(start, 0x117926) X(release, 0x11792a) X(after_release, 0x11792e)
BZ_ROUTINE(exec_free_params, "exec_free_params", EXEC_FREE_PARAMS_LABELS) {
    BZ_ENTRY(EXEC_FREE_PARAMS_LABELS);
    BZ_LABEL(start, 2);  // move.l a2,-(a7) ; movea.l d1,a2
    guest_push32(cpu.a[2]);
    cpu.a[2] = cpu.d[1];
    BZ_TRAP0(release, 0x29, after_release);  // F$SRtMem
    BZ_LABEL(after_release, 2);              // movea.l (a7)+,a2 ; rts
    cpu.a[2] = guest_pop32();
    BZ_RTS();
}

// copy_bytes_counted: D0 destination, D1 source, stacked count (its low word, signed; 0 or
// less copies nothing). D0 = the destination after the copy. D4, A2 and A3 are kept.
#define COPY_BYTES_COUNTED_LABELS(X) X(start, 0x117932) X(count, 0x117944) X(loop, 0x117946) X(done, 0x11794a)
BZ_ROUTINE(copy_bytes_counted, "copy_bytes_counted", COPY_BYTES_COUNTED_LABELS) {
    BZ_ENTRY(COPY_BYTES_COUNTED_LABELS);
    // link a5,#0 ; movem.l d4/a2-a3,-(a7) ; movea.l d0,a2 ; movea.l d1,a3 ; move.w 10(a5),d4 ; ble.s done
    BZ_LABEL(start, 6);
    bz::open_frame(0, 0x0c10);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
    set_word(cpu.d[4], alu_logic<16>(guest_rw(cpu.a[5] + 10)));
    if (cc_le()) goto done;
    BZ_LABEL(count, 1);  // subq.w #1,d4
    set_word(cpu.d[4], alu_sub<16>(cpu.d[4], 1));
    BZ_LABEL(loop, 2);  // move.b (a3)+,(a2)+ ; dbra d4,loop
    guest_wb(cpu.a[2]++, alu_logic<8>(guest_rb(cpu.a[3]++)));
    set_word(cpu.d[4], cpu.d[4] - 1);
    if (uint16_t(cpu.d[4]) != 0xFFFF) BZ_LOOP(loop);
    BZ_LABEL(done, 4);  // move.l a2,d0 ; movem.l (a7)+,d4/a2-a3 ; unlk a5 ; rts
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    bz::close_frame(0x0c10);
    BZ_RTS();
}

// env_name_match: D0 name, D1 environment entry. The address of the entry's value when the
// name (which may end in its own "=") is the entry's name, else 0. A2 and A3 are kept.
#define ENV_NAME_MATCH_LABELS(X) X(start, 0x117cfa) X(loop, 0x117d06) X(equal, 0x117d0c) X(value, 0x117d12) \
    X(differ, 0x117d16) X(name_end, 0x117d1a) X(no, 0x117d22) X(exit, 0x117d24)
BZ_ROUTINE(env_name_match, "env_name_match", ENV_NAME_MATCH_LABELS) {
    BZ_ENTRY(ENV_NAME_MATCH_LABELS);
    BZ_LABEL(start, 4);  // link a5,#0 ; movem.l a2-a3,-(a7) ; movea.l d0,a2 ; movea.l d1,a3
    bz::open_frame(0, 0x0c00);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
    BZ_LABEL(loop, 3);  // move.b (a2)+,d0 ; cmp.b (a3)+,d0 ; bne.s differ
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[2]++)));
    alu_cmp<8>(cpu.d[0], guest_rb(cpu.a[3]++));
    if (cc_ne()) goto differ;
    BZ_LABEL(equal, 2);  // cmpi.b #'=',d0 ; bne.s loop
    alu_cmp<8>(cpu.d[0], '=');
    if (cc_ne()) BZ_LOOP(loop);
    BZ_LABEL(value, 2);  // move.l a3,d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    goto exit;
    BZ_LABEL(differ, 2);  // tst.b d0 ; bne.s no
    alu_tst<8>(cpu.d[0]);
    if (cc_ne()) goto no;
    BZ_LABEL(name_end, 2);  // cmpi.b #'=',-1(a3) ; beq.s value
    alu_cmp<8>(guest_rb(cpu.a[3] - 1), '=');
    if (cc_eq()) BZ_LOOP(value);
    BZ_LABEL(no, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,a2-a3 ; unlk a5 ; rts
    bz::close_frame(0x0c00);
    BZ_RTS();
}

// getenv: D0 name. The value of the first environment entry of that name, or 0; 0 also
// when there is no environment table at all. A2-A4 are kept.
#define GETENV_LABELS(X) X(start, 0x117d30) X(loop, 0x117d42) X(try_entry, 0x117d46) X(after_match, 0x117d4c) \
    X(found, 0x117d50) X(none, 0x117d52) X(exit, 0x117d54)
BZ_ROUTINE(getenv, "getenv", GETENV_LABELS) {
    BZ_ENTRY(GETENV_LABELS);
    // link a5,#0 ; movem.l d1/a2-a4,-(a7) ; movea.l d0,a2 ; movea.l environ(a6),a4 ; move.l a4,d1 ;
    // beq.s none
    BZ_LABEL(start, 6);
    bz::open_frame(0, 0x1c02);
    cpu.a[2] = cpu.d[0];
    cpu.a[4] = guest_rl(st(ENVIRON));
    cpu.d[1] = alu_logic<32>(cpu.a[4]);
    if (cc_eq()) goto none;
    BZ_LABEL(loop, 2);  // move.l (a4)+,d1 ; beq.s none
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[4]));
    cpu.a[4] += 4;
    if (cc_eq()) goto none;
    BZ_LABEL(try_entry, 2);  // move.l a2,d0 ; bsr env_name_match
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_CALL(env_name_match, 0x117cfa, after_match);
    BZ_LABEL(after_match, 2);  // tst.l d0 ; beq.s loop
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) BZ_LOOP(loop);
    BZ_LABEL(found, 1);  // bra.s exit
    goto exit;
    BZ_LABEL(none, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1/a2-a4 ; unlk a5 ; rts
    bz::close_frame(0x1c02);
    BZ_RTS();
}

// modloadp: D0 module name, D1 access mode (low word). modload by name; when the file is
// not found and the name is not absolute, each directory of the search path variable is
// tried in turn as directory/name in a 256-byte buffer. A directory whose joined name
// would not fit in the buffer is skipped, and so is an empty one (the bare name was tried
// first). D0 = the module or -1.
#define MODLOADP_LABELS(X) X(start, 0x117c0e) X(after_first, 0x117c1e) X(check_errno, 0x117c24) X(check_slash, 0x117c2c) X(lookup, 0x117c36) \
    X(after_getenv, 0x117c40) X(got_path, 0x117c46) X(next_dir, 0x117c4a) X(after_index, 0x117c54) X(measure, 0x117c5e) X(last, 0x117c68) \
    X(after_strlen, 0x117c6e) X(check_length, 0x117c72) X(fits, 0x117c78) X(after_name_len, 0x117c7e) X(copy, 0x117c88) X(copy_call, 0x117c90) \
    X(after_copy, 0x117c9a) X(join, 0x117caa) X(after_join, 0x117cb8) X(after_load, 0x117cc4) X(check_again, 0x117ccc) X(advance, 0x117cd2) X(step, 0x117cd8) \
    X(fail, 0x117ce0) X(exit, 0x117ce2)
BZ_ROUTINE(modloadp, "modloadp", MODLOADP_LABELS) {
    // d2 = name, d3 = mode, a2 = the directory, a3 = the ':' after it or 0, d4 = its length,
    // -256(a5) = the joined name
    BZ_ENTRY(MODLOADP_LABELS);
    // link a5,#-256 ; movem.l d1-d4/a0/a2-a3,-(a7) ; move.l d0,d2 ; move.l d1,d3 ; bsr modload
    BZ_LABEL(start, 5);
    bz::open_frame(PATH_BUFFER, 0x0d1e);
    cpu.d[2] = alu_logic<32>(cpu.d[0]);
    cpu.d[3] = alu_logic<32>(cpu.d[1]);
    BZ_CALL(modload, 0x11a4b6, after_first);
    BZ_LABEL(after_first, 2);  // cmpi.l #-1,d0 ; bne.w exit
    alu_cmp<32>(cpu.d[0], 0xFFFFFFFFu);
    if (cc_ne()) goto exit;
    BZ_LABEL(check_errno, 2);  // cmpi.l #216,errno(a6) ; bne.w fail
    alu_cmp<32>(guest_rl(st(libc::game_lib::errno_static)), 216);
    if (cc_ne()) goto fail;
    BZ_LABEL(check_slash, 3);  // movea.l d2,a0 ; cmpi.b #'/',(a0) ; beq.w fail
    cpu.a[0] = cpu.d[2];
    alu_cmp<8>(guest_rb(cpu.a[0]), '/');
    if (cc_eq()) goto fail;
    BZ_LABEL(lookup, 3);  // lea path_variable(pc),a0 ; move.l a0,d0 ; bsr getenv
    cpu.a[0] = PATH_VARIABLE;
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL(getenv, 0x117d30, after_getenv);
    BZ_LABEL(after_getenv, 2);  // tst.l d0 ; beq.w fail
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto fail;
    BZ_LABEL(got_path, 1);  // movea.l d0,a2
    cpu.a[2] = cpu.d[0];
    BZ_LABEL(next_dir, 3);  // move.l a2,d0 ; moveq #':',d1 ; bsr index
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    cpu.d[1] = alu_logic<32>(':');
    BZ_CALL(index, 0x1191bc, after_index);
    BZ_LABEL(after_index, 3);  // movea.l d0,a3 ; tst.l d0 ; beq.s last
    cpu.a[3] = cpu.d[0];
    alu_tst<32>(cpu.d[0]);
    if (cc_eq()) goto last;
    BZ_LABEL(measure, 3);  // move.l a3,d4 ; sub.l a2,d4 ; bra.s check_length
    cpu.d[4] = alu_logic<32>(cpu.a[3]);
    cpu.d[4] = alu_sub<32>(cpu.d[4], cpu.a[2]);
    goto check_length;
    BZ_LABEL(last, 2);  // move.l a2,d0 ; bsr strlen
    cpu.d[0] = alu_logic<32>(cpu.a[2]);
    BZ_CALL(strlen, 0x1190ac, after_strlen);
    BZ_LABEL(after_strlen, 1);  // move.l d0,d4
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    BZ_LABEL(check_length, 2);  // tst.l d4 ; beq.s advance
    alu_tst<32>(cpu.d[4]);
    if (cc_eq()) goto advance;
    BZ_LABEL(fits, 2);  // move.l d2,d0 ; bsr strlen
    cpu.d[0] = alu_logic<32>(cpu.d[2]);
    BZ_CALL(strlen, 0x1190ac, after_name_len);
    // The directory, "/", the name and its NUL must fit in the buffer.
    BZ_LABEL(after_name_len, 3);  // add.l d4,d0 ; cmpi.l #254,d0 ; bhi.s advance
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[4]);
    alu_cmp<32>(cpu.d[0], PATH_BUFFER - 2);
    if (cc_hi()) goto advance;
    BZ_LABEL(copy, 2);  // move.l d4,-(a7) ; move.l a2,d1
    guest_push32(cpu.d[4]);
    cpu.d[1] = alu_logic<32>(cpu.a[2]);
    BZ_LABEL(copy_call, 3);  // lea -256(a5),a0 ; move.l a0,d0 ; bsr strncpy
    cpu.a[0] = cpu.a[5] - PATH_BUFFER;
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL(strncpy, 0x11911a, after_copy);
    BZ_LABEL(after_copy, 5);  // addq.l #4,a7 ; lea -256(a5),a0 ; adda.l d4,a0 ; move.b #'/',(a0)+ ; clr.b (a0)
    cpu.a[7] += 4;
    cpu.a[0] = cpu.a[5] - PATH_BUFFER + cpu.d[4];
    guest_wb(cpu.a[0]++, alu_logic<8>('/'));
    guest_wb(cpu.a[0], alu_logic<8>(0));
    BZ_LABEL(join, 4);  // move.l d2,d1 ; lea -256(a5),a0 ; move.l a0,d0 ; bsr strcat
    cpu.d[1] = alu_logic<32>(cpu.d[2]);
    cpu.a[0] = cpu.a[5] - PATH_BUFFER;
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    BZ_CALL(strcat, 0x1190e6, after_join);
    BZ_LABEL(after_join, 4);  // lea -256(a5),a0 ; move.l a0,d0 ; move.l d3,d1 ; bsr modload
    cpu.a[0] = cpu.a[5] - PATH_BUFFER;
    cpu.d[0] = alu_logic<32>(cpu.a[0]);
    cpu.d[1] = alu_logic<32>(cpu.d[3]);
    BZ_CALL(modload, 0x11a4b6, after_load);
    BZ_LABEL(after_load, 2);  // cmpi.l #-1,d0 ; bne.s exit
    alu_cmp<32>(cpu.d[0], 0xFFFFFFFFu);
    if (cc_ne()) goto exit;
    BZ_LABEL(check_again, 2);  // cmpi.l #216,errno(a6) ; bne.s fail
    alu_cmp<32>(guest_rl(st(libc::game_lib::errno_static)), 216);
    if (cc_ne()) goto fail;
    BZ_LABEL(advance, 2);  // move.l a3,d0 ; beq.s fail
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    if (cc_eq()) goto fail;
    BZ_LABEL(step, 2);  // lea 1(a3),a2 ; bra.w next_dir
    cpu.a[2] = cpu.a[3] + 1;
    BZ_LOOP(next_dir);
    BZ_LABEL(fail, 1);  // moveq #-1,d0
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d1-d4/a0/a2-a3 ; unlk a5 ; rts
    bz::close_frame(0x0d1e);
    BZ_RTS();
}

// os9exec: D0 fork procedure, D1 module name; stacked argv, envp, extra data-area size,
// priority and number of paths (low words, sign-extended). Packs the exec block: the
// arguments after the first as a command line (each NUL-terminated in the end), the
// environment strings, the marker 0xfc 0x01 with the offset of the program name and the
// name, then the zero long before the argument offsets, the offsets of the arguments after
// the first, a zero long, the environment offsets and a final zero long. With no arguments
// after the program name the word below the first zero long is not 0 (the child then takes
// argc 1); with some it is 0. Then the module is loaded and the fork procedure called with
// the name, the block's size, the block, type 0, language 0, the extra size, the priority and
// the paths. D0 = its result, or -1.
#define OS9EXEC_LABELS(X) X(start, 0x117956) X(after_name_len, 0x11796a) X(to_arg_test, 0x11797e) X(arg_measure, 0x117980) X(after_arg_len, 0x117988) \
    X(arg_test, 0x117992) X(env_start, 0x117998) X(env_begin, 0x1179a2) X(env_measure, 0x1179aa) X(after_env_len, 0x1179b0) X(env_test, 0x1179ba) \
    X(sizes, 0x1179c0) X(env_byte, 0x1179ce) X(no_env_byte, 0x1179d2) X(pad_args, 0x1179ea) X(pad_done, 0x1179ec) X(arg_longs, 0x1179fa) \
    X(no_arg_longs, 0x1179fe) X(after_alloc, 0x117a18) X(fill, 0x117a22) X(env_cursor, 0x117a36) X(args_begin, 0x117a4e) X(first_arg, 0x117a58) \
    X(first_copy, 0x117a5e) X(after_first_copy, 0x117a6a) X(more_args, 0x117a70) X(after_arg_offset, 0x117a8a) X(after_arg_copy, 0x117a9c) \
    X(more_args_test, 0x117a9e) X(args_end, 0x117aa6) X(args_done, 0x117aa8) X(env_part, 0x117ab4) X(env_loop, 0x117aba) X(after_env_offset, 0x117ad4) \
    X(after_env_copy, 0x117ae6) X(no_env, 0x117af0) X(marker, 0x117af4) X(after_marker, 0x117b08) X(name_offset, 0x117b1c) \
    X(after_name_offset, 0x117b2c) X(after_name, 0x117b3e) X(after_z0, 0x117b5c) X(after_z1, 0x117b68) X(after_final, 0x117b7e) X(pad, 0x117b80) \
    X(pad_test, 0x117b88) X(odd_pad, 0x117b92) X(load, 0x117b94) X(after_modload, 0x117b9e) X(fork, 0x117bac) X(fork_call, 0x117bce) X(after_fork, 0x117bdc) \
    X(unlink, 0x117be2) X(release, 0x117be8) X(after_release, 0x117bf2) X(return_fail, 0x117bfa) X(exit, 0x117bfc)
BZ_ROUTINE(os9exec, "os9exec", OS9EXEC_LABELS) {
    // -4(a5) fork procedure, -8 name, -12 block, -16 size, -20 module, -24 result, -28 scratch
    // long, -32 next argument offset slot, -36 next environment offset slot; d2 = offset of the
    // zero long before the argument offsets, d4 = arguments after the first, d5 = environment
    // strings, d6 = the name's length, d7 = bytes of their strings; a2 walks the tables, a3 the
    // text, a4 = the block.
    constexpr uint16_t saves = 0x1dfc;  // d2-d7/a0/a2-a4
    BZ_ENTRY(OS9EXEC_LABELS);
    // link a5,#-36 ; movem.l d2-d7/a0/a2-a4,-(a7) ; move.l d0,-4(a5) ; move.l d1,-8(a5) ; move.l d1,d0 ;
    // bsr strlen
    BZ_LABEL(start, 6);
    bz::open_frame(36, saves);
    guest_wl(cpu.a[5] - 4, alu_logic<32>(cpu.d[0]));
    guest_wl(cpu.a[5] - 8, alu_logic<32>(cpu.d[1]));
    cpu.d[0] = alu_logic<32>(cpu.d[1]);
    BZ_CALL(strlen, 0x1190ac, after_name_len);
    // move.l d0,d6 ; moveq #0,d7 ; moveq #0,d4 ; movea.l 8(a5),a2 ; tst.l (a2)+ ; beq.s env_start
    BZ_LABEL(after_name_len, 6);
    cpu.d[6] = alu_logic<32>(cpu.d[0]);
    cpu.d[7] = alu_logic<32>(0);
    cpu.d[4] = alu_logic<32>(0);
    cpu.a[2] = guest_rl(cpu.a[5] + 8);
    alu_tst<32>(guest_rl(cpu.a[2]));
    cpu.a[2] += 4;
    if (cc_eq()) goto env_start;
    BZ_LABEL(to_arg_test, 1);  // bra.s arg_test
    goto arg_test;
    BZ_LABEL(arg_measure, 2);  // move.l (a2)+,d0 ; bsr strlen
    next_string();
    BZ_CALL(strlen, 0x1190ac, after_arg_len);
    BZ_LABEL(after_arg_len, 3);  // add.l d0,d7 ; addq.l #1,d7 ; addq.l #1,d4
    count_string(cpu.d[4]);
    BZ_LABEL(arg_test, 2);  // tst.l (a2) ; bne.s arg_measure
    alu_tst<32>(guest_rl(cpu.a[2]));
    if (cc_ne()) BZ_LOOP(arg_measure);
    BZ_LABEL(env_start, 3);  // moveq #0,d5 ; move.l 12(a5),d0 ; beq.s sizes
    cpu.d[5] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] + 12));
    if (cc_eq()) goto sizes;
    BZ_LABEL(env_begin, 2);  // movea.l d0,a2 ; bra.s env_test
    cpu.a[2] = cpu.d[0];
    goto env_test;
    BZ_LABEL(env_measure, 2);  // move.l (a2)+,d0 ; bsr strlen
    next_string();
    BZ_CALL(strlen, 0x1190ac, after_env_len);
    BZ_LABEL(after_env_len, 3);  // add.l d0,d7 ; addq.l #1,d7 ; addq.l #1,d5
    count_string(cpu.d[5]);
    BZ_LABEL(env_test, 2);  // tst.l (a2) ; bne.s env_measure
    alu_tst<32>(guest_rl(cpu.a[2]));
    if (cc_ne()) BZ_LOOP(env_measure);
    // The text: the strings with their spaces, the carriage return, the NUL before the
    // environment, the marker and name offset (6) and the name with its NUL.
    BZ_LABEL(sizes, 4);  // move.l d7,d0 ; addq.l #1,d0 ; tst.l d5 ; beq.s no_env_byte
    cpu.d[0] = alu_add<32>(alu_logic<32>(cpu.d[7]), 1);
    alu_tst<32>(cpu.d[5]);
    if (cc_eq()) goto no_env_byte;
    BZ_LABEL(env_byte, 1);  // addq.l #1,d0
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
    // addq.l #7,d0 ; add.l d6,d0 ; move.l d0,d3 ; moveq #1,d1 ; and.l d0,d1 ; tst.l d4 ; beq.s pad_done
    BZ_LABEL(no_env_byte, 7);
    cpu.d[0] = alu_add<32>(alu_add<32>(cpu.d[0], 7), cpu.d[6]);
    cpu.d[3] = alu_logic<32>(cpu.d[0]);
    cpu.d[1] = alu_logic<32>(cpu.d[0] & 1);
    alu_tst<32>(cpu.d[4]);
    if (cc_eq()) goto pad_done;
    BZ_LABEL(pad_args, 1);  // addq.l #4,d1   (room for the program name's slot, kept 0)
    cpu.d[1] = alu_add<32>(cpu.d[1], 4);
    BZ_LABEL(pad_done, 4);  // add.l d1,d0 ; move.l d0,d2 ; move.l d4,d1 ; beq.s no_arg_longs
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[1]);
    cpu.d[2] = alu_logic<32>(cpu.d[0]);
    cpu.d[1] = alu_logic<32>(cpu.d[4]);
    if (cc_eq()) goto no_arg_longs;
    BZ_LABEL(arg_longs, 1);  // subq.l #1,d1
    cpu.d[1] = alu_sub<32>(cpu.d[1], 1);
    // add.l d5,d1 ; addq.l #3,d1 ; lsl.l #2,d1 ; add.l d1,d0 ; move.l d0,-16(a5) ; lea granted(a6),a0 ;
    // move.l a0,d1 ; bsr exec_alloc_params
    BZ_LABEL(no_arg_longs, 8);
    cpu.d[1] = alu_add<32>(alu_add<32>(cpu.d[1], cpu.d[5]), 3);
    cpu.d[1] = op_lsl_l(cpu.d[1], 2);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[1]);
    guest_wl(cpu.a[5] - 16, alu_logic<32>(cpu.d[0]));
    cpu.a[0] = st(PARAMS_GRANTED);
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    BZ_CALL(exec_alloc_params, 0x117908, after_alloc);
    BZ_LABEL(after_alloc, 3);  // move.l d0,-12(a5) ; cmpi.l #-1,d0 ; beq.w return_fail
    guest_wl(cpu.a[5] - 12, alu_logic<32>(cpu.d[0]));
    alu_cmp<32>(cpu.d[0], 0xFFFFFFFFu);
    if (cc_eq()) goto return_fail;
    // movea.l d0,a3 ; movea.l d0,a4 ; move.l d2,d0 ; addq.l #4,d0 ; add.l a4,d0 ; move.l d0,-32(a5)
    BZ_LABEL(fill, 6);
    cpu.a[3] = cpu.a[4] = cpu.d[0];
    cpu.d[0] = alu_add<32>(alu_add<32>(alu_logic<32>(cpu.d[2]), 4), cpu.a[4]);
    guest_wl(cpu.a[5] - 32, alu_logic<32>(cpu.d[0]));
    // move.l -16(a5),d0 ; subq.l #4,d0 ; move.l d5,d1 ; lsl.l #2,d1 ; sub.l d1,d0 ; add.l a4,d0 ;
    // move.l d0,-36(a5)
    BZ_LABEL(env_cursor, 7);
    cpu.d[0] = alu_sub<32>(alu_logic<32>(guest_rl(cpu.a[5] - 16)), 4);
    cpu.d[1] = op_lsl_l(alu_logic<32>(cpu.d[5]), 2);
    cpu.d[0] = alu_add<32>(alu_sub<32>(cpu.d[0], cpu.d[1]), cpu.a[4]);
    guest_wl(cpu.a[5] - 36, alu_logic<32>(cpu.d[0]));
    BZ_LABEL(args_begin, 3);  // movea.l 8(a5),a2 ; tst.l (a2)+ ; beq.s args_done
    cpu.a[2] = guest_rl(cpu.a[5] + 8);
    alu_tst<32>(guest_rl(cpu.a[2]));
    cpu.a[2] += 4;
    if (cc_eq()) goto args_done;
    BZ_LABEL(first_arg, 2);  // tst.l (a2) ; beq.s args_done
    alu_tst<32>(guest_rl(cpu.a[2]));
    if (cc_eq()) goto args_done;
    // The first argument after the program name sits at offset 0, without an offset of its own.
    BZ_LABEL(first_copy, 3);  // move.l (a2)+,d1 ; move.l a3,d0 ; bsr copy_string_end
    copy_next_string_args();
    BZ_CALL(copy_string_end, 0x1178e6, after_first_copy);
    BZ_LABEL(after_first_copy, 2);  // movea.l d0,a3 ; bra.s more_args_test
    cpu.a[3] = cpu.d[0];
    goto more_args_test;
    BZ_LABEL(more_args, 8);  // the argument's offset into its slot ; bsr copy_bytes_counted
    offset_slot(32);
    BZ_CALL(copy_bytes_counted, 0x117932, after_arg_offset);
    // addq.l #4,a7 ; addq.l #4,-32(a5) ; move.l (a2)+,d1 ; move.l a3,d0 ; bsr copy_string_end
    BZ_LABEL(after_arg_offset, 5);
    next_slot(32);
    copy_next_string_args();
    BZ_CALL(copy_string_end, 0x1178e6, after_arg_copy);
    BZ_LABEL(after_arg_copy, 1);  // movea.l d0,a3
    cpu.a[3] = cpu.d[0];
    BZ_LABEL(more_args_test, 2);  // tst.l (a2) ; bne.s more_args
    alu_tst<32>(guest_rl(cpu.a[2]));
    if (cc_ne()) BZ_LOOP(more_args);
    BZ_LABEL(args_end, 1);  // clr.b -1(a3)   (the last argument ends in a NUL)
    guest_wb(cpu.a[3] - 1, alu_logic<8>(0));
    BZ_LABEL(args_done, 3);  // move.b #$0d,(a3)+ ; tst.l d5 ; beq.s no_env
    guest_wb(cpu.a[3]++, alu_logic<8>(0x0d));
    alu_tst<32>(cpu.d[5]);
    if (cc_eq()) goto no_env;
    BZ_LABEL(env_part, 2);  // clr.b (a3)+ ; movea.l 12(a5),a2
    guest_wb(cpu.a[3]++, alu_logic<8>(0));
    cpu.a[2] = guest_rl(cpu.a[5] + 12);
    BZ_LABEL(env_loop, 8);  // the string's offset into its slot ; bsr copy_bytes_counted
    offset_slot(36);
    BZ_CALL(copy_bytes_counted, 0x117932, after_env_offset);
    // addq.l #4,a7 ; addq.l #4,-36(a5) ; move.l (a2)+,d1 ; move.l a3,d0 ; bsr copy_string_end
    BZ_LABEL(after_env_offset, 5);
    next_slot(36);
    copy_next_string_args();
    BZ_CALL(copy_string_end, 0x1178e6, after_env_copy);
    BZ_LABEL(after_env_copy, 3);  // movea.l d0,a3 ; tst.l (a2) ; bne.s env_loop
    cpu.a[3] = cpu.d[0];
    alu_tst<32>(guest_rl(cpu.a[2]));
    if (cc_ne()) BZ_LOOP(env_loop);
    BZ_LABEL(no_env, 1);  // clr.b -1(a3)   (the byte before the marker)
    guest_wb(cpu.a[3] - 1, alu_logic<8>(0));
    // move.w #$fc01,-28(a5) ; pea 2.w ; lea -28(a5),a0 ; move.l a0,d1 ; move.l a3,d0 ; bsr copy_bytes_counted
    BZ_LABEL(marker, 6);
    guest_ww(cpu.a[5] - 28, alu_logic<16>(0xfc01));
    guest_push32(2);
    cpu.a[0] = cpu.a[5] - 28;
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    BZ_CALL(copy_bytes_counted, 0x117932, after_marker);
    // addq.l #4,a7 ; movea.l d0,a3 ; move.l a3,d0 ; addq.l #4,d0 ; sub.l a4,d0 ; move.l d0,-28(a5)
    BZ_LABEL(after_marker, 6);
    cpu.a[7] += 4;
    cpu.a[3] = cpu.d[0];
    cpu.d[0] = alu_sub<32>(alu_add<32>(alu_logic<32>(cpu.a[3]), 4), cpu.a[4]);
    guest_wl(cpu.a[5] - 28, alu_logic<32>(cpu.d[0]));
    BZ_LABEL(name_offset, 5);  // pea 4.w ; lea -28(a5),a0 ; move.l a0,d1 ; move.l a3,d0 ; bsr copy_bytes_counted
    guest_push32(4);
    cpu.a[0] = cpu.a[5] - 28;
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    BZ_CALL(copy_bytes_counted, 0x117932, after_name_offset);
    // addq.l #4,a7 ; movea.l d0,a3 ; move.l -8(a5),d1 ; move.l a3,d0 ; bsr copy_string_end
    BZ_LABEL(after_name_offset, 5);
    cpu.a[7] += 4;
    cpu.a[3] = cpu.d[0];
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] - 8));
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    BZ_CALL(copy_string_end, 0x1178e6, after_name);
    // movea.l d0,a3 ; clr.b -1(a3) ; clr.l -28(a5) ; pea 4.w ; lea -28(a5),a0 ; move.l a0,d1 ;
    // move.l d2,d0 ; add.l a4,d0 ; bsr copy_bytes_counted   (the zero long before the argument offsets)
    BZ_LABEL(after_name, 9);
    cpu.a[3] = cpu.d[0];
    guest_wb(cpu.a[3] - 1, alu_logic<8>(0));
    guest_wl(cpu.a[5] - 28, alu_logic<32>(0));
    guest_push32(4);
    cpu.a[0] = cpu.a[5] - 28;
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    cpu.d[0] = alu_add<32>(alu_logic<32>(cpu.d[2]), cpu.a[4]);
    BZ_CALL(copy_bytes_counted, 0x117932, after_z0);
    // lea -28(a5),a0 ; move.l a0,d1 ; move.l -32(a5),d0 ; bsr copy_bytes_counted   (the one after them)
    BZ_LABEL(after_z0, 4);
    cpu.a[0] = cpu.a[5] - 28;
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] - 32));
    BZ_CALL(copy_bytes_counted, 0x117932, after_z1);
    // lea -28(a5),a0 ; move.l a0,d1 ; move.l -16(a5),d0 ; add.l a4,d0 ; subq.l #4,d0 ; bsr copy_bytes_counted
    BZ_LABEL(after_z1, 6);
    cpu.a[0] = cpu.a[5] - 28;
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    cpu.d[0] = alu_sub<32>(alu_add<32>(alu_logic<32>(guest_rl(cpu.a[5] - 16)), cpu.a[4]), 4);
    BZ_CALL(copy_bytes_counted, 0x117932, after_final);
    BZ_LABEL(after_final, 1);  // addq.l #4,a7
    cpu.a[7] += 4;
    BZ_LABEL(pad, 2);  // tst.l d4 ; bne.s load
    alu_tst<32>(cpu.d[4]);
    if (cc_ne()) goto load;
    BZ_LABEL(pad_test, 3);  // move.l a3,d0 ; btst #0,d0 ; beq.s load
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    cpu.z = !(cpu.d[0] & 1);
    if (cc_eq()) goto load;
    BZ_LABEL(odd_pad, 1);  // move.b #' ',(a3)   (keeps the word below the zero long from being 0)
    guest_wb(cpu.a[3], alu_logic<8>(' '));
    BZ_LABEL(load, 3);  // move.l -8(a5),d0 ; moveq #0,d1 ; bsr modloadp
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] - 8));
    cpu.d[1] = alu_logic<32>(0);
    BZ_CALL(modloadp, 0x117c0e, after_modload);
    BZ_LABEL(after_modload, 4);  // move.l d0,-20(a5) ; move.l d0,-24(a5) ; cmpi.l #-1,d0 ; beq.s release
    guest_wl(cpu.a[5] - 20, alu_logic<32>(cpu.d[0]));
    guest_wl(cpu.a[5] - 24, alu_logic<32>(cpu.d[0]));
    alu_cmp<32>(cpu.d[0], 0xFFFFFFFFu);
    if (cc_eq()) goto release;
    // move.w 26(a5),d0 ; ext.l d0 ; move.l d0,-(a7) ; move.w 22(a5),d0 ; ext.l d0 ; move.l d0,-(a7) ;
    // move.l 16(a5),-(a7) ; clr.l -(a7) ; clr.l -(a7) ; move.l a4,-(a7)
    BZ_LABEL(fork, 10);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[5] + 26)));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    guest_push32(cpu.d[0]);
    set_word(cpu.d[0], alu_logic<16>(guest_rw(cpu.a[5] + 22)));
    cpu.d[0] = alu_ext_l(cpu.d[0]);
    guest_push32(cpu.d[0]);
    guest_push32(guest_rl(cpu.a[5] + 16));
    guest_push32(0);
    guest_push32(0);
    guest_push32(cpu.a[4]);
    BZ_LABEL(fork_call, 4);  // move.l -16(a5),d1 ; move.l -8(a5),d0 ; movea.l -4(a5),a0 ; jsr (a0)
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] - 16));
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] - 8));
    cpu.a[0] = guest_rl(cpu.a[5] - 4);
    BZ_CALL_INDIRECT(cpu.a[0], after_fork);
    BZ_LABEL(after_fork, 2);  // lea 24(a7),a7 ; move.l d0,-24(a5)
    cpu.a[7] += 24;
    guest_wl(cpu.a[5] - 24, alu_logic<32>(cpu.d[0]));
    BZ_LABEL(unlink, 2);  // move.l -20(a5),d0 ; bsr munlink   (its result is not looked at)
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] - 20));
    BZ_CALL(munlink, 0x11a4cc, release);
    BZ_LABEL(release, 3);  // move.l -12(a5),d1 ; move.l granted(a6),d0 ; bsr exec_free_params
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[5] - 12));
    cpu.d[0] = alu_logic<32>(guest_rl(st(PARAMS_GRANTED)));
    BZ_CALL(exec_free_params, 0x117926, after_release);
    BZ_LABEL(after_release, 2);  // move.l -24(a5),d0 ; bra.s exit
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[5] - 24));
    goto exit;
    BZ_LABEL(return_fail, 1);  // moveq #-1,d0
    cpu.d[0] = alu_logic<32>(0xFFFFFFFFu);
    BZ_LABEL(exit, 3);  // movem.l (a7)+,d2-d7/a0/a2-a4 ; unlk a5 ; rts
    bz::close_frame(saves);
    BZ_RTS();
}

}  // namespace game
