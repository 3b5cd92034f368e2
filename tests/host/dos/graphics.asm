; GRAPHICS.COM [M]: a program on a graphics screen. Sets BIOS mode M (one
; digit; 4 by default: 320x200 in four colours), the other palette and a
; cursor position, draws a picture over all 16 KiB of display memory, writes the BIOS video data (0040:0049 to
; 0040:0066) and display memory to BEFORE.BIN, reads one key, writes them
; again to AFTER.BIN with the key word after them, and goes back to text mode.
bits 16
org 100h
        mov al, 4
        cmp byte [80h], 2               ; the command tail: a blank and a digit
        jb .mode
        mov al, [82h]
        sub al, '0'
.mode:  xor ah, ah
        int 10h
        mov ax, 0B01h                   ; palette 1
        mov bx, 0101h
        int 10h
        mov ah, 02h
        xor bh, bh
        mov dx, 0507h                   ; row 5, column 7
        int 10h
        mov ax, 0B800h
        mov es, ax
        xor di, di
.draw:  mov ax, di                      ; every byte its own: low byte x 7 + high byte
        mov bl, 7
        mul bl
        mov bx, di
        add al, bh
        stosb
        cmp di, 4000h
        jb .draw
        mov dx, before_name
        call write_state
        xor ah, ah
        int 16h
        mov [key], ax
        mov dx, after_name
        call write_state
        mov ax, 0003h
        int 10h
        mov ax, 4C00h
        int 21h

; The file named at DS:DX: the BIOS video data, display memory, the key word.
write_state:
        xor cx, cx
        mov ah, 3Ch
        int 21h
        jc fail
        mov bx, ax
        push ds
        mov ax, 40h
        mov ds, ax
        mov dx, 49h
        mov cx, 30
        mov ah, 40h
        int 21h
        mov ax, 0B800h
        mov ds, ax
        xor dx, dx
        mov cx, 4000h
        mov ah, 40h
        int 21h
        pop ds
        mov dx, key
        mov cx, 2
        mov ah, 40h
        int 21h
        mov ah, 3Eh
        int 21h
        ret

fail:   mov ax, 4C01h
        int 21h

key:         dw 0
before_name: db "BEFORE.BIN", 0
after_name:  db "AFTER.BIN", 0
