; DOS1.COM [S|K]: a test driver resident in interrupt 21h that makes the DOS
; below answer function 30h as DOS 1.x does, with major version 0, and passes
; every other call on; with K it also refuses function 31h (keep resident),
; which came with DOS 2.0, and returns from it. With S its handler also begins as DOS 1.x's does: it
; stores the caller's SP and SS in two words of its own code and returns on
; the stack that those words name when the call is done, so that a program
; calling DOS from inside a DOS call (a pop-up inside a key read) must put
; the words back before that call returns. Without S the handler starts in a
; way that does not give the words away, as DOSBox's own does. DOSBox's
; shell starts programs through function 4Bh, which DOS 1.x did not have and
; which returns on the stack it saved itself: that call is passed on as it is.
bits 16
org 100h
        jmp install

previous: dd 0

saving_hook:
        cmp ah, 4Bh
        je pass
        mov [cs:saved_sp], sp
        mov [cs:saved_ss], ss
        cmp ah, 30h
        je version
        pushf
        call far [cs:previous]
        cli
        mov ss, [cs:saved_ss]
        mov sp, [cs:saved_sp]
        sti
        retf 2                          ; the flags as DOS left them

version:
        xor ax, ax
        iret

saved_sp: dw 0
saved_ss: dw 0

plain_hook:
        cmp ah, 30h
        je version
        cmp ah, 31h
        jne pass
        cmp byte [cs:refuse_keep], 0
        je pass
        xor al, al
        iret
pass:   jmp far [cs:previous]

refuse_keep: db 0

install:
        mov ax, 3521h
        int 21h
        mov [previous], bx
        mov [previous + 2], es
        mov dx, plain_hook
        cmp byte [82h], 'K'
        jne .saving
        mov byte [refuse_keep], 1
.saving:
        cmp byte [82h], 'S'
        jne .hook
        mov dx, saving_hook
.hook:  mov ax, 2521h
        int 21h
        mov dx, (install - $$ + 100h + 15) / 16
        mov ax, 3100h
        pushf                           ; past its own hook
        call far [previous]
