/*
 * Writes a progress line on standard error only when wanted and standard error is a terminal; it
 * stays silent for the first second, then rewrites the line at most every 200 ms, so calls at 1.1
 * s and 1.25 s write once. finish ends a written line with a newline.
 */
#include "tools/labelmesh/progress.h"

#include <unistd.h>

#include <cstdio>

namespace slicemesh {

Progress::Progress(bool wanted) : enabled_(wanted && isatty(STDERR_FILENO)), start_(Clock::now()), last_(start_) {}

void Progress::show(const char* stage, long done, long total) {
    if (!enabled_) return;
    const auto now = Clock::now();
    if (now - start_ < std::chrono::seconds(1) || (written_ && now - last_ < std::chrono::milliseconds(200))) return;
    last_ = now;
    written_ = true;
    // Pad over the longest earlier line.
    std::fprintf(stderr, "\rlabelmesh: %-20s %ld/%ld          ", stage, done, total);
    std::fflush(stderr);
}

void Progress::finish() {
    if (!written_) return;
    written_ = false;
    std::fputs("\n", stderr);
}

}  // namespace slicemesh
