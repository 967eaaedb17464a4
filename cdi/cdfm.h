// The CD file manager: disc file paths and real-time play.
#pragma once
#include <cstdint>

struct snapshot_stream;

void cdfm_reset();
int32_t cdfm_open(const char* name);  // handle, or -1
uint32_t cdfm_read(uint32_t handle, uint32_t guest_addr, uint32_t count, uint32_t* out_count);
uint32_t cdfm_seek(uint32_t handle, uint32_t position);
void cdfm_close(uint32_t handle);
uint32_t cdfm_size(uint32_t handle);
uint32_t cdfm_position(uint32_t handle);
uint32_t cdfm_getstat(uint32_t code);
uint32_t cdfm_setstat(uint32_t handle, uint32_t code);
// One CD sector period of real-time play (from the OS-9 service).
void play_sector();
// Puts one sector into the current play control list of its channel in a channel index list.
void play_deposit(uint32_t cil, int channel, const uint8_t* raw_sector, uint32_t bytes, uint8_t submode,
                  uint8_t coding);
// Ends the play (error 0: a normal end), setting the control block's status and signalling.
void play_finish(uint32_t error);
void cdfm_snapshot(snapshot_stream* s);
