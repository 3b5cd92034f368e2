; MEM.COM: what DOS keeps of each program. Walks the chain of memory control
; blocks and writes to MCBS.BIN the 16-byte header of every block that holds
; a program (its owner is the block itself: the program segment prefix
; follows the header), and the whole of each block named VELMO to VELMO0.BIN,
; VELMO1.BIN, ... in the order of the chain, upper memory blocks included.
bits 16
org 100h
        mov ax, 5803h                   ; upper memory linked into the chain,
        mov bx, 1                       ; where a DOS that has it can link it
        int 21h
        mov ah, 52h
        int 21h
        mov ax, [es:bx - 2]
        mov [block], ax
        mov dx, headers_name
        call create
        mov [headers], ax
.next:
        mov es, [block]
        mov ax, es
        inc ax
        cmp [es:1], ax                  ; owned by the program that follows it
        jne .skip
        push ds
        push es
        pop ds
        xor dx, dx
        mov cx, 16
        mov bx, [cs:headers]
        mov ah, 40h
        int 21h
        pop ds
        jc fail
        cmp dword [es:8], 'VELM'
        jne .skip
        cmp byte [es:12], 'O'
        jne .skip
        call dump_block
.skip:
        mov es, [block]
        cmp byte [es:0], 'Z'
        je .done
        mov ax, [es:3]
        add ax, [block]
        inc ax
        mov [block], ax
        jmp .next
.done:
        mov bx, [headers]
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h

; The block at [block] + 1, [es:3] paragraphs, in pieces of 2,048 paragraphs.
dump_block:
        mov dx, dump_name
        call create
        mov bx, ax
        inc byte [dump_name + 5]
        mov si, [es:3]
        mov di, es
        inc di
.piece:
        or si, si
        jz .close
        mov cx, si
        cmp cx, 2048
        jbe .last
        mov cx, 2048
.last:
        sub si, cx
        push cx
        shl cx, 4                       ; 2,048 paragraphs are 32 KiB
        push ds
        mov ds, di
        xor dx, dx
        mov ah, 40h
        int 21h
        pop ds
        pop cx
        jc fail
        add di, cx
        jmp .piece
.close:
        mov ah, 3Eh
        int 21h
        ret

create:
        xor cx, cx
        mov ah, 3Ch
        int 21h
        jc fail
        ret

fail:   mov ax, 4C01h
        int 21h

block:        dw 0
headers:      dw 0
headers_name: db "MCBS.BIN", 0
dump_name:    db "VELMO0.BIN", 0
