; PRINTER.COM: a printer for the tests, resident in the printer interrupt
; (17h), that keeps every byte printed in its memory; and, in front of DOS,
; DOS's printer output (interrupt 21h function 05h) as DOS carries it out: the
; byte goes to the printer through interrupt 17h, and a printer that reports a
; failure is put to the critical-error handler (interrupt 24h) as a character
; device's error, the call repeated for as long as the handler answers Retry.
; DOSBox 0.74 has no function 05h of its own (it ends the emulator), and its
; printer interrupt only ever reports a time-out.
;
;   PRINTER.COM [N P|O]  installs it; with N, the printer refuses the Nth byte
;                        it is given, once: out of paper (P) or off line (O)
;   PRINTER.COM D        writes what the resident copy printed to PRINTED.BIN
bits 16
org 100h

BUFFER_BYTES  equ 16384
QUERY         equ 0F0h          ; AH on interrupt 17h: where are the bytes?
STATUS_READY  equ 90h           ; not busy, selected
PAPER_OUT     equ 20h
TIME_OUT      equ 01h
OUT_OF_PAPER  equ 9             ; the critical-error codes DOS gives a printer
NOT_READY     equ 2

        jmp start

previous_17: dd 0
previous_21: dd 0
attempts:    dw 0
refuse_at:   dw 0               ; 0: never
refusal:     db 0               ; the status the refused byte gets
count:       dw 0

; The header of the device the critical-error handler is told of (BP:SI).
device_header:
        dd -1
        dw 8000h                ; a character device
        dw 0, 0
        db "PRN     "

printer_hook:
        cmp ah, 00h
        je .print
        cmp ah, 01h
        je .ready
        cmp ah, 02h
        je .ready
        cmp ah, QUERY
        je .query
        jmp far [cs:previous_17]
.print: inc word [cs:attempts]
        push ax
        mov ax, [cs:attempts]
        cmp ax, [cs:refuse_at]
        pop ax
        jne .keep
        mov word [cs:refuse_at], 0
        mov ah, [cs:refusal]
        iret
.keep:  push bx
        mov bx, [cs:count]
        cmp bx, BUFFER_BYTES
        jae .full
        mov [cs:buffer + bx], al
        inc word [cs:count]
.full:  pop bx
.ready: mov ah, STATUS_READY
        iret
.query: mov ax, 5AFEh
        mov bx, cs
        mov cx, [cs:count]
        mov dx, buffer
        iret

dos_hook:
        cmp ah, 05h
        je .print
        jmp far [cs:previous_21]
.print: push ax
        push dx
        push di
        push si
        push bp
.again: mov al, dl
        mov ah, 00h
        xor dx, dx
        int 17h
        test ah, PAPER_OUT | 08h | TIME_OUT
        jz .done
        mov di, OUT_OF_PAPER
        test ah, PAPER_OUT
        jnz .error
        mov di, NOT_READY
.error: mov ax, 0B900h          ; a character device, a write; Retry, Fail and Ignore allowed
        mov bp, cs
        mov si, device_header
        int 24h
        cmp al, 1
        jne .done               ; Ignore or Fail: the byte is dropped
        mov bp, sp
        mov dx, [bp + 6]
        jmp .again
.done:  pop bp
        pop si
        pop di
        pop dx
        pop ax
        iret

buffer:

start:
        mov si, 81h
        call skip_blanks
        mov al, [si]
        or al, 20h
        cmp al, 'd'
        je dump
        call read_number
        mov [refuse_at], ax
        call skip_blanks
        mov byte [refusal], PAPER_OUT | 08h | TIME_OUT
        mov al, [si]
        or al, 20h
        cmp al, 'o'
        jne .hook
        mov byte [refusal], 08h | TIME_OUT
.hook:  mov ax, 3517h
        int 21h
        mov [previous_17], bx
        mov [previous_17 + 2], es
        mov ax, 3521h
        int 21h
        mov [previous_21], bx
        mov [previous_21 + 2], es
        mov dx, printer_hook
        mov ax, 2517h
        int 21h
        mov dx, dos_hook
        mov ax, 2521h
        int 21h
        mov dx, (buffer - $$ + 100h + BUFFER_BYTES + 15) / 16
        mov ax, 3100h
        int 21h

dump:
        mov ah, QUERY
        int 17h
        cmp ax, 5AFEh
        jne .fail
        push bx
        push cx
        push dx
        mov dx, file_name
        xor cx, cx
        mov ah, 3Ch
        int 21h
        pop dx
        pop cx
        pop ds
        jc .fail
        mov bx, ax
        mov ah, 40h
        int 21h
        jc .fail
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
.fail:  mov ax, 4C01h
        int 21h

skip_blanks:
        cmp byte [si], ' '
        jne .done
        inc si
        jmp skip_blanks
.done:  ret

; A decimal number at SI (0 when there is none), SI left behind it.
read_number:
        xor ax, ax
.next:  mov bl, [si]
        sub bl, '0'
        cmp bl, 9
        ja .done
        mov cx, 10
        mul cx
        xor bh, bh
        add ax, bx
        inc si
        jmp .next
.done:  ret

file_name: db "PRINTED.BIN", 0
