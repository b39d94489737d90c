/*
 * Draws an import's progress as a single line on standard error, redrawn in place when the whole
 * percentage changes, and wipes it when the object is destroyed.
 */
#include "progress_bar.h"

#include <cstdio>
#include <string>

#include <unistd.h>

namespace zeptrend {

namespace {

// Smaller imports finish before a bar would mean anything.
constexpr int64_t smallest_shown_total = 1 << 20;
constexpr int bar_width = 30;

} // namespace

ProgressBar::ProgressBar() : on_terminal_(isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar()
{
    if (drawn_) {
        // Back to the first column, then erase to the end of the line.
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }
}

void ProgressBar::show(int64_t done, int64_t total)
{
    // The minimum total also keeps the division below away from zero.
    if (!on_terminal_ || total < smallest_shown_total || done < 0 || done > total) {
        return;
    }
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == last_percent_) {
        return;
    }
    last_percent_ = percent;
    drawn_ = true;
    // At 45 percent, 45 * 30 / 100 gives 13 marks, followed by 17 blanks.
    const int filled = percent * bar_width / 100;
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(bar_width - filled), ' ');
    constexpr double mebibyte = 1024.0 * 1024.0;
    std::fprintf(stderr, "\rimporting [%s] %3d%%  %.1f of %.1f MiB", bar.c_str(), percent,
                 static_cast<double>(done) / mebibyte, static_cast<double>(total) / mebibyte);
    std::fflush(stderr);
}

} // namespace zeptrend
