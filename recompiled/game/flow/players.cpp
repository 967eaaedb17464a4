// The content players: each fills some of the sixteen buffer descriptors into the video,
// audio and data chains of the buffer set, names the item and starts the play. None waits;
// the play ends through the callbacks of the playback layer. cd_nrl is cd_anim's frame
// callback.
#include "recompiled/game/flow/flow.h"

namespace game {

namespace {
constexpr uint16_t PLAYER_SAVES = 0x0134;  // D2/D4-D5/A0
constexpr uint32_t DESC = 22;

inline uint32_t st(uint32_t o) { return bz::static_addr(o); }
inline uint32_t desc(uint32_t k) { return st(statics::cd_buffers) + DESC * k; }
inline uint32_t arg(uint32_t k) { return guest_rl(cpu.a[5] + 8 + 4 * (k - 3)); }  // s3, s4, ...

// ds_buffer_init(Bk, next, buffer, size, callback, argument); next < 0: 0.
inline void buffer_args(uint32_t k, int next, uint32_t buffer, uint32_t size, uint32_t callback, uint32_t argument) {
    guest_push32(argument);
    guest_push32(callback);
    guest_push32(size);
    guest_push32(buffer);
    cpu.d[1] = next < 0 ? 0 : desc(uint32_t(next));
    cpu.d[0] = desc(k);
}
// ds_buffer_set_init(set, video, audio, data); each a descriptor index or -1 for none.
inline void set_args(int video, int audio, int data) {
    auto d = [](int k) { return k < 0 ? 0u : desc(uint32_t(k)); };
    guest_push32(d(data));
    guest_push32(d(audio));
    cpu.d[1] = d(video);
    cpu.d[0] = st(statics::cd_buffer_set);
}
// The start every player shares: the frame, D4 = n, D5 = the item.
inline void open_player(uint32_t item) {
    bz::open_frame(0, PLAYER_SAVES);
    cpu.d[4] = cpu.d[0];
    cpu.d[5] = item;
}
// The three common steps up to seekNplay: cd_item, cd_retries = 4, D0 = n, D1 = records.
inline void play_args(uint32_t records) {
    guest_wl(st(statics::cd_item), cpu.d[5]);
    guest_wl(st(statics::cd_retries), 4);
    cpu.d[0] = cpu.d[4];
    cpu.d[1] = alu_logic<32>(records);
}
inline void clear_mode(uint16_t bits) {
    uint32_t a = st(statics::ds_mode);
    guest_ww(a, alu_logic<16>(guest_rw(a) & uint16_t(~bits)));
}
inline void set_long(uint32_t o, uint32_t v) { guest_wl(st(o), v); }
}  // namespace

// cd_play: D0 = n, D1 = kind x 256, s3 item, s4 buffer, s5 done callback, s6 the buffer
// callback's argument. One buffer in the chain that the kind selects.
// The module's switch table at 0x1013c6 holds word offsets to the four cases; the cases'
// code lies in this routine, so the kind's offset is ranked among the four (no buffer,
// video, audio, data in ascending order) and the case of that rank runs.
#define CD_PLAY_LABELS(X)                                                                           \
    X(start, 0x101324) X(described, 0x10134a) X(kind, 0x101352) X(switch_, 0x10135a)                 \
    X(no_buffer, 0x101362) X(video, 0x101376) X(audio, 0x101386) X(data, 0x101396) X(set_done, 0x1013a6) \
    X(played, 0x1013b6)
BZ_ROUTINE(cd_play, "cd_play", CD_PLAY_LABELS) {
    BZ_ENTRY(CD_PLAY_LABELS);
    BZ_LABEL(start, 10);          // frame ; done callback ; mode bit 0x0100 off ; no end callback ; B0
    open_player(0);
    cpu.d[5] = arg(3);
    cpu.d[2] = cpu.d[1];
    set_long(statics::cd_done_callback, arg(5));
    clear_mode(0x0100);
    set_long(statics::ds_end_callback, 0);
    buffer_args(0, -1, arg(4), 0, flowpc::cd_terminate, arg(6));
    BZ_CALL_PC(flowlib::ds_buffer_init, described);
    BZ_LABEL(described, 3);       // lea 16(a7),a7 ; kind = d1 asr 8 ; cmpi.l #3 ; bhi.s audio
    cpu.a[7] += 16;
    cpu.d[0] = op_asr_l(cpu.d[2], 8);
    alu_cmp<32>(cpu.d[0], 3);
    if (cc_hi()) goto audio;
    BZ_LABEL(kind, 3);            // add.w d0,d0 ; move.w table(pc,d0.w),d0 ; jmp (pc,d0.w)
    goto switch_;
    BZ_LABEL(switch_, 1);
    {
        constexpr uint32_t TABLE = 0x1013c6;
        uint32_t k = cpu.d[0] & 3;
        int16_t mine = int16_t(guest_rw(TABLE + 2 * k));
        int rank = 0;
        for (uint32_t j = 0; j < 4; j++) {
            int16_t other = int16_t(guest_rw(TABLE + 2 * j));
            if (other < mine || (other == mine && j < k)) rank++;
        }
        if (rank == 0) goto no_buffer;
        if (rank == 1) goto video;
        if (rank == 2) goto audio;
        goto data;
    }
    BZ_LABEL(no_buffer, 5);       // set(0, 0, 0) ; end callback = cd_terminate
    set_long(statics::ds_end_callback, flowpc::cd_terminate);
    set_args(-1, -1, -1);
    BZ_CALL_PC(flowlib::ds_buffer_set_init, set_done);
    goto set_done;
    BZ_LABEL(video, 4);           // set(B0, 0, 0)
    set_args(0, -1, -1);
    BZ_CALL_PC(flowlib::ds_buffer_set_init, set_done);
    goto set_done;
    BZ_LABEL(audio, 4);           // set(0, B0, 0)
    set_args(-1, 0, -1);
    BZ_CALL_PC(flowlib::ds_buffer_set_init, set_done);
    goto set_done;
    BZ_LABEL(data, 4);            // set(0, 0, B0)
    set_args(-1, -1, 0);
    BZ_CALL_PC(flowlib::ds_buffer_set_init, set_done);
    BZ_LABEL(set_done, 6);        // addq.l #8,a7 ; cd_item, cd_retries ; seekNplay(n, 1)
    cpu.a[7] += 8;
    play_args(1);
    BZ_CALL(seekNplay, flowpc::seekNplay, played);
    BZ_LABEL(played, 2);          // movem ; unlk ; rts
    bz::close_frame(PLAYER_SAVES);
    BZ_RTS();
}

// cd_clut: D0 = n, D1 = item, s3 data buffer, s4 video buffer, s5 done callback.
#define CD_CLUT_LABELS(X) X(start, 0x1013ec) X(data, 0x101412) X(video, 0x10142a) X(set_done, 0x10143e) X(played, 0x10145a)
BZ_ROUTINE(cd_clut, "cd_clut", CD_CLUT_LABELS) {
    BZ_ENTRY(CD_CLUT_LABELS);
    BZ_LABEL(start, 10);          // frame ; done callback ; no end callback ; B0 (s3)
    open_player(cpu.d[1]);
    set_long(statics::cd_done_callback, arg(5));
    set_long(statics::ds_end_callback, 0);
    buffer_args(0, -1, arg(3), 0, 0, 0);
    BZ_CALL_PC(flowlib::ds_buffer_init, data);
    BZ_LABEL(data, 7);            // B1 (s4, cd_terminate)
    cpu.a[7] += 16;
    buffer_args(1, -1, arg(4), 0, flowpc::cd_terminate, 0);
    BZ_CALL_PC(flowlib::ds_buffer_init, video);
    BZ_LABEL(video, 5);           // set(B1, 0, B0)
    cpu.a[7] += 16;
    set_args(1, -1, 0);
    BZ_CALL_PC(flowlib::ds_buffer_set_init, set_done);
    BZ_LABEL(set_done, 6);
    cpu.a[7] += 8;
    play_args(1);
    BZ_CALL(seekNplay, flowpc::seekNplay, played);
    BZ_LABEL(played, 2);
    bz::close_frame(PLAYER_SAVES);
    BZ_RTS();
}

// cd_credits: D0 = n, D1 = item, s3..s6 buffers, s7 done callback. Two data and two video
// buffers without callbacks; the play ends with its record.
#define CD_CREDITS_LABELS(X)                                                                     \
    X(start, 0x10146a) X(b0, 0x101490) X(b1, 0x1014a6) X(b2, 0x1014bc) X(b3, 0x1014d2)           \
    X(set_done, 0x1014ea) X(played, 0x101506)
BZ_ROUTINE(cd_credits, "cd_credits", CD_CREDITS_LABELS) {
    BZ_ENTRY(CD_CREDITS_LABELS);
    BZ_LABEL(start, 10);          // frame ; done callback ; end callback = cd_terminate ; B0 (s3) -> B1
    open_player(cpu.d[1]);
    set_long(statics::cd_done_callback, arg(7));
    set_long(statics::ds_end_callback, flowpc::cd_terminate);
    buffer_args(0, 1, arg(3), 0, 0, 0);
    BZ_CALL_PC(flowlib::ds_buffer_init, b0);
    BZ_LABEL(b0, 7);              // B1 (s5)
    cpu.a[7] += 16;
    buffer_args(1, -1, arg(5), 0, 0, 0);
    BZ_CALL_PC(flowlib::ds_buffer_init, b1);
    BZ_LABEL(b1, 7);              // B2 (s4) -> B3
    cpu.a[7] += 16;
    buffer_args(2, 3, arg(4), 0, 0, 0);
    BZ_CALL_PC(flowlib::ds_buffer_init, b2);
    BZ_LABEL(b2, 7);              // B3 (s6)
    cpu.a[7] += 16;
    buffer_args(3, -1, arg(6), 0, 0, 0);
    BZ_CALL_PC(flowlib::ds_buffer_init, b3);
    BZ_LABEL(b3, 5);              // set(B2, 0, B0)
    cpu.a[7] += 16;
    set_args(2, -1, 0);
    BZ_CALL_PC(flowlib::ds_buffer_set_init, set_done);
    BZ_LABEL(set_done, 6);
    cpu.a[7] += 8;
    play_args(1);
    BZ_CALL(seekNplay, flowpc::seekNplay, played);
    BZ_LABEL(played, 2);
    bz::close_frame(PLAYER_SAVES);
    BZ_RTS();
}

// cd_mul_bkg: D0 = n, D1 = item, s3 first palette buffer, s4 frame area, s5 done callback.
// Eight frames 0x5c00 apart, each with its palette in the 1 KB below it (frame 0's in s3).
// D2 counts the descriptors; the loop builds Bk for k = 0..15.
#define CD_MUL_BKG_LABELS(X)                                                                    \
    X(start, 0x101526) X(next, 0x10155e) X(described, 0x1015a0) X(test, 0x1015a8) X(set_done, 0x1015c4) \
    X(played, 0x1015e0) X(out, 0x1015f4)
BZ_ROUTINE(cd_mul_bkg, "cd_mul_bkg", CD_MUL_BKG_LABELS) {
    BZ_ENTRY(CD_MUL_BKG_LABELS);
    BZ_LABEL(start, 9);           // frame ; done callback ; frame address ; no trigger ; end callback ; k = 0
    open_player(cpu.d[1]);
    set_long(statics::cd_done_callback, arg(5));
    set_long(statics::cd_frame_address, arg(4));
    guest_wb(st(statics::cd_trigger_seen), 0);
    set_long(statics::ds_end_callback, flowpc::cd_terminate);
    cpu.d[2] = alu_logic<32>(0);
    goto test;
    BZ_LABEL(next, 12);           // Bk: data k < 8 (palettes), video k >= 8 (frames)
    {
        uint32_t k = cpu.d[2];
        uint32_t area = arg(4);
        uint32_t buffer;
        if (k < 8) buffer = k == 0 ? arg(3) : area + k * 0x5c00 - 0x400;
        else buffer = area + (k - 8) * 0x5c00;
        int next_k = (k == 7 || k == 15) ? -1 : int(k + 1);
        buffer_args(k, next_k, buffer, 0, 0, 0);
    }
    BZ_CALL_PC(flowlib::ds_buffer_init, described);
    BZ_LABEL(described, 2);       // lea 16(a7),a7 ; addq.l #1,d2
    cpu.a[7] += 16;
    cpu.d[2] = alu_add<32>(cpu.d[2], 1);
    BZ_LABEL(test, 2);            // cmpi.l #16,d2 ; blt.s next
    alu_cmp<32>(cpu.d[2], 16);
    if (cc_lt()) BZ_LOOP(next);
    BZ_LABEL(set_done, 4);        // set(B8, 0, B0)
    set_args(8, -1, 0);
    BZ_CALL_PC(flowlib::ds_buffer_set_init, played);
    BZ_LABEL(played, 6);          // addq.l #8,a7 ; the common steps
    cpu.a[7] += 8;
    play_args(1);
    BZ_CALL(seekNplay, flowpc::seekNplay, out);
    BZ_LABEL(out, 2);             // movem ; unlk ; rts
    bz::close_frame(PLAYER_SAVES);
    BZ_RTS();
}


// cd_nrl: D0 = the frame that the library has just filled. Plane A shows it; after a
// trigger plane B shows the next background, with the palette from the 1 KB below it. With
// the display mode word 0 both start 20 lines in: every line of a frame ends with a byte
// with bit 7 set followed by a 0 byte (any other byte after it is a run length).
#define CD_NRL_LABELS(X)                                                                          \
    X(start, 0x1017d4) X(skip_p, 0x1017e0) X(p_scan, 0x1017e4) X(p_end, 0x1017e8) X(p_count, 0x1017ec) \
    X(p_test, 0x1017ee) X(trigger, 0x1017f4) X(seen, 0x1017fa) X(skip_q, 0x101804) X(q_scan, 0x101808) \
    X(q_end, 0x10180c) X(q_count, 0x101810) X(q_test, 0x101812) X(ask, 0x101818) X(masked, 0x101820)  \
    X(asked, 0x10182c) X(wait, 0x101834) X(clut, 0x10183a) X(cluted, 0x10184a) X(show_b, 0x10185c)    \
    X(show_a, 0x10185e) X(shown, 0x101870)
BZ_ROUTINE(cd_nrl, "cd_nrl", CD_NRL_LABELS) {
    BZ_ENTRY(CD_NRL_LABELS);
    BZ_LABEL(start, 5);           // movem.l d2/a0-a2,-(a7) ; movea.l d0,a0 ; movea.l context,a2 ; tst.w 106(a2) ; bne.s trigger
    bz::movem_push(0x0704);
    cpu.a[0] = cpu.d[0];
    cpu.a[2] = context();
    alu_logic<16>(guest_rw(cpu.a[2] + gc::display_mode));
    if (cc_ne()) goto trigger;
    BZ_LABEL(skip_p, 2);          // moveq #0,d2 ; bra.s p_test
    cpu.d[2] = alu_logic<32>(0);
    goto p_test;
    BZ_LABEL(p_scan, 2);          // move.b (a0)+,d0 ; bpl.s p_scan
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[0])));
    cpu.a[0] += 1;
    if (cc_pl()) BZ_LOOP(p_scan);
    BZ_LABEL(p_end, 2);           // tst.b (a0)+ ; bne.s p_test
    alu_logic<8>(guest_rb(cpu.a[0]));
    cpu.a[0] += 1;
    if (cc_ne()) goto p_test;
    BZ_LABEL(p_count, 1);         // addq.w #1,d2
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    BZ_LABEL(p_test, 2);          // cmpi.w #20,d2 ; blt.s p_scan
    alu_cmp<16>(cpu.d[2], 20);
    if (cc_lt()) BZ_LOOP(p_scan);
    BZ_LABEL(trigger, 2);         // tst.b cd_trigger_seen ; beq.s show_a
    alu_logic<8>(guest_rb(st(statics::cd_trigger_seen)));
    if (cc_eq()) goto show_a;
    BZ_LABEL(seen, 4);            // clr.b ; movea.l cd_frame_address,a1 ; tst.w 106(a2) ; bne.s ask
    guest_wb(st(statics::cd_trigger_seen), 0);
    cpu.a[1] = guest_rl(st(statics::cd_frame_address));
    alu_logic<16>(guest_rw(cpu.a[2] + gc::display_mode));
    if (cc_ne()) goto ask;
    BZ_LABEL(skip_q, 2);
    cpu.d[2] = alu_logic<32>(0);
    goto q_test;
    BZ_LABEL(q_scan, 2);
    set_byte(cpu.d[0], alu_logic<8>(guest_rb(cpu.a[1])));
    cpu.a[1] += 1;
    if (cc_pl()) BZ_LOOP(q_scan);
    BZ_LABEL(q_end, 2);
    alu_logic<8>(guest_rb(cpu.a[1]));
    cpu.a[1] += 1;
    if (cc_ne()) goto q_test;
    BZ_LABEL(q_count, 1);
    set_word(cpu.d[2], alu_add<16>(cpu.d[2], 1));
    BZ_LABEL(q_test, 2);
    alu_cmp<16>(cpu.d[2], 20);
    if (cc_lt()) BZ_LOOP(q_scan);
    BZ_LABEL(ask, 3);             // clr.w 1176(a2) ; sigmask(1)
    guest_ww(cpu.a[2] + gc::signal_200, 0);
    cpu.d[0] = alu_logic<32>(1);
    BZ_CALL_PC(flowlib::sigmask, masked);
    BZ_LABEL(masked, 4);          // dc_ssig(path, 0x200, 0)
    guest_push32(0);
    cpu.d[1] = alu_logic<32>(0x200);
    cpu.d[0] = guest_rl(cpu.a[2] + gc::video_path);
    BZ_CALL_PC(flowlib::dc_ssig, asked);
    BZ_LABEL(asked, 3);           // addq.l #4,a7 ; sigmask(0)
    cpu.a[7] += 4;
    cpu.d[0] = alu_logic<32>(0);
    BZ_CALL_PC(flowlib::sigmask, wait);
    BZ_LABEL(wait, 2);            // tst.w 1176(a2) ; beq.s wait
    alu_logic<16>(guest_rw(cpu.a[2] + gc::signal_200));
    if (cc_eq()) BZ_LOOP(wait);
    BZ_LABEL(clut, 5);            // set_up_clut(path, FCT B, frame address - 0x400)
    guest_push32(guest_rl(st(statics::cd_frame_address)) - 0x400);
    cpu.d[1] = guest_rl(cpu.a[2] + gc::fct_b);
    cpu.d[0] = guest_rl(cpu.a[2] + gc::video_path);
    BZ_CALL_PC(flowlib::set_up_clut, cluted);
    BZ_LABEL(cluted, 6);          // dc_wrli(path, LCT B, 2, 7, 0x40000000 | q)
    cpu.a[7] += 4;
    guest_push32(0x40000000 | cpu.a[1]);
    guest_push32(7);
    guest_push32(2);
    cpu.d[1] = guest_rl(cpu.a[2] + gc::lct_b);
    cpu.d[0] = guest_rl(cpu.a[2] + gc::video_path);
    BZ_CALL_PC(flowlib::dc_wrli, show_b);
    BZ_LABEL(show_b, 1);          // lea 12(a7),a7
    cpu.a[7] += 12;
    BZ_LABEL(show_a, 6);          // dc_wrli(path, LCT A, 2, 7, 0x40000000 | p)
    guest_push32(0x40000000 | cpu.a[0]);
    guest_push32(7);
    guest_push32(2);
    cpu.d[1] = guest_rl(cpu.a[2] + gc::lct_a);
    cpu.d[0] = guest_rl(cpu.a[2] + gc::video_path);
    BZ_CALL_PC(flowlib::dc_wrli, shown);
    BZ_LABEL(shown, 3);           // lea 12(a7),a7 ; movem ; rts
    cpu.a[7] += 12;
    bz::movem_pop(0x0704);
    BZ_RTS();
}

// cd_anim: D0 = n, D1 = item, s3 frame area, s4 done callback. A ring of three frame
// buffers, each handed to cd_nrl when filled; the play ends with its record.
#define CD_ANIM_LABELS(X) \
    X(start, 0x1018de) X(b0, 0x10190a) X(b1, 0x101924) X(b2, 0x10193e) X(set_done, 0x101952) X(played, 0x10196e)
BZ_ROUTINE(cd_anim, "cd_anim", CD_ANIM_LABELS) {
    BZ_ENTRY(CD_ANIM_LABELS);
    BZ_LABEL(start, 11);          // frame ; done callback ; mode bit 0x0100 off ; end callback ; B0 -> B1
    open_player(cpu.d[1]);
    set_long(statics::cd_done_callback, arg(4));
    clear_mode(0x0100);
    set_long(statics::ds_end_callback, flowpc::cd_terminate);
    buffer_args(0, 1, arg(3), 0, flowpc::cd_nrl, arg(3));
    BZ_CALL_PC(flowlib::ds_buffer_init, b0);
    BZ_LABEL(b0, 8);              // B1 -> B2
    cpu.a[7] += 16;
    buffer_args(1, 2, arg(3) + 0x3f8c, 0, flowpc::cd_nrl, arg(3) + 0x3f8c);
    BZ_CALL_PC(flowlib::ds_buffer_init, b1);
    BZ_LABEL(b1, 8);              // B2 -> B0
    cpu.a[7] += 16;
    buffer_args(2, 0, arg(3) + 0x7f18, 0, flowpc::cd_nrl, arg(3) + 0x7f18);
    BZ_CALL_PC(flowlib::ds_buffer_init, b2);
    BZ_LABEL(b2, 5);              // set(B0, 0, 0)
    cpu.a[7] += 16;
    set_args(0, -1, -1);
    BZ_CALL_PC(flowlib::ds_buffer_set_init, set_done);
    BZ_LABEL(set_done, 6);
    cpu.a[7] += 8;
    play_args(1);
    BZ_CALL(seekNplay, flowpc::seekNplay, played);
    BZ_LABEL(played, 2);
    bz::close_frame(PLAYER_SAVES);
    BZ_RTS();
}

// cd_av_v: D0 = n, D1 = item, s3 data buffer, s4 and s5 video buffers; two records. The
// done callback stays as the last player set it.
#define CD_AV_V_LABELS(X) \
    X(start, 0x101b52) X(b0, 0x101b72) X(b1, 0x101b8a) X(b2, 0x101ba2) X(set_done, 0x101bb6) X(played, 0x101bd2)
BZ_ROUTINE(cd_av_v, "cd_av_v", CD_AV_V_LABELS) {
    BZ_ENTRY(CD_AV_V_LABELS);
    BZ_LABEL(start, 9);           // frame ; no end callback ; B0 (s3)
    open_player(cpu.d[1]);
    set_long(statics::ds_end_callback, 0);
    buffer_args(0, -1, arg(3), 0, 0, 0);
    BZ_CALL_PC(flowlib::ds_buffer_init, b0);
    BZ_LABEL(b0, 7);              // B1 (s4) -> B2
    cpu.a[7] += 16;
    buffer_args(1, 2, arg(4), 0, 0, 0);
    BZ_CALL_PC(flowlib::ds_buffer_init, b1);
    BZ_LABEL(b1, 7);              // B2 (s5, cd_terminate)
    cpu.a[7] += 16;
    buffer_args(2, -1, arg(5), 0, flowpc::cd_terminate, 0);
    BZ_CALL_PC(flowlib::ds_buffer_init, b2);
    BZ_LABEL(b2, 5);              // set(B1, 0, B0)
    cpu.a[7] += 16;
    set_args(1, -1, 0);
    BZ_CALL_PC(flowlib::ds_buffer_set_init, set_done);
    BZ_LABEL(set_done, 6);
    cpu.a[7] += 8;
    play_args(2);
    BZ_CALL(seekNplay, flowpc::seekNplay, played);
    BZ_LABEL(played, 2);
    bz::close_frame(PLAYER_SAVES);
    BZ_RTS();
}

// cd_dat: D0 = n, D1 = item, s3 and s4 data buffers. The done callback stays as the last
// player set it.
#define CD_DAT_LABELS(X) X(start, 0x101be8) X(b0, 0x101c08) X(b1, 0x101c20) X(set_done, 0x101c34) X(played, 0x101c50)
BZ_ROUTINE(cd_dat, "cd_dat", CD_DAT_LABELS) {
    BZ_ENTRY(CD_DAT_LABELS);
    BZ_LABEL(start, 9);           // frame ; no end callback ; B0 (s3) -> B1
    open_player(cpu.d[1]);
    set_long(statics::ds_end_callback, 0);
    buffer_args(0, 1, arg(3), 0, 0, 0);
    BZ_CALL_PC(flowlib::ds_buffer_init, b0);
    BZ_LABEL(b0, 7);              // B1 (s4, cd_terminate)
    cpu.a[7] += 16;
    buffer_args(1, -1, arg(4), 0, flowpc::cd_terminate, 0);
    BZ_CALL_PC(flowlib::ds_buffer_init, b1);
    BZ_LABEL(b1, 5);              // set(0, 0, B0)
    cpu.a[7] += 16;
    set_args(-1, -1, 0);
    BZ_CALL_PC(flowlib::ds_buffer_set_init, set_done);
    BZ_LABEL(set_done, 6);
    cpu.a[7] += 8;
    play_args(1);
    BZ_CALL(seekNplay, flowpc::seekNplay, played);
    BZ_LABEL(played, 2);
    bz::close_frame(PLAYER_SAVES);
    BZ_RTS();
}

}  // namespace game
