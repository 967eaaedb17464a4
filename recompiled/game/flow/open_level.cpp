// The stage opening: the three real-time files of a stage and their map modules, named from
// the formats that follow the routine's code.
#include "recompiled/game/display/display.h"

namespace game {

namespace {
constexpr uint32_t LOADING_SCREEN = 0x107d48, DS_CLOSE = 0x115fee, DS_OPEN = 0x1168a2,
                   DS_LINK_MAP_MODULE = 0x116796, SPRINTF = 0x118012;
constexpr uint16_t SAVES = 0x0130;  // D4/D5/A0
constexpr uint32_t NAME_BYTES = 20;
constexpr uint32_t FILE_0 = 0x10f968, MAP_0 = 0x10f973, FILE_1 = 0x10f982, MAP_1 = 0x10f98d, FILE_2 = 0x10f99c,
                   MAP_2 = 0x10f9a8;

// ds_ call on play-table entry `entry` (a static offset), with the name buffer in D1.
inline void entry_args(uint32_t entry, bool name) {
    if (name) cpu.d[1] = cpu.a[5] - NAME_BYTES;
    cpu.a[0] = bz::static_addr(entry);
    cpu.d[0] = cpu.a[0];
}
// sprintf(name buffer, format, stage).
inline void name_args(uint32_t format) {
    guest_push32(cpu.d[4]);
    cpu.d[1] = alu_logic<32>(format);
    cpu.a[0] = cpu.a[5] - NAME_BYTES;
    cpu.d[0] = cpu.a[0];
}
// D0 = -1: Z set.
inline bool failed() {
    cpu.d[1] = alu_logic<32>(0xFFFFFFFF);
    alu_cmp<32>(cpu.d[1], cpu.d[0]);
    return cc_eq();
}
}  // namespace

// open_level: D0 = stage number, D1 = close flag, stack: loading-screen flag. 0 when the
// three files are open and their map modules linked, -1 at the first step that fails.
#define OPEN_LEVEL_LABELS(X) \
    X(start, 0x10f7ec) X(screen, 0x10f7fc) X(close, 0x10f804) X(close_0, 0x10f80a) \
    X(closed_0, 0x10f812) X(close_1, 0x10f81a) X(closed_1, 0x10f822) X(close_2, 0x10f82a) \
    X(closed_2, 0x10f832) X(open_0, 0x10f83a) X(named_0, 0x10f846) X(opened_0, 0x10f854) \
    X(link_0, 0x10f85c) X(map_named_0, 0x10f868) X(linked_0, 0x10f876) X(open_1, 0x10f87e) \
    X(named_1, 0x10f88a) X(opened_1, 0x10f898) X(link_1, 0x10f8a0) X(map_named_1, 0x10f8ac) \
    X(linked_1, 0x10f8ba) X(open_2, 0x10f8c2) X(named_2, 0x10f8ce) X(opened_2, 0x10f8dc) \
    X(link_2, 0x10f8e4) X(map_named_2, 0x10f8f0) X(linked_2, 0x10f8fe) X(opened, 0x10f906) \
    X(fail, 0x10f90c) X(done, 0x10f910)
BZ_ROUTINE(open_level, "open_level", OPEN_LEVEL_LABELS) {
    BZ_ENTRY(OPEN_LEVEL_LABELS);
    BZ_LABEL(start, 7);                // link a5,#-20 ; movem ; d4 = the stage (ext.l) ; d5 = the close flag
    bz::open_frame(NAME_BYTES, SAVES);
    cpu.d[4] = alu_ext_l(cpu.d[0]);
    set_word(cpu.d[5], cpu.d[1]);
    alu_tst<16>(guest_rw(cpu.a[5] + 10));
    if (cc_eq()) goto close;
    BZ_LABEL(screen, 3);               // loading_screen(1, stage)
    cpu.d[0] = alu_logic<32>(1);
    cpu.d[1] = cpu.d[4];
    BZ_CALL_PC(LOADING_SCREEN, close);
    BZ_LABEL(close, 2);                // tst.w d5 ; beq.s open_0
    alu_tst<16>(cpu.d[5]);
    if (cc_eq()) goto open_0;
    BZ_LABEL(close_0, 3);              // ds_close(entry 0)
    entry_args(statics::stream_records, false);
    BZ_CALL_PC(DS_CLOSE, closed_0);
    BZ_LABEL(closed_0, 3);
    if (failed()) goto fail;
    BZ_LABEL(close_1, 3);
    entry_args(statics::stream_records + 28, false);
    BZ_CALL_PC(DS_CLOSE, closed_1);
    BZ_LABEL(closed_1, 3);
    if (failed()) goto fail;
    BZ_LABEL(close_2, 3);
    entry_args(statics::stream_records + 56, false);
    BZ_CALL_PC(DS_CLOSE, closed_2);
    BZ_LABEL(closed_2, 3);
    if (failed()) goto fail;

    BZ_LABEL(open_0, 5);               // sprintf(name, file format 0, stage)
    name_args(FILE_0);
    BZ_CALL_PC(SPRINTF, named_0);
    BZ_LABEL(named_0, 6);              // addq.l #4,a7 ; ds_open(entry 0, name)
    cpu.a[7] += 4;
    entry_args(statics::stream_records, true);
    BZ_CALL_PC(DS_OPEN, opened_0);
    BZ_LABEL(opened_0, 3);
    if (failed()) goto fail;
    BZ_LABEL(link_0, 5);
    name_args(MAP_0);
    BZ_CALL_PC(SPRINTF, map_named_0);
    BZ_LABEL(map_named_0, 6);          // addq.l #4,a7 ; ds_link_map_module(entry 0, name)
    cpu.a[7] += 4;
    entry_args(statics::stream_records, true);
    BZ_CALL_PC(DS_LINK_MAP_MODULE, linked_0);
    BZ_LABEL(linked_0, 3);
    if (failed()) goto fail;

    BZ_LABEL(open_1, 5);
    name_args(FILE_1);
    BZ_CALL_PC(SPRINTF, named_1);
    BZ_LABEL(named_1, 6);
    cpu.a[7] += 4;
    entry_args(statics::stream_records + 28, true);
    BZ_CALL_PC(DS_OPEN, opened_1);
    BZ_LABEL(opened_1, 3);
    if (failed()) goto fail;
    BZ_LABEL(link_1, 5);
    name_args(MAP_1);
    BZ_CALL_PC(SPRINTF, map_named_1);
    BZ_LABEL(map_named_1, 6);
    cpu.a[7] += 4;
    entry_args(statics::stream_records + 28, true);
    BZ_CALL_PC(DS_LINK_MAP_MODULE, linked_1);
    BZ_LABEL(linked_1, 3);
    if (failed()) goto fail;

    BZ_LABEL(open_2, 5);
    name_args(FILE_2);
    BZ_CALL_PC(SPRINTF, named_2);
    BZ_LABEL(named_2, 6);
    cpu.a[7] += 4;
    entry_args(statics::stream_records + 56, true);
    BZ_CALL_PC(DS_OPEN, opened_2);
    BZ_LABEL(opened_2, 3);
    if (failed()) goto fail;
    BZ_LABEL(link_2, 5);
    name_args(MAP_2);
    BZ_CALL_PC(SPRINTF, map_named_2);
    BZ_LABEL(map_named_2, 6);
    cpu.a[7] += 4;
    entry_args(statics::stream_records + 56, true);
    BZ_CALL_PC(DS_LINK_MAP_MODULE, linked_2);
    BZ_LABEL(linked_2, 3);
    if (failed()) goto fail;
    BZ_LABEL(opened, 2);               // moveq #0,d0 ; bra.s done
    cpu.d[0] = alu_logic<32>(0);
    goto done;
    BZ_LABEL(fail, 1);                 // moveq #-1,d0
    cpu.d[0] = alu_logic<32>(0xFFFFFFFF);
    BZ_LABEL(done, 3);                 // movem ; unlk ; rts
    bz::close_frame(SAVES);
    BZ_RTS();
}

}  // namespace game
