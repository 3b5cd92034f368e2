; SNAP.COM NAME: writes the 80x25 text page (characters and attributes, 4,000
; bytes) from video memory to the file NAME, so that what the BIOS wrote can be
; read on the host.
bits 16
org 100h
        mov si, 81h
        xor bx, bx
        mov bl, [80h]
        mov byte [81h + bx], 0
.skip:  cmp byte [si], ' '
        jne .name
        inc si
        jmp .skip
.name:  mov dx, si
        mov ah, 3Ch
        xor cx, cx
        int 21h
        jc .fail
        mov bx, ax
        push ds
        mov ax, 0B800h
        mov ds, ax
        xor dx, dx
        mov cx, 4000
        mov ah, 40h
        int 21h
        pop ds
        jc .fail
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
.fail:  mov ax, 4C01h
        int 21h
