// The intro's play set-up: the display programs at the head of both planes' FCTs with the
// two CLUT bank words and plane A's on/off line instructions; then the play structures in
// the two video blocks, the header record's play, plane B's still picture, plane A's palette
// and the ring of two picture PCLs.
#include "recompiled/bumper/bumper.h"

namespace bumper {

namespace {
constexpr uint32_t FAILED = 0xffffffff, NOP = 0x10000000;
constexpr uint32_t PROGRAM_WORDS = 12, BANK_0_WORD = 20, BANK_1_WORD = 85, LAST_LINE = 478;
// Plane A: mixed planes never transparent, plane order 0, both planes off, run-length
// decoding, weight 0, mosaic off, both region lists empty. Plane B: plain decoding, weight 0,
// DYUV start values 0x80, mosaic off.
constexpr uint32_t PROGRAM_A[PROGRAM_WORDS] = {0xC1000808, 0xC2000000, 0xC0001010, 0x78000402, 0xDB000000, NOP,
                                               NOP,        NOP,        NOP,        0xD9000001, 0xD0000000, 0xD4000000};
constexpr uint32_t PROGRAM_B[PROGRAM_WORDS] = {NOP, NOP, NOP, 0x78000400, 0xDC000000, NOP,
                                               NOP, 0xCB808080, NOP, 0xDA000001, NOP, NOP};
constexpr uint32_t BANK_0 = 0xC3000000, BANK_1 = 0xC3000001, PLANES_OFF = 0xC0001010, PLANES_ON = 0xC0001513;

// The frame of bumper_set_display: LINK A5,#-48 (the program array), then D0, D1 and A0.
constexpr uint32_t SET_LOCALS = 48;
constexpr uint16_t D0_D1_A0 = 0x0103, A0_ONLY = 0x0100;
inline uint32_t set_saved(int reg) { return guest_rl(saved_slot(SET_LOCALS, D0_D1_A0, reg)); }

// move.l #word,-48+4i(a5) for the 12 words, then dc_wrfct(path, FCT, 0, 12, array).
void program_args(const uint32_t (&words)[PROGRAM_WORDS], id_slot fct) {
    uint32_t array = cpu.a[5] - SET_LOCALS;
    for (uint32_t i = 0; i < PROGRAM_WORDS; i++) guest_wl(array + 4 * i, alu_logic<32>(words[i]));
    guest_push32(array);
    guest_push32(PROGRAM_WORDS);
    guest_push32(0);
    cpu.a[0] = set_saved(1);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[0] + 4 * fct));
    cpu.d[0] = alu_logic<32>(set_saved(0));
}
// dc_wrfi(path, FCT A, word, instruction) and dc_wrli(path, LCT A, line, 1, instruction)
// with the path and the array from the saved registers.
void bank_args(uint32_t word, uint32_t instruction) {
    guest_push32(instruction);
    guest_push32(word);
    cpu.a[0] = set_saved(1);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[0] + 4 * FCT_A));
    cpu.d[0] = alu_logic<32>(set_saved(0));
}
void coding_args(uint32_t line, uint32_t instruction) {
    guest_push32(instruction);
    guest_push32(1);
    guest_push32(line);
    cpu.a[0] = set_saved(1);
    cpu.d[1] = alu_logic<32>(guest_rl(cpu.a[0] + 4 * LCT_A));
    cpu.d[0] = alu_logic<32>(set_saved(0));
}
}  // namespace

// bumper_set_display: D0 = display path, D1 = display-id array; stack: two values not read,
// the line offset. D0 = 0, or -1 when one of the four FCT writes fails.
#define BUMPER_SET_DISPLAY_LABELS(X)                                                                 \
    X(start, 0x0e109c) X(checked, 0x0e10ae) X(wrote_a, 0x0e112a) X(bank_0, 0x0e1136)                \
    X(wrote_bank_0, 0x0e1150) X(bank_1, 0x0e115a) X(wrote_bank_1, 0x0e1172) X(program_b, 0x0e117c)  \
    X(wrote_b, 0x0e11f4) X(off_line, 0x0e11fe) X(wrote_off, 0x0e1222) X(wrote_on, 0x0e1246)         \
    X(failed, 0x0e124e) X(done, 0x0e1250)
BZ_ROUTINE(bumper_set_display, "bumper_set_display", BUMPER_SET_DISPLAY_LABELS) {
    BZ_ENTRY(BUMPER_SET_DISPLAY_LABELS);
    BZ_LABEL(start, 4);  // link a5,#-48 ; movem.l d0-d1/a0,-(a7) ; move.l #-128,d0 ; bsr _stkchec
    bz::open_frame(SET_LOCALS, D0_D1_A0);
    cpu.d[0] = alu_logic<32>(uint32_t(-128));
    BZ_CALL_PC(lib::stkchec, checked);
    BZ_LABEL(checked, 19);  // move.l #word,-48+4i(a5) x 12 ; pea -48(a5) ; pea 12.w ; clr.l -(a7)
                            // movea.l -56(a5),a0 ; move.l (a0),d1 ; move.l -60(a5),d0 ; bsr dc_wrfct
    program_args(PROGRAM_A, FCT_A);
    BZ_CALL_PC(lib::dc_wrfct, wrote_a);
    BZ_LABEL(wrote_a, 4);  // lea 12(a7),a7 ; moveq #-1,d1 ; cmp.l d1,d0 ; beq.w failed
    cpu.a[7] += 12;
    compare_failed();
    if (cc_eq()) goto failed;
    BZ_LABEL(bank_0, 6);  // move.l #$c3000000,-(a7) ; pea 20.w ; movea.l -56(a5),a0 ; move.l (a0),d1
                          // move.l -60(a5),d0 ; bsr dc_wrfi
    bank_args(BANK_0_WORD, BANK_0);
    BZ_CALL_PC(lib::dc_wrfi, wrote_bank_0);
    BZ_LABEL(wrote_bank_0, 4);  // addq.l #8,a7 ; moveq #-1,d1 ; cmp.l d1,d0 ; beq.w failed
    cpu.a[7] += 8;
    compare_failed();
    if (cc_eq()) goto failed;
    BZ_LABEL(bank_1, 6);  // the same with word 85 and $c3000001
    bank_args(BANK_1_WORD, BANK_1);
    BZ_CALL_PC(lib::dc_wrfi, wrote_bank_1);
    BZ_LABEL(wrote_bank_1, 4);  // addq.l #8,a7 ; moveq #-1,d1 ; cmp.l d1,d0 ; beq.w failed
    cpu.a[7] += 8;
    compare_failed();
    if (cc_eq()) goto failed;
    BZ_LABEL(program_b, 19);  // plane B's 12 words into the array ; dc_wrfct(path, FCT B, 0, 12, array)
    program_args(PROGRAM_B, FCT_B);
    BZ_CALL_PC(lib::dc_wrfct, wrote_b);
    BZ_LABEL(wrote_b, 4);  // lea 12(a7),a7 ; moveq #-1,d1 ; cmp.l d1,d0 ; beq.w failed
    cpu.a[7] += 12;
    compare_failed();
    if (cc_eq()) goto failed;
    BZ_LABEL(off_line, 7);  // move.l #$c0001010,-(a7) ; pea 1.w ; pea 478.w ; movea.l -56(a5),a0
                            // move.l 8(a0),d1 ; move.l -60(a5),d0 ; bsr dc_wrli
    coding_args(LAST_LINE, PLANES_OFF);
    BZ_CALL_PC(lib::dc_wrli, wrote_off);
    BZ_LABEL(wrote_off, 8);  // lea 12(a7),a7 ; move.l #$c0001513,-(a7) ; pea 1.w ; move.l 16(a5),-(a7)
                             // movea.l -56(a5),a0 ; move.l 8(a0),d1 ; move.l -60(a5),d0 ; bsr dc_wrli
    cpu.a[7] += 12;
    coding_args(guest_rl(cpu.a[5] + 16), PLANES_ON);
    BZ_CALL_PC(lib::dc_wrli, wrote_on);
    BZ_LABEL(wrote_on, 3);  // lea 12(a7),a7 ; moveq #0,d0 ; bra.s done
    cpu.a[7] += 12;
    cpu.d[0] = alu_logic<32>(0);
    goto done;
    BZ_LABEL(failed, 1);  // moveq #-1,d0
    cpu.d[0] = alu_logic<32>(FAILED);
    BZ_LABEL(done, 3);  // movea.l -52(a5),a0 ; unlk a5 ; rts
    close_frame_restoring(SET_LOCALS, D0_D1_A0, A0_ONLY);
    BZ_RTS();
}

// bumper_start_play: D0 = stream path, D1 = the caller's PCB or 0; stack: the small block,
// the large block (both carve cursors: their slots advance), a value not read. D0 = 0 with
// the ring built, or -1. Frame: LINK A5,#-56, then D0, D1, A0 and A1; locals -4 the PCB, -8
// the records kept, -12 the header PCL, -16 the picture PCL, -20 the palette words, -24 the
// palette item, -32 the ring index, -36 the ring PCL just made, -40 the one before.
namespace {
constexpr uint32_t START_LOCALS = 56;
constexpr uint16_t START_SAVES = 0x0303, A0_A1 = 0x0300;  // D0, D1, A0, A1
constexpr int32_t PCB = -4, KEPT = -8, HEADER = -12, PICTURE = -16, WORDS = -20, PALETTE = -24, RING_I = -32,
                  RING = -36, PREVIOUS = -40;
constexpr uint32_t SMALL_SLOT = 8, LARGE_SLOT = 12;
constexpr uint32_t PCB_SIGNAL = 300, RING_SIGNAL = 302, CHANNELS = 0x00018001, AUDIO = 0x8000;
constexpr uint32_t SMALL_TYPE = 0x80, LARGE_TYPE = 0x81, PICTURE_SECTORS = 40, HEADER_SECTORS = 1;
constexpr uint32_t VIDEO_CIL = 14, DATA_CIL = 22, CHANNEL_15 = 60, CHANNEL_16 = 64;
constexpr uint32_t PCL_NEXT = 6, PCL_BUFFER = 10, PCL_SECTORS = 14, BANK_WORDS = 64, BANK_0_FIRST = 21,
                   BANK_1_FIRST = 86, RINGS = 2;

inline uint32_t local(int32_t o) { return guest_rl(cpu.a[5] + uint32_t(o)); }
inline void set_local(int32_t o, uint32_t v) { guest_wl(cpu.a[5] + uint32_t(o), alu_logic<32>(v)); }
inline uint32_t start_saved(int reg) { return guest_rl(saved_slot(START_LOCALS, START_SAVES, reg)); }
// bumper_make_pcl's arguments: pea cursor slot ; move.l #type,-(a7) ; clr.l -(a7) ;
// moveq #sectors,d1 ; signal into d0.
void pcl_args(uint32_t slot, uint32_t type, uint32_t sectors, uint32_t signal) {
    guest_push32(cpu.a[5] + slot);
    guest_push32(type);
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(sectors);
    cpu.d[0] = alu_logic<32>(signal);
}
// bumper_find_item(header buffer, key): lea key(pc),a0 ; move.l a0,d1 ; movea.l header(a6),a0 ;
// move.l 10(a0),d0.
void item_args(int item) {
    cpu.a[0] = ITEM_KEYS[item];
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    cpu.a[0] = st_rl(st::header_pcl);
    cpu.d[0] = alu_logic<32>(guest_rl(cpu.a[0] + PCL_BUFFER));
}
}  // namespace

#define BUMPER_START_PLAY_LABELS(X)                                                                  \
    X(start, 0x0e0c10) X(checked, 0x0e0c22) X(new_pcb, 0x0e0c28) X(made_pcb, 0x0e0c48)              \
    X(pcb_failed, 0x0e0c52) X(none_kept, 0x0e0c56) X(callers_pcb, 0x0e0c5c) X(armed_pcb, 0x0e0c7e)   \
    X(made_picture, 0x0e0ca0) X(picture_failed, 0x0e0caa) X(picture_ok, 0x0e0cae)                   \
    X(made_header, 0x0e0cd6) X(header_failed, 0x0e0ce0) X(header_ok, 0x0e0ce4) X(held, 0x0e0cfe)    \
    X(rewound, 0x0e0d0a) X(playing, 0x0e0d18) X(header_played, 0x0e0d1e) X(b_shown, 0x0e0d58)      \
    X(found_count, 0x0e0d74) X(count_missing, 0x0e0d78) X(count_ok, 0x0e0d7c)                       \
    X(found_palette, 0x0e0d96) X(palette_missing, 0x0e0d9c) X(palette_ok, 0x0e0da0)                 \
    X(found_sizes, 0x0e0db2) X(sizes_missing, 0x0e0db8) X(sizes_ok, 0x0e0dbc)                       \
    X(found_buffers, 0x0e0dce) X(buffers_missing, 0x0e0dd2) X(buffers_ok, 0x0e0dd6)                 \
    X(bank_0_loaded, 0x0e0df6) X(bank_1_loaded, 0x0e0e1a) X(ring, 0x0e0e24) X(made_ring, 0x0e0e3c)   \
    X(ring_failed, 0x0e0e46) X(ring_ok, 0x0e0e4a) X(first_ring, 0x0e0e62) X(link_previous, 0x0e0e76) \
    X(ring_next, 0x0e0e7c) X(ring_test, 0x0e0e8c) X(close_ring, 0x0e0e92) X(failed, 0x0e0e9e)       \
    X(done, 0x0e0ea0)
