; DOS1.COM [S|K|F]: a test driver resident in interrupt 21h that makes the
; DOS below answer function 30h as DOS 1.x does, with major version 0, and
; passes every other call on; with K it also refuses function 31h (keep
; resident), which came with DOS 2.0, and returns from it. With F the first
; file control block create (16h) meets a drive that is not ready, through
; interrupt 24h as DOS 1.x raises it: answered Retry (1) the create goes on,
; Ignore (0) fails it; any other answer would have DOS 1.x end the program
; in the middle of its call, and the driver stops the machine there. With S its handler also begins as DOS 1.x's does: it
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
        cmp ah, 16h
        je create
        cmp ah, 31h
        jne pass
        cmp byte [cs:refuse_keep], 0
        je pass
        xor al, al
        iret
pass:   jmp far [cs:previous]

refuse_keep: db 0
fail_create: db 0

create: cmp byte [cs:fail_create], 0
        je pass
        mov byte [cs:fail_create], 0
        push ax
        push di
        mov ax, 0102h                   ; a write on drive C
        mov di, 0002h                   ; drive not ready
        int 24h
        mov [cs:answer], al
        pop di
        pop ax
        cmp byte [cs:answer], 1
        je pass
        cmp byte [cs:answer], 0
        jne $                           ; DOS 1.x would end the program here
        mov al, 0FFh
        iret

answer: db 0

install:
        mov ax, 3521h
        int 21h
        mov [previous], bx
        mov [previous + 2], es
        mov dx, plain_hook
        cmp byte [82h], 'K'
        jne .failing
        mov byte [refuse_keep], 1
.failing:
        cmp byte [82h], 'F'
        jne .saving
        mov byte [fail_create], 1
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
