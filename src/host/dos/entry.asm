; The program's entry and its interrupt handlers. The C++ code runs with
; DS = ES = SS = the kernel's data segment; only the words that a handler needs
; before it has a data segment (the previous keyboard handler and that segment)
; live in the code segment.
bits 16
cpu 386

extern dos_main
extern velmo_popup_entry
extern velmo_stack_top
extern velmo_bss_start
extern velmo_bss_end
extern __data_para
extern velmo_name_area
extern velmo_signature_area
extern velmo_install_data_start
extern velmo_install_data_end
extern velmo_install_data_load
extern velmo_resident_code_paragraphs
extern velmo_resident_data_end
extern velmo_image_paragraphs

global start
global velmo_psp_segment
global velmo_popup_active
global velmo_pass_key_pending
global velmo_hotkey
global velmo_critical_code
global velmo_go_resident
global velmo_popup_stack_top
global velmo_popup_stack_bottom
global velmo_critical_answer
global velmo_exit
global velmo_break_handler
global velmo_critical_error_handler
global velmo_code_segment

NAME_LENGTH equ 8
SIGNATURE_LENGTH equ 19h                ; the signature and the 9 bytes after it
STACK_PAINT equ 0A5h                    ; what the pop-up stack holds where it was never reached

; The program's first byte: on to the start-up, which is not kept.
section .text.entry progbits alloc exec
start:
        jmp near start_up

; The start-up run: its data segment lies after all the code. Its texts are
; moved from the file to their place behind the resident data, and the
; uninitialised data, over which they lay, is cleared.
section .install progbits alloc exec
start_up:
        ; DOS gives a .COM program the largest free block, or with LOADHIGH an
        ; upper memory block, once the file fits in it: the start-up's data
        ; and stack after the code may not. The prefix says where the block ends.
        mov ax, cs
        add ax, velmo_image_paragraphs
        jc .no_room
        cmp ax, [cs:2]
        ja .no_room
        mov ax, cs
        add ax, __data_para
        mov [cs:kernel_ds], ax
        mov ds, ax
        mov es, ax
        cli
        mov ss, ax
        mov esp, velmo_stack_top
        sti
        mov [velmo_psp_segment], cs
        mov si, velmo_install_data_load
        mov di, velmo_install_data_start
        mov cx, velmo_install_data_end
        sub cx, di
        add si, cx
        add di, cx
        dec si
        dec di
        std
        rep movsb                       ; backwards: the texts move up
        cld
        mov di, velmo_bss_start
        mov cx, velmo_bss_end
        sub cx, di
        xor al, al
        rep stosb
        call dword dos_main               ; returns only when nothing stays resident
        xor al, al
        jmp end_program
.no_room:
        push cs
        pop ds
        mov dx, insufficient_memory
        mov ah, 09h
        int 21h
        mov ax, 4C08h                   ; 8: DOS's own code for too little memory
        int 21h
        push cs                         ; DOS 1.x: interrupt 20h at the prefix's start
        push word 0
        retf

section .text.kernel progbits alloc exec
; void velmo_exit(int code)
velmo_exit:
        mov al, [esp + 4]
end_program:
        mov ah, 4Ch
        int 21h
        ; DOS 1.x has no 4Ch and returns: interrupt 20h at the start of the
        ; prefix ends the program whose prefix is the code segment there
        push word [velmo_psp_segment]
        push word 0
        retf

; uint16_t velmo_code_segment()
velmo_code_segment:
        xor eax, eax
        mov ax, cs
        o32 ret

; void velmo_go_resident(uint16_t paragraphs): the resident data moves down
; over the start-up code, to the paragraph after the resident code, and
; becomes the kernel's data segment; the pop-up stack is painted so that its
; deepest use can be read back; the keyboard interrupt is taken with
; interrupts off, so that no keyboard call arrives through a half-written
; vector; and the program stays resident. Nothing of the start-up runs again:
; this runs on the start-up stack, which lies above all it overwrites.
velmo_go_resident:
        mov dx, [esp + 4]
        mov ax, cs
        add ax, velmo_resident_code_paragraphs
        mov es, ax
        xor si, si
        xor di, di
        mov cx, velmo_resident_data_end
        cld
        rep movsb                       ; forwards: the data moves down
        mov ds, ax
        mov [cs:kernel_ds], ax
        mov di, [velmo_popup_stack_bottom]
        mov cx, [velmo_popup_stack_top]
        sub cx, di
        mov al, STACK_PAINT
        rep stosb
        cli
        xor ax, ax
        mov es, ax
        mov ax, [es:16h * 4]
        mov [cs:previous_16], ax
        mov ax, [es:16h * 4 + 2]
        mov [cs:previous_16 + 2], ax
        mov ax, [es:21h * 4 + 2]
        mov [cs:system_segment], ax
        mov word [es:16h * 4], key_service_hook
        mov [es:16h * 4 + 2], cs
        sti
        mov ax, 3100h
        int 21h
        ; DOS 1.x has no 31h and returns. Interrupt 27h keeps DX bytes from the
        ; prefix, at most 64 KiB, and takes the ending program from the code
        ; segment of its return frame.
        cmp dx, 1000h
        jae .too_large
        shl dx, 4
        xor ax, ax
        mov es, ax
        pushf
        push word [velmo_psp_segment]
        push ax
        jmp far [es:27h * 4]
.too_large:
        ; more than it can keep: the keyboard goes back, and nothing stays
        cli
        xor ax, ax
        mov es, ax
        mov ax, [cs:previous_16]
        mov [es:16h * 4], ax
        mov ax, [cs:previous_16 + 2]
        mov [es:16h * 4 + 2], ax
        sti
        mov bx, [velmo_psp_segment]
        push cs
        pop ds
        mov dx, insufficient_memory
        mov ah, 09h
        int 21h
        push bx
        push word 0
        retf

insufficient_memory: db "Insufficient memory", 13, 10, "$"

; The critical-error handler while the pop-up runs: every device failure is
; answered Fail (Ignore before DOS 3.0, which knows no Fail) and its code kept, so
; that the failed DOS call returns to the pop-up, which puts it to the user in
; its own box and repeats the call on Retry.
velmo_critical_error_handler:
        push ds
        mov ds, [cs:kernel_ds]
        mov ax, di
        xor ah, ah
        mov [velmo_critical_code], ax
        mov al, [velmo_critical_answer]
        pop ds
        iret

; Ctrl-Break while the pop-up runs: nothing to stop.
velmo_break_handler:
        iret

; ------------------------------------------------------------------ INT 16h
key_service_hook:
        sti
        cmp ah, 00h
        je .read
        cmp ah, 10h
        je .read
        cmp ah, 01h
        je .peek
        cmp ah, 11h
        je .peek
        cmp ah, 02h
        je .shift_state
.pass:
        jmp far [cs:previous_16]

.shift_state:
        push ds
        mov ds, [cs:kernel_ds]
        cmp al, 0FFh
        jne .name_query
        cmp dx, SIGNATURE_LENGTH
        jne .name_query
        call same_signature
        jne .shift_done
        push ax
        mov ax, [velmo_signature_area]
        mov [es:bx - 4], ax             ; our graphics save buffer
        mov ax, [velmo_signature_area + 2]
        mov [es:bx - 2], ax
        pop ax
        jmp .shift_done
.name_query:
        cmp dl, NAME_LENGTH
        jne .shift_done
        or dh, dh
        jne .shift_done
        cmp al, [velmo_hotkey]
        jne .shift_done
        cmp bx, velmo_name_area + 3
        jne .shift_done
        call same_name
        jne .shift_done
        dec byte [es:bx - 1]
        mov [es:bx - 3], ds
.shift_done:
        pop ds
        mov ah, 02h
        jmp .pass

.peek:
        push ds
        mov ds, [cs:kernel_ds]
        cmp byte [velmo_popup_active], 0
        jne .peek_pass
        cmp byte [velmo_pass_key_pending], 0
        je .peek_pass
        mov ah, [velmo_hotkey]
        xor al, al
        pop ds
        push bp
        mov bp, sp
        and word [bp + 6], ~40h         ; ZF clear: a key is waiting
        pop bp
        iret
.peek_pass:
        pop ds
        jmp .pass

.read:
        push ds
        mov ds, [cs:kernel_ds]
        cmp byte [velmo_popup_active], 0
        je .read_loop
        pop ds
        jmp .pass
.read_loop:
        cmp byte [velmo_pass_key_pending], 0
        je .wait
        mov byte [velmo_pass_key_pending], 0
        mov ah, [velmo_hotkey]
        xor al, al
        pop ds
        iret
.wait:
        ; the enhanced read (10h) waits and reads with the enhanced functions
        push ax
        inc ah                          ; 00h -> 01h, 10h -> 11h
        pushf
        call far [cs:previous_16]
        pop ax
        jz .wait
        push ax
        pushf
        call far [cs:previous_16]
        or al, al
        jne .return_key
        cmp ah, [velmo_hotkey]
        jne .return_key
        pop ax                          ; the function number
        push ax
        call activate
        pop ax
        jmp .read_loop
.return_key:
        add sp, 2
        pop ds
        iret

; Whether the asker's bytes at ES:BX are ours (ZF set if so): the signature,
; or the name, which stands at the same offset in both. Only the flags change.
same_signature:
        push si
        push cx
        mov si, velmo_signature_area + 4
        mov cx, SIGNATURE_LENGTH
        jmp same_bytes
same_name:
        push si
        push cx
        mov si, bx
        mov cx, NAME_LENGTH
same_bytes:
        push di
        mov di, bx
        cld
        repe cmpsb                      ; DS:SI (ours) against ES:DI (the asker's)
        pop di
        pop cx
        pop si
        ret

; The pop-up runs on the kernel's stack; the interrupted program's stack and
; registers are put back as they were when it returns.
; The registers go on the pop-up stack, so that the interrupted stack, often
; DOS's own, carries no more than the hook's call.
activate:
        mov [interrupted_ss], ss
        mov [interrupted_sp], sp
        mov ax, ds
        cli
        mov ss, ax
        movzx esp, word [velmo_popup_stack_top]
        sti
        pushad
        push es
        push fs
        push gs
        mov es, ax
        cld
        call copy_system_stack
        mov byte [velmo_popup_active], 1
        call dword velmo_popup_entry
        mov byte [velmo_popup_active], 0
        call put_back_system_stack
        pop gs
        pop fs
        pop es
        popad
        cli
        mov ss, [interrupted_ss]
        movzx esp, word [interrupted_sp]
        sti
        ret

; A key read on a stack of DOS or the BIOS: the pop-up's own DOS calls may use
; that stack, so its top 100 bytes are kept and written back.
copy_system_stack:
        mov ax, [interrupted_ss]
        cmp ax, [cs:system_segment]
        ja .done
        push ds
        mov si, [interrupted_sp]
        mov di, system_stack_copy
        mov ds, ax
        mov cx, 50
        rep movsw
        pop ds
.done:
        ret

put_back_system_stack:
        mov ax, [interrupted_ss]
        cmp ax, [cs:system_segment]
        ja .done
        push es
        mov di, [interrupted_sp]
        mov si, system_stack_copy
        mov es, ax
        mov cx, 50
        rep movsw
        pop es
.done:
        ret

previous_16:    dd 0
system_segment: dw 0
kernel_ds:      dw 0

section .data
velmo_psp_segment:       dw 0
velmo_popup_active:      db 0
velmo_pass_key_pending:  db 0
velmo_hotkey:            db 14h
                         db 0
velmo_critical_code:     dw 0FFFFh
velmo_popup_stack_bottom: dw 0
velmo_popup_stack_top:   dw 0
velmo_critical_answer:   db 3
interrupted_ss:          dw 0
interrupted_sp:          dw 0
system_stack_copy:       times 50 dw 0
section .note.GNU-stack noalloc noexec nowrite progbits
