| The synthetic game program: exercises the kernel and the devices the way the game does,
| sets one bit of `passed` per check, writes the bits to the NVRAM file "results" and exits
| with status 100 when every check passed, else 10 + the number of the first failed check.
        .include "os9.inc"
        .set NCHECKS, 11
        .set ALL_PASSED, (1 << NCHECKS) - 1
        | statics, relative to A6 (data + 0x8000)
        .set passed,    -0x8000 + 0x10
        .set last_sig,  -0x8000 + 0x14
        .set sig_count, -0x8000 + 0x18
        .set path,      -0x8000 + 0x1c
        .set sig_bits,  -0x8000 + 0x20      | bit n: signal 0x40 + n arrived
        .set line_id,   -0x8000 + 0x24
        .set vid_path,  -0x8000 + 0x28
        .set fct_id,    -0x8000 + 0x2a
        .set lct_id,    -0x8000 + 0x2c
        .set sm_id,     -0x8000 + 0x2e
        .set sm_buf,    -0x8000 + 0x30
        .set sm_status, -0x8000 + 0x34      | status block: u16 status, u16 signal
        .set pcb,       -0x8000 + 0x40      | play control block, 26 bytes
        .set vcil,      -0x8000 + 0x80      | video channel index list, 32 longs
        .set buffer,    -0x8000 + 0x100
        .set dcil,      -0x8000 + 0x200     | data channel index list, 32 longs
        .set vpcl,      -0x8000 + 0x280     | play control lists, 28 bytes each
        .set dpcl,      -0x8000 + 0x2c0
        .set vbuf,      -0x8000 + 0x400     | two form 2 video sectors
        .set dbuf,      -0x8000 + 0x1700    | two form 1 data sectors
        .set image,     -0x8000 + 0x2800    | four CLUT7 rows of 384 pixels
        .set csd_text,  -0x8000 + 0x2e00    | the CSD as read, NUL-ended (255 bytes at most)
        .set dev_name,  -0x8000 + 0x2f00    | a device name taken from the CSD
        .set VSECT,     2324
        .set DSECT,     2048

        module_header main_name, main_entry, 0x3000, 0x1000

        .macro pass bit
        bset    #(\bit & 7), (passed + 3 - (\bit >> 3), %a6)
        .endm

        | I$SetStt / I$GetStt on the path number stored at pathvar
        .macro status_call call, pathvar, code, fn
        move.w  \pathvar(%a6), %d0
        move.l  #\code, %d1
        moveq   #\fn, %d2
        os9     \call
        .endm
        .macro setstt pathvar, code, fn
        status_call I_SetStt, \pathvar, \code, \fn
        .endm
        .macro getstt pathvar, code, fn
        status_call I_GetStt, \pathvar, \code, \fn
        .endm

        | I$Open of the name at label with mode; the path number to pathvar, else to fail
        .macro open_path name, mode, pathvar, fail
        lea     \name, %a0
        moveq   #\mode, %d0
        os9     I_Open
        bcs     \fail
        move.w  %d0, \pathvar(%a6)
        .endm

        | a play control list of two sectors into buf, entered at a channel index list slot
        .macro pcl_setup pcl, slot, buf, sig
        lea     \pcl(%a6), %a1
        move.l  %a1, \slot(%a6)
        move.w  #\sig, 4(%a1)
        lea     \buf(%a6), %a2
        move.l  %a2, 10(%a1)
        moveq   #2, %d0
        move.l  %d0, 14(%a1)
        .endm

        | a list that is full with two sectors of the bytes first and second, else to fail
        .macro pcl_check pcl, submode, bytes, buf, first, second, fail
        lea     \pcl(%a6), %a1
        cmpi.b  #1, (%a1)
        bne     \fail
        cmpi.b  #\submode, 2(%a1)
        bne     \fail
        cmpi.l  #2 * \bytes, 24(%a1)
        bne     \fail
        lea     \buf(%a6), %a0
        move.l  #\bytes, %d1
        moveq   #\first, %d2
        bsr     check_fill
        bne     \fail
        move.l  #\bytes, %d1
        moveq   #\second, %d2
        bsr     check_fill
        bne     \fail
        .endm

main_entry:
        clr.l   passed(%a6)
        clr.l   sig_bits(%a6)

