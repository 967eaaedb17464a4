// The event bindings: one per function of F$Event, the function number in D1's low word.
// They carry their exits inline: shape A returns the kernel's D0, shape B the kernel's D1
// (copied into D0); a failure stores D1 into errno and returns -1.
#include "recompiled/libc/bindings.h"

namespace libc {
using namespace bz;

constexpr uint16_t EVENT = 0x53;
// Shape A: the result is the call's D0.
constexpr binding_row shape_a(uint32_t start, uint16_t saves, uint32_t trap) {
    binding_row r{};
    r.start = start;
    r.saves = saves;
    r.trap_pc = trap;
    r.code = EVENT;
    r.tail = tail_kind::inline_;
    r.result = D0;
    return r;
}
// Shape B: the result is the call's D1, or -1.
constexpr binding_row shape_b(uint32_t start, uint16_t saves, uint32_t trap) {
    binding_row r = shape_a(start, saves, trap);
    r.result = D1;
    r.result_d1 = true;
    return r;
}
constexpr binding_row with_entry(binding_row r, bop a, bop b = {}, bop c = {}, bop d = {}) {
    r.entry[0] = a;
    r.entry[1] = b;
    r.entry[2] = c;
    r.entry[3] = d;
    return r;
}
// A member that sets its function number and branches (or runs) into another's code.
constexpr binding_row member(uint32_t start, uint16_t saves, bop a, bop b, bool bra, const binding_row* joins,
                             uint32_t at) {
    binding_row r{};
    r.start = start;
    r.saves = saves;
    r.entry[0] = a;
    r.entry[1] = b;
    r.entry_bra = bra;
    r.joins = joins;
    r.join_pc = at;
    return r;
}
constexpr binding_row with_mid(binding_row r, uint32_t mid_pc, bop a, bop b, bool entry_bra) {
    r.mid_pc = mid_pc;
    r.mid[0] = a;
    r.mid[1] = b;
    r.entry_bra = entry_bra;
    return r;
}

constexpr uint16_t D2_D3_A0 = 0x010c, D1_D3_A0 = 0x010e, D2_D3 = 0x000c;

inline constexpr binding_row ev_creat = with_entry(shape_a(0x11a37e, D2_D3_A0, 0x11a392), move_l(D2, D1),
                                                   move_l_arg(D3, 8), moveq(D1, 2), movea_arg(A0, 12));
inline constexpr binding_row ev_link = with_entry(shape_a(0x11a3a8, D1_D3_A0, 0x11a3b4), movea(A0, D0), moveq(D1, 0));
inline constexpr binding_row ev_unlink = member(0x11a3ca, D1_D3_A0, moveq(D1, 1), {}, true, &ev_link, 0x11a3b4);
inline constexpr binding_row ev_delete = member(0x11a3d6, D1_D3_A0, movea(A0, D0), moveq(D1, 3), true, &ev_link,
                                                0x11a3b4);
inline constexpr binding_row ev_info = member(0x11a3e4, D2_D3_A0, movea(A0, D1), moveq(D1, 7), true, &ev_creat,
                                              0x11a392);
inline constexpr binding_row ev_signal = with_entry(shape_b(0x11a3f2, 0, 0x11a3fa), or_w_imm(D1, 8));
inline constexpr binding_row ev_read = with_entry(shape_b(0x11a40c, reg_bit(D1), 0x11a414), moveq(D1, 6));
// _ev_pulse, _ev_set and _ev_setr share the block at 0x11a446 that swaps the function and
// the value and adds the all-waiters flag from the first stacked argument.
inline constexpr binding_row ev_pulse = with_mid(with_entry(shape_b(0x11a42a, reg_bit(D2), 0x11a44c), moveq(D2, 9)),
                                                 0x11a446, exg(D1, D2), or_w_sp(D1, 14), true);
inline constexpr binding_row ev_set = member(0x11a434, reg_bit(D2), moveq(D2, 10), {}, true, &ev_pulse, 0x11a446);
inline constexpr binding_row ev_setr = member(0x11a43e, reg_bit(D2), moveq(D2, 11), {}, false, &ev_pulse, 0x11a446);
inline constexpr binding_row ev_wait = with_mid(with_entry(shape_b(0x11a462, D2_D3, 0x11a472), moveq(D2, 4)),
                                                0x11a46c, exg(D1, D2), move_l_sp(D3, 16), false);
inline constexpr binding_row ev_waitr = member(0x11a48a, D2_D3, moveq(D2, 5), {}, true, &ev_wait, 0x11a46c);

}  // namespace libc

namespace game {
BZ_BINDING(_ev_creat, "_ev_creat", libc::ev_creat)
BZ_BINDING(_ev_link, "_ev_link", libc::ev_link)
BZ_BINDING(_ev_unlink, "_ev_unlink", libc::ev_unlink)
BZ_BINDING(_ev_delete, "_ev_delete", libc::ev_delete)
BZ_BINDING(_ev_info, "_ev_info", libc::ev_info)
BZ_BINDING(_ev_signal, "_ev_signal", libc::ev_signal)
BZ_BINDING(_ev_read, "_ev_read", libc::ev_read)
BZ_BINDING(_ev_pulse, "_ev_pulse", libc::ev_pulse)
BZ_BINDING(_ev_set, "_ev_set", libc::ev_set)
BZ_BINDING(_ev_setr, "_ev_setr", libc::ev_setr)
BZ_BINDING(_ev_wait, "_ev_wait", libc::ev_wait)
BZ_BINDING(_ev_waitr, "_ev_waitr", libc::ev_waitr)
}  // namespace game
