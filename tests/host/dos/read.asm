; READ.COM: reads keys through the keyboard interrupt until Ctrl-Z, echoing the
; printable ones and an @ for a key without an ASCII code: a program waiting
; for keys, for a pop-up to open over.
bits 16
org 100h
.next:  xor ah, ah
        int 16h
        cmp al, 1Ah
        je .end
        or al, al
        jne .print
        mov al, '@'
.print: cmp al, ' '
        jb .next
        mov dl, al
        mov ah, 02h
        int 21h
        jmp .next
.end:   mov ax, 4C00h
        int 21h
