| Insertion sort of 4,096 pseudo-random signed words, 8 times with fresh data: about
| 240 million instructions. Exits with status 0 when the last sort left the words in order.
        .equ    BUF, 0x300000
        .equ    COUNT, 4096
        .text
start:
        move.l  #0x2545F491,d5          | xorshift32 state
        moveq   #8,d6                   | passes
pass:
        lea     BUF,a0
        move.w  #COUNT-1,d7
fill:
        move.l  d5,d1
        moveq   #13,d2
        lsl.l   d2,d1
        eor.l   d1,d5
        move.l  d5,d1
        moveq   #17,d2
        lsr.l   d2,d1
        eor.l   d1,d5
        move.l  d5,d1
        lsl.l   #5,d1
        eor.l   d1,d5
        move.w  d5,(a0)+
        dbra    d7,fill

        lea     BUF,a1                  | the first word
        lea     BUF+2,a2                | the next word to insert
        move.w  #COUNT-2,d7
outer:
        move.w  (a2)+,d0                | key
        lea     -2(a2),a3               | the hole
inner:
        cmpa.l  a1,a3
        beq.s   place
        move.w  -2(a3),d1
        cmp.w   d0,d1
        ble.s   place
        move.w  d1,(a3)
        subq.l  #2,a3
        bra.s   inner
place:
        move.w  d0,(a3)
        dbra    d7,outer
        subq.l  #1,d6
        bne.s   pass

        | D1 = the number of neighbours out of order.
        lea     BUF,a0
        moveq   #0,d1
        move.w  #COUNT-2,d7
check:
        move.w  (a0)+,d0
        cmp.w   (a0),d0
        ble.s   1f
        addq.l  #1,d1
1:      dbra    d7,check
        trap    #0
        .word   6                       | F$Exit
