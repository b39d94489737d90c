// The busy indicator: the cursors it hands out, Ctrl-C as the user's stop
// while it is busy, the SIGINT handler put back afterwards, and the spinner
// that only a terminal sees.
#include "busy_indicator.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The tests drive the busy indicator through process-wide state: the cursor, the SIGINT
// disposition and file descriptor 2. The fixture installs a handler that counts its calls, so a
// raised SIGINT shows up either in the counter or in QueryCancel, which tells who owned the
// signal. The drawing tests swap standard error for a pipe or a pseudo-terminal and compare the
// exact bytes that come out. Since this state outlives a test, the fixture and the redirecting
// object both put back what they found.
volatile std::sig_atomic_t host_handler_calls = 0;

extern "C" void host_handler(int) { host_handler_calls = host_handler_calls + 1; }

// A null new action makes sigaction report the current disposition without changing it.
void (*current_sigint_handler())(int)
{
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    return now.sa_handler;
}

// Each test starts with the host's own SIGINT handler in place and no busy
// period running.
class BusyIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_handler_calls = 0;
        struct sigaction handler {};
        handler.sa_handler = host_handler;
        sigemptyset(&handler.sa_mask);
        sigaction(SIGINT, &handler, &before_);
    }
    void TearDown() override
    {
        // Ending a period that a test left open has to come first: it puts host_handler back,
        // which would overwrite before_ if the order were reversed.
        SetCursor(ZEP_CURSOR_IDLE);
        sigaction(SIGINT, &before_, nullptr);
    }

private:
    struct sigaction before_ {};
};

TEST_F(BusyIndicatorTest, CtrlCWhileBusyIsAStopAndTheHostsHandlerComesBack)
{
    intptr_t saved = ShowBusyCursor(0);
    EXPECT_EQ(saved, ZEP_CURSOR_IDLE);
    EXPECT_EQ(ShowBusyCursor(0), ZEP_CURSOR_BUSY);
    EXPECT_EQ(QueryCancel(7, 2), 0);
    EXPECT_EQ(WasCancelRequested(), 0);

    // raise returns after the handler has run, so the checks below need no waiting.
    std::raise(SIGINT);
    EXPECT_EQ(host_handler_calls, 0) << "the busy period's handler takes Ctrl-C";
    EXPECT_EQ(QueryCancel(7, 2), 1);
    EXPECT_EQ(QueryCancel(7, 2), 1) << "the stop stays asked for";
    EXPECT_EQ(WasCancelRequested(), 1);

    // saved holds the idle cursor from before the first call, so this single restore ends the
    // period although ShowBusyCursor ran twice.
    EXPECT_EQ(SetCursor(saved), ZEP_CURSOR_BUSY);
    EXPECT_EQ(current_sigint_handler(), host_handler);
    EXPECT_EQ(QueryCancel(7, 2), 0) << "no busy period, nothing to stop";
    EXPECT_EQ(WasCancelRequested(), 1) << "the latest period was cancelled";
    std::raise(SIGINT);
    EXPECT_EQ(host_handler_calls, 1);

    // A new busy period forgets the old Ctrl-C.
    EXPECT_EQ(ShowBusyCursor(0), ZEP_CURSOR_IDLE);
    EXPECT_EQ(QueryCancel(7, 2), 0);
    EXPECT_EQ(WasCancelRequested(), 0);
    EXPECT_EQ(SetCursor(ZEP_CURSOR_IDLE), ZEP_CURSOR_BUSY);
    EXPECT_EQ(WasCancelRequested(), 0);
}

TEST_F(BusyIndicatorTest, AnInnerRestoreLeavesTheOuterBusyPeriodRunning)
{
    intptr_t outer = ShowBusyCursor(0);
    // The indicator is already busy here, so inner receives the busy cursor and restoring it keeps
    // the period going; outer holds the idle cursor that ends it.
    intptr_t inner = ShowBusyCursor(0);
    EXPECT_EQ(SetCursor(inner), ZEP_CURSOR_BUSY);
    EXPECT_NE(current_sigint_handler(), host_handler);
    std::raise(SIGINT);
    EXPECT_EQ(QueryCancel(0, 2), 1);
    EXPECT_EQ(SetCursor(outer), ZEP_CURSOR_BUSY);
    EXPECT_EQ(current_sigint_handler(), host_handler);
    EXPECT_EQ(host_handler_calls, 0);
}

TEST_F(BusyIndicatorTest, SetCursorBusyStartsABusyPeriod)
{
    EXPECT_EQ(SetCursor(ZEP_CURSOR_BUSY), ZEP_CURSOR_IDLE);
    std::raise(SIGINT);
    EXPECT_EQ(QueryCancel(0, 2), 1);
    EXPECT_EQ(SetCursor(12345), ZEP_CURSOR_BUSY) << "any other cursor ends it";
    EXPECT_EQ(current_sigint_handler(), host_handler);
}

// Points standard error at `fd` for the life of the object.
class StandardErrorTo {
public:
    // saved_ is duplicated before the body replaces descriptor 2, so it still refers to the
    // original target.
    explicit StandardErrorTo(int fd) : saved_(dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        dup2(fd, STDERR_FILENO);
    }
    ~StandardErrorTo()
    {
        // Flushing before the switch sends buffered text to the redirected target instead of the
        // restored one.
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

std::string read_available(int fd)
{
    std::string text;
    char buffer[256];
    pollfd ready{fd, POLLIN, 0};
    // The loop ends after 100 ms of silence, or at end of file or an error, so a writer that is
    // still open cannot block it.
    while (poll(&ready, 1, 100) > 0) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

TEST_F(BusyIndicatorTest, NothingIsDrawnWhenStandardErrorIsNoTerminal)
{
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    {
        StandardErrorTo redirect(pipe_ends[1]);
        intptr_t saved = ShowBusyCursor(0);
        ShowBusyCursor(0);
        SetCursor(saved);
    }
    // With the last write end closed, the read meets end of file at once instead of waiting for
    // the timeout.
    close(pipe_ends[1]);
    EXPECT_EQ(read_available(pipe_ends[0]), "");
    close(pipe_ends[0]);
}

TEST_F(BusyIndicatorTest, ATerminalSeesTheSpinnerAdvanceAndTheLineCleared)
{
    int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    // screen stays open until the output has been read, so the terminal side sees no hang-up while
    // read_available runs.
    int screen = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(screen, 0);
    {
        StandardErrorTo redirect(screen);
        intptr_t saved = ShowBusyCursor(0);
        ShowBusyCursor(0);
        ShowBusyCursor(0);
        SetCursor(saved);
    }
    // Three busy calls give three frames, each starting with a carriage return to overwrite the
    // last; the restore returns to column one and erases to the end of the line.
    EXPECT_EQ(read_available(terminal), "\r| working (Ctrl-C stops)"
                                        "\r/ working (Ctrl-C stops)"
                                        "\r- working (Ctrl-C stops)"
                                        "\r\033[K");
    close(screen);
    close(terminal);
}

} // namespace
