; DUMP.COM: writes the snapshots that KEYS.COM took to SNAPS.BIN, 4,000 bytes each.
bits 16
org 100h
        mov ah, 0F0h
        int 16h
        cmp ax, 5AFEh
        jne .fail
        mov [driver], bx
        mov [area], dx
        mov ax, 4000
        mul cx
        mov [bytes], ax
        mov dx, file_name
        xor cx, cx
        mov ah, 3Ch
        int 21h
        jc .fail
        mov bx, ax
        mov cx, [bytes]
        mov dx, [area]
        mov ds, [driver]
        mov ah, 40h
        int 21h
        jc .fail
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
.fail:  mov ax, 4C01h
        int 21h
file_name: db "SNAPS.BIN", 0
driver:    dw 0
area:      dw 0
bytes:     dw 0
