; KEYS.COM: a test driver that stays resident in the keyboard interrupt and
; answers the key calls (functions 00h, 01h, 10h, 11h) from a script read
; from KEYS.BIN at start: a list of key words (scan code x 256 + ASCII). The
; word FFFFh takes a snapshot of the text page instead, at the moment a
; program next asks for a key; the snapshots stay in the driver's memory until
; DUMP.COM writes them out. Once the script is used up, calls go to the BIOS.
; Installed before the program under test, it sits behind it.
bits 16
org 100h

MAX_WORDS     equ 512
MAX_SNAPSHOTS equ 8
SNAPSHOT_MARK equ 0FFFFh
QUERY         equ 0F0h          ; AH: DUMP.COM asks where the snapshots are

        jmp install

previous:   dd 0
position:   dw 0
count:      dw 0
snapshots:  dw 0

hook:
        cmp ah, QUERY
        je .query
        cmp ah, 00h
        je .read
        cmp ah, 10h
        je .read
        cmp ah, 01h
        je .peek
        cmp ah, 11h
        je .peek
.bios:  jmp far [cs:previous]

.query: mov ax, 5AFEh
        mov bx, cs
        mov cx, [cs:snapshots]
        mov dx, snapshot_area
        iret

.read:  call take_marks
        jc .bios
        mov bx, [cs:position]
        add word [cs:position], 2
        mov ax, [cs:script + bx]
        mov bx, [cs:saved_bx]
        iret

.peek:  call take_marks
        jc .bios
        mov bx, [cs:position]
        mov ax, [cs:script + bx]
        mov bx, [cs:saved_bx]
        push bp
        mov bp, sp
        and word [bp + 6], ~40h         ; ZF clear: a key is waiting
        pop bp
        iret

saved_bx: dw 0

; Takes the snapshots due at the head of the script; CF set when it is used up.
take_marks:
        mov [cs:saved_bx], bx
.next:  mov bx, [cs:position]
        cmp bx, [cs:count]
        jae .done
        cmp word [cs:script + bx], SNAPSHOT_MARK
        jne .key
        add word [cs:position], 2
        call snapshot
        jmp .next
.key:   clc
        ret
.done:  mov bx, [cs:saved_bx]
        stc
        ret

%include "key_script.inc"

script:        times MAX_WORDS dw 0
snapshot_area:

install:
        mov dx, script_name
        call load_script
        jc .fail
        call take_keyboard
        jmp stay_resident
.fail:  jmp no_script

script_name: db "KEYS.BIN", 0
failed:      db "KEYS: no KEYS.BIN", 13, 10, "$"
