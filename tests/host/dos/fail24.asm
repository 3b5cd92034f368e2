; FAIL24.COM N: a test driver resident in interrupt 21h that makes the next N
; file creations (function 3Ch) meet a disk that is not ready: it calls the
; critical-error handler (interrupt 24h) as DOS does, for drive C, and goes on
; with the call when the handler answers Retry; any other answer fails it
; (carry set, error 83: failed through interrupt 24h).
bits 16
org 100h
        jmp install

previous: dd 0
failures: db 0

hook:
        cmp ah, 3Ch
        jne .pass
        cmp byte [cs:failures], 0
        je .pass
        dec byte [cs:failures]
        push ax
        push di
        mov ax, 3802h                   ; a write on drive C; Retry and Fail allowed
        mov di, 0002h                   ; drive not ready
        int 24h
        cmp al, 1
        pop di
        pop ax
        je .pass
        push bp
        mov bp, sp
        or word [bp + 6], 1             ; carry set
        pop bp
        mov ax, 83
        iret
.pass:  jmp far [cs:previous]

install:
        mov al, [82h]
        sub al, '0'
        mov [failures], al
        mov ax, 3521h
        int 21h
        mov [previous], bx
        mov [previous + 2], es
        mov dx, hook
        mov ax, 2521h
        int 21h
        mov dx, (install - $$ + 100h + 15) / 16
        mov ax, 3100h
        int 21h
