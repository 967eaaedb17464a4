| The synthetic game program: exercises the kernel and the devices the way the game does,
| sets one bit of `passed` per check, writes the bits to the NVRAM file "results" and exits
| with status 100 when every check passed, else 10 + the number of the first failed check.
        .include "os9.inc"
        .set NCHECKS, 7
        .set ALL_PASSED, (1 << NCHECKS) - 1
        | statics, relative to A6 (data + 0x8000)
        .set passed,    -0x8000 + 0x10
        .set last_sig,  -0x8000 + 0x14
        .set sig_count, -0x8000 + 0x18
        .set path,      -0x8000 + 0x1c
        .set buffer,    -0x8000 + 0x100

        module_header main_name, main_entry, 0x1000, 0x1000

        .macro pass bit
        bset    #\bit, passed+3(%a6)
        .endm

main_entry:
        clr.l   passed(%a6)

| 0: the CSD through "/nvr" reads as a non-empty file
        lea     nvr_csd(%pc), %a0
        moveq   #1, %d0
        os9     I_Open
        bcs.s   1f
        move.w  %d0, path(%a6)
        lea     buffer(%a6), %a0
        move.l  #256, %d1
        os9     I_Read
        bcs.s   1f
        tst.l   %d1
        beq.s   1f
        move.w  path(%a6), %d0
        os9     I_Close
        pass    0
1:

| 1: a wait on "line_event" returns at the next video field's pulse
        lea     line_event(%pc), %a0
        moveq   #0, %d1
        os9     F_Event
        bcs.s   1f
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

| the intercept handler: remembers the signal and counts it
handler:
        move.l  %d1, last_sig(%a6)
        addq.l  #1, sig_count(%a6)
        os9     F_RTE

main_name:      .asciz  "cdi_brimble"
nvr_csd:        .asciz  "/nvr/csd"
line_event:     .asciz  "line_event"
disc_file:      .asciz  "hello.txt"
hello:          .ascii  "HELLO CDI WORLD!"
nvr_test:       .asciz  "/nvr/test"
nvr_results:    .asciz  "/nvr/results"
child_module:   .asciz  "child"
        .even
save_text:      .ascii  "SAVE"
        module_tables
        .even
mod_end:
