| A forked child: checks its initialised data, then exits with status 7.
        .include "os9.inc"
        module_header child_name, child_entry, 0x100, 0x400
child_entry:
        moveq   #9, %d1
        cmpi.l  #0x5a5a5a5a, -0x8000(%a6)
        bne.s   1f
        moveq   #7, %d1
1:      os9     F_Exit
child_name:
        .asciz  "child"
        module_tables
        .even
mod_end:
