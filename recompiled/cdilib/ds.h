// The data-streaming library: its statics in the game module, the layouts of the guest
// structures it shares with the CD file manager, and the routines it calls.
#pragma once
#include "recompiled/libc/libc.h"
#include "recompiled/module_game.h"

namespace game {
// The C library and CD bindings the streaming routines call.
uint32_t open(uint32_t pc);
uint32_t close(uint32_t pc);
uint32_t lseek(uint32_t pc);
uint32_t _gs_pos(uint32_t pc);
uint32_t modlink(uint32_t pc);
uint32_t munlink(uint32_t pc);
uint32_t srqcmem(uint32_t pc);
uint32_t ss_seek(uint32_t pc);
uint32_t ss_play(uint32_t pc);
uint32_t ss_abort(uint32_t pc);
uint32_t ss_pause(uint32_t pc);
uint32_t ss_cont(uint32_t pc);
// The streaming routines that call each other.
uint32_t ds_init_channels(uint32_t pc);
uint32_t ds_link_map_data(uint32_t pc);
uint32_t ds_init_decode(uint32_t pc);
uint32_t ds_decode_size(uint32_t pc);
uint32_t ds_setup_channel(uint32_t pc);
uint32_t ds_dispatch(uint32_t pc);
}  // namespace game

namespace ds {

// Statics (offsets from the module's static base).
constexpr uint32_t ERRNO = 0x000c;
constexpr uint32_t CURRENT_STREAM = 0x0b52;
constexpr uint32_t VIDEO_CIL = 0x0b56, AUDIO_CIL = 0x0bd6, DATA_CIL = 0x0c16;
constexpr uint32_t SEEK_BLOCK = 0x0c96;
constexpr uint32_t CHANNEL_TABLE = 0x0c9a;
constexpr uint32_t VIDEO_PCL_COUNT = 0x118a, AUDIO_PCL_COUNT = 0x118e, DATA_PCL_COUNT = 0x1192;
constexpr uint32_t SIGNAL_COUNT = 0x1196, ERROR_COUNT = 0x119a, RECORDS_LEFT = 0x119e, CHANNEL_COUNT = 0x11a2;
constexpr uint32_t RING_START = 0x11a6, RING_END = 0x11aa, RING_WRITE = 0x11ae, RING_READ = 0x11b2;
constexpr uint32_t PCB = 0x21e8, MODE = 0x2202;
constexpr uint32_t END_CALLBACK = 0x2204, TRIGGER_CALLBACK = 0x2208, ERROR_CALLBACK = 0x220c,
                   SEEK_CALLBACK = 0x2210;

// Limits of the tables: channel records, and the entries of the channel index lists.
constexpr uint32_t RECORDS = 4, VIDEO_CHANNELS = 32, AUDIO_CHANNELS = 16, DATA_CHANNELS = 32;
constexpr uint32_t RECORD_SIZE = 316, PCL_SIZE = 28;
// Channel record fields.
constexpr uint32_t REC_CHANNEL = 0;
// PCL fields.
constexpr uint32_t PCL_CTRL = 0, PCL_CODING = 3, PCL_NEXT = 6, PCL_BUFFER = 10, PCL_SIZE_F = 14, PCL_FILLED = 24;
// Buffer descriptor fields.
constexpr uint32_t DESC_NEXT = 0, DESC_BUFFER = 4, DESC_SIZE = 8, DESC_CALLBACK = 12, DESC_ARG = 16,
                   DESC_CTRL = 20, DESC_CODING = 21;
// Stream record fields.
constexpr uint32_t SR_PATH = 0, SR_MAP_MODULE = 4, SR_MAP_COUNT = 8, SR_MAP_ENTRIES = 12, SR_VIDEO_MAP = 16,
                   SR_AUDIO_MAP = 20, SR_DATA_MAP = 24;
// Decode state fields.
constexpr uint32_t DEC_NEXT = 0, DEC_LITERAL = 5, DEC_RUN_LEFT = 6;

// "Bad parameter": the error a refused seek leaves in errno.
constexpr uint32_t E_PARAM = 56;

// The pcs of the routines called here.
constexpr uint32_t LMUL_PC = 0x119cdc, MEMSET_PC = 0x119c26, OPEN_PC = 0x11a000, CLOSE_PC = 0x11a016,
                   LSEEK_PC = 0x11a164, GS_POS_PC = 0x119ee6, MODLINK_PC = 0x11a496, MODLOADP_PC = 0x117c0e,
                   MUNLINK_PC = 0x11a4cc, SRQCMEM_PC = 0x11a7ba;
constexpr uint32_t SS_SEEK_PC = 0x11732c, SS_PLAY_PC = 0x117348, SS_ABORT_PC = 0x117354, SS_PAUSE_PC = 0x11736e,
                   SS_CONT_PC = 0x1173a2;
constexpr uint32_t INIT_CHANNELS_PC = 0x11604e, LINK_MAP_DATA_PC = 0x11681e, INIT_DECODE_PC = 0x116b2e,
                   DECODE_SIZE_PC = 0x116b7c, SETUP_CHANNEL_PC = 0x116bd0, DISPATCH_PC = 0x117076;

inline uint32_t st(uint32_t o) { return bz::static_addr(o); }
inline uint32_t st_l(uint32_t o) { return guest_rl(bz::static_addr(o)); }
inline void st_wl(uint32_t o, uint32_t v) { guest_wl(bz::static_addr(o), v); }
// The address of channel record i.
inline uint32_t record(uint32_t i) { return st(CHANNEL_TABLE) + i * RECORD_SIZE; }
// The current stream's path number.
inline uint32_t current_path() { return guest_rl(st_l(CURRENT_STREAM) + SR_PATH); }

// link a5,#0 ; movem.l saves,-(a7) ; movea.l d0,a2 ; tst.l d0: the record in A2 (then bne).
inline void open_frame_with_a2(uint16_t saves) {
    bz::open_frame(0, saves);
    cpu.a[2] = cpu.d[0];
    alu_logic<32>(cpu.d[0]);
}
// link a5,#-8 ; move.l a0,-(a7) ; move.l d0,-4(a5) ; move.l d1,-8(a5) ; tst.l d0: the record
// and the name kept in the two locals (then bne).
inline void open_record_and_name() {
    bz::open_frame(8, 0x0100);
    guest_wl(cpu.a[5] - 4, cpu.d[0]);
    guest_wl(cpu.a[5] - 8, cpu.d[1]);
    alu_logic<32>(cpu.d[0]);
}

}  // namespace ds
