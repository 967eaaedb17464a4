// Video set-up: the video device opened, one field control table and one line control
// table per plane, the fixed FCT programs, the composition mode from the device's CSD
// parameters, the two blocks of video memory; and the palette loader, which writes a
// palette as colour loads into a plane's FCT.
#include "recompiled/game/display/display.h"

namespace game {

namespace {
constexpr uint32_t NOP = 0x10000000;
constexpr uint32_t FCT_WORDS = 151;
constexpr uint32_t FAILED = 0xffffffff;

// Loads D0 = game_context +0 (the video path) and A0 = game_context.
inline uint32_t path_args() {
    cpu.a[0] = context();
    cpu.d[0] = guest_rl(cpu.a[0] + gc::video_path);
    return cpu.a[0];
}

inline uint32_t errno_value() { return guest_rl(bz::static_addr(statics::errno_)); }
}  // namespace

// The FCT program of one plane in the 151-long local at buf.
void write_fct_program(uint32_t buf, bool plane_b) {
    for (uint32_t i = 0; i < FCT_WORDS; i++) guest_wl(buf + 4 * i, NOP);
    auto put = [&](uint32_t i, uint32_t w) { guest_wl(buf + 4 * i, w); };
    if (!plane_b) {
        put(0, 0xC1800805);  // TCR: A transparent by region flag 0 or colour key, B never
        put(1, 0xC2000000);  // plane order: A in front
        put(2, 0xC0081313);  // ICM: CLUT7 on both planes
        put(3, 0x78000400);  // DDR: plain bitmap
        put(4, 0xDB000000);  // ICF of A: black until faded in
        put(5, 0xC4FFFFFF);  // transparent colour of A
        put(6, 0xC7000000);  // mask colour of A
        put(7, 0xCA808080);  // DYUV start of A
        put(8, 0xD8000004);  // backdrop
        put(9, 0xD9000001);  // mosaic of A off
        for (uint32_t r = 0; r < 8; r++) put(10 + r, 0xD7000000 - (r << 24));  // region entries 7..0 cleared
        put(20, 0xC3000000);   // CLUT bank 0 for the colour slots 21-84
        put(85, 0xC3000001);   // bank 1 for 86-149
        put(150, 0xC0081010);  // ICM: both planes off until a line turns a coding on
    } else {
        put(3, 0x78000400);
        put(4, 0xDC000000);
        put(5, 0xC6000000);
        put(6, 0xC9000000);
        put(7, 0xCB808080);
        put(9, 0xDA000001);
        put(20, 0xC3000002);  // CLUT banks 2 and 3: plane B's entries 128-255
        put(85, 0xC3000003);
    }
}

namespace {

// init_videnv: the stacked arguments of dc_crfct/dc_crlct(path, plane, size, 0), D0 and D1.
void table_args(uint32_t plane, uint32_t size) {
    path_args();
    guest_push32(0);
    guest_push32(size);
    cpu.d[1] = plane;
}
constexpr uint32_t ENV_LOCALS = 4 * FCT_WORDS;
constexpr uint16_t D4_A0 = 0x0110;

// set_comp_mode: the game module's literals, each token's text and the text whose length
// is compared.
constexpr uint32_t TOKEN_1_LEN = 0x114142, TOKEN_1 = 0x114145;
constexpr uint32_t TOKEN_2_LEN = 0x114148, TOKEN_2 = 0x11414c;
constexpr uint16_t D4_D7_A0_A2 = 0x05f0;

// init_vidmem: a region's address is the one stored before it plus that region's size.
constexpr uint32_t FORM2 = 2324;
constexpr uint32_t VIDMEM_TAIL = (64 + 148 + 15124) / 2048 * 2048 + 2048 + 3250;
void derive(uint32_t field, uint32_t from, int32_t size) {
    uint32_t c = context();
    cpu.d[0] = guest_rl(c + from) + uint32_t(size);
    guest_wl(c + field, cpu.d[0]);
}

// set_up_clut: one colour load into the 64-long local, D6 counting, A2 on the table.
constexpr uint32_t CLUT_LOCALS = 4 * 64;
constexpr uint16_t D4_D6_A0_A2 = 0x0570;
bool fill_colour() {
    uint32_t i = cpu.d[6] & 0xffff;
    uint32_t rgb = uint32_t(guest_rb(cpu.a[2])) << 16 | guest_rb(cpu.a[2] + 1) << 8 | guest_rb(cpu.a[2] + 2);
    cpu.a[2] += 3;
    guest_wl(cpu.a[5] - CLUT_LOCALS + 4 * i, (0x80 + i) << 24 | rgb);
    set_word(cpu.d[6], alu_add<16>(cpu.d[6], 1));
    alu_cmp<16>(cpu.d[6], 64);
    return cc_lt();
}
// dc_wrfct(path, fct, first, 64, buf)
void run_args(uint32_t first) {
    guest_push32(cpu.a[5] - CLUT_LOCALS);
    guest_push32(64);
    guest_push32(first);
    cpu.d[1] = cpu.d[5];
    cpu.d[0] = cpu.d[4];
}
}  // namespace

// init_video: no arguments; D0 = init_videnv's result. A failing cursor, pointer or display
// call ends the process with exit(errno).
#define INIT_VIDEO_LABELS(X)                                                                        \
    X(start, 0x113c58) X(env_done, 0x113c64) X(hidden, 0x113c72) X(hide_failed, 0x113c78)           \
    X(origin, 0x113c82) X(origin_set, 0x113c92) X(origin_failed, 0x113c9a) X(position, 0x113ca4)    \
    X(positioned, 0x113cba) X(position_failed, 0x113cc2) X(execute, 0x113ccc) X(executed, 0x113ce0) \
    X(execute_failed, 0x113ce8) X(done, 0x113cf2)
BZ_ROUTINE(init_video, "init_video", INIT_VIDEO_LABELS) {
    BZ_ENTRY(INIT_VIDEO_LABELS);
    BZ_LABEL(start, 3);                // link a5,#0 ; movem ; bsr init_videnv
    bz::open_frame(0, D4_A0);
    BZ_CALL(init_videnv, 0x113878, env_done);
    BZ_LABEL(env_done, 4);             // move.l d0,d4 ; gc_hide(+0)
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    path_args();
    BZ_CALL_PC(lib::gc_hide, hidden);
    BZ_LABEL(hidden, 3);               // -1: exit(errno)
    alu_cmp<32>(FAILED, cpu.d[0]);
    if (cc_ne()) goto origin;
    BZ_LABEL(hide_failed, 2);
    cpu.d[0] = errno_value();
    BZ_CALL_PC(lib::exit, origin);
    BZ_LABEL(origin, 5);               // pt_org(+0, 0, 0)
    guest_push32(0);
    cpu.d[1] = 0;
    path_args();
    BZ_CALL_PC(lib::pt_org, origin_set);
    BZ_LABEL(origin_set, 4);
    cpu.a[7] += 4;
    alu_cmp<32>(FAILED, cpu.d[0]);
    if (cc_ne()) goto position;
    BZ_LABEL(origin_failed, 2);
    cpu.d[0] = errno_value();
    BZ_CALL_PC(lib::exit, position);
    BZ_LABEL(position, 5);             // pt_pos(+0, 383, 234)
    guest_push32(234);
    cpu.d[1] = 383;
    path_args();
    BZ_CALL_PC(lib::pt_pos, positioned);
    BZ_LABEL(positioned, 4);
    cpu.a[7] += 4;
    alu_cmp<32>(FAILED, cpu.d[0]);
    if (cc_ne()) goto execute;
    BZ_LABEL(position_failed, 2);
    cpu.d[0] = errno_value();
    BZ_CALL_PC(lib::exit, execute);
    BZ_LABEL(execute, 5);              // dc_exec(+0, +90, +94)
    {
        uint32_t c = path_args();
        guest_push32(guest_rl(c + gc::fct_b));
        cpu.d[1] = guest_rl(c + gc::fct_a);
    }
    BZ_CALL_PC(lib::dc_exec, executed);
    BZ_LABEL(executed, 4);
    cpu.a[7] += 4;
    alu_cmp<32>(FAILED, cpu.d[0]);
    if (cc_ne()) goto done;
    BZ_LABEL(execute_failed, 2);
    cpu.d[0] = errno_value();
    BZ_CALL_PC(lib::exit, done);
    BZ_LABEL(done, 4);                 // move.l d4,d0 ; movem ; unlk ; rts
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    bz::close_frame(D4_A0);
    BZ_RTS();
}

// init_videnv: no arguments; D0 = the video device's name (a heap copy) or -1. Opens the
// device, creates and links the tables and writes both FCT programs whole.
#define INIT_VIDENV_LABELS(X)                                                                       \
    X(start, 0x113878) X(named, 0x11388a) X(no_name, 0x11388e) X(open_device, 0x113894)             \
    X(opened, 0x11389e) X(no_path, 0x1138aa) X(comp_mode, 0x1138b0) X(comp_mode_set, 0x1138c4)      \
    X(fct_a_made, 0x1138da) X(fct_b_made, 0x1138f4) X(lct_a_made, 0x11390e) X(lct_b_made, 0x113928) \
    X(test_fct_b, 0x11393c) X(test_lct_a, 0x113944) X(test_lct_b, 0x11394c) X(link_lines, 0x113954) \
    X(lines_linked, 0x113970) X(link_a, 0x11397c) X(a_linked, 0x113992) X(link_b, 0x11399c)         \
    X(b_linked, 0x1139b2) X(program_a, 0x1139bc) X(a_written, 0x113ab0) X(b_written, 0x113ba0)      \
    X(failed, 0x113ba8) X(done, 0x113baa)
BZ_ROUTINE(init_videnv, "init_videnv", INIT_VIDENV_LABELS) {
    BZ_ENTRY(INIT_VIDENV_LABELS);
    BZ_LABEL(start, 5);                // link ; movem ; csd_devname(3, 1)
    bz::open_frame(ENV_LOCALS, D4_A0);
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = alu_logic<32>(3);
    BZ_CALL_PC(lib::csd_devname, named);
    BZ_LABEL(named, 2);                // move.l d0,d4 ; bne.s open_device
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    if (cc_ne()) goto open_device;
    BZ_LABEL(no_name, 2);              // moveq #-1,d0 ; bra.w done
    cpu.d[0] = alu_logic<32>(FAILED);
    goto done;
    BZ_LABEL(open_device, 3);          // open(name, 3)
    cpu.d[1] = alu_logic<32>(3);
    cpu.d[0] = cpu.d[4];
    BZ_CALL_PC(lib::open, opened);
    BZ_LABEL(opened, 5);               // +0 = path ; -1: fail
    cpu.a[0] = context();
    guest_wl(cpu.a[0] + gc::video_path, cpu.d[0]);
    alu_cmp<32>(FAILED, guest_rl(cpu.a[0] + gc::video_path));
    if (cc_ne()) goto comp_mode;
    BZ_LABEL(no_path, 2);
    cpu.d[0] = alu_logic<32>(FAILED);
    goto done;
    BZ_LABEL(comp_mode, 5);            // set_comp_mode(name, &+106, path)
    path_args();
    guest_push32(cpu.d[0]);
    cpu.d[1] = cpu.a[0] + gc::display_mode;
    cpu.d[0] = cpu.d[4];
    BZ_CALL(set_comp_mode, 0x113cf6, comp_mode_set);
    BZ_LABEL(comp_mode_set, 7);        // dc_crfct(path, 0, 151, 0)
    cpu.a[7] += 4;
    table_args(0, FCT_WORDS);
    BZ_CALL_PC(lib::dc_crfct, fct_a_made);
    BZ_LABEL(fct_a_made, 8);           // +90 ; dc_crfct(path, 1, 151, 0)
    cpu.a[7] += 8;
    guest_wl(context() + gc::fct_a, cpu.d[0]);
    table_args(1, FCT_WORDS);
    BZ_CALL_PC(lib::dc_crfct, fct_b_made);
    BZ_LABEL(fct_b_made, 8);           // +94 ; dc_crlct(path, 0, 560, 0)
    cpu.a[7] += 8;
    guest_wl(context() + gc::fct_b, cpu.d[0]);
    table_args(0, 560);
    BZ_CALL_PC(lib::dc_crlct, lct_a_made);
    BZ_LABEL(lct_a_made, 8);           // +98 ; dc_crlct(path, 1, 8, 0)
    cpu.a[7] += 8;
    guest_wl(context() + gc::lct_a, cpu.d[0]);
    table_args(1, 8);
    BZ_CALL_PC(lib::dc_crlct, lct_b_made);
    BZ_LABEL(lct_b_made, 6);           // +102 ; moveq #-1,d0 ; +90 = -1: fail
    cpu.a[7] += 8;
    cpu.a[0] = context();
    guest_wl(cpu.a[0] + gc::lct_b, cpu.d[0]);
    cpu.d[0] = alu_logic<32>(FAILED);
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[0] + gc::fct_a));
    if (cc_eq()) goto failed;
    BZ_LABEL(test_fct_b, 2);
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[0] + gc::fct_b));
    if (cc_eq()) goto failed;
    BZ_LABEL(test_lct_a, 2);
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[0] + gc::lct_a));
    if (cc_eq()) goto failed;
    BZ_LABEL(test_lct_b, 2);
    alu_cmp<32>(cpu.d[0], guest_rl(cpu.a[0] + gc::lct_b));
    if (cc_eq()) goto failed;
    BZ_LABEL(link_lines, 7);           // dc_llnk(path, +102, 6, +102, 6)
    {
        uint32_t c = path_args();
        guest_push32(6);
        guest_push32(guest_rl(c + gc::lct_b));
        guest_push32(6);
        cpu.d[1] = guest_rl(c + gc::lct_b);
    }
    BZ_CALL_PC(lib::dc_llnk, lines_linked);
    BZ_LABEL(lines_linked, 4);         // lea 12(a7),a7 ; -1: fail
    cpu.a[7] += 12;
    alu_cmp<32>(FAILED, cpu.d[0]);
    if (cc_eq()) goto failed;
    BZ_LABEL(link_a, 6);               // dc_flnk(path, +90, +98, 0)
    {
        uint32_t c = path_args();
        guest_push32(0);
        guest_push32(guest_rl(c + gc::lct_a));
        cpu.d[1] = guest_rl(c + gc::fct_a);
    }
    BZ_CALL_PC(lib::dc_flnk, a_linked);
    BZ_LABEL(a_linked, 4);
    cpu.a[7] += 8;
    alu_cmp<32>(FAILED, cpu.d[0]);
    if (cc_eq()) goto failed;
    BZ_LABEL(link_b, 6);               // dc_flnk(path, +94, +102, 0)
    {
        uint32_t c = path_args();
        guest_push32(0);
        guest_push32(guest_rl(c + gc::lct_b));
        cpu.d[1] = guest_rl(c + gc::fct_b);
    }
    BZ_CALL_PC(lib::dc_flnk, b_linked);
    BZ_LABEL(b_linked, 4);
    cpu.a[7] += 8;
    alu_cmp<32>(FAILED, cpu.d[0]);
    if (cc_eq()) goto failed;
    BZ_LABEL(program_a, 30);           // FCT A's program into the local ; dc_wrfct(path, +90, 0, 151, buf)
    write_fct_program(cpu.a[5] - ENV_LOCALS, false);
    {
        uint32_t c = path_args();
        guest_push32(cpu.a[5] - ENV_LOCALS);
        guest_push32(FCT_WORDS);
        guest_push32(0);
        cpu.d[1] = guest_rl(c + gc::fct_a);
    }
    BZ_CALL_PC(lib::dc_wrfct, a_written);
    BZ_LABEL(a_written, 21);           // lea 12(a7),a7 ; FCT B's program ; dc_wrfct(path, +94, 0, 151, buf)
    cpu.a[7] += 12;
    write_fct_program(cpu.a[5] - ENV_LOCALS, true);
    {
        uint32_t c = path_args();
        guest_push32(cpu.a[5] - ENV_LOCALS);
        guest_push32(FCT_WORDS);
        guest_push32(0);
        cpu.d[1] = guest_rl(c + gc::fct_b);
    }
    BZ_CALL_PC(lib::dc_wrfct, b_written);
    BZ_LABEL(b_written, 3);            // lea 12(a7),a7 ; move.l d4,d0 ; bra.s done
    cpu.a[7] += 12;
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    goto done;
    BZ_LABEL(failed, 1);               // moveq #-1,d0
    cpu.d[0] = alu_logic<32>(FAILED);
    BZ_LABEL(done, 3);                 // movem ; unlk ; rts
    bz::close_frame(D4_A0);
    BZ_RTS();
}