| 0: the CSD through "/nvr" reads as a non-empty file
        lea     nvr_csd(%pc), %a0
        moveq   #1, %d0
        os9     I_Open
        bcs.s   1f
        move.w  %d0, path(%a6)
        lea     csd_text(%a6), %a0
        move.l  #255, %d1
        os9     I_Read
        bcs.s   1f
        tst.l   %d1
        beq.s   1f
        lea     csd_text(%a6), %a0
        clr.b   (%a0, %d1.l)
        move.w  path(%a6), %d0
        os9     I_Close
        pass    0
1:

| 1: a wait on "line_event" returns at the next video field's pulse
        lea     line_event(%pc), %a0
        moveq   #0, %d1
        os9     F_Event
        bcs.s   1f
        move.l  %d0, line_id(%a6)
        moveq   #4, %d1
        moveq   #1, %d2
        moveq   #1, %d3
        os9     F_Event
        bcs.s   1f
        cmpi.l  #1, %d1
        bne.s   1f
        pass    1
1:

| 2: an alarm's signal reaches the intercept handler during a sleep
        lea     handler(%pc), %a0
        os9     F_Icpt
        moveq   #0, %d0
        moveq   #1, %d1
        move.l  #0x55, %d2
        move.l  #0x80000010, %d3
        os9     F_Alarm
        bcs.s   1f
        moveq   #0, %d0
        os9     F_Sleep
        cmpi.l  #0x55, last_sig(%a6)
        bne.s   1f
        pass    2
1:

| 3: F$Send to ourselves is delivered at once
        moveq   #0, %d0
        move.l  #0x66, %d1
        os9     F_Send
        bcs.s   1f
        cmpi.l  #0x66, last_sig(%a6)
        bne.s   1f
        pass    3
1:

| 4: a CD file opens and reads back its contents
        lea     disc_file(%pc), %a0
        moveq   #1, %d0
        os9     I_Open
        bcs.s   1f
        move.w  %d0, path(%a6)
        lea     buffer(%a6), %a0
        moveq   #16, %d1
        os9     I_Read
        bcs.s   1f
        lea     buffer(%a6), %a0
        lea     hello(%pc), %a1
        moveq   #15, %d0
2:      cmpm.b  (%a0)+, (%a1)+
        dbne    %d0, 2b
        bne.s   1f
        move.w  path(%a6), %d0
        os9     I_Close
        pass    4
1:

| 5: an NVRAM file written, closed, reopened and read back
        lea     nvr_test(%pc), %a0
        moveq   #3, %d0
        os9     I_Create
        bcs.s   1f
        move.w  %d0, path(%a6)
        lea     save_text(%pc), %a0
        moveq   #4, %d1
        os9     I_Write
        bcs.s   1f
        move.w  path(%a6), %d0
        os9     I_Close
        lea     nvr_test(%pc), %a0
        moveq   #1, %d0
        os9     I_Open
        bcs.s   1f
        move.w  %d0, path(%a6)
        lea     buffer(%a6), %a0
        clr.l   (%a0)
        moveq   #4, %d1
        os9     I_Read
        bcs.s   1f
        move.l  buffer(%a6), %d0
        cmp.l   save_text(%pc), %d0
        bne.s   1f
        move.w  path(%a6), %d0
        os9     I_Close
        pass    5
1:

| 6: a forked child module runs to its F$Exit inside F$Wait
        lea     child_module(%pc), %a0
        lea     buffer(%a6), %a1
        moveq   #0, %d1
        moveq   #0, %d2
        moveq   #3, %d3
        os9     F_Fork
        bcs.s   1f
        os9     F_Wait
        bcs.s   1f
        cmpi.w  #7, %d1
        bne.s   1f
        pass    6
1:

| 7: real-time play of an interleaved file: video sectors of channel 1 and data sectors of
|    channel 2 land in their play control lists, channel 3 is not selected; the lists' and
|    the records' signals arrive, and the end of the file ends the play
        open_path play_file(%pc), 1, path, 7f
        lea     pcb(%a6), %a0
        move.w  #(0x300 - 0x40) / 4 - 1, %d0
2:      clr.l   (%a0)+
        dbra    %d0, 2b
        lea     pcb(%a6), %a0
        move.w  #0x41, 2(%a0)
        moveq   #3, %d0
        move.l  %d0, 4(%a0)             | records
        moveq   #6, %d0
        move.l  %d0, 8(%a0)             | channels 1 and 2
        lea     vcil(%a6), %a1
        move.l  %a1, 14(%a0)
        lea     dcil(%a6), %a1
        move.l  %a1, 22(%a0)
        pcl_setup vpcl, vcil + 4, vbuf, 0x42
        pcl_setup dpcl, dcil + 8, dbuf, 0x43
        lea     pcb(%a6), %a0
        setstt  path, 0x2d, 0           | SS_Play
        bcs     7f
        lea     pcb(%a6), %a0
        moveq   #0, %d2
        bsr     wait_flag
        tst.l   %d0
        bne     7f
        cmpi.b  #1, pcb(%a6)            | done, no error
        bne     7f
        cmpi.l  #1, pcb + 4(%a6)        | two of three records counted down
        bne     7f
        move.l  sig_bits(%a6), %d0
        andi.l  #0xe, %d0
        cmpi.l  #0xe, %d0               | 0x41, 0x42 and 0x43
        bne     7f
        tst.l   vcil + 4(%a6)           | full lists replaced by their next (none)
        bne     7f
        tst.l   dcil + 8(%a6)
        bne     7f
        | the last video sector: form 2, end of record and file; the last data one: end of record
        pcl_check vpcl, 0xa3, VSECT, vbuf, 0x11, 0x55, 7f
        pcl_check dpcl, 0x09, DSECT, dbuf, 0x22, 0x44, 7f
        getstt  path, 5, 0              | position: after the last sector read
        bcs     7f
        cmpi.l  #5 * DSECT, %d2
        bne     7f
        move.w  path(%a6), %d0
        os9     I_Close
        pass    7
7:

| 8: field and line control tables on "/vid" show four bands of colour stripes from a CLUT7
|    image; a line instruction at line 120 recolours the lower half
        moveq   #'3', %d0
        bsr     csd_device
        bne     8f
        open_path dev_name(%a6), 3, vid_path, 8f
        lea     image(%a6), %a0
        moveq   #0, %d1                 | row
2:      moveq   #0, %d3                 | pixel
3:      moveq   #0, %d0
        move.w  %d3, %d0
        divu    #48, %d0
        add.w   %d1, %d0
        andi.w  #3, %d0
        move.b  %d0, (%a0)+
        addq.w  #1, %d3
        cmpi.w  #384, %d3
        blo.s   3b
        addq.w  #1, %d1
        cmpi.w  #4, %d1
        blo.s   2b
        moveq   #0, %d3                 | plane A
        moveq   #8, %d4
        moveq   #0, %d5
        setstt  vid_path, 0x56, 0       | DC_CrFCT
        bcs     8f
        move.w  %d0, fct_id(%a6)
        move.w  fct_id(%a6), %d3
        moveq   #1, %d4
        moveq   #7, %d5
        lea     fct_words(%pc), %a0
        setstt  vid_path, 0x56, 2       | DC_WrFCT: words 1 to 7
        bcs     8f
        move.w  fct_id(%a6), %d3
        moveq   #0, %d4
        move.l  #0xc0000003, %d5        | ICM: plane A CLUT7, plane B off
        setstt  vid_path, 0x56, 4       | DC_WrFI
        bcs     8f
        move.w  fct_id(%a6), %d3
        moveq   #0, %d4
        getstt  vid_path, 0x56, 3       | read it back
        bcs     8f
        cmpi.l  #0xc0000003, %d0
        bne     8f
        moveq   #0, %d3
        move.l  #480, %d4
        moveq   #0, %d5                 | frame lines: halved
        setstt  vid_path, 0x56, 6       | DC_CrLCT
        bcs     8f
        move.w  %d0, lct_id(%a6)
        moveq   #0, %d7                 | display line
2:      moveq   #0, %d0
        move.w  %d7, %d0
        divu    #60, %d0
        mulu    #384, %d0
        lea     image(%a6), %a0
        add.l   %a0, %d0
        ori.l   #0x40000000, %d0        | VSR := the band's row
        move.l  %d0, %d6
        move.w  lct_id(%a6), %d3
        move.w  %d7, %d4
        add.w   %d4, %d4
        moveq   #0, %d5
        setstt  vid_path, 0x56, 10      | DC_WrLI
        bcs     8f
        addq.w  #1, %d7
        cmpi.w  #240, %d7
        blo.s   2b
        move.w  lct_id(%a6), %d3
        move.l  #240, %d4
        moveq   #1, %d5
        move.l  #0x83ffff00, %d6        | CLUT 3 := yellow from line 120 on
        setstt  vid_path, 0x56, 10
        bcs     8f
        move.w  fct_id(%a6), %d3
        move.w  lct_id(%a6), %d4
        moveq   #0, %d5
        setstt  vid_path, 0x56, 12      | DC_FLnk
        bcs     8f
        move.w  fct_id(%a6), %d3
        moveq   #0, %d4
        setstt  vid_path, 0x56, 14      | DC_Exec
        bcs     8f
        moveq   #8, %d4                 | long enough for a frame dump of the picture
        bsr     wait_fields
        bcs     8f
        pass    8
