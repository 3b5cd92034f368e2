; CLOCK.COM: pins DOS's date and time (31 December 1999, 23:58:00) for a run
; whose screens and files must not depend on the day. DOSBox 0.74 ignores
; DOS's set-time call and counts the time from the BIOS timer ticks, so the
; ticks are set too.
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
        mov ah, 01h
        mov cx, 0017h                   ; 1,570,856 ticks: 23:58:00.04
        mov dx, 0F828h
        int 1Ah
        mov ax, 4C00h
        int 21h
