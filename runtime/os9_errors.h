// OS-9 error numbers, as the kernel and the devices report them (C set, the number in the
// low word of D1). The one list: no file keeps its own copy.
#pragma once
#include <cstdint>

constexpr uint32_t E_PARAM = 56;      // bad parameter
constexpr uint32_t E_EVBADID = 166;   // bad event id
constexpr uint32_t E_EVNF = 167;      // event name not found
constexpr uint32_t E_EVFULL = 168;    // event table full
constexpr uint32_t E_BADID = 188;     // bad sound map or display table id
constexpr uint32_t E_FULL = 189;      // full: no free sound map or display table, no NVRAM room
constexpr uint32_t E_NOTPLAYING = 190;  // no sound map is playing
constexpr uint32_t E_PTHFUL = 200;    // path table full
constexpr uint32_t E_BPNUM = 201;     // bad path number
constexpr uint32_t E_BMODE = 203;     // bad mode
constexpr uint32_t E_MEMFUL = 207;    // no guest memory
constexpr uint32_t E_UNKSVC = 208;    // unknown service
constexpr uint32_t E_EOF = 211;       // end of file
constexpr uint32_t E_PNNF = 216;      // path name not found
constexpr uint32_t E_CEF = 218;       // module exists already
constexpr uint32_t E_MNF = 221;       // module not found
constexpr uint32_t E_IPRCID = 224;    // no such process
constexpr uint32_t E_NOCHLD = 226;    // no child process
constexpr uint32_t E_PRCFUL = 229;    // process table full
constexpr uint32_t E_OVERRUN = 244;   // real-time play overran a play control list
constexpr uint32_t E_WRITE = 245;     // write error
constexpr uint32_t E_NOTRDY = 246;    // device not ready
constexpr uint32_t E_ABORT = 0x60A;   // real-time play aborted
