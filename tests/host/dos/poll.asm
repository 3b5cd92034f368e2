; POLL.COM: asks the keyboard interrupt whether a key is waiting (function
; 01h) until one is, then reads it (00h), until Ctrl-Z; echoes the printable
; keys and an @ for a key without an ASCII code, and a ! for each poll that
; saw a key waiting which the read then did not return: a program that polls.
bits 16
org 100h
.poll:  mov ah, 01h
        int 16h
        jz .poll
        mov [seen], ax
        xor ah, ah
        int 16h
        cmp ax, [seen]
        je .same
        push ax
        mov dl, '!'
        mov ah, 02h
        int 21h
        pop ax
.same:  cmp al, 1Ah
        je .end
        or al, al
        jne .print
        mov al, '@'
.print: cmp al, ' '
        jb .poll
        mov dl, al
        mov ah, 02h
        int 21h
        jmp .poll
.end:   mov ax, 4C00h
        int 21h
seen:   dw 0
