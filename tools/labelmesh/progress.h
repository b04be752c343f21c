#pragma once
// Progress on standard error while a run takes longer than about a second, and only
// when standard error is a terminal: scripts and logs get nothing.

#include <chrono>

namespace slicemesh {

class Progress {
public:
    explicit Progress(bool wanted);
    ~Progress() { finish(); }

    void show(const char* stage, long done, long total);
    // Ends the progress line, if one was written.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    bool enabled_;
    bool written_ = false;          // a progress line is on the terminal
    Clock::time_point start_;
    Clock::time_point last_;        // when the line was last written
};

}  // namespace slicemesh
