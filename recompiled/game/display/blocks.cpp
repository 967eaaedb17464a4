// Block copies between one-byte-per-pixel pictures, and the address of a pixel in a picture
// of 384-byte lines. Line numbers count by their low word alone; nothing is clipped.
#include "recompiled/game/display/display.h"

namespace game {

namespace {
// MOVE.B/MOVE.L (An)+,(Am)+: one unit copied, its flags set.
inline void copy_long(uint32_t& from, uint32_t& to) {
    uint32_t v = guest_rl(from);
    guest_wl(to, alu_logic<32>(v));
    from += 4, to += 4;
}
inline void copy_byte(uint32_t& from, uint32_t& to) {
    uint32_t v = guest_rb(from);
    guest_wb(to, alu_logic<8>(v));
    from += 1, to += 1;
}
inline uint32_t arg(int offset) { return guest_rl(cpu.a[7] + uint32_t(offset)); }
// DBRA Dn: true while the loop goes on.
inline bool dbra(uint32_t& reg) {
    set_word(reg, reg - 1);
    return uint16_t(reg) != 0xFFFF;
}
constexpr uint16_t D0_D4_A0_A1 = 0x031f;
}  // namespace

// alpha_move: D0 = width, D1 = the character's top-left byte in the font picture (464-byte
// lines), s3 = destination (384-byte lines); 7 lines copied byte by byte.
#define ALPHA_MOVE_LABELS(X) \
    X(start, 0x114150) X(line, 0x114172) X(unit, 0x114176) X(line_end, 0x11417c) X(done, 0x114184)
BZ_ROUTINE(alpha_move, "alpha_move", ALPHA_MOVE_LABELS) {
    BZ_ENTRY(ALPHA_MOVE_LABELS);
    BZ_LABEL(start, 9);                // movem ; pointers, skips, counters
    bz::movem_push(D0_D4_A0_A1);
    cpu.a[0] = cpu.d[1];
    cpu.a[1] = arg(32);
    cpu.d[2] = cpu.d[0] - 1;           // the byte counter's start, 8 bits
    cpu.d[1] = (384 - cpu.d[0]) & 0xffff;
    cpu.d[0] = alu_logic<16>((464 - cpu.d[0]) & 0xffff);
    cpu.d[4] = 6;
    BZ_LABEL(line, 2);                 // moveq #0,d3 ; move.b d2,d3
    cpu.d[3] = alu_logic<8>(cpu.d[2] & 0xff);
    BZ_LABEL(unit, 2);                 // move.b (a0)+,(a1)+ ; dbra d3,unit
    copy_byte(cpu.a[0], cpu.a[1]);
    if (dbra(cpu.d[3])) BZ_LOOP(unit);
    BZ_LABEL(line_end, 3);             // adda.l d0,a0 ; adda.l d1,a1 ; dbra d4,line
    cpu.a[0] += cpu.d[0] & 0xffff;
    cpu.a[1] += cpu.d[1] & 0xffff;
    if (dbra(cpu.d[4])) BZ_LOOP(line);
    BZ_LABEL(done, 2);                 // movem ; rts
    bz::movem_pop(D0_D4_A0_A1);
    BZ_RTS();
}

// alpha2_move: alpha_move at double size, each source byte as a 2 x 2 block.
#define ALPHA2_MOVE_LABELS(X) \
    X(start, 0x11418a) X(line, 0x1141ae) X(unit, 0x1141b2) X(line_end, 0x1141c2) X(done, 0x1141ca)
BZ_ROUTINE(alpha2_move, "alpha2_move", ALPHA2_MOVE_LABELS) {
    BZ_ENTRY(ALPHA2_MOVE_LABELS);
    BZ_LABEL(start, 10);               // movem ; pointers, skips, counters
    bz::movem_push(D0_D4_A0_A1);
    cpu.a[0] = cpu.d[1];
    cpu.a[1] = arg(32);
    cpu.d[2] = cpu.d[0] - 1;
    cpu.d[1] = (768 - 2 * cpu.d[0]) & 0xffff;
    cpu.d[0] = alu_logic<16>((464 - cpu.d[0]) & 0xffff);
    cpu.d[4] = 6;
    BZ_LABEL(line, 2);                 // moveq #0,d3 ; move.b d2,d3
    cpu.d[3] = alu_logic<8>(cpu.d[2] & 0xff);
    BZ_LABEL(unit, 5);                 // the byte to +384, +0, +385, +1 ; dbra d3,unit
    {
        uint32_t v = guest_rb(cpu.a[0]);
        guest_wb(cpu.a[1] + 384, v);
        guest_wb(cpu.a[1], v);
        guest_wb(cpu.a[1] + 385, v);
        guest_wb(cpu.a[1] + 1, alu_logic<8>(v));
        cpu.a[0] += 1;
        cpu.a[1] += 2;
    }
    if (dbra(cpu.d[3])) BZ_LOOP(unit);
    BZ_LABEL(line_end, 3);             // adda.l d0,a0 ; adda.l d1,a1 ; dbra d4,line
    cpu.a[0] += cpu.d[0] & 0xffff;
    cpu.a[1] += cpu.d[1] & 0xffff;
    if (dbra(cpu.d[4])) BZ_LOOP(line);
    BZ_LABEL(done, 2);                 // movem ; rts
    bz::movem_pop(D0_D4_A0_A1);
    BZ_RTS();
}

// ddm: D0 = x, D1 = y, s3/s4 = the two destinations, s5 = the second one's line,
// s6 = source column, s7 = source line, s8 = source; 31 lines of 32 bytes to both.
#define DDM_LABELS(X) X(start, 0x1141d0) X(line, 0x11420e) X(done, 0x114238)
BZ_ROUTINE(ddm, "ddm", DDM_LABELS) {
    BZ_ENTRY(DDM_LABELS);
    BZ_LABEL(start, 18);               // movem ; three pointers ; moveq #30,d2
    bz::movem_push(0x0707);
    cpu.d[1] = alu_mulu(cpu.d[1], 384);
    cpu.a[1] = arg(28) + cpu.d[1] + cpu.d[0];
    cpu.a[2] = arg(32) + alu_mulu(arg(36), 384) + cpu.d[0];
    cpu.d[1] = alu_mulu(arg(44), 384);
    cpu.a[0] = arg(48) + arg(40) + cpu.d[1];
    cpu.d[2] = alu_logic<32>(30);
    BZ_LABEL(line, 20);                // 8 x (move.l (a0),(a1)+ ; move.l (a0)+,(a2)+) ; 3 x adda ; dbra
    for (int i = 0; i < 8; i++) {
        guest_wl(cpu.a[1], guest_rl(cpu.a[0]));
        cpu.a[1] += 4;
        copy_long(cpu.a[0], cpu.a[2]);
    }
    cpu.a[0] += 352, cpu.a[1] += 352, cpu.a[2] += 352;
    if (dbra(cpu.d[2])) BZ_LOOP(line);
    BZ_LABEL(done, 2);                 // movem ; rts
    bz::movem_pop(0x0707);
    BZ_RTS();
}

// dm: D0 = x, D1 = y, s3 = destination, s4 = source column, s5 = source line, s6 = source;
// 31 lines of 32 bytes.
#define DM_LABELS(X) X(start, 0x11423e) X(line, 0x114270) X(done, 0x114288)
BZ_ROUTINE(dm, "dm", DM_LABELS) {
    BZ_ENTRY(DM_LABELS);
    BZ_LABEL(start, 13);               // movem ; two pointers ; moveq #30,d0
    bz::movem_push(0x0303);
    cpu.d[1] = alu_mulu(cpu.d[1], 384);
    cpu.a[1] = arg(20) + cpu.d[1] + cpu.d[0];
    cpu.d[1] = alu_mulu(arg(28), 384);
    cpu.a[0] = arg(32) + arg(24) + cpu.d[1];
    cpu.d[0] = alu_logic<32>(30);
    BZ_LABEL(line, 11);                // 8 x move.l (a0)+,(a1)+ ; 2 x adda ; dbra d0,line
    for (int i = 0; i < 8; i++) copy_long(cpu.a[0], cpu.a[1]);
    cpu.a[0] += 352, cpu.a[1] += 352;
    if (dbra(cpu.d[0])) BZ_LOOP(line);
    BZ_LABEL(done, 2);                 // movem ; rts
    bz::movem_pop(0x0303);
    BZ_RTS();
}

// rm_qn: D0 = x, D1 = y, s3 = destination, s4 = its line length, s5 = width, s6 = lines,
// s7 = source column, s8 = source line, s9 = source, s10 = its line length. The width is
// copied in longs (rounded down) but skipped in full.
#define RM_QN_LABELS(X) \
    X(start, 0x1145fe) X(line, 0x114636) X(unit, 0x114638) X(line_end, 0x11463e) X(done, 0x114646)
BZ_ROUTINE(rm_qn, "rm_qn", RM_QN_LABELS) {
    BZ_ENTRY(RM_QN_LABELS);
    BZ_LABEL(start, 19);               // movem ; pointers, skips and counters
    bz::movem_push(D0_D4_A0_A1);
    {
        uint32_t width = arg(40), longs = width >> 2, lines = arg(44) & 0xffff;
        cpu.a[1] = arg(32) + cpu.d[0] + alu_mulu(cpu.d[1], arg(36));
        cpu.a[0] = arg(56) + arg(48) + alu_mulu(arg(52), arg(60));
        cpu.d[0] = arg(60) - width;
        cpu.d[1] = arg(36) - width;
        cpu.d[2] = longs - 1;
        cpu.d[4] = alu_logic<32>(lines - 1);
        // Under one long a line, or no line, the 16-bit counters would run 65536 times.
        if (longs == 0 || lines == 0) goto done;
    }
    BZ_LABEL(line, 1);                 // move.w d2,d3
    set_word(cpu.d[3], alu_logic<16>(cpu.d[2]));
    BZ_LABEL(unit, 2);                 // move.l (a0)+,(a1)+ ; dbra d3,unit
    copy_long(cpu.a[0], cpu.a[1]);
    if (dbra(cpu.d[3])) BZ_LOOP(unit);
    BZ_LABEL(line_end, 3);             // adda.l d0,a0 ; adda.l d1,a1 ; dbra d4,line
    cpu.a[0] += cpu.d[0];
    cpu.a[1] += cpu.d[1];
    if (dbra(cpu.d[4])) BZ_LOOP(line);
    BZ_LABEL(done, 2);                 // movem ; rts
    bz::movem_pop(D0_D4_A0_A1);
    BZ_RTS();
}

// xy384: D0 = x (or a base plus x), D1 = y; D0 = D0 + 384 * (y & 0xffff), D1 = the product.
#define XY384_LABELS(X) X(start, 0x115f68)
BZ_ROUTINE(xy384, "xy384", XY384_LABELS) {
    BZ_ENTRY(XY384_LABELS);
    BZ_LABEL(start, 3);                // mulu #384,d1 ; add.l d1,d0 ; rts
    cpu.d[1] = alu_mulu(cpu.d[1], 384);
    cpu.d[0] = alu_add<32>(cpu.d[0], cpu.d[1]);
    BZ_RTS();
}

}  // namespace game