8:

| 9: a sound map on "/ap": created, filled with ADPCM groups, played with a status block,
|    its end signal and status bit arrive
        moveq   #'2', %d0
        bsr     csd_device
        bne     9f
        open_path dev_name(%a6), 3, path, 9f
        moveq   #2, %d3                 | 4-bit mono, 37.8 kHz
        moveq   #4, %d4                 | four sound groups
        setstt  path, 0x3b, 0           | SM_Creat
        bcs     9f
        move.w  %d0, sm_id(%a6)
        move.l  %a0, sm_buf(%a6)
        moveq   #3, %d1                 | groups left - 1
2:      moveq   #15, %d0
3:      move.b  #0x04, (%a0)+           | sound parameters: filter 0, shift 4
        dbra    %d0, 3b
        moveq   #0, %d3                 | row of four data bytes
4:      moveq   #0, %d0
        move.w  %d3, %d0
        divu    #7, %d0                 | +3 for seven rows, then -3 for seven
        move.b  #0x33, %d2
        btst    #0, %d0
        beq.s   5f
        move.b  #0xdd, %d2
5:      move.b  %d2, (%a0)+
        move.b  %d2, (%a0)+
        move.b  %d2, (%a0)+
        move.b  %d2, (%a0)+
        addq.w  #1, %d3
        cmpi.w  #28, %d3
        blo.s   4b
        dbra    %d1, 2b
        move.w  sm_id(%a6), %d3
        getstt  path, 0x3b, 0           | SM_Info: the descriptor
        bcs     9f
        cmpi.w  #4, 26(%a0)
        bne     9f
        move.l  sm_buf(%a6), %d0
        cmp.l   10(%a0), %d0
        bne     9f
        tst.b   30(%a0)                 | coding of type 2
        bne     9f
        move.l  #0xffff0049, sm_status(%a6)
        move.w  sm_id(%a6), %d3
        lea     sm_status(%a6), %a0
        setstt  path, 0x3b, 1           | SM_Out
        bcs     9f
        tst.w   sm_status(%a6)          | cleared by SM_Out
        bne     9f
        lea     buffer(%a6), %a0
        getstt  path, 0x3b, 1           | play status while it plays
        bcs     9f
        tst.w   buffer + 2(%a6)
        beq     9f
        lea     sm_status + 1(%a6), %a0
        moveq   #0, %d2
        bsr     wait_flag
        tst.l   %d0
        bne     9f
        btst    #9 - 8, sig_bits + 2(%a6)  | 0x49
        beq     9f
        lea     buffer(%a6), %a0
        getstt  path, 0x3b, 1           | nothing plays now
        bcc     9f
        cmpi.w  #190, %d1
        bne     9f
        move.w  sm_id(%a6), %d3
        setstt  path, 0x3b, 3           | release
        bcs     9f
        move.w  path(%a6), %d0
        os9     I_Close
        pass    9
9:

| 10: the pointer on "/ptr": a position set with pt_pos reads back at once, the next field
|     moves it by the scripted step (right, 6 a field, button 1 held), and the armed pointer
|     signal arrives
        moveq   #'5', %d0
        bsr     csd_device
        bne     10f
        open_path dev_name(%a6), 1, path, 10f
        moveq   #1, %d4                 | start just after a field
        bsr     wait_fields
        bcs     10f
        move.l  #(100 << 16) + 200, %d3
        setstt  path, 0x59, 3           | pt_pos
        bcs     10f
        getstt  path, 0x59, 0           | pt_coord
        bcs     10f
        cmpi.l  #(100 << 16) + 200, %d1
        bne     10f
        moveq   #1, %d4
        bsr     wait_fields
        bcs     10f
        getstt  path, 0x59, 0
        bcs     10f
        cmpi.l  #(106 << 16) + 200, %d1
        bne     10f
        cmpi.l  #0x8001, %d0
        bne     10f
        move.l  #0x4a, %d3
        setstt  path, 0x59, 1           | pointer signal on
        bcs     10f
        lea     sig_bits + 2(%a6), %a0
        moveq   #10 - 8, %d2
        bsr     wait_flag
        tst.l   %d0
        bne     10f
        setstt  path, 0x59, 2           | and off again
        bcs     10f
        move.w  path(%a6), %d0
        os9     I_Close
        pass    10
