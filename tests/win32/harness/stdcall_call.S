/* uint32_t zep_call_stdcall(const void *function, const void *arguments,
 *                           uint32_t argument_bytes, uint32_t stack_offset,
 *                           CallEffects *effects)                   (cdecl)
 *
 * Lays the argument bytes onto the stack at stack_offset bytes past a 16-byte
 * boundary, loads EBX, ESI and EDI with marks, calls the function, and
 * stores into *effects how far the stack pointer moved across the call (the
 * bytes the callee removed) and whether the marks survived. The thunk's
 * own frame pointer must survive as well, or the program fails here. */
        .text
        .globl  _zep_call_stdcall
        .def    _zep_call_stdcall; .scl 2; .type 32; .endef
_zep_call_stdcall:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        subl    $4, %esp                /* -16(%ebp): stack pointer at the call */

        movl    16(%ebp), %ecx          /* argument_bytes */
        movl    %esp, %eax
        subl    %ecx, %eax
        subl    $32, %eax
        andl    $-16, %eax
        addl    20(%ebp), %eax          /* stack_offset */
        movl    %eax, %esp
        movl    %eax, -16(%ebp)
        movl    12(%ebp), %esi          /* arguments */
        movl    %esp, %edi
        cld
        rep movsb

        movl    $0x0b0b0b0b, %ebx
        movl    $0x51515151, %esi
        movl    $0xd1d1d1d1, %edi
        call    *8(%ebp)

        movl    24(%ebp), %ecx          /* effects */
        movl    %esp, %edx
        subl    -16(%ebp), %edx
        movl    %edx, (%ecx)
        xorl    %edx, %edx
        cmpl    $0x0b0b0b0b, %ebx
        jne     1f
        cmpl    $0x51515151, %esi
        jne     1f
        cmpl    $0xd1d1d1d1, %edi
        jne     1f
        incl    %edx
1:      movl    %edx, 4(%ecx)

        leal    -12(%ebp), %esp
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        ret