BZ_ROUTINE(bumper_start_play, "bumper_start_play", BUMPER_START_PLAY_LABELS) {
    BZ_ENTRY(BUMPER_START_PLAY_LABELS);
    BZ_LABEL(start, 4);  // link a5,#-56 ; movem.l d0-d1/a0-a1,-(a7) ; move.l #-140,d0 ; bsr _stkchec
    bz::open_frame(START_LOCALS, START_SAVES);
    cpu.d[0] = alu_logic<32>(uint32_t(-140));
    BZ_CALL_PC(lib::stkchec, checked);
    BZ_LABEL(checked, 2);  // tst.l -68(a5) ; bne.s callers_pcb
    alu_tst<32>(start_saved(1));
    if (cc_ne()) goto callers_pcb;
    BZ_LABEL(new_pcb, 7);  // pea 8(a5) ; move.l #$80,-(a7) ; move.l #$8000,-(a7) ; move.l #$18001,-(a7)
                           // moveq #1,d1 ; move.l #300,d0 ; bsr bumper_make_pcb
    guest_push32(cpu.a[5] + SMALL_SLOT);
    guest_push32(SMALL_TYPE);
    guest_push32(AUDIO);
    guest_push32(CHANNELS);
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = alu_logic<32>(PCB_SIGNAL);
    BZ_CALL_PC(pcs::make_pcb, made_pcb);
    BZ_LABEL(made_pcb, 3);  // lea 16(a7),a7 ; move.l d0,-4(a5) ; bne.s none_kept
    cpu.a[7] += 16;
    set_local(PCB, cpu.d[0]);
    if (cc_ne()) goto none_kept;
    BZ_LABEL(pcb_failed, 1);  // bra.w failed
    goto failed;
    BZ_LABEL(none_kept, 2);  // clr.l -8(a5) ; bra.s armed_pcb
    set_local(KEPT, 0);
    goto armed_pcb;
    BZ_LABEL(callers_pcb, 6);  // movea.l -68(a5),a0 ; move.l a0,-4(a5) ; move.w #300,2(a0)
                               // ori.l #$18001,8(a0) ; move.w #$8000,12(a0) ; move.l 4(a0),-8(a5)
    cpu.a[0] = start_saved(1);
    set_local(PCB, cpu.a[0]);
    guest_ww(cpu.a[0] + 2, alu_logic<16>(PCB_SIGNAL));
    guest_wl(cpu.a[0] + 8, alu_logic<32>(guest_rl(cpu.a[0] + 8) | CHANNELS));
    guest_ww(cpu.a[0] + 12, alu_logic<16>(AUDIO));
    set_local(KEPT, guest_rl(cpu.a[0] + 4));
    BZ_LABEL(armed_pcb, 10);  // movea.l -4(a5),a0 ; moveq #1,d0 ; move.l d0,4(a0) ; move.l a0,pcb(a6)
                              // the picture PCL: bumper_make_pcl(0, 40, 0, $81, large-block slot)
    cpu.a[0] = local(PCB);
    cpu.d[0] = alu_logic<32>(1);
    guest_wl(cpu.a[0] + 4, alu_logic<32>(cpu.d[0]));
    st_wl(st::pcb, cpu.a[0]);
    pcl_args(LARGE_SLOT, LARGE_TYPE, PICTURE_SECTORS, 0);
    BZ_CALL_PC(pcs::make_pcl, made_picture);
    BZ_LABEL(made_picture, 3);  // lea 12(a7),a7 ; move.l d0,-16(a5) ; bne.s picture_ok
    cpu.a[7] += 12;
    set_local(PICTURE, cpu.d[0]);
    if (cc_ne()) goto picture_ok;
    BZ_LABEL(picture_failed, 1);  // bra.w failed
    goto failed;
    BZ_LABEL(picture_ok, 10);  // movea.l -4(a5),a0 ; movea.l 14(a0),a0 ; move.l -16(a5),64(a0)
                               // move.l -16(a5),picture_pcl(a6) ; the header PCL:
                               // bumper_make_pcl(0, 1, 0, $81, large-block slot)
    cpu.a[0] = local(PCB);
    cpu.a[0] = guest_rl(cpu.a[0] + VIDEO_CIL);
    guest_wl(cpu.a[0] + CHANNEL_16, alu_logic<32>(local(PICTURE)));
    st_wl(st::picture_pcl, local(PICTURE));
    pcl_args(LARGE_SLOT, LARGE_TYPE, HEADER_SECTORS, 0);
    BZ_CALL_PC(pcs::make_pcl, made_header);
    BZ_LABEL(made_header, 3);  // lea 12(a7),a7 ; move.l d0,-12(a5) ; bne.s header_ok
    cpu.a[7] += 12;
    set_local(HEADER, cpu.d[0]);
    if (cc_ne()) goto header_ok;
    BZ_LABEL(header_failed, 1);  // bra.w failed
    goto failed;
    BZ_LABEL(header_ok, 6);  // movea.l -4(a5),a0 ; movea.l 22(a0),a0 ; move.l -12(a5),64(a0)
                             // move.l -12(a5),header_pcl(a6) ; moveq #1,d0 ; bsr sigmask
    cpu.a[0] = local(PCB);
    cpu.a[0] = guest_rl(cpu.a[0] + DATA_CIL);
    guest_wl(cpu.a[0] + CHANNEL_16, alu_logic<32>(local(HEADER)));
    st_wl(st::header_pcl, local(HEADER));
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(lib::sigmask, held);
    BZ_LABEL(held, 4);  // clr.l -(a7) ; moveq #0,d1 ; move.l -72(a5),d0 ; bsr lseek
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(0);
    cpu.d[0] = alu_logic<32>(start_saved(0));
    BZ_CALL_PC(lib::lseek, rewound);
    BZ_LABEL(rewound, 4);  // addq.l #4,a7 ; move.l -4(a5),d1 ; move.l -72(a5),d0 ; bsr ss_play
    cpu.a[7] += 4;
    cpu.d[1] = alu_logic<32>(local(PCB));
    cpu.d[0] = alu_logic<32>(start_saved(0));
    BZ_CALL_PC(lib::ss_play, playing);
    BZ_LABEL(playing, 2);  // moveq #0,d0 ; bsr tsleep: the header record's end wakes it
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(lib::tsleep, header_played);
    BZ_LABEL(header_played, 15);  // movea.l -4(a5),a0 ; move.l -8(a5),d0 ; addq.l #1,d0 ; move.l d0,4(a0)
                                  // plane B's VSR: dc_wrli(path, LCT B, line offset, 0, $40000000 | buffer)
    cpu.a[0] = local(PCB);
    cpu.d[0] = alu_logic<32>(local(KEPT));
    cpu.d[0] = alu_add<32>(cpu.d[0], 1);
    guest_wl(cpu.a[0] + 4, alu_logic<32>(cpu.d[0]));
    cpu.a[0] = st_rl(st::picture_pcl);
    wrli_args(LCT_B, st_rl(st::line_offset), 0, vsr_load(guest_rl(cpu.a[0] + PCL_BUFFER)));
    BZ_CALL_PC(lib::dc_wrli, b_shown);
    BZ_LABEL(b_shown, 8);  // lea 12(a7),a7 ; moveq #1,d0 ; move.l d0,fade_enable(a6) ; item 1 ; bsr bumper_find_item
    cpu.a[7] += 12;
    cpu.d[0] = alu_logic<32>(1);
    st_wl(st::fade_enable, cpu.d[0]);
    item_args(0);
    BZ_CALL_PC(pcs::find_item, found_count);
    BZ_LABEL(found_count, 2);  // tst.l d0 ; bne.s count_ok
    alu_tst<32>(cpu.d[0]);
    if (cc_ne()) goto count_ok;
    BZ_LABEL(count_missing, 1);  // bra.w failed
    goto failed;
    BZ_LABEL(count_ok, 7);  // movea.l d0,a0 ; move.l (a0),-20(a5) ; item 2 ; bsr bumper_find_item
    cpu.a[0] = cpu.d[0];
    set_local(WORDS, guest_rl(cpu.a[0]));
    item_args(1);
    BZ_CALL_PC(pcs::find_item, found_palette);
    BZ_LABEL(found_palette, 2);  // move.l d0,-24(a5) ; bne.s palette_ok
    set_local(PALETTE, cpu.d[0]);
    if (cc_ne()) goto palette_ok;
    BZ_LABEL(palette_missing, 1);  // bra.w failed
    goto failed;
    BZ_LABEL(palette_ok, 5);  // item 3 ; bsr bumper_find_item
    item_args(2);
    BZ_CALL_PC(pcs::find_item, found_sizes);
    BZ_LABEL(found_sizes, 2);  // move.l d0,sizes(a6) ; bne.s sizes_ok
    st_wl(st::sizes, cpu.d[0]);
    if (cc_ne()) goto sizes_ok;
    BZ_LABEL(sizes_missing, 1);  // bra.w failed
    goto failed;
    BZ_LABEL(sizes_ok, 5);  // item 4 ; bsr bumper_find_item
    item_args(3);
    BZ_CALL_PC(pcs::find_item, found_buffers);
    BZ_LABEL(found_buffers, 2);  // tst.l d0 ; bne.s buffers_ok
    alu_tst<32>(cpu.d[0]);
    if (cc_ne()) goto buffers_ok;
    BZ_LABEL(buffers_missing, 1);  // bra.w failed
    goto failed;
    BZ_LABEL(buffers_ok, 9);  // movea.l d0,a0 ; move.l (a0),buffers(a6) ; move.l -24(a5),-(a7) ; pea 64.w
                              // pea 21.w ; movea.l display_ids(a6),a0 ; move.l (a0),d1
                              // move.l display_path(a6),d0 ; bsr dc_wrfct
    cpu.a[0] = cpu.d[0];
    st_wl(st::buffers, guest_rl(cpu.a[0]));
    guest_push32(local(PALETTE));
    guest_push32(BANK_WORDS);
    guest_push32(BANK_0_FIRST);
    display_id_d1(FCT_A);
    cpu.d[0] = alu_logic<32>(st_rl(st::display_path));
    BZ_CALL_PC(lib::dc_wrfct, bank_0_loaded);
    BZ_LABEL(bank_0_loaded, 12);  // lea 12(a7),a7 ; move.l -24(a5),d0 ; addi.l #256,d0 ; move.l d0,-(a7)
                                  // move.l -20(a5),d0 ; subi.l #64,d0 ; move.l d0,-(a7) ; pea 86.w
                                  // movea.l display_ids(a6),a0 ; move.l (a0),d1 ; move.l display_path(a6),d0
                                  // bsr dc_wrfct
    cpu.a[7] += 12;
    cpu.d[0] = alu_add<32>(local(PALETTE), 4 * BANK_WORDS);
    guest_push32(cpu.d[0]);
    cpu.d[0] = alu_sub<32>(local(WORDS), BANK_WORDS);
    guest_push32(cpu.d[0]);
    guest_push32(BANK_1_FIRST);
    display_id_d1(FCT_A);
    cpu.d[0] = alu_logic<32>(st_rl(st::display_path));
    BZ_CALL_PC(lib::dc_wrfct, bank_1_loaded);
    BZ_LABEL(bank_1_loaded, 3);  // lea 12(a7),a7 ; clr.l -32(a5) ; bra.s ring_test
    cpu.a[7] += 12;
    set_local(RING_I, 0);
    goto ring_test;
    BZ_LABEL(ring, 6);  // bumper_make_pcl(302, 3, 0, $80, small-block slot)
    pcl_args(SMALL_SLOT, SMALL_TYPE, RING_SECTORS, RING_SIGNAL);
    BZ_CALL_PC(pcs::make_pcl, made_ring);
    BZ_LABEL(made_ring, 3);  // lea 12(a7),a7 ; move.l d0,-36(a5) ; bne.s ring_ok
    cpu.a[7] += 12;
    set_local(RING, cpu.d[0]);
    if (cc_ne()) goto ring_ok;
    BZ_LABEL(ring_failed, 1);  // bra.s failed
    goto failed;
    BZ_LABEL(ring_ok, 9);  // movea.l d0,a0 ; move.l -32(a5),d0 ; asl.l #2,d0 ; movea.l sizes(a6),a1
                           // move.l 0(a1,d0.l),d0 ; the size, at most 3 ; move.l d0,14(a0)
                           // tst.l -32(a5) ; bne.s link_previous
    cpu.a[0] = cpu.d[0];
    cpu.d[0] = alu_logic<32>(local(RING_I));
    cpu.d[0] = op_asl_l(cpu.d[0], 2);
    cpu.a[1] = st_rl(st::sizes);
    cpu.d[0] = alu_logic<32>(ring_picture_size(guest_rl(cpu.a[1] + cpu.d[0])));
    guest_wl(cpu.a[0] + PCL_SECTORS, alu_logic<32>(cpu.d[0]));
    alu_tst<32>(local(RING_I));
    if (cc_ne()) goto link_previous;
    BZ_LABEL(first_ring, 5);  // movea.l -4(a5),a1 ; movea.l 14(a1),a1 ; move.l a0,60(a1)
                              // move.l a0,next_ring(a6) ; bra.s ring_next
    cpu.a[1] = local(PCB);
    cpu.a[1] = guest_rl(cpu.a[1] + VIDEO_CIL);
    guest_wl(cpu.a[1] + CHANNEL_15, alu_logic<32>(cpu.a[0]));
    st_wl(st::next_ring, cpu.a[0]);
    goto ring_next;
    BZ_LABEL(link_previous, 2);  // movea.l -40(a5),a1 ; move.l a0,6(a1)
    cpu.a[1] = local(PREVIOUS);
    guest_wl(cpu.a[1] + PCL_NEXT, alu_logic<32>(cpu.a[0]));
    BZ_LABEL(ring_next, 2);  // move.l a0,-40(a5) ; addq.l #1,-32(a5)
    set_local(PREVIOUS, cpu.a[0]);
    set_local(RING_I, alu_add<32>(local(RING_I), 1));
    BZ_LABEL(ring_test, 3);  // moveq #2,d0 ; cmp.l -32(a5),d0 ; bgt.s ring
    cpu.d[0] = alu_logic<32>(RINGS);
    alu_cmp<32>(cpu.d[0], local(RING_I));
    if (cc_gt()) BZ_LOOP(ring);
    BZ_LABEL(close_ring, 4);  // movea.l -40(a5),a0 ; move.l next_ring(a6),6(a0) ; moveq #0,d0 ; bra.s done
    cpu.a[0] = local(PREVIOUS);
    guest_wl(cpu.a[0] + PCL_NEXT, alu_logic<32>(st_rl(st::next_ring)));
    cpu.d[0] = alu_logic<32>(0);
    goto done;
    BZ_LABEL(failed, 1);  // moveq #-1,d0
    cpu.d[0] = alu_logic<32>(FAILED);
    BZ_LABEL(done, 3);  // movem.l -64(a5),a0-a1 ; unlk a5 ; rts
    close_frame_restoring(START_LOCALS, START_SAVES, A0_A1);
    BZ_RTS();
}

}  // namespace bumper
