| Guest snippets for the interpreter tests, linked at 0x200000 (outside the recompiled
| range). Each is entered with a return address on the stack and ends with RTS unless
| noted; the tests find the labels in the symbol list.
        .text

| Byte steps on A7 keep the stack even; on other address registers they are one byte.
a7_bytes:
        move.b  d0,-(a7)
        move.b  d0,-(a0)
        move.b  (a7)+,d1
        movea.w d2,a1
        rts

| A BSR to interpreted code runs the callee in the same loop.
bsr_local:
        moveq   #3,d0
        bsr.s   bsr_local_add
        addq.l  #1,d0
        rts
bsr_local_add:
        add.l   d0,d0
        rts

| DBcc loop: d1 counts the passes, d0 is the loop count.
dbcc_loop:
        moveq   #0,d1
dbcc_head:
        addq.l  #1,d1
        dbra    d0,dbcc_head
        rts

| Bcc loop: counts d0 down to zero.
bcc_loop:
        subq.l  #1,d0
bcc_head:
        addq.l  #1,d1
        subq.l  #1,d0
        bne.s   bcc_head
        rts

| Only forward branches.
forward_only:
        bra.s   1f
        nop
1:      bra.w   2f
        nop
2:      tst.l   d0
        bne.s   3f
        nop
3:      rts

| A loop closed by an absolute JMP (no deadline stop) and one closed by a PC-relative JMP.
jmp_abs_loop:
        subq.l  #1,d0
        beq.s   1f
        jmp     (jmp_abs_loop).l
1:      rts
jmp_pc_loop:
        subq.l  #1,d0
        beq.s   1f
        jmp     jmp_pc_loop(pc)
1:      rts

| TRAP #0 with a code word; the tests' stand-in kernel may redirect it.
trap_call:
        moveq   #1,d0
        trap    #0
        .word   0x0123
trap_after:
        moveq   #2,d0
        rts

| A system call during which the stand-in kernel interprets nested_body.
trap_nested:
        moveq   #0,d3
        trap    #0
        .word   0x0200
        addq.l  #1,d3
        rts
nested_body:
        move.l  #100,d3
        moveq   #4,d4
1:      addq.l  #1,d3
        dbra    d4,1b
        rts

| Calls into the recompiled range (the address comes in A0), then goes on here.
jsr_recompiled:
        jsr     (a0)
        addq.l  #1,d0
        rts

| A jump into the recompiled range hands the pc over without executing it.
jmp_recompiled:
        moveq   #7,d0
        jmp     (a0)

| Called from a recompiled routine: adds 3 to d0.
add_three:
        addq.l  #3,d0
        rts

| Calls an interpreted routine through a register (sprite capture test).
jsr_interpreted:
        lea     add_three(pc),a0
        jsr     (a0)
        addq.l  #1,d0
        rts

| Instructions that stop the program.
trapv_insn:
        trapv
        moveq   #5,d0
        rts
illegal_insn:
        illegal
chk_insn:
        chk     d1,d0
        rts
divu_zero:
        divu    d1,d0
        rts
divs_zero:
        divs    d1,d0
        rts
rte_insn:
        rte
aline_insn:
        .word   0xa123
trap1_insn:
        trap    #1
muls_long:
        .word   0x4c01, 0x0800
