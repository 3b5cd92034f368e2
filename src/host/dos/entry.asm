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

global start
global velmo_psp_segment
global velmo_popup_active
global velmo_pass_key_pending
global velmo_hotkey
global velmo_critical_code
global velmo_install_keyboard_hook
global velmo_stay_resident
global velmo_exit
global velmo_break_handler
global velmo_critical_error_handler
global velmo_code_segment

NAME_LENGTH equ 8

section .text.entry progbits alloc exec
start:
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
        ; the uninitialised data lies beyond the file's end
        mov di, velmo_bss_start
        mov cx, velmo_bss_end
        sub cx, di
        xor al, al
        cld
        rep stosb
        call dword dos_main               ; returns only when nothing stays resident
        mov ah, 4Ch
        int 21h

; void velmo_exit(int code)
velmo_exit:
        mov al, [esp + 4]
        mov ah, 4Ch
        int 21h

; uint16_t velmo_code_segment()
velmo_code_segment:
        xor eax, eax
        mov ax, cs
        o32 ret

; void velmo_install_keyboard_hook(): with interrupts off, so that no keyboard
; call arrives through a half-written vector.
velmo_install_keyboard_hook:
        push es
        push bx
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
        pop bx
        pop es
        o32 ret

; void velmo_stay_resident(uint16_t paragraphs)
velmo_stay_resident:
        mov dx, [esp + 4]
        mov ax, 3100h
        int 21h
        hlt

; The critical-error handler while the pop-up runs: every device failure is
; answered Fail and its code kept, so that the failed DOS call returns to the
; pop-up, which puts it to the user in its own box and repeats the call on Retry.
velmo_critical_error_handler:
        push ds
        mov ds, [cs:kernel_ds]
        mov ax, di
        xor ah, ah
        mov [velmo_critical_code], ax
        pop ds
        mov al, 3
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
        cmp dl, NAME_LENGTH
        jne .shift_done
        or dh, dh
        jne .shift_done
        cmp al, [velmo_hotkey]
        jne .shift_done
        cmp bx, velmo_name_area + 3
        jne .shift_done
        push si
        push di
        push cx
        mov si, bx
        mov di, bx
        mov cx, NAME_LENGTH
        cld
        repe cmpsb                      ; DS:SI (ours) against ES:DI (the asker's)
        pop cx
        pop di
        pop si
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

; The pop-up runs on the kernel's stack; the interrupted program's stack and
; registers are put back as they were when it returns.
activate:
        pushad
        push es
        push fs
        push gs
        mov [interrupted_ss], ss
        mov [interrupted_sp], sp
        mov ax, ds
        cli
        mov ss, ax
        mov esp, velmo_stack_top
        sti
        mov es, ax
        cld
        call copy_system_stack
        mov byte [velmo_popup_active], 1
        call dword velmo_popup_entry
        mov byte [velmo_popup_active], 0
        call put_back_system_stack
        cli
        mov ss, [interrupted_ss]
        movzx esp, word [interrupted_sp]
        sti
        pop gs
        pop fs
        pop es
        popad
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
interrupted_ss:          dw 0
interrupted_sp:          dw 0
system_stack_copy:       times 50 dw 0
section .note.GNU-stack noalloc noexec nowrite progbits
