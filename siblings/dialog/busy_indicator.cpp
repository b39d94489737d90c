/* The busy indicator: a spinner on standard error and Ctrl-C as the stop. */
#include "busy_indicator.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>

#include <unistd.h>

namespace {

// Guards every plain variable below; the begin, end and advance helpers rely on the caller holding
// it. The signal handler cannot take a lock, which is why the cancel flag is atomic instead.
std::mutex indicator_mutex;
bool busy = false;
bool drawing = false; // standard error was a terminal when the period began
unsigned spinner_step = 0;
struct sigaction handler_before {};

// Set by the SIGINT handler, read by QueryCancel and WasCancelRequested.
std::atomic<int> cancel_requested{0};
static_assert(std::atomic<int>::is_always_lock_free, "the SIGINT handler needs a lock-free flag");

extern "C" void note_cancel_request(int) { cancel_requested.store(1); }

void begin_busy_period()
{
    // Cleared before the handler goes in, so a stop left from an earlier period is forgotten but a
    // new Ctrl-C is not lost.
    cancel_requested.store(0);
    struct sigaction handler {};
    handler.sa_handler = note_cancel_request;
    sigemptyset(&handler.sa_mask);
    // System calls interrupted by Ctrl-C resume where they can instead of failing with EINTR; the
    // work stops only when it polls the flag.
    handler.sa_flags = SA_RESTART;
    sigaction(SIGINT, &handler, &handler_before);
    drawing = isatty(STDERR_FILENO) == 1;
    spinner_step = 0;
    busy = true;
}

void end_busy_period()
{
    // The cancel flag stays set here, so WasCancelRequested can still report the stop until the
    // next period begins.
    sigaction(SIGINT, &handler_before, nullptr);
    if (drawing) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
    busy = false;
}

void advance_spinner()
{
    static constexpr char frames[] = {'|', '/', '-', '\\'};
    if (drawing) {
        std::fprintf(stderr, "\r%c working (Ctrl-C stops)", frames[spinner_step % sizeof frames]);
        std::fflush(stderr);
    }
    ++spinner_step;
}

intptr_t shown_cursor() { return busy ? ZEP_CURSOR_BUSY : ZEP_CURSOR_IDLE; }

} // namespace

ZEP_HOST_EXTERN intptr_t ZEP_HOST_CALL ShowBusyCursor(int32_t zero)
{
    static_cast<void>(zero);
    std::lock_guard lock(indicator_mutex);
    intptr_t before = shown_cursor();
    // Only the first call starts a period; starting again would save our own handler as
    // handler_before and lose the one to restore.
    if (!busy) {
        begin_busy_period();
    }
    advance_spinner();
    return before;
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL QueryCancel(int32_t owner, int32_t what)
{
    static_cast<void>(owner);
    static_cast<void>(what);
    std::lock_guard lock(indicator_mutex);
    return busy && cancel_requested.load() == 1 ? 1 : 0;
}

ZEP_HOST_EXTERN intptr_t ZEP_HOST_CALL SetCursor(intptr_t cursor)
{
    std::lock_guard lock(indicator_mutex);
    intptr_t before = shown_cursor();
    if (cursor == ZEP_CURSOR_BUSY && !busy) {
        begin_busy_period();
    } else if (cursor != ZEP_CURSOR_BUSY && busy) {
        end_busy_period();
    }
    return before;
}

ZEP_HOST_EXTERN int32_t ZEP_HOST_CALL WasCancelRequested(void) { return cancel_requested.load(); }
