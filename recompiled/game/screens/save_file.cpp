// The save file: one 62-byte record in a file of the NVRAM device, named by the device
// that the CSD gives for type 4 and a file-name text of the module, and moved by one
// fread or fwrite through the C library's streams. Every failure but a failed close ends
// in the error screen bz_error(0), which does not return.
#include "recompiled/game/screens/screens.h"

namespace game {
namespace screens {

constexpr uint32_t RECORD_BYTES = 62;
constexpr uint32_t FAILED = 0xffffffff;

// The two open routines: where their texts lie, their name buffer, the errno after which
// a missing file is created, and what differs in their code.
struct open_read {
    static constexpr uint32_t buffer = 32, name_text = 0x10f772, mode = 0x10f77f, create_mode = 0x10f781;
    static constexpr uint32_t missing_errno = 216;
    static constexpr bool reads = true;  // the file's record into the caller's buffer
};
struct open_write {
    static constexpr uint32_t buffer = 36, name_text = 0x10f783, mode = 0x10f790, create_mode = 0x10f792;
    static constexpr uint32_t missing_errno = 219;
    static constexpr bool reads = false;
};

// Whether the device name, the file-name text and the terminating zero fit the name
// buffer; a device name of 0 or -1 is no name (csd_devname's -1 is a failed copy).
inline bool name_fits(uint32_t device, uint32_t text, uint32_t buffer) {
    if (device == 0 || device == FAILED) return false;
    uint32_t n = 0;
    while (n < buffer && guest_rb(device + n)) n++;
    for (uint32_t k = 0; n < buffer && guest_rb(text + k); k++) n++;
    return n < buffer;
}

constexpr uint16_t D0_D1_A0_A2_A4 = 0x1d03;  // saved on entry; D1, A0, A2-A4 restored

// nvram_open_read / nvram_open_write: D0 = the record; D0 = 0, or -1 when the close failed.
// A2 = the record, A3 = the device name, A4 = the stream; the name buffer is at A7.
#define NVRAM_OPEN_LABELS(X)                                                                        \
    X(start, 0x00) X(named, 0x16) X(no_name, 0x1c) X(build, 0x22) X(copied, 0x2a) X(appended, 0x38) \
    X(opened, 0x46) X(read_record, 0x4c) X(record_read, 0x54) X(missing, 0x56) X(other_error, 0x5e) \
    X(room, 0x64) X(sized, 0x68) X(no_room, 0x6e) X(create, 0x74) X(created, 0x82)                 \
    X(not_created, 0x88) X(write_record, 0x8e) X(close, 0x96) X(closed, 0x9c) X(close_ok, 0xa2)    \
    X(exit, 0xa4)
BZ_SHARED_BODY(nvram_open, NVRAM_OPEN_LABELS) {
    BZ_ENTRY(NVRAM_OPEN_LABELS);
    BZ_LABEL(start, 7);  // link ; movem ; movea.l d0,a2 ; lea -buffer(a7),a7 ; moveq #1,d1 ; moveq #4,d0 ; jsr csd_devname
    bz::open_frame(0, D0_D1_A0_A2_A4);
    cpu.a[2] = cpu.d[0];
    cpu.a[7] -= L::buffer;
    cpu.d[1] = alu_logic<32>(1);
    cpu.d[0] = alu_logic<32>(4);
    if constexpr (L::reads) {
        BZ_FAR_CALL(guest_call, screens_lib::csd_devname, named);
    } else {
        BZ_CALL_PC(screens_lib::csd_devname, named);
    }
    BZ_LABEL(named, 3);  // movea.l d0,a3 ; tst.l d0 ; bne.s build
    cpu.a[3] = cpu.d[0];
    alu_tst<32>(cpu.d[0]);
    // A failed copy (-1) is no name either, and a name that would run past the buffer into
    // the saved registers is refused before it is copied.
    if (name_fits(cpu.a[3], L::name_text, L::buffer)) goto build;
    BZ_LABEL(no_name, 2);  // moveq #0,d0 ; jsr bz_error
    cpu.d[0] = alu_logic<32>(0);
    BZ_FAR_CALL(guest_call, screens_lib::bz_error, build);
    BZ_LABEL(build, 3);  // move.l a3,d1 ; move.l a7,d0 ; jsr strcpy
    cpu.d[1] = alu_logic<32>(cpu.a[3]);
    cpu.d[0] = alu_logic<32>(cpu.a[7]);
    BZ_FAR_CALL(guest_call, screens_lib::strcpy, copied);
    BZ_LABEL(copied, 4);  // lea name_text,a0 ; move.l a0,d1 ; move.l a7,d0 ; jsr strcat
    cpu.a[0] = L::name_text;
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    cpu.d[0] = alu_logic<32>(cpu.a[7]);
    BZ_FAR_CALL(guest_call, screens_lib::strcat, appended);
    BZ_LABEL(appended, 4);  // lea mode,a0 ; move.l a0,d1 ; move.l a7,d0 ; jsr fopen
    cpu.a[0] = L::mode;
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    cpu.d[0] = alu_logic<32>(cpu.a[7]);
    BZ_FAR_CALL(guest_call, screens_lib::fopen, opened);
    BZ_LABEL(opened, 3);  // movea.l d0,a4 ; tst.l d0 ; beq.s missing (write: bne.s write_record)
    cpu.a[4] = cpu.d[0];
    alu_tst<32>(cpu.d[0]);
    if constexpr (L::reads) {
        if (cc_eq()) goto missing;
    } else {
        if (cc_ne()) goto write_record;
        goto missing;
    }
    BZ_LABEL(read_record, 3);  // move.l a2,d1 ; move.l a4,d0 ; bsr nvram_read
    cpu.d[1] = alu_logic<32>(cpu.a[2]);
    cpu.d[0] = alu_logic<32>(cpu.a[4]);
    BZ_CALL(nvram_read, 0x10f32c, record_read);
    BZ_LABEL(record_read, 1);  // bra.s close
    goto close;
    BZ_LABEL(missing, 2);  // cmpi.l #missing_errno,errno(a6) ; beq.s room
    alu_cmp<32>(guest_rl(bz::static_addr(statics::errno_)), L::missing_errno);
    if (cc_eq()) goto room;
    BZ_LABEL(other_error, 2);  // moveq #0,d0 ; jsr bz_error
    cpu.d[0] = alu_logic<32>(0);
    BZ_FAR_CALL(guest_call, screens_lib::bz_error, room);
    BZ_LABEL(room, 1);  // bsr nvr_available
    BZ_CALL_PC(screens_lib::nvr_available, sized);
    BZ_LABEL(sized, 3);  // moveq #124,d1 ; cmp.l d1,d0 ; bge.s create
    cpu.d[1] = alu_logic<32>(124);
    alu_cmp<32>(cpu.d[0], cpu.d[1]);
    if (cc_ge()) goto create;
    BZ_LABEL(no_room, 2);  // moveq #0,d0 ; jsr bz_error
    cpu.d[0] = alu_logic<32>(0);
    BZ_FAR_CALL(guest_call, screens_lib::bz_error, create);
    BZ_LABEL(create, 4);  // lea create_mode,a0 ; move.l a0,d1 ; move.l a7,d0 ; jsr fopen
    cpu.a[0] = L::create_mode;
    cpu.d[1] = alu_logic<32>(cpu.a[0]);
    cpu.d[0] = alu_logic<32>(cpu.a[7]);
    BZ_FAR_CALL(guest_call, screens_lib::fopen, created);
    BZ_LABEL(created, 3);  // movea.l d0,a4 ; tst.l d0 ; bne.s write_record
    cpu.a[4] = cpu.d[0];
    alu_tst<32>(cpu.d[0]);
    if (cc_ne()) goto write_record;
    BZ_LABEL(not_created, 2);  // moveq #0,d0 ; jsr bz_error
    cpu.d[0] = alu_logic<32>(0);
    BZ_FAR_CALL(guest_call, screens_lib::bz_error, write_record);
    BZ_LABEL(write_record, 3);  // move.l a2,d1 ; move.l a4,d0 ; bsr nvram_write
    cpu.d[1] = alu_logic<32>(cpu.a[2]);
    cpu.d[0] = alu_logic<32>(cpu.a[4]);
    BZ_CALL(nvram_write, 0x10f2fc, close);
    BZ_LABEL(close, 2);  // move.l a4,d0 ; jsr fclose
    cpu.d[0] = alu_logic<32>(cpu.a[4]);
    BZ_FAR_CALL(guest_call, screens_lib::fclose, closed);
    BZ_LABEL(closed, 3);  // moveq #-1,d1 ; cmp.l d1,d0 ; beq.s exit
    cpu.d[1] = alu_logic<32>(FAILED);
    alu_cmp<32>(cpu.d[0], cpu.d[1]);
    if (cc_eq()) goto exit;
    BZ_LABEL(close_ok, 1);  // moveq #0,d0
    cpu.d[0] = alu_logic<32>(0);
    BZ_LABEL(exit, 3);  // movem.l -20(a5),d1/a0/a2-a4 ; unlk a5 ; rts
    bz::movem_load(cpu.a[5] - 20, D0_D1_A0_A2_A4 & ~1u);
    bz::unlk(5);
    BZ_RTS();
}

// nvram_write / nvram_read: D0 = the stream, D1 = the record; one item of 62 bytes, and
// bz_error(0) when none moved. D0 = the item count.
struct record_write {
    static constexpr uint32_t move = screens_lib::fwrite;
};
struct record_read {
    static constexpr uint32_t move = screens_lib::fread;
};
constexpr uint16_t D0_D1_D4_A2_A3 = 0x0c13;
#define NVRAM_MOVE_LABELS(X) X(start, 0x00) X(moved, 0x18) X(none, 0x1e) X(exit, 0x24)
BZ_SHARED_BODY(nvram_move, NVRAM_MOVE_LABELS) {
    BZ_ENTRY(NVRAM_MOVE_LABELS);
    BZ_LABEL(start, 9);  // link ; movem ; movea.l d0,a2 ; movea.l d1,a3 ; move.l a2,-(a7) ; pea 1.w ; moveq #62,d1 ; move.l a3,d0 ; jsr
    bz::open_frame(0, D0_D1_D4_A2_A3);
    cpu.a[2] = cpu.d[0];
    cpu.a[3] = cpu.d[1];
    guest_push32(cpu.a[2]);
    guest_push32(1);
    cpu.d[1] = alu_logic<32>(RECORD_BYTES);
    cpu.d[0] = alu_logic<32>(cpu.a[3]);
    BZ_FAR_CALL(guest_call, L::move, moved);
    BZ_LABEL(moved, 3);  // addq.l #8,a7 ; move.l d0,d4 ; bne.s exit
    cpu.a[7] += 8;
    cpu.d[4] = alu_logic<32>(cpu.d[0]);
    if (cc_ne()) goto exit;
    BZ_LABEL(none, 2);  // moveq #0,d0 ; jsr bz_error
    cpu.d[0] = alu_logic<32>(0);
    BZ_FAR_CALL(guest_call, screens_lib::bz_error, exit);
    BZ_LABEL(exit, 4);  // move.l d4,d0 ; movem.l -12(a5),d4/a2/a3 ; unlk a5 ; rts
    cpu.d[0] = alu_logic<32>(cpu.d[4]);
    bz::movem_load(cpu.a[5] - 12, 0x0c10);
    bz::unlk(5);
    BZ_RTS();
}

}  // namespace screens

#define NVRAM_OPEN_WRITE_OFFSETS(X)                                                                 \
    X(start, 0x00) X(named, 0x16) X(no_name, 0x1c) X(build, 0x22) X(copied, 0x2a) X(appended, 0x38) \
    X(opened, 0x46) X(read_record, bz::absent) X(record_read, bz::absent) X(missing, 0x4c)          \
    X(other_error, 0x54) X(room, 0x5a) X(sized, 0x5e) X(no_room, 0x64) X(create, 0x6a)             \
    X(created, 0x78) X(not_created, 0x7e) X(write_record, 0x84) X(close, 0x8c) X(closed, 0x92)     \
    X(close_ok, 0x98) X(exit, 0x9a)
BZ_SHARED_ROUTINE(nvram_open_read, "nvram_open_read", 0x10f1a8, screens::nvram_open, screens::open_read)
BZ_SHARED_ROUTINE_AT(nvram_open_write, "nvram_open_write", 0x10f258, screens::nvram_open, screens::open_write,
                     NVRAM_OPEN_WRITE_OFFSETS)
BZ_SHARED_ROUTINE(nvram_write, "nvram_write", 0x10f2fc, screens::nvram_move, screens::record_write)
BZ_SHARED_ROUTINE(nvram_read, "nvram_read", 0x10f32c, screens::nvram_move, screens::record_read)

}  // namespace game
