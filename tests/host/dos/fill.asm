; FILL.COM: stays resident over all the conventional memory DOS gave it but
; 64 KiB, so that the largest free block left is that 64 KiB, or an upper
; memory block if one is larger.
bits 16
org 100h
LEFT equ 1000h                          ; paragraphs left free
        mov dx, [2]                     ; the segment after this program's block
        mov ax, cs
        sub dx, ax
        sub dx, LEFT
        mov ax, 3100h
        int 21h
