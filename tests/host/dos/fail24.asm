; FAIL24.COM N [2]: a test driver resident in interrupt 21h that makes the
; next N file creations (function 3Ch) meet a disk that is not ready: it calls
; the critical-error handler (interrupt 24h) as DOS does, for drive C, and
; goes on with the call when the handler answers Retry; any other answer fails
; it (carry set, error 83: failed through interrupt 24h). With 2 the DOS below
; is DOS 2.10: function 30h answers so, the failure allows no Fail, and an
; answer that DOS 2.x does not know (Fail, 3) or Abort, which would end the
; program that the pop-up interrupted, stops the machine there.
bits 16
org 100h
        jmp install

previous: dd 0
failures: db 0
dos2:     db 0

hook:
        cmp ah, 30h
        je .version
        cmp ah, 3Ch
        jne .pass
        cmp byte [cs:failures], 0
        je .pass
        dec byte [cs:failures]
        push ax
        push di
        mov ax, 3802h                   ; a write on drive C; Retry and Fail allowed
        cmp byte [cs:dos2], 0
        je .raise
        and ah, 07h                     ; DOS 2.x has no bits for the answers allowed
.raise: mov di, 0002h                   ; drive not ready
        int 24h
        cmp byte [cs:dos2], 0
        je .answered
        cmp al, 1
        ja $                            ; DOS 2.x would not go on as the pop-up means
.answered:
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
.version:
        cmp byte [cs:dos2], 0
        je .pass
        mov ax, 0A02h                   ; 2.10
        iret
.pass:  jmp far [cs:previous]

install:
        mov al, [82h]
        sub al, '0'
        mov [failures], al
        cmp byte [80h], 4               ; the tail " N 2"
        jb .hook
        cmp byte [84h], '2'
        jne .hook
        mov byte [dos2], 1
.hook:  mov ax, 3521h
        int 21h
        mov [previous], bx
        mov [previous + 2], es
        mov dx, hook
        mov ax, 2521h
        int 21h
        mov dx, (install - $$ + 100h + 15) / 16
        mov ax, 3100h
        int 21h