10:

| the results file, then the exit status
        lea     nvr_results(%pc), %a0
        moveq   #3, %d0
        os9     I_Create
        bcs.s   1f
        move.w  %d0, path(%a6)
        lea     passed(%a6), %a0
        moveq   #4, %d1
        os9     I_Write
        move.w  path(%a6), %d0
        os9     I_Close
1:      move.l  passed(%a6), %d0
        moveq   #100, %d1
        cmpi.l  #ALL_PASSED, %d0
        beq.s   3f
        moveq   #9, %d1
2:      addq.l  #1, %d1
        lsr.l   #1, %d0
        bcs.s   2b
3:      os9     F_Exit

| the intercept handler: remembers the signal, counts it and marks signals 0x40 to 0x5f
handler:
        move.l  %d1, last_sig(%a6)
        addq.l  #1, sig_count(%a6)
        sub.l   #0x40, %d1
        cmpi.l  #0x20, %d1
        bhs.s   1f
        move.l  sig_bits(%a6), %d0
        bset    %d1, %d0
        move.l  %d0, sig_bits(%a6)
1:      os9     F_RTE

| waits with signals masked around the test until bit d2 of the byte at a0 is set; sleeps
| between signals. d0 := 0 when set, -1 after about 0.6 seconds.
wait_flag:
        move.w  #12, %d4
1:      moveq   #0, %d0
        moveq   #1, %d1
        os9     F_SigMask
        btst    %d2, (%a0)
        bne.s   2f
        moveq   #5, %d0
        os9     F_Sleep                 | unmasks, wakes at a signal or after five ticks
        subq.w  #1, %d4
        bne.s   1b
        moveq   #0, %d0
        moveq   #0, %d1
        os9     F_SigMask
        moveq   #-1, %d0
        rts
2:      moveq   #0, %d0
        moveq   #0, %d1
        os9     F_SigMask
        moveq   #0, %d0
        rts

| waits for d4 pulses of "line_event" (one per video field); carry set on an error
wait_fields:
        move.l  line_id(%a6), %d0
        moveq   #4, %d1
        moveq   #1, %d2
        moveq   #1, %d3
        os9     F_Event
        bcs.s   1f
        subq.w  #1, %d4
        bne.s   wait_fields
1:      rts

| the device of CSD type d0 (a digit): its name, the field after "<type>:", to dev_name;
| Z clear when the CSD has no line of that type
csd_device:
        lea     csd_text(%a6), %a0
1:      cmp.b   (%a0), %d0              | a line of this type?
        bne.s   3f
        cmpi.b  #':', 1(%a0)
        bne.s   3f
        addq.l  #2, %a0
        lea     dev_name(%a6), %a1
        moveq   #14, %d1
2:      move.b  (%a0)+, %d0
        beq.s   4f
        cmpi.b  #':', %d0
        beq.s   4f
        move.b  %d0, (%a1)+
        dbra    %d1, 2b
4:      clr.b   (%a1)
        moveq   #0, %d0
        rts
3:      move.b  (%a0)+, %d1             | on to the next line
        beq.s   5f
        cmpi.b  #13, %d1
        bne.s   3b
        bra.s   1b
5:      moveq   #-1, %d0
        rts

| Z set when the d1 bytes from a0 all equal d2; a0 advances past them
check_fill:
        subq.l  #1, %d1
1:      cmp.b   (%a0)+, %d2
        bne.s   2f
        dbra    %d1, 1b
        moveq   #0, %d0
2:      rts

main_name:      .asciz  "cdi_brimble"
nvr_csd:        .asciz  "/nvr/csd"
line_event:     .asciz  "line_event"
disc_file:      .asciz  "hello.txt"
hello:          .ascii  "HELLO CDI WORLD!"
nvr_test:       .asciz  "/nvr/test"
nvr_results:    .asciz  "/nvr/results"
child_module:   .asciz  "child"
play_file:      .asciz  "/cd/play.rtf"
        .even
save_text:      .ascii  "SAVE"
| field control words 1 to 7: plane A never transparent, black backdrop, full weight, CLUT 0-3
fct_words:      .long   0xc1000008, 0xd8000000, 0xdb00003f
                .long   0x80ff0000, 0x8100ff00, 0x820000ff, 0x83808080
        module_tables
        .even
mod_end:
