/* The Windows services that the trend extraction calls: the global heap for
 * its working blocks and SetCursor to restore the cursor. On 32-bit Windows
 * they are kernel32's and user32's. Elsewhere the library brings a global
 * heap of its own with the same contract, and SetCursor is the dialog
 * library's. */
#ifndef ZEP_WINDOWS_SERVICES_H
#define ZEP_WINDOWS_SERVICES_H

#if defined(_WIN32)
#include <windows.h>
#else
#include <stddef.h>
#include <stdint.h>

#include "dialog_library.h"

typedef void *HGLOBAL;

#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u

#ifdef __cplusplus
extern "C" {
#endif
HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes);
HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, uint32_t flags);
void *GlobalLock(HGLOBAL block);
int32_t GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);
#ifdef __cplusplus
}
#endif
#endif

#ifdef __cplusplus
/* Restores the cursor that the dialog library's first ShowBusyCursor
 * returned. */
inline void trd_restore_cursor(intptr_t cursor)
{
#if defined(_WIN32)
    static_cast<void>(SetCursor(reinterpret_cast<HCURSOR>(cursor)));
#else
    static_cast<void>(SetCursor(cursor));
#endif
}
#endif

#endif
