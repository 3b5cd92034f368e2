; DTA.COM: sets a disk transfer address of its own, waits for a key through
; DOS (function 08h, so that a pop-up opened meanwhile runs inside a DOS
; call), and then tells whether the transfer address is still its own:
; "DTA kept" or "DTA moved".
bits 16
org 100h
        mov dx, area
        mov ah, 1Ah
        int 21h
        mov ah, 08h
        int 21h
        mov ah, 2Fh
        int 21h
        mov dx, moved
        cmp bx, area
        jne .print
        mov ax, es
        mov cx, cs
        cmp ax, cx
        jne .print
        mov dx, kept
.print: mov ah, 09h
        int 21h
        mov ax, 4C00h
        int 21h

kept:   db "DTA kept", 13, 10, "$"
moved:  db "DTA moved", 13, 10, "$"
area:   times 128 db 0
