; STUFF.COM: a test driver in the keyboard interrupt that types its script
; through the BIOS keyboard buffer. Whenever a program asks the keyboard
; interrupt for a key or whether one is waiting (functions 00h, 01h, 10h,
; 11h) and the BIOS buffer is empty, it puts the script's next key there with
; function 05h and passes the call on: every key then travels the way a typed
; one does, out of the BIOS buffer, through every handler in the chain. The
; script is STUFF.BIN, key words (scan code x 256 + ASCII); the word FFFFh
; takes a snapshot of the text page when the keys before it are used up and
; a program asks again. DUMP.COM writes the snapshots out, as for KEYS.COM.
; Installed before velmo it sits behind it, after velmo in front of it. In
; front, a read that velmo answers by waiting for the next key (after a
; pop-up) asks no further: while a key call is under way and the buffer is
; empty, the timer tick (interrupt 1Ch) types the next key, as a keyboard
; would; snapshots still wait for an ask.
bits 16
org 100h

MAX_WORDS     equ 512
MAX_SNAPSHOTS equ 8
SNAPSHOT_MARK equ 0FFFFh
QUERY         equ 0F0h          ; AH: DUMP.COM asks where the snapshots are
BIOS_DATA     equ 40h
BUFFER_HEAD   equ 1Ah
BUFFER_TAIL   equ 1Ch

        jmp install

previous:   dd 0
previous_1c: dd 0
waiting:    db 0                ; key calls under way below this driver
position:   dw 0
count:      dw 0
snapshots:  dw 0
feeding:    db 0                ; our own call of function 05h is on its way

hook:
        cmp ah, QUERY
        je .query
        cmp ah, 00h
        je .key_call
        cmp ah, 01h
        je .key_call
        cmp ah, 10h
        je .key_call
        cmp ah, 11h
        je .key_call
.pass:  jmp far [cs:previous]
.key_call:
        cmp byte [cs:feeding], 0
        jne .pass
        mov byte [cs:feeding], 1
        call feed
        mov byte [cs:feeding], 0
        inc byte [cs:waiting]
        pushf
        call far [cs:previous]
        pushf
        dec byte [cs:waiting]
        popf
        push bp                         ; the handler's zero flag to the caller
        mov bp, sp
        push ax
        pushf
        pop ax
        and ax, 40h
        and word [bp + 6], ~40h
        or [bp + 6], ax
        pop ax
        pop bp
        iret

.query: mov ax, 5AFEh
        mov bx, cs
        mov cx, [cs:snapshots]
        mov dx, snapshot_area
        iret

; A snapshot waits for a program's own ask: while velmo runs a pop-up inside
; a key call, the tick must not take it before the list is shown.
tick:
        cmp byte [cs:waiting], 0
        je .chain
        cmp byte [cs:feeding], 0
        jne .chain
        push bx
        mov bx, [cs:position]
        cmp bx, [cs:count]
        jae .none
        cmp word [cs:script + bx], SNAPSHOT_MARK
.none:  pop bx
        je .chain
        mov byte [cs:feeding], 1
        call feed
        mov byte [cs:feeding], 0
.chain: jmp far [cs:previous_1c]

; With the BIOS buffer empty: the snapshots due, then the next key into it.
feed:
        push ax
        push bx
        push cx
        push ds
        mov ax, BIOS_DATA
        mov ds, ax
        mov ax, [BUFFER_HEAD]
        cmp ax, [BUFFER_TAIL]
        jne .done                       ; a key is still waiting
.next:  mov bx, [cs:position]
        cmp bx, [cs:count]
        jae .done
        add word [cs:position], 2
        mov cx, [cs:script + bx]
        cmp cx, SNAPSHOT_MARK
        jne .type
        call snapshot
        jmp .next
.type:  mov ah, 05h
        pushf
        call far [cs:previous]
.done:  pop ds
        pop cx
        pop bx
        pop ax
        ret

%include "key_script.inc"

script:        times MAX_WORDS dw 0
snapshot_area:

install:
        mov dx, script_name
        call load_script
        jc .fail
        call take_keyboard
        mov ax, 351Ch
        int 21h
        mov [previous_1c], bx
        mov [previous_1c + 2], es
        mov dx, tick
        mov ax, 251Ch
        int 21h
        jmp stay_resident
.fail:  jmp no_script

script_name: db "STUFF.BIN", 0
failed:      db "STUFF: no STUFF.BIN", 13, 10, "$"