// set_comp_mode: D0 = the video device's name, D1 = the address of the mode flag word,
// s3 = the video path. The mode is 1 unless the parameter text holds either token; the flag
// says whether it holds the second. D0 = 0, or -1 without parameters or when dc_setcmp fails.
#define SET_COMP_MODE_LABELS(X)                                                                     \
    X(start, 0x113cf6) X(got_text, 0x113d0a) X(no_text, 0x113d0e) X(search_1, 0x113d14)             \
    X(try_1, 0x113d1a) X(len_1, 0x113d26) X(cmp_1, 0x113d36) X(found_1, 0x113d3c) X(next_1, 0x113d40) \
    X(test_1, 0x113d42) X(search_2, 0x113d46) X(try_2, 0x113d4e) X(len_2, 0x113d5a)                 \
    X(cmp_2, 0x113d6a) X(found_2, 0x113d70) X(next_2, 0x113d7a) X(test_2, 0x113d7c)                 \
    X(release, 0x113d80) X(released, 0x113d88) X(mode_set, 0x113d92) X(mode_failed, 0x113d98)       \
    X(origin, 0x113d9c) X(origin_set, 0x113db4) X(interlace_set, 0x113dc0) X(done, 0x113dc2)
BZ_ROUTINE(set_comp_mode, "set_comp_mode", SET_COMP_MODE_LABELS) {
    BZ_ENTRY(SET_COMP_MODE_LABELS);
    BZ_LABEL(start, 5);                // link ; movem ; d4 = flag address, d5 = path ; csd_devparam(name)
    bz::open_frame(0, D4_D7_A0_A2);
    cpu.d[4] = cpu.d[1];
    cpu.d[5] = guest_rl(cpu.a[5] + 8);
    BZ_CALL_PC(lib::csd_devparam, got_text);
    BZ_LABEL(got_text, 2);             // move.l d0,d6 ; bne.s search_1
    cpu.d[6] = alu_logic<32>(cpu.d[0]);
    if (cc_ne()) goto search_1;
    BZ_LABEL(no_text, 2);              // moveq #-1,d0 ; bra.w done
    cpu.d[0] = alu_logic<32>(FAILED);
    goto done;
    BZ_LABEL(search_1, 3);             // moveq #1,d7 ; movea.l d6,a2 ; bra.s test_1
    cpu.d[7] = alu_logic<32>(1);
    cpu.a[2] = cpu.d[6];
    goto test_1;
    BZ_LABEL(try_1, 2);                // strlen(token 1's length text)
    cpu.d[0] = TOKEN_1_LEN;
    BZ_CALL_PC(lib::strlen, len_1);
    BZ_LABEL(len_1, 4);                // strncmp(p, token 1, length)
    guest_push32(cpu.d[0]);
    cpu.d[1] = TOKEN_1;
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(lib::strncmp, cmp_1);
    BZ_LABEL(cmp_1, 3);                // addq.l #4,a7 ; tst.l d0 ; bne.s next_1
    cpu.a[7] += 4;
    alu_tst<32>(cpu.d[0]);
    if (cc_ne()) goto next_1;
    BZ_LABEL(found_1, 2);              // moveq #0,d7 ; bra.s search_2
    cpu.d[7] = alu_logic<32>(0);
    goto search_2;
    BZ_LABEL(next_1, 1);               // addq.l #1,a2
    cpu.a[2] += 1;
    BZ_LABEL(test_1, 2);               // tst.b (a2) ; bne.s try_1
    alu_tst<8>(guest_rb(cpu.a[2]));
    if (cc_ne()) BZ_LOOP(try_1);
    BZ_LABEL(search_2, 4);             // flag = 0 ; movea.l d6,a2 ; bra.s test_2
    cpu.a[0] = cpu.d[4];
    guest_ww(cpu.a[0], alu_logic<16>(0));
    cpu.a[2] = cpu.d[6];
    goto test_2;
    BZ_LABEL(try_2, 2);
    cpu.d[0] = TOKEN_2_LEN;
    BZ_CALL_PC(lib::strlen, len_2);
    BZ_LABEL(len_2, 4);
    guest_push32(cpu.d[0]);
    cpu.d[1] = TOKEN_2;
    cpu.d[0] = cpu.a[2];
    BZ_CALL_PC(lib::strncmp, cmp_2);
    BZ_LABEL(cmp_2, 3);
    cpu.a[7] += 4;
    alu_tst<32>(cpu.d[0]);
    if (cc_ne()) goto next_2;
    BZ_LABEL(found_2, 4);              // flag = 1 ; moveq #0,d7 ; bra.s release
    cpu.a[0] = cpu.d[4];
    guest_ww(cpu.a[0], alu_logic<16>(1));
    cpu.d[7] = alu_logic<32>(0);
    goto release;
    BZ_LABEL(next_2, 1);
    cpu.a[2] += 1;
    BZ_LABEL(test_2, 2);
    alu_tst<8>(guest_rb(cpu.a[2]));
    if (cc_ne()) BZ_LOOP(try_2);
    BZ_LABEL(release, 2);              // free(text)
    cpu.d[0] = cpu.d[6];
    BZ_CALL_PC(lib::free, released);
    BZ_LABEL(released, 3);             // dc_setcmp(path, mode)
    cpu.d[1] = cpu.d[7];
    cpu.d[0] = cpu.d[5];
    BZ_CALL_PC(lib::dc_setcmp, mode_set);
    BZ_LABEL(mode_set, 3);             // -1: fail
    alu_cmp<32>(FAILED, cpu.d[0]);
    if (cc_ne()) goto origin;
    BZ_LABEL(mode_failed, 2);
    cpu.d[0] = alu_logic<32>(FAILED);
    goto done;
    BZ_LABEL(origin, 8);               // pt_org(path, r >> 16, r & 0xff)
    guest_push32(cpu.d[0] & 0xff);
    cpu.d[1] = alu_ext_l(cpu.d[0] >> 16);
    cpu.d[0] = cpu.d[5];
    BZ_CALL_PC(lib::pt_org, origin_set);
    BZ_LABEL(origin_set, 4);           // addq.l #4,a7 ; dc_intl(path, 0)
    cpu.a[7] += 4;
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = cpu.d[5];
    BZ_CALL_PC(lib::dc_intl, interlace_set);
    BZ_LABEL(interlace_set, 1);        // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(done, 3);                 // movem ; unlk ; rts
    bz::close_frame(D4_D7_A0_A2);
    BZ_RTS();
}

