| The opening block that the opening stream loads: laid out as a module image (the long at
| +48 is the body's offset, the body's second long the routine's offset). Its routine, with
| D0 = game_context, sets up what a stage start takes from the disc: the player's code block,
| the font, the stage palette, the first player's record, plane A's codings word and the display
| interrupt.
        .set I_SetStt, 0x8e
        .set CTX_VIDEO_PATH, 0
        .set CTX_PALETTE, 160
        .set CTX_LCT_A, 98
        .set CTX_LCT_B, 102
        .set CTX_PLAYER_BLOCK, 552
        .set CTX_FONT, 572
        .set CTX_RECORD0, 1958
        .set FONT_LINE, 464
        .set GLYPHS, 49
        .set GLYPH_W, 8
        .set FRAMES, 64
        .set FRAME_COLOUR, 16

        .text
block:
        .fill   48, 1, 0
        .long   body - block
body:   .long   0
        .long   routine - block
| The first player's record: stage, level, lives, and the highest stage reached with its
| level. At a fixed place in the block, so that a run can start on another stage.
first_player:
        .word   1, 0, 3, 1, 0

routine:
        movem.l %d0-%d7/%a0-%a6,-(%a7)
        movea.l %d0,%a4
| The player's code block, copied whole.
        lea     player(%pc),%a0
        movea.l CTX_PLAYER_BLOCK(%a4),%a1
        move.w  #(player_end - player) / 2 - 1,%d7
1:      move.w  (%a0)+,(%a1)+
        dbra    %d7,1b
| The font: 7 lines of 464 bytes; glyph i (character 65 + i) is 8 columns of colour 65 + i.
        movea.l CTX_FONT(%a4),%a1
        moveq   #6,%d6
2:      moveq   #0,%d5
3:      move.w  %d5,%d0
        lsr.w   #3,%d0
        cmpi.w  #GLYPHS - 1,%d0
        bcs.s   4f
        moveq   #-65,%d0
4:      addi.w  #65,%d0
        move.b  %d0,(%a1)+
        addq.w  #1,%d5
        cmpi.w  #FONT_LINE,%d5
        bcs.s   3b
        dbra    %d6,2b
        clr.w   (%a1)+
| The stage palette: entry i is (2i, 255 - 2i, 37i), one colour per entry.
        lea     CTX_PALETTE(%a4),%a1
        moveq   #0,%d5
5:      move.w  %d5,%d0
        add.w   %d0,%d0
        move.b  %d0,(%a1)+
        not.b   %d0
        move.b  %d0,(%a1)+
        move.w  %d5,%d0
        mulu.w  #37,%d0
        move.b  %d0,(%a1)+
        addq.w  #1,%d5
        cmpi.w  #128,%d5
        bcs.s   5b
| The first player, from its table.
        lea     first_player(%pc),%a0
        lea     CTX_RECORD0(%a4),%a1
        move.w  (%a0)+,(%a1)
        move.w  (%a0)+,2(%a1)
        move.w  (%a0)+,4(%a1)
        move.w  (%a0)+,18(%a1)
        move.w  (%a0)+,20(%a1)
| Plane A's line 2, column 6: the codings word.
        move.l  CTX_LCT_A(%a4),%d3
        moveq   #2,%d4
        moveq   #6,%d5
        move.l  #0xC0081313,%d6
        bsr.s   write_line
| Plane B's first line raises the display interrupt once a field: the display signals
| that the game asks for count these.
        move.l  CTX_LCT_B(%a4),%d3
        moveq   #0,%d4
        moveq   #0,%d5
        move.l  #0x60000000,%d6
        bsr.s   write_line
        movem.l (%a7)+,%d0-%d7/%a0-%a6
        rts

| DC_WrLI on the video path: table D3, line D4, column D5, word D6.
write_line:
        move.l  CTX_VIDEO_PATH(%a4),%d0
        move.w  #0x56,%d1
        moveq   #10,%d2
        trap    #0
        .word   I_SetStt
        rts

| The player's code block: routine 0 fills the player object's frame table (+4) with the
| frame routines; frame f draws a 32 x 30 block of colour 16 + f at D0 in a picture of
| 384-byte lines and keeps every register.
        .balign 2
player:
        .fill   48, 1, 0
        .long   ptable - player
ptable: .long   0
        .long   pinit - player
pinit:
        movem.l %d7/%a0-%a1,-(%a7)
        movea.l %d0,%a0
        addq.l  #4,%a0
        lea     frame0(%pc),%a1
        moveq   #FRAMES - 1,%d7
6:      move.l  %a1,(%a0)+
        lea     10(%a1),%a1
        dbra    %d7,6b
        movem.l (%a7)+,%d7/%a0-%a1
        rts
frame0:
        .irp    f, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,59,60,61,62,63
        movem.l %d1-%d3/%a0,-(%a7)
        moveq   #FRAME_COLOUR + \f,%d1
        bra.w   draw
        .endr
draw:
        movea.l %d0,%a0
        moveq   #29,%d2
7:      moveq   #31,%d3
8:      move.b  %d1,(%a0)+
        dbra    %d3,8b
        lea     384 - 32(%a0),%a0
        dbra    %d2,7b
        movem.l (%a7)+,%d1-%d3/%a0
        rts
        .balign 2
player_end:
