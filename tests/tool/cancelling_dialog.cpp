// A host's own dialog library for the tests, put ahead of ours on
// LD_LIBRARY_PATH: the user asks to stop at the first cancel query, as if
// Ctrl-C had been pressed.
#include "busy_indicator.h"

ZEP_HOST_EXTERN intptr_t ZEP_HOST_CALL ShowBusyCursor(int32_t) { return ZEP_CURSOR_IDLE; }

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL QueryCancel(int32_t, int32_t) { return 1; }

ZEP_HOST_EXTERN intptr_t ZEP_HOST_CALL SetCursor(intptr_t) { return ZEP_CURSOR_BUSY; }

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL WasCancelRequested(void) { return 1; }
