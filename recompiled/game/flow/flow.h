// The game's start-up, intro launch, CD playback layer, content players, sound map and
// effects. Library routines and routines of other areas are called by pc through the index.
#pragma once
#include "recompiled/game/display/display.h"

namespace game {

namespace flowlib {
// Guest addresses to be called by pc, not host functions. Several repeat C library names, so keep
// them qualified: a using-directive could hide the real strlen or clash with it.
constexpr uint32_t strlen = 0x1190ac, strcpy = 0x1190ca, strcat = 0x1190e6, malloc = 0x119616,
                   free = 0x119858, memset = 0x119c26, lmul = 0x119cdc;
constexpr uint32_t open = 0x11a000, mkdata_module = 0x11a292, modlink = 0x11a496, munload = 0x11a4e2,
                   wait = 0x11a6e4, srqcmem = 0x11a7ba, modcload = 0x11a7de, sigmask = 0x11a83e,
                   exit = 0x11a876;
constexpr uint32_t os9exec = 0x117956;
// end_check.cpp holds its own copy of the ds_dispatch_execute address, so both must change
// together. It passes 3 in its waiting loops, 4 before each record handler and 0 after cd_smq on a
// win.
constexpr uint32_t ds_buffer_init = 0x115f70, ds_buffer_set_init = 0x115fba, ds_init = 0x11672c,
                   ds_play = 0x11691e, ds_seek = 0x116e52, ds_dispatcher_init = 0x116fde,
                   ds_dispatch_execute = 0x117018;
constexpr uint32_t csd_devname = 0x1171e8, ss_abort = 0x117354, ss_enable = 0x117398;
constexpr uint32_t sd_loop = 0x1174da, sm_creat = 0x1174e2, sm_out = 0x11750c, sm_off = 0x117532,
                   sm_info = 0x11754e, sc_atten = 0x117592;
constexpr uint32_t dc_wrli = 0x11767c, dc_ssig = 0x117690, dc_wrfct = 0x1176fa, kb_ssig = 0x1178b8;
// Routines of other game areas.
constexpr uint32_t bz_error = 0x100f18, number_of_open_mdir_entries = 0x10f152, set_up_clut = 0x113ffc;
}  // namespace flowlib

// This area's entry pcs.
namespace flowpc {
// cd_play takes two arguments in D0 and D1 and four pushed longs, so its caller drops 16 bytes
// afterwards. main calls cd_wait next, before it reads the block it had loaded.
constexpr uint32_t dsERRORcb = 0x1011b4, cd_terminate = 0x1011fa, dsTRIGcb = 0x10123c, cd_init = 0x101256,
                   seekNplay = 0x1012a2, cd_wait = 0x10130a, cd_play = 0x101324, cd_clut = 0x1013ec,
                   cd_credits = 0x10146a, cd_mul_bkg = 0x101526, cd_nrl = 0x1017d4, cd_anim = 0x1018de,
                   cd_smq = 0x1019a4, cd_mix = 0x1019e4, cd_smap = 0x101ac8, cd_av_v = 0x101b52,
                   cd_dat = 0x101be8;
constexpr uint32_t init_audio = 0x106632, init_gds = 0x1066d6, init_mdir = 0x106980, init_pause = 0x106a40;
constexpr uint32_t getAFXsizes = 0x108bb6, playAFX = 0x108bf4, loopAFX = 0x108c30;
// main passes in D0 the value init_video returned, kept in D4 meanwhile, and relinks plane B's own
// line table after the return.
constexpr uint32_t exec1 = 0x1090d4;
constexpr uint32_t kill_star = 0x107bd2, check_doors = 0x10263e, color_cycle = 0x102068,
                   demoHelp_pt_coord = 0x10e290, elev_switch = 0x103154, fade = 0x1040b8,
                   init_doors = 0x102478, init_floor_map = 0x104636, load_all = 0x1084ee,
                   player_clut_change = 0x101d42, power_cycle = 0x101ebc, unfade = 0x1042f2,
                   alphablit = 0x100890;
}  // namespace flowpc

// These functions share their names with address constants in flowpc; a using-directive for flowpc
// here would make the plain names ambiguous.
uint32_t dsERRORcb(uint32_t pc);
uint32_t cd_terminate(uint32_t pc);
uint32_t seekNplay(uint32_t pc);

}  // namespace game
