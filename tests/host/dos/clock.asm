; CLOCK.COM: pins DOS's date and time (31 December 1999, 23:58:00) for a run
; whose screens and files must not depend on the day.
bits 16
org 100h
        mov ah, 2Bh
        mov cx, 1999
        mov dx, 0C1Fh
        int 21h
        mov ah, 2Dh
        mov cx, 173Ah
        xor dx, dx
        int 21h
        mov ax, 4C00h
        int 21h