// init_vidmem: no arguments, no result. Two blocks of video memory; each region's address
// is derived from the one stored before it.
#define INIT_VIDMEM_LABELS(X)                                                                       \
    X(start, 0x113dc4) X(got_a, 0x113e00) X(refused_a, 0x113e06) X(carve_a, 0x113e10)               \
    X(got_b, 0x113e60) X(refused_b, 0x113e66) X(carve_b, 0x113e70)
BZ_ROUTINE(init_vidmem, "init_vidmem", INIT_VIDMEM_LABELS) {
    BZ_ENTRY(INIT_VIDMEM_LABELS);
    BZ_LABEL(start, 8);                // link ; movem ; the tail size in d4 ; srqcmem(431392, 0x80)
    bz::open_frame(0, D4_A0);
    cpu.d[4] = VIDMEM_TAIL;
    cpu.d[1] = 0x80;
    cpu.d[0] = 431392;
    BZ_CALL_PC(lib::srqcmem, got_a);
    BZ_LABEL(got_a, 3);                // -1: exit(errno), nothing derived from it
    alu_cmp<32>(FAILED, cpu.d[0]);
    if (cc_ne()) goto carve_a;
    BZ_LABEL(refused_a, 2);
    cpu.d[0] = errno_value();
    BZ_CALL_PC(lib::exit, carve_a);
    BZ_LABEL(carve_a, 20);             // the regions of block A ; srqcmem(350592 + tail, 0x81)
    cpu.a[0] = context();
    guest_wl(cpu.a[0] + gc::block_a, cpu.d[0]);
    derive(gc::sound_effects, gc::block_a, 40960);
    derive(gc::display_buffer_2, gc::sound_effects, 74 * FORM2);
    derive(gc::display_buffer_1, gc::display_buffer_2, 47 * FORM2);
    cpu.d[1] = 0x81;
    cpu.d[0] = 350592 + cpu.d[4];
    BZ_CALL_PC(lib::srqcmem, got_b);
    BZ_LABEL(got_b, 3);
    alu_cmp<32>(FAILED, cpu.d[0]);
    if (cc_ne()) goto carve_b;
    BZ_LABEL(refused_b, 2);
    cpu.d[0] = errno_value();
    BZ_CALL_PC(lib::exit, carve_b);
    BZ_LABEL(carve_b, 46);             // the regions of block B ; movem ; unlk ; rts
    cpu.a[0] = context();
    guest_wl(cpu.a[0] + gc::block_b, cpu.d[0]);
    derive(gc::shadow_buffer, gc::block_b, 141312);
    derive(gc::door_pictures, gc::shadow_buffer, 72 * 384);
    derive(gc::picture_b, gc::door_pictures, 29 * FORM2);
    derive(gc::clut_rgb, gc::picture_b, 47 * FORM2);
    derive(gc::palette_2, gc::clut_rgb, FORM2);
    derive(gc::player_object, gc::palette_2, FORM2);
    derive(gc::font, gc::player_object, 360);
    derive(gc::effect_ends, gc::font, 3250);
    derive(gc::stage_layout, gc::effect_ends, 64);
    derive(gc::eegg_block, gc::stage_layout, 148);
    derive(gc::stage_block, gc::eegg_block, 15124);
    derive(gc::work_area, gc::block_b, 131072);
    derive(gc::mapped_code, gc::work_area, -18432);
    bz::close_frame(D4_A0);
    BZ_RTS();
}

// set_up_clut: D0 = video path, D1 = FCT id, s3 = 128 RGB triples. Entry 0 becomes the
// transparent colour (index 5), the 128 colours the colour loads at 21-84 and 86-149.
// D0 = the last dc_wrfct's result.
#define SET_UP_CLUT_LABELS(X)                                                                       \
    X(start, 0x113ffc) X(key_written, 0x114040) X(fill_1, 0x114044) X(write_1, 0x114066)            \
    X(written_1, 0x11407c) X(fill_2, 0x114082) X(write_2, 0x1140a4) X(written_2, 0x1140ba)
BZ_ROUTINE(set_up_clut, "set_up_clut", SET_UP_CLUT_LABELS) {
    BZ_ENTRY(SET_UP_CLUT_LABELS);
    BZ_LABEL(start, 16);               // link ; movem ; the key word ; dc_wrfi(+0, fct, 5, word)
    bz::open_frame(CLUT_LOCALS, D4_D6_A0_A2);
    cpu.d[4] = cpu.d[0];
    cpu.d[5] = cpu.d[1];
    cpu.a[2] = guest_rl(cpu.a[5] + 8);
    {
        uint32_t word = 0xC4000000 | uint32_t(guest_rb(cpu.a[2])) << 16 | guest_rb(cpu.a[2] + 1) << 8 |
                        guest_rb(cpu.a[2] + 2);
        guest_push32(word);
        guest_push32(5);
        cpu.d[1] = cpu.d[5];
        path_args();
    }
    BZ_CALL_PC(lib::dc_wrfi, key_written);
    BZ_LABEL(key_written, 2);          // addq.l #8,a7 ; moveq #0,d6
    cpu.a[7] += 8;
    cpu.d[6] = alu_logic<32>(0);
    BZ_LABEL(fill_1, 12);              // buf[i] = (0x80 + i) << 24 | RGB ; i < 64: again
    if (fill_colour()) BZ_LOOP(fill_1);
    BZ_LABEL(write_1, 6);              // dc_wrfct(path, fct, 21, 64, buf)
    run_args(21);
    BZ_CALL_PC(lib::dc_wrfct, written_1);
    BZ_LABEL(written_1, 2);            // lea 12(a7),a7 ; moveq #0,d6
    cpu.a[7] += 12;
    cpu.d[6] = alu_logic<32>(0);
    BZ_LABEL(fill_2, 12);
    if (fill_colour()) BZ_LOOP(fill_2);
    BZ_LABEL(write_2, 6);              // dc_wrfct(path, fct, 86, 64, buf)
    run_args(86);
    BZ_CALL_PC(lib::dc_wrfct, written_2);
    BZ_LABEL(written_2, 4);            // lea 12(a7),a7 ; movem ; unlk ; rts
    cpu.a[7] += 12;
    bz::close_frame(D4_D6_A0_A2);
    BZ_RTS();
}

}  // namespace game
