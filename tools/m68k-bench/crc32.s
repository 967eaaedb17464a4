| Bitwise CRC-32 (reflected, polynomial 0xEDB88320) over 64 KiB of pseudo-random bytes,
| 100 times over: about 216 million instructions. Exits with the last CRC in D0.
        .equ    BUF, 0x300000
        .text
start:
        move.l  #0x2545F491,d5          | xorshift32 state
        lea     BUF,a0
        move.w  #0x4000-1,d7            | 16384 longs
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
        move.l  d5,(a0)+
        dbra    d7,fill

        moveq   #100,d6                 | passes
        move.l  #0xEDB88320,d3
pass:
        lea     BUF,a0
        moveq   #-1,d0
        move.w  #0xFFFF,d7              | 65536 bytes
byte:
        move.b  (a0)+,d1
        eor.b   d1,d0
        moveq   #7,d2
bit:
        lsr.l   #1,d0
        bcc.s   1f
        eor.l   d3,d0
1:      dbra    d2,bit
        dbra    d7,byte
        not.l   d0
        subq.l  #1,d6
        bne.s   pass

        moveq   #0,d1
        trap    #0
        .word   6                       | F$Exit
