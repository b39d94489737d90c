/* Dialog library of the host: zepDialog6.dll / libzepDialog6.so. */
#ifndef ZEP_DIALOG_LIBRARY_H
#define ZEP_DIALOG_LIBRARY_H

#include "host_linkage.h"

/* Ordinal 120. Shows the busy cursor and returns the cursor shown before. */
ZEP_HOST_EXTERN intptr_t ZEP_HOST_CALL ShowBusyCursor(int32_t zero);

/* Ordinal 550. 1 when the user asked to stop; any other value: go on. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL QueryCancel(int32_t owner, int32_t what);

#if !defined(_WIN32)
/* Where there is no user32, the dialog library restores the cursor that
 * ShowBusyCursor returned. */
ZEP_HOST_EXTERN intptr_t ZEP_HOST_CALL SetCursor(intptr_t cursor);
#endif

#endif
