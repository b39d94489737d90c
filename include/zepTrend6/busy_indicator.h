/*
 * busy_indicator.h -- the dialog library's own operation and its cursors.
 *
 * On Linux the dialog library draws the busy "cursor" as a spinner on
 * standard error, when standard error is a terminal, and treats Ctrl-C as
 * the user's request to stop:
 *
 *   ShowBusyCursor(0)  starts a busy period if none is running (installs a
 *                      SIGINT handler and forgets earlier Ctrl-C presses),
 *                      advances the spinner, and returns the cursor that was
 *                      shown before: ZEP_CURSOR_IDLE, or ZEP_CURSOR_BUSY when
 *                      a busy period was already running.
 *   QueryCancel(o, 2)  1 when Ctrl-C was pressed since the busy period began,
 *                      0 otherwise (also when no busy period is running).
 *                      `owner` and `what` are accepted and ignored.
 *   SetCursor(c)       ZEP_CURSOR_BUSY keeps, or starts, a busy period; any
 *                      other value ends it: the spinner line is cleared and
 *                      the SIGINT handler that was there before is put back.
 *                      Returns the cursor that was shown before.
 *
 * Nested use works as with window cursors: an inner ShowBusyCursor returns
 * ZEP_CURSOR_BUSY, and the inner SetCursor with it leaves the outer busy
 * period running. While a busy period runs, Ctrl-C does not end the process.
 * The operations may be called from any thread; there is one busy period per
 * process.
 */
#ifndef ZEP_BUSY_INDICATOR_H
#define ZEP_BUSY_INDICATOR_H

#include "host/dialog_library.h"
#include "host/host_linkage.h"

/* The cursors that ShowBusyCursor and SetCursor return. */
enum {
    ZEP_CURSOR_IDLE = 0, /* no busy period running */
    ZEP_CURSOR_BUSY = 1  /* a busy period running  */
};

/* 1 when Ctrl-C was pressed during the latest busy period, the running one
 * included; 0 otherwise. Lets a host tell a cancelled trend extraction from
 * one that found nothing, after the cursor has been restored. */
ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL WasCancelRequested(void);

#endif
