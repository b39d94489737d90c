// A progress bar on standard error for long imports: drawn only when standard
// error is a terminal and the files are large, redrawn when the percentage
// changes, and cleared at the end.
#ifndef ZEPTREND_PROGRESS_BAR_H
#define ZEPTREND_PROGRESS_BAR_H

#include <cstdint>

namespace zeptrend {

class ProgressBar {
public:
    ProgressBar();
    ~ProgressBar();
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    void show(int64_t done, int64_t total);

private:
    bool on_terminal_;
    bool drawn_ = false;
    int last_percent_ = -1;
};

} // namespace zeptrend

#endif
