// Sound map and effects: the music stream's audio sectors land one after another in the
// looping sound map's one-sector buffer; each time one has landed cd_mix starts the map
// (first call after a start) or ORs the next 1,152 bytes of the requested effect into it.
#include "recompiled/game/flow/flow.h"

namespace game {

namespace {
constexpr uint32_t GROUPS = 18, SAMPLE_LONGS = 14, UNIT = 1152;
constexpr uint16_t MIX_SAVES = 0x030c;  // D2-D3/A0-A1
constexpr uint16_t A0_ONLY = 0x0100;
constexpr uint16_t D2_A0_A1 = 0x0304;

inline uint32_t st(uint32_t o) { return bz::static_addr(o); }
inline uint32_t ticks() { return guest_rl(guest_rl(guest_rl(st(statics::sys_globals_ref))) + SYS_TICKS); }
}  // namespace

// cd_smq: the music stream's end callback, also called to stop the music. A pause is
// waited out first (the deferred call that ends it runs from here).
#define CD_SMQ_LABELS(X) \
    X(start, 0x1019a4) X(poll, 0x1019a8) X(test, 0x1019b0) X(stop, 0x1019bc) X(stopped, 0x1019ca) X(out, 0x1019d8)
BZ_ROUTINE(cd_smq, "cd_smq", CD_SMQ_LABELS) {
    BZ_ENTRY(CD_SMQ_LABELS);
    BZ_LABEL(start, 2);           // move.l a0,-(a7) ; bra.s test
    bz::movem_push(A0_ONLY);
    goto test;
    BZ_LABEL(poll, 2);            // moveq #2,d0 ; jsr ds_dispatch_execute
    cpu.d[0] = alu_logic<32>(2);
    BZ_CALL_PC(flowlib::ds_dispatch_execute, test);
    BZ_LABEL(test, 3);            // movea.l context,a0 ; cmpi.w #2,2098(a0) ; beq.s poll
    cpu.a[0] = context();
    alu_cmp<16>(guest_rw(cpu.a[0] + gc::pause_state), 2);
    if (cc_eq()) BZ_LOOP(poll);
    BZ_LABEL(stop, 3);            // clr.w 2098(a0) ; sm_off(+4)
    guest_ww(cpu.a[0] + gc::pause_state, 0);
    cpu.d[0] = guest_rl(cpu.a[0] + gc::audio_path);
    BZ_CALL_PC(flowlib::sm_off, stopped);
    BZ_LABEL(stopped, 2);         // moveq #0,d0 ; bsr cd_terminate
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL(cd_terminate, flowpc::cd_terminate, out);
    BZ_LABEL(out, 2);             // movea.l (a7)+,a0 ; rts
    bz::movem_pop(A0_ONLY);
    BZ_RTS();
}

// cd_mix: the audio buffer callback (D0 ignored). D2 = T0 while the start waits three
// ticks; A0 = effect source, A1 = the sector, D2/D3 the group and long counters.
#define CD_MIX_LABELS(X)                                                                           \
    X(start, 0x1019e4) X(starting, 0x1019fc) X(wait, 0x101a08) X(output, 0x101a12) X(started, 0x101a26) \
    X(effect, 0x101a2e) X(group, 0x101a3a) X(sample, 0x101a4a) X(group_end, 0x101a5e) X(advance, 0x101a66) \
    X(ended, 0x101a74) X(loop_on, 0x101a7c) X(over, 0x101a8c) X(out, 0x101a94)
BZ_ROUTINE(cd_mix, "cd_mix", CD_MIX_LABELS) {
    BZ_ENTRY(CD_MIX_LABELS);
    BZ_LABEL(start, 7);           // movem ; T0 ; dst = the sound map's buffer ; tst.b 2248 ; beq.s effect
    bz::movem_push(MIX_SAVES);
    cpu.d[2] = ticks();
    cpu.a[1] = guest_rl(guest_rl(context() + gc::sound_map) + 10);
    alu_logic<8>(guest_rb(context() + gc::sound_start));
    if (cc_eq()) goto effect;
    BZ_LABEL(starting, 2);        // bset #2,mode low byte: later buffer callbacks are queued
    {
        uint32_t a = st(statics::ds_mode) + 1;
        cpu.z = !(guest_rb(a) & 4);
        guest_wb(a, guest_rb(a) | 4);
    }
    cpu.d[2] = alu_add<32>(cpu.d[2], 3);
    BZ_LABEL(wait, 3);            // cmp.l tick,d2 ; bgt.s wait
    alu_cmp<32>(cpu.d[2], ticks());
    if (cc_gt()) BZ_LOOP(wait);
    BZ_LABEL(output, 6);          // sm_out(audio path, map id, &+12)
    guest_push32(context() + gc::sound_status);
    cpu.d[1] = uint32_t(int32_t(int16_t(guest_rw(guest_rl(context() + gc::sound_map)))));
    cpu.d[0] = guest_rl(context() + gc::audio_path);
    BZ_CALL_PC(flowlib::sm_out, started);
    BZ_LABEL(started, 3);         // addq.l #4,a7 ; clr.b 2248 ; bra.s out
    cpu.a[7] += 4;
    guest_wb(context() + gc::sound_start, 0);
    goto out;
    BZ_LABEL(effect, 3);          // movea.l afx_play_start,a0 ; tst ; beq.s out ; moveq #17,d2
    cpu.a[0] = guest_rl(st(statics::afx_play_start));
    alu_logic<32>(cpu.a[0]);
    if (cc_eq()) goto out;
    cpu.d[2] = alu_logic<32>(GROUPS - 1);
    BZ_LABEL(group, 8);           // the group's two parameter longs into four ; moveq #13,d3
    {
        uint32_t p0 = guest_rl(cpu.a[0]), p1 = guest_rl(cpu.a[0] + 4);
        for (uint32_t i = 0; i < 4; i++) {
            uint32_t d = cpu.a[1] + 4 * i;
            guest_wl(d, guest_rl(d) | (i < 2 ? p0 : p1));
        }
        cpu.a[0] += 8;
        cpu.a[1] += 16;
        cpu.d[3] = alu_logic<32>(SAMPLE_LONGS - 1);
    }
    BZ_LABEL(sample, 9);          // high nibbles into one long, low nibbles shifted up into the next
    {
        uint32_t v = guest_rl(cpu.a[0]);
        guest_wl(cpu.a[1], guest_rl(cpu.a[1]) | (v & 0xf0f0f0f0));
        guest_wl(cpu.a[1] + 4, alu_logic<32>(guest_rl(cpu.a[1] + 4) | ((v & 0x0f0f0f0f) << 4)));
        cpu.a[0] += 4;
        cpu.a[1] += 8;
    }
    set_word(cpu.d[3], cpu.d[3] - 1);
    if (uint16_t(cpu.d[3]) != 0xffff) BZ_LOOP(sample);
    BZ_LABEL(group_end, 1);       // dbra d2,group
    set_word(cpu.d[2], cpu.d[2] - 1);
    if (uint16_t(cpu.d[2]) != 0xffff) BZ_LOOP(group);
    BZ_LABEL(advance, 3);         // afx_play_start = src ; cmpa.l afx_play_end,a0 ; bcs.s out
    guest_wl(st(statics::afx_play_start), cpu.a[0]);
    alu_cmp<32>(cpu.a[0], guest_rl(st(statics::afx_play_end)));
    if (cc_cs()) goto out;
    BZ_LABEL(ended, 2);           // tst.l afx_loop_start ; beq.s over
    alu_logic<32>(guest_rl(st(statics::afx_loop_start)));
    if (cc_eq()) goto over;
    BZ_LABEL(loop_on, 3);         // the loop effect from its start
    guest_wl(st(statics::afx_play_start), guest_rl(st(statics::afx_loop_start)));
    guest_wl(st(statics::afx_play_end), guest_rl(st(statics::afx_loop_end)));
    goto out;
    BZ_LABEL(over, 1);            // clr.l afx_play_start
    guest_wl(st(statics::afx_play_start), 0);
    BZ_LABEL(out, 2);             // movem ; rts
    bz::movem_pop(MIX_SAVES);
    BZ_RTS();
}

// cd_smap: D0 = n, D1 = item, s3 the sound map's buffer, s4 done callback. Audio buffer
// callbacks run at once from here on, until cd_mix's first call queues them again.
#define CD_SMAP_LABELS(X) X(start, 0x101ac8) X(described, 0x101afa) X(set_done, 0x101b0e) X(played, 0x101b36)
BZ_ROUTINE(cd_smap, "cd_smap", CD_SMAP_LABELS) {
    BZ_ENTRY(CD_SMAP_LABELS);
    BZ_LABEL(start, 12);          // frame ; done callback ; mode bits 0x0104 off ; end callback = cd_smq ; B0 ring
    bz::open_frame(0, 0x0130);
    cpu.d[4] = cpu.d[0];
    cpu.d[5] = cpu.d[1];
    {
        uint32_t s3 = guest_rl(cpu.a[5] + 8);
        guest_wl(st(statics::cd_done_callback), guest_rl(cpu.a[5] + 12));
        uint32_t m = st(statics::ds_mode);
        guest_ww(m, alu_logic<16>(guest_rw(m) & 0xfefb));
        guest_wl(st(statics::ds_end_callback), flowpc::cd_smq);
        uint32_t b0 = st(statics::cd_buffers);
        guest_push32(s3);
        guest_push32(flowpc::cd_mix);
        guest_push32(1);
        guest_push32(s3);
        cpu.d[1] = b0;
        cpu.d[0] = b0;
    }
    BZ_CALL_PC(flowlib::ds_buffer_init, described);
    BZ_LABEL(described, 5);       // lea 16(a7),a7 ; set(0, B0, 0)
    cpu.a[7] += 16;
    guest_push32(0);
    guest_push32(st(statics::cd_buffers));
    cpu.d[1] = 0;
    cpu.d[0] = st(statics::cd_buffer_set);
    BZ_CALL_PC(flowlib::ds_buffer_set_init, set_done);
    BZ_LABEL(set_done, 9);        // addq.l #8,a7 ; no effect ; start byte ; cd_item, cd_retries ; seekNplay(n, 1)
    cpu.a[7] += 8;
    guest_wl(st(statics::afx_play_start), 0);
    guest_wl(st(statics::afx_loop_start), 0);
    guest_wb(context() + gc::sound_start, 1);
    guest_wl(st(statics::cd_item), cpu.d[5]);
    guest_wl(st(statics::cd_retries), 4);
    cpu.d[0] = cpu.d[4];
    cpu.d[1] = alu_logic<32>(1);
    BZ_CALL(seekNplay, flowpc::seekNplay, played);
    BZ_LABEL(played, 2);
    bz::close_frame(0x0130);
    BZ_RTS();
}

// getAFXsizes: afx_table = the effects buffer, then that base plus each of the 16 end
// offsets. D2 counts, A0 on the offsets, A1 on the table.
#define GETAFXSIZES_LABELS(X) X(start, 0x108bb6) X(entry, 0x108bd0) X(out, 0x108bea)
BZ_ROUTINE(getAFXsizes, "getAFXsizes", GETAFXSIZES_LABELS) {
    BZ_ENTRY(GETAFXSIZES_LABELS);
    BZ_LABEL(start, 7);           // movem ; base ; offsets ; table[0] = base ; moveq #15,d2
    bz::movem_push(D2_A0_A1);
    cpu.a[1] = context() + gc::afx_table;
    cpu.d[1] = guest_rl(context() + gc::sound_effects);
    cpu.a[0] = guest_rl(context() + gc::effect_ends);
    guest_wl(cpu.a[1], cpu.d[1]);
    cpu.a[1] += 4;
    cpu.d[2] = alu_logic<32>(15);
    BZ_LABEL(entry, 4);           // move.l (a0)+,d0 ; add.l d1,d0 ; move.l d0,(a1)+ ; dbra d2,entry
    cpu.d[0] = alu_add<32>(guest_rl(cpu.a[0]), cpu.d[1]);
    cpu.a[0] += 4;
    guest_wl(cpu.a[1], cpu.d[0]);
    cpu.a[1] += 4;
    set_word(cpu.d[2], cpu.d[2] - 1);
    if (uint16_t(cpu.d[2]) != 0xffff) BZ_LOOP(entry);
    BZ_LABEL(out, 2);
    bz::movem_pop(D2_A0_A1);
    BZ_RTS();
}

// playAFX: D0 = effect number; 0..15 replaces the effect being mixed from the next sector.
#define PLAYAFX_LABELS(X) X(start, 0x108bf4) X(in_range, 0x108c00) X(out, 0x108c2a)
BZ_ROUTINE(playAFX, "playAFX", PLAYAFX_LABELS) {
    BZ_ENTRY(PLAYAFX_LABELS);
    BZ_LABEL(start, 3);           // move.l a0,-(a7) ; cmpi.l #15,d0 ; bhi.s out
    bz::movem_push(A0_ONLY);
    alu_cmp<32>(cpu.d[0], 15);
    if (cc_hi()) goto out;
    BZ_LABEL(in_range, 6);        // afx_play_start/end = afx_table[n], [n + 1]
    cpu.a[0] = context() + gc::afx_table + 4 * cpu.d[0];
    guest_wl(st(statics::afx_play_start), guest_rl(cpu.a[0]));
    guest_wl(st(statics::afx_play_end), guest_rl(cpu.a[0] + 4));
    BZ_LABEL(out, 2);
    bz::movem_pop(A0_ONLY);
    BZ_RTS();
}

// loopAFX: D0 = effect number; effect n plays and repeats. Numbers outside 0..15 are
// ignored (they would read past the table).
#define LOOPAFX_LABELS(X) X(start, 0x108c30) X(in_range, 0x108c3c) X(out, 0x108c76)
BZ_ROUTINE(loopAFX, "loopAFX", LOOPAFX_LABELS) {
    BZ_ENTRY(LOOPAFX_LABELS);
    BZ_LABEL(start, 3);
    bz::movem_push(A0_ONLY);
    alu_cmp<32>(cpu.d[0], 15);
    if (cc_hi()) goto out;
    BZ_LABEL(in_range, 8);
    cpu.a[0] = context() + gc::afx_table + 4 * cpu.d[0];
    guest_wl(st(statics::afx_play_start), guest_rl(cpu.a[0]));
    guest_wl(st(statics::afx_loop_start), guest_rl(cpu.a[0]));
    guest_wl(st(statics::afx_play_end), guest_rl(cpu.a[0] + 4));
    guest_wl(st(statics::afx_loop_end), guest_rl(cpu.a[0] + 4));
    BZ_LABEL(out, 2);
    bz::movem_pop(A0_ONLY);
    BZ_RTS();
}

}  // namespace game
